// The operations of the run-file pipeline's classes: the standard families of the data object, the
// peaks and the moments, and the run file's own.
#include "gateways/class_rows.hpp"

namespace vx {

template <>
struct Own<KRTrunfile> {
  static constexpr std::array<GatewayRow, 0> rows{};
};

template std::span<const GatewayRow> class_rows<KRTmoments>();
template std::span<const GatewayRow> class_rows<KRTpeaks>();
template std::span<const GatewayRow> class_rows<KRTdata>();
template std::span<const GatewayRow> class_rows<KRTrunfile>();

}  // namespace vx
