// The arguments of the operations of the bookkeeping, file, instrument and mapping classes and of
// KRTutility are documented in full, so that the help of their MATLAB-side classes lists every one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gateways/class_list.hpp"

namespace vx {
namespace {

// Checks the tables that describe the arguments of the gateways' operations, without calling any
// gateway. Rows come from class_rows for a class and from utility_rows for the utility; the first
// test asks documented about all rows of the classes it lists, and the others pick single rows
// with find_row and compare roles and wording exactly. The help is written from these words, so a
// change of wording in a table has to be matched here.
template <class... C>
void expect_documented() {
  const auto check = [](std::string_view class_name, std::span<const GatewayRow> rows) {
    // An empty table would slip through the loop below without a single check. The assertion
    // returns from the lambda only, so the fold goes on to the remaining classes.
    ASSERT_FALSE(rows.empty()) << class_name;
    for (const GatewayRow& row : rows) EXPECT_TRUE(documented(row.arguments)) << class_name << "_" << row.operation;
  };
  (check(C::class_name, class_rows<C>()), ...);
}

TEST(OperationDocsClasses, EveryOperationDocumentsEveryArgument) {
  // The classes are named by hand, so a further class is covered by this test only once it is
  // added to the list.
  expect_documented<KRTaxis, KRTdata_source, KRTdetector, KRTfermi_chopper, KRTfileio, KRTmask, KRTmap, KRTpath,
                    KRTraw_file, KRTspectra, KRTstring_list, KRThistory, KRTtestclass>();
  for (const GatewayRow& row : utility_rows())
    EXPECT_TRUE(documented(row.arguments)) << kUtilityName << "_" << row.operation;
}

// Gives a pointer into the table itself, or null if no row has that name, so callers must assert
// on it before they read the row.
const GatewayRow* find_row(std::span<const GatewayRow> rows, std::string_view operation) {
  for (const GatewayRow& row : rows)
    if (row.operation == operation) return &row;
  return nullptr;
}

TEST(OperationDocsClasses, OpenNamesItsModes) {
  const GatewayRow* open = find_row(class_rows<KRTfileio>(), "open");
  ASSERT_NE(open, nullptr);
  // The size is asserted and not merely expected, since the indexes below would run past the end
  // of a shorter list. Index 2 is the argument at position 3.
  ASSERT_EQ(open->arguments.size(), 3u);
  EXPECT_EQ(open->arguments[0].holds, "an object of class KRTfileio");
  EXPECT_EQ(open->arguments[1].role, "file name");
  EXPECT_EQ(open->arguments[2].role, "mode");
  EXPECT_EQ(open->arguments[2].holds,
            "an integer: 1 read, 2 or 3 read and write, 4 create, 8 create in XML form");
}

TEST(OperationDocsClasses, UtilityInputsInSlotOrder) {
  // putslice(file name, header, x, y, c, e, npix, pixels, footer): the count is the one the call needs.
  const GatewayRow* putslice = find_row(utility_rows(), "putslice");
  ASSERT_NE(putslice, nullptr);
  std::string roles;
  // Ending each role with a semicolon lets one comparison cover number, names and order: nine
  // roles give nine semicolons, and a swapped pair or a lost role changes the string.
  for (const ArgumentDoc& doc : putslice->arguments) roles += std::string(doc.role) + ";";
  EXPECT_EQ(roles, "file name;header;x;y;c;e;npix;pixels;footer;");
  EXPECT_EQ(putslice->arguments[1].holds, "at least 6 real values");
  EXPECT_EQ(putslice->arguments[8].holds, "a character matrix or a cell array of texts");

  const GatewayRow* regrid = find_row(utility_rows(), "test_regrid");
  ASSERT_NE(regrid, nullptr);
  ASSERT_EQ(regrid->arguments.size(), 10u);
  EXPECT_EQ(regrid->arguments[3].holds, "a real array");
  EXPECT_EQ(regrid->arguments[8].holds, "a real number");
  EXPECT_EQ(regrid->arguments[9].role, "n");
  EXPECT_EQ(regrid->arguments[9].holds, "an integer");
}

TEST(OperationDocsClasses, ArgumentsThatMayBeLeftOutSaySo) {
  const GatewayRow* additem = find_row(class_rows<KRTdata_source>(), "additem");
  ASSERT_NE(additem, nullptr);
  ASSERT_EQ(additem->arguments.size(), 4u);
  // Whether an argument may be left out is part of its wording: the third one here reads "a text"
  // and is required, the fourth has "(optional)" after the same words.
  EXPECT_EQ(additem->arguments[2].holds, "a text");
  EXPECT_EQ(additem->arguments[3].role, "object name");
  EXPECT_EQ(additem->arguments[3].holds, "a text (optional)");

  const GatewayRow* variance = find_row(class_rows<KRTfermi_chopper>(), "variance");
  ASSERT_NE(variance, nullptr);
  ASSERT_EQ(variance->arguments.size(), 2u);
  EXPECT_EQ(variance->arguments[0].role, "chopper");
  EXPECT_EQ(variance->arguments[1].holds, "a real array (optional)");

  // The text of an edit by position comes third, after the index.
  const GatewayRow* insert = find_row(class_rows<KRTstring_list>(), "insert");
  ASSERT_NE(insert, nullptr);
  ASSERT_EQ(insert->arguments.size(), 3u);
  EXPECT_EQ(insert->arguments[1].role, "index");
  EXPECT_EQ(insert->arguments[2].holds, "a text (optional)");
}

}  // namespace
}  // namespace vx
