// One axis of a dataset: caption lines, units as free text and a unit code naming the quantity
// ("$t" time-of-flight, "$e" energy, "$spno" spectrum number, ...), and the plot labels made from axes.
#pragma once

#include <array>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "kernels/array_utils.hpp"
#include "kernels/units.hpp"

namespace vx {

/// A list of 256-character lines (captions, titles, labels).
using TextLines = PlainArray<Text256, 1>;

/// The values along an axis of n signal values: n points or n + 1 bin boundaries.
inline bool fits_axis(const PtrArray<double, 1>& values, Index n) {
  return values.size() == n || values.size() == n + 1;
}

/// Two axis arrays of one length hold exactly the same values: without tolerance, a NaN in either
/// makes them differ.
inline bool same_values(const PtrArray<double, 1>& a, const PtrArray<double, 1>& b) {
  return KRFsame_values(a.flat(), b.flat());
}

struct KRTaxis {
  static constexpr std::string_view class_name = "KRTaxis";

  KRTbase base;
  TextLines caption;                // the last line is the one a plot label extends with the units
  Text256 units = Text256::none();  // no text at all until set
  UnitCode code;                    // "$" and up to four more characters

  static constexpr auto fields = field_list(
      field("base", &KRTaxis::base).evident(),
      field("caption", &KRTaxis::caption)
          .holds("the caption, one text per line; a plot label (make_label_1d, make_label_2d) adds the units to the "
                 "last line"),
      field("units", &KRTaxis::units)
          .holds("the units as free text (\"meV\", \"Microsecond\"), which plot labels show; a new axis holds no text "
                 "until one is set; two datasets combine only when their axes agree in units and code"),
      field("code", &KRTaxis::code)
          .holds("the unit code, \"$\" and up to four more characters, that names the quantity (the unit codes "
                 "below; case counts); a unit conversion starts from the code of the x axis"));
  // An unallocated caption given or handed out leaves the axis or the caller without caption lines.
  static constexpr ClassFlags flags{.whole_lists = true};
};

/// One unit code with the caption and units an axis of that code takes.
struct UnitLabel {
  std::string_view code;
  std::string_view caption;
  std::string_view units;
};

/// The unit-code table: 26 codes of physical quantities, then the four codes that only
/// `KRFcreate_code_axis` knows, searched in this order.
inline constexpr std::size_t kQuantityCodes = 26;
extern const std::array<UnitLabel, kQuantityCodes + 4> kUnitLabels;

/// Caption and units from the unit-code table; an unknown code is fatal and leaves a valid default axis.
void KRFcreate_code_axis(KRTaxis& axis, std::string_view code, KRTstatus& status);
/// Caption from the 26 quantity codes, the units given; an unknown code leaves a default axis not valid.
void KRFcreate_code_units_axis(KRTaxis& axis, std::string_view code, std::string_view units, KRTstatus& status);

/// Equal codes and equal units, trailing blanks ignored, case regarded; captions are not compared.
bool KRFcompare_units_axis(const KRTaxis& a, const KRTaxis& b);
/// The axis's code equals the first 4 characters of the code given, trailing blanks ignored.
bool KRFhas_code_axis(const KRTaxis& axis, std::string_view code);

/// Plot labels of a one-dimensional dataset: the x caption with the x units, the signal caption with
/// the signal units (per x unit for a distribution). An axis without caption lines labels as one
/// blank line.
void KRFmake_label_1d_axis(const KRTaxis& x_axis, const KRTaxis& s_axis, bool x_distribution, TextLines& x_label,
                           TextLines& s_label, KRTstatus& status);
/// Plot labels of a two-dimensional dataset.
void KRFmake_label_2d_axis(const KRTaxis& x_axis, const KRTaxis& y_axis, const KRTaxis& s_axis, bool x_distribution,
                           bool y_distribution, TextLines& x_label, TextLines& y_label, TextLines& s_label,
                           KRTstatus& status);

}  // namespace vx
