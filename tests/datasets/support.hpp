// Shared helpers of the dataset-class tests: caption lists from literals, near comparisons that
// keep the sign of an error and let NaN match NaN, and MATLAB-backed arrays from lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "core/memory.hpp"
#include "core/text.hpp"
#include "console_lines.hpp"
#include "datasets/datum_array.hpp"
#include "standin.hpp"

namespace vx::test {

using Doubles = std::vector<double>;
using Texts = std::vector<std::string>;

/// A caption list with one line per text.
inline PlainArray<Text256, 1> lines_of(const std::vector<std::string>& texts) {
  PlainArray<Text256, 1> l;
  l.allocate({static_cast<Index>(texts.size())});
  Index i = 0;
  for (const std::string& t : texts) l(i++) = t;
  return l;
}
inline PlainArray<Text256, 1> lines_of(std::initializer_list<std::string> texts) {
  return lines_of(std::vector<std::string>(texts));
}

/// The trimmed lines of a list (none when it is not allocated).
inline Texts texts_of(const PlainArray<Text256, 1>& l) {
  Texts t;
  for (const Text256& line : l.flat()) t.emplace_back(line.trimmed());
  return t;
}

/// Equal to a relative 1e-13, the sign included; NaN matches NaN, an infinity only itself.
inline ::testing::AssertionResult near(double got, double want) {
  const bool ok = std::isnan(want) ? std::isnan(got)
                  : std::isinf(want) ? got == want
                                     : std::abs(got - want) <= 1e-13 * std::max(1.0, std::abs(want));
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " against " << want;
}

inline ::testing::AssertionResult near(const Doubles& got, const Doubles& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (auto r = near(got[i], want[i]); !r) return ::testing::AssertionFailure() << "element " << i << ": " << r.message();
  return ::testing::AssertionSuccess();
}

/// The elements of a pointer array.
inline Doubles values_of(const PtrArray<double, 1>& a) { return Doubles(a.flat().begin(), a.flat().end()); }

/// The storage is the data of a MATLAB array (so that it reaches MATLAB without a copy).
template <int R>
bool matlab_backed(const PtrArray<double, R>& a) {
  return KRFmemory_lookup(a, false, false).mx_array != nullptr;
}

/// A view of a list as the set and create routines take it.
inline Grid<const double, 1> grid_of(const Doubles& d) {
  return Grid<const double, 1>(d.data(), {static_cast<Index>(d.size())});
}

/// Both fields of a datum array, as a create takes them; the lists must outlive the create.
inline Given<KRTdatum_array> datum_fields(const Doubles& signal, const Doubles& error) {
  Given<KRTdatum_array> g;
  g.with(&KRTdatum_array::signal, std::span<const double>(signal))
      .with(&KRTdatum_array::error, std::span<const double>(error));
  return g;
}

/// A valid datum array made from the two lists, under an entry name of its own; the console is left
/// empty.
inline KRTdatum_array datum_array_of(const Doubles& signal, const Doubles& error, const char* name = "own") {
  KRTstatus s;
  KRTdatum_array d;
  KRFcreate_fields(d, datum_fields(signal, error), s);
  d.base.entry_name = name;
  standin::take_output();
  return d;
}

/// An error as the console shows it: trailing blanks dropped, every "%" as "+".
inline std::string shown(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  std::replace(text.begin(), text.end(), '%', '+');
  return E(text);
}
inline Lines shown_all(const std::vector<std::string>& texts) {
  Lines l;
  for (const std::string& t : texts) l.push_back(shown(t));
  return l;
}

}  // namespace vx::test
