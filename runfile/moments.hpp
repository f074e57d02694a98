// The shape of a set of peaks, one entry per peak: areas, the background under each, the maximum,
// the full width at half height and its centre, and the moments (mean, sigma, skewness and
// kurtosis) with their errors. A run's monitor peaks keep theirs here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "datasets/datum_array.hpp"

namespace vx {

struct KRTmoments {
  static constexpr std::string_view class_name = "KRTmoments";

  KRTbase base;
  KRTdatum_array area;
  PtrArray<double, 1> bkgd_xmean;  // the real arrays stay absent until set
  PtrArray<double, 1> bkgd_error;
  PtrArray<double, 1> xmax;
  PtrArray<double, 1> c_fwhh;
  PtrArray<double, 1> fwhh;
  KRTdatum_array xmean;  // for monitors: mean arrival times in microseconds
  KRTdatum_array sigma;
  KRTdatum_array g1;
  KRTdatum_array g2;

  static constexpr auto fields = field_list(
      field("base", &KRTmoments::base).evident(),
      field("area", &KRTmoments::area)
          .holds("the area of each peak above its background, with its error (0 from the peak search); element i "
                 "of every field is peak i, and nothing makes the fields' lengths agree"),
      field("bkgd_xmean", &KRTmoments::bkgd_xmean)
          .holds("the flat background level under each peak, per unit of x, from the windows either side of it"),
      field("bkgd_error", &KRTmoments::bkgd_error).holds("the error of each background level (0 from the peak search)"),
      field("xmax", &KRTmoments::xmax).holds("the x of each peak's highest point"),
      field("c_fwhh", &KRTmoments::c_fwhh)
          .holds("the centre of each peak's full width at half height: the midpoint of its two half-height "
                 "crossings"),
      field("fwhh", &KRTmoments::fwhh)
          .holds("the full width at half height of each peak: the distance between its two half-height crossings"),
      field("xmean", &KRTmoments::xmean)
          .holds("the mean x of each peak, with its error; of a run's monitors, the mean arrival time in "
                 "microseconds, which populate_dso and units read"),
      field("sigma", &KRTmoments::sigma)
          .holds("the standard deviation of each peak about its mean (the square root of its second central "
                 "moment per unit area), with its error"),
      field("g1", &KRTmoments::g1)
          .holds("the third central moment of each peak per unit area, with its error: not divided by a power of "
                 "sigma"),
      field("g2", &KRTmoments::g2)
          .holds("the fourth central moment of each peak per unit area, with its error: not divided by a power of "
                 "sigma"));

  /// The five datum arrays' checks, in field order; the real arrays are not looked at.
  void check(KRTstatus& status) const;
};

/// The incident energy (meV) from the mean times of peaks m1 and m2 (1-based) at d1 and d2 metres
/// from the moderator, with the "Incident Energy calculated = " line. A peak outside the list, or
/// an energy that is not finite, is an error and leaves ei as it was.
void KRFei_moments(const KRTmoments& m, std::array<std::int32_t, 2> monitors, double d1, double d2, double& ei,
                   KRTstatus& status);

}  // namespace vx
