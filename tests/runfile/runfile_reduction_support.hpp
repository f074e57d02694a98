// Fixtures of the run-file reductions and normalisations: small run files of given rows, a run file
// populated from the small synthetic run with its monitor peaks, copies that share no storage, and
// the skip of a test whose data-object routine is still a placeholder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "runfile/data_support.hpp"
#include "runfile/runfile.hpp"
#include "runfile/runfile_population.hpp"
#include "runfile/runfile_support.hpp"

namespace vx::test {


/// Data of rows of counts per microsecond over unit bins from 0 to nx, counting errors, one
/// effective detector per row at the given L2.
inline KRTdata data_of(const std::vector<Doubles>& counts, const Doubles& L2) {
  const std::size_t nx = counts.front().size();
  Doubles x, y;
  for (std::size_t i = 0; i <= nx; ++i) x.push_back(static_cast<double>(i));
  std::vector<Doubles> error;
  for (std::size_t j = 0; j < counts.size(); ++j) {
    y.push_back(static_cast<double>(j + 1));
    Doubles e;
    for (double c : counts[j]) e.push_back(std::sqrt(c));
    error.push_back(e);
  }
  return monitor_data(rows_dataset(x, y, counts, error), L2, Doubles(L2.size(), 0));
}

/// A chopper run of two monitors and three detectors over four unit bins, with a header to copy.
inline KRTrunfile run_of() {
  KRTrunfile r;
  r.inst = valid_instrument(kInstrumentChopper);
  r.title = "integrated";
  r.run_number = 4321;
  r.total_charge = 12.5;
  r.total_good_frames = 7;
  KRTstatus status;
  // Histories of one line each, for the header copy to carry.
  PlainArray<Text256, 1> lines = lines_of({"fellside"});
  KRFset_history(r.program_name, status, &lines);
  KRFset_history(r.command_line, status, &lines);
  KRFcopy(data_of({{1, 2, 3, 4}, {10, 20, 30, 40}}, {-1.5, -4.5}), r.mon_data, status);
  KRFcopy(data_of({{1, 1, 1, 1}, {2, 4, 6, 8}, {0, 5, 0, 5}}, {4, 4, 4}), r.det_data, status);
  KRFmark_valid(r);
  EXPECT_FALSE(failed(status));
  return r;
}

/// A copy that shares no storage with the run file (a plain copy shares the arrays). The header
/// fields past the title stay those of a default run file but the charge, which is copied too.
inline KRTrunfile copy_of(const KRTrunfile& r) {
  KRTstatus status;
  KRTrunfile c;
  KRFcopy(r, c, status);
  c.total_charge = r.total_charge;
  EXPECT_FALSE(failed(status)) << standin::take_output();
  return c;
}

/// The data object holding two copies of its dataset, as a population in chunks leaves it.
inline void hold_two_datasets(KRTdata& d) {
  KRTstatus status;
  KRTdataset_2d one;
  KRFcopy(d.datasets.flat()[0], one, status);
  d.datasets.allocate({2});
  KRFcopy(one, d.datasets.flat()[0], status);
  KRFcopy(one, d.datasets.flat()[1], status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
}

/// The small synthetic run in a scratch folder with its instrument files.
class PopulatedRunTest : public RunfileTest {
 protected:
  void SetUp() override {
    RunfileTest::SetUp();
    description = small_run();
    raw_file = write_run("KST12345.RAW", description);
    write_instrument_files(description.L1, description.ei);
  }

  /// The run populated at 100 meV with its monitor peaks (monitor_no 1, 2; detector times referred
  /// to monitor 1): one dataset of the four detector workspaces in time of flight, a one-to-one map.
  /// Its console lines are taken off.
  KRTrunfile populated_run(const std::vector<SourceRow>& rows = {}) {
    std::vector<SourceRow> all{{raw_file, "rawfile", "undefined"}};
    all.insert(all.end(), rows.begin(), rows.end());
    const KRTdata_source source = source_of(all);
    const KRToptions options = options_of({kEi});
    RunfilePopulation args = args_of(source, options);
    args.ei = {description.ei, 0};
    args.mon_info = {1, 2, 0};
    KRTrunfile r;
    KRTstatus status;
    KRFpopulate_runfile(r, status, args);
    standin::take_output();
    EXPECT_FALSE(failed(status));
    EXPECT_EQ(KRFcount_datasets_data(r.det_data), 1);
    return r;
  }

  syn::InstrumentRun description;
  std::string raw_file;
};

}  // namespace vx::test
