// The open of a NeXus file judges its name as the text writers judge theirs: in a sticky folder that
// everyone may write, another user's link is not followed, and a create does not empty another
// user's file, pipe or device, whatever fs.protected_* are set to; HDF5 opens the very file judged,
// so a link swapped in meanwhile is never followed; a pipe never makes the open wait; and a new file
// records the caller's name of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "core/options.hpp"
#include "dataset_2d/host_support.hpp"
#include "file_size_limit.hpp"
#include "files/fileio.hpp"
#include "files/nexus_groups.hpp"
#include "files_support.hpp"
#include "nexus_alter.hpp"
#include "standin_classes.hpp"
#include "tree_snapshot.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::E;
using test::FilesTest;
using test::Lines;
using test::printed;
using test::snapshot;

/// Another user: neither of the callers nor the owner of a folder of root's.
constexpr uid_t kOther = 65533;
/// A caller that is not root: nobody, on Debian.
constexpr uid_t kNobody = 65534;

std::string contents(const std::string& name) { return test::file_bytes(name); }

/// The groups at the top of a NeXus file.
std::set<std::string> groups_of(const std::string& file) {
  std::set<std::string> names;
  for (const test::alter::Entry& e : test::alter::entries(file))
    if (e.group && e.path.find('/', 1) == std::string::npos) names.insert(e.path.substr(1));
  return names;
}

/// A NeXus file holding one group of that name, whose item "n" holds 1.
void make_nexus(const std::string& name, const std::string& group) {
  KRTstatus status;
  KRTfileio f;
  KRFfile_open(f, name, kFileCreate, status);
  KRBfileMakeGroup(f, group, "NXpart");
  KRBfileOpenGroup(f, group, "NXpart");
  KRBfileWriteInteger(f, "n", 1, status);
  KRBfileCloseGroup(f, group);
  KRFfile_close(f, status);
  printed();
}

/// What a caller does with a file opened in the mode: reads the group "old" in mode 1, writes a
/// group "fresh" in the others; the lines printed, those of the open among them.
Lines use_file(const std::string& name, std::int32_t mode) {
  KRTstatus status;
  KRTfileio f;
  KRFfile_open(f, name, mode, status);
  if (!failed(status)) {
    if (mode == kFileRead) {
      std::int32_t n = 0;
      KRBfileOpenGroup(f, "old", "NXpart");
      KRBfileReadInteger(f, "n", n, status);
      KRBfileCloseGroup(f, "old");
      if (n != 1) KRBprintLine("group old not read");
    } else {
      KRBfileMakeGroup(f, "fresh", "NXpart");
      KRBfileOpenGroup(f, "fresh", "NXpart");
      KRBfileWriteInteger(f, "n", 2, status);
      KRBfileCloseGroup(f, "fresh");
    }
    KRFfile_close(f, status);
  }
  return printed();
}

constexpr std::string_view kOthersLink =
    " is a link of another user in a sticky folder that everyone may write, which is not followed (KRFfile_open)";
constexpr std::string_view kOthersFile =
    " is a file of another user in a sticky folder that everyone may write, which is not replaced (KRFfile_open)";
constexpr std::string_view kOthersPipe =
    " is a pipe of another user in a sticky folder that everyone may write, which is not opened (KRFfile_open)";
constexpr std::string_view kOthersDevice =
    " is a device of another user in a sticky folder that everyone may write, which is not opened (KRFfile_open)";
constexpr std::string_view kPipe = " is a pipe, which cannot hold a NeXus file (KRFfile_open)";

/// The lines of an open refused: why, then the open's usual failure, naming the name as given.
Lines refused(const std::string& named, std::string_view why, const std::string& given) {
  return {E(named + std::string(why)), E("Error in KRFfile_open of " + given)};
}

/// Runs `body` in a child whose error output goes to the file, with HDF5 printing its reports there
/// as it does by default (a host that uses HDF5 itself may have it so); true when `body` held and
/// HDF5's setting is that still. `printed` is what reached the error output.
template <class F>
bool on_error_output(const std::string& file, std::string& printed, F&& body) {
  const bool ran = test::in_child([&] {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return false;
    test::alter::print_hdf5_reports();
    return body() && test::alter::hdf5_reports_printed();
  });
  printed = contents(file);
  return ran;
}

// ---- the name of a new file ----

class NexusOpen : public FilesTest {};

TEST_F(NexusOpen, ANewFileRecordsTheNameItWasOpenedBy) {
  const std::string name = path("kept.nxs");
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing file" : "a new file");
    if (existing) make_nexus(name, "old");
    EXPECT_EQ(use_file(name, kFileCreate), Lines{});
    EXPECT_EQ(test::alter::text_attribute(name, "/", "file_name"), name);
    EXPECT_EQ(groups_of(name), std::set<std::string>{"fresh"});
    fs::remove(name);
  }
}

// NeXus's own report of a file it cannot open names the file as the caller does.
TEST_F(NexusOpen, TheNeXusLibrarysReportNamesTheCallersName) {
  const std::string name = path("words.nxs");
  std::ofstream(name) << "not an object file\n";
  EXPECT_EQ(use_file(name, kFileRead),
            (Lines{"failed to determine filetype for " + name, E("Error in KRFfile_open of " + name)}));
}

// A create where the system makes no file says the system's reason, as an open to read does, and
// leaves nothing: a folder on the way that does not exist (a name "~/..." among them, which names a
// folder "~"), or a folder that takes no new file of the caller's.
TEST_F(NexusOpen, ACreateWhereNoFileCanBeMadeSaysTheSystemsReasonAndLeavesNothing) {
  for (const std::string& missing : {path("no/such/folder/x.nxs"), path("~/x.nxs")}) {
    EXPECT_EQ(use_file(missing, kFileCreate), test::open_refused(missing, ENOENT, missing));
  }
  EXPECT_TRUE(fs::is_empty(dir_));
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user in a folder of root's";
  const test::ReachableFolder reachable("nexus_closed");
  const std::string closed = reachable.path("x.nxs");
  const bool ran = test::in_child([&] {
    if (!test::become(kNobody, kNobody)) return false;
    const Lines lines = use_file(closed, kFileCreate);
    if (lines == test::open_refused(closed, EACCES, closed)) return true;
    for (const std::string& l : lines) std::fprintf(stderr, "printed: %s\n", l.c_str());
    return false;
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(fs::exists(closed));
}

// A pipe at the name is refused at once in every mode, whether or not a process reads it: HDF5
// cannot seek in one, and the library's own open of it for reading would wait for a writer. The
// file type of a pipe is text, told without opening it.
TEST_F(NexusOpen, APipeIsRefusedAtOnceInEveryMode) {
  const std::string pipe = path("pipe.nxs");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::int32_t mode : {kFileRead, kFileReadWrite, kFileReadWriteOld, kFileCreate}) {
    SCOPED_TRACE(mode);
    const bool ended = test::in_child([&] {
      ::alarm(10);  // a wait in the open ends the child, and the test fails
      return use_file(pipe, mode) == refused(pipe, kPipe, pipe);
    });
    EXPECT_TRUE(ended);
  }
  const bool answered = test::in_child([&] {
    ::alarm(10);
    return KRFfile_type(pipe) == kFileTypeText && printed().empty();
  });
  EXPECT_TRUE(answered) << "the file type of a pipe";
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "a file was made beside it";
}

// What HDF5 meets at the name, it reports in the library's lines or not at all: nothing reaches
// the error output, which the host's window and evalc never show, and the host's own setting of
// HDF5's reports is as it was after each call. A folder, a file cut short; the file type of each,
// its open to read and to rewrite, and through the host a write that HDF5 refuses.
TEST_F(NexusOpen, NothingReachesTheErrorOutputWhereHdf5Fails) {
  ASSERT_TRUE(fs::create_directory(path("folder.nxs")));
  make_nexus(path("whole.nxs"), "old");
  const std::string whole = contents(path("whole.nxs"));
  std::ofstream(path("cut.nxs"), std::ios::binary) << whole.substr(0, whole.size() / 3);
  std::string seen;
  const bool ran = on_error_output(path("stderr.txt"), seen, [&] {
    bool as_said = true;
    for (const char* name : {"folder.nxs", "cut.nxs"}) {
      as_said = KRFfile_type(path(name)) == kFileTypeText && as_said;
      for (const std::int32_t mode : {kFileRead, kFileReadWrite}) {
        KRTstatus status;
        KRTfileio f;
        KRFfile_open(f, path(name), mode, status);
        as_said = failed(status) && as_said;
      }
    }
    printed();
    // A group that a file opened to read cannot take: the NeXus library's HDF5 call fails.
    testing::define_standin_class<KRToptions>();
    testing::define_standin_class<KRTfileio>();
    const auto opened = test::call_op("KRTfileio", "open", {standin::object("KRTfileio"),
                                                            standin::str(path("whole.nxs")), standin::num(1)});
    const auto written = test::call_op("KRToptions", "write", {standin::object("KRToptions"), opened.outputs.at(0),
                                                               standin::str("opts")});
    test::call_op("KRTfileio", "close", {opened.outputs.at(0)});
    standin::take_output();
    return !opened.failed && written.failed && as_said;
  });
  EXPECT_TRUE(ran) << "a call ended otherwise, or the host's setting of HDF5's reports was changed";
  EXPECT_EQ(seen, "");
}

// ---- what an open leaves ----

/// The descriptors this process has open.
std::size_t open_descriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The library makes the file, then NeXus fails to write its first bytes: the file goes, and the
// NeXus library's report and the open's failure are what is said.
TEST_F(NexusOpen, ACreateThatNeXusFailsAfterTheFileIsMadeLeavesNothing) {
  const std::string name = path("limited.nxs");
  const Lines expected{"ERROR: cannot open file: " + name, E("Error in KRFfile_open of " + name)};
  const bool ran = test::under_file_size_limit(0, [&] {
    KRTstatus status;
    KRTfileio f;
    const std::size_t before = open_descriptors();
    KRFfile_open(f, name, kFileCreate, status);
    const Lines lines = printed();
    if (lines != expected)
      for (const std::string& l : lines) std::fprintf(stderr, "printed: %s\n", l.c_str());
    return failed(status) && !KRFfile_is_open(f) && lines == expected && open_descriptors() == before;
  });
  EXPECT_TRUE(ran) << "another line, or none, was printed (above), or a descriptor was left open";
  EXPECT_TRUE(fs::is_empty(dir_)) << "the file made was left";
}

TEST_F(NexusOpen, NoDescriptorIsLeftOpen) {
  const std::string name = path("counted.nxs");
  std::ofstream(path("words.txt")) << "not an object file\n";
  const std::size_t before = open_descriptors();
  const struct {
    const char* what;
    std::string name;
    std::int32_t mode;
    bool fails;
  } cases[] = {
      {"a create", name, kFileCreate, false},
      {"a create over an old file", name, kFileCreate, false},
      {"a read", path("old.nxs"), kFileRead, false},
      {"a rewrite", path("old.nxs"), kFileReadWrite, false},
      {"a create that fails", path("no/such/folder/x.nxs"), kFileCreate, true},
      {"a read of a missing file", path("absent.nxs"), kFileRead, true},
      {"a read of a text file", path("words.txt"), kFileRead, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    make_nexus(path("old.nxs"), "old");
    EXPECT_EQ(use_file(c.name, c.mode).empty(), !c.fails);
    EXPECT_EQ(open_descriptors(), before);
  }
  for (const std::string& asked : {name, path("words.txt"), path("absent.nxs")}) {
    KRFfile_type(asked);
    EXPECT_EQ(open_descriptors(), before) << "the file type of " << asked;
  }
}

// A pipe named through a descriptor of it that opens nothing (/dev/fd/N) is a pipe all the same: its
// file type is text and an open is refused at once, in every mode. Neither leaves a descriptor open,
// nor do the file type and the open of a NeXus file named so.
TEST_F(NexusOpen, APipeNamedThroughADescriptorIsRefusedAtOnceAndNoDescriptorIsLeft) {
  const std::string pipe = path("pipe.nxs"), data = path("data.nxs");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  make_nexus(data, "old");
  const int pipe_fd = ::open(pipe.c_str(), O_PATH | O_CLOEXEC);
  const int data_fd = ::open(data.c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(pipe_fd, 0);
  ASSERT_GE(data_fd, 0);
  const std::string pipe_name = "/dev/fd/" + std::to_string(pipe_fd);
  const std::string data_name = "/dev/fd/" + std::to_string(data_fd);
  for (const std::int32_t mode : {kFileRead, kFileReadWrite, kFileReadWriteOld, kFileCreate}) {
    SCOPED_TRACE(mode);
    make_nexus(data, "old");
    const bool answered = test::in_child([&] {
      ::alarm(10);  // a wait ends the child, and the test fails
      const std::size_t before = open_descriptors();
      const bool pipe_as_said = KRFfile_type(pipe_name) == kFileTypeText && printed().empty() &&
                                use_file(pipe_name, mode) == refused(pipe_name, kPipe, pipe_name);
      const bool data_as_said = KRFfile_type(data_name) == kFileTypeNexus && use_file(data_name, mode).empty();
      return pipe_as_said && data_as_said && open_descriptors() == before;
    });
    EXPECT_TRUE(answered) << "a call waited, answered or printed otherwise, or left a descriptor open";
  }
  ::close(pipe_fd);
  ::close(data_fd);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// The system follows at most 40 links in one name; so do the opens, and a file type.
TEST_F(NexusOpen, AChainOfFortyLinksIsFollowedAndOneOfFortyOneIsNot) {
  make_nexus(path("data.nxs"), "old");
  // Link k names link k + 1, the last the file: the chain from link 1 is 41 links long.
  for (int k = 1; k <= 41; ++k)
    fs::create_symlink(k == 41 ? "data.nxs" : "l" + std::to_string(k + 1), path("l" + std::to_string(k)));
  const std::string forty = path("l2"), forty_one = path("l1");
  const int system_forty = ::open(forty.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(system_forty, 0) << "the system follows 40 links";
  ::close(system_forty);
  ASSERT_LT(::open(forty_one.c_str(), O_RDONLY | O_CLOEXEC), 0);
  ASSERT_EQ(errno, ELOOP) << "the system follows no more than 40";

  EXPECT_EQ(KRFfile_type(forty), kFileTypeNexus);
  EXPECT_EQ(KRFfile_type(forty_one), kFileTypeText);
  EXPECT_EQ(printed(), Lines{});
  const auto before = snapshot(dir_);
  EXPECT_EQ(use_file(forty_one, kFileRead),
            (Lines{E(test::cannot_open(forty_one, ELOOP) + " (KRFfile_open)"), E("Error in KRFfile_open of " + forty_one)}));
  EXPECT_EQ(use_file(forty_one, kFileReadWrite),
            (Lines{E(test::cannot_open(forty_one, ELOOP) + " (KRFfile_open)"), E("Error in KRFfile_open of " + forty_one)}));
  EXPECT_EQ(use_file(forty_one, kFileCreate), test::open_refused(forty_one, ELOOP, forty_one));
  EXPECT_EQ(snapshot(dir_), before) << "something was written or made";
  EXPECT_EQ(use_file(forty, kFileRead), Lines{});
  EXPECT_EQ(use_file(forty, kFileReadWrite), Lines{});
  EXPECT_EQ(groups_of(path("data.nxs")), (std::set<std::string>{"fresh", "old"}));
  EXPECT_EQ(use_file(forty, kFileCreate), Lines{});
  EXPECT_EQ(groups_of(path("data.nxs")), std::set<std::string>{"fresh"});
  EXPECT_TRUE(fs::is_symlink(forty));
}

// A name longer than a name field holds is refused as such, never opened cut to another name.
TEST_F(NexusOpen, ALastPartOfThreeHundredCharactersFailsAtTheOpenAndMakesNothing) {
  const std::string name = path(std::string(300, 'n') + ".nxs");
  for (const std::int32_t mode : {kFileRead, kFileReadWrite, kFileCreate}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(use_file(name, mode), (Lines{E("file name longer than 256 characters (KRFfile_open)"),
                                          E(("Error in KRFfile_open of " + name).substr(0, 256))}));
    EXPECT_TRUE(fs::is_empty(dir_));
  }
  EXPECT_EQ(KRFfile_type(name), kFileTypeText);
  EXPECT_EQ(printed(), Lines{});
}

// A last part of 256 characters is within the library's limit of a name, but past the system's of
// 255: each open is refused at once with the system's reason, which the line keeps by giving up the
// start of the name, and leaves nothing; the file type is text.
TEST_F(NexusOpen, ALastPartOfTwoHundredAndFiftySixCharactersIsRefusedWithTheSystemsReason) {
  const std::string name = std::string(252, 'n') + ".nxs";  // in the test's folder, the current one
  ASSERT_EQ(name.size(), 256u);
  const std::string said = test::cannot_open("", ENAMETOOLONG) + " (KRFfile_open)";
  const Lines expected{E("..." + name.substr(name.size() - (256 - 3 - said.size())) + said),
                       E(("Error in KRFfile_open of " + name).substr(0, 256))};
  const bool ran = test::in_child([&] {
    if (::chdir(dir_.c_str()) != 0) return false;
    const std::size_t before = open_descriptors();
    bool as_said = KRFfile_type(name) == kFileTypeText && printed().empty();
    for (const std::int32_t mode : {kFileRead, kFileReadWrite, kFileReadWriteOld, kFileCreate}) {
      const Lines lines = use_file(name, mode);
      if (lines == expected) continue;
      as_said = false;
      for (const std::string& l : lines) std::fprintf(stderr, "mode %d printed: %s\n", mode, l.c_str());
    }
    return as_said && open_descriptors() == before;
  });
  EXPECT_TRUE(ran) << "another line, or none, was printed (above), the file type was not text, or a descriptor was left";
  EXPECT_TRUE(fs::is_empty(dir_));
}

// ---- shared folders ----


enum class Owner { caller, other };
enum class Kind { link, nexus, pipe, device };

/// What a case puts in place, in the order given, relative to the test's folder.
struct Made {
  const char* name;
  Kind kind;
  const char* link = nullptr;  // what a link holds
  Owner owner = Owner::caller;
};

/// What stands in "pub" (of that mode, root's or the other user's) when "pub/out.nxs" is opened; the
/// caller's own NeXus file mine/data.nxs (in the caller's folder "mine", of mode 0700) holds a group
/// "old". `reaches`: the file the open reaches (null: none there). `refusal`: in every mode, or only
/// in a create (a file that may be opened but not emptied); null when none.
struct SharedCase {
  const char* what;
  mode_t mode;
  bool others_folder;
  std::vector<Made> made;
  const char* reaches;
  const char* refused = nullptr;  // the name refused
  std::string_view why{};
  bool only_create = false;
  std::string_view otherwise{};  // the refusal when it is not a create; none when empty
  const char* nexus_line = nullptr;  // the NeXus library's own, of a file it cannot open
};

const SharedCase kSharedCases[] = {
    {"another user's link", 01777, false, {{"pub/out.nxs", Kind::link, "../mine/data.nxs", Owner::other}},
     "mine/data.nxs", "pub/out.nxs", kOthersLink},
    {"another user's link after the caller's own", 01777, false,
     {{"pub/out.nxs", Kind::link, "hop"}, {"pub/hop", Kind::link, "../mine/data.nxs", Owner::other}},
     "mine/data.nxs", "pub/hop", kOthersLink},
    {"another user's dangling link", 01777, false,
     {{"pub/out.nxs", Kind::link, "../mine/none.nxs", Owner::other}}, nullptr, "pub/out.nxs", kOthersLink},
    {"the folder owner's link", 01777, true, {{"pub/out.nxs", Kind::link, "../mine/data.nxs", Owner::other}},
     "mine/data.nxs"},
    {"the caller's own link", 01777, false, {{"pub/out.nxs", Kind::link, "../mine/data.nxs"}}, "mine/data.nxs"},
    {"the caller's own chain", 01777, false,
     {{"pub/out.nxs", Kind::link, "hop"}, {"pub/hop", Kind::link, "../mine/data.nxs"}}, "mine/data.nxs"},
    {"another user's link in a folder that is not sticky", 0777, false,
     {{"pub/out.nxs", Kind::link, "../mine/data.nxs", Owner::other}}, "mine/data.nxs"},
    {"another user's link in a sticky folder only its group may write", 01775, false,
     {{"pub/out.nxs", Kind::link, "../mine/data.nxs", Owner::other}}, "mine/data.nxs"},
    {"another user's file", 01777, false, {{"pub/out.nxs", Kind::nexus, nullptr, Owner::other}}, "pub/out.nxs",
     "pub/out.nxs", kOthersFile, true},
    {"the folder owner's file", 01777, true, {{"pub/out.nxs", Kind::nexus, nullptr, Owner::other}}, "pub/out.nxs"},
    {"another user's file in a folder that is not sticky", 0777, false,
     {{"pub/out.nxs", Kind::nexus, nullptr, Owner::other}}, "pub/out.nxs"},
    {"another user's pipe", 01777, false, {{"pub/out.nxs", Kind::pipe, nullptr, Owner::other}}, nullptr,
     "pub/out.nxs", kOthersPipe, true, kPipe},
    {"another user's device", 01777, false, {{"pub/out.nxs", Kind::device, nullptr, Owner::other}}, nullptr,
     "pub/out.nxs", kOthersDevice, true, {}, "failed to determine filetype for pub/out.nxs"},
    {"a new name", 01777, false, {}, nullptr},
};

/// In a folder that every caller can reach.
class SharedNexus : public FilesTest {
 protected:
  [[nodiscard]] std::string at(const std::string& name) const { return reachable_.path(name); }

  /// The case's folders and names, for a caller of that user.
  void make(const SharedCase& c, uid_t caller) {
    for (const char* f : {"pub", "mine"}) fs::remove_all(at(f));
    fs::create_directory(at("pub"));
    fs::create_directory(at("mine"));
    ASSERT_EQ(::chmod(at("pub").c_str(), c.mode), 0);
    if (c.others_folder) {
      ASSERT_EQ(::chown(at("pub").c_str(), kOther, kOther), 0);
    }
    make_nexus(at("mine/data.nxs"), "old");
    ASSERT_EQ(::chown(at("mine").c_str(), caller, caller), 0);
    ASSERT_EQ(::chmod(at("mine").c_str(), 0700), 0);
    ASSERT_EQ(::chown(at("mine/data.nxs").c_str(), caller, caller), 0);
    ASSERT_EQ(::chmod(at("mine/data.nxs").c_str(), 0600), 0);
    for (const Made& m : c.made) {
      const std::string name = at(m.name);
      switch (m.kind) {
        case Kind::link: fs::create_symlink(m.link, name); break;
        case Kind::nexus:
          make_nexus(name, "old");
          ASSERT_EQ(::chmod(name.c_str(), 0666), 0);  // the system lets every caller write it
          break;
        case Kind::pipe: ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); break;
        case Kind::device: ASSERT_EQ(::mknod(name.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0); break;
      }
      const uid_t owner = m.owner == Owner::other ? kOther : caller;
      ASSERT_EQ(::lchown(name.c_str(), owner, owner), 0);
    }
  }

  /// The shared folder "pub" (sticky, everyone may write it) and the caller's own "mine".
  [[nodiscard]] bool make_folders() const {
    return fs::create_directory(at("pub")) && fs::create_directory(at("mine")) &&
           ::chmod(at("pub").c_str(), 01777) == 0;
  }

  test::ReachableFolder reachable_{"nexus_shared"};
};

// As the system refuses them with fs.protected_symlinks, fs.protected_regular and fs.protected_fifos
// at 1, whatever they are set to on the machine the test runs on; modes 1 to 3 open another user's
// existing file as the system would. The file type of a name the open to read refuses is text.
TEST_F(SharedNexus, InAStickyFolderThatEveryoneMayWriteAnotherUsersLinkIsNotFollowedNorTheirFileEmptied) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links and files to other users";
  const std::string given = "pub/out.nxs";
  for (const uid_t caller : {uid_t{0}, kNobody}) {
    for (const SharedCase& c : kSharedCases) {
      for (const std::int32_t mode : {kFileRead, kFileReadWrite, kFileReadWriteOld, kFileCreate}) {
        SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode) + ", caller " + std::to_string(caller));
        make(c, caller);
        const auto before = snapshot(reachable_.dir());
        const bool create = mode == kFileCreate;
        const bool refusal = c.refused != nullptr && (create || !c.only_create);
        const std::string_view why = create || !c.only_create ? c.why : c.otherwise;
        Lines expected;
        if (refusal || !why.empty()) {
          expected = refused(c.refused, why, given);
        } else if (c.nexus_line != nullptr) {
          expected = {c.nexus_line, E("Error in KRFfile_open of " + given)};
        } else if (c.reaches == nullptr && !create) {
          expected = test::open_missing(given, given);
        }
        Lines seen;
        const bool ran = test::in_child([&] {
          ::alarm(20);
          if (caller != 0 && !test::become(caller, caller)) return false;
          if (::chdir(reachable_.dir().c_str()) != 0) return false;
          // The file type answers as the open to read judges: 2 only where that open succeeds.
          const bool type_as_judged =
              mode != kFileRead || KRFfile_type(given) == (expected.empty() ? kFileTypeNexus : kFileTypeText);
          const Lines lines = use_file(given, mode);
          if (lines == expected && type_as_judged) return true;
          if (!type_as_judged) std::fprintf(stderr, "the file type is not as the open judges\n");
          for (const std::string& l : lines) std::fprintf(stderr, "printed: %s\n", l.c_str());
          return false;
        });
        EXPECT_TRUE(ran) << "another line, or none, was printed (above)";
        const std::string reached = at(c.reaches != nullptr ? c.reaches : given);
        if (refusal || !expected.empty()) {
          EXPECT_EQ(snapshot(reachable_.dir()), before) << "something was written, made or left";
        } else if (create) {
          EXPECT_EQ(groups_of(reached), std::set<std::string>{"fresh"});
          struct stat st {};
          ASSERT_EQ(::stat(reached.c_str(), &st), 0);
          if (c.reaches == nullptr) {
            EXPECT_EQ(st.st_uid, caller) << "a new file is the caller's";
          }
        } else if (mode == kFileRead) {
          EXPECT_EQ(snapshot(reachable_.dir()), before);
        } else {
          EXPECT_EQ(groups_of(reached), (std::set<std::string>{"fresh", "old"}));
        }
      }
    }
  }
}

// The link is swapped, as fast as it goes, between the caller's own link and another user's link to
// the caller's file: an open never follows the other user's link, however the swaps and the opens
// fall, so that file is never emptied nor written.
TEST_F(SharedNexus, ALinkSwappedInWhileOpensRunIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to another user";
  ASSERT_TRUE(make_folders());
  make_nexus(at("mine/own.nxs"), "old");
  make_nexus(at("mine/kept.nxs"), "old");
  ASSERT_EQ(::chmod(at("mine/kept.nxs").c_str(), 0600), 0);
  const std::string kept = contents(at("mine/kept.nxs"));
  const std::string name = at("pub/out.nxs");
  fs::create_symlink("../mine/own.nxs", name);

  std::fflush(nullptr);
  const pid_t swapper = ::fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    const std::string own = at("pub/.own"), others = at("pub/.others");
    for (;;) {
      if (::symlink("../mine/own.nxs", own.c_str()) == 0 && ::rename(own.c_str(), name.c_str()) != 0) break;
      if (::symlink("../mine/kept.nxs", others.c_str()) == 0 &&
          (::lchown(others.c_str(), kOther, kOther) != 0 || ::rename(others.c_str(), name.c_str()) != 0))
        break;
    }
    std::_Exit(1);
  }
  int opened = 0, turned_away = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((opened < 50 || turned_away < 50) && std::chrono::steady_clock::now() < until) {
    // A create empties what it opens; an open for writing alone may mark the file in HDF5's way.
    for (const std::int32_t mode : {kFileCreate, kFileReadWrite}) {
      Lines lines;
      if (mode == kFileCreate) {
        lines = use_file(name, mode);
      } else {
        KRTstatus status;
        KRTfileio f;
        KRFfile_open(f, name, mode, status);
        if (!failed(status)) KRFfile_close(f, status);
        lines = printed();
      }
      (lines.empty() ? opened : turned_away) += 1;
      if (!lines.empty()) {
        EXPECT_EQ(lines, refused(name, kOthersLink, name));
      }
    }
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  EXPECT_GT(opened, 0);
  EXPECT_GT(turned_away, 0);
  EXPECT_EQ(contents(at("mine/kept.nxs")), kept) << "the other user's link was followed";
}

// The caller is its effective user: a link of that user in a shared folder is its own, whoever its
// real user is.
TEST_F(SharedNexus, ACallerWhoseRealAndEffectiveUsersDifferFollowsItsEffectiveUsersOwnLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as other users";
  ASSERT_TRUE(make_folders());
  make_nexus(at("mine/data.nxs"), "old");
  for (const char* n : {"mine", "mine/data.nxs"}) ASSERT_EQ(::chown(at(n).c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(at("mine").c_str(), 0700), 0);
  fs::create_symlink("../mine/data.nxs", at("pub/out.nxs"));
  ASSERT_EQ(::lchown(at("pub/out.nxs").c_str(), kNobody, kNobody), 0);
  const bool ran = test::in_child([&] {
    ::alarm(20);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kOther, kNobody, kNobody) != 0)
      return false;
    const Lines lines = use_file(at("pub/out.nxs"), kFileReadWrite);
    for (const std::string& l : lines) std::fprintf(stderr, "printed: %s\n", l.c_str());  // none, when it passes
    return lines.empty();
  });
  EXPECT_TRUE(ran) << "the link was refused (above)";
  EXPECT_EQ(groups_of(at("mine/data.nxs")), (std::set<std::string>{"fresh", "old"}));
}

/// Runs, as another user, exchanges of two names in a shared folder as fast as they go, until it is
/// ended.
class Exchanger {
 public:
  Exchanger(const std::string& a, const std::string& b) {
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (test::become(kNobody, kNobody))
      while (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
      }
    std::_Exit(1);
  }
  ~Exchanger() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Exchanger(const Exchanger&) = delete;
  Exchanger& operator=(const Exchanger&) = delete;
  [[nodiscard]] bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// Another user exchanges a NeXus file and a pipe at the name: the file type is asked of the name
// once, through a descriptor that never waits, so no call waits for a writer of the pipe.
TEST_F(SharedNexus, AFileTypeAskedWhileAnotherUserExchangesANeXusFileAndAPipeNeverWaits) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  ASSERT_TRUE(make_folders());
  const std::string name = at("pub/out.nxs"), pipe = at("pub/.pipe");
  make_nexus(name, "old");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  for (const std::string& n : {name, pipe}) ASSERT_EQ(::lchown(n.c_str(), kNobody, kNobody), 0);
  const Exchanger exchanger(name, pipe);
  const bool ended = test::in_child([&] {
    ::alarm(30);  // a call that waits ends the child, and the test fails
    int text = 0, nexus = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((text < 200 || nexus < 200) && std::chrono::steady_clock::now() < until) {
      const std::int32_t type = KRFfile_type(name);
      if (type != kFileTypeText && type != kFileTypeNexus) return false;
      (type == kFileTypeText ? text : nexus) += 1;
      if (!printed().empty()) return false;
    }
    std::fprintf(stderr, "text %d, NeXus %d\n", text, nexus);
    return text > 0 && nexus > 0;
  });
  EXPECT_TRUE(exchanger.running());
  EXPECT_TRUE(ended) << "a call waited, answered otherwise or printed, or the exchange never showed";
}

// Another user exchanges a folder and a NeXus file at the name: whichever the file type meets, HDF5
// prints nothing on the error output, and the host's own setting of its reports, set again before
// each call as the host may, is as it was after it.
TEST_F(SharedNexus, AFileTypeAskedWhileAnotherUserExchangesAFolderAndANeXusFilePrintsNothingOnTheErrorOutput) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  ASSERT_TRUE(make_folders());
  const std::string name = at("pub/out.nxs"), folder = at("pub/.folder");
  make_nexus(name, "old");
  ASSERT_TRUE(fs::create_directory(folder));
  for (const std::string& n : {name, folder}) ASSERT_EQ(::lchown(n.c_str(), kNobody, kNobody), 0);
  const Exchanger exchanger(name, folder);
  std::string seen;
  const bool ended = on_error_output(at("stderr.txt"), seen, [&] {
    ::alarm(30);
    int text = 0, nexus = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((text < 200 || nexus < 200) && std::chrono::steady_clock::now() < until) {
      test::alter::print_hdf5_reports();
      const std::int32_t type = KRFfile_type(name);
      if ((type != kFileTypeText && type != kFileTypeNexus) || !test::alter::hdf5_reports_printed()) return false;
      (type == kFileTypeText ? text : nexus) += 1;
      if (!printed().empty()) return false;
    }
    return text > 0 && nexus > 0;
  });
  EXPECT_TRUE(exchanger.running());
  EXPECT_TRUE(ended) << "a call answered otherwise, printed, or changed HDF5's setting, or the exchange never showed";
  EXPECT_EQ(seen, "");
}

// Another user exchanges their own NeXus file at the name with their link to the caller's file: an
// open for writing opens the file it judged, so it writes that user's file or refuses the link,
// and never writes the caller's file.
TEST_F(SharedNexus, AFileExchangedWithALinkWhileOpensRunIsOpenedAsJudged) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  ASSERT_TRUE(make_folders());
  make_nexus(at("mine/kept.nxs"), "old");
  ASSERT_EQ(::chmod(at("mine/kept.nxs").c_str(), 0600), 0);
  const std::string kept = contents(at("mine/kept.nxs"));
  const std::string name = at("pub/out.nxs"), link = at("pub/.link");
  make_nexus(name, "old");
  ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
  fs::create_symlink("../mine/kept.nxs", link);
  for (const std::string& n : {name, link}) ASSERT_EQ(::lchown(n.c_str(), kNobody, kNobody), 0);
  int opened = 0, turned_away = 0;
  {
    const Exchanger exchanger(name, link);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((opened < 50 || turned_away < 50) && std::chrono::steady_clock::now() < until) {
      KRTstatus status;
      KRTfileio f;
      KRFfile_open(f, name, kFileReadWrite, status);
      if (!failed(status)) {
        // A group of its own each time, so that every write succeeds.
        const std::string group = "g" + std::to_string(opened);
        KRBfileMakeGroup(f, group, "NXpart");
        KRBfileOpenGroup(f, group, "NXpart");
        KRBfileWriteInteger(f, "n", 2, status);
        KRBfileCloseGroup(f, group);
        KRFfile_close(f, status);
      }
      const Lines lines = printed();
      (lines.empty() ? opened : turned_away) += 1;
      if (!lines.empty()) {
        EXPECT_EQ(lines, refused(name, kOthersLink, name));
      }
    }
    EXPECT_TRUE(exchanger.running());
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(turned_away, 0);
  EXPECT_TRUE(contents(at("mine/kept.nxs")) == kept) << "the caller's file was written through the other user's link";
}

}  // namespace
}  // namespace vx
