// The operations of KRTpath: editing and showing the global search paths. Each edit returns the
// whole list after the change as an array of path objects of the template's class.
#include <array>
#include <string>
#include <vector>

#include "files/search_paths.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/readers.hpp"

namespace vx {

namespace {

constexpr std::string_view kHoldsPathText = "one row of at most 256 characters";
constexpr std::string_view kHoldsDirectoryTexts =
    "a text or a cell array of texts, each text one row of at most 256 characters";
constexpr std::string_view kAnyNumber = "; any number of such arguments may follow, or none be given";
constexpr std::string_view kHoldsDirectories = kJoined<kHoldsDirectoryTexts, kAnyNumber>;

/// One text of at most 256 characters (trailing blanks aside) from a character row. Anything else is
/// refused, and so is a longer text, which cut to its field would name another path or directory.
/// `element` says which element of a cell array the text is (0: the argument itself).
bool read_path_text(const GatewayArgs& a, int k, std::string_view role, std::string_view holds, const MxArray* value,
                    std::int64_t element, Text256& text, KRTstatus& status) {
  const std::string where = element == 0 ? "it" : "element " + std::to_string(element);
  if (value == nullptr) return KRBrefuse(a, k, role, holds, where + " is not given", status);
  if (!mxIsChar(value)) return KRBrefuse(a, k, role, holds, where + " is of class " + KRBgetClassName(value), status);
  if (mxGetNumberOfElements(value) > 0 && mxGetM(value) != 1)
    return KRBrefuse(a, k, role, holds, where + " has " + std::to_string(mxGetM(value)) + " rows", status);
  std::string chars(static_cast<std::size_t>(mxGetNumberOfElements(value)), ' ');
  KRBgetString(value, chars.data(), chars.size());
  if (trimmed_length(chars) > Text256::length)
    return KRBrefuse(a, k, role, holds, where + " holds " + std::to_string(trimmed_length(chars)) + " characters", status);
  text = chars;
  return true;
}

/// The name of a path: one row of at most 256 characters; blank when it is not passed.
template <int K>
struct PathNameArg {
  static constexpr int arg = K;
  static constexpr bool optional = true;
  static constexpr std::string_view holds = kJoined<kHoldsPathText, kOptional>;
  static constexpr std::array docs{ArgumentDoc{K, "path name", holds}};
  Text256 value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    return a.arg(K) == nullptr || read_path_text(a, K, docs[0].role, kHoldsPathText, a.arg(K), 0, value, status);
  }
  void release(KRTstatus&) {}
};

/// The directories of arguments 3 onwards, each a text or a cell array of texts, in order.
struct DirectoriesArg {
  static constexpr int arg = 3;
  static constexpr bool optional = true;
  static constexpr std::array docs{ArgumentDoc{arg, "directories", kHoldsDirectories}};
  std::vector<Text256> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    for (int k = arg; k <= a.nrhs; ++k) {
      const MxArray* v = a.arg(k);
      Text256 d;
      if (!mxIsCell(v)) {
        if (!read_path_text(a, k, docs[0].role, kHoldsDirectoryTexts, v, 0, d, status)) return false;
        value.push_back(d);
        continue;
      }
      const auto n = static_cast<std::int64_t>(mxGetNumberOfElements(v));
      for (std::int64_t i = 0; i < n; ++i) {
        if (!read_path_text(a, k, docs[0].role, kHoldsDirectoryTexts, krGetCell(v, i + 1), i + 1, d, status))
          return false;
        value.push_back(d);
      }
    }
    return true;
  }
  void release(KRTstatus&) {}
};

// What each operation does; the edits share what they give.
constexpr std::string_view kGivesList =
    " Gives the whole list of search paths after the change, a path object each (none left: one path of a blank "
    "name and one blank directory, with a warning)";
constexpr std::string_view kNameNotThere = "; a name not in the list draws a warning and changes nothing.";
constexpr std::string_view kAddpathDoes =
    "Adds a search path of the name (kept in lower case: names compare without regard to case) with the "
    "directories, in order, at the end of the list; a file name \"name:::file\" is then looked for in them.";
constexpr std::string_view kNameThere = "; a name already in the list draws a warning and changes nothing.";
constexpr std::string_view kAddtoendDoes = "Puts the directories after those of the named search path, in order.";
constexpr std::string_view kAddtobegDoes = "Puts the directories before those of the named search path, in order.";
constexpr std::string_view kDelpathDoes = "Removes the named search path.";
constexpr std::string_view kDeldirDoes =
    "Removes each directory given from the named search path, wherever it stands there; a path left with no "
    "directory is removed.";
constexpr std::string_view kDirNotThere = "; a name, or a directory, not there draws a warning.";
constexpr std::string_view kAddpath = kJoined<kAddpathDoes, kGivesList, kNameThere>;
constexpr std::string_view kAddtoend = kJoined<kAddtoendDoes, kGivesList, kNameNotThere>;
constexpr std::string_view kAddtobeg = kJoined<kAddtobegDoes, kGivesList, kNameNotThere>;
constexpr std::string_view kDelpath = kJoined<kDelpathDoes, kGivesList, kNameNotThere>;
constexpr std::string_view kDeldir = kJoined<kDeldirDoes, kGivesList, kDirNotThere>;
constexpr std::string_view kShowpath =
    "Prints the named search path, its directories under it, or every path when the name is blank or not the only "
    "argument. Gives nothing.";

/// The whole list after the change, in output slot 1; no status test before, since the warnings
/// of the edits leave the list as it was.
void send_list(const GatewayArgs& a, KRTstatus& status) {
  PlainArray<KRTpath, 1> copy;
  KRFcopygpath(copy, status);
  if (copy.allocated()) KRBsendArrayToBinding<KRTpath>(a.plhs[0], a.arg(1), copy.flat(), status);
  free_plain_array(copy, status);
}

/// op(template, name, directories...): the edit on the global list, then the list.
template <void (*Edit)(std::string_view, std::span<const Text256>, KRTstatus&)>
void path_edit(const GatewayArgs& a, const MxArray*, const Text256& name, const std::vector<Text256>& directories,
               KRTstatus& status) {
  Edit(name.view(), directories, status);
  send_list(a, status);
}

/// delpath(template, name): the named path removed, then the list.
void path_delpath(const GatewayArgs& a, const MxArray*, const Text256& name, KRTstatus& status) {
  KRFdelpath(name.view(), status);
  send_list(a, status);
}

/// showpath(name): the named path, or every path when no single name is given.
void path_showpath(const GatewayArgs&, const Text256& name, KRTstatus& status) { KRFshowpath(name.view(), status); }

/// A name given with other arguments after it is not read: every path is shown.
struct ShownNameArg : PathNameArg<1> {
  bool read(const GatewayArgs& a, KRTstatus& status) { return a.nrhs != 1 || PathNameArg<1>::read(a, status); }
};

}  // namespace

template <>
struct Own<KRTpath> {
  using T = TemplateArg<KRTpath>;
  static constexpr std::array rows{
      reading<KRTpath, "addpath", path_edit<KRFaddpath>, T, PathNameArg<2>, DirectoriesArg>().doing(kAddpath),
      reading<KRTpath, "addtoend", path_edit<KRFaddtoend>, T, PathNameArg<2>, DirectoriesArg>().doing(kAddtoend),
      reading<KRTpath, "addtobeg", path_edit<KRFaddtobeg>, T, PathNameArg<2>, DirectoriesArg>().doing(kAddtobeg),
      reading<KRTpath, "showpath", path_showpath, ShownNameArg>().doing(kShowpath),
      reading<KRTpath, "delpath", path_delpath, T, PathNameArg<2>>().doing(kDelpath),
      reading<KRTpath, "deldir", path_edit<KRFdeldir>, T, PathNameArg<2>, DirectoriesArg>().doing(kDeldir),
  };
};

template std::span<const GatewayRow> class_rows<KRTpath>();

}  // namespace vx
