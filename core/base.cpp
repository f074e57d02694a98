/*
 * Copies base parts and array components into and out of objects, acting only on what the caller
 * supplies: a null pointer or an absent value is skipped. Reading out an array needs a target that
 * already has the right shape, while setting one reshapes the component to fit the source.
 */
#include "core/base.hpp"

#include <algorithm>
#include <string>

#include "core/kinds.hpp"
#include "core/memory.hpp"

namespace vx {

void KRFset_base(KRTbase& base, KRTstatus& status, const BaseValues& v) {
  // The reference has to go first, or it would overwrite the explicit values: a reference with
  // `valid` true and an explicit false must end as false.
  if (v.reference != nullptr) base = *v.reference;
  if (v.entry_name) base.entry_name = *v.entry_name;
  if (v.initialised) base.initialised = *v.initialised;
  if (v.valid) base.valid = *v.valid;
  KRFcheck_base(base, status);
}

void KRFget_base(const KRTbase& base, KRTstatus& status, Text256* entry_name, std::int32_t* initialised, bool* valid,
                 KRTbase* whole) {
  if (whole != nullptr) KRFset_base(*whole, status, {.reference = &base});
  if (entry_name != nullptr) *entry_name = base.entry_name;
  if (initialised != nullptr) *initialised = base.initialised;
  if (valid != nullptr) *valid = base.valid;
}

template <class T, int R>
void KRFget_array(const PtrArray<T, R>& component, Grid<T, R>* target, KRTstatus& status) {
  if (target == nullptr) return;
  // A component that is not associated counts as having zero extents, so it matches an empty
  // target without an error, while a target of length 3 is filled and reported.
  std::array<Index, R> have{};
  if (component.associated()) have = component.extents();
  bool same = true;
  if constexpr (R == 1)
    same = have[0] == target->extent(0);
  else
    same = have == target->extents();
  if (!same) {
    const bool integer = std::is_integral_v<T>;
    const std::string what = R == 1 ? "length" : "shape";
    add_error(status, "supplied array must be correct " + what + " to receivearray (" +
                          (integer ? "KRFget_integer" : "KRFget_real") + ")");
    // Only the chosen branch is evaluated, so the NaN is never converted to an integer.
    std::fill(target->flat().begin(), target->flat().end(), integer ? T(0) : static_cast<T>(fill_nan()));
    return;
  }
  if (component.associated()) std::copy_n(component.data(), component.size(), target->data());
}

template <class T, int R>
void KRFset_array(PtrArray<T, R>& component, const Grid<const T, R>* source, KRTstatus& status) {
  // A null source leaves the component as it is; emptying it takes a source with a zero extent.
  if (source == nullptr) return;
  std::array<std::int32_t, R> ext{};
  for (int d = 0; d < R; ++d) ext[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(source->extent(d));
  KRFreallocDims(component, std::span<const std::int32_t>(ext), false, status);
  // The outcome of the reallocation is judged by the component itself. Unless it now has exactly
  // the source's element count, nothing is copied, which keeps the copy below within its storage.
  if (!component.associated() || component.size() != source->size()) return;
  std::copy_n(source->data(), source->size(), component.data());
}

// Every kind's routines, made here for the other files.
#define VX_BASE_ARRAY_INSTANCE(T, R)                                                              \
  template void KRFget_array<T, R>(const PtrArray<T, R>&, Grid<T, R>*, KRTstatus&);             \
  template void KRFset_array<T, R>(PtrArray<T, R>&, const Grid<const T, R>*, KRTstatus&);
VX_EVERY_ARRAY_KIND(VX_BASE_ARRAY_INSTANCE)
#undef VX_BASE_ARRAY_INSTANCE

}  // namespace vx
