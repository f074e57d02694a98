/*
 * Fills an instrument from a data source, a raw file and up to two maps. The source, moderator,
 * apertures, attenuators and the one kind of instrument come from the data source in that order.
 * The spectra and detector are then either both read from their own files or worked out from the
 * maps, whose sorted spectrum numbers select the spectra, which in turn give the detector list.
 * One status runs through every call, and the instrument is marked valid only at an end reached
 * without an error.
 */
#include "runfile/instrument_population.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "core/text.hpp"
#include "instrument/detector.hpp"
#include "instrument/detector_builders.hpp"
#include "instrument/spectra.hpp"

namespace vx {

namespace {

constexpr std::string_view kKindCount =
    "at least/only *one* type of instrument *must* be defined in KRTdata_source (KRFcheck_instrument)";
constexpr std::string_view kNoMap = "at least *one* map object *must* be present see QJ (find_detectors)";
constexpr std::string_view kTooManySpectra = "more spectra in the maps than one list can hold (find_detectors)";

constexpr std::string_view kDiffractionLine = "Diffraction instrument will be defined";
constexpr std::string_view kChopperLine = "Direct Geometry chopper instrument will be defined";
// Texts that end in a blank are followed by a file path, and those that begin with one are put
// after the path, so the blanks are part of the message.
constexpr std::string_view kSpectraFrom = "instrument spectra object populated from ";
constexpr std::string_view kDetectorFrom = "instrument detector object populated from ";
constexpr std::string_view kSpectraIgnored = " ignored for population as no accompanying detector file present";
constexpr std::string_view kSpectraFromMaps = "spectra will be populated from the map file";
constexpr std::string_view kDetectorSelectively = "instrument detector object populated selectively from ";
constexpr std::string_view kDetectorNotUsed = " not used to populate detector as no accompanying spectra file present";
constexpr std::string_view kDetectorFromMaps = "detector will be populated from the map file";

// Data-source datatypes, and the object name that names no object.
constexpr std::string_view kSourceType = "source";
constexpr std::string_view kModeratorType = "moderator";
constexpr std::string_view kDiffractionType = "diff_inst";
constexpr std::string_view kChopperType = "chop_inst";
constexpr std::string_view kSpectraType = "spectra";
constexpr std::string_view kDetectorType = "detector";
constexpr std::string_view kApertureType = "aperture";
constexpr std::string_view kAttenuatorType = "attenuator";
constexpr std::string_view kNoObject = "undefined";
// Ties these four spellings to the datatype keywords at compile time, so a change on one side
// alone stops the build.
static_assert(is_datatype_keyword(kDiffractionType) && is_datatype_keyword(kChopperType) &&
              is_datatype_keyword(kSourceType) && is_datatype_keyword(kModeratorType));

/// Whether the datatype table's detector row of this population names the entry of reference files.
constexpr bool table_names_reference_entry() {
  // A detector row looked up by something else is passed over; only the row of the instrument
  // population decides, and a table without one gives false.
  for (const DatatypeKeyword& k : kDatatypeKeywords)
    if (k.keyword == kDetectorType && k.looked_up_by == "instrument population")
      return k.object_name.find(kReferenceDetectorEntry) != std::string_view::npos;
  return false;
}
static_assert(table_names_reference_entry(), "the data source's help names the entry of reference detector files");

/// The first item of a datatype.
struct Item {
  bool found = false;
  Text256 path, object_name;
};
// Once the status holds an error, found stays false whether or not the item exists, so callers
// check the status before they trust a negative answer.
Item look_up(const KRTdata_source& source, std::string_view datatype, KRTstatus& status) {
  Item item;
  KRFfindpath_data_source(source, datatype, item.path, item.object_name, item.found, status);
  return item;
}

/// The entry an object name reads: none (the class's own name) when it names no object.
std::string_view entry_of(const Text256& object_name) {
  // Trimmed first, so that padding cannot hide the name that stands for no object. The result
  // views the text of object_name, which must outlive its use.
  const std::string_view name = trim(object_name.view());
  return name == kNoObject ? std::string_view{} : name;
}

/// Every item of the datatype read into the list, element i from item i; no item leaves the list
/// as it was.
template <class E>
void read_items(PlainArray<E, 1>& list, const KRTdata_source& source, std::string_view datatype,
                KRTstatus& status) {
  DataSourceList paths, names;
  bool found = false;
  KRFfindpaths_data_source(source, datatype, paths, names, found, status);
  // Returning before the reallocation is what keeps the existing elements when the datatype has no
  // item.
  if (!found) return;
  const auto n = static_cast<std::int32_t>(paths.size());
  KRFrealloc(list, n, false, status);
  if (list.size() != n) return;  // the allocation has reported it
  for (std::int32_t k = 0; k < n; ++k) {
    const auto at = static_cast<std::size_t>(k);
    KRFread_nexus(list.flat()[at], trim(paths.flat()[at].view()), status, entry_of(names.flat()[at]));
  }
}

/// The distinct values, ascending, in place; `kept` of them stay at the front.
std::size_t sort_distinct(std::span<std::int32_t> values) {
  // An empty span has no smallest or largest element to dereference below.
  if (values.empty()) return 0;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  // Held in 64 bits because the range of 32-bit values can exceed 32 bits: from -2147483648 to
  // 2147483647 it is 4294967296. The subtraction v - first is then done in 64 bits too.
  const std::int64_t first = *low;
  const std::int64_t range = std::int64_t{*high} - first + 1;
  // Spectrum numbers run over a range not much wider than their count: one flag per number then
  // does in one pass what a sort would.
  if (range <= 4 * static_cast<std::int64_t>(values.size()) + 1024) {
    // The values 7, 3, 7, 5 give first 3 and range 5, within the limit of 4 * 4 + 1024 = 1040.
    // Flags 0, 2 and 4 are set, and the front becomes 3, 5, 7 with 3 kept.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(range), 0);
    for (const std::int32_t v : values) seen[static_cast<std::size_t>(v - first)] = 1;
    std::size_t kept = 0;
    // Overwriting the values is possible here because the flags already hold all that is needed,
    // and there are never more set flags than values.
    for (std::int64_t k = 0; k < range; ++k)
      if (seen[static_cast<std::size_t>(k)] != 0) values[kept++] = static_cast<std::int32_t>(first + k);
    return kept;
  }
  // Sparse numbers come here, so that memory follows the count and not the range: 1 and 5000000
  // would need five million flags for two values.
  std::sort(values.begin(), values.end());
  return static_cast<std::size_t>(std::unique(values.begin(), values.end()) - values.begin());
}

}  // namespace

// Joins the spectrum numbers of both maps and leaves them distinct and ascending in the list.
// Numbers 4, 2, 4 from the detector map and 1, 2 from the monitor map end as 1, 2, 4. Either map
// may be null; both null is a fatal error.
void find_detectors(const KRTinstrument& /*instrument*/, PlainArray<std::int32_t, 1>& list, KRTstatus& status,
                    const KRTmap* detector_map, const KRTmap* monitor_map) {
  // A null map yields an empty span, so the sizes and copies below need no separate case for it.
  const auto numbers = [](const KRTmap* map) {
    if (map == nullptr) return std::span<const std::int32_t>{};
    const auto& [work_no, total_spec, spec_ind, spec_no] = KRFget_ptr_fields(*map);
    return spec_no;
  };
  const std::span<const std::int32_t> from_detectors = numbers(detector_map);
  const std::span<const std::int32_t> from_monitors = numbers(monitor_map);
  const std::size_t total = from_detectors.size() + from_monitors.size();
  // Tested before the casts to 32 bits, which could not hold a larger total. The list is freed so
  // that no earlier contents pass for a result.
  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    free_plain_array(list, status);
    add_error(status, kTooManySpectra);
    return;
  }
  alloc_plain_array(list, {static_cast<std::int32_t>(total)}, status);
  if (detector_map == nullptr && monitor_map == nullptr) {
    KRFstatus_add(status, kFacClass, kFatal, 2, kNoMap);
    return;
  }
  if (!list.allocated()) return;  // the allocation has reported it
  const std::span<std::int32_t> all = list.flat();
  std::copy(from_detectors.begin(), from_detectors.end(), all.begin());
  std::copy(from_monitors.begin(), from_monitors.end(), all.begin() + static_cast<std::ptrdiff_t>(from_detectors.size()));
  const std::size_t kept = sort_distinct(all);
  // Behind the kept values lie leftovers of the joined numbers, so the list is cut to length with
  // its front preserved.
  realloc_plain_array(list, {static_cast<std::int32_t>(kept)}, true, status);
}

void KRFpopulate_apertures_instrument(KRTinstrument& instrument, const KRTdata_source& source, KRTstatus& status) {
  read_items(instrument.apertures, source, kApertureType, status);
  read_items(instrument.attenuators, source, kAttenuatorType, status);
}

void KRFpopulate_instrument(KRTinstrument& instrument, KRTraw_file& raw, const KRTdata_source& source,
                            KRTstatus& status, const KRTmap* detector_map, const KRTmap* monitor_map) {
  KRFpopulate_file(instrument.source, source, status);
  KRFpopulate_file(instrument.moderator, source, status);
  if (failed(status)) return;

  KRFpopulate_apertures_instrument(instrument, source, status);
  // A data source answers no lookup while the status holds an error: the kind of instrument could
  // not be found, so a failed aperture or attenuator read stops the population here.
  if (failed(status)) return;

  const bool diffraction = look_up(source, kDiffractionType, status).found;
  const bool chopper = look_up(source, kChopperType, status).found;
  // Equal flags cover both refusals at once: no kind defined, or two.
  if (diffraction == chopper) {
    KRFstatus_add(status, kFacClass, kFatal, 2, kKindCount);
    return;
  }
  if (diffraction) {
    KRFwrite_line(kDiffractionLine, status);
    instrument.inst_type = kInstrumentDiffraction;
    KRFpopulate_diffraction_instrument(instrument.di, source, status);
  } else {
    KRFwrite_line(kChopperLine, status);
    instrument.inst_type = kInstrumentChopper;
    KRFpopulate_chopper_instrument(instrument.ci, source, status);
  }
  // With an error pending, both lookups below would come back as not found and the code would
  // wrongly turn to the maps.
  if (failed(status)) return;

  const Item spectra_file = look_up(source, kSpectraType, status);
  const Item detector_file = look_up(source, kDetectorType, status);

  // The two files count only as a pair; with both present, neither the maps nor the raw file is
  // used for spectra or detector.
  if (spectra_file.found && detector_file.found) {
    KRFread_nexus(instrument.spectra, trim(spectra_file.path.view()), status,
                          entry_of(spectra_file.object_name));
    KRFwrite_line(std::string(kSpectraFrom) + std::string(spectra_file.path.view()), status);
    KRFread_nexus(instrument.detector, trim(detector_file.path.view()), status,
                           entry_of(detector_file.object_name));
    KRFwrite_line(std::string(kDetectorFrom) + std::string(detector_file.path.view()), status);
    if (!failed(status)) KRFmark_valid(instrument);
    return;
  }

  // From the maps and the raw file: the spectra the maps use and the detectors of those spectra,
  // filled in place.
  if (spectra_file.found) {
    KRFwrite_line(std::string(trim(spectra_file.path.view())) + std::string(kSpectraIgnored), status);
    KRFwrite_line(kSpectraFromMaps, status);
  }
  PlainArray<std::int32_t, 1> spectrum_list, detector_list;
  find_detectors(instrument, spectrum_list, status, detector_map, monitor_map);
  // Must come before the detector is populated, since it fills detector_list, the detectors
  // belonging to the listed spectra.
  KRFpopulate_spectra(instrument.spectra, raw, spectrum_list.flat(), detector_list, status);
  free_plain_array(spectrum_list, status);
  // Without a spectra file, a detector file is still used if its object name is the reference
  // entry: only the detectors in the list are then populated from it. Under another name it is
  // reported as not used, and the raw file serves instead.
  if (detector_file.found && trim(detector_file.object_name.view()) == kReferenceDetectorEntry) {
    KRFpopulate_reference_detector(instrument.detector, trim(detector_file.path.view()), detector_list.flat(), raw,
                                   status);
    if (failed(status)) return;
    KRFwrite_line(std::string(kDetectorSelectively) + std::string(detector_file.path.view()), status);
  } else {
    if (detector_file.found) {
      KRFwrite_line(std::string(trim(detector_file.path.view())) + std::string(kDetectorNotUsed), status);
      KRFwrite_line(kDetectorFromMaps, status);
    }
    KRFpopulate_detector(instrument.detector, raw, detector_list.flat(), status);
  }
  free_plain_array(detector_list, status);
  if (!failed(status)) KRFmark_valid(instrument);
}

}  // namespace vx
