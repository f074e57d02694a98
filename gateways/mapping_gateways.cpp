// The operations of the mapping classes: the standard families, and for masks and maps the reading
// of their text files.
#include <array>

#include "gateways/class_rows.hpp"
#include "mapping/bridge.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "mapping/sw_bridge.hpp"
#include "mapping/workspace.hpp"
#include "mapping/ws_bridge.hpp"

namespace vx {

namespace {

template <Record C>
constexpr std::array kFilereadDocs{kTemplateDoc<C>[0],
                                   ArgumentDoc{2, "object", kAnObjectOf<C>},
                                   ArgumentDoc{3, "file name", kHoldsText}};

/// fileread(template, object, file name): the object (element 1 of argument 2; the class's
/// defaults when it holds none) filled from the text file by the class's reader, sent back as a new
/// object of the template's class; after an error an unchanged duplicate of the template.
template <Record C, auto Reader>
void gateway_fileread(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status) || !KRBtemplateArgument(a, status)) return;
  Text256 name;
  if (!KRBfileNameArgument(a, 3, name, status, true, kFilereadDocs<C>[2].role)) return;
  C object;
  if (KRBobjectsArgument(a, 2, C::class_name, status, kFilereadDocs<C>[1].role))
    KRBgetObjectFromBinding(a.arg(2), object, status);
  if (!failed(status)) Reader(object, name.trimmed(), status);
  send_result(a, object, status);
  KRFdestroy(object, status);
}

}  // namespace

template <>
struct Own<KRTmask> {
  static constexpr std::array rows{
      row<KRTmask, "fileread", gateway_fileread<KRTmask, KRFfileread_mask>, kFilereadDocs<KRTmask>>()};
};
template <>
struct Own<KRTmap> {
  static constexpr std::array rows{
      row<KRTmap, "fileread", gateway_fileread<KRTmap, KRFfileread_map>, kFilereadDocs<KRTmap>>()};
};

template std::span<const GatewayRow> class_rows<KRTmask>();
template std::span<const GatewayRow> class_rows<KRTmap>();

}  // namespace vx
