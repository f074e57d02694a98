// What the files of a data population share: the one way they refuse, and the grouping and the
// conversion of a chunk of spectra, which both the population and the routines on one chunk run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/array.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_2d.hpp"
#include "instrument/detector.hpp"
#include "instrument/spectra.hpp"
#include "mapping/ws_bridge.hpp"
#include "runfile/data.hpp"
#include "runfile/data_population.hpp"

namespace vx::data_chunks {

inline constexpr std::string_view kPopulate = kPopulateDataRoutine;
/// The refusals of arguments these routines cannot work with.
inline constexpr Refusals refuse{};

inline std::int32_t int32_of(Index n) { return static_cast<std::int32_t>(n); }

// ---------------------------------------------------------------------------------------------
// Grouping (data_chunk_grouping.cpp)

/// A bridge whose workspaces' runs lie inside its spectrum list, with an effective-detector index
/// for every workspace: what the grouping reads. Asked once per call, not once per chunk.
bool bridge_readable(const KRTdata& data, std::string_view routine, KRTstatus& status);

/// The workspace indices first to first + n - 1 (1-based, bridge order).
std::vector<std::int32_t> workspace_indices(std::int32_t first, Index n);

/// Position in spec_no (0-based) of the first spectrum of the first workspace: row 0 of the chunk.
Index chunk_offset(const KRTws_bridge& b, std::span<const std::int32_t> workspaces);

/// Whether the grouped rows can overwrite the spectrum rows they come from: as many rows as
/// workspaces, and no workspace reading a row before its own, which earlier ones have written.
bool groups_in_place(const KRTws_bridge& b, std::span<const std::int32_t> workspaces, Index offset, Index rows);

/// Sums the good spectra of each workspace of the chunk d into column col0 + i of signal and error
/// (nx by columns): NaN for a workspace whose spectra are all masked, 0 for one without spectra.
/// The columns may be d's own rows when `groups_in_place` allows it. The bridge and the workspaces
/// have been asked about. The signals are written first, then the errors: the workspaces' columns
/// of each array follow one another, so each is written as one stream. `unsigned_errors`: no error
/// of d has its sign bit set, so a row grouped onto itself need not even be read.
bool group_rows(const KRTdata& data, std::span<const std::int32_t> workspaces, const KRTdataset_2d& d,
                Mat<double> signal, Mat<double> error, Index col0, std::string_view routine, KRTstatus& status,
                bool unsigned_errors = false);

/// y := the numbers of the workspaces (as many values as workspaces), with the "$wkno" axis.
void number_workspaces(KRTdataset_2d& d, const KRTws_bridge& b, std::span<const std::int32_t> workspaces, Index y0,
                       KRTstatus& status);

/// Dataset d of spectrum rows grouped into its workspaces' rows, in place when the rows allow it;
/// the rest of d (title, x, flags, x and signal axes) stays. The bridge and the workspaces have
/// been asked about.
void group_dataset(const KRTdata& data, KRTdataset_2d& d, std::span<const std::int32_t> workspaces,
                   std::string_view routine, KRTstatus& status, bool unsigned_errors = false);

// ---------------------------------------------------------------------------------------------
// Conversion of a chunk (data_chunk_conversion.cpp)

/// Dataset d rebinned in place onto the descriptor's boundaries, or onto `grid`'s when one is given.
void rebin_in_place(KRTdataset_2d& d, Vec<const double> descriptor, const KRTdataset_2d* grid, KRTstatus& status);

/// Every row of dataset d integrated in place over the range into one x bin.
void integrate_in_place(KRTdataset_2d& d, std::array<double, 2> range, KRTstatus& status);

/// Chunk d rebinned onto the grid of the descriptor, or of `grid` (chunk 1's, for every later
/// chunk, so that no result depends on the chunk plan); converted first unless the units are
/// already the axis's.
void units_rebin(KRTdataset_2d& d, const KRTspectra& spectra, const KRTdetector& detector, double L1, double efixed,
                 std::int32_t emode, Vec<const double> descriptor, const KRTaxis& axis, const KRTdataset_2d* grid,
                 bool same_units, KRTstatus& status, const std::array<double, 2>* mon_ref, std::string_view routine);

/// Chunk d integrated row by row over the range, converted first unless the units are already
/// the axis's (the range is then in the new units).
void units_integrate(KRTdataset_2d& d, const KRTspectra& spectra, const KRTdetector& detector, double L1,
                     double efixed, std::int32_t emode, std::array<double, 2> range, const KRTaxis& axis,
                     bool same_units, KRTstatus& status, const std::array<double, 2>* mon_ref,
                     std::string_view routine);

/// The grouped chunk d of workspaces first to first + n - 1 converted with each workspace's
/// effective detector into those elements of the per-workspace datasets; d unchanged.
void units_grouped(const KRTdata& data, const KRTdataset_2d& d, std::int32_t first, std::int32_t n,
                   std::int32_t emode, double efixed, double L1, const KRTaxis& axis,
                   std::span<KRTdataset_2d> per_workspace, KRTstatus& status, const std::array<double, 2>* mon_ref);

}  // namespace vx::data_chunks
