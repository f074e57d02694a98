// The operations of KRTtranslation: the standard families only.
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTtranslation>();

}  // namespace vx
