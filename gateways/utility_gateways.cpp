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
#include "gateways/readers.hpp"
#include "kernels/regrid.hpp"
#include "textformats/slice_cut.hpp"
#include "textformats/spe_files.hpp"

namespace vx {

namespace {

/// The outputs of one call, sent in slot order into the slots MATLAB asked for (at least the first)
/// and only when the status holds no error; after an error every slot stays without an array.
class Outputs {
 public:
  // Both members are references: status_ is the caller's own status, so send sees an error left by
  // the module call just before it, and both objects must outlive this one. Each body uses an
  // Outputs as a temporary within one statement, which keeps to that.
  Outputs(const GatewayArgs& a, KRTstatus& status) : a_(a), status_(status) {}

  // The comma fold runs left to right, so the order of the arguments is the order of the MATLAB
  // outputs, and each value's static type picks the overload of one that sends it.
  template <class... V>
  void send(const V&... values) {
    // Tested once, before the first value: a failed read or write thus leaves plhs untouched,
    // whatever the arrays hold by then.
    if (failed(status_)) return;
    (one(values), ...);
  }

 private:
  // MATLAB passes nlhs = 0 for a call whose result is not assigned, yet plhs[0] may still be set
  // and becomes ans; hence the max. With nlhs = 0 the first value gets plhs[0] and the second a
  // null slot, and a null slot makes one skip the sending.
  MxArray** slot() { return k_ < std::max(a_.nlhs, 1) ? &a_.plhs[k_] : nullptr; }

  /// An array of no elements goes back as an empty array of its shape, after the sender's message,
  /// so that a valid read of nothing assigns every output the caller names.
  template <int R>
  void one(const PtrArray<double, R>& array) {
    if (MxArray** s = slot()) KRBsendOutputToBinding(*s, array, status_);
    ++k_;
  }
  // The values are viewed as a rank-one grid over the caller's storage, so the storage must last
  // until the send returns; get_slice passes its local header this way.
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
  // The 0-based slot of the next value. It starts at 0 in each object, so a gateway must send
  // everything through one Outputs: a second one would write plhs[0] again.
  int k_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The arguments

using FileName = NameArg<1, "file name">;
// K is the 1-based position of the argument in the MATLAB call: in putslice x is 3, because the
// name takes 1 and the header 2. Inserting an argument means renumbering those after it, here and
// in Header, which has its 2 built in.
template <int K, OperationName Role>
using Reals = VectorArg<K, Role, /*EmptyTaken=*/true>;
template <int K, OperationName Role>
using Matrix = MatrixArg<K, Role, /*EmptyTaken=*/true>;
// The header's values, as many as the slice header holds.
static_assert(std::tuple_size_v<SliceHeader> == 6);
// The rows of the pixels, as their help gives them.
static_assert(kSlicePixelRows == 7 && kCutPixelRows == 6);
using Header = LeadingArg<double, 6, 2, "header">;

// ---------------------------------------------------------------------------------------------
// Slice, cut and spe files

void get_slice(const GatewayArgs& a, const Text256& name, KRTstatus& status) {
  // The locals start zeroed or empty and are filled by the one call below. If that call fails,
  // send returns before looking at them.
  SliceHeader header{};
  PtrArray<double, 1> x, y, c, e, npix;
  PtrArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  KRFget_slice(name.view(), header, x, y, c, e, npix, pixels, footer, status);
  // This order is the one kGetSlice documents, and it matches slots 2 to 9 of putslice, so what
  // getslice gives can be handed back unchanged after a file name.
  Outputs(a, status).send(std::span<const double>(header), x, y, c, e, npix, pixels, footer);
}

// The parameters after a follow the readers of the putslice row one for one; a change of order
// here needs the same change there.
void put_slice(const GatewayArgs& a, const Text256& name, const SliceHeader& header, Vec<const double> x,
               Vec<const double> y, Vec<const double> c, Vec<const double> e, Vec<const double> npix,
               const PtrArray<double, 2>& pixels, const PlainArray<Text256, 1>& footer, KRTstatus& status) {
  KRFput_slice(name.view(), header, span_of(x), span_of(y), span_of(c), span_of(e), span_of(npix), pixels.grid(),
               footer.flat(), status);
  // Sent only when the write left no error, so a failed write gives no 0. The literal must be a
  // double: where int is std::int32_t, a plain 0 would pick that overload and give MATLAB an
  // int32.
  Outputs(a, status).send(0.0);
}

void get_cut(const GatewayArgs& a, const Text256& name, KRTstatus& status) {
  PtrArray<double, 1> x, y, e, npix;
  PtrArray<double, 2> pixels;
  PlainArray<Text256, 1> footer;
  KRFget_cut(name.view(), x, y, e, npix, pixels, footer, status);
  // With four outputs asked for, x, y, e and npix fill plhs[0] to plhs[3]; pixels and footer are
  // still read from the file, then find no slot and are dropped.
  Outputs(a, status).send(x, y, e, npix, pixels, footer);
}

// A cut has neither header nor c, so its slots differ from those of a slice: x is 2 and the pixels
// are 6, against 3 and 8.
void put_cut(const GatewayArgs& a, const Text256& name, Vec<const double> x, Vec<const double> y, Vec<const double> e,
             Vec<const double> npix, const PtrArray<double, 2>& pixels, const PlainArray<Text256, 1>& footer,
             KRTstatus& status) {
  KRFput_cut(name.view(), span_of(x), span_of(y), span_of(e), span_of(npix), pixels.grid(), footer.flat(), status);
  Outputs(a, status).send(0.0);
}

// The energies are boundaries, one more than the rows of s and err: 3 energy bins and 2 detectors
// give two 3-by-2 matrices and 4 energies.
void get_spe(const GatewayArgs& a, const Text256& name, KRTstatus& status) {
  PtrArray<double, 2> s, err;
  PtrArray<double, 1> energies;
  KRFget_spe(name.view(), s, err, energies, status);
  Outputs(a, status).send(s, err, energies);
}

void put_spe(const GatewayArgs& a, const Text256& name, const PtrArray<double, 2>& s, const PtrArray<double, 2>& err,
             Vec<const double> energies, KRTstatus& status) {
  KRFput_spe(name.view(), s.grid(), err.grid(), span_of(energies), status);
  Outputs(a, status).send(0.0);
}

// ---------------------------------------------------------------------------------------------
// File type, translation and the regridding test

void filetype(const GatewayArgs& a, const Text256& name, KRTstatus& status) {
  // The call takes no status, so it has no error to report here: a missing file is an ordinary
  // answer, told by the number alone.
  Outputs(a, status).send(KRFfile_type(name.trimmed()));
}

template <bool Write>
void translate(const GatewayArgs& a, const Text256& spec, KRTstatus& status) {
  // Neither translation takes the status: a name that cannot be resolved comes back as text, not
  // as an error, and it is the later open that fails.
  const Text256 resolved(Write ? KRFtranslate_write(spec.view(), kFileReadWrite) : KRFtranslate_read(spec.view()));
  Outputs(a, status).send(resolved);
}

void test_regrid(const GatewayArgs& a, Vec<const double> q_axis, Vec<const double> angle_axis,
                 const PtrArray<double, 2>& table, const PtrArray<double, 2>& spare, double v_start, double v_end,
                 double t_start, double t_end, double angle, std::int32_t n, KRTstatus& status) {
  // A negative n becomes 0 before it is used as a dimension or passed on: n = -3 asks for two
  // 0-by-0 matrices.
  n = std::max(n, 0);
  PtrArray<double, 2> result, zero;
  KRFallocDims(result, {n, n}, status);
  KRFallocDims(zero, {n, n}, status);
  // The kernel below takes bare grids and no status, so it must not run unless both allocations
  // succeeded.
  if (failed(status)) return;
  KRFregrid_test(q_axis, angle_axis, table.grid(), spare.grid(), v_start, v_end, t_start, t_end, angle, n,
                 result.grid(), zero.grid());
  Outputs(a, status).send(result, zero);
}

// ---------------------------------------------------------------------------------------------
// What each operation does

// What the values of slice and cut files are, as far as the library knows them: the tools that make
// the files give the pixels their meaning.
constexpr std::string_view kSliceHeader =
    "header(1) and header(2) two counts whose product is the number of bins, header(3) to header(6) four values "
    "that the library carries through and reads nowhere";
// Shared by four texts, the results of both reads and the pixel arguments of both writes. It has
// no full stop because kFooterLines goes on after it with a closing bracket.
constexpr std::string_view kPixelsOwn =
    "the library reads none of their values: the tool that made the file gives them their meaning";
// Begins with a space and continues a sentence that ends in "are", so it can only follow such a
// piece. By its rule 2.5 is written as 3 and -2.5 as -3.
constexpr std::string_view kWholeNumbers =
    " written as whole numbers (the nearest, halves away from zero), every other value with 5 significant digits, "
    "so that 0.123456 reads back as 0.12346.";
// kPutSpe spells out this same sentence itself, so a change of the rule or its wording has to be
// made in both places.
constexpr std::string_view kFits = " Gives 0; arrays that do not fit together are refused before the file is touched.";
// The opening bracket closes the one that kSliceArrays or kReadsCut leaves open before the pixel
// rows.
constexpr std::string_view kFooterLines =
    ") and the footer lines (a character matrix of 256 columns, one blank row when there are none).";

constexpr std::string_view kReadsSlice = "Reads the slice file. Gives the header (6 values: ";
constexpr std::string_view kSliceArrays =
    "), x, y, c, e and npix (a row each, a value per bin), the pixels (7 rows, a column per pixel line in file "
    "order; ";
// The pieces make one sentence only in this order: each bracket opened in one piece is closed in a
// later one.
constexpr std::string_view kGetSlice = kJoined<kReadsSlice, kSliceHeader, kSliceArrays, kPixelsOwn, kFooterLines>;
constexpr std::string_view kWritesSlice =
    "Writes the slice file, replacing one of that name: the header line, a line per bin of x with its npix pixel lines "
    "(the next columns of the pixel matrix) after it, then the footer lines. The header's two counts, npix and row 1 "
    "of the pixels are";
constexpr std::string_view kPutSlice = kJoined<kWritesSlice, kWholeNumbers, kFits>;
// With header counts of 20 and 30, x must hold 600 values. This is a demand on the input, so it is
// joined to the argument's meaning and not to the text of getslice.
constexpr std::string_view kSliceCounts = "; the counts must make as many bins as x holds";
constexpr std::string_view kSliceHeaderMeans = kJoined<kSliceHeader, kSliceCounts>;
// The pixel matrix has no bin index; npix alone divides it. With npix = 2, 0, 3, columns 1 and 2
// belong to the first bin, none to the second and columns 3 to 5 to the third.
constexpr std::string_view kSliceRows =
    "7 rows, a column per pixel line, those of each bin after those of the bin before; ";
constexpr std::string_view kSlicePixels = kJoined<kSliceRows, kPixelsOwn>;

constexpr std::string_view kReadsCut =
    "Reads the cut file. Gives x, y, e and npix (a row each, a value per point), the pixels (6 rows, a column per "
    "pixel line in file order; ";
constexpr std::string_view kGetCut = kJoined<kReadsCut, kPixelsOwn, kFooterLines>;
constexpr std::string_view kWritesCut =
    "Writes the cut file, replacing one of that name: the number of points, a line per point of x with its npix "
    "pixel lines (the next columns of the pixel matrix) after it, then the footer lines. The number of points, npix "
    "and row 1 of the pixels are";
constexpr std::string_view kPutCut = kJoined<kWritesCut, kWholeNumbers, kFits>;
// The columns are shared out by npix just as in a slice, with one row fewer per pixel.
constexpr std::string_view kCutRows =
    "6 rows, a column per pixel line, those of each point after those of the point before; ";
constexpr std::string_view kCutPixels = kJoined<kCutRows, kPixelsOwn>;
constexpr std::string_view kGetSpe =
    "Reads the spe file. Gives S and ERR, ne rows by ndet columns (energy bins by detectors), and the ne + 1 energy "
    "boundaries as a row.";
// The grid has ndet + 1 values: for 3 detectors 0.5, 1.5, 2.5, 3.5. Three decimals make the round
// trip lossy: a signal of 1.23456 reads back as 1.235.
constexpr std::string_view kPutSpe =
    "Writes the spe file, replacing one of that name: ndet and ne, the grid 0.5, 1.5, ..., ndet + 0.5 across the "
    "detectors, the energy boundaries, then each detector's signal and errors, values in exponent form with three "
    "decimals. Gives 0; arrays that do not fit together are refused before the file is touched.";
// An answer of 1 does not show that the file exists or can be read; only 2 says something definite
// about its contents.
constexpr std::string_view kFileType =
    "Gives the int32 2 when the file opens as a NeXus file, 1 otherwise (a text file, a missing file, a pipe, or a "
    "name that KRTfileio open refuses: in a sticky folder that everyone may write, a link of another user, neither "
    "the caller nor the folder's owner); a name \"path:::file\" is first resolved as translate_read resolves it. "
    "The name is looked at once and never waited on: a pipe answers 1 at once, without being opened.";
constexpr std::string_view kTranslateRead =
    "Gives the file that a name \"path:::file\" stands for when reading: the first directory of that search path "
    "(help KRTpath) holding the file, \"/\" and the file name. A name of an existing file, one without :::, one of "
    "no search path, or one that no directory holds, comes back as given.";
// Reading looks for a directory that holds the file, writing for one that takes a new file, so the
// same name can resolve to two places: with the file only in the second directory and the first
// one writable, reading gives the second and writing the first.
constexpr std::string_view kTranslateWrite =
    "Gives the file that a name \"path:::file\" stands for when writing: the first directory of that search path "
    "(help KRTpath) in which a new file can be made, \"/\" and the file name. A name without :::, one of no search "
    "path, or one that no directory takes, comes back as given.";
// The end values are not reached: t from 0 to 10 with n = 5 steps by 2 and gives 0, 2, 4, 6, 8.
constexpr std::string_view kTestRegrid =
    "The regridding test: the data matrix, given over the first axis (a momentum) by the second (an angle in "
    "radians), resampled for the incidence angle in degrees onto n values of t from t start by (t end - t start)/n "
    "(rows) and n of v from v start by (v end - v start)/n (columns); points outside the data are 0, and the second "
    "matrix is not used. Gives the n-by-n result and an n-by-n matrix of zeros.";

// ---------------------------------------------------------------------------------------------
// The table

/// The row of a utility operation: its arguments, read and documented by its readers.
template <OperationName Name, auto Body, class... Readers>
constexpr GatewayRow utility() {
  using In = Arguments<Readers...>;
  // A reader without a description stops the build, so a gap cannot reach the help.
  static_assert(documented(In::docs), "every input of a utility operation is documented");
  // Body, Readers and Name are template parameters, so the lambda captures nothing and converts to
  // a plain function pointer; each row gets a gateway of its own.
  constexpr Gateway gateway = [](int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& status) {
    // The GatewayArgs temporary lives until gateway_reading returns, which covers the references
    // that Outputs keeps to it.
    gateway_reading<Body, Readers...>(GatewayArgs{nlhs, plhs, nrhs, prhs, kUtilityName, Name.view()}, status);
  };
  // The row leaves here without its help text; each entry of the table adds that with doing.
  return {Name.view(), gateway, In::docs};
}

// A new operation needs a body, a help text and a row whose readers match the body's parameters in
// number, order and type. The three rows that write files also join kSharedFolderRefusal to their
// text.
constexpr std::array kUtilityRows{
    utility<"getslice", get_slice, FileName>().doing(kGetSlice),
    utility<"putslice", put_slice, FileName, Meaning<Header, kSliceHeaderMeans>, Reals<3, "x">, Reals<4, "y">,
            Reals<5, "c">, Reals<6, "e">, Reals<7, "npix">, Meaning<Matrix<8, "pixels">, kSlicePixels>,
            LinesArg<9, "footer">>()
        .doing(kJoined<kPutSlice, means::kSharedFolderRefusal>),
    utility<"getcut", get_cut, FileName>().doing(kGetCut),
    utility<"putcut", put_cut, FileName, Reals<2, "x">, Reals<3, "y">, Reals<4, "e">, Reals<5, "npix">,
            Meaning<Matrix<6, "pixels">, kCutPixels>, LinesArg<7, "footer">>()
        .doing(kJoined<kPutCut, means::kSharedFolderRefusal>),
    utility<"getspe", get_spe, FileName>().doing(kGetSpe),
    utility<"putspe", put_spe, FileName, Meaning<Matrix<2, "signal">, means::kSpeValues>,
            Meaning<Matrix<3, "error">, means::kSpeValues>, Meaning<Reals<4, "energy boundaries">, means::kSpeBoundaries>>()
        .doing(kJoined<kPutSpe, means::kSharedFolderRefusal>),
    utility<"filetype", filetype, FileName>().doing(kFileType),
    utility<"translate_read", translate<false>, FileName>().doing(kTranslateRead),
    utility<"translate_write", translate<true>, FileName>().doing(kTranslateWrite),
    utility<"test_regrid", test_regrid, Reals<1, "first axis">, Meaning<Reals<2, "second axis">, means::kAngleAxis>,
            Matrix<3, "data matrix">, Matrix<4, "second matrix">, RealArg<5, "v start">, RealArg<6, "v end">,
            RealArg<7, "t start">, RealArg<8, "t end">, Meaning<RealArg<9, "incidence angle">, means::kIncidenceAngle>,
            IntegerArg<10, "n">>()
        .doing(kTestRegrid),
};
// The search gives the position of the first row whose name does not belong, and the table's size
// when there is none, so equality with the size means that every name matched.
static_assert(first_misnamed_row(kUtilityName, kUtilityRows) == kUtilityRows.size(), "a row is not an operation of the table");

}  // namespace

// The table is local to this source and reached from elsewhere through this function. It has
// static storage, so the span stays valid for the whole run.
std::span<const GatewayRow> utility_rows() { return kUtilityRows; }

}  // namespace vx
