// The builders of whole detectors: a run's detector matched by detector number from a reference
// detector file, a detector made from the sixteen columns of a detector description, and the
// effective detector of a set of workspaces, built entry by entry from the reference rows behind
// each group of spectra.
//
// Angles stay in degrees throughout: description columns and reference detectors hold degrees, and
// the one route that finds angles from a position (an effective entry whose elements share their
// parameters and shape entry) converts the radians it gets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/array.hpp"
#include "core/status.hpp"
#include "instrument/detector.hpp"
#include "rawdata/raw_file.hpp"
#include "textformats/detector_files.hpp"

namespace vx {

/// The entry name under which reference detector files hold their detector.
inline constexpr std::string_view kReferenceDetectorEntry = "full_reference_detector";

// ---------------------------------------------------------------------------------------------
// Reference detectors

/// The detector of a run from the reference detector in the NeXus file: row i describes the raw
/// file's detector list(i) and takes the reference row of that detector's number (UDET), with its
/// table row and geometry element. The detector is first returned to its default state. List entries
/// outside 1 to NDET, a reference whose arrays disagree in length, and raw detector numbers the
/// reference lacks (its numbers are matched in one ascending pass) are refused with nothing built.
/// A number listed twice takes the same reference row twice.
void KRFpopulate_reference_detector(KRTdetector& d, std::string_view file_name, std::span<const std::int32_t> list,
                                    KRTraw_file& raw, KRTstatus& status);
/// The entry of sources the reference matching does not serve: the detector returned to its
/// default state and an error.
void KRFpopulate_reference_detector_unsupported(KRTdetector& d, std::string_view file_name,
                                                std::span<const std::int32_t> list, KRTraw_file& raw,
                                                KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// Detectors from detector description columns

/// Makes the detector from the columns, its rows in ascending detector number: L2, delay_time,
/// dead_time, phi, theta and det_no become the sorted columns themselves (no copy), the solid and
/// helium-3 tables are built from the detectors of codes 1 and 2 or 3 (a table without detectors is
/// left as it was), the geometry from the widths, turns and positions, omega from its solid angles at
/// the sample, and the other columns are released. checksum, det_type and type_index start at 0
/// (det_type 0 for a code outside 0 to 3). On success every column is taken or released and the
/// detector is valid. No count (the reader failed), a negative count, a column that is absent or not
/// n long, or a detector number given twice are refused: the detector and the columns stay as
/// they were.
void KRFcreate_fromfile_detector(KRTdetector& d, DetectorFileColumns& columns, std::optional<std::int32_t> n,
                                 KRTstatus& status);

/// Converts the detector definition file into the named output files and, given a detector, makes
/// it from the records read (`KRFcreate_fromfile_detector`). A conversion that failed adds one error
/// after its console lines, and the detector stays as it was.
void KRFfilecreator_detector(const DetectorFileNames& names, KRTstatus& status, KRTdetector* detector = nullptr);

// ---------------------------------------------------------------------------------------------
// Effective workspace detectors
//
// The build: `KRFresize_detector` to the number of effective entries; the shape types (n) and
// dimensions (3 x n) zeroed and both row counters 1; one `KRFeffective_detector` per entry; then
// `KRFfinish_effective_detector` with each counter minus 1.

/// Every per-element array n entries (contents not kept), the geometry room for n elements and both
/// tables n rows (contents not kept). A negative n counts as 0.
void KRFresize_detector(KRTdetector& d, std::int32_t n, KRTstatus& status);

/// Entry i (from 1) of the effective detector from the reference rows in the list: a copy of the row
/// for one element; for more, omega-weighted means of the times and (unless the elements share their
/// parameters, group and shape entry) of L2, theta and phi, the first element's det_no, checksum,
/// position, turn and shape, the common kind and group, and a table row copied when the elements'
/// rows are alike. An empty list gives an undefined entry: NaN lengths, angles and times, omega 0,
/// codes 0, and a point at a NaN position. An entry outside the effective detector or the work
/// arrays, a list entry outside the reference's rows, and arrays that disagree in length are refused
/// and nothing is written.
void KRFeffective_detector(std::span<const std::int32_t> list, std::int32_t i, const KRTdetector& reference,
                           KRTdetector& effective, std::int32_t& solid_counter, std::int32_t& he3_counter,
                           std::span<std::int32_t> shape_types, Grid<double, 2> dimensions, KRTstatus& status);
/// Entry i a copy of reference row q, its table row copied into the next free row of its table.
void KRFcopy_index_from_detector(KRTdetector& effective, const KRTdetector& reference, std::int32_t i, std::int32_t q,
                                 std::int32_t& solid_counter, std::int32_t& he3_counter,
                                 std::span<std::int32_t> shape_types, Grid<double, 2> dimensions, KRTstatus& status);

/// How `KRFcombine_elements_detector` combines L2, theta and phi.
enum CombineMode : std::int32_t {
  kCombineSmallestTheta = 0,  // means over the elements at the smallest theta
  kCombineLargestTheta = 1,   // means over the elements at the largest theta
  kCombineWeighted = 2,       // means over all elements, with the caller's total weight
};
/// L2(i), theta(i) and phi(i) from the listed reference rows, omega-weighted; another mode sets
/// nothing. Refusals as for `KRFeffective_detector`.
void KRFcombine_elements_detector(KRTdetector& effective, const KRTdetector& reference, std::int32_t i,
                                  std::span<const std::int32_t> list, double weight, std::int32_t mode,
                                  KRTstatus& status);

/// Trims both tables to the rows used (a table with none is destroyed), completes the geometry from
/// the shape types and dimensions, and marks the detector valid unless the status holds an error.
void KRFfinish_effective_detector(KRTdetector& effective, std::int32_t solid_rows, std::int32_t he3_rows,
                                  std::span<const std::int32_t> shape_types, Grid<const double, 2> dimensions,
                                  KRTstatus& status);

}  // namespace vx
