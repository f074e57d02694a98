// The four binding routines of every class, under the names the gateways of other classes call
// (`KRBgetObjectFromBinding_fileio` reads the file argument of every read and write).
#pragma once

#include "core/base.hpp"
#include "core/options.hpp"
#include "datasets/axis.hpp"
#include "datasets/datum.hpp"
#include "datasets/datum_array.hpp"
#include "files/fileio.hpp"
#include "gateways/frame.hpp"

namespace vx {

VX_BINDING_ROUTINES(base, KRTbase)
VX_BINDING_ROUTINES(options, KRToptions)
VX_BINDING_ROUTINES(fileio, KRTfileio)
VX_BINDING_ROUTINES(datum, KRTdatum)
VX_BINDING_ROUTINES(datum_array, KRTdatum_array)
VX_BINDING_ROUTINES(axis, KRTaxis)

}  // namespace vx
