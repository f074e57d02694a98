// The operations of KRTbase.
#include "gateways/gateways.hpp"

#include "gateways/frame.hpp"

namespace vx {

void KRTbase_create(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_create<KRTbase>>(nlhs, plhs, nrhs, prhs, s);
}
void KRTbase_display(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_display<KRTbase>>(nlhs, plhs, nrhs, prhs, s);
}
void KRTbase_check(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_check<KRTbase>>(nlhs, plhs, nrhs, prhs, s);
}
void KRTbase_read(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_file<KRTbase, false>>(nlhs, plhs, nrhs, prhs, s);
}
void KRTbase_write(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_file<KRTbase, true>>(nlhs, plhs, nrhs, prhs, s);
}

}  // namespace vx
