#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "files/fileio.hpp"
#include "files/search_paths.hpp"
#include "files/text_units.hpp"
#include "kernels/sort.hpp"
#include "mapping/map.hpp"
#include "mapping/spectrum_lines.hpp"
#include "textformats/text_lines.hpp"
#include "textformats/tokens.hpp"

namespace vx {

namespace {

constexpr std::string_view kGenericMapFile = "genericmapfile";
static_assert(is_datatype_keyword(kGenericMapFile));

/// The most spectra a map can hold: the length of spec_no is a 32-bit count.
constexpr std::int64_t kMostSpectra = std::numeric_limits<std::int32_t>::max();

/// The data lines of the open map file.
class MapLines {
 public:
  explicit MapLines(std::int32_t unit) : unit_(unit) {}

  /// The next data line; false at the end of the file or on a read error.
  bool next() {
    std::int32_t length = 0;
    KRFread_data_line(unit_, line_, length);
    return length >= 0;
  }
  /// The first item of the next data line as an integer (the first line, a number or a count line).
  bool next_int(std::int32_t& value) {
    if (!next()) return false;
    std::int32_t position = 1;
    return KRFread_int_item(line_, position, value) == 1;
  }
  [[nodiscard]] std::string_view line() const { return line_; }

 private:
  std::int32_t unit_;
  std::string line_;
};

/// What the first pass found: every workspace's number and count, and their spectra in all.
struct Workspaces {
  std::vector<std::int32_t> work_no, total_spec;
  std::int64_t spectra = 0;
};

enum class Outcome { ok, read_error, no_workspaces };

Outcome first_line(MapLines& in, std::int32_t& n) {
  if (!in.next_int(n)) return Outcome::read_error;
  return n < 1 ? Outcome::no_workspaces : Outcome::ok;
}

/// The first pass: the workspaces' numbers and counts, their spectrum lines counted, not kept. The
/// lists grow with the lines read, so a count far beyond what the file holds allocates nothing.
bool count_map(MapLines& in, std::int32_t n, Workspaces& ws) {
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t work = 0, count = 0;
    if (!in.next_int(work) || !in.next_int(count) || count < 0) return false;
    ws.spectra += count;
    if (ws.spectra > kMostSpectra) return false;
    for (std::int64_t missing = count; missing > 0;) {
      if (!in.next()) return false;
      const LineValues r = count_spectrum_values(in.line(), missing);
      if (r.too_big) return false;
      missing -= r.count;
    }
    ws.work_no.push_back(work);
    ws.total_spec.push_back(count);
  }
  return true;
}

/// The second pass: each workspace's spectra stored where they stand and sorted there. The numbers
/// and counts must be those of the first pass, so a file that changed in between can neither
/// overrun spec_no nor hold the pass.
bool store_map(MapLines& in, const Workspaces& ws, MapFileArrays& a, PlainArray<std::int32_t, 1>* spectrum_work) {
  std::int32_t n = 0;
  if (!in.next_int(n) || static_cast<std::size_t>(n) != ws.work_no.size()) return false;
  const std::span<std::int32_t> spec_no = a.spec_no.flat();
  const std::span<std::int32_t> spec_ind = a.spec_ind.flat();
  std::size_t p = 0;
  for (std::size_t i = 0; i < ws.work_no.size(); ++i) {
    std::int32_t work = 0, count = 0;
    if (!in.next_int(work) || work != ws.work_no[i] || !in.next_int(count) || count != ws.total_spec[i]) return false;
    spec_ind[i] = static_cast<std::int32_t>(p + 1);
    const std::span<std::int32_t> block = spec_no.subspan(p, static_cast<std::size_t>(count));
    for (std::size_t got = 0; got < block.size();) {
      if (!in.next()) return false;
      const LineValues r = store_spectrum_values(in.line(), block.subspan(got));
      if (r.too_big) return false;
      got += static_cast<std::size_t>(r.count);
    }
    KRFsort_i1(Vec<std::int32_t>(block));
    if (spectrum_work != nullptr)
      std::fill_n(spectrum_work->flat().begin() + static_cast<std::ptrdiff_t>(p), block.size(), work);
    p += block.size();
  }
  return true;
}

void copy_into(const std::vector<std::int32_t>& from, PlainArray<std::int32_t, 1>& to) {
  to.allocate({static_cast<Index>(from.size())});
  std::copy(from.begin(), from.end(), to.flat().begin());
}

void release(MapFileArrays& a, PlainArray<std::int32_t, 1>* spectrum_work) {
  a.work_no.release();
  a.total_spec.release();
  a.spec_ind.release();
  a.spec_no.release();
  if (spectrum_work != nullptr) spectrum_work->release();
}

}  // namespace

void KRFread_mapfile(std::string_view file_name, MapFileArrays& arrays, KRTstatus& status,
                     PlainArray<std::int32_t, 1>* spectrum_work) {
  release(arrays, spectrum_work);
  // A file that does not open leaves its message and fails at the first read.
  std::int32_t unit = 0;
  KRFfile_open_ascii(file_name, "OLD", unit, status);
  const bool opened = KRFunit_stream(unit) != nullptr;
  MapLines in(unit);
  std::int32_t n = 0;
  Workspaces ws;
  Outcome outcome = first_line(in, n);
  if (outcome == Outcome::ok && !(count_map(in, n, ws) && rewind_unit(unit))) outcome = Outcome::read_error;
  if (outcome == Outcome::ok) {
    copy_into(ws.work_no, arrays.work_no);
    copy_into(ws.total_spec, arrays.total_spec);
    arrays.spec_ind.allocate({static_cast<Index>(ws.work_no.size())});
    arrays.spec_no.allocate({static_cast<Index>(ws.spectra)});
    if (spectrum_work != nullptr) spectrum_work->allocate({static_cast<Index>(ws.spectra)});
    if (!store_map(in, ws, arrays, spectrum_work)) outcome = Outcome::read_error;
  }
  KRFfile_close_ascii(unit);
  if (outcome == Outcome::ok) return;
  release(arrays, spectrum_work);
  // The open's failure has said why already.
  if (const std::string why = KRFunit_failure(unit); opened && !why.empty())
    Refusals{}(status, why, "KRFread_mapfile");
  KRFstatus_add(status, kFacClass, kError, 3,
                outcome == Outcome::no_workspaces ? kMapFileNoWorkspaces : kMapFileReadError);
}

void KRFfileread_map(KRTmap& m, std::string_view file_name, KRTstatus& status) {
  MapFileArrays a;
  KRFread_mapfile(file_name, a, status);
  if (!failed(status))
    KRFcreate_fields(m,
                     Given<KRTmap>()
                         .with(&KRTmap::work_no, a.work_no.flat())
                         .with(&KRTmap::total_spec, a.total_spec.flat())
                         .with(&KRTmap::spec_ind, a.spec_ind.flat())
                         .with(&KRTmap::spec_no, a.spec_no.flat()),
                     status);
}

void KRFpopulate_generic_map(KRTmap& m, const KRTdata_source& source, KRTstatus& status) {
  Text256 path, object_name;
  bool found = false;
  KRFfindpath_data_source(source, kGenericMapFile, path, object_name, found, status);
  if (found) KRFfileread_map(m, path.trimmed(), status);
}

void KRFpopulate_map(KRTmap& m, std::string_view file_name, KRTstatus& status) {
  KRFreset(m, status);
  const std::string name = KRFtranslate_read(file_name);
  if (KRFfile_type(name) == kFileTypeNexus)
    KRFread_nexus(m, name, status);
  else
    KRFfileread_map(m, name, status);
}

}  // namespace vx
