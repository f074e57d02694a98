// The one frame of the run file's operations that take one run file and a few parameters. Each is a
// row naming its tag, its readers in argument order (those read before the run file marked), its
// module routine and what goes back: the run file, a new run file, a mask, a mask and four arrays, or
// plain numbers. Only the run file's gateways include it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "gateways/readers.hpp"
#include "mapping/mask.hpp"
#include "runfile/diagnosis.hpp"
#include "runfile/runfile.hpp"

namespace vx::runfile_gateways {

using RF = KRTrunfile;
using D2 = KRTdataset_2d;

/// The run file of argument K, element 1.
template <int K>
using RunFileArg = ObjectArg<RF, K, "run file">;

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
    Refusals{}(status, "no multiple runfiles allowed yet", F::tag);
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

}  // namespace vx::runfile_gateways
