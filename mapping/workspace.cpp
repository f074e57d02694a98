#include "mapping/workspace.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "binding/class_template.hpp"
#include "instrument/detector_builders.hpp"

namespace vx {

namespace {

constexpr std::string_view kIndexLengths = "good_index /total_index array lengths incompatible (KRFcheck_effdet_index)";
constexpr std::string_view kBridgeMisfit =
    "ws_bridge runs or flags do not fit its spec_no (KRFbuild_effdet_index)";
constexpr std::string_view kTooManyEntries =
    "More effective detectors than one array can hold (KRFbuild_effdet_index)";

/// How many effective detectors a workspace takes, by its masked spectra.
enum class Masking { kNone, kAll, kSome };

/// Workspace k (0-based) of a bridge whose runs and flags fit: a masked spectrum is any flag other
/// than 0, as the unmasked spectra are picked, so that both passes agree whatever the flags hold.
Masking masking_of(std::span<const std::int32_t> total_spec, std::span<const std::int32_t> spec_ind,
                   std::span<const std::int32_t> flags, std::size_t k) {
  const std::int32_t count = total_spec[k];
  if (count <= 0) return Masking::kNone;
  const auto first = flags.begin() + (spec_ind[k] - 1);
  const auto masked = std::count_if(first, first + count, [](std::int32_t f) { return f != 0; });
  if (masked == 0) return Masking::kNone;
  return masked == count ? Masking::kAll : Masking::kSome;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Checks and the standard routines

void KRTeffdet_index::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  if (good_index.size() != total_index.size()) add_error(status, kIndexLengths, kFacClass, 3);
}

void KRTworkspace::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  KRFcheck(effdet_index, status);
  KRFcheck(eff_det, status);
}

// ---------------------------------------------------------------------------------------------
// Create

// ---------------------------------------------------------------------------------------------
// Build and population

void KRFbuild_effdet_index(KRTeffdet_index& index, KRTdetector& eff_det, const KRTws_bridge& bridge,
                           const KRTspectra& spectra, const KRTdetector& detector, KRTstatus& status) {
  // A bridge set from MATLAB holds whatever it was given; nothing is sized from one that does not fit.
  if (!KRFruns_inside_ws_bridge(bridge)) return add_error(status, kBridgeMisfit, kFacClass, 3);
  const auto& [work_no, total_spec, spec_ind, flags, spec_no] = KRFget_ptr_fields(bridge);
  const std::size_t m = total_spec.size();

  // Number the entries first, so that everything is sized once.
  std::int64_t n_eff = 0;
  for (std::size_t k = 0; k < m; ++k) n_eff += masking_of(total_spec, spec_ind, flags, k) == Masking::kSome ? 2 : 1;
  if (n_eff > std::numeric_limits<std::int32_t>::max()) return add_error(status, kTooManyEntries, kFacClass, 3);
  const auto n = static_cast<std::int32_t>(n_eff);

  // Whatever the objects held is being replaced: neither is valid until the whole build succeeds.
  KRFclear_valid(index);
  KRFclear_valid(eff_det);
  KRFreallocDims_ext_i1(index.good_index, static_cast<std::int32_t>(m), false, status);
  KRFreallocDims_ext_i1(index.total_index, static_cast<std::int32_t>(m), false, status);
  if (index.good_index.size() != static_cast<Index>(m) || index.total_index.size() != static_cast<Index>(m)) return;
  const std::span<std::int32_t> good = index.good_index.flat(), total = index.total_index.flat();
  std::int32_t c = 1;
  for (std::size_t k = 0; k < m; ++k) {
    switch (masking_of(total_spec, spec_ind, flags, k)) {
      case Masking::kNone:
        good[k] = total[k] = c++;
        break;
      case Masking::kAll:
        good[k] = 0;
        total[k] = c++;
        break;
      case Masking::kSome:
        good[k] = c;
        total[k] = c + 1;
        c += 2;
        break;
    }
  }

  KRFresize_detector(eff_det, n, status);
  PlainArray<std::int32_t, 1> shape_types;
  PlainArray<double, 2> dimensions;
  alloc_plain_array(shape_types, {n}, status);
  alloc_plain_array(dimensions, {3, n}, status);
  if (failed(status)) return;  // also an error from before the call: nothing is built

  // Entries in the order they were numbered: a workspace's unmasked-spectra entry before its whole one.
  PlainArray<std::int32_t, 1> numbers, rows;
  std::int32_t entry = 1, solid_counter = 1, he3_counter = 1;
  const auto build_entry = [&] {
    KRFgetdets_spectra(spectra, numbers.flat(), rows, status);
    if (failed(status)) return false;
    KRFeffective_detector(rows.flat(), entry++, detector, eff_det, solid_counter, he3_counter, shape_types.flat(),
                          dimensions.grid(), status);
    return true;  // its errors stop the pass at the next lookup, or leave the last entry's detector not valid
  };
  for (std::size_t k = 0; k < m; ++k) {
    const auto workspace = static_cast<std::int32_t>(k + 1);
    // The runs were found to fit on entry, so both lookups succeed.
    if (good[k] != total[k] && good[k] != 0) {
      KRFgood_spectra_ws_bridge(bridge, workspace, &numbers, nullptr);
      if (!build_entry()) return;
    }
    KRFworkspace_spectra_ws_bridge(bridge, workspace, numbers);
    if (!build_entry()) return;
  }
  KRFfinish_effective_detector(eff_det, solid_counter - 1, he3_counter - 1, shape_types.flat(),
                               std::as_const(dimensions).grid(), status);
  if (!failed(status)) KRFmark_valid(index);
}

void KRFpopulate_workspace(KRTworkspace& w, const KRTws_bridge& bridge, const KRTspectra& spectra,
                           const KRTdetector& detector, KRTstatus& status) {
  KRFclear_valid(w);
  KRFbuild_effdet_index(w.effdet_index, w.eff_det, bridge, spectra, detector, status);
  if (failed(status)) return;
  KRFmark_valid(w);
  KRFset_fields(w, status, Given<KRTworkspace>().with(&KRTworkspace::work_no, bridge.work_no.flat()));
}

}  // namespace vx
