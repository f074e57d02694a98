/*
 * Builds, reads, writes and multiplies lists of rotation matrices held as one 3 by 3 by n array,
 * and joins them with translations into frame changes. Most routines first take a view through
 * matrices_of, which gives the count or reports the wrong shape, and then reach single matrices
 * through matrix(). The create routines reset their output and mark it valid only once it is
 * filled, so an early return leaves a default object. The single-matrix routines write in place
 * and leave the valid flag alone. Callers' indices count from 1, offsets inside from 0.
 */
#include "instrument/orientation.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "binding/class_template.hpp"
#include "core/memory.hpp"

namespace vx {

namespace {

constexpr Refusals refuse{.join = "("};
// Used for an index out of range: the routine returns with its target unchanged, and the status
// gets a warning.
constexpr Refusals warn{.severity = kWarning, .join = "("};

constexpr std::string_view kCheck = "KRFcheck_orientation";

/// The orientation's matrices (a view that outlives a reset of the object), or false with the
/// shape error naming the routine.
bool matrices_of(const KRTorientation& o, std::string_view routine, PtrArray<double, 3>& view, Index& n,
                 KRTstatus& status) {
  view = o.rotmat;
  // A negative count is the sign of a wrong shape; it is turned into 0 before returning, so
  // callers never see it.
  n = KRFmatrix_count(Grid<const double, 3>(view.grid()));
  if (n >= 0) return true;
  KRFrotmat_shape_error(routine, status);
  n = 0;
  return false;
}

/// The vectors of a translation as a view, or false with its shape error naming the routine.
bool vectors_of(const KRTtranslation& t, std::string_view routine, PtrArray<double, 2>& view, Index& n,
                KRTstatus& status) {
  view = t.vector;
  // The count is set even when the shape test then fails; use it only after a true result.
  n = t.count();
  return KRFshape_ok_translation(t, routine, status);
}

// Matrices lie one after another, nine values each, column by column: element (row, col) is at row
// + 3 * col. Matrix 2 starts at 18, and its element (1, 2), counted from 0, is at 18 + 7 = 25. The
// index is not tested here.
std::span<const double, 9> matrix(const double* data, Index i) { return std::span<const double, 9>(data + 9 * i, 9); }
std::span<double, 9> matrix(double* data, Index i) { return std::span<double, 9>(data + 9 * i, 9); }

/// C = A B, each element summed from zero over k.
void product(std::span<const double, 9> a, std::span<const double, 9> b, std::span<double, 9> c) {
  // c is written while a and b are still being read, so it must not overlap either of them.
  for (std::size_t col = 0; col < 3; ++col)
    for (std::size_t row = 0; row < 3; ++row) {
      double sum = 0;
      for (std::size_t k = 0; k < 3; ++k) sum += a[row + 3 * k] * b[k + 3 * col];
      c[row + 3 * col] = sum;
    }
}

// Allocates into the caller's array and reports by the result whether there is storage to write
// to.
bool new_matrices(PtrArray<double, 3>& out, Index n, KRTstatus& status) {
  KRFallocDims(out, {3, 3, static_cast<std::int32_t>(n)}, status);
  return out.associated();
}

constexpr std::string_view kWrongLength =
    "orientation inputs are wrong length, must be (3,3,n)&(3,3,n) or (3,3,n)&(3,3,1)(KRFtimes_translation)";

}  // namespace

void KRTorientation::check(KRTstatus& status) const {
  // The two extents are tested apart, so an array wrong in both draws two errors. The number of
  // matrices is not tested.
  if (rotmat.extent(0) != 3) KRFrotmat_shape_error(kCheck, status);
  if (rotmat.extent(1) != 3) KRFrotmat_shape_error(kCheck, status);
}

Index KRTorientation::count() const {
  // A wrong shape counts as no matrices, so a loop over the count does nothing.
  const Index n = KRFmatrix_count(Grid<const double, 3>(rotmat.grid()));
  return n < 0 ? 0 : n;
}

void KRFresize_orientation(KRTorientation& o, std::int32_t n, KRTstatus& status) {
  KRFreallocDims(o.rotmat, {3, 3, n}, false, status);
}

void KRFcreate_index_orientation(KRTorientation& o, const KRTorientation& reference,
                                 std::span<const std::int32_t> map_a, std::span<const std::int32_t> map_b,
                                 std::span<const std::int32_t> list, KRTstatus& status) {
  constexpr std::string_view routine = "KRFcreate_index_orientation";
  // The view and both tests come before the reset because the reference may be the object being
  // built. The reset then happens either way, so refused maps leave a default object.
  PtrArray<double, 3> source;
  Index n_ref = 0;
  const bool ok = matrices_of(reference, routine, source, n_ref, status) &&
                  KRFindex_maps_fit(map_a, map_b, list, n_ref, routine, status);
  KRFreset(o, status);
  if (!ok) return;
  const auto m = static_cast<Index>(list.size());
  if (!new_matrices(o.rotmat, m, status)) return;
  // A matrix that no entry of the maps reaches stays NaN and cannot be taken for a real rotation.
  std::fill(o.rotmat.flat().begin(), o.rotmat.flat().end(), fill_nan());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // With map_a = {3, 1, 2}, map_b = {2, 3, 1} and list = {5, 4, 7}, i = 0 reads map_a[1] = 1 and
    // copies reference matrix 5 into matrix 1. Then 4 goes to matrix 2, and for i = 2 map_a[0] = 3
    // sends 7 to matrix 3.
    const Index to = map_a[static_cast<std::size_t>(map_b[i] - 1)] - 1;
    const auto from = matrix(static_cast<const double*>(source.data()), list[i] - 1);
    std::copy(from.begin(), from.end(), matrix(o.rotmat.data(), to).begin());
  }
  KRFmark_valid(o.base);
}

void KRFset_i_orientation(KRTorientation& o, std::span<const double> m, std::int32_t index, KRTstatus& status) {
  constexpr std::string_view routine = "KRFset_i_orientation";
  PtrArray<double, 3> view;
  Index n = 0;
  // The view shares the orientation's storage, so the write at the end changes the object itself.
  if (!matrices_of(o, routine, view, n, status)) return;
  if (m.size() < 9) return refuse(status, "supplied matrix must hold 9 elements ", routine);
  if (index < 1) return warn(status, "orientation rotmat index is less than 1 ", routine);
  if (index > n) return warn(status, "orientation rotmat length is too short for supplied index ", routine);
  std::array<double, 9> given{};
  std::copy_n(m.begin(), 9, given.begin());  // the matrix may lie in the orientation's own storage
  std::copy(given.begin(), given.end(), matrix(view.data(), index - 1).begin());
}

void KRFget_index_orientation(const KRTorientation& o, std::int32_t index, std::span<double> m, KRTstatus& status) {
  constexpr std::string_view routine = "KRFget_index_orientation";
  PtrArray<double, 3> view;
  Index n = 0;
  if (!matrices_of(o, routine, view, n, status)) return;
  // Only the first nine elements of the output are written; a longer span keeps the rest. On any
  // refusal or warning nothing is written.
  if (m.size() < 9) return refuse(status, "supplied matrix must hold 9 elements ", routine);
  if (index < 1) return warn(status, "orientation rotmat index is less than 1 ", routine);
  if (index > n) return warn(status, "orientation rotmat length is too short for supplied index ", routine);
  const auto from = matrix(static_cast<const double*>(view.data()), index - 1);
  std::copy(from.begin(), from.end(), m.begin());
}

void KRFcopy_index_from_orientation(const KRTorientation& reference, std::int32_t index_ref, std::int32_t index,
                                    KRTorientation& o, KRTstatus& status) {
  constexpr std::string_view routine = "KRFcopy_index_from_orientation";
  PtrArray<double, 3> to, from;
  Index n = 0, n_ref = 0;
  // The target is tested first, and a wrong shape there ends the routine before the reference is
  // looked at.
  if (!matrices_of(o, routine, to, n, status) || !matrices_of(reference, routine, from, n_ref, status)) return;
  if (index < 1) return warn(status, "orientation index is less than 1 ", routine);
  if (index > n) return warn(status, "orientation rotmat length is too short for supplied index ", routine);
  if (index_ref < 1) return warn(status, "orientation_ref index is less than 1 ", routine);
  if (index_ref > n_ref) return warn(status, "orientation_ref rotmat length is too short for supplied index ", routine);
  std::array<double, 9> copy{};  // read whole before it is written: both may be one object
  const auto source = matrix(static_cast<const double*>(from.data()), index_ref - 1);
  std::copy(source.begin(), source.end(), copy.begin());
  std::copy(copy.begin(), copy.end(), matrix(to.data(), index - 1).begin());
}

void KRFcreate_alphaxyz_orientation(KRTorientation& o, std::span<const double> alpha_x,
                                    std::span<const double> alpha_y, std::span<const double> alpha_z,
                                    std::span<const double> phi, std::span<const double> theta, KRTstatus& status) {
  constexpr std::string_view routine = "KRFcreate_alphaxyz_orientation";
  // The reset comes before the tests, so refused input leaves a default orientation, not the
  // former one.
  KRFreset(o, status);
  if (alpha_x.size() != alpha_y.size()) return refuse(status, "input arrays must be of same length", routine);
  // Code 2 tells this mismatch, y against z, from the one between x and y, which has the same
  // text.
  if (alpha_y.size() != alpha_z.size())
    return refuse.with_code(2)(status, "input arrays must be of same length", routine);
  const std::size_t n = alpha_x.size();
  // The alpha arrays set the count. phi and theta may be longer, and their surplus is ignored;
  // shorter ones would be read past their end.
  if (phi.size() < n || theta.size() < n)
    return refuse(status, "phi and theta arrays are shorter than the alpha arrays", routine);
  KRFreallocDims(o.rotmat, {3, 3, static_cast<std::int32_t>(n)}, false, status);
  if (!o.rotmat.associated()) return;
  for (std::size_t i = 0; i < n; ++i) {
    // Angles come in degrees and the rotation routines get radians, 90 becoming about 1.571.
    const Mat3 r1 = KRFrotation_from_vector(
        {alpha_x[i] * kRadiansPerDegree, alpha_y[i] * kRadiansPerDegree, alpha_z[i] * kRadiansPerDegree});
    Mat3 r2;
    KRFrotation_from_angles(phi[i] * kRadiansPerDegree, theta[i] * kRadiansPerDegree, r2);
    // The product is r1 r2, so on a column vector the turn from phi and theta acts first and the
    // one from the alphas second. Swapping the operands gives another orientation.
    product(r1.a, r2.a, matrix(o.rotmat.data(), static_cast<Index>(i)));
  }
  KRFmark_valid(o.base);
}

void KRFtimes_translation(const KRTorientation& a, const KRTorientation& b, KRTorientation& result,
                          KRTstatus& status) {
  constexpr std::string_view routine = "KRFtimes_translation";
  PtrArray<double, 3> ma, mb;
  Index na = 0, nb = 0;
  if (!matrices_of(a, routine, ma, na, status) || !matrices_of(b, routine, mb, nb, status)) return;
  ListPairing p;
  // The lists pair when equally long, or when one matrix serves a whole list. For 4 matrices and
  // 1, the single list has step 0, so its matrix 0 is read for each of the 4 products.
  if (!KRFpair_lists(na, nb, p)) return refuse(status, kWrongLength);
  PtrArray<double, 3> out;  // the result may be one of the operands
  if (!new_matrices(out, p.n, status)) return;
  for (Index i = 0; i < p.n; ++i)
    product(matrix(static_cast<const double*>(ma.data()), i * p.step_a),
            matrix(static_cast<const double*>(mb.data()), i * p.step_b), matrix(out.data(), i));
  result.rotmat = out;
  KRFmark_valid(result.base);
}

void KRFtimes_transform(const KRTorientation& orientation_a, const KRTtranslation& translation_a,
                        const KRTorientation& orientation_b, const KRTtranslation& translation_b,
                        KRTorientation& orientation_out, KRTtranslation& translation_out, KRTstatus& status) {
  constexpr std::string_view routine = "KRFtimes_transform";
  // Views first: the outputs may be inputs, and become default objects before anything is made.
  KRTorientation oa, ob;
  // These locals only carry the views and are never marked valid; the product below tests shapes
  // and counts, not flags.
  KRTtranslation ta, tb;
  Index ma = 0, mb = 0, na = 0, nb = 0;
  const bool shapes = matrices_of(orientation_a, routine, oa.rotmat, ma, status) &&
                      matrices_of(orientation_b, routine, ob.rotmat, mb, status) &&
                      vectors_of(translation_a, routine, ta.vector, na, status) &&
                      vectors_of(translation_b, routine, tb.vector, nb, status);
  // Both outputs are reset even when a shape is wrong, so a failed call does not leave an earlier
  // transform in them.
  KRFreset(translation_out, status);
  KRFreset(orientation_out, status);
  if (!shapes) return;
  if (na != ma || nb != mb)
    return refuse(status, "each translation must hold as many vectors as its orientation matrices", routine);
  // M_out = M_b M_a: the product with b first.
  KRFtimes_translation(ob, oa, orientation_out, status);
  if (failed(status)) return;
  // s'' = M_b (M_a (s - T_a) - T_b) = M_b M_a (s - (T_a + M_a' T_b)).
  ListPairing p;
  // The result needs no test: the product above has already paired the same two counts, and a
  // mismatch would have returned there.
  KRFpair_lists(mb, ma, p);
  KRFallocDims(translation_out.vector, {3, static_cast<std::int32_t>(p.n)}, status);
  if (!translation_out.vector.associated()) return;
  const double* va = ta.vector.data();
  const double* vb = tb.vector.data();
  double* out = translation_out.vector.data();
  for (Index i = 0; i < p.n; ++i) {
    const Index ib = i * p.step_a, ia = i * p.step_b;  // the product's first list is b's
    // T_b is given in the frame that a leads to, so the transpose of M_a turns it back before T_a
    // is added. If M_a takes (0, 1, 0) to (1, 0, 0), T_b = (1, 0, 0) and T_a = (0, 0, 5), the
    // shift is (0, 1, 0) and the result (0, 1, 5).
    const Vec3 shift = KRFmatrix_transposed_vector(matrix(static_cast<const double*>(oa.rotmat.data()), ia),
                                                   {vb[3 * ib], vb[3 * ib + 1], vb[3 * ib + 2]});
    for (Index k = 0; k < 3; ++k) out[3 * i + k] = va[3 * ia + k] + shift[static_cast<std::size_t>(k)];
  }
  KRFmark_valid(translation_out.base);
}

void KRFs2sprime_orientation(const KRTorientation& o, const KRTtranslation& t, std::span<const double> s,
                             Grid<double, 2> s_prime, KRTstatus& status) {
  // Hands the matrices on as a read-only grid; neither the shape nor the valid flag is tested
  // here, so errors come from the translation's routine.
  KRFs2sprime_translation(Grid<const double, 3>(o.rotmat.grid()), t, s, s_prime, status);
}

void KRFsprime2s_orientation(const KRTorientation& o, const KRTtranslation& t, std::span<const double> s_prime,
                             Grid<double, 2> s, KRTstatus& status) {
  // The same hand-over for the opposite direction, with the primed vectors as input.
  KRFsprime2s_translation(Grid<const double, 3>(o.rotmat.grid()), t, s_prime, s, status);
}

}  // namespace vx
