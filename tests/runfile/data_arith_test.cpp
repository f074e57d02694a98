// Arithmetic of data objects: how the datasets of two operands pair and which operand lends the
// result its workspace, bridge and labels (the structure code), where a refusal stops, a number on
// either side, and the functions and x-derivatives dataset by dataset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "runfile/arith_support.hpp"
#include "runfile/data_arith.hpp"
#include "runfile/data_support.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::Lines;
using test::near;
using test::printed;
using test::Rows;
using test::rows_of;
using test::Texts;
using test::texts_of;
using test::values_of;
using test::data_arith::data_with;
using test::data_arith::is_default;
using test::data_arith::rows_at;
using test::data_arith::structure_of;
using test::data_arith::used_result;

using D = KRTdataset_2d;
using Datasets = std::vector<D>;

// The operands' errors, so that every error of a difference is 5.
constexpr double kError1 = 3, kError2 = 4;
// The title "first" here and "second" in rhs are what the tests later read from a result to see
// whose labels it took. The helpers otherwise differ just in their error, 3 against 4.
D lhs(const Doubles& y, const Rows& signal, const Doubles& x = test::data_arith::kX) {
  return rows_at(y, signal, kError1, "first", x);
}
D rhs(const Doubles& y, const Rows& signal, const Doubles& x = test::data_arith::kX) {
  return rows_at(y, signal, kError2, "second", x);
}

// Three rows at y 1, 2, 3.
const Doubles kY3{1, 2, 3};
// Each row holds its y and ten times its y, so a result row that came from the wrong source row
// shows in the numbers.
const Rows kThree{{1, 10}, {2, 20}, {3, 30}};

/// One pairing case of two data objects, computed as first minus second.
struct Pairing {
  // Appended to the expectations, because a loop over cases would otherwise not say which one
  // failed.
  const char* what;
  Datasets first, second;
  // 1 for the first operand, 2 for the second. The tests choose the expected lender and the
  // expected title from it.
  std::int32_t code;         // the operand that lends structure and labels
  // Outer index is the result dataset, then row, then column. Its size is also the expected number
  // of result datasets.
  std::vector<Rows> signal;  // of each result dataset
  Doubles y;                 // of every result dataset
  // True where one operand has one row and the other has several. The full form spreads that row
  // over the others, while the simple form refuses the pair.
  bool single_row;           // a case the simple variant does not know
};

// Expected signals are first minus second. A single row is reused for each row of the other
// operand: 100 - 1 = 99 and 200 - 10 = 190, then 100 - 2 = 98 and 200 - 20 = 180. Its own y of 7
// need not match and does not reach the result. One dataset with many pairs row j with dataset j,
// so row 2 gives 2 - 300 = -298 and 20 - 400 = -380, and the result is again one dataset of three
// rows, whichever side held the many.
std::vector<Pairing> pairings() {
  return {
      {"a single row first", {lhs({7}, {{100, 200}})}, {rhs(kY3, kThree)}, 2,
       {{{99, 190}, {98, 180}, {97, 170}}}, kY3, true},
      {"a single row second", {lhs(kY3, kThree)}, {rhs({7}, {{100, 200}})}, 1,
       {{{-99, -190}, {-98, -180}, {-97, -170}}}, kY3, true},
      {"rows with rows", {lhs(kY3, kThree)}, {rhs(kY3, {{1, 1}, {1, 1}, {1, 1}})}, 1,
       {{{0, 9}, {1, 19}, {2, 29}}}, kY3, false},
      {"two single rows at one y", {lhs({7}, {{100, 200}})}, {rhs({7}, {{1, 2}})}, 1, {{{99, 198}}}, {7}, false},
      {"dataset i with dataset i",
       {lhs({1}, {{10, 20}}), lhs({1}, {{30, 40}}), lhs({1}, {{50, 60}})},
       {rhs({1}, {{1, 2}}), rhs({1}, {{3, 4}}), rhs({1}, {{5, 6}})}, 1,
       {{{9, 18}}, {{27, 36}}, {{45, 54}}}, {1}, false},
      {"one dataset with many", {lhs(kY3, kThree)},
       {rhs({1}, {{100, 200}}), rhs({2}, {{300, 400}}), rhs({3}, {{500, 600}})}, 1,
       {{{-99, -190}, {-298, -380}, {-497, -570}}}, kY3, false},
      {"many datasets with one", {lhs({1}, {{100, 200}}), lhs({2}, {{300, 400}}), lhs({3}, {{500, 600}})},
       {rhs(kY3, kThree)}, 2, {{{99, 190}, {298, 380}, {497, 570}}}, kY3, false},
  };
}

class DataArithTest : public testing::StandinTest {};

// Runs each pairing through the full difference and checks the result at three levels: validity
// and base, the structure taken from the lender, then the numbers and title of each dataset.
TEST_F(DataArithTest, DatasetsPairByCaseAndTheCodeNamesTheStructure) {
  for (const Pairing& c : pairings()) {
    const KRTdata first = data_with(c.first, 11), second = data_with(c.second, 21);
    KRTdata result = used_result();  // what it held goes
    // -1 is none of the codes the tests expect (0, 1 or 2), so a match below shows that the call
    // wrote it.
    std::int32_t code = -1;
    KRTstatus s;
    KRFminus_data(result, first, second, code, s);
    EXPECT_EQ(printed(), Lines{}) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_TRUE(KRFvalid(result)) << c.what;
    EXPECT_EQ(result.base.entry_name.trimmed(), "unknown") << c.what;  // never an operand's base
    // The lender follows from the expected code, not the returned one, so a wrong code cannot pick
    // its own matching operand.
    const KRTdata& lender = c.code == 1 ? first : second;
    EXPECT_EQ(structure_of(result), structure_of(lender)) << c.what;
    // Equal structure alone would also hold if the result shared the operand's array. Comparing
    // the addresses shows that the result has storage of its own.
    EXPECT_NE(result.workspace.work_no.data(), lender.workspace.work_no.data()) << c.what << ": a copy";
    // An assertion, not an expectation, since the loop below indexes the result by the expected
    // count. A mismatch ends the whole test, so later pairings do not run.
    ASSERT_EQ(result.datasets.size(), static_cast<Index>(c.signal.size())) << c.what;
    for (std::size_t i = 0; i < c.signal.size(); ++i) {
      const D& r = result.datasets.flat()[i];
      EXPECT_TRUE(KRFvalid(r)) << c.what << " " << i;
      EXPECT_EQ(test::values_of(r.y), c.y) << c.what << " " << i;
      // The title must come from the same operand as the structure, so code 2 goes with "second".
      EXPECT_EQ(texts_of(r.title), Texts{c.code == 1 ? "first" : "second"}) << c.what << " " << i;
      const Rows got = rows_of(r.signal);
      ASSERT_EQ(got.size(), c.signal[i].size()) << c.what << " " << i;
      for (std::size_t j = 0; j < got.size(); ++j) EXPECT_TRUE(near(got[j], c.signal[i][j])) << c.what << " " << i;
      // Independent errors add in quadrature, here sqrt(3 * 3 + 4 * 4) = 5. It holds in the spread
      // cases too, where the single row brings its error to each result row.
      for (const Doubles& e : rows_of(r.error)) EXPECT_TRUE(near(e, Doubles(e.size(), 5.0))) << c.what << " " << i;
    }
  }
}

// Uses the full sum as the reference for the simple one. They must agree wherever the simple form
// accepts the pair, and differ just in the single row cases, which it refuses over one y value
// against three.
TEST_F(DataArithTest, TheSimpleSumKnowsNoSingleRowCase) {
  for (const Pairing& c : pairings()) {
    const KRTdata first = data_with(c.first, 11), second = data_with(c.second, 21);
    KRTdata full, simple;
    std::int32_t code = 0;
    // One status for each call, so that a refusal in the simple sum cannot be mistaken for one in
    // the full sum.
    KRTstatus sf, s;
    KRFplus_data(full, first, second, code, sf);
    EXPECT_FALSE(failed(sf)) << c.what;
    KRFplus_data_simple(simple, first, second, s);
    if (c.single_row) {
      // The list covers the lines of both calls, so this also shows that the full sum printed
      // nothing for the same operands.
      EXPECT_EQ(printed(), Lines{E("no. of y array elements incompatible(setup_binary_op_dataset_2d)")}) << c.what;
      EXPECT_FALSE(KRFvalid(simple)) << c.what;
      EXPECT_FALSE(KRFvalid(simple.workspace)) << c.what;
    } else {
      // The same sum and the same lender, the second operand's for many datasets with one included.
      EXPECT_EQ(printed(), Lines{}) << c.what;
      EXPECT_TRUE(KRFvalid(simple)) << c.what;
      EXPECT_EQ(values_of(simple), values_of(full)) << c.what;
      // The simple form returns no code, so its lender is judged by the structure alone, against
      // the code expected of the full form.
      EXPECT_EQ(structure_of(simple), structure_of(c.code == 1 ? first : second)) << c.what;
    }
  }
}

// An unmatched count is not treated as an error: the status stays good and nothing is printed. A
// caller can recognise it by code 0 and the default result.
TEST_F(DataArithTest, CountsFittingNoCaseGiveTheDefaultWithoutAMessage) {
  // Builds n equal datasets of one row each. With shapes, x and y alike throughout, the counts are
  // the one thing that can keep the operands from pairing.
  const auto copies = [](std::size_t n, double v) { return Datasets(n, lhs({1}, {{v, v}})); };
  // Neither equal nor one against several, except 0 with 0, which is equal but has nothing to
  // compute. 1 with 0 and 0 with 1 show that one against many does not stretch to none.
  const std::pair<std::size_t, std::size_t> counts[] = {{2, 3}, {3, 2}, {0, 0}, {0, 1}, {1, 0}};
  for (const auto& [n1, n2] : counts) {
    const std::string what = std::to_string(n1) + " with " + std::to_string(n2);
    const KRTdata first = data_with(copies(n1, 1), 11), second = data_with(copies(n2, 2), 21);
    // Both start from a used object, so a default afterwards means the call cleared it and did not
    // merely leave it alone.
    KRTdata result = used_result(), simple = used_result();
    std::int32_t code = 1;  // the caller's value does not survive
    KRTstatus s;
    KRFplus_data(result, first, second, code, s);
    KRFplus_data_simple(simple, first, second, s);
    EXPECT_EQ(printed(), Lines{}) << what;
    EXPECT_FALSE(failed(s)) << what;
    EXPECT_EQ(code, 0) << what;
    EXPECT_TRUE(is_default(result)) << what;
    EXPECT_TRUE(is_default(simple)) << what;
  }
}

// A refusal part way must leave the object as a whole invalid, with code 0 and no workspace or
// bridge, while the datasets finished earlier keep their values.
TEST_F(DataArithTest, ARefusalStopsAtItsDataset) {
  struct Refusal {
    const char* what;
    Datasets first, second;
    std::string message;
    // The array gets its full length before the first pair is computed: 3 when pair 2 of 3 fails,
    // and 1 where the result would be a single dataset.
    std::size_t datasets;  // allocated in the result
    // Its length doubles as the index of the dataset that failed: empty means dataset 0, one row
    // means dataset 1.
    Rows computed;         // the first row of each result dataset made before the failure
  };
  // The operands agree up to the property named in the message. In the histogram case, two y
  // values over one row are bin boundaries, while the other operand has one y for its one row, so
  // the row counts match and the flags do not. In the last case pair 1 gives 10 - 1 = 9 and 20 - 2
  // = 18 before pair 2 meets x of 0, 1, 3.
  const Refusal cases[] = {
      {"two single rows at different y", {lhs({7}, {{1, 2}})}, {rhs({8}, {{1, 2}})},
       "y array elements incompatible(setup_binary_op_dataset_2d)", 1, {}},
      {"a single row beside one row of histogram y", {lhs({7}, {{1, 2}})}, {rhs({1, 2}, {{1, 2}})},
       "y histogram flags incompatible(setup_binary_common_dataset_2d)", 1, {}},
      {"one y value over two rows", {lhs({1, 2}, {{1, 2}, {3, 4}})}, {rhs(kY3, kThree)},
       "no. of y array elements incompatible(setup_binary_op_dataset_2d)", 1, {}},
      {"fewer datasets than rows", {lhs(kY3, kThree)}, {rhs({1}, {{1, 2}}), rhs({2}, {{1, 2}})},
       "length of dataset_2d array must be size of dataset_2d%y", 1, {}},
      {"pair 2 of 3 on another x", {lhs({1}, {{10, 20}}), lhs({1}, {{30, 40}}), lhs({1}, {{50, 60}})},
       {rhs({1}, {{1, 2}}), rhs({1}, {{3, 4}}, {0, 1, 3}), rhs({1}, {{5, 6}})},
       "x array elements incompatible(setup_binary_op_dataset_2d)", 3, {{9, 18}}},
  };
  for (const Refusal& c : cases) {
    KRTdata first = data_with(c.first, 11);
    const KRTdata second = data_with(c.second, 21);
    // Just the "one y value over two rows" case has two rows in its first operand, so the count
    // singles it out. A new case with two rows there would be altered as well.
    if (c.first.front().ny() == 2) {
      // One value of y over two rows, which no dataset check lets through: not taken for a single
      // row, so the plain form meets it.
      PtrArray<double, 1>& y = first.datasets.flat()[0].y;
      KRTstatus scratch;
      // Shortens y to one element while the signal keeps its two rows. This is done after
      // data_with has built the object, which is why first is not const here.
      KRFreallocDims_ext_d1(y, 1, false, scratch);
      y.flat()[0] = 7;
    }
    KRTdata result = used_result();
    std::int32_t code = 1;
    KRTstatus s;
    KRFminus_data(result, first, second, code, s);
    EXPECT_EQ(printed(), Lines{test::shown(c.message)}) << c.what;
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_FALSE(KRFvalid(result)) << c.what;
    EXPECT_EQ(result.base.entry_name.trimmed(), "unknown") << c.what;
    EXPECT_FALSE(KRFvalid(result.workspace) || result.workspace.work_no.associated()) << c.what;
    EXPECT_FALSE(KRFvalid(result.bridge) || result.bridge.ws_bridge.work_no.associated()) << c.what;
    // Guards the indexing below, which needs at least one dataset more than were computed.
    ASSERT_EQ(result.datasets.size(), static_cast<Index>(c.datasets)) << c.what;
    // Those made before stay computed, the failing one is not valid, those after it never started.
    const std::span<const D> got = result.datasets.flat();
    for (std::size_t i = 0; i < c.computed.size(); ++i) {
      EXPECT_TRUE(KRFvalid(got[i])) << c.what << " " << i;
      EXPECT_TRUE(near(rows_of(got[i].signal).front(), c.computed[i])) << c.what << " " << i;
    }
    EXPECT_FALSE(KRFvalid(got[c.computed.size()])) << c.what;
    // Has work just in the three pair case, where dataset 2 must be neither valid nor allocated.
    // With a single dataset the loop is empty.
    for (std::size_t i = c.computed.size() + 1; i < got.size(); ++i)
      EXPECT_FALSE(KRFvalid(got[i]) || got[i].signal.associated()) << c.what << " " << i;
  }
}

/// A one-operand form under a name.
struct OneOperand {
  const char* what;
  // std::function lets lambdas that fix the number and plain function pointers sit in one list
  // with one call shape.
  std::function<void(KRTdata& result, const KRTdata& d, KRTstatus& status)> apply;
};

/// The number forms with their results on a value v of error e.
struct NumberForm {
  OneOperand form;
  double (*value)(double v);
  // First order propagation, the slope at v times e. For 2 / d at v = 4 and e = 0.5 the value is
  // 0.5 and the error 2 * 0.5 / 16 = 0.0625; for d ^ 2 they are 16 and 2 * 4 * 0.5 = 4. The
  // formulas take no absolute value, so an operand used with them must be positive, or d ^ 2 would
  // expect a negative error.
  double (*error)(double v, double e);
};

const double kLn2 = std::numbers::ln2;

const std::vector<NumberForm>& number_forms() {
  // Built on the first call and kept, so the returned reference stays valid for the callers that
  // loop over it.
  static const std::vector<NumberForm> forms{
      {{"d + 10", [](auto& r, const auto& d, auto& s) { KRFplus_data_scalar(r, d, 10, s); }},
       [](double v) { return v + 10; }, [](double, double e) { return e; }},
      {{"10 + d", [](auto& r, const auto& d, auto& s) { KRFplus_scalar_data(r, 10, d, s); }},
       [](double v) { return 10 + v; }, [](double, double e) { return e; }},
      {{"d - 10", [](auto& r, const auto& d, auto& s) { KRFminus_data_scalar(r, d, 10, s); }},
       [](double v) { return v - 10; }, [](double, double e) { return e; }},
      {{"10 - d", [](auto& r, const auto& d, auto& s) { KRFminus_scalar_data(r, 10, d, s); }},
       [](double v) { return 10 - v; }, [](double, double e) { return e; }},
      {{"d * 2", [](auto& r, const auto& d, auto& s) { KRFtimes_data_scalar(r, d, 2, s); }},
       [](double v) { return 2 * v; }, [](double, double e) { return 2 * e; }},
      {{"2 * d", [](auto& r, const auto& d, auto& s) { KRFtimes_scalar_data(r, 2, d, s); }},
       [](double v) { return 2 * v; }, [](double, double e) { return 2 * e; }},
      {{"d / 2", [](auto& r, const auto& d, auto& s) { KRFdivide_data_scalar(r, d, 2, s); }},
       [](double v) { return v / 2; }, [](double, double e) { return e / 2; }},
      {{"2 / d", [](auto& r, const auto& d, auto& s) { KRFdivide_scalar_data(r, 2, d, s); }},
       [](double v) { return 2 / v; }, [](double v, double e) { return 2 * e / (v * v); }},
      {{"d / 1", [](auto& r, const auto& d, auto& s) { KRFdivide_data_scalar(r, d, 1, s); }},
       [](double v) { return v; }, [](double, double e) { return e; }},
      {{"1 / d", [](auto& r, const auto& d, auto& s) { KRFdivide_scalar_data(r, 1, d, s); }},
       [](double v) { return 1 / v; }, [](double v, double e) { return e / (v * v); }},
      {{"d ^ 2", [](auto& r, const auto& d, auto& s) { KRFpower_data_scalar(r, d, 2, s); }},
       [](double v) { return v * v; }, [](double v, double e) { return 2 * v * e; }},
      {{"2 ^ d", [](auto& r, const auto& d, auto& s) { KRFpower_scalar_data(r, 2, d, s); }},
       [](double v) { return std::pow(2.0, v); }, [](double v, double e) { return std::pow(2.0, v) * kLn2 * e; }},
  };
  return forms;
}

/// The functions and x-derivatives beside the dataset routine each applies.
struct FunctionForm {
  const char* what;
  void (*data)(KRTdata&, const KRTdata&, KRTstatus&);
  // The same operation on a single dataset, used as the reference, so no expected numbers need to
  // be written out for the functions.
  void (*dataset)(D&, const D&, KRTstatus&);
};
constexpr FunctionForm kFunctions[] = {
    {"log", KRFlog_data, KRFlog_dataset_2d},       {"log10", KRFlog10_data, KRFlog10_dataset_2d},
    {"exp", KRFexp_data, KRFexp_dataset_2d},       {"sin", KRFsin_data, KRFsin_dataset_2d},
    {"cos", KRFcos_data, KRFcos_dataset_2d},       {"tan", KRFtan_data, KRFtan_dataset_2d},
    {"sinh", KRFsinh_data, KRFsinh_dataset_2d},    {"cosh", KRFcosh_data, KRFcosh_dataset_2d},
    {"tanh", KRFtanh_data, KRFtanh_dataset_2d},    {"deriv1x", KRFderiv1x_data, KRFderiv1x_dataset_2d},
    {"deriv2x", KRFderiv2x_data, KRFderiv2x_dataset_2d},
};

/// Every form of one data object.
std::vector<OneOperand> one_operand_forms() {
  // The number forms come first, then the functions, 23 in total. A form added to either table is
  // picked up here and so joins the tests of empty operands and earlier errors.
  std::vector<OneOperand> all;
  for (const NumberForm& f : number_forms()) all.push_back(f.form);
  for (const FunctionForm& f : kFunctions) all.push_back({f.what, f.data});
  return all;
}

TEST_F(DataArithTest, ANumberOnEitherSideMeetsEveryDataset) {
  // Two datasets of different shapes and errors; no value is zero.
  const KRTdata d = data_with({rows_at({1, 2}, {{4, 2}, {0.5, 8}}, 0.5, "operand"),
                               rows_at({5}, {{3, 1.5}}, 0.25, "operand")},
                              31);
  // Each form gets a fresh result and status, so nothing carries over from the one before.
  for (const NumberForm& f : number_forms()) {
    KRTdata result = used_result();
    KRTstatus s;
    f.form.apply(result, d, s);
    EXPECT_EQ(printed(), Lines{}) << f.form.what;
    EXPECT_TRUE(KRFvalid(result)) << f.form.what;
    EXPECT_EQ(result.base.entry_name.trimmed(), "unknown") << f.form.what;
    EXPECT_EQ(structure_of(result), structure_of(d)) << f.form.what;
    ASSERT_EQ(result.datasets.size(), 2) << f.form.what;
    for (std::size_t i = 0; i < 2; ++i) {
      const D& in = d.datasets.flat()[i];
      const D& r = result.datasets.flat()[i];
      EXPECT_TRUE(KRFvalid(r)) << f.form.what << " " << i;
      // The number acts on signal and error alone; x, y and title must come through unchanged.
      EXPECT_EQ(test::values_of(r.x), test::values_of(in.x)) << f.form.what << " " << i;
      EXPECT_EQ(test::values_of(r.y), test::values_of(in.y)) << f.form.what << " " << i;
      EXPECT_EQ(texts_of(r.title), Texts{"operand"}) << f.form.what << " " << i;
      Doubles signal, error;
      for (std::size_t k = 0; k < in.signal.flat().size(); ++k) {
        // Expected values are built element by element in the operand's storage order, so they
        // compare with the result without regard to its rows and columns. The first element, 4
        // with error 0.5, becomes 14 and 0.5 under d + 10.
        signal.push_back(f.value(in.signal.flat()[k]));
        error.push_back(f.error(in.signal.flat()[k], in.error.flat()[k]));
      }
      EXPECT_TRUE(near(test::values(r.signal), signal)) << f.form.what << " " << i;
      EXPECT_TRUE(near(test::values(r.error), error)) << f.form.what << " " << i;
    }
  }
}

TEST_F(DataArithTest, EachFunctionIsTheDatasetRoutineOnEveryDataset) {
  const Doubles x{0, 1, 2, 3, 4};
  // The signals are positive, as log and log10 need, and stay below pi / 2, clear of the pole of
  // tan. Datasets of two, one and three rows show that each is handled by its own shape. Five x
  // values over four columns make x bin boundaries.
  const KRTdata d = data_with({rows_at({1, 2}, {{0.1, 0.4, 0.9, 1.2}, {0.3, 0.2, 0.6, 0.5}}, 0.05, "operand", x),
                               rows_at({5}, {{1.1, 0.7, 0.2, 0.8}}, 0.02, "operand", x),
                               rows_at({6, 7, 8}, {{0.5, 0.5, 0.6, 0.7}, {1, 1.3, 0.1, 0.4}, {0.9, 0.8, 0.7, 0.6}},
                                       0.1, "operand", x)},
                              31);
  for (const FunctionForm& f : kFunctions) {
    KRTdata result = used_result();
    KRTstatus s;
    f.data(result, d, s);
    EXPECT_EQ(printed(), Lines{}) << f.what;
    EXPECT_TRUE(KRFvalid(result)) << f.what;
    EXPECT_EQ(structure_of(result), structure_of(d)) << f.what;
    ASSERT_EQ(result.datasets.size(), 3) << f.what;
    for (std::size_t i = 0; i < 3; ++i) {
      D want;
      f.dataset(want, d.datasets.flat()[i], s);
      // Compared for equality and not with near, since the data form is expected to give just what
      // the dataset routine gives.
      EXPECT_EQ(values_of(result.datasets.flat()[i]), values_of(want)) << f.what << " " << i;
      EXPECT_EQ(texts_of(result.datasets.flat()[i].title), Texts{"operand"}) << f.what << " " << i;
    }
  }
}

// The one-operand counterpart of the refusal test: dataset 0 is finished, dataset 1 fails, dataset
// 2 is never begun, and the result as a whole is not valid.
TEST_F(DataArithTest, AFunctionStopsAtAFailingDataset) {
  // The second dataset's x decreases.
  const KRTdata d = data_with({rows_at({1}, {{0, 1, 4}}, 0.5, "operand", {0, 1, 2, 3}),
                               rows_at({1}, {{0, 1, 4}}, 0.5, "operand", {3, 2, 1, 0}),
                               rows_at({1}, {{0, 1, 4}}, 0.5, "operand", {0, 1, 2, 3})},
                              31);
  KRTdata result = used_result();
  KRTstatus s;
  KRFderiv1x_data(result, d, s);
  EXPECT_EQ(printed(), Lines{E("x array not monotonically increasing(KRFderiv_1_1d)")});
  EXPECT_FALSE(KRFvalid(result));
  EXPECT_FALSE(KRFvalid(result.workspace) || result.workspace.work_no.associated());
  ASSERT_EQ(result.datasets.size(), 3);
  D want;
  // s has been through the refused call, so the reference for dataset 0 is computed under a status
  // of its own.
  KRTstatus fresh;
  KRFderiv1x_dataset_2d(want, d.datasets.flat()[0], fresh);
  EXPECT_EQ(values_of(result.datasets.flat()[0]), values_of(want));
  EXPECT_FALSE(KRFvalid(result.datasets.flat()[1]));
  EXPECT_FALSE(KRFvalid(result.datasets.flat()[2]) || result.datasets.flat()[2].signal.associated());
}

// Having no datasets counts as nothing to do, not as an error, just as with two operands. Starting
// from a used object shows that the old contents are cleared.
TEST_F(DataArithTest, AnOperandWithoutDatasetsGivesTheDefaultWithoutAMessage) {
  const KRTdata empty = data_with({}, 31);
  for (const OneOperand& f : one_operand_forms()) {
    KRTdata result = used_result();
    KRTstatus s;
    f.apply(result, empty, s);
    EXPECT_EQ(printed(), Lines{}) << f.what;
    EXPECT_FALSE(failed(s)) << f.what;
    EXPECT_TRUE(is_default(result)) << f.what;
  }
}

TEST_F(DataArithTest, AnErrorFromBeforeLeavesNoResultValid) {
  // The operands have the same shape and pair without trouble, so the status handed in is the one
  // reason for the results to be invalid.
  const KRTdata first = data_with({lhs(kY3, kThree)}, 11), second = data_with({rhs(kY3, kThree)}, 21);
  using Binary = void (*)(KRTdata&, const KRTdata&, const KRTdata&, std::int32_t&, KRTstatus&);
  for (Binary f : {Binary(KRFplus_data), Binary(KRFminus_data), Binary(KRFtimes_data), Binary(KRFdivide_data),
                   Binary(KRFpower_data)}) {
    KRTdata result;
    // Starts at 1, a code that would name a lender, so the 0 below must have been written although
    // the call came in with an error.
    std::int32_t code = 1;
    KRTstatus s = test::failed_status();
    f(result, first, second, code, s);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(KRFvalid(result));
  }
  KRTdata simple;
  KRTstatus s = test::failed_status();
  KRFplus_data_simple(simple, first, second, s);
  EXPECT_FALSE(KRFvalid(simple));
  for (const OneOperand& f : one_operand_forms()) {
    KRTdata result;
    // A newly failed status for each form, so that each one meets the earlier error by itself.
    KRTstatus earlier = test::failed_status();
    f.apply(result, first, earlier);
    EXPECT_FALSE(KRFvalid(result)) << f.what;
  }
  // Checked once at the end for the whole test: a call that finds an error already set adds no
  // message of its own.
  EXPECT_EQ(printed(), Lines{});
}

}  // namespace
}  // namespace vx
