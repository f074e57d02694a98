// Control of the in-process host stand-in: calls into the library as MATLAB makes them, classdef-like
// classes with a constructor and "extend", captured console output and warnings, counts of arrays
// made and destroyed, misuse detection and injected failures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mex.h"

namespace standin {

/// One property of a class: its name and the maker of its default value (null: an empty double).
struct Property {
  std::string name;
  std::function<mxArray*()> make_default;
};

/// A MATLAB-side class: the constructor with no arguments makes the defaults; "extend"(obj, n) makes
/// a 1-by-n array whose every element is constructed afresh.
struct ClassDef {
  std::string name;
  std::vector<Property> properties;
  /// Runs inside each construction (a constructor that calls the library, say).
  std::function<void()> on_construct;
  /// The class it derives from, if any: `isa` holds for it too.
  std::string parent;
};

void define_class(ClassDef def);
/// A copy of a class's definition (one defined before).
ClassDef class_definition(const std::string& name);

/// A MATLAB function reachable through mexCallMATLAB.
using Function = std::function<void(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[])>;
void define_function(const std::string& name, Function f);

/// The outcome of one call into mexFunction.
struct CallResult {
  std::vector<mxArray*> outputs;  // owned by the caller (destroy them, or leave them to reset())
  bool failed = false;            // the call ended in a MATLAB error
  std::string error;              // its text
};

/// Calls mexFunction as MATLAB would: the inputs stay the caller's; arrays the call made and did not
/// return are destroyed when it ends, and so are all of them when it fails.
CallResult call(int nlhs, const std::vector<mxArray*>& inputs);

/// An entry point with mexFunction's signature (a test's own operation table behind the library's
/// entry, say).
using Entry = std::function<void(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])>;
/// The same as `call`, through the given entry point instead of mexFunction.
CallResult call(int nlhs, const std::vector<mxArray*>& inputs, const Entry& entry);

/// Runs once, right after the next text is printed with mexPrintf: a test acts inside a call at the
/// point where the call reports (before what it does after the report).
void after_next_print(std::function<void()> action);
/// Everything printed with mexPrintf since the last take, and empties it.
std::string take_output();
/// Warnings issued since the last take, and empties them.
std::vector<std::string> take_warnings();
/// Errors of the interface's misuse (a destroyed handle used, an array destroyed twice, a child
/// destroyed inside its container); each is a fault of the library.
std::vector<std::string> take_misuses();

struct Counts {
  long created = 0;
  long long data_bytes = 0;  // bytes of data of every array created, duplicates included
  long long array_ns = 0;    // time spent making numeric arrays and destroying arrays
  long destroyed = 0;
  long live = 0;
  long property_reads = 0;  // values of class-object properties read
};
Counts counts();
bool is_live(const mxArray* a);
bool locked();
/// Whether the MEX file has asked for a function to run when it is let go (mexAtExit).
bool exit_function_registered();
/// Lets the MEX file go, as clear, clear mex or the host's exit do: its exit function runs once
/// (the next call registers it again, as a fresh load would). False, doing nothing, while it is
/// locked.
bool unload();

// Injected failures.
/// The next n array creations return NULL (as when memory runs out).
void fail_next_creations(int n);
/// Numeric arrays with no elements get no data address.
void null_data_for_empty(bool on);
/// The next n numeric arrays get no data address.
void null_data_next(int n);
/// The constructor of the class fails (a MATLAB error) from its (skip+1)-th call on.
void fail_constructor(const std::string& class_name, int skip = 0);

/// Destroys every live array, forgets classes, functions, failures and captures. The lock and the
/// exit function stay, as the library stays loaded.
void reset();

// Makers of input values.
mxArray* str(const std::string& s);
mxArray* num(double v);
mxArray* row(const std::vector<double>& v);
/// A 1-by-n double array flagged sparse; its data is held full, so only the flag sets it apart.
mxArray* sparse_row(const std::vector<double>& v);
mxArray* i32row(const std::vector<int32_t>& v);
mxArray* logical(bool v);
mxArray* cell(const std::vector<mxArray*>& elements);  // takes the elements
/// A 1-by-n array of objects of a defined class, constructed as "extend" does.
mxArray* object(const std::string& class_name, mwSize n = 1);

/// Text of a char array, as 8-bit.
std::string text_of(const mxArray* a);
/// The rows of a character matrix, as 8-bit, each without its trailing blanks; none for an array
/// of another class.
std::vector<std::string> text_rows(const mxArray* a);

/// Deep equality: class, object class name, dimensions, sparse and complex flags, data bytes, and
/// fields or properties and cells, recursively. A destroyed array is a misuse and equals nothing.
bool same(const mxArray* a, const mxArray* b);

}  // namespace standin
