#include "runfile/runfile_arith.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "binding/class_template.hpp"

namespace vx {

namespace {

constexpr std::string_view kInvalidRunfile = "Fatal error, invalid runfile object supplied(KRFoperation_runfile)";
// The two texts differ in the blank before the hyphen.
constexpr std::string_view kSecondHoldsNoPart =
    "Fatal error, invalid runfile object supplied- incorrect det_data/mon_data(KRFoperation_runfile)";
constexpr std::string_view kFirstHoldsNoPart =
    "Fatal error, invalid runfile object supplied - incorrect det_data/mon_data(KRFoperation_runfile)";
constexpr std::string_view kNoHeaderSource =
    "Cannot determine instrument information for resultant runfile(KRFoperation_runfile)";
constexpr std::string_view kNothingMade = "runfile operation is invalid(KRFoperation_runfile)";

void fatal(KRTstatus& status, std::string_view text) { KRFstatus_add(status, kFacClass, kFatal, 3, text); }

enum Part : std::uint8_t { det, mon };

constexpr RunData run_data(Part p) { return p == det ? RunData::det : RunData::mon; }
/// The result's own part, which the combination fills.
KRTdata& part_of(KRTrunfile& r, Part p) { return p == det ? r.det_data : r.mon_data; }
/// An operand's part; the pairings take only the parts it holds.
const KRTdata& part_of(const KRTrunfile& r, Part p) { return KRFdata_runfile(r, run_data(p)); }

bool holds(const KRTrunfile& r, Part p) { return KRFheld_data_runfile(r, run_data(p)) != nullptr; }
/// 1 detector part only, 2 monitor part only, 3 both, 0 neither.
int holdings(const KRTrunfile& r) { return (holds(r, det) ? 1 : 0) + (holds(r, mon) ? 2 : 0); }

/// first's part op second's part into the result's part `into`.
struct Combination {
  Part first, second, into;
};
/// The combinations of a pairing in order, or one cross combination whose result goes into the
/// part of the operand whose structure it took.
struct Pairing {
  std::array<Combination, 2> combinations;
  int count;
  bool cross;
};

constexpr Pairing pair(Combination a) { return {{a, a}, 1, false}; }
constexpr Pairing pair(Combination a, Combination b) { return {{a, b}, 2, false}; }
constexpr Pairing cross(Part first, Part second) { return {{Combination{first, second, first}, {}}, 1, true}; }

// By holdings of the first run file (rows) and the second (columns): detector only, monitor only,
// both. An operand lacking a part lends the one it holds.
constexpr std::array<std::array<Pairing, 3>, 3> kPairings{{
    {pair({det, det, det}), cross(det, mon), pair({det, det, det}, {det, mon, mon})},
    {cross(mon, det), pair({mon, mon, mon}), pair({mon, det, det}, {mon, mon, mon})},
    {pair({det, det, det}, {mon, det, mon}), pair({det, mon, det}, {mon, mon, mon}),
     pair({mon, mon, mon}, {det, det, det})},
}};

// Structure codes: a part's code is 5 until a combination computes it; the cross code starts at 0.
// Their sum tells which operand lent the structure of what was made.
constexpr std::int32_t kNotComputed = 5;
enum class Header { first, second, ambiguous, none };
struct HeaderBySum {
  std::int32_t sum;
  Header header;
};
constexpr std::array kHeaders{
    HeaderBySum{2, Header::first},      // both parts from the first
    HeaderBySum{3, Header::ambiguous},  // one part from each
    HeaderBySum{4, Header::second},     // both parts from the second
    HeaderBySum{6, Header::first},      // the one part computed, or the cross result, from the first
    HeaderBySum{7, Header::second},     // the same from the second
};

Header header_of(std::int32_t sum) {
  for (const HeaderBySum& h : kHeaders)
    if (h.sum == sum) return h.header;
  return Header::none;
}

/// Each part the run file holds through `f(result part, operand part)`, monitors first; the header
/// is copied whatever happened, which makes the result valid.
template <class F>
void each_part(KRTrunfile& result, const KRTrunfile& r, const F& f, KRTstatus& status) {
  KRFreset(result, status);
  if (!KRFvalid(r)) fatal(status, kInvalidRunfile);
  for (const Part p : {mon, det})
    if (holds(r, p)) f(part_of(result, p), part_of(r, p));
  KRFcopy_header_runfile(result, r, status);
}

}  // namespace

template <void (*DataOp)(KRTdata&, const KRTdata&, const KRTdata&, std::int32_t&, KRTstatus&)>
void KRFcombine_runfile(KRTrunfile& result, const KRTrunfile& first, const KRTrunfile& second, KRTstatus& status) {
  KRFreset(result, status);
  const int h1 = holdings(first);
  const int h2 = holdings(second);
  if (!KRFvalid(first) || !KRFvalid(second)) fatal(status, kInvalidRunfile);
  if (h2 == 0) fatal(status, kSecondHoldsNoPart);
  if (h1 == 0) fatal(status, kFirstHoldsNoPart);
  if (failed(status)) return;

  const Pairing& p = kPairings[static_cast<std::size_t>(h1 - 1)][static_cast<std::size_t>(h2 - 1)];
  std::array<std::int32_t, 2> codes{kNotComputed, kNotComputed};
  std::int32_t cross_code = 0;
  bool made_nothing = false;
  for (int k = 0; k < p.count; ++k) {
    const Combination& c = p.combinations[static_cast<std::size_t>(k)];
    const KRTdata& a = part_of(first, c.first);
    const KRTdata& b = part_of(second, c.second);
    // A consumable first lends a part on for its last combination only.
    const bool used_later = k + 1 < p.count && p.combinations[static_cast<std::size_t>(k + 1)].first == c.first;
    const Consumable lent(KRFmemory_is_consumable(&first) && !used_later ? &a : nullptr);
    if (!p.cross) {
      DataOp(part_of(result, c.into), a, b, codes[c.into], status);
      made_nothing = made_nothing || codes[c.into] == 0;
      continue;
    }
    KRTdata made;
    DataOp(made, a, b, cross_code, status);
    if (cross_code == 1 || cross_code == 2) {
      const Part into = cross_code == 1 ? c.first : c.second;
      std::swap(part_of(result, into), made);
      codes[into] = 0;
    }
    made_nothing = cross_code == 0;
    KRFreset(made, status);
  }
  if (failed(status)) return;
  // A combination that made nothing without a message leaves no result to give a header to.
  if (made_nothing) return fatal(status, kNothingMade);
  switch (header_of(codes[det] + codes[mon] + cross_code)) {
    case Header::first: return KRFcopy_header_runfile(result, first, status);
    case Header::second: return KRFcopy_header_runfile(result, second, status);
    case Header::ambiguous: return fatal(status, kNoHeaderSource);
    case Header::none: return fatal(status, kNothingMade);
  }
}

template <void (*DataOp)(KRTdata&, const KRTdata&, double, KRTstatus&)>
void KRFrunfile_number(KRTrunfile& result, const KRTrunfile& r, double number, KRTstatus& status) {
  each_part(result, r, [&](KRTdata& out, const KRTdata& in) { DataOp(out, in, number, status); }, status);
}

template <void (*DataOp)(KRTdata&, double, const KRTdata&, KRTstatus&)>
void KRFnumber_runfile(KRTrunfile& result, double number, const KRTrunfile& r, KRTstatus& status) {
  each_part(result, r, [&](KRTdata& out, const KRTdata& in) { DataOp(out, number, in, status); }, status);
}

void KRFfunction_runfile(KRTrunfile& result, const KRTrunfile& r, DataFunction function, KRTstatus& status) {
  each_part(result, r, [&](KRTdata& out, const KRTdata& in) { function(out, in, status); }, status);
}

#define VX_RUNFILE_ARITH(op)                                                                                  \
  template void KRFcombine_runfile<KRF##op##_data>(KRTrunfile&, const KRTrunfile&, const KRTrunfile&,         \
                                                   KRTstatus&);                                              \
  template void KRFrunfile_number<KRF##op##_data_scalar>(KRTrunfile&, const KRTrunfile&, double, KRTstatus&); \
  template void KRFnumber_runfile<KRF##op##_scalar_data>(KRTrunfile&, double, const KRTrunfile&, KRTstatus&);
VX_RUNFILE_ARITH(plus)
VX_RUNFILE_ARITH(minus)
VX_RUNFILE_ARITH(times)
VX_RUNFILE_ARITH(divide)
VX_RUNFILE_ARITH(power)
#undef VX_RUNFILE_ARITH

}  // namespace vx
