/*
 * Differentiates sampled curves once or twice on uneven grids, with propagated errors, and shifts
 * an axis by a constant. Both derivative functions hand a three-point formula to one shared
 * template, which checks the sizes and the order of x, zeroes the end points and walks the
 * interior. A refused call returns before any output element is written.
 */
#include "kernels/shift_deriv.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace vx {
namespace {

struct Derivative {
  double value;
  double error;
};

/// The shared checks and loop; point(hl, hr, y, e) gives the derivative at the middle of three
/// points with left and right spacings hl and hr.
template <class Point>
void derivative(std::string_view name, Vec<const double> x, Vec<const double> y, Vec<const double> e,
                Vec<double> yo, Vec<double> eo, KRTstatus& status, Point point) {
  const auto report = [&](std::string_view text) {
    std::string line(text);
    line += name;
    line += ')';
    KRFstatus_add(status, kFacClass, kError, 3, line);
  };
  const Index n = x.size();
  if (y.size() != n) report("Sizes of x and signal array do not correspond (");
  if (e.size() != n) report("Sizes of x and error array do not correspond (");
  if (yo.size() != n) report("Sizes of x and output signal array do not correspond (");
  if (eo.size() != n) report("Sizes of x and output error array do not correspond (");
  if (n < 1) report("Must have at least one data point to take the derivative (");
  for (Index i = 1; i < n; ++i)
    if (x[i - 1] > x[i]) {
      report("x array not monotonically increasing(");
      return;
    }
  // An empty x must stop here, because the next lines index elements 0 and n - 1.
  if (failed(status)) return;

  yo[0] = eo[0] = 0;
  yo[n - 1] = eo[n - 1] = 0;
  // The outputs need storage of their own: yo[i - 1] is already written when y[i - 1] is read for
  // point i.
  for (Index i = 1; i + 1 < n; ++i) {
    const double hl = x[i] - x[i - 1], hr = x[i + 1] - x[i];
    const Derivative d = point(hl, hr, y.sub(i - 1, 3), e.sub(i - 1, 3));
    yo[i] = d.value;
    eo[i] = d.error;
  }
}

}  // namespace

void KRFshift_array(Vec<const double> x, Vec<double> out, double c) {
  const Index n = std::min(out.size(), x.size());
  for (Index i = 0; i < n; ++i) out[i] = c + x[i];
}

void KRFderiv_1_1d(Vec<const double> x, Vec<const double> signal, Vec<const double> error,
                   Vec<double> signal_out, Vec<double> error_out, KRTstatus& status) {
  derivative("KRFderiv_1_1d", x, signal, error, signal_out, error_out, status,
             [](double hl, double hr, Vec<const double> y, Vec<const double> e) {
               // For y = x * x at 0, 1, 3: hl = 1, hr = 2, r = 0.5, h = 3, and (0.5 * 8 + 1 / 0.5)
               // / 3 = 2. The middle point enters both differences, so its error has the joint
               // weight r - 1 / r.
               const double r = hl / hr, h = hl + hr;
               const double t1 = r * e[2], t2 = (r - 1 / r) * e[1], t3 = e[0] / r;
               return Derivative{(r * (y[2] - y[1]) + (y[1] - y[0]) / r) / h,
                                 std::sqrt(t1 * t1 + t2 * t2 + t3 * t3) / h};
             });
}

void KRFderiv_2_1d(Vec<const double> x, Vec<const double> signal, Vec<const double> error,
                   Vec<double> signal_out, Vec<double> error_out, KRTstatus& status) {
  derivative("KRFderiv_2_1d", x, signal, error, signal_out, error_out, status,
             [](double hl, double hr, Vec<const double> y, Vec<const double> e) {
               // At the same three points this gives 2 / 3 * (8 / 2 - 1 / 1) = 2.
               const double f = 2 / (hl + hr);
               const double t1 = e[2] / hr, t2 = e[1] * (1 / hl + 1 / hr), t3 = e[0] / hl;
               return Derivative{f * ((y[2] - y[1]) / hr - (y[1] - y[0]) / hl),
                                 f * std::sqrt(t1 * t1 + t2 * t2 + t3 * t3)};
             });
}

}  // namespace vx
