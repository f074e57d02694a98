// The operations of detectors: the standard families, and the conversion of a detector definition
// file into DETECTOR.DAT files and, with one output, a detector.
#include <array>

#include "gateways/class_rows.hpp"
#include "instrument/detector_builders.hpp"

namespace vx {

namespace {

/// Which output is asked for decides whether the template is read.
constexpr std::string_view kWithOneOutput = " (read only when one output is asked for)";
constexpr std::array kFilecreatorDocs{
    ArgumentDoc{1, "data file", kHoldsText},
    ArgumentDoc{2, "calibration file", kHoldsText},
    ArgumentDoc{3, "output data file", kHoldsText},
    ArgumentDoc{4, "full DETECTOR.DAT file", kHoldsText},
    ArgumentDoc{5, "short DETECTOR.DAT file", kHoldsText},
    ArgumentDoc{6, "template", kJoined<kAnObjectOf<KRTdetector>, kWithOneOutput>},
};

/// filecreator(data, calibration, output data, full DETECTOR.DAT, short DETECTOR.DAT, template):
/// the named files are written; with one output the detector made from the file goes back in the
/// template's class, and after an error an unchanged duplicate of the template.
void gateway_filecreator(const GatewayArgs& a, KRTstatus& status) {
  constexpr int kTemplate = 6;
  const bool one_output = a.nlhs == 1;
  if (!KRBcheckArguments(a, one_output ? kTemplate : kTemplate - 1, status)) return;
  std::array<Text256, 5> names;
  for (int k = 0; k < 5; ++k)
    if (!KRBfileNameArgument(a, k + 1, names[static_cast<std::size_t>(k)], status, true,
                             kFilecreatorDocs[static_cast<std::size_t>(k)].role))
      return;
  const DetectorFileNames files{.data = names[0].trimmed(),
                                .calibration = names[1].trimmed(),
                                .output_data = names[2].trimmed(),
                                .full_format = names[3].trimmed(),
                                .short_format = names[4].trimmed()};
  if (!one_output) return KRFfilecreator_detector(files, status);

  if (!KRBobjectOperand(a, kTemplate, KRTdetector::class_name, status, kFilecreatorDocs[kTemplate - 1].role)) return;
  KRTdetector detector;
  KRBgetObjectFromBinding(a.arg(kTemplate), detector, status);
  if (!failed(status)) {
    KRFfilecreator_detector(files, status, &detector);
    send_result(a, detector, status, kTemplate);
  }
  KRFdestroy(detector, status);
}

}  // namespace

template <>
struct Own<KRTdetector> {
  static constexpr std::array rows{row<KRTdetector, "filecreator", gateway_filecreator, kFilecreatorDocs>()};
};

template std::span<const GatewayRow> class_rows<KRTdetector>();

}  // namespace vx
