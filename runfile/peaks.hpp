// The monitor peaks of a run: the workspace number of each monitor row, the moments of its peak, and
// room for an integral over an x range with its units.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "datasets/datum_array.hpp"
#include "runfile/moments.hpp"

namespace vx {

struct KRTdata;

struct KRTpeaks {
  static constexpr std::string_view class_name = "KRTpeaks";

  KRTbase base;
  PtrArray<std::int32_t, 1> monitor_no;  // workspace number of each monitor row
  KRTdatum_array integral;
  PtrArray<double, 1> irange_low;
  PtrArray<double, 1> irange_high;
  Text32 integral_units = "units";
  KRTmoments moments;  // one entry per monitor row
  Text32 moments_units = "units";

  // populate_dso fills monitor_no and moments; the integral, its ranges and both units come only
  // from create, Octave or a file, and nothing reads them.
  static constexpr auto fields = field_list(
      field("base", &KRTpeaks::base).evident(),
      field("monitor_no", &KRTpeaks::monitor_no)
          .holds("the number of each monitor workspace (element i: monitor workspace i), as the peak search of "
                 "populate_dso sets it; units and unitsrebin take the peak of the one numbered 2"),
      field("integral", &KRTpeaks::integral)
          .holds("an integral of each monitor with its error; carried with the object, no computation reads it"),
      field("irange_low", &KRTpeaks::irange_low)
          .holds("the lower end of each integration range; carried with the object, no computation reads it"),
      field("irange_high", &KRTpeaks::irange_high)
          .holds("the upper end of each integration range; carried with the object, no computation reads it"),
      field("integral_units", &KRTpeaks::integral_units)
          .holds("the units of integral, in words (\"units\" in a new object); no computation reads it"),
      field("moments", &KRTpeaks::moments)
          .holds("the moments of each monitor workspace's peak, searched from 0.9 to 1.1 times the arrival time "
                 "of neutrons of the incident energy; a monitor without a peak there has NaN moments"),
      field("moments_units", &KRTpeaks::moments_units)
          .holds("the units of moments, in words (\"units\" in a new object); no computation reads it"));

  /// The integral's check, then the moments'.
  void check(KRTstatus& status) const;
  /// The arrays released; the integral and the moments destroyed where valid; invalid.
  void destroy(KRTstatus& status);
};

/// The peak of every monitor row of the monitor data's single dataset, searched in a window around
/// the arrival time of neutrons of energy ei meV over L1 plus the L2 of the row's workspace
/// (KRFmonitor_path_data); sets monitor_no and moments and marks the peaks valid. A row without a
/// peak, or without a flight path (every spectrum masked), gets NaN moments, its message and the
/// line "Failure with Monitor 1 or 4 is expected", and the status emptied so that population goes
/// on. Monitor data of two or more datasets, of none, or of fewer rows than monitor workspaces are
/// refused, and so is an energy that is not positive; a status that holds an error already is left
/// alone.
void KRFpeaks_from_monitors(KRTpeaks& peaks, const KRTdata& monitors, double ei, double L1,
                            KRTstatus& status);

/// With mon_info(3) = 1 the energy becomes that of the mean times of monitors mon_info(1) and
/// mon_info(2) at d1 and d2 metres; any other flag leaves it.
void KRFgetei_peaks(const KRTpeaks& peaks, std::array<std::int32_t, 3> mon_info, double& energy, double d1,
                    double d2, KRTstatus& status);

}  // namespace vx
