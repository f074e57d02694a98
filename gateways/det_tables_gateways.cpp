// The operations of the detector parameter tables: the standard families only.
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTdet_he3>();
template std::span<const GatewayRow> class_rows<KRTdet_solid>();

}  // namespace vx
