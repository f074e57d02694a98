// Geometries of a whole instrument's detectors: 1 200 000 elements made from description columns
// (tubes and boxes mixed, a few metres away in every direction), their solid angles at the sample
// and their volumes, and the making itself (frames, turns and the grouping into shape entries).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "binding/class_template.hpp"
#include "core/status.hpp"
#include "instrument/geometry.hpp"

namespace {

using vx::Index;
using vx::KRTgeometry;

// The benchmarks cast this to std::int32_t for the geometry builder, so it must stay within that
// range.
constexpr Index kElements = 1200000;

/// The columns of a detector description file: every tenth element a box, the others tubes.
struct Columns {
  std::vector<double> w_x, w_y, w_z, a_x, a_y, a_z, phi, theta, L2;
  std::vector<std::int32_t> types;

  Columns() {
    const auto n = static_cast<std::size_t>(kElements);
    // A new double column must join this list, as the loop below writes by index and needs every
    // column at full length.
    for (auto* c : {&w_x, &w_y, &w_z, &a_x, &a_y, &a_z, &phi, &theta, &L2}) c->resize(n);
    types.resize(n);
    for (std::size_t e = 0; e < n; ++e) {
      // The fraction f runs from 0 to just under 1, which keeps theta from 3 to below 177 and L2
      // from 3 to below 5.
      const double f = static_cast<double>(e) / kElements;
      const bool box = e % 10 == 0;
      types[e] = box ? vx::kShapeBox : vx::kShapeCylinder;
      // Tube widths grow with e by up to 0.1 percent, from 0.0127 towards 0.0127127, so the tubes
      // are not all of one size.
      w_x[e] = box ? 0.02 : 0.0127 * (1 + 1e-3 * f);
      w_y[e] = box ? 0.3 : 0;
      w_z[e] = box ? 0.01 : 0.3;
      a_x[e] = 20 * f;
      a_y[e] = -5 * f;
      a_z[e] = 0;
      theta[e] = 3 + 174 * f;
      // The angle wraps at 360: element 1000 gives 370, stored as 10.
      phi[e] = std::fmod(0.37 * static_cast<double>(e), 360.0);
      L2[e] = 3 + 2 * f;
    }
  }
  // The nine columns go by position and share one type, so a swapped pair would still compile.
  [[nodiscard]] vx::GeometryColumns view() const { return {w_x, w_y, w_z, a_x, a_y, a_z, phi, theta, L2}; }
};

const Columns& columns() {
  static const Columns c;
  return c;
}

const KRTgeometry& geometry() {
  // Built on the first call and then shared. Both users call geometry() before their loops, so
  // this work stays out of their timings.
  static const KRTgeometry g = [] {
    vx::KRTstatus status;
    KRTgeometry made;
    vx::KRFcreate_fromfile_geometry(made, columns().view(), static_cast<std::int32_t>(kElements), columns().types,
                                    status);
    return made;
  }();
  return g;
}

void BM_GeometrySolidAngles(benchmark::State& state) {
  const KRTgeometry& g = geometry();
  std::vector<double> omega(static_cast<std::size_t>(kElements));
  for (auto _ : state) {
    vx::KRTstatus status;
    vx::KRFsolid_angle_geometry(g, {0, 0, 0}, omega, status);
    if (vx::failed(status)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(omega.data());
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_GeometryVolumes(benchmark::State& state) {
  const KRTgeometry& g = geometry();
  std::vector<double> v(static_cast<std::size_t>(kElements));
  for (auto _ : state) {
    vx::KRTstatus status;
    vx::KRFvolume_geometry(g, v, status);
    if (vx::failed(status)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_GeometryFromFile(benchmark::State& state) {
  const Columns& c = columns();
  for (auto _ : state) {
    vx::KRTstatus status;
    KRTgeometry g;
    vx::KRFcreate_fromfile_geometry(g, c.view(), static_cast<std::int32_t>(kElements), c.types, status);
    // Boxes and tubes must each end up in a single shape entry, hence two, however much the tube
    // widths differ.
    if (vx::failed(status) || g.shape.size() != 2) state.SkipWithError("not built");
    // Each iteration builds a fresh geometry, so it is released here, inside the timed loop, and
    // the release counts in the result.
    vx::KRFdestroy(g, status);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

BENCHMARK(BM_GeometrySolidAngles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeometryVolumes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeometryFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
