// Seeded mutations of synthetic raw files through the reader: every mutant is made current, every
// item is read with the room it needs and with rooms 0 and 1, and the first, the last and all spectra
// are read, with canary words after every buffer; then the raw-file object's spectrum readers take
// the same mutant. Memory errors are the sanitizers' to find; the canaries find writes past the room
// inside the buffer's own allocation.
//
// VX_FUZZ_SEED and VX_FUZZ_MUTANTS change the seed and the number of mutants; a failure names the
// mutant, which the seed and its number make again; VX_FUZZ_VERBOSE=1 names every mutant before it
// is read (for a sanitizer's report, which stops the program).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "binding/class_template.hpp"
#include "core/status.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "rawdata/raw_file.hpp"
#include "rawdata/raw_reader.hpp"
#include "rawdata/raw_spectra.hpp"
#include "scratch_folder.hpp"
#include "standin.hpp"
#include "standin_fixture.hpp"
#include "tools/synthetic_raw.hpp"

namespace vx {
namespace {

using synthetic::SyntheticRaw;
using Words = std::vector<std::int32_t>;

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// The files the mutants start from: every layout the writer knows.
std::vector<SyntheticRaw> base_files() {
  std::vector<SyntheticRaw> bases;
  auto add = [&bases](const std::function<void(SyntheticRaw&)>& change) {
    SyntheticRaw r;
    change(r);
    bases.push_back(r);
  };
  add([](SyntheticRaw&) {});
  add([](SyntheticRaw& r) { r.compression = 1; });
  add([](SyntheticRaw& r) {
    r.ver1 = r.ver2 = r.ver3 = r.ver4 = r.ver5 = 1;
    r.ver8 = 1;
    r.ver9 = 1;
  });
  add([](SyntheticRaw& r) {
    r.ver1 = 1;
    r.compression = 1;
    r.ver9 = 0;
    r.status_words = 70;
  });
  add([](SyntheticRaw& r) {
    r.ver3 = 1;
    r.ver5 = 1;
    r.has_log = false;
    r.section_gap = 5;
    r.nsep = 0;
  });
  add([](SyntheticRaw& r) {
    r.ntc1 = 120;
    r.nsp1 = 2;
    r.nper = 1;
    r.compression = 1;
    r.data_offset = 40;
    r.notes = {};
  });
  return bases;
}

// Where a mutation lands.
struct Region {
  std::int64_t first = 1, count = 0;
};

struct Mutant {
  Words words;
  std::size_t bytes = 0;  // the file's length; below 4 * words.size() when truncated
  std::string story;      // what was done, for the failure message
};

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : rng_(seed) {}

  Mutant make(const SyntheticRaw& base) {
    Mutant m;
    m.words = synthetic::raw_words(base);
    m.bytes = 4 * m.words.size();
    const synthetic::RawAddresses a = synthetic::raw_addresses(base);
    const std::int64_t n = static_cast<std::int64_t>(m.words.size());
    const std::int64_t spectra = synthetic::spectra(base);
    std::vector<Region> regions = {
        {1, 31},                                                          // header block and section table
        {22, 10},                                                         // section table
        {a.I + 67, 3}, {a.S + 33, 1}, {a.S + 65, 1}, {a.T + 1, 3}, {a.T + 260, 2},  // the counts
        {1, n},                                                           // anywhere
    };
    if (a.A > 0) regions.push_back({a.A, 33});  // data version and DHDR
    if (a.descriptors > 0) regions.push_back({a.descriptors, 2 * spectra});
    if (a.streams > 0) regions.push_back({a.streams, (a.L > 0 ? a.L : a.end) - a.streams});
    if (a.counts > 0) regions.push_back({a.counts, static_cast<std::int64_t>(synthetic::count_words(base))});
    if (a.L > 0) regions.push_back({a.L, a.end - a.L});

    const int mutations = 1 + static_cast<int>(pick(3));
    for (int k = 0; k < mutations; ++k) {
      if (pick(10) == 0) {
        // Anywhere, or in the last tenth of the file, where the counts and the log lie.
        m.bytes = pick(2) == 0 ? static_cast<std::size_t>(pick(m.bytes + 1))
                               : m.bytes - static_cast<std::size_t>(pick(m.bytes / 10 + 1));
        m.story += " truncated to " + std::to_string(m.bytes) + " bytes;";
        continue;
      }
      const Region& r = regions[pick(regions.size())];
      if (r.count <= 0) continue;
      const std::int64_t address = r.first + static_cast<std::int64_t>(pick(static_cast<std::uint64_t>(r.count)));
      if (address < 1 || address > n) continue;
      const std::int32_t value = value_for(n);
      m.words[static_cast<std::size_t>(address - 1)] = value;
      m.story += " word " + std::to_string(address) + " := " + std::to_string(value) + ";";
    }
    return m;
  }

  std::uint64_t pick(std::uint64_t bound) { return bound == 0 ? 0 : rng_() % bound; }

 private:
  std::int32_t value_for(std::int64_t file_words) {
    const auto words = static_cast<std::int32_t>(file_words);
    switch (pick(10)) {
      case 0: return 0;
      case 1: return -1;
      case 2: return std::numeric_limits<std::int32_t>::min();
      case 3: return std::numeric_limits<std::int32_t>::max();
      case 4: return words + 1;
      case 5: return words - 1;
      case 6: return static_cast<std::int32_t>(pick(static_cast<std::uint64_t>(words) + 200)) + 1;  // an address
      case 7: return static_cast<std::int32_t>(pick(601)) - 300;  // a small count
      case 8: return words;
      default: return static_cast<std::int32_t>(rng_());
    }
  }

  std::mt19937_64 rng_;
};

constexpr std::int64_t kMaxRoom = 1 << 18;  // values; larger rooms are given as this
constexpr std::size_t kCanaries = 16;
constexpr std::int32_t kCanaryWord = 0x3C3C5AA5;
constexpr char kCanaryChar = '\x7F';

std::int64_t clamp_room(std::int64_t room) { return std::clamp<std::int64_t>(room, 0, kMaxRoom); }

using Need = std::function<std::int64_t(const RawHeaderState&)>;
struct Item {
  std::string_view name;
  Need need;
};

std::int64_t ndet(const RawHeaderState& h) { return h.ndet; }
std::int64_t nmon(const RawHeaderState& h) { return h.nmon; }
std::int64_t channels(const RawHeaderState& h) { return std::int64_t{h.ntc1} + 1; }
// Products of hostile counts, held at the largest value instead of overflowing.
std::int64_t times(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? (((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min()
                                                                     : std::numeric_limits<std::int64_t>::max())
                                          : r;
}
std::int64_t all_counts(const RawHeaderState& h) {
  return times(times(std::int64_t{h.nsp1} + 1, h.nper), channels(h));
}
Need fixed(std::int64_t n) {
  return [n](const RawHeaderState&) { return n; };
}

// The reader's item names, in its lookup order, with names beside them that must match nothing.
const std::vector<Item>& integer_items() {
  static const std::vector<Item> items = {
      {"VER1", fixed(1)}, {"SFMT", fixed(31)}, {"SRUN", fixed(94)}, {"VER2", fixed(1)}, {"RUN", fixed(1)},
      {"RPB", fixed(32)}, {"IRPB", fixed(32)},
      {"SINS", [](const RawHeaderState& h) { return 70 + 2 * nmon(h) + (std::int64_t{h.nuse} + 6) * ndet(h); }},
      {"VER3", fixed(1)}, {"IVPB", fixed(64)}, {"NDET", fixed(1)}, {"NMON", fixed(1)}, {"NUSE", fixed(1)},
      {"MDET", nmon}, {"MONP", nmon}, {"SPEC", ndet}, {"CODE", ndet}, {"TIMR", ndet},
      {"SSEN", [](const RawHeaderState& h) { return 66 + 32 * std::int64_t{h.nsep}; }}, {"VER4", fixed(1)},
      {"SPB", fixed(64)}, {"ISPB", fixed(64)}, {"NSEP", fixed(1)}, {"SE00", fixed(32)}, {"SE01", fixed(32)},
      {"SE02", fixed(32)}, {"SE 3", fixed(32)}, {"SE99", fixed(32)}, {"SExx", fixed(32)}, {"SE", fixed(32)},
      {"SE123", fixed(32)},
      {"SDAE", [](const RawHeaderState& h) { return 65 + 5 * ndet(h); }}, {"VER5", fixed(1)}, {"DAEP", fixed(64)},
      {"CRAT", ndet}, {"MODN", ndet}, {"MPOS", ndet}, {"UDET", ndet},
      {"STCB", [](const RawHeaderState& h) { return std::int64_t{h.ntc1} + 289; }}, {"VER6", fixed(1)},
      {"NTRG", fixed(1)}, {"NFPP", fixed(1)}, {"NPER", fixed(1)}, {"PMAP", fixed(256)}, {"NSP1", fixed(1)},
      {"NTC1", fixed(1)}, {"TCM1", fixed(5)}, {"PRE1", fixed(1)}, {"TCB1", channels}, {"DHDR", fixed(32)},
      {"ULEN", fixed(1)}, {"VER7", fixed(1)}, {"VER8", fixed(1)}, {"CNT1", all_counts}, {"STAT", fixed(65)},
      {"ISTAT", fixed(65)}, {"VER9", fixed(1)}, {"NTLL", fixed(1)}, {"FORM", fixed(1)}, {"NTNL", fixed(1)},
      {"ndet", fixed(1)}, {"", fixed(1)}, {"NOSUCH", fixed(1)},
  };
  return items;
}

const std::vector<Item>& real_items() {
  static const std::vector<Item> items = {
      {"LEN2", ndet}, {"OMEG", ndet}, {"DELT", ndet}, {"TTHE", ndet}, {"PHI", ndet}, {"UT1", ndet},
      {"UT01", ndet}, {"UT02", ndet}, {"UT 2", ndet}, {"UT99", ndet}, {"UTxy", ndet}, {"UT", ndet},
      {"RSPB", fixed(64)}, {"RSE00", fixed(32)}, {"RSE01", fixed(32)}, {"RSE99", fixed(32)}, {"RSE?!", fixed(32)},
      {"TCP1", fixed(20)}, {"TCB1", channels}, {"TIM1", channels},
      {"DAT1", [](const RawHeaderState& h) { return std::max<std::int64_t>(h.ulen, 1); }},
      {"UDAT", [](const RawHeaderState& h) { return std::max<std::int64_t>(h.ulen, 1); }},
      {"RRPB", fixed(32)}, {"RVPB", fixed(64)}, {"RSTAT", fixed(65)}, {"len2", ndet}, {"NDET", fixed(1)},
  };
  return items;
}

// Rooms in elements.
const std::vector<Item>& text_items() {
  static const std::vector<Item> items = {
      {"HDR", fixed(1)}, {"TITL", fixed(1)}, {"USER", fixed(8)}, {"NAME", fixed(1)},
      {"NOTE", fixed(0)},  // the number of lines, asked of the file
      {"CRPB", fixed(32)}, {"CSPB", fixed(64)}, {"CSE00", fixed(32)}, {"CSE01", fixed(32)}, {"CSE02", fixed(32)},
      {"CSE99", fixed(32)}, {"CSEab", fixed(32)}, {"hdr", fixed(1)}, {"RUN", fixed(1)},
  };
  return items;
}

// A buffer of `room` values followed by canaries.
template <class T>
class Guarded {
 public:
  Guarded(std::int64_t room, T canary)
      : data_(static_cast<std::size_t>(room) + kCanaries, canary), room_(static_cast<std::size_t>(room)), canary_(canary) {}
  std::span<T> room() { return std::span<T>(data_.data(), room_); }
  [[nodiscard]] bool intact() const {
    return std::all_of(data_.begin() + static_cast<std::ptrdiff_t>(room_), data_.end(),
                       [this](const T& v) { return v == canary_; });
  }

 private:
  std::vector<T> data_;
  std::size_t room_;
  T canary_;
};

class MutantReads {
 public:
  MutantReads(std::string name, std::string story) : name_(std::move(name)), story_(std::move(story)) {}

  /// Whether the mutant became current.
  bool all_reads(std::size_t element_length) {
    const bool current = READ_RAW_HEADER(name_);
    const RawHeaderState h = raw_header_state();
    for (const Item& item : integer_items()) {
      for (const std::int64_t room : rooms(item.need(h))) {
        Guarded<std::int32_t> buffer(room, kCanaryWord);
        std::int32_t length = -7, error = -7;
        GETPARI(name_, item.name, buffer.room(), length, error);
        check(buffer.intact(), "GETPARI", item.name, room);
      }
    }
    for (const Item& item : real_items()) {
      for (const std::int64_t room : rooms(item.need(h))) {
        Guarded<float> buffer(room, 1234.5f);
        std::int32_t length = -7, error = -7;
        GETPARR(name_, item.name, buffer.room(), length, error);
        check(buffer.intact(), "GETPARR", item.name, room);
      }
    }
    std::int32_t lines = 1, length = 0, error = 0;
    GETPARI(name_, "NTNL", std::span<std::int32_t>(&lines, 1), length, error);
    for (const Item& item : text_items()) {
      const std::int64_t need = item.name == "NOTE" ? lines : item.need(h);
      for (const std::int64_t room : rooms(need)) {
        const std::int64_t chars = std::min<std::int64_t>(room * static_cast<std::int64_t>(element_length), kMaxRoom);
        Guarded<char> buffer(chars, kCanaryChar);
        GETPARC(name_, item.name, buffer.room(), element_length, length, error);
        check(buffer.intact(), "GETPARC", item.name, room);
      }
    }
    // Spectra: the first, the last, all, and one past the end.
    const std::int64_t spectra = times(std::int64_t{h.nsp1} + 1, h.nper);
    const std::int64_t per = std::int64_t{h.ntc1} + 1;
    const std::pair<std::int64_t, std::int64_t> requests[] = {{0, 1}, {spectra - 1, 1}, {0, spectra}, {spectra, 1}};
    for (const auto& [first, count] : requests) {
      const std::int64_t want = times(per, count);
      const std::int64_t whole = clamp_room(want);
      for (const std::int64_t room : {whole, std::max<std::int64_t>(whole - 1, 0)}) {
        Guarded<std::int32_t> buffer(room, kCanaryWord);
        std::int32_t status = -7;
        GETDAT(name_, to_int32(first), to_int32(count), buffer.room(), status);
        check(buffer.intact(), "GETDAT", "spectra " + std::to_string(first) + " +" + std::to_string(count), room);
      }
    }
    return current;
  }

 private:
  static std::int32_t to_int32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max()));
  }
  static std::vector<std::int64_t> rooms(std::int64_t need) {
    std::vector<std::int64_t> r = {0, 1};
    const std::int64_t n = clamp_room(need);
    if (n > 1) r.push_back(n);
    return r;
  }
  void check(bool intact, std::string_view routine, std::string_view item, std::int64_t room) {
    if (!intact) {
      ADD_FAILURE() << routine << " wrote past a room of " << room << " for \"" << item << "\"; mutant:" << story_;
    }
  }

  std::string name_;
  std::string story_;
};

// The spectrum readers of the raw-file object over a mutant: spectra as two-dimensional datasets,
// one spectrum, and the integrals of sumspec, for spectra and periods at the edges of the counts and
// beyond. Their arrays are the host's, made by the library: the sanitizers watch them.
void spectrum_reads(const std::string& name) {
  KRTstatus status;
  KRTraw_file raw;
  KRFcreate_raw_file(name, raw, status);
  // One past the counts, unless the counts are already the largest integers.
  const auto past = [](std::int32_t n) { return n == std::numeric_limits<std::int32_t>::max() ? n : n + 1; };
  const std::int32_t nsp1 = raw.nsp1, nper = raw.nper;
  std::vector<std::int32_t> some;
  for (std::int32_t s = 0; s <= std::min(nsp1, 40); ++s) some.push_back(s);
  const std::vector<std::vector<std::int32_t>> lists = {{0}, {nsp1}, some, {past(nsp1), -1}, {}};
  const std::int32_t periods[] = {1, nper, 0, past(nper)};
  const double nan = std::nan("");
  for (const auto& list : lists) {
    for (const std::int32_t period : periods) {
      KRFstatus_reset(status, false);
      KRTdataset_2d d2;
      KRFget_spectrum_d2(raw, list, d2, period, status);
      KRFdestroy(d2, status);
      KRTdataset_1d d1;
      KRFsumspec_raw_file(raw, list, d1, nan, nan, period, status);
      KRFdestroy(d1, status);
      KRFsumspec_raw_file(raw, list, d1, 250.0, 240.0, period, status);
      KRFdestroy(d1, status);
    }
  }
  KRFstatus_reset(status, false);
  KRTdataset_1d one;
  KRFget_spectrum_d1(raw, nsp1, one, nper, status);
  KRFdestroy(one, status);
  KRTraw_file pair[2] = {raw, raw};
  KRTdataset_2d sum;
  KRFget_raw(pair, some, sum, 1, status);
  KRFdestroy(sum, status);
  KRFclose_raw_file(raw, status);
  KRFstatus_reset(status, false);
}

TEST(RawFuzz, MutantsOfWriterFiles) {
  const std::uint64_t seed = env_number("VX_FUZZ_SEED", 20240611);
  const std::uint64_t mutants = env_number("VX_FUZZ_MUTANTS", 300);
  const bool verbose = env_number("VX_FUZZ_VERBOSE", 0) != 0;
  test::ScratchFolder folder("raw_fuzz");
  const std::string name = folder.path("MUT12345.RAW");
  const auto bases = base_files();
  const std::size_t element_lengths[] = {80, 1, 20, 132};
  KRTstatus status;
  // The bases themselves read whole, so that the mutants start from files the reader takes.
  for (std::size_t b = 0; b < bases.size(); ++b) {
    const SyntheticRaw r = synthetic::filled(bases[b]);
    synthetic::write_raw(name, r);
    RawReporterScope scope(status);
    ASSERT_TRUE(READ_RAW_HEADER(name)) << "base " << b;
    std::vector<std::int32_t> counts(synthetic::count_words(r));
    std::int32_t error = -1;
    GETDAT(name, 0, synthetic::spectra(r), counts, error);
    EXPECT_EQ(error, 0) << "base " << b;
    EXPECT_EQ(counts, r.counts) << "base " << b;
    CLOSE_DATA_FILE();
  }
  std::uint64_t opened = 0;
  for (std::uint64_t k = 0; k < mutants; ++k) {
    Mutator mutator(seed * 0x9E3779B97F4A7C15ull + k);
    const std::size_t b = k % bases.size();
    Mutant m = mutator.make(bases[b]);
    const std::string story = " seed " + std::to_string(seed) + " number " + std::to_string(k) + " base " +
                              std::to_string(b) + ":" + m.story;
    if (verbose) std::fprintf(stderr, "mutant%s\n", story.c_str());
    CLOSE_DATA_FILE();
    // The mutant's bytes, cut where it was truncated.
    {
      std::FILE* f = std::fopen(name.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fwrite(m.words.data(), 1, m.bytes, f), m.bytes);
      std::fclose(f);
    }
    {
      KRFstatus_reset(status, false);
      RawReporterScope scope(status);
      MutantReads run(name, story);
      opened += run.all_reads(element_lengths[k % 4]) ? 1 : 0;
    }
    // Expanding random streams.
    for (int t = 0; t < 4; ++t) {
      std::vector<std::uint8_t> bytes(mutator.pick(40));
      for (auto& byte : bytes) byte = static_cast<std::uint8_t>(mutator.pick(4) == 0 ? 0x80 : mutator.pick(256));
      const auto first = static_cast<std::int32_t>(mutator.pick(12)) - 1;
      Guarded<std::int32_t> values(static_cast<std::int64_t>(mutator.pick(30)), kCanaryWord);
      EXPAND_BYTE_DELTAS(bytes, first, values.room());
      EXPECT_TRUE(values.intact()) << "EXPAND_BYTE_DELTAS wrote past its values;" << story;
    }
    spectrum_reads(name);
    // The end of a call: the entry point empties the memory registries, which also releases the
    // arrays without elements that a destroy leaves to it.
    testing::forget_registries();
    if (::testing::Test::HasFailure()) break;
    standin::reset();  // drops the printed lines
  }
  CLOSE_DATA_FILE();
  KRFstatus_reset(status, false);
  standin::reset();
  // Most mutants still open, and some do not: both roads were taken.
  EXPECT_GT(opened, mutants / 4);
  EXPECT_LT(opened, mutants);
}

}  // namespace
}  // namespace vx
