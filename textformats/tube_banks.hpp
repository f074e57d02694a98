// Banks of gas tubes: one parser and one generator serve the three placements (tubes on a great
// circle, on a plane, in strips), plain or position sensitive. The parser reads a bank's lines into
// a `TubeBank`; the generator turns it into detector records, one per pixel, tube by tube.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "textformats/detector_banks.hpp"

namespace vx {

/// Where the tubes of a bank stand.
enum class TubePlacement { gcircle, plane, strip };

/// How a strip group is turned about the beam and tilted.
enum class StripArrangement { plane, arc, dstrip, debye };

/// At most this many groups in a bank, and calibrated tubes in a calibrated bank.
inline constexpr std::int32_t kMaxTubeGroups = 200;
inline constexpr std::int32_t kMaxCalibratedTubes = 10000;

/// One group of tubes: its tubes, where they stand, and their pixels and numbers.
struct TubeGroup {
  std::int32_t tubes = 0;
  // Great circle and strips: first angle and angle step (degrees). Plane: first position and
  // spacing across the tubes.
  double first = 0, step = 0;
  double shift = 0;  // plane: the axial shift of every tube of the group
  StripArrangement arrangement = StripArrangement::plane;
  double arrangement_value = 0;  // strips: degrees for arc, dstrip and debye; a length for plane
  std::int32_t pixels = 1;       // nonzero; its sign is the direction of numbering along the tube
  std::int32_t first_det_no = 0, det_no_step = 0;
  std::int32_t first_param = 0, param_step = 0;  // the fourth parameter of code 3, tube to tube
};

/// One bank as its lines give it.
struct TubeBank {
  TubePlacement placement = TubePlacement::gcircle;
  bool psd = false;  // position sensitive: pixels, calibration, the groups-line option
  std::string_view keyword;  // the bank's own keyword, for its messages

  // Great circle: distance, reference azimuth, reference polar angle. Strips: distance, azimuth.
  double distance = 0, azimuth = 0, polar = 0;
  // Plane: the origin, stacking direction and tube direction, as written (z, x, y).
  std::array<double, 3> origin{}, stacking{}, tube{};

  std::int32_t code = 0;
  double diameter = 0, length = 0, gas_pressure = 0, wall_thickness = 0, offset = 0, dead_time = 0;

  bool calibrated = false;
  std::vector<TubeGroup> groups;
  /// Tube k of the bank (over all groups in order) in row k: its cubic's c0 to c3, missing
  /// coefficients 0. Only a calibrated bank has rows.
  std::vector<std::array<double, 4>> calibration;
};

/// Reads the bank's lines after its keyword line into the bank (whose placement, psd flag and
/// keyword are set), copying them to the output data file; false after the bank's message.
bool PARSE_TUBE_BANK(BankCall& call, TubeBank& bank);

/// Appends the bank's records to the table, group by group, tube by tube, pixel by pixel, then
/// checks the bank's detector numbers; false after the message.
bool GENERATE_TUBE_BANK(BankCall& call, const TubeBank& bank);

/// Parse, then generate when the parse succeeded.
bool READ_TUBE_BANK(BankCall& call, TubePlacement placement, bool psd, std::string_view keyword);

}  // namespace vx
