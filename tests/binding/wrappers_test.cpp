// The host wrappers: text conversion, the text wrappers, the thin 1-based wrappers, and field access
// that treats structs and class objects alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/host_wrappers.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

class WrappersTest : public testing::StandinTest {
 protected:
  static mxArray* two_field_struct() {
    const char* names[] = {"alpha", "beta"};
    // The values start out null. Reading a field before it is set therefore gives a null pointer,
    // the same answer as for a missing field.
    return mxCreateStructMatrix(1, 2, 2, names);
  }
};

TEST_F(WrappersTest, TextConversion) {
  // Trailing blanks go and leading ones stay. A text with nothing else in it becomes one blank,
  // not an empty string.
  EXPECT_EQ(KRBtoCString("abc   "), "abc");
  EXPECT_EQ(KRBtoCString(""), " ");
  EXPECT_EQ(KRBtoCString("    "), " ");
  EXPECT_EQ(KRBtoCString("  x"), "  x");

  // The NUL at position 5 ends the text before the given size of 8 does, so the two x characters
  // must not arrive. The rest of the 32 characters is blanked, which also removes the old
  // contents: 5 + 27.
  const char source[] = {'h', 'e', 'l', 'l', 'o', '\0', 'x', 'x'};
  Text32 t("old contents");
  KRBfromCString(source, sizeof source, t);
  EXPECT_EQ(t.view(), "hello" + std::string(27, ' '));
  KRBfromCString(source, 3, t);  // only 3 characters of the source may be read
  EXPECT_EQ(t, "hel");
  FixedText<4> four;
  // The size of 8 counts the terminator. The destination is full after four characters and the
  // rest is dropped without a word.
  KRBfromCString("abcdefg", 8, four);
  EXPECT_EQ(four.view(), "abcd");
}

TEST_F(WrappersTest, CreateStringDropsTrailingBlanks) {
  const Text256 three("abc");
  // The view is the full 256 characters wide, so a width of 3 shows that the padding was dropped.
  mxArray* s = KRBcreateString(three.view());
  EXPECT_EQ(mxGetM(s), 1u);
  EXPECT_EQ(mxGetN(s), 3u);
  EXPECT_EQ(standin::text_of(s), "abc");
  mxArray* blank = KRBcreateString(Text256().view());
  EXPECT_EQ(mxGetN(blank), 1u);
  EXPECT_EQ(standin::text_of(blank), " ");
}

TEST_F(WrappersTest, GetStringCutsAtTheDestinationLength) {
  mxArray* seven = standin::str("abcdefg");
  // A raw buffer with no room for a terminator: the result of 1 reports the cut, yet all five
  // characters are text. That is why the check passes the length to std::string.
  char five[5];
  EXPECT_EQ(KRBgetString(seven, five, 5), 1);
  EXPECT_EQ(std::string(five, 5), "abcde");
  FixedText<10> ten("zzzzzzzzzz");
  EXPECT_EQ(KRBgetString(seven, ten), 0);
  EXPECT_EQ(ten.view(), "abcdefg   ");
  // Seven characters into seven is a full success, since a fixed text needs no terminator.
  FixedText<7> exact;
  EXPECT_EQ(KRBgetString(seven, exact), 0);
  EXPECT_EQ(exact.view(), "abcdefg");
  // A numeric array is no text: the call reports 1 and blanks the destination, so the x characters
  // do not survive as a stale value.
  FixedText<6> number("xxxxxx");
  EXPECT_EQ(KRBgetString(standin::num(3), number), 1);
  EXPECT_TRUE(number.blank());
  EXPECT_EQ(krGetString(seven, five, 5), 1);  // the host's result as it is
}

TEST_F(WrappersTest, FieldNumbersAreOneBased) {
  mxArray* s = two_field_struct();
  EXPECT_EQ(KRBgetFieldNumber(s, "alpha"), 1);
  EXPECT_EQ(KRBgetFieldNumber(s, "beta   "), 2);
  // Zero means not found, which works because valid numbers start at 1. The host's own function
  // says -1 here.
  EXPECT_EQ(KRBgetFieldNumber(s, "gamma"), 0);
  EXPECT_EQ(krGetFieldNumber(s, "gamma"), 0);
  EXPECT_EQ(KRBgetFieldNumber(standin::num(1), "alpha"), 0);

  EXPECT_EQ(KRBaddField(s, "gamma"), 3);
  mxArray* v = standin::num(42);
  // Element 2 and field 3 are counted from one, and the host sees them as 1 and 2.
  krSetFieldByNumber(s, 2, 3, v);
  EXPECT_EQ(KRBgetField(s, 2, "gamma"), v);
  EXPECT_EQ(krGetFieldByNumber(s, 2, 3), v);
  EXPECT_EQ(mxGetFieldByNumber(s, 1, 2), v);  // element 2, field 3 in the host's numbering
  EXPECT_EQ(KRBgetField(s, 1, "gamma"), nullptr);  // no value yet
  EXPECT_EQ(KRBaddField(s, "gamma"), 0);          // the host refuses a second field of that name
}

TEST_F(WrappersTest, FieldsOfStructsAreTheValuesThemselves) {
  mxArray* s = two_field_struct();
  mxArray* v = standin::row({1, 2});
  // The struct takes the pointer itself, which is why the reads below compare addresses and not
  // contents.
  EXPECT_TRUE(KRBsetField(s, 1, "alpha", v));
  EXPECT_EQ(KRBgetField(s, 1, "alpha"), v);
  EXPECT_EQ(krGetField(s, 1, "alpha"), v);
  // A missing field is added.
  mxArray* w = standin::num(5);
  EXPECT_TRUE(KRBsetField(s, 2, "delta", w));
  EXPECT_EQ(KRBgetFieldNumber(s, "delta"), 3);
  EXPECT_EQ(KRBgetField(s, 2, "delta"), w);
  // Elements beyond the array, missing fields and values that are not records give nothing.
  EXPECT_EQ(KRBgetField(s, 3, "alpha"), nullptr);
  // Element 0 is out of range as well, being one below the first.
  EXPECT_EQ(KRBgetField(s, 0, "alpha"), nullptr);
  EXPECT_EQ(KRBgetField(s, 1, "nothing"), nullptr);
  // A field may be added on demand, but an element may not: a set past the array's end fails and
  // leaves its size alone.
  EXPECT_FALSE(KRBsetField(s, 3, "alpha", standin::num(1)));
  EXPECT_FALSE(KRBsetField(standin::num(1), 1, "alpha", standin::num(1)));
  EXPECT_EQ(KRBgetField(standin::num(1), 1, "alpha"), nullptr);
  EXPECT_TRUE(KRBisRecord(s));
  EXPECT_FALSE(KRBisObject(s));
}

TEST_F(WrappersTest, PropertiesOfObjectsAreCopies) {
  // The class has one property without a default and one whose default is made by a function, so
  // title can be read from an element that was never written.
  standin::define_class({"VxThing", {{"signal", nullptr}, {"title", [] { return mxCreateString("none"); }}}, nullptr});
  mxArray* o = standin::object("VxThing", 2);
  EXPECT_TRUE(KRBisObject(o));
  EXPECT_TRUE(KRBisRecord(o));
  EXPECT_EQ(KRBgetClassName(o), "VxThing");
  EXPECT_EQ(KRBisClass(o, "VxThing  "), 1);
  EXPECT_EQ(KRBgetFieldNumber(o, "signal"), 0);  // numbered fields are a struct's only

  mxArray* v = standin::row({3, 4});
  EXPECT_TRUE(KRBsetField(o, 2, "signal", v));
  mxArray* got = KRBgetField(o, 2, "signal");
  ASSERT_NE(got, nullptr);
  // Unlike a struct field, a property gives back another array than the one stored, so the
  // contents have to be compared separately.
  EXPECT_NE(got, v);
  EXPECT_EQ(mxGetPr(got)[1], 4.0);
  mxArray* again = KRBgetField(o, 2, "signal");
  EXPECT_NE(again, got);  // every read is a copy of its own
  EXPECT_TRUE(standin::is_live(v));  // the caller keeps what it stored
  EXPECT_EQ(standin::text_of(KRBgetField(o, 1, "title")), "none");
  EXPECT_EQ(KRBgetField(o, 3, "signal"), nullptr);  // beyond the array: never asked of the host
  // A set past the end is refused just as the read is.
  EXPECT_FALSE(KRBsetField(o, 3, "signal", v));
}

TEST_F(WrappersTest, CharMatrixRowsKeepTheirTrailingBlanks) {
  const std::vector<Text32> texts = {"ab", "abcd"};
  // The rows are already padded to 8, and the declared length keeps that padding: the width is 8,
  // not the 4 of the longest word.
  std::vector<std::string> rows8 = {"ab      ", "abcd    "};
  mxArray* m = KRBcreateCharMatrix(std::span<const std::string>(rows8), 8);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mxGetM(m), 2u);
  EXPECT_EQ(mxGetN(m), 8u);
  const mxChar* c = mxGetChars(m);
  std::string row1, row2;
  for (int j = 0; j < 8; ++j) {
    // Characters are stored down the columns, so with two rows the character of row i in column j
    // is at i + j * 2.
    row1 += static_cast<char>(c[0 + j * 2]);
    row2 += static_cast<char>(c[1 + j * 2]);
  }
  EXPECT_EQ(row1, "ab      ");
  EXPECT_EQ(row2, "abcd    ");
  // Fixed-length texts are trimmed on their way out: the matrix is as wide as the longest of them,
  // at least one column, and a text ends at its first NUL.
  mxArray* full = KRBcreateCharMatrix(std::span<const Text32>(texts));
  EXPECT_EQ(mxGetM(full), 2u);
  EXPECT_EQ(mxGetN(full), 4u);
  const std::vector<Text32> blank = {" ", Text32::none()};
  mxArray* narrow = KRBcreateCharMatrix(std::span<const Text32>(blank));
  EXPECT_EQ(mxGetM(narrow), 2u);
  EXPECT_EQ(mxGetN(narrow), 1u);
  // With one column the second character belongs to row 2: both texts trim to nothing and are
  // filled with a blank.
  EXPECT_EQ(mxGetChars(narrow)[1], static_cast<mxChar>(' '));
  // Texts longer than the declared length are cut to it.
  std::vector<std::string> long_rows = {"abcdefghij"};
  mxArray* cut = KRBcreateCharMatrix(std::span<const std::string>(long_rows), 4);
  EXPECT_EQ(standin::text_of(cut), "abcd");
}

TEST_F(WrappersTest, LogicalScalars) {
  // Both elements are true, yet the answer is 0 because a pair is no scalar. The third answer, -1,
  // is kept for values that are not logical at all.
  mxArray* pair = mxCreateLogicalMatrix(1, 2);
  mxGetLogicals(pair)[0] = true;
  mxGetLogicals(pair)[1] = true;
  EXPECT_EQ(krGetLogicalScalar(pair), 0);
  EXPECT_EQ(krGetLogicalScalar(standin::num(1)), -1);
  EXPECT_EQ(krGetLogicalScalar(standin::logical(true)), 1);
  EXPECT_EQ(krGetLogicalScalar(standin::logical(false)), 0);
  // Any nonzero number counts as true; 7 makes sure the test is not for 1.
  EXPECT_TRUE(mxIsLogicalScalarTrue(krCreateLogicalScalar(7)));
  EXPECT_FALSE(mxIsLogicalScalarTrue(krCreateLogicalScalar(0)));
}

TEST_F(WrappersTest, ThinWrappersCountFromOne) {
  mxArray* c = standin::cell({standin::num(10), standin::num(20)});
  EXPECT_EQ(mxGetScalar(krGetCell(c, 1)), 10.0);
  EXPECT_EQ(krGetScalar(krGetCell(c, 2)), 20.0);
  mxArray* v = standin::num(30);
  krSetCell(c, 2, v);
  // The wrapper's cell 2 is the host's cell 1.
  EXPECT_EQ(mxGetCell(c, 1), v);
  EXPECT_EQ(krIsCell(c), 1);
  EXPECT_EQ(krIsChar(c), 0);
  EXPECT_EQ(krIsDouble(v), 1);
  EXPECT_EQ(krIsInt32(standin::i32row({1})), 1);
  EXPECT_EQ(krIsLogical(v), 0);
  EXPECT_EQ(krIsStruct(c), 0);
  EXPECT_EQ(krIsClass(v, "double"), 1);
  EXPECT_EQ(krGetNumberOfElements(c), 2);
  EXPECT_EQ(krGetM(c), 1);
  EXPECT_EQ(krGetN(c), 2);
  // The class name is cut to the requested length, here three characters of "cell".
  EXPECT_EQ(krGetClassName(c, 3), "cel");

  const std::int64_t dims[] = {2, 3, 4};
  mxArray* a = krCreateNumericArray(3, dims, mxINT32_CLASS);
  EXPECT_EQ(krGetNumberOfDimensions(a), 3);
  // The array is 2-by-3-by-4, and 12 is the product of its last two extents. Setting the column
  // count folds them into one, which leaves two dimensions and the same 24 elements.
  krSetN(a, 12);
  EXPECT_EQ(krGetNumberOfDimensions(a), 2);
  EXPECT_EQ(krGetN(a), 12);
  mxArray* dup = krDuplicateArray(a);
  EXPECT_NE(dup, a);
  krDestroyArray(dup);
  EXPECT_FALSE(standin::is_live(dup));
  // The temporary extents array lives until the end of the full expression, so its pointer is good
  // for the length of the call.
  mxArray* cells = krCreateCellArray(2, std::array<std::int64_t, 2>{1, 3}.data());
  EXPECT_EQ(krGetNumberOfElements(cells), 3);
  EXPECT_EQ(krGetData(a), mxGetData(a));
}

TEST_F(WrappersTest, DimensionsAndCharacterCodesReportTheirOwnTrouble) {
  const std::int64_t d3[] = {2, 3, 4};
  mxArray* a = krCreateNumericArray(3, d3, mxDOUBLE_CLASS);
  std::int64_t ext[3] = {0, 0, 0};
  krGetDimensions(a, ext, 3);
  EXPECT_EQ(standin::take_output(), "");
  EXPECT_EQ(ext[2], 4);
  // Room for two of three extents: the call complains but still fills what fits. The message is
  // taken out at once so that the later checks start from empty output.
  std::int64_t two[2] = {0, 0};
  krGetDimensions(a, two, 2);
  EXPECT_EQ(standin::take_output(), "error in krGetDimensions");
  EXPECT_EQ(two[0], 2);
  EXPECT_EQ(two[1], 3);

  mxArray* s = standin::str("Hi!");
  const mxChar* codes = mxGetChars(s);
  std::int16_t out[3] = {0, 0, 0};
  // The argument is the address of the pointer to the characters, so there are two ways to be
  // null: no source here, no destination below.
  krCopyPtrToInteger2(&codes, out, 3);
  EXPECT_EQ(out[0], 'H');
  EXPECT_EQ(out[2], '!');
  EXPECT_EQ(standin::take_output(), "");
  krCopyPtrToInteger2(nullptr, out, 3);
  EXPECT_EQ(standin::take_output(), "Error in krCopyPtrToInteger2");
  krCopyPtrToInteger2(&codes, nullptr, 3);
  EXPECT_EQ(standin::take_output(), "Error in krCopyPtrToInteger2");
}

TEST_F(WrappersTest, PrintfPrintsTheTextAsItIs) {
  KRBprintf("no newline   ");
  KRBprintf("");
  KRBprintf("50%");
  vexPrintf("%d");
  // The percent signs come out as they went in, so neither function reads its text as a format.
  // The outputs run together because no call adds a line break.
  EXPECT_EQ(standin::take_output(), "no newline 50%%d");
}

TEST_F(WrappersTest, CallMatlabReturnsTheHostsOutcome) {
  standin::define_function("twice", [](int nlhs, mxArray* plhs[], int, mxArray* prhs[]) {
    if (nlhs > 0) plhs[0] = mxCreateDoubleScalar(2 * mxGetScalar(prhs[0]));
  });
  standin::define_function("fails", [](int, mxArray*[], int, mxArray*[]) { mexErrMsgTxt("it failed"); });
  mxArray* in[1] = {standin::num(21)};
  mxArray* out[1] = {nullptr};
  // The name's trailing blanks are dropped before the host looks it up.
  EXPECT_EQ(KRBcallMATLAB(1, out, 1, in, "twice   "), 0);
  ASSERT_NE(out[0], nullptr);
  EXPECT_EQ(mxGetScalar(out[0]), 42.0);
  // Counted after the first call, so its result is in both totals. Clearing out[0] forgets the
  // pointer only and does not destroy the array.
  const long live_before = live();
  out[0] = nullptr;
  EXPECT_NE(KRBcallMATLAB(1, out, 1, in, "fails"), 0);
  EXPECT_EQ(out[0], nullptr);
  EXPECT_NE(vexCallMATLAB(0, nullptr, 0, nullptr, "no_such_function"), 0);
  EXPECT_EQ(live(), live_before);  // the host's error reports are not kept
}

}  // namespace
}  // namespace vx
