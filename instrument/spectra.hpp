// The spectra table of an instrument: which detectors feed each spectrum, and where each spectrum
// number stands in the table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string_view>

#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"

namespace vx {

struct KRTspectra {
  static constexpr std::string_view class_name = "KRTspectra";

  KRTbase base;
  PtrArray<std::int32_t, 1> spec_lookup;  // position in spec_no of each spectrum number, 0 for none
  PtrArray<std::int32_t, 1> spec_no;      // the spectrum numbers
  PtrArray<std::int32_t, 1> ndet;         // detectors of each spectrum
  PtrArray<std::int32_t, 1> det_index;    // position in det_no of each spectrum's first detector
  PtrArray<std::int32_t, 1> det_no;       // detector rows

  static constexpr auto fields =
      field_list(field("base", &KRTspectra::base), field("spec_lookup", &KRTspectra::spec_lookup),
                 field("spec_no", &KRTspectra::spec_no), field("ndet", &KRTspectra::ndet),
                 field("det_index", &KRTspectra::det_index), field("det_no", &KRTspectra::det_no));

  /// The lookup table as long as the largest spectrum number (so a table of no spectra fails), the
  /// three per-spectrum arrays of one length, and as many detector rows as the counts add up to.
  void check(KRTstatus& status) const {
    const std::span<const std::int32_t> numbers = spec_no.flat();
    const std::int64_t largest =
        numbers.empty() ? std::numeric_limits<std::int32_t>::min() : *std::max_element(numbers.begin(), numbers.end());
    if (spec_lookup.size() != largest) add_error(status, "spec_lookup table invalid (KRFcheck_spectra)", kFacClass, 3);
    if (spec_no.size() != ndet.size() || spec_no.size() != det_index.size())
      add_error(status, "spec_no, ndet and det_index array lengths incompatible  (KRFcheck_spectra)", kFacClass, 3);
    const std::span<const std::int32_t> counts = ndet.flat();
    if (std::accumulate(counts.begin(), counts.end(), std::int64_t{0}) != det_no.size())
      add_error(status, "spec_no, ndet and det_no array lengths incompatible  (KRFcheck_spectra)", kFacClass, 3);
  }
};

}  // namespace vx
