#include "kernels/regrid.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vx {
namespace {

constexpr double kPi = 3.141592653589793;

/// The whole part (toward zero) of a fractional table position when it names a cell whose upper
/// neighbour exists, 0 <= C <= cells - 1; none otherwise, NaN and huge positions included.
std::optional<Index> cell(double position, Index cells) {
  const double whole = std::trunc(position);
  if (!(whole >= 0 && whole <= static_cast<double>(cells - 1))) return std::nullopt;
  return static_cast<Index>(whole);
}

/// An integer count converted to a single-precision real, as the grid steps and scales take it.
double single(Index count) { return static_cast<double>(static_cast<float>(count)); }

}  // namespace

void KRFregrid_test(Vec<const double> q_axis, Vec<const double> angle_axis, Mat<const double> table,
                    Mat<const double> /*spare*/, double v_start, double v_end, double t_start, double t_end,
                    double alpha, std::int32_t n, Mat<double> output, Mat<double> zero) {
  for (double& z : zero.flat()) z = 0;
  if (n <= 0) return;
  const Index nq = q_axis.size(), na = angle_axis.size();
  // A table that does not match its axes cannot be read safely: nothing of it is interpolated.
  const bool usable = nq >= 1 && na >= 1 && table.extent(0) == nq && table.extent(1) == na;

  const double a = alpha * 0.017453292519943295;
  const double sin_a = std::sin(a), cos_a = std::cos(a);
  const double sa = usable ? single(na - 1) / (angle_axis[na - 1] - angle_axis[0]) : 0;
  const double sq = usable ? single(nq - 1) / (q_axis[nq - 1] - q_axis[0]) : 0;
  const double steps = single(n);

  const Index rows = std::min<Index>(n, output.extent(0)), cols = std::min<Index>(n, output.extent(1));
  for (Index i = 0; i < rows; ++i) {
    const double t = t_start + static_cast<double>(i) * (t_end - t_start) / steps;
    const double k = 6.283185307179586 / t;
    for (Index j = 0; j < cols; ++j) {
      output(i, j) = 0;
      if (!usable) continue;
      const double v = v_start + static_cast<double>(j) * (v_end - v_start) / steps;
      const double w = std::sqrt(t * t + v * v);
      // |x| <= 1 exactly; rounding may step past either end.
      const double x = std::clamp((t * cos_a - v * sin_a) / w, -1.0, 1.0);
      const double beta = std::asin(x);
      double phi = a;
      if (!(v == 0)) {
        phi = kPi - beta - std::atan(t / v);
        if (phi > kPi) phi -= kPi;
      }
      const double q = k * (sin_a + std::sin(phi));
      const double ca = (phi - angle_axis[0]) * sa, cq = (q - q_axis[0]) * sq;
      const auto c = cell(ca, na - 1), d = cell(cq, nq - 1);
      if (!c || !d) continue;
      const double fa = ca - static_cast<double>(*c), fq = cq - static_cast<double>(*d);
      output(i, j) = (1 - fa) * ((1 - fq) * table(*d, *c) + fq * table(*d + 1, *c)) +
                     fa * ((1 - fq) * table(*d, *c + 1) + fq * table(*d + 1, *c + 1));
    }
  }
}

}  // namespace vx
