// Helpers the run-file tests share: synthetic instrument runs in a scratch folder with the object
// files of their data sources (source, moderator at the run's L1, Fermi chopper at its energy),
// options and population arguments, and monitor data built the way population leaves them for a
// one-to-one map, from a raw file or from given rows.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "core/memory.hpp"
#include "core/options.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_support.hpp"
#include "files/file_table.hpp"
#include "instrument/instrument_parts_support.hpp"
#include "mapping/mapping_support.hpp"
#include "rawdata/dae_client.hpp"
#include "rawdata/raw_file_support.hpp"
#include "rawdata/raw_reader.hpp"
#include "rawdata/raw_spectra.hpp"
#include "runfile/data.hpp"
#include "runfile/runfile.hpp"
#include "runfile/runfile_population.hpp"
#include "tools/synthetic_raw.hpp"

namespace vx::test {

using Doubles = std::vector<double>;

/// The run the tests mostly use: two monitors at -1.5 and -4.5 m, four detectors at 4 m, L1 10 m,
/// 100 meV, channels fine enough for the peak searches.
inline syn::InstrumentRun small_run(std::int32_t monitors = 2, std::int32_t detectors = 4) {
  syn::InstrumentRun r;
  r.monitors = monitors;
  r.detectors = detectors;
  r.channels = 1500;
  return r;
}

/// Whether the raw reader holds a file or a live connection is open.
inline bool raw_left_open() { return !raw_header_state().name.empty() || KRFdae_open_count() != 0; }

/// A valid options object with the switches given on.
inline KRToptions options_of(std::initializer_list<OptionSwitch> on) {
  KRToptions o;
  for (OptionSwitch s : on) option_switch(o, s) = true;
  KRFmark_valid(o);
  return o;
}

/// A view of a list.
inline Vec<const double> vec_of(const Doubles& d) { return Vec<const double>(d.data(), static_cast<Index>(d.size())); }

/// A valid dataset of the rows (x the bin boundaries, each row a list of nx values), counts per
/// microsecond as population leaves them: x a distribution, axes "$t", "$wkno" and "$cts".
inline KRTdataset_2d rows_dataset(const Doubles& x, const Doubles& y, const std::vector<Doubles>& signal,
                                  const std::vector<Doubles>& error) {
  return dataset_2d_of(x, y, signal, error,
                       {.title = {"title"},
                        .s_axis = code_axis("$cts"),
                        .x_axis = code_axis("$t"),
                        .y_axis = code_axis("$wkno"),
                        .x_distribution = true,
                        .entry_name = "unknown",
                        .must_succeed = true});
}

/// Bin boundaries from lo to hi in steps.
inline Doubles boundaries_of(double lo, double hi, double step) {
  Doubles x;
  for (double t = lo; t <= hi + step / 2; t += step) x.push_back(t);
  return x;
}

/// Counts per microsecond of a noiseless peak at t0 on a flat background (counts per bin), with
/// counting errors.
struct PeakRow {
  Doubles signal, error;
};
inline PeakRow peak_row(const Doubles& x, double t0, double sigma, double height, double background) {
  PeakRow r;
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    const double w = x[i + 1] - x[i], c = 0.5 * (x[i] + x[i + 1]);
    const double z = (c - t0) / sigma;
    const double counts = background + height * std::exp(-0.5 * z * z);
    r.signal.push_back(counts / w);
    r.error.push_back(std::sqrt(counts) / w);
  }
  return r;
}

/// Monitor data as population leaves them for a one-to-one map without a mask: the dataset, one
/// workspace per row numbered by its y, and effective detectors at the given L2 with the given
/// delays, entry k that of workspace k.
inline KRTdata monitor_data(const KRTdataset_2d& d, const Doubles& L2, const Doubles& delay) {
  KRTstatus s;
  KRTdata m;
  m.datasets.allocate({1});
  KRFcopy(d, m.datasets.flat()[0], s);
  KRTworkspace& w = m.workspace;
  const auto n = static_cast<std::int32_t>(L2.size());
  KRFallocDims_ext_i1(w.work_no, n, s);
  for (std::int32_t i = 0; i < n && i < d.y.size(); ++i) w.work_no.flat()[static_cast<std::size_t>(i)] =
      static_cast<std::int32_t>(d.y.flat()[static_cast<std::size_t>(i)]);
  KRFallocDims_ext_i1(w.effdet_index.good_index, n, s);
  KRFallocDims_ext_i1(w.effdet_index.total_index, n, s);
  for (std::int32_t i = 0; i < n; ++i)
    w.effdet_index.good_index.flat()[static_cast<std::size_t>(i)] =
        w.effdet_index.total_index.flat()[static_cast<std::size_t>(i)] = i + 1;
  KRFmark_valid(w.effdet_index);
  KRFallocDims_ext_d1(w.eff_det.L2, n, s);
  KRFallocDims_ext_d1(w.eff_det.delay_time, static_cast<std::int32_t>(delay.size()), s);
  std::copy(L2.begin(), L2.end(), w.eff_det.L2.flat().begin());
  std::copy(delay.begin(), delay.end(), w.eff_det.delay_time.flat().begin());
  KRFmark_valid(w.eff_det);
  KRFmark_valid(w);
  KRFmark_valid(m);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return m;
}

/// Monitor data as population leaves them after a monitor mask: the rows and workspaces of `m`,
/// other effective detectors (L2 and delays), and workspace k seen through entry good(k) of them (0:
/// every spectrum masked), total(k) the entry of all its spectra.
inline KRTdata with_effective_detectors(const KRTdata& m, const std::vector<std::int32_t>& good,
                                        const std::vector<std::int32_t>& total, const Doubles& L2,
                                        const Doubles& delay) {
  KRTstatus s;
  KRTdata masked;
  KRFcopy(m, masked, s);
  KRTworkspace& w = masked.workspace;
  const auto fill = [&](auto& array, const auto& values) {
    KRFreallocDims(array, {static_cast<std::int32_t>(values.size())}, false, s);
    std::copy(values.begin(), values.end(), array.flat().begin());
  };
  fill(w.effdet_index.good_index, good);
  fill(w.effdet_index.total_index, total);
  fill(w.eff_det.L2, L2);
  fill(w.eff_det.delay_time, delay);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return masked;
}

/// The arrival time (us) at ei meV over L1 + L2 metres after the delay.
inline double arrival(double L1, double L2, double ei, double delay) {
  return syn::flight_time(L1, L2, ei) + delay;
}

/// Monitor data of noiseless peaks (sigma 1% of the flight time) at every monitor's arrival time on a
/// background of one count a bin, in bins of half a microsecond; a monitor marked flat has no peak.
inline KRTdata monitors_at(double L1, double ei, const Doubles& L2, const Doubles& delay,
                           const std::vector<bool>& flat = {}) {
  Doubles t;
  for (std::size_t k = 0; k < L2.size(); ++k) t.push_back(arrival(L1, L2[k], ei, delay[k]));
  const Doubles x = boundaries_of(std::floor(0.6 * *std::min_element(t.begin(), t.end())),
                                  std::ceil(1.4 * *std::max_element(t.begin(), t.end())), 0.5);
  std::vector<Doubles> signal, error;
  Doubles y;
  for (std::size_t k = 0; k < L2.size(); ++k) {
    const bool none = k < flat.size() && flat[k];
    const PeakRow r = peak_row(x, t[k], 0.01 * syn::flight_time(L1, L2[k], ei), none ? 0.0 : 1000.0, 1.0);
    signal.push_back(r.signal);
    error.push_back(r.error);
    y.push_back(static_cast<double>(k + 1));
  }
  return monitor_data(rows_dataset(x, y, signal, error), L2, delay);
}

/// A test with a scratch folder of instrument runs and the object files their data sources name.
class RunfileTest : public RawFileTest {
 protected:
  void TearDown() override {
    EXPECT_FALSE(raw_left_open()) << "a raw file or a connection was left open";
    EXPECT_EQ(file_table_open_count(), 0u) << "every object file is closed";
    RawFileTest::TearDown();
  }

  /// The run's raw file, its description kept in `described`.
  std::string write_run(const std::string& leaf, const syn::InstrumentRun& run) {
    described = syn::filled(syn::instrument_run(run));
    return write(leaf, described);
  }

  /// Source, moderator (at L1) and Fermi chopper (at ei) files.
  void write_instrument_files(double L1, double ei) {
    KRTsource source = valid(KRTsource{});
    source.facility_name = "Northfell";
    source.frequency = 50;
    write_object_file(path("source.nxs"), source, "source");
    KRTmoderator moderator = valid(KRTmoderator{});
    moderator.distance = L1;
    write_object_file(path("moderator.nxs"), moderator, "moderator");
    KRTfermi_chopper chopper = valid(KRTfermi_chopper{});
    chopper.energy = ei;
    write_object_file(path("chopper.nxs"), chopper, "fermi_chopper");
    standin::take_output();
  }

  /// The rows, then the instrument files and the kind of instrument ("chop_inst" or "diff_inst").
  KRTdata_source source_of(const std::vector<SourceRow>& rows, const char* kind = "chop_inst") const {
    std::vector<SourceRow> all = rows;
    all.push_back({path("source.nxs"), "source", "undefined"});
    all.push_back({path("moderator.nxs"), "moderator", "undefined"});
    all.push_back({path("chopper.nxs"), "fermi_chopper", "undefined"});
    all.push_back({"not used", kind, "undefined"});
    return data_source_of(all);
  }

  /// Population arguments over the source and options, nothing else given.
  static RunfilePopulation args_of(const KRTdata_source& source, const KRToptions& options) {
    RunfilePopulation a;
    a.source = &source;
    a.options = &options;
    a.mon_info = {1, 2, 0};
    return a;
  }

  /// The monitor rows of a raw file as population fills them for a one-to-one map, with the
  /// described paths and delays.
  KRTdata monitor_data_of(const std::string& file, const syn::InstrumentRun& run) {
    KRTraw_file raw = opened(file);
    std::vector<std::int32_t> spectra;
    for (std::int32_t s = 1; s <= run.monitors; ++s) spectra.push_back(s);
    KRTstatus s;
    KRTdataset_2d d;
    KRFget_raw(std::span(&raw, 1), spectra, d, 1, s);
    KRFclose_raw_file(raw, s);
    KRFcreate_code_axis(d.y_axis, "$wkno", s);
    EXPECT_FALSE(failed(s)) << standin::take_output();
    const std::vector<double> L2 = syn::run_L2(run);
    const std::vector<float> delays = syn::run_delays(run);
    Doubles mL2, mdelay;
    for (std::int32_t k = 0; k < run.monitors; ++k) {
      mL2.push_back(static_cast<double>(static_cast<float>(L2[static_cast<std::size_t>(k)])));
      mdelay.push_back(static_cast<double>(delays[static_cast<std::size_t>(k)]));
    }
    return monitor_data(d, mL2, mdelay);
  }

  syn::SyntheticRaw described;
};

}  // namespace vx::test
