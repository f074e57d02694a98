// Text-file units 60 to 99: free units, opening for reading, closing and deleting files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "files/text_units.hpp"
#include "files_support.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;

class TextUnits : public test::FilesTest {
 protected:
  std::string make(const std::string& name, const std::string& content = "line one\nline two\n") {
    const std::string p = path(name);
    std::ofstream(p) << content;
    return p;
  }
  void TearDown() override {
    for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u) KRFclose_unit(u);
    test::FilesTest::TearDown();
  }
};

TEST_F(TextUnits, OpenReadCloseAUnit) {
  const std::string name = make("map.txt");
  KRTstatus status;
  std::int32_t unit = 0;
  KRFfile_open_ascii("  " + name + "  ", "OLD", unit, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(unit, 60);
  std::fstream* s = KRFunit_stream(unit);
  ASSERT_NE(s, nullptr);
  std::string line;
  std::getline(*s, line);
  EXPECT_EQ(line, "line one");
  std::int32_t next = 0;
  KRFfree_unit(next);
  EXPECT_EQ(next, 61);
  EXPECT_EQ(KRFfile_close_ascii(unit), 0);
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
  EXPECT_EQ(printed(), Lines{E("ERROR: Unable to open file " + missing + "(KRFfile_open)")});

  KRFfile_open_ascii("maps:::x.map", "OLD", unit, status);
  EXPECT_EQ(printed(), Lines{E("ERROR: Unable to open file maps:::x.map(KRFfile_open)")});  // no such path

  const std::string name = make("m.txt");
  for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u) ASSERT_TRUE(KRFopen_unit(u, name, "OLD", false));
  KRFfree_unit(unit);
  EXPECT_EQ(unit, -1);
  KRFfile_open_ascii(name, "OLD", unit, status);
  EXPECT_EQ(unit, -1);
  EXPECT_EQ(printed(), Lines{E("ERROR: Unable to open file " + name + "(KRFfile_open)")});
}

TEST_F(TextUnits, OpenStatusKeywords) {
  const std::string there = make("there.txt", "old\n");
  const std::string fresh = path("fresh.txt");
  EXPECT_FALSE(KRFopen_unit(60, fresh, "OLD", false));
  EXPECT_FALSE(KRFopen_unit(60, there, "NEW", true));
  EXPECT_FALSE(KRFopen_unit(60, there, "SCRATCH", false));
  EXPECT_FALSE(KRFopen_unit(59, there, "OLD", false));
  ASSERT_TRUE(KRFopen_unit(60, fresh, "new", true));
  *KRFunit_stream(60) << "written\n";
  EXPECT_FALSE(KRFopen_unit(60, there, "OLD", false));  // the unit is in use
  KRFclose_unit(60);
  ASSERT_TRUE(KRFopen_unit(61, fresh, "UNKNOWN", false));
  std::string line;
  std::getline(*KRFunit_stream(61), line);
  EXPECT_EQ(line, "written");
  KRFclose_unit(61);
  ASSERT_TRUE(KRFopen_unit(62, there, "REPLACE", true));
  KRFclose_unit(62);
  EXPECT_EQ(test::fs::file_size(there), 0u);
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
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace vx
