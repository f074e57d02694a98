// Every gateway refuses a mistaken argument in one form, whichever readers it is built of: the
// argument's position and role, what it must hold, what it was found to be, the operation.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/datum.hpp"
#include "files/data_source.hpp"
#include "gateways/readers.hpp"
#include "runfile/runfile.hpp"
#include "standin_classes.hpp"
#include "dataset_2d/host_support.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::printed;

mxArray* a_struct() {
  const char* fields[] = {"x", "signal"};
  return mxCreateStructMatrix(1, 1, 2, fields);
}

// cls and op are sent as the first two inputs of the call and come back joined by an underscore in
// the parentheses of the message. Positions in a refusal do not count those two: argument 1 is the
// first array that args returns.
struct Case {
  const char* what;
  const char* cls;
  const char* op;
  std::function<std::vector<mxArray*>()> args;  // made inside the test, after the classes are defined
  // Written without what the console puts around an error; the test adds that with E.
  std::string refusal;
};

// A new class used by a row has to be defined in SetUp as well, or its objects cannot be made.
class ArgumentRefusals : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTdataset_2d>();
    testing::define_standin_class<KRTdatum>();
    testing::define_standin_class<KRTaxis>();
    testing::define_standin_class<KRTrunfile>();
    testing::define_standin_class<KRTdata_source>();
    testing::define_standin_class<KRToptions>();
    testing::define_standin_class<KRTmask>();
    testing::define_standin_class<KRTdataset_1d>();
    testing::define_standin_class<KRTfileio>();
    // A class with the properties of a dataset that is no subclass of it.
    testing::define_standin_class<KRTdataset_2d>("VxLookalike");
    // This is a copy, so clearing the parent has no effect until the definition is registered
    // again. With its parent kept, the class would count as a subclass and be taken as a template,
    // as VxSpectrum is in the last test.
    standin::ClassDef lookalike = standin::class_definition("VxLookalike");
    lookalike.parent.clear();
    standin::define_class(lookalike);
    // Tests compare the whole console output, so anything printed while the classes were being
    // defined is dropped here.
    standin::take_output();
  }
};

// With n = 0 the array has the right class but no element, which is what the rows expecting "it
// holds 0" need.
mxArray* obj(const char* cls, std::size_t n = 1) { return standin::object(cls, n); }

/// populate_dso(template, run file, source, period, ei, monitor info, monitor axis, its rebin,
/// detector axis, its rebin, integration, background, options, chunk) with the axes given.
std::vector<mxArray*> populate_dso(mxArray* monitor_axis, mxArray* detector_axis) {
  // Counting from the template, monitor_axis is argument 7 and detector_axis argument 9, the
  // numbers the two refusals name. The other slots must stay acceptable, or the single message
  // could be about one of them instead.
  return {obj("KRTrunfile"), obj("KRTrunfile"), obj("KRTdata_source"), standin::num(1), standin::row({0, 0}),
          standin::i32row({1, 2, 1}), monitor_axis, standin::row({}), detector_axis, standin::row({}),
          standin::row({}), standin::row({}), obj("KRToptions"), standin::i32row({0, 0})};
}

// Built once, on the first call, and shared by reference. Building it creates no arrays, since the
// factories run only when a test calls them; each call of a factory makes fresh ones.
const std::vector<Case>& cases() {
  static const std::vector<Case> all{
      // The readers of the operations on one object.
      {"char for integer", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{obj("KRTdataset_2d"), obj("KRTdataset_2d"), standin::str("a")}; },
       "argument 3 (n) must hold an integer, it is of class char (KRTdataset_2d_rebunch_x)"},
      {"wrong class", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{obj("KRTdataset_2d"), standin::num(5), standin::num(2)}; },
       "argument 2 (dataset) must hold an object of class KRTdataset_2d, it is of class double (KRTdataset_2d_rebunch_x)"},
      {"struct for object", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{obj("KRTdataset_2d"), a_struct(), standin::num(2)}; },
       "argument 2 (dataset) must hold an object of class KRTdataset_2d, it is of class struct (KRTdataset_2d_rebunch_x)"},
      {"object of another class", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{obj("KRTdataset_2d"), obj("KRTdatum"), standin::num(2)}; },
       "argument 2 (dataset) must hold an object of class KRTdataset_2d, it is of class KRTdatum (KRTdataset_2d_rebunch_x)"},
      {"empty", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{obj("KRTdataset_2d"), obj("KRTdataset_2d", 0), standin::num(2)}; },
       "argument 2 (dataset) must hold an object of class KRTdataset_2d, it holds 0 (KRTdataset_2d_rebunch_x)"},
      {"struct for template", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{a_struct(), obj("KRTdataset_2d"), standin::num(2)}; },
       "argument 1 (template) must hold an object of class KRTdataset_2d, it is of class struct "
       "(KRTdataset_2d_rebunch_x)"},
      // The readers of the run file's operations.
      {"char for integer", "KRTrunfile", "rebunch_x",
       [] { return std::vector{obj("KRTrunfile"), obj("KRTrunfile"), standin::str("a")}; },
       "argument 3 (n) must hold an integer, it is of class char (KRTrunfile_rebunch_x)"},
      {"wrong class", "KRTrunfile", "rebunch_x",
       [] { return std::vector{obj("KRTrunfile"), standin::num(5), standin::num(2)}; },
       "argument 2 (run file) must hold an object of class KRTrunfile, it is of class double (KRTrunfile_rebunch_x)"},
      {"struct for object", "KRTrunfile", "remap",
       [] { return std::vector{obj("KRTrunfile"), obj("KRTrunfile"), a_struct()}; },
       "argument 3 (data source) must hold an object of class KRTdata_source, it is of class struct "
       "(KRTrunfile_remap)"},
      {"object of another class", "KRTrunfile", "populate_dso",
       [] { return populate_dso(obj("KRTaxis"), obj("KRTdatum")); },
       "argument 9 (detector axis) must hold an object of class KRTaxis, it is of class KRTdatum "
       "(KRTrunfile_populate_dso)"},
      {"the other axis", "KRTrunfile", "populate_dso",
       [] { return populate_dso(obj("KRTdatum"), obj("KRTaxis")); },
       "argument 7 (monitor axis) must hold an object of class KRTaxis, it is of class KRTdatum "
       "(KRTrunfile_populate_dso)"},
      {"empty", "KRTrunfile", "remap",
       [] { return std::vector{obj("KRTrunfile"), obj("KRTrunfile"), obj("KRTdata_source", 0)}; },
       "argument 3 (data source) must hold an object of class KRTdata_source, it holds 0 (KRTrunfile_remap)"},
      // The template is of the class of the result, and is refused before anything else is read.
      {"template of the operation's class, not the result's", "KRTdataset_2d", "integrate_x",
       [] { return std::vector{obj("KRTdataset_2d"), obj("KRTdataset_2d"), standin::num(0), standin::num(1)}; },
       "argument 1 (template) must hold an object of class KRTdataset_1d, it is of class KRTdataset_2d "
       "(KRTdataset_2d_integrate_x)"},
      {"template of another class, other arguments wrong too", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{obj("KRTmask"), standin::num(5), standin::str("a")}; },
       "argument 1 (template) must hold an object of class KRTdataset_2d, it is of class KRTmask "
       "(KRTdataset_2d_rebunch_x)"},
      {"same fields, no subclass", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{obj("VxLookalike"), obj("KRTdataset_2d"), standin::num(2)}; },
       "argument 1 (template) must hold an object of class KRTdataset_2d, it is of class VxLookalike "
       "(KRTdataset_2d_rebunch_x)"},
      {"run file's template", "KRTrunfile", "diag", [] {
         // The run file stands where a KRTmask template is wanted, and a text fills each of the 22
         // places after it. The message must still be about argument 1, which shows that the
         // template is checked before the rest is read.
         std::vector<mxArray*> args{obj("KRTrunfile")};
         for (int k = 2; k <= 23; ++k) args.push_back(standin::str("a"));
         return args;
       },
       "argument 1 (template) must hold an object of class KRTmask, it is of class KRTrunfile (KRTrunfile_diag)"},
      // A refusal is the call's one message: no routine runs after it.
      {"a dataset for the run file", "KRTrunfile", "corr",
       [] { return std::vector{obj("KRTrunfile"), obj("KRTdataset_2d")}; },
       "argument 2 (run file) must hold an object of class KRTrunfile, it is of class KRTdataset_2d (KRTrunfile_corr)"},
      {"an integer out of range, datasets", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{obj("KRTdataset_2d"), obj("KRTdataset_2d"), standin::num(1e12)}; },
       "argument 3 (n) must hold an integer, its first value has no 32-bit integer (KRTdataset_2d_rebunch_x)"},
      {"an integer out of range, run files", "KRTrunfile", "rebunch_x",
       [] { return std::vector{obj("KRTrunfile"), obj("KRTrunfile"), standin::num(1e12)}; },
       "argument 3 (n) must hold an integer, its first value has no 32-bit integer (KRTrunfile_rebunch_x)"},
      {"an integer just past the largest", "KRTdataset_2d", "rebunch_x",
       [] { return std::vector{obj("KRTdataset_2d"), obj("KRTdataset_2d"), standin::num(2147483647.5)}; },
       "argument 3 (n) must hold an integer, its first value has no 32-bit integer (KRTdataset_2d_rebunch_x)"},
      {"an integer just past the smallest", "KRTrunfile", "rebunch_x",
       [] { return std::vector{obj("KRTrunfile"), obj("KRTrunfile"), standin::num(-2147483648.5)}; },
       "argument 3 (n) must hold an integer, its first value has no 32-bit integer (KRTrunfile_rebunch_x)"},
      {"a text for the file", "KRToptions", "write",
       [] { return std::vector{obj("KRToptions"), standin::str("out.nxs"), standin::str("o")}; },
       "argument 2 (file) must hold an object of class KRTfileio holding an open file, it is of class char "
       "(KRToptions_write)"},
      {"a file object never opened", "KRToptions", "read",
       [] { return std::vector{obj("KRToptions"), obj("KRTfileio"), standin::str("o")}; },
       "argument 2 (file) must hold an object of class KRTfileio holding an open file, its file is not open "
       "(KRToptions_read)"},
  };
  return all;
}

TEST_F(ArgumentRefusals, EveryFamilyRefusesInOneFormAndSaysNothingMore) {
  for (const Case& c : cases()) {
    // The class and operation names lead the inputs, and the row's own arguments follow in order.
    std::vector<mxArray*> in{standin::str(c.cls), standin::str(c.op)};
    for (mxArray* arg : c.args()) in.push_back(arg);
    const standin::CallResult r = standin::call(1, in);
    EXPECT_TRUE(r.failed) << c.cls << "_" << c.op << ": " << c.what;
    // Comparing the full list, not searching it, also catches a second line from a routine that
    // ran on after the refusal. Each pass expects only its own line, so it relies on printed()
    // leaving nothing behind for the next row.
    EXPECT_EQ(printed(), test::Lines{E(c.refusal)}) << c.cls << "_" << c.op << ": " << c.what;
  }
}

/// Argument 1 of a call of KRTvx_probe read by the reader; the reader's result.
template <class Reader>
bool read_first(mxArray* value, Reader& reader) {
  // The argument record is put together by hand: no outputs, one input, and the names that appear
  // in a refusal as (KRTvx_probe). Any reader with a matching read can be tried this way without a
  // registered operation.
  const MxArray* prhs[] = {value};
  const GatewayArgs a{0, nullptr, 1, prhs, "KRTvx", "probe"};
  KRTstatus status;
  const bool read = reader.read(a, status);
  // The two ways a reader reports must agree: true with a clean status, or false with a failed
  // one. A mismatch is recorded, and the caller still gets the result.
  EXPECT_EQ(read, !failed(status));
  return read;
}

// A double is taken to the nearest integer: taken when that is a 32-bit one, the bounds included,
// and refused from the first value whose nearest integer lies past them.
TEST_F(ArgumentRefusals, AnIntegerIsTakenUpToThe32BitBoundsAndRefusedJustPastThem) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // One text serves all refused values, infinities and NaN included.
  const std::string refusal = E("argument 1 (n) must hold an integer, its first value has no 32-bit integer (KRTvx_probe)");
  struct Bound {
    double given;
    std::optional<std::int32_t> taken;  // none: refused
  };
  // Halves round away from zero: 2147483647.4 goes to 2147483647 and is taken, while 2147483647.5
  // goes to 2147483648, one past the largest. On the negative side -2147483648.4 is still taken
  // and -2147483648.5 goes to -2147483649. Infinities and NaN have no nearest integer at all.
  const Bound cases[] = {
      {2147483647.0, kMax},  {2147483647.4, kMax},  {2147483647.5, std::nullopt},  {2147483648.0, std::nullopt},
      {-2147483648.0, kMin}, {-2147483648.4, kMin}, {-2147483648.5, std::nullopt}, {-2147483649.0, std::nullopt},
      {kInf, std::nullopt},  {-kInf, std::nullopt}, {std::nan(""), std::nullopt},
  };
  for (const Bound& c : cases) {
    // The position and the role are template arguments and supply the "argument 1 (n)" of the
    // message. A new reader for each value keeps an earlier result from passing as this one.
    IntegerArg<1, "n"> reader;
    const bool read = read_first(standin::num(c.given), reader);
    // Seventeen digits tell the neighbouring bounds apart in a failure message; the default six
    // would show them all as 2.14748e+09.
    EXPECT_EQ(read, c.taken.has_value()) << std::setprecision(17) << c.given;
    // After a refusal the reader's value is not looked at, as nothing is promised about it.
    if (c.taken) {
      EXPECT_EQ(reader.value, *c.taken) << std::setprecision(17) << c.given;
    }
    // Checked both ways, so a value that is taken must also print nothing.
    EXPECT_EQ(printed(), c.taken ? test::Lines{} : test::Lines{refusal}) << std::setprecision(17) << c.given;
  }
}

// A name of 256 characters is taken whole; one more is refused rather than cut.
TEST_F(ArgumentRefusals, ANameIsTakenUpTo256CharactersAndRefusedPastThem) {
  for (const std::size_t n : {std::size_t{255}, std::size_t{256}, std::size_t{257}}) {
    std::string name(n, 'q');
    // A last character unlike the others makes a lost or overwritten end visible in the
    // comparison.
    name.back() = 'z';
    NameArg<1, "name"> reader;
    const bool read = read_first(standin::str(name), reader);
    EXPECT_EQ(read, n <= 256) << n;
    if (n <= 256) {
      EXPECT_EQ(reader.value.trimmed(), name) << n;
      EXPECT_EQ(printed(), test::Lines{}) << n;
    } else {
      // The literal 257 fits because it is the one length in the loop that is refused; another
      // length above 256 would need the count built from n.
      EXPECT_EQ(printed(), test::Lines{E("argument 1 (name) must hold a text of at most 256 characters, it holds 257 "
                                         "(KRTvx_probe)")});
    }
  }
}

// Integrating a two-dimensional dataset over x gives a KRTdataset_1d, so that is the class the
// template must be or derive from. Passing the operation's own class is refused in the table
// above.
TEST_F(ArgumentRefusals, ASubclassOfTheResultsClassIsATemplateAndTheResultTakesItsClass) {
  // Under a name of its own the class is defined as a subclass of KRTdataset_1d, which is why the
  // fixture has to clear the parent of its lookalike.
  testing::define_standin_class<KRTdataset_1d>("VxSpectrum");
  mxArray* d = test::host_dataset({0, 1, 2}, {10, 20}, 2, 2, {1, 2, 3, 4}, {0, 0, 0, 0});
  ASSERT_NE(d, nullptr);
  const standin::CallResult r = test::call_op("KRTdataset_2d", "integrate_x",
                                              {standin::object("VxSpectrum"), d, standin::num(0), standin::num(2)});
  // It has to stop the test, because the next line reads the first output, which a failed call
  // need not have. The console text is added so that the refusal can be read in the failure.
  ASSERT_FALSE(r.failed) << ::testing::PrintToString(printed());
  // The result carries the class of the template it was given, not the base class KRTdataset_1d.
  EXPECT_STREQ(mxGetClassName(r.outputs[0]), "VxSpectrum");
}

}  // namespace
}  // namespace vx
