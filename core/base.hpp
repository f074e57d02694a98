// The base part: the first part of every object of the library.
#pragma once

#include <cstdint>

#include "core/record.hpp"
#include "core/text.hpp"

namespace vx {

/// The marker an object holds once it has been initialised (every fresh object holds it).
inline constexpr std::int32_t kInitialisedMarker = 15738456;

struct KRTbase {
  static constexpr std::string_view class_name = "KRTbase";

  Text256 entry_name = "unknown";
  std::int32_t initialised = kInitialisedMarker;
  bool valid = false;

  static constexpr auto fields = field_list(field("entry_name", &KRTbase::entry_name),
                                            field("initialised", &KRTbase::initialised),
                                            field("valid", &KRTbase::valid));
};

}  // namespace vx
