// The operations of KRTpath: editing and showing the global search paths. Each edit returns the
// whole list after the change as an array of path objects of the template's class.
#include <array>
#include <string>
#include <vector>

#include "files/search_paths.hpp"
#include "gateways/class_rows.hpp"

namespace vx {

namespace {

/// One text of at most 256 characters from a character row. Anything else is refused, and so is a
/// longer text, which cut to its field would name another path or directory. `where` says which
/// argument (or element of one) the text is.
bool read_text(const GatewayArgs& a, const MxArray* value, const std::string& where, std::string_view what,
               Text256& text, KRTstatus& status) {
  const auto refuse = [&](const std::string& why) {
    KRFstatus_add(status, kFacBinding, kError, 2, where + ": " + why + " (" + a.name() + ")");
    return false;
  };
  if (value == nullptr) return refuse("no " + std::string(what) + " given");
  if (!mxIsChar(value))
    return refuse("a " + std::string(what) + " must be a character array, not of class " + KRBgetClassName(value));
  if (mxGetNumberOfElements(value) > 0 && mxGetM(value) != 1)
    return refuse("a " + std::string(what) + " must be one row of characters");
  std::string chars(static_cast<std::size_t>(mxGetNumberOfElements(value)), ' ');
  KRBgetString(value, chars.data(), chars.size());
  if (trimmed_length(chars) > Text256::length)
    return refuse(std::string(what) + " longer than 256 characters");
  text = chars;
  return true;
}

// The arguments, as the refusals above name them.
constexpr std::string_view kHoldsPathText = "one row of at most 256 characters";
constexpr std::string_view kPathName = "path name";
constexpr std::string_view kDirectory = "directory";
constexpr std::string_view kHoldsDirectories =
    "a text or a cell array of texts, each text one row of at most 256 characters; any number of such arguments "
    "may follow, or none be given";
constexpr ArgumentDoc kNameDoc{2, kPathName, kJoined<kHoldsPathText, kOptional>};
constexpr std::array kEditDocs{kTemplateDoc<KRTpath>[0], kNameDoc, ArgumentDoc{3, "directories", kHoldsDirectories}};
constexpr std::array kDelpathDocs{kTemplateDoc<KRTpath>[0], kNameDoc};
constexpr std::array kShowpathDocs{ArgumentDoc{1, kPathName, kJoined<kHoldsPathText, kOptional>}};

/// The path name of argument k; blank when it was not passed.
bool read_name(const GatewayArgs& a, int k, Text256& name, KRTstatus& status) {
  if (a.arg(k) == nullptr) return true;
  return read_text(a, a.arg(k), "argument " + std::to_string(k), kPathName, name, status);
}

/// The directories of arguments 3 onwards, each a text or a cell array of texts, in order.
bool read_directories(const GatewayArgs& a, std::vector<Text256>& directories, KRTstatus& status) {
  bool ok = true;
  for (int k = 3; k <= a.nrhs; ++k) {
    const MxArray* v = a.arg(k);
    const std::string where = "argument " + std::to_string(k);
    if (!mxIsCell(v)) {
      Text256 d;
      ok = read_text(a, v, where, kDirectory, d, status) && ok;
      directories.push_back(d);
      continue;
    }
    const auto n = static_cast<std::int64_t>(mxGetNumberOfElements(v));
    for (std::int64_t i = 0; i < n; ++i) {
      Text256 d;
      ok = read_text(a, krGetCell(v, i + 1), where + " element " + std::to_string(i + 1), kDirectory, d, status) &&
           ok;
      directories.push_back(d);
    }
  }
  return ok;
}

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
void path_edit(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status) || !KRBtemplateArgument(a, status)) return;
  Text256 name;
  std::vector<Text256> directories;
  const bool named = read_name(a, 2, name, status);
  if (!read_directories(a, directories, status) || !named || failed(status)) return;
  Edit(name.view(), directories, status);
  send_list(a, status);
}

/// delpath(template, name): the named path removed, then the list.
void path_delpath(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status) || !KRBtemplateArgument(a, status)) return;
  Text256 name;
  if (!read_name(a, 2, name, status) || failed(status)) return;
  KRFdelpath(name.view(), status);
  send_list(a, status);
}

/// showpath(name): the named path, or every path when no single name is given.
void path_showpath(const GatewayArgs& a, KRTstatus& status) {
  Text256 name;
  if (a.nrhs == 1 && !read_name(a, 1, name, status)) return;
  if (!failed(status)) KRFshowpath(name.view(), status);
}

}  // namespace

template <>
struct Own<KRTpath> {
  static constexpr std::array rows{
      row<KRTpath, "addpath", path_edit<KRFaddpath>, kEditDocs>(),
      row<KRTpath, "addtoend", path_edit<KRFaddtoend>, kEditDocs>(),
      row<KRTpath, "addtobeg", path_edit<KRFaddtobeg>, kEditDocs>(),
      row<KRTpath, "showpath", path_showpath, kShowpathDocs>(),
      row<KRTpath, "delpath", path_delpath, kDelpathDocs>(),
      row<KRTpath, "deldir", path_edit<KRFdeldir>, kEditDocs>(),
  };
};

template std::span<const GatewayRow> class_rows<KRTpath>();

}  // namespace vx
