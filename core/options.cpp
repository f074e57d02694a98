/*
 * Answers whether a processing step runs by walking the field list of the options object, so a
 * switch's index follows from its place in that list.
 */
#include "core/options.hpp"

namespace vx {

namespace {
// The switches are the fields after the base part, in field order.
template <class O, class F>
void for_each_switch(O& o, F&& f) {
  // Starts at -1 so that the base part, first in the list, takes that number and bgrd gets 0,
  // equal to kBgrd.
  int index = -1;
  for_each_field(o, [&](std::string_view, auto& member) {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, bool>) f(index, member);
    ++index;
  });
}
}  // namespace

bool& option_switch(KRToptions& o, int which) {
  bool* found = &o.bgrd;
  for_each_switch(o, [&](int i, bool& s) {
    if (i == which) found = &s;
  });
  return *found;
}

bool option_switch(const KRToptions& o, int which) { return option_switch(const_cast<KRToptions&>(o), which); }

bool KRFpresent(const KRToptions* options, const OptionKeywords& keywords) {
  int given = 0, which = -1;
  for (int i = 0; i < kOptionSwitches; ++i)
    if (keywords[static_cast<std::size_t>(i)]) {
      ++given;
      which = i;
    }
  if (given > 1) {
    KRTstatus unused;
    KRFwrite_line("KRFpresent called with too many arguments", unused);
    return false;
  }
  // The count is tested first, so the lookup never sees which as -1.
  if (options != nullptr) return given == 1 && option_switch(*options, which);
  return given == 1;
}

}  // namespace vx
