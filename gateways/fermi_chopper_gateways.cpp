// Placeholder until the routines are written.
#include "gateways/class_rows.hpp"

namespace vx {

template <>
struct Own<KRTfermi_chopper> {
  static constexpr std::array<GatewayRow, 0> rows{};
};

template std::span<const GatewayRow> class_rows<KRTfermi_chopper>();

}  // namespace vx
