// The readers of operation arguments: one per kind of value, and the flow that runs them.
//
// A reader reads operation argument `arg` (1-based) into `value`. It carries the argument's role in
// the operation and what the argument must hold (`holds`), and gives both to the help as `docs`, so
// that what a row reads and what its help says are one text. `read` refuses what the module routine
// could not use, in one form ("argument 3 (n) must hold an integer, it is of class char
// (KRTdataset_2d_rebunch_x)"), and returns false; no parameter ever reaches a routine undefined.
// `release` gives back what the value owns. A row lists its readers; the flow checks the argument
// count, reads the template first and the others in order, stops at the first refusal, and only then
// runs the operation: a refused argument is the call's one message.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "gateways/frame.hpp"
#include "gateways/meanings.hpp"
#include "kernels/regroup.hpp"

namespace vx {

// ---------------------------------------------------------------------------------------------
// Refusals in the one form

/// What a refused argument is: "it is of class char", "it is not given".
std::string found_class(const MxArray* value);
/// How many values a refused argument holds: "it holds 1".
std::string found_count(std::int64_t n);
/// Adds the refusal of operation argument k: "argument K (role) must hold WHAT, FOUND (operation)";
/// always false.
bool KRBrefuse(const GatewayArgs& a, int k, std::string_view role, std::string_view expected, std::string_view found,
               KRTstatus& status);
/// Refuses operation argument k for its class; always false.
bool KRBrefuseArgument(const GatewayArgs& a, int k, std::string_view expected, KRTstatus& status,
                       std::string_view role);

/// Whether the value is an object of the class or of a MATLAB subclass of it: structs and objects of
/// other classes are not, since fields are read by name and classes share names ("signal", "x").
bool KRBisObjectOf(const MxArray* value, std::string_view class_name);

// What the readers' arguments must hold, in the words of their refusals and of the help.
inline constexpr std::string_view kTemplateRole = "template";
inline constexpr std::string_view kHoldsRealValues = " real values";
inline constexpr std::string_view kHoldsIntegerValues = " int32 values";
inline constexpr std::string_view kAtLeast = "at least ";
inline constexpr std::string_view kHoldsRowOrColumn = "a row or a column";
inline constexpr std::string_view kHoldsTwoDimensions = "an array of two dimensions";
inline constexpr std::string_view kHoldsOpenFile = "an object of class KRTfileio holding an open file";
inline constexpr std::string_view kNotUsed = "not used";
inline constexpr std::string_view kAnything = "anything";

namespace detail {
template <std::size_t N>
inline constexpr std::string_view kDigit = std::string_view("0123456789").substr(N, 1);
template <class T, std::size_t N>
inline constexpr std::string_view kAtLeastValues =
    kJoined<kAtLeast, kDigit<N>, std::is_same_v<T, double> ? kHoldsRealValues : kHoldsIntegerValues>;
template <class T>
inline constexpr std::string_view kClassOf = std::is_same_v<T, double> ? "double" : "int32";

/// The argument holds at least one value, of an accepted class.
bool given(const GatewayArgs& a, int k, bool accepted, std::string_view expected, std::string_view role,
           KRTstatus& status);
/// The argument is an object of the class (or of a subclass); with `one`, it holds at least one.
bool object_of(const GatewayArgs& a, int k, std::string_view class_name, std::string_view expected,
               std::string_view role, bool one, KRTstatus& status);
/// The argument is objects of the class, or an empty value of any class (no objects).
bool objects_of(const GatewayArgs& a, int k, std::string_view class_name, std::string_view expected,
                std::string_view role, KRTstatus& status);
/// A double or int32 row or column (an empty one included) viewed in place.
template <class T>
bool vector_of(const GatewayArgs& a, int k, PtrArray<T, 1>& value, std::string_view expected, std::string_view role,
               bool empty_taken, KRTstatus& status);
/// A double array of rank 2 viewed in place.
bool matrix(const GatewayArgs& a, int k, PtrArray<double, 2>& value, std::string_view expected, std::string_view role,
            bool empty_taken, KRTstatus& status);
/// The first value of the argument, which `given` accepted.
bool first_real(const GatewayArgs& a, int k, double& value, KRTstatus& status);
bool first_integer(const GatewayArgs& a, int k, std::int32_t& value, std::string_view expected, std::string_view role,
                   KRTstatus& status);
bool first_logical(const GatewayArgs& a, int k, bool& value, KRTstatus& status);
/// A character array into `length` characters (cut), or with `whole` refused when longer.
bool text(const GatewayArgs& a, int k, char* chars, std::size_t length, std::string_view expected,
          std::string_view role, bool whole, KRTstatus& status);
/// Lines of text: a character matrix (one per row) or a cell array of texts.
bool lines(const GatewayArgs& a, int k, PlainArray<Text256, 1>& value, std::string_view expected,
           std::string_view role, bool others_none, KRTstatus& status);
/// The file object holds an open file.
bool open_file(const GatewayArgs& a, int k, KRTfileio& file, std::string_view expected, std::string_view role,
               KRTstatus& status);
}  // namespace detail

/// A vector reader's values as the contiguous views some routines take (the readers' vectors are
/// contiguous).
template <class T>
std::span<const T> span_of(Vec<const T> v) {
  return {v.data(), static_cast<std::size_t>(v.size())};
}
template <class T>
Grid<const T, 1> grid_of(Vec<const T> v) {
  return Grid<const T, 1>(v.data(), {v.size()});
}

/// What every reader of one argument has: its position, its role, what it must hold, and so its
/// line of the help; and nothing to give back, unless the reader says otherwise.
template <int K, OperationName Role, const std::string_view& Holds, const std::string_view& Means = means::kNone>
struct Argument {
  static constexpr int arg = K;
  static constexpr std::string_view holds = Holds;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), Holds, Means}};
  void release(KRTstatus&) {}
};

// ---------------------------------------------------------------------------------------------
// Objects

/// The template: the class of what goes back, an object of class C or of a subclass (it may hold no
/// element, as only its class counts). The flow reads it before every other argument.
template <Record C, int K = 1>
struct TemplateArg : Argument<K, "template", kAnObjectOf<C>> {
  static constexpr bool is_template = true;
  const MxArray* value = nullptr;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    value = a.arg(K);
    return detail::object_of(a, K, C::class_name, kAnObjectOf<C>, kTemplateRole, false, status);
  }
};

/// One object of class C: element 1 of an argument that holds one or more (without `One`, the
/// class's defaults when it holds none).
template <Record C, int K, OperationName Role, const std::string_view& Holds = kAnObjectOf<C>, bool One = true>
struct ObjectArg : Argument<K, Role, Holds> {
  C value{};
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (!detail::object_of(a, K, C::class_name, Holds, Role.view(), One, status)) return false;
    KRBgetObjectFromBinding(a.arg(K), value, status);
    return !failed(status);
  }
  void release(KRTstatus& status) { KRFdestroy(value, status); }
};

/// The template that is also the object the operation works on: an object of class C or of a
/// subclass, element 1 read when it holds one (the class's defaults when it holds none; with `One`,
/// it must hold one).
template <Record C, int K, OperationName Role, bool One = false>
struct TemplateObjectArg : ObjectArg<C, K, Role, kAnObjectOf<C>, One> {
  static constexpr bool is_template = true;
};

/// Objects of class C whose fields are read only when the operation asks: the operations of two
/// operands compare the counts first, so that a call refused for its counts reads no object.
template <Record C>
struct Unread {
  const MxArray* given = nullptr;
  [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(argument_count(given)); }
  /// Every object, read into `objects`; false after a failed read.
  bool read(std::vector<C>& objects, KRTstatus& status) const {
    objects = std::vector<C>(size());
    if (!objects.empty()) KRBgetArrayFromBinding<C>(given, objects, status);
    return !failed(status);
  }
};

/// Every object of an argument of class C; an empty value of any class holds none.
template <Record C, int K, OperationName Role, const std::string_view& Holds = kObjectsOf<C>>
struct ObjectsArg : Argument<K, Role, Holds> {
  std::vector<C> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    return detail::objects_of(a, K, C::class_name, Holds, Role.view(), status) &&
           Unread<C>{a.arg(K)}.read(value, status);
  }
  void release(KRTstatus& status) { KRFdestroy_array<C>(value, status); }
};

/// A file object holding an open NeXus file; one that holds none (closed, default, made by hand) is
/// refused here, once, rather than by every item the operation would read or write.
template <int K, OperationName Role>
struct OpenFileArg : Argument<K, Role, kHoldsOpenFile> {
  KRTfileio value{};
  bool read(const GatewayArgs& a, KRTstatus& status) {
    return detail::open_file(a, K, value, kHoldsOpenFile, Role.view(), status);
  }
};

// ---------------------------------------------------------------------------------------------
// Numbers

/// A real number: the first value of a double array (NaN included).
template <int K, OperationName Role>
struct RealArg : Argument<K, Role, kHoldsReal> {
  double value = std::numeric_limits<double>::quiet_NaN();
  bool read(const GatewayArgs& a, KRTstatus& status) {
    return detail::given(a, K, mxIsDouble(a.arg(K)), kHoldsReal, Role.view(), status) && detail::first_real(a, K, value, status);
  }
};

/// A whole number: the first value of an int32 array, or of a double array taken to the nearest
/// integer (halves away from zero), which must have a 32-bit one.
template <int K, OperationName Role, const std::string_view& Holds = kHoldsInteger>
struct IntegerArg : Argument<K, Role, Holds, means::kInteger> {
  std::int32_t value = 0;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    return detail::given(a, K, mxIsDouble(a.arg(K)) || mxIsInt32(a.arg(K)), Holds, Role.view(), status) &&
           detail::first_integer(a, K, value, Holds, Role.view(), status);
  }
};

/// A switch: one logical value. Several are refused: which of them was meant is not known.
template <int K, OperationName Role>
struct LogicalArg : Argument<K, Role, kHoldsLogical> {
  bool value = false;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (!detail::given(a, K, mxIsLogical(a.arg(K)), kHoldsLogical, Role.view(), status)) return false;
    if (argument_count(a.arg(K)) > 1) return KRBrefuse(a, K, Role.view(), kHoldsLogical, found_count(argument_count(a.arg(K))), status);
    return detail::first_logical(a, K, value, status);
  }
};

/// The first N values of a double (T = double) or int32 array, which must hold at least N; an array
/// of another class is refused, not converted.
template <class T, std::size_t N, int K, OperationName Role>
struct LeadingArg : Argument<K, Role, detail::kAtLeastValues<T, N>> {
  static_assert(N < 10, "one digit in the refusal");
  std::array<T, N> value{};
  bool read(const GatewayArgs& a, KRTstatus& status) {
    const MxArray* v = a.arg(K);
    if (!detail::given(a, K, KRBisClass(v, detail::kClassOf<T>) != 0, detail::kAtLeastValues<T, N>, Role.view(), status)) return false;
    if (argument_count(v) < static_cast<std::int32_t>(N))
      return KRBrefuse(a, K, Role.view(), detail::kAtLeastValues<T, N>, found_count(argument_count(v)), status);
    KRBgetFromBinding<T, 1>(v, " ", 1, 0, Grid<T, 1>(value.data(), {static_cast<Index>(N)}), status);
    return !failed(status);
  }
};

/// A list of reals: a double row or column, viewed in place; an empty one is refused unless the
/// operation takes it (a switch that is off never reads its range).
template <int K, OperationName Role, bool EmptyTaken = false, const std::string_view& Holds = kHoldsRealArray>
struct VectorArg : Argument<K, Role, Holds> {
  PtrArray<double, 1> values;
  Vec<const double> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (!detail::vector_of(a, K, values, Holds, Role.view(), EmptyTaken, status)) return false;
    value = values.vec();
    return true;
  }
};

/// Reals by rows and columns: a double array of rank 2, viewed in place.
template <int K, OperationName Role, bool EmptyTaken = false>
struct MatrixArg : Argument<K, Role, kHoldsRealArray> {
  PtrArray<double, 2> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    return detail::matrix(a, K, value, kHoldsRealArray, Role.view(), EmptyTaken, status);
  }
};

/// A list of whole numbers: an int32 row or column, viewed in place; numbers of another class (a
/// double list, MATLAB's default) are refused rather than read as none.
template <int K, OperationName Role, bool EmptyTaken = true>
struct IntegerListArg : Argument<K, Role, kHoldsIntegerList> {
  PtrArray<std::int32_t, 1> values;
  Vec<const std::int32_t> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (!detail::vector_of(a, K, values, kHoldsIntegerList, Role.view(), EmptyTaken, status)) return false;
    value = values.vec();
    return true;
  }
};

/// The three regrouping parameters (low limit, step, high limit): the first three of a double row
/// or column; a shorter one (an empty one too) is refused in the regroup kernel's words.
template <int K, OperationName Role>
struct RegroupArg : Argument<K, Role, kHoldsRealArray> {
  PtrArray<double, 1> values;
  std::span<const double> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    double low = 0, step = 0, high = 0;
    if (!detail::vector_of(a, K, values, kHoldsRealArray, Role.view(), true, status) ||
        !regroup_params(values.flat(), low, step, high, status))
      return false;
    value = values.flat();
    return true;
  }
};

/// N numbers from arguments K, K+1, ... that the module routine takes and never uses: the first
/// value of a real double array, 0 for anything else; never refused.
template <int K, std::size_t N = 1>
struct UnusedArg {
  static constexpr int arg = K + static_cast<int>(N) - 1;
  static constexpr std::array docs = [] {
    std::array<ArgumentDoc, N> d{};
    for (std::size_t i = 0; i < N; ++i) d[i] = ArgumentDoc{K + static_cast<int>(i), kNotUsed, kAnything};
    return d;
  }();
  std::conditional_t<N == 1, double, std::array<double, N>> value{};
  bool read(const GatewayArgs& a, KRTstatus& status) {
    for (std::size_t i = 0; i < N; ++i) {
      double* slot = nullptr;
      if constexpr (N == 1)
        slot = &value;
      else
        slot = &value[i];
      const MxArray* v = a.arg(K + static_cast<int>(i));
      if (mxIsDouble(v) && !mxIsComplex(v) && !mxIsSparse(v) && argument_count(v) > 0)
        KRBgetFromBinding_d0(v, " ", 1, 0, *slot, status);
    }
    return !failed(status);
  }
  void release(KRTstatus&) {}
};

// ---------------------------------------------------------------------------------------------
// Texts

/// A text: a character array, cut to N characters (a label, a unit code).
template <int K, OperationName Role, std::size_t N = Text256::length>
struct TextArg : Argument<K, Role, kHoldsText> {
  FixedText<N> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    return detail::text(a, K, value.data(), N, kHoldsText, Role.view(), false, status);
  }
};

/// A name: a character array of at most 256 characters; a longer one is refused, not cut, since its
/// first 256 characters may name another file or item. With `EmptyIsBlank`, an empty value of any
/// class is a blank name (a file not asked for).
template <int K, OperationName Role, bool EmptyIsBlank = false>
struct NameArg : Argument<K, Role, kHoldsName> {
  Text256 value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    const MxArray* v = a.arg(K);
    if (EmptyIsBlank && v != nullptr && !mxIsChar(v) && argument_count(v) == 0) return true;
    return detail::text(a, K, value.data(), Text256::length, kHoldsName, Role.view(), true, status);
  }
};

/// A text of any length, read whole: the routine decides what is too long.
template <int K, OperationName Role>
struct WholeTextArg : Argument<K, Role, kHoldsText> {
  std::string value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (!detail::text(a, K, nullptr, 0, kHoldsText, Role.view(), false, status)) return false;
    value.assign(static_cast<std::size_t>(argument_count(a.arg(K))), ' ');
    KRBgetFromBinding_c0(a.arg(K), " ", 1, 0, value.data(), value.size(), status);
    return !failed(status);
  }
};

/// The entry name of an object in a file: a character array (its first 256 characters); any other
/// value is a blank name, which the file routine replaces by the class's default entry. Never refused.
template <int K, OperationName Role>
struct EntryArg : Argument<K, Role, kHoldsText, means::kEntryName> {
  Text256 value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (mxIsChar(a.arg(K))) KRBgetFromBinding_c0(a.arg(K), " ", 1, 0, value, status);
    return !failed(status);
  }
};

/// Lines of text: a character matrix, one line per row, or a cell array of texts; an empty value of
/// any class is none, and with `OthersNone` so is a value of any other class (an axis's caption).
inline constexpr std::string_view kAnyOtherNoLines = " (anything else: no lines)";
template <bool OthersNone>
inline constexpr std::string_view kHoldsLinesOr = OthersNone ? kJoined<kHoldsLines, kAnyOtherNoLines> : kHoldsLines;
template <int K, OperationName Role, bool OthersNone = false>
struct LinesArg : Argument<K, Role, kHoldsLinesOr<OthersNone>> {
  PlainArray<Text256, 1> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    return detail::lines(a, K, value, kHoldsLinesOr<OthersNone>, Role.view(), OthersNone, status);
  }
  void release(KRTstatus& status) { free_plain_array(value, status); }
};

// ---------------------------------------------------------------------------------------------
// Arguments of two kinds, and arguments that may be left out

/// Where a rebin goes: the boundaries a descriptor gives, or those of a reference object.
template <Record C>
struct RebinTo {
  std::optional<Vec<const double>> descriptor;
  const C* reference = nullptr;
};
/// A double array is a descriptor; anything else must be a reference object of class C, which
/// `Usable` may refuse further (its refusal in the one form, or true).
template <Record C, int K, OperationName Role, auto Usable = nullptr>
struct RebinTargetArg : Argument<K, Role, kJoined<kHoldsRealArray, kOr, kAnObjectOf<C>>> {
  PtrArray<double, 1> descriptor;
  C reference{};
  RebinTo<C> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (mxIsDouble(a.arg(K))) {
      if (!detail::vector_of(a, K, descriptor, kJoined<kHoldsRealArray, kOr, kAnObjectOf<C>>, Role.view(), false, status)) return false;
      value.descriptor = Vec<const double>(descriptor.vec());
      return true;
    }
    if (!detail::object_of(a, K, C::class_name, kJoined<kHoldsRealArray, kOr, kAnObjectOf<C>>, Role.view(), true, status)) return false;
    KRBgetObjectFromBinding(a.arg(K), reference, status);
    if (failed(status)) return false;
    if constexpr (Usable != nullptr)
      if (!Usable(a, K, Role.view(), reference, status)) return false;
    value.reference = &reference;
    return true;
  }
  void release(KRTstatus& status) { KRFdestroy(reference, status); }
};

/// Every object of an argument of class C, whose fields the operation reads (an empty value of any
/// class holds none).
template <Record C, int K, OperationName Role>
struct UnreadObjectsArg : Argument<K, Role, kObjectsOf<C>> {
  Unread<C> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    value.given = a.arg(K);
    return detail::objects_of(a, K, C::class_name, kObjectsOf<C>, Role.view(), status);
  }
};

/// An operand of a two-operand operation: numbers (a double row or column, one per object of the
/// other operand) or objects of class C, whose fields the operation reads. An empty value of any
/// class is no objects.
template <Record C>
struct Operand {
  bool numbers = false;
  PtrArray<double, 1> values;
  Unread<C> objects;
};
template <Record C, int K, OperationName Role>
struct OperandArg : Argument<K, Role, kJoined<kObjectsOf<C>, kOr, kRealNumbers>> {
  Operand<C> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (mxIsDouble(a.arg(K))) {
      value.numbers = true;
      return detail::vector_of(a, K, value.values, kJoined<kObjectsOf<C>, kOr, kRealNumbers>, Role.view(), true, status);
    }
    value.objects.given = a.arg(K);
    return detail::objects_of(a, K, C::class_name, kJoined<kObjectsOf<C>, kOr, kRealNumbers>, Role.view(), status);
  }
};

/// One object of class C, or a plain array of reals of rank R (rank 1: a row or a column).
template <Record C, int R>
struct PlainOrObject {
  bool plain = false;
  PtrArray<double, R> array;
  C object{};
};
template <Record C, int R, int K, OperationName Role>
struct PlainOrObjectArg : Argument<K, Role, kJoined<kAnObjectOf<C>, kOr, kHoldsRealArray>> {
  PlainOrObject<C, R> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (mxIsDouble(a.arg(K))) {
      value.plain = true;
      if constexpr (R == 1)
        return detail::vector_of(a, K, value.array, kJoined<kAnObjectOf<C>, kOr, kHoldsRealArray>, Role.view(), false, status);
      else
        return detail::matrix(a, K, value.array, kJoined<kAnObjectOf<C>, kOr, kHoldsRealArray>, Role.view(), false, status);
    }
    if (!detail::object_of(a, K, C::class_name, kJoined<kAnObjectOf<C>, kOr, kHoldsRealArray>, Role.view(), true, status)) return false;
    KRBgetObjectFromBinding(a.arg(K), value.object, status);
    return !failed(status);
  }
  void release(KRTstatus& status) { KRFdestroy(value.object, status); }
};

/// One object of class C, or every object of an argument of class E.
template <Record C, Record E>
struct ObjectOrObjects {
  bool many = false;
  C object{};
  std::vector<E> objects;
};
template <Record C, Record E, int K, OperationName Role>
struct ObjectOrObjectsArg : Argument<K, Role, kJoined<kAnObjectOf<C>, kOr, kObjectsOf<E>>> {
  ObjectOrObjects<C, E> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (KRBisObjectOf(a.arg(K), E::class_name)) {
      value.many = true;
      return Unread<E>{a.arg(K)}.read(value.objects, status);
    }
    if (!detail::object_of(a, K, C::class_name, kJoined<kAnObjectOf<C>, kOr, kObjectsOf<E>>, Role.view(), true, status)) return false;
    KRBgetObjectFromBinding(a.arg(K), value.object, status);
    return !failed(status);
  }
  void release(KRTstatus& status) {
    KRFdestroy(value.object, status);
    KRFdestroy_array<E>(value.objects, status);
  }
};

/// A reader whose arguments' help also says what their values mean.
template <class Reader, const std::string_view& Means>
struct Meaning : Reader {
  static constexpr auto docs = [] {
    auto d = Reader::docs;
    for (ArgumentDoc& a : d) a.means = Means;
    return d;
  }();
};

/// An argument that may be left out: read only when it was passed (with `WhenLast`, only when it is
/// the last argument passed), its value then given.
template <class Reader, bool WhenLast = false>
struct Optional {
  static constexpr int arg = Reader::arg;
  static constexpr bool optional = true;
  static constexpr std::string_view holds = kJoined<Reader::holds, kOptional>;
  static constexpr std::array docs{ArgumentDoc{Reader::arg, Reader::docs[0].role, holds, Reader::docs[0].means}};
  Reader reader;
  std::optional<std::remove_cvref_t<decltype(std::declval<Reader&>().value)>> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (a.arg(arg) == nullptr || (WhenLast && a.nrhs != arg)) return true;
    if (!reader.read(a, status)) return false;
    value = reader.value;
    return true;
  }
  void release(KRTstatus& status) { reader.release(status); }
};

// ---------------------------------------------------------------------------------------------
// The flow

namespace detail {
template <class R>
constexpr bool is_template() {
  if constexpr (requires { R::is_template; })
    return R::is_template;
  else
    return false;
}
template <class R>
constexpr int required_arg() {
  if constexpr (requires { R::optional; })
    return 0;
  else
    return R::arg;
}
}  // namespace detail

/// How many arguments a row's readers need: the last position of a reader that may not be left out.
template <class... Readers>
inline constexpr int kNeeded = std::max({0, detail::required_arg<Readers>()...});

/// The readers of one call: the template first, then the others in order; the first refusal stops
/// the reading, and the operation then does not run.
template <class... Readers>
struct Arguments {
  /// What the help says of them.
  static constexpr const auto& docs = kArgumentDocs<Readers::docs...>;
  /// How many arguments a call must pass.
  static constexpr int needed = kNeeded<Readers...>;
  std::tuple<Readers...> readers;

  bool read(const GatewayArgs& a, KRTstatus& status) {
    bool ok = true;
    std::apply([&](auto&... r) { ((ok = ok && (!detail::is_template<std::decay_t<decltype(r)>>() || r.read(a, status))), ...); },
               readers);
    std::apply([&](auto&... r) { ((ok = ok && (detail::is_template<std::decay_t<decltype(r)>>() || r.read(a, status))), ...); },
               readers);
    return ok && !failed(status);
  }
  template <class F>
  void apply(F&& f) {
    std::apply([&](auto&... r) { f(r.value...); }, readers);
  }
  void release(KRTstatus& status) {
    std::apply([&](auto&... r) { (r.release(status), ...); }, readers);
  }
};

/// op(arguments...): the call is refused before anything is read when it has fewer arguments than
/// the readers need; then the readers, and the body with their values only when every one read.
template <auto Body, class... Readers>
void gateway_reading(const GatewayArgs& a, KRTstatus& status) {
  using In = Arguments<Readers...>;
  if (!KRBcheckArguments(a, In::needed, status)) return;
  In in;
  if (in.read(a, status)) in.apply([&](auto&... v) { Body(a, v..., status); });
  in.release(status);
}

/// The row of an operation of class C whose arguments its readers read and document: its help lists
/// what the readers read, in their words.
template <Record C, OperationName Name, auto Body, class... Readers>
constexpr GatewayRow reading() {
  return row<C, Name, gateway_reading<Body, Readers...>, Arguments<Readers...>::docs>();
}

}  // namespace vx
