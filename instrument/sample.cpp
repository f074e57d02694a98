#include "instrument/sample.hpp"

#include "binding/class_template.hpp"

namespace vx {

}  // namespace vx
