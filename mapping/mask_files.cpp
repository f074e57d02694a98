#include <cstdint>
#include <limits>
#include <string>

#include "binding/class_template.hpp"
#include "files/fileio.hpp"
#include "files/search_paths.hpp"
#include "files/text_units.hpp"
#include "kernels/sort.hpp"
#include "mapping/mask.hpp"
#include "mapping/spectrum_lines.hpp"
#include "textformats/text_lines.hpp"

namespace vx {

namespace {

constexpr std::string_view kReadError = "Error reading ASCII MASK file (KRFread_maskfile)";
constexpr std::string_view kGenericMaskFile = "genericmaskfile";
static_assert(is_datatype_keyword(kGenericMaskFile));

/// The most values a mask can hold: its length is a 32-bit count.
constexpr std::int64_t kMostValues = std::numeric_limits<std::int32_t>::max();

/// The counting pass: the values of every data line up to the end of the file; false on a read
/// error or a count beyond what a mask holds.
bool count_values(std::int32_t unit, std::int64_t& total) {
  std::string line;
  total = 0;
  for (;;) {
    std::int32_t length = 0;
    KRFread_data_line(unit, line, length);
    if (length == kTextEndOfFile) return true;
    if (length < 0) return false;
    total += count_spectrum_values(line, kNoValueLimit).count;
    if (total > kMostValues) return false;
  }
}

/// The reading pass: the counted values into `out`, line after line; false when the file ends, or
/// cannot be read, before they are all there. Each line takes at most what is still missing, so a
/// file that changed since the count can neither overrun the array nor hold the pass.
bool store_values(std::int32_t unit, std::span<std::int32_t> out) {
  std::string line;
  std::size_t p = 0;
  while (p < out.size()) {
    std::int32_t length = 0;
    KRFread_data_line(unit, line, length);
    if (length < 0) return false;
    p += static_cast<std::size_t>(store_spectrum_values(line, out.subspan(p)).count);
  }
  return true;
}

}  // namespace

void KRFread_maskfile(std::string_view file_name, PlainArray<std::int32_t, 1>& values, KRTstatus& status) {
  values.release();
  std::int32_t unit = 0;
  KRFfile_open_ascii(file_name, "OLD", unit, status);
  if (failed(status)) return;
  std::int64_t total = 0;
  bool ok = count_values(unit, total) && rewind_unit(unit);
  if (ok) {
    values.allocate({static_cast<Index>(total)});
    ok = store_values(unit, values.flat());
  }
  KRFfile_close_ascii(unit);
  if (!ok) {
    values.release();
    if (const std::string why = KRFunit_failure(unit); !why.empty()) Refusals{}(status, why, "KRFread_maskfile");
    KRFstatus_add(status, kFacClass, kError, 3, kReadError);
    return;
  }
  KRFsort_i1(values.vec());
}

void KRFfileread_mask(KRTmask& m, std::string_view file_name, KRTstatus& status) {
  PlainArray<std::int32_t, 1> values;
  KRFread_maskfile(file_name, values, status);
  if (!failed(status)) KRFcreate_fields(m, Given<KRTmask>().with(&KRTmask::mask_array, values.flat()), status);
}

void KRFfind_generic_mask(KRTmask& m, const KRTdata_source& source, KRTstatus& status) {
  Text256 path, object_name;
  bool found = false;
  KRFfindpath_data_source(source, kGenericMaskFile, path, object_name, found, status);
  if (found) KRFfileread_mask(m, path.trimmed(), status);
}

void KRFpopulate_mask(KRTmask& m, std::string_view file_name, KRTstatus& status) {
  KRFreset(m, status);
  const std::string name = KRFtranslate_read(file_name);
  if (KRFfile_type(name) == kFileTypeNexus)
    KRFread_nexus(m, name, status);
  else
    KRFfileread_mask(m, name, status);
}

}  // namespace vx
