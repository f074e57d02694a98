// Scalar and text transfer between MATLAB values and typed fields, under struct and object parents.
#include <cmath>
#include <limits>

#include "transfer_support.hpp"

namespace vx::transfer_test {
namespace {

struct Scalars {
  Text32 text = "unchanged";
  bool flag = true;
  double real = -1.0;
  std::int32_t integer = -1;
};

void read_all(const mxArray* parent, std::int64_t element, Scalars& s, KRTstatus& status) {
  KRBgetFromBinding_c0(parent, "name", element, 0, s.text, status);
  KRBgetFromBinding_l0(parent, "flag", element, 0, s.flag, status);
  KRBgetFromBinding_d0(parent, "x", element, 0, s.real, status);
  KRBgetFromBinding_i0(parent, "n", element, 0, s.integer, status);
}

using ScalarRecord = TransferRecordTest;

TEST_P(ScalarRecord, ReadsEachKindFromItsElementAndKeepsNoCopy) {
  mxArray* r = record(2, {"name", "flag", "x", "n"});
  put(r, 2, "name", standin::str("abc"));
  put(r, 2, "flag", standin::logical(false));
  put(r, 2, "x", standin::num(2.5));
  put(r, 2, "n", standin::i32row({7}));
  const long before = live();
  Scalars s;
  read_all(r, 2, s, status);
  EXPECT_EQ(s.text, "abc");
  EXPECT_FALSE(s.flag);
  EXPECT_EQ(s.real, 2.5);
  EXPECT_EQ(s.integer, 7);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(live(), before) << "a property copy was left behind";
}

TEST_P(ScalarRecord, MissingFieldOrElementInformsAndKeepsTheTargets) {
  mxArray* r = record(2, {"other"});
  for (std::int64_t element : {1, 3}) {  // a missing field, then an element beyond the array
    Scalars s;
    read_all(r, element, s, status);
    EXPECT_EQ(s.text, "unchanged");
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.real, -1.0);
    EXPECT_EQ(s.integer, -1);
    EXPECT_EQ(printed(), (Lines{I("Character field 'name' missing"), I("Logical field 'flag' missing"),
                                I("Real*8 field 'x' missing"), I("Integer*4 field 'n' missing")}));
  }
  EXPECT_FALSE(failed(status));
}

TEST_P(ScalarRecord, ValueOfAnotherClassIsRefusedAndLeavesTheTarget) {
  mxArray* r = record(1, {"name", "flag", "x", "n"});
  put(r, 1, "name", standin::num(5));
  put(r, 1, "flag", standin::num(1));
  put(r, 1, "x", standin::i32row({4}));
  put(r, 1, "n", standin::str("7"));
  Scalars s;
  read_all(r, 1, s, status);
  EXPECT_EQ(s.text, "unchanged");
  EXPECT_TRUE(s.flag);
  EXPECT_EQ(s.real, -1.0);
  EXPECT_EQ(s.integer, -1);
  EXPECT_EQ(printed(), (Lines{E("Character field 'name' is of class double, not char (KRBgetFromBinding_c0)"),
                              E("Logical field 'flag' is of class double, not logical (KRBgetFromBinding_l0)"),
                              E("Real*8 field 'x' is of class int32, not double (KRBgetFromBinding_d0)"),
                              E("Integer*4 field 'n' is of class char, not double or int32 (KRBgetFromBinding_i0)")}));
  EXPECT_TRUE(failed(status));
}

// Values that have no number to give are refused with an error and leave the target as it was.
TEST_P(ScalarRecord, ValuesWithoutANumberAreRefused) {
  struct Case {
    mxArray* (*make)();
    bool integer;
    std::string text;
  };
  const std::string d0 = "Real*8 field 'v' ", i0 = "Integer*4 field 'v' ";
  const Case cases[] = {
      {[] { return mxCreateDoubleMatrix(0, 0, mxREAL); }, false, d0 + "is empty (KRBgetFromBinding_d0)"},
      {[] { return mxCreateDoubleMatrix(1, 1, mxCOMPLEX); }, false, d0 + "is not real (KRBgetFromBinding_d0)"},
      {[] { return mxCreateDoubleMatrix(0, 3, mxREAL); }, true, i0 + "is empty (KRBgetFromBinding_i0)"},
      {[] { return mxCreateNumericMatrix(1, 0, mxINT32_CLASS, mxREAL); }, true, i0 + "is empty (KRBgetFromBinding_i0)"},
      {[] { return mxCreateDoubleMatrix(1, 2, mxCOMPLEX); }, true, i0 + "is not real (KRBgetFromBinding_i0)"},
      {[] { return standin::num(std::numeric_limits<double>::quiet_NaN()); }, true,
       i0 + "is out of range (KRBgetFromBinding_i0)"},
      {[] { return standin::num(3e9); }, true, i0 + "is out of range (KRBgetFromBinding_i0)"},
      {[] { return standin::num(2147483647.5); }, true, i0 + "is out of range (KRBgetFromBinding_i0)"},
      {[] { return standin::num(-2147483648.5); }, true, i0 + "is out of range (KRBgetFromBinding_i0)"},
      {[] { return standin::num(-std::numeric_limits<double>::infinity()); }, true,
       i0 + "is out of range (KRBgetFromBinding_i0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    mxArray* r = record(1, {"v"});
    put(r, 1, "v", c.make());
    KRTstatus st;
    double x = -1.0;
    std::int32_t n = -1;
    if (c.integer)
      KRBgetFromBinding_i0(r, "v", 1, 0, n, st);
    else
      KRBgetFromBinding_d0(r, "v", 1, 0, x, st);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(failed(st));
    EXPECT_EQ(printed(), Lines{E(c.text)});
  }
}

TEST_P(ScalarRecord, SendsEachKindIntoItsElement) {
  mxArray* r = record(2, {"name", "blank", "flag", "x", "n"});
  KRBsendToBinding_c0(r, "name", 2, 0, Text256("abc").view(), status);
  KRBsendToBinding_c0(r, "blank", 2, 0, Text256().view(), status);
  KRBsendToBinding_l0(r, "flag", 2, 0, true, status);
  KRBsendToBinding_d0(r, "x", 2, 0, 2.5, status);
  KRBsendToBinding_i0(r, "n", 2, 0, -7, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(standin::text_of(peek(r, 2, "name")), "abc");
  EXPECT_EQ(dims_of(peek(r, 2, "name")), (std::vector<mwSize>{1, 3}));
  EXPECT_EQ(standin::text_of(peek(r, 2, "blank")), " ");
  EXPECT_TRUE(mxIsLogicalScalarTrue(peek(r, 2, "flag")));
  EXPECT_EQ(mxGetScalar(peek(r, 2, "x")), 2.5);
  const mxArray* n = peek(r, 2, "n");
  ASSERT_TRUE(mxIsInt32(n));
  EXPECT_EQ(dims_of(n), (std::vector<mwSize>{1, 1}));
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(n)), -7);
  EXPECT_TRUE(mxIsEmpty(peek(r, 1, "x"))) << "element 1 was not to be touched";
}

INSTANTIATE_TEST_SUITE_P(Parents, ScalarRecord, ::testing::Values(Kind::Struct, Kind::Object), kind_name);

// A gateway passes its argument itself: blank name, element 1, cell 0.
using ScalarArgument = TransferTest;

TEST_F(ScalarArgument, ConversionsOfTheArgumentItself) {
  std::int32_t n = 0;
  KRBgetFromBinding_i0(standin::num(2.5), "", 1, 0, n, status);
  EXPECT_EQ(n, 3);
  KRBgetFromBinding_i0(standin::num(-2.5), "", 1, 0, n, status);
  EXPECT_EQ(n, -3);
  KRBgetFromBinding_i0(standin::i32row({7, 8}), "", 1, 0, n, status);
  EXPECT_EQ(n, 7);
  KRBgetFromBinding_i0(standin::num(-2147483648.4), "", 1, 0, n, status);
  EXPECT_EQ(n, std::numeric_limits<std::int32_t>::min());
  KRBgetFromBinding_i0(standin::num(2147483647.0), "", 1, 0, n, status);
  EXPECT_EQ(n, std::numeric_limits<std::int32_t>::max());

  bool flag = true;
  mxArray* two = mxCreateLogicalMatrix(1, 2);
  mxGetLogicals(two)[0] = mxGetLogicals(two)[1] = true;
  KRBgetFromBinding_l0(two, "", 1, 0, flag, status);
  EXPECT_FALSE(flag);
  KRBgetFromBinding_l0(standin::logical(true), "", 1, 0, flag, status);
  EXPECT_TRUE(flag);
  KRBgetFromBinding_l0(standin::num(0), "", 1, 0, flag, status);
  EXPECT_TRUE(flag) << "a double is no logical";

  Text256 text;
  KRBgetFromBinding_c0(standin::str(std::string(300, 'q')), "", 1, 0, text, status);
  EXPECT_EQ(text.view(), std::string(256, 'q'));
  Text256 kept = "kept";
  KRBgetFromBinding_c0(standin::num(4), "", 1, 0, kept, status);
  const char* fields[] = {"a"};
  KRBgetFromBinding_c0(mxCreateStructMatrix(1, 1, 1, fields), "", 1, 0, kept, status);
  EXPECT_EQ(kept, "kept") << "a numeric or struct argument is no text";

  double x = 0;
  KRBgetFromBinding_d0(doubles({2, 2}, {4, 5, 6, 7}), "", 1, 0, x, status);
  EXPECT_EQ(x, 4.0);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
}

TEST_F(ScalarArgument, EmptySlotIsLeftAloneAndFilledBySends) {
  double x = 1.0;
  KRBgetFromBinding_d0(nullptr, "x", 1, 0, x, status);
  EXPECT_EQ(x, 1.0);
  mxArray* slot = nullptr;
  KRBsendToBinding_d0(slot, "", 1, 0, 4.5, status);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(mxGetScalar(slot), 4.5);
  // A non-record output is replaced only when the location is the slot itself.
  mxArray* before = slot;
  KRBsendToBinding_d0(slot, "x", 1, 0, 9.0, status);
  EXPECT_EQ(slot, before);
  KRBsendToBinding_i0(slot, "", 1, 0, 9, status);
  ASSERT_TRUE(mxIsInt32(slot));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(ScalarArgument, CellParentReadsItsCellsWithoutMessages) {
  mxArray* c = standin::cell({standin::num(1.5), standin::num(2.5)});
  const long before = live();
  double x = 0;
  for (std::int64_t index : {0, 3}) KRBgetFromBinding_d0(c, "x", 1, index, x, status);
  EXPECT_EQ(x, 0.0);
  KRBgetFromBinding_d0(c, "x", 1, 2, x, status);
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(live(), before) << "the duplicate of the cell was left behind";
}

}  // namespace
}  // namespace vx::transfer_test
