// The options object: seven switches of the run-file reduction, queried by name.
#pragma once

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

}  // namespace vx
