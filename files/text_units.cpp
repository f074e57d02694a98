#include "files/text_units.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "core/text.hpp"
#include "files/file_replacement.hpp"
#include "files/fileio.hpp"
#include "files/search_paths.hpp"

namespace vx {

namespace {

namespace fs = std::filesystem;

/// The stream buffer of a file created on a unit for writing: blocks go to a `FileReplacement`, and
/// what is read comes from its descriptor, after what is still buffered has been written.
class ReplacingBuffer final : public std::streambuf {
 public:
  ReplacingBuffer() : out_(kBlock), in_(kBlock) {}

  OutputOpen open(const std::string& name) {
    OutputOpen opened = file_.open(name, /*readable=*/true);
    if (opened) setp(out_.data(), out_.data() + out_.size());
    return opened;
  }
  bool finish() {
    if (!drain()) {
      file_.discard();
      return false;
    }
    return file_.finish();
  }
  void discard() {
    setp(nullptr, nullptr);
    file_.discard();
  }
  [[nodiscard]] int descriptor() const { return file_.descriptor(); }
  [[nodiscard]] const std::string& failure() const { return file_.failure(); }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return drain() ? 0 : -1; }
  int_type underflow() override {
    if (!drain()) return traits_type::eof();
    ssize_t n = 0;
    do n = ::read(file_.descriptor(), in_.data(), in_.size());
    while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    setg(in_.data(), in_.data(), in_.data() + n);
    return traits_type::to_int_type(in_[0]);
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (!drain()) return pos_type(off_type(-1));
    // What is buffered for reading lies behind the descriptor's position.
    if (dir == std::ios_base::cur) off -= egptr() - gptr();
    setg(nullptr, nullptr, nullptr);
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(file_.descriptor(), off, whence);
    return at < 0 ? pos_type(off_type(-1)) : pos_type(at);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;

  /// Writes what is buffered; false when it does not reach the file, then and ever after.
  bool drain() {
    if (!file_.is_open()) return false;
    const auto n = static_cast<std::size_t>(pptr() - pbase());
    setp(out_.data(), out_.data() + out_.size());
    return file_.write(std::string_view(out_.data(), n));
  }

  FileReplacement file_;
  std::vector<char> out_, in_;
};

struct Unit {
  std::unique_ptr<ReplacingBuffer> replacing;  // a file created for writing, put in place on closing
  std::unique_ptr<std::iostream> stream;       // over `replacing`, or a file stream
  std::string name;
  std::size_t record_length = 0;  // 0: unbounded
  std::string failure;  // what the system refused of the last file created on the unit, with why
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

bool KRFopen_unit(std::int32_t unit, std::string_view name, std::string_view open_status, UnitAccess access,
                  std::string* refusal) {
  Unit* u = unit_of(unit);
  if (u == nullptr || u->stream) return false;
  u->failure.clear();
  const std::string n(trim(name));
  const std::string_view st = trim(open_status);
  if (n.empty()) return false;
  // What the system says of the name: there, a folder (no text file), or why nothing is there.
  struct stat looked {};
  const bool there = ::stat(n.c_str(), &looked) == 0;
  const int missing = there ? 0 : errno;
  const auto refused = [&](int error) {
    if (error != 0) u->failure = refused_by_system(n, SystemRefusal::open, error);
    return false;
  };
  if (there && S_ISDIR(looked.st_mode)) return refused(EISDIR);
  if (iequals(st, "OLD")) {
    if (!there) return refused(missing);
  } else if (iequals(st, "NEW")) {
    if (there) return false;
  } else if (!iequals(st, "REPLACE") && !iequals(st, "UNKNOWN")) {
    return false;
  }
  const bool create = !there || iequals(st, "REPLACE");
  const bool writes = access == UnitAccess::read_write;
  const std::ios::openmode mode = writes ? std::ios::in | std::ios::out : std::ios::in;
  // Only a created file is emptied: without "trunc" an existing file keeps what it holds.
  errno = 0;
  if (create && !writes && !std::ofstream(n, std::ios::trunc)) return refused(errno);
  if (create && writes) {
    auto buffer = std::make_unique<ReplacingBuffer>();
    const OutputOpen opened = buffer->open(n);
    if (!opened) {
      if (refusal != nullptr) *refusal = opened.refusal();
      u->failure = buffer->failure();
      return false;
    }
    u->stream = std::make_unique<std::iostream>(buffer.get());
    u->replacing = std::move(buffer);
  } else {
    errno = 0;
    auto s = std::make_unique<std::fstream>(n, mode);
    if (!s->is_open()) return refused(errno);
    u->stream = std::move(s);
  }
  u->name = n;
  u->record_length = create ? kCreatedRecordLength : 0;
  return true;
}

bool KRFunit_exists(std::int32_t unit) { return unit_of(unit) != nullptr; }

std::string KRFunit_failure(std::int32_t unit) {
  const Unit* u = unit_of(unit);
  if (u == nullptr) return {};
  return u->replacing ? u->replacing->failure() : u->failure;
}

void KRFunit_read_failed(std::int32_t unit, int error) {
  Unit* u = unit_of(unit);
  if (u != nullptr && u->stream && !u->replacing && u->failure.empty() && error != 0)
    u->failure = refused_by_system(u->name, SystemRefusal::read, error);
}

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

std::iostream* KRFunit_stream(std::int32_t unit) {
  Unit* u = unit_of(unit);
  return u == nullptr ? nullptr : u->stream.get();
}

void KRFfile_open_ascii(std::string_view name, std::string_view open_status, std::int32_t& unit, KRTstatus& status) {
  constexpr Refusals refuse;
  Text256 resolved;
  std::string reason;
  const bool found = resolve_file_name(name, kFileRead, resolved, reason);
  if (!found) refuse(status, reason, "KRFfile_open_ascii");
  KRFfree_unit(unit);
  const std::string shown = found ? resolved.str() : std::string(trim(name));
  if (found && KRFopen_unit(unit, shown, open_status, UnitAccess::read)) return;
  if (const std::string why = KRFunit_failure(unit); found && !why.empty()) refuse(status, why, "KRFfile_open");
  refuse(status, "ERROR: Unable to open file " + shown + "(KRFfile_open)");
}

namespace {

/// Closes the unit's file; a created one is put in place (`keep`) or removed. False when it was to
/// be kept and is not at its name.
bool close_file(Unit& u, bool keep) {
  bool ok = true;
  if (u.replacing) {
    // A write that failed marks the stream bad; the end of a read does not.
    const bool whole = keep && !u.stream->bad();
    ok = whole && u.replacing->finish();
    if (!whole) u.replacing->discard();
    u.failure = u.replacing->failure();
  } else {
    auto& file = static_cast<std::fstream&>(*u.stream);
    ok = !file.flush().bad();
    file.clear();
    file.close();
    ok = ok && !file.fail();
  }
  u.stream.reset();
  u.replacing.reset();
  u.name.clear();
  u.record_length = 0;
  return ok;
}

}  // namespace

std::int32_t KRFclose_unit(std::int32_t unit) {
  Unit* u = unit_of(unit);
  if (u == nullptr || !u->stream) return -100;
  close_file(*u, true);
  return 0;
}

bool KRFfinish_unit(std::int32_t unit) {
  Unit* u = unit_of(unit);
  return u != nullptr && u->stream && close_file(*u, true);
}

void KRFdiscard_unit(std::int32_t unit) {
  Unit* u = unit_of(unit);
  if (u != nullptr && u->stream) close_file(*u, false);
}

bool KRFunit_file_identity(std::int32_t unit, FileIdentity& file) {
  const Unit* u = unit_of(unit);
  // Only a created file's descriptor is at hand; a file stream keeps its own.
  if (u == nullptr || !u->replacing) return false;
  const std::optional<FileIdentity> made = FileIdentity::of_descriptor(u->replacing->descriptor());
  if (made) file = *made;
  return made.has_value();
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
