// The MEX entry point of the library: every call from MATLAB arrives here.
#include "gateways/operation_table.hpp"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vx::mex_entry(vx::find_operation, nlhs, plhs, nrhs, prhs);
}
