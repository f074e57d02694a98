// The operations of the spectra table: the standard families, and the expansion of a compact
// spectra mapping file.
#include <array>

#include "gateways/class_rows.hpp"
#include "textformats/spectra_files.hpp"

namespace vx {

namespace {

constexpr std::array kFilecreatorDocs{ArgumentDoc{1, "compact file", kHoldsText},
                                      ArgumentDoc{2, "full file", kHoldsText}};

/// filecreator(compact file, full file): the conversion reports on the command window; a
/// conversion that failed there also fails the call, so a script does not go on without its file.
void gateway_filecreator(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 2, status)) return;
  Text256 input, output;
  if (!KRBfileNameArgument(a, 1, input, status, true, kFilecreatorDocs[0].role) ||
      !KRBfileNameArgument(a, 2, output, status, true, kFilecreatorDocs[1].role))
    return;
  if (!KRFfilecreator_spectra(input.view(), output.view()))
    add_error(status, "spectra mapping file not converted, see the messages above (KRTspectra_filecreator)");
}

}  // namespace

template <>
struct Own<KRTspectra> {
  static constexpr std::array rows{row<KRTspectra, "filecreator", gateway_filecreator, kFilecreatorDocs>()};
};

template std::span<const GatewayRow> class_rows<KRTspectra>();

}  // namespace vx
