#include "files/fileio.hpp"

#include <napi.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/file_table.hpp"
#include "files/hdf5_layout.hpp"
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

/// NeXus's own reports of what failed reach the console as every other line does (its default writes
/// them to the process's error output, past the host's window and evalc).
void nexus_report(void* /*data*/, char* text) { KRBprintLine(text); }
void route_nexus_reports() {
  static const bool routed = (NXMSetError(nullptr, nexus_report), true);
  (void)routed;
}

/// Whether a file of that name exists. Missing files are not offered to the library, which keeps
/// memory of every open that fails.
bool exists(const Text256& name) {
  std::error_code ec;
  return std::filesystem::exists(name.str(), ec);
}

}  // namespace

void KRBfileStatus(std::int32_t result, std::string_view text, KRTstatus& status) {
  if (result == NX_ERROR) KRFstatus_add(status, kFacFiles, kError, 2, text);
}

void KRFfile_open(KRTfileio& file, std::string_view name, std::int32_t mode, KRTstatus& status) {
  file = KRTfileio{};
  std::string reason;
  NXaccess access = NXACC_READ;
  NXhandle handle = nullptr;
  bool ok = resolve_file_name(name, mode, file.file_name, reason);
  file.mode = mode;
  ok = ok && access_of(mode, access, reason);
  if (!reason.empty()) KRFstatus_add(status, kFacFiles, kError, 2, reason + " (KRFfile_open)");
  if (ok && access != NXACC_CREATE5) ok = exists(file.file_name);
  // The HDF5 file that the library opens is the one that is new among the open HDF5 files.
  const std::vector<hdf5::Id> before = hdf5::open_files();
  route_nexus_reports();
  if (ok) ok = NXopen(file.file_name.str().c_str(), access | kKeepBlanks, &handle) == NX_OK;
  KRBfileStatus(ok ? NX_OK : NX_ERROR, "Error in KRFfile_open of " + std::string(trim(name)), status);
  // A failed open leaves name and mode set and a handle block that names no file.
  if (!ok) return;
  OpenFile& opened = file_table_insert(file, handle);
  opened.name = file.file_name.str();
  opened.hdf5_file = hdf5::file_opened_since(before);
  opened.hdf5_unseen = opened.hdf5_file == hdf5::kNoFile && hdf5::is_hdf5_file(file.file_name.str());
}

bool KRFfile_is_open(const KRTfileio& file) { return file_table_find(file) != nullptr; }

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
  if (!resolve_file_name(name, 0, resolved, reason) || !exists(resolved)) return kFileTypeText;
  // A question, not a failure: NeXus's own report of a file it cannot open is not shown.
  route_nexus_reports();
  NXMDisableErrorReporting();
  NXhandle handle = nullptr;
  const bool nexus = NXopen(resolved.str().c_str(), NXACC_READ, &handle) == NX_OK;
  if (nexus) NXclose(&handle);
  NXMEnableErrorReporting();
  return nexus ? kFileTypeNexus : kFileTypeText;
}

}  // namespace vx
