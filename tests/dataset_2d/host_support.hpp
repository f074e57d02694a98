// Calls of the library's operations on the stand-in host, as MATLAB makes them, and the MATLAB
// values the two-dimensional dataset tests pass.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "standin.hpp"

namespace vx::test {

/// cls_op(args...) through the entry point, with nlhs outputs asked for.
inline standin::CallResult call_op(const char* cls, const char* op, const std::vector<mxArray*>& args, int nlhs = 1) {
  std::vector<mxArray*> in{standin::str(cls), standin::str(op)};
  in.insert(in.end(), args.begin(), args.end());
  return standin::call(nlhs, in);
}

/// One call cls_op(args...) that may fail, checked for what holds for every call: no misuse of the
/// host, the entry point's error when it fails, every argument as it was. Everything made for it is
/// released at once, as sweeps make thousands of calls; whether it failed.
inline bool call_checked(const std::string& cls, const std::string& op, const std::vector<mxArray*>& args,
                         const std::string& where) {
  std::vector<mxArray*> in{standin::str(cls.c_str()), standin::str(op.c_str())};
  in.insert(in.end(), args.begin(), args.end());
  std::vector<mxArray*> before;
  for (const mxArray* a : in) before.push_back(mxDuplicateArray(a));
  const auto r = standin::call(1, in);
  standin::take_output();
  standin::take_warnings();
  EXPECT_EQ(standin::take_misuses(), std::vector<std::string>{}) << where;
  if (r.failed) {
    EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"" + cls + "_" + op + "\"") << where;
  }
  for (std::size_t i = 2; i < in.size(); ++i)
    EXPECT_TRUE(standin::same(in[i], before[i])) << where << ": argument " << i - 1 << " changed";
  for (mxArray* a : in) mxDestroyArray(a);
  for (mxArray* a : before) mxDestroyArray(a);
  for (mxArray* o : r.outputs) mxDestroyArray(o);
  return r.failed;
}

/// A double matrix of the given extents, filled column by column.
inline mxArray* matrix(std::size_t rows, std::size_t cols, const std::vector<double>& v) {
  mxArray* m = mxCreateDoubleMatrix(rows, cols, mxREAL);
  std::copy(v.begin(), v.end(), mxGetPr(m));
  return m;
}

/// A KRTdataset_2d object made by createxyze; signal and error nx by ny, column by column. Null,
/// with a test failure, when the call fails.
inline mxArray* host_dataset(const std::vector<double>& x, const std::vector<double>& y, std::size_t nx,
                             std::size_t ny, const std::vector<double>& s, const std::vector<double>& e) {
  auto r = call_op("KRTdataset_2d", "createxyze",
                   {standin::object("KRTdataset_2d"), standin::row(x), standin::row(y), matrix(nx, ny, s),
                    matrix(nx, ny, e)});
  EXPECT_FALSE(r.failed) << "createxyze: " << standin::take_output();
  return r.failed ? nullptr : r.outputs[0];
}

}  // namespace vx::test
