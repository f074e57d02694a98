#include "mapping/bridge.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "binding/class_template.hpp"

namespace vx {

namespace {

/// Whether the ascending list holds the value. The halvings take no branch: map positions come in
/// any order, and a mispredicted branch at every step would triple the search's cost.
bool holds(std::span<const std::int32_t> sorted, std::int32_t value) {
  if (sorted.empty()) return false;
  const std::int32_t* base = sorted.data();
  for (std::size_t n = sorted.size(); n > 1; n -= n / 2) base = base[n / 2] <= value ? base + n / 2 : base;
  return *base == value;
}

}  // namespace

void KRTbridge::check(KRTstatus& status) const {
  KRFcheck(ws_bridge, status);
  KRFcheck(sw_bridge, status);
}

bool KRFequal_bridge(const KRTbridge& a, const KRTbridge& b) { return KRFequal_ws_bridge(a.ws_bridge, b.ws_bridge); }

void KRFpopulate_bridge(KRTbridge& b, const KRTmap& map, const KRTmask& mask, KRTstatus& status) {
  if (!KRFruns_inside_map(map)) {
    add_error(status, kMapRunsOutside, kFacClass, 3);
    return;
  }
  const auto& [work_no, total_spec, spec_ind, spec_no] = KRFget_ptr_fields(map);

  // Every position holding a masked spectrum number is flagged, whatever the numbers' signs.
  const auto& [mask_array] = KRFget_ptr_fields(mask);
  std::vector<std::int32_t> masked(mask_array.begin(), mask_array.end());
  std::ranges::sort(masked);
  masked.erase(std::unique(masked.begin(), masked.end()), masked.end());
  std::vector<std::int32_t> flags(spec_no.size());
  std::ranges::transform(spec_no, flags.begin(), [&](std::int32_t s) { return holds(masked, s) ? 1 : 0; });
  KRFcreate_fields(b.ws_bridge,
                   Given<KRTws_bridge>()
                       .with(&KRTws_bridge::work_no, work_no)
                       .with(&KRTws_bridge::total_spec, total_spec)
                       .with(&KRTws_bridge::spec_ind, spec_ind)
                       .with(&KRTws_bridge::bad_spectra_flag, flags)
                       .with(&KRTws_bridge::spec_no, spec_no),
                   status);

  PlainArray<std::int32_t, 1> work_of_position;
  KRFspectra_work_map(map, work_of_position);
  KRFbuild_sw_bridge(b.sw_bridge, work_of_position.flat(), spec_no, status);
  KRFmark_valid(b);
}

}  // namespace vx
