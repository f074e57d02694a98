// The operations of KRTdata_source: looking items up by datatype, and adding, removing and
// replacing items. Each edit returns a new object (on an error, MATLAB receives none); the argument
// stays as it was.
#include <array>
#include <string>

#include "files/data_source.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/readers.hpp"

namespace vx {

namespace {

using DS = KRTdata_source;

/// The object name of an item added without one.
constexpr std::string_view kNoObjectName = "undefined";

// The arguments. The data source edited is also the template of the new one that goes back.
using Source = ObjectArg<DS, 1, "data source">;
using EditedSource = TemplateObjectArg<DS, 1, "data source", /*One=*/true>;
using Datatype = TextArg<2, "datatype">;
/// The path of an item is read whole, so that one too long for an item is refused, not cut.
using ItemPath = WholeTextArg<2, "path">;
using ItemDatatype = TextArg<3, "datatype">;
/// Read only when it is the fourth and last argument.
using ObjectName = Optional<TextArg<4, "object name">, /*WhenLast=*/true>;

// What each operation does. A new data source has no lists until additem makes them, which the
// lookups refuse.
constexpr std::string_view kNoListsYet =
    " A new KRTdata_source(), which holds no lists until additem makes them, is refused.";
constexpr std::string_view kFindpathDoes =
    "Looks up the first item of the datatype (compared in lower case, blanks at either end ignored). Gives its path "
    "(a single blank when there is none) and, as a second output, whether there is one.";
constexpr std::string_view kFindpathsDoes =
    "Looks up every item of the datatype. Gives their paths, a row of 256 characters each in item order (one blank "
    "row when there is none), and, as a second output, whether there is one.";
constexpr std::string_view kFindpath = kJoined<kFindpathDoes, kNoListsYet>;
constexpr std::string_view kFindpaths = kJoined<kFindpathsDoes, kNoListsYet>;
constexpr std::string_view kAdditem =
    "Appends an item: the path (at most 256 characters, a longer one is refused), the datatype in lower case and "
    "the object name (\"undefined\" unless it is given as the fourth and last argument). Gives the new data source; "
    "the argument stays as it was. A datatype may stand in several items: findpath takes the first, and so do the "
    "populations but where the datatypes above say that every item is read.";
constexpr std::string_view kDelitem =
    "Marks the first item of the datatype removed (its path REMOVED, its datatype and object name blank; it keeps "
    "its place and the counter stays), so that a lookup finds the next item of the datatype. Gives the new data "
    "source; a datatype that no item holds changes nothing, and a data source of no items is refused.";
constexpr std::string_view kReplaceitemDoes =
    "Gives the first item of the datatype the new path and object name (\"undefined\" unless it is given as the "
    "fourth and last argument), its datatype and place kept, or appends the item as additem does when there is "
    "none. Gives the new data source.";
constexpr std::string_view kReplaceitem = kJoined<kReplaceitemDoes, kNoListsYet>;

/// findpath(source, datatype): the path of the first item of the datatype (one blank for none) and,
/// when a second output is asked for, whether there is one. findpaths(source, datatype): the paths
/// of every item, rows of 256 characters (one blank row for none), and the flag.
template <bool Every>
void lookup(const GatewayArgs& a, const DS& source, const Text256& datatype, KRTstatus& status) {
  bool found = false;
  if constexpr (Every) {
    DataSourceList paths, object_names;
    KRFfindpaths_data_source(source, datatype.view(), paths, object_names, found, status);
    if (!found) alloc_plain_array(paths, {1}, status);
    KRBsendToBinding_c1<Text256::length>(a.plhs[0], " ", 1, 0, std::span<const Text256>(paths.flat()), status, true);
  } else {
    Text256 path, object_name;
    KRFfindpath_data_source(source, datatype.view(), path, object_name, found, status);
    KRBsendToBinding_c0(a.plhs[0], " ", 1, 0, path.view(), status);
  }
  // MATLAB gives as many output slots as were asked for, and always one.
  if (a.nlhs >= 2) KRBsendToBinding_l0(a.plhs[1], " ", 1, 0, found, status);
}

enum class Edit { add, replace };

/// additem(source, path, datatype[, object name]) and replaceitem(...): an item added without an
/// object name has "undefined".
template <Edit E>
void add_or_replace(const GatewayArgs& a, DS& source, const std::string& path, const Text256& datatype,
                    const std::optional<Text256>& object_name, KRTstatus& status) {
  const Text256 name = object_name.value_or(Text256(kNoObjectName));
  if constexpr (E == Edit::add)
    KRFadditem_data_source(source, path, datatype.view(), name.view(), status);
  else
    KRFreplaceitem_data_source(source, path, datatype.view(), name.view(), status);
  send_result(a, source, status);
}

/// delitem(source, datatype): the first item of the datatype marked removed.
void delitem(const GatewayArgs& a, DS& source, const Text256& datatype, KRTstatus& status) {
  KRFdelitem_data_source(source, datatype.view(), status);
  send_result(a, source, status);
}

}  // namespace

template <>
struct Own<KRTdata_source> {
  static constexpr std::array rows{
      reading<DS, "findpath", lookup<false>, Source, Datatype>().doing(kFindpath),
      reading<DS, "findpaths", lookup<true>, Source, Datatype>().doing(kFindpaths),
      reading<DS, "additem", add_or_replace<Edit::add>, EditedSource, ItemPath, ItemDatatype, ObjectName>().doing(
          kAdditem),
      reading<DS, "delitem", delitem, EditedSource, Datatype>().doing(kDelitem),
      reading<DS, "replaceitem", add_or_replace<Edit::replace>, EditedSource, ItemPath, ItemDatatype, ObjectName>()
          .doing(kReplaceitem),
  };
};

template std::span<const GatewayRow> class_rows<KRTdata_source>();

}  // namespace vx
