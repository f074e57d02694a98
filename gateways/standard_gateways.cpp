// The operations of the classes that join only the standard families.
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTbase>();
template std::span<const GatewayRow> class_rows<KRToptions>();
template std::span<const GatewayRow> class_rows<KRTdataset_3d>();
template std::span<const GatewayRow> class_rows<KRTdataset_4d>();

}  // namespace vx
