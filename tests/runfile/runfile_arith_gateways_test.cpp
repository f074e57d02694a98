// The run-file arithmetic as MATLAB calls it: two arrays of run files, or run files with one number
// each on either side, and the functions of every run file of an array. What each row computes,
// how the operands are counted and read, what the output slot holds on each path, and that a call
// leaves nothing alive in the host but its output and copies no data beyond the one result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "binding/entry.hpp"
#include "dataset_2d/host_support.hpp"
#include "gateways/operation_table.hpp"
#include "runfile/runfile_arith.hpp"
#include "runfile/runfile_arith_support.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::F;
using test::host_runfiles;
using test::Lines;
using test::printed;
using test::run_file;
using test::uniform;
using testing::property;

const std::string kCounts = E("binary_ops: arrays must be same length");

constexpr const char* kBinary[] = {"plus", "minus", "times", "divide", "power"};
constexpr const char* kUnary[] = {"log", "log10", "exp",  "sin",     "cos",    "tan",
                                  "sinh", "cosh", "tanh", "deriv1x", "deriv2x"};

class RunfileArithGateways : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTrunfile>();
    standin::take_output();
  }

  struct Outcome {
    bool failed = false;
    std::vector<mxArray*> out;  // the output slots the caller gets
    Lines lines;
  };

  /// Arrays alive now beyond the baseline must be exactly those of the outputs: a duplicate of the
  /// outputs makes as many arrays again.
  static void expect_only_outputs_alive(long baseline, const std::vector<mxArray*>& out, const std::string& where) {
    const long alive = live() - baseline;
    std::vector<mxArray*> copies;
    for (const mxArray* o : out)
      if (o != nullptr) copies.push_back(mxDuplicateArray(o));
    EXPECT_EQ(live() - baseline - alive, alive) << where << ": an array made for the call is still alive";
    for (mxArray* c : copies) mxDestroyArray(c);
  }

  /// KRTrunfile_<op>(args...) through the entry point: a failure is the entry point's error, every
  /// argument comes back unchanged, and only the outputs stay alive.
  static Outcome run(const std::string& op, const std::vector<mxArray*>& args, int nlhs = 1) {
    std::vector<mxArray*> before;
    for (const mxArray* a : args) before.push_back(mxDuplicateArray(a));
    std::vector<mxArray*> in{standin::str("KRTrunfile"), standin::str(op)};
    in.insert(in.end(), args.begin(), args.end());
    const long baseline = live();
    const standin::CallResult r = standin::call(nlhs, in);
    Outcome o{r.failed, r.outputs, printed()};
    expect_only_outputs_alive(baseline, o.out, op);
    if (r.failed) {
      EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTrunfile_" + op + "\"");
    }
    for (std::size_t i = 0; i < args.size(); ++i)
      EXPECT_TRUE(standin::same(args[i], before[i])) << op << ": argument " << i + 1 << " changed";
    for (mxArray* b : before) mxDestroyArray(b);
    return o;
  }

  /// The output slots as the gateway left them, which the entry point drops after an error; the
  /// invoker's outcome in `failed`.
  static Outcome slots(const std::string& op, const std::vector<mxArray*>& args, int nlhs = 1) {
    const Operation* operation = find_operation(operation_table(), "KRTrunfile_" + op);
    EXPECT_NE(operation, nullptr) << op;
    if (operation == nullptr) return {true, {}, {}};
    int failed = 0;
    const long baseline = live();
    const standin::CallResult r =
        standin::call(nlhs, args, [&](int nl, mxArray* pl[], int nr, const mxArray* pr[]) {
          failed = domatlabcall(*operation, nl, pl, nr, pr);
        });
    Outcome o{failed != 0, r.outputs, printed()};
    expect_only_outputs_alive(baseline, o.out, op);
    return o;
  }

  static mxArray* tpl(const char* cls = "KRTrunfile") { return standin::object(cls); }
  /// A template of the run file's class that tells itself apart from a result.
  static mxArray* marked_template() {
    return host_runfiles({run_file("the template", 77, std::nullopt, std::nullopt)});
  }

  /// Every bin of both parts `value` with error 0.5: detectors of two rows, monitors of one.
  static KRTrunfile valued(double value, const char* title = "run", bool valid = true) {
    return run_file(title, 5, uniform(2, value, 0.5, 1), uniform(1, value, 0.5, 2), valid);
  }

  /// The signal of the first dataset of a part of element `element` (from 1).
  static Doubles signal_of(const mxArray* runs, std::size_t element, const char* part) {
    const mxArray* s = property(property(property(runs, element, part), 1, "datasets"), 1, "signal");
    return Doubles(mxGetPr(s), mxGetPr(s) + mxGetNumberOfElements(s));
  }
  static std::string title_of(const mxArray* runs, std::size_t element) {
    return standin::text_of(property(runs, element, "title"));
  }
};

// ---------------------------------------------------------------------------------------------
// What each row computes

TEST_F(RunfileArithGateways, EveryRowGivesWhatItsRoutineGivesForEachElement) {
  // Two elements, each operand and each form; the output must be the routine's results as the
  // library sends them.
  const std::vector<KRTrunfile> left{valued(3, "left 1"), valued(1.5, "left 2")};
  const std::vector<KRTrunfile> right{valued(2, "right 1"), valued(4, "right 2")};
  const Doubles numbers{4, 0.5};
  using Both = void (*)(KRTrunfile&, const KRTrunfile&, const KRTrunfile&, KRTstatus&);
  using RunNumber = void (*)(KRTrunfile&, const KRTrunfile&, double, KRTstatus&);
  using NumberRun = void (*)(KRTrunfile&, double, const KRTrunfile&, KRTstatus&);
  struct Binary {
    const char* op;
    Both both;
    RunNumber run_number;
    NumberRun number_run;
  };
  const Binary binary[] = {
      {"plus", KRFplus_runfile, KRFplus_runfile_scalar, KRFplus_scalar_runfile},
      {"minus", KRFminus_runfile, KRFminus_runfile_scalar, KRFminus_scalar_runfile},
      {"times", KRFtimes_runfile, KRFtimes_runfile_scalar, KRFtimes_scalar_runfile},
      {"divide", KRFdivide_runfile, KRFdivide_runfile_scalar, KRFdivide_scalar_runfile},
      {"power", KRFpower_runfile, KRFpower_runfile_scalar, KRFpower_scalar_runfile},
  };
  const auto expected = [](const std::function<void(KRTrunfile&, std::size_t)>& each) {
    std::vector<KRTrunfile> results(2);
    for (std::size_t i = 0; i < 2; ++i) each(results[i], i);
    return host_runfiles(results);
  };
  const auto check = [&](const std::string& op, const std::string& form, const std::vector<mxArray*>& args,
                         mxArray* want) {
    const Outcome o = run(op, args);
    ASSERT_FALSE(o.failed) << op << " " << form << (o.lines.empty() ? "" : ": " + o.lines[0]);
    ASSERT_EQ(o.out.size(), 1u);
    EXPECT_TRUE(standin::same(o.out[0], want)) << op << " " << form;
  };
  KRTstatus s;
  for (const Binary& b : binary) {
    check(b.op, "run files", {tpl(), host_runfiles(left), host_runfiles(right)},
          expected([&](KRTrunfile& r, std::size_t i) { b.both(r, left[i], right[i], s); }));
    check(b.op, "numbers second", {tpl(), host_runfiles(left), standin::row(numbers)},
          expected([&](KRTrunfile& r, std::size_t i) { b.run_number(r, left[i], numbers[i], s); }));
    check(b.op, "numbers first", {tpl(), standin::row(numbers), host_runfiles(right)},
          expected([&](KRTrunfile& r, std::size_t i) { b.number_run(r, numbers[i], right[i], s); }));
  }
  using Unary = void (*)(KRTrunfile&, const KRTrunfile&, KRTstatus&);
  const Unary unary[] = {KRFlog_runfile,  KRFlog10_runfile, KRFexp_runfile,  KRFsin_runfile,
                         KRFcos_runfile,  KRFtan_runfile,   KRFsinh_runfile, KRFcosh_runfile,
                         KRFtanh_runfile, KRFderiv1x_runfile, KRFderiv2x_runfile};
  // Values that tell the functions and derivatives apart: rows that are not constant.
  const std::vector<KRTrunfile> curved{
      run_file("curved 1", 1, test::part({{0.5, 1, 4}, {2, 3, 0.25}}, std::vector<Doubles>(2, {.1, .1, .1}), 1),
               test::part({{1.5, 0.2, 3}}, {{.2, .2, .2}}, 2)),
      run_file("curved 2", 2, std::nullopt, test::part({{0.7, 2.5, 1}}, {{.3, .3, .3}}, 3))};
  for (std::size_t k = 0; k < std::size(kUnary); ++k)
    check(kUnary[k], "", {tpl(), host_runfiles(curved)},
          expected([&](KRTrunfile& r, std::size_t i) { unary[k](r, curved[i], s); }));
  EXPECT_FALSE(failed(s)) << standin::take_output();
}

TEST_F(RunfileArithGateways, AResultComputedIntoTheFirstOperandsCopyIsTheRoutinesBitForBit) {
  // The gateway lets the result take over its first operand's working copy where the operand is
  // used once; every pairing of parts (one of them using the first's detectors twice) must still
  // give the module routine's result, zeros, NaN and infinities included, over more than one of
  // the kernels' stretches of elements.
  const auto values = [](double scale, std::size_t rows, std::size_t bins) {
    std::vector<Doubles> s(rows, Doubles(bins)), e(rows, Doubles(bins));
    for (std::size_t j = 0; j < rows; ++j)
      for (std::size_t i = 0; i < bins; ++i) {
        const std::size_t k = i + j * bins;
        s[j][i] = k % 7 == 0 ? 0.0 : scale * (1.0 + static_cast<double>(k % 13) / 3.0);
        e[j][i] = k % 11 == 0 ? 0.0 : 0.1 + static_cast<double>(k % 5) / 10.0;
      }
    s[0][3] = std::numeric_limits<double>::quiet_NaN();
    s[0][5] = std::numeric_limits<double>::infinity();
    e[rows - 1][bins - 2] = std::numeric_limits<double>::quiet_NaN();
    return std::pair{s, e};
  };
  const auto part_of = [&](double scale, std::size_t rows, double L2) {
    const auto [s, e] = values(scale, rows, 700);
    return test::part(s, e, L2);
  };
  const auto runs = [&](double scale, bool det, bool mon) {
    return run_file("operand", 3, det ? std::optional(part_of(scale, 2, 1)) : std::nullopt,
                    mon ? std::optional(part_of(scale, 2, 2)) : std::nullopt);
  };
  using Both = void (*)(KRTrunfile&, const KRTrunfile&, const KRTrunfile&, KRTstatus&);
  const std::pair<const char*, Both> ops[] = {{"plus", KRFplus_runfile},     {"minus", KRFminus_runfile},
                                              {"times", KRFtimes_runfile},   {"divide", KRFdivide_runfile},
                                              {"power", KRFpower_runfile}};
  const std::pair<bool, bool> holdings[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& [op, routine] : ops)
    for (const auto& [det1, mon1] : holdings)
      for (const auto& [det2, mon2] : holdings) {
        const KRTrunfile first = runs(1.5, det1, mon1), second = runs(-0.75, det2, mon2);
        KRTstatus s;
        KRTrunfile want;
        routine(want, first, second, s);
        const std::string where = std::string(op) + (det1 ? " det" : "") + (mon1 ? " mon" : "") + " with" +
                                  (det2 ? " det" : "") + (mon2 ? " mon" : "");
        const bool fails = failed(s);
        printed();
        const Outcome o = run(op, {tpl(), host_runfiles({first}), host_runfiles({second})});
        ASSERT_EQ(o.failed, fails) << where;
        if (!fails) {
          EXPECT_TRUE(standin::same(o.out[0], host_runfiles({want}))) << where;
        }
      }
}

TEST_F(RunfileArithGateways, NumbersAreARowOrAColumn) {
  // One number per run file, from a row or a column alike.
  struct Case {
    const char* what;
    mxArray* numbers;
    std::vector<double> values;  // of the run files
    bool numbers_first;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"a column first", test::matrix(3, 1, {10, 20, 30}), {4, 5, 6}, true, {6, 15, 24}},
      {"a column second", test::matrix(3, 1, {10, 20, 30}), {4, 5, 6}, false, {-6, -15, -24}},
      {"a row second", standin::row({1, 2, 3}), {10, 20, 30}, false, {9, 18, 27}},
      {"a scalar", standin::num(1), {4}, true, {-3}},
  };
  for (const Case& c : cases) {
    std::vector<KRTrunfile> runs;
    for (double v : c.values) runs.push_back(valued(v));
    mxArray* objects = host_runfiles(runs);
    const Outcome o = run("minus", c.numbers_first ? std::vector<mxArray*>{tpl(), c.numbers, objects}
                                                   : std::vector<mxArray*>{tpl(), objects, c.numbers});
    ASSERT_FALSE(o.failed) << c.what << (o.lines.empty() ? "" : ": " + o.lines[0]);
    ASSERT_EQ(mxGetNumberOfElements(o.out[0]), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(signal_of(o.out[0], i + 1, "det_data"), Doubles(4, c.expected[i])) << c.what << " element " << i + 1;
      EXPECT_EQ(signal_of(o.out[0], i + 1, "mon_data"), Doubles(2, c.expected[i])) << c.what << " element " << i + 1;
    }
  }
}

TEST_F(RunfileArithGateways, TheResultsAreOfTheTemplatesClassWhateverItsName) {
  // A name longer than 30 characters, beside a class named by its first 30.
  const std::string longer = "VxRunfileResultOfAnEvenLongerName";
  testing::define_standin_class<KRTrunfile>("VxRunfileResult");
  testing::define_standin_class<KRTrunfile>(longer);
  testing::define_standin_class<KRTrunfile>(longer.substr(0, 30));
  for (const std::string& cls : {std::string("VxRunfileResult"), longer}) {
    const std::vector<std::pair<std::string, std::vector<mxArray*>>> calls{
        {"plus", {tpl(cls.c_str()), host_runfiles({valued(1)}), host_runfiles({valued(2)})}},
        {"times", {tpl(cls.c_str()), standin::num(3), host_runfiles({valued(1)})}},
        {"cosh", {tpl(cls.c_str()), host_runfiles({valued(0)})}},
        {"minus", {tpl(cls.c_str()), host_runfiles({}), host_runfiles({})}},
    };
    for (const auto& [op, args] : calls) {
      const Outcome o = run(op, args);
      ASSERT_FALSE(o.failed) << cls << " " << op << (o.lines.empty() ? "" : ": " + o.lines[0]);
      ASSERT_NE(o.out[0], nullptr);
      EXPECT_EQ(std::string(mxGetClassName(o.out[0])), cls) << op;
      if (mxGetNumberOfElements(o.out[0]) > 0) {
        EXPECT_EQ(signal_of(o.out[0], 1, "det_data"), Doubles(4, op == "cosh" ? 1.0 : 3.0)) << cls << " " << op;
        EXPECT_EQ(title_of(o.out[0], 1), "run") << cls << " " << op;
      }
    }
  }
}

TEST_F(RunfileArithGateways, EmptyOperandsGiveAnEmptyArrayWithoutAMessage) {
  testing::define_standin_class<KRTrunfile>("VxRunfileResult");
  const auto empty_runs = [] { return host_runfiles({}); };
  const std::vector<std::pair<std::string, std::vector<mxArray*>>> calls{
      {"plus", {tpl("VxRunfileResult"), empty_runs(), empty_runs()}},
      {"divide", {tpl("VxRunfileResult"), standin::row({}), empty_runs()}},
      {"power", {tpl("VxRunfileResult"), empty_runs(), mxCreateDoubleMatrix(0, 0, mxREAL)}},
      {"minus", {tpl("VxRunfileResult"), standin::row({}), mxCreateDoubleMatrix(0, 0, mxREAL)}},
      {"deriv1x", {tpl("VxRunfileResult"), empty_runs()}},
  };
  for (const auto& [op, args] : calls) {
    const Outcome o = run(op, args);
    ASSERT_FALSE(o.failed) << op << (o.lines.empty() ? "" : ": " + o.lines[0]);
    EXPECT_EQ(o.lines, Lines{}) << op;
    ASSERT_NE(o.out[0], nullptr) << op;
    EXPECT_EQ(std::string(mxGetClassName(o.out[0])), "VxRunfileResult") << op;
    EXPECT_EQ(mxGetM(o.out[0]), 1u) << op;
    EXPECT_EQ(mxGetN(o.out[0]), 0u) << op;
  }
}

// ---------------------------------------------------------------------------------------------
// Refusals

TEST_F(RunfileArithGateways, TooFewArgumentsAreRefusedBeforeAnyIsLookedAt) {
  // Every argument given would be refused if it were read.
  const auto refused = [](const std::string& op, std::size_t given, std::size_t needed) {
    std::vector<mxArray*> args;
    for (std::size_t k = 0; k < given; ++k) args.push_back(standin::str("x"));
    const Outcome o = slots(op, args);
    EXPECT_TRUE(o.failed) << op << " " << given;
    EXPECT_EQ(o.lines, Lines{E("operation " + op + " needs " + std::to_string(needed) +
                               " argument(s) after the class and operation names, " + std::to_string(given) +
                               " given (KRBcheckArguments)")});
    EXPECT_EQ(o.out[0], nullptr) << op << ": no output";
  };
  for (const char* op : kBinary)
    for (std::size_t given = 0; given < 3; ++given) refused(op, given, 3);
  for (const char* op : kUnary)
    for (std::size_t given = 0; given < 2; ++given) refused(op, given, 2);
  // Through the entry point as well.
  EXPECT_TRUE(run("power", {tpl(), host_runfiles({valued(1)})}).failed);
}

TEST_F(RunfileArithGateways, CountsThatDifferAreRefusedBeforeAnyRunFileIsRead) {
  // Run files whose counts do not fit: not one of their properties is read.
  const auto runs = [](mwSize n) { return standin::object("KRTrunfile", n); };
  const std::vector<std::pair<const char*, std::vector<mxArray*>>> calls{
      {"three with two", {tpl(), runs(3), runs(2)}},
      {"two with none", {tpl(), runs(2), runs(0)}},
      {"one number first with three", {tpl(), standin::num(1), runs(3)}},
      {"one number second with three", {tpl(), runs(3), standin::num(1)}},
      {"a column of two with three", {tpl(), runs(3), test::matrix(2, 1, {1, 2})}},
      {"no number with two", {tpl(), standin::row({}), runs(2)}},
      {"two numbers with one", {tpl(), runs(1), standin::row({1, 2})}},
  };
  for (const auto& [what, args] : calls) {
    const long reads = standin::counts().property_reads;
    const Outcome o = slots("plus", args);
    EXPECT_TRUE(o.failed) << what;
    EXPECT_EQ(o.lines, Lines{kCounts}) << what;
    EXPECT_EQ(o.out[0], nullptr) << what << ": no output";
    EXPECT_EQ(standin::counts().property_reads, reads) << what << ": a run file was read";
  }
}

TEST_F(RunfileArithGateways, NumbersThatAreNotAFullRealListAreRefusedAndNothingIsComputed) {
  // The run file is not valid: an element computed would say so.
  const mwSize dims[3] = {1, 1, 2};
  mxArray* complex = mxCreateDoubleMatrix(1, 1, mxCOMPLEX);
  struct Case {
    const char* what;
    mxArray* numbers;
    std::string first_line;  // "#" stands for the argument's number and its role
  };
  const std::string no_list = " must hold a row or a column, it is of size 1x1x2 (KRTrunfile_divide)";
  const Case cases[] = {
      {"three dimensions", mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL), E("argument #" + no_list)},
      {"a matrix", test::matrix(2, 2, {1, 2, 3, 4}),
       E("argument # must hold a row or a column, it is of size 2x2 (KRTrunfile_divide)")},
      {"sparse", standin::sparse_row({2}),
       E("argument # must hold objects of class KRTrunfile or real numbers, it is sparse (KRTrunfile_divide)")},
      {"complex", complex,
       E("argument # must hold objects of class KRTrunfile or real numbers, it is complex (KRTrunfile_divide)")},
      // No numbers at all, for a run file.
      {"no rows but three columns", mxCreateDoubleMatrix(0, 3, mxREAL), kCounts},
  };
  for (const Case& c : cases)
    for (bool first : {true, false}) {
      mxArray* runs = host_runfiles({valued(1, "not valid", false)});
      const Outcome o = slots("divide", first ? std::vector<mxArray*>{tpl(), c.numbers, runs}
                                              : std::vector<mxArray*>{tpl(), runs, c.numbers});
      std::string first_line = c.first_line;
      if (const auto at = first_line.find('#'); at != std::string::npos)
        first_line.replace(at, 1, first ? "2 (left)" : "3 (right)");
      EXPECT_TRUE(o.failed) << c.what;
      ASSERT_FALSE(o.lines.empty()) << c.what;
      EXPECT_EQ(o.lines[0], first_line) << c.what;
      EXPECT_EQ(std::count(o.lines.begin(), o.lines.end(), F(std::string(test::kInvalidRunfile))), 0) << c.what;
      EXPECT_EQ(o.out[0], nullptr) << c.what << ": no output";
    }
}

TEST_F(RunfileArithGateways, OperandsThatAreNotObjectsAreRefusedWithTheirPositions) {
  mxArray* one_run = host_runfiles({valued(1)});
  const auto refusal = [](const char* op, int k, const std::string& role, const char* cls, bool numbers) {
    return E("argument " + std::to_string(k) + " (" + role + ") must hold objects of class KRTrunfile" +
             (numbers ? " or real numbers" : "") + ", it is of class " + cls + " (KRTrunfile_" + op + ")");
  };
  struct Case {
    const char* op;
    std::vector<mxArray*> args;
    Lines lines;
  };
  const Case cases[] = {
      // Two numbers: the right one stands for the run files.
      {"plus", {tpl(), standin::num(1), standin::num(2)}, {refusal("plus", 3, "right", "double", false)}},
      {"minus", {tpl(), standin::row({1, 2}), standin::row({3, 4})}, {refusal("minus", 3, "right", "double", false)}},
      {"times", {tpl(), standin::str("a"), one_run}, {refusal("times", 2, "left", "char", true)}},
      {"divide", {tpl(), one_run, standin::logical(true)}, {refusal("divide", 3, "right", "logical", true)}},
      {"power", {tpl(), standin::cell({standin::str("a"), standin::str("b")}), standin::row({1, 2})},
       {refusal("power", 2, "left", "cell", true)}},
      // The first refusal alone.
      {"plus", {tpl(), standin::i32row({1}), standin::cell({mxDuplicateArray(one_run)})},
       {refusal("plus", 2, "left", "int32", true)}},
      {"log", {tpl(), standin::num(1)}, {refusal("log", 2, "objects", "double", false)}},
      {"tanh", {tpl(), standin::str("ab")}, {refusal("tanh", 2, "objects", "char", false)}},
      {"deriv2x", {tpl(), standin::cell({mxDuplicateArray(one_run)})}, {refusal("deriv2x", 2, "objects", "cell", false)}},
      // The template must be an object.
      {"plus", {standin::num(1), one_run, one_run},
       {E("argument 1 (template) must hold an object of class KRTrunfile, it is of class double (KRTrunfile_plus)")}},
      {"exp", {standin::str("KRTrunfile"), one_run},
       {E("argument 1 (template) must hold an object of class KRTrunfile, it is of class char (KRTrunfile_exp)")}},
  };
  for (const Case& c : cases) {
    const Outcome o = slots(c.op, c.args);
    EXPECT_TRUE(o.failed) << c.op << " " << c.lines[0];
    EXPECT_EQ(o.lines, c.lines) << c.op;
    EXPECT_EQ(o.out[0], nullptr) << c.op << ": no output";
  }
}

TEST_F(RunfileArithGateways, RunFilesThatCannotBeComputedFailWithTheirRoutinesMessages) {
  // A run file never created is read, with information only, and is not a valid run file; detectors
  // whose error has another shape than their signal are refused.
  mxArray* lacking = standin::object("KRTrunfile");
  mxArray* uneven = host_runfiles({valued(2)});
  mxArray* det = mxGetProperty(uneven, 0, "det_data");
  mxArray* datasets = mxGetProperty(det, 0, "datasets");
  mxSetProperty(datasets, 0, "error", standin::row({0.5}));
  mxSetProperty(det, 0, "datasets", datasets);
  mxSetProperty(uneven, 0, "det_data", det);
  const auto information_then_not_valid = [](const Lines& lines) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), F(std::string(test::kInvalidRunfile)));
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) EXPECT_EQ(lines[k].rfind("+VEMOEXC-I, ", 0), 0u) << lines[k];
  };
  struct Case {
    const char* op;
    std::vector<mxArray*> operands;
    std::function<void(const Lines&)> expect;
  };
  // Signal and error of unequal shape: the kernels' messages, for numbers and functions alike.
  const auto kernels_refuse = [](const Lines& lines) {
    EXPECT_EQ(lines, (Lines{E("lengths of output arrays passed incompatible for array operation"),
                            E("lengths of input arrays (w1) passed incompatible for array operation")}));
  };
  const Case cases[] = {
      {"exp", {lacking}, information_then_not_valid},
      {"times", {lacking, standin::num(2)}, information_then_not_valid},
      {"plus", {standin::num(1), uneven}, kernels_refuse},
      {"log", {uneven}, kernels_refuse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    mxArray* t = marked_template();
    std::vector<mxArray*> args{t};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    const Outcome o = slots(c.op, args);
    EXPECT_TRUE(o.failed);
    c.expect(o.lines);
    ASSERT_NE(o.out[0], nullptr);
    EXPECT_TRUE(standin::same(o.out[0], t)) << "an unchanged copy of the template";
  }
}

// ---------------------------------------------------------------------------------------------
// Failing elements and the output slots

TEST_F(RunfileArithGateways, AFailingElementStillLetsTheLaterOnesRunAndTheTemplateComesBack) {
  // Element 2 is not valid (so that MATLAB holds a default object there, of neither part); element
  // 3 fails in its own way, which shows that it was passed on.
  const std::string invalid = F(std::string(test::kInvalidRunfile));
  struct Case {
    const char* op;
    std::vector<mxArray*> operands;
    Lines lines;
  };
  const KRTrunfile neither = run_file("neither", 3, std::nullopt, std::nullopt);
  const Case cases[] = {
      {"minus",
       {host_runfiles({valued(1), valued(2, "bad", false), valued(3)}), host_runfiles({valued(1), valued(1), neither})},
       {invalid, F(std::string(test::kFirstHoldsNeither)), F(std::string(test::kSecondHoldsNeither))}},
      {"divide",
       {standin::row({1, 2, 3}), host_runfiles({valued(1), valued(2, "bad", false), valued(3, "bad too", false)})},
       {invalid, invalid}},
      {"power",
       {host_runfiles({valued(1), valued(2, "bad", false), valued(3, "bad too", false)}), standin::row({1, 2, 3})},
       {invalid, invalid}},
      {"sin", {host_runfiles({valued(1), valued(2, "bad", false), valued(3, "bad too", false)})}, {invalid, invalid}},
  };
  for (const Case& c : cases) {
    mxArray* t = marked_template();
    std::vector<mxArray*> args{t};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    const Outcome o = slots(c.op, args, 2);
    EXPECT_TRUE(o.failed) << c.op;
    EXPECT_EQ(o.lines, c.lines) << c.op;
    ASSERT_NE(o.out[0], nullptr) << c.op;
    EXPECT_TRUE(standin::same(o.out[0], t)) << c.op << ": an unchanged copy of the template";
    EXPECT_NE(o.out[0], t) << c.op;
    EXPECT_EQ(o.out[1], nullptr) << c.op << ": only output 1 is written";
    // MATLAB gets the error and no output.
    const Outcome through_entry = run(c.op, args);
    EXPECT_TRUE(through_entry.failed) << c.op;
    EXPECT_TRUE(through_entry.out.empty()) << c.op;
  }
}

TEST_F(RunfileArithGateways, OnlyOutputOneIsEverWritten) {
  for (int nlhs : {0, 1, 3}) {
    const Outcome binary = slots("plus", {tpl(), host_runfiles({valued(1)}), standin::num(1)}, nlhs);
    const Outcome unary = slots("exp", {tpl(), host_runfiles({valued(1)})}, nlhs);
    for (const Outcome* o : {&binary, &unary}) {
      EXPECT_FALSE(o->failed) << nlhs;
      ASSERT_EQ(o->out.size(), static_cast<std::size_t>(nlhs)) << nlhs;
      for (int k = 1; k < nlhs; ++k) EXPECT_EQ(o->out[static_cast<std::size_t>(k)], nullptr) << "output " << k + 1;
      if (nlhs > 0) {
        EXPECT_NE(o->out[0], nullptr) << nlhs;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Storage

TEST_F(RunfileArithGateways, AnOperationCopiesNoDataBeyondItsOneResult) {
  // The bytes of data the host makes for a call as the detectors grow from 10 to 2010 bins of 50
  // rows. Reading a run file costs what the check of it costs; an operation adds its result's
  // signal, error and x, each made once, and the host's copies of them on their way out (into the
  // dataset, the data object and the run file): four times the result. Two run files give a result
  // that takes over the first one's copy of the signal and error, which are then not made again.
  const auto grown = [](const char* op, std::size_t operands, bool with_template) {
    const auto bytes_of = [&](std::size_t n) {
      std::vector<Doubles> rows(50, Doubles(n, 2.0)), errors(50, Doubles(n, 0.5));
      std::vector<mxArray*> in{standin::str("KRTrunfile"), standin::str(op)};
      if (with_template) in.push_back(tpl());
      for (std::size_t k = 0; k < operands; ++k)
        in.push_back(host_runfiles({run_file("big", 1, test::part(rows, errors, 1), uniform(1, 2, 0.5, 2))}));
      if (operands == 1 && with_template && std::string(op) != "log") in.push_back(standin::num(2));
      const long long before = standin::counts().data_bytes;
      const standin::CallResult r = standin::call(1, in);
      standin::take_output();
      return standin::counts().data_bytes - before;
    };
    return bytes_of(2010) - bytes_of(10);
  };
  const long long reading = grown("check", 1, false);
  const long long data = static_cast<long long>(sizeof(double)) * 50 * 2000 * 2;  // signal and error
  const long long x = static_cast<long long>(sizeof(double)) * 2000;
  struct Case {
    const char* op;
    std::size_t operands;
  };
  for (const Case& c : {Case{"log", 1}, Case{"minus", 1}, Case{"plus", 2}}) {
    const long long added = grown(c.op, c.operands, true) - static_cast<long long>(c.operands) * reading;
    const long long taken_over = c.operands == 2 ? data : 0;
    EXPECT_EQ(added, 4 * (data + x) - taken_over) << c.op << ": a copy of the data beyond the one result";
  }
}

}  // namespace
}  // namespace vx
