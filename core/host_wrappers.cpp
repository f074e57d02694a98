#include "core/host_wrappers.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vx {

namespace {

// Octave keeps, on an array it holds as its own value (an argument, a property read), copies of the
// class name and extents that queries asked for, and loses both for good (about 160 bytes) when it
// later converts that array to its MEX form: for a duplicate, or for data it cannot give in place
// (a range). So the wrappers tell classes by identifier, ask for the data before the extents or the
// class name, and make duplicates of numeric arrays themselves.

struct BuiltinClass {
  const char* name;
  mxClassID id;
};
constexpr BuiltinClass kBuiltinClasses[] = {
    {"double", mxDOUBLE_CLASS}, {"single", mxSINGLE_CLASS}, {"char", mxCHAR_CLASS},   {"logical", mxLOGICAL_CLASS},
    {"int8", mxINT8_CLASS},     {"uint8", mxUINT8_CLASS},   {"int16", mxINT16_CLASS}, {"uint16", mxUINT16_CLASS},
    {"int32", mxINT32_CLASS},   {"uint32", mxUINT32_CLASS}, {"int64", mxINT64_CLASS}, {"uint64", mxUINT64_CLASS}};

/// Asks for the data of an array that has data, so that a conversion happens before anything is cached.
void settle(const MxArray* array) {
  if (array != nullptr && (mxIsNumeric(array) || mxIsChar(array) || mxIsLogical(array)))
    static_cast<void>(mxGetData(array));
}

mxClassID builtin_class_id(const char* name) {
  for (const BuiltinClass& c : kBuiltinClasses)
    if (std::strcmp(c.name, name) == 0) return c.id;
  return mxUNKNOWN_CLASS;
}

#if defined(VX_HOST_OCTAVE)
// Octave copies every element of an array a MEX file made when the array becomes an Octave value (a
// result, a property, a field), so a large array is made by Octave instead: its data is written in
// place and it crosses back as it is. Below this size the copy costs less than the call into Octave.
constexpr std::size_t kHostMadeBytes = std::size_t{1} << 20;

const char* builtin_class_name(mxClassID id) {
  for (const BuiltinClass& c : kBuiltinClasses)
    if (c.id == id) return c.name;
  return nullptr;
}

std::size_t element_size(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: return 1;
    default: return 0;
  }
}

/// Whether Octave's result is a full real array of the class and extents asked for, with its data.
bool is_made_as(const MxArray* made, mxClassID id, mwSize ndims, const mwSize* dims) {
  if (made == nullptr || mxGetClassID(made) != id || mxIsSparse(made) || mxIsComplex(made)) return false;
  if (mxGetData(made) == nullptr) return false;  // first, as in settle()
  if (mxGetNumberOfDimensions(made) != ndims) return false;
  const mwSize* d = mxGetDimensions(made);
  return std::equal(dims, dims + ndims, d);
}

/// One call into Octave giving one array; null when it fails or gives anything else.
MxArray* call_for_array(int nin, MxArray** in, const char* function, mxClassID id, mwSize ndims,
                        const mwSize* dims) {
  MxArray* made = nullptr;
  if (vexCallMATLAB(1, &made, nin, in, function) != 0) return nullptr;
  if (is_made_as(made, id, ndims, dims)) return made;
  if (made != nullptr) mxDestroyArray(made);
  return nullptr;
}

/// A large numeric array made by Octave (zeros of the class and extents), or null to make it here.
MxArray* host_made(mwSize ndims, const mwSize* dims, mxClassID id) {
  // zeros(n) is n by n, and zeros drops trailing extents of 1: such shapes stay here.
  if (ndims < 2 || (ndims > 2 && dims[ndims - 1] == 1)) return nullptr;
  const char* name = builtin_class_name(id);
  std::size_t bytes = element_size(id);
  for (mwSize k = 0; k < ndims; ++k) bytes *= dims[k];
  if (name == nullptr || bytes < kHostMadeBytes) return nullptr;
  MxArray* extents = mxCreateDoubleMatrix(1, ndims, mxREAL);
  std::transform(dims, dims + ndims, mxGetPr(extents), [](mwSize e) { return static_cast<double>(e); });
  MxArray* class_name = mxCreateString(name);
  MxArray* in[2] = {extents, class_name};
  MxArray* made = call_for_array(2, in, "zeros", id, ndims, dims);
  mxDestroyArray(extents);
  mxDestroyArray(class_name);
  return made;
}

/// A large full real numeric array copied by Octave: assigning its own first element to a shared
/// array makes Octave copy the data once, and the copy crosses back as it is. Null to copy it here.
MxArray* host_copy(const MxArray* array) {
  const mxClassID id = mxGetClassID(array);
  const void* from = mxGetData(array);
  const std::size_t size = element_size(id);
  if (from == nullptr || size == 0 || mxGetNumberOfElements(array) * size < kHostMadeBytes) return nullptr;
  const mwSize ndims = mxGetNumberOfDimensions(array);
  const std::vector<mwSize> dims(mxGetDimensions(array), mxGetDimensions(array) + ndims);
  const char* fields[2] = {"type", "subs"};
  MxArray* subscript = mxCreateStructMatrix(1, 1, 2, fields);
  mxSetFieldByNumber(subscript, 0, 0, mxCreateString("()"));
  MxArray* subs = mxCreateCellMatrix(1, 1);
  mxSetCell(subs, 0, mxCreateDoubleScalar(1));
  mxSetFieldByNumber(subscript, 0, 1, subs);
  MxArray* first = mxCreateNumericMatrix(1, 1, id, mxREAL);
  std::memcpy(mxGetData(first), from, size);  // bits as they are, a NaN's payload too
  MxArray* in[3] = {const_cast<MxArray*>(array), subscript, first};
  MxArray* copy = call_for_array(3, in, "subsasgn", id, ndims, dims.data());
  mxDestroyArray(subscript);
  mxDestroyArray(first);
  // Written in place later: it must not share the caller's data.
  if (copy != nullptr && mxGetData(copy) == from) {
    mxDestroyArray(copy);
    return nullptr;
  }
  return copy;
}
#endif

/// A new array of the class and extents of a full real numeric array, holding a copy of its data.
MxArray* copy_numeric(const MxArray* array) {
  const void* from = mxGetData(array);  // first, as in settle()
  MxArray* copy = mxCreateNumericArray(mxGetNumberOfDimensions(array), mxGetDimensions(array),
                                       mxGetClassID(array), mxREAL);
  if (copy == nullptr) return nullptr;
  const std::size_t bytes = mxGetNumberOfElements(array) * mxGetElementSize(array);
  void* to = mxGetData(copy);
  if (bytes != 0 && (from == nullptr || to == nullptr)) {
    mxDestroyArray(copy);
    return nullptr;
  }
  if (bytes != 0) std::memcpy(to, from, bytes);
  return copy;
}

}  // namespace

std::string KRBtoCString(std::string_view text) {
  const std::size_t k = trimmed_length(text);
  if (k == 0) return " ";
  return std::string(text.substr(0, k));
}

int KRBisClass(const MxArray* array, std::string_view class_name) {
  return krIsClass(array, KRBtoCString(class_name).c_str());
}

int KRBgetString(const MxArray* array, char* text, std::size_t n) {
  // The characters are copied here: hosts differ in what mxGetString leaves when the text does not
  // fit (Octave leaves nothing), and a text longer than its field is cut, not lost.
  std::fill(text, text + n, ' ');
  if (array == nullptr || !mxIsChar(array)) return 1;
  const auto count = static_cast<std::size_t>(mxGetNumberOfElements(array));
  const mxChar* chars = mxGetChars(array);
  if (chars == nullptr) return count == 0 ? 0 : 1;
  for (std::size_t k = 0; k < count && k < n && chars[k] != 0; ++k) text[k] = static_cast<char>(chars[k] & 0xff);
  return count > n ? 1 : 0;
}

MxArray* KRBgetField(const MxArray* array, std::int64_t element, std::string_view field_name) {
  if (array == nullptr || element < 1 || element > krGetNumberOfElements(array)) return nullptr;
  const std::string name = KRBtoCString(field_name);
  // The host crashes on a property of an element that does not exist, hence the range test above.
  if (KRBisObject(array)) return mxGetProperty(array, static_cast<mwIndex>(element - 1), name.c_str());
  if (!mxIsStruct(array)) return nullptr;
  return krGetField(array, element, name.c_str());
}

int KRBgetFieldNumber(const MxArray* array, std::string_view field_name) {
  if (array == nullptr || !mxIsStruct(array)) return 0;
  return krGetFieldNumber(array, KRBtoCString(field_name).c_str());
}

bool KRBisObject(const MxArray* array) { return array != nullptr && mxGetClassID(array) == mxUNKNOWN_CLASS; }

bool KRBisRecord(const MxArray* array) { return array != nullptr && (mxIsStruct(array) || KRBisObject(array)); }

bool KRBisa(const MxArray* array, std::string_view class_name) {
  if (array == nullptr) return false;
  MxArray* name = krCreateString(KRBtoCString(class_name).c_str());
  if (name == nullptr) return false;
  // The host only reads its arguments.
  MxArray* in[2] = {const_cast<MxArray*>(array), name};
  MxArray* out = nullptr;
  const bool answered = vexCallMATLAB(1, &out, 2, in, "isa") == 0 && out != nullptr;
  const bool yes = answered && krGetLogicalScalar(out) == 1;
  if (out != nullptr) mxDestroyArray(out);
  mxDestroyArray(name);
  return yes;
}

bool KRBsetField(MxArray* array, std::int64_t element, std::string_view field_name, MxArray* value) {
  if (array == nullptr || element < 1 || element > krGetNumberOfElements(array)) return false;
  const std::string name = KRBtoCString(field_name);
  if (KRBisObject(array)) {
    // A class object cannot gain a property: store only into one it has (the copy the test makes is
    // of the constructor's value, which is small).
    MxArray* old = mxGetProperty(array, static_cast<mwIndex>(element - 1), name.c_str());
    if (old == nullptr) return false;
    mxDestroyArray(old);
    mxSetProperty(array, static_cast<mwIndex>(element - 1), name.c_str(), value);
    return true;
  }
  if (!mxIsStruct(array)) return false;
  int f = krGetFieldNumber(array, name.c_str());
  if (f <= 0) f = krAddField(array, name.c_str());
  if (f <= 0) return false;
  krSetFieldByNumber(array, element, f, value);
  return true;
}

std::string KRBgetClassName(const MxArray* array) { return krGetClassName(array, 256); }

MxArray* KRBcreateString(std::string_view text) { return krCreateString(KRBtoCString(text).c_str()); }

int KRBaddField(MxArray* array, std::string_view field_name) {
  return krAddField(array, KRBtoCString(field_name).c_str());
}

void KRBprintf(std::string_view text) { vexPrintf(KRBtoCString(text).c_str()); }

int KRBcallMATLAB(int nout, MxArray** out, int nin, MxArray** in, std::string_view function_name) {
  return vexCallMATLAB(nout, out, nin, in, KRBtoCString(function_name).c_str());
}

MxArray* KRBcreateCharMatrix(std::span<const std::string> texts, std::size_t length) {
  const std::size_t stride = length + 1;
  std::vector<char> rows(std::max<std::size_t>(1, texts.size() * stride), ' ');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& t = texts[i];
    std::memcpy(rows.data() + i * stride, t.data(), std::min(t.size(), length));
    rows[i * stride + length] = '\0';
  }
  return krCreateCharMatrixFromStrings(texts.size(), rows.data(), stride);
}

// Thin wrappers

int vexCallMATLAB(int nout, MxArray** out, int nin, MxArray** in, const char* name) {
  // The trapping form: a MATLAB error inside the function comes back as a result, so the call's own
  // end still runs.
  mxArray* exception = mexCallMATLABWithTrap(nout, out, nin, in, name);
  if (exception == nullptr) return 0;
  mxDestroyArray(exception);
  return 1;
}

void vexPrintf(const char* text) { mexPrintf("%s", text); }

MxArray* krCreateDoubleScalar(double value) { return mxCreateDoubleScalar(value); }
MxArray* krCreateLogicalScalar(std::int32_t value) { return mxCreateLogicalScalar(value != 0); }
MxArray* krCreateString(const char* text) { return mxCreateString(text); }

MxArray* krCreateNumericArray(int ndims, const std::int64_t* dims, mxClassID class_id) {
  std::vector<mwSize> d(static_cast<std::size_t>(ndims));
  for (int i = 0; i < ndims; ++i) d[static_cast<std::size_t>(i)] = static_cast<mwSize>(dims[i] < 0 ? 0 : dims[i]);
#if defined(VX_HOST_OCTAVE)
  if (MxArray* made = host_made(static_cast<mwSize>(ndims), d.data(), class_id)) return made;
#endif
  return mxCreateNumericArray(static_cast<mwSize>(ndims), d.data(), class_id, mxREAL);
}

MxArray* krCreateCellArray(int ndims, const std::int64_t* dims) {
  std::vector<mwSize> d(static_cast<std::size_t>(ndims));
  for (int i = 0; i < ndims; ++i) d[static_cast<std::size_t>(i)] = static_cast<mwSize>(dims[i] < 0 ? 0 : dims[i]);
  return mxCreateCellArray(static_cast<mwSize>(ndims), d.data());
}

MxArray* krCreateCharMatrixFromStrings(std::size_t n, const char* rows, std::size_t row_stride) {
  std::vector<const char*> list(n);
  for (std::size_t i = 0; i < n; ++i) list[i] = rows + i * row_stride;
  return mxCreateCharMatrixFromStrings(static_cast<mwSize>(n), list.data());
}

int krAddField(MxArray* array, const char* name) { return mxAddField(array, name) + 1; }
void krDestroyArray(MxArray* array) { mxDestroyArray(array); }
MxArray* krDuplicateArray(const MxArray* array) {
  if (array != nullptr && mxIsNumeric(array) && !mxIsSparse(array) && !mxIsComplex(array)) {
#if defined(VX_HOST_OCTAVE)
    if (MxArray* copy = host_copy(array)) return copy;
#endif
    return copy_numeric(array);
  }
  return mxDuplicateArray(array);
}
MxArray* krGetCell(const MxArray* array, std::int64_t cell) {
  return mxGetCell(array, static_cast<mwIndex>(cell - 1));
}
void krSetCell(MxArray* array, std::int64_t cell, MxArray* value) {
  mxSetCell(array, static_cast<mwIndex>(cell - 1), value);
}
MxArray* krGetField(const MxArray* array, std::int64_t element, const char* name) {
  return mxGetField(array, static_cast<mwIndex>(element - 1), name);
}
MxArray* krGetFieldByNumber(const MxArray* array, std::int64_t element, int field) {
  return mxGetFieldByNumber(array, static_cast<mwIndex>(element - 1), field - 1);
}
void krSetFieldByNumber(MxArray* array, std::int64_t element, int field, MxArray* value) {
  mxSetFieldByNumber(array, static_cast<mwIndex>(element - 1), field - 1, value);
}
int krGetFieldNumber(const MxArray* array, const char* name) { return mxGetFieldNumber(array, name) + 1; }
std::string krGetClassName(const MxArray* array, std::size_t n) {
  settle(array);
  const char* name = mxGetClassName(array);
  std::string s = name ? name : "";
  if (s.size() > n) s.resize(n);
  return s;
}
void* krGetData(const MxArray* array) { return mxGetData(array); }
double krGetScalar(const MxArray* array) { return mxGetScalar(array); }
int krGetString(const MxArray* array, char* buffer, std::size_t length) {
  return mxGetString(array, buffer, static_cast<mwSize>(length));
}
std::int64_t krGetNumberOfDimensions(const MxArray* array) {
  settle(array);
  return static_cast<std::int64_t>(mxGetNumberOfDimensions(array));
}
std::int64_t krGetNumberOfElements(const MxArray* array) {
  return static_cast<std::int64_t>(mxGetNumberOfElements(array));
}
std::int64_t krGetM(const MxArray* array) { return static_cast<std::int64_t>(mxGetM(array)); }
std::int64_t krGetN(const MxArray* array) {
  settle(array);
  return static_cast<std::int64_t>(mxGetN(array));
}
void krSetM(MxArray* array, std::int64_t m) { mxSetM(array, static_cast<mwSize>(m)); }
void krSetN(MxArray* array, std::int64_t n) { mxSetN(array, static_cast<mwSize>(n)); }
int krIsCell(const MxArray* array) { return mxIsCell(array) ? 1 : 0; }
int krIsChar(const MxArray* array) { return mxIsChar(array) ? 1 : 0; }
int krIsClass(const MxArray* array, const char* name) {
  const mxClassID id = builtin_class_id(name);
  if (id != mxUNKNOWN_CLASS) return mxGetClassID(array) == id ? 1 : 0;
  return mxIsClass(array, name) ? 1 : 0;
}
int krIsDouble(const MxArray* array) { return mxIsDouble(array) ? 1 : 0; }
int krIsInt32(const MxArray* array) { return mxIsInt32(array) ? 1 : 0; }
int krIsLogical(const MxArray* array) { return mxIsLogical(array) ? 1 : 0; }
int krIsStruct(const MxArray* array) { return mxIsStruct(array) ? 1 : 0; }
int krIsSparse(const MxArray* array) { return mxIsSparse(array) ? 1 : 0; }
int krIsComplex(const MxArray* array) { return mxIsComplex(array) ? 1 : 0; }
int krGetNumberOfFields(const MxArray* array) { return mxIsStruct(array) ? mxGetNumberOfFields(array) : 0; }

int krGetLogicalScalar(const MxArray* array) {
  if (!mxIsLogical(array)) return -1;
  return mxIsLogicalScalarTrue(array) ? 1 : 0;
}

void krGetDimensions(const MxArray* array, std::span<std::int64_t> extents, int expected) {
  settle(array);
  const auto nd = static_cast<int>(mxGetNumberOfDimensions(array));
  const mwSize* d = mxGetDimensions(array);
  if (nd != expected) mexPrintf("%s", "error in krGetDimensions");
  const int k = std::min({nd, expected, static_cast<int>(extents.size())});
  for (int i = 0; i < k; ++i) extents[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(d[i]);
}

void krCopyPtrToInteger2(const mxChar* const* address, std::int16_t* destination, std::int64_t n) {
  if (address == nullptr || *address == nullptr || destination == nullptr || n < 0) {
    mexPrintf("%s", "Error in krCopyPtrToInteger2");
    return;
  }
  for (std::int64_t i = 0; i < n; ++i)
    destination[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((*address)[i]));
}

}  // namespace vx
