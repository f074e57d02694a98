/*
 * Answers each call with kDetectorFileFailed, setting a non-null count to 0 and leaving status and
 * columns untouched.
 */
#include "textformats/detector_files.hpp"

#include "textformats/detector_banks.hpp"

namespace vx {

std::int32_t CREATE_DETECTOR_FILE(const DetectorFileNames& /*names*/, KRTstatus& /*status*/,
                                  DetectorFileColumns* /*columns*/, std::int32_t* count) {
  if (count != nullptr) *count = 0;
  return kDetectorFileFailed;
}

}  // namespace vx
