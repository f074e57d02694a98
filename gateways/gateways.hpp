// Declarations of the gateway routines of every class, named as the operations they serve.
#pragma once

#include "binding/entry.hpp"

namespace vx {}  // namespace vx
