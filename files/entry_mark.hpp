// An entry whose write has begun and not ended: so that a write cut short (out of room, an error of
// the device, a session killed) never leaves an entry that reads back as a mixture of two objects,
// the top-level write marks the entry's group before it changes anything in it and takes the mark
// away once everything it wrote is in the file. A read refuses a marked entry.
//
// The mark is an attribute of the entry's group in an HDF5 file, which other tools see. A file of
// another format (a NeXus file of HDF4) cannot carry it: there, an entry that the file holds is not
// written over at all, and a new one is written unmarked.
#pragma once

#include <string_view>

#include "core/status.hpp"
#include "files/fileio.hpp"

namespace vx {

/// The attribute of a marked entry's group, and the text it holds.
inline constexpr const char* kUnendedWrite = "write_not_ended";
inline constexpr std::string_view kUnendedWriteText =
    "a write of this entry began and did not end: the entry may hold parts of two objects";
/// What the refusals say after "entry <name> of <file>": of a read of a marked entry, and of a write
/// over an entry of a file of HDF4.
inline constexpr std::string_view kUnendedRead = " is not read: its last write did not end";
inline constexpr std::string_view kNotWrittenOver =
    " is not written over: in a file of HDF4 a rewrite cut short could not be told from a whole one";

/// Whether the entry may be written: in a file opened to write that HDF5 cannot look at (a NeXus file
/// of HDF4), an entry that the file holds at that name is refused before anything changes, with
/// "entry <name> of <file> is not written over: ... (<routine>)".
bool KRFfile_entry_writable(const KRTfileio& file, std::string_view entry_name, std::string_view routine,
                            KRTstatus& status);
/// With the entry's group made and open as the current group: marks it, and writes the mark out
/// before anything else of the write reaches the disc. False, after "Error in <routine> of <entry
/// name>" (a failure for want of room gives the file up), when that fails: then the write stops.
/// Nothing is marked where nothing of the disc can change: a file opened to read, a group that
/// could not be opened, a file HDF5 cannot look at.
bool KRFfile_mark_entry(const KRTfileio& file, std::string_view entry_name, std::string_view routine,
                        KRTstatus& status);
/// After a write of the entry that ended, everything it wrote out (KRFfile_flush): takes the mark
/// away and writes that out; a failure adds "Error in <routine> of <entry name>".
void KRFfile_unmark_entry(const KRTfileio& file, std::string_view entry_name, std::string_view routine,
                          KRTstatus& status);
/// Before a read of the entry, which the current group holds: false, with "entry <name> of <file> is
/// not read: its last write did not end (<routine>)", when it is marked. An entry of another class
/// is read as the layout reads it, after "entry <name> of <file> holds a <its class>, not a <class>
/// (<routine>)".
bool KRFfile_entry_readable(const KRTfileio& file, std::string_view entry_name, std::string_view class_name,
                            std::string_view routine, KRTstatus& status);

}  // namespace vx
