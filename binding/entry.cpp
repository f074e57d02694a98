#include "binding/entry.hpp"

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "core/host_wrappers.hpp"
#include "core/let_go.hpp"
#include "core/memory.hpp"
#include "files/hdf5_quiet.hpp"

namespace vx {

namespace {

bool g_exit_registered = false;
int g_in_progress = 0;

/// Run when the host lets the library go (clear libvemoexc, clear functions, clear all, its exit):
/// what the modules hold between calls is given back (see core/let_go.hpp). The next call asks again.
void let_go() {
  g_exit_registered = false;
  const hdf5::QuietErrors quiet;
  KRFlet_go();
}

constexpr std::string_view kVarargin = "_varargin";

// Raised as a MATLAB error once every count is settled; mexErrMsgTxt does not return.
[[noreturn]] void raise(const std::string& text) {
#if defined(VX_HOST_OCTAVE)
  // Octave puts the MEX file's name before the text of mexErrMsgTxt; its own error() keeps the text
  // as it stands, as MATLAB does.
  mxArray* args[2] = {mxCreateString("%s"), mxCreateString(text.c_str())};
  mexCallMATLAB(0, nullptr, 2, args, "error");
#endif
  mexErrMsgTxt(text.c_str());
  std::terminate();  // not reached: the host ends the call
}

}  // namespace

int calls_in_progress() { return g_in_progress; }

const Operation* find_operation(std::span<const Operation> table, std::string_view joined_name) {
  for (const Operation& op : table) {
    if (op.name.empty()) continue;
    if (iequals(op.name, joined_name)) return &op;
  }
  return nullptr;
}

int domatlabcall(const Operation& operation, int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[]) {
  // Every HDF5 call of the operation, the NeXus library's among them, says nothing of its own; the
  // host's own use of HDF5 between calls keeps its setting.
  const hdf5::QuietErrors quiet;
  KRTstatus status;
  KRFcall_start();
  // A call that a host error cut short could leave records behind; the outermost call starts clean.
  if (g_in_progress <= 1) {
    KRTstatus scratch;
    KRFmemory_cleanup_all(scratch);
  }
  KRFstatus_init("domatlabcall", status);
  try {
    if (operation.gateway != nullptr) {
      operation.gateway(nlhs, plhs, nrhs, prhs, status);
    } else {
      add_error(status, "operation " + std::string(operation.name) +
                            " is not available in this build (domatlabcall)");
    }
  } catch (const std::bad_alloc&) {
    KRFstatus_add(status, kFacMemory, kFatal, 2, "out of memory in " + std::string(operation.name) + " (domatlabcall)");
  } catch (const std::exception& e) {
    KRFstatus_add(status, kFacClass, kFatal, 2,
                  "unexpected failure in " + std::string(operation.name) + ": " + e.what() + " (domatlabcall)");
  } catch (...) {
    // A host error raised below (a MATLAB error inside a MATLAB function the gateway called).
    KRFstatus_add(status, kFacClass, kFatal, 2,
                  "MATLAB error inside " + std::string(operation.name) + " (domatlabcall)");
  }
  const int error_flag = KRFstatus_at_least(status, kError) ? 1 : 0;
  KRFcall_end(status);
  return error_flag;
}

namespace {

template <class Find>
void entry(const Find& find, int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[]) {
  if (!g_exit_registered) {
    g_exit_registered = true;
    mexAtExit(&let_go);
  }
  if (nrhs < 2)
    raise("LIBVEMOEXC: At least two arguments (\"class\", \"class operation\") are required");
  if (nrhs > kMaxArguments) raise("LIBVEMOEXC: too many varargin arguments");

  char class_name[64];
  char operation_name[64];
  if (!mxIsChar(prhs[0]) || mxGetString(prhs[0], class_name, sizeof class_name) != 0)
    raise("LIBVEMOEXC: cannot read argument 1 (class name)");
  if (!mxIsChar(prhs[1]) || mxGetString(prhs[1], operation_name, sizeof operation_name) != 0)
    raise("LIBVEMOEXC: cannot read argument 2 (class operation name)");

  for (int i = 0; i < nlhs; ++i) plhs[i] = nullptr;

  std::string joined = std::string(class_name) + "_" + operation_name;
  std::vector<const MxArray*> args;
  args.reserve(static_cast<std::size_t>(kMaxArguments));
  const bool varargin = joined.size() >= kVarargin.size() &&
                        iequals(std::string_view(joined).substr(joined.size() - kVarargin.size()), kVarargin);
  if (varargin) {
    joined.resize(joined.size() - kVarargin.size());
    for (int i = 0; i < nrhs; ++i) {
      const MxArray* in = prhs[i];
      if (mxIsCell(in)) {
        const auto n = static_cast<mwIndex>(mxGetNumberOfElements(in));
        for (mwIndex k = 0; k < n; ++k) {
          args.push_back(mxGetCell(in, k));
          if (args.size() >= 100) raise("LIBVEMOEXC: too many varargin arguments");
        }
      } else {
        args.push_back(in);
        if (args.size() >= 100) raise("LIBVEMOEXC: too many varargin arguments");
      }
    }
  } else {
    args.assign(prhs, prhs + nrhs);
  }

  ++g_in_progress;
  if (g_in_progress > 1) {
    mexWarnMsgTxt("LIBVEMOEXC: Possible attempt to make re-entrant call");
    mexWarnMsgTxt("LIBVEMOEXC: This is often caused by a matlab class constructor not checking for nargin > 0");
  }
  const Operation* op = find(joined);
  int error_flag = 0;
  if (op != nullptr) {
    // The invoker catches what the gateway throws; this catches what its own frame might (memory
    // for the status), so that the count is lowered on every way out.
    try {
      error_flag = domatlabcall(*op, nlhs, plhs, static_cast<int>(args.size()) - 2, args.data() + 2);
    } catch (...) {
      error_flag = 1;
    }
  }
  --g_in_progress;
  if (op == nullptr) raise("LIBVEMOEXC: cannot find external function \"" + joined + "\"");
  if (error_flag == 1) raise("LIBVEMOEXC: error returned from function \"" + joined + "\"");
}

}  // namespace

void mex_entry(OperationFinder find, int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[]) {
  entry(find, nlhs, plhs, nrhs, prhs);
}

void mex_entry(std::span<const Operation> table, int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[]) {
  entry([table](std::string_view joined) { return find_operation(table, joined); }, nlhs, plhs, nrhs, prhs);
}

}  // namespace vx
