// The options object: seven switches of the run-file reduction, queried by name.
#pragma once

#include <array>
#include <optional>

#include "core/base.hpp"
#include "core/class_template.hpp"

namespace vx {

struct KRToptions {
  static constexpr std::string_view class_name = "KRToptions";

  KRTbase base;
  bool bgrd = false;
  bool m_axis = false;
  bool m_rebin = false;
  bool d_int = false;
  bool d_axis = false;
  bool d_rebin = false;
  bool ei = false;

  static constexpr auto fields =
      field_list(field("base", &KRToptions::base), field("bgrd", &KRToptions::bgrd),
                 field("m_axis", &KRToptions::m_axis), field("m_rebin", &KRToptions::m_rebin),
                 field("d_int", &KRToptions::d_int), field("d_axis", &KRToptions::d_axis),
                 field("d_rebin", &KRToptions::d_rebin), field("ei", &KRToptions::ei));
};

/// The switches in field order: the index of a switch in the option lists below.
enum OptionSwitch : int { kBgrd, kMAxis, kMRebin, kDInt, kDAxis, kDRebin, kEi, kOptionSwitches };

/// One optional value per switch, in field order: an absent one leaves its switch alone.
using OptionValues = std::array<std::optional<bool>, kOptionSwitches>;
/// Which keywords a caller of KRFpresent gave (their values are never read).
using OptionKeywords = std::array<bool, kOptionSwitches>;

/// The switch of the given index.
bool& option_switch(KRToptions& o, int which);
bool option_switch(const KRToptions& o, int which);

/// Changes the switches given; with a reference (which must be valid) every switch follows it first.
void KRFset_options(KRToptions& o, KRTstatus& status, const OptionValues& values = {},
                    const KRToptions* reference = nullptr);
/// A valid object with the switches given, the others false.
void KRFcreate_options(KRToptions& o, const OptionValues& values, KRTstatus& status);
/// The whole object into `whole` (a copy) and each switch asked for.
void KRFget_options(const KRToptions& o, KRTstatus& status, std::array<bool*, kOptionSwitches> outputs = {},
                    KRToptions* whole = nullptr);
inline void KRFcheck_options(const KRToptions& /*o*/, KRTstatus& /*status*/) {}
inline void KRFdestroy_options(KRToptions& o, KRTstatus& status) { KRFdestroy(o, status); }
inline void KRFvisit_options(KRToperation& op, std::string_view name, KRToptions& o, KRTstatus& s) {
  KRFvisit(op, name, o, s);
}
/// Whether a step runs: with an options object, its switch for the one keyword given; without one,
/// whether a keyword was given. More than one keyword prints a line and answers false.
bool KRFpresent(const KRToptions* options, const OptionKeywords& keywords);

// The standard routines under the names callers use.
inline bool KRFvalid_options(const KRToptions& o) { return KRFvalid(o); }
inline void KRFinit_options(KRToptions& o, KRTstatus& s) { KRFinit(o, s); }
inline void KRFcopy_options(const KRToptions& src, KRToptions& dst, KRTstatus& s) { KRFcopy(src, dst, s); }
inline void KRFdisplay_options(KRToptions& o, KRTstatus& s) { KRFdisplay(o, s); }
inline void KRFdisplay_array_options(std::span<KRToptions> a, KRTstatus& s) { KRFdisplay_array(a, s); }
inline void KRFcreate_array_options(std::span<KRToptions> a, KRTstatus& s) { KRFcreate_array(a, s); }
inline void KRFcheck_array_options(std::span<const KRToptions> a, KRTstatus& s) { KRFcheck_array(a, s); }
inline void KRFfile_read_options(KRToptions& o, const KRTfileio& f, Text256& e, KRTstatus& s) { KRFfile_read(o, f, e, s); }
inline void KRFfile_write_options(KRToptions& o, const KRTfileio& f, Text256& e, KRTstatus& s) { KRFfile_write(o, f, e, s); }

}  // namespace vx
