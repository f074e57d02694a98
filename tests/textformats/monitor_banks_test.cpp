// Monitor and dummy banks: the records they make, the lines they copy, and every refusal with its
// console lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "textformats/detector_banks.hpp"
#include "textformats/detector_banks_support.hpp"

namespace vx {
namespace {

using test::Lines;

using Numbers = std::vector<std::int32_t>;

// Runs the monitor and dummy bank readers on short lists of input lines and checks three results
// side by side: the columns of the detector table, the console lines, and the lines copied to the
// output file. A test puts its lines in place with open(), or with again() when it needs another
// round, and then calls read() with the reader and an optional bank name. The table, the units and
// the call data outlive a read, so a further round in the same test has to go through again()
// first.
class MonitorBanks : public test::BankTest {
 protected:
  MonitorBanks() : BankTest("monitor_banks") {}

  /// The bank's records are the whole table: only the number column counts the records, so a
  /// table whose number column alone is long enough has no room left.
  void leave_free(std::int32_t n) { table.det_no.resize(static_cast<std::size_t>(kMaxDetectorRecords - n)); }

  /// A fresh bank: every unit closed, the table emptied, the files open on the lines.
  void again(const Lines& lines, bool output = true) {
    // Closing the units comes before open(), so that files of the previous round do not stay
    // connected while the next ones are opened.
    for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u) KRFclose_unit(u);
    call_.data_unit = call_.calibration_unit = call_.output_unit = 0;
    // Dropping the rows also removes the padding that leave_free() put in the number column;
    // otherwise the next round would start with a full table.
    table.truncate(0);
    open(lines, nullptr, output);
  }
};

// Second console line of a monitor refusal when no name was given. Whole lines are compared, so
// the blanks count: five follow MONITOR here, while the form with a name has six.
const std::string kMonitorLine = "  Detector bank type: MONITOR     (bank name not supplied)";
// First console line when a monitor's lines are missing or cannot be read. A full table and a
// failed copy have messages of their own.
const std::string kInconsistent = "ERROR: Inconsistency found in data file.";

TEST_F(MonitorBanks, MonitorRecordFromItsThreeLines) {
  // The comment and the blank line are passed over as data but still reach the copy. The data
  // lines are distance and number, then the code, then six values; the seventh value, 99, is not
  // used.
  open({"! before", "-1.5, 7", "", "5", "0.1 0.2 0.3 4 5 6 99"});
  ASSERT_TRUE(read(READ_MONITOR, "m1"));
  EXPECT_EQ(console, Lines{});
  ASSERT_EQ(table.size(), 1);
  const DetectorRecord r = table.row(0);
  EXPECT_EQ(r.det_no, 7);
  EXPECT_EQ(r.code, 5);  // any code is taken as it is
  EXPECT_EQ(r.l2, -1.5);
  // The negative distance keeps its sign in l2 and turns theta to 180; the next test has distance
  // 0 and gets theta 0.
  EXPECT_EQ(r.theta, 180);
  EXPECT_EQ(r.phi, 0);
  EXPECT_EQ(r.w_x, 0.1);
  EXPECT_EQ(r.w_y, 0.2);
  EXPECT_EQ(r.w_z, 0.3);
  // The first three values of the third line are stored twice, as w_x to w_z and again as f_x to
  // f_z.
  EXPECT_EQ(r.f_x, 0.1);
  EXPECT_EQ(r.f_y, 0.2);
  EXPECT_EQ(r.f_z, 0.3);
  // The last three values do not go to the det fields in number order: 4 becomes det_2, 5 becomes
  // offset and 6 becomes det_1.
  EXPECT_EQ(r.det_2, 4);
  EXPECT_EQ(r.offset, 5);
  EXPECT_EQ(r.det_1, 6);
  EXPECT_EQ(r.det_3, 0);
  EXPECT_EQ(r.det4, 0);
  EXPECT_EQ(r.a_x, 0);
  EXPECT_EQ(r.a_y, 0);
  EXPECT_EQ(r.a_z, 0);
  EXPECT_EQ(output_lines(), (Lines{"! before", "-1.5, 7", "", "5", "0.1 0.2 0.3 4 5 6 99"}));
}

TEST_F(MonitorBanks, MonitorAtTheSampleAndNumberZero) {
  open({"0 0", "1", "1 1 1 0 0 0"});
  ASSERT_TRUE(read(READ_MONITOR));
  ASSERT_EQ(table.size(), 1);
  EXPECT_EQ(table.theta[0], 0);
  EXPECT_EQ(table.det_no[0], 0);  // the driver, not the bank, judges numbers
}

TEST_F(MonitorBanks, NoRecordFreeAfterTheThreeLines) {
  open({"1 2", "3", "1 2 3 4 5 6", "next bank"});
  // With no room left the reader still takes its three lines before it refuses, as the copied
  // output below shows.
  leave_free(0);
  EXPECT_FALSE(read(READ_MONITOR, "  front mon "));
  // This message shows the name without its outer blanks and in capitals.
  EXPECT_EQ(console, Lines{"ERROR: No internal storage left for FRONT MON"});
  // "next bank" is absent because the reader stops after its own third line.
  EXPECT_EQ(output_lines(), (Lines{"1 2", "3", "1 2 3 4 5 6"}));
  again({"1 2", "3", "1 2 3 4 5 6"});
  leave_free(0);
  EXPECT_FALSE(read(READ_MONITOR));
  EXPECT_EQ(console, Lines{"ERROR: No internal storage left for (unnamed monitor)"});
}

TEST_F(MonitorBanks, DummyNumbers) {
  struct Case {
    std::string what;
    Lines lines;
    Numbers numbers;
  };
  // The first line counts the entries. An entry is a run length and a first number, optionally
  // followed by a repetition count and a step: "2 10 3 100" gives 10 11, then 110 111, then 210
  // 211. "1-4" expands to 1 2 3 4, so runs of one start at 2 and repeat three times in steps of 4:
  // 2, 6, 10. A negative step counts down, as in 50, 30.
  const Case cases[] = {
      {"one number", {"1", "7"}, {7}},
      {"a run", {"1", "3 100"}, {100, 101, 102}},
      {"repeated runs", {"1", "2 10 3 100"}, {10, 11, 110, 111, 210, 211}},
      {"a range is four values", {"1", "1-4"}, {2, 6, 10}},
      {"a fifth value is not read", {"1", "1 5 2 10 77"}, {5, 15}},
      {"entries in order, comments between", {"3", "! c", "9", "", "2 1", "1 50 2 -20"}, {9, 1, 2, 50, 30}},
      {"the largest numbers", {"1", "2 2147483646"}, {2147483646, 2147483647}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    again(c.lines);
    ASSERT_TRUE(read(READ_DUMMY, "d"));
    EXPECT_EQ(console, Lines{});
    EXPECT_EQ(table.det_no, c.numbers);
    EXPECT_EQ(output_lines(), c.lines);
    for (std::int32_t i = 0; i < table.size(); ++i) {
      // Apart from its number and the distance 0.001, a dummy record must equal a default one.
      DetectorRecord expected;
      expected.det_no = c.numbers[static_cast<std::size_t>(i)];
      expected.l2 = 0.001;
      const DetectorRecord r = table.row(static_cast<std::size_t>(i));
      // Compares the two records field by field through the member pointers in kRecordColumns, so
      // a column added to that list is checked here too. A failure tells only that some column
      // differs, not which.
      std::apply([&](const auto&... col) { EXPECT_TRUE(((r.*col.field == expected.*col.field) && ...)); },
                 kRecordColumns);
    }
  }
}

TEST_F(MonitorBanks, Refusals) {
  struct Case {
    std::string what;
    BankReader reader;
    std::string name;
    Lines lines;
    Lines console;
  };
  const std::string dummy = "(unnamed dummy detector bank)";
  const std::string entries = "ERROR: Must give number of data entries in bank: ";
  const std::string uninterpretable = "ERROR: Uninterpretable line for bank: ";
  const std::string outside = "ERROR: Detector number outside integer range in bank: ";
  // The dummy messages print the name in capitals, the monitor ones as given. Some arithmetic
  // behind the rows: "3 1 2 2" makes 1 2 3 and 3 4 5, which share 3; "1 1 3 1073741824" reaches 1
  // + 2 * 1073741824 = 2147483649, two above the largest 32-bit integer; "1 -5 2 -2147483647"
  // reaches -2147483652, below the smallest.
  const Case cases[] = {
      {"monitor: no lines", READ_MONITOR, "", {}, {kInconsistent, kMonitorLine}},
      {"monitor: no number", READ_MONITOR, "mon a", {"1.5"},
       {kInconsistent, "  Detector bank type: MONITOR      Bank name: mon a", "  Line: 1.5"}},
      {"monitor: a real code", READ_MONITOR, "", {"1.5 2", "2.5"}, {kInconsistent, kMonitorLine, "  Line: 2.5"}},
      {"monitor: five values", READ_MONITOR, "", {"1.5 2", "2", "1 2 3 4 5"},
       {kInconsistent, kMonitorLine, "  Line: 1 2 3 4 5"}},
      {"monitor: a word", READ_MONITOR, "", {"1.5 2", "2", "1 2 3 4 5 x"},
       {kInconsistent, kMonitorLine, "  Line: 1 2 3 4 5 x"}},
      {"monitor: line 3 missing", READ_MONITOR, "", {"1.5 2", "2"}, {kInconsistent, kMonitorLine}},
      {"dummy: no lines", READ_DUMMY, "", {"! only this"}, {"ERROR: No data entries for bank: " + dummy}},
      {"dummy: two counts", READ_DUMMY, "b1", {"2 3"}, {entries + "B1", "      line: 2 3"}},
      {"dummy: a word for the count", READ_DUMMY, "b1", {"two"}, {entries + "B1", "      line: two"}},
      {"dummy: no entries", READ_DUMMY, "b1", {"0"},
       {"ERROR: Must have positive no. of data entries in bank: B1", "      line: 0"}},
      {"dummy: an entry missing", READ_DUMMY, "b1", {"2", "5"}, {"ERROR: Error reading from data file, bank: B1"}},
      {"dummy: three values", READ_DUMMY, "", {"1", "1 2 3"}, {uninterpretable + dummy, "      line: 1 2 3"}},
      {"dummy: a word", READ_DUMMY, "", {"1", "x 2"}, {uninterpretable + dummy, "      line: x 2"}},
      {"dummy: no detectors in a run", READ_DUMMY, "b", {"1", "0 5"},
       {"ERROR: No. detectors elements must be positive in bank: B", "      line: 0 5"}},
      {"dummy: no detectors in repeated runs", READ_DUMMY, "b", {"1", "-1 5 2 10"},
       {"ERROR: No. detectors elements must be positive in bank: B", "      line: -1 5 2 10"}},
      {"dummy: no repetitions", READ_DUMMY, "b", {"1", "1 5 0 10"},
       {"ERROR: No. repetitions must be positive in bank: B", "      line: 1 5 0 10"}},
      {"dummy: overlapping runs", READ_DUMMY, "b", {"1", "3 1 2 2"},
       {"ERROR: Detector numbers are not all unique B"}},
      {"dummy: number zero", READ_DUMMY, "", {"1", "2 -1"}, {"ERROR: Zero or negative detector number " + dummy}},
      {"dummy: a run beyond 32 bits", READ_DUMMY, "b", {"1", "2 2147483647"},
       {outside + "B", "      line: 2 2147483647"}},
      {"dummy: runs beyond 32 bits", READ_DUMMY, "b", {"1", "1 1 3 1073741824"},
       {outside + "B", "      line: 1 1 3 1073741824"}},
      {"dummy: runs below 32 bits", READ_DUMMY, "b", {"1", "1 -5 2 -2147483647"},
       {outside + "B", "      line: 1 -5 2 -2147483647"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    again(c.lines);
    EXPECT_FALSE(read(c.reader, c.name));
    EXPECT_EQ(console, c.console);
    EXPECT_EQ(output_lines(), c.lines);  // every line read is copied, the failing one included
  }
}

TEST_F(MonitorBanks, FailedCopies) {
  // A unit with no file open: the first copy fails.
  const Lines monitor{"ERROR: Problem writing output data file.", "  Detector bank type: MONITOR      Bank name: b"};
  const Lines dummy{"ERROR: Problem writing output data file when reading bank: B"};
  for (const BankReader reader : {READ_MONITOR, READ_DUMMY}) {
    again({"1 2"}, false);
    // again() has closed this unit with the others and was told to open no output, so the reader
    // is sent to a unit without a file.
    call_.output_unit = kLastUnit;
    EXPECT_FALSE(read(reader, "b"));
    EXPECT_EQ(console, reader == READ_MONITOR ? monitor : dummy);
  }
}

TEST_F(MonitorBanks, DummyRefusesMoreDetectorsThanAreFree) {
  // The first entry alone wants three numbers where two are free, so the refusal names that line
  // and "2 1" is not reached.
  open({"2", "3 100", "2 1"});
  leave_free(2);
  EXPECT_FALSE(read(READ_DUMMY, "big"));
  EXPECT_EQ(console, (Lines{"ERROR: Too many detectors for internal arrays in bank: BIG", "      line: 3 100"}));
  again({"1", "2 5"});
  leave_free(2);
  EXPECT_TRUE(read(READ_DUMMY, "fits"));  // exactly as many as are free
}

TEST_F(MonitorBanks, DummyLinesAreReadInto132Characters) {
  const std::string blanks(130, ' ');
  // One digit and 130 blanks fill 131 characters, which leaves room for just the "1" of "10".
  // Uncut, the line would hold three values and be refused.
  open({"1", "2" + blanks + "10 99"});  // "10" is cut to "1": count 2 from 1
  ASSERT_TRUE(read(READ_DUMMY));
  EXPECT_EQ(table.det_no, (Numbers{1, 2}));
  // The copy is made from the cut line too, so the lost characters are missing from the output as
  // well.
  EXPECT_EQ(output_lines(), (Lines{"1", "2" + blanks + "1"}));
}

}  // namespace
}  // namespace vx
