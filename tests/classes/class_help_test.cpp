// The help of the MATLAB-side classes, written from the class list and the rows the operation table
// is filled from: every operation is there under its class, with its arguments in order where they
// are documented.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "gateways/class_help.hpp"
#include "gateways/class_list.hpp"

namespace vx {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Checks that the help holds the row: its name and call form on a line, then one line for each
/// documented argument, in position order, with what it must hold.
void expect_row_in(const std::string& help, std::string_view class_name, const GatewayRow& row) {
  const std::string head = "  " + std::string(class_name) + "_" + std::string(row.operation) + ":  libvemoexc('" +
                           std::string(class_name) + "', '" + std::string(row.operation) + "'";
  const std::vector<std::string> lines = lines_of(help);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind(head, 0) != 0) ++at;
  ASSERT_LT(at, lines.size()) << head << " is not in the help:\n" << help;
  if (!documented(row.arguments)) {
    EXPECT_NE(lines[at].find(", ...)"), std::string::npos) << lines[at];
    return;
  }
  for (const ArgumentDoc& doc : row.arguments) {
    ++at;
    ASSERT_LT(at, lines.size()) << head;
    const std::string position = "    " + std::to_string(doc.position) + " ";
    EXPECT_EQ(lines[at].rfind(position, 0), 0u) << head << ": " << lines[at];
    EXPECT_NE(lines[at].find(std::string(doc.holds)), std::string::npos) << head << ": " << lines[at];
  }
  if (at + 1 < lines.size()) {
    EXPECT_NE(lines[at + 1].rfind("    ", 0), 0u) << head << ": a line too many";
  }
}

TEST(ClassHelp, EveryRowOfEveryClassIsInItsClassHelp) {
  std::size_t rows = 0;
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    const std::string help = class_help<C>();
    EXPECT_EQ(help.rfind(std::string(C::class_name) + "  " + std::string(class_purpose(C::class_name)) + "\n", 0), 0u)
        << help;
    for (const GatewayRow& row : class_rows<C>()) {
      expect_row_in(help, C::class_name, row);
      ++rows;
    }
  });
  const std::string contents = contents_help();
  for (const GatewayRow& row : utility_rows()) {
    expect_row_in(contents, kUtilityName, row);
    ++rows;
  }
  EXPECT_GT(rows, 400u);
}

TEST(ClassHelp, DocumentedRowsNameTheirArgumentsByRole) {
  static constexpr std::array docs{ArgumentDoc{1, "template", "an object of class KRTdatum"},
                                   ArgumentDoc{2, "x min", "a real number"}, ArgumentDoc{3, "operand", "a real number"},
                                   ArgumentDoc{4, "operand", "a real array"}};
  const GatewayRow row{"integrate", nullptr, docs};
  EXPECT_EQ(call_form("KRTdataset_1d", row),
            "libvemoexc('KRTdataset_1d', 'integrate', template, x_min, operand_3, operand_4)");
  EXPECT_EQ(operation_help("KRTdataset_1d", row),
            "  KRTdataset_1d_integrate:  libvemoexc('KRTdataset_1d', 'integrate', template, x_min, operand_3, "
            "operand_4)\n"
            "    1  template   an object of class KRTdatum\n"
            "    2  x_min      a real number\n"
            "    3  operand_3  a real number\n"
            "    4  operand_4  a real array\n");
  // A row without documentation, or with a gap in it, shows its call form alone.
  static constexpr std::array gap{ArgumentDoc{1, "template", "an object of class KRTdatum"},
                                  ArgumentDoc{3, "n", "an integer"}};
  EXPECT_EQ(operation_help("KRTdatum", GatewayRow{"exp", nullptr, gap}),
            "  KRTdatum_exp:  libvemoexc('KRTdatum', 'exp', ...)\n");
}

TEST(ClassHelp, FieldsInFieldOrderWithWhatTheyHold) {
  const std::string datum = class_help<KRTdatum>();
  EXPECT_NE(datum.find(" Its fields:\n  val  real\n  err  real\n"), std::string::npos) << datum;
  const std::string fileio = class_help<KRTfileio>();
  EXPECT_NE(fileio.find("  file_name  text of up to 256 characters\n  file_id    1-by-15000 int32\n  mode       int32\n"),
            std::string::npos)
      << fileio;
  const std::string axis = class_help<KRTdataset_1d>();
  EXPECT_NE(axis.find("  x_axis          KRTaxis object\n"), std::string::npos) << axis;
}

TEST(ClassHelp, TheClassdefCarriesItsHelpAsTheCommentBlockAfterTheClassdefLine) {
  const std::string text = matlab_classdef<KRTdatum>(class_help<KRTdatum>());
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "classdef KRTdatum");
  EXPECT_EQ(lines[1], "  % KRTdatum  " + std::string(class_purpose("KRTdatum")));
  std::size_t i = 1;
  while (i < lines.size() && lines[i].rfind("  %", 0) == 0) ++i;
  ASSERT_LT(i, lines.size());
  EXPECT_EQ(lines[i], "  properties");  // no line between ends the block early
  EXPECT_NE(text.find("  %   KRTdatum_plus:  libvemoexc('KRTdatum', 'plus'"), std::string::npos) << text;
}

TEST(ClassHelp, ContentsListsEveryClassWithItsPurposeThenTheOperationsOfNoClass) {
  const std::string contents = contents_help();
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    const std::string purpose(class_purpose(C::class_name));
    const std::size_t at = contents.find("  " + std::string(C::class_name) + " ");
    ASSERT_NE(at, std::string::npos) << C::class_name;
    EXPECT_EQ(contents.substr(contents.find_first_not_of(' ', at + 2 + C::class_name.size()), purpose.size()), purpose);
  });
  EXPECT_NE(contents.find("\n" + std::string(kUtilityName) + "  " + std::string(class_purpose(kUtilityName)) + "\n"),
            std::string::npos)
      << contents;
}

TEST(ClassHelp, TheLibraryHelpGivesTheCallConvention) {
  const std::string help = library_help();
  for (const char* part : {"libvemoexc(CLASS, OPERATION, arguments...)", "template", "int32", "rows",
                           "mode 1 read, 2 or 3 read and write, 4 create, 8 create in XML form", "evalc",
                           "help Contents", "+VEMOEXC-X"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace vx
