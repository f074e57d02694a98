// NeXus object files: the open-file record, opening and closing, the file-type test and the report
// of a failed NeXus call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

/// Words of the handle block that carries an open file through MATLAB.
inline constexpr std::size_t kFileIdWords = 15000;

/// Open modes.
enum FileMode : std::int32_t {
  kFileRead = 1,
  kFileReadWrite = 2,
  kFileReadWriteOld = 3,  // read and write; a search-path name resolves as for reading
  kFileCreate = 4,
  kFileCreateXml = 8,
};
/// The open modes in words, for the help and the mode argument's documentation.
inline constexpr std::string_view kFileModesText = "1 read, 2 or 3 read and write, 4 create, 8 create in XML form";
static_assert(kFileRead == 1 && kFileReadWrite == 2 && kFileReadWriteOld == 3 && kFileCreate == 4 &&
              kFileCreateXml == 8, "the modes in words name these numbers");

/// File types answered by `KRFfile_type`.
enum FileType : std::int32_t {
  kFileTypeText = 1,
  kFileTypeNexus = 2,
};

/// An open NeXus object file. The handle block holds a checked key into the library's table of open
/// files (never an address); a new or closed record holds zeros.
struct KRTfileio {
  static constexpr std::string_view class_name = "KRTfileio";

  Text256 file_name;
  std::int32_t mode = 0;
  std::array<std::int32_t, kFileIdWords> file_id{};

  // Visited in the order file_name, file_id, mode: MATLAB objects and NeXus groups follow it.
  static constexpr auto fields = field_list(
      field("file_name", &KRTfileio::file_name)
          .holds("the name of the open file as resolved: a \"path:::file\" name becomes the directory found, "
                 "\"/\" and the file; blank in a new object"),
      field("file_id", &KRTfileio::file_id)
          .holds("the handle of the open file: every read, write and close finds the file from it, so the object "
                 "goes back unchanged to each; zeros in a new or closed object"),
      field("mode", &KRTfileio::mode)
          .holds("the mode the file was opened in, as open takes it (below); 0 in a new object"));
};

/// Resets the record, resolves the name (a "path:::file" through the search paths, for writing in
/// modes 2 and 4, else for reading), opens the file in the mode and stores name, mode and key. The
/// name is followed as the text writers follow theirs (files/followed_name.hpp): another user's link
/// in a sticky folder that everyone may write is refused in every mode, and so is, in mode 4, another
/// user's file, pipe or device there; a pipe is refused in every mode. HDF5 opens the very file
/// judged, through the name of a descriptor of it, and a new file records the caller's name.
void KRFfile_open(KRTfileio& file, std::string_view name, std::int32_t mode, KRTstatus& status);
/// Whether the record names a file that is open now.
bool KRFfile_is_open(const KRTfileio& file);
/// Closes the file and zeroes the handle block, whether or not the close succeeds. The close of a
/// file given up after a failed write fails, naming the file, though nothing of it stays open.
void KRFfile_close(KRTfileio& file, KRTstatus& status);
/// Closes every file that is open, as when the host lets the library go (core/let_go.hpp): what HDF5
/// still holds of each is written out, and no record names a file afterwards. Nothing is printed:
/// the host may be ending.
void KRFfile_close_all();
/// Whether the record names a file given up after a write failed for want of room (see
/// nexus::give_up); then adds why, with the routine, to the status: such a file takes no more reads
/// or writes, only its close.
bool KRFfile_given_up(const KRTfileio& file, std::string_view routine, KRTstatus& status);
/// Writes out what HDF5 still holds back of the file once an object has been written to it, so that
/// a write that succeeds has put its object in the file, whether the file is then closed or left
/// open. A failure for want of room gives the file up (see nexus::give_up); any failure adds "Error
/// in <routine> of <entry name>", unless the file was given up in a call that has failed already.
void KRFfile_flush(const KRTfileio& file, std::string_view routine, std::string_view entry_name, KRTstatus& status);
/// 2 for a NeXus file that opens for reading (the name resolved for reading), 1 for anything else.
/// No message.
std::int32_t KRFfile_type(std::string_view name);
/// Adds the text as an error (facility 6, code 2) when the result is 0, NeXus's failure value.
void KRBfileStatus(std::int32_t result, std::string_view text, KRTstatus& status);

}  // namespace vx
