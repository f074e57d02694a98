#include "textformats/tube_banks.hpp"

namespace vx {

bool GENERATE_TUBE_BANK(BankCall& /*call*/, const TubeBank& /*bank*/) { return false; }

}  // namespace vx
