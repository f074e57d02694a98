// The operations of KRTfileio: the NeXus file object that every read and write takes.
#include <array>
#include <string>

#include "files/fileio.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/meanings.hpp"
#include "gateways/readers.hpp"

namespace vx {

namespace {

constexpr std::string_view kColon = ": ";
// The pieces are joined as they stand, so each one carries its own spaces and punctuation; the
// colon here brings the space before the list of modes.
constexpr std::string_view kHoldsMode = kJoined<kHoldsInteger, kColon, kFileModesText>;

constexpr std::string_view kOpenHead =
    "Opens the NeXus file in the mode; a name \"path:::file\" is looked for in the directories of that search path "
    "(help KRTpath), for writing in modes 2 and 4. Gives the file object that each read and write of an object "
    "takes until close; a file that does not open fails the call. In a sticky folder that everyone may write (as "
    "/tmp is), a link of another user, neither the caller nor the folder's owner, is not followed in any mode, and "
    "a create (mode 4) does not open a file, a pipe or a device of another user there: the call fails, naming it, "
    "and leaves it as it is; in modes 1 to 3 another user's file opens as the system lets it.";
constexpr std::string_view kOpenPipe = " A pipe, which cannot hold a NeXus file, fails the call at once in every mode.";
constexpr std::string_view kOpen = kJoined<kOpenHead, means::kSharedFolderJudged, kOpenPipe>;
constexpr std::string_view kCloseHead =
    "Closes the file. Gives the file object, which then names no open file. A write that succeeded has put its "
    "object in the file already, whether the file is then closed or left open. A file in which a write ran out of "
    "room takes no more reads or writes, and its close fails, naming the file, though it is closed all the same. "
    "A file whose object was lost stays open";
constexpr std::string_view kCloseLetGo =
    "closes every open file with all that was written to it. A file object kept over such a clear names no file, "
    "even once other files are open: a read, a write or a close through it fails.";
// The head stops in mid-sentence at "stays open" and the tail starts in lower case with a verb, so
// the middle piece has to link the two. Changing one of the three means reading the joined
// sentence again.
constexpr std::string_view kClose = kJoined<kCloseHead, means::kUntilLetGo, kCloseLetGo>;

using File = TemplateObjectArg<KRTfileio, 1, "file">;
/// The name is read whole, so that the file layer refuses a name it cannot hold rather than open
/// the file its first characters name.
using FileName = WholeTextArg<2, "file name">;
using Mode = IntegerArg<3, "mode", kHoldsMode>;

// Argument 1 plays two parts: it is read into the file object that the open works on, and it is
// passed again as the template when that object is sent back.
void fileio_open(const GatewayArgs& a, KRTfileio& file, const std::string& name, std::int32_t mode,
                 KRTstatus& status) {
  // Blanks at the end of the name are dropped, so "run.nxs  " opens "run.nxs"; those in front are
  // kept.
  KRFfile_open(file, trim_right(name), mode, status);
  // Reached whatever the open reported: there is no test in between, and the status carries a
  // failure on to the sender.
  KRBsendObjectToBinding(a.plhs[0], a.arg(1), file, status);
}

void fileio_close(const GatewayArgs& a, KRTfileio& file, KRTstatus& status) {
  // The close comes before the send, so the object that goes back holds the state after closing
  // and not the one the caller passed in.
  KRFfile_close(file, status);
  KRBsendObjectToBinding(a.plhs[0], a.arg(1), file, status);
}

}  // namespace

template <>
struct Own<KRTfileio> {
  // The readers stand in the order of the body's parameters between the gateway arguments and the
  // status, so a parameter added to fileio_open needs its reader at the same place here.
  static constexpr std::array rows{reading<KRTfileio, "open", fileio_open, File, FileName, Mode>().doing(kOpen),
                                   reading<KRTfileio, "close", fileio_close, File>().doing(kClose)};
};

template std::span<const GatewayRow> class_rows<KRTfileio>();

}  // namespace vx
