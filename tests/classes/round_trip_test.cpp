// Every class of the class list, a default object and a filled one, goes to MATLAB and back, to a
// NeXus file and back, and through get and set of every field by name, and comes back equal field
// by field. A class joins by joining the list; which roads it takes follows from its entry and its
// field list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "files/nexus_groups.hpp"
#include "gateways/class_list.hpp"
#include "gateways/frame.hpp"
#include "record_equal.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {

/// A stored class defined here alone: what one more class of the list costs.
struct KRTexample {
  static constexpr std::string_view class_name = "KRTexample";
  KRTbase base;
  Text80 title = "none";
  double width = fill_nan();
  PtrArray<double, 2> counts;
  static constexpr auto fields = field_list(field("base", &KRTexample::base), field("title", &KRTexample::title),
                                            field("width", &KRTexample::width), field("counts", &KRTexample::counts));
};

namespace {

template <class L, class... Extra>
struct AsTypes;
template <class... E, class... Extra>
struct AsTypes<TypeList<E...>, Extra...> {
  using type = ::testing::Types<E..., Extra...>;
};
using RoundTripClasses = AsTypes<LibraryClasses, ClassEntry<KRTexample, Lifecycle, Stored>>::type;

/// A class whose entry joins the read and write family is stored in NeXus files.
template <class E>
struct joins_stored;
template <Record C, template <class> class... F>
struct joins_stored<ClassEntry<C, F...>> : std::bool_constant<(std::is_same_v<F<C>, Stored<C>> || ...)> {};

// ---------------------------------------------------------------------------------------------
// The filler: every field a non-default value drawn from its name, so that fields of one name at
// different depths, which get and set by name reach together, agree.

inline std::int32_t name_code(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<std::int32_t>(h % 900u) + 100;  // three digits
}

/// How a filler fills: the elements of each array of objects, the first letter of its texts, and
/// whether the arrays of numbers and texts are left unset (only fixed arrays then hold values); how
/// many characters more each text holds, and how much longer each array of numbers or texts is
/// along its first dimension and along the others (negative: shorter).
struct Fill {
  std::int32_t elements = 2;
  char letter = 't';
  bool unset_arrays = false;
  std::size_t longer_texts = 0;
  std::int32_t first_extent = 0;
  std::int32_t other_extents = 0;
};

template <class T>
T value_of(std::int32_t code, Index i, const T& unlike, const Fill& fill = {}) {
  T v{};
  if constexpr (detail::is_fixed_text<T>::value)
    v = fill.letter + std::to_string(code + i) + std::string(fill.longer_texts, fill.letter);
  else if constexpr (std::is_same_v<T, double>)
    v = code + static_cast<double>(i + 1) / (fill.letter == 't' ? 7 : 9);  // no float holds it
  else if constexpr (std::is_same_v<T, std::int32_t>)
    v = code + static_cast<std::int32_t>(i) + (fill.letter == 't' ? 0 : 1000);
  else
    v = !unlike;
  if constexpr (!std::is_same_v<T, bool>)
    if (v == unlike) v = value_of<T>(code + 1, i, unlike, fill);
  return v;
}

template <class M>
void fill_member(std::string_view name, M& m, KRTstatus& status, const Fill& fill);

template <Record C>
void fill_record(C& o, KRTstatus& status, const Fill& fill = {}) {
  for_each_field(o, [&](std::string_view name, auto& m) { fill_member(name, m, status, fill); });
  // A base part outside the field list still holds the valid flag that lets the object go to MATLAB.
  if constexpr (HasBase<C> && !visits_base<C>()) o.base.valid = true;
}

template <int R>
std::array<std::int32_t, R> filled_extents(const Fill& fill) {
  std::array<std::int32_t, R> e{};
  for (int d = 0; d < R; ++d) e[static_cast<std::size_t>(d)] = d == 0 ? 3 + fill.first_extent : 2 + fill.other_extents;
  return e;
}

template <class M>
void fill_member(std::string_view name, M& m, KRTstatus& status, const Fill& fill) {
  const std::int32_t code = name_code(name);
  if constexpr (Record<M>) {
    fill_record(m, status, fill);
  } else if constexpr (detail::is_std_array<M>::value) {
    using E = typename detail::is_std_array<M>::element;
    for (std::size_t i = 0; i < m.size(); ++i) {
      if constexpr (Record<E>)
        fill_record(m[i], status, fill);
      else
        m[i] = value_of<E>(code, static_cast<Index>(i), E{}, fill);
    }
  } else if constexpr (detail::is_ptr<M>::value) {
    if (fill.unset_arrays) return;
    using E = typename detail::is_ptr<M>::element;
    const auto ext = filled_extents<M::rank>(fill);
    KRFallocDims(m, std::span<const std::int32_t>(ext), status);
    Index i = 0;
    for (E& v : m.flat()) v = value_of<E>(code, i++, E{}, fill);
  } else if constexpr (detail::is_plain<M>::value) {
    using E = typename detail::is_plain<M>::element;
    if constexpr (Record<E>) {
      if (fill.elements == 0) return;
    } else {
      if (fill.unset_arrays) return;
    }
    typename M::Extents ext{};
    const auto e = filled_extents<M::rank>(fill);
    std::copy(e.begin(), e.end(), ext.begin());
    if constexpr (Record<E>) ext[0] = fill.elements;
    m.allocate(ext);
    Index i = 0;
    for (E& v : m.flat()) {
      if constexpr (Record<E>)
        fill_record(v, status, fill);
      else
        v = value_of<E>(code, i++, E{}, fill);
    }
  } else {
    m = value_of<M>(code, 0, m, fill);
  }
}

/// Classes of the read and write family whose file road stores nothing: it prints its line or refuses.
template <class C>
inline constexpr bool kept_out_of_files = false;
template <>
inline constexpr bool kept_out_of_files<KRTstring_list> = true;
template <>
inline constexpr bool kept_out_of_files<KRThistory> = true;
template <>
inline constexpr bool kept_out_of_files<KRTdata_source> = true;
template <>
inline constexpr bool kept_out_of_files<KRTpath> = true;

template <Record C>
C filled_object(KRTstatus& status, const Fill& fill = {}) {
  C o{};
  fill_record(o, status, fill);
  return o;
}

// ---------------------------------------------------------------------------------------------
// The three roads

template <Record C>
C through_matlab(C& object, KRTstatus& status) {
  mxArray* templ = standin::object(std::string(C::class_name));
  MxArray* out = nullptr;
  KRBsendObjectToBinding(out, templ, object, status);
  C back{};
  KRBgetObjectFromBinding(out, back, status);
  mxDestroyArray(out);
  mxDestroyArray(templ);
  return back;
}

/// Written under a blank entry name, a stored object is the group of its short name and its class.
template <Record C>
C through_file(C& object, const std::string& path, KRTstatus& status, bool stored = true) {
  KRTfileio file;
  KRFfile_open(file, path, kFileCreate, status);
  Text256 entry;
  KRFfile_write(object, file, entry, status);
  KRFfile_close(file, status);
  C back{};
  KRFfile_open(file, path, kFileRead, status);
  if (stored) {
    EXPECT_EQ(entry.str(), short_class_name(C::class_name));
    Text256 group_class;
    bool found = false;
    KRBfindGroup(file, short_class_name(C::class_name), group_class, found, status);
    EXPECT_EQ(group_class.str(), "NX" + std::string(C::class_name));
  }
  entry = Text256();
  KRFfile_read(back, file, entry, status);
  KRFfile_close(file, status);
  return back;
}

/// The objects written one over the other under the class's entry in a file opened in the mode (the
/// first into a new file), then read back.
template <Record C>
C through_rewrites(std::span<C> objects, const std::string& path, std::int32_t mode, KRTstatus& status) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    KRTfileio file;
    KRFfile_open(file, path, i == 0 ? kFileCreate : mode, status);
    Text256 entry;
    KRFfile_write(objects[i], file, entry, status);
    KRFfile_close(file, status);
  }
  C back{};
  KRTfileio file;
  KRFfile_open(file, path, kFileRead, status);
  Text256 entry;
  KRFfile_read(back, file, entry, status);
  KRFfile_close(file, status);
  return back;
}

/// An array of objects, fixed or allocatable.
template <class M>
constexpr bool is_object_array() {
  if constexpr (detail::is_std_array<M>::value)
    return Record<typename detail::is_std_array<M>::element>;
  else if constexpr (detail::is_plain<M>::value)
    return Record<typename detail::is_plain<M>::element>;
  else
    return false;
}

/// Every field of every object in the tree, got by name from the source and set by name into the
/// copy; arrays of objects, which no value by name makes, are given their elements first.
template <Record C>
void copy_by_name(C& source, C& copy, KRTstatus& status);

template <Record C, class M>
void copy_field_by_name(C& source, C& copy, const FieldRef<C, M>& f, KRTstatus& status) {
  M& from = source.*(f.member);
  M& to = copy.*(f.member);
  if constexpr (Record<M>) {
    copy_by_name(from, to, status);
  } else if constexpr (is_object_array<M>() && detail::is_std_array<M>::value) {
    for (std::size_t i = 0; i < from.size(); ++i) copy_by_name(from[i], to[i], status);
  } else if constexpr (is_object_array<M>()) {
    if (!from.allocated()) return;
    KRFalloc(to, static_cast<std::int32_t>(from.size()), status);
    for (Index i = 0; i < from.size(); ++i) copy_by_name(from(i), to(i), status);
  } else {
    KRTwrapped value;
    KRFget_by_name(source, f.name, value, status);
    if (KRFwrapped_tag(value) != kWrapEmpty) KRFset_by_name(copy, f.name, value, status);
  }
}

template <Record C>
void copy_by_name(C& source, C& copy, KRTstatus& status) {
  std::apply([&](const auto&... f) { (copy_field_by_name(source, copy, f, status), ...); }, C::fields);
}

template <class M>
struct object_element {
  using type = M;
};
template <class E, std::size_t N>
struct object_element<std::array<E, N>> {
  using type = E;
};
template <class E>
struct object_element<PlainArray<E, 1>> {
  using type = E;
};

/// The types of the fields of each name in the tree; a name held by fields of two types.
template <Record C>
void collect_names(std::map<std::string_view, std::type_index>& seen, std::string& clash) {
  std::apply(
      [&](const auto&... f) {
        (
            [&](std::string_view name, auto member) {
              using M = std::remove_cvref_t<decltype(std::declval<C&>().*member)>;
              if constexpr (Record<M> || is_object_array<M>()) {
                collect_names<typename object_element<M>::type>(seen, clash);
              } else {
                const auto [it, fresh] = seen.emplace(name, std::type_index(typeid(M)));
                if (!fresh && it->second != std::type_index(typeid(M))) clash = name;
              }
            }(f.name, f.member),
            ...);
      },
      C::fields);
}

/// Get and set by name reach every field of a name at every depth: where one name is held by fields
/// of two types, a value by that name cannot go back, and the road by name is not taken. That name,
/// or blank.
template <Record C>
std::string name_of_two_types() {
  std::map<std::string_view, std::type_index> seen;
  std::string clash;
  collect_names<C>(seen, clash);
  return clash;
}

template <Record C>
C through_names(C& object, KRTstatus& status) {
  C back{};
  copy_by_name(object, back, status);
  return back;
}

// ---------------------------------------------------------------------------------------------

/// The messages a status holds, for a failure's explanation.
std::string messages_of(const KRTstatus& status) {
  std::string all;
  for (const KRTmessage& m : status.messages) all += " [" + m.text.str() + "]";
  return all;
}

template <class E>
class RoundTrip : public testing::StandinTest {
 protected:
  using C = typename E::record;
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<C>();
  }

  /// The object goes each road the class takes and comes back equal.
  void every_road(C object, const char* which) {
    SCOPED_TRACE(which);
    KRTstatus status;
    EXPECT_TRUE(testing::fields_equal(object, through_matlab(object, status), {.empty_is_absent = true})) << "MATLAB";
    EXPECT_FALSE(failed(status)) << "MATLAB: " << messages_of(status);
    if constexpr (joins_stored<E>::value && !kept_out_of_files<C>) {
      KRTstatus file_status;
      const test::ScratchFolder scratch("round_trip");
      EXPECT_TRUE(testing::fields_equal(object, through_file(object, scratch.path("object.nxs"), file_status)))
          << "NeXus file";
      EXPECT_FALSE(failed(file_status)) << "NeXus file: " << messages_of(file_status);
    } else if constexpr (joins_stored<E>::value) {
      KRTstatus refused;  // the string list refuses; the others print their line
      const test::ScratchFolder scratch("round_trip");
      EXPECT_TRUE(testing::fields_equal(C{}, through_file(object, scratch.path("object.nxs"), refused, false)))
          << "a class kept out of files reads nothing back";
      EXPECT_FALSE(test::printed().empty() && !failed(refused)) << "a class kept out of files says so";
    }
    if (const std::string clash = name_of_two_types<C>(); !clash.empty()) {
      RecordProperty("skipped", "by name: fields of two types are named " + clash);
    } else {
      KRTstatus name_status;
      EXPECT_TRUE(testing::fields_equal(object, through_names(object, name_status))) << "by name";
      EXPECT_FALSE(failed(name_status)) << "by name: " << messages_of(name_status);
    }
  }
};

struct ClassNames {
  template <class E>
  static std::string GetName(int /*index*/) {
    return std::string(E::record::class_name);
  }
};

TYPED_TEST_SUITE(RoundTrip, RoundTripClasses, ClassNames);

TYPED_TEST(RoundTrip, DefaultObjectComesBackEqual) { this->every_road(typename TestFixture::C{}, "default"); }

TYPED_TEST(RoundTrip, FilledObjectComesBackEqual) {
  KRTstatus status;
  auto object = filled_object<typename TestFixture::C>(status);
  ASSERT_FALSE(failed(status)) << messages_of(status);
  this->every_road(object, "filled");
  EXPECT_EQ(test::printed(), test::Lines{});  // a filled object has no absent field to report
}

/// Objects written over an entry of their class in a file opened to read and write leave nothing of
/// what was there: the entry reads back as the last object read from a new file, whether its texts
/// and arrays are shorter or longer than those they replace.
struct Rewrite {
  const char* name;
  std::vector<Fill> fills;  // in the order written
};
const Rewrite kRewrites[] = {
    {"Shorter", {{2, 't', false}, {1, 's', false}}},
    {"Empty", {{2, 't', false}, {0, 's', false}}},
    {"Longer", {{1, 't', false}, {3, 's', false}}},
    {"ArraysUnset", {{2, 't', false}, {2, 's', true}}},
    {"EmptyAndUnset", {{3, 't', false}, {0, 's', true}}},
    {"ArraysSetAgain", {{2, 't', true}, {2, 's', false}}},
    {"ThreeTimes", {{3, 't', false}, {1, 's', true}, {2, 't', false}}},
    {"TextsGrow", {{2, 't', false}, {2, 's', false, 9}}},
    {"ArraysGrow", {{2, 't', false}, {2, 's', false, 0, 2, 1}}},
    {"ArraysGrowAlongOneDimension", {{2, 't', false}, {2, 's', false, 0, -1, 2}}},
    {"EverythingGrows", {{1, 't', false}, {3, 's', false, 9, 2, 2}}},
    {"GrowShrinkGrow", {{2, 't', false, 0, -2, 0}, {2, 's', false, 9, 1, 1}, {1, 't', false, 2, 0, 0}, {3, 's', false, 12, 3, 2}}},
};

TYPED_TEST(RoundTrip, ObjectWrittenOverAnEntryReadsBackAsInANewFile) {
  using Class = typename TestFixture::C;
  if constexpr (joins_stored<TypeParam>::value && !kept_out_of_files<Class>) {
    for (const Rewrite& r : kRewrites) {
      for (const std::int32_t mode : {kFileReadWrite, kFileReadWriteOld}) {
        SCOPED_TRACE(std::string(r.name) + " in mode " + std::to_string(mode));
        KRTstatus status;
        std::vector<Class> objects;
        for (const Fill& f : r.fills) objects.push_back(filled_object<Class>(status, f));
        const test::ScratchFolder scratch("rewrite");
        const Class fresh = through_file(objects.back(), scratch.path("new.nxs"), status);
        const Class back = through_rewrites<Class>(objects, scratch.path("over.nxs"), mode, status);
        EXPECT_FALSE(failed(status)) << messages_of(status);
        EXPECT_TRUE(testing::fields_equal(back, fresh));
        test::printed();
      }
    }
  }
}

/// The filler leaves no field at its default, so that a road that loses a field is seen.
TYPED_TEST(RoundTrip, FilledObjectDiffersFromTheDefaultInEveryField) {
  KRTstatus status;
  using Class = typename TestFixture::C;
  auto object = filled_object<Class>(status);
  const Class image{};
  std::string where;
  auto differs = [&](const auto& f) {
    EXPECT_FALSE(testing::member_equal(object.*(f.member), image.*(f.member), std::string(f.name), where)) << f.name;
  };
  std::apply([&](const auto&... f) { (differs(f), ...); }, Class::fields);
}

}  // namespace
}  // namespace vx
