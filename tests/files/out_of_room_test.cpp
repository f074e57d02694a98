// An object file whose write runs out of room: the file is given up, what it held before stays on
// the disc, its close fails naming it, and HDF5's own clean-up at the host's exit finds nothing it
// cannot close. Run in a child process whose files cannot grow past 64 KiB, or whose writes to the
// file fail with an error of the system.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "files/file_table.hpp"
#include "files/fileio.hpp"
#include "files/nexus_arrays.hpp"
#include "files/nexus_groups.hpp"
#include "file_size_limit.hpp"
#include "files_support.hpp"
#include "nexus_alter.hpp"
#include "write_faults.hpp"

namespace vx {
namespace {

using test::FilesTest;
using test::Lines;
using test::printed;

constexpr rlim_t kRoom = 64 * 1024;

/// An error line as the console shows it: the status keeps 256 characters, of which trailing blanks
/// are dropped, and the names of the test's files are long.
std::string E(const std::string& text) {
  std::string shown = text.substr(0, 256);
  shown.erase(shown.find_last_not_of(' ') + 1);
  return test::E(shown);
}
constexpr Index kBig = 200000;  // 1.6 MB of reals: far past the room

/// The lines of a file given up for that reason: the loss, said once; the refusal of a later object;
/// the failure of its close.
std::string lost_line(const std::string& name, const std::string& reason) {
  return E("cannot write to " + name + " (" + reason + "): the file takes no more reads or writes; close it");
}
std::string refused_line(const std::string& name, const std::string& reason) {
  return E(name + " takes no more reads or writes since a write to it failed (" + reason +
           "); close it (KRFfile_write_datum)");
}
std::string close_line(const std::string& name, const std::string& reason) {
  return E("Error in KRFfile_close of " + name + ": a write to it failed (" + reason +
           "), so the object of that write is not in the file");
}

/// Failures seen inside the child, printed there, since only its exit status comes back.
struct Checks {
  bool ok = true;
  void expect(bool holds, const std::string& what) {
    if (holds) return;
    ok = false;
    std::fprintf(stderr, "child: %s\n", what.c_str());
  }
  void lines(const Lines& expected, const std::string& what) {
    const Lines got = printed();
    expect(got == expected, what);
    if (got != expected)
      for (const std::string& l : got) std::fprintf(stderr, "  printed: %s\n", l.c_str());
  }
};

void write_reals(const KRTfileio& f, const std::string& name, Index n, KRTstatus& status) {
  const std::vector<double> values(static_cast<std::size_t>(n), 1.5);
  KRBfileWrite(f, name, Vec<const double>(values.data(), n), status);
}

/// A new file holding one group of n reals, "kept".
bool make_file(const std::string& file, const std::string& group, Index n) {
  KRTstatus status;
  test::OpenFileGuard g(file, kFileCreate, status);
  KRBfileMakeGroup(g.file, group, "KRTdatum");
  KRBfileOpenGroup(g.file, group, "KRTdatum");
  write_reals(g.file, "kept", n, status);
  KRBfileCloseGroup(g.file, group);
  return !failed(status);
}

bool reads_back(const std::string& file, const std::string& group, Index n) {
  KRTstatus status;
  test::OpenFileGuard g(file, kFileRead, status);
  KRBfileOpenGroup(g.file, group, "KRTdatum");
  std::vector<double> back(static_cast<std::size_t>(n), 0.0);
  KRBfileRead(g.file, "kept", Vec<double>(back.data(), n), status);
  KRBfileCloseGroup(g.file, group);
  return !failed(status) && back == std::vector<double>(static_cast<std::size_t>(n), 1.5);
}

struct Case {
  const char* name;
  std::int32_t mode;
  bool close;  // the file closed before the clean-up, or left open
};

class OutOfRoom : public FilesTest, public ::testing::WithParamInterface<Case> {};

TEST_P(OutOfRoom, TheFileIsGivenUpItsCloseFailsAndTheHostExitsCleanly) {
  const Case c = GetParam();
  const std::string name = path("full.nxs");
  const bool existing = c.mode != kFileCreate;
  if (existing) {
    ASSERT_TRUE(make_file(name, "before", 10));
  }
  const std::string other = path("other.nxs");
  const bool ran = test::under_file_size_limit(kRoom, [&] {
    Checks check;
    KRTstatus status;
    KRTfileio f;
    KRFfile_open(f, name, c.mode, status);
    KRBfileMakeGroup(f, "g", "KRTdatum");
    KRBfileOpenGroup(f, "g", "KRTdatum");
    write_reals(f, "big", kBig, status);
    check.expect(failed(status), "the write that ran out of room fails");
    check.lines({"ERROR: failure to write data",
                 lost_line(name, "File too large"),
                 E("Error in KRBfileWrite of 'big'")},
                "the NeXus library's report, the loss said once, then the item's own error");
    // The rest of the failed call adds nothing, a nested object's groups included, whose make and
    // open are skipped as their closes are; a later call fails with its item's error.
    write_reals(f, "after", 3, status);
    KRBfileMakeGroup(f, "inner", "KRTdatum");
    KRBfileOpenGroup(f, "inner", "KRTdatum");
    write_reals(f, "nested", 3, status);
    KRBfileCloseGroup(f, "inner");
    KRBfileCloseGroup(f, "g");
    check.lines({}, "nothing more within the failed call");
    KRTstatus later;
    KRBfileWriteReal(f, "later", 1.0, later);
    check.expect(failed(later), "a later write fails");
    check.lines({E("Error in KRBfileWriteReal of later")}, "a later write says its item");
    KRTstatus object;
    check.expect(KRFfile_given_up(f, "KRFfile_write_datum", object) && failed(object), "objects are refused");
    check.lines({refused_line(name, "File too large")},
                "the refusal of an object names the file and why");
    // Another file meanwhile works as usual.
    check.expect(make_file(other, "o", 4) && reads_back(other, "o", 4), "another file is written and read back");
    if (c.close) {
      KRTstatus closing;
      KRFfile_close(f, closing);
      check.expect(failed(closing), "the close fails");
      check.lines({close_line(name, "File too large")},
                  "one close message naming the file");
      check.expect(!KRFfile_is_open(f) && file_table_open_count() == 0, "nothing stays open");
      KRTstatus again;
      KRFfile_close(f, again);
      check.lines({E("no open file in KRTfileio (KRFfile_close)"), E("Error in KRFfile_close")},
                  "a second close is the plain refusal");
    }
    // Before the file was given up, HDF5's clean-up read the freed file and the host crashed here.
    check.expect(test::alter::close_hdf5_library(), "HDF5's clean-up succeeds");
    return check.ok;
  });
  EXPECT_TRUE(ran);
  if (existing) {
    EXPECT_TRUE(reads_back(name, "before", 10));  // what the file held before stays readable
  } else {
    EXPECT_EQ(KRFfile_type(name), kFileTypeText);  // a new file is not a NeXus file to read
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, OutOfRoom,
                         ::testing::Values(Case{"Create", kFileCreate, true}, Case{"CreateLeftOpen", kFileCreate, false},
                                           Case{"ReadWrite", kFileReadWrite, true},
                                           Case{"ReadWriteLeftOpen", kFileReadWrite, false},
                                           Case{"ReadWriteOld", kFileReadWriteOld, true}),
                         test::name_of);

/// A write that fails with an error of the system: those of room (a full disc, a size limit, a
/// quota) and of the device give the file up; any other is the failure of its item alone.
struct Fault {
  const char* name;
  int error;
  bool gives_up;
};

class WriteFault : public FilesTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(WriteFault, GivesTheFileUpWhenItIsOneOfRoomOrOfTheDevice) {
  const Fault c = GetParam();
  const std::string name = path("faulty.nxs");
  const std::string reason = std::strerror(c.error);
  const bool ran = test::in_child([&] {
    Checks check;
    KRTstatus status;
    KRTfileio f;
    KRFfile_open(f, name, kFileCreate, status);
    KRBfileMakeGroup(f, "g", "KRTdatum");
    KRBfileOpenGroup(f, "g", "KRTdatum");
    check.expect(!failed(status) && test::fail_writes_to(name, c.error), "the file is made and its writes fail");
    // A small item: what it holds reaches the file only when it is written out before its close.
    write_reals(f, "small", 10, status);
    check.expect(failed(status), "the write fails");
    const Lines item{E("Error in KRBfileWrite of 'small'")};
    if (c.gives_up) {
      Lines lost{lost_line(name, reason)};
      lost.insert(lost.end(), item.begin(), item.end());
      check.lines(lost, "the loss is said once, then the item's own error");
    } else {
      // The NeXus library's report of the close that met the same error, then the item's error.
      Lines alone{"ERROR: cannot end access to dataset"};
      alone.insert(alone.end(), item.begin(), item.end());
      check.lines(alone, "the item's own error alone");
    }
    KRTstatus object;
    check.expect(KRFfile_given_up(f, "KRFfile_write_datum", object) == c.gives_up, "given up or not");
    check.lines(c.gives_up ? Lines{refused_line(name, reason)} : Lines{},
                "objects of a file given up are refused, saying why");
    test::stop_failing_writes();
    // What HDF5 makes of a file after such a failure is its own: only a file given up is known to
    // close and leave nothing behind.
    if (!c.gives_up) return check.ok;
    KRBfileCloseGroup(f, "g");
    KRTstatus closing;
    KRFfile_close(f, closing);
    check.expect(failed(closing), "the close fails");
    check.lines({close_line(name, reason)}, "one close message naming the file and why");
    check.expect(test::alter::close_hdf5_library(), "HDF5's clean-up succeeds");
    return check.ok;
  });
  EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Errors, WriteFault,
                         ::testing::Values(Fault{"NoSpace", ENOSPC, true}, Fault{"TooLarge", EFBIG, true},
                                           Fault{"Quota", EDQUOT, true}, Fault{"Device", EIO, true},
                                           Fault{"NotPermitted", EPERM, false}),
                         test::name_of);

class FlushFault : public FilesTest {};

/// The close of a file given up fails with its one line, nothing of the file stays open, and HDF5's
/// clean-up at the host's exit finds nothing it cannot close.
void closes_given_up(Checks& check, KRTfileio& f, const std::string& name, const std::string& reason) {
  KRTstatus closing;
  KRFfile_close(f, closing);
  check.expect(failed(closing), "the close fails");
  check.lines({close_line(name, reason)}, "one close message naming the file and why");
  check.expect(!KRFfile_is_open(f) && file_table_open_count() == 0, "nothing stays open");
  check.expect(test::alter::close_hdf5_library(), "HDF5's clean-up succeeds");
}

// Every item of the write reached the file; what HDF5 still holds of the file's own structure meets
// the full disc only at the flush that ends the write.
TEST_F(FlushFault, TheFlushThatEndsAWriteGivesTheFileUp) {
  const std::string name = path("flushed.nxs");
  const std::string reason = std::strerror(ENOSPC);
  ASSERT_TRUE(make_file(name, "before", 10));
  const bool ran = test::in_child([&] {
    Checks check;
    KRTstatus status;
    KRTfileio f;
    KRFfile_open(f, name, kFileReadWrite, status);
    KRBfileMakeGroup(f, "g", "KRTdatum");
    KRBfileOpenGroup(f, "g", "KRTdatum");
    write_reals(f, "small", 10, status);
    KRBfileCloseGroup(f, "g");
    check.expect(!failed(status), "every item is written");
    check.lines({}, "nothing printed before the flush");
    check.expect(test::fail_writes_to(name, ENOSPC), "the file's writes fail");
    KRFfile_flush(f, "KRFfile_write_datum", "g", status);
    check.expect(failed(status), "the flush fails");
    check.lines({lost_line(name, reason), E("Error in KRFfile_write_datum of g")},
                "the loss is said once, then the write's own error");
    KRTstatus later;
    KRBfileWriteReal(f, "later", 1.0, later);
    check.expect(failed(later), "a later write fails");
    check.lines({E("Error in KRBfileWriteReal of later")}, "a later write says its item");
    KRTstatus object;
    check.expect(KRFfile_given_up(f, "KRFfile_write_datum", object) && failed(object), "objects are refused");
    check.lines({refused_line(name, reason)},
                "the refusal of an object names the file and why");
    // Given up, the file is written no more: the fault stays armed through its close.
    closes_given_up(check, f, name, reason);
    return check.ok;
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(reads_back(name, "before", 10));  // what the file held before stays readable
}

// A rewrite that removes what the new object no longer holds changes the file's own structure: on a
// full disc that change, wherever HDF5 first writes it, gives the file up and fails the write.
TEST_F(FlushFault, ARemovalThatCannotReachTheDiscGivesTheFileUp) {
  const std::string name = path("removed.nxs");
  const std::string reason = std::strerror(ENOSPC);
  ASSERT_TRUE(make_file(name, "before", 10));
  {
    KRTstatus status;
    test::OpenFileGuard g(name, kFileReadWrite, status);
    KRBfileOpenGroup(g.file, "before", "KRTdatum");
    for (const char* element : {"parts_00001", "parts_00002", "parts_00003"}) {
      KRBfileMakeGroup(g.file, element, "KRTpart");
      KRBfileOpenGroup(g.file, element, "KRTpart");
      write_reals(g.file, "values", 4, status);
      KRBfileCloseGroup(g.file, element);
    }
    write_reals(g.file, "values", 4, status);
    KRBfileCloseGroup(g.file, "before");
    ASSERT_FALSE(failed(status));
  }
  ASSERT_TRUE(reads_back(name, "before", 10));
  const bool ran = test::in_child([&] {
    Checks check;
    KRTstatus status;
    KRTfileio f;
    KRFfile_open(f, name, kFileReadWrite, status);
    KRBfileOpenGroup(f, "before", "KRTdatum");
    check.expect(test::fail_writes_to(name, ENOSPC), "the file's writes fail");
    KRBfileRemoveElements(f, "parts", 1, status);
    KRBfileRemoveEntry(f, "values", status);
    KRBfileCloseGroup(f, "before");
    KRFfile_flush(f, "KRFfile_write_datum", "g", status);
    check.expect(failed(status), "the write fails");
    const Lines got = printed();
    check.expect(!got.empty() && got.front() == lost_line(name, reason), "the loss is said first, once");
    check.expect(got.size() == 2, "then the error of the step that met it");
    if (got.size() != 2)
      for (const std::string& l : got) std::fprintf(stderr, "  printed: %s\n", l.c_str());
    KRTstatus object;
    check.expect(KRFfile_given_up(f, "KRFfile_write_datum", object), "the file is given up");
    printed();
    closes_given_up(check, f, name, reason);
    return check.ok;
  });
  EXPECT_TRUE(ran);
  // HDF5 would have cut what the removal freed off the file, though the structure that no longer
  // needs it was never written: the file would no longer open.
  EXPECT_TRUE(reads_back(name, "before", 10));  // what the file held before stays readable
}

}  // namespace
}  // namespace vx
