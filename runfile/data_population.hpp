// The population of a data object from the raw files of a run: the bridge from the map and the mask,
// the workspace from the bridge and the instrument, then the spectra read in chunks of consecutive
// workspaces that fit a memory limit, each chunk optionally background-subtracted, converted,
// rebinned or integrated, and summed straight into its workspaces' rows of the final dataset.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/array.hpp"
#include "core/options.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "files/data_source.hpp"
#include "instrument/detector.hpp"
#include "instrument/spectra.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "rawdata/raw_file.hpp"
#include "runfile/data.hpp"

namespace vx {

/// The routine that refuses what the population cannot read, and its refusals of a map's bridge,
/// each followed by " (KRFpopulate_data)": workspaces whose spectra do not follow one another (the
/// prefix, their two ordinals joined by " and ", the tail), no spectrum, no workspace.
inline constexpr std::string_view kPopulateDataRoutine = "KRFpopulate_data";
inline constexpr std::string_view kWorkspacesPrefix = "the spectra of workspaces ";
inline constexpr std::string_view kWorkspacesNotFollowing = " do not follow one another in the bridge";
inline constexpr std::string_view kNoSpectraToRead = "the workspaces hold no spectra to read";
inline constexpr std::string_view kNoWorkspacesToRead = "no workspaces to read: the map and mask leave none";

/// Workspaces per chunk and the memory limit in megabytes; a size below 1 reads one chunk and
/// consults no limit (the monitors' (-1, 0)).
using ChunkPair = std::array<std::int32_t, 2>;
inline constexpr ChunkPair kOneChunk = {-1, 0};

/// A settled chunk plan: `size` workspaces per chunk, `count` chunks, `last` in the last one.
struct ChunkPlan {
  std::int32_t size = 0;
  std::int32_t count = 0;
  std::int32_t last = 0;
  /// First workspace (1-based) and number of workspaces of chunk m (1-based).
  [[nodiscard]] std::int32_t first(std::int32_t m) const { return (m - 1) * size + 1; }
  [[nodiscard]] std::int32_t workspaces(std::int32_t m) const { return m < count ? size : last; }
};

/// The plan for the workspaces' spectrum counts: a size below 1 gives one chunk of all; otherwise
/// the size is halved until every chunk's ntc1 x spectra x 16 bytes fits the limit (64-bit sums).
/// No workspaces, or no time channels with a limit to meet, are refused; a plan that halves to 0
/// gives "too many spectra:" N ", for pre-defined memory limit, maximum possible per chunk: " M
/// " (KRFpopulate_data)". Nothing is read.
std::optional<ChunkPlan> KRFplan_chunks_data(std::span<const std::int32_t> total_spec, std::int32_t ntc1,
                                             ChunkPair chunk, KRTstatus& status);

/// What `KRFpopulate_data` is given besides the data object and the status. The three switches are
/// the caller's `KRFpresent` answers; a switch that is on needs its argument.
struct DataPopulation {
  std::int32_t period = 0;  // 0: spectra numbered over all periods
  const KRTmap* map = nullptr;
  const KRTmask* mask = nullptr;
  std::span<KRTraw_file> raws;  // at least one; their counts are added
  const KRTdata_source* source = nullptr;  // accepted, not read
  const KRTdetector* detector = nullptr;
  const KRTspectra* spectra = nullptr;
  double efixed = 0;   // meV
  std::int32_t emode = 0;
  double L1 = 0;       // metres
  bool integrate = false;
  bool units = false;
  bool rebin = false;
  std::optional<Vec<const double>> rebin_params;  // needed when rebin
  const KRTaxis* axis = nullptr;                  // needed when units
  const KRToptions* options = nullptr;            // only `bgrd` is asked here
  ChunkPair chunk = kOneChunk;
  std::optional<std::array<double, 2>> background;   // [x1, x2] of a flat background
  std::optional<std::array<double, 2>> integration;  // [xmin, xmax]; needed when integrate
  std::optional<std::array<double, 2>> mon_ref;      // |L2| of the monitor, its arrival time
};

/// Fills the data object in place: bridge, workspace, then the datasets chunk by chunk. After an
/// error the contents are not to be used; every temporary is released on every way out.
void KRFpopulate_data(KRTdata& data, const DataPopulation& args, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// The work on one chunk (m is 1-based); each stops at the first error.

/// Dataset m summed into workspaces: one row per workspace of `workspaces` (bridge positions), NaN
/// for a workspace whose spectra are all masked, y the workspace numbers ("$wkno").
void KRFgroup_chunk_data(KRTdata& data, std::span<const std::int32_t> workspaces, KRTstatus& status,
                         std::int32_t m, std::int32_t nchunks, std::int32_t size);
/// Dataset m's spectrum rows converted with the mean geometry of each spectrum's detectors and
/// rebinned onto one grid (only rebinned when the units are already the axis's).
void KRFunits_rebin_chunk_data(KRTdata& data, const KRTspectra& spectra, const KRTdetector& detector, double L1,
                               double efixed, std::int32_t emode, Vec<const double> rebin_params,
                               const KRTaxis& axis, std::int32_t m, bool same_units, KRTstatus& status,
                               const std::array<double, 2>* mon_ref = nullptr);
/// The same conversion, then every row integrated over [xmin, xmax] in the new units.
void KRFunits_integrate_chunk_data(KRTdata& data, const KRTspectra& spectra, const KRTdetector& detector,
                                   double L1, double efixed, std::int32_t emode, std::array<double, 2> range,
                                   const KRTaxis& axis, std::int32_t m, bool same_units, KRTstatus& status,
                                   const std::array<double, 2>* mon_ref = nullptr);
/// The grouped chunk m of n workspaces converted with each workspace's effective detector into
/// elements first to final of the per-workspace datasets; dataset m is left as it was.
void KRFunits_chunk_data(KRTdata& data, std::int32_t m, std::int32_t n, std::int32_t size, std::int32_t emode,
                         double efixed, double L1, const KRTaxis& axis, std::span<KRTdataset_2d> per_workspace,
                         KRTstatus& status, const std::array<double, 2>* mon_ref = nullptr);

}  // namespace vx
