// Detector diagnosis on integrated runs: the two-bank fixture meeting every reason, inputs that give
// alike results, the refusals, the hard mask's forward scan, small runs for the rules of the tests,
// the bank wrappers' own refusal, and the vanadium normalisation number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "diagnosis_support.hpp"
#include "runfile/runfile_normalisation.hpp"
#include "runfile/runfile_reduction.hpp"
#include "runfile/runfile_reduction_support.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::F;
using test::Ints;
using test::kNaN;
// Used as a data integral in one small case, where dividing it by its vanadium gives an infinite
// ratio that must stay out of the median.
constexpr double kInf = std::numeric_limits<double>::infinity();
using test::Lines;
using test::printed;
using Change = std::function<void(test::DiagInputs&)>;

// The tests compare printed() with an exact list of lines, so an unexpected message fails a test
// as surely as a missing one.
class Diagnosis : public testing::StandinTest {};

/// The workspace number of the run's row (0-based).
double& workspace(KRTrunfile& r, Index row) {
  // The reference reaches into the run's first dataset, so assigning to it edits the run in place.
  // In the two-bank fixture row 0 is workspace 10 and row 21, the last, is workspace 38.
  return r.det_data.datasets.flat()[0].y.flat()[static_cast<std::size_t>(row)];
}

/// A run of n rows all of the integral, workspaces 1 to n.
KRTrunfile flat_run(std::size_t n, double value) {
  Doubles y(n);
  std::iota(y.begin(), y.end(), 1.0);
  // The error is 1 whatever the integral. The numbering 1 to n differs from the fixture's 10 to
  // 38, so a refusal over the row count has to come before one over the workspace numbers.
  return test::integrated_run(Doubles(n, value), Doubles(n, 1), y);
}

/// A run of n rows of two x bins each.
KRTrunfile two_bin_run(std::size_t n) {
  // Starts from a flat run for its validity marks and its single dataset, and then replaces that
  // dataset.
  KRTrunfile r = flat_run(n, 1);
  Doubles y(n);
  std::iota(y.begin(), y.end(), 1.0);
  // The three x boundaries 0, 1 and 2 give two bins, so a row no longer holds one single integral.
  // This is what the diagnosis refuses as not linear.
  r.det_data.datasets.flat()[0] = test::dataset_of({0, 1, 2}, y, test::Rows(n, {1, 1}), test::Rows(n, {1, 1}));
  return r;
}

/// A valid bank map of the row counts and first rows as given, over the spectra 1 to `spectra`.
KRTmap map_from(const Ints& total_spec, const Ints& spec_ind, std::int32_t spectra) {
  // The banks are numbered 1, 2 and so on, one for each count. The first rows may be fewer than
  // the counts, or point outside the rows, because neither list is checked here.
  Ints work_no(total_spec.size()), spec_no(static_cast<std::size_t>(spectra));
  std::iota(work_no.begin(), work_no.end(), 1);
  std::iota(spec_no.begin(), spec_no.end(), 1);
  KRTstatus s;
  KRTmap m;
  // Creating the fields must succeed even for counts and first rows that do not fit, otherwise the
  // refusals could not show that the diagnosis itself finds the fault.
  KRFcreate_fields(m, test::map_fields({work_no, total_spec, spec_ind, spec_no}), s);
  EXPECT_FALSE(failed(s));
  return m;
}

// ---------------------------------------------------------------------------------------------
// The two-bank fixture

TEST_F(Diagnosis, TheTwoBankFixtureMeetsEveryReason) {
  const test::DiagInputs in = test::fixture_inputs();
  // Taken by value before the diagnosis, so that the comparison at the end would show a change
  // made to the first vanadium run.
  const std::vector<test::DatasetValues> before = test::values_of(in.van1.det_data);
  const test::DiagOutcome got = in.run();
  const test::DiagOutcome want = test::fixture_outcome();
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(got.valid && got.arrays);
  EXPECT_EQ(got.mask, want.mask) << "12.7 is listed as 12";
  EXPECT_EQ(got.reason, want.reason);
  EXPECT_EQ(got.run_tag, want.run_tag);
  // The expected values come from harmonic means, medians and square roots worked out in the
  // support header, so rounding may differ in the last bits. The mask, reasons and tags are
  // integers and are compared exactly.
  EXPECT_TRUE(test::near(got.value, want.value));
  EXPECT_TRUE(test::near(got.value_error, want.value_error));
  EXPECT_EQ(test::values_of(in.van1.det_data), before) << "the runs given are not changed";
}

// Each case applies two changes to two fresh copies of the fixture and requires equal outcomes. An
// empty change leaves that side as the plain fixture.
TEST_F(Diagnosis, AlikeInputsGiveAlikeResults) {
  // The row numbers 1 to 22, for a map whose only bank covers the whole run.
  const Ints all = [] {
    Ints k(test::kFixtureRows.size());
    std::iota(k.begin(), k.end(), 1);
    return k;
  }();
  struct Case {
    const char* what;
    Change a, b;
    bool b_differs;  // b gives another result than the fixture, so that a's likeness tells
  };
  // In the first case a limit of 0.1 must act as the fixture's 10 does. The cases of an input not
  // valid against none show that the diagnosis looks at the validity mark and not only at whether
  // a pointer was given.
  const Case cases[] = {
      {"ratio_percent 10 and 0.1", [](auto&) {}, [](auto& in) { in.p.ratio_percent = 0.1; }, false},
      {"a single bank of all rows and no bank map",
       [&](auto& in) {
         // Without a bank map the rows are judged as one bank. The medians then run over the rows
         // of both fixture banks, so the outcome is no longer that of the fixture.
         in.banks = test::map_of({{1, all}});
       },
       [](auto& in) { in.with_banks = false; }, true},
      {"a bank map not valid and none", [](auto& in) { KRFclear_valid(in.banks); },
       [](auto& in) { in.with_banks = false; }, true},
      {"a second vanadium run not valid and none", [](auto& in) { in.van2.base.valid = false; },
       [](auto& in) { in.with_van2 = false; }, true},
      {"a hard mask not valid and none", [](auto& in) { KRFclear_valid(in.hard_mask); },
       [](auto& in) { in.with_hard_mask = false; }, true},
      {"a third run not valid and none", [](auto& in) { in.third.base.valid = false; },
       [](auto& in) { in.with_third = false; }, true},
      {"the second run's workspace numbers are not compared", [](auto& in) { workspace(in.van2, 3) = 999; },
       [](auto&) {}, false},
      {"the three numbers and ratio_spare are not used",
       [](auto& in) {
         // The fixture sets these to 7, 8, 9 and 99, so a use of them anywhere in the diagnosis
         // would be likely to show here.
         in.p.unused = {0, 0, 0};
         in.p.ratio_spare = -1;
       },
       [](auto&) {}, false},
      {"the data run's errors are not used",
       [](auto& in) {
         // The data test's error bar comes from the integral itself: workspace 35 has 5000 and
         // expects an error built on sqrt(5000). Were the stored errors used, three bars of 1e6
         // would cover its excess and the row would be kept.
         for (double& e : in.data.det_data.datasets.flat()[0].error.flat()) e = 1e6;
       },
       [](auto&) {}, false},
  };
  const test::DiagOutcome fixture = test::fixture_inputs().run();
  for (const Case& c : cases) {
    // Built anew for each case, because a change edits the runs, maps and parameters in place and
    // would otherwise carry over into the next one.
    test::DiagInputs a = test::fixture_inputs(), b = test::fixture_inputs();
    c.a(a);
    c.b(b);
    const test::DiagOutcome got = a.run();
    EXPECT_EQ(got, b.run()) << c.what;
    // Where b_differs is false this ties the outcome to the fixture itself, so both sides cannot
    // go wrong in the same way unnoticed.
    EXPECT_EQ(got != fixture, c.b_differs) << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

// Each case spoils the inputs of the fixture, which is otherwise accepted, and expects exactly the
// listed message, a failed status and a result reset to its default.
TEST_F(Diagnosis, RefusalsLeaveTheDefaultMaskAndNoArrays) {
  const Ints bank2 = {14, 15, 16, 17, 18, 19, 20, 21, 22};
  struct Case {
    const char* what;
    Change change;
    Lines lines;
  };
  // The returned change captures both lists by copy, since it runs later, in the loop, when a list
  // written in the call itself no longer exists.
  auto twice = [](const Ints& first, const Ints& second) {
    return [=](test::DiagInputs& in) { in.banks = test::map_of({{1, first}, {2, second}}); };
  };
  const Ints bank1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  Ints bank1_twice = bank1;
  // Row 2 is replaced by a second row 1. The bank keeps its 13 entries, all within rows 1 to 22,
  // so the repeated row is the only thing to refuse.
  bank1_twice[1] = 1;
  const Case cases[] = {
      {"a spectrum twice in one bank",
       twice(bank1_twice, bank2),
       {F("Spectra appears twice in same bank or another bank(KRFdiag_runfile)")}},
      {"a spectrum in two banks",
       twice(bank1, {14, 15, 16, 17, 18, 19, 20, 21, 5}),
       {F("Spectra appears twice in same bank or another bank(KRFdiag_runfile)")}},
      {"a spectrum twice, before any run is looked at",
       [&](auto& in) {
         // Both the map and the data run are now unusable. Only the message about the map may
         // appear, which fixes the order: banks are checked before a run is read.
         twice(bank1_twice, bank2)(in);
         in.data.det_data.datasets.release();
       },
       {F("Spectra appears twice in same bank or another bank(KRFdiag_runfile)")}},
      {"a data run of two datasets",
       [](auto& in) { in.data = test::with_two_datasets(in.data); },
       {F("run det_data datasets not properly rebinned,(getlinearsignalerror)")}},
      {"a data run without datasets",
       [](auto& in) { in.data.det_data.datasets.release(); },
       {E("there must be data in datasets element(getlinearsignalerror)")}},
      {"a data run of an empty datasets array",
       [](auto& in) { in.data.det_data.datasets.allocate({0}); },
       {E("there must be data in datasets element(getlinearsignalerror)")}},
      {"a data run of two x bins",
       [](auto& in) { in.data = two_bin_run(test::kFixtureRows.size()); },
       {F("run dataset signal/error array not linear,(getlinearsignalerror)")}},
      {"a data run of fewer errors than integrals",
       [](auto& in) {
         // Three errors stand against 22 integrals, so reading them row by row would run past the
         // end of the error array.
         KRTstatus s;
         KRFallocDims(in.data.det_data.datasets.flat()[0].error, {1, 3}, s);
       },
       {E("signal, error, x and y arrays of dataset_2d do not agree in size (getlinearsignalerror)")}},
      {"a first vanadium run of other rows",
       [](auto& in) { in.van1 = flat_run(21, 1000); },
       {F("data run and first vanadium run not commensurate,(KRFdiag_runfile)")}},
      {"a first vanadium run of another workspace",
       [](auto& in) { workspace(in.van1, 21) = 39; },
       {F("data run and first vanadium workspace numbers not commensurate,(KRFdiag_runfile)")}},
      {"a NaN workspace number in both runs",
       [](auto& in) {
         // A NaN is unequal even to itself, so setting the same row in both runs still counts as
         // two different workspaces.
         workspace(in.van1, 4) = kNaN;
         workspace(in.data, 4) = kNaN;
       },
       {F("data run and first vanadium workspace numbers not commensurate,(KRFdiag_runfile)")}},
      {"a first vanadium run without datasets",
       [](auto& in) { in.van1.det_data.datasets.release(); },
       {E("there must be data in datasets element(getlinearsignalerror)")}},
      {"a second vanadium run of other rows",
       [](auto& in) { in.van2 = flat_run(23, 1000); },
       {F("data run and second vanadium run not commensurate,(KRFdiag_runfile)")}},
      {"a second vanadium run of two datasets",
       [](auto& in) { in.van2 = test::with_two_datasets(in.van2); },
       {F("run det_data datasets not properly rebinned,(getlinearsignalerror)")}},
      {"a third run of other rows",
       [](auto& in) { in.third = flat_run(3, 1); },
       {F("data run and third run not commensurate,(KRFdiag_runfile)")}},
      {"a third run of two x bins",
       [](auto& in) { in.third = two_bin_run(22); },
       {F("run dataset signal/error array not linear,(getlinearsignalerror)")}},
      {"a bank past the last row",
       [](auto& in) {
         // Bank 2 takes 10 rows from row 14 and so ends at row 23, one past the last. The map
         // covers 23 spectra, so it is consistent in itself and only the run is too short for it.
         in.banks = map_from({13, 10}, {1, 14}, 23);
       },
       {F("bank 2 of 10 rows from row 14 reaches outside rows 1 to 22,(KRFdiag_runfile)")}},
      {"a bank before the first row",
       [](auto& in) {
         // Rows count from 1, so a first row of 0 lies before the run even though the bank's 13
         // rows would end at row 12.
         in.banks = map_from({13, 9}, {0, 14}, 22);
       },
       {F("bank 1 of 13 rows from row 0 reaches outside rows 1 to 22,(KRFdiag_runfile)")}},
      {"a bank of fewer than no rows",
       [](auto& in) {
         // A negative count has to be refused by itself: row 14 less one row stays below row 22,
         // so a check of the end alone would let it pass.
         in.banks = map_from({13, -1}, {1, 14}, 22);
       },
       {F("bank 2 of -1 rows from row 14 reaches outside rows 1 to 22,(KRFdiag_runfile)")}},
      {"a bank map of fewer first rows than banks",
       [](auto& in) {
         // Two counts with one first row: bank 2 has no starting row to read.
         in.banks = map_from({13, 9}, {1}, 22);
       },
       {F("bank map total_spec and spec_ind of different lengths,(KRFdiag_runfile)")}},
      {"a workspace number beyond 32 bits",
       [](auto& in) {
         // 3e9 is above 2147483647, the largest 32-bit signed integer, and the mask holds such
         // integers. Both runs get the number, otherwise they would be refused earlier for having
         // different workspaces.
         workspace(in.van1, 0) = 3e9;
         workspace(in.data, 0) = 3e9;
       },
       {F("data run workspace numbers beyond 32 bits,(KRFdiag_runfile)")}},
  };
  for (const Case& c : cases) {
    test::DiagInputs in = test::fixture_inputs();
    c.change(in);
    // A result that holds an earlier diagnosis.
    DiagResult result;
    KRTstatus earlier;
    test::fixture_inputs().run(result, earlier);
    // Confirms that there is something to reset. With an empty result the comparison below would
    // pass even if a refusal left the result untouched.
    ASSERT_TRUE(KRFvalid(result.mask));
    KRTstatus status;
    // The default outcome is a mask not valid, no entries and none of the four arrays allocated,
    // so nothing of the earlier diagnosis may remain.
    EXPECT_EQ(in.run(result, status), test::DiagOutcome{}) << c.what;
    EXPECT_TRUE(failed(status)) << c.what;
    // Compares the whole output of this case, so a refusal may not be followed by a second message
    // from a later step.
    EXPECT_EQ(printed(), c.lines) << c.what;
  }
  // A status that holds an error already: nothing is diagnosed.
  DiagResult result;
  // The inputs are good here and only the status is not. No message is expected, since the error
  // was raised before the call.
  KRTstatus status = test::failed_status();
  EXPECT_EQ(test::fixture_inputs().run(result, status), test::DiagOutcome{});
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Diagnosis, ReleaseReturnsTheResultToTheDefault) {
  DiagResult result;
  KRTstatus status;
  test::fixture_inputs().run(result, status);
  ASSERT_TRUE(KRFvalid(result.mask));
  result.release(status);
  EXPECT_EQ(test::outcome_of(result), test::DiagOutcome{});
  // The outcome holds only the mask's entries, so this adds that the array itself is gone and not
  // merely empty, unlike after a diagnosis that finds no bad row.
  EXPECT_FALSE(result.mask.mask_array.associated());
  EXPECT_FALSE(failed(status));
}

// ---------------------------------------------------------------------------------------------
// The hard mask

TEST_F(Diagnosis, TheHardMaskIsMatchedByOneForwardScan) {
  // The mask entries are looked up in turn, and each search begins after the row matched last.
  // With rows 1 to 5 and entries 3, 1, 4, the 3 matches row 3, the 1 is not found in rows 4 and 5
  // and leaves the scan in place, and the 4 then matches row 4. With 4, 2 the second search covers
  // row 5 only, so workspace 2 stays good although it is listed.
  struct Case {
    const char* what;
    Doubles y;
    Ints entries, bad;
  };
  const Doubles rows = {1, 2, 3, 4, 5};
  // In the truncation cases 2.7 becomes 2 and -1.5 becomes -1. Rounding down would make the latter
  // -2, so the pair of entries -1 and -2 tells the two conversions apart.
  const Case cases[] = {
      {"entries in row order", rows, {2, 4}, {2, 4}},
      {"an entry before the previous match is skipped", rows, {4, 2}, {4}},
      {"an absent entry is skipped and the next goes on", rows, {2, 9, 4}, {2, 4}},
      {"a skipped entry leaves the scan where it was", rows, {3, 1, 4}, {3, 4}},
      {"a repeated entry finds no row past the last", rows, {5, 5}, {5}},
      {"no entry matches", rows, {9}, {}},
      {"an empty hard mask", rows, {}, {}},
      {"workspace numbers truncated toward zero", {1, 2.7, 3, -1.5, 5}, {2, -1}, {2, -1}},
      {"a number truncated toward zero, not down", {1, 2.7, 3, -1.5, 5}, {-2}, {}},
  };
  for (const Case& c : cases) {
    test::DiagInputs in;
    in.data = test::integrated_run(Doubles(c.y.size(), 1000), Doubles(c.y.size(), 30), c.y);
    // With the same run as data and vanadium, each ratio is 1000 / 1000 = 1. Under the lenient
    // limits no other test rejects a row, so what is found comes from the hard mask.
    in.van1 = in.data;
    in.hard_mask = test::mask_of(c.entries);
    in.with_hard_mask = true;
    in.p = test::lenient_parameters();
    const test::DiagOutcome got = in.run();
    EXPECT_EQ(got.mask, c.bad) << c.what;
    EXPECT_EQ(got.reason, Ints(c.bad.size(), kReasonHardMask)) << c.what;
    // Tag 1 or 2 names the vanadium run that rejected a row. The hard mask, the third run, the
    // ratio test and the data test leave 0.
    EXPECT_EQ(got.run_tag, Ints(c.bad.size(), 0)) << c.what;
    EXPECT_EQ(got.value, Doubles(c.bad.size(), 0)) << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

// Finding nothing is a success and must be distinguishable from a refusal: the mask is valid and
// its array exists with no entries, where a refusal leaves neither.
TEST_F(Diagnosis, NoBadRowGivesAValidEmptyMaskAndEmptyArrays) {
  test::DiagInputs in;
  in.data = flat_run(4, 1000);
  in.van1 = in.data;
  in.p = test::lenient_parameters();
  DiagResult result;
  KRTstatus status;
  const test::DiagOutcome got = in.run(result, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(got.valid);
  EXPECT_TRUE(result.mask.mask_array.associated());
  EXPECT_EQ(result.mask.mask_array.size(), 0);
  EXPECT_TRUE(got.arrays);
  // Sizes are not negative, so a sum of 0 means that the four arrays are each empty, while the
  // line above requires them to be allocated.
  EXPECT_EQ(result.reason.size() + result.value.size() + result.value_error.size() + result.run_tag.size(), 0);
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// The rules of the tests on small runs of one bank

TEST_F(Diagnosis, SmallRunsFollowTheRulesOfTheTests) {
  struct Case {
    const char* what;
    Doubles w1, data, w2;  // no second run when w2 is empty
    // Applied on top of the lenient limits, so a case sets only the limits it is about.
    std::function<void(DiagParameters&)> limits;
    // These lists have one entry per row, 0 for a good one, while a diagnosis lists bad rows only.
    // The reasons appear as numbers: 2 is a zero, 6 too high against a median, 8 the ratio of the
    // vanadium runs.
    Ints reason, run_tag;
    Doubles value;
    const KRTmap* banks = nullptr;
  };
  // One bank of two rows from row 2, that is rows 2 and 3. Of the four rows it is used with, the
  // zero in row 1 and the NaN in row 4 lie outside it and so pass untested.
  const KRTmap middle_rows = map_from({2}, {2}, 3);
  // For the infinite ratio, the finite ones 1, 1, 3, 3 have the lower middle value 1, so both 3s
  // exceed the factor 2. Counting the infinity would move the median to 3 and nothing would fail.
  // In the next case the ratios 1, 2, 3, 4.1 have the lower middle value 2, and 4.1 / 2 = 2.05
  // fails. The upper middle value 3 or the mean 2.5 would keep that row.
  const Case cases[] = {
      {"every row rejected before a median keeps its reason and its tag",
       {0, 0, 0},
       {1, 1, 1},
       {},
       [](auto& p) { p.van_zero = true; },
       {2, 2, 2},
       {1, 1, 1},
       {0, 0, 0}},
      {"rows no bank covers are not tested",
       {0, 1000, 1000, kNaN},
       {1000, 1000, 1000, 1000},
       {},
       [](auto& p) { p.van_zero = p.data_zero = true; },
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       &middle_rows},
      {"a vanadium zero left good has ratio 0, kept without data_zero",
       {1000, 0, 1000},
       {1000, 1000, 1000},
       {},
       [](auto&) {},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0}},
      {"... and rejected with it, tag 0",
       {1000, 0, 1000},
       {1000, 1000, 1000},
       {},
       [](auto& p) { p.data_zero = true; },
       {0, 2, 0},
       {0, 0, 0},
       {0, 0, 0}},
      {"no good non-zero ratio: nothing fails the factor test",
       {1000, 1000, 1000},
       {0, 0, 0},
       {},
       [](auto& p) { p.data_factor = 0; },
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0}},
      {"... and with data_zero its zeros fail",
       {1000, 1000, 1000},
       {0, 0, 0},
       {},
       [](auto& p) {
         // A factor of 0 would reject any positive excess, but with only zero ratios there is no
         // median to compare with. The rows fail by data_zero alone.
         p.data_factor = 0;
         p.data_zero = true;
       },
       {2, 2, 2},
       {0, 0, 0},
       {0, 0, 0}},
      {"a NaN ratio never fails the data test",
       {1000, 1000, 1000},
       {1000, kNaN, 1000},
       {},
       [](auto& p) { p.data_factor = 0; },
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0}},
      {"a NaN ratio takes no part in the median: the other rows are judged as without it",
       {1000, 1000, 1000, 1000, 1000},
       {kNaN, 1000, 1000, 5000, 1000},
       {},
       [](auto& p) { p.data_factor = 2; },
       {0, 0, 0, 6, 0},
       {0, 0, 0, 0, 0},
       {0, 0, 0, 5, 0}},
      {"... nor an infinite one",
       {1000, 1000, 1000, 1000, 1000},
       {kInf, 1000, 1000, 3000, 3000},
       {},
       [](auto& p) { p.data_factor = 2; },
       {0, 0, 0, 6, 6},
       {0, 0, 0, 0, 0},
       {0, 0, 0, 3, 3}},
      {"the data test's median is the lower middle ratio",
       {1000, 1000, 1000, 1000},
       {1000, 2000, 3000, 4100},
       {},
       [](auto& p) { p.data_factor = 2; },
       {0, 0, 0, 6},
       {0, 0, 0, 0},
       {0, 0, 0, 2.05}},
      {"the second run rejects with tag 2 only rows the first passed",
       {0, 1000, 1000},
       {1, 1, 1},
       {0, 0, 1000},
       [](auto& p) { p.van_zero = true; },
       {2, 2, 0},
       {1, 2, 0},
       {0, 0, 0}},
      {"a 0/0 vanadium ratio is never rejected, a ratio out of the band is",
       {1000, 0, 1000, 1000},
       {1000, 1000, 1000, 1000},
       {1000, 0, 1000, 1100},
       [](auto& p) { p.ratio_percent = 5; },
       {0, 0, 0, 8},
       {0, 0, 0, 0},
       {0, 0, 0, 1.1}},
      {"... and that row's ratio R of 0 fails with data_zero",
       {1000, 0, 1000, 1000},
       {1000, 1000, 1000, 1000},
       {1000, 0, 1000, 1100},
       [](auto& p) {
         // Row 4 has the vanadium ratio 1100 / 1000 = 1.1 against a median of 1, outside 5
         // percent. Row 2 is 0 / 0, passes that test, and is then caught by data_zero because its
         // data ratio counts as 0.
         p.ratio_percent = 5;
         p.data_zero = true;
       },
       {0, 2, 0, 8},
       {0, 0, 0, 0},
       {0, 0, 0, 1.1}},
      {"ratio_percent 0 rejects only a negative normalised ratio",
       {1000, 1000, 1000, 1000},
       {1, 1, 1, 1},
       {1000, 3000, 1000, -500},
       [](auto& p) {
         // The vanadium ratios are 1, 3, 1 and -0.5 with a median of 1. Even the 3 is kept, so a
         // limit of 0 does not mean a band of no width.
         p.ratio_percent = 0;
         // The lenient lower limit is 0. Lowering it lets the second run's -500 / 1000 = -0.5 past
         // the second median pass, so that the row reaches the ratio test and gets reason 8 with
         // tag 0.
         p.van_med_low2 = -1e30;
       },
       {0, 0, 0, 8},
       {0, 0, 0, 0},
       {0, 0, 0, -0.5}},
  };
  for (const Case& c : cases) {
    test::DiagInputs in;
    Doubles y(c.w1.size());
    std::iota(y.begin(), y.end(), 1.0);
    const Doubles errors(c.w1.size(), 30);
    in.data = test::integrated_run(c.data, errors, y);
    in.van1 = test::integrated_run(c.w1, errors, y);
    // An empty w2 leaves van2 unset and its flag false, so the case runs with the first vanadium
    // run alone.
    if (!c.w2.empty()) {
      in.van2 = test::integrated_run(c.w2, errors, y);
      in.with_van2 = true;
    }
    if (c.banks != nullptr) {
      in.banks = *c.banks;
      in.with_banks = true;
    }
    in.p = test::lenient_parameters();
    c.limits(in.p);
    const test::DiagOutcome got = in.run();
    Ints reason, run_tag;
    Doubles value;
    // Spreads the list of bad rows over all rows. The index k moves on only when the mask entry
    // equals the row's workspace number: with a mask of {4} the first three rows get 0 and the
    // fourth takes entry 0. This relies on unique workspaces and a mask in row order; an entry out
    // of order would stall k and show up as missing reasons.
    for (std::size_t i = 0, k = 0; i < c.reason.size(); ++i) {
      const bool bad = k < got.mask.size() && got.mask[k] == static_cast<std::int32_t>(y[i]);
      reason.push_back(bad ? got.reason[k] : 0);
      run_tag.push_back(bad ? got.run_tag[k] : 0);
      value.push_back(bad ? got.value[k] : 0);
      k += bad ? 1 : 0;
    }
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_EQ(run_tag, c.run_tag) << c.what;
    EXPECT_TRUE(test::near(value, c.value)) << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// A workspace that its mask left without spectra

/// Twelve detectors (spectra 3 to 14), spectrum 9 hot: remapped into pairs of spectra, workspace k
/// of spectra 2k + 1 and 2k + 2, so that the hot one is in workspace 4.
class DiagnosisOfRemappedPairs : public test::PopulatedRunTest {
 protected:
  // Calls the set-up of RunfileTest directly and then writes its own run, because the hot spectrum
  // has to be in the description before the raw file is written from it.
  void SetUp() override {
    RunfileTest::SetUp();
    description = test::small_run(2, 12);
    // Spectrum 9 is 2 * 4 + 1, the first of workspace 4's pair, which is why the test expects that
    // workspace to be rejected.
    description.hot = {9};
    raw_file = write_run("KST00012.RAW", description);
    write_instrument_files(description.L1, description.ei);
  }

  /// The run populated, remapped into the pairs with both spectra of workspace 1 masked, and
  /// integrated along x.
  KRTrunfile integrated_pairs() {
    test::Groups pairs;
    // Workspace 1 takes spectra 3 and 4, and workspace 6 takes 13 and 14, so the six pairs use up
    // the twelve detectors.
    for (std::int32_t w = 1; w <= 6; ++w) pairs.push_back({w, {2 * w + 1, 2 * w + 2}});
    test::write_object_file(path("pairs.nxs"), test::map_of(pairs), "map");
    // Masks both spectra of workspace 1. Masking just one would leave the workspace with a
    // spectrum and an ordinary integral instead of a NaN.
    std::ofstream(path("first.msk")) << "3\n4\n";
    standin::take_output();
    KRTrunfile run = populated_run();
    KRTstatus status;
    KRFremap_runfile(run,
                     source_of({{path("pairs.nxs"), "detmapfile", "undefined"},
                                {path("first.msk"), "detmaskfile", "undefined"}}),
                     status);
    KRTrunfile integrated;
    KRFintegrate_x_det_runfile(integrated, run, {kNaN, kNaN}, status);
    // Drops what the preparation printed, so that the test's final check of printed() concerns the
    // diagnosis only.
    standin::take_output();
    EXPECT_FALSE(failed(status));
    return integrated;
  }
};

// The empty workspace's integral is NaN. It is not rejected by the data test, and the other rows of
// its bank are judged as they are when it holds a normal value: the hot workspace is found.
TEST_F(DiagnosisOfRemappedPairs, AWorkspaceOfNoSpectraLeavesTheOthersDiagnosed) {
  test::DiagInputs in;
  in.data = integrated_pairs();
  // A reference into the inputs, not a copy: the values written through it later are what the
  // second diagnosis reads.
  KRTdataset_2d& d = in.data.det_data.datasets.flat()[0];
  ASSERT_EQ(d.ny(), 6);
  // The test rests on this NaN. If the integration gave a number here, the first diagnosis would
  // no longer cover an empty workspace.
  ASSERT_TRUE(std::isnan(d.signal(0, 0))) << "workspace 1 holds no spectrum";
  // The vanadium takes over the data run's workspace numbers, since a first vanadium run with
  // other numbers is refused.
  const Doubles y(d.y.flat().begin(), d.y.flat().end());
  // Equal vanadium integrals make the ratios proportional to the data, so only differences in the
  // data can reject a row.
  in.van1 = test::integrated_run(Doubles(6, 1000), Doubles(6, 30), y);  // a flat vanadium
  in.p = test::lenient_parameters();
  in.p.data_factor = 3;
  in.p.data_nsigma = 3;
  const test::DiagOutcome with_nan = in.run();
  EXPECT_EQ(with_nan.mask, Ints{4});
  EXPECT_EQ(with_nan.reason, Ints{kReasonMedianHigh});
  // Gives workspace 1 the integral and error of workspace 2. The second diagnosis then has six
  // ordinary rows and must reject the same one.
  d.signal(0, 0) = d.signal(0, 1);
  d.error(0, 0) = d.error(0, 1);
  const test::DiagOutcome with_value = in.run();
  EXPECT_EQ(with_value.mask, with_nan.mask);
  EXPECT_EQ(with_value.reason, with_nan.reason);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Diagnosis, BankWrappersRefuseArraysOfOtherLengths) {
  const Doubles three(3, 1000), two(2, 1000), ratios(3, 1);
  // A plain array of bool, since std::vector<bool> packs its elements and offers no pointer to
  // bool for the Vec to refer to.
  std::unique_ptr<bool[]> good = std::make_unique<bool[]>(3);
  std::fill_n(good.get(), 3, true);
  std::vector<std::int32_t> reason(3), run_tag(3);
  std::vector<double> value(3), value_error(3);
  const DiagRows rows{Vec<bool>(good.get(), 3), reason, value, value_error, run_tag};
  // In each call one array has two elements where the others have three, so the length check has
  // to take in the arrays beside the rows and not just the rows themselves.
  const std::function<void(KRTstatus&)> calls[] = {
      [&](KRTstatus& s) { KRFbank_test_van_integrals(two, three, rows, 1, test::lenient_parameters(), nullptr, s); },
      [&](KRTstatus& s) { KRFbank_test_van_ratio(three, three, two, three, rows, 10, 0, nullptr, s); },
      [&](KRTstatus& s) { KRFbank_test_data_integrals(ratios, two, rows, true, 2, 3, nullptr, s); },
  };
  for (const auto& call : calls) {
    KRTstatus status;
    call(status);
    EXPECT_EQ(printed(), Lines{F("per-row arrays of different lengths,(KRFdiag_runfile)")});
    EXPECT_TRUE(failed(status));
  }
  // The refusal must come before any row is judged: the good flags and the reasons are still as
  // they were set up.
  EXPECT_TRUE(std::all_of(good.get(), good.get() + 3, [](bool g) { return g; }));
  EXPECT_EQ(reason, std::vector<std::int32_t>(3, 0));
}

// ---------------------------------------------------------------------------------------------
// The vanadium normalisation number

VanadiumLimits lenient_limits() { return test::lenient_parameters(); }

TEST_F(Diagnosis, MonovanIsTheMedianOfTheGoodIntegrals) {
  struct Case {
    const char* what;
    Doubles integrals;
    std::function<void(VanadiumLimits&)> limits;
    double result;
  };
  // For 1, 2, 3, 4 the lower middle value is 2, where a mean of the middle pair would give 2.5. In
  // the last case the median of the five integrals is 3, and 100 / 3 is above the limit 4. Without
  // that row the median of the remaining four is again 2, so it has to be taken anew after the
  // rejection.
  const Case cases[] = {
      {"1, 2, 3 and 4 give 2", {1, 2, 3, 4}, [](auto&) {}, 2},
      {"a NaN never reaches the median", {kNaN, 1, 2, 3, 4}, [](auto&) {}, 2},
      {"zeros count without van_zero", {0, 0, 1, 2, 3}, [](auto&) {}, 1},
      {"and are left out with it", {0, 0, 1, 2, 3}, [](auto& l) { l.van_zero = true; }, 2},
      {"a rejected integral leaves the median", {1, 2, 3, 4, 100}, [](auto& l) { l.van_med_high = 4; }, 2},
  };
  for (const Case& c : cases) {
    VanadiumLimits limits = lenient_limits();
    c.limits(limits);
    // The workspace numbers are all 1: the result is a single median over the run, for which they
    // need not differ.
    const KRTrunfile run =
        test::integrated_run(c.integrals, Doubles(c.integrals.size(), 1), Doubles(c.integrals.size(), 1));
    // Not a possible answer of any case, so a call that succeeds without setting the result is
    // noticed.
    double result = -1;
    KRTstatus status;
    KRFmonovan_runfile(run, limits, result, status);
    EXPECT_FALSE(failed(status)) << c.what;
    // Compared exactly, because the result is one of the integrals given and not an average.
    EXPECT_EQ(result, c.result) << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Diagnosis, MonovanRefusalsGiveZero) {
  struct Case {
    const char* what;
    KRTrunfile run;
    Lines lines;
  };
  // A copy with its datasets released, prepared ahead because the table takes finished runs and
  // not changes.
  KRTrunfile none = flat_run(3, 1);
  none.det_data.datasets.release();
  const Case cases[] = {
      {"no row passes",
       test::integrated_run({kNaN, kNaN}, {1, 1}, {1, 2}),
       {E("no workspace of the vanadium run passes the vanadium tests (KRFmonovan_runfile)")}},
      {"two datasets",
       test::with_two_datasets(flat_run(3, 1)),
       {F("run det_data datasets not properly rebinned,(getlinearsignalerror)")}},
      {"no dataset", none, {E("there must be data in datasets element(getlinearsignalerror)")}},
      {"two x bins", two_bin_run(3), {F("run dataset signal/error array not linear,(getlinearsignalerror)")}},
  };
  for (const Case& c : cases) {
    // Starts at a value other than 0, so the 0 expected after a refusal must have been written by
    // the call.
    double result = 7;
    KRTstatus status;
    KRFmonovan_runfile(c.run, lenient_limits(), result, status);
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(printed(), c.lines) << c.what;
  }
  double result = 7;
  // With an error already in the status the result is still set to 0, although the run is good and
  // no message is printed.
  KRTstatus status = test::failed_status();
  KRFmonovan_runfile(flat_run(3, 1), lenient_limits(), result, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(printed(), Lines{});
}

}  // namespace
}  // namespace vx
