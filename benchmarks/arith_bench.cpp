// Element-wise arithmetic of rank 2 and broadcasts on the data of a whole instrument: 20000 spectra
// of 2000 channels, one spectrum per column (x along the first dimension).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "benchmarks/kernel_paths.hpp"
#include "core/status.hpp"
#include "kernels/arith.hpp"
#include "kernels/arith_broadcast.hpp"
#include "kernels/array_utils.hpp"

namespace {

using vx::Index;
using vx::Mat;

constexpr Index kChannels = 2000;
constexpr Index kSpectra = 20000;

/// Two datasets' signals and errors, a spectrum-long vector and a vector of one value per spectrum,
/// made once on first use; a few bins are empty, as in real counts.
struct Operands {
  std::vector<double> w1, e1, w2, e2, wout, eout, vx, evx, vy, evy;

  Operands() {
    const auto n = static_cast<std::size_t>(kChannels * kSpectra);
    for (auto* a : {&w1, &e1, &w2, &e2, &wout, &eout}) a->resize(n);
    std::uint64_t r = 88172645463325252ull;
    auto next = [&r] {
      r ^= r << 13;
      r ^= r >> 7;
      r ^= r << 17;
      return static_cast<double>(r % 1000);
    };
    for (std::size_t k = 0; k < n; ++k) {
      w1[k] = next();
      e1[k] = w1[k] > 0 ? 0.1 * w1[k] : 1.0;
      w2[k] = 1.0 + next();
      e2[k] = 0.05 * w2[k];
    }
    for (Index j = 0; j < kChannels; ++j) {
      vx.push_back(1.0 + 0.001 * static_cast<double>(j));
      evx.push_back(0.01);
    }
    for (Index i = 0; i < kSpectra; ++i) {
      vy.push_back(2.0 + 0.0001 * static_cast<double>(i));
      evy.push_back(0.02);
    }
  }
  static Operands& get() {
    static Operands o;
    return o;
  }
  Mat<const double> in(const std::vector<double>& a) const { return {a.data(), {kChannels, kSpectra}}; }
  Mat<double> out(std::vector<double>& a) { return {a.data(), {kChannels, kSpectra}}; }
};

void report_bytes(benchmark::State& state, int arrays) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * arrays * kChannels * kSpectra *
                          static_cast<std::int64_t>(sizeof(double)));
}

void BM_times_d2(benchmark::State& state, vx::kernels::Path path) {
  const auto forced = vx::bench::force_path(state, path);
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_times_d2(o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), o.in(o.w2), o.in(o.e2), status);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 6);
}
VX_BENCHMARK_ON_EVERY_PATH(BM_times_d2, ->Unit(benchmark::kMillisecond));

void BM_divide_d2(benchmark::State& state, vx::kernels::Path path) {
  const auto forced = vx::bench::force_path(state, path);
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_divide_d2(o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), o.in(o.w2), o.in(o.e2), status);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 6);
}
VX_BENCHMARK_ON_EVERY_PATH(BM_divide_d2, ->Unit(benchmark::kMillisecond));

// The exact comparison of two equal arrays, which reads both to the end.
void BM_same_values(benchmark::State& state, vx::kernels::Path path) {
  const auto forced = vx::bench::force_path(state, path);
  const Operands& o = Operands::get();
  for (auto _ : state) benchmark::DoNotOptimize(vx::KRFsame_values(o.w1, o.w1));
  report_bytes(state, 2);
}
VX_BENCHMARK_ON_EVERY_PATH(BM_same_values, ->Unit(benchmark::kMillisecond));

void BM_plus_scalar_d2(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_plus_scalar_d2(o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), 3.0, status);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 4);
}
BENCHMARK(BM_plus_scalar_d2)->Unit(benchmark::kMillisecond);

void BM_divide_vector_X(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_divide_vector_X(status, o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), o.vx, o.evx);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 4);
}
BENCHMARK(BM_divide_vector_X)->Unit(benchmark::kMillisecond);

void BM_times_vector_Y(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_times_vector_Y(status, o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), o.vy, o.evy);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 4);
}
BENCHMARK(BM_times_vector_Y)->Unit(benchmark::kMillisecond);

void BM_power_vector_Y(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_power_vector_Y(status, o.out(o.wout), o.out(o.eout), o.in(o.w2), o.in(o.e2), o.vy, o.evy);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 4);
}
BENCHMARK(BM_power_vector_Y)->Unit(benchmark::kMillisecond);

// The kernels of the dataset arithmetic in dataset_2d_bench.cpp, with the bytes counted there.

void BM_plus_d2(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_plus_d2(o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), o.in(o.w2), o.in(o.e2), status);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 6);
}
BENCHMARK(BM_plus_d2)->Unit(benchmark::kMillisecond);

void BM_times_scalar_d2(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_times_scalar_d2(o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), 2.5, status);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 4);
}
BENCHMARK(BM_times_scalar_d2)->Unit(benchmark::kMillisecond);

void BM_divide_plain_Y(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_divide_plain_Y(status, o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), o.vy);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 4);
}
BENCHMARK(BM_divide_plain_Y)->Unit(benchmark::kMillisecond);

void BM_minus_vector_Y(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_minus_vector_Y(status, o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), o.vy, o.evy);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 4);
}
BENCHMARK(BM_minus_vector_Y)->Unit(benchmark::kMillisecond);

/// A spectrum-long vector taken from every column: the kernel of a dataset minus a one-row dataset.
void BM_minus_vector_X(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::KRFarray_minus_vector_X(status, o.out(o.wout), o.out(o.eout), o.in(o.w1), o.in(o.e1), o.vx, o.evx);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 4);
}
BENCHMARK(BM_minus_vector_X)->Unit(benchmark::kMillisecond);

/// The rank-1 divide column by column: the kernel of a dataset divided by an array of single-row
/// datasets, one per column.
void BM_divide_d1_columns(benchmark::State& state) {
  Operands& o = Operands::get();
  vx::KRTstatus status;
  const Mat<double> wout = o.out(o.wout), eout = o.out(o.eout);
  const Mat<const double> w1 = o.in(o.w1), e1 = o.in(o.e1), w2 = o.in(o.w2), e2 = o.in(o.e2);
  for (auto _ : state) {
    for (Index j = 0; j < kSpectra; ++j)
      vx::KRFarray_divide_d1(wout.column(j), eout.column(j), w1.column(j), e1.column(j), w2.column(j), e2.column(j),
                             status);
    benchmark::DoNotOptimize(o.eout.data());
  }
  report_bytes(state, 6);
}
BENCHMARK(BM_divide_d1_columns)->Unit(benchmark::kMillisecond);

}  // namespace
