// Objects of the library's classes for the tests of entries written over: data objects of several
// datasets, and datasets, each value telling where it stands.
#pragma once

#include <cstdint>

#include "binding/class_template.hpp"
#include "datasets/dataset_support.hpp"
#include "runfile/data.hpp"

namespace vx::test {

/// A dataset of nx by ny values (nx + 1 boundaries along x) told from those of another `seed`.
inline KRTdataset_2d dataset_of(int nx, int ny, double seed, const Texts& title = {"title"}) {
  Doubles x, y;
  for (int i = 0; i <= nx; ++i) x.push_back(i);
  for (int j = 0; j < ny; ++j) y.push_back(seed + j);
  Rows signal(static_cast<std::size_t>(ny), Doubles(static_cast<std::size_t>(nx)));
  Rows error = signal;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      signal[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = seed * 100000 + j * 100 + i;
      error[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = seed + 0.5;
    }
  return dataset_2d_of(x, y, signal, error, {.title = title});
}

/// A data object of n datasets of 60 by 40 values, each told from the others and from those of
/// another `seed`.
inline KRTdata data_of(std::int32_t n, double seed) {
  KRTdata d;
  d.datasets.allocate({n});
  for (std::int32_t k = 0; k < n; ++k) d.datasets.flat()[static_cast<std::size_t>(k)] = dataset_of(60, 40, seed + k / 10.0);
  KRFmark_valid(d);
  return d;
}

}  // namespace vx::test
