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
// Readers of the parameters. Each reads operation argument `arg` into `value` and refuses, naming
// the argument, what the module routine could not use: no value is ever left undefined and no
// array is read past its end. `release` gives back what the value owns.

template <class T>
constexpr std::string_view class_of() {
  return std::is_same_v<T, double> ? "double" : "int32";
}
// What the readers' arguments must hold, in the words of their refusals and the help.
inline constexpr std::string_view kAtLeast = "at least ";
template <std::size_t N>
inline constexpr std::string_view kDigit = std::string_view("0123456789").substr(N, 1);
template <class T>
inline constexpr std::string_view kValuesOf = std::is_same_v<T, double> ? " real values" : " int32 values";
template <class T, std::size_t N>
inline constexpr std::string_view kAtLeastValues = kJoined<kAtLeast, kDigit<N>, kValuesOf<T>>;
inline constexpr std::string_view kHoldsLogicalValue = "a logical value";
inline constexpr std::string_view kNotUsed = "not used";
inline constexpr std::string_view kAnything = "anything";
inline constexpr std::string_view kRebinTargetRole = "rebin target";
inline constexpr std::string_view kHoldsRebinTarget = kJoined<kHoldsRealArray, kOr, kAnObjectOf<D2>>;
inline constexpr std::string_view kRunFileRole = "run file";
inline constexpr std::string_view kOrNeverCreated = ", or one never created for none";

/// One object of class C, element 1 of the argument, which must hold one.
template <Record C, int K, OperationName Role>
struct Object {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), kAnObjectOf<C>}};
  C value{};
  void read(const GatewayArgs& a, KRTstatus& status) {
    if (KRBobjectOperand(a, K, C::class_name, status, Role.view())) KRBgetObjectFromBinding(a.arg(K), value, status);
  }
  void release(KRTstatus& status) { KRFdestroy(value, status); }
};

/// The run file of argument k, element 1.
void read_runfile(const GatewayArgs& a, int k, RF& run, KRTstatus& status) {
  if (KRBobjectOperand(a, k, RF::class_name, status, kRunFileRole)) KRBgetObjectFromBinding(a.arg(k), run, status);
}
/// The run file as an argument of the help.
template <int K>
inline constexpr std::array kRunFileDoc{ArgumentDoc{K, kRunFileRole, kAnObjectOf<RF>}};

/// The first N values of a double (int32) array, which must hold at least N; an array of another
/// class is refused, not converted.
template <class T, std::size_t N, int K, OperationName Role>
struct Fixed {
  static_assert(N < 10, "one digit in the refusal");
  static constexpr int arg = K;
  static constexpr std::string_view need = kAtLeastValues<T, N>;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), need}};
  std::array<T, N> value{};
  void read(const GatewayArgs& a, KRTstatus& status) {
    const MxArray* v = a.arg(K);
    if (KRBisClass(v, class_of<T>()) == 0) return void(KRBrefuseArgument(a, K, need, status, Role.view()));
    if (argument_count(v) < static_cast<std::int32_t>(N))
      return void(KRBrefuse(a, K, Role.view(), need, found_count(argument_count(v)), status));
    KRBgetFromBinding<T, 1>(v, " ", 1, 0, Grid<T, 1>(value.data(), {static_cast<Index>(N)}), status);
  }
  void release(KRTstatus&) {}
};

/// A whole number: the first value of an int32 array, or of a double array rounded to the nearest
/// (halves away from zero).
template <int K, OperationName Role>
struct Integer {
  static constexpr int arg = K;
  static constexpr std::string_view need = kHoldsInteger;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), need}};
  std::int32_t value = 0;
  void read(const GatewayArgs& a, KRTstatus& status) {
    const MxArray* v = a.arg(K);
    if (!mxIsDouble(v) && !mxIsInt32(v)) return void(KRBrefuseArgument(a, K, need, status, Role.view()));
    if (argument_count(v) == 0) return void(KRBrefuse(a, K, Role.view(), need, found_count(0), status));
    if (mxIsDouble(v)) {
      double first = 0;
      KRBgetFromBinding_d0(v, " ", 1, 0, first, status);
      const double r = std::round(first);
      if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        return void(KRBrefuse(a, K, Role.view(), need, "its first value has no 32-bit integer", status));
    }
    KRBgetFromBinding_i0(v, " ", 1, 0, value, status);
  }
  void release(KRTstatus&) {}
};

/// A real number: the first value of a double array.
template <int K, OperationName Role>
struct Real {
  static constexpr int arg = K;
  static constexpr std::string_view need = kHoldsReal;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), need}};
  double value = std::numeric_limits<double>::quiet_NaN();
  void read(const GatewayArgs& a, KRTstatus& status) {
    const MxArray* v = a.arg(K);
    if (!mxIsDouble(v)) return void(KRBrefuseArgument(a, K, need, status, Role.view()));
    if (argument_count(v) == 0) return void(KRBrefuse(a, K, Role.view(), need, found_count(0), status));
    KRBgetFromBinding_d0(v, " ", 1, 0, value, status);
  }
  void release(KRTstatus&) {}
};

/// A double row or column viewed in place; it may be empty, as a switch that is off never reads
/// it, and the module routine refuses one too short for a switch that is on. True when the view
/// holds the argument's values.
template <int K, OperationName Role>
struct View {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), kHoldsRealArray}};
  PtrArray<double, 1> values;
  Vec<const double> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (!mxIsDouble(a.arg(K))) return KRBrefuseArgument(a, K, kHoldsRealArray, status, Role.view());
    KRBgetVectorArgument(a, K, values, status, Role.view());
    value = values.vec();
    return values.associated();
  }
  void release(KRTstatus&) {}
};

/// A switch: the first value of a logical array.
template <int K, OperationName Role>
struct Logical {
  static constexpr int arg = K;
  static constexpr std::string_view need = kHoldsLogicalValue;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), need}};
  bool value = false;
  void read(const GatewayArgs& a, KRTstatus& status) {
    const MxArray* v = a.arg(K);
    if (!mxIsLogical(v)) return void(KRBrefuseArgument(a, K, need, status, Role.view()));
    if (argument_count(v) == 0) return void(KRBrefuse(a, K, Role.view(), need, found_count(0), status));
    KRBgetFromBinding_l0(v, " ", 1, 0, value, status);
  }
  void release(KRTstatus&) {}
};

/// N numbers from arguments K, K+1, ... that the module routine takes and never uses: the first
/// value of a real double array, 0 for anything else, which is never refused.
template <int K, std::size_t N = 1>
struct Unused {
  static constexpr int arg = K + static_cast<int>(N) - 1;
  static constexpr std::array docs = [] {
    std::array<ArgumentDoc, N> d{};
    for (std::size_t i = 0; i < N; ++i) d[i] = ArgumentDoc{K + static_cast<int>(i), kNotUsed, kAnything};
    return d;
  }();
  std::conditional_t<N == 1, double, std::array<double, N>> value{};
  void read(const GatewayArgs& a, KRTstatus& status) {
    for (std::size_t i = 0; i < N; ++i) {
      double* slot = nullptr;
      if constexpr (N == 1)
        slot = &value;
      else
        slot = &value[i];
      const MxArray* v = a.arg(K + static_cast<int>(i));
      if (mxIsDouble(v) && !mxIsComplex(v) && !mxIsSparse(v) && argument_count(v) > 0)
        KRBgetFromBinding_d0(v, " ", 1, 0, *slot, status);
    }
  }
  void release(KRTstatus&) {}
};

/// The regrouping parameters: a double row whose first three values (low limit, width, high limit)
/// the module routine reads; a shorter one is refused in the regroup kernel's words.
template <int K>
struct Regroup {
  static constexpr int arg = K;
  using Parameters = View<K, "regroup parameters">;
  static constexpr const auto& docs = Parameters::docs;
  Parameters view;
  std::span<const double> value;
  void read(const GatewayArgs& a, KRTstatus& status) {
    double low = 0, width = 0, high = 0;
    if (view.read(a, status) && regroup_params(view.values.flat(), low, width, high, status))
      value = view.values.flat();
  }
  void release(KRTstatus&) {}
};

/// Where a rebin goes: the boundaries a descriptor gives, or the x values of a reference dataset.
struct RebinTo {
  std::optional<Vec<const double>> descriptor;
  const D2* reference = nullptr;
};
/// A double array is a descriptor, read before the run file; a KRTdataset_2d object is a reference,
/// read after it. A value of any other class is refused: read as a dataset it would give a
/// reference of nothing.
template <int K>
struct RebinTarget {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, kRebinTargetRole, kHoldsRebinTarget}};
  View<K, "rebin descriptor"> descriptor;
  D2 reference;
  RebinTo value;
  void read_first(const GatewayArgs& a, KRTstatus& status) {
    if (KRBisClass(a.arg(K), "double") == 0) return;
    if (descriptor.read(a, status)) value.descriptor = descriptor.value;
  }
  void read(const GatewayArgs& a, KRTstatus& status) {
    const MxArray* v = a.arg(K);
    if (KRBisClass(v, "double") != 0) return;
    if (!KRBisObject(v) || KRBgetClassName(v) != D2::class_name)
      return void(KRBrefuseArgument(a, K, kHoldsRebinTarget, status, kRebinTargetRole));
    if (argument_count(v) == 0) return void(KRBrefuse(a, K, kRebinTargetRole, kHoldsRebinTarget, found_count(0), status));
    KRBgetObjectFromBinding(v, reference, status);
    value.reference = &reference;
  }
  void release(KRTstatus& status) { KRFdestroy(reference, status); }
};
/// A rebin routine with the form the target gives.
template <auto Rebin>
void rebin_to(RF& run, KRTstatus& status, const RebinTo& to) {
  Rebin(run, status, to.descriptor, to.reference);
}

/// A reader of an argument that stands before the run file in the reading order.
template <class Reader>
struct First : Reader {
  void read_first(const GatewayArgs& a, KRTstatus& status) { Reader::read(a, status); }
  void read(const GatewayArgs&, KRTstatus&) {}
};
/// What a reader reads before the run file (nothing for most).
template <class Reader>
void read_first(Reader& r, const GatewayArgs& a, KRTstatus& status) {
  if constexpr (requires { r.read_first(a, status); }) r.read_first(a, status);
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

/// Readers filling one record of parameters, which is their value; every reader runs, in order.
template <class Params, class... Fields>
struct Gathered {
  static constexpr int arg = std::max({Fields::arg...});
  static constexpr const auto& docs = kArgumentDocs<Fields::docs...>;
  std::tuple<Fields...> fields;
  Params value{};
  void read(const GatewayArgs& a, KRTstatus& status) {
    std::apply([&](auto&... f) { ((f.read(a, status), f.put(value)), ...); }, fields);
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

/// What goes back, and the class of the template that says in which MATLAB class (none: the run
/// file is argument 1 and plain numbers go back). The module routine changes the working copy,
/// which goes back.
struct ChangedRunfile {
  static constexpr std::string_view template_class = RF::class_name;
  template <auto Routine, class... V>
  static void finish(const GatewayArgs& a, RF& run, KRTstatus& status, V&... values) {
    call_module<Routine>(status, std::tie(run), values...);
    send_result(a, run, status);
  }
};
/// The module routine makes a new run file from the working copy, which it leaves as it is; the
/// new one goes back.
struct NewRunfile {
  static constexpr std::string_view template_class = RF::class_name;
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
  static constexpr std::string_view template_class = KRTmask::class_name;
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
  static constexpr std::string_view template_class = KRTmask::class_name;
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
  static constexpr std::string_view template_class{};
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
  static constexpr std::string_view template_class{};
  template <auto Routine, class... V>
  static void finish(const GatewayArgs& a, RF& run, KRTstatus& status, V&... values) {
    double result = 0;
    Routine(std::as_const(run), values..., result, status);
    if (!failed(status)) KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, result, status);
  }
};

/// What varies between members besides their readers and routine: the tag, what goes back, whether
/// the pending-error test is repeated before the module routine (the operations along x), and the
/// argument that holds the run file.
template <Tag T, class Outcome, bool XAxis = false, int RunArg = 2>
struct Frame {
  static constexpr std::string_view tag = kTagText[static_cast<std::size_t>(T)];
  using outcome = Outcome;
  static constexpr bool x_axis = XAxis;
  static constexpr int run_arg = RunArg;
};
using Populating = Frame<Tag::populate, ChangedRunfile>;
using Integrating = Frame<Tag::populate, NewRunfile, /*XAxis=*/true>;
using Rebinning = Frame<Tag::populate, ChangedRunfile, /*XAxis=*/true>;
using Regrouping = Frame<Tag::array_value, ChangedRunfile, /*XAxis=*/true>;
using Stepping = Frame<Tag::single_value, ChangedRunfile, /*XAxis=*/true>;  // rebunch and shift
/// getei and monovan: the run file in argument 1, no template, numbers back.
template <class Outcome>
using FromRunfile = Frame<Tag::populate, Outcome, false, /*RunArg=*/1>;

/// op(template, run file, parameters...): the call is refused before anything is read when it has
/// fewer arguments than the readers take. Then the count test: exactly one run file (two or more
/// are not handled yet, and none gives nothing to read); the parameters read before the run file,
/// the working copy, the others in order, without a status test between them; the module routine
/// once (the operations along x not after an error, the others whatever their parameters gave),
/// and the result or, after an error, an unchanged copy of the template.
template <class F, auto Routine, class... Readers>
void gateway_runfile(const GatewayArgs& a, KRTstatus& status) {
  constexpr int needed = std::max({F::run_arg, Readers::arg...});
  if (!KRBcheckArguments(a, needed, status)) return;
  if constexpr (!F::outcome::template_class.empty())
    if (!KRBobjectsArgument(a, 1, F::outcome::template_class, status, "template")) return;
  const std::int32_t n = argument_count(a.arg(F::run_arg));
  if (n > 1)
    KRFstatus_add(status, kFacClass, kError, 3, "no multiple runfiles allowed yet (" + std::string(F::tag) + ")");
  else if (n == 0)
    add_error(status, "0 size array (" + std::string(F::tag) + ")");
  if (failed(status)) return;
  std::tuple<Readers...> readers;
  std::apply([&](auto&... r) { (read_first(r, a, status), ...); }, readers);
  RF run;
  read_runfile(a, F::run_arg, run, status);
  std::apply([&](auto&... r) { (r.read(a, status), ...); }, readers);
  if (!F::x_axis || !failed(status))
    std::apply([&](auto&... r) { F::outcome::template finish<Routine>(a, run, status, r.value...); }, readers);
  std::apply([&](auto&... r) { (r.release(status), ...); }, readers);
  KRFdestroy(run, status);
}

/// The frame's own arguments in the help: the template, when the outcome takes one, and the run file.
template <class F>
constexpr auto frame_docs() {
  if constexpr (F::outcome::template_class.empty())
    return kRunFileDoc<F::run_arg>;
  else
    return std::array{ArgumentDoc{1, "template", kJoined<kAnObjectOfClass, F::outcome::template_class>},
                      kRunFileDoc<F::run_arg>[0]};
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
using SourceAt = Into<Object<KRTdata_source, K, "data source">, &P::source>;
template <int K>
using PeriodAt = Into<Integer<K, "period">, &P::period>;
template <int K>
using EiAt = Into<Fixed<double, 2, K, "ei">, &P::ei>;
template <int K>
using MonInfoAt = Into<Fixed<std::int32_t, 3, K, "mon_info">, &P::mon_info>;
template <int K>
using ChunkAt = Into<Fixed<std::int32_t, 2, K, "chunk">, &P::chunk>;
template <int K>
using OptionsAt = Into<Object<KRToptions, K, "options">, &P::options>;
template <int K, auto Field, OperationName Role>
using AxisAt = Into<Object<KRTaxis, K, Role>, Field>;
template <int K, auto Field, OperationName Role>
using ViewAt = Into<View<K, Role>, Field>;

/// The integration range along x: its first two values (NaN for the data's own limits).
using RangeAt3 = Fixed<double, 2, 3, "range">;

// The limits of the vanadium tests, and every parameter of a diagnosis, at their members' positions.
using VL = VanadiumLimits;
template <int K, auto Field, OperationName Role>
using RealInto = Into<Real<K, Role>, Field>;
using MonovanLimits =
    Gathered<VL, Into<Logical<2, "zero test">, &VL::van_zero>, RealInto<3, &VL::van_abs_low, "absolute low limit">,
             RealInto<4, &VL::van_abs_high, "absolute high limit">, RealInto<5, &VL::van_med_low, "low limit">,
             RealInto<6, &VL::van_med_high, "high limit">, RealInto<7, &VL::van_med_low2, "second low limit">,
             RealInto<8, &VL::van_med_high2, "second high limit">, RealInto<9, &VL::van_nsigma, "error bars">>;
using DP = DiagParameters;
using DiagLimits = Gathered<
    DP, RealInto<4, &VL::van_abs_low, "vanadium absolute low limit">,
    RealInto<5, &VL::van_abs_high, "vanadium absolute high limit">, Into<Logical<6, "data zero test">, &DP::data_zero>,
    Into<Unused<7, 3>, &DP::unused>, RealInto<10, &DP::data_factor, "data factor">,
    RealInto<11, &DP::data_nsigma, "data error bars">, Into<Logical<12, "vanadium zero test">, &VL::van_zero>,
    RealInto<13, &VL::van_med_low, "vanadium low limit">, RealInto<14, &VL::van_med_high, "vanadium high limit">,
    RealInto<15, &VL::van_med_low2, "vanadium second low limit">,
    RealInto<16, &VL::van_med_high2, "vanadium second high limit">,
    RealInto<17, &VL::van_nsigma, "vanadium error bars">, RealInto<18, &DP::ratio_percent, "ratio tolerance">,
    Into<Unused<19>, &DP::ratio_spare>>;
/// The optional runs, bank map and hard mask: objects never created stand for none.
template <Record C, int K, OperationName Role>
struct OptionalObject : Object<C, K, Role> {
  static constexpr std::string_view holds = kJoined<kAnObjectOf<C>, kOrNeverCreated>;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), holds}};
};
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
void get_datasets(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 2, status) || !KRBobjectsArgument(a, 1, D2::class_name, status, "template")) return;
  RF run;
  read_runfile(a, 2, run, status);
  if (!failed(status)) {
    PlainArray<D2, 1> datasets;
    Get(run, datasets, status);
    KRBsendArrayToBinding<D2>(a.plhs[0], a.arg(1), datasets.flat(), status);
    KRFdealloc(datasets, status);
  }
  KRFdestroy(run, status);
}

/// geteival(run file): the monochromator's energy.
void geteival(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status)) return;
  RF run;
  read_runfile(a, 1, run, status);
  if (!failed(status)) {
    double ei = std::numeric_limits<double>::quiet_NaN();
    KRFgeteival_runfile(run, ei, status);
    KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, ei, status);
  }
  KRFdestroy(run, status);
}

/// moncorr(run file, ei, dt): the monitor counts within dt of the arrival time at ei, corrected for
/// the monitor's efficiency.
using MoncorrEi = Real<2, "ei">;
using MoncorrDt = Real<3, "dt">;
void moncorr(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status)) return;
  RF run;
  MoncorrEi ei;
  MoncorrDt dt;
  read_runfile(a, 1, run, status);
  ei.read(a, status);
  dt.read(a, status);
  if (!failed(status)) {
    double result = std::numeric_limits<double>::quiet_NaN();
    KRFmoncorr_runfile(run, result, ei.value, dt.value, status);
    KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, result, status);
  }
  KRFdestroy(run, status);
}

// The hand-written rows' arguments.
inline constexpr std::array kGetDatasetsDocs{kTemplateDoc<D2>[0], kRunFileDoc<2>[0]};
inline constexpr auto kMoncorrDocs = kArgumentDocs<kRunFileDoc<1>, MoncorrEi::docs, MoncorrDt::docs>;

}  // namespace

template <>
struct Own<RF> {
  static constexpr std::array rows{
      runfile_member<"populate_mon", Populating, KRFpopulate_mon_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, AxisAt<6, &P::mon_axis, "monitor axis">,
                                ViewAt<7, &P::mon_rebin, "rebin parameters">, OptionsAt<8>>>(),
      runfile_member<"populate_det", Populating, KRFpopulate_det_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, AxisAt<6, &P::det_axis, "detector axis">,
                                ViewAt<7, &P::det_rebin, "rebin parameters">,
                                ViewAt<8, &P::background, "background range">,
                                ViewAt<9, &P::integration, "integration range">, OptionsAt<10>, ChunkAt<11>>>(),
      runfile_member<"populate_dso", Populating, KRFpopulate_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, MonInfoAt<6>, AxisAt<7, &P::mon_axis, "monitor axis">,
                                ViewAt<8, &P::mon_rebin, "monitor rebin parameters">, AxisAt<9, &P::det_axis, "detector axis">,
                                ViewAt<10, &P::det_rebin, "detector rebin parameters">,
                                ViewAt<11, &P::integration, "integration range">,
                                ViewAt<12, &P::background, "background range">, OptionsAt<13>, ChunkAt<14>>>(),
      // The unit conversions read the axis, the background its range, before the run file.
      runfile_member<"units", Populating, KRFunits_runfile, First<Object<KRTaxis, 3, "target units">>>(),
      runfile_member<"unitsrebin", Populating, KRFunitsrebin_runfile, First<Object<KRTaxis, 3, "target units">>,
                     View<4, "rebin parameters">>(),
      runfile_member<"background", Populating, KRFbackground_runfile, First<Real<3, "x1">>, First<Real<4, "x2">>>(),
      runfile_member<"remap", Populating, KRFremap_runfile, Object<KRTdata_source, 3, "data source">>(),
      runfile_member<"tubes_to_spectra", Frame<Tag::populate, NewMask>, KRFtubes_to_spectra_runfile,
                     Object<KRTmask, 3, "workspace mask">>(),
      runfile_member<"getei", FromRunfile<IncidentEnergy>, KRFgetei_runfile, Real<2, "ei">,
                     Fixed<std::int32_t, 2, 3, "monitors">>(),
      runfile_member<"monovan", FromRunfile<Number>, KRFmonovan_runfile, MonovanLimits>(),
      runfile_member<"solid", Populating, KRFsolid_runfile, Object<KRTdata_source, 3, "data source">,
                     Object<RF, 4, "white beam run">>(),
      runfile_member<"mon_norm", Populating, KRFmon_norm_runfile, Integer<3, "monitor">, Fixed<double, 2, 4, "range">,
                     Real<5, "scale">>(),
      runfile_member<"peak_norm", Populating, KRFpeak_norm_runfile, Integer<3, "monitor">, Real<4, "ei">,
                     Real<5, "scale">>(),
      runfile_member<"charge_norm", Frame<Tag::charge_norm, ChangedRunfile>, KRFcharge_norm_runfile,
                     Real<3, "scale">>(),
      runfile_member<"absolute_norm", Frame<Tag::absolute_norm, ChangedRunfile>, KRFabsolute_norm_runfile,
                     Real<3, "divisor">>(),
      runfile_member<"corr", Frame<Tag::effic_norm, ChangedRunfile>, KRFeffic_norm_runfile>(),
      runfile_member<"diag", Frame<Tag::effic_norm, Diagnosis>, KRFdiag_runfile, Object<RF, 3, "vanadium run">, DiagLimits,
                     DiagOptional>(),
      runfile_member<"rebin_x_det", Rebinning, rebin_to<KRFrebin_x_det_runfile>, RebinTarget<3>>(),
      runfile_member<"rebin_x_mon", Rebinning, rebin_to<KRFrebin_x_mon_runfile>, RebinTarget<3>>(),
      runfile_member<"rebin_x", Rebinning, rebin_to<KRFrebin_x_runfile>, RebinTarget<3>>(),
      runfile_member<"regroup_x_det", Regrouping, KRFregroup_x_det_runfile, Regroup<3>>(),
      runfile_member<"regroup_x_mon", Regrouping, KRFregroup_x_mon_runfile, Regroup<3>>(),
      runfile_member<"regroup_x", Regrouping, KRFregroup_x_runfile, Regroup<3>>(),
      // A bunch count below 1 goes on to the rebunch kernels, which refuse it.
      runfile_member<"rebunch_x_det", Stepping, KRFrebunch_x_det_runfile, Integer<3, "n">>(),
      runfile_member<"rebunch_x_mon", Stepping, KRFrebunch_x_mon_runfile, Integer<3, "n">>(),
      runfile_member<"rebunch_x", Stepping, KRFrebunch_x_runfile, Integer<3, "n">>(),
      runfile_member<"shift_x", Stepping, KRFshift_x_runfile, Real<3, "shift">>(),
      runfile_member<"integrate_x_mon", Integrating, KRFintegrate_x_mon_runfile, RangeAt3>(),
      runfile_member<"integrate_x_det", Integrating, KRFintegrate_x_det_runfile, RangeAt3>(),
      runfile_member<"integrate_x", Integrating, KRFintegrate_x_runfile, RangeAt3>(),
      row<RF, "getmondata", get_datasets<KRFgetmondata_runfile>, kGetDatasetsDocs>(),
      row<RF, "getdetdata", get_datasets<KRFgetdetdata_runfile>, kGetDatasetsDocs>(),
      row<RF, "geteival", geteival, kRunFileDoc<1>>(),
      row<RF, "moncorr", moncorr, kMoncorrDocs>(),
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
