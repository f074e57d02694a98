#include "rawdata/raw_spectra.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/axis.hpp"
#include "kernels/integrate.hpp"
#include "rawdata/count_rates.hpp"

namespace vx {

namespace {

/// Counts read at a time: signal and error are the only arrays of the data's size.
constexpr Index kBlockWords = Index{1} << 16;

std::int64_t nonnegative(std::int32_t c) { return std::max<std::int64_t>(c, 0); }

/// Spectra of the whole source, (NSP1 + 1) NPER.
std::int64_t source_spectra(const KRTraw_file& raw) { return (nonnegative(raw.nsp1) + 1) * nonnegative(raw.nper); }

constexpr Refusals refuse{.facility = kFacFiles, .join = "("};

/// A spectrum of no time channel makes no dataset.
bool has_channels(const KRTraw_file& raw, std::string_view routine, KRTstatus& status) {
  if (raw.ntc1 >= 1) return true;
  refuse(status, "raw file holds no time channels", routine);
  return false;
}

/// The listed numbers and the period against the counts: period 0 takes 0 to (NSP1 + 1) NPER - 1,
/// periods 1 to NPER take 0 to NSP1. Every number is tested, not only the largest.
bool valid_request(const KRTraw_file& raw, std::span<const std::int32_t> spectra, std::int32_t period,
                   std::string_view routine, KRTstatus& status) {
  if (!spectra.empty()) {
    const auto [lo, hi] = std::minmax_element(spectra.begin(), spectra.end());
    if (period == 0 && (*lo < 0 || *hi > source_spectra(raw) - 1)) {
      refuse(status, "spectrum numbers not valid for raw file", routine);
      return false;
    }
    if (period != 0 && (*lo < 0 || *hi > raw.nsp1)) {
      refuse(status, "spectrum numbers not valid with period for raw file", routine);
      return false;
    }
  }
  if (period < 0 || period > raw.nper) {
    refuse(status, "period number not valid for raw file", routine);
    return false;
  }
  return has_channels(raw, routine, status);
}

/// The source-wide number of spectrum 0 of the period (period 0: the first period).
std::int64_t period_offset(const KRTraw_file& raw, std::int32_t period) {
  return (std::max<std::int64_t>(period, 1) - 1) * (nonnegative(raw.nsp1) + 1);
}

/// x := "TIM1" widened, and one title line := "TITL".
void read_x_and_title(RawSession& session, Vec<double> x, TextLines& title) {
  for (Index i = 0; i < x.size(); ++i) x[i] = raw_preset<double>();
  session.get<double>("TIM1", x);
  title.allocate({1});
  session.get_texts<Text256::length>("TITL", title.flat(), false);
}

/// Reads the listed spectra block by block and hands each block to f(first column, counts of the
/// block: NTC1 + 1 rows, one column per spectrum). False when a read failed.
template <class F>
bool for_each_block(RawSession& session, std::span<const std::int32_t> spectra, std::int64_t offset,
                    std::string_view routine, F&& f) {
  const Index rows = static_cast<Index>(session.raw().ntc1) + 1;
  const Index n = static_cast<Index>(spectra.size());
  const Index block = std::max<Index>(1, kBlockWords / rows);
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(rows * std::min(block, n)));
  for (Index j0 = 0; j0 < n; j0 += block) {
    const Index m = std::min(block, n - j0);
    const Grid<std::int32_t, 2> counts(buffer.data(), {rows, m});
    if (!session.counts(spectra.subspan(static_cast<std::size_t>(j0), static_cast<std::size_t>(m)), offset, counts,
                        routine))
      return false;
    f(j0, Grid<const std::int32_t, 2>(counts));
  }
  return true;
}

struct Axes {
  KRTaxis x, y, s;
};

/// The two-dimensional dataset's title, axes and flags, then its check.
void finish_2d(KRTdataset_2d& d, const TextLines& title, std::span<const std::int32_t> spectra, KRTstatus& status) {
  for (std::size_t j = 0; j < spectra.size(); ++j) d.y.vec()[static_cast<Index>(j)] = spectra[j];
  Axes axes;
  KRFcreate_code_axis(axes.x, "$t", status);
  KRFcreate_code_axis(axes.s, "$cts", status);
  KRFcreate_code_axis(axes.y, "$spno", status);
  KRFset_fields(d, status,
                Given<KRTdataset_2d>()
                    .with(&KRTdataset_2d::title, title.flat())
                    .with(&KRTdataset_2d::s_axis, axes.s)
                    .with(&KRTdataset_2d::x_axis, axes.x)
                    .with(&KRTdataset_2d::x_distribution, true)
                    .with(&KRTdataset_2d::y_axis, axes.y)
                    .with(&KRTdataset_2d::y_distribution, false));
}

/// The listed spectra of one period from a session already opened.
void spectrum_d2(RawSession& session, std::span<const std::int32_t> spectra, KRTdataset_2d& d, std::int32_t period,
                 KRTstatus& status) {
  const KRTraw_file& raw = session.raw();
  if (!valid_request(raw, spectra, period, "KRFget_spectrum_d2", status)) return;
  const auto n = static_cast<std::int32_t>(spectra.size());
  KRFmake_dataset_2d(d, raw.ntc1 + 1, n, true, true, false, false, status);
  if (failed(status)) return;
  TextLines title;
  read_x_and_title(session, d.x.vec(), title);
  const CountRates rates(d.x.vec());
  const bool read = for_each_block(session, spectra, period_offset(raw, period), "KRFget_data_i2",
                                   [&](Index j0, Grid<const std::int32_t, 2> c) {
                                     for (Index j = 0; j < c.extent(1); ++j)
                                       rates.convert(c.column(j).data() + 1, d.signal.column(j0 + j).data(),
                                                     d.error.column(j0 + j).data());
                                   });
  if (read) finish_2d(d, title, spectra, status);
}

/// One spectrum from a session already opened.
void spectrum_d1(RawSession& session, std::int32_t spectrum, KRTdataset_1d& d, std::int32_t period,
                 KRTstatus& status) {
  const KRTraw_file& raw = session.raw();
  const std::int64_t last = period == 0 ? source_spectra(raw) - 1 : raw.nsp1;
  if (spectrum < 0 || spectrum > last) {
    refuse(status, "spectrum number not valid for raw file", "KRFget_spectrum_d1");
    return;
  }
  // The text the gateway of a list of spectra has always shown.
  if (period < 0 || period > raw.nper) {
    refuse(status, "period number not valid for raw file", "KRFget_spectrum_array_d1");
    return;
  }
  if (!has_channels(raw, "KRFget_spectrum_d1", status)) return;
  KRFmake_dataset_1d(d, raw.ntc1 + 1, true, true, status);
  if (failed(status)) return;
  TextLines title;
  read_x_and_title(session, d.x.vec(), title);
  const bool read = for_each_block(session, std::span(&spectrum, 1), period_offset(raw, period), "KRFget_data_i1",
                                   [&](Index, Grid<const std::int32_t, 2> c) {
                                     CountRates(d.x.vec()).convert(c.column(0).data() + 1, d.signal.data(),
                                                                   d.error.data());
                                   });
  if (!read) return;
  KRTaxis x_axis, s_axis;
  KRFcreate_code_axis(x_axis, "$t", status);
  KRFcreate_code_axis(s_axis, "$cts", status);
  KRFset_fields(d, status,
                Given<KRTdataset_1d>()
                    .with(&KRTdataset_1d::title, title.flat())
                    .with(&KRTdataset_1d::s_axis, s_axis)
                    .with(&KRTdataset_1d::x_axis, x_axis)
                    .with(&KRTdataset_1d::x_distribution, true));
}

}  // namespace

void KRFget_spectrum_d2(KRTraw_file& raw, std::span<const std::int32_t> spectra, KRTdataset_2d& d,
                        std::int32_t period, KRTstatus& status) {
  KRFreset(d, status);
  RawSession session(raw, "KRFget_spectrum_d2", status);
  if (session.ok()) spectrum_d2(session, spectra, d, period, status);
}

void KRFget_raw(std::span<KRTraw_file> raws, std::span<const std::int32_t> spectra, KRTdataset_2d& d,
                std::int32_t period, KRTstatus& status, bool* unsigned_errors) {
  if (unsigned_errors != nullptr) *unsigned_errors = false;
  KRFreset(d, status);
  if (raws.empty()) {
    refuse(status, "no raw file given", "KRFget_raw");
    return;
  }
  const KRTraw_file& first = raws[0];
  TextLines title;
  std::int64_t offset = 0;
  std::optional<CountRates> rates;
  bool all_unsigned = true;
  // Each block of counts is taken while it is in the cache: the first file's counts go into the
  // signal, the others' are added to it, and the last file's turn the sums into counts per
  // microsecond; with one file the counts become rates straight away. The sums are those of
  // adding every file's counts to zeros.
  const auto take_counts = [&](RawSession& session, std::size_t file) {
    const bool opening = file == 0, closing = file + 1 == raws.size();
    const Index n = rates->channels();
    return for_each_block(session, spectra, offset, "KRFget_data_i2", [&](Index j0, Grid<const std::int32_t, 2> c) {
      for (Index j = 0; j < c.extent(1); ++j) {
        const std::int32_t* counts = c.column(j).data() + 1;
        double* s = d.signal.column(j0 + j).data();
        double* e = d.error.column(j0 + j).data();
        if (opening && closing) {
          all_unsigned &= rates->convert(counts, s, e);
          continue;
        }
        if (opening)
          std::copy_n(counts, n, s);
        else
          for (Index i = 0; i < n; ++i) s[i] += counts[i];
        if (closing) all_unsigned &= rates->convert(s, s, e);
      }
    });
  };
  {
    RawSession session(raws[0], "KRFget_raw", status);
    if (!session.ok() || !valid_request(first, spectra, period, "KRFget_raw", status)) return;
    KRFmake_dataset_2d(d, first.ntc1 + 1, static_cast<std::int32_t>(spectra.size()), true, true, false, false, status);
    if (failed(status)) return;
    read_x_and_title(session, d.x.vec(), title);
    rates.emplace(d.x.vec());
    offset = period_offset(first, period);
    if (!take_counts(session, 0)) return;
  }
  for (std::size_t k = 1; k < raws.size(); ++k) {
    KRTraw_file& raw = raws[k];
    RawSession session(raw, "KRFget_raw", status);
    if (!session.ok()) return;
    if (raw.ntc1 != first.ntc1 || raw.nsp1 != first.nsp1) {
      refuse(status, "time channels or spectra for multiple rawfiles incommensurate", "KRFget_raw");
      return;
    }
    if (!take_counts(session, k)) return;
  }
  finish_2d(d, title, spectra, status);
  if (unsigned_errors != nullptr) *unsigned_errors = all_unsigned && !failed(status);
}

void KRFget_spectrum_array_d2(KRTraw_file& raw, std::span<const std::int32_t> spectra, std::span<KRTdataset_2d> d,
                              std::span<const std::int32_t> periods, KRTstatus& status) {
  for (KRTdataset_2d& one : d) KRFreset(one, status);
  RawSession session(raw, "KRFget_spectrum_array_d2", status);
  if (!session.ok()) return;
  if (!periods.empty()) {
    const auto [lo, hi] = std::minmax_element(periods.begin(), periods.end());
    if (*lo < 0 || *hi > raw.nper) {
      refuse(status, "period number not valid for raw file", "KRFget_spectrum_array_d2");
      return;
    }
  }
  // The datasets after a failure stay as reset.
  const std::size_t n = std::min(d.size(), periods.size());
  for (std::size_t i = 0; i < n && !failed(status); ++i) spectrum_d2(session, spectra, d[i], periods[i], status);
}

void KRFget_spectrum_array_d1(KRTraw_file& raw, std::span<const std::int32_t> spectra, std::span<KRTdataset_1d> d,
                              std::int32_t period, KRTstatus& status) {
  RawSession session(raw, "KRFget_spectrum_array_d1", status);
  if (!session.ok()) return;
  if (period != 0 && !spectra.empty()) {
    const auto [lo, hi] = std::minmax_element(spectra.begin(), spectra.end());
    if (*lo < 0 || *hi > raw.nsp1) {
      refuse(status, "period number and spectrum numbers invalid for raw file", "KRFget_spectrum_array_d1");
      return;
    }
  }
  // Spectra before a bad one are read; the datasets from it on are left at their defaults.
  const std::size_t n = std::min(d.size(), spectra.size());
  for (std::size_t i = 0; i < n; ++i) {
    KRFreset(d[i], status);
    if (!failed(status)) spectrum_d1(session, spectra[i], d[i], period, status);
  }
}

void KRFget_spectrum_d1(KRTraw_file& raw, std::int32_t spectrum, KRTdataset_1d& d, std::int32_t period,
                        KRTstatus& status) {
  KRFreset(d, status);
  RawSession session(raw, "KRFget_spectrum_d1", status);
  if (session.ok()) spectrum_d1(session, spectrum, d, period, status);
}

void KRFsumspec_raw_file(KRTraw_file& raw, std::span<const std::int32_t> spectra, KRTdataset_1d& d, double lower,
                         double upper, std::int32_t period, KRTstatus& status) {
  KRFreset(d, status);
  RawSession session(raw, "KRFsumspec_raw_file", status);
  // The texts MATLAB callers have always seen name the two-dimensional reader.
  if (!session.ok() || !valid_request(raw, spectra, period, "KRFget_spectrum_d2", status)) return;
  KRFmake_dataset_1d(d, static_cast<std::int32_t>(spectra.size()), false, false, status);
  if (failed(status)) return;
  std::vector<double> boundaries(static_cast<std::size_t>(raw.ntc1) + 1);
  TextLines title;
  read_x_and_title(session, Vec<double>(boundaries), title);
  std::vector<double> v(static_cast<std::size_t>(raw.ntc1)), e(v.size());
  const Vec<double> signal = d.signal.vec(), error = d.error.vec();
  // No status test between spectra: a limit the kernel refuses is refused for each of them.
  const bool read = for_each_block(session, spectra, period_offset(raw, period), "KRFget_data_i1",
                                   [&](Index j0, Grid<const std::int32_t, 2> c) {
                                     for (Index j = 0; j < c.extent(1); ++j) {
                                       for (std::size_t i = 0; i < v.size(); ++i) {
                                         v[i] = c(static_cast<Index>(i) + 1, j);
                                         e[i] = std::sqrt(v[i]);
                                       }
                                       integrate_1d_hist(signal[j0 + j], error[j0 + j], Vec<const double>(boundaries),
                                                         Vec<const double>(v), Vec<const double>(e), false, lower,
                                                         upper, status);
                                     }
                                   });
  if (!read) return;
  for (std::size_t j = 0; j < spectra.size(); ++j) d.x.vec()[static_cast<Index>(j)] = spectra[j];
  KRTaxis x_axis, s_axis;
  KRFcreate_code_axis(x_axis, "$spno", status);
  KRFcreate_code_axis(s_axis, "$cts", status);
  KRFset_fields(d, status,
                Given<KRTdataset_1d>()
                    .with(&KRTdataset_1d::title, title.flat())
                    .with(&KRTdataset_1d::s_axis, s_axis)
                    .with(&KRTdataset_1d::x_axis, x_axis)
                    .with(&KRTdataset_1d::x_distribution, false));
}

}  // namespace vx
