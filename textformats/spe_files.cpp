#include "textformats/spe_files.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "core/format.hpp"
#include "core/memory.hpp"
#include "core/text.hpp"
#include "files/search_paths.hpp"
#include "textformats/text_io.hpp"

namespace vx {

namespace {

constexpr std::string_view kPhiLabel = "### Phi Grid";
constexpr std::string_view kEnergyLabel = "### Energy Grid";
constexpr std::string_view kSignalLabel = "### S(Phi,w)";
constexpr std::string_view kErrorLabel = "### Errors";
constexpr std::string_view kWriter = "KRFput_spe";
constexpr std::string_view kHeaderReader = "load_spe_header";
constexpr std::string_view kReader = "load_spe";

constexpr int kPerLine = 8;     // values per line
constexpr int kWidth = 10;      // characters per value
constexpr FortranEdit kValueEdit = edit_1pe(kWidth, 3);
constexpr int kCountWidth = 8;  // "(2i8)"
constexpr std::int64_t kMaxCount = 99'999'999;  // the largest count the header's fields hold
constexpr std::int64_t kMaxElements = std::numeric_limits<std::int32_t>::max();

// The arrays the counts call for stay within the 32-bit extents of the memory module.
bool counts_fit(std::int64_t ndet, std::int64_t ne) {
  return ndet >= 0 && ne >= 0 && ne + 1 <= kMaxElements && ne * ndet <= kMaxElements;
}

// One section of `count` values, eight to a line; a section of none is one empty line. `value(i)`
// gives the i-th value.
template <class F>
bool write_section(LineSink& sink, std::string& line, Index count, F value) {
  if (count == 0) return sink.write_line("");
  for (Index first = 0; first < count; first += kPerLine) {
    line.clear();
    const Index last = std::min(count, first + kPerLine);
    for (Index i = first; i < last; ++i) append_fortran(line, kValueEdit, value(i));
    if (!sink.write_line(line)) return false;
  }
  return true;
}

bool write_spe(LineSink& sink, Grid<const double, 2> s, Grid<const double, 2> err, std::span<const double> energies) {
  const Index ne = static_cast<Index>(energies.size()) - 1;
  const Index ndet = s.extent(1);
  std::string line;
  line.reserve(kPerLine * kWidth + 1);
  append_fortran_int(line, ndet, kCountWidth);
  append_fortran_int(line, ne, kCountWidth);
  if (!sink.write_line(line) || !sink.write_line(kPhiLabel)) return false;
  if (!write_section(sink, line, ndet + 1, [](Index i) { return static_cast<double>(i) + 0.5; })) return false;
  if (!sink.write_line(kEnergyLabel)) return false;
  if (!write_section(sink, line, ne + 1, [&](Index i) { return energies[static_cast<std::size_t>(i)]; }))
    return false;
  for (Index j = 0; j < ndet; ++j) {
    const Vec<const double> sj = s.column(j);
    const Vec<const double> ej = err.column(j);
    if (!sink.write_line(kSignalLabel) || !write_section(sink, line, ne, [&](Index i) { return sj[i]; }) ||
        !sink.write_line(kErrorLabel) || !write_section(sink, line, ne, [&](Index i) { return ej[i]; }))
      return false;
  }
  return true;
}

/// The first value that its field cannot hold so that it reads back, as the refusal's text: the
/// energy boundaries, then S and ERR column by column.
std::optional<std::string> misfit_value(Grid<const double, 2> s, Grid<const double, 2> err,
                                        std::span<const double> energies) {
  for (std::size_t i = 0; i < energies.size(); ++i)
    if (!fortran_fits(kValueEdit, energies[i]))
      return fortran_misfit("energy boundary " + std::to_string(i + 1), energies[i], kValueEdit);
  const Index ne = static_cast<Index>(energies.size()) - 1;
  for (const auto& [name, grid] : {std::pair{"S", s}, std::pair{"ERR", err}}) {
    for (Index j = 0; j < s.extent(1); ++j) {
      const Vec<const double> column = grid.column(j);
      for (Index i = 0; i < ne; ++i)
        if (!fortran_fits(kValueEdit, column[i]))
          return fortran_misfit(std::string(name) + "(" + std::to_string(i + 1) + "," + std::to_string(j + 1) + ")",
                                column[i], kValueEdit);
    }
  }
  return std::nullopt;
}

// The values of a section that is not kept (the phi grid), a line at a time: eight values a line,
// read line by line, are the same read as all of them at once, with no array of ndet+1 values.
ReadOutcome skip_values(LineSource& source, std::int64_t count) {
  std::array<double, kPerLine> scratch{};
  if (count == 0) return fixed_read(source, std::span<double>(), kPerLine, kWidth);
  for (std::int64_t first = 0; first < count; first += kPerLine) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kPerLine, count - first));
    const ReadOutcome r = fixed_read(source, std::span<double>(scratch.data(), n), kPerLine, kWidth);
    if (r != ReadOutcome::ok) return r;
  }
  return ReadOutcome::ok;
}

ReadOutcome read_spe(LineSource& source, std::int32_t ndet, std::int32_t ne, Grid<double, 2> s, Grid<double, 2> err,
                     std::span<double> energies) {
  std::array<std::int32_t, 2> counts{};
  ReadOutcome r = list_read(source, std::span<std::int32_t>(counts));
  if (r != ReadOutcome::ok) return r;
  // The file changed since its header was read.
  if (counts[0] != ndet || counts[1] != ne) return ReadOutcome::error;
  if ((r = skip_line(source)) != ReadOutcome::ok) return r;
  if ((r = skip_values(source, std::int64_t{ndet} + 1)) != ReadOutcome::ok) return r;
  if ((r = skip_line(source)) != ReadOutcome::ok) return r;
  if ((r = fixed_read(source, energies, kPerLine, kWidth)) != ReadOutcome::ok) return r;
  const auto rows = static_cast<std::size_t>(ne);
  for (Index j = 0; j < ndet; ++j) {
    if ((r = skip_line(source)) != ReadOutcome::ok) return r;
    if ((r = fixed_read(source, std::span<double>(s.column(j).data(), rows), kPerLine, kWidth)) != ReadOutcome::ok)
      return r;
    if ((r = skip_line(source)) != ReadOutcome::ok) return r;
    if ((r = fixed_read(source, std::span<double>(err.column(j).data(), rows), kPerLine, kWidth)) !=
        ReadOutcome::ok)
      return r;
  }
  return ReadOutcome::ok;
}

}  // namespace

bool load_spe_header(std::int32_t& ndet, std::int32_t& ne, std::string_view file_name, KRTstatus& status) {
  LineSource source;
  std::array<std::int32_t, 2> counts{};
  // A file that ends within its header is a failure too: its counts are not defined.
  if (!source.open(trim_right(file_name)) || list_read(source, std::span<std::int32_t>(counts)) != ReadOutcome::ok ||
      !counts_fit(counts[0], counts[1])) {
    ndet = 0;
    ne = 0;
    add_errors(status, source.failure(kSpeHeaderError, kHeaderReader));
    return false;
  }
  ndet = counts[0];
  ne = counts[1];
  return true;
}

bool load_spe(std::int32_t& ndet, std::int32_t ne, Grid<double, 2> s, Grid<double, 2> err,
              std::span<double> energies, std::string_view file_name, KRTstatus& status) {
  LineSource source;
  const bool shapes = s.extent(0) == ne && s.extent(1) == ndet && err.extent(0) == ne && err.extent(1) == ndet &&
                      static_cast<Index>(energies.size()) == Index{ne} + 1;
  // The end of the file before everything is read is a failure, not zeros for what is missing.
  if (!shapes || !source.open(trim_right(file_name)) || read_spe(source, ndet, ne, s, err, energies) != ReadOutcome::ok) {
    ndet = 0;
    add_errors(status, source.failure(kSpeReadError, kReader));
    return false;
  }
  return true;
}

void KRFget_spe(std::string_view file_name, PtrArray<double, 2>& s, PtrArray<double, 2>& err,
                PtrArray<double, 1>& energies, KRTstatus& status) {
  s.nullify();
  err.nullify();
  energies.nullify();
  std::int32_t ndet = 0, ne = 0;
  if (!load_spe_header(ndet, ne, file_name, status)) return;
  const auto release = [&] {
    KRFdeallocDims(energies, status);
    KRFdeallocDims(s, status);
    KRFdeallocDims(err, status);
  };
  KRFallocDims_ext_d1(energies, ne + 1, status);
  if (energies.associated()) KRFallocDims_ext_d2(s, ne, ndet, status);
  if (s.associated()) KRFallocDims_ext_d2(err, ne, ndet, status);
  if (!err.associated() || !load_spe(ndet, ne, s.grid(), err.grid(), energies.flat(), file_name, status)) release();
}

void KRFput_spe(std::string_view file_name, Grid<const double, 2> s, Grid<const double, 2> err,
                std::span<const double> energies, KRTstatus& status) {
  if (const std::string why = KRFunresolved_name(trim_right(file_name), kNameNotTranslated); !why.empty()) {
    add_error(status, why + " (KRFput_spe)");
    return;
  }
  if (energies.empty()) {
    add_error(status, kSpeNoBoundaries);
    return;
  }
  const Index ne = static_cast<Index>(energies.size()) - 1;
  const Index ndet = s.extent(1);
  if (s.extent(0) != ne || err.extent(0) != ne || err.extent(1) != ndet) {
    add_error(status, kSpeShape);
    return;
  }
  if (ne > kMaxCount || ndet > kMaxCount || !counts_fit(ndet, ne)) {
    add_error(status, kSpeTooLarge);
    return;
  }
  if (const auto what = misfit_value(s, err, energies)) {
    add_error(status, *what + " (KRFput_spe)");
    return;
  }
  LineSink sink;
  const bool written = sink.create(trim_right(file_name)) && write_spe(sink, s, err, energies);
  // Close on every path; after a failure the file of that name is what it was before.
  if (!sink.close() || !written) add_errors(status, sink.failure(kSpeWriteError, kWriter));
}

}  // namespace vx
