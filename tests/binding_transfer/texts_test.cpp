// Lists of fixed-length texts: read from cell arrays and char matrices, sent as char matrices.
#include <utility>

#include "dataset_2d/host_support.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "files/search_paths.hpp"
#include "standin_classes.hpp"
#include "transfer_support.hpp"

namespace vx::transfer_test {
namespace {

/// A char matrix whose rows are the given texts, blank-padded to the longest.
mxArray* char_rows(const std::vector<const char*>& rows) {
  // The copy is needed because mxCreateCharMatrixFromStrings takes a pointer to non-const
  // pointers, which the const vector can't give. The texts themselves are not copied here, so they
  // must live until the call returns.
  std::vector<const char*> r(rows);
  return mxCreateCharMatrixFromStrings(r.size(), r.data());
}

// Makes a char array of any shape, which char_rows can't do for shapes without characters. The
// tests use it for 0-by-0, 0-by-7 and 1-by-0; the last has one row and so counts as one text,
// while the others count as none.
mxArray* char_array(std::vector<mwSize> dims) {
  return mxCreateNumericArray(dims.size(), dims.data(), mxCHAR_CLASS, mxREAL);
}

// Keeps the full width of each element, so a comparison of two results covers the trailing blanks
// as well as the words.
template <std::size_t N>
std::vector<std::string> texts_of(std::span<const FixedText<N>> list) {
  std::vector<std::string> v;
  for (const auto& t : list) v.emplace_back(t.view());
  return v;
}

// N is named in the call because a span parameter is not deduced through a conversion from what
// flat() returns.
template <std::size_t N>
std::vector<std::string> texts_of(const PlainArray<FixedText<N>, 1>& list) {
  return texts_of<N>(list.flat());
}

// Needs s to be no longer than n: the subtraction is unsigned and would wrap to a huge count. For
// "ab" and 32 it appends 30 blanks.
std::string padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

using TextRecord = TransferRecordTest;

// The cells hold texts of 2 and 3 characters, while the matrix rows are both 3 wide with "ab"
// already padded. Both sources must end as the same elements of 32 characters, with nothing
// printed.
TEST_P(TextRecord, CellArrayAndCharMatrixGiveTheSameList) {
  mxArray* r = record(1, {"cells", "rows"});
  put(r, 1, "cells", standin::cell({standin::str("ab"), standin::str("cde")}));
  put(r, 1, "rows", char_rows({"ab", "cde"}));
  PlainArray<Text32, 1> from_cells, from_rows;
  KRBgetFromBindingAlloc_c1(r, "cells", 1, 0, from_cells, status);
  KRBgetFromBindingAlloc_c1(r, "rows", 1, 0, from_rows, status);
  const std::vector<std::string> expected{padded("ab", 32), padded("cde", 32)};
  EXPECT_EQ(texts_of(from_cells), expected);
  EXPECT_EQ(texts_of(from_rows), expected);
  EXPECT_EQ(printed(), Lines{});
}

// Covers sources at the edge of being a list. Four of the five reads leave an allocated list; the
// number leaves its list unallocated and gives the one printed line.
TEST_P(TextRecord, EdgesOfAllocatableLists) {
  mxArray* r = record(1, {"none", "one", "wide", "odd", "num"});
  put(r, 1, "none", char_array({0, 0}));
  put(r, 1, "one", char_array({1, 0}));
  const std::string w40(40, 'w');
  // This makes a 2-by-40 matrix, so row 1 loses its last 8 characters in a Text32 and row 2 is "k"
  // followed by blanks.
  put(r, 1, "wide", char_rows({w40.c_str(), "k"}));
  // A number, an empty cell and a text: the list must still have three elements, so that "z" keeps
  // its position, and the two unusable cells are not reported.
  put(r, 1, "odd", standin::cell({standin::num(3), mxCreateCellMatrix(1, 0), standin::str("z")}));
  put(r, 1, "num", standin::num(1));
  PlainArray<Text32, 1> none32, one32, wide32, odd32, num32;
  KRBgetFromBindingAlloc_c1(r, "none", 1, 0, none32, status);
  KRBgetFromBindingAlloc_c1(r, "one", 1, 0, one32, status);
  KRBgetFromBindingAlloc_c1(r, "odd", 1, 0, odd32, status);
  KRBgetFromBindingAlloc_c1(r, "num", 1, 0, num32, status);
  // Read after the refused number with the same status, so it also shows that an earlier error
  // does not stop a later read.
  KRBgetFromBindingAlloc_c1(r, "wide", 1, 0, wide32, status);
  EXPECT_TRUE(none32.allocated());
  EXPECT_EQ(none32.size(), 0);
  EXPECT_EQ(texts_of(one32), (std::vector<std::string>{std::string(32, ' ')}));
  EXPECT_EQ(texts_of(odd32), (std::vector<std::string>{std::string(32, ' '), std::string(32, ' '), padded("z", 32)}))
      << "cells that hold no text leave blank elements";
  EXPECT_FALSE(num32.allocated()) << "a number is no list of texts";
  EXPECT_EQ(texts_of(wide32), (std::vector<std::string>{std::string(32, 'w'), padded("k", 32)}))
      << "a char matrix wider than the text length is cut at it";
  EXPECT_EQ(printed(),
            Lines{E("Character field 'num' is of class double, not char or cell (KRBgetFromBindingAlloc_c1)")});
}

// With fixed destinations the shorter side decides. Three texts into two elements drop the third;
// one text into three elements writes only the first and leaves "keep2" and "keep3" alone. Neither
// mismatch is reported, for cells or for char rows.
TEST_P(TextRecord, FixedListsFillWhatFits) {
  mxArray* r = record(1, {"three", "one", "rows"});
  put(r, 1, "three", standin::cell({standin::str("a"), standin::str("b"), standin::str("c")}));
  put(r, 1, "one", standin::cell({standin::str("x")}));
  put(r, 1, "rows", char_rows({"p", "q", "r"}));
  std::array<Text80, 2> two;
  std::array<Text80, 3> three{Text80("keep1"), Text80("keep2"), Text80("keep3")};
  std::array<Text80, 2> rows{Text80("old"), Text80("old")};
  KRBgetFromBinding_c1<80>(r, "three", 1, 0, two, status);
  KRBgetFromBinding_c1<80>(r, "one", 1, 0, three, status);
  KRBgetFromBinding_c1<80>(r, "rows", 1, 0, rows, status);
  EXPECT_EQ(two[0], "a");
  EXPECT_EQ(two[1], "b");
  EXPECT_EQ(three[0], "x");
  EXPECT_EQ(three[1], "keep2");
  EXPECT_EQ(three[2], "keep3");
  EXPECT_EQ(rows[0], "p");
  EXPECT_EQ(rows[1], "q");
  EXPECT_EQ(printed(), Lines{});
}

TEST_P(TextRecord, MissingListIsReportedAndReadsKeepNoCopy) {
  mxArray* r = record(1, {"cells"});
  put(r, 1, "cells", standin::cell({standin::str("ab")}));
  // Taken after the record is filled, so that what the setup creates stays out of the comparison
  // at the end.
  const long before = live();
  PlainArray<Text256, 1> list;
  // A missing field is only information: the line is printed, yet the same status serves the next
  // read and does not count as failed at the end.
  KRBgetFromBindingAlloc_c1(r, "nope", 1, 0, list, status);
  EXPECT_EQ(printed(), Lines{I("array field missing")});
  KRBgetFromBindingAlloc_c1(r, "cells", 1, 0, list, status);
  EXPECT_EQ(list.size(), 1);
  EXPECT_EQ(live(), before);
  EXPECT_FALSE(failed(status));
}

// The width sent comes from the contents and not from the element type: "three" has 5 characters,
// so three Text256 elements go out as 3 by 5 and not 3 by 256.
TEST_P(TextRecord, ListIsSentAsACharMatrixAsWideAsItsLongestLine) {
  mxArray* out = record(1, {"title"});
  std::array<Text256, 3> list{Text256("one"), Text256("two"), Text256("three")};
  KRBsendToBinding_c1<256>(out, "title", 1, 0, list, status);
  const mxArray* m = peek(out, 1, "title");
  ASSERT_TRUE(mxIsChar(m));
  EXPECT_EQ(dims_of(m), (std::vector<mwSize>{3, 5}));
  const mxChar* c = mxGetChars(m);
  EXPECT_EQ(c[1], u't') << "row 2 starts in the second character, column-major";
  // The index is rows times column plus row, so 9 is the fourth column of row 1, just after the
  // three letters of "one".
  EXPECT_EQ(c[3 * 3 + 0], u' ') << "shorter lines are blank-padded to the longest";
  // Read back, the list is the same.
  PlainArray<Text256, 1> back;
  // Reading pads each row from 5 to 256 characters again, which is why the full-width comparison
  // below holds.
  KRBgetFromBindingAlloc_c1(out, "title", 1, 0, back, status);
  EXPECT_EQ(texts_of(back), texts_of<256>(std::span<const Text256>(list)));

}

// What is valid before a trip to MATLAB is valid after it: a list of no lines goes as an empty char
// array and comes back as an allocated list of none, whether the location held a list or nothing
// (the [] of a new object); [] itself is no list at all, and a 0-by-n char array a list of none.
TEST_P(TextRecord, AListOfNoLinesGoesAndComesBackAsAListOfNone) {
  mxArray* out = record(1, {"held", "fresh"});
  put(out, 1, "held", char_rows({"old"}));
  PlainArray<Text256, 1> empty;
  // Extent 0 gives a list that is allocated but has no elements, which is a different state from
  // one that was never allocated.
  alloc_plain_array(empty, {0}, status);
  // "held" starts with a 1-by-3 char matrix that has to be replaced, "fresh" with the empty value
  // the record was made with.
  for (const char* name : {"held", "fresh"}) {
    SCOPED_TRACE(name);
    KRBsendToBinding_c1<256>(out, name, 1, 0, std::as_const(empty).flat(), status);
    // The second send overwrites the first, so the array looked at below is the full-width one.
    // The trimmed send is covered by the checks on printed lines and status after the loop.
    KRBsendToBinding_c1<256>(out, name, 1, 0, std::as_const(empty).flat(), status, /*full_width=*/true);
    const mxArray* m = peek(out, 1, name);
    ASSERT_TRUE(mxIsChar(m));
    // Only the number of rows is checked, since that is what makes it a list of none; the number
    // of columns is left open.
    EXPECT_EQ(mxGetM(m), 0u);
    PlainArray<Text256, 1> back;
    KRBgetFromBindingAlloc_c1(out, name, 1, 0, back, status);
    EXPECT_TRUE(back.allocated());
    EXPECT_EQ(back.size(), 0);
  }
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));

  mxArray* r = record(1, {"none", "zero_rows", "zero_by_zero"});
  // An empty double has no elements either, but its class is not char, and the list read from it
  // stays unallocated. The two char arrays beside it give allocated lists of size 0.
  put(r, 1, "none", mxCreateDoubleMatrix(0, 0, mxREAL));
  put(r, 1, "zero_rows", char_array({0, 7}));
  put(r, 1, "zero_by_zero", char_array({0, 0}));
  PlainArray<Text256, 1> none, zero_rows, zero_by_zero;
  KRBgetFromBindingAlloc_c1(r, "none", 1, 0, none, status);
  KRBgetFromBindingAlloc_c1(r, "zero_rows", 1, 0, zero_rows, status);
  KRBgetFromBindingAlloc_c1(r, "zero_by_zero", 1, 0, zero_by_zero, status);
  EXPECT_FALSE(none.allocated());
  EXPECT_TRUE(zero_rows.allocated());
  EXPECT_EQ(zero_rows.size(), 0);
  EXPECT_TRUE(zero_by_zero.allocated());
  EXPECT_EQ(zero_by_zero.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Parents, TextRecord, ::testing::Values(Kind::Struct, Kind::Object), kind_name);

using TextRoundTrip = TransferTest;

// Through the entry point: an object whose list of texts has no lines, created in one call, passes
// its check in the next, with the list gone to MATLAB as an empty char array.
TEST_F(TextRoundTrip, AnObjectWithAListOfNoLinesPassesItsCheckAfterATripToMatlab) {
  // The classes are defined first because the objects below are made by class name.
  testing::define_standin_class<KRTpath>();
  testing::define_standin_class<KRTdataset_1d>();
  testing::define_standin_class<KRTdataset_2d>();
  // Changes the object it is given and returns the same pointer, so that it can be used inside the
  // table of cases.
  auto with_no_lines = [](mxArray* object, const char* list) {
    mxSetProperty(object, 0, list, char_array({0, 0}));
    return object;
  };
  mxArray* path = standin::object("KRTpath");
  mxSetProperty(path, 0, "name", standin::str("data"));
  const auto d1 = test::call_op("KRTdataset_1d", "createxye",
                                {standin::object("KRTdataset_1d"), standin::row({0, 1, 2}), standin::row({5, 6}),
                                 standin::row({0.5, 0.6})});
  ASSERT_FALSE(d1.failed) << standin::take_output();
  mxArray* d2 = test::host_dataset({0, 1, 2}, {10, 20}, 2, 2, {1, 2, 3, 4}, {0.1, 0.1, 0.1, 0.1});
  ASSERT_NE(d2, nullptr);
  struct Case {
    const char* cls;
    const char* list;
    mxArray* values;
  };
  const Case cases[] = {
      {"KRTpath", "directory", with_no_lines(path, "directory")},
      {"KRTdataset_1d", "title", with_no_lines(d1.outputs[0], "title")},
      {"KRTdataset_2d", "title", with_no_lines(d2, "title")},
  };
  // The object returned by create is the one passed to check, so the list has been through the
  // library and back before it is judged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    const auto made = test::call_op(c.cls, "create", {standin::object(c.cls), c.values});
    ASSERT_FALSE(made.failed) << standin::take_output();
    const mxArray* list = mxGetProperty(made.outputs[0], 0, c.list);
    // The class matters as much as the size: an empty double here would read back as an
    // unallocated list.
    ASSERT_TRUE(mxIsChar(list));
    EXPECT_EQ(mxGetM(list), 0u);
    const auto checked = test::call_op(c.cls, "check", {made.outputs[0]});
    EXPECT_FALSE(checked.failed);
    EXPECT_EQ(printed(), Lines{});
  }
}

}  // namespace
}  // namespace vx::transfer_test
