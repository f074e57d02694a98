// The operations of the instrument description classes: the standard families alone (the Fermi
// chopper's own are with the chopper).
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTuser>();
template std::span<const GatewayRow> class_rows<KRTlattice>();
template std::span<const GatewayRow> class_rows<KRTsample>();
template std::span<const GatewayRow> class_rows<KRTaperture>();
template std::span<const GatewayRow> class_rows<KRTattenuator>();
template std::span<const GatewayRow> class_rows<KRTsource>();
template std::span<const GatewayRow> class_rows<KRTmoderator>();
template std::span<const GatewayRow> class_rows<KRTchopper_instrument>();
template std::span<const GatewayRow> class_rows<KRTdiffraction_instrument>();
template std::span<const GatewayRow> class_rows<KRTinstrument>();

}  // namespace vx
