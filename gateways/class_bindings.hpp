// The four binding routines of every class, under the names the gateways of other classes call
// (`KRBgetObjectFromBinding_fileio` reads the file argument of every read and write).
#pragma once

#include "core/base.hpp"
#include "core/options.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/dataset_3d.hpp"
#include "datasets/dataset_4d.hpp"
#include "datasets/datum.hpp"
#include "datasets/datum_array.hpp"
#include "files/data_source.hpp"
#include "files/fileio.hpp"
#include "files/groups.hpp"
#include "files/search_paths.hpp"
#include "gateways/frame.hpp"
#include "rawdata/raw_file.hpp"

namespace vx {

VX_BINDING_ROUTINES(base, KRTbase)
VX_BINDING_ROUTINES(options, KRToptions)
VX_BINDING_ROUTINES(fileio, KRTfileio)
VX_BINDING_ROUTINES(raw_file, KRTraw_file)
VX_BINDING_ROUTINES(groups, KRTgroups)
VX_BINDING_ROUTINES(group, KRTgroup)
VX_BINDING_ROUTINES(data_source, KRTdata_source)
VX_BINDING_ROUTINES(path, KRTpath)
VX_BINDING_ROUTINES(datum, KRTdatum)
VX_BINDING_ROUTINES(datum_array, KRTdatum_array)
VX_BINDING_ROUTINES(axis, KRTaxis)
VX_BINDING_ROUTINES(dataset_1d, KRTdataset_1d)
VX_BINDING_ROUTINES(dataset_2d, KRTdataset_2d)
VX_BINDING_ROUTINES(dataset_3d, KRTdataset_3d)
VX_BINDING_ROUTINES(dataset_4d, KRTdataset_4d)

}  // namespace vx
