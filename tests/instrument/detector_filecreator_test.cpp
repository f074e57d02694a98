// Detectors made from detector definition files: the conversion's module routine with and without
// a detector, a refused file leaving the detector as it was, and the operation as MATLAB calls it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "dataset_2d/host_support.hpp"
#include "instrument/detector.hpp"
#include "instrument/detector_builders.hpp"
#include "instrument_support.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"
#include "textformats/detector_banks.hpp"
#include "textformats/text_io_support.hpp"

namespace vx {
namespace {

using test::E;
using test::ints_of;
using test::Lines;
using test::printed;

// Converts small detector definition files and checks the detector, its tables and the files
// written. The first fixture writes the lines to a scratch folder and calls
// KRFfilecreator_detector directly, with or without a detector to fill; the second runs the same
// conversion through the operation that MATLAB calls. A refused file prints the driver's own line
// first and then the message below, and both are compared in that order.
const std::string kNotConverted = "detector definition file not converted, see the messages above (KRFfilecreator_detector)";

/// Helium-3 tubes numbered 30, 10 and 20 on a plane, then a monitor 15 of code 1.
const std::vector<std::string> kTubesAndMonitor = {
    "TUBE_PLANE", "5 0 0", "0 1 0", "0 0 1", "2", "0.025 1.0 10 0.0008 0 0.1", "3", "1 0 5 0.03 30 1",
    "1 0 6 0.03 10 1", "1 0 7 0.03 20 1", "MONITOR", "-1.5 15", "1", "0.1 0.2 0.3 4 5 6"};

class DetectorFileCreator : public testing::StandinTest {
 protected:
  std::string write(const std::vector<std::string>& lines) {
    // The name is fixed, so a second write within a test goes to the same file; finish with the
    // first contents before writing again.
    const std::string name = scratch_.path("banks.dat");
    test::write_bytes(name, test::text_of(lines));
    return name;
  }

  test::ScratchFolder scratch_{"detector_filecreator"};
};

// The file lists 30, 10, 20 and then monitor 15, and the detector comes out sorted by number. The
// table rows follow the sorted order: tubes 10, 20, 30 take helium-3 rows 1, 2, 3 and the monitor
// takes solid row 1, giving type_index {1, 1, 2, 3}.
TEST_F(DetectorFileCreator, DetectorSortedWithItsTables) {
  const std::string data = write(kTubesAndMonitor), brief = scratch_.path("short.dat");
  KRTstatus status;
  KRTdetector d;
  // The detector is an optional last argument; the same call fills it and writes the named output
  // file.
  KRFfilecreator_detector({.data = data, .short_format = brief}, status, &d);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(ints_of(d.det_no), (test::Ints{10, 15, 20, 30}));
  EXPECT_EQ(ints_of(d.det_type), (test::Ints{2, 1, 2, 2}));
  EXPECT_EQ(ints_of(d.type_index), (test::Ints{1, 1, 2, 3}));
  EXPECT_EQ(ints_of(d.checksum), (test::Ints{0, 0, 0, 0}));
  EXPECT_EQ(d.det_he3.gas_pressure.size(), 3);
  EXPECT_EQ(test::doubles_of(d.det_solid.macro_xs), test::Doubles{4});
  EXPECT_EQ(d.omega.size(), 4);
  // Index 1 is monitor 15 after sorting. Its distance keeps the negative sign from the file, and
  // theta is 180 as well.
  EXPECT_EQ(test::doubles_of(d.L2)[1], -1.5);
  EXPECT_EQ(test::doubles_of(d.theta)[1], 180);
  std::ifstream in(brief);
  EXPECT_TRUE(in.good()) << "the DETECTOR.DAT file is written too";
  KRFdestroy(d, status);
}

// Ties the example text shown in the help to the converter: a change to either one that breaks the
// other fails here.
TEST_F(DetectorFileCreator, TheExampleOfTheHelp) {
  const std::string data = scratch_.path("example.dat");
  test::write_bytes(data, std::string(kDefinitionFileExample));
  KRTstatus status;
  KRTdetector d;
  // Only the input is named, so the detector is filled without asking for an output file.
  KRFfilecreator_detector({.data = data}, status, &d);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_EQ(ints_of(d.det_no), (test::Ints{1, 101, 102, 103}));
  EXPECT_EQ(ints_of(d.det_type), (test::Ints{1, 2, 2, 2}));
  // Detector 1 is the monitor, with negative distance and theta 180; the three tubes share
  // distance 4 and differ in angle.
  const test::Doubles l2{-1.5, 4, 4, 4}, theta{180, 30, 35, 40};
  for (std::size_t i = 0; i < l2.size(); ++i) {
    EXPECT_NEAR(test::doubles_of(d.L2)[i], l2[i], 1e-12) << i;
    EXPECT_NEAR(test::doubles_of(d.theta)[i], theta[i], 1e-9) << i;
  }
  KRFdestroy(d, status);
}

TEST_F(DetectorFileCreator, ATubeSubtendsItsDiameterTimesItsLength) {
  // One tube of diameter 0.025 and length 1 centred at (1, 0, 5), its axis along y, across the line
  // of sight: the side seen from the sample is D h / d^2, d^2 = 26.
  const std::string data = write({"TUBE_PLANE", "5 0 0", "0 1 0", "0 0 1", "2", "0.025 1.0 10 0.0008 0 0.1", "1",
                                  "1 0 1 0.03 40 1"});
  const std::string full = scratch_.path("full.dat");
  KRTstatus status;
  KRTdetector d;
  KRFfilecreator_detector({.data = data, .full_format = full}, status, &d);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  // Stops the test before omega(0) is read from an array that might be empty.
  ASSERT_EQ(d.omega.size(), 1);
  EXPECT_NEAR(d.omega(0), 0.025 * 1.0 / 26, 1e-15);
  // The same solid angle as a plain number: 0.025 / 26 = 0.00096153846. The tolerance is half a
  // unit of the literal's last digit.
  EXPECT_NEAR(d.omega(0), 0.000961538, 5e-10);
  // The cylinder holds the radius; the DETECTOR.DAT width columns keep the diameter.
  const KRTshape& tube = d.geometry.shape.flat()[0];
  EXPECT_EQ(tube.shape_type, kShapeCylinder);
  // Radius first, then length: 0.025 / 2 = 0.0125, and 1.0 unchanged.
  EXPECT_EQ(test::doubles_of(tube.dimensions), (test::Doubles{0.0125, 1.0}));
  std::ifstream in(full);
  std::string line;
  // Four reads keep only the fourth line, which is the row of the single tube.
  for (int k = 0; k < 4; ++k) std::getline(in, line);
  std::istringstream row(line);
  double field = 0;
  std::vector<double> fields;
  while (row >> field) fields.push_back(field);
  // The range taken below ends at the ninth field, so a shorter row has to stop the test first.
  ASSERT_GE(fields.size(), 9U) << line;
  // Columns 7 to 9 are the two widths and the length; both widths are the full diameter 0.025, not
  // the radius.
  EXPECT_EQ((std::vector<double>(fields.begin() + 6, fields.begin() + 9)), (std::vector<double>{0.025, 0.025, 1.0}))
      << line;
  KRFdestroy(d, status);
}

// A refused file must not touch the caller's detector, in contrast to
// KRFpopulate_reference_detector, which resets it. The detector here holds only a two-element
// det_no with 7 as a marker, enough to show a reset or a replacement.
TEST_F(DetectorFileCreator, RefusedFileLeavesTheDetectorAndFailsTheCall) {
  const std::string data = write({"MONITORS"});
  KRTstatus status;
  KRTdetector d;
  KRFallocDims_ext_i1(d.det_no, 2, status);
  d.det_no(0) = 7;
  KRFmark_valid(d.base);
  KRFfilecreator_detector({.data = data}, status, &d);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), (Lines{"ERROR: Unrecognised detector bank type in data file.", E(kNotConverted)}));
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.det_no.size(), 2);
  EXPECT_EQ(d.det_no(0), 7);
  // Without a detector the failure reaches the status as well.
  KRTstatus files_only;
  // Called without a detector, so the status and the console are the only signs of failure.
  KRFfilecreator_detector({.data = data}, files_only);
  EXPECT_TRUE(failed(files_only));
  EXPECT_EQ(printed(), (Lines{"ERROR: Unrecognised detector bank type in data file.", E(kNotConverted)}));
  KRFdestroy(d, status);
}

// Adds the class definitions that the operation needs, since its template and its output are
// objects of these classes.
class DetectorFileCreatorGateway : public DetectorFileCreator {
 protected:
  void SetUp() override {
    DetectorFileCreator::SetUp();
    testing::define_standin_class<KRTdetector>();
    testing::define_standin_class<KRTshape>();  // the geometry's shape table is a list of them
  }
};

TEST_F(DetectorFileCreatorGateway, OneOutputSendsTheDetectorNoneWritesFilesOnly) {
  const std::string data = write(kTubesAndMonitor), brief = scratch_.path("short.dat");
  // The arguments are the definition file, four further file names and an object that serves as
  // template for the returned detector.
  auto r = test::call_op("KRTdetector", "filecreator",
                         {standin::str(data.c_str()), standin::str(""), standin::str(""), standin::str(""),
                          standin::str(""), standin::object("KRTdetector")});
  ASSERT_FALSE(r.failed) << standin::take_output();
  const mxArray* det_no = testing::property(r.outputs.at(0), 1, "det_no");
  ASSERT_EQ(mxGetNumberOfElements(det_no), 4U);
  // The fourth number is 30, the first tube in the file, so the sorted order reaches the returned
  // object too.
  EXPECT_EQ(static_cast<const std::int32_t*>(mxGetData(det_no))[3], 30);

  // No output: no template is needed, the named file is written, nothing goes back.
  auto f = test::call_op("KRTdetector", "filecreator",
                         {standin::str(data.c_str()), standin::str(""), standin::str(""), standin::str(""),
                          standin::str(brief.c_str())},
                         0);
  ASSERT_FALSE(f.failed) << standin::take_output();
  EXPECT_TRUE(std::ifstream(brief).good());

  // A refused file fails the call either way, after the driver's lines.
  const std::string bad = write({"PSD_TUBE x"});
  // With and without an output, the same two lines are expected. The driver calls this line
  // ambiguous, where MONITORS in the earlier test was unrecognised.
  for (const int nlhs : {0, 1}) {
    auto e = test::call_op("KRTdetector", "filecreator",
                           {standin::str(bad.c_str()), standin::str(""), standin::str(""), standin::str(""),
                            standin::str(""), standin::object("KRTdetector")},
                           nlhs);
    EXPECT_TRUE(e.failed);
    EXPECT_EQ(printed(), (Lines{"ERROR: Ambiguous detector bank type in data file.", E(kNotConverted)}));
  }
}

}  // namespace
}  // namespace vx
