// The options object: seven switches of the run-file reduction, queried by name.
#pragma once

#include <array>
#include <optional>

#include "core/base.hpp"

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
/// Whether a step runs: with an options object, its switch for the one keyword given; without one,
/// whether a keyword was given. More than one keyword prints a line and answers false.
bool KRFpresent(const KRToptions* options, const OptionKeywords& keywords);

}  // namespace vx
