// The run file's operations as MATLAB calls them: the frame of the operations on one run file (its
// count test, the refusal of missing, short and mistyped parameters), the accessors of its parts,
// the integrations along x and the standard operations. Every argument comes back unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "binding/visit.hpp"
#include "dataset_2d/host_support.hpp"
#include "instrument/instrument_parts_support.hpp"
#include "runfile/runfile.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::W;
using test::F;
using test::kNaN;
using test::Lines;
using test::printed;
using testing::property;

using Properties = std::vector<std::pair<const char*, mxArray*>>;

/// A host object of the class with the given properties (copied in), its base part marked valid.
mxArray* valid_object(const char* cls, const Properties& properties) {
  mxArray* o = standin::object(cls);
  for (const auto& [name, value] : properties) mxSetProperty(o, 0, name, value);
  mxArray* base = mxGetProperty(o, 0, "base");
  mxSetProperty(base, 0, "valid", standin::logical(true));
  mxSetProperty(o, 0, "base", base);
  return o;
}

/// A 1-by-n array of the host datasets.
mxArray* dataset_array(const std::vector<mxArray*>& datasets) {
  mxArray* all = standin::object("KRTdataset_2d", datasets.size());
  for (std::size_t i = 0; i < datasets.size(); ++i)
    for_each_field(KRTdataset_2d{}, [&](std::string_view name, const auto&) {
      const std::string n(name);
      mxSetProperty(all, i, n.c_str(), mxGetProperty(datasets[i], 0, n.c_str()));
    });
  return all;
}

/// A dataset of counts: boundaries x, one row per workspace y, signal nx by ny column by column.
mxArray* counts(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& signal) {
  std::vector<double> error(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) error[i] = std::sqrt(signal[i]);
  return test::host_dataset(x, y, x.size() - 1, y.size(), signal, error);
}

/// A valid data object holding the datasets.
mxArray* data_of(const std::vector<mxArray*>& datasets) {
  return valid_object("KRTdata", {{"datasets", datasets.size() == 1 ? datasets[0] : dataset_array(datasets)}});
}

/// The frame's members, with their numbers of operation arguments.
struct Member {
  const char* op;
  std::size_t count;
};
constexpr Member kMembers[] = {{"populate_mon", 8},     {"populate_det", 11},    {"populate_dso", 14},
                               {"integrate_x_mon", 3}, {"integrate_x_det", 3}, {"integrate_x", 3}};

class RunfileGateways : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTrunfile>();
    testing::define_standin_class<KRTdataset_2d>();
    testing::define_standin_class<KRTuser>();
    testing::define_standin_class<KRTaperture>();
    testing::define_standin_class<KRTattenuator>();
    testing::define_standin_class<KRTdata_source>();
    testing::define_standin_class<KRToptions>();
    testing::define_standin_class<KRTfileio>();
    standin::take_output();
  }

  /// KRTrunfile_op(args...), with a check that it changed none of its arguments.
  static standin::CallResult run(const char* op, const std::vector<mxArray*>& args, int nlhs = 1) {
    std::vector<mxArray*> before;
    for (const mxArray* a : args) before.push_back(mxDuplicateArray(a));
    auto r = test::call_op("KRTrunfile", op, args, nlhs);
    for (std::size_t i = 0; i < args.size(); ++i)
      EXPECT_TRUE(standin::same(args[i], before[i])) << op << ": argument " << i + 1 << " changed";
    if (r.failed) {
      EXPECT_EQ(r.error, std::string("LIBVEMOEXC: error returned from function \"KRTrunfile_") + op + "\"");
    }
    return r;
  }

  /// Arguments every member reads without a refusal (the population's switches all off).
  static std::vector<mxArray*> well_formed(const std::string& op) {
    mxArray* t = standin::object("KRTrunfile");
    mxArray* r = standin::object("KRTrunfile");
    if (op.rfind("integrate", 0) == 0) return {t, r, standin::row({kNaN, kNaN})};
    mxArray* source = standin::object("KRTdata_source");
    mxArray* options = standin::object("KRToptions");
    auto axis = [] { return standin::object("KRTaxis"); };
    auto none = [] { return standin::row({}); };
    if (op == "populate_mon") return {t, r, source, standin::num(1), standin::row({0, 0}), axis(), none(), options};
    if (op == "populate_det")
      return {t, r, source, standin::num(1), standin::row({0, 0}), axis(), none(), none(), none(), options,
              standin::i32row({0, 0})};
    return {t,      r,      source, standin::num(1), standin::row({0, 0}), standin::i32row({1, 2, 0}), axis(),
            none(), axis(), none(), none(),          none(),               options,                   standin::i32row({0, 0})};
  }

  /// A run file of two detector workspaces over three bins and one monitor workspace over two.
  static mxArray* host_runfile() {
    mxArray* det = data_of({counts({0, 1, 2, 3}, {1, 2}, {1, 2, 3, 4, 5, 6})});
    mxArray* mon = data_of({counts({10, 20, 40}, {1}, {7, 9})});
    mxArray* r = valid_object("KRTrunfile", {{"title", standin::str("a run")}, {"run_number", standin::i32row({42})},
                                             {"det_data", det}, {"mon_data", mon}});
    mxArray* base = mxGetProperty(r, 0, "base");
    mxSetProperty(base, 0, "entry_name", standin::str("myrun"));
    mxSetProperty(r, 0, "base", base);
    return r;
  }

  static std::vector<double> values(const mxArray* a) {
    const double* p = mxGetPr(a);
    return {p, p + mxGetNumberOfElements(a)};
  }
  /// The property of the first dataset of a data part.
  static std::vector<double> dataset_values(const mxArray* run, const char* part, const char* name) {
    return values(property(property(property(run, 1, part), 1, "datasets"), 1, name));
  }
};

// ---------------------------------------------------------------------------------------------
// The frame

TEST_F(RunfileGateways, EveryMemberTakesExactlyOneRunfileBeforeReadingAParameter) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.op);
    // Every parameter would be refused if it were read.
    std::vector<mxArray*> args = well_formed(m.op);
    for (std::size_t k = 2; k < args.size(); ++k) args[k] = standin::str("x");
    args[1] = standin::object("KRTrunfile", 2);
    auto r = run(m.op, args);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(printed(), Lines{E("no multiple runfiles allowed yet (KRBpopulate_runfile)")});
    args[1] = standin::object("KRTrunfile", 0);
    r = run(m.op, args);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(printed(), Lines{E("0 size array (KRBpopulate_runfile)")});
  }
}

TEST_F(RunfileGateways, FewerArgumentsThanAnOperationReadsAreRefusedBeforeAnyIsRead) {
  struct Case {
    std::string op;
    std::size_t count;
  };
  std::vector<Case> cases{{"getmondata", 2}, {"getdetdata", 2}, {"geteival", 1}, {"moncorr", 3}};
  for (const Member& m : kMembers) cases.push_back({m.op, m.count});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    std::vector<mxArray*> args;
    for (std::size_t k = 1; k < c.count; ++k) args.push_back(standin::object("KRTrunfile", 2));
    auto r = run(c.op.c_str(), args);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(printed(), Lines{E("operation " + c.op + " needs " + std::to_string(c.count) +
                                 " argument(s) after the class and operation names, " + std::to_string(c.count - 1) +
                                 " given (KRBcheckArguments)")});
  }
}

TEST_F(RunfileGateways, ShortOrMistypedParametersAreRefusedNamingThem) {
  const mwSize dims[3] = {1, 2, 2};
  struct Case {
    const char* op;
    std::size_t k;  // operation argument, from 1
    mxArray* value;
    std::string message;
  };
  const std::string det = " (KRTrunfile_populate_det)";
  const Case cases[] = {
      {"populate_det", 5, standin::row({100}), "argument 5 (ei) must hold at least 2 double values, it holds 1" + det},
      {"populate_det", 5, standin::i32row({100, 0}),
       "argument 5 (ei) must hold at least 2 double values, it is of class int32" + det},
      {"populate_mon", 5, standin::logical(true),
       "argument 5 (ei) must hold at least 2 double values, it is of class logical (KRTrunfile_populate_mon)"},
      {"populate_det", 11, standin::row({0, 0}),
       "argument 11 (chunk) must hold at least 2 int32 values, it is of class double" + det},
      {"populate_det", 11, standin::i32row({40}), "argument 11 (chunk) must hold at least 2 int32 values, it holds 1" + det},
      {"populate_dso", 14, standin::i32row({}),
       "argument 14 (chunk) must hold at least 2 int32 values, it holds 0 (KRTrunfile_populate_dso)"},
      {"populate_dso", 6, standin::i32row({1, 2}),
       "argument 6 (mon_info) must hold at least 3 int32 values, it holds 2 (KRTrunfile_populate_dso)"},
      {"populate_dso", 6, standin::row({1, 2, 1}),
       "argument 6 (mon_info) must hold at least 3 int32 values, it is of class double (KRTrunfile_populate_dso)"},
      {"populate_det", 4, standin::str("1"),
       "argument 4 (period) must hold a double or int32 number, it is of class char" + det},
      {"populate_det", 4, standin::row({}), "argument 4 (period) must hold a double or int32 number, it holds 0" + det},
      {"populate_det", 4, standin::num(kNaN), "argument 4 (period) must hold a double or int32 number, its first value has no 32-bit integer" + det},
      {"populate_det", 7, standin::i32row({1}),
       "argument 7 (rebin parameters) must be a double array, it is of class int32" + det},
      {"populate_dso", 11, standin::str("ab"),
       "argument 11 (integration range) must be a double array, it is of class char (KRTrunfile_populate_dso)"},
      {"populate_det", 8, mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL),
       "matlab/plain array shape mismatch for"},
      {"populate_det", 6, standin::num(1),
       "argument of class double given where an object of class KRTaxis is expected (KRBgetObjectFromBinding_axis)"},
      {"integrate_x", 3, standin::row({kNaN}),
       "argument 3 (range) must hold at least 2 double values, it holds 1 (KRTrunfile_integrate_x)"},
      {"integrate_x_mon", 3, standin::i32row({1, 2}),
       "argument 3 (range) must hold at least 2 double values, it is of class int32 (KRTrunfile_integrate_x_mon)"},
      {"integrate_x_det", 3, standin::str("[0 1]"),
       "argument 3 (range) must hold at least 2 double values, it is of class char (KRTrunfile_integrate_x_det)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<mxArray*> args = well_formed(c.op);
    args[c.k - 1] = c.value;
    auto r = run(c.op, args);
    EXPECT_TRUE(r.failed);
    const Lines lines = printed();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], E(c.message));
    // The operations along x stop before their module routine; the populations call theirs, whose
    // messages follow.
    if (std::string(c.op).rfind("integrate", 0) == 0) {
      EXPECT_EQ(lines.size(), 1u);
    }
  }
}

TEST_F(RunfileGateways, TheTemplateMustBeARunfileObject) {
  for (const Member& m : kMembers) {
    for (mxArray* t : {standin::num(1), standin::object("KRTdata")}) {
      std::vector<mxArray*> args = well_formed(m.op);
      args[0] = t;
      EXPECT_TRUE(run(m.op, args).failed);
      EXPECT_EQ(printed(), Lines{E("argument of class " + std::string(mxGetClassName(t)) +
                                   " given where an object of class KRTrunfile is expected (KRTrunfile_" + m.op + ")")});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Accessors

TEST_F(RunfileGateways, TheDatasetAccessorsGiveOneObjectPerDatasetOfThePart) {
  mxArray* a = counts({0, 1, 2}, {1, 2}, {1, 2, 3, 4});
  mxArray* b = counts({0, 2, 4}, {3}, {5, 6});
  mxArray* runfile = valid_object("KRTrunfile", {{"det_data", data_of({a, b})}, {"mon_data", data_of({b})}});
  auto r = run("getdetdata", {standin::object("KRTdataset_2d"), runfile});
  ASSERT_FALSE(r.failed) << standin::take_output();
  ASSERT_EQ(mxGetNumberOfElements(r.outputs[0]), 2u);
  EXPECT_TRUE(standin::same(r.outputs[0], dataset_array({a, b})));
  r = run("getmondata", {standin::object("KRTdataset_2d"), runfile});
  ASSERT_FALSE(r.failed);
  EXPECT_TRUE(standin::same(r.outputs[0], b)) << "one dataset: one object";
  // A valid part of no datasets gives an array of none.
  r = run("getmondata", {standin::object("KRTdataset_2d"), valid_object("KRTrunfile", {{"mon_data", valid_object("KRTdata", {})}})});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 0u);
  EXPECT_EQ(std::string(mxGetClassName(r.outputs[0])), "KRTdataset_2d");
  EXPECT_TRUE(printed().empty());
}

TEST_F(RunfileGateways, TheIncidentEnergyIsTheMonochromatorsEnergy) {
  mxArray* mono = valid_object("KRTfermi_chopper", {{"energy", standin::num(45)}});
  mxArray* ci = valid_object("KRTchopper_instrument", {{"monochromator", mono}});
  mxArray* inst = standin::object("KRTinstrument");
  mxSetProperty(inst, 0, "ci", ci);
  auto r = run("geteival", {valid_object("KRTrunfile", {{"inst", inst}})});
  ASSERT_FALSE(r.failed) << standin::take_output();
  ASSERT_TRUE(mxIsDouble(r.outputs[0]));
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 1u);
  EXPECT_EQ(mxGetScalar(r.outputs[0]), 45.0);
}

TEST_F(RunfileGateways, TheAccessorsMessages) {
  struct Case {
    const char* op;
    std::vector<mxArray*> args;
    Lines lines;
  };
  mxArray* rf = standin::object("KRTrunfile");
  const Case cases[] = {
      {"getmondata", {standin::object("KRTdataset_2d"), rf},
       {E("runfile+mon_data must be a valid KRTdata object(KRFgetmondata_runfile)")}},
      {"getdetdata", {standin::object("KRTdataset_2d"), rf},
       {E("runfile+det_data must be a valid KRTdata object(KRFgetdetdata_runfile)")}},
      {"getdetdata", {standin::str("KRTdataset_2d"), rf},
       {E("argument of class char given where an object of class KRTdataset_2d is expected (KRTrunfile_getdetdata)")}},
      {"getmondata", {rf, rf},
       {E("argument of class KRTrunfile given where an object of class KRTdataset_2d is expected "
          "(KRTrunfile_getmondata)")}},
      {"getdetdata", {standin::object("KRTdataset_2d"), standin::object("KRTdataset_2d")},
       {E("argument of class KRTdataset_2d given where an object of class KRTrunfile is expected "
          "(KRBgetObjectFromBinding_runfile)")}},
      {"geteival", {rf}, {E("runfile+inst+ci must be a valid KRTchopper_instrument(KRFgeteival_runfile)")}},
      {"moncorr", {rf, standin::i32row({100}), standin::num(10)},
       {E("argument 2 (ei) must hold a double number, it is of class int32 (KRTrunfile_moncorr)")}},
      {"moncorr", {rf, standin::row({}), standin::str("10")},
       {E("argument 2 (ei) must hold a double number, it holds 0 (KRTrunfile_moncorr)"),
        E("argument 3 (dt) must hold a double number, it is of class char (KRTrunfile_moncorr)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    EXPECT_TRUE(run(c.op, c.args).failed);
    EXPECT_EQ(printed(), c.lines);
  }
}

// ---------------------------------------------------------------------------------------------
// Integration along x

TEST_F(RunfileGateways, IntegrationGivesOneBinPerWorkspaceInANewRunfile) {
  mxArray* in = host_runfile();
  struct Case {
    const char* op;
    std::vector<double> range;
    bool det, mon;  // integrated
    std::vector<double> det_x, det_signal, mon_x, mon_signal;
  };
  const Case cases[] = {
      {"integrate_x_det", {kNaN, kNaN}, true, false, {0, 3}, {6, 15}, {}, {}},
      {"integrate_x_det", {1, 2, 7}, true, false, {1, 2}, {2, 5}, {}, {}},
      {"integrate_x_mon", {kNaN, kNaN}, false, true, {}, {}, {10, 40}, {16}},
      {"integrate_x", {kNaN, 30}, true, true, {0, 30}, {6, 15}, {10, 30}, {11.5}},
  };
  // The input's histories have no lines, and neither have the result's.
  const test::Lines histories(2, "+VEMOEXC-I, matlabwrite: Field entry is NULL; ignoring");
  test::Lines beyond{W("Upper integration limit greater than maximum abscissa (integrate_2d_hist)")};
  beyond.insert(beyond.end(), histories.begin(), histories.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.range[1]));
    auto r = run(c.op, {standin::object("KRTrunfile"), in, standin::row(c.range)});
    ASSERT_FALSE(r.failed) << standin::take_output();
    EXPECT_EQ(printed(), c.range[1] == 30 ? beyond : histories);
    const mxArray* out = r.outputs[0];
    if (c.det) {
      EXPECT_EQ(dataset_values(out, "det_data", "x"), c.det_x);
      EXPECT_EQ(dataset_values(out, "det_data", "signal"), c.det_signal);
      EXPECT_EQ(dataset_values(out, "det_data", "y"), (std::vector<double>{1, 2}));
    } else {
      EXPECT_TRUE(standin::same(property(out, 1, "det_data"), property(in, 1, "det_data"))) << "kept exactly";
    }
    if (c.mon) {
      EXPECT_EQ(dataset_values(out, "mon_data", "x"), c.mon_x);
      EXPECT_EQ(dataset_values(out, "mon_data", "signal"), c.mon_signal);
    } else {
      EXPECT_TRUE(standin::same(property(out, 1, "mon_data"), property(in, 1, "mon_data"))) << "kept exactly";
    }
    EXPECT_EQ(standin::text_of(property(out, 1, "title")), "a run");
    EXPECT_TRUE(standin::same(property(out, 1, "run_number"), property(in, 1, "run_number")));
    EXPECT_EQ(standin::text_of(property(property(out, 1, "base"), 1, "entry_name")), "unknown");
    EXPECT_TRUE(mxIsLogicalScalarTrue(property(property(out, 1, "base"), 1, "valid")));
  }
}

TEST_F(RunfileGateways, AFailedIntegrationGivesTheErrorAndNoRunfile) {
  // The monitor part holds no datasets: the monitors fail, and the detectors are not reached.
  mxArray* in = valid_object("KRTrunfile", {{"mon_data", valid_object("KRTdata", {})},
                                            {"det_data", data_of({counts({0, 1}, {1}, {1})})}});
  auto r = run("integrate_x", {standin::object("KRTrunfile"), in, standin::row({kNaN, kNaN})});
  EXPECT_TRUE(r.failed);
  const Lines lines = printed();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("+VEMOEXC-E, ", 0), 0u) << lines[0];
}

// ---------------------------------------------------------------------------------------------
// The standard operations

TEST_F(RunfileGateways, DisplayOfSevenShowsTheFirstFive) {
  auto r = run("display", {standin::object("KRTrunfile", 7)}, 0);
  ASSERT_FALSE(r.failed);
  const Lines lines = printed();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "+VEMOEXC-I, Array size > 5; only displaying first 5 entries");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " KRTrunfile"), 5);
}

TEST_F(RunfileGateways, CreateOfADefaultRunfileFailsInTheInstrumentCheck) {
  mxArray* t = standin::object("KRTrunfile");
  auto r = run("create", {t, t});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(printed(), (Lines{E("spec_lookup table invalid (KRFcheck_spectra)"),
                              F("KRTinstrument failure only one type of instrument must be associated (KRFcheck_instrument)"),
                              F("KRTinstrument%inst_type does not agree with initialised instruemnt object (KRFcheck_instrument)")}));
}

TEST_F(RunfileGateways, ARunfileGoesThroughANexusFileUnderItsDefaultName) {
  test::ScratchFolder folder("runfile_gateways");
  const std::string file = folder.path("run.nxs");
  mxArray* in = host_runfile();
  auto opened = test::call_op("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(4)});
  ASSERT_FALSE(opened.failed) << standin::take_output();
  auto w = run("write", {in, opened.outputs[0], standin::str("")});
  ASSERT_FALSE(w.failed) << standin::take_output();
  // What goes back is the run file as the library reads it from MATLAB: the form to compare with.
  mxArray* as_read = w.outputs[0];
  EXPECT_TRUE(standin::same(property(as_read, 1, "det_data"), property(in, 1, "det_data")));
  test::call_op("KRTfileio", "close", {opened.outputs[0]});
  standin::take_output();
  auto reopened = test::call_op("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(1)});
  ASSERT_FALSE(reopened.failed);
  auto back = run("read", {standin::object("KRTrunfile"), reopened.outputs[0], standin::str("runfile")});
  ASSERT_FALSE(back.failed) << standin::take_output();
  EXPECT_TRUE(standin::same(back.outputs[0], as_read));
  // A blank entry name (or one that is not a text) reads "runfile".
  for (mxArray* blank : {standin::str(""), standin::num(3)}) {
    auto again = run("read", {standin::object("KRTrunfile"), reopened.outputs[0], blank});
    ASSERT_FALSE(again.failed) << standin::take_output();
    EXPECT_TRUE(standin::same(again.outputs[0], as_read));
  }
  EXPECT_TRUE(run("read", {standin::object("KRTrunfile"), reopened.outputs[0], standin::str("other")}).failed);
  test::call_op("KRTfileio", "close", {reopened.outputs[0]});
  standin::take_output();
}

}  // namespace
}  // namespace vx
