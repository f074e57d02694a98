// The entry point: argument handling and its error texts, the "_varargin" expansion, the gateway
// calling convention, and the library's own operation table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gateways/operation_table.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

/// What the recording gateway saw of its call.
struct Seen {
  int calls = 0;
  int nlhs = -1;
  int nrhs = -1;
  std::vector<const mxArray*> args;
  std::vector<mxArray*> slots_on_entry;
  int in_progress = -1;
  bool status_initialised = false;
  std::int32_t severity = 0;
  std::int32_t pending = -1;
  std::string context;
};
Seen g_seen;

void record(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& status) {
  ++g_seen.calls;
  g_seen.nlhs = nlhs;
  g_seen.nrhs = nrhs;
  g_seen.args.assign(prhs, prhs + nrhs);
  g_seen.slots_on_entry.assign(plhs, plhs + std::max(nlhs, 0));
  g_seen.in_progress = calls_in_progress();
  g_seen.status_initialised = status.initialised();
  g_seen.severity = status.severity;
  g_seen.pending = status.message_count;
  g_seen.context = std::string(KRFstatus_context(status).trimmed());
}

void report(int, MxArray*[], int, const MxArray*[], KRTstatus& status) {
  KRFstatus_add(status, kFacClass, kWarning, 2, "only a warning (report)");
  KRFstatus_add(status, kFacClass, kInformation, 1, "for your information (report)");
}

void fail(int, MxArray*[], int, const MxArray*[], KRTstatus& status) {
  add_error(status, "it went wrong (fail)");
}

const Operation kTable[] = {
    {"KRTtest_record", record}, {"KRTtest_report", report}, {"KRTtest_fail", fail},
    {"KRTtest_missing", nullptr}, {"", nullptr},
};

class EntryTest : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    g_seen = Seen{};
  }
  static standin::CallResult run(int nlhs, const std::vector<mxArray*>& inputs) {
    return call_table(kTable, nlhs, inputs);
  }
  static std::vector<mxArray*> names(const std::string& cls, const std::string& op) {
    return {standin::str(cls), standin::str(op)};
  }
  static std::vector<mxArray*> numbers(int n) {
    std::vector<mxArray*> v;
    for (int i = 0; i < n; ++i) v.push_back(standin::num(i));
    return v;
  }
  static std::vector<mxArray*> concat(std::vector<mxArray*> a, const std::vector<mxArray*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(EntryTest, AtLeastTwoInputsAndTheLibraryLocksAnyway) {
  for (int n = 0; n < 2; ++n) {
    standin::reset();
    const auto r = run(0, n == 0 ? std::vector<mxArray*>{} : std::vector<mxArray*>{standin::str("KRTtest")});
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, "LIBVEMOEXC: At least two arguments (\"class\", \"class operation\") are required");
    EXPECT_TRUE(standin::locked());
  }
  EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(EntryTest, NinetyNineInputsAtMost) {
  auto r = run(0, concat(names("KRTtest", "record"), numbers(97)));
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(g_seen.nrhs, 97);
  r = run(0, concat(names("KRTtest", "record"), numbers(98)));
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "LIBVEMOEXC: too many varargin arguments");
  EXPECT_EQ(g_seen.calls, 1);
}

TEST_F(EntryTest, NamesThatCannotBeRead) {
  const std::string name63(63, 'K');
  auto r = run(0, names(name63, "op"));
  EXPECT_EQ(r.error, "LIBVEMOEXC: cannot find external function \"" + name63 + "_op\"");
  const std::string arg1 = "LIBVEMOEXC: cannot read argument 1 (class name)";
  const std::string arg2 = "LIBVEMOEXC: cannot read argument 2 (class operation name)";
  EXPECT_EQ(run(0, names(std::string(64, 'K'), "record")).error, arg1);
  EXPECT_EQ(run(0, {standin::num(1), standin::str("record")}).error, arg1);
  EXPECT_EQ(run(0, {standin::cell({standin::str("KRTtest")}), standin::str("record")}).error, arg1);
  EXPECT_EQ(run(0, {standin::logical(true), standin::str("record")}).error, arg1);
  EXPECT_EQ(run(0, {standin::str("KRTtest"), standin::num(2)}).error, arg2);
  EXPECT_EQ(run(0, names("KRTtest", std::string(64, 'r'))).error, arg2);
  EXPECT_EQ(run(0, names("KRTtest", std::string(63, 'r'))).error,
            "LIBVEMOEXC: cannot find external function \"KRTtest_" + std::string(63, 'r') + "\"");
  EXPECT_EQ(run(0, names("", "record")).error, "LIBVEMOEXC: cannot find external function \"_record\"");
  EXPECT_EQ(g_seen.calls, 0);
  EXPECT_EQ(standin::take_output(), "");
  EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{});
}

TEST_F(EntryTest, LookupIgnoresCaseAndMessagesKeepTheCallersSpelling) {
  EXPECT_FALSE(run(0, names("krttest", "RECORD")).failed);
  EXPECT_EQ(g_seen.calls, 1);
  const auto r = run(0, names("KrTtEsT", "FaIl"));
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KrTtEsT_FaIl\"");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, it went wrong (fail)\n");
  EXPECT_EQ(run(0, names("KRTtest", "recor")).error, "LIBVEMOEXC: cannot find external function \"KRTtest_recor\"");
  EXPECT_EQ(standin::take_output(), "");  // no gateway ran, no call frame
}

TEST_F(EntryTest, TheGatewaySeesItsArgumentsAndAFreshStatus) {
  mxArray* a = standin::num(1);
  mxArray* b = standin::str("two");
  const auto r = run(2, {standin::str("KRTtest"), standin::str("record"), a, b});
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(g_seen.nlhs, 2);
  EXPECT_EQ(g_seen.nrhs, 2);
  EXPECT_EQ(g_seen.args, (std::vector<const mxArray*>{a, b}));
  EXPECT_TRUE(g_seen.status_initialised);
  EXPECT_EQ(g_seen.severity, 1);
  EXPECT_EQ(g_seen.pending, 0);
  EXPECT_EQ(g_seen.context, "domatlabcall/");
  EXPECT_EQ(g_seen.in_progress, 1);
  EXPECT_EQ(r.outputs, (std::vector<mxArray*>{nullptr, nullptr}));  // the gateway filled none
  // Two names and nothing else: no operation arguments.
  EXPECT_FALSE(run(0, names("KRTtest", "record")).failed);
  EXPECT_EQ(g_seen.nrhs, 0);
}

TEST_F(EntryTest, OnlyTheAskedForOutputSlotsAreCleared) {
  mxArray* mark = standin::num(0);
  mxArray* plhs[3] = {mark, mark, mark};
  const mxArray* prhs[2] = {standin::str("KRTtest"), standin::str("record")};
  mex_entry(kTable, 2, plhs, 2, prhs);
  EXPECT_EQ(g_seen.slots_on_entry, (std::vector<mxArray*>{nullptr, nullptr}));
  EXPECT_EQ(plhs[2], mark);
  plhs[0] = mark;
  mex_entry(kTable, 0, plhs, 2, prhs);
  EXPECT_EQ(plhs[0], mark);
  EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(EntryTest, WarningsAndInformationDoNotFailTheCall) {
  const auto r = run(0, names("KRTtest", "report"));
  EXPECT_FALSE(r.failed) << r.error;
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-W, only a warning (report)\n+VEMOEXC-I, for your information (report)\n");
  EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{});
}

TEST_F(EntryTest, AnEntryWithoutGatewayReportsThroughTheStatus) {
  const auto r = run(1, names("KRTtest", "missing"));
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTtest_missing\"");
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-E, operation KRTtest_missing is not available in this build (domatlabcall)\n");
  EXPECT_EQ(calls_in_progress(), 0);
}

TEST_F(EntryTest, VararginReplacesCellsByTheirElements) {
  mxArray* n1 = standin::num(1);
  mxArray* n2 = standin::num(2);
  mxArray* n3 = standin::num(3);
  mxArray* inner = standin::cell({standin::num(4)});
  mxArray* s = standin::str("five");
  const auto r = run(0, {standin::str("KRTtest"), standin::str("record_VarArgIn"), n1, standin::cell({n2, n3}),
                         standin::cell({}), standin::cell({inner}), s});
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(g_seen.nrhs, 5);
  EXPECT_EQ(g_seen.args, (std::vector<const mxArray*>{n1, n2, n3, inner, s}));  // one level only
  EXPECT_TRUE(mxIsCell(g_seen.args[3]));

  // The name loses its suffix before the lookup and in the messages.
  EXPECT_EQ(run(0, names("KRTtest", "fail_VARARGIN")).error,
            "LIBVEMOEXC: error returned from function \"KRTtest_fail\"");
  EXPECT_EQ(run(0, names("KRTtest", "nothing_varargin")).error,
            "LIBVEMOEXC: cannot find external function \"KRTtest_nothing\"");
  standin::take_output();

  // Without the suffix a cell is one argument.
  mxArray* c = standin::cell({standin::num(1), standin::num(2)});
  EXPECT_FALSE(run(0, {standin::str("KRTtest"), standin::str("record"), c}).failed);
  EXPECT_EQ(g_seen.args, (std::vector<const mxArray*>{c}));
}

TEST_F(EntryTest, VararginExpansionStopsAtOneHundredEntries) {
  auto with_cell = [](int n) {
    return std::vector<mxArray*>{standin::str("KRTtest"), standin::str("record_varargin"), standin::cell(numbers(n))};
  };
  auto r = run(0, with_cell(97));
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(g_seen.nrhs, 97);
  r = run(0, with_cell(98));
  EXPECT_EQ(r.error, "LIBVEMOEXC: too many varargin arguments");
  std::vector<mxArray*> mixed = concat(names("KRTtest", "record_varargin"), numbers(96));
  mixed.push_back(standin::cell(numbers(2)));
  EXPECT_EQ(run(0, mixed).error, "LIBVEMOEXC: too many varargin arguments");
  EXPECT_EQ(g_seen.calls, 1);
  // Without the suffix, 99 inputs pass however many elements their cells hold.
  std::vector<mxArray*> plain = concat(names("KRTtest", "record"), numbers(96));
  plain.push_back(standin::cell(numbers(10)));
  EXPECT_FALSE(run(0, plain).failed);
  EXPECT_EQ(g_seen.nrhs, 97);
  EXPECT_EQ(calls_in_progress(), 0);
}

TEST_F(EntryTest, ShortNamesAndTheBareSuffix) {
  // "_varargin" alone is a varargin call of the empty name.
  EXPECT_EQ(run(0, names("", "varargin")).error, "LIBVEMOEXC: cannot find external function \"\"");
  EXPECT_EQ(run(0, names("", "arargin")).error, "LIBVEMOEXC: cannot find external function \"_arargin\"");
  EXPECT_EQ(run(0, names("a", "b")).error, "LIBVEMOEXC: cannot find external function \"a_b\"");
}

TEST_F(EntryTest, AFailedCallLeavesNothingForTheNext) {
  EXPECT_TRUE(run(0, names("KRTtest", "fail")).failed);
  EXPECT_TRUE(run(0, names("KRTtest", "nothing")).failed);
  EXPECT_TRUE(run(0, {standin::num(1), standin::str("x")}).failed);
  standin::take_output();
  EXPECT_FALSE(run(0, names("KRTtest", "record")).failed);
  EXPECT_EQ(g_seen.in_progress, 1);
  EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{});
}

// The library's own table: class names and their operations in table order.
struct ClassOperations {
  const char* class_name;
  const char* operations;
};
const ClassOperations kExpected[] = {
    {"KRTbase", "create display check read write"},
    {"KRToptions", "create display check read write"},
    {"KRTtestclass", "plus display create check read write testfunc testqev"},
    {"KRTdataset_1d",
     "create createxye display plus minus times divide power exp log log10 sin cos "
     "tan sinh cosh tanh integrate rebunch rebin regroup deriv1 deriv2 shift check "
     "read write unspike array_plus array_minus array_times array_divide array_power "
     "make_label"},
    {"KRTdataset_2d",
     "create createxyze display check plus minus times divide power exp log log10 sin "
     "cos tan sinh cosh tanh integrate_x integrate_y integrate_xy rebin_x rebin_y "
     "rebin_xy regroup_x regroup_y regroup_xy rebunch_x rebunch_y rebunch_xy shift "
     "read write expand_arrayd1d expand_arrayd2d contract_arrayd2d expand_listd1d "
     "expand_listd2d deriv1x deriv2x deriv1y deriv2y unspike array_plus array_minus "
     "array_times array_divide array_power dataset_1d_X_plus dataset_1d_X_minus "
     "dataset_1d_X_times dataset_1d_X_divide dataset_1d_X_power dataset_1d_Y_plus "
     "dataset_1d_Y_minus dataset_1d_Y_times dataset_1d_Y_divide dataset_1d_Y_power "
     "arraydataset_1d_plus arraydataset_1d_minus arraydataset_1d_times "
     "arraydataset_1d_divide arraydataset_1d_power array_X_plus array_X_minus "
     "array_X_times array_X_divide array_X_power array_Y_plus array_Y_minus "
     "array_Y_times array_Y_divide array_Y_power make_label"},
    {"KRTdataset_3d", "create check display read write"},
    {"KRTdataset_4d", "create check display read write"},
    {"KRTdatum_array",
     "create display plus minus times divide power exp log sin cos tan sinh cosh tanh "
     "check read write"},
    {"KRTdatum",
     "create display plus minus times divide power exp log sin cos tan sinh cosh tanh "
     "check read write"},
    {"KRTfermi_chopper", "create display transmission transmission_odd variance variance_odd check read write"},
    {"KRTgeometry", "create display check read write"},
    {"KRTorientation", "create display check read write"},
    {"KRTshape", "create display check read write"},
    {"KRTtranslation", "create display check read write"},
    {"KRTraw_file", "create open display check geti getr getc getspectrum getspectra sumspec get_generic head"},
    {"KRTfileio", "create display check open close"},
    {"KRTgroup", "create display check"},
    {"KRTgroups", "create display check"},
    {"KRTaxis",
     "create display check make_label_1d make_label_2d create_code create_caption "
     "create_caption_units create_caption_units_code"},
    {"KRTrunfile",
     "create display check units unitsrebin rebin_x_det rebin_x_mon rebin_x "
     "rebunch_x_det rebunch_x_mon rebunch_x regroup_x_det regroup_x_mon regroup_x "
     "integrate_x_det integrate_x_mon integrate_x shift_x background read write "
     "populate_dso remap tubes_to_spectra getei populate_mon populate_det solid "
     "mon_norm peak_norm charge_norm absolute_norm monovan corr getmondata getdetdata "
     "geteival plus minus times divide power exp log log10 sin cos tan sinh cosh tanh "
     "deriv1x deriv2x diag moncorr"},
    {"KRTsource", "create display check write read"},
    {"KRTmoderator", "create display check read write"},
    {"KRTspectra", "create display check write read filecreator"},
    {"KRTdata", "create display check read write"},
    {"KRTdetector", "create display check write read filecreator"},
    {"KRTbridge", "create display check read write"},
    {"KRTsw_bridge", "create display check read write"},
    {"KRTws_bridge", "create display check read write"},
    {"KRTworkspace", "create display check read write"},
    {"KRTeffdet_index", "create display check read write"},
    {"KRTpeaks", "create display check read write"},
    {"KRTchopper_instrument", "create display check read write"},
    {"KRTaperture", "create display check write read"},
    {"KRTattenuator", "create display check write read"},
    {"KRTsample", "create display check read write"},
    {"KRTlattice", "create display check read write"},
    {"KRTmoments", "create display check read write"},
    {"KRTdet_solid", "create display check read write"},
    {"KRTdet_he3", "create display check read write"},
    {"KRTuser", "create display check read write"},
    {"KRTmap", "create display check fileread write read"},
    {"KRTmask", "create display check fileread write read"},
    {"KRTdata_source", "create display check findpath findpaths additem delitem replaceitem read write"},
    {"KRTpath", "create display check addpath addtoend addtobeg showpath delpath deldir read write"},
    {"KRThistory", "create display check additem read write"},
    {"KRTinstrument", "create display check read write"},
    {"KRTdiffraction_instrument", "create display check read write"},
    {"KRTstring_list", "create display check read write insert append replace"},
    {"KRTutility",
     "filetype translate_read translate_write test_regrid getspe putspe putslice "
     "putcut getcut getslice"},
};

std::vector<std::string> expected_names() {
  std::vector<std::string> names;
  for (const ClassOperations& c : kExpected) {
    std::istringstream ops(c.operations);
    for (std::string op; ops >> op;) names.push_back(std::string(c.class_name) + "_" + op);
  }
  return names;
}

std::string lower(std::string s) {
  lower_case_in_place(s);
  return s;
}

TEST(OperationTableTest, HoldsEveryOperationInOrderOnceEach) {
  ASSERT_EQ(operation_table().size(), 458u);
  EXPECT_TRUE(operation_table().back().name.empty());
  EXPECT_EQ(operation_table().back().gateway, nullptr);
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 1 < operation_table().size(); ++i) names.emplace_back(operation_table()[i].name);
  EXPECT_EQ(names.size(), kOperationCount);
  EXPECT_EQ(names, expected_names());
  std::set<std::string> folded;
  std::size_t longest = 0;
  for (const std::string& n : names) {
    EXPECT_TRUE(folded.insert(lower(n)).second) << n;
    longest = std::max(longest, n.size());
  }
  EXPECT_EQ(longest, 36u);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.size() == 36; }), 1);
  EXPECT_NE(std::find(names.begin(), names.end(), "KRTdataset_2d_arraydataset_1d_divide"), names.end());
}

TEST(OperationTableTest, EveryRegisteredOperationFillsOneSlotOfItsName) {
  EXPECT_EQ(std::vector<std::string>(registration_faults().begin(), registration_faults().end()),
            std::vector<std::string>{});
}

TEST(OperationTableTest, EveryEntryIsFoundWhateverItsCase) {
  for (const Operation& op : operation_table()) {
    if (op.name.empty()) continue;
    std::string upper(op.name);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(find_operation(operation_table(), upper), &op) << op.name;
    EXPECT_EQ(find_operation(operation_table(), lower(upper)), &op) << op.name;
  }
  EXPECT_EQ(find_operation(operation_table(), ""), nullptr);
  EXPECT_EQ(find_operation(operation_table(), "KRTdataset_1d_plu"), nullptr);
}

class LibraryEntryTest : public testing::StandinTest {};

TEST(OperationTableTest, EveryOperationHasItsGateway) {
  for (const ClassOperations& c : kExpected) {
    std::istringstream ops(c.operations);
    for (std::string o; ops >> o;) {
      const Operation* e = find_operation(operation_table(), std::string(c.class_name) + "_" + o);
      ASSERT_NE(e, nullptr) << c.class_name << "_" << o;
      EXPECT_NE(e->gateway, nullptr) << c.class_name << "_" << o;
    }
  }
}

TEST_F(LibraryEntryTest, UnknownOperationsAndBadInput) {
  auto r = standin::call(0, {standin::str("KRTnothing"), standin::str("create")});
  EXPECT_EQ(r.error, "LIBVEMOEXC: cannot find external function \"KRTnothing_create\"");
  r = standin::call(0, {standin::num(1), standin::str("create")});
  EXPECT_EQ(r.error, "LIBVEMOEXC: cannot read argument 1 (class name)");
  r = standin::call(0, {standin::str("KRTbase")});
  EXPECT_EQ(r.error, "LIBVEMOEXC: At least two arguments (\"class\", \"class operation\") are required");
  EXPECT_TRUE(standin::locked());
  EXPECT_EQ(standin::take_output(), "");
}

}  // namespace
}  // namespace vx
