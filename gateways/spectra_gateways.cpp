// The operations of the spectra table: the standard families, and the expansion of a compact
// spectra mapping file.
#include <array>

#include "gateways/class_rows.hpp"
#include "gateways/readers.hpp"
#include "textformats/spectra_files.hpp"

namespace vx {

namespace {

constexpr std::string_view kFilecreator =
    "Expands the compact spectra mapping file (its layout is above) into the full file, a line per detector in "
    "ascending detector number with its spectrum; a blank full file name only checks. It prints what it finds; a "
    "mapping that fails a check writes nothing, and the call fails. Gives nothing.";

/// filecreator(compact file, full file): the conversion reports on the command window; a
/// conversion that failed there also fails the call, so a script does not go on without its file.
void filecreator(const GatewayArgs&, const Text256& input, const Text256& output, KRTstatus& status) {
  if (!KRFfilecreator_spectra(input.view(), output.view()))
    add_error(status, "spectra mapping file not converted, see the messages above (KRTspectra_filecreator)");
}

}  // namespace

template <>
struct Own<KRTspectra> {
  static constexpr std::array rows{reading<KRTspectra, "filecreator", filecreator,
                                           NameArg<1, "compact file", true>, NameArg<2, "full file", true>>()
                                       .doing(kJoined<kFilecreator, means::kSharedFolderRefusal>)};
};

template std::span<const GatewayRow> class_rows<KRTspectra>();

}  // namespace vx
