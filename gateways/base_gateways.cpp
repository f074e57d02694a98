// The operations of the classes that join only the standard families: KRTbase, KRToptions.
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTbase>();
template std::span<const GatewayRow> class_rows<KRToptions>();

}  // namespace vx
