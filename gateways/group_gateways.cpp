// The operations of the group trees KRTgroups and KRTgroup: create, display and check. The tree
// routines are the module's own; MATLAB does not reach them.
#include "files/groups.hpp"
#include "gateways/class_rows.hpp"

namespace vx {

template std::span<const GatewayRow> class_rows<KRTgroups>();
template std::span<const GatewayRow> class_rows<KRTgroup>();

}  // namespace vx
