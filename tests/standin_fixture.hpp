// A test fixture on the in-process host stand-in: every test starts from an empty host and empty
// memory registries, and ends by checking that the library misused nothing and left no call open.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "binding/entry.hpp"
#include "core/memory.hpp"
#include "standin.hpp"

namespace vx::testing {

/// Empties the nine registries without printing (a test may leave records behind on purpose).
inline void forget_registries() {
  KRTstatus scratch;
  KRFmemory_cleanup_all(scratch);
}

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    forget_registries();
  }
  void TearDown() override {
    EXPECT_EQ(standin::take_misuses(), std::vector<std::string>{}) << "the library misused the host";
    EXPECT_EQ(calls_in_progress(), 0) << "a call was left in progress";
    forget_registries();
    standin::reset();
  }

  /// One call from MATLAB through the library's entry point over the given table.
  static standin::CallResult call_table(std::span<const Operation> table, int nlhs,
                                        const std::vector<mxArray*>& inputs) {
    return standin::call(nlhs, inputs, [table](int nl, mxArray* pl[], int nr, const mxArray* pr[]) {
      mex_entry(table, nl, pl, nr, pr);
    });
  }

  /// Arrays alive in the host now.
  static long live() { return standin::counts().live; }
};

}  // namespace vx::testing
