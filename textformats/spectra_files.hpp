// Spectra mapping files: which spectrum each detector element feeds. A compact file describes runs
// of detectors in a few integers per line; the conversion expands it into the full file, one line
// per detector in ascending detector number, and checks the mapping on the way. It reports on the
// command window only.
#pragma once

#include <cstdint>
#include <string_view>

namespace vx {

/// At most this many (detector, spectrum) entries per file.
inline constexpr std::int32_t kMaxSpectraEntries = 1200000;

/// Expands the compact file into the full one (a blank output name only reads and checks). Every
/// problem is printed; true when the mapping was read and passed its checks (warnings and the
/// not-1:1 note do not fail) and, with an output name, the file was written; a number that its
/// field of the file cannot hold is refused before the file is opened.
bool KRFfilecreator_spectra(std::string_view input_name, std::string_view output_name);

}  // namespace vx
