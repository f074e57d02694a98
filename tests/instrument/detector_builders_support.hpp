// Shared helpers of the detector builder tests: detectors made row by row (with their tables and a
// geometry of chosen shape entries, every element facing along its own direction), their arrays
// back as lists, and positions from a distance and two angles in degrees.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "console_lines.hpp"
#include "core/memory.hpp"
#include "instrument/detector.hpp"
#include "instrument/detector_builders.hpp"
#include "frames_support.hpp"
#include "instrument/shape.hpp"
#include "instrument_support.hpp"
#include "standin.hpp"

namespace vx::test {

using Reals = std::vector<double>;

/// One detector row; the geometry element sits at (L2, theta, phi) in entry `entry` of the shape
/// table with the dimensions `dims`.
struct Row {
  std::int32_t det_no = 0;
  double L2 = 1, theta = 0, phi = 0, delay = 0, dead = 0;
  std::int32_t checksum = 0, group = 0, kind = kDetectorNoTable, type_index = 0;
  double omega = 1;
  std::int32_t entry = 1;
  Reals dims = {0.0};
};

/// The shape types of the entries, the helium-3 rows (gas pressure, wall thickness) and the solid
/// rows (macroscopic cross-section); a table without rows is left not valid.
struct Tables {
  Ints entry_types = {kShapePoint};
  std::vector<std::pair<double, double>> he3;
  Reals solid;
};

/// The position of distance L2 in the direction (theta, phi), in degrees.
inline Vec3 position_of(double L2, double theta, double phi) {
  const double t = theta * kPi / 180, p = phi * kPi / 180;
  return {L2 * std::sin(t) * std::cos(p), L2 * std::sin(t) * std::sin(p), L2 * std::cos(t)};
}

template <class T>
void fill(PtrArray<T, 1>& a, const std::vector<T>& v) {
  KRTstatus s;
  KRFallocDims(a, {static_cast<std::int32_t>(v.size())}, s);
  std::copy(v.begin(), v.end(), a.flat().begin());
}

/// A valid detector of these rows, tables and geometry; the console is left empty.
inline KRTdetector detector_of(const std::vector<Row>& rows, const Tables& t = {}) {
  KRTstatus s;
  KRTdetector d;
  const auto each = [&](auto get) {
    std::vector<std::decay_t<decltype(get(rows[0]))>> v;
    for (const Row& r : rows) v.push_back(get(r));
    return v;
  };
  if (!rows.empty()) {
    fill(d.checksum, each([](const Row& r) { return r.checksum; }));
    fill(d.det_no, each([](const Row& r) { return r.det_no; }));
    fill(d.delay_time, each([](const Row& r) { return r.delay; }));
    fill(d.dead_time, each([](const Row& r) { return r.dead; }));
    fill(d.theta, each([](const Row& r) { return r.theta; }));
    fill(d.L2, each([](const Row& r) { return r.L2; }));
    fill(d.phi, each([](const Row& r) { return r.phi; }));
    fill(d.group_index, each([](const Row& r) { return r.group; }));
    fill(d.det_type, each([](const Row& r) { return r.kind; }));
    fill(d.type_index, each([](const Row& r) { return r.type_index; }));
    fill(d.omega, each([](const Row& r) { return r.omega; }));
  } else {
    for (auto m : {&KRTdetector::checksum, &KRTdetector::det_no, &KRTdetector::group_index, &KRTdetector::det_type,
                   &KRTdetector::type_index})
      fill(d.*m, Ints{});
    for (auto m : {&KRTdetector::delay_time, &KRTdetector::dead_time, &KRTdetector::theta, &KRTdetector::L2,
                   &KRTdetector::phi, &KRTdetector::omega})
      fill(d.*m, Reals{});
  }

  // Geometry: identity turns, the rows of each entry in row order.
  Columns positions;
  Matrices turns;
  Ints to_shape, to_index;
  std::vector<Ints> members(t.entry_types.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    positions.push_back(position_of(r.L2, r.theta, r.phi));
    Mat3 identity;
    identity(0, 0) = identity(1, 1) = identity(2, 2) = 1;
    turns.push_back(identity);
    to_shape.push_back(r.entry);
    members[static_cast<std::size_t>(r.entry - 1)].push_back(static_cast<std::int32_t>(i));
    to_index.push_back(static_cast<std::int32_t>(members[static_cast<std::size_t>(r.entry - 1)].size()));
  }
  std::vector<KRTshape> shapes(t.entry_types.size());
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    const Ints& m = members[k];
    const Index height = m.empty() ? 1 : static_cast<Index>(rows[static_cast<std::size_t>(m[0])].dims.size());
    Reals block;
    for (const std::int32_t e : m) {
      const Reals& dims = rows[static_cast<std::size_t>(e)].dims;
      block.insert(block.end(), dims.begin(), dims.end());
    }
    KRFcreate_fields(shapes[k],
                     Given<KRTshape>()
                         .with(&KRTshape::shape_type, t.entry_types[k])
                         .with(&KRTshape::dimensions, ShapeDimensions(block.data(), {height, static_cast<Index>(m.size())})),
                     s);
  }
  const KRTtranslation translation = translation_of(positions);
  const KRTorientation orientation = orientation_of(turns);
  KRFcreate_fields(d.geometry,
                   Given<KRTgeometry>()
                       .with(&KRTgeometry::translation, translation)
                       .with(&KRTgeometry::orientation, orientation)
                       .with(&KRTgeometry::elmt_to_shape, to_shape)
                       .with(&KRTgeometry::elmt_to_index, to_index)
                       .with(&KRTgeometry::shape, shapes),
                   s);

  if (!t.he3.empty()) {
    Reals gas, wall;
    for (const auto& [g, w] : t.he3) {
      gas.push_back(g);
      wall.push_back(w);
    }
    Ints checks(t.he3.size(), 0);
    KRFcreate_fields(d.det_he3,
                     Given<KRTdet_he3>()
                         .with(&KRTdet_he3::checksum, checks)
                         .with(&KRTdet_he3::gas_pressure, gas)
                         .with(&KRTdet_he3::wall_thickness, wall),
                     s);
  }
  if (!t.solid.empty()) {
    Ints checks(t.solid.size(), 0);
    KRFcreate_fields(
        d.det_solid,
        Given<KRTdet_solid>().with(&KRTdet_solid::checksum, checks).with(&KRTdet_solid::macro_xs, t.solid), s);
  }
  KRFmark_valid(d.base);
  EXPECT_FALSE(failed(s)) << ::testing::PrintToString(printed());
  standin::take_output();
  return d;
}

/// The dimensions column of element e (1-based) of a geometry.
inline Reals dims_of(const KRTgeometry& g, std::int32_t e) {
  const KRTshape& entry = g.shape.flat()[static_cast<std::size_t>(g.elmt_to_shape(e - 1) - 1)];
  const Index rows = entry.dimensions.extent(0);
  const Index c = g.elmt_to_index(e - 1) - 1;
  return Reals(entry.dimensions.data() + rows * c, entry.dimensions.data() + rows * (c + 1));
}

/// The shape type of element e (1-based) of a geometry.
inline std::int32_t type_of(const KRTgeometry& g, std::int32_t e) {
  return g.shape.flat()[static_cast<std::size_t>(g.elmt_to_shape(e - 1) - 1)].shape_type;
}

/// The position of element e (1-based) of a geometry.
inline Vec3 vector_of(const KRTgeometry& g, std::int32_t e) {
  return {g.translation.vector(0, e - 1), g.translation.vector(1, e - 1), g.translation.vector(2, e - 1)};
}

/// The work of one build: shape types and dimensions, both row counters.
struct Build {
  KRTdetector effective;
  std::vector<std::int32_t> types;
  std::vector<double> dims;
  std::int32_t solid = 1, he3 = 1;

  explicit Build(std::int32_t n, KRTstatus& status) : types(static_cast<std::size_t>(n), 0), dims(3 * types.size(), 0) {
    KRFresize_detector(effective, n, status);
  }
  Grid<double, 2> grid() { return Grid<double, 2>(dims.data(), {3, static_cast<Index>(types.size())}); }
  void add(const std::vector<Ints>& groups, const KRTdetector& reference, KRTstatus& status) {
    for (std::size_t g = 0; g < groups.size(); ++g)
      KRFeffective_detector(groups[g], static_cast<std::int32_t>(g + 1), reference, effective, solid, he3, types,
                            grid(), status);
  }
  void finish(KRTstatus& status) {
    KRFfinish_effective_detector(effective, solid - 1, he3 - 1, types,
                                 Grid<const double, 2>(dims.data(), {3, static_cast<Index>(types.size())}), status);
  }
};

/// The effective detector of the groups, built in the callers' order.
inline KRTdetector effective_of(const KRTdetector& reference, const std::vector<Ints>& groups, KRTstatus& status) {
  Build b(static_cast<std::int32_t>(groups.size()), status);
  b.add(groups, reference, status);
  b.finish(status);
  return b.effective;
}

inline void expect_near(const Vec3& a, const Vec3& b, double tol, const std::string& what) {
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " component " << k;
}

}  // namespace vx::test
