// A signal with its errors on a grid of three axes x, y and z, a signal axis and title lines. Each
// axis is histogram data (one boundary more than the signal's extent) or point data on its own.
#pragma once

#include <optional>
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
      field("base", &KRTdataset_3d::base), field("title", &KRTdataset_3d::title),
      field("signal", &KRTdataset_3d::signal), field("error", &KRTdataset_3d::error),
      field("s_axis", &KRTdataset_3d::s_axis), field("x", &KRTdataset_3d::x), field("x_axis", &KRTdataset_3d::x_axis),
      field("x_distribution", &KRTdataset_3d::x_distribution), field("y", &KRTdataset_3d::y),
      field("y_axis", &KRTdataset_3d::y_axis), field("y_distribution", &KRTdataset_3d::y_distribution),
      field("z", &KRTdataset_3d::z), field("z_axis", &KRTdataset_3d::z_axis),
      field("z_distribution", &KRTdataset_3d::z_distribution));

  /// Arrays and title present; then at least one signal value, errors of the signal's extents, and
  /// each axis as long as its extent or one longer.
  void check(KRTstatus& status) const;
  void after_destroy() { x_distribution = y_distribution = z_distribution = false; }
};

/// The class check; true when the status then holds an error.
bool KRFcheck_dataset_3d(const KRTdataset_3d& d, KRTstatus& status);
/// Releases the arrays, title and captions and clears the valid flag and the distribution flags.
void KRFdestroy_dataset_3d(KRTdataset_3d& d, KRTstatus& status);

/// Fields of `KRFset_dataset_3d`; an absent one is left alone.
struct Dataset3dFields {
  const TextLines* title = nullptr;
  const Grid<const double, 3>* signal = nullptr;
  const Grid<const double, 3>* error = nullptr;
  const KRTaxis* s_axis = nullptr;
  const Grid<const double, 1>* x = nullptr;
  const KRTaxis* x_axis = nullptr;
  std::optional<bool> x_distribution;
  const Grid<const double, 1>* y = nullptr;
  const KRTaxis* y_axis = nullptr;
  std::optional<bool> y_distribution;
  const Grid<const double, 1>* z = nullptr;
  const KRTaxis* z_axis = nullptr;
  std::optional<bool> z_distribution;
};

/// With a reference (which must be valid) the dataset becomes valid and takes all its fields first,
/// an absent title or array as an empty one; without one the dataset must be valid. Then each field
/// given replaces the dataset's, and the check runs. Nothing changes when the status already holds
/// an error.
void KRFset_dataset_3d(KRTdataset_3d& d, KRTstatus& status, const Dataset3dFields& fields = {},
                       const KRTdataset_3d* reference = nullptr);
/// A dataset from all its fields, marked valid even when an axis is not (the error then stops the set).
void KRFcreate_dataset_3d(KRTdataset_3d& d, const TextLines& title, Grid<const double, 3> signal,
                          Grid<const double, 3> error, const KRTaxis& s_axis, Grid<const double, 1> x,
                          const KRTaxis& x_axis, bool x_distribution, Grid<const double, 1> y, const KRTaxis& y_axis,
                          bool y_distribution, Grid<const double, 1> z, const KRTaxis& z_axis, bool z_distribution,
                          KRTstatus& status);

}  // namespace vx
