// The peaks of a run's monitors and the incident energy from two of them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory.hpp"
#include "datasets/dataset_2d_peaks.hpp"
#include "runfile/data.hpp"
#include "runfile/flight_times.hpp"
#include "runfile/peaks.hpp"

namespace vx {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view kRoutine = "KRFpeaks_from_monitors";

constexpr Refusals refuse{.severity = kFatal, .join = ",("};

/// One work array per measure of the peaks, one element per monitor row; a row whose peak is not
/// found keeps NaN in every one.
struct PeakRows {
  // Starting from NaN lets the row loop skip a failed monitor without writing anything for it, and
  // the common length n keeps element i of every measure on the same row.
  explicit PeakRows(std::size_t n)
      : area(n, kNaN), area_err(n, kNaN), bkgd(n, kNaN), bkgd_err(n, kNaN), xmax(n, kNaN), c_fwhh(n, kNaN),
        fwhh(n, kNaN), xmean(n, kNaN), xmean_err(n, kNaN), sigma(n, kNaN), sigma_err(n, kNaN), g1(n, kNaN),
        g1_err(n, kNaN), g2(n, kNaN), g2_err(n, kNaN) {}
  void store(std::size_t i, const PeakMoments& m) {
    area[i] = m.area;
    area_err[i] = m.area_err;
    bkgd[i] = m.bkgd;
    bkgd_err[i] = m.bkgd_err;
    xmax[i] = m.xmax;
    c_fwhh[i] = m.c_fwhh;
    fwhh[i] = m.fwhh;
    xmean[i] = m.xmean;
    xmean_err[i] = m.xmean_err;
    sigma[i] = m.sigma;
    sigma_err[i] = m.sigma_err;
    g1[i] = m.g1;
    g1_err[i] = m.g1_err;
    g2[i] = m.g2;
    g2_err[i] = m.g2_err;
  }
  std::vector<double> area, area_err, bkgd, bkgd_err, xmax, c_fwhh, fwhh, xmean, xmean_err, sigma, sigma_err, g1,
      g1_err, g2, g2_err;
};

// Pairs values with their errors in one array object. A failure to build it shows only in the
// status; the object is returned either way.
KRTdatum_array datum_array_of(const std::vector<double>& signal, const std::vector<double>& error, KRTstatus& status) {
  KRTdatum_array d;
  KRFcreate_fields(d,
                   Given<KRTdatum_array>()
                       .with(&KRTdatum_array::signal, std::span<const double>(signal))
                       .with(&KRTdatum_array::error, std::span<const double>(error)),
                   status);
  return d;
}

}  // namespace

void KRFpeaks_from_monitors(KRTpeaks& peaks, const KRTdata& monitors, double ei, double L1, KRTstatus& status) {
  // Every row's failure is taken back off the status below, which would also clear an earlier error.
  if (failed(status)) return;
  // Data of several datasets are turned away here and data of none by the count test that follows,
  // so element 0 taken below exists and is the whole of the monitor data.
  if (!KRFproperly_rebinned_data(monitors, "mon_data", "KRFpeaks_from_monitors", status)) return;
  if (KRFcount_datasets_data(monitors) == 0)
    return refuse(status, "mon_data holds no dataset,(KRFpeaks_from_monitors)");
  const auto& [datasets, workspace, bridge] = KRFget_ptr_fields(monitors);
  const KRTdataset_2d& d = datasets.flat()[0];
  const Index M = KRFmonitor_count_data(monitors);
  // Row i of the dataset is the monitor of workspace i.
  if (d.ny() < M || d.y.size() < M) {
    // The smaller count is reported because it is the one that failed the test: 4 signal rows but
    // 3 y values for 4 workspaces gives "3 rows for 4".
    return refuse(status,
                  "mon_data dataset holds " + std::to_string(std::min(d.ny(), d.y.size())) + " rows for " +
                      std::to_string(M) + " monitor workspaces",
                  kRoutine);
  }
  // Written as a negated comparison so that NaN is refused too. The square root of the energy is a
  // divisor further down, which zero would spoil.
  if (!(ei > 0) || !std::isfinite(ei)) {
    return add_error(status, "incident energy must be positive and finite (KRFpeaks_from_monitors)", kFacClass, 3);
  }

  const auto n = static_cast<std::size_t>(M);
  PeakRows rows(n);
  std::vector<std::int32_t> numbers(n, 0);
  const Vec<const double> y = d.y.vec();
  const double root = std::sqrt(ei);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = y[static_cast<Index>(i)];
    // The workspace number is held as a double. The range test comes before the cast because
    // converting NaN or an out-of-range value to an integer is undefined in C++; such a value
    // becomes 0, so 2.0 gives 2 and 3e9 gives 0.
    numbers[i] = std::isfinite(w) && std::fabs(w) < 2147483647.0 ? static_cast<std::int32_t>(w) : 0;
    // The dataset routines count rows from 1, the work arrays from 0.
    const auto row = static_cast<std::int32_t>(i + 1);
    PeakMoments m;
    // Without a path there is no window to search, so the row goes straight to the status test
    // below.
    if (const std::optional<MonitorPath> monitor = KRFmonitor_path_data(monitors, row, kRoutine, status)) {
      const double path = L1 + monitor->L2;
      double xmean = 0, area = 0;
      // Flight time grows with the path and falls with the root of the energy: twice the path
      // doubles both window limits, four times the energy halves them. The separate xmean and area
      // outputs are not used afterwards, since the full set of measures arrives through m.
      KRFmoments_dataset_2d(d, row, kPeakWindowLow * path / root, kPeakWindowHigh * path / root, xmean, area, status,
                            &m);
    }
    if (failed(status)) {
      // A monitor without a peak in its window is expected (the first and the fourth at times), or
      // without a flight path when it is masked: population goes on without it.
      KRFstatus_reset(status);
      KRFwrite_line("Failure with Monitor 1 or 4 is expected", status);
      continue;
    }
    rows.store(i, m);
  }

  // The caller's peaks are first touched here, so the refusals above leave them as they were. The
  // allocation is tested before the copy, which needs room for all n numbers.
  KRFreallocDims(peaks.monitor_no, {static_cast<std::int32_t>(M)}, false, status);
  if (failed(status)) return;
  std::copy(numbers.begin(), numbers.end(), peaks.monitor_no.flat().begin());
  const KRTdatum_array area = datum_array_of(rows.area, rows.area_err, status);
  const KRTdatum_array xmean = datum_array_of(rows.xmean, rows.xmean_err, status);
  const KRTdatum_array sigma = datum_array_of(rows.sigma, rows.sigma_err, status);
  const KRTdatum_array g1 = datum_array_of(rows.g1, rows.g1_err, status);
  const KRTdatum_array g2 = datum_array_of(rows.g2, rows.g2_err, status);
  // NaN rows go in like the others, so each monitor row keeps its place in the moments and can be
  // picked by its index.
  KRFcreate_fields(peaks.moments,
                   Given<KRTmoments>()
                       .with(&KRTmoments::area, area)
                       .with(&KRTmoments::bkgd_xmean, rows.bkgd)
                       .with(&KRTmoments::bkgd_error, rows.bkgd_err)
                       .with(&KRTmoments::xmax, rows.xmax)
                       .with(&KRTmoments::c_fwhh, rows.c_fwhh)
                       .with(&KRTmoments::fwhh, rows.fwhh)
                       .with(&KRTmoments::xmean, xmean)
                       .with(&KRTmoments::sigma, sigma)
                       .with(&KRTmoments::g1, g1)
                       .with(&KRTmoments::g2, g2),
                   status);
  KRFmark_valid(peaks);
}

void KRFgetei_peaks(const KRTpeaks& peaks, std::array<std::int32_t, 3> mon_info, double& energy, double d1,
                    double d2, KRTstatus& status) {
  // Element 2 is the flag: {1, 2, 1} takes the energy from monitors 1 and 2, while {1, 2, 0}
  // returns with it untouched. The first two entries are positions in the list of peaks, not the
  // workspace numbers in monitor_no.
  if (mon_info[2] != 1) return;
  KRFei_moments(peaks.moments, {mon_info[0], mon_info[1]}, d1, d2, energy, status);
}

}  // namespace vx
