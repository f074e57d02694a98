// Maps: which spectra of a run are summed into which workspace, for every workspace its number and
// the list of its spectrum numbers. They come from map files (a line-oriented text format), from
// NeXus object files, and from a raw file's header as one-to-one detector or monitor maps.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "files/data_source.hpp"
#include "rawdata/raw_file.hpp"

namespace vx {

struct KRTmap {
  static constexpr std::string_view class_name = "KRTmap";
  /// Create keeps the base part: it is marked valid and set, not started from the default object.
  static constexpr ClassFlags flags{.create_resets = false};

  KRTbase base;
  PtrArray<std::int32_t, 1> work_no;     // number of each workspace
  PtrArray<std::int32_t, 1> total_spec;  // spectra of each workspace (0 allowed)
  PtrArray<std::int32_t, 1> spec_ind;    // 1-based position in spec_no of each workspace's first spectrum
  PtrArray<std::int32_t, 1> spec_no;     // spectrum numbers, workspace after workspace

  static constexpr auto fields = field_list(
      field("base", &KRTmap::base).evident(),
      field("work_no", &KRTmap::work_no)
          .holds("the number of each workspace, in the map's order: any integer (a one-to-one map made from a raw "
                 "file numbers each workspace by its spectrum)"),
      field("total_spec", &KRTmap::total_spec).holds("the number of spectra of each workspace, 0 or more"),
      field("spec_ind", &KRTmap::spec_ind)
          .holds("where each workspace's spectra begin in spec_no, counting from 1 (in a map that the library reads "
                 "or makes, spec_ind(1) is 1 and spec_ind(i + 1) is spec_ind(i) + total_spec(i)); the check tests none "
                 "of this, but a population or a remap refuses a map made by hand whose positions do not fit: the "
                 "refusals are listed below"),
      field("spec_no", &KRTmap::spec_no)
          .holds("the spectrum numbers of the raw file, workspace after workspace: workspace i sums "
                 "spec_no(spec_ind(i)) to spec_no(spec_ind(i) + total_spec(i) - 1), each workspace's ascending as "
                 "read from a map file; a spectrum may stand in several workspaces, each of which sums it; the "
                 "numbers a population or a remap refuses (0, negative, beyond the raw file's spectra) are listed "
                 "below"));
};

/// The errors of a map file that cannot be read as a map.
inline constexpr std::string_view kMapFileReadError = "Error reading ASCII MAP file (KRFread_mapfile)";
inline constexpr std::string_view kMapFileNoWorkspaces =
    "ERROR: No. of workspaces in MAP file must be > 0 (KRFread_mapfile)";

/// The layout of a map file in words, for its help (the line rules and the lists of spectrum numbers
/// are those of mapping/spectrum_lines.hpp).
inline constexpr std::string_view kMapFileLayout =
    "The first data line holds the number of workspaces, at least 1. Then for each workspace in turn: a line of its "
    "workspace number, a line of its number of spectra (0 or more) and, unless that is 0, lines of its spectrum "
    "numbers until it has that many (numbers beyond them on the last of these lines are dropped). On the lines of "
    "a single number only its first integer is read, so a remark may follow it behind a blank. Each workspace's "
    "spectra are sorted ascending; lines after the last workspace are not read.";
/// A map file as a user writes one: the help prints it, and the tests read it back.
inline constexpr std::string_view kMapFileExampleCaption =
    "three workspaces, each a pair of spectra (1: spectra 3 and 4, 2: 5 and 6, 3: 7 and 8)";
inline constexpr std::string_view kMapFileExample =
    "! three pairs of neighbouring spectra\n"
    "3             ! the number of workspaces\n"
    "1             ! workspace 1\n"
    "2             ! its number of spectra\n"
    "3 4\n"
    "2\n"
    "2\n"
    "5-6\n"
    "3\n"
    "2\n"
    "8, 7\n";

/// The four arrays of a map file.
struct MapFileArrays {
  PlainArray<std::int32_t, 1> work_no, total_spec, spec_ind, spec_no;
};
/// Reads a map file in two passes: the first counts, the second stores each workspace's spectra
/// where they stand and sorts them. `spectrum_work`, when given, receives the workspace number of
/// every position of spec_no. Errors: "ERROR: No. of workspaces in MAP file must be > 0
/// (KRFread_mapfile)" and "Error reading ASCII MAP file (KRFread_mapfile)" (also after the open
/// error of a file that cannot be opened, for a negative count, a number beyond 32 bits or a file
/// that changed between the passes). After an error the arrays' contents have no meaning.
void KRFread_mapfile(std::string_view file_name, MapFileArrays& arrays, KRTstatus& status,
                     PlainArray<std::int32_t, 1>* spectrum_work = nullptr);
/// A map set from the map file's arrays (its base part kept); on an error the map is left as it was.
void KRFfileread_map(KRTmap& m, std::string_view file_name, KRTstatus& status);
/// The map file named under "genericmapfile" in the data source, when there is one.
void KRFpopulate_generic_map(KRTmap& m, const KRTdata_source& source, KRTstatus& status);
/// The map from a file of either kind: a NeXus map object or a map file. Reset first.
void KRFpopulate_map(KRTmap& m, std::string_view file_name, KRTstatus& status);

/// The workspace number of every position of spec_no (allocated here, as long as spec_no): element
/// spec_ind(i) + k - 1 is work_no(i) for k = 1 to total_spec(i). Positions that no workspace's run
/// reaches are 0; a run reaching outside spec_no writes only inside it.
void KRFspectra_work_map(const KRTmap& m, PlainArray<std::int32_t, 1>& work);
/// Whether the runs of the map lie inside spec_no: work_no, total_spec and spec_ind of one length,
/// no negative count, each run within positions 1 to the length of spec_no.
bool KRFruns_inside_map(const KRTmap& m);

/// The one-to-one monitor map of the raw file: a workspace per monitor, in MDET order, numbered by
/// its spectrum. A monitor's detector index outside 1 to NDET, or a monitor spectrum outside 1 to
/// NSP1, is refused and the map left as the default record.
void KRFcreate_monitor_map(KRTmap& m, KRTraw_file& raw, KRTstatus& status);
/// The one-to-one detector map of the raw file: a workspace for every spectrum 1 to NSP1 that has a
/// detector and is no monitor's, ascending. Refusals as for the monitor map, and a detector spectrum
/// above NSP1.
void KRFcreate_detector_map(KRTmap& m, KRTraw_file& raw, KRTstatus& status);
/// The refusal of a spectrum number beyond the raw file's spectra.
inline constexpr std::string_view kMapSpectrumAboveRaw = "invalid period and mapfile(KRFverify_period_map)";
/// The map's spectrum numbers against the raw file's periods: "invalid period for
/// rawfile(KRFverify_period_map)" for a period above NPER, "invalid period and
/// mapfile(KRFverify_period_map)" for a number above NSP1 (period 0: above (NSP1 + 1) x NPER).
void KRFverify_period_map(const KRTmap& m, std::int32_t period, const KRTraw_file& raw, KRTstatus& status);
/// The same for several maps of one raw file, in order: the period is refused once, each map's
/// numbers on their own.
void KRFverify_period_map(std::span<const KRTmap* const> maps, std::int32_t period, const KRTraw_file& raw,
                          KRTstatus& status);
/// True when no spectrum number stands twice in spec_no (an empty map included).
bool KRFunique_spectra_map(const KRTmap& m);

}  // namespace vx
