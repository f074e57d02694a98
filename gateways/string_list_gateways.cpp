// The operations of KRTstring_list and KRThistory beside the standard ones: a string list edited by
// position, a history given one more entry.
#include <array>

#include "files/string_list.hpp"
#include "gateways/class_rows.hpp"

namespace vx {

namespace {

// The arguments: the object edited is also the template of the result.
template <Record C, bool Indexed>
constexpr auto kEditDocs = [] {
  constexpr ArgumentDoc object = kTemplateDoc<C>[0];
  constexpr std::string_view text = "text";
  if constexpr (Indexed)
    return std::array{object, ArgumentDoc{2, "index", kHoldsInteger},
                      ArgumentDoc{3, text, kJoined<kHoldsText, kOptional>}};
  else
    return std::array{object, ArgumentDoc{2, text, kJoined<kHoldsText, kOptional>}};
}();

/// edit(object, [index,] text): the object is element 1 of argument 1 (a default object when it
/// holds none); an edit by position reads its index from argument 2. An argument not passed is never
/// read: a missing index is 0, which every edit by position refuses, and a missing text is blank. The
/// object goes back as it stands after the edit, unchanged when the edit refused.
template <Record C, bool Indexed, auto Edit>
void list_edit(const GatewayArgs& a, KRTstatus& status) {
  constexpr const auto& docs = kEditDocs<C, Indexed>;
  if (!KRBcheckArguments(a, 1, status) || !KRBtemplateArgument(a, status)) return;
  C object;
  std::int32_t index = 0;
  Text256 text;
  if (KRBobjectsArgument(a, 1, C::class_name, status, docs[0].role)) KRBgetObjectFromBinding(a.arg(1), object, status);
  constexpr int text_at = Indexed ? 3 : 2;
  if (Indexed && a.nrhs >= 2) KRBintegerArgument(a, 2, index, status, docs[1].role);
  if (a.nrhs >= text_at && KRBtextArgument(a, text_at, status, docs[text_at - 1].role))
    KRBgetFromBinding_c0(a.arg(text_at), " ", 1, 0, text, status);
  if (!failed(status)) {
    if constexpr (Indexed)
      Edit(object, index, text.view(), status);
    else
      Edit(object, text.view(), status);
    KRBsendObjectToBinding(a.plhs[0], a.arg(1), object, status);
  }
  KRFdestroy(object, status);
}

}  // namespace

template <>
struct Own<KRTstring_list> {
  static constexpr std::array rows{
      row<KRTstring_list, "insert", list_edit<KRTstring_list, true, KRFinsert_item_string_list>,
          kEditDocs<KRTstring_list, true>>(),
      row<KRTstring_list, "append", list_edit<KRTstring_list, false, KRFappend_string_list>,
          kEditDocs<KRTstring_list, false>>(),
      row<KRTstring_list, "replace", list_edit<KRTstring_list, true, KRFreplace_item_string_list>,
          kEditDocs<KRTstring_list, true>>(),
  };
};

template <>
struct Own<KRThistory> {
  static constexpr std::array rows{row<KRThistory, "additem", list_edit<KRThistory, false, KRFadditem_history>,
                                       kEditDocs<KRThistory, false>>()};
};

template std::span<const GatewayRow> class_rows<KRTstring_list>();
template std::span<const GatewayRow> class_rows<KRThistory>();

}  // namespace vx
