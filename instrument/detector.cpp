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

constexpr std::string_view kSetNotValid = "Set can only be called on an initialised object (KRFset_detector)";
constexpr std::string_view kReferenceNotValid = "Reference object MUST be initialised (KRFset_detector)";
constexpr std::string_view kNoTable = "either KRTdet_solid or KRTdet_he3 objects MUST be present (KRFcreate_detector)";
constexpr std::string_view kHe3NotValid =
    "KRTdet_he3 failure, all nested objects MUST be initialised (KRFcreate_detector)";
constexpr std::string_view kSolidNotValid =
    "KRTdet_solid failure, all nested objects MUST be initialised (KRFcreate_detector)";
constexpr std::string_view kGeometryNotValid =
    "KRTgeometry, all nested objects MUST be initialised (KRFcreate_detector)";

constexpr std::int64_t kMaxRows = std::numeric_limits<std::int32_t>::max();

void refuse(KRTstatus& status, const std::string& text) { add_error(status, text, kFacClass, 3); }

std::size_t at(Index i) { return static_cast<std::size_t>(i); }

/// One per-detector array: its name and where it stands in the record and in the argument records.
template <class E>
struct Column {
  std::string_view name;
  PtrArray<E, 1> KRTdetector::*field;
  const Vec<const E>* DetectorFields::*given;
  Vec<E>* DetectorOutputs::*out;
  PlainArray<E, 1>* DetectorPlainOutputs::*plain;
};
using IntColumn = Column<std::int32_t>;
using RealColumn = Column<double>;

#define VX_DETECTOR_COLUMN(T, name) \
  T { #name, &KRTdetector::name, &DetectorFields::name, &DetectorOutputs::name, &DetectorPlainOutputs::name }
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
  if (p == nullptr || bytes == 0) return false;
  const std::less<const char*> before;
  const auto* lo = static_cast<const char*>(p);
  const char* hi = lo + bytes;
  bool shared = false;
  for_each_column([&](const auto& c) {
    const auto& a = d.*(c.field);
    if (a.size() == 0 || a.data() == nullptr) return;
    const auto* q = reinterpret_cast<const char*>(a.data());
    const char* q_end = reinterpret_cast<const char*>(a.data() + a.size());
    shared = shared || (before(lo, q_end) && before(q, hi));
  });
  return shared;
}

template <class E>
bool in_detector_storage(const KRTdetector& d, Vec<const E> v) {
  if (v.empty()) return false;
  const E* first = v.data();
  const E* last = v.data() + (v.size() - 1) * v.stride();
  const E* lo = std::min(first, last, std::less<const E*>());
  const E* hi = std::max(first, last, std::less<const E*>());
  return in_detector_storage(d, lo, static_cast<std::size_t>(hi - lo + 1) * sizeof(E));
}

/// Values given for one array, copied aside when they lie in the detector's own storage, which
/// resizing any of its arrays may let go.
template <class E>
struct Staged {
  const Vec<const E>* given = nullptr;
  Vec<const E> values;
  std::vector<E> keep;

  void stage(const Vec<const E>* g, const KRTdetector& d) {
    given = g;
    if (g == nullptr) return;
    values = *g;
    if (!in_detector_storage(d, values)) return;
    keep.resize(at(values.size()));
    for (Index i = 0; i < values.size(); ++i) keep[at(i)] = values[i];
    values = Vec<const E>(keep.data(), values.size());
  }
};

/// The staged values of every array, one slot per column in field order.
struct StagedFields {
  Staged<std::int32_t> checksum, det_no, group_index, det_type, type_index;
  Staged<double> delay_time, dead_time, theta, L2, phi, omega;

  StagedFields(const DetectorFields& f, const KRTdetector& d) {
    for_each_column([&](const auto& c) { slot(c).stage(f.*(c.given), d); });
  }
  Staged<std::int32_t>& slot(const IntColumn& c) {
    if (c.field == &KRTdetector::checksum) return checksum;
    if (c.field == &KRTdetector::det_no) return det_no;
    if (c.field == &KRTdetector::group_index) return group_index;
    if (c.field == &KRTdetector::det_type) return det_type;
    return type_index;
  }
  Staged<double>& slot(const RealColumn& c) {
    if (c.field == &KRTdetector::delay_time) return delay_time;
    if (c.field == &KRTdetector::dead_time) return dead_time;
    if (c.field == &KRTdetector::theta) return theta;
    if (c.field == &KRTdetector::L2) return L2;
    if (c.field == &KRTdetector::phi) return phi;
    return omega;
  }
};

/// The array resized to the values' length (contents not kept) and the values copied in.
template <class E>
void assign(PtrArray<E, 1>& array, Vec<const E> values, KRTstatus& status) {
  KRFreallocDims(array, {static_cast<std::int32_t>(values.size())}, false, status);
  if (!array.associated() || array.size() != values.size()) return;  // the memory module has reported it
  E* out = array.data();
  if (out == values.data() && values.contiguous()) return;
  for (Index i = 0; i < values.size(); ++i) out[i] = values[i];
}

/// The field into a caller array of its length; otherwise the length error of the getter and its fill.
template <class E>
void get_column(const PtrArray<E, 1>& array, Vec<E>* out, KRTstatus& status) {
  if (out == nullptr) return;
  if (out->contiguous()) {
    Grid<E, 1> g(out->data(), {out->size()});
    KRFget_array(array, &g, status);
    return;
  }
  std::vector<E> copy(at(out->size()));
  Grid<E, 1> g(copy.data(), {out->size()});
  KRFget_array(array, &g, status);
  for (Index i = 0; i < out->size(); ++i) (*out)[i] = copy[at(i)];
}

/// The inner set of a set with a reference: every field of the reference, arrays absent there
/// absent here, then the check.
void take_reference(KRTdetector& d, const KRTdetector& reference, KRTstatus& status) {
  KRFcopy_geometry(reference.geometry, d.geometry, status);
  KRFcopy_det_he3(reference.det_he3, d.det_he3, status);
  KRFcopy_det_solid(reference.det_solid, d.det_solid, status);
  // Taken aside before any array is resized: the two detectors may share storage.
  std::array<std::vector<std::int32_t>, 5> ints;
  std::array<std::vector<double>, 6> reals;
  std::size_t next_int = 0, next_real = 0;
  for_each_column([&](const auto& c) {
    using E = typename std::decay_t<decltype(d.*(c.field))>::value_type;
    const auto& from = reference.*(c.field);
    auto& keep = [&]() -> std::vector<E>& {
      if constexpr (std::is_same_v<E, std::int32_t>)
        return ints[next_int++];
      else
        return reals[next_real++];
    }();
    keep.assign(from.flat().begin(), from.flat().end());
  });
  next_int = next_real = 0;
  for_each_column([&](const auto& c) {
    using E = typename std::decay_t<decltype(d.*(c.field))>::value_type;
    auto& array = d.*(c.field);
    const std::vector<E>* keep = nullptr;
    if constexpr (std::is_same_v<E, std::int32_t>)
      keep = &ints[next_int++];
    else
      keep = &reals[next_real++];
    if (!(reference.*(c.field)).associated()) {
      array.nullify();  // not released: the storage may be shared, and the registry frees it
      return;
    }
    assign(array, Vec<const E>(keep->data(), static_cast<Index>(keep->size())), status);
  });
  KRFcheck_detector(d, status);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Record

void KRTdetector::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  if (KRFvalid_det_solid(det_solid)) KRFcheck_det_solid(det_solid, status);
  if (KRFvalid_det_he3(det_he3)) KRFcheck_det_he3(det_he3, status);
  if (KRFvalid_geometry(geometry)) KRFcheck_geometry(geometry, status);
}

void KRTdetector::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  KRFdeallocDims(checksum, status);
  KRFdeallocDims(det_no, status);
  if (KRFvalid_geometry(geometry)) KRFdestroy_geometry(geometry, status);
  for (auto* a : {&delay_time, &dead_time, &theta, &L2, &phi}) KRFdeallocDims(*a, status);
  KRFdeallocDims(group_index, status);
  KRFdeallocDims(det_type, status);
  if (KRFvalid_det_he3(det_he3)) KRFdestroy_det_he3(det_he3, status);
  if (KRFvalid_det_solid(det_solid)) KRFdestroy_det_solid(det_solid, status);
  KRFdeallocDims(type_index, status);
  KRFdeallocDims(omega, status);
  KRFclear_valid(base);
}

void KRTdetector::set_reference(const KRTdetector& source, KRTstatus& status) {
  KRFset_detector(*this, status, {}, &source);
}

Index KRTdetector::rows() const { return checksum.size(); }

void KRFcheck_detector(const KRTdetector& d, KRTstatus& status) { d.check(status); }
void KRFdestroy_detector(KRTdetector& d, KRTstatus& status) { d.destroy(status); }
void KRFcopy_detector(const KRTdetector& source, KRTdetector& copy, KRTstatus& status) {
  KRFcopy(source, copy, status);
}
void KRFread_nexus_detector(KRTdetector& d, std::string_view file_name, KRTstatus& status,
                            std::string_view entry_name) {
  KRFread_nexus(d, file_name, status, entry_name);
}

// ---------------------------------------------------------------------------------------------
// Class operations

std::int32_t KRFadd_ref_detector(KRTdetector& d) { return ++d.ref_count; }
std::int32_t KRFrelease_ref_detector(KRTdetector& d) { return --d.ref_count; }

void KRFset_detector(KRTdetector& d, KRTstatus& status, const DetectorFields& f, const KRTdetector* reference) {
  // Both refusals look at the valid flag, whatever their words say.
  if (reference != nullptr) {
    if (!KRFvalid_detector(*reference)) add_error(status, kReferenceNotValid);
  } else if (!KRFvalid_detector(d)) {
    add_error(status, kSetNotValid);
  }
  if (failed(status)) return;
  StagedFields given(f, d);
  if (reference != nullptr) {
    KRFmark_valid(d.base);
    if (reference != &d)
      take_reference(d, *reference, status);
    else
      KRFcheck_detector(d, status);
  }
  if (f.geometry != nullptr && f.geometry != &d.geometry) KRFcopy_geometry(*f.geometry, d.geometry, status);
  if (f.det_he3 != nullptr && f.det_he3 != &d.det_he3) KRFcopy_det_he3(*f.det_he3, d.det_he3, status);
  if (f.det_solid != nullptr && f.det_solid != &d.det_solid) KRFcopy_det_solid(*f.det_solid, d.det_solid, status);
  for_each_column([&](const auto& c) {
    const auto& staged = given.slot(c);
    if (staged.given != nullptr) assign(d.*(c.field), staged.values, status);
  });
  KRFcheck_detector(d, status);
}

void KRFcreate_detector(KRTdetector& d, const DetectorFields& f, KRTstatus& status) {
  if (f.det_he3 == nullptr && f.det_solid == nullptr) add_error(status, kNoTable);
  if (failed(status)) return;
  if (f.det_he3 != nullptr && !KRFvalid_det_he3(*f.det_he3)) add_error(status, kHe3NotValid);
  if (f.det_solid != nullptr && !KRFvalid_det_solid(*f.det_solid)) add_error(status, kSolidNotValid);
  if (f.geometry != nullptr && !KRFvalid_geometry(*f.geometry)) add_error(status, kGeometryNotValid);
  if (failed(status)) return;
  KRFmark_valid(d.base);
  KRFset_detector(d, status, f);
}

void KRFget_detector(const KRTdetector& d, KRTstatus& status, const DetectorOutputs& out) {
  // The objects first: their copies stop at an error in the status, and a wrong-length array output
  // must not stop them.
  if (out.geometry != nullptr && out.geometry != &d.geometry) KRFcopy_geometry(d.geometry, *out.geometry, status);
  if (out.det_he3 != nullptr && out.det_he3 != &d.det_he3) KRFcopy_det_he3(d.det_he3, *out.det_he3, status);
  if (out.det_solid != nullptr && out.det_solid != &d.det_solid) KRFcopy_det_solid(d.det_solid, *out.det_solid, status);
  for_each_column([&](const auto& c) { get_column(d.*(c.field), out.*(c.out), status); });
}

void KRFget_alloc_detector(const KRTdetector& d, KRTstatus& status, const DetectorPlainOutputs& out) {
  std::array<Vec<std::int32_t>, 5> ints;
  std::array<Vec<double>, 6> reals;
  std::size_t next_int = 0, next_real = 0;
  DetectorOutputs views{.geometry = out.geometry, .det_he3 = out.det_he3, .det_solid = out.det_solid};
  for_each_column([&](const auto& c) {
    auto* a = out.*(c.plain);
    if (a == nullptr) return;
    // An absent field counts as length 0.
    realloc_plain_array(*a, {static_cast<std::int32_t>((d.*(c.field)).size())}, false, status);
    auto& view = [&]() -> auto& {
      if constexpr (std::is_same_v<std::decay_t<decltype(*a)>, PlainArray<std::int32_t, 1>>)
        return ints[next_int++];
      else
        return reals[next_real++];
    }
    ();
    view = a->vec();
    views.*(c.out) = &view;
  });
  KRFget_detector(d, status, views);
}

DetectorViews KRFget_ptr_detector(const KRTdetector& d) {
  return {.checksum = d.checksum.vec(),
          .det_no = d.det_no.vec(),
          .delay_time = d.delay_time.vec(),
          .dead_time = d.dead_time.vec(),
          .theta = d.theta.vec(),
          .L2 = d.L2.vec(),
          .phi = d.phi.vec(),
          .group_index = d.group_index.vec(),
          .det_type = d.det_type.vec(),
          .type_index = d.type_index.vec(),
          .omega = d.omega.vec()};
}

double KRFmean_indexed(Vec<const double> values, std::span<const std::int32_t> rows) {
  if (rows.empty()) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (const std::int32_t r : rows) {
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
  constexpr std::string_view routine = "(KRFpopulate_detector)";
  std::int32_t ndet = 0;
  KRFget_par_i0(raw, "NDET", ndet, status);
  if (ndet < 0)
    return refuse(status, "NDET of raw file negative: " + std::to_string(ndet) + " " + std::string(routine));
  if (static_cast<std::int64_t>(list.size()) > kMaxRows)
    return refuse(status, "More detectors than one array can hold " + std::string(routine));
  // Every entry is checked before anything is sized by it.
  std::int32_t largest = 0;
  for (const std::int32_t j : list) {
    if (j < 1 || j > ndet)
      return refuse(status, "detector index " + std::to_string(j) + " outside 1 to NDET = " + std::to_string(ndet) +
                                " of raw file " + std::string(routine));
    largest = std::max(largest, j);
  }
  // The list may lie in the detector's own storage, which the resizing below may let go.
  std::vector<std::int32_t> own_list;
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
    sized = sized && a.associated() && a.size() == m;
  });
  if (!sized) return;  // the memory module has reported it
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
                            const DetectorPlainOutputs& out) {
  const auto m = static_cast<std::int32_t>(std::min<std::size_t>(rows.size(), kMaxRows));
  if (static_cast<std::int64_t>(rows.size()) > kMaxRows)
    return refuse(status, "More rows than one array can hold (KRFget_subset_detector)");
  std::int32_t lo = 0, hi = 0;
  for (const std::int32_t r : rows) {
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  // Every field asked for is asked whether it holds the rows: set may have left the lengths unequal.
  bool outside = false;
  for_each_column([&](const auto& c) {
    if (outside || out.*(c.plain) == nullptr) return;
    const Index n = (d.*(c.field)).size();
    if (lo >= 0 && hi <= n) return;
    const auto bad = std::find_if(rows.begin(), rows.end(), [&](std::int32_t r) { return r < 0 || r > n; });
    refuse(status, "row list entry " + std::to_string(*bad) + " outside 0 to " + std::to_string(n) + ", the rows of " +
                       std::string(c.name) + " (KRFget_subset_detector)");
    outside = true;
  });
  if (outside) return;
  // The list may lie in an output, which resizing may let go.
  std::vector<std::int32_t> own_rows;
  for_each_column([&](const auto& c) {
    const auto* a = out.*(c.plain);
    if (a == nullptr || !own_rows.empty() || rows.empty() || a->size() == 0) return;
    const std::less<const void*> before;
    const void* a_end = a->data() + a->size();
    if (before(rows.data(), a_end) && before(a->data(), rows.data() + rows.size()))
      own_rows.assign(rows.begin(), rows.end());
  });
  if (!own_rows.empty()) rows = own_rows;
  for_each_column([&](const auto& c) {
    auto* a = out.*(c.plain);
    if (a == nullptr) return;
    using E = typename std::decay_t<decltype(*a)>::value_type;
    realloc_plain_array(*a, {m}, false, status);
    if (a->size() != m) return;  // the memory module has reported it
    const E* field = (d.*(c.field)).data();
    E* values = a->data();
    for (std::int32_t i = 0; i < m; ++i) {
      const std::int32_t r = rows[at(i)];
      values[i] = r == 0 ? E{1} : field[r - 1];
    }
  });
}

void KRFappend_detector(KRTdetector& d, std::span<std::int32_t> first_index, std::span<std::int32_t> second_index,
                        const DetectorFields& f, KRTstatus& status) {
  if (!KRFvalid_detector(d)) return KRFcreate_detector(d, f, status);
  constexpr std::string_view routine = " (KRFappend_detector)";
  if (f.checksum == nullptr) return refuse(status, "checksum of the rows to append not given" + std::string(routine));
  const Index k = f.checksum->size();
  // Every array given must hold the rows to append: each is read for all k of them.
  bool short_array = false;
  for_each_column([&](const auto& c) {
    const auto* given = f.*(c.given);
    if (short_array || given == nullptr || given->size() == k) return;
    refuse(status, std::string(c.name) + " of " + std::to_string(given->size()) + " entries against a checksum of " +
                       std::to_string(k) + std::string(routine));
    short_array = true;
  });
  if (short_array) return;
  const Index rows = d.rows();
  if (rows + k > kMaxRows) return refuse(status, "More rows than one array can hold" + std::string(routine));
  if (in_detector_storage(d, first_index.data(), first_index.size_bytes()) ||
      in_detector_storage(d, second_index.data(), second_index.size_bytes()))
    return refuse(status, "index arrays lie in the detector's own arrays" + std::string(routine));

  StagedFields given(f, d);
  const auto total = static_cast<std::int32_t>(rows + k);
  for_each_column([&](const auto& c) {
    auto& a = d.*(c.field);
    KRFreallocDims(a, {total}, true, status);
    const auto& staged = given.slot(c);
    if (staged.given == nullptr || a.size() != total) return;
    auto* out = a.data() + rows;
    for (Index i = 0; i < k; ++i) out[i] = staged.values[i];
  });
  KRFset_detector(d, status, {.det_he3 = f.det_he3, .det_solid = f.det_solid});
  const auto shift = static_cast<std::int32_t>(rows);
  for (std::int32_t& e : first_index)
    if (e != 0) e += shift;
  for (std::int32_t& e : second_index) e += shift;
  KRFset_detector(d, status, {.geometry = f.geometry});
}

}  // namespace vx
