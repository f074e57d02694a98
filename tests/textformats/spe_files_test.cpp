// Spe files: the layout written byte for byte, what reads back, the refusals of the writer and the
// failures of the reader, which leave no output behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "core/memory.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"
#include "text_io_support.hpp"
#include "textformats/spe_files.hpp"

namespace vx {
namespace {

using test::E;
using test::kInf;
using test::kNaN;
using test::Lines;
using test::printed;
using test::read_bytes;
using test::write_bytes;

// A column-major matrix of values.
struct Matrix {
  // The sizes are kept apart from v, so a matrix may have columns and yet hold no values, as the 0
  // by 2 one below.
  Index rows = 0, cols = 0;
  std::vector<double> v;
  // A view, not a copy: it points into v and holds only while this Matrix lives and v keeps its
  // storage.
  [[nodiscard]] Grid<const double, 2> grid() const { return {v.data(), {rows, cols}}; }
};

// Nothing here checks that v holds rows*cols values. Callers give them column by column, or pass
// none and append them afterwards, as the 11 by 9 case does.
Matrix matrix(Index rows, Index cols, std::vector<double> v) { return {rows, cols, std::move(v)}; }

// NaN differs from itself under ==, so two NaNs are let through first; infinities then compare by
// == with their sign.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
// The sizes are compared first because std::equal with three iterators would read past the end of
// a shorter b. The lambda picks the scalar overload, which the bare name of an overloaded function
// could not do as an argument.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) { return same(x, y); });
}

// What one read gave, taken within one call.
struct SpeRead {
  bool ok = false;
  // The counts start at -1, which no successful read gives, so a failed read cannot pass for one
  // of an empty file.
  Index ne = -1, ndet = -1;
  std::vector<double> s, err, energies;
  Lines messages;
  bool nothing_left = false;  // every output null, no array made by the read alive or registered
};

// put and get each start and end a call of their own; a test hands data from one to the other
// through the file on disk and can look at its bytes, or change them, in between.
class SpeFiles : public testing::StandinTest {
 protected:
  std::string path(const std::string& name) const { return scratch_.path(name); }

  // Writes within a call of its own; the printed messages are returned.
  static Lines put(const std::string& name, const Matrix& s, const Matrix& err, const std::vector<double>& energies) {
    KRTstatus status;
    KRFcall_start();
    KRFput_spe(name, s.grid(), err.grid(), energies, status);
    // The outcome is taken before KRFcall_end gets the status, so the comparison below rests on
    // what KRFput_spe itself reported.
    const bool ok = !failed(status);
    Lines lines = printed();
    KRFcall_end(status);
    // Holds in both directions: a write that succeeds prints nothing, and one that fails must have
    // printed why.
    EXPECT_EQ(ok, lines.empty());
    return lines;
  }

  // Reads within a call of its own, checking on success that the outputs are the MATLAB arrays of
  // their exact shapes (1-by-(ne+1) boundaries) and on a failure that none is left.
  static SpeRead get(const std::string& name) {
    KRTstatus status;
    KRFcall_start();
    // Counted after KRFcall_start and before the read, so that a failed read is held against
    // exactly this number.
    const long live_before = live();
    PtrArray<double, 2> s, err;
    PtrArray<double, 1> energies;
    KRFget_spe(name, s, err, energies, status);
    SpeRead r;
    r.ok = !failed(status);
    if (r.ok) {
      r.ne = s.extent(0);
      r.ndet = s.extent(1);
      EXPECT_EQ(err.extents(), s.extents());
      EXPECT_EQ(energies.size(), r.ne + 1);
      // The values are copied out while the call is still open; the SpeRead is used after its end
      // and owns its vectors.
      r.s.assign(s.flat().begin(), s.flat().end());
      r.err.assign(err.flat().begin(), err.flat().end());
      r.energies.assign(energies.flat().begin(), energies.flat().end());
      // There is at least one boundary even with ne = 0, so this array is looked up without the
      // size test that s and err need below.
      auto* me = static_cast<mxArray*>(KRFmemory_lookup(energies, false, false).mx_array);
      EXPECT_NE(me, nullptr);
      if (me) {
        EXPECT_EQ(mxGetM(me), 1u);
        EXPECT_EQ(static_cast<Index>(mxGetN(me)), r.ne + 1);
        // The same address means that the output is the MATLAB array's own storage and not a copy
        // of it.
        EXPECT_EQ(mxGetPr(me), energies.data());
      }
      // With no energy bins s and err hold no values, and only their extents, compared above, are
      // checked.
      if (s.size() > 0) {
        auto* ms = static_cast<mxArray*>(KRFmemory_lookup(s, false, false).mx_array);
        auto* mr = static_cast<mxArray*>(KRFmemory_lookup(err, false, false).mx_array);
        EXPECT_NE(ms, nullptr);
        EXPECT_NE(mr, nullptr);
        // EXPECT_NE goes on after a failure, so null pointers have to be kept away from the mx
        // calls here.
        if (ms && mr) {
          EXPECT_EQ(static_cast<Index>(mxGetM(ms)), r.ne);
          EXPECT_EQ(static_cast<Index>(mxGetN(ms)), r.ndet);
          EXPECT_EQ(mxGetPr(ms), s.data());
          EXPECT_EQ(mxGetPr(mr), err.data());
        }
      }
    } else {
      // The live count must be back at its value from before the read, while the registries of
      // one- and two-dimensional double arrays must be empty outright, not merely unchanged. An
      // array still registered from an earlier step would therefore fail this too.
      r.nothing_left = !s.associated() && !err.associated() && !energies.associated() && live() == live_before &&
                       memory_registry_size<double, 1>() == 0 && memory_registry_size<double, 2>() == 0;
    }
    r.messages = printed();
    KRFcall_end(status);
    return r;
  }

  // The static put and get cannot reach this member, so the tests hand them full names made by
  // path().
  test::ScratchFolder scratch_{"spe"};
};

// A small file: S = [1 4; 2 5; 3 6], ERR = S/10, boundaries 0:3.
const Matrix kS = matrix(3, 2, {1, 2, 3, 4, 5, 6});
// Correctly rounded division gives the same doubles as these decimals, so 3.0/10 in the layout
// test equals 0.3 here.
const Matrix kErr = matrix(3, 2, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
const std::vector<double> kEnergies = {0, 1, 2, 3};
// The header gives the columns before the rows, each right-aligned in eight characters, so the 3
// by 2 matrix starts with 2 and then 3. Two columns take three phi values, 0.5, 1.5 and 2.5. Each
// column of S is followed at once by its errors, which makes 5 + 2*4 = 13 lines.
const std::string kExample =
    "       2       3\n"
    "### Phi Grid\n"
    " 5.000E-01 1.500E+00 2.500E+00\n"
    "### Energy Grid\n"
    " 0.000E+00 1.000E+00 2.000E+00 3.000E+00\n"
    "### S(Phi,w)\n"
    " 1.000E+00 2.000E+00 3.000E+00\n"
    "### Errors\n"
    " 1.000E-01 2.000E-01 3.000E-01\n"
    "### S(Phi,w)\n"
    " 4.000E+00 5.000E+00 6.000E+00\n"
    "### Errors\n"
    " 4.000E-01 5.000E-01 6.000E-01\n";

// The file is held against a literal before it is read back, so a mistake made alike in the writer
// and the reader would still show in the bytes.
TEST_F(SpeFiles, TheLayoutByteForByteAndBack) {
  const std::string name = path("example.spe");
  Matrix err = kS;
  for (double& v : err.v) v /= 10;
  // Trailing blanks are not part of the name.
  EXPECT_EQ(put(name + "   ", kS, err, kEnergies), Lines{});
  EXPECT_EQ(read_bytes(name), kExample);
  const SpeRead r = get(name + "  ");
  // Stops the test on a failure, as the counts and vectors below are filled by a successful read
  // only.
  ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.messages);
  EXPECT_EQ(r.messages, Lines{});
  EXPECT_EQ(r.ne, 3);
  EXPECT_EQ(r.ndet, 2);
  // Exact equality can be asked for: these values have one significant digit, so four digits in
  // the file lose nothing.
  EXPECT_EQ(r.s, kS.v);
  EXPECT_EQ(r.err, kErr.v);
  EXPECT_EQ(r.energies, kEnergies);
}

TEST_F(SpeFiles, LargeExponentsAndSpecialValues) {
  const std::string name = path("special.spe");
  const Matrix s = matrix(3, 1, {1e100, -1e-100, kNaN});
  const Matrix err = matrix(3, 1, {kInf, -kInf, 0});
  EXPECT_EQ(put(name, s, err, {0, 1, 2, 3}), Lines{});
  const std::string bytes = read_bytes(name);
  // An exponent of three digits drops its E to stay within ten characters, so 1e100 becomes
  // 1.000+100. The negative value after it fills its whole field and touches it, so a reader has
  // to cut by column and not at blanks.
  EXPECT_NE(bytes.find("\n 1.000+100-1.000-100       NaN\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\n  Infinity -Infinity 0.000E+00\n"), std::string::npos) << bytes;
  const SpeRead r = get(name);
  ASSERT_TRUE(r.ok);
  // The vector's own == would fail on the NaN, even when it was read back correctly.
  EXPECT_TRUE(same(r.s, s.v));
  EXPECT_TRUE(same(r.err, err.v));
}

// Eight fields fill a line of 80 characters. The ninth value, and the ninth and tenth boundaries,
// go on a second line before the next label.
TEST_F(SpeFiles, NineValuesTakeTwoLines) {
  const std::string name = path("nine.spe");
  const Matrix s = matrix(9, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  const std::vector<double> energies = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(put(name, s, s, energies), Lines{});
  const std::string bytes = read_bytes(name);
  const std::string eight = " 1.000E+00 2.000E+00 3.000E+00 4.000E+00 5.000E+00 6.000E+00 7.000E+00 8.000E+00\n";
  // The boundaries start at 0, so their first line is the zero field and the first 70 characters
  // of eight, which are the seven fields 1 to 7; 8 and 9 are left for the second line.
  EXPECT_EQ(bytes, "       1       9\n### Phi Grid\n 5.000E-01 1.500E+00\n### Energy Grid\n"
                   " 0.000E+00" + eight.substr(0, 70) + "\n 8.000E+00 9.000E+00\n"
                   "### S(Phi,w)\n" + eight + " 9.000E+00\n### Errors\n" + eight + " 9.000E+00\n");
  const SpeRead r = get(name);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.s, s.v);
  EXPECT_EQ(r.err, s.v);
  EXPECT_EQ(r.energies, energies);
}

// One boundary means ne = 1 - 1 = 0. Both labels are still written for each column, and an empty
// section still takes one blank line, so a reader that steps by lines keeps its place.
TEST_F(SpeFiles, NoEnergyBinsWriteEmptySections) {
  const std::string name = path("empty.spe");
  const Matrix none = matrix(0, 2, {});
  EXPECT_EQ(put(name, none, none, {5}), Lines{});
  EXPECT_EQ(read_bytes(name),
            "       2       0\n### Phi Grid\n 5.000E-01 1.500E+00 2.500E+00\n### Energy Grid\n 5.000E+00\n"
            "### S(Phi,w)\n\n### Errors\n\n### S(Phi,w)\n\n### Errors\n\n");
  const SpeRead r = get(name);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.ne, 0);
  // The two columns survive although S holds no value.
  EXPECT_EQ(r.ndet, 2);
  EXPECT_EQ(r.energies, std::vector<double>{5});
}

TEST_F(SpeFiles, PhiGridAndLabelsCountByPositionOnly) {
  // Other phi values, other label texts (one in the other's place, two empty), CRLF line ends,
  // blanks within fields, fields of other forms and a short line.
  const std::vector<std::string> lines = {
      "2 3 anything after the counts",
      "phi values follow",
      "       -7.   1.0E+09     2.5e0",
      "",
      "         0         1         2     3    ",
      "S",
      "    1        2.0     3.0000E00",
      "",
      " 1 .0-1        0.2   3.0D-01",
      "### Errors\r",
      "         4         5         6\r",
      "\r",
      "       0.4       0.5       0.6\r",
  };
  const std::string name = path("other.spe");
  write_bytes(name, test::text_of(lines));
  const SpeRead r = get(name);
  ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.messages);
  EXPECT_EQ(r.s, kS.v);
  // The first error field, " 1 .0-1   ", is 1.0-1 once its blanks are dropped, an exponent without
  // its letter, and so 0.1. The third is cut short after eight characters, " 3.0D-01", and still
  // gives 0.3.
  EXPECT_EQ(r.err, kErr.v);
  EXPECT_EQ(r.energies, kEnergies);
}

TEST_F(SpeFiles, ThreeDecimalsReadBackAsFourSignificantDigits) {
  const std::string name = path("round.spe");
  const Matrix s = matrix(4, 1, {123.456789, 0.000123456, -98765432.1, 2.99951});
  const Matrix err = matrix(4, 1, {1.0 / 3, 2.0 / 3, 1e-5 / 7, 99999.0});
  EXPECT_EQ(put(name, s, err, {1.23449, 2, 3, 4, 5}), Lines{});
  const SpeRead r = get(name);
  ASSERT_TRUE(r.ok);
  // Rounding may carry into the next digit or the exponent: 2.99951 becomes 3.000E+00, and 99999
  // below becomes 1.000E+05. The comparison is exact because 1.235E+02 and the literal 123.5 are
  // the same double.
  EXPECT_EQ(r.s, (std::vector<double>{123.5, 1.235e-4, -9.877e7, 3.000}));
  EXPECT_EQ(r.err, (std::vector<double>{0.3333, 0.6667, 1.429e-6, 1.000e5}));
  EXPECT_EQ(r.energies, (std::vector<double>{1.234, 2, 3, 4, 5}));
}

// A reader written from the layout alone: ten-character fields, eight a line, labels by position.
struct IndependentSpe {
  int ndet = 0, ne = 0;
  std::vector<double> phi, energies, s, err;
};

// Splits the bytes into lines, then walks them with next as the cursor: section moves it past the
// lines it used, and each ++next between the sections skips one label without looking at its text.
// It calls nothing of the reader under test, so the two can be held against each other.
IndependentSpe read_independently(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t nl = bytes.find('\n', at);
    lines.push_back(bytes.substr(at, nl - at));
    at = nl + 1;
  }
  std::size_t next = 0;
  // Appends the count values of the section that starts at line `next`.
  const auto section = [&](int count, std::vector<double>& out) {
    // Rounds up to whole lines: 8 values take (8+7)/8 = 1 line, 9 take 2 and 12 take 2. For no
    // values the formula would give 0, but the layout has one blank line there.
    const int nlines = count == 0 ? 1 : (count + 7) / 8;
    int read = 0;
    for (int k = 0; k < nlines; ++k) {
      // at() throws when the lines run out, so a file that is too short fails the test.
      const std::string& line = lines.at(next++);
      // read runs on over all lines of the section, so the last line stops early: of 11 values the
      // second line gives 3.
      for (int f = 0; f < 8 && read < count; ++f, ++read) {
        // substr throws when its start lies past the end, so the start is held to the line's
        // length. A field missing from a short line then comes out empty and counts as 0.
        std::string field = line.substr(std::min(line.size(), static_cast<std::size_t>(f) * 10), 10);
        field.erase(std::remove(field.begin(), field.end(), ' '), field.end());
        // std::stod stops at an exponent without its E and would take 1.000+100 as 1, so this
        // reader suits only values with two-digit exponents.
        out.push_back(field.empty() ? 0.0 : std::stod(field));
      }
    }
  };
  IndependentSpe f;
  f.ndet = std::stoi(lines.at(0).substr(0, 8));
  f.ne = std::stoi(lines.at(0).substr(8, 8));
  next = 2;  // the header and the phi label
  section(f.ndet + 1, f.phi);
  ++next;
  section(f.ne + 1, f.energies);
  for (int j = 0; j < f.ndet; ++j) {
    ++next;
    section(f.ne, f.s);
    ++next;
    section(f.ne, f.err);
  }
  // Equality means that no line is left over after the last errors.
  EXPECT_EQ(next, lines.size());
  return f;
}

TEST_F(SpeFiles, AnIndependentReaderAgrees) {
  const std::string name = path("wide.spe");
  // With these sizes every section runs over two lines: 10 phi values, 12 boundaries, and 11
  // values in each column of S and ERR.
  const Index ne = 11, ndet = 9;
  Matrix s = matrix(ne, ndet, {});
  Matrix err = matrix(ne, ndet, {});
  for (Index k = 0; k < ne * ndet; ++k) {
    // The odd powers are negative, and k % 23 holds the exponent to 22, so the magnitudes stay
    // below 1e8 and keep the two-digit exponents that the independent reader needs.
    s.v.push_back(std::pow(-1.7, static_cast<double>(k % 23)) * (static_cast<double>(k) + 0.123));
    err.v.push_back(std::sqrt(static_cast<double>(k) + 1) * 1e-3);
  }
  std::vector<double> energies;
  for (Index i = 0; i <= ne; ++i) energies.push_back(-5.5 + 1.25 * static_cast<double>(i));
  EXPECT_EQ(put(name, s, err, energies), Lines{});
  const IndependentSpe f = read_independently(read_bytes(name));
  EXPECT_EQ(f.ndet, ndet);
  EXPECT_EQ(f.ne, ne);
  for (Index i = 0; i <= ndet; ++i) EXPECT_EQ(f.phi.at(static_cast<std::size_t>(i)), static_cast<double>(i) + 0.5);
  const SpeRead r = get(name);
  ASSERT_TRUE(r.ok);
  // Compared with f and not with s.v, since the file keeps only four digits of these values.
  EXPECT_EQ(r.s, f.s);
  EXPECT_EQ(r.err, f.err);
  EXPECT_EQ(r.energies, f.energies);
  EXPECT_EQ(r.energies, energies);  // these are exact in four digits
}

// ---- the writer's refusals and failures ----

struct Refusal {
  const char* label;
  Matrix s, err;
  std::vector<double> energies;
  std::string_view message;
};

// There is one row fewer than there are boundaries, so kEnergies asks for 3 rows, and ERR must
// have the shape of S. The last case has 100,000,000 columns, a count of nine digits, but no rows,
// so it reaches the limit without needing storage for values.
TEST_F(SpeFiles, TheWriterRefusesArraysThatDoNotFitBeforeOpening) {
  const Refusal cases[] = {
      {"no energy boundaries", matrix(0, 1, {}), matrix(0, 1, {}), {}, kSpeNoBoundaries},
      {"S of too few rows", matrix(2, 2, {1, 2, 3, 4}), kErr, kEnergies, kSpeShape},
      {"S of too many rows", matrix(4, 1, {1, 2, 3, 4}), matrix(4, 1, {1, 2, 3, 4}), kEnergies, kSpeShape},
      {"ERR of too few rows", kS, matrix(2, 2, {1, 2, 3, 4}), kEnergies, kSpeShape},
      {"ERR of more rows", kS, matrix(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}), kEnergies, kSpeShape},
      {"ERR of fewer columns", kS, matrix(3, 1, {1, 2, 3}), kEnergies, kSpeShape},
      {"ERR of more columns", kS, matrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), kEnergies, kSpeShape},
      {"ndet beyond the header's eight digits", matrix(0, 100'000'000, {}), matrix(0, 100'000'000, {}), {0},
       kSpeTooLarge},
  };
  const std::string name = path("kept.spe");
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.label);
    // Written anew for each case, so the check after the refusal shows that this very call left
    // the file alone.
    write_bytes(name, "keep me\n");
    EXPECT_EQ(put(name, c.s, c.err, c.energies), Lines{E(std::string(c.message))});
    EXPECT_EQ(read_bytes(name), "keep me\n");
  }
}

TEST_F(SpeFiles, AValueThatRoundsBeyondTheLargestDoubleIsRefusedBeforeOpening) {
  // Three decimals of 1.7976e308 are 1.798+308, which no reader takes back as a number; 1.7974e308
  // is written 1.797+308 and reads back.
  constexpr double kMax = std::numeric_limits<double>::max();
  // m is taken by value, so the shared kS and kErr stay as they are. k counts from 0 down the
  // columns: in a 3 by 2 matrix k = 4 is row 2 of column 2, the S(2,2) of the first message.
  const auto with = [](Matrix m, Index k, double v) {
    m.v[static_cast<std::size_t>(k)] = v;
    return m;
  };
  // The common end of the messages. Before it stand the element, counted from 1, and its value
  // with all its digits rather than the three decimals of the file.
  const std::string rest =
      ", which cannot be written in a field of 10 characters in exponent form with 3 decimals (KRFput_spe)";
  struct Case {
    const char* label;
    Matrix s, err;
    std::vector<double> energies;
    std::string message;  // none: the arrays are written
  };
  const Case cases[] = {
      {"largest S", with(kS, 4, kMax), kErr, kEnergies, "S(2,2) is 1.7976931348623157e+308" + rest},
      {"most negative ERR", kS, with(kErr, 2, -kMax), kEnergies, "ERR(3,1) is -1.7976931348623157e+308" + rest},
      {"S that rounds up", with(kS, 0, 1.7976e308), kErr, kEnergies, "S(1,1) is 1.7976e+308" + rest},
      {"energy boundary", kS, kErr, {0, 1, 1.79765e308, 3}, "energy boundary 3 is 1.79765e+308" + rest},
      {"S just inside", with(kS, 5, 1.7974e308), with(kErr, 0, -1.7974e308), kEnergies, ""},
  };
  const std::string name = path("kept.spe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_bytes(name, "keep me\n");
    // The one accepted case has to replace the old text, and its values come back rounded to four
    // digits.
    if (c.message.empty()) {
      EXPECT_EQ(put(name, c.s, c.err, c.energies), Lines{});
      const SpeRead r = get(name);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.s[5], 1.797e308);
      EXPECT_EQ(r.err[0], -1.797e308);
      continue;
    }
    EXPECT_EQ(put(name, c.s, c.err, c.energies), Lines{E(c.message)});
    EXPECT_EQ(read_bytes(name), "keep me\n");
  }
}

TEST_F(SpeFiles, WriteFailures) {
  // A folder's name cannot be created, and a full device fails on writing: the system's reason,
  // then the writer's own line.
  std::vector<std::string> names = {scratch_.dir().string(), path("no/such/folder.spe")};
  // names and reasons run in step, the k-th reason belonging to the k-th name, so an entry added
  // to one needs its partner in the other.
  std::vector<std::string> reasons = {test::cannot_open(names[0], EISDIR), test::cannot_open(names[1], ENOENT)};
  // This Linux device can be opened, but writing to it fails with ENOSPC; on a system without it
  // the case is left out.
  if (std::filesystem::exists("/dev/full")) {
    names.emplace_back("/dev/full");
    reasons.push_back(test::cannot_write("/dev/full", ENOSPC));
  }
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(put(names[k], kS, kErr, kEnergies),
              (Lines{E(reasons[k] + " (KRFput_spe)"), E(std::string(kSpeWriteError))}));
  }
}

// The system follows at most 40 links in one name; so does the writer, which replaces the file at
// the end of a chain of 40 in its own folder and refuses one of 41 with the system's reason.
TEST_F(SpeFiles, AChainOfFortyLinksIsFollowedAndOneOfFortyOneIsNot) {
  const std::string data = path("data.spe");
  write_bytes(data, "old\n");
  // Link k names link k + 1, the last the file: the chain from link 1 is 41 links long.
  for (int k = 1; k <= 41; ++k)
    std::filesystem::create_symlink(k == 41 ? "data.spe" : "l" + std::to_string(k + 1), path("l" + std::to_string(k)));
  // From l1 there are 41 links to data.spe, one too many; l2, used further down, starts one link
  // later and has 40.
  const std::string forty_one = path("l1");
  EXPECT_EQ(put(forty_one, kS, kErr, kEnergies),
            (Lines{E(test::cannot_open(forty_one, ELOOP) + " (KRFput_spe)"), E(std::string(kSpeWriteError))}));
  EXPECT_EQ(read_bytes(data), "old\n");
  // The inode number tells a replaced file from one rewritten in place, which the contents alone
  // could not show.
  struct stat old {};
  ASSERT_EQ(::stat(data.c_str(), &old), 0);
  EXPECT_EQ(put(path("l2"), kS, kErr, kEnergies), Lines{});
  EXPECT_TRUE(get(data).ok);
  struct stat written {};
  ASSERT_EQ(::stat(data.c_str(), &written), 0);
  EXPECT_NE(written.st_ino, old.st_ino) << "written in place, not replaced as a followed name is";
  // Only the file at the end of the chain is exchanged; the name that was given must still be a
  // link.
  EXPECT_TRUE(std::filesystem::is_symlink(path("l2")));
}

// ---- the reader's failures ----

struct HeaderFailure {
  const char* label;
  std::string bytes;  // empty label: no file at all
};

TEST_F(SpeFiles, HeaderFailuresAllocateNothing) {
  // 2147483648 is 2^31, one above the largest 32-bit integer. 2147483647 itself fits, but not the
  // ne+1 boundaries that go with it, and 65536*65536 is 2^32 although both factors are small. Two
  // commas in a row leave the second count without a value.
  const HeaderFailure cases[] = {
      {"no file", ""},
      {"an empty file", ""},
      {"the file ends within its header", "       2"},
      {"the file ends within its header, over lines", "       2\n\n"},
      {"a negative ndet", "      -1       3\n### Phi Grid\n"},
      {"a negative ne", "       2      -3\n"},
      {"a count with a decimal point", "     2.0       3\n"},
      {"a count with an exponent", "     2E0       3\n"},
      {"ndet beyond 32 bits", "2147483648 1\n"},
      {"ne beyond 32 bits", "1 -2147483649\n"},
      {"ne+1 beyond 32 bits", "1 2147483647\n"},
      {"ne*ndet beyond 32 bits", "65536 65536\n"},
      {"counts that are not numbers", "abc def\n"},
      {"two commas", "2,,3\n"},
  };
  for (const HeaderFailure& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = path("header.spe");
    // Without this the file of the case before would still be there for a case that wants none.
    std::filesystem::remove(name);
    // The label decides, as the missing file and the empty one have the same empty bytes.
    if (std::string_view(c.label) != "no file") write_bytes(name, c.bytes);
    const SpeRead r = get(name);
    EXPECT_FALSE(r.ok);
    // A file that is not there says so first, with the system's reason.
    Lines expected{E(std::string(kSpeHeaderError))};
    if (std::string_view(c.label) == "no file")
      expected.insert(expected.begin(), E(test::cannot_open(name, ENOENT) + " (load_spe_header)"));
    EXPECT_EQ(r.messages, expected);
    EXPECT_TRUE(r.nothing_left);
  }
}

TEST_F(SpeFiles, HeaderStepSetsItsCounts) {
  const std::string name = path("counts.spe");
  // A comma separates the counts as a blank does, and the text after the second count is ignored.
  write_bytes(name, "  7, 11 rest\n");
  KRTstatus status;
  std::int32_t ndet = -1, ne = -1;
  EXPECT_TRUE(load_spe_header(ndet, ne, name, status));
  EXPECT_EQ(ndet, 7);
  EXPECT_EQ(ne, 11);
  write_bytes(name, "  7 -11\n");
  EXPECT_FALSE(load_spe_header(ndet, ne, name, status));
  // A failure clears both counts, the good 7 as well as the refused -11, so nothing of a half-read
  // header is left to the caller.
  EXPECT_EQ(ndet, 0);
  EXPECT_EQ(ne, 0);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E(std::string(kSpeHeaderError))});
}

// The example cut after its first `lines` lines.
std::string first_lines(std::size_t lines) {
  // at stands just after a line end, so first_lines(1) is the header with its line end. lines may
  // be at most the 13 of the example.
  std::size_t at = 0;
  for (std::size_t k = 0; k < lines; ++k) at = kExample.find('\n', at) + 1;
  return kExample.substr(0, at);
}

TEST_F(SpeFiles, AFileThatEndsEarlyOrHoldsNoNumberIsAnError) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  std::string not_a_number = kExample;
  // The replacement has the ten characters of the field it covers, so the fields after it keep
  // their columns. The match is the 5 in the second column of S, as the phi value 5.000E-01
  // differs in its exponent.
  not_a_number.replace(not_a_number.find(" 5.000E+00"), 10, "      five");
  std::string phi_not_a_number = kExample;
  // The phi values are not handed out, yet they still have to be numbers.
  phi_not_a_number.replace(phi_not_a_number.find(" 1.500E+00"), 10, "       phi");
  // The header is good in every case, so the message expected is that of the read and not that of
  // the header.
  const Case cases[] = {
      {"after the header", first_lines(1)},
      {"after the phi label", first_lines(2)},
      {"after the phi grid", first_lines(3)},
      {"after the energy label", first_lines(4)},
      {"after the energy grid", first_lines(5)},
      {"after a signal label", first_lines(6)},
      {"after the first column's signal", first_lines(7)},
      {"before the last errors", first_lines(12)},
      {"a field that is not a number", not_a_number},
      {"a field of the phi grid that is not a number", phi_not_a_number},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = path("short.spe");
    write_bytes(name, c.bytes);
    const SpeRead r = get(name);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, Lines{E(std::string(kSpeReadError))});
    EXPECT_TRUE(r.nothing_left);
  }
  // The whole example without its last line end still reads.
  const std::string name = path("no_last_line_end.spe");
  write_bytes(name, kExample.substr(0, kExample.size() - 1));
  EXPECT_TRUE(get(name).ok);
}

TEST_F(SpeFiles, TheSecondPassFailsOnCountsThatDifferFromItsFile) {
  const std::string name = path("pass.spe");
  write_bytes(name, kExample);
  // Room for what the file holds: 3*2 values each in s and err, and 3+1 boundaries. load_spe fills
  // storage that its caller provides.
  std::vector<double> s(6), err(6), energies(4);
  KRTstatus status;
  std::int32_t ndet = 2;
  EXPECT_TRUE(load_spe(ndet, 3, Grid<double, 2>(s.data(), {3, 2}), Grid<double, 2>(err.data(), {3, 2}), energies,
                       name, status));
  EXPECT_EQ(s, kS.v);
  EXPECT_EQ(ndet, 2);
  // One column asked for where the file holds two.
  std::vector<double> s1(3), err1(3);
  ndet = 1;
  EXPECT_FALSE(load_spe(ndet, 3, Grid<double, 2>(s1.data(), {3, 1}), Grid<double, 2>(err1.data(), {3, 1}),
                        energies, name, status));
  // A failure sets the caller's count to 0, where the successful call above left it at 2.
  EXPECT_EQ(ndet, 0);
  EXPECT_EQ(printed(), Lines{E(std::string(kSpeReadError))});
}

}  // namespace
}  // namespace vx
