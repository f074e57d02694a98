// The operations of the spectra table: the standard families, and the expansion of a compact
// spectra mapping file.
#include "gateways/class_rows.hpp"
#include "textformats/spectra_files.hpp"

namespace vx {

namespace {

/// filecreator(compact file, full file): the conversion reports on the command window; a
/// conversion that failed there also fails the call, so a script does not go on without its file.
void gateway_filecreator(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 2, status)) return;
  Text256 input, output;
  if (!KRBfileNameArgument(a, 1, input, status) || !KRBfileNameArgument(a, 2, output, status)) return;
  if (!KRFfilecreator_spectra(input.view(), output.view()))
    add_error(status, "spectra mapping file not converted, see the messages above (KRTspectra_filecreator)");
}

}  // namespace

template <>
struct Own<KRTspectra> {
  static constexpr std::array rows{row<KRTspectra, "filecreator", gateway_filecreator>()};
};

template std::span<const GatewayRow> class_rows<KRTspectra>();

}  // namespace vx
