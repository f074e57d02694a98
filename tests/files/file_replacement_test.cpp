// The output of a writer put at its name only once it is whole: through symbolic links, the file
// they name is replaced in its own folder and the links stay; a close or a rename that fails
// leaves nothing beside the name; the new file is its owner's alone until it is whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "file_size_limit.hpp"
#include "files/file_replacement.hpp"
#include "scratch_folder.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t kLimit = 4096;

std::string contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

}  // namespace
}  // namespace vx
