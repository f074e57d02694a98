// Every class of the library that MATLAB sees: its MATLAB-side class is written from this list.
#pragma once

#include "core/base.hpp"
#include "core/options.hpp"
#include "core/record.hpp"

namespace vx {

using LibraryClasses = TypeList<KRTbase, KRToptions>;

}  // namespace vx
