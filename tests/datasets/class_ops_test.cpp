// The standard routines of the class template on axes, values with errors and their arrays: copy,
// destroy, allocation, create and check of arrays, and the display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/axis.hpp"
#include "datasets/datum.hpp"
#include "datasets/datum_array.hpp"
#include "standin_fixture.hpp"
#include "dataset_support.hpp"
#include "support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::grid_of;
using test::lines_of;
using test::Lines;
using test::printed;
using test::texts_of;
using test::Texts;
using test::values_of;

class ClassOps : public testing::StandinTest {
 protected:
  KRTstatus status;

  static KRTaxis energy_axis() {
    KRTaxis a = test::axis_of({"Energy", "transfer"}, "meV", "$w");
    a.base.entry_name = "energy";
    return a;
  }
  static KRTdatum_array datum_array(const Doubles& signal, const Doubles& error, const char* name) {
    return test::datum_array_of(signal, error, name);
  }
};

TEST_F(ClassOps, CopyOfAValidAxisIsComplete) {
  const KRTaxis src = energy_axis();
  KRTaxis dst;
  KRFcopy(src, dst, status);
  EXPECT_EQ(texts_of(dst.caption), (Texts{"Energy", "transfer"}));
  EXPECT_EQ(dst.units, "meV");
  EXPECT_EQ(dst.code, "$w");
  EXPECT_EQ(dst.base.entry_name, "energy");
  EXPECT_TRUE(dst.base.valid);

  // A source without caption lines leaves the copy without them too.
  KRTaxis bare = energy_axis();
  bare.caption.release();
  KRFcopy(bare, dst, status);
  EXPECT_FALSE(dst.caption.allocated());
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(ClassOps, CopyOfAnInvalidAxisTakesOnlyTheBasePart) {
  KRTaxis src;
  KRFcreate_code_axis(src, "$t", status);
  src.base.valid = false;
  src.base.entry_name = "source";
  KRTaxis dst = energy_axis();
  KRFcopy(src, dst, status);
  EXPECT_EQ(texts_of(dst.caption), (Texts{"Energy", "transfer"}));
  EXPECT_EQ(dst.units, "meV");
  EXPECT_EQ(dst.base.entry_name, "source");
  EXPECT_FALSE(dst.base.valid);
  EXPECT_FALSE(failed(status));
}

TEST_F(ClassOps, DestroyOfAnAxisReleasesTheCaptionOnly) {
  KRTaxis a = energy_axis();
  KRFdestroy(a, status);
  EXPECT_FALSE(a.base.valid);
  EXPECT_FALSE(a.caption.allocated());
  EXPECT_EQ(a.units, "meV");
  EXPECT_EQ(a.code, "$w");
  EXPECT_EQ(a.base.initialised, kInitialisedMarker);
  // The destroyed axis can be set again once marked valid.
  KRFmark_valid(a);
  KRFset_fields(a, status, Given<KRTaxis>().with(&KRTaxis::units, "eV"));
  EXPECT_EQ(a.units, "eV");
  EXPECT_FALSE(failed(status));
}

TEST_F(ClassOps, AllocatedAxesAreDefaultAndNotValid) {
  PlainArray<KRTaxis, 1> axes;
  KRFalloc(axes, 2, status);
  ASSERT_EQ(axes.size(), 2);
  for (const KRTaxis& a : axes.flat()) {
    EXPECT_FALSE(a.base.valid);
    EXPECT_FALSE(a.caption.allocated());
    EXPECT_TRUE(a.units.blank());
    EXPECT_EQ(a.base.entry_name, "unknown");
  }
  // Every axis passes the check, so create marks them all valid.
  KRFcreate_array<KRTaxis>(axes.flat(), status);
  EXPECT_TRUE(KRFvalid_array<KRTaxis>(axes.flat()));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(ClassOps, DisplayOfADefaultAxisShowsBlankUnits) {
  KRTaxis a;
  KRFdisplay(a, status);
  const std::string out = standin::take_output();
  EXPECT_EQ(out.find('\0'), std::string::npos);
  EXPECT_EQ(out, " KRTaxis\n- base = KRTbase\n- caption = <undefined>\n- units = ' '\n- code = ' '\n");
}

TEST_F(ClassOps, DatumCopyAndDisplayHaveNoBasePart) {
  const KRTdatum src{2.5, -0.1};
  KRTdatum dst{1, 1};
  KRFcopy(src, dst, status);
  EXPECT_EQ(dst.val, 2.5);
  EXPECT_EQ(dst.err, -0.1);
  KRFdisplay(dst, status);
  EXPECT_EQ(printed(), (Lines{" KRTdatum", "- val =  2.50", "- err = -.100"}));
  std::vector<KRTdatum> many(7);
  KRFdisplay_array<KRTdatum>(many, status);
  const Lines shown = printed();
  ASSERT_EQ(shown.size(), 1u + 5 * 3);
  EXPECT_EQ(shown[0], "+VEMOEXC-I, Array size > 5; only displaying first 5 entries");
  EXPECT_FALSE(failed(status));
}

TEST_F(ClassOps, CopyOfADatumArrayOwnsItsStorage) {
  const KRTdatum_array src = datum_array({1, 2}, {0.1, 0.2}, "source");
  KRTdatum_array dst = datum_array({7, 7, 7}, {7, 7, 7}, "old");
  KRFcopy(src, dst, status);
  EXPECT_EQ(values_of(dst.signal), (Doubles{1, 2}));
  EXPECT_EQ(values_of(dst.error), (Doubles{0.1, 0.2}));
  EXPECT_NE(dst.signal.data(), src.signal.data());
  EXPECT_NE(KRFmemory_lookup(dst.signal, false, false).mx_array, nullptr);
  EXPECT_EQ(dst.base.entry_name, "source");
  EXPECT_TRUE(dst.base.valid);

  EXPECT_FALSE(failed(status));

  // An absent array in the source is absent in the copy, and the copy's check sees it.
  KRTdatum_array no_error = datum_array({1}, {}, "no error");
  no_error.error.nullify();
  KRTstatus s2;
  KRFcopy(no_error, dst, s2);
  EXPECT_FALSE(dst.error.associated());
  EXPECT_EQ(values_of(dst.signal), (Doubles{1}));
  EXPECT_EQ(printed(), Lines{E("length of signal and error arrays incompatible (KRFcheck_datum_array)")});

  // An invalid source: only the base part.
  KRTdatum_array invalid = datum_array({5}, {0.5}, "invalid");
  invalid.base.valid = false;
  KRTstatus s3;
  KRFcopy(invalid, dst, s3);
  EXPECT_EQ(values_of(dst.signal), (Doubles{1}));
  EXPECT_EQ(dst.base.entry_name, "invalid");
  EXPECT_FALSE(dst.base.valid);
}

TEST_F(ClassOps, DestroyOfADatumArrayReleasesItsMatlabArrays) {
  KRTdatum_array d = datum_array({1, 2}, {0.1, 0.2}, "d");
  const long before = live();
  KRFdestroy(d, status);
  EXPECT_EQ(live(), before - 2);
  EXPECT_FALSE(d.signal.associated());
  EXPECT_FALSE(d.error.associated());
  EXPECT_FALSE(d.base.valid);
  EXPECT_FALSE(failed(status));
}

TEST_F(ClassOps, CreateArrayOfDatumArraysStopsAtTheFirstFailedCheck) {
  std::vector<KRTdatum_array> a(3);
  KRFallocDims_ext_d1(a[1].signal, 2, status);  // element 2: signal without errors
  KRFallocDims_ext_d1(a[2].signal, 1, status);  // element 3 as well
  KRFcreate_array<KRTdatum_array>(a, status);
  EXPECT_EQ(printed(), Lines{E("length of signal and error arrays incompatible (KRFcheck_datum_array)")});
  EXPECT_TRUE(a[0].base.valid);
  EXPECT_FALSE(a[1].base.valid);
  EXPECT_FALSE(a[2].base.valid);
  // The check of an array runs over every element.
  KRTstatus s2;
  KRFcheck_array<KRTdatum_array>(a, s2);
  EXPECT_EQ(printed(), (Lines{E("length of signal and error arrays incompatible (KRFcheck_datum_array)"),
                              E("length of signal and error arrays incompatible (KRFcheck_datum_array)")}));
}

}  // namespace
}  // namespace vx
