// Declarations of the gateway routines of every class, named as the operations they serve.
#pragma once

#include "binding/entry.hpp"

namespace vx {

#define VX_GATEWAY(name) void name(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& status)

VX_GATEWAY(KRTbase_create);
VX_GATEWAY(KRTbase_display);
VX_GATEWAY(KRTbase_check);
VX_GATEWAY(KRTbase_read);
VX_GATEWAY(KRTbase_write);

VX_GATEWAY(KRToptions_create);
VX_GATEWAY(KRToptions_display);
VX_GATEWAY(KRToptions_check);
VX_GATEWAY(KRToptions_read);
VX_GATEWAY(KRToptions_write);

VX_GATEWAY(KRTfileio_create);
VX_GATEWAY(KRTfileio_display);
VX_GATEWAY(KRTfileio_check);
VX_GATEWAY(KRTfileio_open);
VX_GATEWAY(KRTfileio_close);

#undef VX_GATEWAY

}  // namespace vx
