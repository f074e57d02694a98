// The documentation of the operations' arguments, from which the help of the MATLAB-side classes is
// written: where a row documents its arguments, every position from 1 is there once, in order, with
// a role and what it must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "gateways/class_list.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

// Walks the operation tables of the library's classes and of the utility to check that the
// arguments are documented completely and in order, and compares chosen rows word for word.
// for_each_row serves the sweeping tests, find_row and roles those about a single row. The last
// test makes real calls: it builds fitting arguments from the words of the table, puts a text in
// one position at a time and compares the refusal with the same row. The wording of the tables and
// of the argument readers therefore has to stay in step.
template <class F>
void for_each_row(F&& f) {
  // Only the type of entry matters: it leads to the record type, for which class_rows is then
  // instantiated.
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    for (const GatewayRow& row : class_rows<C>()) f(C::class_name, row);
  });
  // The utility is walked separately under its own name; without this the totals compared with
  // kOperationCount would fall short.
  for (const GatewayRow& row : utility_rows()) f(kUtilityName, row);
}

// A missing operation is recorded as a failure but does not end the test, as the caller still gets
// a row, one without arguments. Callers therefore check the number of arguments before they index.
template <Record C>
const GatewayRow& find_row(std::string_view operation) {
  for (const GatewayRow& row : class_rows<C>())
    if (row.operation == operation) return row;
  // Static, because the function returns a reference that has to outlive the call.
  static const GatewayRow none{};
  ADD_FAILURE() << C::class_name << "_" << operation << " has no row";
  return none;
}

std::vector<std::string> roles(const GatewayRow& row) {
  std::vector<std::string> all;
  for (const ArgumentDoc& d : row.arguments) all.emplace_back(d.role);
  return all;
}

// Positions count from 1 and indexes from 0, so arguments[0] must say position 1. A gap, a
// duplicate or a swap breaks the equality at the first place it touches; a row without arguments
// passes here.
TEST(OperationDocs, DocumentedRowsGiveEveryPositionInOrder) {
  for_each_row([](std::string_view class_name, const GatewayRow& row) {
    for (std::size_t i = 0; i < row.arguments.size(); ++i)
      EXPECT_EQ(row.arguments[i].position, static_cast<int>(i) + 1) << class_name << "_" << row.operation;
  });
}

TEST(OperationDocs, OneObjectRowsTakeTheirReadersInPositionOrder) {
  // integrate(template, dataset, x min, x max): the template from the result's class.
  for (const GatewayRow& row : class_rows<KRTdataset_1d>()) {
    if (row.operation != "integrate") continue;
    ASSERT_EQ(row.arguments.size(), 4u);
    EXPECT_EQ(row.arguments[0].role, "template");
    EXPECT_EQ(row.arguments[0].holds, "an object of class KRTdatum");
    EXPECT_EQ(row.arguments[2].role, "x min");
    EXPECT_EQ(row.arguments[2].holds, "a real number");
    EXPECT_EQ(row.arguments[3].role, "x max");
    return;
  }
  // Reached only when no row matched, since the loop returns once it has checked integrate.
  FAIL() << "KRTdataset_1d_integrate has no row";
}

TEST(OperationDocs, StoredRowsNameTheFileAndEntry) {
  for (const GatewayRow& row : class_rows<KRTaxis>()) {
    if (row.operation != "create") continue;
    ASSERT_EQ(row.arguments.size(), 2u);
    EXPECT_EQ(row.arguments[0].holds, "objects of class KRTaxis");
  }
  for (const GatewayRow& row : class_rows<KRTdatum>()) {
    if (row.operation != "write") continue;
    ASSERT_EQ(row.arguments.size(), 3u);
    EXPECT_EQ(row.arguments[1].holds, "an object of class KRTfileio holding an open file");
    EXPECT_EQ(row.arguments[2].role, "entry");
  }
}

TEST(OperationDocs, RunfilePopulationAndDiagnosisListEveryArgumentInOrder) {
  const GatewayRow& dso = find_row<KRTrunfile>("populate_dso");
  ASSERT_EQ(dso.arguments.size(), 14u);
  EXPECT_TRUE(documented(dso.arguments));
  EXPECT_EQ(roles(dso), (std::vector<std::string>{"template", "run file", "data source", "period", "ei", "mon_info",
                                                  "monitor axis", "monitor rebin parameters", "detector axis",
                                                  "detector rebin parameters", "integration range",
                                                  "background range", "options", "chunk"}));
  // Index 5 is mon_info, at position 6. The number and the word int32 in this text are also what
  // taken reads further down to build a fitting argument.
  EXPECT_EQ(dso.arguments[5].holds, "at least 3 int32 values");
  EXPECT_EQ(dso.arguments[7].holds, "a real array");

  const GatewayRow& diag = find_row<KRTrunfile>("diag");
  ASSERT_EQ(diag.arguments.size(), 23u);
  EXPECT_TRUE(documented(diag.arguments));
  // The roles called "not used" stand at positions 7, 8, 9 and 19, the same four that the refusal
  // test leaves out for diag. Moving an argument here means changing that list too.
  EXPECT_EQ(roles(diag),
            (std::vector<std::string>{"template", "run file", "vanadium run", "vanadium absolute low limit",
                                      "vanadium absolute high limit", "data zero test", "not used", "not used",
                                      "not used", "data factor", "data error bars", "vanadium zero test",
                                      "vanadium low limit", "vanadium high limit", "vanadium second low limit",
                                      "vanadium second high limit", "vanadium error bars", "ratio tolerance",
                                      "not used", "second vanadium run", "bank map", "hard mask", "third run"}));
  EXPECT_EQ(diag.arguments[0].holds, "an object of class KRTmask");
  EXPECT_EQ(diag.arguments[5].holds, "a logical value");
  EXPECT_EQ(diag.arguments[20].holds, "an object of class KRTmap, or one never created for none");
}

TEST(OperationDocs, FamiliesNameTheirOperandsAndWhatTheyTake) {
  const GatewayRow& plus = find_row<KRTdatum>("plus");
  ASSERT_EQ(roles(plus), (std::vector<std::string>{"template", "left", "right"}));
  EXPECT_EQ(plus.arguments[2].holds, "objects of class KRTdatum or real numbers");
  // Keeps a short or missing row from being indexed past its end: the comparison then fails
  // showing "(none)", and the test carries on with the next row.
  const auto holds = [](const GatewayRow& row, std::size_t i) {
    return i < row.arguments.size() ? std::string(row.arguments[i].holds) : std::string("(none)");
  };
  EXPECT_EQ(holds(find_row<KRTrunfile>("exp"), 1), "objects of class KRTrunfile");
  EXPECT_EQ(holds(find_row<KRTdataset_1d>("array_times"), 1), "an object of class KRTdataset_1d or a real array");
  // Here the one-dimensional operand is the right one, index 2, whereas in arraydataset_1d_minus
  // below the left one, index 1, may be of either class.
  EXPECT_EQ(holds(find_row<KRTdataset_2d>("dataset_1d_X_plus"), 2), "objects of class KRTdataset_1d");
  EXPECT_EQ(holds(find_row<KRTdataset_2d>("arraydataset_1d_minus"), 1),
            "an object of class KRTdataset_2d or objects of class KRTdataset_1d");
}

TEST(OperationDocs, OptionalTrailingArgumentsSaySo) {
  const GatewayRow& unspike = find_row<KRTdataset_1d>("unspike");
  ASSERT_EQ(unspike.arguments.size(), 6u);
  // Indexes 2 to 5 are positions 3 to 6, the arguments of unspike that a call may leave out.
  for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(unspike.arguments[i].holds, "a real number (optional)");
  const GatewayRow& shift = find_row<KRTdataset_2d>("shift");
  ASSERT_EQ(shift.arguments.size(), 4u);
  EXPECT_EQ(shift.arguments[3].role, "y shift");
  EXPECT_EQ(shift.arguments[3].holds, "a real number (optional)");
}

TEST(OperationDocs, EveryRowOfEveryClassAndOfTheUtilityIsDocumented) {
  std::size_t rows = 0;
  for_each_row([&](std::string_view class_name, const GatewayRow& row) {
    ++rows;
    EXPECT_TRUE(documented(row.arguments)) << class_name << "_" << row.operation;
  });
  // Documentation checks cannot notice a row that is absent. Comparing the number of rows walked
  // with kOperationCount does, so adding or removing an operation has to change both.
  EXPECT_EQ(rows, kOperationCount);
}

TEST(OperationDocs, EveryRowOfTheOperationTableSaysWhatItDoes) {
  std::size_t rows = 0;
  for_each_row([&](std::string_view class_name, const GatewayRow& row) {
    ++rows;
    const std::string name = std::string(class_name) + "_" + std::string(row.operation);
    // An assertion, because front() on an empty view is undefined. It leaves only the lambda, so
    // the walk goes on, and the row has already been counted.
    ASSERT_FALSE(row.does.empty()) << name << " does not say what it does";
    // A line of the help that begins with a digit is read as an argument's line.
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(row.does.front())) != 0) << name;
    EXPECT_TRUE(row.does.ends_with(".")) << name << ": " << row.does;
  });
  EXPECT_EQ(rows, kOperationCount);
}

// A refusal names the role the help gives, and what it says the argument must hold is what the help
// says (or, for an argument of two kinds or one that may be left out, a part of it); it is the call's
// one message.

using test::printed;

// Defines the classes of which taken makes objects. A case added to the test below may name
// another class in its help, which then has to be defined here as well.
class DocumentedRefusals : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTdataset_1d>();
    testing::define_standin_class<KRTdataset_2d>();
    testing::define_standin_class<KRTrunfile>();
    testing::define_standin_class<KRTmask>();
    testing::define_standin_class<KRTmap>();
    testing::define_standin_class<KRTdata_source>();
    testing::define_standin_class<KRTaxis>();
    testing::define_standin_class<KRToptions>();
    testing::define_standin_class<KRTdatum>();
    standin::take_output();
  }
};

/// A value that the reader of an argument documented so takes, from the words of the help.
mxArray* taken(std::string_view holds) {
  const auto starts = [&](std::string_view w) { return holds.substr(0, w.size()) == w; };
  for (std::string_view lead : {"an object of class ", "objects of class "}) {
    if (!starts(lead)) continue;
    std::string_view cls = holds.substr(lead.size());
    // Cuts the name at the first blank or comma: "an object of class KRTmap, or one never created
    // for none" leaves KRTmap. If neither is found both searches give npos, and substr then keeps
    // the whole rest.
    cls = cls.substr(0, std::min(cls.find(' '), cls.find(',')));
    return standin::object(std::string(cls).c_str(), 1);
  }
  if (starts("a logical value")) return standin::logical(true);
  if (starts("at least ")) {
    // "at least " has nine characters, so holds[9] is the count: "at least 3 int32 values" gives n
    // = 3 and a row of three int32 ones. Only one digit is read, which suits counts up to 9.
    const int n = holds[9] - '0';
    if (holds.find("int32") != std::string_view::npos) return standin::i32row(std::vector<std::int32_t>(n, 1));
    return standin::row(std::vector<double>(n, 1));
  }
  if (starts("a text")) return standin::str("a");
  return standin::num(1);  // a real number, an integer, a real array, anything
}

// The numbers in unrefused are positions counted from 1, compared with ArgumentDoc::position, not
// indexes.
struct RefusalCase {
  std::string_view cls;
  std::string_view op;
  std::vector<int> unrefused;  // arguments that take a text
};

// An operation with n arguments is called once for each position that refuses a text, with "a"
// there and fitting values elsewhere, so the wrong argument is the only cause of the refusal.
TEST_F(DocumentedRefusals, EveryArgumentGivenATextIsRefusedAloneInTheWordsOfTheHelp) {
  const std::vector<RefusalCase> cases{
      {"KRTrunfile", "diag", {7, 8, 9, 19}},
      {"KRTrunfile", "populate_dso", {}},
      {"KRTrunfile", "moncorr", {}},
      {"KRTrunfile", "rebin_x", {}},
      {"KRTdataset_1d", "createxye", {}},
      {"KRTdataset_1d", "unspike", {}},
      {"KRTdataset_1d", "make_label", {}},
      {"KRTdataset_2d", "integrate_xy", {}},
      {"KRTdataset_2d", "rebin_xy", {}},
      {"KRTdataset_2d", "shift", {3}},
  };
  for (const RefusalCase& c : cases) {
    // The case holds a name while class_rows needs a type, so the class list is walked and names
    // are compared at run time. An unknown name leaves rows empty, and the assertion on row then
    // reports it.
    std::span<const GatewayRow> rows;
    LibraryClasses::for_each([&](auto entry) {
      using C = typename decltype(entry)::type::record;
      if (C::class_name == c.cls) rows = class_rows<C>();
    });
    const GatewayRow* row = nullptr;
    for (const GatewayRow& r : rows)
      if (r.operation == c.op) row = &r;
    ASSERT_NE(row, nullptr) << c.cls << "_" << c.op;
    const std::string operation = std::string(c.cls) + "_" + std::string(c.op);
    for (const ArgumentDoc& d : row->arguments) {
      if (std::find(c.unrefused.begin(), c.unrefused.end(), d.position) != c.unrefused.end()) continue;
      std::vector<mxArray*> in{standin::str(std::string(c.cls).c_str()), standin::str(std::string(c.op).c_str())};
      // All arguments are supplied, optional ones too, so that a late position can be tested and
      // no refusal comes from the argument count.
      for (const ArgumentDoc& other : row->arguments)
        in.push_back(other.position == d.position ? standin::str("a") : taken(other.holds));
      const standin::CallResult r = standin::call(1, in);
      EXPECT_TRUE(r.failed) << operation << " argument " << d.position;
      const test::Lines lines = printed();
      // Exactly one line must be printed: a refused argument may not set off further messages. The
      // assertion also guards the use of lines[0].
      ASSERT_EQ(lines.size(), 1u) << operation << " argument " << d.position << ": " << ::testing::PrintToString(lines);
      const std::string head =
          "+VEMOEXC-E, argument " + std::to_string(d.position) + " (" + std::string(d.role) + ") must hold ";
      const std::string tail = ", it is of class char (" + operation + ")";
      const std::string& line = lines[0];
      // The size is tested before the tail is compared, because a line shorter than the tail would
      // make the start position wrap around. It also keeps head and tail from overlapping, so the
      // length taken by the substr below cannot go negative.
      ASSERT_TRUE(line.rfind(head, 0) == 0 && line.size() >= head.size() + tail.size() &&
                  line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
          << operation << " argument " << d.position << ": " << line;
      const std::string holds = line.substr(head.size(), line.size() - head.size() - tail.size());
      // A part of the help's wording is enough: for "a real number (optional)" a message that says
      // "a real number" passes.
      EXPECT_NE(d.holds.find(holds), std::string_view::npos) << operation << " argument " << d.position << ": " << line;
    }
  }
}

}  // namespace
}  // namespace vx
