/*
 * Keeps MATLAB arrays and the MEX calls in ordinary process memory, so that a MEX entry point can
 * be run and examined by a test. New arrays go through track, which enters them in a live set and
 * in the frame of the running call; functions that inspect an array look it up in that set through
 * check. call opens a frame, runs the entry point, turns a MexError into a failed result and
 * destroys what was neither returned nor put in a container. Wrong use is recorded as text and
 * read with take_misuses. The shared State lasts for the process, and reset clears it between
 * tests, apart from the lock and the exit function.
 */
#include "standin.hpp"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// One type stands for numeric, char, cell, struct and object arrays. Numeric, logical and char
// arrays use bytes and leave kids empty; containers use kids and leave bytes null.
struct mxArray_s {
  mxClassID cls = mxDOUBLE_CLASS;
  std::string class_name;  // objects: the class; else the class's standard name
  bool is_object = false;
  bool sparse = false;
  bool complex = false;
  std::vector<mwSize> dims{0, 0};
  // Elements lie in column-major order. The pointer is null for containers and for arrays made
  // without data on request, so code that reads it has to test it first.
  std::unique_ptr<unsigned char[]> bytes;  // numeric, logical and char data
  bool null_data = false;
  std::vector<std::string> fields;  // struct fields or object properties
  // With 3 fields, field 1 of element 2 is at 2 * 3 + 1 = 7. The slots are owned: destroying the
  // container destroys them. A slot never filled is null.
  std::vector<mxArray*> kids;       // cells, or element-major field values (element * nfields + field)
  // The container that owns this array, or null for a root. It is what stops an array from being
  // stored twice, destroyed while contained, or reclaimed at the end of a call.
  mxArray* parent = nullptr;
};

namespace standin {
namespace {

// Carries a MATLAB error as a C++ exception from where it is raised to call or
// mexCallMATLABWithTrap, which catch it.
struct MexError {
  std::string text;
};

// The arrays made during one call. Frames form a stack, since an entry point may lead to a nested
// call.
struct Frame {
  std::vector<mxArray*> temporaries;
};

struct State {
  // Addresses of the arrays that exist now. Membership is tested by address alone, so a destroyed
  // array can be recognised without reading its memory.
  std::set<const mxArray*> live;
  std::vector<Frame> frames;
  std::map<std::string, ClassDef> classes;
  std::map<std::string, Function> functions;
  std::map<std::string, int> failing_constructors;  // calls to skip before failing
  std::string output;
  std::function<void()> after_print;
  std::vector<std::string> warnings;
  std::vector<std::string> misuses;
  Counts counts;
  int fail_creations = 0;
  bool null_empty = false;
  int null_next = 0;
  bool locked = false;
  void (*at_exit)() = nullptr;  // what the MEX file asked to run when it is let go
  std::vector<std::unique_ptr<char[]>> c_strings;  // mxArrayToString results not yet freed
};

// A function-local static is built on first use, so static initialisers elsewhere may already use
// it. The contents are not guarded by a lock: one thread at a time may use the interface.
State& S() {
  static State s;
  return s;
}

// Recording instead of throwing lets the code under test run on, so one run can gather several
// faults.
void misuse(const std::string& what) { S().misuses.push_back(what); }

// The liveness test comes before any field of the array is read; callers rely on this and touch
// the array only after a true result. The function name goes into the report, so a test can see
// which call was misused.
bool check(const mxArray* a, const char* fn) {
  if (a == nullptr) {
    misuse(std::string(fn) + ": null array");
    return false;
  }
  if (!S().live.count(a)) {
    misuse(std::string(fn) + ": array already destroyed or never made");
    return false;
  }
  return true;
}

// Bytes per element. The 0 for cells, structs, function handles and objects marks classes without
// a data block; mxCreateNumericArray and mxIsNumeric decide by it.
std::size_t elem_size(mxClassID c) {
  switch (c) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      return 2;
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
    case mxLOGICAL_CLASS:
      return 1;
    default:
      return 0;
  }
}

const char* standard_name(mxClassID c) {
  switch (c) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    case mxFUNCTION_CLASS: return "function_handle";
    default: return "unknown";
  }
}

// The product of the extents: {2, 3, 4} gives 24, and a single zero extent gives 0.
mwSize count_of(const std::vector<mwSize>& d) {
  mwSize n = 1;
  for (mwSize e : d) n *= e;
  return n;
}

// Every new array passes here: counted, made live, and a temporary of the current call.
mxArray* track(mxArray* a) {
  // The data must already be attached when this runs, because the byte count is taken here. An
  // empty array adds 0, although its block has one byte. Outside a call there is no frame, so
  // arrays a test makes itself live until they are destroyed or reset runs.
  S().live.insert(a);
  ++S().counts.created;
  if (a->bytes) S().counts.data_bytes += static_cast<long long>(count_of(a->dims) * elem_size(a->cls));
  if (!S().frames.empty()) S().frames.back().temporaries.push_back(a);
  return a;
}

// Each call uses up one injected failure, so a creating function must ask exactly once per array
// for the count given to fail_next_creations to hold.
bool creation_fails() {
  if (S().fail_creations > 0) {
    --S().fail_creations;
    return true;
  }
  return false;
}

// Brings extents to the form the other functions rely on, at least two of them: {5} becomes {5, 1}
// and {3, 1, 1} becomes {3, 1}. mxGetM reads dims[0] without a size test because of this.
std::vector<mwSize> normal_dims(mwSize ndim, const mwSize* dims) {
  std::vector<mwSize> d(dims, dims + ndim);
  while (d.size() < 2) d.push_back(d.empty() ? 0 : 1);
  while (d.size() > 2 && d.back() == 1) d.pop_back();  // trailing singletons go, as MATLAB does
  return d;
}

/// Adds the time of its scope to the counts: what the host's own arrays cost, for the benchmarks.
struct ArrayClock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  ~ArrayClock() {
    S().counts.array_ns +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  }
};

mxArray* make_numeric(std::vector<mwSize> dims, mxClassID cls) {
  // Declared first so that its destructor also times the early returns. Containers and duplicates
  // are not timed.
  const ArrayClock clock;
  // Asked before anything is allocated, so an injected failure leaves no array behind and does not
  // use up a null_next request.
  if (creation_fails()) return nullptr;
  auto* a = new mxArray_s;
  a->cls = cls;
  a->class_name = standard_name(cls);
  a->dims = std::move(dims);
  const mwSize n = count_of(a->dims);
  // An array beyond the stand-in's memory (64 GiB, or a size that does not even fit) is not made.
  std::size_t want = elem_size(cls);
  bool too_big = false;
  // The size is built up from the element size, one extent at a time, with overflow noted on the
  // way. For doubles, 2^33 elements give 8 * 2^33 = 2^36 bytes and pass, as the limit itself is
  // allowed; 2^34 elements do not.
  for (mwSize e : a->dims) too_big = too_big || __builtin_mul_overflow(want, e, &want);
  if (n != 0 && (too_big || want > (std::size_t{1} << 36))) {
    delete a;
    return nullptr;
  }
  // Two switches lead to an array without data: null_empty touches only empty ones, while
  // null_next also takes the data from arrays that have elements.
  bool null_data = (n == 0 && S().null_empty);
  if (S().null_next > 0) {
    --S().null_next;
    null_data = true;
  }
  a->null_data = null_data;
  if (!null_data) {
    // At least one byte, so that an empty array still has a non-null data pointer unless the null
    // was asked for. The parentheses after new[] zero the block, which gives new arrays their
    // zeros.
    const std::size_t bytes = std::max<std::size_t>(1, n * elem_size(cls));
    a->bytes.reset(new unsigned char[bytes]());
  }
  return track(a);
}

mxArray* make_container(std::vector<mwSize> dims, mxClassID cls, std::vector<std::string> fields) {
  if (creation_fails()) return nullptr;
  auto* a = new mxArray_s;
  a->cls = cls;
  a->class_name = standard_name(cls);
  a->dims = std::move(dims);
  a->fields = std::move(fields);
  // Slots per element: one for a cell, one per field for a struct. A 2x3 cell and a 1x2 struct
  // with 3 fields both get 6. A struct without fields gets none, whatever its extents.
  const mwSize per = cls == mxCELL_CLASS ? 1 : a->fields.size();
  a->kids.assign(count_of(a->dims) * per, nullptr);
  return track(a);
}

void destroy_tree(mxArray* a) {
  // Depth first, children before their owner, since the owner's kids list is gone once it is
  // deleted.
  for (mxArray* k : a->kids)
    if (k) destroy_tree(k);
  S().live.erase(a);
  ++S().counts.destroyed;
  // The pointer leaves the frames too. Otherwise a later array at the same address could be listed
  // twice.
  for (auto& f : S().frames) std::erase(f.temporaries, a);
  delete a;
}

// Puts value in the slot and makes parent its owner. Null empties the slot. The array that was
// there becomes a root again and is not destroyed, so a caller that wants it gone must do that
// itself, as mxSetProperty does.
void adopt(mxArray* parent, mxArray*& slot, mxArray* value) {
  // Storing an array where it already sits is harmless and must return here, or the parent test
  // below would report it.
  if (value && value == slot) return;
  // One array in two slots would be destroyed twice: refused, and reported as the fault it is.
  if (value && value->parent) {
    misuse(value->parent == parent ? "array stored twice in one container" : "array stored in two containers");
    return;
  }
  // The interface does not free what a slot held; an orphan made in this call is reclaimed at its end.
  if (slot) slot->parent = nullptr;
  slot = value;
  if (value) value->parent = parent;
}

// A deep copy: children are copied recursively and adopted by the new array, so the two trees
// share nothing. It does not ask creation_fails; the interface functions do that once for the
// whole tree. The copy starts without a parent, even if the source is inside a container.
mxArray* duplicate(const mxArray* in) {
  auto* a = new mxArray_s;
  a->cls = in->cls;
  a->class_name = in->class_name;
  a->is_object = in->is_object;
  a->sparse = in->sparse;
  a->complex = in->complex;
  a->dims = in->dims;
  a->null_data = in->null_data;
  if (in->bytes) {
    const std::size_t bytes = std::max<std::size_t>(1, count_of(in->dims) * elem_size(in->cls));
    a->bytes.reset(new unsigned char[bytes]);
    std::memcpy(a->bytes.get(), in->bytes.get(), bytes);
  }
  a->fields = in->fields;
  // Comes after the data is copied, because track counts the bytes.
  track(a);
  a->kids.resize(in->kids.size(), nullptr);
  for (std::size_t i = 0; i < in->kids.size(); ++i)
    if (in->kids[i]) {
      mxArray* k = duplicate(in->kids[i]);
      adopt(a, a->kids[i], k);
    }
  return a;
}

// Names are compared exactly, and -1 means there is no such field. Callers pass a non-null name.
int field_index(const mxArray* a, const char* name) {
  for (std::size_t i = 0; i < a->fields.size(); ++i)
    if (a->fields[i] == name) return static_cast<int>(i);
  return -1;
}

mxArray* construct(const std::string& cls);

// The constructor with no arguments: every property at its default, then the class's own hook.
mxArray* construct_elements(const std::string& cls, mwSize n) {
  auto it = S().classes.find(cls);
  if (it == S().classes.end()) throw MexError{"Undefined function or class '" + cls + "'"};
  // Looked up once for the whole array; the count behind it is then used up element by element.
  auto fit = S().failing_constructors.find(cls);
  std::vector<std::string> names;
  for (auto& p : it->second.properties) names.push_back(p.name);
  // Made as a struct so that make_container lays out one slot per property and element. The class
  // is changed only afterwards, which is why mxIsStruct is false for objects.
  mxArray* obj = make_container({1, n}, mxSTRUCT_CLASS, names);
  if (!obj) throw MexError{"out of memory"};
  obj->is_object = true;
  obj->class_name = cls;
  obj->cls = mxUNKNOWN_CLASS;
  for (mwSize e = 0; e < n; ++e) {
    // With a skip of 2, an array of 3 elements gets through elements 0 and 1 and throws at the
    // third. The count then stays at 0, so later constructions of the class fail as well. The
    // unfinished object is already a temporary, and inside a call it is reclaimed with the
    // properties it has.
    if (fit != S().failing_constructors.end()) {
      if (fit->second > 0)
        --fit->second;
      else
        throw MexError{"constructor of " + cls + " failed"};
    }
    const ClassDef def = it->second;  // a hook may define classes
    for (std::size_t p = 0; p < def.properties.size(); ++p) {
      // The default is made anew for each element, since one array cannot sit in two slots.
      // Without a maker the property starts as a 0x0 double.
      mxArray* v = def.properties[p].make_default ? def.properties[p].make_default() : mxCreateDoubleMatrix(0, 0, mxREAL);
      adopt(obj, obj->kids[e * def.properties.size() + p], v);
    }
    // Runs once per element, after that element's properties are in place.
    if (def.on_construct) def.on_construct();
  }
  return obj;
}

mxArray* construct(const std::string& cls) { return construct_elements(cls, 1); }

// Resolves a name in a fixed order: defined classes, then extend, then isa unless a test defined
// its own, then the functions of the test. A class therefore hides a function of the same name.
// Failures are thrown as MexError.
void run_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  const std::string n = name ? name : "";
  if (S().classes.count(n)) {
    if (nrhs != 0) throw MexError{"stand-in constructors take no arguments"};
    mxArray* o = construct(n);
    if (nlhs >= 1) plhs[0] = o;
    return;
  }
  // Makes a new 1xn object of the same class as the one given, whose own elements are not copied.
  // A count of 2.7 is cut to 2.
  if (n == "extend") {
    if (nrhs < 2 || !prhs[0] || !prhs[0]->is_object) throw MexError{"extend needs an object and a count"};
    const double c = mxGetScalar(prhs[1]);
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(c >= 0)) throw MexError{"extend needs a count of 0 or more"};
    mxArray* o = construct_elements(prhs[0]->class_name, static_cast<mwSize>(c));
    if (nlhs >= 1) plhs[0] = o;
    return;
  }
  if (n == "isa" && !S().functions.count(n)) {
    if (nrhs != 2 || !prhs[1] || prhs[1]->cls != mxCHAR_CLASS) throw MexError{"isa needs a value and a class name"};
    std::string wanted;
    const auto* c = reinterpret_cast<const mxChar*>(prhs[1]->bytes.get());
    for (std::size_t i = 0; i < mxGetNumberOfElements(prhs[1]); ++i) wanted += static_cast<char>(c[i]);
    std::string cls = prhs[0] ? std::string(mxGetClassName(prhs[0])) : std::string();
    bool yes = false;
    // Climbs from the value's class through the parents in the class definitions. With B derived
    // from A, asking for A fails at B and succeeds one step up. A class without a definition, such
    // as double, matches only its own name. The limit of 100 steps ends the walk if parents form a
    // circle.
    for (int depth = 0; depth < 100 && !cls.empty() && !yes; ++depth) {
      yes = cls == wanted;
      const auto def = S().classes.find(cls);
      cls = def == S().classes.end() ? std::string() : def->second.parent;
    }
    if (nlhs >= 1) plhs[0] = mxCreateLogicalScalar(yes);
    return;
  }
  auto f = S().functions.find(n);
  if (f == S().functions.end()) throw MexError{"Undefined function '" + n + "'"};
  // The function runs in the frame of the current call, so the arrays it makes are temporaries of
  // that call.
  f->second(nlhs, plhs, nrhs, prhs);
}

mxArray* make_exception(const std::string& text) {
  mxArray* e = make_container({1, 1}, mxSTRUCT_CLASS, {"message", "identifier"});
  e->is_object = true;
  e->class_name = "MException";
  e->cls = mxUNKNOWN_CLASS;
  adopt(e, e->kids[0], mxCreateString(text.c_str()));
  // The identifier is always empty, because MexError carries only the text.
  adopt(e, e->kids[1], mxCreateString(""));
  return e;
}

}  // namespace

// A second definition under the same name replaces the first.
void define_class(ClassDef def) { S().classes[def.name] = std::move(def); }
// Throws std::out_of_range for a class that was not defined.
ClassDef class_definition(const std::string& name) { return S().classes.at(name); }
void define_function(const std::string& name, Function f) { S().functions[name] = std::move(f); }

CallResult call(int nlhs, const std::vector<mxArray*>& inputs) { return call(nlhs, inputs, mexFunction); }

// Runs an entry point as the host would and settles who owns the arrays afterwards. The inputs
// stay with the caller. After a failure outputs is empty; otherwise it has nlhs entries, null
// where nothing was set.
CallResult call(int nlhs, const std::vector<mxArray*>& inputs, const Entry& entry) {
  CallResult r;
  S().frames.emplace_back();
  // There is room for one output even when nlhs is 0, because a MEX function may set plhs[0] in
  // that case. Such an array is not copied to the outputs and is reclaimed below.
  std::vector<mxArray*> plhs(static_cast<std::size_t>(std::max(nlhs, 1)), nullptr);
  std::vector<const mxArray*> prhs(inputs.begin(), inputs.end());
  try {
    entry(nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
  } catch (const MexError& e) {
    r.failed = true;
    r.error = e.text;
  }
  // The frame is taken off the stack before anything is destroyed: destroy_tree edits the frames
  // still on it, and would otherwise change the list that the loop below walks.
  Frame frame = std::move(S().frames.back());
  S().frames.pop_back();
  if (!r.failed) {
    for (int i = 0; i < nlhs; ++i) {
      mxArray* o = plhs[static_cast<std::size_t>(i)];
      // Checked before any field is read. A destroyed output is handed on as null so that the test
      // does not touch freed memory.
      if (o && !S().live.count(o)) {
        misuse("output " + std::to_string(i + 1) + " holds a destroyed array");
        o = nullptr;
      }
      if (o && o->parent) misuse("output " + std::to_string(i + 1) + " is also inside a container");
      r.outputs.push_back(o);
    }
  }
  // What the call made and did not return is reclaimed, as the host does at the end of a call.
  for (mxArray* t : frame.temporaries) {
    // The local list is no longer updated by destroy_tree, so an entry may already have gone. An
    // array with a parent belongs to its container and shares its fate.
    if (!S().live.count(t) || t->parent) continue;
    if (std::find(r.outputs.begin(), r.outputs.end(), t) != r.outputs.end()) continue;
    destroy_tree(t);
  }
  // A nested call's results belong to the call that made it.
  if (!S().frames.empty())
    for (mxArray* o : r.outputs)
      if (o) S().frames.back().temporaries.push_back(o);
  return r;
}

// Returns the text collected so far and empties the store, so the next call sees only what came
// later. The two take functions below work alike.
std::string take_output() { return std::exchange(S().output, {}); }
void after_next_print(std::function<void()> action) { S().after_print = std::move(action); }
std::vector<std::string> take_warnings() { return std::exchange(S().warnings, {}); }
std::vector<std::string> take_misuses() { return std::exchange(S().misuses, {}); }
// The counters add up from the last reset, while live is read from the set at the moment of the
// call.
Counts counts() {
  Counts c = S().counts;
  c.live = static_cast<long>(S().live.size());
  return c;
}
bool is_live(const mxArray* a) { return S().live.count(a) != 0; }
bool locked() { return S().locked; }
bool exit_function_registered() { return S().at_exit != nullptr; }
// Refuses while the library is locked. The exit function is cleared before it runs, so a second
// unload does not run it again.
bool unload() {
  if (S().locked) return false;
  if (void (*f)() = std::exchange(S().at_exit, nullptr)) f();
  return true;
}

// Reaches numeric arrays and containers alike, as well as mxDuplicateArray and mxGetProperty. The
// copy made by mxSetProperty is not affected.
void fail_next_creations(int n) { S().fail_creations = n; }
void null_data_for_empty(bool on) { S().null_empty = on; }
void null_data_next(int n) { S().null_next = n; }
// skip is the number of elements still constructed before the failure; 0 fails at once.
void fail_constructor(const std::string& class_name, int skip) { S().failing_constructors[class_name] = skip; }

// Destroys every array, including those a test still holds pointers to, so it belongs after their
// last use.
void reset() {
  std::vector<mxArray*> roots;
  // Roots are gathered first, because destroy_tree erases from the live set and would upset a loop
  // over it. Contained arrays are left out, as they go with their owners.
  for (const mxArray* a : S().live)
    if (!a->parent) roots.push_back(const_cast<mxArray*>(a));
  for (mxArray* a : roots) destroy_tree(a);
  S().frames.clear();
  S().classes.clear();
  S().functions.clear();
  S().failing_constructors.clear();
  S().output.clear();
  S().after_print = nullptr;
  S().warnings.clear();
  S().misuses.clear();
  S().counts = {};
  S().fail_creations = 0;
  S().null_empty = false;
  S().null_next = 0;
  // The lock and the exit function stay: the library stays loaded in the process.
  S().c_strings.clear();
}

mxArray* str(const std::string& s) { return mxCreateString(s.c_str()); }
mxArray* num(double v) { return mxCreateDoubleScalar(v); }
mxArray* row(const std::vector<double>& v) {
  mxArray* a = mxCreateDoubleMatrix(1, v.size(), mxREAL);
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (!v.empty()) std::memcpy(mxGetData(a), v.data(), v.size() * sizeof(double));
  return a;
}
mxArray* sparse_row(const std::vector<double>& v) {
  mxArray* a = row(v);
  // Only the flag is set; the values stay in a full block, zeros included.
  if (a) a->sparse = true;
  return a;
}
mxArray* i32row(const std::vector<int32_t>& v) {
  mxArray* a = mxCreateNumericMatrix(1, v.size(), mxINT32_CLASS, mxREAL);
  if (!v.empty()) std::memcpy(mxGetData(a), v.data(), v.size() * sizeof(int32_t));
  return a;
}
mxArray* logical(bool v) { return mxCreateLogicalScalar(v); }
// The cell takes over the elements. If one array is listed twice, the second slot stays null and a
// misuse is recorded.
mxArray* cell(const std::vector<mxArray*>& elements) {
  mxArray* c = mxCreateCellMatrix(1, elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) mxSetCell(c, i, elements[i]);
  return c;
}
mxArray* object(const std::string& class_name, mwSize n) { return construct_elements(class_name, n); }

std::string text_of(const mxArray* a) {
  if (!check(a, "text_of") || a->cls != mxCHAR_CLASS) return {};
  char* s = mxArrayToString(a);
  std::string r = s ? s : "";
  mxFree(s);
  return r;
}

// Undoes the column-major layout: character k of row r is at k * rows + r. For the rows "ab" and
// "c" the store holds a, c, b, space.
std::vector<std::string> text_rows(const mxArray* a) {
  std::vector<std::string> out;
  if (!check(a, "text_rows") || a->cls != mxCHAR_CLASS) return out;
  const std::size_t rows = mxGetM(a), cols = mxGetN(a);
  const mxChar* c = mxGetChars(a);
  for (std::size_t r = 0; r < rows; ++r) {
    std::string line;
    for (std::size_t k = 0; k < cols; ++k) line += static_cast<char>(c[k * rows + r]);
    // Removes the padding. For a blank row find_last_not_of gives npos, npos + 1 wraps to 0 and
    // the whole line is erased. Trailing spaces that were part of the text are lost as well.
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(std::move(line));
  }
  return out;
}

// Compares two trees in full. Field order counts, and null equals only null.
bool same(const mxArray* a, const mxArray* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (!check(a, "same") || !check(b, "same")) return false;
  if (a->cls != b->cls || a->class_name != b->class_name || a->is_object != b->is_object || a->sparse != b->sparse ||
      a->complex != b->complex || a->dims != b->dims || a->fields != b->fields || a->kids.size() != b->kids.size())
    return false;
  if (!a->bytes != !b->bytes) return false;
  // Data is compared bit by bit: a NaN equals a NaN with the same bits, while 0.0 and -0.0 differ.
  if (a->bytes && std::memcmp(a->bytes.get(), b->bytes.get(), count_of(a->dims) * elem_size(a->cls)) != 0) return false;
  for (std::size_t i = 0; i < a->kids.size(); ++i)
    if (!same(a->kids[i], b->kids[i])) return false;
  return true;
}

}  // namespace standin

using standin::check;
using standin::S;

// ------------------------------------------------------------------------------------------------
// The interface

extern "C" {

int mexPrintf(const char* fmt, ...) {
  char buf[8192];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return n;
  // vsnprintf returns the length the full text needs, so a value of 8192 or more means buf was cut
  // short. The text is then formatted again into a string of the right size, with a fresh va_start
  // because the first pass used up the arguments.
  if (static_cast<std::size_t>(n) < sizeof buf) {
    S().output += buf;
  } else {
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    big.pop_back();
    S().output += big;
  }
  if (std::getenv("VX_STANDIN_ECHO")) std::fputs(buf, stdout);
  // The action is taken out before it runs, so it fires once. It may print without calling itself,
  // and it may set the action for a later print.
  if (S().after_print) std::exchange(S().after_print, nullptr)();
  return n;
}

void mexErrMsgTxt(const char* text) { throw standin::MexError{text ? text : ""}; }

void mexErrMsgIdAndTxt(const char* /*id*/, const char* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  // A message longer than 4095 characters is cut to that length. MexError copies the text, so it
  // outlives this buffer.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  throw standin::MexError{buf};
}

void mexWarnMsgTxt(const char* text) { S().warnings.emplace_back(text ? text : ""); }
// A flag and not a count: one mexUnlock undoes any number of mexLock calls.
void mexLock(void) { S().locked = true; }
int mexAtExit(void (*fcn)(void)) {
  // Only one function is kept; a later registration replaces it.
  S().at_exit = fcn;
  return 0;
}
void mexUnlock(void) { S().locked = false; }
bool mexIsLocked(void) { return S().locked; }

int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  standin::run_function(nlhs, plhs, nrhs, prhs, name);  // a failure is a MATLAB error: it ends the call
  return 0;
}

mxArray* mexCallMATLABWithTrap(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  // Catches MexError alone; other C++ exceptions pass through to the caller.
  try {
    standin::run_function(nlhs, plhs, nrhs, prhs, name);
  } catch (const standin::MexError& e) {
    // Outputs set before the failure are cleared here. Their arrays remain temporaries of the call
    // and are reclaimed with it.
    for (int i = 0; i < nlhs; ++i) plhs[i] = nullptr;
    return standin::make_exception(e.text);
  }
  return nullptr;
}

mxArray* mxCreateDoubleScalar(double value) {
  mxArray* a = standin::make_numeric({1, 1}, mxDOUBLE_CLASS);
  // The data test matters apart from the null test: null_data_next can yield an array that exists
  // but has nothing to write to. The other creating functions that fill in values test both for
  // the same reason.
  if (a && a->bytes) std::memcpy(a->bytes.get(), &value, sizeof value);
  return a;
}
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag) {
  mxArray* a = standin::make_numeric({m, n}, mxDOUBLE_CLASS);
  if (a) a->complex = flag == mxCOMPLEX;
  return a;
}
mxArray* mxCreateLogicalScalar(mxLogical value) {
  mxArray* a = standin::make_numeric({1, 1}, mxLOGICAL_CLASS);
  if (a && a->bytes) a->bytes[0] = value ? 1 : 0;
  return a;
}
mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n) { return standin::make_numeric({m, n}, mxLOGICAL_CLASS); }
mxArray* mxCreateString(const char* s) {
  const std::size_t n = s ? std::strlen(s) : 0;
  // Empty or null text becomes 0x0 and not 1x0.
  mxArray* a = standin::make_numeric({n ? 1u : 0u, n}, mxCHAR_CLASS);
  if (a && a->bytes) {
    auto* c = reinterpret_cast<mxChar*>(a->bytes.get());
    // Each byte becomes one character. The cast keeps bytes above 127 positive: 0xE9 is stored as
    // 233, where a signed char would give 0xFFE9.
    for (std::size_t i = 0; i < n; ++i) c[i] = static_cast<unsigned char>(s[i]);
  }
  return a;
}
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid, mxComplexity flag) {
  // Classes without a data block are turned away before an injected failure is used up.
  if (standin::elem_size(classid) == 0) return nullptr;
  mxArray* a = standin::make_numeric(standin::normal_dims(ndim, dims), classid);
  if (a) a->complex = flag == mxCOMPLEX;
  return a;
}
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity flag) {
  const mwSize d[2] = {m, n};
  return mxCreateNumericArray(2, d, classid, flag);
}
mxArray* mxCreateCellArray(mwSize ndim, const mwSize* dims) {
  return standin::make_container(standin::normal_dims(ndim, dims), mxCELL_CLASS, {});
}
mxArray* mxCreateCellMatrix(mwSize m, mwSize n) {
  const mwSize d[2] = {m, n};
  return mxCreateCellArray(2, d);
}
mxArray* mxCreateCharMatrixFromStrings(mwSize m, const char** str) {
  std::size_t n = 0;
  // The longest string sets the number of columns; the shorter ones are padded with spaces below.
  for (mwSize i = 0; i < m; ++i) n = std::max(n, std::strlen(str[i]));
  mxArray* a = standin::make_numeric({m, n}, mxCHAR_CLASS);
  if (a && a->bytes) {
    auto* c = reinterpret_cast<mxChar*>(a->bytes.get());
    for (mwSize i = 0; i < m; ++i) {
      const std::size_t len = std::strlen(str[i]);
      for (std::size_t j = 0; j < n; ++j) c[i + j * m] = j < len ? static_cast<unsigned char>(str[i][j]) : u' ';
    }
  }
  return a;
}
mxArray* mxCreateStructArray(mwSize ndim, const mwSize* dims, int nfields, const char** names) {
  std::vector<std::string> f;
  for (int i = 0; i < nfields; ++i) f.emplace_back(names[i]);
  return standin::make_container(standin::normal_dims(ndim, dims), mxSTRUCT_CLASS, f);
}
mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char** names) {
  const mwSize d[2] = {m, n};
  return mxCreateStructArray(2, d, nfields, names);
}

void mxDestroyArray(mxArray* a) {
  // Null is ignored without a report, so this test has to come before check, which would record
  // it.
  if (!a) return;
  if (!check(a, "mxDestroyArray")) return;
  // Destroying it would leave the container with a dangling slot, so it is refused and recorded.
  if (a->parent) {
    standin::misuse("mxDestroyArray: array is inside a container");
    return;
  }
  const standin::ArrayClock clock;
  standin::destroy_tree(a);
}

mxArray* mxDuplicateArray(const mxArray* in) {
  if (!check(in, "mxDuplicateArray")) return nullptr;
  if (standin::creation_fails()) return nullptr;
  return standin::duplicate(in);
}

// Plain heap memory that no frame keeps track of: the end of a call does not reclaim it, only
// mxFree does. A size of 0 is raised to 1, so that null means failure.
void* mxMalloc(mwSize n) { return std::malloc(n ? n : 1); }
void* mxCalloc(mwSize n, mwSize size) { return std::calloc(n ? n : 1, size ? size : 1); }
void mxFree(void* p) { std::free(p); }

char* mxArrayToString(const mxArray* a) {
  if (!check(a, "mxArrayToString") || a->cls != mxCHAR_CLASS) return nullptr;
  // Without data the length is 0 and the loop below never reads the null pointer; the result is an
  // empty string.
  const mwSize n = a->bytes ? standin::count_of(a->dims) : 0;
  char* s = static_cast<char*>(std::malloc(n + 1));
  const auto* c = reinterpret_cast<const mxChar*>(a->bytes.get());
  // Keeps the low byte of each character, which gives back the bytes mxCreateString stored.
  // Characters above 255 lose their upper half.
  for (mwSize i = 0; i < n; ++i) s[i] = static_cast<char>(c[i] & 0xff);
  s[n] = '\0';
  return s;
}

mxClassID mxGetClassID(const mxArray* a) { return check(a, "mxGetClassID") ? a->cls : mxUNKNOWN_CLASS; }
// The pointer leads into the array itself and is good only while the array lives.
const char* mxGetClassName(const mxArray* a) { return check(a, "mxGetClassName") ? a->class_name.c_str() : "unknown"; }
bool mxIsClass(const mxArray* a, const char* name) { return check(a, "mxIsClass") && name && a->class_name == name; }
bool mxIsCell(const mxArray* a) { return check(a, "mxIsCell") && a->cls == mxCELL_CLASS; }
bool mxIsChar(const mxArray* a) { return check(a, "mxIsChar") && a->cls == mxCHAR_CLASS; }
bool mxIsDouble(const mxArray* a) { return check(a, "mxIsDouble") && a->cls == mxDOUBLE_CLASS; }
bool mxIsInt32(const mxArray* a) { return check(a, "mxIsInt32") && a->cls == mxINT32_CLASS; }
bool mxIsLogical(const mxArray* a) { return check(a, "mxIsLogical") && a->cls == mxLOGICAL_CLASS; }
bool mxIsLogicalScalarTrue(const mxArray* a) {
  return mxIsLogical(a) && standin::count_of(a->dims) == 1 && a->bytes && a->bytes[0] != 0;
}
bool mxIsStruct(const mxArray* a) { return check(a, "mxIsStruct") && a->cls == mxSTRUCT_CLASS && !a->is_object; }
bool mxIsNumeric(const mxArray* a) {
  // A size above 0 rules out cells, structs and objects. Char and logical arrays do have a size
  // and must be excluded by name.
  return check(a, "mxIsNumeric") && standin::elem_size(a->cls) > 0 && a->cls != mxCHAR_CLASS &&
         a->cls != mxLOGICAL_CLASS;
}
bool mxIsEmpty(const mxArray* a) { return check(a, "mxIsEmpty") && standin::count_of(a->dims) == 0; }
bool mxIsSparse(const mxArray* a) { return check(a, "mxIsSparse") && a->sparse; }
bool mxIsComplex(const mxArray* a) { return check(a, "mxIsComplex") && a->complex; }
mwSize mxGetNumberOfDimensions(const mxArray* a) { return check(a, "mxGetNumberOfDimensions") ? a->dims.size() : 0; }
const mwSize* mxGetDimensions(const mxArray* a) { return check(a, "mxGetDimensions") ? a->dims.data() : nullptr; }
mwSize mxGetNumberOfElements(const mxArray* a) {
  return check(a, "mxGetNumberOfElements") ? standin::count_of(a->dims) : 0;
}
size_t mxGetElementSize(const mxArray* a) { return check(a, "mxGetElementSize") ? standin::elem_size(a->cls) : 0; }
size_t mxGetM(const mxArray* a) { return check(a, "mxGetM") ? a->dims[0] : 0; }
// Folds the extents after the first into one, so a 2x3x4 array has 12 columns.
size_t mxGetN(const mxArray* a) {
  if (!check(a, "mxGetN")) return 0;
  mwSize n = 1;
  for (std::size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
  return n;
}
void mxSetM(mxArray* a, mwSize m) {
  // The result always has two extents: a 2x3x4 array set to 5 rows becomes 5x12. The data block
  // keeps its size.
  if (check(a, "mxSetM")) a->dims = {m, mxGetN(a)};
}
void mxSetN(mxArray* a, mwSize n) {
  if (check(a, "mxSetN")) a->dims = {a->dims[0], n};
}
int mxSetDimensions(mxArray* a, const mwSize* dims, mwSize ndims) {
  if (!check(a, "mxSetDimensions")) return 1;
  a->dims = standin::normal_dims(ndims, dims);
  return 0;
}
void* mxGetData(const mxArray* a) {
  if (!check(a, "mxGetData")) return nullptr;
  // Null for containers and for arrays made without data, with no misuse recorded.
  return a->bytes.get();
}
double* mxGetPr(const mxArray* a) {
  return mxIsDouble(a) ? reinterpret_cast<double*>(a->bytes.get()) : nullptr;
}
mxLogical* mxGetLogicals(const mxArray* a) {
  return mxIsLogical(a) ? reinterpret_cast<mxLogical*>(a->bytes.get()) : nullptr;
}
mxChar* mxGetChars(const mxArray* a) { return mxIsChar(a) ? reinterpret_cast<mxChar*>(a->bytes.get()) : nullptr; }

double mxGetScalar(const mxArray* a) {
  // Empty arrays and arrays without data read as 0.0, so a caller that must tell them from a true
  // zero has to ask mxIsEmpty first.
  if (!check(a, "mxGetScalar") || standin::count_of(a->dims) == 0 || !a->bytes) return 0.0;
  const unsigned char* p = a->bytes.get();
  switch (a->cls) {
    // Values are copied out with memcpy, because the block is an array of bytes and not of
    // doubles.
    case mxDOUBLE_CLASS: { double v; std::memcpy(&v, p, 8); return v; }
    case mxINT32_CLASS: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case mxLOGICAL_CLASS: return p[0] ? 1.0 : 0.0;
    case mxCHAR_CLASS: { mxChar v; std::memcpy(&v, p, 2); return v; }
    default: return 0.0;
  }
}

int mxGetString(const mxArray* a, char* buf, mwSize buflen) {
  if (!check(a, "mxGetString")) return 1;
  if (a->cls != mxCHAR_CLASS) {
    if (buflen > 0) buf[0] = '\0';
    return 1;
  }
  // Characters without data (an injected failure) read as none.
  const mwSize n = a->bytes ? standin::count_of(a->dims) : 0;
  // Must come before the comparison below, where buflen - 1 would wrap to a huge value for 0. The
  // terminator needs its place too: "abc" fits in 4 bytes but not in 3.
  if (buflen == 0) return 1;
  const auto* c = reinterpret_cast<const mxChar*>(a->bytes.get());
  // As Octave does: a text that does not fit is not copied at all.
  if (n > buflen - 1) {
    buf[0] = '\0';
    return 1;
  }
  for (mwSize i = 0; i < n; ++i) buf[i] = static_cast<char>(c[i] & 0xff);
  buf[n] = '\0';
  return 0;
}

mxArray* mxGetCell(const mxArray* a, mwIndex i) {
  if (!check(a, "mxGetCell") || a->cls != mxCELL_CLASS) return nullptr;
  // The index is linear and counts from 0. An empty slot also gives null, but without a report.
  if (i >= a->kids.size()) {
    standin::misuse("mxGetCell: index out of range");
    return nullptr;
  }
  return a->kids[i];
}
void mxSetCell(mxArray* a, mwIndex i, mxArray* v) {
  if (!check(a, "mxSetCell") || a->cls != mxCELL_CLASS) return;
  if (i >= a->kids.size()) {
    standin::misuse("mxSetCell: index out of range");
    return;
  }
  // Null is let through, as it empties the slot; any other value must be live before adopt reads
  // its parent.
  if (v && !check(v, "mxSetCell value")) return;
  standin::adopt(a, a->kids[i], v);
}
int mxGetNumberOfFields(const mxArray* a) {
  return check(a, "mxGetNumberOfFields") && a->cls == mxSTRUCT_CLASS ? static_cast<int>(a->fields.size()) : 0;
}
const char* mxGetFieldNameByNumber(const mxArray* a, int n) {
  if (!check(a, "mxGetFieldNameByNumber") || n < 0 || n >= static_cast<int>(a->fields.size())) return nullptr;
  return a->fields[static_cast<std::size_t>(n)].c_str();
}
int mxGetFieldNumber(const mxArray* a, const char* name) {
  if (!check(a, "mxGetFieldNumber") || !mxIsStruct(a) || !name) return -1;
  return standin::field_index(a, name);
}
mxArray* mxGetFieldByNumber(const mxArray* a, mwIndex i, int n) {
  if (!check(a, "mxGetFieldByNumber") || !mxIsStruct(a)) return nullptr;
  const std::size_t nf = a->fields.size();
  if (n < 0 || static_cast<std::size_t>(n) >= nf || i >= standin::count_of(a->dims)) {
    standin::misuse("mxGetFieldByNumber: index out of range");
    return nullptr;
  }
  return a->kids[i * nf + static_cast<std::size_t>(n)];
}
mxArray* mxGetField(const mxArray* a, mwIndex i, const char* name) {
  // A missing field or an element out of range gives null without a report, so code can probe for
  // optional fields. mxGetFieldByNumber records a misuse instead.
  if (!check(a, "mxGetField") || !mxIsStruct(a)) return nullptr;
  const int n = standin::field_index(a, name);
  if (n < 0 || i >= standin::count_of(a->dims)) return nullptr;
  return mxGetFieldByNumber(a, i, n);
}
void mxSetFieldByNumber(mxArray* a, mwIndex i, int n, mxArray* v) {
  if (!check(a, "mxSetFieldByNumber") || !mxIsStruct(a)) return;
  const std::size_t nf = a->fields.size();
  if (n < 0 || static_cast<std::size_t>(n) >= nf || i >= standin::count_of(a->dims)) {
    standin::misuse("mxSetFieldByNumber: index out of range");
    return;
  }
  if (v && !check(v, "mxSetFieldByNumber value")) return;
  standin::adopt(a, a->kids[i * nf + static_cast<std::size_t>(n)], v);
}
void mxSetField(mxArray* a, mwIndex i, const char* name, mxArray* v) {
  if (!check(a, "mxSetField") || !mxIsStruct(a)) return;
  int n = standin::field_index(a, name);
  // A name not yet present is added to the struct first, which gives all its elements a slot for
  // it.
  if (n < 0) n = mxAddField(a, name);
  if (n >= 0) mxSetFieldByNumber(a, i, n, v);
}
int mxAddField(mxArray* a, const char* name) {
  if (!check(a, "mxAddField") || !mxIsStruct(a) || !name) return -1;
  if (standin::field_index(a, name) >= 0) return -1;
  const std::size_t nf = a->fields.size();
  const std::size_t ne = standin::count_of(a->dims);
  // One more field widens each element's stretch of slots, so the old ones have to move. With 2
  // elements and 2 fields, field 0 of element 1 goes from index 2 to index 3. The children keep
  // their owner, so their parent pointers stay right.
  std::vector<mxArray*> kids(ne * (nf + 1), nullptr);
  for (std::size_t e = 0; e < ne; ++e)
    for (std::size_t f = 0; f < nf; ++f) kids[e * (nf + 1) + f] = a->kids[e * nf + f];
  a->kids = std::move(kids);
  a->fields.emplace_back(name);
  return static_cast<int>(nf);
}

mxArray* mxGetProperty(const mxArray* a, mwIndex i, const char* name) {
  if (!check(a, "mxGetProperty") || !a->is_object) return nullptr;
  // Counted for every read on an object, also when the property turns out not to exist.
  ++standin::S().counts.property_reads;
  const int n = standin::field_index(a, name);
  if (n < 0 || i >= standin::count_of(a->dims)) return nullptr;
  const mxArray* v = a->kids[i * a->fields.size() + static_cast<std::size_t>(n)];
  if (!v) return nullptr;
  // The copy counts as a creation, so an injected failure gives null here just as a missing
  // property does.
  if (standin::creation_fails()) return nullptr;
  return standin::duplicate(v);  // a copy, as the host gives
}

void mxSetProperty(mxArray* a, mwIndex i, const char* name, const mxArray* v) {
  if (!check(a, "mxSetProperty") || !a->is_object || !v || !check(v, "mxSetProperty value")) return;
  const int n = standin::field_index(a, name);
  if (n < 0 || i >= standin::count_of(a->dims)) {
    standin::misuse(std::string("mxSetProperty: no property ") + name);
    return;
  }
  mxArray*& slot = a->kids[i * a->fields.size() + static_cast<std::size_t>(n)];
  mxArray* old = slot;
  // Copied before the old value is destroyed, so v may even be that old value. The copy is a
  // temporary of the running call, but having a parent keeps it past the end of the call.
  mxArray* copy = standin::duplicate(v);  // the host stores a copy; the caller keeps its array
  standin::adopt(a, slot, copy);
  // adopt has only detached the old value. Destroying it here is right because mxGetProperty hands
  // out copies and never this array.
  if (old) standin::destroy_tree(old);
}

}  // extern "C"
