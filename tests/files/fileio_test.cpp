// Opening and closing object files, the file-type test and the checked key in the handle block.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "files/file_table.hpp"
#include "files/fileio.hpp"
#include "files/nexus_groups.hpp"
#include "files_support.hpp"
#include "fresh_load.hpp"

namespace vx {
namespace {

using test::E;
using test::FilesTest;
using test::Lines;
using test::printed;

bool all_zero(const KRTfileio& f) {
  for (std::int32_t w : f.file_id)
    if (w != 0) return false;
  return true;
}

class FileOpen : public FilesTest {};

TEST_F(FileOpen, CreateCloseAndReopenForReading) {
  const std::string name = path("new.nxs");
  KRTstatus status;
  KRTfileio f;
  const std::size_t open_before = file_table_open_count();
  KRFfile_open(f, "  " + name + "  ", kFileCreate, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(f.file_name.str(), name);
  EXPECT_EQ(f.mode, kFileCreate);
  EXPECT_FALSE(all_zero(f));
  EXPECT_EQ(file_table_open_count(), open_before + 1);
  KRFfile_close(f, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(all_zero(f));
  EXPECT_EQ(f.file_name.str(), name);  // name and mode stay after a close
  EXPECT_EQ(f.mode, kFileCreate);
  EXPECT_EQ(file_table_open_count(), open_before);
  EXPECT_EQ(KRFfile_type(name), kFileTypeNexus);

  KRFfile_open(f, name, kFileRead, status);
  EXPECT_FALSE(failed(status));
  KRFfile_close(f, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

struct OpenFailure {
  const char* label;
  std::string name;  // "@" stands for the test's folder
  std::int32_t mode;
  Lines texts;  // of the messages, before the status cuts them at 256 characters
};

class FileOpenFailures : public FilesTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(FileOpenFailures, ReportAndLeaveNoOpenFile) {
  OpenFailure c = GetParam();
  const auto at = [&](std::string s) {
    for (std::size_t k; (k = s.find('@')) != std::string::npos;) s.replace(k, 1, dir_.string());
    return s;
  };
  KRTstatus status;
  KRTfileio f;
  f.file_id[0] = 99;  // the reset clears whatever was there
  KRFfile_open(f, at(c.name), c.mode, status);
  EXPECT_TRUE(failed(status));
  Lines expected;
  for (const auto& t : c.texts) expected.push_back(E(at(t).substr(0, 256)));
  EXPECT_EQ(printed(), expected);
  EXPECT_TRUE(all_zero(f));
  EXPECT_EQ(f.mode, c.mode);
  // The record names no file: a close says so.
  KRFfile_close(f, status);
  EXPECT_EQ(printed(), (Lines{E("no open file in KRTfileio (KRFfile_close)"), E("Error in KRFfile_close")}));
}

const std::string kLong(300, 'n');

INSTANTIATE_TEST_SUITE_P(
    Cases, FileOpenFailures,
    ::testing::Values(
        OpenFailure{"missing", " @/absent.nxs ", kFileRead,
                    {"@/absent.nxs cannot be opened: No such file or directory (KRFfile_open)",
                     "Error in KRFfile_open of @/absent.nxs"}},
        OpenFailure{"xml",
                    "@/x.xml",
                    kFileCreateXml,
                    {"XML NeXus files (mode 8) cannot be made: the NeXus library has no XML support (KRFfile_open)",
                     "Error in KRFfile_open of @/x.xml"}},
        OpenFailure{"bad_mode", "@/y.nxs", 5, {"invalid file mode 5 (KRFfile_open)", "Error in KRFfile_open of @/y.nxs"}},
        // With no search path defined the name stays as given, and the open fails on it.
        OpenFailure{"search_path", "data:::run.nxs", kFileRead,
                    {"data:::run.nxs cannot be opened: No such file or directory (KRFfile_open)",
                     "Error in KRFfile_open of data:::run.nxs"}},
        OpenFailure{"long_name",
                    "@/" + kLong,
                    kFileCreate,
                    {"file name longer than 256 characters (KRFfile_open)", "Error in KRFfile_open of @/" + kLong}}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(FileOpen, LongNameIsRefusedNotCut) {
  const std::string name = path(std::string(260 - dir_.string().size(), 'a'));
  ASSERT_GT(name.size(), 256u);
  KRTstatus status;
  KRTfileio f;
  KRFfile_open(f, name, kFileCreate, status);
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(test::fs::exists(name.substr(0, 256)));
  EXPECT_EQ(KRFfile_type(name), kFileTypeText);
  printed();
}

TEST_F(FileOpen, StaleClosedAndForgedKeysNameNoFile) {
  KRTstatus status;
  KRTfileio f;
  KRFfile_open(f, path("a.nxs"), kFileCreate, status);
  ASSERT_FALSE(failed(status));
  KRBfileMakeGroup(f, "g", "KRTthing");
  const KRTfileio copy = f;  // the record as MATLAB keeps it
  KRFfile_close(f, status);
  ASSERT_FALSE(failed(status));

  // The slot is taken again by another opening: the old key still names nothing.
  KRTfileio other;
  KRFfile_open(other, path("b.nxs"), kFileCreate, status);
  ASSERT_FALSE(failed(status));
  KRBfileMakeGroup(other, "g", "KRTthing");
  KRBfileOpenGroup(other, "g", "KRTthing");
  printed();

  KRTstatus s1;
  KRBfileWriteInteger(copy, "n", 1, s1);
  EXPECT_TRUE(failed(s1));
  EXPECT_EQ(printed(), (Lines{E("no open file in KRTfileio (KRBfileWriteInteger)"), E("Error in KRBfileWriteInteger of n")}));

  KRTfileio forged = other;
  forged.file_id[2] ^= 1;  // another generation without the check word to match
  KRTstatus s2;
  std::int32_t v = 7;
  KRBfileReadInteger(forged, "n", v, s2);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(printed(), (Lines{E("no open file in KRTfileio (KRBfileReadInteger)"), E("Error in KRBfileReadInteger of n")}));

  KRTfileio garbage;
  for (std::size_t i = 0; i < garbage.file_id.size(); ++i) garbage.file_id[i] = static_cast<std::int32_t>(i * 7919);
  KRBfileOpenGroup(garbage, "g", "KRTthing");
  EXPECT_EQ(printed(), (Lines{E("no open file in KRTfileio (KRBfileOpenGroup)"), E("Error in KRBfileOpenGroup of g class KRTthing")}));

  // The real file is untouched by all that.
  KRTstatus s3;
  KRBfileWriteInteger(other, "n", 3, s3);
  EXPECT_FALSE(failed(s3));
  KRBfileCloseGroup(other, "g");
  KRFfile_close(other, s3);
  EXPECT_FALSE(failed(s3));
  EXPECT_TRUE(printed().empty());
}

// A key outlives the table that gave it: MATLAB keeps a copy over a clear, and a host that unloads
// the library starts the table afresh when it loads it again. There the copy names no file, not even
// the one that took its slot, and a write through it fails.
TEST_F(FileOpen, AKeyOfAnEarlierLoadNamesNoFileOfAFreshOne) {
  constexpr std::size_t kKeyWords = 4;
  const auto step = [&](const std::string& kept) {
    KRTstatus status;
    KRTfileio f;
    KRFfile_open(f, path("first.nxs"), kFileCreate, status);
    std::ostringstream out;
    KRTfileio copy;
    std::istringstream words(kept);
    for (std::size_t i = 0; i < kKeyWords; ++i) {
      out << f.file_id[i] << " ";
      words >> copy.file_id[i];
    }
    if (!kept.empty()) {
      KRTstatus write;
      KRBfileWriteInteger(copy, "n", 1, write);
      out.str(KRFfile_is_open(copy) || !failed(write) ? "named" : "nothing");
    }
    KRFfile_close(f, status);
    return out.str();
  };
  const std::optional<std::string> first = test::in_fresh_load("", step);
  ASSERT_TRUE(first);
  EXPECT_EQ(test::in_fresh_load(*first, step), "nothing") << "the key " << *first;
}

TEST_F(FileOpen, TruncatedAndTextFilesDoNotOpen) {
  const std::string good = path("good.nxs");
  {
    KRTstatus status;
    test::OpenFileGuard g(good, kFileCreate, status);
    KRBfileMakeGroup(g.file, "g", "KRTthing");
    KRBfileOpenGroup(g.file, "g", "KRTthing");
    KRBfileWriteReal(g.file, "x", 1.5, status);
    KRBfileCloseGroup(g.file, "g");
    ASSERT_FALSE(failed(status));
  }
  const std::string cut = path("cut.nxs");
  {
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  }
  const std::string text = path("map.txt");
  std::ofstream(text) << "1 2 3\n";

  // The NeXus library's own report of what it could not open comes first, on the host's console as
  // every line; a missing file never reaches it, and the system's reason is said instead.
  const std::pair<std::string, Lines> cases[] = {
      {cut, {"ERROR: cannot open file: " + cut, E("Error in KRFfile_open of " + cut)}},
      {text, {"failed to determine filetype for " + text, E("Error in KRFfile_open of " + text)}},
      {path("missing.nxs"), test::open_missing(path("missing.nxs"), path("missing.nxs"))},
  };
  for (const auto& [name, lines] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(KRFfile_type(name), kFileTypeText);
    EXPECT_TRUE(printed().empty());  // the type test adds no message
    KRTstatus status;
    KRTfileio f;
    KRFfile_open(f, name, kFileRead, status);
    EXPECT_EQ(printed(), lines);
    EXPECT_TRUE(all_zero(f));
  }
}

TEST_F(FileOpen, PlainHdf5FileReadsAsMissingObjects) {
  const std::string tool = test::find_tool("h5mkgrp");
  if (tool.empty()) GTEST_SKIP() << "h5mkgrp not installed";
  const std::string name = path("plain.h5");
  test::run(tool + " " + name + " user");
  KRTstatus status;
  test::OpenFileGuard g(name, kFileRead, status);
  if (failed(status)) {
    printed();
    return;  // a NeXus library that refuses plain HDF5 files is as good
  }
  Text256 entry = "kept";
  KRBfileOpenGroup(g.file, "user", "KRTuser");
  KRBfileOpenGroup(g.file, "base", "KRTbase");
  KRBfileReadChar(g.file, "entry_name", entry, status);
  KRBfileCloseGroup(g.file, "base");
  KRBfileCloseGroup(g.file, "user");
  EXPECT_EQ(entry.str(), "kept");
  EXPECT_EQ(printed(), (Lines{E("Error in KRBfileOpenGroup of user class KRTuser"),
                              E("Error in KRBfileOpenGroup of base class KRTbase"),
                              E("Error in KRBfileReadChar of entry_name")}));
}

}  // namespace
}  // namespace vx
