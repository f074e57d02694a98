// A file written from its first byte to its last under a name, so that a write that fails never
// costs the file that stood at that name: the text writers of the library open their output here.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "files/file_identity.hpp"
#include "files/followed_name.hpp"

namespace vx {

/// The output of one writer. A plain file, or a name where nothing stands, is written as a new file
/// in the same folder, under a name no one can foresee that is made only when no file has it and
/// that only its owner may open, and renamed into the name's place once everything reached it; on
/// any failure the new file goes and the name holds what it held before. A file that replaces an old
/// one takes its owner and group, and once it is whole its permissions; a new one ends with what a
/// plain creation gives (the umask applies). A symbolic link, or a chain of them, is followed to the
/// name it ends at, and the file there (or, for a dangling link, a new one at that name) is replaced
/// so in its own folder: the links stay as they were. In a sticky folder that everyone may write, a
/// link, a file, a pipe or a device of another user is refused (`OpenOutcome`), as the system
/// refuses them with fs.protected_symlinks, fs.protected_regular and fs.protected_fifos set,
/// whatever they are set to: links are read and files opened here, where those settings never
/// apply. Everything made, renamed or removed is found in the folder held since the open, whatever
/// becomes of the folders on the way to it, and what is written in place is the very file looked at.
///
/// Written in place, as a plain open for writing would: a device, a pipe or a folder, whose place
/// is not a file's to take (a pipe only when a process reads it: the open never waits for one); a
/// file this process may not write, which the open then refuses; a file
/// whose owner and group the new file cannot take, and a file in a folder where no file can be
/// made, which could not be replaced otherwise. A name of a process's open descriptor (/dev/stdout,
/// /dev/fd/N, /proc/<pid>/fd/N) is written where that descriptor writes: this process's own
/// through a duplicate, which shares its offset and append flag; another's through an open that
/// appends. Nothing is then made, renamed or removed beside it. Another hard link to an old file
/// keeps the old contents.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  /// What is not finished is discarded.
  ~FileReplacement() { discard(); }

  /// Opens the output for `name`, for writing only or, with `readable`, for reading as well; false
  /// when it cannot be made or is refused (nothing is then left behind).
  OutputOpen open(std::string_view name, bool readable = false);
  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  /// Whether the output is a new file beside the name (false: the named file itself, or none open).
  [[nodiscard]] bool beside() const { return !temporary_.empty(); }
  /// The descriptor of the open output, -1 when none is open.
  [[nodiscard]] int descriptor() const { return fd_; }
  /// What the system refused since the last open began, with its reason, as a writer says it before
  /// its routine's name and its own line ("out.spe cannot be written: Broken pipe"): the open, a
  /// write or the close; empty when it refused nothing (or the name itself was refused).
  [[nodiscard]] const std::string& failure() const { return failure_; }

  /// Writes every byte; false, and every later write and the finish fail, when one does not go. A
  /// pipe whose reader has gone fails the write and never raises SIGPIPE.
  bool write(std::string_view bytes);
  /// Closes the output and puts it at its name: true when every write and the close succeeded and
  /// the file stands at its name; otherwise as `discard`.
  bool finish();
  /// Closes the output; a new file is removed and the name holds what it held before the open.
  void discard();

 private:
  OutputOpen open_named(const std::string& given, bool readable);
  bool open_beside(bool readable, mode_t mode);
  bool open_in_place(const std::string& name, bool readable);
  bool open_held_in_place(bool readable);
  OutputOpen open_pipe();
  bool open_duplicate(int descriptor);
  bool open_appending(const std::string& name, bool readable);
  void remove_temporary();
  /// Every later write and the finish fail; the first failure's reason is kept. False.
  bool fail_writing(int error);

  int fd_ = -1;
  bool failed_ = false;
  FollowedName target_;    // the name the output is put at, links followed: its folder, while a new file is made
  std::string temporary_;  // the new file's name in that folder; empty when written in place
  mode_t mode_ = 0;        // of the new file once it is whole
  FileIdentity made_;      // the new file, so that only it is ever removed
  std::string name_;       // as given to the open
  int error_ = 0;          // errno of the open's last failed call
  std::string failure_;    // see failure()
};

}  // namespace vx
