// What every reader of a file says of a file it cannot open or read (spe, slice and cut files, map
// and mask files, raw data files, detector definition and calibration files, compact spectra
// mapping files): the system's reason, naming the file, then the reader's own lines as before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "child_process.hpp"
#include "console_lines.hpp"
#include "core/array.hpp"
#include "map_mask_files_support.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "rawdata/raw_file.hpp"
#include "rawdata/raw_reader.hpp"
#include "scratch_folder.hpp"
#include "standin.hpp"
#include "standin_fixture.hpp"
#include "textformats/detector_files.hpp"
#include "textformats/slice_cut.hpp"
#include "textformats/spe_files.hpp"
#include "textformats/spectra_files.hpp"
#include "textformats/text_io_support.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::E;
using test::Lines;
using test::printed;

/// How a reader gives the system's refusal ("<name> cannot be opened: <reason>"): the line it prints.
using Reason = test::Refused;
using test::on_console;
using test::through_connfl;
using test::through_status;

/// The reader's own lines after the reason, for the name read.
using Own = std::function<Lines(const std::string& name)>;
Own fixed(Lines lines) {
  return [lines](const std::string&) { return lines; };
}

/// One reader: what it reads (its other inputs in the folder), how it gives the reason of an open the system refused, its lines
/// after that when nothing stands at the name and when what stands there does not open, and, for a
/// file that opens but cannot be read, how it gives that reason and its lines after it (none: a
/// reader that never reads such a file).
struct Reader {
  const char* name;
  std::function<void(const std::string& folder, const std::string& file)> read;
  Reason open_reason;
  Own not_there, not_opened;
  std::optional<Reason> read_reason;
  Lines not_read;
};

void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }

void get_spe(const std::string&, const std::string& file) {
  PtrArray<double, 2> s, err;
  PtrArray<double, 1> energies;
  KRTstatus status;
  KRFget_spe(file, s, err, energies, status);
}

void get_slice(const std::string&, const std::string& file) {
  SliceHeader header{};
  PtrArray<double, 1> x, y, c, e, npix;
  PtrArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  KRTstatus status;
  KRFget_slice(file, header, x, y, c, e, npix, pixels, footer, status);
}

void get_cut(const std::string&, const std::string& file) {
  PtrArray<double, 1> x, y, e, npix;
  PtrArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  KRTstatus status;
  KRFget_cut(file, x, y, e, npix, pixels, footer, status);
}

void read_map(const std::string&, const std::string& file) {
  MapFileArrays arrays;
  KRTstatus status;
  KRFread_mapfile(file, arrays, status);
}

void read_mask(const std::string&, const std::string& file) {
  PlainArray<std::int32_t, 1> values;
  KRTstatus status;
  KRFread_maskfile(file, values, status);
}

void open_raw(const std::string&, const std::string& file) {
  KRTraw_file raw;
  KRTstatus status;
  KRFcreate_raw_file(file, raw, status);
}

/// The detector definition of the folder's calibrated runs, which reads no calibration line.
constexpr const char* kMonitorDefinition = "monitor.txt";

/// A detector definition read from the file, or the folder's whose calibration file it is.
void convert_detectors(const std::string& folder, const std::string& file, bool calibration) {
  const std::string data = (fs::path(folder) / kMonitorDefinition).string();
  DetectorFileNames names{.data = calibration ? data : file};
  if (calibration) names.calibration = file;
  KRTstatus status;
  CREATE_DETECTOR_FILE(names, status);
}

void convert_spectra(const std::string&, const std::string& file) { KRFfilecreator_spectra(Text256(file).view(), Text256().view()); }

std::string unable_to_open(const std::string& name) { return E("ERROR: Unable to open file " + name + "(KRFfile_open)"); }

const Lines kConnectMissing{" File does not exist (CONNFL)"};
const Lines kConnectFailed{" Error opening file (CONNFL)"};
Lines then(Lines lines, const std::string& last) {
  lines.push_back(last);
  return lines;
}

const Reader kReaders[] = {
    {"spe", get_spe, through_status("load_spe_header"),
     fixed({E("error reading spe file header (load_spe_header)")}),
     fixed({E("error reading spe file header (load_spe_header)")}), through_status("load_spe_header"),
     {E("error reading spe file header (load_spe_header)")}},
    {"slice", get_slice, through_status("load_slice_header"),
     fixed({E("error reading slice file header (load_slice_header)")}),
     fixed({E("error reading slice file header (load_slice_header)")}), through_status("load_slice_header"),
     {E("error reading slice file header (load_slice_header)")}},
    {"cut", get_cut, through_status("load_cut_header"), fixed({E("error reading cut file header (load_cut_header)")}),
     fixed({E("error reading cut file header (load_cut_header)")}), through_status("load_cut_header"),
     {E("error reading cut file header (load_cut_header)")}},
    {"map", read_map, through_status("KRFfile_open"),
     [](const std::string& n) { return Lines{unable_to_open(n), E("Error reading ASCII MAP file (KRFread_mapfile)")}; },
     [](const std::string& n) { return Lines{unable_to_open(n), E("Error reading ASCII MAP file (KRFread_mapfile)")}; },
     through_status("KRFread_mapfile"), {E("Error reading ASCII MAP file (KRFread_mapfile)")}},
    {"mask", read_mask, through_status("KRFfile_open"), [](const std::string& n) { return Lines{unable_to_open(n)}; },
     [](const std::string& n) { return Lines{unable_to_open(n)}; }, through_status("KRFread_maskfile"),
     {E("Error reading ASCII MASK file (KRFread_maskfile)")}},
    // The process's memory is no raw file: its header is outside it, and nothing is read.
    {"raw_file", open_raw, through_status("KRFopen_raw_file"),
     [](const std::string& n) { return Lines{E("unable to open raw file " + n)}; },
     [](const std::string& n) { return Lines{E("unable to open raw file " + n)}; }, std::nullopt, {}},
    {"detector_definition", [](const std::string& d, const std::string& f) { convert_detectors(d, f, false); }, through_connfl,
     fixed(then(kConnectMissing, "ERROR: Unable to open data file.")),
     fixed(then(kConnectFailed, "ERROR: Unable to open data file.")), on_console("CREATE_DETECTOR_FILE"),
     {"ERROR: Problem reading from data file."}},
    // The calibration file is only opened here: the monitor bank reads none of it.
    {"calibration", [](const std::string& d, const std::string& f) { convert_detectors(d, f, true); }, through_connfl,
     fixed(then(kConnectMissing, "ERROR: Unable to open calibration file.")),
     fixed(then(kConnectFailed, "ERROR: Unable to open calibration file.")), std::nullopt, {}},
    {"compact_spectra", convert_spectra, through_connfl,
     fixed(then(kConnectMissing, "ERROR: Unable to open data file.")),
     fixed(then(kConnectFailed, "ERROR: Unable to open data file.")), on_console("KRFfilecreator_spectra"),
     {"ERROR: Error reading from data file."}},
};

/// Another user: nobody, on Debian.
constexpr uid_t kOther = 65534;

/// The files in a folder that another user can reach; every unit closed and no raw file current
/// after each test.
class FileReaders : public testing::StandinTest, public ::testing::WithParamInterface<Reader> {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    raw_reader_reset();
    test::write_bytes(path(kMonitorDefinition), "MONITOR m1\n-1.5 1\n1\n0.1 0.2 0.3 4 5 6\n");
  }
  void TearDown() override {
    for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u) KRFclose_unit(u);
    raw_reader_reset();
    StandinTest::TearDown();
  }
  [[nodiscard]] std::string path(const std::string& leaf) const { return folder_.path(leaf); }

  /// Whether the reader prints the lines (printed ones shown when it does not).
  [[nodiscard]] bool reads_with(const std::string& file, const Lines& expected) const {
    GetParam().read(folder_.dir().string(), file);
    const Lines lines = printed();
    if (lines != expected)
      for (const std::string& l : lines) std::cerr << "printed: " << l << "\n";
    return lines == expected;
  }
  static Lines refused(const std::string& name, int error, const Own& own) {
    const Reader& r = GetParam();
    Lines lines{r.open_reason(test::cannot_open(name, error))};
    for (const std::string& l : own(name)) lines.push_back(l);
    return lines;
  }

  test::ReachableFolder folder_{"file_readers"};
};

TEST_P(FileReaders, AFileThatIsNotThereOrAFolderGivesTheSystemsReasonFirst) {
  const Reader& r = GetParam();
  const std::string missing = path("missing.dat");
  EXPECT_TRUE(reads_with(missing, refused(missing, ENOENT, r.not_there))) << "a file that is not there";
  const std::string in_no_folder = path("none/in.dat");
  EXPECT_TRUE(reads_with(in_no_folder, refused(in_no_folder, ENOENT, r.not_there))) << "a file in no folder";
  fs::create_directory(path("folder"));
  EXPECT_TRUE(reads_with(path("folder"), refused(path("folder"), EISDIR, r.not_opened))) << "a folder";
}

// A file that the caller may not read: as root, read by another user, whom its mode keeps out.
TEST_P(FileReaders, AFileThatMayNotBeReadGivesTheSystemsReasonFirst) {
  const Reader& r = GetParam();
  const std::string name = path("private.dat");
  test::write_bytes(name, "1 2\n");
  ASSERT_EQ(::chmod(name.c_str(), ::geteuid() == 0 ? 0600 : 0), 0);
  const Lines expected = refused(name, EACCES, r.not_opened);
  EXPECT_TRUE(test::in_child([&] { return (::geteuid() != 0 || test::become(kOther, kOther)) && reads_with(name, expected); }))
      << "another line was printed (above)";
}

TEST_P(FileReaders, AFileThatOpensButCannotBeReadGivesTheSystemsReasonFirst) {
  const Reader& r = GetParam();
  if (!r.read_reason) GTEST_SKIP() << "the reader reads nothing of such a file";
  const std::string name = test::kUnreadableFile;
  Lines expected{(*r.read_reason)(test::cannot_read(name, EIO))};
  expected.insert(expected.end(), r.not_read.begin(), r.not_read.end());
  EXPECT_TRUE(reads_with(name, expected));
}

INSTANTIATE_TEST_SUITE_P(Each, FileReaders, ::testing::ValuesIn(kReaders), test::name_of);

}  // namespace
}  // namespace vx
