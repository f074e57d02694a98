// The population of a run file from the raw files a data source names: the raw files opened, the
// monitor and detector maps and masks read or made, header and instrument filled, the incident
// energy fixed, and then the monitor data, the detector data or both filled, the monitors first and,
// when asked, their peaks found so that detector times can be referred to a monitor.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/array.hpp"
#include "core/options.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "files/data_source.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "rawdata/raw_file.hpp"
#include "runfile/data_population.hpp"
#include "runfile/runfile.hpp"

namespace vx {

/// The arguments the population gateways always pass. Views (rebin parameters and ranges) come from
/// MATLAB and may be shorter than a switch that is on needs: then they are refused, never read past.
struct RunfilePopulation {
  const KRTdata_source* source = nullptr;
  std::int32_t period = 0;
  std::array<double, 2> ei{};  // incident energy (meV); arrival time at the first monitor (us) when > 0
  const KRToptions* options = nullptr;
  // Monitors.
  const KRTaxis* mon_axis = nullptr;
  Vec<const double> mon_rebin;
  // Detectors.
  const KRTaxis* det_axis = nullptr;
  Vec<const double> det_rebin;
  Vec<const double> background;   // two values used: [x1, x2]
  Vec<const double> integration;  // two values used: [xmin, xmax]
  ChunkPair chunk{};
  std::array<std::int32_t, 3> mon_info{};  // first and second monitor (1-based), peak-energy flag
};

/// The monitor data: mon_axis and mon_rebin, one chunk. The run file ends valid once the data step
/// has run; the raw files are closed on every way out.
void KRFpopulate_mon_runfile(KRTrunfile& run, KRTstatus& status, const RunfilePopulation& args);
/// The detector data: det_axis, det_rebin, background, integration and chunk.
void KRFpopulate_det_runfile(KRTrunfile& run, KRTstatus& status, const RunfilePopulation& args);
/// Both, monitors first; with the `ei` switch on, the monitor peaks, the energy (mon_info(3) = 1)
/// and the detector times referred to monitor mon_info(1).
void KRFpopulate_runfile(KRTrunfile& run, KRTstatus& status, const RunfilePopulation& args);

/// What the full population does between the monitor and the detector data when the `ei` switch
/// is on: the monitor peaks from `mon_data` (ei(1), L1); the incident energy, measured from the peaks
/// of monitors mon_info(1) and mon_info(2) when mon_info(3) is 1 and else ei(1), stored in the
/// monochromator and returned in `efixed`; and the time reference of the detector data: L2 of
/// monitor mon_info(1) and the time the neutrons pass it (its mean peak time when mon_info(3) is not
/// 0, else ei(2) when positive, its delay removed in both; else computed from ei(1)). A monitor's L2
/// and delay are those of its workspace's unmasked spectra (KRFmonitor_path_data). Monitor indices
/// outside the monitor workspaces, below 1 included, a chosen monitor whose every spectrum is
/// masked, and a time that is not a number are refused: nothing, with the error in the status.
std::optional<std::array<double, 2>> KRFmon_ref_runfile(KRTrunfile& run, const RunfilePopulation& args, double L1,
                                                        double& efixed, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// The shared steps.

/// The raw files of the run: the "rawfile" item, else every "rawfile_mult" item (each attempted),
/// else "no raw data defined,(loadrawfile)".
void loadrawfile(PlainArray<KRTraw_file, 1>& raws, const KRTdata_source& source, KRTstatus& status);
/// The monitor (detector) map from the "monmapfile" ("detmapfile") item, or one workspace per
/// monitor (detector) spectrum of the first raw file, with the console line of either road.
void KRFload_monmap_runfile(KRTmap& map, const KRTdata_source& source, KRTraw_file& raw, KRTstatus& status);
void KRFload_detmap_runfile(KRTmap& map, const KRTdata_source& source, KRTraw_file& raw, KRTstatus& status);
/// The mask of the key's item, or a mask of spectrum 0 alone, with the console line of either road.
void KRFload_mask_runfile(KRTmask& mask, const KRTdata_source& source, std::string_view key, KRTstatus& status);
/// Start and end times from the first raw file, the run number from the last, charge and frames
/// summed over all.
void KRFpopulate_header_runfile(KRTrunfile& run, std::span<KRTraw_file> raws, KRTstatus& status);
/// Closes the raw files (`KRFclose_array_raw_file`).
void closerawfiles(std::span<KRTraw_file> raws, KRTstatus& status);

}  // namespace vx
