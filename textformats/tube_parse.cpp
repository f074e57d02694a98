// The lines of a tube bank after its keyword line, for every placement: the placement's lines, the
// code, the tube values, the groups line, then group by group the group line, the pixel line of a
// position-sensitive bank and the calibration lines of a calibrated one. The steps are shared; a
// placement adds only the layout of its placement lines and of its group line.
#include "textformats/tube_banks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "kernels/array_utils.hpp"
#include "textformats/text_lines.hpp"
#include "textformats/tokens.hpp"

namespace vx {

namespace {

constexpr std::string_view kNegativeValue =
    "ERROR: Check diameter, length, gas pressure, wall thickness and dead time > 0.";
constexpr std::string_view kTooManyGroups = "ERROR: No. groups in detector bank too large.";
constexpr std::string_view kTooFewGroups = "ERROR: No. groups less than one.";
constexpr std::string_view kUnknownOption = "ERROR: Unrecognised option following number of groups.";
constexpr std::string_view kNoTubes = "ERROR: No. tubes must be > 0 for all entries.";
constexpr std::string_view kNoPixels = "ERROR: No. pixels must be non-zero for all entries.";
constexpr std::string_view kTooManyTubes = "ERROR: No. tubes in detector bank too large.";

/// The one option of a position-sensitive groups line.
constexpr std::array<std::string_view, 1> kGroupsOption{"calibrated"};
/// A rebuilt groups line holds the number in columns 1 to 8 and the option after it.
constexpr std::size_t kGroupsNumberColumns = 8;
using GroupsLine = FixedText<kGroupsNumberColumns + kGroupsOption[0].size()>;

/// The arrangement words of a strip group, matched in full.
struct ArrangementWord {
  std::string_view word;
  StripArrangement arrangement;
};
constexpr std::array<ArrangementWord, 4> kArrangements{{{"ARC", StripArrangement::arc},
                                                        {"PLANE", StripArrangement::plane},
                                                        {"DSTRIP", StripArrangement::dstrip},
                                                        {"DEBYE", StripArrangement::debye}}};
using ArrangementName = FixedText<20>;

/// A calibration line gives up to this many reals, of which the cubic takes the first four.
constexpr std::int32_t kCalibrationValues = 10;

class TubeParser {
 public:
  TubeParser(BankCall& call, TubeBank& bank) : call_(call), bank_(bank), lines_(call, bank.keyword) {}

  bool parse() {
    bank_.calibrated = false;
    bank_.groups.clear();
    bank_.calibration.clear();
    std::int32_t groups = 0;
    if (!placement_lines() || !lines_.read(bank_.code) || !tube_values() || !groups_line(groups)) return false;
    for (std::int32_t g = 0; g < groups; ++g) {
      TubeGroup& group = bank_.groups.emplace_back();
      if (!group_line(group) || (bank_.psd && !pixel_line(group))) return false;
      if (bank_.calibrated && !calibration_lines(group.tubes)) return false;
    }
    return true;
  }

 private:
  bool placement_lines() {
    switch (bank_.placement) {
      case TubePlacement::gcircle:
        return lines_.read(bank_.distance, bank_.azimuth, bank_.polar);
      case TubePlacement::plane:
        return vector_line(bank_.origin) && vector_line(bank_.stacking) && vector_line(bank_.tube);
      case TubePlacement::strip:
        return lines_.read(bank_.distance, bank_.azimuth);
    }
    return false;
  }

  bool vector_line(std::array<double, 3>& v) { return lines_.read(v[0], v[1], v[2]); }

  bool tube_values() {
    TubeBank& b = bank_;
    if (!lines_.read(b.diameter, b.length, b.gas_pressure, b.wall_thickness, b.offset, b.dead_time)) return false;
    const std::array checked{b.diameter, b.length, b.gas_pressure, b.wall_thickness, b.dead_time};
    if (std::ranges::any_of(checked, [](double v) { return v < 0; })) return lines_.fail(kNegativeValue);
    return true;
  }

  bool groups_line(std::int32_t& groups) {
    if (!bank_.psd) return lines_.read(groups) && groups_in_range(groups);
    // Comment lines before a position-sensitive groups line are not copied: it is copied below,
    // possibly rebuilt.
    if (!lines_.next(call_.data_unit, LineCopy::blanks)) return false;
    const std::string_view text = lines_.text();
    std::int32_t position = 1;
    if (KRFread_int_item(text, position, groups) != 1) return lines_.inconsistent();
    if (!groups_in_range(groups)) return false;
    BankLine word;
    if (KRFread_word(text, position, word) > 0) {
      KRFlocase(word);
      if (KRFmatch_keyword(kGroupsOption, word.view()) <= 0) return lines_.fail(kUnknownOption);
      option_ = true;
    }
    bank_.calibrated = option_ || call_.calibration_unit != 0;
    return copy_groups_line(groups);
  }

  bool groups_in_range(std::int32_t groups) const {
    if (groups > kMaxTubeGroups) return lines_.fail(kTooManyGroups);
    if (groups < 1) return lines_.fail(kTooFewGroups);
    return true;
  }

  /// As read, or, when the calibration lines come from a calibration file, rebuilt with the option,
  /// so that the output data file marks every bank whose calibration lines it holds.
  bool copy_groups_line(std::int32_t groups) const {
    if (call_.output_unit == 0) return true;
    std::string_view copy = lines_.text();
    GroupsLine rebuilt;
    if (call_.calibration_unit != 0) {
      KRFint_to_text(groups, std::span<char>(rebuilt.data(), kGroupsNumberColumns));
      std::ranges::copy(kGroupsOption[0], rebuilt.data() + kGroupsNumberColumns);
      copy = rebuilt.view();
    }
    return KRFecho_line(call_.output_unit, copy) == kTextOk || lines_.fail(kBankCopyFailed);
  }

  bool group_line(TubeGroup& g) {
    bool read = false;
    switch (bank_.placement) {
      case TubePlacement::gcircle:
        read = bank_.psd ? lines_.read(g.tubes, g.first, g.step)
                         : lines_.read(g.tubes, g.first, g.step, g.first_det_no, g.det_no_step);
        break;
      case TubePlacement::plane:
        read = bank_.psd ? lines_.read(g.tubes, g.shift, g.first, g.step)
                         : lines_.read(g.tubes, g.shift, g.first, g.step, g.first_det_no, g.det_no_step);
        break;
      case TubePlacement::strip:
        return strip_group_line(g);
    }
    return read && tubes_given(g);
  }

  bool tubes_given(const TubeGroup& g) const { return g.tubes >= 1 || lines_.fail(kNoTubes); }

  /// The numbers are read as reals; those that count or number are rounded, and one that no 32-bit
  /// integer holds is an inconsistency.
  bool strip_group_line(TubeGroup& g) {
    if (!lines_.next(call_.data_unit)) return false;
    const std::string_view text = lines_.text();
    std::array<double, 5> v{};
    const std::int32_t wanted = bank_.psd ? 3 : 5;
    std::int32_t position = 1;
    if (KRFread_real_list(text, position, v, wanted) < wanted) return lines_.inconsistent();
    const auto tubes = KRFnearest_int32(v[0]);
    const auto first_det_no = bank_.psd ? std::optional<std::int32_t>(0) : KRFnearest_int32(v[3]);
    const auto det_no_step = bank_.psd ? std::optional<std::int32_t>(0) : KRFnearest_int32(v[4]);
    if (!tubes || !first_det_no || !det_no_step) return lines_.inconsistent();
    g.tubes = *tubes;
    g.first = v[1];
    g.step = v[2];
    if (!bank_.psd) {
      g.first_det_no = *first_det_no;
      g.det_no_step = *det_no_step;
    }
    return tubes_given(g) && arrangement(g, text, position);
  }

  /// Nothing after the numbers, or a remark, is a plane arrangement without a shift.
  bool arrangement(TubeGroup& g, std::string_view text, std::int32_t position) {
    const std::int32_t next = KRFnext_nonblank(text, position);
    if (next > static_cast<std::int32_t>(text.size()) || text[static_cast<std::size_t>(next - 1)] == '!') {
      g.arrangement = StripArrangement::plane;
      g.arrangement_value = 0;
      return true;
    }
    ArrangementName name;
    if (KRFread_name(text, position, name) == 0) return lines_.inconsistent();
    KRFupcase(name);
    const auto found = std::ranges::find(kArrangements, name.trimmed(), &ArrangementWord::word);
    if (found == kArrangements.end()) return lines_.inconsistent();
    g.arrangement = found->arrangement;
    return KRFread_real_item(text, position, g.arrangement_value) == 1 || lines_.inconsistent();
  }

  bool pixel_line(TubeGroup& g) {
    if (!lines_.read(g.pixels, g.first_det_no, g.det_no_step, g.first_param, g.param_step)) return false;
    return g.pixels != 0 || lines_.fail(kNoPixels);
  }

  bool calibration_lines(std::int32_t tubes) {
    if (static_cast<std::int64_t>(bank_.calibration.size()) + tubes > kMaxCalibratedTubes)
      return lines_.fail(kTooManyTubes);
    for (std::int32_t t = 0; t < tubes; ++t)
      if (!calibration_line()) return false;
    return true;
  }

  bool calibration_line() {
    if (call_.calibration_unit != 0) {
      // The calibration file's line stands in for the data file's own, which is dropped uncopied.
      if (option_ && !lines_.next(call_.data_unit, LineCopy::none)) return false;
      if (!lines_.next(call_.calibration_unit)) return false;
    } else if (!lines_.next(call_.data_unit)) {
      return false;
    }
    std::array<double, kCalibrationValues> values{};
    std::int32_t position = 1;
    if (KRFread_real_list(lines_.text(), position, values, kCalibrationValues) == 0) return lines_.inconsistent();
    auto& row = bank_.calibration.emplace_back();
    std::copy_n(values.begin(), row.size(), row.begin());  // missing coefficients stay 0
    return true;
  }

  BankCall& call_;
  TubeBank& bank_;
  BankLines lines_;
  bool option_ = false;  // the data file's groups line says "calibrated"
};

}  // namespace

bool PARSE_TUBE_BANK(BankCall& call, TubeBank& bank) { return TubeParser(call, bank).parse(); }

}  // namespace vx
