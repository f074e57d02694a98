// The operations of KRTdata_source: looking items up by datatype, and adding, removing and
// replacing items. Each edit returns a new object (on an error, MATLAB receives none); the argument
// stays as it was.
#include <array>
#include <string>

#include "files/data_source.hpp"
#include "gateways/class_rows.hpp"

namespace vx {

namespace {

using DS = KRTdata_source;

/// The object name of an item added without one.
constexpr std::string_view kNoObjectName = "undefined";

// The arguments: the roles their refusals name and what they must hold.
constexpr ArgumentDoc kSourceDoc{1, "data source", kAnObjectOf<DS>};
constexpr std::array kDatatypeDocs{kSourceDoc, ArgumentDoc{2, "datatype", kHoldsText}};
constexpr std::array kItemDocs{kSourceDoc, ArgumentDoc{2, "path", kHoldsText}, ArgumentDoc{3, "datatype", kHoldsText},
                               ArgumentDoc{4, "object name", kJoined<kHoldsText, kOptional>}};

/// Reads element 1 of argument 1, which must hold a data source.
bool read_source(const GatewayArgs& a, DS& source, KRTstatus& status) {
  if (!KRBobjectOperand(a, 1, DS::class_name, status, kSourceDoc.role)) return false;
  KRBgetObjectFromBinding(a.arg(1), source, status);
  return !failed(status);
}

/// Reads the documented text argument into 256 characters (a longer text is cut).
bool read_text(const GatewayArgs& a, const ArgumentDoc& doc, Text256& text, KRTstatus& status) {
  const int k = doc.position;
  if (!KRBtextArgument(a, k, status, doc.role)) return false;
  KRBgetFromBinding_c0(a.arg(k), " ", 1, 0, text, status);
  return !failed(status);
}

/// Reads the documented text argument whole, so that a path too long for an item is refused, not cut.
bool read_whole_text(const GatewayArgs& a, const ArgumentDoc& doc, std::string& text, KRTstatus& status) {
  const int k = doc.position;
  if (!KRBtextArgument(a, k, status, doc.role)) return false;
  text.assign(static_cast<std::size_t>(argument_count(a.arg(k))), ' ');
  KRBgetFromBinding_c0(a.arg(k), " ", 1, 0, text.data(), text.size(), status);
  return !failed(status);
}

/// findpath(source, datatype): the path of the first item of the datatype (one blank for none) and,
/// when a second output is asked for, whether there is one. findpaths(source, datatype): the paths
/// of every item, rows of 256 characters (one blank row for none), and the flag.
template <bool Every>
void lookup(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 2, status)) return;
  DS source;
  Text256 datatype;
  bool read = read_source(a, source, status);
  read = read_text(a, kDatatypeDocs[1], datatype, status) && read;
  if (read && !failed(status)) {
    bool found = false;
    if constexpr (Every) {
      DataSourceList paths, object_names;
      KRFfindpaths_data_source(source, datatype.view(), paths, object_names, found, status);
      if (!found) alloc_plain_array(paths, {1}, status);
      KRBsendToBinding_c1<Text256::length>(a.plhs[0], " ", 1, 0, std::span<const Text256>(paths.flat()), status,
                                           true);
    } else {
      Text256 path, object_name;
      KRFfindpath_data_source(source, datatype.view(), path, object_name, found, status);
      KRBsendToBinding_c0(a.plhs[0], " ", 1, 0, path.view(), status);
    }
    // MATLAB gives as many output slots as were asked for, and always one.
    if (a.nlhs >= 2) KRBsendToBinding_l0(a.plhs[1], " ", 1, 0, found, status);
  }
  KRFdestroy(source, status);
}

enum class Edit { add, replace };

/// additem(source, path, datatype[, object name]) and replaceitem(...): the object name is read
/// only when it is the fourth and last argument, else it is "undefined".
template <Edit E>
void add_or_replace(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status)) return;
  DS source;
  std::string path;
  Text256 datatype;
  Text256 object_name(kNoObjectName);
  bool read = read_source(a, source, status);
  read = read_whole_text(a, kItemDocs[1], path, status) && read;
  read = read_text(a, kItemDocs[2], datatype, status) && read;
  if (a.nrhs == 4) read = read_text(a, kItemDocs[3], object_name, status) && read;
  if (read && !failed(status)) {
    if constexpr (E == Edit::add)
      KRFadditem_data_source(source, path, datatype.view(), object_name.view(), status);
    else
      KRFreplaceitem_data_source(source, path, datatype.view(), object_name.view(), status);
    send_result(a, source, status);
  }
  KRFdestroy(source, status);
}

/// delitem(source, datatype): the first item of the datatype marked removed.
void delitem(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 2, status)) return;
  DS source;
  Text256 datatype;
  bool read = read_source(a, source, status);
  read = read_text(a, kDatatypeDocs[1], datatype, status) && read;
  if (read && !failed(status)) {
    KRFdelitem_data_source(source, datatype.view(), status);
    send_result(a, source, status);
  }
  KRFdestroy(source, status);
}

}  // namespace

template <>
struct Own<KRTdata_source> {
  static constexpr std::array rows{
      row<DS, "findpath", lookup<false>, kDatatypeDocs>(),
      row<DS, "findpaths", lookup<true>, kDatatypeDocs>(),
      row<DS, "additem", add_or_replace<Edit::add>, kItemDocs>(),
      row<DS, "delitem", delitem, kDatatypeDocs>(),
      row<DS, "replaceitem", add_or_replace<Edit::replace>, kItemDocs>(),
  };
};

template std::span<const GatewayRow> class_rows<KRTdata_source>();

}  // namespace vx
