// Helpers of the transfer tests: records of either kind the library meets (plain structs and class
// objects, whose fields are properties), printed status lines and small array makers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "binding/transfer.hpp"
#include "core/memory.hpp"
#include "standin.hpp"
#include "console_lines.hpp"
#include "standin_fixture.hpp"

namespace vx::transfer_test {

using test::E;
using test::Lines;
using test::printed;
inline std::string I(const std::string& text) { return "+VEMOEXC-I, " + text; }

enum class Kind { Struct, Object };

inline std::string kind_name(const ::testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::Struct ? "Struct" : "Object";
}

inline constexpr const char* kClass = "VxRecord";

/// A 1-by-n record of the kind whose every element has the named fields, each an empty double.
inline mxArray* make_record(Kind kind, mwSize n, const std::vector<std::string>& fields) {
  if (kind == Kind::Struct) {
    std::vector<const char*> names;
    for (const auto& f : fields) names.push_back(f.c_str());
    mxArray* s = mxCreateStructMatrix(1, n, static_cast<int>(names.size()), names.data());
    for (mwIndex e = 0; e < n; ++e)
      for (int f = 0; f < static_cast<int>(fields.size()); ++f) mxSetFieldByNumber(s, e, f, mxCreateDoubleMatrix(0, 0, mxREAL));
    return s;
  }
  standin::ClassDef def{kClass, {}, {}};
  for (const auto& f : fields) def.properties.push_back({f, nullptr});
  standin::define_class(def);
  return standin::object(kClass, n);
}

/// Stores the value (taken) under the field of element e (1-based).
inline void put(mxArray* record, mwIndex e, const char* name, mxArray* value) {
  if (mxIsStruct(record)) {
    mxSetField(record, e - 1, name, value);
  } else {
    mxSetProperty(record, e - 1, name, value);
    mxDestroyArray(value);
  }
}

/// The value under the field of element e (1-based): the field itself, or a copy of the property.
inline mxArray* peek(const mxArray* record, mwIndex e, const char* name) {
  return mxIsStruct(record) ? mxGetField(record, e - 1, name) : mxGetProperty(record, e - 1, name);
}

inline mxArray* doubles(std::vector<mwSize> dims, const std::vector<double>& values = {}) {
  mxArray* a = mxCreateNumericArray(dims.size(), dims.data(), mxDOUBLE_CLASS, mxREAL);
  auto* p = static_cast<double*>(mxGetData(a));
  const mwSize n = mxGetNumberOfElements(a);
  for (mwSize i = 0; i < n; ++i) p[i] = i < values.size() ? values[i] : static_cast<double>(i + 1);
  return a;
}

inline mxArray* int32s(std::vector<mwSize> dims) {
  mxArray* a = mxCreateNumericArray(dims.size(), dims.data(), mxINT32_CLASS, mxREAL);
  auto* p = static_cast<std::int32_t*>(mxGetData(a));
  for (mwSize i = 0; i < mxGetNumberOfElements(a); ++i) p[i] = static_cast<std::int32_t>(10 * (i + 1));
  return a;
}

inline std::vector<double> values_of(const mxArray* a) {
  const auto* p = static_cast<const double*>(mxGetData(a));
  return std::vector<double>(p, p + mxGetNumberOfElements(a));
}

inline std::vector<mwSize> dims_of(const mxArray* a) {
  const mwSize* d = mxGetDimensions(a);
  return std::vector<mwSize>(d, d + mxGetNumberOfDimensions(a));
}

template <class T, int R>
std::vector<T> values_of(const PtrArray<T, R>& a) {
  auto f = a.flat();
  return std::vector<T>(f.begin(), f.end());
}

template <class T, int R>
std::vector<T> values_of(const PlainArray<T, R>& a) {
  auto f = a.flat();
  return std::vector<T>(f.begin(), f.end());
}

/// Every test starts from an empty host and registry and must leave no misuse of the host behind.
class TransferTest : public vx::testing::StandinTest {
 protected:
  void TearDown() override {
    standin::take_output();
    StandinTest::TearDown();
  }
  KRTstatus status;
};

/// The same tests under a plain struct parent and under a class-object parent.
class TransferRecordTest : public TransferTest, public ::testing::WithParamInterface<Kind> {
 protected:
  mxArray* record(mwSize n, const std::vector<std::string>& fields) { return make_record(GetParam(), n, fields); }
};

}  // namespace vx::transfer_test
