/*
 * Finds a workspace's run of positions in spec_no and copies out its spectra, either all of them
 * or only those with a zero flag. Both lookups share one helper that vets the workspace number and
 * its run before spec_no is read, so they do not depend on an earlier check. The check itself
 * compares lengths and totals; whether the runs lie inside spec_no is a separate test.
 */
#include "mapping/ws_bridge.hpp"

#include <numeric>

#include "binding/class_template.hpp"
#include "mapping/runs.hpp"

namespace vx {

namespace {

constexpr std::string_view kLengths = "work_no, total_spec and spec_ind array lengths incompatible  (KRFcheck_ws_bridge)";

/// The run of workspace i (1-based) when i is a workspace whose run lies inside spec_no.
std::optional<Run> workspace_run(const KRTws_bridge& w, std::int32_t i) {
  const auto& [work_no, total_spec, spec_ind, flags, spec_no] = KRFget_ptr_fields(w);
  // Zero would pass the size comparison and then index before the first element, hence the lower
  // bound. The shorter array sets the upper one, as the two lengths may differ.
  if (i < 1 || static_cast<std::size_t>(i) > std::min(total_spec.size(), spec_ind.size())) return std::nullopt;
  const std::int32_t count = total_spec[static_cast<std::size_t>(i - 1)];
  const std::int32_t first = spec_ind[static_cast<std::size_t>(i - 1)];
  if (!run_fits(count, first, spec_no.size())) return std::nullopt;
  return run_of(count, first, spec_no.size());
}

}  // namespace

void KRTws_bridge::check(KRTstatus& status) const {
  if (work_no.size() != total_spec.size() || work_no.size() != spec_ind.size())
    add_error(status, kLengths, kFacClass, 3);
  const std::span<const std::int32_t> counts = total_spec.flat();
  if (std::accumulate(counts.begin(), counts.end(), std::int64_t{0}) != spec_no.size())
    add_error(status, kWsBridgeTotals, kFacClass, 3);
}

bool KRFruns_inside_ws_bridge(const KRTws_bridge& w) {
  const auto& [work_no, total_spec, spec_ind, flags, spec_no] = KRFget_ptr_fields(w);
  return work_no.size() == total_spec.size() && flags.size() == spec_no.size() &&
         runs_inside(total_spec, spec_ind, spec_no.size());
}

bool KRFworkspace_spectra_ws_bridge(const KRTws_bridge& w, std::int32_t i, PlainArray<std::int32_t, 1>& spectra) {
  const std::optional<Run> run = workspace_run(w, i);
  // Allocated before the failure return, so a refused lookup leaves an empty array, not earlier
  // contents.
  spectra.allocate({static_cast<Index>(run ? run->count : 0)});
  if (!run) return false;
  const std::span<const std::int32_t> spec_no = w.spec_no.flat();
  std::copy_n(spec_no.begin() + static_cast<std::ptrdiff_t>(run->first), run->count, spectra.flat().begin());
  return true;
}

bool KRFgood_spectra_ws_bridge(const KRTws_bridge& w, std::int32_t i, PlainArray<std::int32_t, 1>* spectra,
                               PlainArray<std::int32_t, 1>* positions) {
  std::optional<Run> run = workspace_run(w, i);
  const std::span<const std::int32_t> flags = w.bad_spectra_flag.flat();
  const std::span<const std::int32_t> spec_no = w.spec_no.flat();
  // The helper does not look at the flags, which may be fewer than the spectra; dropping the run
  // here empties the outputs and returns false.
  if (run && run->first + run->count > flags.size()) run.reset();
  std::size_t good = 0;
  if (run)
    good = static_cast<std::size_t>(std::count(flags.begin() + static_cast<std::ptrdiff_t>(run->first),
                                               flags.begin() + static_cast<std::ptrdiff_t>(run->first + run->count), 0));
  if (spectra != nullptr) spectra->allocate({static_cast<Index>(good)});
  if (positions != nullptr) positions->allocate({static_cast<Index>(good)});
  if (!run) return false;
  std::size_t k = 0;
  for (std::size_t p = run->first; p < run->first + run->count; ++p) {
    // The same zero test sized the outputs, so k stays below good. With spec_ind 3, total_spec 2
    // and flags 1, 0 in the run, p = 2 is skipped and p = 3 stores position 4.
    if (flags[p] != 0) continue;
    if (spectra != nullptr) spectra->flat()[k] = spec_no[p];
    if (positions != nullptr) positions->flat()[k] = static_cast<std::int32_t>(p + 1);
    ++k;
  }
  return true;
}

}  // namespace vx
