#include "mapping/map.hpp"

#include <algorithm>

#include "binding/class_template.hpp"
#include "mapping/runs.hpp"

namespace vx {

void KRFcopy_map(const KRTmap& source, KRTmap& copy, KRTstatus& status) { KRFcopy(source, copy, status); }

void KRFdestroy_map(KRTmap& m, KRTstatus& status) { KRFdestroy(m, status); }

void KRFread_nexus_map(KRTmap& m, std::string_view file_name, KRTstatus& status, std::string_view entry_name) {
  KRFread_nexus(m, file_name, status, entry_name);
}

void KRFcreate_map(KRTmap& m, std::span<const std::int32_t> work_no, std::span<const std::int32_t> total_spec,
                   std::span<const std::int32_t> spec_ind, std::span<const std::int32_t> spec_no, KRTstatus& status) {
  KRFmark_valid_map(m);
  KRFset_map(m, status,
             Given<KRTmap>()
                 .with(&KRTmap::work_no, work_no)
                 .with(&KRTmap::total_spec, total_spec)
                 .with(&KRTmap::spec_ind, spec_ind)
                 .with(&KRTmap::spec_no, spec_no));
}

bool KRFruns_inside_map(const KRTmap& m) {
  const auto& [work_no, total_spec, spec_ind, spec_no] = KRFget_ptr_map(m);
  return runs_inside(total_spec, spec_ind, spec_no.size()) && work_no.size() == total_spec.size();
}

void KRFspectra_work_map(const KRTmap& m, PlainArray<std::int32_t, 1>& work) {
  const auto& [work_no, total_spec, spec_ind, spec_no] = KRFget_ptr_map(m);
  work.allocate({static_cast<Index>(spec_no.size())});
  const std::span<std::int32_t> out = work.flat();
  const std::size_t n = std::min({work_no.size(), total_spec.size(), spec_ind.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const Run r = run_of(total_spec[i], spec_ind[i], out.size());
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(r.first), r.count, work_no[i]);
  }
}

}  // namespace vx
