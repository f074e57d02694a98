#include "textformats/spectra_files.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/array.hpp"
#include "core/format.hpp"
#include "files/fileio.hpp"
#include "files/search_paths.hpp"
#include "files/text_units.hpp"
#include "kernels/rank.hpp"
#include "textformats/text_lines.hpp"
#include "textformats/tokens.hpp"

namespace vx {

namespace {

// The console lines of the conversion.
constexpr std::string_view kCannotOpenInput = "ERROR: Unable to open data file.";
constexpr std::string_view kReadError = "ERROR: Error reading from data file.";
constexpr std::string_view kUninterpretable = "ERROR: Uninterpretable line in data file:";
constexpr std::string_view kZeroElements = "ERROR: No. detector elements cannot be zero:";
constexpr std::string_view kFirstDetectorContinues = "ERROR: Initial detector index cannot be -1 for first entry:";
constexpr std::string_view kFirstSpectrumContinues = "ERROR: Initial spectrum index cannot be -1 for first entry:";
constexpr std::string_view kZeroPerSpectrum =
    "ERROR: No. detector elements mapped into each spectrum cannot be zero:";
constexpr std::string_view kNoRepetitions =
    "ERROR: No. repetitions of detectors-to-spectra mapping must greater than zero:";
constexpr std::string_view kOutsideIntegers = "ERROR: Detector or spectrum number outside the integer range:";
constexpr std::string_view kTooMany = "ERROR: No. detectors/spectra exceeds maximum permitted in internal arrays.";
constexpr std::string_view kNoDetectors = "ERROR: No detectors in input data file.";
constexpr std::string_view kNegativeSpectrum = "ERROR: At least one spectrum number is negative.";
constexpr std::string_view kSpectrumZeroBefore = "WARNING: There are ";
constexpr std::string_view kSpectrumZeroAfter = " detectors assigned to spectrum 0.";
constexpr std::string_view kNotOneToOne = "Note that spectrum mapping file is not 1:1.";
constexpr std::string_view kDetectorNotPositive =
    "WARNING: At least one detector has zero or negative detector number.";
constexpr std::string_view kDuplicateBefore = "ERROR: Detector ";
constexpr std::string_view kDuplicateAfter = " appears at least twice.";
constexpr std::string_view kCannotOpenOutput = "ERROR: Unable to open output file.";
constexpr std::string_view kWriteError = "ERROR: Error writing to output file.";

constexpr std::string_view kCreator = "KRFfilecreator_spectra";

std::string error_line(std::string_view what) { return KRFerror_line(what, kCreator); }
constexpr std::string_view kLineIndent = "      ";  // before the offending line

// The full file.
constexpr std::string_view kCountHeading = "NDET :";
constexpr std::string_view kColumnHeading = "DETECTOR      SPECTRUM";
constexpr int kWidth = 10;           // I10
constexpr FortranEdit kNumberEdit = edit_i(kWidth);
constexpr std::string_view kGap = "  ";  // 2X

constexpr std::int32_t kMostFields = 7;
constexpr std::int64_t kContinue = -1;

/// Closes the unit on every way out; a file being written that was not finished is given up.
class OpenUnit {
 public:
  OpenUnit() { KRFfree_unit(unit_); }
  ~OpenUnit() {
    if (open_) KRFdiscard_unit(unit_);
  }
  OpenUnit(const OpenUnit&) = delete;
  OpenUnit& operator=(const OpenUnit&) = delete;
  [[nodiscard]] std::int32_t unit() const { return unit_; }
  /// Closes the file: true when all that was written is at its name.
  bool finish() {
    const bool ok = open_ && KRFfinish_unit(unit_);
    open_ = false;
    return ok;
  }
  void opened() { open_ = true; }

 private:
  std::int32_t unit_ = -1;
  bool open_ = false;
};

std::int64_t sign_of(std::int64_t v) { return v < 0 ? -1 : 1; }

bool fits_int32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

/// Lowest and highest of the offsets 0, a, b and a + b.
struct Offsets {
  std::int64_t lo = 0, hi = 0;
};
Offsets offsets_of(std::int64_t a, std::int64_t b) {
  return {std::min({std::int64_t{0}, a, b, a + b}), std::max({std::int64_t{0}, a, b, a + b})};
}

/// One compact line: n d s m r dd ds, with the defaults for fields the line leaves out.
struct CompactLine {
  std::int64_t n = 1, d = 0, s = 0, m = 1, r = 1, dd = 0, ds = 0;
};

/// The fields of a line by its count of integers; false for a count that names no shape.
bool fields_of(std::span<const std::int32_t> v, CompactLine& c) {
  switch (v.size()) {
    case 2:
      c.d = v[0], c.s = v[1];
      return true;
    case 3:
      c.n = v[0], c.d = v[1], c.s = v[2];
      return true;
    case 4:
      c.n = v[0], c.d = v[1], c.s = v[2], c.m = v[3];
      return true;
    case 6:
      c.n = v[0], c.d = v[1], c.s = v[2], c.r = v[3], c.dd = v[4], c.ds = v[5];
      return true;
    case 7:
      c.n = v[0], c.d = v[1], c.s = v[2], c.m = v[3], c.r = v[4], c.dd = v[5], c.ds = v[6];
      return true;
    default:
      return false;
  }
}

/// The entries of the lines read so far, and what a continuation line needs of the line before.
/// Every number is formed in 64 bits: the fields are 32-bit, so the spans stay below 2**63 in
/// magnitude, and an entry is stored only once its line's extremes are known to fit 32 bits.
class Expansion {
 public:
  /// Adds the line's entries; false, after its message, when the line is refused.
  bool add(const std::string& text) {
    std::array<std::int32_t, kMostFields> values{};
    std::int32_t position = 1;
    const std::int32_t count = KRFread_int_list(text, position, values, kMostFields);
    CompactLine c;
    if (!fields_of(std::span<const std::int32_t>(values.data(), static_cast<std::size_t>(count)), c))
      return refuse(kUninterpretable, text);
    const bool first = detectors_.empty();
    if (c.n == 0) return refuse(kZeroElements, text);
    if (first && c.d == kContinue) return refuse(kFirstDetectorContinues, text);
    if (first && c.s == kContinue) return refuse(kFirstSpectrumContinues, text);
    if (c.m == 0) return refuse(kZeroPerSpectrum, text);
    if (c.r < 1) return refuse(kNoRepetitions, text);

    const std::int64_t sn = sign_of(c.n), sm = sign_of(c.m);
    const std::int64_t an = c.n * sn, am = c.m * sm;
    const std::int64_t spectra = sm * ((an + am - 1) / am);
    const Offsets det = offsets_of(c.n - sn, (c.r - 1) * c.dd);
    const Offsets spec = offsets_of(spectra - sm, (c.r - 1) * c.ds);
    if (!first && c.d == kContinue) c.d = prev_dd_ >= 0 ? det_hi_ + 1 - det.lo : det_lo_ - 1 - det.hi;
    if (!first && c.s == kContinue) c.s = prev_ds_ >= 0 ? spec_hi_ + 1 - spec.lo : spec_lo_ - 1 - spec.hi;
    // Every entry lies between the extremes, so these four bound the whole line.
    if (!fits_int32(c.d + det.lo) || !fits_int32(c.d + det.hi) || !fits_int32(c.s + spec.lo) ||
        !fits_int32(c.s + spec.hi))
      return refuse(kOutsideIntegers, text);

    // Checked before any growth, so no array ever holds more than the limit.
    const auto had = static_cast<std::int64_t>(detectors_.size());
    const std::int64_t adds = an * c.r;
    if (adds > kMaxSpectraEntries - had) {
      KRFwrite_message(kTooMany);
      return false;
    }
    det_lo_ = c.d + det.lo, det_hi_ = c.d + det.hi;
    spec_lo_ = c.s + spec.lo, spec_hi_ = c.s + spec.hi;
    prev_dd_ = c.dd, prev_ds_ = c.ds;

    make_room(static_cast<std::size_t>(had + adds));
    for (std::int64_t j = 0; j < c.r; ++j) {
      const std::int64_t d = c.d + j * c.dd, s = c.s + j * c.ds;
      for (std::int64_t k = 0; k < an; ++k) {
        detectors_.push_back(static_cast<std::int32_t>(d + k * sn));
        spectra_.push_back(static_cast<std::int32_t>(s + k / am * sm));
      }
    }
    return true;
  }

  [[nodiscard]] const std::vector<std::int32_t>& detectors() const { return detectors_; }
  [[nodiscard]] const std::vector<std::int32_t>& spectra() const { return spectra_; }

 private:
  static bool refuse(std::string_view message, const std::string& text) {
    KRFwrite_message(message);
    KRFwrite_message(std::string(kLineIndent) + text);
    return false;
  }

  // Doubling keeps the growth cheap over many short lines, and the limit caps it.
  void make_room(std::size_t needed) {
    if (needed <= detectors_.capacity()) return;
    const std::size_t want =
        std::min(std::max(needed, 2 * detectors_.capacity()), static_cast<std::size_t>(kMaxSpectraEntries));
    detectors_.reserve(want);
    spectra_.reserve(want);
  }

  std::vector<std::int32_t> detectors_, spectra_;
  std::int64_t det_lo_ = 0, det_hi_ = 0, spec_lo_ = 0, spec_hi_ = 0, prev_dd_ = 0, prev_ds_ = 0;
};

/// Reads the whole compact file; false, after the message, when it cannot be opened or read or
/// holds a line that is refused. The input is closed on every way out.
bool read_compact(std::string_view input_name, Expansion& entries) {
  OpenUnit in;
  if (KRFconnect_old(in.unit(), KRFtranslate_read(input_name), kAccessReadOnly) != kTextOk) {
    KRFwrite_message(kCannotOpenInput);
    return false;
  }
  in.opened();
  std::string line;
  for (std::int32_t length = 0;;) {
    KRFread_data_line(in.unit(), line, length);
    if (length == kTextEndOfFile) return true;
    if (length < 0) {
      KRFwrite_failure(in.unit(), kReadError, kCreator);
      return false;
    }
    if (!entries.add(line)) return false;
  }
}

/// Positions (from 1) of the values in ascending order.
void rank_of(const std::vector<std::int32_t>& values, std::vector<std::int32_t>& rank) {
  const auto n = static_cast<Index>(values.size());
  KRFrank_i1(Vec<const std::int32_t>(values.data(), n), Vec<std::int32_t>(rank.data(), n));
}

/// The checks of the whole mapping, in order; false after the message of one that fails. Leaves
/// the detector ranking in `rank`.
bool check_mapping(const Expansion& entries, std::vector<std::int32_t>& rank) {
  const std::vector<std::int32_t>& det = entries.detectors();
  const std::vector<std::int32_t>& spec = entries.spectra();
  if (det.empty()) {
    KRFwrite_message(kNoDetectors);
    return false;
  }
  rank.resize(det.size());
  const auto at = [&rank](const std::vector<std::int32_t>& v, std::size_t i) {
    return v[static_cast<std::size_t>(rank[i] - 1)];
  };
  rank_of(spec, rank);
  if (at(spec, 0) < 0) {
    KRFwrite_message(kNegativeSpectrum);
    return false;
  }
  const auto zeros = std::count(spec.begin(), spec.end(), 0);
  if (zeros > 0)
    KRFwrite_message(std::string(kSpectrumZeroBefore) + std::to_string(zeros) + std::string(kSpectrumZeroAfter));
  for (std::size_t i = 1; i < spec.size(); ++i) {
    if (at(spec, i) == at(spec, i - 1)) {
      KRFwrite_message(kNotOneToOne);
      break;
    }
  }
  rank_of(det, rank);
  if (at(det, 0) <= 0) KRFwrite_message(kDetectorNotPositive);
  for (std::size_t i = 1; i < det.size(); ++i) {
    if (at(det, i) == at(det, i - 1)) {
      KRFwrite_message(std::string(kDuplicateBefore) + std::to_string(at(det, i)) + std::string(kDuplicateAfter));
      return false;
    }
  }
  return true;
}

/// Every detector and spectrum number fits its field; else false after the refusal.
bool numbers_fit(const Expansion& entries) {
  for (const auto& [name, numbers] : {std::pair{"detector number", &entries.detectors()},
                                      std::pair{"spectrum number", &entries.spectra()}}) {
    for (const std::int32_t v : *numbers) {
      if (fortran_fits(kNumberEdit, v)) continue;
      KRFwrite_message(error_line(fortran_misfit(name, v, kNumberEdit)));
      return false;
    }
  }
  return true;
}

/// The full file, entries in the detector ranking; false after the message when it cannot be made
/// or written.
bool write_full(std::string_view output_name, const Expansion& entries, const std::vector<std::int32_t>& rank) {
  OpenUnit out;
  std::string unresolved;
  const std::string resolved = KRFtranslate_for_writing(output_name, kFileReadWrite, unresolved);
  if (!unresolved.empty()) KRFwrite_message(error_line(unresolved));
  std::string refusal;
  if (!unresolved.empty() || KRFconnect_new(out.unit(), resolved, kAccessReadWrite, &refusal) != kTextOk) {
    KRFwrite_message(refusal.empty() ? std::string(kCannotOpenOutput) : error_line(refusal));
    return false;
  }
  out.opened();
  const std::int32_t unit = out.unit();
  const std::vector<std::int32_t>& det = entries.detectors();
  const std::vector<std::int32_t>& spec = entries.spectra();
  std::string line;
  line.reserve(2 * kWidth + kGap.size());
  append_fortran(line, kNumberEdit, static_cast<double>(det.size()));
  bool ok = KRFecho_line(unit, kCountHeading) == kTextOk && KRFecho_line(unit, line) == kTextOk &&
            KRFecho_line(unit, kColumnHeading) == kTextOk;
  for (std::size_t i = 0; ok && i < rank.size(); ++i) {
    const auto e = static_cast<std::size_t>(rank[i] - 1);
    line.clear();
    append_fortran(line, kNumberEdit, det[e]);
    line += kGap;
    append_fortran(line, kNumberEdit, spec[e]);
    ok = KRFecho_line(unit, line) == kTextOk;
  }
  // What is still buffered must reach the file before it takes its name; a file not written whole
  // leaves the name as it was.
  ok = ok && out.finish();
  if (!ok) KRFwrite_failure(unit, kWriteError, kCreator);
  return ok;
}

}  // namespace

bool KRFfilecreator_spectra(std::string_view input_name, std::string_view output_name) {
  Expansion entries;
  if (!read_compact(input_name, entries)) return false;
  std::vector<std::int32_t> rank;
  if (!check_mapping(entries, rank)) return false;
  if (KRFlen_trim(output_name) == 0) return true;
  return numbers_fit(entries) && write_full(output_name, entries, rank);
}

}  // namespace vx
