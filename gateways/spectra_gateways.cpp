// The operations of KRTspectra: the standard ones of every class.
#include "gateways/class_rows.hpp"
#include "instrument/spectra.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTspectra>();

}  // namespace vx
