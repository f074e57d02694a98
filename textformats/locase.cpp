/*
 * Lower-cases a std::string in place; the header's FixedText overload works through it.
 */
#include "textformats/locase.hpp"

namespace vx {

void KRFlocase(std::string& text) { lower_case_in_place(text); }

}  // namespace vx
