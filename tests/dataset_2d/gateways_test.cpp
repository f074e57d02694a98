// The operations of KRTdataset_2d as MATLAB calls them: argument counts and parameter readers,
// the shift's forms, the unary family over arrays, what goes back, and what a call allocates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/datum.hpp"
#include "gateways/operation_table.hpp"
#include "host_support.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::matrix;
using testing::property;
using Doubles = std::vector<double>;

// Calls go through the operation's gateway with host objects, so these tests cover argument
// reading and the way back to MATLAB as well as the numbers.
class Dataset2dGateways : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTdataset_2d>();
    testing::define_standin_class<KRTdataset_1d>();
    testing::define_standin_class<KRTdatum>();
    // Drops whatever the setup printed, so the output a test takes later comes from its own calls.
    // The base SetUp has to run before the classes are defined.
    standin::take_output();
  }
  static standin::CallResult run(const char* op, std::vector<mxArray*> args, int nlhs = 1) {
    // The operation is looked up under KRTdataset_2d even when the result is of another class;
    // that class comes from the template passed as the first argument.
    return test::call_op("KRTdataset_2d", op, args, nlhs);
  }
  // The template goes first in the argument list of an operation and decides the class of what
  // comes back, as the datum and one-dimensional cases below show.
  static mxArray* tpl(const char* cls = "KRTdataset_2d") { return standin::object(cls); }
  // Signal and error are flat lists of nx * ny values with x running fastest: for nx = 2 and ny =
  // 2, {1, 2, 3, 4} holds {1, 2} as the first row.
  static mxArray* dataset(const Doubles& x, const Doubles& y, std::size_t nx, std::size_t ny, const Doubles& s,
                          const Doubles& e) {
    return test::host_dataset(x, y, nx, ny, s, e);
  }
  /// Ten unit bins of one count each in two rows.
  static mxArray* ten_bins() {
    Doubles x;
    // Runs to 10 inclusive because ten bins need eleven boundaries; the signal then has 10 * 2 =
    // 20 values.
    for (int i = 0; i <= 10; ++i) x.push_back(i);
    return dataset(x, {1, 2}, 10, 2, Doubles(20, 1.0), Doubles(20, 1.0));
  }
  // Elements count from 1 here, unlike mxGetProperty, which counts from 0. The values are copied
  // out as one flat list whatever the shape of the field.
  static Doubles values(const mxArray* object, const char* field, std::size_t element = 1) {
    const mxArray* a = property(object, element, field);
    return Doubles(mxGetPr(a), mxGetPr(a) + mxGetNumberOfElements(a));
  }
};

TEST_F(Dataset2dGateways, EveryOperationOfTheClassHasItsGateway) {
  for (const char* op :
       {"create", "display", "check", "read", "write", "createxyze", "make_label", "exp", "log", "log10", "sin", "cos",
        "tan", "sinh", "cosh", "tanh", "deriv1x", "deriv2x", "deriv1y", "deriv2y", "integrate_x", "integrate_y",
        "integrate_xy", "expand_arrayd1d", "expand_arrayd2d", "expand_listd1d", "expand_listd2d", "contract_arrayd2d",
        "shift", "unspike", "rebin_x", "rebin_y", "rebin_xy", "rebunch_x", "rebunch_y", "rebunch_xy", "regroup_x",
        "regroup_y", "regroup_xy"}) {
    // Table entries are named by class and operation joined with an underscore. The lookup gives
    // null for an unknown name, so the fatal check must come before the gateway is read.
    const Operation* found = find_operation(operation_table(), "KRTdataset_2d_" + std::string(op));
    ASSERT_NE(found, nullptr) << op;
    EXPECT_NE(found->gateway, nullptr) << op;
  }
}

struct CountCase {
  const char* op;
  // The template is included in the count: "log" needs 2, the template and one dataset.
  int needed;
};

// Plain numbers take the places of datasets. A gateway that read its arguments before counting
// them would complain about their class and not give the expected count message.
TEST_F(Dataset2dGateways, TooFewArgumentsAreRefusedBeforeAnythingIsRead) {
  for (const CountCase c : {CountCase{"createxyze", 5}, {"make_label", 1}, {"integrate_x", 4}, {"integrate_y", 4},
                            {"integrate_xy", 6}, {"expand_arrayd1d", 2}, {"expand_listd2d", 3},
                            {"contract_arrayd2d", 2}, {"shift", 3}, {"unspike", 6}, {"rebin_x", 3}, {"rebin_xy", 4},
                            {"rebunch_y", 3}, {"rebunch_xy", 4}, {"regroup_x", 3}, {"regroup_xy", 4}, {"log", 2},
                            {"deriv2y", 2}}) {
    std::vector<mxArray*> args;
    // Passes one argument fewer than needed: "shift" needs 3 and gets the template and a number,
    // "make_label" needs 1 and gets nothing.
    for (int k = 1; k < c.needed; ++k) args.push_back(k == 1 ? tpl() : standin::num(1));
    const auto r = run(c.op, args);
    EXPECT_TRUE(r.failed) << c.op;
    EXPECT_NE(standin::take_output().find("operation " + std::string(c.op) + " needs " + std::to_string(c.needed)),
              std::string::npos)
        << c.op;
  }
}

TEST_F(Dataset2dGateways, ShiftTakesItsFormFromTheArguments) {
  mxArray* d = dataset({0, 1, 2}, {5, 6}, 2, 2, {1, 2, 3, 4}, {1, 1, 1, 1});
  // A single number moves x alone: {0, 1, 2} + 2.5 = {2.5, 3.5, 4.5}.
  auto r = run("shift", {tpl(), d, standin::num(2.5)});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(values(r.outputs[0], "x"), (Doubles{2.5, 3.5, 4.5}));
  EXPECT_EQ(values(r.outputs[0], "y"), (Doubles{5, 6}));
  // With a string in the x place and a number after it, only y moves: {5, 6} - 3 = {2, 3}.
  r = run("shift", {tpl(), d, standin::str(""), standin::num(-3)});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(values(r.outputs[0], "x"), (Doubles{0, 1, 2}));
  EXPECT_EQ(values(r.outputs[0], "y"), (Doubles{2, 3}));
  // Two numbers move both axes, x first. The same input object serves all the calls, and x gives
  // {1, 2, 3} here, so the earlier shifts did not change the input.
  r = run("shift", {tpl(), d, standin::num(1), standin::num(-3)});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(values(r.outputs[0], "x"), (Doubles{1, 2, 3}));
  EXPECT_EQ(values(r.outputs[0], "y"), (Doubles{2, 3}));
  EXPECT_EQ(values(r.outputs[0], "signal"), (Doubles{1, 2, 3, 4}));
  // A shift that is not a number is refused, not taken as 0.
  r = run("shift", {tpl(), d, standin::str("a")});
  EXPECT_TRUE(r.failed);
  standin::take_output();
}

TEST_F(Dataset2dGateways, BunchingFactorsRoundOrAreRefused) {
  mxArray* d = ten_bins();
  struct Factor {
    mxArray* value;
    // The last bunch may be short, so the count is 10 divided by the rounded factor, rounded up.
    std::size_t bins;  // 0: refused
  };
  // 2.5 rounds to 3, which makes bunches of 3, 3, 3 and 1, four bins; 2.4 rounds to 2 and makes
  // five. An int32 value is accepted like a double. Zero, text, NaN and a number far beyond the
  // 32-bit range are refused.
  for (const Factor f : {Factor{standin::num(2.5), 4}, {standin::num(2.4), 5}, {standin::i32row({2}), 5},
                         {standin::num(3), 4}, {standin::num(0), 0}, {standin::row({0, 1}), 0},
                         {standin::str("a"), 0}, {standin::num(std::numeric_limits<double>::quiet_NaN()), 0},
                         {standin::num(1e12), 0}}) {
    const auto r = run("rebunch_x", {tpl(), d, f.value});
    const std::string out = standin::take_output();
    if (f.bins == 0) {
      EXPECT_TRUE(r.failed) << "accepted";
      continue;
    }
    ASSERT_FALSE(r.failed) << out;
    // The result stays histogram data, so x has one value more than there are bins.
    EXPECT_EQ(values(r.outputs[0], "x").size(), f.bins + 1);
  }
}

TEST_F(Dataset2dGateways, RegroupTakesTheFirstThreeParametersOfADoubleVector) {
  mxArray* d = dataset({0, 1, 2, 3, 4, 5}, {1}, 5, 1, Doubles(5, 1.0), Doubles(5, 1.0));
  // The three values read are start, least width and end. Whole input bins are joined until the
  // width reaches 1.5, which gives boundaries 0, 2 and 4. The remaining bin from 4 to 5 is only 1
  // wide and is left out. The two values of 99 have no effect.
  auto r = run("regroup_x", {tpl(), d, standin::row({0, 1.5, 5, 99, 99})});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(values(r.outputs[0], "x"), (Doubles{0, 2, 4}));
  // Refused in turn: too few values, text, and a vector of the right length but of class int32.
  for (mxArray* bad : {standin::row({0, 1.5}), standin::str("0 1.5 5"), standin::i32row({0, 1, 5})}) {
    r = run("regroup_x", {tpl(), d, bad});
    EXPECT_TRUE(r.failed);
    standin::take_output();
  }
}

TEST_F(Dataset2dGateways, RebinTakesADescriptorOrAReferenceWithBoundaries) {
  mxArray* d = ten_bins();
  // The descriptor reads as steps of 3 from 0 up to 10, and the last bin is cut at the end:
  // boundaries 0, 3, 6, 9, 10. With one count in each unit bin, a row becomes 3, 3, 3, 1, and both
  // rows are the same.
  auto r = run("rebin_x", {tpl(), d, standin::row({0, 3, 10})});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(values(r.outputs[0], "x"), (Doubles{0, 3, 6, 9, 10}));
  EXPECT_EQ(values(r.outputs[0], "signal"), (Doubles{3, 3, 3, 1, 3, 3, 3, 1}));
  // Only the boundaries of the reference matter, not its zero signal. Bins from 0 to 5 and from 5
  // to 10 collect five counts each in both rows.
  mxArray* ref = dataset({0, 5, 10}, {0}, 2, 1, {0, 0}, {0, 0});
  r = run("rebin_x", {tpl(), d, ref});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(values(r.outputs[0], "signal"), (Doubles{5, 5, 5, 5}));
  // A reference with one y value has no y boundaries to rebin onto.
  r = run("rebin_y", {tpl(), d, ref});
  EXPECT_TRUE(r.failed);
  EXPECT_NE(standin::take_output().find("argument 3 (new y bins) must hold a reference dataset_2d of at least two y boundaries, it holds 1 "
                                        "(KRTdataset_2d_rebin_y)"),
            std::string::npos);
}

TEST_F(Dataset2dGateways, ARebinAllocatesOnlyTheInputsCopyAndTheResult) {
  // 400 bins by 300 rows onto 10 bins: an extra copy of the signal would add 960000 bytes.
  const std::size_t nx = 400, ny = 300;
  Doubles x(nx + 1), y(ny);
  for (std::size_t i = 0; i <= nx; ++i) x[i] = static_cast<double>(i);
  for (std::size_t j = 0; j < ny; ++j) y[j] = static_cast<double>(j);
  mxArray* d = dataset(x, y, nx, ny, Doubles(nx * ny, 2.0), Doubles(nx * ny, 1.0));
  // Taken once the input exists, so that building it is not counted.
  const long long before = standin::counts().data_bytes;
  // Steps of 40 from 0 to 400 give the 10 bins and 11 boundaries that the size of the result below
  // is worked out from.
  const auto r = run("rebin_x", {tpl(), d, standin::row({0, 40, 400})});
  ASSERT_FALSE(r.failed) << standin::take_output();
  const long long made = standin::counts().data_bytes - before;
  // Signal and error of 400 * 300 values each, 401 x boundaries and 300 y values: 240701 doubles
  // or 1925608 bytes. The result comes to 6311 doubles or 50488 bytes.
  const long long input = static_cast<long long>(sizeof(double) * (2 * nx * ny + nx + 1 + ny));
  const long long result = static_cast<long long>(sizeof(double) * (2 * 10 * ny + 11 + ny));
  // The host copies a property on its way out of an object and on its way in: the input once, the
  // result once; the library itself copies neither.
  EXPECT_GE(made, input + 2 * result);
  // The 20000 bytes leave room for small arrays such as labels, yet stay below one more copy of
  // the result and far below one of the signal.
  EXPECT_LT(made, input + 2 * result + 20000) << "a full-size array beyond the host's copies";
}

TEST_F(Dataset2dGateways, UnaryOperationsRunOverTheArrayAndFailAsAWhole) {
  mxArray* d = dataset({0, 1, 2}, {5, 6}, 2, 2, {1, 2, 3, 4}, {1, 1, 1, 1});
  // All three elements get the properties of the one dataset, so until one is altered they give
  // equal results.
  mxArray* three = standin::object("KRTdataset_2d", 3);
  for (std::size_t e = 0; e < 3; ++e)
    for (const char* f : {"base", "title", "signal", "error", "s_axis", "x", "x_axis", "y", "y_axis"})
      mxSetProperty(three, e, f, mxGetProperty(d, 0, f));
  auto r = run("exp", {tpl(), three});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 3u);
  // The helper counts elements from 1 and the vector from 0: this is the second signal value of
  // the third element, so the operation reached the end of the array.
  EXPECT_EQ(values(r.outputs[0], "signal", 3)[1], std::exp(2.0));
  // The second element's error has another shape: the template comes back and the call fails.
  mxSetProperty(three, 1, "error", matrix(2, 1, {1, 1}));
  r = run("exp", {tpl(), three});
  EXPECT_TRUE(r.failed);
  standin::take_output();
}

TEST_F(Dataset2dGateways, IntegrateXYGivesADatumOfTheTemplatesClass) {
  mxArray* d = dataset({0, 1, 2}, {0, 1}, 2, 1, {4, 6}, {1, 1});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN as a limit leaves that side open, so all four together integrate over the whole dataset:
  // two unit bins in one unit row, 4 + 6 = 10.
  const auto r = run("integrate_xy", {tpl("KRTdatum"), d, standin::num(nan), standin::num(nan), standin::num(nan),
                                      standin::num(nan)});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(mxGetClassName(r.outputs[0]), std::string("KRTdatum"));
  EXPECT_EQ(mxGetScalar(property(r.outputs[0], 1, "val")), 10.0);
}

TEST_F(Dataset2dGateways, ExpandOfAListTakesTheNamedRowsInOrder) {
  // One bin for each of three rows, so the single signal value tells which row an element came
  // from: 30 stands for row 3.
  mxArray* d = dataset({0, 1}, {1, 2, 3}, 1, 3, {10, 20, 30}, {1, 2, 3});
  auto r = run("expand_listd1d", {tpl("KRTdataset_1d"), d, standin::i32row({3, 1, 3})});
  ASSERT_FALSE(r.failed) << standin::take_output();
  ASSERT_EQ(mxGetNumberOfElements(r.outputs[0]), 3u);
  EXPECT_EQ(mxGetClassName(r.outputs[0]), std::string("KRTdataset_1d"));
  EXPECT_EQ((Doubles{values(r.outputs[0], "signal", 1)[0], values(r.outputs[0], "signal", 2)[0],
                     values(r.outputs[0], "signal", 3)[0]}),
            (Doubles{30, 10, 30}));
  // A list of doubles, MATLAB's default class, is refused rather than read as no indices.
  r = run("expand_listd1d", {tpl("KRTdataset_1d"), d, standin::row({2, 1})});
  EXPECT_TRUE(r.failed);
  EXPECT_NE(standin::take_output().find("argument 3 (indices) must hold an int32 list, it is of class double "
                                        "(KRTdataset_2d_expand_listd1d)"),
            std::string::npos);
  // An int32 array of size 1 by 0 passes the class check, so emptiness alone is no error and gives
  // an object array without elements.
  r = run("expand_listd2d", {tpl(), d, mxCreateNumericMatrix(1, 0, mxINT32_CLASS, mxREAL)});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 0u) << "an empty int32 list names no rows";
  // The class is right, so the list passes the gateway and is refused by the library. That is why
  // the message names the routine KRFexpand_arrayd1d_dataset_2d and not the gateway's operation.
  r = run("expand_listd1d", {tpl("KRTdataset_1d"), d, standin::i32row({0})});
  EXPECT_TRUE(r.failed);
  EXPECT_NE(standin::take_output().find("Invalid dataset_2d indices to extract (KRFexpand_arrayd1d_dataset_2d)"),
            std::string::npos);
}

// Two arguments satisfy the count check, so the refusal is due to the array having no elements.
TEST_F(Dataset2dGateways, ContractOfNoPiecesIsRefused) {
  const auto r = run("contract_arrayd2d", {tpl(), standin::object("KRTdataset_2d", 0)});
  EXPECT_TRUE(r.failed);
  standin::take_output();
}

}  // namespace
}  // namespace vx
