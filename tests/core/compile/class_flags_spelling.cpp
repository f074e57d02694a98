// Compiled, not run: a class's flags record builds when every flag is one of the known ones, and a
// misspelt flag stops the build (the tests compile this file with and without VX_MISSPELT).
#include "core/record.hpp"

namespace vx {

struct KRTspelt {
#ifdef VX_MISSPELT
  static constexpr ClassFlags flags{.reference_checked_first = true, .lists_in_plac = true};
#else
  static constexpr ClassFlags flags{.reference_checked_first = true, .lists_in_place = true};
#endif
  int n = 0;
};

static_assert(class_flags<KRTspelt>().lists_in_place && !class_flags<KRTspelt>().whole_lists);
static_assert(!class_flags<int>().create_resets.has_value(), "a class without a record takes the generic road");

}  // namespace vx
