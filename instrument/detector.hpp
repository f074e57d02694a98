// A set of detector elements: one row per detector with its number, flight path, angles, timing
// constants and kind, a geometry with one element per row, and the helium-3 and solid parameter
// tables its rows of kind 2 and 1 point into. The instrument holds one for a run; every workspace
// holds one effective detector, an entry per effective element.
//
// Angles are kept in degrees, as detector description files and raw files give them; the routes that
// need radians (positions from angles, the unit conversion of the run-file pipeline) convert.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/memory.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "instrument/det_tables.hpp"
#include "instrument/geometry.hpp"
#include "rawdata/raw_file.hpp"

namespace vx {

/// Kinds of detector (`det_type`).
enum DetectorKind : std::int32_t {
  kDetectorNoKind = 0,   // no kind, or an effective detector whose members' kinds differ
  kDetectorSolid = 1,    // a row of `det_solid`
  kDetectorHe3 = 2,      // a row of `det_he3`
  kDetectorNoTable = 3,  // no parameter row (every detector filled from a raw file)
};

struct KRTdetector {
  static constexpr std::string_view class_name = "KRTdetector";

  KRTbase base;
  PtrArray<std::int32_t, 1> checksum;   // a tag per row; from a raw file, the detector's index there
  PtrArray<std::int32_t, 1> det_no;     // detector number (the raw file's UDET)
  std::int32_t ref_count = 1;
  KRTgeometry geometry;                 // one element per row
  PtrArray<double, 1> delay_time;       // microseconds
  PtrArray<double, 1> dead_time;
  PtrArray<double, 1> theta;            // degrees
  PtrArray<double, 1> L2;
  PtrArray<double, 1> phi;              // degrees
  PtrArray<std::int32_t, 1> group_index;
  PtrArray<std::int32_t, 1> det_type;   // DetectorKind
  KRTdet_he3 det_he3;
  KRTdet_solid det_solid;
  PtrArray<std::int32_t, 1> type_index;  // row in det_solid (kind 1) or det_he3 (kind 2); 0 for none
  PtrArray<double, 1> omega;             // solid angle at the sample; 1.0 when none is known

  static constexpr auto fields = field_list(
      field("base", &KRTdetector::base).evident(),
      field("checksum", &KRTdetector::checksum)
          .holds("a tag carried with each detector, which no computation reads; from a raw file, the detector's "
                 "index there; entry i of every row (checksum to omega) belongs to detector i; the check compares "
                 "no lengths, it runs the own checks of the geometry and the tables that are valid"),
      field("det_no", &KRTdetector::det_no)
          .holds("each detector's number (from a raw file, its user detector number UDET): the key that matches "
                 "a reference detector's rows to a raw file's"),
      field("ref_count", &KRTdetector::ref_count)
          .holds("a reference count, 1 in a new detector: a plain counter that travels with the object; reaching 0 "
                 "releases nothing and no computation reads it"),
      field("geometry", &KRTdetector::geometry)
          .holds("one element per detector, element i detector i: where it sits, how it is turned, its shape"),
      field("delay_time", &KRTdetector::delay_time, unit::kMicroseconds)
          .holds("each detector's time offset on the time-of-flight axis; an effective detector's is the mean of "
                 "its members' weighted by their omega"),
      field("dead_time", &KRTdetector::dead_time)
          .holds("each detector's dead time, in no unit the library fixes: carried with the object, no computation "
                 "reads it; from a raw file its eleventh user table UT11, from a definition file the tube bank's "
                 "dead time, each as given there; an effective detector's is the mean of its members' weighted by "
                 "their omega"),
      field("theta", &KRTdetector::theta, unit::kDegrees)
          .holds("each detector's scattering angle; an effective detector's as phi says"),
      field("L2", &KRTdetector::L2, unit::kMetres)
          .holds("each detector's secondary flight path, from the sample to the detector; an effective "
                 "detector's as phi says"),
      field("phi", &KRTdetector::phi, unit::kDegrees)
          .holds("each detector's azimuthal angle; from a raw file its first user table UT01, copied "
                 "unconverted. An effective detector's is the mean of its members' weighted by their omega, as "
                 "are its theta and L2, except where its members are alike (one group_index, one det_type whose "
                 "det_solid or det_he3 rows are equal, one shape entry of the geometry; members of kind 3 are "
                 "never alike): then the three are worked out from the first member's position in the geometry, "
                 "its translation vector (L2 its length, theta its angle from the z axis, phi the angle of its x-y "
                 "projection from the x axis), not copied from that member's own theta, phi and L2"),
      field("group_index", &KRTdetector::group_index)
          .holds("a group number of each detector: from a raw file, its index there; from a definition file, its "
                 "det4 cut to an integer; an effective detector keeps the one its members share, else 0"),
      field("det_type", &KRTdetector::det_type).holds("the kind of each detector, a code of the list below"),
      field("det_he3", &KRTdetector::det_he3)
          .holds("the table of the helium-3 tubes: row type_index(i) holds the tube of each detector i of kind 2"),
      field("det_solid", &KRTdetector::det_solid)
          .holds("the table of the solid detectors: row type_index(i) holds the parameters of each detector i of "
                 "kind 1"),
      field("type_index", &KRTdetector::type_index)
          .holds("each detector's row in det_solid (kind 1) or det_he3 (kind 2); 0 for none"),
      field("omega", &KRTdetector::omega)
          .holds("each detector's solid angle seen from the sample (filecreator works it out from the geometry); 1 "
                 "where none is known; an effective detector's is the sum of its members', the weight of its "
                 "means"));

  /// A set with a reference, and so a copy, leaves the reference count. A get copies the nested
  /// objects before any array output can draw an error.
  static constexpr std::array kKeptBySet{std::string_view("ref_count")};
  static constexpr ClassFlags flags{.kept_by_set = kKeptBySet, .get_objects_first = true};
  /// A create needs a table of either kind, and every nested object given valid.
  template <class G>
  static void refuse_create(const G& given, KRTstatus& status);

  /// The valid nested objects' own checks (solid table, helium-3 table, geometry); nothing else.
  void check(KRTstatus& status) const;
  /// The class's destroy: every array released, the nested objects destroyed when valid, the valid
  /// flag cleared; entry name, marker and `ref_count` stay.
  void destroy(KRTstatus& status);

  /// The number of rows: the length of `checksum`.
  [[nodiscard]] Index rows() const;
};

// ---------------------------------------------------------------------------------------------
// Class operations

std::int32_t KRFadd_ref_detector(KRTdetector& d);
std::int32_t KRFrelease_ref_detector(KRTdetector& d);

/// Fills the detector from the raw file's tables for the listed detector indices (1 to NDET), row i
/// from entry i: kind 3, no table row, omega 1.0 and the placeholder geometry; the tables, the base
/// part and `ref_count` are not touched. Angles are copied as the file gives them (degrees). An entry
/// outside 1 to NDET, or a negative NDET, is refused and the detector left as it was. Marked valid
/// without a check, whatever the readers report.
void KRFpopulate_detector(KRTdetector& d, KRTraw_file& raw, std::span<const std::int32_t> list, KRTstatus& status);

/// Each output given (arrays only; the object outputs are not read) resized to the list's length
/// and filled with the field's values at the listed rows (1-based), 1 for an entry 0. An entry
/// outside 0 to the length of a field asked for is refused, and no output is changed.
void KRFget_subset_detector(const KRTdetector& d, KRTstatus& status, std::span<const std::int32_t> rows,
                            const WantedAlloc<KRTdetector>& out);
/// Adds the given rows (as many as the given `checksum` holds) after the detector's, each table given
/// replacing the detector's, then the geometry given replacing its geometry; the caller's index
/// arrays then count rows of the whole detector (first: entries other than 0 shifted, second: every
/// entry). A detector that is not valid is created from the contents instead, the index arrays left
/// alone. A missing `checksum`, or a given array of another length, is refused and nothing changes.
void KRFappend_detector(KRTdetector& d, std::span<std::int32_t> first_index, std::span<std::int32_t> second_index,
                        const Given<KRTdetector>& fields, KRTstatus& status);

/// Means over listed rows (1-based); an empty list, or one holding a row outside the array, gives
/// NaN.
double KRFmean_indexed(Vec<const double> values, std::span<const std::int32_t> rows);
double KRFmean_L2_detector(const KRTdetector& d, std::span<const std::int32_t> rows);
double KRFmean_phi_detector(const KRTdetector& d, std::span<const std::int32_t> rows);
double KRFmean_theta_detector(const KRTdetector& d, std::span<const std::int32_t> rows);
double KRFmean_delay_time_detector(const KRTdetector& d, std::span<const std::int32_t> rows);
double KRFmean_dead_time_detector(const KRTdetector& d, std::span<const std::int32_t> rows);

}  // namespace vx
