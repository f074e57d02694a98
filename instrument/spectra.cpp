/*
 * Keeps a table that maps spectrum numbers to the detector rows added into them. A lookup takes
 * two 1-based steps: spectrum number to position through `spec_lookup`, then position to a run of
 * `det_no` through `det_index` and `ndet`. The table is filled by a counting sort of the raw
 * file's SPEC array. Stored positions are turned into 0-based indices by two helpers that answer
 * -1 when out of bounds, so the queries can work on a table that would fail its check. Routines
 * with outputs test their input before they write results.
 */
#include "instrument/spectra.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <string>

#include "binding/class_template.hpp"
#include "core/memory.hpp"

namespace vx {

namespace {

constexpr std::string_view kLookupInvalid = "spec_lookup table invalid (KRFcheck_spectra)";
constexpr std::string_view kIndexLengths =
    "spec_no, ndet and det_index array lengths incompatible  (KRFcheck_spectra)";
constexpr std::string_view kRowLengths = "spec_no, ndet and det_no array lengths incompatible  (KRFcheck_spectra)";
constexpr std::string_view kNotUsed = "Spectrum in mapping array is not used (KRFgetdets_spectra),check your file";
constexpr std::string_view kRowsOutside =
    "Detectors of spectrum in mapping array lie outside det_no (KRFgetdets_spectra),check your file";
constexpr std::string_view kSpecAbove = "Detector spectrum number SPEC above NSP1 in raw file (KRFpopulate_spectra)";
constexpr std::string_view kNegativeCounts = "NDET or NSP1 of raw file negative (KRFpopulate_spectra)";
constexpr std::string_view kNotRead = "NDET, NSP1 or SPEC not read from raw file (KRFpopulate_spectra)";

// Lengths and stored positions are 32-bit, so totals are summed in 64 bits and compared with this
// before they are narrowed.
constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

/// The five arrays in field order.
constexpr std::array<PtrArray<std::int32_t, 1> KRTspectra::*, 5> kArrays{
    &KRTspectra::spec_lookup, &KRTspectra::spec_no, &KRTspectra::ndet, &KRTspectra::det_index, &KRTspectra::det_no};

constexpr Refusals refuse{};

void too_many(KRTstatus& status, std::string_view routine) {
  refuse(status, "More detectors than one array can hold", routine);
}

/// A position held in a 1-based entry, as a 0-based index below n; -1 when outside 1 to n.
Index position(std::int64_t entry, std::size_t n) {
  // Entry 3 with n = 5 gives 2; entries 0 and 6 give -1. A lookup value of 0, meaning not held,
  // therefore needs no test of its own.
  return entry >= 1 && entry <= static_cast<std::int64_t>(n) ? static_cast<Index>(entry - 1) : -1;
}

/// The first of count detector positions, 0-based, when all of them lie in an array of n; -1 when not.
Index first_row(std::int32_t det_index, std::int32_t count, std::size_t n) {
  // Widened first because the sum of two 32-bit values can overflow. With det_index 4 and count 3
  // the last position is 6: an array of 6 gives 3, an array of 5 gives -1. Callers pass positive
  // counts only, since a spectrum without detectors has det_index 0 and would be rejected here.
  const std::int64_t last = std::int64_t{det_index} + count - 1;
  return det_index >= 1 && last <= static_cast<std::int64_t>(n) ? static_cast<Index>(det_index - 1) : -1;
}

}  // namespace

void KRTspectra::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  const std::span<const std::int32_t> numbers = spec_no.flat();
  // For an empty table the smallest 32-bit value stands in as the largest number. No array size
  // equals it, so the lookup test below fails.
  const std::int64_t largest =
      numbers.empty() ? std::numeric_limits<std::int32_t>::min() : *std::max_element(numbers.begin(), numbers.end());
  if (spec_lookup.size() != largest) refuse(status, kLookupInvalid);
  if (ndet.size() != spec_no.size() || det_index.size() != spec_no.size()) refuse(status, kIndexLengths);
  const std::span<const std::int32_t> counts = ndet.flat();
  // The 64-bit start value makes the whole sum 64-bit; with a plain 0 the counts would be added as
  // 32-bit integers and could overflow.
  if (std::accumulate(counts.begin(), counts.end(), std::int64_t{0}) != det_no.size()) refuse(status, kRowLengths);
}

void KRFcreate_spectra(KRTspectra& s, std::span<const std::int32_t> spec_no, std::span<const std::int32_t> spec_lookup,
                       std::span<const std::int32_t> ndet, std::span<const std::int32_t> det_index,
                       std::span<const std::int32_t> det_no, KRTstatus& status) {
  KRFmark_valid(s);
  KRFset_fields(s, status,
                 Given<KRTspectra>()
                     .with(&KRTspectra::spec_lookup, spec_lookup)
                     .with(&KRTspectra::spec_no, spec_no)
                     .with(&KRTspectra::ndet, ndet)
                     .with(&KRTspectra::det_index, det_index)
                     .with(&KRTspectra::det_no, det_no));
}

// A null pointer marks an array the caller does not want. The handles given out refer to the
// object's storage, so writing through them changes the table.
void KRFget_ptr_spectra(const KRTspectra& s, PtrArray<std::int32_t, 1>* spec_lookup, PtrArray<std::int32_t, 1>* spec_no,
                        PtrArray<std::int32_t, 1>* ndet, PtrArray<std::int32_t, 1>* det_index,
                        PtrArray<std::int32_t, 1>* det_no) {
  if (spec_lookup != nullptr) *spec_lookup = s.spec_lookup;
  if (spec_no != nullptr) *spec_no = s.spec_no;
  if (ndet != nullptr) *ndet = s.ndet;
  if (det_index != nullptr) *det_index = s.det_index;
  if (det_no != nullptr) *det_no = s.det_no;
}

// Walks the list three times: every number must resolve, then counts and ranges are tested and
// summed, then rows are copied. Nothing is allocated until the first two walks pass, which is what
// leaves `rows` unallocated after a refusal.
void KRFgetdets_spectra(const KRTspectra& s, std::span<const std::int32_t> list, PlainArray<std::int32_t, 1>& rows,
                        KRTstatus& status) {
  free_plain_array(rows, status);
  const std::span<const std::int32_t> lookup = s.spec_lookup.flat(), counts = s.ndet.flat(),
                                      firsts = s.det_index.flat(), det_no = s.det_no.flat();
  // Positions index both per-spectrum arrays, which a table that fails its check may hold unequal.
  const std::size_t held = std::min(counts.size(), firsts.size());
  // Both steps are bounded: the number by the lookup's length, the position found there by the
  // shorter per-spectrum array. A negative result means not held.
  const auto position_of = [&](std::int32_t spectrum) {
    const Index at = position(spectrum, lookup.size());
    return at < 0 ? at : position(lookup[static_cast<std::size_t>(at)], held);
  };
  for (const std::int32_t spectrum : list) {
    if (position_of(spectrum) < 0) return refuse(status, kSpectrumNotInSpectra);
  }
  std::int64_t total = 0;
  for (const std::int32_t spectrum : list) {
    const auto p = static_cast<std::size_t>(position_of(spectrum));
    if (counts[p] < 0) return refuse(status, kNotUsed);
    // Tested only for positive counts, as a det_index of 0 is legitimate when there are no
    // detectors.
    if (counts[p] > 0 && first_row(firsts[p], counts[p], det_no.size()) < 0) return refuse(status, kRowsOutside);
    total += counts[p];
  }
  if (total > kMaxLength) return too_many(status, "KRFgetdets_spectra");
  alloc_plain_array(rows, {static_cast<std::int32_t>(total)}, status);
  if (!rows.allocated()) return;
  std::int32_t* out = rows.data();
  for (const std::int32_t spectrum : list) {
    const auto p = static_cast<std::size_t>(position_of(spectrum));
    if (counts[p] == 0) continue;
    // The walk above has shown that first_row is not negative here, so the iterator stays inside
    // `det_no`.
    const auto first = det_no.begin() + first_row(firsts[p], counts[p], det_no.size());
    out = std::copy(first, first + counts[p], out);
  }
}

// Reads and checks the raw values, groups detector indices by spectrum, then builds the new table
// in a local object and assigns it at the very end. Each earlier return leaves `s` untouched.
void KRFpopulate_spectra(KRTspectra& s, KRTraw_file& raw, std::span<const std::int32_t> list,
                         PlainArray<std::int32_t, 1>& detectors, KRTstatus& status) {
  free_plain_array(detectors, status);
  std::int32_t ndet = 0, nsp1 = 0, ndet_code = 0, nsp1_code = 0, spec_code = 0;
  KRFget_par_i0(raw, "NDET", ndet, status, &ndet_code);
  KRFget_par_i0(raw, "NSP1", nsp1, status, &nsp1_code);
  if (failed(status)) return;
  // The codes are tested apart from the status, so a read that gives a nonzero code without
  // failing the status is still refused.
  if (ndet_code != 0 || nsp1_code != 0) return refuse(status, kNotRead);
  if (ndet < 0 || nsp1 < 0) return refuse(status, kNegativeCounts);
  if (static_cast<std::int64_t>(list.size()) > kMaxLength) return too_many(status, "KRFpopulate_spectra");
  // Every listed number is checked against NSP1 before any array is sized by the largest of them.
  for (const std::int32_t spectrum : list)
    if (spectrum < 1 || spectrum > nsp1) return refuse(status, kSpectrumOutsideRaw);
  // Sizes the work arrays and the lookup. An empty list gives 0, so no detector is kept.
  const std::int32_t largest = list.empty() ? 0 : *std::max_element(list.begin(), list.end());

  PlainArray<std::int32_t, 1> spec;
  alloc_plain_array(spec, {ndet}, status);
  if (failed(status)) return;
  KRFget_par_i1(raw, "SPEC", spec.vec(), status, &spec_code);
  if (failed(status)) return;
  if (spec_code != 0) return refuse(status, kNotRead);

  // The detectors of spectra 1 to the largest listed, grouped by spectrum in ascending detector
  // index: one pass counts, one places. Detectors of no spectrum (SPEC <= 0) and of spectra beyond
  // the list are left out. Spectrum s is entry s - 1 of the work arrays.
  PlainArray<std::int32_t, 1> count, next, grouped;
  alloc_plain_array(count, {largest}, status);
  alloc_plain_array(next, {largest}, status);
  if (failed(status)) return;
  const auto slot = [](std::int32_t spectrum) { return static_cast<std::size_t>(spectrum - 1); };
  std::int32_t kept = 0;
  for (const std::int32_t spectrum : spec.flat()) {
    // Applies to the whole SPEC array, including entries beyond the largest listed spectrum.
    if (spectrum > nsp1) return refuse(status, kSpecAbove);
    if (spectrum >= 1 && spectrum <= largest) {
      ++count.flat()[slot(spectrum)];
      ++kept;
    }
  }
  // Running sum of the counts: each spectrum starts where the one before ends. SPEC = 2, 1, 0, 2
  // with largest 2 gives counts 1, 2 and starts 0, 1; the placing loop then fills `grouped` with
  // 2, 1, 4 and leaves `next` at 1, 3.
  for (std::int32_t spectrum = 1, start = 0; spectrum <= largest; ++spectrum) {
    next.flat()[slot(spectrum)] = start;
    start += count.flat()[slot(spectrum)];
  }
  alloc_plain_array(grouped, {kept}, status);
  if (failed(status)) return;
  for (std::int32_t j = 0; j < ndet; ++j) {
    const std::int32_t spectrum = spec.flat()[static_cast<std::size_t>(j)];
    if (spectrum >= 1 && spectrum <= largest) grouped.flat()[static_cast<std::size_t>(next.flat()[slot(spectrum)]++)] = j + 1;
  }
  // `next` now stands one past each spectrum's detectors.
  std::int64_t total = 0;
  // Can differ from `kept`: unlisted spectra below the largest are grouped but not wanted, and a
  // repeated number would count again.
  for (const std::int32_t spectrum : list) total += count.flat()[slot(spectrum)];
  if (total > kMaxLength) return too_many(status, "KRFpopulate_spectra");

  // Built aside, so that a failed allocation leaves the object as it was.
  const auto n = static_cast<std::int32_t>(list.size());
  KRTspectra built;
  KRFallocDims_ext_i1(built.spec_lookup, largest, status);
  KRFallocDims_ext_i1(built.spec_no, n, status);
  KRFallocDims_ext_i1(built.ndet, n, status);
  KRFallocDims_ext_i1(built.det_index, n, status);
  KRFallocDims_ext_i1(built.det_no, static_cast<std::int32_t>(total), status);
  alloc_plain_array(detectors, {static_cast<std::int32_t>(total)}, status);
  // One test covers all the allocations above, so whichever of them succeeded must be released
  // here.
  if (failed(status)) {
    for (const auto member : kArrays) KRFdeallocDims_i1(built.*member, status);
    free_plain_array(detectors, status);
    return;
  }
  std::int32_t at = 1;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t spectrum = list[static_cast<std::size_t>(i)];
    const std::int32_t c = count.flat()[slot(spectrum)];
    built.spec_no(i) = spectrum;
    built.ndet(i) = c;
    // Inverse of `spec_no`. Numbers that are not listed are never written, so their 0 has to come
    // from the allocation.
    built.spec_lookup(spectrum - 1) = i + 1;
    if (c == 0) continue;
    built.det_index(i) = at;
    // `next` is the end of the group, so the group begins c entries earlier. For spectrum 2 in the
    // example above, end 3 and c 2 select entries 1 and 2, the detectors 1 and 4.
    const auto end = grouped.flat().begin() + next.flat()[slot(spectrum)];
    std::copy(end - c, end, detectors.data() + (at - 1));
    at += c;
  }
  // `detectors` is already in table order, so row k belongs to position k and the mapping is the
  // identity.
  std::iota(built.det_no.flat().begin(), built.det_no.flat().end(), 1);
  // The arrays held before are not released: they may be shared, and the registry frees them.
  for (const auto member : kArrays) s.*member = built.*member;
  KRFmark_valid(s);
}

// The four-iterator form of std::equal also compares lengths, so a table that is a prefix of the
// other is not equal.
bool KRFequal_spectra(const KRTspectra& a, const KRTspectra& b) {
  for (const auto member : {&KRTspectra::spec_no, &KRTspectra::ndet, &KRTspectra::det_index, &KRTspectra::det_no}) {
    const std::span<const std::int32_t> x = (a.*member).flat(), y = (b.*member).flat();
    if (!std::equal(x.begin(), x.end(), y.begin(), y.end())) return false;
  }
  return true;
}

// One-directional: b may hold spectra that a lacks. Detectors are compared by number rather than
// by row, so the two tables may order their rows differently.
bool KRFcommensurate_spectra(const KRTspectra& a, std::span<const std::int32_t> detnum_a, const KRTspectra& b,
                             std::span<const std::int32_t> detnum_b) {
  const std::span<const std::int32_t> lookup_b = b.spec_lookup.flat();
  // A consistent lookup is as long as its largest spectrum number, so a longer one in a means a
  // number b cannot hold.
  if (a.spec_lookup.size() > b.spec_lookup.size()) return false;
  const std::size_t n = a.spec_no.flat().size();
  const std::size_t held_b = std::min(b.ndet.flat().size(), b.det_index.flat().size());
  if (a.ndet.flat().size() != n || a.det_index.flat().size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const Index s = position(a.spec_no.flat()[i], lookup_b.size());
    const Index q = s < 0 ? -1 : position(lookup_b[static_cast<std::size_t>(s)], held_b);
    if (q < 0) return false;
    const std::int32_t count = a.ndet.flat()[i];
    if (count != b.ndet.flat()[static_cast<std::size_t>(q)]) return false;
    // The counts already agree, so without detectors there is nothing more to compare, and
    // det_index may be 0.
    if (count <= 0) continue;
    const Index first_a = first_row(a.det_index.flat()[i], count, a.det_no.flat().size());
    const Index first_b = first_row(b.det_index.flat()[static_cast<std::size_t>(q)], count, b.det_no.flat().size());
    if (first_a < 0 || first_b < 0) return false;
    for (Index k = 0; k < count; ++k) {
      const Index row_a = position(a.det_no.flat()[static_cast<std::size_t>(first_a + k)], detnum_a.size());
      const Index row_b = position(b.det_no.flat()[static_cast<std::size_t>(first_b + k)], detnum_b.size());
      if (row_a < 0 || row_b < 0) return false;
      if (detnum_a[static_cast<std::size_t>(row_a)] != detnum_b[static_cast<std::size_t>(row_b)]) return false;
    }
  }
  return true;
}

}  // namespace vx
