#include "datasets/dataset_1d.hpp"

#include <algorithm>
#include <cmath>

#include "binding/class_template.hpp"

namespace vx {

namespace {

/// A view of an array for the set routines: null when the array is absent.
const Grid<const double, 1>* view_of(const PtrArray<double, 1>& a, Grid<const double, 1>& holder) {
  if (!a.associated()) return nullptr;
  holder = Grid<const double, 1>(a.grid());
  return &holder;
}

}  // namespace

void KRTdataset_1d::check(KRTstatus& status) const {
  if (!x.associated()) add_error(status, "dataset_1d%x must be associated with an array (KRFcheck_dataset_1d)");
  if (!signal.associated())
    add_error(status, "dataset_1d%signal must be associated with an array (KRFcheck_dataset_1d)");
  if (!error.associated()) add_error(status, "dataset_1d%error must be associated with an array (KRFcheck_dataset_1d)");
  if (!title.allocated()) add_error(status, "dataset_1d%title array must be allocated (KRFcheck_dataset_1d)");
  if (failed(status)) return;
  if (signal.size() == 0) add_error(status, "must have at least one element in signal array (KRFcheck_dataset_1d)");
  if (error.size() != signal.size()) add_error(status, "signal and error data incompatible  (KRFcheck_dataset_1d)");
  if (!fits_axis(x, signal.size()))
    add_error(status, "neither histogram or point data defined (KRFcheck_dataset_1d)");
}

bool KRFcheck_dataset_1d(const KRTdataset_1d& d, KRTstatus& status) {
  d.check(status);
  return failed(status);
}

bool KRFhist_x_dataset_1d(const KRTdataset_1d& d) { return d.x.size() == d.signal.size() + 1; }

void KRFset_dataset_1d(KRTdataset_1d& d, KRTstatus& status, const Dataset1dFields& f, const KRTdataset_1d* reference) {
  if (reference != nullptr) {
    if (!reference->base.valid) add_error(status, "Reference object MUST be initialised (KRFset_dataset_1d)");
    if (failed(status)) return;
    KRFmark_valid(d.base);
    // Copies first: the reference may be the dataset itself.
    const KRTdataset_1d ref = *reference;
    Grid<const double, 1> s, e, x;
    KRFset_dataset_1d(d, status,
                      {.title = &ref.title, .signal = view_of(ref.signal, s), .error = view_of(ref.error, e),
                       .s_axis = &ref.s_axis, .x = view_of(ref.x, x), .x_axis = &ref.x_axis,
                       .x_distribution = ref.x_distribution});
  } else {
    if (!d.base.valid) add_error(status, "Set can only be called on an initialised object (KRFset_dataset_1d)");
    if (failed(status)) return;
  }
  if (f.title != nullptr) KRFset_lines(d.title, *f.title, status);
  if (f.s_axis != nullptr) KRFcopy(*f.s_axis, d.s_axis, status);
  if (f.x_axis != nullptr) KRFcopy(*f.x_axis, d.x_axis, status);
  if (f.x_distribution) d.x_distribution = *f.x_distribution;
  KRFset_real(d.x, f.x, status);
  KRFset_real(d.signal, f.signal, status);
  KRFset_real(d.error, f.error, status);
  KRFcheck_dataset_1d(d, status);
}

void KRFget_dataset_1d(const KRTdataset_1d& d, KRTstatus& status, const Dataset1dOutputs& out) {
  if (out.copy != nullptr) KRFcopy(d, *out.copy, status);
  KRFget_real(d.x, out.x, status);
  KRFget_real(d.signal, out.signal, status);
  KRFget_real(d.error, out.error, status);
  if (failed(status)) return;
  if (out.title != nullptr) {
    // As far as the title goes; a longer caller list is blanked beyond it.
    const std::span<const Text256> lines = d.title.flat();
    std::span<Text256> target = out.title->flat();
    for (std::size_t i = 0; i < target.size(); ++i) target[i] = i < lines.size() ? lines[i] : Text256();
  }
  if (out.s_axis != nullptr) KRFcopy(d.s_axis, *out.s_axis, status);
  if (out.x_axis != nullptr) KRFcopy(d.x_axis, *out.x_axis, status);
  if (out.x_distribution != nullptr) *out.x_distribution = d.x_distribution;
}

void KRFget_alloc_dataset_1d(const KRTdataset_1d& d, KRTstatus& status, const Dataset1dPlainOutputs& out) {
  Grid<double, 1> x, s, e;
  const auto sized = [&](PlainArray<double, 1>* a, const PtrArray<double, 1>& from, Grid<double, 1>& g) {
    if (a == nullptr) return static_cast<Grid<double, 1>*>(nullptr);
    realloc_plain_array(*a, {static_cast<std::int32_t>(from.size())}, false, status);
    g = a->grid();
    return &g;
  };
  if (out.title != nullptr) realloc_plain_array(*out.title, {static_cast<std::int32_t>(d.title.size())}, false, status);
  KRFget_dataset_1d(d, status,
                    {.title = out.title, .signal = sized(out.signal, d.signal, s), .error = sized(out.error, d.error, e),
                     .s_axis = out.s_axis, .x = sized(out.x, d.x, x), .x_axis = out.x_axis,
                     .x_distribution = out.x_distribution});
}

void KRFget_ptr_dataset_1d(const KRTdataset_1d& d, PtrArray<double, 1>* x, PtrArray<double, 1>* signal,
                           PtrArray<double, 1>* error) {
  if (x != nullptr) *x = d.x;
  if (signal != nullptr) *signal = d.signal;
  if (error != nullptr) *error = d.error;
}

void KRFmake_dataset_1d(KRTdataset_1d& d, std::int32_t nx, bool x_distribution, bool histogram, KRTstatus& status) {
  const std::int32_t n = histogram ? nx - 1 : nx;
  KRFreallocDims_ext_d1(d.x, nx, false, status);
  KRFreallocDims_ext_d1(d.signal, n, false, status);
  KRFreallocDims_ext_d1(d.error, n, false, status);
  d.x_distribution = x_distribution;
  KRFmark_valid(d.base);
}

void KRFcreate_dataset_1d(KRTdataset_1d& d, const TextLines& title, Grid<const double, 1> signal,
                          Grid<const double, 1> error, const KRTaxis& s_axis, Grid<const double, 1> x,
                          const KRTaxis& x_axis, bool x_distribution, KRTstatus& status) {
  KRFreset(d, status);
  for (const KRTaxis* axis : {&s_axis, &x_axis})
    if (!KRFvalid(*axis))
      add_error(status, "KRTaxis failure, all nested objects MUST be initialised (KRFcreate_dataset_1d)");
  if (failed(status)) return;
  KRFmark_valid(d.base);
  KRFset_dataset_1d(d, status,
                    {.title = &title, .signal = &signal, .error = &error, .s_axis = &s_axis, .x = &x,
                     .x_axis = &x_axis, .x_distribution = x_distribution});
}

void KRFcreatexye_dataset_1d(KRTdataset_1d& d, Grid<const double, 1> x, Grid<const double, 1> signal,
                             Grid<const double, 1> error, KRTstatus& status) {
  TextLines title;
  title.allocate({1});
  title.flat()[0] = "title";
  KRTaxis s_axis, x_axis;  // one blank caption line, blank units, code "$"
  KRFcreate_code_axis(s_axis, "$", status);
  KRFcreate_code_axis(x_axis, "$", status);
  KRFcreate_dataset_1d(d, title, signal, error, s_axis, x, x_axis, false, status);
}

void KRFset_entry_name_dataset_1d(KRTdataset_1d& d, std::string_view name, KRTstatus& status) {
  KRFset_base(d.base, status, {.entry_name = name});
}

void setup_binary_op_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& a, const KRTdataset_1d& b,
                                KRTstatus& status) {
  KRFreset(result, status);
  if (!KRFcompare_units_axis(a.x_axis, b.x_axis)) add_error(status, "x_axis incompatible for desired operation", kFacClass, 3);
  if (!KRFcompare_units_axis(a.s_axis, b.s_axis)) add_error(status, "s_label incompatible for desired operation", kFacClass, 3);
  if (KRFhist_x_dataset_1d(a) != KRFhist_x_dataset_1d(b)) add_error(status, "histogram flags incompatible", kFacClass, 3);
  if (a.x_distribution != b.x_distribution) add_error(status, "distribution flags incompatible", kFacClass, 3);
  if (a.x.size() != b.x.size()) add_error(status, "no. of array elements incompatible", kFacClass, 3);
  if (failed(status)) return;
  if (!same_values(a.x, b.x)) add_error(status, "x array elements incompatible", kFacClass, 3);
  if (failed(status)) return;
  KRFreallocDims_ext_d1(result.x, static_cast<std::int32_t>(a.x.size()), false, status);
  KRFreallocDims_ext_d1(result.signal, static_cast<std::int32_t>(a.signal.size()), false, status);
  KRFreallocDims_ext_d1(result.error, static_cast<std::int32_t>(a.error.size()), false, status);
}

void setup_unary_op_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& a, KRTstatus& status) {
  KRFreset(result, status);
  KRFreallocDims_ext_d1(result.x, static_cast<std::int32_t>(a.x.size()), false, status);
  KRFreallocDims_ext_d1(result.signal, static_cast<std::int32_t>(a.signal.size()), false, status);
  KRFreallocDims_ext_d1(result.error, static_cast<std::int32_t>(a.error.size()), false, status);
}

void finish_op_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& source, KRTstatus& status) {
  const Index n = std::min(result.x.size(), source.x.size());
  std::copy_n(source.x.data(), n, result.x.data());
  KRFcopy(source.s_axis, result.s_axis, status);
  KRFcopy(source.x_axis, result.x_axis, status);
  result.x_distribution = source.x_distribution;
  result.title = source.title;  // none when the source has none
  result.base = source.base;
  KRFcheck_dataset_1d(result, status);
}

}  // namespace vx
