// Resolving and filling locations: parents of each kind, output slots and the checks of write mode.
#include "transfer_support.hpp"

namespace vx::transfer_test {
namespace {

using Locations = TransferTest;

TEST_F(Locations, WhatEachParentHandsOut) {
  const char* names[] = {"x"};
  mxArray* s = mxCreateStructMatrix(1, 2, 1, names);
  mxSetField(s, 1, "x", standin::num(3));
  mxArray* o = make_record(Kind::Object, 2, {"x"});
  put(o, 2, "x", standin::num(4));
  mxArray* c = standin::cell({standin::num(5)});
  mxArray* plain = standin::num(6);

  // A struct field is handed out itself.
  EXPECT_EQ(KRBgetFromParent(s, "x", 0, 2, 0, status), mxGetField(s, 1, "x"));
  EXPECT_FALSE(KRBgetGivesCopy(s, "x", 0));
  EXPECT_EQ(KRBgetFromParent(s, "", 0, 1, 0, status), s);
  EXPECT_EQ(KRBgetFromParent(s, "", 1, 2, 0, status), mxGetField(s, 1, "x")) << "by field number";
  EXPECT_EQ(KRBgetFromParent(s, "", 2, 2, 0, status), nullptr) << "no second field";
  EXPECT_EQ(KRBgetFromParent(s, "", 1, 3, 0, status), nullptr) << "no third element";
  EXPECT_EQ(KRBgetFromParent(s, "nope", 0, 1, 0, status), nullptr);

  // A property and a cell's content come as fresh copies, which the caller may destroy.
  mxArray* p = KRBgetFromParent(o, "x", 0, 2, 0, status);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mxGetScalar(p), 4.0);
  EXPECT_TRUE(KRBgetGivesCopy(o, "x", 0));
  mxDestroyArray(p);
  EXPECT_EQ(KRBgetFromParent(o, "x", 0, 3, 0, status), nullptr) << "no third element";
  EXPECT_EQ(KRBgetFromParent(o, "", 0, 1, 0, status), o);
  EXPECT_FALSE(KRBgetGivesCopy(o, "", 0));

  mxArray* k = KRBgetFromParent(c, "", 0, 1, 1, status);
  ASSERT_NE(k, nullptr);
  EXPECT_NE(k, mxGetCell(c, 0));
  EXPECT_EQ(mxGetScalar(k), 5.0);
  EXPECT_TRUE(KRBgetGivesCopy(c, "", 1));
  mxDestroyArray(k);
  EXPECT_EQ(KRBgetFromParent(c, "", 0, 1, 0, status), c) << "a gateway's own argument";
  EXPECT_FALSE(KRBgetGivesCopy(c, "", 0)) << "the argument itself is not the reader's to destroy";
  EXPECT_EQ(KRBgetFromParent(c, "", 0, 1, 2, status), nullptr);

  EXPECT_EQ(KRBgetFromParent(plain, "x", 0, 1, 0, status), plain);
  EXPECT_FALSE(KRBgetGivesCopy(plain, "x", 0));
  EXPECT_EQ(KRBgetFromParent(nullptr, "x", 0, 1, 0, status), nullptr);
  EXPECT_FALSE(KRBgetGivesCopy(nullptr, "x", 0));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Locations, StoresHandOverToStructsAndCellsAndCopyIntoProperties) {
  const char* names[] = {"x"};
  mxArray* s = mxCreateStructMatrix(1, 2, 1, names);
  mxArray* v = standin::num(1);
  KRBputIntoBinding(s, "x", 0, 2, 0, v, status);
  EXPECT_EQ(mxGetField(s, 1, "x"), v) << "a struct field takes the value itself";
  mxArray* w = standin::num(2);
  KRBputIntoBinding(s, "added", 0, 1, 0, w, status);
  EXPECT_EQ(mxGetField(s, 0, "added"), w) << "a missing struct field is added";
  mxArray* u = standin::num(3);
  KRBputIntoBinding(s, "", 1, 1, 0, u, status);
  EXPECT_EQ(mxGetField(s, 0, "x"), u) << "by field number";
  KRBputIntoBinding(s, "x", 0, 3, 0, standin::num(9), status);  // no third element: nothing stored

  mxArray* o = make_record(Kind::Object, 1, {"x"});
  mxArray* t = standin::num(4);
  const long before = live();
  KRBputIntoBinding(o, "x", 0, 1, 0, t, status);
  EXPECT_EQ(live(), before) << "the property's old value goes and its copy comes";
  mxArray* got = peek(o, 1, "x");
  EXPECT_NE(got, t);
  EXPECT_EQ(mxGetScalar(got), 4.0);
  mxDestroyArray(t);  // still the caller's, outside any container (as the host reclaims it)

  mxArray* c = standin::cell({standin::num(0), standin::num(0)});
  mxArray* e = standin::num(5);
  KRBputIntoBinding(c, "", 0, 2, 1, e, status);  // by element index, not cell index
  EXPECT_EQ(mxGetCell(c, 1), e);
  KRBputIntoBinding(c, "", 0, 3, 0, standin::num(9), status);  // beyond the cells: nothing stored

  mxArray* slot = nullptr;
  mxArray* r = standin::num(6);
  KRBputIntoBinding(slot, "x", 0, 1, 0, r, status);
  EXPECT_EQ(slot, r) << "an empty slot receives the value";
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
}

TEST_F(Locations, OutputSlotFromTemplate) {
  mxArray* templ = make_record(Kind::Object, 1, {"x"});
  mxArray* slot = nullptr;
  createMatlabPLHS(slot, templ, status);
  ASSERT_NE(slot, nullptr);
  EXPECT_NE(slot, templ);
  EXPECT_TRUE(KRBisObject(slot));
  mxArray* filled = slot;
  createMatlabPLHS(slot, nullptr, status);
  EXPECT_EQ(slot, filled);
  EXPECT_FALSE(failed(status));

  mxArray* empty = nullptr;
  createMatlabPLHS(empty, nullptr, status);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(printed(), Lines{E("createMatlabPLHS: PLHS==0 (this could mean the Matlab .m file class definition "
                               "and the plain do not agree)")});
  EXPECT_TRUE(failed(status));
}

TEST_F(Locations, BindingFieldOfStructsAndObjects) {
  const char* names[] = {"x"};
  mxArray* s = mxCreateStructMatrix(1, 1, 1, names);
  mxSetField(s, 0, "x", standin::num(3));
  EXPECT_EQ(createBindingFieldIfNeeded(s, "x", 1, status), mxGetField(s, 0, "x"));

  mxArray* o = make_record(Kind::Object, 1, {"x"});
  put(o, 1, "x", standin::num(4));
  mxArray* copy = createBindingFieldIfNeeded(o, "x", 1, status);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(mxGetScalar(copy), 4.0);
  mxDestroyArray(copy);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));

  EXPECT_EQ(createBindingFieldIfNeeded(s, "nope", 1, status), nullptr);
  EXPECT_EQ(createBindingFieldIfNeeded(o, "nope", 1, status), nullptr);
  EXPECT_EQ(createBindingFieldIfNeeded(standin::num(1), "x", 1, status), nullptr);
  EXPECT_EQ(printed(), (Lines{E("createBindingFieldIfNeeded: field 'nope' not found"),
                              E("createBindingFieldIfNeeded: field 'nope' not found"),
                              E("createBindingFieldIfNeeded: not struct so cannot test for field 'x'")}));
}

TEST_F(Locations, NumberOfElements) {
  EXPECT_EQ(KRBnumberOfElements(nullptr, status), 0);
  EXPECT_EQ(KRBnumberOfElements(doubles({2, 3}), status), 6);
  EXPECT_EQ(KRBnumberOfElements(make_record(Kind::Object, 4, {"x"}), status), 4);
}

}  // namespace
}  // namespace vx::transfer_test
