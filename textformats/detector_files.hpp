// Detector definition files: a description of an instrument's detectors bank by bank (monitors,
// dummy detectors, banks of gas tubes on a plane, in strips or on a great circle, with an optional
// calibration file) read into one record per detector, checked, and written as short and full
// DETECTOR.DAT files, a copy of the lines read, and the record columns for a detector object.
// Everything is reported as console lines; the driver returns codes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// At most this many detector records over all banks of one file.
inline constexpr std::int32_t kMaxDetectorRecords = 1200000;

/// The results of the driver and of the line routines it uses.
inline constexpr std::int32_t kDetectorFileOk = 0;
inline constexpr std::int32_t kDetectorFileFailed = -100;

/// The sixteen columns of a detector description, one entry per detector in the order read:
/// MATLAB-backed arrays of the memory module. Angles in degrees.
struct DetectorFileColumns {
  PtrArray<double, 1> l2, theta, phi, offset;  // L2, theta, phi, delay_time
  PtrArray<double, 1> a_x, a_y, a_z;           // turns of the element, for the geometry
  PtrArray<double, 1> det_1, det_2, det_3;     // dead_time; macro_xs or gas_pressure; wall_thickness
  PtrArray<double, 1> det4;                    // group_index, truncated toward zero
  PtrArray<std::int32_t, 1> code;              // 0 no kind, 1 solid, 2 and 3 helium-3
  PtrArray<std::int32_t, 1> det_no;            // the sort key
  PtrArray<double, 1> w_x, w_y, w_z;           // widths, for the geometry
};

/// A column of `DetectorFileColumns` under its header in a full-format DETECTOR.DAT file.
template <class T>
struct NamedFileColumn {
  std::string_view name;
  PtrArray<T, 1> DetectorFileColumns::*member;
};

inline constexpr std::array<NamedFileColumn<double>, 14> kRealFileColumns{{
    {"l2", &DetectorFileColumns::l2},
    {"theta", &DetectorFileColumns::theta},
    {"phi", &DetectorFileColumns::phi},
    {"offset", &DetectorFileColumns::offset},
    {"a_x", &DetectorFileColumns::a_x},
    {"a_y", &DetectorFileColumns::a_y},
    {"a_z", &DetectorFileColumns::a_z},
    {"det_1", &DetectorFileColumns::det_1},
    {"det_2", &DetectorFileColumns::det_2},
    {"det_3", &DetectorFileColumns::det_3},
    {"det4", &DetectorFileColumns::det4},
    {"w_x", &DetectorFileColumns::w_x},
    {"w_y", &DetectorFileColumns::w_y},
    {"w_z", &DetectorFileColumns::w_z},
}};
inline constexpr std::array<NamedFileColumn<std::int32_t>, 2> kIntegerFileColumns{{
    {"code", &DetectorFileColumns::code},
    {"det no.", &DetectorFileColumns::det_no},
}};

/// The five files of one conversion. A blank name is a file not used (the data file must be given);
/// each may be a search-path name, ":::" and a file name.
struct DetectorFileNames {
  std::string_view data;         // the detector definition file, read
  std::string_view calibration;  // tube calibration lines, read
  std::string_view output_data;  // a copy of the lines read, written
  std::string_view full_format;  // full-format DETECTOR.DAT, written
  std::string_view short_format; // short-format DETECTOR.DAT, written
};

/// Reads the definition file bank by bank, checks that the detector numbers are unique, writes the
/// named DETECTOR.DAT files (rows in ascending detector number; a value that a named file's field
/// cannot hold is refused before either file is opened) and, when asked for, gives the
/// sixteen columns in reading order and their count. kDetectorFileOk, or kDetectorFileFailed after
/// the console lines saying why, with no column allocated and the count 0. The status serves only
/// the allocation of the columns.
std::int32_t CREATE_DETECTOR_FILE(const DetectorFileNames& names, KRTstatus& status,
                                  DetectorFileColumns* columns = nullptr, std::int32_t* count = nullptr);

}  // namespace vx
