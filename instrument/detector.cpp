/*
 * Builds and edits the rows of a KRTdetector, held in eleven parallel arrays where one row number
 * means the same detector in all of them. A table of columns (name and member pointer) drives
 * resizing, range checks and copying, so populate, subset and append treat the arrays alike. Those
 * three keep one order: check the arguments, deal with input that lies in storage about to be
 * resized, resize, then fill. Row and detector numbers handed in are 1-based, hence the shift by
 * one at array accesses. The record's create refusal, check and destroy, and the means over listed
 * rows, stand beside them.
 */
#include "instrument/detector.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "binding/class_template.hpp"

namespace vx {

namespace {

constexpr std::string_view kNoTable = "either KRTdet_solid or KRTdet_he3 objects MUST be present (KRFcreate_detector)";
constexpr std::string_view kHe3NotValid =
    "KRTdet_he3 failure, all nested objects MUST be initialised (KRFcreate_detector)";
constexpr std::string_view kSolidNotValid =
    "KRTdet_solid failure, all nested objects MUST be initialised (KRFcreate_detector)";
constexpr std::string_view kGeometryNotValid =
    "KRTgeometry, all nested objects MUST be initialised (KRFcreate_detector)";

// Row numbers and array extents are passed as 32-bit integers. Lengths are compared with this
// limit in 64 bits, because a cast made first could wrap to a small or negative count.
constexpr std::int64_t kMaxRows = std::numeric_limits<std::int32_t>::max();

constexpr Refusals refuse{};

std::size_t at(Index i) { return static_cast<std::size_t>(i); }

/// One per-detector array: its name and member.
template <class E>
struct Column {
  std::string_view name;
  // A member pointer rather than a reference, so one constant serves whichever detector is at
  // hand, as in d.*(c.field), and is also the key that looks the array up in a Given or
  // WantedAlloc set.
  PtrArray<E, 1> KRTdetector::*field;
};
using IntColumn = Column<std::int32_t>;
using RealColumn = Column<double>;

// Name and member pointer come from one token, so the name printed in a refusal cannot drift from
// the array it refers to.
#define VX_DETECTOR_COLUMN(T, name) \
  T { #name, &KRTdetector::name }
constexpr IntColumn kChecksum = VX_DETECTOR_COLUMN(IntColumn, checksum);
constexpr IntColumn kDetNo = VX_DETECTOR_COLUMN(IntColumn, det_no);
constexpr RealColumn kDelayTime = VX_DETECTOR_COLUMN(RealColumn, delay_time);
constexpr RealColumn kDeadTime = VX_DETECTOR_COLUMN(RealColumn, dead_time);
constexpr RealColumn kTheta = VX_DETECTOR_COLUMN(RealColumn, theta);
constexpr RealColumn kL2 = VX_DETECTOR_COLUMN(RealColumn, L2);
constexpr RealColumn kPhi = VX_DETECTOR_COLUMN(RealColumn, phi);
constexpr IntColumn kGroupIndex = VX_DETECTOR_COLUMN(IntColumn, group_index);
constexpr IntColumn kDetType = VX_DETECTOR_COLUMN(IntColumn, det_type);
constexpr IntColumn kTypeIndex = VX_DETECTOR_COLUMN(IntColumn, type_index);
constexpr RealColumn kOmega = VX_DETECTOR_COLUMN(RealColumn, omega);
#undef VX_DETECTOR_COLUMN

/// f(column) for the eleven per-detector arrays in field order.
template <class F>
void for_each_column(F&& f) {
  // The visitor is called with two column types, integer and real, so it has to be generic. The
  // order also decides which array a refusal names when several are wrong, because the checks stop
  // at the first.
  f(kChecksum);
  f(kDetNo);
  f(kDelayTime);
  f(kDeadTime);
  f(kTheta);
  f(kL2);
  f(kPhi);
  f(kGroupIndex);
  f(kDetType);
  f(kTypeIndex);
  f(kOmega);
}

/// Whether a block of n elements from p shares storage with one of the detector's arrays.
bool in_detector_storage(const KRTdetector& d, const void* p, std::size_t bytes) {
  // An empty block overlaps nothing. Leaving here also avoids arithmetic on the null pointer that
  // an empty span may carry.
  if (p == nullptr || bytes == 0) return false;
  return detail::in_own_arrays(d, p, static_cast<const char*>(p) + bytes);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Record

template <class G>
void KRTdetector::refuse_create(const G& given, KRTstatus& status) {
  const KRTdet_he3* he3 = given.of(&KRTdetector::det_he3);
  const KRTdet_solid* solid = given.of(&KRTdetector::det_solid);
  const KRTgeometry* geometry = given.of(&KRTdetector::geometry);
  // One table of either kind is enough. With neither, this is the sole error; otherwise the three
  // tests below each add their own, so one call can report several bad objects.
  if (he3 == nullptr && solid == nullptr) return add_error(status, kNoTable);
  if (he3 != nullptr && !KRFvalid(*he3)) add_error(status, kHe3NotValid);
  if (solid != nullptr && !KRFvalid(*solid)) add_error(status, kSolidNotValid);
  if (geometry != nullptr && !KRFvalid(*geometry)) add_error(status, kGeometryNotValid);
}
// The template body is compiled in this source file, so the instantiation that other sources link
// against has to be spelled out here.
template void KRTdetector::refuse_create(const Given<KRTdetector>&, KRTstatus&);

void KRTdetector::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  // A detector may lack one of its tables, so a nested object that is not valid is passed over
  // here instead of being reported.
  if (KRFvalid(det_solid)) KRFcheck(det_solid, status);
  if (KRFvalid(det_he3)) KRFcheck(det_he3, status);
  if (KRFvalid(geometry)) KRFcheck(geometry, status);
}

void KRTdetector::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  KRFdeallocDims(checksum, status);
  KRFdeallocDims(det_no, status);
  if (KRFvalid(geometry)) KRFdestroy(geometry, status);
  for (auto* a : {&delay_time, &dead_time, &theta, &L2, &phi}) KRFdeallocDims(*a, status);
  KRFdeallocDims(group_index, status);
  KRFdeallocDims(det_type, status);
  if (KRFvalid(det_he3)) KRFdestroy(det_he3, status);
  if (KRFvalid(det_solid)) KRFdestroy(det_solid, status);
  KRFdeallocDims(type_index, status);
  KRFdeallocDims(omega, status);
  KRFclear_valid(base);
}

// KRFappend_detector copies new rows into each array from this offset, so the number speaks for
// the other arrays only while all lengths agree.
Index KRTdetector::rows() const { return checksum.size(); }

// ---------------------------------------------------------------------------------------------
// Class operations

std::int32_t KRFadd_ref_detector(KRTdetector& d) { return ++d.ref_count; }
std::int32_t KRFrelease_ref_detector(KRTdetector& d) { return --d.ref_count; }

// Sums in list order, and a row listed twice counts twice: rows {1, 3, 3} of {2, 5, 8} give 18 / 3
// = 6. The count passes through float, which is exact up to 16777216, so a list of 16777217 rows
// is divided by 16777216.
double KRFmean_indexed(Vec<const double> values, std::span<const std::int32_t> rows) {
  if (rows.empty()) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (const std::int32_t r : rows) {
    // One row out of range spoils the whole mean, since leaving it out would give a plausible
    // number over fewer rows than were asked for.
    if (r < 1 || r > values.size()) return std::numeric_limits<double>::quiet_NaN();
    sum += values[r - 1];
  }
  // The count as a single-precision real, as the run-file pipeline has always divided by it.
  return sum / static_cast<double>(static_cast<float>(rows.size()));
}

double KRFmean_L2_detector(const KRTdetector& d, std::span<const std::int32_t> rows) {
  return KRFmean_indexed(d.L2.vec(), rows);
}
double KRFmean_phi_detector(const KRTdetector& d, std::span<const std::int32_t> rows) {
  return KRFmean_indexed(d.phi.vec(), rows);
}
double KRFmean_theta_detector(const KRTdetector& d, std::span<const std::int32_t> rows) {
  return KRFmean_indexed(d.theta.vec(), rows);
}
double KRFmean_delay_time_detector(const KRTdetector& d, std::span<const std::int32_t> rows) {
  return KRFmean_indexed(d.delay_time.vec(), rows);
}
double KRFmean_dead_time_detector(const KRTdetector& d, std::span<const std::int32_t> rows) {
  return KRFmean_indexed(d.dead_time.vec(), rows);
}

// ---------------------------------------------------------------------------------------------
// Population from a raw file

void KRFpopulate_detector(KRTdetector& d, KRTraw_file& raw, std::span<const std::int32_t> list, KRTstatus& status) {
  constexpr std::string_view routine = "KRFpopulate_detector";
  // Starts at 0, so if the reader leaves it untouched any entry in the list is refused below.
  std::int32_t ndet = 0;
  KRFget_par_i0(raw, "NDET", ndet, status);
  if (ndet < 0) return refuse(status, "NDET of raw file negative: " + std::to_string(ndet), routine);
  if (static_cast<std::int64_t>(list.size()) > kMaxRows)
    return refuse(status, "More detectors than one array can hold", routine);
  // Every entry is checked before anything is sized by it.
  std::int32_t largest = 0;
  for (const std::int32_t j : list) {
    if (j < 1 || j > ndet)
      return refuse(
          status,
          "detector index " + std::to_string(j) + " outside 1 to NDET = " + std::to_string(ndet) + " of raw file",
          routine);
    // For the list {7, 3} the tables get 7 entries, and the fill loop reads their positions 6 and
    // 2.
    largest = std::max(largest, j);
  }
  // The list may lie in the detector's own storage, which the resizing below may let go.
  std::vector<std::int32_t> own_list;
  // The list is read again after the resizing, in the fill loop and for the geometry, so the copy
  // has to live to the end of the function.
  if (in_detector_storage(d, list.data(), list.size_bytes())) {
    own_list.assign(list.begin(), list.end());
    list = own_list;
  }

  // The tables up to the largest listed detector: never more than the file's NDET.
  PlainArray<std::int32_t, 1> udet;
  PlainArray<double, 1> len2, tthe, delt, ut01, ut11;
  if (!list.empty()) {
    alloc_plain_array(udet, {largest}, status);
    bool allocated = udet.allocated();
    for (auto* a : {&len2, &tthe, &delt, &ut01, &ut11}) {
      alloc_plain_array(*a, {largest}, status);
      allocated = allocated && a->allocated();
    }
    if (!allocated) return;  // the memory module has reported it
    KRFget_par_i1(raw, "UDET", udet.vec(), status);
    KRFget_par_d1(raw, "LEN2", len2.vec(), status);
    KRFget_par_d1(raw, "TTHE", tthe.vec(), status);
    KRFget_par_d1(raw, "DELT", delt.vec(), status);
    KRFget_par_d1(raw, "UT01", ut01.vec(), status);
    KRFget_par_d1(raw, "UT11", ut11.vec(), status);
  }

  const auto m = static_cast<std::int32_t>(list.size());
  bool sized = true;
  for_each_column([&](const auto& c) {
    auto& a = d.*(c.field);
    KRFreallocDims(a, {m}, false, status);
    // associated() is asked as well as the size, because with m = 0 a missing array would also
    // have the right size.
    sized = sized && a.associated() && a.size() == m;
  });
  if (!sized) return;  // the memory module has reported it
  // The pointers are taken this late because the resizing above may have moved the storage.
  const std::int32_t* ud = udet.data();
  const double *l2 = len2.data(), *tt = tthe.data(), *dt = delt.data(), *u1 = ut01.data(), *u11 = ut11.data();
  std::int32_t *checksum = d.checksum.data(), *det_no = d.det_no.data(), *group = d.group_index.data(),
               *kind = d.det_type.data(), *type_index = d.type_index.data();
  double *L2 = d.L2.data(), *theta = d.theta.data(), *delay = d.delay_time.data(), *dead = d.dead_time.data(),
         *phi = d.phi.data(), *omega = d.omega.data();
  for (std::int32_t i = 0; i < m; ++i) {
    const std::int32_t j = list[at(i)];
    const std::size_t k = at(j - 1);
    L2[i] = l2[k];
    det_no[i] = ud[k];
    delay[i] = dt[k];
    phi[i] = u1[k];
    theta[i] = tt[k];
    dead[i] = u11[k];
    // The file index goes into both checksum and group_index, so two rows share a group only if
    // the list names one detector twice.
    checksum[i] = j;
    group[i] = j;
    type_index[i] = 0;
    kind[i] = kDetectorNoTable;
    omega[i] = 1.0;
  }
  KRFmark_valid(d.base);
  KRFcreate_default_geometry(d.geometry, list, status);
}

// ---------------------------------------------------------------------------------------------
// Subsets and appending

void KRFget_subset_detector(const KRTdetector& d, KRTstatus& status, std::span<const std::int32_t> rows,
                            const WantedAlloc<KRTdetector>& out) {
  // Clamped before the narrowing, so the conversion stays in range even for a list that the next
  // test refuses.
  const auto m = static_cast<std::int32_t>(std::min<std::size_t>(rows.size(), kMaxRows));
  if (static_cast<std::int64_t>(rows.size()) > kMaxRows)
    return refuse(status, "More rows than one array can hold (KRFget_subset_detector)");
  // Both bounds start at 0 because entry 0 is allowed. An empty list leaves them there and passes
  // whatever the length of the array.
  std::int32_t lo = 0, hi = 0;
  for (const std::int32_t r : rows) {
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  // Every field asked for is asked whether it holds the rows: set may have left the lengths unequal.
  bool outside = false;
  for_each_column([&](const auto& c) {
    if (outside || out.of(c.field) == nullptr) return;
    const Index n = (d.*(c.field)).size();
    if (lo >= 0 && hi <= n) return;
    // The entry to name is looked up against this array's own length: rows {1, 7} pass for an
    // array of 9 and fail with 7 for one of 5. The search finds one, since the bound that failed
    // came from the list.
    const auto bad = std::find_if(rows.begin(), rows.end(), [&](std::int32_t r) { return r < 0 || r > n; });
    refuse(status, "row list entry " + std::to_string(*bad) + " outside 0 to " + std::to_string(n) + ", the rows of " +
                       std::string(c.name) + " (KRFget_subset_detector)");
    outside = true;
  });
  if (outside) return;
  // The list may lie in an output, which resizing may let go.
  std::vector<std::int32_t> own_rows;
  for_each_column([&](const auto& c) {
    const auto* a = out.of(c.field);
    // One copy serves all outputs, and an empty list or output has nothing to overlap.
    if (a == nullptr || !own_rows.empty() || rows.empty() || a->size() == 0) return;
    // std::less orders pointers into unrelated blocks, which the built-in comparison does not
    // promise. Two half-open ranges overlap when each begins before the other ends.
    const std::less<const void*> before;
    const void* a_end = a->data() + a->size();
    if (before(rows.data(), a_end) && before(a->data(), rows.data() + rows.size()))
      own_rows.assign(rows.begin(), rows.end());
  });
  if (!own_rows.empty()) rows = own_rows;
  for_each_column([&](const auto& c) {
    auto* a = out.of(c.field);
    if (a == nullptr) return;
    using E = typename std::decay_t<decltype(*a)>::value_type;
    realloc_plain_array(*a, {m}, false, status);
    // An output that could not be resized is skipped on its own; the remaining ones are still
    // filled.
    if (a->size() != m) return;  // the memory module has reported it
    const E* field = (d.*(c.field)).data();
    E* values = a->data();
    for (std::int32_t i = 0; i < m; ++i) {
      // Rows {3, 0, 1} of {4.0, 4.1, 4.2} give {4.2, 1, 4.0}.
      const std::int32_t r = rows[at(i)];
      values[i] = r == 0 ? E{1} : field[r - 1];
    }
  });
}

void KRFappend_detector(KRTdetector& d, std::span<std::int32_t> first_index, std::span<std::int32_t> second_index,
                        const Given<KRTdetector>& f, KRTstatus& status) {
  if (!KRFvalid(d)) return KRFcreate_fields(d, f, status);
  constexpr std::string_view routine = "KRFappend_detector";
  const auto given_checksum = f.of(&KRTdetector::checksum);
  if (!given_checksum) return refuse(status, "checksum of the rows to append not given", routine);
  const auto k = static_cast<Index>(given_checksum->size());
  // Every array given must hold the rows to append: each is read for all k of them.
  bool short_array = false;
  for_each_column([&](const auto& c) {
    const auto given = f.of(c.field);
    if (short_array || !given || static_cast<Index>(given->size()) == k) return;
    refuse(status,
           std::string(c.name) + " of " + std::to_string(given->size()) + " entries against a checksum of " +
               std::to_string(k),
           routine);
    short_array = true;
  });
  if (short_array) return;
  const Index rows = d.rows();
  if (rows + k > kMaxRows) return refuse(status, "More rows than one array can hold", routine);
  // The index arrays are written after the detector's storage has been resized, so spans into that
  // storage could dangle by then.
  if (in_detector_storage(d, first_index.data(), first_index.size_bytes()) ||
      in_detector_storage(d, second_index.data(), second_index.size_bytes()))
    return refuse(status, "index arrays lie in the detector's own arrays", routine);

  // Given arrays that lie in the detector itself are staged before the resizing. aside holds what
  // was staged and has to outlive the loop that reads given.
  std::vector<std::shared_ptr<void>> aside;
  const Given<KRTdetector> given = detail::stage_own_arrays(d, f, aside);
  const auto total = static_cast<std::int32_t>(rows + k);
  for_each_column([&](const auto& c) {
    auto& a = d.*(c.field);
    // true keeps the present rows in front. An array that was not given grows too, so that the
    // lengths stay equal.
    KRFreallocDims(a, {total}, true, status);
    const auto values = given.of(c.field);
    if (!values || a.size() != total) return;
    std::copy(values->begin(), values->end(), a.data() + rows);
  });
  // type_index was appended as given, with no shift, so a table handed over here has to hold the
  // rows that both the old and the new detectors point to.
  Given<KRTdetector> tables;
  if (const KRTdet_he3* he3 = f.of(&KRTdetector::det_he3)) tables.with(&KRTdetector::det_he3, *he3);
  if (const KRTdet_solid* solid = f.of(&KRTdetector::det_solid)) tables.with(&KRTdetector::det_solid, *solid);
  KRFset_fields(d, status, tables);
  // With 5 rows already present, first_index {0, 2} becomes {0, 7} and second_index {1, 3} becomes
  // {6, 8}.
  const auto shift = static_cast<std::int32_t>(rows);
  for (std::int32_t& e : first_index)
    if (e != 0) e += shift;
  for (std::int32_t& e : second_index) e += shift;
  Given<KRTdetector> geometry;
  if (const KRTgeometry* g = f.of(&KRTdetector::geometry)) geometry.with(&KRTdetector::geometry, *g);
  KRFset_fields(d, status, geometry);
}

}  // namespace vx
