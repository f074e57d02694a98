// One-dimensional datasets: the check and its order, set with and without a reference, the getters,
// make, create and createxye, the entry name, destroy, copy, a preserving reallocation, the array
// create, and a NeXus round trip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "binding/class_template.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_1d.hpp"
#include "files/nexus_groups.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"
#include "dataset_support.hpp"
#include "support.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::Doubles;
using test::shown;
using test::shown_all;
using test::E;
using test::grid_of;
using test::lines_of;
using test::Lines;
using test::printed;
using test::texts_of;
using test::Texts;
using test::values_of;
using test::matlab_backed;
using test::axis_of;
using test::fields_1d;

// The texts containing a percent sign are not printed literally, so the tests pass them through
// shown before comparing. The ones without it can go through either shown or E.
constexpr const char* kNoX = "dataset_1d%x must be associated with an array (KRFcheck_dataset_1d)";
constexpr const char* kNoSignal = "dataset_1d%signal must be associated with an array (KRFcheck_dataset_1d)";
constexpr const char* kNoError = "dataset_1d%error must be associated with an array (KRFcheck_dataset_1d)";
constexpr const char* kNoTitle = "dataset_1d%title array must be allocated (KRFcheck_dataset_1d)";
constexpr const char* kEmpty = "must have at least one element in signal array (KRFcheck_dataset_1d)";
// The two spaces before the parenthesis belong to the text and are compared with it.
constexpr const char* kErrorLength = "signal and error data incompatible  (KRFcheck_dataset_1d)";
constexpr const char* kXLength = "neither histogram or point data defined (KRFcheck_dataset_1d)";
constexpr const char* kAxisFailure = "KRTaxis failure, all nested objects MUST be initialised (KRFcreate_dataset_1d)";

/// A valid dataset with a two-line title, a counts signal axis and a time-of-flight x axis, under
/// an entry name of its own; the console is left empty.
KRTdataset_1d dataset_of(const Doubles& x, const Doubles& signal, const Doubles& error, const char* name = "own") {
  // The arrays may have lengths that do not fit together. Several tests need such a dataset as
  // their starting point and expect its fault to be reported later, by the routine under test.
  return test::dataset_1d_of(x, signal, error,
                             {.title = {"run 1234", "monitor 2"},
                              .s_axis = axis_of("Counts", "counts", "$"),
                              .x_axis = axis_of("Time-of-flight", "microseconds", "$t"),
                              .x_distribution = true,
                              .entry_name = name});
}

// The state of an object that was never filled, or that a failed create has reset. The axes are
// checked too, because they are nested objects with valid flags of their own.
void expect_default(const KRTdataset_1d& d) {
  EXPECT_EQ(d.base.entry_name, "unknown");
  EXPECT_EQ(d.base.initialised, kInitialisedMarker);
  EXPECT_FALSE(d.base.valid);
  EXPECT_FALSE(d.title.allocated());
  EXPECT_FALSE(d.x.associated() || d.signal.associated() || d.error.associated());
  EXPECT_FALSE(d.s_axis.base.valid || d.x_axis.base.valid);
  EXPECT_FALSE(d.s_axis.caption.allocated() || d.x_axis.caption.allocated());
  EXPECT_FALSE(d.x_distribution);
}

class Dataset1dClass : public testing::StandinTest {
 protected:
  KRTstatus status;
};

// The check.

struct CheckCase {
  const char* name;
  // Lengths of x, signal and error. Zero means an associated array without elements, which the
  // check treats differently from an absent one: an absent array ends the check before the lengths
  // are compared.
  int nx, ns, ne;  // -1: not associated
  bool title;      // an allocated list (of no lines)
  Texts want;
};

// Has to stay in the namespace of CheckCase, where GoogleTest looks it up to name the case in a
// failure message.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Dataset1dCheck : public testing::StandinTest, public ::testing::WithParamInterface<CheckCase> {};

// The check reads the dataset and reports, but does not set the valid flag even when it finds
// nothing wrong. Marking an object valid is left to the routines that call the check.
TEST_P(Dataset1dCheck, ReportsInItsOrderAndChangesNothing) {
  const CheckCase& c = GetParam();
  KRTstatus status;
  KRTdataset_1d d;
  if (c.nx >= 0) KRFallocDims_ext_d1(d.x, c.nx, status);
  if (c.ns >= 0) KRFallocDims_ext_d1(d.signal, c.ns, status);
  if (c.ne >= 0) KRFallocDims_ext_d1(d.error, c.ne, status);
  // A list of no lines is enough, since the check asks whether the title is allocated and not
  // whether it has text.
  if (c.title) d.title.allocate({0});
  // The address is kept so that the test can see that the check did not replace the array.
  const double* x = d.x.data();
  KRFcheck(d, status);
  EXPECT_EQ(failed(status), !c.want.empty());
  Lines want;
  for (const std::string& m : c.want) want.push_back(shown(m));
  EXPECT_EQ(printed(), want);
  EXPECT_EQ(failed(status), !c.want.empty());
  EXPECT_FALSE(d.base.valid);
  EXPECT_EQ(d.x.data(), x);
}

// Absent arrays and an absent title are reported together, and the lengths are compared only if
// none of them is missing. The length tests do not stop at the first finding: with x 3, signal 0
// and error 1 the signal is empty, 1 differs from 0, and 3 is neither 0 nor 0 + 1, so three
// messages follow. With three empty arrays the lengths agree as point data and one message
// remains.
INSTANTIATE_TEST_SUITE_P(
    All, Dataset1dCheck,
    ::testing::Values(
        CheckCase{"default_object", -1, -1, -1, false, {kNoX, kNoSignal, kNoError, kNoTitle}},
        CheckCase{"error_absent_and_lengths_wrong", 5, 1, -1, true, {kNoError}},  // returns before the lengths
        CheckCase{"title_absent", 2, 2, 2, false, {kNoTitle}},
        CheckCase{"histogram", 2, 1, 1, true, {}},
        CheckCase{"points", 1, 1, 1, true, {}},
        CheckCase{"x_two_longer", 3, 1, 1, true, {kXLength}},
        CheckCase{"x_shorter", 2, 3, 3, true, {kXLength}},
        CheckCase{"error_shorter", 3, 3, 2, true, {kErrorLength}},
        CheckCase{"all_three_lengths", 3, 0, 1, true, {kEmpty, kErrorLength, kXLength}},
        CheckCase{"empty_points", 0, 0, 0, true, {kEmpty}}),
    test::name_of);

// The histogram property is not stored but follows from the lengths: 3 x values over 2 signal
// values is a histogram, 2 over 2 is point data. With 4 over 2 the answer is false as well, so
// false does not imply valid point data.
TEST_F(Dataset1dClass, HistTestIsTrueOnlyForOneMoreXValue) {
  EXPECT_TRUE(KRFhist_x_dataset_1d(dataset_of({0, 1, 2}, {5, 6}, {1, 1})));
  EXPECT_FALSE(KRFhist_x_dataset_1d(dataset_of({0, 1}, {5, 6}, {1, 1})));
  EXPECT_FALSE(KRFhist_x_dataset_1d(dataset_of({0, 1, 2, 3}, {5, 6}, {1, 1})));
}

// Create and createxye.

TEST_F(Dataset1dClass, CreateResetsThenStoresMatlabBackedCopies) {
  // Starts from a filled object under another name, so that the reset shows: afterwards the entry
  // name is "unknown" and not "old". Create does not keep the name, unlike a set, a make or a
  // destroy.
  KRTdataset_1d d = dataset_of({9}, {9}, {9}, "old");
  const Doubles x{0, 1, 2}, signal{5, 6}, error{0.5, 0.6};
  KRFcreate_fields(d,
                   fields_1d(lines_of({"first", "second"}), x, signal, error, axis_of("Counts", "counts", "$"),
                             axis_of("Energy", "meV", "$w"), true),
                   status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "unknown");
  EXPECT_EQ(texts_of(d.title), (Texts{"first", "second"}));
  EXPECT_EQ(values_of(d.x), x);
  EXPECT_EQ(values_of(d.signal), signal);
  EXPECT_EQ(values_of(d.error), error);
  // The object holds its own copy in MATLAB-backed storage, so the vectors passed in can be
  // changed or go out of scope afterwards.
  EXPECT_NE(d.signal.data(), signal.data());
  EXPECT_TRUE(matlab_backed(d.x) && matlab_backed(d.signal) && matlab_backed(d.error));
  EXPECT_EQ(d.x_axis.code, "$w");
  EXPECT_EQ(d.x_axis.units, "meV");
  EXPECT_EQ(texts_of(d.s_axis.caption), Texts{"Counts"});
  EXPECT_TRUE(d.x_distribution);
}

TEST_F(Dataset1dClass, CreateWithAnInvalidAxisLeavesTheDefaultObject) {
  struct Case {
    bool s_valid, x_valid;
    // Both axes are examined even if the first one is refused, and the message is the same for
    // either, so two invalid axes print it twice.
    int messages;
  } cases[] = {{false, true, 1}, {true, false, 1}, {false, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "s valid " << c.s_valid << ", x valid " << c.x_valid);
    KRTstatus s;
    KRTdataset_1d d = dataset_of({0, 1}, {5, 6}, {1, 1}, "old");
    KRTaxis s_axis = axis_of("Counts", "counts", "$"), x_axis = axis_of("Energy", "meV", "$w");
    s_axis.base.valid = c.s_valid;
    x_axis.base.valid = c.x_valid;
    // The arrays and the title are acceptable, so the axes are the one cause of the failure. The
    // object was filled before and must end as the default object, with nothing of the old or the
    // new contents.
    KRFcreate_fields(d, fields_1d(lines_of({"t"}), {1}, {1}, {1}, s_axis, x_axis, true), s);
    EXPECT_EQ(printed(), Lines(static_cast<std::size_t>(c.messages), E(kAxisFailure)));
    EXPECT_TRUE(failed(s));
    expect_default(d);
  }
}

TEST_F(Dataset1dClass, CreateWhoseCheckFailsIsValidAndReported) {
  KRTdataset_1d d;
  KRFcreate_fields(
      d, fields_1d(lines_of({"t"}), {0, 1}, {1, 2}, {1}, axis_of("c", "counts", "$"), axis_of("e", "meV", "$w"), false),
      status);
  EXPECT_EQ(printed(), Lines{E(kErrorLength)});
  EXPECT_TRUE(failed(status));
  EXPECT_TRUE(d.base.valid);
}

TEST_F(Dataset1dClass, CreatexyeGivesDefaultTitleAndAxes) {
  struct Case {
    const char* name;
    // The signal has two values in both cases, so three x values make a histogram and two make
    // point data. No flag is passed for this.
    Doubles x;
    bool histogram;
  } cases[] = {{"histogram", {0, 1, 2}, true}, {"points", {0.5, 1.5}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus s;
    KRTdataset_1d d;
    KRFcreatexye_dataset_1d(d, grid_of(c.x), grid_of({5, 6}), grid_of({0.5, 0.6}), s);
    EXPECT_FALSE(failed(s));
    EXPECT_TRUE(printed().empty());
    EXPECT_TRUE(d.base.valid);
    EXPECT_EQ(KRFhist_x_dataset_1d(d), c.histogram);
    EXPECT_EQ(values_of(d.x), c.x);
    EXPECT_EQ(values_of(d.signal), (Doubles{5, 6}));
    EXPECT_EQ(values_of(d.error), (Doubles{0.5, 0.6}));
    EXPECT_EQ(texts_of(d.title), Texts{"title"});
    // The axes get default contents but are marked valid. Create refuses invalid axes, so a
    // dataset made here has axes that it would accept.
    for (const KRTaxis* a : {&d.s_axis, &d.x_axis}) {
      EXPECT_TRUE(a->base.valid);
      EXPECT_EQ(texts_of(a->caption), Texts{""});
      EXPECT_TRUE(a->units.blank());
      EXPECT_EQ(a->code, "$");
    }
    EXPECT_FALSE(d.x_distribution);
  }
}

// Set.

TEST_F(Dataset1dClass, SetReplacesOnlyTheFieldsGivenThenChecks) {
  // The new signal has another length than the old one, so the set must allocate a new array and
  // not write into the existing one.
  KRTdataset_1d d = dataset_of({0, 1, 2}, {5, 6}, {0.5, 0.6});
  const TextLines title = lines_of({"new"});
  const KRTaxis x_axis = axis_of("Wavelength", "Angstrom", "$l");
  const Doubles signal{7, 8, 9};
  const Grid<const double, 1> gs = grid_of(signal);
  // Fields that are not named keep their values, here error, x, the signal axis and the entry
  // name. The check comes after all given fields are stored, so fields that depend on each other
  // can be changed together in one call.
  KRFset_fields(d, status,
                Given<KRTdataset_1d>()
                    .with(&KRTdataset_1d::title, title.flat())
                    .with(&KRTdataset_1d::signal, gs.flat())
                    .with(&KRTdataset_1d::x_axis, x_axis)
                    .with(&KRTdataset_1d::x_distribution, false));
  EXPECT_EQ(texts_of(d.title), Texts{"new"});
  EXPECT_EQ(values_of(d.signal), signal);
  EXPECT_TRUE(matlab_backed(d.signal));
  EXPECT_EQ(values_of(d.error), (Doubles{0.5, 0.6}));
  EXPECT_EQ(values_of(d.x), (Doubles{0, 1, 2}));
  EXPECT_EQ(d.x_axis.code, "$l");
  EXPECT_EQ(d.s_axis.code, "$");
  EXPECT_FALSE(d.x_distribution);
  EXPECT_EQ(d.base.entry_name, "own");
  // Three signal values over three x values with two errors: the check runs after the set.
  EXPECT_EQ(printed(), Lines{E(kErrorLength)});
  // The failed check does not roll the set back: the three signal values stay and the object is
  // still marked valid, with the error held in the status.
  EXPECT_TRUE(d.base.valid);
}

TEST_F(Dataset1dClass, SetFromAReferenceTakesItsFieldsAndTheExplicitOnesOverThem) {
  const KRTdataset_1d ref = dataset_of({0, 1, 2}, {5, 6}, {0.5, 0.6}, "reference");
  // With a reference the object itself need not be valid, because the reference supplies the
  // fields. Without one, a set on such an object is refused.
  KRTdataset_1d d;  // initialised, not valid
  d.base.entry_name = "mine";
  const Doubles signal{7, 8};
  const Grid<const double, 1> gs = grid_of(signal);
  // The reference is applied first and the explicit fields after it, so the given signal wins over
  // {5, 6}. The entry name is not taken from the reference: "mine" stays.
  KRFset_fields(d, status, Given<KRTdataset_1d>().with(&KRTdataset_1d::signal, gs.flat()), &ref);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "mine");
  EXPECT_EQ(values_of(d.signal), signal);
  EXPECT_EQ(values_of(d.error), (Doubles{0.5, 0.6}));
  EXPECT_EQ(values_of(d.x), (Doubles{0, 1, 2}));
  // The arrays are copied, so the object does not depend on the lifetime of the reference.
  EXPECT_NE(d.x.data(), ref.x.data());
  EXPECT_EQ(texts_of(d.title), (Texts{"run 1234", "monitor 2"}));
  EXPECT_EQ(d.x_axis.code, "$t");
  EXPECT_EQ(texts_of(d.s_axis.caption), Texts{"Counts"});
  EXPECT_TRUE(d.x_distribution);
  EXPECT_EQ(values_of(ref.signal), (Doubles{5, 6}));
}

TEST_F(Dataset1dClass, SetFromItselfKeepsItsFields) {
  KRTdataset_1d d = dataset_of({0, 1}, {5, 6}, {0.5, 0.6});
  const TextLines title = lines_of({"renamed"});
  // The object is its own reference. An implementation that cleared the object before reading the
  // reference would lose the arrays here.
  KRFset_fields(d, status, Given<KRTdataset_1d>().with(&KRTdataset_1d::title, title.flat()), &d);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(values_of(d.signal), (Doubles{5, 6}));
  EXPECT_EQ(values_of(d.x), (Doubles{0, 1}));
  EXPECT_EQ(texts_of(d.title), Texts{"renamed"});
  EXPECT_EQ(d.x_axis.code, "$t");
}

TEST_F(Dataset1dClass, SetFromAReferenceThatFailsTheCheck) {
  // Four x values over two signal values are neither a histogram (3) nor point data (2).
  const KRTdataset_1d ref = dataset_of({0, 1, 2, 3}, {5, 6}, {0.5, 0.6}, "reference");  // x two longer
  const Doubles x{0, 1};
  const Grid<const double, 1> gx = grid_of(x);
  // The inner set reports; the outer check then stops at the error already held, so the given x,
  // which repairs the dataset, is stored but the message stays.
  KRTdataset_1d d;
  KRFset_fields(d, status, Given<KRTdataset_1d>().with(&KRTdataset_1d::x, gx.flat()), &ref);
  EXPECT_EQ(printed(), Lines{E(kXLength)});
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(values_of(d.x), x);
  EXPECT_EQ(values_of(d.signal), (Doubles{5, 6}));
  EXPECT_TRUE(d.base.valid);
  KRTstatus s2;
  KRTdataset_1d unrepaired;
  // With no explicit fields nothing repairs the lengths. The faulty arrays are still copied and
  // the object is marked valid, so here too the status is the sign of failure.
  KRFset_fields(unrepaired, s2, {}, &ref);
  EXPECT_EQ(printed(), Lines{E(kXLength)});
  EXPECT_EQ(values_of(unrepaired.x), (Doubles{0, 1, 2, 3}));
  EXPECT_TRUE(unrepaired.base.valid);
}

TEST_F(Dataset1dClass, SetRefusalsChangeNothing) {
  const Doubles signal{9, 9};
  const Grid<const double, 1> gs = grid_of(signal);
  const TextLines title = lines_of({"new"});
  struct Case {
    const char* name;
    // The object's own flag matters only in a set without a reference. The last case has an
    // invalid object with a valid reference, which would be accepted if the status did not already
    // hold an error.
    bool object_valid;
    bool with_reference;
    bool reference_valid;
    bool earlier_error;
    const char* message;  // empty: none
  } cases[] = {
      {"invalid object", false, false, false, false, "Set can only be called on an initialised object (KRFset_dataset_1d)"},
      {"invalid reference", false, true, false, false, "Reference object MUST be initialised (KRFset_dataset_1d)"},
      {"earlier error", true, false, false, true, ""},
      {"earlier error with reference", false, true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An error that is already held makes the set return without a message of its own, hence the
    // empty text in those cases.
    KRTstatus s = c.earlier_error ? test::failed_status() : KRTstatus{};
    KRTdataset_1d d = dataset_of({0, 1}, {5, 6}, {0.5, 0.6});
    d.base.valid = c.object_valid;
    // One element with other values than the object, so a reference applied in spite of the
    // refusal would show in x or signal.
    KRTdataset_1d ref = dataset_of({0}, {1}, {1}, "reference");
    ref.base.valid = c.reference_valid;
    KRFset_fields(d, s,
                  Given<KRTdataset_1d>()
                      .with(&KRTdataset_1d::title, title.flat())
                      .with(&KRTdataset_1d::signal, gs.flat())
                      .with(&KRTdataset_1d::x_distribution, false),
                  c.with_reference ? &ref : nullptr);
    EXPECT_TRUE(failed(s));
    EXPECT_EQ(printed(), *c.message ? Lines{E(c.message)} : Lines{});
    EXPECT_EQ(values_of(d.signal), (Doubles{5, 6}));
    EXPECT_EQ(values_of(d.x), (Doubles{0, 1}));
    EXPECT_EQ(texts_of(d.title), (Texts{"run 1234", "monitor 2"}));
    EXPECT_TRUE(d.x_distribution);
    // A refusal also leaves the flags as they were: it neither invalidates a valid object nor
    // completes an invalid one.
    EXPECT_EQ(d.base.valid, c.object_valid);
    EXPECT_EQ(d.base.initialised, kInitialisedMarker);
  }
}

// The getters.

TEST_F(Dataset1dClass, GetCopiesTheFieldsAsked) {
  const KRTdataset_1d d = dataset_of({0, 1, 2}, {5, 6}, {0.5, 0.6});
  Doubles x(3), signal(2), error(2);
  // These grids do not own storage; they refer to the vectors above. The getter writes through
  // them, so the vectors must already have the right lengths: 3 for x and 2 for signal and error.
  Grid<double, 1> gx(x.data(), {3}), gs(signal.data(), {2}), ge(error.data(), {2});
  TextLines title;
  // Must be allocated with two lines beforehand, because this getter fills the list it is given
  // and does not resize it.
  title.allocate({2});
  KRTaxis s_axis, x_axis;
  bool distribution = false;
  KRTdataset_1d copy;
  KRFget_fields(d, status,
                Wanted<KRTdataset_1d>()
                    .with(&KRTdataset_1d::title, &title)
                    .with(&KRTdataset_1d::signal, gs.flat())
                    .with(&KRTdataset_1d::error, ge.flat())
                    .with(&KRTdataset_1d::s_axis, &s_axis)
                    .with(&KRTdataset_1d::x, gx.flat())
                    .with(&KRTdataset_1d::x_axis, &x_axis)
                    .with(&KRTdataset_1d::x_distribution, &distribution)
                    .whole(&copy));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(x, (Doubles{0, 1, 2}));
  EXPECT_EQ(signal, (Doubles{5, 6}));
  EXPECT_EQ(error, (Doubles{0.5, 0.6}));
  EXPECT_EQ(texts_of(title), (Texts{"run 1234", "monitor 2"}));
  EXPECT_EQ(x_axis.code, "$t");
  EXPECT_EQ(s_axis.units, "counts");
  EXPECT_TRUE(s_axis.base.valid);
  EXPECT_TRUE(distribution);
  EXPECT_TRUE(copy.base.valid);
  EXPECT_EQ(copy.base.entry_name, "own");
  EXPECT_EQ(values_of(copy.signal), signal);
  EXPECT_NE(copy.signal.data(), d.signal.data());
}

TEST_F(Dataset1dClass, GetFillsACallersTitleListAsFarAsTheTitleGoes) {
  const KRTdataset_1d d = dataset_of({0, 1}, {5, 6}, {0.5, 0.6});
  TextLines shorter = lines_of({"old"});
  TextLines longer = lines_of({"old", "old", "old"});
  // Unlike the number arrays, a title list of another length is not an error. One line receives
  // the first title line, and with three lines the last one is blanked instead of keeping "old".
  KRFget_fields(d, status, Wanted<KRTdataset_1d>().with(&KRTdataset_1d::title, &shorter));
  KRFget_fields(d, status, Wanted<KRTdataset_1d>().with(&KRTdataset_1d::title, &longer));
  EXPECT_EQ(texts_of(shorter), Texts{"run 1234"});
  EXPECT_EQ(texts_of(longer), (Texts{"run 1234", "monitor 2", ""}));
  EXPECT_FALSE(failed(status));
}

TEST_F(Dataset1dClass, GetIntoAWrongLengthFillsNaNAndHandsOutNothingElse) {
  const KRTdataset_1d d = dataset_of({0, 1}, {5, 6}, {0.5, 0.6});
  // Three elements where the dataset has two. The 7.0 makes it visible that the whole array is
  // overwritten with NaN, so a caller who ignores the status cannot take old numbers for data.
  Doubles x(2), signal(3, 7.0);
  Grid<double, 1> gx(x.data(), {2}), gs(signal.data(), {3});
  TextLines title = lines_of({"old"});
  KRTaxis x_axis;
  bool distribution = false;
  KRFget_fields(d, status,
                Wanted<KRTdataset_1d>()
                    .with(&KRTdataset_1d::title, &title)
                    .with(&KRTdataset_1d::signal, gs.flat())
                    .with(&KRTdataset_1d::x, gx.flat())
                    .with(&KRTdataset_1d::x_axis, &x_axis)
                    .with(&KRTdataset_1d::x_distribution, &distribution));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct length to receivearray (KRFget_real)")});
  EXPECT_TRUE(failed(status));
  for (double v : signal) EXPECT_TRUE(std::isnan(v));
  // The x array has the right length and is filled although the signal failed. The title, the axis
  // and the distribution flag are not handed out once the error is held, so they keep their
  // previous contents.
  EXPECT_EQ(x, (Doubles{0, 1}));
  EXPECT_EQ(texts_of(title), Texts{"old"});
  EXPECT_FALSE(x_axis.base.valid);
  EXPECT_FALSE(distribution);
}

TEST_F(Dataset1dClass, GetAllocSizesTheCallersListsAndArrays) {
  const KRTdataset_1d d = dataset_of({0, 1, 2}, {5, 6}, {0.5, 0.6});
  TextLines title = lines_of({"a", "b", "c", "d"});
  PlainArray<double, 1> x, signal, error;
  // One array starts with seven elements and the other two unallocated, and the title has four
  // lines instead of two. This getter replaces what it finds, so neither a previous size nor a
  // missing allocation matters to the caller.
  error.allocate({7});
  KRTaxis s_axis;
  KRFget_alloc_fields(d, status,
                      WantedAlloc<KRTdataset_1d>()
                          .with(&KRTdataset_1d::title, &title)
                          .with(&KRTdataset_1d::signal, &signal)
                          .with(&KRTdataset_1d::error, &error)
                          .with(&KRTdataset_1d::s_axis, &s_axis)
                          .with(&KRTdataset_1d::x, &x));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(texts_of(title), (Texts{"run 1234", "monitor 2"}));
  EXPECT_EQ(Doubles(x.flat().begin(), x.flat().end()), (Doubles{0, 1, 2}));
  EXPECT_EQ(Doubles(signal.flat().begin(), signal.flat().end()), (Doubles{5, 6}));
  EXPECT_EQ(Doubles(error.flat().begin(), error.flat().end()), (Doubles{0.5, 0.6}));
  EXPECT_EQ(s_axis.code, "$");
}

TEST_F(Dataset1dClass, GetPtrRefersToTheDatasetsOwnArrays) {
  const KRTdataset_1d d = dataset_of({0, 1, 2}, {5, 6}, {0.5, 0.6});
  // The names bind by position, so they have to follow the member order of what KRFget_ptr_fields
  // returns. The views refer to the storage of d and stay usable only as long as that storage
  // does.
  const auto& [title, signal, error, s_axis, x, x_axis, x_distribution] = KRFget_ptr_fields(d);
  EXPECT_EQ(x.data(), d.x.data());
  EXPECT_EQ(signal.data(), d.signal.data());
  EXPECT_EQ(error.data(), d.error.data());
  EXPECT_EQ(&s_axis, &d.s_axis);
  EXPECT_EQ(x.size(), 3u);
  // This compiles although d is const: constness covers the dataset object but not the elements
  // its arrays refer to.
  d.signal(1) = 42;  // a change of the dataset shows through
  EXPECT_EQ(signal[1], 42);
}

// Make, then filled in place and completed by a set, as the raw-data reader does.

TEST_F(Dataset1dClass, MakeAllocatesAndMarksValidWithoutACheck) {
  KRTdataset_1d d;
  d.base.entry_name = "spectrum";
  // The arguments are the number of x values, the distribution flag and the histogram flag. With
  // the histogram flag set, signal and error get one element fewer than x, here 3 for 4.
  KRFmake_dataset_1d(d, 4, true, true, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "spectrum");
  EXPECT_EQ(d.x.size(), 4);
  EXPECT_EQ(d.signal.size(), 3);
  EXPECT_EQ(d.error.size(), 3);
  EXPECT_TRUE(matlab_backed(d.x) && matlab_backed(d.signal) && matlab_backed(d.error));
  EXPECT_TRUE(d.x_distribution);
  EXPECT_FALSE(d.title.allocated());  // no check ran: it would have said so

  // Make leaves filling the arrays to the caller. It marked the object valid, and without that the
  // set below would be refused, because it is called without a reference.
  for (Index i = 0; i < 4; ++i) d.x(i) = static_cast<double>(i);
  for (Index i = 0; i < 3; ++i) d.signal(i) = 10.0 * static_cast<double>(i), d.error(i) = 1;
  const TextLines title = lines_of({"spectrum 1"});
  const KRTaxis axis = axis_of("Counts", "counts", "$");
  // Runs the check that make left out; the title has to be given here because the check would
  // report its absence. The x axis was never set and the check still passes, so it does not look
  // at the axes.
  KRFset_fields(d, status,
                Given<KRTdataset_1d>().with(&KRTdataset_1d::title, title.flat()).with(&KRTdataset_1d::s_axis, axis));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(values_of(d.signal), (Doubles{0, 10, 20}));
  EXPECT_TRUE(KRFhist_x_dataset_1d(d));

  // A second make on a filled object replaces the arrays with ones of the new lengths but keeps
  // the title. Without the histogram flag, signal and x have the same length.
  KRFmake_dataset_1d(d, 2, false, false, status);  // now point data of two values
  EXPECT_EQ(d.x.size(), 2);
  EXPECT_EQ(d.signal.size(), 2);
  EXPECT_FALSE(d.x_distribution);
  EXPECT_EQ(texts_of(d.title), Texts{"spectrum 1"});
}

TEST_F(Dataset1dClass, MakeOfOneHistogramBoundaryGivesAnEmptySignal) {
  KRTdataset_1d d;
  // One boundary encloses no bin, so the signal gets 1 - 1 = 0 elements. It is associated
  // nevertheless, which is how the check tells it from a missing array.
  KRFmake_dataset_1d(d, 1, false, true, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.x.size(), 1);
  EXPECT_TRUE(d.signal.associated());
  EXPECT_EQ(d.signal.size(), 0);
  // Removes the other reason for a message, so the check reports just the empty signal.
  d.title.allocate({0});
  KRFcheck(d, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E(kEmpty)});
}

// Entry name, destroy, copy, reallocation, array create.

TEST_F(Dataset1dClass, SetEntryNameOnlyChangesTheName) {
  KRTdataset_1d d = dataset_of({0, 1}, {5, 6}, {0.5, 0.6});
  KRFset_base(d.base, status, {.entry_name = "spectrum 7"});
  EXPECT_EQ(d.base.entry_name, "spectrum 7");
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(values_of(d.signal), (Doubles{5, 6}));
  // 250 + 9 = 259 characters. The name keeps the first 256, ending in "g", and the cut is not
  // reported as an error.
  const std::string long_name = std::string(250, 'a') + "bcdefghij";
  KRFset_base(d.base, status, {.entry_name = long_name});
  EXPECT_EQ(d.base.entry_name.str(), long_name.substr(0, 256));
  EXPECT_FALSE(failed(status));
}

TEST_F(Dataset1dClass, DestroyKeepsOnlyTheEntryName) {
  KRTdataset_1d d = dataset_of({0, 1}, {5, 6}, {0.5, 0.6}, "kept");
  // The fields return to their default state, nested axes included, but the object remains usable
  // and keeps its name, so it can be filled again under that name.
  KRFdestroy(d, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(d.base.entry_name, "kept");
  EXPECT_FALSE(d.base.valid);
  EXPECT_FALSE(d.x_distribution);
  EXPECT_FALSE(d.x.associated() || d.signal.associated() || d.error.associated());
  EXPECT_FALSE(d.title.allocated());
  EXPECT_FALSE(d.x_axis.caption.allocated() || d.s_axis.caption.allocated());
  EXPECT_FALSE(d.x_axis.base.valid || d.s_axis.base.valid);
  // It can be set from a reference again.
  const KRTdataset_1d ref = dataset_of({0}, {1}, {1});
  // Works on the destroyed object because a set with a reference does not require the object to be
  // valid; a set without one would be refused.
  KRFset_fields(d, status, {}, &ref);
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(values_of(d.signal), Doubles{1});
}

TEST_F(Dataset1dClass, CopyOfAValidSourceIsComplete) {
  const KRTdataset_1d source = dataset_of({0, 1, 2}, {5, 6}, {0.5, 0.6}, "source");
  KRTdataset_1d copy;
  KRFcopy(source, copy, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(copy.base.valid);
  // A copy takes the entry name from the source, whereas a set from a reference keeps the name of
  // the target.
  EXPECT_EQ(copy.base.entry_name, "source");
  EXPECT_EQ(values_of(copy.x), (Doubles{0, 1, 2}));
  EXPECT_EQ(values_of(copy.error), (Doubles{0.5, 0.6}));
  EXPECT_NE(copy.x.data(), source.x.data());
  EXPECT_TRUE(matlab_backed(copy.x));
  EXPECT_EQ(texts_of(copy.title), (Texts{"run 1234", "monitor 2"}));
  EXPECT_EQ(copy.x_axis.code, "$t");
  EXPECT_TRUE(copy.x_distribution);
}

TEST_F(Dataset1dClass, CopyOfAnInvalidSourceTakesOnlyItsBasePart) {
  KRTdataset_1d source = dataset_of({0, 1, 2}, {5, 6}, {0.5, 0.6}, "source");
  // The valid flag decides what is copied. The arrays of the source are complete, but with the
  // flag cleared the copy takes just the name and the flag.
  source.base.valid = false;
  KRTdataset_1d copy = dataset_of({7, 8}, {1, 2}, {0.1, 0.2}, "copy");
  copy.x_distribution = false;
  KRFcopy(source, copy, status);
  EXPECT_FALSE(failed(status));
  EXPECT_FALSE(copy.base.valid);
  EXPECT_EQ(copy.base.entry_name, "source");
  // The target keeps its own arrays under the name of the source and is now not valid. Whoever
  // copies an invalid dataset must not read the target's arrays as the source's data.
  EXPECT_EQ(values_of(copy.x), (Doubles{7, 8}));
  EXPECT_EQ(values_of(copy.signal), (Doubles{1, 2}));
  EXPECT_EQ(texts_of(copy.title), (Texts{"run 1234", "monitor 2"}));
  EXPECT_EQ(copy.x_axis.code, "$t");
  EXPECT_FALSE(copy.x_distribution);
}

TEST_F(Dataset1dClass, PreservingReallocKeepsOnlyTheBasePartOfAnInvalidElement) {
  PlainArray<KRTdataset_1d, 1> a;
  KRFalloc(a, 2, status);
  a(0) = dataset_of({0, 1}, {5, 6}, {0.5, 0.6}, "first");
  a(1) = dataset_of({0, 1, 2}, {7, 8}, {0.7, 0.8}, "second");
  // Clears the flag on a dataset with complete arrays, so what is lost below is lost because of
  // the flag and not because of missing data.
  a(1).base.valid = false;
  // Growing with preservation gives the same outcome as copying each old element into a default
  // object: the valid first one arrives complete, while the second one brings its name and loses
  // its arrays, title and axes. The added third element is a default object.
  KRFrealloc(a, 3, true, status);
  EXPECT_FALSE(failed(status));
  ASSERT_EQ(a.size(), 3);
  EXPECT_TRUE(a(0).base.valid);
  EXPECT_EQ(a(0).base.entry_name, "first");
  EXPECT_EQ(values_of(a(0).signal), (Doubles{5, 6}));
  EXPECT_EQ(texts_of(a(0).title), (Texts{"run 1234", "monitor 2"}));
  EXPECT_EQ(a(0).x_axis.code, "$t");
  // The default object under the second element's name.
  EXPECT_EQ(a(1).base.entry_name, "second");
  EXPECT_FALSE(a(1).base.valid);
  EXPECT_FALSE(a(1).x.associated() || a(1).signal.associated() || a(1).error.associated());
  EXPECT_FALSE(a(1).title.allocated());
  EXPECT_FALSE(a(1).x_axis.base.valid);
  EXPECT_FALSE(a(1).x_distribution);
  expect_default(a(2));
}

TEST_F(Dataset1dClass, ArrayCreateMarksValidUpToTheFirstFailure) {
  PlainArray<KRTdataset_1d, 1> a;
  KRFalloc(a, 3, status);
  a(0) = dataset_of({0, 1}, {5, 6}, {0.5, 0.6});
  a(0).base.valid = false;  // passes the check
  // The third element would pass the check just like the first. That it stays invalid shows that
  // the error from the second one stops the work on the elements after it.
  a(2) = a(0);
  KRFcreate_array(a.flat(), status);  // the second is the default object
  // The default object lacks the three arrays and the title, so it produces four messages. The
  // third element adds none.
  EXPECT_EQ(printed(), (Lines{shown(kNoX), shown(kNoSignal), shown(kNoError), shown(kNoTitle)}));
  EXPECT_TRUE(a(0).base.valid);
  EXPECT_FALSE(a(1).base.valid);
  EXPECT_FALSE(a(2).base.valid);
}

// NeXus files.

/// A fresh file per test.
class Dataset1dNexus : public testing::StandinTest {
 protected:
  // Declared as a member, so the folder lasts as long as the fixture and the file written in a
  // test can still be read later in the same test.
  test::ScratchFolder scratch_{"dataset_1d"};
  [[nodiscard]] std::string path() const { return scratch_.path("dataset.nxs"); }

  KRTstatus status;
};

TEST_F(Dataset1dNexus, DatasetReadsBackEqualUnderTheNameDataset1d) {
  // The values 1.5, -6.25, 0.5 and 0.125 have exact binary forms, so they can be compared with ==
  // after the round trip. One signal value is negative, and the entry name differs from the group
  // name in the file.
  KRTdataset_1d out = dataset_of({0, 1.5, 3}, {5, -6.25}, {0.5, 0.125}, "spectrum 3");
  Text256 entry;
  {
    KRTfileio f;
    KRFfile_open(f, path(), kFileCreate, status);
    ASSERT_FALSE(failed(status));
    // Hands back in entry the name under which the dataset was written. That is "dataset_1d", not
    // the entry name "spectrum 3", which is stored with the contents and returns when the dataset
    // is read.
    KRFfile_write(out, f, entry, status);
    // Closed before the file is opened again for reading, so the second opening sees the finished
    // file.
    KRFfile_close(f, status);
  }
  EXPECT_EQ(entry, "dataset_1d");
  {
    KRTfileio f;
    KRFfile_open(f, path(), kFileRead, status);
    // Receives the class of the group that is found. The class is part of the file format, so a
    // change to it would affect files that have already been written.
    Text256 cls;
    bool found = false;
    KRBfindGroup(f, "dataset_1d", cls, found, status);
    KRFfile_close(f, status);
    EXPECT_TRUE(found);
    EXPECT_EQ(cls, "NXKRTdataset_1d");
  }
  KRTdataset_1d in;
  // Opens the file by its path, without a handle, and finds the dataset without being given its
  // group name. The object starts as the default one, so everything compared below comes from the
  // file.
  KRFread_nexus(in, path(), status);  // the default item name, then the check
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(in.base.valid);
  EXPECT_EQ(in.base.entry_name, "spectrum 3");
  EXPECT_EQ(texts_of(in.title), (Texts{"run 1234", "monitor 2"}));
  EXPECT_EQ(values_of(in.x), (Doubles{0, 1.5, 3}));
  EXPECT_EQ(values_of(in.signal), (Doubles{5, -6.25}));
  EXPECT_EQ(values_of(in.error), (Doubles{0.5, 0.125}));
  EXPECT_EQ(texts_of(in.x_axis.caption), Texts{"Time-of-flight"});
  EXPECT_EQ(in.x_axis.units, "microseconds");
  EXPECT_EQ(in.x_axis.code, "$t");
  EXPECT_EQ(in.s_axis.units, "counts");
  EXPECT_EQ(in.s_axis.code, "$");
  EXPECT_TRUE(in.s_axis.base.valid);
  EXPECT_TRUE(in.x_distribution);
}

}  // namespace
}  // namespace vx
