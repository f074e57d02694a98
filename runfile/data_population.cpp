#include "runfile/data_population.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "datasets/dataset_2d_integrate.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "kernels/geometry.hpp"
#include "mapping/bridge.hpp"
#include "mapping/workspace.hpp"
#include "mapping/ws_bridge.hpp"
#include "rawdata/raw_spectra.hpp"
#include "runfile/data_reduction.hpp"

namespace vx {

namespace {

constexpr std::string_view kPopulate = "KRFpopulate_data";
constexpr std::string_view kGroup = "KRFgroup_chunk_data";
constexpr std::string_view kUnitsRebin = "KRFunits_rebin_chunk_data";
constexpr std::string_view kUnitsIntegrate = "KRFunits_integrate_chunk_data";
constexpr std::string_view kUnitsChunk = "KRFunits_chunk_data";
constexpr std::string_view kUnitsWarning =
    "units change on dataset during population without rebinning or integrating, are you sure? (KRFpopulate_data)";
constexpr std::int32_t kCode = 3;  // the refusals of arguments this module cannot work with

void refuse(std::string_view text, std::string_view routine, KRTstatus& status) {
  add_error(status, std::string(text) + " (" + std::string(routine) + ")", kFacClass, kCode);
}

std::int32_t int32_of(Index n) { return static_cast<std::int32_t>(n); }

/// Floor division by a positive divisor: a byte count exceeds limit exactly when the spectra
/// exceed floor(limit / bytes per spectrum), with no product that could overflow.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// ---------------------------------------------------------------------------------------------
// Grouping

/// A bridge whose workspaces' runs lie inside its spectrum list, with an effective-detector index
/// for every workspace: what the grouping reads. Asked once per call, not once per chunk.
bool bridge_readable(const KRTdata& data, std::string_view routine, KRTstatus& status) {
  const KRTws_bridge& b = data.bridge.ws_bridge;
  if (!KRFruns_inside_ws_bridge(b)) {
    refuse("the bridge's workspaces do not lie inside its spectrum list", routine, status);
    return false;
  }
  if (data.workspace.effdet_index.good_index.size() < b.work_no.size()) {
    refuse("the workspace's effective-detector index holds fewer workspaces than the bridge", routine, status);
    return false;
  }
  return true;
}

/// Workspace indices (1-based) that the bridge holds.
bool workspaces_known(const KRTdata& data, std::span<const std::int32_t> workspaces, std::string_view routine,
                      KRTstatus& status) {
  const Index nws = data.bridge.ws_bridge.work_no.size();
  for (const std::int32_t w : workspaces) {
    if (w < 1 || w > nws) {
      refuse("workspace index " + std::to_string(w) + " is not one of the bridge's " + std::to_string(nws) +
                 " workspaces",
             routine, status);
      return false;
    }
  }
  return true;
}

/// The workspace indices first to first + n - 1 (1-based, bridge order).
std::vector<std::int32_t> workspace_indices(std::int32_t first, Index n) {
  std::vector<std::int32_t> w(static_cast<std::size_t>(n));
  std::iota(w.begin(), w.end(), first);
  return w;
}

/// Position in spec_no (0-based) of the first spectrum of the first workspace: row 0 of the chunk.
Index chunk_offset(const KRTws_bridge& b, std::span<const std::int32_t> workspaces) {
  return workspaces.empty() ? 0 : Index{b.spec_ind(workspaces.front() - 1)} - 1;
}

/// Whether the grouped rows can overwrite the spectrum rows they come from: as many rows as
/// workspaces, and no workspace reading a row before its own, which earlier ones have written.
bool groups_in_place(const KRTws_bridge& b, std::span<const std::int32_t> workspaces, Index offset, Index rows) {
  if (static_cast<Index>(workspaces.size()) != rows) return false;
  for (std::size_t i = 0; i < workspaces.size(); ++i) {
    const Index w = workspaces[i] - 1;
    if (b.total_spec(w) > 0 && Index{b.spec_ind(w)} - 1 - offset < static_cast<Index>(i)) return false;
  }
  return true;
}

/// Sums the good spectra of each workspace of the chunk d into column col0 + i of signal and error
/// (nx by columns): NaN for a workspace whose spectra are all masked, 0 for one without spectra.
/// The columns may be d's own rows when `groups_in_place` allows it. The bridge and the workspaces
/// have been asked about. The signals are written first, then the errors: the workspaces' columns
/// of each array follow one another, so each is written as one stream. `unsigned_errors`: no error
/// of d has its sign bit set, so a row grouped onto itself need not even be read.
bool group_rows(const KRTdata& data, std::span<const std::int32_t> workspaces, const KRTdataset_2d& d,
                Mat<double> signal, Mat<double> error, Index col0, std::string_view routine, KRTstatus& status,
                bool unsigned_errors = false) {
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
      const Index r = p - 1 - offset;
      if (r < 0 || r >= rows) {
        refuse("spectrum position " + std::to_string(p) + " of workspace " + std::to_string(w) +
                   " is not one of the chunk's " + std::to_string(rows) + " rows",
               routine, status);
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
      double* o = out.data() + (col0 + static_cast<Index>(i)) * nx;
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
          if (row != o) std::copy_n(row, nx, o);
        } else if (row != o ||
                   (!unsigned_errors && std::any_of(row, row + nx, [](double v) { return std::signbit(v); }))) {
          for (Index j = 0; j < nx; ++j) o[j] = std::abs(row[j]);
        }
      } else {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (const std::int32_t k : r) {
          const double* row = in + Index{k} * nx;
          for (Index j = 0; j < nx; ++j) sum[static_cast<std::size_t>(j)] += errors ? row[j] * row[j] : row[j];
        }
        for (Index j = 0; j < nx; ++j)
          o[j] = errors ? std::sqrt(sum[static_cast<std::size_t>(j)]) : sum[static_cast<std::size_t>(j)];
      }
    }
    return true;
  };
  return group(d.signal.data(), signal, false) && group(d.error.data(), error, true);
}

/// y := the numbers of the workspaces (as many values as workspaces), with the "$wkno" axis.
void number_workspaces(KRTdataset_2d& d, const KRTws_bridge& b, std::span<const std::int32_t> workspaces, Index y0,
                       KRTstatus& status) {
  for (std::size_t i = 0; i < workspaces.size(); ++i) d.y(y0 + static_cast<Index>(i)) = b.work_no(workspaces[i] - 1);
  KRTaxis axis;
  KRFcreate_code_axis(axis, "$wkno", status);
  KRFcopy(axis, d.y_axis, status);
}

/// Dataset d of spectrum rows grouped into its workspaces' rows, in place when the rows allow it;
/// the rest of d (title, x, flags, x and signal axes) stays. The bridge and the workspaces have
/// been asked about.
void group_dataset(const KRTdata& data, KRTdataset_2d& d, std::span<const std::int32_t> workspaces,
                   std::string_view routine, KRTstatus& status, bool unsigned_errors = false) {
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
    if (failed(status) || !group_rows(data, workspaces, d, signal.grid(), error.grid(), 0, routine, status)) {
      KRFdeallocDims(signal, status);
      KRFdeallocDims(error, status);
      return;
    }
    KRFdeallocDims(d.signal, status);
    KRFdeallocDims(d.error, status);
    d.signal = signal;
    d.error = error;
  }
  if (d.y.size() != n) {
    KRFdeallocDims(d.y, status);
    KRFallocDims_ext_d1(d.y, n, status);
    if (failed(status)) return;
  }
  number_workspaces(d, b, workspaces, 0, status);
  KRFcheck(d, status);
}

// ---------------------------------------------------------------------------------------------
// Conversion of a chunk

/// The geometry of each spectrum row of d: the means over the detectors of the spectrum its y
/// names. False at the first spectrum the spectra table refuses.
bool spectrum_geometry(const KRTdataset_2d& d, const KRTspectra& spectra, const KRTdetector& detector, double L1,
                       const std::array<double, 2>* mon_ref, UnitsGeometry& g, KRTstatus& status) {
  const Index rows = d.ny();
  g.resize(rows, status);
  if (failed(status)) return false;
  PlainArray<std::int32_t, 1> dets;
  for (Index j = 0; j < rows; ++j) {
    const double y = d.y(j);
    // A y that names no number names no spectrum: the table refuses 0.
    const std::int32_t s = std::isfinite(y) && std::abs(y) < 2147483647.0 ? static_cast<std::int32_t>(y) : 0;
    KRFgetdets_spectra(spectra, std::span(&s, 1), dets, status);
    if (failed(status)) return false;
    g.theta(j) = KRFmean_theta_detector(detector, dets.flat()) * kRadiansPerDegree;
    g.L2(j) = KRFmean_L2_detector(detector, dets.flat());
    g.delay_time(j) = KRFmean_delay_time_detector(detector, dets.flat());
  }
  g.L1 = L1;
  g.refer_to(mon_ref);
  return true;
}

/// The rows of d converted with the geometry into single-row datasets; d unchanged.
bool convert_rows(const KRTdataset_2d& d, const UnitsGeometry& g, std::int32_t emode, double efixed,
                  const KRTaxis& axis, PlainArray<KRTdataset_2d, 1>& rows, KRTstatus& status) {
  KRFunits_dataset_2d(d, rows, status, emode, efixed, g.L1, g.L2.vec(), g.theta.vec(), g.delay_time.vec(), axis);
  if (!failed(status)) return true;
  KRFdealloc(rows, status);
  return false;
}

/// The spectrum rows of chunk d, each converted with its spectrum's geometry, into single-row
/// datasets; d is destroyed once they exist. False (d unchanged) at an error.
bool split_converted(KRTdataset_2d& d, const KRTspectra& spectra, const KRTdetector& detector, double L1,
                     double efixed, std::int32_t emode, const KRTaxis& axis, const std::array<double, 2>* mon_ref,
                     std::string_view routine, PlainArray<KRTdataset_2d, 1>& rows, KRTstatus& status) {
  if (!KRFrows_readable_dataset_2d(d, routine, status)) return false;
  UnitsGeometry g;
  if (!spectrum_geometry(d, spectra, detector, L1, mon_ref, g, status)) return false;
  if (!convert_rows(d, g, emode, efixed, axis, rows, status)) return false;
  KRFdestroy(d, status);
  return true;
}

/// Dataset d rebinned in place onto the descriptor's boundaries, or onto `grid`'s when one is given.
void rebin_in_place(KRTdataset_2d& d, Vec<const double> descriptor, const KRTdataset_2d* grid, KRTstatus& status) {
  KRTdataset_2d rebinned;
  KRFrebin_x_dataset_2d(rebinned, status, d,
                        grid == nullptr ? std::optional<Vec<const double>>(descriptor) : std::nullopt, grid);
  KRFtake_dataset_data(d, rebinned, status);
}

/// Every row of dataset d integrated in place over the range into one x bin.
void integrate_in_place(KRTdataset_2d& d, std::array<double, 2> range, KRTstatus& status) {
  KRTdataset_2d integrated;
  KRFintegrate_x_d2d_dataset_2d(integrated, d, range[0], range[1], status);
  KRFtake_dataset_data(d, integrated, status);
}

/// Chunk d rebinned onto the grid of the descriptor, or of `grid` (chunk 1's, for every later
/// chunk, so that no result depends on the chunk plan); converted first unless the units are
/// already the axis's.
void units_rebin(KRTdataset_2d& d, const KRTspectra& spectra, const KRTdetector& detector, double L1, double efixed,
                 std::int32_t emode, Vec<const double> descriptor, const KRTaxis& axis, const KRTdataset_2d* grid,
                 bool same_units, KRTstatus& status, const std::array<double, 2>* mon_ref, std::string_view routine) {
  if (same_units) {
    rebin_in_place(d, descriptor, grid, status);
    return;
  }
  PlainArray<KRTdataset_2d, 1> rows;
  if (!split_converted(d, spectra, detector, L1, efixed, emode, axis, mon_ref, routine, rows, status)) return;
  KRFrebin_onto_one_grid_data(rows.flat(), d, status,
                              grid == nullptr ? std::optional<Vec<const double>>(descriptor) : std::nullopt, grid);
  KRFdealloc(rows, status);
}

/// Chunk d integrated row by row over the range, converted first unless the units are already
/// the axis's (the range is then in the new units).
void units_integrate(KRTdataset_2d& d, const KRTspectra& spectra, const KRTdetector& detector, double L1,
                     double efixed, std::int32_t emode, std::array<double, 2> range, const KRTaxis& axis,
                     bool same_units, KRTstatus& status, const std::array<double, 2>* mon_ref,
                     std::string_view routine) {
  if (same_units) {
    integrate_in_place(d, range, status);
    return;
  }
  PlainArray<KRTdataset_2d, 1> rows;
  if (!split_converted(d, spectra, detector, L1, efixed, emode, axis, mon_ref, routine, rows, status)) return;
  PlainArray<KRTdataset_2d, 1> integrated;
  KRFalloc(integrated, int32_of(rows.size()), status);
  for (Index i = 0; i < rows.size() && !failed(status); ++i) {
    KRTdataset_2d& row = rows.flat()[static_cast<std::size_t>(i)];
    KRFintegrate_x_d2d_dataset_2d(integrated.flat()[static_cast<std::size_t>(i)], row, range[0], range[1], status);
    KRFdestroy(row, status);  // each row goes as soon as its integral exists
  }
  if (!failed(status)) KRFcontract_arrayd2d_dataset_2d(integrated.flat(), d, status);
  KRFdealloc(integrated, status);
  KRFdealloc(rows, status);
}

/// The grouped chunk d of workspaces first to first + n - 1 converted with each workspace's
/// effective detector into those elements of the per-workspace datasets; d unchanged.
void units_grouped(const KRTdata& data, const KRTdataset_2d& d, std::int32_t first, std::int32_t n,
                   std::int32_t emode, double efixed, double L1, const KRTaxis& axis,
                   std::span<KRTdataset_2d> per_workspace, KRTstatus& status, const std::array<double, 2>* mon_ref) {
  if (first < 1 || n < 0 || static_cast<std::size_t>(first - 1) + static_cast<std::size_t>(n) > per_workspace.size()) {
    refuse("workspaces " + std::to_string(first) + " to " + std::to_string(first + n - 1) + " are not all among the " +
               std::to_string(per_workspace.size()) + " per-workspace datasets",
           kUnitsChunk, status);
    return;
  }
  UnitsGeometry g;
  PlainArray<KRTdataset_2d, 1> rows;
  KRFeffective_geometry_data(data, first, n, L1, mon_ref, g, status);
  if (failed(status) || !convert_rows(d, g, emode, efixed, axis, rows, status)) return;
  for (Index i = 0; i < rows.size(); ++i) {
    KRTdataset_2d& e = per_workspace[static_cast<std::size_t>(first - 1 + i)];
    KRFdestroy(e, status);
    std::swap(e, rows.flat()[static_cast<std::size_t>(i)]);
  }
  KRFdealloc(rows, status);
}

// ---------------------------------------------------------------------------------------------
// Population

/// The arguments a population cannot go without; a message for each that is missing.
bool arguments_given(const DataPopulation& a, KRTstatus& status) {
  bool ok = true;
  const auto need = [&](bool given, std::string_view text) {
    if (given) return;
    refuse(text, kPopulate, status);
    ok = false;
  };
  need(a.map != nullptr && a.mask != nullptr && a.detector != nullptr && a.spectra != nullptr && !a.raws.empty(),
       "a map, a mask, raw files, a detector and spectra must be given");
  need(!a.rebin || a.rebin_params.has_value(), "rebin parameters must be given to rebin");
  need(!a.units || a.axis != nullptr, "an axis must be given to change units");
  need(!a.integrate || a.rebin || a.integration.has_value(), "an integration range must be given to integrate");
  return ok;
}

/// The spectra of consecutive workspaces follow one another: each chunk's spectra are one run.
bool runs_consecutive(const KRTws_bridge& b, KRTstatus& status) {
  for (Index w = 1; w < b.work_no.size(); ++w) {
    if (Index{b.spec_ind(w)} != Index{b.spec_ind(w - 1)} + b.total_spec(w - 1)) {
      refuse("the spectra of workspaces " + std::to_string(w) + " and " + std::to_string(w + 1) +
                 " do not follow one another in the bridge",
             kPopulate, status);
      return false;
    }
  }
  return true;
}

/// Spectra read at a time: pieces of whole workspaces of about this many bytes of signal and error,
/// so that the read, the processing and the grouping of a piece stay in the cache. The chunk plan
/// bounds the memory; pieces only make it smaller, and every row is handled alone, so the result is
/// the same for any cut.
constexpr std::int64_t kPieceBytes = std::int64_t{4} << 20;

/// The run of one population call: the piece in hand, the per-workspace datasets and the spectrum
/// list, released on every way out.
class Population {
 public:
  Population(KRTdata& data, const DataPopulation& a, const ChunkPlan& plan, KRTstatus& status)
      : data_(data), a_(a), plan_(plan), status_(status) {}
  Population(const Population&) = delete;
  Population& operator=(const Population&) = delete;
  ~Population() {
    KRFdestroy(piece_, status_);
    KRFdealloc(per_workspace_, status_);
    free_plain_array(list_, status_);
  }

  void run() {
    KRFdealloc(data_.datasets, status_);
    KRFalloc(data_.datasets, 1, status_);
    if (failed(status_)) return;
    warn_ = a_.units && !a_.rebin && !a_.integrate;
    if (warn_) KRFwrite_line(kUnitsWarning, status_);
    if (whole_in_place()) {
      whole();
      return;
    }
    for (std::int32_t m = 1; m <= plan_.count; ++m)
      if (!chunk(m)) return;
    free_plain_array(list_, status_);
    if (per_workspace_.allocated()) {
      KRFdealloc(data_.datasets, status_);
      std::swap(data_.datasets, per_workspace_);
      KRFset_fields(data_, status_);  // the check of what the chunks made
      return;
    }
    complete_result_dataset_2d(final(), status_);
    KRFset_fields(data_, status_);
    if (failed(status_)) return;
    if (plan_.count == 1 && warn_ && !same_units_)
      KRFunits_data(data_, status_, a_.emode, a_.efixed, a_.L1, *a_.axis, mon_ref());
  }

 private:
  KRTdataset_2d& final() { return data_.datasets.flat()[0]; }
  const std::array<double, 2>* mon_ref() const { return a_.mon_ref ? &*a_.mon_ref : nullptr; }

  bool background_on() const {
    OptionKeywords keywords{};
    keywords[kBgrd] = a_.background.has_value();
    return KRFpresent(a_.options, keywords);
  }

  /// Counts to keep as they are, whose grouping can overwrite its own rows: read whole into the
  /// data object and grouped there, with no second array, in one chunk or several. The spectra read
  /// are then the result itself, so nothing is held beside it that a chunk plan would bound.
  bool whole_in_place() const {
    if (a_.units || a_.rebin || a_.integrate || background_on()) return false;
    const KRTws_bridge& b = data_.bridge.ws_bridge;
    const std::vector<std::int32_t> all = workspace_indices(1, b.work_no.size());
    Index rows = 0;
    for (const std::int32_t n : b.total_spec.flat()) rows += n;
    return groups_in_place(b, all, chunk_offset(b, all), std::max<Index>(rows, 1));
  }

  void whole() {
    const auto nws = int32_of(data_.bridge.ws_bridge.work_no.size());
    const std::vector<std::int32_t> all = workspace_indices(1, nws);
    if (!read(1, nws, final())) return;
    KRFmark_valid(data_);
    group_dataset(data_, final(), all, kPopulate, status_, unsigned_errors_);
  }

  /// Chunk m, piece by piece; false at an error.
  bool chunk(std::int32_t m) {
    const KRTws_bridge& b = data_.bridge.ws_bridge;
    const std::int64_t per_spectrum = std::int64_t{std::max(a_.raws[0].ntc1, 0)} * 16;
    const std::int32_t end = plan_.first(m) + plan_.workspaces(m);
    for (std::int32_t first = plan_.first(m); first < end;) {
      std::int32_t next = first + 1;
      std::int64_t bytes = b.total_spec(first - 1) * per_spectrum;
      while (next < end && bytes + b.total_spec(next - 1) * per_spectrum <= kPieceBytes)
        bytes += b.total_spec(next++ - 1) * per_spectrum;
      if (!piece(first, next - first)) return false;
      first = next;
    }
    return true;
  }

  /// Reads, processes and groups workspaces first to first + n - 1; false at an error.
  bool piece(std::int32_t first, std::int32_t n) {
    const std::vector<std::int32_t> workspaces = workspace_indices(first, n);
    KRTdataset_2d& d = piece_;
    if (!read(first, n, d)) return false;
    if (!started_) {
      same_units_ = a_.axis == nullptr || KRFcompare_units_axis(d.x_axis, *a_.axis);
      if (warn_ && !same_units_ && plan_.count > 1)
        KRFalloc(per_workspace_, int32_of(data_.bridge.ws_bridge.work_no.size()), status_);
      if (failed(status_)) return false;
    }
    KRFmark_valid(data_);
    if (!background(d) || !process(d)) return false;
    if (per_workspace_.allocated()) {
      group_dataset(data_, d, workspaces, kPopulate, status_);
      if (failed(status_)) return false;
      units_grouped(data_, d, first, n, a_.emode, a_.efixed, a_.L1, *a_.axis, per_workspace_.flat(), status_,
                    mon_ref());
    } else {
      group_into_final(d, workspaces);
    }
    started_ = true;
    KRFdestroy(d, status_);
    return !failed(status_);
  }

  /// The spectra of workspaces first to first + n - 1, one run of spec_no, into d.
  bool read(std::int32_t first, std::int32_t n, KRTdataset_2d& d) {
    const KRTws_bridge& b = data_.bridge.ws_bridge;
    const Index start = Index{b.spec_ind(first - 1)} - 1;
    Index count = 0;
    for (Index w = first - 1; w < first - 1 + n; ++w) count += b.total_spec(w);
    const Index held = b.spec_no.size();
    if (held == 0) {
      refuse("the workspaces hold no spectra to read", kPopulate, status_);
      return false;
    }
    // Workspaces without spectra read one spectrum for the time channels; no workspace sums it.
    const Index from = count == 0 ? std::min(start, held - 1) : start;
    realloc_plain_array(list_, {int32_of(std::max<Index>(count, 1))}, false, status_);
    if (failed(status_)) return false;
    std::copy_n(b.spec_no.data() + from, list_.size(), list_.data());
    KRFget_raw(a_.raws, list_.flat(), d, a_.period, status_, &unsigned_errors_);
    return !failed(status_);
  }

  bool background(KRTdataset_2d& d) {
    if (!background_on()) return true;
    const auto [x1, x2] = *a_.background;
    // The piece is not one of the data object's datasets: it is lent to a holder of its own.
    KRTdata holder;
    KRFalloc(holder.datasets, 1, status_);
    if (failed(status_)) return false;
    std::swap(holder.datasets.flat()[0], d);
    KRFbackground_data(holder, x1, x2, status_, 1);
    std::swap(holder.datasets.flat()[0], d);
    KRFdealloc(holder.datasets, status_);
    return !failed(status_);
  }

  /// Conversion, rebinning or integration as the switches ask; rebinning before integration.
  bool process(KRTdataset_2d& d) {
    // Every piece after the first is put onto the first one's grid, the grid of its first row.
    const KRTdataset_2d* grid = started_ && !per_workspace_.allocated() ? &final() : nullptr;
    if (a_.units && a_.rebin) {
      units_rebin(d, *a_.spectra, *a_.detector, a_.L1, a_.efixed, a_.emode, *a_.rebin_params, *a_.axis, grid,
                  same_units_, status_, mon_ref(), kPopulate);
    } else if (a_.units && a_.integrate) {
      units_integrate(d, *a_.spectra, *a_.detector, a_.L1, a_.efixed, a_.emode, *a_.integration, *a_.axis,
                      same_units_, status_, mon_ref(), kPopulate);
    } else if (a_.rebin) {
      rebin_in_place(d, *a_.rebin_params, grid, status_);
    } else if (a_.integrate) {
      integrate_in_place(d, *a_.integration, status_);
    }
    return !failed(status_);
  }

  /// The rows of piece d grouped straight into the final dataset's rows of its workspaces; the
  /// final dataset takes its labels and x from the first piece.
  void group_into_final(const KRTdataset_2d& d, std::span<const std::int32_t> workspaces) {
    if (!KRFrows_readable_dataset_2d(d, kPopulate, status_)) return;
    KRTdataset_2d& f = final();
    if (!started_) {
      const KRTws_bridge& b = data_.bridge.ws_bridge;
      const auto nx = int32_of(d.nx()), nws = int32_of(b.work_no.size());
      KRFallocDims(f.signal, {nx, nws}, status_);
      KRFallocDims(f.error, {nx, nws}, status_);
      KRFallocDims_ext_d1(f.y, nws, status_);
      if (failed(status_)) return;
      label_result_dataset_2d(f, d, KeptAxis::x, status_);
      number_workspaces(f, b, workspace_indices(1, nws), 0, status_);
      if (failed(status_)) return;
    } else if (d.nx() != f.nx() || d.x.size() != f.x.size()) {
      refuse("the spectra of workspaces " + std::to_string(workspaces.front()) + " on have " +
                 std::to_string(d.nx()) + " x bins, those before them " + std::to_string(f.nx()),
             kPopulate, status_);
      return;
    }
    group_rows(data_, workspaces, d, f.signal.grid(), f.error.grid(), workspaces.front() - 1, kPopulate, status_);
  }

  KRTdata& data_;
  const DataPopulation& a_;
  const ChunkPlan plan_;
  KRTstatus& status_;
  KRTdataset_2d piece_;  // the spectra in hand
  PlainArray<KRTdataset_2d, 1> per_workspace_;
  PlainArray<std::int32_t, 1> list_;
  bool warn_ = false;
  bool same_units_ = true;
  bool started_ = false;  // a piece has been grouped: the final dataset has its grid
  bool unsigned_errors_ = false;  // no error of the spectra last read has its sign bit set
};

}  // namespace

std::optional<ChunkPlan> KRFplan_chunks_data(std::span<const std::int32_t> total_spec, std::int32_t ntc1,
                                             ChunkPair chunk, KRTstatus& status) {
  const auto nws = static_cast<std::int64_t>(total_spec.size());
  if (nws == 0) {
    refuse("no workspaces to read: the map and mask leave none", kPopulate, status);
    return std::nullopt;
  }
  const auto all = static_cast<std::int32_t>(nws);
  if (chunk[0] < 1) return ChunkPlan{all, 1, all};
  if (ntc1 < 1) {
    refuse("the raw files hold no time channels: no chunk can be sized for the memory limit", kPopulate, status);
    return std::nullopt;
  }
  // Byte counts and the limit in 64 bits: limits of 2048 MB and more and chunks above 2 GB fit.
  const std::int64_t limit = std::int64_t{chunk[1]} * 1048576;
  const std::int64_t per_spectrum = std::int64_t{ntc1} * 16;
  const std::int64_t most = floor_div(limit, per_spectrum);  // spectra that fit
  std::vector<std::int64_t> before(total_spec.size() + 1, 0);
  for (std::size_t w = 0; w < total_spec.size(); ++w) before[w + 1] = before[w] + total_spec[w];
  std::int64_t size = chunk[0], failed_spectra = 0;
  while (size >= 1) {
    const std::int64_t count = (nws + size - 1) / size;
    const std::int64_t last = nws % size == 0 ? size : nws % size;
    bool fits = true;
    for (std::int64_t k = 0; k < count && fits; ++k) {
      const std::int64_t spectra = before[static_cast<std::size_t>(std::min(nws, (k + 1) * size))] -
                                   before[static_cast<std::size_t>(k * size)];
      if (spectra > most) {
        failed_spectra = spectra;
        fits = false;
      }
    }
    if (fits)
      return ChunkPlan{static_cast<std::int32_t>(size), static_cast<std::int32_t>(count),
                       static_cast<std::int32_t>(last)};
    size /= 2;
  }
  add_error(status,
            "too many spectra:" + std::to_string(failed_spectra) +
                ", for pre-defined memory limit, maximum possible per chunk: " + std::to_string(limit / per_spectrum) +
                " (KRFpopulate_data)",
            kFacClass, 2);
  return std::nullopt;
}

void KRFpopulate_data(KRTdata& data, const DataPopulation& args, KRTstatus& status) {
  if (!arguments_given(args, status)) return;
  if (KRFvalid(data.bridge)) KRFdestroy(data.bridge, status);
  KRFpopulate_bridge(data.bridge, *args.map, *args.mask, status);
  if (failed(status)) return;
  if (KRFvalid(data.workspace)) KRFdestroy(data.workspace, status);
  KRFpopulate_workspace(data.workspace, data.bridge.ws_bridge, *args.spectra, *args.detector, status);
  if (failed(status)) return;
  const KRTws_bridge& b = data.bridge.ws_bridge;
  if (!bridge_readable(data, kPopulate, status) || !runs_consecutive(b, status)) return;
  const std::optional<ChunkPlan> plan = KRFplan_chunks_data(b.total_spec.flat(), args.raws[0].ntc1, args.chunk, status);
  if (!plan) return;
  Population(data, args, *plan, status).run();
}

void KRFgroup_chunk_data(KRTdata& data, std::span<const std::int32_t> workspaces, KRTstatus& status, std::int32_t m,
                         std::int32_t /*nchunks*/, std::int32_t /*size*/) {
  // The chunk's first row is its first workspace's first spectrum, whatever the plan.
  KRTdataset_2d* d = KRFdataset_data(data, kGroup, status, m);
  if (d != nullptr && bridge_readable(data, kGroup, status) && workspaces_known(data, workspaces, kGroup, status))
    group_dataset(data, *d, workspaces, kGroup, status);
}

void KRFunits_rebin_chunk_data(KRTdata& data, const KRTspectra& spectra, const KRTdetector& detector, double L1,
                               double efixed, std::int32_t emode, Vec<const double> rebin_params,
                               const KRTaxis& axis, std::int32_t m, bool same_units, KRTstatus& status,
                               const std::array<double, 2>* mon_ref) {
  KRTdataset_2d* d = KRFdataset_data(data, kUnitsRebin, status, m);
  if (d == nullptr) return;
  // Dataset 1 holds chunk 1 on its grid by the time a later chunk comes.
  const KRTdataset_2d* grid = m > 1 ? &data.datasets.flat()[0] : nullptr;
  units_rebin(*d, spectra, detector, L1, efixed, emode, rebin_params, axis, grid, same_units, status, mon_ref,
              kUnitsRebin);
}

void KRFunits_integrate_chunk_data(KRTdata& data, const KRTspectra& spectra, const KRTdetector& detector,
                                   double L1, double efixed, std::int32_t emode, std::array<double, 2> range,
                                   const KRTaxis& axis, std::int32_t m, bool same_units, KRTstatus& status,
                                   const std::array<double, 2>* mon_ref) {
  if (KRTdataset_2d* d = KRFdataset_data(data, kUnitsIntegrate, status, m))
    units_integrate(*d, spectra, detector, L1, efixed, emode, range, axis, same_units, status, mon_ref,
                    kUnitsIntegrate);
}

void KRFunits_chunk_data(KRTdata& data, std::int32_t m, std::int32_t n, std::int32_t size, std::int32_t emode,
                         double efixed, double L1, const KRTaxis& axis, std::span<KRTdataset_2d> per_workspace,
                         KRTstatus& status, const std::array<double, 2>* mon_ref) {
  if (const KRTdataset_2d* d = KRFdataset_data(data, kUnitsChunk, status, m))
    units_grouped(data, *d, (m - 1) * size + 1, n, emode, efixed, L1, axis, per_workspace, status, mon_ref);
}

}  // namespace vx
