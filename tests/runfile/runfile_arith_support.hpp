// Fixtures of the run-file arithmetic: run files of small parts whose values tell which parts a
// result combined and whose effective detectors' L2 tells whose structure it took, the family's
// messages, and those run files as MATLAB objects on the stand-in host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "binding/class_template.hpp"
#include "gateways/frame.hpp"
#include "runfile/runfile.hpp"
#include "runfile/runfile_support.hpp"

namespace vx::test {

inline constexpr std::string_view kInvalidRunfile =
    "Fatal error, invalid runfile object supplied(KRFoperation_runfile)";
inline constexpr std::string_view kSecondHoldsNeither =
    "Fatal error, invalid runfile object supplied- incorrect det_data/mon_data(KRFoperation_runfile)";
inline constexpr std::string_view kFirstHoldsNeither =
    "Fatal error, invalid runfile object supplied - incorrect det_data/mon_data(KRFoperation_runfile)";
inline constexpr std::string_view kNoHeaderSource =
    "Cannot determine instrument information for resultant runfile(KRFoperation_runfile)";
inline constexpr std::string_view kNothingMade = "runfile operation is invalid(KRFoperation_runfile)";

/// A valid data part of one dataset over the unit bins 0..nx, y numbering the rows from 1, every
/// row's effective detector at L2.
inline KRTdata part(const std::vector<Doubles>& rows, const std::vector<Doubles>& errors, double L2) {
  Doubles x, y;
  for (std::size_t i = 0; i <= rows.front().size(); ++i) x.push_back(static_cast<double>(i));
  for (std::size_t j = 0; j < rows.size(); ++j) y.push_back(static_cast<double>(j + 1));
  return monitor_data(rows_dataset(x, y, rows, errors), Doubles(rows.size(), L2), Doubles(rows.size(), 0));
}
/// n rows of two bins, every bin `value` with error `error`.
inline KRTdata uniform(std::size_t n, double value, double error, double L2) {
  return part(std::vector<Doubles>(n, Doubles{value, value}), std::vector<Doubles>(n, Doubles{error, error}), L2);
}
/// The part holding n copies of its dataset.
inline KRTdata with_datasets(KRTdata d, Index n) {
  KRTstatus s;
  const KRTdataset_2d one = d.datasets.flat()[0];
  d.datasets.allocate({n});
  for (KRTdataset_2d& e : d.datasets.flat()) KRFcopy(one, e, s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return d;
}

/// A run file with the parts given (absent: not valid) and a header of its own; its entry name is
/// its title.
inline KRTrunfile run_file(const char* title, std::int32_t number, const std::optional<KRTdata>& det,
                           const std::optional<KRTdata>& mon, bool valid = true) {
  KRTrunfile r;
  r.base.entry_name = title;
  r.title = title;
  r.run_number = number;
  if (det) r.det_data = *det;
  if (mon) r.mon_data = *mon;
  r.base.valid = valid;
  return r;
}

/// The L2 of the first effective detector of a part: whose workspace it took.
inline double L2_of(const KRTdata& d) { return d.workspace.eff_det.L2.flat()[0]; }

/// The run files as one 1-by-n array of MATLAB objects of the class, written as the library sends
/// them (the classes must be defined on the host). The console lines of the send are taken off.
inline mxArray* host_runfiles(std::vector<KRTrunfile> runs, const char* cls = "KRTrunfile") {
  KRTstatus s;
  mxArray* t = standin::object(cls);
  MxArray* out = nullptr;
  KRBsendArrayToBinding<KRTrunfile>(out, t, std::span<KRTrunfile>(runs), s);
  mxDestroyArray(t);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  standin::take_output();
  return out;
}

}  // namespace vx::test
