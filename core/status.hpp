// The status object: every routine that can fail reports through one, never by throwing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"

namespace vx {

/// Severities; odd ones are the non-problem class, even ones the problem class (no routine reports
/// 5, though its letter prints).
enum Severity : std::int32_t {
  kSuccess = 1,
  kWarning = 2,
  kInformation = 3,
  kError = 4,
  kFatal = 6,
};

/// Facilities stored with every message (never printed nor tested).
enum Facility : std::int32_t {
  kFacClass = 2,    // class modules, their gateways and the kernels
  kFacBinding = 3,  // MATLAB binding
  kFacMemory = 4,   // memory allocation
  kFacWrapped = 5,  // wrapped field values
  kFacFiles = 6,    // file opening and raw data files
};

struct KRTmessage {
  std::int32_t severity = 1;
  std::int32_t code = 1;
  std::int32_t facility = 1;
  Text80 context;
  Text256 text;
};

/// Holds the overall severity, the pending messages and a stack of context names. Created empty
/// (nothing allocated); the first message added initialises it.
struct KRTstatus {
  static constexpr std::int32_t kCapacity = 100;

  std::int32_t message_capacity = 0;
  std::int32_t message_count = 0;
  std::int32_t severity = 1;
  std::vector<KRTmessage> messages;
  std::int32_t context_capacity = 0;
  std::int32_t context_depth = 0;
  std::vector<Text80> context_names;

  [[nodiscard]] bool initialised() const { return !messages.empty(); }
};

/// Releases what the status holds and initialises it with one context name.
void KRFstatus_init(std::string_view context_name, KRTstatus& status);
/// Appends one message, merges its severity into the overall one and prints it at once.
void KRFstatus_add(KRTstatus& status, std::int32_t facility, std::int32_t severity, std::int32_t code,
                   std::string_view text);
/// Takes the overall severity of another status, whose messages were printed as they were added: a
/// part of a call run on a status of its own, so that what that part reported can be told apart.
void KRFstatus_take(KRTstatus& status, const KRTstatus& part);
/// `KRFstatus_add` on the module's default status object.
void KRFstatus_add_default(std::int32_t facility, std::int32_t severity, std::int32_t code, std::string_view text);
/// Level even: overall severity even and not below the level; level odd: overall severity odd.
bool KRFstatus_at_least(const KRTstatus& status, std::int32_t level);
bool KRFstatus_not_at_least(const KRTstatus& status, std::int32_t level);
/// Prints every pending message in order and empties the list.
void KRFstatus_flush(KRTstatus& status);
/// Optionally flushes, then returns the status to the empty state (which clears an error).
void KRFstatus_reset(KRTstatus& status, bool print_pending = true);
void KRFstatus_push(KRTstatus& status, std::string_view name);
void KRFstatus_pop(KRTstatus& status);
/// The context text of a new message: the stack from top to bottom, each entry followed by "/".
Text80 KRFstatus_context(const KRTstatus& status);
/// The 512-character console line of one message: "%VEMOEXC-", the letter, ", " and the text.
std::string KRFstatus_format(const KRTmessage& message);
/// The module-level default status object.
KRTstatus& KRFstatus_default();

/// The usual test: the status holds an error (overall severity 4 or 6).
inline bool failed(const KRTstatus& status) { return KRFstatus_at_least(status, kError); }

/// The text of a message followed by the name of the routine that reports it in parentheses; `join`
/// is what stands between the two, as that routine's messages spell it (" (", "(" or ",(").
std::string named(std::string_view text, std::string_view routine, std::string_view join = " (");
/// The text of a message that names a file: the name, what is said of it and the routine's name in
/// parentheses. Where the whole does not fit in a message, the name gives up its start ("..." stands
/// for it), so that what is said of the file is seen with the end of its name.
std::string named_file(std::string_view file, std::string_view said, std::string_view routine);

/// What the system refused of a file.
enum class SystemRefusal { open, read, write };
/// The system's refusal of a file with its reason (the errno `error`), as every line that gives it
/// says it before its routine's name: "<name> cannot be opened: <reason>" ("cannot be read",
/// "cannot be written").
std::string refused_by_system(std::string_view name, SystemRefusal what, int error);
/// What such a line says after the name: " cannot be opened: <reason>" and its like.
std::string system_said(SystemRefusal what, int error);

/// How one module reports its refusals, declared once in the module so that every call names only
/// its text (and routine): `constexpr Refusals refuse{.severity = kFatal};` then
/// `refuse(status, text)` or `refuse(status, text, routine)`. Most modules refuse with an error of
/// code 3 of the class modules.
struct Refusals {
  std::int32_t facility = kFacClass;
  std::int32_t severity = kError;
  std::int32_t code = 3;
  std::string_view join = " (";

  void operator()(KRTstatus& status, std::string_view text) const {
    KRFstatus_add(status, facility, severity, code, text);
  }
  void operator()(KRTstatus& status, std::string_view text, std::string_view routine) const {
    (*this)(status, named(text, routine, join));
  }
  /// The same refusal under another code, for the few messages whose code differs.
  [[nodiscard]] constexpr Refusals with_code(std::int32_t other) const {
    Refusals r = *this;
    r.code = other;
    return r;
  }
};

/// Shorthand for the most common report: an error of the given facility and code.
inline void add_error(KRTstatus& status, std::string_view text, std::int32_t facility = kFacClass,
                      std::int32_t code = 2) {
  Refusals{.facility = facility, .code = code}(status, text);
}
/// `add_error` for each line in turn: a reader's or writer's lines of one failure.
inline void add_errors(KRTstatus& status, std::span<const std::string> lines) {
  for (const std::string& line : lines) add_error(status, line);
}

// Console line writers; every status line and display reaches the command window through them.

/// Longest line the console shows; longer text is cut.
inline constexpr std::size_t kLineLength = 512;

/// Prints the text as one line: cut at 512 characters, "%" shown as "+", trailing blanks dropped.
void KRBprintLine(std::string_view text);
void KRFwrite_line(std::string_view text, KRTstatus& status);
/// Prints count copies of the prefix followed by the text as one line of at most 512 characters.
void KRFwrite_line_indented(std::string_view text, int count, std::string_view prefix, KRTstatus& status);

}  // namespace vx
