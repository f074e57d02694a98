// A signal with its errors on a grid of four axes x1..x4, a signal axis and a one-line title. The
// class tests nothing: any shapes, and absent arrays, are accepted.
#pragma once

#include <optional>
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
};

/// The class check, which tests nothing; true when the status holds an error.
bool KRFcheck_dataset_4d(const KRTdataset_4d& d, KRTstatus& status);
/// Releases the arrays and captions, gives back the title "title" and clears the valid flag and the
/// distribution flags.
void KRFdestroy_dataset_4d(KRTdataset_4d& d, KRTstatus& status);

/// Fields of `KRFset_dataset_4d`; an absent one is left alone.
struct Dataset4dFields {
  std::optional<std::string_view> title;  // cut to 256 characters or padded
  const Grid<const double, 4>* signal = nullptr;
  const Grid<const double, 4>* error = nullptr;
  const KRTaxis* s_axis = nullptr;
  const Grid<const double, 1>* x1 = nullptr;
  const KRTaxis* x1_axis = nullptr;
  std::optional<bool> x1_distribution;
  const Grid<const double, 1>* x2 = nullptr;
  const KRTaxis* x2_axis = nullptr;
  std::optional<bool> x2_distribution;
  const Grid<const double, 1>* x3 = nullptr;
  const KRTaxis* x3_axis = nullptr;
  std::optional<bool> x3_distribution;
  const Grid<const double, 1>* x4 = nullptr;
  const KRTaxis* x4_axis = nullptr;
  std::optional<bool> x4_distribution;
};

/// With a reference (which must be valid) the dataset becomes valid and takes all its fields first,
/// an absent array as an empty one; without one the dataset must be valid. Then each field given
/// replaces the dataset's. Nothing changes when the status already holds an error.
void KRFset_dataset_4d(KRTdataset_4d& d, KRTstatus& status, const Dataset4dFields& fields = {},
                       const KRTdataset_4d* reference = nullptr);
/// A dataset from all its fields, marked valid even when an axis is not (the error then stops the set).
void KRFcreate_dataset_4d(KRTdataset_4d& d, std::string_view title, Grid<const double, 4> signal,
                          Grid<const double, 4> error, const KRTaxis& s_axis, Grid<const double, 1> x1,
                          const KRTaxis& x1_axis, bool x1_distribution, Grid<const double, 1> x2,
                          const KRTaxis& x2_axis, bool x2_distribution, Grid<const double, 1> x3,
                          const KRTaxis& x3_axis, bool x3_distribution, Grid<const double, 1> x4,
                          const KRTaxis& x4_axis, bool x4_distribution, KRTstatus& status);

}  // namespace vx
