// The workspace-to-spectrum bridge: for every workspace of a data object the spectra summed into it
// and which of them are masked. Read to sum raw spectra into workspaces, to build effective
// detectors, to decide whether one grouping can be regrouped into another, and to turn a mask of
// workspaces into a mask of spectra.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "mapping/mask.hpp"

namespace vx {

/// The check's refusal of counts that do not add up to the spectrum list (its leading blank is printed).
inline constexpr std::string_view kWsBridgeTotals = " total_spec and spec_no arrays incompatible  (KRFcheck_ws_bridge)";

struct KRTws_bridge {
  static constexpr std::string_view class_name = "KRTws_bridge";
  /// Create keeps the base part: it is marked valid and set, not started from the default object.
  static constexpr ClassFlags flags{.create_resets = false};

  KRTbase base;
  PtrArray<std::int32_t, 1> work_no;           // number of the workspace at each position
  PtrArray<std::int32_t, 1> total_spec;        // spectrum positions of each workspace
  PtrArray<std::int32_t, 1> spec_ind;          // 1-based first position in spec_no of each workspace
  PtrArray<std::int32_t, 1> bad_spectra_flag;  // 1 where the spectrum at a position is masked
  PtrArray<std::int32_t, 1> spec_no;           // spectrum numbers, grouped by workspace

  static constexpr auto fields = field_list(
      field("base", &KRTws_bridge::base).evident(),
      field("work_no", &KRTws_bridge::work_no)
          .holds("the number of each workspace, as its map numbers it, in the map's order"),
      field("total_spec", &KRTws_bridge::total_spec)
          .holds("the number of spectra of each workspace, 0 or more; the check needs work_no, total_spec and "
                 "spec_ind of one length, and these counts to add up to the length of spec_no"),
      field("spec_ind", &KRTws_bridge::spec_ind)
          .holds("where each workspace's spectra begin in spec_no, counting from 1: workspace i holds positions "
                 "spec_ind(i) to spec_ind(i) + total_spec(i) - 1"),
      field("bad_spectra_flag", &KRTws_bridge::bad_spectra_flag)
          .holds("one per position of spec_no: 1 where the spectrum there is masked (left out of its workspace's "
                 "sum), 0 where it is good"),
      field("spec_no", &KRTws_bridge::spec_no)
          .holds("the spectrum numbers, masked ones included, in the order of the map the bridge was built from: "
                 "workspace after workspace from a map the library reads or makes, but as a map made by hand "
                 "holds them after a remap by one whose spec_ind does not ascend, its spec_ind and total_spec "
                 "kept too, so that workspace i still holds the positions from spec_ind(i) on; a spectrum may "
                 "stand in several workspaces"));

  /// work_no, total_spec and spec_ind of one length; the counts add up to the length of spec_no.
  /// Both tests run.
  void check(KRTstatus& status) const;
};

/// Whether every workspace's run lies inside spec_no and bad_spectra_flag is as long as spec_no
/// (what the routines below need of a bridge set from MATLAB; the check tests less).
bool KRFruns_inside_ws_bridge(const KRTws_bridge& w);

/// The spectrum numbers of workspace i (1-based), in position order, into `spectra` (allocated
/// afresh). False, with `spectra` empty, when i is no workspace or its run does not lie inside
/// spec_no.
bool KRFworkspace_spectra_ws_bridge(const KRTws_bridge& w, std::int32_t i, PlainArray<std::int32_t, 1>& spectra);
/// The unmasked spectra of workspace i and their positions (1-based) in spec_no, each output when
/// given (allocated afresh). False, with the outputs empty, as above or when a flag is missing.
bool KRFgood_spectra_ws_bridge(const KRTws_bridge& w, std::int32_t i, PlainArray<std::int32_t, 1>* spectra,
                               PlainArray<std::int32_t, 1>* positions);

/// For every spectrum number that some old workspace holds as its only spectrum, that workspace's
/// position (the last such workspace when several are); spectrum numbers are kept sorted, so any
/// numbers serve and nothing is sized by the largest.
class RemapIndex {
 public:
  RemapIndex() = default;
  explicit RemapIndex(std::vector<std::pair<std::int32_t, std::int32_t>> sorted) : entries_(std::move(sorted)) {}
  /// The old workspace position whose only spectrum is s; 0 when there is none.
  [[nodiscard]] std::int32_t position_of(std::int32_t spectrum) const;
  /// (spectrum, old position) pairs, ascending by spectrum.
  [[nodiscard]] std::span<const std::pair<std::int32_t, std::int32_t>> entries() const { return entries_; }
  /// The index as a table over spectrum numbers 1 to the largest old one: element s - 1 is
  /// position_of(s). Only for tables of a sensible size (tests, small runs).
  [[nodiscard]] std::vector<std::int32_t> dense(std::int32_t largest) const;

 private:
  std::vector<std::pair<std::int32_t, std::int32_t>> entries_;
};
/// The index by which data grouped by `old_bridge` can be regrouped into `new_bridge`: every
/// spectrum the new grouping uses (flagged or not) must be the only spectrum of some old workspace.
/// No index when one is not, or when either bridge's runs do not lie inside its spec_no.
std::optional<RemapIndex> KRFremap_index_ws_bridge(const KRTws_bridge& old_bridge, const KRTws_bridge& new_bridge);
/// True when both group the same spectra in the same way: equal lengths of total_spec, spec_ind,
/// bad_spectra_flag and spec_no, and equal total_spec, spec_ind and spec_no. work_no and the flag
/// values are not compared.
bool KRFequal_ws_bridge(const KRTws_bridge& a, const KRTws_bridge& b);
/// A mask of spectrum numbers from a mask of workspace numbers: the whole runs of the listed
/// workspaces in mask order. A listed number that is no position of the bridge or differs from the
/// number at that position leaves the output the default mask (not valid) and adds an error.
void KRFmask_workspaces_ws_bridge(const KRTws_bridge& w, const KRTmask& workspace_mask, KRTmask& spectrum_mask,
                                  KRTstatus& status);

}  // namespace vx
