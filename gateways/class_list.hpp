// Every class of the library that MATLAB sees: its MATLAB-side class is written from this list.
#pragma once

#include "core/base.hpp"
#include "core/options.hpp"
#include "core/record.hpp"
#include "files/fileio.hpp"

namespace vx {

using LibraryClasses = TypeList<KRTbase, KRToptions, KRTfileio>;

}  // namespace vx
