// The builds of the kernels that have a second one for AVX-512: which of them the processor can
// run, which one is in force, and a way for tests and benchmarks to take one. Each such kernel asks
// path_in_force() and nothing else, so every build it carries can be run on purpose.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vx::kernels {

enum class Path { plain, avx512 };

inline constexpr std::array<Path, 2> kPaths = {Path::plain, Path::avx512};

std::string_view path_name(Path p);

/// Whether this build carries the path and the processor can run it; plain always.
bool path_supported(Path p);

/// The forced path, else the fastest one supported.
Path path_in_force();

/// Forces a path for its lifetime and then restores the one before. A path the processor lacks is
/// not taken: the one in force stays, as running it would stop the program.
class ForcePath {
 public:
  explicit ForcePath(Path p);
  ~ForcePath();
  ForcePath(const ForcePath&) = delete;
  ForcePath& operator=(const ForcePath&) = delete;

 private:
  std::optional<Path> before_;
};

// A kernel's AVX-512 build: a function with this mark, with everything it calls inlined.
// Contraction into fused multiply-adds, which AVX-512 brings, would change the bits: the library
// is built without it, so both builds give the same results.
#if defined(__GNUC__) && defined(__x86_64__)
#define VX_AVX512 [[gnu::target("avx512f"), gnu::flatten]]
#define VX_HAS_AVX512_BUILD 1
#else
#define VX_AVX512
#define VX_HAS_AVX512_BUILD 0
#endif

inline bool avx512_in_force() { return VX_HAS_AVX512_BUILD && path_in_force() == Path::avx512; }

}  // namespace vx::kernels
