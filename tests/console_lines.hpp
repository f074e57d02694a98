// What the tests read off the console of the host stand-in: the printed lines and the status-line
// forms of messages, a status that already holds an error, and the names parameterised tests run
// under.
#pragma once

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "standin.hpp"

namespace vx::test {

using Lines = std::vector<std::string>;

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

/// The lines printed since the last call, without their newlines.
inline Lines printed() {
  std::istringstream in(standin::take_output());
  Lines lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The console form of an error and of a warning.
inline std::string E(const std::string& text) { return "+VEMOEXC-E, " + text; }
inline std::string W(const std::string& text) { return "+VEMOEXC-W, " + text; }
/// A fatal message as the console shows it: the status keeps 256 characters, trailing blanks are
/// dropped and every "%" shows as "+".
inline std::string F(const std::string& text) {
  std::string shown = text.substr(0, 256);
  shown.erase(shown.find_last_not_of(' ') + 1);
  for (char& c : shown)
    if (c == '%') c = '+';
  return "+VEMOEXC-F, " + shown;
}

/// What a reader or writer says, before its routine's name, of an open, a read or a write that the
/// system refused.
inline std::string cannot_open(const std::string& name, int error) {
  return name + " cannot be opened: " + std::strerror(error);
}
inline std::string cannot_read(const std::string& name, int error) {
  return name + " cannot be read: " + std::strerror(error);
}
inline std::string cannot_write(const std::string& name, int error) {
  return name + " cannot be written: " + std::strerror(error);
}

/// The line of a reader or writer that says why, the system's reason or a refusal, with its
/// routine's name: as a status message, as one of its console lines, or as the connection of a unit.
using Refused = std::function<std::string(const std::string& why)>;
inline Refused through_status(const std::string& routine) {
  return [routine](const std::string& why) { return E(why + " (" + routine + ")"); };
}
inline Refused on_console(const std::string& routine) {
  return [routine](const std::string& why) { return "ERROR: " + why + " (" + routine + ")"; };
}
inline std::string through_connfl(const std::string& why) { return " " + why + " (CONNFL)"; }

/// The lines of a NeXus open that the system refused: its reason, naming the name tried, then the
/// open's own failure under the name as given.
inline Lines open_refused(const std::string& tried, int error, const std::string& given) {
  return {E(cannot_open(tried, error) + " (KRFfile_open)"), E("Error in KRFfile_open of " + given)};
}
/// The same, of a file that is not there.
inline Lines open_missing(const std::string& tried, const std::string& given) {
  return open_refused(tried, ENOENT, given);
}

/// A status that already holds an error (its line is taken off the console).
inline KRTstatus failed_status() {
  KRTstatus status;
  KRFstatus_add(status, kFacClass, kError, 1, "earlier failure");
  standin::take_output();
  return status;
}

/// Test names of a parameterised suite from the parameters' name fields.
struct NameOf {
  template <class Info>
  std::string operator()(const Info& i) const {
    return i.param.name;
  }
};
inline constexpr NameOf name_of;

}  // namespace vx::test
