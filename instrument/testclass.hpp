// The binding's self-test class: one field of every kind the operation engine moves (real and
// integer scalars, fixed arrays, MATLAB-backed arrays of rank 1 and 2, a nested object, a logical, a
// short text, a list of texts and an allocatable array of nested objects), so that MATLAB and NeXus
// transfer, display, init and get and set by name can be tried on every kind with one object; and a
// sum that builds its result the way the module routines do.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "datasets/dataset_2d.hpp"
#include "instrument/spectra.hpp"

namespace vx {

struct KRTtestclass {
  static constexpr std::string_view class_name = "KRTtestclass";

  KRTbase base;
  double val = 0;
  std::int32_t nx = 0;
  std::array<double, 3> val_static{};
  std::array<std::int32_t, 4> int_static{};
  PtrArray<double, 1> val_array;
  PtrArray<std::int32_t, 2> int_arr;
  KRTspectra spectra;
  bool xhist = false;
  Text32 label = "x-label";
  PlainArray<Text256, 1> cell_string;
  PlainArray<KRTdataset_2d, 1> d2d;

  static constexpr auto fields = field_list(
      field("base", &KRTtestclass::base), field("val", &KRTtestclass::val), field("nx", &KRTtestclass::nx),
      field("val_static", &KRTtestclass::val_static), field("int_static", &KRTtestclass::int_static),
      field("val_array", &KRTtestclass::val_array), field("int_arr", &KRTtestclass::int_arr),
      field("spectra", &KRTtestclass::spectra), field("xhist", &KRTtestclass::xhist),
      field("label", &KRTtestclass::label), field("cell_string", &KRTtestclass::cell_string),
      field("d2d", &KRTtestclass::d2d));

  /// As many values as int_arr has rows (an absent array counts as none).
  void check(KRTstatus& status) const;
  /// Arrays released, xhist false, the spectra and the datasets destroyed only when valid (an array
  /// with an invalid dataset stays allocated), the valid flag cleared; the plain values stay.
  void destroy(KRTstatus& status);
};

/// The class check; true when the status then holds an error.
bool KRFcheck_testclass(const KRTtestclass& o, KRTstatus& status);

/// Fields of `KRFset_testclass`; an absent one is left alone.
struct TestclassFields {
  std::optional<double> val;
  std::optional<std::int32_t> nx;
  const std::array<double, 3>* val_static = nullptr;
  const std::array<std::int32_t, 4>* int_static = nullptr;
  const Grid<const double, 1>* val_array = nullptr;
  const Grid<const std::int32_t, 2>* int_arr = nullptr;
  const KRTspectra* spectra = nullptr;
  std::optional<bool> xhist;
  std::optional<std::string_view> label;
  std::optional<std::span<const Text256>> cell_string;
  std::optional<std::span<const KRTdataset_2d>> d2d;
};

/// Outputs of `KRFget_testclass`; an absent one is not written.
struct TestclassOutputs {
  double* val = nullptr;
  std::int32_t* nx = nullptr;
  std::array<double, 3>* val_static = nullptr;
  std::array<std::int32_t, 4>* int_static = nullptr;
  Grid<double, 1>* val_array = nullptr;      // of the object's length, else an error and NaN
  Grid<std::int32_t, 2>* int_arr = nullptr;  // of the object's shape, else an error and zeros
  KRTspectra* spectra = nullptr;
  bool* xhist = nullptr;
  std::span<char> label;  // cut or blank-padded to its length; empty: not written
  std::optional<std::span<Text256>> cell_string;  // entries past the object's list come back blank
  std::optional<std::span<KRTdataset_2d>> d2d;    // as many datasets as the object holds
  KRTtestclass* copy = nullptr;
};

/// Outputs of `KRFget_alloc_testclass`: the arrays are sized to the object's first.
struct TestclassPlainOutputs {
  double* val = nullptr;
  std::int32_t* nx = nullptr;
  PlainArray<double, 1>* val_static = nullptr;
  PlainArray<std::int32_t, 1>* int_static = nullptr;
  PlainArray<double, 1>* val_array = nullptr;
  PlainArray<std::int32_t, 2>* int_arr = nullptr;
  KRTspectra* spectra = nullptr;
  bool* xhist = nullptr;
  std::span<char> label;
  PlainArray<Text256, 1>* cell_string = nullptr;
  PlainArray<KRTdataset_2d, 1>* d2d = nullptr;
  KRTtestclass* copy = nullptr;
};

/// The object's own arrays and spectra, no copy: changes through them change the object.
struct TestclassRefs {
  PtrArray<double, 1> val_array;
  PtrArray<std::int32_t, 2> int_arr;
  KRTspectra* spectra = nullptr;
};

/// A valid object from all its fields: reset first; the spectra must be valid.
void KRFcreate_testclass(KRTtestclass& o, double val, std::int32_t nx, const std::array<double, 3>& val_static,
                         const std::array<std::int32_t, 4>& int_static, Grid<const double, 1> val_array,
                         Grid<const std::int32_t, 2> int_arr, const KRTspectra& spectra, bool xhist,
                         std::string_view label, std::span<const Text256> cell_string,
                         std::span<const KRTdataset_2d> d2d, KRTstatus& status);
/// With a reference (which must be valid) the object becomes valid and takes a deep copy of every
/// field first; without one the object must be valid. Then each field given replaces the object's
/// (every one, even after an earlier one failed), and the check runs. Nothing changes when the
/// status already holds an error.
void KRFset_testclass(KRTtestclass& o, KRTstatus& status, const TestclassFields& fields = {},
                      const KRTtestclass* reference = nullptr);
/// A copy, the scalars, the arrays into caller arrays of their shapes, the spectra, flag, label, as
/// many texts as the caller's list holds and the datasets (equal counts required).
void KRFget_testclass(const KRTtestclass& o, KRTstatus& status, const TestclassOutputs& out);
/// The caller's arrays, lists and datasets sized to the object's, then `KRFget_testclass`.
void KRFget_alloc_testclass(const KRTtestclass& o, KRTstatus& status, const TestclassPlainOutputs& out);
TestclassRefs KRFget_ptr_testclass(KRTtestclass& o);

/// a + b + v: the scalars, fixed arrays and int_arr summed, val_array summed with v, the spectra of
/// a, xhist true, both labels trimmed and joined by one blank, a's texts then b's, the datasets
/// summed pairwise. Operands of unequal sizes, or a v not as long as val_array, are refused; the
/// result is then not valid. Its base part is the default one whatever the operands'. The result
/// must be neither operand.
void KRFplus_testclass(KRTtestclass& result, const KRTtestclass& a, const KRTtestclass& b, Vec<const double> v,
                       KRTstatus& status);

}  // namespace vx
