// Lists of fixed-length texts: read from cell arrays and char matrices, sent as char matrices.
#include <utility>

#include "transfer_support.hpp"

namespace vx::transfer_test {
namespace {

/// A char matrix whose rows are the given texts, blank-padded to the longest.
mxArray* char_rows(const std::vector<const char*>& rows) {
  std::vector<const char*> r(rows);
  return mxCreateCharMatrixFromStrings(r.size(), r.data());
}

mxArray* char_array(std::vector<mwSize> dims) {
  return mxCreateNumericArray(dims.size(), dims.data(), mxCHAR_CLASS, mxREAL);
}

template <std::size_t N>
std::vector<std::string> texts_of(std::span<const FixedText<N>> list) {
  std::vector<std::string> v;
  for (const auto& t : list) v.emplace_back(t.view());
  return v;
}

template <std::size_t N>
std::vector<std::string> texts_of(const PlainArray<FixedText<N>, 1>& list) {
  return texts_of<N>(list.flat());
}

std::string padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

using TextRecord = TransferRecordTest;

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

TEST_P(TextRecord, EdgesOfAllocatableLists) {
  mxArray* r = record(1, {"none", "one", "wide", "odd", "num"});
  put(r, 1, "none", char_array({0, 0}));
  put(r, 1, "one", char_array({1, 0}));
  const std::string w40(40, 'w');
  put(r, 1, "wide", char_rows({w40.c_str(), "k"}));
  put(r, 1, "odd", standin::cell({standin::num(3), mxCreateCellMatrix(1, 0), standin::str("z")}));
  put(r, 1, "num", standin::num(1));
  PlainArray<Text32, 1> none32, one32, wide32, odd32, num32;
  KRBgetFromBindingAlloc_c1(r, "none", 1, 0, none32, status);
  KRBgetFromBindingAlloc_c1(r, "one", 1, 0, one32, status);
  KRBgetFromBindingAlloc_c1(r, "odd", 1, 0, odd32, status);
  KRBgetFromBindingAlloc_c1(r, "num", 1, 0, num32, status);
  KRBgetFromBindingAlloc_c1(r, "wide", 1, 0, wide32, status);
  EXPECT_TRUE(none32.allocated());
  EXPECT_EQ(none32.size(), 0);
  EXPECT_EQ(texts_of(one32), (std::vector<std::string>{std::string(32, ' ')}));
  EXPECT_EQ(texts_of(odd32), (std::vector<std::string>{std::string(32, ' '), std::string(32, ' '), padded("z", 32)}))
      << "cells that hold no text leave blank elements";
  EXPECT_FALSE(num32.allocated()) << "a number is no list of texts";
  EXPECT_EQ(texts_of(wide32), (std::vector<std::string>{std::string(32, 'w'), padded("k", 32)}))
      << "a char matrix wider than the text length is cut at it";
  EXPECT_EQ(printed(), Lines{});
}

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
  const long before = live();
  PlainArray<Text256, 1> list;
  KRBgetFromBindingAlloc_c1(r, "nope", 1, 0, list, status);
  EXPECT_EQ(printed(), Lines{I("array field missing")});
  KRBgetFromBindingAlloc_c1(r, "cells", 1, 0, list, status);
  EXPECT_EQ(list.size(), 1);
  EXPECT_EQ(live(), before);
  EXPECT_FALSE(failed(status));
}

TEST_P(TextRecord, ListIsSentAsACharMatrixAsWideAsItsLongestLine) {
  mxArray* out = record(1, {"title"});
  std::array<Text256, 3> list{Text256("one"), Text256("two"), Text256("three")};
  KRBsendToBinding_c1<256>(out, "title", 1, 0, list, status);
  const mxArray* m = peek(out, 1, "title");
  ASSERT_TRUE(mxIsChar(m));
  EXPECT_EQ(dims_of(m), (std::vector<mwSize>{3, 5}));
  const mxChar* c = mxGetChars(m);
  EXPECT_EQ(c[1], u't') << "row 2 starts in the second character, column-major";
  EXPECT_EQ(c[3 * 3 + 0], u' ') << "shorter lines are blank-padded to the longest";
  // Read back, the list is the same.
  PlainArray<Text256, 1> back;
  KRBgetFromBindingAlloc_c1(out, "title", 1, 0, back, status);
  EXPECT_EQ(texts_of(back), texts_of<256>(std::span<const Text256>(list)));

  PlainArray<Text256, 1> empty;
  alloc_plain_array(empty, {0}, status);
  KRBsendToBinding_c1<256>(out, "title", 1, 0, std::as_const(empty).flat(), status);
  EXPECT_EQ(printed(), Lines{I("sendToBinding: zero size field")});
  EXPECT_TRUE(mxIsChar(peek(out, 1, "title"))) << "the location keeps its value";
}

INSTANTIATE_TEST_SUITE_P(Parents, TextRecord, ::testing::Values(Kind::Struct, Kind::Object), kind_name);

}  // namespace
}  // namespace vx::transfer_test
