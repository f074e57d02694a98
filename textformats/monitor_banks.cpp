#include "textformats/detector_banks.hpp"

namespace vx {

bool READ_MONITOR(BankCall& /*call*/) { return false; }
bool READ_DUMMY(BankCall& /*call*/) { return false; }

}  // namespace vx
