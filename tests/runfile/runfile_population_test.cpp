// The population of run files from a data source of synthetic instrument runs: the raw files, maps
// and masks with their console lines, the header of one or several raw files, the stops before any
// data are read (raw files closed on every way out), the refusals of short arguments, the step
// between monitors and detectors (peaks, energy and the time reference), and whole populations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "rawdata/raw_spectra.hpp"
#include "runfile/runfile_normalisation.hpp"
#include "runfile/runfile_population.hpp"
#include "runfile/runfile_reduction.hpp"
#include "runfile/runfile_support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::F;
using test::Ints;
using test::ints_of;
using test::Lines;
using test::printed;
using test::SourceRow;
namespace syn = vx::synthetic;

// These texts are matched verbatim and in order against the captured console, so a change of
// wording or punctuation in the population code has to be made here as well.
constexpr const char* kNoMonitorMap = "No monitor map file specified, 1:1 mapping";
constexpr const char* kNoDetectorMap = "No detector map file specified, 1:1 mapping";
constexpr const char* kNoMonitorMask = "No monmaskfile specified";
constexpr const char* kNoDetectorMask = "No detmaskfile specified";
constexpr const char* kChopper = "Direct Geometry chopper instrument will be defined";
constexpr const char* kDiffraction = "Diffraction instrument will be defined";
// Wrapped in E() where it is expected, because the constant holds the bare message and not the
// prefix that the console puts before an error.
constexpr const char* kIndices =
    "monitor info array defines indices which exceed the length of the monitor array (KRFpopulate_runfile)";

// The first list is taken by value and extended, so a caller's list of common lines stays
// unchanged and can be joined again with another ending.
Lines joined(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Gives each test one raw file and instrument files that agree with it. Both come from the same
// InstrumentRun, so a test can compare a result with the energy and lengths that were written.
class RunfilePopulationSteps : public test::RunfileTest {
 protected:
  void SetUp() override {
    RunfileTest::SetUp();
    // The run is set before the two writes below because both take their values from it. Tests
    // here expect two monitors (spectra 1 and 2) and four detectors (spectra 3 to 6) from it.
    run = test::small_run();
    raw_file = write_run("KST12345.RAW", run);
    write_instrument_files(run.L1, run.ei);
  }

  /// The whole population of the source with the energy switch on, from the estimate `ei` and the
  /// monitors of `mon_info`.
  KRTrunfile populated_with_ei(const KRTdata_source& source, std::array<double, 2> ei,
                               std::array<std::int32_t, 3> mon_info, KRTstatus& status) {
    // The switch makes ei[0] count: it has to be positive, or the population is refused before a
    // file is opened. What mon_info[2] holds then decides whether ei[0] is stored as given or
    // replaced by a measured energy.
    const KRToptions options = test::options_of({kEi});
    RunfilePopulation args = args_of(source, options);
    args.ei = ei;
    args.mon_info = mon_info;
    KRTrunfile r;
    KRFpopulate_runfile(r, status, args);
    return r;
  }

  /// A header-only raw file of the given run number, charge and frames (RRPB(8), IRPB(10), IRPB(11)).
  std::string write_header(const std::string& leaf, std::int32_t number, float charge, std::int32_t good,
                           std::int32_t raw_frames, const std::string& start_date, const std::string& end_date) {
    syn::SyntheticRaw r;
    r.run = number;
    r.start_date = start_date;
    r.end_date = end_date;
    r.good_charge = charge;
    // The block is cleared first, since assign overwrites what is there; the two frame counts must
    // be set after it. Indices here start at 0 and the Fortran ones at 1, so IRPB(10) is rpb[9]
    // and IRPB(11) is rpb[10].
    r.rpb.assign(32, 0);
    r.rpb[9] = good;
    r.rpb[10] = raw_frames;
    return write(leaf, r);
  }

  std::string write_text(const std::string& leaf, const std::string& text) {
    // Binary mode writes the line ends exactly as given. The stream is a temporary that closes at
    // the end of this statement, so the file is complete before its path is returned.
    std::ofstream(path(leaf), std::ios::binary) << text;
    return path(leaf);
  }

  // Kept beside the file so that tests can derive variants (other seeds, other run numbers) and
  // check results against run.ei and run.L1.
  syn::InstrumentRun run;
  std::string raw_file;
};

// ---------------------------------------------------------------------------------------------
// The instrument run as the reader sees it

TEST_F(RunfilePopulationSteps, TheInstrumentRunAsTheReaderSeesIt) {
  // Three monitors and five detectors make spectra 1 to 8, enough for the cycle of four delays
  // checked below to start again.
  syn::InstrumentRun r = test::small_run(3, 5);
  r.periods = 2;
  r.run = 777;
  const std::string file = write_run("RUN.RAW", r);
  KRTraw_file raw = opened(file);
  EXPECT_EQ(std::tuple(raw.nmon, raw.ndet, raw.nsp1, raw.nper, raw.ntc1), std::tuple(3, 8, 8, 2, r.channels));
  KRTstatus status;
  std::int32_t number = 0;
  KRFget_par_i0(raw, "RUN", number, status);
  EXPECT_EQ(number, 777);
  // Monitors 1 to 3 before the sample, detectors 4 to 8 after it at several angles.
  Doubles len2(8), tthe(8), delt(8);
  KRFget_par_d1(raw, "LEN2", Vec<double>(len2), status);
  KRFget_par_d1(raw, "TTHE", Vec<double>(tthe), status);
  KRFget_par_d1(raw, "DELT", Vec<double>(delt), status);
  // These compare exactly because the values have exact binary forms. The angles run from 5 to 135
  // in four steps of 32.5, and the delays repeat after four spectra, so spectrum 5 is back at 0.
  EXPECT_EQ(len2, (Doubles{-1.5, -3, -4.5, 4, 4, 4, 4, 4}));
  EXPECT_EQ(tthe, (Doubles{0, 0, 0, 5, 37.5, 70, 102.5, 135}));
  EXPECT_EQ(delt, (Doubles{0, 0.25, 0.5, 0.75, 0, 0.25, 0.5, 0.75}));
  KRTmap monitors, detectors;
  KRFcreate_monitor_map(monitors, raw, status);
  KRFcreate_detector_map(detectors, raw, status);
  EXPECT_EQ(ints_of(monitors.spec_no), (Ints{1, 2, 3}));
  EXPECT_EQ(ints_of(detectors.spec_no), (Ints{4, 5, 6, 7, 8}));
  // Every spectrum's counts peak at its arrival time, in both periods, drawn afresh in each.
  const std::vector<double> t = test::boundaries(raw);
  // Boundaries outnumber channels by one. The peak check below reads t[top + 1], which stays in
  // range for the last channel only because of this.
  ASSERT_EQ(t.size(), static_cast<std::size_t>(r.channels) + 1);
  for (std::int32_t period = 1; period <= 2; ++period) {
    KRTdataset_2d d;
    KRFget_raw(std::span(&raw, 1), std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}, d, period, status);
    // Columns are counted from 0 and spectra from 1, so column s holds spectrum s + 1, and len2[s]
    // and delt[s] belong to that same spectrum.
    for (Index s = 0; s < 8; ++s) {
      const Vec<const double> counts = d.signal.column(s);
      // Finds the channel with the most counts. The comparison is strict, so the first of several
      // equal channels is kept.
      Index top = 0;
      for (Index c = 1; c < counts.size(); ++c)
        if (counts[c] > counts[top]) top = c;
      const auto k = static_cast<std::size_t>(s);
      const double expected = test::arrival(r.L1, len2[k], r.ei, delt[k]);
      // The peak time is taken as the middle of the fullest channel, the mean of its two
      // boundaries. The 1% margin leaves room for the channel width and the scatter of the drawn
      // counts.
      EXPECT_NEAR(0.5 * (t[static_cast<std::size_t>(top)] + t[static_cast<std::size_t>(top) + 1]), expected,
                  0.01 * expected)
          << s << " " << period;
    }
  }
  // One status has gone through all the reader calls above, so a failure in an earlier call shows
  // here too, with the console text to tell which it was.
  EXPECT_FALSE(failed(status)) << standin::take_output();
  // A spectrum occupies channels + 1 entries in the stored counts, one more than the channels that
  // are read back.
  const std::size_t per = static_cast<std::size_t>(r.channels) + 1;
  // Cuts block s out of the flat counts. Spectrum 0 has a block too, so a period takes 9 blocks
  // for 8 spectra: blocks 0 to 8 are period 1, block 9 is spectrum 0 of period 2, and block 10 is
  // its spectrum 1.
  const auto spectrum = [&](std::size_t s) {
    return std::vector<std::int32_t>(described.counts.begin() + static_cast<std::ptrdiff_t>(s * per),
                                     described.counts.begin() + static_cast<std::ptrdiff_t>((s + 1) * per));
  };
  EXPECT_NE(spectrum(1), spectrum(10)) << "spectrum 1 of the second period";
  EXPECT_EQ(spectrum(0), std::vector<std::int32_t>(per, 0));
  // The same seed gives the same counts; another seed others.
  EXPECT_EQ(syn::instrument_run(r).counts, syn::filled(syn::instrument_run(r)).counts);
  syn::InstrumentRun other = r;
  other.seed = 2;
  EXPECT_NE(syn::instrument_run(other).counts, syn::instrument_run(r).counts);
  KRFclose_raw_file(raw, status);
}

// ---------------------------------------------------------------------------------------------
// Raw files

TEST_F(RunfilePopulationSteps, RawFilesFromTheRawfileItemElseEveryRawfileMultItem) {
  // The three files have the same content and differ by name alone, so the runid is what shows
  // which file was opened and in what place.
  const std::string a = write_run("A0000001.RAW", run), b = write_run("B0000002.RAW", run),
                    c = write_run("C0000003.RAW", run), missing = path("MISSING.RAW");
  struct Case {
    const char* what;
    std::vector<SourceRow> rows;
    std::vector<std::string> runids;
    std::vector<bool> found;
  };
  // The mult items are listed as b, a, c so that sorting by name would show up as a wrong order.
  // In the last case the rawfile item stands between two mult items, so its place in the list
  // cannot be what makes it win.
  const Case cases[] = {
      {"the rawfile item", {{raw_file, "rawfile", "undefined"}}, {raw_file}, {true}},
      {"three rawfile_mult items in item order",
       {{b, "rawfile_mult", "undefined"}, {a, "rawfile_mult", "undefined"}, {c, "rawfile_mult", "undefined"}},
       {b, a, c},
       {true, true, true}},
      {"rawfile beats rawfile_mult",
       {{a, "rawfile_mult", "undefined"}, {c, "rawfile", "undefined"}, {b, "rawfile_mult", "undefined"}},
       {c},
       {true}},
  };
  for (const Case& k : cases) {
    PlainArray<KRTraw_file, 1> raws;
    KRTstatus status;
    loadrawfile(raws, test::data_source_of(k.rows), status);
    EXPECT_EQ(printed(), Lines{}) << k.what;
    EXPECT_FALSE(failed(status)) << k.what;
    // The size is asserted, not just expected, because the loop below indexes the array by the
    // number of runids.
    ASSERT_EQ(raws.size(), static_cast<Index>(k.runids.size())) << k.what;
    for (std::size_t i = 0; i < k.runids.size(); ++i) {
      EXPECT_EQ(raws.flat()[i].runid, k.runids[i]) << k.what;
      EXPECT_EQ(raws.flat()[i].found, k.found[i]) << k.what;
      // Two monitors and four detectors give six spectra, which shows that the file's own header
      // was read and not just its name recorded.
      EXPECT_EQ(raws.flat()[i].nsp1, 6) << k.what;
    }
    // The files are still open after loadrawfile; closing them is the caller's task. The check
    // that follows would catch a handle missed by the close.
    closerawfiles(raws.flat(), status);
    EXPECT_FALSE(test::raw_left_open()) << k.what;
  }

  // A file that does not open does not stop the next ones.
  PlainArray<KRTraw_file, 1> raws;
  KRTstatus status;
  // The missing file comes first, so the second can be found open only if loading went on after
  // the failure.
  loadrawfile(raws,
              test::data_source_of({{missing, "rawfile_mult", "undefined"}, {a, "rawfile_mult", "undefined"}}),
              status);
  const Lines lines = printed();
  ASSERT_FALSE(lines.empty());
  // Just the last line is compared. That it is the complaint about the first file also shows that
  // opening the second one printed nothing after it.
  EXPECT_EQ(lines.back(), E("unable to open raw file " + missing));
  EXPECT_TRUE(failed(status));
  // A file that did not open keeps its slot with found set to false, so positions still match the
  // order of the items and callers must look at found.
  ASSERT_EQ(raws.size(), 2);
  EXPECT_FALSE(raws.flat()[0].found);
  EXPECT_TRUE(raws.flat()[1].found);
  // The list is closed as a whole, including the entry that was not opened.
  closerawfiles(raws.flat(), status);

  // No raw-file item at all.
  PlainArray<KRTraw_file, 1> none;
  KRTstatus nothing;
  // With no item the array stays empty and the status fails, so there is no file left for a caller
  // to close.
  loadrawfile(none, source_of({}), nothing);
  EXPECT_EQ(printed(), Lines{F("no raw data defined,(loadrawfile)")});
  EXPECT_TRUE(failed(nothing));
  EXPECT_EQ(none.size(), 0);
}

// ---------------------------------------------------------------------------------------------
// Maps and masks

TEST_F(RunfilePopulationSteps, MapsFromTheirFilesOrOneWorkspacePerSpectrum) {
  KRTraw_file raw = opened(raw_file);
  // The workspace number 7 and the spectra in the order 2, 1 show that both are taken from the
  // file as written, neither renumbered nor sorted.
  test::write_object_file(path("monitors.nxs"), test::map_of({{7, {2, 1}}}), "map");
  test::write_object_file(path("detectors.nxs"), test::map_of({{1, {3, 4}}, {2, {5, 6}}}), "map");
  struct Case {
    const char* what;
    bool monitors;
    std::vector<SourceRow> rows;
    Lines lines;
    // The four lists are the workspace numbers, the number of spectra in each, the 1-based start
    // of each in the spectrum list, and that list. Workspaces 1 and 2 holding {3, 4} and {5, 6}
    // give {1, 2}, {2, 2}, {1, 3}, {3, 4, 5, 6}.
    test::MapArrays arrays;
  };
  // Without a map file, workspaces take the numbers of their spectra: the detector workspaces are
  // 3 to 6, not 1 to 4, while the start positions still count from 1.
  const Case cases[] = {
      {"no monitor map", true, {}, {kNoMonitorMap}, {{1, 2}, {1, 1}, {1, 2}, {1, 2}}},
      {"no detector map", false, {}, {kNoDetectorMap}, {{3, 4, 5, 6}, {1, 1, 1, 1}, {1, 2, 3, 4}, {3, 4, 5, 6}}},
      {"a monitor map file",
       true,
       {{path("monitors.nxs"), "monmapfile", "undefined"}},
       {"Monitor map file loaded from " + path("monitors.nxs")},
       {{7}, {2}, {1}, {2, 1}}},
      {"a detector map file",
       false,
       {{path("detectors.nxs"), "detmapfile", "undefined"}},
       {"Detector map file loaded from " + path("detectors.nxs")},
       {{1, 2}, {2, 2}, {1, 3}, {3, 4, 5, 6}}},
  };
  for (const Case& c : cases) {
    // The map starts with workspace 9 already in it, so anything that the loader failed to replace
    // would show in the arrays.
    KRTmap map = test::map_of({{9, {9}}});
    KRTstatus status;
    if (c.monitors)
      KRFload_monmap_runfile(map, source_of(c.rows), raw, status);
    else
      KRFload_detmap_runfile(map, source_of(c.rows), raw, status);
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_TRUE(KRFvalid(map)) << c.what;
    EXPECT_EQ(test::arrays_of(map), c.arrays) << c.what;
  }
  // A map file that cannot be read: its error and no loaded line.
  KRTmap map;
  KRTstatus status;
  KRFload_detmap_runfile(map, source_of({{path("absent.map"), "detmapfile", "undefined"}}), raw, status);
  const Lines lines = printed();
  EXPECT_TRUE(failed(status));
  ASSERT_FALSE(lines.empty());
  // rfind with position 0 tests that the line starts with the prefix; the rest of the message is
  // left open.
  EXPECT_EQ(lines.front().rfind("+VEMOEXC-E, ", 0), 0u) << lines.front();
  for (const std::string& l : lines) EXPECT_EQ(l.find("loaded from"), std::string::npos) << l;
  KRFclose_raw_file(raw, status);
}

// Unlike a map, which keeps the order of its file, a mask read from text comes out sorted: "4",
// then "6, 5" gives {4, 5, 6}.
TEST_F(RunfilePopulationSteps, MasksFromTheirFilesOrSpectrumZero) {
  // The text mixes a line break and a comma between numbers, so both separators are exercised by
  // one file.
  const std::string mask_file = write_text("bad.msk", "4\n6, 5\n");
  struct Case {
    const char* what;
    const char* key;
    std::vector<SourceRow> rows;
    Lines lines;
    Ints mask;
  };
  // With no mask file the mask is still valid and holds the single number 0. The spectra of these
  // runs count from 1, so it masks none of them. The padded key must give the same message as the
  // plain one.
  const Case cases[] = {
      {"no detector mask", "detmaskfile", {}, {kNoDetectorMask}, {0}},
      {"no monitor mask, the key trimmed", "  monmaskfile ", {}, {kNoMonitorMask}, {0}},
      {"a detector mask file",
       "detmaskfile",
       {{mask_file, "detmaskfile", "undefined"}},
       {"detmaskfile loaded from " + mask_file},
       {4, 5, 6}},
  };
  for (const Case& c : cases) {
    // Starts from a mask of spectrum 9, so that an entry left over from before would be seen.
    KRTmask mask = test::mask_of({9});
    KRTstatus status;
    KRFload_mask_runfile(mask, source_of(c.rows), c.key, status);
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_TRUE(KRFvalid(mask)) << c.what;
    EXPECT_EQ(ints_of(mask.mask_array), c.mask) << c.what;
  }
  // A mask file that cannot be read still shows its loaded line, after the error.
  const std::string absent = path("absent.msk");
  KRTmask mask;
  KRTstatus status;
  KRFload_mask_runfile(mask, source_of({{absent, "monmaskfile", "undefined"}}), "monmaskfile", status);
  // The loaded line is printed whatever the result, which differs from the map loaders. Code that
  // needs to know whether the mask was read must look at the status, not at this line.
  EXPECT_EQ(printed(), (Lines{E(test::cannot_open(absent, ENOENT) + " (KRFfile_open)"),
                              E("ERROR: Unable to open file " + absent + "(KRFfile_open)"),
                              "monmaskfile loaded from " + absent}));
  EXPECT_TRUE(failed(status));
}

// ---------------------------------------------------------------------------------------------
// The header

TEST_F(RunfilePopulationSteps, HeaderTimesFromTheFirstRunFromTheLastTotalsOverAll) {
  // Each file has its own charge, frames and dates, so a total over fewer files, or a time from
  // the wrong one, gives a different result. The charges have exact binary forms and their sum is
  // 7.75.
  const std::string first = write_header("H1.RAW", 101, 1.5f, 10, 11, "01-FEB-2001", "02-FEB-2001");
  const std::string second = write_header("H2.RAW", 102, 2.25f, 20, 22, "03-MAR-2002", "04-MAR-2002");
  const std::string third = write_header("H3.RAW", 103, 4.0f, 40, 44, "05-APR-2003", "06-APR-2003");
  std::vector<KRTraw_file> raws{opened(first), opened(second), opened(third)};
  KRTrunfile r;
  // Set beforehand to show that the header step leaves a field it does not own alone.
  r.title = "kept";
  KRTstatus status;
  KRFpopulate_header_runfile(r, raws, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(r.start_time, "01-FEB-2001 10:00:00");
  // The time text takes 20 characters of a 32-character field, and the other 12 are blanks.
  EXPECT_EQ(r.start_time.view().substr(20), std::string(12, ' ')) << "blank-padded";
  EXPECT_EQ(r.end_time, "02-FEB-2001 11:30:00");
  // The number comes from the last file, while both times come from the first. The order in which
  // the files are handed over therefore matters.
  EXPECT_EQ(r.run_number, 103);
  EXPECT_EQ(r.total_charge, 1.5 + 2.25 + 4.0);
  // The good frames are 10 + 20 + 40 = 70 and the raw frames 11 + 22 + 44 = 77.
  EXPECT_EQ(r.total_good_frames, 70);
  EXPECT_EQ(r.total_raw_frames, 77);
  EXPECT_EQ(r.title, "kept");
  // Filling the header does not mark the run valid; that comes later in a population, after its
  // data step.
  EXPECT_FALSE(KRFvalid(r));
  closerawfiles(raws, status);
}

// ---------------------------------------------------------------------------------------------
// Stops before the data

TEST_F(RunfilePopulationSteps, StopsBeforeTheDataLeaveNoRawFileOpen) {
  // The options and sources are named objects because the cases hold pointers to them; they must
  // outlive the table.
  const KRToptions none = test::options_of({});
  const KRToptions ei = test::options_of({kEi});
  const KRTdata_source chopper = source_of({{raw_file, "rawfile", "undefined"}});
  const KRTdata_source diffraction = source_of({{raw_file, "rawfile", "undefined"}}, "diff_inst");
  const KRTdata_source no_raw = source_of({});
  // The run file has no period 2, so asking for it must stop the population.
  const std::string period = E("invalid period for rawfile(KRFverify_period_map)");
  // The console shows "%" as "+".
  const std::string no_chopper = E("runfile+inst+ci must be a valid KRTchopper_instrument(KRFseteival_runfile)");
  enum Kind { mon, det, full };
  struct Case {
    const char* what;
    Kind kind;
    const KRTdata_source* source;
    const KRToptions* options;
    std::int32_t period;
    Lines lines;
    bool header;  // filled before the stop
  };
  // The order of the lines fixes the order of the steps. Alone, the monitors check the period
  // between their map and their mask; with both, the period is checked after the two maps and the
  // two masks. The instrument comes after these, so a bad period stops the run before an
  // instrument line.
  const Case cases[] = {
      {"no raw data, monitors", mon, &no_raw, &none, 1, {F("no raw data defined,(loadrawfile)")}, false},
      {"no raw data, detectors", det, &no_raw, &none, 1, {F("no raw data defined,(loadrawfile)")}, false},
      {"no raw data, both", full, &no_raw, &ei, 1, {F("no raw data defined,(loadrawfile)")}, false},
      {"a bad period, monitors", mon, &chopper, &none, 2, {kNoMonitorMap, period, kNoMonitorMask}, false},
      {"a bad period, both",
       full,
       &chopper,
       &none,
       2,
       {kNoMonitorMap, kNoDetectorMap, kNoMonitorMask, kNoDetectorMask, period},
       false},
      {"ei on a diffraction instrument, monitors",
       mon,
       &diffraction,
       &ei,
       1,
       {kNoMonitorMap, kNoMonitorMask, kDiffraction, no_chopper},
       true},
      {"ei on a diffraction instrument, detectors",
       det,
       &diffraction,
       &ei,
       1,
       {kNoDetectorMap, kNoDetectorMask, kDiffraction, no_chopper},
       true},
      {"ei on a diffraction instrument, both",
       full,
       &diffraction,
       &ei,
       1,
       {kNoMonitorMap, kNoDetectorMap, kNoMonitorMask, kNoDetectorMask, kDiffraction, no_chopper},
       true},
  };
  for (const Case& c : cases) {
    RunfilePopulation args = args_of(*c.source, *c.options);
    args.period = c.period;
    // A positive energy is given in each case so that the refusal of a missing ei(1) cannot hide
    // the stop under test.
    args.ei = {80, 0};
    KRTrunfile r;
    KRTstatus status;
    switch (c.kind) {
      case mon: KRFpopulate_mon_runfile(r, status, args); break;
      case det: KRFpopulate_det_runfile(r, status, args); break;
      case full: KRFpopulate_runfile(r, status, args); break;
    }
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_TRUE(failed(status)) << c.what;
    // These stops come after the raw file was opened, apart from the cases without one, so the
    // population itself has to close it on the way out.
    EXPECT_FALSE(test::raw_left_open()) << c.what;
    EXPECT_FALSE(KRFvalid(r)) << c.what;
    // The three are joined with "or" inside EXPECT_FALSE, so one valid part is enough to fail.
    EXPECT_FALSE(KRFvalid(r.mon_data) || KRFvalid(r.det_data) || KRFvalid(r.peaks)) << c.what;
    // A late stop leaves the run number 12345 in a run that is not valid. A filled header is
    // therefore no sign of success; validity and the status are.
    EXPECT_EQ(r.run_number, c.header ? 12345 : 0) << c.what;
  }
}

// Switches one option on per case and leaves its argument empty, short or zero. The refusal has to
// name both the argument and the routine that was called.
TEST_F(RunfilePopulationSteps, ShortArgumentsAreRefusedBeforeAnythingIsOpened) {
  const KRTdata_source source = source_of({{raw_file, "rawfile", "undefined"}});
  const Doubles one{5}, two{5, 6};
  enum Kind { mon, det, full };
  struct Case {
    const char* what;
    Kind kind;
    KRToptions options;
    std::string line;
  };
  const Case cases[] = {
      {"an integration range of one value", det, test::options_of({kDInt}),
       "integration range must hold two values (KRFpopulate_det_runfile)"},
      {"no background range", det, test::options_of({kBgrd}),
       "background range must hold two values (KRFpopulate_det_runfile)"},
      {"no detector rebin parameters", det, test::options_of({kDRebin}),
       "detector rebin parameters must not be empty while d_rebin is on (KRFpopulate_det_runfile)"},
      {"no detector axis", det, test::options_of({kDAxis}),
       "detector axis must be given while d_axis is on (KRFpopulate_det_runfile)"},
      {"no monitor rebin parameters", mon, test::options_of({kMRebin}),
       "monitor rebin parameters must not be empty while m_rebin is on (KRFpopulate_mon_runfile)"},
      {"no monitor axis", mon, test::options_of({kMAxis}),
       "monitor axis must be given while m_axis is on (KRFpopulate_mon_runfile)"},
      {"no monitor rebin parameters, both", full, test::options_of({kMRebin}),
       "monitor rebin parameters must not be empty while m_rebin is on (KRFpopulate_runfile)"},
      {"an integration range of one value, both", full, test::options_of({kDInt}),
       "integration range must hold two values (KRFpopulate_runfile)"},
      {"no energy with ei on", full, test::options_of({kEi}),
       "the incident energy ei(1) must be positive while the ei switch is on (KRFpopulate_runfile)"},
  };
  for (const Case& c : cases) {
    RunfilePopulation args = args_of(source, c.options);
    // Set for all the cases, though only the integration switch makes it matter. The others show
    // that a short range goes unnoticed while its switch is off, since their single line is about
    // something else.
    args.integration = test::vec_of(one);
    args.ei = {0, 0};
    KRTrunfile r;
    KRTstatus status;
    switch (c.kind) {
      case mon: KRFpopulate_mon_runfile(r, status, args); break;
      case det: KRFpopulate_det_runfile(r, status, args); break;
      case full: KRFpopulate_runfile(r, status, args); break;
    }
    // Exactly one line is expected. A map, mask or chopper line before it would mean that work had
    // begun before the arguments were checked.
    EXPECT_EQ(printed(), Lines{E(c.line)}) << c.what;
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_FALSE(KRFvalid(r) || KRFvalid(r.inst)) << c.what;
    // The number stays at 0 because no header has been read at this point.
    EXPECT_EQ(r.run_number, 0) << c.what;
  }
  // The same arguments with their switches off are not looked at (the background range, the
  // integration range, rebin parameters and axes here are empty or short).
  const KRToptions off = test::options_of({});
  RunfilePopulation args = args_of(source, off);
  args.integration = test::vec_of(one);
  args.background = test::vec_of(two);
  KRTrunfile r;
  KRTstatus status;
  KRFpopulate_det_runfile(r, status, args);
  const Lines lines = printed();
  // Asserted because the next line copies three elements; with fewer, begin() + 3 would run past
  // the end. Lines after the third are not compared.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3), (Lines{kNoDetectorMap, kNoDetectorMask, kChopper}));
}

TEST_F(RunfilePopulationSteps, TheEnergyIsStoredOnlyWhenItsSwitchIsOn) {
  const KRTdata_source source = source_of({{raw_file, "rawfile", "undefined"}});
  for (const bool on : {true, false}) {
    // Both arms name the list type, because a bare braced list cannot be an operand of the
    // conditional operator.
    const KRToptions options = test::options_of(on ? std::initializer_list<OptionSwitch>{kEi}
                                                   : std::initializer_list<OptionSwitch>{});
    RunfilePopulation args = args_of(source, options);
    args.ei = {80, 0};
    KRTrunfile r;
    KRTstatus status;
    KRFpopulate_mon_runfile(r, status, args);
    // Called just to empty the captured console before the next turn; what it held is not
    // compared.
    printed();
    EXPECT_FALSE(test::raw_left_open()) << on;
    EXPECT_TRUE(KRFvalid(r)) << "marked valid once the data step has run, whatever it reported";
    // With the switch on, the given 80 replaces the energy. With it off, the 80 is ignored and the
    // energy is the one that SetUp wrote into the instrument files.
    EXPECT_EQ(r.inst.ci.monochromator.energy, on ? 80 : run.ei) << on;
    EXPECT_EQ(r.run_number, 12345);
    EXPECT_EQ(r.start_time, "01-JAN-2000 10:00:00");
    EXPECT_EQ(r.end_time, "02-JAN-2000 11:30:00");
    // The monitors alone do not search for peaks, even when the energy switch is on.
    EXPECT_FALSE(KRFvalid(r.peaks));
  }
}

// ---------------------------------------------------------------------------------------------
// Between the monitors and the detectors: peaks, energy and the time reference

class PopulationMonitorReference : public test::RunfileTest {
 protected:
  /// A chopper run (monochromator at 45 meV) whose monitor data are the given ones.
  static KRTrunfile run_with(const KRTdata& monitors) {
    KRTrunfile r;
    // The 45 meV differs from the energies passed by the tests, so finding 45 afterwards shows
    // that no energy was stored.
    r.inst = test::valid_instrument(kInstrumentChopper);
    KRTstatus status;
    KRFcopy(monitors, r.mon_data, status);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    EXPECT_FALSE(failed(status));
    return r;
  }
  static RunfilePopulation args_with(std::array<std::int32_t, 3> mon_info, std::array<double, 2> ei) {
    RunfilePopulation a;
    a.mon_info = mon_info;
    a.ei = ei;
    return a;
  }
};

// The first two numbers of mon_info are monitor indices from 1, and the third picks the method.
// With 0 the time is computed from ei[0], or is ei[1] less the delay when ei[1] is positive; with
// 2 it is the peak time less the delay and the energy is kept; 1 also measures the energy.
TEST_F(PopulationMonitorReference, TheTimeOfTheFirstMonitorFromItsPeakFromEi2OrComputed) {
  // Monitors at -1.5 m (delay 0.25 us) and -4.5 m, and one at -10 m of a 12 m instrument (delay 0.25).
  struct Case {
    const char* what;
    double L1;
    Doubles L2, delay;
    std::array<std::int32_t, 3> mon_info;
    std::array<double, 2> ei;
    double L2_ref, time;  // the expected reference; a NaN time: the peak time less the delay
  };
  // The path is L1 + L2 = 10 - 1.5 = 8.5 m, and the division by 10 is the square root of 100 meV.
  // The long decimals are 252.8 and 9.044 as single precision holds them, which the exact
  // comparison below needs.
  const double computed = 252.8000030517578 * 8.5 * 9.043999671936035 / 10;
  // In the third case 250.25 less the delay 0.25 is exactly 250. In the fourth the 99 must be
  // ignored, since the method is 2. The last case swaps the monitors: the reference is then at
  // -4.5 m and 10.5 - 0.5 = 10.
  const Case cases[] = {
      {"computed when ei(2) is 0", 10, {-1.5, -4.5}, {0.25, 0}, {1, 2, 0}, {100, 0}, -1.5, computed},
      {"computed when ei(2) is negative", 10, {-1.5, -4.5}, {0.25, 0}, {1, 2, 0}, {100, -3}, -1.5, computed},
      {"ei(2) less the delay", 12, {-10, -4.5}, {0.25, 0}, {1, 2, 0}, {100, 250.25}, -10, 250},
      {"the peak time less the delay, energy kept", 10, {-1.5, -4.5}, {0.25, 0}, {1, 2, 2}, {100, 99}, -1.5,
       test::kNaN},
      {"the second monitor first", 10, {-1.5, -4.5}, {0.25, 0.5}, {2, 1, 0}, {100, 10.5}, -4.5, 10},
  };
  for (const Case& c : cases) {
    KRTrunfile r = run_with(test::monitors_at(c.L1, 100, c.L2, c.delay));
    double efixed = -1;
    KRTstatus status;
    const auto ref = KRFmon_ref_runfile(r, args_with(c.mon_info, c.ei), c.L1, efixed, status);
    EXPECT_EQ(printed(), Lines{}) << c.what;
    // Asserted because the optional is dereferenced right after; an empty one would be undefined
    // behaviour.
    ASSERT_TRUE(ref.has_value()) << c.what;
    EXPECT_EQ((*ref)[0], c.L2_ref) << c.what;
    // NaN marks the case whose time comes from the peak. It has to be tested with isnan, as NaN
    // compares unequal to everything, itself included.
    if (std::isnan(c.time)) {
      EXPECT_EQ((*ref)[1], r.peaks.moments.xmean.signal.flat()[0] - c.delay[0]) << c.what;
      // The line above only ties the time to the stored peak, so this one checks that peak against
      // the flight time from the geometry.
      EXPECT_NEAR((*ref)[1], syn::flight_time(c.L1, c.L2[0], 100), 0.01) << c.what;
    } else {
      EXPECT_EQ((*ref)[1], c.time) << c.what;
    }
    // It started at -1, so 100 shows that the energy is also handed back when it is not measured.
    EXPECT_EQ(efixed, 100) << c.what;
    EXPECT_EQ(r.inst.ci.monochromator.energy, 100) << c.what;
    EXPECT_TRUE(KRFvalid(r.peaks)) << c.what;
    // The peaks list the monitors in their own order, also when mon_info asks for {2, 1}.
    EXPECT_EQ(ints_of(r.peaks.monitor_no), (Ints{1, 2})) << c.what;
  }
  // The time worked out by hand for ei 100 meV, L1 10 m and a monitor at -1.5 m.
  EXPECT_EQ(computed, 1943.3746729656973);
}

TEST_F(PopulationMonitorReference, TheEnergyMeasuredFromTwoMonitorPeaks) {
  // The data are made for 100 meV while the estimate passed below is 90, so the result can come
  // near 100 only by being measured.
  KRTrunfile r = run_with(test::monitors_at(10, 100, {-1.5, -4.5}, {0.25, 0}));
  double efixed = -1;
  KRTstatus status;
  const auto ref = KRFmon_ref_runfile(r, args_with({1, 2, 1}, {90, 0}), 10, efixed, status);
  const Lines lines = printed();
  ASSERT_TRUE(ref.has_value()) << ::testing::PrintToString(lines);
  // The mean times hold the delays: 0.25 us more before the first monitor.
  const double t1 = test::arrival(10, -1.5, 100, 0.25), t2 = test::arrival(10, -4.5, 100, 0);
  // The monitors are 10 - 1.5 = 8.5 m and 10 - 4.5 = 5.5 m along the path. The second is reached
  // first, so both differences are negative and v is positive. The energy is v squared in these
  // units.
  const double v = syn::kMicrosecondsPerMetre * (5.5 - 8.5) / (t2 - t1);
  // The delays are left in the mean times here. The 0.25 us is set against a flight of about 686
  // us between the monitors and shifts the energy by about 0.07 meV, well over the margin of 0.01,
  // so a change in how delays are treated would show.
  EXPECT_NEAR(efixed, v * v, 0.01);
  std::string line = "Incident Energy calculated = ";
  // Written as Fortran F10.3 does: right-aligned in ten columns with three decimals.
  append_fortran_f(line, efixed, 10, 3);
  EXPECT_EQ(lines, Lines{line + " meV"});
  // Compared exactly: the instrument gets the full value, not the one rounded for the console.
  EXPECT_EQ(r.inst.ci.monochromator.energy, efixed);
  EXPECT_EQ((*ref)[0], -1.5);
  // The time reference does have the delay taken off, unlike the times used for the energy.
  EXPECT_EQ((*ref)[1], r.peaks.moments.xmean.signal.flat()[0] - 0.25);
  EXPECT_FALSE(failed(status));
}

TEST_F(PopulationMonitorReference, EachMonitorIsSeenThroughItsWorkspacesUnmaskedSpectra) {
  // Monitors at -1.5 m (delay 0.25 us) and -4.5 m (delay 0.5 us). The first workspace also holds a
  // masked spectrum, so that its effective detectors are entry 1 (unmasked) and entry 2 (all spectra,
  // at -3 m, delay 9 us); the second workspace's is entry 3.
  const KRTdata unmasked = test::monitors_at(10, 100, {-1.5, -4.5}, {0.25, 0.5});
  // Entry 2 is the trap. Using the monitor number itself as the entry would give monitor 2 the
  // path -3 m and the delay 9 us, where its unmasked index leads to entry 3 at -4.5 m.
  const KRTdata masked = test::with_effective_detectors(unmasked, {1, 3}, {2, 3}, {-1.5, -3, -4.5}, {0.25, 9, 0.5});
  // Covers the measured energy with the monitors in both orders, and the computed time taken from
  // the second monitor.
  for (const std::array<std::int32_t, 3> mon_info : {std::array<std::int32_t, 3>{1, 2, 1}, {2, 1, 1}, {2, 1, 0}}) {
    SCOPED_TRACE(::testing::PrintToString(mon_info));
    KRTrunfile reference = run_with(unmasked), r = run_with(masked);
    double ei_reference = -1, efixed = -1;
    KRTstatus status;
    const auto want = KRFmon_ref_runfile(reference, args_with(mon_info, {100, 0}), 10, ei_reference, status);
    const Lines lines = printed();
    const auto ref = KRFmon_ref_runfile(r, args_with(mon_info, {100, 0}), 10, efixed, status);
    // The console must match as well, so the extra masked entry may not cause a different energy
    // line or a further message.
    EXPECT_EQ(printed(), lines);
    EXPECT_FALSE(failed(status));
    ASSERT_TRUE(want.has_value() && ref.has_value());
    // Exact equality is meant: both runs hold the same counts and should reach the same path and
    // delay through different entries.
    EXPECT_EQ(*ref, *want);
    EXPECT_EQ((*ref)[0], mon_info[0] == 1 ? -1.5 : -4.5);
    EXPECT_EQ(efixed, ei_reference);
    // The margin is wider than in the test above because it has to take in the delays: 0.25 and
    // 0.5 us differ by 0.25 us, which moves the measured energy by about 0.07 meV.
    EXPECT_NEAR(efixed, 100, 0.1);
  }
  // A chosen monitor whose every spectrum is masked has no flight path.
  const KRTdata second_masked =
      test::with_effective_detectors(unmasked, {1, 0}, {1, 2}, {-1.5, -4.5}, {0.25, 0.5});
  // The index list {1, 0} gives workspace 2 no unmasked entry: entries count from 1, so 0 cannot
  // be one.
  KRTrunfile r = run_with(second_masked);
  double efixed = -1;
  KRTstatus status;
  const auto ref = KRFmon_ref_runfile(r, args_with({1, 2, 1}, {100, 0}), 10, efixed, status);
  const Lines lines = printed();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            E("monitor workspace 2 has every spectrum masked, no flight path to it (KRFpopulate_runfile)"));
  EXPECT_FALSE(ref.has_value());
  EXPECT_EQ(r.inst.ci.monochromator.energy, 45) << "the energy is not stored";
}

TEST_F(PopulationMonitorReference, MonitorIndicesOutsideTheMonitorsAreRefusedAfterThePeaks) {
  // Covers an index above the two monitors in either place, a zero and a negative one. In {1, 3,
  // 0} the second monitor is not needed for a computed time and is still refused, so both indices
  // are checked whatever the method.
  for (const std::array<std::int32_t, 3> mon_info : {std::array<std::int32_t, 3>{1, 3, 0}, {3, 1, 1}, {0, 2, 0},
                                                      {1, -1, 0}}) {
    KRTrunfile r = run_with(test::monitors_at(10, 100, {-1.5, -4.5}, {0, 0}));
    double efixed = -1;
    KRTstatus status;
    const auto ref = KRFmon_ref_runfile(r, args_with(mon_info, {100, 0}), 10, efixed, status);
    EXPECT_EQ(printed(), Lines{E(kIndices)}) << mon_info[0] << "," << mon_info[1];
    EXPECT_FALSE(ref.has_value());
    EXPECT_TRUE(KRFvalid(r.peaks)) << "the peaks are filled first";
    EXPECT_EQ(r.inst.ci.monochromator.energy, 45) << "the energy is not stored";
  }
}

TEST_F(PopulationMonitorReference, APeaklessMonitorGoesOnUnlessItsTimeIsNeeded) {
  const std::string failure = "Failure with Monitor 1 or 4 is expected";
  // The lines run from the inner routine outwards: the search, then the monitor it was for, then
  // the note that such a failure can be expected.
  const Lines search{E("No peak found in data that satisfies prominence criterion (KRFget_moments)"),
                     E("no valid peak found, check Tmin & Tmax :Monitor index:   1 (KRFmoments_dataset_2d)"), failure};
  // The time computed: the population goes on.
  KRTrunfile r = run_with(test::monitors_at(10, 100, {-1.5, -4.5}, {0, 0}, {true, false}));
  double efixed = -1;
  KRTstatus status;
  const auto ref = KRFmon_ref_runfile(r, args_with({1, 2, 0}, {100, 0}), 10, efixed, status);
  EXPECT_EQ(printed(), search);
  ASSERT_TRUE(ref.has_value());
  // The same time as for monitors with peaks, since it rests on the energy and the path alone.
  EXPECT_EQ((*ref)[1], 1943.3746729656973);
  // The failed monitor keeps its place as NaN, so the second monitor's mean stays at index 1.
  EXPECT_TRUE(std::isnan(r.peaks.moments.xmean.signal.flat()[0]));
  // The time from that monitor's peak: nothing to refer to.
  KRTrunfile s = run_with(test::monitors_at(10, 100, {-1.5, -4.5}, {0, 0}, {true, false}));
  // A new status per call keeps errors of the run before from counting here.
  KRTstatus t;
  // Method 2 needs the peak of monitor 1, so the result is empty where the computed time above
  // went through.
  EXPECT_FALSE(KRFmon_ref_runfile(s, args_with({1, 2, 2}, {100, 0}), 10, efixed, t).has_value());
  EXPECT_EQ(printed(),
            joined(search, {E("no arrival time at monitor 1 to refer the detector times to (KRFpopulate_runfile)")}));
  // The energy from it: not finite, not stored.
  KRTrunfile u = run_with(test::monitors_at(10, 100, {-1.5, -4.5}, {0, 0}, {true, false}));
  KRTstatus v;
  EXPECT_FALSE(KRFmon_ref_runfile(u, args_with({1, 2, 1}, {100, 0}), 10, efixed, v).has_value());
  EXPECT_EQ(printed(), joined(search, {E("incident energy from the monitor peaks is not finite (KRFei_moments)")}));
  // The NaN mean would pass into the energy; it is caught before storing, and the 45 meV remains.
  EXPECT_EQ(u.inst.ci.monochromator.energy, 45);
}

// ---------------------------------------------------------------------------------------------
// Whole populations (these need the population of data objects)

TEST_F(RunfilePopulationSteps, DetectorsWithEverySwitchOffAreTheRawSpectra) {
  const KRTdata_source source = source_of({{raw_file, "rawfile", "undefined"}});
  const KRToptions options = test::options_of({});
  KRTrunfile r;
  r.title = "kept";
  KRTstatus status;
  KRFpopulate_det_runfile(r, status, args_of(source, options));
  // No further line may follow: with the switches off, no reduction step reports anything.
  EXPECT_EQ(printed(), (Lines{kNoDetectorMap, kNoDetectorMask, kChopper}));
  EXPECT_FALSE(failed(status));
  EXPECT_FALSE(test::raw_left_open());
  EXPECT_TRUE(KRFvalid(r) && KRFvalid(r.det_data));
  EXPECT_FALSE(KRFvalid(r.mon_data));
  EXPECT_EQ(r.title, "kept");
  EXPECT_EQ(r.run_number, 12345);
  // Asserted because the first data set is indexed on the next line.
  ASSERT_EQ(KRFcount_datasets_data(r.det_data), 1);
  const KRTdataset_2d& d = r.det_data.datasets.flat()[0];
  // The y axis carries workspace numbers, which equal the spectrum numbers when no map is given.
  EXPECT_EQ((Doubles{d.y.flat().begin(), d.y.flat().end()}), (Doubles{3, 4, 5, 6}));
  EXPECT_EQ(d.y_axis.code, "$wkno");
  KRTraw_file raw = opened(raw_file);
  KRTdataset_2d spectra;
  const std::vector<std::int32_t> numbers{3, 4, 5, 6};
  // The expected values are read straight from the raw file for the same spectra, without the
  // population. Counts, errors and times are then compared exactly, so a scaling or unit change
  // made with its switch off would fail.
  KRFget_raw(std::span(&raw, 1), numbers, spectra, 1, status);
  KRFclose_raw_file(raw, status);
  EXPECT_EQ((Doubles{d.signal.flat().begin(), d.signal.flat().end()}),
            (Doubles{spectra.signal.flat().begin(), spectra.signal.flat().end()}));
  EXPECT_EQ((Doubles{d.error.flat().begin(), d.error.flat().end()}),
            (Doubles{spectra.error.flat().begin(), spectra.error.flat().end()}));
  EXPECT_EQ((Doubles{d.x.flat().begin(), d.x.flat().end()}),
            (Doubles{spectra.x.flat().begin(), spectra.x.flat().end()}));
}

// The counterpart of the detector test: the two monitor spectra become workspaces 1 and 2, and the
// detector data stay invalid.
TEST_F(RunfilePopulationSteps, MonitorsAloneFillOnlyTheMonitorData) {
  const KRTdata_source source = source_of({{raw_file, "rawfile", "undefined"}});
  const KRToptions options = test::options_of({});
  KRTrunfile r;
  KRTstatus status;
  KRFpopulate_mon_runfile(r, status, args_of(source, options));
  EXPECT_EQ(printed(), (Lines{kNoMonitorMap, kNoMonitorMask, kChopper}));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(KRFvalid(r) && KRFvalid(r.mon_data));
  EXPECT_FALSE(KRFvalid(r.det_data));
  ASSERT_EQ(KRFcount_datasets_data(r.mon_data), 1);
  const KRTdataset_2d& d = r.mon_data.datasets.flat()[0];
  EXPECT_EQ((Doubles{d.y.flat().begin(), d.y.flat().end()}), (Doubles{1, 2}));
  EXPECT_EQ(ints_of(r.mon_data.workspace.work_no), (Ints{1, 2}));
}

TEST_F(RunfilePopulationSteps, BothWithTheEnergyMeasuredFromTheMonitorPeaks) {
  const KRTdata_source source = source_of({{raw_file, "rawfile", "undefined"}});
  KRTstatus status;
  // The last 1 in mon_info asks for the energy to be measured, so the 90 serves as an estimate and
  // is replaced.
  const KRTrunfile r = populated_with_ei(source, {90, 0}, {1, 2, 1}, status);
  const Lines lines = printed();
  // Asserted at six because lines[5] is read below. The energy line comes last, after the maps,
  // masks and instrument have been dealt with.
  ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
            (Lines{kNoMonitorMap, kNoDetectorMap, kNoMonitorMask, kNoDetectorMask, kChopper}));
  EXPECT_EQ(lines[5].rfind("Incident Energy calculated = ", 0), 0u) << lines[5];
  EXPECT_FALSE(failed(status));
  EXPECT_FALSE(test::raw_left_open());
  EXPECT_TRUE(KRFvalid(r) && KRFvalid(r.mon_data) && KRFvalid(r.det_data));
  EXPECT_TRUE(KRFvalid(r.peaks));
  EXPECT_EQ(ints_of(r.peaks.monitor_no), (Ints{1, 2}));
  EXPECT_NEAR(r.inst.ci.monochromator.energy, run.ei, 0.2) << "near the writer's energy";
  ASSERT_EQ(r.peaks.moments.xmean.signal.size(), 2);
  const std::vector<double> L2 = syn::run_L2(run);
  // The length goes through float because that is the precision at which it comes back from the
  // raw file.
  EXPECT_NEAR(r.peaks.moments.xmean.signal.flat()[0], syn::flight_time(run.L1, static_cast<float>(L2[0]), run.ei),
              0.2);
}

TEST_F(RunfilePopulationSteps, BothWithMonitorIndicesBeyondTheMonitors) {
  const KRTdata_source source = source_of({{raw_file, "rawfile", "undefined"}});
  KRTstatus status;
  const KRTrunfile r = populated_with_ei(source, {100, 0}, {1, 3, 0}, status);
  EXPECT_EQ(printed(), (Lines{kNoMonitorMap, kNoDetectorMap, kNoMonitorMask, kNoDetectorMask, kChopper, E(kIndices)}));
  EXPECT_FALSE(test::raw_left_open());
  // The monitor data and peaks filled before the stop remain in the run, which as a whole is not
  // marked valid. A caller must test the run, not just one of its parts.
  EXPECT_TRUE(KRFvalid(r.mon_data) && KRFvalid(r.peaks));
  EXPECT_FALSE(KRFvalid(r.det_data)) << "the detector data are not populated";
  EXPECT_FALSE(KRFvalid(r));
}

TEST_F(RunfilePopulationSteps, BothWithAPeaklessMonitorGoOn) {
  // Monitor 1's counts flat: its peak search fails, the population goes on with a computed time.
  syn::SyntheticRaw r0 = syn::filled(syn::instrument_run(run));
  // The length of one spectrum's block in the counts, including its extra entry at the start.
  const auto per = static_cast<std::size_t>(r0.ntc1) + 1;
  // Block 0 belongs to spectrum 0, so the offset per leads to spectrum 1. Starting at c = 1 leaves
  // the block's first entry untouched and gives 5 counts to each channel, which leaves no peak.
  for (std::size_t c = 1; c < per; ++c) r0.counts[per + c] = 5;
  const std::string flat = write("FLAT.RAW", r0);
  const KRTdata_source source = source_of({{flat, "rawfile", "undefined"}});
  KRTstatus status;
  const KRTrunfile r = populated_with_ei(source, {100, 0}, {1, 2, 0}, status);
  const Lines lines = printed();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Failure with Monitor 1 or 4 is expected"), lines.end())
      << ::testing::PrintToString(lines);
  // The peak search prints error lines, yet the status stays good because the last 0 in mon_info
  // means that no peak time is needed. Console errors alone do not mean that the population
  // failed.
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(KRFvalid(r) && KRFvalid(r.det_data));
  ASSERT_EQ(r.peaks.moments.xmean.signal.size(), 2);
  EXPECT_TRUE(std::isnan(r.peaks.moments.xmean.signal.flat()[0]));
  EXPECT_EQ(r.inst.ci.monochromator.energy, 100);
}

TEST_F(RunfilePopulationSteps, AMaskedMonitorSpectrumLeavesTheEnergyOfItsWorkspace) {
  // Monitors at -1.5, -3 and -4.5 m. Workspace 1 holds spectra 1 and 2, with 2 masked, and workspace
  // 2 spectrum 3: the energy, the peaks and the time references are those of spectra 1 and 3 alone.
  const std::string file = write_run("QRT00046.RAW", test::small_run(3));
  test::write_object_file(path("masked.nxs"), test::map_of({{1, {1, 2}}, {2, {3}}}), "map");
  test::write_object_file(path("alone.nxs"), test::map_of({{1, {1}}, {2, {3}}}), "map");
  const std::string mask = write_text("monitor.msk", "2\n");
  // Populates a run from the shared raw file with the given map and mask rows, so the two runs
  // below differ in those rows alone.
  const auto populated = [&](std::vector<SourceRow> rows) {
    rows.push_back({file, "rawfile", "undefined"});
    const KRTdata_source source = source_of(rows);
    KRTstatus status;
    KRTrunfile r = populated_with_ei(source, {90, 0}, {1, 2, 1}, status);
    const Lines lines = printed();
    EXPECT_FALSE(failed(status)) << ::testing::PrintToString(lines);
    EXPECT_TRUE(KRFvalid(r));
    return r;
  };
  KRTrunfile masked = populated({{path("masked.nxs"), "monmapfile", "undefined"}, {mask, "monmaskfile", "undefined"}});
  KRTrunfile alone = populated({{path("alone.nxs"), "monmapfile", "undefined"}});
  // Workspace 2 leads to entry 3 and not 2, because the masked workspace 1 takes two entries: one
  // for its unmasked spectra and one for all of them.
  ASSERT_EQ(test::ints_of(masked.mon_data.workspace.effdet_index.good_index), (Ints{1, 3}));
  EXPECT_NEAR(alone.inst.ci.monochromator.energy, run.ei, 0.2) << "near the writer's energy";
  // Exact equality, since a masked spectrum should add nothing at all to the sum.
  EXPECT_EQ(masked.inst.ci.monochromator.energy, alone.inst.ci.monochromator.energy);
  const auto xmean = [](const KRTrunfile& r) {
    const std::span<const double> t = r.peaks.moments.xmean.signal.flat();
    return Doubles(t.begin(), t.end());
  };
  EXPECT_EQ(xmean(masked), xmean(alone));
  // The energy measured again, and the time reference of monitor 2.
  std::array<double, 6> record{}, alone_record{};
  // The energy is passed in as 100 and comes back as the measured one, so the two calls need a
  // variable each.
  double ei = 100, alone_ei = 100;
  std::array<double, 2> ref{}, alone_ref{};
  KRTstatus status;
  KRFgetei_runfile(masked, ei, record, {1, 2}, status);
  KRFgetei_runfile(alone, alone_ei, alone_record, {1, 2}, status);
  KRFmonitor2_offset_runfile(masked, ref, status);
  KRFmonitor2_offset_runfile(alone, alone_ref, status);
  printed();
  EXPECT_FALSE(failed(status));
  EXPECT_NEAR(alone_ei, run.ei, 0.2);
  EXPECT_EQ(ei, alone_ei);
  EXPECT_EQ(record, alone_record);
  EXPECT_EQ(ref, alone_ref);
  // Monitor 2 of the map is spectrum 3, hence index 2 in a list that starts at 0: the monitor at
  // -4.5 m.
  EXPECT_EQ(ref[0], static_cast<double>(static_cast<float>(syn::run_L2(test::small_run(3))[2])));
}

TEST_F(RunfilePopulationSteps, ThreeRawFilesMakeOneRun) {
  syn::InstrumentRun second = run, third = run;
  // Other seeds give the files different counts, so adding one file three times would not match
  // the sum of the three.
  second.seed = 2;
  third.seed = 3;
  // The run number is taken from the last file, so that one needs a number of its own to be told
  // from the first.
  third.run = 12347;
  const std::string b = write_run("KST12346.RAW", second), c = write_run("KST12347.RAW", third);
  const KRTdata_source source =
      source_of({{raw_file, "rawfile_mult", "undefined"},
                 {b, "rawfile_mult", "undefined"},
                 {c, "rawfile_mult", "undefined"}});
  const KRToptions options = test::options_of({});
  KRTrunfile r;
  KRTstatus status;
  KRFpopulate_det_runfile(r, status, args_of(source, options));
  printed();
  EXPECT_FALSE(failed(status));
  EXPECT_FALSE(test::raw_left_open());
  EXPECT_EQ(r.run_number, 12347);
  // The charges add up over the files, 12.5 from each, giving 37.5.
  EXPECT_EQ(r.total_charge, 3 * 12.5);
  ASSERT_EQ(KRFcount_datasets_data(r.det_data), 1);
  // The counts of the three files added.
  std::vector<KRTraw_file> raws{opened(raw_file), opened(b), opened(c)};
  KRTdataset_2d spectra;
  const std::vector<std::int32_t> numbers{3, 4, 5, 6};
  // Given three files, the reader adds their counts spectrum by spectrum. That makes it the
  // reference for the population, which has to give the same sums.
  KRFget_raw(raws, numbers, spectra, 1, status);
  closerawfiles(raws, status);
  const KRTdataset_2d& d = r.det_data.datasets.flat()[0];
  EXPECT_EQ((Doubles{d.signal.flat().begin(), d.signal.flat().end()}),
            (Doubles{spectra.signal.flat().begin(), spectra.signal.flat().end()}));
}

}  // namespace
}  // namespace vx
