/*
 * Keeps a data object's parts consistent and gives other routines guarded access to them. Checking
 * and destruction pass through base, datasets, workspace and bridge in turn, all reporting into
 * one status. The lookups take numbers counted from 1, refuse those out of range with a message
 * naming the calling routine, and return null or an empty optional, so a caller must test the
 * result before using it.
 */
#include "runfile/data.hpp"

#include <algorithm>
#include <string>

#include "instrument/detector.hpp"

namespace vx {

void KRTdata::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  if (KRFvalid_array<KRTdataset_2d>(datasets.flat())) KRFcheck_array<KRTdataset_2d>(datasets.flat(), status);
  KRFcheck(workspace, status);
  KRFcheck(bridge, status);
}

void KRTdata::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  if (KRFvalid_array<KRTdataset_2d>(datasets.flat())) KRFdealloc(datasets, status);
  if (KRFvalid(workspace)) KRFdestroy(workspace, status);
  if (KRFvalid(bridge)) KRFdestroy(bridge, status);
  // The object's own valid mark goes last and unconditionally, so an object with only some valid
  // parts also ends up not valid.
  KRFclear_valid(*this);
}

void KRFrefuse_no_datasets_data(std::string_view routine, KRTstatus& status) {
  Refusals{.join = "("}(status, "there must be data in datasets element", routine);
}

const KRTdataset_2d* KRFdataset_data(const KRTdata& d, std::string_view routine, KRTstatus& status,
                                     std::int32_t k) {
  // An unallocated array has count 0, so no k passes and even the default k = 1 is refused.
  if (k >= 1 && k <= KRFcount_datasets_data(d)) return &d.datasets.flat()[static_cast<std::size_t>(k - 1)];
  KRFrefuse_no_datasets_data(routine, status);
  return nullptr;
}
KRTdataset_2d* KRFdataset_data(KRTdata& d, std::string_view routine, KRTstatus& status, std::int32_t k) {
  // as_const picks the const overload; without it this function would call itself forever. Casting
  // const away is sound because d came in non-const.
  return const_cast<KRTdataset_2d*>(KRFdataset_data(std::as_const(d), routine, status, k));
}

bool KRFproperly_rebinned_data(const KRTdata& d, std::string_view part, std::string_view routine,
                               KRTstatus& status) {
  if (KRFcount_datasets_data(d) <= 1) return true;
  Refusals{.severity = kFatal, .join = ",("}(status, std::string(part) + " datasets not properly rebinned", routine);
  return false;
}

std::optional<MonitorPath> KRFmonitor_path_data(const KRTdata& monitors, std::int32_t m, std::string_view routine,
                                                KRTstatus& status) {
  const auto refuse = [&](const std::string& text) {
    Refusals{}(status, text, routine);
    return std::nullopt;
  };
  const std::string workspace = "monitor workspace " + std::to_string(m);
  const Vec<const std::int32_t> good = monitors.workspace.effdet_index.good_index.vec();
  if (m < 1 || m > good.size())
    return refuse("monitor " + std::to_string(m) + " is not one of the " + std::to_string(good.size()) +
                  " monitor workspaces");
  // Index entries count from 1, with 0 marking a fully masked workspace. With good_index {1, 0,
  // 2}, monitor 3 has entry 2 and reads element 1 of L2 and delay_time, while monitor 2 is
  // refused.
  const std::int32_t entry = good[m - 1];
  if (entry == 0) return refuse(workspace + " has every spectrum masked, no flight path to it");
  const KRTdetector& eff = monitors.workspace.eff_det;
  // Both arrays are read at the same position, so the shorter one sets the limit.
  const Index held = std::min(eff.L2.size(), eff.delay_time.size());
  if (entry < 0 || entry > held)
    return refuse("the effective detector " + std::to_string(entry) + " of " + workspace + " is not among the " +
                  std::to_string(held) + " held");
  return MonitorPath{eff.L2(entry - 1), eff.delay_time(entry - 1)};
}

void KRFequal_bridge_data(const KRTdata& a, const KRTdata& b, bool& equal, KRTstatus& /*status*/) {
  equal = false;
  equal = KRFequal_bridge(a.bridge, b.bridge);
}

}  // namespace vx
