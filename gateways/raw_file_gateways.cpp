// The operations of KRTraw_file: open, one item by kind or by generic name, the run summary, and
// spectra as datasets. The spectrum operations take the template of their result last.
#include <array>
#include <type_traits>
#include <vector>

#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "gateways/class_rows.hpp"
#include "rawdata/raw_file.hpp"
#include "rawdata/raw_spectra.hpp"
#include "rawdata/raw_summary.hpp"

namespace vx {

namespace {

using R = KRTraw_file;

// The arguments: the roles their refusals name and what they must hold.
constexpr std::string_view kHoldsList = "an int32 list";
constexpr ArgumentDoc kRawFileDoc{1, "raw file", kAnObjectOf<R>};
constexpr std::array kOpenDocs{kRawFileDoc};
constexpr std::array kItemDocs{kRawFileDoc, ArgumentDoc{2, "item name", kHoldsText}};
constexpr std::array kGenericDocs{kRawFileDoc, ArgumentDoc{2, "generic name", kHoldsText}};
constexpr std::array kHeadDocs{ArgumentDoc{1, "raw files", kObjectsOf<R>}};
constexpr ArgumentDoc kSpectraDoc{2, "spectrum list", kHoldsList};
constexpr std::array kSpectrumDocs{kRawFileDoc, kSpectraDoc, ArgumentDoc{3, "period", kHoldsInteger},
                                   ArgumentDoc{4, "template", kAnObjectOf<KRTdataset_1d>}};
constexpr std::array kSpectraDocs{kRawFileDoc, kSpectraDoc, ArgumentDoc{3, "period list", kHoldsList},
                                  ArgumentDoc{4, "template", kAnObjectOf<KRTdataset_2d>}};
constexpr std::array kSumspecDocs{kRawFileDoc,
                                  kSpectraDoc,
                                  ArgumentDoc{3, "lower limit", kHoldsReal},
                                  ArgumentDoc{4, "upper limit", kHoldsReal},
                                  ArgumentDoc{5, "period", kHoldsInteger},
                                  ArgumentDoc{6, "template", kAnObjectOf<KRTdataset_1d>}};

/// The raw file of argument 1: element 1 of an object argument.
bool read_raw_file(const GatewayArgs& a, R& raw, KRTstatus& status) {
  if (!KRBobjectOperand(a, 1, R::class_name, status, kRawFileDoc.role)) return false;
  KRBgetObjectFromBinding(a.arg(1), raw, status);
  return !failed(status);
}

/// An item or generic name, the documented argument: a text of at most 256 characters
/// (a longer one is refused, not cut), upper-cased.
bool read_name(const GatewayArgs& a, const ArgumentDoc& doc, Text256& name, KRTstatus& status) {
  const int k = doc.position;
  if (!KRBtextArgument(a, k, status, doc.role)) return false;
  if (mxGetNumberOfElements(a.arg(k)) > Text256::length) {
    add_error(status, "item name longer than 256 characters (" + a.name() + ")", kFacBinding);
    return false;
  }
  KRBgetFromBinding_c0(a.arg(k), " ", 1, 0, name, status);
  KRFupcase(name);
  return !failed(status);
}

/// A list of spectrum numbers or periods: an int32 row or column of at least one number.
bool read_list(const GatewayArgs& a, const ArgumentDoc& doc, PtrArray<std::int32_t, 1>& list, KRTstatus& status) {
  const int k = doc.position;
  if (KRBisClass(a.arg(k), "int32") == 0) return KRBrefuseArgument(a, k, kHoldsList, status, doc.role);
  if (!KRBgetVectorArgument(a, k, list, status, doc.role)) return false;
  return list.size() > 0 || KRBrefuse(a, k, doc.role, kHoldsList, found_count(0), status);
}

/// A real or integer parameter.
bool read_real(const GatewayArgs& a, const ArgumentDoc& doc, double& value, KRTstatus& status) {
  return KRBrealArgument(a, doc.position, value, status, doc.role);
}
bool read_integer(const GatewayArgs& a, const ArgumentDoc& doc, std::int32_t& value, KRTstatus& status) {
  return KRBintegerArgument(a, doc.position, value, status, doc.role);
}

/// The template of the result: objects of the result's class.
bool read_template(const GatewayArgs& a, const ArgumentDoc& doc, std::string_view class_name, KRTstatus& status) {
  return KRBobjectsArgument(a, doc.position, class_name, status, doc.role);
}

/// The datasets into output 1 as objects of the template's class; after an error an unchanged
/// duplicate of the template.
template <Record D>
void send_datasets(const GatewayArgs& a, int k, std::span<D> datasets, KRTstatus& status) {
  if (failed(status))
    a.plhs[0] = mxDuplicateArray(a.arg(k));
  else
    KRBsendArrayToBinding<D>(a.plhs[0], a.arg(k), datasets, status);
}

void open(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status)) return;
  R raw;
  if (!read_raw_file(a, raw, status)) return;
  KRFopen_raw_file(raw, status);
  if (!failed(status)) KRBsendObjectToBinding(a.plhs[0], a.arg(1), raw, status);
}

/// geti, getr, getc(raw file, item): as many values as the size rule gives, read into the array
/// that goes back (integers and reals MATLAB-backed); an item the source does not have goes back
/// as its presets.
template <class T>
void get_item(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 2, status)) return;
  R raw;
  Text256 name;
  if (!read_raw_file(a, raw, status) || !read_name(a, kItemDocs[1], name, status)) return;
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

void get_generic(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 2, status)) return;
  R raw;
  Text256 name;
  if (!read_raw_file(a, raw, status) || !read_name(a, kGenericDocs[1], name, status)) return;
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
void head(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status)) return;
  if (argument_count(a.arg(1)) == 0) return;
  if (!KRBobjectsArgument(a, 1, R::class_name, status, kHeadDocs[0].role)) return;
  std::vector<R> raws = local_objects<R>(a.arg(1));
  KRBgetArrayFromBinding<R>(a.arg(1), raws, status);
  if (!failed(status)) KRFhead_raw_file(raws, status);
}

/// getspectrum(raw file, spectra, period, template): one KRTdataset_1d per listed spectrum.
void getspectrum(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 4, status)) return;
  R raw;
  PtrArray<std::int32_t, 1> spectra;
  std::int32_t period = 0;
  if (!read_raw_file(a, raw, status) || !read_list(a, kSpectrumDocs[1], spectra, status) ||
      !read_integer(a, kSpectrumDocs[2], period, status) ||
      !read_template(a, kSpectrumDocs[3], KRTdataset_1d::class_name, status))
    return;
  std::vector<KRTdataset_1d> datasets(static_cast<std::size_t>(spectra.size()));
  KRFget_spectrum_array_d1(raw, spectra.flat(), datasets, period, status);
  send_datasets<KRTdataset_1d>(a, 4, datasets, status);
  KRFdestroy_array<KRTdataset_1d>(datasets, status);
}

/// getspectra(raw file, spectra, periods, template): one KRTdataset_2d per listed period.
void getspectra(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 4, status)) return;
  R raw;
  PtrArray<std::int32_t, 1> spectra, periods;
  if (!read_raw_file(a, raw, status) || !read_list(a, kSpectraDocs[1], spectra, status) ||
      !read_list(a, kSpectraDocs[2], periods, status) ||
      !read_template(a, kSpectraDocs[3], KRTdataset_2d::class_name, status))
    return;
  std::vector<KRTdataset_2d> datasets(static_cast<std::size_t>(periods.size()));
  KRFget_spectrum_array_d2(raw, spectra.flat(), datasets, periods.flat(), status);
  send_datasets<KRTdataset_2d>(a, 4, datasets, status);
  KRFdestroy_array<KRTdataset_2d>(datasets, status);
}

/// sumspec(raw file, spectra, lower, upper, period, template): one KRTdataset_1d, a point per spectrum.
void sumspec(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 6, status)) return;
  R raw;
  PtrArray<std::int32_t, 1> spectra;
  double lower = 0, upper = 0;
  std::int32_t period = 0;
  if (!read_raw_file(a, raw, status) || !read_list(a, kSumspecDocs[1], spectra, status) ||
      !read_real(a, kSumspecDocs[2], lower, status) || !read_real(a, kSumspecDocs[3], upper, status) ||
      !read_integer(a, kSumspecDocs[4], period, status) ||
      !read_template(a, kSumspecDocs[5], KRTdataset_1d::class_name, status))
    return;
  KRTdataset_1d dataset;
  KRFsumspec_raw_file(raw, spectra.flat(), dataset, lower, upper, period, status);
  send_datasets<KRTdataset_1d>(a, 6, std::span(&dataset, 1), status);
  KRFdestroy(dataset, status);
}

}  // namespace

template <>
struct Own<R> {
  static constexpr std::array rows{
      row<R, "open", open, kOpenDocs>(),
      row<R, "geti", get_item<std::int32_t>, kItemDocs>(),
      row<R, "getr", get_item<double>, kItemDocs>(),
      row<R, "getc", get_item<Text256>, kItemDocs>(),
      row<R, "get_generic", get_generic, kGenericDocs>(),
      row<R, "head", head, kHeadDocs>(),
      row<R, "getspectrum", getspectrum, kSpectrumDocs>(),
      row<R, "getspectra", getspectra, kSpectraDocs>(),
      row<R, "sumspec", sumspec, kSumspecDocs>(),
  };
};

template std::span<const GatewayRow> class_rows<R>();

}  // namespace vx
