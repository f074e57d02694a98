// Helpers the mapping tests share: maps from lists of workspaces, the arrays of maps and of both
// bridge parts as comparable values, and parts holding given arrays whether or not they pass their
// checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "console_lines.hpp"
#include "core/status.hpp"
#include "instrument/instrument_support.hpp"
#include "mapping/bridge.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "mapping/sw_bridge.hpp"
#include "mapping/ws_bridge.hpp"
#include "standin.hpp"

namespace vx::test {

/// One workspace of a map: its number and its spectra.
struct Group {
  std::int32_t work_no;
  Ints spectra;
};
using Groups = std::vector<Group>;

/// The four arrays of the map whose workspaces stand one after the other.
struct MapArrays {
  Ints work_no, total_spec, spec_ind, spec_no;
  friend bool operator==(const MapArrays&, const MapArrays&) = default;
};
[[maybe_unused]] inline void PrintTo(const MapArrays& a, std::ostream* os) {
  *os << ::testing::PrintToString(std::vector<Ints>{a.work_no, a.total_spec, a.spec_ind, a.spec_no});
}
inline MapArrays arrays_of(const KRTmap& m) {
  return {ints_of(m.work_no), ints_of(m.total_spec), ints_of(m.spec_ind), ints_of(m.spec_no)};
}
inline MapArrays map_arrays_of(const Groups& groups) {
  MapArrays a;
  for (const Group& g : groups) {
    a.work_no.push_back(g.work_no);
    a.total_spec.push_back(static_cast<std::int32_t>(g.spectra.size()));
    a.spec_ind.push_back(static_cast<std::int32_t>(a.spec_no.size() + 1));
    a.spec_no.insert(a.spec_no.end(), g.spectra.begin(), g.spectra.end());
  }
  return a;
}

/// Every field of a map, as a create takes them; the arrays must outlive the create.
inline Given<KRTmap> map_fields(const MapArrays& a) {
  Given<KRTmap> g;
  g.with(&KRTmap::work_no, a.work_no)
      .with(&KRTmap::total_spec, a.total_spec)
      .with(&KRTmap::spec_ind, a.spec_ind)
      .with(&KRTmap::spec_no, a.spec_no);
  return g;
}

/// A valid map of the workspaces.
inline KRTmap map_of(const Groups& groups) {
  const MapArrays a = map_arrays_of(groups);
  KRTstatus status;
  KRTmap m;
  KRFcreate_fields(m, map_fields(a), status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  return m;
}

/// A valid mask of the spectrum (or workspace) numbers.
inline KRTmask mask_of(const Ints& numbers) {
  KRTstatus status;
  KRTmask m;
  KRFcreate_fields(m, Given<KRTmask>().with(&KRTmask::mask_array, numbers), status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  return m;
}

/// The five arrays of a workspace-to-spectrum part, in field order.
struct WsArrays {
  Ints work_no, total_spec, spec_ind, bad_spectra_flag, spec_no;
  friend bool operator==(const WsArrays&, const WsArrays&) = default;
};
[[maybe_unused]] inline void PrintTo(const WsArrays& a, std::ostream* os) {
  *os << ::testing::PrintToString(
      std::vector<Ints>{a.work_no, a.total_spec, a.spec_ind, a.bad_spectra_flag, a.spec_no});
}
inline WsArrays arrays_of(const KRTws_bridge& w) {
  return {ints_of(w.work_no), ints_of(w.total_spec), ints_of(w.spec_ind), ints_of(w.bad_spectra_flag),
          ints_of(w.spec_no)};
}

/// The four arrays of a spectrum-to-workspace part, in field order.
struct SwArrays {
  Ints spec_no, total_work, work_ind, work_no;
  friend bool operator==(const SwArrays&, const SwArrays&) = default;
};
[[maybe_unused]] inline void PrintTo(const SwArrays& a, std::ostream* os) {
  *os << ::testing::PrintToString(std::vector<Ints>{a.spec_no, a.total_work, a.work_ind, a.work_no});
}
inline SwArrays arrays_of(const KRTsw_bridge& s) {
  return {ints_of(s.spec_no), ints_of(s.total_work), ints_of(s.work_ind), ints_of(s.work_no)};
}

/// Every field of either part, as a create takes them; the arrays must outlive the create.
inline Given<KRTws_bridge> ws_fields(const WsArrays& a) {
  Given<KRTws_bridge> g;
  g.with(&KRTws_bridge::work_no, a.work_no)
      .with(&KRTws_bridge::total_spec, a.total_spec)
      .with(&KRTws_bridge::spec_ind, a.spec_ind)
      .with(&KRTws_bridge::bad_spectra_flag, a.bad_spectra_flag)
      .with(&KRTws_bridge::spec_no, a.spec_no);
  return g;
}
inline Given<KRTsw_bridge> sw_fields(const SwArrays& a) {
  Given<KRTsw_bridge> g;
  g.with(&KRTsw_bridge::spec_no, a.spec_no)
      .with(&KRTsw_bridge::total_work, a.total_work)
      .with(&KRTsw_bridge::work_ind, a.work_ind)
      .with(&KRTsw_bridge::work_no, a.work_no);
  return g;
}

/// A valid part holding the arrays, whether or not they pass the check (its messages dropped).
inline KRTws_bridge ws_bridge_of(const WsArrays& a) {
  KRTstatus scratch;
  KRTws_bridge w;
  KRFcreate_fields(w, ws_fields(a), scratch);
  standin::take_output();
  return w;
}
inline KRTsw_bridge sw_bridge_of(const SwArrays& a) {
  KRTstatus scratch;
  KRTsw_bridge s;
  KRFcreate_fields(s, sw_fields(a), scratch);
  standin::take_output();
  return s;
}
/// The workspace-to-spectrum part of the workspaces, nothing masked.
inline KRTws_bridge ws_bridge_of(const Groups& groups) {
  const MapArrays m = map_arrays_of(groups);
  return ws_bridge_of(WsArrays{m.work_no, m.total_spec, m.spec_ind, Ints(m.spec_no.size(), 0), m.spec_no});
}

}  // namespace vx::test
