// The operations of detector-element shapes: the standard families alone.
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTshape>();

}  // namespace vx
