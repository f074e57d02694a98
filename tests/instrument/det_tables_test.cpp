// The helium-3 and solid detector tables: set and create, get, filter by a mask, resize, the copy of
// one row, create by an index list and the identical-rows test, with every refusal; the standard
// routines on the tables, a NeXus round trip, and the operations as MATLAB calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "dataset_2d/host_support.hpp"
#include "files/fileio.hpp"
#include "instrument/det_tables.hpp"
#include "instrument_support.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::kNaN;
using test::Lines;
using test::printed;
using test::W;

using test::Doubles;
using test::doubles_of;
using test::Ints;
using test::ints_of;

/// Equal element by element, NaN matching NaN.
::testing::AssertionResult same(const Doubles& got, const Doubles& want) {
  // The length is settled first and ok stops the loop, so want is never indexed past its end. NaN
  // equals nothing, itself included, so the wanted value picks the test: want {NaN, 1} accepts
  // {NaN, 1}, while NaN where 1 is wanted fails because NaN == 1 is false.
  bool ok = got.size() == want.size();
  for (std::size_t i = 0; ok && i < got.size(); ++i)
    ok = std::isnan(want[i]) ? std::isnan(got[i]) : got[i] == want[i];
  if (ok) return ::testing::AssertionSuccess();
  auto f = ::testing::AssertionFailure() << "got";
  for (double v : got) f << " " << v;
  f << ", want";
  for (double v : want) f << " " << v;
  return f;
}

// The grid is built on the vector's own buffer, so the vector must outlive it and must not be
// resized while the view is in use.
template <class E>
Grid<const E, 1> view(const std::vector<E>& v) {
  return Grid<const E, 1>(v.data(), {static_cast<Index>(v.size())});
}

using ChecksumColumn = Grid<const std::int32_t, 1>;
using ParameterColumn = Grid<const double, 1>;

/// The columns given, in field order (null: not given).
template <DetTable T>
Given<T> columns(const ChecksumColumn* checksum, std::initializer_list<const ParameterColumn*> reals = {}) {
  Given<T> g;
  if (checksum != nullptr) g.with(&T::checksum, checksum->flat());
  // k counts the null entries too, because position in the list picks the column: {&g, nullptr}
  // gives gas_pressure only and {nullptr, &w} would give wall_thickness only. A list shorter than
  // the table's real columns leaves the rest not given.
  std::size_t k = 0;
  for (const ParameterColumn* r : reals) {
    if (r != nullptr) g.with(T::real_columns.at(k), r->flat());
    ++k;
  }
  return g;
}

/// The contents of a table of either class: checksum, then the real columns in field order.
struct Contents {
  Ints checksum;
  // One entry per real column. The valid flag and the entry name are not part of the contents, so
  // tests that care about them check t.base separately.
  std::vector<Doubles> reals;
};
template <DetTable T>
Contents contents(const T& t) {
  Contents c{ints_of(t.checksum), {}};
  // The loop goes through the class's list of member pointers, which lets one function serve both
  // tables. A column without storage reads as an empty list, the same as one of length zero; tests
  // that must tell them apart also ask associated().
  for (auto member : T::real_columns) c.reals.push_back(doubles_of(t.*member));
  return c;
}
template <DetTable T>
::testing::AssertionResult holds(const T& t, const Contents& want) {
  const Contents got = contents(t);
  if (got.checksum != want.checksum) return ::testing::AssertionFailure() << "checksum differs";
  // Guards the indexing of want.reals below, should a test write down fewer columns than the table
  // has.
  if (got.reals.size() != want.reals.size()) return ::testing::AssertionFailure() << "column count";
  for (std::size_t c = 0; c < got.reals.size(); ++c)
    if (auto r = same(got.reals[c], want.reals[c]); !r)
      return ::testing::AssertionFailure() << "column " << c << ": " << r.message();
  return ::testing::AssertionSuccess();
}

/// A valid table of the given columns (one real column for a solid table, two for helium-3).
template <DetTable T>
T table_of(const Contents& c, const char* name = "own") {
  KRTstatus s;
  T t;
  // Without a reference, KRFset_fields refuses a table whose valid flag is off, so the flag has to
  // be set before the columns are.
  KRFmark_valid(t.base);
  Given<T> given;
  given.with(&T::checksum, c.checksum);
  // at() makes a Contents with too few real columns throw instead of reading past the end. Column
  // lengths may differ from each other, and several tests rely on that.
  for (std::size_t k = 0; k < kRealColumns<T>; ++k) given.with(T::real_columns.at(k), c.reals.at(k));
  KRFset_fields(t, s, given);
  // Set does not touch the base part, so the name is written directly.
  t.base.entry_name = name;
  EXPECT_FALSE(failed(s));
  return t;
}

/// The word of the messages for each table ("ref_he3", "det_solid").
template <DetTable T>
std::string kind() {
  // Drops the four characters "det_" from the short class name, so "det_he3" becomes "he3". The
  // callers put "ref_" or "det_" in front again, depending on which argument the message is about.
  return std::string(short_class_name(T::class_name).substr(4));
}

/// Rows of either class, for the tests that run on both: three rows, every real column alike.
template <DetTable T>
Contents three_rows() {
  // Values differ from row to row and from column to column, so a mixed-up row or column shows.
  // For helium-3 the real columns are {1, 2, 3} and {2, 3, 4}.
  Contents c{{11, 12, 13}, {}};
  for (std::size_t k = 0; k < kRealColumns<T>; ++k) c.reals.push_back({1.0 + k, 2.0 + k, 3.0 + k});
  return c;
}

class He3Table : public testing::StandinTest {
 protected:
  // GoogleTest builds a new fixture for each test, so this starts without an error. Once a call
  // has failed on it, later calls need another status, which is why tests with several refusals
  // declare their own.
  KRTstatus status;
  static KRTdet_he3 he3(const Ints& checksum, const Doubles& gas, const Doubles& wall, const char* name = "own") {
    return table_of<KRTdet_he3>({checksum, {gas, wall}}, name);
  }
};

// The typed tests reach status as this->status, because the base class depends on the type
// parameter and its members are not found by plain name.
template <class T>
class BothTables : public testing::StandinTest {
 protected:
  KRTstatus status;
};
using TableTypes = ::testing::Types<KRTdet_he3, KRTdet_solid>;
TYPED_TEST_SUITE(BothTables, TableTypes);

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(He3Table, DefaultStateAndFieldNames) {
  const KRTdet_he3 t;
  EXPECT_EQ(t.base.entry_name, "unknown");
  // Initialised and valid are two different states: a default table is the first but not the
  // second. The refusals of set go by the valid flag.
  EXPECT_TRUE(KRFinitialised(t.base));
  EXPECT_FALSE(KRFvalid(t));
  EXPECT_FALSE(t.checksum.associated() || t.gas_pressure.associated() || t.wall_thickness.associated());
  std::vector<std::string> names;
  // Pins both the names and the order of the visit, base first. The same names serve as the MATLAB
  // property names in the gateway test, and display lists the fields in this order.
  for_each_field(t, [&](std::string_view n, const auto&) { names.emplace_back(n); });
  EXPECT_EQ(names, (std::vector<std::string>{"base", "checksum", "gas_pressure", "wall_thickness"}));
  names.clear();
  for_each_field(KRTdet_solid{}, [&](std::string_view n, const auto&) { names.emplace_back(n); });
  EXPECT_EQ(names, (std::vector<std::string>{"base", "checksum", "macro_xs"}));
  EXPECT_EQ(KRTdet_he3::class_name, "KRTdet_he3");
  EXPECT_EQ(KRTdet_solid::class_name, "KRTdet_solid");
}

// ---------------------------------------------------------------------------------------------
// Set and create

TEST_F(He3Table, CreateMakesAValidTableOfMatlabBackedCopies) {
  const Ints cs{1, 2, 3};
  const Doubles gas{10, 10, 12}, wall{0.5, 0.5, 0.6};
  KRTdet_he3 t;
  t.base.entry_name = "kept";
  // Create accepts a table that is not yet valid, where set without a reference would refuse it,
  // and turns the flag on. The entry name given beforehand stays.
  KRFcreate_fields(t, Given<KRTdet_he3>().with(&KRTdet_he3::checksum, cs).with(&KRTdet_he3::gas_pressure, gas).with(&KRTdet_he3::wall_thickness, wall), status);
  EXPECT_TRUE(t.base.valid);
  EXPECT_EQ(t.base.entry_name, "kept");
  EXPECT_TRUE(holds(t, {cs, {gas, wall}}));
  // A different address shows that the values were copied. The two lookups after it show that the
  // new storage belongs to an mxArray.
  EXPECT_NE(t.gas_pressure.data(), gas.data());
  EXPECT_NE(KRFmemory_lookup(t.checksum, false, false).mx_array, nullptr);
  EXPECT_NE(KRFmemory_lookup(t.wall_thickness, false, false).mx_array, nullptr);
  // Columns of different lengths are accepted: nothing ties them together.
  KRTdet_solid s;
  // The temporary Ints and Doubles live until the end of the full expression, so they are still
  // there while the call copies from them. Storing the Given in a variable first would leave it
  // referring to destroyed vectors.
  KRFcreate_fields(s, Given<KRTdet_solid>().with(&KRTdet_solid::checksum, Ints{7, 8}).with(&KRTdet_solid::macro_xs, Doubles{0.25}), status);
  EXPECT_TRUE(s.base.valid);
  EXPECT_TRUE(holds(s, {{7, 8}, {{0.25}}}));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(He3Table, SetWithAReferenceTakesItsColumnsUnlessGiven) {
  const KRTdet_he3 ref = he3({1, 2, 3}, {10, 11, 12}, {0.1, 0.2, 0.3}, "ref");
  KRTdet_he3 t;
  const Doubles gas{5, 6};
  const ParameterColumn g = view(gas);
  // The table is in its default state here; a valid reference is enough for set to accept it and
  // mark it valid. Gas pressure comes from the argument with two entries, the other columns from
  // the reference with three.
  KRFset_fields(t, status, columns<KRTdet_he3>(nullptr, {&g, nullptr}), &ref);
  EXPECT_TRUE(t.base.valid);
  EXPECT_EQ(t.base.entry_name, "unknown");  // set leaves the base part alone
  EXPECT_TRUE(holds(t, {{1, 2, 3}, {{5, 6}, {0.1, 0.2, 0.3}}}));
  EXPECT_NE(t.checksum.data(), ref.checksum.data());  // a copy, not the reference's storage
  // A column the reference lacks is absent afterwards too.
  KRTdet_he3 partial = ref;
  // Before this step t holds a wall thickness of three entries, so its absence afterwards shows
  // that a column missing in the reference is removed from the table, not left over.
  partial.wall_thickness.nullify();
  KRFset_fields(t, status, {}, &partial);
  EXPECT_TRUE(holds(t, {{1, 2, 3}, {{10, 11, 12}, {}}}));
  EXPECT_FALSE(t.wall_thickness.associated());
  // A reference that is the table itself leaves it as it was.
  KRFset_fields(t, status, {}, &t);
  EXPECT_TRUE(holds(t, {{1, 2, 3}, {{10, 11, 12}, {}}}));
  // A given column may view the table's own storage, of another length than the reference's.
  const ParameterColumn own(t.gas_pressure.grid());
  // Source and destination of gas_pressure are the same buffer, so the values must be read before
  // that storage is released or overwritten.
  KRFset_fields(t, status, columns<KRTdet_he3>(nullptr, {&own}), &ref);
  EXPECT_TRUE(holds(t, {{1, 2, 3}, {{10, 11, 12}, {0.1, 0.2, 0.3}}}));
  const ParameterColumn part(t.gas_pressure.data() + 1, {2});
  const ParameterColumn other(t.gas_pressure.grid());
  // Both arguments view the old gas_pressure {10, 11, 12}: part is its entries 2 and 3, other the
  // whole. Gas pressure must become {11, 12} and wall thickness {10, 11, 12}, so replacing the
  // first column must not spoil the source of the second.
  KRFset_fields(t, status, columns<KRTdet_he3>(nullptr, {&part, &other}));
  EXPECT_TRUE(holds(t, {{1, 2, 3}, {{11, 12}, {10, 11, 12}}}));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(He3Table, SetWithoutAReferenceReplacesOnlyTheColumnsGiven) {
  KRTdet_he3 t = he3({1, 2}, {10, 11}, {0.1, 0.2});
  const Ints cs{9, 9, 9};
  const ChecksumColumn c = view(cs);
  // With no reference the columns not given stay, in contrast to the test above. The checksum may
  // grow to three rows while the real columns keep two.
  KRFset_fields(t, status, columns<KRTdet_he3>(&c));
  EXPECT_TRUE(holds(t, {{9, 9, 9}, {{10, 11}, {0.1, 0.2}}}));
  EXPECT_TRUE(t.base.valid);
  EXPECT_FALSE(failed(status));
}

TEST_F(He3Table, RefusedSetsChangeNothing) {
  const KRTdet_he3 valid_ref = he3({1}, {10}, {0.1}, "ref");
  KRTdet_he3 invalid_ref = valid_ref;
  // Only the flag is cleared; the columns are still filled. The refusal can therefore come from
  // nothing but the flag.
  invalid_ref.base.valid = false;
  const Doubles gas{5};
  const ParameterColumn g = view(gas);
  struct Case {
    const char* name;
    bool table_valid;
    const KRTdet_he3* reference;
    bool earlier_error;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"invalid reference", true, &invalid_ref, false, {E("Reference object MUST be initialised (KRFset_det_he3)")}},
      // Initialised, but not valid: the flag is what counts.
      {"invalid table", false, nullptr, false, {E("Set can only be called on an initialised object (KRFset_det_he3)")}},
      {"earlier error", true, nullptr, true, {}},
      {"earlier error with a reference", false, &valid_ref, true, {}},
  };
  for (const Case& c : cases) {
    KRTdet_he3 t = he3({4, 4}, {1, 2}, {3, 4});
    t.base.valid = c.table_valid;
    // In both earlier-error cases the set would otherwise be accepted, so the status alone stops
    // it, and it does so without printing a line.
    KRTstatus s = c.earlier_error ? test::failed_status() : KRTstatus{};
    KRFset_fields(t, s, columns<KRTdet_he3>(nullptr, {&g}), c.reference);
    EXPECT_TRUE(failed(s)) << c.name;
    // printed() yields the lines since its previous call, so each case is compared with its own
    // output.
    EXPECT_EQ(printed(), c.lines) << c.name;
    EXPECT_EQ(t.base.valid, c.table_valid) << c.name;
    EXPECT_TRUE(holds(t, {{4, 4}, {{1, 2}, {3, 4}}})) << c.name;
  }
  KRTdet_solid s;
  KRFset_fields(s, status);
  EXPECT_EQ(printed(), Lines{E("Set can only be called on an initialised object (KRFset_det_solid)")});
  // A new status is needed: on the one that has just failed, set would return silently and the
  // second message would not appear.
  KRTstatus s2;
  KRTdet_solid bad_ref;
  // The table is not valid either, yet the message is about the reference. When a reference is
  // given, it is the reference's flag that decides.
  KRFset_fields(s, s2, {}, &bad_ref);
  EXPECT_EQ(printed(), Lines{E("Reference object MUST be initialised (KRFset_det_solid)")});
}

// ---------------------------------------------------------------------------------------------
// Get

TEST_F(He3Table, GetFillsOutputsOfTheRightLengthAndRefusesOthers) {
  const KRTdet_he3 t = he3({1, 2}, {10, 11}, {0.1, 0.2}, "named");
  Ints cs(2);
  // One entry more than the column holds, and filled with 7 so that overwriting can be seen.
  Doubles gas(2), wall(3, 7.0);
  Grid<std::int32_t, 1> c(cs.data(), {2});
  Grid<double, 1> g(gas.data(), {2}), w(wall.data(), {3});
  KRTdet_he3 whole;
  // Columns can be asked for singly and as a whole table in the same call. The whole table also
  // receives the base part, name and valid flag included.
  KRFget_fields(t, status, Wanted<KRTdet_he3>().with(&KRTdet_he3::checksum, c.flat()).with(&KRTdet_he3::gas_pressure, g.flat()).whole(&whole));
  EXPECT_EQ(cs, (Ints{1, 2}));
  EXPECT_EQ(gas, (Doubles{10, 11}));
  EXPECT_TRUE(holds(whole, {{1, 2}, {{10, 11}, {0.1, 0.2}}}));
  EXPECT_EQ(whole.base.entry_name, "named");
  EXPECT_TRUE(whole.base.valid);
  EXPECT_FALSE(failed(status));
  KRFget_fields(t, status, Wanted<KRTdet_he3>().with(&KRTdet_he3::wall_thickness, w.flat()));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct length to receivearray (KRFget_real)")});
  // A length mismatch does not leave the output as it was: a real array is filled with NaN, and an
  // integer one, as checked below, with 0.
  EXPECT_TRUE(same(wall, {kNaN, kNaN, kNaN}));
  KRTstatus s2;
  Ints short_cs(1, 5);
  Grid<std::int32_t, 1> sc(short_cs.data(), {1});
  KRFget_fields(table_of<KRTdet_solid>({{1, 2}, {{3, 4}}}), s2, Wanted<KRTdet_solid>().with(&KRTdet_solid::checksum, sc.flat()));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct length to receivearray (KRFget_integer)")});
  EXPECT_EQ(short_cs, Ints{0});
}

// ---------------------------------------------------------------------------------------------
// Filter

TEST_F(He3Table, FilterKeepsTheEntriesOfTheMaskInOrder) {
  const Doubles gas{1, 2, 3, 4, 5}, wall{0.1, 0.2, 0.3, 0.4, 0.5};
  struct Case {
    const char* name;
    std::vector<bool> mask;
    Contents want;
  };
  const std::vector<Case> cases = {
      {"two of five", {false, true, false, true, false}, {{0, 0}, {{2, 4}, {0.2, 0.4}}}},
      {"all", {true, true, true, true, true}, {{0, 0, 0, 0, 0}, {gas, wall}}},
      {"none", {false, false, false, false, false}, {{}, {{}, {}}}},
  };
  for (const Case& c : cases) {
    // std::vector<bool> packs its elements and has no bool pointer to offer, so the mask is copied
    // to a plain array that a Vec can view.
    bool mask[5];
    std::copy(c.mask.begin(), c.mask.end(), mask);
    KRTdet_he3 t;  // the default state: the checksums come out as zeros
    KRFfilter_det_he3(t, gas, wall, Vec<const bool>(mask, 5), status);
    EXPECT_TRUE(t.base.valid) << c.name;
    EXPECT_TRUE(t.checksum.associated() && t.gas_pressure.associated()) << c.name;
    EXPECT_TRUE(holds(t, c.want)) << c.name;
  }
  // A checksum column that already has as many rows keeps its values; the real columns are replaced.
  KRTdet_he3 t = he3({7, 8}, {0, 0}, {0, 0, 0});
  const bool mask[] = {true, false, false, false, true};
  // The mask keeps rows 1 and 5, which makes two rows. The checksum already has two and stays {7,
  // 8}; wall thickness had three entries and is replaced all the same.
  KRFfilter_det_he3(t, gas, wall, Vec<const bool>(mask, 5), status);
  EXPECT_TRUE(holds(t, {{7, 8}, {{1, 5}, {0.1, 0.5}}}));
  // The table's own columns as the source.
  KRTdet_he3 own = he3({1, 2, 3, 4, 5}, gas, wall);
  // The sources are the columns about to be replaced, so the kept rows must be picked out before
  // the old storage goes. The checksum had five rows, not two, and comes out as zeros: the mask is
  // not applied to it.
  KRFfilter_det_he3(own, own.gas_pressure.vec(), own.wall_thickness.vec(), Vec<const bool>(mask, 5), status);
  EXPECT_TRUE(holds(own, {{0, 0}, {{1, 5}, {0.1, 0.5}}}));
  KRTdet_solid s;
  KRFfilter_det_solid(s, Vec<const double>(gas), Vec<const bool>(mask, 5), status);
  EXPECT_TRUE(holds(s, {{0, 0}, {{1, 5}}}));
  EXPECT_TRUE(s.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(He3Table, FilterRefusesColumnsAndMaskOfDifferentLengths) {
  const Doubles five{1, 2, 3, 4, 5}, four{1, 2, 3, 4};
  const bool mask[] = {true, true, false, true, true};
  struct Case {
    const char* name;
    const Doubles& gas;
    const Doubles& wall;
    Index mask_length;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"short gas pressure", four, five, 5, "parameter column of 4 entries against a mask of 5 (KRFfilter_det_he3)"},
      {"short wall thickness", five, four, 5, "parameter column of 4 entries against a mask of 5 (KRFfilter_det_he3)"},
      {"short mask", five, five, 4, "parameter column of 5 entries against a mask of 4 (KRFfilter_det_he3)"},
  };
  for (const Case& c : cases) {
    KRTdet_he3 t = he3({1}, {2}, {3});
    // A successful filter turns the flag on. Starting with it off shows that a refusal does not.
    t.base.valid = false;
    KRTstatus s;
    // In the short-mask case the view covers just the first four entries of the array, while both
    // columns have five.
    KRFfilter_det_he3(t, c.gas, c.wall, Vec<const bool>(mask, c.mask_length), s);
    EXPECT_EQ(printed(), Lines{E(c.line)}) << c.name;
    EXPECT_FALSE(t.base.valid) << c.name;
    EXPECT_TRUE(holds(t, {{1}, {{2}, {3}}})) << c.name;
  }
  KRTdet_solid s;
  KRFfilter_det_solid(s, Vec<const double>(four), Vec<const bool>(mask, 5), status);
  EXPECT_EQ(printed(), Lines{E("parameter column of 4 entries against a mask of 5 (KRFfilter_det_solid)")});
  // The checksum still has no storage, so the lengths are compared before anything is allocated.
  EXPECT_FALSE(s.base.valid || s.checksum.associated());
}

// ---------------------------------------------------------------------------------------------
// Resize

TYPED_TEST(BothTables, ResizeWithPreserveKeepsTheFirstRowsAndMarksValid) {
  TypeParam t = table_of<TypeParam>(three_rows<TypeParam>());
  t.base.valid = false;
  KRFresize_det_table(t, 5, true, this->status);
  EXPECT_TRUE(t.base.valid);
  Contents want = three_rows<TypeParam>();
  // Rows added by growing are 0 in the checksum and NaN in the real columns: {11, 12, 13} becomes
  // {11, 12, 13, 0, 0} and {1, 2, 3} becomes {1, 2, 3, NaN, NaN}.
  want.checksum.insert(want.checksum.end(), {0, 0});
  for (Doubles& r : want.reals) r.insert(r.end(), {kNaN, kNaN});
  EXPECT_TRUE(holds(t, want));
  KRFresize_det_table(t, 2, true, this->status);
  want.checksum.resize(2);
  for (Doubles& r : want.reals) r.resize(2);
  EXPECT_TRUE(holds(t, want));
  KRFresize_det_table(t, -4, true, this->status);  // a negative count as none
  EXPECT_EQ(rows_of_det_table(t), 0);
  // No rows is not the same as no column: the storage stays associated with length zero.
  EXPECT_TRUE(t.checksum.associated());
  EXPECT_FALSE(failed(this->status));
}

TYPED_TEST(BothTables, ResizeWithoutPreserveLeavesTheValidFlag) {
  TypeParam fresh;
  // A table without columns gets them here, but without preserve it is not marked valid. Only the
  // row count is checked, not what the new rows contain.
  KRFresize_det_table(fresh, 3, false, this->status);
  EXPECT_FALSE(fresh.base.valid);
  EXPECT_EQ(rows_of_det_table(fresh), 3);
  TypeParam t = table_of<TypeParam>(three_rows<TypeParam>());
  KRFresize_det_table(t, 3, false, this->status);  // already three rows: left as it was
  EXPECT_TRUE(holds(t, three_rows<TypeParam>()));
  EXPECT_TRUE(t.base.valid);
  KRFresize_det_table(t, 4, false, this->status);
  EXPECT_EQ(rows_of_det_table(t), 4);
  EXPECT_TRUE(t.base.valid);
  EXPECT_FALSE(failed(this->status));
}

// ---------------------------------------------------------------------------------------------
// Copy of one row

TEST_F(He3Table, CopyOfOneRowIntoTheTable) {
  const KRTdet_he3 ref = he3({1, 2, 3}, {10, 11, 12}, {0.1, 0.2, 0.3});
  KRTdet_he3 t = he3({0, 0}, {0, 0}, {0, 0});
  t.base.valid = false;
  // Both indices count from 1. Row 3 of the reference, {3, 12, 0.3}, replaces row 2 of the table
  // and row 1 keeps its zeros. The copy neither needs the table's valid flag nor sets it.
  KRFcopy_index_from_det_he3(ref, 3, 2, t, status);  // j = the table's length
  EXPECT_TRUE(holds(t, {{0, 3}, {{0, 12}, {0, 0.3}}}));
  EXPECT_FALSE(t.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TYPED_TEST(BothTables, CopyOfOneRowWarnsOfRowsThatAColumnDoesNotHold) {
  using T = TypeParam;
  const std::string where = " (KRFcopy_index_from_" + std::string(short_class_name(T::class_name)) + ")";
  const std::string ref_short = "ref_" + kind<T>() + " array lengths are too short for supplied index" + where;
  const std::string det_short = "det_" + kind<T>() + " array lengths are too short for supplied index" + where;
  const std::string below = "supplied index below 1" + where;
  const T full = table_of<T>(three_rows<T>());
  T short_checksum = full;  // a column other than the first real one is short
  KRTstatus s;
  // Cut to one row while the real columns keep three. Row 2 must then be refused, which a check of
  // the real columns alone would miss.
  KRFreallocDims_ext_i1(short_checksum.checksum, 1, true, s);
  T short_last = table_of<T>(three_rows<T>());
  // The last real column is wall_thickness for helium-3 and the only one, macro_xs, for the solid
  // table.
  KRFreallocDims_ext_d1(short_last.*(T::real_columns.back()), 2, true, s);
  struct Case {
    const char* name;
    const T& reference;
    std::int32_t i, j;
    bool target_short;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"i past the reference", full, 4, 1, false, ref_short},
      {"j past the table", full, 1, 4, false, det_short},
      {"i below 1", full, 0, 1, false, below},
      {"j below 1", full, 1, -1, false, below},
      {"reference checksum short", short_checksum, 2, 1, false, ref_short},
      {"reference last column short", short_last, 3, 1, false, ref_short},
      {"table last column short", full, 1, 3, true, det_short},
  };
  for (const Case& c : cases) {
    T t = table_of<T>(three_rows<T>());
    if (c.target_short) KRFreallocDims_ext_d1(t.*(T::real_columns.back()), 2, true, s);
    // Taken after the column has been cut, so the comparison below is with the table as it was
    // handed to the copy.
    const Contents before = contents(t);
    KRTstatus st;
    KRFcopy_index_from_det_table(c.reference, c.i, c.j, t, st);
    EXPECT_EQ(printed(), Lines{W(c.line)}) << c.name;
    // An index out of range is only a warning here: the row is skipped and the status stays good.
    // Create by index treats the same mistake as an error.
    EXPECT_FALSE(failed(st)) << c.name;
    EXPECT_TRUE(holds(t, before)) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Create by index

TEST_F(He3Table, CreateByIndexTakesTheListedRowsInListOrder) {
  const KRTdet_he3 ref = he3({1, 2, 3}, {10, 11, 12}, {0.1, 0.2, 0.3}, "ref");
  KRTdet_he3 t = he3({5}, {5}, {5}, "old");
  const Ints list{3, 1, 3};
  // List entries are row numbers from 1 and may repeat. {3, 1, 3} takes gas pressures 12, 10, 12,
  // and the table grows from one row to three.
  KRFcreate_index_det_he3(t, ref, list, status);
  EXPECT_TRUE(holds(t, {{3, 1, 3}, {{12, 10, 12}, {0.3, 0.1, 0.3}}}));
  EXPECT_TRUE(t.base.valid);
  EXPECT_EQ(t.base.entry_name, "unknown");  // made from the default state
  const Ints none;
  // An empty list is not an error. The result is a valid table whose columns exist with no rows.
  KRFcreate_index_det_he3(t, ref, none, status);
  EXPECT_TRUE(holds(t, {{}, {{}, {}}}));
  EXPECT_TRUE(t.base.valid && t.checksum.associated());
  // The reference may be the table itself.
  KRTdet_he3 self = he3({1, 2}, {10, 11}, {0.1, 0.2});
  const Ints again{2, 2, 1};
  // Table and reference are the same object, so the listed rows must be read before the old
  // columns are replaced: gas {10, 11} with list {2, 2, 1} gives {11, 11, 10}.
  KRFcreate_index_det_he3(self, self, again, status);
  EXPECT_TRUE(holds(self, {{2, 2, 1}, {{11, 11, 10}, {0.2, 0.2, 0.1}}}));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TYPED_TEST(BothTables, CreateByIndexRefusesRowsOutsideTheReference) {
  using T = TypeParam;
  const std::string name = std::string(short_class_name(T::class_name));
  const T full = table_of<T>(three_rows<T>());
  T short_checksum = full;
  KRTstatus s;
  // The shortest column sets the limit. With two checksums against three real entries, row 3 is
  // refused as outside 1 to 2.
  KRFreallocDims_ext_i1(short_checksum.checksum, 2, true, s);
  // The columns have no storage at all, which counts as zero rows, so even entry 1 is outside.
  const T empty;
  struct Case {
    const char* name;
    const T& reference;
    Ints list;
    std::string line;
  };
  const auto line = [&](const std::string& entry, const std::string& rows) {
    return "index list entry " + entry + " outside 1 to " + rows + ", the rows of ref_" + kind<T>() +
           " (KRFcreate_index_" + name + ")";
  };
  // The first bad entry in list order is the one reported: {2, -7, 9} names -7 and says nothing of
  // 9.
  const std::vector<Case> cases = {
      {"past the end", full, {1, 4}, line("4", "3")},
      {"zero", full, {0}, line("0", "3")},
      {"negative", full, {2, -7, 9}, line("-7", "3")},
      {"a short column", short_checksum, {1, 3}, line("3", "2")},
      {"an empty reference", empty, {1}, line("1", "0")},
  };
  for (const Case& c : cases) {
    T t = table_of<T>(three_rows<T>(), "target");
    // Success would turn the flag on and reset the name to "unknown". With the flag off and the
    // name "target", the checks below show that the whole list is examined before the table is
    // touched.
    t.base.valid = false;
    KRTstatus st;
    KRFcreate_index_det_table(t, c.reference, Vec<const std::int32_t>(c.list), st);
    EXPECT_EQ(printed(), Lines{E(c.line)}) << c.name;
    EXPECT_TRUE(failed(st)) << c.name;
    EXPECT_FALSE(t.base.valid) << c.name;
    EXPECT_EQ(t.base.entry_name, "target") << c.name;
    EXPECT_TRUE(holds(t, three_rows<T>())) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Identical rows

TEST_F(He3Table, SameComparesTheRealColumnsOverTheListedRows) {
  const double two = 2.0;
  // The nearest double above 2. Telling it from 2 shows that the comparison is exact, with no
  // tolerance.
  const double next = std::nextafter(two, 3.0);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Doubles gas, wall;
    Ints list;
    bool same;
  };
  // A NaN is passed over when the other listed values of its column agree, but a column with
  // nothing except NaN in the listed rows is not identical, and neither is an empty list. Two
  // equal infinities do agree, which a test on their difference would miss, since inf - inf is
  // NaN. The list {3, 1} skips the differing row 2.
  const std::vector<Case> cases = {
      {"one row", {2}, {1}, {1}, true},
      {"one NaN row", {kNaN}, {1}, {1}, false},
      {"empty list", {2}, {1}, {}, false},
      {"last bit", {two, next}, {1, 1}, {1, 2}, false},
      {"NaN beside equal values", {kNaN, 2, 2}, {1, 1, 1}, {1, 2, 3}, true},
      {"all NaN in one column", {2, 2}, {kNaN, kNaN}, {1, 2}, false},
      {"wall thickness differs", {2, 2}, {1, 1.5}, {1, 2}, false},
      {"only listed rows", {2, 9, 2}, {1, 5, 1}, {3, 1}, true},
      {"infinities", {inf, inf}, {1, 1}, {1, 2}, true},
  };
  for (const Case& c : cases) {
    const KRTdet_he3 ref = he3(Ints(c.gas.size(), 0), c.gas, c.wall);
    KRTstatus s;
    EXPECT_EQ(KRFsame_det_he3(ref, c.list, s), c.same) << c.name;
    // Rows that differ are an ordinary answer, not an error. The status fails only for a row
    // outside the columns.
    EXPECT_FALSE(failed(s)) << c.name;
  }
  // The checksum is not compared (nor needed).
  KRTdet_he3 ref = he3({1, 2}, {2, 2}, {1, 1});
  // With the checksum gone the call still succeeds, so the row limit is taken from the real
  // columns alone, unlike in create by index.
  ref.checksum.nullify();
  const Ints both{1, 2};
  EXPECT_TRUE(KRFsame_det_he3(ref, both, status));
  const KRTdet_solid solid = table_of<KRTdet_solid>({{1, 2, 3}, {{0.5, 0.5, 0.7}}});
  const Ints alike{2, 1}, unlike{1, 3};
  EXPECT_TRUE(KRFsame_det_solid(solid, alike, status));
  EXPECT_FALSE(KRFsame_det_solid(solid, unlike, status));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(He3Table, SameRefusesRowsOutsideTheRealColumns) {
  // Wall thickness has two entries against three in the others, so row 3 is out of range although
  // gas pressure holds it.
  KRTdet_he3 short_wall = he3({1, 2, 3}, {2, 2, 2}, {1, 1});
  struct Case {
    const char* name;
    const Ints list;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"past a short column", {1, 3}, "index list entry 3 outside 1 to 2, the rows of ref_he3 (KRFsame_det_he3)"},
      {"zero", {0}, "index list entry 0 outside 1 to 2, the rows of ref_he3 (KRFsame_det_he3)"},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    EXPECT_FALSE(KRFsame_det_he3(short_wall, c.list, s)) << c.name;
    EXPECT_EQ(printed(), Lines{E(c.line)}) << c.name;
  }
  const Ints first{1};
  EXPECT_FALSE(KRFsame_det_solid(KRTdet_solid{}, first, status));
  EXPECT_EQ(printed(), Lines{E("index list entry 1 outside 1 to 0, the rows of ref_solid (KRFsame_det_solid)")});
}

// ---------------------------------------------------------------------------------------------
// The standard routines on the tables

TEST_F(He3Table, CopyDestroyCheckAndDisplay) {
  const KRTdet_he3 src = he3({1, 2}, {10, 11}, {0.1, 0.2}, "src");
  KRTdet_he3 dst;
  // The base part is copied along with the columns, so the destination takes over the name and the
  // valid flag.
  KRFcopy(src, dst, status);
  EXPECT_TRUE(holds(dst, {{1, 2}, {{10, 11}, {0.1, 0.2}}}));
  EXPECT_EQ(dst.base.entry_name, "src");
  EXPECT_TRUE(KRFvalid(dst));
  KRTdet_he3 invalid = src;
  invalid.base.valid = false;
  KRTdet_he3 other = he3({5}, {5}, {5});
  KRFcopy(invalid, other, status);  // only the base part comes across
  EXPECT_TRUE(holds(other, {{5}, {{5}, {5}}}));
  // The destination keeps its old columns but is no longer valid, because the flag came over with
  // the base part.
  EXPECT_FALSE(other.base.valid);
  KRFcheck(he3({1}, {1, 2}, {}), status);  // lengths are not compared
  EXPECT_FALSE(failed(status));
  KRFdisplay(dst, status);
  EXPECT_EQ(printed(),
            (Lines{" KRTdet_he3", "- base = KRTbase", "- checksum[2]", "- gas_pressure[2]", "- wall_thickness[2]"}));
  KRFdestroy(dst, status);
  EXPECT_FALSE(dst.base.valid);
  EXPECT_FALSE(dst.checksum.associated() || dst.gas_pressure.associated() || dst.wall_thickness.associated());
  KRTdet_solid solid = table_of<KRTdet_solid>({{1}, {{2}}});
  KRFdestroy(solid, status);
  EXPECT_FALSE(solid.base.valid || solid.macro_xs.associated());
  EXPECT_FALSE(failed(status));
}

TEST_F(He3Table, NexusRoundTripOfBothTables) {
  test::ScratchFolder folder("det_tables");
  const std::string name = folder.path("tables.nxs");
  // The NaN is deliberate: it has to survive the file, and the comparison accepts it only where a
  // NaN is wanted.
  const KRTdet_he3 he3_table = he3({1, 2, 3}, {10, 11, 12}, {0.1, 0.2, kNaN}, "tubes");
  const KRTdet_solid solid = table_of<KRTdet_solid>({{4}, {{0.25}}}, "solids");
  KRTfileio file;
  KRFfile_open(file, name, kFileCreate, status);
  // One table is written under a blank entry name and one under a name of its own. Reading with a
  // blank name finds the first and fills the name in as "det_he3". The table's own name, "tubes",
  // is kept apart from this.
  Text256 blank, entry("mine");
  KRTdet_he3 w1 = he3_table;
  KRTdet_solid w2 = solid;
  KRFfile_write(w1, file, blank, status);
  KRFfile_write(w2, file, entry, status);
  // Closed before it is opened again for reading, so the tables read back come from the file.
  KRFfile_close(file, status);
  ASSERT_FALSE(failed(status)) << standin::take_output();
  KRFfile_open(file, name, kFileRead, status);
  KRTdet_he3 r1;
  KRTdet_solid r2;
  Text256 blank2, entry2("mine");
  KRFfile_read(r1, file, blank2, status);
  KRFfile_read(r2, file, entry2, status);
  KRFfile_close(file, status);
  ASSERT_FALSE(failed(status)) << standin::take_output();
  EXPECT_EQ(blank2, "det_he3");
  EXPECT_TRUE(holds(r1, contents(he3_table)));
  EXPECT_TRUE(holds(r2, contents(solid)));
  EXPECT_EQ(r1.base.entry_name, "tubes");
  EXPECT_TRUE(r1.base.valid && r2.base.valid);
}

// ---------------------------------------------------------------------------------------------
// The operations as MATLAB calls them

class DetTableGateways : public testing::StandinTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first; the two classes are then defined so that the tests can
    // make objects of them by name.
    StandinTest::SetUp();
    testing::define_standin_class<KRTdet_he3>();
    testing::define_standin_class<KRTdet_solid>();
  }
};

TEST_F(DetTableGateways, CreateCheckAndDisplay) {
  mxArray* in = standin::object("KRTdet_he3");
  mxSetProperty(in, 0, "checksum", standin::i32row({1, 2}));
  mxSetProperty(in, 0, "gas_pressure", standin::row({10, 11}));
  mxSetProperty(in, 0, "wall_thickness", standin::row({0.5}));  // lengths are not compared
  // The first object is left untouched and the second carries the columns. The new table comes
  // back as an output.
  auto r = test::call_op("KRTdet_he3", "create", {standin::object("KRTdet_he3"), in});
  ASSERT_FALSE(r.failed) << standin::take_output();
  const mxArray* made = r.outputs.at(0);
  EXPECT_TRUE(mxIsLogicalScalarTrue(testing::property(testing::property(made, 1, "base"), 1, "valid")));
  const mxArray* checksum = testing::property(made, 1, "checksum");
  // Type and count are asserted before the cast below, which would otherwise read memory of
  // another type or past the end.
  ASSERT_TRUE(mxIsInt32(checksum) && mxGetNumberOfElements(checksum) == 2);
  EXPECT_EQ(static_cast<const std::int32_t*>(mxGetData(checksum))[1], 2);
  const mxArray* wall = testing::property(made, 1, "wall_thickness");
  ASSERT_TRUE(mxIsDouble(wall) && mxGetNumberOfElements(wall) == 1);
  EXPECT_EQ(mxGetPr(wall)[0], 0.5);
  auto c = test::call_op("KRTdet_he3", "check", {mxDuplicateArray(made)});
  ASSERT_FALSE(c.failed);
  // The operation hands its status back as an int32, 0 meaning no error.
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(c.outputs.at(0))), 0);
  auto d = test::call_op("KRTdet_solid", "display", {standin::object("KRTdet_solid")}, 0);
  ASSERT_FALSE(d.failed);
  EXPECT_EQ(printed(), (Lines{" KRTdet_solid", "- base = KRTbase", "- checksum = <undefined>", "- macro_xs[0]"}));
  // An array of zero objects makes the operation fail with an error line, whereas the single
  // default object above was displayed normally.
  auto z = test::call_op("KRTdet_solid", "check", {standin::object("KRTdet_solid", 0)});
  EXPECT_TRUE(z.failed);
  EXPECT_EQ(printed(), Lines{E("0 size array (KRBcheck)")});
}

}  // namespace
}  // namespace vx
