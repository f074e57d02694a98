// Spectra mapping files: which spectrum each detector element feeds. A compact file describes runs
// of detectors in a few integers per line; the conversion expands it into the full file, one line
// per detector in ascending detector number, and checks the mapping on the way. It reports on the
// command window only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vx {

/// At most this many (detector, spectrum) entries per file.
inline constexpr std::int32_t kMaxSpectraEntries = 1200000;

/// The compact file in words, for the help of the class that converts it.
inline constexpr std::array<std::string_view, 5> kCompactSpectraRules{
    "A line for each run of detectors, of up to seven integers n d s m r dd ds: n detectors from detector d on (a "
    "negative n numbers them downwards) feed the spectra from s on, m detectors to a spectrum (a negative m numbers "
    "the spectra downwards; the last spectrum takes what is left), and the whole is repeated r times, the detector "
    "numbers shifted by dd and the spectrum numbers by ds each time.",
    "A line holds 2 (d s), 3 (n d s), 4 (n d s m), 6 (n d s r dd ds) or 7 integers; those it leaves out are n = 1, "
    "m = 1, r = 1, dd = ds = 0.",
    "A d or an s of -1 goes on from the line before: just past its highest detector or spectrum (just below its "
    "lowest when that line's shift is negative).",
    "Blank lines, and lines whose first character other than a blank is \"!\", are skipped. Each detector feeds one "
    "spectrum only; a spectrum may take several.",
    "The full file holds the line NDET :, the number of detectors, the line DETECTOR      SPECTRUM, then a line per "
    "detector in ascending detector number with its spectrum.",
};
/// A compact file as a user writes one: the help prints it, and the tests convert it.
inline constexpr std::string_view kCompactSpectraExampleCaption =
    "detectors 1 to 12 four to a spectrum (spectra 1 to 3), then detectors 13 to 18 on spectra 4 to 9";
inline constexpr std::string_view kCompactSpectraExample =
    "! twelve detectors four to a spectrum, then six one to one\n"
    "12 1 1 4\n"
    "6 -1 -1\n";

/// Expands the compact file into the full one (a blank output name only reads and checks). Every
/// problem is printed; true when the mapping was read and passed its checks (warnings and the
/// not-1:1 note do not fail) and, with an output name, the file was written; a number that its
/// field of the file cannot hold is refused before the file is opened.
bool KRFfilecreator_spectra(std::string_view input_name, std::string_view output_name);

}  // namespace vx
