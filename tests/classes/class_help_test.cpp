// The help of the MATLAB-side classes, written from the class list and the rows the operation table
// is filled from: every operation is there under its class, with its arguments in order where they
// are documented.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <cctype>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "gateways/class_help.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_2d.hpp"
#include "files/data_source.hpp"
#include "gateways/class_list.hpp"
#include "gateways/operation_table.hpp"
#include "instrument/shape.hpp"
#include "kernels/units.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "textformats/detector_banks.hpp"
#include "textformats/spectra_files.hpp"

namespace vx {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Checks that the help holds the row: its name and call form on a line, then one line for each
/// documented argument, in position order, with what it must hold.
void expect_row_in(const std::string& help, std::string_view class_name, const GatewayRow& row) {
  const std::string head = "  " + std::string(class_name) + "_" + std::string(row.operation) + ":  libvemoexc('" +
                           std::string(class_name) + "', '" + std::string(row.operation) + "'";
  const std::vector<std::string> lines = lines_of(help);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind(head, 0) != 0) ++at;
  ASSERT_LT(at, lines.size()) << head << " is not in the help:\n" << help;
  if (!documented(row.arguments)) {
    EXPECT_NE(lines[at].find(", ...)"), std::string::npos) << lines[at];
    return;
  }
  // An argument's line: its position after four blanks. What its values mean follows, indented
  // under what it must hold.
  const auto argument_line = [](const std::string& line) {
    return line.size() > 4 && line.rfind("    ", 0) == 0 && std::isdigit(static_cast<unsigned char>(line[4])) != 0;
  };
  // What the operation does stands between its call line and its first argument.
  std::string does;
  while (at + 1 < lines.size() && lines[at + 1].rfind("    ", 0) == 0 && !argument_line(lines[at + 1]))
    does += (does.empty() ? "" : " ") + lines[++at].substr(4);
  EXPECT_EQ(does, std::string(row.does)) << head;
  for (const ArgumentDoc& doc : row.arguments) {
    ++at;
    ASSERT_LT(at, lines.size()) << head;
    const std::string position = "    " + std::to_string(doc.position) + " ";
    EXPECT_EQ(lines[at].rfind(position, 0), 0u) << head << ": " << lines[at];
    EXPECT_NE(lines[at].find(std::string(doc.holds)), std::string::npos) << head << ": " << lines[at];
    std::string means;
    while (at + 1 < lines.size() && lines[at + 1].rfind("      ", 0) == 0 && !argument_line(lines[at + 1]))
    {
      ++at;
      means += (means.empty() ? "" : " ") + lines[at].substr(lines[at].find_first_not_of(' '));
    }
    EXPECT_EQ(means, std::string(doc.means)) << head << " argument " << doc.position;
  }
  if (at + 1 < lines.size()) {
    EXPECT_FALSE(argument_line(lines[at + 1])) << head << ": a line too many";
  }
}

TEST(ClassHelp, EveryRowOfEveryClassIsInItsClassHelp) {
  std::size_t rows = 0;
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    const std::string help = class_help<C>();
    EXPECT_EQ(help.rfind(std::string(C::class_name) + "  " + std::string(class_purpose(C::class_name)) + "\n", 0), 0u)
        << help;
    for (const GatewayRow& row : class_rows<C>()) {
      expect_row_in(help, C::class_name, row);
      ++rows;
    }
  });
  const std::string contents = contents_help();
  for (const GatewayRow& row : utility_rows()) {
    expect_row_in(contents, kUtilityName, row);
    ++rows;
  }
  EXPECT_GT(rows, 400u);
}

TEST(ClassHelp, DocumentedRowsNameTheirArgumentsByRole) {
  static constexpr std::array docs{ArgumentDoc{1, "template", "an object of class KRTdatum"},
                                   ArgumentDoc{2, "x min", "a real number"}, ArgumentDoc{3, "operand", "a real number"},
                                   ArgumentDoc{4, "operand", "a real array"}};
  const GatewayRow row{"integrate", nullptr, docs};
  EXPECT_EQ(call_form("KRTdataset_1d", row),
            "libvemoexc('KRTdataset_1d', 'integrate', template, x_min, operand_3, operand_4)");
  EXPECT_EQ(operation_help("KRTdataset_1d", row),
            "  KRTdataset_1d_integrate:  libvemoexc('KRTdataset_1d', 'integrate', template, x_min, operand_3, "
            "operand_4)\n"
            "    1  template   an object of class KRTdatum\n"
            "    2  x_min      a real number\n"
            "    3  operand_3  a real number\n"
            "    4  operand_4  a real array\n");
  // A row without documentation, or with a gap in it, shows its call form alone.
  static constexpr std::array gap{ArgumentDoc{1, "template", "an object of class KRTdatum"},
                                  ArgumentDoc{3, "n", "an integer"}};
  EXPECT_EQ(operation_help("KRTdatum", GatewayRow{"exp", nullptr, gap}),
            "  KRTdatum_exp:  libvemoexc('KRTdatum', 'exp', ...)\n");
}

TEST(ClassHelp, NoLineOfWhatAnOperationDoesBeginsWithADigit) {
  // Wrapped plainly, "0;" and "1-by-n" would begin lines, which read as argument lines: the word
  // before each goes down with it.
  static constexpr std::array docs{ArgumentDoc{1, "chopper", "an object of class KRTfermi_chopper"}};
  const std::string filler(89, 'x');
  const std::string does = "Gives " + filler + " 0; then " + filler + " 1-by-n";
  const GatewayRow row = GatewayRow{"transmission", nullptr, docs}.doing(does);
  const std::string help = operation_help("KRTfermi_chopper", row);
  const std::vector<std::string> lines = lines_of(help);
  ASSERT_EQ(lines.size(), 6u) << help;
  EXPECT_EQ(lines[1], "    Gives");
  EXPECT_EQ(lines[2], "    " + filler + " 0;");
  EXPECT_EQ(lines[3], "    then");
  EXPECT_EQ(lines[4], "    " + filler + " 1-by-n");
  EXPECT_EQ(lines[5].rfind("    1  chopper", 0), 0u) << help;

  // A run of numbers goes down from the word before the first of them.
  const std::string numbers = "Gives " + std::string(80, 'y') + " at x = 0, 1, 2 the values";
  const std::vector<std::string> run =
      lines_of(operation_help("KRTfermi_chopper", GatewayRow{"transmission", nullptr, docs}.doing(numbers)));
  ASSERT_EQ(run.size(), 4u);
  EXPECT_EQ(run[1], "    Gives " + std::string(80, 'y') + " at x");
  EXPECT_EQ(run[2], "    = 0, 1, 2 the values");
}

TEST(ClassHelp, FieldsInFieldOrderWithWhatTheyHold) {
  const std::string datum = class_help<KRTdatum>();
  EXPECT_NE(datum.find(" Its fields:\n  val  real\n  err  real\n"), std::string::npos) << datum;
  const std::string fileio = class_help<KRTfileio>();
  // Each field's line, in field order, with what it holds under it.
  const std::size_t name = fileio.find("\n  file_name  text of up to 256 characters\n");
  const std::size_t id = fileio.find("\n  file_id    1-by-15000 int32\n");
  const std::size_t mode = fileio.find("\n  mode       int32\n");
  EXPECT_TRUE(name < id && id < mode && mode != std::string::npos) << fileio;
  const std::string axis = class_help<KRTdataset_1d>();
  EXPECT_NE(axis.find("  x_axis          KRTaxis object\n"), std::string::npos) << axis;
}

/// What the help says a field holds: the rest of the field's line in the list of fields.
std::string field_says(const std::string& help, std::string_view field) {
  const std::size_t fields = help.find(" Its fields:\n");
  const std::size_t at = fields == std::string::npos ? fields : help.find("\n  " + std::string(field) + " ", fields);
  if (at == std::string::npos) return "(no line of " + std::string(field) + ")";
  const std::size_t start = help.find_first_not_of(' ', at + 3 + field.size());
  return help.substr(start, help.find('\n', start) - start);
}

/// The text with every run of blanks and line breaks made one blank, so that wrapped words are found.
std::string one_line(const std::string& text) {
  std::string one;
  for (char c : text) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank || (!one.empty() && one.back() != ' ')) one += blank ? ' ' : c;
  }
  return one;
}

/// The classes an object of C holds: of its fields, of arrays of objects, of lists of objects.
template <class M>
constexpr bool holds_objects = Record<M>;
template <class M>
  requires requires { typename M::value_type; }
constexpr bool holds_objects<M> = Record<typename M::value_type>;

template <class M>
auto held_class() {
  if constexpr (Record<M>)
    return std::type_identity<M>{};
  else
    return std::type_identity<typename M::value_type>{};
}

/// Checks that every field of C, and of every class its fields hold, says what it holds, or is marked
/// as one whose name and kind say it (and not both), and that C's help, when given, shows what it
/// says. A class held by another is walked once.
template <Record C>
void expect_every_field_said(std::set<std::string_view>& seen, const std::string& help, std::size_t& fields) {
  if (!seen.insert(C::class_name).second && help.empty()) return;
  const auto check = [&](const auto& fl) {
    using M = typename std::decay_t<decltype(fl)>::Member;
    ++fields;
    const std::string where = std::string(C::class_name) + "." + std::string(fl.name);
    EXPECT_EQ(fl.meaning.empty(), fl.self_evident) << where << ": says what it holds, or is marked evident, not both";
    if (!fl.meaning.empty() && !help.empty()) {
      EXPECT_NE(one_line(help).find(one_line(std::string(fl.meaning))), std::string::npos) << where;
    }
    if constexpr (holds_objects<M>) {
      using H = typename decltype(held_class<M>())::type;
      expect_every_field_said<H>(seen, std::string(), fields);
    }
  };
  std::apply([&](const auto&... fl) { (check(fl), ...); }, C::fields);
}

/// Checks that the help lists C's fields in order, each kind in one column, and what each field holds
/// on the lines under its own, wrapped at the column of its kind.
template <Record C>
void expect_meanings_under_their_kinds(std::size_t& meanings) {
  const std::string help = class_help<C>();
  const std::vector<std::string> lines = lines_of(help);
  std::size_t at = 0;
  while (at < lines.size() && !lines[at].ends_with(" Its fields:")) ++at;
  ASSERT_LT(at, lines.size()) << C::class_name;
  ++at;
  std::size_t kind_column = 0;
  const auto check = [&](const auto& fl) {
    const std::string name(fl.name);
    ASSERT_LT(at, lines.size()) << C::class_name << "." << name;
    const std::string& line = lines[at];
    ASSERT_EQ(line.rfind("  " + name + " ", 0), 0u) << C::class_name << "." << name << ": " << line;
    const std::size_t column = line.find_first_not_of(' ', 2 + name.size());
    if (kind_column == 0) kind_column = column;
    EXPECT_EQ(column, kind_column) << C::class_name << "." << name << ": " << line;
    std::string meaning;
    for (++at; at < lines.size() && lines[at].size() > 2 && lines[at].rfind("   ", 0) == 0; ++at) {
      EXPECT_EQ(lines[at].find_first_not_of(' '), kind_column) << C::class_name << "." << name << ": " << lines[at];
      meaning += (meaning.empty() ? "" : " ") + lines[at].substr(lines[at].find_first_not_of(' '));
    }
    EXPECT_EQ(meaning, std::string(fl.meaning)) << C::class_name << "." << name;
    if (!meaning.empty()) ++meanings;
  };
  std::apply([&](const auto&... fl) { (check(fl), ...); }, C::fields);
}

TEST(ClassHelp, WhatAFieldHoldsStandsUnderItsKind) {
  std::size_t meanings = 0;
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    expect_meanings_under_their_kinds<C>(meanings);
  });
  EXPECT_GT(meanings, 250u);  // the walk reached them all
}

TEST(ClassHelp, EveryFieldOfEveryClassSaysWhatItHolds) {
  std::set<std::string_view> seen;
  std::size_t fields = 0;
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    expect_every_field_said<C>(seen, class_help<C>(), fields);
  });
  EXPECT_GT(fields, 300u);  // the walk reached them all
}


TEST(ClassHelp, FieldsOfAFixedUnitGiveItAfterWhatTheyHold) {
  struct Case {
    std::string help;
    std::string_view field;
    std::string_view says;
  };
  const std::string chopper = class_help<KRTfermi_chopper>(), detector = class_help<KRTdetector>();
  const Case cases[] = {
      {chopper, "frequency", "real, in Hz"},
      {chopper, "period", "real, in seconds"},
      {chopper, "radius", "real, in metres"},
      {chopper, "slit_width", "real, in metres"},
      {chopper, "energy", "real, in meV"},
      {chopper, "distance", "real"},  // carried: nothing fixes its unit
      {class_help<KRTmoderator>(), "distance", "real, in metres"},
      {class_help<KRTsource>(), "frequency", "real"},
      {detector, "L2", "real row, in metres"},
      {detector, "delay_time", "real row, in microseconds"},
      {detector, "theta", "real row, in degrees"},
      {detector, "phi", "real row, in degrees"},
      {detector, "dead_time", "real row"},
      {class_help<KRTrunfile>(), "total_charge", "real, in microampere-hours"},
  };
  for (const Case& c : cases) EXPECT_EQ(field_says(c.help, c.field), c.says) << c.field;
  // A monitor is a detector row: its distance is its L2.
  EXPECT_NE(one_line(detector).find("the moderator's distance plus its L2"), std::string::npos) << detector;

  // Every unit a field list gives is in its class's help.
  std::size_t units = 0;
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    const std::string help = class_help<C>();
    const auto expect_unit = [&](const auto& f) {
      if (f.unit.empty()) return;
      ++units;
      EXPECT_TRUE(field_says(help, f.name).ends_with(", in " + std::string(f.unit))) << C::class_name << " " << f.name;
    };
    std::apply([&](const auto&... f) { (expect_unit(f), ...); }, C::fields);
  });
  EXPECT_GE(units, 12u);
}

TEST(ClassHelp, TheShapeTypesAndTheirRowsComeFromTheTableTheChecksRead) {
  const std::string help = one_line(class_help<KRTshape>());
  for (const ShapeTypeRows& t : kShapeTypes) {
    const std::string count = t.rows == 0 ? "" : std::to_string(t.rows) + (t.rows == 1 ? " row: " : " rows: ");
    const std::string line = std::to_string(t.code) + " " + std::string(t.name) + " " + count + std::string(t.layout);
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
  }
  for (const char* words : {"one column per element",
                            "A box of one element is a column, dimensions = [0.01; 0.3; 0.02]",
                            "a row [0.01 0.3 0.02] is three elements of one row each, which a box refuses",
                            "such as the -25 of a new shape"})
    EXPECT_NE(help.find(words), std::string::npos) << words << "\n" << help;
}

TEST(ClassHelp, ArgumentsOfAFixedUnitSayIt) {
  struct Case {
    std::string help;
    std::string_view operation;
    std::string_view words;
  };
  const std::string chopper = class_help<KRTfermi_chopper>(), runfile = class_help<KRTrunfile>();
  const Case cases[] = {
      {chopper, "KRTfermi_chopper_transmission:", "2 energies a real array (optional) the neutron energies in meV"},
      {chopper, "KRTfermi_chopper_variance_odd:", "the neutron energies in meV"},
      {runfile, "KRTrunfile_moncorr:", "2 ei a real number the incident energy in meV 3 dt a real number the half "
                                       "width in microseconds"},
      {runfile, "KRTrunfile_getei:", "the starting estimate of the incident energy in meV"},
      {runfile, "KRTrunfile_populate_dso:", "ei(1): the incident energy in meV"},
      {utility_help(), "KRTutility_test_regrid:",
       "9 incidence_angle a real number the fixed incidence angle, in degrees"},
      {utility_help(), "KRTutility_test_regrid:", "the angle of each column of the data matrix, in radians"},
  };
  for (const Case& c : cases) {
    const std::size_t at = c.help.find("  " + std::string(c.operation));
    ASSERT_NE(at, std::string::npos) << c.operation;
    const std::size_t end = c.help.find(":  libvemoexc(", c.help.find('\n', at));
    EXPECT_NE(one_line(c.help.substr(at, end - at)).find(c.words), std::string::npos) << c.operation << ": " << c.words;
  }
}

TEST(ClassHelp, TheClassdefCarriesItsHelpAsTheCommentBlockAfterTheClassdefLine) {
  const std::string text = matlab_classdef<KRTdatum>(class_help<KRTdatum>());
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "classdef KRTdatum");
  EXPECT_EQ(lines[1], "  % KRTdatum  " + std::string(class_purpose("KRTdatum")));
  std::size_t i = 1;
  while (i < lines.size() && lines[i].rfind("  %", 0) == 0) ++i;
  ASSERT_LT(i, lines.size());
  EXPECT_EQ(lines[i], "  properties");  // no line between ends the block early
  EXPECT_NE(text.find("  %   KRTdatum_plus:  libvemoexc('KRTdatum', 'plus'"), std::string::npos) << text;
}

TEST(ClassHelp, ContentsListsEveryClassWithItsPurposeThenTheOperationsOfNoClass) {
  const std::string contents = contents_help();
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    const std::string purpose(class_purpose(C::class_name));
    const std::size_t at = contents.find("  " + std::string(C::class_name) + " ");
    ASSERT_NE(at, std::string::npos) << C::class_name;
    EXPECT_EQ(contents.substr(contents.find_first_not_of(' ', at + 2 + C::class_name.size()), purpose.size()), purpose);
  });
  EXPECT_NE(contents.find("\n" + std::string(kUtilityName) + "  " + std::string(class_purpose(kUtilityName)) + "\n"),
            std::string::npos)
      << contents;
}

TEST(ClassHelp, TheLibraryHelpGivesTheCallConvention) {
  const std::string help = library_help();
  for (const char* part : {"libvemoexc(CLASS, OPERATION, arguments...)", "template", "int32", "a row or a column",
                           "mode 1 read, 2 or 3 read and write, 4 create, 8 create in XML form", "evalc",
                           "evalc('try, r = libvemoexc(...); catch err, end')",
                           "help Contents", "+VEMOEXC-X", "nearest integer", "a(2) = b"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST(ClassHelp, TheLibraryHelpListsTheReductionStepsInOrderWithOperationsOfTheTable) {
  const std::string help = library_help();
  std::size_t at = 0;
  std::size_t named = 0;
  for (const ReductionStep& step : reduction_steps()) {
    const std::size_t line = help.find("\n  " + std::string(step.step) + "  ", at);
    ASSERT_NE(line, std::string::npos) << step.step << " after the steps before it:\n" << help;
    at = line + 1;
    // The operations, each class named where it changes, joined as the step calls them, then its note.
    std::string calls;
    std::string_view last_class;
    for (const NamedOperation& op : step.operations) {
      if (op.operation.empty()) break;
      if (!calls.empty()) calls += step.alternatives ? " or " : ", then ";
      if (op.class_name != last_class) calls += std::string(op.class_name) + " ";
      calls += std::string(op.operation);
      last_class = op.class_name;
      // In the table, with a gateway to call.
      const std::size_t slot = row_slot(op.class_name, op.operation);
      ASSERT_LT(slot, kOperationCount) << step.step << ": " << op.class_name << " " << op.operation;
      EXPECT_EQ(operation_table()[slot].name, std::string(op.class_name) + "_" + std::string(op.operation));
      EXPECT_NE(operation_table()[slot].gateway, nullptr) << op.class_name << " " << op.operation;
      ++named;
    }
    const std::string text = help.substr(at, help.find('\n', at) - at);
    const std::size_t after_padding = text.find_first_not_of(' ', 2 + step.step.size());
    ASSERT_NE(after_padding, std::string::npos) << text;
    EXPECT_EQ(text.substr(after_padding, text.find(':') - after_padding), calls) << text;
  }
  EXPECT_GE(named, 12u);
  EXPECT_NE(help.find("KRTrunfile getdetdata, then KRTutility putspe"), std::string::npos) << help;
}

TEST(ClassHelp, EveryFixedListIsInTheHelpOfItsClassFromItsTable) {
  // One word of each list, from the table the code reads.
  const std::string source = class_help<KRTdata_source>();
  for (const DatatypeKeyword& k : kDatatypeKeywords)
    EXPECT_NE(source.find(std::string(k.keyword)), std::string::npos) << k.keyword;
  EXPECT_NE(source.find("    rawfile "), std::string::npos) << source;
  EXPECT_NE(source.find("chop_inst"), std::string::npos);
  const std::string axis = class_help<KRTaxis>();
  for (const UnitLabel& u : kUnitLabels) {
    if (u.code == "$") continue;
    EXPECT_NE(axis.find("    " + std::string(u.code) + " "), std::string::npos) << u.code;
  }
  EXPECT_NE(axis.find("$w     energy transfer (meV)"), std::string::npos) << axis;
  for (const UnitEntry* e : unit_code_list(1)) EXPECT_NE(axis.find(std::string(e->code)), std::string::npos);
  const std::string options = class_help<KRToptions>();
  // The switches are the options' fields, each with the step it turns on.
  EXPECT_EQ(field_says(options, "d_rebin"), "logical") << options;
  EXPECT_EQ(field_says(options, "ei"), "logical") << options;
  EXPECT_NE(class_help<KRTinstrument>().find("direct geometry, emode 1"), std::string::npos);
  const std::string detector = class_help<KRTdetector>();
  for (std::string_view b : kBankKeywords) EXPECT_NE(detector.find(std::string(b)), std::string::npos) << b;
  EXPECT_NE(class_help<KRTfileio>().find("4 create"), std::string::npos);
}

/// The file's lines as the help shows them: each after six blanks.
std::string shown(std::string_view file) {
  std::string text;
  for (const std::string& line : lines_of(std::string(file))) text += "      " + line + "\n";
  return text;
}

TEST(ClassHelp, TheFilesAUserWritesAreLaidOutInTheHelpOfTheirClassWithAnExample) {
  const std::string map = class_help<KRTmap>(), mask = class_help<KRTmask>();
  EXPECT_NE(map.find("\n" + shown(kMapFileExample)), std::string::npos) << map;
  EXPECT_NE(mask.find("\n" + shown(kMaskFileExample)), std::string::npos) << mask;
  EXPECT_NE(class_help<KRTdetector>().find("\n" + shown(kDefinitionFileExample)), std::string::npos);
  EXPECT_NE(class_help<KRTspectra>().find("\n" + shown(kCompactSpectraExample)), std::string::npos);
  // The line rules that map and mask files share are in both.
  for (const std::string* help : {&map, &mask})
    EXPECT_NE(help->find("5 -3"), std::string::npos) << *help;
  EXPECT_NE(one_line(map).find(std::string(kMapFileReadError)), std::string::npos) << map;
  // A datatype naming such a file points to the class, and the class names the datatype.
  const std::string source = one_line(class_help<KRTdata_source>());
  std::size_t pointed = 0;
  for (const DatatypeKeyword& k : kDatatypeKeywords) {
    if (k.layout_in.empty()) continue;
    ++pointed;
    EXPECT_NE(source.find("help " + std::string(k.layout_in)), std::string::npos) << k.keyword;
    const std::string& laid_out = k.layout_in == KRTmap::class_name ? map : mask;
    EXPECT_TRUE(k.layout_in == KRTmap::class_name || k.layout_in == KRTmask::class_name) << k.layout_in;
    EXPECT_NE(laid_out.find(std::string(k.keyword)), std::string::npos) << k.keyword;
  }
  EXPECT_EQ(pointed, 6u);
}

TEST(ClassHelp, PackedValuesAndDescriptorsSayWhatTheyMean) {
  const auto help_of = [](std::string_view operation, std::string_view cls, const std::string& help) {
    const std::string head = "  " + std::string(cls) + "_" + std::string(operation) + ":";
    const std::size_t at = help.find(head);
    EXPECT_NE(at, std::string::npos) << head;
    const std::size_t end = help.find("\n  " + std::string(cls) + "_", at + 1);
    // One line, so that words the help wraps are found whole.
    std::string one;
    for (char c : help.substr(at, end == std::string::npos ? std::string::npos : end - at))
      if (!std::isspace(static_cast<unsigned char>(c)) || (!one.empty() && one.back() != ' ')) one += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    return one;
  };
  const std::string runfile = class_help<KRTrunfile>();
  const std::string dso = help_of("populate_dso", "KRTrunfile", runfile);
  for (const char* words : {"ei(2): the arrival time", "mon_info(3)", "chunk(1): workspaces read per chunk",
                            "the lower and upper x limit of the background", "help KRTdata_source",
                            "d_axis switch", "a descriptor of the new bins"})
    EXPECT_NE(dso.find(words), std::string::npos) << words << "\n" << dso;
  EXPECT_NE(help_of("diag", "KRTrunfile", runfile).find("the two vanadium runs differ"), std::string::npos);
  EXPECT_NE(help_of("rebin", "KRTdataset_1d", class_help<KRTdataset_1d>()).find("not their boundaries"),
            std::string::npos);
  EXPECT_NE(help_of("rebin_x", "KRTdataset_2d", class_help<KRTdataset_2d>()).find("logarithmic"), std::string::npos);
  EXPECT_NE(help_of("create", "KRTdataset_2d", class_help<KRTdataset_2d>()).find("must then pass the class's check"),
            std::string::npos);
  EXPECT_NE(help_of("insert", "KRTstring_list", class_help<KRTstring_list>()).find("string_list"), std::string::npos);
  const std::string utility = utility_help();
  EXPECT_NE(help_of("putspe", "KRTutility", utility).find("energy bins by detectors"), std::string::npos);
  EXPECT_NE(help_of("getspe", "KRTutility", utility).find("Gives S and ERR"), std::string::npos);
  EXPECT_NE(help_of("rebunch", "KRTdataset_1d", class_help<KRTdataset_1d>()).find("nearest integer"),
            std::string::npos);
}

TEST(ClassHelp, TheRowsOfAFamilySayWhichOperationTheyAre) {
  // The last word of a two-operand row's name, and the words its help gives it.
  const std::array<std::pair<std::string_view, std::string_view>, 5> words{
      {{"plus", " plus "}, {"minus", " minus "}, {"times", " times "}, {"divide", " divided by "},
       {"power", " raised to the power of "}}};
  std::size_t rows = 0;
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    // The self-test class's plus is its own sum, of no family.
    if constexpr (std::is_same_v<C, KRTtestclass>) return;
    for (const GatewayRow& row : class_rows<C>()) {
      const std::string_view last = row.operation.substr(row.operation.rfind('_') + 1);
      for (const auto& [op, text] : words) {
        if (last != op || row.does.empty()) continue;
        ++rows;
        for (const auto& [other, other_text] : words)
          EXPECT_EQ(row.does.find(other_text) != std::string_view::npos, other == op)
              << C::class_name << "_" << row.operation << ": " << row.does;
      }
    }
  });
  // Five operations of datum, datum array, run file, and of the four families of each dataset class.
  EXPECT_GE(rows, 5u * 11);
  EXPECT_NE(class_help<KRTdatum>().find("no valid flag is set"), std::string::npos);
  EXPECT_NE(class_help<KRTdatum_array>().find("marks it valid"), std::string::npos);
}

TEST(ClassHelp, AShortQuotedSpellingIsNeverBrokenAcrossLines) {
  // A quote left open at the end of the line where it opened closes only further on than a short
  // spelling.
  std::vector<std::string> helps{contents_help(), library_help()};
  LibraryClasses::for_each([&](auto entry) { helps.push_back(class_help<typename decltype(entry)::type::record>()); });
  std::size_t open_at_ends = 0;
  for (const std::string& help : helps) {
    const std::vector<std::string> lines = lines_of(help);
    bool inside = false;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
      const std::string& line = lines[k];
      std::size_t opened = std::string::npos;
      for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '"') {
          inside = !inside;
          opened = inside ? i : std::string::npos;
        }
      if (opened == std::string::npos) continue;
      ++open_at_ends;
      const std::string& next = lines[k + 1];
      const std::string rest =
          line.substr(opened) + " " + next.substr(std::min(next.size(), next.find_first_not_of(' ')));
      EXPECT_GT(rest.find('"', 1), 16u) << line << "\n" << next;
    }
  }
  EXPECT_GT(open_at_ends, 0u);  // long quotes are still broken
  // The spellings of a range, in the help of maps and of masks, stand whole on one line.
  for (const std::string& help : {class_help<KRTmap>(), class_help<KRTmask>()})
    for (const char* spelling : {"\"3-12\"", "\"3 - 12\"", "\"3- 12\"", "\"3 -12\"", "\"5 -3\""})
      EXPECT_NE(help.find(spelling), std::string::npos) << spelling << "\n" << help;
}

TEST(ClassHelp, EveryDivideSaysWhatADivisorOfZeroGives) {
  const std::string by_zero = "0/0 gives NaN and any other x/0 gives Inf or -Inf";
  std::size_t divides = 0;
  const auto expect_said = [&](std::string_view class_name, const GatewayRow& row) {
    const bool divide = row.operation.ends_with("divide");
    const std::string does = one_line(std::string(row.does));
    EXPECT_EQ(does.find(by_zero) != std::string::npos, divide) << class_name << "_" << row.operation << ": " << does;
    divides += divide;
  };
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    for (const GatewayRow& row : class_rows<C>()) expect_said(C::class_name, row);
  });
  // Datum, datum array and run file, and the one- and two-dimensional datasets with their plain
  // arrays and the forms along one axis.
  EXPECT_GE(divides, 10u);
}

TEST(ClassHelp, EffectiveDetectorsMomentumBranchesMediansAndSignalLayoutAreSaid) {
  const std::string detector = one_line(class_help<KRTdetector>()), axis = one_line(class_help<KRTaxis>());
  const std::string runfile = one_line(class_help<KRTrunfile>()), dataset = one_line(class_help<KRTdataset_2d>());
  const std::string xyze = "a signal laid the other way, ny by nx, is refused with \"" + std::string(kNoDataAlongX) +
                           "\" when x has neither as many values as its rows nor one more, and \"" +
                           std::string(kNoDataAlongY) + "\" when y has neither as many as its columns nor one more.";
  const std::pair<const std::string*, std::string> said[] = {
      {&detector, "members of kind 3 are never alike): then the three are worked out from the first member's "
                  "position in the geometry, its translation vector"},
      {&detector, "not copied from that member's own theta, phi and L2"},
      {&axis, "The bin that straddles the branch point falls in neither branch"},
      {&axis, "$q- and $sq- give their boundaries in descending energy transfer, so that |Q| (Q^2) ascends"},
      {&axis, "the converted signal is per unit of |Q| (Q^2 for the $sq codes)"},
      {&runfile, "the vanadium normalisation. Of an even count the median is the lower middle value, not the mean "
                 "of the two."},
      {&runfile, "(1 or 2, 0 for none). Of an even count each median is the lower middle value, not the mean of "
                 "the two."},
      {&dataset, xyze},
  };
  for (const auto& [help, words] : said) EXPECT_NE(help->find(words), std::string::npos) << words;
}

}  // namespace
}  // namespace vx
