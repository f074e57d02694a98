// The self-test class's own routines: its default image and init, the check, create and set with
// their refusals, destroy, the three getters, the sum of two objects and a vector, and the object
// in a NeXus file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "binding/matlab_classdef.hpp"
#include "files/nexus_groups.hpp"
#include "record_equal.hpp"
#include "instrument/testclass.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"
#include "testclass_support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::full_object;
using test::Ints;
using test::ints_of;
using test::Lines;
using test::printed;
using test::texts_of;
using test::Texts;
using test::values_of;

// Text of the class check's refusal. Two tests wrap it in E and compare it with the printed line
// as a whole, so a change of wording in the class needs a change here as well.
constexpr const char* kSizes = "sizes of value and int arrays do not match(KRFcheck_testclass)";

/// Every field of two objects equal, the nested ones by their contents.
void expect_same(const KRTtestclass& got, const KRTtestclass& want) { EXPECT_TRUE(testing::fields_equal(got, want)); }

// GoogleTest builds a new fixture object for each test, so status starts clean every time. Within
// one test a failure stays in it, which is why tests that expect both a refusal and a success use
// a second status for the other call.
class Testclass : public testing::StandinTest {
 protected:
  KRTstatus status;
};

// The default image differs from what KRFinit leaves: here the numbers are 0 and the label is
// "x-label", after init the reals are NaN and the label is "undefined".
TEST_F(Testclass, TheDefaultObjectIsNotValidAndPassesTheCheck) {
  const KRTtestclass o;
  EXPECT_EQ(o.base.entry_name, "unknown");
  EXPECT_EQ(o.base.initialised, kInitialisedMarker);
  EXPECT_FALSE(o.base.valid);
  EXPECT_EQ(o.val, 0);
  EXPECT_EQ(o.nx, 0);
  EXPECT_EQ(o.val_static, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(o.int_static, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(o.val_array.associated());
  EXPECT_FALSE(o.int_arr.associated());
  EXPECT_FALSE(o.spectra.base.valid);
  EXPECT_FALSE(o.xhist);
  EXPECT_EQ(o.label, "x-label");
  EXPECT_FALSE(o.cell_string.allocated());
  EXPECT_FALSE(o.d2d.allocated());
  // With both arrays absent the check compares 0 values with 0 rows and passes. Passing the check
  // and being valid are separate things: the object is const here, and its valid flag was already
  // false.
  KRFcheck(o, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

// The rule is that the length of val_array equals the first extent of int_arr, an absent array
// counting as length 0. The number of columns plays no part.
TEST_F(Testclass, TheCheckComparesTheValuesWithTheRowsOfIntArr) {
  struct Case {
    int values;
    int rows, cols;  // rows < 0: int_arr absent
    bool fails;
  };
  // In {3, 3, 7} three values meet three rows and the seven columns do not matter; {3, 7, 3} fails
  // because the 3 is now the column count. {0, -1, 0} passes with an empty val_array against no
  // int_arr, and {-1, 2, 2} fails with no values against two rows.
  for (const Case c : {Case{0, -1, 0, false}, {3, 3, 7, false}, {3, 7, 3, true}, {2, -1, 0, true}, {0, 0, 4, false},
                       {-1, 2, 2, true}}) {
    KRTtestclass o;
    // A negative count leaves the pointer unassociated, which is not the same as an array of
    // length 0. The table needs both states, so the two arrays are set under their own conditions.
    if (c.values >= 0) o.val_array = test::real_vector(Doubles(static_cast<std::size_t>(c.values), 1.0));
    if (c.rows >= 0) o.int_arr = test::int_matrix(c.rows, c.cols, Ints(static_cast<std::size_t>(c.rows * c.cols), 1));
    // A status of its own for each row keeps the failure of one row from counting in the next.
    KRTstatus s;
    KRFcheck(o, s);
    EXPECT_EQ(failed(s), c.fails) << c.values << " values, " << c.rows << " rows";
    EXPECT_EQ(printed(), c.fails ? Lines{E(kSizes)} : Lines{});
  }
}

TEST_F(Testclass, InitUndefinesTheValuesAndDropsTheArrays) {
  KRTtestclass o = full_object();
  // The address has to be taken before the init, because afterwards the object no longer refers to
  // the block and the registry could not be asked about it.
  const double* values = o.val_array.data();
  KRFinit(o, status);
  EXPECT_EQ(o.base.entry_name, "unknown");
  EXPECT_FALSE(o.base.valid);
  // NaN compares unequal even to itself, so the undefined reals are tested with isnan and not with
  // EXPECT_EQ. Integers have no such value and go to 0.
  EXPECT_TRUE(std::isnan(o.val));
  EXPECT_EQ(o.nx, 0);
  for (double v : o.val_static) EXPECT_TRUE(std::isnan(v));
  EXPECT_EQ(o.int_static, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(o.val_array.associated());
  EXPECT_FALSE(o.int_arr.associated());
  EXPECT_FALSE(o.spectra.base.valid);
  EXPECT_FALSE(o.spectra.spec_no.associated());
  EXPECT_FALSE(o.xhist);
  EXPECT_EQ(o.label, "undefined");
  // Lists and datasets stay; the dropped arrays are not released (the registry still knows them).
  EXPECT_EQ(texts_of(o.cell_string), (Texts{"first", "second"}));
  EXPECT_EQ(o.d2d.size(), 2);
  PtrArray<double, 1> old;
  // A second handle is built from the old address and the length 3, since the lookup takes an
  // array and not a bare address. The const_cast serves the signature of associate; nothing is
  // written through the handle.
  old.associate(const_cast<double*>(values), {3});
  EXPECT_NE(KRFmemory_lookup(old, false, false).mx_array, nullptr);
  EXPECT_FALSE(failed(status));
}

// A set is accepted when the object is valid or a valid reference comes with it. A reference that
// is given but not valid is refused even for a valid object, as the third row shows.
TEST_F(Testclass, SetNeedsAValidObjectOrAValidReference) {
  struct Case {
    bool object_valid;
    bool with_reference;
    bool reference_valid;
    const char* message;  // null: accepted
  };
  for (const Case c : {Case{false, false, false, "Set can only be called on an initialised object (KRFset_testclass)"},
                       {true, false, false, nullptr},
                       {true, true, false, "Reference object MUST be initialised (KRFset_testclass)"},
                       {false, true, true, nullptr}}) {
    KRTtestclass o;  // allocated only: marker set, not valid
    o.base.valid = c.object_valid;
    // The reference holds val = 1.5 while the call gives 7.0, so the 7.0 expected in the last row
    // also shows that the given field goes over the reference's value.
    KRTtestclass reference = full_object();
    reference.base.valid = c.reference_valid;
    KRTstatus s;
    KRFset_fields(o, s, Given<KRTtestclass>().with(&KRTtestclass::val, 7.0), c.with_reference ? &reference : nullptr);
    EXPECT_EQ(failed(s), c.message != nullptr);
    EXPECT_EQ(printed(), c.message ? Lines{E(c.message)} : Lines{});
    // The object starts from the default image, so a refused set must leave val at 0.
    EXPECT_EQ(o.val, c.message ? 0 : 7.0) << "unchanged when refused, else the given value";
    // In the last row the object itself is not valid and becomes so through the reference. A
    // refusal leaves the flag as the row set it.
    EXPECT_EQ(o.base.valid, c.message ? c.object_valid : true);
  }
}

TEST_F(Testclass, SetFromAReferenceCopiesDeeplyThenTheGivenFieldsOverride) {
  const KRTtestclass reference = full_object();
  KRTtestclass o;
  // Three values, as many as int_arr copied from the reference has rows. Another length would make
  // the class check at the end of the set fail.
  const Doubles replaced{9, 8, 7};
  using T = KRTtestclass;
  KRFset_fields(o, status, Given<T>().with(&T::val_array, replaced).with(&T::label, "given"), &reference);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  // The expected object is built afresh and not copied from the reference, so that storage shared
  // by mistake between o and the reference cannot hide in the comparison.
  KRTtestclass want = full_object();
  want.base = o.base;  // the base part is not the reference's: only its valid flag is taken
  EXPECT_TRUE(o.base.valid);
  want.val_array = test::real_vector(replaced);
  want.label = "given";
  expect_same(o, want);
  // Nothing is shared: changing the copy leaves the reference as it was.
  EXPECT_NE(o.spectra.det_no.data(), reference.spectra.det_no.data());
  EXPECT_NE(o.d2d(0).signal.data(), reference.d2d(0).signal.data());
  EXPECT_NE(o.int_arr.data(), reference.int_arr.data());
  // Writes go through the copy at three depths: an array in the nested spectra, an array in one
  // element of the dataset list, and the list of texts. The reference is then compared with a
  // fresh full object.
  o.spectra.det_no(0) = 99;
  o.d2d(0).signal(0, 0) = 99;
  o.cell_string(0) = "changed";
  expect_same(reference, full_object());
}

// A failing field neither stops the fields after it nor undoes those already stored, and the class
// check still runs at the end. The errors come out in that order: the nested one first, the class
// check last.
TEST_F(Testclass, SetAppliesEveryGivenFieldAfterOneFailed) {
  KRTtestclass o = full_object();
  KRTspectra broken = test::two_spectra();
  // The table is looked up by spectrum number. The spectra hold numbers 2 and 3, so three entries
  // are needed and two leave number 3 without one.
  broken.spec_lookup = test::int_vector({0, 1});  // shorter than the largest spectrum number
  const Doubles four{1, 2, 3, 4};
  KRFset_fields(o, status,
                Given<KRTtestclass>()
                    .with(&KRTtestclass::val_array, four)
                    .with(&KRTtestclass::spectra, broken)
                    .with(&KRTtestclass::label, "after"));
  // The spectra's check fails, the label is still set, and the class check sees 4 values and 3 rows.
  EXPECT_EQ(printed(), (Lines{E("spec_lookup table invalid (KRFcheck_spectra)"), E(kSizes)}));
  EXPECT_EQ(o.label, "after");
  // The four values stay in the object although the class check has refused them against three
  // rows.
  EXPECT_EQ(values_of(o.val_array), four);
}

TEST_F(Testclass, CreateNeedsAValidSpectraAndGivesAValidObject) {
  const KRTtestclass source = full_object();
  // All fields but the spectra come from the same source, so the two calls below differ in the
  // spectra alone and the refusal can have no other cause.
  const auto create = [&](KRTtestclass& o, const KRTspectra& spectra, KRTstatus& s) {
    using T = KRTtestclass;
    KRFcreate_fields(o,
                     Given<T>()
                         .with(&T::val, source.val)
                         .with(&T::nx, source.nx)
                         .with(&T::val_static, source.val_static)
                         .with(&T::int_static, source.int_static)
                         .with(&T::val_array, source.val_array.flat())
                         .with(&T::int_arr, source.int_arr.grid())
                         .with(&T::spectra, spectra)
                         .with(&T::xhist, source.xhist)
                         .with(&T::label, source.label)
                         .with(&T::cell_string, source.cell_string.flat())
                         .with(&T::d2d, source.d2d.flat()),
                     s);
  };
  // Starting from a filled object with other numbers makes leftovers visible. After the refusal it
  // must equal the default object, so the old contents are gone and none of the given fields were
  // stored.
  KRTtestclass o = full_object(5);
  create(o, KRTspectra{}, status);
  EXPECT_EQ(printed(), Lines{E("KRTspectra failure, all nested objects MUST be initialised (KRFcreate_testclass)")});
  expect_same(o, KRTtestclass{});

  KRTstatus s;
  create(o, source.spectra, s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  KRTtestclass want = full_object();
  // The base part is not among the given fields. The result therefore has the default entry name
  // and not the source's "full", and just its valid flag is raised.
  want.base = KRTbase{};
  want.base.valid = true;
  expect_same(o, want);
}

// Fields that are absent in the reference are skipped, so the object keeps its own. Fields without
// an absent state, such as val or label, are taken over.
TEST_F(Testclass, SetFromAReferenceLeavesWhatTheReferenceLacks) {
  KRTtestclass reference = full_object();
  reference.val_array.nullify();
  reference.int_arr.nullify();
  reference.cell_string.release();
  reference.d2d.release();
  // Scale 2 sets the numbers apart: val is 3 against the reference's 1.5, nx is 6 against 3, and
  // the last of int_static is 8 against 4. The object's own three values and three rows still
  // match, so the check passes.
  KRTtestclass o = full_object(2, "own");
  KRFset_fields(o, status, {}, &reference);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  // The expected object starts as the object's own and takes the plain fields of the reference.
  // Spectra and xhist need no line here, since full_object gives them the same contents at either
  // scale.
  KRTtestclass want = full_object(2, "own");
  want.val = reference.val;
  want.nx = reference.nx;
  want.val_static = reference.val_static;
  want.int_static = reference.int_static;
  want.label = reference.label;
  expect_same(o, want);
}

TEST_F(Testclass, SetGivenTheObjectsOwnListsKeepsThem) {
  KRTtestclass o = full_object();
  using T = KRTtestclass;
  // The given spans look into the very lists that are to be set. The set must not release or
  // resize a list before it has read the span, or the contents would be lost.
  KRFset_fields(o, status, Given<T>().with(&T::cell_string, o.cell_string.flat()).with(&T::d2d, o.d2d.flat()));
  EXPECT_FALSE(failed(status)) << standin::take_output();
  expect_same(o, full_object());
}

TEST_F(Testclass, CreateTestsTheSpectraAlone) {
  KRTtestclass o;
  const KRTspectra spectra = test::two_spectra();
  // Two default datasets, whose valid flags are false. The create accepts them and copies them
  // with the flag as it is; val_array and int_arr are both absent, so the class check passes too.
  const std::vector<KRTdataset_2d> not_valid(2);
  using T = KRTtestclass;
  KRFcreate_fields(o, Given<T>().with(&T::spectra, spectra).with(&T::d2d, not_valid), status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  EXPECT_TRUE(o.base.valid);
  // The size is asserted and not just expected, because the next line indexes the list and must
  // not run on an empty one.
  ASSERT_EQ(o.d2d.size(), 2);
  EXPECT_FALSE(o.d2d(0).base.valid);
}

TEST_F(Testclass, DestroyReleasesTheArraysAndKeepsThePlainValues) {
  KRTtestclass o = full_object();
  KRFdestroy(o, status);
  EXPECT_FALSE(o.base.valid);
  EXPECT_FALSE(o.val_array.associated());
  EXPECT_FALSE(o.int_arr.associated());
  EXPECT_FALSE(o.xhist);
  EXPECT_FALSE(o.spectra.base.valid);
  EXPECT_FALSE(o.spectra.spec_no.associated());
  EXPECT_FALSE(o.cell_string.allocated());
  EXPECT_FALSE(o.d2d.allocated());
  // The plain values are those full_object gives at scale 1. Destroy drops what is allocated and
  // clears the flags, but it does not return the object to the default image.
  EXPECT_EQ(o.val, 1.5);
  EXPECT_EQ(o.nx, 3);
  EXPECT_EQ(o.val_static, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(o.label, "left");

  // Nested parts that are not valid are left as they are.
  KRTtestclass partly = full_object();
  // The spectra is now marked not valid, and so is one dataset of the two. This tests what destroy
  // does with nested parts it does not take for live objects.
  partly.spectra.base.valid = false;
  partly.d2d(1).base.valid = false;
  KRFdestroy(partly, status);
  EXPECT_FALSE(partly.base.valid);
  EXPECT_TRUE(partly.spectra.spec_no.associated());
  // One dataset that is not valid keeps the whole list: it is still allocated, and even its first
  // element, which is valid, has not been destroyed.
  ASSERT_EQ(partly.d2d.size(), 2);
  EXPECT_TRUE(partly.d2d(0).base.valid);
  EXPECT_FALSE(failed(status));
}

TEST_F(Testclass, GetCopiesIntoTheCallersOutputs) {
  const KRTtestclass o = full_object();
  double val = 0;
  std::array<std::int32_t, 4> int_static{};
  // The caller's arrays already have the object's sizes, 3 values and 3 x 2 integers. This getter
  // copies into them and does not resize; a wrong size is refused further down.
  Doubles values(3);
  Ints integers(6);
  KRTspectra spectra;
  char label[6];
  PlainArray<Text256, 1> list;
  // Three entries against the object's two, filled with "old", so that the last one shows whether
  // the getter blanks the rest of a longer list.
  list.allocate({3});
  std::fill(list.flat().begin(), list.flat().end(), Text256("old"));
  KRTtestclass copy;
  using T = KRTtestclass;
  KRFget_fields(o, status,
                Wanted<T>()
                    .with(&T::val, &val)
                    .with(&T::int_static, &int_static)
                    .with(&T::val_array, std::span<double>(values))
                    .with(&T::int_arr, Grid<std::int32_t, 2>(integers.data(), {3, 2}))
                    .with(&T::spectra, &spectra)
                    .with(&T::label, std::span<char>(label))
                    .with(&T::cell_string, &list)
                    .whole(&copy));
  EXPECT_FALSE(failed(status)) << standin::take_output();
  EXPECT_EQ(val, 1.5);
  EXPECT_EQ(int_static, o.int_static);
  EXPECT_EQ(values, (Doubles{1, 2, 3}));
  EXPECT_EQ(integers, (Ints{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ints_of(spectra.det_no), (Ints{1, 2, 3}));
  // The buffer gets no terminating zero: "left" is padded with two blanks to the full six
  // characters. The string must therefore be built with an explicit length.
  EXPECT_EQ(std::string(label, 6), "left  ");
  EXPECT_EQ(list(0), "first");
  EXPECT_EQ(list(1), "second");
  EXPECT_TRUE(list(2).blank()) << "past the object's list";
  expect_same(copy, o);

  // Arrays of another shape, or another number of datasets, are refused and filled.
  Doubles two(2, 5);
  PlainArray<KRTdataset_2d, 1> one;
  one.allocate({1});
  KRTstatus s;
  // Two requests fail in one call and both are reported, so the first refusal does not end the
  // getter. The 5s in two must turn into NaN, which shows that a refused array is overwritten and
  // not left alone.
  KRFget_fields(o, s, Wanted<T>().with(&T::val_array, std::span<double>(two)).with(&T::d2d, &one));
  EXPECT_EQ(printed(), (Lines{E("supplied array must be correct length to receivearray (KRFget_real)"),
                              E("original and copy array of structures must be of same length (KRFcopy)")}));
  EXPECT_TRUE(std::isnan(two[0]) && std::isnan(two[1]));
}

TEST_F(Testclass, GetAllocSizesTheOutputsToTheObject) {
  const KRTtestclass o = full_object();
  std::array<double, 3> val_static{};
  std::array<std::int32_t, 4> int_static{};
  PlainArray<double, 1> val_array;
  PlainArray<std::int32_t, 2> int_arr;
  PlainArray<Text256, 1> cell_string;
  PlainArray<KRTdataset_2d, 1> d2d;
  // A 1 x 1 array is allocated beforehand while the others start empty. The getter must replace it
  // by one of 3 x 2 and not refuse it for its size.
  int_arr.allocate({1, 1});
  using T = KRTtestclass;
  KRFget_alloc_fields(o, status,
                      WantedAlloc<T>()
                          .with(&T::val_static, &val_static)
                          .with(&T::int_static, &int_static)
                          .with(&T::val_array, &val_array)
                          .with(&T::int_arr, &int_arr)
                          .with(&T::cell_string, &cell_string)
                          .with(&T::d2d, &d2d));
  EXPECT_FALSE(failed(status)) << standin::take_output();
  EXPECT_EQ(val_static, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(int_static, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Doubles(val_array.flat().begin(), val_array.flat().end()), (Doubles{1, 2, 3}));
  EXPECT_EQ(int_arr.extents(), (std::array<Index, 2>{3, 2}));
  EXPECT_EQ(Ints(int_arr.flat().begin(), int_arr.flat().end()), (Ints{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(texts_of(cell_string), (Texts{"first", "second"}));
  ASSERT_EQ(d2d.size(), 2);
  EXPECT_TRUE(d2d(1).base.valid);
  // The second dataset was built with the signal {3, 4}, so its second x bin holds 4.
  EXPECT_EQ(d2d(1).signal(1, 0), 4);
}

TEST_F(Testclass, GetPtrRefersToTheObjectsOwnStorage) {
  KRTtestclass o = full_object();
  // A structured binding needs exactly as many names as the returned type has members, in their
  // order, so a new field of the class must be added here too. The const applies to the result as
  // a whole; the writes below still reach the object.
  const auto& [val, nx, val_static, int_static, val_array, int_arr, spectra, xhist, label, cell_string, d2d] =
      KRFget_ptr_fields(o);
  val_array[0] = 42;
  int_arr(2, 1) = 42;
  spectra.ndet(0) = 42;
  EXPECT_EQ(o.val_array(0), 42);
  EXPECT_EQ(o.int_arr(2, 1), 42);
  EXPECT_EQ(o.spectra.ndet(0), 42);
}

TEST_F(Testclass, FieldsAreSetAndGotByNameAtEveryDepth) {
  KRTtestclass o = full_object();
  KRFset_by_name(o, "val", KRFwrap(2.5), status);
  // The explicit type makes this an integer value, as nx is a 32-bit integer, while the plain 2.5
  // above is a double.
  KRFset_by_name(o, "nx", KRFwrap(std::int32_t{7}), status);
  KRFset_by_name(o, "xhist", KRFwrap(true), status);
  KRFset_by_name(o, "label", KRFwrap(std::string_view("named")), status);
  EXPECT_EQ(o.val, 2.5);
  EXPECT_EQ(o.nx, 7);
  EXPECT_TRUE(o.xhist);
  EXPECT_EQ(o.label, "named");
  // det_no lies in the nested spectra.
  KRTwrapped got;
  // The caller gives the bare field name without a path, and the search goes down into nested
  // objects.
  KRFget_by_name(o, "det_no", got, status);
  Ints det_no(3);
  KRFunwrap(got, Grid<std::int32_t, 1>(det_no.data(), {3}), status);
  EXPECT_EQ(det_no, (Ints{1, 2, 3}));
  EXPECT_FALSE(failed(status)) << standin::take_output();
}

TEST_F(Testclass, TheMatlabClassHoldsTheDefaultImage) {
  // The generated text is searched for whole lines with their indentation and line end, so a
  // change in layout fails as well. The values are those of the default object, not those KRFinit
  // leaves.
  const std::string text = matlab_classdef<KRTtestclass>();
  for (const char* line : {"    val = 0;\n", "    nx = int32(0);\n", "    val_static = [0 0 0];\n",
                           "    int_static = zeros(1, 4, 'int32');\n", "    label = 'x-label';\n",
                           "      obj.spectra = KRTspectra();\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

// The sum

struct Sum {
  // The operands have scales 1 and 2, so most summed numbers are 3 times those of the first
  // operand. A test changes the members it is about and then calls run.
  KRTtestclass a = full_object(1, "left");
  KRTtestclass b = full_object(2, "right");
  Doubles v{10, 20, 30};
  KRTtestclass result;
  KRTstatus status;
  // Three texts against the two of the first operand make the joined list, of five, show both the
  // order and the unequal lengths.
  Sum() { b.cell_string = test::texts({"x", "y", "z"}); }
  void run() { KRFplus_testclass(result, a, b, test::grid_of(v).vec(), status); }
};

TEST_F(Testclass, PlusSumsEveryFieldAndTakesTheFirstOperandsSpectra) {
  Sum s;
  s.a.base.entry_name = "first";
  // Only the second operand's detector counts change, so the {1, 2} expected below can have come
  // from the first operand alone.
  s.b.spectra.ndet = test::int_vector({7, 7});
  s.run();
  EXPECT_FALSE(failed(s.status)) << standin::take_output();
  const KRTtestclass& r = s.result;
  EXPECT_TRUE(r.base.valid);
  EXPECT_EQ(r.base.entry_name, "unknown");
  // 1.5 from the first operand and 3 from the second; nx is 3 + 6 in the same way.
  EXPECT_EQ(r.val, 4.5);
  EXPECT_EQ(r.nx, 9);
  EXPECT_EQ(r.val_static, (std::array<double, 3>{3, 6, 9}));
  // Just the last element depends on the scale, so the sums are 1 + 1, 2 + 2, 3 + 3 and 4 + 8.
  EXPECT_EQ(r.int_static, (std::array<std::int32_t, 4>{2, 4, 6, 12}));
  // The vector goes into this field on top of both operands: 1 + 2 + 10 = 13, 2 + 4 + 20 = 26 and
  // 3 + 6 + 30 = 39.
  EXPECT_EQ(values_of(r.val_array), (Doubles{13, 26, 39}));
  EXPECT_EQ(r.int_arr.extents(), (std::array<Index, 2>{3, 2}));
  EXPECT_EQ(ints_of(r.int_arr), (Ints{2, 4, 6, 8, 10, 18}));
  EXPECT_NE(KRFmemory_lookup(r.val_array, false, false).mx_array, nullptr) << "MATLAB-backed";
  EXPECT_TRUE(r.spectra.base.valid);
  EXPECT_EQ(ints_of(r.spectra.ndet), (Ints{1, 2}));
  EXPECT_TRUE(r.xhist);
  EXPECT_EQ(r.label, "left right");
  EXPECT_EQ(texts_of(r.cell_string), (Texts{"first", "second", "x", "y", "z"}));
  ASSERT_EQ(r.d2d.size(), 2);
  for (Index i = 0; i < 2; ++i) EXPECT_TRUE(r.d2d(i).base.valid) << i;
  EXPECT_EQ(Doubles(r.d2d(1).signal.flat().begin(), r.d2d(1).signal.flat().end()), (Doubles{9, 12}));
  // Errors add in quadrature: 0.5 in both operands gives the root of 0.25 + 0.25, about 0.707, and
  // not 1.
  EXPECT_TRUE(test::near(r.d2d(1).error(0, 0), std::sqrt(0.5 * 0.5 * 2)));
}

TEST_F(Testclass, PlusJoinsTheLabelsTrimmedWithOneBlank) {
  struct Case {
    const char* a;
    const char* b;
    const char* joined;
  };
  // Outer blanks go before the join, so exactly one blank stands between the parts. In the last
  // row 20 letters, the blank and 20 letters make 41 characters, and the label keeps the first 32:
  // 20 + 1 + 11.
  for (const Case c : {Case{"left", "right", "left right"}, {"   left  ", " right", "left right"},
                       {"x-label", "x-label", "x-label x-label"},
                       {"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb", "aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbb"}}) {
    Sum s;
    s.a.label = c.a;
    s.b.label = c.b;
    s.run();
    EXPECT_EQ(std::string(s.result.label.view()), Text32(c.joined).view()) << c.a << " + " << c.b;
  }
}

// The sum stops at the first mismatch and leaves the fields done so far. The two flags record how
// far it came: the shapes of the arrays are tested first, then the length of the vector, then the
// number of datasets.
TEST_F(Testclass, PlusRefusesOperandsOfOtherSizes) {
  struct Case {
    const char* what;
    std::function<void(Sum&)> change;
    const char* message;
    bool int_arr_summed;
    bool lists_joined;
  };
  // The transposed int_arr has six elements like the other, so this row shows that the extents are
  // compared and not the total size. The vector is tried both too short and too long, as either
  // must be refused.
  const Case cases[] = {
      {"val_array of b shorter", [](Sum& s) { s.b.val_array = test::real_vector({1, 2}); },
       "val_array elements not commensurate in operation (KRFplus_testclass)", false, false},
      {"int_arr of b transposed", [](Sum& s) { s.b.int_arr = test::int_matrix(2, 3, Ints(6, 1)); },
       "int_arr elements not commensurate in operation (KRFplus_testclass)", false, false},
      {"int_arr of b absent", [](Sum& s) { s.b.int_arr.nullify(); },
       "int_arr elements not commensurate in operation (KRFplus_testclass)", false, false},
      {"v one short", [](Sum& s) { s.v.pop_back(); }, "array not commensurate with val_array (KRFplus_testclass)", true,
       false},
      {"v one long", [](Sum& s) { s.v.push_back(1); }, "array not commensurate with val_array (KRFplus_testclass)", true,
       false},
      {"b holds one dataset", [](Sum& s) { s.b.d2d.allocate({1}); s.b.d2d(0) = test::small_dataset({1, 1}, {1, 1}); },
       "d2d failure in operation (KRFplus_testclass)", true, true},
  };
  for (const Case& c : cases) {
    Sum s;
    c.change(s);
    s.run();
    EXPECT_EQ(printed(), Lines{E(c.message)}) << c.what;
    const KRTtestclass& r = s.result;
    EXPECT_FALSE(r.base.valid) << c.what;
    // val is summed before any of the tests, so it holds 1.5 + 3 in every row.
    EXPECT_EQ(r.val, 4.5) << c.what;
    // The result's int_arr has its full size even when the sum was refused before it was filled.
    // Its contents are therefore compared only in the rows where it was summed.
    EXPECT_EQ(r.int_arr.size(), 6) << c.what;
    if (c.int_arr_summed) {
      EXPECT_EQ(ints_of(r.int_arr), (Ints{2, 4, 6, 8, 10, 18})) << c.what;
    }
    EXPECT_EQ(r.cell_string.allocated(), c.lists_joined) << c.what;
    // Texts and label are joined together, after the vector's length has been accepted. Before
    // that the label is still the one of the default object.
    EXPECT_EQ(r.label, c.lists_joined ? "left right" : "x-label") << c.what;
    EXPECT_FALSE(r.d2d.allocated()) << c.what;
  }
}

TEST_F(Testclass, PlusOfDatasetsThatDoNotCombineKeepsTheLaterOnesDefault) {
  Sum s;
  KRTstatus ds;
  // The x values end in 3 where the first operand's end in 2. Both have three, so the mismatch
  // lies in a value and not in the count.
  const Doubles x{0, 1, 3}, y{5}, signal{1, 1};
  KRFcreatexyze_dataset_2d(s.b.d2d(0), test::grid_of(x), test::grid_of(y), Grid<const double, 2>(signal.data(), {2, 1}),
                           Grid<const double, 2>(signal.data(), {2, 1}), ds);
  s.run();
  EXPECT_EQ(printed(), Lines{E("x array elements incompatible(setup_binary_op_dataset_2d)")});
  EXPECT_TRUE(failed(s.status));
  // The result is still marked valid; the gateway's status test catches the error.
  EXPECT_TRUE(s.result.base.valid);
  ASSERT_EQ(s.result.d2d.size(), 2);
  EXPECT_FALSE(s.result.d2d(0).base.valid);
  // The second pair of datasets would combine on its own. It stays at the default because the
  // first pair has already failed, and that is also why just one error is printed.
  EXPECT_FALSE(s.result.d2d(1).base.valid);
}

TEST_F(Testclass, PlusOfOperandsWithoutDatasetsOrValidSpectra) {
  Sum s;
  // Without datasets on either side the counts agree, 0 and 0, so this is not the mismatch refused
  // above.
  s.a.d2d.release();
  s.b.d2d.release();
  // The flag is cleared in the first operand, since that is where the result's spectra come from.
  // The sum accepts a spectra that is not valid, whereas the create refuses one.
  s.a.spectra.base.valid = false;
  s.run();
  EXPECT_FALSE(failed(s.status)) << standin::take_output();
  EXPECT_TRUE(s.result.base.valid);
  EXPECT_EQ(s.result.d2d.size(), 0);
  EXPECT_FALSE(s.result.spectra.base.valid);
  EXPECT_FALSE(s.result.spectra.spec_no.associated()) << "an invalid spectra's arrays are not copied";
}

// Display and NeXus files

TEST_F(Testclass, DisplayShowsTheTopLevelFields) {
  KRTtestclass o = full_object();
  KRFdisplay(o, status);
  const Lines shown = printed();
  // Asserted first, because the next line takes the first three lines by iterator and would run
  // past the end of a shorter output.
  ASSERT_GE(shown.size(), 12u);
  EXPECT_EQ(Lines(shown.begin(), shown.begin() + 3), (Lines{" KRTtestclass", "- base = KRTbase", "- val =  1.50"}));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "- label = 'left'"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "- spectra = KRTspectra"), shown.end());
  EXPECT_FALSE(failed(status));
}

class TestclassFile : public Testclass {
 protected:
  test::ScratchFolder scratch_{"testclass"};
  [[nodiscard]] std::string path() const { return scratch_.path("testclass.nxs"); }
};

TEST_F(TestclassFile, AFullObjectReadsBackEqualFromItsGroups) {
  KRTtestclass out = full_object();
  KRTfileio f;
  KRFfile_open(f, path(), kFileCreate, status);
  Text256 entry;  // blank: the short class name
  KRFfile_write(out, f, entry, status);
  KRFfile_close(f, status);
  ASSERT_FALSE(failed(status)) << standin::take_output();
  // The write puts the name it chose into entry, and the read below uses that same variable to
  // find the object again.
  EXPECT_EQ(entry, "testclass");

  KRFfile_open(f, path(), kFileRead, status);
  KRTtestclass in;
  KRFfile_read(in, f, entry, status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  expect_same(in, out);

  // One group for the object; inside it the base part, the spectra and one group per dataset.
  KRBfileOpenGroup(f, "testclass", "KRTtestclass");
  for (const char* group : {"base", "spectra", "d2d_00001", "d2d_00002"}) {
    Text256 cls;
    // The flag starts at the opposite of what is expected, false here and true in the search for
    // "d2d" below, so a call that left it untouched would fail the test.
    bool found = false;
    KRBfindGroup(f, group, cls, found, status);
    EXPECT_TRUE(found) << group;
  }
  Text256 cls;
  bool found = true;
  KRBfindGroup(f, "d2d", cls, found, status);
  EXPECT_FALSE(found) << "no group for the array as a whole";
  KRBfileCloseGroup(f, "testclass");
  KRFfile_close(f, status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
}

}  // namespace
}  // namespace vx
