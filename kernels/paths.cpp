#include "kernels/paths.hpp"

namespace vx::kernels {

namespace {

// The library starts no threads and its host calls it from one: a plain variable is enough.
std::optional<Path> forced;

Path fastest() {
  static const Path p = path_supported(Path::avx512) ? Path::avx512 : Path::plain;
  return p;
}

}  // namespace

std::string_view path_name(Path p) { return p == Path::avx512 ? "avx512" : "plain"; }

bool path_supported(Path p) {
  if (p == Path::plain) return true;
#if VX_HAS_AVX512_BUILD
  return __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}

Path path_in_force() { return forced.value_or(fastest()); }

ForcePath::ForcePath(Path p) : before_(forced) {
  if (path_supported(p)) forced = p;
}

ForcePath::~ForcePath() { forced = before_; }

}  // namespace vx::kernels
