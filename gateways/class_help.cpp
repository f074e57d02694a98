#include "gateways/class_help.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/options.hpp"
#include "datasets/axis.hpp"
#include "files/data_source.hpp"
#include "files/fileio.hpp"
#include "gateways/class_list.hpp"
#include "instrument/detector.hpp"
#include "instrument/instrument.hpp"
#include "instrument/shape.hpp"
#include "runfile/runfile.hpp"
#include "kernels/units.hpp"
#include "textformats/detector_banks.hpp"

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

/// The text as lines of at most `width` characters, each after `indent` blanks, broken at blanks.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width = 100) {
  std::string out, line;
  const std::size_t room = width > indent + 20 ? width - indent : 20;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      out += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
  }
  if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
  return out;
}

std::string operations_help(std::string_view class_name, std::span<const GatewayRow> rows) {
  std::string text;
  for (const GatewayRow& row : rows) text += operation_help(class_name, row);
  return text;
}

// ---------------------------------------------------------------------------------------------
// The fixed sets of words and numbers that fields and arguments take, written from the tables the
// code reads.

/// Rows of two columns, the first as wide as its widest entry.
std::string two_columns(const std::vector<std::pair<std::string, std::string>>& rows, std::size_t indent = 4) {
  std::size_t width = 0;
  for (const auto& [left, right] : rows) width = std::max(width, left.size());
  std::string text;
  for (const auto& [left, right] : rows) {
    const std::string head = std::string(indent, ' ') + padded(left, width + 2);
    const std::string body = wrapped(right, head.size());
    text += head + body.substr(std::min(body.size(), head.size()));
  }
  return text;
}

std::string joined(const std::vector<std::string>& words, std::string_view between = " ") {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : std::string(between)) + w;
  return text;
}

std::string datatypes_notes() {
  std::vector<std::string> own;
  std::vector<std::pair<std::string, std::string>> rows;
  for (const DatatypeKeyword& k : kDatatypeKeywords) {
    if (k.looked_up_by == detail::kOwnFile) {
      own.emplace_back(k.keyword);
      continue;
    }
    std::string what = std::string(k.path) + ". Object name: " + std::string(k.object_name) + ". Read by: " +
                       std::string(k.looked_up_by) + (k.every_item ? ", every item of the datatype" : "") + ".";
    rows.emplace_back(std::string(k.keyword), what);
  }
  return "\nThe datatypes a data source names (datatypes are compared in lower case; a datatype no routine\n"
         "looks up is kept and never read). Each item's path names:\n" +
         two_columns(rows) +
         wrapped("Each class's own file, under its short name (" + joined(own, ", ") + "): the path a " +
                     std::string(detail::kObjectFile) + "; object name " + std::string(detail::kClassEntry) +
                     ".",
                 4);
}

std::string unit_codes_notes() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const UnitLabel& u : kUnitLabels)
    if (u.code != "$")
      rows.emplace_back(std::string(u.code),
                        std::string(u.caption) + (u.units.empty() ? "" : " (" + std::string(u.units) + ")"));
  const auto list = [](std::int32_t emode) {
    std::vector<std::string> codes;
    for (const UnitEntry* e : unit_code_list(emode)) codes.emplace_back(e->code);
    return joined(codes);
  };
  return "\nThe unit codes (create_code gives an axis the caption and the units of its code):\n" + two_columns(rows) +
         wrapped("A unit conversion (KRTrunfile units and unitsrebin, the axes of the populations) goes between "
                 "the codes of the instrument's list; a chopper instrument (direct geometry) "
                 "converts between " + list(1) + "; a diffraction instrument between " + list(0) + ".",
                 2);
}

/// What each switch of the options turns on, in the order of `OptionSwitch`.
constexpr std::array<std::string_view, kOptionSwitches> kSwitchSteps{
    "the background over the background range is subtracted from the detector data",
    "the monitor data are converted to the units of the monitor axis",
    "the monitor data are rebinned with the monitor rebin parameters",
    "the detector data are integrated over the integration range",
    "the detector data are converted to the units of the detector axis",
    "the detector data are rebinned with the detector rebin parameters",
    "the incident energy ei(1) is set on the instrument (populate_dso finds it from the monitor peaks when the "
    "monitor information asks for it)",
};

std::string options_notes() {
  std::vector<std::pair<std::string, std::string>> rows;
  std::size_t k = 0;
  const auto add = [&](std::string_view name) {
    if (name != "base") rows.emplace_back(std::string(name), std::string(kSwitchSteps[k++]));
  };
  std::apply([&](const auto&... f) { (add(f.name), ...); }, KRToptions::fields);
  return "\nThe switches: a step of the population of a run file runs only when its switch is true.\n" +
         two_columns(rows);
}

std::string instrument_notes() {
  const std::vector<std::pair<std::string, std::string>> rows{
      {std::to_string(kInstrumentUndecided), "no kind of instrument decided yet"},
      {std::to_string(kInstrumentDiffraction), "a diffraction instrument (di): elastic, emode 0"},
      {std::to_string(kInstrumentChopper), "a chopper instrument (ci): direct geometry, emode 1"},
  };
  return "\nThe kinds of instrument (inst_type), also the energy mode (emode) of its unit conversions:\n" +
         two_columns(rows);
}

std::string detector_notes() {
  const std::vector<std::pair<std::string, std::string>> kinds{
      {std::to_string(kDetectorNoKind), "no kind, or an effective detector whose members' kinds differ"},
      {std::to_string(kDetectorSolid), "a solid detector: a row of det_solid"},
      {std::to_string(kDetectorHe3), "a helium-3 tube: a row of det_he3"},
      {std::to_string(kDetectorNoTable), "no parameter row (every detector filled from a raw file)"},
  };
  std::vector<std::string> banks;
  for (std::string_view b : kBankKeywords) banks.emplace_back(b);
  return "\nThe kinds of detector (det_type):\n" + two_columns(kinds) +
         wrapped("A monitor is a row like any other: its L2 is its distance from the sample, so that its flight "
                 "path from the moderator is the moderator's distance plus its L2 (a monitor before the sample "
                 "has a negative L2).",
                 2) +
         wrapped("The banks a detector definition file (filecreator's data file) may describe, each under its "
                 "keyword: " + joined(banks, ", ") + ".",
                 2);
}

std::string shape_notes() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const ShapeTypeRows& t : kShapeTypes) {
    const std::string count = t.rows > 0 ? std::to_string(t.rows) + (t.rows == 1 ? " row: " : " rows: ") : "";
    rows.emplace_back(std::to_string(t.code) + "  " + std::string(t.name), count + std::string(t.layout));
  }
  return "\nThe shape types (shape_type) and what each column of dimensions holds:\n" + two_columns(rows) +
         wrapped("dimensions holds one column per element, each with the rows of its type in this order (x, y and "
                 "z are the element's own axes). A box of one element is a column, dimensions = [0.01; 0.3; "
                 "0.02]; a row [0.01 0.3 0.02] is three elements of one row each, which a box refuses (a row of "
                 "radii is a sphere per element). create and check refuse a column of another number of rows, "
                 "a negative extent, radius, length or thickness (NaN passes) and a type not in this list, such "
                 "as the " + std::to_string(kShapeUnset) + " of a new shape.",
                 2);
}

/// What the operations whose results are more than one object give back, in output order.
struct Returns {
  std::string_view class_name;
  std::string_view operation;
  std::string_view text;
};
constexpr std::array kReturns{
    Returns{kUtilityName, "getspe",
            "S and ERR, ne rows by ndet columns (energy bins by detectors), and the ne + 1 energy boundaries"},
    Returns{kUtilityName, "getslice", "the header (6 values), x, y, c, e, npix, the pixels (6 rows) and the footer lines"},
    Returns{kUtilityName, "getcut", "x, y, e, npix, the pixels (6 rows) and the footer lines"},
    Returns{KRTrunfile::class_name, "getei",
            "the incident energy in meV (0 after an error); with a second output t1, I1, I1/charge, t2, I2, "
            "I2/charge: the time of each monitor's peak in microseconds, its integral and that per total charge"},
    Returns{KRTrunfile::class_name, "diag",
            "a mask of the bad workspaces; as further outputs asked for, per bad workspace: the reason (2 zero, 3 "
            "below the absolute low limit, 4 above the absolute high limit, 5 low and 6 high against the median, 8 "
            "the two vanadium runs differ, 9 in the hard mask, 10 zero in the third run, 11 NaN), the value and "
            "its error over the median of the test that rejected it, and the vanadium run (1 or 2, 0 for none)"},
    Returns{KRTdata_source::class_name, "findpath",
            "the path of the first item of the datatype (a blank for none); a second output: whether there is one"},
    Returns{KRTdata_source::class_name, "findpaths",
            "the paths of every item of the datatype, one row each (one blank row for none); a second output: "
            "whether there is one"},
};

std::string_view returns_of(std::string_view class_name, std::string_view operation) {
  for (const Returns& r : kReturns)
    if (r.class_name == class_name && r.operation == operation) return r.text;
  return {};
}

/// A class's notes, or nothing.
std::string class_notes(std::string_view class_name) {
  if (class_name == KRTdata_source::class_name) return datatypes_notes();
  if (class_name == KRTaxis::class_name) return unit_codes_notes();
  if (class_name == KRToptions::class_name) return options_notes();
  if (class_name == KRTinstrument::class_name) return instrument_notes();
  if (class_name == KRTdetector::class_name) return detector_notes();
  if (class_name == KRTshape::class_name) return shape_notes();
  return {};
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
  if (!row.does.empty()) text += wrapped(row.does, 4);
  if (!documented(row.arguments)) return text;
  const std::vector<std::string> names = argument_names(row.arguments);
  std::size_t width = 0;
  for (const std::string& n : names) width = std::max(width, n.size());
  const std::size_t digits = std::to_string(row.arguments.back().position).size();
  const std::size_t indent = 4 + digits + 2 + width + 2;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const ArgumentDoc& doc = row.arguments[i];
    text += "    " + padded(std::to_string(doc.position), digits + 2) + padded(names[i], width + 2) +
            std::string(doc.holds) + "\n";
    if (!doc.means.empty()) text += wrapped(doc.means, indent);
  }
  if (const std::string_view r = returns_of(class_name, row.operation); !r.empty())
    text += wrapped("Gives: " + std::string(r), 4);
  return text;
}

std::string class_help_text(std::string_view class_name, std::string_view fields, std::span<const GatewayRow> rows) {
  const std::string name(class_name);
  return name + "  " + std::string(class_purpose(class_name)) + "\n" +
         "\n" +
         name + "() is a new object in its default state. Its fields:\n" + std::string(fields) +
         class_notes(class_name) + "\n"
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
      "  - Integer arrays must be int32: int32([1 2 3]). A single integer may be a double, taken to the\n"
      "    nearest integer (halves away from zero).\n"
      "  - A list of numbers may be a row or a column. In plus, minus, times, divide and power a number\n"
      "    goes with each object of the other operand, one number per object; arithmetic bin by bin\n"
      "    with a plain array is array_plus and its like.\n"
      "  - \"objects of class C\": an array of them, made by assigning elements (a(2) = b) or by\n"
      "    extend(C(), n); [a b] and repmat fail on library objects in Octave 7.\n"
      "  - f = libvemoexc('KRTfileio', 'open', KRTfileio(), name, mode) opens a NeXus file, with\n"
      "    mode " + std::string(kFileModesText) + ";\n"
      "    f = libvemoexc('KRTfileio', 'close', f) closes it.\n"
      "  - A file name \"name:::file\" is looked for in the directories of the search path name (KRTpath);\n"
      "    spe, slice and cut files are named as given.\n"
      "\n"
      "Console lines: messages show as they are raised, as \"+VEMOEXC-X, text (routine)\", where X is\n"
      "  I  information, nothing went wrong: \"matlabwrite: Field entry is NULL; ignoring\" and\n"
      "     \"sendToBinding: zero size field\" say that an array field holding nothing is not sent;\n"
      "  W  a warning: the operation goes on;\n"
      "  E  an error: the call ends in an Octave error after its messages;\n"
      "  F  a fatal error: the same.\n"
      "evalc keeps the lines, a failing call's too: out = evalc('try, r = libvemoexc(...); catch err, end');\n"
      "\n"
      "Next: help Contents lists every class in a line, and the operations of " + std::string(kUtilityName) +
      " with their\n"
      "arguments; help KRTrunfile (or any class) gives its fields and its operations, each with its\n"
      "arguments in order.\n";
}

}  // namespace vx
