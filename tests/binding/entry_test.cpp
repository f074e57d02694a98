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
#include "gateways/registry.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

/// What the recording gateway saw of its call.
struct Seen {
  // The counters start at values a real call can't leave behind: nlhs, nrhs, in_progress and
  // pending at -1, severity at 0. A test can so tell "no gateway ran" from "ran with zero
  // arguments". Only calls adds up from run to run within a test; record overwrites the other
  // fields.
  int calls = 0;
  int nlhs = -1;
  int nrhs = -1;
  std::vector<const mxArray*> args;
  // Values found in the output slots before the gateway writes to them, copied because the slots
  // themselves belong to the caller.
  std::vector<mxArray*> slots_on_entry;
  int in_progress = -1;
  bool status_initialised = false;
  std::int32_t severity = 0;
  std::int32_t pending = -1;
  std::string context;
};
// Global because a gateway is a plain function in a table and has no other way to hand its
// findings to the test.
Seen g_seen;

// Leaves plhs untouched, so a test sees what the entry itself put there. The max keeps the copied
// range from running backwards should nlhs be negative. The context is turned into a string of its
// own since the status ends with the call.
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

// Adds two messages below error severity and returns, which lets a test check that messages alone
// don't make a call fail.
void report(int, MxArray*[], int, const MxArray*[], KRTstatus& status) {
  KRFstatus_add(status, kFacClass, kWarning, 2, "only a warning (report)");
  KRFstatus_add(status, kFacClass, kInformation, 1, "for your information (report)");
}

// Returns normally with an error in the status; the entry has to notice it there, as nothing is
// thrown.
void fail(int, MxArray*[], int, const MxArray*[], KRTstatus& status) {
  add_error(status, "it went wrong (fail)");
}

// KRTtest_missing has a name but no gateway, which is a different case from a name that isn't
// found. The last row ends the table and must never be matched as an operation.
const Operation kTable[] = {
    {"KRTtest_record", record}, {"KRTtest_report", report}, {"KRTtest_fail", fail},
    {"KRTtest_missing", nullptr}, {"", nullptr},
};

class EntryTest : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    // g_seen outlives a test, so without this the calls count of one test would carry over into
    // the next.
    g_seen = Seen{};
  }
  static standin::CallResult run(int nlhs, const std::vector<mxArray*>& inputs) {
    return call_table(kTable, nlhs, inputs);
  }
  // The two leading inputs of a call. The entry joins them with an underscore, so "KRTtest" and
  // "record" select the row KRTtest_record.
  static std::vector<mxArray*> names(const std::string& cls, const std::string& op) {
    return {standin::str(cls), standin::str(op)};
  }
  static std::vector<mxArray*> numbers(int n) {
    std::vector<mxArray*> v;
    for (int i = 0; i < n; ++i) v.push_back(standin::num(i));
    return v;
  }
  // Takes a by value: the elements of b are appended to a copy and the caller's vector stays as it
  // was.
  static std::vector<mxArray*> concat(std::vector<mxArray*> a, const std::vector<mxArray*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(EntryTest, AtLeastTwoInputsAndTheLibraryAsksToBeToldWhenLetGoAnyway) {
  for (int n = 0; n < 2; ++n) {
    standin::reset();
    // Needed on both passes: the call in the first pass registers the exit function, and the check
    // below would then fail in the second.
    ASSERT_TRUE(standin::unload());  // as if loaded afresh
    EXPECT_FALSE(standin::exit_function_registered());
    const auto r = run(0, n == 0 ? std::vector<mxArray*>{} : std::vector<mxArray*>{standin::str("KRTtest")});
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, "LIBVEMOEXC: At least two arguments (\"class\", \"class operation\") are required");
    // Not locked, so that clear can let it go; told when it does, so that it closes its files.
    EXPECT_FALSE(standin::locked());
    EXPECT_TRUE(standin::exit_function_registered());
  }
  EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(EntryTest, NinetyNineInputsAtMost) {
  // The limit counts the two names: 2 + 97 = 99 inputs pass, 2 + 98 = 100 are refused. The count
  // of 1 at the end shows that the refusal comes before the gateway is called.
  auto r = run(0, concat(names("KRTtest", "record"), numbers(97)));
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(g_seen.nrhs, 97);
  r = run(0, concat(names("KRTtest", "record"), numbers(98)));
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "LIBVEMOEXC: too many varargin arguments");
  EXPECT_EQ(g_seen.calls, 1);
}

TEST_F(EntryTest, NamesThatCannotBeRead) {
  // The limit of 63 characters holds for each name by itself, not for the joined one: 63 + 1 + 2 =
  // 66 characters still reach the lookup and fail there as unknown. With 64 the name is refused as
  // unreadable, with the same text as an input that isn't a string.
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
  // "recor" is a prefix of an existing operation, so a lookup that compared only the given length
  // would wrongly accept it.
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
  // Compares pointers, so the gateway must receive the caller's own arrays, without the two names
  // in front.
  EXPECT_EQ(g_seen.args, (std::vector<const mxArray*>{a, b}));
  EXPECT_TRUE(g_seen.status_initialised);
  // A status without messages has severity 1, not 0, which is why Seen can use 0 for "not
  // recorded".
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
  // Calls the entry directly because the test needs output slots of its own, filled beforehand.
  // With nlhs 2, slots 0 and 1 are nulled and slot 2 keeps its mark.
  mex_entry(kTable, 2, plhs, 2, prhs);
  EXPECT_EQ(g_seen.slots_on_entry, (std::vector<mxArray*>{nullptr, nullptr}));
  EXPECT_EQ(plhs[2], mark);
  // The first call nulled this slot, so the mark has to be put back before showing that nlhs 0
  // leaves even slot 0 alone.
  plhs[0] = mark;
  mex_entry(kTable, 0, plhs, 2, prhs);
  EXPECT_EQ(plhs[0], mark);
  EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(EntryTest, WarningsAndInformationDoNotFailTheCall) {
  const auto r = run(0, names("KRTtest", "report"));
  EXPECT_FALSE(r.failed) << r.error;
  // The messages come out in the order they were added, with a letter for the severity.
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-W, only a warning (report)\n+VEMOEXC-I, for your information (report)\n");
  EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{});
}

TEST_F(EntryTest, AnEntryWithoutGatewayReportsThroughTheStatus) {
  // The name is found, so the error is the one for a failed function and not "cannot find"; the
  // reason appears in the printed output. The call counter must return to 0 on this path too.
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
  // Traced: n1 gives one argument, the cell of n2 and n3 two, the empty cell none, the cell around
  // inner one, and s one, five in all. Inner stays a cell because expansion doesn't descend into
  // what it takes out. The mixed-case suffix shows that it is matched without regard to case.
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
  // The limit applies after expansion: 2 names + 97 elements = 99 pass, 98 elements make 100 and
  // are refused, although the caller passed just three inputs.
  auto r = run(0, with_cell(97));
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(g_seen.nrhs, 97);
  r = run(0, with_cell(98));
  EXPECT_EQ(r.error, "LIBVEMOEXC: too many varargin arguments");
  // Plain arguments and cell elements share the limit: 2 + 96 + 2 = 100 entries, from only 99
  // inputs.
  std::vector<mxArray*> mixed = concat(names("KRTtest", "record_varargin"), numbers(96));
  mixed.push_back(standin::cell(numbers(2)));
  EXPECT_EQ(run(0, mixed).error, "LIBVEMOEXC: too many varargin arguments");
  EXPECT_EQ(g_seen.calls, 1);
  // Without the suffix, 99 inputs pass however many elements their cells hold.
  std::vector<mxArray*> plain = concat(names("KRTtest", "record"), numbers(96));
  // Here the cell counts as one: 2 + 96 + 1 = 99 inputs, of which the gateway sees 97.
  plain.push_back(standin::cell(numbers(10)));
  EXPECT_FALSE(run(0, plain).failed);
  EXPECT_EQ(g_seen.nrhs, 97);
  EXPECT_EQ(calls_in_progress(), 0);
}

TEST_F(EntryTest, ShortNamesAndTheBareSuffix) {
  // "_varargin" alone is a varargin call of the empty name.
  EXPECT_EQ(run(0, names("", "varargin")).error, "LIBVEMOEXC: cannot find external function \"\"");
  // One character shorter than the suffix, so it must be kept whole; a comparison from the end of
  // the name has to check the length first. "a_b" is shorter still.
  EXPECT_EQ(run(0, names("", "arargin")).error, "LIBVEMOEXC: cannot find external function \"_arargin\"");
  EXPECT_EQ(run(0, names("a", "b")).error, "LIBVEMOEXC: cannot find external function \"a_b\"");
}

TEST_F(EntryTest, AFailedCallLeavesNothingForTheNext) {
  // Three calls that fail at different stages: inside the gateway, at the lookup, and while
  // reading the class name. A count left behind by one of them would make in_progress more than 1
  // in the good call that follows.
  EXPECT_TRUE(run(0, names("KRTtest", "fail")).failed);
  EXPECT_TRUE(run(0, names("KRTtest", "nothing")).failed);
  EXPECT_TRUE(run(0, {standin::num(1), standin::str("x")}).failed);
  standin::take_output();
  EXPECT_FALSE(run(0, names("KRTtest", "record")).failed);
  EXPECT_EQ(g_seen.in_progress, 1);
  EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{});
}

// The library's own table: class names and their operations in table order.
std::string lower(std::string s) {
  lower_case_in_place(s);
  return s;
}

std::string upper(std::string s) {
  // The cast to unsigned char is required, as toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

TEST(OperationTableTest, HoldsEveryNameOfTheListInOrderThenTheTerminator) {
  // 457 operations and one terminator. An assertion, because the loop below indexes the table by
  // kOperationCount.
  ASSERT_EQ(operation_table().size(), 458u);
  EXPECT_EQ(kOperationCount, 457u);
  EXPECT_TRUE(operation_table().back().name.empty());
  EXPECT_EQ(operation_table().back().gateway, nullptr);
  std::size_t longest = 0;
  for (std::size_t i = 0; i < kOperationCount; ++i) {
    // Position i must mean the same operation in the table and in the name list, since slots are
    // plain indexes.
    EXPECT_EQ(operation_table()[i].name, kOperationNames[i]) << i;
    longest = std::max(longest, kOperationNames[i].size());
  }
  EXPECT_EQ(operation_table().front().name, "KRTbase_create");
  EXPECT_EQ(operation_table()[kOperationCount - 1].name, "KRTutility_getslice");
  EXPECT_EQ(longest, 36u);
  // The single name of 36 characters is the one looked up in the next line. A found slot lies
  // below kOperationCount; that value itself means "not found".
  EXPECT_EQ(std::count_if(kOperationNames.begin(), kOperationNames.end(), [](std::string_view n) { return n.size() == 36; }), 1);
  EXPECT_EQ(operation_slot("KRTdataset_2d_arraydataset_1d_divide") < kOperationCount, true);
}

TEST(OperationTableTest, TheNamesInFoldedOrderAreEveryNameOnce) {
  std::set<std::string> folded;
  // The insert fails if two names differ only in case, which would make a lookup that ignores case
  // ambiguous.
  for (std::string_view n : kOperationNames) EXPECT_TRUE(folded.insert(lower(std::string(n))).second) << n;
  std::vector<std::string> by_name;
  for (std::uint16_t i : kOperationsByName) by_name.push_back(lower(std::string(kOperationNames.at(i))));
  // One comparison with the sorted set covers order, gaps and repeats. The folding direction
  // matters: in ASCII the underscore sorts before the lower-case letters but after the upper-case
  // ones.
  EXPECT_EQ(by_name, std::vector<std::string>(folded.begin(), folded.end()));
}

TEST(OperationTableTest, EveryRegisteredOperationFillsOneSlotOfItsName) {
  // Compared with an empty list, not tested for size, so that a failure prints the faults. Begin
  // and end come from two calls, which must therefore refer to the same sequence.
  EXPECT_EQ(std::vector<std::string>(registration_faults().begin(), registration_faults().end()),
            std::vector<std::string>{});
}

TEST(OperationTableTest, EveryEntryIsFoundWhateverItsCase) {
  // Must be a reference: the checks compare addresses, so both forms of find_operation have to
  // return the table's own entry and not an equal one.
  for (const Operation& op : operation_table()) {
    if (op.name.empty()) continue;
    for (const std::string& spelt : {upper(std::string(op.name)), lower(std::string(op.name)), std::string(op.name)}) {
      EXPECT_EQ(find_operation(spelt), &op) << spelt;
      EXPECT_EQ(find_operation(operation_table(), spelt), &op) << spelt;
    }
  }
}

TEST(OperationTableTest, NamesNearAnEntryAreNotFound) {
  // Prefixes, one letter missing, one too many, a trailing space, and names that sort before
  // KRTbase_create or after KRTutility_getslice, where a search could step past an end.
  for (const char* name : {"", "KRT", "KRTbase", "KRTbase_", "KRTdataset_1d_plu", "KRTdataset_1d_pluss", "KRTdataset_1d_plus ",
                           "KRTa", "KRTzzz", "KRTutility_getslicex", "KRTdatum_array_arraydataset_1d_plus"}) {
    EXPECT_EQ(find_operation(name), nullptr) << name;
    EXPECT_EQ(find_operation(operation_table(), name), nullptr) << name;
  }
}

TEST(OperationTableTest, ARowMustNameAnOperationOfItsClassExactlyOnce) {
  // Unlike find_operation, row_slot is strict about case, so "Plus" yields kOperationCount. The
  // underscore is added by row_slot, so a class given with one of its own doesn't match either.
  EXPECT_EQ(row_slot("KRTdatum", "plus"), operation_slot("KRTdatum_plus"));
  EXPECT_EQ(row_slot("KRTdatum", "array_plus"), operation_slot("KRTdatum_array_plus"));
  EXPECT_EQ(row_slot("KRTdatum", "Plus"), kOperationCount) << "a row is spelt as the table spells it";
  EXPECT_EQ(row_slot("KRTdatum", "log10"), kOperationCount);
  EXPECT_EQ(row_slot("KRTdatum_", "plus"), kOperationCount);
  const std::array<GatewayRow, 3> sound{{{"plus", nullptr}, {"minus", nullptr}, {"create", nullptr}}};
  // The result is the index of the first bad row, or the number of rows, here 3, if there is none.
  // Only names are judged; the null gateways don't count. For a repeated name it is the later row
  // that is reported, index 2 below.
  EXPECT_EQ(first_misnamed_row("KRTdatum", sound), 3u);
  const std::array<GatewayRow, 3> misspelt{{{"plus", nullptr}, {"minsu", nullptr}, {"create", nullptr}}};
  EXPECT_EQ(first_misnamed_row("KRTdatum", misspelt), 1u);
  const std::array<GatewayRow, 3> repeated{{{"plus", nullptr}, {"minus", nullptr}, {"plus", nullptr}}};
  EXPECT_EQ(first_misnamed_row("KRTdatum", repeated), 2u);
}

class LibraryEntryTest : public testing::StandinTest {};

TEST(OperationTableTest, EveryOperationHasItsGateway) {
  // Leaves out the terminator, whose gateway is null by design. A null in any other row would
  // surface only when a user calls that operation.
  for (const Operation& op : operation_table().first(kOperationCount)) EXPECT_NE(op.gateway, nullptr) << op.name;
}

TEST_F(LibraryEntryTest, UnknownOperationsAndBadInput) {
  // Goes through standin::call, without kTable, and expects the same texts as the tests with their
  // own table.
  auto r = standin::call(0, {standin::str("KRTnothing"), standin::str("create")});
  EXPECT_EQ(r.error, "LIBVEMOEXC: cannot find external function \"KRTnothing_create\"");
  r = standin::call(0, {standin::num(1), standin::str("create")});
  EXPECT_EQ(r.error, "LIBVEMOEXC: cannot read argument 1 (class name)");
  r = standin::call(0, {standin::str("KRTbase")});
  EXPECT_EQ(r.error, "LIBVEMOEXC: At least two arguments (\"class\", \"class operation\") are required");
  // Three failed calls must leave the library unlocked yet registered for the exit call, as after
  // too few inputs above.
  EXPECT_FALSE(standin::locked());
  EXPECT_TRUE(standin::exit_function_registered());
  EXPECT_EQ(standin::take_output(), "");
}

}  // namespace
}  // namespace vx
