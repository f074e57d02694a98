// Objects of the self-test class for its tests: a spectra table, small two-dimensional datasets and
// a full object with every field set, all in MATLAB-backed storage as the binding leaves them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/support.hpp"
#include "instrument/spectra.hpp"
#include "instrument/testclass.hpp"
#include "instrument_support.hpp"

namespace vx::test {


/// A MATLAB-backed copy of the values with the given extents, column by column.
inline PtrArray<std::int32_t, 1> int_vector(const Ints& v) {
  KRTstatus s;
  PtrArray<std::int32_t, 1> p;
  const Grid<const std::int32_t, 1> g(v.data(), {static_cast<Index>(v.size())});
  KRFset_integer(p, &g, s);
  return p;
}
inline PtrArray<std::int32_t, 2> int_matrix(Index rows, Index cols, const Ints& v) {
  KRTstatus s;
  PtrArray<std::int32_t, 2> p;
  const Grid<const std::int32_t, 2> g(v.data(), {rows, cols});
  KRFset_integer(p, &g, s);
  return p;
}
inline PtrArray<double, 1> real_vector(const Doubles& v) {
  KRTstatus s;
  PtrArray<double, 1> p;
  const Grid<const double, 1> g = grid_of(v);
  KRFset_real(p, &g, s);
  return p;
}

/// The spectra of two spectra, 2 and 3, fed by detector rows 1 and 2, 3; valid.
inline KRTspectra two_spectra() {
  KRTspectra s;
  s.spec_lookup = int_vector({0, 1, 2});
  s.spec_no = int_vector({2, 3});
  s.ndet = int_vector({1, 2});
  s.det_index = int_vector({1, 2});
  s.det_no = int_vector({1, 2, 3});
  s.base.valid = true;
  return s;
}

/// A valid dataset of two x bins and one row, its signal and error as given.
inline KRTdataset_2d small_dataset(const Doubles& signal, const Doubles& error) {
  KRTstatus s;
  KRTdataset_2d d;
  const Doubles x{0, 1, 2}, y{5};
  KRFcreatexyze_dataset_2d(d, grid_of(x), grid_of(y), Grid<const double, 2>(signal.data(), {2, 1}),
                           Grid<const double, 2>(error.data(), {2, 1}), s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return d;
}

/// A list of texts.
inline PlainArray<Text256, 1> texts(std::initializer_list<std::string> t) { return lines_of(t); }

/// A valid object with every field set; `scale` sets its numbers apart from another's.
inline KRTtestclass full_object(double scale = 1, const std::string& label = "left") {
  KRTtestclass o;
  o.base.entry_name = "full";
  o.base.valid = true;
  o.val = 1.5 * scale;
  o.nx = static_cast<std::int32_t>(3 * scale);
  o.val_static = {1 * scale, 2 * scale, 3 * scale};
  o.int_static = {1, 2, 3, static_cast<std::int32_t>(4 * scale)};
  o.val_array = real_vector({1 * scale, 2 * scale, 3 * scale});
  o.int_arr = int_matrix(3, 2, {1, 2, 3, 4, 5, static_cast<std::int32_t>(6 * scale)});
  o.spectra = two_spectra();
  o.xhist = false;
  o.label = label;
  o.cell_string = texts({"first", "second"});
  o.d2d.allocate({2});
  o.d2d(0) = small_dataset({1 * scale, 2 * scale}, {0.3, 0.4});
  o.d2d(1) = small_dataset({3 * scale, 4 * scale}, {0.5, 0.6});
  return o;
}

}  // namespace vx::test
