// The binding's self-test class: one field of every kind the operation engine moves (real and
// integer scalars, fixed arrays, MATLAB-backed arrays of rank 1 and 2, a nested object, a logical, a
// short text, a list of texts and an allocatable array of nested objects), so that MATLAB and NeXus
// transfer, display, init and get and set by name can be tried on every kind with one object; and a
// sum that builds its result the way the module routines do.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "binding/field_args.hpp"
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
      field("base", &KRTtestclass::base).evident(),
      field("val", &KRTtestclass::val).holds("tries a real scalar; plus gives the sum of the two operands'"),
      field("nx", &KRTtestclass::nx).holds("tries an integer scalar; plus gives the sum of the two operands'"),
      field("val_static", &KRTtestclass::val_static)
          .holds("tries a fixed array of reals; plus gives the sum of the two operands', element by element"),
      field("int_static", &KRTtestclass::int_static)
          .holds("tries a fixed array of integers; plus gives the sum of the two operands', element by element"),
      field("val_array", &KRTtestclass::val_array)
          .holds("tries a real array of any length; the check needs as many values as int_arr has rows (none "
                 "when int_arr is empty); plus gives the sum of the two operands' and of plus's vector, all three "
                 "of one length"),
      field("int_arr", &KRTtestclass::int_arr)
          .holds("tries an integer matrix, one row per value of val_array; plus gives the sum of the two "
                 "operands', both of one size"),
      field("spectra", &KRTtestclass::spectra).holds("tries a nested object; plus takes the first operand's"),
      field("xhist", &KRTtestclass::xhist).holds("tries a logical; plus sets it true"),
      field("label", &KRTtestclass::label)
          .holds("tries a short text; plus joins the two operands' labels, each trimmed, with one blank between"),
      field("cell_string", &KRTtestclass::cell_string)
          .holds("tries a list of texts, each of up to 256 characters; plus gives the first operand's texts, then "
                 "the second's"),
      field("d2d", &KRTtestclass::d2d)
          .holds("tries a list of nested objects; plus gives the sums of the two operands' datasets, position by "
                 "position, which needs as many in each"));

  // A set with a reference sets the reference's fields as given ones; its refusals carry code 3.
  // The get hands the label into the caller's characters and fills the caller's lists in place;
  // the create starts from the default object and tests the spectra alone; get_ptr gives views
  // that change the object.
  static constexpr std::array kTestedByCreate{std::string_view("spectra")};
  static constexpr ClassFlags flags{
      .set_refusal_code = 3,
      .reference_as_given = true,
      .lists_in_place = true,
      .texts_into_spans = true,
      .get_ptr_mutable = true,
      .create_resets = true,
      .tested_by_create = kTestedByCreate,
  };

  /// As many values as int_arr has rows (an absent array counts as none).
  void check(KRTstatus& status) const;
  /// Arrays released, xhist false, the spectra and the datasets destroyed only when valid (an array
  /// with an invalid dataset stays allocated), the valid flag cleared; the plain values stay.
  void destroy(KRTstatus& status);
};

/// a + b + v: the scalars, fixed arrays and int_arr summed, val_array summed with v, the spectra of
/// a, xhist true, both labels trimmed and joined by one blank, a's texts then b's, the datasets
/// summed pairwise. Operands of unequal sizes, or a v not as long as val_array, are refused; the
/// result is then not valid. Its base part is the default one whatever the operands'. The result
/// must be neither operand.
void KRFplus_testclass(KRTtestclass& result, const KRTtestclass& a, const KRTtestclass& b, Vec<const double> v,
                       KRTstatus& status);

}  // namespace vx
