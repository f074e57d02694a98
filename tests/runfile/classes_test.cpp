// The classes of the run-file pipeline as objects: data objects (set, create, check, destroy, the
// accessors and the bridge comparison), run files (set and copy of the seven parts, create, check,
// destroy, the dataset accessors, the incident energy and the header copy), peaks and moments
// (create, set with a reference, destroy, the incident energy of two peaks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "dataset_2d/support_2d.hpp"
#include "instrument/instrument_parts_support.hpp"
#include "mapping/mapping_support.hpp"
#include "runfile/runfile.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::printed;

/// The console form of an error: a "%" of the text shows as "+".
std::string E(std::string text) {
  // The text is taken by value and changed in place, so callers can pass the message as it is
  // written in the library: "runfile%mon_data" is expected as "runfile+mon_data".
  std::replace(text.begin(), text.end(), '%', '+');
  return test::E(text);
}

constexpr const char* kSetNotValid = "Set can only be called on an initialised object (KRFset_data)";
constexpr const char* kReferenceNotValid = "Reference object MUST be initialised (KRFset_data)";

// Three x boundaries make two bins in one row, holding `value` and `value + 1`. one_dataset(3) has
// the signal 3, 4, so its first element tells the datasets of a test apart.
KRTdataset_2d one_dataset(double value) {
  return test::dataset_of({1, 2, 3}, {7}, {{value, value + 1}}, {{0.5, 0.5}});
}

/// A valid bridge of two workspaces (the first of spectra 1 and 2) and a valid workspace.
KRTbridge two_workspaces() {
  KRTstatus s;
  KRTbridge b;
  // Two spectra feed workspace 1 and one feeds workspace 2, which gives the three entries of
  // `spec_no` that the create test expects.
  KRFpopulate_bridge(b, test::map_of({{1, {1, 2}}, {2, {3}}}), test::mask_of({0}), s);
  EXPECT_FALSE(failed(s));
  return b;
}

/// A valid data object of the datasets.
KRTdata data_of(const std::vector<double>& values) {
  // One dataset for each value, in order: data_of({1, 5}) holds the signals {1, 2} and {5, 6}, and
  // `first_values` reads 1 and 5 back.
  std::vector<KRTdataset_2d> ds;
  for (double v : values) ds.push_back(one_dataset(v));
  KRTstatus s;
  KRTdata d;
  // Create refuses nested objects that are not valid, so the otherwise empty workspace is marked
  // valid before it is passed. An empty list of values would be refused as well.
  KRFcreate_fields(d,
                   Given<KRTdata>()
                       .with(&KRTdata::datasets, ds)
                       .with(&KRTdata::workspace, test::valid(KRTworkspace{}))
                       .with(&KRTdata::bridge, two_workspaces()),
                   s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return d;
}

// The flag of the data object is not looked at, so tests can also read values kept behind a
// cleared flag. Each dataset must have at least one signal element, which a default dataset does
// not promise.
std::vector<double> first_values(const KRTdata& d) {
  std::vector<double> v;
  for (const KRTdataset_2d& ds : d.datasets.flat()) v.push_back(ds.signal.flat()[0]);
  return v;
}

class DataObjects : public testing::StandinTest {};

TEST_F(DataObjects, CreateRequiresEveryPartAndCopiesThem) {
  KRTstatus s;
  KRTdata d;
  // For create, an empty list counts as a missing part and draws a message. Set accepts the same
  // empty list, as a later test shows.
  const std::vector<KRTdataset_2d> none;
  KRFcreate_fields(d,
                   Given<KRTdata>()
                       .with(&KRTdata::datasets, none)
                       .with(&KRTdata::workspace, KRTworkspace{})
                       .with(&KRTdata::bridge, KRTbridge{}),
                   s);
  // All three parts are reported in one call, in this order: the check does not stop at the first
  // one that fails.
  EXPECT_EQ(printed(), (test::Lines{E("KRTdataset_2d failure, all nested objects MUST be initialised (KRFcreate_data)"),
                                    E("KRTworkspace failure, all nested objects MUST be initialised (KRFcreate_data)"),
                                    E("KRTbridge failure, all nested objects MUST be initialised (KRFcreate_data)")}));
  EXPECT_FALSE(KRFvalid(d));

  const KRTdata made = data_of({1, 5});
  EXPECT_TRUE(KRFvalid(made));
  EXPECT_EQ(first_values(made), (std::vector<double>{1, 5}));
  EXPECT_TRUE(KRFvalid(made.bridge));
  // Spectra 1 and 2 of the first workspace and 3 of the second.
  EXPECT_EQ(made.bridge.ws_bridge.spec_no.size(), 3);
}

TEST_F(DataObjects, SetRefusesAnInvalidTargetOrReferenceAndChangesNothing) {
  KRTstatus s;
  KRTdata d;
  const std::vector<KRTdataset_2d> one{one_dataset(2)};
  // The target is a default object, so set has to refuse it before it touches the datasets. The
  // unallocated array below shows that it did.
  KRFset_fields(d, s, Given<KRTdata>().with(&KRTdata::datasets, std::span<const KRTdataset_2d>(one)));
  EXPECT_EQ(printed(), test::Lines{E(kSetNotValid)});
  EXPECT_FALSE(d.datasets.allocated());

  // A new status keeps the refusal above from influencing this second case.
  KRTstatus s2;
  KRTdata target = data_of({3});
  const KRTdata reference;  // not valid
  // No field is given, so the reference is the sole source of values. It is not valid, and the
  // target must keep its 3 rather than take over an empty object.
  KRFset_fields(target, s2, {}, &reference);
  EXPECT_EQ(printed(), test::Lines{E(kReferenceNotValid)});
  EXPECT_EQ(first_values(target), std::vector<double>{3});
}

TEST_F(DataObjects, SetWithNoDatasetsOrAnInvalidOneSkipsTheirCheck) {
  KRTstatus s;
  KRTdata d = data_of({1, 2});
  const std::vector<KRTdataset_2d> empty;
  // An empty span is a given field, unlike a field left out: the two old datasets go, and an
  // allocated array of no elements takes their place.
  KRFset_fields(d, s, Given<KRTdata>().with(&KRTdata::datasets, std::span<const KRTdataset_2d>(empty)));
  EXPECT_FALSE(failed(s));
  EXPECT_TRUE(d.datasets.allocated());
  EXPECT_EQ(KRFcount_datasets_data(d), 0);

  // The second element is a default dataset, which is not valid. Its entry name is changed so that
  // the test can recognise it after the set.
  std::vector<KRTdataset_2d> mixed{one_dataset(4), KRTdataset_2d{}};
  mixed[1].base.entry_name = "broken";
  KRFset_fields(d, s, Given<KRTdata>().with(&KRTdata::datasets, std::span<const KRTdataset_2d>(mixed)));
  EXPECT_FALSE(failed(s)) << "an invalid dataset is not checked";
  ASSERT_EQ(KRFcount_datasets_data(d), 2);
  EXPECT_FALSE(KRFvalid(d.datasets.flat()[1]));
  // The name shows that the element was taken over from the given list and is not just a default
  // one made by the allocation.
  EXPECT_EQ(d.datasets.flat()[1].base.entry_name, "broken");
  EXPECT_EQ(printed(), test::Lines{});
}

TEST_F(DataObjects, DestroyReleasesOnlyValidParts) {
  KRTstatus s;
  KRTdata d = data_of({1, 2});
  // With one of the two datasets not valid, destroy cannot release the whole array. The data
  // object and its bridge lose their valid flags all the same.
  KRFclear_valid(d.datasets.flat()[1]);
  KRFdestroy(d, s);
  EXPECT_FALSE(KRFvalid(d));
  EXPECT_EQ(KRFcount_datasets_data(d), 2) << "a dataset that is not valid keeps the array";
  EXPECT_FALSE(KRFvalid(d.bridge));

  // The counterpart: when the only dataset is valid, destroy also frees the array that held it.
  KRTdata whole = data_of({1});
  KRFdestroy(whole, s);
  EXPECT_FALSE(whole.datasets.allocated());
}

TEST_F(DataObjects, CopyOfAnInvalidSourceTakesOnlyItsBase) {
  KRTstatus s;
  KRTdata source;
  // The source stays not valid but gets a name of its own, so the copy of the base can be seen.
  source.base.entry_name = "other";
  KRTdata d = data_of({6});
  KRFcopy(source, d, s);
  EXPECT_FALSE(KRFvalid(d));
  EXPECT_EQ(d.base.entry_name, "other");
  // The old dataset is still there behind the cleared flag, so code that skips the flag would read
  // stale values.
  EXPECT_EQ(first_values(d), std::vector<double>{6});
}

TEST_F(DataObjects, GetGivesTheDatasetsAtTheirNumberAndTheOtherParts) {
  KRTstatus s;
  const KRTdata d = data_of({1, 2, 3});
  PlainArray<KRTdataset_2d, 1> two;
  // Deliberately one element too few for the three datasets: get must resize the array to the
  // number of the source and not fill just what is there.
  KRFalloc(two, 2, s);
  KRTbridge bridge;
  KRFget_fields(d, s, Wanted<KRTdata>().with(&KRTdata::datasets, &two).with(&KRTdata::bridge, &bridge));
  EXPECT_FALSE(failed(s)) << standin::take_output();
  ASSERT_EQ(two.size(), 3);
  EXPECT_EQ(two.flat()[1].signal.flat()[0], 2);
  EXPECT_TRUE(KRFvalid(bridge));

  KRTstatus s2;
  PlainArray<KRTdataset_2d, 1> sized;
  // The other direction, for the allocating form: five elements must shrink to the three of the
  // source.
  KRFalloc(sized, 5, s2);
  KRFget_alloc_fields(d, s2, WantedAlloc<KRTdata>().with(&KRTdata::datasets, &sized));
  EXPECT_FALSE(failed(s2));
  ASSERT_EQ(sized.size(), 3);
  EXPECT_EQ(sized.flat()[2].signal.flat()[0], 3);
}

TEST_F(DataObjects, BridgesCompareByTheirWorkspaceToSpectrumPart) {
  KRTstatus s;
  KRTdata a = data_of({1});
  KRTdata b = data_of({2});
  // The opposite half of the bridge is now a default one, yet the comparison still gives equal, so
  // that half takes no part in it. The differing datasets do not count either.
  b.bridge.sw_bridge = KRTsw_bridge{};
  bool equal = false;
  KRFequal_bridge_data(a, b, equal, s);
  EXPECT_TRUE(equal);
  // Workspace 1 now has spectrum 1 only, where `a` has 1 and 2, so the workspace-to-spectrum parts
  // differ.
  KRFpopulate_bridge(b.bridge, test::map_of({{1, {1}}, {2, {3}}}), test::mask_of({0}), s);
  KRFequal_bridge_data(a, b, equal, s);
  EXPECT_FALSE(equal);
}

// ---------------------------------------------------------------------------------------------

KRTuser user_named(const char* name) {
  // The user is marked valid because create and destroy of a run file go by the flags of the
  // nested objects.
  KRTuser u = test::valid(KRTuser{});
  u.name = name;
  return u;
}

/// A valid run file of a chopper instrument, two users, detector data and no monitor data.
KRTrunfile populated_run() {
  KRTrunfile r;
  // The run is marked valid by hand and not made through create, which would refuse it: its
  // monitor data stays a default object that is not valid.
  KRFmark_valid(r);
  r.title = "vanadium";
  r.start_time = "01-JAN-2000 10:00:00";
  r.run_number = 42;
  // The header values differ from the defaults, so a test can tell a header that was copied from
  // one that was left alone.
  r.total_charge = 12.5;
  r.total_raw_frames = 1000;
  r.total_good_frames = 990;
  KRTstatus s;
  // One line in this history gives it a counter of 1, while `command_line` is left without lines.
  // The header copy test relies on having one of each.
  PlainArray<Text256, 1> lines = test::lines_of({"reduce"});
  KRFset_history(r.program_name, s, &lines);
  KRFalloc(r.users, 2, s);
  r.users.flat()[0] = user_named("first");
  r.users.flat()[1] = user_named("second");
  r.sample = test::valid(KRTsample{});
  // A chopper instrument is needed by the incident energy accessors, which refuse other kinds.
  r.inst = test::valid_instrument(kInstrumentChopper);
  r.det_data = data_of({1});
  r.peaks = test::valid(KRTpeaks{});
  EXPECT_FALSE(failed(s));
  return r;
}

class RunFiles : public testing::StandinTest {};

TEST_F(RunFiles, TheDefaultRunFileFailsItsCheckThroughTheInstrument) {
  KRTstatus s;
  KRTrunfile r;
  EXPECT_EQ(r.title, "title");
  // The default is 32 NUL characters and not blanks, so the test compares the whole view.
  EXPECT_EQ(r.start_time.view(), std::string(32, '\0'));
  EXPECT_EQ(r.peaks.integral_units, "units");
  KRFcheck(r, s);
  EXPECT_TRUE(failed(s));
  const test::Lines lines = printed();
  // The check may print further lines for other parts, so the instrument's line is looked for
  // among them and the full list is not fixed.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "+VEMOEXC-F, KRTinstrument failure only one type of instrument must be associated "
                      "(KRFcheck_instrument)"),
            lines.end());
}

TEST_F(RunFiles, CopyTakesTheSevenPartsAndKeepsTheDestinationsHeader) {
  KRTstatus s;
  const KRTrunfile source = populated_run();
  KRTrunfile copy;
  // Values other than the source's 42 and 12.5, so that the checks below can tell a kept header
  // from a copied one.
  copy.run_number = 7;
  copy.total_charge = 1;
  KRFcopy(source, copy, s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_TRUE(KRFvalid(copy));
  EXPECT_EQ(copy.title, "vanadium");
  ASSERT_EQ(copy.users.size(), 2);
  EXPECT_EQ(copy.users.flat()[1].name, "second");
  EXPECT_TRUE(KRFvalid(copy.det_data));
  // Copy passes on a part that is not valid without failing, whereas create would refuse it.
  EXPECT_FALSE(KRFvalid(copy.mon_data));
  EXPECT_TRUE(KRFvalid(copy.inst));
  EXPECT_EQ(copy.run_number, 7);
  EXPECT_EQ(copy.total_charge, 1);
  EXPECT_EQ(copy.start_time.view(), std::string(32, '\0'));
  // The source's history has one line, so 0 shows that the history stayed behind with the rest of
  // the header.
  EXPECT_EQ(copy.program_name.counter, 0);
}

TEST_F(RunFiles, CreateNamesEveryPartThatIsNotValid) {
  KRTstatus s;
  KRTrunfile r;
  // Every nested part is a default object or an empty list. The title is plain text without a
  // valid flag and so draws no message.
  KRFcreate_fields(r,
                   Given<KRTrunfile>()
                       .with(&KRTrunfile::title, "t")
                       .with(&KRTrunfile::users, std::span<const KRTuser>())
                       .with(&KRTrunfile::sample, KRTsample{})
                       .with(&KRTrunfile::inst, KRTinstrument{})
                       .with(&KRTrunfile::det_data, KRTdata{})
                       .with(&KRTrunfile::mon_data, KRTdata{})
                       .with(&KRTrunfile::peaks, KRTpeaks{}),
                   s);
  const std::string tail = " failure, all nested objects MUST be initialised (KRFcreate_runfile)";
  // One line for each refused part, in the order of the fields. KRTdata comes twice, once for the
  // detector data and once for the monitor data.
  EXPECT_EQ(printed(), (test::Lines{E("KRTuser" + tail), E("KRTsample" + tail), E("KRTinstrument" + tail),
                                    E("KRTdata" + tail), E("KRTdata" + tail), E("KRTpeaks" + tail)}));
  EXPECT_FALSE(KRFvalid(r));

  KRTstatus s2;
  const KRTrunfile parts = populated_run();
  // Monitor data has to be made separately, because the populated run has none that is valid and
  // create demands it.
  KRTdata monitors = data_of({9});
  KRFcreate_fields(r,
                   Given<KRTrunfile>()
                       .with(&KRTrunfile::title, "created")
                       .with(&KRTrunfile::users, parts.users.flat())
                       .with(&KRTrunfile::sample, parts.sample)
                       .with(&KRTrunfile::inst, parts.inst)
                       .with(&KRTrunfile::det_data, parts.det_data)
                       .with(&KRTrunfile::mon_data, monitors)
                       .with(&KRTrunfile::peaks, parts.peaks),
                   s2);
  EXPECT_FALSE(failed(s2)) << standin::take_output();
  EXPECT_TRUE(KRFvalid(r));
  EXPECT_EQ(r.title, "created");
  EXPECT_EQ(first_values(r.mon_data), std::vector<double>{9});
}

TEST_F(RunFiles, SetWithNoUsersLeavesAnEmptyListAndSetRefusesAnInvalidRunFile) {
  KRTstatus s;
  KRTrunfile r = populated_run();
  // Set takes an empty list of users as a real value, where create reports it as a missing part.
  // The two old users are gone afterwards.
  KRFset_fields(r, s, Given<KRTrunfile>().with(&KRTrunfile::users, std::span<const KRTuser>()));
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_TRUE(r.users.allocated());
  EXPECT_EQ(r.users.size(), 0);

  KRTrunfile invalid;
  // The run file is a default one and no reference is given, so set refuses it and the title keeps
  // its default.
  KRFset_fields(invalid, s, Given<KRTrunfile>().with(&KRTrunfile::title, "new"));
  EXPECT_EQ(printed(), test::Lines{E("Set can only be called on an initialised object (KRFset_runfile)")});
  EXPECT_EQ(invalid.title, "title");
}

TEST_F(RunFiles, SetWithAReferenceTakesTheSevenPartsAndKeepsTheHeader) {
  KRTstatus s;
  const KRTrunfile reference = populated_run();
  KRTrunfile r;
  r.run_number = 7;
  // The target is not valid here either, but a valid reference lets set go ahead and leaves the
  // target valid.
  KRFset_fields(r, s, Given<KRTrunfile>().with(&KRTrunfile::title, "given"), &reference);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_TRUE(KRFvalid(r));
  // The title given explicitly wins over "vanadium" from the reference.
  EXPECT_EQ(r.title, "given");
  ASSERT_EQ(r.users.size(), 2);
  EXPECT_TRUE(KRFvalid(r.det_data));
  EXPECT_EQ(r.run_number, 7);
  // The reference has 1000 raw frames. The 0 is the target's own default, so set leaves the header
  // out just as copy does.
  EXPECT_EQ(r.total_raw_frames, 0);
  EXPECT_EQ(r.program_name.counter, 0);
}

TEST_F(RunFiles, DestroyLeavesTheHeaderAndPartsThatAreNotValid) {
  KRTstatus s;
  KRTrunfile r = populated_run();
  r.mon_data = data_of({3});
  // The flag is cleared while the dataset stays, which leaves something behind that destroy could
  // wrongly release.
  KRFclear_valid(r.mon_data);
  KRFdestroy(r, s);
  EXPECT_FALSE(KRFvalid(r));
  // Destroy takes the run's valid flag and its valid parts but not its numbers, so a destroyed run
  // file is not the same as a default one.
  EXPECT_EQ(r.run_number, 42);
  EXPECT_FALSE(r.det_data.datasets.allocated());
  EXPECT_EQ(first_values(r.mon_data), std::vector<double>{3}) << "a data part that is not valid is left alone";
}

TEST_F(RunFiles, DestroyReleasesEveryValidPart) {
  KRTstatus s;
  KRTrunfile r = populated_run();
  r.mon_data = data_of({3});
  const std::vector<std::int32_t> monitors{1, 2};
  // The peaks of the populated run hold no arrays, so they are given one here. Otherwise the last
  // check of this test would pass with nothing to release.
  KRFset_fields(r.peaks, s, Given<KRTpeaks>().with(&KRTpeaks::monitor_no, monitors));
  ASSERT_TRUE(KRFvalid(r.peaks) && r.peaks.monitor_no.associated()) << standin::take_output();
  KRFdestroy(r, s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_FALSE(r.users.allocated());
  // Five flags are compared in one go: sample, instrument, detector data, monitor data and peaks.
  // On a failure, the position in the printed list tells which part was left valid.
  EXPECT_EQ((std::vector<bool>{KRFvalid(r.sample), KRFvalid(r.inst), KRFvalid(r.det_data), KRFvalid(r.mon_data),
                               KRFvalid(r.peaks)}),
            std::vector<bool>(5, false));
  EXPECT_FALSE(r.mon_data.datasets.allocated());
  EXPECT_FALSE(r.peaks.monitor_no.associated());
}

TEST_F(RunFiles, DatasetAccessorsCopyAValidPartAndRefuseAMissingOne) {
  KRTstatus s;
  KRTrunfile r = populated_run();
  r.det_data = data_of({1, 2, 3});
  PlainArray<KRTdataset_2d, 1> out;
  KRFgetdetdata_runfile(r, out, s);
  EXPECT_FALSE(failed(s));
  EXPECT_EQ(out.size(), 3);
  // `out` still holds the three detector datasets, so the call for the missing monitor data can be
  // seen not to empty or resize it.
  KRFgetmondata_runfile(r, out, s);
  EXPECT_EQ(printed(), test::Lines{E("runfile%mon_data must be a valid KRTdata object(KRFgetmondata_runfile)")});
  EXPECT_EQ(out.size(), 3) << "the output is left as it was";

  KRTstatus s2;
  // A default run file, where neither data part is valid. Despite its name, the test needs no
  // monitor data in it.
  KRTrunfile monitors_only;
  KRFgetdetdata_runfile(monitors_only, out, s2);
  EXPECT_EQ(printed(), test::Lines{E("runfile%det_data must be a valid KRTdata object(KRFgetdetdata_runfile)")});
}

TEST_F(RunFiles, IncidentEnergyIsTheMonochromatorsAndNeedsAChopperInstrument) {
  KRTstatus s;
  KRTrunfile r = populated_run();
  double ei = 0;
  KRFgeteival_runfile(r, ei, s);
  // This is the energy that `valid_instrument` gives its chopper instrument, as `populated_run`
  // sets none itself. A change there has to be followed here.
  EXPECT_EQ(ei, 45);
  KRFseteival_runfile(r, 81.5, s);
  KRFgeteival_runfile(r, ei, s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_EQ(ei, 81.5);

  // With another kind of instrument there is no chopper part to hold the energy, so both reading
  // and writing must be refused.
  r.inst = test::valid_instrument(kInstrumentDiffraction);
  KRFgeteival_runfile(r, ei, s);
  KRFseteival_runfile(r, 3, s);
  EXPECT_EQ(printed(), (test::Lines{E("runfile%inst%ci must be a valid KRTchopper_instrument(KRFgeteival_runfile)"),
                                    E("runfile%inst%ci must be a valid KRTchopper_instrument(KRFseteival_runfile)")}));
  // The refused read leaves the caller's variable at the last good value, so callers have to look
  // at the status and not at the number.
  EXPECT_EQ(ei, 81.5);
}

TEST_F(RunFiles, HeaderCopyKeepsTheDataAndEntryNameAndMakesTheDestinationValid) {
  KRTstatus s;
  const KRTrunfile source = populated_run();
  KRTrunfile d;
  d.base.entry_name = "mine";
  // The destination brings monitor data of its own, while the source has none that is valid. If
  // the copy took data along, the 8 would be lost.
  d.mon_data = data_of({8});
  // Five users to begin with, so the copy has to bring the list down to the source's two.
  KRFalloc(d.users, 5, s);
  KRFcopy_header_runfile(d, source, s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_TRUE(KRFvalid(d));
  EXPECT_EQ(d.base.entry_name, "mine");
  EXPECT_EQ(d.users.size(), 2);
  EXPECT_EQ(d.run_number, 42);
  EXPECT_EQ(d.total_good_frames, 990);
  EXPECT_EQ(d.start_time, "01-JAN-2000 10:00:00");
  // Unlike copy and set with a reference, this operation does take the history along.
  EXPECT_EQ(d.program_name.counter, 1);
  EXPECT_FALSE(d.command_line.entry.allocated()) << "a history without lines is copied as one";
  // The source's detector data is valid, so this flag shows that it was not copied.
  EXPECT_FALSE(KRFvalid(d.det_data));
  EXPECT_EQ(first_values(d.mon_data), std::vector<double>{8});
  EXPECT_TRUE(KRFvalid(d.inst));
}

// ---------------------------------------------------------------------------------------------

KRTdatum_array datum_array_of(const std::vector<double>& v) {
  // The status is not looked at here. A datum array that could not be made is not valid, and the
  // create in `moments_with_means` then reports it.
  KRTstatus s;
  KRTdatum_array d;
  KRFcreate_fields(d, test::datum_fields(v, v), s);
  return d;
}

// Makes one peak for each mean, so the length of `means` is the number of peaks. Only the means
// carry information: every other field is filled with ones of the same length.
KRTmoments moments_with_means(const std::vector<double>& means) {
  KRTstatus s;
  KRTmoments m;
  const std::vector<double> w(means.size(), 1.0);
  const KRTdatum_array ones = datum_array_of(w);
  KRFcreate_fields(m,
                   Given<KRTmoments>()
                       .with(&KRTmoments::area, ones)
                       .with(&KRTmoments::bkgd_xmean, w)
                       .with(&KRTmoments::bkgd_error, w)
                       .with(&KRTmoments::xmax, w)
                       .with(&KRTmoments::c_fwhh, w)
                       .with(&KRTmoments::fwhh, w)
                       .with(&KRTmoments::xmean, datum_array_of(means))
                       .with(&KRTmoments::sigma, ones)
                       .with(&KRTmoments::g1, ones)
                       .with(&KRTmoments::g2, ones),
                   s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return m;
}

class PeaksAndMoments : public testing::StandinTest {};

TEST_F(PeaksAndMoments, CreateCountsEveryInvalidDatumArray) {
  KRTstatus s;
  KRTmoments m;
  const KRTdatum_array none;
  KRFcreate_fields(m,
                   Given<KRTmoments>()
                       .with(&KRTmoments::area, none)
                       .with(&KRTmoments::bkgd_xmean, std::span<const double>())
                       .with(&KRTmoments::bkgd_error, std::span<const double>())
                       .with(&KRTmoments::xmax, std::span<const double>())
                       .with(&KRTmoments::c_fwhh, std::span<const double>())
                       .with(&KRTmoments::fwhh, std::span<const double>())
                       .with(&KRTmoments::xmean, none)
                       .with(&KRTmoments::sigma, none)
                       .with(&KRTmoments::g1, none)
                       .with(&KRTmoments::g2, none),
                   s);
  // One line each for area, xmean, sigma, g1 and g2. The empty spans of plain numbers are not
  // counted as missing.
  EXPECT_EQ(printed(),
            test::Lines(5, E("KRTdatum_array failure, all nested objects MUST be initialised (KRFcreate_moments)")));
  EXPECT_FALSE(KRFvalid(m));
  // A refused create leaves the arrays of the object unassociated as well as its flag clear.
  EXPECT_FALSE(m.fwhh.associated());

  KRTpeaks p;
  KRFcreate_fields(p,
                   Given<KRTpeaks>()
                       .with(&KRTpeaks::monitor_no, std::span<const std::int32_t>())
                       .with(&KRTpeaks::integral, none)
                       .with(&KRTpeaks::irange_low, std::span<const double>())
                       .with(&KRTpeaks::irange_high, std::span<const double>())
                       .with(&KRTpeaks::integral_units, "us")
                       .with(&KRTpeaks::moments, m)
                       .with(&KRTpeaks::moments_units, "us"),
                   s);
  // `integral` and `moments` are the two nested objects of the peaks, and both are not valid here.
  // The empty arrays again pass without a message.
  EXPECT_EQ(printed(), (test::Lines{E("KRTdatum_array failure, all nested objects MUST be initialised (KRFcreate_peaks)"),
                                    E("KRTmoments failure, all nested objects MUST be initialised (KRFcreate_peaks)")}));
}

TEST_F(PeaksAndMoments, SetWithAReferenceAndAnExplicitFieldTakesBoth) {
  KRTstatus s;
  const KRTmoments reference = moments_with_means({100, 200});
  KRTmoments m;
  // Three values against the two peaks of the reference, so the length alone shows where each
  // field came from. Set accepts fields of different lengths.
  const std::vector<double> fwhh{9, 8, 7};
  KRFset_fields(m, s, Given<KRTmoments>().with(&KRTmoments::fwhh, std::span<const double>(fwhh)), &reference);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_TRUE(KRFvalid(m));
  EXPECT_EQ(m.fwhh.size(), 3);
  EXPECT_EQ(m.xmax.size(), 2);
  EXPECT_EQ(m.xmean.signal.flat()[1], 200);

  const std::vector<double> empty;
  // No reference is needed now, because `m` became valid above. The empty span replaces the two
  // values taken from the reference and leaves an array of no elements, which is still associated.
  KRFset_fields(m, s, Given<KRTmoments>().with(&KRTmoments::c_fwhh, std::span<const double>(empty)));
  EXPECT_TRUE(m.c_fwhh.associated());
  EXPECT_EQ(m.c_fwhh.size(), 0);
}

TEST_F(PeaksAndMoments, IncidentEnergyOfTwoPeaks) {
  // One row of the table: the peak means, the pair of peaks to use, the two distances and what
  // must come out, including the single line printed.
  struct Case {
    const char* what;
    std::vector<double> means;
    std::array<std::int32_t, 2> pair;
    double d1, d2;
    double expected;  // NaN: refused
    const char* line;
  };
  // With distances one apart, a delay of `c` over the square root of the energy has to give that
  // energy back. For 80.5 the root is about 8.972 and the delay about 254.82, so the second peak
  // lies near 1254.82.
  const double c = 2286.2714395372013;
  const double nan = test::kNaN;
  // Peaks are numbered from 1: with two means, 3 lies beyond the last and 0 before the first, and
  // both are refused. Equal means leave a time difference of 0, for which no finite energy exists.
  const Case cases[] = {
      {"80.5 meV", {1000, 1000 + c / std::sqrt(80.5)}, {1, 2}, 8, 9, 80.5,
       "Incident Energy calculated =     80.500 meV"},
      {"monitors reversed", {1000 + c / std::sqrt(80.5), 1000}, {2, 1}, 9, 8, 80.5,
       "Incident Energy calculated =     80.500 meV"},
      {"equal times", {500, 500}, {1, 2}, 8, 9, nan,
       "+VEMOEXC-E, incident energy from the monitor peaks is not finite (KRFei_moments)"},
      {"index beyond the peaks", {500, 600}, {1, 3}, 8, 9, nan,
       "+VEMOEXC-E, monitor indices 1, 3 outside the 2 peaks of the moments (KRFei_moments)"},
      {"index 0", {500, 600}, {0, 2}, 8, 9, nan,
       "+VEMOEXC-E, monitor indices 0, 2 outside the 2 peaks of the moments (KRFei_moments)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case needs its own status, since the refused ones leave it failed.
    KRTstatus s;
    // A negative starting value cannot be mistaken for a calculated energy, so finding it again
    // proves that a refused call wrote nothing.
    double ei = -1;
    KRFei_moments(moments_with_means(k.means), k.pair, k.d1, k.d2, ei, s);
    // NaN is unequal even to itself, so the refused rows have to be recognised with isnan and not
    // by comparison.
    if (std::isnan(k.expected)) {
      EXPECT_EQ(ei, -1);
      EXPECT_TRUE(failed(s));
    } else {
      EXPECT_NEAR(ei, k.expected, 1e-9);
    }
    // Exactly one line is expected in either case: success prints the energy, and a refusal prints
    // its error.
    EXPECT_EQ(printed(), test::Lines{k.line});
  }
}

TEST_F(PeaksAndMoments, DestroyReleasesTheArraysAndTheValidMoments) {
  KRTstatus s;
  KRTpeaks p;
  const std::vector<std::int32_t> numbers{1, 2};
  const std::vector<double> lows{0.5, 1.5};
  // All nested objects are valid this time, so create succeeds and there are arrays at both levels
  // for destroy to release.
  KRFcreate_fields(p,
                   Given<KRTpeaks>()
                       .with(&KRTpeaks::monitor_no, numbers)
                       .with(&KRTpeaks::integral, datum_array_of({3, 4}))
                       .with(&KRTpeaks::irange_low, lows)
                       .with(&KRTpeaks::irange_high, lows)
                       .with(&KRTpeaks::integral_units, "counts")
                       .with(&KRTpeaks::moments, moments_with_means({10, 20}))
                       .with(&KRTpeaks::moments_units, "us"),
                   s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_EQ(p.integral_units, "counts");
  KRFdestroy(p, s);
  EXPECT_FALSE(KRFvalid(p));
  EXPECT_FALSE(p.monitor_no.associated());
  EXPECT_FALSE(KRFvalid(p.moments));
  // Destroy reaches through the moments down to the signal of their datum arrays, so no array is
  // left behind in a nested object.
  EXPECT_FALSE(p.moments.xmean.signal.associated());
}

}  // namespace
}  // namespace vx
