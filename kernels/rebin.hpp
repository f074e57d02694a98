// Rebinning of histograms onto new boundaries, each input bin taken as spread evenly over its
// width; and gathering of point data into bins.
//
// Output bins get the share of every input bin that falls inside them, errors in quadrature with
// the same shares; output bins that no input bin reaches are 0 with error 0. With distribution the
// values are per unit of the rebinned axis, otherwise counts per bin, and the outputs are of the
// same kind. Boundaries are expected increasing.
#pragma once

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// One histogram: n values on n + 1 boundaries xin onto the m + 1 boundaries xout.
void KRFrebin_1d_hist(Vec<const double> xin, Vec<const double> yin, Vec<const double> ein, Vec<const double> xout,
                      Vec<double> yout, Vec<double> eout, bool distribution, KRTstatus& status);

/// Every spectrum (column) of a two-dimensional histogram along its first dimension.
void KRFrebin_2d_hist(Vec<const double> xin, Mat<const double> s, Mat<const double> e, Vec<const double> xout,
                      Mat<double> sout, Mat<double> eout, bool distribution, KRTstatus& status);

/// Every row of a two-dimensional histogram along its second dimension (xin, xout along y).
void KRFrebin_2d_hist_y(Vec<const double> xin, Mat<const double> s, Mat<const double> e, Vec<const double> xout,
                        Mat<double> sout, Mat<double> eout, bool distribution, KRTstatus& status);

/// Mean abscissa, value and error of the points in each of the m bins bounded by xbin: bin 1
/// takes xbin(1) < x < xbin(2), bin l >= 2 takes xbin(l) <= x < xbin(l+1). A bin whose values
/// add up to exactly 0 gets value and error 0. xin must be increasing.
void KRFrebin_1d_points(Vec<const double> xbin, Vec<const double> xin, Vec<const double> yin, Vec<const double> ein,
                        Vec<double> xout, Vec<double> yout, Vec<double> eout, KRTstatus& status);

}  // namespace vx
