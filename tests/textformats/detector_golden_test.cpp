// One definition file of every bank kind (a monitor, dummies, a great circle, a plane, strips
// arranged PLANE and DEBYE, position-sensitive tubes calibrated from a calibration file) converted
// into short and full DETECTOR.DAT files and a copy of its lines, each equal byte for byte to the
// files kept beside the tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console_lines.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "files/text_units.hpp"
#include "textformats/detector_files.hpp"
#include "textformats/text_io_support.hpp"

namespace vx {
namespace {

using test::golden_path;
using test::printed;
using test::read_bytes;

class DetectorGolden : public test::TextUnitsTest {
 protected:
  DetectorGolden() : TextUnitsTest("detector_golden") {}
};

TEST_F(DetectorGolden, EveryBankKindToTheThreeFiles) {
  const std::string copy = path("copy.dat"), full = path("full.dat"), brief = path("short.dat");
  const std::string data = golden_path("detector_banks.dat"), calibration = golden_path("detector_calibration.dat");
  KRFcall_start();  // the columns are the call's, released at its end
  KRTstatus status;
  DetectorFileColumns columns;
  std::int32_t count = -1;
  ASSERT_EQ(CREATE_DETECTOR_FILE({.data = data,
                                  .calibration = calibration,
                                  .output_data = copy,
                                  .full_format = full,
                                  .short_format = brief},
                                 status, &columns, &count),
            kDetectorFileOk)
      << testing::PrintToString(printed());
  EXPECT_EQ(printed(), test::Lines{});
  // 1 monitor, 9 dummies, 2 + 1 + 4 tubes, 4 pixels, then 2 + 2 x 2 pixels.
  EXPECT_EQ(count, 1 + 9 + 2 + 1 + 4 + 4 + 6);
  EXPECT_EQ(columns.det_no.size(), count);
  // Set VX_WRITE_GOLDEN to write the files afresh, after checking them by hand.
  if (std::getenv("VX_WRITE_GOLDEN") != nullptr) {
    test::write_bytes(golden_path("detector_banks_copy.dat"), read_bytes(copy));
    test::write_bytes(golden_path("detector_banks_full.dat"), read_bytes(full));
    test::write_bytes(golden_path("detector_banks_short.dat"), read_bytes(brief));
  }
  EXPECT_EQ(read_bytes(copy), read_bytes(golden_path("detector_banks_copy.dat")));
  EXPECT_EQ(read_bytes(full), read_bytes(golden_path("detector_banks_full.dat")));
  EXPECT_EQ(read_bytes(brief), read_bytes(golden_path("detector_banks_short.dat")));
  std::int32_t unit = 0;
  KRFfree_unit(unit);
  EXPECT_EQ(unit, kFirstUnit) << "a unit was left open";
  KRFcall_end(status);
}

}  // namespace
}  // namespace vx
