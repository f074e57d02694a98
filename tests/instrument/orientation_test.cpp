// Orientations: the class's own routines (check, set, get, create, resize, create by index, access by
// index), matrices from a rotation vector and a direction against closed forms, products, the
// composition of transforms against both frame changes in turn, and one-matrix orientations
// through the entry point.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "dataset_2d/host_support.hpp"
#include "frames_support.hpp"
#include "instrument/orientation.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Columns;
using test::E;
using test::kPi;
using test::Lines;
using test::Matrices;
using test::near;
using test::orientation_of;
using test::printed;
using test::rows;
using test::translation_of;
using test::W;

class Orientation : public testing::StandinTest {
 protected:
  // Shared by the calls of a test that need no fresh status. An error recorded in it does not stop
  // later routines: in CreateSetGetAndResize a refused create leaves its message here, and the
  // resizes that follow still do their work.
  KRTstatus status;
};

// Printed once for each of the first two extents that is not 3, so the number of copies a test
// expects says how many extents are wrong.
const std::string kCheckLine =
    E("Rotation matrix is wrong shape must be 3*3*n array - failure in KRFcheck_orientation");
// Adds the routine name in brackets and no space of its own. Message texts that have a space
// before the bracket must therefore carry it at their end, as the index messages below do.
std::string named(const std::string& text, const std::string& routine) { return text + "(" + routine + ")"; }

Mat3 identity() { return rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}); }
// Row by column product written out here, so that expected values do not come from
// KRFtimes_translation, the routine under test.
Mat3 times(const Mat3& a, const Mat3& b) {
  Mat3 c;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
  return c;
}
// Element j sums column j of m against v, which is the transpose of m times v. For a rotation the
// transpose is the inverse, so this takes a vector back through m.
Vec3 times_transposed(const Mat3& m, const Vec3& v) {
  return {m(0, 0) * v[0] + m(1, 0) * v[1] + m(2, 0) * v[2], m(0, 1) * v[0] + m(1, 1) * v[1] + m(2, 1) * v[2],
          m(0, 2) * v[0] + m(1, 2) * v[1] + m(2, 2) * v[2]};
}

/// An orientation holding an array of the given extents (of 1s), not valid.
KRTorientation shaped(std::int32_t e1, std::int32_t e2, std::int32_t e3) {
  // The status is local and dropped, so a failed allocation would show only through the extents of
  // the result.
  KRTstatus s;
  KRTorientation o;
  KRFallocDims(o.rotmat, {e1, e2, e3}, s);
  std::fill(o.rotmat.flat().begin(), o.rotmat.flat().end(), 1.0);
  return o;
}

/// The matrices made from the rotation vectors and directions (degrees), one per entry.
KRTorientation from_angles(const std::vector<Vec3>& alpha, const std::vector<double>& theta,
                           const std::vector<double>& phi) {
  std::vector<double> ax, ay, az;
  // Splits each vector into the three component arrays that the routine takes; entry i of all
  // three belongs to matrix i.
  for (const Vec3& a : alpha) ax.push_back(a[0]), ay.push_back(a[1]), az.push_back(a[2]);
  KRTstatus s;
  KRTorientation o;
  // The routine takes phi before theta, while this helper takes theta before phi. Swapping them
  // here would still compile, as both are vectors of double.
  KRFcreate_alphaxyz_orientation(o, ax, ay, az, phi, theta, s);
  EXPECT_FALSE(failed(s));
  return o;
}

// The axes have unit length (0.36 + 0.64 = 1 for the second) and the angles are in radians. The
// three matrices differ, so a mixed-up index or a wrong order of factors shows in a comparison.
const Matrices kTurns = {test::turn({0, 0, 1}, 0.4), test::turn({0.6, 0, 0.8}, -1.3), test::turn({0, 1, 0}, 2.9)};

// ---------------------------------------------------------------------------------------------
// Class routines

TEST_F(Orientation, CheckTestsEachOfTheFirstTwoExtents) {
  // The third extent plays no part: 3x3x0 passes with no matrix at all. 3x2x4 and 4x3x1 give one
  // line each, 2x2x1 gives two, and an object with no array also gives two.
  struct Case {
    const char* name;
    bool allocated;
    std::int32_t e1, e2, e3;
    std::size_t messages;
  };
  for (const Case& c : {Case{"default", false, 0, 0, 0, 2}, Case{"3x3x0", true, 3, 3, 0, 0},
                        Case{"3x3x2", true, 3, 3, 2, 0}, Case{"3x2x4", true, 3, 2, 4, 1},
                        Case{"4x3x1", true, 4, 3, 1, 1}, Case{"2x2x1", true, 2, 2, 1, 2}}) {
    const KRTorientation o = c.allocated ? shaped(c.e1, c.e2, c.e3) : KRTorientation{};
    KRTstatus s;
    KRFcheck(o, s);
    // With round brackets Lines holds c.messages copies of the text, so a count of 0 expects no
    // output. Lines{...} with braces, used elsewhere, lists the lines themselves.
    EXPECT_EQ(printed(), Lines(c.messages, kCheckLine)) << c.name;
    EXPECT_EQ(test::last_message(s).code, c.messages > 0 ? 3 : 0) << c.name;
  }
}

TEST_F(Orientation, CreateSetGetAndResize) {
  const PlainArray<double, 3> b = test::block_of(kTurns);
  KRTorientation o;
  KRFcreate_fields(o, Given<KRTorientation>().with(&KRTorientation::rotmat, b.grid()), status);
  EXPECT_TRUE(o.base.valid);
  // Compared exactly, without a tolerance, because create only stores the values and does no
  // arithmetic on them.
  EXPECT_EQ(test::matrices_of(o), kTurns);
  EXPECT_EQ(o.count(), 3);
  PlainArray<double, 3> wrong;
  // Only the second extent is wrong, so one line is expected. The shape message does not stop this
  // create from marking the object valid, unlike the refusals of the creates by angles and by
  // index further down.
  wrong.allocate({3, 2, 1});
  KRTorientation w;
  KRFcreate_fields(w, Given<KRTorientation>().with(&KRTorientation::rotmat, wrong.grid()), status);
  EXPECT_EQ(printed(), Lines{kCheckLine});
  EXPECT_TRUE(w.base.valid);

  KRTstatus s;
  // Stays uninitialised through the refused set, then becomes the target of a set with a valid
  // reference.
  KRTorientation fresh;
  const Grid<const double, 3> g = b.grid();
  KRFset_fields(fresh, s, Given<KRTorientation>().with(&KRTorientation::rotmat, g));
  EXPECT_EQ(printed(), Lines{E("Set can only be called on an initialised object (KRFset_orientation)")});
  KRTstatus s2;
  const KRTorientation invalid_ref;
  // The object itself is valid here and only the reference is not. The call must be refused before
  // anything is written, which the comparison with kTurns confirms.
  KRFset_fields(o, s2, {}, &invalid_ref);
  EXPECT_EQ(printed(), Lines{E("Reference object MUST be initialised (KRFset_orientation)")});
  EXPECT_EQ(test::matrices_of(o), kTurns);

  KRTstatus s3;
  // A valid reference lifts the demand for an initialised target: set fills the object from the
  // reference and marks it valid. The differing data pointers show that it owns a copy and does
  // not share the array.
  KRFset_fields(fresh, s3, {}, &o);
  EXPECT_TRUE(fresh.base.valid);
  EXPECT_EQ(test::matrices_of(fresh), kTurns);
  EXPECT_NE(fresh.rotmat.data(), o.rotmat.data());

  PlainArray<double, 3> out;
  KRTorientation whole;
  // Neither out nor whole is allocated beforehand; the routine gives them their size. One call can
  // deliver a single field and the whole object together.
  KRFget_alloc_fields(o, s3, WantedAlloc<KRTorientation>().with(&KRTorientation::rotmat, &out).whole(&whole));
  EXPECT_EQ(out, b);
  EXPECT_EQ(test::matrices_of(whole), kTurns);
  PlainArray<double, 3> small;
  // Room for two matrices where the object holds three. The plain get does not reallocate or copy
  // the part that fits: it reports the shape and fills the receiving array with NaN.
  small.allocate({3, 3, 2});
  Grid<double, 3> gs = small.grid();
  KRFget_fields(o, s3, Wanted<KRTorientation>().with(&KRTorientation::rotmat, gs));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct shape to receivearray (KRFget_real)")});
  for (double v : small.flat()) EXPECT_TRUE(std::isnan(v));

  // Resizing to the present count must keep the same storage, so a pointer taken before the call
  // stays usable. The resize to 1 then shortens the array and leaves the object valid.
  const double* before = o.rotmat.data();
  KRFresize_orientation(o, 3, status);
  EXPECT_EQ(o.rotmat.data(), before);
  EXPECT_EQ(test::matrices_of(o), kTurns);
  KRFresize_orientation(o, 1, status);
  EXPECT_EQ(o.count(), 1);
  EXPECT_TRUE(o.base.valid);
  KRFdestroy(o, status);
  EXPECT_FALSE(o.base.valid);
  EXPECT_FALSE(o.rotmat.associated());
  // Each call of printed() takes the lines gathered so far, so this covers just the resizes and
  // the destroy, not the refusals above.
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// Matrices from a rotation vector and a direction

TEST_F(Orientation, MatricesFromAnglesOfTheWorkedExamples) {
  struct Case {
    Vec3 alpha;
    double theta, phi;
    Mat3 want;
  };
  // With no rotation vector the rows are e_theta, e_phi and e_r of the direction: at theta = phi =
  // 90 these are (0,0,-1), (-1,0,0) and (0,1,0). In the third case the frame is the identity, and
  // a rotation vector of 90 about z turns it by -90, giving (0,1,0) and (-1,0,0) as the first two
  // rows.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 0, 0, identity()},
      {{0, 0, 0}, 90, 90, rows({0, 0, -1}, {-1, 0, 0}, {0, 1, 0})},
      {{0, 0, 90}, 0, 0, rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1})},
  };
  for (const Case& c : cases) {
    const KRTorientation o = from_angles({c.alpha}, {c.theta}, {c.phi});
    EXPECT_TRUE(o.base.valid);
    EXPECT_TRUE(near(test::matrices_of(o), Matrices{c.want})) << c.alpha[2] << " " << c.theta;
  }
  // A rotation vector below the tolerance leaves exactly the direction's matrix.
  const KRTorientation o = from_angles({{1e-14, -1e-14, 0}}, {33}, {-71});
  Mat3 r2;
  // Takes phi first, and in radians, unlike from_angles. The exact comparison below holds only if
  // the tiny rotation is skipped altogether and not applied as a nearly unit matrix.
  KRFrotation_from_angles(-71 * kRadiansPerDegree, 33 * kRadiansPerDegree, r2);
  EXPECT_EQ(test::matrices_of(o), Matrices{r2});
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Orientation, RotationAboutTheFirstAxisTurnsTheOtherTwoRows) {
  // alpha = (b, 0, 0) at (theta, phi): rows e_theta, cos b e_phi + sin b e_r, cos b e_r - sin b e_phi.
  struct Case {
    // All in degrees. For b = 90 the rows reduce to e_theta, e_r, -e_phi, and for b = 180 to
    // e_theta, -e_phi, -e_r, which makes a sign error easy to find.
    double b, theta, phi;
  };
  std::vector<Vec3> alpha;
  std::vector<double> theta, phi;
  const std::vector<Case> cases = {{30, 40, 100}, {-75, 120, 300}, {180, 10, 45}, {0, 90, 0}, {90, 170, 200},
                                   {-5, 1, 359}};
  for (const Case& c : cases) alpha.push_back({c.b, 0, 0}), theta.push_back(c.theta), phi.push_back(c.phi);
  // All cases go through one call, so the test also shows that entry i of each input array ends up
  // in matrix i.
  const Matrices got = test::matrices_of(from_angles(alpha, theta, phi));
  ASSERT_EQ(got.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const double b = cases[i].b * kPi / 180;
    const test::Direction d = test::direction(cases[i].theta * kPi / 180, cases[i].phi * kPi / 180);
    const Mat3 want = rows(d.e_theta, test::add(test::scale(std::cos(b), d.e_phi), test::scale(std::sin(b), d.e_r)),
                           test::add(test::scale(std::cos(b), d.e_r), test::scale(-std::sin(b), d.e_phi)));
    EXPECT_TRUE(near(got[i], want, 1e-14)) << i;
    EXPECT_TRUE(KRFcheck_orthogonal(got[i])) << i;
  }
}

TEST_F(Orientation, AnyRotationVectorTurnsTheDirectionsFrame) {
  // M = R(axis, -angle) times the frame (e_theta, e_phi, e_r) of the direction.
  const std::vector<Vec3> alpha = {{10, 20, 30}, {-45, 0, 12}, {0, 170, 0}};
  const std::vector<double> theta{15, 95, 160}, phi{250, 5, 130};
  const Matrices got = test::matrices_of(from_angles(alpha, theta, phi));
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    // The length of the rotation vector is the angle in degrees and its direction is the axis: (0,
    // 170, 0) is 170 degrees about (0, 1, 0). The division by w below means that no entry of alpha
    // may be the zero vector.
    const double w = KRFvector_norm(alpha[i]);
    const Vec3 axis = test::scale(1 / w, alpha[i]);
    const test::Direction d = test::direction(theta[i] * kPi / 180, phi[i] * kPi / 180);
    EXPECT_TRUE(near(got[i], times(test::turn(axis, -w * kPi / 180), rows(d.e_theta, d.e_phi, d.e_r)), 1e-14)) << i;
  }
}

TEST_F(Orientation, MatricesFromAnglesRefuseArraysThatDisagree) {
  const std::string routine = "KRFcreate_alphaxyz_orientation";
  const std::string same = E(named("input arrays must be of same length", routine));
  const std::string short_angles = E(named("phi and theta arrays are shorter than the alpha arrays", routine));
  struct Case {
    // Lengths of the five arrays, in the order in which the routine takes them, so phi stands
    // before theta.
    std::size_t ax, ay, az, phi, theta;
    std::string line;
    std::int32_t code;
  };
  // The same text comes with two codes: 2 when only az differs from ax, 3 when ay differs as well.
  // One line is printed in either case. An angle array counts as short even when only one of the
  // two is, as with phi of 2 or an empty theta against 3 alphas.
  for (const Case& c : {Case{4, 4, 3, 4, 4, same, 2}, Case{4, 3, 3, 4, 4, same, 3},
                        Case{3, 3, 3, 2, 3, short_angles, 3}, Case{3, 3, 3, 3, 0, short_angles, 3}}) {
    KRTstatus s;
    // Starts out valid and filled, so the checks after the call prove that a refusal discards the
    // old contents and does not merely leave a new object empty.
    KRTorientation o = orientation_of(kTurns);
    KRFcreate_alphaxyz_orientation(o, std::vector<double>(c.ax, 1), std::vector<double>(c.ay, 1),
                                   std::vector<double>(c.az, 1), std::vector<double>(c.phi, 1),
                                   std::vector<double>(c.theta, 1), s);
    EXPECT_EQ(printed(), Lines{c.line});
    EXPECT_EQ(test::last_message(s).code, c.code);
    EXPECT_FALSE(o.base.valid);
    EXPECT_FALSE(o.rotmat.associated());
  }
  // phi and theta may be longer.
  KRTorientation o;
  // The alpha arrays set the number of matrices: one alpha entry gives one matrix, and the further
  // entries of phi and theta are ignored.
  KRFcreate_alphaxyz_orientation(o, std::vector<double>{0}, std::vector<double>{0}, std::vector<double>{0},
                                 std::vector<double>{0, 5}, std::vector<double>{0, 5, 7}, status);
  EXPECT_EQ(test::matrices_of(o), Matrices{identity()});
}

// ---------------------------------------------------------------------------------------------
// Create by index and access by index

TEST_F(Orientation, CreateByIndexPairsWithTheTranslations) {
  Matrices ref;
  // Matrix k of the reference is a turn by k radians, so each one can be told apart. ref[k - 1]
  // holds it, as the routine counts from 1.
  for (int k = 1; k <= 5; ++k) ref.push_back(test::turn({0, 0, 1}, k));
  const KRTorientation r = orientation_of(ref);
  KRTorientation o;
  // The maps pair output 1 with list entry 2 and output 2 with list entry 1. List entry 2 names
  // reference matrix 2, which is ref[1], and list entry 1 names matrix 5, which is ref[4].
  const std::vector<std::int32_t> list{5, 2}, map_b{1, 2}, map_a{2, 1};
  KRFcreate_index_orientation(o, r, map_a, map_b, list, status);
  EXPECT_TRUE(o.base.valid);
  EXPECT_EQ(test::matrices_of(o), (Matrices{ref[1], ref[4]}));
  // The reference holds five matrices, so 6 is one past its end. The object is still valid from
  // the call above, and the refusal has to empty it.
  const std::vector<std::int32_t> bad{6, 1};
  KRFcreate_index_orientation(o, r, map_a, map_b, bad, status);
  EXPECT_EQ(printed(), Lines{E("list entry outside the reference(KRFcreate_index_orientation)")});
  EXPECT_FALSE(o.base.valid);
  EXPECT_FALSE(o.rotmat.associated());
}

TEST_F(Orientation, AccessByIndexWarnsAndChangesNothingOutOfRange) {
  KRTorientation o = orientation_of(kTurns);
  const Mat3 m = test::turn({1, 0, 0}, 0.1);
  // Indices count from 1, so 3 is the last matrix and changes kTurns[2].
  KRFset_i_orientation(o, m.a, 3, status);
  EXPECT_EQ(test::matrices_of(o), (Matrices{kTurns[0], kTurns[1], m}));
  Mat3 got;
  KRFget_index_orientation(o, 2, got.a, status);
  EXPECT_EQ(got, kTurns[1]);
  // Source index first, then target index: matrix 3 is copied over matrix 1. Source and target are
  // the same object here, which the routine must allow.
  KRFcopy_index_from_orientation(o, 3, 1, o, status);
  EXPECT_EQ(test::matrices_of(o), (Matrices{m, kTurns[1], m}));
  EXPECT_EQ(printed(), Lines{});

  // Built anew from the matrices, so it does not share storage with o. It serves as the expected
  // state of o and as the source of the copy cases.
  const KRTorientation before = orientation_of(test::matrices_of(o));
  const std::string set = "KRFset_i_orientation", get = "KRFget_index_orientation",
                    copy = "KRFcopy_index_from_orientation";
  // Preset to a known value, so that a get which wrote something before refusing would be noticed.
  Mat3 out = identity();
  const std::vector<double> eight(8, 0);
  struct Case {
    std::string what;
    std::function<void(KRTstatus&)> call;
    std::string line;
  };
  // An index out of range gives a warning, a wrong number of elements or a wrong array shape an
  // error. Both ends are tried, 4 and 0 or -1 against three matrices, and in the copy cases the
  // text with orientation_ref means the source index.
  const std::vector<Case> cases = {
      {"set n + 1", [&](KRTstatus& s) { KRFset_i_orientation(o, m.a, 4, s); },
       W(named("orientation rotmat length is too short for supplied index ", set))},
      {"set 0", [&](KRTstatus& s) { KRFset_i_orientation(o, m.a, 0, s); },
       W(named("orientation rotmat index is less than 1 ", set))},
      {"set short", [&](KRTstatus& s) { KRFset_i_orientation(o, eight, 1, s); },
       E(named("supplied matrix must hold 9 elements ", set))},
      {"get n + 1", [&](KRTstatus& s) { KRFget_index_orientation(o, 4, out.a, s); },
       W(named("orientation rotmat length is too short for supplied index ", get))},
      {"get 0", [&](KRTstatus& s) { KRFget_index_orientation(o, 0, out.a, s); },
       W(named("orientation rotmat index is less than 1 ", get))},
      {"copy to n + 1", [&](KRTstatus& s) { KRFcopy_index_from_orientation(before, 1, 4, o, s); },
       W(named("orientation rotmat length is too short for supplied index ", copy))},
      {"copy from n + 1", [&](KRTstatus& s) { KRFcopy_index_from_orientation(before, 4, 1, o, s); },
       W(named("orientation_ref rotmat length is too short for supplied index ", copy))},
      {"copy to -1", [&](KRTstatus& s) { KRFcopy_index_from_orientation(before, 1, -1, o, s); },
       W(named("orientation index is less than 1 ", copy))},
      {"copy from 0", [&](KRTstatus& s) { KRFcopy_index_from_orientation(before, 0, 1, o, s); },
       W(named("orientation_ref index is less than 1 ", copy))},
      {"get from a 3 x 2 x n array", [&](KRTstatus& s) { KRFget_index_orientation(shaped(3, 2, 5), 1, out.a, s); },
       E("Rotation matrix is wrong shape must be 3*3*n array - failure in " + get)},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    c.call(s);
    EXPECT_EQ(printed(), Lines{c.line}) << c.what;
    EXPECT_EQ(test::matrices_of(o), test::matrices_of(before)) << c.what;
    EXPECT_EQ(out, identity()) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Products and the composition of transforms

TEST_F(Orientation, ProductsBroadcastOneMatrixAgainstMany) {
  const Matrices one = {test::turn({0, 0.6, 0.8}, 1.1)};
  struct Case {
    Matrices a, b;
  };
  for (const Case& c : {Case{one, kTurns}, Case{kTurns, one}, Case{kTurns, kTurns}}) {
    KRTorientation r;
    // Set before the product, to show that writing the result replaces the matrices and the valid
    // flag but keeps the name of the object.
    r.base.entry_name = "kept";
    KRFtimes_translation(orientation_of(c.a), orientation_of(c.b), r, status);
    Matrices want;
    for (std::size_t i = 0; i < 3; ++i)
      want.push_back(times(c.a[c.a.size() == 1 ? 0 : i], c.b[c.b.size() == 1 ? 0 : i]));
    EXPECT_TRUE(near(test::matrices_of(r), want));
    EXPECT_TRUE(r.base.valid);
    EXPECT_EQ(r.base.entry_name.str(), "kept");
  }
  KRTorientation a = orientation_of(kTurns);
  // Each product must be complete before its operand is overwritten, because a is read and written
  // in the same call.
  KRFtimes_translation(a, orientation_of(one), a, status);  // the result may be an operand
  EXPECT_TRUE(near(test::matrices_of(a)[2], times(kTurns[2], one[0])));
  EXPECT_EQ(printed(), Lines{});

  // Two matrices against three cannot be broadcast. The product leaves its result as it was, valid
  // and with its old matrix, whereas KRFtimes_transform resets its results on the same error.
  KRTorientation kept = orientation_of(one, "kept");
  KRFtimes_translation(orientation_of({kTurns[0], kTurns[1]}), orientation_of(kTurns), kept, status);
  EXPECT_EQ(printed(), Lines{E("orientation inputs are wrong length, must be (3,3,n)&(3,3,n) or (3,3,n)&(3,3,1)"
                               "(KRFtimes_translation)")});
  EXPECT_EQ(test::matrices_of(kept), one);
  EXPECT_TRUE(kept.base.valid);
}

/// s seen from the frames of (o, t), one column per element.
Columns seen_from(const KRTorientation& o, const KRTtranslation& t, const Vec3& s) {
  PlainArray<double, 2> out;
  out.allocate({3, t.count()});
  KRTstatus st;
  KRFs2sprime_orientation(o, t, s, out.grid(), st);
  EXPECT_FALSE(failed(st));
  Columns c(static_cast<std::size_t>(t.count()));
  // Columns lie one after another in memory, so that of element i starts at 3 * i.
  for (std::size_t i = 0; i < c.size(); ++i) std::copy_n(out.data() + 3 * i, 3, c[i].begin());
  return c;
}

// Applying a and then b gives the matrix mb * ma, with a on the right because it acts first. The
// translation of b is expressed in the frame that a gave, so the transpose of ma takes it back to
// the starting frame before ta is added.
TEST_F(Orientation, CompositionEqualsBothFrameChangesInTurn) {
  const Matrices ma3 = kTurns, mb3 = {test::turn({0.36, 0.48, 0.8}, 0.9), test::turn({1, 0, 0}, -2.2),
                                      test::turn({0, 0.8, -0.6}, 1.7)};
  const Columns ta3 = {{1, -2, 0.5}, {0, 3, 3}, {-4, 0, 1}}, tb3 = {{0.2, 0.1, -1}, {5, 5, 0}, {0, -0.5, 2}};
  struct Case {
    std::size_t na, nb;
  };
  const Vec3 s{0.7, -1.1, 2.3};
  // Covers equal counts and a single transform on either side; the result has the larger count,
  // and the single one is used for each element.
  for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{1, 3}, Case{3, 1}}) {
    const Matrices ma(ma3.begin(), ma3.begin() + static_cast<std::ptrdiff_t>(c.na));
    const Matrices mb(mb3.begin(), mb3.begin() + static_cast<std::ptrdiff_t>(c.nb));
    const Columns ta(ta3.begin(), ta3.begin() + static_cast<std::ptrdiff_t>(c.na));
    const Columns tb(tb3.begin(), tb3.begin() + static_cast<std::ptrdiff_t>(c.nb));
    const KRTorientation oa = orientation_of(ma), ob = orientation_of(mb);
    const KRTtranslation a = translation_of(ta), b = translation_of(tb);
    KRTorientation o_out;
    KRTtranslation t_out;
    KRFtimes_transform(oa, a, ob, b, o_out, t_out, status);
    ASSERT_TRUE(o_out.base.valid && t_out.base.valid) << c.na << c.nb;
    const std::size_t n = std::max(c.na, c.nb);
    ASSERT_EQ(t_out.count(), static_cast<Index>(n));
    const Columns composed = seen_from(o_out, t_out, s);
    const Columns first = seen_from(oa, a, s);  // the change of a ...
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t ia = c.na == 1 ? 0 : i, ib = c.nb == 1 ? 0 : i;
      // ... then that of b, from the frame a gave
      const Columns second = seen_from(orientation_of({mb[ib]}), translation_of({tb[ib]}), first[ia]);
      // The tolerance is wider than the 1e-14 below, since rounding adds up over two successive
      // frame changes on one side and a composed one on the other.
      EXPECT_TRUE(near(composed[i], second[0], 1e-12)) << c.na << c.nb << " element " << i;
      EXPECT_TRUE(near(test::columns_of(t_out)[i], test::add(ta[ia], times_transposed(ma[ia], tb[ib])), 1e-14));
      EXPECT_TRUE(near(test::matrices_of(o_out)[i], times(mb[ib], ma[ia]), 1e-14));
    }
  }
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Orientation, CompositionRefusalsLeaveDefaultObjects) {
  // The objects live outside the cases, which hold only pointers to them.
  const KRTorientation two = orientation_of({kTurns[0], kTurns[1]}), three = orientation_of(kTurns);
  const KRTtranslation t2 = translation_of({{1, 1, 1}, {2, 2, 2}});
  const KRTtranslation t3 = translation_of({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  struct Case {
    const char* what;
    const KRTorientation *oa, *ob;
    const KRTtranslation *ta, *tb;
    std::string line;
  };
  // In the first case each translation fits its own orientation, so only the matrix counts
  // disagree and the message comes from the product routine. In the other two the orientations
  // agree and just one translation is off, first that of a, then that of b.
  const std::vector<Case> cases = {
      {"counts 2 and 3", &two, &three, &t2, &t3,
       E("orientation inputs are wrong length, must be (3,3,n)&(3,3,n) or (3,3,n)&(3,3,1)(KRFtimes_translation)")},
      {"translation a of another count", &three, &three, &t2, &t3,
       E("each translation must hold as many vectors as its orientation matrices(KRFtimes_transform)")},
      {"translation b of another count", &two, &two, &t2, &t3,
       E("each translation must hold as many vectors as its orientation matrices(KRFtimes_transform)")},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    // Both results begin valid and filled, so that finding them invalid and unallocated afterwards
    // shows an active reset.
    KRTorientation o_out = orientation_of(kTurns);
    KRTtranslation t_out = translation_of({{9, 9, 9}});
    KRFtimes_transform(*c.oa, *c.ta, *c.ob, *c.tb, o_out, t_out, s);
    EXPECT_EQ(printed(), Lines{c.line}) << c.what;
    EXPECT_FALSE(o_out.base.valid || t_out.base.valid) << c.what;
    EXPECT_FALSE(o_out.rotmat.associated() || t_out.vector.associated()) << c.what;
  }
}

TEST_F(Orientation, FrameChangesAreThoseOfTheTranslationsWithTheMatrices) {
  const KRTorientation o = orientation_of(kTurns);
  const KRTtranslation t = translation_of({{1, 2, 3}, {0, 0, 0}, {-1, 0.5, 4}});
  const Vec3 s{3, -2, 1};
  // Three columns fit the three transforms and two do not, so both the results and the refusals of
  // the two families of routines are compared.
  for (const Index columns : {Index{3}, Index{2}}) {
    for (const bool forward : {true, false}) {
      PlainArray<double, 2> by_orientation, by_translation;
      by_orientation.allocate({3, columns});
      by_translation.allocate({3, columns});
      KRTstatus s1, s2;
      if (forward) {
        KRFs2sprime_orientation(o, t, s, by_orientation.grid(), s1);
      } else {
        KRFsprime2s_orientation(o, t, s, by_orientation.grid(), s1);
      }
      // Taken before the second call, since otherwise the lines of both routines would run
      // together and could not be compared.
      const Lines from_orientation = printed();
      if (forward)
        KRFs2sprime_translation(Grid<const double, 3>(o.rotmat.grid()), t, s, by_translation.grid(), s2);
      else
        KRFsprime2s_translation(Grid<const double, 3>(o.rotmat.grid()), t, s, by_translation.grid(), s2);
      EXPECT_EQ(from_orientation, printed());
      EXPECT_EQ(from_orientation.empty(), columns == 3);
      EXPECT_EQ(by_orientation, by_translation);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Through the entry point

class OrientationGateways : public testing::StandinTest {
 protected:
  // Runs before each test, so each one finds the class defined. The override replaces the base's
  // version, which therefore has to be called explicitly.
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTorientation>();
  }
};

// MATLAB drops trailing extents of 1, so a single matrix arrives as a 3 x 3 array with two
// dimensions. The second round feeds in the output of the first, to show that what create returns
// is accepted as its input again.
TEST_F(OrientationGateways, OneMatrixSurvivesCreateTwice) {
  mxArray* in = standin::object("KRTorientation");
  mxArray* m = mxCreateDoubleMatrix(3, 3, mxREAL);  // as MATLAB holds a 3 x 3 x 1 array
  const Mat3 r = kTurns[1];
  // The elements go in and are compared later in the same storage order, so the test does not
  // depend on whether that order is by rows or by columns.
  std::copy(r.a.begin(), r.a.end(), mxGetPr(m));
  mxSetProperty(in, 0, "rotmat", m);
  // mxSetProperty stores a copy of the value, so m still belongs to this test and is released
  // here.
  mxDestroyArray(m);
  mxArray* current = in;
  for (int round = 1; round <= 2; ++round) {
    const auto result = test::call_op("KRTorientation", "create", {standin::object("KRTorientation"), current});
    ASSERT_FALSE(result.failed) << "round " << round << ": " << standin::take_output();
    EXPECT_EQ(standin::take_output(), "");
    current = result.outputs[0];
    // This helper counts objects from 1, while mxSetProperty above counts from 0.
    const mxArray* back = testing::property(current, 1, "rotmat");
    ASSERT_EQ(mxGetNumberOfElements(back), 9U);
    EXPECT_TRUE(std::equal(r.a.begin(), r.a.end(), mxGetPr(back)));
    const mxArray* base = testing::property(current, 1, "base");
    EXPECT_TRUE(mxIsLogicalScalarTrue(testing::property(base, 1, "valid")));
  }
}

// The object holds no array, so both tested extents are wrong and each gives its line, as in the
// default case of the check test above. Through the entry point the call also counts as failed.
TEST_F(OrientationGateways, CheckOfTheDefaultObjectGivesItsMessageTwice) {
  const auto result = test::call_op("KRTorientation", "check", {standin::object("KRTorientation")});
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(printed(), (Lines{kCheckLine, kCheckLine}));
}

}  // namespace
}  // namespace vx
