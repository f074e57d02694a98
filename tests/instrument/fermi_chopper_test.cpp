// Fermi choppers: the set's rule for the period, transmission and variance in both senses and in
// every entry form against the closed forms written out here, the edges of the regimes, the refused
// parameters, and the four operations as MATLAB calls them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "console_lines.hpp"
#include "dataset_2d/host_support.hpp"
#include "gateways/frame.hpp"
#include "instrument/fermi_chopper.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::kInf;
using test::kNaN;
using test::Lines;
using test::printed;
using C = KRTfermi_chopper;

constexpr double kPi = std::numbers::pi;
// The one console line a refused set of parameters prints. Tests compare it with the whole output
// since the last look, so a second copy of the line would fail them.
const std::string kCheckFailed = E("check failed on fermi_chopper");
// In meV. The last entry, 0, gives speed 0 and so an infinite gamma, which the closed forms answer
// with 0.
const std::vector<double> kEnergies{30, 35, 50, 100, 400, 0};

// The closed forms.
double speed(double e) { return std::sqrt(e / 5.227037095243508e-6); }
// The dimensionless mismatch between the slits' curvature and the path of a neutron in the turning
// package. The sense is 1 or -1: with 1 the rotation term is subtracted from 1 / curvature and can
// cancel it, with -1 the two add up. The frequency enters by its magnitude.
double gamma_at(const C& c, double sense, double e) {
  return 2 * c.radius * c.radius / c.slit_width *
         std::fabs(1 / c.curvature - sense * 4 * kPi * std::fabs(c.frequency) / speed(e));
}
// The factor in front of the transmission. It is the one closed form that uses the blade width,
// through the open share p / (p + d) of the package.
double t0_of(const C& c) {
  return c.slit_width / (4 * kPi * c.radius) * (c.slit_width / (c.slit_width + c.blade_width));
}
double v0_of(const C& c) { return std::pow(c.slit_width / (4 * kPi * c.radius), 2) / 6; }
// The two formulas meet at gamma 1, where both give 5/6 of T0, and the second falls to 0 at gamma
// 4. A gamma that is NaN fails both comparisons and ends at the final 0, so a NaN radius gives 0
// although T0 itself is NaN.
double transmission(const C& c, double sense, double e) {
  const double g = gamma_at(c, sense, e), t = std::sqrt(g);
  if (g < 1) return t0_of(c) * (1 - std::pow(g, 2) / 6);
  if (g < 4) return t0_of(c) * t * std::pow(t - 2, 2) * (t + 4) / 6;
  return 0;
}
// Same regimes as the transmission. At gamma 1 both formulas give 1.08 V0: (1 - 1/10) / (1 - 1/6)
// from below, and 0.6 * 1 * 1 * 9 / 5 from above.
double variance(const C& c, double sense, double e) {
  const double g = gamma_at(c, sense, e), t = std::sqrt(g);
  if (g < 1) return v0_of(c) * (1 - std::pow(g, 4) / 10) / (1 - std::pow(g, 2) / 6);
  if (g < 4) return 0.6 * v0_of(c) * t * std::pow(t - 2, 2) * (t + 8) / (t + 4);
  return 0;
}

/// A valid chopper: radius 0.05 m, slits 0.002 m, blades 0.0005 m, run at 50 meV.
C chopper_of(double frequency, double curvature) {
  C c;
  // Set by hand, because the chopper is filled without the create routine and set refuses a target
  // whose flag is false.
  c.base.valid = true;
  c.frequency = frequency;
  c.period = 1 / frequency;
  c.radius = 0.05;
  c.curvature = curvature;
  c.slit_width = 0.002;
  c.blade_width = 0.0005;
  c.energy = 50;
  return c;
}
/// 600 Hz, curved so that gamma is 1 at 50 meV in the plain sense (2 R^2 / p is 2.5): below 1 at 30
/// and 35 meV, between 1 and 4 at 50 and 100, above at 400; in the odd sense above 4 throughout.
C tuned() { return chopper_of(600, 1 / (4 * kPi * 600 / speed(50) + 0.4)); }
/// 150 Hz and nearly straight slits: the odd sense goes through all three regimes as well.
C gentle() { return chopper_of(150, 10); }

/// The name and the twelve reals, for comparing choppers.
std::pair<std::string, std::vector<double>> fields_of(const C& c) {
  // The base part falls through both type tests below, so two choppers can compare equal here
  // while their valid flags differ. Tests that care check the flag on its own.
  std::pair<std::string, std::vector<double>> f;
  for_each_field(c, [&](std::string_view, const auto& m) {
    using M = std::decay_t<decltype(m)>;
    if constexpr (std::is_same_v<M, double>)
      f.second.push_back(m);
    else if constexpr (std::is_same_v<M, Text32>)
      f.first = std::string(m.trimmed());
  });
  return f;
}

/// One form of the computation: the kernel's sense and its three entry forms.
struct Form {
  const char* name;
  // Passed to the closed form only; the three kernel entry forms have the sense built into their
  // names.
  double sense;
  double (*closed)(const C&, double, double);
  // Takes the energy stored in the chopper, whereas the next two are handed theirs.
  double (*self)(const C&, KRTstatus&);
  double (*at)(const C&, double, KRTstatus&);
  std::vector<double> (*over)(const C&, std::span<const double>, KRTstatus&);
  // The name used through the entry point. Prefixed with KRTfermi_chopper_ it is also the routine
  // name in the gateway's messages.
  const char* operation;
};
// The order matters: the test of the regime edges holds its four expected values in this same
// order and pairs them by index.
const std::array<Form, 4> kForms{{
    {"transmission", 1, transmission, KRFtransmission_fermi_chopper_self, KRFtransmission_fermi_chopper_energy,
     KRFtransmission_fermi_chopper_array, "transmission"},
    {"transmission odd", -1, transmission, KRFtransmission_odd_fermi_chopper_self,
     KRFtransmission_odd_fermi_chopper_energy, KRFtransmission_odd_fermi_chopper_array, "transmission_odd"},
    {"variance", 1, variance, KRFvariance_fermi_chopper_self, KRFvariance_fermi_chopper_energy,
     KRFvariance_fermi_chopper_array, "variance"},
    {"variance odd", -1, variance, KRFvariance_odd_fermi_chopper_self, KRFvariance_odd_fermi_chopper_energy,
     KRFvariance_odd_fermi_chopper_array, "variance_odd"},
}};

/// Equal to 1e-12 relative; a 0 must be exactly 0 and a NaN a NaN.
::testing::AssertionResult close_to(double actual, double expected) {
  // The tolerance scales with the expected value, so an expected 0 leaves no room at all. A NaN
  // result against a number fails, since the comparison with NaN is false.
  const bool ok = std::isnan(expected) ? std::isnan(actual)
                                       : std::fabs(actual - expected) <= 1e-12 * std::fabs(expected);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " where " << expected << " is expected";
}

class FermiChopper : public testing::StandinTest {
 protected:
  // Shared by the calls of one test, and fresh in the next because the fixture is built anew.
  // Tests that expect several refusals use local ones, to see each refusal by itself.
  KRTstatus status;
};

// ---------------------------------------------------------------------------------------------
// Computations

TEST_F(FermiChopper, AtGammaOneTheOwnEnergyGivesFiveSixthsOfT0And108HundredthsOfV0) {
  const C c = tuned();
  // T0 = p / (4 pi R) * p / (p + d), V0 = (p / (4 pi R))^2 / 6, with p / (4 pi R) = 0.01 / pi.
  const double t0 = 0.01 / kPi * 0.8, v0 = 1e-4 / (kPi * kPi) / 6;
  // Stops here if the geometry no longer gives gamma 1, since the fractions 5/6 and 1.08 hold at
  // that value alone. With 2 R^2 / p = 2.5 and a curvature term 0.4 above the rotation term, gamma
  // is 2.5 * 0.4 = 1.
  ASSERT_TRUE(close_to(gamma_at(c, 1, 50), 1));
  EXPECT_TRUE(close_to(KRFtransmission_fermi_chopper_self(c, status), 5.0 / 6 * t0));
  EXPECT_TRUE(close_to(KRFvariance_fermi_chopper_self(c, status), 1.08 * v0));
  // In the odd sense the terms add up, about 2.84 + 2.44, so gamma is about 13.2, far beyond 4,
  // and the result must be exactly 0.
  EXPECT_EQ(KRFtransmission_odd_fermi_chopper_self(c, status), 0);
  EXPECT_EQ(KRFvariance_odd_fermi_chopper_self(c, status), 0);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
}

TEST_F(FermiChopper, EveryFormFollowsTheClosedFormsOverTheEnergies) {
  // Both choppers are needed to reach the regimes in both senses. For the gentle one in the odd
  // sense gamma is about 0.79 at 400 meV, 1.77 at 50 and infinite at 0.
  for (const auto& [which, chopper] : {std::pair{"tuned", tuned()}, std::pair{"gentle", gentle()}}) {
    for (const Form& f : kForms) {
      const std::string what = std::string(which) + ", " + f.name;
      const std::vector<double> over = f.over(chopper, kEnergies, status);
      ASSERT_EQ(over.size(), kEnergies.size()) << what;
      for (std::size_t i = 0; i < kEnergies.size(); ++i) {
        const double e = kEnergies[i];
        EXPECT_TRUE(close_to(over[i], f.closed(chopper, f.sense, e))) << what << " at " << e << " meV";
        // Compared without a tolerance: the single-energy form must give the very same double as
        // the array form, and so must the own-energy form below.
        EXPECT_EQ(f.at(chopper, e, status), over[i]) << what << " at " << e << " meV";
        // A copy takes the energy in turn, so the chopper used by the other forms keeps its 50
        // meV.
        C own = chopper;
        own.energy = e;
        EXPECT_EQ(f.self(own, status), over[i]) << what << " at " << e << " meV";
      }
    }
  }
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
}

TEST_F(FermiChopper, EdgesOfTheRegimesAndParametersThatAreNotNumbers) {
  // Slits of 0.5 m in a package of 0.5 m make 2 R^2 / p 1; at an infinite energy the rotation does
  // not count, so gamma is 1 / curvature exactly in both senses.
  C unit = chopper_of(600, 1);
  // 2 * 0.5^2 / 0.5 is exactly 1 in floating point, so gamma can be placed right on an edge with
  // no rounding.
  unit.radius = unit.slit_width = 0.5;
  // No blades make the open share p / (p + d) equal to 1, which leaves T0 = 1 / (4 pi).
  unit.blade_width = 0;
  C four = unit;
  // 1 / 0.25 is exactly 4, the first gamma that belongs to the closed regime.
  four.curvature = 0.25;
  C below_four = unit;
  // 1 / 0.2501 is about 3.9984, just inside the middle regime.
  below_four.curvature = 0.2501;
  const double t0 = 1 / (4 * kPi), v0 = 1 / (16 * kPi * kPi) / 6;
  // Takes the chopper by value, so the tuned one the cases share is left as it was.
  const auto with = [](C c, double C::*member, double value) {
    c.*member = value;
    return c;
  };
  const auto closed = [](const C& c, double e) {
    return std::array<double, 4>{transmission(c, 1, e), transmission(c, -1, e), variance(c, 1, e),
                                 variance(c, -1, e)};
  };
  struct Case {
    const char* what;
    C chopper;
    double energy;
    std::array<double, 4> want;  // transmission, transmission odd, variance, variance odd
  };
  const C t = tuned();
  // Curvature 0 makes gamma infinite; a negative energy makes the speed, and with it gamma, NaN.
  // These count as results of 0 and not as refusals, so the test also wants an empty console and a
  // status without failure.
  const std::vector<Case> cases{
      {"gamma exactly 1", unit, kInf, {5 * t0 / 6, 5 * t0 / 6, 1.08 * v0, 1.08 * v0}},
      {"gamma exactly 4", four, kInf, {0, 0, 0, 0}},
      {"gamma just below 4", below_four, kInf, closed(below_four, kInf)},
      {"energy 0", t, 0, {0, 0, 0, 0}},
      {"negative energy", t, -50, {0, 0, 0, 0}},
      {"energy not a number", t, kNaN, {0, 0, 0, 0}},
      {"curvature 0", with(t, &C::curvature, 0), 50, {0, 0, 0, 0}},
      {"frequency not a number", with(t, &C::frequency, kNaN), 50, {0, 0, 0, 0}},
      {"radius not a number", with(t, &C::radius, kNaN), 50, {0, 0, 0, 0}},
      {"curvature not a number", with(t, &C::curvature, kNaN), 50, {0, 0, 0, 0}},
      {"slit width not a number", with(t, &C::slit_width, kNaN), 50, {0, 0, 0, 0}},
      // the blade enters the transmission only; the odd sense is beyond gamma 4 here
      {"blade width not a number", with(t, &C::blade_width, kNaN), 50, {kNaN, 0, variance(t, 1, 50), 0}},
  };
  // Makes sure the case just below 4 expects something above 0, about 3.2e-7 of T0. Otherwise it
  // could not be told from the case exactly at 4.
  ASSERT_GT(cases[2].want[0], 0);
  for (const Case& c : cases) {
    for (std::size_t k = 0; k < kForms.size(); ++k)
      EXPECT_TRUE(close_to(kForms[k].at(c.chopper, c.energy, status), c.want[k])) << c.what << ", " << kForms[k].name;
  }
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
}

TEST_F(FermiChopper, TheSignOfTheFrequencyMakesNoDifference) {
  C backwards = tuned();
  // The period is left at 1/600, so only the sign of the frequency differs from the tuned chopper.
  backwards.frequency = -600;
  for (const Form& f : kForms)
    EXPECT_EQ(f.over(backwards, kEnergies, status), f.over(tuned(), kEnergies, status)) << f.name;
  EXPECT_FALSE(failed(status));
}

TEST_F(FermiChopper, TheOwnEnergyFormsAtEnergy0GiveZero) {
  C c = tuned();
  c.energy = 0;
  for (const Form& f : kForms) EXPECT_EQ(f.self(c, status), 0) << f.name;
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(FermiChopper, ParametersNoComputationCanUseAreRefusedWithEveryResult0) {
  // Each case starts from the tuned chopper and spoils one member, so the refusal can be put down
  // to that member.
  const auto with = [](double C::*member, double value) {
    C c = tuned();
    c.*member = value;
    return c;
  };
  C opposite = tuned();  // slit and blade widths adding up to 0
  // The sum of the widths is the divisor in T0, and here it is 0.
  opposite.slit_width = -0.002;
  opposite.blade_width = 0.002;
  struct Case {
    const char* what;
    C chopper;
  };
  const std::vector<Case> cases{
      {"frequency 0", with(&C::frequency, 0)},        {"negative radius", with(&C::radius, -0.05)},
      {"radius 0", with(&C::radius, 0)},              {"negative curvature", with(&C::curvature, -1)},
      {"slit width 0", with(&C::slit_width, 0)},      {"negative blade width", with(&C::blade_width, -1e-4)},
      {"slit and blade widths adding up to 0", opposite}, {"default chopper", C{}},
  };
  for (const Case& c : cases) {
    for (const Form& f : kForms) {
      const std::string what = std::string(c.what) + ", " + f.name;
      // A fresh status per call, so that its first message belongs to this call and not to an
      // earlier form or case.
      KRTstatus s;
      // A refused call still returns one value per energy, all 0, so a caller can rely on the
      // length of the result.
      EXPECT_EQ(f.over(c.chopper, kEnergies, s), std::vector<double>(kEnergies.size(), 0.0)) << what;
      // One line for six energies: the parameters are reported once per call, not once per energy.
      EXPECT_EQ(printed(), Lines{kCheckFailed}) << what;
      // Stops the test before the first message is read from a status that might hold none.
      ASSERT_TRUE(failed(s)) << what;
      const KRTmessage& m = s.messages[0];  // printed at once, kept in place
      EXPECT_EQ(std::vector<int>({m.severity, m.facility, m.code}), std::vector<int>({kError, kFacClass, 3})) << what;
      KRTstatus s1;
      EXPECT_EQ(f.self(c.chopper, s1), 0) << what;
      EXPECT_EQ(printed(), Lines{kCheckFailed}) << what;
      // no energies: nothing computed, the parameters refused all the same, once
      KRTstatus s0;
      EXPECT_EQ(f.over(c.chopper, {}, s0), std::vector<double>{}) << what;
      EXPECT_EQ(printed(), Lines{kCheckFailed}) << what;
    }
  }
}

TEST_F(FermiChopper, NoEnergiesGiveNoResults) {
  // An empty list with good parameters is no error. Together with the refusals above, this shows
  // that the message there comes from the parameters and not from the missing energies.
  for (const Form& f : kForms) EXPECT_EQ(f.over(tuned(), {}, status), std::vector<double>{}) << f.name;
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(FermiChopper, AKernelRefusesAResultOfAnotherLength) {
  // Starts at 7 so that the zeros expected at the end must have been written by a kernel.
  std::array<double, 2> result{7, 7};
  const std::array<double, 3> energies{30, 50, 100};
  KRFtransmission_fermi_chopper(result, tuned(), true, energies, status);
  KRFvariance_fermi_chopper(result, tuned(), false, energies, status);
  // The second kernel reports too, although the status it gets has already been through the first
  // refusal.
  EXPECT_EQ(printed(), (Lines{E("result and energy arrays of different lengths (KRFtransmission_fermi_chopper)"),
                              E("result and energy arrays of different lengths (KRFvariance_fermi_chopper)")}));
  EXPECT_EQ(result, (std::array<double, 2>{0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Set and get

TEST_F(FermiChopper, SetGivesThePeriodTheReciprocalOfTheFrequencyUnlessAPeriodIsGiven) {
  C reference = chopper_of(40, 2);
  // A period of 9 tells a copied value from a computed one, which would be 0.025.
  reference.period = 9;  // its own, not 1/40
  struct Case {
    const char* what;
    Given<C> given;
    const C* reference;
    double frequency, period;
  };
  // A given period wins; otherwise a given frequency sets the period to its reciprocal, even over
  // the reference's 9. With neither given, the period comes from the reference. Frequency 0 is
  // accepted here and gives an infinite period, though the computations refuse such a chopper.
  const std::vector<Case> cases{
      {"frequency", Given<C>().with(&C::frequency, 50.0), nullptr, 50, 0.02},
      {"frequency 0", Given<C>().with(&C::frequency, 0.0), nullptr, 0, kInf},
      {"frequency and period", Given<C>().with(&C::period, 7.0).with(&C::frequency, 50.0), nullptr, 50, 7},
      {"period", Given<C>().with(&C::period, 3.0), nullptr, 600, 3},
      {"reference", Given<C>(), &reference, 40, 9},
      {"reference and frequency", Given<C>().with(&C::frequency, 50.0), &reference, 50, 0.02},
      {"reference and period", Given<C>().with(&C::period, 5.0), &reference, 40, 5},
  };
  for (const Case& c : cases) {
    // A new target for each case, since set changes it in place. Whatever is neither given nor
    // taken from a reference must still be the tuned value.
    C target = tuned();
    KRTstatus s;
    KRFset_fermi_chopper(target, s, c.given, c.reference);
    EXPECT_FALSE(failed(s)) << c.what;
    EXPECT_EQ(target.frequency, c.frequency) << c.what;
    EXPECT_EQ(target.period, c.period) << c.what;
    EXPECT_TRUE(target.base.valid) << c.what;
    // The curvature is in none of the given lists, so it shows whether the reference's other
    // fields were taken: 2 with a reference, the tuned value without.
    EXPECT_EQ(target.curvature, c.reference ? 2 : tuned().curvature) << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(FermiChopper, TheEnergyAloneGoesInAndComesOut) {
  C c = tuned();
  KRFset_fermi_chopper(c, status, Given<C>().with(&C::energy, 120.0));
  C expected = tuned();
  expected.energy = 120;
  EXPECT_EQ(fields_of(c), fields_of(expected));
  double energy = 0;
  C whole;
  // One field and the whole object are asked for in the same call, and both must be filled.
  KRFget_fields(c, status, Wanted<C>().with(&C::energy, &energy).whole(&whole));
  EXPECT_EQ(energy, 120);
  EXPECT_EQ(fields_of(whole), fields_of(expected));
  EXPECT_TRUE(whole.base.valid);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(FermiChopper, SetNeedsAValidChopperOrReference) {
  C invalid = tuned();
  invalid.base.valid = false;
  C target = invalid;
  KRFset_fermi_chopper(target, status, Given<C>().with(&C::frequency, 50.0));
  EXPECT_EQ(printed(), Lines{E("Set can only be called on an initialised object (KRFset_fermi_chopper)")});
  // The refusal comes before any change: the frequency stays 600, not 50.
  EXPECT_EQ(fields_of(target), fields_of(invalid));

  C valid = tuned();
  // The first status already carries a failure, so the reference check gets its own.
  KRTstatus s;
  KRFset_fermi_chopper(valid, s, Given<C>().with(&C::frequency, 50.0), &invalid);
  EXPECT_EQ(printed(), Lines{E("Reference object MUST be initialised (KRFset_fermi_chopper)")});
  EXPECT_EQ(fields_of(valid), fields_of(tuned()));
}

// ---------------------------------------------------------------------------------------------
// The operations through the entry point

class FermiChopperGateways : public testing::StandinTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, then the class, so that the tests can make objects of it.
    StandinTest::SetUp();
    testing::define_standin_class<KRTfermi_chopper>();
    // Drops whatever the set-up printed; the tests compare the console as a whole.
    standin::take_output();
  }
  /// The chopper as MATLAB holds it (a default object when it is not valid).
  static mxArray* host_chopper(C c) {
    KRTstatus s;
    mxArray* templ = standin::object("KRTfermi_chopper");
    mxArray* out = nullptr;
    KRBsendObjectToBinding(out, templ, c, s);
    // The template serves only to build the result, which is used after the template is gone.
    mxDestroyArray(templ);
    return out;
  }
  static std::vector<double> values(const mxArray* a) {
    return {mxGetPr(a), mxGetPr(a) + mxGetNumberOfElements(a)};
  }
  static mxArray* column(const std::vector<double>& v) {
    mxArray* a = mxCreateDoubleMatrix(v.size(), 1, mxREAL);
    std::copy(v.begin(), v.end(), mxGetPr(a));
    return a;
  }
};

TEST_F(FermiChopperGateways, TheChopperAloneGivesOneNumberAndAnEnergyRowOnePerEnergy) {
  const C c = tuned();
  for (const Form& f : kForms) {
    auto alone = test::call_op("KRTfermi_chopper", f.operation, {host_chopper(c)});
    // Stops on failure, because the next lines read the first output.
    ASSERT_FALSE(alone.failed) << f.name << ": " << alone.error;
    ASSERT_EQ(mxGetNumberOfElements(alone.outputs[0]), 1u) << f.name;
    // With no energies argument the chopper's own 50 meV is used.
    EXPECT_TRUE(close_to(mxGetPr(alone.outputs[0])[0], f.closed(c, f.sense, 50))) << f.name;

    KRTstatus s;
    struct Shape {
      const char* what;
      mxArray* energies;
      std::vector<double> want;
    };
    // The wanted values come from a direct call of the array form, so the gateway has to pass them
    // on bit for bit. An empty argument is not the same as a missing one: it gives a 1 x 0 result,
    // not the value at the chopper's own energy.
    const std::vector<Shape> shapes{
        {"row", standin::row(kEnergies), f.over(c, kEnergies, s)},
        {"one energy", standin::row({50}), f.over(c, std::vector<double>{50}, s)},
        // a column gives one value per energy, as a row does
        {"column", column(kEnergies), f.over(c, kEnergies, s)},
        {"empty", mxCreateDoubleMatrix(0, 0, mxREAL), {}},
    };
    for (const Shape& sh : shapes) {
      auto r = test::call_op("KRTfermi_chopper", f.operation, {host_chopper(c), sh.energies});
      ASSERT_FALSE(r.failed) << f.name << ", " << sh.what << ": " << r.error;
      const mxArray* out = r.outputs[0];
      EXPECT_EQ(std::vector<std::size_t>({mxGetM(out), mxGetN(out)}),
                std::vector<std::size_t>({1, sh.want.size()}))
          << f.name << ", " << sh.what;
      EXPECT_EQ(values(out), sh.want) << f.name << ", " << sh.what;
    }
  }
  EXPECT_EQ(printed(), Lines{});
}

// The energies a caller gives are a list whichever way it stands; what has rows and columns both, or
// more than two dimensions, is no list of energies.
TEST_F(FermiChopperGateways, EnergiesAreTakenWholeFromARowOrAColumnAndAnArrayOfMoreIsRefused) {
  // Eight values, as many as the largest shapes below hold (2x2x2 and 4x1x1x2).
  const std::vector<double> pool{30, 35, 50, 100, 400, 20, 60, 80};
  struct Shape {
    std::vector<mwSize> dims;
    const char* refused_as;  // the size the refusal names, or null when the energies are taken
  };
  // Shapes without elements are taken even when neither side is 1, as 0x3. 1x1x4 is refused
  // although its values stand in one line, because it has more than two dimensions.
  const Shape shapes[] = {
      {{1, 4}, nullptr}, {{4, 1}, nullptr}, {{1, 1}, nullptr}, {{0, 0}, nullptr}, {{1, 0}, nullptr},
      {{0, 1}, nullptr}, {{0, 3}, nullptr}, {{2, 2}, "2x2"},   {{3, 2}, "3x2"},   {{2, 2, 2}, "2x2x2"},
      {{1, 1, 4}, "1x1x4"}, {{4, 1, 1, 2}, "4x1x1x2"},
  };
  for (const Form& f : kForms) {
    const std::string op = std::string("KRTfermi_chopper_") + f.operation;
    for (const Shape& sh : shapes) {
      const std::string what = std::string(f.name) + ", " + ::testing::PrintToString(sh.dims);
      mxArray* energies = mxCreateNumericArray(sh.dims.size(), sh.dims.data(), mxDOUBLE_CLASS, mxREAL);
      const auto n = static_cast<std::ptrdiff_t>(mxGetNumberOfElements(energies));
      const std::vector<double> given(pool.begin(), pool.begin() + n);
      std::copy(given.begin(), given.end(), mxGetPr(energies));
      const auto r = test::call_op("KRTfermi_chopper", f.operation, {host_chopper(tuned()), energies});
      if (sh.refused_as != nullptr) {
        EXPECT_TRUE(r.failed) << what;
        EXPECT_EQ(printed(), Lines{E("argument 2 (energies) must hold a row or a column, it is of size " +
                                     std::string(sh.refused_as) + " (" + op + ")")})
            << what;
        // A refused call has no output to look at.
        continue;
      }
      ASSERT_FALSE(r.failed) << what << ": " << standin::take_output();
      KRTstatus s;
      const mxArray* out = r.outputs[0];
      // The result is a row whatever way the energies stood: 4x1 gives 1x4, and 0x3 gives 1x0.
      EXPECT_EQ(std::vector<std::size_t>({mxGetM(out), mxGetN(out)}), std::vector<std::size_t>({1, given.size()}))
          << what;
      EXPECT_EQ(values(out), f.over(tuned(), given, s)) << what;
      EXPECT_EQ(printed(), Lines{}) << what;
    }
  }
}

TEST_F(FermiChopperGateways, RefusedArgumentsAndParametersEndInTheMatlabError) {
  for (const Form& f : kForms) {
    const std::string op = std::string("KRTfermi_chopper_") + f.operation;
    const std::string routine = " (" + op + ")";
    struct Case {
      const char* what;
      std::vector<mxArray*> args;
      Lines lines;
    };
    // Two values, as in the int32 case, so that being complex is all that is wrong with it. It is
    // made anew for each form, since every form makes its own calls.
    mxArray* complex_row = mxCreateDoubleMatrix(1, 2, mxCOMPLEX);
    // The count of arguments is checked under the name KRBcheckArguments, their class and kind
    // under the operation's name. The default choppers pass those checks and are refused by the
    // computation, hence its own line.
    const std::vector<Case> cases{
        {"no argument", {},
         {E("operation " + std::string(f.operation) +
            " needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)")}},
        {"a number for the chopper", {standin::num(1)},
         {E("argument 1 (chopper) must hold an object of class KRTfermi_chopper, it is of class double" + routine)}},
        {"no chopper", {mxCreateDoubleMatrix(0, 0, mxREAL)},
         {E("argument 1 (chopper) must hold an object of class KRTfermi_chopper, it is of class double" + routine)}},
        {"int32 energies", {host_chopper(tuned()), standin::i32row({30, 50})},
         {E("argument 2 (energies) must hold a real array, it is of class int32" + routine)}},
        {"text energies", {host_chopper(tuned()), standin::str("50")},
         {E("argument 2 (energies) must hold a real array, it is of class char" + routine)}},
        {"complex energies", {host_chopper(tuned()), complex_row},
         {E("argument 2 (energies) must hold a real array, it is complex" + routine)}},
        {"no chopper in the array", {standin::object("KRTfermi_chopper", 0)},
         {E("argument 1 (chopper) must hold an object of class KRTfermi_chopper, it holds 0" + routine)}},
        {"default chopper alone", {host_chopper(C{})}, {kCheckFailed}},
        {"default chopper with energies", {host_chopper(C{}), standin::row({30, 50})}, {kCheckFailed}},
    };
    for (const Case& c : cases) {
      const auto r = test::call_op("KRTfermi_chopper", f.operation, c.args);
      EXPECT_TRUE(r.failed) << f.name << ", " << c.what;
      // The MATLAB error names only the operation and is alike for every cause; the reason is
      // found in the console line checked next.
      EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"" + op + "\"") << f.name << ", " << c.what;
      EXPECT_EQ(printed(), c.lines) << f.name << ", " << c.what;
    }
  }
}

}  // namespace
}  // namespace vx
