// The tube bank parser: each placement's lines, plain and position sensitive, read into the bank;
// the groups line and its option; the calibration lines from the data file or the calibration file;
// the lines copied to the output data file; and the bank's messages.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console_lines.hpp"
#include "files/text_units.hpp"
#include "textformats/detector_banks_support.hpp"
#include "textformats/tube_banks.hpp"

namespace vx {
namespace {

using test::Lines;

/// A bank kind as the caller of the parser sets it.
struct Kind {
  // Selects which lines open the bank and how a group line is laid out. It also picks the branches
  // in head() and group_line() that build matching input.
  TubePlacement placement;
  // True when a pixel line follows each group line. A plain kind has no pixel line and gives its
  // detector numbers at the end of the group line itself.
  bool psd;
  std::string_view keyword;
};
constexpr Kind kGcirclePsd{TubePlacement::gcircle, true, kPsdTubeGcircle};
constexpr Kind kGcircle{TubePlacement::gcircle, false, kTubeGcircle};
constexpr Kind kPlanePsd{TubePlacement::plane, true, kPsdTubePlane};
constexpr Kind kPlane{TubePlacement::plane, false, kTubePlane};
constexpr Kind kStripPsd{TubePlacement::strip, true, kPsdTubeStrip};
constexpr Kind kStrip{TubePlacement::strip, false, kTubeStrip};
constexpr std::array kKinds{kGcirclePsd, kGcircle, kPlanePsd, kPlane, kStripPsd, kStrip};
// The kinds that can be calibrated, so the calibration file test loops over these and checks a
// plain bank separately.
constexpr std::array kPsdKinds{kGcirclePsd, kPlanePsd, kStripPsd};

// The message texts are compared with the console lines character for character, so a change of
// wording or punctuation in the parser must be repeated here.
const std::string kInconsistent = "ERROR: Inconsistency found in data file.";
const std::string kTooFewGroups = "ERROR: No. groups less than one.";
const std::string kTooManyGroups = "ERROR: No. groups in detector bank too large.";
const std::string kUnknownOption = "ERROR: Unrecognised option following number of groups.";
const std::string kNoTubes = "ERROR: No. tubes must be > 0 for all entries.";
const std::string kNoPixels = "ERROR: No. pixels must be non-zero for all entries.";
const std::string kTooManyTubes = "ERROR: No. tubes in detector bank too large.";
const std::string kNegative = "ERROR: Check diameter, length, gas pressure, wall thickness and dead time > 0.";

/// The second line of every message of an unnamed bank.
std::string bank_line(const Kind& kind) {
  // Five spaces part the keyword from the bracketed text. A named bank's line, spelled out in
  // TubeValuesMustNotBeNegative, has six spaces before "Bank name:".
  return "  Detector bank type: " + std::string(kind.keyword) + "     (bank name not supplied)";
}
Lines message(const Kind& kind, const std::string& text) { return {text, bank_line(kind)}; }
// Adds the offending input line as a third console line. When the file ends too early there is no
// such line to show, and those tests expect just the first two.
Lines inconsistency(const Kind& kind, const std::string& line) {
  return {kInconsistent, bank_line(kind), "  Line: " + line};
}

// Takes the first list by value, so the caller's list stays unchanged and calls can be nested to
// build a file from left to right.
Lines joined(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// The lines before the groups line: the placement's, the code and the tube values.
Lines head(const Kind& kind) {
  // These lines are valid for the kind, so a test that appends one bad line knows that the failure
  // comes from that line. The plain and position-sensitive kinds of a placement share them.
  Lines lines;
  switch (kind.placement) {
    case TubePlacement::gcircle:
      lines = {"4 -90 30"};
      break;
    case TubePlacement::plane:
      lines = {"5 1 2", "0 1 0", "0 0 1"};
      break;
    case TubePlacement::strip:
      lines = {"3 45"};
      break;
  }
  // "3" is the code. The six values after it are diameter 0.5, length 1, gas pressure 10, wall
  // thickness 0.25, offset 5 and dead time 2, in the order the parser reads them.
  return joined(lines, {"3", "0.5 1 10 0.25 5 2"});
}

/// A group line of the kind; a plain kind's numbers its tubes from the given detector number.
std::string group_line(const Kind& kind, std::int32_t tubes, std::int32_t first_det_no = 100) {
  // A plane group has three values after the tube count: shift, first and step, here 0, 1 and 0.5.
  // The other placements have no shift and give just first and step, here 10 and 5.
  std::string line = std::to_string(tubes) + (kind.placement == TubePlacement::plane ? " 0 1 0.5" : " 10 5");
  // The detector number step is fixed at 1. For example, 2 tubes of a plain great circle kind give
  // "2 10 5 100 1".
  if (!kind.psd) line += " " + std::to_string(first_det_no) + " 1";
  return line;
}
// Four pixels, detector numbers rising by 10 from the given one, and zero for both the first
// parameter and its step.
std::string pixel_line(std::int32_t first_det_no) { return "4 " + std::to_string(first_det_no) + " 10 0 0"; }

/// The lines of groups of the given tubes, with a calibration line "k 1" for tube k of the bank
/// when asked.
Lines groups_of(const Kind& kind, const std::vector<std::int32_t>& tubes, bool calibration_lines) {
  Lines lines;
  // Counts tubes across the whole bank and is not reset for a new group, so the value in a
  // calibration line shows which tube of the bank it belongs to.
  std::int32_t k = 0;
  for (std::size_t g = 0; g < tubes.size(); ++g) {
    // Detector numbers start 100000 apart: group 0 at 100, group 1 at 100100. The different starts
    // make a group's lines distinguishable from its neighbours' in the copied output.
    const auto first = static_cast<std::int32_t>(100 + 100000 * g);
    lines.push_back(group_line(kind, tubes[g], first));
    // A plain kind gets neither a pixel line nor calibration lines, whatever the caller asked for.
    if (!kind.psd) continue;
    lines.push_back(pixel_line(first));
    // With tubes {2, 1} this writes "1 1" and "2 1" after the first pixel line and "3 1" after the
    // second. The flag sits in the loop condition, so nothing is written when it is false.
    for (std::int32_t t = 0; calibration_lines && t < tubes[g]; ++t) lines.push_back(std::to_string(++k) + " 1");
  }
  return lines;
}

// Fields a case leaves out of its expected group are compared at their defaults, so a parser that
// fills in a field the line did not give is caught too.
void expect_group(const TubeGroup& got, const TubeGroup& want) {
  EXPECT_EQ(got.tubes, want.tubes);
  EXPECT_DOUBLE_EQ(got.first, want.first);
  EXPECT_DOUBLE_EQ(got.step, want.step);
  EXPECT_DOUBLE_EQ(got.shift, want.shift);
  EXPECT_EQ(got.arrangement, want.arrangement);
  EXPECT_DOUBLE_EQ(got.arrangement_value, want.arrangement_value);
  // Comparing the tuples as one checks these fields for exact equality. A mismatch in one of them
  // fails the single expectation without naming the field.
  EXPECT_EQ(std::tie(got.pixels, got.first_det_no, got.det_no_step, got.first_param, got.param_step),
            std::tie(want.pixels, want.first_det_no, want.det_no_step, want.first_param, want.param_step));
}

// Placement, psd and keyword are not compared, because parse() sets them before the parser runs.
void expect_bank(const TubeBank& got, const TubeBank& want) {
  const std::array got_reals{got.distance, got.azimuth, got.polar, got.diameter, got.length,
                             got.gas_pressure, got.wall_thickness, got.offset, got.dead_time};
  const std::array want_reals{want.distance, want.azimuth, want.polar, want.diameter, want.length,
                              want.gas_pressure, want.wall_thickness, want.offset, want.dead_time};
  // The index in the failure text follows the order of the arrays above: 0 is the distance, 3 the
  // diameter, 8 the dead time. Both arrays must keep the same order.
  for (std::size_t i = 0; i < got_reals.size(); ++i) EXPECT_DOUBLE_EQ(got_reals[i], want_reals[i]) << "value " << i;
  EXPECT_EQ(got.origin, want.origin);
  EXPECT_EQ(got.stacking, want.stacking);
  EXPECT_EQ(got.tube, want.tube);
  EXPECT_EQ(got.code, want.code);
  EXPECT_EQ(got.calibrated, want.calibrated);
  // Guards the indexing of want.groups below. A fatal failure here leaves just this helper, so the
  // calling test still goes on to its next statement.
  ASSERT_EQ(got.groups.size(), want.groups.size());
  for (std::size_t g = 0; g < got.groups.size(); ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    expect_group(got.groups[g], want.groups[g]);
  }
  // Calibration rows are compared exactly, all four values of each, with zeros where a line gave
  // fewer.
  EXPECT_EQ(got.calibration, want.calibration);
}

class TubeParseTest : public test::BankTest {
 protected:
  TubeParseTest() : BankTest("tube_parse") {}

  /// Opens the data file (and a calibration file when given) with an output data file unless told
  /// otherwise, closing the files of an earlier case first, and parses them as a bank of the kind;
  /// the console lines go to `console`.
  bool parse(const Kind& kind, const Lines& data, const Lines* calibration = nullptr, const std::string& name = "",
             bool output = true) {
    // Several cases run in one test, so units still open from the last case are closed before new
    // files are opened.
    for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u) KRFclose_unit(u);
    // Clears the unit numbers so that none carries over, for example a calibration file's unit
    // into a case that has no calibration file.
    call_.data_unit = call_.calibration_unit = call_.output_unit = 0;
    open(data, calibration, output);
    // Starts from default values, so that groups and calibration rows of an earlier case cannot
    // make this one pass or fail. The three assignments below must come after it.
    bank = TubeBank{};
    bank.placement = kind.placement;
    bank.psd = kind.psd;
    bank.keyword = kind.keyword;
    // The lambda passed to read() captures nothing and reaches the bank through this static
    // pointer, so the pointer has to be set before the call.
    parsed_ = &bank;
    return read([](BankCall& call) { return PARSE_TUBE_BANK(call, *parsed_); }, name);
  }

  // The result of the latest parse() call. The next call replaces it, so a test must check it
  // before parsing again.
  TubeBank bank;

 private:
  // Static so that a lambda without captures can use it. Each parse() points it at the bank of the
  // running fixture.
  static inline TubeBank* parsed_ = nullptr;
};

TEST_F(TubeParseTest, EachKindReadsItsLayout) {
  struct Case {
    Kind kind;
    Lines data;
    TubeBank want;
    Lines output{};  // empty: every line copied as read
  };
  // Besides the layouts, the rows pin some less obvious results: a pixel count of -2 is kept with
  // its sign, 1.5 tubes become 2, and detector numbers 100.4 and 9.5 become 100 and 10. The plain
  // great circle bank with "2 calibrated" stays uncalibrated and keeps its "! groups" comment in
  // the output.
  const Case cases[] = {
      // Comment lines before a position-sensitive groups line are not copied; blank lines are.
      {kGcirclePsd,
       {"! great circle", "4 -90 30", "", "3", "0.5 1 10 0.25 5 2", "! groups", "", "2", "3 10 5", "4 100 10 7 2",
        "1 -20 0", "-2 200 1 0 0"},
       {.distance = 4, .azimuth = -90, .polar = 30, .code = 3, .diameter = 0.5, .length = 1, .gas_pressure = 10,
        .wall_thickness = 0.25, .offset = 5, .dead_time = 2,
        .groups = {{.tubes = 3, .first = 10, .step = 5, .pixels = 4, .first_det_no = 100, .det_no_step = 10,
                    .first_param = 7, .param_step = 2},
                   {.tubes = 1, .first = -20, .step = 0, .pixels = -2, .first_det_no = 200, .det_no_step = 1}}},
       {"! great circle", "4 -90 30", "", "3", "0.5 1 10 0.25 5 2", "", "2", "3 10 5", "4 100 10 7 2", "1 -20 0",
        "-2 200 1 0 0"}},
      {kGcircle,
       {"4 -90 30", "3", "0.5 1 10 0.25 5 2", "! groups", "2 calibrated", "3 10 5 100 10", "1 -20 0 200 1"},
       {.distance = 4, .azimuth = -90, .polar = 30, .code = 3, .diameter = 0.5, .length = 1, .gas_pressure = 10,
        .wall_thickness = 0.25, .offset = 5, .dead_time = 2,
        .groups = {{.tubes = 3, .first = 10, .step = 5, .first_det_no = 100, .det_no_step = 10},
                   {.tubes = 1, .first = -20, .step = 0, .first_det_no = 200, .det_no_step = 1}}}},
      // The vectors are kept as written; a negative offset and a zero dead time are accepted.
      {kPlanePsd,
       {"5 1 2", "0 1 0", "0 0 1", "2", "0.5 1 10 0.25 -5 0", "1", "2 0.5 1 0.25", "4 100 10 7 2"},
       {.origin = {5, 1, 2}, .stacking = {0, 1, 0}, .tube = {0, 0, 1}, .code = 2, .diameter = 0.5, .length = 1,
        .gas_pressure = 10, .wall_thickness = 0.25, .offset = -5, .dead_time = 0,
        .groups = {{.tubes = 2, .first = 1, .step = 0.25, .shift = 0.5, .pixels = 4, .first_det_no = 100,
                    .det_no_step = 10, .first_param = 7, .param_step = 2}}}},
      {kPlane,
       {"5 1 2", "0 1 0", "0 0 1", "2", "0.5 1 10 0.25 -5 0", "1", "2 0.5 1 -0.25 100 10"},
       {.origin = {5, 1, 2}, .stacking = {0, 1, 0}, .tube = {0, 0, 1}, .code = 2, .diameter = 0.5, .length = 1,
        .gas_pressure = 10, .wall_thickness = 0.25, .offset = -5, .dead_time = 0,
        .groups = {{.tubes = 2, .first = 1, .step = -0.25, .shift = 0.5, .first_det_no = 100, .det_no_step = 10}}}},
      {kStripPsd,
       {"3 45", "3", "0.5 1 10 0.25 5 2", "2", "2 30 5", "4 100 10 7 2", "1.5 -30 -5 ARC 12", "1 300 1 0 0"},
       {.distance = 3, .azimuth = 45, .code = 3, .diameter = 0.5, .length = 1, .gas_pressure = 10,
        .wall_thickness = 0.25, .offset = 5, .dead_time = 2,
        .groups = {{.tubes = 2, .first = 30, .step = 5, .pixels = 4, .first_det_no = 100, .det_no_step = 10,
                    .first_param = 7, .param_step = 2},
                   {.tubes = 2, .first = -30, .step = -5, .arrangement = StripArrangement::arc,
                    .arrangement_value = 12, .pixels = 1, .first_det_no = 300, .det_no_step = 1}}}},
      {kStrip,
       {"3 45", "3", "0.5 1 10 0.25 5 2", "1", "2 30 5 100.4 9.5 debye 7.5"},
       {.distance = 3, .azimuth = 45, .code = 3, .diameter = 0.5, .length = 1, .gas_pressure = 10,
        .wall_thickness = 0.25, .offset = 5, .dead_time = 2,
        .groups = {{.tubes = 2, .first = 30, .step = 5, .arrangement = StripArrangement::debye,
                    .arrangement_value = 7.5, .first_det_no = 100, .det_no_step = 10}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.keyword));
    // Stops the whole test at the first kind that fails, since the bank and output checks below
    // would say nothing useful after a failed parse.
    ASSERT_TRUE(parse(c.kind, c.data));
    EXPECT_EQ(console, Lines{});
    expect_bank(bank, c.want);
    // An empty expected output stands for an unchanged copy, so just the case whose comment line
    // is dropped has to spell its output out.
    EXPECT_EQ(output_lines(), c.output.empty() ? c.data : c.output);
  }
}

// Guards against a loss of precision on the way in. A value such as 10.3 that passed through a
// float would no longer equal the double 10.3.
TEST_F(TubeParseTest, ValuesAreTheDoublesNearestToTheirText) {
  ASSERT_TRUE(parse(kGcircle, {"12345.6 -90.3 30.7", "3", "0.0254 1.1 10.3 0.00085 5.6 2.3", "1",
                               "3 10.1 5.7 100 10"}));
  EXPECT_EQ(console, Lines{});
  // Vectors compare their elements with ==, which is stricter than EXPECT_DOUBLE_EQ in
  // expect_bank(), where a difference of up to 4 units in the last place passes.
  EXPECT_EQ((std::vector<double>{bank.distance, bank.azimuth, bank.polar, bank.diameter, bank.length, bank.gas_pressure,
                                 bank.wall_thickness, bank.offset, bank.dead_time}),
            (std::vector<double>{12345.6, -90.3, 30.7, 0.0254, 1.1, 10.3, 0.00085, 5.6, 2.3}));
  ASSERT_EQ(bank.groups.size(), 1u);
  EXPECT_EQ((std::vector<double>{bank.groups[0].first, bank.groups[0].step}), (std::vector<double>{10.1, 5.7}));
}

TEST_F(TubeParseTest, GroupsLine) {
  struct Case {
    Kind kind;
    std::string line;
    Lines console;  // empty: parsed
    std::size_t groups = 0;
    bool calibrated = false;
  };
  // The number is judged before the option: "201 extra" is reported as too many groups, not as an
  // unknown option. The option may be shortened, quoted or in either case. "3cal" is no integer,
  // and 3000000000 is beyond the 32-bit limit of 2147483647, so both count as inconsistencies and
  // not as a bad number of groups.
  const Case cases[] = {
      {kGcirclePsd, "0", message(kGcirclePsd, kTooFewGroups)},
      {kPlane, "0", message(kPlane, kTooFewGroups)},
      {kPlanePsd, "-1 cal", message(kPlanePsd, kTooFewGroups)},
      {kStripPsd, "201", message(kStripPsd, kTooManyGroups)},
      {kGcircle, "201 extra", message(kGcircle, kTooManyGroups)},
      {kGcirclePsd, "3 extra", message(kGcirclePsd, kUnknownOption)},
      {kStripPsd, "3 calibrate", {}, 3, true},
      {kGcirclePsd, "3 cal", {}, 3, true},
      {kPlanePsd, "3, CAL", {}, 3, true},
      {kStripPsd, "3 \"Calibrated\" and more", {}, 3, true},
      {kGcirclePsd, "3", {}, 3, false},
      {kPlanePsd, "  3", {}, 3, false},
      // A plain bank's groups line has no option: what follows the number is not read.
      {kGcircle, "3 calibrated", {}, 3, false},
      {kStrip, "3 extra", {}, 3, false},
      {kGcirclePsd, "x", inconsistency(kGcirclePsd, "x")},
      {kPlane, "three", inconsistency(kPlane, "three")},
      {kPlanePsd, "3cal", inconsistency(kPlanePsd, "3cal")},
      {kStripPsd, "3000000000 cal", inconsistency(kStripPsd, "3000000000 cal")},
      {kStrip, "-2147483649", inconsistency(kStrip, "-2147483649")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.keyword) + " [" + c.line + "]");
    // Parentheses matter here: they make c.groups elements of value 2, while braces would make a
    // list of two numbers. Failing cases have 0 groups, so their file ends with the groups line
    // under test.
    const std::vector<std::int32_t> tubes(c.groups, 2);
    const Lines data = joined(joined(head(c.kind), {c.line}), groups_of(c.kind, tubes, c.calibrated));
    // A case is expected to parse exactly when it lists no console lines, so success and silence
    // are checked together.
    EXPECT_EQ(parse(c.kind, data), c.console.empty());
    EXPECT_EQ(console, c.console);
    if (!c.console.empty()) continue;
    EXPECT_EQ(bank.groups.size(), c.groups);
    EXPECT_EQ(bank.calibrated, c.calibrated);
    // Two tubes in each group need one row each, so 3 calibrated groups give 6 rows.
    EXPECT_EQ(bank.calibration.size(), c.calibrated ? 2 * c.groups : 0U);
    // The data has no comment line before the groups line and calibrates from its own lines, so
    // the output must match the input in full, spacing included, as in "  3".
    EXPECT_EQ(output_lines(), data);
  }
}

TEST_F(TubeParseTest, CalibrationFileRebuildsGroupsLineAndFollowsEachPixelLine) {
  const std::vector<std::int32_t> tubes(12, 2);
  // The comment at the head of the calibration file takes index 0, so the line for tube k sits at
  // index k.
  Lines calibration{"! calibration"};
  std::vector<std::array<double, 4>> rows;
  for (std::int32_t k = 1; k <= 24; ++k) {
    calibration.push_back(std::to_string(k) + " 1");
    // A line "k 1" gives two of the four values, and the remaining two are read as zero.
    rows.push_back({static_cast<double>(k), 1, 0, 0});
  }
  for (const Kind& kind : kPsdKinds) {
    SCOPED_TRACE(std::string(kind.keyword));
    // The groups line has no option. The calibration file alone makes the bank calibrated.
    const Lines data = joined(joined(head(kind), {"! not copied", "", "12"}), groups_of(kind, tubes, false));
    ASSERT_TRUE(parse(kind, data, &calibration));
    EXPECT_EQ(console, Lines{});
    EXPECT_TRUE(bank.calibrated);
    EXPECT_EQ(bank.calibration, rows);
    // The rebuilt groups line pads the number to eight columns before the option: "12" takes six
    // spaces, and "1" in the next test takes seven. The comment before the groups line is dropped
    // and the blank line stays.
    Lines want = joined(head(kind), {"", "12      calibrated"});
    // Index of the next calibration line to expect, starting past the comment. Group g takes
    // indices 1 + 2g and 2 + 2g, so the twelfth group ends at 24, the last line.
    std::size_t next = 1;
    for (std::size_t g = 0; g < tubes.size(); ++g) {
      const auto first = static_cast<std::int32_t>(100 + 100000 * g);
      want = joined(want, {group_line(kind, 2), pixel_line(first)});
      // The leading comment is copied when the first tube's line is looked for, so it lands after
      // the first pixel line and not before the groups.
      if (g == 0) want.push_back(calibration[0]);
      want = joined(want, {calibration[next], calibration[next + 1]});
      next += 2;
    }
    EXPECT_EQ(output_lines(), want);
  }
  // A plain bank is never calibrated.
  const Lines plain = joined(joined(head(kPlane), {"1"}), groups_of(kPlane, {2}, false));
  ASSERT_TRUE(parse(kPlane, plain, &calibration));
  // The calibration file is given in this call as well, yet it neither calibrates the plain bank
  // nor adds lines to the output.
  EXPECT_FALSE(bank.calibrated);
  EXPECT_TRUE(bank.calibration.empty());
  EXPECT_EQ(output_lines(), plain);
}

TEST_F(TubeParseTest, CalibrationFileStandsInForTheDataFileLines) {
  // The blank line between the two rows gives no row of its own, but it is copied to the output.
  const Lines calibration{"1 2", "", "3 4 5"};
  // The data file has calibration lines of its own. They are read past, one for each tube, and the
  // 9s appear neither in the rows nor in the output, nor does the remark between them.
  const Lines data =
      joined(head(kGcirclePsd), {"1 calibrated", "2 10 5", pixel_line(100), "9 9 9 9", "! remark", "9 9"});
  ASSERT_TRUE(parse(kGcirclePsd, data, &calibration));
  EXPECT_EQ(console, Lines{});
  EXPECT_EQ(bank.calibration, (std::vector<std::array<double, 4>>{{1, 2, 0, 0}, {3, 4, 5, 0}}));
  // The groups line is rebuilt with padding even though the data file already had the option.
  EXPECT_EQ(output_lines(),
            joined(head(kGcirclePsd), {"1       calibrated", "2 10 5", pixel_line(100), "1 2", "", "3 4 5"}));
  // The same without an output data file.
  ASSERT_TRUE(parse(kGcirclePsd, data, &calibration, "", false));
  EXPECT_EQ(console, Lines{});
  EXPECT_EQ(bank.calibration.size(), 2U);

  // The second tube's line is missing from the data file, then from the calibration file.
  const Lines short_data = joined(head(kGcirclePsd), {"1 cal", "2 10 5", pixel_line(100), "9 9"});
  // The data file must still hold a line for each tube although its values go unused: with two
  // tubes and a single "9 9" the parse fails.
  EXPECT_FALSE(parse(kGcirclePsd, short_data, &calibration));
  EXPECT_EQ(console, (Lines{kInconsistent, bank_line(kGcirclePsd)}));
  const Lines one_line{"1 2"};
  // Here the data file is complete and the calibration file ends after the first tube. The message
  // is the same as for a short data file.
  EXPECT_FALSE(parse(kGcirclePsd, data, &one_line));
  EXPECT_EQ(console, (Lines{kInconsistent, bank_line(kGcirclePsd)}));
}

TEST_F(TubeParseTest, CalibrationLinesOfTheDataFile) {
  // A single letter is enough for the option. Three tubes need three rows, and the remark and the
  // blank line between them do not count as rows.
  const Lines data = joined(head(kPlanePsd), {"1 c", "3 0 1 0.5", pixel_line(100), "0.5", "! remark", "",
                                              "1 2 3 4 5 6 7 8 9 10 11 12", "1, 2; 3 ! three"});
  ASSERT_TRUE(parse(kPlanePsd, data));
  EXPECT_EQ(console, Lines{});
  // A lone 0.5 is filled up with zeros, twelve numbers are cut to the first four, and "1, 2; 3 !
  // three" shows commas and semicolons as separators and a trailing comment ending the values.
  EXPECT_EQ(bank.calibration, (std::vector<std::array<double, 4>>{{0.5, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 0}}));
  EXPECT_EQ(output_lines(), data);
}

TEST_F(TubeParseTest, CalibratedBankHoldsAtMostTenThousandTubes) {
  struct Case {
    std::vector<std::int32_t> tubes;
    bool calibrated;
    bool ok;
  };
  // The limit applies to the sum over the groups: 9999 + 1 passes and 9999 + 2 does not. It holds
  // for calibrated banks, as 10001 tubes without the option are accepted.
  const Case cases[] = {
      {{10001}, true, false},
      {{10001}, false, true},
      {{9999, 1}, true, true},
      {{9999, 2}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tubes.back()) + (c.calibrated ? " calibrated" : ""));
    const std::string groups = std::to_string(c.tubes.size()) + (c.calibrated ? " cal" : "");
    // The failing cases have calibration lines for all their tubes too, so the message can come
    // from the limit and not from a file that ends early.
    const Lines data = joined(joined(head(kStripPsd), {groups}), groups_of(kStripPsd, c.tubes, c.calibrated));
    EXPECT_EQ(parse(kStripPsd, data), c.ok);
    EXPECT_EQ(console, c.ok ? Lines{} : message(kStripPsd, kTooManyTubes));
  }
}

TEST_F(TubeParseTest, TubeValuesMustNotBeNegative) {
  // Diameter, length, gas pressure, wall thickness, offset, dead time; only the offset may be negative.
  for (std::size_t i = 0; i <= 6; ++i) {
    std::array<std::string, 6> values{"0", "0", "0", "0", "0", "0"};
    if (i < values.size()) values[i] = "-1";
    const std::string line =
        values[0] + " " + values[1] + " " + values[2] + " " + values[3] + " " + values[4] + " " + values[5];
    SCOPED_TRACE(line);
    const Lines data = {"5 0 0", "0 1 0", "0 0 1", "3", line, "1", "1 0 1 0.5 100 1"};
    // Index 4 is the offset, which may be -1. Index 6 is the line of zeros, which passes because
    // the check refuses negative values and not zero, although the message says "> 0".
    const bool ok = i == 4 || i == 6;
    EXPECT_EQ(parse(kPlane, data, nullptr, "front"), ok);
    // The one test with a bank name, so it also pins the second message line of a named bank.
    EXPECT_EQ(console, ok ? Lines{} : (Lines{kNegative, "  Detector bank type: TUBE_PLANE      Bank name: front"}));
  }
}

TEST_F(TubeParseTest, GroupsNeedTubesAndPixels) {
  struct Case {
    Kind kind;
    Lines group;
    Lines console;
  };
  // The count is checked after rounding: 0.4 tubes become 0 and give the message for no tubes, not
  // an inconsistency. Plain kinds have no pixel count, so the pixel cases use position-sensitive
  // kinds.
  const Case cases[] = {
      {kGcirclePsd, {"0 10 5", pixel_line(100)}, message(kGcirclePsd, kNoTubes)},
      {kGcircle, {"-1 10 5 100 1"}, message(kGcircle, kNoTubes)},
      {kPlane, {"0 0 1 0.5 100 1"}, message(kPlane, kNoTubes)},
      {kStripPsd, {"0.4 10 5", pixel_line(100)}, message(kStripPsd, kNoTubes)},
      {kStrip, {"-2 10 5 100 1"}, message(kStrip, kNoTubes)},
      {kPlanePsd, {"2 0 1 0.5", "0 100 1 0 0"}, message(kPlanePsd, kNoPixels)},
      {kStripPsd, {"2 10 5", "0 100 1 0 0"}, message(kStripPsd, kNoPixels)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.keyword) + " [" + c.group[0] + "]");
    EXPECT_FALSE(parse(c.kind, joined(joined(head(c.kind), {"1"}), c.group)));
    EXPECT_EQ(console, c.console);
  }
}

TEST_F(TubeParseTest, StripGroupLines) {
  struct Case {
    Kind kind;
    std::string line;
    bool ok;
    // Left at its defaults in the failing cases, where it is not looked at.
    TubeGroup want{};
  };
  using enum StripArrangement;
  // The pixel line of a position-sensitive group gives one pixel numbered from 100.
  const Case cases[] = {
      {kStripPsd, "2 30 5", true, {.tubes = 2, .first = 30, .step = 5, .first_det_no = 100, .det_no_step = 1}},
      {kStripPsd, "2 30 5   ! remark", true, {.tubes = 2, .first = 30, .step = 5, .first_det_no = 100, .det_no_step = 1}},
      {kStripPsd, "2 30 5 plane 5", true,
       {.tubes = 2, .first = 30, .step = 5, .arrangement_value = 5, .first_det_no = 100, .det_no_step = 1}},
      {kStripPsd, "2 30 5 Arc -10", true,
       {.tubes = 2, .first = 30, .step = 5, .arrangement = arc, .arrangement_value = -10, .first_det_no = 100,
        .det_no_step = 1}},
      {kStripPsd, "2,30,5 DSTRIP 3", true,
       {.tubes = 2, .first = 30, .step = 5, .arrangement = dstrip, .arrangement_value = 3, .first_det_no = 100,
        .det_no_step = 1}},
      {kStripPsd, "2 30 5 debye 7.5 ! remark", true,
       {.tubes = 2, .first = 30, .step = 5, .arrangement = debye, .arrangement_value = 7.5, .first_det_no = 100,
        .det_no_step = 1}},
      {kStripPsd, "2.5 30 5", true, {.tubes = 3, .first = 30, .step = 5, .first_det_no = 100, .det_no_step = 1}},
      {kStripPsd, "2 30 5 PLANES 5", false},
      {kStripPsd, "2 30 5 ARC", false},
      {kStripPsd, "2 30 5 ARC x", false},
      {kStripPsd, "2 30 5 + 3", false},
      {kStripPsd, "2 30 5 7", false},
      {kStripPsd, "2 30", false},
      {kStripPsd, "2 30 x", false},
      // Numbers of tubes that no 32-bit integer holds.
      {kStripPsd, "1e10 30 5", false},
      {kStripPsd, "-1e10 30 5", false},
      {kStripPsd, "1e999 30 5", false},
      // A plain group rounds its detector numbers too.
      {kStrip, "2 30 5 7.5 -2.5", true, {.tubes = 2, .first = 30, .step = 5, .first_det_no = 8, .det_no_step = -3}},
      {kStrip, "2 30 5 -2147483648 1 plane 0.5", true,
       {.tubes = 2, .first = 30, .step = 5, .arrangement_value = 0.5, .first_det_no = -2147483648, .det_no_step = 1}},
      {kStrip, "2 30 5 100", false},
      {kStrip, "2 30 5 2147483648 1", false},
      {kStrip, "2 30 5 100 -3e9", false},
      {kStrip, "2 30 5 100 1 DEBYE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.keyword) + " [" + c.line + "]");
    Lines data = joined(head(c.kind), {"1", c.line});
    // Supplies the detector number 100 and step 1 that the cases expect. They leave the pixel
    // count out, so the 1 given here has to equal the default of TubeGroup.
    if (c.kind.psd) data.push_back("1 100 1 0 0");
    EXPECT_EQ(parse(c.kind, data), c.ok);
    if (!c.ok) {
      // Counts that no 32-bit integer holds, such as 1e10, are reported with the line like any
      // unreadable value, not as a wrong number of tubes.
      EXPECT_EQ(console, inconsistency(c.kind, c.line));
      continue;
    }
    EXPECT_EQ(console, Lines{});
    ASSERT_EQ(bank.groups.size(), 1U);
    expect_group(bank.groups[0], c.want);
  }
}

TEST_F(TubeParseTest, EndOfFileAnywhereIsAnInconsistencyWithoutALine) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(std::string(kind.keyword));
    // Position-sensitive kinds are calibrated here, so that the cuts also fall between a pixel
    // line and its calibration lines and between two calibration lines.
    const Lines full = joined(joined(head(kind), {kind.psd ? "2 cal" : "2"}), groups_of(kind, {2, 1}, kind.psd));
    // The full file must parse first. Otherwise the failures below could come from a bad line and
    // not from the cut.
    ASSERT_TRUE(parse(kind, full));
    // n is the number of lines kept, from 0, an empty file, up to all but the last line.
    for (std::size_t n = 0; n < full.size(); ++n) {
      SCOPED_TRACE("after line " + std::to_string(n));
      EXPECT_FALSE(parse(kind, Lines(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n))));
      // Two lines, without "  Line:", because the parser ran out of input and has no line to
      // blame.
      EXPECT_EQ(console, (Lines{kInconsistent, bank_line(kind)}));
    }
  }
}

// In many cases the missing number stands alone on the next line, as with "4 -90" followed by
// "30". A reader that carried on across line ends would accept it, so the test holds each line to
// its own values.
TEST_F(TubeParseTest, MissingValueIsNotTakenFromTheNextLine) {
  struct Case {
    Kind kind;
    Lines data;
    std::string line;  // the line shown
  };
  const std::string values = "0.5 1 10 0.25 5 2";
  // Not every count is rounded: the code "3.5" is refused because it is read as an integer, unlike
  // the tube count of a strip group.
  const Case cases[] = {
      {kGcirclePsd, {"4 -90", "30", "3", values, "1", "1 10 5", pixel_line(100)}, "4 -90"},
      {kPlane, {"5 0 0", "0 1", "0 0 1 0", "3", values, "1", "1 0 1 0.5 100 1"}, "0 1"},
      {kStrip, {"3", "45", "3", values, "1", "1 10 5 100 1"}, "3"},
      {kGcircle, {"4 -90 30", "3.5", values, "1", "1 10 5 100 1"}, "3.5"},
      {kPlanePsd, joined(head(kPlanePsd), {"1", "1 0 1", "0.5", pixel_line(100)}), "1 0 1"},
      {kStripPsd, {"3 45", "3", "0.5 1 10 0.25 5", "2", "1", "1 10 5", pixel_line(100)}, "0.5 1 10 0.25 5"},
      {kGcirclePsd, joined(head(kGcirclePsd), {"1", "1 10 5", "4 100 10 0", "0"}), "4 100 10 0"},
      {kGcircle, joined(head(kGcircle), {"1", "1 10 5 100", "1"}), "1 10 5 100"},
      // Integers beyond the 32-bit range.
      {kGcirclePsd, joined(head(kGcirclePsd), {"1", "1 10 5", "4 3000000000 1 0 0"}), "4 3000000000 1 0 0"},
      {kPlane, joined(head(kPlane), {"1", "2147483648 0 1 0.5 100 1"}), "2147483648 0 1 0.5 100 1"},
      // A calibration line that gives no real.
      {kGcirclePsd, joined(head(kGcirclePsd), {"1 cal", "1 10 5", pixel_line(100), "x 1"}), "x 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.keyword) + " [" + c.line + "]");
    EXPECT_FALSE(parse(c.kind, c.data));
    // The line shown must be the one that lacks the value, not the line after it.
    EXPECT_EQ(console, inconsistency(c.kind, c.line));
  }
}

}  // namespace
}  // namespace vx
