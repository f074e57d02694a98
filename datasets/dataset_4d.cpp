#include "datasets/dataset_4d.hpp"

#include <algorithm>
#include <array>

#include "binding/class_template.hpp"

namespace vx {

namespace {

/// The array resized to the source's extents (storage kept when they agree) and filled from it.
void set_signal(PtrArray<double, 4>& a, const Grid<const double, 4>* source, KRTstatus& status) {
  if (source == nullptr) return;
  std::array<std::int32_t, 4> ext{};
  for (int k = 0; k < 4; ++k) ext[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(source->extent(k));
  KRFreallocDims_d4(a, ext, false, status);
  if (!a.associated() || a.size() != source->size()) return;  // the memory module has reported it
  std::copy_n(source->data(), source->size(), a.data());
}

}  // namespace

bool KRFcheck_dataset_4d(const KRTdataset_4d& /*d*/, KRTstatus& status) { return failed(status); }

void KRFdestroy_dataset_4d(KRTdataset_4d& d, KRTstatus& status) { KRFdestroy(d, status); }

void KRFset_dataset_4d(KRTdataset_4d& d, KRTstatus& status, const Dataset4dFields& f, const KRTdataset_4d* reference) {
  if (reference != nullptr) {
    if (!reference->base.valid) add_error(status, "Reference object MUST be initialised (KRFset_dataset_4d)");
    if (failed(status)) return;
    KRFmark_valid(d.base);
    // Copies first: the reference may be the dataset itself. What it does not hold goes in empty.
    const KRTdataset_4d ref = *reference;
    const Grid<const double, 4> s(ref.signal.grid()), e(ref.error.grid());
    const Grid<const double, 1> x1(ref.x1.grid()), x2(ref.x2.grid()), x3(ref.x3.grid()), x4(ref.x4.grid());
    KRFset_dataset_4d(d, status,
                      {.title = ref.title.view(), .signal = &s, .error = &e, .s_axis = &ref.s_axis, .x1 = &x1,
                       .x1_axis = &ref.x1_axis, .x1_distribution = ref.x1_distribution, .x2 = &x2,
                       .x2_axis = &ref.x2_axis, .x2_distribution = ref.x2_distribution, .x3 = &x3,
                       .x3_axis = &ref.x3_axis, .x3_distribution = ref.x3_distribution, .x4 = &x4,
                       .x4_axis = &ref.x4_axis, .x4_distribution = ref.x4_distribution});
  } else {
    if (!d.base.valid) add_error(status, "Set can only be called on an initialised object (KRFset_dataset_4d)");
    if (failed(status)) return;
  }
  if (f.title) d.title = *f.title;
  if (f.x1_distribution) d.x1_distribution = *f.x1_distribution;
  if (f.x2_distribution) d.x2_distribution = *f.x2_distribution;
  if (f.x3_distribution) d.x3_distribution = *f.x3_distribution;
  if (f.x4_distribution) d.x4_distribution = *f.x4_distribution;
  if (f.s_axis != nullptr) KRFcopy(*f.s_axis, d.s_axis, status);
  if (f.x1_axis != nullptr) KRFcopy(*f.x1_axis, d.x1_axis, status);
  if (f.x2_axis != nullptr) KRFcopy(*f.x2_axis, d.x2_axis, status);
  if (f.x3_axis != nullptr) KRFcopy(*f.x3_axis, d.x3_axis, status);
  if (f.x4_axis != nullptr) KRFcopy(*f.x4_axis, d.x4_axis, status);
  KRFset_real(d.x1, f.x1, status);
  KRFset_real(d.x2, f.x2, status);
  KRFset_real(d.x3, f.x3, status);
  KRFset_real(d.x4, f.x4, status);
  set_signal(d.signal, f.signal, status);
  set_signal(d.error, f.error, status);
}

void KRFcreate_dataset_4d(KRTdataset_4d& d, std::string_view title, Grid<const double, 4> signal,
                          Grid<const double, 4> error, const KRTaxis& s_axis, Grid<const double, 1> x1,
                          const KRTaxis& x1_axis, bool x1_distribution, Grid<const double, 1> x2,
                          const KRTaxis& x2_axis, bool x2_distribution, Grid<const double, 1> x3,
                          const KRTaxis& x3_axis, bool x3_distribution, Grid<const double, 1> x4,
                          const KRTaxis& x4_axis, bool x4_distribution, KRTstatus& status) {
  KRFreset(d, status);
  for (const KRTaxis* axis : {&s_axis, &x1_axis, &x2_axis, &x3_axis, &x4_axis})
    if (!KRFvalid(*axis))
      add_error(status, "KRTaxis failure, all nested objects MUST be initialised (KRFcreate_dataset_4d)");
  KRFmark_valid(d.base);
  KRFset_dataset_4d(d, status,
                    {.title = title, .signal = &signal, .error = &error, .s_axis = &s_axis, .x1 = &x1,
                     .x1_axis = &x1_axis, .x1_distribution = x1_distribution, .x2 = &x2, .x2_axis = &x2_axis,
                     .x2_distribution = x2_distribution, .x3 = &x3, .x3_axis = &x3_axis,
                     .x3_distribution = x3_distribution, .x4 = &x4, .x4_axis = &x4_axis,
                     .x4_distribution = x4_distribution});
}

}  // namespace vx
