/*
 * Area wanted alone comes from one shoelace sum; asking for the centroid switches to signed
 * triangles about the mean vertex, whose sum serves both outputs. Mismatched lengths and fewer
 * than three vertices return before either.
 */
#include "kernels/polygon.hpp"

#include <limits>

namespace vx {
namespace {

double mean(Vec<const double> v) {
  double s = 0;
  for (Index i = 0; i < v.size(); ++i) s += v[i];
  return s / static_cast<double>(v.size());
}

}  // namespace

void KRFpolygon_area(Vec<const double> x, Vec<const double> y, KRTstatus& status, double* area,
                     std::array<double, 2>* centroid) {
  if (x.size() != y.size()) {
    KRFstatus_add(status, kFacClass, kError, 3,
                  "Length of x and y arrays of vertex coordinates inconsistent in KRFpolygon_area");
    return;
  }
  const Index n = x.size();
  if (n < 3) {
    if (area) *area = 0;
    if (centroid) {
      if (n == 2)
        *centroid = {(x[0] + x[1]) * 0.5, (y[0] + y[1]) * 0.5};
      else if (n == 1)
        *centroid = {x[0], y[0]};
      else
        centroid->fill(std::numeric_limits<double>::quiet_NaN());
    }
    return;
  }
  const double xm = mean(x);
  if (!centroid) {
    if (!area) return;
    // The y differences cancel around the closed polygon, so subtracting xm leaves the exact sum
    // unchanged. The unit square gives four terms of 0.5, hence area 1.
    auto term = [&](Index i) { return (x[i] - xm) * (y[(i + 1) % n] - y[(i + n - 1) % n]); };
    double s = 0;
    for (Index i = 1; i < n - 1; ++i) s += term(i);
    s += term(n - 1);
    s += term(0);
    *area = 0.5 * s;
    return;
  }
  const double ym = mean(y);
  // Twice the signed area of the triangle of the mean point and vertices k and k + 1; formed
  // afresh in each sum rather than kept, the same value every time.
  auto t = [&](Index k) {
    const Index k1 = (k + 1) % n;
    return (x[k] - xm) * (y[k1] - ym) - (x[k1] - xm) * (y[k] - ym);
  };
  double s = 0, sx = 0, sy = 0;
  for (Index k = 0; k < n; ++k) s += t(k);
  for (Index k = 0; k < n; ++k) {
    const Index k1 = (k + 1) % n;
    const double tk = t(k);
    // With the mean point as origin, a triangle's centroid is a third of its two vertex offsets
    // added; that third is applied once, in 3 * s.
    sx += ((x[k] - xm) + (x[k1] - xm)) * tk;
    sy += ((y[k] - ym) + (y[k1] - ym)) * tk;
  }
  *centroid = {xm + sx / (3 * s), ym + sy / (3 * s)};
  // Rounding here can differ from the area-only sum in the last bits.
  if (area) *area = 0.5 * s;
}

}  // namespace vx
