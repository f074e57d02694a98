// The readers of the parameters of the run file's operations: where a rebin goes, and the records
// of parameters that the populations, the vanadium test and the diagnosis take whole, each field
// read at its member's position. Only the run file's gateways include it.
#pragma once

#include <algorithm>
#include <string_view>
#include <tuple>

#include "gateways/readers.hpp"
#include "gateways/runfile_frame.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "runfile/diagnosis.hpp"
#include "runfile/runfile_population.hpp"

namespace vx::runfile_gateways {

/// Where a rebin goes: a descriptor, or the x values of a reference dataset.
template <int K>
using RebinTarget = Meaning<RebinTargetArg<D2, K, "rebin target">, means::kRebinTarget>;
/// A rebin routine with the form the target gives.
template <auto Rebin>
void rebin_to(RF& run, KRTstatus& status, const RebinTo<D2>& to) {
  Rebin(run, status, to.descriptor, to.reference);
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
inline constexpr std::string_view kOrNeverCreated = ", or one never created for none";
template <Record C>
inline constexpr std::string_view kObjectOrNone = kJoined<kAnObjectOf<C>, kOrNeverCreated>;
template <Record C, int K, OperationName Role>
using OptionalObject = ObjectArg<C, K, Role, kObjectOrNone<C>>;
using DiagOptional =
    Gathered<DiagExtras, Into<OptionalObject<RF, 20, "second vanadium run">, &DiagExtras::second_van>,
             Into<OptionalObject<KRTmap, 21, "bank map">, &DiagExtras::banks>,
             Into<OptionalObject<KRTmask, 22, "hard mask">, &DiagExtras::hard_mask>,
             Into<OptionalObject<RF, 23, "third run">, &DiagExtras::third>>;

}  // namespace vx::runfile_gateways
