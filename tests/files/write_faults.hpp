// Writes to one file that fail with a chosen error, as a full disc, a quota or a failing device
// makes them fail, for the errors no test file system can be made to give; or a process that ends
// at one of its writes to the file, as a session killed in the middle of a write. HDF5 writes its files
// with pwrite, which this test program defines over the system's: while a fault is armed, every
// pwrite to that file (by its device and inode, whatever descriptor reaches it) fails with the
// error; every other write goes to the system as usual.
#pragma once

#include <string>

namespace vx::test {

/// From now on, pwrite to the file at that name fails with `error`; false when it cannot be looked at.
bool fail_writes_to(const std::string& file, int error);
/// From now on the process ends at the n-th pwrite to the file at that name (counted from 1), before
/// it writes anything, with exit status `code` and no clean-up, as a session killed there; false
/// when the file cannot be looked at.
bool end_at_write_to(const std::string& file, long n, int code);
/// Every write goes through again.
void stop_failing_writes();

}  // namespace vx::test
