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

  // What each switch turns on, in the help's words.
  static constexpr auto fields = field_list(
      field("base", &KRToptions::base).evident(),
      field("bgrd", &KRToptions::bgrd)
          .holds("when true, the background over the background range is subtracted from the detector data"),
      field("m_axis", &KRToptions::m_axis)
          .holds("when true, the monitor data are converted to the units of the monitor axis"),
      field("m_rebin", &KRToptions::m_rebin)
          .holds("when true, the monitor data are rebinned with the monitor rebin parameters"),
      field("d_int", &KRToptions::d_int)
          .holds("when true, the detector data are integrated over the integration range"),
      field("d_axis", &KRToptions::d_axis)
          .holds("when true, the detector data are converted to the units of the detector axis"),
      field("d_rebin", &KRToptions::d_rebin)
          .holds("when true, the detector data are rebinned with the detector rebin parameters"),
      field("ei", &KRToptions::ei)
          .holds("when true, the incident energy ei(1) is set on the instrument (populate_dso finds it from the "
                 "monitor peaks when the monitor information asks for it)"));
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
