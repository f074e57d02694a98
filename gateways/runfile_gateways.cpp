// The operations of the run-file pipeline's classes: the standard families of the data object, the
// peaks and the moments, and the run file's own. Most of the run file's take one run file and a few
// parameters and share one frame; each of them is a row naming its tag, its readers in argument
// order (those read before the run file marked), its module routine and what goes back: the run
// file, a new run file, a mask, a mask and four arrays, or plain numbers. The accessors of the run
// file's parts have a short frame of their own.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "gateways/class_rows.hpp"
#include "gateways/families.hpp"
#include "gateways/readers.hpp"
#include "kernels/regroup.hpp"
#include "runfile/diagnosis.hpp"
#include "runfile/runfile_arith.hpp"
#include "runfile/runfile_normalisation.hpp"
#include "runfile/runfile_population.hpp"
#include "runfile/runfile_reduction.hpp"

namespace vx {

namespace {

using RF = KRTrunfile;
using D2 = KRTdataset_2d;

// ---------------------------------------------------------------------------------------------
// The arguments

inline constexpr std::string_view kOrNeverCreated = ", or one never created for none";

/// The run file of argument K, element 1.
template <int K>
using RunFileArg = ObjectArg<RF, K, "run file">;

/// Where a rebin goes: a descriptor, or the x values of a reference dataset.
template <int K>
using RebinTarget = Meaning<RebinTargetArg<D2, K, "rebin target">, means::kRebinTarget>;
/// A rebin routine with the form the target gives.
template <auto Rebin>
void rebin_to(RF& run, KRTstatus& status, const RebinTo<D2>& to) {
  Rebin(run, status, to.descriptor, to.reference);
}

/// A reader of an argument that stands before the run file in the reading order.
template <class Reader>
struct First : Reader {
  static constexpr bool first = true;
};
template <class Reader>
constexpr bool reads_first() {
  if constexpr (requires { Reader::first; })
    return Reader::first;
  else
    return false;
}

/// A reader whose value goes into one field of the record of parameters a module routine takes
/// whole: objects by address, everything else by value.
template <class T>
void assign(const T*& field, const T& value) {
  field = &value;
}
template <class T>
void assign(T& field, const T& value) {
  field = value;
}
template <class Reader, auto Field>
struct Into : Reader {
  template <class Params>
  void put(Params& params) const {
    assign(params.*Field, this->value);
  }
};

/// Readers filling one record of parameters, which is their value; they read in order, the first
/// refusal stopping the reading.
template <class Params, class... Fields>
struct Gathered {
  static constexpr int arg = std::max({Fields::arg...});
  static constexpr const auto& docs = kArgumentDocs<Fields::docs...>;
  std::tuple<Fields...> fields;
  Params value{};
  bool read(const GatewayArgs& a, KRTstatus& status) {
    bool ok = true;
    std::apply([&](auto&... f) { ((ok = ok && f.read(a, status) && (f.put(value), true)), ...); }, fields);
    return ok;
  }
  void release(KRTstatus& status) {
    std::apply([&](auto&... f) { (f.release(status), ...); }, fields);
  }
};

// ---------------------------------------------------------------------------------------------
// The single run-file frame

/// The member's name in the count test's message.
enum class Tag : std::size_t { populate, array_value, single_value, charge_norm, absolute_norm, effic_norm };
constexpr std::array<std::string_view, 6> kTagText{
    "KRBpopulate_runfile",        "KRB_ARRAYVALUE_OPERATION ", "KRB_SINGLEVALUE_OPERATION ",
    "KRBcharge_norm_runfile",     "KRBabsolute_norm_runfile",  "KRBeffic_norm_runfile"};

/// Calls the module routine with the leading run files, the values and the status, the status
/// standing second or last as the routine takes it.
template <auto Routine, class... Lead, class... V>
void call_module(KRTstatus& status, std::tuple<Lead&...> lead, V&... values) {
  std::apply(
      [&](Lead&... l) {
        if constexpr (std::is_invocable_v<decltype(Routine), Lead&..., KRTstatus&, V&...>)
          Routine(l..., status, values...);
        else
          Routine(l..., values..., status);
      },
      lead);
}

/// What goes back, and the template that says in which MATLAB class (void: the run file is
/// argument 1 and plain numbers go back). The module routine changes the working copy,
/// which goes back.
struct ChangedRunfile {
  using Template = TemplateArg<RF>;
  template <auto Routine, class... V>
  static void finish(const GatewayArgs& a, RF& run, KRTstatus& status, V&... values) {
    call_module<Routine>(status, std::tie(run), values...);
    send_result(a, run, status);
  }
};
/// The module routine makes a new run file from the working copy, which it leaves as it is; the
/// new one goes back.
struct NewRunfile {
  using Template = TemplateArg<RF>;
  template <auto Routine, class... V>
  static void finish(const GatewayArgs& a, RF& run, KRTstatus& status, V&... values) {
    RF result;
    call_module<Routine>(status, std::tie(result, std::as_const(run)), values...);
    send_result(a, result, status);
    KRFdestroy(result, status);
  }
};
/// The module routine fills a mask from the working copy, which does not go back; the mask does,
/// without fields when the routine left it not valid.
struct NewMask {
  using Template = TemplateArg<KRTmask>;
  template <auto Routine, class... V>
  static void finish(const GatewayArgs& a, RF& run, KRTstatus& status, V&... values) {
    KRTmask mask;
    Routine(std::as_const(run), values..., mask, status);
    send_result(a, mask, status);
    KRFdestroy(mask, status);
  }
};
/// Output k (from 0) when the caller asked for it: a row of one value per bad workspace (1-by-0 for
/// none).
template <class T>
void send_row(const GatewayArgs& a, int k, const PlainArray<T, 1>& values, KRTstatus& status) {
  if (a.nlhs > k) KRBsendOutputToBinding(a.plhs[k], values.grid(), status);
}
/// The diagnosis: the mask of the bad workspaces, then their reasons, values, errors and vanadium
/// runs as far as the caller asks outputs; after an error the template alone.
struct Diagnosis {
  using Template = TemplateArg<KRTmask>;
  template <auto Routine>
  static void finish(const GatewayArgs& a, RF& run, KRTstatus& status, const RF& van1, const DiagParameters& p,
                     const DiagExtras& extras) {
    DiagResult result;
    Routine(std::as_const(run), van1, p, result, status, extras);
    send_result(a, result.mask, status);
    if (!failed(status)) {
      send_row(a, 1, result.reason, status);
      send_row(a, 2, result.value, status);
      send_row(a, 3, result.value_error, status);
      send_row(a, 4, result.run_tag, status);
    }
    result.release(status);
  }
};
/// The incident energy from the estimate, 0 after an error, and for a second output the six figures
/// of the two monitors' peaks.
struct IncidentEnergy {
  using Template = void;
  template <auto Routine>
  static void finish(const GatewayArgs& a, RF& run, KRTstatus& status, double estimate,
                     std::array<std::int32_t, 2> pair) {
    double ei = estimate;
    std::array<double, 6> peaks{};
    Routine(std::as_const(run), ei, peaks, pair, status);
    if (failed(status)) ei = 0;
    KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, ei, status);
    if (!failed(status) && a.nlhs >= 2)
      KRBsendToBinding<double, 1>(a.plhs[1], " ", 1, 0, Grid<const double, 1>(peaks.data(), {6}), status);
  }
};
/// One number that the module routine gives from the run file, sent only when it succeeded.
struct Number {
  using Template = void;
  template <auto Routine, class... V>
  static void finish(const GatewayArgs& a, RF& run, KRTstatus& status, V&... values) {
    double result = 0;
    Routine(std::as_const(run), values..., result, status);
    if (!failed(status)) KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, result, status);
  }
};

/// What varies between members besides their readers and routine: the tag, what goes back, and the
/// argument that holds the run file.
template <Tag T, class Outcome, int RunArg = 2>
struct Frame {
  static constexpr std::string_view tag = kTagText[static_cast<std::size_t>(T)];
  using outcome = Outcome;
  static constexpr int run_arg = RunArg;
};
using Populating = Frame<Tag::populate, ChangedRunfile>;
using Integrating = Frame<Tag::populate, NewRunfile>;
using Rebinning = Frame<Tag::populate, ChangedRunfile>;
using Regrouping = Frame<Tag::array_value, ChangedRunfile>;
using Stepping = Frame<Tag::single_value, ChangedRunfile>;  // rebunch and shift
/// getei and monovan: the run file in argument 1, no template, numbers back.
template <class Outcome>
using FromRunfile = Frame<Tag::populate, Outcome, /*RunArg=*/1>;

/// The template of a frame, first of its readers; none when plain numbers go back.
template <class F>
struct FrameTemplate {
  using type = std::tuple<typename F::outcome::Template>;
};
template <class F>
  requires std::is_void_v<typename F::outcome::Template>
struct FrameTemplate<F> {
  using type = std::tuple<>;
};

/// op(template, run file, parameters...): the call is refused before anything is read when it has
/// fewer arguments than the readers take, or a template not of the class of what goes back. Then
/// the count test: exactly one run file (two or more are not handled yet, and none gives nothing to
/// read); the parameters read before the run file, the working copy, the others in order; the first
/// refusal ends the reading, and the module routine then does not run. Else the module routine once,
/// and the result or, after its error, an unchanged copy of the template.
template <class F, auto Routine, class... Readers>
void gateway_runfile(const GatewayArgs& a, KRTstatus& status) {
  using TemplateReaders = typename FrameTemplate<F>::type;
  constexpr int needed = std::max({F::run_arg, kNeeded<Readers...>});
  if (!KRBcheckArguments(a, needed, status)) return;
  TemplateReaders templ;
  bool ok = std::apply([&](auto&... t) { return (t.read(a, status) && ... && true); }, templ);
  if (!ok) return;
  const std::int32_t n = argument_count(a.arg(F::run_arg));
  if (n > 1)
    KRFstatus_add(status, kFacClass, kError, 3, "no multiple runfiles allowed yet (" + std::string(F::tag) + ")");
  else if (n == 0)
    add_error(status, "0 size array (" + std::string(F::tag) + ")");
  if (failed(status)) return;
  std::tuple<Readers...> readers;
  RunFileArg<F::run_arg> run;
  std::apply([&](auto&... r) { ((ok = ok && (!reads_first<std::decay_t<decltype(r)>>() || r.read(a, status))), ...); },
             readers);
  ok = ok && run.read(a, status);
  std::apply([&](auto&... r) { ((ok = ok && (reads_first<std::decay_t<decltype(r)>>() || r.read(a, status))), ...); },
             readers);
  if (ok && !failed(status))
    std::apply([&](auto&... r) { F::outcome::template finish<Routine>(a, run.value, status, r.value...); }, readers);
  std::apply([&](auto&... r) { (r.release(status), ...); }, readers);
  run.release(status);
}

/// The frame's own arguments in the help: the template, when the outcome takes one, and the run file.
template <class F>
constexpr auto frame_docs() {
  if constexpr (std::is_void_v<typename F::outcome::Template>)
    return RunFileArg<F::run_arg>::docs;
  else
    return std::array{F::outcome::Template::docs[0], RunFileArg<F::run_arg>::docs[0]};
}
template <class F>
inline constexpr auto kFrameDocs = frame_docs<F>();

/// The row of a member of the frame.
template <OperationName Name, class F, auto Routine, class... Readers>
constexpr GatewayRow runfile_member() {
  return row<RF, Name, gateway_runfile<F, Routine, Readers...>, kArgumentDocs<kFrameDocs<F>, Readers::docs...>>();
}

// The parameters of the populations, at their members' positions.
using P = RunfilePopulation;
template <class... Fields>
using Population = Gathered<P, Fields...>;
template <int K>
using SourceAt = Into<Meaning<ObjectArg<KRTdata_source, K, "data source">, means::kDataSource>, &P::source>;
template <int K>
using PeriodAt = Into<Meaning<IntegerArg<K, "period">, means::kPeriod>, &P::period>;
template <int K>
using EiAt = Into<Meaning<LeadingArg<double, 2, K, "ei">, means::kEi>, &P::ei>;
template <int K>
using MonInfoAt = Into<Meaning<LeadingArg<std::int32_t, 3, K, "mon_info">, means::kMonInfo>, &P::mon_info>;
template <int K>
using ChunkAt = Into<Meaning<LeadingArg<std::int32_t, 2, K, "chunk">, means::kChunk>, &P::chunk>;
template <int K>
using OptionsAt = Into<Meaning<ObjectArg<KRToptions, K, "options">, means::kOptions>, &P::options>;
template <int K, auto Field, OperationName Role, const std::string_view& Means>
using AxisAt = Into<Meaning<ObjectArg<KRTaxis, K, Role>, Means>, Field>;
template <int K, auto Field, OperationName Role, const std::string_view& Means>
using ViewAt = Into<Meaning<VectorArg<K, Role, /*EmptyTaken=*/true>, Means>, Field>;

/// The integration range along x: its first two values (NaN for the data's own limits).
using RangeAt3 = Meaning<LeadingArg<double, 2, 3, "range">, means::kRange>;

// The limits of the vanadium tests, and every parameter of a diagnosis, at their members' positions.
using VL = VanadiumLimits;
template <int K, auto Field, OperationName Role, const std::string_view& Means>
using RealInto = Into<Meaning<RealArg<K, Role>, Means>, Field>;
using MonovanLimits =
    Gathered<VL, Into<Meaning<LogicalArg<2, "zero test">, means::kZeroTest>, &VL::van_zero>,
             RealInto<3, &VL::van_abs_low, "absolute low limit", means::kAbsLow>,
             RealInto<4, &VL::van_abs_high, "absolute high limit", means::kAbsHigh>,
             RealInto<5, &VL::van_med_low, "low limit", means::kLow>,
             RealInto<6, &VL::van_med_high, "high limit", means::kHigh>,
             RealInto<7, &VL::van_med_low2, "second low limit", means::kLow2>,
             RealInto<8, &VL::van_med_high2, "second high limit", means::kHigh2>,
             RealInto<9, &VL::van_nsigma, "error bars", means::kErrorBars>>;
using DP = DiagParameters;
using DiagLimits = Gathered<
    DP, RealInto<4, &VL::van_abs_low, "vanadium absolute low limit", means::kAbsLow>,
    RealInto<5, &VL::van_abs_high, "vanadium absolute high limit", means::kAbsHigh>,
    Into<Meaning<LogicalArg<6, "data zero test">, means::kDataZero>, &DP::data_zero>, Into<UnusedArg<7, 3>, &DP::unused>,
    RealInto<10, &DP::data_factor, "data factor", means::kDataFactor>,
    RealInto<11, &DP::data_nsigma, "data error bars", means::kDataErrorBars>,
    Into<Meaning<LogicalArg<12, "vanadium zero test">, means::kZeroTest>, &VL::van_zero>,
    RealInto<13, &VL::van_med_low, "vanadium low limit", means::kLow>,
    RealInto<14, &VL::van_med_high, "vanadium high limit", means::kHigh>,
    RealInto<15, &VL::van_med_low2, "vanadium second low limit", means::kLow2>,
    RealInto<16, &VL::van_med_high2, "vanadium second high limit", means::kHigh2>,
    RealInto<17, &VL::van_nsigma, "vanadium error bars", means::kErrorBars>,
    RealInto<18, &DP::ratio_percent, "ratio tolerance", means::kRatioTolerance>, Into<UnusedArg<19>, &DP::ratio_spare>>;
/// The optional runs, bank map and hard mask: objects never created stand for none.
template <Record C>
inline constexpr std::string_view kObjectOrNone = kJoined<kAnObjectOf<C>, kOrNeverCreated>;
template <Record C, int K, OperationName Role>
using OptionalObject = ObjectArg<C, K, Role, kObjectOrNone<C>>;
using DiagOptional =
    Gathered<DiagExtras, Into<OptionalObject<RF, 20, "second vanadium run">, &DiagExtras::second_van>,
             Into<OptionalObject<KRTmap, 21, "bank map">, &DiagExtras::banks>,
             Into<OptionalObject<KRTmask, 22, "hard mask">, &DiagExtras::hard_mask>,
             Into<OptionalObject<RF, 23, "third run">, &DiagExtras::third>>;

// ---------------------------------------------------------------------------------------------
// The accessors of the run file's parts

/// getmondata(template, run file), getdetdata: copies of the part's datasets as objects of the
/// template's class; after the module routine's error the part's datasets as far as it gave them
/// (none), which MATLAB never sees.
template <void (*Get)(const RF&, PlainArray<D2, 1>&, KRTstatus&)>
void get_datasets(const GatewayArgs& a, const MxArray* templ, const RF& run, KRTstatus& status) {
  PlainArray<D2, 1> datasets;
  Get(run, datasets, status);
  KRBsendArrayToBinding<D2>(a.plhs[0], templ, datasets.flat(), status);
  KRFdealloc(datasets, status);
}
template <OperationName Name, void (*Get)(const RF&, PlainArray<D2, 1>&, KRTstatus&)>
constexpr GatewayRow get_datasets_row() {
  return reading<RF, Name, get_datasets<Get>, TemplateArg<D2>, RunFileArg<2>>();
}

/// geteival(run file): the monochromator's energy.
void geteival(const GatewayArgs& a, const RF& run, KRTstatus& status) {
  double ei = std::numeric_limits<double>::quiet_NaN();
  KRFgeteival_runfile(run, ei, status);
  KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, ei, status);
}

/// moncorr(run file, ei, dt): the monitor counts within dt of the arrival time at ei, corrected for
/// the monitor's efficiency.
void moncorr(const GatewayArgs& a, const RF& run, double ei, double dt, KRTstatus& status) {
  double result = std::numeric_limits<double>::quiet_NaN();
  KRFmoncorr_runfile(run, result, ei, dt, status);
  KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, result, status);
}

}  // namespace

template <>
struct Own<RF> {
  static constexpr std::array rows{
      runfile_member<"populate_mon", Populating, KRFpopulate_mon_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, AxisAt<6, &P::mon_axis, "monitor axis", means::kMonitorAxis>,
                                ViewAt<7, &P::mon_rebin, "rebin parameters", means::kMonitorRebin>, OptionsAt<8>>>(),
      runfile_member<"populate_det", Populating, KRFpopulate_det_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, AxisAt<6, &P::det_axis, "detector axis", means::kDetectorAxis>,
                                ViewAt<7, &P::det_rebin, "rebin parameters", means::kDetectorRebin>,
                                ViewAt<8, &P::background, "background range", means::kBackground>,
                                ViewAt<9, &P::integration, "integration range", means::kIntegration>, OptionsAt<10>, ChunkAt<11>>>(),
      runfile_member<"populate_dso", Populating, KRFpopulate_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, MonInfoAt<6>, AxisAt<7, &P::mon_axis, "monitor axis", means::kMonitorAxis>,
                                ViewAt<8, &P::mon_rebin, "monitor rebin parameters", means::kMonitorRebin>, AxisAt<9, &P::det_axis, "detector axis", means::kDetectorAxis>,
                                ViewAt<10, &P::det_rebin, "detector rebin parameters", means::kDetectorRebin>,
                                ViewAt<11, &P::integration, "integration range", means::kIntegration>,
                                ViewAt<12, &P::background, "background range", means::kBackground>, OptionsAt<13>, ChunkAt<14>>>(),
      // The unit conversions read the axis, the background its range, before the run file.
      runfile_member<"units", Populating, KRFunits_runfile, First<Meaning<ObjectArg<KRTaxis, 3, "target units">, means::kTargetUnits>>>(),
      runfile_member<"unitsrebin", Populating, KRFunitsrebin_runfile, First<Meaning<ObjectArg<KRTaxis, 3, "target units">, means::kTargetUnits>>,
                     Meaning<VectorArg<4, "rebin parameters", true>, means::kDescriptor>>(),
      runfile_member<"background", Populating, KRFbackground_runfile, First<RealArg<3, "x1">>, First<RealArg<4, "x2">>>(),
      runfile_member<"remap", Populating, KRFremap_runfile, ObjectArg<KRTdata_source, 3, "data source">>(),
      runfile_member<"tubes_to_spectra", Frame<Tag::populate, NewMask>, KRFtubes_to_spectra_runfile,
                     ObjectArg<KRTmask, 3, "workspace mask">>(),
      runfile_member<"getei", FromRunfile<IncidentEnergy>, KRFgetei_runfile, Meaning<RealArg<2, "ei">, means::kEiEstimate>,
                     Meaning<LeadingArg<std::int32_t, 2, 3, "monitors">, means::kMonitors>>(),
      runfile_member<"monovan", FromRunfile<Number>, KRFmonovan_runfile, MonovanLimits>(),
      runfile_member<"solid", Populating, KRFsolid_runfile, ObjectArg<KRTdata_source, 3, "data source">,
                     ObjectArg<RF, 4, "white beam run">>(),
      runfile_member<"mon_norm", Populating, KRFmon_norm_runfile,
                     Meaning<IntegerArg<3, "monitor">, means::kMonitor>,
                     Meaning<LeadingArg<double, 2, 4, "range">, means::kMonitorRange>,
                     Meaning<RealArg<5, "scale">, means::kScale>>(),
      runfile_member<"peak_norm", Populating, KRFpeak_norm_runfile,
                     Meaning<IntegerArg<3, "monitor">, means::kMonitor>, Meaning<RealArg<4, "ei">, means::kEiEstimate>,
                     Meaning<RealArg<5, "scale">, means::kScale>>(),
      runfile_member<"charge_norm", Frame<Tag::charge_norm, ChangedRunfile>, KRFcharge_norm_runfile,
                     RealArg<3, "scale">>(),
      runfile_member<"absolute_norm", Frame<Tag::absolute_norm, ChangedRunfile>, KRFabsolute_norm_runfile,
                     RealArg<3, "divisor">>(),
      runfile_member<"corr", Frame<Tag::effic_norm, ChangedRunfile>, KRFeffic_norm_runfile>(),
      runfile_member<"diag", Frame<Tag::effic_norm, Diagnosis>, KRFdiag_runfile, ObjectArg<RF, 3, "vanadium run">, DiagLimits,
                     DiagOptional>(),
      runfile_member<"rebin_x_det", Rebinning, rebin_to<KRFrebin_x_det_runfile>, RebinTarget<3>>(),
      runfile_member<"rebin_x_mon", Rebinning, rebin_to<KRFrebin_x_mon_runfile>, RebinTarget<3>>(),
      runfile_member<"rebin_x", Rebinning, rebin_to<KRFrebin_x_runfile>, RebinTarget<3>>(),
      runfile_member<"regroup_x_det", Regrouping, KRFregroup_x_det_runfile, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>(),
      runfile_member<"regroup_x_mon", Regrouping, KRFregroup_x_mon_runfile, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>(),
      runfile_member<"regroup_x", Regrouping, KRFregroup_x_runfile, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>(),
      // A bunch count below 1 goes on to the rebunch kernels, which refuse it.
      runfile_member<"rebunch_x_det", Stepping, KRFrebunch_x_det_runfile, Meaning<IntegerArg<3, "n">, means::kBunch>>(),
      runfile_member<"rebunch_x_mon", Stepping, KRFrebunch_x_mon_runfile, Meaning<IntegerArg<3, "n">, means::kBunch>>(),
      runfile_member<"rebunch_x", Stepping, KRFrebunch_x_runfile, Meaning<IntegerArg<3, "n">, means::kBunch>>(),
      runfile_member<"shift_x", Stepping, KRFshift_x_runfile, RealArg<3, "shift">>(),
      runfile_member<"integrate_x_mon", Integrating, KRFintegrate_x_mon_runfile, RangeAt3>(),
      runfile_member<"integrate_x_det", Integrating, KRFintegrate_x_det_runfile, RangeAt3>(),
      runfile_member<"integrate_x", Integrating, KRFintegrate_x_runfile, RangeAt3>(),
      get_datasets_row<"getmondata", KRFgetmondata_runfile>(),
      get_datasets_row<"getdetdata", KRFgetdetdata_runfile>(),
      reading<RF, "geteival", geteival, RunFileArg<1>>(),
      reading<RF, "moncorr", moncorr, RunFileArg<1>, RealArg<2, "ei">, RealArg<3, "dt">>(),
  };
};

template <>
struct Functions<RF> {
  template <ArithOp op>
  static constexpr auto function = &KRFfunction_runfile<KRFfunction_data<KRFfunction_dataset_2d<op>>>;
  static constexpr std::array derivatives{unary<"deriv1x", RF, KRFderiv1x_runfile>(),
                                          unary<"deriv2x", RF, KRFderiv2x_runfile>()};
};

template <>
struct Binary<RF> {
  static constexpr std::array rows{
      binary<"plus", RF, KRFplus_runfile, KRFplus_runfile_scalar, KRFplus_scalar_runfile>(),
      binary<"minus", RF, KRFminus_runfile, KRFminus_runfile_scalar, KRFminus_scalar_runfile>(),
      binary<"times", RF, KRFtimes_runfile, KRFtimes_runfile_scalar, KRFtimes_scalar_runfile>(),
      binary<"divide", RF, KRFdivide_runfile, KRFdivide_runfile_scalar, KRFdivide_scalar_runfile>(),
      binary<"power", RF, KRFpower_runfile, KRFpower_runfile_scalar, KRFpower_scalar_runfile>(),
  };
};

template std::span<const GatewayRow> class_rows<RF>();

}  // namespace vx
