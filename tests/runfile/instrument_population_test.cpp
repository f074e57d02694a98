// The instrument of a run from a data source of object files written by the library, the run's
// maps and a synthetic raw file: the spectrum numbers of the maps, the kind of instrument, the four
// roads to the spectra and the detector with their console lines, and the apertures and attenuators.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/file_table.hpp"
#include "instrument/detector_builders_support.hpp"
#include "instrument/instrument_parts_support.hpp"
#include "mapping/mapping_support.hpp"
#include "rawdata/raw_file_support.hpp"
#include "runfile/instrument_population.hpp"

namespace vx {
namespace {

using test::E;
using test::F;
using test::Group;
using test::Ints;
using test::ints_of;
using test::Lines;
using test::printed;
using test::SourceRow;
using test::valid;
namespace syn = vx::synthetic;

// One text covers both ways of missing the rule: ExactlyOneKindOfInstrument expects it for a data
// source that names two kinds and for one that names none.
constexpr const char* kKindCount =
    "at least/only *one* type of instrument *must* be defined in KRTdata_source (KRFcheck_instrument)";
// Expected wherever spectra are asked for with neither a detector map nor a monitor map; a map
// that is given but holds no spectrum does not bring it up.
constexpr const char* kNoMap = "at least *one* map object *must* be present see QJ (find_detectors)";
constexpr const char* kDiffraction = "Diffraction instrument will be defined";
constexpr const char* kChopper = "Direct Geometry chopper instrument will be defined";

/// Ints of a plain list.
Ints list_of(const PlainArray<std::int32_t, 1>& a) { return {a.flat().begin(), a.flat().end()}; }

// Fixture with one raw file, two maps and a set of object files in which the same quantity has a
// different value in each place, so a checked number tells where it was read from.
class InstrumentPopulation : public test::RawFileTest {
 protected:
  // The base SetUp runs first because the files and maps made below rely on what it prepares.
  void SetUp() override {
    RawFileTest::SetUp();
    // Six detectors numbered 11 to 16 feeding spectra 1, 2, 3, 3, none and 4 of four.
    syn::SyntheticRaw d;
    d.ndet = 6;
    d.nsp1 = 4;
    d.nuse = 11;
    // Spectrum 3 has two detectors, so per-spectrum counts differ from one. The detector with 0
    // and the one feeding spectrum 4 must stay out of the results, as neither map names those
    // spectra.
    d.spec = {1, 2, 3, 3, 0, 4};
    d.udet = {11, 12, 13, 14, 15, 16};
    // Detector 11 gets 1.5, the value the road cases look for when the detector comes from the raw
    // file.
    d.len2 = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
    raw = opened(write("INST.RAW", d));
    // Spectrum 3 stands in both entries and ahead of 1, so a right result needs both sorting and
    // the removal of duplicates. The monitor map adds 2 and repeats 1.
    detector_map = test::map_of({{1, {3}}, {2, {1, 3}}});
    monitor_map = test::map_of({{1, {2}}, {2, {1}}});

    KRTsource source = valid(KRTsource{});
    source.facility_name = "Northfell";
    source.frequency = 50;
    test::write_object_file(file("source.nxs"), source, "source");
    KRTmoderator moderator = valid(KRTmoderator{});
    moderator.distance = 10;
    test::write_object_file(file("moderator.nxs"), moderator, "moderator");
    KRTfermi_chopper chopper = valid(KRTfermi_chopper{});
    chopper.energy = 30;
    test::write_object_file(file("chopper.nxs"), chopper, "fermi_chopper");
    KRTaperture aperture = valid(KRTaperture{});
    // The name field repeats the entry name, so a read aperture shows which entry it came from.
    // The entry called like its class is the one found by a data source row with an undefined
    // entry.
    for (const char* entry : {"slit_a", "aperture", "slit_c"}) {
      aperture.name = entry;
      test::write_object_file(file(std::string(entry) + ".nxs"), aperture, entry);
    }
    KRTattenuator attenuator = test::valid_attenuator();
    attenuator.material = "lead";
    test::write_object_file(file("attenuator.nxs"), attenuator, "attenuator");
    test::write_object_file(file("spectra.nxs"), test::consistent_spectra(), "my_spectra");
    // The numbers 21 to 23 do not occur in the raw file, so they can appear in a result only if
    // this file was used.
    test::write_object_file(file("detector.nxs"), test::numbered_detector({21, 22, 23}), "detector");
    // The reference detector: every raw detector, L2 100 + its number.
    std::vector<test::Row> rows;
    // One detector more at either end than the raw file has, so taking the file whole would give
    // wrong numbers: the rows have to be picked. Detector 11 has L2 111 here against 1.5 in the
    // raw file.
    for (std::int32_t n = 10; n <= 17; ++n) rows.push_back({.det_no = n, .L2 = 100.0 + n});
    test::write_object_file(file("reference.nxs"), test::detector_of(rows), std::string(kReferenceDetectorEntry));
    // A reference that lacks detector 13.
    rows.erase(rows.begin() + 3);
    // The rows begin at 10, so the erased index 3 is detector 13. It feeds spectrum 3, which the
    // detector map selects, so the gap cannot go unnoticed.
    test::write_object_file(file("short_reference.nxs"), test::detector_of(rows),
                            std::string(kReferenceDetectorEntry));
    // Takes away what the setup may have printed, so that the first printed() of a test sees the
    // lines of its own call.
    standin::take_output();
  }
  // The raw file is closed before the count of open files is taken, and the base is torn down
  // last, the reverse of SetUp.
  void TearDown() override {
    KRFclose_raw_file(raw, status);
    EXPECT_EQ(file_table_open_count(), 0u) << "every object file is closed";
    RawFileTest::TearDown();
  }

  std::string file(const std::string& leaf) const { return path(leaf); }

  /// Source, moderator and the kind of instrument, then the given rows.
  KRTdata_source source_with(const std::vector<SourceRow>& more, const char* kind = "diff_inst") {
    // Columns are file, item and entry. The kind of instrument is an item without a file, so its
    // first column is a filler; a null kind leaves the row out, for tests that add their own kinds
    // or none.
    std::vector<SourceRow> rows{{file("source.nxs"), "source", "undefined"},
                                {file("moderator.nxs"), "moderator", "undefined"}};
    if (kind != nullptr) rows.push_back({"not used", kind, "undefined"});
    rows.insert(rows.end(), more.begin(), more.end());
    return test::data_source_of(rows);
  }

  KRTraw_file raw;
  // Used for calls that are expected to succeed and for closing the raw file; calls that are meant
  // to fail get a status of their own, so no error carries over.
  KRTstatus status;
  // Made once the host is set up: their arrays are the host's.
  KRTmap detector_map;  // spec_no 3, 1, 3
  KRTmap monitor_map;   // spec_no 2, 1
};

// ---------------------------------------------------------------------------------------------
// The spectrum numbers of the maps

TEST_F(InstrumentPopulation, FindDetectorsGivesTheMapsSpectraAscendingOnce) {
  const KRTmap empty_map = test::map_of({{1, {}}});
  // Joined with the monitor map this gives 1, 2, 5 and 100000000: four numbers, however wide the
  // gap, with the repeated 5 kept once.
  const KRTmap far_apart = test::map_of({{1, {100000000, 5}}, {2, {5}}});
  struct Case {
    const char* what;
    // Null means that the map is not given, which is different from a map without spectra.
    const KRTmap* detectors;
    const KRTmap* monitors;
    Ints list;
    Lines lines;
  };
  const Case cases[] = {
      {"both maps", &detector_map, &monitor_map, {1, 2, 3}, {}},
      {"the detector map alone", &detector_map, nullptr, {1, 3}, {}},
      {"the monitor map alone", nullptr, &monitor_map, {1, 2}, {}},
      {"numbers far apart", &far_apart, &monitor_map, {1, 2, 5, 100000000}, {}},
      {"maps holding no spectrum", &empty_map, &empty_map, {}, {}},
      {"no map", nullptr, nullptr, {}, {F(kNoMap)}},
  };
  for (const Case& c : cases) {
    PlainArray<std::int32_t, 1> list;
    // Allocated with four elements beforehand, so the call has to replace the array with one of
    // the right size. Without a map it still ends allocated, with no elements.
    list.allocate({4});
    KRTstatus s;
    // A default instrument is enough, since the expected numbers come from the maps alone.
    find_detectors(KRTinstrument{}, list, s, c.detectors, c.monitors);
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_TRUE(list.allocated()) << c.what;
    EXPECT_EQ(list_of(list), c.list) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// From the maps and the raw file

TEST_F(InstrumentPopulation, SpectraOfTheMapsAndTheirDetectors) {
  struct Case {
    const char* what;
    const KRTmap* detectors;
    const KRTmap* monitors;
    Ints spec_no, ndet, det_no;
  };
  const KRTmap empty_map = test::map_of({{1, {}}});
  // Detectors follow the ascending spectra: for the detector map alone, spectra 1 and 3 have 1 and
  // 2 detectors, which gives 11, then 13 and 14.
  const Case cases[] = {
      {"both maps", &detector_map, &monitor_map, {1, 2, 3}, {1, 1, 2}, {11, 12, 13, 14}},
      {"the detector map alone", &detector_map, nullptr, {1, 3}, {1, 2}, {11, 13, 14}},
      {"the monitor map alone", nullptr, &monitor_map, {1, 2}, {1, 1}, {11, 12}},
      {"maps holding no spectrum", &empty_map, nullptr, {}, {}, {}},
  };
  for (const Case& c : cases) {
    KRTinstrument i;
    // The name is set beforehand to show that the population leaves it alone.
    i.name = "kept";
    KRTstatus s;
    KRFpopulate_instrument(i, raw, source_with({}), s, c.detectors, c.monitors);
    // With no spectra or detector item the maps are used silently; the notice about the map file
    // appears when a file was named and set aside.
    EXPECT_EQ(printed(), Lines{kDiffraction}) << c.what;
    EXPECT_FALSE(failed(s)) << c.what;
    EXPECT_TRUE(KRFvalid(i)) << c.what;
    EXPECT_EQ(i.name, "kept") << c.what;
    EXPECT_EQ(i.inst_type, kInstrumentDiffraction) << c.what;
    EXPECT_TRUE(KRFvalid(i.di) && !KRFvalid(i.ci)) << c.what;
    EXPECT_TRUE(KRFvalid(i.source) && KRFvalid(i.moderator)) << c.what;
    EXPECT_EQ(i.source.facility_name, "Northfell") << c.what;
    EXPECT_EQ(i.moderator.distance, 10) << c.what;
    EXPECT_FALSE(i.apertures.allocated() || i.attenuators.allocated()) << c.what;
    EXPECT_TRUE(KRFvalid(i.spectra) && KRFvalid(i.detector)) << c.what;
    EXPECT_EQ(ints_of(i.spectra.spec_no), c.spec_no) << c.what;
    EXPECT_EQ(ints_of(i.spectra.ndet), c.ndet) << c.what;
    EXPECT_EQ(ints_of(i.detector.det_no), c.det_no) << c.what;
    EXPECT_EQ(i.detector.L2.size(), static_cast<Index>(c.det_no.size())) << c.what;
  }
}

TEST_F(InstrumentPopulation, ChopperInstrumentFromItsFermiChopper) {
  KRTinstrument i;
  // The chopper file supplies the energy and the moderator file the distance that the getei call
  // below returns as ei and L1.
  KRFpopulate_instrument(i, raw, source_with({{file("chopper.nxs"), "fermi_chopper", "undefined"}}, "chop_inst"),
                         status, &detector_map, &monitor_map);
  EXPECT_EQ(printed(), Lines{kChopper});
  EXPECT_TRUE(KRFvalid(i));
  EXPECT_EQ(i.inst_type, kInstrumentChopper);
  EXPECT_TRUE(KRFvalid(i.ci) && !KRFvalid(i.di));
  // Starts at a value that is not expected, so a call that leaves it unset does not pass.
  std::int32_t emode = -1;
  double L1 = 0, ei = 0;
  KRFgetei_instrument(i, status, emode, &L1, &ei);
  EXPECT_EQ(std::tuple(emode, L1, ei), std::tuple(1, 10.0, 30.0));
  // Without the fermi_chopper item the chopper instrument's error stops the population.
  KRTinstrument j;
  KRTstatus s;
  KRFpopulate_instrument(j, raw, source_with({}, "chop_inst"), s, &detector_map, &monitor_map);
  EXPECT_EQ(printed(), (Lines{kChopper, E(" fermi_chopper must be specified in data_source "
                                          "object(KRFpopulate_chopper_instrument)")}));
  EXPECT_FALSE(KRFvalid(j));
  // The kind of instrument is filled before the spectra, so after its error the spectrum array has
  // not been touched.
  EXPECT_FALSE(j.spectra.spec_no.associated());
}

// ---------------------------------------------------------------------------------------------
// The kind of instrument

TEST_F(InstrumentPopulation, ExactlyOneKindOfInstrument) {
  // The kind rows are part of the case here, as source_with is called with a null kind.
  struct Case {
    const char* what;
    std::vector<SourceRow> rows;
  };
  const std::vector<SourceRow> apertures{{file("slit_a.nxs"), "aperture", "slit_a"},
                                         {file("attenuator.nxs"), "attenuator", "undefined"}};
  std::vector<SourceRow> both = apertures;
  both.push_back({"not used", "chop_inst", "undefined"});
  both.push_back({"not used", "diff_inst", "undefined"});
  const Case cases[] = {{"both", both}, {"neither", apertures}};
  for (const Case& c : cases) {
    // A filled chopper instrument whose own valid mark is cleared while its parts keep theirs.
    // Whatever the stopped population leaves alone can then be recognised by its old content.
    KRTinstrument i = test::valid_instrument(kInstrumentChopper);
    KRFclear_valid(i);
    // The copy refers to the same arrays as i. Equal data addresses afterwards therefore mean that
    // the arrays were not allocated anew.
    const KRTinstrument before = i;
    KRTstatus s;
    KRFpopulate_instrument(i, raw, source_with(c.rows, nullptr), s, &detector_map, &monitor_map);
    EXPECT_EQ(printed(), Lines{F(kKindCount)}) << c.what;
    EXPECT_FALSE(KRFvalid(i)) << c.what;
    // Filled before the test of the kind.
    EXPECT_EQ(i.source.facility_name, "Northfell") << c.what;
    EXPECT_EQ(i.moderator.distance, 10) << c.what;
    ASSERT_EQ(i.apertures.size(), 1) << c.what;
    EXPECT_EQ(i.apertures.flat()[0].name, "slit_a") << c.what;
    ASSERT_EQ(i.attenuators.size(), 1) << c.what;
    EXPECT_EQ(i.attenuators.flat()[0].material, "lead") << c.what;
    // Untouched.
    EXPECT_EQ(i.inst_type, before.inst_type) << c.what;
    EXPECT_TRUE(KRFvalid(i.ci) && !KRFvalid(i.di)) << c.what;
    EXPECT_EQ(i.ci.monochromator.energy, 45) << c.what;
    EXPECT_EQ(i.spectra.spec_no.data(), before.spectra.spec_no.data()) << c.what;
    EXPECT_EQ(ints_of(i.spectra.spec_no), (Ints{2, 3})) << c.what;
    EXPECT_EQ(i.detector.det_no.data(), before.detector.det_no.data()) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// The roads to the spectra and the detector

TEST_F(InstrumentPopulation, SpectraAndDetectorRoads) {
  struct Case {
    const char* what;
    std::vector<SourceRow> rows;
    bool maps;
    Lines lines;
    Ints spec_no, det_no;
    // Tells the raw file from the reference detector, as both give detectors 11 to 14: 1.5 comes
    // from the raw file and 111 from the reference.
    double first_L2;  // of the first detector; 0 when not tested
    bool valid;
  };
  const std::string spectra = file("spectra.nxs"), detector = file("detector.nxs"), reference = file("reference.nxs");
  const std::string not_used = " not used to populate detector as no accompanying spectra file present";
  // The console drops the blanks that end a line: the lines of whole path fields end at the path.
  const Lines from_maps_detector{kDiffraction, detector + not_used, "detector will be populated from the map file"};
  const Ints maps_det_no{11, 12, 13, 14};
  // Both files together are used as they are and need no map. A spectra file alone, or an ordinary
  // detector file alone, is set aside with a notice and the maps take over. A detector alone under
  // full_reference_detector is the exception: spectra come from the maps and their detectors are
  // picked from that file. Leading blanks in the entry name do not matter, but a capital letter
  // does.
  const Case cases[] = {
      {"both files, no map",
       {{spectra, "spectra", "my_spectra"}, {detector, "detector", "undefined"}},
       false,
       {kDiffraction, "instrument spectra object populated from " + spectra,
        "instrument detector object populated from " + detector},
       {2, 3},
       {21, 22, 23},
       0,
       true},
      {"spectra alone",
       {{spectra, "spectra", "my_spectra"}},
       true,
       {kDiffraction, spectra + " ignored for population as no accompanying detector file present",
        "spectra will be populated from the map file"},
       {1, 2, 3},
       maps_det_no,
       1.5,
       true},
      {"detector alone, undefined", {{detector, "detector", "undefined"}}, true, from_maps_detector, {1, 2, 3},
       maps_det_no, 1.5, true},
      {"detector alone, another name", {{detector, "detector", "Full_reference_detector"}}, true, from_maps_detector,
       {1, 2, 3}, maps_det_no, 1.5, true},
      {"detector alone, full_reference_detector after blanks",
       {{reference, "detector", "  full_reference_detector"}},
       true,
       {kDiffraction, "instrument detector object populated selectively from " + reference},
       {1, 2, 3},
       maps_det_no,
       111,
       true},
      {"a reference without one of the detectors",
       {{file("short_reference.nxs"), "detector", "full_reference_detector"}},
       true,
       {kDiffraction, E("reference detector incompatible with rawfile (KRFpopulate_reference_detector)")},
       {1, 2, 3},
       {},
       0,
       false},
      {"neither file and no map", {}, false, {kDiffraction, F(kNoMap)}, {}, {}, 0, false},
  };
  for (const Case& c : cases) {
    KRTinstrument i;
    KRTstatus s;
    KRFpopulate_instrument(i, raw, source_with(c.rows), s, c.maps ? &detector_map : nullptr,
                           c.maps ? &monitor_map : nullptr);
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(KRFvalid(i), c.valid) << c.what;
    // Also checked for the failing cases: with the short reference the spectra 1, 2, 3 are already
    // filled when the detector fails, so det_no alone is empty.
    EXPECT_EQ(ints_of(i.spectra.spec_no), c.spec_no) << c.what;
    EXPECT_EQ(ints_of(i.detector.det_no), c.det_no) << c.what;
    if (c.first_L2 != 0) {
      // Stops here rather than reading the first element of an empty array.
      ASSERT_FALSE(i.detector.L2.flat().empty()) << c.what;
      EXPECT_EQ(i.detector.L2.flat()[0], c.first_L2) << c.what;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Apertures and attenuators

TEST_F(InstrumentPopulation, AperturesAndAttenuatorsInItemOrder) {
  KRTinstrument i;
  // Two elements are allocated although one attenuator is listed; the list must end with the size
  // of the item count.
  i.attenuators.allocate({2});
  // The attenuator stands between apertures, so the two kinds have to be counted and indexed
  // separately. The blank before slit_c must be dropped for its entry to be found.
  KRFpopulate_apertures_instrument(i,
                                   test::data_source_of({{file("slit_a.nxs"), "aperture", "slit_a"},
                                                         {file("attenuator.nxs"), "attenuator", "undefined"},
                                                         {file("aperture.nxs"), "aperture", "undefined"},
                                                         {file("slit_c.nxs"), "aperture", " slit_c"}}),
                                   status);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(i.apertures.size(), 3);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(KRFvalid(i.apertures.flat()[k])) << k;
    EXPECT_EQ(i.apertures.flat()[k].name, (std::vector<std::string>{"slit_a", "aperture", "slit_c"})[k]) << k;
  }
  ASSERT_EQ(i.attenuators.size(), 1);
  EXPECT_EQ(i.attenuators.flat()[0].material, "lead");

  // Without items the lists stay as they were, allocated or not; a file that does not open is its
  // reader's message, and the next items are read all the same.
  KRTinstrument j;
  j.apertures.allocate({2});
  // A mark that would be lost if the list were allocated again or cleared.
  j.apertures.flat()[1].width = 3;
  KRFpopulate_apertures_instrument(j, test::data_source_of({{file("moderator.nxs"), "moderator", "undefined"}}),
                                   status);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(j.apertures.size(), 2);
  EXPECT_EQ(j.apertures.flat()[1].width, 3);
  EXPECT_FALSE(j.attenuators.allocated());
  KRTstatus s;
  // The list is sized by the number of aperture items, not by successful reads: the absent file
  // leaves element 0 invalid, and slit_c goes to element 1 instead of moving up.
  KRFpopulate_apertures_instrument(j,
                                   test::data_source_of({{file("absent.nxs"), "aperture", "undefined"},
                                                         {file("slit_c.nxs"), "aperture", "slit_c"}}),
                                   s);
  EXPECT_EQ(printed(), test::open_missing(file("absent.nxs"), file("absent.nxs")));
  ASSERT_EQ(j.apertures.size(), 2);
  EXPECT_FALSE(KRFvalid(j.apertures.flat()[0]));
  EXPECT_EQ(j.apertures.flat()[1].name, "slit_c");

  // In the population the failed read stops before the kind of instrument.
  KRTinstrument k;
  KRTstatus t;
  // The diff_inst row stands before the aperture row in this data source, yet no kind line is
  // printed: the order of the steps is fixed by the population, not by the rows.
  KRFpopulate_instrument(k, raw, source_with({{file("absent.nxs"), "aperture", "undefined"}}), t, &detector_map);
  EXPECT_EQ(printed(), test::open_missing(file("absent.nxs"), file("absent.nxs")));
  EXPECT_FALSE(KRFvalid(k) || KRFvalid(k.di));
  EXPECT_EQ(k.inst_type, kInstrumentUndecided);
}

}  // namespace
}  // namespace vx
