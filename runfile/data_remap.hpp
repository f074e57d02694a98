// Operations on a data object through its bridge and workspace: regrouping its spectra into the
// workspaces of a new map and mask, the spectrum numbers of a mask of workspaces, and the incident
// energy and peak area drawn from the rows of a monitor data object.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/status.hpp"
#include "instrument/detector.hpp"
#include "instrument/spectra.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "runfile/data.hpp"

namespace vx {

/// The console line of a remap that the present grouping cannot give; not a status message.
inline constexpr std::string_view kRemapIncommensurate =
    "old workspace-spectra mapping is incomensurate with new remapping";

/// The spectra of dataset 1 (one row per old workspace, a properly rebinned object) regrouped into
/// the workspaces of the map, the mask's spectra left out: a new row is the sum of its unmasked
/// spectra's old rows, errors in quadrature, NaN when all are masked; the workspace and the bridge
/// are rebuilt. A new mapping that needs a spectrum the old one did not hold alone in a workspace
/// prints "old workspace-spectra mapping is incomensurate with new remapping" and changes nothing.
void KRFremap_data(KRTdata& data, const KRTmap& map, const KRTmask& mask, const KRTdetector& detector,
                   const KRTspectra& spectra, KRTstatus& status);

/// The spectrum numbers of the workspaces listed in the workspace mask (ordinals that must equal
/// their workspace numbers), in its order. A mask that does not fit the bridge leaves the spectrum
/// mask the class default (not valid).
void KRFtubes_to_spectra_data(const KRTdata& data, const KRTmask& workspaces, KRTmask& spectra, KRTstatus& status);

/// The incident energy (meV) from the peaks of monitor rows m1 and m2, their flight paths L1 plus
/// each monitor's L2 (that of its workspace's unmasked spectra, KRFmonitor_path_data); ei is the
/// first guess on entry (0 or less: the wide window) and 0 after an error, a monitor whose every
/// spectrum is masked among them. record: t1, area 1, area 1 / charge, t2, area 2, area 2 / charge.
void KRFgetei_data(const KRTdata& monitors, double& ei, std::array<double, 6>& record,
                   std::array<std::int32_t, 2> monitor_rows, double L1, double charge, KRTstatus& status);

/// The area of the peak of monitor row m between 0.9 and 1.1 (single precision) times the arrival
/// time at ei meV over L1 plus the monitor's L2 (KRFmonitor_path_data).
void KRFpeakarea_data(const KRTdata& monitors, double L1, double ei, std::int32_t monitor_row, double& area,
                      KRTstatus& status);

}  // namespace vx
