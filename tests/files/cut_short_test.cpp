// A write over an entry cut short, wherever it is cut: under a limit of the file's size anywhere
// between the old file's size and the new one's, or by the end of the session at any of its writes.
// Every read afterwards gives the old object whole or refuses with one line that names the entry,
// never a mixture of the two objects; a new file cut short is never read as an object; a later
// write that ends is read back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "binding/class_template.hpp"
#include "file_size_limit.hpp"
#include "files_support.hpp"
#include "nexus_alter.hpp"
#include "record_equal.hpp"
#include "stored_objects.hpp"
#include "write_faults.hpp"

namespace vx {
namespace {

using test::Lines;
using test::printed;

/// What a read of the entry gave: one of the objects whole, the refusal alone, nothing with the
/// lines of what failed, or (the fault) a mixture read without a word.
enum class Outcome { old_object, new_object, refused, failed, mixture };

char letter_of(Outcome o) {
  switch (o) {
    case Outcome::old_object: return 'o';
    case Outcome::new_object: return 'n';
    case Outcome::refused: return 'r';
    case Outcome::failed: return 'f';
    case Outcome::mixture: return 'm';
  }
  return '?';
}

/// The letters of a run of outcomes with each repeat dropped ("oorrrn" is "orn").
std::string shape_of(const std::string& letters) {
  std::string shape;
  for (const char c : letters)
    if (shape.empty() || shape.back() != c) shape += c;
  return shape;
}

constexpr int kEnded = 7;  // the exit status of a session ended at a write

/// How the file of the old object was written: as files stored before entries were marked hold it
/// (the walk alone, no mark ever put, so that its groups have no room for one), or by this library.
struct Stored {
  const char* name;
  bool marked_before;
};

class CutShortTest : public test::FilesTest {
 protected:
  /// The file of the old object, written as `stored` says.
  void write_old(const Stored& stored) {
    old_file_ = path("old.nxs");
    KRTstatus status;
    if (stored.marked_before) {
      write(old_file_, kFileCreate, old_, status);
    } else {
      test::OpenFileGuard g(old_file_, kFileCreate, status);
      detail::file_walk<KRTdata, KRTfile_write_target>(old_, g.file, Text256("data"), status);
      KRFfile_close(g.file, status);
    }
    ASSERT_FALSE(failed(status));
    printed();
  }

  static void write(const std::string& file, std::int32_t mode, KRTdata& object, KRTstatus& status) {
    test::OpenFileGuard g(file, mode, status);
    Text256 entry = "data";
    KRFfile_write(object, g.file, entry, status);
    KRFfile_close(g.file, status);
  }

  /// The size of the file that the whole write of the new object in `mode` leaves; 0 when it fails.
  long size_written(const std::string& file, std::int32_t mode) {
    KRTstatus status;
    write(file, mode, new_, status);
    printed();
    return failed(status) ? 0 : static_cast<long>(std::filesystem::file_size(file));
  }

  /// Arms a limit of the size of every file the process writes.
  static bool under_size_limit(long limit) { return test::limit_file_size(static_cast<rlim_t>(limit)); }

  /// A fresh copy of the old file.
  std::string copy_of_old(const std::string& name) const {
    const std::string file = path(name);
    std::filesystem::copy_file(old_file_, file, std::filesystem::copy_options::overwrite_existing);
    return file;
  }

  /// The entry of the file read in a later session. The session is a child of its own: HDF5 keeps
  /// the memory of a damaged header it met in the open, and at the end of the process says that it
  /// could not close. A read that mixes the objects shows its lines on the error output.
  Outcome read(const std::string& file) {
    const int code = test::child_exit_status([&] {
      const Outcome o = read_here(file);
      return static_cast<int>(o);
    });
    if (code < 0 || code > static_cast<int>(Outcome::mixture)) {
      ADD_FAILURE() << "the read of " << file << " did not end: " << code;
      return Outcome::failed;
    }
    return static_cast<Outcome>(code);
  }

  Outcome read_here(const std::string& file) {
    KRTstatus status;
    KRTdata back;
    {
      test::OpenFileGuard g(file, kFileRead, status);
      Text256 entry = "data";
      if (KRFfile_is_open(g.file)) KRFfile_read(back, g.file, entry, status);
    }
    const Lines lines = printed();
    const Lines refusal{test::E("entry data of " + file + " is not read: its last write did not end (KRFfile_read_data)")};
    if (lines == refusal && failed(status) && testing::fields_equal(back, KRTdata{})) return Outcome::refused;
    if (failed(status)) return Outcome::failed;
    if (lines.empty() && testing::fields_equal(back, old_)) return Outcome::old_object;
    if (lines.empty() && testing::fields_equal(back, new_)) return Outcome::new_object;
    std::fprintf(stderr, "the read of %s printed %s\n", file.c_str(), ::testing::PrintToString(lines).c_str());
    return Outcome::mixture;
  }

  /// The outcome of the write in a child cut short by `cut` (called with the file open, true when
  /// it has armed the cut) at each of the points from the first on, one step apart, until the write
  /// ends; the letters of the outcomes in turn. After the first refusal, a later write that ends is
  /// read back whole.
  template <class Cut>
  std::string at_every_point(const std::string& file, std::int32_t mode, long first_point, long step, Cut cut) {
    std::string letters;
    for (long point = first_point;; point += step) {
      SCOPED_TRACE("cut at " + std::to_string(point));
      if (mode == kFileCreate)
        std::filesystem::remove(file);
      else
        std::filesystem::copy_file(old_file_, file, std::filesystem::copy_options::overwrite_existing);
      const int code = test::child_exit_status([&] {
        KRTstatus s;
        test::OpenFileGuard g(file, mode, s);
        if (!cut(point)) return 2;
        Text256 entry = "data";
        KRFfile_write(new_, g.file, entry, s);
        KRFfile_close(g.file, s);
        // What HDF5 still holds of a file given up is closed at the host's exit.
        if (!test::alter::close_hdf5_library()) return 3;
        return failed(s) ? 1 : 0;
      });
      EXPECT_TRUE(code == 0 || code == 1 || code == kEnded) << code;
      const Outcome o = read(file);
      letters += letter_of(o);
      if (code == 0) {
        EXPECT_EQ(o, Outcome::new_object) << "a write that said ok";
        return letters;
      }
      EXPECT_NE(o, Outcome::mixture);
      if (o == Outcome::refused && std::count(letters.begin(), letters.end(), 'r') == 1) {
        KRTstatus status;
        write(file, kFileReadWrite, new_, status);
        EXPECT_FALSE(failed(status));
        printed();
        EXPECT_EQ(read(file), Outcome::new_object);
      }
      if (code == -1 || letters.size() > 5000) {
        ADD_FAILURE() << "the write never ended";
        return letters;
      }
    }
  }

  std::string old_file_;
  KRTdata old_ = test::data_of(3, 1);
  KRTdata new_ = test::data_of(5, 2);
};

class CutShort : public CutShortTest, public ::testing::WithParamInterface<Stored> {
 protected:
  void SetUp() override {
    CutShortTest::SetUp();
    write_old(GetParam());
  }
};

// The write of five datasets over three in mode 2, under a limit of the file's size at 60 points
// from the old file's size to that of the file the write makes.
TEST_P(CutShort, UnderAFileSizeLimitTheOldObjectOrTheRefusal) {
  const auto from = static_cast<long>(std::filesystem::file_size(old_file_));
  const long to = size_written(copy_of_old("whole.nxs"), kFileReadWrite);
  ASSERT_GT(to, from);
  const std::string letters =
      at_every_point(path("cut.nxs"), kFileReadWrite, from, (to - from) / 60, &CutShortTest::under_size_limit);
  // The limit meets the write after it marked the entry; or before, where the mark, in an entry
  // stored before, takes room in the file that the limit does not leave.
  EXPECT_EQ(shape_of(letters), GetParam().marked_before ? "rn" : "orn") << letters;
  EXPECT_GT(std::count(letters.begin(), letters.end(), 'r'), 10) << letters;
}

// The session ends at each write to the file in turn, from the first, until the write ends.
TEST_P(CutShort, EndedAtAnyWriteTheOldObjectOrTheRefusal) {
  const std::string letters = at_every_point(path("cut.nxs"), kFileReadWrite, 1, 1, [&](long n) {
    return test::end_at_write_to(path("cut.nxs"), n, kEnded);
  });
  // Ended before the mark reached the file, then after; the last writes, once the mark is gone,
  // leave the new object. The first mark of an entry stored before cannot be written in place: a
  // session ended in its midst leaves a group that does not read (HDF5 rewrites the group's header
  // before the part it adds).
  EXPECT_EQ(shape_of(letters), GetParam().marked_before ? "orn" : "ofrn") << letters;
  EXPECT_LE(std::count(letters.begin(), letters.end(), 'f'), 2) << letters;
  EXPECT_GT(letters.size(), 50u) << letters;
}

// A new file whose session ends at any of its writes: never read as an object.
TEST_F(CutShortTest, ANewFileEndedAtAnyWriteIsNeverRead) {
  const std::string letters = at_every_point(path("new.nxs"), kFileCreate, 1, 1, [&](long n) {
    return test::end_at_write_to(path("new.nxs"), n, kEnded);
  });
  // Ended before the file was a NeXus file (its open fails), then after the mark reached it.
  EXPECT_EQ(shape_of(letters), "frn") << letters;
}

// A new file under a limit of its size from a byte up, 60 points apart: never read as an object.
TEST_F(CutShortTest, ANewFileUnderAFileSizeLimitIsNeverRead) {
  const long size = size_written(path("whole.nxs"), kFileCreate);
  ASSERT_GT(size, 0);
  const std::string letters = at_every_point(path("new.nxs"), kFileCreate, 1, size / 60, &CutShortTest::under_size_limit);
  // Below the room a mark takes the write fails before it begins, and the file made by the open
  // is not a NeXus file; then the entry is refused.
  EXPECT_EQ(shape_of(letters), "frn") << letters;
}

INSTANTIATE_TEST_SUITE_P(Files, CutShort,
                         ::testing::Values(Stored{"StoredBeforeEntriesWereMarked", false},
                                           Stored{"WrittenByThisLibrary", true}),
                         test::name_of);

}  // namespace
}  // namespace vx
