#include "files/text_units.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/text.hpp"
#include "files/fileio.hpp"
#include "files/search_paths.hpp"

namespace vx {

namespace {

namespace fs = std::filesystem;

struct Unit {
  std::unique_ptr<std::fstream> stream;
  std::string name;
  std::size_t record_length = 0;  // 0: unbounded
};

std::array<Unit, kLastUnit - kFirstUnit + 1>& units() {
  static std::array<Unit, kLastUnit - kFirstUnit + 1> u;
  return u;
}

Unit* unit_of(std::int32_t unit) {
  if (unit < kFirstUnit || unit > kLastUnit) return nullptr;
  return &units()[static_cast<std::size_t>(unit - kFirstUnit)];
}

bool exists(const std::string& name) {
  std::error_code ec;
  return fs::exists(name, ec);
}

/// Whether two names name the same file (by identity when both exist, else by name).
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool eq = fs::equivalent(a, b, ec);
  return ec ? a == b : eq;
}

}  // namespace

void KRFfree_unit(std::int32_t& unit) {
  unit = -1;
  for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u) {
    if (!unit_of(u)->stream) {
      unit = u;
      return;
    }
  }
}

bool KRFopen_unit(std::int32_t unit, std::string_view name, std::string_view open_status, UnitAccess access) {
  Unit* u = unit_of(unit);
  if (u == nullptr || u->stream) return false;
  const std::string n(trim(name));
  const std::string_view st = trim(open_status);
  if (n.empty()) return false;
  const bool there = exists(n);
  std::error_code ec;
  if (there && fs::is_directory(n, ec)) return false;  // a folder is no text file
  if (iequals(st, "OLD")) {
    if (!there) return false;
  } else if (iequals(st, "NEW")) {
    if (there) return false;
  } else if (!iequals(st, "REPLACE") && !iequals(st, "UNKNOWN")) {
    return false;
  }
  const bool create = !there || iequals(st, "REPLACE");
  const bool writes = access == UnitAccess::read_write;
  std::ios::openmode mode = writes ? std::ios::in | std::ios::out : std::ios::in;
  // Only a created file is emptied: without "trunc" an existing file keeps what it holds.
  if (create) {
    if (writes) {
      mode |= std::ios::trunc;
    } else if (!std::ofstream(n, std::ios::trunc)) {
      return false;
    }
  }
  auto s = std::make_unique<std::fstream>(n, mode);
  if (!s->is_open()) return false;
  u->stream = std::move(s);
  u->name = n;
  u->record_length = create ? kCreatedRecordLength : 0;
  return true;
}

bool KRFunit_exists(std::int32_t unit) { return unit_of(unit) != nullptr; }

std::int32_t KRFfile_unit(std::string_view name) {
  const std::string n(trim(name));
  if (n.empty()) return 0;
  for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u) {
    const Unit* x = unit_of(u);
    if (x->stream && same_file(x->name, n)) return u;
  }
  return 0;
}

std::size_t KRFunit_record_length(std::int32_t unit) {
  const Unit* u = unit_of(unit);
  return u == nullptr || !u->stream ? 0 : u->record_length;
}

std::fstream* KRFunit_stream(std::int32_t unit) {
  Unit* u = unit_of(unit);
  return u == nullptr ? nullptr : u->stream.get();
}

bool KRFflush_unit(std::int32_t unit) {
  std::fstream* stream = KRFunit_stream(unit);
  return stream != nullptr && stream->flush().good();
}

void KRFfile_open_ascii(std::string_view name, std::string_view open_status, std::int32_t& unit, KRTstatus& status) {
  Text256 resolved;
  std::string reason;
  const bool named = resolve_file_name(name, kFileRead, resolved, reason);
  if (!named) KRFstatus_add(status, kFacClass, kError, 3, reason + " (KRFfile_open_ascii)");
  KRFfree_unit(unit);
  const std::string shown = named ? resolved.str() : std::string(trim(name));
  if (!named || !KRFopen_unit(unit, shown, open_status, UnitAccess::read))
    KRFstatus_add(status, kFacClass, kError, 3, "ERROR: Unable to open file " + shown + "(KRFfile_open)");
}

std::int32_t KRFclose_unit(std::int32_t unit) {
  Unit* u = unit_of(unit);
  if (u == nullptr || !u->stream) return -100;
  u->stream.reset();
  u->name.clear();
  u->record_length = 0;
  return 0;
}

std::int32_t KRFdelete_file(std::string_view name) {
  const std::string n(trim(name));
  if (n.empty()) return 1;
  for (std::int32_t u = KRFfile_unit(n); u != 0; u = KRFfile_unit(n)) KRFclose_unit(u);
  if (!exists(n)) return 1;
  std::int32_t unit = -1;
  KRFfree_unit(unit);
  if (unit < 0) return 1;
  std::error_code ec;
  return fs::remove(n, ec) && !ec ? 0 : 1;
}

}  // namespace vx
