// Volumes and solid angles of the elements of a whole instrument's detectors: 1 200 000 elements of
// one shape type, all at once through the shape's routine, and one element at a time as a caller
// that visits elements of several shapes in its own order does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/status.hpp"
#include "instrument/shape.hpp"

namespace {

using vx::Index;
using vx::KRTshape;

constexpr Index kElements = 1200000;

/// A shape of the type viewing storage of its own, and the sample's position seen from each element:
/// tubes and boxes a few metres away in every direction, polygons of four vertices.
struct Elements {
  std::vector<double> dims, positions;
  KRTshape shape;

  explicit Elements(std::int32_t type) : positions(static_cast<std::size_t>(3 * kElements)) {
    const Index rows = type == vx::kShapeBox ? 3 : type == vx::kShapeCylinder ? 2 : 9;
    dims.resize(static_cast<std::size_t>(rows * kElements));
    for (Index e = 0; e < kElements; ++e) {
      double* c = dims.data() + rows * e;
      const double f = 1 + 1e-7 * static_cast<double>(e);
      const std::vector<double> column =
          type == vx::kShapeBox        ? std::vector<double>{0.02 * f, 0.3, 0.01}
          : type == vx::kShapeCylinder ? std::vector<double>{0.0127 * f, 0.3}
                                       : std::vector<double>{0, 0.02 * f, 0.02 * f, 0, 0, 0, 0.03, 0.03, 0.01};
      std::copy(column.begin(), column.end(), c);
      const double theta = 3.1 * static_cast<double>(e) / kElements + 0.02, phi = 0.37 * static_cast<double>(e);
      const double p[3] = {-4 * std::sin(theta) * std::cos(phi), -4 * std::sin(theta) * std::sin(phi),
                           -4 * std::cos(theta)};
      std::copy(p, p + 3, positions.data() + 3 * e);
    }
    shape.shape_type = type;
    shape.dimensions.associate(dims.data(), {rows, kElements});
    shape.base.valid = true;
  }
};

const Elements& elements(std::int32_t type) {
  static const Elements box(vx::kShapeBox), tube(vx::kShapeCylinder), polygon(vx::kShapePolygon);
  return type == vx::kShapeBox ? box : type == vx::kShapeCylinder ? tube : polygon;
}

void BM_ShapeVolumes(benchmark::State& state) {
  const Elements& in = elements(static_cast<std::int32_t>(state.range(0)));
  std::vector<double> v(static_cast<std::size_t>(kElements));
  for (auto _ : state) {
    vx::KRFvolume_shape(in.shape, v);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_ShapeSolidAngles(benchmark::State& state) {
  const Elements& in = elements(static_cast<std::int32_t>(state.range(0)));
  std::vector<double> omega(static_cast<std::size_t>(kElements));
  const vx::ShapePositions p(in.positions.data(), {3, kElements});
  for (auto _ : state) {
    vx::KRTstatus status;
    vx::KRFsolid_angle_shape(in.shape, p, omega, status);
    if (vx::failed(status)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(omega.data());
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_ShapeSolidAnglesByElement(benchmark::State& state) {
  const Elements& in = elements(static_cast<std::int32_t>(state.range(0)));
  std::vector<double> omega(static_cast<std::size_t>(kElements));
  for (auto _ : state) {
    for (Index e = 0; e < kElements; ++e) {
      const double* p = in.positions.data() + 3 * e;
      omega[static_cast<std::size_t>(e)] =
          vx::KRFsolid_angle_element_shape(in.shape, static_cast<std::int32_t>(e + 1), {p[0], p[1], p[2]});
    }
    benchmark::DoNotOptimize(omega.data());
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

// Argument: the shape type (1 box, 2 cylinder, 5 polygon).
BENCHMARK(BM_ShapeVolumes)->Arg(vx::kShapeBox)->Arg(vx::kShapeCylinder)->Arg(vx::kShapePolygon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeSolidAngles)->Arg(vx::kShapeBox)->Arg(vx::kShapeCylinder)->Arg(vx::kShapePolygon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeSolidAnglesByElement)->Arg(vx::kShapeBox)->Arg(vx::kShapeCylinder)->Arg(vx::kShapePolygon)->Unit(benchmark::kMillisecond);

}  // namespace
