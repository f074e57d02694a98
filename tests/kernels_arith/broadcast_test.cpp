// Broadcasts between two-dimensional valued arrays and vectors: worked examples, every member
// against the rank-1 operations it stands for, the messages with their order and counts, and calls
// whose extents disagree beyond what the length checks see.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "kernels/arith.hpp"
#include "kernels/arith_broadcast.hpp"
#include "support.hpp"

namespace vx::test {
namespace {

using M = Mat<const double>;
using MO = Mat<double>;

/// A two-dimensional array with its own storage, nx by ny.
struct Array2 {
  Index nx = 0, ny = 0;
  Doubles a;
  // The storage holds x * y elements, so Array2(2, 0, 0.0) is a valid array of two-element columns
  // with no columns and no elements.
  Array2(Index x, Index y, double fill) : nx(x), ny(y), a(static_cast<std::size_t>(x * y), fill) {}
  // The values come column after column and must number x * y: the views below take their extents
  // from nx and ny, not from the size of a.
  Array2(Index x, Index y, Doubles values) : nx(x), ny(y), a(std::move(values)) {}
  // The view is built on the pointer a has now. Replacing the array by assignment can move the
  // storage, so shapes are changed first and views are taken afterwards, in the call itself.
  [[nodiscard]] M in() const { return M(a.data(), {nx, ny}); }
  MO out() { return MO(a.data(), {nx, ny}); }
  // Columns lie one after another with nx as the spacing: in a 2 by 3 array, column 1 is elements
  // 2 and 3 of a.
  [[nodiscard]] Doubles column(Index i) const {
    return Doubles(a.begin() + i * nx, a.begin() + (i + 1) * nx);
  }
};

/// The operand of the examples below: columns (1, 2) and (3, 4), errors 0.1.
Array2 w_example() { return Array2(2, 2, columns({{1, 2}, {3, 4}})); }
Array2 e_example() { return Array2(2, 2, 0.1); }

// The derivative of s^x with respect to x is ln(s) * s^x, so these two logarithms scale the
// expected errors where 2 and 3 are raised to an array.
const double kLn2 = std::numbers::ln2;
const double kLn3 = std::log(3.0);

// Along X, element j of the vector meets row j of every column; along Y, element i meets the whole
// of column i. The value 2, in row 1 of column 0, therefore becomes 2 + 20 = 22 along X and 2 + 10
// = 12 along Y.
TEST(BroadcastExamples, PlusVectorAlongXAndAlongY) {
  const Array2 w = w_example(), e = e_example();
  const Doubles v{10, 20}, ev{1, 2};
  Array2 wo(2, 2, kUntouched), eo(2, 2, kUntouched);
  KRTstatus status;
  KRFarray_plus_vector_X(status, wo.out(), eo.out(), w.in(), e.in(), v, ev);
  EXPECT_TRUE(close(wo.a, columns({{11, 22}, {13, 24}})));
  // Independent errors add in quadrature: 0.1 with 1 gives about 1.005, and 0.1 with 2 gives about
  // 2.0025.
  const double r1 = std::sqrt(0.1 * 0.1 + 1.0), r4 = std::sqrt(0.1 * 0.1 + 4.0);
  EXPECT_TRUE(close(eo.a, columns({{r1, r4}, {r1, r4}})));
  // The results of the first call are overwritten here. Values 11 and 24 are the same in both
  // directions, so it is the two middle elements that tell Y (12, 23) from X (22, 13).
  KRFarray_plus_vector_Y(status, wo.out(), eo.out(), w.in(), e.in(), v, ev);
  EXPECT_TRUE(close(wo.a, columns({{11, 12}, {23, 24}})));
  EXPECT_TRUE(close(eo.a, columns({{r1, r1}, {r4, r4}})));
  EXPECT_TRUE(printed().empty());
}

// An exact operand adds no error, so the errors must pass through unchanged. The -0.2 and the NaN
// are there to show it: taking the root of a square would turn -0.2 into 0.2, and a NaN never
// compares equal by value, hence the comparison of bits.
TEST(BroadcastExamples, MinusPlainAlongYCopiesTheErrors) {
  const Array2 w = w_example(), e(2, 2, columns({{0.1, -0.2}, {kNaN, 0.4}}));
  const Doubles p{1, 2};
  Array2 wo(2, 2, kUntouched), eo(2, 2, kUntouched);
  KRTstatus status;
  KRFarray_minus_plain_Y(status, wo.out(), eo.out(), w.in(), e.in(), p);
  // Column 0 loses 1 and column 1 loses 2: 1-1, 2-1, 3-2, 4-2.
  EXPECT_TRUE(close(wo.a, columns({{0, 1}, {1, 2}})));
  EXPECT_TRUE(same_bits(eo.a, e.a));
  // With the operands exchanged the values change sign, but the errors must still be the same
  // bits, not their negatives.
  KRFplain_minus_array_Y(status, wo.out(), eo.out(), p, w.in(), e.in());
  EXPECT_TRUE(close(wo.a, columns({{0, -1}, {-1, -2}})));
  EXPECT_TRUE(same_bits(eo.a, e.a));
}

// The quotient p / w has the error p * e / w^2. With p = 6 over column 0's first value 2 that is
// 3, with error 6 * 1 / 4 = 1.5; with p = 8 over the last value 8 it is 1, with error 8 / 64 =
// 0.125.
TEST(BroadcastExamples, PlainDividesArrayAlongX) {
  const Array2 w(2, 2, columns({{2, 4}, {3, 8}})), e(2, 2, 1.0);
  Array2 wo(2, 2, kUntouched), eo(2, 2, kUntouched);
  KRTstatus status;
  KRFplain_divide_array_X(status, wo.out(), eo.out(), in({6, 8}), w.in(), e.in());
  EXPECT_TRUE(close(wo.a, columns({{3, 2}, {2, 1}})));
  EXPECT_TRUE(close(eo.a, columns({{1.5, 0.5}, {2.0 / 3.0, 0.125}})));
}

// Three rows and two columns make the extents distinguishable: a vector of two can only run over
// the columns. Column 0 holds powers of 2 and column 1 powers of 3, ending in 3^0 = 1. Each error
// is ln(s) * value * 0.1, for instance ln(2) * 8 * 0.1 for 2^3.
TEST(BroadcastExamples, PlainRaisedToArrayAlongYUsesTheElementOfEachColumn) {
  const Array2 w(3, 2, columns({{1, 2, 3}, {1, 2, 0}})), e(3, 2, 0.1);
  Array2 wo(3, 2, kUntouched), eo(3, 2, kUntouched);
  KRTstatus status;
  KRFplain_power_array_Y(status, wo.out(), eo.out(), in({2, 3}), w.in(), e.in());
  EXPECT_TRUE(close(wo.a, columns({{2, 4, 8}, {3, 9, 1}})));
  EXPECT_TRUE(close(eo.a, columns({{kLn2 * 0.2, kLn2 * 0.4, kLn2 * 0.8}, {kLn3 * 0.3, kLn3 * 0.9, kLn3 * 0.1}})));
}

// The error of w^p is p * w^(p-1) * e, here 0.5 * 4^(-0.5) * 0.2 = 0.05, around the value 4^0.5 =
// 2.
TEST(BroadcastExamples, ArrayRaisedToPlainAlongX) {
  const Array2 w(2, 3, 4.0), e(2, 3, 0.2);
  Array2 wo(2, 3, kUntouched), eo(2, 3, kUntouched);
  KRTstatus status;
  KRFarray_power_plain_X(status, wo.out(), eo.out(), w.in(), e.in(), in({0.5, 0.5}));
  EXPECT_TRUE(close(wo.a, Doubles(6, 2.0)));
  EXPECT_TRUE(close(eo.a, Doubles(6, 0.05)));
}

// Scaling the result by relative errors would divide by zero where an operand is zero. The error
// there has to come from the absolute terms, w * ev and v * e, of which one or both vanish.
TEST(BroadcastExamples, TimesAndDivideKeepErrorsOfZeroValues) {
  // A zero vector element along Y, and a zero operand value along X and Y: the product rule there.
  const Array2 w(2, 2, columns({{1, 0}, {3, 4}})), e(2, 2, 0.1);
  Array2 wo(2, 2, kUntouched), eo(2, 2, kUntouched);
  KRTstatus status;
  // Column 0 is multiplied by 0 with error 0.5: the value 1 keeps an error of 1 * 0.5 = 0.5, while
  // 0 times 0 has none left. In column 1 the relative errors are 0.1 / 3 and 0.2 / 2, which gives
  // 6 * sqrt(1/900 + 0.01).
  KRFarray_times_vector_Y(status, wo.out(), eo.out(), w.in(), e.in(), in({0, 2}), in({0.5, 0.2}));
  EXPECT_TRUE(close(wo.a, columns({{0, 0}, {6, 8}})));
  EXPECT_TRUE(close(eo.a, columns({{0.5, 0}, {6 * std::sqrt(1.0 / 900 + 0.01), 8 * std::sqrt(1.0 / 1600 + 0.01)}})));
  // Here the zero is in the array: 5 * 0 is 0, but its error is 5 * 0.1 = 0.5.
  KRFvector_times_array_X(status, wo.out(), eo.out(), in({2, 5}), in({0.2, 0.5}), w.in(), e.in());
  EXPECT_TRUE(close(wo.a, columns({{2, 0}, {6, 20}})));
  EXPECT_TRUE(close(eo.a, columns({{2 * std::sqrt(0.01 + 0.01), 0.5},
                                   {6 * std::sqrt(0.01 + 1.0 / 900), 20 * std::sqrt(0.01 + 1.0 / 1600)}})));
  // A zero numerator keeps the error e / v: 0.1 / 2 = 0.05. The divisors themselves are never zero
  // in this example.
  KRFarray_divide_vector_Y(status, wo.out(), eo.out(), w.in(), e.in(), in({2, 4}), in({0.2, 0.4}));
  EXPECT_TRUE(close(wo.a, columns({{0.5, 0}, {0.75, 1}})));
  EXPECT_TRUE(close(eo.a, columns({{0.5 * std::sqrt(0.01 + 0.01), 0.05},
                                   {0.75 * std::sqrt(1.0 / 900 + 0.01), std::sqrt(1.0 / 1600 + 0.01)}})));
  // One status goes through all three calls, so this also shows that zero operands are not treated
  // as failures.
  EXPECT_FALSE(failed(status));
}

// Every member against the rank-1 operations it stands for, bit for bit: along X column by column
// with the whole vector, along Y with the column's vector element repeated (or as a scalar for a
// plain vector).
struct Operands {
  Index nx, ny;
  // w and e hold nx * ny elements column after column; vx and evx have one element per row, vy and
  // evy one per column. The order of the members matters, because the tests fill them by position.
  Doubles w, e, vx, evx, vy, evy;
};

using Broadcast2 = std::function<void(KRTstatus&, MO, MO, const Operands&)>;
using Reference1 = std::function<void(Vec<double>, Vec<double>, const Operands&, Index column, KRTstatus&)>;

// The broadcast fills whole arrays in one call, while the reference fills a single column and is
// called once per column by the test.
struct Family {
  const char* name;
  Broadcast2 broadcast;
  Reference1 reference;
};

// A view of column i inside a, starting at element i * nx. The operands must outlive it, and i
// must be below ny, as nothing here checks it.
Vec<const double> col(const Operands& o, const Doubles& a, Index i) { return {a.data() + i * o.nx, o.nx}; }
M mat(const Operands& o, const Doubles& a) { return M(a.data(), {o.nx, o.ny}); }
// Stands in for the vector along Y: with nx = 6, element i comes back as six equal values, one for
// each row of column i. The result is a temporary, which lives until the end of the full
// expression and so through the call it is passed to.
Doubles repeat(const Operands& o, const Doubles& v, Index i) { return Doubles(static_cast<std::size_t>(o.nx), v[static_cast<std::size_t>(i)]); }

// Expands to eight Family initialisers separated by commas, without a trailing one, so it fits
// only inside a braced list. The operation name is pasted into the function names and the test
// names alike. Minus, divide and power depend on the order of the operands, so each vector-first
// or plain-first member has a reference with its operands in that same order. Plain vectors along
// Y go to the scalar operations with one element of vy, those with errors to the array operations
// with vy and evy repeated.
#define VX_FAMILY(op)                                                                                          \
  Family{"array_" #op "_vector_X",                                                                             \
         [](KRTstatus& s, MO wo, MO eo, const Operands& o) {                                                    \
           KRFarray_##op##_vector_X(s, wo, eo, mat(o, o.w), mat(o, o.e), o.vx, o.evx);                          \
         },                                                                                                     \
         [](Vec<double> w, Vec<double> e, const Operands& o, Index i, KRTstatus& s) {                           \
           KRFarray_##op##_d1(w, e, col(o, o.w, i), col(o, o.e, i), o.vx, o.evx, s);                            \
         }},                                                                                                    \
      Family{"vector_" #op "_array_X",                                                                         \
             [](KRTstatus& s, MO wo, MO eo, const Operands& o) {                                                \
               KRFvector_##op##_array_X(s, wo, eo, o.vx, o.evx, mat(o, o.w), mat(o, o.e));                      \
             },                                                                                                 \
             [](Vec<double> w, Vec<double> e, const Operands& o, Index i, KRTstatus& s) {                       \
               KRFarray_##op##_d1(w, e, o.vx, o.evx, col(o, o.w, i), col(o, o.e, i), s);                        \
             }},                                                                                                \
      Family{"array_" #op "_plain_X",                                                                          \
             [](KRTstatus& s, MO wo, MO eo, const Operands& o) {                                                \
               KRFarray_##op##_plain_X(s, wo, eo, mat(o, o.w), mat(o, o.e), o.vx);                              \
             },                                                                                                 \
             [](Vec<double> w, Vec<double> e, const Operands& o, Index i, KRTstatus& s) {                       \
               KRFarray_##op##_plain_d1(w, e, col(o, o.w, i), col(o, o.e, i), o.vx, s);                         \
             }},                                                                                                \
      Family{"plain_" #op "_array_X",                                                                          \
             [](KRTstatus& s, MO wo, MO eo, const Operands& o) {                                                \
               KRFplain_##op##_array_X(s, wo, eo, o.vx, mat(o, o.w), mat(o, o.e));                              \
             },                                                                                                 \
             [](Vec<double> w, Vec<double> e, const Operands& o, Index i, KRTstatus& s) {                       \
               KRFplain_##op##_array_d1(w, e, o.vx, col(o, o.w, i), col(o, o.e, i), s);                         \
             }},                                                                                                \
      Family{"array_" #op "_vector_Y",                                                                         \
             [](KRTstatus& s, MO wo, MO eo, const Operands& o) {                                                \
               KRFarray_##op##_vector_Y(s, wo, eo, mat(o, o.w), mat(o, o.e), o.vy, o.evy);                      \
             },                                                                                                 \
             [](Vec<double> w, Vec<double> e, const Operands& o, Index i, KRTstatus& s) {                       \
               KRFarray_##op##_d1(w, e, col(o, o.w, i), col(o, o.e, i), in(repeat(o, o.vy, i)), in(repeat(o, o.evy, i)), \
                                  s);                                                                           \
             }},                                                                                                \
      Family{"vector_" #op "_array_Y",                                                                         \
             [](KRTstatus& s, MO wo, MO eo, const Operands& o) {                                                \
               KRFvector_##op##_array_Y(s, wo, eo, o.vy, o.evy, mat(o, o.w), mat(o, o.e));                      \
             },                                                                                                 \
             [](Vec<double> w, Vec<double> e, const Operands& o, Index i, KRTstatus& s) {                       \
               KRFarray_##op##_d1(w, e, in(repeat(o, o.vy, i)), in(repeat(o, o.evy, i)), col(o, o.w, i), col(o, o.e, i), \
                                  s);                                                                           \
             }},                                                                                                \
      Family{"array_" #op "_plain_Y",                                                                          \
             [](KRTstatus& s, MO wo, MO eo, const Operands& o) {                                                \
               KRFarray_##op##_plain_Y(s, wo, eo, mat(o, o.w), mat(o, o.e), o.vy);                              \
             },                                                                                                 \
             [](Vec<double> w, Vec<double> e, const Operands& o, Index i, KRTstatus& s) {                       \
               KRFarray_##op##_scalar_d1(w, e, col(o, o.w, i), col(o, o.e, i), o.vy[static_cast<std::size_t>(i)], s); \
             }},                                                                                                \
      Family {                                                                                                 \
    "plain_" #op "_array_Y",                                                                                   \
        [](KRTstatus& s, MO wo, MO eo, const Operands& o) {                                                     \
          KRFplain_##op##_array_Y(s, wo, eo, o.vy, mat(o, o.w), mat(o, o.e));                                   \
        },                                                                                                      \
        [](Vec<double> w, Vec<double> e, const Operands& o, Index i, KRTstatus& s) {                            \
          KRFscalar_##op##_array_d1(w, e, o.vy[static_cast<std::size_t>(i)], col(o, o.w, i), col(o, o.e, i), s); \
        }                                                                                                       \
  }

// Five operations with eight members each give forty families.
const Family kFamilies[] = {VX_FAMILY(plus), VX_FAMILY(minus), VX_FAMILY(times), VX_FAMILY(divide),
                            VX_FAMILY(power)};

// Every family goes through two tests: equality with its reference, and silence after an earlier
// error.
class BroadcastTwinTest : public ::testing::TestWithParam<Family> {};

TEST_P(BroadcastTwinTest, GivesTheBitsOfTheRankOneOperationsItStandsFor) {
  const Family& f = GetParam();
  // The extents differ so that exchanging rows and columns cannot go unnoticed: a vector along X
  // has 6 elements and one along Y has 5.
  const Index nx = 6, ny = 5;
  const auto n = static_cast<std::size_t>(nx * ny);
  // Filled in member order: w and e with 30 values each, then vx and evx with 6, then vy and evy
  // with 5.
  const Operands o{nx,
                   ny,
                   mixed_values(n, 11),
                   mixed_values(n, 12),
                   mixed_values(static_cast<std::size_t>(nx), 13),
                   mixed_values(static_cast<std::size_t>(nx), 14),
                   mixed_values(static_cast<std::size_t>(ny), 15),
                   mixed_values(static_cast<std::size_t>(ny), 16)};
  Array2 wo(nx, ny, kUntouched), eo(nx, ny, kUntouched), wr(nx, ny, kUntouched), er(nx, ny, kUntouched);
  KRTstatus status;
  f.broadcast(status, wo.out(), eo.out(), o);
  // The reference builds its arrays one column at a time, in storage order, and reports into the
  // same status as the broadcast, so the checks on status and messages below cover both.
  for (Index i = 0; i < ny; ++i) f.reference(wr.out().column(i), er.out().column(i), o, i, status);
  // Bits are compared rather than values within a tolerance: a broadcast that orders its
  // arithmetic differently and rounds differently in the last place fails here.
  EXPECT_TRUE(same_bits(wo.a, wr.a)) << "values";
  EXPECT_TRUE(same_bits(eo.a, er.a)) << "errors";
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_P(BroadcastTwinTest, AnEarlierErrorLetsNothingBeWritten) {
  const Family& f = GetParam();
  // The same operands serve members along X and along Y: vx has the 2 elements of a column and vy
  // one for each of the 3 columns. No length check has a reason to speak, which leaves the status
  // as the only cause for not writing.
  const Operands o{2, 3, Doubles(6, 1.0), Doubles(6, 0.1), {1, 2}, {0.1, 0.2}, {1, 2, 3}, {0.1, 0.2, 0.3}};
  Array2 wo(2, 3, kUntouched), eo(2, 3, kUntouched);
  // The status has failed before the call, so the results must keep the contents they were created
  // with.
  KRTstatus status = failed_status();
  f.broadcast(status, wo.out(), eo.out(), o);
  EXPECT_TRUE(all_untouched(wo.a));
  EXPECT_TRUE(all_untouched(eo.a));
  EXPECT_TRUE(printed().empty());  // all lengths right: no message
}

// Runs both tests above for each of the forty families.
INSTANTIATE_TEST_SUITE_P(AllMembers, BroadcastTwinTest, ::testing::ValuesIn(kFamilies), name_of);

// Messages.
const std::string kOut = E("lengths of output arrays passed incompatible for array operation");
// In these texts w1 and w2 mean the first and second operand of the call, not array and vector: a
// vector with errors too short gives kW1 when it comes first and kW2 when it comes second.
const std::string kW1 = E("lengths of input arrays (w1) passed incompatible for array operation");
// The strings are compared whole with what was printed, so small differences in wording between
// them are significant.
const std::string kIO = E("lengths of input/output arrays incompatible for array operation");
const std::string kW1W2 = E("lengths of input arrays (w1,w2) passed incompatible for array operation");
const std::string kW2 = E("lengths of input arrays (w2) incompatible for array operation");
// Expected along Y when the values and the errors of the array differ in shape.
const std::string k2D = E("lengths of 2D input arrays incompatible for array operation");
// The two spaces before "passed" belong to the message and must stay.
const std::string kVecY = E("lengths of input arrays  passed incompatible for array operation");
// Expected along Y when only the vector and its own errors disagree.
const std::string kVecErr = E("lengths of 1D input vector arrays passed incompatible for array operation");

/// Arrays of any shapes and one call on them; the results start untouched.
struct Arrays {
  // Declared before the arrays because their initialisers use both extents. A case that needs
  // other shapes replaces the arrays, not these numbers.
  Index nx = 2, ny = 3;
  Array2 wo{nx, ny, kUntouched}, eo{nx, ny, kUntouched}, w{nx, ny, 2.0}, e{nx, ny, 0.1};
  // Empty until a case sets them; the matching length is 2 along X and 3 along Y.
  Doubles v, ev;
};

// One row of the table below: arrange alters a fresh Arrays, call then takes the views and makes
// one call, and want lists the exact lines in order. An empty want also means that the status must
// not fail.
struct MessageCase {
  const char* name;
  std::function<void(Arrays&)> arrange;  // changes shapes or vectors
  std::function<void(KRTstatus&, Arrays&)> call;
  Lines want;
};

// Only the length matters in these cases, so every element is the same.
auto vec_of(Index n) { return Doubles(static_cast<std::size_t>(n), 3.0); }

// Unless a case says otherwise, the arrays are 2 by 3. A vector of 3 along X therefore fails in
// each of three columns, giving three messages. With the vector as first operand each column gives
// two, since the results are compared with the first operand as well. The message strings must be
// defined above this table: objects in one source file are initialised from top to bottom, and the
// table copies them.
const MessageCase kMessageCases[] = {
    // Along X, vector with errors: the rank-1 messages of every column.
    {"array_vector_X_long_vector",
     [](Arrays& s) { s.v = s.ev = vec_of(3); },
     [](KRTstatus& st, Arrays& s) { KRFarray_plus_vector_X(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     repeated({kW1W2}, 3)},
    {"vector_array_X_long_vector",
     [](Arrays& s) { s.v = s.ev = vec_of(3); },
     [](KRTstatus& st, Arrays& s) { KRFvector_plus_array_X(st, s.wo.out(), s.eo.out(), s.v, s.ev, s.w.in(), s.e.in()); },
     repeated({kIO, kW1W2}, 3)},
    {"array_vector_X_short_errors",
     [](Arrays& s) {
       // The vector fits the columns and only its errors are too short, so the second operand
       // disagrees with itself, once per column.
       s.v = vec_of(2);
       s.ev = vec_of(1);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_times_vector_X(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     repeated({kW2}, 3)},
    {"vector_array_X_short_errors",
     [](Arrays& s) {
       // The same lengths as in the case before, but the vector now comes first and the message
       // names w1.
       s.v = vec_of(2);
       s.ev = vec_of(1);
     },
     [](KRTstatus& st, Arrays& s) { KRFvector_divide_array_X(st, s.wo.out(), s.eo.out(), s.v, s.ev, s.w.in(), s.e.in()); },
     repeated({kW1}, 3)},
    // Along X, plain vector: the rank-1 check of the first column, once.
    {"array_plain_X_long",
     [](Arrays& s) { s.v = vec_of(3); },
     [](KRTstatus& st, Arrays& s) { KRFarray_plus_plain_X(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v); },
     {kW1W2}},
    {"plain_array_X_short",
     [](Arrays& s) { s.v = vec_of(1); },
     [](KRTstatus& st, Arrays& s) { KRFplain_power_array_X(st, s.wo.out(), s.eo.out(), s.v, s.w.in(), s.e.in()); },
     {kW1W2}},
    {"array_plain_X_longer_error_columns",
     [](Arrays& s) {
       // The error columns have 3 elements against 2 in the values. The other lengths agree, which
       // leaves one message.
       s.v = vec_of(2);
       s.eo = Array2(3, 3, kUntouched);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_minus_plain_X(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v); },
     {kOut}},
    // Along X with no spectra: nothing, whatever the vector.
    {"array_vector_X_no_columns",
     [](Arrays& s) {
       // Lengths 5 and 1 would fail in any column of two elements, but the checks belong to the
       // columns and there are none.
       s.wo = s.eo = s.w = s.e = Array2(2, 0, 0.0);
       s.v = vec_of(5);
       s.ev = vec_of(1);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_plus_vector_X(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     {}},
    {"plain_array_X_no_columns",
     [](Arrays& s) {
       // The plain form checks the first column only, and without a first column the vector of 5
       // goes unnoticed as well.
       s.wo = s.eo = s.w = s.e = Array2(2, 0, 0.0);
       s.v = vec_of(5);
     },
     [](KRTstatus& st, Arrays& s) { KRFplain_plus_array_X(st, s.wo.out(), s.eo.out(), s.v, s.w.in(), s.e.in()); },
     {}},
    // Along Y: each comparison once.
    {"array_vector_Y_long_vector",
     [](Arrays& s) { s.v = s.ev = vec_of(4); },
     [](KRTstatus& st, Arrays& s) { KRFarray_plus_vector_Y(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     {kVecY}},
    {"array_vector_Y_short_errors",
     [](Arrays& s) {
       // The vector matches the three columns, so the comparisons before it pass and the one with
       // its errors is reached.
       s.v = vec_of(3);
       s.ev = vec_of(2);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_plus_vector_Y(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     {kVecErr}},
    {"vector_array_Y_long_vector_short_errors",  // the errors are compared only after the rest passed
     [](Arrays& s) {
       // The 4 elements already disagree with the three columns, so the missing errors bring no
       // second message.
       s.v = vec_of(4);
       s.ev = vec_of(2);
     },
     [](KRTstatus& st, Arrays& s) { KRFvector_times_array_Y(st, s.wo.out(), s.eo.out(), s.v, s.ev, s.w.in(), s.e.in()); },
     {kVecY}},
    {"array_plain_Y_all_three",
     [](Arrays& s) {
       // Three independent disagreements with the 2 by 3 values: the errors are 3 by 2, the
       // results 2 by 2, and the vector has 2 elements for three columns. One failed comparison
       // does not stop the next. The two results agree with each other, so kOut is absent.
       s.e = Array2(3, 2, 0.1);
       s.wo = s.eo = Array2(2, 2, kUntouched);
       s.v = vec_of(2);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_divide_plain_Y(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v); },
     {k2D, kIO, kVecY}},
    {"array_plain_Y_other_error_shape",
     [](Arrays& s) {
       // Both results have six elements, so this is refused for its shape and not for its size.
       s.eo = Array2(3, 2, kUntouched);
       s.v = vec_of(3);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_divide_plain_Y(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v); },
     {kOut}},
    {"plain_array_Y_transposed_errors",
     [](Arrays& s) {
       // The transposed errors also have six elements; comparing sizes alone would let them
       // through.
       s.e = Array2(3, 2, 0.1);
       s.v = vec_of(3);
     },
     [](KRTstatus& st, Arrays& s) { KRFplain_minus_array_Y(st, s.wo.out(), s.eo.out(), s.v, s.w.in(), s.e.in()); },
     {k2D}},
    {"array_vector_Y_no_columns_vector",
     [](Arrays& s) {
       // Unlike along X, the vector is compared with the number of columns itself, so 1 against 0
       // is an error even with nothing to compute.
       s.wo = s.eo = s.w = s.e = Array2(2, 0, 0.0);
       s.v = s.ev = vec_of(1);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_minus_vector_Y(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     {kVecY}},
    {"array_vector_Y_no_columns_no_vector",
     [](Arrays& s) {
       // An empty vector matches zero columns, and the call succeeds without doing anything.
       s.wo = s.eo = s.w = s.e = Array2(2, 0, 0.0);
       s.v = s.ev = {};
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_minus_vector_Y(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     {}},
    // Power with a vector with errors along Y also runs the rank-1 check on every row.
    {"array_power_vector_Y_error_rows_too_long",
     [](Arrays& s) {
       // Each row of the errors has 4 elements against 3 in the values, and the message comes once
       // for each of the two rows.
       s.v = s.ev = vec_of(3);
       s.eo = Array2(2, 4, kUntouched);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_power_vector_Y(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     repeated({kOut}, 2)},
    {"vector_power_array_Y_error_rows_too_long",
     [](Arrays& s) {
       // The order of the operands makes no difference to this check: two rows, two messages.
       s.v = s.ev = vec_of(3);
       s.eo = Array2(2, 4, kUntouched);
     },
     [](KRTstatus& st, Arrays& s) { KRFvector_power_array_Y(st, s.wo.out(), s.eo.out(), s.v, s.ev, s.w.in(), s.e.in()); },
     repeated({kOut}, 2)},
    // Elsewhere along Y a wrong shape of Eout is refused once.
    {"array_plus_vector_Y_error_rows_too_long",
     [](Arrays& s) {
       // The same shapes as in the two power cases, with one message instead of one per row.
       s.v = s.ev = vec_of(3);
       s.eo = Array2(2, 4, kUntouched);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_plus_vector_Y(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     {kOut}},
    {"array_power_vector_Y_error_columns_too_short",
     [](Arrays& s) {
       // The rows of the errors have the right length of 3 here and only their number is wrong, so
       // even power reports it once.
       s.v = s.ev = vec_of(3);
       s.eo = Array2(1, 3, kUntouched);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_power_vector_Y(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     {kOut}},
    // Along X the number of columns of the results and of the errors is compared before any column.
    {"array_vector_X_fewer_output_columns",
     [](Arrays& s) {
       // Columns and vector have the right length, and only the number of columns differs, 2
       // against 3. It is reported once, not per column.
       s.v = s.ev = vec_of(2);
       s.wo = s.eo = Array2(2, 2, kUntouched);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_times_vector_X(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     {kIO}},
    {"array_vector_X_fewer_error_columns",
     [](Arrays& s) {
       // Two comparisons fail in turn: the results against each other (3 columns and 1), then the
       // first operand's values against its errors (3 and 1).
       s.v = s.ev = vec_of(2);
       s.e = Array2(2, 1, 0.1);
       s.eo = Array2(2, 1, kUntouched);
     },
     [](KRTstatus& st, Arrays& s) { KRFarray_times_vector_X(st, s.wo.out(), s.eo.out(), s.w.in(), s.e.in(), s.v, s.ev); },
     {kOut, kW1}},
    {"vector_array_X_fewer_error_columns",
     [](Arrays& s) {
       // The array is the second operand here, so its missing error column is reported with w2.
       s.v = s.ev = vec_of(2);
       s.e = Array2(2, 2, 0.1);
     },
     [](KRTstatus& st, Arrays& s) { KRFvector_power_array_X(st, s.wo.out(), s.eo.out(), s.v, s.ev, s.w.in(), s.e.in()); },
     {kW2}},
    {"plain_array_X_more_output_columns",
     [](Arrays& s) {
       // Surplus result columns are refused just like missing ones. Both results have four, so
       // they agree with each other and only kIO appears.
       s.v = vec_of(2);
       s.wo = s.eo = Array2(2, 4, kUntouched);
     },
     [](KRTstatus& st, Arrays& s) { KRFplain_times_array_X(st, s.wo.out(), s.eo.out(), s.v, s.w.in(), s.e.in()); },
     {kIO}},
};

class BroadcastMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(BroadcastMessageTest, AddsTheMessagesInOrderAndWritesNothingOnFailure) {
  const MessageCase& c = GetParam();
  Arrays s;
  // Must come before the call, which takes its views from whatever arrays are in place by then.
  c.arrange(s);
  KRTstatus status;
  c.call(status, s);
  // Compares the number and order of the lines as well as their text.
  EXPECT_EQ(printed(), c.want);
  // The status has to fail exactly when a message is expected.
  EXPECT_EQ(failed(status), !c.want.empty());
  // The cases that expect no message have arrays without columns, so nothing is written there
  // either. A successful case with columns would not fit this test, as its results would change.
  EXPECT_TRUE(all_untouched(s.wo.a));
  EXPECT_TRUE(all_untouched(s.eo.a));
}

INSTANTIATE_TEST_SUITE_P(Broadcasts, BroadcastMessageTest, ::testing::ValuesIn(kMessageCases), name_of);

// The same failed status goes into every call. What is printed shows which checks run before the
// status is looked at and which only after it.
TEST(BroadcastStatus, EarlierErrorChecksStillRunWhereTheyComeFirst) {
  const Array2 w(2, 3, 2.0), e(2, 3, 0.1);
  Array2 wo(2, 3, kUntouched), eo(2, 3, kUntouched);
  // Three elements are too many for the columns of two, so this vector is wrong for both calls
  // along X.
  const Doubles long_v = vec_of(3);
  KRTstatus status = failed_status();
  // Vector with errors along X: the checks of every column.
  KRFarray_minus_vector_X(status, wo.out(), eo.out(), w.in(), e.in(), long_v, long_v);
  // Each look at the printed lines expects only those of the calls since the previous look.
  EXPECT_EQ(printed(), repeated({kW1W2}, 3));
  // Plain along X: those of the first column.
  KRFarray_minus_plain_X(status, wo.out(), eo.out(), w.in(), e.in(), long_v);
  EXPECT_EQ(printed(), Lines{kW1W2});
  // Along Y: the first three comparisons, but not the one of the vector's errors.
  KRFvector_plus_array_Y(status, wo.out(), eo.out(), in(vec_of(3)), in(vec_of(1)), w.in(), e.in());
  // Three elements fit the three columns. The single error would give kVecErr with a good status,
  // as in array_vector_Y_short_errors, but after an earlier failure that comparison is not made.
  EXPECT_TRUE(printed().empty());
  KRFvector_plus_array_Y(status, wo.out(), eo.out(), in(vec_of(2)), in(vec_of(1)), w.in(), e.in());
  // Two elements for three columns fail one of the early comparisons, which reports in spite of
  // the failed status.
  EXPECT_EQ(printed(), Lines{kVecY});
  // Covers all four calls above, since they share these results.
  EXPECT_TRUE(all_untouched(wo.a));
  EXPECT_TRUE(all_untouched(eo.a));
}

TEST(BroadcastSections, VectorsMayBeStridedSections) {
  // The vector is row 0 of a 2-by-3 array (spacing 2), against a contiguous copy.
  const Doubles grid = columns({{1, 9}, {2, 9}, {3, 9}}), errs = columns({{.1, 9}, {.2, 9}, {.3, 9}});
  // Row 0 is elements 0, 2 and 4 of the storage: 1, 2, 3. The 9s lie between them, so code that
  // ignored the spacing would read 1, 9, 2 and give other results.
  const Vec<const double> v = M(grid.data(), {2, 3}).row(0), ev = M(errs.data(), {2, 3}).row(0);
  const Array2 w(3, 2, columns({{1, 2, 3}, {4, 5, 6}})), e(3, 2, 0.5);
  Array2 wo(3, 2, 0.0), eo(3, 2, 0.0), wr(3, 2, 0.0), er(3, 2, 0.0);
  KRTstatus status;
  KRFarray_divide_vector_X(status, wo.out(), eo.out(), w.in(), e.in(), v, ev);
  // The same call with the same numbers stored without gaps gives the expected bits.
  KRFarray_divide_vector_X(status, wr.out(), er.out(), w.in(), e.in(), in({1, 2, 3}), in({.1, .2, .3}));
  EXPECT_TRUE(same_bits(wo.a, wr.a));
  EXPECT_TRUE(same_bits(eo.a, er.a));
  // Repeated with a plain vector, which has its own entry point and takes no errors for the
  // vector.
  KRFplain_times_array_X(status, wo.out(), eo.out(), v, w.in(), e.in());
  KRFplain_times_array_X(status, wr.out(), er.out(), in({1, 2, 3}), w.in(), e.in());
  EXPECT_TRUE(same_bits(wo.a, wr.a));
  EXPECT_TRUE(same_bits(eo.a, er.a));
  EXPECT_FALSE(failed(status));
}

}  // namespace
}  // namespace vx::test
