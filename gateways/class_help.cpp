#include "gateways/class_help.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "files/fileio.hpp"
#include "gateways/class_list.hpp"

namespace vx {

namespace {

/// A role as a MATLAB name: "x min" becomes x_min.
std::string role_name(const ArgumentDoc& doc) {
  std::string name;
  for (char c : doc.role) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0)
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) return "arg" + std::to_string(doc.position);
  if (std::isdigit(static_cast<unsigned char>(name[0])) != 0) name.insert(0, "arg");
  return name;
}

/// The names of a documented row's arguments; a role that several arguments share takes their
/// positions, so that the call form names each once.
std::vector<std::string> argument_names(std::span<const ArgumentDoc> arguments) {
  std::vector<std::string> names;
  for (const ArgumentDoc& doc : arguments) names.push_back(role_name(doc));
  std::vector<std::string> named = names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (std::count(names.begin(), names.end(), names[i]) > 1)
      named[i] = names[i] + "_" + std::to_string(arguments[i].position);
  return named;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string padded(std::string_view s, std::size_t width) {
  std::string r(s);
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}

std::string operations_help(std::string_view class_name, std::span<const GatewayRow> rows) {
  std::string text;
  for (const GatewayRow& row : rows) text += operation_help(class_name, row);
  return text;
}

}  // namespace

std::string call_form(std::string_view class_name, const GatewayRow& row) {
  std::string form = "libvemoexc(" + quoted(class_name) + ", " + quoted(row.operation);
  if (documented(row.arguments)) {
    for (const std::string& name : argument_names(row.arguments)) form += ", " + name;
  } else {
    form += ", ...";
  }
  return form + ")";
}

std::string operation_help(std::string_view class_name, const GatewayRow& row) {
  std::string text = "  " + std::string(class_name) + "_" + std::string(row.operation) + ":  " +
                     call_form(class_name, row) + "\n";
  if (!documented(row.arguments)) return text;
  const std::vector<std::string> names = argument_names(row.arguments);
  std::size_t width = 0;
  for (const std::string& n : names) width = std::max(width, n.size());
  const std::size_t digits = std::to_string(row.arguments.back().position).size();
  for (std::size_t i = 0; i < names.size(); ++i)
    text += "    " + padded(std::to_string(row.arguments[i].position), digits + 2) + padded(names[i], width + 2) +
            std::string(row.arguments[i].holds) + "\n";
  return text;
}

std::string class_help_text(std::string_view class_name, std::string_view fields, std::span<const GatewayRow> rows) {
  const std::string name(class_name);
  return name + "  " + std::string(class_purpose(class_name)) + "\n" +
         "\n" +
         name + "() is a new object in its default state. Its fields:\n" + std::string(fields) +
         "\n"
         "Its operations, each with its arguments in order (help libvemoexc: the call convention):\n" +
         operations_help(class_name, rows);
}

std::string utility_help() {
  const std::string name(kUtilityName);
  return name + "  " + std::string(class_purpose(kUtilityName)) + "\n" +
         "These take no object: every argument is a plain value. Each with its arguments in order:\n" +
         operations_help(kUtilityName, utility_rows());
}

std::string contents_help() {
  std::size_t width = kUtilityName.size();
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    width = std::max(width, C::class_name.size());
  });
  std::string text =
      "libvemoexc classes: help NAME gives the fields and the operations of one, help libvemoexc the call\n"
      "\n";
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    text += "  " + padded(C::class_name, width + 2) + std::string(class_purpose(C::class_name)) + "\n";
  });
  return text + "\n" + utility_help();
}

std::string library_help() {
  return
      "libvemoexc  classes for the reduction and analysis of neutron-scattering data, as one MEX file\n"
      "\n"
      "Objects of the library are Octave objects of the classes KRTrunfile, KRTdataset_2d, KRTdetector, ...\n"
      "(generated into the build folder's matlab folder). Every operation is one call of the MEX file:\n"
      "\n"
      "  r = libvemoexc(CLASS, OPERATION, arguments...)     ([a, b] = ... for several results)\n"
      "  e.g. d = libvemoexc('KRTdataset_1d', 'integrate', KRTdatum(), spectrum, 1000, 2000)\n"
      "\n"
      "The call convention:\n"
      "  - An operation that makes a new object takes a fresh object of the result's class first, as\n"
      "    the template (KRTdatum() above); the result comes back as an object of the template's class.\n"
      "      opts = libvemoexc('KRToptions', 'create', KRToptions());\n"
      "  - write, display and check take the object itself first, not a template; read takes a\n"
      "    template, then the open file and the entry name:\n"
      "      libvemoexc('KRToptions', 'write', opts, f, 'options');\n"
      "      back = libvemoexc('KRToptions', 'read', KRToptions(), f, 'options');\n"
      "  - " + std::string(kUtilityName) + " takes no object: its operations take plain values alone.\n"
      "  - Integer arrays must be int32: int32([1 2 3]). A single integer may be a double.\n"
      "  - Vectors are rows, 1-by-n.\n"
      "  - f = libvemoexc('KRTfileio', 'open', KRTfileio(), name, mode) opens a NeXus file, with\n"
      "    mode " + std::string(kFileModesText) + ";\n"
      "    f = libvemoexc('KRTfileio', 'close', f) closes it.\n"
      "  - A file name \"name:::file\" is looked for in the directories of the search path name (KRTpath).\n"
      "\n"
      "Console lines: messages show as they are raised, as \"+VEMOEXC-X, text (routine)\", where X is\n"
      "  I  information, nothing went wrong: \"matlabwrite: Field entry is NULL; ignoring\" and\n"
      "     \"sendToBinding: zero size field\" say that an array field holding nothing is not sent;\n"
      "  W  a warning: the operation goes on;\n"
      "  E  an error: the call ends in an Octave error after its messages;\n"
      "  F  a fatal error: the same.\n"
      "evalc keeps a call quiet: out = evalc('r = libvemoexc(...);') sets r and keeps the lines in out.\n"
      "\n"
      "Next: help Contents lists every class in a line, and the operations of " + std::string(kUtilityName) +
      " with their\n"
      "arguments; help KRTrunfile (or any class) gives its fields and its operations, each with its\n"
      "arguments in order.\n";
}

}  // namespace vx
