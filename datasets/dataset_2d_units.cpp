#include "datasets/dataset_2d_units.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "kernels/rebin_merge.hpp"
#include "kernels/units.hpp"

namespace vx {

namespace {

constexpr Refusals refuse{};  // bad arguments

constexpr std::string_view kUnits = "KRFunits_dataset_2d";
constexpr std::string_view kSpectrum = "KRFunits_spectrum_dataset_2d";
constexpr std::string_view kRebin = "KRFunits_rebin_dataset_2d";
constexpr std::string_view kExpand1d = "KRFexpand_arrayd1d_dataset_2d";
constexpr std::string_view kExpand2d = "KRFexpand_arrayd2d_dataset_2d";
constexpr std::string_view kContract = "KRFcontract_arrayd2d_dataset_2d";

std::int32_t int32_of(Index n) { return static_cast<std::int32_t>(n); }

/// The kernels take x as bin boundaries: point data along x would lose their last value and come
/// back as bins, so they are refused whatever y holds.
bool convertible(const KRTdataset_2d& d, std::string_view routine, KRTstatus& status) {
  if (KRFhist_x_dataset_2d(d)) return true;
  // The in-place form names no routine; its message keeps the blank the others lose to the name.
  if (routine.empty())
    refuse(status, "units change only permitted on histogram data ");
  else
    refuse(status, "units change only permitted on histogram data", routine);
  return false;
}

/// The tests of a whole dataset before any of its rows is converted, all made before the status
/// is looked at.
bool rows_convertible(const KRTdataset_2d& d, Vec<const double> L2, Vec<const double> theta,
                      Vec<const double> delaytime, KRTstatus& status) {
  if (!KRFrows_readable_dataset_2d(d, kUnits, status)) return false;
  convertible(d, kUnits, status);
  const Index ny = d.ny();
  if (L2.size() != ny) refuse(status, "L2 input must be length of d2d array", kUnits);
  if (theta.size() != ny) refuse(status, "theta input must be length of d2d array", kUnits);
  if (delaytime.size() != ny) refuse(status, "delaytime input must be length of d2d array", kUnits);
  return !failed(status);
}

/// Where one spectrum is and how it flew.
struct Geometry {
  std::int32_t emode;
  double efix, L1, L2, theta, delaytime;
};

/// Row j (0-based) of d converted straight into x, signal and error, which must be null: they come
/// back as new MATLAB-backed arrays of the converted lengths. False when a kernel failed.
bool convert_row(const KRTdataset_2d& d, Index j, const UnitCode& target, const Geometry& g, PtrArray<double, 1>& x,
                 PtrArray<double, 2>& signal, PtrArray<double, 2>& error, KRTstatus& status) {
  const UnitCode source = d.x_axis.code;
  UnitsConversion conversion;
  KRFunits_get_len_arr(source.view(), d.x.vec(), target.view(), g.emode, g.delaytime, g.L1, g.L2, g.theta, g.efix,
                       conversion, status);
  if (failed(status)) return false;
  const std::int32_t n = int32_of(conversion.boundaries());
  const std::int32_t bins = std::max(n - 1, 0);
  KRFallocDims_ext_d1(x, n, status);
  KRFallocDims(signal, {bins, 1}, status);
  KRFallocDims(error, {bins, 1}, status);
  if (failed(status)) return false;
  KRFunits_convert(d.x.vec(), d.signal.column(j), d.error.column(j), g.emode, g.theta, g.efix, d.x_distribution,
                   conversion, x.vec(), signal.vec(), error.vec(), status);
  return !failed(status);
}

/// Row j (0-based) of a dataset already tested into a result already reset: its converted x,
/// signal and error, its y value, labels and the target axis.
void convert_spectrum(const KRTdataset_2d& d, Index j, KRTdataset_2d& result, const Geometry& g,
                      const UnitCode& target, const KRTaxis& axis, KRTstatus& status) {
  if (!convert_row(d, j, target, g, result.x, result.signal, result.error, status)) return;
  KRFallocDims_ext_d1(result.y, 1, status);
  if (failed(status)) return;
  result.y.data()[0] = d.y.data()[j];  // as it stands, also when y holds boundaries
  label_result_dataset_2d(result, d, KeptAxis::none, status);
  KRFcopy(axis, result.x_axis, status);
  complete_result_dataset_2d(result, status);
}

/// Refuses, before anything is allocated, a list naming a row the dataset does not hold.
bool indices_valid(const KRTdataset_2d& d, Vec<const std::int32_t> index, std::string_view routine,
                   KRTstatus& status) {
  const Index ny = d.ny();
  bool ok = index.size() <= ny;
  for (Index k = 0; ok && k < index.size(); ++k) ok = index[k] >= 1 && index[k] <= ny;
  if (!ok) refuse(status, "Invalid dataset_2d indices to extract", routine);
  return ok;
}

/// Row j (0-based) of an nx by ny array in place: the rows are contiguous in storage.
Grid<const double, 1> row_1d(const PtrArray<double, 2>& a, Index j) {
  return Grid<const double, 1>(a.data() + j * a.extent(0), {a.extent(0)});
}
Grid<const double, 2> row_2d(const PtrArray<double, 2>& a, Index j) {
  return Grid<const double, 2>(a.data() + j * a.extent(0), {a.extent(0), 1});
}

/// One element per row named (all rows without a list), each built by `build(element, j)` straight
/// from row j (0-based) of the source.
template <class Element, class Build>
void expand(const KRTdataset_2d& d, KRTstatus& status, PlainArray<Element, 1>& results,
            const std::optional<Vec<const std::int32_t>>& index, std::string_view routine, Build build) {
  if (!KRFrows_readable_dataset_2d(d, routine, status)) return;
  if (index && !indices_valid(d, *index, routine, status)) return;
  const Index n = index ? index->size() : d.ny();
  KRFrealloc(results, int32_of(n), false, status);
  if (failed(status)) return;
  for (Index k = 0; k < n; ++k) {
    build(results.flat()[static_cast<std::size_t>(k)], index ? Index{(*index)[k]} - 1 : k);
    // Every element is made of the same source: one failure would repeat for all that follow.
    if (failed(status)) return;
  }
}

/// Whether element k (0-based) can be joined to the first; a refusal says why.
bool joinable(const KRTdataset_2d& e, Index k, const KRTdataset_2d& first, KRTstatus& status) {
  if (!KRFrows_readable_dataset_2d(e, kContract, status)) return false;
  const std::string element = "dataset_2d element " + std::to_string(k + 1);
  std::string why;
  if (KRFhist_y_dataset_2d(e))
    why = element + " holds histogram data along y: only point data along y can be contracted";
  else if (e.nx() != first.nx())
    why = "signal of " + element + " has " + std::to_string(e.nx()) + " values per row, that of element 1 has " +
          std::to_string(first.nx());
  else if (e.x.size() != first.x.size())
    why = "x array of " + element + " has " + std::to_string(e.x.size()) + " values, that of element 1 has " +
          std::to_string(first.x.size());
  if (why.empty()) return true;
  refuse(status, why, kContract);
  return false;
}

/// ny rows of nx values with the labels and x of first, filled by fill(): how single-row datasets
/// of one x are joined.
template <class Fill>
void join_rows(KRTdataset_2d& result, const KRTdataset_2d& first, std::int32_t nx, std::int32_t ny, Fill fill,
               KRTstatus& status) {
  KRFallocDims_ext_d1(result.y, ny, status);
  KRFallocDims(result.signal, {nx, ny}, status);
  KRFallocDims(result.error, {nx, ny}, status);
  if (failed(status)) return;
  label_result_dataset_2d(result, first, KeptAxis::x, status);
  if (failed(status)) return;
  fill();
  complete_result_dataset_2d(result, status);
}

void copy_row(const KRTdataset_2d& from, KRTdataset_2d& to, Index row) {
  std::copy_n(from.signal.data(), from.signal.size(), to.signal.data() + row * to.nx());
  std::copy_n(from.error.data(), from.error.size(), to.error.data() + row * to.nx());
  std::copy_n(from.y.data(), from.ny(), to.y.data() + row);
}

}  // namespace

void KRFunits_dataset_2d(const KRTdataset_2d& d, PlainArray<KRTdataset_2d, 1>& results, KRTstatus& status,
                         std::int32_t emode, double efix, double L1, Vec<const double> L2, Vec<const double> theta,
                         Vec<const double> delaytime, const KRTaxis& axis) {
  if (!rows_convertible(d, L2, theta, delaytime, status)) return;
  const Index ny = d.ny();
  KRFdealloc(results, status);
  KRFalloc(results, int32_of(ny), status);
  if (failed(status)) return;
  // The dataset and the target were tested above, once for all rows.
  const UnitCode target = axis.code;
  for (Index j = 0; j < ny; ++j) {
    KRTdataset_2d& result = results.flat()[static_cast<std::size_t>(j)];
    convert_spectrum(d, j, result, {emode, efix, L1, L2[j], theta[j], delaytime[j]}, target, axis, status);
    if (failed(status)) return;
  }
}

void KRFunits_spectrum_dataset_2d(const KRTdataset_2d& d, std::int32_t j, KRTdataset_2d& result, std::int32_t emode,
                                  double efix, double L1, double L2, double theta, double delaytime,
                                  const KRTaxis& axis, KRTstatus& status) {
  KRFreset(result, status);
  if (!KRFrows_readable_dataset_2d(d, kSpectrum, status)) return;
  if (j < 1 || j > d.ny()) {
    refuse(status, "row " + std::to_string(j) + " is not a row of a dataset_2d of " + std::to_string(d.ny()) + " rows",
           kSpectrum);
    return;
  }
  if (!convertible(d, kSpectrum, status)) return;
  convert_spectrum(d, j - 1, result, {emode, efix, L1, L2, theta, delaytime}, axis.code, axis, status);
}

void KRFunits_rebin_dataset_2d(std::span<KRTdataset_2d> datasets, KRTstatus& status, std::int32_t emode, double efix,
                               double L1, Vec<const double> L2, Vec<const double> theta,
                               Vec<const double> delaytime, const KRTaxis& axis) {
  const auto m = static_cast<Index>(datasets.size());
  if (L2.size() != m) refuse(status, "L2 input must be length of d2d array");
  if (theta.size() != m) refuse(status, "theta input must be length of d2d array");
  if (delaytime.size() != m) refuse(status, "delaytime input must be length of d2d array");
  if (failed(status)) return;

  // Every element is looked at before the first is converted, so that a refusal changes nothing.
  for (Index k = 0; k < m; ++k) {
    const KRTdataset_2d& e = datasets[static_cast<std::size_t>(k)];
    if (!KRFrows_readable_dataset_2d(e, kRebin, status)) return;
    if (!convertible(e, {}, status)) return;
    if (e.ny() != 1) {
      // Only the first row would be converted: the others would be lost.
      refuse(status,
             "dataset_2d element " + std::to_string(k + 1) + " holds " + std::to_string(e.ny()) +
                 " rows: units change in place converts single-row datasets only",
             kRebin);
      return;
    }
  }

  const UnitCode target = axis.code;
  for (Index k = 0; k < m; ++k) {
    KRTdataset_2d& e = datasets[static_cast<std::size_t>(k)];
    // The old arrays are the kernel's input: the row goes into new ones, which then replace them.
    PtrArray<double, 1> x;
    PtrArray<double, 2> signal, error;
    if (!convert_row(e, 0, target, {emode, efix, L1, L2[k], theta[k], delaytime[k]}, x, signal, error, status)) {
      KRFdeallocDims(x, status);
      KRFdeallocDims(signal, status);
      KRFdeallocDims(error, status);
      return;
    }
    KRFdeallocDims(e.x, status);
    KRFdeallocDims(e.signal, status);
    KRFdeallocDims(e.error, status);
    e.x = x;
    e.signal = signal;
    e.error = error;
    KRFcopy(axis, e.x_axis, status);
    KRFcheck(e, status);
    if (failed(status)) return;
  }
}

void KRFexpand_arrayd1d_dataset_2d(const KRTdataset_2d& d, KRTstatus& status, PlainArray<KRTdataset_1d, 1>& results,
                                   std::optional<Vec<const std::int32_t>> index) {
  expand(d, status, results, index, kExpand1d, [&](KRTdataset_1d& e, Index j) {
    KRFcreate_fields(e,
                     Given<KRTdataset_1d>()
                         .with(&KRTdataset_1d::title, d.title.flat())
                         .with(&KRTdataset_1d::signal, row_1d(d.signal, j).flat())
                         .with(&KRTdataset_1d::error, row_1d(d.error, j).flat())
                         .with(&KRTdataset_1d::s_axis, d.s_axis)
                         .with(&KRTdataset_1d::x, d.x.grid().flat())
                         .with(&KRTdataset_1d::x_axis, d.x_axis)
                         .with(&KRTdataset_1d::x_distribution, d.x_distribution),
                     status);
  });
}

void KRFexpand_arrayd2d_dataset_2d(const KRTdataset_2d& d, KRTstatus& status, PlainArray<KRTdataset_2d, 1>& results,
                                   std::optional<Vec<const std::int32_t>> index) {
  const bool centres = KRFhist_y_dataset_2d(d);
  expand(d, status, results, index, kExpand2d, [&](KRTdataset_2d& e, Index j) {
    const double* y = d.y.data();
    const double value = centres ? (y[j] + y[j + 1]) * 0.5 : y[j];
    KRFcreate_fields(e,
                     Given<KRTdataset_2d>()
                         .with(&KRTdataset_2d::title, d.title.flat())
                         .with(&KRTdataset_2d::signal, row_2d(d.signal, j))
                         .with(&KRTdataset_2d::error, row_2d(d.error, j))
                         .with(&KRTdataset_2d::s_axis, d.s_axis)
                         .with(&KRTdataset_2d::x, d.x.grid().flat())
                         .with(&KRTdataset_2d::x_axis, d.x_axis)
                         .with(&KRTdataset_2d::x_distribution, d.x_distribution)
                         .with(&KRTdataset_2d::y, Grid<const double, 1>(&value, {1}).flat())
                         .with(&KRTdataset_2d::y_axis, d.y_axis)
                         .with(&KRTdataset_2d::y_distribution, false),
                     status);
  });
}

void KRFcontract_arrayd2d_dataset_2d(std::span<const KRTdataset_2d> datasets, KRTdataset_2d& result,
                                     KRTstatus& status) {
  KRFreset(result, status);
  if (datasets.empty()) {
    refuse(status, "at least one dataset_2d is needed to contract", kContract);
    return;
  }
  const KRTdataset_2d& first = datasets.front();
  Index total = 0;
  for (std::size_t k = 0; k < datasets.size(); ++k) {
    if (!joinable(datasets[k], static_cast<Index>(k), first, status)) return;
    total += datasets[k].ny();
  }
  if (total > std::numeric_limits<std::int32_t>::max()) {
    refuse(status, "too many rows for one dataset_2d", kContract);
    return;
  }

  join_rows(
      result, first, int32_of(first.nx()), int32_of(total),
      [&] {
        Index row = 0;
        for (const KRTdataset_2d& e : datasets) {
          copy_row(e, result, row);
          row += e.ny();
        }
      },
      status);
}

bool KRFunits_rebin_x_dataset_2d(const KRTdataset_2d& d, KRTdataset_2d& result, KRTstatus& status,
                                 std::int32_t emode, double efix, double L1, Vec<const double> L2,
                                 Vec<const double> theta, Vec<const double> delaytime, const KRTaxis& axis,
                                 std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference) {
  if (!rows_convertible(d, L2, theta, delaytime, status)) return false;
  const Index ny = d.ny();
  if (ny == 0) {
    KRFcontract_arrayd2d_dataset_2d({}, result, status);
    return true;
  }
  const UnitCode target = axis.code;
  // The first two rows are converted into datasets of their own and rebinned as datasets: the
  // first onto the descriptor or the reference, the second onto the first's boundaries, as every
  // later row is. Whatever would refuse a later row but its own geometry refuses one of these two
  // first, with the same messages; the later rows then go through one pass each.
  const Index whole = std::min<Index>(ny, 2);
  KRTdataset_2d rows[2], rebinned[2];
  const auto release = [&] {
    for (KRTdataset_2d* r : {&rows[0], &rows[1], &rebinned[0], &rebinned[1]}) KRFdestroy(*r, status);
  };
  for (Index j = 0; j < whole; ++j) {
    convert_spectrum(d, j, rows[j], {emode, efix, L1, L2[j], theta[j], delaytime[j]}, target, axis, status);
    if (failed(status)) {
      release();
      return false;
    }
  }
  // All rows are converted before any is rebinned: so a row whose geometry fails stops the whole.
  const UnitCode source = d.x_axis.code;
  std::vector<UnitsConversion> conversions(static_cast<std::size_t>(ny));
  for (Index j = whole; j < ny; ++j) {
    KRFunits_get_len_arr(source.view(), d.x.vec(), target.view(), emode, delaytime[j], L1, L2[j], theta[j], efix,
                         conversions[static_cast<std::size_t>(j)], status);
    if (failed(status)) {
      release();
      return false;
    }
  }
  for (Index j = 0; j < whole; ++j) {
    if (j == 0)
      KRFrebin_x_dataset_2d(rebinned[0], status, rows[0], descriptor, reference);
    else
      KRFrebin_x_dataset_2d(rebinned[1], status, rows[1], std::nullopt, &rebinned[0]);
    KRFdestroy(rows[j], status);
    if (failed(status)) {
      release();
      return true;
    }
  }

  KRFreset(result, status);
  const KRTdataset_2d& first = rebinned[0];
  join_rows(
      result, first, int32_of(first.nx()), int32_of(ny),
      [&] {
        for (Index j = 0; j < whole; ++j) copy_row(rebinned[j], result, j);
        std::vector<double> scratch(static_cast<std::size_t>(d.x.size()));
        for (Index j = whole; j < ny && !failed(status); ++j) {
          result.y.data()[j] = d.y.data()[j];
          KRFunits_rebin_1d_hist(d.x.vec(), d.signal.column(j), d.error.column(j), emode, theta[j], efix,
                                 d.x_distribution, conversions[static_cast<std::size_t>(j)], first.x.vec(),
                                 result.signal.column(j), result.error.column(j), scratch, status);
        }
      },
      status);
  release();
  return true;
}

}  // namespace vx
