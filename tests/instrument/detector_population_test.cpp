// The detector of a run from a raw file's detector tables: the rows of a list of detector indices,
// the parts the population leaves alone, and the refusal of indices outside the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/detector.hpp"
#include "instrument_support.hpp"
#include "rawdata/raw_file_support.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;
using test::Doubles;
using test::doubles_of;
using test::Ints;
using test::ints_of;
using test::rows_of;
namespace syn = vx::synthetic;


/// What one row of the raw file gives.
struct Raw {
  Ints udet;
  std::vector<float> len2, tthe, delt, ut01, ut11;
};
/// Five detectors numbered 11 to 15, every table with values a single-precision real holds exactly;
/// angles in degrees.
const Raw kFive{{11, 12, 13, 14, 15},         {1.5f, 2.5f, 3.5f, 4.5f, 5.5f},   {10.25f, 20.5f, 30.75f, 45.f, 135.f},
                {0.5f, 1.f, 1.5f, 2.f, 2.5f}, {-90.f, 0.f, 90.f, 180.f, 22.5f}, {1e-3f, 2e-3f, 3e-3f, 4e-3f, 5e-3f}};

using Rows = test::DetectorRows;

class DetectorPopulation : public test::RawFileTest {
 protected:
  /// A raw file of these tables (UT01 and UT11 among eleven user tables), opened.
  KRTraw_file raw_with(const Raw& r) {
    syn::SyntheticRaw d;
    d.ndet = static_cast<std::int32_t>(r.udet.size());
    d.nuse = 11;
    d.udet = r.udet;
    d.len2 = r.len2;
    d.tthe = r.tthe;
    d.delt = r.delt;
    d.ut.assign(11, std::vector<float>(r.udet.size(), 7.f));
    d.ut[0] = r.ut01;
    d.ut[10] = r.ut11;
    return opened(write("DET" + std::to_string(++files_) + ".RAW", d));
  }
  KRTstatus status;
  int files_ = 0;
};

TEST_F(DetectorPopulation, RowsFromTheListedDetectors) {
  struct Case {
    const char* what;
    Ints list;
    Rows rows;
  };
  const Case cases[] = {
      {"list 5, 2",
       {5, 2},
       {{5, 2},
        {15, 12},
        {2.5, 1},
        {5e-3f, 2e-3f},
        {135, 20.5},
        {5.5, 2.5},
        {22.5, 0},
        {5, 2},
        {3, 3},
        {0, 0},
        {1, 1}}},
      {"an index twice gives two identical rows",
       {3, 3},
       {{3, 3},
        {13, 13},
        {1.5, 1.5},
        {3e-3f, 3e-3f},
        {30.75, 30.75},
        {3.5, 3.5},
        {90, 90},
        {3, 3},
        {3, 3},
        {0, 0},
        {1, 1}}},
      {"the first and the last",
       {1, 5},
       {{1, 5},
        {11, 15},
        {0.5, 2.5},
        {1e-3f, 5e-3f},
        {10.25, 135},
        {1.5, 5.5},
        {-90, 22.5},
        {1, 5},
        {3, 3},
        {0, 0},
        {1, 1}}},
      {"an empty list", {}, {}},
  };
  KRTraw_file raw = raw_with(kFive);
  for (const Case& c : cases) {
    KRTdetector d;
    d.base.entry_name = "kept";
    KRFpopulate_detector(d, raw, c.list, status);
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_EQ(printed(), Lines{}) << c.what;
    EXPECT_EQ(rows_of(d), c.rows) << c.what;
    EXPECT_TRUE(d.base.valid) << c.what;
    EXPECT_EQ(d.base.entry_name, "kept") << c.what;
    EXPECT_EQ(d.ref_count, 1) << c.what;
    for (auto* a : {&d.checksum, &d.det_no, &d.group_index, &d.det_type, &d.type_index})
      EXPECT_TRUE(a->associated()) << c.what << ": every array is there, also with no rows";
    EXPECT_TRUE(d.geometry.base.valid) << c.what;
    EXPECT_EQ(d.geometry.count(), static_cast<Index>(c.list.size())) << c.what;
  }
}

TEST_F(DetectorPopulation, TablesAndBaseAreLeftAlone) {
  KRTraw_file raw = raw_with(kFive);
  KRTdetector d;
  KRFmark_valid(d.det_he3.base);
  KRFmark_valid(d.det_solid.base);
  KRFallocDims_ext_d1(d.det_solid.macro_xs, 2, status);
  KRFpopulate_detector(d, raw, Ints{4, 1, 2}, status);
  // A second population replaces the rows whole.
  KRFpopulate_detector(d, raw, Ints{5, 2}, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(d.det_he3.base.valid && d.det_solid.base.valid);
  EXPECT_EQ(d.det_solid.macro_xs.size(), 2);
  EXPECT_EQ(ints_of(d.det_no), (Ints{15, 12}));
  EXPECT_EQ(ints_of(d.det_type), (Ints{3, 3}));
  EXPECT_EQ(ints_of(d.type_index), (Ints{0, 0}));
  EXPECT_EQ(d.geometry.count(), 2);
}

TEST_F(DetectorPopulation, IndicesOutsideTheFileAreRefused) {
  KRTraw_file raw = raw_with(kFive);
  KRTdetector populated;
  KRFpopulate_detector(populated, raw, Ints{5, 2}, status);
  ASSERT_FALSE(failed(status));
  const Rows before = rows_of(populated);
  struct Case {
    const char* what;
    Ints list;
    std::string line;
  };
  const Case cases[] = {
      {"index 0", {1, 0}, "detector index 0 outside 1 to NDET = 5 of raw file (KRFpopulate_detector)"},
      {"index above NDET", {2, 6, 1}, "detector index 6 outside 1 to NDET = 5 of raw file (KRFpopulate_detector)"},
      {"a negative index", {-3}, "detector index -3 outside 1 to NDET = 5 of raw file (KRFpopulate_detector)"},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    KRFpopulate_detector(populated, raw, c.list, s);
    EXPECT_EQ(printed(), Lines{E(c.line)}) << c.what;
    EXPECT_EQ(rows_of(populated), before) << c.what;
    EXPECT_EQ(populated.geometry.count(), 2) << c.what;
    KRTdetector fresh;
    KRFpopulate_detector(fresh, raw, c.list, s);
    standin::take_output();
    EXPECT_FALSE(fresh.base.valid) << c.what;
    EXPECT_EQ(rows_of(fresh), Rows{}) << c.what;
  }
}

TEST_F(DetectorPopulation, AnUnreadableFileGivesNoRows) {
  // NDET reads as 0 from a file that cannot be made current: every index lies outside it.
  KRTraw_file closed;
  KRTdetector d;
  KRFpopulate_detector(d, closed, Ints{1}, status);
  EXPECT_TRUE(failed(status));
  const Lines lines = printed();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), E("detector index 1 outside 1 to NDET = 0 of raw file (KRFpopulate_detector)"));
  EXPECT_FALSE(d.base.valid);
  // An empty list still gives a valid empty detector; the reader's error stays in the status.
  KRTstatus s;
  KRFpopulate_detector(d, closed, Ints{}, s);
  standin::take_output();
  EXPECT_TRUE(failed(s));
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.rows(), 0);
}

TEST_F(DetectorPopulation, TheListMayBeTheDetectorsOwnArray) {
  KRTraw_file raw = raw_with(kFive);
  KRTdetector d;
  KRFpopulate_detector(d, raw, Ints{4, 1, 2}, status);
  // Repopulated from its own group_index, and from a part of it that no array has the length of.
  KRFpopulate_detector(d, raw, d.group_index.flat(), status);
  EXPECT_EQ(ints_of(d.det_no), (Ints{14, 11, 12}));
  KRFpopulate_detector(d, raw, d.group_index.flat().subspan(1), status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(ints_of(d.det_no), (Ints{11, 12}));
  EXPECT_EQ(ints_of(d.checksum), (Ints{1, 2}));
}

}  // namespace
}  // namespace vx
