// What each class that MATLAB sees is, in one line: the first line of its help and its line in the
// classes folder's contents. Every class of the class list has one, checked when compiling.
#pragma once

#include <array>
#include <string_view>

#include "gateways/class_list.hpp"

namespace vx {

// Maps class names to one-line descriptions through a constant table and a linear lookup, both
// usable at compile time. The lookup reports a missing name as an empty text, and the compile-time
// check builds on that: it asks the lookup for the name of each entry in the class list, then for
// the utility name, and stops the build at an empty answer. A class that joins the list therefore
// needs its row here in the same change. Nothing is allocated or altered at run time.
struct ClassPurpose {
  // Compared whole and with case, so it must be spelt exactly as the record's own class_name:
  // "KRTmask" finds its row, "KRTMask" does not.
  std::string_view class_name;
  // Must not be empty, since an empty text cannot be told from a missing row. The view refers to a
  // string literal, so it stays valid for the whole run.
  std::string_view purpose;
};

// The array takes its length from the rows, so a new row needs no count changed.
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
  // Rows are tried from the top and the first match ends the search, so of two rows with one name
  // the upper one would be given.
  for (const ClassPurpose& p : kClassPurposes)
    if (p.class_name == class_name) return p.purpose;
  // This view has a null data pointer and length 0: callers test it with empty() and do not read
  // it as a C string.
  return {};
}

namespace detail {
// The argument only lets the compiler deduce the entries E; its value is not used. Each E is an
// entry of the list, not the class itself, which is why the name is reached through E::record.
template <class... E>
constexpr bool every_class_has_purpose(TypeList<E...>) {
  // The fold joins the lookups with &&, so one class without a purpose makes the whole result
  // false; an empty list would count as true. The utility name is looked up by itself because the
  // fold sees only the records of list entries. The check runs from the list to the table, so it
  // says nothing about rows whose name no entry has.
  return ((!class_purpose(E::record::class_name).empty()) && ...) && !class_purpose(kUtilityName).empty();
}
}  // namespace detail
// Evaluated in each source file that includes this header, so a missing row fails the build there
// and not when help is asked for.
static_assert(detail::every_class_has_purpose(LibraryClasses{}), "a class of the class list has no purpose line");

}  // namespace vx
