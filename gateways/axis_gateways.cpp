// The operations of KRTaxis: axes from unit codes or captions, and plot labels made from axes.
#include <array>

#include "binding/field_args.hpp"
#include "datasets/axis.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/readers.hpp"

namespace vx {

namespace {

using Edited = TemplateObjectArg<KRTaxis, 1, "template">;
/// Any other class gives no lines.
using Caption = LinesArg<2, "caption", /*OthersNone=*/true>;
// Read into the 5 characters of a code: a longer text is cut before the lookup.
template <int K>
using Code = TextArg<K, "code", UnitCode::length>;
using Units = TextArg<3, "units">;

/// create_code(template, code): the axis of a unit code.
void create_code(const GatewayArgs& a, KRTaxis& axis, const UnitCode& code, KRTstatus& status) {
  KRFcreate_code_axis(axis, code.view(), status);
  send_result(a, axis, status);
}

/// create_caption(template, caption[, units[, code]]): the axis of the fields given; without units
/// the axis's are blank, without a code it is "$".
void create_fields(const GatewayArgs& a, KRTaxis& axis, const TextLines& caption, const Text256& units,
                   const UnitCode& code, KRTstatus& status) {
  KRFcreate_fields(axis, Given<KRTaxis>().with(&KRTaxis::caption, caption).with(&KRTaxis::units, units).with(&KRTaxis::code, code),
                   status);
  send_result(a, axis, status);
}
void create_caption(const GatewayArgs& a, KRTaxis& axis, const TextLines& caption, KRTstatus& status) {
  create_fields(a, axis, caption, Text256(" "), UnitCode("$"), status);
}
void create_caption_units(const GatewayArgs& a, KRTaxis& axis, const TextLines& caption, const Text256& units,
                          KRTstatus& status) {
  create_fields(a, axis, caption, units, UnitCode("$"), status);
}

/// make_label_1d(x axis, signal axis, x distribution) and make_label_2d(x, y, signal axes, x and y
/// distributions): the x label, (the y label,) the signal label.
template <class... Axes>
void send_axis_labels(const GatewayArgs& a, std::array<TextLines, sizeof...(Axes)>& labels, KRTstatus& status) {
  std::array<const TextLines*, sizeof...(Axes)> sent{};
  for (std::size_t i = 0; i < labels.size(); ++i) sent[i] = &labels[i];
  send_labels(a, sent, status);
}
void make_label_1d(const GatewayArgs& a, const KRTaxis& x, const KRTaxis& s, bool x_distribution, KRTstatus& status) {
  std::array<TextLines, 2> labels;
  KRFmake_label_1d_axis(x, s, x_distribution, labels[0], labels[1], status);
  send_axis_labels<KRTaxis, KRTaxis>(a, labels, status);
}
void make_label_2d(const GatewayArgs& a, const KRTaxis& x, const KRTaxis& y, const KRTaxis& s, bool x_distribution,
                   bool y_distribution, KRTstatus& status) {
  std::array<TextLines, 3> labels;
  KRFmake_label_2d_axis(x, y, s, x_distribution, y_distribution, labels[0], labels[1], labels[2], status);
  send_axis_labels<KRTaxis, KRTaxis, KRTaxis>(a, labels, status);
}

// What each operation does, for the help.
constexpr std::string_view kLabels1d =
    "The plot labels of one-dimensional data: the x axis's caption with its units in parentheses, and the signal "
    "axis's caption with its units (divided by the x units when x distribution is true). Gives the x label and, as "
    "a second output, the signal label, each a character matrix of one row per line.";
constexpr std::string_view kLabels2d =
    "The plot labels of two-dimensional data: the x and the y axis's caption with its units in parentheses, and "
    "the signal axis's caption with its units (divided by the x units, then the y units, where their distribution "
    "flag is true). Gives the x label and, as further outputs, the y and the signal label, each a character "
    "matrix of one row per line.";
constexpr std::string_view kCreatesCode =
    "The axis of a unit code (cut to 5 characters, case counts): the caption and units of its line among the unit "
    "codes above, the code kept; a code not among them fails. Gives the axis.";
constexpr std::string_view kCreatesCaption =
    "An axis of the caption lines, with blank units and the code \"$\". Gives the axis.";
constexpr std::string_view kCreatesCaptionUnits =
    "An axis of the caption lines and the units, with the code \"$\". Gives the axis.";
constexpr std::string_view kCreatesCaptionUnitsCode =
    "An axis of the caption lines, the units and the code (cut to 5 characters), the code not looked up. Gives "
    "the axis.";

}  // namespace

template <>
struct Own<KRTaxis> {
  static constexpr std::array rows{
      reading<KRTaxis, "make_label_1d", make_label_1d, ObjectArg<KRTaxis, 1, "x axis">,
              ObjectArg<KRTaxis, 2, "signal axis">, LogicalArg<3, "x distribution">>()
          .doing(kLabels1d),
      reading<KRTaxis, "make_label_2d", make_label_2d, ObjectArg<KRTaxis, 1, "x axis">, ObjectArg<KRTaxis, 2, "y axis">,
              ObjectArg<KRTaxis, 3, "signal axis">, LogicalArg<4, "x distribution">, LogicalArg<5, "y distribution">>()
          .doing(kLabels2d),
      reading<KRTaxis, "create_code", create_code, Edited, Code<2>>().doing(kCreatesCode),
      reading<KRTaxis, "create_caption", create_caption, Edited, Caption>().doing(kCreatesCaption),
      reading<KRTaxis, "create_caption_units", create_caption_units, Edited, Caption, Units>().doing(
          kCreatesCaptionUnits),
      reading<KRTaxis, "create_caption_units_code", create_fields, Edited, Caption, Units, Code<4>>().doing(
          kCreatesCaptionUnitsCode),
  };
};

template std::span<const GatewayRow> class_rows<KRTaxis>();

}  // namespace vx
