// The operations of KRTstring_list and KRThistory beside the standard ones: a string list edited by
// position, a history given one more entry.
#include <array>

#include "files/string_list.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/readers.hpp"

namespace vx {

namespace {

// The arguments: the object edited, which is also the template of the result, named for what it is.
// An argument not passed is never read: a missing index is 0, which every edit by position refuses,
// and a missing text is blank.
template <Record C>
struct EditedRole {
  static constexpr OperationName role = "string list";
};
template <>
struct EditedRole<KRThistory> {
  static constexpr OperationName role = "history";
};
template <Record C>
using Edited = TemplateObjectArg<C, 1, EditedRole<C>::role>;
using Position = Optional<IntegerArg<2, "index">>;
template <int K>
using Text = Optional<TextArg<K, "text">>;

constexpr std::string_view kInsert =
    "Inserts the text before text index (1 to count; append adds one after the last). Gives the string list; an "
    "index outside is refused and the call fails.";
constexpr std::string_view kAppend =
    "Adds the text after the last text in use (a full list grows by 5 rooms). Gives the string list.";
constexpr std::string_view kReplace =
    "Replaces text index (1 to count) by the text. Gives the string list; an index outside is refused and the call "
    "fails.";
constexpr std::string_view kAddEntry =
    "Adds the text, without its leading blanks, as the next entry (a full history grows by 5 entries). Gives the "
    "history.";

/// edit(object, [index,] text): the object goes back as it stands after the edit, unchanged when
/// the edit refused.
template <Record C, auto Edit>
void indexed_edit(const GatewayArgs& a, C& object, const std::optional<std::int32_t>& index,
                  const std::optional<Text256>& text, KRTstatus& status) {
  Edit(object, index.value_or(0), text.value_or(Text256()).view(), status);
  KRBsendObjectToBinding(a.plhs[0], a.arg(1), object, status);
}
template <Record C, auto Edit>
void edit(const GatewayArgs& a, C& object, const std::optional<Text256>& text, KRTstatus& status) {
  Edit(object, text.value_or(Text256()).view(), status);
  KRBsendObjectToBinding(a.plhs[0], a.arg(1), object, status);
}

}  // namespace

template <>
struct Own<KRTstring_list> {
  using L = KRTstring_list;
  static constexpr std::array rows{
      reading<L, "insert", indexed_edit<L, KRFinsert_item_string_list>, Edited<L>, Position, Text<3>>().doing(kInsert),
      reading<L, "append", edit<L, KRFappend_string_list>, Edited<L>, Text<2>>().doing(kAppend),
      reading<L, "replace", indexed_edit<L, KRFreplace_item_string_list>, Edited<L>, Position, Text<3>>().doing(
          kReplace),
  };
};

template <>
struct Own<KRThistory> {
  static constexpr std::array rows{reading<KRThistory, "additem", edit<KRThistory, KRFadditem_history>,
                                           Edited<KRThistory>, Text<2>>()
                                       .doing(kAddEntry)};
};

template std::span<const GatewayRow> class_rows<KRTstring_list>();
template std::span<const GatewayRow> class_rows<KRThistory>();

}  // namespace vx
