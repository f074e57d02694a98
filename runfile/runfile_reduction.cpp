/*
 * Applies data-object operations to the monitor and detector data of a run file, adding the choice
 * of parts, the instrument's energy terms and the flight-time reference. The in-place operations
 * along x pass through one dispatcher that takes the monitors first, while integration builds a
 * separate run file and moves it into the result. Units conversion first needs an energy mode from
 * the instrument, and for chopper times of flight it also reads the monitor peaks, so these must
 * have been found before. Failures are reported through the caller's status, which is not cleared
 * here.
 */
#include "runfile/runfile_reduction.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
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

// The steps below test for "not the other part", so `both` passes the monitor test and the
// detector test alike, and a single part passes just its own.
enum class Parts { monitors, detectors, both };

/// The result is built from a default run file (so it may be the run itself) and takes its place.
void integrate(KRTrunfile& result, const KRTrunfile& run, std::array<double, 2> range, Parts parts,
               KRTstatus& status) {
  KRTrunfile out;
  if (parts != Parts::detectors) {
    KRFintegrate_data(out.mon_data, KRFdata_runfile(run, RunData::mon), range, status);
    if (failed(status)) {
      // An early exit still replaces the result: it gets the parts done so far and no header, and
      // keeps nothing of what it held before the call.
      result = std::move(out);
      return;
    }
  }
  if (parts != Parts::monitors) {
    KRFintegrate_data(out.det_data, KRFdata_runfile(run, RunData::det), range, status);
    if (failed(status)) {
      result = std::move(out);
      return;
    }
  }
  // At most one of these two copies runs, and neither does for `both`. They read from `run`, so
  // they must come before the move into `result`, which may be the same object.
  if (parts == Parts::monitors) KRFcopy(KRFdata_runfile(run, RunData::det), out.det_data, status);
  if (parts == Parts::detectors) KRFcopy(KRFdata_runfile(run, RunData::mon), out.mon_data, status);
  KRFcopy_header_runfile(out, run, status);
  result = std::move(out);
}

// Used as `return refuse(...)`, so that a refusal reports and leaves in one statement.
constexpr Refusals refuse{.severity = kFatal, .join = ",("};

/// The data-object routine on mon_data, det_data or both: the monitors first, and the detectors
/// after them only while the status holds no error, so that a failed monitor step leaves the
/// detector data as they were. A part the run does not hold is refused as no data.
template <class Routine>
void on_parts(KRTrunfile& run, Parts parts, KRTstatus& status, const Routine& routine) {
  const auto on = [&](RunData part) {
    // Declared inside the lambda so that it outlives the routine working on it, and so that each
    // part starts with a fresh one.
    KRTdata absent;
    routine(KRFdata_runfile(run, part, absent));
  };
  if (parts != Parts::detectors) on(RunData::mon);
  // The test looks at the whole status, so an error already there on entry also holds back the
  // detectors, though not the monitors. A call for a single part runs whatever the status holds.
  if (parts == Parts::both && failed(status)) return;
  if (parts != Parts::monitors) on(RunData::det);
}

void rebin(KRTrunfile& run, Parts parts, KRTstatus& status, std::optional<Vec<const double>> descriptor,
           const KRTdataset_2d* reference) {
  on_parts(run, parts, status, [&](KRTdata& d) { KRFrebin_data(d, status, descriptor, reference); });
}
void regroup(KRTrunfile& run, Parts parts, std::span<const double> params, KRTstatus& status) {
  on_parts(run, parts, status, [&](KRTdata& d) { KRFregroup_data(d, params, status); });
}
void rebunch(KRTrunfile& run, Parts parts, std::int32_t n, KRTstatus& status) {
  on_parts(run, parts, status, [&](KRTdata& d) { KRFrebunch_data(d, n, status); });
}

/// The units conversion of det_data, rebinned onto one grid when rebin parameters are given.
void convert_units(KRTrunfile& run, KRTstatus& status, const KRTaxis& axis,
                   std::optional<Vec<const double>> rebin) {
  KRTdata* const held = KRFheld_data_runfile(run, RunData::det);
  if (held == nullptr) {
    add_error(status, "KRTrunfile%det_data object must be valid for units conversion (KRFunits_runfile)", kFacClass,
              2);
    return;
  }
  KRTdata& detectors = *held;
  std::int32_t emode = kInstrumentUndecided;
  // A distance or energy the instrument does not supply stays NaN, which carries through
  // arithmetic, where a zero would pass for a real value.
  double L1 = std::numeric_limits<double>::quiet_NaN();
  double efixed = std::numeric_limits<double>::quiet_NaN();
  if (!KRFenergy_mode_runfile(run, "units conversion", "KRFunits_runfile", emode, status, &L1, &efixed)) return;
  // Times of flight of a chopper instrument count from monitor 2. Without a dataset there is no x
  // code to test: the data-object routine refuses such data.
  std::optional<std::array<double, 2>> mon_ref;
  // The count must be tested before the first dataset is indexed. That dataset's x code decides
  // for all of them.
  if (emode == kInstrumentChopper && KRFcount_datasets_data(detectors) > 0 &&
      KRFhas_code_axis(detectors.datasets.flat()[0].x_axis, "$t")) {
    mon_ref.emplace();
    KRFmonitor2_offset_runfile(run, *mon_ref, status);
  }
  // Null means that no monitor reference applies. Otherwise it points into the local optional,
  // which lives until the conversion below has returned.
  const std::array<double, 2>* ref = mon_ref ? &*mon_ref : nullptr;
  if (rebin)
    KRFunits_rebin_data(detectors, status, emode, efixed, L1, axis, rebin, nullptr, ref);
  else
    KRFunits_data(detectors, status, emode, efixed, L1, axis, ref);
}

}  // namespace

bool KRFenergy_mode_runfile(const KRTrunfile& run, std::string_view use, std::string_view routine,
                            std::int32_t& emode, KRTstatus& status, double* L1, double* efixed) {
  // An instrument of neither kind leaves the energy mode as it was.
  emode = kInstrumentUndecided;
  KRFgetei_instrument(run.inst, status, emode, L1, efixed);
  // True says that a mode was found, not that the status is free of errors.
  if (emode != kInstrumentUndecided) return true;
  add_error(status,
            named("the instrument holds neither a chopper nor a diffraction instrument: no energy mode for the " +
                      std::string(use),
                  routine),
            kFacClass, 3);
  return false;
}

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

// `result` is written in the last statement alone, so every refusal or failure on the way leaves
// the caller's value as it was.
void KRFmoncorr_runfile(const KRTrunfile& run, double& result, double ei, double dt, KRTstatus& status) {
  const KRTdata& monitors = KRFdata_runfile(run, RunData::mon);
  if (!KRFproperly_rebinned_data(monitors, "mon_data", "KRFeffic_norm_runfile", status)) return;
  if (KRFcount_datasets_data(monitors) == 0) return refuse(status, "mon_data holds no dataset,(KRFmoncorr_runfile)");
  const auto& [datasets, workspace, bridge] = KRFget_ptr_fields(monitors);
  if (!KRFvalid(workspace)) return refuse(status, "mon_data holds no valid workspace,(KRFmoncorr_runfile)");
  // The efficiency and the arrival time need an energy; its root divides.
  if (!(ei > 0) || !std::isfinite(ei))
    return refuse(status, "incident energy must be positive and finite,(KRFmoncorr_runfile)");
  // Here ei is positive and finite: the negated test above also catches NaN, which `ei <= 0` would
  // let through.
  const double efficiency = KRFhe3_tube_efficiency(ei, kHe3GasFactor);
  // One monitor workspace, which may have an effective detector of its unmasked spectra as well.
  const Index workspaces = KRFmonitor_count_data(monitors);
  if (workspaces > 1) return refuse(status, "monitor data should have only one workspace,(KRFeffic_norm_runfile)");
  if (workspaces == 0) return refuse(status, "monitor data should have one workspace,(KRFmoncorr_runfile)");
  // Workspace numbers count from 1, and the two refusals above leave 1 as the sole valid number.
  const std::optional<MonitorPath> monitor = KRFmonitor_path_data(monitors, 1, "KRFmoncorr_runfile", status);
  if (!monitor) return;
  std::int32_t emode = 0;
  double L1 = 0;
  KRFgetei_instrument(run.inst, status, emode, &L1);
  // Flight time goes as path over the root of the energy: raising ei from 25 to 100 meV halves t0.
  // The window of dt on either side keeps its width.
  const double t0 = (L1 + monitor->L2) * kArrivalTimeFactor * kArrivalTimeScale / std::sqrt(ei);
  KRTdataset_1d integral;
  KRFintegrate_x_dataset_2d(integral, datasets.flat()[0], t0 - dt, t0 + dt, status);
  if (failed(status)) return;
  if (integral.signal.size() < 1) return refuse(status, "mon_data dataset holds no monitor row,(KRFmoncorr_runfile)");
  result = integral.signal.flat()[0] / efficiency;
}

void KRFunits_runfile(KRTrunfile& run, KRTstatus& status, const KRTaxis& axis) {
  convert_units(run, status, axis, std::nullopt);
}

// The view always arrives as an engaged optional, so even an empty one takes the rebinning road
// and not the plain conversion.
void KRFunitsrebin_runfile(KRTrunfile& run, KRTstatus& status, const KRTaxis& axis, Vec<const double> rebin) {
  convert_units(run, status, axis, rebin);
}

void KRFmonitor2_offset_runfile(const KRTrunfile& run, std::array<double, 2>& mon_ref, KRTstatus& status) {
  // Cleared first, so that each early return below leaves (0, 0).
  mon_ref = {0, 0};
  const KRTdata& monitors = KRFdata_runfile(run, RunData::mon);
  const std::span<const std::int32_t> monitor_no = run.peaks.monitor_no.flat();
  const std::span<const double> xmean = run.peaks.moments.xmean.signal.flat();
  // Entry i of the peaks describes monitor workspace i: every entry needs its workspace and its time.
  const Index known = std::min(KRFmonitor_count_data(monitors), static_cast<Index>(xmean.size()));
  // With 3 workspaces but 2 peak times, known is 2 and a list of 3 entries is refused. This also
  // keeps the index i found below inside xmean.
  if (static_cast<Index>(monitor_no.size()) > known)
    return refuse(status, "monitor list of " + std::to_string(monitor_no.size()) +
                              " entries is longer than the monitor detectors and peak times (" +
                              std::to_string(known) + "),(KRFmonitor2_offset_runfile)");
  // The last entry of 2 wins.
  const auto last = std::find(monitor_no.rbegin(), monitor_no.rend(), 2);
  if (last == monitor_no.rend()) return refuse(status, "monitor 2 not found in monitor list,(KRFpopulate_runfile)");
  // Turns the reverse iterator into a forward index: in the list 1, 2, 3, 2 the search stops at
  // the last entry, rend - last is 4 and i is 3, which is workspace 4.
  const auto i = static_cast<std::size_t>(monitor_no.rend() - last - 1);
  const std::optional<MonitorPath> monitor =
      KRFmonitor_path_data(monitors, static_cast<std::int32_t>(i + 1), "KRFmonitor2_offset_runfile", status);
  // Without a monitor path the offset stays (0, 0). The delay is taken off because the peak time
  // includes it.
  if (monitor) mon_ref = {monitor->L2, xmean[i] - monitor->delay_time};
}

void KRFrebin_x_det_runfile(KRTrunfile& run, KRTstatus& status, std::optional<Vec<const double>> descriptor,
                            const KRTdataset_2d* reference) {
  rebin(run, Parts::detectors, status, descriptor, reference);
}
void KRFrebin_x_mon_runfile(KRTrunfile& run, KRTstatus& status, std::optional<Vec<const double>> descriptor,
                            const KRTdataset_2d* reference) {
  rebin(run, Parts::monitors, status, descriptor, reference);
}
// A detector failure does not undo the monitor rebinning done before it.
void KRFrebin_x_runfile(KRTrunfile& run, KRTstatus& status, std::optional<Vec<const double>> descriptor,
                        const KRTdataset_2d* reference) {
  rebin(run, Parts::both, status, descriptor, reference);
}
void KRFregroup_x_det_runfile(KRTrunfile& run, std::span<const double> params, KRTstatus& status) {
  regroup(run, Parts::detectors, params, status);
}
void KRFregroup_x_mon_runfile(KRTrunfile& run, std::span<const double> params, KRTstatus& status) {
  regroup(run, Parts::monitors, params, status);
}
void KRFregroup_x_runfile(KRTrunfile& run, std::span<const double> params, KRTstatus& status) {
  regroup(run, Parts::both, params, status);
}
void KRFrebunch_x_det_runfile(KRTrunfile& run, std::int32_t n, KRTstatus& status) {
  rebunch(run, Parts::detectors, n, status);
}
void KRFrebunch_x_mon_runfile(KRTrunfile& run, std::int32_t n, KRTstatus& status) {
  rebunch(run, Parts::monitors, n, status);
}
void KRFrebunch_x_runfile(KRTrunfile& run, std::int32_t n, KRTstatus& status) { rebunch(run, Parts::both, n, status); }
// If the monitor shift fails, the detectors are not shifted.
void KRFshift_x_runfile(KRTrunfile& run, double shift, KRTstatus& status) {
  on_parts(run, Parts::both, status, [&](KRTdata& d) { KRFshift_x_data(d, shift, status); });
}

// Works on the detectors alone, so an error already in the status does not stop it. The limits are
// passed on as given, with no check of their order here.
void KRFbackground_runfile(KRTrunfile& run, double x1, double x2, KRTstatus& status) {
  on_parts(run, Parts::detectors, status, [&](KRTdata& d) { KRFbackground_data(d, x1, x2, status); });
}

}  // namespace vx
