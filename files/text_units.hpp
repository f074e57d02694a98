// Text files on unit numbers 60 to 99, as the text-file readers and writers of the library address
// them: find a free unit, open a text file on it, ask what is open, close a unit, delete a file by
// name. A file created on a unit for writing replaces the file of its name only when it is closed
// whole (files/file_replacement.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "core/status.hpp"
#include "files/file_identity.hpp"

namespace vx {

inline constexpr std::int32_t kFirstUnit = 60;
inline constexpr std::int32_t kLastUnit = 99;

/// The first unit from 60 to 99 with no file open on it, or -1 when all forty are in use.
void KRFfree_unit(std::int32_t& unit);
/// How a unit reaches its file.
enum class UnitAccess { read, read_write };

/// Records of a file created on a unit are at most this long.
inline constexpr std::size_t kCreatedRecordLength = 2048;

/// Opens the file on the unit with a Fortran open-status keyword ("OLD": it must exist; "NEW": it
/// must not; "REPLACE", "UNKNOWN"). A file that exists and is neither new nor replaced keeps its
/// contents, whatever the access; a new or replaced file, or an "UNKNOWN" one that is missing, is
/// created empty and takes records of at most `kCreatedRecordLength` characters. A file created for
/// reading and writing is written beside its name and takes the name's place when the unit is
/// closed whole (`KRFfinish_unit`); until then the name holds what it held. False when it cannot be
/// opened; when the name is refused there (`OutputOpen::refusal`), `refusal` is given why.
bool KRFopen_unit(std::int32_t unit, std::string_view name, std::string_view open_status, UnitAccess access,
                  std::string* refusal = nullptr);
/// Whether the number is one of the text-file units (60 to 99).
bool KRFunit_exists(std::int32_t unit);
/// The unit that a file of this name (the same file, when both exist) is open on, or 0.
std::int32_t KRFfile_unit(std::string_view name);
/// Whether a file of this name is open on some unit.
inline bool KRFfile_connected(std::string_view name) { return KRFfile_unit(name) != 0; }
/// The longest record that may be written to the unit's file; 0 when unbounded or not open.
std::size_t KRFunit_record_length(std::int32_t unit);
/// The stream of a unit with a file open on it, or null.
std::iostream* KRFunit_stream(std::int32_t unit);
/// Resolves the name and opens it for reading on a free unit, returned in `unit` whatever the
/// outcome; on failure the error "ERROR: Unable to open file " + name + "(KRFfile_open)", after what
/// the system refused of it, with why, when it refused the open ("<name> cannot be opened: <reason>
/// (KRFfile_open)").
void KRFfile_open_ascii(std::string_view name, std::string_view open_status, std::int32_t& unit, KRTstatus& status);
/// 0 when the unit was open and is now closed, -100 when it was not open. A file created on it takes
/// its name's place when everything written reached it, as with `KRFfinish_unit`.
std::int32_t KRFclose_unit(std::int32_t unit);
/// Flushes and closes the unit: true when everything written reached the file and a file created on
/// it now stands at its name; false otherwise, the created file then removed and its name holding
/// what it held before the open (false too when no file is open). A writer closes so, as a full
/// disc may show only when the last lines leave the buffer.
bool KRFfinish_unit(std::int32_t unit);
/// What the system refused of the last file opened on the unit (its open or a read) or created on it
/// for reading and writing (its open, a write or its close), with the system's reason ("in.dat
/// cannot be opened: Permission denied", "out.dat cannot be written: Broken pipe"); kept after the
/// unit is closed, until it is opened again. Empty when the system refused nothing.
std::string KRFunit_failure(std::int32_t unit);
/// Notes that a read of the unit's file failed with errno `error` (0: no reason known), for
/// `KRFunit_failure` ("in.map cannot be read: Input/output error") until the unit is opened again.
void KRFunit_read_failed(std::int32_t unit, int error);
/// Closes the unit after a failure: a file created on it is removed and its name holds what it held
/// before the open. Nothing happens when no file is open.
void KRFdiscard_unit(std::int32_t unit);
/// The same as `KRFclose_unit`, under the name the text-file readers close their file with.
inline std::int32_t KRFfile_close_ascii(std::int32_t unit) { return KRFclose_unit(unit); }
/// The file that the unit's writes reach (for a file created on it, the new one beside its name until
/// it is finished); false when no file is open on it or it is not known.
bool KRFunit_file_identity(std::int32_t unit, FileIdentity& file);
/// Deletes the file, first closing a unit it is open on: 0 when deleted, 1 otherwise.
std::int32_t KRFdelete_file(std::string_view name);

}  // namespace vx
