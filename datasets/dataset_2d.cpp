#include "datasets/dataset_2d.hpp"

#include <algorithm>

#include "binding/class_template.hpp"

namespace vx {

namespace {

std::int32_t length_of(const PtrArray<double, 1>& a) { return static_cast<std::int32_t>(a.size()); }

void copy_values(const PtrArray<double, 1>& from, const PtrArray<double, 1>& to) {
  std::copy_n(from.data(), std::min(from.size(), to.size()), to.data());
}

}  // namespace

void KRTdataset_2d::check(KRTstatus& status) const {
  if (!y.associated()) add_error(status, "dataset_2d%y must be associated with an array (KRFcheck_dataset_2d)");
  if (!x.associated()) add_error(status, "dataset_2d%x must be associated with an array (KRFcheck_dataset_2d)");
  if (!signal.associated())
    add_error(status, "dataset_2d%signal must be associated with an array (KRFcheck_dataset_2d)");
  if (!error.associated()) add_error(status, "dataset_2d%error must be associated with an array (KRFcheck_dataset_2d)");
  if (!title.allocated()) add_error(status, "dataset_2d%title array must be allocated (KRFcheck_dataset_2d)");
  if (failed(status)) return;
  if (nx() * ny() <= 0) add_error(status, "must have at least one element in signal array  (KRFcheck_dataset_2d)");
  if (error.extent(0) != nx() || error.extent(1) != ny())
    add_error(status, "signal and error data incompatible  (KRFcheck_dataset_2d)");
  if (!fits_axis(x, nx())) add_error(status, "neither histogram or point data defined along x-axis (KRFcheck_dataset_2d)");
  if (!fits_axis(y, ny())) add_error(status, "neither histogram or point data defined along y-axis (KRFcheck_dataset_2d)");
}

bool KRFcheck_dataset_2d(const KRTdataset_2d& d, KRTstatus& status) {
  d.check(status);
  return failed(status);
}

void KRFdestroy_dataset_2d(KRTdataset_2d& d, KRTstatus& status) { KRFdestroy(d, status); }

bool KRFhist_x_dataset_2d(const KRTdataset_2d& d) { return d.x.size() == d.nx() + 1; }
bool KRFhist_y_dataset_2d(const KRTdataset_2d& d) { return d.y.size() == d.ny() + 1; }
Index KRFsize_x_dataset_2d(const KRTdataset_2d& d) { return d.x.size(); }
Index KRFsize_y_dataset_2d(const KRTdataset_2d& d) { return d.y.size(); }

bool KRFaxes_fit_dataset_2d(const KRTdataset_2d& d) {
  return d.x.associated() && fits_axis(d.x, d.nx()) && d.y.associated() && fits_axis(d.y, d.ny());
}

void KRFrefuse_sizes_dataset_2d(std::string_view routine, KRTstatus& status) {
  add_error(status, "signal, error, x and y arrays of dataset_2d do not agree in size (" + std::string(routine) + ")",
            kFacClass, 3);
}

bool KRFrows_readable_dataset_2d(const KRTdataset_2d& d, std::string_view routine, KRTstatus& status) {
  const bool ok = d.signal.associated() && d.error.associated() && d.error.extents() == d.signal.extents() &&
                  KRFaxes_fit_dataset_2d(d);
  if (!ok) KRFrefuse_sizes_dataset_2d(routine, status);
  return ok;
}

void KRFset_dataset_2d(KRTdataset_2d& d, KRTstatus& status, const Dataset2dFields& f, const KRTdataset_2d* reference) {
  if (reference != nullptr) {
    if (!reference->base.valid) add_error(status, "Reference object MUST be initialised (KRFset_dataset_2d)");
    if (failed(status)) return;
    KRFmark_valid(d.base);
    // Copies first: the reference may be the dataset itself. What it does not hold goes in empty.
    const KRTdataset_2d ref = *reference;
    TextLines title = ref.title;
    if (!title.allocated()) title.allocate({0});
    const Grid<const double, 2> s(ref.signal.grid()), e(ref.error.grid());
    const Grid<const double, 1> x(ref.x.grid()), y(ref.y.grid());
    KRFset_dataset_2d(d, status,
                      {.title = &title, .signal = &s, .error = &e, .s_axis = &ref.s_axis, .x = &x,
                       .x_axis = &ref.x_axis, .x_distribution = ref.x_distribution, .y = &y, .y_axis = &ref.y_axis,
                       .y_distribution = ref.y_distribution});
  } else {
    if (!d.base.valid) add_error(status, "Set can only be called on an initialised object (KRFset_dataset_2d)");
    if (failed(status)) return;
  }
  if (f.title != nullptr) KRFset_lines(d.title, *f.title, status);
  if (f.x_distribution) d.x_distribution = *f.x_distribution;
  if (f.y_distribution) d.y_distribution = *f.y_distribution;
  if (f.s_axis != nullptr) KRFcopy(*f.s_axis, d.s_axis, status);
  if (f.x_axis != nullptr) KRFcopy(*f.x_axis, d.x_axis, status);
  if (f.y_axis != nullptr) KRFcopy(*f.y_axis, d.y_axis, status);
  KRFset_real(d.x, f.x, status);
  KRFset_real(d.y, f.y, status);
  KRFset_real(d.signal, f.signal, status);
  KRFset_real(d.error, f.error, status);
  KRFcheck_dataset_2d(d, status);
}

void KRFget_dataset_2d(const KRTdataset_2d& d, KRTstatus& status, const Dataset2dOutputs& out) {
  if (out.copy != nullptr) KRFcopy(d, *out.copy, status);
  KRFget_real(d.x, out.x, status);
  KRFget_real(d.y, out.y, status);
  KRFget_real(d.signal, out.signal, status);
  KRFget_real(d.error, out.error, status);
  if (out.title != nullptr) {
    // The lines there are; a longer caller list is blank beyond them.
    const std::span<const Text256> lines = d.title.flat();
    std::span<Text256> target = out.title->flat();
    for (std::size_t i = 0; i < target.size(); ++i) target[i] = i < lines.size() ? lines[i] : Text256();
  }
  if (out.x_distribution != nullptr) *out.x_distribution = d.x_distribution;
  if (out.y_distribution != nullptr) *out.y_distribution = d.y_distribution;
  if (out.s_axis != nullptr) KRFcopy(d.s_axis, *out.s_axis, status);
  if (out.x_axis != nullptr) KRFcopy(d.x_axis, *out.x_axis, status);
  if (out.y_axis != nullptr) KRFcopy(d.y_axis, *out.y_axis, status);
}

void KRFget_alloc_dataset_2d(const KRTdataset_2d& d, KRTstatus& status, const Dataset2dPlainOutputs& out) {
  Grid<double, 1> x, y;
  Grid<double, 2> s, e;
  const auto sized = [&]<int R>(PlainArray<double, R>* a, const PtrArray<double, R>& from, Grid<double, R>& g) {
    if (a == nullptr) return static_cast<Grid<double, R>*>(nullptr);
    std::array<std::int32_t, R> ext{};
    for (int k = 0; k < R; ++k) ext[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(from.extent(k));
    realloc_plain_array(*a, std::span<const std::int32_t>(ext), false, status);
    g = a->grid();
    return &g;
  };
  if (out.title != nullptr) realloc_plain_array(*out.title, {static_cast<std::int32_t>(d.title.size())}, false, status);
  KRFget_dataset_2d(d, status,
                    {.title = out.title, .signal = sized(out.signal, d.signal, s), .error = sized(out.error, d.error, e),
                     .s_axis = out.s_axis, .x = sized(out.x, d.x, x), .x_axis = out.x_axis,
                     .x_distribution = out.x_distribution, .y = sized(out.y, d.y, y), .y_axis = out.y_axis,
                     .y_distribution = out.y_distribution, .copy = out.copy});
}

Dataset2dRefs KRFget_ptr_dataset_2d(KRTdataset_2d& d) {
  return {.x = d.x, .y = d.y, .signal = d.signal, .error = d.error, .x_axis = &d.x_axis, .y_axis = &d.y_axis,
          .s_axis = &d.s_axis};
}

void KRFmake_dataset_2d(KRTdataset_2d& d, std::int32_t lx, std::int32_t ly, bool x_distribution, bool x_histogram,
                        bool y_distribution, bool y_histogram, KRTstatus& status) {
  KRFreset(d, status);
  const std::int32_t nx = x_histogram ? lx - 1 : lx;
  const std::int32_t ny = y_histogram ? ly - 1 : ly;
  KRFreallocDims_ext_d1(d.x, lx, false, status);
  KRFreallocDims_ext_d1(d.y, ly, false, status);
  KRFreallocDims(d.signal, {nx, ny}, false, status);
  KRFreallocDims(d.error, {nx, ny}, false, status);
  d.x_distribution = x_distribution;
  d.y_distribution = y_distribution;
  KRFmark_valid(d.base);
}

void KRFcreate_dataset_2d(KRTdataset_2d& d, const TextLines& title, Grid<const double, 2> signal,
                          Grid<const double, 2> error, const KRTaxis& s_axis, Grid<const double, 1> x,
                          const KRTaxis& x_axis, bool x_distribution, Grid<const double, 1> y, const KRTaxis& y_axis,
                          bool y_distribution, KRTstatus& status) {
  KRFreset(d, status);
  for (const KRTaxis* axis : {&s_axis, &x_axis, &y_axis})
    if (!KRFvalid(*axis))
      add_error(status, "KRTaxis failure, all nested objects MUST be initialised (KRFcreate_dataset_2d)");
  KRFmark_valid(d.base);
  KRFset_dataset_2d(d, status,
                    {.title = &title, .signal = &signal, .error = &error, .s_axis = &s_axis, .x = &x,
                     .x_axis = &x_axis, .x_distribution = x_distribution, .y = &y, .y_axis = &y_axis,
                     .y_distribution = y_distribution});
}

void KRFcreatexyze_dataset_2d(KRTdataset_2d& d, Grid<const double, 1> x, Grid<const double, 1> y,
                              Grid<const double, 2> signal, Grid<const double, 2> error, KRTstatus& status) {
  TextLines title;
  title.allocate({1});
  title.flat()[0] = "title";
  KRTaxis s_axis, x_axis, y_axis;  // one blank caption line, blank units, code "$"
  for (KRTaxis* axis : {&s_axis, &x_axis, &y_axis}) KRFcreate_code_axis(*axis, "$", status);
  KRFcreate_dataset_2d(d, title, signal, error, s_axis, x, x_axis, false, y, y_axis, false, status);
}

void KRFmake_label_dataset_2d(const KRTdataset_2d& d, TextLines& x_label, TextLines& y_label, TextLines& s_label,
                              KRTstatus& status) {
  KRFmake_label_2d_axis(d.x_axis, d.y_axis, d.s_axis, d.x_distribution, d.y_distribution, x_label, y_label, s_label,
                        status);
}

void setup_unary_op_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& source, KRTstatus& status,
                               bool take_source_storage) {
  KRFreset(result, status);
  KRFreallocDims_ext_d1(result.x, length_of(source.x), false, status);
  KRFreallocDims_ext_d1(result.y, length_of(source.y), false, status);
  const auto extents = [](const PtrArray<double, 2>& a) {
    return std::array<std::int32_t, 2>{static_cast<std::int32_t>(a.extent(0)), static_cast<std::int32_t>(a.extent(1))};
  };
  if (!take_source_storage || !KRFmemory_take_storage(result.signal, source.signal))
    KRFreallocDims_d2(result.signal, extents(source.signal), false, status);
  if (!take_source_storage || !KRFmemory_take_storage(result.error, source.error))
    KRFreallocDims_d2(result.error, extents(source.error), false, status);
}

void finish_op_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& source, KRTstatus& status) {
  copy_values(source.x, result.x);
  KRFcopy(source.x_axis, result.x_axis, status);
  copy_values(source.y, result.y);
  KRFcopy(source.y_axis, result.y_axis, status);
  KRFcopy(source.s_axis, result.s_axis, status);
  result.x_distribution = source.x_distribution;
  result.y_distribution = source.y_distribution;
  result.title = source.title;  // none when the source has none
  result.base = source.base;
  KRFmark_valid(result.base);
}

void label_result_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& source, KeptAxis kept, KRTstatus& status) {
  result.title = source.title;  // none when the source has none
  KRFcopy(source.s_axis, result.s_axis, status);
  result.x_distribution = source.x_distribution;
  KRFcopy(source.x_axis, result.x_axis, status);
  result.y_distribution = source.y_distribution;
  KRFcopy(source.y_axis, result.y_axis, status);
  if (kept == KeptAxis::none) return;
  const PtrArray<double, 1>& from = kept == KeptAxis::x ? source.x : source.y;
  PtrArray<double, 1>& to = kept == KeptAxis::x ? result.x : result.y;
  KRFallocDims_ext_d1(to, length_of(from), status);
  copy_values(from, to);
}

void complete_result_dataset_2d(KRTdataset_2d& result, KRTstatus& status) {
  KRFmark_valid(result.base);
  KRFcheck_dataset_2d(result, status);
}

}  // namespace vx
