// The data source: which file holds which kind of input. Parallel lists of path, datatype and
// object name, with the number of items in use; the population routines look their keyword up and
// read the file of the first item of it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/array.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "files/fileio.hpp"

namespace vx {

/// One list of a data source: a 256-character text per row, the rows past the items included.
using DataSourceList = PlainArray<Text256, 1>;

/// Rows the lists grow by when they are full.
inline constexpr std::int32_t kDataSourceGrowth = 20;

/// A data source. No base part: no entry name and no valid flag. Item i (1 to `counter`) is row i of
/// the three lists; rows past `counter` are room for later items.
struct KRTdata_source {
  static constexpr std::string_view class_name = "KRTdata_source";
  /// MATLAB gets the lists as they are held: one row of 256 characters per row of the list. Lists
  /// are set and handed out whole: an unallocated list stays unallocated. A create keeps what the
  /// object holds besides the lists.
  static constexpr ClassFlags flags{.full_width_lists = true, .whole_lists = true, .create_resets = false};

  DataSourceList path;
  DataSourceList datatype;  // lower case and left-adjusted when the item was added here
  DataSourceList object_name;
  std::int32_t counter = 0;

  static constexpr auto fields = field_list(
      field("path", &KRTdata_source::path)
          .holds("the file each item names, row i for item i (a \"path:::file\" name is looked for in that search "
                 "path); \"REMOVED\" for an item delitem removed"),
      field("datatype", &KRTdata_source::datatype)
          .holds("the datatype of each item, row i for item i: what its file holds, from the list below; additem "
                 "stores it in lower case and left-adjusted, and a lookup finds only a row stored so; blank for a "
                 "removed item"),
      field("object_name", &KRTdata_source::object_name)
          .holds("the object or entry name of each item, row i for item i: what it means for each datatype is "
                 "below; blank for a removed item"),
      field("counter", &KRTdata_source::counter)
          .holds("the number of items, removed ones included: rows 1 to counter of the three lists, the rows after "
                 "them room for more (the lists grow by 20 rows); the check needs path and datatype lists (not "
                 "[]), the three of one length, and counter within 0 to their number of rows"));

  void check(KRTstatus& status) const;
  void after_destroy() { counter = 0; }
  /// A datatype list given brings its number of rows as the counter.
  void follow_given(const auto& given) {
    if (given.of(&KRTdata_source::datatype) != nullptr)
      counter = datatype.allocated() ? static_cast<std::int32_t>(datatype.size()) : 0;
  }
  /// A create needs the three lists, each allocated: an error for each that is not.
  static void refuse_create(const auto& given, KRTstatus& status);
  /// Data sources are not stored in NeXus files: read and write print their line and change nothing.
  static constexpr std::string_view unstored_read = " Invalid path: error reading data source from file";
  static constexpr std::string_view unstored_write = " Invalid path : error Writing data_source from file";
};

// ---------------------------------------------------------------------------------------------
// Datatype keywords

/// A keyword the library looks up, with what the path and the object name of the item mean to the
/// routine that looks it up.
struct DatatypeKeyword {
  std::string_view keyword;
  std::string_view looked_up_by;
  std::string_view path;
  std::string_view object_name;
  bool every_item = false;  // every item of the keyword is read, not only the first
  /// The class whose help gives the layout of the text file the path names, for files a user writes.
  std::string_view layout_in{};
};

/// The classes whose help gives the layouts of map and mask files.
inline constexpr std::string_view kMapLayoutIn = "KRTmap";
inline constexpr std::string_view kMaskLayoutIn = "KRTmask";

namespace detail {
constexpr std::string_view kOwnFile = "the class's populate-from-file";
constexpr std::string_view kObjectFile = "NeXus object file, opened for reading";
constexpr std::string_view kClassEntry = "not used: the object is read from the entry named after the class";
constexpr DatatypeKeyword class_file(std::string_view short_name) {
  return {short_name, kOwnFile, kObjectFile, kClassEntry};
}
}  // namespace detail

/// Every datatype keyword of the library: first the short class names, under which each class's
/// populate-from-file finds its own file, then the inputs of the population routines. A keyword
/// may stand in several rows, one per routine that looks it up.
inline constexpr auto kDatatypeKeywords = std::to_array<DatatypeKeyword>({
    detail::class_file("aperture"),
    detail::class_file("attenuator"),
    detail::class_file("axis"),
    detail::class_file("base"),
    detail::class_file("bridge"),
    detail::class_file("chopper_instrument"),
    detail::class_file("data"),
    detail::class_file("dataset_1d"),
    detail::class_file("dataset_2d"),
    detail::class_file("dataset_3d"),
    detail::class_file("dataset_4d"),
    detail::class_file("datum"),
    detail::class_file("datum_array"),
    detail::class_file("det_he3"),
    detail::class_file("det_solid"),
    detail::class_file("detector"),
    detail::class_file("diffraction_instrument"),
    detail::class_file("effdet_index"),
    detail::class_file("fermi_chopper"),
    detail::class_file("geometry"),
    detail::class_file("group"),
    detail::class_file("groups"),
    detail::class_file("instrument"),
    detail::class_file("lattice"),
    detail::class_file("map"),
    detail::class_file("mask"),
    detail::class_file("moderator"),
    detail::class_file("moments"),
    detail::class_file("options"),
    detail::class_file("orientation"),
    detail::class_file("peaks"),
    detail::class_file("raw_file"),
    detail::class_file("runfile"),
    detail::class_file("sample"),
    detail::class_file("shape"),
    detail::class_file("source"),
    detail::class_file("spectra"),
    detail::class_file("sw_bridge"),
    detail::class_file("testclass"),
    detail::class_file("translation"),
    detail::class_file("user"),
    detail::class_file("workspace"),
    detail::class_file("ws_bridge"),
    {"diff_inst", "instrument population: the kind of instrument (exactly one of the two)", "not used", "not used"},
    {"chop_inst", "instrument population: the kind of instrument (exactly one of the two)", "not used", "not used"},
    {"spectra", "instrument population", "NeXus file of the spectra object", "its entry, or \"undefined\" for none"},
    {"detector", "instrument population", "NeXus file of the detector object, or a reference detector file",
     "its entry, \"undefined\" for none, or \"full_reference_detector\" for a full reference detector file"},
    {"aperture", "instrument population", "NeXus file of one aperture", "its entry, or \"undefined\" for none", true},
    {"attenuator", "instrument population", "NeXus file of one attenuator", "its entry, or \"undefined\" for none",
     true},
    {"fermi_chopper", "chopper-instrument population", "NeXus file of the Fermi chopper",
     "its entry, or \"undefined\" for none"},
    {"rawfile", "run-file population, raw-file loading", "one raw data file, or a live-server name beginning \"DAE:\"",
     "not used"},
    {"rawfile_mult", "run-file population, when no \"rawfile\" item exists", "one raw data file each", "not used",
     true},
    {"detmapfile", "run-file population", "map file of the detectors; none means a one-to-one map", "not used", false,
     kMapLayoutIn},
    {"monmapfile", "run-file population", "map file of the monitors; none means a one-to-one map", "not used", false,
     kMapLayoutIn},
    {"detmaskfile", "run-file population", "mask file of the detectors; none means an empty mask", "not used", false,
     kMaskLayoutIn},
    {"monmaskfile", "run-file population", "mask file of the monitors; none means an empty mask", "not used", false,
     kMaskLayoutIn},
    {"genericmaskfile", "the mask module", "mask file", "not used", false, kMaskLayoutIn},
    {"genericmapfile", "the map module", "map file", "not used", false, kMapLayoutIn},
});

/// Whether the library looks the keyword up anywhere.
constexpr bool is_datatype_keyword(std::string_view keyword) {
  for (const DatatypeKeyword& k : kDatatypeKeywords)
    if (k.keyword == keyword) return true;
  return false;
}

/// A keyword of the table, for a lookup: one not in the table does not compile.
consteval std::string_view datatype_keyword(std::string_view keyword) {
  if (!is_datatype_keyword(keyword)) throw "not a datatype keyword of the table";
  return keyword;
}

// ---------------------------------------------------------------------------------------------
// Routines

/// The errors of an unsound data source: a list of path or datatype unallocated, lists of unequal
/// lengths, a counter outside the lists. True when there is none.
bool KRFcheck_data_source(const KRTdata_source& source, KRTstatus& status);
inline void KRTdata_source::check(KRTstatus& status) const { KRFcheck_data_source(*this, status); }

/// The path and object name of the first item of the datatype (compared in lower case, leading and
/// trailing blanks ignored). After the check, when the status holds an error, nothing is set but
/// `found` (false). The position (1-based, 0 for none) is set when asked for.
void KRFfindpath_data_source(const KRTdata_source& source, std::string_view datatype, Text256& path,
                             Text256& object_name, bool& found, KRTstatus& status, std::int32_t* position = nullptr);
/// The paths and object names of every item of the datatype, in item order; without a match both
/// lists stay as they were.
void KRFfindpaths_data_source(const KRTdata_source& source, std::string_view datatype, DataSourceList& paths,
                              DataSourceList& object_names, bool& found, KRTstatus& status);
/// Appends an item: datatype in lower case, all three left-adjusted. A path longer than an item holds
/// is refused rather than cut.
void KRFadditem_data_source(KRTdata_source& source, std::string_view path, std::string_view datatype,
                            std::string_view object_name, KRTstatus& status);
/// Marks the first item of the datatype removed: path "REMOVED", blank datatype and object name.
void KRFdelitem_data_source(KRTdata_source& source, std::string_view datatype, KRTstatus& status);
/// Gives the first item of the datatype the new path and object name, or appends the item.
void KRFreplaceitem_data_source(KRTdata_source& source, std::string_view path, std::string_view datatype,
                                std::string_view object_name, KRTstatus& status);


void KRTdata_source::refuse_create(const auto& given, KRTstatus& status) {
  const auto refuse_unallocated = [&](const DataSourceList* list, std::string_view name) {
    if (list == nullptr || !list->allocated())
      add_error(status, std::string(name) + " list unallocated (KRFcreate_data_source)");
  };
  refuse_unallocated(given.of(&KRTdata_source::path), "path");
  refuse_unallocated(given.of(&KRTdata_source::datatype), "datatype");
  refuse_unallocated(given.of(&KRTdata_source::object_name), "object_name");
}

}  // namespace vx
