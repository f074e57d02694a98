// Shared helpers of the two-dimensional dataset tests: datasets from lists (x along the first
// dimension, one row per column of the storage), their arrays back as lists, and whether an array
// is the data of a MATLAB array.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/dataset_support.hpp"
#include "datasets/support.hpp"
#include "standin.hpp"

namespace vx::test {

/// A valid dataset from createxyze (title "title", blank axes of code "$"), the console left empty.
inline KRTdataset_2d dataset_of(const Doubles& x, const Doubles& y, const Rows& signal, const Rows& error) {
  KRTstatus s;
  KRTdataset_2d d;
  const Doubles fs = flat_of(signal), fe = flat_of(error);
  const Index nx = signal.empty() ? 0 : static_cast<Index>(signal.front().size());
  const Index ne = error.empty() ? 0 : static_cast<Index>(error.front().size());
  KRFcreatexyze_dataset_2d(d, grid_of(x), grid_of(y),
                           Grid<const double, 2>(fs.data(), {nx, static_cast<Index>(signal.size())}),
                           Grid<const double, 2>(fe.data(), {ne, static_cast<Index>(error.size())}), s);
  standin::take_output();
  return d;
}

/// A valid dataset under entry name "own", with two title lines and three axes told apart by their
/// codes and units.
inline KRTdataset_2d labelled(const Doubles& x, const Doubles& y, const Rows& signal, const Rows& error,
                              bool x_distribution = false, bool y_distribution = false) {
  return dataset_2d_of(x, y, signal, error,
                       {.title = {"run 7", "sample"},
                        .x_axis = axis_of("time-of-flight", "microseconds", "$t"),
                        .y_axis = axis_of("spectrum", "number", "$sp"),
                        .x_distribution = x_distribution,
                        .y_distribution = y_distribution});
}

/// Each value times f.
inline Doubles scaled(const Doubles& v, double f) {
  Doubles r;
  for (double e : v) r.push_back(e * f);
  return r;
}

/// Values along y: row j holds values(j) and f * values(j).
inline Rows across(const Doubles& values, double f) {
  Rows r;
  for (double v : values) r.push_back({v, f * v});
  return r;
}

/// Records of MATLAB-backed real arrays of ranks 1 and 2: unchanged when a routine allocated nothing.
inline std::size_t arrays_made() { return memory_registry_size<double, 1>() + memory_registry_size<double, 2>(); }

/// Row j (0-based) of an array as a list.
inline Doubles row_of(const PtrArray<double, 2>& a, Index j) {
  const Vec<double> c = a.column(j);
  Doubles r;
  for (Index i = 0; i < c.size(); ++i) r.push_back(c[i]);
  return r;
}

/// Every row of an array.
inline Rows rows_of(const PtrArray<double, 2>& a) {
  Rows r;
  for (Index j = 0; j < a.extent(1); ++j) r.push_back(row_of(a, j));
  return r;
}

/// A result that holds something already (entry name "old"), to show that a routine resets it.
inline KRTdataset_2d used_result() {
  KRTdataset_2d r = dataset_of({0, 1}, {0}, {{5}}, {{1}});
  r.base.entry_name = "old";
  return r;
}

}  // namespace vx::test
