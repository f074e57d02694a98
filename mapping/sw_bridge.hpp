// The spectrum-to-workspace bridge: for every spectrum number that stands in some workspace, the
// workspaces that hold it. The inverse of the workspace-to-spectrum bridge, built with it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"

namespace vx {

struct KRTsw_bridge {
  static constexpr std::string_view class_name = "KRTsw_bridge";
  /// Create keeps the base part: it is marked valid and set, not started from the default object.
  static constexpr ClassFlags flags{.create_resets = false};

  KRTbase base;
  PtrArray<std::int32_t, 1> spec_no;     // distinct spectrum numbers, ascending
  PtrArray<std::int32_t, 1> total_work;  // workspace entries of each spectrum
  PtrArray<std::int32_t, 1> work_ind;    // 1-based first position in work_no of each spectrum
  PtrArray<std::int32_t, 1> work_no;     // workspace numbers, grouped by spectrum

  static constexpr auto fields = field_list(
      field("base", &KRTsw_bridge::base).evident(),
      field("spec_no", &KRTsw_bridge::spec_no)
          .holds("every spectrum number that stands in a workspace, once each, ascending (masked ones included)"),
      field("total_work", &KRTsw_bridge::total_work)
          .holds("the number of workspace entries of each spectrum of spec_no; the check needs spec_no, total_work "
                 "and work_ind of one length, and these counts to add up to the length of work_no"),
      field("work_ind", &KRTsw_bridge::work_ind)
          .holds("where each spectrum's workspaces begin in work_no, counting from 1"),
      field("work_no", &KRTsw_bridge::work_no)
          .holds("the workspace numbers, spectrum after spectrum in the order of spec_no, each spectrum's in the "
                 "map's order (a spectrum listed twice in a workspace gives its number twice)"));

  /// spec_no, total_work and work_ind of one length; the counts add up to the length of work_no.
  /// Both tests run.
  void check(KRTstatus& status) const;
};

/// Builds the object from a map's positions: `work_of_position` the workspace number and `spec_no`
/// the spectrum number of each position. One stable ranking by spectrum number, then linear passes:
/// every (spectrum, workspace) occurrence once, the workspaces of one spectrum in position order.
/// Lists of different lengths are refused and the object left as it was.
void KRFbuild_sw_bridge(KRTsw_bridge& s, std::span<const std::int32_t> work_of_position,
                        std::span<const std::int32_t> spec_no, KRTstatus& status);

}  // namespace vx
