// The conversion of a chunk of spectra: each spectrum row with the mean geometry of its detectors,
// or each grouped row with its workspace's effective detector, then rebinned onto one grid or
// integrated; only rebinned or integrated when the units are already the axis's.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "datasets/dataset_2d_integrate.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "kernels/geometry.hpp"
#include "runfile/data_chunks.hpp"
#include "runfile/data_population.hpp"
#include "runfile/data_reduction.hpp"

namespace vx {

namespace {

using namespace data_chunks;

// Routine names handed down to the refusals, so that a message names the public entry point and
// not the shared helper that found the error.
constexpr std::string_view kUnitsRebin = "KRFunits_rebin_chunk_data";
constexpr std::string_view kUnitsIntegrate = "KRFunits_integrate_chunk_data";
constexpr std::string_view kUnitsChunk = "KRFunits_chunk_data";

/// The geometry of each spectrum row of d: the means over the detectors of the spectrum its y
/// names. False at the first spectrum the spectra table refuses.
bool spectrum_geometry(const KRTdataset_2d& d, const KRTspectra& spectra, const KRTdetector& detector, double L1,
                       const std::array<double, 2>* mon_ref, UnitsGeometry& g, KRTstatus& status) {
  const Index rows = d.ny();
  // One entry per row of d, sized before the loop writes theta, L2 and delay_time by row number.
  g.resize(rows, status);
  if (failed(status)) return false;
  PlainArray<std::int32_t, 1> dets;
  for (Index j = 0; j < rows; ++j) {
    // The cast drops any fraction, so y = 12.0 names spectrum 12. The finite and magnitude tests
    // must come before it, because converting a NaN or a value beyond 32 bits to an integer is
    // undefined behaviour.
    const double y = d.y(j);
    // A y that names no number names no spectrum: the table refuses 0.
    const std::int32_t s = std::isfinite(y) && std::abs(y) < 2147483647.0 ? static_cast<std::int32_t>(y) : 0;
    KRFgetdets_spectra(spectra, std::span(&s, 1), dets, status);
    if (failed(status)) return false;
    // The mean angle is turned from degrees into radians here; the mean path and delay are stored
    // unscaled.
    g.theta(j) = KRFmean_theta_detector(detector, dets.flat()) * kRadiansPerDegree;
    g.L2(j) = KRFmean_L2_detector(detector, dets.flat());
    g.delay_time(j) = KRFmean_delay_time_detector(detector, dets.flat());
  }
  // The primary path and the monitor reference are set once, being common to all rows; only theta,
  // L2 and delay_time differ from row to row.
  g.L1 = L1;
  g.refer_to(mon_ref);
  return true;
}

/// The rows of d converted with the geometry into single-row datasets; d unchanged.
bool convert_rows(const KRTdataset_2d& d, const UnitsGeometry& g, std::int32_t emode, double efixed,
                  const KRTaxis& axis, PlainArray<KRTdataset_2d, 1>& rows, KRTstatus& status) {
  KRFunits_dataset_2d(d, rows, status, emode, efixed, g.L1, g.L2.vec(), g.theta.vec(), g.delay_time.vec(), axis);
  if (!failed(status)) return true;
  // Whatever rows were made before the error are released, so a caller that gets false has no
  // partial set to deal with.
  KRFdealloc(rows, status);
  return false;
}

/// The spectrum rows of chunk d, each converted with its spectrum's geometry, into single-row
/// datasets; d is destroyed once they exist. False (d unchanged) at an error.
bool split_converted(KRTdataset_2d& d, const KRTspectra& spectra, const KRTdetector& detector, double L1,
                     double efixed, std::int32_t emode, const KRTaxis& axis, const std::array<double, 2>* mon_ref,
                     std::string_view routine, PlainArray<KRTdataset_2d, 1>& rows, KRTstatus& status) {
  // This check has to pass before spectrum_geometry reads a y value for each row.
  if (!KRFrows_readable_dataset_2d(d, routine, status)) return false;
  UnitsGeometry g;
  if (!spectrum_geometry(d, spectra, detector, L1, mon_ref, g, status)) return false;
  if (!convert_rows(d, g, emode, efixed, axis, rows, status)) return false;
  // The chunk's counts now live only in rows, and releasing d keeps both copies from being held
  // through the rebinning or integration. From here on d is just the place for the caller's
  // result, so a later failure cannot bring the old counts back.
  KRFdestroy(d, status);
  return true;
}

}  // namespace

namespace data_chunks {

// Exactly one source of bins is passed on: the descriptor when grid is null, otherwise the grid,
// with the descriptor ignored. The result is built in a separate dataset because d is still being
// read as the input.
void rebin_in_place(KRTdataset_2d& d, Vec<const double> descriptor, const KRTdataset_2d* grid, KRTstatus& status) {
  KRTdataset_2d rebinned;
  KRFrebin_x_dataset_2d(rebinned, status, d,
                        grid == nullptr ? std::optional<Vec<const double>>(descriptor) : std::nullopt, grid);
  KRFtake_dataset_data(d, rebinned, status);
}

void integrate_in_place(KRTdataset_2d& d, std::array<double, 2> range, KRTstatus& status) {
  KRTdataset_2d integrated;
  KRFintegrate_x_d2d_dataset_2d(integrated, d, range[0], range[1], status);
  KRFtake_dataset_data(d, integrated, status);
}

void units_rebin(KRTdataset_2d& d, const KRTspectra& spectra, const KRTdetector& detector, double L1, double efixed,
                 std::int32_t emode, Vec<const double> descriptor, const KRTaxis& axis, const KRTdataset_2d* grid,
                 bool same_units, KRTstatus& status, const std::array<double, 2>* mon_ref, std::string_view routine) {
  // With the units already right no geometry is needed, so spectra, detector, L1 and efixed go
  // unread and d is rebinned whole.
  if (same_units) {
    rebin_in_place(d, descriptor, grid, status);
    return;
  }
  PlainArray<KRTdataset_2d, 1> rows;
  if (!split_converted(d, spectra, detector, L1, efixed, emode, axis, mon_ref, routine, rows, status)) return;
  // After conversion each row has its own x boundaries, since they depend on its flight path and
  // angle. Rebinning puts them all on one grid, which lets them become the rows of the single
  // dataset d again.
  KRFrebin_onto_one_grid_data(rows.flat(), d, status,
                              grid == nullptr ? std::optional<Vec<const double>>(descriptor) : std::nullopt, grid);
  KRFdealloc(rows, status);
}

// Converts, integrates and reassembles a chunk: a d of three spectra becomes three single-row
// datasets, then three integrals, which are contracted back into d. Rows are integrated one by one
// because each has its own x values after the conversion.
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
  // The status test also covers a failed allocation just above, so integrated is not indexed
  // unless it exists.
  for (Index i = 0; i < rows.size() && !failed(status); ++i) {
    KRTdataset_2d& row = rows.flat()[static_cast<std::size_t>(i)];
    KRFintegrate_x_d2d_dataset_2d(integrated.flat()[static_cast<std::size_t>(i)], row, range[0], range[1], status);
    KRFdestroy(row, status);  // each row goes as soon as its integral exists
  }
  // Contracted only when every row has its integral; after an error d stays as split_converted
  // left it, destroyed.
  if (!failed(status)) KRFcontract_arrayd2d_dataset_2d(integrated.flat(), d, status);
  // Both arrays are released on the error path too.
  KRFdealloc(integrated, status);
  KRFdealloc(rows, status);
}

void units_grouped(const KRTdata& data, const KRTdataset_2d& d, std::int32_t first, std::int32_t n,
                   std::int32_t emode, double efixed, double L1, const KRTaxis& axis,
                   std::span<KRTdataset_2d> per_workspace, KRTstatus& status, const std::array<double, 2>* mon_ref) {
  // The order of the tests matters: first >= 1 and n >= 0 are settled before the casts to an
  // unsigned type, where a negative value would turn huge. With first = 5 and n = 4, eight
  // per-workspace datasets are enough and seven are refused; n = 0 is allowed.
  if (first < 1 || n < 0 || static_cast<std::size_t>(first - 1) + static_cast<std::size_t>(n) > per_workspace.size()) {
    refuse(status,
           "workspaces " + std::to_string(first) + " to " + std::to_string(first + n - 1) + " are not all among the " +
               std::to_string(per_workspace.size()) + " per-workspace datasets",
           kUnitsChunk);
    return;
  }
  UnitsGeometry g;
  PlainArray<KRTdataset_2d, 1> rows;
  // The rows are already summed into workspaces, so the geometry comes from the effective
  // detectors of workspaces first to first + n - 1 and not from the spectra table.
  KRFeffective_geometry_data(data, first, n, L1, mon_ref, g, status);
  // Nothing in per_workspace has been touched yet, so an error up to here leaves the earlier
  // results as they were. Unlike the spectrum path, the chunk d is kept.
  if (failed(status) || !convert_rows(d, g, emode, efixed, axis, rows, status)) return;
  for (Index i = 0; i < rows.size(); ++i) {
    KRTdataset_2d& e = per_workspace[static_cast<std::size_t>(first - 1 + i)];
    // The old content is destroyed before the swap, so the slot takes over the converted row
    // without copying it, and rows is left holding only the emptied dataset for the release below.
    KRFdestroy(e, status);
    std::swap(e, rows.flat()[static_cast<std::size_t>(i)]);
  }
  KRFdealloc(rows, status);
}

}  // namespace data_chunks

// Chunks must be converted in order from m = 1: rebin_params shapes the grid for chunk 1 only, and
// later chunks follow the x of dataset 1 so that all of them share the same bins.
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

// No chunk depends on another here, since the range alone fixes the integral; there is no grid to
// take from dataset 1.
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
  // Chunk m starts at workspace (m - 1) * size + 1. With size = 100, chunk 3 starts at 201, and n
  // = 40 makes it cover 201 to 240, so size must be the full chunk length even when the last chunk
  // is shorter.
  if (const KRTdataset_2d* d = KRFdataset_data(data, kUnitsChunk, status, m))
    units_grouped(data, *d, (m - 1) * size + 1, n, emode, efixed, L1, axis, per_workspace, status, mon_ref);
}

}  // namespace vx
