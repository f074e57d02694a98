// Array transfer: pointer, allocatable and fixed-shape reads of every rank, and the send that hands a
// MATLAB-backed array over without a copy.
#include <array>
#include <numeric>
#include <utility>

#include "binding/entry.hpp"
#include "transfer_support.hpp"

namespace vx::transfer_test {
namespace {

using D = std::vector<double>;
using Dims = std::vector<mwSize>;

// The value at storage position k is k + 1, so an expected element can be worked out from its
// indices.
D iota(std::size_t n) {
  D v(n);
  std::iota(v.begin(), v.end(), 1.0);
  return v;
}

std::string mismatch(const std::string& name) { return E("matlab/plain array shape mismatch for " + name); }

using ArrayRecord = TransferRecordTest;

// Rank 1 takes the columns of a two-dimensional array; what would reach past the data is refused.
TEST_P(ArrayRecord, PointerReadOfRankOne) {
  // A refused case has no expected values: what is checked instead is that the field still points
  // where it did.
  struct Case {
    Dims dims;
    D expected;
    bool refused;
  };
  // The length is the number of columns, read from the start of the data: 5-by-1 gives one value
  // and 3-by-4 the first four. 0-by-3 would claim three values where none exist, so it is refused,
  // while 1-by-0 is simply empty.
  const Case cases[] = {
      {{1, 5}, iota(5), false}, {{5, 1}, {1}, false},     {{3, 4}, iota(4), false},
      {{1, 0}, {}, false},      {{2, 3, 4}, {}, true},    {{0, 3}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.dims));
    mxArray* r = record(1, {"v"});
    put(r, 1, "v", doubles(c.dims));
    D before = {7, 7};
    PtrArray<double, 1> field;
    // The field points at local storage before the read, so a refusal that cleared or moved it
    // would show.
    field.associate(before.data(), {2});
    KRTstatus st;
    // Taken before the read, so the refused cases can prove that no duplicate was left in the
    // registry.
    const std::size_t records = memory_registry_size<double, 1>();
    KRBgetFromBindingPtr(r, "v", 1, 0, field, st);
    if (c.refused) {
      EXPECT_EQ(field.data(), before.data());
      EXPECT_EQ(field.extent(0), 2);
      EXPECT_TRUE(failed(st));
      EXPECT_EQ(printed(), Lines{mismatch("v")});
      EXPECT_EQ((memory_registry_size<double, 1>()), records) << "nothing registered";
      continue;
    }
    EXPECT_EQ(printed(), Lines{});
    EXPECT_EQ(values_of(field), c.expected);
    // An empty field has no element to write to, so the check for a private copy ends here.
    if (field.size() == 0) continue;
    // The field lies in a private, registered duplicate: writing into it leaves the input alone.
    const MemoryLookup reg = KRFmemory_lookup(field, false, false);
    ASSERT_NE(reg.mx_array, nullptr);
    EXPECT_EQ(mxGetData(static_cast<mxArray*>(reg.mx_array)), field.data());
    field(0) = 99.0;
    // The record is read again after the write. A field that lay in the input itself would give 99
    // here.
    EXPECT_EQ(values_of(peek(r, 1, "v"))[0], 1.0);
  }
}

using ArrayArgument = TransferTest;

// A gateway's own argument (the value itself, no field of it) is a list whichever way it stands: a
// row or a column gives all its values and goes back as a row, like every field of rank 1; what has
// rows and columns both, or more than two dimensions, is refused.
TEST_F(ArrayArgument, PointerReadOfRankOneTakesARowOrAColumnWhole) {
  struct Case {
    Dims dims;
    bool refused;
  };
  // 0-by-3 passes here as an empty list, though the same shape is refused in a record's field.
  // 1-by-1-by-2 is refused for its third dimension, even though it is a plain run of two values.
  const Case cases[] = {
      {{1, 5}, false}, {{5, 1}, false}, {{1, 1}, false},    {{0, 0}, false},    {{1, 0}, false},
      {{0, 3}, false}, {{3, 4}, true},  {{2, 3, 4}, true}, {{1, 1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.dims));
    mxArray* argument = doubles(c.dims);
    D before = {7, 7};
    PtrArray<double, 1> field;
    field.associate(before.data(), {2});
    KRTstatus st;
    // A blank name stands for the value itself. The message of a refusal then ends after "for",
    // with no name behind it.
    KRBgetFromBindingPtr(argument, " ", 1, 0, field, st);
    if (c.refused) {
      EXPECT_EQ(field.data(), before.data());
      EXPECT_TRUE(failed(st));
      EXPECT_EQ(printed(), Lines{E("matlab/plain array shape mismatch for")});
      continue;
    }
    EXPECT_FALSE(failed(st));
    // All elements count, not the columns: a 5-by-1 column gives five values here.
    EXPECT_EQ(values_of(field), iota(mxGetNumberOfElements(argument)));
    if (field.size() == 0) continue;
    mxArray* out = nullptr;
    KRBsendToBinding(out, " ", 1, 0, field, st);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, argument) << "a private duplicate";
    // A 5-by-1 column comes back as 1-by-5. The reshape must fall on the duplicate, which the last
    // check confirms by looking at the argument's own shape.
    EXPECT_EQ(dims_of(out), (Dims{1, static_cast<mwSize>(field.size())}));
    EXPECT_EQ(values_of(out), values_of(argument));
    EXPECT_EQ(dims_of(argument), c.dims) << "the argument as it was";
  }
}

TEST_P(ArrayRecord, PointerReadsOfHigherRanksTakeTheMatlabExtents) {
  mxArray* r = record(1, {"m", "row", "cube", "flat", "four"});
  put(r, 1, "m", doubles({3, 4}));
  put(r, 1, "row", doubles({1, 6}));
  put(r, 1, "cube", doubles({2, 3, 4}));
  put(r, 1, "flat", doubles({2, 3, 1}));  // MATLAB drops the trailing singleton: a 2-by-3 array
  put(r, 1, "four", doubles({2, 3, 4, 5}));
  // cube2 has rank 2 on purpose: it is given the three-dimensional field further down and must
  // stay unassociated.
  PtrArray<double, 2> m, row, cube2;
  PtrArray<double, 3> cube, flat;
  PtrArray<double, 4> four;
  KRBgetFromBindingPtr(r, "m", 1, 0, m, status);
  KRBgetFromBindingPtr(r, "row", 1, 0, row, status);
  KRBgetFromBindingPtr(r, "cube", 1, 0, cube, status);
  KRBgetFromBindingPtr(r, "four", 1, 0, four, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(m.extents(), (PtrArray<double, 2>::Extents{3, 4}));
  // Position 2 + 3 * 3 = 11 holds 12, the last element.
  EXPECT_EQ(m(2, 3), 12.0);
  EXPECT_EQ(row.extents(), (PtrArray<double, 2>::Extents{1, 6}));
  EXPECT_EQ(cube.extents(), (PtrArray<double, 3>::Extents{2, 3, 4}));
  EXPECT_EQ(cube(1, 2, 3), 24.0);
  EXPECT_EQ(four.extents(), (PtrArray<double, 4>::Extents{2, 3, 4, 5}));
  // Position 1 + 2 * 2 + 3 * 6 + 4 * 24 = 119 holds 120. As the last element, it also shows that
  // all four extents were used.
  EXPECT_EQ(four(1, 2, 3, 4), 120.0);
  // A missing dimension can be filled in with 1, but an extra one cannot be dropped: rank 2
  // refuses the cube, while rank 3 takes the 2-by-3 array as 2-by-3-by-1.
  KRBgetFromBindingPtr(r, "cube", 1, 0, cube2, status);
  KRBgetFromBindingPtr(r, "flat", 1, 0, flat, status);
  EXPECT_FALSE(cube2.associated());
  EXPECT_EQ(flat.extents(), (PtrArray<double, 3>::Extents{2, 3, 1}));
  EXPECT_EQ(printed(), (Lines{mismatch("cube")}));
}

TEST_P(ArrayRecord, ReadsAcceptOnlyTheirOwnClass) {
  mxArray* r = record(1, {"d", "i", "t"});
  put(r, 1, "d", doubles({1, 3}));
  put(r, 1, "i", int32s({1, 3}));
  put(r, 1, "t", standin::str("abc"));
  PtrArray<std::int32_t, 1> ip;
  PtrArray<double, 1> dp;
  PlainArray<std::int32_t, 1> ia;
  PlainArray<double, 1> da;
  // The extents would fit in all four reads, so the class alone causes the refusals. Nothing is
  // converted, not even int32 to double, which would lose no digits.
  KRBgetFromBindingPtr(r, "d", 1, 0, ip, status);
  KRBgetFromBindingPtr(r, "i", 1, 0, dp, status);
  KRBgetFromBindingAlloc(r, "t", 1, 0, da, status);
  KRBgetFromBindingAlloc(r, "d", 1, 0, ia, status);
  EXPECT_FALSE(ip.associated());
  EXPECT_FALSE(dp.associated());
  EXPECT_FALSE(ia.allocated());
  EXPECT_FALSE(da.allocated());
  EXPECT_EQ(printed(), (Lines{E("Integer*4 field 'd' is of class double, not int32 (KRBgetFromBindingPtr_i1)"),
                              E("Real*8 field 'i' is of class int32, not double (KRBgetFromBindingPtr_d1)"),
                              E("Real*8 field 't' is of class char, not double (KRBgetFromBindingAlloc_d1)"),
                              E("Integer*4 field 'd' is of class double, not int32 (KRBgetFromBindingAlloc_i1)")}));
  // The shared status has already failed, so the good read gets a new one to show that it reports
  // success.
  KRTstatus fresh;
  KRBgetFromBindingPtr(r, "i", 1, 0, ip, fresh);
  EXPECT_EQ(values_of(ip), (std::vector<std::int32_t>{10, 20, 30}));
  EXPECT_FALSE(failed(fresh));
}

TEST_P(ArrayRecord, MissingFieldIsReportedUnderRecordsOnly) {
  // Two elements, neither with a field "v": the three reads below miss by name, by element, and by
  // name again in the second element.
  mxArray* r = record(2, {"other"});
  PtrArray<double, 1> p;
  PlainArray<double, 2> a;
  std::array<double, 2> fixed{5, 5};
  const long before = live();
  KRBgetFromBindingPtr(r, "v", 1, 0, p, status);
  KRBgetFromBindingAlloc(r, "v", 3, 0, a, status);  // no third element
  KRBgetFromBinding<double, 1>(r, "v", 2, 0, Grid<double, 1>(fixed.data(), {2}), status);
  // A missing array is a notice and no failure: the three lines are informational and the status
  // stays good.
  EXPECT_EQ(printed(), Lines(3, I("array field missing")));
  // The same kind of miss under a cell prints nothing. The cell and its content are the two arrays
  // that the count at the end allows for.
  mxArray* c = standin::cell({doubles({1, 2})});
  KRBgetFromBindingPtr(c, "v", 1, 2, p, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(p.associated());
  EXPECT_FALSE(a.allocated());
  EXPECT_EQ(fixed[0], 5.0);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(live(), before + 2) << "only the cell and its content were made";
}

TEST_P(ArrayRecord, ComplexNumbersAreRefused) {
  mxArray* r = record(1, {"v"});
  // Three elements match the fixed field of three exactly, so the shape cannot be the reason for
  // the refusal.
  put(r, 1, "v", mxCreateDoubleMatrix(1, 3, mxCOMPLEX));
  PtrArray<double, 1> p;
  PlainArray<double, 1> a;
  std::array<double, 3> fixed{5, 5, 5};
  KRBgetFromBindingPtr(r, "v", 1, 0, p, status);
  KRBgetFromBindingAlloc(r, "v", 1, 0, a, status);
  KRBgetFromBinding<double, 1>(r, "v", 1, 0, Grid<double, 1>(fixed.data(), {3}), status);
  EXPECT_FALSE(p.associated());
  EXPECT_FALSE(a.allocated());
  EXPECT_EQ(fixed[0], 5.0);
  EXPECT_EQ(printed(), (Lines{E("matlab/plain array sparse or complex for v (KRBgetFromBindingPtr_d1)"),
                              E("matlab/plain array sparse or complex for v (KRBgetFromBindingAlloc_d1)"),
                              E("matlab/plain array sparse or complex for v (KRBgetFromBinding_d1)")}));
}

// Rank 1 takes the last extent, higher ranks the first ones, with 1 for dimensions MATLAB dropped.
TEST_P(ArrayRecord, AllocatableReads) {
  mxArray* r = record(1, {"col", "row", "cube", "zero_by", "by_zero", "m", "m0", "flat"});
  put(r, 1, "col", doubles({5, 1}));
  put(r, 1, "row", doubles({1, 5}));
  put(r, 1, "cube", doubles({2, 3, 4}));
  put(r, 1, "zero_by", doubles({0, 3}));
  put(r, 1, "by_zero", doubles({3, 0}));
  put(r, 1, "m", doubles({3, 4}));
  put(r, 1, "m0", doubles({3, 4, 0}));
  put(r, 1, "flat", doubles({2, 3}));
  PlainArray<double, 1> col, row, cube, zero_by, by_zero;
  PlainArray<double, 2> m, m0;
  PlainArray<double, 3> flat;
  PlainArray<double, 4> flat4;
  KRTstatus st;
  // These two are allocated beforehand so that the refused reads at the end have something to
  // keep. Their status is separate from the one the reads use.
  alloc_plain_array(zero_by, {2}, st);
  alloc_plain_array(m0, {1, 1}, st);
  KRBgetFromBindingAlloc(r, "col", 1, 0, col, status);
  KRBgetFromBindingAlloc(r, "row", 1, 0, row, status);
  // The last extent of 2-by-3-by-4 is 4, so rank 1 takes four values from the start of the data,
  // not all 24.
  KRBgetFromBindingAlloc(r, "cube", 1, 0, cube, status);
  KRBgetFromBindingAlloc(r, "by_zero", 1, 0, by_zero, status);
  KRBgetFromBindingAlloc(r, "m", 1, 0, m, status);
  KRBgetFromBindingAlloc(r, "flat", 1, 0, flat, status);
  KRBgetFromBindingAlloc(r, "cube", 1, 0, flat4, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(values_of(col), (D{1}));
  EXPECT_EQ(values_of(row), iota(5));
  EXPECT_EQ(values_of(cube), iota(4));
  // Zero length still counts as allocated, which tells an empty array from a missing one.
  EXPECT_TRUE(by_zero.allocated());
  EXPECT_EQ(by_zero.size(), 0);
  EXPECT_EQ(m.extents(), (PlainArray<double, 2>::Extents{3, 4}));
  EXPECT_EQ(values_of(m), iota(12));
  EXPECT_EQ(flat.extents(), (PlainArray<double, 3>::Extents{2, 3, 1}));
  EXPECT_EQ(values_of(flat), iota(6));
  // A three-dimensional array read at rank 4 gets a fourth extent of 1, just as the flat one gets
  // its third.
  EXPECT_EQ(flat4.extents(), (PlainArray<double, 4>::Extents{2, 3, 4, 1}));
  // Extents that reach past the data are refused and the field keeps what it had.
  KRBgetFromBindingAlloc(r, "zero_by", 1, 0, zero_by, status);
  // Rank 2 would take the extents 3 and 4 and claim twelve values, but the third extent of 0 means
  // there is no data. In the same way 0-by-3 claims three.
  KRBgetFromBindingAlloc(r, "m0", 1, 0, m0, status);
  EXPECT_EQ(zero_by.size(), 2);
  EXPECT_EQ(m0.extents(), (PlainArray<double, 2>::Extents{1, 1}));
  EXPECT_EQ(printed(), (Lines{mismatch("zero_by"), mismatch("m0")}));
}

TEST_P(ArrayRecord, FixedShapeReadsTakeTheFieldsOwnCount) {
  mxArray* r = record(1, {"long", "m", "short", "ints"});
  put(r, 1, "long", doubles({1, 10}));
  put(r, 1, "m", doubles({2, 3}));
  put(r, 1, "short", doubles({1, 4}));
  put(r, 1, "ints", int32s({2, 2}));
  // The -1 values mark storage that no read may touch.
  D six(6, 0.0), grid(6, 0.0), kept(6, -1.0);
  std::vector<std::int32_t> ints(4, 0);
  // Ten values for a field of six: the first six are taken and the surplus is ignored without a
  // message.
  KRBgetFromBinding<double, 1>(r, "long", 1, 0, Grid<double, 1>(six.data(), {6}), status);
  KRBgetFromBinding<double, 2>(r, "m", 1, 0, Grid<double, 2>(grid.data(), {3, 2}), status);
  KRBgetFromBinding<std::int32_t, 2>(r, "ints", 1, 0, Grid<std::int32_t, 2>(ints.data(), {2, 2}), status);
  // One extent is zero, so the field wants no values at all: the read succeeds and leaves the
  // storage as it is.
  KRBgetFromBinding<double, 3>(r, "short", 1, 0, Grid<double, 3>(kept.data(), {1, 0, 6}), status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(six, iota(6));
  EXPECT_EQ(grid, iota(6)) << "storage order, whatever the shapes";
  EXPECT_EQ(ints, (std::vector<std::int32_t>{10, 20, 30, 40}));
  // Four values cannot fill six, and the refusal comes before any copying, so not even the first
  // four are replaced.
  KRBgetFromBinding<double, 1>(r, "short", 1, 0, Grid<double, 1>(kept.data(), {6}), status);
  EXPECT_EQ(kept, D(6, -1.0));
  EXPECT_EQ(printed(), Lines{E("matlab/plain array too small for short (KRBgetFromBinding_d1)")});
  EXPECT_TRUE(failed(status));
}

// The registered array itself lands in a struct field; a property takes a copy and the array stays
// outside any container, for the host to reclaim.
TEST_P(ArrayRecord, PointerReadThenSendHandsTheDuplicateBack) {
  mxArray* in = record(1, {"v"});
  put(in, 1, "v", doubles({5, 1}));
  PtrArray<double, 1> field;
  KRBgetFromBindingPtr(in, "v", 1, 0, field, status);
  // A 5-by-1 array gives a field of one element, but the registered duplicate behind it still
  // holds all five. That is why the whole column arrives at the other end.
  ASSERT_EQ(field.size(), 1);
  // The lookup returns the host array behind the field's storage. The branches below compare what
  // was stored with this address.
  auto* registered = static_cast<mxArray*>(KRFmemory_lookup(field, false, false).mx_array);
  mxArray* out = record(1, {"v"});
  const long before = live();
  KRBsendToBinding(out, "v", 1, 0, field, status);
  EXPECT_EQ(printed(), Lines{});
  if (GetParam() == Kind::Struct) {
    EXPECT_EQ(mxGetField(out, 0, "v"), registered) << "no copy";
    EXPECT_EQ(live(), before);
  } else {
    // The property takes a copy, one more live array, and drops its old value, one fewer, so the
    // total does not move.
    EXPECT_EQ(live(), before) << "one copy in, the old property value out";
    mxArray* got = peek(out, 1, "v");
    EXPECT_NE(got, registered);
    EXPECT_EQ(values_of(got), iota(5));
    mxDestroyArray(got);
    mxDestroyArray(registered);  // in no container: the host's end-of-call release finds it free
  }
  if (GetParam() == Kind::Struct) {
    EXPECT_EQ(dims_of(mxGetField(out, 0, "v")), (Dims{5, 1})) << "its MATLAB shape";
  }
}

// A second send of one storage stores a duplicate, so one array never sits in two places, and a
// release after the send leaves the result intact.
TEST_P(ArrayRecord, RepeatedSendStoresADuplicate) {
  PtrArray<double, 2> field;
  KRFallocDims(field, {2, 2}, status);
  std::iota(field.flat().begin(), field.flat().end(), 1.0);
  mxArray* out = record(1, {"a", "b"});
  KRBsendToBinding(out, "a", 1, 0, field, status);
  KRBsendToBinding(out, "b", 1, 0, field, status);
  // The field is released before the results are read, so the values checked below have to live on
  // in the record itself.
  KRFdeallocDims(field, status);
  mxArray* a = peek(out, 1, "a");
  mxArray* b = peek(out, 1, "b");
  // Two different arrays under the two names: had both shared one, destroying the record would
  // destroy it twice.
  EXPECT_NE(a, b);
  EXPECT_EQ(values_of(a), iota(4));
  EXPECT_EQ(values_of(b), iota(4));
  EXPECT_EQ(dims_of(b), (Dims{2, 2}));
  EXPECT_EQ(printed(), Lines{});
}

TEST_P(ArrayRecord, ZeroSizeFieldIsNotSent) {
  mxArray* out = record(1, {"v"});
  // A value that must still be there at the end: an empty field leaves what the record had and
  // does not overwrite it with an empty array.
  put(out, 1, "v", standin::num(3));
  PlainArray<double, 1> empty;
  alloc_plain_array(empty, {0}, status);
  KRBsendToBinding<double, 1>(out, "v", 1, 0, empty.grid(), status);
  // A pointer that was never associated counts as zero size too, with the same notice and no
  // failure.
  PtrArray<std::int32_t, 2> null;
  KRBsendToBinding(out, "v", 1, 0, null, status);
  EXPECT_EQ(printed(), Lines(2, I("sendToBinding: zero size field")));
  EXPECT_EQ(mxGetScalar(peek(out, 1, "v")), 3.0);
  EXPECT_FALSE(failed(status));
}

// Each ArrayRecord test runs twice, once under a struct and once under a class object. The two
// differ in who keeps a stored array, so the tests branch on GetParam() where that matters.
INSTANTIATE_TEST_SUITE_P(Parents, ArrayRecord, ::testing::Values(Kind::Struct, Kind::Object), kind_name);

using ArraySend = TransferTest;

TEST_F(ArraySend, MemoryBackedResultGoesIntoTheOutputSlotItself) {
  PtrArray<double, 1> result;
  KRFallocDims(result, {5}, status);
  // A null slot with a blank name makes the array itself the result, with no record around it.
  mxArray* slot = nullptr;
  KRBsendToBinding(slot, "", 1, 0, result, status);
  // The same address means that no copy was made: the output is the array the field's storage
  // belongs to.
  EXPECT_EQ(slot, KRFmemory_lookup(result, false, false).mx_array);
  EXPECT_EQ(dims_of(slot), (Dims{1, 5}));
}

TEST_F(ArraySend, PlainFieldsAreCopiedInTheirShape) {
  struct Case {
    std::vector<std::int32_t> extents;
    Dims dims;
  };
  // Rank 1 goes out as a row. 2-by-3-by-1 loses its trailing 1, as the host drops it, but the 1
  // inside 2-by-1-by-2-by-2 stays, and so does the second extent of 3-by-1.
  const Case cases[] = {{{5}, {1, 5}}, {{3, 1}, {3, 1}}, {{2, 3, 1}, {2, 3}}, {{2, 1, 2, 2}, {2, 1, 2, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.extents));
    mxArray* slot = nullptr;
    // The product of the extents, for example 2 * 1 * 2 * 2 = 8, is the number of values to
    // prepare.
    const auto n = static_cast<std::size_t>(std::accumulate(c.extents.begin(), c.extents.end(), 1, std::multiplies<>()));
    D data = iota(n);
    // The rank is a template argument and the case's extents are known only at run time, so each
    // rank needs a call of its own. The default branch reads four extents and so relies on no case
    // having more.
    switch (c.extents.size()) {
      case 1: KRBsendToBinding<double, 1>(slot, "", 1, 0, Grid<const double, 1>(data.data(), {c.extents[0]}), status); break;
      case 2:
        KRBsendToBinding<double, 2>(slot, "", 1, 0, Grid<const double, 2>(data.data(), {c.extents[0], c.extents[1]}), status);
        break;
      case 3:
        KRBsendToBinding<double, 3>(slot, "", 1, 0,
                                    Grid<const double, 3>(data.data(), {c.extents[0], c.extents[1], c.extents[2]}), status);
        break;
      default:
        KRBsendToBinding<double, 4>(
            slot, "", 1, 0, Grid<const double, 4>(data.data(), {c.extents[0], c.extents[1], c.extents[2], c.extents[3]}),
            status);
    }
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(mxIsDouble(slot));
    EXPECT_EQ(dims_of(slot), c.dims);
    EXPECT_EQ(values_of(slot), data);
  }
  PlainArray<std::int32_t, 1> ints;
  alloc_plain_array(ints, {3}, status);
  ints(2) = 42;
  mxArray* slot = nullptr;
  KRBsendToBinding<std::int32_t, 1>(slot, "", 1, 0, std::as_const(ints).grid(), status);
  ASSERT_TRUE(mxIsInt32(slot));
  EXPECT_EQ(static_cast<const std::int32_t*>(mxGetData(slot))[2], 42);
  EXPECT_EQ(printed(), Lines{});
}

// Within one call: the input object stays as it was, the result holds the field, and the arrays the
// call made and did not return are reclaimed with nothing left over and nothing destroyed twice.
struct Seen {
  // Carries two addresses out of the operation, whose fixed signature leaves no room for them.
  // After the call they are compared as addresses and not read through, because the call's end may
  // have reclaimed an array.
  mxArray* registered = nullptr;
  mxArray* stored = nullptr;
};
Seen g_seen;

// Reads "v", scales it, sends it back and adds a new "w". The output has to be created before the
// first send, because a send into a named field needs a record to put it in.
void round_trip(int /*nlhs*/, MxArray* plhs[], int /*nrhs*/, const MxArray* prhs[], KRTstatus& status) {
  PtrArray<double, 1> field;
  KRBgetFromBindingPtr(prhs[0], "v", 1, 0, field, status);
  // This writes into the field's private duplicate. The test later checks that the input still
  // holds 1, 2, 3.
  for (double& x : field.flat()) x *= 10.0;
  createMatlabPLHS(plhs[0], prhs[0], status);
  KRBsendToBinding(plhs[0], "v", 1, 0, field, status);
  g_seen.registered = static_cast<mxArray*>(KRFmemory_lookup(field, false, false).mx_array);
  // An object's property would be a copy, so there is nothing to compare and the pointer stays
  // null.
  g_seen.stored = mxIsStruct(plhs[0]) ? mxGetField(plhs[0], 0, "v") : nullptr;
  PlainArray<double, 1> plain;
  alloc_plain_array(plain, {2}, status);
  // Only the second value is set. The test expects 0 for the first, so it also depends on the
  // allocation starting at zero.
  plain(1) = 7.0;
  KRBsendToBinding<double, 1>(plhs[0], "w", 1, 0, std::as_const(plain).grid(), status);
}

TEST_P(ArrayRecord, RoundTripInsideACall) {
  // The operation's name joins the first two inputs, "VxT" and "roundtrip", with an underscore.
  // The operation itself sees the third input as its first argument.
  static const std::array<Operation, 1> table{{{"VxT_roundtrip", round_trip}}};
  mxArray* in = record(1, {"v", "w"});
  put(in, 1, "v", doubles({1, 3}));
  std::vector<mxArray*> inputs{standin::str("VxT"), standin::str("roundtrip"), in};
  // Counted once the inputs exist, so the difference after the call is what the call left behind:
  // the output record and its two values.
  const long before = live();
  const standin::CallResult result = call_table(table, 1, inputs);
  ASSERT_FALSE(result.failed) << result.error;
  if (GetParam() == Kind::Struct) {
    EXPECT_EQ(g_seen.stored, g_seen.registered) << "handed over without a copy";
  }
  // The output is the input's duplicate (the record and its two values) with both values replaced
  // one for one.
  EXPECT_EQ(live(), before + 3);
  mxArray* out = result.outputs.at(0);
  EXPECT_EQ(values_of(peek(out, 1, "v")), (D{10, 20, 30}));
  EXPECT_EQ(values_of(peek(out, 1, "w")), (D{0, 7}));
  EXPECT_EQ(values_of(peek(in, 1, "v")), (D{1, 2, 3})) << "the input is never written";
  // Both the pointer read and the send go through the registry, and a record that outlived the
  // call would point at an array the host has reclaimed.
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u) << "the call's end forgets the records";
}

}  // namespace
}  // namespace vx::transfer_test
