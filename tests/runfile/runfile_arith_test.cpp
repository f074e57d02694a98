// The arithmetic of run files: how the parts two run files hold pair up, which operand lends the
// header, the refusals and their messages, numbers on either side of a run file, and the functions
// of its parts. Every operand part here is one dataset over unit bins whose workspace carries one
// effective detector per row at an L2 of its own, so that a result part tells by its values which
// parts it combined and by its L2 whose structure it took.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "runfile/data_support.hpp"
#include "runfile/runfile_arith.hpp"
#include "runfile/runfile_arith_support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::F;
using test::Lines;
using test::printed;
using test::L2_of;
using test::part;
using test::run_file;
using test::uniform;
using test::values_of;
using test::with_datasets;

/// Whether the result holds the header of the run file (title and run number; the base part is
/// never copied).
void expect_header(const KRTrunfile& result, const KRTrunfile& source, const std::string& where) {
  EXPECT_TRUE(KRFvalid(result)) << where;
  EXPECT_EQ(result.title.trimmed(), source.title.trimmed()) << where;
  EXPECT_EQ(result.run_number, source.run_number) << where;
  // run_file gives its source an entry name equal to its title, so a routine that copied the base
  // part along with the header would show that title here instead of "unknown".
  EXPECT_EQ(result.base.entry_name.trimmed(), "unknown") << where;
}
/// A result with no header and no part: what a reset leaves.
void expect_default(const KRTrunfile& result, const std::string& where) {
  EXPECT_FALSE(KRFvalid(result)) << where;
  EXPECT_EQ(result.title.trimmed(), "title") << where;
  EXPECT_EQ(result.run_number, 0) << where;
  // Both parts must be emptied as well as marked not valid: a part flagged not valid that still
  // held its datasets would pass the first check and fail the count.
  for (const KRTdata* d : {&result.det_data, &result.mon_data}) {
    EXPECT_FALSE(KRFvalid(*d)) << where;
    EXPECT_EQ(KRFcount_datasets_data(*d), 0) << where;
  }
}

// Adds no state to its base: operands, result and status are locals of the tests, so the tests can
// run in any order. Inside a test, printed() takes the lines off the console, so a later call sees
// just what came after the earlier one.
class RunfileArith : public testing::StandinTest {};

// ---------------------------------------------------------------------------------------------
// Two run files

enum Kind : std::uint8_t { det, mon };
// Which parts an operand is given. The helper below builds a part unless the operand holds only
// the other kind, so `both` passes its two tests. The values of Kind, det = 0 and mon = 1, serve
// as indexes into the two-element arrays of values and L2s, so their order must match those
// arrays.
enum Holds : std::uint8_t { det_only, mon_only, both };

// Subtraction tells the pairings apart and also their order. The four possible differences are D1
// - D2 = 99, D1 - M2 = 98, M1 - D2 = 199 and M1 - M2 = 198, and swapped operands would give
// negative numbers.
TEST_F(RunfileArith, TheNinePairingsCombineThePartsEachOperandHoldsOrLends) {
  // Parts of two rows each: first D1 = 100, M1 = 200; second D2 = 1, M2 = 2. Each L2 names its part.
  const std::array<double, 2> first_value{100, 200}, second_value{1, 2};
  // The tens digit names the operand and the units digit the part, so 12 is the first's monitors.
  // All four must differ, or a result could take the wrong workspace unnoticed.
  const std::array<double, 2> first_L2{11, 12}, second_L2{21, 22};
  // Builds an operand holding the parts that h names, two rows by two bins each. A part left as
  // nullopt is never assigned in run_file and stays not valid, which is how an operand comes to
  // lack it.
  const auto holder = [](const char* title, std::int32_t n, Holds h, std::array<double, 2> v,
                         std::array<double, 2> L2) {
    std::optional<KRTdata> d, m;
    if (h != mon_only) d = uniform(2, v[det], 0.5, L2[det]);
    if (h != det_only) m = uniform(2, v[mon], 0.5, L2[mon]);
    return run_file(title, n, d, m);
  };
  // A result part: the first's part of that kind minus the second's.
  struct From {
    // Serves twice in the checks: the pair of kinds selects the two values to subtract, and
    // `first` alone selects the L2 expected of the result.
    Kind first, second;
  };
  struct Case {
    int number;
    Holds first, second;
    // The expected origin of each result part. nullopt means that the part must come out not valid
    // and with no datasets.
    std::optional<From> det, mon;
  };
  // Where one operand holds both parts and the other just one, the single part is used twice. In
  // case 4, D1 meets D2 for the detectors (100 - 1 = 99) and M2 for the monitors (100 - 2 = 98).
  // Where the operands share no kind there is a single cross result: case 8 gives 98 in the
  // detectors, case 9 gives 200 - 1 = 199 in the monitors.
  const Case cases[] = {
      {1, both, both, From{det, det}, From{mon, mon}},
      {2, det_only, det_only, From{det, det}, std::nullopt},
      {3, mon_only, mon_only, std::nullopt, From{mon, mon}},
      {4, det_only, both, From{det, det}, From{det, mon}},
      {5, mon_only, both, From{mon, det}, From{mon, mon}},
      {6, both, det_only, From{det, det}, From{mon, det}},
      {7, both, mon_only, From{det, mon}, From{mon, mon}},
      // A cross result of the first's structure goes into the part of the first's kind.
      {8, det_only, mon_only, From{det, mon}, std::nullopt},
      {9, mon_only, det_only, std::nullopt, From{mon, det}},
  };
  for (const Case& c : cases) {
    const std::string where = "case " + std::to_string(c.number);
    const KRTrunfile a = holder("first", 11, c.first, first_value, first_L2);
    const KRTrunfile b = holder("second", 22, c.second, second_value, second_L2);
    KRTrunfile result;
    KRTstatus s;
    KRFminus_runfile(result, a, b, s);
    EXPECT_FALSE(failed(s)) << where;
    EXPECT_EQ(printed(), Lines{}) << where;
    // The header is the first's in all nine cases because the operand parts have equal shapes, so
    // each result part takes the first's structure. Unequal shapes are covered by the next test.
    expect_header(result, a, where);
    for (const auto& [kind, from] : {std::pair{det, c.det}, std::pair{mon, c.mon}}) {
      const KRTdata& got = kind == det ? result.det_data : result.mon_data;
      const std::string part_where = where + (kind == det ? " det_data" : " mon_data");
      if (!from) {
        EXPECT_FALSE(KRFvalid(got)) << part_where;
        EXPECT_EQ(KRFcount_datasets_data(got), 0) << part_where;
        continue;
      }
      // Fatal checks, since the lines below take the first dataset and the first L2 by index and
      // would read an empty array if the part had not been made.
      ASSERT_TRUE(KRFvalid(got)) << part_where;
      ASSERT_EQ(KRFcount_datasets_data(got), 1) << part_where;
      const double v = first_value[from->first] - second_value[from->second];
      const test::DatasetValues d = values_of(got.datasets.flat()[0]);
      EXPECT_EQ(d.signal, Doubles(4, v)) << part_where;
      // Independent errors add in quadrature: sqrt(0.5 * 0.5 + 0.5 * 0.5) = sqrt(0.5), whichever
      // parts were paired. The 4 elements are two rows of two bins.
      EXPECT_EQ(d.error, Doubles(4, std::sqrt(0.5))) << part_where;
      EXPECT_EQ(L2_of(got), first_L2[from->first]) << part_where << ": the first operand's structure";
    }
  }
}

// The sums in the case labels add one code per result part: 1 for the first's structure, 2 for the
// second's, 0 for a combination that made nothing, and, as the sums 5, 7 and 10 show, 5 for a part
// that was not combined. Thus 2 + 2 = 4 and 2 + 5 = 7 give the second's header, while 1 + 2 = 3
// has no single source. A sum of 2 can also come from 0 and 2, where no header is due.
TEST_F(RunfileArith, TheStructureCodesChooseTheHeader) {
  // Single rows (one y value) meet parts of three rows: the result takes the shape, labels and
  // structure of the part of three rows (code 2 when it is the second's). A part of two datasets
  // meets one of three, which fits no pairing (code 0, no message of its own).
  const KRTdata single_d = part({{5, 7}}, {{0.5, 0.5}}, 11);
  const KRTdata single_m = part({{6, 8}}, {{0.5, 0.5}}, 12);
  // It has as many rows as many_d2, so their combination keeps the first's structure, at L2 13.
  // Paired with the monitors, where single_m yields to many_m2 at L2 22, it makes the mixed case
  // of sum 3.
  const KRTdata many_d1 = uniform(3, 100, 0.5, 13);
  const KRTdata many_d2 = part({{1, 2}, {3, 4}, {5, 6}}, {{1, 1}, {1, 1}, {1, 1}}, 21);
  const KRTdata many_m2 = part({{10, 20}, {30, 40}, {50, 60}}, {{1, 1}, {1, 1}, {1, 1}}, 22);
  // The copies multiply the datasets and leave the workspace alone, so these parts differ from the
  // three-dataset ones in dataset count while having the same single row and bins.
  const KRTdata two_d = with_datasets(uniform(1, 1, 0.5, 14), 2);
  const KRTdata three_d = with_datasets(uniform(1, 1, 0.5, 23), 3);
  const KRTdata three_m = with_datasets(uniform(1, 1, 0.5, 24), 3);
  enum class Header : std::uint8_t { first, second, none };
  struct Case {
    const char* what;
    KRTrunfile a, b;
    Header header;
    Lines lines;
    // The L2 of each result part (0: not valid), the first row of its first dataset.
    double det_L2, mon_L2;
    // Expected first row of each result part, written as the first operand's value plus the
    // second's. It goes unread when the L2 beside it is 0.
    Doubles det_row, mon_row;
  };
  // In the first case the lone detector row {5, 7} is added to the first detector row {1, 2},
  // giving {6, 9}, and again to the first monitor row {10, 20}, giving {15, 27}. The two failure
  // messages differ in cause: one is for parts that were made but disagree on the structure, the
  // other for a part that was not made. In the latter case the other part may still be there, as
  // with the monitors of sum 1.
  const Case cases[] = {
      {"sum 4: both parts from the second, the first lending its detectors",
       run_file("first", 1, single_d, std::nullopt), run_file("second", 2, many_d2, many_m2), Header::second, {},
       21, 22, {5 + 1, 7 + 2}, {5 + 10, 7 + 20}},
      {"sum 7: the cross result of the second's structure goes into monitors",
       run_file("first", 1, single_d, std::nullopt), run_file("second", 2, std::nullopt, many_m2), Header::second,
       {}, 0, 22, {}, {5 + 10, 7 + 20}},
      {"sum 7: the cross result of the second's structure goes into detectors",
       run_file("first", 1, std::nullopt, single_m), run_file("second", 2, many_d2, std::nullopt), Header::second,
       {}, 21, 0, {6 + 1, 8 + 2}, {}},
      {"sum 3: the parts took different structures", run_file("first", 1, many_d1, single_m),
       run_file("second", 2, many_d2, many_m2), Header::none, {F(std::string(test::kNoHeaderSource))}, 13, 22,
       {100 + 1, 100 + 2}, {6 + 10, 8 + 20}},
      {"sum 10: a cross of 2 and 3 datasets made nothing", run_file("first", 1, two_d, std::nullopt),
       run_file("second", 2, std::nullopt, three_m), Header::none, {F(std::string(test::kNothingMade))}, 0, 0, {}, {}},
      // A combination that made nothing without a message leaves no result to give a header to.
      {"sum 1: the detectors made nothing", run_file("first", 1, two_d, many_d1),
       run_file("second", 2, three_d, many_d2), Header::none, {F(std::string(test::kNothingMade))}, 0, 13, {},
       {100 + 1, 100 + 2}},
      {"sum 2 of 0 and 2: the detectors made nothing", run_file("first", 1, two_d, single_m),
       run_file("second", 2, three_d, many_m2), Header::none, {F(std::string(test::kNothingMade))}, 0, 22, {},
       {6 + 10, 8 + 20}},
      {"sum 5: the only part made nothing", run_file("first", 1, two_d, std::nullopt),
       run_file("second", 2, three_d, std::nullopt), Header::none, {F(std::string(test::kNothingMade))}, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    KRTrunfile result;
    KRTstatus s;
    KRFplus_runfile(result, c.a, c.b, s);
    EXPECT_EQ(printed(), c.lines) << c.what;
    // Success is expected exactly where no line is: each failing case here prints one message and
    // the others print nothing.
    EXPECT_EQ(failed(s), !c.lines.empty()) << c.what;
    if (c.header == Header::none) {
      // The run file is not valid even where its parts are: in the case of sum 3 both parts pass
      // the checks below while the header keeps its default title.
      EXPECT_FALSE(KRFvalid(result)) << c.what;
      EXPECT_EQ(result.title.trimmed(), "title") << c.what << ": no header";
    } else {
      expect_header(result, c.header == Header::first ? c.a : c.b, c.what);
    }
    for (const auto& [got, L2, row] : {std::tuple{&result.det_data, c.det_L2, c.det_row},
                                       std::tuple{&result.mon_data, c.mon_L2, c.mon_row}}) {
      // 0 can stand for "not valid" because every operand part above has a nonzero L2.
      if (L2 == 0) {
        EXPECT_FALSE(KRFvalid(*got)) << c.what;
        continue;
      }
      ASSERT_TRUE(KRFvalid(*got)) << c.what;
      ASSERT_EQ(KRFcount_datasets_data(*got), 1) << c.what;
      EXPECT_EQ(L2_of(*got), L2) << c.what;
      const test::DatasetValues d = values_of(got->datasets.flat()[0]);
      // Holds for every part that reaches this line, since each was made with at least one operand
      // of three rows. A result that took the lone row's shape would have ny = 1.
      EXPECT_EQ(d.ny, 3) << c.what << ": the shape of the part of three rows";
      EXPECT_EQ(d.y, (Doubles{1, 2, 3})) << c.what;
      // Signals are stored row after row, so the first two elements are the two bins of row y = 1.
      EXPECT_EQ(Doubles(d.signal.begin(), d.signal.begin() + 2), row) << c.what;
    }
  }
}

// The first's lone row is used for both parts of the second, although they have different row
// counts. The order of operands does not decide the structure here: the part with more rows does,
// and so the header is the second's.
TEST_F(RunfileArith, ASingleRowIsAppliedToEveryRowOfTheOther) {
  // The detector-only first run file of one row against a second of 4 detector and 3 monitor rows.
  const KRTrunfile a = run_file("first", 1, part({{1, 2}}, {{0.5, 0.5}}, 11), std::nullopt);
  const KRTrunfile b = run_file("second", 2, part({{1, 2}, {3, 4}, {5, 6}, {7, 8}}, std::vector<Doubles>(4, {1, 1}), 21),
                                part({{2, 4}, {6, 8}, {10, 12}}, std::vector<Doubles>(3, {1, 1}), 22));
  KRTrunfile result;
  KRTstatus s;
  KRFtimes_runfile(result, a, b, s);
  ASSERT_FALSE(failed(s)) << standin::take_output();
  expect_header(result, b, "times");
  // Row by row the factors are {1, 2}: {1*1, 2*2}, {1*3, 2*4}, {1*5, 2*6}, {1*7, 2*8}.
  EXPECT_EQ(values_of(result.det_data.datasets.flat()[0]).signal, (Doubles{1, 4, 3, 8, 5, 12, 7, 16}));
  // The first has no monitors, so its detector row multiplies these too: {1*2, 2*4} = {2, 8} for
  // the first row, down to {1*10, 2*12} = {10, 24}.
  EXPECT_EQ(values_of(result.mon_data.datasets.flat()[0]).signal, (Doubles{2, 8, 6, 16, 10, 24}));
  // The effective detectors must follow the rows of the result. The lone row's workspace has one
  // entry, so a result that kept it would no longer have one detector per row.
  EXPECT_EQ(result.det_data.workspace.eff_det.L2.size(), 4);
  EXPECT_EQ(result.mon_data.workspace.eff_det.L2.size(), 3);
}

TEST_F(RunfileArith, OperandsThatCannotBeCombinedAreRefusedBeforeAnyPartIsMade) {
  const KRTdata d = uniform(2, 1, 0.5, 1);
  const KRTdata m = uniform(2, 2, 0.5, 2);
  struct Case {
    const char* what;
    KRTrunfile a, b;
    Lines lines;
  };
  const std::string invalid = F(std::string(test::kInvalidRunfile));
  const std::string second_neither = F(std::string(test::kSecondHoldsNeither));
  const std::string first_neither = F(std::string(test::kFirstHoldsNeither));
  // The cases fix the order of the tests and that none of them ends the series. Validity comes
  // first, with one message however many operands fail it, then the parts of the second, then
  // those of the first. The last case fails all three and so prints three lines in that order.
  const Case cases[] = {
      {"the first not valid", run_file("a", 1, d, m, false), run_file("b", 2, d, m), {invalid}},
      {"the second not valid", run_file("a", 1, d, m), run_file("b", 2, d, m, false), {invalid}},
      {"neither valid: one message", run_file("a", 1, d, m, false), run_file("b", 2, d, m, false), {invalid}},
      {"the second holds neither part", run_file("a", 1, d, m), run_file("b", 2, std::nullopt, std::nullopt),
       {second_neither}},
      {"the first holds neither part", run_file("a", 1, std::nullopt, std::nullopt), run_file("b", 2, d, m),
       {first_neither}},
      {"both hold neither part", run_file("a", 1, std::nullopt, std::nullopt),
       run_file("b", 2, std::nullopt, std::nullopt), {second_neither, first_neither}},
      {"every test fails", run_file("a", 1, std::nullopt, std::nullopt, false),
       run_file("b", 2, std::nullopt, std::nullopt, false), {invalid, second_neither, first_neither}},
  };
  for (const Case& c : cases) {
    KRTrunfile result;
    KRTstatus s;
    KRFdivide_runfile(result, c.a, c.b, s);
    EXPECT_TRUE(failed(s)) << c.what;
    EXPECT_EQ(printed(), c.lines) << c.what;
    expect_default(result, c.what);
  }
}

TEST_F(RunfileArith, AnEarlierErrorLeavesTwoRunFilesUncombined) {
  const KRTrunfile a = run_file("a", 1, uniform(2, 1, 0.5, 1), std::nullopt);
  KRTrunfile result;
  // The status already carries a failure on entry. The pair routine then computes nothing, prints
  // nothing and leaves a default result, unlike the routines for numbers and functions, which
  // still copy the header in that state.
  KRTstatus s = test::failed_status();
  KRFplus_runfile(result, a, a, s);
  EXPECT_EQ(printed(), Lines{});
  expect_default(result, "after an earlier error");
}

TEST_F(RunfileArith, AFailedCombinationKeepsThePartsMadeBeforeItAndGivesNoHeader) {
  // Monitors are combined first; the detectors differ in x.
  const KRTrunfile a = run_file("a", 1, uniform(2, 1, 0.5, 1), uniform(2, 2, 0.5, 2));
  // Three columns give this detector part the boundaries 0..3 against 0..2 in the first run file,
  // so the shapes cannot be matched. The monitors agree in shape and combine.
  KRTrunfile b = run_file("b", 2, part({{1, 1, 1}, {1, 1, 1}}, std::vector<Doubles>(2, {1, 1, 1}), 3),
                          uniform(2, 3, 0.5, 4));
  KRTrunfile result;
  KRTstatus s;
  KRFplus_runfile(result, a, b, s);
  EXPECT_TRUE(failed(s));
  const Lines lines = printed();
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // message is left open.
  EXPECT_EQ(lines[0].rfind("+VEMOEXC-E, ", 0), 0u) << lines[0];
  EXPECT_FALSE(KRFvalid(result));
  EXPECT_EQ(result.title.trimmed(), "title");
  ASSERT_TRUE(KRFvalid(result.mon_data));
  // 2 + 3 = 5 in all four bins. The monitors made before the failure stay in the result, so a
  // caller has to look at the status or the run file's validity, not at the parts alone.
  EXPECT_EQ(values_of(result.mon_data.datasets.flat()[0]).signal, Doubles(4, 5));
  EXPECT_FALSE(KRFvalid(result.det_data));
}

TEST_F(RunfileArith, AResultThatHeldARunFileKeepsNoneOfIt) {
  const KRTrunfile old = run_file("old", 99, uniform(3, 7, 0.5, 7), uniform(3, 8, 0.5, 8));
  const KRTrunfile det_only_run = run_file("new", 5, uniform(2, 1, 0.5, 1), std::nullopt);
  const KRTrunfile neither = run_file("none", 6, std::nullopt, std::nullopt);
  struct Case {
    const char* what;
    // std::function, because the lambdas capture the local operands and cannot become plain
    // function pointers. The captures are references, so the operands must outlive the cases.
    std::function<void(KRTrunfile&, KRTstatus&)> routine;
    bool succeeds;
  };
  const Case cases[] = {
      {"a refused pair", [&](KRTrunfile& r, KRTstatus& s) { KRFplus_runfile(r, neither, det_only_run, s); }, false},
      {"a pair of detector parts", [&](KRTrunfile& r, KRTstatus& s) { KRFplus_runfile(r, det_only_run, det_only_run, s); },
       true},
      {"a number", [&](KRTrunfile& r, KRTstatus& s) { KRFplus_runfile_scalar(r, det_only_run, 1, s); }, true},
      {"a function of a run file holding neither part",
       [&](KRTrunfile& r, KRTstatus& s) { KRFexp_runfile(r, neither, s); }, true},
  };
  for (const Case& c : cases) {
    KRTrunfile result = old;
    // A mark that no routine writes. Finding "unknown" afterwards shows that the base part was
    // reset, not just left out of the copying.
    result.base.entry_name = "kept?";
    KRTstatus s;
    c.routine(result, s);
    // Takes the refused pair's messages off the console so that they do not carry over into later
    // checks.
    printed();
    EXPECT_EQ(failed(s), !c.succeeds) << c.what;
    EXPECT_EQ(result.base.entry_name.trimmed(), "unknown") << c.what;
    // The new title depends on the case: the default "title" after the refusal, otherwise that of
    // the operand. Hence the test is for the absence of the old one.
    EXPECT_NE(result.title.trimmed(), "old") << c.what;
    // No operand in these cases holds monitors, so any found here would be the old three rows of
    // 8.
    EXPECT_FALSE(KRFvalid(result.mon_data)) << c.what;
    EXPECT_EQ(KRFcount_datasets_data(result.mon_data), 0) << c.what;
    if (!KRFvalid(result.det_data)) {
      EXPECT_EQ(KRFcount_datasets_data(result.det_data), 0) << c.what;
    } else {
      // The new detectors have two rows at L2 1, the old ones three rows at L2 7, so leftovers
      // would show in either check.
      EXPECT_EQ(values_of(result.det_data.datasets.flat()[0]).ny, 2) << c.what << ": the new detectors";
      EXPECT_EQ(L2_of(result.det_data), 1) << c.what;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A run file with a number

TEST_F(RunfileArith, NumbersKeepTheirSideOfTheOperationInBothParts) {
  using Routine = std::function<void(KRTrunfile&, const KRTrunfile&, KRTstatus&)>;
  struct Case {
    const char* what;
    double signal;
    Routine routine;
    double value, error;  // of every element, errors 0.5
  };
  // The errors follow from the derivative times 0.5. For 2 / run it is 2 / 4^2 * 0.5 = 0.0625, for
  // 2 ^ run it is 2^3 * ln 2 * 0.5 = 4 ln 2, and for run ^ 2 it is 2 * 3 * 0.5 = 3. Subtraction
  // leaves the error at 0.5 on either side, so there the sign of the value, 6 or -6, tells the
  // sides apart.
  const Case cases[] = {
      {"10 - run", 4, [](auto& r, const auto& a, auto& s) { KRFminus_scalar_runfile(r, 10, a, s); }, 6, 0.5},
      {"run - 10", 4, [](auto& r, const auto& a, auto& s) { KRFminus_runfile_scalar(r, a, 10, s); }, -6, 0.5},
      {"2 / run", 4, [](auto& r, const auto& a, auto& s) { KRFdivide_scalar_runfile(r, 2, a, s); }, 0.5, 0.0625},
      {"run / 2", 4, [](auto& r, const auto& a, auto& s) { KRFdivide_runfile_scalar(r, a, 2, s); }, 2, 0.25},
      {"2 ^ run", 3, [](auto& r, const auto& a, auto& s) { KRFpower_scalar_runfile(r, 2, a, s); }, 8,
       4 * std::numbers::ln2},
      {"run ^ 2", 3, [](auto& r, const auto& a, auto& s) { KRFpower_runfile_scalar(r, a, 2, s); }, 9, 3},
      {"10 + run", 4, [](auto& r, const auto& a, auto& s) { KRFplus_scalar_runfile(r, 10, a, s); }, 14, 0.5},
      {"run + 10", 4, [](auto& r, const auto& a, auto& s) { KRFplus_runfile_scalar(r, a, 10, s); }, 14, 0.5},
      {"3 * run", 4, [](auto& r, const auto& a, auto& s) { KRFtimes_scalar_runfile(r, 3, a, s); }, 12, 1.5},
      {"run * 3", 4, [](auto& r, const auto& a, auto& s) { KRFtimes_runfile_scalar(r, a, 3, s); }, 12, 1.5},
  };
  for (const Case& c : cases) {
    // Detectors have two rows and monitors one, so the size check below (4 or 2 elements) would
    // catch a result part built from the wrong operand part.
    const KRTrunfile a = run_file("run", 7, uniform(2, c.signal, 0.5, 1), uniform(1, c.signal, 0.5, 2));
    KRTrunfile result;
    KRTstatus s;
    c.routine(result, a, s);
    EXPECT_FALSE(failed(s)) << c.what << standin::take_output();
    expect_header(result, a, c.what);
    for (const auto& [got, rows, L2] : {std::tuple{&result.det_data, 2, 1.0}, std::tuple{&result.mon_data, 1, 2.0}}) {
      ASSERT_TRUE(KRFvalid(*got)) << c.what;
      const test::DatasetValues d = values_of(got->datasets.flat()[0]);
      ASSERT_EQ(d.signal.size(), static_cast<std::size_t>(2 * rows)) << c.what;
      for (std::size_t i = 0; i < d.signal.size(); ++i) {
        EXPECT_DOUBLE_EQ(d.signal[i], c.value) << c.what;
        EXPECT_DOUBLE_EQ(d.error[i], c.error) << c.what;
      }
      EXPECT_EQ(L2_of(*got), L2) << c.what << ": the part's own structure";
    }
  }
}

TEST_F(RunfileArith, NumbersAndFunctionsOfAnyValidRunFileEndWithItsHeader) {
  using Routine = std::function<void(KRTrunfile&, const KRTrunfile&, KRTstatus&)>;
  // A sample of the four kinds of routine: a number on the right, a number on the left, a function
  // of the values and a derivative along x.
  const Routine routines[] = {
      [](auto& r, const auto& a, auto& s) { KRFpower_runfile_scalar(r, a, 2, s); },
      [](auto& r, const auto& a, auto& s) { KRFdivide_scalar_runfile(r, 1, a, s); },
      [](auto& r, const auto& a, auto& s) { KRFtanh_runfile(r, a, s); },
      [](auto& r, const auto& a, auto& s) { KRFderiv2x_runfile(r, a, s); },
  };
  for (std::size_t k = 0; k < std::size(routines); ++k) {
    const std::string where = "routine " + std::to_string(k + 1);
    // Neither part: the header only, no message.
    const KRTrunfile neither = run_file("header only", 3, std::nullopt, std::nullopt);
    // The same result goes through the three calls below without being reset by the test, so each
    // header check also shows that the title of the previous call was replaced.
    KRTrunfile result;
    KRTstatus s;
    routines[k](result, neither, s);
    EXPECT_FALSE(failed(s)) << where;
    EXPECT_EQ(printed(), Lines{}) << where;
    expect_header(result, neither, where);
    EXPECT_FALSE(KRFvalid(result.det_data) || KRFvalid(result.mon_data)) << where;
    // Not valid: the message, and the header all the same, which the gateways then drop.
    const KRTrunfile invalid = run_file("not valid", 4, uniform(2, 1, 0.5, 1), std::nullopt, false);
    // Each call gets a status of its own, because a status that has failed stops the next routine
    // from computing.
    KRTstatus s2;
    routines[k](result, invalid, s2);
    EXPECT_TRUE(failed(s2)) << where;
    EXPECT_EQ(printed(), Lines{F(std::string(test::kInvalidRunfile))}) << where;
    // expect_header also requires the result to be valid, so after this failure the status is what
    // reports it. The validity of the result does not.
    expect_header(result, invalid, where);
    // An earlier error: nothing computed, the header copied.
    const KRTrunfile good = run_file("good", 5, uniform(2, 1, 0.5, 1), uniform(1, 1, 0.5, 2));
    KRTstatus s3 = test::failed_status();
    routines[k](result, good, s3);
    EXPECT_EQ(printed(), Lines{}) << where;
    expect_header(result, good, where);
    // The operand holds both parts, so two parts that are not valid show that the computation was
    // skipped while the header was still copied.
    EXPECT_FALSE(KRFvalid(result.det_data) || KRFvalid(result.mon_data)) << where;
  }
}

// ---------------------------------------------------------------------------------------------
// Functions

TEST_F(RunfileArith, EveryFunctionAppliesToMonitorsAsToDetectors) {
  using Routine = void (*)(KRTrunfile&, const KRTrunfile&, KRTstatus&);
  struct Case {
    const char* name;
    Routine routine;
    double (*value)(double);
    double (*slope)(double);  // the error is the slope times the operand's error, its sign kept
  };
  // The cosine's slope is given as sin s, not -sin s. At 0.5 the expected error is therefore 0.479
  // * 0.1, about 0.048, and at 4 it is -0.757 * 0.2, about -0.151.
  const Case cases[] = {
      {"log", KRFlog_runfile, [](double s) { return std::log(s); }, [](double s) { return 1 / s; }},
      {"log10", KRFlog10_runfile, [](double s) { return std::log10(s); },
       [](double s) { return 1 / (s * std::numbers::ln10); }},
      {"exp", KRFexp_runfile, [](double s) { return std::exp(s); }, [](double s) { return std::exp(s); }},
      {"sin", KRFsin_runfile, [](double s) { return std::sin(s); }, [](double s) { return std::cos(s); }},
      {"cos", KRFcos_runfile, [](double s) { return std::cos(s); }, [](double s) { return std::sin(s); }},
      {"tan", KRFtan_runfile, [](double s) { return std::tan(s); },
       [](double s) { return 1 / (std::cos(s) * std::cos(s)); }},
      {"sinh", KRFsinh_runfile, [](double s) { return std::sinh(s); }, [](double s) { return std::cosh(s); }},
      {"cosh", KRFcosh_runfile, [](double s) { return std::cosh(s); }, [](double s) { return std::sinh(s); }},
      {"tanh", KRFtanh_runfile, [](double s) { return std::tanh(s); },
       [](double s) { return 1 / (std::cosh(s) * std::cosh(s)); }},
  };
  // Values where the cosine's error is negative (sin 4 < 0) and positive.
  const Doubles det_s{0.5, 4, 1.5, 2}, mon_s{1.2, 5};
  // All signals are positive, as log and log10 need, and none is a pole of tan: 1.5 is near pi/2
  // but short of it.
  const KRTrunfile a = run_file("run", 8, part({{0.5, 4}, {1.5, 2}}, {{0.1, 0.2}, {0.3, 0.4}}, 1),
                                part({{1.2, 5}}, {{0.25, 0.5}}, 2));
  // These lists repeat the operand's signals and errors row after row, and must be changed
  // together with the parts above or the checks will compare the wrong elements.
  const Doubles det_e{0.1, 0.2, 0.3, 0.4}, mon_e{0.25, 0.5};
  for (const Case& c : cases) {
    KRTrunfile result;
    KRTstatus s;
    c.routine(result, a, s);
    EXPECT_FALSE(failed(s)) << c.name << standin::take_output();
    expect_header(result, a, c.name);
    for (const auto& [got, sv, ev, L2] :
         {std::tuple{&result.det_data, det_s, det_e, 1.0}, std::tuple{&result.mon_data, mon_s, mon_e, 2.0}}) {
      ASSERT_TRUE(KRFvalid(*got)) << c.name;
      EXPECT_EQ(L2_of(*got), L2) << c.name;
      const test::DatasetValues d = values_of(got->datasets.flat()[0]);
      ASSERT_EQ(d.signal.size(), sv.size()) << c.name;
      for (std::size_t i = 0; i < sv.size(); ++i) {
        // The tolerance is relative, and takes the absolute value because log 0.5 or cos 2, for
        // instance, is negative and would give a negative tolerance that no difference could meet.
        // The same holds for the signed errors below.
        EXPECT_NEAR(d.signal[i], c.value(sv[i]), 1e-12 * std::abs(c.value(sv[i]))) << c.name << " of " << sv[i];
        const double e = c.slope(sv[i]) * ev[i];
        EXPECT_NEAR(d.error[i], e, 1e-12 * std::abs(e)) << c.name << " error at " << sv[i];
      }
    }
  }
}

TEST_F(RunfileArith, TheDerivativesAlongXDifferentiateBothParts) {
  // Point data at x = 0..3 and a histogram of boundaries 0, 2, 4, 6 (centres 1, 3, 5).
  const auto points = [](const Doubles& s, double L2) {
    // As many x values as signals makes this point data. The histogram below has one x more than
    // signals.
    return test::monitor_data(test::rows_dataset({0, 1, 2, 3}, {1}, {s}, {Doubles(s.size(), 0.1)}), {L2}, {0});
  };
  const auto histogram = [](const Doubles& s, double L2) {
    return test::monitor_data(test::rows_dataset({0, 2, 4, 6}, {1}, {s}, {Doubles(s.size(), 0.1)}), {L2}, {0});
  };
  struct Case {
    const char* what;
    void (*routine)(KRTrunfile&, const KRTrunfile&, KRTstatus&);
    KRTdata det, mon;
    Doubles det_expected, mon_expected;
  };
  // Interior points use their neighbours: (4 - 0) / (2 - 0) = 2 and (9 - 1) / (3 - 1) = 4 for the
  // first derivative, 0 - 2*1 + 4 = 2 and 1 - 2*4 + 9 = 2 for the second. The ends are 0. For the
  // histogram the distance is between bin centres, (5 - 1) / (5 - 1) = 1. Monitors hold doubled
  // signals, so their results double and cannot be mistaken for the detectors'.
  const Case cases[] = {
      {"deriv1x of points", KRFderiv1x_runfile, points({0, 1, 4, 9}, 1), points({0, 2, 8, 18}, 2), {0, 2, 4, 0},
       {0, 4, 8, 0}},
      {"deriv2x of points", KRFderiv2x_runfile, points({0, 1, 4, 9}, 1), points({0, 2, 8, 18}, 2), {0, 2, 2, 0},
       {0, 4, 4, 0}},
      {"deriv1x of a histogram", KRFderiv1x_runfile, histogram({1, 3, 5}, 1), histogram({2, 6, 10}, 2), {0, 1, 0},
       {0, 2, 0}},
  };
  for (const Case& c : cases) {
    const KRTrunfile a = run_file("run", 9, c.det, c.mon);
    KRTrunfile result;
    KRTstatus s;
    c.routine(result, a, s);
    EXPECT_FALSE(failed(s)) << c.what << standin::take_output();
    expect_header(result, a, c.what);
    for (const auto& [got, expected, operand] : {std::tuple{&result.det_data, c.det_expected, &c.det},
                                                 std::tuple{&result.mon_data, c.mon_expected, &c.mon}}) {
      ASSERT_TRUE(KRFvalid(*got)) << c.what;
      const test::DatasetValues d = values_of(got->datasets.flat()[0]);
      ASSERT_EQ(d.signal.size(), expected.size()) << c.what;
      // An absolute tolerance, since some expected values are 0 and a relative one would shrink to
      // nothing there.
      for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(d.signal[i], expected[i], 1e-12) << c.what;
      // The end elements are set to 0 and not cut off, so the result keeps the operand's x in
      // full, for the histogram all four boundaries.
      EXPECT_EQ(d.x, values_of(operand->datasets.flat()[0]).x) << c.what << ": x kept";
    }
  }
}

TEST_F(RunfileArith, TheLogOfAMonitorOnlyRunFileHoldsMonitorsAndTheHeader) {
  // The signals 1 and e have the logarithms 0 and 1, and the error at e is 0.5 / e.
  const KRTrunfile a = run_file("monitors", 10, std::nullopt, part({{1, std::numbers::e}}, {{0.5, 0.5}}, 2));
  KRTrunfile result;
  KRTstatus s;
  KRFlog_runfile(result, a, s);
  EXPECT_FALSE(failed(s));
  EXPECT_EQ(printed(), Lines{});
  expect_header(result, a, "log");
  // The single part stays where it was: a function does not move monitors into the empty
  // detectors, as some pairings of two run files use one kind for the other.
  EXPECT_FALSE(KRFvalid(result.det_data));
  ASSERT_TRUE(KRFvalid(result.mon_data));
  const test::DatasetValues d = values_of(result.mon_data.datasets.flat()[0]);
  EXPECT_EQ(d.signal[0], 0);
  EXPECT_DOUBLE_EQ(d.signal[1], 1);
  EXPECT_DOUBLE_EQ(d.error[1], 0.5 / std::numbers::e);
}

TEST_F(RunfileArith, ADecreasingXIsRefusedByTheDerivativeAndStillGetsTheHeader) {
  const KRTrunfile a = run_file(
      "run", 12, test::monitor_data(test::rows_dataset({3, 2, 1, 0}, {1}, {{0, 1, 4, 9}}, {{1, 1, 1, 1}}), {1}, {0}),
      std::nullopt);
  KRTrunfile result;
  KRTstatus s;
  KRFderiv1x_runfile(result, a, s);
  EXPECT_TRUE(failed(s));
  const Lines lines = printed();
  ASSERT_FALSE(lines.empty());
  // Just the first line is compared, so further lines from the calling routines may follow it.
  EXPECT_EQ(lines[0], test::E("x array not monotonically increasing(KRFderiv_1_1d)"));
  EXPECT_FALSE(KRFvalid(result.det_data));
  // Unlike a failed pair, a failed function still copies the header: the result is a valid run
  // file without the detectors that could not be computed.
  expect_header(result, a, "deriv1x");
}

}  // namespace
}  // namespace vx
