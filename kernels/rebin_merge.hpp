// Units conversion and rebinning of one histogram spectrum in a single walk over its bins.
//
// The result is that of `KRFunits_convert` followed by `KRFrebin_1d_hist` onto xout, to the bit:
// the same operations in the same order, without the converted spectrum being made: its
// boundaries and the densities of its bins are all that is kept. The converted boundaries of a
// spectrum run one way; when they fall they are walked from the end, as the conversion would have
// reversed them. The walk merges them with xout: after one search for the first overlapping pair
// of bins, no boundary is searched for.
#pragma once

#include <cstdint>
#include <vector>

#include "core/array.hpp"
#include "core/status.hpp"
#include "kernels/units.hpp"

namespace vx {

/// Converts the spectrum (boundaries xin, values s, errors e) with the range and parameters that
/// `KRFunits_get_len_arr` found and rebins it onto the increasing boundaries xout into sout and
/// eout. scratch holds the converted boundaries and the densities; it grows when it must, so that
/// one vector serves all the spectra of a call. The sizes and the conversion failures of
/// `KRFunits_convert` are reported with its messages; the outputs are then left as they were.
void KRFunits_rebin_1d_hist(Vec<const double> xin, Vec<const double> s, Vec<const double> e, std::int32_t emode,
                            double twotheta, double efix, bool distribution, const UnitsConversion& conversion,
                            Vec<const double> xout, Vec<double> sout, Vec<double> eout, std::vector<double>& scratch,
                            KRTstatus& status);

}  // namespace vx
