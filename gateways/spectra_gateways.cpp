// The operations of the spectra table: the standard families alone.
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTspectra>();

}  // namespace vx
