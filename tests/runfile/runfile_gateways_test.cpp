// The run file's operations as MATLAB calls them: the frame of the operations on one run file (its
// count test, its reading orders, the refusal of missing, short and mistyped parameters, what each
// outcome leaves in the output slots after an error), the reductions and normalisations, the
// diagnosis, the accessors of its parts, the operations along x and the standard operations. Every
// argument comes back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "binding/entry.hpp"
#include "binding/visit.hpp"
#include "dataset_2d/host_support.hpp"
#include "gateways/operation_table.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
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
  // The caller's properties go in before the base part is touched, so the valid flag set last also
  // holds when a caller passes a base of its own. A name the class does not have is the caller's
  // mistake; nothing is checked here.
  mxArray* o = standin::object(cls);
  for (const auto& [name, value] : properties) mxSetProperty(o, 0, name, value);
  // mxGetProperty hands out a copy of the property in the MATLAB API, so the flag is set on that
  // copy and the copy is then stored back. Without the second mxSetProperty on the object, its own
  // base would stay unmarked and the operations that ask for a valid object would refuse it.
  mxArray* base = mxGetProperty(o, 0, "base");
  mxSetProperty(base, 0, "valid", standin::logical(true));
  mxSetProperty(o, 0, "base", base);
  return o;
}

/// A 1-by-n array of the host datasets.
mxArray* dataset_array(const std::vector<mxArray*>& datasets) {
  mxArray* all = standin::object("KRTdataset_2d", datasets.size());
  // The field names come from visiting a default KRTdataset_2d, so a field added to the type is
  // copied here without a change. Element i of the result takes its values from datasets[i], which
  // keeps the order of the list.
  for (std::size_t i = 0; i < datasets.size(); ++i)
    for_each_field(KRTdataset_2d{}, [&](std::string_view name, const auto&) {
      // A string_view need not end in a null character, and the property calls take a C string, so
      // the name is copied into a std::string first.
      const std::string n(name);
      mxSetProperty(all, i, n.c_str(), mxGetProperty(datasets[i], 0, n.c_str()));
    });
  return all;
}

/// A dataset of counts: boundaries x, one row per workspace y, signal nx by ny column by column.
mxArray* counts(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& signal) {
  // The error of a count is its square root, the usual counting error, so a count of 9 gets 3 and
  // a count of 0 gets 0. The signal must hold (x.size() - 1) * y.size() values: boundaries {0, 1,
  // 2, 3} with workspaces {1, 2} need six, of which the first three belong to workspace 1.
  std::vector<double> error(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) error[i] = std::sqrt(signal[i]);
  return test::host_dataset(x, y, x.size() - 1, y.size(), signal, error);
}

/// A valid data object holding the datasets.
mxArray* data_of(const std::vector<mxArray*>& datasets) {
  // A single dataset is stored as it is and several are first joined into one object array. An
  // empty list also goes through dataset_array and gives an array of no elements.
  return valid_object("KRTdata", {{"datasets", datasets.size() == 1 ? datasets[0] : dataset_array(datasets)}});
}

/// The frame's members: their numbers of operation arguments, the tag of their count message and
/// the class of their template (none: the run file stands first and plain numbers go back).
constexpr const char* kPopulate = "KRBpopulate_runfile";
// The blank before the closing quote is part of the tag and shows up inside the brackets of the
// message. Trimming it would make the exact comparisons of the count messages fail.
constexpr const char* kArrayValue = "KRB_ARRAYVALUE_OPERATION ";
constexpr const char* kSingleValue = "KRB_SINGLEVALUE_OPERATION ";
constexpr const char* kEfficNorm = "KRBeffic_norm_runfile";
// The count includes the template, where there is one, and the run file. The short-call test
// passes count - 1 arguments and expects both numbers in the message, so the value must be the
// exact number the operation reads.
struct Member {
  const char* op;
  std::size_t count;
  const char* tag = kPopulate;
  const char* result = "KRTrunfile";
  // The index is counted from 0, for use with the argument vectors. With a template the run file
  // is args[1]; getei and monovan have no result class, so there it is args[0].
  [[nodiscard]] std::size_t run_index() const { return result == nullptr ? 0 : 1; }
};
// Three tests walk this table: the count test, the short-call test and the template test. A new
// row therefore also needs a branch of its own in well_formed, because a name not handled there
// falls through to the argument list of populate_dso.
constexpr Member kMembers[] = {
    {"populate_mon", 8},
    {"populate_det", 11},
    {"populate_dso", 14},
    {"integrate_x_mon", 3},
    {"integrate_x_det", 3},
    {"integrate_x", 3},
    {"units", 3},
    {"unitsrebin", 4},
    {"background", 4},
    {"remap", 3},
    {"tubes_to_spectra", 3, kPopulate, "KRTmask"},
    {"getei", 3, kPopulate, nullptr},
    {"monovan", 9, kPopulate, nullptr},
    {"solid", 4},
    {"mon_norm", 5},
    {"peak_norm", 5},
    {"charge_norm", 3, "KRBcharge_norm_runfile"},
    {"absolute_norm", 3, "KRBabsolute_norm_runfile"},
    {"corr", 2, kEfficNorm},
    {"diag", 23, kEfficNorm, "KRTmask"},
    {"rebin_x_det", 3},
    {"rebin_x_mon", 3},
    {"rebin_x", 3},
    {"regroup_x_det", 3, kArrayValue},
    {"regroup_x_mon", 3, kArrayValue},
    {"regroup_x", 3, kArrayValue},
    {"rebunch_x_det", 3, kSingleValue},
    {"rebunch_x_mon", 3, kSingleValue},
    {"rebunch_x", 3, kSingleValue},
    {"shift_x", 3, kSingleValue},
};


// The fixture calls the operations in two ways. run goes through test::call_op and suits tests of
// results and messages; slots calls the gateway underneath and suits tests of what was left in the
// outputs when the call failed. Both check that the arguments survive the call.
class RunfileGateways : public testing::StandinTest {
 protected:
  // The classes must be defined before a test builds an object of them. Output left from this
  // preparation is taken away at the end, so that the first printed() of a test holds lines of its
  // own calls and can be compared exactly.
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTrunfile>();
    testing::define_standin_class<KRTdata_source>();
    testing::define_standin_class<KRToptions>();
    testing::define_standin_class<KRTfileio>();
    testing::define_standin_class<KRTmask>();
    testing::define_standin_class<KRTmap>();
    standin::take_output();
  }

  /// KRTrunfile_op(args...), with a check that it changed none of its arguments.
  static standin::CallResult run(const char* op, const std::vector<mxArray*>& args, int nlhs = 1) {
    // Deep copies are made before the call, since comparing an argument with itself afterwards
    // would show nothing. The comparison also runs after a failed call, so a refusal that had
    // already changed its input is noticed.
    std::vector<mxArray*> before;
    for (const mxArray* a : args) before.push_back(mxDuplicateArray(a));
    auto r = test::call_op("KRTrunfile", op, args, nlhs);
    for (std::size_t i = 0; i < args.size(); ++i)
      EXPECT_TRUE(standin::same(args[i], before[i])) << op << ": argument " << i + 1 << " changed";
    // The MATLAB error names just the operation, whatever went wrong. The reason is in the printed
    // lines, which is why the tests look at both r.failed and printed().
    if (r.failed) {
      EXPECT_EQ(r.error, std::string("LIBVEMOEXC: error returned from function \"KRTrunfile_") + op + "\"");
    }
    return r;
  }

  /// The output slots of one call as the gateway left them, which the entry point drops after an
  /// error: whether it failed, and slots 1 to max(nlhs, 1). Its arguments come back unchanged.
  struct Slots {
    bool failed = false;
    std::vector<mxArray*> out;
  };
  // The operation is looked up in the table under its full name, class and operation joined by an
  // underscore, and called through domatlabcall. This keeps the raw output slots within reach,
  // which a call through the entry point would not after an error.
  static Slots slots(const char* op, const std::vector<mxArray*>& args, int nlhs = 1) {
    std::vector<mxArray*> before;
    for (const mxArray* a : args) before.push_back(mxDuplicateArray(a));
    const Operation* operation = find_operation(operation_table(), std::string("KRTrunfile_") + op);
    EXPECT_NE(operation, nullptr) << op;
    // EXPECT_NE records the failure but lets the function go on, so an unknown operation has to
    // leave here before the pointer is dereferenced. The result then counts as failed and has no
    // slots at all.
    if (operation == nullptr) return {true, {}};
    Slots s;
    // MATLAB gives a MEX function room for one output even when none is asked for, hence the
    // minimum of 1. The slots start as null, so a slot that is still null after the call was not
    // written.
    s.out.assign(static_cast<std::size_t>(std::max(nlhs, 1)), nullptr);
    std::vector<const mxArray*> in(args.begin(), args.end());
    s.failed = domatlabcall(*operation, nlhs, s.out.data(), static_cast<int>(in.size()), in.data()) != 0;
    for (std::size_t i = 0; i < args.size(); ++i)
      EXPECT_TRUE(standin::same(args[i], before[i])) << op << ": argument " << i + 1 << " changed";
    return s;
  }

  /// diag(template, data run, first vanadium run, limits..., second vanadium run, bank map, hard
  /// mask, third run): zero tests of the vanadium on and of the data off, medians within [0.1, 10]
  /// and 3 error bars, data factor 10, ratio 10 %, none of the optional inputs.
  static std::vector<mxArray*> diag_args(mxArray* data, mxArray* van) {
    // Tests replace these 23 values by position, so their order must stay. Counted from 1, place 6
    // is the zero test of the data, 12 that of the vanadium, 18 the ratio tolerance and 21 the
    // bank map. The default objects in places 20 to 23 stand for optional inputs that are not
    // given.
    auto num = standin::num;
    return {standin::object("KRTmask"), data, van, num(0), num(1e9), standin::logical(false), num(0), num(0),
            num(0), num(10), num(3), standin::logical(true), num(0.1), num(10), num(0.1), num(10), num(3), num(10),
            num(0), standin::object("KRTrunfile"), standin::object("KRTmap"), standin::object("KRTmask"),
            standin::object("KRTrunfile")};
  }

  /// Arguments every member reads without a refusal (the population's switches all off).
  static std::vector<mxArray*> well_formed(const std::string& op) {
    // These arguments pass the reading stage, but the objects are default ones, so the module
    // routine may still fail on them. Tests that expect a refusal change one or more entries of
    // this list and leave the rest, so that the refusal can be put down to the change.
    mxArray* t = standin::object("KRTrunfile");
    mxArray* r = standin::object("KRTrunfile");
    auto num = standin::num;
    // rfind(prefix, 0) == 0 asks whether the name starts with the prefix, so one line serves the
    // _mon, _det and plain forms. The match is tied to the start, so "unitsrebin" is not taken for
    // a rebin and gets its own branch below. A range of two NaN means the whole extent of the
    // data.
    if (op.rfind("integrate", 0) == 0) return {t, r, standin::row({kNaN, kNaN})};
    if (op.rfind("rebin", 0) == 0 || op.rfind("regroup", 0) == 0) return {t, r, standin::row({0, 1, 3})};
    if (op.rfind("rebunch", 0) == 0 || op == "shift_x") return {t, r, num(2)};
    mxArray* source = standin::object("KRTdata_source");
    mxArray* options = standin::object("KRToptions");
    // The three helpers build a new array at each use, so two arguments of one call, such as the
    // two masks of tubes_to_spectra, are separate arrays.
    auto axis = [] { return standin::object("KRTaxis"); };
    auto none = [] { return standin::row({}); };
    auto mask = [] { return standin::object("KRTmask"); };
    if (op == "units") return {t, r, axis()};
    if (op == "unitsrebin") return {t, r, axis(), none()};
    if (op == "background") return {t, r, num(0), num(1)};
    if (op == "remap") return {t, r, source};
    if (op == "tubes_to_spectra") return {mask(), r, mask()};
    if (op == "getei") return {r, num(0), standin::i32row({1, 2})};
    if (op == "monovan")
      return {r, standin::logical(false), num(0), num(1e9), num(0.1), num(10), num(0.1), num(10), num(3)};
    if (op == "solid") return {t, r, source, standin::object("KRTrunfile")};
    if (op == "mon_norm") return {t, r, num(1), standin::row({kNaN, kNaN}), num(1)};
    if (op == "peak_norm") return {t, r, num(1), num(100), num(1)};
    if (op == "charge_norm" || op == "absolute_norm") return {t, r, num(1)};
    if (op == "corr") return {t, r};
    if (op == "diag") return diag_args(r, standin::object("KRTrunfile"));
    if (op == "populate_mon") return {t, r, source, standin::num(1), standin::row({0, 0}), axis(), none(), options};
    if (op == "populate_det")
      return {t, r, source, standin::num(1), standin::row({0, 0}), axis(), none(), none(), none(), options,
              standin::i32row({0, 0})};
    // This last list has no condition: it is meant for populate_dso and its 14 arguments, but any
    // name without a branch above ends here too.
    return {t,      r,      source, standin::num(1), standin::row({0, 0}), standin::i32row({1, 2, 0}), axis(),
            none(), axis(), none(), none(),          none(),               options,                   standin::i32row({0, 0})};
  }

  /// A run file of two detector workspaces over three bins and one monitor workspace over two.
  static mxArray* host_runfile() {
    // The numbers are chosen to be summed by hand. The detector rows 1, 2, 3 and 4, 5, 6 give 6
    // and 15; the monitor has 7 counts in [10, 20] and 9 in [20, 40], together 16. The monitor
    // bins differ in width, so a mix-up of counts and counts per unit of x would show.
    mxArray* det = data_of({counts({0, 1, 2, 3}, {1, 2}, {1, 2, 3, 4, 5, 6})});
    mxArray* mon = data_of({counts({10, 20, 40}, {1}, {7, 9})});
    mxArray* r = valid_object("KRTrunfile", {{"title", standin::str("a run")}, {"run_number", standin::i32row({42})},
                                             {"det_data", det}, {"mon_data", mon}});
    // The entry name differs from the default, so a test can tell whether a result took it over.
    // The base part is again read, changed and stored back, which keeps the valid flag that
    // valid_object has set.
    mxArray* base = mxGetProperty(r, 0, "base");
    mxSetProperty(base, 0, "entry_name", standin::str("myrun"));
    mxSetProperty(r, 0, "base", base);
    return r;
  }

  // The elements come out column by column whatever the shape. The array must be real and of class
  // double, since it is read through mxGetPr.
  static std::vector<double> values(const mxArray* a) {
    const double* p = mxGetPr(a);
    return {p, p + mxGetNumberOfElements(a)};
  }
  /// The property of the first dataset of a data part.
  static std::vector<double> dataset_values(const mxArray* run, const char* part, const char* name) {
    // property counts elements from 1, while mxGetProperty and mxSetProperty count from 0. The
    // chain goes from the run file to its data part, then to the datasets and to the named field.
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
    // Everything behind the run file becomes a text, while a template in front of it stays valid.
    // If the operation read a parameter before counting the run files, the message would name that
    // parameter and not the count.
    for (std::size_t k = m.run_index() + 1; k < args.size(); ++k) args[k] = standin::str("x");
    args[m.run_index()] = standin::object("KRTrunfile", 2);
    // Two outputs are asked for, so that writing either of them before the refusal would be seen.
    // This needs slots, because run shows nothing of the outputs of a failed call.
    const Slots two = slots(m.op, args, 2);
    EXPECT_TRUE(two.failed);
    EXPECT_EQ(printed(), Lines{E("no multiple runfiles allowed yet (" + std::string(m.tag) + ")")});
    EXPECT_EQ(two.out, (std::vector<mxArray*>{nullptr, nullptr})) << "no output written";
    // An array of no run files is refused as well, with a message of its own but the same tag.
    args[m.run_index()] = standin::object("KRTrunfile", 0);
    EXPECT_TRUE(run(m.op, args).failed);
    EXPECT_EQ(printed(), Lines{E("0 size array (" + std::string(m.tag) + ")")});
  }
}

// The texts are written out in full here and not put together from the table, so they pin the
// exact wording. None of the operations listed is getei or monovan, which is why the run file can
// be put at index 1 throughout.
TEST_F(RunfileGateways, TheCountMessagesOfTheFamilies) {
  // Each family's tag, the blank of the two value operations included.
  const std::pair<const char*, const char*> cases[] = {
      {"regroup_x_det", "no multiple runfiles allowed yet (KRB_ARRAYVALUE_OPERATION )"},
      {"rebunch_x", "no multiple runfiles allowed yet (KRB_SINGLEVALUE_OPERATION )"},
      {"shift_x", "no multiple runfiles allowed yet (KRB_SINGLEVALUE_OPERATION )"},
      {"rebin_x_mon", "no multiple runfiles allowed yet (KRBpopulate_runfile)"},
      {"peak_norm", "no multiple runfiles allowed yet (KRBpopulate_runfile)"},
      {"charge_norm", "no multiple runfiles allowed yet (KRBcharge_norm_runfile)"},
      {"absolute_norm", "no multiple runfiles allowed yet (KRBabsolute_norm_runfile)"},
      {"corr", "no multiple runfiles allowed yet (KRBeffic_norm_runfile)"},
      {"diag", "no multiple runfiles allowed yet (KRBeffic_norm_runfile)"},
  };
  for (const auto& [op, message] : cases) {
    std::vector<mxArray*> args = well_formed(op);
    args[1] = standin::object("KRTrunfile", 2);
    EXPECT_TRUE(run(op, args).failed);
    EXPECT_EQ(printed(), Lines{E(message)});
  }
}

// The arguments given are arrays of two run files, which the count test would refuse, and in most
// places they are of the wrong class as well. The message about the number of arguments must still
// be the one line printed, so that check comes before the others.
TEST_F(RunfileGateways, FewerArgumentsThanAnOperationReadsAreRefusedBeforeAnyIsRead) {
  struct Case {
    std::string op;
    std::size_t count;
  };
  // These four operations are outside the table but have the same check. geteival needs one
  // argument, so its case is a call with none and the message says "0 given".
  std::vector<Case> cases{{"getmondata", 2}, {"getdetdata", 2}, {"geteival", 1}, {"moncorr", 3}};
  for (const Member& m : kMembers) cases.push_back({m.op, m.count});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    std::vector<mxArray*> args;
    // The loop starts at 1 and so makes one argument fewer than needed: for getei, which needs 3,
    // it makes 2 and the message ends in "2 given".
    for (std::size_t k = 1; k < c.count; ++k) args.push_back(standin::object("KRTrunfile", 2));
    auto r = run(c.op.c_str(), args);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(printed(), Lines{E("operation " + c.op + " needs " + std::to_string(c.count) +
                                 " argument(s) after the class and operation names, " + std::to_string(c.count - 1) +
                                 " given (KRBcheckArguments)")});
  }
}

TEST_F(RunfileGateways, ShortOrMistypedParametersAreRefusedNamingThem) {
  // An array of 1 by 2 by 2 is neither a row nor a column, even though its first dimension is 1.
  // It stands for the shapes a vector argument must refuse.
  const mwSize dims[3] = {1, 2, 2};
  struct Case {
    const char* op;
    std::size_t k;  // operation argument, from 1
    mxArray* value;
    std::string message;
  };
  const std::string det = " (KRTrunfile_populate_det)";
  // The class is looked at before the length: an int32 pair for ei has enough values and is
  // refused for its class, while a double row of one value is refused for its length. A NaN is a
  // proper double but has no integer value, so the period gives a third kind of message.
  const Case cases[] = {
      {"populate_det", 5, standin::row({100}), "argument 5 (ei) must hold at least 2 real values, it holds 1" + det},
      {"populate_det", 5, standin::i32row({100, 0}),
       "argument 5 (ei) must hold at least 2 real values, it is of class int32" + det},
      {"populate_mon", 5, standin::logical(true),
       "argument 5 (ei) must hold at least 2 real values, it is of class logical (KRTrunfile_populate_mon)"},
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
       "argument 4 (period) must hold an integer, it is of class char" + det},
      {"populate_det", 4, standin::row({}), "argument 4 (period) must hold an integer, it holds 0" + det},
      {"populate_det", 4, standin::num(kNaN), "argument 4 (period) must hold an integer, its first value has no 32-bit integer" + det},
      {"populate_det", 7, standin::i32row({1}),
       "argument 7 (rebin parameters) must hold a real array, it is of class int32" + det},
      {"populate_dso", 11, standin::str("ab"),
       "argument 11 (integration range) must hold a real array, it is of class char (KRTrunfile_populate_dso)"},
      {"populate_det", 8, mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL),
       "argument 8 (background range) must hold a row or a column, it is of size 1x2x2" + det},
      {"populate_det", 6, standin::num(1),
       "argument 6 (detector axis) must hold an object of class KRTaxis, it is of class double" + det},
      {"integrate_x", 3, standin::row({kNaN}),
       "argument 3 (range) must hold at least 2 real values, it holds 1 (KRTrunfile_integrate_x)"},
      {"integrate_x_mon", 3, standin::i32row({1, 2}),
       "argument 3 (range) must hold at least 2 real values, it is of class int32 (KRTrunfile_integrate_x_mon)"},
      {"integrate_x_det", 3, standin::str("[0 1]"),
       "argument 3 (range) must hold at least 2 real values, it is of class char (KRTrunfile_integrate_x_det)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<mxArray*> args = well_formed(c.op);
    // The case counts arguments from 1, as the messages do, and the vector from 0. The other
    // arguments stay well formed, so the first line must be about this one.
    args[c.k - 1] = c.value;
    auto r = run(c.op, args);
    EXPECT_TRUE(r.failed);
    const Lines lines = printed();
    // The assertion stops the test when nothing was printed, as lines[0] would otherwise read past
    // the end of an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], E(c.message));
    // The operations along x stop before their module routine; the populations call theirs, whose
    // messages follow.
    if (std::string(c.op).rfind("integrate", 0) == 0) {
      EXPECT_EQ(lines.size(), 1u);
    }
  }
}

TEST_F(RunfileGateways, TheTemplateMustBeAnObjectOfTheResultsClass) {
  for (const Member& m : kMembers) {
    if (m.result == nullptr) continue;  // no template
    SCOPED_TRACE(m.op);
    // A plain number and an object of another class are wrong for every member with a template.
    // The two members that return a mask are also given a run file, which is the right template
    // for the other members, to show that the class asked for follows the result.
    std::vector<mxArray*> templates{standin::num(1), standin::object("KRTdata")};
    if (std::string(m.result) != "KRTrunfile") templates.push_back(standin::object("KRTrunfile"));
    for (mxArray* t : templates) {
      std::vector<mxArray*> args = well_formed(m.op);
      args[0] = t;
      EXPECT_TRUE(run(m.op, args).failed);
      EXPECT_EQ(printed(), Lines{E("argument 1 (template) must hold an object of class " + std::string(m.result) +
                                   ", it is of class " + mxGetClassName(t) + " (KRTrunfile_" + m.op + ")")});
    }
  }
}

// A case usually spoils several arguments at once, and the next one mends the argument that was
// reported. For unitsrebin, with 2, 3 and 4 wrong the message names 3; with 2 and 4 wrong it names
// the run file; with 4 alone it names 4. The order of reading is therefore 3, 2, 4.
TEST_F(RunfileGateways, EachMemberReadsItsArgumentsInItsOwnOrder) {
  // The run file is a data object, or the parameters are of other classes than their tables': the
  // first argument found wrong in the order of reading is the call's one message, and the module
  // routine does not run.
  const mwSize dims[3] = {1, 2, 2};
  auto refused = [](const std::string& op, int k, const char* role, const char* cls, const char* found) {
    return E("argument " + std::to_string(k) + " (" + role + ") must hold an object of class " + cls +
             ", it is of class " + found + " (KRTrunfile_" + op + ")");
  };
  // getei and monovan take the run file first.
  auto not_runfile = [&](const std::string& op) {
    return refused(op, op == "getei" || op == "monovan" ? 1 : 2, "run file", "KRTrunfile", "KRTdata");
  };
  // The class found is fixed as double because the cases that use this helper put a plain number
  // where the object belongs.
  auto object_refused = [&](const std::string& op, int k, const char* role, const char* cls) {
    return refused(op, k, role, cls, "double");
  };
  auto param = [](const char* op, int k, const char* role, const std::string& what) {
    return E("argument " + std::to_string(k) + " (" + role + ") must " + what + " (KRTrunfile_" + op + ")");
  };
  // A null value in the changes is a mark, not an argument: the loop below puts a KRTdata object
  // in its place. This is how the cases spoil the run file.
  struct Case {
    const char* op;
    std::vector<std::pair<std::size_t, mxArray*>> changes;  // operation argument (from 1), value
    std::string line;
  };
  auto num = standin::num;
  // The rebin target may be of two kinds, so its refusal names both. This part of the text is
  // shared by the four cases where the value is of neither kind or is an empty dataset array.
  const std::string rebin_target = "hold a real array or an object of class KRTdataset_2d, ";
  // Some values are wrong for reasons that are easy to miss. 1e12 is a whole number but above
  // 2147483647, the largest 32-bit integer. An empty logical array has the right class and no
  // value. Two regrouping values are a proper real row, yet one short, and are refused in the
  // words of the regroup kernel although that kernel is not reached.
  const Case cases[] = {
      // The unit conversions read the axis, the background its range, before the run file.
      {"units", {{2, nullptr}, {3, num(1)}}, object_refused("units", 3, "target units", "KRTaxis")},
      {"units", {{2, nullptr}}, not_runfile("units")},
      {"unitsrebin", {{2, nullptr}, {3, num(1)}, {4, standin::i32row({1})}},
       object_refused("unitsrebin", 3, "target units", "KRTaxis")},
      {"unitsrebin", {{2, nullptr}, {4, standin::i32row({1})}}, not_runfile("unitsrebin")},
      {"unitsrebin", {{4, standin::i32row({1})}}, param("unitsrebin", 4, "rebin parameters", "hold a real array, it is of class int32")},
      {"background", {{2, nullptr}, {3, standin::str("0")}, {4, standin::logical(true)}},
       param("background", 3, "x1", "hold a real number, it is of class char")},
      {"background", {{2, nullptr}, {4, standin::logical(true)}},
       param("background", 4, "x2", "hold a real number, it is of class logical")},
      {"background", {{2, nullptr}}, not_runfile("background")},
      // The others read the run file first.
      {"remap", {{2, nullptr}, {3, num(1)}}, not_runfile("remap")},
      {"remap", {{3, num(1)}}, object_refused("remap", 3, "data source", "KRTdata_source")},
      {"tubes_to_spectra", {{3, num(1)}}, object_refused("tubes_to_spectra", 3, "workspace mask", "KRTmask")},
      {"getei", {{1, nullptr}, {2, standin::str("100")}}, not_runfile("getei")},
      {"getei", {{2, standin::str("100")}, {3, standin::row({1, 2})}}, param("getei", 2, "ei", "hold a real number, it is of class char")},
      {"getei", {{3, standin::row({1, 2})}}, param("getei", 3, "monitors", "hold at least 2 int32 values, it is of class double")},
      {"getei", {{3, standin::i32row({1})}}, param("getei", 3, "monitors", "hold at least 2 int32 values, it holds 1")},
      {"monovan", {{1, nullptr}, {2, num(1)}}, not_runfile("monovan")},
      {"monovan", {{2, num(1)}, {9, standin::str("3")}}, param("monovan", 2, "zero test", "hold a logical value, it is of class double")},
      {"monovan", {{9, standin::str("3")}}, param("monovan", 9, "error bars", "hold a real number, it is of class char")},
      {"monovan", {{2, mxCreateLogicalMatrix(0, 0)}}, param("monovan", 2, "zero test", "hold a logical value, it holds 0")},
      {"solid", {{3, num(1)}, {4, num(2)}}, object_refused("solid", 3, "data source", "KRTdata_source")},
      {"solid", {{4, num(2)}}, object_refused("solid", 4, "white beam run", "KRTrunfile")},
      {"mon_norm", {{3, standin::str("1")}, {4, standin::row({1})}}, param("mon_norm", 3, "monitor", "hold an integer, it is of class char")},
      {"mon_norm", {{4, standin::row({1})}, {5, standin::i32row({1})}}, param("mon_norm", 4, "range", "hold at least 2 real values, it holds 1")},
      {"mon_norm", {{5, standin::i32row({1})}}, param("mon_norm", 5, "scale", "hold a real number, it is of class int32")},
      {"mon_norm", {{4, standin::i32row({0, 1})}}, param("mon_norm", 4, "range", "hold at least 2 real values, it is of class int32")},
      {"peak_norm", {{3, standin::row({})}, {4, standin::row({})}}, param("peak_norm", 3, "monitor", "hold an integer, it holds 0")},
      {"peak_norm", {{4, standin::row({})}}, param("peak_norm", 4, "ei", "hold a real number, it holds 0")},
      {"charge_norm", {{3, standin::str("1000")}}, param("charge_norm", 3, "scale", "hold a real number, it is of class char")},
      {"absolute_norm", {{3, standin::logical(true)}}, param("absolute_norm", 3, "divisor", "hold a real number, it is of class logical")},
      {"corr", {{2, nullptr}}, not_runfile("corr")},
      // The unused inputs 7, 8, 9 and 19 take anything.
      {"diag",
       {{3, num(1)}, {6, num(1)}, {7, standin::str("x")}, {8, standin::cell({})}, {9, standin::i32row({})},
        {19, standin::object("KRTdata")}, {21, num(1)}},
       object_refused("diag", 3, "vanadium run", "KRTrunfile")},
      {"diag", {{6, num(1)}, {7, standin::str("x")}, {19, standin::object("KRTdata")}, {21, num(1)}},
       param("diag", 6, "data zero test", "hold a logical value, it is of class double")},
      {"diag", {{7, standin::str("x")}, {8, standin::cell({})}, {9, standin::i32row({})}, {19, standin::object("KRTdata")}, {21, num(1)}},
       E("argument 21 (bank map) must hold an object of class KRTmap, or one never created for none, it is of class "
         "double (KRTrunfile_diag)")},
      {"diag", {{12, standin::str("y")}, {18, standin::row({})}},
       param("diag", 12, "vanadium zero test", "hold a logical value, it is of class char")},
      {"diag", {{18, standin::row({})}}, param("diag", 18, "ratio tolerance", "hold a real number, it holds 0")},
      // A rebin target is a descriptor or a reference dataset; anything else is refused.
      {"rebin_x_det", {{2, nullptr}, {3, mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL)}}, not_runfile("rebin_x_det")},
      {"rebin_x_det", {{3, mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL)}},
       E("argument 3 (rebin target) must hold a row or a column, it is of size 1x2x2 (KRTrunfile_rebin_x_det)")},
      {"rebin_x_det", {{3, test::matrix(2, 2, {0, 1, 2, 3})}},
       E("argument 3 (rebin target) must hold a row or a column, it is of size 2x2 (KRTrunfile_rebin_x_det)")},
      {"rebin_x", {{3, standin::i32row({0, 1, 3})}}, param("rebin_x", 3, "rebin target", rebin_target + "it is of class int32")},
      {"rebin_x_mon", {{3, standin::object("KRTdata")}}, param("rebin_x_mon", 3, "rebin target", rebin_target + "it is of class KRTdata")},
      {"rebin_x_det", {{3, standin::object("KRTdataset_2d", 0)}}, param("rebin_x_det", 3, "rebin target", rebin_target + "it holds 0")},
      {"rebin_x_det", {{3, standin::str("0 1 3")}}, param("rebin_x_det", 3, "rebin target", rebin_target + "it is of class char")},
      // Regrouping needs three values, in the regroup kernel's words.
      {"regroup_x_det", {{2, nullptr}, {3, standin::row({0, 1})}}, not_runfile("regroup_x_det")},
      {"regroup_x_det", {{3, standin::row({0, 1})}}, E("Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)")},
      {"regroup_x", {{3, standin::row({})}}, E("Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)")},
      {"regroup_x_mon", {{3, standin::i32row({0, 1, 3})}}, param("regroup_x_mon", 3, "regroup parameters", "hold a real array, it is of class int32")},
      {"rebunch_x", {{3, standin::str("2")}}, param("rebunch_x", 3, "n", "hold an integer, it is of class char")},
      {"rebunch_x", {{3, num(1e12)}}, param("rebunch_x", 3, "n", "hold an integer, its first value has no 32-bit integer")},
      {"rebunch_x_mon", {{3, standin::row({})}}, param("rebunch_x_mon", 3, "n", "hold an integer, it holds 0")},
      {"shift_x", {{3, standin::i32row({1})}}, param("shift_x", 3, "shift", "hold a real number, it is of class int32")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + ": " + c.line);
    std::vector<mxArray*> args = well_formed(c.op);
    // Here the null mark becomes a data object, which has a class of its own but not that of a run
    // file.
    for (const auto& [k, value] : c.changes) args[k - 1] = value != nullptr ? value : standin::object("KRTdata");
    EXPECT_TRUE(run(c.op, args).failed);
    // The whole output is compared, not just its first line. A second refusal or a message of the
    // module routine would make the lists differ, so reading must stop at the first wrong
    // argument.
    EXPECT_EQ(printed(), Lines{c.line}) << "the module routine does not run";
  }
}

TEST_F(RunfileGateways, WhatEachOutcomeLeavesInTheSlotsAfterAnError) {
  // A template that differs from the run file, so that a copy of it shows.
  mxArray* t = valid_object("KRTrunfile", {{"title", standin::str("the template")}});
  mxArray* mask_t = valid_object("KRTmask", {{"mask_array", standin::i32row({7})}});
  mxArray* in = host_runfile();
  // Along x, a reading error writes nothing, an error of the module routine the template's copy
  // (a default run file has no datasets to rebunch).
  Slots s = slots("rebunch_x_det", {t, in, standin::str("2")});
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.out[0], nullptr);
  s = slots("rebunch_x_det", {t, standin::object("KRTrunfile"), standin::num(2)});
  EXPECT_TRUE(s.failed);
  // The null check must end the test before the comparison below uses the pointer. The title of
  // the template tells a copy of it from a copy of the input, which is called "a run", and from a
  // default run file, which has neither.
  ASSERT_NE(s.out[0], nullptr);
  EXPECT_TRUE(standin::same(s.out[0], t));
  // Elsewhere too a reading error writes nothing: the module routine does not run.
  s = slots("charge_norm", {t, in, standin::str("1000")});
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.out[0], nullptr);
  s = slots("tubes_to_spectra", {mask_t, in, standin::num(3)});
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.out[0], nullptr);
  // After an error of the module routine: getei gives an energy of 0 and no peaks (the run file has
  // no monitor 5); monovan nothing.
  s = slots("getei", {in, standin::num(100), standin::i32row({5, 6})}, 2);
  EXPECT_TRUE(s.failed);
  ASSERT_NE(s.out[0], nullptr);
  EXPECT_TRUE(standin::same(s.out[0], standin::num(0)));
  EXPECT_EQ(s.out[1], nullptr);
  std::vector<mxArray*> monovan = well_formed("monovan");
  monovan[0] = in;
  monovan[1] = standin::num(0);
  s = slots("monovan", monovan);
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.out[0], nullptr);
  // diag: the template's copy and none of the four arrays.
  std::vector<mxArray*> diag = diag_args(in, standin::object("KRTrunfile"));
  diag[0] = mask_t;
  // Five outputs are the mask and its four arrays. After the failure the first slot holds the copy
  // of the template and the other four must still be null, which the comparison with a vector of
  // four nulls checks in one go.
  s = slots("diag", diag, 5);
  EXPECT_TRUE(s.failed);
  ASSERT_NE(s.out[0], nullptr);
  EXPECT_TRUE(standin::same(s.out[0], mask_t));
  EXPECT_EQ(std::vector<mxArray*>(s.out.begin() + 1, s.out.end()), std::vector<mxArray*>(4, nullptr));
  // The messages of these calls are not compared here, so they are taken away unread.
  standin::take_output();
}

// ---------------------------------------------------------------------------------------------
// Results of the module routines

/// A valid run file whose detector data hold one dataset of one x bin: the integrals of
/// workspaces 1 to n.
mxArray* integrated_run(const std::vector<double>& integrals) {
  // Workspace numbers start at 1. For the integrals {5, 5, 0, 5} the workspaces are 1 to 4, and
  // workspace 3 has a signal of 0 with an error of 0.
  std::vector<double> y;
  for (std::size_t i = 1; i <= integrals.size(); ++i) y.push_back(static_cast<double>(i));
  return valid_object("KRTrunfile", {{"det_data", data_of({counts({0, 1}, y, integrals)})}});
}

void expect_scaled(const std::vector<double>& got, const std::vector<double>& before, double factor) {
  // A difference in length ends this helper, though not the test that called it. The tolerance is
  // relative, 1e-12 of the expected value, so an expected value of 0 must be met exactly.
  ASSERT_EQ(got.size(), before.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], before[i] * factor, 1e-12 * std::abs(before[i] * factor));
}

TEST_F(RunfileGateways, TheNormalisationsScaleTheDetectorDataAlone) {
  auto num = standin::num;
  // Monitor rows of 16 and 4 counts over [10, 40], detector counts 1 to 6, a charge of 500.
  mxArray* in = valid_object("KRTrunfile", {{"total_charge", num(500)},
                                            {"det_data", data_of({counts({0, 1, 2, 3}, {1, 2}, {1, 2, 3, 4, 5, 6})})},
                                            {"mon_data", data_of({counts({10, 20, 40}, {1, 2}, {7, 9, 1, 3})})}});
  struct Case {
    const char* op;
    std::vector<mxArray*> params;
    double factor;
  };
  // The factors can be worked out by hand. The charge gives 1000 / 500 = 2 and the divisor 1 / 2 =
  // 0.5. For the monitors the scale is divided by the row's integral over [10, 40]: 8 / 4 = 2 for
  // row 2 and 8 / 16 = 0.5 for row 1. The index 1.6 is rounded to 2, not cut to 1, and of the
  // index pair {1, 2} the first value counts.
  const Case cases[] = {
      {"charge_norm", {num(1000)}, 2},
      {"absolute_norm", {num(2)}, 0.5},
      {"mon_norm", {num(1.6), standin::row({10, 40, 99}), num(8)}, 2},  // row 2; the third value is not read
      {"mon_norm", {standin::i32row({1, 2}), standin::row({10, 40}), num(8)}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.factor));
    std::vector<mxArray*> args{standin::object("KRTrunfile"), in};
    args.insert(args.end(), c.params.begin(), c.params.end());
    auto r = run(c.op, args);
    const Lines lines = printed();
    ASSERT_FALSE(r.failed) << (lines.empty() ? "" : lines[0]);
    const mxArray* out = r.outputs[0];
    // Signal and error take the same factor, so the relative error stays as it was. The
    // boundaries, the monitor data and the total charge must come back unscaled, which the checks
    // after this one cover.
    expect_scaled(dataset_values(out, "det_data", "signal"), dataset_values(in, "det_data", "signal"), c.factor);
    expect_scaled(dataset_values(out, "det_data", "error"), dataset_values(in, "det_data", "error"), c.factor);
    EXPECT_EQ(dataset_values(out, "det_data", "x"), dataset_values(in, "det_data", "x"));
    EXPECT_TRUE(standin::same(property(out, 1, "mon_data"), property(in, 1, "mon_data")));
    EXPECT_EQ(mxGetScalar(property(out, 1, "total_charge")), 500.0);
  }
  // Detector data of two datasets are refused before the monitors' two.
  mxArray* split = counts({0, 1}, {1}, {1});
  // Both parts have two datasets and either could be refused, so the message, which names
  // det_data, shows which of them is looked at first.
  mxArray* two = valid_object("KRTrunfile", {{"det_data", data_of({split, split})}, {"mon_data", data_of({split, split})}});
  auto r = run("mon_norm", {standin::object("KRTrunfile"), two, num(1), standin::row({0, 1}), num(1)});
  const Lines lines = printed();
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(lines, Lines{F("det_data datasets not properly rebinned,(KRFmon_norm_runfile)")});
  // A monitor index beyond the rows is refused.
  EXPECT_TRUE(run("mon_norm", {standin::object("KRTrunfile"), in, num(3), standin::row({10, 40}), num(1)}).failed);
  EXPECT_FALSE(printed().empty());
}

TEST_F(RunfileGateways, TheOperationsAlongXChangeTheirPartsOnly) {
  mxArray* in = host_runfile();  // detectors over [0, 3] in 3 bins, monitors over [10, 40] in 2
  struct Case {
    const char* op;
    mxArray* param;
    // An empty list is not an expected result but a mark that the operation must leave this part
    // alone. The part is then compared whole with the input's and not just by its boundaries.
    std::vector<double> det_x, mon_x;  // empty: the part as it came
  };
  // Rebinning by {0, 1.5, 3} means from 0 in steps of 1.5 up to 3, while a reference dataset lends
  // its boundaries and its zero counts play no part. Regrouping keeps existing boundaries: from 10
  // with a step of 25, boundary 20 is too near and 40 closes the bin; from 0 with a step of 2 the
  // bin closes at 2, and the last one, 1 wide, is left out.
  const Case cases[] = {
      {"rebin_x_det", standin::row({0, 1.5, 3}), {0, 1.5, 3}, {}},
      {"rebin_x", counts({0, 1.5, 3}, {1}, {0, 0}), {0, 1.5, 3}, {0, 1.5, 3}},
      {"rebin_x_mon", counts({10, 25, 40}, {1}, {0, 0}), {}, {10, 25, 40}},
      {"regroup_x_det", standin::row({0, 2, 3}), {0, 2}, {}},
      {"regroup_x_mon", standin::row({10, 25, 40}), {}, {10, 40}},
      {"rebunch_x_det", standin::num(2.5), {0, 3}, {}},  // every 3 bins
      {"rebunch_x_mon", standin::i32row({2}), {}, {10, 40}},
      {"rebunch_x", standin::num(1), {0, 1, 2, 3}, {10, 20, 40}},
      {"shift_x", standin::num(5), {5, 6, 7, 8}, {15, 25, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    auto r = run(c.op, {standin::object("KRTrunfile"), in, c.param});
    const Lines lines = printed();
    ASSERT_FALSE(r.failed) << (lines.empty() ? "" : lines[0]);
    const mxArray* out = r.outputs[0];
    // Both parts are checked after every operation, so a _det form that also changed the monitors
    // would be caught, and the other way round.
    for (const auto& [part, x] : {std::pair{"det_data", c.det_x}, std::pair{"mon_data", c.mon_x}}) {
      if (x.empty())
        EXPECT_TRUE(standin::same(property(out, 1, part), property(in, 1, part))) << part << " kept exactly";
      else
        EXPECT_EQ(dataset_values(out, part, "x"), x) << part;
    }
    // The bunch count 2.5 is rounded to 3, so the three bins of each workspace become one: 1 + 2 +
    // 3 = 6 and 4 + 5 + 6 = 15. Rounding down to 2 would leave more than one bin.
    if (std::string(c.op) == "rebunch_x_det") {
      EXPECT_EQ(dataset_values(out, "det_data", "signal"), (std::vector<double>{6, 15}));
    }
    EXPECT_EQ(standin::text_of(property(out, 1, "title")), "a run");
  }
}

// 0 and -2 are proper integers, so the reading stage accepts them and the refusal comes from the
// kernel. That is why the slot holds a copy of the template here, while a count given as a text
// leaves it null.
TEST_F(RunfileGateways, ABunchCountBelowOneMeetsTheRebunchKernelsRefusal) {
  mxArray* t = valid_object("KRTrunfile", {{"title", standin::str("the template")}});
  for (const char* op : {"rebunch_x_det", "rebunch_x_mon", "rebunch_x"}) {
    for (double n : {0.0, -2.0}) {
      SCOPED_TRACE(std::string(op) + " " + std::to_string(n));
      const Slots s = slots(op, {t, host_runfile(), standin::num(n)});
      const Lines lines = printed();
      EXPECT_TRUE(s.failed);
      ASSERT_FALSE(lines.empty());
      // The first line alone is compared, since the callers of the kernel may add lines of their
      // own after it.
      EXPECT_EQ(lines[0], E("Check that the bunching factor is at least 1 (KRFrebunch_2d_hist_x)"));
      ASSERT_NE(s.out[0], nullptr);
      EXPECT_TRUE(standin::same(s.out[0], t));
    }
  }
}

TEST_F(RunfileGateways, TheDiagnosisGivesTheMaskAndAsManyArraysAsAsked) {
  mxArray* data = integrated_run({10, 10, 10, 10});
  // Workspace 3 has no vanadium counts: reason 2, found by the first vanadium run.
  const Slots five = slots("diag", diag_args(data, integrated_run({5, 5, 0, 5})), 5);
  Lines lines = printed();
  ASSERT_FALSE(five.failed) << (lines.empty() ? "" : lines[0]);
  ASSERT_NE(five.out[0], nullptr);
  EXPECT_EQ(std::string(mxGetClassName(five.out[0])), "KRTmask");
  EXPECT_TRUE(standin::same(property(five.out[0], 1, "mask_array"), standin::i32row({3})));
  EXPECT_TRUE(mxIsLogicalScalarTrue(property(property(five.out[0], 1, "base"), 1, "valid")));
  // The arrays have one entry for each masked workspace, here one, in the order of mask_array. The
  // first holds the reason, 2, and the last the run that found it, 1; both are int32, while the
  // two between them are real.
  const std::vector<mxArray*> arrays{standin::i32row({2}), standin::row({0}), standin::row({0}), standin::i32row({1})};
  for (std::size_t k = 0; k < arrays.size(); ++k) {
    ASSERT_NE(five.out[k + 1], nullptr) << "output " << k + 2;
    EXPECT_TRUE(standin::same(five.out[k + 1], arrays[k])) << "output " << k + 2;
  }
  // Asking for the mask alone must not change it. The lines of this call are taken away right
  // after it, so that they do not mix with the lines counted further down.
  const Slots one = slots("diag", diag_args(data, integrated_run({5, 5, 0, 5})), 1);
  printed();
  ASSERT_FALSE(one.failed);
  ASSERT_EQ(one.out.size(), 1u);
  EXPECT_TRUE(standin::same(one.out[0], five.out[0]));
  // No bad workspace: a valid mask of none, and each array asked for says that it is empty and
  // goes back as a 1-by-0 array of its class, so that every output named is assigned.
  const std::string zero = "+VEMOEXC-I, sendToBinding: zero size field";
  // The message about a zero size field is counted and not matched as a whole list, because the
  // empty mask itself may print it too.
  auto zeros = [&](const Lines& l) { return std::count(l.begin(), l.end(), zero); };
  const Slots good = slots("diag", diag_args(data, integrated_run({5, 5, 5, 5})), 5);
  const Lines with_arrays = printed();
  ASSERT_FALSE(good.failed);
  EXPECT_TRUE(mxIsLogicalScalarTrue(property(property(good.out[0], 1, "base"), 1, "valid")));
  EXPECT_EQ(mxGetNumberOfElements(property(good.out[0], 1, "mask_array")), 0u);
  const std::vector<mxArray*> none{standin::i32row({}), standin::row({}), standin::row({}), standin::i32row({})};
  for (std::size_t k = 0; k < none.size(); ++k) {
    ASSERT_NE(good.out[k + 1], nullptr) << "output " << k + 2;
    EXPECT_TRUE(standin::same(good.out[k + 1], none[k])) << "output " << k + 2;
  }
  // The same call with one output gives the number of such messages that do not come from the
  // arrays. with_arrays was taken before this call, so printed() in the next line holds the lines
  // of this call alone, and the difference must be 4, one for each array.
  ASSERT_FALSE(slots("diag", diag_args(data, integrated_run({5, 5, 5, 5})), 1).failed);
  EXPECT_EQ(zeros(with_arrays) - zeros(printed()), 4);
}

// The integrals 1, 2, 3, 4 have no middle element. The answer expected is 2, which is one of the
// integrals, and not 2.5, the mean of the middle two.
TEST_F(RunfileGateways, MonovanGivesTheMedianOfTheGoodIntegrals) {
  std::vector<mxArray*> args = well_formed("monovan");
  args[0] = integrated_run({1, 2, 3, 4});
  auto r = run("monovan", args);
  const Lines lines = printed();
  ASSERT_FALSE(r.failed) << (lines.empty() ? "" : lines[0]);
  EXPECT_TRUE(standin::same(r.outputs[0], standin::num(2)));
  // Detector data of three bins are not integrals: nothing is written.
  args[0] = host_runfile();
  // The run file is valid and its datasets are well formed; it is refused because each workspace
  // has three bins where one is expected. slots is used to see that the output stays null after
  // this.
  const Slots s = slots("monovan", args);
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(printed(), Lines{F("run dataset signal/error array not linear,(getlinearsignalerror)")});
  EXPECT_EQ(s.out[0], nullptr);
}

// ---------------------------------------------------------------------------------------------
// Accessors

TEST_F(RunfileGateways, TheDatasetAccessorsGiveOneObjectPerDatasetOfThePart) {
  // The two datasets differ in boundaries, workspaces and counts, so a swap, or the same dataset
  // given twice, would show in the comparison.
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
  // None of the three calls may print anything. The take_output() calls behind the assertions run
  // only when an assertion fails, so the lines of all three would still be here.
  EXPECT_TRUE(printed().empty());
}

TEST_F(RunfileGateways, TheIncidentEnergyIsTheMonochromatorsEnergy) {
  // The energy lies four steps down, from the run file through inst, ci and the monochromator to
  // energy. The monochromator, the chopper instrument and the run file are marked valid; inst is a
  // plain default object, so its own flag is not needed for this result.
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

// The run file used here is a default one, with no valid part. The cases with a wrong template or
// a wrong run file must therefore fail on the class first, as otherwise the message about the
// invalid part would appear in their place.
TEST_F(RunfileGateways, TheAccessorsMessages) {
  struct Case {
    const char* op;
    std::vector<mxArray*> args;
    Lines lines;
  };
  mxArray* rf = standin::object("KRTrunfile");
  // moncorr has no template, so its run file is argument 1 and ei is argument 2. In its second
  // case both ei and dt are wrong and the message is about ei, which shows that it is read first.
  const Case cases[] = {
      {"getmondata", {standin::object("KRTdataset_2d"), rf},
       {E("runfile+mon_data must be a valid KRTdata object(KRFgetmondata_runfile)")}},
      {"getdetdata", {standin::object("KRTdataset_2d"), rf},
       {E("runfile+det_data must be a valid KRTdata object(KRFgetdetdata_runfile)")}},
      {"getdetdata", {standin::str("KRTdataset_2d"), rf},
       {E("argument 1 (template) must hold an object of class KRTdataset_2d, it is of class char "
          "(KRTrunfile_getdetdata)")}},
      {"getmondata", {rf, rf},
       {E("argument 1 (template) must hold an object of class KRTdataset_2d, it is of class KRTrunfile "
          "(KRTrunfile_getmondata)")}},
      {"getdetdata", {standin::object("KRTdataset_2d"), standin::object("KRTdataset_2d")},
       {E("argument 2 (run file) must hold an object of class KRTrunfile, it is of class KRTdataset_2d "
          "(KRTrunfile_getdetdata)")}},
      {"geteival", {rf}, {E("runfile+inst+ci must be a valid KRTchopper_instrument(KRFgeteival_runfile)")}},
      {"moncorr", {rf, standin::i32row({100}), standin::num(10)},
       {E("argument 2 (ei) must hold a real number, it is of class int32 (KRTrunfile_moncorr)")}},
      {"moncorr", {rf, standin::row({}), standin::str("10")},
       {E("argument 2 (ei) must hold a real number, it holds 0 (KRTrunfile_moncorr)")}},
      {"moncorr", {rf, standin::num(100), standin::str("10")},
       {E("argument 3 (dt) must hold a real number, it is of class char (KRTrunfile_moncorr)")}},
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
  // A NaN limit stands for the end of the data on its side, and a third range value is ignored. Up
  // to 30 the monitor takes its first bin whole and half of its second: 7 + 9 * 10 / 20 = 11.5.
  // For the detectors 30 lies beyond the last boundary, 3; the integral is still 6 and 15, and the
  // new bin runs to 30 as asked.
  const Case cases[] = {
      {"integrate_x_det", {kNaN, kNaN}, true, false, {0, 3}, {6, 15}, {}, {}},
      {"integrate_x_det", {1, 2, 7}, true, false, {1, 2}, {2, 5}, {}, {}},
      {"integrate_x_mon", {kNaN, kNaN}, false, true, {}, {}, {10, 40}, {16}},
      {"integrate_x", {kNaN, 30}, true, true, {0, 30}, {6, 15}, {10, 30}, {11.5}},
  };
  // The input's histories have no lines, and neither have the result's.
  const test::Lines histories(2, "+VEMOEXC-I, matlabwrite: Field entry is NULL; ignoring");
  // The warning is expected first and once: the limit 30 lies above the detectors' last boundary
  // but inside the monitors' range of 10 to 40.
  test::Lines beyond{W("Upper integration limit greater than maximum abscissa (integrate_2d_hist)")};
  beyond.insert(beyond.end(), histories.begin(), histories.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.range[1]));
    auto r = run(c.op, {standin::object("KRTrunfile"), in, standin::row(c.range)});
    ASSERT_FALSE(r.failed) << standin::take_output();
    // The comparison with 30 picks out the one case with a warning. A NaN limit is unequal to 30
    // and so selects the plain list.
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
    // The input's entry name is "myrun", so "unknown" shows that the base part is made new and not
    // copied, while the title and the run number are carried over.
    EXPECT_EQ(standin::text_of(property(property(out, 1, "base"), 1, "entry_name")), "unknown");
    EXPECT_TRUE(mxIsLogicalScalarTrue(property(property(out, 1, "base"), 1, "valid")));
  }
}

TEST_F(RunfileGateways, AFailedIntegrationGivesTheErrorAndNoRunfile) {
  // The monitor part holds no datasets: the monitors fail, and the detectors are not reached.
  mxArray* in = valid_object("KRTrunfile", {{"mon_data", valid_object("KRTdata", {})},
                                            {"det_data", data_of({counts({0, 1}, {1}, {1})})}});
  // The detector part could be integrated without trouble, so the failure has to come from the
  // monitors. One line is expected, and just its error prefix is compared, not the wording.
  auto r = run("integrate_x", {standin::object("KRTrunfile"), in, standin::row({kNaN, kNaN})});
  EXPECT_TRUE(r.failed);
  const Lines lines = printed();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("+VEMOEXC-E, ", 0), 0u) << lines[0];
}

// ---------------------------------------------------------------------------------------------
// The standard operations

TEST_F(RunfileGateways, DisplayOfSevenShowsTheFirstFive) {
  // No output is asked for, as when MATLAB runs a display. Lines that consist of the class name
  // after one blank are counted, one for each entry shown, so 7 entries must give 5 of them.
  auto r = run("display", {standin::object("KRTrunfile", 7)}, 0);
  ASSERT_FALSE(r.failed);
  const Lines lines = printed();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "+VEMOEXC-I, Array size > 5; only displaying first 5 entries");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " KRTrunfile"), 5);
}

TEST_F(RunfileGateways, CreateOfADefaultRunfileFailsInTheInstrumentCheck) {
  mxArray* t = standin::object("KRTrunfile");
  // The same default run file serves as template and as input. The three lines are expected in
  // this order, so the spectra table is checked before the instrument and its failure does not
  // stop the instrument check.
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
  // The entry name is blank, so the run file is written under "runfile", as the first read below
  // confirms. The name "myrun" in its own base part is not used for this.
  auto w = run("write", {in, opened.outputs[0], standin::str("")});
  ASSERT_FALSE(w.failed) << standin::take_output();
  // What goes back is the run file as the library reads it from MATLAB: the form to compare with.
  mxArray* as_read = w.outputs[0];
  // The later comparisons use what the write gave back, so this one ties that value to the
  // original input. Otherwise a wrong but steady conversion would pass unnoticed.
  EXPECT_TRUE(standin::same(property(as_read, 1, "det_data"), property(in, 1, "det_data")));
  // The file is closed before it is opened again for reading, so that what is read back comes from
  // a finished file.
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
  // A name that is not in the file must fail. This shows that the default applies to a blank name
  // and does not also cover a wrong one.
  EXPECT_TRUE(run("read", {standin::object("KRTrunfile"), reopened.outputs[0], standin::str("other")}).failed);
  test::call_op("KRTfileio", "close", {reopened.outputs[0]});
  standin::take_output();
}

}  // namespace
}  // namespace vx
