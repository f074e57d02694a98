// The names the NeXus library takes as one name of a group or an item: short enough, and no path.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vx {

/// The longest name of a group or an item that the NeXus library makes and opens again: its name
/// buffers hold NX_MAXNAMELEN characters with the closing null. A longer group would be made and
/// then never opened.
inline constexpr std::size_t kNexusNameLength = 63;
/// A name the NeXus library takes as a path, not as one name: the text it holds (`whole`: it is that
/// text) and why it is refused. It would be made elsewhere, or never opened again.
struct NexusPathName {
  std::string_view text;
  bool whole;
  std::string_view why;
};
inline constexpr std::array<NexusPathName, 3> kNexusPathNames{{
    {"/", false, "holds a '/', which parts the groups of a NeXus path"},
    {".", true, "is '.', which a NeXus path takes as the group it stands in"},
    {"..", true, "is '..', which a NeXus path takes as the group above"},
}};

/// The path name the name (trailing blanks already aside) is, or null.
constexpr const NexusPathName* KRBnexusPathName(std::string_view name) {
  for (const NexusPathName& p : kNexusPathNames)
    if (p.whole ? name == p.text : name.find(p.text) != std::string_view::npos) return &p;
  return nullptr;
}

}  // namespace vx
