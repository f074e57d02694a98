// A MEX file for the Octave tests: the library's entry point and invoker over a small table of
// gateways that call MATLAB back, so that nested calls and host errors are seen on the real host.
#include <new>
#include <string>

#include "binding/entry.hpp"
#include "binding/objects.hpp"
#include "core/host_wrappers.hpp"

namespace {

std::string text_argument(const mxArray* a) {
  char buf[64] = {0};
  if (a == nullptr || mxGetString(a, buf, sizeof buf) != 0) return {};
  return buf;
}

// construct(class, n): an array of n objects made by the class's constructor and "extend".
void construct(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], vx::KRTstatus& status) {
  const int n = nrhs > 1 ? static_cast<int>(mxGetScalar(prhs[1])) : 1;
  mxArray* o = vx::KRBcreateClassArray(text_argument(nrhs > 0 ? prhs[0] : nullptr), n, status);
  if (o != nullptr && nlhs > 0) plhs[0] = o;
}

void warn(int, mxArray*[], int, const mxArray*[], vx::KRTstatus& status) {
  vx::KRFstatus_add(status, vx::kFacClass, vx::kWarning, 2, "only a warning (warn)");
}

void throw_bad_alloc(int, mxArray*[], int, const mxArray*[], vx::KRTstatus&) { throw std::bad_alloc(); }

const vx::Operation kTable[] = {
    {"KRTfix_construct", construct},
    {"KRTfix_warn", warn},
    {"KRTfix_throw", throw_bad_alloc},
    {"", nullptr},
};

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vx::mex_entry(kTable, nlhs, plhs, nrhs, prhs);
}
