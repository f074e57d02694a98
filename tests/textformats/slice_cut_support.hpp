// Helpers of the slice and cut file tests: slices and cuts held in plain vectors, written and read
// through the library's routines, a folder of scratch files and the golden files beside the tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console_lines.hpp"
#include "core/memory.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"
#include "text_io_support.hpp"
#include "textformats/slice_cut.hpp"

namespace vx::test {

using Values = std::vector<double>;

/// Equal values, NaN equal to NaN.
inline bool same_values(const Values& a, const Values& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}

inline std::string show(const Values& v) {
  std::string s = "{";
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
  return s + "}";
}

#define EXPECT_VALUES(got, want) EXPECT_TRUE(::vx::test::same_values(got, want)) \
  << "got " << ::vx::test::show(got) << ", want " << ::vx::test::show(want)

inline Values values_of(const PtrArray<double, 1>& a) { return {a.flat().begin(), a.flat().end()}; }
inline Values values_of(const PtrArray<double, 2>& a) { return {a.flat().begin(), a.flat().end()}; }

inline std::vector<std::string> lines_of(const PlainArray<Text256, 1>& footer) {
  std::vector<std::string> lines;
  for (const Text256& t : footer.flat()) lines.emplace_back(t.view());
  return lines;
}

inline std::vector<Text256> texts(const std::vector<std::string>& lines) { return {lines.begin(), lines.end()}; }

/// A slice or a cut in plain vectors; a cut leaves `header` and `c` empty. The pixel matrix is held
/// column by column, `rows` values each.
struct Contents {
  Values header, x, y, c, e, npix;
  Index rows = kSlicePixelRows;
  Values pixels;
  std::vector<std::string> footer;

  [[nodiscard]] Grid<const double, 2> pixel_grid() const {
    const Index cols = rows == 0 ? 0 : static_cast<Index>(pixels.size()) / rows;
    return Grid<const double, 2>(pixels.data(), {rows, cols});
  }
};

inline void put_slice(std::string_view name, const Contents& s, KRTstatus& status) {
  const std::vector<Text256> footer = texts(s.footer);
  KRFput_slice(name, s.header, s.x, s.y, s.c, s.e, s.npix, s.pixel_grid(), footer, status);
}

inline void put_cut(std::string_view name, const Contents& s, KRTstatus& status) {
  const std::vector<Text256> footer = texts(s.footer);
  KRFput_cut(name, s.x, s.y, s.e, s.npix, s.pixel_grid(), footer, status);
}

/// What a reader gave: the outputs as the gateway holds them.
struct ReadBack {
  SliceHeader header{};
  PtrArray<double, 1> x, y, c, e, npix;
  PtrArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  KRTstatus status;

  [[nodiscard]] bool any_array() const {
    return x.associated() || y.associated() || c.associated() || e.associated() || npix.associated() ||
           pixels.associated() || footer.allocated();
  }
  /// The outputs in plain vectors (a cut's rows set to 6 by its reader's matrix).
  [[nodiscard]] Contents contents() const {
    Contents s;
    s.header.assign(header.begin(), header.end());
    s.x = values_of(x);
    s.y = values_of(y);
    s.c = values_of(c);
    s.e = values_of(e);
    s.npix = values_of(npix);
    s.rows = pixels.extent(0);
    s.pixels = values_of(pixels);
    s.footer = lines_of(footer);
    return s;
  }
};

inline void get_slice(std::string_view name, ReadBack& r) {
  KRFget_slice(name, r.header, r.x, r.y, r.c, r.e, r.npix, r.pixels, r.footer, r.status);
}

inline void get_cut(std::string_view name, ReadBack& r) {
  KRFget_cut(name, r.x, r.y, r.e, r.npix, r.pixels, r.footer, r.status);
}

/// A fresh folder per test on an emptied host.
class SliceCutTest : public testing::StandinTest {
 protected:
  [[nodiscard]] std::string path(const std::string& name) const { return scratch_.path(name); }
  /// A file of the given text in the folder; its name.
  std::string file(const std::string& name, const std::string& text) {
    write_bytes(path(name), text);
    return path(name);
  }

  ScratchFolder scratch_{"slice_cut"};
};

}  // namespace vx::test
