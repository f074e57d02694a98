// Lower-casing of character fields in place, as the text-file parsers and unit lookups need it.
#pragma once

#include <cstddef>
#include <string>

#include "core/text.hpp"

namespace vx {

/// Every letter "A" to "Z" over the whole field becomes lower case; all other characters stay.
void KRFlocase(std::string& text);

/// The same for a fixed-length field, trailing blanks included.
template <std::size_t N>
void KRFlocase(FixedText<N>& text) {
  std::string s(text.view());
  KRFlocase(s);
  text.assign(s);
}

}  // namespace vx
