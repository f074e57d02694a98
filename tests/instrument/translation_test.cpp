// Translations: the class's own routines (check, set, get, create, resize, create by index, access by
// index), vectors from distance and angles and back, the algebra over lists with one vector against
// many, and the changes of frame, against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "frames_support.hpp"
#include "instrument/translation.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Columns;
using test::E;
using test::kNaN;
using test::kPi;
using test::Lines;
using test::near;
using test::printed;
using test::translation_of;
using test::W;

// As in other fixtures, each test gets a fresh status. Several tests pass one status on after it
// has failed, which works where a routine reports regardless; a set would return silently.
class Translation : public testing::StandinTest {
 protected:
  KRTstatus status;
};

// Puts the routine in parentheses without a blank of its own. Some messages have a blank before
// the parenthesis and some have none, so the text passed in must end with it where the message has
// one.
std::string named(const std::string& text, const std::string& routine) { return text + "(" + routine + ")"; }
std::string shape_error(const std::string& routine) {
  return E(named("translation+vector is wrong shape must be 3*n array ", routine));
}

// Row i of the matrix times the vector, written out by hand so that the expected values do not
// come from the routines under test.
Vec3 times_vector(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = m(i, 0) * v[0] + m(i, 1) * v[1] + m(i, 2) * v[2];
  return r;
}
// Column i of the matrix times the vector, the product with the transposed matrix. For a rotation
// that is the inverse, so this undoes times_vector.
Vec3 times_transposed(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = m(0, i) * v[0] + m(1, i) * v[1] + m(2, i) * v[2];
  return r;
}
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

/// A translation holding an array of the given extents (of 1s), not valid.
KRTtranslation shaped(std::int32_t e1, std::int32_t e2) {
  // The shape is not tested on the way, so extents the class would refuse, such as 2 x 3, can be
  // built. The valid flag keeps its default, false.
  KRTstatus s;
  KRTtranslation t;
  KRFallocDims(t.vector, {e1, e2}, s);
  std::fill(t.vector.flat().begin(), t.vector.flat().end(), 1.0);
  return t;
}

// The components are exactly representable in binary, as are their sums with the other operands
// used here, so the tests of the algebra may compare with EXPECT_EQ instead of a tolerance.
const Columns kThree = {{1, 2, 3}, {-4, 5, 0.5}, {0, 0, -7}};

// ---------------------------------------------------------------------------------------------
// Class routines

TEST_F(Translation, CheckWantsAFirstExtentOf3) {
  struct Case {
    const char* name;
    bool allocated;
    std::int32_t e1, e2;
    bool passes;
  };
  // Only the first extent counts. 3x0 passes although it holds no vector, whereas 0x0 and an array
  // that was never allocated fail, so being empty alone is neither enough nor wrong.
  for (const Case& c : {Case{"default", false, 0, 0, false}, Case{"3x0", true, 3, 0, true},
                        Case{"3x4", true, 3, 4, true}, Case{"2x3", true, 2, 3, false}, Case{"4x1", true, 4, 1, false},
                        Case{"0x0", true, 0, 0, false}}) {
    KRTtranslation t = c.allocated ? shaped(c.e1, c.e2) : KRTtranslation{};
    KRTstatus s;
    KRFcheck(t, s);
    EXPECT_EQ(printed(), c.passes ? Lines{} : Lines{shape_error("KRFcheck_translation")}) << c.name;
    EXPECT_EQ(failed(s), !c.passes) << c.name;
    // The check reports and does not judge the flag: an object of the right shape is still not
    // valid after it.
    EXPECT_FALSE(t.base.valid) << c.name;
  }
}

TEST_F(Translation, CreateCopiesAndStaysValidWhenTheShapeIsWrong) {
  const PlainArray<double, 2> b = test::block_of(kThree);
  // The output starts with another vector, which must be gone afterwards.
  KRTtranslation t = translation_of({{9, 9, 9}});
  KRFcreate_fields(t, Given<KRTtranslation>().with(&KRTtranslation::vector, b.grid()), status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(t.base.valid);
  EXPECT_EQ(t.base.entry_name.str(), "unknown");  // made the default object first
  EXPECT_EQ(test::columns_of(t), kThree);
  EXPECT_NE(t.vector.data(), b.data());
  EXPECT_EQ(t.count(), 3);

  // Two by two: the first extent is wrong while the array itself is in order, so the copy succeeds
  // and only the check at the end complains.
  PlainArray<double, 2> wrong;
  wrong.allocate({2, 2});
  KRFcreate_fields(t, Given<KRTtranslation>().with(&KRTtranslation::vector, wrong.grid()), status);
  EXPECT_EQ(printed(), Lines{shape_error("KRFcheck_translation")});
  EXPECT_TRUE(t.base.valid);
  // The array has two columns, but count gives 0 when the first extent is not 3. Loops over count
  // therefore do not touch an array of the wrong shape.
  EXPECT_EQ(t.count(), 0);
}

TEST_F(Translation, SetNeedsAValidObjectOrReference) {
  const PlainArray<double, 2> b = test::block_of(kThree);
  const Grid<const double, 2> g = b.grid();
  KRTtranslation fresh;
  KRFset_fields(fresh, status, Given<KRTtranslation>().with(&KRTtranslation::vector, g));
  EXPECT_EQ(printed(), Lines{E("Set can only be called on an initialised object (KRFset_translation)")});
  // The refusal comes before anything is copied, so the object has no array at all.
  EXPECT_FALSE(fresh.vector.associated());

  // A new status is needed, because the first one has failed and would make this set return
  // silently, as the last step of this test shows.
  KRTstatus s2;
  KRTtranslation target = translation_of({{1, 1, 1}});
  // The target is valid and would be accepted alone. Giving a reference that is not valid still
  // refuses the set and leaves the target's vector in place.
  const KRTtranslation invalid_ref;
  KRFset_fields(target, s2, Given<KRTtranslation>().with(&KRTtranslation::vector, g), &invalid_ref);
  EXPECT_EQ(printed(), Lines{E("Reference object MUST be initialised (KRFset_translation)")});
  EXPECT_EQ(test::columns_of(target), (Columns{{1, 1, 1}}));

  // An error already in the status stops the set without a word.
  KRTstatus earlier = test::failed_status();
  KRFset_fields(target, earlier, Given<KRTtranslation>().with(&KRTtranslation::vector, g));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(test::columns_of(target), (Columns{{1, 1, 1}}));
}

TEST_F(Translation, SetFromAReferenceThenFromTheArray) {
  const KRTtranslation ref = translation_of(kThree, "reference");
  KRTtranslation t;
  // The name shows what comes from the reference: the vectors and the valid flag are taken over,
  // the entry name stays the object's own.
  t.base.entry_name = "mine";
  KRFset_fields(t, status, {}, &ref);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(t.base.valid);
  EXPECT_EQ(t.base.entry_name.str(), "mine");
  EXPECT_EQ(test::columns_of(t), kThree);
  // Equal values at another address: the set has made a copy and does not refer to the reference's
  // storage.
  EXPECT_NE(t.vector.data(), ref.vector.data());

  // The array given goes over the reference's; a wrong shape is reported and stays.
  PlainArray<double, 2> wrong;
  wrong.allocate({2, 1});
  const Grid<const double, 2> g = wrong.grid();
  // The reference and an array are given together. Had the reference been applied last, the first
  // extent would be 3 and no error would be printed.
  KRFset_fields(t, status, Given<KRTtranslation>().with(&KRTtranslation::vector, g), &ref);
  EXPECT_EQ(printed(), Lines{shape_error("KRFcheck_translation")});
  EXPECT_TRUE(t.base.valid);
  EXPECT_EQ(t.vector.extent(0), 2);
}

TEST_F(Translation, GetCopiesOutOrFillsNaN) {
  const KRTtranslation t = translation_of(kThree, "source");
  PlainArray<double, 2> out;
  out.allocate({3, 3});
  Grid<double, 2> g = out.grid();
  KRTtranslation whole;
  // A single call serves both requests. The object asked for as a whole takes the base part along,
  // so its entry name is the source's, unlike in a set from a reference.
  KRFget_fields(t, status, Wanted<KRTtranslation>().with(&KRTtranslation::vector, g).whole(&whole));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(test::columns_of(whole), kThree);
  EXPECT_EQ(whole.base.entry_name.str(), "source");
  EXPECT_EQ(out, test::block_of(kThree));

  PlainArray<double, 2> small;
  // Room for two vectors where the object holds three. The getter does not copy the part that fits
  // but refuses and fills the array with NaN.
  small.allocate({3, 2});
  Grid<double, 2> gs = small.grid();
  KRFget_fields(t, status, Wanted<KRTtranslation>().with(&KRTtranslation::vector, gs));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct shape to receivearray (KRFget_real)")});
  for (double v : small.flat()) EXPECT_TRUE(std::isnan(v));

  KRTstatus s2;
  PlainArray<double, 2> fresh;
  KRFget_alloc_fields(t, s2, WantedAlloc<KRTtranslation>().with(&KRTtranslation::vector, &fresh));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(fresh, test::block_of(kThree));
  // The array of 3 x 2 that was refused above is accepted here, since this getter gives its output
  // the object's extents.
  KRFget_alloc_fields(t, s2, WantedAlloc<KRTtranslation>().with(&KRTtranslation::vector, &small));
  EXPECT_EQ(small, test::block_of(kThree));
}

TEST_F(Translation, ResizeKeepsA3ByNArrayAndTheValidFlag) {
  KRTtranslation t = translation_of(kThree);
  const double* before = t.vector.data();
  KRFresize_translation(t, 3, status);
  // The same address shows that a resize to the present length keeps the array, and so its
  // contents. After a change of length just the extents are tested, so callers should not count on
  // the old vectors.
  EXPECT_EQ(t.vector.data(), before);
  EXPECT_EQ(test::columns_of(t), kThree);
  KRFresize_translation(t, 5, status);
  EXPECT_EQ(t.vector.extent(0), 3);
  EXPECT_EQ(t.vector.extent(1), 5);
  EXPECT_TRUE(t.base.valid);
  KRTtranslation fresh;
  KRFresize_translation(fresh, 2, status);
  EXPECT_EQ(fresh.count(), 2);
  // The resize gives the object an array but does not make it valid; that remains for the caller
  // to do.
  EXPECT_FALSE(fresh.base.valid);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Translation, DestroyReleasesAndInvalidates) {
  KRTtranslation t = translation_of(kThree);
  KRFdestroy(t, status);
  EXPECT_FALSE(t.base.valid);
  EXPECT_FALSE(t.vector.associated());
  // No other two-dimensional array of doubles is alive in this test, so the registry must be empty
  // after the destroy. The extra parentheses keep the macro from splitting its arguments at the
  // comma between the template arguments.
  EXPECT_EQ((memory_registry_size<double, 2>()), 0U);
}

// ---------------------------------------------------------------------------------------------
// Create by index

TEST_F(Translation, CreateByIndexPlacesReferenceVectors) {
  const Columns ref = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
  const KRTtranslation r = translation_of(ref);
  KRTtranslation t;
  // Indices count from 1. Entry k takes reference vector list(k) to position map_a(map_b(k)) of
  // the output. For k = 1 that is vector 5 at map_a(1) = 2, for k = 2 vector 2 at map_a(2) = 1, so
  // the output is vector 2 and then vector 5.
  const std::vector<std::int32_t> list{5, 2}, map_b{1, 2}, map_a{2, 1};
  KRFcreate_index_translation(t, r, map_a, map_b, list, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(t.base.valid);
  EXPECT_EQ(test::columns_of(t), (Columns{ref[1], ref[4]}));

  // A vector the maps never address is undefined.
  const std::vector<std::int32_t> both_to_1{1, 1};
  KRFcreate_index_translation(t, r, both_to_1, map_b, list, status);
  const Columns c = test::columns_of(t);
  EXPECT_EQ(c[0], ref[1]);
  for (double v : c[1]) EXPECT_TRUE(std::isnan(v));

  // The reference may be the output itself.
  KRTtranslation self = translation_of(ref);
  KRFcreate_index_translation(self, self, map_a, map_b, list, status);
  // The right vectors come out although input and output are one object, so the reference is read
  // before its array is replaced.
  EXPECT_EQ(test::columns_of(self), (Columns{ref[1], ref[4]}));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Translation, CreateByIndexRefusesListsOutOfRange) {
  const KRTtranslation r = translation_of({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  const std::string routine = "KRFcreate_index_translation";
  struct Case {
    std::vector<std::int32_t> map_a, map_b, list;
    std::string line;
  };
  // The reference holds 3 vectors, and in each row the first fault decides the message. The limits
  // are the number of reference vectors for list, the length of map_a for map_b, and the length of
  // list for map_a. Values below 1 are refused like those that are too large.
  const std::vector<Case> cases = {
      {{2, 1}, {1, 2}, {4, 1}, E(named("list entry outside the reference", routine))},
      {{2, 1}, {1, 2}, {0, 1}, E(named("list entry outside the reference", routine))},
      {{2, 1}, {1}, {3, 1}, E(named("map_b and list must be of same length", routine))},
      {{2, 1}, {1, 3}, {3, 1}, E(named("map_b entry outside map_a", routine))},
      {{2, 1}, {0, 1}, {3, 1}, E(named("map_b entry outside map_a", routine))},
      {{3, 1}, {1, 2}, {3, 1}, E(named("map_a entry outside the list", routine))},
      {{2, -1}, {1, 2}, {3, 1}, E(named("map_a entry outside the list", routine))},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    KRTstatus s;
    // The output starts valid and with a vector, so the test shows that a refusal clears it and
    // does not leave the old contents.
    KRTtranslation t = translation_of({{7, 7, 7}});
    KRFcreate_index_translation(t, r, c.map_a, c.map_b, c.list, s);
    EXPECT_EQ(printed(), Lines{c.line}) << "case " << k;
    EXPECT_FALSE(t.base.valid) << "case " << k;
    EXPECT_FALSE(t.vector.associated()) << "case " << k;
  }
  KRTstatus s;
  KRTtranslation t;
  const std::vector<std::int32_t> one{1};
  // Index 1 would be in range for all three lists. The first extent of 2 alone makes the reference
  // unusable, and the message is the general one about the shape.
  KRFcreate_index_translation(t, shaped(2, 3), one, one, one, s);
  EXPECT_EQ(printed(), Lines{shape_error(routine)});
}

// ---------------------------------------------------------------------------------------------
// Access by index

TEST_F(Translation, AccessByIndexWarnsAndChangesNothingOutOfRange) {
  KRTtranslation t = translation_of(kThree);
  const Vec3 v{10, 20, 30};
  // The index counts from 1, so 2 addresses kThree[1].
  KRFset_index_translation(t, v, 2, status);
  EXPECT_EQ(test::columns_of(t), (Columns{kThree[0], v, kThree[2]}));
  Vec3 got{};
  KRFget_index_translation(t, 3, got, status);
  EXPECT_EQ(got, kThree[2]);
  KRFcopy_index_from_translation(t, 2, 1, t, status);  // one object: read before written
  EXPECT_EQ(test::columns_of(t), (Columns{v, v, kThree[2]}));
  EXPECT_EQ(printed(), Lines{});

  // Built from the values and so independent of t. It serves as the unchanged picture for the
  // comparisons and as the source of the copies below.
  const KRTtranslation before = translation_of(test::columns_of(t));
  const std::string set = "KRFset_index_translation", get = "KRFget_index_translation",
                    copy = "KRFcopy_index_from_translation";
  const std::vector<double> two{1, 2};
  struct Case {
    std::string what;
    std::function<void(KRTstatus&)> call;
    std::string line;
  };
  // Values that no vector of t holds, so a getter that wrote anything on a refusal would be
  // noticed.
  Vec3 out{-1, -1, -1};
  // A wrong index is a warning, W, while a vector with too few elements or an array of the wrong
  // shape is an error, E. The upper limit is tried at 4, one past the three vectors, the lower one
  // at 0 or below.
  const std::vector<Case> cases = {
      {"set n + 1", [&](KRTstatus& s) { KRFset_index_translation(t, v, 4, s); },
       W(named("translation vector length is too short for supplied index ", set))},
      {"set 0", [&](KRTstatus& s) { KRFset_index_translation(t, v, 0, s); },
       W(named("translation vector index is less than 1 ", set))},
      {"set short", [&](KRTstatus& s) { KRFset_index_translation(t, two, 1, s); },
       E(named("supplied vector must hold 3 elements ", set))},
      {"get n + 1", [&](KRTstatus& s) { KRFget_index_translation(t, 4, out, s); },
       W(named("translation vector length is too short for supplied index ", get))},
      {"get -2", [&](KRTstatus& s) { KRFget_index_translation(t, -2, out, s); },
       W(named("translation vector index is less than 1 ", get))},
      {"copy to n + 1", [&](KRTstatus& s) { KRFcopy_index_from_translation(before, 1, 4, t, s); },
       W(named("translation rotmat length is too short for supplied index ", copy))},
      {"copy from n + 1", [&](KRTstatus& s) { KRFcopy_index_from_translation(before, 4, 1, t, s); },
       W(named("translation_ref rotmat length is too short for supplied index ", copy))},
      {"copy to 0", [&](KRTstatus& s) { KRFcopy_index_from_translation(before, 1, 0, t, s); },
       W(named("translation index is less than 1 ", copy))},
      {"copy from 0", [&](KRTstatus& s) { KRFcopy_index_from_translation(before, 0, 1, t, s); },
       W(named("translation_ref index is less than 1 ", copy))},
      {"set in a 2 x n array", [&](KRTstatus& s) {
         KRTtranslation bad = shaped(2, 3);
         KRFset_index_translation(bad, v, 1, s);
       },
       shape_error(set)},
  };
  for (const Case& c : cases) {
    // Each call gets its own status, so an error row cannot influence the rows after it.
    KRTstatus s;
    c.call(s);
    EXPECT_EQ(printed(), Lines{c.line}) << c.what;
    EXPECT_EQ(test::columns_of(t), test::columns_of(before)) << c.what;
    EXPECT_EQ(out, (Vec3{-1, -1, -1})) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Distance and angles

TEST_F(Translation, VectorsFromDistanceAndAnglesAndBack) {
  KRTtranslation t;
  // Theta is measured from the z axis and phi from the x axis in the plane of x and y. Length 2
  // with both angles at a quarter turn gives x = 2 sin cos = 0, y = 2 sin sin = 2 and z = 2 cos =
  // 0.
  const std::vector<double> L2{2}, theta{kPi / 2}, phi{kPi / 2};
  KRFcreate_l2thetaphi_translation(t, L2, theta, phi, status);
  EXPECT_TRUE(t.base.valid);
  EXPECT_TRUE(near(test::columns_of(t), Columns{{0, 2, 0}}));
  double l = 0, th = 0, ph = 0;
  KRFfind_L2thetaphi_translation(t, l, th, ph, status);
  EXPECT_TRUE(near(Vec3{l, th, ph}, Vec3{2, kPi / 2, kPi / 2}));
  EXPECT_EQ(printed(), Lines{});  // one vector: no warning

  // Every direction with theta in (0, pi) and phi in [0, 2 pi) comes back.
  const std::vector<double> lengths{1, 2.5, 1e-3, 7, 1e6, 3, 0.5};
  // Theta comes as close as 1e-6 to both ends but does not reach them, because on the axis phi no
  // longer shows in the vector and could not come back.
  const std::vector<double> thetas{0.1, kPi / 2, 3.0, 1e-6, kPi - 1e-6, 2, 1};
  // The last value lies just below a full turn. It must come back as such and not as a small
  // negative angle, which would differ by 2 pi.
  const std::vector<double> phis{0, 0.5, kPi, 3 * kPi / 2, 6.2, 1e-7, 2 * kPi - 1e-9};
  KRFcreate_l2thetaphi_translation(t, lengths, thetas, phis, status);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const test::Direction d = test::direction(thetas[i], phis[i]);
    EXPECT_TRUE(near(test::columns_of(t)[i], test::scale(lengths[i], d.e_r), 1e-12)) << i;
  }
  std::vector<double> l2(7), t2(7), p2(7);
  KRFfind_L2thetaphi_translation(t, l2, t2, p2, status);
  EXPECT_TRUE(near(l2, lengths, 1e-12));
  // The angles have a wider tolerance than the lengths, 1e-9 against 1e-12. Near the axis a
  // rounding error in a component weighs much more in the angle.
  EXPECT_TRUE(near(t2, thetas, 1e-9));
  EXPECT_TRUE(near(p2, phis, 1e-9));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Translation, CreateFromDistanceAndAnglesRefusesLengthsThatDisagree) {
  // The line is written out with its prefix instead of being built by E, so it is compared exactly
  // as printed.
  const std::string text = "+VEMOEXC-E, input arrays must be of same length(KRFcreate_l2thetaphi_translation)";
  struct Case {
    std::size_t l2, theta, phi;
    std::int32_t code;
  };
  // The theta list is the odd one in the first row and gives code 2, the phi list in the second
  // and gives 3. In the last row both differ from L2 and the code is 3. The lone L2 value is not
  // spread over the other lists, nor are empty ones accepted.
  for (const Case& c : {Case{2, 3, 2, 2}, Case{2, 2, 3, 3}, Case{1, 0, 0, 3}}) {
    KRTstatus s;
    // The output starts with three valid vectors and must end up without an array and not valid.
    KRTtranslation t = translation_of(kThree);
    KRFcreate_l2thetaphi_translation(t, std::vector<double>(c.l2, 1), std::vector<double>(c.theta, 1),
                                     std::vector<double>(c.phi, 1), s);
    EXPECT_EQ(printed(), Lines{text}) << c.l2 << c.theta << c.phi;
    EXPECT_EQ(test::last_message(s).code, c.code);
    EXPECT_FALSE(t.base.valid);
    EXPECT_FALSE(t.vector.associated());
  }
}

TEST_F(Translation, DistanceAndAnglesOfOneVector) {
  struct Case {
    Vec3 v;
    Vec3 want;  // L2, theta, phi
  };
  const double s2 = std::sqrt(2.0);
  // Phi is expected in [0, 2 pi): for (1, -1, 0) the arctangent gives -pi / 4, which becomes 7 pi
  // / 4. For 3e300 and 4e300 the squares exceed the range of a double, so the length 5e300 comes
  // out only if the components are scaled first.
  const std::vector<Case> cases = {
      {{1, 0, 0}, {1, kPi / 2, 0}},
      {{0, -2, 0}, {2, kPi / 2, 3 * kPi / 2}},
      {{-1, 0, 0}, {1, kPi / 2, kPi}},
      {{1, -1, 0}, {s2, kPi / 2, 7 * kPi / 4}},
      {{0, 0, 5}, {5, 0, 0}},
      {{0, 1, 0}, {1, kPi / 2, kPi / 2}},
      // on the z axis phi is 0; the zero vector has theta and phi 0
      {{0, 0, -3}, {3, kPi, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      // close to the axis the azimuth still comes from x and y
      {{1e-9, 1e-9, 1}, {1, 0, kPi / 4}},
      // x / (L2 sin theta) rounds above 1 for these two: no NaN
      {{1, 0, 0.1}, {std::sqrt(1.01), std::atan2(1, 0.1), 0}},
      {{-0.3, 0, 0.7}, {std::sqrt(0.58), std::atan2(0.3, 0.7), kPi}},
      // no overflow on the way
      {{3e300, 4e300, 0}, {5e300, kPi / 2, std::atan2(4, 3)}},
  };
  for (const Case& c : cases) {
    // The outputs start at -1, which is no possible result for a length or for angles in these
    // ranges, so one that was never written fails.
    double l = -1, th = -1, ph = -1;
    KRFfind_L2thetaphi_vector(c.v, l, th, ph);
    EXPECT_TRUE(near(Vec3{l, th, ph}, c.want, 1e-12)) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    // The upper end is excluded, so a direction along x must give 0 and not 2 pi.
    EXPECT_TRUE(ph >= 0 && ph < 2 * kPi);
  }
  double l = 0, th = 0, ph = 0;
  // An undefined component must carry through to the length and theta and not turn into an
  // ordinary number. Phi is left out of the comparison.
  KRFfind_L2thetaphi_vector({kNaN, 0, 1}, l, th, ph);
  EXPECT_TRUE(std::isnan(l) && std::isnan(th));
}

TEST_F(Translation, FindRefusesOutputsOfAnotherLength) {
  const KRTtranslation t = translation_of(kThree);
  // One output is a value short of the three vectors. That refuses the call, and l, whose length
  // is right, keeps its -1s.
  std::vector<double> l(3, -1), th(2, -1), ph(3, -1);
  KRFfind_L2thetaphi_translation(t, l, th, ph, status);
  EXPECT_EQ(printed(), Lines{E("input arrays must be of same length(KRFfind_L2thetaphi_translation)")});
  EXPECT_EQ(l, std::vector<double>(3, -1));

  KRTstatus s;
  double a = 0, b = 0, c = 0;
  // With plain numbers as outputs there is room for one result. Three vectors then give a warning,
  // the status does not count as failed, and the first vector is used.
  KRFfind_L2thetaphi_translation(t, a, b, c, s);
  EXPECT_EQ(printed(), Lines{W("translation vector length is greater than 1, returning L2 theta phi of first "
                               "vector (KRFfind_L2thetaphi_translation)")});
  EXPECT_FALSE(failed(s));
  double want_l = 0, want_t = 0, want_p = 0;
  KRFfind_L2thetaphi_vector(kThree[0], want_l, want_t, want_p);
  // Exact equality is right here, since both sides are the result for the same vector and no
  // second formula is involved.
  EXPECT_EQ((Vec3{a, b, c}), (Vec3{want_l, want_t, want_p}));

  KRTstatus s3;
  // A default object has no first vector to fall back on, so this is an error and not a warning,
  // and the numbers are set to NaN.
  KRFfind_L2thetaphi_translation(KRTtranslation{}, a, b, c, s3);
  EXPECT_EQ(printed(), Lines{E("translation holds no vector (KRFfind_L2thetaphi_translation)")});
  EXPECT_TRUE(std::isnan(a) && std::isnan(b) && std::isnan(c));
}

// ---------------------------------------------------------------------------------------------
// Algebra

/// The sums or differences of two lists as the broadcasting rule pairs them.
Columns paired(const Columns& a, const Columns& b, bool sum) {
  const std::size_t n = a.size() == 1 ? b.size() : a.size();
  Columns r(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3& x = a[a.size() == 1 ? 0 : i];
    const Vec3& y = b[b.size() == 1 ? 0 : i];
    r[i] = sum ? test::add(x, y) : sub(x, y);
  }
  return r;
}

TEST_F(Translation, SumsAndDifferencesBroadcastOneAgainstMany) {
  const Columns four = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {-1, -2, -3}};
  const Columns one = {{0.5, -0.5, 10}};
  struct Case {
    Columns a, b;
  };
  // One against many, many against one, equal lengths, and one against one, where both sides are
  // single and the result has one vector.
  for (const Case& c : {Case{one, four}, Case{four, one}, Case{kThree, kThree}, Case{one, one}}) {
    const KRTtranslation a = translation_of(c.a), b = translation_of(c.b);
    // The result starts valid, with a vector and a name of its own. The name "unknown" afterwards
    // shows that the sum starts from the default object and keeps nothing.
    KRTtranslation r = translation_of({{9, 9, 9}}, "result");
    KRFplus_translation(a, b, r, status);
    EXPECT_TRUE(r.base.valid);
    EXPECT_EQ(r.base.entry_name.str(), "unknown");
    EXPECT_EQ(test::columns_of(r), paired(c.a, c.b, true));
    KRFminus_translation(a, b, r, status);
    EXPECT_EQ(test::columns_of(r), paired(c.a, c.b, false));
  }
  EXPECT_EQ(printed(), Lines{});

  // The result may be an operand.
  KRTtranslation a = translation_of(four);
  // The sum must read its operand before it resets the result, since both are the same object
  // here.
  KRFplus_translation(a, translation_of(one), a, status);
  EXPECT_EQ(test::columns_of(a), paired(four, one, true));

  for (const char* routine : {"KRFplus_translation", "KRFminus_translation"}) {
    KRTstatus s;
    // Two vectors against three fit neither rule. The result was valid before and must lose both
    // its flag and its array.
    KRTtranslation r = translation_of(one);
    if (std::string(routine) == "KRFplus_translation")
      KRFplus_translation(translation_of({{1, 1, 1}, {2, 2, 2}}), translation_of(kThree), r, s);
    else
      KRFminus_translation(translation_of({{1, 1, 1}, {2, 2, 2}}), translation_of(kThree), r, s);
    EXPECT_EQ(printed(), Lines{E(named("translation inputs are wrong length, must be (3,n)&(3,n) or (3,n)&(3,1)",
                                       routine))});
    EXPECT_FALSE(r.base.valid);
    EXPECT_FALSE(r.vector.associated());
  }
  KRTstatus s;
  KRTtranslation r;
  // Two vectors against one would fit by their number, so the first extent of 4 is what refuses
  // them, and the message is about the shape and not about the lengths.
  KRFplus_translation(shaped(4, 2), translation_of(one), r, s);
  EXPECT_EQ(printed(), Lines{shape_error("KRFplus_translation")});
}

TEST_F(Translation, OneVectorAgainstEveryVector) {
  const KRTtranslation a = translation_of(kThree);
  const Vec3 v{1, -2, 0.25};
  const std::vector<double> longer{1, -2, 0.25, 99};  // the first three values count
  struct Case {
    std::string routine;
    std::function<void(std::span<const double>, KRTtranslation&, KRTstatus&)> call;
    // Tells on which side the vector stands. A sum comes out the same either way, but v - t and t
    // - v differ in sign.
    bool vector_first, sum;
  };
  const std::vector<Case> cases = {
      {"KRFplus_translation_array",
       [&](std::span<const double> w, KRTtranslation& r, KRTstatus& s) { KRFplus_translation_array(a, w, r, s); },
       false, true},
      {"KRFplus_array_translation",
       [&](std::span<const double> w, KRTtranslation& r, KRTstatus& s) { KRFplus_array_translation(w, a, r, s); },
       true, true},
      {"KRFminus_translation_array",
       [&](std::span<const double> w, KRTtranslation& r, KRTstatus& s) { KRFminus_translation_array(a, w, r, s); },
       false, false},
      {"KRFminus_array_translation",
       [&](std::span<const double> w, KRTtranslation& r, KRTstatus& s) { KRFminus_array_translation(w, a, r, s); },
       true, false},
  };
  for (const Case& c : cases) {
    KRTtranslation r;
    KRTstatus s;
    c.call(longer, r, s);
    // The vector becomes a list of one, so the expected values follow from the same pairing rule
    // as in the previous test.
    const Columns want = c.vector_first ? paired({v}, kThree, c.sum) : paired(kThree, {v}, c.sum);
    EXPECT_EQ(test::columns_of(r), want) << c.routine;
    EXPECT_TRUE(r.base.valid) << c.routine;
    EXPECT_EQ(printed(), Lines{}) << c.routine;
    // The result is valid from the call before. Two elements are too few, and the refusal takes
    // the valid flag away, though the extra fourth element above was no fault.
    c.call(std::span<const double>(longer).first(2), r, s);
    EXPECT_EQ(printed(), Lines{E(named("supplied vector must hold 3 elements ", c.routine))}) << c.routine;
    EXPECT_FALSE(r.base.valid) << c.routine;
  }
}

TEST_F(Translation, LengthsDotAndCrossProducts) {
  // The third vector's squares would exceed the range of a double, while its length, about
  // 1.4e200, does not. The zero vector must give 0 and not NaN.
  const KRTtranslation t = translation_of({{3, 4, 0}, {0, 0, 0}, {1e200, -1e200, 0}, {0, 0, -2}});
  EXPECT_TRUE(near(KRFmodulus_translation(t, status), std::vector<double>{5, 0, std::sqrt(2.0) * 1e200, 2}));
  // A refusal has no output to clear, as the lengths are the return value; the caller gets an
  // empty list.
  EXPECT_TRUE(KRFmodulus_translation(shaped(2, 2), status).empty());
  EXPECT_EQ(printed(), Lines{shape_error("KRFmodulus_translation")});

  const KRTtranslation axes = translation_of({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  const KRTtranslation rotated = translation_of({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}});
  const KRTtranslation one = translation_of({{2, 3, 4}});
  // One element more than there are products, to show that the routine writes the first three and
  // leaves the rest.
  std::vector<double> dot(4, -1);
  KRTstatus s;
  KRFdot_translation(axes, one, dot, s);
  EXPECT_TRUE(near(dot, std::vector<double>{2, 3, 4, -1}));  // elements past n are left alone
  // Axes x, y and z meet y, z and x here, so the factors are perpendicular and the products
  // exactly 0.
  KRFdot_translation(axes, rotated, dot, s);
  EXPECT_EQ(dot, (std::vector<double>{0, 0, 0, -1}));
  EXPECT_EQ(printed(), Lines{});
  // Too short is an error, unlike too long, and nothing is written, not even the two products that
  // would fit.
  std::vector<double> two(2, -1);
  KRFdot_translation(one, axes, two, s);
  EXPECT_EQ(printed(), Lines{E("supplied array is too short to receive the dot products (KRFdot_translation)")});
  EXPECT_EQ(two, (std::vector<double>{-1, -1}));
  // The status has failed in the call before, and the message is still printed, so this routine
  // does not stop at an earlier error as a set does.
  KRFdot_translation(translation_of({{1, 1, 1}, {2, 2, 2}}), axes, dot, s);
  EXPECT_EQ(printed(), Lines{E("translation inputs are wrong length, must be (3,n)&(3,n) or (3,n)&(3,1)"
                               "(KRFdot_translation)")});

  KRTtranslation r;
  KRFcross_translation(axes, rotated, r, status);
  // In a right-handed system x cross y is z, y cross z is x and z cross x is y; a swapped order of
  // the factors would change the signs.
  EXPECT_EQ(test::columns_of(r), (Columns{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_TRUE(r.base.valid);
  KRFcross_translation(one, axes, r, status);
  // For the first column (2, 3, 4) cross (1, 0, 0) is (3*0 - 4*0, 4*1 - 2*0, 2*0 - 3*1), that is
  // (0, 4, -3).
  EXPECT_TRUE(near(test::columns_of(r), Columns{{0, 4, -3}, {-4, 0, 2}, {3, -2, 0}}));
  EXPECT_EQ(printed(), Lines{});
  KRFcross_translation(translation_of({{1, 1, 1}, {2, 2, 2}}), axes, r, s);
  EXPECT_EQ(printed(), Lines{E("translation inputs are wrong length, must be (3,n)&(3,n) or (3,n)&(3,1)"
                               "(KRFcross_translation)")});
  EXPECT_FALSE(r.base.valid);
}

TEST_F(Translation, MatrixTimesVectors) {
  // The axes have unit length, as 0.6 and 0.8 do together, so these are proper rotations. Three
  // different ones show whether matrix i really goes with vector i.
  const test::Matrices m = {test::turn({0, 0, 1}, 0.3), test::turn({1, 0, 0}, -1.2), test::turn({0.6, 0.8, 0}, 2)};
  const PlainArray<double, 3> three = test::block_of(m);
  const PlainArray<double, 3> single = test::block_of(test::Matrices{m[1]});
  const PlainArray<double, 3> pair = test::block_of(test::Matrices{m[0], m[1]});
  struct Case {
    const PlainArray<double, 3>* matrices;
    Columns vectors;
    Columns want;
  };
  const Vec3 v{1, 2, 3};
  // The three pairings allowed: n matrices with n vectors, one matrix with many vectors, and many
  // matrices with one vector. The result has as many vectors as the longer side.
  const std::vector<Case> cases = {
      {&three, kThree, {times_vector(m[0], kThree[0]), times_vector(m[1], kThree[1]), times_vector(m[2], kThree[2])}},
      {&single, kThree, {times_vector(m[1], kThree[0]), times_vector(m[1], kThree[1]), times_vector(m[1], kThree[2])}},
      {&three, {v}, {times_vector(m[0], v), times_vector(m[1], v), times_vector(m[2], v)}},
  };
  for (const Case& c : cases) {
    KRTtranslation r;
    // The product is written into the object as it stands, so the name survives. The sums and
    // differences start from the default object instead.
    r.base.entry_name = "kept";
    KRFmatmul_translation(c.matrices->grid(), translation_of(c.vectors), r, status);
    EXPECT_TRUE(near(test::columns_of(r), c.want));
    EXPECT_TRUE(r.base.valid);
    EXPECT_EQ(r.base.entry_name.str(), "kept");  // not made the default object
  }
  EXPECT_EQ(printed(), Lines{});

  // Two matrices and three vectors do not pair. Here a refused call leaves the result as it was,
  // valid and with its vector, whereas the sums clear theirs.
  KRTtranslation kept = translation_of({{5, 5, 5}});
  KRFmatmul_translation(pair.grid(), translation_of(kThree), kept, status);
  EXPECT_EQ(printed(), Lines{E("translation and rotmat inputs wrong length, must be (3,3,n)&(3,n),(3,3,1)&(3,N) or "
                               "(3,3,N)&(3,1)(KRFmatmul_translation)")});
  EXPECT_EQ(test::columns_of(kept), (Columns{{5, 5, 5}}));
  EXPECT_TRUE(kept.base.valid);
  PlainArray<double, 3> flat;
  // Three matrices would fit three vectors, but the second extent is 2, so the shape is refused.
  // That message names the matrix and is worded differently from the one for the lengths.
  flat.allocate({3, 2, 3});
  KRFmatmul_translation(flat.grid(), translation_of(kThree), kept, status);
  EXPECT_EQ(printed(),
            Lines{E("Rotation matrix is wrong shape must be 3*3*n array - failure in KRFmatmul_translation")});
}

// ---------------------------------------------------------------------------------------------
// Changes of frame

TEST_F(Translation, FrameChangesAgreeWithTheirFormulasAndInvertEachOther) {
  // Each frame has its own rotation and, in kThree, its own origin, so a mix-up of frames would
  // show. The second axis has unit length too: 0.2304 + 0.36 + 0.4096 = 1.
  const test::Matrices m = {test::turn({0, 0, 1}, 0.7), test::turn({0.48, 0.6, 0.64}, -2.1),
                            test::turn({1, 0, 0}, kPi)};
  const PlainArray<double, 3> rotmat = test::block_of(m);
  const KRTtranslation t = translation_of(kThree);
  const Vec3 s{0.5, -1.5, 2};
  PlainArray<double, 2> out;
  // The output has to be 3 x n before the call; these routines fill it and do not allocate it.
  out.allocate({3, 3});
  KRFs2sprime_translation(rotmat.grid(), t, s, out.grid(), status);
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3 local{out(0, static_cast<Index>(i)), out(1, static_cast<Index>(i)), out(2, static_cast<Index>(i))};
    // Into frame i the origin is subtracted first and the difference is then rotated: m_i (s -
    // t_i). Rotating before subtracting would give another point.
    EXPECT_TRUE(near(local, times_vector(m[i], sub(s, kThree[i])))) << i;
    // back from frame i: column i of the inverse change of that point is s again
    PlainArray<double, 2> back;
    back.allocate({3, 3});
    // The point is given in the coordinates of frame i, but the routine treats it as a point of
    // every frame in turn. Column i is therefore the only one that has to lead back to s.
    KRFsprime2s_translation(rotmat.grid(), t, local, back.grid(), status);
    EXPECT_TRUE(near(Vec3{back(0, static_cast<Index>(i)), back(1, static_cast<Index>(i)),
                          back(2, static_cast<Index>(i))},
                     s, 1e-12))
        << i;
  }
  KRFsprime2s_translation(rotmat.grid(), t, s, out.grid(), status);
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3 common{out(0, static_cast<Index>(i)), out(1, static_cast<Index>(i)), out(2, static_cast<Index>(i))};
    // The way back reverses both steps and their order: the transposed rotation first, then the
    // origin is added.
    EXPECT_TRUE(near(common, test::add(times_transposed(m[i], s), kThree[i]))) << i;
  }
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Translation, FrameChangesRefuseCountsAndShapesWithZeros) {
  const test::Matrices m = {test::turn({0, 0, 1}, 0.7), test::turn({0, 1, 0}, 1), test::turn({1, 0, 0}, 2)};
  const PlainArray<double, 3> three = test::block_of(m);
  const PlainArray<double, 3> two = test::block_of(test::Matrices{m[0], m[1]});
  const KRTtranslation t = translation_of(kThree);
  const Vec3 s{1, 2, 3};
  struct Case {
    const char* what;
    const PlainArray<double, 3>* matrices;
    Index e1, e2;
  };
  // The output has a column too many, then a row too few, and last there are two matrices for
  // three vectors. The three faults share one message.
  for (const Case& c : {Case{"3 x (n + 1)", &three, 3, 4}, Case{"2 x n", &three, 2, 3}, Case{"m /= n", &two, 3, 3}}) {
    for (const bool forward : {true, false}) {
      PlainArray<double, 2> out;
      out.allocate({c.e1, c.e2});
      // The 7s make the clearing visible: a refused call must write zeros over the whole output,
      // even if that has the wrong shape.
      std::fill(out.flat().begin(), out.flat().end(), 7.0);
      KRTstatus st;
      const std::string routine = forward ? "KRFs2sprime_translation" : "KRFsprime2s_translation";
      if (forward)
        KRFs2sprime_translation(c.matrices->grid(), t, s, out.grid(), st);
      else
        KRFsprime2s_translation(c.matrices->grid(), t, s, out.grid(), st);
      EXPECT_EQ(printed(), Lines{E(named("rotmat and translation of incommensurate length, or output is of wrong shape",
                                         routine))})
          << c.what;
      for (double v : out.flat()) EXPECT_EQ(v, 0.0) << c.what;
    }
  }
  PlainArray<double, 2> out;
  out.allocate({3, 3});
  std::fill(out.flat().begin(), out.flat().end(), 7.0);
  // The shapes all agree here and the vector is the one at fault, so the message is another one,
  // but the output is set to zeros just the same.
  KRFs2sprime_translation(three.grid(), t, std::span<const double>(s).first(2), out.grid(), status);
  EXPECT_EQ(printed(), Lines{E("supplied vector must hold 3 elements (KRFs2sprime_translation)")});
  for (double v : out.flat()) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace vx
