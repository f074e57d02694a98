/*
 * Checks, releases and adds the object that carries one field of each kind. The sum starts from a
 * reset result and fills it field by field, comparing operand sizes just before the fields that
 * depend on them. A refusal therefore leaves a partly filled result, and only the last step marks
 * it valid, so callers must look at the status or the valid flag before using it.
 */
#include "instrument/testclass.hpp"

#include <algorithm>
#include <string>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "datasets/dataset_2d_arith.hpp"

namespace vx {

// With int_arr of 4 rows by 2 columns, val_array needs 4 values; the column count plays no part.
void KRTtestclass::check(KRTstatus& status) const {
  const Index rows = int_arr.associated() ? int_arr.extent(0) : 0;
  if (val_array.size() != rows)
    add_error(status, "sizes of value and int arrays do not match(KRFcheck_testclass)", kFacClass, 3);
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

void KRFplus_testclass(KRTtestclass& result, const KRTtestclass& a, const KRTtestclass& b, Vec<const double> v,
                       KRTstatus& status) {
  // The reset comes before any operand is read, so a result that was also a or b would be summed
  // from default values.
  KRFreset(result, status);
  result.val = a.val + b.val;
  result.nx = a.nx + b.nx;
  for (std::size_t i = 0; i < a.val_static.size(); ++i) result.val_static[i] = a.val_static[i] + b.val_static[i];
  for (std::size_t i = 0; i < a.int_static.size(); ++i) result.int_static[i] = a.int_static[i] + b.int_static[i];

  // An absent matrix is taken as 0 by 0, so it compares equal to another absent one.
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
  // The equal shapes established above keep this walk over b's elements within bounds.
  std::transform(a.int_arr.flat().begin(), a.int_arr.flat().end(), b.int_arr.flat().begin(),
                 result.int_arr.flat().begin(), std::plus<>());
  if (v.size() != a.val_array.size())
    return add_error(status, "array not commensurate with val_array (KRFplus_testclass)", kFacClass, 3);
  for (Index k = 0; k < v.size(); ++k) result.val_array.data()[k] = (a.val_array.data()[k] + b.val_array.data()[k]) + v[k];

  KRFcopy(a.spectra, result.spectra, status);
  result.xhist = true;
  result.label = std::string(trim(a.label.view())) + " " + std::string(trim(b.label.view()));

  const std::span<const Text256> first = a.cell_string.flat(), second = b.cell_string.flat();
  // With 2 texts in a and 3 in b, 5 are allocated; the inner copy returns the position after a's
  // last text, where b's begin.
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
