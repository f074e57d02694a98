#include "kernels/paths.hpp"

#include <gtest/gtest.h>

namespace vx {
namespace {

using kernels::ForcePath;
using kernels::Path;
using kernels::path_in_force;
using kernels::path_supported;

// Without a forced path the fastest one the processor runs is in force: plain where it lacks
// AVX-512.
TEST(KernelPaths, TheFastestSupportedByDefault) {
  EXPECT_TRUE(path_supported(Path::plain));
  EXPECT_EQ(path_in_force(), path_supported(Path::avx512) ? Path::avx512 : Path::plain);
}

// A forced path holds while its guard lives, guards nest, and the path before comes back.
TEST(KernelPaths, AGuardForcesAPathAndRestoresTheOneBefore) {
  const Path before = path_in_force();
  {
    ForcePath plain(Path::plain);
    EXPECT_EQ(path_in_force(), Path::plain);
    if (path_supported(Path::avx512)) {
      ForcePath wide(Path::avx512);
      EXPECT_EQ(path_in_force(), Path::avx512);
    }
    EXPECT_EQ(path_in_force(), Path::plain);
  }
  EXPECT_EQ(path_in_force(), before);
}

// A path the processor lacks is never taken: running it would stop the program.
TEST(KernelPaths, AnUnsupportedPathIsNotTaken) {
  if (path_supported(Path::avx512)) GTEST_SKIP() << "AVX-512 supported by this processor";
  ForcePath plain(Path::plain);
  ForcePath wide(Path::avx512);
  EXPECT_EQ(path_in_force(), Path::plain);
}

}  // namespace
}  // namespace vx
