/*
 * Builds the plain-text help of the library, from the call form of one operation up to whole
 * pages: a class, the utility operations, the list of classes, the library itself. Text flows
 * upward as strings. `wrapped` breaks paragraphs into lines, `two_columns`, `items` and
 * `example_block` lay them out, the notes functions fill them from tables and message constants,
 * and the functions after the unnamed namespace join the parts into pages. The code here reads
 * constant tables and changes no shared state. The parts can simply be appended because the blocks
 * bring their own line ends, and a class's notes open with a newline that sets them off from its
 * fields.
 */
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
#include "instrument/detector_builders.hpp"
#include "instrument/instrument.hpp"
#include "instrument/spectra.hpp"
#include "instrument/shape.hpp"
#include "runfile/data_population.hpp"
#include "runfile/data_remap.hpp"
#include "runfile/runfile.hpp"
#include "kernels/units.hpp"
#include "mapping/bridge.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "mapping/spectrum_lines.hpp"
#include "textformats/detector_banks.hpp"
#include "textformats/spectra_files.hpp"

namespace vx {

namespace {

/// A role as a MATLAB name: "x min" becomes x_min.
std::string role_name(const ArgumentDoc& doc) {
  // Letters and digits are kept, and a run of other characters becomes one underscore. The test
  // for an empty name drops such a run at the start, and the loop after it drops one at the end:
  // "(x  min)" also gives x_min.
  std::string name;
  for (char c : doc.role) {
    // The cast is needed because `isalnum` is undefined for a negative `char`, which a byte
    // outside ASCII can be.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0)
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // A role without a letter or digit leaves nothing to name the argument by, so its position does:
  // arg3 for the third. This must come before the next line, which reads the first character.
  if (name.empty()) return "arg" + std::to_string(doc.position);
  // A MATLAB name cannot begin with a digit, so "2nd axis" becomes arg2nd_axis.
  if (std::isdigit(static_cast<unsigned char>(name[0])) != 0) name.insert(0, "arg");
  return name;
}

/// The names of a documented row's arguments; a role that several arguments share takes their
/// positions, so that the call form names each once.
std::vector<std::string> argument_names(std::span<const ArgumentDoc> arguments) {
  // Works in two passes, because whether a role is shared is known only when the names are all
  // there. Two arguments with the role "x axis" at positions 1 and 2 become x_axis_1 and x_axis_2,
  // while a role that stands alone keeps its plain name.
  std::vector<std::string> names;
  for (const ArgumentDoc& doc : arguments) names.push_back(role_name(doc));
  // The new names go into a copy. Were they written into `names`, the first of two equal names
  // would no longer be found when the second is counted, and the second would stay without its
  // position.
  std::vector<std::string> named = names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (std::count(names.begin(), names.end(), names[i]) > 1)
      named[i] = names[i] + "_" + std::to_string(arguments[i].position);
  return named;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// A text already as wide as `width` or wider comes back whole, never cut. Callers that want a gap
// between columns therefore add it to the width themselves, as with `width + 2`.
std::string padded(std::string_view s, std::size_t width) {
  std::string r(s);
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}

/// Where the word at the start of the text ends: at the first blank, except that a short quoted
/// spelling ("3 - 12", "5 -3") is one word, so that no line break falls inside what a user copies.
std::size_t word_end(std::string_view text) {
  // The limit on the distance from the opening quote to the closing one. A longer quotation is
  // ordinary prose and may be broken at its blanks.
  constexpr std::size_t kShortQuote = 16;
  // Without a blank this is `npos`, which `substr` takes as the whole rest and which `wrapped`
  // reads as the end of the text.
  const std::size_t blank = text.find(' ');
  const std::string_view word = text.substr(0, blank);
  // The quote opens the word, or follows its opening parenthesis.
  const std::size_t open = word.starts_with('"') ? 0 : word.starts_with("(\"") ? 1 : std::string_view::npos;
  // The first blank ends the word when it is the last word, when no quote opens it, or when the
  // quote closes within it, as in "abc" followed by a blank. Only a quotation that runs across the
  // blank goes on to the search below.
  if (blank == std::string_view::npos || open == std::string_view::npos ||
      word.find('"', open + 1) != std::string_view::npos)
    return blank;
  // For the text "3 - 12", with its quotes and a comma after them, the first blank is at 2, the
  // opening quote at 0 and the closing one at 7. The distance of 7 is within the limit, so the
  // search for a blank starts at 7 and gives 9: the comma stays with the word.
  const std::size_t close = text.find('"', open + 1);
  if (close == std::string_view::npos || close - open > kShortQuote) return blank;
  return text.find(' ', close);
}

/// The text as lines of at most `width` characters, each after `indent` blanks, broken at blanks.
/// With `digit_never_first`, a word that begins with a digit never begins a line: the word before it
/// goes down with it (the help's readers take four blanks and a digit for an argument's line).
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width = 100, bool digit_never_first = false) {
  // Fills `line` word by word and moves it to `out` when the next word does not fit. What is left
  // at the end is written after the loop, so that the result, unless it is empty, ends in a
  // newline.
  std::string out, line;
  // The room for the words, never less than 20 characters: at width 100 an indent of 4 leaves 96,
  // while an indent of 90 still gets 20 and its lines run past the width. The comparison also
  // keeps the unsigned subtraction from wrapping round.
  const std::size_t room = width > indent + 20 ? width - indent : 20;
  while (!text.empty()) {
    const std::size_t blank = word_end(text);
    const std::string_view word = text.substr(0, blank);
    // The 1 is the blank before the word. Because an empty line is never broken, a word longer
    // than the room stands whole on a line of its own, and the loop always moves on.
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      std::string carried;
      const auto digit_at = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(line[i])) != 0; };
      // For a line that ends in "x = 0, 1," with "2" as the next word, the search steps back from
      // the blank before "1," to the one before "0," and then to the one before "=", where it
      // stops. The line is cut after "x", and "= 0, 1," opens the next line, ahead of "2".
      if (digit_never_first && !word.empty() && std::isdigit(static_cast<unsigned char>(word.front())) != 0) {
        // Back to a word that begins with no digit: "x = 0, 1, 2" goes down from "=".
        std::size_t last = line.rfind(' ');
        while (last != std::string::npos && last > 0 && digit_at(last + 1)) last = line.rfind(' ', last - 1);
        // Without a blank to cut at, or with digits at the start of each word back to the line's
        // first blank, nothing is carried. The line then breaks where it would have anyway, and
        // the digit does begin the next one.
        if (last != std::string::npos && !digit_at(last + 1)) {
          carried = line.substr(last + 1);
          line.resize(last);
        }
      }
      // The line is written only after the words to carry have been cut from it, so they appear
      // once, at the start of the next line.
      out += std::string(indent, ' ') + line + "\n";
      line = carried;
    }
    line += (line.empty() ? "" : " ") + std::string(word);
    // Drops the word and the one blank after it. Two blanks in a row give an empty word on the
    // next turn, so that both are kept within a line.
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
  }
  // An empty text gives an empty string, not a line of blanks. `two_columns` and `items` have to
  // reckon with this when they cut characters from the front of the result.
  if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
  return out;
}

/// What an operation does, as the lines under its call line.
std::string does_lines(std::string_view text) { return wrapped(text, 4, 100, true); }

// The operations appear in the order of their rows, so the order of a class's table is the order
// of its help.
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
  // The width has to be known before the first row is written, hence one pass over the rows to
  // measure and another to write.
  std::size_t width = 0;
  for (const auto& [left, right] : rows) width = std::max(width, left.size());
  std::string text;
  for (const auto& [left, right] : rows) {
    const std::string head = std::string(indent, ' ') + padded(left, width + 2);
    // The right column is wrapped with an indent as wide as the head. The blanks before its first
    // line are then cut off and the head stands in their place. With an indent of 4 and a widest
    // entry of 3 the head is 4 + 3 + 2 = 9 characters, and the later lines start under the tenth.
    const std::string body = wrapped(right, head.size());
    // An empty right column wraps to an empty string, and `substr` throws when it is asked to
    // start past the end; `min` keeps the start within the string.
    text += head + body.substr(std::min(body.size(), head.size()));
  }
  return text;
}

// The separator goes before each word but the first, so one word comes back bare and an empty list
// gives an empty text.
std::string joined(const std::vector<std::string>& words, std::string_view between = " ") {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : std::string(between)) + w;
  return text;
}

/// Paragraphs as items of a list: "  - " before the first line of each, four blanks before the others.
template <class Texts>
std::string items(const Texts& paragraphs) {
  std::string text;
  // `wrapped` puts four blanks before the first line. Dropping three leaves one after the dash, so
  // the text of the first line is in step with that of the others. A paragraph must not be empty:
  // `substr(3)` of an empty string throws.
  for (std::string_view p : paragraphs) text += "  -" + wrapped(p, 4).substr(3);
  return text;
}

/// A file as a user writes one, under its caption: the caption at two blanks, the file's lines as
/// they stand at six, so that they can be copied from the help.
std::string example_block(std::string_view caption, std::string_view example) {
  std::string text = wrapped("Example, " + std::string(caption) + ":", 2);
  while (!example.empty()) {
    // A last line without a newline is still written, and a newline at the very end adds no empty
    // line. The lines are not wrapped, whatever their length, since a break could change what the
    // example means as a file.
    const std::size_t end = example.find('\n');
    text += "      " + std::string(example.substr(0, end)) + "\n";
    example = end == std::string_view::npos ? std::string_view{} : example.substr(end + 1);
  }
  return text;
}

/// The datatypes under which a data source names a file whose layout the class's help gives.
std::string datatypes_laid_out_in(std::string_view class_name) {
  std::vector<std::string> keywords;
  for (const DatatypeKeyword& k : kDatatypeKeywords)
    if (k.layout_in == class_name) keywords.emplace_back(k.keyword);
  // Must come before `back()`, which is undefined on an empty vector.
  if (keywords.empty()) return {};
  // The last keyword is taken off so that "or" can stand before it: three give "a, b or c", two "a
  // or b", and one stands alone.
  const std::string last = keywords.back();
  keywords.pop_back();
  return joined(keywords, ", ") + (keywords.empty() ? "" : " or ") + last;
}

/// The heading of the layout of a text file that the class reads and a data source may name.
std::string text_file_heading(std::string_view file, std::string_view class_name) {
  // The sentence needs at least one keyword whose `layout_in` is this class, as nothing else fills
  // the place after "under".
  return "\n" + wrapped("The " + std::string(file) + ", a text file that fileread reads and that a data source names "
                       "under " + datatypes_laid_out_in(class_name) + " (help KRTdata_source):",
                       0);
}

/// A message as the help quotes it.
std::string said(std::string_view message) { return "\"" + std::string(trim(message)) + "\""; }

/// What a population and a remap refuse of a map, each refusal with its condition and its line.
std::string map_refusals() {
  // The quoted messages come from constants and follow them when they change, but the conditions
  // around them are prose and must be kept in step by hand. The array below has a fixed length of
  // 6: if an entry is removed and the length left, the last one is an empty string, on which
  // `items` throws.
  const std::string populate = " (" + std::string(kPopulateDataRoutine) + ")";
  const std::array<std::string, 6> refusals{
      "work_no, total_spec and spec_ind differ in length, total_spec holds a negative count, or the positions of "
      "a workspace's spectra, spec_ind(i) to spec_ind(i) + total_spec(i) - 1, run outside 1 to the length of "
      "spec_no: " +
          said(kMapRunsOutside) + ".",
      "total_spec does not add up to the length of spec_no: " + said(kWsBridgeTotals) + ".",
      "A population alone: the spectra of a workspace do not begin where those of the one before end (spec_ind(i + "
      "1) is not spec_ind(i) + total_spec(i)): \"" + std::string(kWorkspacesPrefix) + "i and i + 1" +
          std::string(kWorkspacesNotFollowing) + populate + "\"; a remap takes such a map.",
      "A population alone: a map of no workspace, \"" + std::string(kNoWorkspacesToRead) + populate +
          "\"; of no spectrum, \"" + std::string(kNoSpectraToRead) + populate +
          "\". A remap refuses a map of no workspace too: the dataset it would leave fails its check (a signal of "
          "no elements).",
      "A population alone: a spectrum number above the raw file's NSP1 (with period 0, above (NSP1 + 1) times "
      "NPER): " + said(kMapSpectrumAboveRaw) + "; then, where the instrument's spectra come from the raw file, a "
      "number 0, negative or above NSP1: " + said(kSpectrumOutsideRaw) + "; where they come from a spectra file "
      "(the datatypes spectra and detector), a number it does not hold: " + said(kSpectrumNotInSpectra) + ".",
      "A remap compares no number with the raw file: a map with a spectrum that is not alone in a workspace of the "
      "run (0 or a negative number among them) prints " + said(kRemapIncommensurate) +
          " and leaves the run as it was, without an error.",
  };
  return "\n" +
         wrapped("What a population (KRTrunfile populate_mon, populate_det, populate_dso) or a remap (KRTrunfile "
                 "remap) refuses of a map, the call failing with the line given. A map read from a map file has its "
                 "arrays in step, so only its numbers can be refused; one made by hand (create, then write into a "
                 "NeXus file that the data source names) can fail each of these:",
                 0) +
         items(refusals);
}

std::string map_notes() {
  // Put together here because it quotes two messages held in constants; the other paragraphs of
  // the list are constants themselves.
  const std::string errors = "A file that is no map fails the call: \"" + std::string(kMapFileNoWorkspaces) +
                             "\" for fewer than one workspace; \"" + std::string(kMapFileReadError) +
                             "\" for a file that ends before its last workspace is complete, a workspace number or "
                             "count line that does not begin with an integer, or a negative count. A workspace whose "
                             "lines hold fewer numbers than its count (a range written \"3 -12\", a list that ends "
                             "early) takes the rest from the lines after it, the next workspace's among them, so "
                             "that the file usually ends before its last workspace is complete.";
  // The array holds views, and the last one looks into the local `errors`. That is sound because
  // `items` copies the text into its result before this function returns.
  return text_file_heading("map file", KRTmap::class_name) +
         items(std::array<std::string_view, 4>{kSpectrumFileLines, kMapFileLayout, kSpectrumListRule, errors}) +
         example_block(kMapFileExampleCaption, kMapFileExample) + map_refusals();
}

// Laid out like the notes of a map file and sharing two of its paragraphs, so a change to
// `kSpectrumFileLines` or `kSpectrumListRule` shows in the help of both classes.
std::string mask_notes() {
  return text_file_heading("mask file", KRTmask::class_name) +
         items(std::array{kSpectrumFileLines, kMaskFileLayout, kSpectrumListRule}) +
         example_block(kMaskFileExampleCaption, kMaskFileExample);
}

// The heading is written out here because that of `text_file_heading` would say that fileread
// reads the file and that a data source names it, whereas this one is the input of filecreator.
std::string spectra_notes() {
  return "\nThe compact spectra mapping file that filecreator expands into the full one, a text file:\n" +
         items(kCompactSpectraRules) + example_block(kCompactSpectraExampleCaption, kCompactSpectraExample);
}

std::string datatypes_notes() {
  // The table is split in two: the keywords of the classes' own files are gathered in `own` for a
  // single sentence, as they differ only in their name, and the others get a row each.
  std::vector<std::string> own;
  std::vector<std::pair<std::string, std::string>> rows;
  for (const DatatypeKeyword& k : kDatatypeKeywords) {
    // `continue` keeps an own-file keyword out of the rows, where it would otherwise be listed a
    // second time.
    if (k.looked_up_by == detail::kOwnFile) {
      own.emplace_back(k.keyword);
      continue;
    }
    std::string what = std::string(k.path) + ". Object name: " + std::string(k.object_name) + ". Read by: " +
                       std::string(k.looked_up_by) + (k.every_item ? ", every item of the datatype" : "") + ".";
    // An empty `layout_in` means that no class's help describes the file. Where it is set, that
    // class's notes must hold the layout and an example, since this line sends the reader there.
    if (!k.layout_in.empty()) what += " Its layout and an example: help " + std::string(k.layout_in) + ".";
    rows.emplace_back(std::string(k.keyword), what);
  }
  // The entry name is used in the explanation, in the write call and in the additem call of the
  // example. They have to agree for the example to work, so all take it from one constant.
  const std::string entry(kReferenceDetectorEntry);
  return "\nThe datatypes a data source names (datatypes are compared in lower case; a datatype no routine\n"
         "looks up is kept and never read). Each item's path names:\n" +
         two_columns(rows) +
         wrapped("Each class's own file, under its short name (" + joined(own, ", ") + "): the path a " +
                     std::string(detail::kObjectFile) + "; object name " + std::string(detail::kClassEntry) +
                     ".",
                 4) +
         "\n" +
         wrapped("A reference detector file is a NeXus file that holds the KRTdetector of a whole instrument under "
                 "the entry name \"" + entry + "\". A detector item of that object name and no spectra item make "
                 "the population build the run's detector from it: a row for each detector of the mapped "
                 "spectra, matched by detector number, so its det_no must be in ascending order and hold every "
                 "number the run uses (with a spectra item, the detector is read whole from the entry). To make "
                 "one, write a detector d (from filecreator, whose rows are in ascending detector number, or "
                 "create) into a new file under that entry name, and name the file in the data source.",
                 2) +
         example_block("a reference detector file from the detector d",
                       "f = libvemoexc('KRTfileio', 'open', KRTfileio(), 'reference.nxs', " +
                           std::to_string(kFileCreate) + ");\nlibvemoexc('KRTdetector', 'write', d, f, '" + entry +
                           "');\nlibvemoexc('KRTfileio', 'close', f);\nds = libvemoexc('KRTdata_source', "
                           "'additem', ds, 'reference.nxs', 'detector', ...\n                '" +
                           entry + "');");
}

std::string unit_codes_notes() {
  // One row per code, with the units in parentheses only where there are some. "$" is left out: it
  // is the code that an axis gets when its caller gives none.
  std::vector<std::pair<std::string, std::string>> rows;
  for (const UnitLabel& u : kUnitLabels)
    if (u.code != "$")
      rows.emplace_back(std::string(u.code),
                        std::string(u.caption) + (u.units.empty() ? "" : " (" + std::string(u.units) + ")"));
  // The argument is the energy mode, 1 for direct geometry and 0 for elastic, and the codes keep
  // the order of the list that `unit_code_list` gives.
  const auto list = [](std::int32_t emode) {
    std::vector<std::string> codes;
    for (const UnitEntry* e : unit_code_list(emode)) codes.emplace_back(e->code);
    return joined(codes);
  };
  // The momentum transfers of a chopper instrument's list by the sign of their class, which picks
  // the branch: "$q, $q+, $sq and $sq+".
  const auto branch_codes = [](bool positive, std::string_view last = " and ") {
    std::vector<std::string> codes;
    // Class 0 has to be ruled out first. It is not above 0, so the comparison with `positive`
    // alone would count it among the negative classes and name codes without a branch as part of
    // the low one.
    for (const UnitEntry* e : unit_code_list(kInstrumentChopper))
      if (e->unit_class != 0 && (e->unit_class > 0) == positive) codes.emplace_back(e->code);
    // Guards `back()` below, in case the list has no code of the sign asked for.
    if (codes.empty()) return std::string();
    const std::string final_code = codes.back();
    codes.pop_back();
    return joined(codes, ", ") + (codes.empty() ? "" : std::string(last)) + final_code;
  };
  // `high` holds the codes of positive class and `low` those of negative class. The text below
  // ties each to a side of the branch point, so turning a sign round in the table would turn the
  // meaning of these sentences round too.
  const std::string high = branch_codes(true), low = branch_codes(false);
  // The branch point follows from Q^2 = ki^2 + kf^2 - 2 ki kf cos(theta), smallest at kf = ki
  // cos(theta), where the energy transfer is Ei - Ei cos(theta)^2 = Ei sin(theta)^2. Beyond 90
  // degrees the cosine is negative and no kf reaches a minimum, hence the single branch. At 9.9
  // degrees the sine is 0.172 and its square 0.0296, the 0.03 Ei quoted below.
  return "\nThe unit codes (create_code gives an axis the caption and the units of its code):\n" + two_columns(rows) +
         wrapped("A unit conversion (KRTrunfile units and unitsrebin, the axes of the populations) goes between "
                 "the codes of the instrument's list; a chopper instrument (direct geometry) "
                 "converts between " + list(1) + "; a diffraction instrument between " + list(0) + ".",
                 2) +
         "\n" +
         wrapped("The momentum-transfer codes of a chopper instrument are branches. At a scattering angle theta "
                 "below 90 degrees a detector's momentum transfer falls to its smallest, ki sin(theta), at the "
                 "energy transfer Ei sin(theta)^2 (Ei the incident energy, ki its wavevector) and rises on either "
                 "side, and each code takes one side: " +
                     high + " the energy transfers from Ei sin(theta)^2 up to Ei, " + low +
                     " those below Ei sin(theta)^2, energy gains included. Beyond 90 degrees there is one branch "
                     "only: " + low + " take every energy transfer below Ei, " + high +
                     " none. In indirect geometry (emode 2, which no kind of instrument here has) " + high +
                     " take the energy transfers above -Ef sin(theta)^2 (Ef the final energy), every one beyond 90 "
                     "degrees, and " + low + " those from -Ef up to -Ef sin(theta)^2, none beyond 90 degrees. A "
                     "diffraction instrument's $q and $sq are elastic, of no branches.",
                 2) +
         "\n" +
         wrapped("A conversion to a momentum transfer keeps, of each workspace's x, the boundaries in its branch "
                 "(at the scattering angle of the workspace's effective detector) and drops the others from the "
                 "ends without a line: at 9.9 degrees $q- keeps only the energy transfers below 0.03 Ei. A "
                 "workspace left with fewer than two boundaries fails the whole call, whatever the others hold: "
                 "\"" + std::string(kUnitsInvalidRange) + "\". So a run with detectors beyond 90 degrees "
                 "converts only to " + branch_codes(false, " or ") +
                     ", either of which keeps of each detector below 90 degrees only its energy transfers below Ei "
                     "sin(theta)^2. For the larger energy transfers, remap the run (KRTrunfile "
                     "remap) to detectors below 90 degrees that each see energy transfers above Ei sin(theta)^2, "
                     "and convert that to $q. The bin that straddles the branch point falls in neither branch: its "
                     "counts are in neither conversion. " +
                     low + " give their boundaries in descending energy transfer, so that |Q| (Q^2) ascends, "
                     "as it does in every code; the converted signal is per unit of |Q| (Q^2 for the $sq codes): "
                     "a bin's counts, its signal times its width, are those of its bin in energy transfer.",
                 2);
}

std::string options_notes() {
  return "\n  A step of the population of a run file runs only when its switch is true.\n";
}

std::string instrument_notes() {
  // The number in the left column comes from the constant, but the emode in the right one is typed
  // into the text. The heading says that the two are the same, so a new value for a constant needs
  // its text changed as well.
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
  // `kBankKeywords` and `kBankLines` are matched by index and the loop runs over the keywords, so
  // a new keyword needs its line at the same place in the other table.
  std::vector<std::pair<std::string, std::string>> banks;
  for (std::size_t i = 0; i < kBankKeywords.size(); ++i)
    banks.emplace_back(std::string(kBankKeywords[i]), std::string(kBankLines[i]));
  // With the moderator 10 m from the sample, a monitor 2 m before the sample has an L2 of -2, and
  // its flight path is 10 + (-2) = 8 m.
  return "\nThe kinds of detector (det_type):\n" + two_columns(kinds) +
         wrapped("A monitor is a row like any other: its L2 is its distance from the sample, so that its flight "
                 "path from the moderator is the moderator's distance plus its L2 (a monitor before the sample "
                 "has a negative L2).",
                 2) +
         "\nThe detector definition file that filecreator reads (its data file), a text file:\n" +
         items(kDefinitionFileRules) + "  The lines after each keyword line:\n" + two_columns(banks) +
         example_block(kDefinitionFileExampleCaption, kDefinitionFileExample);
}

std::string shape_notes() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const ShapeTypeRows& t : kShapeTypes) {
    // A type with a row count above 0 gets "1 row: " or, say, "3 rows: " before its layout. For
    // any other count the layout text stands alone.
    const std::string count = t.rows > 0 ? std::to_string(t.rows) + (t.rows == 1 ? " row: " : " rows: ") : "";
    rows.emplace_back(std::to_string(t.code) + "  " + std::string(t.name), count + std::string(t.layout));
  }
  // The box example has one row per extent: a 3 by 1 matrix is one box, while the same numbers as
  // a 1 by 3 matrix are three columns of one row and so three elements.
  return "\nThe shape types (shape_type) and what each column of dimensions holds:\n" + two_columns(rows) +
         wrapped("dimensions holds one column per element, each with the rows of its type in this order (x, y and "
                 "z are the element's own axes). A box of one element is a column, dimensions = [0.01; 0.3; "
                 "0.02]; a row [0.01 0.3 0.02] is three elements of one row each, which a box refuses (a row of "
                 "radii is a sphere per element). create and check refuse a column of another number of rows, "
                 "a negative extent, radius, length or thickness (NaN passes) and a type not in this list, such "
                 "as the " + std::to_string(kShapeUnset) + " of a new shape.",
                 2);
}

// Where a dataset's values stand: signal(i, j) is x bin i of y value j. A data object's datasets
// say it of their workspaces with the field.
constexpr std::string_view kDataset2dLayout =
    "signal and error are nx by ny, x along the rows: one row per x bin (or x point), one column per y value, so "
    "that signal(:, j) is the spectrum of y value j.";

// Most steps name operations of this one class; `run_op` below spares the table from repeating it.
constexpr std::string_view kRun = KRTrunfile::class_name;
constexpr NamedOperation run_op(std::string_view operation) { return {kRun, operation}; }
// The order of the entries is the order in which the help prints the steps. The flag after the
// operations tells how to read them: true means that one of them is chosen, as with the three
// monitor normalisations, and false that they follow one another.
constexpr std::array kReductionSteps{
    ReductionStep{"populate from a raw file",
                  {run_op("populate_dso")},
                  false,
                  "a data source of rawfile, chop_inst, fermi_chopper and moderator; a run each of the sample (the "
                  "options' ei switch on), the white beam and the vanadium"},
    ReductionStep{"monitor normalisation",
                  {run_op("mon_norm"), run_op("peak_norm"), run_op("charge_norm")},
                  true,
                  "by a monitor's integral, its peak or the proton charge"},
    ReductionStep{"incident energy", {run_op("getei")}, false, "from the peaks of two monitors"},
    ReductionStep{"energy transfer",
                  {run_op("unitsrebin"), run_op("corr")},
                  false,
                  "to an axis of '$w' and new bins, then the efficiency correction"},
    ReductionStep{"diagnosis of the white beam",
                  {run_op("integrate_x_det"), run_op("diag")},
                  false,
                  "the sample and the white beam integrated, the white beam as diag's vanadium run; diag gives a "
                  "mask of the bad spectra"},
    ReductionStep{"remapping", {run_op("remap")}, false,
                  "a data source of a map file (detmapfile) and of the bad spectra as a mask file (detmaskfile)"},
    ReductionStep{"white-beam normalisation", {run_op("solid")}, false,
                  "by the integrated white beam, with the data source of the remap"},
    ReductionStep{"vanadium normalisation",
                  {run_op("integrate_x_det"), run_op("monovan"), run_op("absolute_norm")},
                  false,
                  "the vanadium run integrated, its median integral, the run divided by it"},
    ReductionStep{"spe file",
                  {run_op("getdetdata"), NamedOperation{kUtilityName, "putspe"}},
                  false,
                  "the detector dataset d, then putspe(file, d.signal, d.error, d.x)"},
};

/// The steps, each with its operations as "KRTrunfile unitsrebin, then corr".
std::string reduction_notes() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const ReductionStep& s : kReductionSteps) {
    // Joins the operations of a step. A class is named only where it differs from the one before:
    // the last step names KRTrunfile before getdetdata and then the utility name before putspe,
    // while "KRTrunfile integrate_x_det, then diag" names its class once.
    std::string calls;
    std::string_view last_class;
    for (const NamedOperation& op : s.operations) {
      // An entry with an empty operation marks the end of the operations in use, so the used ones
      // must stand first in a step.
      if (op.operation.empty()) break;
      if (!calls.empty()) calls += s.alternatives ? " or " : ", then ";
      if (op.class_name != last_class) calls += std::string(op.class_name) + " ";
      calls += std::string(op.operation);
      last_class = op.class_name;
    }
    rows.emplace_back(std::string(s.step), calls + (s.note.empty() ? "" : ": " + std::string(s.note)));
  }
  return "A reduction, in its usual order; \"KRTrunfile remap\" is libvemoexc('KRTrunfile', 'remap', ...), and\n"
         "help KRTrunfile gives each operation's arguments (the repository's matlab/demo/vemoexc_demo.m is such\n"
         "a reduction):\n" +
         two_columns(rows, 2);
}

/// A class's notes, or nothing.
std::string class_notes(std::string_view class_name) {
  // Notes are chosen by class name, and a class not listed here simply has none. Each text
  // returned opens with a newline and ends with one, which `class_help_text` relies on when it
  // puts them between the fields and the operations; notes for a new class should do the same.
  if (class_name == KRTdata_source::class_name) return datatypes_notes();
  if (class_name == KRTaxis::class_name) return unit_codes_notes();
  if (class_name == KRToptions::class_name) return options_notes();
  if (class_name == KRTinstrument::class_name) return instrument_notes();
  if (class_name == KRTdetector::class_name) return detector_notes();
  if (class_name == KRTdataset_2d::class_name) return "\n" + wrapped(kDataset2dLayout, 2);
  if (class_name == KRTmap::class_name) return map_notes();
  if (class_name == KRTmask::class_name) return mask_notes();
  if (class_name == KRTspectra::class_name) return spectra_notes();
  if (class_name == KRTshape::class_name) return shape_notes();
  return {};
}

}  // namespace

std::string call_form(std::string_view class_name, const GatewayRow& row) {
  // For the class KRTaxis, the operation create_code and the roles "template" and "code", the
  // result is libvemoexc('KRTaxis', 'create_code', template, code).
  std::string form = "libvemoexc(" + quoted(class_name) + ", " + quoted(row.operation);
  // A row without documented arguments shows "..." in their place, so that the call form does not
  // pass for a call without arguments.
  if (documented(row.arguments)) {
    for (const std::string& name : argument_names(row.arguments)) form += ", " + name;
  } else {
    form += ", ...";
  }
  return form + ")";
}

std::string operation_help(std::string_view class_name, const GatewayRow& row) {
  // The call line begins with two blanks, what the operation does with four, and an argument with
  // four and its number. The three kinds of line are told apart by these beginnings, which is why
  // `does_lines` keeps a digit from starting a line.
  std::string text = "  " + std::string(class_name) + "_" + std::string(row.operation) + ":  " +
                     call_form(class_name, row) + "\n";
  if (!row.does.empty()) text += does_lines(row.does);
  // The rest takes the last argument and reads each one's documentation, so it is only for rows
  // that have it.
  if (!documented(row.arguments)) return text;
  // The same function names the arguments in `call_form`, so a shared role has the same numbered
  // name in the call line and in the list below it.
  const std::vector<std::string> names = argument_names(row.arguments);
  std::size_t width = 0;
  for (const std::string& n : names) width = std::max(width, n.size());
  // Takes the last argument's position for the highest, so the arguments must be in ascending
  // order for the numbers to line up.
  const std::size_t digits = std::to_string(row.arguments.back().position).size();
  // The column where the kind of value begins: four blanks, the number and two blanks, the name
  // and two blanks. Five arguments with x_distribution as the longest name give 4 + 1 + 2 + 14 + 2
  // = 23.
  const std::size_t indent = 4 + digits + 2 + width + 2;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const ArgumentDoc& doc = row.arguments[i];
    text += "    " + padded(std::to_string(doc.position), digits + 2) + padded(names[i], width + 2) +
            std::string(doc.holds) + "\n";
    // Digits may begin a line here: the indent is deeper than four, so such a line cannot be taken
    // for the start of an argument.
    if (!doc.means.empty()) text += wrapped(doc.means, indent);
  }
  return text;
}

/// A field per line, its name and kind, with what it holds under its kind.
std::string fields_help(std::span<const FieldHelp> fields) {
  std::size_t width = 0;
  for (const FieldHelp& f : fields) width = std::max(width, f.name.size());
  std::string text;
  for (const FieldHelp& f : fields) {
    text += "  " + padded(f.name, width + 2) + f.kind + "\n";
    // The indent is the two blanks before the name, the widest name and the gap of two, so the
    // meaning starts right under the kind.
    if (!f.meaning.empty()) text += wrapped(f.meaning, 2 + width + 2);
  }
  return text;
}

std::string class_help_text(std::string_view class_name, std::span<const FieldHelp> fields,
                            std::span<const GatewayRow> rows) {
  const std::string name(class_name);
  // The newline before "Its operations" follows the notes, or the last field when there are none,
  // and so leaves one empty line in either case.
  return name + "  " + std::string(class_purpose(class_name)) + "\n" +
         "\n" +
         name + "() is a new object in its default state. Its fields:\n" + fields_help(fields) +
         class_notes(class_name) + "\n"
         "Its operations, each with its arguments in order (help libvemoexc: the call convention):\n" +
         operations_help(class_name, rows);
}

std::string utility_help() {
  const std::string name(kUtilityName);
  // The page of a class without its fields and notes, since these operations have no object; the
  // rows come from `utility_rows` instead of a caller.
  return name + "  " + std::string(class_purpose(kUtilityName)) + "\n" +
         "These take no object: every argument is a plain value. Each with its arguments in order:\n" +
         operations_help(kUtilityName, utility_rows());
}

std::string contents_help() {
  std::size_t width = kUtilityName.size();
  // The classes are visited twice, first for the widest name and then to write the lines. `entry`
  // serves only for its type, from which the lambda takes the class, so a class added to
  // `LibraryClasses` appears here without a change to this code.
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
  // The utility operations are given in full, not as one line like the classes, because this page
  // is where `library_help` sends the reader for them.
  return text + "\n" + utility_help();
}

// The span looks into a constant table that lives as long as the program, so a caller may keep it.
std::span<const ReductionStep> reduction_steps() { return kReductionSteps; }

std::string library_help() {
  // Neighbouring literals are merged before any `+` is applied, so each `+` here has a std::string
  // on one side; one between two bare literals would not compile. This text does not pass through
  // `wrapped`: its line breaks are set by hand, and an inserted constant such as `kFileModesText`
  // lengthens its line by whatever it holds.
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
      "\n" + reduction_notes() + "\n"
      "Console lines: messages show as they are raised, as \"+VEMOEXC-X, text (routine)\", where X is\n"
      "  I  information, nothing went wrong: \"matlabwrite: Field entry is NULL; ignoring\" and\n"
      "     \"sendToBinding: zero size field\" say that an array field holding nothing is not sent;\n"
      "     \"Real*8 field 'width' missing\" (Integer*4, Character, Logical; \"array field missing\")\n"
      "     that a struct given to create lacks the field, which keeps its value in the template;\n"
      "  W  a warning: the operation goes on;\n"
      "  E  an error: the call ends in an Octave error after its messages, but for the lines of a write\n"
      "     over an entry that the file holds: one \"Error in KRBfileMakeGroup of <group> type <class>\"\n"
      "     for each group that is there already (98 for a new run file, 8 more for each dataset of its\n"
      "     data), after which the write goes on and the call succeeds;\n"
      "  F  a fatal error: the same.\n"
      "evalc keeps the lines, a failing call's too: out = evalc('try, r = libvemoexc(...); catch err, end');\n"
      "\n"
      "Next: help Contents lists every class in a line, and the operations of " + std::string(kUtilityName) +
      " with their\n"
      "arguments; help KRTrunfile (or any class) gives its fields and its operations, each with its\n"
      "arguments in order.\n";
}

}  // namespace vx
