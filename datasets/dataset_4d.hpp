// A signal with its errors on a grid of four axes x1..x4, a signal axis and a one-line title. The
// class tests nothing: any shapes, and absent arrays, are accepted.
#pragma once

#include <string_view>

#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "datasets/axis.hpp"

namespace vx {

struct KRTdataset_4d {
  static constexpr std::string_view class_name = "KRTdataset_4d";

  KRTbase base;
  Text256 title = "title";
  PtrArray<double, 4> signal;  // extents N1..N4
  PtrArray<double, 4> error;
  KRTaxis s_axis;
  PtrArray<double, 1> x1;
  KRTaxis x1_axis;
  bool x1_distribution = false;
  PtrArray<double, 1> x2;
  KRTaxis x2_axis;
  bool x2_distribution = false;
  PtrArray<double, 1> x3;
  KRTaxis x3_axis;
  bool x3_distribution = false;
  PtrArray<double, 1> x4;
  KRTaxis x4_axis;
  bool x4_distribution = false;

  static constexpr auto fields = field_list(
      field("base", &KRTdataset_4d::base).evident(), field("title", &KRTdataset_4d::title).evident(),
      field("signal", &KRTdataset_4d::signal)
          .holds("n1 by n2 by n3 by n4: signal(i, j, k, l) is bin (or point) i of x1, j of x2, k of x3 and l of x4; "
                 "the check tests no shape, every dataset passes it"),
      field("error", &KRTdataset_4d::error)
          .holds("the error of each signal value, one standard deviation, meant to be of the signal's shape"),
      field("s_axis", &KRTdataset_4d::s_axis)
          .holds("the caption, units and unit code of the signal; carried with the object, no computation reads it"),
      field("x1", &KRTdataset_4d::x1).holds("n1 + 1 bin boundaries (histogram data along x1) or n1 points"),
      field("x1_axis", &KRTdataset_4d::x1_axis)
          .holds("the caption, units and unit code of x1; carried with the object, no computation reads it"),
      field("x1_distribution", &KRTdataset_4d::x1_distribution)
          .holds("true when the signal is per unit of x1; carried with the object, no computation reads it"),
      field("x2", &KRTdataset_4d::x2).holds("n2 + 1 bin boundaries (histogram data along x2) or n2 points"),
      field("x2_axis", &KRTdataset_4d::x2_axis)
          .holds("the caption, units and unit code of x2; carried with the object, no computation reads it"),
      field("x2_distribution", &KRTdataset_4d::x2_distribution)
          .holds("true when the signal is per unit of x2; carried with the object, no computation reads it"),
      field("x3", &KRTdataset_4d::x3).holds("n3 + 1 bin boundaries (histogram data along x3) or n3 points"),
      field("x3_axis", &KRTdataset_4d::x3_axis)
          .holds("the caption, units and unit code of x3; carried with the object, no computation reads it"),
      field("x3_distribution", &KRTdataset_4d::x3_distribution)
          .holds("true when the signal is per unit of x3; carried with the object, no computation reads it"),
      field("x4", &KRTdataset_4d::x4).holds("n4 + 1 bin boundaries (histogram data along x4) or n4 points"),
      field("x4_axis", &KRTdataset_4d::x4_axis)
          .holds("the caption, units and unit code of x4; carried with the object, no computation reads it"),
      field("x4_distribution", &KRTdataset_4d::x4_distribution)
          .holds("true when the signal is per unit of x4; carried with the object, no computation reads it"));

  // No check member: every dataset passes.
  void after_destroy() {
    title = "title";
    x1_distribution = x2_distribution = x3_distribution = x4_distribution = false;
  }
  // A set from a reference takes an absent array of it as an empty one; the create starts from
  // the default object, valid even when an axis is refused (the error then stops the set).
  static constexpr ClassFlags flags{
      .reference_absent_as_empty = true,
      .create_resets = true,
      .create_valid_on_refusal = true,
  };
};

}  // namespace vx
