// The operations of KRTaxis: axes from unit codes or captions, and plot labels made from axes.
#include <array>

#include "binding/field_args.hpp"
#include "datasets/axis.hpp"
#include "gateways/class_rows.hpp"

namespace vx {

namespace {

constexpr std::string_view kAxis = KRTaxis::class_name;

/// What a create operation reads after its template, in argument order.
enum class AxisFrom { code, caption, caption_units, caption_units_code };

/// The arguments of a create operation: the template (the axis the fields are given to), then the
/// caption, the units and the code it reads.
template <AxisFrom From>
struct CreateArguments {
  static constexpr bool caption = From != AxisFrom::code;
  static constexpr bool units = From == AxisFrom::caption_units || From == AxisFrom::caption_units_code;
  static constexpr bool code = From == AxisFrom::code || From == AxisFrom::caption_units_code;
  static constexpr auto docs = [] {
    std::array<ArgumentDoc, 1 + int{caption} + int{units} + int{code}> d{kTemplateDoc<KRTaxis>[0]};
    int k = 1;
    if (caption) d[k] = {k + 1, "caption", kHoldsLines}, ++k;
    if (units) d[k] = {k + 1, "units", kHoldsText}, ++k;
    if (code) d[k] = {k + 1, "code", kHoldsText};
    return d;
  }();
};

template <AxisFrom From>
void axis_create(const GatewayArgs& a, KRTstatus& status) {
  using Arguments = CreateArguments<From>;
  constexpr bool caption = Arguments::caption;
  constexpr bool units = Arguments::units;
  constexpr bool code = Arguments::code;
  const auto role = [](int k) { return Arguments::docs[static_cast<std::size_t>(k - 1)].role; };
  if (!KRBcheckArguments(a, static_cast<int>(Arguments::docs.size()), status) ||
      !KRBtemplateArgument(a, status))
    return;
  KRTaxis axis;
  TextLines lines;
  Text256 units_text;
  UnitCode code_text;
  if (KRBobjectsArgument(a, 1, kAxis, status, role(1))) KRBgetObjectFromBinding(a.arg(1), axis, status);
  int k = 2;
  if constexpr (caption) KRBgetFromBindingAlloc_c1<256>(a.arg(k++), " ", 1, 0, lines, status);
  if constexpr (units) {
    if (KRBtextArgument(a, k, status, role(k))) KRBgetFromBinding_c0(a.arg(k), " ", 1, 0, units_text, status);
    ++k;
  }
  if constexpr (code) {
    // Read into the 5 characters of a code: a longer text is cut before the lookup.
    if (KRBtextArgument(a, k, status, role(k))) KRBgetFromBinding_c0(a.arg(k), " ", 1, 0, code_text, status);
  }
  if (!failed(status)) {
    if constexpr (From == AxisFrom::code)
      KRFcreate_code_axis(axis, code_text.view(), status);
    else
      // Without units the axis's are blank, without a code it is "$".
      KRFcreate_fields(axis,
                       Given<KRTaxis>()
                           .with(&KRTaxis::caption, lines)
                           .with(&KRTaxis::units, units ? units_text : Text256(" "))
                           .with(&KRTaxis::code, code ? code_text : UnitCode("$")),
                       status);
    send_result(a, axis, status);
  }
  KRFdestroy(axis, status);
}

/// The arguments of a label operation: the axes, then whether the data are distributions along them.
template <int Dims>
constexpr auto kLabelDocs = [] {
  constexpr std::string_view axis = kAnObjectOf<KRTaxis>;
  if constexpr (Dims == 1)
    return std::array{ArgumentDoc{1, "x axis", axis}, ArgumentDoc{2, "signal axis", axis},
                      ArgumentDoc{3, "x distribution", kHoldsLogical}};
  else
    return std::array{ArgumentDoc{1, "x axis", axis}, ArgumentDoc{2, "y axis", axis},
                      ArgumentDoc{3, "signal axis", axis}, ArgumentDoc{4, "x distribution", kHoldsLogical},
                      ArgumentDoc{5, "y distribution", kHoldsLogical}};
}();

/// make_label_1d(x axis, signal axis, x distribution) and make_label_2d(x, y, signal axes, x and y
/// distributions): the x label, (the y label,) the signal label.
template <int Dims>
void axis_make_label(const GatewayArgs& a, KRTstatus& status) {
  constexpr int axes = Dims + 1;
  const auto role = [](int k) { return kLabelDocs<Dims>[static_cast<std::size_t>(k - 1)].role; };
  if (!KRBcheckArguments(a, axes + Dims, status)) return;
  std::array<KRTaxis, axes> axis;
  std::array<bool, Dims> distribution{};
  for (int k = 1; k <= axes; ++k)
    if (KRBobjectOperand(a, k, kAxis, status, role(k))) KRBgetObjectFromBinding(a.arg(k), axis[k - 1], status);
  for (int k = axes + 1; k <= axes + Dims; ++k)
    if (KRBlogicalArgument(a, k, status, role(k)))
      KRBgetFromBinding_l0(a.arg(k), " ", 1, 0, distribution[k - axes - 1], status);
  if (!failed(status)) {
    std::array<TextLines, axes> labels;
    if constexpr (Dims == 1)
      KRFmake_label_1d_axis(axis[0], axis[1], distribution[0], labels[0], labels[1], status);
    else
      KRFmake_label_2d_axis(axis[0], axis[1], axis[2], distribution[0], distribution[1], labels[0], labels[1],
                            labels[2], status);
    std::array<const TextLines*, axes> sent{};
    for (int i = 0; i < axes; ++i) sent[i] = &labels[i];
    send_labels(a, sent, status);
  }
  for (KRTaxis& x : axis) KRFdestroy(x, status);
}

}  // namespace

template <>
struct Own<KRTaxis> {
  static constexpr std::array rows{
      row<KRTaxis, "make_label_1d", axis_make_label<1>, kLabelDocs<1>>(),
      row<KRTaxis, "make_label_2d", axis_make_label<2>, kLabelDocs<2>>(),
      row<KRTaxis, "create_code", axis_create<AxisFrom::code>, CreateArguments<AxisFrom::code>::docs>(),
      row<KRTaxis, "create_caption", axis_create<AxisFrom::caption>, CreateArguments<AxisFrom::caption>::docs>(),
      row<KRTaxis, "create_caption_units", axis_create<AxisFrom::caption_units>,
          CreateArguments<AxisFrom::caption_units>::docs>(),
      row<KRTaxis, "create_caption_units_code", axis_create<AxisFrom::caption_units_code>,
          CreateArguments<AxisFrom::caption_units_code>::docs>(),
  };
};

template std::span<const GatewayRow> class_rows<KRTaxis>();

}  // namespace vx
