// Every operation of KRTdataset_2d with each argument in turn left out or replaced by a bad value or
// a malformed dataset: no crash, no misuse of the host, the entry point's error or a result, every
// argument unchanged; and no result where a refusal is the only right answer. The arithmetic takes
// numbers or datasets, vectors, plain arrays and one-dimensional datasets beside its datasets.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/datum.hpp"
#include "files/fileio.hpp"
#include "host_support.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using Doubles = std::vector<double>;
using test::matrix;
using Maker = std::function<mxArray*()>;

/// What an argument position takes, which decides the bad values that must be refused there.
enum Role : unsigned {
  kOther = 0,        // anything may pass (templates, files, texts, plain arrays, index lists)
  kDataset = 1,      // one dataset to work on
  kDatasets = 2,     // an array of datasets, which may be empty
  kInteger = 4,      // a bunching factor
  kReal = 8,         // a limit or a spike parameter
  kRegroup = 16,     // three regrouping parameters
  kBounds = 32,      // a rebinning descriptor or reference dataset
  kOperand = 64,     // a number or a dataset, either of which the arithmetic takes there
  kVector = 128,     // a vector of one value per x or per y (more than one here)
  kPlain = 256,      // a plain array of the signal's shape
  kDatasets1d = 512, // one-dimensional datasets: one beside a dataset, or one per y value
  kAll = 1023,
};

struct Arg {
  Maker good;
  unsigned role;
};

struct Op {
  const char* name;
  int needed;  // arguments the operation cannot do without
  std::vector<Arg> args;
};

/// A bad value and the roles at which a call with it must fail.
struct Bad {
  const char* name;
  Maker make;
  unsigned refused_at;
};

class BadArguments2d : public testing::StandinTest {
 protected:
  test::ScratchFolder scratch_{"bad_arguments_2d"};
  mxArray* good_ = nullptr;    // x 0..4 by y 0..2, histogram along both
  mxArray* pieces_ = nullptr;  // its two rows as datasets
  mxArray* reference_ = nullptr;
  mxArray* along_x_ = nullptr;  // a one-dimensional dataset of 4 values, one per x bin
  mxArray* along_y_ = nullptr;  // one of 2 values, one per y bin
  mxArray* rows_ = nullptr;     // three of 4 values, one per y value of `good_`
  mxArray* reading_ = nullptr;  // a file open for reading, holding `good_` as "good"
  mxArray* writing_ = nullptr;  // a file open for writing

  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTdataset_2d>();
    testing::define_standin_class<KRTdataset_1d>();
    testing::define_standin_class<KRTdatum>();
    testing::define_standin_class<KRTfileio>();
    good_ = dataset({0, 1, 2, 3, 4}, {0, 1, 2}, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, Doubles(8, 1.0));
    reference_ = dataset({0, 2, 4}, {0, 2}, 2, 1, {0, 0}, {0, 0});
    pieces_ = result("expand_arrayd2d", {tpl(), dup(good_)});
    along_x_ = result("expand_listd1d", {tpl("KRTdataset_1d"), dup(good_), standin::i32row({1})});
    rows_ = result("expand_arrayd1d",
                   {tpl("KRTdataset_1d"), dataset({0, 1, 2, 3, 4}, {0, 1, 2}, 4, 3, Doubles(12, 2.0), Doubles(12, 1.0))});
    auto y = run("KRTdataset_1d", "createxye",
                 {tpl("KRTdataset_1d"), standin::row({0, 1, 2}), standin::row({1, 2}), standin::row({1, 1})});
    EXPECT_FALSE(y.failed) << standin::take_output();
    along_y_ = y.failed ? nullptr : y.outputs[0];
    mxArray* file = open(scratch_.path("read.nxs"), 4);
    result("write", {dup(good_), file, standin::str("good")});
    run("KRTfileio", "close", {file});
    reading_ = open(scratch_.path("read.nxs"), 1);
    writing_ = open(scratch_.path("write.nxs"), 4);
    standin::take_output();
  }
  void TearDown() override {
    run("KRTfileio", "close", {reading_});
    run("KRTfileio", "close", {writing_});
    standin::take_output();
    StandinTest::TearDown();
  }

  static standin::CallResult run(const char* cls, const char* op, const std::vector<mxArray*>& args) {
    return test::call_op(cls, op, args);
  }
  /// The result of a call that must succeed.
  static mxArray* result(const char* op, const std::vector<mxArray*>& args) {
    auto r = run("KRTdataset_2d", op, args);
    EXPECT_FALSE(r.failed) << op << ": " << standin::take_output();
    return r.failed ? nullptr : r.outputs[0];
  }
  static mxArray* open(const std::string& path, int mode) {
    auto r = run("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(path), standin::num(mode)});
    EXPECT_FALSE(r.failed) << path << ": " << standin::take_output();
    return r.failed ? nullptr : r.outputs[0];
  }
  static mxArray* tpl(const char* cls = "KRTdataset_2d") { return standin::object(cls); }
  static mxArray* dup(const mxArray* a) { return mxDuplicateArray(a); }
  static mxArray* dataset(const Doubles& x, const Doubles& y, std::size_t nx, std::size_t ny, const Doubles& s,
                          const Doubles& e) {
    return test::host_dataset(x, y, nx, ny, s, e);
  }
  /// A copy of the dataset with one property replaced.
  static mxArray* with(const mxArray* d, const char* property, mxArray* value) {
    mxArray* c = dup(d);
    mxSetProperty(c, 0, property, value);
    mxDestroyArray(value);
    return c;
  }

  /// Values that are no argument of any operation here.
  static std::vector<Bad> bad_values() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // No dataset, and not a vector or plain array of the length or shape asked for.
    const unsigned numbers = kDataset | kDatasets | kRegroup | kVector | kPlain | kDatasets1d;
    return {
        {"a text", [] { return standin::str("2"); }, kAll},
        {"a complex double", [] { return mxCreateDoubleMatrix(1, 1, mxCOMPLEX); }, kAll},
        {"a sparse double", [] { return standin::sparse_row({1, 0, 2}); }, kAll},
        {"a 0-by-3 double", [] { return mxCreateDoubleMatrix(0, 3, mxREAL); }, kAll & ~kDatasets},
        {"a 3-by-0 double", [] { return mxCreateDoubleMatrix(3, 0, mxREAL); }, kAll & ~kDatasets},
        {"an empty object array", [] { return standin::object("KRTdataset_2d", 0); }, kAll & ~kDatasets},
        {"a KRTdatum", [] { return tpl("KRTdatum"); }, kAll & ~kDatasets},
        {"a 3-D double",
         [] {
           const mwSize dims[3] = {2, 2, 2};
           mxArray* a = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
           std::fill(mxGetPr(a), mxGetPr(a) + 8, 2.0);
           return a;
         },
         numbers | kOperand},
        {"NaN", [nan] { return standin::num(nan); }, numbers | kInteger},
        {"Inf", [inf] { return standin::num(inf); }, numbers | kInteger},
        {"1e300", [] { return standin::num(1e300); }, numbers | kInteger},
        {"int32 values", [] { return standin::i32row({2, 1, 2}); }, kAll & ~kInteger},
        {"a cell array", [] { return standin::cell({standin::num(2)}); }, kAll},
    };
  }

  /// Datasets that do not hold together, and an object of another class read as one. A reference
  /// dataset of a rebinning gives only its boundaries, so it may pass.
  [[nodiscard]] std::vector<Bad> malformed_datasets() const {
    const unsigned refused = kAll & ~kBounds;
    const mxArray* good = good_;
    // Signal 3 by 2 over x 0..3 and points y 10, 20, with errors 3 by 1.
    mxArray* narrow = with(dataset({0, 1, 2, 3}, {10, 20}, 3, 2, {1, 2, 3, 4, 5, 6}, Doubles(6, 1.0)), "error",
                           matrix(3, 1, {1, 1, 1}));
    return {
        {"a dataset whose error is 3-by-1 under a 3-by-2 signal", [narrow] { return dup(narrow); }, refused},
        {"a dataset without x", [good] { return with(good, "x", mxCreateDoubleMatrix(0, 0, mxREAL)); }, refused},
        {"a dataset with y too long", [good] { return with(good, "y", standin::row({0, 1, 2, 3, 4})); }, refused},
        {"a dataset of 0 x values", [good] { return with(good, "x", mxCreateDoubleMatrix(1, 0, mxREAL)); }, refused},
        // A result without title lines is what a source without them gives: no refusal asked.
        {"a dataset without title", [good] { return with(good, "title", mxCreateDoubleMatrix(0, 0, mxREAL)); }, 0},
        {"a KRTdatum read as a dataset", [] { return tpl("KRTdatum"); }, refused},
    };
  }

  [[nodiscard]] std::vector<Op> operations() const {
    const mxArray* good = good_;
    const mxArray* pieces = pieces_;
    const mxArray* reference = reference_;
    const mxArray* reading = reading_;
    const mxArray* writing = writing_;
    const Arg t{[] { return tpl(); }, kOther};
    const Arg t1{[] { return tpl("KRTdataset_1d"); }, kOther};
    const Arg d{[good] { return dup(good); }, kDataset};
    const auto real = [](double v) { return Arg{[v] { return standin::num(v); }, kReal}; };
    const auto factor = [](double v) { return Arg{[v] { return standin::num(v); }, kInteger}; };
    const auto vector = [](const Doubles& v, unsigned role) { return Arg{[v] { return standin::row(v); }, role}; };
    const Arg list{[] { return standin::i32row({2, 1}); }, kOther};
    const Arg x = vector({0, 2, 4}, kBounds), y = vector({0, 1, 2}, kBounds);
    const Arg rx = vector({0, 1.5, 4}, kRegroup), ry = vector({0, 1, 2}, kRegroup);
    const Arg ref{[reference] { return dup(reference); }, kBounds};
    const mxArray* along_x = along_x_;
    const mxArray* along_y = along_y_;
    const mxArray* rows = rows_;
    const Arg number{[] { return standin::num(2); }, kOperand};
    const Arg operand{[good] { return dup(good); }, kOperand};
    const Arg plain{[] { return matrix(4, 2, {2, 2, 2, 2, 1, 1, 1, 1}); }, kPlain};
    const Arg per_x{[along_x] { return dup(along_x); }, kDatasets1d};
    const Arg per_y{[along_y] { return dup(along_y); }, kDatasets1d};
    const Arg per_row{[rows] { return dup(rows); }, kDatasets1d};
    std::vector<Op> ops{
        {"create", 1, {t, {[good] { return dup(good); }, kOther}}},
        {"display", 1, {{[good] { return dup(good); }, kOther}}},
        {"check", 1, {{[good] { return dup(good); }, kOther}}},
        {"read", 3, {t, {[reading] { return dup(reading); }, kOther}, {[] { return standin::str("good"); }, kOther}}},
        {"write",
         3,
         {{[good] { return dup(good); }, kOther},
          {[writing] { return dup(writing); }, kOther},
          {[] { return standin::str("spectra"); }, kOther}}},
        {"createxyze",
         5,
         {t, vector({0, 1, 2, 3, 4}, kOther), vector({0, 1, 2}, kOther),
          {[] { return matrix(4, 2, Doubles(8, 1.0)); }, kOther},
          {[] { return matrix(4, 2, Doubles(8, 1.0)); }, kOther}}},
        {"make_label", 1, {{[good] { return dup(good); }, kOther}}},
        {"integrate_x", 4, {t1, d, real(0.5), real(3)}},
        {"integrate_y", 4, {t1, d, real(0.5), real(1.5)}},
        {"integrate_xy", 6, {{[] { return tpl("KRTdatum"); }, kOther}, d, real(0.5), real(3), real(0.5), real(1.5)}},
        {"expand_arrayd1d", 2, {t1, d}},
        {"expand_arrayd2d", 2, {t, d}},
        {"expand_listd1d", 3, {t1, d, list}},
        {"expand_listd2d", 3, {t, d, list}},
        {"contract_arrayd2d", 2, {t, {[pieces] { return dup(pieces); }, kDataset}}},
        {"shift", 3, {t, d, real(2.5)}},
        {"shift", 3, {t, d, {[] { return standin::num(1); }, kOther}, real(-3)}},
        {"unspike", 6, {t, d, real(0), real(100), real(2), real(3)}},
        {"rebin_x", 3, {t, d, x}},
        {"rebin_x", 3, {t, d, ref}},
        {"rebin_y", 3, {t, d, y}},
        {"rebin_y", 3, {t, d, ref}},
        {"rebin_xy", 4, {t, d, x, y}},
        {"rebin_xy", 4, {t, d, ref, ref}},
        {"rebunch_x", 3, {t, d, factor(2)}},
        {"rebunch_y", 3, {t, d, factor(2)}},
        {"rebunch_xy", 4, {t, d, factor(2), factor(2)}},
        {"regroup_x", 3, {t, d, rx}},
        {"regroup_y", 3, {t, d, ry}},
        {"regroup_xy", 4, {t, d, rx, ry}},
    };
    for (const char* f : {"exp", "log", "log10", "sin", "cos", "tan", "sinh", "cosh", "tanh", "deriv1x", "deriv2x",
                          "deriv1y", "deriv2y"})
      ops.push_back({f, 2, {t, {[good] { return dup(good); }, kDatasets}}});
    // Every member of each arithmetic family, in every form the family takes.
    const std::vector<std::pair<const char*, std::vector<std::vector<Arg>>>> families{
        {"", {{t, d, number}, {t, number, d}, {t, operand, operand}}},
        {"array_X_", {{t, d, vector({2, 2, 1, 1}, kVector)}}},
        {"array_Y_", {{t, d, vector({2, 1}, kVector)}}},
        {"array_", {{t, d, plain}, {t, plain, d}}},
        {"dataset_1d_X_", {{t, d, per_x}}},
        {"dataset_1d_Y_", {{t, d, per_y}}},
        {"arraydataset_1d_", {{t, d, per_row}, {t, per_row, d}}},
    };
    static std::set<std::string> names;  // an Op holds only its name's characters
    for (const auto& [family, forms] : families)
      for (const char* op : {"plus", "minus", "times", "divide", "power"})
        for (const std::vector<Arg>& args : forms)
          ops.push_back({names.insert(std::string(family) + op).first->c_str(), 3, args});
    return ops;
  }

  /// One call with argument `pos` (0-based) replaced by the bad value, or with it and every later one
  /// left out when there is none; checks what holds for every call and gives whether it failed.
  static bool call_with(const Op& op, std::size_t pos, const Bad* bad, const std::string& where) {
    std::vector<mxArray*> args;
    for (std::size_t k = 0; k < op.args.size(); ++k) {
      if (k == pos && bad == nullptr) break;
      args.push_back(k == pos ? bad->make() : op.args[k].good());
    }
    return test::call_checked("KRTdataset_2d", op.name, args, where);
  }

  /// Every operation with each argument in turn replaced by each value; the good arguments first,
  /// so that a refusal is the bad value's.
  void sweep(const std::vector<Bad>& bads, bool leave_out) const {
    for (const Op& op : operations()) {
      const std::string name = std::string(op.name) + " of " + std::to_string(op.args.size()) + " arguments";
      ASSERT_FALSE(call_with(op, op.args.size(), nullptr, name)) << name << " fails with good arguments";
      for (std::size_t pos = 0; pos < op.args.size(); ++pos) {
        const std::string at = name + ", argument " + std::to_string(pos + 1) + " ";
        if (leave_out && !call_with(op, pos, nullptr, at + "left out") && static_cast<int>(pos) < op.needed)
          ADD_FAILURE() << at << "left out: a result";
        for (const Bad& bad : bads)
          if (!call_with(op, pos, &bad, at + bad.name) && (op.args[pos].role & bad.refused_at) != 0)
            ADD_FAILURE() << at << bad.name << ": a result";
      }
    }
  }
};

TEST_F(BadArguments2d, MissingOrBadArgumentsFailCleanlyAndLeaveEveryArgumentAlone) { sweep(bad_values(), true); }

TEST_F(BadArguments2d, MalformedDatasetsAreRefusedByEveryOperationOnThem) { sweep(malformed_datasets(), false); }

}  // namespace
}  // namespace vx
