/*
 * Keeps an overall severity and a stack of context names for a call, and prints each message to
 * the console as it is added. KRFstatus_add stores the message, merges its severity and flushes it
 * through KRFstatus_format and KRFwrite_line, so afterwards callers test the severity, not the
 * list. An empty status is initialised by the first add or push, or by taking a severity other
 * than success, and KRFstatus_reset makes it empty again. The other routines build message texts
 * and write console lines.
 */
#include "core/status.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/host_wrappers.hpp"

namespace vx {

namespace {
constexpr std::string_view kLetters = "SWIEDF";

/// The overall severity o after a message of that severity: the problem class (even) outranks the
/// other, and within a class the higher severity wins.
void merge_severity(std::int32_t& o, std::int32_t severity) {
  const bool s_odd = (severity % 2) != 0;
  const bool o_odd = (o % 2) != 0;
  if (s_odd)
    o = std::max(o, severity);
  else if (o_odd)
    o = severity;
  else
    o = std::max(o, severity);
}
}  // namespace

void KRFstatus_init(std::string_view context_name, KRTstatus& status) {
  status.messages.assign(KRTstatus::kCapacity, KRTmessage{});
  status.message_capacity = KRTstatus::kCapacity;
  status.message_count = 0;
  status.severity = kSuccess;
  status.context_names.assign(KRTstatus::kCapacity, Text80{});
  status.context_capacity = KRTstatus::kCapacity;
  status.context_depth = 1;
  status.context_names[0] = context_name;
}

// Walks from the newest name down to the oldest, so "load" pushed onto "unknown" gives
// "load/unknown/".
Text80 KRFstatus_context(const KRTstatus& status) {
  std::string ctx;
  for (int i = status.context_depth; i >= 1; --i) {
    ctx += status.context_names[static_cast<std::size_t>(i - 1)].trimmed();
    ctx += '/';
  }
  return Text80(ctx);  // cut at 80 characters when the stack is deep
}

void KRFstatus_add(KRTstatus& status, std::int32_t facility, std::int32_t severity, std::int32_t code,
                   std::string_view text) {
  if (!status.initialised()) KRFstatus_init("unknown", status);
  // Every add flushes, so at most one message is ever pending; the guard keeps that true even if
  // a caller pushes without flushing.
  if (status.message_count >= status.message_capacity) KRFstatus_flush(status);
  // Slots are reused after a flush; every field is overwritten below, so nothing of an earlier
  // message remains.
  KRTmessage& m = status.messages[static_cast<std::size_t>(status.message_count++)];
  m.text = text;
  m.facility = facility;
  m.code = code;
  m.severity = severity;
  m.context = KRFstatus_context(status);

  merge_severity(status.severity, severity);
  KRFstatus_flush(status);
}

void KRFstatus_take(KRTstatus& status, const KRTstatus& part) {
  // A successful part changes nothing and does not even initialise the status.
  if (part.severity == kSuccess) return;
  if (!status.initialised()) KRFstatus_init("unknown", status);
  merge_severity(status.severity, part.severity);
}

void KRFstatus_add_default(std::int32_t facility, std::int32_t severity, std::int32_t code, std::string_view text) {
  KRFstatus_add(KRFstatus_default(), facility, severity, code, text);
}

// Parity is compared before size: at level 4, severities 4 and 6 pass while 2, 3 and 5 do not. An
// odd level ignores size, so level 3 is also met by severity 1.
bool KRFstatus_at_least(const KRTstatus& status, std::int32_t level) {
  const std::int32_t o = status.severity;
  if (level % 2 == 0) return o % 2 == 0 && o >= level;
  return o % 2 != 0;
}

bool KRFstatus_not_at_least(const KRTstatus& status, std::int32_t level) { return !KRFstatus_at_least(status, level); }

std::string KRFstatus_format(const KRTmessage& m) {
  std::string line = "%VEMOEXC-";
  // Keeps the index inside the six letters: severity 4 picks the fourth, E, and a value of 0 or 9
  // prints as S or F.
  const int s = std::clamp(m.severity, 1, 6);
  line += kLetters[static_cast<std::size_t>(s - 1)];
  line += ", ";
  line += m.text.trimmed();
  if (line.size() > kLineLength) line.resize(kLineLength);
  return line;
}

void KRFstatus_flush(KRTstatus& status) {
  if (!status.initialised()) return;
  for (int i = 0; i < status.message_count; ++i) {
    KRFwrite_line(trim_right(KRFstatus_format(status.messages[static_cast<std::size_t>(i)])), status);
  }
  // Only the count goes back to zero. The slots stay allocated, so the status remains initialised
  // and keeps its severity and contexts.
  status.message_count = 0;
}

void KRFstatus_reset(KRTstatus& status, bool print_pending) {
  if (print_pending && status.initialised() && status.message_count > 0) KRFstatus_flush(status);
  // initialised() tests this list, so the next add or push sets the status up afresh with the
  // context "unknown". Pending messages have to be printed before this point.
  status.messages.clear();
  status.messages.shrink_to_fit();
  status.context_names.clear();
  status.context_names.shrink_to_fit();
  status.message_capacity = 0;
  status.message_count = 0;
  status.severity = kSuccess;
  status.context_capacity = 0;
  status.context_depth = 0;
}

void KRFstatus_push(KRTstatus& status, std::string_view name) {
  if (!status.initialised()) KRFstatus_init("unknown", status);
  if (status.context_depth >= status.context_capacity) return;  // the stack is full: keep the top
  status.context_names[static_cast<std::size_t>(status.context_depth++)] = name;
}

void KRFstatus_pop(KRTstatus& status) {
  if (status.context_depth <= 0) return;
  status.context_names[static_cast<std::size_t>(--status.context_depth)] = Text80{};
}

std::string named(std::string_view text, std::string_view routine, std::string_view join) {
  std::string line;
  line.reserve(text.size() + join.size() + routine.size() + 1);
  line.append(text).append(join).append(routine).append(")");
  return line;
}

std::string system_said(SystemRefusal what, int error) {
  // Indexed by the value of SystemRefusal, so the order here must match open, read, write.
  constexpr std::string_view kCannot[] = {" cannot be opened: ", " cannot be read: ", " cannot be written: "};
  return std::string(kCannot[static_cast<std::size_t>(what)]).append(std::strerror(error));
}

std::string refused_by_system(std::string_view name, SystemRefusal what, int error) {
  return std::string(name).append(system_said(what, error));
}

std::string named_file(std::string_view file, std::string_view said, std::string_view routine) {
  constexpr std::size_t kRoom = decltype(KRTmessage::text)::length;
  constexpr std::string_view kCut = "...";
  std::string rest = named(said, routine);
  // The name stays whole when everything fits, and also when the rest leaves no room for even one
  // character of it after the dots.
  if (file.size() + rest.size() <= kRoom || rest.size() + kCut.size() >= kRoom) return std::string(file) + rest;
  // With room for 256 characters and a rest of 40, the last 213 characters of the name are kept.
  // The test above ensures the name is longer than this, so the substr offset cannot wrap.
  const std::size_t kept = kRoom - kCut.size() - rest.size();
  return std::string(kCut).append(file.substr(file.size() - kept)).append(rest);
}

KRTstatus& KRFstatus_default() {
  // Created on the first call and shared by all callers, so a severity left in it lasts until it
  // is reset.
  static KRTstatus status;
  return status;
}

void KRBprintLine(std::string_view text) {
  std::string line(text.substr(0, std::min(text.size(), kLineLength)));
  // This also changes the message prefix, which reaches the console as "+VEMOEXC-".
  std::replace(line.begin(), line.end(), '%', '+');
  KRBprintf(line);
  KRBprintf("\n");
}

// Leaves the status alone, so printing during a flush cannot add a message and start another
// flush.
void KRFwrite_line(std::string_view text, KRTstatus& /*status*/) { KRBprintLine(text); }

void KRFwrite_line_indented(std::string_view text, int count, std::string_view prefix, KRTstatus& status) {
  if (count <= 0) {
    KRFwrite_line(text, status);
    return;
  }
  std::string line;
  line.reserve(kLineLength);
  // Bounds the loop when the prefix is empty, since the line would then never grow to its limit.
  const int copies = std::min(count, static_cast<int>(kLineLength));
  for (int i = 0; i < copies && line.size() + prefix.size() <= kLineLength; ++i) line += prefix;
  // The loop adds only whole prefixes that fit, so this subtraction cannot go below zero. With a
  // prefix of 2 characters and a count of 300, 256 copies fill the line and no text is shown.
  line += text.substr(0, std::min(text.size(), kLineLength - line.size()));
  KRFwrite_line(line, status);
}

}  // namespace vx
