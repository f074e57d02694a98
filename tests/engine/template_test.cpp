// The standard routines of the class template, the base part's routines and the options' own.
#include <gtest/gtest.h>

#include <cmath>

#include "binding/class_template.hpp"
#include "binding/field_args.hpp"
#include "core/options.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

// Calls the class template's routines directly on C++ values, without going through the gateways,
// and checks both the results and the printed messages. The flags in base steer much of it: valid
// decides whether an element is carried over whole or by its base part alone, and the initialised
// marker is tested for its exact value. Errors stay in the status object, and a later call sees
// them, so tests that need a new start after an error make a second KRTstatus.
class Template : public testing::StandinTest {
 protected:
  KRTstatus status;
  // Sets the flag by hand, so no create or set routine has run on the object before the one being
  // tested.
  static KRToptions valid_options(bool d_int) {
    KRToptions o;
    o.base.valid = true;
    o.d_int = d_int;
    return o;
  }
};

TEST_F(Template, ValidAndInitialisedTestsOfArrays) {
  std::vector<KRToptions> none;
  // An empty array counts as neither valid nor initialised; code that loops over elements and
  // starts from true would answer the opposite.
  EXPECT_FALSE(KRFvalid_array<KRToptions>(none));
  EXPECT_FALSE(KRFinitialised_array<KRToptions>(none));
  std::vector<KRToptions> a(2);
  EXPECT_TRUE(KRFinitialised_array<KRToptions>(a));
  a[0].base.valid = true;
  EXPECT_FALSE(KRFvalid_array<KRToptions>(a));
  a[1].base.valid = true;
  EXPECT_TRUE(KRFvalid_array<KRToptions>(a));
  // The marker is compared for equality, so a value one higher already makes the whole array count
  // as not initialised.
  a[0].base.initialised = kInitialisedMarker + 1;
  EXPECT_FALSE(KRFinitialised_array<KRToptions>(a));
}

TEST_F(Template, ReallocKeepsValidElementsWholeAndOthersByTheirBase) {
  PlainArray<KRToptions, 1> a;
  KRFalloc(a, 3, status);
  a(0) = valid_options(true);
  a(1).d_int = true;  // not valid: only its base part carries over
  a(1).base.entry_name = "second";
  // Growing from 3 to 5 with preserve: element 0 is valid and comes whole, element 1 keeps its
  // entry name but loses d_int, and element 4 is new and not valid.
  KRFrealloc(a, 5, true, status);
  ASSERT_EQ(a.size(), 5);
  EXPECT_TRUE(a(0).base.valid && a(0).d_int);
  EXPECT_FALSE(a(1).d_int);
  EXPECT_EQ(a(1).base.entry_name, "second");
  EXPECT_FALSE(a(4).base.valid);
  KRFrealloc(a, 5, false, status);  // same length without preserve: destroyed in place
  EXPECT_FALSE(a(0).base.valid);
  // Destroying in place clears valid but leaves d_int as it was, so the other fields mean nothing
  // until valid has been looked at.
  EXPECT_TRUE(a(0).d_int);
  // A negative length gives an allocated array of size 0, without an error.
  KRFalloc(a, -2, status);
  EXPECT_TRUE(a.allocated());
  EXPECT_EQ(a.size(), 0);
  EXPECT_FALSE(failed(status));
}

TEST_F(Template, CopyFromAnInvalidSourceTakesOnlyTheBase) {
  KRToptions src;
  src.base.entry_name = "from";
  src.ei = true;
  KRToptions dst = valid_options(true);
  // The base part always comes over, so dst takes the source's name and also its valid = false.
  // The remaining fields are left alone: ei does not arrive, and d_int keeps the true it had
  // before.
  KRFcopy(src, dst, status);
  EXPECT_EQ(dst.base.entry_name, "from");
  EXPECT_FALSE(dst.base.valid);
  EXPECT_FALSE(dst.ei);
  EXPECT_TRUE(dst.d_int);
  // A valid source while the status already holds an error: only the base part comes.
  KRToptions src2 = valid_options(false);
  src2.bgrd = true;
  KRToptions dst2;
  add_error(status, "earlier failure");
  KRFcopy(src2, dst2, status);
  // valid belongs to the base part and so arrives even though the other fields were skipped: dst2
  // says valid while bgrd still has its default.
  EXPECT_TRUE(dst2.base.valid);
  EXPECT_FALSE(dst2.bgrd);
}

TEST_F(Template, CopyArrayRefusesDifferentLengths) {
  std::vector<KRToptions> a(2), b(3);
  b[0].bgrd = true;
  KRFcopy_array<KRToptions>(a, b, status);
  EXPECT_TRUE(failed(status));
  // The lengths are compared before anything is copied, so b keeps its own value.
  EXPECT_TRUE(b[0].bgrd);
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-E, original and copy array of structures must be of same length (KRFcopy)\n");
}

TEST_F(Template, DisplayOfAnArrayShowsAtMostFive) {
  std::vector<KRToptions> five(5), six(6), none;
  KRFdisplay_array<KRToptions>(none, status);
  EXPECT_EQ(standin::take_output(), "");
  KRFdisplay_array<KRToptions>(five, status);
  const std::string shown = standin::take_output();
  EXPECT_EQ(shown.find("Array size"), std::string::npos);
  KRFdisplay_array<KRToptions>(six, status);
  // Six elements print the notice and then exactly the text of five. The notice is information
  // only, so the status does not count as failed.
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-I, Array size > 5; only displaying first 5 entries\n" + shown);
  EXPECT_FALSE(failed(status));
}

TEST_F(Template, SetOptionsFollowsTheReferenceThenTheValues) {
  KRToptions ref = valid_options(true);
  KRToptions o;
  const auto values = Given<KRToptions>().with(&KRToptions::bgrd, true);
  // The reference is applied first and the values on top: valid and d_int come from ref, bgrd from
  // values, and d_axis, given by neither, stays false.
  KRFset_fields(o, status, values, &ref);
  EXPECT_TRUE(o.base.valid && o.d_int && o.bgrd);
  EXPECT_FALSE(o.d_axis);
  KRToptions fresh;
  // Without a reference the object itself has to be valid already. This one is not, so the call is
  // refused before bgrd is set.
  KRFset_fields(fresh, status, values);
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-E, Set can only be called on an initialised object (KRFset_options)\n");
  EXPECT_FALSE(fresh.bgrd);
  KRTstatus s2;
  KRToptions bad_ref;
  KRFset_fields(fresh, s2, {}, &bad_ref);
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, Reference object MUST be initialised (KRFset_options)\n");
  EXPECT_FALSE(fresh.base.valid);
}

TEST_F(Template, CreateOptionsWithOneSwitch) {
  KRToptions o;
  o.bgrd = true;
  KRFcreate_fields(o, Given<KRToptions>().with(&KRToptions::ei, true), status);
  EXPECT_TRUE(o.base.valid && o.ei);
  // create starts from the defaults, so the bgrd set beforehand is lost and only the switch given
  // is on. The set routine, by contrast, keeps what the object or reference had.
  EXPECT_FALSE(o.bgrd);
}

TEST_F(Template, PresentAnswersAsTheTableSays) {
  KRToptions all_false;
  KRToptions ei_on;
  ei_on.ei = true;
  ei_on.d_int = true;
  OptionKeywords none{}, ei{}, two{};
  ei[kEi] = true;
  two[kEi] = two[kDInt] = true;
  struct Case {
    const KRToptions* options;
    OptionKeywords keywords;
    bool expected;
  } cases[] = {
      {nullptr, none, false}, {&all_false, none, false}, {nullptr, ei, true},
      {&all_false, ei, false}, {&ei_on, ei, true},       {&ei_on, two, false},
  };
  // With null options one keyword is enough for true; with options given, the answer is the value
  // of the field the keyword names.
  for (const Case& c : cases) EXPECT_EQ(KRFpresent(c.options, c.keywords), c.expected);
  // Only the case with two keywords prints. Both fields are true in ei_on, so its false comes from
  // the number of keywords and not from the options.
  EXPECT_EQ(standin::take_output(), "KRFpresent called with too many arguments\n");
}

TEST_F(Template, BaseSetAndGet) {
  KRTbase b;
  KRTbase ref;
  ref.valid = true;
  ref.entry_name = "ref";
  // The explicit valid = false wins over the true in the reference, while the name, not given, is
  // taken from it.
  KRFset_base(b, status, {.valid = false, .reference = &ref});
  EXPECT_EQ(b.entry_name, "ref");
  EXPECT_FALSE(b.valid);
  // A name of 300 characters is cut to the 256 that the field holds.
  KRFset_base(b, status, {.entry_name = std::string(300, 'e')});
  EXPECT_EQ(b.entry_name.trimmed().size(), 256u);
  KRTbase whole;
  Text256 name;
  KRFget_base(b, status, &name, nullptr, nullptr, &whole);
  EXPECT_EQ(whole.entry_name, b.entry_name);
  EXPECT_EQ(name, b.entry_name);
}

TEST_F(Template, ArrayGettersRefuseOtherShapes) {
  PtrArray<std::int32_t, 1> c1;
  KRFallocDims(c1, {4}, status);
  std::vector<std::int32_t> five(5, 7);
  Grid<std::int32_t, 1> t1(five.data(), {5});
  // A target of the wrong length is not left as it was: its sevens are replaced by zeros, so old
  // values cannot pass for a result.
  KRFget_integer<1>(c1, &t1, status);
  EXPECT_EQ(five, std::vector<std::int32_t>(5, 0));
  PtrArray<double, 2> c2;
  KRFallocDims(c2, {2, 3}, status);
  std::vector<double> six(6, 1.0);
  Grid<double, 2> t2(six.data(), {3, 2});
  // Both shapes hold six numbers, 2 by 3 against 3 by 2, so it is the extents that are compared
  // and not the total. A refused real target is filled with NaN.
  KRFget_real<2>(c2, &t2, status);
  for (double v : six) EXPECT_TRUE(std::isnan(v));
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-E, supplied array must be correct length to receivearray (KRFget_integer)\n"
            "+VEMOEXC-E, supplied array must be correct shape to receivearray (KRFget_real)\n");
  KRTstatus s2;
  KRFget_integer<1>(c1, nullptr, s2);  // no target: nothing
  EXPECT_FALSE(failed(s2));
}

TEST_F(Template, ArraySettersKeepStorageOfTheSameExtents) {
  PtrArray<double, 1> c;
  KRFallocDims(c, {3}, status);
  double* before = c.data();
  std::vector<double> src{4, 5, 6};
  const Grid<const double, 1> g(src.data(), {3});
  // With equal extents the values are written into the existing storage, so a pointer taken
  // earlier still sees the data.
  KRFset_real<1>(c, &g, status);
  EXPECT_EQ(c.data(), before);
  EXPECT_EQ(c(2), 6.0);
  const Grid<const double, 1> empty(nullptr, {0});
  // An empty source is not the same as none: the component becomes an associated array of size 0.
  KRFset_real<1>(c, &empty, status);
  EXPECT_TRUE(c.associated());
  EXPECT_EQ(c.size(), 0);
  EXPECT_FALSE(failed(status));
}

}  // namespace
}  // namespace vx
