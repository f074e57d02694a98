// Fixtures of data objects: a run of a synthetic raw file whose spectrum k is fed by detector k, its
// spectra table and detector as the instrument's population builds them, the population's arguments
// for a map and a mask, the raw spectra read alone, and datasets as comparable values.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "dataset_2d/support_2d.hpp"
#include "instrument/detector.hpp"
#include "instrument/spectra.hpp"
#include "mapping/mapping_support.hpp"
#include "rawdata/raw_file_support.hpp"
#include "rawdata/raw_spectra.hpp"
#include "runfile/data.hpp"
#include "runfile/data_population.hpp"

namespace vx::test {

/// Exactly equal, NaN matching NaN (a plan must not change a single bit of a result).
inline bool same_values(const Doubles& a, const Doubles& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}

/// What a dataset holds, as one comparable value.
struct DatasetValues {
  bool valid = false;
  Doubles x, y, signal, error;
  Index nx = 0, ny = 0;
  std::string x_code, y_code, s_code, x_units;
  bool x_distribution = false;
  friend bool operator==(const DatasetValues& a, const DatasetValues& b) {
    return a.valid == b.valid && same_values(a.x, b.x) && same_values(a.y, b.y) && same_values(a.signal, b.signal) &&
           same_values(a.error, b.error) && a.nx == b.nx && a.ny == b.ny && a.x_code == b.x_code &&
           a.y_code == b.y_code && a.s_code == b.s_code && a.x_units == b.x_units &&
           a.x_distribution == b.x_distribution;
  }
};
[[maybe_unused]] inline void PrintTo(const DatasetValues& v, std::ostream* os) {
  *os << (v.valid ? "valid " : "not valid ") << v.nx << " x " << v.ny << " x(" << v.x_code << ")"
      << ::testing::PrintToString(v.x) << " y(" << v.y_code << ")" << ::testing::PrintToString(v.y)
      << " signal" << ::testing::PrintToString(v.signal) << " error" << ::testing::PrintToString(v.error);
}
inline DatasetValues values_of(const KRTdataset_2d& d) {
  return {d.base.valid,
          values(d.x),
          values(d.y),
          values(d.signal),
          values(d.error),
          d.nx(),
          d.ny(),
          std::string(d.x_axis.code.trimmed()),
          std::string(d.y_axis.code.trimmed()),
          std::string(d.s_axis.code.trimmed()),
          std::string(d.x_axis.units.trimmed()),
          d.x_distribution};
}
inline std::vector<DatasetValues> values_of(const KRTdata& data) {
  std::vector<DatasetValues> v;
  for (const KRTdataset_2d& d : data.datasets.flat()) v.push_back(values_of(d));
  return v;
}

/// A run of `spectra` spectra of `channels` time channels, spectrum k fed by detector k (number
/// 1000 + k) at L2 = 4 + k / 4 m, 2theta = 20 + 7k degrees (k from 1 to 20, then again) and a delay
/// of k / 2 us; no monitors. The counts are the writer's pattern.
class DataRunTest : public RawFileTest {
 protected:
  void TearDown() override {
    KRTstatus s;
    KRFdestroy(spectra, s);
    KRFdestroy(detector, s);
    if (raw.found) KRFclose_raw_file(raw, s);
    RawFileTest::TearDown();
  }

  /// Writes and opens the run, and fills the spectra table and the detector for all its spectra.
  void open_run(std::int32_t spectra_count, std::int32_t channels, const std::string& leaf = "RUN.RAW") {
    syn::SyntheticRaw r;
    r.nsp1 = spectra_count;
    r.nmon = 0;
    r.nper = 1;
    r.ntc1 = channels;
    // Times of flight of a few milliseconds.
    for (std::int32_t i = 0; i <= channels; ++i) r.tcb1.push_back(2000 + 1500 * i);
    open_described(r, leaf);
  }

  /// The same for a run described in full but for its detectors, which are set as above.
  void open_described(syn::SyntheticRaw r, const std::string& leaf) {
    const std::int32_t spectra_count = r.nsp1;
    r.ndet = spectra_count;
    for (std::int32_t k = 1; k <= spectra_count; ++k) {
      r.spec.push_back(k);
      r.udet.push_back(1000 + k);
      r.len2.push_back(4.0f + 0.25f * static_cast<float>(k));
      r.tthe.push_back(20.0f + 7.0f * static_cast<float>(1 + (k - 1) % 20));
      r.delt.push_back(0.5f * static_cast<float>(k));
    }
    raw = opened(write(leaf, r));
    KRTstatus s;
    std::vector<std::int32_t> all(static_cast<std::size_t>(spectra_count));
    std::iota(all.begin(), all.end(), 1);
    PlainArray<std::int32_t, 1> detectors;
    KRFpopulate_spectra(spectra, raw, all, detectors, s);
    KRFpopulate_detector(detector, raw, detectors.flat(), s);
    EXPECT_FALSE(failed(s)) << standin::take_output();
  }

  /// The population's arguments for the map and mask, one chunk, plain.
  DataPopulation population(const KRTmap& map, const KRTmask& mask, ChunkPair chunk = kOneChunk) {
    DataPopulation p;
    p.map = &map;
    p.mask = &mask;
    p.raws = std::span(&raw, 1);
    p.detector = &detector;
    p.spectra = &spectra;
    p.chunk = chunk;
    return p;
  }

  /// The listed spectra read alone with the raw reader.
  KRTdataset_2d read_alone(const Ints& list) {
    KRTstatus s;
    KRTdataset_2d d;
    KRFget_raw(std::span(&raw, 1), list, d, 0, s);
    EXPECT_FALSE(failed(s)) << standin::take_output();
    return d;
  }

  KRTraw_file raw;
  KRTspectra spectra;
  KRTdetector detector;
};

/// The data object populated with the arguments, expected without a message.
inline KRTdata populated(const DataPopulation& p) {
  KRTstatus s;
  KRTdata data;
  KRFpopulate_data(data, p, s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return data;
}

}  // namespace vx::test
