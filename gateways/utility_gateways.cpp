// The operations of no class: text files of neighbouring tools (slice, cut and spe files), the file
// type, search-path translation and the regridding test. Every argument and result is a plain MATLAB
// value; each gateway reads its inputs in slot order, makes one module call and sends its outputs in
// slot order.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "files/fileio.hpp"
#include "files/search_paths.hpp"
#include "gateways/frame.hpp"
#include "kernels/regrid.hpp"
#include "textformats/slice_cut.hpp"
#include "textformats/spe_files.hpp"

namespace vx {

namespace {

/// The inputs of one call, read in slot order. The first refusal stops the reading, so the module
/// routine never sees an input left as it was before the call: every local starts blank, 0 or empty.
/// A refusal names the input by the role its operation's documentation gives it.
class Inputs {
 public:
  Inputs(const GatewayArgs& a, std::span<const ArgumentDoc> docs, KRTstatus& status)
      : a_(a), docs_(docs), status_(status) {}

  [[nodiscard]] bool ok() const { return !failed(status_); }

  /// A file name, or a search-path name and a file name joined by ":::": a character array of at
  /// most 256 characters. A longer one is refused, not cut, since the first 256 characters may
  /// name another file.
  Inputs& name(Text256& text) {
    if (take()) KRBfileNameArgument(a_, k_, text, status_, /*empty_is_blank=*/false, role());
    return *this;
  }
  /// The first values of a real array, which must hold at least as many.
  Inputs& values(std::span<double> first) {
    if (take() && real_array()) {
      if (mxGetNumberOfElements(a_.arg(k_)) < first.size())
        KRBrefuse(a_, k_, role(), "at least " + std::to_string(first.size()) + " real values",
                  found_count(static_cast<std::int64_t>(mxGetNumberOfElements(a_.arg(k_)))), status_);
      else
        KRBgetFromBinding<double, 1>(a_.arg(k_), " ", 1, 0, Grid<double, 1>(first.data(), {static_cast<Index>(first.size())}), status_);
    }
    return *this;
  }
  /// A real array of rank 1 (a row or a column) or 2, viewed in place; it may be empty.
  template <int R>
  Inputs& array(PtrArray<double, R>& view) {
    if (!take() || !real_array()) return *this;
    if constexpr (R == 1)
      KRBgetVectorArgument(a_, k_, view, status_, role());
    else
      KRBgetFromBindingPtr<double, R>(a_.arg(k_), " ", 1, 0, view, status_);
    return *this;
  }
  /// Lines of text: a character matrix (one per row) or a cell array of texts.
  Inputs& lines(PlainArray<Text256, 1>& texts) {
    if (take()) {
      if (!mxIsChar(a_.arg(k_)) && !mxIsCell(a_.arg(k_)))
        KRBrefuseArgument(a_, k_, kHoldsLines, status_, role());
      else
        KRBgetFromBindingAlloc_c1(a_.arg(k_), " ", 1, 0, texts, status_);
    }
    return *this;
  }
  Inputs& real(double& value) {
    if (take()) KRBrealArgument(a_, k_, value, status_, role());
    return *this;
  }
  Inputs& integer(std::int32_t& value) {
    if (take()) KRBintegerArgument(a_, k_, value, status_, role());
    return *this;
  }

 private:
  /// Moves to the next slot; false once an earlier input has failed.
  bool take() {
    ++k_;
    return ok();
  }
  bool real_array() { return mxIsDouble(a_.arg(k_)) || KRBrefuseArgument(a_, k_, kHoldsRealArray, status_, role()); }
  /// The role of the current slot.
  [[nodiscard]] std::string_view role() const {
    return k_ >= 1 && static_cast<std::size_t>(k_) <= docs_.size() ? docs_[static_cast<std::size_t>(k_ - 1)].role
                                                                    : std::string_view{};
  }

  const GatewayArgs& a_;
  std::span<const ArgumentDoc> docs_;
  KRTstatus& status_;
  int k_ = 0;
};

/// The outputs of one call, sent in slot order into the slots MATLAB asked for (at least the first)
/// and only when the status holds no error; after an error every slot stays without an array.
class Outputs {
 public:
  Outputs(const GatewayArgs& a, KRTstatus& status) : a_(a), status_(status) {}

  template <class... V>
  void send(const V&... values) {
    if (failed(status_)) return;
    (one(values), ...);
  }

 private:
  MxArray** slot() { return k_ < std::max(a_.nlhs, 1) ? &a_.plhs[k_] : nullptr; }

  /// An array of no elements goes back as an empty array of its shape, after the sender's message,
  /// so that a valid read of nothing assigns every output the caller names.
  template <int R>
  void one(const PtrArray<double, R>& array) {
    if (MxArray** s = slot()) KRBsendOutputToBinding(*s, array, status_);
    ++k_;
  }
  void one(std::span<const double> values) {
    if (MxArray** s = slot())
      KRBsendToBinding<double, 1>(*s, " ", 1, 0,
                                  Grid<const double, 1>(values.data(), {static_cast<Index>(values.size())}),
                                  status_);
    ++k_;
  }
  void one(const PlainArray<Text256, 1>& lines) {
    if (MxArray** s = slot()) KRBsendToBinding_c1<256>(*s, " ", 1, 0, lines.flat(), status_, true);
    ++k_;
  }
  void one(const Text256& text) {
    if (MxArray** s = slot()) KRBsendToBinding_c0(*s, " ", 1, 0, text.view(), status_);
    ++k_;
  }
  void one(double value) {
    if (MxArray** s = slot()) KRBsendToBinding_d0(*s, " ", 1, 0, value, status_);
    ++k_;
  }
  void one(std::int32_t value) {
    if (MxArray** s = slot()) KRBsendToBinding_i0(*s, " ", 1, 0, value, status_);
    ++k_;
  }

  const GatewayArgs& a_;
  KRTstatus& status_;
  int k_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Slice, cut and spe files

void get_slice(Inputs& in, Outputs& out, KRTstatus& status) {
  Text256 name;
  if (!in.name(name).ok()) return;
  SliceHeader header{};
  PtrArray<double, 1> x, y, c, e, npix;
  PtrArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  KRFget_slice(name.view(), header, x, y, c, e, npix, pixels, footer, status);
  out.send(std::span<const double>(header), x, y, c, e, npix, pixels, footer);
}

void put_slice(Inputs& in, Outputs& out, KRTstatus& status) {
  Text256 name;
  SliceHeader header{};
  PtrArray<double, 1> x, y, c, e, npix;
  PtrArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  if (!in.name(name).values(header).array(x).array(y).array(c).array(e).array(npix).array(pixels).lines(footer).ok())
    return;
  KRFput_slice(name.view(), header, x.flat(), y.flat(), c.flat(), e.flat(), npix.flat(), pixels.grid(), footer.flat(),
               status);
  out.send(0.0);
}

void get_cut(Inputs& in, Outputs& out, KRTstatus& status) {
  Text256 name;
  if (!in.name(name).ok()) return;
  PtrArray<double, 1> x, y, e, npix;
  PtrArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  KRFget_cut(name.view(), x, y, e, npix, pixels, footer, status);
  out.send(x, y, e, npix, pixels, footer);
}

void put_cut(Inputs& in, Outputs& out, KRTstatus& status) {
  Text256 name;
  PtrArray<double, 1> x, y, e, npix;
  PtrArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  if (!in.name(name).array(x).array(y).array(e).array(npix).array(pixels).lines(footer).ok()) return;
  KRFput_cut(name.view(), x.flat(), y.flat(), e.flat(), npix.flat(), pixels.grid(), footer.flat(), status);
  out.send(0.0);
}

void get_spe(Inputs& in, Outputs& out, KRTstatus& status) {
  Text256 name;
  if (!in.name(name).ok()) return;
  PtrArray<double, 2> s, err;
  PtrArray<double, 1> energies;
  KRFget_spe(name.view(), s, err, energies, status);
  out.send(s, err, energies);
}

void put_spe(Inputs& in, Outputs& out, KRTstatus& status) {
  Text256 name;
  PtrArray<double, 2> s, err;
  PtrArray<double, 1> energies;
  if (!in.name(name).array(s).array(err).array(energies).ok()) return;
  KRFput_spe(name.view(), s.grid(), err.grid(), energies.flat(), status);
  out.send(0.0);
}

// ---------------------------------------------------------------------------------------------
// File type, translation and the regridding test

void filetype(Inputs& in, Outputs& out, KRTstatus& status) {
  Text256 name;
  if (!in.name(name).ok()) return;
  out.send(KRFfile_type(name.trimmed()));
}

template <bool Write>
void translate(Inputs& in, Outputs& out, KRTstatus& status) {
  Text256 spec;
  if (!in.name(spec).ok()) return;
  const Text256 resolved(Write ? KRFtranslate_write(spec.view(), kFileReadWrite) : KRFtranslate_read(spec.view()));
  out.send(resolved);
}

void test_regrid(Inputs& in, Outputs& out, KRTstatus& status) {
  PtrArray<double, 1> q_axis, angle_axis;
  PtrArray<double, 2> table, spare;
  std::array<double, 5> reals{};
  std::int32_t n = 0;
  in.array(q_axis).array(angle_axis).array(table).array(spare);
  for (double& r : reals) in.real(r);
  if (!in.integer(n).ok()) return;
  n = std::max(n, 0);
  PtrArray<double, 2> result, zero;
  KRFallocDims(result, {n, n}, status);
  KRFallocDims(zero, {n, n}, status);
  if (failed(status)) return;
  KRFregrid_test(q_axis.vec(), angle_axis.vec(), table.grid(), spare.grid(), reals[0], reals[1], reals[2],
                 reals[3], reals[4], n, result.grid(), zero.grid());
  out.send(result, zero);
}

// ---------------------------------------------------------------------------------------------
// The table

using UtilityBody = void (*)(Inputs&, Outputs&, KRTstatus&);

/// Every input is needed: the call is refused before anything is read when one is missing.
template <OperationName Name, UtilityBody Body, const auto& Docs>
void run_utility(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& status) {
  const GatewayArgs a{nlhs, plhs, nrhs, prhs, kUtilityName, Name.view()};
  if (!KRBcheckArguments(a, static_cast<int>(std::size(Docs)), status)) return;
  Inputs in(a, Docs, status);
  Outputs out(a, status);
  Body(in, out, status);
}

/// The row of a utility operation: its inputs, in slot order, are those its documentation gives.
template <OperationName Name, UtilityBody Body, const auto& Docs>
constexpr GatewayRow utility() {
  static_assert(documented(Docs), "every input of a utility operation is documented");
  return {Name.view(), &run_utility<Name, Body, Docs>, Docs};
}

// The inputs of each operation, in slot order: the role a refusal names and what the input must hold.
namespace inputs {
constexpr ArgumentDoc kFileName{1, "file name", kHoldsText};
constexpr std::array kFileOnly{kFileName};
// The header's values, as many as the slice header holds.
static_assert(std::tuple_size_v<SliceHeader> == 6);
constexpr std::string_view kHoldsHeader = "at least 6 real values";
constexpr std::array kPutSlice{kFileName,
                               ArgumentDoc{2, "header", kHoldsHeader},
                               ArgumentDoc{3, "x", kHoldsRealArray},
                               ArgumentDoc{4, "y", kHoldsRealArray},
                               ArgumentDoc{5, "c", kHoldsRealArray},
                               ArgumentDoc{6, "e", kHoldsRealArray},
                               ArgumentDoc{7, "npix", kHoldsRealArray},
                               ArgumentDoc{8, "pixels", kHoldsRealArray},
                               ArgumentDoc{9, "footer", kHoldsLines}};
constexpr std::array kPutCut{kFileName,
                             ArgumentDoc{2, "x", kHoldsRealArray},
                             ArgumentDoc{3, "y", kHoldsRealArray},
                             ArgumentDoc{4, "e", kHoldsRealArray},
                             ArgumentDoc{5, "npix", kHoldsRealArray},
                             ArgumentDoc{6, "pixels", kHoldsRealArray},
                             ArgumentDoc{7, "footer", kHoldsLines}};
constexpr std::array kPutSpe{kFileName, ArgumentDoc{2, "signal", kHoldsRealArray},
                             ArgumentDoc{3, "error", kHoldsRealArray},
                             ArgumentDoc{4, "energy boundaries", kHoldsRealArray}};
constexpr std::array kTestRegrid{ArgumentDoc{1, "first axis", kHoldsRealArray},
                                 ArgumentDoc{2, "second axis", kHoldsRealArray},
                                 ArgumentDoc{3, "data matrix", kHoldsRealArray},
                                 ArgumentDoc{4, "second matrix", kHoldsRealArray},
                                 ArgumentDoc{5, "v start", kHoldsReal},
                                 ArgumentDoc{6, "v end", kHoldsReal},
                                 ArgumentDoc{7, "t start", kHoldsReal},
                                 ArgumentDoc{8, "t end", kHoldsReal},
                                 ArgumentDoc{9, "incidence angle", kHoldsReal},
                                 ArgumentDoc{10, "n", kHoldsInteger}};
}  // namespace inputs

constexpr std::array kUtilityRows{
    utility<"getslice", get_slice, inputs::kFileOnly>(),
    utility<"putslice", put_slice, inputs::kPutSlice>(),
    utility<"getcut", get_cut, inputs::kFileOnly>(),
    utility<"putcut", put_cut, inputs::kPutCut>(),
    utility<"getspe", get_spe, inputs::kFileOnly>(),
    utility<"putspe", put_spe, inputs::kPutSpe>(),
    utility<"filetype", filetype, inputs::kFileOnly>(),
    utility<"translate_read", translate<false>, inputs::kFileOnly>(),
    utility<"translate_write", translate<true>, inputs::kFileOnly>(),
    utility<"test_regrid", test_regrid, inputs::kTestRegrid>(),
};
static_assert(first_misnamed_row(kUtilityName, kUtilityRows) == kUtilityRows.size(), "a row is not an operation of the table");

}  // namespace

std::span<const GatewayRow> utility_rows() { return kUtilityRows; }

}  // namespace vx
