// Datasets of one and two dimensions for the tests: axes from their captions, units and codes, the
// fields of a one-dimensional create, and valid datasets whose labels a test names only where it
// needs others.
#pragma once

#include <gtest/gtest.h>

#include "binding/class_template.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/support.hpp"
#include "standin.hpp"

namespace vx::test {

/// Values of an nx by ny array, column by column (row j of the dataset is column j).
using Rows = std::vector<Doubles>;

/// nx by ny storage from rows of equal length.
inline Doubles flat_of(const Rows& rows) {
  Doubles f;
  for (const Doubles& r : rows) f.insert(f.end(), r.begin(), r.end());
  return f;
}

/// A valid axis of caption lines, units and code.
inline KRTaxis axis_of(const Texts& caption, const char* units, const char* code) {
  KRTstatus s;
  KRTaxis a;
  KRFcreate_fields(
      a,
      Given<KRTaxis>().with(&KRTaxis::caption, lines_of(caption)).with(&KRTaxis::units, units).with(&KRTaxis::code, code),
      s);
  EXPECT_FALSE(failed(s));
  return a;
}
inline KRTaxis axis_of(const char* caption, const char* units, const char* code) {
  return axis_of(Texts{caption}, units, code);
}

/// Equal in valid flag, caption, units and code.
inline ::testing::AssertionResult same_axis(const KRTaxis& got, const KRTaxis& want) {
  if (got.base.valid == want.base.valid && texts_of(got.caption) == texts_of(want.caption) &&
      got.units == want.units && got.code == want.code)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "axes differ: code '" << got.code.trimmed() << "' and '"
                                       << want.code.trimmed() << "', units '" << got.units.trimmed() << "' and '"
                                       << want.units.trimmed() << "'";
}

/// A valid axis of the code (units from the table).
inline KRTaxis code_axis(const char* code) {
  KRTstatus s;
  KRTaxis a;
  KRFcreate_code_axis(a, code, s);
  EXPECT_FALSE(failed(s)) << code;
  return a;
}

/// Every field of a one-dimensional dataset, as a create takes them. What it refers to must outlive
/// the create, as temporaries of the create's own statement do.
inline Given<KRTdataset_1d> fields_1d(const TextLines& title, const Doubles& x, const Doubles& signal,
                                      const Doubles& error, const KRTaxis& s_axis, const KRTaxis& x_axis,
                                      bool x_distribution) {
  using D = KRTdataset_1d;
  Given<D> g;
  g.with(&D::title, title.flat())
      .with(&D::signal, grid_of(signal).flat())
      .with(&D::error, grid_of(error).flat())
      .with(&D::s_axis, s_axis)
      .with(&D::x, grid_of(x).flat())
      .with(&D::x_axis, x_axis)
      .with(&D::x_distribution, x_distribution);
  return g;
}

/// The labels of a dataset made for a test: two title lines, neutron counts per frame along the
/// signal, time of flight along x and energy transfer along y (two dimensions only), no
/// distributions, entry name "own".
struct Labels {
  Texts title{"run 1", "vanadium"};
  KRTaxis s_axis = axis_of({"neutron", "counts"}, "per frame", "$cts");
  KRTaxis x_axis = code_axis("$t");
  KRTaxis y_axis = code_axis("$w");
  bool x_distribution = false;
  bool y_distribution = false;
  const char* entry_name = "own";
  bool must_succeed = false;  // a refused create fails the test
};

/// A dataset created with every field, the console left empty.
inline KRTdataset_1d dataset_1d_of(const Doubles& x, const Doubles& signal, const Doubles& error,
                                   const Labels& l = {}) {
  KRTstatus s;
  KRTdataset_1d d;
  KRFcreate_fields(d, fields_1d(lines_of(l.title), x, signal, error, l.s_axis, l.x_axis, l.x_distribution), s);
  d.base.entry_name = l.entry_name;
  EXPECT_FALSE(l.must_succeed && failed(s));
  standin::take_output();
  return d;
}

/// A dataset created with every field, x along the first dimension and one row per entry of
/// `signal` and `error`, the console left empty.
inline KRTdataset_2d dataset_2d_of(const Doubles& x, const Doubles& y, const Rows& signal, const Rows& error,
                                   const Labels& l = {}) {
  const Doubles fs = flat_of(signal), fe = flat_of(error);
  const auto grid2 = [](const Doubles& f, const Rows& rows) {
    const Index n = rows.empty() ? 0 : static_cast<Index>(rows.front().size());
    return Grid<const double, 2>(f.data(), {n, static_cast<Index>(rows.size())});
  };
  const TextLines title = lines_of(l.title);
  KRTstatus s;
  KRTdataset_2d d;
  KRFcreate_fields(d,
                   Given<KRTdataset_2d>()
                       .with(&KRTdataset_2d::title, title.flat())
                       .with(&KRTdataset_2d::signal, grid2(fs, signal))
                       .with(&KRTdataset_2d::error, grid2(fe, error))
                       .with(&KRTdataset_2d::s_axis, l.s_axis)
                       .with(&KRTdataset_2d::x, grid_of(x).flat())
                       .with(&KRTdataset_2d::x_axis, l.x_axis)
                       .with(&KRTdataset_2d::x_distribution, l.x_distribution)
                       .with(&KRTdataset_2d::y, grid_of(y).flat())
                       .with(&KRTdataset_2d::y_axis, l.y_axis)
                       .with(&KRTdataset_2d::y_distribution, l.y_distribution),
                   s);
  d.base.entry_name = l.entry_name;
  EXPECT_FALSE(l.must_succeed && failed(s));
  standin::take_output();
  return d;
}

}  // namespace vx::test
