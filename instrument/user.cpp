#include "instrument/user.hpp"

#include "binding/class_template.hpp"

namespace vx {

}  // namespace vx
