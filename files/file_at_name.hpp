// The file that stands at a name, to be removed later by that name: the folder it stands in is held
// from the start, so that what is removed is found there and nowhere else, whatever becomes of the
// folders on the way to it meanwhile, and only when it is a file that stood at the name before.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "files/file_identity.hpp"
#include "files/held_folder.hpp"

namespace vx {

class FileAtName {
 public:
  FileAtName() = default;
  FileAtName(const FileAtName&) = delete;
  FileAtName& operator=(const FileAtName&) = delete;
  ~FileAtName() { release(); }

  /// Holds the folder of the name and records what stands at the name now (a link itself, not what
  /// it names); false, holding nothing, when the folder cannot be held.
  bool hold(std::string_view name);
  /// Records the file as well when it stands at the name now: one made there, say.
  void also_if_there(const FileIdentity& file);
  /// Removes what stands at the name in the held folder when it is one of the files recorded and a
  /// plain file or a link to one (a device or a pipe stays); true when removed. The folder is let go.
  bool remove_file();
  /// Lets the folder go; nothing is removed afterwards.
  void release();

 private:
  /// What stands at the name in the held folder, links not followed; false when nothing does.
  [[nodiscard]] bool standing(FileIdentity& file) const;
  [[nodiscard]] bool recorded(const FileIdentity& file) const;

  HeldFolder folder_;  // and the name's last part in it
  std::array<FileIdentity, 2> recorded_{};
  std::size_t count_ = 0;
};

}  // namespace vx
