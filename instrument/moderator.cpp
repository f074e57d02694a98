#include "instrument/moderator.hpp"

#include "binding/class_template.hpp"

namespace vx {

}  // namespace vx
