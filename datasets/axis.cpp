#include "datasets/axis.hpp"

#include <string>

#include "binding/field_args.hpp"

namespace vx {

const std::array<UnitLabel, kQuantityCodes + 4> kUnitLabels = {{
    {"$t", "time-of-flight", "Microsecond"},
    {"$v", "neutron speed", "m/s"},
    {"$tau", "neutron inverse speed", "s/m"},
    {"$lam", "wavelength", "Angstrom"},
    {"$k", "wavevector", "Angstrom^-1"},
    {"$e", "Energy", "meV"},
    {"$d", "d-spacing", "Angstrom"},
    {"$v2", "final neutron speed", "m/s"},
    {"$tau2", "final neutron inverse speed", "s/m"},
    {"$lam2", "final wavelength", "Angstrom"},
    {"$k2", "final wavevector", "Angstrom^-1"},
    {"$e2", "final energy", "meV"},
    {"$v1", "final neutron speed", "m/s"},
    {"$tau1", "final neutron inverse speed", "s/m"},
    {"$lam1", "final wavelength", "Angstrom"},
    {"$k1", "final wavevector", "Angstrom^-1"},
    {"$e1", "incident energy", "meV"},
    {"$w", "energy transfer", "meV"},
    {"$wn", "energy transfer", "cm^-1"},
    {"$thz", "energy transfer", "THz"},
    {"$q", "momentum transfer", "Angstrom^-1"},
    {"$q+", "momentum transfer", "Angstrom^-1"},
    {"$q-", "momentum transfer", "Angstrom^-1"},
    {"$sq", "square of momentum transfer", "Angstrom^2"},
    {"$sq+", "square of momentum transfer", "Angstrom^2"},
    {"$sq-", "square of momentum transfer", "Angstrom^2"},
    // Known to the code lookup alone: no units.
    {"$spno", "Spectrum Number", ""},
    {"$wkno", "Workspace Number", ""},
    {"$cts", "Counts", ""},
    {"$", " ", ""},
}};

namespace {

/// The table row of the code among the first `rows` rows (exact, trailing blanks ignored), or null.
const UnitLabel* find_code(std::string_view code, std::size_t rows) {
  for (std::size_t i = 0; i < rows; ++i)
    if (trim_right(code) == kUnitLabels[i].code) return &kUnitLabels[i];
  return nullptr;
}

/// The caption list of one line.
TextLines one_line(std::string_view text) {
  TextLines lines;
  lines.allocate({1});
  lines.flat()[0] = text;
  return lines;
}

/// Releases the caption, then the default image, valid.
void reset(KRTaxis& axis, KRTstatus& status) {
  KRFreset(axis, status);
  KRFmark_valid(axis.base);
}

/// A copy of the caption lines, or one blank line when the axis has none.
TextLines label_lines(const KRTaxis& axis) {
  if (axis.caption.allocated() && axis.caption.size() > 0) return axis.caption;
  return one_line(" ");
}

/// A join of two texts as a 256-character field holds it: cut at 256.
std::string join256(std::string_view a, std::string_view b) {
  std::string r = std::string(a) + std::string(b);
  if (r.size() > Text256::length) r.resize(Text256::length);
  return r;
}

/// The last line of the label extended: trim(line) // tail, cut at 256 characters.
void extend_last(TextLines& label, std::string_view tail) {
  Text256& last = label.flat().back();
  last = join256(last.trimmed(), tail);
}

/// The units text of the signal label: the signal units, per x (and y) unit for distributions, in
/// parentheses when the signal has units. Each step works on the trimmed text before it.
std::string signal_units(const KRTaxis& s_axis, const KRTaxis* x_axis, const KRTaxis* y_axis) {
  std::string b(s_axis.units.trimmed());
  if (x_axis != nullptr) b = join256(trim_right(b), " / " + x_axis->units.str());
  if (y_axis != nullptr) b = join256(trim_right(b), " / " + y_axis->units.str());
  if (!s_axis.units.blank()) b = join256(join256("(", trim_right(b)), ")");
  return std::string(trim_right(b));
}

/// The label of one coordinate axis: its caption, the last line followed by its units in parentheses.
TextLines coordinate_label(const KRTaxis& axis) {
  TextLines label = label_lines(axis);
  if (!axis.units.blank()) extend_last(label, " (" + axis.units.str() + ")");
  return label;
}

}  // namespace

void KRFcreate_code_axis(KRTaxis& axis, std::string_view code, KRTstatus& status) {
  reset(axis, status);
  const UnitLabel* row = find_code(code, kUnitLabels.size());
  if (row == nullptr) {
    KRFstatus_add(status, kFacClass, kFatal, 3, "Invalid units code supplied(KRFcreate_code_axis)");
    return;
  }
  KRFset_fields(axis, status,
                Given<KRTaxis>()
                    .with(&KRTaxis::caption, one_line(row->caption))
                    .with(&KRTaxis::units, row->units)
                    .with(&KRTaxis::code, code));
}

void KRFcreate_code_units_axis(KRTaxis& axis, std::string_view code, std::string_view units, KRTstatus& status) {
  reset(axis, status);
  const UnitLabel* row = find_code(code, kQuantityCodes);
  if (row == nullptr) {
    KRFstatus_add(status, kFacClass, kFatal, 3,
                  "Invalid units code supplied, must have $ prefix(KRFcreate_code_units_axis)");
    KRFclear_valid(axis.base);
    return;
  }
  KRFset_fields(axis, status,
                Given<KRTaxis>()
                    .with(&KRTaxis::caption, one_line(row->caption))
                    .with(&KRTaxis::units, units)
                    .with(&KRTaxis::code, code));
}

bool KRFcompare_units_axis(const KRTaxis& a, const KRTaxis& b) { return a.code == b.code && a.units == b.units; }

bool KRFhas_code_axis(const KRTaxis& axis, std::string_view code) {
  return axis.code == trim_right(code.substr(0, std::min<std::size_t>(code.size(), 4)));
}

void KRFmake_label_1d_axis(const KRTaxis& x_axis, const KRTaxis& s_axis, bool x_distribution, TextLines& x_label,
                           TextLines& s_label, KRTstatus& /*status*/) {
  x_label = coordinate_label(x_axis);
  s_label = label_lines(s_axis);
  extend_last(s_label, " " + signal_units(s_axis, x_distribution ? &x_axis : nullptr, nullptr));
}

void KRFmake_label_2d_axis(const KRTaxis& x_axis, const KRTaxis& y_axis, const KRTaxis& s_axis, bool x_distribution,
                           bool y_distribution, TextLines& x_label, TextLines& y_label, TextLines& s_label,
                           KRTstatus& /*status*/) {
  x_label = coordinate_label(x_axis);
  y_label = coordinate_label(y_axis);
  s_label = label_lines(s_axis);
  extend_last(s_label, " " + signal_units(s_axis, x_distribution ? &x_axis : nullptr,
                                          y_distribution ? &y_axis : nullptr));
}

}  // namespace vx
