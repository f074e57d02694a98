#include "textformats/slice_cut.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "core/format.hpp"
#include "core/memory.hpp"
#include "files/search_paths.hpp"
#include "textformats/text_io.hpp"

namespace vx {

namespace {

constexpr std::int32_t kPixelsAtStart = 10000;
constexpr std::int32_t kFooterAtStart = 100;
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
constexpr FortranEdit kCountEdit = edit_i(8);     // counts and a pixel's first value
constexpr FortranEdit kRealEdit = edit_g(17, 5);  // every other value

/// What sets the two formats apart, their messages included.
struct Layout {
  std::string_view kind;      // "slice", "cut"
  bool count_line;            // the first line is one integer, the point count (else six reals)
  std::size_t bin_values;     // numbers of a bin (point) line, the pixel count last
  Index pixel_rows;           // numbers of a pixel line
  std::string_view others;    // the arrays that must be as long as x
  std::array<std::string_view, 5> names;  // of the bin (point) line's values
  std::string_view header_error;
  std::string_view read_error;
  std::string_view write_error;
  std::string_view header_reader;  // the routines whose names the messages give
  std::string_view reader;
  std::string_view writer;
};

constexpr Layout kSlice{"slice",
                        false,
                        5,
                        kSlicePixelRows,
                        "y, c, e or npix",
                        {"x", "y", "c", "e", "npix"},
                        "error reading slice file header (load_slice_header)",
                        "error reading slice file (KRFget_slice)",
                        "error writing slice file header (write_slice)",
                        "load_slice_header",
                        "KRFget_slice",
                        "KRFput_slice"};
constexpr Layout kCut{"cut",
                      true,
                      4,
                      kCutPixelRows,
                      "y, e or npix",
                      {"x", "y", "e", "npix"},
                      "error reading cut file header (load_cut_header)",
                      "error reading cut file (KRFget_cut)",
                      "error writing cut file header (write_cut)",
                      "load_cut_header",
                      "KRFget_cut",
                      "KRFput_cut"};

/// Why a writer refuses its arrays.
enum class Refusal { short_header, short_arrays, bad_count, pixel_rows, pixel_columns };

/// The writer's error: "error writing <kind> file: <what> (<writer>)".
void add_refusal(const Layout& f, std::string_view what, KRTstatus& status) {
  add_error(status, "error writing " + std::string(f.kind) + " file: " + std::string(what) + " (" +
                        std::string(f.writer) + ")");
}

void add_refusal(const Layout& f, Refusal why, KRTstatus& status) {
  std::string text;
  switch (why) {
    case Refusal::short_header:
      text += "header holds fewer than " + std::to_string(kSliceHeaderValues) + " values";
      break;
    case Refusal::short_arrays:
      text += std::string(f.others) + " is shorter than x";
      break;
    case Refusal::bad_count:
      text += "a pixel count is not finite or is negative";
      break;
    case Refusal::pixel_rows:
      text += "pixel matrix does not have " + std::to_string(f.pixel_rows) + " rows";
      break;
    case Refusal::pixel_columns:
      text += "pixel matrix has fewer columns than the pixel counts add up to";
      break;
  }
  add_refusal(f, text, status);
}

// ---- reading ----

/// The nearest integer of a count (halves away from zero) when it is one of 0 to 2**31-1.
std::optional<std::int64_t> count_of(double v) {
  const double k = std::round(v);
  if (!(k >= 0.0 && k <= static_cast<double>(kMaxCount))) return std::nullopt;  // NaN fails too
  return static_cast<std::int64_t>(k);
}

/// The number of bins a slice header announces, when both counts and their product are counts.
std::optional<std::int32_t> bin_count(const SliceHeader& header) {
  const auto n1 = count_of(header[0]);
  const auto n2 = count_of(header[1]);
  if (!n1 || !n2 || (*n2 != 0 && *n1 > kMaxCount / *n2)) return std::nullopt;
  return static_cast<std::int32_t>(*n1 * *n2);
}

/// The size of the file, or the largest size when it cannot be told.
std::uintmax_t file_bytes(std::string_view name) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(name), ec);
  return ec ? std::numeric_limits<std::uintmax_t>::max() : size;
}

/// The first line's numbers once more, not kept.
bool reread_header(const Layout& f, LineSource& source) {
  if (f.count_line) {
    std::int32_t n = 0;
    return list_read(source, std::span<std::int32_t>(&n, 1)) == ReadOutcome::ok;
  }
  SliceHeader header{};
  return list_read(source, header) == ReadOutcome::ok;
}

/// The pass over the open file behind the header pass; false at the first failure.
bool read_body(const Layout& f, LineSource& source, std::uintmax_t bytes, std::span<const std::span<double>> columns,
               std::int32_t n, SecondPass& pass, KRTstatus& status) {
  if (!reread_header(f, source)) return false;
  const auto rows = static_cast<std::int32_t>(f.pixel_rows);
  alloc_plain_array(pass.pixels, {rows, kPixelsAtStart}, status);
  alloc_plain_array(pass.footer, {kFooterAtStart}, status);
  if (failed(status)) return false;

  // Every pixel line holds `rows` numbers with a separator after each but the file's last one, so
  // a count the rest of the file cannot hold is refused before a buffer is grown for it.
  const auto line_bytes = static_cast<std::uintmax_t>(2 * rows - 1);
  std::array<double, 5> bin{};
  const std::span<double> values(bin.data(), f.bin_values);
  std::int64_t count = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    if (list_read(source, values) != ReadOutcome::ok) return false;
    for (std::size_t j = 0; j < columns.size(); ++j) columns[j][static_cast<std::size_t>(i)] = values[j];
    const double k_real = std::round(values.back());
    if (std::isnan(k_real)) return false;
    if (k_real <= 0.0) continue;  // no pixel lines follow
    if (k_real > static_cast<double>(kMaxCount - count)) return false;
    const auto k = static_cast<std::int64_t>(k_real);
    if (static_cast<std::uintmax_t>(count + k) > bytes / line_bytes) return false;
    const std::int64_t capacity = pass.pixels.extent(1);
    if (count + k > capacity) {
      const std::int64_t grown = std::min(2 * std::max(capacity, k), kMaxCount);
      realloc_plain_array(pass.pixels, {rows, static_cast<std::int32_t>(grown)}, true, status);
      if (failed(status)) return false;
    }
    double* at = pass.pixels.data() + count * rows;
    for (std::int64_t p = 0; p < k; ++p, at += rows)
      if (list_read(source, std::span<double>(at, static_cast<std::size_t>(rows))) != ReadOutcome::ok) return false;
    count += k;
  }

  std::int64_t lines = 0;
  std::string_view line;
  for (;;) {
    if (lines == pass.footer.size()) {
      if (lines == kMaxCount) return false;
      realloc_plain_array(pass.footer, {static_cast<std::int32_t>(std::min(2 * lines, kMaxCount))}, true, status);
      if (failed(status)) return false;
    }
    const ReadOutcome got = source.next_line(line);
    if (got == ReadOutcome::end_of_file) break;
    if (got != ReadOutcome::ok) return false;
    pass.footer.data()[lines++].assign(line);
  }
  pass.pixel_count = static_cast<std::int32_t>(count);
  pass.footer_count = static_cast<std::int32_t>(lines);
  return true;
}

SecondPass second_pass(const Layout& f, std::string_view file_name, std::int32_t n,
                       std::span<const std::span<double>> columns, KRTstatus& status) {
  SecondPass pass;
  const std::string_view name = trim_right(file_name);
  LineSource source;
  const bool read = source.open(name) && read_body(f, source, file_bytes(name), columns, n, pass, status);
  source.close();
  if (!read) {
    free_plain_array(pass.pixels, status);
    free_plain_array(pass.footer, status);
    pass.pixel_count = pass.footer_count = -1;
    pass.failure = source.failure(f.read_error, f.reader);
  }
  return pass;
}

void release(std::span<PtrArray<double, 1>* const> arrays, KRTstatus& status) {
  for (PtrArray<double, 1>* a : arrays) KRFdeallocDims(*a, status);
}

/// Both readers behind their header pass: the arrays of n, the second pass, the pixel matrix and
/// the footer. On an error every array made here is released, so that nothing can go out.
void read_file(const Layout& f, std::string_view file_name, std::int32_t n, std::span<PtrArray<double, 1>* const> arrays,
               PtrArray<double, 2>& pixels, PlainArray<Text256, 1>& footer, KRTstatus& status) {
  std::array<std::span<double>, 5> columns;
  for (std::size_t j = 0; j < arrays.size(); ++j) {
    KRFallocDims_ext_d1(*arrays[j], n, status);
    if (failed(status)) return release(arrays.first(j), status);
    columns[j] = arrays[j]->flat();
  }
  SecondPass pass = second_pass(f, file_name, n, std::span(columns).first(arrays.size()), status);
  if (pass.pixel_count < 0 || failed(status)) {
    if (!failed(status)) add_errors(status, pass.failure);
    return release(arrays, status);
  }

  const auto rows = static_cast<std::int32_t>(f.pixel_rows);
  KRFallocDims(pixels, {rows, pass.pixel_count}, status);
  if (failed(status)) return release(arrays, status);
  std::copy_n(pass.pixels.data(), static_cast<std::size_t>(pixels.size()), pixels.data());
  free_plain_array(pass.pixels, status);

  // A file without footer text still gives one (blank) line.
  alloc_plain_array(footer, {std::max(pass.footer_count, 1)}, status);
  if (failed(status)) {
    KRFdeallocDims(pixels, status);
    return release(arrays, status);
  }
  std::copy_n(pass.footer.data(), static_cast<std::size_t>(pass.footer_count), footer.data());
  free_plain_array(pass.footer, status);
}

// ---- writing ----

/// The refusal, if any, of bin columns (x first, npix last) and a pixel matrix that do not fit.
std::optional<Refusal> misfit(const Layout& f, std::span<const std::span<const double>> columns,
                              Grid<const double, 2> pixels) {
  const std::size_t n = columns.front().size();
  for (const auto& column : columns)
    if (column.size() < n) return Refusal::short_arrays;
  const std::span<const double> npix = columns.back().first(n);
  for (double v : npix) {
    const double k = std::round(v);
    if (!std::isfinite(k) || k < 0.0) return Refusal::bad_count;
  }
  const bool no_pixels = pixels.size() == 0;
  if (!no_pixels && pixels.extent(0) != f.pixel_rows) return Refusal::pixel_rows;
  const Index available = no_pixels ? 0 : pixels.extent(1);
  Index total = 0;
  for (double v : npix) {
    const double k = std::round(v);
    if (k > static_cast<double>(available - total)) return Refusal::pixel_columns;
    total += static_cast<Index>(k);
  }
  return std::nullopt;
}

/// The first value of the checked arrays that its field cannot hold, as the refusal's text: the
/// bin (point) columns, x first and npix last, then the pixels the counts take, in file order.
std::optional<std::string> misfit_value(const Layout& f, std::span<const std::span<const double>> columns,
                                        Grid<const double, 2> pixels) {
  const std::size_t n = columns.front().size();
  for (std::size_t j = 0; j < columns.size(); ++j) {
    const FortranEdit edit = j + 1 < columns.size() ? kRealEdit : kCountEdit;
    for (std::size_t i = 0; i < n; ++i)
      if (!fortran_fits(edit, columns[j][i]))
        return fortran_misfit(std::string(f.names[j]) + "(" + std::to_string(i + 1) + ")", columns[j][i], edit);
  }
  Index total = 0;
  for (double k : columns.back()) total += static_cast<Index>(std::llround(k));
  const Index rows = f.pixel_rows;
  for (Index p = 0; p < total; ++p) {
    const double* v = pixels.data() + p * rows;
    for (Index r = 0; r < rows; ++r) {
      const FortranEdit edit = r == 0 ? kCountEdit : kRealEdit;
      if (!fortran_fits(edit, v[r]))
        return fortran_misfit((r == 0 ? std::string("the first value") : "value " + std::to_string(r + 1)) +
                                  " of pixel " + std::to_string(p + 1),
                              v[r], edit);
    }
  }
  return std::nullopt;
}

/// The bin (point) lines, each followed by its pixel lines, then the footer. The arrays have been
/// checked to fit together and their fields.
void write_body(const Layout& f, LineSink& sink, std::string& line, std::span<const std::span<const double>> columns,
                Grid<const double, 2> pixels, std::span<const Text256> footer) {
  const std::size_t n = columns.front().size();
  const std::span<const double> npix = columns.back();
  const Index rows = f.pixel_rows;
  Index p = 0;
  for (std::size_t i = 0; i < n; ++i) {
    line.clear();
    for (std::size_t j = 0; j + 1 < columns.size(); ++j) append_fortran(line, kRealEdit, columns[j][i]);
    // The line announces the nearest integer and exactly that many pixel lines follow.
    const long long k = std::llround(npix[i]);
    append_fortran(line, kCountEdit, npix[i]);
    sink.write_line(line);
    for (const Index q = p + k; p < q; ++p) {
      const double* v = pixels.data() + p * rows;
      line.clear();
      append_fortran(line, kCountEdit, v[0]);
      for (Index r = 1; r < rows; ++r) append_fortran(line, kRealEdit, v[r]);
      sink.write_line(line);
    }
  }
  for (const Text256& text : footer) sink.write_line(text.view());
}

/// Opens the file, writes the first line and the body, closes it; any failure is the writer's error,
/// and the file of that name is then what it was before.
void write_file(const Layout& f, std::string_view file_name, const std::string& first_line,
                std::span<const std::span<const double>> columns, Grid<const double, 2> pixels,
                std::span<const Text256> footer, KRTstatus& status) {
  LineSink sink;
  if (sink.create(trim_right(file_name))) {
    std::string line;
    line.reserve(static_cast<std::size_t>(kCountEdit.width + kRealEdit.width * f.pixel_rows));
    sink.write_line(first_line);
    write_body(f, sink, line, columns, pixels, footer);
  }
  if (!sink.close()) add_errors(status, sink.failure(f.write_error, f.writer));
}

void write_slice(std::span<const double> header, std::span<const std::span<const double>> columns,
                 Grid<const double, 2> pixels, std::span<const Text256> footer, std::string_view file_name,
                 KRTstatus& status) {
  std::string first;
  for (std::size_t j = 0; j < static_cast<std::size_t>(kSliceHeaderValues); ++j)
    append_fortran(first, j < 2 ? kCountEdit : kRealEdit, header[j]);
  write_file(kSlice, file_name, first, columns, pixels, footer, status);
}

void write_cut(std::span<const std::span<const double>> columns, Grid<const double, 2> pixels,
               std::span<const Text256> footer, std::string_view file_name, KRTstatus& status) {
  std::string first;
  append_fortran(first, kCountEdit, static_cast<double>(columns.front().size()));
  write_file(kCut, file_name, first, columns, pixels, footer, status);
}

/// The refusal of a slice header that the reader would not take back as the bins written: the two
/// counts must be counts that fit their fields and make n bins; the four reals must fit theirs.
std::optional<std::string> header_misfit(std::span<const double> header, std::size_t n) {
  for (std::size_t j = 0; j < static_cast<std::size_t>(kSliceHeaderValues); ++j) {
    const FortranEdit edit = j < 2 ? kCountEdit : kRealEdit;
    const std::string item = "header(" + std::to_string(j + 1) + ")";
    if (!fortran_fits(edit, header[j])) return fortran_misfit(item, header[j], edit);
    if (j < 2 && std::round(header[j]) < 0.0) return item + " is " + real_text(header[j]) + ", which is not a count";
  }
  const double n1 = std::round(header[0]), n2 = std::round(header[1]);
  if (n1 * n2 != static_cast<double>(n))
    return "the header's counts " + real_text(n1) + " and " + real_text(n2) + " multiply to " +
           real_text(n1 * n2) + ", but the length of x is " + std::to_string(n);
  return std::nullopt;
}

}  // namespace

std::int32_t load_slice_header(std::string_view file_name, SliceHeader& header, KRTstatus& status) {
  LineSource source;
  const bool read = source.open(trim_right(file_name)) && list_read(source, header) == ReadOutcome::ok;
  source.close();
  const auto n = read ? bin_count(header) : std::nullopt;
  if (!n) {
    header[0] = 0.0;
    add_errors(status, source.failure(kSlice.header_error, kSlice.header_reader));
    return 0;
  }
  return *n;
}

void load_cut_header(std::string_view file_name, std::int32_t& n, KRTstatus& status) {
  LineSource source;
  const bool read =
      source.open(trim_right(file_name)) && list_read(source, std::span<std::int32_t>(&n, 1)) == ReadOutcome::ok;
  source.close();
  if (!read || n < 0) {
    n = 0;
    add_errors(status, source.failure(kCut.header_error, kCut.header_reader));
  }
}

SecondPass load_slice(std::string_view file_name, std::int32_t n, std::span<double> x, std::span<double> y,
                      std::span<double> c, std::span<double> e, std::span<double> npix, KRTstatus& status) {
  const std::array<std::span<double>, 5> columns{x, y, c, e, npix};
  return second_pass(kSlice, file_name, n, columns, status);
}

SecondPass load_cut(std::string_view file_name, std::int32_t n, std::span<double> x, std::span<double> y,
                    std::span<double> e, std::span<double> npix, KRTstatus& status) {
  const std::array<std::span<double>, 4> columns{x, y, e, npix};
  return second_pass(kCut, file_name, n, columns, status);
}

void KRFget_slice(std::string_view file_name, SliceHeader& header, PtrArray<double, 1>& x, PtrArray<double, 1>& y,
                  PtrArray<double, 1>& c, PtrArray<double, 1>& e, PtrArray<double, 1>& npix,
                  PtrArray<double, 2>& pixels, PlainArray<Text256, 1>& footer, KRTstatus& status) {
  const std::int32_t n = load_slice_header(file_name, header, status);
  if (failed(status)) return;
  const std::array<PtrArray<double, 1>*, 5> arrays{&x, &y, &c, &e, &npix};
  read_file(kSlice, file_name, n, arrays, pixels, footer, status);
}

void KRFget_cut(std::string_view file_name, PtrArray<double, 1>& x, PtrArray<double, 1>& y, PtrArray<double, 1>& e,
                PtrArray<double, 1>& npix, PtrArray<double, 2>& pixels, PlainArray<Text256, 1>& footer,
                KRTstatus& status) {
  std::int32_t n = 0;
  load_cut_header(file_name, n, status);
  if (failed(status)) return;
  const std::array<PtrArray<double, 1>*, 4> arrays{&x, &y, &e, &npix};
  read_file(kCut, file_name, n, arrays, pixels, footer, status);
}

void KRFput_slice(std::string_view file_name, std::span<const double> header, std::span<const double> x,
                  std::span<const double> y, std::span<const double> c, std::span<const double> e,
                  std::span<const double> npix, Grid<const double, 2> pixels, std::span<const Text256> footer,
                  KRTstatus& status) {
  if (const std::string why = KRFunresolved_name(trim_right(file_name), kNameNotTranslated); !why.empty())
    return add_refusal(kSlice, why, status);
  if (header.size() < static_cast<std::size_t>(kSliceHeaderValues))
    return add_refusal(kSlice, Refusal::short_header, status);
  if (const auto what = header_misfit(header, x.size())) return add_refusal(kSlice, *what, status);
  const std::array<std::span<const double>, 5> columns{x, y, c, e, npix};
  if (const auto why = misfit(kSlice, columns, pixels)) return add_refusal(kSlice, *why, status);
  // Only the first n values of each array are written.
  std::array<std::span<const double>, 5> used;
  for (std::size_t j = 0; j < columns.size(); ++j) used[j] = columns[j].first(x.size());
  if (const auto what = misfit_value(kSlice, used, pixels)) return add_refusal(kSlice, *what, status);
  write_slice(header, used, pixels, footer, file_name, status);
}

void KRFput_cut(std::string_view file_name, std::span<const double> x, std::span<const double> y,
                std::span<const double> e, std::span<const double> npix, Grid<const double, 2> pixels,
                std::span<const Text256> footer, KRTstatus& status) {
  if (const std::string why = KRFunresolved_name(trim_right(file_name), kNameNotTranslated); !why.empty())
    return add_refusal(kCut, why, status);
  const std::array<std::span<const double>, 4> columns{x, y, e, npix};
  if (const auto why = misfit(kCut, columns, pixels)) return add_refusal(kCut, *why, status);
  if (!fortran_fits(kCountEdit, static_cast<double>(x.size())))
    return add_refusal(kCut, fortran_misfit("the point count", static_cast<double>(x.size()), kCountEdit), status);
  std::array<std::span<const double>, 4> used;
  for (std::size_t j = 0; j < columns.size(); ++j) used[j] = columns[j].first(x.size());
  if (const auto what = misfit_value(kCut, used, pixels)) return add_refusal(kCut, *what, status);
  write_cut(used, pixels, footer, file_name, status);
}

}  // namespace vx
