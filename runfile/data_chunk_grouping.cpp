// The grouping of a data object's spectrum rows into its workspaces' rows: the good spectra of each
// workspace summed, with the workspace numbers as y, into the chunk's own rows where they allow it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "mapping/ws_bridge.hpp"
#include "runfile/data_chunks.hpp"
#include "runfile/data_population.hpp"

namespace vx {

namespace {

using namespace data_chunks;

// Collapses a dataset with one row per spectrum into one with one row per workspace, adding
// signals and combining errors in quadrature. The bridge gives each workspace a run of positions
// in its spectrum list, and subtracting the chunk's offset turns a position into a row. The checks
// on the bridge and the workspace indices come first, because the grouping indexes with them
// unchecked. The result overwrites the rows it is read from when no unread row would be lost, and
// otherwise goes to new arrays that replace the old ones.
constexpr std::string_view kGroup = "KRFgroup_chunk_data";

/// Workspace indices (1-based) that the bridge holds.
bool workspaces_known(const KRTdata& data, std::span<const std::int32_t> workspaces, std::string_view routine,
                      KRTstatus& status) {
  const Index nws = data.bridge.ws_bridge.work_no.size();
  // Stops at the first bad index: with 5 workspaces, 0 and 6 are refused. An empty list passes.
  for (const std::int32_t w : workspaces) {
    if (w < 1 || w > nws) {
      refuse(status,
             "workspace index " + std::to_string(w) + " is not one of the bridge's " + std::to_string(nws) +
                 " workspaces",
             routine);
      return false;
    }
  }
  return true;
}

}  // namespace

namespace data_chunks {

bool bridge_readable(const KRTdata& data, std::string_view routine, KRTstatus& status) {
  const KRTws_bridge& b = data.bridge.ws_bridge;
  if (!KRFruns_inside_ws_bridge(b)) {
    refuse(status, "the bridge's workspaces do not lie inside its spectrum list", routine);
    return false;
  }
  // Guards the good_index(w - 1) lookups in group_rows; an index longer than the bridge is
  // accepted.
  if (data.workspace.effdet_index.good_index.size() < b.work_no.size()) {
    refuse(status, "the workspace's effective-detector index holds fewer workspaces than the bridge", routine);
    return false;
  }
  return true;
}

std::vector<std::int32_t> workspace_indices(std::int32_t first, Index n) {
  std::vector<std::int32_t> w(static_cast<std::size_t>(n));
  std::iota(w.begin(), w.end(), first);
  return w;
}

Index chunk_offset(const KRTws_bridge& b, std::span<const std::int32_t> workspaces) {
  // spec_ind counts from 1, so a first workspace with spec_ind 11 gives offset 10. An empty list
  // has no first workspace to ask and gives 0.
  return workspaces.empty() ? 0 : Index{b.spec_ind(workspaces.front() - 1)} - 1;
}

bool groups_in_place(const KRTws_bridge& b, std::span<const std::int32_t> workspaces, Index offset, Index rows) {
  if (static_cast<Index>(workspaces.size()) != rows) return false;
  for (std::size_t i = 0; i < workspaces.size(); ++i) {
    const Index w = workspaces[i] - 1;
    // Column i is written after columns 0 to i - 1, so a run may start at row i or later. Totals
    // 2, 0, 1 start at rows 0, 2, 2 and pass; totals 0, 2, 1 fail, since the second workspace
    // starts at row 0, already overwritten by the first. Workspaces without spectra read nothing
    // and are skipped.
    if (b.total_spec(w) > 0 && Index{b.spec_ind(w)} - 1 - offset < static_cast<Index>(i)) return false;
  }
  return true;
}

bool group_rows(const KRTdata& data, std::span<const std::int32_t> workspaces, const KRTdataset_2d& d,
                Mat<double> signal, Mat<double> error, Index col0, std::string_view routine, KRTstatus& status,
                bool unsigned_errors) {
  const KRTws_bridge& b = data.bridge.ws_bridge;
  const PtrArray<std::int32_t, 1>& good_index = data.workspace.effdet_index.good_index;
  const Index nx = d.nx(), rows = d.ny(), offset = chunk_offset(b, workspaces);
  std::vector<double> sum(static_cast<std::size_t>(nx));
  PlainArray<std::int32_t, 1> positions;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The rows (0-based) of workspace w's good spectra into `positions`; false for one outside d.
  const auto rows_of = [&](std::int32_t w) {
    KRFgood_spectra_ws_bridge(b, w, nullptr, &positions);
    for (std::int32_t& p : positions.flat()) {
      // With offset 10, position 11 becomes row 0. A listed workspace whose run lies before the
      // first one's gives a negative row, refused below rather than read out of bounds.
      const Index r = p - 1 - offset;
      if (r < 0 || r >= rows) {
        refuse(status,
               "spectrum position " + std::to_string(p) + " of workspace " + std::to_string(w) +
                   " is not one of the chunk's " + std::to_string(rows) + " rows",
               routine);
        return false;
      }
      p = static_cast<std::int32_t>(r);
    }
    return true;
  };
  // One array: the sums of the signals, or the square roots of the sums of the squared errors.
  const auto group = [&](const double* in, Mat<double> out, bool errors) {
    for (std::size_t i = 0; i < workspaces.size(); ++i) {
      const std::int32_t w = workspaces[i];
      // Each output column is nx consecutive values: col0 2, i 1 and nx 100 start at element 300.
      double* o = out.data() + (col0 + static_cast<Index>(i)) * nx;
      // Tested before the positions are fetched, so that a fully masked workspace gets NaN and is
      // not mistaken for one without spectra, which gets 0 below.
      if (good_index(w - 1) == 0) {
        std::fill_n(o, nx, kNaN);
        continue;
      }
      if (!rows_of(w)) return false;
      const std::span<const std::int32_t> r = positions.flat();
      if (r.empty()) {
        std::fill_n(o, nx, 0.0);
      } else if (r.size() == 1) {
        // One spectrum: its row as it is, an error's magnitude. A row grouped onto itself is only
        // read unless an error is negative, so that its cache lines are not written back.
        const double* row = in + Index{r[0]} * nx;
        if (!errors) {
          // signbit also catches -0.0 and NaNs with the sign bit set, which a test for v < 0 would
          // miss.
          if (row != o) std::copy_n(row, nx, o);
        } else if (row != o ||
                   (!unsigned_errors && std::any_of(row, row + nx, [](double v) { return std::signbit(v); }))) {
          for (Index j = 0; j < nx; ++j) o[j] = std::abs(row[j]);
        }
      } else {
        // Summed in a separate buffer because o may itself be one of the rows in r: clearing it
        // first would lose that spectrum. The buffer is reused, hence cleared for each workspace.
        std::fill(sum.begin(), sum.end(), 0.0);
        for (const std::int32_t k : r) {
          const double* row = in + Index{k} * nx;
          // Errors 3 and 4 add up to 25 here and come out as 5 after the square root.
          for (Index j = 0; j < nx; ++j) sum[static_cast<std::size_t>(j)] += errors ? row[j] * row[j] : row[j];
        }
        for (Index j = 0; j < nx; ++j)
          o[j] = errors ? std::sqrt(sum[static_cast<std::size_t>(j)]) : sum[static_cast<std::size_t>(j)];
      }
    }
    return true;
  };
  // The signal pass may overwrite d's signals, but the error pass reads only d's errors. It
  // fetches the positions anew and is skipped if the first pass fails, in which case columns
  // already written stay written.
  return group(d.signal.data(), signal, false) && group(d.error.data(), error, true);
}

void number_workspaces(KRTdataset_2d& d, const KRTws_bridge& b, std::span<const std::int32_t> workspaces, Index y0,
                       KRTstatus& status) {
  // y holds the bridge's work_no values, not the 1-based indices passed in.
  for (std::size_t i = 0; i < workspaces.size(); ++i) d.y(y0 + static_cast<Index>(i)) = b.work_no(workspaces[i] - 1);
  KRTaxis axis;
  KRFcreate_code_axis(axis, "$wkno", status);
  KRFcopy(axis, d.y_axis, status);
}

void group_dataset(const KRTdata& data, KRTdataset_2d& d, std::span<const std::int32_t> workspaces,
                   std::string_view routine, KRTstatus& status, bool unsigned_errors) {
  if (!KRFvalid(d)) {
    KRFset_fields(d, status);  // the set's refusal of a dataset that is not valid
    return;
  }
  if (!KRFrows_readable_dataset_2d(d, routine, status)) return;
  const KRTws_bridge& b = data.bridge.ws_bridge;
  const auto nx = int32_of(d.nx()), n = int32_of(static_cast<Index>(workspaces.size()));
  if (groups_in_place(b, workspaces, chunk_offset(b, workspaces), d.ny())) {
    if (!group_rows(data, workspaces, d, d.signal.grid(), d.error.grid(), 0, routine, status, unsigned_errors))
      return;
  } else {
    PtrArray<double, 2> signal, error;
    KRFallocDims(signal, {nx, n}, status);
    KRFallocDims(error, {nx, n}, status);
    // unsigned_errors is left at false here: the output is never the input row, so the shortcut it
    // serves does not arise. A failure leaves d's own arrays untouched.
    if (failed(status) || !group_rows(data, workspaces, d, signal.grid(), error.grid(), 0, routine, status)) {
      KRFdeallocDims(signal, status);
      KRFdeallocDims(error, status);
      return;
    }
    // Released only now, since group_rows was still reading from them.
    KRFdeallocDims(d.signal, status);
    KRFdeallocDims(d.error, status);
    d.signal = signal;
    d.error = error;
  }
  // y still has one value per spectrum unless the counts happen to agree, so it is resized before
  // the numbers are written.
  if (d.y.size() != n) {
    KRFdeallocDims(d.y, status);
    KRFallocDims_ext_d1(d.y, n, status);
    if (failed(status)) return;
  }
  number_workspaces(d, b, workspaces, 0, status);
  KRFcheck(d, status);
}

}  // namespace data_chunks

void KRFgroup_chunk_data(KRTdata& data, std::span<const std::int32_t> workspaces, KRTstatus& status, std::int32_t m,
                         std::int32_t /*nchunks*/, std::int32_t /*size*/) {
  // The chunk's first row is its first workspace's first spectrum, whatever the plan.
  KRTdataset_2d* d = KRFdataset_data(data, kGroup, status, m);
  // The order matters: group_dataset relies on both checks having passed. Without knowledge of the
  // errors' signs, rows grouped onto themselves are scanned for negative errors.
  if (d != nullptr && bridge_readable(data, kGroup, status) && workspaces_known(data, workspaces, kGroup, status))
    group_dataset(data, *d, workspaces, kGroup, status);
}

}  // namespace vx
