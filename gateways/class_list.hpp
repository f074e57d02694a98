// Every class of the library that MATLAB sees, with the families of operations it joins: its
// MATLAB-side class is written from this list, and its operations enter the operation table from it.
#pragma once

#include <array>
#include <string_view>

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

// What each class that MATLAB sees is, in one line: the first line of its help and its line in the
// classes folder's contents. Every class of the list has one, checked when compiling.
struct ClassPurpose {
  // The key of the row. It is compared whole and case by case with the class_name of a record, so
  // it has to be spelt exactly as the class spells itself. Both members are views that own
  // nothing; the rows fill them from string literals, which live as long as the program, so a view
  // handed out from the table never dangles.
  std::string_view class_name;
  // Must not be empty: the lookup reports a missing class by an empty text, so a row with an empty
  // purpose counts as no row at all and stops the build in the same way.
  std::string_view purpose;
};

// The number of rows is deduced by to_array, so a row can be added without changing a size. The
// rows follow the order of LibraryClasses, with the operations of no class last, but the lookup
// goes by name and does not depend on that order. The compile-time check runs from the class list
// to this table and not back, so when a class leaves the list or is renamed, its old row has to be
// removed or renamed by hand.
inline constexpr auto kClassPurposes = std::to_array<ClassPurpose>({
    {"KRTbase", "the first part of every object: its entry name, initialised marker and valid flag"},
    {"KRToptions", "switches that turn optional steps of a run-file population on or off"},
    {"KRTfileio", "an open NeXus object file, on which every read and write of an object works"},
    {"KRTraw_file", "a source of raw data: a raw data file, or a live acquisition server (\"DAE:name\")"},
    {"KRTgroups", "a tree of named groups, of 100 places"},
    {"KRTgroup", "one group of a group tree: its name, number and parent"},
    {"KRTstring_list", "a list of texts, edited by position"},
    {"KRThistory", "a log of texts that only grows, such as the command line of a run"},
    {"KRTdata_source", "which file holds which kind of input: items of datatype, path and object name"},
    {"KRTpath", "a named search path: the directories in which a \"name:::file\" is looked for"},
    {"KRTdatum", "one value with its error"},
    {"KRTdatum_array", "a list of values with their errors"},
    {"KRTaxis", "one axis of a dataset: caption, units and unit code (\"$t\", \"$e\", \"$spno\", ...)"},
    {"KRTdataset_1d", "a spectrum: a signal with errors over one axis x, with its axes and title"},
    {"KRTdataset_2d", "a signal with errors on a grid of x by y, such as time-of-flight by spectrum"},
    {"KRTdataset_3d", "a signal with errors on a grid of three axes x, y and z"},
    {"KRTdataset_4d", "a signal with errors on a grid of four axes x1 to x4"},
    {"KRTtranslation", "position vectors, one per element of a geometry"},
    {"KRTorientation", "rotation matrices, one per element of a geometry"},
    {"KRTspectra", "which detectors feed which spectrum of the instrument"},
    {"KRTshape", "the shape type and dimensions of detector elements"},
    {"KRTgeometry", "where each detector element sits, how it is turned and what shape it has"},
    {"KRTdet_he3", "the helium-3 tubes of a detector: checksum, gas pressure and wall thickness"},
    {"KRTdet_solid", "the solid detectors of a detector: checksum and cross-section"},
    {"KRTdetector", "detector elements: number, flight path, angles, timing, kind and geometry"},
    {"KRTuser", "one user of an experiment: name, affiliation, address, telephone, fax and e-mail"},
    {"KRTlattice", "the lattice constants and space group of a sample"},
    {"KRTsample", "the sample of a run: name, formula, conditions, lattice, orientation and shape"},
    {"KRTaperture", "an aperture of the instrument: distance, shape, position and size"},
    {"KRTattenuator", "an attenuator of the instrument: distance, material, thickness and attenuation"},
    {"KRTsource", "the neutron source: facility name and frequency"},
    {"KRTmoderator", "the moderator: distance (the primary flight path), size, temperature, pulse shape"},
    {"KRTfermi_chopper", "a Fermi chopper, with its transmission and variance at a neutron energy"},
    {"KRTchopper_instrument", "a direct-geometry chopper instrument: its monochromating Fermi chopper"},
    {"KRTdiffraction_instrument", "marks an instrument as a diffraction instrument"},
    {"KRTinstrument", "the instrument of a run: source, moderator, kind, apertures, attenuators, detectors"},
    {"KRTmask", "spectrum numbers to leave out"},
    {"KRTmap", "which spectra are summed into which workspace"},
    {"KRTws_bridge", "for every workspace, its spectra and which of them are masked"},
    {"KRTsw_bridge", "for every spectrum, the workspaces that hold it"},
    {"KRTbridge", "the links between the workspaces and the spectra of a data object, both ways"},
    {"KRTeffdet_index", "which effective detectors belong to each workspace"},
    {"KRTworkspace", "the workspace numbers of a data object and their effective detectors"},
    {"KRTmoments", "the shape of a set of peaks: areas, background, positions, widths and moments"},
    {"KRTpeaks", "the monitor peaks of a run: for each monitor workspace, its peak's moments"},
    {"KRTdata", "the data of one kind of a run (detectors or monitors): datasets, workspaces, bridge"},
    {"KRTrunfile", "a run file: everything known about one run, from header to detector data"},
    {"KRTtestclass", "a self-test class: one field of each kind the binding moves"},
    {"KRTutility", "operations of no class: file types, search-path names, slice, cut and spe files"},
});

/// The purpose line of the class, empty for a name the table does not hold.
constexpr std::string_view class_purpose(std::string_view class_name) {
  // A linear search that stops at the first row of that name, so a second row with the same name
  // would never be returned. The whole name must match, not just its beginning: for "KRTgroup" the
  // earlier row "KRTgroups" is passed over, because the lengths differ, and the row after it gives
  // the purpose. The function is constexpr because the static_assert below runs this same search
  // while compiling.
  for (const ClassPurpose& p : kClassPurposes)
    if (p.class_name == class_name) return p.purpose;
  // An unknown name is not an error here but an empty view. For example "KRTMAP" matches no row,
  // since the comparison heeds upper and lower case, and comes back with length 0. The
  // compile-time check relies on this through empty(), so a placeholder text returned here instead
  // would let a class without a row pass.
  return {};
}

namespace detail {
// The parameter has no name because only its type matters: passing a TypeList object lets the
// compiler deduce the pack E, one ClassEntry per listed class. The families that follow the class
// in an entry play no part here; just its record is used.
template <class... E>
constexpr bool every_class_has_purpose(TypeList<E...>) {
  // The fold joins one lookup per entry with &&, so a single class without a purpose makes the
  // whole result false; for an empty list the fold is true. kUtilityName is looked up separately
  // because the operations of no class have no entry in the list, yet their row in the table is
  // required as well. The outer parentheses around the fold belong to its syntax and cannot be
  // dropped.
  return ((!class_purpose(E::record::class_name).empty()) && ...) && !class_purpose(kUtilityName).empty();
}
}  // namespace detail
// Adding a class therefore takes two edits in this header, its ClassEntry in the list and its row
// in kClassPurposes; with the first alone, every source that includes the header stops compiling
// here. The condition is one bool for the whole list, so the message cannot tell which class lacks
// its line.
static_assert(detail::every_class_has_purpose(LibraryClasses{}), "a class of the class list has no purpose line");

namespace detail {
// Taking each class's flags checks that a record it declares is a ClassFlags one; its flags are
// the record's members, so a misspelt one has already stopped the build.
template <class... E>
constexpr bool every_class_flags_record(TypeList<E...>) {
  // The comma operator throws away the flags and puts true in their place, so the result is true
  // whatever flags a class has. What counts is that class_flags is instantiated and evaluated for
  // each record: a record it cannot accept ends in a compile error inside that call, not in a
  // false value here.
  return ((class_flags<typename E::record>(), true) && ...);
}
}  // namespace detail
// This assertion carries no message because its condition cannot come out false; it either holds
// or fails to compile. It is still needed: a function template is instantiated only when used, so
// without this line the check above would not be carried out for the classes of the list.
static_assert(detail::every_class_flags_record(LibraryClasses{}));

}  // namespace vx
