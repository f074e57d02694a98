/*
 * Checks that a map's workspace runs fit its spectrum list, and expands those runs into one work
 * number per spectrum position.
 */
#include "mapping/map.hpp"

#include <algorithm>

#include "binding/class_template.hpp"
#include "mapping/runs.hpp"

namespace vx {

bool KRFruns_inside_map(const KRTmap& m) {
  const auto& [work_no, total_spec, spec_ind, spec_no] = KRFget_ptr_fields(m);
  // `runs_inside` is not passed work_no, so its length is compared here.
  return runs_inside(total_spec, spec_ind, spec_no.size()) && work_no.size() == total_spec.size();
}

void KRFspectra_work_map(const KRTmap& m, PlainArray<std::int32_t, 1>& work) {
  const auto& [work_no, total_spec, spec_ind, spec_no] = KRFget_ptr_fields(m);
  work.allocate({static_cast<Index>(spec_no.size())});
  const std::span<std::int32_t> out = work.flat();
  // The shortest array bounds the loop, so unequal lengths cannot index past an end.
  const std::size_t n = std::min({work_no.size(), total_spec.size(), spec_ind.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const Run r = run_of(total_spec[i], spec_ind[i], out.size());
    // Where runs overlap, the later workspace's number overwrites the earlier one.
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(r.first), r.count, work_no[i]);
  }
}

}  // namespace vx
