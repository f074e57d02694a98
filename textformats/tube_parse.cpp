#include "textformats/tube_banks.hpp"

namespace vx {

bool PARSE_TUBE_BANK(BankCall& /*call*/, TubeBank& /*bank*/) { return false; }

}  // namespace vx
