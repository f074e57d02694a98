/*
 * Checks small array kernels: unit and elementary rotation matrices, offsets built from group
 * counts, masks of extreme or equal values, and tests for equality. Many outputs are preset to
 * values that a correct result would change, so that a skipped write is noticed. Kernels that
 * refuse or shorten their work print a line, which the tests read through printed(). That call
 * returns what was printed since it was last used, so a test expecting a message must read it
 * before provoking the next one.
 */
#include "kernels/array_utils.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "kernel_paths.hpp"
#include "util_support.hpp"

namespace vx {
namespace {

using test::Bools;
using test::kInf;
using test::kNaN;
using test::printed;
using I = std::vector<std::int32_t>;
using B = std::vector<bool>;

// Takes pending output before a test starts, so that lines left by an earlier test do not turn up
// in its printed() checks.
class ArrayUtils : public ::testing::Test {
 protected:
  void SetUp() override { standin::take_output(); }
};

// Row i of the result is the sum over j of m(i, j) * v[j], so the matrix acts on a column vector.
// r has to start at zero because the loop adds to it.
std::array<double, 3> times(const Mat3& m, std::array<double, 3> v) {
  std::array<double, 3> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)] += m(i, j) * v[static_cast<std::size_t>(j)];
  return r;
}

TEST_F(ArrayUtils, UnitMatrixOfAnyShape) {
  // The first index runs fastest in memory: element (1, 1) of a 2 by 3 matrix sits at 1 + 2 * 1 =
  // 3, and that of a 3 by 2 matrix at 1 + 3 * 1 = 4.
  std::vector<double> a(6, 9.0);
  KRFunit_matrix(Mat<double>(a.data(), {2, 3}));
  EXPECT_EQ(a, (std::vector<double>{1, 0, 0, 1, 0, 0}));  // rows (1, 0, 0) and (0, 1, 0)
  std::vector<double> b(6, 9.0);
  KRFunit_matrix(Mat<double>(b.data(), {3, 2}));
  EXPECT_EQ(b, (std::vector<double>{1, 0, 0, 0, 1, 0}));
}

TEST_F(ArrayUtils, ElementaryRotationsTurnTheAxes) {
  const double h = std::numbers::pi / 2;
  struct Case {
    void (*rotation)(double, Mat3&);
    std::array<double, 3> from, to;
  };
  // A quarter turn takes x to y about z, y to z about x, and z to x about y. A transposed matrix
  // would give the opposite direction and fail.
  const Case cases[] = {
      {KRFrotation_z, {1, 0, 0}, {0, 1, 0}},
      {KRFrotation_x, {0, 1, 0}, {0, 0, 1}},
      {KRFrotation_y, {0, 0, 1}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    Mat3 m;
    // Preset to 7 so that an element left unset in the column picked out by c.from shows in the
    // result.
    m.a.fill(7);
    c.rotation(h, m);
    const auto r = times(m, c.from);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[static_cast<std::size_t>(i)], c.to[static_cast<std::size_t>(i)], 1e-15);
  }
  Mat3 m;
  KRFrotation_y(0.3, m);
  EXPECT_EQ(m(0, 2), std::sin(0.3));
  EXPECT_EQ(m(2, 0), -std::sin(0.3));
  EXPECT_EQ(m(1, 1), 1);
}

TEST_F(ArrayUtils, OffsetsFromCounts) {
  // Groups of 2, 3 and 1 elements start after 0, 2 and 5 places. Element 1 is number 1 of group 2,
  // so its index is 2 + 1 = 3; element 4 is number 3 of the same group and gets 2 + 3 = 5. The
  // order lists the elements, counted from 1, by rising index: element 2 comes first with index 2,
  // then 1, 4 and 3.
  const I counts{2, 3, 1}, group{2, 1, 3, 2}, position{1, 2, 1, 3};
  I index(4, -1), order(4, -1);
  EXPECT_TRUE(KRFoffsets_from_counts(position, counts, group, Vec<std::int32_t>(index), Vec<std::int32_t>(order)));
  EXPECT_EQ(index, (I{3, 2, 6, 5}));
  EXPECT_EQ(order, (I{2, 1, 4, 3}));

  I only_order(4, -1);
  EXPECT_TRUE(KRFoffsets_from_counts(position, counts, group, std::nullopt, Vec<std::int32_t>(only_order)));
  EXPECT_EQ(only_order, (I{2, 1, 4, 3}));
  EXPECT_TRUE(KRFoffsets_from_counts(position, counts, group, std::nullopt));  // nothing asked
  EXPECT_TRUE(printed().empty());
}

TEST_F(ArrayUtils, OffsetsRefuseWhatWouldBeReadOutsideOrWrap) {
  // Two counts of this size plus position 1 make 2 * 2147483647 + 1 = 4294967295, so the sum needs
  // a wider type than the counts have.
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  struct Case {
    I position, counts, group;
    bool with_index;
    const char* line;
  };
  const Case cases[] = {
      {{1, 2}, {2, 3}, {1, 3}, true, "Group 3 of element 2 outside 1 to 2 (KRFoffsets_from_counts)"},
      {{1, 2}, {2, 3}, {0, 1}, false, "Group 0 of element 1 outside 1 to 2 (KRFoffsets_from_counts)"},
      {{1},
       {2, 3},
       {1, 1},
       true,
       "Lists of positions and groups shorter than the 2 elements asked for (KRFoffsets_from_counts)"},
      {{1, 2},
       {big, big, 1},
       {3, 1},
       true,
       "Global position 4294967295 of element 1 beyond 32-bit integers (KRFoffsets_from_counts)"},
  };
  for (const auto& c : cases) {
    // A refusal must leave both outputs as they were, even where element 1 is valid and element 2
    // is at fault, so results cannot be stored while the elements are still being checked.
    I index(2, -1), order(2, -1);
    const bool done =
        c.with_index
            ? KRFoffsets_from_counts(c.position, c.counts, c.group, Vec<std::int32_t>(index), Vec<std::int32_t>(order))
            : KRFoffsets_from_counts(c.position, c.counts, c.group, std::nullopt, Vec<std::int32_t>(order));
    EXPECT_FALSE(done);
    EXPECT_EQ(printed(), test::Lines{c.line});
    EXPECT_EQ(index, (I{-1, -1}));
    EXPECT_EQ(order, (I{-1, -1}));
  }
}

TEST_F(ArrayUtils, MasksOfExtremes) {
  struct Case {
    std::vector<double> values;
    bool max;
    double extreme;
    B mask;
  };
  // Ties are marked together and NaN is passed over. Empty input gives the largest finite double,
  // negative for the maximum, whereas input of nothing but NaN gives an infinity.
  const Case cases[] = {
      {{1, 3, kNaN, 3}, true, 3, {false, true, false, true}},
      {{1, 3, kNaN, 1}, false, 1, {true, false, false, true}},
      {{}, false, 1.7976931348623157e308, {}},
      {{}, true, -1.7976931348623157e308, {}},
      {{kNaN, kNaN}, true, -kInf, {false, false}},
      {{kNaN, kNaN}, false, kInf, {false, false}},
  };
  for (const auto& c : cases) {
    Bools mask(static_cast<Index>(c.values.size()), true);
    double e = 0;
    (c.max ? KRFmask_max : KRFmask_min)(c.values, mask, e);
    EXPECT_EQ(e, c.extreme);
    EXPECT_EQ(mask.values(), c.mask);
  }
}

TEST_F(ArrayUtils, MaskEqual) {
  Bools m(4, true);
  const std::vector<double> reals = {2, kNaN, 2, 1}, two = {2, kNaN};
  const I ints = {5, 6, 5, 5};
  KRFmask_equal(reals, 2.0, m);
  EXPECT_EQ(m.values(), (B{true, false, true, false}));
  // NaN matches nothing, itself included. The view covers the first two mask elements, so the true
  // in the third stays from the call before.
  KRFmask_equal(two, kNaN, Vec<bool>(m).sub(0, 2));
  EXPECT_EQ(m.values(), (B{false, false, true, false}));
  KRFmask_equal(ints, 5, m);
  EXPECT_EQ(m.values(), (B{true, false, true, true}));
  EXPECT_TRUE(printed().empty());
}

TEST_F(ArrayUtils, MaskLongerThanItsValues) {
  // The mask has two elements more than there are values. They must be cleared, which the preset
  // true makes visible, while the part that has values is still worked out.
  Bools m(5, true);
  double e = 0;
  const std::vector<double> values = {4, 7, 7};
  const I one = {1};
  KRFmask_max(values, m, e);
  EXPECT_EQ(e, 7);
  EXPECT_EQ(m.values(), (B{false, true, true, false, false}));
  EXPECT_EQ(printed(), test::Lines{"Mask of 5 elements longer than the 3 values (KRFmask_max)"});
  KRFmask_equal(one, 1, m);
  EXPECT_EQ(m.values(), (B{true, false, false, false, false}));
  EXPECT_EQ(printed(), test::Lines{"Mask of 5 elements longer than the 1 values (KRFmask_equal)"});
}

TEST_F(ArrayUtils, AllEqual) {
  struct RealCase {
    std::vector<double> values;
    bool equal;
    double value;  // NaN: NaN expected
  };
  // NaN does not spoil equality with other values, yet the value reported is the first element:
  // {NaN, 2, 2} is equal with NaN, {2, NaN} is equal with 2. Empty input and two NaNs count as not
  // equal.
  const RealCase reals[] = {
      {{kNaN, 2, 2}, true, kNaN},  {{2, kNaN}, true, 2},  {{}, false, kNaN},
      {{kNaN, kNaN}, false, kNaN}, {{1, 2}, false, kNaN}, {{kInf, kInf}, true, kInf},
  };
  for (const auto& c : reals) {
    // Preset to the opposite of the expected answer, so the kernel has to write it.
    bool equal = !c.equal;
    double value = 99;
    KRFall_equal(c.values, equal, &value);
    EXPECT_EQ(equal, c.equal);
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(value));
    else
      EXPECT_EQ(value, c.value);
  }
  // The lowest integer is an ordinary value and must come back as such, while unequal or empty
  // input yields 0.
  const std::int32_t lo = std::numeric_limits<std::int32_t>::lowest();
  struct IntCase {
    I values;
    bool equal;
    std::int32_t value;
  };
  const IntCase ints[] = {{{2, 2, 2}, true, 2}, {{1, 2}, false, 0}, {{}, false, 0}, {{lo, lo}, true, lo}};
  for (const auto& c : ints) {
    bool equal = !c.equal;
    std::int32_t value = 99;
    KRFall_equal(c.values, equal, &value);
    EXPECT_EQ(equal, c.equal);
    EXPECT_EQ(value, c.value);
  }
  bool equal = false;
  const I threes = {3, 3};
  KRFall_equal(threes, equal);  // value absent
  EXPECT_TRUE(equal);
}

// Exactly equal or not: no tolerance, NaN and infinities never equal (their difference is not 0),
// signed zeros equal; on the length of the shorter array. Long arrays reach the vector loop and its
// tail, under every build of it.
class SameValues : public test::OnEveryPath<> {};

TEST_P(SameValues, EveryDifferenceMustBeZero) {
  const double nan = kNaN;
  const double inf = kInf;
  struct Case {
    std::vector<double> a, b;
    bool same;
  };
  // 4.9e-324 stands for the smallest positive double; flushing it to zero would wrongly make it
  // equal to 0.
  const Case cases[] = {
      {{0, 1, 2}, {0, 1, 2}, true},         {{0, 1, 2}, {0, 1, 2 + 1e-12}, false},
      {{0, nan, 2}, {0, nan, 2}, false},    {{inf}, {inf}, false},
      {{-0.0, 5}, {0.0, 5}, true},          {{1, 2, 3}, {1, 2}, true},
      {{}, {}, true},                       {{4.9e-324}, {0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(KRFsame_values(c.a, c.b), c.same) << c.a.size() << " values";
  // 2001 is odd, so vector blocks of 2, 4 or 8 leave one element, index 2000, for the tail. The
  // NaN is tried there, at the start and in between.
  std::vector<double> a(2001), b(2001);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = b[i] = 0.5 * static_cast<double>(i);
  EXPECT_TRUE(KRFsame_values(a, b));
  for (const std::size_t at : {std::size_t{0}, std::size_t{997}, std::size_t{2000}}) {
    // A fresh copy for each position keeps a NaN from an earlier round from deciding the result.
    std::vector<double> c = b;
    c[at] = nan;
    EXPECT_FALSE(KRFsame_values(a, c)) << "NaN at " << at;
  }
}
VX_ON_EVERY_PATH(SameValues);

}  // namespace
}  // namespace vx
