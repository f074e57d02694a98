// Output bin boundaries from a compact descriptor of ranges and steps.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// Turns xbounds into bin boundaries. xbounds is (XLO, XHI), taking the input boundaries xin
/// strictly between the limits, or (XLO1, DX1, XLO2, ..., DXr, XHI): a range with DX > 0 has bins
/// of width DX, with DX < 0 logarithmic bins each (1 - DX) times wider than the one before, with
/// DX = 0 or NaN the input boundaries; the last bin of a range closes at its upper limit.
/// Counting mode (xout absent) sets only nout; filling mode writes the boundaries into xout, and
/// zeros after them. nout is 0 after a failure.
void rebin_1d_hist_get_xarr(Vec<const double> xbounds, std::optional<Vec<const double>> xin, std::int32_t* nout,
                            std::optional<Vec<double>> xout, KRTstatus& status);

/// The abscissa of each of the n values along an axis: for histogram data (n + 1 boundaries) the bin
/// centres (b(i) + b(i + 1)) / 2, written into `centres`; for point data the axis itself.
Vec<const double> bin_abscissae(Vec<const double> axis, Index n, std::vector<double>& centres);

}  // namespace vx
