// The generator of tube banks: the worked cases of each placement, geometry against closed forms over
// random banks, pixels and numbering, orientations, and every refusal.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "kernels/geometry.hpp"
#include "textformats/detector_banks.hpp"
#include "textformats/tube_banks.hpp"

namespace vx {
namespace {

using test::Lines;
using test::printed;

// Degrees in one radian: dividing by it gives radians for the library's sines, cosines and
// rotation calls, multiplying turns an arcsine back into degrees. Angles in banks, groups and
// records are in degrees throughout.
constexpr double kDeg = 57.29577951308232;
constexpr double kTol = 1e-9;
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

double sind(double a) { return std::sin(a / kDeg); }
double cosd(double a) { return std::cos(a / kDeg); }

Vec3 plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 scale(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
// Used in turns_onto on the local frame, whose rows are the local axes in laboratory components,
// with r-hat as row 2.
Vec3 row_of(const Mat3& m, int i) { return {m(i, 0), m(i, 1), m(i, 2)}; }

/// A bank of code 2 tubes with distinct widths and parameters, so that each column shows its source.
TubeBank bank_of(TubePlacement placement) {
  TubeBank b;
  b.placement = placement;
  b.code = 2;
  // The values reappear in GreatCircleInTheXzPlane: diameter as w_x and w_y, length as w_z, dead
  // time 3 as det_1, gas pressure 10 as det_2 and wall thickness as det_3.
  b.diameter = 0.025, b.length = 1, b.gas_pressure = 10, b.wall_thickness = 0.0008, b.offset = 0.5;
  b.dead_time = 3;
  return b;
}

// What first and step measure depends on the placement: degrees for great circles and strips,
// lengths across the tubes for planes. The sign of pixels sets whether numbers go up or down along
// a tube, its magnitude how many pixels there are.
TubeGroup group_of(std::int32_t tubes, double first, double step, std::int32_t first_det_no = 1,
                   std::int32_t det_no_step = 1, std::int32_t pixels = 1) {
  TubeGroup g;
  g.tubes = tubes, g.first = first, g.step = step, g.pixels = pixels;
  g.first_det_no = first_det_no, g.det_no_step = det_no_step;
  return g;
}

TubeBank gcircle(double distance, double azimuth, double polar) {
  TubeBank b = bank_of(TubePlacement::gcircle);
  b.distance = distance, b.azimuth = azimuth, b.polar = polar;
  return b;
}

TubeBank strip(double distance, double azimuth) {
  TubeBank b = bank_of(TubePlacement::strip);
  b.distance = distance, b.azimuth = azimuth;
  return b;
}

/// A plane bank; the three vectors in file order (z, x, y).
TubeBank plane(std::array<double, 3> origin, std::array<double, 3> stacking, std::array<double, 3> tube) {
  TubeBank b = bank_of(TubePlacement::plane);
  b.origin = origin, b.stacking = stacking, b.tube = tube;
  return b;
}

TubeGroup arranged(TubeGroup g, StripArrangement a, double value) {
  g.arrangement = a, g.arrangement_value = value;
  return g;
}

/// The laboratory position of a record.
Vec3 position(const DetectorRecord& r) {
  // Spherical to Cartesian with the beam along z: theta is measured from z, and phi from x towards
  // y.
  return scale(r.l2, {cosd(r.phi) * sind(r.theta), sind(r.phi) * sind(r.theta), cosd(r.theta)});
}

::testing::AssertionResult near(const Vec3& got, const Vec3& want, double tol = kTol) {
  // The negated "at most" makes a NaN component fail, which a plain "greater than" would let
  // through. The tolerance is absolute and applies to each component by itself.
  for (std::size_t i = 0; i < 3; ++i)
    if (!(std::abs(got[i] - want[i]) <= tol))
      return ::testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") against ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

// The three angles are the components of a rotation vector, the axis times the turn in degrees, so
// they can be compared as one vector.
Vec3 angles(const DetectorRecord& r) { return {r.a_x, r.a_y, r.a_z}; }

/// The record's rotation turns r-hat onto the tube axis and theta-hat onto a vector without r-hat
/// part and with no negative theta-hat part.
::testing::AssertionResult turns_onto(const DetectorRecord& r, const Vec3& axis) {
  // Row 2 of e is the turned r-hat in components of the local frame. Summing the frame's rows with
  // those weights gives the same vector in laboratory coordinates, where the wanted axis is known.
  const Mat3 e = KRFrotation_from_vector({r.a_x / kDeg, r.a_y / kDeg, r.a_z / kDeg});
  Mat3 frame;
  KRFrotation_from_angles(r.phi / kDeg, r.theta / kDeg, frame);
  Vec3 z{0, 0, 0};
  for (int j = 0; j < 3; ++j) z = plus(z, scale(e(2, j), row_of(frame, j)));
  if (!near(z, axis)) return ::testing::AssertionFailure() << "r-hat goes to " << near(z, axis).message();
  // The tube axis alone leaves a free turn about itself, and this condition fixes it. The lower
  // limit is -kTol rather than zero because the theta-hat part may truly be zero and come out
  // slightly negative. NaN fails here too.
  if (!(std::abs(e(0, 2)) <= kTol) || !(e(0, 0) >= -kTol))
    return ::testing::AssertionFailure() << "theta-hat goes to (" << e(0, 0) << ", " << e(0, 1) << ", " << e(0, 2)
                                         << ")";
  return ::testing::AssertionSuccess();
}

// Records accumulate: a further generate call appends behind the rows of earlier ones, so tests
// either count on that offset or call table.truncate(0) first. The console lines, by contrast, are
// replaced at each call.
class TubeGenerate : public ::testing::Test {
 protected:
  bool generate(const TubeBank& bank, std::string_view name = "front") {
    call_.name = name;
    const bool ok = GENERATE_TUBE_BANK(call_, bank);
    console = printed();
    return ok;
  }
  /// Expects the bank refused with the message and the upper-cased name "FRONT".
  void expect_refused(const TubeBank& bank, const std::string& message) {
    EXPECT_FALSE(generate(bank));
    // The whole output has to equal this single line, so an extra message fails as well. The name
    // is joined on directly, which is why the expected messages end in a space.
    EXPECT_EQ(console, Lines{message + "FRONT"});
  }
  DetectorRecord at(std::size_t i) const { return table.row(i); }

  DetectorTable table;
  std::vector<std::int32_t> work;
  // Bound to table and work, so it has to be declared after them; members are initialised in order
  // of declaration.
  BankCall call_{.table = table, .work = work};
  Lines console;
};

// ---------------------------------------------------------------------------------------------
// Worked cases

TEST_F(TubeGenerate, GreatCircleInTheXzPlane) {
  // Azimuth -90, polar 0: the circle lies in the x-z plane and every tube runs along -y.
  TubeBank b = gcircle(4, -90, 0);
  // With the reference direction along z and the circle turning towards +x, angles -30 and 30 give
  // x = 4 sin(-30) = -2 and 4 sin 30 = 2, both with z = 4 cos 30 = 3.4641.
  b.groups = {group_of(2, -30, 60, 11, 1)};
  ASSERT_TRUE(generate(b)) << console[0];
  ASSERT_EQ(table.size(), 2);
  const DetectorRecord left = at(0), right = at(1);
  EXPECT_TRUE(near(position(left), {-2, 0, 3.4641016151377544}));
  EXPECT_TRUE(near(position(right), {2, 0, 3.4641016151377544}));
  for (const DetectorRecord& r : {left, right}) {
    EXPECT_NEAR(r.l2, 4, 1e-12);
    EXPECT_NEAR(r.theta, 30, 1e-12);
    // The spacing is the tangent length between the midpoints to the neighbouring tubes, 2 d
    // tan(step / 2), here with d = 4 and a step of 60 degrees.
    EXPECT_NEAR(r.f_x, 8 * std::tan(30 / kDeg), 1e-12);
    EXPECT_EQ(r.f_y, r.f_x);
    EXPECT_EQ(r.w_x, 0.025);
    EXPECT_EQ(r.w_y, 0.025);
    EXPECT_EQ(r.w_z, 1);
    EXPECT_EQ(r.f_z, 1);
    EXPECT_EQ(r.offset, 0.5);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.det_1, 3);
    EXPECT_EQ(r.det_2, 10);
    EXPECT_EQ(r.det_3, 0.0008);
    EXPECT_EQ(r.det4, 0);
  }
  EXPECT_EQ(left.det_no, 11);
  EXPECT_EQ(right.det_no, 12);
  // An azimuth of 180 and one of -180 are the same direction, and a tiny y of either sign decides
  // which comes out, so only the magnitude is checked.
  EXPECT_NEAR(std::abs(left.phi), 180, 1e-12);
  EXPECT_NEAR(right.phi, 0, 1e-12);
  // Both tubes run along -y, but phi-hat is -y at azimuth 180 and +y at azimuth 0, so the turns
  // about theta-hat have opposite signs.
  EXPECT_TRUE(near(angles(left), {-90, 0, 0}, 1e-12));
  EXPECT_TRUE(near(angles(right), {90, 0, 0}, 1e-12));
}

TEST_F(TubeGenerate, GreatCircleTubeInTheReferenceDirection) {
  // The tube at angle 0 stands in the reference direction, its axis along its own theta-hat: a
  // turn of 120 degrees about (-1, 1, -1)/sqrt 3, whatever the azimuth.
  const double a = 120 / std::sqrt(3.0);
  // A rotation vector carries the turn as its length, so 120 degrees shared equally by three
  // components makes each 120 / sqrt 3 = 69.28 in magnitude.
  for (const double azimuth : {-90.0, 0.0, 37.0, 150.0}) {
    TubeBank b = gcircle(3, azimuth, 50);
    b.groups = {group_of(1, 0, 5)};
    ASSERT_TRUE(generate(b));
    const DetectorRecord r = table.row(static_cast<std::size_t>(table.size() - 1));
    EXPECT_NEAR(r.theta, 50, 1e-12);
    EXPECT_NEAR(r.phi, azimuth, 1e-12);
    EXPECT_TRUE(near(angles(r), {-a, a, -a}, 1e-9)) << azimuth;
    table.truncate(0);
  }
  EXPECT_NEAR(a, 69.282032, 1e-6);
}

TEST_F(TubeGenerate, PlaneAcrossTheBeam) {
  // Origin (x, y, z) = (0, 0, 5), stacking along x, tubes along y: M = x, W = y, N = z.
  TubeBank b = plane({5, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // Here first and step are distances along M: the tubes stand at x = 5 and 5.5, and the first, at
  // (5, 0, 5), has a path of 5 sqrt 2 and theta 45. The spacing is therefore the step itself, with
  // no tangent.
  b.groups = {group_of(2, 5, 0.5, 1, 1)};
  ASSERT_TRUE(generate(b));
  const DetectorRecord r = at(0);
  EXPECT_TRUE(near(position(r), {5, 0, 5}));
  EXPECT_NEAR(r.l2, 5 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(r.theta, 45, 1e-12);
  EXPECT_EQ(r.phi, 0);
  EXPECT_TRUE(near(angles(r), {-90, 0, 0}, 1e-12));  // the tube lies along phi-hat
  EXPECT_EQ(r.f_x, 0.5);
  EXPECT_TRUE(near(position(at(1)), {5.5, 0, 5}));
}

TEST_F(TubeGenerate, PlaneWhoseDirectionsSpanNoPlaneIsRefusedBeforeAnyDetector) {
  struct Case {
    std::array<double, 3> stacking, tube;
  };
  const Case refused[] = {
      {{0, 1, 0}, {0, 2, 0}},     // parallel
      {{0, 1, 0}, {0, -3, 0}},    // antiparallel
      {{0, 1, 1e-5}, {0, 1, 0}},  // within the cosine bound
      {{0, 0, 0}, {0, 1, 0}},     // no stacking direction
      {{1, 0, 0}, {0, 0, 0}},     // no tube direction
  };
  for (const Case& c : refused) {
    TubeBank b = plane({5, 0, 0}, c.stacking, c.tube);
    b.groups = {group_of(3, 0, 1)};
    expect_refused(b, "ERROR: Check definition of plane in bank ");
    EXPECT_EQ(table.size(), 0);
  }
  // For a small angle, one minus the cosine is half its square: about 5e-11 for the refused 1e-5
  // and 2e-10 for this 2e-5. The two cases thus bracket the bound closely, and changing it can
  // flip either.
  TubeBank b = plane({5, 0, 0}, {0, 1, 2e-5}, {0, 1, 0});  // just beyond the bound
  b.groups = {group_of(3, 0, 1)};
  EXPECT_TRUE(generate(b));
}

TEST_F(TubeGenerate, PlaneStackedAslantKeepsTheCentresOnTheStackingLine) {
  // Stacking (1, 1, 0) at 45 degrees to tubes along y: tau = 1.
  TubeBank b = plane({5, 0, 0}, {0, 1, 1}, {0, 0, 1});
  b.groups = {group_of(4, -1, 1.5)};
  ASSERT_TRUE(generate(b));
  // The step is taken across the tubes, not along the stacking line. With tau = 1 each centre
  // moves as far along y as along x, giving (-1, -1), (0.5, 0.5), (2, 2) and (3.5, 3.5), which are
  // 1.5 sqrt 2 apart.
  for (std::int32_t t = 0; t < 4; ++t) {
    const double m = -1 + 1.5 * t;
    EXPECT_TRUE(near(position(at(static_cast<std::size_t>(t))), {m, m, 5}, 1e-12)) << t;
  }
}

TEST_F(TubeGenerate, StripAtRightAnglesToTheBeam) {
  TubeBank b = strip(2.5, 0);
  b.groups = {group_of(1, 90, 1)};
  ASSERT_TRUE(generate(b));
  const DetectorRecord r = at(0);
  EXPECT_TRUE(near(position(r), {2.5, 0, 0}, 1e-12));
  EXPECT_NEAR(r.theta, 90, 1e-12);
  EXPECT_NEAR(r.phi, 0, 1e-12);
  EXPECT_EQ(r.l2, 2.5);
  EXPECT_NEAR(r.f_x, 5 * std::tan(0.5 / kDeg), 1e-15);
}

TEST_F(TubeGenerate, DebyeIsAPlaneStripTurnedByItsValue) {
  const double azimuth = 20, e = 13.5;
  // Three tubes of four pixels make 12 records per call, so row i of the first bank pairs with row
  // i + 12. Both banks use the same detector numbers and both are accepted.
  TubeBank debye = strip(3, azimuth);
  debye.psd = true;
  debye.groups = {arranged(group_of(3, 25, 7, 1, 5, 4), StripArrangement::debye, e)};
  TubeBank turned = debye;
  turned.azimuth = azimuth + e;
  turned.groups[0].arrangement = StripArrangement::plane;
  // The value has to be cleared, since a plane strip reads it as a length along the tube and would
  // shift the pixels by 13.5.
  turned.groups[0].arrangement_value = 0;
  ASSERT_TRUE(generate(debye));
  ASSERT_TRUE(generate(turned));
  ASSERT_EQ(table.size(), 24);
  for (std::size_t i = 0; i < 12; ++i) {
    const DetectorRecord a = at(i), b = at(i + 12);
    EXPECT_EQ(a.l2, b.l2);
    EXPECT_EQ(a.theta, b.theta);
    EXPECT_EQ(a.phi, b.phi);
    EXPECT_EQ(angles(a), angles(b));
  }
}

// ---------------------------------------------------------------------------------------------
// Geometry against closed forms over random banks

/// Where pixel y of tube t of a group stands and which way its tube runs, in closed form.
struct Placed {
  // v is the pixel centre in laboratory coordinates and axis the unit vector along its tube,
  // towards growing y.
  Vec3 v, axis;
};
using Layout = std::function<Placed(const TubeGroup&, std::int32_t t, double y)>;

/// Walks the bank as the generator should and checks every record against the layout.
void expect_layout(const TubeBank& bank, const DetectorTable& table, const Layout& layout,
                   const std::function<double(const TubeGroup&)>& spacing) {
  // i counts records and k counts tubes, both running on across groups. The records are expected
  // by group, then tube, then pixel, and the calibration has one row per tube in that same order.
  std::size_t i = 0, k = 0;
  for (const TubeGroup& g : bank.groups) {
    const std::int32_t n = std::abs(g.pixels);
    for (std::int32_t t = 1; t <= g.tubes; ++t, ++k) {
      for (std::int32_t p = 1; p <= n; ++p, ++i) {
        ASSERT_LT(i, static_cast<std::size_t>(table.size()));
        const DetectorRecord r = table.row(i);
        // Centres of n equal pixels about the middle of the tube: for length 1 and n = 4 they are
        // -0.375, -0.125, 0.125 and 0.375.
        double y = bank.length * (2 * p - 1 - n) / (2.0 * n), w = bank.length / n;
        if (bank.calibrated) {
          // A negative count takes the span of the mirrored pixel and negates its centre; with n =
          // 4, p = 1 reads pixel 4. Equal pixels are symmetric about the middle, so the
          // uncalibrated y above needs no such step.
          const PixelSpan s = KRFcalibrated_pixel(g.pixels > 0 ? p : n + 1 - p, n, bank.calibration[k]);
          y = g.pixels > 0 ? s.centre : -s.centre;
          w = s.width;
        }
        const Placed want = layout(g, t, y);
        const std::string where = "group tube pixel " + std::to_string(t) + " " + std::to_string(p);
        // For example, first number 1100, tube step 10 and -5 pixels give the second tube the
        // numbers 1110 down to 1106.
        EXPECT_EQ(r.det_no, g.first_det_no + (t - 1) * g.det_no_step + (g.pixels > 0 ? p - 1 : 1 - p)) << where;
        EXPECT_TRUE(near(position(r), want.v)) << where;
        EXPECT_NEAR(r.l2, KRFvector_norm(want.v), kTol) << where;
        EXPECT_TRUE(turns_onto(r, want.axis)) << where;
        EXPECT_NEAR(r.f_x, spacing(g), kTol) << where;
        EXPECT_EQ(r.f_y, r.f_x);
        EXPECT_NEAR(r.w_z, w, 1e-12) << where;
        EXPECT_EQ(r.f_z, r.w_z);
        EXPECT_EQ(r.det4, bank.code == 3 ? static_cast<double>(g.first_param + (t - 1) * g.param_step) : 0.0) << where;
      }
    }
  }
  // Finds surplus records, which the loop would never look at; the ASSERT_LT inside it finds
  // missing ones before a row is read.
  EXPECT_EQ(i, static_cast<std::size_t>(table.size()));
}

// The test framework builds a new fixture for each test, so each starts from the same seed and its
// banks do not depend on which other tests ran.
class RandomBanks : public TubeGenerate {
 protected:
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  std::int32_t pick(std::int32_t a, std::int32_t b) { return std::uniform_int_distribution<std::int32_t>(a, b)(rng_); }

  /// Groups of a few tubes and pixels with disjoint detector numbers, at angles from the range
  /// given; calibrated (one row a tube) or not, code 2 or 3.
  void fill(TubeBank& b, double first_low, double first_high, double step) {
    b.psd = true;
    b.code = pick(2, 3);
    b.length = uniform(0.2, 2);
    b.calibrated = pick(0, 1) == 1;
    b.groups.clear();
    b.calibration.clear();
    const std::int32_t groups = pick(1, 3);
    for (std::int32_t j = 0; j < groups; ++j) {
      // Draws in sequenced order, so that the seed gives the same banks with any compiler.
      const std::int32_t tubes = pick(1, 4);
      const double first = uniform(first_low, first_high);
      const double angle_step = uniform(-step, step);
      const std::int32_t pixels = pick(1, 5);
      // Groups start at 1100, 2100 and 3100 with tubes 10 apart and at most 5 pixels. Counting
      // down reaches 1096 at the lowest, so numbers stay positive and never collide.
      TubeGroup g = group_of(tubes, first, angle_step, 1000 * (j + 1) + 100, 10, pick(0, 1) == 1 ? pixels : -pixels);
      // Only the plane layout adds the shift. The great circle and strip layouts leave it out, so
      // a random value here also checks that those placements ignore it; the parameters below do
      // the same for code 2.
      g.shift = uniform(-0.3, 0.3);
      g.first_param = pick(-50, 50), g.param_step = pick(-5, 5);
      b.groups.push_back(g);
      // Rows are drawn whether or not the bank is calibrated, one for each tube, in the order in
      // which expect_layout counts k.
      for (std::int32_t t = 0; t < g.tubes; ++t)
        b.calibration.push_back({uniform(-0.1, 0.1), uniform(0.5, 2), uniform(-0.3, 0.3), uniform(-0.2, 0.2)});
    }
  }

  std::mt19937 rng_{20240611};
};

TEST_F(RandomBanks, GreatCircleTubesStandOnTheCircleAlongThetaHatOfTheReference) {
  for (int trial = 0; trial < 40; ++trial) {
    // The elements of a braced list are evaluated left to right, while function arguments have no
    // fixed order. Drawing into the array first keeps the sequence of random numbers defined.
    const std::array<double, 3> where{uniform(1, 10), uniform(-180, 180), uniform(5, 175)};
    TubeBank b = gcircle(where[0], where[1], where[2]);
    fill(b, -150, 150, 20);
    table.truncate(0);
    ASSERT_TRUE(generate(b)) << console[0];
    const double az = b.azimuth, pol = b.polar, d = b.distance;
    // r0, theta0 and phi0 are the unit vectors of the reference direction. Tubes move from r0
    // towards phi0 by the angle psi, and theta0, at right angles to both, is the axis they share.
    const Vec3 r0{cosd(az) * sind(pol), sind(az) * sind(pol), cosd(pol)};
    const Vec3 theta0{cosd(az) * cosd(pol), sind(az) * cosd(pol), -sind(pol)};
    const Vec3 phi0{-sind(az), cosd(az), 0};
    expect_layout(
        b, table,
        [&](const TubeGroup& g, std::int32_t t, double y) {
          const double psi = g.first + (t - 1) * g.step;
          return Placed{plus(scale(d, plus(scale(cosd(psi), r0), scale(sind(psi), phi0))), scale(y, theta0)), theta0};
        },
        [&](const TubeGroup& g) { return 2 * d * std::tan(std::abs(g.step) / 2 / kDeg); });
  }
}

TEST_F(RandomBanks, PlaneTubesStandAcrossAndAlongTheirDirections) {
  for (int trial = 0; trial < 40; ++trial) {
    const std::array<double, 3> origin{uniform(2, 6), uniform(-2, 2), uniform(-2, 2)};
    const std::array<double, 3> stacking{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
    TubeBank b = plane(origin, stacking, {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)});
    fill(b, -1, 1, 0.3);
    table.truncate(0);
    // Reorders the file's (z, x, y) into (x, y, z).
    const Vec3 p0{b.origin[1], b.origin[2], b.origin[0]}, u{b.stacking[1], b.stacking[2], b.stacking[0]},
        v{b.tube[1], b.tube[2], b.tube[0]};
    const double nu = KRFvector_norm(u), nv = KRFvector_norm(v);
    const Vec3 w = scale(1 / nv, v);
    const double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (nu * nv);
    // Near-parallel directions make tau grow without limit; at a cosine of 0.95 it is already
    // about 3. The random numbers for this trial are used up by now, so skipping does not change
    // the later banks.
    if (std::abs(c) > 0.95) continue;
    // Removing the part of u along the tube leaves the direction across the tubes. tau is the
    // cotangent of the angle between the two directions: how far a centre slides along its tube
    // for each unit across, 1 at 45 degrees.
    const Vec3 across = plus(u, scale(-c * nu, w));
    const Vec3 m = scale(1 / KRFvector_norm(across), across);
    const double tau = c / std::sqrt(1 - c * c);
    ASSERT_TRUE(generate(b)) << console[0];
    expect_layout(
        b, table,
        [&](const TubeGroup& g, std::int32_t t, double y) {
          const double s = g.first + (t - 1) * g.step;
          return Placed{plus(plus(p0, scale(s, m)), scale(y + g.shift + s * tau, w)), w};
        },
        [](const TubeGroup& g) { return std::abs(g.step); });
  }
}

TEST_F(RandomBanks, StripTubesStandAsTheirArrangementTurnsThem) {
  for (int trial = 0; trial < 60; ++trial) {
    const std::array<double, 2> where{uniform(1, 10), uniform(-180, 180)};
    TubeBank b = strip(where[0], where[1]);
    fill(b, 25, 155, 2);
    // Cycles through the four arrangements, 15 trials each, and relies on the enumerators having
    // the values 0 to 3.
    const auto arrangement = static_cast<StripArrangement>(trial % 4);
    for (TubeGroup& g : b.groups) {
      g.arrangement = arrangement;
      // DSTRIP needs |sin e| within |sin A|: the angles stay between 19 and 161 degrees.
      g.arrangement_value = arrangement == StripArrangement::plane ? uniform(-0.5, 0.5) : uniform(-15, 15);
    }
    table.truncate(0);
    ASSERT_TRUE(generate(b)) << console[0];
    const double d = b.distance;
    expect_layout(
        b, table,
        [&](const TubeGroup& g, std::int32_t t, double y) {
          const double a = g.first + (t - 1) * g.step, e = g.arrangement_value;
          double az = b.azimuth;
          switch (arrangement) {
            case StripArrangement::plane: y += e; break;
            case StripArrangement::debye: az += e; break;
            // With this turn, sin a times its sine equals sin e, so each tube centre lies d sin e
            // to the side of the plane through the beam and the bank's azimuth, whatever its
            // scattering angle.
            case StripArrangement::dstrip: az += std::asin(sind(e) / sind(a)) * kDeg; break;
            case StripArrangement::arc: {
              // Tilted by e about the local x axis, then as a plane strip.
              const double along = y * cosd(e) + d * sind(e), out = d * cosd(e) - y * sind(e);
              const double x = out * sind(a);
              return Placed{{x * cosd(az) - along * sind(az), x * sind(az) + along * cosd(az), out * cosd(a)},
                            {-sind(e) * sind(a) * cosd(az) - cosd(e) * sind(az),
                             -sind(e) * sind(a) * sind(az) + cosd(e) * cosd(az), -sind(e) * cosd(a)}};
            }
          }
          return Placed{{d * sind(a) * cosd(az) - y * sind(az), d * sind(a) * sind(az) + y * cosd(az), d * cosd(a)},
                        {-sind(az), cosd(az), 0}};
        },
        [&](const TubeGroup& g) { return 2 * d * std::tan(std::abs(g.step) / 2 / kDeg); });
  }
}

// ---------------------------------------------------------------------------------------------
// Pixels and numbers

TEST_F(TubeGenerate, NegativePixelsNumberDownwardAndMirrorCalibratedPositions) {
  // A strip at right angles to the beam: the pixel at y stands at (d, y, 0).
  for (const bool calibrated : {false, true}) {
    TubeBank b = strip(2, 0);
    b.psd = true, b.calibrated = calibrated;
    // A step of 0 puts both tubes of a group at 90 degrees, so all four tubes share one place and
    // positions can be compared directly between the groups.
    b.groups = {group_of(2, 90, 0, 100, 10, 4), group_of(2, 90, 0, 200, 10, -4)};
    b.calibration.assign(4, {0.1, 1, 0.3, 0.2});
    table.truncate(0);
    ASSERT_TRUE(generate(b));
    ASSERT_EQ(table.size(), 16);
    for (std::int32_t p = 1; p <= 4; ++p) {
      // The first group fills rows 0 to 7, so pixel p of the downward group's first tube is row p
      // + 7.
      const DetectorRecord up = at(static_cast<std::size_t>(p - 1)), down = at(static_cast<std::size_t>(p + 7));
      EXPECT_EQ(up.det_no, 100 + p - 1);
      EXPECT_EQ(down.det_no, 200 - (p - 1));
      const std::array<double, 4> c{0.1, 1, 0.3, 0.2};
      const PixelSpan mirrored = KRFcalibrated_pixel(5 - p, 4, c);
      const double y = calibrated ? -mirrored.centre : (2 * p - 5) / 8.0;
      EXPECT_TRUE(near(position(down), {2, y, 0}, 1e-12)) << p;
      EXPECT_NEAR(down.w_z, calibrated ? mirrored.width : 0.25, 1e-15);
      if (!calibrated) {
        EXPECT_TRUE(near(position(up), position(down), 1e-15));
      }
    }
    EXPECT_EQ(at(4).det_no, 110);   // the second tube of the first group
    EXPECT_EQ(at(12).det_no, 210);  // and of the second
  }
}

TEST_F(TubeGenerate, LinearCalibrationGivesTheEqualPixels) {
  TubeBank b = strip(2, 0);
  b.psd = true;
  b.groups = {group_of(1, 90, 0, 1, 1, 4)};
  ASSERT_TRUE(generate(b));
  b.calibrated = true;
  // The single row covers the only tube. The calibrated bank is appended as rows 4 to 7 and
  // compared with the equal pixels in rows 0 to 3.
  b.calibration = {{0, 1.0, 0, 0}};
  ASSERT_TRUE(generate(b, "other"));
  ASSERT_EQ(table.size(), 8);
  const double centres[] = {-0.375, -0.125, 0.125, 0.375};
  for (std::size_t p = 0; p < 4; ++p) {
    EXPECT_TRUE(near(position(at(p)), {2, centres[p], 0}, 1e-12));
    EXPECT_TRUE(near(position(at(p + 4)), position(at(p)), 1e-15));
    EXPECT_EQ(at(p).w_z, 0.25);
    EXPECT_DOUBLE_EQ(at(p + 4).w_z, 0.25);
  }
}

TEST_F(TubeGenerate, FourthParameterOfCodeThreeStepsFromTubeToTube) {
  TubeBank b = gcircle(4, 0, 90);
  b.code = 3;
  TubeGroup g = group_of(3, 10, 5, 1, 2, 2);
  // The parameter goes 7, 4, 1 from tube to tube and is the same for both pixels of a tube.
  g.first_param = 7, g.param_step = -3;
  b.groups = {g};
  ASSERT_TRUE(generate(b));
  const double want[] = {7, 7, 4, 4, 1, 1};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(at(i).det4, want[i]);
}

// ---------------------------------------------------------------------------------------------
// Refusals

TEST_F(TubeGenerate, OnlyCodesTwoAndThreeAreTubes) {
  for (const std::int32_t code : {1, 0, 4}) {
    TubeBank b = gcircle(4, 0, 90);
    b.code = code;
    b.groups = {group_of(3, 0, 1)};
    expect_refused(b, "ERROR: Invalid CODE type in detector bank ");
    EXPECT_EQ(table.size(), 0);  // at the first detector
  }
}

TEST_F(TubeGenerate, BankNumbersMustBePositiveAndUnique) {
  TubeBank b = strip(4, 0);
  // The first group takes 1, 2 and 3, and the second starts again at 3. The group further down
  // counts 2, 1, 0 and so reaches zero.
  b.groups = {group_of(3, 10, 5, 1, 1), group_of(3, 40, 5, 3, 1)};
  expect_refused(b, "ERROR: Detector numbers are not all unique ");
  b.groups = {group_of(3, 10, 5, 2, -1)};
  expect_refused(b, "ERROR: Zero or negative detector number ");
}

TEST_F(TubeGenerate, NumbersLeavingThirtyTwoBitsAreRefused) {
  struct Case {
    std::int32_t tubes, first, step, pixels;
  };
  // The first case passes the upper limit at its third pixel, the second the lower limit likewise.
  // The third reaches 1 + 2^31 at its third tube, and the last doubles the maximum. The second has
  // negative numbers throughout, yet the range message is expected, not the one for negative
  // numbers.
  const Case cases[] = {
      {1, kMax32 - 1, 1, 3},     // up the tube
      {1, kMin32 + 1, 1, -3},    // down the tube
      {3, 1, 1 << 30, 1},        // from tube to tube
      {2, kMax32, kMax32, 1},
  };
  for (const Case& c : cases) {
    TubeBank b = gcircle(4, 0, 90);
    b.psd = true;
    b.groups = {group_of(c.tubes, 0, 1, c.first, c.step, c.pixels)};
    expect_refused(b, "ERROR: Detector number outside integer range in detector bank ");
  }
  // The fourth parameter of code 3 likewise; code 2 does not use it.
  TubeBank b = gcircle(4, 0, 90);
  TubeGroup g = group_of(2, 0, 1, 1, 1);
  g.first_param = kMax32, g.param_step = 1;
  b.groups = {g};
  EXPECT_TRUE(generate(b));
  b.code = 3;
  expect_refused(b, "ERROR: Fourth parameter outside integer range in detector bank ");
  b.groups[0].first_param = kMin32, b.groups[0].param_step = -1;
  expect_refused(b, "ERROR: Fourth parameter outside integer range in detector bank ");
  // With no step the parameter stays at the smallest integer, which is itself allowed. Truncating
  // first makes row 1 the second tube of this call rather than one left by an earlier call.
  b.groups[0].param_step = 0;
  table.truncate(0);
  EXPECT_TRUE(generate(b));
  EXPECT_EQ(at(1).det4, static_cast<double>(kMin32));
}

TEST_F(TubeGenerate, DstripWithoutAnArcsineIsRefused) {
  struct Case {
    double first, step, e;
  };
  // The test is on the ratio sin e / sin A. For 20 against 10 degrees it is 0.342 / 0.174, about
  // 2; for -11 against -10 the signs cancel and 1.1 is still too large. A = 0 leaves no usable
  // quotient, even with e = 0.
  const Case cases[] = {
      {0, 1, 0},      // A = 0
      {0, 1, 5},      // A = 0
      {10, 0, 20},    // |sin e| > |sin A|
      {30, -30, 1},   // the second tube at A = 0
      {-10, 0, -11},  // both negative
      {30, 0, test::kNaN},
  };
  for (const Case& c : cases) {
    TubeBank b = strip(4, 0);
    // A valid plane group comes first, so the refusal arises partway through the bank. The loop
    // below does not fix how many rows remain, only that those present have a finite distance.
    b.groups = {group_of(1, 20, 1, 100), arranged(group_of(2, c.first, c.step, 1), StripArrangement::dstrip, c.e)};
    table.truncate(0);
    expect_refused(b, "ERROR: Invalid DSTRIP angle in detector bank ");
    for (std::size_t i = 0; i < static_cast<std::size_t>(table.size()); ++i) EXPECT_TRUE(std::isfinite(at(i).l2));
  }
  // e = A has its arcsine: a quarter turn.
  TubeBank b = strip(4, 0);
  b.groups = {arranged(group_of(1, 30, 1), StripArrangement::dstrip, 30)};
  table.truncate(0);
  ASSERT_TRUE(generate(b));
  EXPECT_NEAR(at(0).phi, 90, 1e-9);
}

TEST_F(TubeGenerate, NoMoreDetectorsThanTheTableHasRoomFor) {
  // All but three rows taken: the size of the table is its count of numbers.
  const auto nearly_full = [&] {
    table.truncate(0);
    // Resizing this one column is enough to make the table look full, and the other columns stay
    // short, so the filler rows must not be read.
    table.det_no.resize(static_cast<std::size_t>(kMaxDetectorRecords - 3));
  };
  TubeBank b = strip(4, 0);
  b.groups = {group_of(4, 10, 1)};
  nearly_full();
  expect_refused(b, "ERROR: Too many detectors for internal storage ");
  b.groups[0].tubes = 3;
  // Set up again because the refused call may have altered the table. Three tubes then fit
  // exactly, which shows the limit itself is allowed.
  nearly_full();
  EXPECT_TRUE(generate(b));
  EXPECT_EQ(table.free(), 0);
}

TEST_F(TubeGenerate, MessagesNameTheBankOrSayItHasNone) {
  TubeBank b = gcircle(4, 0, 90);
  b.code = 1;
  b.groups = {group_of(1, 0, 1)};
  // Blanks at both ends are dropped and the rest is upper-cased, keeping the space inside. A name
  // of blanks alone is replaced by the bracketed phrase.
  EXPECT_FALSE(generate(b, "   left wing  "));
  EXPECT_EQ(console, Lines{"ERROR: Invalid CODE type in detector bank LEFT WING"});
  EXPECT_FALSE(generate(b, "    "));
  EXPECT_EQ(console, Lines{"ERROR: Invalid CODE type in detector bank (unnamed detector bank)"});
  b.code = 2;
  b.groups.clear();
  expect_refused(b, "ERROR: No detectors read ");
}

// ---------------------------------------------------------------------------------------------
// The choices on the beam axis and along the line of sight

TEST_F(TubeGenerate, PixelOnTheBeamAxisHasNoAzimuth) {
  // Strips at scattering angles 0 and 180: theta 0 or 180 by the side of the sample.
  TubeBank b = strip(4, 30);
  // The pixels stand at z = 4 and z = -4. The sine of 180 degrees in double precision is about
  // 1.2e-16 rather than zero, and such a remnant must not bring back the bank's azimuth of 30:
  // theta and phi are compared exactly.
  b.groups = {group_of(1, 0, 1, 1), group_of(1, 180, 1, 2)};
  ASSERT_TRUE(generate(b));
  EXPECT_EQ(at(0).theta, 0);
  EXPECT_EQ(at(0).phi, 0);
  EXPECT_EQ(at(1).theta, 180);
  EXPECT_EQ(at(1).phi, 0);
  EXPECT_NEAR(at(1).l2, 4, 1e-15);
  // Although phi is reported as 0, the tubes still have to run at right angles to the bank's
  // azimuth of 30, so the record's rotation must make up the difference.
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(turns_onto(at(i), {-sind(30), cosd(30), 0}));
}

TEST_F(TubeGenerate, TubeAlongTheLineOfSightTurnsNotOrHalfAboutThetaHat) {
  // Tubes through the sample: pixels on either side of it look along and against their tube.
  struct Case {
    std::array<double, 3> stacking, tube;
  };
  const Case cases[] = {
      {{0, 1, 0}, {1, 0, 0}},  // along the beam
      {{0, 1, 0}, {1, 1, 1}},  // aslant
      {{1, 0, 0}, {0, 1, -2}},
  };
  for (const Case& c : cases) {
    TubeBank b = plane({0, 0, 0}, c.stacking, c.tube);
    b.psd = true, b.length = 2;
    // Two pixels on a length of 2 stand at y = -0.5 and 0.5 on a tube through the sample. Seen
    // from there, the first lies opposite to the tube direction and needs a half turn, the second
    // lies along it and needs none.
    b.groups = {group_of(1, 0, 1, 1, 1, 2)};
    table.truncate(0);
    ASSERT_TRUE(generate(b));
    EXPECT_TRUE(near(angles(at(0)), {180, 0, 0}, 1e-12));  // against the tube
    EXPECT_EQ(angles(at(1)), (Vec3{0, 0, 0}));              // along it
  }
}

}  // namespace
}  // namespace vx
