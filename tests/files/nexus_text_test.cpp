// Lists of texts in object files: layout, fixed and resizable reads, longer stored texts, rewrites
// and the units attribute of the utility forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_table.hpp"
#include "files/nexus_groups.hpp"
#include "files/nexus_text.hpp"
#include "files_support.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;

// The list is allocated to exactly the number of texts before any element is assigned, so an empty
// vector gives an allocated list of size 0.
PlainArray<Text256, 1> list_of(const std::vector<std::string>& texts) {
  PlainArray<Text256, 1> l;
  l.allocate({static_cast<Index>(texts.size())});
  for (std::size_t i = 0; i < texts.size(); ++i) l(static_cast<Index>(i)) = texts[i];
  return l;
}

// Taking a span lets the same helper serve both a std::vector and the flat() of a PlainArray.
// str() gives the text without its blank padding, so expected values can be written as short
// literals.
std::vector<std::string> texts_of(std::span<const Text256> l) {
  std::vector<std::string> t;
  for (const auto& x : l) t.push_back(x.str());
  return t;
}

class TextLists : public test::GroupFileTest {
 protected:
  // The file name has to match the one passed to path() where h5dump is run on the file.
  TextLists() : GroupFileTest("t.nxs", "KRTlists") {}
};

TEST_F(TextLists, RowsAreTheBlankPaddedTexts) {
  open(kFileCreate);
  KRBfileWrite_c1(file_, "caption", list_of({"a", "bc", ""}).flat(), status_);
  open(kFileRead);
  PlainArray<Text256, 1> back;
  KRBfileReadAlloc_c1(file_, "caption", back, status_);
  EXPECT_FALSE(failed(status_));
  EXPECT_EQ(texts_of(back.flat()), (std::vector<std::string>{"a", "bc", ""}));
  // str() would hide the padding, so view() is used here: an empty text is 256 blanks, not zero
  // bytes.
  EXPECT_EQ(back(2).view(), std::string(256, ' '));

  const std::string h5dump = test::find_tool("h5dump");
  if (h5dump.empty()) GTEST_SKIP() << "h5dump not installed";
  // h5dump reads the file from another process, so it is closed here first.
  close();
  const std::string dump = test::run(h5dump + " -d /g/caption " + path("t.nxs"));
  EXPECT_NE(dump.find("H5T_STD_I8LE"), std::string::npos);
  // One row per text and one column per character: 3 texts give 3 x 256. The maximum equals the
  // current size, so the stored item cannot be extended in place.
  EXPECT_NE(dump.find("SIMPLE { ( 3, 256 ) / ( 3, 256 ) }"), std::string::npos) << dump;
  // The characters are stored as integer codes: 97 is 'a', 98 and 99 are 'b' and 'c', and 32 is
  // the blank that fills the rest of the row.
  EXPECT_NE(dump.find("(0,0): 97, 32, 32,"), std::string::npos);
  EXPECT_NE(dump.find("(1,0): 98, 99, 32,"), std::string::npos);
  EXPECT_EQ(dump.find("ATTRIBUTE"), std::string::npos);
}

TEST_F(TextLists, FixedListTakesWhatFits) {
  open(kFileCreate);
  KRBfileWrite_c1(file_, "two", list_of({"x", "y"}).flat(), status_);
  KRBfileWrite_c1(file_, "six", list_of({"1", "2", "3", "4", "5", "6"}).flat(), status_);
  // The preset "old" makes it visible that entries beyond the stored texts are overwritten too.
  // With two stored and four wanted, the last two become "undefined".
  std::vector<Text256> four(4, Text256("old"));
  KRBfileRead_c1(file_, "two", four, status_);
  EXPECT_EQ(texts_of(four), (std::vector<std::string>{"x", "y", "undefined", "undefined"}));
  KRBfileRead_c1(file_, "six", four, status_);
  EXPECT_EQ(texts_of(four), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_FALSE(failed(status_));
  // A missing item prints an error and leaves the list as the previous read filled it.
  KRBfileRead_c1(file_, "none", four, status_);
  EXPECT_EQ(printed(), Lines{E("Error in KRBfileRead of 'none'")});
  EXPECT_EQ(texts_of(four), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(TextLists, LongerStoredTextsAreCut) {
  open(kFileCreate);
  // 290 characters fit the stored width of 300 but not the 256 of Text256, so reading keeps the
  // first 256 and drops 34, without failure.
  std::vector<FixedText<300>> wide{std::string(290, 'w'), "short"};
  KRBfileWriteList<300>(file_, "wide", std::span<const FixedText<300>>(wide), status_);
  PlainArray<Text256, 1> back;
  KRBfileReadAlloc_c1(file_, "wide", back, status_);
  EXPECT_FALSE(failed(status_));
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back(0).str(), std::string(256, 'w'));
  EXPECT_EQ(back(1).str(), "short");
}

TEST_F(TextLists, RewriteWithMoreOrFewerTextsReadsBackTheNewList) {
  open(kFileCreate);
  KRBfileWrite_c1(file_, "l", list_of({"a", "b", "c", "d", "e"}).flat(), status_);
  open(kFileReadWrite);
  // More texts than the item holds: it is made anew.
  KRBfileWrite_c1(file_, "l", list_of({"1", "2", "3", "4", "5", "6", "7"}).flat(), status_);
  EXPECT_EQ(printed(), Lines{});
  PlainArray<Text256, 1> seven;
  KRBfileReadAlloc_c1(file_, "l", seven, status_);
  EXPECT_EQ(texts_of(seven.flat()), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  // Three texts now replace seven. The reads below must find exactly three, with no "4" to "7"
  // left behind, and the fixed list of four must get "undefined" in its last place.
  KRBfileWrite_c1(file_, "l", list_of({"p", "q", "r"}).flat(), status_);
  EXPECT_FALSE(failed(status_));
  open(kFileRead);
  PlainArray<Text256, 1> back;
  KRBfileReadAlloc_c1(file_, "l", back, status_);
  EXPECT_EQ(texts_of(back.flat()), (std::vector<std::string>{"p", "q", "r"}));
  std::vector<Text256> four(4);
  KRBfileRead_c1(file_, "l", four, status_);
  EXPECT_EQ(texts_of(four), (std::vector<std::string>{"p", "q", "r", "undefined"}));
  EXPECT_FALSE(failed(status_));
}

TEST_F(TextLists, MissingListStaysUnallocatedEmptyListReadsEmpty) {
  open(kFileCreate);
  PlainArray<Text256, 1> none;
  none.allocate({0});
  KRBfileWrite_c1(file_, "empty", none.flat(), status_);
  // The list starts with one text, so the read of the absent item has to release it. Unlike the
  // fixed read, this one neither fails nor prints for a missing item.
  PlainArray<Text256, 1> back = list_of({"was"});
  KRBfileReadAlloc_c1(file_, "absent", back, status_);
  EXPECT_FALSE(back.allocated());
  KRBfileReadAlloc_c1(file_, "empty", back, status_);
  // Allocated with size 0 is how a stored empty list is told apart from an absent one.
  EXPECT_TRUE(back.allocated());
  EXPECT_EQ(back.size(), 0);
  EXPECT_FALSE(failed(status_));
  EXPECT_TRUE(printed().empty());
  KRBfileWriteReal(file_, "real", 1.0, status_);
  // The item exists but holds a single real, and that is reported as an error, unlike an absent
  // item.
  KRBfileReadAlloc_c1(file_, "real", back, status_);  // not a list
  EXPECT_EQ(printed(), Lines{E("Error in KRBfileReadAlloc of 'real'")});
}

TEST_F(TextLists, UnitsOfTheUtilityForms) {
  open(kFileCreate);
  OpenFile* f = file_table_find(file_);
  // The utility forms take the OpenFile itself, not the handle, and the pointer is dereferenced
  // below, so a null must end the test here.
  ASSERT_NE(f, nullptr);
  const std::vector<Text256> texts{"one", "two"};
  const std::string units = "meV";
  EXPECT_EQ(NXUwritedata_c1<256>(*f, "plain", texts), 1);
  EXPECT_EQ(NXUwritedata_c1<256>(*f, "with", texts, &units), 1);
  PlainArray<Text256, 1> list;
  std::string got = "unset";
  // A result of 0 does not mean that nothing was read: the texts arrive, while the units string
  // keeps its earlier value.
  EXPECT_EQ(NXUreaddata_c1<256>(*f, "plain", list, &got), 0);  // no units: filled, but failure
  EXPECT_EQ(texts_of(list.flat()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(got, "unset");
  // Without this release, the two texts of the first read could satisfy the size check below.
  list.release();
  EXPECT_EQ(NXUreaddata_c1<256>(*f, "with", list, &got), 1);
  EXPECT_EQ(got, "meV");
  EXPECT_EQ(list.size(), 2);
  EXPECT_EQ(NXUreaddata_c1<256>(*f, "absent", list, &got), 0);
}

}  // namespace
}  // namespace vx
