// A name followed as the system follows it, link by link, to what stands at its end, each link
// looked at in the folder it stands in: in a sticky folder that everyone may write (as /tmp is), a
// link of another user is not followed, whatever fs.protected_symlinks is set to. What stands at
// the end is held, not opened, so that what is judged is what is later opened: a link swapped in
// after the look is never followed. The text writers and the open of a NeXus file stand on it.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "files/held_folder.hpp"

namespace vx {

/// How an open of an output ended: open, failed (as the system's own open would), or refused: a name
/// in a sticky folder that everyone may write that belongs to another user, neither the caller (its
/// effective user) nor the folder's owner (a link, which is not followed; a file, which is neither
/// replaced nor written in place; a pipe or a device, which is not opened); a pipe that no process
/// reads, which an open would wait on for good; a pipe named as a NeXus file, which HDF5 cannot seek
/// in.
enum class OpenOutcome { open, failed, others_link, others_file, others_pipe, others_device, no_reader, pipe_not_nexus };

/// The outcome of an open, and for a refusal the name refused: the name given when the first link
/// or what stands at it is refused, else the link or file further down the chain, under the name
/// the links lead to it by. An open that the system refused names the file in `refused` as well,
/// with the system's reason in `error`.
struct OutputOpen {
  OpenOutcome outcome = OpenOutcome::failed;
  std::string refused;
  int error = 0;  // errno of an open the system refused; 0 otherwise

  explicit operator bool() const { return outcome == OpenOutcome::open; }
  /// What a writer says of a refusal, before its routine's name ("out.spe is a link of another user
  /// in a sticky folder that everyone may write, which is not followed"); empty when nothing was
  /// refused.
  [[nodiscard]] std::string refusal() const;
  /// What a writer says, before its routine's name and its own line, of an open that the system
  /// refused ("out.spe cannot be opened: No such device or address"); empty when it did not.
  [[nodiscard]] std::string reason() const;
  /// The message of the refusal or of the system's reason, with the routine's name, whole however
  /// long the name (see named_file); empty when there is neither.
  [[nodiscard]] std::string line(std::string_view routine) const;
};

/// The open's outcome when the system refused it with errno `error` (0: no reason known).
OutputOpen system_refused(std::string_view name, int error);

/// An open descriptor of a process, as a name stands for it (/dev/stdout, /dev/fd/N, /proc/<pid>/fd/N).
struct NamedDescriptor {
  int number = -1;
  bool own = false;  // of this process
};

class FollowedName {
 public:
  /// Where the links lead.
  enum class End {
    object,      // something stands there: held as `object()`, looked at as `status()`
    nothing,     // nothing stands there: a new name, or the name a dangling link holds
    descriptor,  // a name of a process's open descriptor (`descriptor()`), which is no name to follow
    refused,     // a link of another user in a shared folder, named by `path()`
    unfollowed,  // not followed here (a folder that cannot be held, a loop): the system's own open decides
  };

  FollowedName() = default;
  FollowedName(const FollowedName&) = delete;
  FollowedName& operator=(const FollowedName&) = delete;
  ~FollowedName() { release(); }

  /// Follows the name through its links, as many steps as the system itself takes.
  End follow(std::string_view name);
  /// Lets the folder and what stands at the end go.
  void release();

  /// The name reached: the name given, or the one the links lead to (relative to the folder of each).
  [[nodiscard]] const std::string& path() const { return path_; }
  /// The folder of the end, held, and the end's last part in it (`End::object`, `End::nothing`).
  [[nodiscard]] const HeldFolder& folder() const { return folder_; }
  /// A descriptor of what stands at the end (O_PATH: it opens nothing); -1 when nothing is held.
  [[nodiscard]] int object() const { return object_; }
  /// What stands at the end, as looked at through `object()`.
  [[nodiscard]] const struct stat& status() const { return status_; }
  [[nodiscard]] NamedDescriptor descriptor() const { return descriptor_; }
  /// Why the walk ended `End::unfollowed`, as the system's own open of the name fails there (errno:
  /// a folder on the way that is missing or cannot be searched, a last part too long, too many
  /// links); 0 when the system may yet open it (a name with no last part, ".", "..").
  [[nodiscard]] int error() const { return error_; }
  /// Whether the folder of the end is sticky and everyone may write it.
  [[nodiscard]] bool in_shared_folder() const;
  /// Whether what stands at the end is another user's in a sticky folder that everyone may write.
  [[nodiscard]] bool others_in_shared_folder() const;
  /// The refusal of what stands at the end when it is another user's in a shared folder and the
  /// open would create or empty it (as fs.protected_regular and fs.protected_fifos refuse such an
  /// open); `OpenOutcome::open` when there is none.
  [[nodiscard]] OpenOutcome refusal_of_others() const;

  /// Opens what stands at the end, that very file, with the flags (no O_CREAT); never waits in the
  /// open (a pipe with no reader fails with ENXIO). -1 with errno set when it does not open.
  [[nodiscard]] int reopen(int flags) const;
  /// A name under which any process of this one opens exactly what stands at the end
  /// ("/proc/self/fd/N"); empty when the system gives none.
  [[nodiscard]] std::string reopening_name() const;

 private:
  HeldFolder folder_;
  int object_ = -1;
  struct stat status_ {};
  std::string path_;
  NamedDescriptor descriptor_;
  int error_ = 0;
};

/// The name under which this process opens anew the file of its descriptor: "/proc/self/fd/N".
std::string descriptor_name(int fd);

/// An open that never waits in the open itself (a pipe that no process reads fails with ENXIO); the
/// descriptor then blocks as usual unless the flags hold O_NONBLOCK. -1 with errno set on failure.
int open_without_waiting(int folder, const char* name, int flags, mode_t mode = 0);

}  // namespace vx
