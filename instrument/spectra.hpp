// The spectra table of an instrument: for every spectrum a run uses, how many detectors the
// acquisition system adds into it and where their detector rows stand, with a lookup from spectrum
// number to position. Filled from a raw file's SPEC table; asked for the detector rows of a list of
// spectra, and compared with another run's table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "rawdata/raw_file.hpp"

namespace vx {

struct KRTspectra {
  static constexpr std::string_view class_name = "KRTspectra";

  KRTbase base;
  PtrArray<std::int32_t, 1> spec_lookup;  // spectrum number -> position in spec_no, 0 when not held
  PtrArray<std::int32_t, 1> spec_no;      // spectrum numbers, one per position
  PtrArray<std::int32_t, 1> ndet;         // detectors of each spectrum
  PtrArray<std::int32_t, 1> det_index;    // position in det_no of a spectrum's first detector, 0 for none
  PtrArray<std::int32_t, 1> det_no;       // detector rows, spectrum after spectrum

  static constexpr auto fields = field_list(
      field("base", &KRTspectra::base).evident(),
      field("spec_lookup", &KRTspectra::spec_lookup)
          .holds("spec_lookup(s) is the position of spectrum number s in spec_no, 0 for a spectrum the table does "
                 "not hold; the check needs it as long as the largest spectrum number, so that a table without "
                 "spectra fails"),
      field("spec_no", &KRTspectra::spec_no)
          .holds("the spectrum numbers of the raw file, one per position; as populated, the spectra the run's maps "
                 "use, ascending"),
      field("ndet", &KRTspectra::ndet)
          .holds("ndet(i) is the number of detectors that feed spectrum spec_no(i) (0 allowed); the check needs "
                 "spec_no, ndet and det_index of one length"),
      field("det_index", &KRTspectra::det_index)
          .holds("det_index(i) is the position in det_no of the first detector of spectrum spec_no(i), whose "
                 "detectors stand at det_index(i) to det_index(i) + ndet(i) - 1; 0 for a spectrum of no detector"),
      field("det_no", &KRTspectra::det_no)
          .holds("the detectors' rows in the instrument's KRTdetector, spectrum after spectrum (as populated, "
                 "det_no(k) = k); the check needs it as long as the sum of ndet"));

  /// The lookup table as long as the largest spectrum number (so a table without spectra fails),
  /// the three per-spectrum arrays of one length, as many detector rows as the counts add up to.
  /// Every test runs.
  void check(KRTstatus& status) const;
};

/// Marked valid, then set from all five arrays.
void KRFcreate_spectra(KRTspectra& s, std::span<const std::int32_t> spec_no, std::span<const std::int32_t> spec_lookup,
                       std::span<const std::int32_t> ndet, std::span<const std::int32_t> det_index,
                       std::span<const std::int32_t> det_no, KRTstatus& status);
/// References to the object's own arrays, no copy.
void KRFget_ptr_spectra(const KRTspectra& s, PtrArray<std::int32_t, 1>* spec_lookup = nullptr,
                        PtrArray<std::int32_t, 1>* spec_no = nullptr, PtrArray<std::int32_t, 1>* ndet = nullptr,
                        PtrArray<std::int32_t, 1>* det_index = nullptr, PtrArray<std::int32_t, 1>* det_no = nullptr);

/// The refusal of a listed spectrum that the object does not hold.
inline constexpr std::string_view kSpectrumNotInSpectra =
    "Spectrum in mapping array is not defined in KRTspectra object (KRFgetdets_spectra),check your reference file";
/// The refusal of a listed spectrum that the raw file does not hold.
inline constexpr std::string_view kSpectrumOutsideRaw =
    "Spectrum in list outside 1 to NSP1 of raw file (KRFpopulate_spectra)";

/// The detector rows of the listed spectra, spectrum after spectrum in list order, into `rows`
/// (released first). A spectrum the object does not hold, a negative detector count or detector
/// positions outside `det_no` are refused with a message and leave `rows` unallocated.
void KRFgetdets_spectra(const KRTspectra& s, std::span<const std::int32_t> list, PlainArray<std::int32_t, 1>& rows,
                        KRTstatus& status);

/// Fills the object from the raw file's NDET, NSP1 and SPEC for the listed spectrum numbers (as
/// the instrument passes them: distinct and ascending), and gives the raw file's detector indices
/// of those spectra, spectrum after spectrum, in `detectors` (row k of the detector is the k-th of
/// them, so det_no(k) = k). The object is marked valid; its entry name stays and no check runs.
/// A list entry outside 1 to NSP1 and a SPEC entry above NSP1 are refused; on any error the object
/// is left as it was and `detectors` unallocated. An empty list gives an empty table.
void KRFpopulate_spectra(KRTspectra& s, KRTraw_file& raw, std::span<const std::int32_t> list,
                         PlainArray<std::int32_t, 1>& detectors, KRTstatus& status);

/// spec_no, ndet, det_index and det_no of the same lengths and equal element by element; the lookup
/// tables are not compared.
bool KRFequal_spectra(const KRTspectra& a, const KRTspectra& b);
/// Every spectrum of a is held by b and made of detectors with the same detector numbers, in the
/// same order (detnum_a and detnum_b give one number per detector row). A table whose arrays do not
/// fit together, or a detector row beyond its list of numbers, answers false.
bool KRFcommensurate_spectra(const KRTspectra& a, std::span<const std::int32_t> detnum_a, const KRTspectra& b,
                             std::span<const std::int32_t> detnum_b);

}  // namespace vx
