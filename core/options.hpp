// The options object: seven switches of the run-file reduction, queried by name.
#pragma once

#include <array>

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

/// The switches in field order: the index of a switch in the keyword list below.
enum OptionSwitch : int { kBgrd, kMAxis, kMRebin, kDInt, kDAxis, kDRebin, kEi, kOptionSwitches };

/// Which keywords a caller of KRFpresent gave (their values are never read).
using OptionKeywords = std::array<bool, kOptionSwitches>;

/// The switch of the given index.
bool& option_switch(KRToptions& o, int which);
bool option_switch(const KRToptions& o, int which);

/// Whether a step runs: with an options object, its switch for the one keyword given; without one,
/// whether a keyword was given. More than one keyword prints a line and answers false.
bool KRFpresent(const KRToptions* options, const OptionKeywords& keywords);

}  // namespace vx
