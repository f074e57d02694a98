// Placeholder until the routines are written.
#include "textformats/spectra_files.hpp"

namespace vx {

bool KRFfilecreator_spectra(std::string_view, std::string_view) { return false; }

}  // namespace vx
