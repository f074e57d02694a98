// The life of one call from MATLAB: nested calls from class constructors, MATLAB errors and C++
// exceptions inside a call, the memory registry across calls, and the hand-over of MATLAB-backed
// arrays to the results (by handle where the host keeps the array, by copy where it copies).
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/entry.hpp"
#include "binding/objects.hpp"
#include "core/host_wrappers.hpp"
#include "core/memory.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

/// What the gateways saw.
struct Probe {
  int in_progress = -1;
  std::size_t registry = 99;        // records of the _d1 registry when the probe ran
  std::size_t registry_after = 99;  // ... after the nested calls
  MxHandle sent = nullptr;          // the MATLAB array behind the sent field
  const double* data = nullptr;
  long destroyed_by_release = -1;   // arrays destroyed by the release after the send
  bool handed_out_again = true;     // a send after the nested call still found the array
};
Probe g_probe;
std::vector<Probe> g_nested;

std::string text_argument(int nrhs, const MxArray* prhs[], int i) {
  Text256 t;
  if (i < nrhs) KRBgetString(prhs[i], t);
  return t.str();
}

/// A MATLAB-backed row holding 1, 2, 3.
PtrArray<double, 1> one_two_three(KRTstatus& status) {
  PtrArray<double, 1> p;
  KRFallocDims_ext_d1(p, 3, status);
  if (p.associated())
    for (int i = 0; i < 3; ++i) p(i) = i + 1;
  g_probe.sent = KRFmemory_lookup(p, false, false).mx_array;
  g_probe.data = p.data();
  return p;
}

void release_after_send(PtrArray<double, 1>& p, KRTstatus& status) {
  const long before = standin::counts().destroyed;
  KRFdeallocDims(p, status);
  g_probe.destroyed_by_release = standin::counts().destroyed - before;
}

void probe(int, MxArray*[], int, const MxArray*[], KRTstatus& status) {
  Probe p;
  p.in_progress = calls_in_progress();
  p.registry = memory_registry_size<double, 1>();
  g_nested.push_back(p);
  KRFstatus_add(status, kFacClass, kWarning, 2, "nested (probe)");
}

// construct(class[, n]): a default object, or an array of n objects.
void construct(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& status) {
  const std::string cls = text_argument(nrhs, prhs, 0);
  MxArray* o = nrhs > 1 ? KRBcreateClassArray(cls, static_cast<std::int32_t>(mxGetScalar(prhs[1])), status)
                        : KRBcreateClassObject(cls, status);
  if (nlhs > 0) plhs[0] = o;
}

// keep(class): a MATLAB-backed array made before a nested call, released and sent after it.
void keep(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& status) {
  PtrArray<double, 1> p = one_two_three(status);
  g_probe.registry = memory_registry_size<double, 1>();
  MxArray* o = KRBcreateClassObject(text_argument(nrhs, prhs, 0), status);
  g_probe.registry_after = memory_registry_size<double, 1>();
  g_probe.handed_out_again = KRFmemory_hand_out(p) != nullptr;
  release_after_send(p, status);
  if (nlhs > 0) plhs[0] = o;
}

void check_registry(int, MxArray*[], int, const MxArray*[], KRTstatus&) {
  g_probe.registry = memory_registry_size<double, 1>();
  g_probe.in_progress = calls_in_progress();
}

void throw_bad_alloc(int, MxArray*[], int, const MxArray*[], KRTstatus& status) {
  [[maybe_unused]] PtrArray<double, 1> p = one_two_three(status);  // left behind by the throw
  throw std::bad_alloc();
}
void throw_runtime(int, MxArray*[], int, const MxArray*[], KRTstatus&) { throw std::runtime_error("boom"); }
void host_error(int, MxArray*[], int, const MxArray*[], KRTstatus&) {
  mexCallMATLAB(0, nullptr, 0, nullptr, "no_such_function");  // the host's untrapped error
}
void raise_directly(int, MxArray*[], int, const MxArray*[], KRTstatus&) { mexErrMsgTxt("raised by hand"); }

void send_slot(int, MxArray* plhs[], int, const MxArray*[], KRTstatus& status) {
  PtrArray<double, 1> p = one_two_three(status);
  plhs[0] = static_cast<MxArray*>(KRFmemory_hand_out(p));
  release_after_send(p, status);
}

void send_cell_twice(int, MxArray* plhs[], int, const MxArray*[], KRTstatus& status) {
  PtrArray<double, 1> p = one_two_three(status);
  const std::int64_t dims[] = {1, 2};
  MxArray* c = krCreateCellArray(2, dims);
  krSetCell(c, 1, static_cast<MxArray*>(KRFmemory_hand_out(p)));
  krSetCell(c, 2, static_cast<MxArray*>(KRFmemory_hand_out(p)));  // a second send of the same field
  release_after_send(p, status);
  plhs[0] = c;
}

void send_struct(int, MxArray* plhs[], int, const MxArray*[], KRTstatus& status) {
  PtrArray<double, 1> p = one_two_three(status);
  MxArray* s = mxCreateStructMatrix(1, 1, 0, nullptr);
  KRBsetField(s, 1, "signal", static_cast<MxArray*>(KRFmemory_hand_out(p)));
  release_after_send(p, status);
  plhs[0] = s;
}

void send_object(int, MxArray* plhs[], int, const MxArray*[], KRTstatus& status) {
  PtrArray<double, 1> p = one_two_three(status);
  MxArray* o = KRBcreateClassObject("VxData", status);
  if (o == nullptr) return;
  KRBsetField(o, 1, "signal", static_cast<MxArray*>(KRFmemory_hand_out(p)));
  KRBsetField(o, 1, "signal", static_cast<MxArray*>(KRFmemory_hand_out(p)));  // stored twice over
  release_after_send(p, status);
  plhs[0] = o;
}

void send_then_resize(int, MxArray* plhs[], int, const MxArray*[], KRTstatus& status) {
  PtrArray<double, 1> p = one_two_three(status);
  plhs[0] = static_cast<MxArray*>(KRFmemory_hand_out(p));
  KRFreallocDims_ext_d1(p, 5, true, status);
  p(0) = -1;  // the resized field is the library's again; the result keeps the old values
  KRFreallocDims_ext_d1(p, 2, false, status);
}

const Operation kTable[] = {
    {"KRTtest_probe", probe},
    {"KRTtest_construct", construct},
    {"KRTtest_keep", keep},
    {"KRTtest_check_registry", check_registry},
    {"KRTtest_throw_bad_alloc", throw_bad_alloc},
    {"KRTtest_throw_runtime", throw_runtime},
    {"KRTtest_host_error", host_error},
    {"KRTtest_raise_directly", raise_directly},
    {"KRTtest_send_slot", send_slot},
    {"KRTtest_send_cell_twice", send_cell_twice},
    {"KRTtest_send_struct", send_struct},
    {"KRTtest_send_object", send_object},
    {"KRTtest_send_then_resize", send_then_resize},
    {"", nullptr},
};

const std::vector<std::string> kTwoWarnings = {
    "LIBVEMOEXC: Possible attempt to make re-entrant call",
    "LIBVEMOEXC: This is often caused by a matlab class constructor not checking for nargin > 0",
};

class CallLifetimeTest : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    g_probe = Probe{};
    g_nested.clear();
  }
  static standin::CallResult run(int nlhs, const std::vector<mxArray*>& inputs) {
    return call_table(kTable, nlhs, inputs);
  }
  static std::vector<mxArray*> op(const std::string& name, std::vector<mxArray*> args = {}) {
    std::vector<mxArray*> in = {standin::str("KRTtest"), standin::str(name)};
    in.insert(in.end(), args.begin(), args.end());
    return in;
  }
  /// A class whose constructor calls the library again, as a constructor without a nargin test does.
  static void define_nested_class(const std::string& name) {
    standin::define_class({name, {{"value", nullptr}}, [] { run(0, op("probe")); }});
  }
  static std::vector<double> values(const mxArray* a) {
    const double* p = mxGetPr(a);
    return {p, p + mxGetNumberOfElements(a)};
  }
};

TEST_F(CallLifetimeTest, ANestedCallDrawsTwoWarningsAndLaterCallsAreClean) {
  define_nested_class("VxNested");
  const auto r = run(1, op("construct", {standin::str("VxNested")}));
  ASSERT_FALSE(r.failed) << r.error;
  ASSERT_NE(r.outputs[0], nullptr);
  EXPECT_EQ(std::string(mxGetClassName(r.outputs[0])), "VxNested");
  EXPECT_EQ(standin::take_warnings(), kTwoWarnings);
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-W, nested (probe)\n");
  ASSERT_EQ(g_nested.size(), 1u);
  EXPECT_EQ(g_nested[0].in_progress, 2);
  EXPECT_EQ(calls_in_progress(), 0);

  EXPECT_FALSE(run(0, op("check_registry")).failed);
  EXPECT_EQ(g_probe.in_progress, 1);
  EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{});
}

TEST_F(CallLifetimeTest, EveryNestedCallDrawsItsOwnWarnings) {
  define_nested_class("VxNested");
  // The template object, then each of the two elements "extend" constructs.
  const auto r = run(1, op("construct", {standin::str("VxNested"), standin::num(2)}));
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 2u);
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), kTwoWarnings.begin(), kTwoWarnings.end());
  EXPECT_EQ(standin::take_warnings(), expected);
  EXPECT_EQ(g_nested.size(), 3u);
  EXPECT_EQ(calls_in_progress(), 0);
}

TEST_F(CallLifetimeTest, ANestedCallThatFailsLeavesTheOuterCallGoing) {
  std::vector<standin::CallResult> inner;
  int in_progress_after = -1;
  // The constructor calls the library's own entry point with a name it does not know, and catches
  // the error.
  standin::define_class({"VxCaller", {}, [&] {
                           inner.push_back(standin::call(0, {standin::str("KRTnested"), standin::str("none")}));
                           in_progress_after = calls_in_progress();
                         }});
  const auto r = run(1, op("construct", {standin::str("VxCaller")}));
  ASSERT_FALSE(r.failed) << r.error;
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_TRUE(inner[0].failed);
  EXPECT_EQ(inner[0].error, "LIBVEMOEXC: cannot find external function \"KRTnested_none\"");
  EXPECT_EQ(in_progress_after, 1);
  EXPECT_EQ(standin::take_warnings(), kTwoWarnings);
  EXPECT_EQ(calls_in_progress(), 0);
  EXPECT_FALSE(run(0, op("probe")).failed);
  EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{});
}

TEST_F(CallLifetimeTest, AConstructorFailingInANestedCallFailsTheOuterCall) {
  // The constructor calls mexFunction itself and lets the library's error end the constructor.
  standin::define_class({"VxStrict", {}, [] {
                           mxArray* plhs[1] = {nullptr};
                           const mxArray* prhs[2] = {standin::str("KRTtest"), standin::str("nothing")};
                           mexFunction(0, plhs, 2, prhs);
                         }});
  std::vector<mxArray*> in = op("construct", {standin::str("VxStrict")});
  const long baseline = live();
  const auto r = run(1, in);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTtest_construct\"");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, KRBcreateClassObject: error in vexCallMATLAB\n");
  EXPECT_EQ(standin::take_warnings(), kTwoWarnings);
  EXPECT_EQ(calls_in_progress(), 0);
  EXPECT_EQ(live(), baseline);
  EXPECT_FALSE(run(0, op("probe")).failed);
  EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{});
}

TEST_F(CallLifetimeTest, ANestedCallEmptiesTheOuterRegistriesWithoutHarm) {
  define_nested_class("VxNested");
  std::vector<mxArray*> in = op("keep", {standin::str("VxNested")});
  const long baseline = live();
  const auto r = run(1, in);
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(g_probe.registry, 1u);
  ASSERT_EQ(g_nested.size(), 1u);
  EXPECT_EQ(g_nested[0].registry, 1u);  // a nested call does not start by emptying them
  EXPECT_EQ(g_probe.registry_after, 0u);  // but its end does
  EXPECT_FALSE(g_probe.handed_out_again);  // a sender then copies the field
  EXPECT_EQ(g_probe.destroyed_by_release, 0);  // and a release leaves the array to MATLAB
  EXPECT_EQ(live(), baseline + 2);  // the object and its property; the array was reclaimed
  standin::take_output();
}

TEST_F(CallLifetimeTest, AFailingConstructorEndsTheCallNormally) {
  standin::define_class({"VxFailing", {{"value", nullptr}}, nullptr});
  standin::fail_constructor("VxFailing");
  std::vector<mxArray*> in = op("construct", {standin::str("VxFailing")});
  const long baseline = live();
  auto r = run(1, in);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTtest_construct\"");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, KRBcreateClassObject: error in vexCallMATLAB\n");
  EXPECT_EQ(calls_in_progress(), 0);
  EXPECT_EQ(live(), baseline);

  // The template object is made, "extend" fails on its first element.
  standin::define_class({"VxHalf", {{"value", nullptr}}, nullptr});
  standin::fail_constructor("VxHalf", 1);
  in = op("construct", {standin::str("VxHalf"), standin::num(2)});
  const long baseline2 = live();
  r = run(1, in);
  EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTtest_construct\"");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, KRBcreateClassArray: error in vexCallMATLAB\n");
  EXPECT_EQ(live(), baseline2);

  EXPECT_FALSE(run(0, op("check_registry")).failed);
  EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{});
}

struct Thrown {
  const char* operation;
  const char* line;
};

TEST_F(CallLifetimeTest, ExceptionsAndHostErrorsInsideAGatewayBecomeErrorsOfTheCall) {
  const Thrown cases[] = {
      {"throw_bad_alloc", "+VEMOEXC-F, out of memory in KRTtest_throw_bad_alloc (domatlabcall)\n"},
      {"throw_runtime", "+VEMOEXC-F, unexpected failure in KRTtest_throw_runtime: boom (domatlabcall)\n"},
      {"host_error", "+VEMOEXC-F, MATLAB error inside KRTtest_host_error (domatlabcall)\n"},
      {"raise_directly", "+VEMOEXC-F, MATLAB error inside KRTtest_raise_directly (domatlabcall)\n"},
  };
  for (const Thrown& c : cases) {
    std::vector<mxArray*> in = op(c.operation);
    const long baseline = live();
    const auto r = run(1, in);
    EXPECT_TRUE(r.failed) << c.operation;
    EXPECT_EQ(r.error, std::string("LIBVEMOEXC: error returned from function \"KRTtest_") + c.operation + "\"");
    EXPECT_EQ(standin::take_output(), c.line);
    EXPECT_EQ(calls_in_progress(), 0) << c.operation;
    EXPECT_EQ((memory_registry_size<double, 1>()), 0u) << c.operation;
    EXPECT_EQ(live(), baseline) << c.operation;
    // The next call is an ordinary one.
    EXPECT_FALSE(run(0, op("check_registry")).failed);
    EXPECT_EQ(g_probe.in_progress, 1);
    EXPECT_EQ(standin::take_warnings(), std::vector<std::string>{}) << c.operation;
  }
}

TEST_F(CallLifetimeTest, TheOutermostCallStartsWithEmptyRegistries) {
  // Records left by a call that never reached its end.
  KRTstatus status;
  PtrArray<double, 1> stale;
  KRFallocDims_ext_d1(stale, 4, status);
  ASSERT_EQ((memory_registry_size<double, 1>()), 1u);
  EXPECT_FALSE(run(0, op("check_registry")).failed);
  EXPECT_EQ(g_probe.registry, 0u);
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);
  EXPECT_EQ(standin::take_output(), "");
}

TEST_F(CallLifetimeTest, ASentArrayReachesTheOutputSlotItself) {
  std::vector<mxArray*> in = op("send_slot");
  const long baseline = live();
  const auto r = run(1, in);
  ASSERT_FALSE(r.failed) << r.error;
  ASSERT_NE(g_probe.sent, nullptr);
  EXPECT_EQ(r.outputs[0], g_probe.sent);
  EXPECT_EQ(mxGetPr(r.outputs[0]), g_probe.data);  // not a copy
  EXPECT_EQ(mxGetM(r.outputs[0]), 1u);
  EXPECT_EQ(values(r.outputs[0]), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(g_probe.destroyed_by_release, 0);
  EXPECT_EQ(live(), baseline + 1);
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);
}

TEST_F(CallLifetimeTest, ASecondSendIntoACellGetsADuplicate) {
  std::vector<mxArray*> in = op("send_cell_twice");
  const long baseline = live();
  const auto r = run(1, in);
  ASSERT_FALSE(r.failed) << r.error;
  mxArray* c = r.outputs[0];
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(mxGetCell(c, 0), g_probe.sent);
  EXPECT_EQ(mxGetPr(mxGetCell(c, 0)), g_probe.data);
  ASSERT_NE(mxGetCell(c, 1), nullptr);
  EXPECT_NE(mxGetCell(c, 1), g_probe.sent);
  EXPECT_EQ(values(mxGetCell(c, 1)), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(g_probe.destroyed_by_release, 0);
  EXPECT_EQ(live(), baseline + 3);
}

TEST_F(CallLifetimeTest, ASentArrayBecomesTheStructFieldItself) {
  std::vector<mxArray*> in = op("send_struct");
  const long baseline = live();
  const auto r = run(1, in);
  ASSERT_FALSE(r.failed) << r.error;
  mxArray* f = mxGetField(r.outputs[0], 0, "signal");
  EXPECT_EQ(f, g_probe.sent);
  EXPECT_EQ(mxGetPr(f), g_probe.data);
  EXPECT_EQ(live(), baseline + 2);
}

TEST_F(CallLifetimeTest, AnObjectPropertyTakesACopyAndNothingLeaks) {
  standin::define_class({"VxData", {{"signal", nullptr}}, nullptr});
  std::vector<mxArray*> in = op("send_object");
  const long baseline = live();
  const auto r = run(1, in);
  ASSERT_FALSE(r.failed) << r.error;
  mxArray* signal = mxGetProperty(r.outputs[0], 0, "signal");  // a copy of the property
  ASSERT_NE(signal, nullptr);
  EXPECT_EQ(values(signal), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(g_probe.destroyed_by_release, 0);
  // The object and its one property; the sent array and its duplicate were reclaimed with the call.
  EXPECT_EQ(live(), baseline + 2 + 1);  // + the copy read above
  const standin::Counts n = standin::counts();
  EXPECT_EQ(n.created - n.destroyed, n.live);
}

TEST_F(CallLifetimeTest, ResizingAFieldAfterItsSendLeavesTheResultIntact) {
  std::vector<mxArray*> in = op("send_then_resize");
  const long baseline = live();
  const auto r = run(1, in);
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.outputs[0], g_probe.sent);
  EXPECT_EQ(values(r.outputs[0]), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(live(), baseline + 1);
}

}  // namespace
}  // namespace vx
