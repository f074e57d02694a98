#include "datasets/dataset_2d_peaks.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "binding/class_template.hpp"
#include "core/format.hpp"
#include "core/text.hpp"
#include "kernels/bin_search.hpp"
#include "kernels/boundaries.hpp"
#include "kernels/regroup.hpp"
#include "kernels/units.hpp"
#include "kernels/unspike.hpp"

namespace vx {

namespace {

constexpr std::string_view kMoments = "KRFmoments_dataset_2d";
constexpr std::string_view kGetei = "KRFgetei_dataset_2d";
constexpr std::string_view kUnspike = "KRFunspike_dataset_2d";

// The factors were single-precision values (1 -+ 0.1f, 1 -+ 0.05f, 0.2f); kept as such so that
// windows and the width test stay where they always were.
constexpr double kFirstLow = 0.8999999985098839, kFirstHigh = 1.1000000014901161;
constexpr double kSecondLow = 0.9499999992549419, kSecondHigh = 1.050000000745058;
constexpr double kWidestPeak = 0.20000000298023224;
// Monitor peaks are cleaned of spikes and searched with these before they are measured.
constexpr double kSpikeFactor = 1.2, kSpikeDeviations = 5.0;
constexpr double kProminence = 4.0, kLowProminence = 2.0;
// The regrouped bins resolve a peak's width twelve times over.
constexpr double kBinsPerWidth = 12;
// Fewer of the row's own bin centres across the half-height width than this draws a notice.
constexpr std::int32_t kResolvedCentres = 6;

constexpr Refusals refuse{};

/// The abscissae of the point kernels: bin centres of histogram data (into the work array), the x
/// values themselves of point data.
Vec<const double> abscissae(const KRTdataset_2d& d, std::vector<double>& centres) {
  return bin_abscissae(d.x.vec(), d.nx(), centres);
}

/// Callers pass rows from their own bookkeeping, so a number beyond the dataset is refused here
/// rather than read past the signal.
bool row_exists(const KRTdataset_2d& d, std::int32_t row, std::string_view routine, KRTstatus& status) {
  if (row >= 1 && row <= d.ny()) return true;
  refuse(status,
         "monitor index " + std::to_string(row) + " outside the spectra 1 to " + std::to_string(d.ny()) +
             " of the dataset",
         routine);
  return false;
}

/// A number as the log lines show it: three decimals, no leading blanks.
std::string fixed3(double v) { return std::string(trim(fortran_f(v, 15, 3))); }

}  // namespace

void KRFmoments_dataset_2d(const KRTdataset_2d& d, std::int32_t row, double tmin, double tmax, double& xmean,
                           double& area, KRTstatus& status, PeakMoments* peak) {
  xmean = 0;
  area = 0;
  if (!KRFrows_readable_dataset_2d(d, kMoments, status) || !row_exists(d, row, kMoments, status)) return;
  const std::string tail = fortran_int(row, 4) + " (" + std::string(kMoments) + ")";
  const auto fail = [&](std::string_view text) { refuse(status, std::string(text) + tail); };
  // The regrouping below needs bin boundaries, and a NaN limit would make the searches' bisection
  // pick an arbitrary stretch.
  if (!KRFhist_x_dataset_2d(d)) return fail("peak search only permitted on histogram data along x :Monitor index:");
  if (std::isnan(tmin) || std::isnan(tmax)) return fail("Tmin & Tmax must be numbers :Monitor index:");

  const Index j = row - 1;
  const auto nx = static_cast<std::size_t>(d.nx());
  std::vector<double> xc, ys(nx), es(nx);
  abscissae(d, xc);
  KRFunspike(status, xc, d.signal.column(j), d.error.column(j), ys, es, std::nullopt, std::nullopt, kSpikeFactor,
             kSpikeDeviations);

  PeakMoments m;
  KRFget_moments(xc, ys, es, tmin, tmax, kProminence, status, m);
  xmean = m.xmean;
  area = m.area;
  if (!(m.c_fwhh > 0)) return fail("no valid peak found, check Tmin & Tmax :Monitor index:");

  // Measured again on bins matched to the peak's width, which evens out the counting noise of
  // finely binned monitors. A refusal of the regrouping is on the status and ends the call.
  const Vec<const double> x = d.x.vec();
  const double lo = x[0], hi = x[x.size() - 1], step = m.fwhh / kBinsPerWidth;
  std::int32_t nout = 0;
  KRFregroup_1d_hist(lo, step, hi, d.x_distribution, x, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt, &nout, status);
  if (nout <= 0) return;
  const auto ng = static_cast<std::size_t>(nout);
  std::vector<double> xg(ng + 1), yg(ng), eg(ng), xgc;
  KRFregroup_1d_hist(lo, step, hi, d.x_distribution, x, ys, es, xg, yg, eg, &nout, status);
  if (nout <= 0) return;
  bin_abscissae(xg, static_cast<Index>(ng), xgc);

  // A refusal of this search only sends it round again at a lower prominence, so it runs on a
  // status of its own: the kernels compute nothing on a status that holds an error, which would
  // leave the retry empty. Its refusal is still shown.
  KRTstatus second;
  m = PeakMoments{};
  KRFget_moments(xgc, yg, eg, tmin, tmax, kProminence, second, m);
  if (m.c_fwhh == 0 || failed(second)) {
    m = PeakMoments{};
    KRFget_moments(xgc, yg, eg, tmin, tmax, kLowProminence, status, m);
  }
  xmean = m.xmean;
  area = m.area;
  if (peak != nullptr) *peak = m;

  if (m.xmax != 0 && kWidestPeak * m.c_fwhh >= m.fwhh) {
    const std::int32_t i1 = KRFupper_index(Vec<const double>(xc), m.c_fwhh - m.fwhh / 2);
    const std::int32_t i2 = KRFlower_index(Vec<const double>(xc), m.c_fwhh + m.fwhh / 2);
    if (i2 - i1 < kResolvedCentres) KRFwrite_line("check data Monitor index " + tail, status);
  } else {
    fail("no valid peak found, check initial Tmin & Tmax :Monitor index:");
  }
}

void KRFgetei_dataset_2d(const KRTdataset_2d& d, double& ei, std::array<double, 6>& result,
                         std::array<std::int32_t, 2> monitors, double d1, double d2, double charge, KRTstatus& status) {
  const double guess = ei;
  ei = 0;
  if (d.ny() < 2) {
    return refuse(status,
                  "at least two spectra must be in dataset, getei command called on inappropriate dataset_2d "
                  "(KRFgetei_dataset_2d)");
  }
  if (!KRFrows_readable_dataset_2d(d, kGetei, status)) return;
  for (const std::int32_t m : monitors)
    if (!row_exists(d, m, kGetei, status)) return;
  // The windows scale with d2 / d1, and a monitor lies downstream of the moderator.
  if (!(d1 > 0 && d2 > 0 && std::isfinite(d1) && std::isfinite(d2))) {
    return refuse(status, "monitor distances must be positive: d1 = " + fixed3(d1) + " m, d2 = " + fixed3(d2) +
                              " m (KRFgetei_dataset_2d)");
  }

  double lo = 400, hi = 12000;
  if (guess > 0) {
    const double t1 = units::kTofPerMetre * d1 / std::sqrt(guess);
    lo = kFirstLow * t1;
    hi = kFirstHigh * t1;
  }
  double t1 = 0, a1 = 0, t2 = 0, a2 = 0;
  KRFmoments_dataset_2d(d, monitors[0], lo, hi, t1, a1, status);
  if (failed(status)) return;
  const double expected = t1 * d2 / d1;
  KRFmoments_dataset_2d(d, monitors[1], kSecondLow * expected, kSecondHigh * expected, t2, a2, status);
  if (failed(status)) return;

  // Equal peak times or distances, or a second peak on the wrong side of the first, give no speed.
  const double root = units::kTofPerMetre * (d2 - d1) / (t2 - t1);
  const double energy = root * root;
  if (!(root > 0 && std::isfinite(energy) && energy > 0)) {
    return refuse(status, "no positive finite incident energy from monitor peaks at T1 = " + fixed3(t1) +
                              " us and T2 = " + fixed3(t2) + " us, distances d1 = " + fixed3(d1) + " m and d2 = " +
                              fixed3(d2) + " m (KRFgetei_dataset_2d)");
  }
  ei = energy;

  KRFwrite_line("Incident Energy = " + fortran_f(ei, 15, 3) + " meV", status);
  const double times[] = {t1, t2}, areas[] = {a1, a2};
  for (std::size_t k = 0; k < 2; ++k) {
    KRFwrite_line("M" + std::string(trim(fortran_int(monitors[k], 2))) + " :  t = " + fixed3(times[k]) +
                      " us    I = " + fixed3(areas[k]) + " I / uAhr = " + fixed3(areas[k] / charge),
                  status);
  }
  result = {t1, a1, a1 / charge, t2, a2, a2 / charge};
}

void KRFunspike_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::optional<double> ymin,
                           std::optional<double> ymax, std::optional<double> fac, std::optional<double> sfac,
                           KRTstatus& status) {
  if (!KRFrows_readable_dataset_2d(d, kUnspike, status)) {
    KRFreset(result, status);
    return;
  }
  setup_unary_op_dataset_2d(result, d, status);
  if (failed(status)) return;
  std::vector<double> centres;
  const Vec<const double> xs = abscissae(d, centres);
  for (Index j = 0; j < d.ny(); ++j)
    KRFunspike(status, xs, d.signal.column(j), d.error.column(j), result.signal.column(j), result.error.column(j),
               ymin, ymax, fac, sfac);
  if (failed(status)) return;
  finish_op_dataset_2d(result, d, status);
}

}  // namespace vx
