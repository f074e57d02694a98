// The one place that includes the host's MEX interface: GNU Octave's mex.h in the MEX build, the
// in-process stand-in in the C++ tests. Everything else includes this header.
#pragma once

#include <mex.h>

#include <cstdint>

namespace vx {
/// A MATLAB array handle of the host.
using MxArray = mxArray;
}  // namespace vx
