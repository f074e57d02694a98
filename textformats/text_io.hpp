// Sequential text files as the slice, cut and spe readers and writers see them: a buffered source of
// lines, a buffered sink of lines, and the two Fortran-style number reads the formats use, a
// list-directed (free-form) read and a fixed-field read. Locale plays no part in any of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_replacement.hpp"

namespace vx {

/// Outcome of one read: all values read, the file ended first, or anything else went wrong (a field
/// that is not a number, an integer item with a decimal point, a value beyond the integer range, a
/// device error).
enum class ReadOutcome { ok, end_of_file, error };

/// The lines of a text file, one after another, from a buffer filled in large blocks, so that a file
/// of any size is read with a fixed amount of memory besides its longest line.
class LineSource {
 public:
  LineSource() = default;
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  ~LineSource();

  /// Opens the named file for reading (the name used as given); false when it cannot be opened (a
  /// folder neither).
  bool open(std::string_view name);
  void close();
  /// The next line without its line end ("\n" or "\r\n"); the view lasts until the next call.
  ReadOutcome next_line(std::string_view& line);
  /// A reader's errors after a failure, with the reader's routine in parentheses: what the system
  /// refused of the last file opened (its open or a read), with its reason, then the reader's own
  /// line; only that line when the system refused nothing. Kept after the close.
  [[nodiscard]] std::vector<std::string> failure(std::string_view fixed, std::string_view routine) const;

 private:
  bool fill();
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool at_eof_ = false, failed_ = false;
  std::string name_;
  std::string refused_;  // what the system refused of the file, with why; empty when nothing
};

/// Lines written to a new text file through a large buffer. Any failure (open, write, flush, close)
/// makes `ok()` false and every later call a no-op. The file replaces the one of its name only when
/// it is closed whole (files/file_replacement.hpp): after a failure the name holds what it held.
class LineSink {
 public:
  LineSink() = default;
  LineSink(const LineSink&) = delete;
  LineSink& operator=(const LineSink&) = delete;
  /// A sink that was not closed is discarded.
  ~LineSink() = default;

  /// Creates the named file, to replace an existing file of that name; false when it cannot be made
  /// or the name is refused (`refusal`).
  bool create(std::string_view name);
  /// Writes the text and a line end.
  bool write_line(std::string_view text);
  /// Flushes and closes; false when anything written since `create` failed, the file then not made.
  bool close();
  [[nodiscard]] bool ok() const { return ok_; }
  /// A writer's errors after a failure, with the writer's routine in parentheses: the refusal of
  /// the name by the last `create`, in place of its own fixed text; else what the system refused,
  /// with its reason, before that text.
  [[nodiscard]] std::vector<std::string> failure(std::string_view fixed, std::string_view routine) const;

 private:
  FileReplacement file_;
  std::string refusal_;  // of the last create's name; empty when none was refused
  std::string buffer_;
  bool ok_ = false;
};

/// A real written in any of the forms the library's writers produce or Fortran input accepts: an
/// optional sign, digits with at most one decimal point (at least one digit), an optional exponent
/// written "E", "D" (either case) or just a sign, followed by digits; or NaN, Inf, Infinity in any
/// case with an optional sign. Nothing else may stand in the text (no blanks). Empty when it is not
/// such a number.
std::optional<double> parse_fortran_real(std::string_view text);

/// A list-directed read: starts on the next line and fills every value in order from numbers
/// separated by blanks (space, tab, carriage return), one comma, or line ends, going on over as many
/// lines as it needs (blank lines hold no number); the rest of its last line is dropped. A read of no
/// values consumes one line. Integers must be written without a decimal point or exponent and lie in
/// the 32-bit range. Values already read stay in the span after a failure.
ReadOutcome list_read(LineSource& source, std::span<double> values);
ReadOutcome list_read(LineSource& source, std::span<std::int32_t> values);

/// A fixed-field read (Fortran "(8F10.0)" by default): starts on the next line and reads fields of
/// `width` characters, `per_line` of them per line, over as many lines as the values need; the rest
/// of the last line is dropped and a read of no values consumes one line. Blanks within a field are
/// ignored; an all-blank field, or one beyond the end of a short line, reads as 0; a field without a
/// decimal point is a whole number.
ReadOutcome fixed_read(LineSource& source, std::span<double> values, int per_line = 8, int width = 10);

/// Skips one line whatever it holds (a label line).
ReadOutcome skip_line(LineSource& source);

}  // namespace vx
