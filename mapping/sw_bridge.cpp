/*
 * Regroups a map's positions, each a workspace number paired with a spectrum number, by spectrum,
 * and tests that such arrays agree in length. The builder ranks the positions, walks them in that
 * order and opens a group wherever the spectrum number changes. Groups gather in local vectors and
 * reach the object in one create call at the end.
 */
#include "mapping/sw_bridge.hpp"

#include <numeric>
#include <vector>

#include "binding/class_template.hpp"
#include "kernels/rank.hpp"

namespace vx {

namespace {

constexpr std::string_view kLengths = "spec_no, total_work and work_ind array lengths incompatible  (KRFcheck_sw_bridge)";
constexpr std::string_view kTotals = "total_work and work_no arrays incompatible  (KRFcheck_sw_bridge)";
constexpr std::string_view kListLengths =
    "Workspace and spectrum lists must be of the same length (KRFbuild_sw_bridge)";

}  // namespace

void KRTsw_bridge::check(KRTstatus& status) const {
  if (spec_no.size() != total_work.size() || spec_no.size() != work_ind.size())
    add_error(status, kLengths, kFacClass, 3);
  const std::span<const std::int32_t> counts = total_work.flat();
  // The 64-bit start value makes the whole sum 64-bit, so large counts cannot wrap.
  if (std::accumulate(counts.begin(), counts.end(), std::int64_t{0}) != work_no.size())
    add_error(status, kTotals, kFacClass, 3);
}

void KRFbuild_sw_bridge(KRTsw_bridge& s, std::span<const std::int32_t> work_of_position,
                        std::span<const std::int32_t> spec_no, KRTstatus& status) {
  if (work_of_position.size() != spec_no.size()) {
    add_error(status, kListLengths, kFacClass, 3);
    return;
  }
  const std::size_t n = spec_no.size();
  // The stable ranking keeps the occurrences of one spectrum in position order.
  std::vector<std::int32_t> rank(n);
  KRFrank_i1(Vec<const std::int32_t>(spec_no), Vec<std::int32_t>(rank));
  std::vector<std::int32_t> work_no(n);
  std::vector<std::int32_t> spectra, counts, firsts;
  for (std::size_t j = 0; j < n; ++j) {
    const auto p = static_cast<std::size_t>(rank[j] - 1);
    work_no[j] = work_of_position[p];
    // Ranking puts equal numbers side by side, so comparing with the last group suffices; j == 0
    // keeps back() off an empty vector. Spectra 5, 3, 5 in workspaces 1, 1, 2 give spectra 3, 5,
    // counts 1, 2, firsts 1, 2 and work_no 1, 1, 2.
    if (j == 0 || spec_no[p] != spectra.back()) {
      spectra.push_back(spec_no[p]);
      counts.push_back(0);
      firsts.push_back(static_cast<std::int32_t>(j + 1));
    }
    ++counts.back();
  }
  KRFcreate_fields(s,
                   Given<KRTsw_bridge>()
                       .with(&KRTsw_bridge::spec_no, spectra)
                       .with(&KRTsw_bridge::total_work, counts)
                       .with(&KRTsw_bridge::work_ind, firsts)
                       .with(&KRTsw_bridge::work_no, work_no),
                   status);
}

}  // namespace vx
