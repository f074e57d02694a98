#include "runfile/runfile_reduction.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d_integrate.hpp"
#include "instrument/detector.hpp"
#include "instrument/instrument.hpp"
#include "kernels/he3.hpp"
#include "runfile/data_reduction.hpp"
#include "runfile/flight_times.hpp"

namespace vx {

namespace {

// The monitor tube's helium-3 gas factor.
constexpr double kGasFactor = 10.0;

enum class Parts { monitors, detectors, both };

/// The result is built from a default run file (so it may be the run itself) and takes its place.
void integrate(KRTrunfile& result, const KRTrunfile& run, std::array<double, 2> range, Parts parts,
               KRTstatus& status) {
  KRTrunfile out;
  if (parts != Parts::detectors) {
    KRFintegrate_data(out.mon_data, run.mon_data, range, status);
    if (failed(status)) {
      result = std::move(out);
      return;
    }
  }
  if (parts != Parts::monitors) {
    KRFintegrate_data(out.det_data, run.det_data, range, status);
    if (failed(status)) {
      result = std::move(out);
      return;
    }
  }
  if (parts == Parts::monitors) KRFcopy_data(run.det_data, out.det_data, status);
  if (parts == Parts::detectors) KRFcopy_data(run.mon_data, out.mon_data, status);
  KRFcopy_header_runfile(out, run, status);
  result = std::move(out);
}

void refuse(KRTstatus& status, std::string_view text) { KRFstatus_add(status, kFacClass, kFatal, 3, text); }

}  // namespace

void KRFintegrate_x_mon_runfile(KRTrunfile& result, const KRTrunfile& run, std::array<double, 2> range,
                                KRTstatus& status) {
  integrate(result, run, range, Parts::monitors, status);
}

void KRFintegrate_x_det_runfile(KRTrunfile& result, const KRTrunfile& run, std::array<double, 2> range,
                                KRTstatus& status) {
  integrate(result, run, range, Parts::detectors, status);
}

void KRFintegrate_x_runfile(KRTrunfile& result, const KRTrunfile& run, std::array<double, 2> range,
                            KRTstatus& status) {
  integrate(result, run, range, Parts::both, status);
}

void KRFmoncorr_runfile(const KRTrunfile& run, double& result, double ei, double dt, KRTstatus& status) {
  const KRTdata& monitors = run.mon_data;
  if (!KRFproperly_rebinned_data(monitors, "mon_data", "KRFeffic_norm_runfile", status)) return;
  if (KRFcount_datasets_data(monitors) == 0) return refuse(status, "mon_data holds no dataset,(KRFmoncorr_runfile)");
  const DataViews data = KRFget_ptr_data(monitors);
  if (!KRFvalid_workspace(data.workspace))
    return refuse(status, "mon_data holds no valid workspace,(KRFmoncorr_runfile)");
  // The efficiency and the arrival time need an energy; its root divides.
  if (!(ei > 0) || !std::isfinite(ei))
    return refuse(status, "incident energy must be positive and finite,(KRFmoncorr_runfile)");
  const double efficiency = KRFhe3_tube_efficiency(ei, kGasFactor);
  const Vec<const double> L2 = KRFget_ptr_detector(data.workspace.eff_det).L2;
  if (L2.size() > 1) return refuse(status, "monitor data should have only one workspace,(KRFeffic_norm_runfile)");
  if (L2.size() == 0) return refuse(status, "monitor data should have one workspace,(KRFmoncorr_runfile)");
  std::int32_t emode = 0;
  double L1 = 0;
  KRFgetei_instrument(run.inst, status, emode, &L1);
  const double t0 = (L1 + L2[0]) * kArrivalTimeFactor * kArrivalTimeScale / std::sqrt(ei);
  KRTdataset_1d integral;
  KRFintegrate_x_dataset_2d(integral, data.datasets.flat()[0], t0 - dt, t0 + dt, status);
  if (failed(status)) return;
  if (integral.signal.size() < 1) return refuse(status, "mon_data dataset holds no monitor row,(KRFmoncorr_runfile)");
  result = integral.signal.flat()[0] / efficiency;
}

}  // namespace vx

// Placeholders until built.
namespace vx {
void KRFunits_runfile(KRTrunfile&, KRTstatus& status, const KRTaxis&) { add_error(status, "not built (KRFunits_runfile)"); }
void KRFunitsrebin_runfile(KRTrunfile&, KRTstatus& status, const KRTaxis&, Vec<const double>) {
  add_error(status, "not built (KRFunitsrebin_runfile)");
}
void KRFmonitor2_offset_runfile(const KRTrunfile&, std::array<double, 2>& mon_ref, KRTstatus& status) {
  mon_ref = {0, 0};
  add_error(status, "not built (KRFmonitor2_offset_runfile)");
}
void KRFrebin_x_det_runfile(KRTrunfile&, KRTstatus& status, std::optional<Vec<const double>>, const KRTdataset_2d*) {
  add_error(status, "not built (KRFrebin_x_det_runfile)");
}
void KRFrebin_x_mon_runfile(KRTrunfile&, KRTstatus& status, std::optional<Vec<const double>>, const KRTdataset_2d*) {
  add_error(status, "not built (KRFrebin_x_mon_runfile)");
}
void KRFrebin_x_runfile(KRTrunfile&, KRTstatus& status, std::optional<Vec<const double>>, const KRTdataset_2d*) {
  add_error(status, "not built (KRFrebin_x_runfile)");
}
void KRFregroup_x_det_runfile(KRTrunfile&, std::span<const double>, KRTstatus& status) {
  add_error(status, "not built (KRFregroup_x_det_runfile)");
}
void KRFregroup_x_mon_runfile(KRTrunfile&, std::span<const double>, KRTstatus& status) {
  add_error(status, "not built (KRFregroup_x_mon_runfile)");
}
void KRFregroup_x_runfile(KRTrunfile&, std::span<const double>, KRTstatus& status) {
  add_error(status, "not built (KRFregroup_x_runfile)");
}
void KRFrebunch_x_det_runfile(KRTrunfile&, std::int32_t, KRTstatus& status) {
  add_error(status, "not built (KRFrebunch_x_det_runfile)");
}
void KRFrebunch_x_mon_runfile(KRTrunfile&, std::int32_t, KRTstatus& status) {
  add_error(status, "not built (KRFrebunch_x_mon_runfile)");
}
void KRFrebunch_x_runfile(KRTrunfile&, std::int32_t, KRTstatus& status) {
  add_error(status, "not built (KRFrebunch_x_runfile)");
}
void KRFshift_x_runfile(KRTrunfile&, double, KRTstatus& status) { add_error(status, "not built (KRFshift_x_runfile)"); }
void KRFbackground_runfile(KRTrunfile&, double, double, KRTstatus& status) {
  add_error(status, "not built (KRFbackground_runfile)");
}
}  // namespace vx
