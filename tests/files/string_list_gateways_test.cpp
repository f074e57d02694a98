// The operations of KRTstring_list and KRThistory through the entry point: each argument in turn
// left out or replaced by a bad value gives the entry point's error or a result, never a crash or a
// misuse of the host, and leaves every argument as it was.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dataset_2d/host_support.hpp"
#include "datasets/datum.hpp"
#include "files/fileio.hpp"
#include "files/string_list.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using Maker = std::function<mxArray*()>;

/// What an argument position takes.
enum Role : unsigned {
  // The roles are bits, so a bad value can name several of them in one mask. kOther is 0 and
  // shares no bit with a mask, so a bad value there may pass or fail without the test objecting.
  kOther = 0,    // anything may pass (templates, files, entry names)
  kObject = 1,   // the object an operation checks or edits
  kIndex = 2,    // a position in the list
  kText = 4,     // a text
  kAll = 7,
};

// good is a maker rather than an array, so each call gets an argument of its own that an earlier
// call cannot have altered.
struct Arg {
  Maker good;
  unsigned role;
};

struct Op {
  const char* class_name;
  const char* name;
  // Leaving out argument pos (from 0) and those after it must fail when pos < needed. Insert needs
  // 2 of its 3: with no argument or one it fails, with the object and the index it succeeds
  // without a text.
  int needed;            // arguments without which the call fails
  bool succeeds = true;  // with good arguments
  std::vector<Arg> args;
};

struct Bad {
  const char* name;
  Maker make;
  // A mask of the roles at which a result counts as a test failure. The text "2" is good as a
  // text, so its mask has kObject and kIndex only.
  unsigned refused_at;
};

class StringListGateways : public testing::StandinTest {
 protected:
  test::ScratchFolder scratch_{"string_list_gateways"};
  mxArray* list_ = nullptr;     // a, b, c in 5 rooms
  mxArray* history_ = nullptr;  // one entry in 5 rooms
  mxArray* file_ = nullptr;     // a file open for writing

  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTstring_list>();
    testing::define_standin_class<KRThistory>();
    testing::define_standin_class<KRTfileio>();
    testing::define_standin_class<KRTdatum>();
    list_ = standin::object("KRTstring_list");
    for (const char* t : {"a", "b", "c"}) list_ = edited("KRTstring_list", "append", {list_, standin::str(t)});
    history_ = edited("KRThistory", "additem", {standin::object("KRThistory"), standin::str("run")});
    auto r = test::call_op("KRTfileio", "open",
                           {standin::object("KRTfileio"), standin::str(scratch_.path("w.nxs")), standin::num(4)});
    EXPECT_FALSE(r.failed) << standin::take_output();
    file_ = r.failed ? nullptr : r.outputs[0];
    // Drops what the set-up printed, so a test that looks at the output sees its own calls only.
    standin::take_output();
  }
  void TearDown() override {
    test::call_op("KRTfileio", "close", {file_});
    standin::take_output();
    StandinTest::TearDown();
  }

  /// The result of an edit that must succeed.
  static mxArray* edited(const char* cls, const char* op, const std::vector<mxArray*>& args) {
    auto r = test::call_op(cls, op, args);
    EXPECT_FALSE(r.failed) << op << ": " << standin::take_output();
    return r.failed ? nullptr : r.outputs[0];
  }
  static mxArray* dup(const mxArray* a) { return mxDuplicateArray(a); }

  static std::vector<Bad> bad_values() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A role is left out of the mask where the value is a usable argument: the number 2 is a
    // position inside a list of three, so kIndex is not among its roles.
    return {
        {"a text", [] { return standin::str("2"); }, kObject | kIndex},
        {"a number", [] { return standin::num(2); }, kObject | kText},
        {"an empty double", [] { return mxCreateDoubleMatrix(0, 0, mxREAL); }, kAll},
        {"NaN", [nan] { return standin::num(nan); }, kAll},
        {"int32 values", [] { return standin::i32row({2, 7}); }, kObject | kText},
        {"a cell array", [] { return standin::cell({standin::str("x")}); }, kAll},
        {"a KRTdatum", [] { return standin::object("KRTdatum"); }, kAll},
        {"a list whose count lies beyond it",
         [] {
           mxArray* s = standin::object("KRTstring_list");
           const char* rows[] = {"a", "b"};
           mxArray* list = mxCreateCharMatrixFromStrings(2, rows);
           // Count 50 over two rows: each part is well formed by itself, and only the comparison
           // of both shows the object to be bad. mxSetProperty stores a copy, so both arrays
           // remain to be destroyed here.
           mxArray* count = standin::i32row({50});
           mxSetProperty(s, 0, "list", list);
           mxSetProperty(s, 0, "count", count);
           mxDestroyArray(list);
           mxDestroyArray(count);
           return s;
         },
         kObject | kIndex | kText},
    };
  }

  [[nodiscard]] std::vector<Op> operations() const {
    // The makers capture these pointers and copy the arrays on each call, so the table is good
    // only while the fixture's arrays live.
    const mxArray* list = list_;
    const mxArray* history = history_;
    const mxArray* file = file_;
    const Arg l{[list] { return dup(list); }, kObject};
    const Arg h{[history] { return dup(history); }, kObject};
    const Arg index{[] { return standin::num(2); }, kIndex};
    const Arg text{[] { return standin::str("new"); }, kText};
    const Arg f{[file] { return dup(file); }, kOther};
    const Arg entry{[] { return standin::str("entry"); }, kOther};
    const Arg tl{[] { return standin::object("KRTstring_list"); }, kOther};
    const Arg th{[] { return standin::object("KRThistory"); }, kOther};
    return {
        {"KRTstring_list", "append", 1, true, {l, text}},
        {"KRTstring_list", "insert", 2, true, {l, index, text}},
        {"KRTstring_list", "replace", 2, true, {l, index, text}},
        {"KRThistory", "additem", 1, true, {h, text}},
        {"KRTstring_list", "create", 2, true, {tl, l}},
        {"KRThistory", "create", 2, true, {th, h}},
        {"KRTstring_list", "check", 1, true, {l}},
        {"KRThistory", "check", 1, true, {h}},
        {"KRTstring_list", "display", 1, true, {{[list] { return dup(list); }, kOther}}},
        {"KRThistory", "write", 3, true, {h, f, entry}},
        {"KRThistory", "read", 3, true, {h, f, entry}},
        {"KRTstring_list", "write", 3, false, {l, f, entry}},
    };
  }

  /// One call with argument `pos` replaced by the bad value, or with it and every later one left out
  /// when there is none; whether it failed.
  static bool call_with(const Op& op, std::size_t pos, const Bad* bad, const std::string& where) {
    std::vector<mxArray*> args;
    for (std::size_t k = 0; k < op.args.size(); ++k) {
      // With no bad value the arguments end before pos. A pos equal to the number of arguments is
      // not reached, which gives the call with all good arguments.
      if (k == pos && bad == nullptr) break;
      args.push_back(k == pos ? bad->make() : op.args[k].good());
    }
    return test::call_checked(op.class_name, op.name, args, where);
  }
};

TEST_F(StringListGateways, MissingOrBadArgumentsFailCleanlyAndLeaveEveryArgumentAlone) {
  for (const Op& op : operations()) {
    const std::string name = std::string(op.class_name) + "_" + op.name;
    EXPECT_EQ(call_with(op, op.args.size(), nullptr, name), !op.succeeds) << name << " with good arguments";
    for (std::size_t pos = 0; pos < op.args.size(); ++pos) {
      const std::string at = name + ", argument " + std::to_string(pos + 1) + " ";
      const bool failed_without = call_with(op, pos, nullptr, at + "left out");
      // An operation that fails with good arguments tells nothing by failing with fewer, so it is
      // passed over here.
      if (op.succeeds && failed_without != (static_cast<int>(pos) < op.needed))
        ADD_FAILURE() << at << "left out: " << (failed_without ? "a failure" : "a result");
      // The call stands first in the condition, so it is made for every pairing, also where the
      // role demands no refusal; call_checked gets to look at each of them.
      for (const Bad& bad : bad_values())
        if (!call_with(op, pos, &bad, at + bad.name) && (op.args[pos].role & bad.refused_at) != 0)
          ADD_FAILURE() << at << bad.name << ": a result";
    }
  }
}

TEST_F(StringListGateways, TheSixthAppendGrowsTheListSentBack) {
  mxArray* s = dup(list_);
  // Three texts in 5 rooms: d and e fill the list, f finds it full and adds 5 rooms, hence 10 rows
  // with 6 in use.
  for (const char* t : {"d", "e", "f"}) s = edited("KRTstring_list", "append", {s, standin::str(t)});
  const mxArray* list = testing::property(s, 1, "list");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(mxGetM(list), 10u);
  std::vector<std::string> rows;
  const auto* chars = static_cast<const mxChar*>(mxGetData(list));
  for (std::size_t i = 0; i < mxGetM(list); ++i) {
    std::string row;
    // The host keeps characters by column, so character j of row i lies at i + j * rows; with 10
    // rows the second character of row 0 is at 10.
    for (std::size_t j = 0; j < mxGetN(list); ++j) row += static_cast<char>(chars[i + j * mxGetM(list)]);
    rows.push_back(std::string(trim_right(row)));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "NaN", "NaN", "NaN", "NaN"}));
  const mxArray* count = testing::property(s, 1, "count");
  // The type is asserted before the data is read as int32; a double count would be misread.
  ASSERT_TRUE(count != nullptr && mxIsInt32(count));
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(count)), 6);
  EXPECT_EQ(standin::take_output(), "");
}

}  // namespace
}  // namespace vx
