// Fixtures of the data-object arithmetic: small labelled datasets over two x bins, data objects whose
// workspace and bridge tell them apart, what of those a result took, and the default result.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "dataset_2d/support_2d.hpp"
#include "mapping/bridge.hpp"
#include "mapping/mapping_support.hpp"
#include "runfile/data.hpp"

namespace vx::test::data_arith {

/// The x bin boundaries of every operand: two bins.
inline const Doubles kX{0, 1, 2};

/// A valid dataset over kX (time-of-flight, counts, spectra as `labelled` makes them) of the rows at
/// the y values (point data along y), every error `error`, titled `title`.
inline KRTdataset_2d rows_at(const Doubles& y, const Rows& signal, double error, const char* title,
                             const Doubles& x = kX) {
  Rows errors;
  for (const Doubles& r : signal) errors.emplace_back(r.size(), error);
  KRTdataset_2d d = labelled(x, y, signal, errors);
  d.title = lines_of({title});
  return d;
}

/// A valid data object holding copies of the datasets, with three workspaces numbered from
/// `first_work`, each fed by the spectrum of its own number: no two objects built from different
/// numbers share a workspace or bridge.
inline KRTdata data_with(const std::vector<KRTdataset_2d>& datasets, std::int32_t first_work) {
  KRTstatus s;
  KRTdata d;
  if (!datasets.empty()) {
    KRFalloc(d.datasets, static_cast<std::int32_t>(datasets.size()), s);
    for (std::size_t i = 0; i < datasets.size(); ++i) KRFcopy(datasets[i], d.datasets.flat()[i], s);
  }
  const Ints numbers{first_work, first_work + 1, first_work + 2};
  KRFallocDims_ext_i1(d.workspace.work_no, static_cast<std::int32_t>(numbers.size()), s);
  std::copy(numbers.begin(), numbers.end(), d.workspace.work_no.flat().begin());
  KRFmark_valid(d.workspace);
  Groups groups;
  for (std::int32_t n : numbers) groups.push_back({n, {n}});
  KRFpopulate_bridge(d.bridge, map_of(groups), mask_of({0}), s);
  KRFmark_valid(d);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return d;
}

/// A result that already holds two datasets and a structure of its own (entry name "old").
inline KRTdata used_result() {
  KRTdata r = data_with({rows_at({1}, {{5, 5}}, 1, "old"), rows_at({1}, {{6, 6}}, 1, "old")}, 91);
  r.base.entry_name = "old";
  return r;
}

/// What a result takes from the operand lending it its structure: workspace numbers and both
/// bridge parts.
struct Structure {
  Ints work_no;
  WsArrays ws;
  SwArrays sw;
  friend bool operator==(const Structure&, const Structure&) = default;
};
[[maybe_unused]] inline void PrintTo(const Structure& s, std::ostream* os) {
  *os << "work_no " << ::testing::PrintToString(s.work_no) << " ws ";
  PrintTo(s.ws, os);
  *os << " sw ";
  PrintTo(s.sw, os);
}
inline Structure structure_of(const KRTdata& d) {
  return {ints_of(d.workspace.work_no), arrays_of(d.bridge.ws_bridge), arrays_of(d.bridge.sw_bridge)};
}

/// The default data object: not valid, entry name "unknown", no datasets, default workspace and
/// bridge holding no arrays.
inline ::testing::AssertionResult is_default(const KRTdata& d) {
  if (KRFvalid(d)) return ::testing::AssertionFailure() << "valid";
  if (d.base.entry_name.trimmed() != "unknown")
    return ::testing::AssertionFailure() << "entry name " << d.base.entry_name.trimmed();
  if (d.datasets.size() != 0) return ::testing::AssertionFailure() << d.datasets.size() << " datasets";
  if (KRFvalid(d.workspace) || d.workspace.work_no.associated())
    return ::testing::AssertionFailure() << "a workspace";
  if (KRFvalid(d.bridge) || d.bridge.ws_bridge.work_no.associated() || d.bridge.sw_bridge.spec_no.associated())
    return ::testing::AssertionFailure() << "a bridge";
  return ::testing::AssertionSuccess();
}

}  // namespace vx::test::data_arith
