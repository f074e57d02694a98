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
      field("base", &KRTdataset_4d::base), field("title", &KRTdataset_4d::title),
      field("signal", &KRTdataset_4d::signal), field("error", &KRTdataset_4d::error),
      field("s_axis", &KRTdataset_4d::s_axis), field("x1", &KRTdataset_4d::x1),
      field("x1_axis", &KRTdataset_4d::x1_axis), field("x1_distribution", &KRTdataset_4d::x1_distribution),
      field("x2", &KRTdataset_4d::x2), field("x2_axis", &KRTdataset_4d::x2_axis),
      field("x2_distribution", &KRTdataset_4d::x2_distribution), field("x3", &KRTdataset_4d::x3),
      field("x3_axis", &KRTdataset_4d::x3_axis), field("x3_distribution", &KRTdataset_4d::x3_distribution),
      field("x4", &KRTdataset_4d::x4), field("x4_axis", &KRTdataset_4d::x4_axis),
      field("x4_distribution", &KRTdataset_4d::x4_distribution));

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
