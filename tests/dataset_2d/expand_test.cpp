// Splitting a two-dimensional dataset into one- and two-dimensional datasets of one row each, all
// rows or those an index list names, and joining single- or several-row datasets of one x array into
// one. Checked for the rows and what each element takes, the refusals (which leave the caller's
// array or allocate nothing), and the round trip.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "standin_fixture.hpp"
#include "support_2d.hpp"

namespace vx {
namespace {

using test::dataset_of;
using test::Doubles;
using test::E;
using test::grid_of;
using test::Lines;
using test::lines_of;
using test::matlab_backed;
using test::name_of;
using test::printed;
using test::row_of;
using test::Rows;
using test::rows_of;
using test::Texts;
using test::texts_of;
using test::values_of;

using Ints = std::vector<std::int32_t>;
using Array1d = PlainArray<KRTdataset_1d, 1>;
using Array2d = PlainArray<KRTdataset_2d, 1>;

using test::arrays_made;

/// A valid dataset of axes and title lines of its own, distributions along both axes, under entry
/// name "own".
KRTdataset_2d labelled(const Doubles& x, const Doubles& y, const Rows& signal, const Rows& error) {
  // The three axes differ in caption, units and code, so an element that took a wrong axis fails
  // the text comparisons. Both distribution flags are set on purpose: a split has to keep the one
  // along x and clear the one along y, which a source with false flags could not show.
  return test::dataset_2d_of(x, y, signal, error,
                             {.title = {"run 7", "sample"},
                              .s_axis = test::axis_of("intensity", "counts", "$cts"),
                              .x_axis = test::axis_of("time", "us", "$t"),
                              .y_axis = test::axis_of("spectrum", "", "$spno"),
                              .x_distribution = true,
                              .y_distribution = true});
}

/// Three rows of two bins, point data along y.
KRTdataset_2d three_rows() {
  // Three x values bound two bins, so x is histogram data, while three y values match three rows.
  // No signal or error value occurs twice, so a row or column copied from the wrong place cannot
  // compare equal by chance.
  return labelled({10, 20, 30}, {1, 2, 3}, {{1, 2}, {3, 4}, {5, 6}}, {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}});
}

/// Caption lines, units and code.
Texts axis_texts(const KRTaxis& a) {
  // Units and code take the last two places however many lines the caption has, so one comparison
  // of the flat lists covers a whole axis.
  Texts t = texts_of(a.caption);
  t.emplace_back(a.units.trimmed());
  t.emplace_back(a.code.trimmed());
  return t;
}

/// What every element takes from its source whatever its rank: title, signal axis, x and its axis.
template <class Element>
void expect_from_source(const Element& e, const KRTdataset_2d& d) {
  EXPECT_EQ(texts_of(e.title), texts_of(d.title));
  EXPECT_EQ(axis_texts(e.s_axis), axis_texts(d.s_axis));
  EXPECT_EQ(axis_texts(e.x_axis), axis_texts(d.x_axis));
  EXPECT_EQ(values_of(e.x), values_of(d.x));
  EXPECT_EQ(e.x_distribution, d.x_distribution);
  EXPECT_TRUE(e.base.valid);
  // The base part is the exception: it is not copied from the source. An element is valid and
  // carries the default entry name whatever the source is called.
  EXPECT_EQ(e.base.entry_name, "unknown");
  EXPECT_TRUE(matlab_backed(e.x) && matlab_backed(e.signal) && matlab_backed(e.error));
}

class Expand2d : public testing::StandinTest {
 protected:
  // gtest builds a new fixture for each test, so no failure recorded here carries over to another
  // test. Within one test, consecutive calls share it.
  KRTstatus status;
};

// ---------------------------------------------------------------------------------------------
// Splitting

struct SplitCase {
  // Goes into the test's name by way of name_of, so it must be unique within its suite and hold
  // only characters gtest accepts in a test name.
  std::string name;
  // No value means that the caller passes no list and gets all rows. An empty list is a value of
  // its own and gives no elements.
  std::optional<Ints> index;
  Ints rows;  // the source row of each element, from 1
};
// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of its
// type. A failing case is then reported by its name instead of a dump of its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class Expand2dSplit : public Expand2d, public ::testing::WithParamInterface<SplitCase> {};

// Both routines run on the same source and list, so the one- and two-dimensional results can be
// checked side by side, element by element.
TEST_P(Expand2dSplit, EachElementHoldsItsRow) {
  const SplitCase& c = GetParam();
  const KRTdataset_2d d = three_rows();
  std::optional<Vec<const std::int32_t>> index;
  // Built from the pointer and length of the list inside the test parameter, which gtest keeps for
  // the whole test. An empty list still sets the optional, with length 0, and so stays distinct
  // from no list.
  if (c.index) index = Vec<const std::int32_t>(c.index->data(), static_cast<Index>(c.index->size()));
  Array1d ones;
  Array2d twos;
  KRFexpand_arrayd1d_dataset_2d(d, status, ones, index);
  KRFexpand_arrayd2d_dataset_2d(d, status, twos, index);
  EXPECT_EQ(printed(), Lines{});
  // These must be fatal checks: the loop below indexes both arrays up to the expected count and
  // would read past the end of a shorter result.
  ASSERT_EQ(ones.size(), static_cast<Index>(c.rows.size()));
  ASSERT_EQ(twos.size(), static_cast<Index>(c.rows.size()));
  for (std::size_t k = 0; k < c.rows.size(); ++k) {
    SCOPED_TRACE("element " + std::to_string(k + 1));
    // Lists count rows from 1, row_of and y.data() from 0. For the list {3, 1, 3} the first
    // element has j = 2, so its signal must be {5, 6} and its y value 3.
    const Index j = c.rows[k] - 1;
    const KRTdataset_1d& one = ones.flat()[k];
    expect_from_source(one, d);
    EXPECT_EQ(values_of(one.signal), row_of(d.signal, j));
    EXPECT_EQ(values_of(one.error), row_of(d.error, j));
    const KRTdataset_2d& two = twos.flat()[k];
    expect_from_source(two, d);
    // The two-dimensional element keeps its signal as a matrix of one row, hence the comparison
    // with a list holding a single row, where the one-dimensional element above has a plain
    // vector.
    EXPECT_EQ(rows_of(two.signal), Rows{row_of(d.signal, j)});
    EXPECT_EQ(rows_of(two.error), Rows{row_of(d.error, j)});
    EXPECT_EQ(values_of(two.y), Doubles{d.y.data()[j]});
    EXPECT_EQ(axis_texts(two.y_axis), axis_texts(d.y_axis));
    // The source has this flag set, so false here shows that the split cleared it and did not copy
    // it with the axis.
    EXPECT_FALSE(two.y_distribution);
    EXPECT_TRUE(matlab_backed(two.y));
  }
}

// Repeated rows are allowed as long as the list is no longer than the dataset has rows: {3, 1, 3}
// has three entries for three rows. The empty list yields arrays of size 0 and prints nothing.
INSTANTIATE_TEST_SUITE_P(Cases, Expand2dSplit,
                         ::testing::Values(SplitCase{"AllRowsWithoutAList", std::nullopt, {1, 2, 3}},
                                           SplitCase{"ListRepeatsAndReorders", Ints{3, 1, 3}, {3, 1, 3}},
                                           SplitCase{"ListOfOneRowTwice", Ints{2, 2}, {2, 2}},
                                           SplitCase{"EmptyList", Ints{}, {}}),
                         name_of);

// Three y values for two rows are boundaries. A single row is given the middle of its two: (0 + 1)
// / 2 = 0.5 for the first and (1 + 2) / 2 = 1.5 for the second. The index argument is left out
// here, which selects all rows.
TEST_F(Expand2d, HistogramDataAlongYSplitIntoBinCentresOfNoDistribution) {
  // Point data along x: the one-dimensional elements keep x as it is.
  const KRTdataset_2d d = labelled({10, 20}, {0, 1, 2}, {{1, 2}, {3, 4}}, {{0.1, 0.2}, {0.3, 0.4}});
  Array1d ones;
  Array2d twos;
  KRFexpand_arrayd1d_dataset_2d(d, status, ones);
  KRFexpand_arrayd2d_dataset_2d(d, status, twos);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(twos.size(), 2);
  EXPECT_EQ(values_of(twos(0).y), Doubles{0.5});
  EXPECT_EQ(values_of(twos(1).y), Doubles{1.5});
  EXPECT_FALSE(twos(0).y_distribution || twos(1).y_distribution);
  ASSERT_EQ(ones.size(), 2);
  EXPECT_EQ(values_of(ones(1).x), (Doubles{10, 20}));
  EXPECT_EQ(values_of(ones(1).signal), (Doubles{3, 4}));
}

struct IndexRefusal {
  std::string name;
  // Refused as a whole, even when some of the entries name existing rows.
  Ints index;
};
void PrintTo(const IndexRefusal& c, std::ostream* os) { *os << c.name; }

class Expand2dRefusal : public Expand2d, public ::testing::WithParamInterface<IndexRefusal> {};

TEST_P(Expand2dRefusal, NamesTheRoutineAndAllocatesNothing) {
  const KRTdataset_2d d = three_rows();
  const Ints& list = GetParam().index;
  const Vec<const std::int32_t> index(list.data(), static_cast<Index>(list.size()));
  Array1d ones;
  // One element with a marked entry name stands for the caller's earlier contents. Size and name
  // together show afterwards that the array was neither reallocated nor overwritten.
  ones.allocate({1});
  ones(0).base.entry_name = "old";
  Array2d twos;
  twos.allocate({1});
  twos(0).base.entry_name = "old";
  // Counted after the source and both old arrays are set up, so a difference can only come from
  // the two calls below.
  const std::size_t made = arrays_made();
  KRFexpand_arrayd1d_dataset_2d(d, status, ones, index);
  KRFexpand_arrayd2d_dataset_2d(d, status, twos, index);
  EXPECT_EQ(printed(), (Lines{E("Invalid dataset_2d indices to extract (KRFexpand_arrayd1d_dataset_2d)"),
                              E("Invalid dataset_2d indices to extract (KRFexpand_arrayd2d_dataset_2d)")}));
  EXPECT_EQ(arrays_made(), made);
  ASSERT_EQ(ones.size(), 1);
  ASSERT_EQ(twos.size(), 1);
  EXPECT_EQ(ones(0).base.entry_name, "old");
  EXPECT_EQ(twos(0).base.entry_name, "old");
}

// The source has three rows, so valid entries run from 1 to 3. In {2, -1} the good entry comes
// first, which shows that the whole list is checked before allocation starts. In {1, 2, 3, 1} each
// entry is in range, but four entries are more than three rows.
INSTANTIATE_TEST_SUITE_P(Cases, Expand2dRefusal,
                         ::testing::Values(IndexRefusal{"Zero", {0}}, IndexRefusal{"BelowOneAfterAGoodOne", {2, -1}},
                                           IndexRefusal{"OnePastTheLastRow", {4}},
                                           IndexRefusal{"MoreEntriesThanRows", {1, 2, 3, 1}}),
                         name_of);

TEST_F(Expand2d, UnreadableDatasetsAreRefusedBeforeTheirRowsAreRead) {
  // Errors of two rows for a signal of three.
  const KRTdataset_2d d = dataset_of({10, 20, 30}, {1, 2, 3}, {{1, 2}, {3, 4}, {5, 6}}, {{0.1, 0.2}, {0.3, 0.4}});
  Array1d ones;
  Array2d twos;
  KRFexpand_arrayd1d_dataset_2d(d, status, ones);
  KRFexpand_arrayd2d_dataset_2d(d, status, twos);
  const std::string text = "signal, error, x and y arrays of dataset_2d do not agree in size ";
  EXPECT_EQ(printed(),
            (Lines{E(text + "(KRFexpand_arrayd1d_dataset_2d)"), E(text + "(KRFexpand_arrayd2d_dataset_2d)")}));
  // Both arrays started out unallocated, so this shows that the size check comes before the result
  // is allocated.
  EXPECT_FALSE(ones.allocated() || twos.allocated());
}

// ---------------------------------------------------------------------------------------------
// Joining

class Contract2d : public Expand2d {};

// The round trip holds for point data along y, as three_rows() has; boundaries would come back as
// bin centres. The y distribution flag is not compared because the split clears it.
TEST_F(Contract2d, SplitThenJoinGivesTheDatasetBack) {
  const KRTdataset_2d d = three_rows();
  Array2d rows;
  KRFexpand_arrayd2d_dataset_2d(d, status, rows);
  KRTdataset_2d joined;
  KRFcontract_arrayd2d_dataset_2d(rows.flat(), joined, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(rows_of(joined.signal), rows_of(d.signal));
  EXPECT_EQ(rows_of(joined.error), rows_of(d.error));
  EXPECT_EQ(values_of(joined.x), values_of(d.x));
  EXPECT_EQ(values_of(joined.y), values_of(d.y));
  EXPECT_EQ(texts_of(joined.title), texts_of(d.title));
  EXPECT_EQ(axis_texts(joined.x_axis), axis_texts(d.x_axis));
  EXPECT_EQ(axis_texts(joined.y_axis), axis_texts(d.y_axis));
}

// The pieces have two and three rows, so the result has five: rows 1 and 2 come from the first
// piece, rows 3 to 5 from the second. Pieces may differ in row count but not in their x array.
TEST_F(Contract2d, JoinsTheRowsInArrayOrder) {
  std::vector<KRTdataset_2d> pieces{
      labelled({0, 1, 2}, {1, 2}, {{1, 2}, {3, 4}}, {{0.1, 0.2}, {0.3, 0.4}}),
      dataset_of({0, 1, 2}, {3, 4, 5}, {{5, 6}, {7, 8}, {9, 10}}, {{0.5, 0.6}, {0.7, 0.8}, {0.9, 1}})};
  // The result starts with one row and two x values, so the checks also show that old contents are
  // replaced and not appended to.
  KRTdataset_2d joined = dataset_of({0, 1}, {1}, {{9}}, {{9}});
  KRFcontract_arrayd2d_dataset_2d(pieces, joined, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(values_of(joined.y), (Doubles{1, 2, 3, 4, 5}));
  EXPECT_EQ(rows_of(joined.signal), (Rows{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}));
  EXPECT_EQ(rows_of(joined.error), (Rows{{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.7, 0.8}, {0.9, 1}}));
  EXPECT_EQ(values_of(joined.x), (Doubles{0, 1, 2}));
  // The joined dataset must own a copy of x; sharing the array of the first piece would tie the
  // two lifetimes together.
  EXPECT_NE(joined.x.data(), pieces[0].x.data());
  // Labels of the first piece.
  EXPECT_EQ(texts_of(joined.title), texts_of(pieces[0].title));
  EXPECT_EQ(axis_texts(joined.s_axis), axis_texts(pieces[0].s_axis));
  EXPECT_TRUE(joined.x_distribution && joined.y_distribution);
  EXPECT_TRUE(joined.base.valid);
  EXPECT_EQ(joined.base.entry_name, "unknown");
  EXPECT_TRUE(matlab_backed(joined.x) && matlab_backed(joined.y) && matlab_backed(joined.signal) &&
              matlab_backed(joined.error));
}

// A single piece may hold several rows, here three, and they all come back with both distribution
// flags as they were. Only the base part is set anew.
TEST_F(Contract2d, OneElementGivesItsCopyWithTheDefaultBasePart) {
  const std::vector<KRTdataset_2d> one{three_rows()};
  KRTdataset_2d joined;
  KRFcontract_arrayd2d_dataset_2d(one, joined, status);
  EXPECT_EQ(printed(), Lines{});
  const KRTdataset_2d& d = one[0];
  EXPECT_EQ(rows_of(joined.signal), rows_of(d.signal));
  EXPECT_EQ(rows_of(joined.error), rows_of(d.error));
  EXPECT_EQ(values_of(joined.x), values_of(d.x));
  EXPECT_EQ(values_of(joined.y), values_of(d.y));
  EXPECT_EQ(texts_of(joined.title), texts_of(d.title));
  EXPECT_EQ(axis_texts(joined.s_axis), axis_texts(d.s_axis));
  EXPECT_EQ(axis_texts(joined.x_axis), axis_texts(d.x_axis));
  EXPECT_EQ(axis_texts(joined.y_axis), axis_texts(d.y_axis));
  EXPECT_EQ(joined.x_distribution, d.x_distribution);
  EXPECT_EQ(joined.y_distribution, d.y_distribution);
  EXPECT_EQ(joined.base.entry_name, "unknown");
  EXPECT_TRUE(joined.base.valid);
}

struct JoinRefusal {
  std::string name;
  // A function and not a ready vector, so the datasets are built while the test runs, after the
  // fixture's SetUp, and not when gtest registers the cases. Lambdas without captures convert to
  // this pointer type.
  std::vector<KRTdataset_2d> (*pieces)();
  // The message without the routine's name, which the test appends.
  std::string want;
};
void PrintTo(const JoinRefusal& c, std::ostream* os) { *os << c.name; }

class Contract2dRefusal : public Contract2d, public ::testing::WithParamInterface<JoinRefusal> {};

TEST_P(Contract2dRefusal, ReportsAndCopiesNothing) {
  const JoinRefusal& c = GetParam();
  const std::vector<KRTdataset_2d> pieces = c.pieces();
  // Starts as a filled dataset, so the checks at the end show that the refusal emptied it and not
  // that it was empty all along.
  KRTdataset_2d joined = dataset_of({0, 1}, {1}, {{9}}, {{9}});
  const std::size_t made = arrays_made();
  KRFcontract_arrayd2d_dataset_2d(pieces, joined, status);
  EXPECT_EQ(printed(), Lines{E(c.want + " (KRFcontract_arrayd2d_dataset_2d)")});
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(arrays_made(), made);
  // A refused join differs from a refused split: the split leaves the caller's array as it was,
  // while the join leaves its result invalid and without arrays.
  EXPECT_FALSE(joined.base.valid);
  EXPECT_FALSE(joined.signal.associated() || joined.x.associated() || joined.y.associated());
}

/// A good first piece of two bins and two rows, and a second one.
std::vector<KRTdataset_2d> after_first(KRTdataset_2d second) {
  // Three x values for two bins and two y values for two rows: histogram data along x, point data
  // along y. Each second piece is measured against this shape.
  return {dataset_of({0, 1, 2}, {1, 2}, {{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}), std::move(second)};
}

// The order of the checks shows in the texts. The piece with another x count differs both in row
// width, 3 against 2, and in x length, 4 against 3, and the width is reported. Only with equal
// widths, as for point data along x, does the x length, 2 against 3, get its own message. Elements
// are numbered from 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Contract2dRefusal,
    ::testing::Values(
        JoinRefusal{"NoPieces", [] { return std::vector<KRTdataset_2d>{}; },
                    "at least one dataset_2d is needed to contract"},
        JoinRefusal{"HistogramDataAlongY",
                    [] { return after_first(dataset_of({0, 1, 2}, {3, 4, 5}, {{1, 2}, {3, 4}}, {{1, 2}, {3, 4}})); },
                    "dataset_2d element 2 holds histogram data along y: only point data along y can be contracted"},
        JoinRefusal{"AnotherXCount",
                    [] { return after_first(dataset_of({0, 1, 2, 3}, {3}, {{1, 2, 3}}, {{1, 2, 3}})); },
                    "signal of dataset_2d element 2 has 3 values per row, that of element 1 has 2"},
        JoinRefusal{"PointDataAlongXAgainstBins",
                    [] { return after_first(dataset_of({0, 1}, {3}, {{1, 2}}, {{1, 2}})); },
                    "x array of dataset_2d element 2 has 2 values, that of element 1 has 3"},
        JoinRefusal{"ErrorsOfAnotherShape",
                    [] { return after_first(dataset_of({0, 1, 2}, {3}, {{1, 2}}, {{1, 2}, {3, 4}})); },
                    "signal, error, x and y arrays of dataset_2d do not agree in size"}),
    name_of);

}  // namespace
}  // namespace vx
