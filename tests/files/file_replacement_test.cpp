// The output of a writer put at its name only once it is whole: through symbolic links, the file
// they name is replaced in its own folder and the links stay; a close or a rename that fails
// leaves nothing beside the name.
#include <gtest/gtest.h>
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

}  // namespace
}  // namespace vx
