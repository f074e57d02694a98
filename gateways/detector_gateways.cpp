// The operations of detectors: the standard families, and the conversion of a detector definition
// file into DETECTOR.DAT files and, with one output, a detector.
#include <array>

#include "gateways/class_rows.hpp"
#include "gateways/readers.hpp"
#include "instrument/detector_builders.hpp"

namespace vx {

namespace {

/// Which output is asked for decides whether the template is read.
constexpr std::string_view kWithOneOutput = " (read only when one output is asked for)";
constexpr std::string_view kHoldsTemplate = kJoined<kAnObjectOf<KRTdetector>, kWithOneOutput>;

/// The detector made from the file goes back in the template's class when one output is asked for;
/// the template then holds one detector, which the conversion starts from.
struct DetectorTemplate {
  static constexpr int arg = 6;
  static constexpr bool optional = true;
  static constexpr bool is_template = true;
  static constexpr std::array docs{ArgumentDoc{6, kTemplateRole, kHoldsTemplate}};
  using Reader = ObjectArg<KRTdetector, 6, "template", kHoldsTemplate>;
  Reader reader;
  KRTdetector* value = nullptr;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (a.nlhs != 1) return true;
    if (!KRBcheckArguments(a, arg, status) || !reader.read(a, status)) return false;
    value = &reader.value;
    return true;
  }
  void release(KRTstatus& status) { reader.release(status); }
};

constexpr std::string_view kFilecreator =
    "Reads the detector definition file (its layout is above) and writes the files named, each left blank when not "
    "wanted: the output data file, a copy of the lines read; the full DETECTOR.DAT (19 columns) and the short one (6 "
    "columns), a row per detector in ascending detector number. With one output it gives the detector made from the "
    "file, its arrays in ascending detector number, and needs the template; a file that fails prints why, and the "
    "call fails.";

/// filecreator(data, calibration, output data, full DETECTOR.DAT, short DETECTOR.DAT, template):
/// the named files are written (an empty name for one not asked for); with one output the detector
/// made from the file goes back in the template's class, and after an error an unchanged duplicate
/// of the template.
void filecreator(const GatewayArgs& a, const Text256& data, const Text256& calibration, const Text256& output_data,
                 const Text256& full_format, const Text256& short_format, KRTdetector* detector, KRTstatus& status) {
  const DetectorFileNames files{.data = data.trimmed(),
                                .calibration = calibration.trimmed(),
                                .output_data = output_data.trimmed(),
                                .full_format = full_format.trimmed(),
                                .short_format = short_format.trimmed()};
  if (detector == nullptr) return KRFfilecreator_detector(files, status);
  KRFfilecreator_detector(files, status, detector);
  send_result(a, *detector, status, DetectorTemplate::arg);
}

}  // namespace

template <>
struct Own<KRTdetector> {
  static constexpr std::array rows{
      reading<KRTdetector, "filecreator", filecreator, NameArg<1, "data file", true>,
              NameArg<2, "calibration file", true>, NameArg<3, "output data file", true>,
              NameArg<4, "full DETECTOR.DAT file", true>, NameArg<5, "short DETECTOR.DAT file", true>,
              DetectorTemplate>()
          .doing(kJoined<kFilecreator, means::kSharedFolderRefusal>)};
};

template std::span<const GatewayRow> class_rows<KRTdetector>();

}  // namespace vx
