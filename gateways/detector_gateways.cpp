// The operations of detectors: the standard families alone.
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTdetector>();

}  // namespace vx
