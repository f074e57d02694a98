// The operations of KRTraw_file: open, one item by kind or by generic name, the run summary, and
// spectra as datasets. The spectrum operations take the template of their result last.
#include <array>
#include <string_view>
#include <type_traits>
#include <vector>

#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/meanings.hpp"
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
  // The spectrum operations call this without testing the status first, so the error case is
  // settled here and output 1 is filled either way. Outputs count from 0 and arguments from 1:
  // a.plhs[0] is the first output, while a.arg(4) is the fourth argument.
  if (failed(status))
    a.plhs[0] = mxDuplicateArray(a.arg(k));
  else
    KRBsendArrayToBinding<D>(a.plhs[0], a.arg(k), datasets, status);
}

/// open(raw file): the raw file opened, in the class of the argument.
void open(const GatewayArgs& a, R& raw, KRTstatus& status) {
  // The object is opened in place, and the caller receives the opened state through the output.
  // After a failure nothing is sent and output 1 is not set here.
  KRFopen_raw_file(raw, status);
  if (!failed(status)) KRBsendObjectToBinding(a.plhs[0], a.arg(1), raw, status);
}

/// geti, getr, getc(raw file, item): as many values as the size rule gives, read into the array
/// that goes back (integers and reals MATLAB-backed); an item the source does not have goes back
/// as its presets. Item names are upper case.
template <class T>
void get_item(const GatewayArgs& a, R& raw, Text256& name, KRTstatus& status) {
  // Done before the first lookup, since the size and the values are both asked for under this name
  // and must mean the same item.
  KRFupcase(name);
  std::int32_t n = 0;
  // The size comes first because the array is allocated here, from n, and then filled by the read.
  // After a failure n says nothing about the item, so the function leaves before allocating.
  KRFsize_raw_i(raw, name.trimmed(), n, status);
  if (failed(status)) return;
  // Chosen when compiling: texts need their own container, reader and sender, and for each T only
  // the calls of its own branch are instantiated.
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

// Unlike get_item, the caller does not say which kind of value is wanted. The lookup reports it in
// type, and only the array of that kind is sent.
void get_generic(const GatewayArgs& a, R& raw, Text256& name, KRTstatus& status) {
  KRFupcase(name);
  PtrArray<double, 1> reals;
  PtrArray<std::int32_t, 1> integers;
  PlainArray<Text256, 1> texts;
  // Stays at this value if the lookup sets no kind; then none of the branches below applies and
  // output 1 is not set here.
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
  // The test keeps an empty list from reaching the summary; the call then ends without output and
  // without an error.
  if (!raws.empty()) KRFhead_raw_file(raws, status);
}

/// getspectrum(raw file, spectra, period, template): one KRTdataset_1d per listed spectrum.
void getspectrum(const GatewayArgs& a, R& raw, Vec<const std::int32_t> spectra, std::int32_t period,
                 const MxArray*, KRTstatus& status) {
  // Sized before the call, because the read receives a fixed span and cannot add to it: the list
  // 3, 5, 9 makes three datasets.
  std::vector<KRTdataset_1d> datasets(static_cast<std::size_t>(spectra.size()));
  KRFget_spectrum_array_d1(raw, span_of(spectra), datasets, period, status);
  // The 4 is the template's position among the MATLAB arguments and must agree with
  // TemplateArg<D1, 4> in the row below. The template parameter has no name here because it is
  // reached through that number.
  send_datasets<KRTdataset_1d>(a, 4, datasets, status);
  // Comes after the sending, which still reads the datasets, and runs after an error too, as
  // nothing above returns early.
  KRFdestroy_array<KRTdataset_1d>(datasets, status);
}

/// getspectra(raw file, spectra, periods, template): one KRTdataset_2d per listed period.
void getspectra(const GatewayArgs& a, R& raw, Vec<const std::int32_t> spectra, Vec<const std::int32_t> periods,
                const MxArray*, KRTstatus& status) {
  // Sized by the periods, not the spectra: three spectra over two periods make two datasets, each
  // holding all three spectra.
  std::vector<KRTdataset_2d> datasets(static_cast<std::size_t>(periods.size()));
  KRFget_spectrum_array_d2(raw, span_of(spectra), datasets, span_of(periods), status);
  send_datasets<KRTdataset_2d>(a, 4, datasets, status);
  KRFdestroy_array<KRTdataset_2d>(datasets, status);
}

/// sumspec(raw file, spectra, lower, upper, period, template): one KRTdataset_1d, a point per spectrum.
void sumspec(const GatewayArgs& a, R& raw, Vec<const std::int32_t> spectra, double lower, double upper,
             std::int32_t period, const MxArray*, KRTstatus& status) {
  // A single dataset whatever the length of the list, passed to send_datasets as a span of one
  // element. The template is argument 6 here, after the two limits and the period.
  KRTdataset_1d dataset;
  KRFsumspec_raw_file(raw, span_of(spectra), dataset, lower, upper, period, status);
  send_datasets<KRTdataset_1d>(a, 6, std::span(&dataset, 1), status);
  KRFdestroy(dataset, status);
}


// What each operation does, for the help.
constexpr std::string_view kOpensHead =
    "Opens the raw file its runid names (a runid \"DAE:host\": connects to that live server) and gives the object "
    "with found true and the counts ntc1, nsp1, ndet, nper, nmon and nuse read from it; a file that cannot be "
    "opened is refused. A connection stays open";
// Continues the sentence that kOpensHead begins and means::kUntilLetGo carries on, so the three
// have to be edited together.
constexpr std::string_view kOpensLetGo =
    "ends every connection. A live object kept over such a clear names no connection, even once others are open: "
    "its reads fail.";
constexpr std::string_view kOpens = kJoined<kOpensHead, means::kUntilLetGo, kOpensLetGo>;
// From here to kBlanks stand the pieces of the help for geti, getr and getc. Each brings its own
// blanks and punctuation. They are named constants because kGets takes them by reference as
// template arguments, and a string literal cannot be given there.
constexpr std::string_view kGivesValues = "Gives the values of a raw-file item (";
constexpr std::string_view kAnyItems = "NTC1, SPEC, TIM1, TITL";
constexpr std::string_view kTextItems = "TITL, USER, NOTE";
constexpr std::string_view kInEitherCase = ", ... in either case) as ";
constexpr std::string_view kAsMany = ", as many as the item holds";
constexpr std::string_view kNotes =
    ": NOTE gives the run's log, one row per line (the one row \" No notes were made\" when it has none)";
constexpr std::string_view kNotThere = "; an item the file does not have gives ";
constexpr std::string_view kNoMessage = ", with no message.";
constexpr std::string_view kNone = "";
constexpr std::string_view kIntegers = "an int32 row";
constexpr std::string_view kZeros = "zeros";
constexpr std::string_view kReals = "a real row";
constexpr std::string_view kNaNs = "NaN";
constexpr std::string_view kTexts = "a character matrix, one text a row";
constexpr std::string_view kBlanks = "blank texts";
// For geti the pieces read: "Gives the values of a raw-file item (NTC1, SPEC, TIM1, TITL, ... in
// either case) as an int32 row, as many as the item holds; an item the file does not have gives
// zeros, with no message." Only getc passes Also, for its remark on NOTE.
template <const std::string_view& Items, const std::string_view& As, const std::string_view& Presets,
          const std::string_view& Also = kNone>
constexpr std::string_view kGets =
    kJoined<kGivesValues, Items, kInEitherCase, As, kAsMany, Also, kNotThere, Presets, kNoMessage>;
constexpr std::string_view kGeneric =
    "Gives the value of a raw-file item or of a generic name (RID, START_DATE, GOOD_CHARGE, GOOD_FRAMES, "
    "RUN_DURATION, TCHAN1, NOTE, ... in either case) as a real row, an int32 row or a character matrix, as the item "
    "holds it (NOTE: the run's log, one row per line); a name that is neither is refused.";
constexpr std::string_view kHead =
    "Prints the run summary of the raw files: each one's run identifier, user and institute, the proton charge and "
    "dates, and each one's title. Gives nothing.";
constexpr std::string_view kSpectrum =
    "Gives one KRTdataset_1d per listed spectrum of the period: its counts per microsecond against time of flight.";
constexpr std::string_view kSpectra =
    "Gives one KRTdataset_2d per listed period: the listed spectra (y their numbers) in counts per microsecond "
    "against time of flight.";
constexpr std::string_view kSumspec =
    "Gives one KRTdataset_1d of one point per listed spectrum, not a summed spectrum: x the spectrum number, the "
    "signal its counts between the lower and upper limit of time of flight in microseconds (NaN: the whole range), "
    "with their error.";

}  // namespace

// Has to be declared before anything uses Own for this class, so it stands ahead of the
// instantiation at the end.
template <>
struct Own<R> {
  using D1 = KRTdataset_1d;
  // The argument types of a row follow the parameters of its function after the first, and their
  // numbers are the MATLAB positions. For sumspec, 1 to 6 are raw file, spectra, lower limit,
  // upper limit, period and template. Moving one means changing the function, the row and the
  // number given to send_datasets together. The operation name, joined to the class name, must be
  // spelled as in kOperationNames.
  static constexpr std::array rows{
      reading<R, "open", open, TemplateObjectArg<R, 1, "raw file", /*One=*/true>>().doing(kOpens),
      reading<R, "geti", get_item<std::int32_t>, RawFile, ItemName>().doing(kGets<kAnyItems, kIntegers, kZeros>),
      reading<R, "getr", get_item<double>, RawFile, ItemName>().doing(kGets<kAnyItems, kReals, kNaNs>),
      reading<R, "getc", get_item<Text256>, RawFile, ItemName>().doing(kGets<kTextItems, kTexts, kBlanks, kNotes>),
      reading<R, "get_generic", get_generic, RawFile, GenericName>().doing(kGeneric),
      reading<R, "head", head, ObjectsArg<R, 1, "raw files">>().doing(kHead),
      reading<R, "getspectrum", getspectrum, RawFile, Spectra, IntegerArg<3, "period">, TemplateArg<D1, 4>>()
          .doing(kSpectrum),
      reading<R, "getspectra", getspectra, RawFile, Spectra, IntegerListArg<3, "period list", false>,
              TemplateArg<KRTdataset_2d, 4>>()
          .doing(kSpectra),
      reading<R, "sumspec", sumspec, RawFile, Spectra, RealArg<3, "lower limit">, RealArg<4, "upper limit">,
              IntegerArg<5, "period">, TemplateArg<D1, 6>>()
          .doing(kSumspec),
  };
};

// Makes the compiler produce class_rows for this class here, where its rows are known, so that
// other sources can link to it.
template std::span<const GatewayRow> class_rows<R>();

}  // namespace vx
