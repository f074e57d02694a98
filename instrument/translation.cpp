/*
 * Stores one position per element as the columns of a 3 by n array and does list algebra on them.
 * Most routines first take a view of the operands' vectors with a shape check, then settle how the
 * lists pair, compute into newly allocated storage, and finally attach it and mark the result
 * valid. Taking the views before the result is reset is what lets a result be one of its own
 * operands. The by-index setters instead write through the view into the object's existing
 * storage. Indices from callers are 1-based and are reduced by one at the point of access.
 */
#include "instrument/translation.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "binding/class_template.hpp"
#include "core/memory.hpp"

namespace vx {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The two differ in severity alone: refuse serves wrong shapes and lengths, warn serves an index
// outside the list and the case of more vectors than a routine returns.
constexpr Refusals refuse{.join = "("};
constexpr Refusals warn{.severity = kWarning, .join = "("};

constexpr std::string_view kWrongShape = "translation%vector is wrong shape must be 3*n array ";

/// Vectors of a 3 x n array: n; none without elements; -1 for another shape.
Index vector_count(const PtrArray<double, 2>& v) {
  // Emptiness is tested before shape, so a 0 by 0 array counts as no vectors rather than a wrong
  // shape. Otherwise 3 by 7 gives 7 and 7 by 3 gives -1.
  if (v.size() == 0) return 0;
  return v.extent(0) == 3 ? v.extent(1) : -1;
}

/// The translation's vectors (a view that outlives a reset of the object), or false with the
/// shape error naming the routine.
bool vectors_of(const KRTtranslation& t, std::string_view routine, PtrArray<double, 2>& view, Index& n,
                KRTstatus& status) {
  // The view and the count are filled even when the result is false; n is then 0, since count()
  // turns a wrong shape into 0.
  view = t.vector;
  n = t.count();
  return KRFshape_ok_translation(t, routine, status);
}

// A longer span passes, and callers then use its first three values.
bool three_values(std::span<const double> v, std::string_view routine, KRTstatus& status) {
  if (v.size() >= 3) return true;
  refuse(status, "supplied vector must hold 3 elements ", routine);
  return false;
}

// Here i is 0-based and unchecked, so callers must have bounded it: i = 2 reads values 6, 7 and 8.
// The vector is returned by value, so the source column may be overwritten afterwards.
Vec3 column(const double* data, Index i) {
  const double* c = data + 3 * i;
  return {c[0], c[1], c[2]};
}
void put_column(double* data, Index i, const Vec3& v) { std::copy(v.begin(), v.end(), data + 3 * i); }
Vec3 first_three(std::span<const double> v) { return {v[0], v[1], v[2]}; }

constexpr std::string_view kWrongLength = "translation inputs are wrong length, must be (3,n)&(3,n) or (3,n)&(3,1)";

/// New vectors of 3 x n storage, or false (the memory module has said why).
bool new_vectors(PtrArray<double, 2>& out, Index n, KRTstatus& status) {
  // The result always gets storage of its own here, so writing its columns cannot disturb operands
  // that are still being read.
  KRFallocDims(out, {3, static_cast<std::int32_t>(n)}, status);
  return out.associated();
}

/// The result of a pairwise operation: the default object, then r_i = f(a_i, b_i) with broadcasting.
template <class F>
void pairwise(const KRTtranslation& a, const KRTtranslation& b, KRTtranslation& result, std::string_view routine,
              F f, KRTstatus& status) {
  // The views must be taken before the reset, because result may be a or b and its vector field no
  // longer leads to the operand's data afterwards.
  PtrArray<double, 2> va, vb;
  Index na = 0, nb = 0;
  const bool shapes = vectors_of(a, routine, va, na, status) && vectors_of(b, routine, vb, nb, status);
  KRFreset(result, status);
  if (!shapes) return;
  ListPairing p;
  // The lengths are judged after the reset, so a pair that does not fit leaves the default object,
  // just as a wrong shape does.
  if (!KRFpair_lists(na, nb, p)) return refuse(status, kWrongLength, routine);
  PtrArray<double, 2> out;
  if (!new_vectors(out, p.n, status)) return;
  // A step of 0 keeps a single entry in use: with 1 vector in a and 4 in b, column 0 of a meets
  // columns 0 to 3 of b.
  for (Index i = 0; i < p.n; ++i)
    put_column(out.data(), i, f(column(va.data(), i * p.step_a), column(vb.data(), i * p.step_b)));
  result.vector = out;
  KRFmark_valid(result.base);
}

/// The result of a translation against one vector: r_i = f(a_i, v).
template <class F>
void against_vector(const KRTtranslation& a, std::span<const double> v, KRTtranslation& result,
                    std::string_view routine, F f, KRTstatus& status) {
  PtrArray<double, 2> va;
  Index n = 0;
  const bool ok = vectors_of(a, routine, va, n, status) && three_values(v, routine, status);
  // The three values are copied before the reset, so nothing after it reads v. The zero vector
  // chosen on failure is never used, as the routine returns right after the reset.
  const Vec3 w = ok ? first_three(v) : Vec3{};
  KRFreset(result, status);
  if (!ok) return;
  PtrArray<double, 2> out;
  if (!new_vectors(out, n, status)) return;
  for (Index i = 0; i < n; ++i) put_column(out.data(), i, f(column(va.data(), i), w));
  result.vector = out;
  KRFmark_valid(result.base);
}

Vec3 plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

/// Both changes of frame: every check first, the output all 0 on a refusal.
void change_frame(Grid<const double, 3> rotmat, const KRTtranslation& t, std::span<const double> s,
                  Grid<double, 2> out, bool to_element, std::string_view routine, KRTstatus& status) {
  // Both counts are -1 for a wrong shape and would then compare equal, so each is also tested for
  // being non-negative. Nothing is broadcast here: 1 matrix with 4 vectors is refused.
  const Index m = KRFmatrix_count(rotmat), n = vector_count(t.vector);
  const bool fits = m >= 0 && n >= 0 && m == n && out.extent(0) == 3 && out.extent(1) == n;
  if (!fits || s.size() < 3) {
    std::fill(out.flat().begin(), out.flat().end(), 0.0);
    // The shape fault takes precedence; otherwise three_values is called just for the error it
    // reports, since s is known to be too short here.
    if (!fits)
      refuse(status, "rotmat and translation of incommensurate length, or output is of wrong shape", routine);
    else
      three_values(s, routine, status);
    return;
  }
  const Vec3 point = first_three(s);  // read before the output is written: s may lie in it
  for (Index i = 0; i < n; ++i) {
    const std::span<const double, 9> mi(rotmat.data() + 9 * i, 9);
    const Vec3 ti = column(t.vector.data(), i);
    // The two directions undo each other when the matrix is a rotation, whose transpose is its
    // inverse. With the identity matrix and an element at (1, 0, 0), the point (3, 0, 0) becomes
    // (2, 0, 0) in the element frame, and adding the position back gives (3, 0, 0).
    put_column(out.data(), i,
               to_element ? KRFmatrix_vector(mi, minus(point, ti)) : plus(KRFmatrix_transposed_vector(mi, point), ti));
  }
}

// Bounds for 1-based indices; with n = 0 no index passes.
bool index_in(std::int32_t index, Index n) { return index >= 1 && index <= n; }

}  // namespace

// Stricter than KRFshape_ok_translation: a 0 by 0 array fails here, although the operations accept
// it as a list of no vectors.
void KRTtranslation::check(KRTstatus& status) const {
  if (vector.extent(0) != 3) refuse(status, kWrongShape, "KRFcheck_translation");
}

bool KRFshape_ok_translation(const KRTtranslation& t, std::string_view routine, KRTstatus& status) {
  if (vector_count(t.vector) >= 0) return true;
  refuse(status, kWrongShape, routine);
  return false;
}

// A wrong shape and an empty list both give 0, so a caller that must tell them apart needs
// KRFshape_ok_translation.
Index KRTtranslation::count() const {
  const Index n = vector_count(vector);
  return n < 0 ? 0 : n;
}

void KRFresize_translation(KRTtranslation& t, std::int32_t n, KRTstatus& status) {
  KRFreallocDims(t.vector, {3, n}, false, status);
}

bool KRFindex_maps_fit(std::span<const std::int32_t> map_a, std::span<const std::int32_t> map_b,
                       std::span<const std::int32_t> list, Index n_ref, std::string_view routine, KRTstatus& status) {
  if (map_b.size() != list.size()) {
    refuse(status, "map_b and list must be of same length", routine);
    return false;
  }
  const auto m = static_cast<Index>(list.size());
  const auto na = static_cast<Index>(map_a.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The order of the tests matters: map_b[i] must be known to lie inside map_a before it is used
    // to index it. Entries of map_a that map_b never points to are not examined, so map_a = {2, 0,
    // 1} passes with map_b = {1, 3} and a list of two valid entries.
    const char* fault = nullptr;
    if (!index_in(list[i], n_ref))
      fault = "list entry outside the reference";
    else if (!index_in(map_b[i], na))
      fault = "map_b entry outside map_a";
    else if (!index_in(map_a[static_cast<std::size_t>(map_b[i] - 1)], m))
      fault = "map_a entry outside the list";
    if (fault != nullptr) {
      refuse(status, fault, routine);
      return false;
    }
  }
  return true;
}

void KRFcreate_index_translation(KRTtranslation& t, const KRTtranslation& reference,
                                 std::span<const std::int32_t> map_a, std::span<const std::int32_t> map_b,
                                 std::span<const std::int32_t> list, KRTstatus& status) {
  constexpr std::string_view routine = "KRFcreate_index_translation";
  PtrArray<double, 2> source;
  Index n_ref = 0;
  // The source view and all index checks come before the reset, so t may itself be the reference.
  const bool ok = vectors_of(reference, routine, source, n_ref, status) &&
                  KRFindex_maps_fit(map_a, map_b, list, n_ref, routine, status);
  KRFreset(t, status);
  if (!ok) return;
  const auto m = static_cast<Index>(list.size());
  if (!new_vectors(t.vector, m, status)) return;
  // Filling first matters because the maps need not reach every column. With map_a = {1}, map_b =
  // {1, 1} and list = {4, 6}, both entries go to vector 1, where reference vector 6 remains as the
  // last written, and vector 2 stays NaN.
  std::fill(t.vector.flat().begin(), t.vector.flat().end(), fill_nan());
  for (Index i = 0; i < m; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Both lookups are 1-based, hence the two subtractions. With map_a = {2, 0, 1}, map_b = {1, 3}
    // and list = {5, 2}, vector 2 takes reference vector 5 and vector 1 takes reference vector 2.
    const Index to = map_a[static_cast<std::size_t>(map_b[k] - 1)] - 1;
    put_column(t.vector.data(), to, column(source.data(), list[k] - 1));
  }
  KRFmark_valid(t.base);
}

void KRFset_index_translation(KRTtranslation& t, std::span<const double> v, std::int32_t index, KRTstatus& status) {
  constexpr std::string_view routine = "KRFset_index_translation";
  PtrArray<double, 2> view;
  Index n = 0;
  if (!vectors_of(t, routine, view, n, status) || !three_values(v, routine, status)) return;
  if (index < 1) return warn(status, "translation vector index is less than 1 ", routine);
  if (index > n) return warn(status, "translation vector length is too short for supplied index ", routine);
  // The view shares the object's storage, so this write changes t itself; the valid flag is left
  // as it was.
  put_column(view.data(), index - 1, first_three(v));
}

void KRFget_index_translation(const KRTtranslation& t, std::int32_t index, std::span<double> v, KRTstatus& status) {
  constexpr std::string_view routine = "KRFget_index_translation";
  PtrArray<double, 2> view;
  Index n = 0;
  if (!vectors_of(t, routine, view, n, status)) return;
  // Tested before the index, so a short v is an error even when the index is also out of range.
  // Elements of v beyond the third are never written.
  if (v.size() < 3) return refuse(status, "supplied vector must hold 3 elements ", routine);
  if (index < 1) return warn(status, "translation vector index is less than 1 ", routine);
  if (index > n) return warn(status, "translation vector length is too short for supplied index ", routine);
  const Vec3 c = column(view.data(), index - 1);
  std::copy(c.begin(), c.end(), v.begin());
}

void KRFcopy_index_from_translation(const KRTtranslation& reference, std::int32_t index_ref, std::int32_t index,
                                    KRTtranslation& t, KRTstatus& status) {
  constexpr std::string_view routine = "KRFcopy_index_from_translation";
  PtrArray<double, 2> to, from;
  Index n = 0, n_ref = 0;
  // Both shapes and both indices are settled before the single write, so a refusal or warning
  // leaves t unchanged.
  if (!vectors_of(t, routine, to, n, status) || !vectors_of(reference, routine, from, n_ref, status)) return;
  if (index < 1) return warn(status, "translation index is less than 1 ", routine);
  if (index > n) return warn(status, "translation rotmat length is too short for supplied index ", routine);
  if (index_ref < 1) return warn(status, "translation_ref index is less than 1 ", routine);
  if (index_ref > n_ref) return warn(status, "translation_ref rotmat length is too short for supplied index ", routine);
  put_column(to.data(), index - 1, column(from.data(), index_ref - 1));  // read whole before it is written
}

void KRFcreate_l2thetaphi_translation(KRTtranslation& t, std::span<const double> L2, std::span<const double> theta,
                                      std::span<const double> phi, KRTstatus& status) {
  constexpr std::string_view routine = "KRFcreate_l2thetaphi_translation";
  KRFreset(t, status);
  if (L2.size() != phi.size()) return refuse(status, "input arrays must be of same length", routine);
  // Code 2 sets a theta of the wrong length apart from a phi of the wrong length. Once both tests
  // pass, all three spans have the length of L2, which bounds the loop below.
  if (phi.size() != theta.size()) return refuse.with_code(2)(status, "input arrays must be of same length", routine);
  const auto n = static_cast<Index>(L2.size());
  KRFreallocDims(t.vector, {3, static_cast<std::int32_t>(n)}, false, status);
  if (!t.vector.associated()) return;
  double* out = t.vector.data();
  for (std::size_t i = 0; i < L2.size(); ++i) {
    // This is the length of the projection on the x-y plane, which phi then splits into x and y.
    // With L2 = 2 and theta = 0 it is 0, and the vector is (0, 0, 2) whatever phi is.
    const double rho = L2[i] * std::sin(theta[i]);
    out[3 * i] = std::cos(phi[i]) * rho;
    out[3 * i + 1] = std::sin(phi[i]) * rho;
    out[3 * i + 2] = std::cos(theta[i]) * L2[i];
  }
  KRFmark_valid(t.base);
}

// Both angles are set to 0 first, so the early returns for the zero vector and for the z axis
// leave defined values.
void KRFfind_L2thetaphi_vector(const Vec3& v, double& L2, double& theta, double& phi) {
  L2 = KRFvector_norm(v);
  theta = 0;
  phi = 0;
  if (L2 == 0) return;  // the zero vector has no direction
  // Rounding may take the cosines a little beyond 1, where acos has no value.
  theta = std::acos(std::clamp(v[2] / L2, -1.0, 1.0));
  // The length of the projection on the x-y plane from x and y themselves: exactly 0 on the z axis
  // (no azimuth), and accurate close to it, where L2 sin(theta) is not.
  const double rho = std::hypot(v[0], v[1]);
  if (rho == 0) return;
  // acos covers just the half circle from 0 to pi, so the sign of y selects the other half. For
  // (0, -2, 0), theta is pi/2, a is acos(0) = pi/2 and phi becomes 3 pi/2.
  const double a = std::acos(std::clamp(v[0] / rho, -1.0, 1.0));
  phi = v[1] < 0 ? kTwoPi - a : a;
}

void KRFfind_L2thetaphi_translation(const KRTtranslation& t, std::span<double> L2, std::span<double> theta,
                                    std::span<double> phi, KRTstatus& status) {
  constexpr std::string_view routine = "KRFfind_L2thetaphi_translation";
  PtrArray<double, 2> view;
  Index n = 0;
  if (!vectors_of(t, routine, view, n, status)) return;
  const auto count = static_cast<std::size_t>(n);
  // The lengths must match exactly, unlike in KRFdot_translation, which accepts a longer output.
  // On a refusal the three arrays are not written.
  if (L2.size() != count || theta.size() != count || phi.size() != count)
    return refuse(status, "input arrays must be of same length", routine);
  for (std::size_t i = 0; i < count; ++i)
    KRFfind_L2thetaphi_vector(column(view.data(), static_cast<Index>(i)), L2[i], theta[i], phi[i]);
}

void KRFfind_L2thetaphi_translation(const KRTtranslation& t, double& L2, double& theta, double& phi,
                                    KRTstatus& status) {
  constexpr std::string_view routine = "KRFfind_L2thetaphi_translation";
  PtrArray<double, 2> view;
  Index n = 0;
  const bool shaped = vectors_of(t, routine, view, n, status);
  // The outputs become NaN in both failing cases, so stale values cannot pass for a result. The
  // error is added for the empty list alone, because vectors_of has already reported a wrong
  // shape.
  if (!shaped || n == 0) {
    L2 = theta = phi = fill_nan();
    if (shaped) refuse(status, "translation holds no vector ", routine);
    return;
  }
  // This is a warning and not a return: the first vector is still converted.
  if (n > 1)
    warn(status, "translation vector length is greater than 1, returning L2 theta phi of first vector ", routine);
  KRFfind_L2thetaphi_vector(column(view.data(), 0), L2, theta, phi);
}

void KRFplus_translation(const KRTtranslation& a, const KRTtranslation& b, KRTtranslation& result,
                         KRTstatus& status) {
  pairwise(a, b, result, "KRFplus_translation", plus, status);
}

void KRFminus_translation(const KRTtranslation& a, const KRTtranslation& b, KRTtranslation& result,
                          KRTstatus& status) {
  pairwise(a, b, result, "KRFminus_translation", minus, status);
}

void KRFcross_translation(const KRTtranslation& a, const KRTtranslation& b, KRTtranslation& result,
                          KRTstatus& status) {
  // The operand order is kept, since exchanging the factors of a cross product reverses its sign.
  pairwise(a, b, result, "KRFcross_translation", [](const Vec3& x, const Vec3& y) { return KRFcross(x, y); },
           status);
}

void KRFplus_translation_array(const KRTtranslation& a, std::span<const double> v, KRTtranslation& result,
                               KRTstatus& status) {
  against_vector(a, v, result, "KRFplus_translation_array", plus, status);
}

void KRFplus_array_translation(std::span<const double> v, const KRTtranslation& a, KRTtranslation& result,
                               KRTstatus& status) {
  // The helper passes the column first and the fixed vector second; the lambda swaps them back to
  // the order in the routine's name.
  against_vector(a, v, result, "KRFplus_array_translation", [](const Vec3& x, const Vec3& w) { return plus(w, x); },
                 status);
}

void KRFminus_translation_array(const KRTtranslation& a, std::span<const double> v, KRTtranslation& result,
                                KRTstatus& status) {
  against_vector(a, v, result, "KRFminus_translation_array", minus, status);
}

void KRFminus_array_translation(std::span<const double> v, const KRTtranslation& a, KRTtranslation& result,
                                KRTstatus& status) {
  // Here the swap decides the sign: with v = (5, 5, 5) and a column (1, 2, 3) the result is (4, 3,
  // 2), where KRFminus_translation_array gives (-4, -3, -2).
  against_vector(a, v, result, "KRFminus_array_translation",
                 [](const Vec3& x, const Vec3& w) { return minus(w, x); }, status);
}

std::vector<double> KRFmodulus_translation(const KRTtranslation& t, KRTstatus& status) {
  PtrArray<double, 2> view;
  Index n = 0;
  // An empty return also stands for a translation without vectors; the status tells the two apart.
  if (!vectors_of(t, "KRFmodulus_translation", view, n, status)) return {};
  std::vector<double> lengths(static_cast<std::size_t>(n));
  for (Index i = 0; i < n; ++i) lengths[static_cast<std::size_t>(i)] = KRFvector_norm(column(view.data(), i));
  return lengths;
}

void KRFdot_translation(const KRTtranslation& a, const KRTtranslation& b, std::span<double> dot, KRTstatus& status) {
  constexpr std::string_view routine = "KRFdot_translation";
  PtrArray<double, 2> va, vb;
  Index na = 0, nb = 0;
  if (!vectors_of(a, routine, va, na, status) || !vectors_of(b, routine, vb, nb, status)) return;
  ListPairing p;
  if (!KRFpair_lists(na, nb, p)) return refuse(status, kWrongLength, routine);
  // With 3 vectors against 1, p.n is 3, so dot needs at least 3 elements; those after the third
  // keep their values. The test precedes the loop, so a refusal writes nothing.
  if (static_cast<Index>(dot.size()) < p.n)
    return refuse(status, "supplied array is too short to receive the dot products ", routine);
  for (Index i = 0; i < p.n; ++i)
    dot[static_cast<std::size_t>(i)] = KRFdot(column(va.data(), i * p.step_a), column(vb.data(), i * p.step_b));
}

void KRFmatmul_translation(Grid<const double, 3> rotmat, const KRTtranslation& t, KRTtranslation& result,
                           KRTstatus& status) {
  constexpr std::string_view routine = "KRFmatmul_translation";
  const Index m = KRFmatrix_count(rotmat);
  // Unlike the pairwise operations, this routine never resets the result: on each refusal it
  // returns with the result's vectors and valid flag as they were.
  if (m < 0) return KRFrotmat_shape_error(routine, status);
  PtrArray<double, 2> vt;
  Index n = 0;
  if (!vectors_of(t, routine, vt, n, status)) return;
  ListPairing p;  // a: the matrices, b: the vectors
  if (!KRFpair_lists(m, n, p))
    return refuse(status,
                  "translation and rotmat inputs wrong length, must be (3,3,n)&(3,n),(3,3,1)&(3,N) or "
                  "(3,3,N)&(3,1)",
                  routine);
  PtrArray<double, 2> out;
  if (!new_vectors(out, p.n, status)) return;
  // Matrix offsets advance by nine values per step. One matrix with 5 vectors stays at offset 0
  // throughout, while 5 matrices with one vector use offsets 0, 9, 18, 27 and 36.
  for (Index i = 0; i < p.n; ++i)
    put_column(out.data(), i,
               KRFmatrix_vector(std::span<const double, 9>(rotmat.data() + 9 * i * p.step_a, 9),
                                column(vt.data(), i * p.step_b)));
  // Attached after the loop, so a result that is also t keeps its old vectors until all of them
  // have been read.
  result.vector = out;
  KRFmark_valid(result.base);
}

void KRFs2sprime_translation(Grid<const double, 3> rotmat, const KRTtranslation& t, std::span<const double> s,
                             Grid<double, 2> s_prime, KRTstatus& status) {
  change_frame(rotmat, t, s, s_prime, true, "KRFs2sprime_translation", status);
}

void KRFsprime2s_translation(Grid<const double, 3> rotmat, const KRTtranslation& t, std::span<const double> s_prime,
                             Grid<double, 2> s, KRTstatus& status) {
  change_frame(rotmat, t, s_prime, s, false, "KRFsprime2s_translation", status);
}

void KRFrotmat_shape_error(std::string_view routine, KRTstatus& status) {
  // The routine name is made part of the message itself, so refuse is called without a routine
  // argument.
  refuse(status, "Rotation matrix is wrong shape must be 3*3*n array - failure in " + std::string(routine));
}

// Element (row, k) lies at row + 3 * k. The nine values 0, 1, 0, -1, 0, 0, 0, 0, 1 turn (1, 0, 0)
// into (0, 1, 0).
Vec3 KRFmatrix_vector(std::span<const double, 9> m, const Vec3& v) {
  Vec3 r{};
  for (std::size_t row = 0; row < 3; ++row) {
    double sum = 0;
    for (std::size_t k = 0; k < 3; ++k) sum += m[row + 3 * k] * v[k];
    r[row] = sum;
  }
  return r;
}

// Exchanging the roles of the two indices applies the transpose without building it: the same nine
// values turn (1, 0, 0) into (0, -1, 0).
Vec3 KRFmatrix_transposed_vector(std::span<const double, 9> m, const Vec3& v) {
  Vec3 r{};
  for (std::size_t row = 0; row < 3; ++row) {
    double sum = 0;
    for (std::size_t j = 0; j < 3; ++j) sum += m[j + 3 * row] * v[j];
    r[row] = sum;
  }
  return r;
}

bool KRFpair_lists(Index na, Index nb, ListPairing& p) {
  // A single entry also pairs with an empty list: counts 1 and 0 give n = 0, so the callers' loops
  // do nothing. Counts such as 2 and 3 are refused and p is left untouched.
  if (na != nb && na != 1 && nb != 1) return false;
  if (na == 1 && nb != 1)
    p = {nb, 0, 1};
  else if (nb == 1 && na != 1)
    p = {na, 1, 0};
  else
    p = {na, 1, 1};
  return true;
}

Index KRFmatrix_count(Grid<const double, 3> rotmat) {
  // As with vector_count, emptiness is tested first, so an array without elements gives 0 whatever
  // its other extents. Callers must test for -1 before they use the count.
  if (rotmat.size() == 0) return 0;
  return rotmat.extent(0) == 3 && rotmat.extent(1) == 3 ? rotmat.extent(2) : -1;
}

}  // namespace vx
