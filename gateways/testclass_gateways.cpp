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

constexpr std::string_view kAsLong = "a real array as long as argument 1";
using TestfuncArguments =
    Arguments<VectorArg<1, "x", true>, VectorArg<2, "y", true, kAsLong>, VectorArg<3, "e", true, kAsLong>>;
using TestqevArguments = Arguments<ObjectArg<T, 1, "object">>;

/// testfunc(x, y, e): {y, e} with spikes removed; with no bound or factor none is found.
void testfunc(const GatewayArgs& a, KRTstatus& status) {
  print_argument_count("KRTtestclass->testfunc() called with nrhs = ", a, status);
  if (!KRBcheckArguments(a, TestfuncArguments::needed, status)) return;
  TestfuncArguments in;
  if (in.read(a, status))
    in.apply([&](Vec<const double> x, Vec<const double> y, Vec<const double> e) {
      // The kernel takes the number of points from x and reads and writes as many of every other array.
      if (y.size() != x.size()) return void(KRBrefuse(a, 2, "y", kAsLong, found_count(y.size()), status));
      if (e.size() != x.size()) return void(KRBrefuse(a, 3, "e", kAsLong, found_count(e.size()), status));
      PtrArray<double, 1> signal, errors;
      KRFallocDims_ext_d1(signal, static_cast<std::int32_t>(y.size()), status);
      KRFallocDims_ext_d1(errors, static_cast<std::int32_t>(e.size()), status);
      if (failed(status)) return;
      KRFunspike(status, x, y, e, signal.vec(), errors.vec());
      const std::int64_t extents[] = {1, 2};
      a.plhs[0] = krCreateCellArray(2, extents);
      if (a.plhs[0] == nullptr)
        return add_error(status, "cannot create the cell array of results (" + a.name() + ")", kFacBinding);
      KRBsendToBinding<double, 1>(a.plhs[0], " ", 1, 0, signal, status);
      KRBsendToBinding<double, 1>(a.plhs[0], " ", 2, 0, errors, status);
    });
  in.release(status);
}

/// testqev(object): the object displayed, as far as it was read, and sent back. An argument that is
/// not such an object is refused before anything is read; a field that fails to read still leaves the
/// rest to be shown.
void testqev(const GatewayArgs& a, KRTstatus& status) {
  using Object = ObjectArg<T, 1, "object">;
  print_argument_count("KRTtestclass->testqev() called with nrhs = ", a, status);
  if (!KRBcheckArguments(a, TestqevArguments::needed, status) ||
      !detail::object_of(a, Object::arg, T::class_name, Object::holds, Object::docs[0].role, true, status))
    return;
  T object;
  KRBgetObjectFromBinding(a.arg(1), object, status);
  KRFdisplay(object, status);
  send_result(a, object, status);
  KRFdestroy(object, status);
}

// What each operation does, for the help.
constexpr std::string_view kPlus =
    "The binding's self-test sum: the two objects' numbers and arrays added field by field, the vector added to "
    "val_array as well, their labels and texts joined. Gives the sum, or fails when the sizes do not match.";
constexpr std::string_view kTestfunc =
    "The binding's self-test of plain arrays: prints the number of arguments, then runs spike removal with no "
    "bound or factor, which replaces nothing. Gives a cell of two: the signal y and the errors e as they came.";
constexpr std::string_view kTestqev =
    "The binding's self-test of objects: prints the number of arguments and the object. Gives the object back (a "
    "default object when it is not valid).";

}  // namespace

template <>
struct Own<T> {
  static constexpr std::array rows{
      one_object<T, "plus", T, KRFplus_testclass, ObjectArg<T, 2, "first operand">, ObjectArg<T, 3, "second operand">,
                 VectorArg<4, "vector", true>>()
          .doing(kPlus),
      row<T, "testfunc", testfunc, TestfuncArguments::docs>().doing(kTestfunc),
      row<T, "testqev", testqev, TestqevArguments::docs>().doing(kTestqev),
  };
};

template std::span<const GatewayRow> class_rows<T>();

}  // namespace vx
