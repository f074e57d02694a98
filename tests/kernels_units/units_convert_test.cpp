/*
 * Checks conversions of histogram axes between time, energy, wavevector and momentum transfer,
 * together with the counts or distributions on them. A conversion takes two calls:
 * KRFunits_get_len_arr validates the geometry and codes and fills a UnitsConversion with the kept
 * range, and KRFunits_convert then fills outputs of exactly that size; convert() wraps the pair.
 * The tests run from worked numbers and refusals to comparisons with long double formulas, branch
 * limits, round trips and preserved integrals. The last suite demands identical bits from
 * contiguous and strided arrays.
 */
#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>

#include "kernel_paths.hpp"
#include "kernels/units.hpp"
#include "support.hpp"

namespace vx::units_test {
namespace {

using L = long double;

// Reference constants and formulas, written out here on their own.
constexpr L kE = 5227037.095243507L;      // E = kE (L / t)^2
constexpr L kK = 1588.2536248397116L;     // k = kK L / t
constexpr L kLam = 0.003956033979027558L;  // lambda = kLam t / L
constexpr L kEk = 2.072124624737861L;     // E = kEk k^2

// In emode 0, x1 + x2 is the whole path and efix is not used. Emode 1 fixes the energy on x1 and
// times the neutron over x2; emode 2 does the reverse. Angles are in radians.
struct Geometry {
  std::int32_t emode;
  double delta, x1, x2, twotheta, efix;
};

/// A conversion as a caller makes it: the range and parameters, then the outputs of that size.
struct Converted {
  UnitsConversion p;
  D x, y, e;
};

// Runs the sizing call, allocates the outputs and converts. After a refused sizing call the
// vectors stay empty, so callers check the status before they index them.
Converted convert(const Geometry& g, const std::string& in, const std::string& out, const D& x, const D& y,
                  const D& e, bool distribution, KRTstatus& status) {
  Converted c;
  KRFunits_get_len_arr(in, cv(x), out, g.emode, g.delta, g.x1, g.x2, g.twotheta, g.efix, c.p, status);
  if (failed(status)) return c;
  // n boundaries enclose n - 1 bins. Returning on failure above keeps a zero n from wrapping
  // around in n - 1.
  const auto n = static_cast<std::size_t>(c.p.boundaries());
  c.x.assign(n, -1);
  c.y.assign(n - 1, -1);
  c.e.assign(n - 1, -1);
  KRFunits_convert(cv(x), cv(y), cv(e), g.emode, g.twotheta, g.efix, distribution, c.p, mv(c.x), mv(c.y), mv(c.e),
                   status);
  return c;
}

D ramp(double first, double step, int n) {
  D v;
  // Multiplying by i rather than adding step repeatedly keeps rounding errors from piling up along
  // the ramp.
  for (int i = 0; i < n; ++i) v.push_back(first + step * i);
  return v;
}

::testing::AssertionResult relative(const D& got, const std::vector<L>& want, double tol) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "size " << got.size() << " instead of " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i) {
    const L err = std::fabs((static_cast<L>(got[i]) - want[i]) / want[i]);
    // Written as a negated comparison so that a NaN error fails as well. A reference value of 0
    // fails too, so the cases have to stay away from zero.
    if (!(err <= tol))
      return ::testing::AssertionFailure() << "element " << i << ": " << got[i] << " instead of "
                                           << static_cast<double>(want[i]) << " (relative " << static_cast<double>(err)
                                           << ")";
  }
  return ::testing::AssertionSuccess();
}

using Units = KernelTest;

// ---------------------------------------------------------------------------------------------
// Worked examples

TEST_F(Units, TimeToEnergyElastic) {
  const Geometry g{0, 0, 6, 4, 0.5, 0};
  const D x = {1000, 2000, 4000}, y = {1, 2}, e = {0.1, 0.2};
  const Converted c = convert(g, "$t", "$e", x, y, e, false, status);
  EXPECT_FALSE(failed(status));
  // The path is 6 + 4 = 10 and energy goes with its square, hence 100 times the constant and power
  // -2. The first time gives 522703709.5 / 1000^2 = 522.7037, which ends up last.
  EXPECT_EQ(c.p.factor, 100 * 5227037.095243507);
  EXPECT_EQ(c.p.power, -2);
  // Energies fall as time rises: the output comes out reversed.
  EXPECT_NEAR(c.x[2], 522.7037, 5e-5);
  EXPECT_LT(c.x[0], c.x[1]);
  EXPECT_EQ(c.y, (D{2, 1}));
  EXPECT_EQ(c.e, (D{0.2, 0.1}));
}

TEST_F(Units, TimeToVelocityAndTau) {
  const Geometry g{0, 0, 6, 4, 0.5, 0};
  const D x = {1000, 2000, 4000}, y = {1, 2}, e = {0.1, 0.2};
  const Converted v = convert(g, "$t", "$v", x, y, e, false, status);
  EXPECT_EQ(v.p.factor, 1e7);
  EXPECT_EQ(v.p.power, -1);
  // 1e6 * 10 / t gives 10000, 5000 and 2500, turned round into increasing order.
  EXPECT_EQ(v.x, (D{2500, 5000, 10000}));

  const Converted tau = convert(g, "$t", "$tau", x, y, e, true, status);
  // tau is 1e-6 * t / 10, so a bin 1000 wide shrinks to 1e-4. A distribution grows by the same
  // ratio of 1e7 to keep its area, while counts stay as they are. Both axes rise together, so
  // nothing is reversed.
  EXPECT_TRUE(near_all(tau.x, {1e-4, 2e-4, 4e-4}, 1e-15));
  EXPECT_TRUE(near_all(tau.y, {1e7, 2e7}, 1e-15));
  EXPECT_TRUE(near_all(tau.e, {1e6, 2e6}, 1e-15));
  const Converted counts = convert(g, "$t", "$tau", x, y, e, false, status);
  EXPECT_EQ(counts.y, y);
  EXPECT_EQ(counts.e, e);
  EXPECT_FALSE(failed(status));
}

TEST_F(Units, BoundariesBeforeTheTimeOriginAreDropped) {
  const Geometry g{0, 100, 6, 4, 0.5, 0};
  // Measured from the origin at 100 the times are -50, 0, 5e-11, 2e-10, 200 and 400. The cut lies
  // between the third and fourth, and kept positions count from 1.
  const D x = {50, 100, 100 + 5e-11, 100 + 2e-10, 300, 500}, y(5, 1.0), e(5, 1.0);
  const Converted c = convert(g, "$t", "$v", x, y, e, false, status);
  EXPECT_EQ(c.p.i_start, 4);
  EXPECT_EQ(c.p.i_end, 6);
  EXPECT_EQ(c.x.size(), 3U);
}

TEST_F(Units, EnergyTransferBeyondTheFixedEnergyIsDropped) {
  const Geometry g{1, 0, 10, 4, 0.5, 50};
  // The final energies are 70, 40, 2e-10, 5e-11 and -10. The same kind of cut as for times removes
  // the last two.
  const D x = {-20, 10, 50 - 2e-10, 50 - 5e-11, 60}, y(4, 1.0), e(4, 1.0);
  const Converted c = convert(g, "$w", "$e", x, y, e, false, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(c.p.i_start, 1);
  EXPECT_EQ(c.p.i_end, 3);
  // Final energies efix - w, reversed into increasing order.
  EXPECT_TRUE(near_all(c.x, {50 - (50 - 2e-10), 40, 70}, 1e-9));
}

TEST_F(Units, EqualCodesCopyEverything) {
  const Geometry g{1, 0, 10, 4, 0.5, 50};
  // One boundary and no bins is enough for a copy, whereas different codes need at least two
  // boundaries kept.
  const D x = {3}, none;
  Converted c = convert(g, "$k", "$k", x, none, none, false, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(c.p.factor, 1);
  EXPECT_EQ(c.p.power, 1);
  EXPECT_EQ(c.x, x);
  // Decreasing data are not reversed by a copy.
  const D xd = {5, 3, 1}, yd = {1, 2}, ed = {3, 4};
  c = convert(g, "$e", "$e", xd, yd, ed, true, status);
  EXPECT_EQ(c.x, xd);
  EXPECT_EQ(c.y, yd);
  EXPECT_EQ(c.e, ed);
}

TEST_F(Units, MomentumTransfersBetweenEachOther) {
  const Geometry g{1, 0, 10, 4, 0.5, 50};
  // w is the smallest momentum transfer possible at this angle, reached at k = k0 * cos(0.5). The
  // inputs are built above it so that each has a real wavevector.
  const double k0 = std::sqrt(50 / 2.072124624737861), w = k0 * std::sin(0.5);
  const D q = {w + 0.1, w + 0.5, w + 1.0}, y = {1, 2}, e = {1, 1};
  Converted c = convert(g, "$q", "$sq", q, y, e, false, status);
  // Conversions between Q and its square, or between "$q" and "$q+", skip the detour through k, so
  // exact equality can be asked for.
  EXPECT_EQ(c.x, (D{q[0] * q[0], q[1] * q[1], q[2] * q[2]}));
  c = convert(g, "$q", "$q+", q, y, e, false, status);
  EXPECT_EQ(c.x, q);
  const D sq = {w * w + 1, w * w + 2, w * w + 4};
  c = convert(g, "$sq", "$q", sq, y, e, false, status);
  EXPECT_EQ(c.x, (D{std::sqrt(sq[0]), std::sqrt(sq[1]), std::sqrt(sq[2])}));
  EXPECT_FALSE(failed(status));
}

// One refused request and the single message it must print.
struct Refusal {
  const char* name;
  Geometry g;
  std::string in, out;
  D x;
  std::string message;
};

TEST_F(Units, Refusals) {
  const D x = {1000, 2000, 3000};
  const std::string params =
      "ERROR: Check the parameters: emode, delta, x1, x2, twotheta, efix (KRFunits_get_len_arr)";
  const std::string compatible =
      "ERROR: Check the parameters: units in/out codes are not compatible with emode(KRFunits_get_len_arr)";
  const std::string exclusive =
      "ERROR: Q ranges for input and output units are mutually exclusive(KRFunits_get_len_arr)";
  const std::string range = "ERROR: Invalid range of input and/or output units (KRFunits_get_len_arr)";
  // The checks run in order, parameters, codes, branches, then range, and each row fails at one of
  // them. The angle matters just for codes that need its sine. With delta 2500 only 3000 lies
  // after the origin, and one boundary makes no bin.
  const Refusal cases[] = {
      {"no fixed energy", {1, 0, 10, 4, 0.5, 0}, "$t", "$e", x, params},
      {"emode 3", {3, 0, 10, 4, 0.5, 20}, "$t", "$e", x, params},
      {"d at zero angle", {0, 0, 10, 4, 0, 0}, "$t", "$d", x, params},
      {"q at zero angle", {0, 0, 10, 4, 0, 0}, "$t", "$q", x, params},
      {"code of another emode", {0, 0, 10, 4, 0.5, 0}, "$t", "$w", x, compatible},
      {"case counts", {0, 0, 10, 4, 0.5, 0}, "$T", "$e", x, compatible},
      {"leading blank counts", {0, 0, 10, 4, 0.5, 0}, "$t", " $e", x, compatible},
      {"q+ to q-", {1, 0, 10, 4, 0.5, 50}, "$q+", "$q-", {5, 6, 7}, exclusive},
      {"q to sq-", {1, 0, 10, 4, 0.5, 50}, "$q", "$sq-", {5, 6, 7}, exclusive},
      {"one boundary kept", {0, 2500, 10, 4, 0.5, 0}, "$t", "$e", x, range},
      {"none kept", {0, 5000, 10, 4, 0.5, 0}, "$t", "$e", x, range},
      {"single boundary", {0, 0, 10, 4, 0.5, 0}, "$t", "$e", {1000}, range},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new status per case, because the failure from one would stop the next call from doing its
    // own checks.
    KRTstatus s;
    UnitsConversion p;
    p.sign_in = 5;
    KRFunits_get_len_arr(c.in, cv(c.x), c.out, c.g.emode, c.g.delta, c.g.x1, c.g.x2, c.g.twotheta, c.g.efix, p, s);
    EXPECT_EQ(printed(), Lines{E(c.message)});
    EXPECT_EQ(p.i_start, 0);
    EXPECT_EQ(p.i_end, 0);
    EXPECT_EQ(p.factor, 0);
    EXPECT_EQ(p.power, 0);
    EXPECT_EQ(p.class_in, 0);
    EXPECT_EQ(p.class_out, 0);
  }
}

TEST_F(Units, UnsupportedPowerZeroesTheOutputs) {
  // Filled by hand, since the sizing call would not produce these powers.
  UnitsConversion p;
  p.i_start = 1;
  p.i_end = 3;
  p.factor = 2;
  p.sign_in = p.sign_out = 1;
  const D x = {1, 2, 3}, y = {1, 1}, e = {1, 1};
  // NaN and 1e300 have no integer equivalent, so converting the power to an integer before
  // checking it would be undefined.
  for (double power : {3.0, kNaN, 1e300}) {
    SCOPED_TRACE(power);
    p.power = power;
    // The -1 prefill shows that a failed axis conversion actively clears all three outputs.
    D xo(3, -1), yo(2, -1), eo(2, -1);
    KRTstatus s;
    KRFunits_convert(cv(x), cv(y), cv(e), 0, 0.5, 0, false, p, mv(xo), mv(yo), mv(eo), s);
    EXPECT_EQ(printed(), Lines{E("ERROR: Problems in x-axis conversion(KRFunits_convert)")});
    EXPECT_EQ(xo, D(3, 0.0));
    EXPECT_EQ(yo, D(2, 0.0));
    EXPECT_EQ(eo, D(2, 0.0));
  }
  // Outputs of the wrong size are refused before anything is written.
  p.power = -1;
  D xo(2, -1), yo(2, -1), eo(2, -1);
  KRFunits_convert(cv(x), cv(y), cv(e), 0, 0.5, 0, false, p, mv(xo), mv(yo), mv(eo), status);
  EXPECT_EQ(printed(), Lines{E("ERROR: Check sizes of input and output arrays (KRFunits_convert)")});
  EXPECT_EQ(xo, D(2, -1));
}

// Positions count from 1, so a range starting at 0 would read the element before the array. The
// size check has to catch it although every length still fits.
TEST_F(Units, AFirstKeptBoundaryOfZeroIsRefused) {
  // Each way of converting the boundaries: a power law, from a momentum transfer, between two.
  const double k0 = std::sqrt(50 / 2.072124624737861), w = k0 * std::sin(0.5);
  const struct {
    const char *in, *out;
    Geometry g;
    D x;
  } cases[] = {{"$t", "$v", {0, 0, 6, 4, 0.5, 0}, {1000, 2000, 4000}},
               {"$q", "$e", {1, 0, 10, 4, 0.5, 50}, {w + 0.1, w + 0.5, w + 1.0}},
               {"$q", "$sq", {1, 0, 10, 4, 0.5, 50}, {w + 0.1, w + 0.5, w + 1.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in << " to " << c.out);
    UnitsConversion p;
    KRFunits_get_len_arr(c.in, cv(c.x), c.out, c.g.emode, c.g.delta, c.g.x1, c.g.x2, c.g.twotheta, c.g.efix, p,
                         status);
    ASSERT_FALSE(failed(status));
    ASSERT_EQ(p.boundaries(), 3);
    // The same range one boundary down: every length still agrees with it. A guard stands before
    // each input, which a conversion from boundary 0 would read, and on either side of each output.
    --p.i_start;
    --p.i_end;
    const D x = {-5, c.x[0], c.x[1], c.x[2]}, y = {-5, 1, 1};
    D xo(5, -1), yo(4, -1), eo(4, -1);
    // Both views start one element in. The input view runs to the end of its vector, while the
    // output view also leaves the last element out, so a write on either side would alter a -1.
    const auto in = [](const D& v) { return Vec<const double>(v.data() + 1, static_cast<Index>(v.size()) - 1); };
    const auto out = [](D& v) { return Vec<double>(v.data() + 1, static_cast<Index>(v.size()) - 2); };
    KRTstatus s;
    KRFunits_convert(in(x), in(y), in(y), c.g.emode, c.g.twotheta, c.g.efix, false, p, out(xo), out(yo), out(eo), s);
    EXPECT_EQ(printed(), Lines{E("ERROR: Check sizes of input and output arrays (KRFunits_convert)")});
    EXPECT_TRUE(failed(s));
    EXPECT_EQ(xo, D(5, -1));
    EXPECT_EQ(yo, D(4, -1));
    EXPECT_EQ(eo, D(4, -1));
  }
}

// Calls the two helpers below the conversion directly, one applying a power law and one deriving
// its factor and power.
TEST_F(Units, PowerLawPrimitives) {
  const D x = {2, 5, 10};
  struct Case {
    double power;
    std::int32_t sign_in;
    D want;  // offset_in 1, offset_out 100, factor 3, sign_out -1
  };
  // Two outputs starting at position 2 read 5 and 10, which less the offset of 1 are 4 and 9.
  // Power 1 with sign_in -1 gives 100 - 3 * (-4) = 112. For the half powers the magnitude counts,
  // so sign_in -1 still gives 100 - 3 * 2 = 94.
  const Case cases[] = {
      {2, -1, {100 - 3 * 16.0, 100 - 3 * 81.0}},
      {-2, 1, {100 - 3 / 16.0, 100 - 3 / 81.0}},
      {1, -1, {100 + 3 * 4.0, 100 + 3 * 9.0}},
      {-1, 1, {100 - 3 / 4.0, 100 - 3 / 9.0}},
      {0.5, -1, {100 - 3 * 2.0, 100 - 3 * 3.0}},
      {-0.5, 1, {100 - 3 / 2.0, 100 - 3 / 3.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.power);
    D y(2, -1);
    // The 99 far exceeds the three elements of x, yet the call succeeds: the length of y sets how
    // many are converted.
    EXPECT_EQ(KRFunits_apply_power_law(cv(x), 2, 99, 3, c.power, c.sign_in, 1, -1, 100, mv(y)), 0);
    EXPECT_EQ(y, c.want);
  }
  D y(3, -1);
  // Three outputs from position 2 would need a fourth element of x, so the call fails and clears
  // y.
  EXPECT_EQ(KRFunits_apply_power_law(cv(x), 2, 3, 3, 1, 1, 0, 1, 0, mv(y)), -100);  // reaches beyond x
  EXPECT_EQ(y, D(3, 0.0));

  double factor = -1, power = -1;
  // "$t" to "$d" in emode 0 needs the sine of half the angle.
  EXPECT_EQ(KRFunits_power_law_factor(0, 0, 6, 4, 1e-12, 0, 0, 0, 1, 1, -1, -1, 1, 0.001978016989513779, factor,
                                      power),
            -100);
  EXPECT_EQ(KRFunits_power_law_factor(0, 0, 6, 4, 1.0, 0, 0, 0, 1, 1, -1, -1, 1, 0.001978016989513779, factor, power),
            0);
  EXPECT_EQ(power, 1);
  // The path enters as 1 / 10 and the angle as 1 / sin(0.5), half of twotheta 1.0.
  EXPECT_DOUBLE_EQ(factor, 0.001978016989513779 / (10 * std::sin(0.5)));
}

// ---------------------------------------------------------------------------------------------
// Precision of the conversions of time-of-flight, against the formulas evaluated in long double.

class TofPrecision : public KernelTest {
 protected:
  // t0 is defined by the library's formula in double precision; the rest is evaluated here.
  static double t0_of(const Geometry& g) {
    if (g.emode == 0) return g.delta;
    return g.delta + (g.emode == 1 ? g.x1 : g.x2) * std::sqrt(5227037.095243507 / g.efix);
  }
  // The leg whose flight time is measured: the whole path in emode 0, otherwise the one without
  // the fixed energy.
  static L path(const Geometry& g) {
    return g.emode == 0 ? static_cast<L>(g.x1) + g.x2 : g.emode == 1 ? g.x2 : g.x1;
  }
  /// Reference values at the kept boundaries, in increasing order of the output.
  template <class F>
  static std::vector<L> reference(const Geometry& g, const D& t, const UnitsConversion& p, F f) {
    std::vector<L> out;
    for (Index i = p.i_start; i <= p.i_end; ++i) {
      // Kept positions count from 1, hence i - 1. The subtraction happens in long double so that
      // the reference loses no digits when t is close to the origin.
      const L u = static_cast<L>(t[static_cast<std::size_t>(i - 1)]) - static_cast<L>(t0_of(g));
      out.push_back(f(u));
    }
    // The library returns increasing axes, whereas energies and wavevectors fall with time.
    if (out.front() > out.back()) std::reverse(out.begin(), out.end());
    return out;
  }
  void check(const Geometry& g, const std::string& code, const D& t, std::size_t kept,
             const std::function<L(L)>& f) {
    SCOPED_TRACE(code + " emode " + std::to_string(g.emode) + " twotheta " + std::to_string(g.twotheta));
    const D y(t.size() - 1, 1.0);
    KRTstatus s;
    const Converted c = convert(g, "$t", code, t, y, y, false, s);
    ASSERT_FALSE(failed(s));
    EXPECT_EQ(c.x.size(), kept);
    // 1e-15 is about four and a half times the spacing of doubles at 1, so barely a few roundings
    // are allowed. Where long double is no wider than double, the reference carries rounding of
    // its own.
    EXPECT_TRUE(relative(c.x, reference(g, t, c.p, f), 1e-15));
  }
};

TEST_F(TofPrecision, Elastic) {
  const Geometry g{0, 4.5, 11.5, 2.25, 1.1, 0};
  const D t = ramp(900, 731.25, 20);
  // The sine is taken of half the scattering angle, and its absolute value keeps Q and d positive
  // for a negative angle.
  const L L0 = path(g), S = std::fabs(std::sin(static_cast<L>(g.twotheta) / 2));
  check(g, "$e", t, 20, [&](L u) { return kE * (L0 / u) * (L0 / u); });
  check(g, "$lam", t, 20, [&](L u) { return kLam * u / L0; });
  check(g, "$k", t, 20, [&](L u) { return kK * L0 / u; });
  check(g, "$v", t, 20, [&](L u) { return 1e6L * L0 / u; });
  check(g, "$q", t, 20, [&](L u) { return 2 * kK * L0 * S / u; });
  check(g, "$d", t, 20, [&](L u) { return kLam * u / (2 * L0 * S); });
}

TEST_F(TofPrecision, DirectGeometry) {
  const Geometry g{1, 3, 12, 4.5, 0.7, 400};
  const double t0 = t0_of(g);
  // Starting 1000.5 after the origin keeps the final energy at about 106 or less, far below efix
  // 400. The energy transfer therefore stays near 294 or above and never nears zero, where a
  // relative error loses its meaning.
  D t = ramp(t0 + 1000.5, 913.75, 24);
  const L L2 = path(g), ef = g.efix;
  const L k0 = std::sqrt(ef / kEk), ct = std::cos(static_cast<L>(g.twotheta));
  const auto k_of = [&](L u) { return kK * L2 / u; };
  const auto q_of = [&](L u) {
    const L k = k_of(u);
    return std::sqrt(k * k + k0 * k0 - 2 * k * k0 * ct);
  };
  check(g, "$e", t, 24, [&](L u) { return kE * (L2 / u) * (L2 / u); });
  check(g, "$e2", t, 24, [&](L u) { return kE * (L2 / u) * (L2 / u); });
  check(g, "$lam2", t, 24, [&](L u) { return kLam * u / L2; });
  check(g, "$k", t, 24, k_of);
  check(g, "$w", t, 24, [&](L u) { return ef - kE * (L2 / u) * (L2 / u); });
  check(g, "$wn", t, 24, [&](L u) { return 8.065544766668696L * ef - 42158901.688724406L * (L2 / u) * (L2 / u); });
  // Lower branch (k <= kc): every time here gives k below kc.
  ASSERT_LT(static_cast<double>(k_of(t[0] - t0)), static_cast<double>(k0 * ct));
  check(g, "$q", t, 24, q_of);
  check(g, "$sq", t, 24, [&](L u) { return q_of(u) * q_of(u); });
}

TEST_F(TofPrecision, IndirectGeometry) {
  const Geometry g{2, -2, 15, 2.5, 0.9, 3.5};
  const double t0 = t0_of(g);
  // The incident energy falls from about 522 to about 11.7, still above efix 3.5, so the energy
  // transfer keeps clear of zero here as well.
  const D t = ramp(t0 + 1500.25, 500.5, 18);
  const L L1 = path(g), ef = g.efix;
  check(g, "$e1", t, 18, [&](L u) { return kE * (L1 / u) * (L1 / u); });
  check(g, "$w", t, 18, [&](L u) { return kE * (L1 / u) * (L1 / u) - ef; });
  check(g, "$k1", t, 18, [&](L u) { return kK * L1 / u; });
}

TEST_F(TofPrecision, MomentumTransferBeyondNinetyDegrees) {
  // Beyond 90 degrees kc = k0 cos(twotheta) < 0: every wavevector lies on the upper branch, and
  // Q^2 = k^2 + k0^2 - 2 k k0 cos(twotheta) still holds.
  for (double tt : {2.4, 3.141592653589793}) {
    // At the second angle the cosine is -1 and the formula reduces to Q = k + k0.
    const Geometry g{1, 3, 12, 4.5, tt, 60};
    const double t0 = t0_of(g);
    const D t = ramp(t0 + 400.5, 523.25, 30);
    const L L2 = path(g), ef = g.efix;
    const L k0 = std::sqrt(ef / kEk), ct = std::cos(static_cast<L>(tt));
    const auto q_of = [&](L u) {
      const L k = kK * L2 / u;
      return std::sqrt(k * k + k0 * k0 - 2 * k * k0 * ct);
    };
    check(g, "$q-", t, 30, q_of);
    check(g, "$sq-", t, 30, [&](L u) { return q_of(u) * q_of(u); });
  }
}

TEST_F(Units, ElasticBackscatteringGivesTwiceTheFixedWavevector) {
  const double efix = 60, tt = 3.141592653589793;
  const Geometry g{1, 0, 12, 4.5, tt, efix};
  const double t0 = 12 * std::sqrt(5227037.095243507 / efix);
  const double t_elastic = t0 + 4.5 * std::sqrt(5227037.095243507 / efix);  // the scattered neutron at efix
  const D t = {t_elastic - 100, t_elastic, t_elastic + 100}, y = {1, 1};
  const Converted c = convert(g, "$t", "$q-", t, y, y, false, status);
  ASSERT_FALSE(failed(status));
  const double k0 = std::sqrt(efix / 2.072124624737861);
  // Of three boundaries the middle one keeps its index when the axis is reversed, so x[1] is the
  // elastic time either way.
  EXPECT_NEAR(c.x[1], 2 * k0, 1e-12);
  // The lower branch does not exist there.
  KRTstatus s;
  UnitsConversion p;
  KRFunits_get_len_arr("$t", cv(t), "$q", 1, 0, 12, 4.5, tt, efix, p, s);
  EXPECT_EQ(printed(), Lines{E("ERROR: Invalid range of input and/or output units (KRFunits_get_len_arr)")});
}

TEST_F(Units, BelowNinetyDegreesTheBranchesSplitAtKc) {
  // emode 1 at 0.7 rad: "$q" keeps k <= kc (late times), "$q-" keeps k >= kc (early times).
  const double efix = 400;
  const double t0 = 12 * std::sqrt(5227037.095243507 / efix);
  const double kc = std::sqrt(efix / 2.072124624737861) * std::cos(0.7);
  // Solves k = 1588.25 * x2 / u for the flight time u at kc. The times around tc then fall into
  // three on each branch.
  const double tc = t0 + 1588.2536248397116 * 4.5 / kc;
  const D t = {tc - 200, tc - 100, tc - 1, tc + 1, tc + 100, tc + 200};
  UnitsConversion lower, upper;
  KRFunits_get_len_arr("$t", cv(t), "$q", 1, 0, 12, 4.5, 0.7, efix, lower, status);
  KRFunits_get_len_arr("$t", cv(t), "$q-", 1, 0, 12, 4.5, 0.7, efix, upper, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(lower.i_start, 4);
  EXPECT_EQ(lower.i_end, 6);
  EXPECT_EQ(upper.i_start, 1);
  EXPECT_EQ(upper.i_end, 3);
  // The same split on final energies, which rise with k: the lower branch keeps E <= E(kc).
  const double ec = 2.072124624737861 * kc * kc;
  const D en = {ec - 10, ec - 1, ec + 1, ec + 10};
  KRFunits_get_len_arr("$e", cv(en), "$q", 1, 0, 12, 4.5, 0.7, efix, lower, status);
  KRFunits_get_len_arr("$e", cv(en), "$q-", 1, 0, 12, 4.5, 0.7, efix, upper, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(lower.i_start, 1);
  EXPECT_EQ(lower.i_end, 2);
  EXPECT_EQ(upper.i_start, 3);
  EXPECT_EQ(upper.i_end, 4);
}

TEST_F(Units, MomentumTransferBackToTimeRoundTrips) {
  for (double tt : {0.7, 2.4}) {
    SCOPED_TRACE(tt);
    const Geometry g{1, 3, 12, 4.5, tt, 60};
    // At 0.7 rad these late times lie below kc and need "$q"; at 2.4 rad kc is negative, so "$q-"
    // is the branch that exists.
    const std::string code = tt < 1.5 ? "$q" : "$q-";
    const double t0 = 3 + 12 * std::sqrt(5227037.095243507 / 60);
    // Late times: small final wavevectors, on the lower branch at 0.7 rad.
    const D t = ramp(t0 + 3000, 250, 12), y(11, 1.0);
    const Converted q = convert(g, "$t", code, t, y, y, false, status);
    ASSERT_FALSE(failed(status));
    const Converted back = convert(g, code, "$t", q.x, q.y, q.e, false, status);
    ASSERT_FALSE(failed(status));
    // On the lower branch Q rises with time and nothing is reversed. On the upper branch Q falls,
    // and the second conversion undoes the reversal of the first, so t comes back in order both
    // ways.
    EXPECT_TRUE(near_all(back.x, t, 1e-9));
  }
  // Beyond 90 degrees the upper branch starts where k = 0, at Q = k0.
  const double k0 = std::sqrt(60 / 2.072124624737861);
  // An excess of 1e-11 over k0 means a wavevector of about 1.4e-11, too small to be kept, so the
  // range starts at the fourth value.
  const D q = {k0 - 1, k0, k0 + 1e-11, k0 + 1, k0 + 2}, y(4, 1.0);
  UnitsConversion p;
  KRFunits_get_len_arr("$q-", cv(q), "$e", 1, 3, 12, 4.5, 2.4, 60, p, status);
  EXPECT_EQ(p.i_start, 4);
  EXPECT_EQ(p.i_end, 5);
}

TEST_F(Units, DistributionsKeepTheirIntegral) {
  const Geometry g{1, 3, 12, 4.5, 0.7, 60};
  const double t0 = 3 + 12 * std::sqrt(5227037.095243507 / 60);
  const D t = ramp(t0 + 500, 137.5, 41);
  D y, e;
  for (int i = 0; i < 40; ++i) {
    y.push_back(1 + std::sin(0.3 * i) * 0.5);
    e.push_back(0.1 + 0.01 * i);
  }
  for (const std::string code : {"$e", "$w", "$lam", "$k", "$thz", "$sq"}) {
    SCOPED_TRACE(code);
    const Converted c = convert(g, "$t", code, t, y, e, true, status);
    ASSERT_FALSE(failed(status));
    // "$sq" keeps the lower branch only: at the first time k is about 14.3, well above kc of about
    // 4.1, so early boundaries are dropped. The input sum has to start at the same boundary as the
    // output.
    const auto first = static_cast<std::size_t>(c.p.i_start - 1);
    double in = 0, out = 0;
    // Both sums run over complete ranges, so a reversed output does not matter: input bin first +
    // j need not be the source of output bin j.
    for (std::size_t j = 0; j < c.y.size(); ++j) {
      in += y[first + j] * (t[first + j + 1] - t[first + j]);
      out += c.y[j] * (c.x[j + 1] - c.x[j]);
    }
    EXPECT_NEAR(out, in, 1e-12 * std::fabs(in));
    // Counts are carried over bin by bin.
    const Converted n = convert(g, "$t", code, t, y, e, false, status);
    // Reversed bins are added in the opposite order, which may round differently, so the sums are
    // compared within a few units in the last place.
    EXPECT_DOUBLE_EQ(std::accumulate(n.y.begin(), n.y.end(), 0.0),
                     std::accumulate(y.begin() + static_cast<std::ptrdiff_t>(first),
                                     y.begin() + static_cast<std::ptrdiff_t>(first + n.y.size()), 0.0));
  }
}

// Contiguous arrays run vectorised loops, built for AVX-512 as well; sections of larger arrays run
// the plain loops. Every power of the law, the momentum transfers both ways, counts and
// distributions, under every build: the same bits either way.
using UnitsOnEveryPath = test::OnEveryPath<KernelTest>;

TEST_P(UnitsOnEveryPath, SectionsGiveTheBitsOfContiguousArrays) {
  const Geometry g{1, 3, 12, 4.5, 0.7, 60};
  const double t0 = 3 + 12 * std::sqrt(5227037.095243507 / 60);
  // 204 boundaries and 203 bins are no multiples of 8, the number of doubles in an AVX-512
  // register, so a vector loop has a remainder to deal with.
  const D t = ramp(t0 + 200, 6.1, 204);
  D y, e;
  for (int i = 0; i < 203; ++i) {
    // The zero counts put bins with y = 0 into the comparison, where a wrong sign of zero would
    // show up in the bits.
    y.push_back(i % 17 == 0 ? 0.0 : 10 + 5 * std::sin(0.1 * i));
    e.push_back(std::sqrt(y.back()) + 0.5);
  }
  // Codes from "$t" to the input code first, then from it to the output code under test.
  const struct {
    const char *in, *out;
  } cases[] = {{"$t", "$w"},  {"$t", "$lam"}, {"$t", "$k"},   {"$e", "$k"},  {"$k", "$e"},
               {"$e", "$t"},  {"$lam", "$e"}, {"$t", "$sq-"}, {"$sq-", "$w"}, {"$q-", "$k"}};
  // Spreads the values three apart with -7 in the gaps, so a loop that ignored the stride would
  // read -7 and give different results.
  const auto strided = [](const D& a) {
    D s(3 * a.size(), -7.0);
    for (std::size_t i = 0; i < a.size(); ++i) s[3 * i] = a[i];
    return s;
  };
  // Compares bytes rather than values: == would accept -0.0 for 0.0 and would reject equal NaNs.
  const auto same_bits = [](const D& a, Vec<const double> b) {
    if (static_cast<Index>(a.size()) != b.size()) return false;
    for (Index i = 0; i < b.size(); ++i)
      if (std::memcmp(&a[static_cast<std::size_t>(i)], &b[i], sizeof(double)) != 0) return false;
    return true;
  };
  for (const auto& c : cases) {
    // For "$t" as input code this is a plain copy of t, y and e.
    const Converted source = convert(g, "$t", c.in, t, y, e, false, status);
    ASSERT_FALSE(failed(status)) << c.in;
    for (bool distribution : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.in << " to " << c.out << (distribution ? ", distribution" : ""));
      const Converted want = convert(g, c.in, c.out, source.x, source.y, source.e, distribution, status);
      ASSERT_FALSE(failed(status));
      const auto n = static_cast<Index>(want.x.size());
      const D x3 = strided(source.x), y3 = strided(source.y), e3 = strided(source.e);
      D xo(static_cast<std::size_t>(3 * n)), yo(xo.size()), eo(xo.size());
      // Reuses the UnitsConversion of the contiguous run, so that the memory layout is the one
      // thing that differs between the two.
      KRFunits_convert(Vec<const double>(x3.data(), static_cast<Index>(source.x.size()), 3),
                       Vec<const double>(y3.data(), static_cast<Index>(source.y.size()), 3),
                       Vec<const double>(e3.data(), static_cast<Index>(source.e.size()), 3), g.emode, g.twotheta,
                       g.efix, distribution, want.p, Vec<double>(xo.data(), n, 3), Vec<double>(yo.data(), n - 1, 3),
                       Vec<double>(eo.data(), n - 1, 3), status);
      ASSERT_FALSE(failed(status));
      EXPECT_TRUE(same_bits(want.x, Vec<const double>(xo.data(), n, 3)));
      EXPECT_TRUE(same_bits(want.y, Vec<const double>(yo.data(), n - 1, 3)));
      EXPECT_TRUE(same_bits(want.e, Vec<const double>(eo.data(), n - 1, 3)));
    }
  }
}
VX_ON_EVERY_PATH(UnitsOnEveryPath);

}  // namespace
}  // namespace vx::units_test
