/*
 * Converts the x axis of histogram data between flight time, velocity, wavelength, energy,
 * momentum transfer and related units, and carries signal and error along. A compile-time table
 * writes each plain unit as a power law of the flight time, so two such units combine into one
 * factor and one power; momentum transfer goes through the wavevector "$k" and a geometry step.
 * KRFunits_get_len_arr has to run first: it fills a UnitsConversion with the usable index range,
 * factor, power, signs and offsets. The caller sizes the outputs from that, and KRFunits_convert
 * then treats the boundaries first and the bins after them.
 */
#include "kernels/units.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "kernels/arith_kernels.hpp"
#include "kernels/array_utils.hpp"
#include "kernels/bin_search.hpp"
#include "core/text.hpp"

namespace vx {
namespace {

using units::kEnergyPerK2;
using units::kEnergyTof;
using units::kTolerance;

// Bit n stands for emode n, which is how the list builders test it (1U << emode). A row with E12
// therefore lands in the lists of emodes 1 and 2 but not in that of emode 0.
constexpr std::uint8_t E0 = 1, E1 = 2, E2 = 4, E12 = E1 | E2, E012 = E0 | E1 | E2;
constexpr UnitOffset kNo = UnitOffset::kNone, kT0 = UnitOffset::kTimeOrigin, kTr = UnitOffset::kEnergyTransfer;

// The units table. Each emode's list is the rows that carry its bit, in this order: emode 0 has 9
// codes, emodes 1 and 2 have 20, the same apart from the numbered codes of positions 7 to 11 (the
// neutron on the converting path: scattered in emode 1, incident in emode 2).
constexpr UnitEntry kUnitTable[] = {
    // code      emodes  a   b   c   s                      class offset transfer scale
    {"$t", E012, 0, 0, 1, 1, 0, kT0, 0},
    {"$v", E012, 1, 0, -1, 1e6, 0, kNo, 0},
    {"$tau", E012, -1, 0, 1, 1e-6, 0, kNo, 0},
    {"$lam", E012, -1, 0, 1, 0.003956033979027558, 0, kNo, 0},
    {"$k", E012, 1, 0, -1, 1588.2536248397116, 0, kNo, 0},
    {"$e", E012, 2, 0, -2, 5227037.095243507, 0, kNo, 0},
    {"$d", E0, -1, -1, 1, 0.001978016989513779, 0, kNo, 0},
    {"$q", E0, 1, 1, -1, 3176.5072496794232, 0, kNo, 0},
    {"$sq", E0, 2, 2, -2, 10090198.307265934, 0, kNo, 0},
    {"$v2", E1, 1, 0, -1, 1e6, 0, kNo, 0},
    {"$v1", E2, 1, 0, -1, 1e6, 0, kNo, 0},
    {"$tau2", E1, -1, 0, 1, 1e-6, 0, kNo, 0},
    {"$tau1", E2, -1, 0, 1, 1e-6, 0, kNo, 0},
    {"$lam2", E1, -1, 0, 1, 0.003956033979027558, 0, kNo, 0},
    {"$lam1", E2, -1, 0, 1, 0.003956033979027558, 0, kNo, 0},
    {"$k2", E1, 1, 0, -1, 1588.2536248397116, 0, kNo, 0},
    {"$k1", E2, 1, 0, -1, 1588.2536248397116, 0, kNo, 0},
    {"$e2", E1, 2, 0, -2, 5227037.095243507, 0, kNo, 0},
    {"$e1", E2, 2, 0, -2, 5227037.095243507, 0, kNo, 0},
    {"$w", E12, 2, 0, -2, 5227037.095243507, 0, kTr, 1},
    {"$wn", E12, 2, 0, -2, 42158901.688724406, 0, kTr, units::kMevToWavenumber},
    {"$thz", E12, 2, 0, -2, 1263892.076384304, 0, kTr, units::kMevToTerahertz},
    {"$q", E12, 0, 0, 0, 0, 1, kNo, 0},
    {"$q+", E12, 0, 0, 0, 0, 1, kNo, 0},
    {"$q-", E12, 0, 0, 0, 0, -1, kNo, 0},
    {"$sq", E12, 0, 0, 0, 0, 2, kNo, 0},
    {"$sq+", E12, 0, 0, 0, 0, 2, kNo, 0},
    {"$sq-", E12, 0, 0, 0, 0, -2, kNo, 0},
};

// Codes are compared trimmed on the one side and as they stand in the table on the other.
static_assert(std::ranges::none_of(kUnitTable, [](const UnitEntry& u) { return u.code.ends_with(' '); }));

// Counted separately from the filling, because the array type returned by make_list needs its
// length as a constant.
constexpr std::size_t list_length(int emode) {
  std::size_t n = 0;
  for (const auto& u : kUnitTable)
    if (u.emodes & (1U << emode)) ++n;
  return n;
}

template <int E>
constexpr std::array<const UnitEntry*, list_length(E)> make_list() {
  // The entries point into kUnitTable itself and keep its order, so a row shared by several emodes
  // exists once.
  std::array<const UnitEntry*, list_length(E)> list{};
  std::size_t k = 0;
  for (const auto& u : kUnitTable)
    if (u.emodes & (1U << E)) list[k++] = &u;
  return list;
}

// These have static storage, so the spans handed out by unit_code_list stay valid for the whole
// run.
constexpr auto kList0 = make_list<0>();
constexpr auto kList1 = make_list<1>();
constexpr auto kList2 = make_list<2>();
static_assert(kList0.size() == 9 && kList1.size() == 20 && kList2.size() == 20);

constexpr std::string_view kMsgParams =
    "ERROR: Check the parameters: emode, delta, x1, x2, twotheta, efix (KRFunits_get_len_arr)";
constexpr std::string_view kMsgCompatible =
    "ERROR: Check the parameters: units in/out codes are not compatible with emode(KRFunits_get_len_arr)";
constexpr std::string_view kMsgValidity =
    "ERROR: Check validity of input and/or output units for units conversion (KRFunits_get_len_arr)";
constexpr std::string_view kMsgExclusive =
    "ERROR: Q ranges for input and output units are mutually exclusive(KRFunits_get_len_arr)";
constexpr std::string_view kMsgAxis = "ERROR: Problems in x-axis conversion(KRFunits_convert)";
constexpr std::string_view kMsgSizes = "ERROR: Check sizes of input and output arrays (KRFunits_convert)";

void report(KRTstatus& status, std::string_view text) { KRFstatus_add(status, kFacClass, kError, 3, text); }

/// x^n by repeated multiplication, as an integer power is taken.
double ipow(double x, std::int32_t n) {
  double r = 1;
  // The exponent is widened to 64 bits before abs, since the magnitude of the lowest 32-bit value
  // does not fit in 32 bits. n = 0 gives 1; a negative n inverts the finished product, so ipow(2,
  // -3) is 1 / 8.
  for (std::int64_t k = std::abs(static_cast<std::int64_t>(n)); k > 0; --k) r *= x;
  return n < 0 ? 1 / r : r;
}

/// Path from which the flight time is converted.
double converting_path(std::int32_t emode, double x1, double x2) {
  // In emodes 1 and 2 the energy efix belongs to the other path (see time_origin), so just one of
  // the two lengths enters the power law.
  return emode == 0 ? x1 + x2 : emode == 1 ? x2 : x1;
}

/// Time at which the neutron on the converting path leaves (emode 1) or reaches (emode 2) the sample.
double time_origin(std::int32_t emode, double delta, double x1, double x2, double efix) {
  if (emode == 0) return delta;
  // This is E = kEnergyTof * (L / t)^2 solved for t, with E = efix and L the path of the fixed
  // energy. It needs efix > 0, which KRFunits_check_params tests for emodes 1 and 2.
  return delta + (emode == 1 ? x1 : x2) * std::sqrt(kEnergyTof / efix);
}

/// Momentum-transfer geometry of the fixed wavevector k0. kc keeps the sign of the cosine, so that
/// Q^2 = (kc - k)^2 + w^2 at every angle.
struct QGeometry {
  // Each length is held together with its square, so codes in Q^2 can be compared and converted
  // without taking a root first.
  double k0sq, k0, kc, w, w2;
};

// For k0 = 2 and an angle of 60 degrees, kc = 1 and w = 1.732, so Q cannot fall below 1.732, which
// it reaches at k = 1. At k = 0 it is sqrt(1 + 3) = 2, that is k0. The angle is in radians.
QGeometry q_geometry(double efix, double twotheta) {
  QGeometry g{};
  g.k0sq = efix / kEnergyPerK2;
  g.k0 = std::sqrt(g.k0sq);
  const double s = std::sin(twotheta);
  g.kc = g.k0 * std::cos(twotheta);
  g.w = g.k0 * std::fabs(s);
  g.w2 = g.k0sq * (s * s);
  return g;
}

/// Branch sign of a momentum-transfer class: below 0 the lower branch (k <= kc), above 0 the upper.
std::int32_t branch(std::int32_t emode, std::int32_t unit_class) { return (2 * emode - 3) * unit_class; }

/// The power law of exponent m / 2 over count elements: to(j) from from(j).
template <class From, class To>
[[gnu::always_inline]] inline void power_law_loop(int m, double d, double offset_in, double offset_out, Index count,
                                                  From from, To to) {
  // m is twice the exponent, so that the half powers become integers too. KRFunits_apply_power_law
  // lets through just the six values handled here, which is why the default can stand for -1.
  switch (m) {
    case 4:
      for (Index j = 0; j < count; ++j) {
        const double u = from[j] - offset_in;
        to[j] = offset_out + d * (u * u);
      }
      break;
    case -4:
      for (Index j = 0; j < count; ++j) {
        const double u = from[j] - offset_in;
        to[j] = offset_out + d / (u * u);
      }
      break;
    case 2:
      for (Index j = 0; j < count; ++j) to[j] = offset_out + d * (from[j] - offset_in);
      break;
    case -2:
      for (Index j = 0; j < count; ++j) to[j] = offset_out + d / (from[j] - offset_in);
      break;
    case 1:
      // The difference is negative for a unit of sign -1: with an offset of 50 and a value of 20
      // it is -30, and the root must be taken of 30.
      for (Index j = 0; j < count; ++j) to[j] = offset_out + d * std::sqrt(std::fabs(from[j] - offset_in));
      break;
    default:  // -1
      for (Index j = 0; j < count; ++j) to[j] = offset_out + d / std::sqrt(std::fabs(from[j] - offset_in));
      break;
  }
}

/// Signal and error of count bins from the old boundaries xi and the new xo; a distribution is
/// scaled by the ratio of the widths.
template <class XI, class XO, class SI, class EI, class SO, class EO>
[[gnu::always_inline]] inline void bins_loop(bool distribution, Index count, XI xi, XO xo, SI si, EI ei, SO so,
                                             EO eo) {
  for (Index j = 0; j < count; ++j) {
    if (distribution) {
      // Keeps height times width unchanged: a height of 6 over a width of 2 becomes 3 over a width
      // of 4. The absolute value is needed because the new boundaries may run downwards at this
      // stage.
      const double ratio = std::fabs((xi[j + 1] - xi[j]) / (xo[j + 1] - xo[j]));
      so[j] = si[j] * ratio;
      eo[j] = ei[j] * ratio;
    } else {
      so[j] = si[j];
      eo[j] = ei[j];
    }
  }
}

// The loops over contiguous arrays, where the time goes: each in a function of its own, for any
// processor and for AVX-512, so that it stays one loop, which vectorises. Other sources run the
// loops as they come.
using arith::Dense;
using arith::DenseOut;

// The loop body is forced inline, so this function and its AVX-512 twin each hold a copy compiled
// for their own instruction set.
[[gnu::noinline]] void power_law_dense(int m, double d, double offset_in, double offset_out, Index count,
                                       Dense from, DenseOut to) {
  power_law_loop(m, d, offset_in, offset_out, count, from, to);
}
VX_AVX512 void power_law_avx512(int m, double d, double offset_in, double offset_out, Index count, Dense from,
                                DenseOut to) {
  power_law_loop(m, d, offset_in, offset_out, count, from, to);
}
void power_law(int m, double d, double offset_in, double offset_out, Index count, Dense from, DenseOut to) {
  (kernels::avx512_in_force() ? power_law_avx512 : power_law_dense)(m, d, offset_in, offset_out, count, from, to);
}
// Overload resolution prefers the plain function above when both arguments are exactly Dense and
// DenseOut; any other combination, such as a strided source, comes here.
template <class From, class To>
void power_law(int m, double d, double offset_in, double offset_out, Index count, From from, To to) {
  power_law_loop(m, d, offset_in, offset_out, count, from, to);
}

[[gnu::noinline]] void bins_dense(bool distribution, Index count, Dense xi, Dense xo, Dense si, Dense ei,
                                  DenseOut so, DenseOut eo) {
  bins_loop(distribution, count, xi, xo, si, ei, so, eo);
}
VX_AVX512 void bins_avx512(bool distribution, Index count, Dense xi, Dense xo, Dense si, Dense ei, DenseOut so,
                           DenseOut eo) {
  bins_loop(distribution, count, xi, xo, si, ei, so, eo);
}
void convert_bins(bool distribution, Index count, Dense xi, Dense xo, Dense si, Dense ei, DenseOut so, DenseOut eo) {
  (kernels::avx512_in_force() ? bins_avx512 : bins_dense)(distribution, count, xi, xo, si, ei, so, eo);
}
// The same choice as for power_law: six dense arguments take the plain overload, other mixtures
// this one.
template <class XI, class XO, class SI, class EI, class SO, class EO>
void convert_bins(bool distribution, Index count, XI xi, XO xo, SI si, EI ei, SO so, EO eo) {
  bins_loop(distribution, count, xi, xo, si, ei, so, eo);
}

}  // namespace

std::span<const UnitEntry* const> unit_code_list(std::int32_t emode) {
  switch (emode) {
    case 0: return kList0;
    case 1: return kList1;
    case 2: return kList2;
    // An unknown emode gets an empty list, so a lookup in it finds no code and needs no check of
    // its own.
    default: return {};
  }
}

std::int32_t KRFunits_check_params(std::int32_t emode, double delta, double x1, double x2, double twotheta,
                                   double efix) {
  // A nonzero result means refusal. With emode 0 only the total path matters, so one of the two
  // lengths may be zero; efix, delta and the angle are not looked at.
  if (emode == 0) return x1 + x2 < kTolerance ? 1 : 0;
  if (emode == 1 || emode == 2) return (x1 < kTolerance || x2 < kTolerance || efix < kTolerance) ? 1 : 0;
  return 1;
}

std::int32_t KRFunits_codes_compatible(std::int32_t emode, std::string_view code_in, std::string_view code_out) {
  const auto list = unit_code_list(emode);
  // Only the right end is trimmed and case counts, unlike in KRFunits_code_info, so "$T" does not
  // match "$t" here.
  const std::string_view want_in = trim_right(code_in), want_out = trim_right(code_out);
  bool in = false, out = false;
  for (const UnitEntry* u : list) {
    in = in || want_in == u->code;
    out = out || want_out == u->code;
  }
  return in && out ? 0 : 1;
}

// Describes a code so that value = offset + sign * s * path^a * sin(twotheta / 2)^b * t^c, where t
// is the time spent on the converting path. Momentum-transfer codes have c = 0 and cannot be used
// in that form; their unit_class is nonzero instead. Returns 0, or -100 when the code is not in
// the list of this emode.
std::int32_t KRFunits_code_info(std::string_view code, std::int32_t emode, double delta, double x1, double x2,
                                double twotheta, double efix, UnitInfo& info) {
  std::size_t first = 0;
  while (first < code.size() && code[first] == ' ') ++first;
  const std::string_view adjusted = trim_right(code.substr(first));
  const UnitEntry* found = nullptr;
  UnitCode normalised;
  // The length is tested before the copy, so a code too long for UnitCode is refused outright.
  if (!adjusted.empty() && adjusted.size() <= UnitCode::length) {
    normalised = adjusted;
    KRFlocase(normalised);
    const std::string_view key = normalised.trimmed();
    for (const UnitEntry* u : unit_code_list(emode))
      if (key == u->code) {
        found = u;
        break;
      }
  }
  if (found == nullptr) {
    // The caller's sign survives a failed lookup while the other fields go back to their defaults.
    const std::int32_t sign = info.sign;
    info = UnitInfo{};
    info.sign = sign;
    return -100;
  }
  info.code = normalised;
  info.a = found->a;
  info.b = found->b;
  info.c = found->c;
  info.s = found->s;
  info.unit_class = found->unit_class;
  info.sign = 1;
  info.offset = 0;
  switch (found->offset) {
    case UnitOffset::kNone: break;
    case UnitOffset::kTimeOrigin: info.offset = time_origin(emode, delta, x1, x2, efix); break;
    case UnitOffset::kEnergyTransfer:
      // Energy transfer: efix - E in emode 1, E - efix in emode 2.
      if (emode == 1) {
        // With efix = 50 and E = 30 the value is 50 - 30 = 20 here, and 30 - 50 = -20 in emode 2.
        // The scale brings efix into the unit of the code.
        info.sign = -1;
        info.offset = efix * found->transfer_scale;
      } else {
        info.offset = -(efix * found->transfer_scale);
      }
      break;
  }
  return 0;
}

std::int32_t KRFunits_power_law_factor(std::int32_t emode, double delta, double x1, double x2, double twotheta,
                                       double efix, double a_in, double b_in, double c_in, double s_in,
                                       double a_out, double b_out, double c_out, double s_out, double& factor,
                                       double& power) {
  const double path = converting_path(emode, x1, x2);
  // Eliminating the time between the two laws gives this exponent, so c_in must not be zero.
  // Momentum-transfer rows have c = 0 and are replaced by "$k" before they get here.
  power = c_out / c_in;
  // What remains of path and sine after the elimination. From "$lam" to "$e" the power is -2 and
  // the path exponent 2 - (-1) * (-2) = 0, so the path cancels and factor = 0.003956^2 * 5227037,
  // about 81.8.
  const auto n_path = KRFnearest_int32(a_out - a_in * power);
  const auto n_sine = KRFnearest_int32(b_out - b_in * power);
  factor = std::pow(s_in, -power) * s_out;
  if (!n_path || !n_sine) return -100;
  if (*n_path != 0) factor = ipow(path, *n_path) * factor;
  if (*n_sine != 0) {
    const double sine = std::fabs(std::sin(twotheta * 0.5));
    // A sine near zero cannot be raised to a negative power. Written as a negated comparison, the
    // test also refuses NaN.
    if (!(sine > kTolerance)) return -100;
    factor = ipow(sine, *n_sine) * factor;
  }
  return 0;
}

std::int32_t KRFunits_apply_power_law(Vec<const double> x, std::int32_t start, std::int32_t /*end*/, double factor,
                                      double power, std::int32_t sign_in, double offset_in, std::int32_t sign_out,
                                      double offset_out, Vec<double> y) {
  // The table's time exponents are 1, -1, 2 and -2, so their ratios are 0.5, 1 or 2 with either
  // sign, and doubling makes each a whole number.
  const auto m = KRFnearest_int32(2 * power);
  const bool supported = m && (*m == 4 || *m == -4 || *m == 2 || *m == -2 || *m == 1 || *m == -1);
  // start counts from 1, and the number of elements is the length of y. A refusal leaves y filled
  // with zeros.
  if (!supported || start < 1 || Index{start} - 1 + y.size() > x.size()) {
    for (Index j = 0; j < y.size(); ++j) y[j] = 0;
    return -100;
  }
  // sign_in counts only in the linear and reciprocal cases; in the others the square or the
  // absolute value inside the loop has already removed it.
  const double d = (*m == 2 || *m == -2) ? factor * sign_in * sign_out : factor * sign_out;
  // Element j of y depends on element start - 1 + j of x only, so y may be the very storage of x.
  arith::with_sources([&](auto from, auto to) { power_law(*m, d, offset_in, offset_out, y.size(), from, to); },
                      x.sub(start - 1, y.size()), y);
  return 0;
}

// Works in a fixed order: check parameters and codes, look both codes up, cut the index range to
// values that can be converted, derive factor and power, then cut again at the branch point if the
// output is a momentum transfer. That last cut needs the factor. The range in p counts from 1 and
// includes both ends.
void KRFunits_get_len_arr(std::string_view code_in, Vec<const double> x, std::string_view code_out,
                          std::int32_t emode, double delta, double x1, double x2, double twotheta, double efix,
                          UnitsConversion& p, KRTstatus& status) {
  // Signs and offsets keep what they held. The zero start index makes KRFunits_convert_sizes_ok
  // refuse the result if it is used regardless.
  const auto fail = [&](std::string_view text) {
    report(status, text);
    p.i_start = p.i_end = 0;
    p.factor = p.power = 0;
    p.class_in = p.class_out = 0;
  };
  if (KRFunits_check_params(emode, delta, x1, x2, twotheta, efix) != 0) return fail(kMsgParams);
  if (KRFunits_codes_compatible(emode, code_in, code_out) != 0) return fail(kMsgCompatible);

  UnitInfo in, out;
  // Handed in because a failed lookup leaves the sign alone, so p keeps its old one in that case.
  in.sign = p.sign_in;
  out.sign = p.sign_out;
  const std::int32_t found_in = KRFunits_code_info(code_in, emode, delta, x1, x2, twotheta, efix, in);
  const std::int32_t found_out = KRFunits_code_info(code_out, emode, delta, x1, x2, twotheta, efix, out);
  p.sign_in = in.sign;
  p.offset_in = in.offset;
  p.class_in = in.unit_class;
  p.sign_out = out.sign;
  p.offset_out = out.offset;
  p.class_out = out.unit_class;
  if (found_in != 0 || found_out != 0) return fail(kMsgValidity);

  p.i_start = 1;
  p.i_end = static_cast<std::int32_t>(x.size());
  // Equal codes need no cut, as no root or reciprocal will be taken.
  if (in.code == out.code) {
    p.factor = 1;
    p.power = 1;
    return;
  }

  const double c_in_code = in.c;  // the input code's own time exponent, before any replacement
  // Only a momentum transfer needs the geometry of the fixed wavevector.
  const QGeometry q = p.class_in != 0 || p.class_out != 0 ? q_geometry(efix, twotheta) : QGeometry{};
  // The side that is a momentum transfer is converted through the wavevector "$k".
  const auto take_wavevector = [&](UnitInfo& side, std::int32_t& sign, double& offset) {
    // The unit_class in p stays as it was, and it tells KRFunits_convert_x that the geometry step
    // is still to be done.
    UnitInfo k;
    KRFunits_code_info("$k", emode, delta, x1, x2, twotheta, efix, k);
    side.a = k.a;
    side.b = k.b;
    side.c = k.c;
    side.s = k.s;
    sign = k.sign;
    offset = k.offset;
  };

  if (p.class_in == 0) {
    // Only values on one side of the offset correspond to a positive time or energy. With efix =
    // 50 in emode 1, an energy transfer has to stay below 50, because the remaining energy is 50 -
    // x. The tolerance keeps clear of the offset itself, where negative powers would divide by
    // zero.
    if (p.sign_in > 0)
      p.i_start = KRFupper_index(x, p.offset_in + kTolerance);
    else
      p.i_end = KRFlower_index(x, p.offset_in - kTolerance);
    if (p.class_out != 0) take_wavevector(out, p.sign_out, p.offset_out);
  } else {
    const bool squared = std::abs(p.class_in) == 2;
    const double kk = squared ? q.k0sq : q.k0;
    const bool lower_branch = branch(emode, p.class_in) < 0;
    // While kc >= 0, Q has its minimum w at k = kc, and smaller values would put a negative number
    // under the root in KRFunits_convert_x. With k0 = 2 and w = 1.732 the lower branch covers Q
    // from 1.732 to 2, or Q^2 from 3 to 4.
    if (q.kc >= 0) {
      p.i_start = KRFupper_index(x, squared ? q.w2 : q.w);
      // The lower branch ends where the wavevector reaches zero.
      if (lower_branch) p.i_end = KRFlower_index(x, kk - kTolerance);
    } else if (lower_branch) {
      p.i_end = 0;  // beyond 90 degrees every k >= 0 lies above kc: no lower branch
    } else {
      // The upper branch starts at k = 0, where Q = k0.
      p.i_start = KRFupper_index(x, kk + kTolerance);
    }
    if (p.class_out == 0) take_wavevector(in, p.sign_in, p.offset_in);
  }

  if (p.class_in == 0 || p.class_out == 0) {
    if (KRFunits_power_law_factor(emode, delta, x1, x2, twotheta, efix, in.a, in.b, in.c, in.s, out.a, out.b,
                                  out.c, out.s, p.factor, p.power) != 0)
      return fail(kMsgParams);
  } else {
    p.factor = 1;
    // The classes are 1 for Q and 2 for Q^2, so the ratio is the exponent itself: 2 from "$q" to
    // "$sq", 0.5 the other way. Opposite signs mean different branches and are refused further
    // down.
    p.power = static_cast<double>(p.class_out) / p.class_in;
  }

  if (p.class_in == 0 && p.class_out != 0) {
    // Cut the input where the wavevector passes kc, keeping the side of the output's branch.
    if (q.kc >= 0) {
      // The output side is "$k" by now, so this is the inverse exponent that leads from a
      // wavevector back to the input unit.
      const auto pw = KRFnearest_int32(1 / p.power);
      if (!pw) return fail(kMsgParams);
      const double cos_tt = std::cos(twotheta);
      // Solves kc = factor * u^power for u, using squares so that the sign of the cosine drops
      // out. For "$t" the power is -1 and the result is offset + factor / kc, the time at which
      // the wavevector equals kc.
      const double xc = p.offset_in + p.sign_in * std::sqrt(ipow(efix * (cos_tt * cos_tt) /
                                                                      (kEnergyPerK2 * (p.factor * p.factor)),
                                                                  *pw));
      // Tells on which side of xc the wanted branch lies. For "$t" the sign and exponent are both
      // 1 and k falls with time, so the lower branch gives g = -1 and keeps the later times by
      // raising i_start. The upper branch gives g = 1 and keeps the earlier ones.
      const double g = branch(emode, p.class_out) * p.sign_in * c_in_code;
      if (g >= 0)
        p.i_end = std::min(p.i_end, KRFlower_index(x, xc));
      else
        p.i_start = std::max(p.i_start, KRFupper_index(x, xc));
    } else if (branch(emode, p.class_out) < 0) {
      p.i_end = 0;
    }
  } else if (p.class_in != 0 && p.class_out != 0 && (p.class_in > 0) != (p.class_out > 0)) {
    return fail(kMsgExclusive);
  }

  // At least two boundaries, that is one bin, must be left. The branches that set i_end to 0 rely
  // on this test for their refusal.
  if (p.i_start >= p.i_end) return fail(kUnitsInvalidRange);
}

bool KRFunits_identity(const UnitsConversion& p, Index n_in) {
  return p.i_start == 1 && p.i_end == n_in && p.factor == 1 && p.power == 1 && p.sign_in == p.sign_out &&
         p.class_in == p.class_out;
}

bool KRFunits_convert_sizes_ok(Index n_in, Index signal_in, Index error_in, const UnitsConversion& p, Index x_out,
                               Index signal_out, Index error_out, KRTstatus& status) {
  const Index n = p.boundaries();
  // Histogram data: each signal and error array has one element fewer than its boundaries. This
  // check must pass before the conversion, whose loops index the inputs from i_start - 1 without
  // testing again.
  if (p.i_start < 1 || p.i_end > n_in || n < 1 || signal_in != n_in - 1 || error_in != n_in - 1 || x_out != n ||
      signal_out != n - 1 || error_out != n - 1) {
    report(status, kMsgSizes);
    return false;
  }
  return true;
}

bool KRFunits_convert_x(Vec<const double> x_in, std::int32_t emode, double twotheta, double efix,
                        const UnitsConversion& p, Vec<double> x_out, KRTstatus& status) {
  const Index n = x_out.size();
  const Index first = p.i_start - 1;
  std::int32_t result = 0;
  if (p.class_in != 0 && p.class_out != 0) {
    // Both sides are momentum transfers on the same branch, so neither angle nor energy is needed:
    // 1 is the root, 4 the square and 2 a plain copy.
    const auto m = KRFnearest_int32(2 * p.power);
    const int mode = m ? *m : 0;
    if (mode == 1 || mode == 4 || mode == 2) {
      for (Index j = 0; j < n; ++j) {
        const double v = x_in[first + j];
        x_out[j] = mode == 1 ? std::sqrt(v) : mode == 4 ? v * v : v;
      }
    } else {
      result = -100;
    }
  } else if (p.class_in != 0) {
    const QGeometry q = q_geometry(efix, twotheta);
    const bool lower_branch = branch(emode, p.class_in) < 0;
    for (Index j = 0; j < n; ++j) {
      const double v = x_in[first + j];
      // Solves Q^2 = (kc - k)^2 + w^2 for the distance of k from kc. For Q the difference of
      // squares is taken as a product, which loses less precision when Q is close to w.
      const double r = std::abs(p.class_in) == 2 ? std::sqrt(v - q.w2) : std::sqrt((v + q.w) * (v - q.w));
      x_out[j] = lower_branch ? q.kc - r : q.kc + r;
    }
    // The wavevectors already sit at the front of x_out, so the start is 1 and not i_start, and
    // the law is applied in place.
    result = KRFunits_apply_power_law(x_out, 1, static_cast<std::int32_t>(n), p.factor, p.power, p.sign_in,
                                      p.offset_in, p.sign_out, p.offset_out, x_out);
  } else {
    result = KRFunits_apply_power_law(x_in, p.i_start, p.i_end, p.factor, p.power, p.sign_in, p.offset_in,
                                      p.sign_out, p.offset_out, x_out);
    // At this point x_out holds wavevectors, which the loop replaces one by one with Q or Q^2.
    if (result == 0 && p.class_out != 0) {
      const QGeometry q = q_geometry(efix, twotheta);
      const bool squared = std::abs(p.class_out) == 2;
      for (Index j = 0; j < n; ++j) {
        const double dk = q.kc - x_out[j];
        const double qsq = dk * dk + q.w2;
        x_out[j] = squared ? qsq : std::sqrt(qsq);
      }
    }
  }
  if (result == 0) return true;
  report(status, kMsgAxis);
  for (Index j = 0; j < n; ++j) x_out[j] = 0;
  return false;
}

void KRFunits_convert(Vec<const double> x_in, Vec<const double> signal_in, Vec<const double> error_in,
                      std::int32_t emode, double twotheta, double efix, bool distribution,
                      const UnitsConversion& p, Vec<double> x_out, Vec<double> signal_out, Vec<double> error_out,
                      KRTstatus& status) {
  const Index n_in = x_in.size();
  if (KRFunits_identity(p, n_in)) {
    const auto copy = [](Vec<const double> from, Vec<double> to) {
      for (Index j = 0; j < std::min(from.size(), to.size()); ++j) to[j] = from[j];
    };
    copy(x_in, x_out);
    copy(signal_in, signal_out);
    copy(error_in, error_out);
    return;
  }

  // Must precede the prefetches and loops below, which take the index range in p for granted.
  if (!KRFunits_convert_sizes_ok(n_in, signal_in.size(), error_in.size(), p, x_out.size(), signal_out.size(),
                                 error_out.size(), status))
    return;
  const Index n = p.boundaries();
  const Index first = p.i_start - 1;
  // The signal and error are read only after the boundaries are converted; asked for now, one
  // cache line in eight doubles, they arrive meanwhile.
  if (signal_in.contiguous() && error_in.contiguous())
    for (Index j = 0; j < n - 1; j += 8) {
      __builtin_prefetch(&signal_in[first + j]);
      __builtin_prefetch(&error_in[first + j]);
    }

  // On failure x_out has already been zeroed, so the bins are cleared as well and no
  // half-converted result remains.
  if (!KRFunits_convert_x(x_in, emode, twotheta, efix, p, x_out, status)) {
    for (Index j = 0; j < signal_out.size(); ++j) signal_out[j] = 0;
    for (Index j = 0; j < error_out.size(); ++j) error_out[j] = 0;
    return;
  }

  // Has to run before the reversal below, because bin j is scaled by old and new boundaries with
  // the same index.
  arith::with_sources([&](auto... a) { convert_bins(distribution, n - 1, a...); }, x_in.sub(first, n),
                      Vec<const double>(x_out), signal_in.sub(first, n - 1), error_in.sub(first, n - 1), signal_out,
                      error_out);

  // Comparing the ends is enough for boundaries that run one way. Wavelengths 1, 2, 4 become
  // energies 81.8, 20.5, 5.1; they are turned round to ascend, and the two bins change places with
  // them. There are n - 1 bins, hence the start at n - 2.
  if (x_out[0] > x_out[n - 1]) {
    for (Index j = 0, k = n - 1; j < k; ++j, --k) std::swap(x_out[j], x_out[k]);
    for (Index j = 0, k = n - 2; j < k; ++j, --k) {
      std::swap(signal_out[j], signal_out[k]);
      std::swap(error_out[j], error_out[k]);
    }
  }
}

}  // namespace vx
