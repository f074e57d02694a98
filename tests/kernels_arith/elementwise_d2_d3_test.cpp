// Element-wise arithmetic of ranks 2 and 3: every member gives, column by column, the bits of its
// rank-1 twin; the shape checks compare extents, not element counts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "kernel_paths.hpp"
#include "kernels/arith.hpp"
#include "kernels/arith_formulas.hpp"
#include "support.hpp"

namespace vx::test {
namespace {

/// The operands of any member at rank R: a valued left (w1, e1), a valued right (w2, e2) and a
/// scalar. Plain operands use w1 (plain first) or w2 (plain second).
template <int R>
struct Args {
  // The tests fill this aggregate by position, in the order wout, eout, w1, e1, w2, e2, s. The
  // four inputs share one type, as do the two outputs, so a reordering here would still compile
  // and would quietly hand the wrong operand to the kernels.
  ArithOut<R> wout, eout;
  ArithIn<R> w1, e1, w2, e2;
  // Read only by the scalar forms; the other members ignore it, which lets one Args serve the
  // whole table.
  double s;
};
template <int R>
using Call = void (*)(const Args<R>&, KRTstatus&);

// One parameter of TwinTest. The lambdas capture nothing and so convert to plain function
// pointers, which keeps the table a constant array of simple records.
struct Member {
  const char* name;
  Call<1> r1;
  Call<2> r2;
  Call<3> r3;
};

// One entry per member: the same call at the three ranks.
#define VX_RANKS(name, args)                                                     \
  Member {                                                                       \
    #name, [](const Args<1>& a, KRTstatus& st) { KRF##name##_d1 args; },        \
        [](const Args<2>& a, KRTstatus& st) { KRF##name##_d2 args; },           \
        [](const Args<3>& a, KRTstatus& st) { KRF##name##_d3 args; }            \
  }
// The parenthesised list is passed as one macro argument and lands right after the function name,
// forming the call; a and st in it are the parameters of the lambdas in VX_RANKS. VV(plus) is
// named "array_plus" and calls KRFarray_plus_d1, _d2 and _d3.
#define VV(op) VX_RANKS(array_##op, (a.wout, a.eout, a.w1, a.e1, a.w2, a.e2, st))
#define VS(op) VX_RANKS(array_##op##_scalar, (a.wout, a.eout, a.w1, a.e1, a.s, st))
// The array operand is the right one, w2 and e2, so the scalar stands on the left as in s - w2;
// for minus, divide and power the side matters.
#define SV(op) VX_RANKS(scalar_##op##_array, (a.wout, a.eout, a.s, a.w2, a.e2, st))
// A plain operand has no errors: this form leaves out e2, and PV below leaves out e1.
#define VP(op) VX_RANKS(array_##op##_plain, (a.wout, a.eout, a.w1, a.e1, a.w2, st))
#define PV(op) VX_RANKS(plain_##op##_array, (a.wout, a.eout, a.w1, a.w2, a.e2, st))
#define FN(fn) VX_RANKS(array_##fn, (a.wout, a.eout, a.w1, a.e1, st))
#define VX_BINARY(form) form(plus), form(minus), form(times), form(divide), form(power)

// Five operations in five forms and nine functions make 34 entries, and each TEST_P of TwinTest
// runs once for each of them.
const Member kMembers[] = {
    VX_BINARY(VV), VX_BINARY(VS), VX_BINARY(SV), VX_BINARY(VP), VX_BINARY(PV),
    FN(exp),       FN(log),       FN(log10),     FN(sin),       FN(cos),
    FN(tan),       FN(sinh),      FN(cosh),      FN(tanh),
};

class TwinTest : public ::testing::TestWithParam<Member> {};

// Operands of every kind of value: zeros, negatives, huge and tiny, NaN and infinities.
struct Data {
  // 60 elements, seen by rank 2 as 5 by 12 and by rank 3 as 5 by 4 by 3 over the same storage.
  static constexpr Index nx = 5, ny = 4, nz = 3;
  static constexpr std::size_t n = nx * ny * nz;
  // Different seeds give the four operands unrelated values, so special values meet ordinary ones
  // as well as each other. The generator is deterministic, so a mismatch comes back at the same
  // element on the next run.
  Doubles w1 = mixed_values(n, 1), e1 = mixed_values(n, 2), w2 = mixed_values(n, 3), e2 = mixed_values(n, 4);
};

// Guards the twin tests themselves: they compare kernel with kernel, so on data without special
// values they would still pass and say nothing about those cases. The comparison with 0 counts
// both signed zeros.
TEST(TwinData, HoldZerosAndNonFiniteValues) {
  const Data d;
  int zeros = 0, nonfinite = 0;
  for (double x : d.w1) {
    zeros += x == 0;
    nonfinite += !std::isfinite(x);
  }
  EXPECT_GT(zeros, 0);
  EXPECT_GT(nonfinite, 0);
}

// Runs rank 2 once on the whole 5 by 12 array and rank 1 once for each of the 12 columns, writing
// into the same offsets of a second buffer, then compares the buffers whole. Column 3, for
// instance, starts at offset 15.
TEST_P(TwinTest, RankTwoGivesTheBitsOfRankOneColumnByColumn) {
  const Member& m = GetParam();
  const Data d;
  const Index nx = Data::nx, ny = Data::ny * Data::nz;
  Doubles w2d(Data::n), e2d(Data::n);
  KRTstatus status;
  // Zero and a negative scalar reach the special cases of division and power; members without a
  // scalar simply repeat the same call.
  for (double s : {2.5, 0.0, -1.0}) {
    m.r2({Mat<double>(w2d.data(), {nx, ny}), Mat<double>(e2d.data(), {nx, ny}),
          Mat<const double>(d.w1.data(), {nx, ny}), Mat<const double>(d.e1.data(), {nx, ny}),
          Mat<const double>(d.w2.data(), {nx, ny}), Mat<const double>(d.e2.data(), {nx, ny}), s},
         status);
    Doubles w1d(Data::n), e1d(Data::n);
    for (Index i = 0; i < ny; ++i) {
      const Index o = i * nx;
      m.r1({Vec<double>(w1d.data() + o, nx), Vec<double>(e1d.data() + o, nx), Vec<const double>(d.w1.data() + o, nx),
            Vec<const double>(d.e1.data() + o, nx), Vec<const double>(d.w2.data() + o, nx),
            Vec<const double>(d.e2.data() + o, nx), s},
           status);
    }
    EXPECT_TRUE(same_bits(w2d, w1d)) << "values, scalar " << s;
    EXPECT_TRUE(same_bits(e2d, e1d)) << "errors, scalar " << s;
  }
  // One status went through every call of the loop, so this single check covers all three scalars.
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

// Rank 1 takes all 60 elements as one vector here, so the ranks agree only if rank 3 pairs its
// operands by storage position, first extent fastest.
TEST_P(TwinTest, RankThreeGivesTheBitsOfRankOneInStorageOrder) {
  const Member& m = GetParam();
  const Data d;
  const Grid<double, 3>::Extents ext{Data::nx, Data::ny, Data::nz};
  Doubles w3(Data::n), e3(Data::n), w1d(Data::n), e1d(Data::n);
  KRTstatus status;
  m.r3({Grid<double, 3>(w3.data(), ext), Grid<double, 3>(e3.data(), ext), Grid<const double, 3>(d.w1.data(), ext),
        Grid<const double, 3>(d.e1.data(), ext), Grid<const double, 3>(d.w2.data(), ext),
        Grid<const double, 3>(d.e2.data(), ext), 0.75},
       status);
  m.r1({w1d, e1d, d.w1, d.e1, d.w2, d.e2, 0.75}, status);
  EXPECT_TRUE(same_bits(w3, w1d));
  EXPECT_TRUE(same_bits(e3, e1d));
  EXPECT_FALSE(failed(status));
}

// Both inputs and outputs of the first call are strided, with a step of nx = 5 between neighbours:
// elements 2, 7, 12 and so on up to 57. The second call gets the same 12 values packed together.
TEST_P(TwinTest, RankOneOnStridedSectionsGivesTheBitsOfContiguousArrays) {
  // Row 2 of 5-by-12 arrays against the same elements copied out.
  const Member& m = GetParam();
  const Data d;
  const Index nx = Data::nx, ny = Data::ny * Data::nz;
  // Returns a view into the list it is given, not a copy, so the list has to outlive the view; the
  // operands in d do.
  const auto row = [&](const Doubles& a) { return Mat<const double>(a.data(), {nx, ny}).row(2); };
  const auto copy = [&](const Doubles& a) {
    Doubles c;
    for (Index i = 0; i < ny; ++i) c.push_back(row(a)[i]);
    return c;
  };
  // ws and es are full 60-element arrays of which only the row is written; wc and ec hold just the
  // 12 packed results.
  Doubles ws(Data::n), es(Data::n), wc(static_cast<std::size_t>(ny)), ec(static_cast<std::size_t>(ny));
  KRTstatus status;
  m.r1({Mat<double>(ws.data(), {nx, ny}).row(2), Mat<double>(es.data(), {nx, ny}).row(2), row(d.w1), row(d.e1),
        row(d.w2), row(d.e2), -3.0},
       status);
  const Doubles w1 = copy(d.w1), e1 = copy(d.e1), w2 = copy(d.w2), e2 = copy(d.e2);
  m.r1({wc, ec, w1, e1, w2, e2, -3.0}, status);
  Doubles wr, er;
  for (Index i = 0; i < ny; ++i) {
    // The row is gathered by plain index arithmetic instead of through row(), so a wrong stride in
    // the view can't cancel itself out. For i = 3 this reads element 17.
    wr.push_back(ws[static_cast<std::size_t>(2 + i * nx)]);
    er.push_back(es[static_cast<std::size_t>(2 + i * nx)]);
  }
  EXPECT_TRUE(same_bits(wr, wc));
  EXPECT_TRUE(same_bits(er, ec));
}

INSTANTIATE_TEST_SUITE_P(AllMembers, TwinTest, ::testing::ValuesIn(kMembers), name_of);

// Shape checks of rank 2 and 3: the five messages of rank 1, on whole shapes.
const std::string kOut = E("lengths of output arrays passed incompatible for array operation");
// Printed when w1 and e1 differ in shape; kW2 is the same check for w2 and e2.
const std::string kW1 = E("lengths of input arrays (w1) passed incompatible for array operation");
// Compares the outputs with the inputs, while kW1W2 compares the two valued operands with each
// other.
const std::string kIO = E("lengths of input/output arrays incompatible for array operation");
const std::string kW1W2 = E("lengths of input arrays (w1,w2) passed incompatible for array operation");
const std::string kW2 = E("lengths of input arrays (w2) incompatible for array operation");
// The forms with a plain operand report a mismatch between their two operands with this message
// instead of kW1W2.
const std::string kPlain = E("lengths of input arrays passed incompatible for array operation");

using S2 = Mat<double>::Extents;

// An empty want means the call must go ahead and write its results; otherwise the lines must come
// out in this order and the outputs must stay as they were.
struct Shapes {
  const char* name;
  S2 wout, eout, w1, e1, w2, e2;
  Lines want;
};

// Several rows have equal element counts on purpose: {2, 3} and {3, 2} both hold 6, {2, 0} and {3,
// 0} both hold none, and both pairs must be refused. The checks don't stop at the first mismatch:
// a w2 of {2, 4} disagrees with w1 and with e2 and gives two lines, and the last row gives all
// five.
const Shapes kShapeCases[] = {
    {"agree", {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {}},
    {"transposed_errors_same_count", {2, 3}, {2, 3}, {2, 3}, {3, 2}, {2, 3}, {2, 3}, {kW1}},
    {"empty_outputs_of_different_shapes", {2, 0}, {3, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {kOut}},
    {"all_empty_alike", {0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 4}, {}},
    {"second_extent_of_w2", {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 4}, {2, 3}, {kW1W2, kW2}},
    {"inputs_wider_than_outputs", {2, 3}, {2, 3}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {kIO}},
    {"every_shape_differs", {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {kOut, kW1, kIO, kW1W2, kW2}},
};

class ShapeTest : public ::testing::TestWithParam<Shapes> {};

TEST_P(ShapeTest, RankTwoComparesEveryExtent) {
  const Shapes& c = GetParam();
  // Each array gets storage for its own shape, so even the mismatched views stay within their
  // buffers; an extent of 0 gives an empty list.
  auto alloc = [](const S2& s, double fill) { return Doubles(static_cast<std::size_t>(s[0] * s[1]), fill); };
  Doubles wout = alloc(c.wout, kUntouched), eout = alloc(c.eout, kUntouched);
  const Doubles a = alloc(c.w1, 2), ea = alloc(c.e1, 0.1), b = alloc(c.w2, 4), eb = alloc(c.e2, 0.2);
  KRTstatus status;
  KRFarray_divide_d2(Mat<double>(wout.data(), c.wout), Mat<double>(eout.data(), c.eout),
                     Mat<const double>(a.data(), c.w1), Mat<const double>(ea.data(), c.e1),
                     Mat<const double>(b.data(), c.w2), Mat<const double>(eb.data(), c.e2), status);
  EXPECT_EQ(printed(), c.want);
  if (c.want.empty()) {
    // 2 / 4 is exactly 0.5 in binary, so the bits can be compared. For the empty shapes both lists
    // have size 0 and match.
    EXPECT_TRUE(same_bits(wout, Doubles(wout.size(), 0.5)));
  } else {
    EXPECT_TRUE(all_untouched(wout));
    EXPECT_TRUE(all_untouched(eout));
  }
}

INSTANTIATE_TEST_SUITE_P(Rank2, ShapeTest, ::testing::ValuesIn(kShapeCases), name_of);

TEST(Rank3Check, ComparesTheThirdExtentAndThePlainShape) {
  const Doubles six(6, 1.0);
  Doubles w = untouched(6), e = untouched(6);
  using G = Grid<const double, 3>;
  // Three shapes over the same six elements, so a check that compared only counts would accept
  // every call below.
  const G a(six.data(), {1, 2, 3}), b(six.data(), {1, 3, 2}), c(six.data(), {6, 1, 1});
  const Grid<double, 3> gw(w.data(), {1, 2, 3}), ge(e.data(), {1, 2, 3});
  KRTstatus status;
  // One status runs through the four calls, and each is still expected to print its own message
  // after the earlier ones have reported theirs.
  KRFarray_check_3d(gw, ge, a, a, b, a, status);
  EXPECT_EQ(printed(), (Lines{kW1W2, kW2}));
  KRFarray_power_plain_d3(gw, ge, a, a, c, status);
  EXPECT_EQ(printed(), Lines{kPlain});
  KRFplain_minus_array_d3(gw, ge, b, a, a, status);
  EXPECT_EQ(printed(), Lines{kPlain});
  KRFarray_tanh_d3(gw, ge, a, b, status);
  EXPECT_EQ(printed(), Lines{kW1});
  EXPECT_TRUE(all_untouched(w));
  EXPECT_TRUE(all_untouched(e));
}

TEST(Rank2Status, AnEarlierErrorStopsTheOperationWithNothingWritten) {
  const Doubles four(4, 1.0);
  Doubles w = untouched(4), e = untouched(4);
  const Mat<const double> a(four.data(), {2, 2});
  // The shapes agree, so the status handed in is the only reason for the outputs to stay
  // untouched.
  KRTstatus status = failed_status();
  KRFarray_plus_scalar_d2(Mat<double>(w.data(), {2, 2}), Mat<double>(e.data(), {2, 2}), a, a, 1.0, status);
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(all_untouched(w));
  EXPECT_TRUE(all_untouched(e));
}

TEST(Rank2Power, GivesTheRankOneValueInEveryElement) {
  const Doubles two(6, 2.0), three(6, 3.0), e1(6, 0.1), e2(6, 0.2);
  Doubles w(6), e(6);
  KRTstatus status;
  auto m = [](const Doubles& a) { return Mat<const double>(a.data(), {2, 3}); };
  KRFarray_power_d2(Mat<double>(w.data(), {2, 3}), Mat<double>(e.data(), {2, 3}), m(two), m(e1), m(three), m(e2),
                    status);
  // The error of 2 to the power 3 joins two parts in quadrature: from the base 3 * 2^2 * 0.1 =
  // 1.2, from the exponent ln 2 * 8 * 0.2, about 1.109; together about 1.634.
  const double l = std::numbers::ln2 * 8 * 0.2;
  EXPECT_TRUE(close(w, Doubles(6, 8.0)));
  EXPECT_TRUE(close(e, Doubles(6, std::sqrt(1.2 * 1.2 + l * l))));
}

TEST(Rank2Times, ZeroCountBinsKeepTheirErrors) {
  // A 2-by-2 spectrum pair with empty bins: the product rule there, the relative form elsewhere.
  const Doubles a = columns({{0, 2}, {4, 0}}), ea = columns({{1, 0.2}, {0.4, 2}});
  const Doubles b = columns({{3, 5}, {0, 0}}), eb = columns({{0.3, 0.5}, {1, 0}});
  Doubles w(4), e(4);
  auto m = [](const Doubles& x) { return Mat<const double>(x.data(), {2, 2}); };
  KRTstatus status;
  KRFarray_times_d2(Mat<double>(w.data(), {2, 2}), Mat<double>(e.data(), {2, 2}), m(a), m(ea), m(b), m(eb), status);
  EXPECT_TRUE(close(w, {0, 10, 0, 0}));
  // For 0 * 3 with errors 1 and 0.3 the product rule gives sqrt((3 * 1)^2 + (0 * 0.3)^2) = 3,
  // where the relative form would divide by zero. For 2 * 5 both relative errors are 0.1. For 4 *
  // 0 the error 1 of the zero is scaled by 4.
  EXPECT_TRUE(close(e, {3, 10 * std::sqrt(0.01 + 0.01), 4, 0}));
}

// Declared ahead because the next template calls it with an explicit op, which needs the name to
// be visible there.
template <ArithOp op>
::testing::AssertionResult as_its_formula(
    void (*kernel)(Mat<double>, Mat<double>, Mat<const double>, Mat<const double>, Mat<const double>,
                   Mat<const double>, KRTstatus&),
    Index nx, Index ny, const Doubles& w1, const Doubles& e1, const Doubles& w2, const Doubles& e2);

// Times and divide work through stretches of 512 elements as if no value were zero, and then give
// the elements with a zero value the product rule, under every build of the kernel. Every
// element of a long array must come out as the formula of the operation gives it: zeros at the
// ends of stretches, in a run, as the last element, in either operand, a stretch full of special
// values and one without any zero.
template <ArithOp op>
::testing::AssertionResult every_element_as_its_formula(
    void (*kernel)(Mat<double>, Mat<double>, Mat<const double>, Mat<const double>, Mat<const double>,
                   Mat<const double>, KRTstatus&)) {
  // 2700 elements: five full stretches of 512 and a last one of 140. The column length 900 is no
  // multiple of 512, so columns and stretches end at different places.
  const Index nx = 900, ny = 3, n = nx * ny;
  Doubles w1 = mixed_values(n, 5), e1 = mixed_values(n, 6), w2 = mixed_values(n, 7), e2 = mixed_values(n, 8);
  // Takes the generated zeros of either sign out of everything after the first stretch, so that
  // from there on the only zeros are those placed below. NaN and infinities stay.
  for (Index i = 512; i < n; ++i) {
    for (Doubles* w : {&w1, &w2})
      if ((*w)[i] == 0.0) (*w)[i] = 1.5;
  }
  // 511 and 512, and 1023 and 1024, lie on both sides of a stretch boundary, 1024 to 1026 form the
  // run, and n - 1 ends the short stretch. Nothing is placed from 2048 to 2559, which is the
  // stretch without zeros.
  for (Index i : {Index{0}, Index{511}, Index{512}, Index{1023}, Index{1024}, Index{1025}, Index{1026}, n - 1})
    w1[i] = 0.0;
  // A negative zero makes the sign visible: 3 * -0.0 is -0.0, and same_bits tells it from 0.0.
  for (Index i : {510, 513, 1535, 1536, 2047}) w2[i] = -0.0;
  return as_its_formula<op>(kernel, nx, ny, w1, e1, w2, e2);
}

// Runs the kernel once, then works out each element again from the scalar formula and stops at the
// first difference, naming its index. The error formula takes the value as an argument, so the
// value is computed and compared first.
template <ArithOp op>
::testing::AssertionResult as_its_formula(
    void (*kernel)(Mat<double>, Mat<double>, Mat<const double>, Mat<const double>, Mat<const double>,
                   Mat<const double>, KRTstatus&),
    Index nx, Index ny, const Doubles& w1, const Doubles& e1, const Doubles& w2, const Doubles& e2) {
  const Index n = nx * ny;
  const auto m = [&](const Doubles& a) { return Mat<const double>(a.data(), {nx, ny}); };
  Doubles w(n), e(n);
  KRTstatus status;
  kernel(Mat<double>(w.data(), {nx, ny}), Mat<double>(e.data(), {nx, ny}), m(w1), m(e1), m(w2), m(e2), status);
  for (Index i = 0; i < n; ++i) {
    const double value = arith::Kernel<op>::value(w1[i], w2[i]);
    if (!same_bits(w[i], value)) return ::testing::AssertionFailure() << "value " << i;
    if (!same_bits(e[i], arith::Kernel<op>::error(value, w1[i], e1[i], w2[i], e2[i])))
      return ::testing::AssertionFailure() << "error " << i;
  }
  return ::testing::AssertionSuccess();
}

class Rank2TimesDivide : public OnEveryPath<> {};

TEST_P(Rank2TimesDivide, EveryElementOfALongArrayAsItsFormula) {
  // The times and divide kernels have the same signature, so the compiler won't notice if the
  // operation named here doesn't match the kernel passed.
  EXPECT_TRUE(every_element_as_its_formula<ArithOp::times>(KRFarray_times_d2));
  EXPECT_TRUE(every_element_as_its_formula<ArithOp::divide>(KRFarray_divide_d2));
}
// A stretch is looked at again only where its test of each pair finds one that may have a zero: a
// zero beside an infinity or a NaN, whose product is no number, must be found, each the one zero of
// its stretch; a pair whose product underflows is regular all the same.
TEST_P(Rank2TimesDivide, AZeroBesideAnInfinityOrANaNIsFoundInItsStretch) {
  // With 512 rows each column is exactly one stretch, so elements 100, 600 and 1100 fall into
  // three different ones.
  const Index nx = 512, ny = 3;
  Doubles w1(nx * ny, 1.5), e1(nx * ny, 0.25), w2(nx * ny, 1.5), e2(nx * ny, 0.25);
  // 0 * infinity is NaN, so a test for a product equal to 0 would pass over this pair; the NaN
  // with -0.0 in the next stretch does the same with the zero in the other operand.
  w1[100] = 0.0, w2[100] = kInf;
  w1[600] = kNaN, w2[600] = -0.0;
  // 1e-300 * 1e-300 underflows to 0 although neither factor is zero, so a zero product doesn't
  // prove a zero operand.
  w1[1100] = 1e-300, w2[1100] = 1e-300;
  EXPECT_TRUE(as_its_formula<ArithOp::times>(KRFarray_times_d2, nx, ny, w1, e1, w2, e2));
  EXPECT_TRUE(as_its_formula<ArithOp::divide>(KRFarray_divide_d2, nx, ny, w1, e1, w2, e2));
}
VX_ON_EVERY_PATH(Rank2TimesDivide);

}  // namespace
}  // namespace vx::test
