// The entry point: the operation table, the gateway calling convention and the per-call frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/host.hpp"
#include "core/status.hpp"

namespace vx {

/// Every operation of the table: (number of outputs, output slots, number of operation arguments,
/// the operation arguments without the two names, the call's status). A gateway never raises a
/// MATLAB error; it reports failure through the status.
using Gateway = void (*)(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& status);

/// One slot of the operation table. A slot whose gateway is not built into this library yet has none.
struct Operation {
  std::string_view name;
  Gateway gateway = nullptr;
};

/// Most inputs a call takes, the two names included.
inline constexpr int kMaxArguments = 99;

/// The gateway invoker: runs one gateway in a fresh per-call frame and returns 1 when it reported an
/// error, else 0. Anything thrown below is caught here and becomes an error of the call.
int domatlabcall(const Operation& operation, int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[]);

/// Calls made through the entry point that have not yet returned.
int calls_in_progress();

/// How an entry point finds the operation of a joined name (without regard to ASCII case), or null.
using OperationFinder = const Operation* (*)(std::string_view joined_name);

/// The whole of `mexFunction`, the operation found by `find` (the library's own table in production).
void mex_entry(OperationFinder find, int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[]);
/// The same over a small table of its own, searched slot by slot.
void mex_entry(std::span<const Operation> table, int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[]);

/// The first slot whose name equals the joined name without regard to ASCII case, or null.
const Operation* find_operation(std::span<const Operation> table, std::string_view joined_name);

}  // namespace vx
