// The operations of the mapping classes: the standard families, and for masks and maps the reading
// of their text files.
#include <array>

#include "gateways/class_rows.hpp"
#include "gateways/readers.hpp"
#include "mapping/bridge.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "mapping/sw_bridge.hpp"
#include "mapping/workspace.hpp"
#include "mapping/ws_bridge.hpp"

namespace vx {

namespace {

/// fileread(template, object, file name): the object (element 1 of argument 2; the class's
/// defaults when it holds none) filled from the text file by the class's reader, sent back as a new
/// object of the template's class; after an error an unchanged duplicate of the template.
template <Record C, auto Reader>
void fileread(const GatewayArgs& a, const MxArray*, C& object, const Text256& name, KRTstatus& status) {
  Reader(object, name.trimmed(), status);
  send_result(a, object, status);
}
template <Record C, auto Reader>
constexpr GatewayRow fileread_row(std::string_view does) {
  return reading<C, "fileread", fileread<C, Reader>, TemplateArg<C>,
                 ObjectArg<C, 2, "object", kAnObjectOf<C>, /*One=*/false>, NameArg<3, "file name", true>>()
      .doing(does);
}

constexpr std::string_view kMaskFileread =
    "Reads the mask file (its layout is above). Gives a new mask of the template's class holding the file's "
    "spectrum numbers, ascending with repeats kept, under the entry name unknown: nothing of argument 2 is kept. A "
    "file that cannot be read fails the call.";
constexpr std::string_view kMapFileread =
    "Reads the map file (its layout is above) into the map of argument 2, which keeps its entry name. Gives it as a "
    "new object of the template's class; a file that is no map fails the call and says why.";

}  // namespace

template <>
struct Own<KRTmask> {
  static constexpr std::array rows{
      fileread_row<KRTmask, KRFfileread_mask>(kMaskFileread)};
};
template <>
struct Own<KRTmap> {
  static constexpr std::array rows{
      fileread_row<KRTmap, KRFfileread_map>(kMapFileread)};
};

template std::span<const GatewayRow> class_rows<KRTmask>();
template std::span<const GatewayRow> class_rows<KRTmap>();

}  // namespace vx
