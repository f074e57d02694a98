// A folder held from the moment a name in it is looked at: what is later looked at, made, renamed or
// removed under a name in it is found in that folder and nowhere else, whatever becomes of the
// folders on the way to it meanwhile.
#pragma once

#include <string>
#include <string_view>

namespace vx {

class HeldFolder {
 public:
  HeldFolder() = default;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder() { release(); }

  /// Holds the folder of the name (the current one when it names none) and keeps the name's last
  /// part; false, holding nothing, when that part is empty, "." or "..", or the folder cannot be
  /// held. Only a search of the folder is needed, not the right to list it.
  bool hold(std::string_view name);
  /// Lets the folder go.
  void release();
  [[nodiscard]] bool held() const { return fd_ >= 0; }
  /// The folder's descriptor, for the calls relative to a folder; -1 when none is held.
  [[nodiscard]] int descriptor() const { return fd_; }
  /// The last part of the name held.
  [[nodiscard]] const std::string& entry() const { return entry_; }
  /// Why the last hold failed, as the system said it (errno); 0 when the name had no last part to hold.
  [[nodiscard]] int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string entry_;
};

}  // namespace vx
