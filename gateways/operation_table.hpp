// The operation table of the library: the 457 operations in their fixed order, each slot filled
// with the gateway that the class list registers under its name.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "binding/entry.hpp"

namespace vx {

/// Number of operations; the table has one more slot, an empty terminator.
inline constexpr std::size_t kOperationCount = 457;

/// Every operation in table order, then the terminator. Built on first use.
std::span<const Operation> operation_table();

/// Registrations that found no slot of their name, or a slot already filled (empty when sound).
std::span<const std::string> registration_faults();

}  // namespace vx
