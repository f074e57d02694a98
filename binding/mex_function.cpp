// The MEX entry point of the library: every call from MATLAB arrives here.
#include "binding/entry.hpp"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vx::mex_entry(vx::kOperationTable, nlhs, plhs, nrhs, prhs);
}
