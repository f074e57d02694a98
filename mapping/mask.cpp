#include "mapping/mask.hpp"

#include "binding/class_template.hpp"

namespace vx {

}  // namespace vx
