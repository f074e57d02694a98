// Analysis of one peak in point data: the highest point inside a search range, the peak's extent
// (a prominence test, then the tails while the signal still falls), a flat background from two
// windows beside it, the half-height centre and width, and the area and moments above background.
#pragma once

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// Results of `KRFget_moments`. The error members are always 0 (no error propagation).
struct PeakMoments {
  double area = 0;
  double bkgd = 0;      // background per unit of x
  double xmax = 0;      // x at the maximum
  double c_fwhh = 0;    // midpoint of the two half-height crossings
  double height = 0;    // maximum less background; written only on success
  double fwhh = 0;      // distance between the crossings
  double xmean = 0;
  double sigma = 0;
  double g1 = 0;        // third central moment per unit area
  double g2 = 0;        // fourth central moment per unit area
  double area_err = 0, bkgd_err = 0, xmean_err = 0, sigma_err = 0, g1_err = 0, g2_err = 0;
  double peak_lo = 0, peak_hi = 0;  // x at the ends of the peak
  double bkgd_lo = 0, bkgd_hi = 0;  // outer ends of the background windows
};

/// Finds and measures the peak between the search limits (x strictly increasing; prominence
/// factor f > 0). On failure an error is added and every result but the height is 0.
void KRFget_moments(Vec<const double> x, Vec<const double> signal, Vec<const double> error, double search_lo,
                    double search_hi, double factor, KRTstatus& status, PeakMoments& result);

}  // namespace vx
