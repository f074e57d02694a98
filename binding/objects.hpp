// MATLAB objects of the library's classes are made by MATLAB itself: the class's constructor with
// no arguments gives a default object, and its method "extend"(object, n) an array of n objects.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/host.hpp"
#include "core/status.hpp"

namespace vx {

/// A new default MATLAB object of the class, or null (with an error in the status).
MxArray* KRBcreateClassObject(std::string_view class_name, KRTstatus& status);
/// A new MATLAB array of n objects of the class, or null (with an error in the status).
MxArray* KRBcreateClassArray(std::string_view class_name, std::int32_t n, KRTstatus& status);

}  // namespace vx
