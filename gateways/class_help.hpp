// The help that Octave shows for the library: of each MATLAB-side class (its purpose, fields and
// operations with their arguments), of the classes folder with the operations of no class, and of
// the MEX file itself. Written from the class list and the rows the operation table is filled from, so
// that the help names exactly what a call can reach.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "binding/matlab_classdef.hpp"
#include "gateways/registry.hpp"

namespace vx {

/// How MATLAB calls the row's operation: "libvemoexc('KRTdataset_1d', 'integrate', template,
/// dataset, x_min, x_max)", each argument named by its role; "..." for arguments not documented.
std::string call_form(std::string_view class_name, const GatewayRow& row);

/// The operation's lines: its full name and call form, then one line per documented argument with
/// its position, role and what it must hold.
std::string operation_help(std::string_view class_name, const GatewayRow& row);

/// The help of a class from its name, its fields and its rows.
std::string class_help_text(std::string_view class_name, std::span<const FieldHelp> fields,
                            std::span<const GatewayRow> rows);

template <Record C>
std::string class_help() {
  return class_help_text(C::class_name, matlab_fields_help<C>(), class_rows<C>());
}

/// The help of the operations of no class (kUtilityName).
std::string utility_help();

/// Every class with its purpose, then the help of the operations of no class.
std::string contents_help();

/// One operation as the help names it: its class and its name.
struct NamedOperation {
  std::string_view class_name;
  std::string_view operation;
};
/// One step of a reduction: what it is, the operations that do it (called one after the other, or
/// any one of them when they are alternatives) and a note on what they take.
struct ReductionStep {
  std::string_view step;
  std::array<NamedOperation, 3> operations;  // the first few; an empty name ends them
  bool alternatives = false;
  std::string_view note{};
};
/// The steps of a reduction in their usual order, as help libvemoexc lists them.
std::span<const ReductionStep> reduction_steps();

/// The help of the MEX file: what the library is, the call form and its convention, the steps of
/// a reduction, the console lines, and where to look next.
std::string library_help();

}  // namespace vx
