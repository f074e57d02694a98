// The data carriers of the instrument description: users, sample and lattice, apertures and
// attenuators, moderator and source. Their routines come from the field lists; these tests hold
// each class to its defaults, the set pattern (refusals, a reference then the given fields, texts
// cut to their width), get, create (the sample's test of its lattice, the attenuator's of its
// dataset, the template's create through the class check), destroy, copy, NeXus files, the
// moderator's pulse parameters and arrays of attenuators.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "binding/field_args.hpp"
#include "console_lines.hpp"
#include "core/memory.hpp"
#include "datasets/dataset_1d.hpp"
#include "files/data_source.hpp"
#include "files/fileio.hpp"
#include "instrument/beam_parts.hpp"
#include "instrument/instrument_support.hpp"
#include "instrument/moderator.hpp"
#include "instrument/sample.hpp"
#include "instrument/user.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::Lines;
using test::printed;
using test::W;

// ---------------------------------------------------------------------------------------------
// Objects as comparable values

/// Every leaf of an object under its path ("lattice.a", "base.valid"): texts quoted without
/// trailing blanks, arrays in brackets, an absent array "null", an unallocated list "unallocated".
using Dump = std::map<std::string, std::string>;

// Seventeen significant digits tell any two different finite doubles apart, so equal text means
// equal value and dumps can be compared as strings. Expected leaves written by hand must match
// this format: 0.5 gives "0.5" and 60 gives "60", but 4.05 gives "4.0499999999999998".
std::string leaf(double v) {
  // The longest result, such as -1.7976931348623157e+308, takes 24 characters and a terminator, so
  // 32 is enough.
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}
std::string leaf(std::int32_t v) { return std::to_string(v); }
// The opening quote also marks a leaf as text: texts_of selects by it and numbers_zero skips by
// it, so a text reading "0" is not mistaken for a number.
template <std::size_t N>
std::string leaf(const FixedText<N>& t) {
  return "'" + t.str() + "'";
}
// Elements go through leaf, so arrays of doubles, integers or fixed texts work and other element
// types do not compile.
template <class Range>
std::string joined(const Range& r) {
  std::string s = "[";
  // The size exceeds 1 once something follows the bracket, so the blank goes before every element
  // but the first: {1, 2, 3} gives "[1 2 3]" and an empty range gives "[]".
  for (const auto& v : r) s += (s.size() > 1 ? " " : "") + leaf(v);
  return s + "]";
}

// Declared ahead because dump_member and dump_into call each other: a nested record is dumped by
// the same walk as the outer one.
template <Record C>
void dump_into(const C& o, const std::string& prefix, Dump& d);

// Chooses the text form by the member's type at compile time. An associated array without elements
// gives "[]", which differs from "null", so a test can tell an empty array from an absent one. The
// final assertion depends on M and so fires just for a member type that no branch takes; such a
// type needs a branch of its own here.
template <class M>
void dump_member(const std::string& path, const M& m, Dump& d) {
  if constexpr (Record<M>)
    dump_into(m, path + ".", d);
  else if constexpr (std::is_same_v<M, bool>)
    d[path] = m ? "true" : "false";
  else if constexpr (std::is_same_v<M, double> || std::is_same_v<M, std::int32_t> || detail::is_fixed_text<M>::value)
    d[path] = leaf(m);
  else if constexpr (detail::is_std_array<M>::value)
    d[path] = joined(m);
  else if constexpr (detail::is_ptr<M>::value)
    d[path] = m.associated() ? joined(m.flat()) : "null";
  else if constexpr (detail::is_plain<M>::value)
    d[path] = m.allocated() ? joined(m.flat()) : "unallocated";
  else
    static_assert(sizeof(M) == 0, "no dump for this member");
}

// The prefix grows by one name and a dot per level, so the flag of a sample's lattice ends up
// under "lattice.base.valid". Paths follow the names that for_each_field hands out; renaming a
// field there means changing the expected leaves in these tests.
template <Record C>
void dump_into(const C& o, const std::string& prefix, Dump& d) {
  for_each_field(o, [&](std::string_view name, const auto& m) { dump_member(prefix + std::string(name), m, d); });
}

template <Record C>
Dump dump(const C& o) {
  Dump d;
  dump_into(o, "", d);
  return d;
}

/// The dump with some leaves replaced.
Dump changed(Dump d, const Dump& changes) {
  // Indexing a map inserts a missing key, so the path is checked first. A misspelt path such as
  // "latice.a" is then reported by name, besides the mismatch the extra leaf causes in the later
  // comparison.
  for (const auto& [k, v] : changes) {
    EXPECT_TRUE(d.count(k)) << "no leaf " << k;
    d[k] = v;
  }
  return d;
}

/// The dump without the leaves under a prefix ("attenuation.").
Dump without(Dump d, const std::string& prefix) {
  // Searching backwards from position 0 can match at the very start alone, which makes this a
  // starts-with test. The dot belongs in the prefix: "attenuation." does not also remove a field
  // whose name merely begins with the same letters.
  std::erase_if(d, [&](const auto& leaf) { return leaf.first.rfind(prefix, 0) == 0; });
  return d;
}
// Two tests are needed, one for the object's own base part ("base.valid") and one for that of a
// nested object ("lattice.base.valid"). The dots keep out a member whose name just ends in "base".
bool in_base_part(const std::string& path) { return path.rfind("base.", 0) == 0 || path.find(".base.") != std::string::npos; }
/// The text leaves outside the base parts.
Dump texts_of(const Dump& d) {
  Dump t;
  // Numbers, flags, bracketed arrays, "null" and "unallocated" do not begin with a quote, so the
  // first character is enough to pick out the texts.
  for (const auto& [k, v] : d)
    if (!v.empty() && v.front() == '\'' && !in_base_part(k)) t[k] = v;
  return t;
}
/// True when every number outside the base parts is 0 (vectors 0 0 0).
bool numbers_zero(const Dump& d) {
  // Compares texts, so just the listed spellings of zero pass: "-0", "[]" or a list of two zeros
  // counts as not zero. Absent arrays are skipped here, which is why the defaults test checks
  // pulse_pars separately.
  for (const auto& [k, v] : d) {
    if (in_base_part(k) || v.empty() || v.front() == '\'' || v == "null" || v == "unallocated") continue;
    if (v != "0" && v != "[0 0 0]" && v != "false") return false;
  }
  return true;
}
/// Values as texts, any NaN written "NaN" (its sign is not the point).
std::vector<std::string> shown(const Doubles& v) {
  // NaN is unequal to itself, so vectors holding one would differ even from their own copy when
  // compared as doubles; as texts they compare equal.
  std::vector<std::string> s;
  for (double x : v) s.push_back(std::isnan(x) ? "NaN" : leaf(x));
  return s;
}

/// Every field of the source as a value given to a set or create (absent arrays not given).
template <class C, class M>
void give(Given<C>& g, M C::*member, const M& value) {
  // The base part is left out on purpose of the call: the entry name and valid flag of the
  // receiving object are for the set or create to decide, and the tests below check what becomes
  // of them.
  if constexpr (std::is_same_v<M, KRTbase>) {
  } else if constexpr (detail::is_ptr<M>::value) {
    // The span looks into the source's own array, so the source has to live until the set or
    // create has run. An unassociated array is left out altogether, which is not the same as
    // giving an empty one.
    if (value.associated()) g.with(member, std::span<const typename detail::is_ptr<M>::element>(value.flat()));
  } else {
    g.with(member, value);
  }
}
template <HasBase C>
Given<C> given_all(const C& source) {
  Given<C> g;
  // The fold calls give once per entry of the class's field list, in list order, so a field added
  // to that list is given here without a change to this helper.
  std::apply([&](const auto&... f) { (give(g, f.member, source.*(f.member)), ...); }, C::fields);
  return g;
}

// ---------------------------------------------------------------------------------------------
// Valid objects with every field away from its default

Grid<const double, 1> grid_of(const Doubles& v) { return Grid<const double, 1>(v.data(), {static_cast<Index>(v.size())}); }

/// A valid histogram dataset of two bins.
KRTdataset_1d attenuation_made(double scale = 1) {
  // Three x values bound two bins, so signal and error have two elements each. The scale
  // multiplies the signal alone: 1 gives [0.5 0.25] and 3 gives [1.5 0.75], while x and error stay
  // the same. Datasets of different scale therefore differ in exactly one leaf, "signal".
  const Doubles x{0, 1, 2}, s{0.5 * scale, 0.25 * scale}, e{0.05, 0.025};
  KRTdataset_1d d;
  KRTstatus status;
  // A failure here is reported but does not stop the caller, so a broken dataset create shows up
  // first at this check and then in the tests that use the dataset.
  KRFcreatexye_dataset_1d(d, grid_of(x), grid_of(s), grid_of(e), status);
  EXPECT_FALSE(failed(status));
  return d;
}

// Gives the moderator an array of v's length and fills it. The allocation has to come first, since
// the copy writes v.size() values from data() on without a check of its own.
void pulse_pars_of(KRTmoderator& m, const Doubles& v) {
  KRTstatus status;
  KRFallocDims(m.pulse_pars, {static_cast<std::int32_t>(v.size())}, status);
  std::copy(v.begin(), v.end(), m.pulse_pars.data());
}

// The maker functions set fields and the valid flag directly instead of calling a set or create,
// so the expected values do not depend on the routines under test. Results are the same on each
// call; several tests compare an object with a fresh one from the same maker.
KRTuser user_made() {
  KRTuser u;
  u.name = "Ada Lovelace";
  u.affiliation = "Analytical Engines";
  u.address = "St James's Square";
  u.telephone = "+44 20 7946 0000";
  u.fax = "+44 20 7946 0001";
  u.email = "ada@engines.example";
  u.base.valid = true;
  return u;
}
// All values differ from the defaults of zero and 'space_group', so a lattice field that a copy or
// a file leaves out shows as a differing leaf.
KRTlattice lattice_made() {
  KRTlattice l;
  l.a = 4.05;
  l.b = 4.06;
  l.c = 4.07;
  l.alpha = 90;
  l.beta = 91;
  l.gamma = 120;
  l.space_group = "P 63/m m c";
  l.base.valid = true;
  return l;
}
// The nested lattice is valid as well, which the create of a sample requires; tests of the
// refusals clear that flag themselves.
KRTsample sample_made() {
  KRTsample s;
  s.name = "vanadium rod";
  s.chemical_formula = "V";
  s.temperature = 4.2;
  s.electric_field = {1, 2, 3};
  s.electric_coord = "lab";
  s.magnetic_field = {0, 0, 7};
  s.magnetic_coord = "sample";
  s.pressure = 1.5;
  // The lattice arrives with its own base part, so the sample's dump holds two valid flags,
  // "base.valid" and "lattice.base.valid", which the tests change independently.
  s.lattice = lattice_made();
  s.uvec = {1, 0, 0};
  s.vvec = {0, 1, 0};
  s.psi = 30;
  s.omega = 2;
  s.gonio = {0.5, -0.5, 1};
  s.shape = "cylinder";
  s.x_geom = {1, 0, 0};
  s.y_geom = {0, 0, 1};
  s.position = {0.001, 0, 0};
  s.dimensions = {0.01, 0.04, 0};
  s.radius = 0.005;
  s.inner_radius = 0.004;
  s.height = 0.04;
  s.mass = 12.5;
  s.molecular_weight = 50.94;
  s.xcoh = 0.02;
  s.xinc = 5.08;
  s.xabs = 5.08;
  s.base.valid = true;
  return s;
}
// Has no nested object and no array, so nothing but its own fields and flag can change in the
// aperture cases.
KRTaperture aperture_made() {
  KRTaperture a;
  a.name = "slit 1";
  a.distance = 7.5;
  a.shape = "rectangle";
  a.horiz_posn = 0.001;
  a.vert_posn = -0.002;
  a.width = 0.05;
  a.height = 0.06;
  a.radius = 0.03;
  a.base.valid = true;
  return a;
}
// The scale goes into the dataset's signal alone, which gives otherwise equal attenuators a mark:
// scales 1, 2 and 3 give signals [0.5 0.25], [1 0.5] and [1.5 0.75]. The array tests use it to see
// which element ended up where.
KRTattenuator attenuator_of(double scale) {
  KRTattenuator a;
  a.name = "absorber";
  a.distance = 8.25;
  a.material = "boron carbide";
  a.thickness = 0.002;
  a.attenuation = attenuation_made(scale);
  a.base.valid = true;
  return a;
}
// The helpers take a maker as a pointer to a function without parameters, and such a pointer
// carries no default arguments, hence this wrapper with scale 1.
KRTattenuator attenuator_made() { return attenuator_of(1); }
// Four pulse parameters are the starting point the later tests count on: a receiver of four fits,
// and sets of three, one and six values change the length.
KRTmoderator moderator_made() {
  KRTmoderator m;
  m.name = "ambient water";
  m.distance = 10.1;
  m.width = 0.12;
  m.height = 0.115;
  m.thickness = 0.045;
  m.angle = 32;
  m.temperature = 300;
  m.pulse_model = "ikeda-carpenter";
  pulse_pars_of(m, {1, 2, 3, 4});
  m.base.valid = true;
  return m;
}
KRTsource source_made() {
  KRTsource s;
  s.facility_name = "spallation";
  s.frequency = 50;
  s.base.valid = true;
  return s;
}

class Components : public testing::StandinTest {};

// ---------------------------------------------------------------------------------------------
// Defaults

TEST_F(Components, EveryClassStartsFromItsDefaults) {
  // The texts are the complete set expected outside the base parts, not a selection: a text field
  // added to a class makes its row fail until its default is listed here.
  struct Case {
    const char* what;
    Dump dumped;
    Dump texts;
  };
  // Not every default text repeats its field's name: the rows hold 'formula', 'coord', 'model' and
  // 'vemo' as well. The attenuator's dataset is removed from its dump because its leaves are
  // compared with a default dataset further down.
  const std::vector<Case> cases{
      {"user", dump(KRTuser{}),
       {{"name", "'name'"},
        {"affiliation", "'affiliation'"},
        {"address", "'address'"},
        {"telephone", "'telephone'"},
        {"fax", "'fax'"},
        {"email", "'email'"}}},
      {"lattice", dump(KRTlattice{}), {{"space_group", "'space_group'"}}},
      {"sample", dump(KRTsample{}),
       {{"name", "'name'"},
        {"chemical_formula", "'formula'"},
        {"electric_coord", "'coord'"},
        {"magnetic_coord", "'coord'"},
        {"shape", "'shape'"},
        {"lattice.space_group", "'space_group'"}}},
      {"aperture", dump(KRTaperture{}), {{"name", "'name'"}, {"shape", "'shape'"}}},
      {"attenuator", without(dump(KRTattenuator{}), "attenuation."), {{"name", "'name'"}, {"material", "'material'"}}},
      {"moderator", dump(KRTmoderator{}), {{"name", "'name'"}, {"pulse_model", "'model'"}}},
      {"source", dump(KRTsource{}), {{"facility_name", "'vemo'"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts_of(c.dumped), c.texts) << c.what;
    EXPECT_TRUE(numbers_zero(c.dumped)) << c.what;
    // The base leaves are checked one by one because texts_of and numbers_zero both pass over
    // them. A missing path makes at() throw, which fails the test.
    EXPECT_EQ(c.dumped.at("base.entry_name"), "'unknown'") << c.what;
    EXPECT_EQ(c.dumped.at("base.initialised"), "15738456") << c.what;
    EXPECT_EQ(c.dumped.at("base.valid"), "false") << c.what;
  }
  // These leaves escape the loop above: numbers_zero skips nested base parts and accepts "null"
  // for any array.
  EXPECT_EQ(dump(KRTsample{}).at("lattice.base.valid"), "false");
  EXPECT_EQ(dump(KRTmoderator{}).at("pulse_pars"), "null");
  EXPECT_EQ(dump(KRTattenuator{}.attenuation), dump(KRTdataset_1d{})) << "the default dataset, no arrays";
  EXPECT_FALSE(KRTattenuator{}.attenuation.x.associated());
}

// ---------------------------------------------------------------------------------------------
// Set

/// The set refuses an invalid object without reference and an invalid reference, and does nothing
/// once the status holds an error; the object stays as it was in every case.
template <HasBase C>
void expect_set_refusals(C (*make)(), const Given<C>& given) {
  // The expected messages carry the routine name of the class although the call below goes to the
  // shared KRFset_fields, so the name is put together from the class name.
  const std::string routine = "KRFset_" + std::string(short_class_name(C::class_name));
  // A default object has its valid flag off, which is what makes it a refused reference.
  const C invalid;
  struct Case {
    const char* what;
    bool object_valid;
    const C* reference;
    bool earlier_error;
    Lines lines;
  };
  // Each row breaks one condition and leaves the others in order, so the result can be put down to
  // that condition. The last row expects no line: a status that already holds an error makes the
  // set return silently, even with an object that is valid.
  const std::vector<Case> cases{
      {"object not valid", false, nullptr, false, {E("Set can only be called on an initialised object (" + routine + ")")}},
      {"reference not valid", true, &invalid, false, {E("Reference object MUST be initialised (" + routine + ")")}},
      {"an error from before", true, nullptr, true, {}},
  };
  for (const Case& c : cases) {
    C o = make();
    o.base.valid = c.object_valid;
    // Taken after the flag is set, so the comparison at the end covers the flag too.
    const Dump before = dump(o);
    KRTstatus status = c.earlier_error ? test::failed_status() : KRTstatus{};
    KRFset_fields(o, status, given, c.reference);
    EXPECT_TRUE(failed(status)) << routine << ": " << c.what;
    // Output is read once per case and compared with that case's lines alone, so a line left
    // unread would turn up in the next case.
    EXPECT_EQ(printed(), c.lines) << routine << ": " << c.what;
    EXPECT_EQ(dump(o), before) << routine << ": " << c.what;
  }
}

// Every given value differs from the one the maker puts in, for example frequency 10 against 50,
// so a set that refused but still wrote would show in the dump.
TEST_F(Components, SetRefusesAnInvalidObjectOrReferenceAndAnEarlierError) {
  expect_set_refusals(user_made, Given<KRTuser>().with(&KRTuser::fax, "0"));
  expect_set_refusals(lattice_made, Given<KRTlattice>().with(&KRTlattice::a, 1.0));
  expect_set_refusals(sample_made, Given<KRTsample>().with(&KRTsample::uvec, Vector3{9, 9, 9}));
  expect_set_refusals(aperture_made, Given<KRTaperture>().with(&KRTaperture::width, 1.0));
  // Dataset and parameters are named variables rather than temporaries, because the given values
  // refer to them until the calls have finished.
  const KRTdataset_1d other = attenuation_made(3);
  expect_set_refusals(attenuator_made, Given<KRTattenuator>().with(&KRTattenuator::attenuation, other));
  const Doubles pars{5, 6};
  expect_set_refusals(moderator_made,
                      Given<KRTmoderator>().with(&KRTmoderator::pulse_pars, std::span<const double>(pars)));
  expect_set_refusals(source_made, Given<KRTsource>().with(&KRTsource::frequency, 10.0));
}

/// A set with a valid reference makes the object valid with every field of the reference, then the
/// given fields over them; the object's base part stays its own and the reference is untouched.
template <HasBase C>
void expect_reference_then_given(C (*make)(), const Given<C>& given, const Dump& changes) {
  const C reference = make();
  // Starts as a default object, which is not valid. The same object without a reference would be
  // refused, as the test above shows; a valid reference lifts that condition.
  C o;
  o.base.entry_name = "mine";
  KRTstatus status;
  KRFset_fields(o, status, given, &reference);
  const std::string what(C::class_name);
  EXPECT_FALSE(failed(status)) << what;
  EXPECT_EQ(printed(), Lines{}) << what;
  // The reference's dump already has "base.valid" true, so the comparison also demands that the
  // set turned the object's flag on. Just the entry name needs replacing, since it has to remain
  // the object's own.
  Dump expected = changed(dump(reference), changes);
  expected["base.entry_name"] = "'mine'";
  EXPECT_EQ(dump(o), expected) << what;
  // The makers give the same values on each call, so a fresh object serves as the record of what
  // the reference held before.
  EXPECT_EQ(dump(reference), dump(make())) << what << ": reference unchanged";
}

TEST_F(Components, SetTakesTheReferenceThenTheGivenFields) {
  expect_reference_then_given(user_made, Given<KRTuser>().with(&KRTuser::fax, "none"), {{"fax", "'none'"}});
  expect_reference_then_given(lattice_made, Given<KRTlattice>().with(&KRTlattice::gamma, 60.0), {{"gamma", "60"}});
  // Two fields are given at once: both must win over the reference while the other fields still
  // come from it.
  expect_reference_then_given(sample_made,
                              Given<KRTsample>().with(&KRTsample::gonio, Vector3{1, 2, 3}).with(&KRTsample::mass, 2.0),
                              {{"gonio", "[1 2 3]"}, {"mass", "2"}});
  expect_reference_then_given(aperture_made, Given<KRTaperture>().with(&KRTaperture::shape, "circle"),
                              {{"shape", "'circle'"}});
  const KRTdataset_1d other = attenuation_made(3);
  // Scale 3 changes just the signal, to 0.5 * 3 = 1.5 and 0.25 * 3 = 0.75; x and error equal the
  // reference's, so one changed leaf describes the whole new dataset.
  expect_reference_then_given(attenuator_made, Given<KRTattenuator>().with(&KRTattenuator::attenuation, other),
                              {{"attenuation.signal", "[1.5 0.75]"}});
  const Doubles pars{5, 6};
  expect_reference_then_given(moderator_made,
                              Given<KRTmoderator>().with(&KRTmoderator::pulse_pars, std::span<const double>(pars)),
                              {{"pulse_pars", "[5 6]"}});
  expect_reference_then_given(source_made, Given<KRTsource>().with(&KRTsource::facility_name, "Northfell"),
                              {{"facility_name", "'Northfell'"}});
}

/// Sets one text field of the made object and reads it back whole.
template <class Make, class C, std::size_t N>
std::function<std::string(const std::string&)> set_and_read_text(Make make, FixedText<N> C::*field) {
  // Wrapping the call in a std::function hides class and width, so fields of 32 and 256 characters
  // fit in one table. The text is read with view() and compared at full width, because the blanks
  // at the end are part of what is tested.
  return [make, field](const std::string& t) {
    C o = make();
    KRTstatus status;
    KRFset_fields(o, status, Given<C>().with(field, t));
    return std::string((o.*field).view());
  };
}

TEST_F(Components, SetCopiesTextsBlankFilledOrCutToTheirWidth) {
  // The long text has 250 + 10 = 260 characters. Cut to 256 it ends in "012345", so a cut one
  // place off would show. The leading "a" in the first row shows that the start of the text is
  // kept and the end dropped.
  const std::string forty(40, 'x'), long_text = std::string(250, 'a') + "0123456789";
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> set_and_read;
    std::string text;
    std::size_t width;
  };
  const std::vector<Case> cases{
      {"sample shape", set_and_read_text(sample_made, &KRTsample::shape), "a" + forty, 32},
      {"aperture shape", set_and_read_text(aperture_made, &KRTaperture::shape), forty, 32},
      {"moderator pulse model", set_and_read_text(moderator_made, &KRTmoderator::pulse_model), forty, 32},
      {"moderator name", set_and_read_text(moderator_made, &KRTmoderator::name), long_text, 256},
      {"source facility", set_and_read_text(source_made, &KRTsource::facility_name), forty, 32},
      {"attenuator material", set_and_read_text(attenuator_made, &KRTattenuator::material), long_text, 256},
      {"user fax, short", set_and_read_text(user_made, &KRTuser::fax), "12", 256},
  };
  for (const Case& c : cases) {
    // Builds the expected text by the same rule for both directions: "12" in a field of 256
    // becomes "12" and 254 blanks, while 40 characters in a field of 32 lose the last 8 and get no
    // blanks.
    std::string expected = c.text.substr(0, c.width);
    expected.resize(c.width, ' ');
    EXPECT_EQ(c.set_and_read(c.text), expected) << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Components, SetOfASampleCopiesTheLatticeThroughItsClass) {
  KRTlattice given;
  given.a = 1;
  given.space_group = "F m -3 m";
  given.base.entry_name = "given";
  Dump whole;  // of a valid lattice given
  // Moves the lattice's leaves to the paths they have inside a sample. The given lattice is still
  // invalid at this point, so its flag is corrected afterwards to describe the valid case.
  for (const auto& [k, v] : dump(given)) whole["lattice." + k] = v;
  whole["lattice.base.valid"] = "true";
  struct Case {
    const char* what;
    bool lattice_valid;
    Dump changes;
  };
  const std::vector<Case> cases{
      {"a valid lattice arrives whole", true, whole},
      {"of an invalid one only its base part", false,
       {{"lattice.base.valid", "false"}, {"lattice.base.entry_name", "'given'"}}},
  };
  for (const Case& c : cases) {
    // One lattice serves both rows and differs just in its flag. In the invalid row a stays 4.05
    // and the space group stays "P 63/m m c", although the given lattice holds other values.
    given.base.valid = c.lattice_valid;
    KRTsample s = sample_made();
    const Dump before = dump(s);
    KRTstatus status;
    KRFset_fields(s, status, Given<KRTsample>().with(&KRTsample::lattice, given));
    // An invalid lattice is no error for a set. The create of a sample, by contrast, refuses it.
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_EQ(dump(s), changed(before, c.changes)) << c.what;
    EXPECT_TRUE(s.base.valid) << c.what << ": the sample's own flag stays";
  }
}

// ---------------------------------------------------------------------------------------------
// Get

/// The whole object copied out, then the text asked for.
template <HasBase C, std::size_t N>
void expect_get_text(C (*make)(), FixedText<N> C::*member) {
  const C o = make();
  // Starts with a text none of the makers uses, so an output left unwritten cannot pass as
  // correct.
  FixedText<N> text = "unset";
  C whole;
  KRTstatus status;
  // Both outputs are asked for in one call, so the request for a single field and that for the
  // whole object must not disturb each other.
  KRFget_fields(o, status, Wanted<C>().with(member, &text).whole(&whole));
  const std::string what(C::class_name);
  EXPECT_FALSE(failed(status)) << what;
  EXPECT_EQ(std::string(text.view()), std::string((o.*member).view())) << what;
  EXPECT_EQ(dump(whole), dump(o)) << what;
}

TEST_F(Components, GetCopiesTheWholeObjectThenEachTextAsked) {
  expect_get_text(user_made, &KRTuser::email);
  expect_get_text(lattice_made, &KRTlattice::space_group);
  expect_get_text(sample_made, &KRTsample::magnetic_coord);
  expect_get_text(aperture_made, &KRTaperture::shape);
  expect_get_text(attenuator_made, &KRTattenuator::material);
  expect_get_text(moderator_made, &KRTmoderator::pulse_model);
  expect_get_text(source_made, &KRTsource::facility_name);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Components, GetOfNestedObjectsAndVectorsLeavesTheOtherOutputsAlone) {
  const KRTsample s = sample_made();
  KRTlattice lattice;
  // The starting values 7 and -1 occur in neither place in the sample, so they reveal an output
  // that was not filled.
  Vector3 uvec{7, 7, 7};
  double psi = -1;
  KRTstatus status;
  KRFget_fields(s, status,
                Wanted<KRTsample>()
                    .with(&KRTsample::lattice, &lattice)
                    .with(&KRTsample::uvec, &uvec)
                    .with(&KRTsample::psi, &psi));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(dump(lattice), dump(s.lattice));
  EXPECT_EQ(uvec, s.uvec);
  EXPECT_EQ(psi, 30);

  const KRTattenuator a = attenuator_made();
  KRTdataset_1d attenuation;
  KRFget_fields(a, status, Wanted<KRTattenuator>().with(&KRTattenuator::attenuation, &attenuation));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(dump(attenuation), dump(a.attenuation));
  // Equal dumps cannot tell a copy from a second view of the same array; the addresses can.
  EXPECT_NE(attenuation.signal.data(), a.attenuation.signal.data()) << "a copy of its own";
}

// ---------------------------------------------------------------------------------------------
// Create

TEST_F(Components, CreateOfASampleRequiresAValidLatticeAndKeepsTheSampleOtherwise) {
  // Name and lattice constant are changed, so the values given differ from those of the sample
  // that receives them and a create that did nothing would be noticed.
  KRTsample values = sample_made();
  values.name = "other";
  values.lattice.a = 5.43;
  struct Case {
    const char* what;
    bool lattice_valid;
    Lines lines;
  };
  const std::vector<Case> cases{
      {"invalid lattice", false, {E("KRTlattice failure, all nested objects MUST be initialised (KRFcreate_sample)")}},
      {"valid lattice", true, {}},
  };
  for (const Case& c : cases) {
    values.lattice.base.valid = c.lattice_valid;
    // The receiving sample's own flag does not matter to a create. Both settings are run to show
    // that success turns the flag on from either state and that a refusal leaves it as it was.
    for (const bool held_valid : {false, true}) {
      KRTsample s = sample_made();
      s.base.entry_name = "held";
      s.base.valid = held_valid;
      const Dump before = dump(s);
      KRTstatus status;
      // given_all leaves out the base part, so "held" can be overwritten by nothing in the given
      // values.
      KRFcreate_fields(s, given_all(values), status);
      EXPECT_EQ(failed(status), !c.lattice_valid) << c.what;
      EXPECT_EQ(printed(), c.lines) << c.what;
      if (!c.lattice_valid) {
        EXPECT_EQ(dump(s), before) << c.what << ": unchanged, its flag included";
        continue;
      }
      Dump expected = dump(values);
      expected["base.entry_name"] = "'held'";
      expected["base.valid"] = "true";
      EXPECT_EQ(dump(s), expected) << c.what << ": all 27 fields replaced, the entry name kept";
    }
  }
}

/// A class without nested objects is created from its default object, whatever it held.
template <HasBase C>
void expect_create_from_default(C (*make)(), const Given<C>& given, const Dump& changes) {
  // The object begins with every field filled and an entry name of its own. Both must be gone
  // afterwards: a user created with just a name has 'fax' as its fax again and 'unknown' as its
  // entry name. This differs from the sample, which keeps its entry name.
  C o = make();
  o.base.entry_name = "held";
  KRTstatus status;
  KRFcreate_fields(o, given, status);
  const std::string what(C::class_name);
  EXPECT_FALSE(failed(status)) << what;
  // Compared with a default object plus the listed leaves, so the valid flag has to appear among
  // the changes.
  EXPECT_EQ(dump(o), changed(dump(C{}), changes)) << what;
}

TEST_F(Components, CreateOfTheOtherClassesStartsFromTheDefaultObject) {
  expect_create_from_default(user_made, Given<KRTuser>().with(&KRTuser::name, "Bo"),
                             {{"name", "'Bo'"}, {"base.valid", "true"}});
  expect_create_from_default(lattice_made, Given<KRTlattice>().with(&KRTlattice::c, 3.0),
                             {{"c", "3"}, {"base.valid", "true"}});
  expect_create_from_default(aperture_made, Given<KRTaperture>().with(&KRTaperture::radius, 0.5),
                             {{"radius", "0.5"}, {"base.valid", "true"}});
  // One value replaces the maker's four, so neither the old length nor the old values may survive.
  const Doubles pars{0.25};
  expect_create_from_default(moderator_made,
                             Given<KRTmoderator>().with(&KRTmoderator::distance, 12.0).with(&KRTmoderator::pulse_pars, std::span<const double>(pars)),
                             {{"distance", "12"}, {"pulse_pars", "[0.25]"}, {"base.valid", "true"}});
  expect_create_from_default(source_made, Given<KRTsource>().with(&KRTsource::frequency, 10.0),
                             {{"frequency", "10"}, {"base.valid", "true"}});
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Components, CreateOfAnAttenuatorRequiresAValidDatasetAndStartsFromTheDefault) {
  // Its arrays are complete and just the flag is off, which shows that the create goes by the flag
  // and not by the contents.
  KRTdataset_1d invalid = attenuation_made();
  invalid.base.valid = false;
  struct Case {
    const char* what;
    const KRTdataset_1d* attenuation;
    Lines lines;
  };
  const KRTdataset_1d valid = attenuation_made(2);
  const std::vector<Case> cases{
      {"invalid dataset", &invalid,
       {E("KRTdataset_1d (attenuation) failure, all nested objects MUST be initialised (KRFcreate_attenuator)")}},
      {"valid dataset", &valid, {}},
  };
  for (const Case& c : cases) {
    KRTattenuator a = attenuator_made();
    a.base.entry_name = "held";
    KRTstatus status;
    KRFcreate_attenuator(a, "filter", 2.5, "cadmium", 0.001, *c.attenuation, status);
    EXPECT_EQ(printed(), c.lines) << c.what;
    // A refusal here leaves the default object, without the old name, dataset or valid flag. A
    // refused sample, by contrast, is left untouched, so callers cannot treat the two alike.
    if (!c.lines.empty()) {
      EXPECT_EQ(dump(a), dump(KRTattenuator{})) << c.what << ": the defaults";
      continue;
    }
    EXPECT_FALSE(failed(status)) << c.what;
    // The entry name goes back to 'unknown' even on success, as the object restarts from its
    // default. The dataset's leaves then come from the one given, with signal [1 0.5] for scale 2.
    Dump expected = changed(dump(attenuator_made()), {{"name", "'filter'"},
                                                      {"distance", "2.5"},
                                                      {"material", "'cadmium'"},
                                                      {"thickness", "0.001"},
                                                      {"base.entry_name", "'unknown'"}});
    for (const auto& [k, v] : dump(valid)) expected["attenuation." + k] = v;
    EXPECT_EQ(dump(a), expected) << c.what;
    EXPECT_NE(a.attenuation.x.data(), valid.x.data()) << c.what << ": a dataset of its own";
  }
  // The dataset handed in is a part of the object being created. As the create starts from the
  // default object, its values have to be secured before that reset; the signal must still be [0.5
  // 0.25] afterwards.
  KRTattenuator own = attenuator_made();
  KRTstatus status;
  KRFcreate_attenuator(own, "same", 1, "lead", 1, own.attenuation, status);
  EXPECT_FALSE(failed(status)) << "its own dataset given";
  EXPECT_EQ(dump(own.attenuation), dump(attenuation_made()));
}

TEST_F(Components, TheTemplateCreateRunsTheClassCheck) {
  const std::string dataset_check = "(KRFcheck_dataset_1d)";
  struct Case {
    const char* what;
    // Each function builds its own object because the classes differ, and returns just the flag,
    // which is all the loop needs.
    std::function<bool(KRTstatus&)> create;  // the created object's valid flag
    Lines lines;
  };
  // The default attenuator fails through its dataset, which has no arrays. All four complaints are
  // expected, so the check goes on after the first one. A sample with an invalid lattice passes
  // here, although KRFcreate_fields refuses it: its function returns true just when the sample is
  // valid and the lattice still is not.
  const std::vector<Case> cases{
      {"default aperture",
       [](KRTstatus& st) {
         KRTaperture a;
         KRFcreate_one(a, st);
         return a.base.valid;
       },
       {}},
      {"default attenuator",
       [](KRTstatus& st) {
         KRTattenuator a;
         KRFcreate_one(a, st);
         return a.base.valid;
       },
       {E("dataset_1d+x must be associated with an array (KRFcheck_dataset_1d)"),
        E("dataset_1d+signal must be associated with an array (KRFcheck_dataset_1d)"),
        E("dataset_1d+error must be associated with an array (KRFcheck_dataset_1d)"),
        E("dataset_1d+title array must be allocated (KRFcheck_dataset_1d)")}},
      {"attenuator with a dataset",
       [](KRTstatus& st) {
         KRTattenuator a = attenuator_made();
         a.base.valid = false;
         KRFcreate_one(a, st);
         return a.base.valid;
       },
       {}},
      {"sample with an invalid lattice",
       [](KRTstatus& st) {
         KRTsample s;
         KRFcreate_one(s, st);
         return s.base.valid && !s.lattice.base.valid;
       },
       {}},
      {"default moderator and source",
       [](KRTstatus& st) {
         KRTmoderator m;
         KRTsource s;
         KRFcreate_one(m, st);
         KRFcreate_one(s, st);
         return m.base.valid && s.base.valid;
       },
       {}},
  };
  for (const Case& c : cases) {
    KRTstatus status;
    const bool valid = c.create(status);
    EXPECT_EQ(printed(), c.lines) << c.what;
    // An empty list of lines stands for success: such a row expects a status without error and a
    // valid object, and a row with lines expects the opposite of both.
    EXPECT_EQ(failed(status), !c.lines.empty()) << c.what;
    EXPECT_EQ(valid, c.lines.empty()) << c.what;
  }

  PlainArray<KRTuser, 1> users;
  KRTstatus status;
  KRFalloc(users, 3, status);
  KRFcreate_array(users.flat(), status);
  EXPECT_TRUE(KRFvalid_array<KRTuser>(users.flat())) << "every user marked valid";
  KRFdealloc(users, status);
  // The array was released and is allocated again, so its users start with the flag off; reusing
  // the three marked ones would prove nothing about the earlier error.
  KRFalloc(users, 2, status);
  KRTstatus earlier = test::failed_status();
  KRFcreate_array(users.flat(), earlier);
  EXPECT_FALSE(users.flat()[0].base.valid) << "none marked after an earlier error";
  KRFdealloc(users, status);
  // Without elements there is nothing that could be invalid, yet the answer is false. Code that
  // loops over the elements and starts from true would get this case wrong.
  EXPECT_FALSE(KRFvalid_array<KRTuser>(users.flat())) << "an unallocated array is not valid";
}

// ---------------------------------------------------------------------------------------------
// Destroy and copy

TEST_F(Components, DestroyClearsTheFlagsAndReleasesWhatTheObjectOwns) {
  // Shows what a dataset looks like after its own destroy. The same leaves are then expected
  // inside a destroyed attenuator, so this test does not need to list them.
  KRTdataset_1d destroyed = attenuation_made();
  KRTstatus scratch;
  KRFdestroy(destroyed, scratch);
  Dump released;
  for (const auto& [k, v] : dump(destroyed)) released["attenuation." + k] = v;
  released["base.valid"] = "false";
  struct Case {
    const char* what;
    // Returns the two dumps instead of the object, which lets objects of different classes share
    // one table.
    std::function<std::pair<Dump, Dump>(KRTstatus&)> run;  // before, after
    Dump changes;
  };
  // Maker and destroy routine are captured by value, since the returned function runs later, when
  // the parameters of this lambda no longer exist.
  auto around = [](auto make, auto destroy) {
    return [=](KRTstatus& st) {
      auto o = make();
      const Dump before = dump(o);
      destroy(o, st);
      return std::pair{before, dump(o)};
    };
  };
  KRTsample sample_plain = sample_made();
  // With the nested flag off beforehand, the destroy has to leave the nested object alone and
  // still succeed.
  sample_plain.lattice.base.valid = false;
  KRTattenuator attenuator_plain = attenuator_made();
  attenuator_plain.attenuation.base.valid = false;
  // An attenuator with an invalid dataset loses just its own flag: the dataset's arrays are still
  // there afterwards. The default moderator has nothing to clear or release, so its dump must not
  // change at all.
  const std::vector<Case> cases{
      {"user", around(user_made, KRFdestroy<KRTuser>), {{"base.valid", "false"}}},
      {"lattice", around(lattice_made, KRFdestroy<KRTlattice>), {{"base.valid", "false"}}},
      {"sample, valid lattice", around(sample_made, KRFdestroy<KRTsample>),
       {{"base.valid", "false"}, {"lattice.base.valid", "false"}}},
      {"sample, invalid lattice", around([&] { return sample_plain; }, KRFdestroy<KRTsample>), {{"base.valid", "false"}}},
      {"aperture", around(aperture_made, KRFdestroy<KRTaperture>), {{"base.valid", "false"}}},
      {"attenuator, valid dataset", around(attenuator_made, KRFdestroy<KRTattenuator>), released},
      {"attenuator, invalid dataset", around([&] { return attenuator_plain; }, KRFdestroy<KRTattenuator>),
       {{"base.valid", "false"}}},
      {"moderator", around(moderator_made, KRFdestroy<KRTmoderator>), {{"base.valid", "false"}, {"pulse_pars", "null"}}},
      {"default moderator", around([] { return KRTmoderator{}; }, KRFdestroy<KRTmoderator>), {}},
      {"source", around(source_made, KRFdestroy<KRTsource>), {{"base.valid", "false"}}},
  };
  for (const Case& c : cases) {
    KRTstatus status;
    const auto [before, after] = c.run(status);
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_EQ(after, changed(before, c.changes)) << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

/// A valid source gives an equal valid copy; an invalid one only its base part.
template <HasBase C>
void expect_copies(C (*make)(), void (*copy)(const C&, C&, KRTstatus&)) {
  const std::string what(C::class_name);
  const C source = make();
  C destination;
  KRTstatus status;
  copy(source, destination, status);
  // The comparison includes the base part, so entry name and valid flag have to be copied along
  // with the fields.
  EXPECT_EQ(dump(destination), dump(source)) << what;

  C invalid = make();
  invalid.base.valid = false;
  invalid.base.entry_name = "src";
  // A default object marked valid: its fields differ from the source's, so any field copied from
  // the invalid source would show. Expected are the source's flag and entry name over otherwise
  // unchanged fields, and no error.
  C kept;
  kept.base.valid = true;
  const Dump before = dump(kept);
  copy(invalid, kept, status);
  EXPECT_EQ(dump(kept), changed(before, {{"base.valid", "false"}, {"base.entry_name", "'src'"}})) << what;
  EXPECT_FALSE(failed(status)) << what;
}

TEST_F(Components, CopyGivesAnEqualCopyOfAValidObjectAndTheBasePartOfAnInvalidOne) {
  expect_copies(user_made, KRFcopy<KRTuser>);
  expect_copies(lattice_made, KRFcopy<KRTlattice>);
  expect_copies(sample_made, KRFcopy<KRTsample>);
  expect_copies(aperture_made, KRFcopy<KRTaperture>);
  expect_copies(attenuator_made, KRFcopy<KRTattenuator>);
  expect_copies(moderator_made, KRFcopy<KRTmoderator>);
  expect_copies(source_made, KRFcopy<KRTsource>);

  const KRTmoderator m = moderator_made();
  const KRTattenuator a = attenuator_made();
  KRTmoderator mc;
  KRTattenuator ac;
  KRTstatus status;
  KRFcopy(m, mc, status);
  KRFcopy(a, ac, status);
  // The comparisons above would also pass if both objects shared one array. Destroying a moderator
  // clears its pulse parameters, so a copy must not depend on the original's storage.
  EXPECT_NE(mc.pulse_pars.data(), m.pulse_pars.data()) << "a moderator copy holds its own pulse_pars";
  EXPECT_NE(ac.attenuation.x.data(), a.attenuation.x.data()) << "an attenuator copy holds its own dataset";
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// The moderator's pulse parameters

TEST_F(Components, SetStoresItsOwnCopyOfThePulseParameters) {
  KRTmoderator m = moderator_made();
  KRTstatus status;
  // One moderator takes all three sets in turn, so its array goes from four values to three, then
  // one, then six: it has to shrink and grow, with no value of the earlier set left over.
  for (const Doubles& pars : {Doubles{9, 8, 7}, Doubles{0.5}, Doubles{1, 2, 3, 4, 5, 6}}) {
    KRFset_fields(m, status, Given<KRTmoderator>().with(&KRTmoderator::pulse_pars, std::span<const double>(pars)));
    EXPECT_EQ(test::doubles_of(m.pulse_pars), pars);
    // The array must not point at the caller's values, which here end with the loop.
    EXPECT_NE(m.pulse_pars.data(), pars.data());
    EXPECT_TRUE(KRFmemory_lookup(m.pulse_pars, false, false).owned) << "MATLAB-backed and the moderator's";
  }
  EXPECT_FALSE(failed(status));
}

TEST_F(Components, GetOfThePulseParametersNeedsAReceiverOfTheirLength) {
  const std::string wrong = E("supplied array must be correct length to receivearray (KRFget_real)");
  struct Case {
    const char* what;
    Doubles pars;  // empty: none
    std::size_t receiver;
    Lines lines;
    Doubles received;
  };
  const double nan = test::kNaN;
  // A receiver of the wrong length gets NaN in all its elements, not the part that would fit.
  // Missing parameters count as length 0: a receiver of two is then refused, while an empty one is
  // correct and brings no message.
  const std::vector<Case> cases{
      {"right length", {1, 2, 3, 4}, 4, {}, {1, 2, 3, 4}},
      {"shorter", {1, 2, 3, 4}, 3, {wrong}, {nan, nan, nan}},
      {"longer", {1, 2, 3, 4}, 5, {wrong}, {nan, nan, nan, nan, nan}},
      {"none, receiver of two", {}, 2, {wrong}, {nan, nan}},
      {"none, empty receiver", {}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    KRTmoderator m = moderator_made();
    // An empty list means the array is to be absent, not allocated with length 0, so the maker's
    // four values are detached.
    if (c.pars.empty())
      m.pulse_pars.nullify();
    else
      pulse_pars_of(m, c.pars);
    // Filled with -1, which is neither a parameter value nor NaN, so elements that were not
    // written can be told from those set to NaN.
    Doubles out(c.receiver, -1);
    double distance = -1;
    Text32 model = "unset";
    KRTmoderator whole;
    KRTstatus status;
    KRFget_fields(m, status,
                     Wanted<KRTmoderator>()
                         .with(&KRTmoderator::distance, &distance)
                         .with(&KRTmoderator::pulse_model, &model)
                         .with(&KRTmoderator::pulse_pars, std::span<double>(out))
                         .whole(&whole));
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(failed(status), !c.lines.empty()) << c.what;
    EXPECT_EQ(shown(out), shown(c.received)) << c.what;
    // The refused array does not end the call: scalar, text and whole object asked for beside it
    // must still arrive, though the status reports an error.
    EXPECT_EQ(distance, 10.1) << c.what << ": the other outputs are filled";
    EXPECT_EQ(model, "ikeda-carpenter") << c.what;
    EXPECT_EQ(dump(whole), dump(m)) << c.what;
  }
}

TEST_F(Components, GetAllocSizesThePulseParameterReceiver) {
  struct Case {
    const char* what;
    Doubles pars;
    int receiver;  // -1: unallocated
  };
  const std::vector<Case> cases{
      {"shorter receiver", {1, 2, 3, 4}, 2},
      {"longer receiver", {1, 2, 3, 4}, 9},
      {"unallocated receiver", {1, 2, 3, 4}, -1},
      {"no parameters", {}, 3},
  };
  for (const Case& c : cases) {
    KRTmoderator m = moderator_made();
    if (c.pars.empty())
      m.pulse_pars.nullify();
    else
      pulse_pars_of(m, c.pars);
    PlainArray<double, 1> out;
    // An unallocated receiver is a case of its own and stays as constructed; the others begin with
    // a length that does not fit.
    if (c.receiver >= 0) out.allocate({c.receiver});
    KRTstatus status;
    KRFget_alloc_fields(m, status, WantedAlloc<KRTmoderator>().with(&KRTmoderator::pulse_pars, &out));
    EXPECT_FALSE(failed(status)) << c.what;
    // The receiver takes the length of the parameters whatever it had before. With no parameters a
    // receiver of three ends without elements and, unlike in the fixed-length get, without an
    // error.
    EXPECT_EQ(Doubles(out.flat().begin(), out.flat().end()), c.pars) << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// NeXus files

class ComponentFiles : public Components {
 protected:
  // GoogleTest constructs the fixture anew for each test, so each test using this class has its
  // own folder object.
  test::ScratchFolder scratch{"components"};
};

TEST_F(ComponentFiles, EveryClassGoesToANexusFileAndComesBackEqual) {
  const std::string file = scratch.path("parts.nxs");
  KRTuser user = user_made();
  KRTlattice lattice = lattice_made();
  KRTsample sample = sample_made();
  sample.base.entry_name = "rod";
  KRTaperture aperture = aperture_made();
  KRTattenuator attenuator = attenuator_made();
  KRTmoderator moderator = moderator_made();
  // A second moderator, without pulse parameters. It goes into the same file as the first and
  // therefore needs an entry name of its own, "bare".
  KRTmoderator bare = moderator_made();
  bare.pulse_pars.nullify();
  KRTsource source = source_made();
  KRTstatus status;
  KRTfileio out;
  KRFfile_open(out, file, kFileCreate, status);
  // The two calls are kept as functions so that objects of different classes can be written in one
  // loop and read in another.
  struct Stored {
    std::string entry;  // blank: the class name
    std::function<void(Text256&)> write, read_back;
  };
  // Keeps a pointer to the object and references to file and status, so these have to outlive the
  // rows. The comparison uses the object as it stands when the read runs, after the write.
  auto stored = [&out, &status, &file](auto& object, std::string entry) {
    using C = std::remove_reference_t<decltype(object)>;
    C* o = &object;
    return Stored{entry, [o, &out, &status](Text256& e) { KRFfile_write(*o, out, e, status); },
                  [o, &status, &file](Text256& e) {
                    KRTfileio in;
                    KRFfile_open(in, file, kFileRead, status);
                    C back;
                    KRFfile_read(back, in, e, status);
                    KRFfile_close(in, status);
                    EXPECT_EQ(dump(back), dump(*o)) << C::class_name << " under " << e.str();
                  }};
  };
  std::vector<Stored> rows{stored(user, ""),     stored(lattice, ""),  stored(sample, "rod"),
                           stored(aperture, ""), stored(attenuator, ""), stored(moderator, ""),
                           stored(bare, "bare"), stored(source, "")};
  for (Stored& r : rows) {
    // The routines take the entry by reference and may change it, so each call gets a fresh text
    // and the blank in the row remains blank for the read.
    Text256 entry(r.entry);
    r.write(entry);
  }
  // Each read opens the file itself, so the writing handle is closed first.
  KRFfile_close(out, status);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  // One line for all eight writes: a missing array is announced and skipped, and the status
  // remains without error.
  EXPECT_EQ(printed(), Lines{"+VEMOEXC-I, Filewrite: Field pulse_pars is NULL; ignoring"});
  for (Stored& r : rows) {
    Text256 entry(r.entry);
    r.read_back(entry);
  }
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_EQ(printed(), Lines{});

  // The instrument's reads: apertures and attenuators by file name, source and moderator from the
  // data source.
  KRTaperture a;
  KRTattenuator t;
  KRFread_nexus(a, file, status);
  KRFread_nexus(t, file, status);
  EXPECT_EQ(dump(a), dump(aperture));
  EXPECT_EQ(dump(t), dump(attenuator));
  // Starts with four parameters, so the read has to remove an array the file does not hold, not
  // merely leave it alone.
  KRTmoderator with_none = moderator_made();
  KRFread_nexus(with_none, file, status, "bare");
  EXPECT_EQ(dump(with_none), dump(bare)) << "a moderator read without parameters holds none";
  KRTdata_source ds;
  KRFadditem_data_source(ds, file, "source", "undefined", status);
  // The item names "bare", which is also an entry in the file, while the expected result is the
  // moderator stored under the class name. The two differ in their pulse parameters, so reading
  // the wrong entry would show.
  KRFadditem_data_source(ds, file, "moderator", "bare", status);
  KRTsource s;
  KRTmoderator m;
  KRFpopulate_file(s, ds, status);
  KRFpopulate_file(m, ds, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_EQ(dump(s), dump(source));
  EXPECT_EQ(dump(m), dump(moderator)) << "the entry is the class name, not the item's object name";
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Components, PopulateWithoutAnItemOfTheClassWarnsAndLeavesTheObject) {
  KRTdata_source ds;
  KRTstatus status;
  // The source of data is not empty but has an item of another class, so the search must go by
  // class and not take the first item.
  KRFadditem_data_source(ds, "elsewhere.nxs", "aperture", "a", status);
  KRTsource s = source_made();
  KRTmoderator m = moderator_made();
  const Dump source_before = dump(s), moderator_before = dump(m);
  KRFpopulate_file(s, ds, status);
  KRFpopulate_file(m, ds, status);
  EXPECT_FALSE(failed(status));
  // A missing item brings a warning for each object and no error, so a caller checking just the
  // status does not learn that nothing was read.
  EXPECT_EQ(printed(), (Lines{W("KRTsource file not defined in data_source (KRFpopulate_file_source)"),
                              W("KRTmoderator file not defined in data_source (KRFpopulate_file_moderator)")}));
  EXPECT_EQ(dump(s), source_before);
  EXPECT_EQ(dump(m), moderator_before);
}

// ---------------------------------------------------------------------------------------------
// Arrays of attenuators: each element's dataset goes with it.

TEST_F(Components, ArraysOfAttenuatorsGrowShrinkAndGoWithTheirDatasets) {
  PlainArray<KRTattenuator, 1> list;
  KRTstatus status;
  KRFrealloc(list, 3, true, status);
  ASSERT_EQ(list.size(), 3);
  std::vector<Dump> made;
  // Scales 1, 2 and 3 make the elements distinguishable by their signals. Their dumps are saved
  // now because the list itself is reallocated in the steps below.
  for (std::size_t i = 0; i < 3; ++i) {
    KRFcopy(attenuator_of(static_cast<double>(i + 1)), list.flat()[i], status);
    made.push_back(dump(list.flat()[i]));
  }
  EXPECT_TRUE(KRFvalid_array<KRTattenuator>(list.flat()));
  KRFcheck_array<KRTattenuator>(list.flat(), status);
  EXPECT_FALSE(failed(status));

  struct Step {
    const char* what;
    std::int32_t n;
    bool preserve;
    std::size_t kept;  // leading elements equal to those made
  };
  // The steps build on one another: the list goes from 3 elements to 5, 2, 2, 2 and 4. Once a step
  // has dropped the contents, no later one can have kept elements, so the order matters. A request
  // for the same length without keeping still has to give default elements.
  const std::vector<Step> steps{
      {"grown, kept", 5, true, 3},
      {"shrunk, kept", 2, true, 2},
      {"same length, kept", 2, true, 2},
      {"same length, not kept", 2, false, 0},
      {"grown anew", 4, false, 0},
  };
  for (const Step& s : steps) {
    KRFrealloc(list, s.n, s.preserve, status);
    // Stops the test on a wrong length, since the loop below indexes up to s.n.
    ASSERT_EQ(list.size(), s.n) << s.what;
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.n); ++i) {
      const KRTattenuator& a = list.flat()[i];
      if (i < s.kept) {
        EXPECT_EQ(dump(a), made[i]) << s.what << ", element " << i + 1;
      } else {
        // A new or reset element must have lost its dataset as well: both flags off and no x
        // array. After growing from 3 to 5, this concerns elements 4 and 5.
        EXPECT_FALSE(a.base.valid) << s.what << ", element " << i + 1;
        EXPECT_FALSE(a.attenuation.base.valid) << s.what << ", element " << i + 1;
        EXPECT_FALSE(a.attenuation.x.associated()) << s.what << ", element " << i + 1 << ": no dataset left";
      }
    }
  }
  PlainArray<KRTattenuator, 1> three;
  KRFrealloc(three, 3, false, status);
  EXPECT_FALSE(failed(status));
  // The list has four elements after the last step and the target three, so the copy is refused
  // instead of copying the part that fits.
  KRFcopy_array<KRTattenuator>(three.flat(), list.flat(), status);
  EXPECT_EQ(printed(), Lines{E("original and copy array of structures must be of same length (KRFcopy)")});
  // The status still holds the error from the refused copy, yet the release must take place; the
  // next checks depend on that.
  KRFdealloc(list, status);
  KRFdealloc(three, status);
  EXPECT_FALSE(list.allocated());
  EXPECT_FALSE(KRFvalid_array<KRTattenuator>(list.flat()));
}

TEST_F(ComponentFiles, AReadOfAnotherCountReplacesTheAttenuatorsAndTheirDatasets) {
  const std::string file = scratch.path("attenuators.nxs");
  PlainArray<KRTattenuator, 1> stored, list;
  KRTstatus status;
  KRFrealloc(stored, 3, false, status);
  for (std::size_t i = 0; i < 3; ++i)
    KRFcopy(attenuator_of(static_cast<double>(i + 1)), stored.flat()[i], status);
  // The type of the first argument chooses writing or reading, and its value is not used. Opening,
  // visiting and closing are common to both, so write and read go through the same steps.
  auto walk = [&](auto mode, PlainArray<KRTattenuator, 1>& array, int file_mode) {
    KRTfileio f;
    KRFfile_open(f, file, file_mode, status);
    KRToperation op;
    const decltype(mode) target{{f, Text256("attenuators")}};
    if constexpr (std::is_same_v<decltype(mode), KRTfile_write_target>)
      KRBsetOperationFileWrite(op, target, status);
    else
      KRBsetOperationFileRead(op, target, status);
    // Takes the array itself rather than its elements, because a read has to change its length to
    // the stored count.
    KRFvisit_alloc(op, "attenuators", array, status);
    // The operation was set up with the open file as its target, so it is cleared before the file
    // is closed.
    KRBclearOperation(op, status);
    KRFfile_close(f, status);
  };
  walk(KRTfile_write_target{}, stored, kFileCreate);
  // The stored count is 3, so the three starting lengths make the read grow the list, keep its
  // length and shrink it.
  for (const std::int32_t before : {1, 3, 5}) {
    KRFrealloc(list, before, false, status);
    // Scale 9 gives the signal [4.5 2.25], which none of the stored attenuators has, so a dataset
    // left over from before the read would be recognised.
    for (KRTattenuator& a : list.flat()) KRFcopy(attenuator_of(9), a, status);
    walk(KRTfile_read_target{}, list, kFileRead);
    ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
    ASSERT_EQ(list.size(), 3) << before << " before";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(dump(list.flat()[i]), dump(stored.flat()[i])) << before << " before";
  }
  KRFdealloc(list, status);
  KRFdealloc(stored, status);
  EXPECT_EQ(printed(), Lines{});
}

}  // namespace
}  // namespace vx
