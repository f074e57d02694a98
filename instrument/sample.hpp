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

// A plain record of one unit cell. KRTsample holds one by value, and since the type has a base and
// a field list of its own, a lattice can also be declared apart from a sample. It declares no
// check function: edges of length 0 or angles that close no cell are kept as given.
struct KRTlattice {
  static constexpr std::string_view class_name = "KRTlattice";

  KRTbase base;
  // A cell with edges of length 0 does not exist, so the zeros stand for values not entered yet.
  // Symmetry is not filled in: a cubic cell of edge 4 needs 4 in the three lengths and the right
  // angle in the three angles, each set on its own.
  double a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
  // Starts as the field's own name and not as empty text, so code that asks whether a space group
  // was given must compare with this word.
  Text256 space_group = "space_group";

  // An entry ties a field's name to its member pointer. The list has to stand after the data
  // members, because inside the class body a qualified name finds just the members already
  // declared. A member added above needs an entry here as well, and one that a computation starts
  // to read needs its text changed.
  static constexpr auto fields = field_list(
      field("base", &KRTlattice::base).evident(),
      field("a", &KRTlattice::a).holds("the lattice constant a, the length of the first edge of the unit cell; "
                                       "carried with the object, no computation reads it"),
      field("b", &KRTlattice::b).holds("the lattice constant b, the length of the second edge; carried with the "
                                       "object, no computation reads it"),
      field("c", &KRTlattice::c).holds("the lattice constant c, the length of the third edge; carried with the "
                                       "object, no computation reads it"),
      field("alpha", &KRTlattice::alpha).holds("the cell angle between the edges b and c; carried with the "
                                               "object, no computation reads it"),
      field("beta", &KRTlattice::beta).holds("the cell angle between the edges a and c; carried with the object, "
                                             "no computation reads it"),
      field("gamma", &KRTlattice::gamma).holds("the cell angle between the edges a and b; carried with the "
                                               "object, no computation reads it"),
      field("space_group", &KRTlattice::space_group).holds("the space group of the crystal, as free text"));
};

using Vector3 = std::array<double, 3>;

// The vectors are std::array members and the lattice is a member object, so a copied sample has
// vectors and a lattice of its own, with no pointer shared between the two.
struct KRTsample {
  static constexpr std::string_view class_name = "KRTsample";

  KRTbase base;
  Text256 name = "name";
  // The placeholder is "formula", not the field's name as for name and shape; both coordinate
  // names likewise start as "coord".
  Text256 chemical_formula = "formula";
  double temperature = 0;
  // The empty braces matter: a std::array of doubles declared without them would start with
  // indeterminate values instead of three zeros.
  Vector3 electric_field{};
  // Belongs with electric_field: changing this text does not convert the three components, so the
  // two have to be changed together. The same holds for the magnetic pair.
  Text32 electric_coord = "coord";
  Vector3 magnetic_field{};
  Text32 magnetic_coord = "coord";
  double pressure = 0;
  // Has its own base besides the sample's, so the two objects carry separate base parts.
  KRTlattice lattice;
  // Both start as the zero vector, which gives no direction. Neither unit length nor independence
  // of the two is tested here.
  Vector3 uvec{}, vvec{};
  double psi = 0, omega = 0;
  Vector3 gonio{};
  // Not one of the type codes by which KRTshape picks its formulas; changing this text selects no
  // computation.
  Text32 shape = "shape";
  Vector3 x_geom{}, y_geom{}, position{}, dimensions{};
  // Each name needs its own initialiser, as "= 0" covers a single declarator. Relations between
  // the values, such as inner_radius not above radius, are not tested here, in contrast to
  // KRFcheck_holcyl.
  double radius = 0, inner_radius = 0, height = 0, mass = 0, molecular_weight = 0, xcoh = 0, xinc = 0, xabs = 0;

  // The entries follow the order of the member declarations, which makes a forgotten member easy
  // to spot.
  static constexpr auto fields = field_list(
      field("base", &KRTsample::base).evident(), field("name", &KRTsample::name).evident(),
      field("chemical_formula", &KRTsample::chemical_formula).holds("the sample's chemical formula, as free text"),
      field("temperature", &KRTsample::temperature)
          .holds("the sample's temperature; carried with the object, no computation reads it"),
      field("electric_field", &KRTsample::electric_field)
          .holds("the electric field at the sample, three components in the coordinates that electric_coord "
                 "names; carried with the object, no computation reads it"),
      field("electric_coord", &KRTsample::electric_coord)
          .holds("names the coordinates of electric_field, as free text"),
      field("magnetic_field", &KRTsample::magnetic_field)
          .holds("the magnetic field at the sample, three components in the coordinates that magnetic_coord "
                 "names; carried with the object, no computation reads it"),
      field("magnetic_coord", &KRTsample::magnetic_coord)
          .holds("names the coordinates of magnetic_field, as free text"),
      field("pressure", &KRTsample::pressure)
          .holds("the pressure on the sample; carried with the object, no computation reads it"),
      field("lattice", &KRTsample::lattice).holds("the sample's crystal lattice"),
      field("uvec", &KRTsample::uvec)
          .holds("the first of the two vectors (with vvec) of the crystal's orientation; carried with the object, "
                 "no computation reads it"),
      field("vvec", &KRTsample::vvec)
          .holds("the second vector of the crystal's orientation; carried with the object, no computation reads "
                 "it"),
      field("psi", &KRTsample::psi)
          .holds("an angle of the sample's orientation, in degrees or radians as the user keeps it: no computation "
                 "reads it, so the library fixes neither"),
      field("omega", &KRTsample::omega)
          .holds("an angle of the sample's orientation, in degrees or radians as the user keeps it: no computation "
                 "reads it, so the library fixes neither"),
      field("gonio", &KRTsample::gonio)
          .holds("the three goniometer values of the sample's orientation; carried with the object, no "
                 "computation reads them"),
      field("shape", &KRTsample::shape)
          .holds("the name of the sample's shape, as free text: no fixed set of names"),
      field("x_geom", &KRTsample::x_geom)
          .holds("the first of the two vectors (with y_geom) that orient the shape; carried with the object, no "
                 "computation reads it"),
      field("y_geom", &KRTsample::y_geom)
          .holds("the second vector that orients the shape; carried with the object, no computation reads it"),
      field("position", &KRTsample::position)
          .holds("the sample's position, three components; carried with the object, no computation reads it"),
      field("dimensions", &KRTsample::dimensions)
          .holds("the shape's three dimensions; carried with the object, no computation reads them"),
      field("radius", &KRTsample::radius)
          .holds("the shape's radius; carried with the object, no computation reads it"),
      field("inner_radius", &KRTsample::inner_radius)
          .holds("the shape's inner radius; carried with the object, no computation reads it"),
      field("height", &KRTsample::height)
          .holds("the shape's height; carried with the object, no computation reads it"),
      field("mass", &KRTsample::mass).holds("the sample's mass; carried with the object, no computation reads it"),
      field("molecular_weight", &KRTsample::molecular_weight)
          .holds("the molecular weight of the sample's formula; carried with the object, no computation reads it"),
      field("xcoh", &KRTsample::xcoh)
          .holds("the coherent scattering cross-section; carried with the object, no computation reads it"),
      field("xinc", &KRTsample::xinc)
          .holds("the incoherent scattering cross-section; carried with the object, no computation reads it"),
      field("xabs", &KRTsample::xabs)
          .holds("the absorption cross-section; carried with the object, no computation reads it"));
};

}  // namespace vx
