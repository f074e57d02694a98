// Tests that run under every build of the kernels: each test of a suite derived from OnEveryPath
// runs once per path, with that path forced, and a path the processor lacks is reported as skipped.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "kernels/paths.hpp"

namespace vx::kernels {

inline void PrintTo(Path p, std::ostream* os) { *os << path_name(p); }

}  // namespace vx::kernels

namespace vx::test {

template <class Base = ::testing::Test>
class OnEveryPath : public Base, public ::testing::WithParamInterface<kernels::Path> {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (!kernels::path_supported(this->GetParam())) GTEST_SKIP() << "AVX-512 not supported by this processor";
    force_.emplace(this->GetParam());
  }
  void TearDown() override {
    force_.reset();
    Base::TearDown();
  }

 private:
  std::optional<kernels::ForcePath> force_;
};

inline std::string path_param_name(const ::testing::TestParamInfo<kernels::Path>& info) {
  return std::string(kernels::path_name(info.param));
}

}  // namespace vx::test

#define VX_ON_EVERY_PATH(suite) \
  INSTANTIATE_TEST_SUITE_P(Path, suite, ::testing::ValuesIn(::vx::kernels::kPaths), ::vx::test::path_param_name)
