// Seeded mutations of object files that the library wrote, one file for every stored class, each
// object filled in every field: items replaced by other forms (strings of variable length, strings
// of other lengths and shapes, numbers of other types and ranks, records), by groups, taken out or
// swapped with other entries; attributes of other forms added; files cut short. Every mutant is read
// into a new object and into a filled one, rewritten in place and read again. A crash or a
// sanitizer's report fails the test, and so does a written file that does not read back cleanly.
//
// VX_FUZZ_SEED and VX_FUZZ_OBJECT_MUTANTS change the seed and the number of mutants; a failure names
// the mutant, which the seed and its number make again; VX_FUZZ_VERBOSE=1 names every mutant before
// it is read (for a sanitizer's report, which stops the program).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "binding/class_template.hpp"
#include "binding/visit.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "files/file_table.hpp"
#include "files/fileio.hpp"
#include "gateways/class_list.hpp"
#include "nexus_alter.hpp"
#include "scratch_folder.hpp"
#include "standin.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

namespace alter = test::alter;

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// ---------------------------------------------------------------------------------------------
// Objects with something in every field

constexpr int kFillDepth = 4;  // arrays of objects are filled this deep, and left empty below

template <class M>
void fill(M& m, int depth, KRTstatus& status);

template <class M>
void fill(M& m, int depth, KRTstatus& status) {
  if constexpr (std::is_same_v<M, KRTbase>) {
    m.entry_name = "filled";
    m.initialised = kInitialisedMarker;
    m.valid = true;
  } else if constexpr (Record<M>) {
    for_each_field(m, [&](std::string_view, auto& member) { fill(member, depth + 1, status); });
  } else if constexpr (detail::is_fixed_text<M>::value) {
    m = "text";
  } else if constexpr (std::is_same_v<M, std::int32_t>) {
    m = 2;
  } else if constexpr (std::is_same_v<M, double>) {
    m = 1.5;
  } else if constexpr (std::is_same_v<M, bool>) {
    m = true;
  } else if constexpr (detail::is_std_array<M>::value) {
    for (auto& e : m) fill(e, depth + 1, status);
  } else if constexpr (detail::is_ptr<M>::value) {
    using T = typename detail::is_ptr<M>::element;
    std::vector<std::int32_t> ext(static_cast<std::size_t>(detail::is_ptr<M>::rank), 2);
    KRFallocDims(m, std::span<const std::int32_t>(ext), status);
    if constexpr (detail::is_number_v<T>)
      for (T& v : m.flat()) v = T{3};
  } else if constexpr (detail::is_plain<M>::value) {
    using T = typename detail::is_plain<M>::element;
    typename M::Extents ext;
    ext.fill(Record<T> && depth >= kFillDepth ? 0 : 2);
    m.allocate(ext);
    for (T& v : m.flat()) fill(v, depth + 1, status);
  }
}

// ---------------------------------------------------------------------------------------------
// The stored classes

template <template <class> class A, template <class> class B>
struct same_family : std::false_type {};
template <template <class> class A>
struct same_family<A, A> : std::true_type {};

template <class E>
struct joins_stored : std::false_type {};
template <Record C, template <class> class... F>
struct joins_stored<ClassEntry<C, F...>> : std::bool_constant<(same_family<F, Stored>::value || ...)> {};

/// One stored class: writes its filled object to a new file; reads, rewrites and reads a file again.
struct StoredClass {
  std::string_view name;
  std::function<void(const std::string&, KRTstatus&)> write;
  std::function<void(const std::string&, KRTstatus&)> read_all;
};

template <Record C>
C filled(KRTstatus& status) {
  C o{};
  fill(o, 0, status);
  return o;
}

template <Record C>
void write_object(const std::string& file, std::int32_t mode, KRTstatus& status) {
  C o = filled<C>(status);
  KRTfileio f;
  KRFfile_open(f, file, mode, status);
  if (file_table_find(f) == nullptr) return;
  Text256 entry;
  KRFfile_write(o, f, entry, status);
  KRFfile_close(f, status);
}

template <Record C>
void read_object(const std::string& file, KRTstatus& status) {
  KRTfileio f;
  KRFfile_open(f, file, kFileRead, status);
  if (file_table_find(f) == nullptr) return;
  C fresh{};
  Text256 entry;
  KRFfile_read(fresh, f, entry, status);
  C full = filled<C>(status);
  entry = "";
  KRFfile_read(full, f, entry, status);
  KRFfile_close(f, status);
}

template <Record C>
StoredClass stored_class() {
  return {C::class_name, [](const std::string& file, KRTstatus& s) { write_object<C>(file, kFileCreate, s); },
          [](const std::string& file, KRTstatus& s) {
            (void)KRFfile_type(file);
            read_object<C>(file, s);
            write_object<C>(file, kFileReadWrite, s);
            read_object<C>(file, s);
          }};
}

std::vector<StoredClass> stored_classes() {
  std::vector<StoredClass> classes;
  LibraryClasses::for_each([&](auto entry) {
    using E = typename decltype(entry)::type;
    using C = typename E::record;
    // Unstored classes have no object file.
    if constexpr (joins_stored<E>::value && !Unstored<C>) classes.push_back(stored_class<C>());
  });
  return classes;
}

// ---------------------------------------------------------------------------------------------
// Mutations

// Items in forms the layer never writes, and in forms close to its own.
constexpr const char* kItemForms[] = {
    "vlen[]", "vlen", "vlen[3]", "vlen[2,1]", "vlen[](NXKRTbase)", "text1", "text5[3]", "text300", "text4[]",
    "text4[null]", "text2[1,1]", "text256", "int8", "int8[3,256]", "int8[0,256]", "int16[2]", "int32[]",
    "int32[null]", "int32[1,1]", "int32[0]", "int32[7]", "int64", "int64[2,2]", "uint32[5]", "int32be[4]",
    "float32[3]", "float64[]", "float64[2,2]", "float64[0]", "float64[2,2,2,2,2]", "compound", "compound[2]",
};
// Attributes: the layer's marks and the library's, and group classes, in other forms.
constexpr const char* kAttributes[] = {
    "@used_extents=int32[1]", "@used_extents=int32[2]", "@used_extents=int32[1,8]", "@used_extents=vlen",
    "@used_extents=int64[1]", "@used_extents=int32[]", "@used_extents=int32[1](-1)", "@used_extents=int32[2](0,-3)",
    "@units=vlen[3]", "@units=text300[]", "@units=vlen[]",
    "@napimount=text30[]", "@napimount=vlen[](nxfile://elsewhere.nxs#/entry)", "@NX_class=vlen[2]",
    "@NX_class=int32[3]", "@NX_class=vlen[]", "@NX_class=text4[]", "@NX_class=vlen[null]", "@NX_class=text200[]",
    "@names=vlen[3]", "@names=vlen[2,2]", "@target=vlen[2]",
};
constexpr const char* kGroupClasses[] = {"group:NXKRTbase", "group:NXentry", "group:", "group:NXKRTdetector"};

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : rng_(seed) {}

  /// Alters the file; returns what was done.
  std::string mutate(const std::string& file, const std::vector<alter::Entry>& entries) {
    std::string story;
    const int mutations = 1 + static_cast<int>(pick(3));
    bool truncate = false;
    for (int k = 0; k < mutations && !entries.empty(); ++k) {
      const alter::Entry& e = entries[pick(entries.size())];
      std::string change;
      switch (pick(12)) {
        case 0: truncate = true; continue;
        case 1: change = "remove"; break;
        case 2: change = kGroupClasses[pick(std::size(kGroupClasses))]; break;
        case 3: change = "swap:" + entries[pick(entries.size())].path; break;
        case 4:
        case 5: change = kAttributes[pick(std::size(kAttributes))]; break;
        default:
          if (e.group) {
            change = kAttributes[pick(std::size(kAttributes))];
          } else {
            change = kItemForms[pick(std::size(kItemForms))];
          }
          break;
      }
      const bool done = alter::apply(file, e.path, change);
      story += " " + e.path + " " + change + (done ? ";" : " (not made);");
    }
    if (truncate) {  // last, so that the other changes are made in a whole file
      std::error_code ec;
      const auto size = std::filesystem::file_size(file, ec);
      const std::uintmax_t to = pick(2) == 0 ? pick(size) : size - pick(size / 20 + 1);
      alter::truncate_file(file, to);
      story += " truncated to " + std::to_string(to) + " bytes;";
    }
    return story;
  }

  std::uint64_t pick(std::uint64_t bound) { return bound == 0 ? 0 : rng_() % bound; }

 private:
  std::mt19937_64 rng_;
};

void copy_file(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

TEST(ObjectFuzz, MutantsOfWrittenFiles) {
  const std::uint64_t seed = env_number("VX_FUZZ_SEED", 20240611);
  const std::uint64_t mutants = env_number("VX_FUZZ_OBJECT_MUTANTS", 250);
  const bool verbose = env_number("VX_FUZZ_VERBOSE", 0) != 0;
  test::ScratchFolder folder("object_fuzz");
  const std::vector<StoredClass> classes = stored_classes();
  ASSERT_GT(classes.size(), 30u);
  // The files the mutants start from read back cleanly.
  std::vector<std::string> bases;
  std::vector<std::vector<alter::Entry>> entries;
  for (const StoredClass& c : classes) {
    const std::string base = folder.path(std::string(c.name) + ".nxs");
    KRTstatus status;
    c.write(base, status);
    c.read_all(base, status);
    EXPECT_FALSE(failed(status)) << c.name << ": " << standin::take_output();
    bases.push_back(base);
    entries.push_back(alter::entries(base));
    EXPECT_FALSE(entries.back().empty()) << c.name;
    testing::forget_registries();
    standin::reset();
  }
  const std::string name = folder.path("mutant.nxs");
  std::uint64_t refused = 0;
  for (std::uint64_t k = 0; k < mutants; ++k) {
    const std::size_t b = k % classes.size();
    copy_file(bases[b], name);
    Mutator mutator(seed * 0x9E3779B97F4A7C15ull + k);
    const std::string story = " seed " + std::to_string(seed) + " number " + std::to_string(k) + " " +
                              std::string(classes[b].name) + ":" + mutator.mutate(name, entries[b]);
    if (verbose) std::fprintf(stderr, "mutant%s\n", story.c_str());
    KRTstatus status;
    classes[b].read_all(name, status);
    refused += failed(status) ? 1 : 0;
    EXPECT_EQ(file_table_open_count(), 0u) << "a file left open;" << story;
    testing::forget_registries();
    standin::reset();
    if (::testing::Test::HasFailure()) break;
  }
  // Many mutants are refused somewhere, and not all: some alterations keep what the layer reads.
  std::fprintf(stderr, "object fuzz: %llu of %llu mutants refused\n", static_cast<unsigned long long>(refused),
               static_cast<unsigned long long>(mutants));
  EXPECT_GT(refused, mutants / 3);
  EXPECT_LT(refused, mutants);
}

}  // namespace
}  // namespace vx
