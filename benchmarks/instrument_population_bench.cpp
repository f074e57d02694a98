// The instrument of a run of 100 000 detectors and 70 000 spectra (and three smaller instruments of
// the same proportions, for the growth with size) filled from a data source, a detector map of one
// spectrum per workspace in scrambled order, a monitor map of four spectra and the raw file, beside
// the spectra table and the detector builders alone for every spectrum: the difference is the
// population's own work (source and moderator files, the kind of instrument, the spectra of the maps),
// with no copy of the spectra and detector arrays. The host's time making arrays is left out and
// shown as "arrays_ms". The files are written once, into a folder removed at exit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "benchmarks/raw_instrument.hpp"
#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "files/data_source.hpp"
#include "files/fileio.hpp"
#include "instrument/detector.hpp"
#include "instrument/instrument.hpp"
#include "instrument/spectra.hpp"
#include "mapping/map.hpp"
#include "rawdata/raw_file.hpp"
#include "runfile/instrument_population.hpp"
#include "standin.hpp"

namespace {

using vx::bench::spectra_of;

/// Eleven user tables, so that UT11 (the dead times) is a table of the file.
vx::bench::RawInstrumentFiles& files() {
  static vx::bench::RawInstrumentFiles f("instrument_population", 11);
  return f;
}

/// A map over arrays of its own: one workspace per spectrum number given. Not MATLAB-backed, so that
/// the release after every iteration leaves it alone.
struct PlainMap {
  std::vector<std::int32_t> work_no, total_spec, spec_ind, spec_no;
  vx::KRTmap map;

  explicit PlainMap(std::vector<std::int32_t> spectra) : spec_no(std::move(spectra)) {
    const auto n = static_cast<vx::Index>(spec_no.size());
    work_no.resize(spec_no.size());
    std::iota(work_no.begin(), work_no.end(), 1);
    total_spec.assign(spec_no.size(), 1);
    spec_ind = work_no;
    map.work_no.associate(work_no.data(), {n});
    map.total_spec.associate(total_spec.data(), {n});
    map.spec_ind.associate(spec_ind.data(), {n});
    map.spec_no.associate(spec_no.data(), {n});
    vx::KRFmark_valid(map);
  }
  PlainMap(const PlainMap&) = delete;
  PlainMap& operator=(const PlainMap&) = delete;
};

/// The raw file of the benchmark's size, opened; the data sources of a diffraction instrument, with
/// and without its source and moderator files; the maps; the list of all spectra, ascending.
struct Setup {
  vx::KRTstatus status;
  vx::KRTraw_file raw;
  vx::KRTdata_source kind_only, with_parts;
  std::vector<std::int32_t> spectra;
  std::optional<PlainMap> detector_map;
  PlainMap monitor_map{{1, 2, 3, 4}};

  explicit Setup(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const std::string& raw_name = files().file(n);
    vx::KRFcreate_raw_file(raw_name, raw, status);
    if (vx::failed(status)) state.SkipWithError("cannot open the file");
    spectra.resize(static_cast<std::size_t>(spectra_of(n)));
    std::iota(spectra.begin(), spectra.end(), 1);
    std::vector<std::int32_t> scrambled(spectra.size());
    for (std::size_t k = 0; k < scrambled.size(); ++k)
      scrambled[k] = static_cast<std::int32_t>((k * 7919) % scrambled.size()) + 1;
    detector_map.emplace(std::move(scrambled));

    const std::string parts = raw_name + ".parts.nxs";
    vx::KRTfileio out;
    vx::KRFfile_open(out, parts, vx::kFileCreate, status);
    vx::KRTsource src;
    vx::KRFmark_valid(src);
    vx::KRTmoderator moderator;
    vx::KRFmark_valid(moderator);
    moderator.distance = 12;
    vx::Text256 entry("source");
    vx::KRFfile_write(src, out, entry, status);
    entry = "moderator";
    vx::KRFfile_write(moderator, out, entry, status);
    vx::KRFfile_close(out, status);
    vx::KRFadditem_data_source(kind_only, "not used", "diff_inst", "undefined", status);
    vx::KRFadditem_data_source(with_parts, parts, "source", "undefined", status);
    vx::KRFadditem_data_source(with_parts, parts, "moderator", "undefined", status);
    vx::KRFadditem_data_source(with_parts, "not used", "diff_inst", "undefined", status);
    if (vx::failed(status)) state.SkipWithError("cannot write the parts");
    vx::KRFmemory_cleanup_all(status);
    standin::reset();
  }
  ~Setup() { vx::KRFclose_raw_file(raw, status); }

  /// Untimed after every iteration: the status (the warnings of parts the data source does not name)
  /// and the call's arrays released, as at a call's end.
  template <class Body>
  void run(benchmark::State& state, Body&& body) {
    vx::bench::timed_without_arrays(state, body, [&] {
      if (vx::failed(status)) state.SkipWithError("the routine failed");
      status = vx::KRTstatus{};
      vx::KRFmemory_cleanup_all(status);
      // Outside a call the host destroys nothing by itself: the arrays made go here, as a call's
      // temporaries go at its end, and the printed lines with them.
      standin::reset();
    });
    state.SetComplexityN(state.range(0));
  }
};

// The spectra table of every spectrum and the detector from the detector indices it gives.
void BM_instrument_builders_alone(benchmark::State& state) {
  Setup s(state);
  s.run(state, [&] {
    benchmark::DoNotOptimize(vx::bench::spectra_and_detector(s.raw, s.spectra, s.status));
  });
}

// The whole population from both maps and the raw file, with a data source that names the kind of
// instrument alone (source and moderator draw their warnings) and with one that also names the
// source and moderator files, whose two NeXus reads come on top.
void population(benchmark::State& state, bool parts) {
  Setup s(state);
  s.run(state, [&] {
    vx::KRTinstrument instrument;
    vx::KRFpopulate_instrument(instrument, s.raw, parts ? s.with_parts : s.kind_only, s.status,
                               &s.detector_map->map, &s.monitor_map.map);
    if (!vx::KRFvalid(instrument) || instrument.spectra.spec_no.size() != static_cast<vx::Index>(s.spectra.size()))
      state.SkipWithError("the instrument is not valid or not whole");
    benchmark::DoNotOptimize(instrument.detector.L2.data());
  });
}
void BM_instrument_population(benchmark::State& state) { population(state, false); }
void BM_instrument_population_with_files(benchmark::State& state) { population(state, true); }

BENCHMARK(BM_instrument_builders_alone)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_instrument_population)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_instrument_population_with_files)->Apply(vx::bench::instrument_sizes)->UseManualTime();

}  // namespace
