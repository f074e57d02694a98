// What every text writer leaves at the name it writes (spe, slice and cut files, short and full
// DETECTOR.DAT files, the output data file of a detector definition, the full spectra mapping
// file): after a write that fails part way, the file that stood there; after a success, the new
// file with the old one's permissions; through a link, the file it names, replaced in its own
// folder; in a sticky folder that everyone may write, the refusal of another user's link, file, pipe
// or device; at a pipe, the whole text when a process reads it, and at once a refusal when none does.
// And the refusal of a name that a search path leaves unresolved, before anything is opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "console_lines.hpp"
#include "file_size_limit.hpp"
#include "files/search_paths.hpp"
#include "slice_cut_support.hpp"
#include "tree_snapshot.hpp"
#include "textformats/detector_files.hpp"
#include "textformats/spe_files.hpp"
#include "textformats/spectra_files.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::E;
using test::Lines;
using test::printed;
using test::read_bytes;
using test::write_bytes;

using test::on_console;
using test::Refused;
using test::through_connfl;
using test::through_status;

/// One writer: what it writes at a name (its inputs made in `folder` first), the console lines of
/// a write that fails there once the file is open, the line of a name it refuses, and the lines of
/// an open that the system refuses: the reason, then the writer's own.
struct Writer {
  const char* name;
  std::function<void(const std::string& folder, const std::string& target)> write;
  Lines failed;
  Refused refused;
  Refused unopened_reason;
  Lines unopened;
  bool deleted_after_failure = false;  // the detector definition's output data file
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

std::string in(const std::string& folder, const std::string& name) { return folder + "/" + name; }

void write_spe(const std::string&, const std::string& target) {
  constexpr Index kRows = 100, kColumns = 100;
  std::vector<double> s(kRows * kColumns), energies(kRows + 1);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.25 * static_cast<double>(i);
  for (std::size_t i = 0; i < energies.size(); ++i) energies[i] = static_cast<double>(i);
  const Grid<const double, 2> grid(s.data(), {kRows, kColumns});
  KRTstatus status;
  KRFput_spe(target, grid, grid, energies, status);
}

/// A slice or cut of two bins and their pixels, and forty footer lines of 256 characters.
test::Contents slice_or_cut(bool cut) {
  test::Contents c;
  c.rows = cut ? kCutPixelRows : kSlicePixelRows;
  c.header = {2, 1, 0.5, -1.25, 3, 0};
  c.x = {1, 2};
  c.y = {-2, 4};
  c.c = {0.5, 0.25};
  c.e = {0.1, 0.2};
  c.npix = {1, 2};
  for (Index k = 0; k < 3 * c.rows; ++k) c.pixels.push_back(static_cast<double>(k));
  c.footer.assign(40, "a footer line");
  return c;
}

void write_slice(const std::string&, const std::string& target) {
  KRTstatus status;
  test::put_slice(target, slice_or_cut(false), status);
}

void write_cut(const std::string&, const std::string& target) {
  KRTstatus status;
  test::put_cut(target, slice_or_cut(true), status);
}

/// An input made once: a writer may run where no file can grow.
void make_input(const std::string& name, const std::string& text) {
  if (!fs::exists(name)) write_bytes(name, text);
}

/// Converts a detector definition (2500 dummy detectors, or one monitor after many remarks for the
/// output data file) with only the one output named.
void convert_detectors(const std::string& folder, const std::string& target,
                       std::string_view DetectorFileNames::*output) {
  std::string data;
  if (output == &DetectorFileNames::output_data) {
    for (int i = 0; i < 200; ++i) data += "! a remark that the output data file copies\n";
    data += "MONITOR m1\n-1.5 1\n1\n0.1 0.2 0.3 4 5 6\n";
  } else {
    data = "DUMMY\n4\n1500 1001\n2\n998 3\n1\n";
  }
  const std::string data_name = in(folder, "data.txt");
  make_input(data_name, data);
  DetectorFileNames names{.data = data_name};
  names.*output = target;
  KRTstatus status;
  CREATE_DETECTOR_FILE(names, status);
}

void write_spectra(const std::string& folder, const std::string& target) {
  make_input(in(folder, "compact.txt"), "3000 1 1\n");
  KRFfilecreator_spectra(Text256(in(folder, "compact.txt")).view(), Text256(target).view());
}

const std::string kConnectFailed = " Error opening file (CONNFL)";

const Writer kWriters[] = {
    {"spe", write_spe, {E("error writing spe (KRFput_spe)")}, through_status("KRFput_spe"),
     through_status("KRFput_spe"), {E("error writing spe (KRFput_spe)")}},
    {"slice", write_slice, {E("error writing slice file header (write_slice)")}, through_status("KRFput_slice"),
     through_status("KRFput_slice"), {E("error writing slice file header (write_slice)")}},
    {"cut", write_cut, {E("error writing cut file header (write_cut)")}, through_status("KRFput_cut"),
     through_status("KRFput_cut"), {E("error writing cut file header (write_cut)")}},
    {"short_detector_dat",
     [](const std::string& f, const std::string& t) { convert_detectors(f, t, &DetectorFileNames::short_format); },
     {"ERROR: Unable to write short format detector.dat file."},
     on_console("CREATE_DETECTOR_FILE"),
     through_connfl,
     {kConnectFailed, "ERROR: Unable to write short format detector.dat file."}},
    {"full_detector_dat",
     [](const std::string& f, const std::string& t) { convert_detectors(f, t, &DetectorFileNames::full_format); },
     {"ERROR: Unable to write output detector.dat file."},
     on_console("CREATE_DETECTOR_FILE"),
     through_connfl,
     {kConnectFailed, "ERROR: Unable to write output detector.dat file."}},
    {"output_data_file",
     [](const std::string& f, const std::string& t) { convert_detectors(f, t, &DetectorFileNames::output_data); },
     {"ERROR: Problem writing to output data file"},
     on_console("CREATE_DETECTOR_FILE"),
     through_connfl,
     {kConnectFailed, "ERROR: Unable to open output data file."},
     true},
    {"spectra_mapping", write_spectra, {"ERROR: Error writing to output file."}, on_console("KRFfilecreator_spectra"),
     through_connfl, {kConnectFailed, "ERROR: Unable to open output file."}},
};

constexpr rlim_t kLimit = 4096;  // every writer here writes more

/// The console lines of a write to `name` that the system refused with `error` once the file was
/// open: the reason, then the writer's own line.
Lines write_failed(const Writer& w, const std::string& name, int error) {
  Lines lines{w.refused(test::cannot_write(name, error))};
  lines.insert(lines.end(), w.failed.begin(), w.failed.end());
  return lines;
}

class TextWriters : public test::TextUnitsTest, public ::testing::WithParamInterface<Writer> {
 protected:
  TextWriters() : TextUnitsTest("text_writers") {}

  [[nodiscard]] std::string folder() const { return scratch_.dir().string(); }
  /// The names in the folder, links and dot files included.
  [[nodiscard]] std::set<std::string> listing() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(scratch_.dir())) names.insert(e.path().filename().string());
    return names;
  }
  /// The writer's inputs made, so that a listing shows only what writing adds.
  void make_inputs() {
    GetParam().write(folder(), path("first.out"));
    fs::remove(path("first.out"));
    printed();
  }
};

std::string mode_of(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return text;
}

TEST_P(TextWriters, AWriteThatFailsPartWayLeavesTheFileItWasToReplace) {
  const Writer& w = GetParam();
  make_inputs();
  for (const bool old_file : {true, false}) {
    SCOPED_TRACE(old_file ? "over an old file" : "a new file");
    const std::string target = path("target.out");
    if (old_file) write_bytes(target, "the old file\n");
    const std::set<std::string> before = listing();
    const bool as_today = test::under_file_size_limit(kLimit, [&] {
      w.write(folder(), target);
      const Lines lines = printed();
      const Lines expected = write_failed(w, target, EFBIG);
      if (lines != expected)
        for (const std::string& l : lines) std::cerr << "printed: " << l << "\n";
      return lines == expected;
    });
    EXPECT_TRUE(as_today) << "the message is not the writer's own";
    if (w.deleted_after_failure) {
      // The output data file is deleted after a failure, an old one too.
      std::set<std::string> after = before;
      after.erase("target.out");
      EXPECT_EQ(listing(), after);
    } else {
      EXPECT_EQ(listing(), before) << "a file was left beside the target, or the target went";
      if (old_file) {
        EXPECT_EQ(read_bytes(target), "the old file\n");
      }
    }
    fs::remove(target);
  }
}

TEST_P(TextWriters, ASuccessfulWriteGivesTheOldPermissionsOrThoseOfAPlainCreation) {
  const Writer& w = GetParam();
  make_inputs();
  const ::mode_t mask = ::umask(027);
  // What a plain creation gives under this mask.
  std::fclose(std::fopen(path("plain").c_str(), "w"));
  const std::string plain = mode_of(path("plain"));
  fs::remove(path("plain"));
  const std::set<std::string> before = listing();

  const std::string target = path("target.out");
  w.write(folder(), target);
  EXPECT_EQ(printed(), Lines{});
  const std::string written = read_bytes(target);
  EXPECT_GT(written.size(), kLimit);
  EXPECT_EQ(mode_of(target), plain);

  write_bytes(target, "the old file\n");
  fs::permissions(target, fs::perms(0604));
  w.write(folder(), target);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(read_bytes(target), written);
  EXPECT_EQ(mode_of(target), "0604");
  std::set<std::string> after = before;
  after.insert("target.out");
  EXPECT_EQ(listing(), after);
  ::umask(mask);
}

TEST_P(TextWriters, ALinkIsWrittenThroughAndAFailingDeviceLeftAsItIs) {
  const Writer& w = GetParam();
  make_inputs();
  write_bytes(path("pointed.out"), "the old file\n");
  fs::create_symlink(path("pointed.out"), path("link.out"));
  std::set<std::string> before = listing();
  w.write(folder(), path("link.out"));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(fs::is_symlink(path("link.out")));
  EXPECT_GT(read_bytes(path("pointed.out")).size(), kLimit);
  EXPECT_EQ(listing(), before);

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  fs::create_symlink("/dev/full", path("disk"));
  before = listing();
  w.write(folder(), path("disk"));
  EXPECT_EQ(printed(), write_failed(w, path("disk"), ENOSPC));
  EXPECT_EQ(listing(), before) << "a device named as an output is never removed, nor anything put beside it";
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_P(TextWriters, AWriteThroughALinkThatFailsPartWayLeavesTheFileItNames) {
  const Writer& w = GetParam();
  make_inputs();
  fs::create_directory(path("elsewhere"));
  const std::string named = path("elsewhere/named.out");
  write_bytes(named, "the old file\n");
  fs::create_symlink("elsewhere/named.out", path("link.out"));
  std::set<std::string> before = listing();
  const bool as_today = test::under_file_size_limit(kLimit, [&] {
    w.write(folder(), path("link.out"));
    return printed() == write_failed(w, path("link.out"), EFBIG);
  });
  EXPECT_TRUE(as_today) << "the message is not the writer's own";
  EXPECT_EQ(read_bytes(named), "the old file\n");
  std::set<std::string> beside_named;
  for (const auto& e : fs::directory_iterator(path("elsewhere"))) beside_named.insert(e.path().filename().string());
  EXPECT_EQ(beside_named, std::set<std::string>{"named.out"}) << "a file was left beside the named file";
  if (w.deleted_after_failure) {
    before.erase("link.out");  // the output data file's name is deleted after a failure
  } else {
    EXPECT_EQ(fs::read_symlink(path("link.out")), "elsewhere/named.out");
  }
  EXPECT_EQ(listing(), before);
}

/// Another user: nobody, on Debian.
constexpr uid_t kOther = 65534;

using test::snapshot;

// As the system refuses them with fs.protected_symlinks and fs.protected_regular at 1, whatever
// they are set to on the machine the test runs on; the name is given as a caller gives it.
TEST_P(TextWriters, InAStickyFolderThatEveryoneMayWriteAnotherUsersLinkFilePipeOrDeviceIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links and files to another user";
  const Writer& w = GetParam();
  make_inputs();
  const test::CurrentFolder here(scratch_.dir());
  fs::create_directory(path("pub"));
  ASSERT_EQ(::chmod(path("pub").c_str(), 01777), 0);
  write_bytes(path("root.out"), "root's own file\n");
  ASSERT_EQ(::chmod(path("root.out").c_str(), 0600), 0);
  enum class Kind { link, file, pipe, device };
  struct Case {
    Kind kind;
    std::string refusal;
  };
  const Case cases[] = {
      {Kind::link, "pub/out is a link of another user in a sticky folder that everyone may write, which is not followed"},
      {Kind::file, "pub/out is a file of another user in a sticky folder that everyone may write, which is not replaced"},
      {Kind::pipe, "pub/out is a pipe of another user in a sticky folder that everyone may write, which is not opened"},
      {Kind::device,
       "pub/out is a device of another user in a sticky folder that everyone may write, which is not opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    switch (c.kind) {
      case Kind::link: fs::create_symlink("../root.out", path("pub/out")); break;
      case Kind::file: write_bytes(path("pub/out"), "another user's file\n"); break;
      case Kind::pipe: ASSERT_EQ(::mkfifo(path("pub/out").c_str(), 0666), 0); break;
      case Kind::device: ASSERT_EQ(::mknod(path("pub/out").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0); break;
    }
    ASSERT_EQ(::lchown(path("pub/out").c_str(), kOther, kOther), 0);
    const auto before = snapshot(scratch_.dir());
    const bool ended = test::in_child([&] {
      ::alarm(10);  // a wait in the open ends the child, and the test fails
      w.write(folder(), "pub/out");
      return printed() == Lines{w.refused(c.refusal)};
    });
    EXPECT_TRUE(ended) << "another line was printed, or the write waited";
    EXPECT_EQ(snapshot(scratch_.dir()), before) << "something was written, made, left or deleted";
    fs::remove(path("pub/out"));
  }
}

// A pipe that no process reads would keep the open waiting for good, out of reach of Ctrl-C: the
// write is refused at once, and the pipe stays.
TEST_P(TextWriters, APipeThatNoProcessReadsIsRefusedAtOnce) {
  const Writer& w = GetParam();
  make_inputs();
  const std::string pipe = path("pipe.out");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::set<std::string> before = listing();
  const bool ended = test::in_child([&] {
    ::alarm(10);
    w.write(folder(), pipe);
    const Lines lines = printed();
    const Lines expected{w.refused(pipe + " is a pipe that no process reads, so nothing is written to it")};
    if (lines != expected)
      for (const std::string& l : lines) std::cerr << "printed: " << l << "\n";
    return lines == expected;
  });
  EXPECT_TRUE(ended) << "another line was printed, or the write waited";
  EXPECT_EQ(listing(), before);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

/// Starts a process that opens the pipe for reading (of `size` bytes unless 0), reads it with `read`
/// and ends, well when `read` returned true; returns once the pipe is open (-1 when it cannot be).
pid_t start_reader(const std::string& pipe, int size, const std::function<bool(int fd)>& read) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  std::fflush(nullptr);
  const pid_t reader = ::fork();
  if (reader == 0) {
    ::alarm(20);
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0 || (size > 0 && ::fcntl(fd, F_SETPIPE_SZ, size) < 0) || ::write(ready[1], "r", 1) != 1) std::_Exit(2);
    std::_Exit(read(fd) ? 0 : 3);
  }
  char c = 0;
  const bool opened = reader > 0 && ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  ::close(ready[1]);
  return opened ? reader : -1;
}

/// A reader that closes the pipe after its first byte: of a pipe of one page, so that the writer is
/// still writing when the reader goes.
pid_t start_early_leaver(const std::string& pipe) {
  return start_reader(pipe, 4096, [](int fd) {
    char c = 0;
    while (::read(fd, &c, 1) != 1) ::usleep(1000);
    return true;
  });
}

bool ended_well(pid_t process) {
  int status = 0;
  return ::waitpid(process, &status, 0) == process && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_P(TextWriters, APipeThatAProcessReadsGetsTheWholeText) {
  const Writer& w = GetParam();
  make_inputs();
  w.write(folder(), path("plain.out"));
  const std::string whole = read_bytes(path("plain.out"));
  ASSERT_GT(whole.size(), kLimit);
  const std::string pipe = path("pipe.out");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reader opens the pipe first and reads until the writer has come and gone.
  const pid_t reader = start_reader(pipe, 0, [&](int fd) {
    std::string got;
    char block[4096];
    for (;;) {
      const ssize_t n = ::read(fd, block, sizeof block);
      if (n > 0) got.append(block, static_cast<std::size_t>(n));
      else if (n == 0 && !got.empty()) break;  // the writer closed it
      else if (n == 0 || errno == EAGAIN) ::usleep(1000);
      else return false;
    }
    write_bytes(path("copied.out"), got);
    return true;
  });
  ASSERT_GT(reader, 0);
  w.write(folder(), pipe);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_TRUE(ended_well(reader)) << "the reader did not end well";
  EXPECT_EQ(read_bytes(path("copied.out")), whole);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// The system refuses to open a Unix socket as a file: the writer says why, then its own line.
TEST_P(TextWriters, AUnixSocketAtTheNameIsRefusedWithTheSystemsReason) {
  const Writer& w = GetParam();
  make_inputs();
  const std::string name = path("socket.out");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string_view("socket.out").copy(address.sun_path, sizeof address.sun_path - 1);
  {
    const test::CurrentFolder here(scratch_.dir());  // a socket's name is short
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  const std::set<std::string> before = listing();
  w.write(folder(), name);
  Lines expected{w.unopened_reason(test::cannot_open(name, ENXIO))};
  expected.insert(expected.end(), w.unopened.begin(), w.unopened.end());
  EXPECT_EQ(printed(), expected);
  EXPECT_EQ(listing(), before);
  EXPECT_TRUE(fs::is_socket(name));
  ::close(sock);
}

// A reader that closes the pipe after its first read: the write fails with the system's reason
// and the process goes on (SIGPIPE ends nothing).
TEST_P(TextWriters, APipeWhoseReaderClosesEarlyFailsTheWriteWithTheSystemsReason) {
  const Writer& w = GetParam();
  make_inputs();
  const std::string pipe = path("pipe.out");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const pid_t reader = start_early_leaver(pipe);
  ASSERT_GT(reader, 0);
  const bool survived = test::in_child([&] {
    ::alarm(20);
    w.write(folder(), pipe);
    const Lines lines = printed();
    const Lines expected = write_failed(w, pipe, EPIPE);
    if (lines != expected)
      for (const std::string& l : lines) std::cerr << "printed: " << l << "\n";
    return lines == expected;
  });
  EXPECT_TRUE(survived) << "another line was printed (above), or the writer was ended";
  EXPECT_TRUE(ended_well(reader)) << "the reader did not end well";
  EXPECT_TRUE(fs::is_fifo(pipe));
}

/// Whether the two sets hold the same signals.
bool same_signals(const sigset_t& a, const sigset_t& b) {
  for (int s = 1; s < NSIG; ++s)
    if (::sigismember(&a, s) != ::sigismember(&b, s)) return false;
  return true;
}

// The writers hold SIGPIPE back around their writes: the caller's mask is as it was after each,
// whether it blocked SIGPIPE or not, after a write to a file and after one that a reader's going
// cut short.
TEST_P(TextWriters, TheSignalMaskAfterAWriteIsTheMaskBefore) {
  const Writer& w = GetParam();
  make_inputs();
  const std::string pipe = path("pipe.out");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "SIGPIPE blocked" : "SIGPIPE not blocked");
    const pid_t reader = start_early_leaver(pipe);
    ASSERT_GT(reader, 0);
    const bool kept = test::in_child([&] {
      ::alarm(20);
      sigset_t before;
      ::sigemptyset(&before);
      ::sigaddset(&before, SIGUSR1);  // another signal the caller blocks
      if (blocked) ::sigaddset(&before, SIGPIPE);
      if (::pthread_sigmask(SIG_SETMASK, &before, nullptr) != 0) return false;
      bool same = true;
      for (const std::string& target : {path("plain.out"), pipe}) {
        w.write(folder(), target);
        printed();
        sigset_t after;
        same = ::pthread_sigmask(SIG_SETMASK, nullptr, &after) == 0 && same_signals(before, after) && same;
        if (!same) std::cerr << "the mask changed in the write to " << target << "\n";
      }
      return same;
    });
    EXPECT_TRUE(kept) << "the mask changed (above), or the writer was ended";
    EXPECT_TRUE(ended_well(reader)) << "the reader did not end well";
  }
}

INSTANTIATE_TEST_SUITE_P(Each, TextWriters, ::testing::ValuesIn(kWriters), test::name_of);

// ---- names a search path leaves unresolved ----

/// The writers' refusals of "gone:::x.out" (a path whose only folder does not exist) and
/// "nosuch:::x.out" (no such path); every one prints its refusal before the writer's own failure.
struct Unresolved {
  const char* name;
  std::function<void(const std::string& folder, const std::string& target)> write;
  Lines gone, nosuch;
};

void PrintTo(const Unresolved& u, std::ostream* os) { *os << u.name; }

std::string not_applied(const std::string& path) {
  return "search paths are not applied to this file, so search path '" + path +
         "' gives no folder for file 'x.out'";
}

Lines detector_refusal(const std::string& why, const std::string& failure) {
  return {"ERROR: " + why + " (CREATE_DETECTOR_FILE)", failure};
}

const std::string kNoFolder = "search path 'gone' has no folder in which file 'x.out' can be made";
const std::string kNoPath = "no search path 'nosuch' for file 'x.out'";

const Unresolved kUnresolved[] = {
    {"spe", write_spe, {E(not_applied("gone") + " (KRFput_spe)")}, {E(not_applied("nosuch") + " (KRFput_spe)")}},
    {"slice",
     write_slice,
     {E("error writing slice file: " + not_applied("gone") + " (KRFput_slice)")},
     {E("error writing slice file: " + not_applied("nosuch") + " (KRFput_slice)")}},
    {"cut",
     write_cut,
     {E("error writing cut file: " + not_applied("gone") + " (KRFput_cut)")},
     {E("error writing cut file: " + not_applied("nosuch") + " (KRFput_cut)")}},
    {"short_detector_dat",
     [](const std::string& f, const std::string& t) { convert_detectors(f, t, &DetectorFileNames::short_format); },
     detector_refusal(kNoFolder, "ERROR: Unable to write short format detector.dat file."),
     detector_refusal(kNoPath, "ERROR: Unable to write short format detector.dat file.")},
    {"full_detector_dat",
     [](const std::string& f, const std::string& t) { convert_detectors(f, t, &DetectorFileNames::full_format); },
     detector_refusal(kNoFolder, "ERROR: Unable to write output detector.dat file."),
     detector_refusal(kNoPath, "ERROR: Unable to write output detector.dat file.")},
    {"output_data_file",
     [](const std::string& f, const std::string& t) { convert_detectors(f, t, &DetectorFileNames::output_data); },
     detector_refusal(kNoFolder, "ERROR: Unable to open output data file."),
     detector_refusal(kNoPath, "ERROR: Unable to open output data file.")},
    {"spectra_mapping",
     write_spectra,
     {"ERROR: " + kNoFolder + " (KRFfilecreator_spectra)", "ERROR: Unable to open output file."},
     {"ERROR: " + kNoPath + " (KRFfilecreator_spectra)", "ERROR: Unable to open output file."}},
};

class UnresolvedNames : public test::TextUnitsTest, public ::testing::WithParamInterface<Unresolved> {
 protected:
  UnresolvedNames() : TextUnitsTest("unresolved_names") {}
  void SetUp() override {
    test::TextUnitsTest::SetUp();
    KRTstatus status;
    const Text256 nowhere("/no/such/folder");
    KRFaddpath("gone", std::span<const Text256>(&nowhere, 1), status);
    ASSERT_FALSE(failed(status));
  }
  void TearDown() override {
    KRTstatus status;
    KRFdelpath("gone", status);
    test::TextUnitsTest::TearDown();
  }
};

TEST_P(UnresolvedNames, AreRefusedBeforeAnythingIsOpened) {
  const Unresolved& u = GetParam();
  const test::CurrentFolder here(scratch_.dir());  // where a name left as given would be made
  const std::string folder = scratch_.dir().string();
  u.write(folder, path("first.out"));  // the inputs
  fs::remove(path("first.out"));
  printed();
  std::set<std::string> before;
  for (const auto& e : fs::directory_iterator(scratch_.dir())) before.insert(e.path().filename().string());
  for (const auto& [target, lines] : {std::pair{"gone:::x.out", u.gone}, std::pair{"nosuch:::x.out", u.nosuch}}) {
    SCOPED_TRACE(target);
    u.write(folder, target);
    EXPECT_EQ(printed(), lines);
    std::set<std::string> after;
    for (const auto& e : fs::directory_iterator(scratch_.dir())) after.insert(e.path().filename().string());
    EXPECT_EQ(after, before) << "a file was made in the current folder";
  }
}

INSTANTIATE_TEST_SUITE_P(Each, UnresolvedNames, ::testing::ValuesIn(kUnresolved), test::name_of);

}  // namespace
}  // namespace vx
