// The computations of KRTfermi_chopper: transmission and variance, for either sense of rotation, at
// the chopper's own energy (the chopper alone) or at every energy of a real array (1 by n back).
#include "gateways/class_rows.hpp"
#include "gateways/meanings.hpp"
#include "gateways/one_object.hpp"
#include "instrument/fermi_chopper.hpp"

namespace vx {

namespace {

constexpr std::string_view kNoEmptyRow = "cannot create the 1-by-0 result (";

// What the four computations do: what each computes, for which sense of rotation, then the rest.
constexpr std::string_view kTransmission = "The chopper's transmission";
constexpr std::string_view kVariance =
    "The variance of the chopper's time width (a pure number from the slit width over the radius)";
constexpr std::string_view kPlainSense = ", for the sense of rotation that compensates the slit curvature,";
constexpr std::string_view kOddSense = ", for the opposite sense of rotation, which adds to the slit curvature,";
constexpr std::string_view kWhereAndNeeds =
    " at the chopper's own energy (gives one number) or at each energy in meV of the real array (gives a 1-by-n row, "
    "[] a 1-by-0 row); an energy of 0 or below gives 0. A chopper with a frequency or a slit width of 0, a radius of "
    "0 or below, or a negative curvature or blade width is refused: the call fails.";
template <bool Transmission, bool Plain>
inline constexpr std::string_view kComputes =
    kJoined<Transmission ? kTransmission : kVariance, Plain ? kPlainSense : kOddSense, kWhereAndNeeds>;

using Chopper = ObjectArg<KRTfermi_chopper, 1, "chopper">;
/// Energies of another class would be no energies at all; an empty double array is none given.
using Energies = Optional<Meaning<VectorArg<2, "energies", /*EmptyTaken=*/true>, means::kChopperEnergies>>;

/// op(chopper) or op(chopper, energies). The values go back even when the chopper's parameters are
/// refused (all 0); the status then ends the call in the MATLAB error.
template <ChopperKernel Kernel, bool Plain>
void chopper_computation(const GatewayArgs& a, const KRTfermi_chopper& c, const std::optional<Vec<const double>>& energies,
                         KRTstatus& status) {
  if (!energies) {
    double result = 0;
    Kernel(std::span<double>(&result, 1), c, Plain, std::span<const double>(&c.energy, 1), status);
    KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, result, status);
    return;
  }
  if (energies->empty()) {
    // The sender leaves no value for an empty array: no energies give a 1-by-0 row (the parameters
    // are checked all the same).
    Kernel({}, c, Plain, {}, status);
    const std::array<std::int32_t, 1> none{0};
    a.plhs[0] = static_cast<MxArray*>(KRBcreateNumericArray(1, none, "double"));
    if (a.plhs[0] == nullptr) add_error(status, std::string(kNoEmptyRow) + a.name() + ")", kFacBinding);
    return;
  }
  PtrArray<double, 1> result;
  KRFallocDims_ext_d1(result, static_cast<std::int32_t>(energies->size()), status);
  if (failed(status)) return;
  Kernel(result.flat(), c, Plain, span_of(*energies), status);
  KRBsendToBinding<double, 1>(a.plhs[0], " ", 1, 0, result, status);
}

template <ChopperKernel Kernel, bool Plain, OperationName Name>
constexpr GatewayRow computation() {
  // By the row's name: the addresses of functions are no constants in the sanitizers' build.
  constexpr bool transmission = holds_text(Name.view(), "transmission");
  return reading<KRTfermi_chopper, Name, chopper_computation<Kernel, Plain>, Chopper, Energies>().doing(
      kComputes<transmission, Plain>);
}

}  // namespace

template <>
struct Own<KRTfermi_chopper> {
  using C = KRTfermi_chopper;
  static constexpr std::array rows{computation<KRFtransmission_fermi_chopper, true, "transmission">(),
                                   computation<KRFtransmission_fermi_chopper, false, "transmission_odd">(),
                                   computation<KRFvariance_fermi_chopper, true, "variance">(),
                                   computation<KRFvariance_fermi_chopper, false, "variance_odd">()};
};

template std::span<const GatewayRow> class_rows<KRTfermi_chopper>();

}  // namespace vx
