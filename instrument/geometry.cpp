/*
 * Builds and reads the geometry of a set of elements, where elements of like shape share one entry
 * of a shape table. Two maps tie them together: elmt_to_shape gives an element's entry and
 * elmt_to_index its column within that entry, both counted from 1, with 0 for no shape. Apart from
 * the default one, the builders fill translation and orientation per element and leave the table
 * and maps to group_elements. An effective geometry is made in two steps,
 * KRFcopy_index_from_geometry for each element and then KRFfinish_effective_geometry once. Volumes
 * and solid angles are looked up through the maps.
 */
#include "instrument/geometry.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "kernels/rank.hpp"

namespace vx {

namespace {

// Both only record a message in the status. The routine itself has to return after refuse, while
// after warn it mostly carries on with what it can still do.
constexpr Refusals refuse{.code = 2};
constexpr Refusals warn{.severity = kWarning, .code = 2};

std::int32_t to32(Index n) { return static_cast<std::int32_t>(n); }
std::size_t at(Index i) { return static_cast<std::size_t>(i); }
bool in_range(std::int32_t i, Index n) { return i >= 1 && i <= n; }

// An unallocated table becomes an empty span, so loops over it do nothing and every entry number
// fails the range test.
std::span<const KRTshape> entries(const PlainArray<KRTshape, 1>& table) {
  return table.allocated() ? table.flat() : std::span<const KRTshape>();
}

/// Both maps with n entries, all 0 (an element of no entry points nowhere).
bool new_maps(KRTgeometry& g, std::int32_t n, KRTstatus& status) {
  // False means a map got no storage; callers then return before marking the geometry valid.
  KRFallocDims_ext_i1(g.elmt_to_shape, n, status);
  KRFallocDims_ext_i1(g.elmt_to_index, n, status);
  if (!g.elmt_to_shape.associated() || !g.elmt_to_index.associated()) return false;
  std::fill(g.elmt_to_shape.flat().begin(), g.elmt_to_shape.flat().end(), 0);
  std::fill(g.elmt_to_index.flat().begin(), g.elmt_to_index.flat().end(), 0);
  return true;
}

/// Groups the elements 1..n by key into the shape table: one entry per key value of at least lo
/// that occurs, in ascending order of value. `fill(entry, key, members)` makes each entry from its
/// members (element numbers from 1, ascending); every member gets the entry's number in
/// `elmt_to_shape` and its place among the members in `elmt_to_index`; an element whose key is
/// below lo gets 0 in both. The keys are ranked once, so nothing is sized by their values. Both maps
/// must hold n entries (the callers have made them so).
template <class Fill>
void group_elements(std::span<const std::int32_t> keys, std::int32_t lo, KRTgeometry& g, std::string_view routine,
                    KRTstatus& status, Fill&& fill) {
  const auto n = static_cast<Index>(keys.size());
  if (g.elmt_to_shape.size() < n || g.elmt_to_index.size() < n) {
    refuse(status, "maps shorter than the elements to group", routine);
    return;
  }
  // Holds element numbers from 1 in ascending order of key. With lo = 1, keys {3, 0, 3, 1} rank as
  // {2, 4, 1, 3}: element 2 is left out, element 4 makes entry 1, and elements 1 and 3 make entry
  // 2. The maps become {2, 0, 2, 1} and {1, 0, 2, 1}.
  std::vector<std::int32_t> order(keys.size());
  KRFrank_i1(Vec<const std::int32_t>(keys.data(), n), Vec<std::int32_t>(order.data(), n));
  // Takes a place in the ranking, not an element number: key(0) is the smallest key.
  const auto key = [&](Index a) { return keys[at(order[at(a)] - 1)]; };
  // Ranked keys put everything below lo at the front, so one index separates the elements left out
  // from those grouped.
  Index first = 0;
  while (first < n && key(first) < lo) ++first;
  for (Index a = 0; a < first; ++a) {
    g.elmt_to_shape(order[at(a)] - 1) = 0;
    g.elmt_to_index(order[at(a)] - 1) = 0;
  }
  // The distinct keys are counted first so that the table is sized once, before fill receives a
  // reference to any entry.
  std::int32_t used = 0;
  for (Index a = first; a < n; ++a)
    if (a == first || key(a) != key(a - 1)) ++used;
  KRFrealloc(g.shape, used, false, status);
  if (!g.shape.allocated() || g.shape.size() != used) return;
  std::int32_t entry = 0;
  for (Index a = first; a < n;) {
    const std::int32_t v = key(a);
    Index b = a + 1;
    while (b < n && key(b) == v) ++b;
    // A view into the ranking, not a copy; fill sees the element numbers of this run of equal keys
    // only.
    const std::span<const std::int32_t> members(order.data() + a, at(b - a));
    fill(g.shape.flat()[at(entry)], v, members);
    // The count moves on before the maps are written, which turns the 0-based table position into
    // the entry number from 1 that they store.
    ++entry;
    for (std::size_t c = 0; c < members.size(); ++c) {
      g.elmt_to_shape(members[c] - 1) = entry;
      g.elmt_to_index(members[c] - 1) = static_cast<std::int32_t>(c + 1);
    }
    a = b;
  }
}

/// The entry and column of element i (0-based), or null when the maps point outside the table.
const KRTshape* entry_of(std::span<const KRTshape> table, const KRTgeometry& g, Index i, std::int32_t& column) {
  const std::int32_t s = g.elmt_to_shape(i);
  // The column is set even when the result is null, and only the entry number is tested here. The
  // element i must lie within both maps, which outputs_fit establishes for the callers.
  column = g.elmt_to_index(i);
  return in_range(s, static_cast<Index>(table.size())) ? &table[at(s - 1)] : nullptr;
}

/// Maps of one length and an output of one value per element; otherwise an error naming the routine.
bool outputs_fit(const KRTgeometry& g, std::size_t out, std::string_view routine, KRTstatus& status) {
  if (g.elmt_to_index.size() != g.elmt_to_shape.size()) {
    refuse(status, "elmt_to_shape and elmt_to_index must be of the same length", routine);
    return false;
  }
  if (static_cast<Index>(out) != g.elmt_to_shape.size()) {
    refuse(status, "output array must hold one value per element", routine);
    return false;
  }
  return true;
}

/// Elements whose frame changes run through one buffer at a time.
constexpr Index kChunk = 1024;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Standard routines

void KRTgeometry::check(KRTstatus& status) const {
  // Translation and orientation are checked in any case, but table entries not marked valid are
  // passed over.
  KRFcheck(translation, status);
  KRFcheck(orientation, status);
  for (const KRTshape& s : entries(shape))
    if (KRFvalid(s)) KRFcheck(s, status);
}

void KRTgeometry::destroy(KRTstatus& status) {
  if (KRFvalid(translation)) KRFdestroy(translation, status);
  if (KRFvalid(orientation)) KRFdestroy(orientation, status);
  if (shape.allocated() && KRFvalid_array<KRTshape>(shape.flat())) KRFdealloc(shape, status);
  KRFdeallocDims_i1(elmt_to_shape, status);
  KRFdeallocDims_i1(elmt_to_index, status);
  // The mark goes last, after the parts and both maps have been dealt with.
  KRFclear_valid(*this);
}

void KRTgeometry::set_reference(const KRTgeometry& source, KRTstatus& status) {
  // Nothing is given explicitly, so the source is the only supplier of values.
  KRFset_fields(*this, status, {}, &source);
}

Index KRTgeometry::count() const { return elmt_to_shape.size(); }

// ---------------------------------------------------------------------------------------------
// Class operations

void KRFresize_geometry(KRTgeometry& g, std::int32_t n, KRTstatus& status) {
  // The shape table is left alone: its length counts distinct shapes, not elements, so it does not
  // follow n.
  KRFreallocDims_ext_i1(g.elmt_to_shape, n, false, status);
  KRFreallocDims_ext_i1(g.elmt_to_index, n, false, status);
  KRFresize_orientation(g.orientation, n, status);
  KRFresize_translation(g.translation, n, status);
}

// ---------------------------------------------------------------------------------------------
// Builders

void KRFcreate_default_geometry(KRTgeometry& g, std::span<const std::int32_t> selected, KRTstatus& status) {
  const auto n = to32(static_cast<Index>(selected.size()));
  // Placeholders of 1.0 throughout (not an identity rotation).
  const std::vector<double> ones(at(9 * static_cast<Index>(n)), 1.0);
  // A table already allocated keeps its length, but it needs an entry 1.
  if (!g.shape.allocated() || g.shape.size() == 0) KRFrealloc(g.shape, 1, false, status);
  if (!g.shape.allocated() || g.shape.size() == 0) return;
  // All n elements become columns of entry 1, a point. Further entries of a longer table stay, but
  // no element refers to them.
  KRFcreate_fields(g.shape.flat()[0],
                   Given<KRTshape>()
                       .with(&KRTshape::shape_type, kShapePoint)
                       .with(&KRTshape::dimensions, ShapeDimensions(ones.data(), {1, n})),
                   status);
  KRFcreate_fields(g.translation,
                   Given<KRTtranslation>().with(&KRTtranslation::vector, Grid<const double, 2>(ones.data(), {3, n})),
                   status);
  KRFcreate_fields(g.orientation,
                   Given<KRTorientation>().with(&KRTorientation::rotmat, Grid<const double, 3>(ones.data(), {3, 3, n})),
                   status);
  KRFallocDims_ext_i1(g.elmt_to_index, n, status);
  KRFallocDims_ext_i1(g.elmt_to_shape, n, status);
  if (!g.elmt_to_shape.associated() || !g.elmt_to_index.associated()) return;
  for (std::int32_t i = 0; i < n; ++i) {
    // For n = 3 the maps become {1, 1, 1} and {1, 2, 3}: one shared entry, one column per element.
    g.elmt_to_shape(i) = 1;
    g.elmt_to_index(i) = i + 1;
  }
  KRFmark_valid(g);
}

void KRFcreate_index_geometry(KRTgeometry& g, const KRTgeometry& reference, std::span<const std::int32_t> position_map,
                              std::span<const std::int32_t> order, std::span<const std::int32_t> reference_elements,
                              KRTstatus& status) {
  constexpr std::string_view routine = "KRFcreate_index_geometry";
  // A geometry built from itself reads its old self, which the return to the default would release.
  KRTgeometry held;
  const KRTgeometry* ref = &reference;
  // The swap leaves g in its default state and keeps the old contents alive in held until the
  // routine returns.
  if (&reference == &g) {
    std::swap(held, g);
    ref = &held;
  } else {
    KRFreset(g, status);
  }
  const std::span<const std::int32_t> P = position_map, O = order, R = reference_elements;
  const auto n = static_cast<Index>(R.size());
  // The smallest of the four counts, so that a reference element up to it can be read from both
  // maps, the translation and the orientation.
  const Index n_ref = std::min({ref->elmt_to_shape.size(), ref->elmt_to_index.size(), ref->translation.count(),
                                ref->orientation.count()});
  // By now g has been returned to its default, so a refusal from here on does not bring its
  // earlier contents back.
  if (!KRFindex_maps_fit(P, O, R, n_ref, routine, status)) return;
  // Every new element exactly once.
  std::vector<std::int32_t> key(at(n), 0), column(at(n), 0);
  {
    // With n positions and n elements, ruling out repeats is enough to show that none is missed.
    // P(O) = {1, 1} would leave element 2 without a source.
    std::vector<bool> placed(at(n), false);
    for (Index i = 0; i < n; ++i) {
      const std::int32_t j = P[at(O[at(i)] - 1)];
      if (placed[at(j - 1)]) {
        refuse(status, "position map P(O) must take every value 1 to n once (KRFcreate_index_geometry)");
        return;
      }
      placed[at(j - 1)] = true;
    }
  }
  const std::span<const KRTshape> table = entries(ref->shape);
  for (Index i = 0; i < n; ++i) {
    // Element q of the reference becomes element j of the new geometry. With R = {5, 7}, O = {2,
    // 1} and P = {1, 2}, element 5 becomes 2 and element 7 becomes 1.
    const std::int32_t q = R[at(i)], j = P[at(O[at(i)] - 1)];
    const std::int32_t s = ref->elmt_to_shape(q - 1), c = ref->elmt_to_index(q - 1);
    // An entry number below 1 is accepted, as it marks an element without a shape; its key then
    // falls below the 1 passed to group_elements, and the new element gets 0 in both maps.
    if (s >= 1 && (s > static_cast<Index>(table.size()) || !in_range(c, KRFnelements_shape(table[at(s - 1)])))) {
      refuse(status, "reference element maps point outside its shape table (KRFcreate_index_geometry)");
      return;
    }
    // The reference's entry number is the grouping key, so elements that shared an entry still do,
    // and unused entries drop out. If only entries 2 and 5 are used, they become 1 and 2.
    key[at(j - 1)] = s;
    column[at(j - 1)] = c;
  }
  KRFcreate_index_translation(g.translation, ref->translation, P, O, R, status);
  KRFcreate_index_orientation(g.orientation, ref->orientation, P, O, R, status);
  if (!new_maps(g, to32(n), status)) return;
  // Long enough for the largest possible group, all n elements in one entry, and reused for each
  // entry.
  std::vector<std::int32_t> columns(at(n));
  const auto fill = [&](KRTshape& entry, std::int32_t r, std::span<const std::int32_t> members) {
    // Translates members into their columns of the reference entry, in member order: new elements
    // 2 and 5 that came from columns 7 and 3 ask for {7, 3}.
    for (std::size_t k = 0; k < members.size(); ++k) columns[k] = column[at(members[k] - 1)];
    KRFcreate_index_shape(entry, table[at(r - 1)],
                          Vec<const std::int32_t>(columns.data(), static_cast<Index>(members.size())), status);
  };
  group_elements(key, 1, g, routine, status, fill);
  KRFmark_valid(g);
}

void KRFcreate_fromfile_geometry(KRTgeometry& g, const GeometryColumns& columns, std::int32_t n,
                                 std::span<const std::int32_t> type_codes, KRTstatus& status) {
  // A negative n counts as 0 here, since converting it to an unsigned size would give a huge
  // number; it is refused below.
  const auto count = static_cast<std::size_t>(n < 0 ? 0 : n);
  const std::array<std::span<const double>, 9> all{columns.w_x, columns.w_y,   columns.w_z, columns.a_x, columns.a_y,
                                                   columns.a_z, columns.phi, columns.theta, columns.L2};
  const bool short_column = std::any_of(all.begin(), all.end(), [&](auto c) { return c.size() < count; });
  if (n < 0 || short_column || type_codes.size() < count) {
    refuse(status, "every column and the type codes must hold one value per detector (KRFcreate_fromfile_geometry)");
    return;
  }
  // Columns may be longer than n; only their first n values are used.
  const auto first = [&](std::span<const double> c) { return c.first(count); };
  {
    std::vector<double> theta(count), phi(count);
    for (std::size_t i = 0; i < count; ++i) {
      theta[i] = columns.theta[i] * kRadiansPerDegree;
      phi[i] = columns.phi[i] * kRadiansPerDegree;
    }
    KRFcreate_l2thetaphi_translation(g.translation, first(columns.L2), theta, phi, status);
  }
  // Unlike the translation, which got radians, the orientation is handed phi and theta as they
  // stand in the columns, in degrees.
  KRFcreate_alphaxyz_orientation(g.orientation, first(columns.a_x), first(columns.a_y), first(columns.a_z),
                                 first(columns.phi), first(columns.theta), status);
  if (!new_maps(g, n, status)) return;
  // The widths of one entry's members side by side, so that every entry costs its own size only.
  std::vector<double> wx(count), wy(count), wz(count);
  // A plain array because std::vector<bool> packs its values into bits and has no bool pointer to
  // pass on. Every value is true, so no member is masked out.
  const std::unique_ptr<bool[]> mask(new bool[count > 0 ? count : 1]);
  std::fill_n(mask.get(), count, true);
  // The type code itself is the key, and the lower limit is 0: code 0 forms an entry like any
  // other, while a negative code leaves its element without a shape.
  group_elements(type_codes.first(count), 0, g, "KRFcreate_fromfile_geometry", status,
                 [&](KRTshape& entry, std::int32_t type, std::span<const std::int32_t> members) {
                   // A tube's width columns hold its diameter, the cylinder its radius.
                   const double across = type == kShapeCylinder ? 0.5 : 1.0;
                   for (std::size_t k = 0; k < members.size(); ++k) {
                     const auto e = at(members[k] - 1);
                     // Only the x width is halved, and only for cylinders: 0.025 becomes 0.0125.
                     // Members are packed from place 0, overwriting those of the entry before.
                     wx[k] = across * columns.w_x[e];
                     wy[k] = columns.w_y[e];
                     wz[k] = columns.w_z[e];
                   }
                   const auto m = static_cast<Index>(members.size());
                   KRFfill_masked_shape(entry, type, Vec<const double>(wx.data(), m), Vec<const double>(wy.data(), m),
                                        Vec<const double>(wz.data(), m), Vec<const bool>(mask.get(), m), status);
                 });
  KRFmark_valid(g);
}

// ---------------------------------------------------------------------------------------------
// Effective geometry, volumes and solid angles

bool KRFcopy_index_from_geometry(const KRTgeometry& reference, std::int32_t p, std::span<const std::int32_t> list,
                                 bool single_source, std::span<std::int32_t> types, Grid<double, 2> dimensions,
                                 KRTgeometry& effective, KRTstatus& status, KRTtranslation* translation_out) {
  // Element p of the effective geometry is taken from the first listed reference element alone;
  // the rest of the list affects only the return value. The effective shape table and maps are not
  // touched here, as the type and dimensions go into the caller's collecting arrays.
  if (list.empty()) {
    warn(status, "list of reference elements is empty (KRFcopy_index_from_geometry)");
    return false;
  }
  const Index n_ref = std::min(reference.elmt_to_shape.size(), reference.elmt_to_index.size());
  const bool listed = std::all_of(list.begin(), list.end(), [&](std::int32_t q) { return in_range(q, n_ref); });
  if (!listed) warn(status, "reference element outside the reference maps (KRFcopy_index_from_geometry)");
  // Starting from listed keeps the loop from reading the maps at an element outside them. A list
  // of one valid element has one entry without any comparison.
  bool one_entry = listed;
  for (std::size_t j = 1; one_entry && j < list.size(); ++j)
    one_entry = reference.elmt_to_shape(list[j] - 1) == reference.elmt_to_shape(list[0] - 1);
  // True only for a single source whose listed elements share one entry number: entries {2, 2, 2}
  // qualify, {2, 2, 3} do not.
  const bool result = single_source && one_entry;

  const std::int32_t q = list[0];
  const std::span<const KRTshape> table = entries(reference.shape);
  // Tested again for q alone, because a bad element later in the list does not stop the first from
  // being used.
  if (in_range(q, n_ref)) {
    const std::int32_t k = reference.elmt_to_shape(q - 1);
    if (!in_range(k, static_cast<Index>(table.size()))) {
      warn(status, "reference element has no shape entry (KRFcopy_index_from_geometry)");
    } else {
      const KRTshape& entry = table[at(k - 1)];
      if (in_range(p, dimensions.extent(1)))
        KRFget_index_shape(entry, reference.elmt_to_index(q - 1), dimensions.column(p - 1), status);
      else
        warn(status, "collected dimensions have no column for the element (KRFcopy_index_from_geometry)");
      if (in_range(p, static_cast<Index>(types.size())))
        KRFget_fields(entry, status, Wanted<KRTshape>().with(&KRTshape::shape_type, &types[at(p - 1)]));
      else
        warn(status, "collected shape types have no entry for the element (KRFcopy_index_from_geometry)");
    }
  }
  // Position and orientation are copied even when the shape lookup above ended in a warning.
  KRFcopy_index_from_translation(reference.translation, q, p, effective.translation, status);
  KRFcopy_index_from_orientation(reference.orientation, q, p, effective.orientation, status);

  if (result && translation_out != nullptr) {
    std::array<double, 3> v{};
    KRFget_index_translation(effective.translation, p, v, status);
    // With p outside the effective translation, translation_out keeps what it held instead of
    // receiving the zeros v started with.
    if (in_range(p, effective.translation.count()))
      KRFcreate_fields(*translation_out,
                       Given<KRTtranslation>().with(&KRTtranslation::vector, Grid<const double, 2>(v.data(), {3, 1})),
                       status);
  }
  return result;
}

void KRFfinish_effective_geometry(KRTgeometry& effective, std::span<const std::int32_t> types,
                                  Grid<const double, 2> dimensions, KRTstatus& status) {
  const Index n = effective.elmt_to_shape.size();
  if (effective.elmt_to_index.size() != n) {
    refuse(status, "elmt_to_shape and elmt_to_index must be of the same length (KRFfinish_effective_geometry)");
    return;
  }
  if (static_cast<Index>(types.size()) != n || dimensions.extent(1) != n) {
    refuse(status,
           "collected shape types and dimensions must hold one entry per element (KRFfinish_effective_geometry)");
    return;
  }
  // These two were filled element by element, so they are marked valid only after the lengths have
  // been found to agree.
  KRFmark_valid(effective.translation);
  KRFmark_valid(effective.orientation);
  const Index rows = dimensions.extent(0);
  // Room for all n elements in one entry, the largest group possible; each entry overwrites it
  // from the start.
  std::vector<double> block(at(rows * n));
  group_elements(types, 0, effective, "KRFfinish_effective_geometry", status,
                 [&](KRTshape& entry, std::int32_t type, std::span<const std::int32_t> members) {
                   // Members of a type can lie apart in the collected dimensions, so their columns
                   // are brought together: with 3 rows the third member starts at offset 6. With
                   // no rows there is no value whose address could be taken, hence the test.
                   for (std::size_t c = 0; rows > 0 && c < members.size(); ++c)
                     std::copy_n(&dimensions(0, members[c] - 1), rows, block.data() + static_cast<Index>(c) * rows);
                   KRFcreate_fromtype_shape(entry, status, type,
                                            ShapeDimensions(block.data(), {rows, static_cast<Index>(members.size())}));
                 });
  KRFmark_valid(effective);
}

void KRFvolume_geometry(const KRTgeometry& g, std::span<double> volumes, KRTstatus& status) {
  if (!outputs_fit(g, volumes.size(), "KRFvolume_geometry", status)) return;
  const std::span<const KRTshape> table = entries(g.shape);
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    std::int32_t c = 0;
    const KRTshape* s = entry_of(table, g, static_cast<Index>(i), c);
    // NaN marks an element without a table entry, which a 0 could not tell from a real volume.
    volumes[i] = s != nullptr ? KRFvolume_element_shape(*s, c) : fill_nan();
  }
}

void KRFsolid_angle_geometry(const KRTgeometry& g, const Vec3& sample, std::span<double> omega, KRTstatus& status) {
  if (!outputs_fit(g, omega.size(), "KRFsolid_angle_geometry", status)) return;
  const std::span<const KRTshape> table = entries(g.shape);
  const auto n = static_cast<Index>(omega.size());
  const std::span<const double> s(sample.data(), 3);
  // v points to the three coordinates of the sample in the frame of element i.
  const auto solid_angle = [&](Index i, const double* v) {
    std::int32_t c = 0;
    const KRTshape* e = entry_of(table, g, i, c);
    return e != nullptr ? KRFsolid_angle_element_shape(*e, c, Vec3{v[0], v[1], v[2]}) : fill_nan();
  };
  const Grid<const double, 3> rotmat(g.orientation.rotmat.grid());
  // The chunked path below offsets straight into the rotations and vectors, so both must hold
  // exactly n. An empty geometry also goes the other way, where the loop does nothing.
  const bool fits = n > 0 && KRFmatrix_count(rotmat) == n && g.translation.count() == n;
  if (!fits) {
    // The frame change says what does not fit and gives zero vectors.
    std::vector<double> v(at(3 * n));
    KRFs2sprime_orientation(g.orientation, g.translation, s, Grid<double, 2>(v.data(), {3, n}), status);
    for (Index i = 0; i < n; ++i) omega[at(i)] = solid_angle(i, v.data() + 3 * i);
    return;
  }
  // The sample seen from every element, a chunk of elements at a time.
  std::vector<double> v(at(3 * std::min(n, kChunk)));
  // For n = 2500 the chunks are 1024, 1024 and 452 elements, and the buffer never grows beyond one
  // chunk.
  for (Index first = 0; first < n; first += kChunk) {
    const Index len = std::min(kChunk, n - first);
    KRTtranslation part;
    // Refers to the stored vectors at 3 values per element, as turns does to the rotations at 9:
    // the second chunk starts at 3072 and 9216.
    part.vector.associate(g.translation.vector.data() + 3 * first, {3, len});
    const Grid<const double, 3> turns(rotmat.data() + 9 * first, {3, 3, len});
    KRFs2sprime_translation(turns, part, s, Grid<double, 2>(v.data(), {3, len}), status);
    // The maps and the output need the element's number in the whole geometry, first + k, while v
    // is indexed within the chunk.
    for (Index k = 0; k < len; ++k) omega[at(first + k)] = solid_angle(first + k, v.data() + 3 * k);
  }
}

}  // namespace vx
