// The operations of no class as MATLAB calls them: file type, search-path translation and the
// regridding test; plain values in and out, bad arguments refused with the call's error, and only
// the outputs asked for written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "console_lines.hpp"
#include "core/text.hpp"
#include "dataset_2d/host_support.hpp"
#include "files/fileio.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::call_op;
using test::Lines;
using test::printed;

// The empty-size test compares the whole printed list with this line repeated, so it must match to
// the character and come once for each empty output.
constexpr const char* kZeroSize = "+VEMOEXC-I, sendToBinding: zero size field";

// The error text of a refused call names only the operation: failure_of("getcut") ends in
// "KRTutility_getcut" within quotes. The reason for the refusal is in the printed lines, so tests
// of failures check both.
std::string failure_of(const char* op) { return "LIBVEMOEXC: error returned from function \"KRTutility_" + std::string(op) + "\""; }

class UtilityGatewaysTest : public testing::StandinTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so this member is constructed anew every
  // time and no test may count on files of another.
  test::ScratchFolder folder_{"utility"};
};

TEST_F(UtilityGatewaysTest, FileTypeTellsNexusFilesFromTextAndMissingFiles) {
  const std::string text = folder_.path("plain.txt"), nexus = folder_.path("object.nxs");
  // The stream is a temporary, destroyed at the end of the statement; that flushes and closes the
  // file before the call below opens it.
  std::ofstream(text) << "not a NeXus file\n";
  KRTstatus status;
  KRTfileio file;
  // The library itself creates the NeXus file, and it is closed again before its type is asked.
  // One look at the status after both calls covers creation and closing.
  KRFfile_open(file, nexus, kFileCreate, status);
  KRFfile_close(file, status);
  ASSERT_FALSE(failed(status));
  // A missing file gives 1, the same as a text file, so the type alone does not tell that a file
  // exists.
  for (const auto& [name, type] : std::vector<std::pair<std::string, int>>{
           {text, 1}, {nexus, 2}, {folder_.path("missing.nxs"), 1}}) {
    auto r = call_op("KRTutility", "filetype", {standin::str(name)});
    ASSERT_FALSE(r.failed) << name;
    ASSERT_TRUE(mxIsInt32(r.outputs[0])) << name;
    EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 1u);
    EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(r.outputs[0])), type) << name;
    // Nothing may be printed, not even for the missing file.
    EXPECT_EQ(printed(), Lines{}) << name;
  }
}

TEST_F(UtilityGatewaysTest, TranslationWithoutAPathGivesTheSpecificationBack) {
  for (const char* op : {"translate_read", "translate_write"}) {
    auto r = call_op("KRTutility", op, {standin::str("nosuch:::x.dat")});
    ASSERT_FALSE(r.failed) << op;
    EXPECT_EQ(standin::text_of(r.outputs[0]), "nosuch:::x.dat") << op;
    // Three blanks go in and a single one must come back: the result is neither empty nor as long
    // as the input.
    r = call_op("KRTutility", op, {standin::str("   ")});
    ASSERT_FALSE(r.failed) << op;
    EXPECT_EQ(standin::text_of(r.outputs[0]), " ") << op << ": a blank result is one blank";
    // A name of 256 characters, the most a file name may hold, is taken whole.
    const std::string longest = "nosuch:::" + std::string(246, 'y') + "z";
    // The 9 characters of the prefix, 246 times y and the z make 256. One character more is
    // refused in BadArgumentsAreRefusedAndNothingIsLeftBehind, so the two tests fix the limit from
    // both sides.
    ASSERT_EQ(longest.size(), 256u);
    r = call_op("KRTutility", op, {standin::str(longest)});
    ASSERT_FALSE(r.failed) << op << ": " << ::testing::PrintToString(printed());
    EXPECT_EQ(standin::text_of(r.outputs[0]), longest) << op;
  }
}

/// The ten arguments of test_regrid with grid size n.
std::vector<mxArray*> regrid_arguments(double n) {
  // Every call makes new arrays, and the vector holds plain pointers that it does not destroy. The
  // 3 by 4 matrix goes with the axes of 3 and 4 values before it. Position in the list matters:
  // index 6 is what messages call argument 7.
  return {standin::row({0, 1, 2}),
          standin::row({0, 30, 60, 90}),
          test::matrix(3, 4, std::vector<double>(12, 1.0)),
          test::matrix(1, 1, {0}),
          standin::num(0.5),
          standin::num(1),
          standin::num(1),
          standin::num(2),
          standin::num(30),
          standin::num(n)};
}

TEST_F(UtilityGatewaysTest, RegriddingTestGivesTwoSquareResultsTheSecondZero) {
  auto r = call_op("KRTutility", "test_regrid", regrid_arguments(3), 2);
  ASSERT_FALSE(r.failed) << standin::take_output();
  for (const mxArray* m : r.outputs) {
    ASSERT_TRUE(mxIsDouble(m));
    EXPECT_EQ(mxGetM(m), 3u);
    EXPECT_EQ(mxGetN(m), 3u);
  }
  // The grid size 3 gives 3 by 3 results, hence nine values; the size checks above must hold
  // before these are read.
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(mxGetPr(r.outputs[1])[i], 0.0);

  // Only the outputs asked for are written.
  r = call_op("KRTutility", "test_regrid", regrid_arguments(3), 1);
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(mxGetM(r.outputs[0]), 3u);
}

TEST_F(UtilityGatewaysTest, RegriddingOfNoPointsGivesTwoEmptyResultsWithTheirMessage) {
  // A negative size is treated like zero: the call succeeds with empty results instead of being
  // refused.
  for (double n : {0.0, -2.0}) {
    auto r = call_op("KRTutility", "test_regrid", regrid_arguments(n), 2);
    ASSERT_FALSE(r.failed) << n;
    // Two outputs are asked for and each is empty, so the message is expected twice.
    EXPECT_EQ(printed(), (Lines{kZeroSize, kZeroSize})) << n;
    for (const mxArray* m : r.outputs) {
      ASSERT_NE(m, nullptr) << n << ": an empty result is still assigned";
      EXPECT_TRUE(mxIsDouble(m));
      EXPECT_EQ(mxGetNumberOfElements(m), 0u);
    }
  }
}

TEST_F(UtilityGatewaysTest, BadArgumentsAreRefusedAndNothingIsLeftBehind) {
  struct Case {
    const char* op;
    std::vector<mxArray*> args;
    std::string message;
  };
  std::vector<mxArray*> regrid_text_real = regrid_arguments(3);
  // The list does not own its arrays, so the one being replaced is destroyed first; overwriting
  // the pointer alone would lose it.
  mxDestroyArray(regrid_text_real[6]);
  regrid_text_real[6] = standin::str("1");
  std::vector<mxArray*> regrid_int_size = regrid_arguments(3);
  mxDestroyArray(regrid_int_size[0]);
  regrid_int_size[0] = standin::i32row({1, 2});
  std::vector<mxArray*> regrid_short = regrid_arguments(3);
  mxDestroyArray(regrid_short.back());
  // Nine of the ten arguments remain, which tests the refusal of a wrong number of arguments.
  regrid_short.pop_back();
  const Case cases[] = {
      {"filetype", {standin::num(3)},
       "+VEMOEXC-E, argument 1 (file name) must hold a text of at most 256 characters, it is of class double (KRTutility_filetype)"},
      {"translate_read", {standin::str(std::string(257, 'a'))},
       "+VEMOEXC-E, argument 1 (file name) must hold a text of at most 256 characters, it holds 257 (KRTutility_translate_read)"},
      {"translate_write", {}, "+VEMOEXC-E, "},
      {"test_regrid", regrid_text_real,
       "+VEMOEXC-E, argument 7 (t start) must hold a real number, it is of class char (KRTutility_test_regrid)"},
      {"test_regrid", regrid_int_size,
       "+VEMOEXC-E, argument 1 (first axis) must hold a real array, it is of class int32 (KRTutility_test_regrid)"},
      {"test_regrid", regrid_short, "+VEMOEXC-E, "},
  };
  for (const Case& c : cases) {
    // The class and operation names take the first two places, and messages count from the
    // argument after them: argument 1 is in[2].
    std::vector<mxArray*> in{standin::str("KRTutility"), standin::str(c.op)};
    in.insert(in.end(), c.args.begin(), c.args.end());
    // Counted after the inputs are built, so an equal count after the call means that the call
    // left no array of its own. Counting earlier would include the inputs.
    const long live = standin::counts().live;
    auto r = standin::call(1, in);
    EXPECT_TRUE(r.failed) << c.op;
    EXPECT_EQ(r.error, failure_of(c.op));
    const Lines lines = printed();
    ASSERT_FALSE(lines.empty()) << c.op;
    // Only the beginning of the first line is compared. The cases with a wrong number of arguments
    // therefore fix just the "+VEMOEXC-E, " mark and leave the wording open.
    EXPECT_EQ(lines[0].substr(0, c.message.size()), c.message) << c.op;
    EXPECT_TRUE(r.outputs.empty() || r.outputs[0] == nullptr) << c.op << ": no output after an error";
    EXPECT_EQ(standin::counts().live, live) << c.op << ": every array made for the call is released";
  }
}

/// The file of that name with the given contents.
std::string file_with(const test::ScratchFolder& folder, const std::string& name, const std::string& text) {
  const std::string path = folder.path(name);
  // Binary mode keeps each newline as written, and the temporary stream closes the file before its
  // path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

/// One call made with its inputs built beforehand, so that the arrays live after it are its outputs.
struct CountedCall {
  standin::CallResult result;
  long made = 0;  // arrays alive after the call that were not alive before it
};
CountedCall counted_call(const char* op, const std::string& name, int nlhs) {
  std::vector<mxArray*> in{standin::str("KRTutility"), standin::str(op), standin::str(name)};
  // The inputs already exist here, so they cancel out in the difference taken after the call.
  const long live = standin::counts().live;
  CountedCall c;
  c.result = standin::call(nlhs, in);
  c.made = standin::counts().live - live;
  return c;
}

TEST_F(UtilityGatewaysTest, TruncatedFilesFailWithNoOutputAndEveryArrayReleased) {
  struct Case {
    const char* op;
    std::string text;
    const char* message;
  };
  // Each text stops short or does not parse at a different stage. The first slice point has four
  // values where five are needed; the second slice announces two points and holds one; the third
  // has three of the six header values. The first cut gives its count as a real, the second holds
  // one of two points. The spe files lack the second count and the last block of numbers.
  const Case cases[] = {
      {"getslice", "1 1 0 0 0 0\n1 2 3 4\n", "error reading slice file (KRFget_slice)"},
      {"getslice", "2 1 0 0 0 0\n1 2 3 4 1\n1 2 3 4 5 6 7\n", "error reading slice file (KRFget_slice)"},
      {"getslice", "1 2 3\n", "error reading slice file header (load_slice_header)"},
      {"getcut", "12.0\n", "error reading cut file header (load_cut_header)"},
      {"getcut", "2\n1 2 3 0\n", "error reading cut file (KRFget_cut)"},
      {"getspe", "       2\n", "error reading spe file header (load_spe_header)"},
      {"getspe", "1 1\n###\n 5.000E-01 1.500E+00\n###\n 0.000E+00 1.000E+00\n###\n",
       "Error encountered during reading the spe file. (load_spe)"},
  };
  for (const Case& c : cases) {
    // Eight is the full number of outputs of getslice, so arrays made before the reader fails
    // would show up in the count.
    const auto call = counted_call(c.op, file_with(folder_, "bad.txt", c.text), 8);
    EXPECT_TRUE(call.result.failed) << c.op << ": " << c.text;
    EXPECT_EQ(call.result.error, failure_of(c.op));
    EXPECT_EQ(printed(), Lines{"+VEMOEXC-E, " + std::string(c.message)}) << c.text;
    EXPECT_EQ(call.made, 0) << c.text << ": every array made for the outputs is released";
  }
}

// Every output of the slice and cut readers in its own place: no two columns hold the same values.
TEST_F(UtilityGatewaysTest, TheReadersGiveEveryOutputInItsPlace) {
  using Real = std::tuple<std::size_t, std::size_t, std::vector<double>>;  // rows, columns, values
  // Values are compared in MATLAB's column order, so a file row of seven becomes one column:
  // count_from(1, 21) as 7 by 3 has 1 to 7 in its first column, the first pixel line.
  auto count_from = [](double first, int n) {
    std::vector<double> v;
    for (int k = 0; k < n; ++k) v.push_back(first + k);
    return v;
  };
  struct Case {
    const char* op;
    std::string text;
    std::vector<Real> reals;  // the outputs before the footer, in order
  };
  // The last number of each point line says how many pixel lines follow it. In the slice 1 and 2
  // make three columns of seven; in the cut 1 and 1 make two columns of six.
  const Case cases[] = {
      {"getslice",
       "2 1 0.5 1.5 -2 2\n1 10 3 0.1 1\n1 2 3 4 5 6 7\n2 20 4 0.2 2\n8 9 10 11 12 13 14\n15 16 17 18 19 20 21\n"
       "the footer\n",
       {{1, 6, {2, 1, 0.5, 1.5, -2, 2}},  // header
        {1, 2, {1, 2}},                   // x
        {1, 2, {10, 20}},                 // y
        {1, 2, {3, 4}},                   // signal
        {1, 2, {0.1, 0.2}},               // error
        {1, 2, {1, 2}},                   // pixels per bin
        {7, 3, count_from(1, 21)}}},
      {"getcut", "2\n1 5 0.5 1\n1 2 3 4 5 6\n2 6 0.25 1\n7 8 9 10 11 12\nthe footer\n",
       {{1, 2, {1, 2}},        // x
        {1, 2, {5, 6}},        // signal
        {1, 2, {0.5, 0.25}},   // error
        {1, 2, {1, 1}},        // pixels per point
        {6, 2, count_from(1, 12)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // One more than the numeric outputs, for the footer text that comes last.
    const int outputs = static_cast<int>(c.reals.size()) + 1;
    auto r = call_op("KRTutility", c.op, {standin::str(file_with(folder_, "read.txt", c.text))}, outputs);
    ASSERT_FALSE(r.failed) << standin::take_output();
    for (std::size_t k = 0; k < c.reals.size(); ++k) {
      const mxArray* a = r.outputs[k];
      ASSERT_TRUE(a != nullptr && mxIsDouble(a)) << "output " << k + 1;
      const std::vector<double> values(mxGetPr(a), mxGetPr(a) + mxGetNumberOfElements(a));
      // The tuple compares shape and values together, so a 2 by 1 column with the right numbers
      // still fails against a 1 by 2 row.
      EXPECT_EQ(Real(mxGetM(a), mxGetN(a), values), c.reals[k]) << "output " << k + 1;
    }
    EXPECT_EQ(trim_right(standin::text_of(r.outputs.back())), "the footer");
  }
}

TEST_F(UtilityGatewaysTest, OnlyTheOutputsAskedForAreSentTheRestReleased) {
  const std::string name = file_with(folder_, "slice.txt",
                                     "1 1 0 0 0 0\n1 2 3 4 2\n1 2 3 4 5 6 7\n8 9 10 11 12 13 14\nend\n");
  auto all = counted_call("getslice", name, 8);
  ASSERT_FALSE(all.result.failed) << standin::take_output();
  EXPECT_EQ(all.made, 8);
  EXPECT_EQ(mxGetM(all.result.outputs[6]), 7u);
  EXPECT_EQ(mxGetN(all.result.outputs[6]), 2u);
  // The same file is read again, but only two arrays may outlive the call; the other six of a full
  // result must be gone.
  auto two = counted_call("getslice", name, 2);
  ASSERT_FALSE(two.result.failed);
  EXPECT_EQ(two.made, 2);
  EXPECT_EQ(mxGetNumberOfElements(two.result.outputs[0]), 6u);
  auto none = counted_call("getslice", name, 0);
  ASSERT_FALSE(none.result.failed);
  EXPECT_EQ(none.made, 0) << "with no output asked for, only the first goes back, as ans, and the host drops it";
}

TEST_F(UtilityGatewaysTest, WritersRefuseArraysThatDoNotFitAndLeaveTheFile) {
  const std::string name = file_with(folder_, "kept.txt", "old contents\n");
  struct Case {
    const char* op;
    std::vector<mxArray*> args;
  };
  // The first putspe has a 2 by 2 array next to a 2 by 1, the second a text in place of numbers.
  // The first putslice has a header of five values instead of six, the second announces two pixels
  // but brings one column. The first putcut has columns of unequal length; the second has a
  // negative pixel count and a number as footer.
  const Case cases[] = {
      {"putspe", {test::matrix(2, 2, {1, 2, 3, 4}), test::matrix(2, 1, {1, 2}), standin::row({0, 1, 2})}},
      {"putspe", {standin::row({1}), standin::row({1}), standin::str("0 1")}},
      {"putslice",
       {standin::row({1, 1, 0, 0, 0}), standin::row({1}), standin::row({1}), standin::row({1}), standin::row({1}),
        standin::row({0}), test::matrix(7, 0, {}), standin::str("")}},
      {"putslice",
       {standin::row({1, 1, 0, 0, 0, 0}), standin::row({1}), standin::row({1}), standin::row({1}),
        standin::row({1}), standin::row({2}), test::matrix(7, 1, std::vector<double>(7, 1)), standin::str("")}},
      {"putcut",
       {standin::row({1, 2}), standin::row({1}), standin::row({1, 2}), standin::row({0, 0}), test::matrix(6, 0, {}),
        standin::str("")}},
      {"putcut",
       {standin::row({1}), standin::row({1}), standin::row({1}), standin::row({-1}), test::matrix(6, 0, {}),
        standin::num(5)}},
  };
  for (const Case& c : cases) {
    std::vector<mxArray*> args{standin::str(name)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = call_op("KRTutility", c.op, args);
    EXPECT_TRUE(r.failed) << c.op;
    const Lines lines = printed();
    // A refusal prints exactly one line; its wording is left open beyond the 12 characters of the
    // error mark.
    ASSERT_EQ(lines.size(), 1u) << c.op;
    EXPECT_EQ(lines[0].substr(0, 12), "+VEMOEXC-E, ") << c.op;
    // All cases write to the same file, which is read back after each one, so every refusal must
    // come before the old contents are touched.
    std::ifstream in(name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents\n") << c.op << ": " << lines[0];
  }
}

}  // namespace
}  // namespace vx
