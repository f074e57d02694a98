// The bridge of a data object: its workspace-to-spectrum and spectrum-to-workspace tables, built in
// one step from a map and a mask before any spectrum is read.
#pragma once

#include <string_view>

#include "binding/field_args.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "mapping/sw_bridge.hpp"
#include "mapping/ws_bridge.hpp"

namespace vx {

struct KRTbridge {
  static constexpr std::string_view class_name = "KRTbridge";

  KRTbase base;
  KRTws_bridge ws_bridge;
  KRTsw_bridge sw_bridge;

  static constexpr auto fields = field_list(
      field("base", &KRTbridge::base).evident(),
      field("ws_bridge", &KRTbridge::ws_bridge)
          .holds("the workspace-to-spectrum part: the spectra of each workspace, and which of them are masked"),
      field("sw_bridge", &KRTbridge::sw_bridge)
          .holds("the spectrum-to-workspace part: the workspaces of each spectrum; the check runs the checks of "
                 "both parts"));

  /// Both parts' checks, valid or not.
  void check(KRTstatus& status) const;
};

/// The refusal of a map whose workspaces' runs do not lie inside its spectrum list.
inline constexpr std::string_view kMapRunsOutside =
    "Workspace runs of map lie outside its spec_no (KRFpopulate_bridge)";

/// The ws_bridge parts equal (`KRFequal_ws_bridge`); the sw_bridge and base parts are not compared.
bool KRFequal_bridge(const KRTbridge& a, const KRTbridge& b);
/// Both parts from the map and the mask: every position of the map that holds a masked spectrum
/// flagged (a sorted lookup of the mask), the spectrum-to-workspace part from the positions. A map
/// whose runs do not lie inside its spec_no is refused and the bridge left as it was. Marked valid
/// otherwise, even when a part's check adds an error.
void KRFpopulate_bridge(KRTbridge& b, const KRTmap& map, const KRTmask& mask, KRTstatus& status);

}  // namespace vx
