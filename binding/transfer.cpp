#include "binding/transfer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "core/kinds.hpp"
#include "core/memory.hpp"

namespace vx {

namespace {

constexpr std::string_view kArrayMissing = "array field missing";
constexpr std::string_view kShapeMismatch = "matlab/plain array shape mismatch for ";
constexpr std::string_view kZeroSize = "sendToBinding: zero size field";

void info(KRTstatus& status, std::string_view text) { KRFstatus_add(status, kFacBinding, kInformation, 2, text); }
void error(KRTstatus& status, std::string_view text) { KRFstatus_add(status, kFacBinding, kError, 2, text); }

std::string cat(std::string_view a, std::string_view b, std::string_view c = {}, std::string_view d = {}) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size() + d.size());
  s.append(a).append(b).append(c).append(d);
  return s;
}

bool is_blank(std::string_view name) { return trimmed_length(name) == 0; }

/// The location of a gateway's own argument: the value itself, no field or cell of it.
bool is_argument(std::string_view name, std::int64_t element, std::int64_t cell) {
  return is_blank(name) && element == 1 && cell == 0;
}

// Host tests the thin wrappers do not offer yet.
bool full_real(const MxArray* a) { return krIsSparse(a) == 0 && krIsComplex(a) == 0; }
int number_of_fields(const MxArray* a) { return krGetNumberOfFields(a); }

bool element_in_range(const MxArray* a, std::int64_t element) {
  return element >= 1 && element <= krGetNumberOfElements(a);
}

/// Elements a read may take from the array: none when the host gives no data.
std::int64_t readable_elements(const MxArray* a) { return krGetData(a) != nullptr ? krGetNumberOfElements(a) : 0; }

std::vector<std::int64_t> dimensions_of(const MxArray* a) {
  std::vector<std::int64_t> d(static_cast<std::size_t>(krGetNumberOfDimensions(a)), 0);
  krGetDimensions(a, d, static_cast<int>(d.size()));
  return d;
}

#if defined(VX_HOST_OCTAVE)
constexpr bool kPropertyReadIsPrivate = false;
#else
constexpr bool kPropertyReadIsPrivate = true;
#endif

/// The value at a location; released on leaving when the lookup made it afresh (a property or cell
/// copy), so that reading many fields does not pile up copies until the end of the call.
class Item {
 public:
  Item(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell, KRTstatus& status)
      : item_(KRBgetFromParent(parent, name, 0, element, cell, status)),
        copy_(item_ != nullptr && KRBgetGivesCopy(parent, name, cell)) {}
  ~Item() {
    if (copy_) krDestroyArray(item_);
  }
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  [[nodiscard]] MxArray* get() const { return item_; }
  explicit operator bool() const { return item_ != nullptr; }
  /// A private copy of the value: the lookup's own fresh copy when it made one (taken over, not
  /// released), else a duplicate. Octave's property read shares the object's data, so that a
  /// write into it would change the caller's object: there it is duplicated as well.
  MxArray* take_private_copy() {
    if (!copy_ || !kPropertyReadIsPrivate) return krDuplicateArray(item_);
    copy_ = false;
    return item_;
  }

 private:
  MxArray* item_;
  bool copy_;
};

// Scalars

struct ScalarKind {
  FieldClass words;  // of the messages: prefix, the name as passed, then the rest; the routine
  bool (*takes)(const MxArray*);
};
constexpr ScalarKind kText{{"Character field '", "char", "KRBgetFromBinding_c0"},
                           [](const MxArray* a) { return krIsChar(a) != 0; }};
constexpr ScalarKind kLogical{{"Logical field '", "logical", "KRBgetFromBinding_l0"},
                              [](const MxArray* a) { return krIsLogical(a) != 0; }};
constexpr ScalarKind kReal{{"Real*8 field '", "double", "KRBgetFromBinding_d0"},
                           [](const MxArray* a) { return krIsDouble(a) != 0; }};
// An integer is also read from a double, to the nearest integer.
constexpr ScalarKind kInteger{{"Integer*4 field '", "double or int32", "KRBgetFromBinding_i0"},
                              [](const MxArray* a) { return krIsDouble(a) != 0 || krIsInt32(a) != 0; }};

void scalar_missing(const MxArray* parent, const ScalarKind& kind, std::string_view name, KRTstatus& status) {
  if (KRBisRecord(parent)) info(status, cat(kind.words.prefix, name, "' missing"));
}

void scalar_refused(const ScalarKind& kind, std::string_view name, std::string_view why, KRTstatus& status) {
  error(status, cat(kind.words.prefix, name, why, cat(" (", kind.words.routine, ")")));
}

/// The item when it is of a class the kind takes; else null, the item refused as
/// KRBrefuseFieldValue says.
const MxArray* scalar_of_kind(const MxArray* parent, const Item& item, const ScalarKind& kind, std::string_view name,
                              KRTstatus& status) {
  if (kind.takes(item.get())) return item.get();
  KRBrefuseFieldValue(parent, item.get(), kind.words, name, status);
  return nullptr;
}

/// A numeric item whose first element may be read: full, real and not empty.
bool first_element_readable(const MxArray* item, const ScalarKind& kind, std::string_view name, KRTstatus& status) {
  if (!full_real(item)) {
    scalar_refused(kind, name, "' is not real", status);
    return false;
  }
  if (readable_elements(item) == 0) {
    scalar_refused(kind, name, "' is empty", status);
    return false;
  }
  return true;
}

// Arrays

template <class T>
constexpr std::string_view class_of() {
  return array_element<T>.matlab_class;
}

template <class T, int R>
std::string routine_of(std::string_view generic) {
  return std::string(generic) + '_' + array_element<T>.letter + std::to_string(R);
}

/// Steps every array read shares: an item at the location, of the member's class, holding real
/// numbers. False when the read ends here.
template <class T, int R>
bool array_item_accepted(const MxArray* parent, const Item& item, std::string_view name, std::string_view routine,
                         KRTstatus& status) {
  if (!item) {
    if (KRBisRecord(parent)) info(status, kArrayMissing);
    return false;
  }
  if (!KRBisClass(item.get(), class_of<T>())) {
    const std::string routine_name = routine_of<T, R>(routine);
    KRBrefuseFieldValue(parent, item.get(),
                        {std::is_same_v<T, double> ? kReal.words.prefix : kInteger.words.prefix, class_of<T>(),
                         routine_name},
                        name, status);
    return false;
  }
  if (!full_real(item.get())) {
    // Sparse or complex: the library reads full real arrays only.
    error(status, cat("matlab/plain array sparse or complex for ", is_blank(name) ? "value" : trim_right(name),
                      cat(" (", routine_of<T, R>(routine), ")")));
    return false;
  }
  return true;
}

/// The field's extents as the host's 32-bit list; false when a MATLAB extent does not fit.
template <int R>
bool to_extents(const std::array<std::int64_t, R>& from, std::array<std::int32_t, R>& to) {
  for (int d = 0; d < R; ++d) {
    const std::int64_t e = from[static_cast<std::size_t>(d)];
    if (e < 0 || e > std::numeric_limits<std::int32_t>::max()) return false;
    to[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(e);
  }
  return true;
}

template <int R>
std::int64_t count_of(const std::array<std::int32_t, R>& ext) {
  std::int64_t n = 1;
  for (std::int32_t e : ext) n *= e;
  return n;
}

// Lists of texts

/// Fills the list from a cell array (cell i into element i) or a char matrix (row i into element
/// i). `size_to` sizes the list for the number of texts found and gives the elements to fill.
template <std::size_t N, class SizeTo>
void read_text_list(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                    SizeTo size_to, std::string_view routine, KRTstatus& status) {
  if (parent == nullptr) return;
  const Item item(parent, name, element, cell, status);
  if (!item) {
    if (KRBisRecord(parent)) info(status, kArrayMissing);
    return;
  }
  const MxArray* a = item.get();
  if (krIsCell(a) != 0) {
    const std::span<FixedText<N>> list = size_to(krGetNumberOfElements(a));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const MxArray* text = krGetCell(a, static_cast<std::int64_t>(i) + 1);
      KRBgetFromBinding_c0(text, "", 1, 0, list[i].data(), N, status);
    }
    return;
  }
  if (KRBisClass(a, "char") == 0)
    return KRBrefuseFieldValue(parent, a, {kText.words.prefix, "char or cell", routine}, name, status);
  const std::vector<std::int64_t> d = dimensions_of(a);
  const std::int64_t rows = d.empty() ? 0 : d.front();
  const std::span<FixedText<N>> list = size_to(rows);
  for (FixedText<N>& t : list) t = FixedText<N>();
  const std::int64_t n = readable_elements(a);
  if (n == 0 || list.empty()) return;
  std::vector<std::int16_t> codes(static_cast<std::size_t>(n));
  const auto* chars = static_cast<const mxChar*>(krGetData(a));
  krCopyPtrToInteger2(&chars, codes.data(), n);
  // Character k lies in row k mod M, column k div M (0-based); pages of a char array of more than two
  // dimensions continue the columns. Columns beyond the text length are dropped.
  for (std::int64_t k = 0; k < n; ++k) {
    const auto row = static_cast<std::size_t>(k % rows);
    const auto col = static_cast<std::size_t>(k / rows);
    if (row < list.size() && col < N) list[row][col] = static_cast<char>(codes[static_cast<std::size_t>(k)] & 0xff);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Locations

MxArray* KRBgetFromParent(const MxArray* parent, std::string_view name, int field_number, std::int64_t element,
                          std::int64_t cell, KRTstatus& /*status*/) {
  if (parent == nullptr) return nullptr;
  auto* self = const_cast<MxArray*>(parent);  // a gateway reads its argument itself; it is never written
  if (KRBisRecord(parent)) {
    if (!is_blank(name)) return KRBgetField(parent, element, name);
    if (field_number > 0) {
      // Properties have no numbers; struct fields are tested against the struct first.
      if (krIsStruct(parent) == 0 || !element_in_range(parent, element) || field_number > number_of_fields(parent))
        return nullptr;
      return krGetFieldByNumber(parent, element, field_number);
    }
    return self;
  }
  if (krIsCell(parent) != 0) {
    if (cell == 0 && is_blank(name)) return self;  // a gateway's own argument: a list of texts
    if (cell < 1 || cell > krGetNumberOfElements(parent)) return nullptr;
    const MxArray* content = krGetCell(parent, cell);
    return content != nullptr ? krDuplicateArray(content) : nullptr;
  }
  return self;
}

bool KRBgetGivesCopy(const MxArray* parent, std::string_view name, std::int64_t cell) {
  if (parent == nullptr) return false;
  if (krIsCell(parent) != 0) return !(cell == 0 && is_blank(name));  // cell 0: the cell array itself
  return KRBisObject(parent) && !is_blank(name);
}

void KRBputIntoBinding(MxArray*& parent_slot, std::string_view name, int field_number, std::int64_t element,
                       std::int64_t cell, MxArray* value, KRTstatus& status) {
  if (parent_slot == nullptr) {
    parent_slot = value;
    return;
  }
  MxArray* parent = parent_slot;
  if (KRBisRecord(parent)) {
    if (value == nullptr) return;
    // A struct field takes the value itself; a property takes a copy and the value stays the
    // caller's (the host reclaims it at the end of the call).
    if (!is_blank(name)) {
      if (!KRBsetField(parent, element, name, value) && KRBisObject(parent))
        KRFstatus_add(status, kFacBinding, kError, 2,
                      "MATLAB object of class " + KRBgetClassName(parent) + " has no field '" + std::string(name) +
                          "' (KRBputIntoBinding)");
      return;
    }
    if (field_number > 0 && krIsStruct(parent) != 0 && element_in_range(parent, element) &&
        field_number <= number_of_fields(parent))
      krSetFieldByNumber(parent, element, field_number, value);
    return;
  }
  if (krIsCell(parent) != 0) {
    // Stores go by element index; the cell index serves reading only.
    if (value != nullptr && element_in_range(parent, element)) krSetCell(parent, element, value);
    return;
  }
  if (is_blank(name) && field_number == 0 && element == 1 && cell == 0) parent_slot = value;
}

bool KRBisVector(const MxArray* array) {
  if (array == nullptr || krGetNumberOfDimensions(array) != 2) return false;
  const std::vector<std::int64_t> d = dimensions_of(array);
  return d[0] <= 1 || d[1] <= 1;
}

std::int64_t KRBnumberOfElements(const MxArray* array, KRTstatus& /*status*/) {
  return array != nullptr ? krGetNumberOfElements(array) : 0;
}

void KRBrefuseFieldValue(const MxArray* parent, const MxArray* value, const FieldClass& field, std::string_view name,
                         KRTstatus& status) {
  if (value == nullptr || value == parent || krGetNumberOfElements(value) == 0) return;
  error(status, cat(field.prefix, trim_right(name), "' is of class ",
                    cat(KRBgetClassName(value), ", not ", field.classes, cat(" (", field.routine, ")"))));
}

void createMatlabPLHS(MxArray*& slot, const MxArray* templ, KRTstatus& status) {
  if (slot != nullptr) return;
  if (templ != nullptr) slot = krDuplicateArray(templ);
  if (slot == nullptr)
    error(status,
          "createMatlabPLHS: PLHS==0 (this could mean the Matlab .m file class definition and the plain do not agree)");
}

MxArray* createBindingFieldIfNeeded(const MxArray* parent, std::string_view name, std::int64_t element,
                                    KRTstatus& status) {
  if (!KRBisRecord(parent)) {
    error(status, cat("createBindingFieldIfNeeded: not struct so cannot test for field '", name, "'"));
    return nullptr;
  }
  const std::string not_found = cat("createBindingFieldIfNeeded: field '", name, "' not found");
  if (KRBisObject(parent)) {
    if (!element_in_range(parent, element)) return nullptr;
    MxArray* value = KRBgetField(parent, element, name);  // a copy of the property
    if (value == nullptr) error(status, not_found);
    return value;
  }
  const int f = KRBgetFieldNumber(parent, name);
  if (f <= 0) {
    error(status, not_found);
    return nullptr;
  }
  if (!element_in_range(parent, element)) return nullptr;
  return krGetFieldByNumber(parent, element, f);
}

// ---------------------------------------------------------------------------------------------
// Scalars

void KRBgetFromBinding_c0(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          char* text, std::size_t length, KRTstatus& status) {
  if (parent == nullptr) return;
  const Item item(parent, name, element, cell, status);
  if (!item) return scalar_missing(parent, kText, name, status);
  if (const MxArray* a = scalar_of_kind(parent, item, kText, name, status)) KRBgetString(a, text, length);
}

void KRBgetFromBinding_l0(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          bool& value, KRTstatus& status) {
  if (parent == nullptr) return;
  const Item item(parent, name, element, cell, status);
  if (!item) return scalar_missing(parent, kLogical, name, status);
  if (const MxArray* a = scalar_of_kind(parent, item, kLogical, name, status)) value = krGetLogicalScalar(a) == 1;
}

void KRBgetFromBinding_d0(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          double& value, KRTstatus& status) {
  if (parent == nullptr) return;
  const Item item(parent, name, element, cell, status);
  if (!item) return scalar_missing(parent, kReal, name, status);
  const MxArray* a = scalar_of_kind(parent, item, kReal, name, status);
  if (a == nullptr || !first_element_readable(a, kReal, name, status)) return;
  value = krGetScalar(a);
}

void KRBgetFromBinding_i0(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          std::int32_t& value, KRTstatus& status) {
  if (parent == nullptr) return;
  const Item item(parent, name, element, cell, status);
  if (!item) return scalar_missing(parent, kInteger, name, status);
  const MxArray* a = scalar_of_kind(parent, item, kInteger, name, status);
  if (a == nullptr || !first_element_readable(a, kInteger, name, status)) return;
  if (krIsDouble(a) != 0) {
    // Halves go away from zero; NaN and values beyond the 32-bit range have no integer.
    const double r = std::round(krGetScalar(a));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return scalar_refused(kInteger, name, "' is out of range", status);
    value = static_cast<std::int32_t>(r);
  } else {
    KRFpeek_integer(krGetData(a), value);
  }
}

void KRBsendToBinding_c0(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         std::string_view text, KRTstatus& status) {
  const std::string c = KRBtoCString(text);
  MxArray* value = KRBcreateString(c);
  if (value != nullptr) krSetN(value, static_cast<std::int64_t>(c.size()));
  KRBputIntoBinding(parent, name, 0, element, cell, value, status);
}

void KRBsendToBinding_l0(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         bool value, KRTstatus& status) {
  KRBputIntoBinding(parent, name, 0, element, cell, krCreateLogicalScalar(value ? 1 : 0), status);
}

void KRBsendToBinding_d0(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         double value, KRTstatus& status) {
  KRBputIntoBinding(parent, name, 0, element, cell, krCreateDoubleScalar(value), status);
}

void KRBsendToBinding_i0(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         std::int32_t value, KRTstatus& status) {
  const std::int64_t dims[2] = {1, 1};
  MxArray* a = krCreateNumericArray(2, dims, mxINT32_CLASS);
  if (a != nullptr && krGetData(a) != nullptr) *static_cast<std::int32_t*>(krGetData(a)) = value;
  KRBputIntoBinding(parent, name, 0, element, cell, a, status);
}

// ---------------------------------------------------------------------------------------------
// Arrays

template <class T, int R>
void KRBgetFromBindingPtr(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          PtrArray<T, R>& field, KRTstatus& status) {
  if (parent == nullptr) return;
  constexpr std::string_view routine = "KRBgetFromBindingPtr";
  Item item(parent, name, element, cell, status);
  if (!array_item_accepted<T, R>(parent, item, name, routine, status)) return;
  const std::vector<std::int64_t> d = dimensions_of(item.get());
  std::array<std::int64_t, R> want{};
  std::array<std::int32_t, R> ext{};
  // A value a caller hands a gateway is a list whichever way it stands; a field keeps its columns.
  const bool whole = R == 1 && item.get() == parent && is_argument(name, element, cell);
  bool fits = true;
  if (whole) {
    want[0] = d.size() == 2 ? d[0] * d[1] : 0;
    fits = KRBisVector(item.get());
  } else if (R == 1 && d.size() == 2) {
    want[0] = d[1];
  } else if (d.size() == static_cast<std::size_t>(R) || (R > 2 && d.size() < static_cast<std::size_t>(R))) {
    // Dimensions beyond the MATLAB array's are 1, as MATLAB drops trailing singletons (2x3x1 is 2x3).
    want.fill(1);
    std::copy(d.begin(), d.end(), want.begin());
  } else {
    fits = false;
  }
  // A 0-by-n array would give n elements over no data.
  fits = fits && to_extents<R>(want, ext) && count_of<R>(ext) <= readable_elements(item.get());
  if (!fits) return error(status, cat(kShapeMismatch, name));
  MxArray* dup = item.take_private_copy();  // a property read is already a copy: no second one
  // A column taken whole becomes a row, as every field of rank 1 goes to MATLAB: sent back inside an
  // object, it is read again in full. Reshaped before its data is taken, since a host may move the
  // data of an array it reshapes.
  if (dup != nullptr && whole && d[0] > 1) {
    krSetM(dup, 1);
    krSetN(dup, want[0]);
  }
  T* data = dup != nullptr ? static_cast<T*>(krGetData(dup)) : nullptr;
  if (dup == nullptr || (data == nullptr && count_of<R>(ext) != 0)) {
    if (dup != nullptr) krDestroyArray(dup);
    return error(status, cat("matlab/plain array copy failed for ", name, cat(" (", routine_of<T, R>(routine), ")")));
  }
  KRFmemory_set_pointer(field, data, ext);
  KRFmemory_register(field, dup, true);
}

template <class T, int R>
void KRBgetFromBindingAlloc(const MxArray* parent, std::string_view name, std::int64_t element,
                            std::int64_t cell, PlainArray<T, R>& field, KRTstatus& status) {
  if (parent == nullptr) return;
  const Item item(parent, name, element, cell, status);
  if (!array_item_accepted<T, R>(parent, item, name, "KRBgetFromBindingAlloc", status)) return;
  const std::vector<std::int64_t> d = dimensions_of(item.get());
  if (d.empty()) return error(status, cat(kShapeMismatch, name));
  std::array<std::int64_t, R> want{};
  if (R == 1) {
    want[0] = d.back();
  } else {
    // Dimensions beyond the MATLAB array's are 1, as MATLAB drops trailing singletons.
    for (int k = 0; k < R; ++k) want[static_cast<std::size_t>(k)] = k < static_cast<int>(d.size()) ? d[static_cast<std::size_t>(k)] : 1;
  }
  std::array<std::int32_t, R> ext{};
  if (!to_extents<R>(want, ext) || count_of<R>(ext) > readable_elements(item.get()))
    return error(status, cat(kShapeMismatch, name));
  alloc_plain_array(field, ext, status);
  if (!field.allocated()) return;
  copyFromMemory<T>(static_cast<const T*>(krGetData(item.get())), field.flat(), field.size(), status);
}

template <class T, int R>
void KRBgetFromBinding(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                       Grid<T, R> field, KRTstatus& status) {
  if (parent == nullptr) return;
  constexpr std::string_view routine = "KRBgetFromBinding";
  const Item item(parent, name, element, cell, status);
  if (!array_item_accepted<T, R>(parent, item, name, routine, status)) return;
  const Index n = field.size();
  if (n > readable_elements(item.get()))
    return error(status, cat("matlab/plain array too small for ", name, cat(" (", routine_of<T, R>(routine), ")")));
  copyFromMemory<T>(static_cast<const T*>(krGetData(item.get())), field.flat(), n, status);
}

template <class T, int R>
void KRBsendToBinding(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                      const PtrArray<T, R>& field, KRTstatus& status) {
  const Index n = field.size();
  if (n == 0) return info(status, kZeroSize);
  // The registered array itself the first time; a duplicate on a later send, so that one MATLAB
  // array never ends up in two places.
  auto* value = static_cast<MxArray*>(KRFmemory_hand_out(field));
  if (value == nullptr) {
    std::array<std::int64_t, (R < 2 ? 2 : R)> dims{};
    if constexpr (R == 1) {
      dims = {1, n};
    } else {
      for (int k = 0; k < R; ++k) dims[static_cast<std::size_t>(k)] = field.extent(k);
    }
    value = krCreateNumericArray(static_cast<int>(dims.size()), dims.data(),
                                 static_cast<mxClassID>(KRBclassIDFromClassName(class_of<T>())));
    T* data = value != nullptr ? static_cast<T*>(krGetData(value)) : nullptr;
    if (data == nullptr) return error(status, cat("sendToBinding: cannot create array for ", name));
    copyToMemory<T>(std::span<const T>(field.flat()), data, n, status);
  }
  KRBputIntoBinding(parent, name, 0, element, cell, value, status);
}

template <class T, int R>
void KRBsendToBinding(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                      Grid<const T, R> field, KRTstatus& status) {
  // One send for every kind of field: the registry tells whether the storage is MATLAB-backed.
  PtrArray<T, R> view;
  view.associate(const_cast<T*>(field.data()), field.extents());
  KRBsendToBinding(parent, name, element, cell, view, status);
}

// ---------------------------------------------------------------------------------------------
// Lists of texts

template <std::size_t N>
void KRBgetFromBindingAlloc_c1(const MxArray* parent, std::string_view name, std::int64_t element,
                               std::int64_t cell, PlainArray<FixedText<N>, 1>& field, KRTstatus& status) {
  read_text_list<N>(
      parent, name, element, cell,
      [&](std::int64_t n) {
        const std::int32_t count =
            static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
        alloc_plain_array(field, {count}, status);
        return field.allocated() ? field.flat() : std::span<FixedText<N>>();
      },
      "KRBgetFromBindingAlloc_c1", status);
}

template <std::size_t N>
void KRBgetFromBinding_c1(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          std::span<FixedText<N>> field, KRTstatus& status) {
  read_text_list<N>(
      parent, name, element, cell,
      [&](std::int64_t n) { return field.first(static_cast<std::size_t>(std::min<std::int64_t>(n, field.size()))); },
      "KRBgetFromBinding_c1", status);
}

template <std::size_t N>
void KRBsendToBinding_c1(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         std::span<const FixedText<N>> field, KRTstatus& status, bool full_width) {
  // A list of no lines goes as an empty char array, which reads back as a list of none: left unsent,
  // the location would keep its [] and read back as no list at all.
  MxArray* matrix = KRBcreateCharMatrix<N>(field, full_width ? N : 0);
  if (matrix == nullptr) return error(status, cat("sendToBinding: cannot create array for ", name));
  KRBputIntoBinding(parent, name, 0, element, cell, matrix, status);
}

// ---------------------------------------------------------------------------------------------
// Instances

// Every kind's routines, made here for the other files.
#define VX_TRANSFER_ARRAY(T, R)                                                                                 \
  template void KRBgetFromBindingPtr<T, R>(const MxArray*, std::string_view, std::int64_t, std::int64_t,       \
                                           PtrArray<T, R>&, KRTstatus&);                                        \
  template void KRBgetFromBindingAlloc<T, R>(const MxArray*, std::string_view, std::int64_t, std::int64_t,     \
                                             PlainArray<T, R>&, KRTstatus&);                                    \
  template void KRBgetFromBinding<T, R>(const MxArray*, std::string_view, std::int64_t, std::int64_t,          \
                                        Grid<T, R>, KRTstatus&);                                                \
  template void KRBsendToBinding<T, R>(MxArray*&, std::string_view, std::int64_t, std::int64_t,                \
                                       const PtrArray<T, R>&, KRTstatus&);                                      \
  template void KRBsendToBinding<T, R>(MxArray*&, std::string_view, std::int64_t, std::int64_t,                \
                                       Grid<const T, R>, KRTstatus&);
VX_EVERY_ARRAY_KIND(VX_TRANSFER_ARRAY)
#undef VX_TRANSFER_ARRAY

#define VX_TRANSFER_TEXTS(N)                                                                                    \
  template void KRBgetFromBindingAlloc_c1<N>(const MxArray*, std::string_view, std::int64_t, std::int64_t,     \
                                             PlainArray<FixedText<N>, 1>&, KRTstatus&);                         \
  template void KRBgetFromBinding_c1<N>(const MxArray*, std::string_view, std::int64_t, std::int64_t,          \
                                        std::span<FixedText<N>>, KRTstatus&);                                   \
  template void KRBsendToBinding_c1<N>(MxArray*&, std::string_view, std::int64_t, std::int64_t,                \
                                       std::span<const FixedText<N>>, KRTstatus&, bool);
VX_EVERY_TEXT_LENGTH(VX_TRANSFER_TEXTS)
#undef VX_TRANSFER_TEXTS

}  // namespace vx
