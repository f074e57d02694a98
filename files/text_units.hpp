// Text files on unit numbers 60 to 99, as the text-file readers and writers of the library address
// them: find a free unit, open a text file on it, ask what is open, close a unit, delete a file by
// name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "core/status.hpp"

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
/// created empty and takes records of at most `kCreatedRecordLength` characters. False when it
/// cannot be opened.
bool KRFopen_unit(std::int32_t unit, std::string_view name, std::string_view open_status, UnitAccess access);
/// Whether the number is one of the text-file units (60 to 99).
bool KRFunit_exists(std::int32_t unit);
/// The unit that a file of this name (the same file, when both exist) is open on, or 0.
std::int32_t KRFfile_unit(std::string_view name);
/// Whether a file of this name is open on some unit.
inline bool KRFfile_connected(std::string_view name) { return KRFfile_unit(name) != 0; }
/// The longest record that may be written to the unit's file; 0 when unbounded or not open.
std::size_t KRFunit_record_length(std::int32_t unit);
/// The stream of a unit with a file open on it, or null.
std::fstream* KRFunit_stream(std::int32_t unit);
/// Whether what the unit's stream still buffers reaches its file (false when none is open): a
/// writer asks before it closes, as a full disk may show only then.
bool KRFflush_unit(std::int32_t unit);
/// Resolves the name and opens it for reading on a free unit, returned in `unit` whatever the
/// outcome; on failure the error "ERROR: Unable to open file " + name + "(KRFfile_open)".
void KRFfile_open_ascii(std::string_view name, std::string_view open_status, std::int32_t& unit, KRTstatus& status);
/// 0 when the unit was open and is now closed, -100 when it was not open.
std::int32_t KRFclose_unit(std::int32_t unit);
/// The same as `KRFclose_unit`, under the name the text-file readers close their file with.
inline std::int32_t KRFfile_close_ascii(std::int32_t unit) { return KRFclose_unit(unit); }
/// Deletes the file, first closing a unit it is open on: 0 when deleted, 1 otherwise.
std::int32_t KRFdelete_file(std::string_view name);

}  // namespace vx
