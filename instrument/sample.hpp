// The sample of a run and its crystal lattice: data carried with a run file, nothing computed from
// them, so no units are fixed.
#pragma once

#include <array>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

struct KRTlattice {
  static constexpr std::string_view class_name = "KRTlattice";

  KRTbase base;
  double a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
  Text256 space_group = "space_group";

  static constexpr auto fields =
      field_list(field("base", &KRTlattice::base), field("a", &KRTlattice::a), field("b", &KRTlattice::b),
                 field("c", &KRTlattice::c), field("alpha", &KRTlattice::alpha), field("beta", &KRTlattice::beta),
                 field("gamma", &KRTlattice::gamma), field("space_group", &KRTlattice::space_group));
};

using Vector3 = std::array<double, 3>;

struct KRTsample {
  static constexpr std::string_view class_name = "KRTsample";

  KRTbase base;
  Text256 name = "name";
  Text256 chemical_formula = "formula";
  double temperature = 0;
  Vector3 electric_field{};
  Text32 electric_coord = "coord";
  Vector3 magnetic_field{};
  Text32 magnetic_coord = "coord";
  double pressure = 0;
  KRTlattice lattice;
  Vector3 uvec{}, vvec{};
  double psi = 0, omega = 0;
  Vector3 gonio{};
  Text32 shape = "shape";
  Vector3 x_geom{}, y_geom{}, position{}, dimensions{};
  double radius = 0, inner_radius = 0, height = 0, mass = 0, molecular_weight = 0, xcoh = 0, xinc = 0, xabs = 0;

  static constexpr auto fields = field_list(
      field("base", &KRTsample::base), field("name", &KRTsample::name),
      field("chemical_formula", &KRTsample::chemical_formula), field("temperature", &KRTsample::temperature),
      field("electric_field", &KRTsample::electric_field), field("electric_coord", &KRTsample::electric_coord),
      field("magnetic_field", &KRTsample::magnetic_field), field("magnetic_coord", &KRTsample::magnetic_coord),
      field("pressure", &KRTsample::pressure), field("lattice", &KRTsample::lattice),
      field("uvec", &KRTsample::uvec), field("vvec", &KRTsample::vvec), field("psi", &KRTsample::psi),
      field("omega", &KRTsample::omega), field("gonio", &KRTsample::gonio), field("shape", &KRTsample::shape),
      field("x_geom", &KRTsample::x_geom), field("y_geom", &KRTsample::y_geom),
      field("position", &KRTsample::position), field("dimensions", &KRTsample::dimensions),
      field("radius", &KRTsample::radius), field("inner_radius", &KRTsample::inner_radius),
      field("height", &KRTsample::height), field("mass", &KRTsample::mass),
      field("molecular_weight", &KRTsample::molecular_weight), field("xcoh", &KRTsample::xcoh),
      field("xinc", &KRTsample::xinc), field("xabs", &KRTsample::xabs));
};

}  // namespace vx
