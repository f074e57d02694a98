/*
 * Builds reference detectors from files and reduces groups of their rows to the single entries of
 * an effective detector. Building works by row maps: detector numbers are ranked, and arrays,
 * parameter tables and geometry then follow that order. Effective detectors need a fixed order of
 * calls. KRFresize_detector makes room for the largest case, KRFeffective_detector fills one entry
 * per group while the two table counters and the shape work arrays carry over between calls, and
 * KRFfinish_effective_detector trims the tables and completes the geometry.
 */
#include "instrument/detector_builders.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "instrument/det_tables.hpp"
#include "instrument/geometry.hpp"
#include "instrument/orientation.hpp"
#include "instrument/translation.hpp"
#include "kernels/rank.hpp"

namespace vx {

namespace {

constexpr std::string_view kPopulate = "KRFpopulate_reference_detector";
constexpr std::string_view kFromFile = "KRFcreate_fromfile_detector";
constexpr std::string_view kFileCreator = "KRFfilecreator_detector";
constexpr std::string_view kEffective = "KRFeffective_detector";
constexpr std::string_view kCopyIndex = "KRFcopy_index_from_detector";
constexpr std::string_view kCombine = "KRFcombine_elements_detector";

constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

/// The per-detector arrays, integers and reals.
constexpr std::array kIntegerArrays{&KRTdetector::checksum, &KRTdetector::det_no, &KRTdetector::group_index,
                                    &KRTdetector::det_type, &KRTdetector::type_index};
// The length test and the row copies of the reference build loop over these two lists, so a new
// per-detector array has to join one of them or it is left out of both.
constexpr std::array kRealArrays{&KRTdetector::delay_time, &KRTdetector::dead_time, &KRTdetector::theta,
                                 &KRTdetector::L2,         &KRTdetector::phi,       &KRTdetector::omega};

double nan() { return std::numeric_limits<double>::quiet_NaN(); }

/// n flags, all false; null when they cannot be had.
std::unique_ptr<bool[]> flags(std::size_t n) {
  // The trailing () value-initialises the flags to false. At least one element is requested, so a
  // null result means a failed allocation and not n = 0. A std::vector<bool> would not do, as it
  // packs its bits and cannot be viewed as an array of bool.
  return std::unique_ptr<bool[]>(new (std::nothrow) bool[std::max<std::size_t>(n, 1)]());
}

constexpr Refusals refuse{};

/// The length every per-detector array shares (an absent one counts 0); -1 when they disagree.
Index shared_rows(const KRTdetector& d) {
  // checksum is the measure for the rest. A detector with no arrays at all gives 0 rows, which the
  // callers can tell from the -1 of unequal lengths.
  const Index n = d.checksum.size();
  for (const auto member : kIntegerArrays)
    if ((d.*member).size() != n) return -1;
  for (const auto member : kRealArrays)
    if ((d.*member).size() != n) return -1;
  return n;
}

/// The values of an integer array at the listed rows (1-based, already checked), in list order;
/// the lists of one effective entry are short, so they stay on the stack.
class Gathered {
 public:
  // Up to 32 rows fit small_; a list of 33 goes to large_. vec() repeats the same comparison to
  // find the buffer, so n_ has to stay as set here.
  Gathered(std::span<const std::int32_t> list, const PtrArray<std::int32_t, 1>& values) : n_(list.size()) {
    if (n_ > small_.size()) large_.resize(n_);
    std::int32_t* out = n_ > small_.size() ? large_.data() : small_.data();
    for (std::size_t k = 0; k < n_; ++k) out[k] = values.data()[list[k] - 1];
  }
  // The view points into this object and is good for as long as the object lives. A temporary
  // Gathered whose view is passed straight to a call lasts until that call has returned.
  [[nodiscard]] Vec<const std::int32_t> vec() const {
    return Vec<const std::int32_t>(n_ > small_.size() ? large_.data() : small_.data(), static_cast<Index>(n_));
  }

 private:
  std::array<std::int32_t, 32> small_{};
  std::vector<std::int32_t> large_;
  std::size_t n_;
};

/// True when the listed rows hold one value of the array.
bool all_equal(std::span<const std::int32_t> list, const PtrArray<std::int32_t, 1>& values) {
  const std::int32_t* v = values.data();
  // Reads list[0], so the list must not be empty; KRFeffective_detector has dealt with that case
  // before it asks.
  const std::int32_t first = v[list[0] - 1];
  for (const std::int32_t row : list)
    if (v[row - 1] != first) return false;
  return true;
}

/// The weighted sum of the listed rows of the array, weights the listed rows of omega, list order.
double weighted_sum(std::span<const std::int32_t> list, const PtrArray<double, 1>& values,
                    const PtrArray<double, 1>& omega) {
  double sum = 0;
  // The result is not yet a mean, as the division is left to the caller. Values {2, 4} with omega
  // {1, 3} sum to 14, and 14 / 4 gives 3.5.
  for (const std::int32_t row : list) sum += values.data()[row - 1] * omega.data()[row - 1];
  return sum;
}

/// Entry i of the effective detector lies in its arrays.
bool entry_fits(const KRTdetector& effective, std::int32_t i, std::string_view routine, KRTstatus& status) {
  // The lengths are compared before the index, because one length has to speak for all the arrays
  // before i can be held against it.
  const Index rows = shared_rows(effective);
  if (rows < 0) {
    refuse(status, "effective detector arrays of unequal lengths", routine);
    return false;
  }
  if (i < 1 || i > rows) {
    refuse(status,
           "effective element " + std::to_string(i) + " outside 1 to " + std::to_string(rows) +
               " of the effective detector",
           routine);
    return false;
  }
  return true;
}

/// Entry i lies in the effective detector and in the shape work arrays.
bool entry_fits(const KRTdetector& effective, std::int32_t i, std::span<std::int32_t> shape_types,
                Grid<double, 2> dimensions, std::string_view routine, KRTstatus& status) {
  if (!entry_fits(effective, i, routine, status)) return false;
  // The work arrays belong to the caller and may be shorter than the detector. dimensions has one
  // column per entry, so its second extent is the one that limits i.
  if (i > static_cast<Index>(shape_types.size()) || i > dimensions.extent(1)) {
    refuse(status, "effective element " + std::to_string(i) + " beyond the shape types or dimensions", routine);
    return false;
  }
  return true;
}

/// Every list entry is a row of the reference, whose arrays agree in length.
bool rows_fit(std::span<const std::int32_t> list, const KRTdetector& reference, std::string_view routine,
              KRTstatus& status) {
  const Index rows = shared_rows(reference);
  if (rows < 0) {
    refuse(status, "reference detector arrays of unequal lengths", routine);
    return false;
  }
  // An empty list passes once the lengths agree; what it means is left to the caller.
  for (const std::int32_t row : list)
    if (row < 1 || row > rows) {
      refuse(status,
             "detector index " + std::to_string(row) + " outside 1 to " + std::to_string(rows) +
                 " of the reference detector",
             routine);
      return false;
    }
  return true;
}

/// Reference row q into entry i (both checked), its table row into the next free row of its table,
/// its geometry element into element i.
void copy_row(KRTdetector& e, const KRTdetector& r, std::int32_t i, std::int32_t q, std::int32_t& solid_counter,
              std::int32_t& he3_counter, std::span<std::int32_t> shape_types, Grid<double, 2> dimensions,
              KRTstatus& status) {
  // Entry and row numbers are 1-based while positions in the arrays start at 0, so entry 3 is
  // written at position 2.
  const Index to = i - 1, from = q - 1;
  for (const auto member : {&KRTdetector::L2, &KRTdetector::theta, &KRTdetector::phi, &KRTdetector::delay_time,
                            &KRTdetector::dead_time, &KRTdetector::omega})
    (e.*member).data()[to] = (r.*member).data()[from];
  for (const auto member :
       {&KRTdetector::det_no, &KRTdetector::checksum, &KRTdetector::group_index, &KRTdetector::det_type})
    (e.*member).data()[to] = (r.*member).data()[from];
  // type_index is not copied with the other integers, since it counts rows of the reference's
  // tables. The counter names the free row of the new table: it is stored in the entry, the
  // parameters go to that row, and then it moves on by one.
  const std::int32_t kind = e.det_type.data()[to];
  const std::int32_t row = r.type_index.data()[from];
  if (kind == kDetectorHe3) {
    e.type_index.data()[to] = he3_counter;
    KRFcopy_index_from_det_he3(r.det_he3, row, he3_counter, e.det_he3, status);
    ++he3_counter;
  } else if (kind == kDetectorSolid) {
    e.type_index.data()[to] = solid_counter;
    KRFcopy_index_from_det_solid(r.det_solid, row, solid_counter, e.det_solid, status);
    ++solid_counter;
  } else {
    e.type_index.data()[to] = 0;
  }
  // The geometry routine takes a list, so the single row is wrapped as one. Its result, which
  // KRFeffective_detector uses to choose how the angles are found, is not needed here because L2,
  // theta and phi were copied above.
  const std::int32_t one[] = {q};
  KRFcopy_index_from_geometry(r.geometry, i, one, false, shape_types, dimensions, e.geometry, status);
}

/// L2, theta and phi of entry i (checked) from the listed rows (checked).
void combine(KRTdetector& e, const KRTdetector& r, std::int32_t i, std::span<const std::int32_t> list,
             double weight, std::int32_t mode, KRTstatus& status) {
  const Index to = i - 1;
  // weight is the divisor in this mode alone; the two theta modes add up the omega of the rows
  // they use.
  if (mode == kCombineWeighted) {
    e.L2.data()[to] = weighted_sum(list, r.L2, r.omega) / weight;
    e.phi.data()[to] = weighted_sum(list, r.phi, r.omega) / weight;
    e.theta.data()[to] = weighted_sum(list, r.theta, r.omega) / weight;
    return;
  }
  // With an unknown mode the entry's L2, theta and phi stay as they were.
  if (mode != kCombineSmallestTheta && mode != kCombineLargestTheta) return;
  const std::size_t m = list.size();
  // theta is gathered in list order, so that position k means the same element in theta, in the
  // mask and in list.
  std::vector<double> theta(m);
  const std::unique_ptr<bool[]> mask = flags(m);
  if (!mask) return add_error(status, named("work arrays not allocated", kCombine), kFacMemory);
  for (std::size_t k = 0; k < m; ++k) theta[k] = r.theta.data()[list[k] - 1];
  double extreme = 0;
  const Vec<bool> marked(mask.get(), static_cast<Index>(m));
  if (mode == kCombineLargestTheta)
    KRFmask_max(Vec<const double>(theta), marked, extreme);
  else
    KRFmask_min(Vec<const double>(theta), marked, extreme);
  double w = 0, l2 = 0, phi = 0;
  for (std::size_t k = 0; k < m; ++k) {
    // L2 and phi are averaged over the marked rows alone, so unmarked rows have no share in them.
    // Marked rows with phi {10, 30} and omega {3, 1} give w = 4 and phi = 60 / 4 = 15.
    if (!mask[k]) continue;
    const Index row = list[k] - 1;
    const double omega = r.omega.data()[row];
    w += omega;
    l2 += r.L2.data()[row] * omega;
    phi += r.phi.data()[row] * omega;
  }
  e.theta.data()[to] = extreme;
  e.L2.data()[to] = l2 / w;
  e.phi.data()[to] = phi / w;
}

/// Entry i (checked) of a group without elements: nothing to summarise, so nothing is pretended.
void undefined_entry(KRTdetector& e, std::int32_t i, std::span<std::int32_t> shape_types, Grid<double, 2> dimensions,
                     KRTstatus& status) {
  // A mean over no rows has no value, so these reals become NaN, whereas omega is a sum and an
  // empty sum is 0. The integers at 0 say no kind and no table row.
  const Index to = i - 1;
  for (const auto member : {&KRTdetector::L2, &KRTdetector::theta, &KRTdetector::phi, &KRTdetector::delay_time,
                            &KRTdetector::dead_time})
    (e.*member).data()[to] = nan();
  e.omega.data()[to] = 0;
  for (const auto member : kIntegerArrays) (e.*member).data()[to] = 0;
  // The work arrays and the geometry element are written as well, so that finishing the detector
  // does not pick up values left from earlier use for this entry.
  shape_types[static_cast<std::size_t>(to)] = kShapePoint;
  for (Index row = 0; row < dimensions.extent(0); ++row) dimensions(row, to) = 0;
  const std::array<double, 3> nowhere{nan(), nan(), nan()};
  std::array<double, 9> no_turn{};
  no_turn.fill(nan());
  KRFset_index_translation(e.geometry.translation, nowhere, i, status);
  KRFset_i_orientation(e.geometry.orientation, no_turn, i, status);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reference detectors

void KRFpopulate_reference_detector(KRTdetector& d, std::string_view file_name, std::span<const std::int32_t> list,
                                    KRTraw_file& raw, KRTstatus& status) {
  // The detector is reset before any test, so a refusal does not leave it with its earlier
  // contents.
  KRFreset(d, status);
  if (static_cast<std::int64_t>(list.size()) > kMaxLength)
    return refuse(status, "more detectors listed than one array can hold", kPopulate);
  const auto m = static_cast<std::int32_t>(list.size());

  // The list is checked against NDET before anything is sized or read by its entries.
  std::int32_t ndet = 0, ndet_code = -1;  // the code stays -1 when nothing is read
  KRFget_par_i0(raw, "NDET", ndet, status, &ndet_code);
  // At 0 the next loop refuses any list with entries, while an empty list still goes through.
  if (ndet_code != 0) ndet = 0;  // unreadable: no entry can be a detector index
  for (const std::int32_t index : list)
    if (index < 1 || index > ndet)
      return refuse(status, "detector index in list outside 1 to NDET of raw file", kPopulate);

  // The detector number of every listed detector, read once.
  PlainArray<std::int32_t, 1> numbers, rank, matched;
  if (m > 0) {
    PlainArray<std::int32_t, 1> udet;
    // UDET is read over all ndet entries, since the list may point anywhere in it. The table lives
    // in this block, and what is needed later is picked into numbers.
    alloc_plain_array(udet, {ndet}, status);
    if (!udet.allocated()) return;
    std::int32_t udet_code = -1;
    KRFget_par_i1(raw, "UDET", udet.vec(), status, &udet_code);
    if (udet_code != 0) return refuse(status, "UDET not read from raw file", kPopulate);
    alloc_plain_array(numbers, {m}, status);
    if (!numbers.allocated()) return;
    for (std::int32_t i = 0; i < m; ++i) numbers.flat()[static_cast<std::size_t>(i)] = udet.flat()[list[i] - 1];
  }

  KRTdetector reference;
  KRFread_nexus(reference, file_name, status, kReferenceDetectorEntry);
  // From the read of the reference on, each way out has to run this, the early returns as well as
  // the normal end.
  const auto release_reference = [&] {
    KRTstatus quiet;  // releasing the reference says nothing the caller needs
    KRFdestroy(reference, quiet);
  };
  // Rows are copied only for a list with entries; an empty list makes an empty detector whatever
  // the reference holds.
  const Index reference_rows = m > 0 ? shared_rows(reference) : 0;
  if (reference_rows < 0) {
    release_reference();
    return refuse(status, "reference detector arrays of unequal lengths", kPopulate);
  }

  // Rows in ascending detector number (equal numbers in list order): rank(k) is the row of the k-th.
  // One pass along the ranked numbers and the reference's ascending det_no matches every row;
  // a number listed twice stays on its reference row.
  alloc_plain_array(rank, {m}, status);
  alloc_plain_array(matched, {m}, status);
  if (!rank.allocated() || !matched.allocated()) return release_reference();
  KRFrank_i1(numbers.vec(), rank.vec());
  const std::int32_t* reference_numbers = reference.det_no.data();
  Index k = 0;
  // k moves on at a match and j otherwise. Numbers {30, 10, 30} rank as {2, 1, 3}, and against
  // reference numbers {10, 20, 30} matched becomes {1, 3, 3}. The pass never goes back, so a
  // reference whose det_no is not ascending can miss a number it does hold.
  for (Index j = 0; k < m && j < reference_rows;) {
    if (numbers.flat()[static_cast<std::size_t>(rank.flat()[static_cast<std::size_t>(k)] - 1)] ==
        reference_numbers[j]) {
      matched.flat()[static_cast<std::size_t>(k++)] = static_cast<std::int32_t>(j + 1);
    } else {
      ++j;
    }
  }
  // A number missing from the reference lets j run to the end while k stays behind. A reference
  // without rows ends the same way.
  if (k < m) {
    release_reference();
    return refuse(status, "reference detector incompatible with rawfile", kPopulate);
  }

  for (const auto member : kIntegerArrays) KRFallocDims_ext_i1(d.*member, m, status);
  for (const auto member : kRealArrays) KRFallocDims_ext_d1(d.*member, m, status);
  // checksum.associated() matters for m = 0, where absent arrays would agree on the length as
  // well.
  if (shared_rows(d) != m || !d.checksum.associated()) {
    release_reference();
    return KRFreset(d, status);
  }
  // Puts the q-th smallest number back at its place in the list, so the detector keeps list order.
  // In the example above, row 2 comes from reference row 1, and rows 1 and 3 from reference row 3.
  // type_index still counts rows of the reference's tables after this loop.
  for (Index q = 0; q < m; ++q) {
    const Index row = rank.flat()[static_cast<std::size_t>(q)] - 1;
    const Index from = matched.flat()[static_cast<std::size_t>(q)] - 1;
    for (const auto member : kIntegerArrays) (d.*member).data()[row] = (reference.*member).data()[from];
    for (const auto member : kRealArrays) (d.*member).data()[row] = (reference.*member).data()[from];
  }

  // The table rows of each kind, in row order, then numbered into the new tables.
  PlainArray<std::int32_t, 1> rows_of_kind;
  alloc_plain_array(rows_of_kind, {m}, status);
  const std::span<std::int32_t> kinds = d.det_type.flat(), type_index = d.type_index.flat();
  // Each call overwrites rows_of_kind and returns a view of it, so the solid table has to be built
  // before the helium-3 rows are collected. A table row used by two detectors is listed twice.
  const auto collect = [&](std::int32_t kind) {
    Index count = 0;
    for (std::size_t r = 0; r < kinds.size(); ++r)
      if (kinds[r] == kind) rows_of_kind.flat()[static_cast<std::size_t>(count++)] = type_index[r];
    return Vec<const std::int32_t>(rows_of_kind.data(), count);
  };
  if (rows_of_kind.allocated()) {
    if (const auto solid = collect(kDetectorSolid); !solid.empty())
      KRFcreate_index_det_solid(d.det_solid, reference.det_solid, solid, status);
    if (const auto he3 = collect(kDetectorHe3); !he3.empty())
      KRFcreate_index_det_he3(d.det_he3, reference.det_he3, he3, status);
  }
  // Has to follow both tables, because it overwrites the old row numbers that collect reads. The
  // rows were collected in row order, so counting through is enough: kinds {1, 2, 1, 3} get
  // type_index {1, 1, 2, 0}.
  std::int32_t solid_row = 0, he3_row = 0;
  for (std::size_t r = 0; r < kinds.size(); ++r)
    type_index[r] = kinds[r] == kDetectorSolid ? ++solid_row : kinds[r] == kDetectorHe3 ? ++he3_row : 0;
  // The reference's tables have been read for the last time, while its geometry is still needed
  // below.
  KRFdestroy(reference.det_he3, status);
  KRFdestroy(reference.det_solid, status);

  // Element rank(k) of the new geometry is reference element matched(k): the position map is the
  // identity over the rows.
  PlainArray<std::int32_t, 1> rows;
  alloc_plain_array(rows, {m}, status);
  std::iota(rows.flat().begin(), rows.flat().end(), 1);
  KRFcreate_index_geometry(d.geometry, reference.geometry, rows.flat(), rank.flat(), matched.flat(), status);

  KRFmark_valid(d.base);
  release_reference();
}

void KRFpopulate_reference_detector_unsupported(KRTdetector& d, std::string_view /*file_name*/,
                                                std::span<const std::int32_t> /*list*/, KRTraw_file& /*raw*/,
                                                KRTstatus& status) {
  // The detector is reset before the refusal, so it ends as it does after an early refusal in
  // KRFpopulate_reference_detector.
  KRFreset(d, status);
  refuse(status, "this function cannot be called(KRFpopulate_reference_detector)");
}

// ---------------------------------------------------------------------------------------------
// Detectors from detector description columns

namespace {

/// "det4" as a group index: truncated toward zero, NaN as 0, beyond the integers at their ends.
std::int32_t group_of(double det4) {
  if (std::isnan(det4)) return 0;
  // The limits are tested while the value is still a double, because converting one that is out of
  // range to an integer is undefined. 7.9 gives 7, -7.9 gives -7, and 3e9 gives 2147483647.
  const double t = std::trunc(det4);
  if (t <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (t >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(t);
}

/// New entry j = old entry rank(j), through the work array.
template <class T>
void rearrange(PtrArray<T, 1>& column, std::span<const std::int32_t> rank, std::span<T> work) {
  T* v = column.data();
  // The new order is assembled in work, because writing in place would overwrite entries still to
  // be read: {5, 7, 6} with rank {3, 1, 2} becomes {6, 5, 7}. All of work is copied back, so it
  // must not be longer than the column.
  for (std::size_t j = 0; j < rank.size(); ++j) work[j] = v[rank[j] - 1];
  std::copy(work.begin(), work.end(), v);
}

}  // namespace

void KRFcreate_fromfile_detector(KRTdetector& d, DetectorFileColumns& c, std::optional<std::int32_t> count,
                                 KRTstatus& status) {
  if (!count) return refuse(status, "no detector count: the detector description was not read", kFromFile);
  const std::int32_t n = *count;
  if (n < 0) return refuse(status, "negative detector count", kFromFile);
  // Every column is checked before anything is sized by the count.
  const auto wrong_length = [&](std::string_view name) {
    refuse(status, "column \"" + std::string(name) + "\" does not hold " + std::to_string(n) + " detectors",
           kFromFile);
  };
  for (const auto& column : kRealFileColumns)
    if ((c.*column.member).size() != n) return wrong_length(column.name);
  for (const auto& column : kIntegerFileColumns)
    if ((c.*column.member).size() != n) return wrong_length(column.name);

  PlainArray<std::int32_t, 1> rank, integers;
  PlainArray<double, 1> reals;
  alloc_plain_array(rank, {n}, status);
  alloc_plain_array(integers, {n}, status);
  alloc_plain_array(reals, {n}, status);
  const std::unique_ptr<bool[]> selected = flags(static_cast<std::size_t>(n));
  if (!selected) return add_error(status, named("work arrays not allocated", kFromFile), kFacMemory);
  if (!rank.allocated() || !integers.allocated() || !reals.allocated()) return;
  // Nothing is moved yet; rank(j) names the old row that is to become row j.
  KRFrank_i1(c.det_no.vec(), rank.vec());
  const std::span<const std::int32_t> order = rank.flat();
  // Ranking brings equal numbers next to each other, so comparing neighbours finds any repeat. It
  // comes before the sorting, so a refusal leaves the columns in the order they came in.
  for (std::size_t j = 1; j < order.size(); ++j) {
    const std::int32_t number = c.det_no.data()[order[j] - 1];
    if (number == c.det_no.data()[order[j - 1] - 1])
      return refuse(status, "detector number " + std::to_string(number) + " given twice", kFromFile);
  }

  // The detector's own arrays first, so that a failed allocation leaves the columns unsorted.
  for (const auto member : {&KRTdetector::det_type, &KRTdetector::type_index, &KRTdetector::group_index,
                            &KRTdetector::checksum})
    KRFreallocDims_ext_i1(d.*member, n, false, status);
  KRFallocDims_ext_d1(d.omega, n, status);
  for (const auto member : {&KRTdetector::det_type, &KRTdetector::type_index, &KRTdetector::group_index,
                            &KRTdetector::checksum})
    if ((d.*member).size() != n || !(d.*member).associated()) return;
  if (d.omega.size() != n || !d.omega.associated()) return;
  // A detector that already had n rows keeps these arrays: they start again from 0.
  for (const auto member : {&KRTdetector::det_type, &KRTdetector::type_index, &KRTdetector::checksum}) {
    const std::span<std::int32_t> values = (d.*member).flat();
    std::fill(values.begin(), values.end(), 0);
  }

  // One order is applied to column after column, so entry j of each sorted column describes the
  // same detector.
  for (const auto& column : kRealFileColumns) rearrange(c.*column.member, order, reals.flat());
  for (const auto& column : kIntegerFileColumns) rearrange(c.*column.member, order, integers.flat());

  // Kinds and table rows; a code outside 0 to 3 keeps kind 0.
  const std::span<const std::int32_t> code = c.code.flat();
  const std::span<std::int32_t> kinds = d.det_type.flat(), type_index = d.type_index.flat();
  const Vec<const bool> selection(selected.get(), n);
  // Marks the rows that have one of the codes and numbers them from 1 for their table. Codes {1,
  // 2, 0, 3, 1} end as kinds {1, 2, 0, 2, 1} and type_index {1, 1, 0, 2, 2}. selection is a view
  // of the one buffer cleared here, so a filter has to use it before the next select.
  const auto select = [&](std::initializer_list<std::int32_t> codes, std::int32_t kind) {
    std::fill_n(selected.get(), n, false);
    std::int32_t row = 0;
    for (std::size_t j = 0; j < code.size(); ++j)
      if (std::find(codes.begin(), codes.end(), code[j]) != codes.end()) {
        kinds[j] = kind;
        type_index[j] = ++row;
        selected[j] = true;
      }
    // False when no row has the code; the filter is then not called for that table.
    return row > 0;
  };
  if (select({1}, kDetectorSolid)) KRFfilter_det_solid(d.det_solid, c.det_2.vec(), selection, status);
  if (select({2, 3}, kDetectorHe3)) KRFfilter_det_he3(d.det_he3, c.det_2.vec(), c.det_3.vec(), selection, status);

  // Comes after the kinds are set, since det_type is an input, and before phi, theta and l2 are
  // handed over and the position and angle columns are released.
  KRFcreate_fromfile_geometry(d.geometry,
                              {.w_x = c.w_x.flat(),
                               .w_y = c.w_y.flat(),
                               .w_z = c.w_z.flat(),
                               .a_x = c.a_x.flat(),
                               .a_y = c.a_y.flat(),
                               .a_z = c.a_z.flat(),
                               .phi = c.phi.flat(),
                               .theta = c.theta.flat(),
                               .L2 = c.l2.flat()},
                              n, d.det_type.flat(), status);

  // The sorted columns themselves become the detector's arrays; what the detector held is dropped,
  // not released, as it may be shared.
  const auto take = [](auto& field, auto& column) {
    // The storage changes hands without a copy of its values. The column is nullified so that
    // KRFfilecreator_detector, which releases any column still associated, does not free what the
    // detector now holds.
    field = column;
    column.nullify();
  };
  take(d.L2, c.l2);
  take(d.delay_time, c.offset);
  take(d.dead_time, c.det_1);
  take(d.phi, c.phi);
  take(d.theta, c.theta);
  take(d.det_no, c.det_no);
  // group_index is filled from det4 here, so the release of det4 has to come after it.
  std::transform(c.det4.flat().begin(), c.det4.flat().end(), d.group_index.flat().begin(), group_of);
  KRFdeallocDims_i1(c.code, status);
  for (const auto member : {&DetectorFileColumns::det4, &DetectorFileColumns::det_3, &DetectorFileColumns::det_2,
                            &DetectorFileColumns::w_x, &DetectorFileColumns::w_y, &DetectorFileColumns::w_z,
                            &DetectorFileColumns::a_x, &DetectorFileColumns::a_y, &DetectorFileColumns::a_z})
    KRFdeallocDims_d1(c.*member, status);

  // Seen from the origin, where the sample is placed, and worked out from the geometry built
  // above, so it cannot move ahead of that.
  KRFsolid_angle_geometry(d.geometry, Vec3{0, 0, 0}, d.omega.flat(), status);
  KRFmark_valid(d.base);
}

// Without a detector the call converts the files and stops. With one, the driver also fills the
// columns and n, which KRFcreate_fromfile_detector turns into the detector.
void KRFfilecreator_detector(const DetectorFileNames& names, KRTstatus& status, KRTdetector* detector) {
  DetectorFileColumns columns;
  std::int32_t n = 0;
  const bool converted = detector == nullptr
                             ? CREATE_DETECTOR_FILE(names, status) == kDetectorFileOk
                             : CREATE_DETECTOR_FILE(names, status, &columns, &n) == kDetectorFileOk;
  // The driver reports on the console only; the call must fail as well.
  if (!converted) return refuse(status, "detector definition file not converted, see the messages above", kFileCreator);
  if (detector == nullptr) return;
  KRFcreate_fromfile_detector(*detector, columns, n, status);
  // A refused build leaves the columns with us.
  for (const auto& column : kRealFileColumns)
    if ((columns.*column.member).associated()) KRFdeallocDims_d1(columns.*column.member, status);
  for (const auto& column : kIntegerFileColumns)
    if ((columns.*column.member).associated()) KRFdeallocDims_i1(columns.*column.member, status);
}

// ---------------------------------------------------------------------------------------------
// Effective workspace detectors

void KRFresize_detector(KRTdetector& d, std::int32_t n, KRTstatus& status) {
  // A negative n counts as 0. The arrays are resized with false, without asking for the old
  // values, as KRFeffective_detector writes the entries anew.
  const std::int32_t rows = std::max(n, std::int32_t{0});
  KRFreallocDims_ext_d1(d.L2, rows, false, status);
  KRFreallocDims_ext_d1(d.theta, rows, false, status);
  KRFreallocDims_ext_i1(d.checksum, rows, false, status);
  KRFreallocDims_ext_i1(d.det_no, rows, false, status);
  KRFreallocDims_ext_d1(d.delay_time, rows, false, status);
  KRFreallocDims_ext_d1(d.dead_time, rows, false, status);
  KRFreallocDims_ext_d1(d.phi, rows, false, status);
  KRFreallocDims_ext_i1(d.group_index, rows, false, status);
  KRFreallocDims_ext_i1(d.type_index, rows, false, status);
  KRFreallocDims_ext_i1(d.det_type, rows, false, status);
  KRFreallocDims_ext_d1(d.omega, rows, false, status);
  KRFresize_geometry(d.geometry, rows, status);
  // Both tables get one row per entry, the most they can need, since an entry uses at most one row
  // of one table. KRFfinish_effective_detector cuts them down to the rows in use.
  KRFresize_det_solid(d.det_solid, rows, false, status);
  KRFresize_det_he3(d.det_he3, rows, false, status);
}

void KRFeffective_detector(std::span<const std::int32_t> list, std::int32_t i, const KRTdetector& r,
                           KRTdetector& e, std::int32_t& solid_counter, std::int32_t& he3_counter,
                           std::span<std::int32_t> shape_types, Grid<double, 2> dimensions, KRTstatus& status) {
  // Both checks come before the first write, so a refused call changes neither the entry nor the
  // counters.
  if (!entry_fits(e, i, shape_types, dimensions, kEffective, status) || !rows_fit(list, r, kEffective, status)) return;
  if (list.empty()) return undefined_entry(e, i, shape_types, dimensions, status);
  // A group of one is copied as it stands, so it keeps the reference's own L2, theta and phi and
  // no weighting enters.
  const std::int32_t first = list[0];
  if (list.size() == 1)
    return copy_row(e, r, i, first, solid_counter, he3_counter, shape_types, dimensions, status);

  const Index to = i - 1, from = first - 1;
  // The sum of omega over the group is the divisor of the means and also becomes the entry's own
  // omega.
  double weight = 0;
  for (const std::int32_t row : list) weight += r.omega.data()[row - 1];
  e.dead_time.data()[to] = weighted_sum(list, r.dead_time, r.omega) / weight;
  e.delay_time.data()[to] = weighted_sum(list, r.delay_time, r.omega) / weight;

  // Members of mixed kinds give 0, kDetectorNoKind, which stays to the end because the later
  // change to kind 3 leaves it out.
  const std::int32_t kind = all_equal(list, r.det_type) ? r.det_type.data()[from] : 0;
  e.det_type.data()[to] = kind;
  e.type_index.data()[to] = 0;
  // det_no and checksum come from the first listed row, so the order of the list matters for them.
  e.det_no.data()[to] = r.det_no.data()[from];
  e.checksum.data()[to] = r.checksum.data()[from];
  e.omega.data()[to] = weight;
  const bool one_group = all_equal(list, r.group_index);
  e.group_index.data()[to] = one_group ? r.group_index.data()[from] : 0;

  // Stays false for kinds 0 and 3, which have no table to compare. For the other two, different
  // table rows may still count as the same, so the parameters are compared and not the row
  // numbers.
  bool like_rows = false;
  if (kind == kDetectorSolid)
    like_rows = KRFsame_det_solid(r.det_solid, Gathered(list, r.type_index).vec(), status);
  else if (kind == kDetectorHe3)
    like_rows = KRFsame_det_he3(r.det_he3, Gathered(list, r.type_index).vec(), status);
  const bool alike = like_rows && one_group;

  // Has to run before the angles are set, because they may be read back from the element it
  // writes. shared decides whether that one position stands for the whole group.
  const bool shared =
      KRFcopy_index_from_geometry(r.geometry, i, list, alike, shape_types, dimensions, e.geometry, status);

  if (like_rows) {
    // The rows were found alike, so a single copy of the first member's parameters serves the
    // group and the counter advances by one, however many members there are.
    const std::int32_t row = r.type_index.data()[from];
    std::int32_t& counter = kind == kDetectorHe3 ? he3_counter : solid_counter;
    e.type_index.data()[to] = counter;
    if (kind == kDetectorHe3)
      KRFcopy_index_from_det_he3(r.det_he3, row, counter, e.det_he3, status);
    else
      KRFcopy_index_from_det_solid(r.det_solid, row, counter, e.det_solid, status);
    ++counter;
  } else if (kind != kDetectorNoKind) {
    // Members of kind 1 or 2 with unlike parameters cannot point to one table row, so they end as
    // kind 3 with type_index 0. Members that are all of kind 3 pass through here too and keep
    // their kind.
    e.det_type.data()[to] = kDetectorNoTable;
  }

  // One representative element: the angles of the position just copied into element i, which the
  // translation gives in radians.
  const KRTtranslation& positions = e.geometry.translation;
  // The count is tested as well, so that nothing is read past the elements the geometry holds.
  if (shared && positions.count() >= i) {
    // Three reals are stored per element, so entry 2 is read at positions 3, 4 and 5.
    const double* v = positions.vector.data() + 3 * to;
    double l2 = 0, theta = 0, phi = 0;
    KRFfind_L2thetaphi_vector(Vec3{v[0], v[1], v[2]}, l2, theta, phi);
    e.L2.data()[to] = l2;
    e.theta.data()[to] = theta / kRadiansPerDegree;
    e.phi.data()[to] = phi / kRadiansPerDegree;
  } else {
    combine(e, r, i, list, weight, kCombineWeighted, status);
  }
}

void KRFcopy_index_from_detector(KRTdetector& effective, const KRTdetector& reference, std::int32_t i, std::int32_t q,
                                 std::int32_t& solid_counter, std::int32_t& he3_counter,
                                 std::span<std::int32_t> shape_types, Grid<double, 2> dimensions, KRTstatus& status) {
  // Wrapped as a list of one so that rows_fit can check q like any other row.
  const std::int32_t one[] = {q};
  if (!entry_fits(effective, i, shape_types, dimensions, kCopyIndex, status) ||
      !rows_fit(one, reference, kCopyIndex, status))
    return;
  copy_row(effective, reference, i, q, solid_counter, he3_counter, shape_types, dimensions, status);
}

void KRFcombine_elements_detector(KRTdetector& effective, const KRTdetector& reference, std::int32_t i,
                                  std::span<const std::int32_t> list, double weight, std::int32_t mode,
                                  KRTstatus& status) {
  // weight is taken as given and not compared with the sum of omega over the list, so in the
  // weighted mode the caller has to pass that sum to get a mean.
  if (!entry_fits(effective, i, kCombine, status) || !rows_fit(list, reference, kCombine, status)) return;
  combine(effective, reference, i, list, weight, mode, status);
}

void KRFfinish_effective_detector(KRTdetector& e, std::int32_t solid_rows, std::int32_t he3_rows,
                                  std::span<const std::int32_t> shape_types, Grid<const double, 2> dimensions,
                                  KRTstatus& status) {
  // These are numbers of rows filled, not the counters themselves: a counter that began at 1 and
  // stands at 4 has filled 3. true keeps the filled rows while the spare ones go, and a table with
  // no row in use is destroyed.
  if (solid_rows > 0)
    KRFresize_det_solid(e.det_solid, solid_rows, true, status);
  else
    KRFdestroy(e.det_solid, status);
  if (he3_rows > 0)
    KRFresize_det_he3(e.det_he3, he3_rows, true, status);
  else
    KRFdestroy(e.det_he3, status);
  KRFfinish_effective_geometry(e.geometry, shape_types, dimensions, status);
  // The status is judged as a whole, so an error already in it on entry also withholds the valid
  // mark.
  if (!KRFstatus_at_least(status, kError)) KRFmark_valid(e.base);
}

}  // namespace vx
