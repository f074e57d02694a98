// The operations of KRTtestclass: the sum of two objects and a vector, and the two harness
// operations that exercise the binding from MATLAB (each prints its argument count first).
#include <array>
#include <cstdint>
#include <string>

#include "core/format.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/one_object.hpp"
#include "instrument/testclass.hpp"
#include "kernels/unspike.hpp"

namespace vx {

namespace {

using T = KRTtestclass;

/// The fixed text and the number of operation arguments in two columns, as a 256-character line.
void print_argument_count(std::string_view text, const GatewayArgs& a, KRTstatus& status) {
  const Text256 line(std::string(text) + fortran_int(a.nrhs, 2));
  KRFwrite_line(line.view(), status);
}

using X = VectorArg<1, true, "x">;
using Y = VectorArg<2, true, "y">;
using E = VectorArg<3, true, "e">;
constexpr std::string_view kAsLong = "a real array as long as argument 1";
constexpr std::array kTestfuncDocs{X::docs[0], ArgumentDoc{2, Y::docs[0].role, kAsLong},
                                   ArgumentDoc{3, E::docs[0].role, kAsLong}};
constexpr std::array kTestqevDocs{ArgumentDoc{1, "object", kAnObjectOf<T>}};

/// testfunc(x, y, e): {y, e} with spikes removed; with no bound or factor none is found.
void testfunc(const GatewayArgs& a, KRTstatus& status) {
  print_argument_count("KRTtestclass->testfunc() called with nrhs = ", a, status);
  if (!KRBcheckArguments(a, 3, status)) return;
  X x;
  Y y;
  E e;
  bool read = x.read(a, status);
  read = y.read(a, status) && read;
  read = e.read(a, status) && read;
  if (!read || failed(status)) return;
  // The kernel takes the number of points from x and reads and writes as many of every other array.
  if (y.value.size() != x.value.size()) KRBrefuseArgument(a, 2, kAsLong, status, kTestfuncDocs[1].role);
  if (e.value.size() != x.value.size()) KRBrefuseArgument(a, 3, kAsLong, status, kTestfuncDocs[2].role);
  if (failed(status)) return;
  PtrArray<double, 1> signal, errors;
  KRFallocDims_ext_d1(signal, static_cast<std::int32_t>(y.value.size()), status);
  KRFallocDims_ext_d1(errors, static_cast<std::int32_t>(e.value.size()), status);
  if (failed(status)) return;
  KRFunspike(status, x.values.vec(), y.values.vec(), e.values.vec(), signal.vec(), errors.vec());
  const std::int64_t extents[] = {1, 2};
  a.plhs[0] = krCreateCellArray(2, extents);
  if (a.plhs[0] == nullptr) return add_error(status, "cannot create the cell array of results (" + a.name() + ")", kFacBinding);
  KRBsendToBinding<double, 1>(a.plhs[0], " ", 1, 0, signal, status);
  KRBsendToBinding<double, 1>(a.plhs[0], " ", 2, 0, errors, status);
}

/// testqev(object): the object displayed, as far as it was read, and sent back.
void testqev(const GatewayArgs& a, KRTstatus& status) {
  print_argument_count("KRTtestclass->testqev() called with nrhs = ", a, status);
  if (!KRBcheckArguments(a, 1, status)) return;
  T object;
  if (KRBobjectOperand(a, 1, T::class_name, status, kTestqevDocs[0].role))
    KRBgetObjectFromBinding(a.arg(1), object, status);
  KRFdisplay(object, status);
  send_result(a, object, status);
  KRFdestroy(object, status);
}

}  // namespace

template <>
struct Own<T> {
  static constexpr std::array rows{
      one_object<T, "plus", T, KRFplus_testclass, ObjectArg<T, 2, "first operand">, ObjectArg<T, 3, "second operand">,
                 VectorArg<4, true, "vector">>(),
      row<T, "testfunc", testfunc, kTestfuncDocs>(),
      row<T, "testqev", testqev, kTestqevDocs>(),
  };
};

template std::span<const GatewayRow> class_rows<T>();

}  // namespace vx
