// Description-file lines on the text-file units: connecting files, reading lines and data lines,
// copying them to an echo file, and the console messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console_lines.hpp"
#include "core/text.hpp"
#include "files/text_units.hpp"
#include "scratch_folder.hpp"
#include "text_io_support.hpp"
#include "standin.hpp"
#include "textformats/text_lines.hpp"

namespace vx {
namespace {

using namespace std::string_literals;
using test::Lines;
using test::printed;

// Exercises the text units from connecting a file to reading, echoing and closing it, with files
// made in a scratch folder. make() writes a source file, a connect call puts it on a unit,
// data_lines() or a single read takes lines from it, and contents() checks the bytes left on disk.
// Units and console output are shared state: a file has to be closed before it is connected to
// another unit, and printed() shows what the calls before it wrote to the console.
class ParseLines : public test::TextUnitsTest {
 protected:
  ParseLines() : TextUnitsTest("parse") {}
  std::string make(const std::string& name, const std::string& content) const {
    const std::string p = path(name);
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps carriage returns and zero characters as they were
    // given.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  // Takes a full path, unlike make(), which takes a name inside the scratch folder.
  static std::string contents(const std::string& name) { return test::read_bytes(name); }
  /// Every data line of the unit until the end, each with its length.
  static std::vector<std::string> data_lines(std::int32_t unit, std::int32_t echo_unit = 0, bool echo = false) {
    std::vector<std::string> lines;
    Text32 line;
    for (std::int32_t length = 0, echoed = 0;;) {
      KRFread_data_line_echo(unit, line, length, echo_unit, echo, echoed);
      EXPECT_EQ(echoed, kTextOk);
      // Any negative length ends the loop. An error in place of the end of file is reported by the
      // check below and still returns, so a broken reader cannot keep the test running forever.
      if (length < 0) {
        EXPECT_EQ(length, kTextEndOfFile);
        EXPECT_TRUE(line.blank());
        return lines;
      }
      // The field is padded with blanks, so the line is cut back to its reported length.
      lines.push_back(std::string(line.view().substr(0, static_cast<std::size_t>(length))));
    }
  }
};

TEST_F(ParseLines, ConnectRefusesWithOneConsoleLine) {
  const std::string there = make("there.txt", "kept\n");
  const std::string busy = make("busy.txt", "busy\n");
  const std::string missing = path("missing.txt");
  std::filesystem::create_directory(path("folder"));
  // busy.txt stays open on unit 61 through the whole table; the rows for an opened unit and an
  // open file depend on it.
  ASSERT_TRUE(KRFopen_unit(61, busy, "OLD", UnitAccess::read));
  const std::string no_unit = " Unit number does not exist (CONNFL)";
  const std::string unit_open = " Unit number already opened (CONNFL)";
  const std::string no_name = " File name has zero length (CONNFL)";
  const std::string file_open = " File is already open (CONNFL)";
  const std::string no_file = " File does not exist (CONNFL)";
  const std::string read_only_new = " Read only access not permitted for a new file (CONNFL)";
  const std::string open_failed = " Error opening file (CONNFL)";
  struct Case {
    std::int32_t unit;
    std::string name;
    std::int32_t access, status;
    std::string message;
    int error = 0;  // the system's reason, said first, when it refused the open
  };
  // Access 1001 reads only and 1002 also writes. Status 1101 wants an existing file, 1102 creates
  // or empties one, and 1103 keeps an existing file or creates a missing one. A row with an error
  // code expects two console lines, the system's reason and then the message. A name made only of
  // blanks, tabs, carriage returns or zero characters counts as empty.
  const Case cases[] = {
      {12, there, 1002, 1101, no_unit},
      {0, there, 1002, 1101, no_unit},
      {100, there, 1002, 1101, no_unit},
      {61, there, 1002, 1101, unit_open},
      {60, "   ", 1002, 1101, no_name},
      {60, " \t\r\0"s, 1002, 1103, no_name},
      {60, missing, 1002, 1101, no_file, ENOENT},
      {60, missing, 1001, 1101, no_file, ENOENT},
      {60, busy, 1001, 1101, file_open},
      {60, busy, 1002, 0, file_open},
      {60, there, 1001, 1102, read_only_new},  // the existing file is not touched
      {60, missing, 1001, 1103, read_only_new},
      {60, busy, 1002, 1102, open_failed},  // not emptied under the unit it is open on
      {60, path("folder"), 1001, 1101, open_failed, EISDIR},
      {60, path("no_folder/x.txt"), 1002, 1102, open_failed, ENOENT},
  };
  const auto reason = [](const std::string& name, int error) {
    return " " + test::cannot_open(name, error) + " (CONNFL)";
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CONNFL(c.unit, c.name, c.access, c.status), kTextError) << c.message << " " << c.name;
    EXPECT_EQ(printed(), (c.error != 0 ? Lines{reason(c.name, c.error), c.message} : Lines{c.message})) << c.name;
    // A refusal must leave unit 60 free. A stream left behind would make the following rows fail
    // as "already opened" instead of for their own reason.
    EXPECT_EQ(KRFunit_stream(60), nullptr) << c.name;
  }
  EXPECT_EQ(contents(there), "kept\n");
  EXPECT_EQ(contents(busy), "busy\n");
  EXPECT_FALSE(std::filesystem::exists(missing));

  // The two short forms must give the same refusals as CONNFL: connect_old those of status 1101,
  // connect_new those of 1102.
  EXPECT_EQ(KRFconnect_old(60, missing, 1002), kTextError);
  EXPECT_EQ(printed(), (Lines{reason(missing, ENOENT), no_file}));
  EXPECT_EQ(KRFconnect_new(60, there, 1001), kTextError);
  EXPECT_EQ(printed(), Lines{read_only_new});
}

// Another user's link in a sticky folder that everyone may write is not followed for a created
// file: CONNFL says so in its own line, or leaves the saying to a caller that asks for the reason.
TEST_F(ParseLines, ConnectSaysWhyANameIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to another user";
  std::filesystem::create_directory(path("pub"));
  // The mode is set in a separate step because the umask would take write permission away from a
  // newly created folder.
  ASSERT_EQ(::chmod(path("pub").c_str(), 01777), 0);
  const std::string link = path("pub/out.txt");
  // The link is relative to its own folder, so it leads to target.txt one level up; the last check
  // of the test proves that nothing was created there.
  std::filesystem::create_symlink("../target.txt", link);
  // lchown changes the link itself. Plain chown would follow it and fail, since the target does
  // not exist.
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  const std::string why =
      link + " is a link of another user in a sticky folder that everyone may write, which is not followed";
  for (const std::int32_t status : {1102, 1103}) {
    EXPECT_EQ(CONNFL(60, link, 1002, status), kTextError) << status;
    EXPECT_EQ(printed(), Lines{" " + why + " (CONNFL)"}) << status;
  }
  std::string refusal;
  // With a place for the reason, the console stays silent and the string gets the bare text,
  // without the leading blank and the "(CONNFL)" that the console line carries.
  EXPECT_EQ(KRFconnect_new(60, link, 1002, &refusal), kTextError);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(refusal, why);
  EXPECT_EQ(KRFunit_stream(60), nullptr);
  EXPECT_FALSE(std::filesystem::exists(path("target.txt")));
}

TEST_F(ParseLines, ConnectKeepsAnExistingFileAndEmptiesACreatedOne) {
  struct Case {
    bool exists;
    std::int32_t access, status;
    bool emptied;
  };
  const Case cases[] = {
      {true, 1001, 1101, false}, {true, 1002, 1101, false},  // read and write: the contents stay
      {true, 1002, 0, false},    {true, 1001, 1103, false},   {true, 1002, 1102, true},
      {false, 1002, 1102, true}, {false, 1002, 1103, true},
  };
  for (const Case& c : cases) {
    const std::string name = path("f.txt");
    // Each row starts without the file, so what the previous row left cannot pass for an existing
    // one.
    std::filesystem::remove(name);
    if (c.exists) make("f.txt", "old line\n");
    const std::string shown = std::to_string(c.access) + "/" + std::to_string(c.status);
    // The blanks around the name are dropped: the next check finds the unit by the bare name.
    ASSERT_EQ(CONNFL(70, "  " + name + "  ", c.access, c.status), kTextOk) << shown;
    EXPECT_EQ(KRFfile_unit(name), 70) << shown;
    // A created or emptied file gets a bounded record length. For a file whose contents are kept
    // the length is 0, which means no bound.
    EXPECT_EQ(KRFunit_record_length(70), c.emptied ? kCreatedRecordLength : 0u) << shown;
    // The field starts with text in it, so a read at the end of the file has to blank it to pass.
    Text32 line("x");
    EXPECT_EQ(KRFread_line(70, line), c.emptied ? kTextEndOfFile : 8) << shown;
    EXPECT_EQ(line.trimmed(), c.emptied ? "" : "old line") << shown;
    KRFclose_unit(70);
    EXPECT_EQ(contents(name), c.emptied ? "" : "old line\n") << shown;
  }
  EXPECT_EQ(KRFconnect_new(71, path("made.txt"), 1002), kTextOk);
  EXPECT_EQ(KRFecho_line(71, "made  "), kTextOk);
  KRFclose_unit(71);
  EXPECT_EQ(KRFconnect_old(72, path("made.txt"), 1001), kTextOk);
  EXPECT_EQ(KRFecho_line(72, "no"), kTextError);  // read only
  KRFclose_unit(72);
  EXPECT_EQ(contents(path("made.txt")), "made\n");
  // The refused echo above says nothing on the console; its caller learns of it from the status
  // alone.
  EXPECT_TRUE(printed().empty());
}

TEST_F(ParseLines, ReadLine) {
  // Covers trailing blanks, a line of blanks only, a carriage return before the newline, a line
  // longer than the field, an empty line and a last line without a newline.
  const std::string name = make("lines.txt", "first  \n  \t\r\nabc\r\nabcdefghij\n\nlast");
  ASSERT_EQ(KRFconnect_old(60, name, kAccessReadOnly), kTextOk);
  struct Step {
    std::int32_t length;
    std::string_view field;
  };
  // The length leaves out trailing blanks, tabs and carriage returns, but the field keeps them:
  // "abc\r" has length 3 and still holds the "\r". The ten-character line is cut to 8, and its
  // rest does not turn up as another line. Reading on at the end gives the end again.
  const Step steps[] = {{5, "first   "}, {0, "  \t\r    "}, {3, "abc\r    "}, {8, "abcdefgh"},  // cut at the field
                        {0, "        "}, {4, "last    "},  {kTextEndOfFile, "        "},
                        {kTextEndOfFile, "        "}};
  for (const Step& s : steps) {
    FixedText<8> line("########");
    EXPECT_EQ(KRFread_line(60, line), s.length) << s.field;
    EXPECT_EQ(line.view(), s.field);
  }
  std::string field(4, '#');
  EXPECT_EQ(KRFread_line(75, std::span<char>(field)), kTextError);  // no file on the unit
  // A read that fails also blanks the field.
  EXPECT_EQ(field, "    ");
}

TEST_F(ParseLines, DataLinesSkipBlankAndCommentLines) {
  // A line of zero characters counts as blank and an indented "!" as a comment, but a "!" after
  // data stays part of the line. The s suffix is needed, because a plain literal would end at the
  // first zero character.
  const std::string name = make("data.txt", "\n   \t\r\n\0\0\n! comment\n   ! indented\n12 ! remark\n\r\n\tsecond\n"s);
  ASSERT_EQ(KRFconnect_old(60, name, kAccessReadOnly), kTextOk);
  EXPECT_EQ(data_lines(60), (std::vector<std::string>{"12 ! remark", "\tsecond"}));

  // The same file goes on unit 61 next, and a file that is still open is refused.
  KRFclose_unit(60);

  // The plain reader is the same without an echo.
  ASSERT_EQ(KRFconnect_old(61, name, kAccessReadOnly), kTextOk);
  Text32 line;
  std::int32_t length = 0;
  KRFread_data_line(61, line, length);
  EXPECT_EQ(length, 11);
  EXPECT_EQ(line.trimmed(), "12 ! remark");
  KRFread_data_line(61, line, length);
  KRFread_data_line(61, line, length);
  EXPECT_EQ(length, kTextEndOfFile);
  EXPECT_TRUE(line.blank());
  KRFread_data_line(75, line, length);
  EXPECT_EQ(length, kTextError);
  EXPECT_TRUE(printed().empty());
}

TEST_F(ParseLines, EchoCopiesBlankLinesAlwaysAndTheOthersWhenAsked) {
  const std::string name = make("source.txt", "\n  \t\r\n! c  \n1 2  \n\n3\n");
  struct Case {
    bool echo;
    std::string copied;
  };
  // Six source lines give six copied lines with echo on. With echo off, only the three blank ones
  // are copied. Copies lose their trailing blanks, so "  \t\r" becomes an empty line and "! c  "
  // becomes "! c".
  const Case cases[] = {{true, "\n\n! c\n1 2\n\n3\n"}, {false, "\n\n\n"}};
  for (const Case& c : cases) {
    const std::string copy = path("copy.txt");
    ASSERT_EQ(KRFconnect_old(60, name, kAccessReadOnly), kTextOk);
    // connect_new empties the copy left by the previous round.
    ASSERT_EQ(KRFconnect_new(61, copy, kAccessReadWrite), kTextOk);
    EXPECT_EQ(data_lines(60, 61, c.echo), (std::vector<std::string>{"1 2", "3"}));
    KRFclose_unit(60);
    KRFclose_unit(61);
    EXPECT_EQ(contents(copy), c.copied) << c.echo;
  }
}

TEST_F(ParseLines, AFailedCopyEndsTheRead) {
  const std::string name = make("source.txt", "\n1\n");
  const std::string other = make("other.txt", "x\n");
  struct Case {
    std::int32_t echo_unit;
    bool echo;
  };
  // A unit with no file, and a file open read only: the copy of the blank first line fails.
  for (const Case& c : {Case{75, false}, Case{61, true}}) {
    // The blank first line is copied even when echo is off, so both cases fail on it and the "1"
    // after it is not returned.
    ASSERT_EQ(KRFconnect_old(60, name, kAccessReadOnly), kTextOk);
    if (c.echo_unit == 61) {
      ASSERT_EQ(KRFconnect_old(61, other, kAccessReadOnly), kTextOk);
    }
    Text32 line("x");
    std::int32_t length = 0, echoed = 0;
    KRFread_data_line_echo(60, line, length, c.echo_unit, c.echo, echoed);
    EXPECT_EQ(length, kTextError);
    EXPECT_EQ(echoed, kTextError);
    EXPECT_TRUE(line.blank());
    KRFclose_unit(60);
    KRFclose_unit(61);
  }
  EXPECT_EQ(contents(other), "x\n");
}

TEST_F(ParseLines, EchoLineRecords) {
  ASSERT_EQ(KRFconnect_new(60, path("made.txt"), kAccessReadWrite), kTextOk);
  const std::string longest(kCreatedRecordLength, 'a');
  EXPECT_EQ(KRFecho_line(60, "one \t\r"), kTextOk);
  EXPECT_EQ(KRFecho_line(60, "   "), kTextOk);
  EXPECT_EQ(KRFecho_line(60, longest + "   "), kTextOk);
  // The line is refused whole rather than cut; the contents checked below have no trace of it. The
  // line before it passes because trailing blanks do not count towards the limit.
  EXPECT_EQ(KRFecho_line(60, longest + "b"), kTextError);  // longer than a record of a created file
  KRFclose_unit(60);
  EXPECT_EQ(contents(path("made.txt")), "one\n\n" + longest + "\n");
  // An existing file's records are not bounded.
  ASSERT_EQ(KRFconnect_old(60, path("made.txt"), kAccessReadWrite), kTextOk);
  EXPECT_EQ(KRFecho_line(60, longest + "b"), kTextOk);
  EXPECT_EQ(KRFecho_line(76, "x"), kTextError);
}

TEST_F(ParseLines, WriteMessage) {
  struct Case {
    std::string_view text;
    Lines shown;
  };
  // Leading blanks are kept and trailing ones dropped, a "%" is shown as "+", and a text with
  // nothing but blanks prints no line at all.
  const Case cases[] = {
      {" Some message  \t", {" Some message"}}, {"100% done", {"100+ done"}}, {"", {}}, {" \t\r", {}}};
  for (const Case& c : cases) {
    KRFwrite_message(c.text);
    EXPECT_EQ(printed(), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace vx
