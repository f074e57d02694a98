// Rebunching: every n neighbouring bins (histograms) or points (point data) along one axis become
// one, with a last, partial bunch for what is left; no interpolation.
//
// The public kernels size their outputs with a counting call of their core, allocate them in
// MATLAB-backed storage and fill them with a second call. A core called with nout = 0 only sets
// nout from the extent of its values; called with that nout and all arrays, it fills the outputs.
#pragma once

#include <cstdint>

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// Number of bunches of n out of count elements: (count - 1) / n + 1, and 0 for no elements.
std::int32_t rebunch_count(Index count, std::int32_t n);

/// Joins every n bins of one histogram; xout gets nout + 1 boundaries, yout and eout nout values.
void KRFrebunch_1d_hist(Vec<const double> xin, Vec<const double> yin, Vec<const double> ein,
                        PtrArray<double, 1>& xout, PtrArray<double, 1>& yout, PtrArray<double, 1>& eout,
                        bool distribution, std::int32_t n, KRTstatus& status);
/// Joins every n points of one set of point data into their means.
void KRFrebunch_1d_points(Vec<const double> xin, Vec<const double> yin, Vec<const double> ein,
                          PtrArray<double, 1>& xout, PtrArray<double, 1>& yout, PtrArray<double, 1>& eout,
                          std::int32_t n, KRTstatus& status);
/// Two-dimensional data, histogram along x (the first dimension): every spectrum bunched alike.
void KRFrebunch_2d_hist_x(Vec<const double> xin, Mat<const double> s, Mat<const double> e,
                          PtrArray<double, 1>& xout, PtrArray<double, 2>& sout, PtrArray<double, 2>& eout,
                          bool distribution, std::int32_t n, KRTstatus& status);
/// Two-dimensional data, histogram along y (the second dimension); xout receives the new y boundaries.
void KRFrebunch_2d_hist_y(Vec<const double> xin, Mat<const double> s, Mat<const double> e,
                          PtrArray<double, 1>& xout, PtrArray<double, 2>& sout, PtrArray<double, 2>& eout,
                          bool distribution, std::int32_t n, KRTstatus& status);
/// Two-dimensional data, points along x.
void KRFrebunch_2d_points_x(Vec<const double> xin, Mat<const double> s, Mat<const double> e,
                            PtrArray<double, 1>& xout, PtrArray<double, 2>& sout, PtrArray<double, 2>& eout,
                            std::int32_t n, KRTstatus& status);
/// Two-dimensional data, points along y; xout receives the new y points.
void KRFrebunch_2d_points_y(Vec<const double> xin, Mat<const double> s, Mat<const double> e,
                            PtrArray<double, 1>& xout, PtrArray<double, 2>& sout, PtrArray<double, 2>& eout,
                            std::int32_t n, KRTstatus& status);
/// Bunches nx along x, then ny along y; each axis histogram or points as its flag says.
void KRFrebunch_2d_xy(Vec<const double> x, Vec<const double> y, Mat<const double> s, Mat<const double> e,
                      PtrArray<double, 1>& xout, PtrArray<double, 1>& yout, PtrArray<double, 2>& sout,
                      PtrArray<double, 2>& eout, bool x_distribution, bool y_distribution, bool x_histogram,
                      bool y_histogram, std::int32_t nx, std::int32_t ny, KRTstatus& status);

// Cores. A filling call whose arrays do not have the sizes of the counting call writes nothing.
void KRFrebunch_1d_hist_core(std::int32_t n, std::int32_t& nout, Vec<const double> yin, Vec<const double> xin,
                             Vec<const double> ein, Vec<double> xout, Vec<double> yout, Vec<double> eout,
                             bool distribution);
void KRFrebunch_1d_points_core(std::int32_t n, std::int32_t& nout, Vec<const double> yin, Vec<const double> xin,
                               Vec<const double> ein, Vec<double> yout, Vec<double> xout, Vec<double> eout);
void KRFrebunch_2d_hist_x_core(std::int32_t n, std::int32_t& nout, Mat<const double> s, Vec<const double> xin,
                               Mat<const double> e, Vec<double> xout, Mat<double> sout, Mat<double> eout,
                               bool distribution);
void KRFrebunch_2d_hist_y_core(std::int32_t n, std::int32_t& nout, Mat<const double> s, Vec<const double> xin,
                               Mat<const double> e, Vec<double> xout, Mat<double> sout, Mat<double> eout,
                               bool distribution);
void KRFrebunch_2d_points_x_core(std::int32_t n, std::int32_t& nout, Mat<const double> s, Vec<const double> xin,
                                 Mat<const double> e, Mat<double> sout, Vec<double> xout, Mat<double> eout);
void KRFrebunch_2d_points_y_core(std::int32_t n, std::int32_t& nout, Mat<const double> s, Vec<const double> xin,
                                 Mat<const double> e, Mat<double> sout, Vec<double> xout, Mat<double> eout);

}  // namespace vx
