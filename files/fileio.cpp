#include "files/fileio.hpp"

#include <fcntl.h>
#include <napi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/let_go.hpp"
#include "files/file_identity.hpp"
#include "files/file_table.hpp"
#include "files/followed_name.hpp"
#include "files/hdf5_layout.hpp"
#include "files/hdf5_quiet.hpp"
#include "files/nexus_item.hpp"
#include "files/search_paths.hpp"

namespace vx {

namespace {

// Texts are stored and read with their blanks: the library would otherwise strip them on reading.
constexpr int kKeepBlanks = NXACC_NOSTRIP;

/// The NeXus access of a mode; false for a mode that has none here (with the reason).
bool access_of(std::int32_t mode, NXaccess& access, std::string& reason) {
  switch (mode) {
    case kFileRead: access = NXACC_READ; return true;
    case kFileReadWrite:
    case kFileReadWriteOld: access = NXACC_RDWR; return true;
    case kFileCreate: access = NXACC_CREATE5; return true;  // new files are HDF5 NeXus files
    case kFileCreateXml:
      reason = "XML NeXus files (mode 8) cannot be made: the NeXus library has no XML support";
      return false;
    default:
      reason = "invalid file mode " + std::to_string(mode);
      return false;
  }
}

/// The name that NeXus is handed for the file it opens, and the caller's name of that file, which
/// its reports say in its place; empty outside an open.
struct Handed {
  std::string handed, shown;
};
Handed& handed_now() {
  static Handed h;
  return h;
}

/// NeXus's own reports of what failed reach the console as every other line does (its default writes
/// them to the process's error output, past the host's window and evalc).
void nexus_report(void* /*data*/, char* text) {
  const Handed& h = handed_now();
  std::string line(text);
  if (!h.handed.empty())
    for (std::size_t at = 0; (at = line.find(h.handed, at)) != std::string::npos; at += h.shown.size())
      line.replace(at, h.handed.size(), h.shown);
  KRBprintLine(line);
}
void route_nexus_reports() {
  static const bool routed = (NXMSetError(nullptr, nexus_report), true);
  (void)routed;
}

/// The file a NeXus open hands to the library: the name followed here link by link, as the text
/// writers follow theirs, and what stands at its end held, so that HDF5 opens that very file through
/// the name of its descriptor, never a link swapped in since. A file that a create makes is made
/// here, in the folder held. A file to read is looked at once, through a descriptor that opens
/// nothing and so never waits: a pipe is told from it, never opened. Missing files, and names where
/// the system makes no file, are not offered to the library, which keeps memory of every open that
/// fails: the system's reason is said instead.
class NexusTarget {
 public:
  NexusTarget() = default;
  NexusTarget(const NexusTarget&) = delete;
  NexusTarget& operator=(const NexusTarget&) = delete;
  ~NexusTarget() { release(); }

  /// Open when `handed()` may be given to the library; failed, with the system's reason, for a file
  /// to read that is not there.
  OutputOpen judge(const std::string& name, bool create);
  /// The name to hand the library.
  [[nodiscard]] const std::string& handed() const { return handed_; }
  /// After an open that failed: the file made here is removed, while it is still at its name.
  void remove_made();
  void release();

 private:
  /// A name not followed here, to read: what stands at it held as the system's own open reaches it.
  OutputOpen hold_as_given(const std::string& name);

  FollowedName walk_;
  int held_ = -1;  // what a name not followed here reaches (O_PATH)
  int made_ = -1;  // the file a create made, held until the library has opened it
  FileIdentity made_identity_;
  std::string handed_;
};

OutputOpen NexusTarget::judge(const std::string& name, bool create) {
  release();
  const auto open_as_given = [&] {
    handed_ = name;
    return create ? OutputOpen{OpenOutcome::open, {}} : hold_as_given(name);
  };
  // A name taken by another between the look and the make is looked at again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    switch (walk_.follow(name)) {
      case FollowedName::End::unfollowed:
        // The system creates no file where it follows the name no further (a folder missing, or
        // one that cannot be searched, on the way; a last part too long; too many links).
        if (create && walk_.error() != 0) return system_refused(name, walk_.error());
        return open_as_given();
      // What a descriptor's name stands for is held as the system's own open reaches it, in every
      // mode: a pipe there is told as any pipe is.
      case FollowedName::End::descriptor: return hold_as_given(name);
      case FollowedName::End::refused: return {OpenOutcome::others_link, walk_.path()};
      case FollowedName::End::nothing: {
        if (!create) return system_refused(walk_.path(), ENOENT);
        const HeldFolder& folder = walk_.folder();
        made_ = ::openat(folder.descriptor(), folder.entry().c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        const int error = errno;
        if (made_ < 0 && error == EEXIST) continue;
        // A folder that takes no new file.
        if (made_ < 0) return system_refused(walk_.path(), error);
        const std::optional<FileIdentity> made = FileIdentity::of_descriptor(made_);
        if (!made) return {};
        made_identity_ = *made;
        handed_ = descriptor_name(made_);
        return {OpenOutcome::open, {}};
      }
      case FollowedName::End::object: break;
    }
    if (const OpenOutcome refused = walk_.refusal_of_others(); create && refused != OpenOutcome::open)
      return {refused, walk_.path()};
    if (S_ISFIFO(walk_.status().st_mode)) return {OpenOutcome::pipe_not_nexus, walk_.path()};
    handed_ = walk_.reopening_name();
    if (handed_.empty()) handed_ = walk_.path();  // no procfs: the name the links lead to
    return {OpenOutcome::open, {}};
  }
  return {};
}

OutputOpen NexusTarget::hold_as_given(const std::string& name) {
  held_ = ::open(name.c_str(), O_PATH | O_CLOEXEC);
  struct stat there {};
  if (held_ < 0 || ::fstat(held_, &there) != 0) return system_refused(name, errno);
  if (S_ISFIFO(there.st_mode)) return {OpenOutcome::pipe_not_nexus, name};
  handed_ = descriptor_name(held_);
  return {OpenOutcome::open, {}};
}

void NexusTarget::remove_made() {
  if (made_ >= 0) remove_if_still(walk_.folder().descriptor(), walk_.folder().entry(), made_identity_);
}

void NexusTarget::release() {
  if (made_ >= 0) ::close(made_);
  if (held_ >= 0) ::close(held_);
  made_ = held_ = -1;
  handed_.clear();
  walk_.release();
}

/// For as long as it lives, NeXus's reports say the caller's name where it was handed another.
class HandedAs {
 public:
  HandedAs(const std::string& handed, const std::string& shown) { handed_now() = {handed, shown}; }
  ~HandedAs() { handed_now() = {}; }
  HandedAs(const HandedAs&) = delete;
  HandedAs& operator=(const HandedAs&) = delete;
};

}  // namespace

void KRBfileStatus(std::int32_t result, std::string_view text, KRTstatus& status) {
  if (result == NX_ERROR) KRFstatus_add(status, kFacFiles, kError, 2, text);
}

void KRFfile_open(KRTfileio& file, std::string_view name, std::int32_t mode, KRTstatus& status) {
  // The NeXus library asks HDF5 what the file is before it silences HDF5, and then silences it for
  // good; both are the library's own business, and the host's setting is put back after.
  const hdf5::QuietErrors quiet;
  file = KRTfileio{};
  std::string reason;
  NXaccess access = NXACC_READ;
  NXhandle handle = nullptr;
  bool ok = resolve_file_name(name, mode, file.file_name, reason);
  file.mode = mode;
  ok = ok && access_of(mode, access, reason);
  if (!reason.empty()) KRFstatus_add(status, kFacFiles, kError, 2, reason + " (KRFfile_open)");
  NexusTarget target;
  if (ok) {
    const OutputOpen judged = target.judge(file.file_name.str(), access == NXACC_CREATE5);
    if (const std::string why = judged.line("KRFfile_open"); !why.empty())
      KRFstatus_add(status, kFacFiles, kError, 2, why);
    ok = static_cast<bool>(judged);
  }
  // The HDF5 file that the library opens is the one that is new among the open HDF5 files.
  const std::vector<hdf5::Id> before = hdf5::open_files();
  route_nexus_reports();
  if (ok) {
    const HandedAs shown(target.handed(), file.file_name.str());
    ok = NXopen(target.handed().c_str(), access | kKeepBlanks, &handle) == NX_OK;
    // The library records the name it was handed in a new file; the file keeps the caller's.
    const std::string& kept = file.file_name.str();
    if (ok && access == NXACC_CREATE5 && target.handed() != kept &&
        NXputattr(handle, "file_name", const_cast<char*>(kept.c_str()), static_cast<int>(kept.size()), NX_CHAR) !=
            NX_OK) {
      NXclose(&handle);
      ok = false;
    }
    if (!ok) target.remove_made();
  }
  KRBfileStatus(ok ? NX_OK : NX_ERROR, "Error in KRFfile_open of " + std::string(trim(name)), status);
  // A failed open leaves name and mode set and a handle block that names no file.
  if (!ok) return;
  KRFon_let_go(&KRFfile_close_all);
  OpenFile& opened = file_table_insert(file, handle);
  opened.name = file.file_name.str();
  opened.hdf5_file = hdf5::file_opened_since(before);
  opened.hdf5_unseen = opened.hdf5_file == hdf5::kNoFile && hdf5::is_hdf5_file(target.handed());
}

bool KRFfile_is_open(const KRTfileio& file) { return file_table_find(file) != nullptr; }

void KRFfile_close_all() {
  const hdf5::QuietErrors quiet;
  for (void* h : file_table_take_all()) {
    NXhandle handle = h;
    NXclose(&handle);
  }
}

bool KRFfile_given_up(const KRTfileio& file, std::string_view routine, KRTstatus& status) {
  const OpenFile* f = file_table_find(file);
  if (f == nullptr || !f->given_up()) return false;
  KRFstatus_add(status, kFacFiles, kError, 2,
                f->name + " takes no more reads or writes since a write to it failed (" + f->lost + "); close it (" +
                    std::string(routine) + ")");
  return true;
}

void KRFfile_flush(const KRTfileio& file, std::string_view routine, std::string_view entry_name, KRTstatus& status) {
  OpenFile* f = file_table_find(file);
  if (f == nullptr || f->given_up() || f->hdf5_file == hdf5::kNoFile) return;
  if (!nexus::written(*f, [&] { return hdf5::flush_file(f->hdf5_file); }))
    nexus::item_error(file, routine, entry_name, false, status);
}

void KRFfile_close(KRTfileio& file, KRTstatus& status) {
  const hdf5::QuietErrors quiet;
  const OpenFile* f = file_table_find(file);
  const std::string name = f != nullptr ? f->name : std::string();
  const std::string lost = f != nullptr ? f->lost : std::string();
  const hdf5::Id id = f != nullptr ? f->hdf5_file : hdf5::kNoFile;
  NXhandle handle = file_table_remove(file);
  if (f == nullptr) KRFstatus_add(status, kFacFiles, kError, 2, "no open file in KRTfileio (KRFfile_close)");
  const bool closed = handle != nullptr && NXclose(&handle) == NX_OK;
  // The library reports a close as done whatever HDF5 said of it: an id that is still open tells.
  const bool left_open = closed && id != hdf5::kNoFile && hdf5::still_open(id);
  if (!lost.empty()) {
    KRFstatus_add(status, kFacFiles, kError, 2,
                  "Error in KRFfile_close of " + name + ": a write to it failed (" + lost +
                      "), so the object of that write is not in the file");
  } else if (left_open) {
    KRFstatus_add(status, kFacFiles, kError, 2, "Error in KRFfile_close of " + name + ": HDF5 could not close it");
  } else {
    KRBfileStatus(closed ? NX_OK : NX_ERROR, "Error in KRFfile_close", status);
  }
}

std::int32_t KRFfile_type(std::string_view name) {
  Text256 resolved;
  std::string reason;
  if (!resolve_file_name(name, 0, resolved, reason)) return kFileTypeText;
  // The name is looked at once, as an open to read looks at it: a pipe holds no NeXus file and is
  // never opened (the library's open of it would wait for a writer), and the library is handed
  // the very file looked at, never one put at the name since.
  NexusTarget target;
  if (!target.judge(resolved.str(), false)) return kFileTypeText;
  // A question, not a failure: neither NeXus's own report of a file it cannot open nor HDF5's is
  // shown.
  route_nexus_reports();
  const hdf5::QuietErrors quiet;
  NXMDisableErrorReporting();
  NXhandle handle = nullptr;
  const bool nexus = NXopen(target.handed().c_str(), NXACC_READ, &handle) == NX_OK;
  if (nexus) NXclose(&handle);
  NXMEnableErrorReporting();
  return nexus ? kFileTypeNexus : kFileTypeText;
}

}  // namespace vx
