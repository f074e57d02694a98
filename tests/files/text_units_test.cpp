// Text-file units 60 to 99: free units, opening for reading, closing and deleting files, and files
// created for writing, which take their name only when closed whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "file_size_limit.hpp"
#include "files/text_units.hpp"
#include "files_support.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;

// These tests drive the text units through real files in the test's folder and check return codes,
// printed lines, file contents and what the folder holds afterwards. A unit is known only by its
// number, so open units are state shared by the whole process, and tests that expect 60 as the
// first free unit rely on none being left open. A typical path runs from an open, through the
// stream of the unit, to a plain close, a finish that reports success, or a discard that drops
// what was written. Reading the file back by its name then shows which contents won.
class TextUnits : public test::FilesTest {
 protected:
  // The stream is a temporary, destroyed at the end of its statement, so the content is in the
  // file before the path is returned.
  std::string make(const std::string& name, const std::string& content = "line one\nline two\n") {
    const std::string p = path(name);
    std::ofstream(p) << content;
    return p;
  }
  void TearDown() override {
    // Goes through the whole range, whatever the test opened: closing a unit with nothing open
    // only returns -100. A failed assertion leaves a test early, and its units must not shift the
    // numbers the next test gets.
    for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u) KRFclose_unit(u);
    test::FilesTest::TearDown();
  }
  /// The names in the test's folder, dot files included.
  [[nodiscard]] std::set<std::string> listing() const {
    // A set, because a directory is iterated in no specified order.
    std::set<std::string> names;
    for (const auto& e : test::fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  // Gives the exact bytes, line ends included. A file that cannot be opened also gives an empty
  // string, so a test that must tell missing from empty needs the listing as well.
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(TextUnits, OpenReadCloseAUnit) {
  const std::string name = make("map.txt");
  KRTstatus status;
  std::int32_t unit = 0;
  KRFfile_open_ascii("  " + name + "  ", "OLD", unit, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(unit, 60);
  std::iostream* s = KRFunit_stream(unit);
  ASSERT_NE(s, nullptr);
  std::string line;
  std::getline(*s, line);
  EXPECT_EQ(line, "line one");
  std::int32_t next = 0;
  // With 60 taken, the lowest free number is 61. Asking does not reserve it.
  KRFfree_unit(next);
  EXPECT_EQ(next, 61);
  EXPECT_EQ(KRFfile_close_ascii(unit), 0);
  // A second close gives the same -100 as 12, a number outside the range.
  EXPECT_EQ(KRFclose_unit(unit), -100);
  EXPECT_EQ(KRFclose_unit(12), -100);
  EXPECT_EQ(KRFunit_stream(unit), nullptr);
}

TEST_F(TextUnits, FailuresToOpen) {
  KRTstatus status;
  std::int32_t unit = 0;
  const std::string missing = path("missing.txt");
  KRFfile_open_ascii(missing, "OLD", unit, status);
  EXPECT_EQ(unit, 60);  // the unit tried is returned
  // The system's reason first, then the open's own line.
  const auto missing_lines = [](const std::string& name) {
    return Lines{E(test::cannot_open(name, ENOENT) + " (KRFfile_open)"),
                 E("ERROR: Unable to open file " + name + "(KRFfile_open)")};
  };
  // Taking the printed lines also clears them: the comparison after the next open expects that
  // open's two lines alone.
  EXPECT_EQ(printed(), missing_lines(missing));

  KRFfile_open_ascii("maps:::x.map", "OLD", unit, status);
  EXPECT_EQ(printed(), missing_lines("maps:::x.map"));  // no such path: the name as given

  const std::string name = make("m.txt");
  // One file may be open for reading on several units at once, which lets a single file use up all
  // forty.
  for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u)
    ASSERT_TRUE(KRFopen_unit(u, name, "OLD", UnitAccess::read));
  KRFfree_unit(unit);
  EXPECT_EQ(unit, -1);
  KRFfile_open_ascii(name, "OLD", unit, status);
  EXPECT_EQ(unit, -1);
  // With no unit left there is no system error to report, so the open's own line stands alone.
  EXPECT_EQ(printed(), Lines{E("ERROR: Unable to open file " + name + "(KRFfile_open)")});
}

TEST_F(TextUnits, OpenStatusKeywords) {
  const std::string there = make("there.txt", "old\n");
  const std::string fresh = path("fresh.txt");
  // Four refusals: OLD on a missing file, NEW on an existing one, a keyword that is not accepted,
  // and a unit below the range. None may leave unit 60 occupied, or the open that follows them
  // would fail.
  EXPECT_FALSE(KRFopen_unit(60, fresh, "OLD", UnitAccess::read));
  EXPECT_FALSE(KRFopen_unit(60, there, "NEW", UnitAccess::read_write));
  EXPECT_FALSE(KRFopen_unit(60, there, "SCRATCH", UnitAccess::read));
  EXPECT_FALSE(KRFopen_unit(59, there, "OLD", UnitAccess::read));
  ASSERT_TRUE(KRFopen_unit(60, fresh, "new", UnitAccess::read_write));
  *KRFunit_stream(60) << "written\n";
  EXPECT_FALSE(KRFopen_unit(60, there, "OLD", UnitAccess::read));  // the unit is in use
  // The close must come before the file is opened on 61, since the text is under its name only
  // from then on.
  KRFclose_unit(60);
  ASSERT_TRUE(KRFopen_unit(61, fresh, "UNKNOWN", UnitAccess::read));
  std::string line;
  std::getline(*KRFunit_stream(61), line);
  EXPECT_EQ(line, "written");
  KRFclose_unit(61);
  ASSERT_TRUE(KRFopen_unit(62, there, "REPLACE", UnitAccess::read_write));
  KRFclose_unit(62);
  EXPECT_EQ(test::fs::file_size(there), 0u);
}

TEST_F(TextUnits, AnExistingFileOpenedForReadingAndWritingKeepsItsContents) {
  const std::string there = make("kept.txt", "first\nsecond\n");
  ASSERT_TRUE(KRFopen_unit(60, there, "OLD", UnitAccess::read_write));
  EXPECT_EQ(KRFunit_record_length(60), 0u);  // only created files are bounded
  std::string line;
  std::getline(*KRFunit_stream(60), line);
  EXPECT_EQ(line, "first");
  KRFclose_unit(60);
  ASSERT_TRUE(KRFopen_unit(61, there, "UNKNOWN", UnitAccess::read_write));
  KRFclose_unit(61);
  std::ifstream in(there);
  // The extra parentheses round the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "first\nsecond\n");

  const std::string fresh = path("made.txt");
  ASSERT_TRUE(KRFopen_unit(62, fresh, "UNKNOWN", UnitAccess::read_write));  // missing: created
  EXPECT_EQ(KRFunit_record_length(62), kCreatedRecordLength);
  *KRFunit_stream(62) << "new\n";
  KRFclose_unit(62);
  // The four bytes of "new\n" and no more: the record length is a bound, and short lines are not
  // padded to it.
  EXPECT_EQ(test::fs::file_size(fresh), 4u);
  ASSERT_TRUE(KRFopen_unit(63, there, "REPLACE", UnitAccess::read));  // replaced: emptied
  KRFclose_unit(63);
  EXPECT_EQ(test::fs::file_size(there), 0u);
}

TEST_F(TextUnits, WhichUnitAFileIsOpenOn) {
  const std::string name = make("open.txt");
  EXPECT_TRUE(KRFunit_exists(60));
  EXPECT_TRUE(KRFunit_exists(99));
  EXPECT_FALSE(KRFunit_exists(59));
  EXPECT_FALSE(KRFunit_exists(100));
  EXPECT_FALSE(KRFunit_exists(0));
  // 0 stands for "on no unit", and cannot be mistaken for one because units start at 60.
  EXPECT_EQ(KRFfile_unit(name), 0);
  ASSERT_TRUE(KRFopen_unit(64, name, "OLD", UnitAccess::read));
  EXPECT_EQ(KRFfile_unit("  " + name + " "), 64);
  EXPECT_TRUE(KRFfile_connected(dir_.string() + "/./open.txt"));  // the same file by another name
  EXPECT_FALSE(KRFfile_connected(path("other.txt")));
  EXPECT_FALSE(KRFfile_connected("   "));
  KRFclose_unit(64);
  EXPECT_FALSE(KRFfile_connected(name));
  EXPECT_EQ(KRFunit_record_length(64), 0u);
}

TEST_F(TextUnits, DeleteFile) {
  const std::string name = make("gone.txt");
  KRTstatus status;
  std::int32_t unit = 0;
  KRFfile_open_ascii(name, "OLD", unit, status);
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(KRFdelete_file(name), 0);  // the unit it is open on is closed first
  EXPECT_FALSE(test::fs::exists(name));
  EXPECT_EQ(KRFunit_stream(unit), nullptr);
  EXPECT_EQ(KRFdelete_file(name), 1);
  EXPECT_EQ(KRFdelete_file(""), 1);
  EXPECT_EQ(KRFdelete_file("   "), 1);
  // A failed delete is told by its return value of 1 alone.
  EXPECT_TRUE(printed().empty());
}

TEST_F(TextUnits, AFileCreatedForWritingTakesItsNameOnlyWhenClosedWhole) {
  const std::string name = make("kept.txt", "old\n");
  // A mode that a new file would not get under the usual umask of 022 (0644), so the later check
  // shows that the replacement takes over the old file's permissions.
  test::fs::permissions(name, test::fs::perms(0640));
  const std::set<std::string> only = {"kept.txt"};

  // Until it is closed whole, the name holds the old file; given up, it still does.
  ASSERT_TRUE(KRFopen_unit(60, name, "REPLACE", UnitAccess::read_write));
  *KRFunit_stream(60) << "new\n" << std::flush;
  // The flush has already pushed the text out of the stream, so the old contents seen here are not
  // just an effect of buffering.
  EXPECT_EQ(contents(name), "old\n");
  KRFdiscard_unit(60);
  EXPECT_EQ(KRFunit_stream(60), nullptr);
  EXPECT_EQ(contents(name), "old\n");
  EXPECT_EQ(listing(), only);

  ASSERT_TRUE(KRFopen_unit(60, name, "REPLACE", UnitAccess::read_write));
  *KRFunit_stream(60) << "new\n";
  EXPECT_TRUE(KRFfinish_unit(60));
  EXPECT_EQ(contents(name), "new\n");
  EXPECT_EQ(test::fs::status(name).permissions(), test::fs::perms(0640));
  EXPECT_EQ(listing(), only);
  EXPECT_FALSE(KRFfinish_unit(60));  // nothing open

  // A write that fails part way: the old file stays, and nothing beside it; so does a new name.
  for (const std::string& target : {name, path("fresh.txt")}) {
    SCOPED_TRACE(target);
    // 1000 lines of 100 bytes make 100,000 against a limit of 4096. A failed open returns false,
    // so it cannot pass for the refusal expected from the finish.
    const bool refused = test::under_file_size_limit(4096, [&] {
      if (!KRFopen_unit(61, target, "REPLACE", UnitAccess::read_write)) return false;
      const std::string line(99, 'x');
      for (int i = 0; i < 1000; ++i) *KRFunit_stream(61) << line << '\n';
      return !KRFfinish_unit(61);
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(contents(name), "new\n");
    EXPECT_EQ(listing(), only);
  }
}

TEST_F(TextUnits, APipeALinkAndAFileOfTwoNamesAreWrittenAsTheyStand) {
  // A pipe, with its reader already there: written in place, nothing made beside it.
  const std::string pipe = path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer, which only the next step of this same
  // thread provides.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(KRFopen_unit(60, pipe, "REPLACE", UnitAccess::read_write));
  *KRFunit_stream(60) << "through the pipe\n";
  EXPECT_TRUE(KRFfinish_unit(60));
  char got[64] = {};
  // 16 characters and the line end; the zeroed buffer ends the string after them.
  EXPECT_EQ(::read(reader, got, sizeof got), 17);
  EXPECT_EQ(std::string(got), "through the pipe\n");
  ::close(reader);
  EXPECT_TRUE(test::fs::is_fifo(pipe));

  // A link: the file it points to is written, the link stays.
  const std::string file = make("file.txt", "old\n");
  test::fs::create_symlink(file, path("link"));
  ASSERT_TRUE(KRFopen_unit(60, path("link"), "REPLACE", UnitAccess::read_write));
  *KRFunit_stream(60) << "through the link\n";
  EXPECT_TRUE(KRFfinish_unit(60));
  EXPECT_TRUE(test::fs::is_symlink(path("link")));
  EXPECT_EQ(contents(file), "through the link\n");

  // A file of two names: the name written takes the new file, the other keeps the old one.
  test::fs::create_hard_link(file, path("second"));
  ASSERT_TRUE(KRFopen_unit(60, file, "REPLACE", UnitAccess::read_write));
  *KRFunit_stream(60) << "new\n";
  EXPECT_TRUE(KRFfinish_unit(60));
  EXPECT_EQ(contents(file), "new\n");
  // Had the file been rewritten in place, both names would show the new text.
  EXPECT_EQ(contents(path("second")), "through the link\n");
  EXPECT_EQ(listing(), (std::set<std::string>{"pipe", "file.txt", "link", "second"}));
}

}  // namespace
}  // namespace vx
