// What one grouping says of another: the regrouping index, equality of two groupings, and a mask of
// workspaces turned into one of spectra. Bridges set from MATLAB hold whatever they were given, so
// spectrum numbers are sorted rather than used as table indices.
#include "mapping/ws_bridge.hpp"

#include <algorithm>
#include <limits>

#include "binding/class_template.hpp"
#include "mapping/runs.hpp"

namespace vx {

namespace {

constexpr std::string_view kNotAWorkspace =
    "Workspace in mask is not a workspace of the bridge (KRFmask_workspaces_ws_bridge)";
constexpr std::string_view kRunOutside =
    "Spectra of workspace in mask lie outside spec_no (KRFmask_workspaces_ws_bridge)";

using Pair = std::pair<std::int32_t, std::int32_t>;

/// Calls f(position, run) for every workspace (1-based position) of a bridge whose runs all lie
/// inside spec_no.
template <class F>
void for_each_run(const KRTws_bridge& w, F&& f) {
  const std::span<const std::int32_t> total_spec = w.total_spec.flat();
  const std::span<const std::int32_t> spec_ind = w.spec_ind.flat();
  for (std::size_t i = 0; i < total_spec.size(); ++i)
    f(static_cast<std::int32_t>(i + 1), run_of(total_spec[i], spec_ind[i], w.spec_no.flat().size()));
}

/// Whether every run lies inside spec_no (the flags are not read here).
bool runs_fit(const KRTws_bridge& w) {
  return runs_inside(w.total_spec.flat(), w.spec_ind.flat(), w.spec_no.flat().size());
}

/// The largest spectrum number; the smallest 32-bit integer for none.
std::int32_t largest(std::span<const std::int32_t> spec_no) {
  return spec_no.empty() ? std::numeric_limits<std::int32_t>::min() : *std::ranges::max_element(spec_no);
}

}  // namespace

std::int32_t RemapIndex::position_of(std::int32_t spectrum) const {
  const auto it = std::ranges::lower_bound(entries_, spectrum, {}, &Pair::first);
  return it != entries_.end() && it->first == spectrum ? it->second : 0;
}

std::vector<std::int32_t> RemapIndex::dense(std::int32_t largest_spectrum) const {
  std::vector<std::int32_t> table(static_cast<std::size_t>(std::max(largest_spectrum, 0)), 0);
  for (const auto& [s, n] : entries_)
    if (s >= 1 && s <= largest_spectrum) table[static_cast<std::size_t>(s - 1)] = n;
  return table;
}

std::optional<RemapIndex> KRFremap_index_ws_bridge(const KRTws_bridge& old_bridge, const KRTws_bridge& new_bridge) {
  if (!runs_fit(old_bridge) || !runs_fit(new_bridge)) return std::nullopt;
  const std::span<const std::int32_t> old_spec = old_bridge.spec_no.flat();
  const std::span<const std::int32_t> new_spec = new_bridge.spec_no.flat();
  // The whole of both lists counts here, positions no run reaches included.
  if (largest(old_spec) < largest(new_spec)) return std::nullopt;

  // The old single-spectrum workspaces; of several holding the same spectrum the last one counts.
  std::vector<Pair> singles;
  for_each_run(old_bridge, [&](std::int32_t n, Run r) {
    if (r.count == 1) singles.emplace_back(old_spec[r.first], n);
  });
  std::ranges::sort(singles);
  std::vector<Pair> index;
  index.reserve(singles.size());
  for (const Pair& p : singles) {
    if (!index.empty() && index.back().first == p.first)
      index.back().second = p.second;
    else
      index.push_back(p);
  }

  // Every spectrum the new grouping uses, flagged or not, must be one of them.
  std::vector<std::int32_t> used;
  for_each_run(new_bridge, [&](std::int32_t, Run r) {
    used.insert(used.end(), new_spec.begin() + static_cast<std::ptrdiff_t>(r.first),
                new_spec.begin() + static_cast<std::ptrdiff_t>(r.first + r.count));
  });
  std::ranges::sort(used);
  auto s = index.begin();
  for (const std::int32_t u : used) {
    while (s != index.end() && s->first < u) ++s;
    if (s == index.end() || s->first != u) return std::nullopt;
  }
  return RemapIndex(std::move(index));
}

bool KRFequal_ws_bridge(const KRTws_bridge& a, const KRTws_bridge& b) {
  if (a.total_spec.size() != b.total_spec.size() || a.spec_ind.size() != b.spec_ind.size() ||
      a.bad_spectra_flag.size() != b.bad_spectra_flag.size() || a.spec_no.size() != b.spec_no.size())
    return false;
  return std::ranges::equal(a.total_spec.flat(), b.total_spec.flat()) &&
         std::ranges::equal(a.spec_ind.flat(), b.spec_ind.flat()) &&
         std::ranges::equal(a.spec_no.flat(), b.spec_no.flat());
}

void KRFmask_workspaces_ws_bridge(const KRTws_bridge& w, const KRTmask& workspace_mask, KRTmask& spectrum_mask,
                                  KRTstatus& status) {
  KRFreset(spectrum_mask, status);
  const auto& [work_no, total_spec, spec_ind, flags, spec_no] = KRFget_ptr_fields(w);
  const std::size_t workspaces = std::min({work_no.size(), total_spec.size(), spec_ind.size()});
  std::vector<std::int32_t> spectra;
  const auto& [listed] = KRFget_ptr_fields(workspace_mask);
  for (const std::int32_t m : listed) {
    if (m < 1 || static_cast<std::size_t>(m) > workspaces || work_no[static_cast<std::size_t>(m - 1)] != m) {
      add_error(status, kNotAWorkspace, kFacClass, 3);
      return;
    }
    const std::size_t i = static_cast<std::size_t>(m - 1);
    if (!run_fits(total_spec[i], spec_ind[i], spec_no.size())) {
      add_error(status, kRunOutside, kFacClass, 3);
      return;
    }
    const Run r = run_of(total_spec[i], spec_ind[i], spec_no.size());
    spectra.insert(spectra.end(), spec_no.begin() + static_cast<std::ptrdiff_t>(r.first),
                   spec_no.begin() + static_cast<std::ptrdiff_t>(r.first + r.count));
  }
  KRFcreate_fields(spectrum_mask, Given<KRTmask>().with(&KRTmask::mask_array, spectra), status);
}

}  // namespace vx
