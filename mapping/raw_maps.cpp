#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "kernels/sort.hpp"
#include "mapping/map.hpp"

namespace vx {

namespace {

constexpr std::string_view kNegativeCounts = "Negative NDET, NMON or NSP1 in raw file";
constexpr std::string_view kMonitorIndexOutside = "Monitor detector index outside 1 to NDET of raw file";
constexpr std::string_view kMonitorSpectrumOutside = "Monitor spectrum outside 1 to NSP1 of raw file";
constexpr std::string_view kDetectorSpectrumAbove = "Detector spectrum number above NSP1 of raw file";
constexpr std::string_view kInvalidPeriod = "invalid period for rawfile(KRFverify_period_map)";

constexpr std::string_view kMonitorMap = "KRFcreate_monitor_map";
constexpr std::string_view kDetectorMap = "KRFcreate_detector_map";

constexpr Refusals refuse{};

/// The tables of a raw file that its one-to-one maps are made from.
struct RawTables {
  std::int32_t nsp1 = 0, ndet = 0, nmon = 0;
  std::vector<std::int32_t> spec;              // spectrum of every detector
  std::vector<std::int32_t> monitor_spectra;  // spectrum of every monitor, in MDET order
};

/// NSP1, NDET, NMON, SPEC and MDET, and the spectrum of every monitor. False when an item is
/// missing (the reader's messages stand), a count is negative, or a monitor's detector index or
/// spectrum lies outside the file's range: nothing is then to be built.
bool read_tables(KRTraw_file& raw, RawTables& t, std::string_view routine, KRTstatus& status) {
  KRFget_par_i0(raw, "NSP1", t.nsp1, status);
  KRFget_par_i0(raw, "NDET", t.ndet, status);
  KRFget_par_i0(raw, "NMON", t.nmon, status);
  if (failed(status)) return false;
  if (t.nsp1 < 0 || t.ndet < 0 || t.nmon < 0) {
    refuse(status, kNegativeCounts, routine);
    return false;
  }
  // Zeroed first, so that a table the reader cannot fill holds no garbage.
  t.spec.assign(static_cast<std::size_t>(t.ndet), 0);
  std::vector<std::int32_t> mdet(static_cast<std::size_t>(t.nmon), 0);
  KRFget_par_i1(raw, "SPEC", Vec<std::int32_t>(t.spec), status);
  KRFget_par_i1(raw, "MDET", Vec<std::int32_t>(mdet), status);
  if (failed(status)) return false;
  t.monitor_spectra.reserve(mdet.size());
  for (const std::int32_t d : mdet) {
    if (d < 1 || d > t.ndet) {
      refuse(status, kMonitorIndexOutside, routine);
      return false;
    }
    const std::int32_t s = t.spec[static_cast<std::size_t>(d - 1)];
    if (s < 1 || s > t.nsp1) {
      refuse(status, kMonitorSpectrumOutside, routine);
      return false;
    }
    t.monitor_spectra.push_back(s);
  }
  return true;
}

/// The map of one workspace per spectrum, numbered by the spectrum.
void create_one_to_one(KRTmap& m, const std::vector<std::int32_t>& spectra, KRTstatus& status) {
  const std::vector<std::int32_t> ones(spectra.size(), 1);
  std::vector<std::int32_t> first(spectra.size());
  for (std::size_t k = 0; k < first.size(); ++k) first[k] = static_cast<std::int32_t>(k + 1);
  KRFcreate_fields(m,
                   Given<KRTmap>()
                       .with(&KRTmap::work_no, spectra)
                       .with(&KRTmap::total_spec, ones)
                       .with(&KRTmap::spec_ind, first)
                       .with(&KRTmap::spec_no, spectra),
                   status);
}

}  // namespace

void KRFcreate_monitor_map(KRTmap& m, KRTraw_file& raw, KRTstatus& status) {
  KRFreset(m, status);
  RawTables t;
  if (read_tables(raw, t, kMonitorMap, status)) create_one_to_one(m, t.monitor_spectra, status);
}

void KRFcreate_detector_map(KRTmap& m, KRTraw_file& raw, KRTstatus& status) {
  KRFreset(m, status);
  RawTables t;
  if (!read_tables(raw, t, kDetectorMap, status)) return;
  if (std::any_of(t.spec.begin(), t.spec.end(), [&](std::int32_t s) { return s > t.nsp1; })) {
    refuse(status, kDetectorSpectrumAbove, kDetectorMap);
    return;
  }
  // The spectra that have a detector, each once, less the monitors' (spectrum 0 never counts); by
  // sorting, so that nothing is sized by the spectrum numbers.
  std::vector<std::int32_t> fed;
  std::copy_if(t.spec.begin(), t.spec.end(), std::back_inserter(fed), [](std::int32_t s) { return s > 0; });
  KRFsort_i1(Vec<std::int32_t>(fed));
  fed.erase(std::unique(fed.begin(), fed.end()), fed.end());
  std::vector<std::int32_t> monitors = t.monitor_spectra;
  KRFsort_i1(Vec<std::int32_t>(monitors));
  std::vector<std::int32_t> selected;
  std::set_difference(fed.begin(), fed.end(), monitors.begin(), monitors.end(), std::back_inserter(selected));
  create_one_to_one(m, selected, status);
}

void KRFverify_period_map(std::span<const KRTmap* const> maps, std::int32_t period, const KRTraw_file& raw,
                          KRTstatus& status) {
  const std::int32_t nsp1 = raw.nsp1, nper = raw.nper;
  // One raw file: its periods are refused once, however many maps are checked against it.
  if (nper < period) refuse(status, kInvalidPeriod);
  // Period 0 numbers the spectra of all periods on: (NSP1 + 1) per period.
  const std::int64_t limit = period != 0 ? std::int64_t{nsp1} : (std::int64_t{nsp1} + 1) * nper;
  for (const KRTmap* m : maps) {
    const std::span<const std::int32_t> spec_no = m->spec_no.flat();
    const std::int32_t largest =
        spec_no.empty() ? std::numeric_limits<std::int32_t>::min() : *std::max_element(spec_no.begin(), spec_no.end());
    if (largest > limit) refuse(status, kMapSpectrumAboveRaw);
  }
}

void KRFverify_period_map(const KRTmap& m, std::int32_t period, const KRTraw_file& raw, KRTstatus& status) {
  const KRTmap* const one[] = {&m};
  KRFverify_period_map(one, period, raw, status);
}

bool KRFunique_spectra_map(const KRTmap& m) {
  const std::span<const std::int32_t> spec_no = m.spec_no.flat();
  std::vector<std::int32_t> sorted(spec_no.begin(), spec_no.end());
  KRFsort_i1(Vec<std::int32_t>(sorted));
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

}  // namespace vx
