// The one-to-one maps of a raw file and their refusals, the check of a map against the raw file's
// periods, and whether a map uses a spectrum twice.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "instrument/instrument_support.hpp"
#include "mapping/map.hpp"
#include "mapping/mapping_support.hpp"
#include "rawdata/raw_file_support.hpp"

namespace vx {
namespace {

using test::E;
using test::Ints;
using test::ints_of;
using test::Lines;
using test::printed;
namespace syn = vx::synthetic;

using Arrays = test::MapArrays;
using test::arrays_of;
/// The one-to-one map of these spectra.
Arrays one_to_one(const Ints& spectra) {
  // Each spectrum is its own workspace, so the same list serves as workspace and spectrum numbers.
  // Spectra 3, 4, 5 give counts 1, 1, 1 and starts 1, 2, 3, the starts being filled in below.
  Arrays a{spectra, Ints(spectra.size(), 1), {}, spectra};
  for (std::size_t k = 1; k <= spectra.size(); ++k) a.spec_ind.push_back(static_cast<std::int32_t>(k));
  return a;
}

/// A valid map under the entry name "before".
KRTmap earlier_map() {
  KRTstatus status;
  KRTmap m;
  // Neither the name nor the arrays match those of a built or a reset map, so leftovers of this
  // one are noticed.
  KRFcreate_fields(m, test::map_fields({{5}, {1}, {1}, {8}}), status);
  m.base.entry_name = "before";
  return m;
}
/// The default record: the entry name "unknown", not valid, no arrays.
void expect_default_record(const KRTmap& m) {
  EXPECT_EQ(m.base.entry_name, "unknown");
  EXPECT_FALSE(m.base.valid);
  // A field that is not associated reads as an empty list here, so the line below is needed to
  // tell it from an associated array of length 0.
  EXPECT_EQ(arrays_of(m), Arrays{});
  EXPECT_FALSE(m.work_no.associated() || m.spec_no.associated());
}

const std::string kIndexOutside = "Monitor detector index outside 1 to NDET of raw file";
const std::string kMonitorOutside = "Monitor spectrum outside 1 to NSP1 of raw file";
const std::string kDetectorAbove = "Detector spectrum number above NSP1 of raw file";
// Both builds can report the same fault in the tables, and only the routine's name at the end
// tells which one did.
std::string in_monitor_map(const std::string& text) { return text + " (KRFcreate_monitor_map)"; }
std::string in_detector_map(const std::string& text) { return text + " (KRFcreate_detector_map)"; }

class RawMaps : public test::RawFileTest {
 protected:
  /// An opened raw file of these tables.
  KRTraw_file raw_with(std::int32_t nsp1, const Ints& spec, const Ints& mdet) {
    syn::SyntheticRaw d;
    d.nsp1 = nsp1;
    // The counts are taken from the tables, so a case cannot state a length that differs from its
    // lists.
    d.ndet = static_cast<std::int32_t>(spec.size());
    d.nmon = static_cast<std::int32_t>(mdet.size());
    d.spec = spec;
    d.mdet = mdet;
    // The number goes up before use, giving KEST1.RAW, KEST2.RAW and so on, so a later file does
    // not replace one that is still in use.
    return opened(write("KEST" + std::to_string(++files_) + ".RAW", d));
  }
  // The framework makes a new fixture for each test, so the numbering starts again at 1.
  int files_ = 0;
};

// The table spec holds the spectrum of each detector, and mdet holds detector indices counted from
// 1.
struct BuildCase {
  const char* what;
  std::int32_t nsp1;
  Ints spec, mdet;
  Ints detector_spectra, monitor_spectra;
};

TEST_F(RawMaps, OneWorkspacePerSpectrum) {
  // A monitor's spectrum is found through its detector: with spec 5, 1, 2, 3, 4 and mdet 3, 1,
  // detector 3 gives spectrum 2 and detector 1 gives 5. The monitor map keeps that order and also
  // repeats, as 1, 1 shows. The detector map takes the remaining spectra once each in ascending
  // order, here 1, 3, 4. Detectors with spectrum 0 or below are left out of it.
  const std::vector<BuildCase> cases{
      {"spectrum 6 without a detector", 6, {1, 2, 3, 4, 5, 3, 4}, {1, 2}, {3, 4, 5}, {1, 2}},
      {"two monitors on one spectrum", 6, {1, 1, 3, 4, 5, 3, 4}, {1, 2}, {3, 4, 5}, {1, 1}},
      {"monitors kept in their order", 5, {5, 1, 2, 3, 4}, {3, 1}, {1, 3, 4}, {2, 5}},
      {"detectors without a spectrum", 4, {0, 1, -2, 4, 2}, {2}, {2, 4}, {1}},
      {"no monitors", 3, {3, 1, 3}, {}, {1, 3}, {}},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.what);
    KRTraw_file raw = raw_with(c.nsp1, c.spec, c.mdet);
    KRTstatus status;
    KRTmap detectors = earlier_map(), monitors = earlier_map();
    KRFcreate_detector_map(detectors, raw, status);
    KRFcreate_monitor_map(monitors, raw, status);
    EXPECT_FALSE(failed(status));
    EXPECT_EQ(arrays_of(detectors), one_to_one(c.detector_spectra));
    EXPECT_EQ(arrays_of(monitors), one_to_one(c.monitor_spectra));
    // The earlier name is gone from both, so a build starts from the default record even when it
    // succeeds.
    for (const KRTmap* m : {&detectors, &monitors}) {
      EXPECT_TRUE(m->base.valid);
      EXPECT_EQ(m->base.entry_name, "unknown");
    }
    EXPECT_TRUE(printed().empty());
  }
}

struct RefusalCase {
  const char* what;
  std::int32_t nsp1;
  Ints spec, mdet;
  std::string detector_message, monitor_message;  // empty: the map is built
};

TEST_F(RawMaps, TablesOutsideTheirRangesAreRefused) {
  // Seven detectors, so 7 is the last valid monitor index and 8 the first one beyond.
  const Ints spec{1, 2, 3, 4, 5, 3, 4};
  // The detector map leaves out the monitors' spectra, so it refuses faulty monitor tables as
  // well. With spectrum 7 on detector 1, which is a monitor, only the monitor message appears,
  // though 7 is above NSP1 = 6 for a detector too. Spectrum 9 on detector 7 concerns no monitor,
  // so the monitor map is still built.
  const std::vector<RefusalCase> cases{
      {"a monitor index 0", 6, spec, {0, 2}, kIndexOutside, kIndexOutside},
      {"a monitor index above NDET", 6, spec, {1, 8}, kIndexOutside, kIndexOutside},
      {"a monitor without a spectrum", 6, {0, 2, 3, 4, 5, 3, 4}, {1, 2}, kMonitorOutside, kMonitorOutside},
      {"a monitor spectrum above NSP1", 6, {7, 2, 3, 4, 5, 3, 4}, {1, 2}, kMonitorOutside, kMonitorOutside},
      {"a detector spectrum above NSP1", 6, {1, 2, 3, 4, 5, 3, 9}, {1, 2}, kDetectorAbove, ""},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    KRTraw_file raw = raw_with(c.nsp1, c.spec, c.mdet);
    KRTstatus status;
    KRTmap m = earlier_map();
    KRFcreate_detector_map(m, raw, status);
    expect_default_record(m);
    EXPECT_EQ(printed(), Lines{E(in_detector_map(c.detector_message))});
    EXPECT_EQ(status.messages.at(0).facility, kFacClass);
    EXPECT_EQ(status.messages.at(0).code, 3);

    // A new status is needed because the first now holds an error, and with that the second build
    // would do nothing.
    KRTstatus status2;
    m = earlier_map();
    KRFcreate_monitor_map(m, raw, status2);
    // An empty text means that the map is built, here from monitors 1 and 2 with spectra 1 and 2.
    if (c.monitor_message.empty()) {
      EXPECT_FALSE(failed(status2));
      EXPECT_EQ(arrays_of(m), one_to_one({1, 2}));
      EXPECT_TRUE(printed().empty());
    } else {
      expect_default_record(m);
      EXPECT_EQ(printed(), Lines{E(in_monitor_map(c.monitor_message))});
    }
  }
}

TEST_F(RawMaps, MissingItemsBuildNothing) {
  // A raw file that is no longer there: the reader's messages stand, nothing of this module's.
  syn::SyntheticRaw d;
  const std::string name = write("GONE.RAW", d);
  KRTraw_file raw = opened(name);
  // The file goes only after the open has succeeded, so it is the builds that run into its
  // absence.
  std::filesystem::remove(name);
  // The type is deduced from the two function names, so both must keep the same signature and
  // neither may be overloaded.
  for (auto build : {KRFcreate_detector_map, KRFcreate_monitor_map}) {
    KRTstatus status;
    KRTmap m = earlier_map();
    build(m, raw, status);
    EXPECT_TRUE(failed(status));
    expect_default_record(m);
    const Lines lines = printed();
    EXPECT_FALSE(lines.empty());
    // A map builder's own message would carry its name in this form, on top of the reader's.
    for (const std::string& line : lines) EXPECT_EQ(line.find("(KRFcreate_"), std::string::npos) << line;
  }
  // A status that already holds an error reads nothing and builds nothing.
  KRTraw_file fine = raw_with(6, {1, 2, 3}, {1});
  // The raw file is a good one, so the status alone stops the build. The map is still reset to the
  // default record.
  KRTstatus status = test::failed_status();
  KRTmap m = earlier_map();
  KRFcreate_detector_map(m, fine, status);
  expect_default_record(m);
  EXPECT_TRUE(printed().empty());
}

TEST_F(RawMaps, ANegativeCountBuildsNothing) {
  // NMON made negative after the writer laid the file out: the reader refuses the file itself.
  syn::SyntheticRaw d;
  const auto a = syn::raw_addresses(d);
  const std::string name = write("NEG.RAW", d);
  std::vector<std::int32_t> w = syn::raw_words(d);
  w[static_cast<std::size_t>(a.I + 68 - 1)] = -1;
  syn::write_words(name, w);
  KRTstatus open_status;
  KRTraw_file raw;
  KRFcreate_raw_file(name, raw, open_status);
  // Drops the messages of the refused open, so the last check of the test sees only those of the
  // build.
  printed();
  // A new status, so the failure must come from the build and is not carried over from the open.
  KRTstatus status;
  KRTmap m = earlier_map();
  KRFcreate_detector_map(m, raw, status);
  EXPECT_TRUE(failed(status));
  expect_default_record(m);
  EXPECT_FALSE(printed().empty());
}

struct PeriodCase {
  const char* what;
  std::int32_t period, nsp1, nper;
  Ints spec_no;
  Lines messages;
};

TEST_F(RawMaps, SpectraAgainstThePeriods) {
  const std::string bad_period = E("invalid period for rawfile(KRFverify_period_map)");
  const std::string bad_spectrum = E("invalid period and mapfile(KRFverify_period_map)");
  // Period 0 stands for all periods. With NSP1 = 10 and NPER = 2 the limit is then (10 + 1) * 2 =
  // 22, so 22 passes and 23 does not. For a single period the limit is NSP1 itself, so 10 passes
  // and 11 does not. The two checks are independent: period 3 with spectrum 11 gives both
  // messages, the period's first.
  const std::vector<PeriodCase> cases{
      {"a period above NPER", 2, 10, 1, {1}, {bad_period}},
      {"all periods: up to (NSP1 + 1) NPER", 0, 10, 2, {5, 22, 1}, {}},
      {"all periods: one beyond", 0, 10, 2, {23, 1}, {bad_spectrum}},
      {"one period: up to NSP1", 2, 10, 2, {10, 1}, {}},
      {"one period: one beyond", 1, 10, 2, {11}, {bad_spectrum}},
      {"both at once", 3, 10, 2, {11}, {bad_period, bad_spectrum}},
      {"no spectra", 1, 10, 2, {}, {}},
      {"no spectra, all periods of none", 0, 0, 0, {}, {}},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(c.what);
    // This record was not opened from a file: the check has to work from the two counts set here.
    KRTraw_file raw;
    raw.nsp1 = c.nsp1;
    raw.nper = c.nper;
    KRTstatus status;
    KRTmap m;
    // Filler for the other three arrays in the length of spec_no, because the limits concern the
    // spectrum numbers alone.
    const Ints ones(c.spec_no.size(), 1);
    KRFcreate_fields(m, test::map_fields({ones, ones, ones, c.spec_no}), status);
    KRFverify_period_map(m, c.period, raw, status);
    // The output of the create is in here as well, so it must have printed nothing for these
    // arrays.
    EXPECT_EQ(printed(), c.messages);
    EXPECT_EQ(failed(status), !c.messages.empty());
  }
}

TEST_F(RawMaps, SeveralMapsOfOneFileRefuseThePeriodOnce) {
  const std::string bad_period = E("invalid period for rawfile(KRFverify_period_map)");
  const std::string bad_spectrum = E("invalid period and mapfile(KRFverify_period_map)");
  struct Case {
    const char* what;
    std::int32_t period;
    Ints first, second;
    Lines messages;
  };
  // The period belongs to the file and is reported once, whereas the spectra are judged map by
  // map. Period 3 with spectra 11 and 12 therefore gives one period message and two spectrum
  // messages.
  const std::vector<Case> cases{
      {"a period above NPER", 3, {1}, {2}, {bad_period}},
      {"the second map beyond NSP1", 1, {1}, {11}, {bad_spectrum}},
      {"both maps beyond, and the period", 3, {11}, {12}, {bad_period, bad_spectrum, bad_spectrum}},
      {"both within", 2, {10}, {1}, {}},
  };
  KRTraw_file raw;
  raw.nsp1 = 10;
  raw.nper = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KRTstatus status;
    KRTmap a, b;
    KRFcreate_fields(a, test::map_fields({{1}, {1}, {1}, c.first}), status);
    KRFcreate_fields(b, test::map_fields({{1}, {1}, {1}, c.second}), status);
    // The list holds only pointers, so both maps must live until the check returns.
    const KRTmap* const maps[] = {&a, &b};
    KRFverify_period_map(maps, c.period, raw, status);
    EXPECT_EQ(printed(), c.messages);
    EXPECT_EQ(failed(status), !c.messages.empty());
  }
}

TEST_F(RawMaps, UniqueSpectraNoSpectrumTwice) {
  struct Case {
    Ints spec_no;
    bool unique;
  };
  // Equal numbers need not be neighbours, and 0 and negative numbers count like others. The cases
  // with INT_MIN and INT_MAX rule out working by the span between smallest and largest: that
  // difference is 4294967295 and does not fit 32 bits.
  const std::vector<Case> cases{
      {{}, true},
      {{3, 5, 3}, false},
      {{3, 5, 4}, true},
      {{-5, 0, -5}, false},
      {{-1, 1, 0}, true},
      {{INT_MIN, INT_MAX}, true},
      {{INT_MAX, 1, INT_MAX}, false},
      {{INT_MIN, 7, INT_MIN}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.spec_no));
    KRTstatus status;
    KRTmap m;
    KRFcreate_fields(m, test::map_fields({{1}, {1}, {1}, c.spec_no}), status);
    EXPECT_EQ(KRFunique_spectra_map(m), c.unique);
  }
}

}  // namespace
}  // namespace vx
