#include "kernels/he3.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vx {
namespace {

// Each coefficient is the exact 64-bit value to use.
// Thin and medium tubes: the series in the absorption alpha on [0, 10].
constexpr std::array<double, 25> kThin = {
    0.7648360133171082,    -0.37009507417678833,   0.15827040374279022,     -0.06017021834850311,
    0.020465515553951263,  -0.006269018165767193,  0.0017408666899427772,   -0.0004410137771628797,
    0.0001025211822707206, -2.1988904336467385e-5, 4.372934654384153e-6,    -8.099875117295596e-7,
    1.4031240880285623e-7, -2.2815971334466667e-8, 3.49439854829825e-9,     -5.056269847258932e-10,
    6.931548390820552e-11, -9.026160027736374e-12, 1.1192325278380766e-12,  -1.3204992925942155e-13,
    1.410038721931994e-14, -8.643086077300254e-16, -1.1129986457141905e-16, -4.550526749237302e-16,
    3.888556207277082e-16};
// Thick tubes: the series in 1 - 18 / alpha on [-1, 1].
constexpr std::array<double, 25> kThick = {
    2.0334298610687256,    -0.02312340773642063,   0.007067191414535046,    -0.0007597001967951655,
    7.48486490920186e-5,   4.5642678742296994e-5,  -2.3097290977602825e-5,  1.9697222342074383e-6,
    2.4115258838719456e-6, -7.130221888473898e-7,  -2.5124427338596433e-7,  1.3246885544049292e-7,
    3.436419504510013e-8,  -2.2891359918730814e-8, -6.7281238358418705e-9,  3.829245809328086e-9,
    1.6451020545815709e-9, -5.586895945874915e-10, -4.2052311632900796e-10, 4.3217613515667e-11,
    9.954769647491091e-11, 1.2882834556082745e-11, -1.9103066351000564e-11, -7.68054977257071e-12,
    1.856885305240308e-12};

// 2.0721 meV A^2 (E = 2.0721 k^2) in its single-precision value: that exact value is the divisor.
constexpr double kEnergyPerK2 = 2.0720999240875244;
constexpr double kAbsorption = 1.191105108213264;  // alpha = factor * kAbsorption / k
constexpr double kQuarterPi = 0.7853981633974483;

}  // namespace

double KRFchebyshev_series(double a, double b, Vec<const double> c, std::int32_t m, double x) {
  if (c.empty()) return std::numeric_limits<double>::quiet_NaN();
  const double y = (2 * x - a - b) / (b - a), y2 = 2 * y;
  double d = 0, dd = 0;
  for (Index j = std::min<Index>(m, c.size()); j >= 2; --j) {
    const double sv = d;
    d = d * y2 - dd + c[j - 1];
    dd = sv;
  }
  return y * d - dd + 0.5 * c[0];
}

double KRFhe3_tube_efficiency(double energy, double factor) {
  const double k = std::sqrt(energy / kEnergyPerK2);
  const double alpha = factor * kAbsorption / k;
  auto thin = [&] { return (kQuarterPi * alpha) * KRFchebyshev_series(0, 10, kThin, 25, alpha); };
  auto thick = [&] { return 1 - KRFchebyshev_series(-1, 1, kThick, 25, 1 - 18 / alpha) / (alpha * alpha); };
  if (alpha <= 9) return thin();
  if (alpha >= 10) return thick();
  return (10 - alpha) * thin() + (alpha - 9) * thick();  // linear blend; also for an undefined alpha
}

}  // namespace vx
