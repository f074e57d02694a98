// Datasets of three and four dimensions: the 3-D check with its presence and shape tests, set with
// its refusals and reference, create, destroy and init, and NeXus files of both classes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <utility>

#include "binding/class_template.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_3d.hpp"
#include "datasets/dataset_4d.hpp"
#include "files/nexus_groups.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"
#include "dataset_support.hpp"
#include "support.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::Doubles;
using test::E;
using test::grid_of;
using test::lines_of;
using test::Lines;
using test::printed;
using test::texts_of;
using test::Texts;
using test::values_of;
using test::matlab_backed;

/// Numbered values from `start` in the given extents, as the set and create routines take them.
template <int R>
PlainArray<double, R> block(const std::array<Index, R>& extents, double start = 1) {
  // The values run on through the storage order of the array: block<3>({2, 3, 4}, 0.5) holds the
  // 24 numbers 0.5, 1.5 and so on up to 23.5.
  PlainArray<double, R> a;
  a.allocate(extents);
  std::iota(a.flat().begin(), a.flat().end(), start);
  return a;
}
// The grid refers to the storage of `a`, so the array has to stay alive for as long as the grid is
// used.
template <int R>
Grid<const double, R> view(const PlainArray<double, R>& a) {
  return a.grid();
}
// Copies the values into a vector for comparison by value. The shape is lost on the way: extents
// (2, 3, 4) and (4, 3, 2) both give 24 values, so tests compare extents separately.
template <class A>
Doubles flat_of(const A& a) {
  return Doubles(a.flat().begin(), a.flat().end());
}
// Gives n values in steps of one: count(3, 10) is 10, 11, 12.
Doubles count(std::size_t n, double start = 1) {
  Doubles v(n);
  std::iota(v.begin(), v.end(), start);
  return v;
}

/// A valid axis with one caption line and the units of the code.
KRTaxis axis_of(const char* caption, const char* code) { return test::axis_of(caption, "units", code); }

/// One axis of a dataset above two dimensions, for a create of every field.
struct AxisGiven {
  // Values and axis are held by reference and not copied, so both must still exist when
  // KRFcreate_fields reads them.
  const Doubles& values;
  const KRTaxis& axis;
  bool distribution;
};

/// The members of each axis of a dataset, in axis order.
template <class D>
struct AxisMembers;
// The primary template is only declared, so every_field does not compile for a dataset type
// without a specialisation. The three tables go together by index: entry 1 is y, y_axis and
// y_distribution. A changed order in one table would mix the axes.
template <>
struct AxisMembers<KRTdataset_3d> {
  using D = KRTdataset_3d;
  static constexpr std::array values{&D::x, &D::y, &D::z};
  static constexpr std::array axes{&D::x_axis, &D::y_axis, &D::z_axis};
  static constexpr std::array distributions{&D::x_distribution, &D::y_distribution, &D::z_distribution};
};
template <>
struct AxisMembers<KRTdataset_4d> {
  using D = KRTdataset_4d;
  static constexpr std::array values{&D::x1, &D::x2, &D::x3, &D::x4};
  static constexpr std::array axes{&D::x1_axis, &D::x2_axis, &D::x3_axis, &D::x4_axis};
  static constexpr std::array distributions{&D::x1_distribution, &D::x2_distribution, &D::x3_distribution,
                                            &D::x4_distribution};
};

/// Every field of a dataset given: title, signal, error, signal axis and each axis in order. What
/// it refers to must outlive the create, as temporaries of the create's own statement do.
template <class D, int R>
Given<D> every_field(auto title, const PlainArray<double, R>& signal, const PlainArray<double, R>& error,
                     const KRTaxis& s_axis, const std::array<AxisGiven, R>& axes) {
  // R follows from the signal and must match the number of axes of D. The type of the title is
  // left open because the 3-D dataset takes a list of lines and the 4-D dataset a single text.
  Given<D> g;
  g.with(&D::title, title).with(&D::signal, view(signal)).with(&D::error, view(error)).with(&D::s_axis, s_axis);
  // One index selects the member and the given axis alike, so callers have to list their axes as
  // x, y, z or as x1 to x4.
  for (std::size_t i = 0; i < axes.size(); ++i)
    g.with(AxisMembers<D>::values[i], std::span<const double>(axes[i].values))
        .with(AxisMembers<D>::axes[i], axes[i].axis)
        .with(AxisMembers<D>::distributions[i], axes[i].distribution);
  return g;
}

// Messages are compared character by character, including the two blanks before the bracket. This
// one also ends in a blank, which is why the tests pass it through line() and the others straight
// through E().
const std::string kIncompatible = "signal and error data incompatible  (KRFcheck_dataset_3d) ";
const std::string kAlongX = "neither histogram or point data defined along x-axis (KRFcheck_dataset_3d)";
const std::string kAlongY = "neither histogram or point data defined along y-axis (KRFcheck_dataset_3d)";
const std::string kAlongZ = "neither histogram or point data defined along z-axis (KRFcheck_dataset_3d)";
const std::string kNoElement = "must have at least one element in signal array  (KRFcheck_dataset_3d)";
const std::string kAxisFailure3 = "KRTaxis failure, all nested objects MUST be initialised (KRFcreate_dataset_3d)";
const std::string kAxisFailure4 = "KRTaxis failure, all nested objects MUST be initialised (KRFcreate_dataset_4d)";

// The console shows "%" as "+".
std::string absent(const char* field) {
  return E("dataset_3d+" + std::string(field) + " must be associated with an array (KRFcheck_dataset_3d)");
}
// Already passed through E(), unlike the plain texts above, so it goes into an expected list as it
// is.
const std::string kNoTitle = E("dataset_3d+title array must be allocated (KRFcheck_dataset_3d)");

/// The console drops the trailing blank of a message.
std::string line(const std::string& text) { return E(std::string(trim_right(text))); }

// ---------------------------------------------------------------------------------------------
// Three dimensions

class Dataset3d : public testing::StandinTest {
 protected:
  // An error left in a status stops later checks and changes later creates and sets. A test
  // therefore takes a new status after each call that is expected to fail.
  KRTstatus status;

  /// A dataset holding arrays of the given shapes and one title line, not checked, not valid.
  static KRTdataset_3d shaped(std::array<std::int32_t, 3> signal, std::array<std::int32_t, 3> error,
                              std::array<std::int32_t, 3> axes) {
    // Only the shapes count here: no values are written to the arrays and the valid flag is not
    // set, because the check under test looks at presence and lengths.
    KRTstatus s;
    KRTdataset_3d d;
    d.title = lines_of({"shaped"});
    KRFallocDims(d.signal, signal, s);
    KRFallocDims(d.error, error, s);
    KRFallocDims(d.x, {axes[0]}, s);
    KRFallocDims(d.y, {axes[1]}, s);
    KRFallocDims(d.z, {axes[2]}, s);
    return d;
  }

  /// A valid dataset of signal extents (2, 3, nz): x of boundaries, y of points, z of boundaries.
  static KRTdataset_3d created(Index nz = 4, const char* title = "sample") {
    // A status of its own keeps the setup apart from the status the test passes to the calls it
    // examines.
    KRTstatus s;
    KRTdataset_3d d;
    // Signal and error differ by 0.5 at each position, so a mix-up of the two shows when values
    // are compared.
    const auto signal = block<3>({2, 3, nz}), error = block<3>({2, 3, nz}, 0.5);
    // With nz = 4, x is 10 to 12, y is 20 to 22 and z is 30 to 34. The ranges do not overlap, so
    // an axis stored in the place of another is noticed.
    const Doubles x = count(3, 10), y = count(3, 20), z = count(static_cast<std::size_t>(nz + 1), 30);
    KRFcreate_fields(
        d,
        every_field<KRTdataset_3d>(lines_of({title, "second line"}).flat(), signal, error, axis_of("counts", "$"),
                                   {{{x, axis_of("time", "$t"), true},
                                     {y, axis_of("spectrum", "$spno"), false},
                                     {z, axis_of("energy", "$e"), true}}}),
        s);
    // Has to follow the create, which resets the name to "unknown". The distinct name lets tests
    // tell a kept entry name from a default one.
    d.base.entry_name = "own";
    // Throws away what the setup printed, so that the next printed() in a test returns only the
    // output of the calls under test.
    standin::take_output();
    return d;
  }

  /// Equal in every field but the base part.
  static void expect_same_fields(const KRTdataset_3d& a, const KRTdataset_3d& b) {
    EXPECT_EQ(texts_of(a.title), texts_of(b.title));
    // Extents are compared next to the flat values because flat_of drops the shape.
    EXPECT_EQ(a.signal.extents(), b.signal.extents());
    EXPECT_EQ(flat_of(a.signal), flat_of(b.signal));
    EXPECT_EQ(a.error.extents(), b.error.extents());
    EXPECT_EQ(flat_of(a.error), flat_of(b.error));
    EXPECT_EQ(values_of(a.x), values_of(b.x));
    EXPECT_EQ(values_of(a.y), values_of(b.y));
    EXPECT_EQ(values_of(a.z), values_of(b.z));
    const std::pair<const KRTaxis*, const KRTaxis*> axes[] = {
        {&a.s_axis, &b.s_axis}, {&a.x_axis, &b.x_axis}, {&a.y_axis, &b.y_axis}, {&a.z_axis, &b.z_axis}};
    // Two axes count as the same here when caption lines, code and valid flag agree.
    for (const auto& [p, q] : axes) {
      EXPECT_EQ(texts_of(p->caption), texts_of(q->caption));
      EXPECT_EQ(p->code, q->code);
      EXPECT_EQ(p->base.valid, q->base.valid);
    }
    EXPECT_EQ(a.x_distribution, b.x_distribution);
    EXPECT_EQ(a.y_distribution, b.y_distribution);
    EXPECT_EQ(a.z_distribution, b.z_distribution);
  }

  /// The default image apart from the base part.
  static void expect_default_fields(const KRTdataset_3d& d) {
    // The valid flag of the dataset itself is left to the caller, because it differs: true after a
    // create that gave up, false after a destroy.
    EXPECT_FALSE(d.title.allocated());
    for (const auto* a : {&d.x, &d.y, &d.z}) EXPECT_FALSE(a->associated());
    EXPECT_FALSE(d.signal.associated());
    EXPECT_FALSE(d.error.associated());
    for (const KRTaxis* a : {&d.s_axis, &d.x_axis, &d.y_axis, &d.z_axis}) {
      EXPECT_FALSE(a->caption.allocated());
      EXPECT_FALSE(a->base.valid);
    }
    EXPECT_FALSE(d.x_distribution || d.y_distribution || d.z_distribution);
  }
};

// An empty `expected` also means that the check must succeed; otherwise it must fail and print
// exactly these lines in this order.
struct ShapeCase {
  const char* name;
  std::array<std::int32_t, 3> signal, error, axes;  // axes: lengths of x, y and z
  Lines expected;
};

TEST_F(Dataset3d, ShapeTestsEachReportOnTheirOwn) {
  // An axis fits an extent n with n values (points) or n + 1 values (boundaries). In
  // "every_axis_wrong" the extents are 2, 3, 4 and the lengths 1, 5, 6, so none fits. In the last
  // case an x of 2 values misses both 0 and 1. Messages come in a fixed order: no element,
  // incompatible, then x, y, z.
  const ShapeCase cases[] = {
      {"histogram_x_points_y_histogram_z", {2, 3, 4}, {2, 3, 4}, {3, 3, 5}, {}},
      {"points_everywhere", {2, 3, 4}, {2, 3, 4}, {2, 3, 4}, {}},
      {"x_two_longer", {2, 3, 4}, {2, 3, 4}, {4, 3, 4}, {E(kAlongX)}},
      {"error_one_longer_along_z", {2, 3, 4}, {2, 3, 5}, {2, 3, 4}, {line(kIncompatible)}},
      {"every_axis_wrong", {2, 3, 4}, {2, 3, 4}, {1, 5, 6}, {E(kAlongX), E(kAlongY), E(kAlongZ)}},
      // An extent of 0: the axis tests still run, and x of 0 or 1 values fits it.
      {"empty_x_extent_x_of_none", {0, 3, 4}, {0, 3, 4}, {0, 3, 4}, {E(kNoElement)}},
      {"empty_x_extent_x_of_one", {0, 3, 4}, {0, 3, 4}, {1, 4, 5}, {E(kNoElement)}},
      {"empty_and_incompatible", {0, 3, 4}, {1, 3, 4}, {2, 3, 4}, {E(kNoElement), line(kIncompatible), E(kAlongX)}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new status for each case: the error of a failing case would otherwise end the next check
    // before its shape tests.
    KRTstatus s;
    // The comma operator runs the check first and then reads the status. The extra parentheses
    // keep the macro from taking the commas as separators of its own arguments.
    EXPECT_EQ((KRFcheck(shaped(c.signal, c.error, c.axes), s), failed(s)), !c.expected.empty());
    EXPECT_EQ(printed(), c.expected);
  }
}

TEST_F(Dataset3d, PresenceTestsComeFirstAndStopTheShapeTests) {
  // With nothing present, each missing field is reported, not just the first. The list is compared
  // in order, and y comes before x.
  KRTdataset_3d none;
  EXPECT_TRUE((KRFcheck(none, status), failed(status)));
  EXPECT_EQ(printed(),
            (Lines{absent("y"), absent("x"), absent("z"), absent("signal"), absent("error"), kNoTitle}));

  // No z and no title; the x of the wrong length is not reached.
  KRTdataset_3d partial = shaped({2, 3, 4}, {2, 3, 4}, {7, 3, 4});
  // Removing z and the title leaves two presence errors. An x of 7 against an extent of 2 would
  // add kAlongX if the shape tests still ran.
  KRFdeallocDims(partial.z, status);
  partial.title.release();
  KRTstatus s;
  EXPECT_TRUE((KRFcheck(partial, s), failed(s)));
  EXPECT_EQ(printed(), (Lines{absent("z"), kNoTitle}));

  // An error from before the call also ends the check before the shape tests.
  KRTstatus earlier = test::failed_status();
  // The x of 7 is wrong here too, so the empty output shows that the old error alone ended the
  // check. The status stays failed.
  EXPECT_TRUE((KRFcheck(shaped({2, 3, 4}, {2, 3, 4}, {7, 3, 4}), earlier), failed(earlier)));
  EXPECT_EQ(printed(), Lines{});

  // A title list of no lines is allocated, and enough.
  KRTdataset_3d untitled = shaped({2, 3, 4}, {2, 3, 4}, {2, 3, 4});
  // The presence test asks whether the title is allocated, not whether it has any lines.
  untitled.title.allocate({0});
  KRTstatus ok;
  EXPECT_FALSE((KRFcheck(untitled, ok), failed(ok)));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Dataset3d, CreateMakesAValidDatasetOfMatlabBackedCopies) {
  const auto signal = block<3>({2, 3, 4}), error = block<3>({2, 3, 4}, 0.5);
  const Doubles x = count(3, 10), y = count(3, 20), z = count(5, 30);
  // Starting from a filled dataset shows that the create leaves none of the old fields behind: the
  // two title lines become one and the entry name "own" is gone.
  KRTdataset_3d d = created();  // something to replace
  KRFcreate_fields(d,
                   every_field<KRTdataset_3d>(lines_of({"new"}).flat(), signal, error, axis_of("counts", "$"),
                                              {{{x, axis_of("time", "$t"), true},
                                                {y, axis_of("spectrum", "$spno"), false},
                                                {z, axis_of("energy", "$e"), true}}}),
                   status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "unknown");  // from the default image
  EXPECT_EQ(texts_of(d.title), Texts{"new"});
  EXPECT_EQ(d.signal.extents(), (PtrArray<double, 3>::Extents{2, 3, 4}));
  EXPECT_EQ(flat_of(d.signal), flat_of(signal));
  EXPECT_EQ(flat_of(d.error), flat_of(error));
  // Equal values at a different address: the dataset owns a copy and does not point into the
  // caller's array.
  EXPECT_NE(d.signal.data(), signal.data());
  EXPECT_EQ(values_of(d.x), x);
  EXPECT_EQ(values_of(d.y), y);
  EXPECT_EQ(values_of(d.z), z);
  for (const auto* a : {&d.x, &d.y, &d.z}) EXPECT_TRUE(matlab_backed(*a));
  EXPECT_TRUE(matlab_backed(d.signal) && matlab_backed(d.error));
  EXPECT_EQ(texts_of(d.z_axis.caption), Texts{"energy"});
  EXPECT_EQ(d.y_axis.code, "$spno");
  EXPECT_TRUE(d.x_distribution);
  EXPECT_FALSE(d.y_distribution);
  EXPECT_TRUE(d.z_distribution);
}

TEST_F(Dataset3d, CreateWithAnInvalidAxisLeavesAValidDefaultImage) {
  const auto signal = block<3>({2, 3, 4});
  const Doubles x = count(3), y = count(3), z = count(5);
  KRTaxis bad = axis_of("spectrum", "$spno");
  // Only the flag is withdrawn; caption and code remain. The refusal thus rests on the valid flag
  // and not on the axis contents.
  bad.base.valid = false;
  KRTdataset_3d d = created();
  KRFcreate_fields(d,
                   every_field<KRTdataset_3d>(
                       lines_of({"new"}).flat(), signal, signal, axis_of("counts", "$"),
                       {{{x, axis_of("time", "$t"), true}, {y, bad, false}, {z, axis_of("energy", "$e"), true}}}),
                   status);
  // A single message appears, and afterwards neither the old fields nor the new title, arrays and
  // flags are present. The dataset is still marked valid, so a later set on it is accepted.
  EXPECT_EQ(printed(), Lines{E(kAxisFailure3)});
  EXPECT_TRUE(d.base.valid);
  expect_default_fields(d);

  // An error already in the status does the same, without a message of its own.
  KRTstatus earlier = test::failed_status();
  KRTdataset_3d e = created();
  // All axes are valid this time, which leaves the status as the only reason for the default
  // image.
  KRFcreate_fields(
      e,
      every_field<KRTdataset_3d>(
          lines_of({"new"}).flat(), signal, signal, axis_of("counts", "$"),
          {{{x, axis_of("time", "$t"), true}, {y, axis_of("s", "$"), false}, {z, axis_of("energy", "$e"), true}}}),
      earlier);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(e.base.valid);
  expect_default_fields(e);
}

TEST_F(Dataset3d, CreateChecksAndStaysValidWhenTheCheckFails) {
  const auto signal = block<3>({2, 3, 4}), error = block<3>({2, 3, 5});
  // Two things are wrong on purpose: x has 4 values where the extent 2 allows 2 or 3, and the
  // error has 5 along z where the signal has 4. The y of 3 and the z of 5 fit.
  const Doubles x = count(4), y = count(3), z = count(5);
  KRTdataset_3d d;
  KRFcreate_fields(d,
                   every_field<KRTdataset_3d>(
                       lines_of({"t"}).flat(), signal, error, axis_of("c", "$"),
                       {{{x, axis_of("x", "$"), false}, {y, axis_of("y", "$"), false}, {z, axis_of("z", "$"), false}}}),
                   status);
  EXPECT_EQ(printed(), (Lines{line(kIncompatible), E(kAlongX)}));
  // A failed check reports but takes nothing back: the dataset remains valid and keeps the error
  // array of the wrong shape.
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.error.extents(), (PtrArray<double, 3>::Extents{2, 3, 5}));
}

TEST_F(Dataset3d, SetIsRefusedOnAnInvalidDatasetOrReference) {
  KRTdataset_3d invalid = created();
  invalid.base.valid = false;
  // created() sets z_distribution to true, so finding it still true shows that the refusal comes
  // before any given field is stored.
  KRFset_fields(invalid, status, Given<KRTdataset_3d>().with(&KRTdataset_3d::z_distribution, false));
  EXPECT_EQ(printed(), Lines{E("Set can only be called on an initialised object (KRFset_dataset_3d)")});
  EXPECT_TRUE(invalid.z_distribution);

  KRTdataset_3d d = created(4, "kept");
  // Built with nz = 2, its z has 3 values against the 5 of `d`. The size test below would notice
  // if anything had been taken from it.
  KRTdataset_3d reference = created(2, "reference");
  reference.base.valid = false;
  KRTstatus s;
  KRFset_fields(d, s, Given<KRTdataset_3d>().with(&KRTdataset_3d::z_distribution, false), &reference);
  EXPECT_EQ(printed(), Lines{E("Reference object MUST be initialised (KRFset_dataset_3d)")});
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(texts_of(d.title), (Texts{"kept", "second line"}));
  EXPECT_EQ(d.z.size(), 5);
  EXPECT_TRUE(d.z_distribution);

  // The same refusal leaves an invalid dataset invalid.
  KRTstatus s2;
  KRFset_fields(invalid, s2, {}, &reference);
  EXPECT_FALSE(invalid.base.valid);
  // Removes the message of this refusal, so that the next comparison sees only the output of the
  // last call.
  printed();

  // An error already in the status: nothing at all happens.
  KRTstatus earlier = test::failed_status();
  // A z of 9 values would both change the size and fail the check, so an unchanged size and no
  // output mean that neither step ran.
  const Doubles z = count(9);
  // The grid is a named variable because the Given refers to the values through it until the set
  // has finished.
  const Grid<const double, 1> zg = grid_of(z);
  KRFset_fields(d, earlier, Given<KRTdataset_3d>().with(&KRTdataset_3d::z, zg.flat()));
  EXPECT_EQ(d.z.size(), 5);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Dataset3d, SetReplacesOnlyTheFieldsGivenThenChecks) {
  KRTdataset_3d d = created();
  const Doubles z_before = values_of(d.z);
  KRFset_fields(d, status, Given<KRTdataset_3d>().with(&KRTdataset_3d::z_distribution, false));
  EXPECT_FALSE(d.z_distribution);
  EXPECT_TRUE(d.x_distribution);
  EXPECT_EQ(values_of(d.z), z_before);
  EXPECT_EQ(printed(), Lines{});

  // The check runs on the result: a z too long for the signal is reported.
  const Doubles z = count(7);
  const Grid<const double, 1> zg = grid_of(z);
  KRFset_fields(d, status, Given<KRTdataset_3d>().with(&KRTdataset_3d::z, zg.flat()));
  EXPECT_EQ(values_of(d.z), z);
  EXPECT_EQ(printed(), Lines{E(kAlongZ)});

  // The check sees a dataset valid but without arrays.
  KRTdataset_3d bare;
  // The valid flag is all a set asks of its target. The flag given below is stored, and only the
  // check that follows finds the arrays missing.
  KRFmark_valid(bare);
  KRTstatus s;
  KRFset_fields(bare, s, Given<KRTdataset_3d>().with(&KRTdataset_3d::z_distribution, true));
  EXPECT_TRUE(bare.z_distribution);
  EXPECT_EQ(printed(),
            (Lines{absent("y"), absent("x"), absent("z"), absent("signal"), absent("error"), kNoTitle}));
}

TEST_F(Dataset3d, SetOfASignalKeepsItsMatlabArrayOnlyWhenTheExtentsAgree) {
  KRTdataset_3d d = created();
  // The address tells reuse from replacement: with equal extents the new values are written into
  // the existing MATLAB array, so pointers to it remain good.
  double* const old = d.signal.data();
  const auto same = block<3>({2, 3, 4}, 100);
  const Grid<const double, 3> sg = view(same);
  KRFset_fields(d, status, Given<KRTdataset_3d>().with(&KRTdataset_3d::signal, sg));
  EXPECT_EQ(d.signal.data(), old);
  EXPECT_EQ(flat_of(d.signal), flat_of(same));

  // Both counts are taken before the replacement. One array comes and one goes, so equal counts
  // afterwards mean that the old one was dropped from the registry and destroyed.
  const std::size_t records = memory_registry_size<double, 3>();
  const long arrays = live();
  const auto other = block<3>({2, 3, 2}, 200);
  const Grid<const double, 3> og = view(other);
  KRFset_fields(d, status, Given<KRTdataset_3d>().with(&KRTdataset_3d::signal, og));
  EXPECT_EQ(d.signal.extents(), (PtrArray<double, 3>::Extents{2, 3, 2}));
  EXPECT_EQ(flat_of(d.signal), flat_of(other));
  EXPECT_TRUE(matlab_backed(d.signal));
  EXPECT_EQ((memory_registry_size<double, 3>()), records) << "the old array let go of";
  EXPECT_EQ(live(), arrays) << "the old MATLAB array destroyed";
  // Now error and z no longer fit the signal.
  EXPECT_EQ(printed(), (Lines{line(kIncompatible), E(kAlongZ)}));
}

TEST_F(Dataset3d, SetWithAReferenceTakesEveryFieldThenChecks) {
  // The reference has nz = 2 and the target nz = 4, so signal, error and z have to change their
  // shape as well as their values.
  KRTdataset_3d reference = created(2, "reference");
  reference.base.entry_name = "reference";
  KRTdataset_3d d = created(4, "old");
  KRFset_fields(d, status, {}, &reference);
  EXPECT_EQ(printed(), Lines{});
  expect_same_fields(d, reference);
  // The fields are copied into storage of the target's own; the two datasets do not share the
  // signal.
  EXPECT_NE(d.signal.data(), reference.signal.data());
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "own");  // the base part is not the set's to copy

  // A reference that fails a shape test is reported once: the error of the nested set's check ends
  // the final check before its shape tests.
  KRTdataset_3d bad = created(2, "bad");
  // Nine values along an extent of 2 fail the check but are stored all the same, and the dataset
  // stays valid. That makes it acceptable as a reference with a wrong shape.
  const Doubles x = count(9);
  const Grid<const double, 1> xg = grid_of(x);
  KRFset_fields(bad, status, Given<KRTdataset_3d>().with(&KRTdataset_3d::x, xg.flat()));
  printed();
  KRTstatus s;
  KRTdataset_3d target;  // not valid: the reference makes it so
  KRFset_fields(target, s, {}, &bad);
  EXPECT_TRUE(target.base.valid);
  EXPECT_EQ(printed(), Lines{E(kAlongX)});

  // Fields given with the reference are set after it.
  KRTstatus s2;
  // The reference has x_distribution true, so false here can only come from the given field being
  // applied last. The x values also replace the 9 that the target had taken from `bad`.
  KRFset_fields(target, s2, Given<KRTdataset_3d>().with(&KRTdataset_3d::x_distribution, false), &reference);
  EXPECT_FALSE(target.x_distribution);
  EXPECT_EQ(values_of(target.x), values_of(reference.x));
}

TEST_F(Dataset3d, AReferenceWithoutTitleOrArraysGivesEmptyOnes) {
  KRTdataset_3d reference;
  // The valid flag is enough to be accepted as a reference, even with no title and no arrays.
  KRFmark_valid(reference);
  KRTdataset_3d d = created();
  KRFset_fields(d, status, {}, &reference);
  EXPECT_TRUE(d.title.allocated());
  EXPECT_EQ(d.title.size(), 0);
  for (const auto* a : {&d.x, &d.y, &d.z}) {
    EXPECT_TRUE(a->associated());
    EXPECT_EQ(a->size(), 0);
  }
  EXPECT_TRUE(d.signal.associated());
  EXPECT_EQ(d.signal.size(), 0);
  // Everything is present, only empty, so the presence tests pass. Signal and error agree at
  // extents of 0, and axes of 0 values fit an extent of 0, which leaves the missing element as the
  // only complaint.
  EXPECT_EQ(printed(), Lines{E(kNoElement)});
}

TEST_F(Dataset3d, SetFromItselfKeepsEveryField) {
  KRTdataset_3d d = created();
  const KRTdataset_3d before = d;
  // A separate vector holds the values, so this comparison stands on its own whatever the copy
  // `before` may share with `d`.
  const Doubles signal = flat_of(d.signal);
  // Target and reference are the same object, so the set must not release or clear a field before
  // it has read it.
  KRFset_fields(d, status, {}, &d);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(flat_of(d.signal), signal);
  expect_same_fields(d, before);
}

TEST_F(Dataset3d, StandardCopyOfAValidDatasetIsCompleteWithItsOwnStorage) {
  const KRTdataset_3d source = created(3);
  KRTdataset_3d copy;
  KRFcopy(source, copy, status);
  EXPECT_EQ(printed(), Lines{});
  expect_same_fields(copy, source);
  EXPECT_NE(copy.z.data(), source.z.data());
  // The standard copy takes the base part along, entry name included, whereas a set with a
  // reference leaves the target's entry name alone.
  EXPECT_EQ(copy.base.entry_name, "own");
  EXPECT_TRUE(copy.base.valid);
}

TEST_F(Dataset3d, DestroyReleasesEverythingButTheEntryName) {
  KRTdataset_3d fresh;
  // Destroying a dataset that holds nothing is allowed: no message and no error in the status.
  KRFdestroy(fresh, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));

  KRTdataset_3d d = created();
  const long arrays = live();
  KRFdestroy(d, status);
  expect_default_fields(d);
  EXPECT_FALSE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "own");
  EXPECT_EQ(d.base.initialised, kInitialisedMarker);
  // The five are signal, error, x, y and z; the title and the axes add nothing to this count.
  EXPECT_EQ(live(), arrays - 5) << "the five MATLAB arrays destroyed";
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
}

TEST_F(Dataset3d, InitDropsArraysAndFlagsButKeepsTheTitle) {
  KRTdataset_3d d = created();
  KRFinit(d, status);
  // Init and destroy treat these fields in opposite ways: init keeps the title and resets the
  // entry name to "unknown", destroy releases the title and keeps the entry name.
  EXPECT_EQ(texts_of(d.title), (Texts{"sample", "second line"}));
  EXPECT_FALSE(d.signal.associated());
  EXPECT_FALSE(d.z.associated());
  EXPECT_FALSE(d.x_distribution || d.z_distribution);
  EXPECT_FALSE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "unknown");
}

// ---------------------------------------------------------------------------------------------
// Four dimensions

class Dataset4d : public testing::StandinTest {
 protected:
  KRTstatus status;

  /// A valid dataset of signal extents (2, 3, 4, 5) with error (1, 1, 1, 1) and x1 of 7 values.
  static KRTdataset_4d created() {
    KRTstatus s;
    KRTdataset_4d d;
    const auto signal = block<4>({2, 3, 4, 5}), error = block<4>({1, 1, 1, 1}, 0.5);
    // By the 3-D rule an x1 of 7 values along an extent of 2, and an error of one element, would
    // both be errors. The 4-D check compares no shapes, so this dataset is created without a
    // message.
    const Doubles x1 = count(7, 10), x2 = count(3, 20), x3 = count(5, 30), x4 = count(5, 40);
    KRFcreate_fields(d,
                     every_field<KRTdataset_4d>("four", signal, error, axis_of("counts", "$"),
                                                {{{x1, axis_of("time", "$t"), true},
                                                  {x2, axis_of("q", "$q"), false},
                                                  {x3, axis_of("energy", "$e"), true},
                                                  {x4, axis_of("spectrum", "$spno"), false}}}),
                     s);
    d.base.entry_name = "own";
    standin::take_output();
    return d;
  }

  static void expect_default_fields(const KRTdataset_4d& d) {
    // The 4-D title is a text of fixed width with a default content, so there is no unallocated
    // state to test for as in three dimensions.
    EXPECT_EQ(d.title, "title");
    EXPECT_FALSE(d.signal.associated() || d.error.associated());
    for (const auto* a : {&d.x1, &d.x2, &d.x3, &d.x4}) EXPECT_FALSE(a->associated());
    for (const KRTaxis* a : {&d.s_axis, &d.x1_axis, &d.x2_axis, &d.x3_axis, &d.x4_axis}) {
      EXPECT_FALSE(a->caption.allocated());
      EXPECT_FALSE(a->base.valid);
    }
    EXPECT_FALSE(d.x1_distribution || d.x2_distribution || d.x3_distribution || d.x4_distribution);
  }
};

TEST_F(Dataset4d, AnyShapesPassTheCheckAndTheArrayCreate) {
  KRTdataset_4d d = created();
  EXPECT_EQ(d.signal.extents(), (PtrArray<double, 4>::Extents{2, 3, 4, 5}));
  // 2 * 3 * 4 * 5 gives 120 values, numbered from 1.
  EXPECT_EQ(flat_of(d.signal), count(120));
  EXPECT_EQ(d.error.extents(), (PtrArray<double, 4>::Extents{1, 1, 1, 1}));
  EXPECT_EQ(values_of(d.x1), count(7, 10));
  EXPECT_TRUE(matlab_backed(d.signal) && matlab_backed(d.error) && matlab_backed(d.x4));
  EXPECT_TRUE(d.x1_distribution && d.x3_distribution);
  EXPECT_EQ(d.x4_axis.code, "$spno");
  EXPECT_EQ(d.title, "four");

  d.base.valid = false;
  KRTdataset_4d none;
  // One entry has data but lost its valid flag, the other is a plain default. The array create
  // must mark both valid, whatever they hold.
  std::array<KRTdataset_4d, 2> both{d, none};
  KRFcheck_array<KRTdataset_4d>(both, status);
  KRFcreate_array<KRTdataset_4d>(both, status);
  EXPECT_TRUE(both[0].base.valid && both[1].base.valid);
  // A default dataset without any arrays passes here, while the 3-D check reports each missing
  // field.
  EXPECT_FALSE((KRFcheck(none, status), failed(status)));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Dataset4d, TitleIsCutOrPadded) {
  KRTdataset_4d d = created();
  // 300 characters for a title of 256: the cut falls exactly where the letter changes, so a single
  // "b" in the result would show a wrong length.
  const std::string long_title = std::string(256, 'a') + std::string(44, 'b');
  KRFset_fields(d, status, Given<KRTdataset_4d>().with(&KRTdataset_4d::title, long_title));
  EXPECT_EQ(d.title.view(), std::string(256, 'a'));
  KRFset_fields(d, status, Given<KRTdataset_4d>().with(&KRTdataset_4d::title, "abc"));
  // view() gives the full width, 3 letters and 253 blanks, with nothing left of the longer title
  // before it. Comparing the title directly with a short text, as other tests do, disregards this
  // padding.
  EXPECT_EQ(d.title.view(), "abc" + std::string(253, ' '));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Dataset4d, InitGivesUndefinedWhereTheDefaultImageHasTitle) {
  KRTdataset_4d d = created();
  KRFinit(d, status);
  EXPECT_EQ(d.title, "undefined");
  EXPECT_FALSE(d.signal.associated() || d.x1.associated());
  EXPECT_FALSE(d.x1_distribution || d.x3_distribution);
  EXPECT_FALSE(d.base.valid);
  EXPECT_EQ(KRTdataset_4d{}.title, "title");
  PlainArray<KRTdataset_4d, 1> many;
  // Elements made by an allocation get the default image, with "title", and not the "undefined"
  // that init writes.
  KRFalloc(many, 2, status);
  EXPECT_EQ(many(1).title, "title");
}

TEST_F(Dataset4d, DestroyGivesBackTheTitleAndClearsEverything) {
  KRTdataset_4d d = created();
  const long arrays = live();
  KRFdestroy(d, status);
  expect_default_fields(d);
  EXPECT_FALSE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "own");
  // The six are signal, error and x1 to x4.
  EXPECT_EQ(live(), arrays - 6) << "the six MATLAB arrays destroyed";
  KRTdataset_4d fresh;
  KRFdestroy(fresh, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
}

TEST_F(Dataset4d, CreateWithAnInvalidAxisLeavesAValidDefaultImage) {
  const auto signal = block<4>({1, 2, 1, 2});
  // The same two values serve all four axes, since their lengths play no part in this test.
  const Doubles x = count(2);
  KRTaxis bad = axis_of("energy", "$e");
  bad.base.valid = false;
  // The dataset starts out filled, so the default title "title" afterwards shows that both the old
  // "four" and the new "new" are gone.
  KRTdataset_4d d = created();
  KRFcreate_fields(
      d,
      every_field<KRTdataset_4d>(
          "new", signal, signal, axis_of("c", "$"),
          {{{x, axis_of("a", "$"), true}, {x, axis_of("b", "$"), true}, {x, bad, true}, {x, axis_of("d", "$"), true}}}),
      status);
  EXPECT_EQ(printed(), Lines{E(kAxisFailure4)});
  EXPECT_TRUE(d.base.valid);
  expect_default_fields(d);
}

TEST_F(Dataset4d, SetRefusalsChangeNothing) {
  KRTdataset_4d invalid = created();
  invalid.base.valid = false;
  KRFset_fields(invalid, status, Given<KRTdataset_4d>().with(&KRTdataset_4d::title, "new"));
  EXPECT_EQ(printed(), Lines{E("Set can only be called on an initialised object (KRFset_dataset_4d)")});
  EXPECT_EQ(invalid.title, "four");

  KRTdataset_4d d = created();
  KRTstatus s;
  // The title is given together with an invalid reference. It stays "four", so the reference is
  // tested before any given field is stored.
  KRFset_fields(d, s, Given<KRTdataset_4d>().with(&KRTdataset_4d::title, "new"), &invalid);
  EXPECT_EQ(printed(), Lines{E("Reference object MUST be initialised (KRFset_dataset_4d)")});
  EXPECT_EQ(d.title, "four");
  EXPECT_TRUE(d.base.valid);
  KRTstatus s2;
  // The object is an invalid target and an invalid reference at once. The message names the
  // reference, so that test comes before the one on the target.
  KRFset_fields(invalid, s2, {}, &invalid);
  EXPECT_FALSE(invalid.base.valid);
  EXPECT_EQ(printed(), Lines{E("Reference object MUST be initialised (KRFset_dataset_4d)")});
}

TEST_F(Dataset4d, SetOfASignalKeepsItsMatlabArrayOnlyWhenTheExtentsAgree) {
  KRTdataset_4d d = created();
  double* const old = d.signal.data();
  const auto same = block<4>({2, 3, 4, 5}, 100);
  const Grid<const double, 4> sg = view(same);
  KRFset_fields(d, status, Given<KRTdataset_4d>().with(&KRTdataset_4d::signal, sg));
  EXPECT_EQ(d.signal.data(), old);
  EXPECT_EQ(flat_of(d.signal), flat_of(same));

  const long arrays = live();
  const auto other = block<4>({1, 2, 1, 3}, 200);
  const Grid<const double, 4> og = view(other);
  // One grid feeds both fields. Each field makes its own copy, so later changes to the signal do
  // not reach the error.
  KRFset_fields(d, status, Given<KRTdataset_4d>().with(&KRTdataset_4d::signal, og).with(&KRTdataset_4d::error, og));
  EXPECT_EQ(d.signal.extents(), (PtrArray<double, 4>::Extents{1, 2, 1, 3}));
  EXPECT_EQ(flat_of(d.signal), flat_of(other));
  EXPECT_EQ(flat_of(d.error), flat_of(other));
  EXPECT_NE(d.error.data(), d.signal.data());
  EXPECT_EQ(live(), arrays) << "two old MATLAB arrays destroyed, two new ones made";
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Dataset4d, SetWithAReferenceTakesEveryField) {
  const KRTdataset_4d reference = created();
  KRTdataset_4d d;
  // The target is a default dataset that is not valid; the valid reference makes it so.
  // x4_distribution is false in the reference and true here, and the given value wins.
  KRFset_fields(d, status, Given<KRTdataset_4d>().with(&KRTdataset_4d::x4_distribution, true), &reference);
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.title, "four");
  EXPECT_EQ(d.signal.extents(), reference.signal.extents());
  EXPECT_EQ(flat_of(d.signal), flat_of(reference.signal));
  EXPECT_NE(d.signal.data(), reference.signal.data());
  EXPECT_EQ(flat_of(d.error), flat_of(reference.error));
  EXPECT_EQ(values_of(d.x1), values_of(reference.x1));
  EXPECT_EQ(values_of(d.x4), values_of(reference.x4));
  EXPECT_EQ(texts_of(d.x3_axis.caption), Texts{"energy"});
  EXPECT_TRUE(d.x1_distribution && d.x3_distribution && d.x4_distribution);
  EXPECT_FALSE(d.x2_distribution);

  // A valid reference without arrays turns the target's arrays into empty ones that are still
  // associated, and its default title replaces "four". The 4-D check accepts empty arrays, so
  // nothing is printed.
  KRTdataset_4d empty;
  KRFmark_valid(empty);
  KRFset_fields(d, status, {}, &empty);
  EXPECT_TRUE(d.signal.associated());
  EXPECT_EQ(d.signal.size(), 0);
  EXPECT_TRUE(d.x2.associated());
  EXPECT_EQ(d.x2.size(), 0);
  EXPECT_EQ(d.title, "title");
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// NeXus files

/// A fresh file per test.
class DatasetFile : public Dataset3d {
 protected:
  test::ScratchFolder scratch_{"datasets_3d4d"};

  /// Writes the object to a new file and reads it back into `in`, both under the entry name.
  template <class C>
  void round_trip(C& out, C& in, Text256& entry) {
    const std::string path = scratch_.path("datasets.nxs");
    KRTfileio f;
    KRFfile_open(f, path, kFileCreate, status);
    // A failed ASSERT leaves only round_trip; the calling test carries on with its own
    // comparisons.
    ASSERT_FALSE(failed(status));
    KRFfile_write(out, f, entry, status);
    // The file is closed before it is opened again for reading, so the read works on what was
    // written to disk.
    KRFfile_close(f, status);
    KRFfile_open(f, path, kFileRead, status);
    ASSERT_FALSE(failed(status));
    Text256 cls;
    bool found = false;
    // The entry is trimmed because the text is padded with blanks, which are not part of the group
    // name. The group's class must be "NX" followed by the class name.
    KRBfindGroup(f, entry.trimmed(), cls, found, status);
    EXPECT_EQ(cls.str(), "NX" + std::string(C::class_name));
    KRFfile_read(in, f, entry, status);
    KRFfile_close(f, status);
  }
};

TEST_F(DatasetFile, ThreeDimensionsReadBackEqual) {
  // With nz = 1 the last extent is a single element, and z has 2 values. The signal must come back
  // as (2, 3, 1) and not lose its last dimension.
  for (const Index nz : {4, 1}) {
    SCOPED_TRACE(nz);
    KRTdataset_3d out = created(nz);
    KRTdataset_3d in;
    Text256 entry;
    round_trip(out, in, entry);
    // The entry starts as a default text and comes back holding the name of the class.
    EXPECT_EQ(entry, "dataset_3d");
    EXPECT_EQ(in.signal.extents(), (PtrArray<double, 3>::Extents{2, 3, nz}));
    expect_same_fields(in, out);
    EXPECT_TRUE(matlab_backed(in.signal));
    // The name "own" is read from the file and is separate from the name of the group, which is
    // "dataset_3d" here. A default `in` would have "unknown".
    EXPECT_EQ(in.base.entry_name, "own");
    EXPECT_TRUE(in.base.valid);
    EXPECT_FALSE((KRFcheck(in, status), failed(status)));
    EXPECT_EQ(printed(), Lines{});
  }
}

TEST_F(DatasetFile, FourDimensionsReadBackEqual) {
  KRTdataset_4d out;
  KRTstatus s;
  // The error runs from -6 to 5, so negative values and zero go through the file too. The extent
  // of 1 in the middle must also survive.
  const auto signal = block<4>({2, 1, 3, 2}), error = block<4>({2, 1, 3, 2}, -6);
  const Doubles x1 = count(3), x2 = count(1), x3 = count(4), x4 = count(2);
  KRFcreate_fields(out,
                   every_field<KRTdataset_4d>("four", signal, error, axis_of("c", "$"),
                                              {{{x1, axis_of("a", "$t"), true},
                                                {x2, axis_of("b", "$q"), false},
                                                {x3, axis_of("e", "$e"), true},
                                                {x4, axis_of("d", "$spno"), false}}}),
                   s);
  out.base.entry_name = "own";
  KRTdataset_4d in;
  // A name given by the caller is used for the group, and the dataset still comes back with its
  // own entry name "own".
  Text256 entry = "grid";
  round_trip(out, in, entry);
  EXPECT_EQ(in.title, "four");
  EXPECT_EQ(in.signal.extents(), (PtrArray<double, 4>::Extents{2, 1, 3, 2}));
  EXPECT_EQ(flat_of(in.signal), flat_of(signal));
  EXPECT_EQ(flat_of(in.error), flat_of(error));
  EXPECT_EQ(values_of(in.x1), x1);
  EXPECT_EQ(values_of(in.x2), x2);
  EXPECT_EQ(values_of(in.x3), x3);
  EXPECT_EQ(values_of(in.x4), x4);
  EXPECT_EQ(in.x3_axis.code, "$e");
  EXPECT_EQ(texts_of(in.x4_axis.caption), Texts{"d"});
  EXPECT_TRUE(in.x1_distribution && in.x3_distribution);
  EXPECT_FALSE(in.x2_distribution || in.x4_distribution);
  EXPECT_EQ(in.base.entry_name, "own");
  EXPECT_TRUE(in.base.valid);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
}

}  // namespace
}  // namespace vx
