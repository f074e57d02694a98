// The operations of no class as MATLAB calls them: file type, search-path translation and the
// regridding test; plain values in and out, bad arguments refused with the call's error, and only
// the outputs asked for written.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "dataset_2d/host_support.hpp"
#include "files/fileio.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::call_op;
using test::Lines;
using test::printed;

constexpr const char* kZeroSize = "+VEMOEXC-I, sendToBinding: zero size field";

std::string failure_of(const char* op) { return "LIBVEMOEXC: error returned from function \"KRTutility_" + std::string(op) + "\""; }

class UtilityGatewaysTest : public testing::StandinTest {
 protected:
  test::ScratchFolder folder_{"utility"};
};

TEST_F(UtilityGatewaysTest, FileTypeTellsNexusFilesFromTextAndMissingFiles) {
  const std::string text = folder_.path("plain.txt"), nexus = folder_.path("object.nxs");
  std::ofstream(text) << "not a NeXus file\n";
  KRTstatus status;
  KRTfileio file;
  KRFfile_open(file, nexus, kFileCreate, status);
  KRFfile_close(file, status);
  ASSERT_FALSE(failed(status));
  for (const auto& [name, type] : std::vector<std::pair<std::string, int>>{
           {text, 1}, {nexus, 2}, {folder_.path("missing.nxs"), 1}}) {
    auto r = call_op("KRTutility", "filetype", {standin::str(name)});
    ASSERT_FALSE(r.failed) << name;
    ASSERT_TRUE(mxIsInt32(r.outputs[0])) << name;
    EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 1u);
    EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(r.outputs[0])), type) << name;
    EXPECT_EQ(printed(), Lines{}) << name;
  }
}

TEST_F(UtilityGatewaysTest, TranslationWithoutAPathGivesTheSpecificationBack) {
  for (const char* op : {"translate_read", "translate_write"}) {
    auto r = call_op("KRTutility", op, {standin::str("nosuch:::x.dat")});
    ASSERT_FALSE(r.failed) << op;
    EXPECT_EQ(standin::text_of(r.outputs[0]), "nosuch:::x.dat") << op;
    r = call_op("KRTutility", op, {standin::str("   ")});
    ASSERT_FALSE(r.failed) << op;
    EXPECT_EQ(standin::text_of(r.outputs[0]), " ") << op << ": a blank result is one blank";
  }
}

/// The ten arguments of test_regrid with grid size n.
std::vector<mxArray*> regrid_arguments(double n) {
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
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(mxGetPr(r.outputs[1])[i], 0.0);

  // Only the outputs asked for are written.
  r = call_op("KRTutility", "test_regrid", regrid_arguments(3), 1);
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(mxGetM(r.outputs[0]), 3u);
}

TEST_F(UtilityGatewaysTest, RegriddingOfNoPointsGivesTwoEmptyResultsWithTheirMessage) {
  for (double n : {0.0, -2.0}) {
    auto r = call_op("KRTutility", "test_regrid", regrid_arguments(n), 2);
    ASSERT_FALSE(r.failed) << n;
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
  mxDestroyArray(regrid_text_real[6]);
  regrid_text_real[6] = standin::str("1");
  std::vector<mxArray*> regrid_int_size = regrid_arguments(3);
  mxDestroyArray(regrid_int_size[0]);
  regrid_int_size[0] = standin::i32row({1, 2});
  std::vector<mxArray*> regrid_short = regrid_arguments(3);
  mxDestroyArray(regrid_short.back());
  regrid_short.pop_back();
  const Case cases[] = {
      {"filetype", {standin::num(3)},
       "+VEMOEXC-E, argument 1 of class double given where a text is expected (KRTutility_filetype)"},
      {"translate_read", {standin::str(std::string(257, 'a'))},
       "+VEMOEXC-E, file name longer than 256 characters (KRTutility_translate_read)"},
      {"translate_write", {}, "+VEMOEXC-E, "},
      {"test_regrid", regrid_text_real,
       "+VEMOEXC-E, argument 7 of class char given where a real number is expected (KRTutility_test_regrid)"},
      {"test_regrid", regrid_int_size,
       "+VEMOEXC-E, argument 1 of class int32 given where a real array is expected (KRTutility_test_regrid)"},
      {"test_regrid", regrid_short, "+VEMOEXC-E, "},
  };
  for (const Case& c : cases) {
    std::vector<mxArray*> in{standin::str("KRTutility"), standin::str(c.op)};
    in.insert(in.end(), c.args.begin(), c.args.end());
    const long live = standin::counts().live;
    auto r = standin::call(1, in);
    EXPECT_TRUE(r.failed) << c.op;
    EXPECT_EQ(r.error, failure_of(c.op));
    const Lines lines = printed();
    ASSERT_FALSE(lines.empty()) << c.op;
    EXPECT_EQ(lines[0].substr(0, c.message.size()), c.message) << c.op;
    EXPECT_TRUE(r.outputs.empty() || r.outputs[0] == nullptr) << c.op << ": no output after an error";
    EXPECT_EQ(standin::counts().live, live) << c.op << ": every array made for the call is released";
  }
}

}  // namespace
}  // namespace vx
