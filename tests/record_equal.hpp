// One equality for objects of every class, walked over the field list at every depth: texts as
// the library compares them (trailing blanks ignored), numbers bit for bit (a NaN equals the same
// NaN), pointer arrays by associated-ness, extents and values, lists, nested objects and arrays of
// them, the base part. A difference names the path of the first field that differs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>

#include "binding/visit.hpp"
#include "core/record.hpp"

namespace vx::testing {

/// MATLAB has no absent array: a pointer array that went there absent comes back as one of no
/// elements. With `empty_is_absent` the two are equal.
struct EqualRule {
  bool empty_is_absent = false;
};

template <class M>
bool member_equal(const M& a, const M& b, const std::string& path, std::string& where, const EqualRule& rule = {});

namespace equal_detail {

template <class T>
bool same_value(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, double>)
    return std::memcmp(&a, &b, sizeof a) == 0;
  else
    return a == b;
}

template <class T>
std::string shown(const T& v) {
  std::ostringstream s;
  if constexpr (detail::is_fixed_text<T>::value)
    s << '"' << v.trimmed() << '"';
  else if constexpr (std::is_same_v<T, double>)
    s << (std::signbit(v) ? "-" : "") << std::abs(v);
  else
    s << v;
  return s.str();
}

template <class A>
bool same_elements(const A& a, const A& b, const std::string& path, std::string& where, const EqualRule& rule) {
  if (a.extents() != b.extents()) {
    where = path + ": extents differ";
    return false;
  }
  const auto fa = a.flat();
  const auto fb = b.flat();
  for (std::size_t i = 0; i < fa.size(); ++i) {
    if (!member_equal(fa[i], fb[i], path + "[" + std::to_string(i) + "]", where, rule)) return false;
  }
  return true;
}

}  // namespace equal_detail

template <Record C>
bool record_equal(const C& a, const C& b, const std::string& path, std::string& where, const EqualRule& rule = {}) {
  bool same = true;
  std::apply(
      [&](const auto&... f) {
        ((same = same && member_equal(a.*(f.member), b.*(f.member), path + "." + std::string(f.name), where, rule)), ...);
      },
      C::fields);
  return same;
}

template <class M>
bool member_equal(const M& a, const M& b, const std::string& path, std::string& where, const EqualRule& rule) {
  if constexpr (Record<M>) {
    return record_equal(a, b, path, where, rule);
  } else if constexpr (detail::is_ptr<M>::value) {
    if (rule.empty_is_absent && a.size() == 0 && b.size() == 0) return true;
    if (a.associated() != b.associated()) {
      where = path + (a.associated() ? ": associated, then not" : ": not associated, then associated");
      return false;
    }
    return !a.associated() || equal_detail::same_elements(a.grid(), b.grid(), path, where, rule);
  } else if constexpr (detail::is_plain<M>::value) {
    if (a.allocated() != b.allocated()) {
      where = path + (a.allocated() ? ": allocated, then not" : ": not allocated, then allocated");
      return false;
    }
    return !a.allocated() ||
           equal_detail::same_elements(a.grid(), b.grid(), path, where, rule);
  } else if constexpr (detail::is_std_array<M>::value) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!member_equal(a[i], b[i], path + "[" + std::to_string(i) + "]", where, rule)) return false;
    return true;
  } else {
    if (equal_detail::same_value(a, b)) return true;
    where = path + ": " + equal_detail::shown(a) + " then " + equal_detail::shown(b);
    return false;
  }
}

/// Equal field by field; else the path of the first field that differs and both values.
template <Record C>
::testing::AssertionResult fields_equal(const C& a, const C& b, const EqualRule& rule = {}) {
  std::string where;
  if (record_equal(a, b, std::string(C::class_name), where, rule)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << where;
}

}  // namespace vx::testing
