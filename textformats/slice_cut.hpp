// Slice and cut files, the text files exchanged with the neighbouring analysis tools: a header (a
// slice's six numbers, a cut's point count), then per bin or point one line followed by the lines of
// its pixels, then free footer text to the end of the file.
//
// The readers make two passes (the header, then the whole file), collect the pixels and the footer
// lines in growing buffers and then create every output once at its exact size: the real arrays as
// MATLAB-backed arrays (1-by-n rows and a rows-by-pixels matrix), so that a gateway hands them over
// without a copy; the footer as a plain list. Failures are added to the status as errors.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/array.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

/// A slice header: two counts whose product is the number of bins, then four reals carried through.
using SliceHeader = std::array<double, 6>;

inline constexpr Index kSliceHeaderValues = 6;
inline constexpr Index kSlicePixelRows = 7;  // values per pixel line of a slice
inline constexpr Index kCutPixelRows = 6;    // of a cut

/// Reads a slice file (its name blank-padded; trailing blanks are not part of it). Creates x, y, c,
/// e, npix (1-by-n, n the product of the header's counts), the pixel matrix (7 rows, one column per
/// pixel line in file order) and the footer (one element per line after the last pixel line, cut or
/// padded to 256 characters; one blank element when there is none). On an error no output array is
/// left: the ones already made are released.
void KRFget_slice(std::string_view file_name, SliceHeader& header, PtrArray<double, 1>& x, PtrArray<double, 1>& y,
                  PtrArray<double, 1>& c, PtrArray<double, 1>& e, PtrArray<double, 1>& npix,
                  PtrArray<double, 2>& pixels, PlainArray<Text256, 1>& footer, KRTstatus& status);

/// Reads a cut file: x, y, e, npix (1-by-n, n the point count of its first line), the pixel matrix
/// of 6 rows and the footer, as `KRFget_slice`.
void KRFget_cut(std::string_view file_name, PtrArray<double, 1>& x, PtrArray<double, 1>& y, PtrArray<double, 1>& e,
                PtrArray<double, 1>& npix, PtrArray<double, 2>& pixels, PlainArray<Text256, 1>& footer,
                KRTstatus& status);

/// Writes a slice file, replacing any file of that name (another user's link, file, pipe or
/// device in a sticky folder that everyone may write, and a pipe that no process reads, are refused
/// instead, files/file_replacement.hpp): the first six
/// header values, one bin per element of x, after each bin the next npix (nearest integer) columns
/// of the pixel matrix, then each footer element as a line of its full 256 characters. Arrays that
/// do not fit together (header of fewer than six values, y, c, e or npix shorter than x, a pixel
/// count that is not finite or whose nearest integer is negative, a pixel matrix not of 7 rows or
/// with fewer columns than the counts add up to) are refused before the file is opened, and so is a
/// file that would not read back as written: header counts that are negative or do not make as many
/// bins as x holds, and any value that its field cannot hold (a count or a pixel's first value
/// whose nearest integer needs more than 8 characters, NaN or an infinity there, a real that rounds
/// beyond the largest double). A pixel matrix without elements stands for "no pixels" whatever its
/// shape.
void KRFput_slice(std::string_view file_name, std::span<const double> header, std::span<const double> x,
                  std::span<const double> y, std::span<const double> c, std::span<const double> e,
                  std::span<const double> npix, Grid<const double, 2> pixels, std::span<const Text256> footer,
                  KRTstatus& status);

/// Writes a cut file: the point count, per point x, y, e and npix followed by its pixel columns
/// (6 rows), then the footer; refusals as `KRFput_slice`.
void KRFput_cut(std::string_view file_name, std::span<const double> x, std::span<const double> y,
                std::span<const double> e, std::span<const double> npix, Grid<const double, 2> pixels,
                std::span<const Text256> footer, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// The readers' steps, open to tests.

/// Reads the six header numbers. Returns the number of bins; on a failure (no such file, a read
/// error, a file that ends within its header, counts that are negative, not finite or whose product
/// leaves the 32-bit range) adds the header error, sets header[0] to 0 and returns 0.
std::int32_t load_slice_header(std::string_view file_name, SliceHeader& header, KRTstatus& status);
/// Reads the point count; on a failure (as above, or a negative count) adds the header error and
/// sets n to 0.
void load_cut_header(std::string_view file_name, std::int32_t& n, KRTstatus& status);

/// What a second pass collected: the pixel buffer (rows by capacity, the first `pixel_count`
/// columns in use) and the footer buffer (the first `footer_count` lines in use). A failed pass has
/// -1 in both counts.
struct SecondPass {
  PlainArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  std::int32_t pixel_count = -1;
  std::int32_t footer_count = -1;
  /// After a failure, the reader's errors: what the system refused of the file, with why, then the
  /// reader's own line.
  std::vector<std::string> failure;
};

/// The second pass over a slice file of n bins: fills x, y, c, e and npix (each of n elements) and
/// collects pixels and footer lines. A failure to read adds no message (the counts say it); only a
/// buffer that cannot be allocated adds the memory module's error.
SecondPass load_slice(std::string_view file_name, std::int32_t n, std::span<double> x, std::span<double> y,
                      std::span<double> c, std::span<double> e, std::span<double> npix, KRTstatus& status);
/// The same over a cut file of n points.
SecondPass load_cut(std::string_view file_name, std::int32_t n, std::span<double> x, std::span<double> y,
                    std::span<double> e, std::span<double> npix, KRTstatus& status);

}  // namespace vx
