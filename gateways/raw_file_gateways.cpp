// The operations of KRTraw_file: open, one item by kind or by generic name, the run summary, and
// spectra as datasets. The spectrum operations take the template of their result last.
#include <array>
#include <type_traits>
#include <vector>

#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/readers.hpp"
#include "rawdata/raw_file.hpp"
#include "rawdata/raw_spectra.hpp"
#include "rawdata/raw_summary.hpp"

namespace vx {

namespace {

using R = KRTraw_file;

// The arguments.
using RawFile = ObjectArg<R, 1, "raw file">;
using ItemName = NameArg<2, "item name">;
using GenericName = NameArg<2, "generic name">;
using Spectra = IntegerListArg<2, "spectrum list", /*EmptyTaken=*/false>;

/// The datasets into output 1 as objects of the template's class (argument k); after an error an
/// unchanged duplicate of the template.
template <Record D>
void send_datasets(const GatewayArgs& a, int k, std::span<D> datasets, KRTstatus& status) {
  if (failed(status))
    a.plhs[0] = mxDuplicateArray(a.arg(k));
  else
    KRBsendArrayToBinding<D>(a.plhs[0], a.arg(k), datasets, status);
}

/// open(raw file): the raw file opened, in the class of the argument.
void open(const GatewayArgs& a, R& raw, KRTstatus& status) {
  KRFopen_raw_file(raw, status);
  if (!failed(status)) KRBsendObjectToBinding(a.plhs[0], a.arg(1), raw, status);
}

/// geti, getr, getc(raw file, item): as many values as the size rule gives, read into the array
/// that goes back (integers and reals MATLAB-backed); an item the source does not have goes back
/// as its presets. Item names are upper case.
template <class T>
void get_item(const GatewayArgs& a, R& raw, Text256& name, KRTstatus& status) {
  KRFupcase(name);
  std::int32_t n = 0;
  KRFsize_raw_i(raw, name.trimmed(), n, status);
  if (failed(status)) return;
  if constexpr (std::is_same_v<T, Text256>) {
    PlainArray<Text256, 1> texts;
    alloc_plain_array(texts, {n}, status);
    if (failed(status)) return;
    KRFget_par_c1<Text256::length>(raw, name.trimmed(), texts.flat(), status);
    KRBsendToBinding_c1<Text256::length>(a.plhs[0], " ", 1, 0, std::span<const Text256>(texts.flat()), status, true);
  } else {
    PtrArray<T, 1> values;
    KRFallocDims(values, {n}, status);
    if (failed(status)) return;
    KRFget_par<T>(raw, name.trimmed(), values.vec(), status);
    KRBsendToBinding<T, 1>(a.plhs[0], " ", 1, 0, values, status);
  }
}

void get_generic(const GatewayArgs& a, R& raw, Text256& name, KRTstatus& status) {
  KRFupcase(name);
  PtrArray<double, 1> reals;
  PtrArray<std::int32_t, 1> integers;
  PlainArray<Text256, 1> texts;
  std::int32_t type = kRawResultNone;
  KRFget_generic(raw, name.trimmed(), reals, integers, texts, type, status);
  if (failed(status)) return;
  if (type == kRawResultReal)
    KRBsendToBinding<double, 1>(a.plhs[0], " ", 1, 0, reals, status);
  else if (type == kRawResultInteger)
    KRBsendToBinding<std::int32_t, 1>(a.plhs[0], " ", 1, 0, integers, status);
  else if (type == kRawResultText)
    KRBsendToBinding_c1<Text256::length>(a.plhs[0], " ", 1, 0, std::span<const Text256>(texts.flat()), status, true);
}

/// head(raw files): the summary on the command window; an empty argument prints nothing.
void head(const GatewayArgs&, std::vector<R>& raws, KRTstatus& status) {
  if (!raws.empty()) KRFhead_raw_file(raws, status);
}

/// getspectrum(raw file, spectra, period, template): one KRTdataset_1d per listed spectrum.
void getspectrum(const GatewayArgs& a, R& raw, Vec<const std::int32_t> spectra, std::int32_t period,
                 const MxArray*, KRTstatus& status) {
  std::vector<KRTdataset_1d> datasets(static_cast<std::size_t>(spectra.size()));
  KRFget_spectrum_array_d1(raw, span_of(spectra), datasets, period, status);
  send_datasets<KRTdataset_1d>(a, 4, datasets, status);
  KRFdestroy_array<KRTdataset_1d>(datasets, status);
}

/// getspectra(raw file, spectra, periods, template): one KRTdataset_2d per listed period.
void getspectra(const GatewayArgs& a, R& raw, Vec<const std::int32_t> spectra, Vec<const std::int32_t> periods,
                const MxArray*, KRTstatus& status) {
  std::vector<KRTdataset_2d> datasets(static_cast<std::size_t>(periods.size()));
  KRFget_spectrum_array_d2(raw, span_of(spectra), datasets, span_of(periods), status);
  send_datasets<KRTdataset_2d>(a, 4, datasets, status);
  KRFdestroy_array<KRTdataset_2d>(datasets, status);
}

/// sumspec(raw file, spectra, lower, upper, period, template): one KRTdataset_1d, a point per spectrum.
void sumspec(const GatewayArgs& a, R& raw, Vec<const std::int32_t> spectra, double lower, double upper,
             std::int32_t period, const MxArray*, KRTstatus& status) {
  KRTdataset_1d dataset;
  KRFsumspec_raw_file(raw, span_of(spectra), dataset, lower, upper, period, status);
  send_datasets<KRTdataset_1d>(a, 6, std::span(&dataset, 1), status);
  KRFdestroy(dataset, status);
}

}  // namespace

template <>
struct Own<R> {
  using D1 = KRTdataset_1d;
  static constexpr std::array rows{
      reading<R, "open", open, TemplateObjectArg<R, 1, "raw file", /*One=*/true>>(),
      reading<R, "geti", get_item<std::int32_t>, RawFile, ItemName>(),
      reading<R, "getr", get_item<double>, RawFile, ItemName>(),
      reading<R, "getc", get_item<Text256>, RawFile, ItemName>(),
      reading<R, "get_generic", get_generic, RawFile, GenericName>(),
      reading<R, "head", head, ObjectsArg<R, 1, "raw files">>(),
      reading<R, "getspectrum", getspectrum, RawFile, Spectra, IntegerArg<3, "period">, TemplateArg<D1, 4>>(),
      reading<R, "getspectra", getspectra, RawFile, Spectra, IntegerListArg<3, "period list", false>,
              TemplateArg<KRTdataset_2d, 4>>(),
      reading<R, "sumspec", sumspec, RawFile, Spectra, RealArg<3, "lower limit">, RealArg<4, "upper limit">,
              IntegerArg<5, "period">, TemplateArg<D1, 6>>(),
  };
};

template std::span<const GatewayRow> class_rows<R>();

}  // namespace vx
