// The kernels with an AVX-512 build are measured under each path, "<name>/plain" beside
// "<name>/avx512", so that a run on a processor with AVX-512 shows what the second build gains
// (tools/run_benchmarks.sh prints the ratio). A path the processor lacks is skipped with a note.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>

#include "kernels/paths.hpp"

namespace vx::bench {

/// The path forced for one benchmark, or nothing (and the benchmark skipped) when it is lacking.
inline std::optional<kernels::ForcePath> force_path(benchmark::State& state, kernels::Path p) {
  if (!kernels::path_supported(p)) {
    state.SkipWithError("AVX-512 not supported by this processor");
    return std::nullopt;
  }
  return std::optional<kernels::ForcePath>(std::in_place, p);
}

}  // namespace vx::bench

/// Registers benchmark `func(state, path)` once per path; the calls after it apply to both.
#define VX_BENCHMARK_ON_EVERY_PATH(func, ...)                                      \
  BENCHMARK_CAPTURE(func, plain, ::vx::kernels::Path::plain) __VA_ARGS__;          \
  BENCHMARK_CAPTURE(func, avx512, ::vx::kernels::Path::avx512) __VA_ARGS__
