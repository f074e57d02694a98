// The output of a writer put at its name only once it is whole: through symbolic links, the file
// they name is replaced in its own folder and the links stay; a close or a rename that fails
// leaves nothing beside the name; the new file is its owner's alone until it is whole; a name of a
// process's descriptor is written through that descriptor.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "file_size_limit.hpp"
#include "files/file_replacement.hpp"
#include "scratch_folder.hpp"
#include "tree_snapshot.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t kLimit = 4096;

std::string contents(const std::string& name) { return test::file_bytes(name); }

void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

class FileReplacementTest : public ::testing::Test {
 protected:
  [[nodiscard]] std::string path(const std::string& name) const { return scratch_.path(name); }
  /// Every name under the test's folder, dot files and links included, each link with what it holds.
  [[nodiscard]] std::map<std::string, std::string> tree() const {
    std::map<std::string, std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(scratch_.dir())) {
      const std::string name = e.path().lexically_relative(scratch_.dir()).string();
      names[name] = e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string() : "";
    }
    return names;
  }

  test::ScratchFolder scratch_{"file_replacement"};
};

/// Links made in order in the folders "here" and "there", the first named as the output; the last
/// names there/data.txt, which holds an old file unless the link dangles.
struct Through {
  const char* what;
  std::vector<std::pair<const char*, const char*>> links;  // name, what it holds ("@" for the folder)
  bool old_file;
};

const Through kThrough[] = {
    {"a link", {{"here/out", "@/there/data.txt"}}, true},
    {"a relative link", {{"here/out", "../there/data.txt"}}, true},
    {"a chain of links", {{"here/out", "hop"}, {"here/hop", "@/there/step"}, {"there/step", "data.txt"}}, true},
    {"a dangling link", {{"here/out", "../there/data.txt"}}, false},
    {"a chain ending in a dangling link", {{"here/out", "../there/step"}, {"there/step", "data.txt"}}, false},
};

TEST_F(FileReplacementTest, ThroughLinksTheNamedFileIsReplacedInItsFolderAndTheLinksStay) {
  const std::string data = path("there/data.txt");
  for (const Through& c : kThrough) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path("here"));
    fs::remove_all(path("there"));
    fs::create_directories(path("here"));
    fs::create_directories(path("there"));
    for (auto [name, held] : c.links) {
      std::string target = held;
      if (target.front() == '@') target = scratch_.dir().string() + target.substr(1);
      fs::create_symlink(target, path(name));
    }
    if (c.old_file) {
      write_file(data, "old\n");
      fs::permissions(data, fs::perms(0640));
      fs::create_hard_link(data, path("there/second"));  // keeps the old file once it is replaced
    }
    const auto before = tree();

    // A write that fails part way, as on a full disc: the named file is as it was, or still absent.
    const bool refused = test::under_file_size_limit(kLimit, [&] {
      FileReplacement out;
      return out.open(path("here/out")) && out.beside() && !out.write(std::string(2 * kLimit, 'x')) &&
             !out.finish();
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(tree(), before);
    if (c.old_file) {
      EXPECT_EQ(contents(data), "old\n");
    }

    FileReplacement out;
    ASSERT_TRUE(out.open(path("here/out")));
    EXPECT_TRUE(out.beside());
    EXPECT_TRUE(out.write("new\n"));
    EXPECT_TRUE(out.finish());
    EXPECT_EQ(contents(data), "new\n");
    auto after = before;
    after["there/data.txt"] = "";
    EXPECT_EQ(tree(), after) << "a link changed, or a file was left beside one";
    if (c.old_file) {
      EXPECT_EQ(fs::status(data).permissions(), fs::perms(0640)) << "the permissions are the named file's";
      EXPECT_EQ(contents(path("there/second")), "old\n") << "written in place, not replaced";
    }
  }
}

// Made beside the link, the new file could not be renamed to the name the link ends at when that
// name is on another file system: it is made in that name's folder.
TEST_F(FileReplacementTest, ThroughADanglingLinkTheOneTemporaryStandsInTheFolderOfTheNameItEndsAt) {
  for (const Through& c : kThrough) {
    if (c.old_file) continue;
    SCOPED_TRACE(c.what);
    fs::remove_all(path("here"));
    fs::remove_all(path("there"));
    fs::create_directories(path("here"));
    fs::create_directories(path("there"));
    for (auto [name, held] : c.links) fs::create_symlink(held, path(name));

    FileReplacement out;
    ASSERT_TRUE(out.open(path("here/out")));
    ASSERT_TRUE(out.beside());
    EXPECT_TRUE(out.write("new\n"));
    std::vector<std::string> temporaries;
    for (const auto& [name, held] : tree())
      if (fs::path(name).filename().string().rfind(".vemoexc-", 0) == 0) temporaries.push_back(name);
    ASSERT_EQ(temporaries.size(), 1u) << "while the write is under way";
    EXPECT_EQ(fs::path(temporaries[0]).parent_path(), fs::path("there")) << temporaries[0];
    EXPECT_TRUE(out.finish());
    EXPECT_EQ(contents(path("there/data.txt")), "new\n");
  }
}

TEST_F(FileReplacementTest, ALoopOfLinksIsRefusedAndNothingMade) {
  fs::create_symlink("second", path("first"));
  fs::create_symlink("first", path("second"));
  const auto before = tree();
  FileReplacement out;
  EXPECT_FALSE(out.open(path("first")));
  EXPECT_EQ(tree(), before);
}

/// What is at the name when the output is opened: an old file, or nothing.
struct Start {
  const char* what;
  bool old_file;
};
const Start kStarts[] = {{"over an old file", true}, {"a new name", false}};

TEST_F(FileReplacementTest, ARenameThatFailsLeavesNoNewFileBeside) {
  const std::string target = path("target.txt");
  for (const Start& s : kStarts) {
    SCOPED_TRACE(s.what);
    if (s.old_file) write_file(target, "old\n");
    FileReplacement out;
    ASSERT_TRUE(out.open(target));
    ASSERT_TRUE(out.beside());
    EXPECT_TRUE(out.write("new\n"));
    // A folder takes the name meanwhile: no file can be renamed over it.
    fs::remove(target);
    fs::create_directory(target);
    EXPECT_FALSE(out.finish());
    EXPECT_EQ(tree(), (std::map<std::string, std::string>{{"target.txt", ""}}));
    EXPECT_TRUE(fs::is_directory(target));
    fs::remove(target);
  }
}

TEST_F(FileReplacementTest, ACloseThatFailsLeavesTheOldFileAndNoNewOneBeside) {
  const std::string target = path("target.txt");
  for (const Start& s : kStarts) {
    SCOPED_TRACE(s.what);
    if (s.old_file) write_file(target, "old\n");
    const auto before = tree();
    FileReplacement out;
    ASSERT_TRUE(out.open(target));
    ASSERT_TRUE(out.beside());
    EXPECT_TRUE(out.write("new\n"));
    // Its descriptor closed behind its back: the output's own close then fails.
    ASSERT_EQ(::close(out.descriptor()), 0);
    EXPECT_FALSE(out.finish());
    EXPECT_EQ(tree(), before);
    if (s.old_file) {
      EXPECT_EQ(contents(target), "old\n");
    }
    fs::remove(target);
  }
}

/// A descriptor of the test process: a pipe, or a log opened to append or to write from its start.
enum class Held { kPipe, kAppendedLog, kWrittenLog };

struct Descriptor {
  const char* what;
  Held held;
};
const Descriptor kDescriptors[] = {
    {"a pipe", Held::kPipe},
    {"a log opened to append", Held::kAppendedLog},
    {"a log opened to write", Held::kWrittenLog},
};

/// How the writer is given the name of descriptor N.
struct DescriptorName {
  const char* what;
  std::string (*name)(int n, const std::string& link);  // `link`: a link made for the case
};
const DescriptorName kDescriptorNames[] = {
    {"/proc/self/fd/N", [](int n, const std::string&) { return "/proc/self/fd/" + std::to_string(n); }},
    {"/dev/fd/N", [](int n, const std::string&) { return "/dev/fd/" + std::to_string(n); }},
    {"/proc/<pid>/fd/N",
     [](int n, const std::string&) { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(n); }},
    {"/proc/thread-self/fd/N", [](int n, const std::string&) { return "/proc/thread-self/fd/" + std::to_string(n); }},
    {"a link to /dev/fd/N, as /dev/stdout is", [](int n, const std::string& link) {
       std::filesystem::create_symlink("/dev/fd/" + std::to_string(n), link);
       return link;
     }},
};

bool write_all(int fd, std::string_view text) { return ::write(fd, text.data(), text.size()) == ssize_t(text.size()); }

std::string read_all(int fd) {
  std::string text;
  char block[256];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) text.append(block, std::size_t(n));
  return text;
}

TEST_F(FileReplacementTest, ANameOfThisProcesssDescriptorIsWrittenThroughItAmongItsOwnLines) {
  const std::string log = path("log.txt");
  const std::string link = path("stdout");
  for (const Descriptor& d : kDescriptors) {
    for (const DescriptorName& n : kDescriptorNames) {
      SCOPED_TRACE(std::string(d.what) + " named " + n.what);
      int ends[2] = {-1, -1};  // the pipe's, or the log's descriptor alone
      if (d.held == Held::kPipe) {
        ASSERT_EQ(::pipe(ends), 0);
      } else {
        write_file(log, "before the session\n");
        ends[1] = ::open(log.c_str(), d.held == Held::kAppendedLog ? O_WRONLY | O_APPEND : O_WRONLY | O_TRUNC);
        ASSERT_GE(ends[1], 0);
      }
      const std::string name = n.name(ends[1], link);
      const auto before = tree();
      EXPECT_TRUE(write_all(ends[1], "earlier\n"));

      FileReplacement out;
      EXPECT_TRUE(out.open(name));
      EXPECT_FALSE(out.beside());
      EXPECT_TRUE(out.write("the writer's text\n"));
      EXPECT_TRUE(out.finish());
      EXPECT_TRUE(write_all(ends[1], "later\n")) << "the process's own descriptor stays open";
      ASSERT_EQ(::close(ends[1]), 0);

      const std::string lines = "earlier\nthe writer's text\nlater\n";
      if (d.held == Held::kPipe) {
        EXPECT_EQ(read_all(ends[0]), lines);
        ::close(ends[0]);
      } else {
        EXPECT_EQ(contents(log), d.held == Held::kAppendedLog ? "before the session\n" + lines : lines);
      }
      EXPECT_EQ(tree(), before) << "nothing made, renamed or removed";
      fs::remove(link);
      fs::remove(log);
    }
  }
}

TEST_F(FileReplacementTest, ANameOfAnotherProcesssDescriptorIsAppendedTo) {
  const std::string log = path("log.txt");
  write_file(log, "earlier\n");
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds the log open until the test closes its end of the pipe.
    ::close(hold[1]);
    char c = 0;
    ssize_t n = 0;
    do n = ::read(hold[0], &c, 1);
    while (n < 0 && errno == EINTR);
    std::_Exit(0);
  }
  ::close(hold[0]);
  ::close(fd);  // the child's descriptor alone: none of this process stands behind the name
  const auto before = tree();

  FileReplacement out;
  EXPECT_TRUE(out.open("/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd)));
  EXPECT_FALSE(out.beside());
  EXPECT_TRUE(out.write("the writer's text\n"));
  EXPECT_TRUE(out.finish());
  ::close(hold[1]);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(contents(log), "earlier\nthe writer's text\n");
  EXPECT_EQ(tree(), before);
}

TEST_F(FileReplacementTest, ALinkInAnOrdinaryFolderNamedAsADescriptorFolderIsALink) {
  const std::string data = path("data.txt");
  write_file(data, "old\n");
  fs::create_directories(path("4242/fd"));
  fs::create_symlink("../../data.txt", path("4242/fd/7"));
  FileReplacement out;
  ASSERT_TRUE(out.open(path("4242/fd/7")));
  EXPECT_TRUE(out.beside());
  EXPECT_TRUE(out.write("new\n"));
  EXPECT_TRUE(out.finish());
  EXPECT_EQ(contents(data), "new\n");
  EXPECT_TRUE(fs::is_symlink(path("4242/fd/7")));
}

TEST_F(FileReplacementTest, ADescriptorOpenOnlyForReadingIsNoOutput) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  FileReplacement out;
  EXPECT_FALSE(out.open("/dev/fd/" + std::to_string(ends[0])));
  EXPECT_FALSE(out.is_open());
  ::close(ends[0]);
  ::close(ends[1]);
}

/// The umask of the process for as long as the object lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : before_(::umask(mask)) {}
  ~Umask() { ::umask(before_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t before_;
};

struct Modes {
  const char* what;
  int old_mode;  // -1: no old file
  mode_t umask;
  mode_t final_mode;
};
const Modes kModes[] = {
    {"a new name, umask 022", -1, 022, 0644},
    {"a new name, umask 077", -1, 077, 0600},
    {"a new name, umask 002", -1, 002, 0664},
    {"over an old file of 0640", 0640, 022, 0640},
    {"over an old file of 0604, umask 077", 0604, 077, 0604},
    {"over an old file with set-id bits", 06750, 022, 06750},
};

TEST_F(FileReplacementTest, TheNewFileIsItsOwnersAloneUntilWholeAndThenTakesItsMode) {
  const std::string target = path("target.txt");
  for (const Modes& m : kModes) {
    SCOPED_TRACE(m.what);
    fs::remove(target);
    if (m.old_mode >= 0) {
      write_file(target, "old\n");
      ASSERT_EQ(::chmod(target.c_str(), mode_t(m.old_mode)), 0);
    }
    const Umask mask(m.umask);
    FileReplacement out;
    ASSERT_TRUE(out.open(target));
    ASSERT_TRUE(out.beside());
    EXPECT_TRUE(out.write("new\n"));
    std::vector<std::string> temporaries;
    for (const auto& e : fs::directory_iterator(scratch_.dir())) {
      if (e.path().filename().string().rfind(".vemoexc-", 0) == 0) temporaries.push_back(e.path().string());
    }
    ASSERT_EQ(temporaries.size(), 1U);
    struct stat seen {};
    ASSERT_EQ(::stat(temporaries[0].c_str(), &seen), 0);
    EXPECT_EQ(seen.st_mode & 07777, 0600U) << "another user could read it while it is written";
    EXPECT_TRUE(out.finish());
    ASSERT_EQ(::stat(target.c_str(), &seen), 0);
    EXPECT_EQ(seen.st_mode & 07777, m.final_mode);
    EXPECT_EQ(contents(target), "new\n");
  }
}

/// Another user, and that user's group: nobody's on Debian.
constexpr uid_t kOther = 65534;
constexpr gid_t kOtherGroup = 65534;

/// A link or a file that a shared-folder case makes, in the order given.
struct Made {
  const char* name;
  const char* link;  // what the link holds; null: a file holding "old\n", or a node of that type
  bool others;       // given to the other user, else the caller's
  mode_t type = S_IFREG;
};

/// What stands in the folder "pub" (of that mode, root's or the other user's) and in "safe" (0755,
/// root's, holding root's own file data.txt of mode 0600) when `given` is opened.
struct Shared {
  const char* what;
  mode_t mode;
  bool others_folder;
  std::vector<Made> made;
  const char* given;
  OpenOutcome outcome;
  const char* named;  // refused, or written through the links
  bool folder_in_root_group = false;  // the other user's folder, of a group that is not that user's
};

const Shared kShared[] = {
    {"another user's link", 01777, false, {{"pub/out", "../safe/data.txt", true}}, "pub/out",
     OpenOutcome::others_link, "pub/out"},
    {"another user's dangling link", 01777, false, {{"pub/out", "../safe/none.txt", true}}, "pub/out",
     OpenOutcome::others_link, "pub/out"},
    {"another user's link after the caller's own", 01777, false,
     {{"pub/out", "hop", false}, {"pub/hop", "../safe/data.txt", true}}, "pub/out", OpenOutcome::others_link,
     "pub/hop"},
    {"another user's link reached from an ordinary folder", 01777, false,
     {{"safe/out", "../pub/hop", false}, {"pub/hop", "../safe/data.txt", true}}, "safe/out",
     OpenOutcome::others_link, "safe/../pub/hop"},
    {"the caller's own link", 01777, false, {{"pub/out", "../safe/data.txt", false}}, "pub/out", OpenOutcome::open,
     "safe/data.txt"},
    {"the folder owner's link", 01777, true, {{"pub/out", "../safe/data.txt", true}}, "pub/out", OpenOutcome::open,
     "safe/data.txt"},
    {"another user's link in a folder that is not sticky", 0777, false, {{"pub/out", "../safe/data.txt", true}},
     "pub/out", OpenOutcome::open, "safe/data.txt"},
    {"another user's link in a sticky folder only its group may write", 01775, false,
     {{"pub/out", "../safe/data.txt", true}}, "pub/out", OpenOutcome::open, "safe/data.txt"},
    {"another user's file", 01777, false, {{"pub/out", nullptr, true}}, "pub/out", OpenOutcome::others_file,
     "pub/out"},
    {"another user's file at the end of the caller's link", 01777, false,
     {{"safe/out", "../pub/data.txt", false}, {"pub/data.txt", nullptr, true}}, "safe/out",
     OpenOutcome::others_file, "safe/../pub/data.txt"},
    {"the caller's own file", 01777, false, {{"pub/out", nullptr, false}}, "pub/out", OpenOutcome::open, "pub/out"},
    {"the folder owner's file", 01777, true, {{"pub/out", nullptr, true}}, "pub/out", OpenOutcome::open, "pub/out"},
    {"another user's file in a folder that is not sticky", 0777, false, {{"pub/out", nullptr, true}}, "pub/out",
     OpenOutcome::open, "pub/out"},
    {"a new name", 01777, false, {}, "pub/out", OpenOutcome::open, "pub/out"},
    {"the folder owner's link, the folder of another group", 01777, true, {{"pub/out", "../safe/data.txt", true}},
     "pub/out", OpenOutcome::open, "safe/data.txt", true},
    {"the folder owner's file, the folder of another group", 01777, true, {{"pub/out", nullptr, true}}, "pub/out",
     OpenOutcome::open, "pub/out", true},
    {"another user's pipe", 01777, false, {{"pub/out", nullptr, true, S_IFIFO}}, "pub/out", OpenOutcome::others_pipe,
     "pub/out"},
    {"another user's device", 01777, false, {{"pub/out", nullptr, true, S_IFCHR}}, "pub/out",
     OpenOutcome::others_device, "pub/out"},
};

using test::snapshot;

// As the system refuses them with fs.protected_symlinks and fs.protected_regular at 1, whatever
// they are set to on the machine the test runs on.
TEST_F(FileReplacementTest, InAStickyFolderThatEveryoneMayWriteAnotherUsersLinkOrFileIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links and files to another user";
  for (const Shared& c : kShared) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path("pub"));
    fs::remove_all(path("safe"));
    fs::create_directory(path("pub"));
    fs::create_directory(path("safe"));
    ASSERT_EQ(::chmod(path("pub").c_str(), c.mode), 0);
    if (c.others_folder) {
      ASSERT_EQ(::chown(path("pub").c_str(), kOther, c.folder_in_root_group ? 0 : kOtherGroup), 0);
    }
    write_file(path("safe/data.txt"), "root's\n");
    ASSERT_EQ(::chmod(path("safe/data.txt").c_str(), 0600), 0);
    for (const Made& m : c.made) {
      if (m.link != nullptr) fs::create_symlink(m.link, path(m.name));
      else if (m.type == S_IFREG) write_file(path(m.name), "old\n");
      else ASSERT_EQ(::mknod(path(m.name).c_str(), m.type | 0666, ::makedev(1, 3)), 0);
      if (m.others) {
        ASSERT_EQ(::lchown(path(m.name).c_str(), kOther, kOtherGroup), 0);
      }
    }
    const auto before = snapshot(scratch_.dir());

    FileReplacement out;
    const OutputOpen opened = out.open(path(c.given));
    EXPECT_EQ(opened.outcome, c.outcome) << opened.refusal();
    if (c.outcome != OpenOutcome::open) {
      EXPECT_EQ(opened.refused, path(c.named));
      EXPECT_FALSE(out.is_open());
      EXPECT_EQ(snapshot(scratch_.dir()), before) << "something was written, made or left";
      continue;
    }
    EXPECT_EQ(opened.refusal(), "");
    EXPECT_TRUE(out.write("new\n"));
    EXPECT_TRUE(out.finish());
    EXPECT_EQ(contents(path(c.named)), "new\n");
    auto after = before;
    const std::string owner = after.count(c.named) ? after[c.named].substr(after[c.named].rfind(" of ")) : " of 0";
    after[c.named] = "new\n" + owner;
    EXPECT_EQ(snapshot(scratch_.dir()), after) << "a link changed, a file was left, or an owner changed";
  }
}

// A user's own link to that user's own file, in a sticky folder that everyone may write, run as
// that user.
TEST_F(FileReplacementTest, InAStickyFolderAUsersOwnLinkToTheirOwnFileIsFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  const test::ReachableFolder reachable("files_other_user");
  const std::string pub = reachable.path("pub");
  fs::create_directory(pub);
  ASSERT_EQ(::chmod(pub.c_str(), 01777), 0);
  const bool written = test::in_child([&] {
    if (!test::become(kOther, kOtherGroup)) return false;
    write_file(pub + "/own.txt", "old\n");
    std::error_code ec;
    fs::create_symlink("own.txt", pub + "/out", ec);
    FileReplacement out;
    return !ec && out.open(pub + "/out") && out.beside() && out.write("new\n") && out.finish();
  });
  EXPECT_TRUE(written);
  EXPECT_EQ(contents(pub + "/own.txt"), "new\n");
  EXPECT_TRUE(fs::is_symlink(pub + "/out"));
  struct stat st {};
  ASSERT_EQ(::stat((pub + "/own.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOther);
}

/// A group of the caller's other than its own: another user's under root, else a supplementary one.
std::optional<gid_t> another_group() {
  if (::geteuid() == 0) return kOtherGroup;
  gid_t groups[64];
  const int n = ::getgroups(64, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] != ::getegid()) return groups[i];
  return std::nullopt;
}

TEST_F(FileReplacementTest, AReplacedFileKeepsTheOldFilesOwnerAndGroup) {
  const std::optional<gid_t> group = another_group();
  if (!group) GTEST_SKIP() << "the caller belongs to no group but its own";
  struct Owners {
    const char* what;
    uid_t owner;
    gid_t group;
  };
  std::vector<Owners> cases{{"another group", ::geteuid(), *group}};
  if (::geteuid() == 0) cases.push_back({"another owner and group", kOther, kOtherGroup});
  const std::string target = path("target.txt");
  for (const Owners& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(target, "old\n");
    ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
    FileReplacement out;
    ASSERT_TRUE(out.open(target));
    ASSERT_TRUE(out.beside());
    EXPECT_TRUE(out.write("new\n"));
    EXPECT_TRUE(out.finish());
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(contents(target), "new\n");
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
  }
}

}  // namespace
}  // namespace vx
