// A signal with its errors on a grid of three axes x, y and z, a signal axis and title lines. Each
// axis is histogram data (one boundary more than the signal's extent) or point data on its own.
#pragma once

#include <string_view>

#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"

namespace vx {

struct KRTdataset_3d {
  static constexpr std::string_view class_name = "KRTdataset_3d";

  KRTbase base;
  TextLines title;
  PtrArray<double, 3> signal;  // extents nx, ny, nz
  PtrArray<double, 3> error;
  KRTaxis s_axis;
  PtrArray<double, 1> x;
  KRTaxis x_axis;
  bool x_distribution = false;
  PtrArray<double, 1> y;
  KRTaxis y_axis;
  bool y_distribution = false;
  PtrArray<double, 1> z;
  KRTaxis z_axis;
  bool z_distribution = false;

  static constexpr auto fields = field_list(
      field("base", &KRTdataset_3d::base).evident(),
      field("title", &KRTdataset_3d::title)
          .holds("the title lines; the check needs a title, if only {}: the [] of a new object fails it"),
      field("signal", &KRTdataset_3d::signal)
          .holds("nx by ny by nz: signal(i, j, k) is x bin (or x point) i, y bin j and z bin k; the check needs at "
                 "least one value"),
      field("error", &KRTdataset_3d::error)
          .holds("the error of each signal value, one standard deviation; the check needs the signal's nx by ny by "
                 "nz"),
      field("s_axis", &KRTdataset_3d::s_axis)
          .holds("the caption, units and unit code of the signal; carried with the object, no computation reads it"),
      field("x", &KRTdataset_3d::x)
          .holds("nx + 1 bin boundaries (histogram data along x) or nx points; the check refuses any other length"),
      field("x_axis", &KRTdataset_3d::x_axis)
          .holds("the caption, units and unit code of x; carried with the object, no computation reads it"),
      field("x_distribution", &KRTdataset_3d::x_distribution)
          .holds("true when the signal is per unit of x; carried with the object, no computation reads it"),
      field("y", &KRTdataset_3d::y)
          .holds("ny + 1 bin boundaries (histogram data along y) or ny points; the check refuses any other length"),
      field("y_axis", &KRTdataset_3d::y_axis)
          .holds("the caption, units and unit code of y; carried with the object, no computation reads it"),
      field("y_distribution", &KRTdataset_3d::y_distribution)
          .holds("true when the signal is per unit of y; carried with the object, no computation reads it"),
      field("z", &KRTdataset_3d::z)
          .holds("nz + 1 bin boundaries (histogram data along z) or nz points; the check refuses any other length"),
      field("z_axis", &KRTdataset_3d::z_axis)
          .holds("the caption, units and unit code of z; carried with the object, no computation reads it"),
      field("z_distribution", &KRTdataset_3d::z_distribution)
          .holds("true when the signal is per unit of z; carried with the object, no computation reads it"));

  /// Arrays and title present; then at least one signal value, errors of the signal's extents, and
  /// each axis as long as its extent or one longer.
  void check(KRTstatus& status) const;
  void after_destroy() { x_distribution = y_distribution = z_distribution = false; }
  // A set from a reference takes an absent title or array of it as an empty one; the create starts from
  // the default object, valid even when an axis is refused (the error then stops the set).
  static constexpr ClassFlags flags{
      .reference_absent_as_empty = true,
      .reference_checked_first = true,
      .create_resets = true,
      .create_valid_on_refusal = true,
  };
};

}  // namespace vx
