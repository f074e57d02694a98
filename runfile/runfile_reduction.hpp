// Run-file operations on whole data parts: change of units of the detector data (referred to
// monitor 2 for time of flight on a chopper instrument), the operations along x on the monitor
// data, the detector data or both, flat background, integration along x into a result run file,
// and the monitor count corrected for the helium-3 efficiency.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/array.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_2d.hpp"
#include "runfile/runfile.hpp"

namespace vx {

/// det_data (which must be valid) converted to the axis's units with the instrument's energy mode,
/// fixed energy and moderator distance; time of flight in energy mode 1 is referred to monitor 2.
/// The detector data then hold one dataset per workspace; mon_data is never converted.
void KRFunits_runfile(KRTrunfile& run, KRTstatus& status, const KRTaxis& axis);
/// The same, every workspace then rebinned to the rebin parameters and joined into one dataset.
void KRFunitsrebin_runfile(KRTrunfile& run, KRTstatus& status, const KRTaxis& axis, Vec<const double> rebin);
/// mon_ref: monitor 2's L2 and its peak's mean time less its delay time, from the peaks' monitor
/// list (the last entry of 2 wins; entry i is monitor workspace i, KRFmonitor_path_data); (0, 0)
/// and an error without monitor 2 or when its every spectrum is masked.
void KRFmonitor2_offset_runfile(const KRTrunfile& run, std::array<double, 2>& mon_ref, KRTstatus& status);

/// Rebinning along x of det_data, mon_data, or both (mon_data first, det_data only without an
/// error then): exactly one of the descriptor and the reference.
void KRFrebin_x_det_runfile(KRTrunfile& run, KRTstatus& status, std::optional<Vec<const double>> descriptor,
                            const KRTdataset_2d* reference = nullptr);
void KRFrebin_x_mon_runfile(KRTrunfile& run, KRTstatus& status, std::optional<Vec<const double>> descriptor,
                            const KRTdataset_2d* reference = nullptr);
void KRFrebin_x_runfile(KRTrunfile& run, KRTstatus& status, std::optional<Vec<const double>> descriptor,
                        const KRTdataset_2d* reference = nullptr);
/// Regrouping along x (lower limit, width, upper limit), in the same three forms.
void KRFregroup_x_det_runfile(KRTrunfile& run, std::span<const double> params, KRTstatus& status);
void KRFregroup_x_mon_runfile(KRTrunfile& run, std::span<const double> params, KRTstatus& status);
void KRFregroup_x_runfile(KRTrunfile& run, std::span<const double> params, KRTstatus& status);
/// Every n bins along x joined, in the same three forms.
void KRFrebunch_x_det_runfile(KRTrunfile& run, std::int32_t n, KRTstatus& status);
void KRFrebunch_x_mon_runfile(KRTrunfile& run, std::int32_t n, KRTstatus& status);
void KRFrebunch_x_runfile(KRTrunfile& run, std::int32_t n, KRTstatus& status);
/// x of both data parts shifted, mon_data first.
void KRFshift_x_runfile(KRTrunfile& run, double shift, KRTstatus& status);
/// The first dataset of det_data less its flat background between x1 and x2.
void KRFbackground_runfile(KRTrunfile& run, double x1, double x2, KRTstatus& status);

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

/// The instrument's energy mode, primary flight path and fixed energy (`KRFgetei_instrument`). An
/// instrument of neither kind has none: refused, "... no energy mode for the <use> (<routine>)", and
/// false.
bool KRFenergy_mode_runfile(const KRTrunfile& run, std::string_view use, std::string_view routine,
                            std::int32_t& emode, KRTstatus& status, double* L1 = nullptr, double* efixed = nullptr);

/// The helium-3 gas factor (pressure times diameter) of the monitor and detector tubes, in every
/// efficiency of the run-file pipeline.
inline constexpr double kHe3GasFactor = 10.0;

/// The counts of the single monitor workspace within dt microseconds of its expected arrival time at
/// ei meV (over the L2 of its unmasked spectra), divided by the monitor's helium-3 efficiency at ei.
void KRFmoncorr_runfile(const KRTrunfile& run, double& result, double ei, double dt, KRTstatus& status);

}  // namespace vx
