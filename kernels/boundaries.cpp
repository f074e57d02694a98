#include "kernels/boundaries.hpp"

#include <cmath>
#include <limits>
#include <string_view>

#include "kernels/bin_search.hpp"

namespace vx {
namespace {

constexpr std::int32_t kCode = 3;

constexpr std::string_view kSize = "ERROR: Check size of xbounds array (rebin_1d_hist_get_xarr)";
constexpr std::string_view kMonotonic = "ERROR: Check boundaries monotonically increasing (rebin_1d_hist_get_xarr)";
constexpr std::string_view kLogarithmic =
    "ERROR: Logarithmic bins starting with XLO <= 0 forbidden (rebin_1d_hist_get_xarr)";
constexpr std::string_view kNoInput =
    "ERROR: No input x array provided to supply bin boundaries (rebin_1d_hist_get_xarr)";
constexpr std::string_view kInputOrder = "ERROR: Input x array is not strictly monotonic increasing";
constexpr std::string_view kTooSmall = "ERROR: Output bin boundary array too small (rebin_1d_hist_get_xarr)";
constexpr std::string_view kNotFinite = "ERROR: Range limits and steps must be finite (rebin_1d_hist_get_xarr)";
constexpr std::string_view kTooMany = "ERROR: Too many bins requested (rebin_1d_hist_get_xarr)";
constexpr std::string_view kZeroWidth =
    "ERROR: Step too small for the range limits, bins of zero width (rebin_1d_hist_get_xarr)";

// A remainder below this fraction of a step widens the last bin instead of making a bin of its own.
constexpr double kTolerance = 1e-10;
// The boundary count is returned as a 32-bit integer.
constexpr Index kMaxBoundaries = std::numeric_limits<std::int32_t>::max();

/// Counts and, when xout is present, writes the boundaries; the text of the failed check, or an
/// empty text. `count` receives the number of boundaries.
std::string_view make_boundaries(Vec<const double> xbounds, const std::optional<Vec<const double>>& xin,
                                 const std::optional<Vec<double>>& xout, Index& count) {
  const Index m = xbounds.size();
  if (m < 2 || (m > 2 && m % 2 == 0)) return kSize;
  const Index ranges = m == 2 ? 1 : (m - 1) / 2;
  Index p = 1;  // 1-based position in xout of the next boundary
  bool input_tested = false;
  double hi = 0.0;
  for (Index j = 0; j < ranges; ++j) {
    const double lo = m == 2 ? xbounds[0] : xbounds[2 * j];
    const double dx = m == 2 ? 0.0 : xbounds[2 * j + 1];
    hi = m == 2 ? xbounds[1] : xbounds[2 * j + 2];
    if (hi <= lo) return kMonotonic;
    // A NaN or infinite limit passes the test above; its bin count would not be a number.
    if (!std::isfinite(lo) || !std::isfinite(hi) || std::isinf(dx)) return kNotFinite;

    Index c = 0;
    Index first_input = 0;  // step 0: 1-based position in xin of the second boundary
    double f = 0.0;         // logarithmic: ln of the ratio of neighbouring boundaries
    const auto boundary = [&](Index h) {
      if (dx > 0) return lo + static_cast<double>(h) * dx;
      if (dx < 0) return std::exp(static_cast<double>(h) * f) * lo;  // from h, not by repeated products
      return h == 0 ? lo : (*xin)[first_input + h - 2];
    };

    if (dx > 0 || dx < 0) {
      if (dx < 0) {
        if (lo <= 0) return kLogarithmic;
        f = std::log(1.0 - dx);
      }
      if (!(boundary(1) > lo)) return kZeroWidth;
      const double q = (dx > 0 ? (hi - lo) / dx : std::log(hi / lo) / f) - kTolerance;
      if (!(q < static_cast<double>(kMaxBoundaries))) return kTooMany;
      c = static_cast<Index>(q);  // whole part, towards zero
      if (boundary(c) < hi) ++c;
      if (p + c > kMaxBoundaries) return kTooMany;
      // Rounding can merge neighbouring boundaries when the step is tiny against the limits.
      double previous = lo;
      for (Index h = 1; h < c; ++h) {
        const double b = boundary(h);
        if (!(b > previous)) return kZeroWidth;
        previous = b;
      }
      if (!(hi > previous)) return kZeroWidth;
    } else {
      // Step 0 or NaN: the input boundaries strictly between the limits.
      if (!input_tested) {
        input_tested = true;
        if (!xin) return kNoInput;
        const Vec<const double>& x = *xin;
        if (x.size() >= 2) {
          double smallest = std::numeric_limits<double>::infinity();
          for (Index i = 0; i + 1 < x.size(); ++i) {
            const double d = x[i + 1] - x[i];
            if (!std::isnan(d) && d < smallest) smallest = d;
          }
          if (smallest <= 0) return kInputOrder;
        }
      }
      const Vec<const double>& x = *xin;
      Index i = KRFupper_index(x, lo);
      Index k = KRFlower_index(x, hi);
      if (i <= x.size() && k >= 1) {
        if (x[i - 1] == lo) ++i;
        if (x[k - 1] == hi) --k;
        c = k - i + 2;
      } else {
        c = 1;
      }
      first_input = i;
      if (p + c > kMaxBoundaries) return kTooMany;
    }

    if (xout) {
      if (p + c > xout->size()) return kTooSmall;
      for (Index h = 0; h < c; ++h) (*xout)[p - 1 + h] = boundary(h);
    }
    p += c;
  }
  if (xout) {
    (*xout)[p - 1] = hi;
    for (Index i = p; i < xout->size(); ++i) (*xout)[i] = 0.0;
  }
  count = p;
  return {};
}

}  // namespace

void rebin_1d_hist_get_xarr(Vec<const double> xbounds, std::optional<Vec<const double>> xin, std::int32_t* nout,
                            std::optional<Vec<double>> xout, KRTstatus& status) {
  Index count = 0;
  const std::string_view message = make_boundaries(xbounds, xin, xout, count);
  if (!message.empty()) {
    KRFstatus_add(status, kFacClass, kError, kCode, message);
    count = 0;
  }
  if (nout != nullptr) *nout = static_cast<std::int32_t>(count);
}

Vec<const double> bin_abscissae(Vec<const double> axis, Index n, std::vector<double>& centres) {
  if (axis.size() != n + 1) return axis;
  centres.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  for (Index i = 0; i < n; ++i) centres[static_cast<std::size_t>(i)] = (axis[i] + axis[i + 1]) * 0.5;
  return Vec<const double>(centres);
}

}  // namespace vx
