// The operations of KRTfileio: the NeXus file object that every read and write takes.
#include <array>
#include <string>

#include "files/fileio.hpp"
#include "gateways/class_rows.hpp"

namespace vx {

namespace {

constexpr std::string_view kHoldsName = "a character array";
constexpr std::string_view kHoldsModeNumber = "a double or int32 number";
constexpr std::string_view kColon = ": ";

constexpr std::array kFileDoc{ArgumentDoc{1, "file", kAnObjectOf<KRTfileio>}};
constexpr std::array kOpenDocs{kFileDoc[0], ArgumentDoc{2, "file name", kHoldsName},
                               ArgumentDoc{3, "mode", kJoined<kHoldsModeNumber, kColon, kFileModesText>}};

void fileio_open(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status)) return;
  KRTfileio file;
  KRBgetObjectFromBinding(a.arg(1), file, status);
  // A name that is not text or a mode that is not a number is refused rather than left undefined.
  if (!mxIsChar(a.arg(2))) {
    add_error(status, "file name must be " + std::string(kHoldsName) + " (KRTfileio_open)", kFacFiles);
    return;
  }
  if (!mxIsDouble(a.arg(3)) && !mxIsInt32(a.arg(3))) {
    add_error(status, "file mode must be " + std::string(kHoldsModeNumber) + " (KRTfileio_open)", kFacFiles);
    return;
  }
  // Read longer than the name field, so that the file layer refuses a name it cannot hold.
  FixedText<1024> name;
  std::int32_t mode = 0;
  KRBgetFromBinding_c0(a.arg(2), " ", 1, 0, name, status);
  KRBgetFromBinding_i0(a.arg(3), " ", 1, 0, mode, status);
  if (failed(status)) return;
  KRFfile_open(file, name.trimmed(), mode, status);
  KRBsendObjectToBinding(a.plhs[0], a.arg(1), file, status);
}

void fileio_close(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status)) return;
  KRTfileio file;
  KRBgetObjectFromBinding(a.arg(1), file, status);
  KRFfile_close(file, status);
  KRBsendObjectToBinding(a.plhs[0], a.arg(1), file, status);
}

}  // namespace

template <>
struct Own<KRTfileio> {
  static constexpr std::array rows{row<KRTfileio, "open", fileio_open, kOpenDocs>(),
                                   row<KRTfileio, "close", fileio_close, kFileDoc>()};
};

template std::span<const GatewayRow> class_rows<KRTfileio>();

}  // namespace vx
