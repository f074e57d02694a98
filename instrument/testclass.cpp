#include "instrument/testclass.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "datasets/dataset_2d_arith.hpp"

namespace vx {

namespace {

template <class T, int R>
const Grid<const T, R>* view_of(const PtrArray<T, R>& a, Grid<const T, R>& holder) {
  if (!a.associated()) return nullptr;
  holder = Grid<const T, R>(a.grid());
  return &holder;
}

/// The text cut at the field's length or blank-padded to it.
void copy_text(std::string_view text, std::span<char> field) {
  const std::size_t k = std::min(text.size(), field.size());
  std::copy_n(text.data(), k, field.data());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(k), field.end(), ' ');
}

}  // namespace

void KRTtestclass::check(KRTstatus& status) const {
  const Index rows = int_arr.associated() ? int_arr.extent(0) : 0;
  if (val_array.size() != rows)
    add_error(status, "sizes of value and int arrays do not match(KRFcheck_testclass)", kFacClass, 3);
}

bool KRFcheck_testclass(const KRTtestclass& o, KRTstatus& status) {
  o.check(status);
  return failed(status);
}

void KRTtestclass::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  KRFdeallocDims(val_array, status);
  KRFdeallocDims(int_arr, status);
  xhist = false;
  if (KRFvalid(spectra)) KRFdestroy(spectra, status);
  free_plain_array(cell_string, status);
  if (d2d.allocated() && KRFvalid_array<KRTdataset_2d>(d2d.flat())) KRFdealloc(d2d, status);
  KRFclear_valid(*this);
}

void KRFset_testclass(KRTtestclass& o, KRTstatus& status, const TestclassFields& f, const KRTtestclass* reference) {
  if (reference != nullptr) {
    if (!reference->base.valid)
      add_error(status, "Reference object MUST be initialised (KRFset_testclass)", kFacClass, 3);
    if (failed(status)) return;
    KRFmark_valid(o);
    // An object set from itself already holds every field of its reference.
    if (reference != &o) {
      const KRTtestclass& r = *reference;
      Grid<const double, 1> values;
      Grid<const std::int32_t, 2> integers;
      KRFset_testclass(
          o, status,
          {.val = r.val, .nx = r.nx, .val_static = &r.val_static, .int_static = &r.int_static,
           .val_array = view_of(r.val_array, values), .int_arr = view_of(r.int_arr, integers), .spectra = &r.spectra,
           .xhist = r.xhist, .label = r.label.view(),
           .cell_string = r.cell_string.allocated() ? std::optional(r.cell_string.flat()) : std::nullopt,
           .d2d = r.d2d.allocated() ? std::optional(r.d2d.flat()) : std::nullopt});
    }
  } else {
    if (!o.base.valid)
      add_error(status, "Set can only be called on an initialised object (KRFset_testclass)", kFacClass, 3);
    if (failed(status)) return;
  }
  if (f.val) o.val = *f.val;
  if (f.nx) o.nx = *f.nx;
  if (f.val_static != nullptr) o.val_static = *f.val_static;
  if (f.int_static != nullptr) o.int_static = *f.int_static;
  KRFset_real(o.val_array, f.val_array, status);
  KRFset_integer(o.int_arr, f.int_arr, status);
  if (f.spectra != nullptr && f.spectra != &o.spectra) KRFcopy(*f.spectra, o.spectra, status);
  if (f.xhist) o.xhist = *f.xhist;
  if (f.label) o.label = *f.label;
  if (f.cell_string) {
    // Copied aside first: the texts given may be the object's own.
    const std::vector<Text256> texts(f.cell_string->begin(), f.cell_string->end());
    realloc_plain_array(o.cell_string, {static_cast<std::int32_t>(texts.size())}, false, status);
    if (o.cell_string.allocated()) std::copy(texts.begin(), texts.end(), o.cell_string.flat().begin());
  }
  if (f.d2d && f.d2d->data() != o.d2d.data()) {
    KRFrealloc(o.d2d, static_cast<std::int32_t>(f.d2d->size()), false, status);
    KRFcopy_array<KRTdataset_2d>(*f.d2d, o.d2d.flat(), status);
  }
  KRFcheck_testclass(o, status);
}

void KRFcreate_testclass(KRTtestclass& o, double val, std::int32_t nx, const std::array<double, 3>& val_static,
                         const std::array<std::int32_t, 4>& int_static, Grid<const double, 1> val_array,
                         Grid<const std::int32_t, 2> int_arr, const KRTspectra& spectra, bool xhist,
                         std::string_view label, std::span<const Text256> cell_string,
                         std::span<const KRTdataset_2d> d2d, KRTstatus& status) {
  KRFreset(o, status);
  if (!KRFvalid(spectra))
    add_error(status, "KRTspectra failure, all nested objects MUST be initialised (KRFcreate_testclass)");
  if (failed(status)) return;
  KRFmark_valid(o);
  KRFset_testclass(o, status,
                   {.val = val, .nx = nx, .val_static = &val_static, .int_static = &int_static,
                    .val_array = &val_array, .int_arr = &int_arr, .spectra = &spectra, .xhist = xhist,
                    .label = label, .cell_string = cell_string, .d2d = d2d});
}

void KRFget_testclass(const KRTtestclass& o, KRTstatus& status, const TestclassOutputs& out) {
  if (out.copy != nullptr) KRFcopy(o, *out.copy, status);
  if (out.val != nullptr) *out.val = o.val;
  if (out.nx != nullptr) *out.nx = o.nx;
  KRFget_real(o.val_array, out.val_array, status);
  KRFget_integer(o.int_arr, out.int_arr, status);
  if (out.val_static != nullptr) *out.val_static = o.val_static;
  if (out.int_static != nullptr) *out.int_static = o.int_static;
  if (out.spectra != nullptr) KRFcopy(o.spectra, *out.spectra, status);
  if (out.xhist != nullptr) *out.xhist = o.xhist;
  if (!out.label.empty()) copy_text(o.label.trimmed(), out.label);
  if (out.cell_string) {
    const std::span<const Text256> texts = o.cell_string.flat();
    std::span<Text256> target = *out.cell_string;
    for (std::size_t k = 0; k < target.size(); ++k) target[k] = k < texts.size() ? texts[k] : Text256();
  }
  if (out.d2d) KRFcopy_array<KRTdataset_2d>(o.d2d.flat(), *out.d2d, status);
}

void KRFget_alloc_testclass(const KRTtestclass& o, KRTstatus& status, const TestclassPlainOutputs& out) {
  if (out.val_static != nullptr) {
    realloc_plain_array(*out.val_static, {3}, false, status);
    if (out.val_static->allocated()) std::copy(o.val_static.begin(), o.val_static.end(), out.val_static->data());
  }
  if (out.int_static != nullptr) {
    realloc_plain_array(*out.int_static, {4}, false, status);
    if (out.int_static->allocated()) std::copy(o.int_static.begin(), o.int_static.end(), out.int_static->data());
  }
  Grid<double, 1> values;
  Grid<std::int32_t, 2> integers;
  if (out.val_array != nullptr) {
    realloc_plain_array(*out.val_array, {static_cast<std::int32_t>(o.val_array.size())}, false, status);
    values = out.val_array->grid();
  }
  if (out.int_arr != nullptr) {
    const std::int32_t rows = o.int_arr.associated() ? static_cast<std::int32_t>(o.int_arr.extent(0)) : 0;
    const std::int32_t cols = o.int_arr.associated() ? static_cast<std::int32_t>(o.int_arr.extent(1)) : 0;
    realloc_plain_array(*out.int_arr, {rows, cols}, false, status);
    integers = out.int_arr->grid();
  }
  if (out.cell_string != nullptr)
    realloc_plain_array(*out.cell_string, {static_cast<std::int32_t>(o.cell_string.size())}, false, status);
  if (out.d2d != nullptr) KRFrealloc(*out.d2d, static_cast<std::int32_t>(o.d2d.size()), false, status);
  KRFget_testclass(o, status,
                   {.val = out.val, .nx = out.nx, .val_array = out.val_array != nullptr ? &values : nullptr,
                    .int_arr = out.int_arr != nullptr ? &integers : nullptr, .spectra = out.spectra,
                    .xhist = out.xhist, .label = out.label,
                    .cell_string = out.cell_string != nullptr ? std::optional(out.cell_string->flat()) : std::nullopt,
                    .d2d = out.d2d != nullptr ? std::optional(out.d2d->flat()) : std::nullopt,
                    .copy = out.copy});
}

TestclassRefs KRFget_ptr_testclass(KRTtestclass& o) { return {o.val_array, o.int_arr, &o.spectra}; }

void KRFplus_testclass(KRTtestclass& result, const KRTtestclass& a, const KRTtestclass& b, Vec<const double> v,
                       KRTstatus& status) {
  KRFreset(result, status);
  result.val = a.val + b.val;
  result.nx = a.nx + b.nx;
  for (std::size_t i = 0; i < a.val_static.size(); ++i) result.val_static[i] = a.val_static[i] + b.val_static[i];
  for (std::size_t i = 0; i < a.int_static.size(); ++i) result.int_static[i] = a.int_static[i] + b.int_static[i];

  const auto extents = [](const PtrArray<std::int32_t, 2>& m) {
    return m.associated() ? m.extents() : std::array<Index, 2>{0, 0};
  };
  const std::array<Index, 2> shape = extents(a.int_arr);
  KRFallocDims_ext_d1(result.val_array, static_cast<std::int32_t>(a.val_array.size()), status);
  KRFallocDims_ext_i2(result.int_arr, static_cast<std::int32_t>(shape[0]), static_cast<std::int32_t>(shape[1]), status);
  if (a.val_array.size() != b.val_array.size())
    return add_error(status, "val_array elements not commensurate in operation (KRFplus_testclass)", kFacClass, 3);
  if (shape != extents(b.int_arr))
    return add_error(status, "int_arr elements not commensurate in operation (KRFplus_testclass)", kFacClass, 3);
  if (!result.val_array.associated() || !result.int_arr.associated()) return;  // the allocation failed
  std::transform(a.int_arr.flat().begin(), a.int_arr.flat().end(), b.int_arr.flat().begin(),
                 result.int_arr.flat().begin(), std::plus<>());
  if (v.size() != a.val_array.size())
    return add_error(status, "array not commensurate with val_array (KRFplus_testclass)", kFacClass, 3);
  for (Index k = 0; k < v.size(); ++k) result.val_array.data()[k] = (a.val_array.data()[k] + b.val_array.data()[k]) + v[k];

  KRFcopy(a.spectra, result.spectra, status);
  result.xhist = true;
  result.label = std::string(trim(a.label.view())) + " " + std::string(trim(b.label.view()));

  const std::span<const Text256> first = a.cell_string.flat(), second = b.cell_string.flat();
  alloc_plain_array(result.cell_string, {static_cast<std::int32_t>(first.size() + second.size())}, status);
  if (result.cell_string.allocated())
    std::copy(second.begin(), second.end(), std::copy(first.begin(), first.end(), result.cell_string.flat().begin()));

  if (a.d2d.size() != b.d2d.size()) return add_error(status, "d2d failure in operation (KRFplus_testclass)");
  KRFalloc(result.d2d, static_cast<std::int32_t>(a.d2d.size()), status);
  // No status test between the sums: once one fails the later ones stay default datasets.
  for (Index i = 0; i < result.d2d.size(); ++i)
    KRFplus_dataset_2d(result.d2d.flat()[static_cast<std::size_t>(i)], a.d2d.flat()[static_cast<std::size_t>(i)],
                       b.d2d.flat()[static_cast<std::size_t>(i)], status);
  KRFmark_valid(result);
}

}  // namespace vx
