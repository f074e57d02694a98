// Run-file operations on whole data parts: integration along x into a result run file, and the
// monitor count corrected for the helium-3 efficiency.
#pragma once

#include <array>

#include "core/status.hpp"
#include "runfile/runfile.hpp"

namespace vx {

/// The result's monitor (detector) data: every dataset of the run's integrated over [xmin, xmax]
/// into one x bin; then, without an error, the other data part copied unchanged and the header
/// copied, which makes the result valid. The run is not changed.
void KRFintegrate_x_mon_runfile(KRTrunfile& result, const KRTrunfile& run, std::array<double, 2> range,
                                KRTstatus& status);
void KRFintegrate_x_det_runfile(KRTrunfile& result, const KRTrunfile& run, std::array<double, 2> range,
                                KRTstatus& status);
/// Both parts integrated, the monitors first, each step stopping on an error; then the header.
void KRFintegrate_x_runfile(KRTrunfile& result, const KRTrunfile& run, std::array<double, 2> range,
                            KRTstatus& status);

/// The counts of the single monitor workspace within dt microseconds of its expected arrival time at
/// ei meV, divided by the monitor's helium-3 efficiency at ei.
void KRFmoncorr_runfile(const KRTrunfile& run, double& result, double ei, double dt, KRTstatus& status);

}  // namespace vx
