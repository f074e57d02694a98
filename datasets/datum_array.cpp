#include "datasets/datum_array.hpp"

#include "binding/class_template.hpp"

namespace vx {

void KRTdatum_array::check(KRTstatus& status) const {
  if (signal.size() != error.size())
    KRFstatus_add(status, kFacClass, kError, 3, "length of signal and error arrays incompatible (KRFcheck_datum_array)");
}

bool KRFcheck_datum_array(const KRTdatum_array& d, KRTstatus& status) {
  d.check(status);
  return failed(status);
}

void KRFset_datum_array(KRTdatum_array& d, KRTstatus& status, const Grid<const double, 1>* signal,
                        const Grid<const double, 1>* error, const KRTdatum_array* reference) {
  // Both refusals look at the valid flag, whatever their words say.
  if (reference != nullptr) {
    if (!reference->base.valid) add_error(status, "Reference object MUST be initialised (KRFset_datum_array)");
  } else if (!d.base.valid) {
    add_error(status, "Set can only be called on an initialised object (KRFset_datum_array)");
  }
  if (failed(status)) return;
  if (reference != nullptr) {
    KRFmark_valid(d.base);
    const Grid<const double, 1> rs(reference->signal.grid()), re(reference->error.grid());
    KRFset_datum_array(d, status, reference->signal.associated() ? &rs : nullptr,
                       reference->error.associated() ? &re : nullptr);
  }
  KRFset_real(d.signal, signal, status);
  KRFset_real(d.error, error, status);
  KRFcheck_datum_array(d, status);
}

void KRFcreate_datum_array(KRTdatum_array& d, Grid<const double, 1> signal, Grid<const double, 1> error,
                           KRTstatus& status) {
  d = KRTdatum_array{};
  KRFmark_valid(d.base);
  KRFset_datum_array(d, status, &signal, &error);
}

void KRFget_datum_array(const KRTdatum_array& d, KRTstatus& status, Grid<double, 1>* signal, Grid<double, 1>* error,
                        KRTdatum_array* copy) {
  if (copy != nullptr) KRFcopy(d, *copy, status);
  KRFget_real(d.signal, signal, status);
  KRFget_real(d.error, error, status);
}

void KRFget_alloc_datum_array(const KRTdatum_array& d, KRTstatus& status, PlainArray<double, 1>* signal,
                              PlainArray<double, 1>* error) {
  Grid<double, 1> s, e;
  if (signal != nullptr) {
    realloc_plain_array(*signal, {static_cast<std::int32_t>(d.signal.size())}, false, status);
    s = signal->grid();
  }
  if (error != nullptr) {
    realloc_plain_array(*error, {static_cast<std::int32_t>(d.error.size())}, false, status);
    e = error->grid();
  }
  KRFget_datum_array(d, status, signal != nullptr ? &s : nullptr, error != nullptr ? &e : nullptr);
}

void KRFget_ptr_datum_array(const KRTdatum_array& d, PtrArray<double, 1>* signal, PtrArray<double, 1>* error) {
  if (signal != nullptr) *signal = d.signal;
  if (error != nullptr) *error = d.error;
}

void setup_binary_op_datum_array(KRTdatum_array& result, const KRTdatum_array& a, const KRTdatum_array& b,
                                 KRTstatus& status) {
  if (a.signal.size() != b.signal.size())
    KRFstatus_add(status, kFacClass, kError, 3, "length of signal and error arrays incompatible");
  if (failed(status)) return;
  setup_unary_op_datum_array(result, a, status);
}

void setup_unary_op_datum_array(KRTdatum_array& result, const KRTdatum_array& a, KRTstatus& status) {
  KRFallocDims_ext_d1(result.signal, static_cast<std::int32_t>(a.signal.size()), status);
  KRFallocDims_ext_d1(result.error, static_cast<std::int32_t>(a.error.size()), status);
}

void finish_op_datum_array(KRTdatum_array& result, const KRTdatum_array& source, KRTstatus& status) {
  result.base = source.base;
  KRFcheck_datum_array(result, status);
}

}  // namespace vx
