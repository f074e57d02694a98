// Writes to one file that fail with a chosen error, as a full disc, a quota or a failing device
// makes them fail, for the errors no test file system can be made to give. HDF5 writes its files
// with pwrite, which this test program defines over the system's: while a fault is armed, every
// pwrite to that file (by its device and inode, whatever descriptor reaches it) fails with the
// error; every other write goes to the system as usual.
#pragma once

#include <string>

namespace vx::test {

/// From now on, pwrite to the file at that name fails with `error`; false when it cannot be looked at.
bool fail_writes_to(const std::string& file, int error);
/// Every write goes through again.
void stop_failing_writes();

}  // namespace vx::test
