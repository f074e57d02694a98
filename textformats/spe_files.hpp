// Spe files, the text files exchanged with the neighbouring analysis tools that hold a signal and its
// errors over ne energy bins for each of ndet detector columns:
//
//   the counts ndet, ne                     "(2i8)"
//   "### Phi Grid"     then ndet+1 values   (0.5, 1.5, ..., ndet+0.5 on writing; dropped on reading)
//   "### Energy Grid"  then ne+1 values     (the energy boundaries)
//   per column j:  "### S(Phi,w)" then S(:, j),  "### Errors" then ERR(:, j)
//
// Values are written 1P,8E10.3 (eight fields of ten characters a line, a section of no values one
// empty line) and read as fixed fields "(8F10.0)"; the counts are read list-directed and label lines
// are skipped by position. Failures are added to the status as errors (facility 2, code 2).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

// The messages of the spe reader and writer.
inline constexpr std::string_view kSpeHeaderError = "error reading spe file header (load_spe_header)";
inline constexpr std::string_view kSpeReadError = "Error encountered during reading the spe file. (load_spe)";
inline constexpr std::string_view kSpeWriteError = "error writing spe (KRFput_spe)";
inline constexpr std::string_view kSpeNoBoundaries = "the energy boundaries must hold at least one value (KRFput_spe)";
inline constexpr std::string_view kSpeShape = "S and ERR must have ne rows and ndet columns, ne one less than the energy boundaries (KRFput_spe)";
inline constexpr std::string_view kSpeTooLarge =
    "S and ERR are too large for an spe file: ne and ndet of at most eight digits, ne*ndet in the 32-bit "
    "range (KRFput_spe)";

/// Reads an spe file (its name blank-padded; trailing blanks are not part of it). Creates S and ERR
/// (ne rows, ndet columns) and the energy boundaries (1-by-(ne+1)) as zero-filled MATLAB-backed
/// arrays of their exact size and fills them. On an error all three are left null: what was made is
/// released.
void KRFget_spe(std::string_view file_name, PtrArray<double, 2>& s, PtrArray<double, 2>& err,
                PtrArray<double, 1>& energies, KRTstatus& status);

/// Writes an spe file, replacing any file of that name (another user's link, file, pipe or
/// device in a sticky folder that everyone may write, and a pipe that no process reads, are refused
/// instead, files/file_replacement.hpp): ne is the number
/// of energy boundaries less one, ndet the number of columns of S. Arrays that do not fit together
/// (no energy boundaries, S or ERR not of ne rows and ndet columns, counts too large for the file)
/// are refused before the file is opened, and so is a value whose three decimals round beyond the
/// largest double, which would not read back.
void KRFput_spe(std::string_view file_name, Grid<const double, 2> s, Grid<const double, 2> err,
                std::span<const double> energies, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// The reader's steps, open to tests.

/// Reads the two counts of the header line. On a failure (no such file, a read error, a file that
/// ends within its header, a negative count, counts whose arrays, ne+1 and ne*ndet elements, leave
/// the 32-bit range) adds the header error, sets both counts to 0 and returns false.
bool load_spe_header(std::int32_t& ndet, std::int32_t& ne, std::string_view file_name, KRTstatus& status);

/// The second pass: reads the whole file into S and ERR (ne rows, ndet columns) and the energy
/// boundaries (ne+1). Any failure (the file cannot be opened, its header differs from the counts
/// given, a read error, or the file ends before everything is read) adds the read error, sets ndet to
/// 0 and returns false; the arrays then hold what was read.
bool load_spe(std::int32_t& ndet, std::int32_t ne, Grid<double, 2> s, Grid<double, 2> err,
              std::span<double> energies, std::string_view file_name, KRTstatus& status);

}  // namespace vx
