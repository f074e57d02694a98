// The operations of detector geometries: the standard families alone.
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTgeometry>();

}  // namespace vx
