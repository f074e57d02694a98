// The MATLAB-side class of a library class, written from its field list: the properties carry the
// field names and defaults, the constructor with no arguments makes every nested object, and
// "extend"(object, n) gives n objects each constructed afresh (copies of one object would share
// their storage on some hosts).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <type_traits>

#include "core/array.hpp"
#include "core/record.hpp"
#include "core/text.hpp"

namespace vx {

namespace detail {

template <class T>
struct is_array_member : std::false_type {};
template <class T, int R>
struct is_array_member<PlainArray<T, R>> : std::true_type {};
template <class T, int R>
struct is_array_member<PtrArray<T, R>> : std::true_type {};

inline std::string matlab_quote(std::string_view s) {
  std::string r = "'";
  for (char c : s) {
    r += c;
    if (c == '\'') r += '\'';
  }
  return r + "'";
}

/// The MATLAB expression of a member's default value; empty for a nested object (made in the
/// constructor instead).
template <class M>
std::string matlab_default(const M& v) {
  if constexpr (Record<M>) {
    return {};
  } else if constexpr (std::is_same_v<M, bool>) {
    return v ? "true" : "false";
  } else if constexpr (std::is_same_v<M, std::int32_t>) {
    return "int32(" + std::to_string(v) + ")";
  } else if constexpr (std::is_floating_point_v<M>) {
    if (std::isnan(v)) return "NaN";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(v));
    return buf;
  } else if constexpr (requires { v.trimmed(); }) {
    return matlab_quote(v.trimmed());
  } else if constexpr (requires { std::tuple_size<M>::value; }) {
    using E = typename M::value_type;
    const std::string n = std::to_string(std::tuple_size<M>::value);
    if constexpr (std::is_same_v<E, std::int32_t>) {
      if (std::all_of(v.begin(), v.end(), [](E e) { return e == 0; })) return "zeros(1, " + n + ", 'int32')";
    } else if constexpr (std::is_floating_point_v<E>) {
      if (std::all_of(v.begin(), v.end(), [](E e) { return std::isnan(e); })) return "nan(1, " + n + ")";
    } else {
      return "[]";
    }
    // Other defaults element by element, so that a new MATLAB object holds the default image.
    std::string list;
    for (const E& e : v) list += (list.empty() ? "" : " ") + matlab_default(e);
    return "[" + list + "]";
  } else {
    static_assert(is_array_member<M>::value, "no MATLAB default for this member type");
    return "[]";
  }
}

}  // namespace detail

/// The text of the classdef file of class C.
template <Record C>
std::string matlab_classdef() {
  const C image{};
  const std::string name(C::class_name);
  std::string props, nested;
  for_each_field(image, [&](std::string_view field, const auto& value) {
    using M = std::decay_t<decltype(value)>;
    const std::string f(field);
    if constexpr (Record<M>) {
      props += "    " + f + " = [];\n";
      nested += "      obj." + f + " = " + std::string(M::class_name) + "();\n";
    } else {
      props += "    " + f + " = " + detail::matlab_default(value) + ";\n";
    }
  });
  return "classdef " + name + "\n" +
         "  % " + name + " of libvemoexc, written from the library's field list of the class.\n" +
         "  properties\n" + props + "  end\n" +
         "  methods\n" +
         "    function obj = " + name + "()\n" + nested + "    end\n" +
         "    function r = extend(obj, n)\n" +
         "      % one element is a plain object: a one-element object array cannot be indexed into\n" +
         "      r = " + name + "();\n" +
         "      if n == 1\n" +
         "        return;\n" +
         "      end\n" +
         "      r = r(1, []);\n" +
         "      for i = 1:n\n" +
         "        r(1, i) = " + name + "();\n" +
         "      end\n" +
         "    end\n" +
         "  end\n" +
         "end\n";
}

}  // namespace vx
