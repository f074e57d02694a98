// A small stand-in for the operation engine's two file modes, over a nested test object: enough
// to write and read objects through the object-file layer as the class visitors will.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "core/base.hpp"
#include "core/status.hpp"
#include "files/fileio.hpp"
#include "files/nexus_arrays.hpp"
#include "files/nexus_groups.hpp"
#include "files/nexus_text.hpp"

namespace vx::test {

/// File-write mode.
struct FileWriter {
  // Held by reference, so the file and the status must outlive the writer. The calls that take a
  // status all share this one, and the caller checks it after the visit.
  const KRTfileio& file;
  KRTstatus& status;
  static constexpr bool reading = false;

  // The group is made and opened before the body runs and closed after it, so the fields the body
  // names land inside it. A nested call of object within the body gives a nested group. Making,
  // opening and closing take no status.
  template <class Body>
  void object(const std::string& name, const std::string& class_name, Body body) {
    KRBfileMakeWay(file, name, class_name, status);
    KRBfileMakeGroup(file, name, class_name);
    KRBfileOpenGroup(file, name, class_name);
    body();
    KRBfileCloseGroup(file, name);
  }
  // The values are only written here, yet taken by non-const reference: the reader's overloads
  // look the same, so one visit body compiles for both modes. The type of the field picks the
  // overload.
  void field(const char* n, Text256& v) { KRBfileWriteChar(file, n, v.view(), status); }
  void field(const char* n, std::int32_t& v) { KRBfileWriteInteger(file, n, v, status); }
  void field(const char* n, double& v) { KRBfileWriteReal(file, n, v, status); }
  void field(const char* n, bool& v) { KRBfileWriteLogical(file, n, v, status); }
  // An array the object does not hold has no item: one an earlier write left goes.
  template <class T, int R>
  void field(const char* n, PlainArray<T, R>& a) {
    // Allocated is not the same as non-empty: an array of size 0 is still written as an item.
    if (a.allocated())
      KRBfileWrite(file, n, a.grid(), status);
    else
      KRBfileRemoveEntry(file, n, status);
  }
  template <class T, int R>
  void field(const char* n, PtrArray<T, R>& a) {
    if (a.associated())
      KRBfileWrite(file, n, a.grid(), status);
    else
      KRBfileRemoveEntry(file, n, status);
  }
  template <std::size_t N>
  void field(const char* n, std::array<double, N>& a) {
    // A fixed array has no absent state, so it is written each time and its length N comes from
    // the type.
    KRBfileWrite_d1(file, n, Vec<const double>(a.data(), N), status);
  }
  // A list of texts also matches the PlainArray template above. On an equal match C++ prefers the
  // non-template overload, which takes it to the character calls.
  void field(const char* n, PlainArray<Text256, 1>& l) {
    if (l.allocated())
      KRBfileWrite_c1(file, n, l.flat(), status);
    else
      KRBfileRemoveEntry(file, n, status);
  }
  /// Element groups past the array's length go, as the engine removes them.
  template <class E>
  std::size_t count(const char* n, const std::vector<E>& v) {
    KRBfileRemoveElements(file, n, static_cast<std::int32_t>(v.size()), status);
    return v.size();
  }
};

/// File-read mode.
struct FileReader {
  const KRTfileio& file;
  KRTstatus& status;
  static constexpr bool reading = true;

  // Nothing is made in this mode: the group must already be in the file under this name and class.
  template <class Body>
  void object(const std::string& name, const std::string& class_name, Body body) {
    KRBfileOpenGroup(file, name, class_name);
    body();
    KRBfileCloseGroup(file, name);
  }
  void field(const char* n, Text256& v) { KRBfileReadChar(file, n, v, status); }
  void field(const char* n, std::int32_t& v) { KRBfileReadInteger(file, n, v, status); }
  void field(const char* n, double& v) { KRBfileReadReal(file, n, v, status); }
  void field(const char* n, bool& v) { KRBfileReadLogical(file, n, v, status); }
  // An array whose item is missing comes back unallocated, which matches the writer removing the
  // item of an unallocated array.
  template <class T, int R>
  void field(const char* n, PlainArray<T, R>& a) {
    KRBfileReadAlloc(file, n, a, status);
  }
  template <class T, int R>
  void field(const char* n, PtrArray<T, R>& a) {
    KRBfileReadPtr(file, n, a, status);
  }
  // The storage cannot be resized, so the item must hold exactly N elements, and a missing one is
  // an error.
  template <std::size_t N>
  void field(const char* n, std::array<double, N>& a) {
    KRBfileRead_d1(file, n, Vec<double>(a.data(), N), status);
  }
  void field(const char* n, PlainArray<Text256, 1>& l) { KRBfileReadAlloc_c1(file, n, l, status); }
  /// Counts the element groups field_00001, field_00002, ... up to the first missing one.
  template <class E>
  std::size_t count(const char* n, std::vector<E>& v) {
    std::int32_t k = 0;
    // Only found decides; the class returned in cls is not looked at. With elements 1, 2 and 4 in
    // the file the count is 2, because the search ends at 3.
    for (bool found = true; found;) {
      Text256 cls;
      KRBfindGroup(file, KRBelementGroupName(n, k + 1), cls, found, status);
      if (found) ++k;
    }
    if (k > 0) v.resize(static_cast<std::size_t>(k));
    return v.size();
  }
};

// Must be called inside the body of the owner's object call, since the group "base" goes into
// whichever group is open.
template <class Op>
void visit_base(Op& op, KRTbase& b) {
  op.object("base", "KRTbase", [&] {
    op.field("entry_name", b.entry_name);
    op.field("initialised", b.initialised);
    op.field("valid", b.valid);
  });
}

struct Part {
  KRTbase base;
  Text256 label = "label";
  double weight = 0;
  PlainArray<double, 1> values;
  // Lets EXPECT_EQ compare a Part, and a vector of them, as a whole. A field added to Part has to
  // be added here and in visit, or a lost value goes unnoticed.
  friend bool operator==(const Part& a, const Part& b) {
    return a.base.entry_name == b.base.entry_name && a.base.initialised == b.base.initialised &&
           a.base.valid == b.base.valid && a.label == b.label && a.weight == b.weight && a.values == b.values;
  }
};

template <class Op>
void visit(Op& op, const std::string& name, Part& p) {
  op.object(name, "KRTpart", [&] {
    visit_base(op, p.base);
    op.field("label", p.label);
    op.field("weight", p.weight);
    op.field("values", p.values);
  });
}

// The members between them reach each field overload of both modes. A new member needs a line in
// visit, in sample_whole and in expect_equal.
struct Whole {
  KRTbase base;
  std::int32_t count = 0;
  double scale = 0;
  bool flag = false;
  Text256 title = "title";
  Text256 blank;
  PlainArray<double, 1> d1;
  PlainArray<std::int32_t, 2> i2;
  PlainArray<double, 3> d3;
  PlainArray<std::int32_t, 4> i4;
  PtrArray<double, 2> p2;
  std::array<double, 3> fixed{};
  PlainArray<Text256, 1> lines;
  Part part;
  std::vector<Part> parts;
};

template <class Op>
void visit(Op& op, const std::string& name, Whole& w) {
  op.object(name, "KRTwhole", [&] {
    visit_base(op, w.base);
    op.field("count", w.count);
    op.field("scale", w.scale);
    op.field("flag", w.flag);
    op.field("title", w.title);
    op.field("blank", w.blank);
    op.field("d1", w.d1);
    op.field("i2", w.i2);
    op.field("d3", w.d3);
    op.field("i4", w.i4);
    op.field("p2", w.p2);
    op.field("fixed", w.fixed);
    op.field("lines", w.lines);
    visit(op, "part", w.part);
    // The count has to come before the loop: when reading it sizes the vector that the loop then
    // indexes.
    const std::size_t n = op.count("parts", w.parts);
    // Group numbers start at 1 and vector indices at 0, so parts[0] is stored as element 1.
    for (std::size_t i = 0; i < n; ++i)
      visit(op, KRBelementGroupName("parts", static_cast<std::int32_t>(i + 1)), w.parts[i]);
  });
}

// Fills in storage order with steps of 1.25. Integer elements lose the fraction: a start of 10
// gives 10, 11, 12, 13, 15, 16. R is deduced from the array, so callers can pass the extents in
// plain braces.
template <class T, int R>
void fill_ramp(PlainArray<T, R>& a, const std::array<std::int32_t, R>& ext, double start) {
  KRTstatus s;
  alloc_plain_array(a, std::span<const std::int32_t>(ext), s);
  for (Index i = 0; i < a.size(); ++i) a.data()[i] = static_cast<T>(start + static_cast<double>(i) * 1.25);
}

/// A filled object: every kind of field holds something that shows its place.
inline Whole sample_whole() {
  Whole w;
  w.base.entry_name = "sample one";
  w.base.valid = true;
  w.count = -42;
  w.scale = 0.1;
  w.flag = true;
  // The leading blanks are part of the value and must survive the round trip.
  w.title = "  indented title";
  fill_ramp(w.d1, {4}, 1);
  fill_ramp(w.i2, {3, 2}, 10);
  fill_ramp(w.d3, {2, 3, 4}, -5);
  fill_ramp(w.i4, {2, 1, 3, 2}, 100);
  KRTstatus s;
  KRFallocDims(w.p2, {3, 5}, s);
  for (Index i = 0; i < w.p2.size(); ++i) w.p2.data()[i] = 0.5 * static_cast<double>(i);
  w.fixed = {7, 8, 9};
  w.lines.allocate({3});
  // Element 1 is given no text, so the list has a gap between two filled entries.
  w.lines(0) = "first line";
  w.lines(2) = "third";
  w.part.label = "inner";
  w.part.weight = 2.5;
  fill_ramp(w.part.values, {2}, 3);
  w.parts.resize(2);
  // The values of this part stay unallocated while those of the next are filled, so one vector
  // exercises both branches of the writer's array field.
  w.parts[0].label = "one";
  w.parts[1].label = "two";
  w.parts[1].weight = -1;
  fill_ramp(w.parts[1].values, {3}, 0);
  return w;
}

inline void expect_equal(const Whole& a, const Whole& b) {
  EXPECT_EQ(a.base.entry_name, b.base.entry_name);
  EXPECT_EQ(a.base.initialised, b.base.initialised);
  EXPECT_EQ(a.base.valid, b.base.valid);
  EXPECT_EQ(a.count, b.count);
  // Compared without a tolerance: 0.1 must come back as the very same double.
  EXPECT_EQ(a.scale, b.scale);
  EXPECT_EQ(a.flag, b.flag);
  EXPECT_EQ(a.title.view(), b.title.view());
  EXPECT_EQ(a.blank.view(), b.blank.view());
  EXPECT_EQ(a.d1, b.d1);
  EXPECT_EQ(a.i2, b.i2);
  EXPECT_EQ(a.d3, b.d3);
  EXPECT_EQ(a.i4, b.i4);
  // ASSERT leaves this function only; the calling test carries on after it.
  ASSERT_EQ(a.p2.associated(), b.p2.associated());
  EXPECT_EQ(a.p2.extents(), b.p2.extents());
  // With both ends given, std::equal also compares the lengths, so arrays of different size give
  // false and no read past the end.
  EXPECT_TRUE(std::equal(a.p2.flat().begin(), a.p2.flat().end(), b.p2.flat().begin(), b.p2.flat().end()));
  EXPECT_EQ(a.fixed, b.fixed);
  // Must stop here on a mismatch, because the loop indexes b.lines by the size of a.lines.
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (Index i = 0; i < a.lines.size(); ++i) EXPECT_EQ(a.lines(i).view(), b.lines(i).view());
  EXPECT_EQ(a.part, b.part);
  EXPECT_EQ(a.parts, b.parts);
}

}  // namespace vx::test
