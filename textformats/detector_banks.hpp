// What the driver of the detector definition files and its bank readers share: the detector
// record and the table that collects them, the call a bank reader gets, and the pieces every reader
// uses (the bank error report, reading a bank line list-directed, the calibrated pixel, the
// detector-number checks of a bank).
#pragma once

#include <array>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/text.hpp"
#include "textformats/detector_files.hpp"

namespace vx {

/// One detector of a definition file: the columns of a full-format DETECTOR.DAT row, in its order.
/// Angles in degrees; lengths in the unit of the file.
struct DetectorRecord {
  std::int32_t det_no = 0;
  double offset = 0, l2 = 0;
  std::int32_t code = 0;
  double theta = 0, phi = 0;
  double w_x = 0, w_y = 0, w_z = 0;  // the element's widths along its own axes
  double f_x = 0, f_y = 0, f_z = 0;  // a second set of widths, as each bank kind fills them
  double a_x = 0, a_y = 0, a_z = 0;  // rotation vector of the element's turn, in degrees
  double det_1 = 0, det_2 = 0, det_3 = 0, det4 = 0;
};

/// The records of one file, column by column, in the order the banks made them. The columns grow
/// with the records, up to kMaxDetectorRecords.
class DetectorTable {
 public:
  std::vector<std::int32_t> det_no;
  std::vector<double> offset, l2;
  std::vector<std::int32_t> code;
  std::vector<double> theta, phi, w_x, w_y, w_z, f_x, f_y, f_z, a_x, a_y, a_z, det_1, det_2, det_3, det4;

  [[nodiscard]] std::int32_t size() const { return static_cast<std::int32_t>(det_no.size()); }
  /// The records that may still be added.
  [[nodiscard]] std::int32_t free() const { return kMaxDetectorRecords - size(); }
  void append(const DetectorRecord& r);
  /// Record i, from 0.
  [[nodiscard]] DetectorRecord row(std::size_t i) const;
  /// Drops the records from n on.
  void truncate(std::int32_t n);
};

/// A column of the table with the record field it holds.
template <class T>
struct RecordColumn {
  T DetectorRecord::*field;
  std::vector<T> DetectorTable::*column;
};
/// Every column, in full-format order.
inline constexpr auto kRecordColumns = std::make_tuple(
    RecordColumn<std::int32_t>{&DetectorRecord::det_no, &DetectorTable::det_no},
    RecordColumn<double>{&DetectorRecord::offset, &DetectorTable::offset},
    RecordColumn<double>{&DetectorRecord::l2, &DetectorTable::l2},
    RecordColumn<std::int32_t>{&DetectorRecord::code, &DetectorTable::code},
    RecordColumn<double>{&DetectorRecord::theta, &DetectorTable::theta},
    RecordColumn<double>{&DetectorRecord::phi, &DetectorTable::phi},
    RecordColumn<double>{&DetectorRecord::w_x, &DetectorTable::w_x},
    RecordColumn<double>{&DetectorRecord::w_y, &DetectorTable::w_y},
    RecordColumn<double>{&DetectorRecord::w_z, &DetectorTable::w_z},
    RecordColumn<double>{&DetectorRecord::f_x, &DetectorTable::f_x},
    RecordColumn<double>{&DetectorRecord::f_y, &DetectorTable::f_y},
    RecordColumn<double>{&DetectorRecord::f_z, &DetectorTable::f_z},
    RecordColumn<double>{&DetectorRecord::a_x, &DetectorTable::a_x},
    RecordColumn<double>{&DetectorRecord::a_y, &DetectorTable::a_y},
    RecordColumn<double>{&DetectorRecord::a_z, &DetectorTable::a_z},
    RecordColumn<double>{&DetectorRecord::det_1, &DetectorTable::det_1},
    RecordColumn<double>{&DetectorRecord::det_2, &DetectorTable::det_2},
    RecordColumn<double>{&DetectorRecord::det_3, &DetectorTable::det_3},
    RecordColumn<double>{&DetectorRecord::det4, &DetectorTable::det4});

/// The bank keywords, in the order of the driver's keyword table.
inline constexpr std::string_view kPsdTubePlane = "PSD_TUBE_PLANE";
inline constexpr std::string_view kPsdTubeStrip = "PSD_TUBE_STRIP";
inline constexpr std::string_view kPsdTubeGcircle = "PSD_TUBE_GCIRCLE";
inline constexpr std::string_view kTubePlane = "TUBE_PLANE";
inline constexpr std::string_view kTubeStrip = "TUBE_STRIP";
inline constexpr std::string_view kTubeGcircle = "TUBE_GCIRCLE";
inline constexpr std::string_view kMonitor = "MONITOR";
inline constexpr std::string_view kDummy = "DUMMY";
/// The bank keywords of a detector definition file, the kinds of bank it may describe.
inline constexpr std::array<std::string_view, 8> kBankKeywords{kPsdTubePlane, kPsdTubeStrip, kPsdTubeGcircle,
                                                               kTubePlane,    kTubeStrip,    kTubeGcircle,
                                                               kMonitor,      kDummy};

/// A definition file in words, for the help of the class that reads it: how banks stand in it, then
/// the lines that follow each kind's keyword line, in the order of the keyword table.
inline constexpr std::array<std::string_view, 5> kDefinitionFileRules{
    "The file describes the detectors bank by bank. A bank begins with a line of its keyword (in any case, or "
    "shortened to a beginning no other keyword shares) and, optionally, its name (a word, or a text in double "
    "quotes); the bank's lines follow in the order given below. Blank lines, and lines whose first character other "
    "than a blank is \"!\", may stand anywhere.",
    "A line holds its values separated by blanks or commas; whatever follows them is not read. Angles are in "
    "degrees, lengths in any one unit. Detector numbers must be positive and unique over the file.",
    "The tube banks take code 2 (a helium-3 tube) or 3 (the same, with the fourth parameter det4 of the pixel "
    "line); their six tube values are diameter, length, gas pressure, wall thickness, offset and dead time, on one "
    "line.",
    "A position-sensitive (PSD_) bank splits each tube into pixels, a detector each. Its pixel line holds the "
    "number of pixels (its sign the direction of numbering along the tube), the first detector number, the step of "
    "the detector number from tube to tube, the first fourth parameter and its step.",
    "A calibrated PSD_ bank (the word calibrated after its number of groups, or any PSD_ bank when a calibration "
    "file is given) needs a calibration line per tube, c0 c1 c2 c3 of the cubic that places the pixels along it: "
    "after the group's pixel line in the data file or, with a calibration file, in that file, the lines of all "
    "calibrated banks in file order (the data file's own are then passed over).",
};
inline constexpr std::array<std::string_view, kBankKeywords.size()> kBankLines{
    // PSD_TUBE_PLANE, PSD_TUBE_STRIP, PSD_TUBE_GCIRCLE
    "as TUBE_PLANE up to the number of groups (then optionally calibrated); then for each group a line of the "
    "number of tubes, axial shift, first position and spacing, its pixel line and, when calibrated, its calibration "
    "lines",
    "as TUBE_STRIP up to the number of groups (then optionally calibrated); then for each group a line of the "
    "number of tubes, first angle, angle step and the optional arrangement, its pixel line and, when calibrated, its "
    "calibration lines",
    "as TUBE_GCIRCLE up to the number of groups (then optionally calibrated); then for each group a line of the "
    "number of tubes, first angle and angle step, its pixel line and, when calibrated, its calibration lines",
    // TUBE_PLANE, TUBE_STRIP, TUBE_GCIRCLE: a detector per tube
    "a point of the plane of the tube centres, the direction the tubes are stacked along, the direction of the tube "
    "axes (three lines of three values each, written z x y: the beam component first); the code; the six tube "
    "values; the number of groups (1 to 200); then a line per group: number of tubes, axial shift, first position, "
    "spacing, first detector number and the detector number's step from tube to tube",
    "the distance of the tube centres and the azimuth of the bank; the code; the six tube values; the number of "
    "groups (1 to 200); then a line per group: number of tubes, first scattering angle, angle step, first detector "
    "number and its step, optionally followed by an arrangement PLANE, ARC, DSTRIP or DEBYE and its value (none: "
    "PLANE 0)",
    "the distance of the tube centres, then the azimuth and the polar angle of the direction the circle of tube "
    "centres passes through; the code; the six tube values; the number of groups (1 to 200); then a line per group: "
    "number of tubes, first angle along the circle, angle step, first detector number and its step",
    // MONITOR, DUMMY
    "l2 (negative before the sample) and the detector number; the code; w_x, w_y, w_z, det_2, the offset and "
    "det_1",
    "the number of entries; then a line per entry: a detector number n, or c f for the c numbers from f on, or c f "
    "r s for r runs of c numbers, run j from f + j*s (numbers that stand for no physical detector: l2 0.001, the "
    "rest 0)",
};
/// A definition file as a user writes one: the help prints it, and the tests read it back.
inline constexpr std::string_view kDefinitionFileExampleCaption =
    "a monitor 1.5 before the sample (detector 1) and three tubes 4 from it at scattering angles 30, 35 and 40 "
    "(detectors 101 to 103)";
inline constexpr std::string_view kDefinitionFileExample =
    "! a monitor and a wall of three tubes\n"
    "MONITOR m1\n"
    "-1.5 1            ! l2, detector number\n"
    "1                 ! code\n"
    "0.05 0.05 0.01 0 0 0\n"
    "TUBE_GCIRCLE wall\n"
    "4 -90 0           ! distance, azimuth, polar angle\n"
    "2                 ! code\n"
    "0.025 1 10 0.0008 0 0\n"
    "1                 ! groups\n"
    "3 30 5 101 1      ! tubes, first angle, step, first detector number, step\n";

/// What a bank reader is given once the driver has read the bank's keyword line.
struct BankCall {
  std::int32_t data_unit = 0;         // positioned after the keyword line
  std::int32_t calibration_unit = 0;  // 0: none (and always 0 for kinds that take no calibration)
  std::int32_t output_unit = 0;       // the output data file; 0: none
  std::string_view name;              // the bank name of the keyword line, blank when it has none
  DetectorTable& table;               // the bank's records go after the records already there
  std::vector<std::int32_t>& work;    // for ranking; grown as needed
};

/// A bank reader: consumes the bank's lines, appends its records and copies its lines to the output
/// data file; false after a failure it has reported (records it appended are then not used).
using BankReader = bool (*)(BankCall& call);

bool READ_MONITOR(BankCall& call);
bool READ_DUMMY(BankCall& call);
bool READ_PSD_TUBE_PLANE(BankCall& call);
bool READ_PSD_TUBE_STRIP(BankCall& call);
bool READ_PSD_TUBE_GCIRCLE(BankCall& call);
bool READ_TUBE_PLANE(BankCall& call);
bool READ_TUBE_STRIP(BankCall& call);
bool READ_TUBE_GCIRCLE(BankCall& call);

// ---------------------------------------------------------------------------------------------
// Pieces every reader uses

/// Lines of the definition files are read into a field of this many characters.
using BankLine = FixedText<255>;

/// The message (when not blank), then, with a keyword, "  Detector bank type: " and the keyword,
/// followed by "      Bank name: " and the name or, for a blank name, "     (bank name not
/// supplied)".
void KRFreport_bank_error(std::string_view message, std::string_view keyword, std::string_view bank_name);

/// Centre and width of pixel i of n as the tube's cubic c0 + c1 t + c2 t^2 + c3 t^3 places it.
struct PixelSpan {
  double centre = 0, width = 0;
};
/// Coefficients beyond those given count as 0.
PixelSpan KRFcalibrated_pixel(std::int32_t i, std::int32_t n, std::span<const double> coefficients);

/// The bank name as messages show it: leading blanks dropped, cut to 132 characters, upper case,
/// trailing blanks dropped; `unnamed` when the name is blank.
std::string bank_message_name(std::string_view bank_name, std::string_view unnamed);

/// The checks of a bank's own detector numbers, rows `first` onward of the table: the smallest must
/// be positive ("ERROR: Zero or negative detector number ") and no two equal ("ERROR: Detector
/// numbers are not all unique "), each followed by the message name. False after the message.
bool check_bank_numbers(BankCall& call, std::int32_t first, std::string_view message_name);

/// The driver, whose name the lines of its files' failures give.
inline constexpr std::string_view kDetectorDriver = "CREATE_DETECTOR_FILE";
/// A bank line that could not be copied to the output data file.
inline constexpr std::string_view kBankCopyFailed = "ERROR: Problem writing output data file.";

/// How a bank line is copied to the output data file.
enum class LineCopy {
  all,     // every line read, blank and comment lines included
  blanks,  // only the blank lines skipped on the way
  none,
};

/// Reads the next data line of one of the bank's files; a parser reporting through
/// `KRFreport_bank_error` uses it for every line of its bank.
class BankLines {
 public:
  BankLines(const BankCall& call, std::string_view keyword) : call_(call), keyword_(keyword) {}

  /// The next data line of the unit, copied as asked; false after the bank's message when the copy
  /// failed (what the system refused of the output data file, then "ERROR: Problem writing output
  /// data file.") or no line was left (an inconsistency).
  bool next(std::int32_t unit, LineCopy copy = LineCopy::all);
  /// The next data line of the data file, copied, and its first values read list-directed
  /// (integers into std::int32_t, reals into double); false after the bank's message.
  template <class... T>
  bool read(T&... values) {
    return next(call_.data_unit) && (items(values...) || inconsistent());
  }

  /// The values read list-directed from the current line, from its first character; values after
  /// them are not read.
  template <class... T>
  bool items(T&... values) {
    std::int32_t position = 1;
    return (item(position, values) && ...);
  }

  /// The message and the bank lines; always false.
  bool fail(std::string_view message) const;
  /// "ERROR: Inconsistency found in data file.", the bank lines and, when a line was read,
  /// "  Line: " and the line; always false.
  bool inconsistent() const;

  /// The current line without its trailing blanks (empty when none was read).
  [[nodiscard]] std::string_view text() const { return line_.trimmed(); }
  BankLine& line() { return line_; }
  [[nodiscard]] const BankCall& call() const { return call_; }

 private:
  bool item(std::int32_t& position, std::int32_t& value) const;
  bool item(std::int32_t& position, double& value) const;

  const BankCall& call_;
  std::string_view keyword_;
  BankLine line_;
};

}  // namespace vx
