// The operations of KRToptions.
#include "gateways/gateways.hpp"

#include "core/options.hpp"
#include "gateways/frame.hpp"

namespace vx {

// The function named in the template argument does the work. This entry, like the four below, only
// fixes the class and passes MATLAB's argument lists and the status on unchanged.
void KRToptions_create(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_create<KRToptions>>(nlhs, plhs, nrhs, prhs, s);
}
void KRToptions_display(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_display<KRToptions>>(nlhs, plhs, nrhs, prhs, s);
}
void KRToptions_check(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_check<KRToptions>>(nlhs, plhs, nrhs, prhs, s);
}
// Reading and writing share gateway_file and differ only in its flag: false here, true in
// KRToptions_write.
void KRToptions_read(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_file<KRToptions, false>>(nlhs, plhs, nrhs, prhs, s);
}
void KRToptions_write(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& s) {
  run_gateway<gateway_file<KRToptions, true>>(nlhs, plhs, nrhs, prhs, s);
}

}  // namespace vx
