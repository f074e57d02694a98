// Every class of the library that MATLAB sees, with the families of operations it joins: its
// MATLAB-side class is written from this list, and its operations enter the operation table from it.
#pragma once

#include "core/base.hpp"
#include "core/options.hpp"
#include "core/record.hpp"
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
#include "files/string_list.hpp"
#include "gateways/registry.hpp"
#include "instrument/det_tables.hpp"
#include "instrument/detector.hpp"
#include "instrument/beam_parts.hpp"
#include "instrument/fermi_chopper.hpp"
#include "instrument/geometry.hpp"
#include "instrument/instrument.hpp"
#include "instrument/moderator.hpp"
#include "instrument/sample.hpp"
#include "instrument/orientation.hpp"
#include "instrument/shape.hpp"
#include "instrument/spectra.hpp"
#include "instrument/testclass.hpp"
#include "instrument/translation.hpp"
#include "instrument/user.hpp"
#include "mapping/bridge.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "mapping/sw_bridge.hpp"
#include "mapping/workspace.hpp"
#include "mapping/ws_bridge.hpp"
#include "rawdata/raw_file.hpp"
#include "runfile/data.hpp"
#include "runfile/moments.hpp"
#include "runfile/peaks.hpp"
#include "runfile/runfile.hpp"

namespace vx {

using LibraryClasses = TypeList<                                  //
    ClassEntry<KRTbase, Lifecycle, Stored>,                       //
    ClassEntry<KRToptions, Lifecycle, Stored>,                    //
    ClassEntry<KRTfileio, Lifecycle, Own>,                        //
    ClassEntry<KRTraw_file, Lifecycle, Own>,                      //
    ClassEntry<KRTgroups, Lifecycle>,                             //
    ClassEntry<KRTgroup, Lifecycle>,                              //
    ClassEntry<KRTstring_list, Lifecycle, Stored, Own>,           //
    ClassEntry<KRThistory, Lifecycle, Stored, Own>,               //
    ClassEntry<KRTdata_source, Lifecycle, Stored, Own>,           //
    ClassEntry<KRTpath, Lifecycle, Stored, Own>,                  //
    ClassEntry<KRTdatum, Lifecycle, Stored, Unary, Binary>,       //
    ClassEntry<KRTdatum_array, Lifecycle, Stored, Unary, Binary>, //
    ClassEntry<KRTaxis, Lifecycle, Own>,                          //
    ClassEntry<KRTdataset_1d, Lifecycle, Stored, Unary, Binary, Plain, Own>, //
    ClassEntry<KRTdataset_2d, Lifecycle, Stored, Unary, Binary, Plain, Along, Own>, //
    ClassEntry<KRTdataset_3d, Lifecycle, Stored>,                 //
    ClassEntry<KRTdataset_4d, Lifecycle, Stored>,                 //
    ClassEntry<KRTtranslation, Lifecycle, Stored>,                //
    ClassEntry<KRTorientation, Lifecycle, Stored>,                //
    ClassEntry<KRTspectra, Lifecycle, Stored, Own>,               //
    ClassEntry<KRTshape, Lifecycle, Stored>,                      //
    ClassEntry<KRTgeometry, Lifecycle, Stored>,                   //
    ClassEntry<KRTdet_he3, Lifecycle, Stored>,                    //
    ClassEntry<KRTdet_solid, Lifecycle, Stored>,                  //
    ClassEntry<KRTdetector, Lifecycle, Stored, Own>,              //
    ClassEntry<KRTuser, Lifecycle, Stored>,                       //
    ClassEntry<KRTlattice, Lifecycle, Stored>,                    //
    ClassEntry<KRTsample, Lifecycle, Stored>,                     //
    ClassEntry<KRTaperture, Lifecycle, Stored>,                   //
    ClassEntry<KRTattenuator, Lifecycle, Stored>,                 //
    ClassEntry<KRTsource, Lifecycle, Stored>,                     //
    ClassEntry<KRTmoderator, Lifecycle, Stored>,                  //
    ClassEntry<KRTfermi_chopper, Lifecycle, Stored, Own>,         //
    ClassEntry<KRTchopper_instrument, Lifecycle, Stored>,         //
    ClassEntry<KRTdiffraction_instrument, Lifecycle, Stored>,     //
    ClassEntry<KRTinstrument, Lifecycle, Stored>,                 //
    ClassEntry<KRTmask, Lifecycle, Stored, Own>,                  //
    ClassEntry<KRTmap, Lifecycle, Stored, Own>,                   //
    ClassEntry<KRTws_bridge, Lifecycle, Stored>,                  //
    ClassEntry<KRTsw_bridge, Lifecycle, Stored>,                  //
    ClassEntry<KRTbridge, Lifecycle, Stored>,                     //
    ClassEntry<KRTeffdet_index, Lifecycle, Stored>,               //
    ClassEntry<KRTworkspace, Lifecycle, Stored>,                  //
    ClassEntry<KRTmoments, Lifecycle, Stored>,                    //
    ClassEntry<KRTpeaks, Lifecycle, Stored>,                      //
    ClassEntry<KRTdata, Lifecycle, Stored>,                       //
    ClassEntry<KRTrunfile, Lifecycle, Stored, Unary, Binary, Own>, //
    ClassEntry<KRTtestclass, Lifecycle, Stored, Own>>;

}  // namespace vx
