// The operations of KRTorientation: the standard families only.
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTorientation>();

}  // namespace vx
