/*
 * Checks one operation argument at a time and, when it is usable, has the binding layer read it or
 * view it in place. The reader templates of the header call the `detail` functions from their
 * `read`. Tests run from the class to the storage form, then the count or shape, and the read
 * comes last, so the first test that fails words the refusal. Failures travel as a false result
 * together with a message in `status`; nothing is kept between calls. The `first_` functions do
 * not test for an empty argument, so `given` must have accepted it before they run.
 */
#include "gateways/readers.hpp"

#include <cmath>

#include "gateways/class_list.hpp"

namespace vx {

std::string found_class(const MxArray* value) {
  return value == nullptr ? "it is not given" : "it is of class " + KRBgetClassName(value);
}

std::string found_count(std::int64_t n) { return "it holds " + std::to_string(n); }

// The false result lets a caller refuse and leave in one `return`. An empty role drops the
// parentheses, so the text goes straight from the number to "must hold".
bool KRBrefuse(const GatewayArgs& a, int k, std::string_view role, std::string_view expected, std::string_view found,
               KRTstatus& status) {
  std::string text = "argument " + std::to_string(k);
  if (!role.empty()) text += " (" + std::string(role) + ")";
  KRFstatus_add(status, kFacBinding, kError, 2,
                text + " must hold " + std::string(expected) + ", " + std::string(found) + " (" + a.name() + ")");
  return false;
}

bool KRBrefuseArgument(const GatewayArgs& a, int k, std::string_view expected, KRTstatus& status,
                       std::string_view role) {
  // Looks the argument up again by its position, so a missing one is worded as "it is not given"
  // rather than by a class name.
  return KRBrefuse(a, k, role, expected, found_class(a.arg(k)), status);
}

bool KRBisObjectOf(const MxArray* value, std::string_view class_name) {
  if (!KRBisObject(value)) return false;
  // The class's own objects need no question to the host; a subclass's do.
  return KRBgetClassName(value) == class_name || KRBisa(value, class_name);
}

namespace detail {

namespace {
/// The extents of a MATLAB value, "2x3x4".
std::string size_text(const MxArray* value) {
  const mwSize* d = mxGetDimensions(value);
  std::string text;
  for (mwSize i = 0; i < mxGetNumberOfDimensions(value); ++i) text += (i == 0 ? "" : "x") + std::to_string(d[i]);
  return text;
}
}  // namespace

namespace {
/// A numeric argument must be real and full: the readers view plain arrays of real values.
bool real_and_full(const GatewayArgs& a, int k, std::string_view expected, std::string_view role, KRTstatus& status) {
  const MxArray* v = a.arg(k);
  if (mxIsComplex(v)) return KRBrefuse(a, k, role, expected, "it is complex", status);
  if (mxIsSparse(v)) return KRBrefuse(a, k, role, expected, "it is sparse", status);
  return true;
}
}  // namespace

bool given(const GatewayArgs& a, int k, bool accepted, std::string_view expected, std::string_view role,
           KRTstatus& status) {
  // The caller has already judged the class. A wrong class is reported before complex or sparse
  // storage, and emptiness comes last, so an empty double array is refused with "it holds 0".
  if (!accepted) return KRBrefuseArgument(a, k, expected, status, role);
  if (!real_and_full(a, k, expected, role, status)) return false;
  if (argument_count(a.arg(k)) > 0) return true;
  return KRBrefuse(a, k, role, expected, found_count(0), status);
}

bool object_of(const GatewayArgs& a, int k, std::string_view class_name, std::string_view expected,
               std::string_view role, bool one, KRTstatus& status) {
  const MxArray* v = a.arg(k);
  if (!KRBisObjectOf(v, class_name)) return KRBrefuseArgument(a, k, expected, status, role);
  // An empty argument would be read as the default object, which the operation cannot use.
  if (one && argument_count(v) == 0) return KRBrefuse(a, k, role, expected, found_count(0), status);
  return true;
}

bool objects_of(const GatewayArgs& a, int k, std::string_view class_name, std::string_view expected,
                std::string_view role, KRTstatus& status) {
  const MxArray* v = a.arg(k);
  // The empty test precedes the class test, so a plain `[]` passes as no objects. A null pointer
  // is not taken as empty and goes on to `object_of`. With `one` false, an empty array of the
  // class itself would pass there as well.
  return (v != nullptr && argument_count(v) == 0) || object_of(a, k, class_name, expected, role, false, status);
}

template <class T>
bool vector_of(const GatewayArgs& a, int k, PtrArray<T, 1>& value, std::string_view expected, std::string_view role,
               bool empty_taken, KRTstatus& status) {
  const MxArray* v = a.arg(k);
  if (KRBisClass(v, kClassOf<T>) == 0) return KRBrefuseArgument(a, k, expected, status, role);
  if (!real_and_full(a, k, expected, role, status)) return false;
  if (!empty_taken && argument_count(v) == 0) return KRBrefuse(a, k, role, expected, found_count(0), status);
  // Read as one list, the values of a matrix would lose their rows without a word.
  if (!KRBisVector(v)) return KRBrefuse(a, k, role, kHoldsRowOrColumn, "it is of size " + size_text(v), status);
  KRBgetFromBindingPtr<T, 1>(v, " ", 1, 0, value, status);
  return !failed(status);
}
// The template's body is in this source file and the header only declares it, so each element type
// the readers use needs an explicit instantiation here, or the program does not link.
template bool vector_of<double>(const GatewayArgs&, int, PtrArray<double, 1>&, std::string_view, std::string_view,
                                bool, KRTstatus&);
template bool vector_of<std::int32_t>(const GatewayArgs&, int, PtrArray<std::int32_t, 1>&, std::string_view,
                                      std::string_view, bool, KRTstatus&);

bool matrix(const GatewayArgs& a, int k, PtrArray<double, 2>& value, std::string_view expected, std::string_view role,
            bool empty_taken, KRTstatus& status) {
  const MxArray* v = a.arg(k);
  if (!mxIsDouble(v)) return KRBrefuseArgument(a, k, expected, status, role);
  if (!real_and_full(a, k, expected, role, status)) return false;
  if (!empty_taken && argument_count(v) == 0) return KRBrefuse(a, k, role, expected, found_count(0), status);
  // MATLAB reports at least two dimensions for every array, so scalars (1x1), rows and columns
  // pass and only higher ranks are refused, such as 2x3x4. An empty array of higher rank is
  // refused too, even with `empty_taken`.
  if (mxGetNumberOfDimensions(v) > 2) return KRBrefuse(a, k, role, kHoldsTwoDimensions, "it is of size " + size_text(v), status);
  KRBgetFromBindingPtr<double, 2>(v, " ", 1, 0, value, status);
  return !failed(status);
}

bool first_real(const GatewayArgs& a, int k, double& value, KRTstatus& status) {
  KRBgetFromBinding_d0(a.arg(k), " ", 1, 0, value, status);
  return !failed(status);
}

bool first_integer(const GatewayArgs& a, int k, std::int32_t& value, std::string_view expected, std::string_view role,
                   KRTstatus& status) {
  const MxArray* v = a.arg(k);
  // Only a double needs the range test, since an int32 value fits by its type.
  if (mxIsDouble(v)) {
    double first = 0;
    KRBgetFromBinding_d0(v, " ", 1, 0, first, status);
    const double r = std::round(first);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. The test is on the rounded value: 2147483647.4 rounds to 2147483647 and passes, while
    // 2147483647.5 rounds to 2147483648 and is refused.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
      return KRBrefuse(a, k, role, expected, "its first value has no 32-bit integer", status);
  }
  KRBgetFromBinding_i0(v, " ", 1, 0, value, status);
  return !failed(status);
}

bool first_logical(const GatewayArgs& a, int k, bool& value, KRTstatus& status) {
  KRBgetFromBinding_l0(a.arg(k), " ", 1, 0, value, status);
  return !failed(status);
}

bool text(const GatewayArgs& a, int k, char* chars, std::size_t length, std::string_view expected,
          std::string_view role, bool whole, KRTstatus& status) {
  const MxArray* v = a.arg(k);
  if (!mxIsChar(v)) return KRBrefuseArgument(a, k, expected, status, role);
  const auto n = static_cast<std::int64_t>(mxGetNumberOfElements(v));
  // The count is of all characters in the array, not of one row. With `whole`, exactly `length`
  // characters still pass; without it, the length is not tested here.
  if (whole && n > static_cast<std::int64_t>(length)) return KRBrefuse(a, k, role, expected, found_count(n), status);
  // A null `chars` asks for the class check alone: `WholeTextArg` passes null, then sizes its own
  // buffer from the count and reads the text itself.
  if (chars != nullptr) KRBgetFromBinding_c0(v, " ", 1, 0, chars, length, status);
  return !failed(status);
}

bool lines(const GatewayArgs& a, int k, PlainArray<Text256, 1>& value, std::string_view expected,
           std::string_view role, bool others_none, KRTstatus& status) {
  const MxArray* v = a.arg(k);
  if (!mxIsChar(v) && !mxIsCell(v)) {
    // Returning true here leaves `value` as the caller made it, which stands for no lines. With
    // `others_none` even a missing argument is accepted; without it, only an empty value is, and
    // null is refused.
    if (others_none || (v != nullptr && argument_count(v) == 0)) return true;
    return KRBrefuseArgument(a, k, expected, status, role);
  }
  KRBgetFromBindingAlloc_c1(v, " ", 1, 0, value, status);
  return !failed(status);
}

bool open_file(const GatewayArgs& a, int k, KRTfileio& file, std::string_view expected, std::string_view role,
               KRTstatus& status) {
  // Passing `one` as true refuses an empty object array before the read, so the open test below
  // always concerns an element the caller passed.
  if (!object_of(a, k, KRTfileio::class_name, expected, role, true, status)) return false;
  KRBgetObjectFromBinding(a.arg(k), file, status);
  if (failed(status)) return false;
  // `KRBrefuse` returns false, so the `||` gives true for an open file and otherwise adds the
  // refusal and gives false.
  return KRFfile_is_open(file) || KRBrefuse(a, k, role, expected, "its file is not open", status);
}

}  // namespace detail

}  // namespace vx
