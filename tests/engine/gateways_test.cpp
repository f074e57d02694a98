// The standard gateways of KRTbase, KRToptions and KRTfileio as MATLAB calls them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/options.hpp"
#include "files/file_table.hpp"
#include "files/fileio.hpp"
#include "rawdata/raw_file.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"
#include "tools/synthetic_raw.hpp"

namespace vx {
namespace {

using testing::property;

class Gateways : public testing::StandinTest {
 protected:
  // The base fixture comes first, then the two classes, so that test bodies can make objects of
  // them. Draining at the end keeps anything printed during set-up out of the first comparison.
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRToptions>();
    testing::define_standin_class<KRTfileio>();
    standin::take_output();
  }
  // The two names go in front, so what a message calls argument 1 is the third value of the list
  // built here. One output is asked for, which the tests read as outputs[0].
  static standin::CallResult run(const char* cls, const char* op, std::vector<mxArray*> args) {
    std::vector<mxArray*> in{standin::str(cls), standin::str(op)};
    in.insert(in.end(), args.begin(), args.end());
    return standin::call(1, in);
  }
  // An earlier file of this name is deleted, so a create starts from nothing even after an
  // interrupted run. A second call with the same name would delete what a test has written, so the
  // tests keep the returned string and reuse it.
  static std::string path(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / "vx_gateways_test";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / name);
    return (dir / name).string();
  }
};

// Three objects meet a values argument of one element: the ei set there reaches element 1, and
// elements 2 and 3 stay false. A short values argument is thus not spread over the whole array,
// while valid is set in all three.
TEST_F(Gateways, CreateMarksEveryObjectValidAndTakesTheSecondArgument) {
  mxArray* objs = standin::object("KRToptions", 3);
  mxArray* values = standin::object("KRToptions", 1);
  // mxSetProperty counts elements from 0 and the property helper from 1, so index 0 here matches e
  // == 1 in the loop.
  mxSetProperty(values, 0, "ei", standin::logical(true));
  auto r = run("KRToptions", "create", {objs, values});
  ASSERT_FALSE(r.failed) << r.error;
  const mxArray* out = r.outputs[0];
  ASSERT_EQ(mxGetNumberOfElements(out), 3u);
  for (std::size_t e = 1; e <= 3; ++e) {
    EXPECT_TRUE(mxIsLogicalScalarTrue(property(property(out, e, "base"), 1, "valid"))) << e;
    EXPECT_EQ(mxIsLogicalScalarTrue(property(out, e, "ei")), e == 1) << e;
  }
}

TEST_F(Gateways, DisplayPrintsEachObject) {
  auto r = run("KRToptions", "display", {standin::object("KRToptions", 2)});
  ASSERT_FALSE(r.failed) << r.error;
  // The nested base part shows as its class name alone; its own fields are printed only when a
  // KRTbase is displayed itself, as in the next call.
  const std::string one =
      " KRToptions\n- base = KRTbase\n- bgrd = false\n- m_axis = false\n- m_rebin = false\n- d_int = false\n"
      "- d_axis = false\n- d_rebin = false\n- ei = false\n";
  EXPECT_EQ(standin::take_output(), one + one);
  r = run("KRTbase", "display", {standin::object("KRTbase")});
  EXPECT_EQ(standin::take_output(), " KRTbase\n- entry_name = 'unknown'\n- initialised = 15738456\n- valid = false\n");
  // rfind with start position 0 can match only at index 0, so this demands that the notice comes
  // before the first object, whatever the objects print after it.
  r = run("KRToptions", "display", {standin::object("KRToptions", 6)});
  EXPECT_EQ(standin::take_output().rfind("+VEMOEXC-I, Array size > 5; only displaying first 5 entries\n", 0), 0u);
}

TEST_F(Gateways, CheckGivesAnInt32Flag) {
  auto r = run("KRToptions", "check", {standin::object("KRToptions", 2)});
  ASSERT_FALSE(r.failed) << r.error;
  // The class is tested apart from the value because mxGetScalar gives a double for any numeric
  // array, so 0.0 alone would also fit a double or logical result.
  ASSERT_TRUE(mxIsInt32(r.outputs[0]));
  EXPECT_EQ(mxGetScalar(r.outputs[0]), 0.0);
}

TEST_F(Gateways, BadArgumentsAreRefusedWithClearMessages) {
  struct Case {
    const char* op;
    std::vector<mxArray*> args;
    const char* message;
  };
  // The counts in the messages leave out the two names: read with one object says 1 given,
  // although the call carried three values.
  const Case cases[] = {
      {"create", {}, "+VEMOEXC-E, operation create needs 1 argument(s) after the class and operation names, 0 given "
                     "(KRBcheckArguments)\n"},
      {"read", {standin::object("KRToptions")},
       "+VEMOEXC-E, operation read needs 3 argument(s) after the class and operation names, 1 given "
       "(KRBcheckArguments)\n"},
      {"create", {mxCreateDoubleMatrix(1, 0, mxREAL)}, "+VEMOEXC-E, 0 size array (KRBcreate)\n"},
      {"display", {standin::num(3)},
       "+VEMOEXC-E, argument 1 (objects) must hold objects of class KRToptions, it is of class double "
       "(KRToptions_display)\n"},
      {"check", {standin::str("t")},
       "+VEMOEXC-E, argument 1 (objects) must hold objects of class KRToptions, it is of class char "
       "(KRToptions_check)\n"},
      {"create", {standin::cell({standin::num(1), standin::num(2)})},
       "+VEMOEXC-E, argument 1 (objects) must hold objects of class KRToptions, it is of class cell "
       "(KRToptions_create)\n"},
      {"create", {standin::object("KRToptions"), standin::num(1)},
       "+VEMOEXC-E, argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of "
       "class double (KRToptions_create)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = run("KRToptions", c.op, c.args);
    EXPECT_TRUE(r.failed);
    // The returned error names only the gateway; the cause, and the routine that found it, are in
    // the printed text checked next.
    EXPECT_EQ(r.error, std::string("LIBVEMOEXC: error returned from function \"KRToptions_") + c.op + "\"");
    // Comparing the whole text shows that a refusal prints its one line and nothing else, and
    // empties the buffer for the next case.
    EXPECT_EQ(standin::take_output(), c.message);
  }
}

TEST_F(Gateways, AnArrayOfOptionsGoesThroughAFileAndBack) {
  const std::string file = path("options.nxs");
  auto opened = run("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(4)});
  ASSERT_FALSE(opened.failed) << standin::take_output();
  // The output of open carries the open file, with name and mode filled in. It, and not the object
  // passed in, has to go to write and close.
  mxArray* f = opened.outputs[0];
  EXPECT_EQ(standin::text_of(property(f, 1, "file_name")), file);
  EXPECT_EQ(mxGetScalar(property(f, 1, "mode")), 4.0);

  mxArray* objs = standin::object("KRToptions", 3);
  mxSetProperty(objs, 1, "d_int", standin::logical(true));
  auto created = run("KRToptions", "create", {objs});
  ASSERT_FALSE(created.failed);
  mxArray* three = created.outputs[0];
  // Each write stores object 1 only, so one entry per element through one-element arrays.
  auto w = run("KRToptions", "write", {three, f, standin::str("opts")});
  ASSERT_FALSE(w.failed) << standin::take_output();
  // The file is closed before it is opened again for reading, so the entry read below comes from
  // what was stored on disk.
  auto closed = run("KRTfileio", "close", {f});
  ASSERT_FALSE(closed.failed);
  EXPECT_EQ(mxGetScalar(property(closed.outputs[0], 1, "file_id")), 0.0);

  auto reopened = run("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(1)});
  ASSERT_FALSE(reopened.failed);
  auto read = run("KRToptions", "read", {standin::object("KRToptions"), reopened.outputs[0], standin::str("opts")});
  ASSERT_FALSE(read.failed) << standin::take_output();
  EXPECT_TRUE(mxIsLogicalScalarTrue(property(property(read.outputs[0], 1, "base"), 1, "valid")));
  // No entry called nope was written, and the read must fail rather than return an object with
  // default fields.
  auto missing = run("KRToptions", "read", {standin::object("KRToptions"), reopened.outputs[0], standin::str("nope")});
  EXPECT_TRUE(missing.failed);
  // The object returned by close is dropped, so the next read gets the very object that was passed
  // in to close.
  run("KRTfileio", "close", {reopened.outputs[0]});
  // A closed file object is refused by the file layer rather than reaching NeXus.
  auto stale = run("KRToptions", "read", {standin::object("KRToptions"), reopened.outputs[0], standin::str("opts")});
  EXPECT_TRUE(stale.failed);
}


/// Whether a descriptor of this process leads to the file.
bool held_open(const std::string& file) {
  struct stat there {};
  // A path that cannot be looked up counts as not held, so a file deleted while still open would
  // answer false.
  if (::stat(file.c_str(), &there) != 0) return false;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat st {};
    // stat follows the link under /proc/self/fd, and device plus inode identify the file whatever
    // spelling of the path opened it. Descriptors whose stat fails are passed over.
    if (::stat(fd.path().c_str(), &st) == 0 && st.st_dev == there.st_dev && st.st_ino == there.st_ino) return true;
  }
  return false;
}

// A file whose object was lost stays open in the library; when the host lets the library go (clear
// libvemoexc, clear mex, clear all, its exit) every file is closed with all that was written to it,
// and its name can be created anew. The raw file read last, which the reader keeps open between
// calls, is closed too.
TEST_F(Gateways, FilesLeftOpenAreClosedWhenTheLibraryIsLetGo) {
  const std::string raw_file = path("SYN00003.RAW");
  synthetic::write_raw(raw_file, synthetic::SyntheticRaw{});
  testing::define_standin_class<KRTraw_file>();
  mxArray* raw = standin::object("KRTraw_file");
  mxSetProperty(raw, 0, "runid", standin::str(raw_file));
  ASSERT_FALSE(run("KRTraw_file", "open", {raw}).failed) << standin::take_output();
  // Without this check the matching one after the unload would prove nothing, since it would also
  // pass if the file had never been held.
  EXPECT_TRUE(held_open(raw_file)) << "the raw file read last is held open between calls";
  const std::string file = path("left_open.nxs");
  auto opened = run("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(4)});
  ASSERT_FALSE(opened.failed) << standin::take_output();
  mxArray* opts = standin::object("KRToptions");
  mxSetProperty(opts, 0, "d_int", standin::logical(true));
  auto created = run("KRToptions", "create", {opts});
  ASSERT_FALSE(created.failed);
  // No close call follows for this file. The unload has to store the entry, or the read of kept
  // further down fails.
  ASSERT_FALSE(run("KRToptions", "write", {created.outputs[0], opened.outputs[0], standin::str("kept")}).failed);
  // The object is lost: a second create of the name fails while the first is open.
  auto again = run("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(4)});
  EXPECT_TRUE(again.failed);
  standin::take_output();
  // The refused second create must leave nothing in the table: the one entry counted is the first
  // open.
  EXPECT_EQ(file_table_open_count(), 1u);

  EXPECT_FALSE(standin::locked());  // nothing keeps the host from letting the library go
  ASSERT_TRUE(standin::exit_function_registered());
  // From here on the files must be closed without any call from the host, which is why the
  // registration of the exit function is asserted just before.
  ASSERT_TRUE(standin::unload());
  EXPECT_EQ(file_table_open_count(), 0u);
  EXPECT_FALSE(held_open(raw_file)) << "the raw file read last is left open";
  EXPECT_EQ(standin::take_output(), "");
  // The lost object names no file any more, and the file holds what was written to it.
  EXPECT_TRUE(run("KRTfileio", "close", {opened.outputs[0]}).failed);
  standin::take_output();
  // The stored string is used again because another call of path would delete the file whose
  // contents are being checked.
  auto reopened = run("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(1)});
  ASSERT_FALSE(reopened.failed) << standin::take_output();
  EXPECT_TRUE(standin::exit_function_registered());  // the next call asks again, as a fresh load does
  auto read = run("KRToptions", "read", {standin::object("KRToptions"), reopened.outputs[0], standin::str("kept")});
  ASSERT_FALSE(read.failed) << standin::take_output();
  EXPECT_TRUE(mxIsLogicalScalarTrue(property(read.outputs[0], 1, "d_int")));
  // This close has to succeed first: creating a name that is still open is refused, as seen above
  // with again.
  ASSERT_FALSE(run("KRTfileio", "close", {reopened.outputs[0]}).failed);
  auto anew = run("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(4)});
  EXPECT_FALSE(anew.failed) << standin::take_output();
  run("KRTfileio", "close", {anew.outputs[0]});
}

}  // namespace
}  // namespace vx
