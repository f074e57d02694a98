// Slice and cut files: the writers against golden files, the readers' outputs, buffers and edge
// cases, their failures, the writers' refusals, and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "slice_cut_support.hpp"

namespace vx {
namespace {

using test::Contents;
using test::E;
using test::golden_path;
using test::kInf;
using test::kNaN;
using test::Lines;
using test::printed;
using test::read_bytes;
using test::ReadBack;
using test::SliceCutTest;
using test::Values;

// Cut to five significant digits this becomes 1.7977e+308, which is past the largest double, so
// the writers refuse it where an ordinary large value such as 1e200 passes.
constexpr double kMax = std::numeric_limits<double>::max();

// Gives the 256-character form in which footer lines come back from the readers. `s` may hold at
// most 256 characters: the subtraction is unsigned, so a longer one would wrap to a huge fill
// count.
std::string padded(const std::string& s) { return s + std::string(256 - s.size(), ' '); }

/// The slice of the golden file: two bins of 3 and 2 pixels, every form of the real edit.
Contents golden_slice() {
  // The counts must agree with each other: header 2 times 1 gives the 2 entries of `x`, and `npix`
  // 3 + 2 gives the 5 columns of 7 values in `pixels`. Value r of column c stands at index 7 * (c
  // - 1) + (r - 1), so 14 is the start of column 3. Tests that spoil or patch this slice rely on
  // those indices.
  Contents s;
  // The reals here, as in the vectors below, have at most five significant digits. That is what
  // lets the reader test compare with exact equality; 123460 keeps its last zero without loss,
  // while 123456 would not come back.
  s.header = {2, 1, 0.5, -1.25, 123460, 0};
  s.x = {1, 1e100};
  s.y = {-2, kNaN};
  s.c = {0.001, -0.1};
  s.e = {99999, 12346};
  s.npix = {3, 2};
  s.pixels = {1, 0.5,  1.5, -1,    2.5,   1e-5, 3.1416,   //
              1.6, 10, 100, 1000,  10000, 1e5,  1e6,      // first value written as its nearest integer
              3, -0.5, kInf, -kInf, 1e-100, 1e200, -1e-300,  //
              4, 0,    -0.75, 7.25, 88.5,  0.25, 55555,   //
              5, 2,    3,    4,     5,     6,    7};
  s.footer = {"first footer line: 1 2 3", ""};
  return s;
}

Contents golden_cut() {
  Contents s;
  // Must be set, since `Contents` starts with the row count of a slice. The 18 values below then
  // make 3 columns of 6, matching the point counts 1 + 2.
  s.rows = kCutPixelRows;
  s.x = {0.75, 1e100};
  s.y = {-3.5, kNaN};
  s.e = {0.001, -99999};
  s.npix = {1, 2};
  s.pixels = {10, 1,      2,     3,   4,     5,  //
              11, 0.1,    99999, 1e5, -kInf, kNaN,  //
              12, -0.001, 12.5,  0,   1e-99, 3};
  s.footer = {"cut footer"};
  return s;
}

std::vector<std::string> split_lines(const std::string& bytes) {
  // A line end at the end of the bytes adds no empty entry, so "a\nb\n" and "a\nb" both give two
  // lines. Only a comparison of the whole bytes tells them apart.
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::size_t> lengths(const std::vector<std::string>& lines) {
  // Trailing blanks count towards a length, so the sizes check the padding of footers and the
  // widths of number columns.
  std::vector<std::size_t> n;
  for (const auto& l : lines) n.push_back(l.size());
  return n;
}

void expect_same_contents(const Contents& got, const Contents& want) {
  // The header is left out because cuts have none; the slice tests compare it themselves. For a
  // cut `c` is empty on both sides and passes.
  EXPECT_VALUES(got.x, want.x);
  EXPECT_VALUES(got.y, want.y);
  EXPECT_VALUES(got.c, want.c);
  EXPECT_VALUES(got.e, want.e);
  EXPECT_VALUES(got.npix, want.npix);
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_VALUES(got.pixels, want.pixels);
  // The expected footer is held unpadded and widened here, because the reader's lines keep all 256
  // characters.
  std::vector<std::string> footer;
  for (const auto& l : want.footer) footer.push_back(padded(l));
  EXPECT_EQ(got.footer, footer);
}

// ---- writers ----

TEST_F(SliceCutTest, PutSliceWritesTheGoldenFile) {
  const std::string name = path("two_bins.slc");
  KRTstatus status;
  test::put_slice(Text256(name).view(), golden_slice(), status);  // a blank-padded name
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  const std::string bytes = read_bytes(name);
  EXPECT_EQ(bytes, read_bytes(golden_path("slice_two_bins.slc")));
  const auto lines = split_lines(bytes);
  EXPECT_EQ(lengths(lines), (std::vector<std::size_t>{84, 76, 110, 110, 110, 76, 110, 110, 256, 256}));
  // Pixel columns 1 to 3 follow the first bin line, 4 and 5 the second.
  ASSERT_EQ(lines.size(), 10u);
  // Entry k belongs to `lines[k + 2]`, past the header and the first bin line. The empty entry
  // stands for the second bin line, which has no integer in front. Pixel 2 holds 1.6 and shows as
  // 2.
  const std::vector<std::string> first_fields{"       1", "       2", "       3", "", "       4", "       5"};
  for (std::size_t k = 0; k < first_fields.size(); ++k) {
    if (first_fields[k].empty()) continue;
    EXPECT_EQ(lines[k + 2].substr(0, 8), first_fields[k]) << "line " << k + 3;
  }
}

TEST_F(SliceCutTest, PutCutWritesTheGoldenFile) {
  const std::string name = path("two_points.cut");
  KRTstatus status;
  test::put_cut(name, golden_cut(), status);
  ASSERT_FALSE(failed(status));
  const std::string bytes = read_bytes(name);
  EXPECT_EQ(bytes, read_bytes(golden_path("cut_two_points.cut")));
  // A point line has three reals and a count, 3 * 17 + 8 = 59; a pixel line has a number and five
  // reals, 8 + 5 * 17 = 93. The first line is the number of points alone.
  EXPECT_EQ(lengths(split_lines(bytes)), (std::vector<std::size_t>{8, 59, 93, 59, 93, 93, 256}));
}

TEST_F(SliceCutTest, ABinLineAnnouncesTheNearestIntegerAndExactlyThatManyPixelsFollow) {
  // 1.5 and 1.5: nearest integers 2 and 2 take columns 1-2 and 3-4 (truncating p + npix would take
  // column 1, then 2-3); 2.5 announces 3 lines and writes 3; 0.4 announces 0.
  Contents s;
  // 4 times 1 matches the four entries of `x`; the writer refuses a header whose product differs.
  s.header = {4, 1, 0, 0, 0, 0};
  s.x = s.y = s.c = s.e = {1, 2, 3, 4};
  s.npix = {1.5, 1.5, 2.5, 0.4};
  // Seven columns are exactly what the rounded counts 2 + 2 + 3 + 0 take. The first value of each
  // column is its own number, so the file shows which column went where.
  for (int col = 1; col <= 7; ++col)
    for (int r = 0; r < 7; ++r) s.pixels.push_back(r == 0 ? col : 0.5);
  KRTstatus status;
  test::put_slice(path("s.slc"), s, status);
  ASSERT_FALSE(failed(status));
  const auto lines = split_lines(read_bytes(path("s.slc")));
  // One header, four bin lines and seven pixel lines; an empty footer adds nothing.
  ASSERT_EQ(lines.size(), 1u + 4u + 7u);
  const std::vector<std::string> heads{"bin 2", "1", "2", "bin 2", "3", "4", "bin 3", "5", "6", "7", "bin 0"};
  // A bin line starts with four reals of 17 characters, so its count begins at offset 68. The
  // expected field is seven blanks and one digit, which works only while the counts and numbers in
  // `heads` are single digits.
  for (std::size_t k = 0; k < heads.size(); ++k) {
    const std::string& line = lines[k + 1];
    const bool bin_line = heads[k].rfind("bin ", 0) == 0;
    // A bin line's count stands in its last 8 columns, a pixel line's number in its first 8.
    EXPECT_EQ(bin_line ? line.substr(68) : line.substr(0, 8), "       " + heads[k].substr(bin_line ? 4 : 0))
        << "line " << k + 2;
  }
  // The file holds the rounded counts, so 1.5 comes back as 2 and 0.4 as 0; a round trip does not
  // keep fractional counts.
  ReadBack r;
  test::get_slice(path("s.slc"), r);
  ASSERT_FALSE(failed(r.status));
  EXPECT_VALUES(test::values_of(r.npix), (Values{2, 2, 3, 0}));
  EXPECT_EQ(r.pixels.extent(1), 7);
}

// The writers' refusals: each leaves a file of that name as it was.
struct Refusal {
  // Becomes the last part of the test's name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  const char* label;
  // Chooses both the valid contents to start from and the writer to call, so `spoil` and `message`
  // must be meant for the same kind of file.
  bool cut;
  // A plain function pointer, so the lambdas in the table cannot capture. Each gets its own fresh
  // copy of valid contents to change.
  void (*spoil)(Contents&);
  // The whole error text; the test expects it as the only line on the console, so an entry must
  // break a rule whose message comes first.
  const char* message;
  // googletest finds this by argument-dependent lookup and prints the label in place of the
  // struct's raw bytes.
  friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.label; }
};

// Built anew on each call, so one case's damage cannot reach the next.
Contents valid(bool cut) { return cut ? golden_cut() : golden_slice(); }

// Several entries are chosen so that a simpler check would miss them. Header counts -2 and -1
// multiply to 2, the length of `x`, so the sign needs its own check. With 6 rows the 35 values
// still make 35 / 6 = 5 columns, leaving the row count as the fault. Counts 3 and 2.5 round to 3 +
// 3 = 6, one more than the 5 columns. The number -9999999.5 rounds to -10000000, which is nine
// characters.
const Refusal kRefusals[] = {
    {"slice_short_header", false, [](Contents& s) { s.header.pop_back(); },
     "error writing slice file: header holds fewer than 6 values (KRFput_slice)"},
    {"slice_short_y", false, [](Contents& s) { s.y.pop_back(); },
     "error writing slice file: y, c, e or npix is shorter than x (KRFput_slice)"},
    {"slice_short_npix", false, [](Contents& s) { s.npix.pop_back(); },
     "error writing slice file: y, c, e or npix is shorter than x (KRFput_slice)"},
    {"slice_nan_count", false, [](Contents& s) { s.npix[1] = kNaN; },
     "error writing slice file: a pixel count is not finite or is negative (KRFput_slice)"},
    {"slice_infinite_count", false, [](Contents& s) { s.npix[0] = kInf; },
     "error writing slice file: a pixel count is not finite or is negative (KRFput_slice)"},
    {"slice_negative_count", false, [](Contents& s) { s.npix = {-0.5, 5.5}; },  // -0.5 is -1
     "error writing slice file: a pixel count is not finite or is negative (KRFput_slice)"},
    {"slice_six_rows", false, [](Contents& s) { s.rows = 6; },
     "error writing slice file: pixel matrix does not have 7 rows (KRFput_slice)"},
    {"slice_few_columns", false, [](Contents& s) { s.npix = {3, 2.5}; },
     "error writing slice file: pixel matrix has fewer columns than the pixel counts add up to (KRFput_slice)"},
    {"slice_no_pixels", false, [](Contents& s) { s.pixels.clear(); },
     "error writing slice file: pixel matrix has fewer columns than the pixel counts add up to (KRFput_slice)"},
    {"cut_short_e", true, [](Contents& s) { s.e.pop_back(); },
     "error writing cut file: y, e or npix is shorter than x (KRFput_cut)"},
    {"cut_negative_count", true, [](Contents& s) { s.npix[1] = -3; },
     "error writing cut file: a pixel count is not finite or is negative (KRFput_cut)"},
    {"cut_seven_rows", true, [](Contents& s) { s.rows = 7; s.pixels.resize(21); },
     "error writing cut file: pixel matrix does not have 6 rows (KRFput_cut)"},
    {"cut_few_columns", true, [](Contents& s) { s.npix[0] = 2; },
     "error writing cut file: pixel matrix has fewer columns than the pixel counts add up to (KRFput_cut)"},
    // Files that would not read back as written: the reader takes the bins from the header's counts
    // and every number of a line as a number.
    {"slice_counts_too_many_bins", false, [](Contents& s) { s.header[0] = 3; },
     "error writing slice file: the header's counts 3 and 1 multiply to 3, but the length of x is 2 (KRFput_slice)"},
    {"slice_counts_too_few_bins", false, [](Contents& s) { s.header = {0.6, 1.4, 0, 0, 0, 0}; },
     "error writing slice file: the header's counts 1 and 1 multiply to 1, but the length of x is 2 (KRFput_slice)"},
    {"slice_negative_counts", false, [](Contents& s) { s.header[0] = -2, s.header[1] = -1; },
     "error writing slice file: header(1) is -2, which is not a count (KRFput_slice)"},
    {"slice_nan_header_count", false, [](Contents& s) { s.header[1] = kNaN; },
     "error writing slice file: header(2) is NaN, which cannot be written in an integer field of 8 characters "
     "(KRFput_slice)"},
    {"slice_wide_header_count", false, [](Contents& s) { s.header = {100000000, 0, 0, 0, 0, 0}; },
     "error writing slice file: header(1) is 100000000, which cannot be written in an integer field of 8 "
     "characters (KRFput_slice)"},
    {"slice_header_real_beyond_doubles", false, [](Contents& s) { s.header[3] = -kMax; },
     "error writing slice file: header(4) is -1.7976931348623157e+308, which cannot be written in a field of 17 "
     "characters with 5 significant digits (KRFput_slice)"},
    {"slice_nan_pixel_number", false, [](Contents& s) { s.pixels[14] = kNaN; },
     "error writing slice file: the first value of pixel 3 is NaN, which cannot be written in an integer field of "
     "8 characters (KRFput_slice)"},
    {"slice_infinite_pixel_number", false, [](Contents& s) { s.pixels[28] = -kInf; },
     "error writing slice file: the first value of pixel 5 is -Infinity, which cannot be written in an integer "
     "field of 8 characters (KRFput_slice)"},
    {"slice_pixel_number_1e9", false, [](Contents& s) { s.pixels[14] = 1e9; },
     "error writing slice file: the first value of pixel 3 is 1000000000, which cannot be written in an integer "
     "field of 8 characters (KRFput_slice)"},
    {"slice_pixel_number_of_nine_digits", false, [](Contents& s) { s.pixels[14] = 123456789; },
     "error writing slice file: the first value of pixel 3 is 123456789, which cannot be written in an integer "
     "field of 8 characters (KRFput_slice)"},
    {"slice_pixel_number_minus_1e8", false, [](Contents& s) { s.pixels[14] = -1e8; },
     "error writing slice file: the first value of pixel 3 is -100000000, which cannot be written in an integer "
     "field of 8 characters (KRFput_slice)"},
    {"slice_pixel_number_rounding_out", false, [](Contents& s) { s.pixels[0] = -9999999.5; },
     "error writing slice file: the first value of pixel 1 is -9999999.5, which cannot be written in an integer "
     "field of 8 characters (KRFput_slice)"},
    {"slice_pixel_value_beyond_doubles", false, [](Contents& s) { s.pixels[10] = kMax; },
     "error writing slice file: value 4 of pixel 2 is 1.7976931348623157e+308, which cannot be written in a field "
     "of 17 characters with 5 significant digits (KRFput_slice)"},
    {"slice_bin_value_beyond_doubles", false, [](Contents& s) { s.c[1] = 1.79769e308; },
     "error writing slice file: c(2) is 1.79769e+308, which cannot be written in a field of 17 characters with 5 "
     "significant digits (KRFput_slice)"},
    {"cut_pixel_number_1e9", true, [](Contents& s) { s.pixels[6] = 1e9; },
     "error writing cut file: the first value of pixel 2 is 1000000000, which cannot be written in an integer "
     "field of 8 characters (KRFput_cut)"},
    {"cut_nan_pixel_number", true, [](Contents& s) { s.pixels[12] = kNaN; },
     "error writing cut file: the first value of pixel 3 is NaN, which cannot be written in an integer field of 8 "
     "characters (KRFput_cut)"},
    {"cut_point_value_beyond_doubles", true, [](Contents& s) { s.e[0] = kMax; },
     "error writing cut file: e(1) is 1.7976931348623157e+308, which cannot be written in a field of 17 characters "
     "with 5 significant digits (KRFput_cut)"},
};

class WriterRefusals : public SliceCutTest, public ::testing::WithParamInterface<Refusal> {};

// Both kinds of file run through this body: a file is put in place first, then a write is tried
// over it with one rule broken. Checking must therefore finish before the writer opens the file,
// or the old contents would already be gone.
TEST_P(WriterRefusals, AddTheErrorAndLeaveTheFileUntouched) {
  const Refusal& c = GetParam();
  const std::string name = file("existing.txt", "precious\ncontents\n");
  // Taken before the write, so that a rewrite leaving the same bytes can show up too.
  const auto stamp = std::filesystem::last_write_time(name);
  Contents s = valid(c.cut);
  c.spoil(s);
  KRTstatus status;
  if (c.cut)
    test::put_cut(name, s, status);
  else
    test::put_slice(name, s, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E(c.message)});
  EXPECT_EQ(read_bytes(name), "precious\ncontents\n");
  EXPECT_EQ(std::filesystem::last_write_time(name), stamp);
}

INSTANTIATE_TEST_SUITE_P(SliceCut, WriterRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& p) { return std::string(p.param.label); });

TEST_F(SliceCutTest, APixelNumberIsWrittenWhenItsNearestIntegerFitsEightCharacters) {
  // Pixel 3's first value on either side of the edges of its field; the refused ones leave the file
  // of the accepted write before them. A NaN in a column no count takes is never written.
  struct Case {
    double value;
    bool written;
  };
  // The limits are those of the rounded integer: 99999999.49 becomes 99999999 and fits, 99999999.5
  // becomes 100000000 with nine characters. A minus sign uses one of the eight places, so the
  // lower edge is -9999999.
  const Case cases[] = {{99999999, true},  {99999999.49, true}, {99999999.5, false}, {-9999999, true},
                        {-9999999.49, true}, {-9999999.5, false}, {1e8, false},       {-1e7, false},
                        {kNaN, false},     {kInf, false}};
  for (const Case& c : cases) {
    Contents s = golden_slice();
    s.pixels[14] = c.value;
    // Only 4 of the 5 columns are now asked for, so column 5, which starts at index 28, is outside
    // the data to be written. The NaN put there next would be refused if it were checked.
    s.npix = {3, 1};
    s.pixels[28] = kNaN;
    // Read anew on each pass, since an accepted case replaces the file. The first case has to be
    // an accepted one: until it is written there is no file for a refused case to be compared
    // with.
    const std::string before = read_bytes(path("edge.slc"));
    KRTstatus status;
    test::put_slice(path("edge.slc"), s, status);
    EXPECT_EQ(failed(status), !c.written) << c.value;
    // Fetched on every pass, refused or not, because the checks below count the messages of this
    // pass alone.
    const Lines console = printed();
    if (!c.written) {
      EXPECT_EQ(console.size(), 1u) << c.value;
      EXPECT_EQ(read_bytes(path("edge.slc")), before) << c.value;
      continue;
    }
    EXPECT_EQ(console, Lines{}) << c.value;
    ReadBack r;
    test::get_slice(path("edge.slc"), r);
    ASSERT_FALSE(failed(r.status)) << c.value;
    const Values pixels = r.contents().pixels;
    // The unasked fifth column is absent from the file, so four columns of seven come back.
    ASSERT_EQ(pixels.size(), 4u * 7u) << c.value;
    // `std::round` takes halves away from zero, the same rule that decides above which values
    // still fit.
    EXPECT_EQ(pixels[14], std::round(c.value)) << c.value;
  }
}

TEST_F(SliceCutTest, CountsThatRoundToZeroAndEmptyMatricesAreAccepted) {
  // -0.4 is 0; a matrix without elements, of any shape, holds no pixels and none are asked for.
  for (const Index rows : {Index{0}, Index{3}, Index{7}}) {
    Contents s;
    s.header = {1, 1, 0, 0, 0, 0};
    s.x = s.y = s.c = s.e = {1};
    s.npix = {-0.4};
    // `pixels` stays empty, so the grid is 0 by 0, 3 by 0 or 7 by 0. The row count is thus not
    // held against a matrix without elements, although 3 rows with data would be refused.
    s.rows = rows;
    KRTstatus status;
    test::put_slice(path("s.slc"), s, status);
    EXPECT_FALSE(failed(status)) << rows << " rows";
    // The header and one bin line; neither a pixel nor a footer line follows.
    EXPECT_EQ(split_lines(read_bytes(path("s.slc"))).size(), 2u);
  }
}

TEST_F(SliceCutTest, AFileThatCannotBeCreatedIsTheWritersError) {
  const std::string name = path("no_such_folder/file.txt");
  // Shared by both calls: the cut writer still makes its own attempt and adds its own two errors
  // with the status already failed. For each writer the system's reason comes first and the step
  // that failed second.
  KRTstatus status;
  test::put_slice(name, golden_slice(), status);
  test::put_cut(name, golden_cut(), status);
  const std::string why = test::cannot_open(name, ENOENT);
  EXPECT_EQ(printed(), (Lines{E(why + " (KRFput_slice)"), E("error writing slice file header (write_slice)"),
                              E(why + " (KRFput_cut)"), E("error writing cut file header (write_cut)")}));
}

// ---- readers ----

TEST_F(SliceCutTest, GetSliceReadsEveryOutputOfTheGoldenFile) {
  ReadBack r;
  test::get_slice(Text256(golden_path("slice_two_bins.slc")).view(), r);
  ASSERT_FALSE(failed(r.status));
  EXPECT_EQ(printed(), Lines{});
  Contents want = golden_slice();
  // 1.6 goes through an integer field, so this one entry cannot come back as it was given.
  want.pixels[7] = 2;  // the first value of column 2, as written
  EXPECT_VALUES(r.contents().header, want.header);
  expect_same_contents(r.contents(), want);
  // Every real output is a MATLAB-backed 1-by-n row or 7-by-npixtot matrix, made once.
  EXPECT_EQ(r.x.extents(), (PtrArray<double, 1>::Extents{2}));
  EXPECT_EQ(r.pixels.extents(), (PtrArray<double, 2>::Extents{7, 5}));
  // These are `x`, `y`, `c`, `e` and `npix`, with the pixel matrix counted separately by its rank.
  // A temporary array registered and left behind would raise the number.
  EXPECT_EQ((memory_registry_size<double, 1>()), 5u);
  EXPECT_EQ((memory_registry_size<double, 2>()), 1u);
  EXPECT_TRUE(KRFmemory_lookup(r.pixels, false, false).owned);
  EXPECT_EQ(r.footer.extents(), (PlainArray<Text256, 1>::Extents{2}));
}

TEST_F(SliceCutTest, GetCutReadsEveryOutputOfTheGoldenFile) {
  ReadBack r;
  test::get_cut(golden_path("cut_two_points.cut"), r);
  ASSERT_FALSE(failed(r.status));
  // No value needs patching here, because the first values of the three pixels are the whole
  // numbers 10, 11 and 12.
  expect_same_contents(r.contents(), golden_cut());
  // The cut reader is not given `c`, so one array fewer is registered than for a slice.
  EXPECT_FALSE(r.c.associated());
  EXPECT_EQ((memory_registry_size<double, 1>()), 4u);
  EXPECT_EQ(r.pixels.extents(), (PtrArray<double, 2>::Extents{6, 3}));
}

// The readers take numbers in free form: what a slice file may hold besides the writer's columns.
struct ReadCase {
  const char* label;
  std::string text;
  // The counts as the reader returns them, which keep a fraction or a sign: 2.5 stays 2.5 although
  // three pixel lines are read for it.
  Values npix;
  Values pixels;  // column by column
  // Unpadded lines; the test widens them. A file that ends with its data is expected to give one
  // blank line, not an empty list.
  std::vector<std::string> footer;
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }
};

// One bin, from 1 times 1. These strings must stay above the tables that join them: within one
// source file such objects are initialised in the order of their definitions.
const std::string kHeader11 = "1 1 0 0 0 0\n";
const std::string kPixel = "7 1 2 3 4 5 6\n";
// The numbers of `kPixel`; the two have to be changed together.
const Values kPixelValues{7, 1, 2, 3, 4, 5, 6};

Values repeat(const Values& v, int times) {
  Values out;
  for (int k = 0; k < times; ++k) out.insert(out.end(), v.begin(), v.end());
  return out;
}

// A read goes on over line ends and commas until it has its numbers, then drops the rest of that
// line, as with the extra 99 and 98. Blank lines before a number are passed over, but one after
// the last pixel is already footer. With counts 0 and 5 no bins are read, so a line that looks
// like a bin becomes footer text.
const ReadCase kReadCases[] = {
    {"ends_after_last_pixel", kHeader11 + "1 2 3 4 1\n" + kPixel, {1}, kPixelValues, {""}},
    {"last_line_without_line_end", kHeader11 + "1 2 3 4 1\n7 1 2 3 4 5 6", {1}, kPixelValues, {""}},
    {"zero_product_reads_no_bins", "0 5 1 2 3 4\n1 2 3 4 1\n\nlast\n", {}, {}, {"1 2 3 4 1", "", "last"}},
    {"spread_over_lines_and_commas", "1,\n 1\n0.5, 2, 3,4\n1, 2\n3 , 4,1\n7,1,2\n3, 4, 5, 6\nfoot\n", {1},
     kPixelValues, {"foot"}},
    {"extra_numbers_ignored", kHeader11 + "1 2 3 4 1 99 98\n7 1 2 3 4 5 6 8 9\n", {1}, kPixelValues, {""}},
    {"blank_lines_passed_over", kHeader11 + "\n\n1 2 3 4 2\n\n" + kPixel + "  \n" + kPixel + "\nfoot\n", {2},
     repeat(kPixelValues, 2), {"", "foot"}},
    {"half_count_reads_three", kHeader11 + "1 2 3 4 2.5\n" + kPixel + kPixel + kPixel + "foot\n", {2.5},
     repeat(kPixelValues, 3), {"foot"}},
    {"counts_written_as_reals", "2.0 1.0 0 0 0 0\n1 2 3 4 0\n1 2 3 4 1.0\n" + kPixel, {0, 1}, kPixelValues,
     {""}},
    {"zero_and_negative_counts_read_no_lines", "3 1 0 0 0 0\n1 2 3 4 0\n1 2 3 4 -2\n1 2 3 4 1\n" + kPixel, {0, -2, 1},
     kPixelValues, {""}},
    {"long_footer_line_cut", kHeader11 + "1 2 3 4 0\n" + std::string(300, 'f') + "\nnext\n", {0}, {},
     {std::string(256, 'f'), "next"}},
};

class SliceReadCases : public SliceCutTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SliceReadCases, GiveTheCountsPixelsAndFooter) {
  const ReadCase& c = GetParam();
  ReadBack r;
  test::get_slice(file("in.slc", c.text), r);
  ASSERT_FALSE(failed(r.status)) << printed().front();
  const Contents got = r.contents();
  EXPECT_VALUES(got.npix, c.npix);
  // Dividing by 7 gives the expected columns; with no pixels at all the matrix is still 7 by 0.
  EXPECT_EQ(r.pixels.extents(), (PtrArray<double, 2>::Extents{7, static_cast<Index>(c.pixels.size()) / 7}));
  EXPECT_VALUES(got.pixels, c.pixels);
  std::vector<std::string> footer;
  for (const auto& l : c.footer) footer.push_back(padded(l));
  EXPECT_EQ(got.footer, footer);
}

INSTANTIATE_TEST_SUITE_P(SliceCut, SliceReadCases, ::testing::ValuesIn(kReadCases),
                         [](const auto& p) { return std::string(p.param.label); });

TEST_F(SliceCutTest, SpreadHeaderGivesAllSixValues) {
  ReadBack r;
  // The six header numbers take two lines, and 1 times 2 gives two bins, so the second count
  // matters as much as the first. Both bins announce 0 pixels, which keeps pixel lines out of the
  // text.
  test::get_slice(file("in.slc", "1 2\n0.5 -1 1e3 NaN\n1 1 1 1 0\n2 2 2 2 0\n"), r);
  ASSERT_FALSE(failed(r.status));
  EXPECT_VALUES(r.contents().header, (Values{1, 2, 0.5, -1, 1000, kNaN}));
  EXPECT_VALUES(test::values_of(r.x), (Values{1, 2}));
}

TEST_F(SliceCutTest, ThePixelBufferGrowsToTwiceTheLargerOfItsCapacityAndTheIncomingCount) {
  struct Case {
    // One entry per bin. For 9999, 2 and 25000, the total 10001 passes 10000 and the buffer
    // becomes 2 * 10000 = 20000; then 35001 passes 20000, and 2 * max(20000, 25000) gives 50000.
    // One growth is enough each time, because neither the used part nor the incoming count exceeds
    // the larger of the two. Exactly 10000 pixels still fit without growing.
    std::vector<int> counts;
    Index capacity;
  };
  for (const Case& c : {Case{{3}, 10000}, Case{{10000}, 10000}, Case{{15000}, 30000}, Case{{6000, 6000}, 20000},
                        Case{{9999, 2, 25000}, 50000}}) {
    std::string text = std::to_string(c.counts.size()) + " 1 0 0 0 0\n";
    for (int k : c.counts) {
      text += "1 1 1 1 " + std::to_string(k) + "\n";
      for (int p = 0; p < k; ++p) text += "1 0 0 0 0 0 0\n";
    }
    const std::string name = file("grow.slc", text);
    const auto n = static_cast<std::int32_t>(c.counts.size());
    // The loader fills the caller's storage, so all five vectors need one place per bin before the
    // call.
    Values x(c.counts.size()), y(x), cc(x), e(x), npix(x);
    KRTstatus status;
    // This step returns its buffers untrimmed, so the extents below are capacities and not the
    // numbers of pixels or footer lines read.
    const SecondPass pass = load_slice(name, n, x, y, cc, e, npix, status);
    EXPECT_FALSE(failed(status));
    EXPECT_EQ(pass.pixels.extent(0), 7);
    EXPECT_EQ(pass.pixels.extent(1), c.capacity) << test::show(npix);
    EXPECT_EQ(pass.footer.extent(0), 100);
    EXPECT_EQ(pass.footer_count, 0);
  }
}

TEST_F(SliceCutTest, TheFooterBufferDoublesWhenFull) {
  // Growth comes when the last place is filled, not when a further line arrives: 99 lines leave
  // 100 places, the 100th makes it 200, and 250 lines go through 200 to 400.
  for (const auto& [lines, capacity] : {std::pair{99, 100}, std::pair{100, 200}, std::pair{250, 400}}) {
    // A count of zero points makes everything after the first line footer.
    std::string text = "0\n";
    for (int k = 0; k < lines; ++k) text += "line " + std::to_string(k) + "\n";
    KRTstatus status;
    // With no points nothing is stored, so one empty vector can stand for all four outputs.
    Values none;
    const SecondPass pass = load_cut(file("f.cut", text), 0, none, none, none, none, status);
    EXPECT_EQ(pass.footer_count, lines);
    EXPECT_EQ(pass.footer.extent(0), capacity) << lines << " lines";
    EXPECT_EQ(pass.pixel_count, 0);
  }
}

// Failures of the readers, each with its message and no array left behind.
struct ReadFailure {
  const char* label;
  bool cut;
  // An empty string is a file without bytes, which is a different case from no file: only the
  // missing file adds the system's reason.
  std::optional<std::string> text;  // none: no file at all
  const char* message;
  friend void PrintTo(const ReadFailure& c, std::ostream* os) { *os << c.label; }
};

// Which of these appears tells how far the reader came: the header messages belong to the counts,
// the other two to the bins or points and their pixels.
const char* kSliceHeaderError = "error reading slice file header (load_slice_header)";
const char* kSliceError = "error reading slice file (KRFget_slice)";
const char* kCutHeaderError = "error reading cut file header (load_cut_header)";
const char* kCutError = "error reading cut file (KRFget_cut)";

// The 32-bit cases sit at the edge: 65536 * 32768 is 2147483648, one above the largest signed
// value, and a running total of 2 + 2147483647 passes it although each count fits. With 0 and 3e9
// the product is 0, yet the second count alone is refused. Counts -2 and -3 would multiply to a
// plausible 6. A cut's count must be written as an integer, so 12.0 fails, while a slice header
// accepts 2.0.
const ReadFailure kReadFailures[] = {
    {"slice_missing", false, std::nullopt, kSliceHeaderError},
    {"slice_empty", false, "\n", kSliceHeaderError},
    {"slice_ends_in_header", false, "2 1 0.5\n", kSliceHeaderError},
    {"slice_header_not_a_number", false, "2 x 0 0 0 0\n", kSliceHeaderError},
    {"slice_negative_count", false, "-1 2 0 0 0 0\n", kSliceHeaderError},
    {"slice_both_counts_negative", false, "-2 -3 0 0 0 0\n", kSliceHeaderError},
    {"slice_count_nan", false, "NaN 1 0 0 0 0\n", kSliceHeaderError},
    {"slice_product_beyond_32_bits", false, "65536 32768 0 0 0 0\n", kSliceHeaderError},
    {"slice_count_beyond_32_bits", false, "0 3e9 0 0 0 0\n", kSliceHeaderError},
    {"slice_ends_after_fourth_value", false, "2 1 0 0 0 0\n1 2 3 4 1\n" + kPixel + "1 2 3 4\n", kSliceError},
    {"slice_ends_in_pixel_line", false, kHeader11 + "1 2 3 4 2\n" + kPixel + "7 1 2 3\n", kSliceError},
    {"slice_pixel_not_a_number", false, kHeader11 + "1 2 3 4 1\n7 1 2 three 4 5 6\n", kSliceError},
    {"slice_count_nan_in_bin", false, kHeader11 + "1 2 3 4 NaN\n", kSliceError},
    {"slice_pixels_beyond_32_bits", false, kHeader11 + "1 2 3 4 3e9\n", kSliceError},
    {"slice_running_total_beyond_32_bits", false,
     "2 1 0 0 0 0\n1 2 3 4 2\n" + kPixel + kPixel + "1 2 3 4 2147483647\n", kSliceError},
    {"slice_count_the_file_cannot_hold", false, kHeader11 + "1 2 3 4 100000000\n" + kPixel, kSliceError},
    {"cut_missing", true, std::nullopt, kCutHeaderError},
    {"cut_count_written_as_real", true, "12.0\n", kCutHeaderError},
    {"cut_count_negative", true, "-3\n", kCutHeaderError},
    {"cut_empty", true, "", kCutHeaderError},
    {"cut_ends_after_third_value", true, "1\n1 2 3\n", kCutError},
    {"cut_ends_in_pixel_line", true, "1\n1 2 3 1\n7 1 2 3 4\n", kCutError},
};

class ReaderFailures : public SliceCutTest, public ::testing::WithParamInterface<ReadFailure> {};

TEST_P(ReaderFailures, AddTheErrorAndLeaveNoArray) {
  const ReadFailure& c = GetParam();
  // Without text the path is only formed, so nothing exists under that name.
  const std::string name = c.text ? file("in.txt", *c.text) : path("in.txt");
  const long live_before = live();
  ReadBack r;
  // A value the reader would not leave by itself, so the zero checked at the end has to come from
  // the reader clearing the header.
  r.header.fill(7);
  if (c.cut)
    test::get_cut(name, r);
  else
    test::get_slice(name, r);
  EXPECT_TRUE(failed(r.status));
  // A file that is not there says so first, with the system's reason.
  Lines expected{E(c.message)};
  // The reason goes in front because the opening fails before the header step reports its own
  // error.
  if (!c.text)
    expected.insert(expected.begin(),
                    E(test::cannot_open(name, ENOENT) + (c.cut ? " (load_cut_header)" : " (load_slice_header)")));
  EXPECT_EQ(printed(), expected);
  EXPECT_FALSE(r.any_array());
  // The arrays of a failed second pass are released at once, not left to the end of the call.
  EXPECT_EQ(live(), live_before);
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);
  EXPECT_EQ((memory_registry_size<double, 2>()), 0u);
  // Checked for header failures only; when a later part fails, the header has already been read
  // and may hold its numbers.
  if (!c.cut && std::string(c.message) == kSliceHeaderError) {
    EXPECT_EQ(r.header[0], 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(SliceCut, ReaderFailures, ::testing::ValuesIn(kReadFailures),
                         [](const auto& p) { return std::string(p.param.label); });

TEST_F(SliceCutTest, AReaderWhoseArrayCannotBeMadeStopsAtOnce) {
  const long live_before = live();
  // Only one creation fails, so a reader that carried on would get its next arrays and show more
  // than the single message expected below. The reader's general error line is not added either.
  standin::fail_next_creations(1);
  ReadBack r;
  test::get_slice(golden_path("slice_two_bins.slc"), r);
  EXPECT_EQ(printed(), Lines{E("KRFallocDims: out of memory when allocating array dimensions 2")});
  EXPECT_FALSE(r.any_array());
  EXPECT_EQ(live(), live_before);
}

TEST_F(SliceCutTest, ReadingInsideACallFrameHandsNothingOutOnAnError) {
  // As the gateway runs it: the call's frame, the reader, the end of the call.
  const std::string bad = file("bad.slc", "2 1 0 0 0 0\n1 2 3 4 1\n" + kPixel + "1 2 3 4\n");
  const std::string good = golden_path("slice_two_bins.slc");
  const long live_before = live();
  // The starting values differ from the results expected below, so the test fails if the callback
  // does not run.
  long live_in_call = -1;
  std::size_t records_after_error = 99, records_after_success = 0;
  // The callback only collects numbers by reference; the expectations stand after the call, when
  // the host has also finished its own clean-up.
  const auto r = standin::call(0, {}, [&](int, mxArray*[], int, const mxArray*[]) {
    KRTstatus status;
    KRFcall_start();
    // Counted after the call's start, so only what the failed read leaves behind shows in the
    // difference.
    const long before = live();
    ReadBack failed_read;
    // The second bin line lacks its count, so the failure comes after the header has been accepted
    // and one bin with its pixel has been read.
    test::get_slice(bad, failed_read);
    live_in_call = live() - before;
    records_after_error = memory_registry_size<double, 1>();
    // A second read in the same frame shows that the failure before it does not spoil later reads;
    // its five records are then the only ones of that kind.
    ReadBack read;
    test::get_slice(good, read);
    records_after_success = memory_registry_size<double, 1>();
    KRFcall_end(status);
  });
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(live_in_call, 0);
  EXPECT_EQ(records_after_error, 0u);
  EXPECT_EQ(records_after_success, 5u);
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);  // emptied by the end of the call
  EXPECT_EQ(live(), live_before);                       // and what it made reclaimed by the host
  EXPECT_EQ(printed(), Lines{E(kSliceError)});
}

// ---- round trips ----

TEST_F(SliceCutTest, SlicesAndCutsComeBackAsWritten) {
  // Values of at most five significant digits come back exactly; NaN and infinities as themselves.
  Contents slice;
  // 3 times 1 gives the three bins. The first two header values go through integer fields and the
  // other four through real ones, so only the latter can hold NaN or infinity.
  slice.header = {3, 1, kNaN, 1e100, -2.5e-7, kInf};
  slice.x = {1e100, -1e100, 0.12345};
  slice.y = {kNaN, 99999, 1e5};
  slice.c = {-kInf, 0, 123.45};
  slice.e = {1e-300, -0.1, 0.099999e-1};
  // The empty bin in the middle checks that the third bin goes on with column 3.
  slice.npix = {2, 0, 1};
  // The first values are whole numbers so that they survive the integer field; 1e7 is written as
  // 10000000 and fills all eight places.
  slice.pixels = {17,  kNaN, 1e100, -1e100, 1e-5, 2.5, 3,  //
                  -4,  1,    2,     3,      4,    5,   6,  //
                  1e7, 0.5,  kInf,  -kInf,  kNaN, 0,   1e5};
  // Covers a blank line between others, which must not be dropped, and a line that fills the whole
  // width and needs no padding.
  slice.footer = {"a", "", std::string(256, 'z')};
  KRTstatus status;
  test::put_slice(path("r.slc"), slice, status);
  ASSERT_FALSE(failed(status));
  ReadBack r;
  test::get_slice(path("r.slc"), r);
  ASSERT_FALSE(failed(r.status));
  EXPECT_VALUES(r.contents().header, slice.header);
  expect_same_contents(r.contents(), slice);

  Contents cut;
  cut.rows = kCutPixelRows;
  cut.x = {kNaN, 1e100};
  cut.y = {1e-100, -7};
  cut.e = {kInf, 0.5};
  // Here the empty point comes first, so both pixels belong to the second one.
  cut.npix = {0, 2};
  cut.pixels = {1, kNaN, 1e100, -0.001, 4, 5,  //
                2, -kInf, 1e-99, 12345, 0, 1};
  cut.footer = {"cut", "text"};
  test::put_cut(path("r.cut"), cut, status);
  ASSERT_FALSE(failed(status));
  ReadBack rc;
  test::get_cut(path("r.cut"), rc);
  ASSERT_FALSE(failed(rc.status));
  expect_same_contents(rc.contents(), cut);
}

TEST_F(SliceCutTest, AnEmptySliceComesBackEmptyWithOneBlankFooterLine) {
  Contents s;
  // 0 times 4 agrees with the empty `x`, and the other five header values are still written.
  s.header = {0, 4, 1, 2, 3, 4};
  s.rows = 0;  // no pixel matrix at all
  KRTstatus status;
  test::put_slice(path("e.slc"), s, status);
  ASSERT_FALSE(failed(status));
  // Only the header line is in the file; the blank footer line found below is supplied by the
  // reader.
  EXPECT_EQ(split_lines(read_bytes(path("e.slc"))).size(), 1u);
  ReadBack r;
  test::get_slice(path("e.slc"), r);
  ASSERT_FALSE(failed(r.status));
  // An array of length 0 is made and handed out, which differs from the unassociated outputs after
  // a failed read.
  EXPECT_TRUE(r.x.associated());
  EXPECT_EQ(r.x.size(), 0);
  // The reader fixes the row count at 7, although the matrix given to the writer was 0 by 0.
  EXPECT_EQ(r.pixels.extents(), (PtrArray<double, 2>::Extents{7, 0}));
  EXPECT_EQ(test::lines_of(r.footer), std::vector<std::string>{padded("")});
}

}  // namespace
}  // namespace vx
