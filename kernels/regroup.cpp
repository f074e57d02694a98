/*
 * Merges neighbouring histogram bins into output bins of at least a requested width, without
 * splitting an input bin. The public kernels describe their optional arrays in a Shape and pass it
 * to regroup, which checks the arguments, walks the boundaries and hands each finished group to
 * the kernel's callback; the callback forms the sums with the factors from Weights. With no output
 * arrays the same walk only counts, so that a caller can size them first. A failure goes to the
 * status and sets nout, if given, to 0.
 */
#include "kernels/regroup.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "kernels/bin_search.hpp"

namespace vx {
namespace {

/// The refusal texts of one regrouped axis, in the order of the checks.
struct Messages {
  // The tables below fill these fields by position, so a field added or moved here must be added
  // or moved there too.
  std::string_view limits;
  std::string_view log_limit;
  std::string_view input_sizes;
  std::string_view one_input;
  std::string_view boundaries;
  std::string_view output_sizes;
  std::string_view need_inputs;
  std::string_view all_outputs;
  std::string_view need_count;
  std::string_view no_input_bins;
  std::string_view too_short;
  std::string_view no_output_bins;
};

constexpr Messages kMessagesX{
    "Check that XMIN < XMAX (regroup_1d_hist)",
    "Check XMIN > 0 for logarithmic bins (regroup_1d_hist)",
    "Check sizes of input histogram data arrays (KRFregroup_1d_hist)",
    "Must have either XIN or XIN, YIN, XIN as input data arrays (KRFregroup_1d_hist)",
    "Check length of input histogram bin boundaries array (KRFregroup_1d_hist)",
    "Check sizes of output arrays (regroup_1d_hist)",
    "Must have input data arrays as well as output arrays (KRFregroup_1d_hist)",
    "Must have all of the output arrays XOUT, YOUT, EOUT, or none of them (KRFregroup_1d_hist)",
    "Must have at least one of NOUT and all output arrays XOUT, YOUT, EOUT (KRFregroup_1d_hist)",
    "No complete input bins in range XMIN to XMAX (KRFregroup_1d_hist)",
    "One or more of the output arrays too short to hold all regrouped data (KRFregroup_1d_hist)",
    "No complete output bins in range XMIN to XMAX (KRFregroup_1d_hist)",
};

// Borrows the texts that name no axis from kMessagesX, which must therefore be defined first.
constexpr Messages kMessagesY{
    "Check that YMIN < YMAX (regroup_1d_hist)",
    "Check YMIN > 0 for logarithmic bins (regroup_1d_hist)",
    kMessagesX.input_sizes,
    "Must have either X_IN or X_IN, S_IN, X_IN as input data arrays (KRFregroup_1d_hist)",
    kMessagesX.boundaries,
    kMessagesX.output_sizes,
    kMessagesX.need_inputs,
    "Must have all of the output arrays Y_OUT, S_OUT, E_OUT, or none of them (KRFregroup_1d_hist)",
    "Must have at least one of NOUT and all output arrays Y_OUT, S_OUT, E_OUT (KRFregroup_1d_hist)",
    "No complete input bins in range YMIN to YMAX (KRFregroup_1d_hist)",
    kMessagesX.too_short,
    "No complete output bins in range YMIN to YMAX (KRFregroup_1d_hist)",
};

/// What the driver needs to know of the optional arrays, measured along the regrouped dimension.
struct Shape {
  bool values = false, errors = false;  // input values and errors present
  Index values_len = 0, errors_len = 0;
  // Both match flags start out true because one-dimensional data have no second extent to compare,
  // and that kernel leaves them alone.
  bool inputs_match = true;  // the spectrum extents of values and errors agree
  bool xout = false, yout = false, eout = false;
  Index xout_len = 0, yout_len = 0, eout_len = 0;
  bool outputs_match = true;  // the spectrum extents of the outputs agree with the input's
};

/// Checks, finds the output bins and hands each to emit(j, first, last) (0-based output bin and
/// input bins first .. last - 1, with their widths and the output width to apply).
template <class Emit>
void regroup(const Messages& msg, double xmin, double dx, double xmax, Vec<const double> xin, const Shape& sh,
             Vec<double> xout, std::int32_t* nout, KRTstatus& status, Emit emit) {
  const auto fail = [&](std::string_view text) {
    KRFstatus_add(status, kFacClass, kError, 3, text);
    if (nout != nullptr) *nout = 0;
  };
  if (xmax <= xmin) return fail(msg.limits);
  // A negative dx makes the width a fraction of the lower boundary; starting at or below 0, the
  // target would not move upward.
  if (xmin <= 0 && dx < 0) return fail(msg.log_limit);

  const Index n = xin.size();
  // Values and errors come together or not at all. With neither, the boundaries alone are enough
  // for a counting call.
  if (sh.values && sh.errors) {
    if (!(n - 1 >= 1 && sh.values_len == n - 1 && sh.errors_len == n - 1 && sh.inputs_match))
      return fail(msg.input_sizes);
  } else if (sh.values || sh.errors) {
    return fail(msg.one_input);
  } else if (n < 2) {
    return fail(msg.boundaries);
  }

  const int outputs = int{sh.xout} + int{sh.yout} + int{sh.eout};
  Index mout = 0;
  const bool filling = outputs == 3;
  if (filling) {
    // Counts whole output bins, xout needing one element more than the others: lengths 5, 6 and 4
    // give min(4, 6, 4) = 4. Arrays may be longer than the result; the elements beyond it are not
    // touched.
    mout = std::min({sh.xout_len - 1, sh.yout_len, sh.eout_len});
    if (mout <= 0 || !sh.outputs_match) return fail(msg.output_sizes);
    // Only calls that pass this test reach emit, which is why the callbacks dereference their
    // optional arrays without asking.
    if (!(sh.values && sh.errors)) return fail(msg.need_inputs);
  } else if (outputs > 0) {
    return fail(msg.all_outputs);
  } else if (nout == nullptr) {
    return fail(msg.need_count);
  }

  // Positions 1-based as the searches give them.
  const auto X = [&](Index i) { return xin[i - 1]; };
  const Index first = KRFupper_index(xin, xmin);
  const Index last = KRFlower_index(xin, xmax);
  // A single boundary, first == last, closes no bin. Should first lie past last, the loop below
  // ends at once and j == 0 reports it.
  if (first > n || last == 0 || first == last) return fail(msg.no_input_bins);

  std::int32_t j = 0;
  Index start = first;
  for (;;) {
    // Measured from the boundary where the group really starts, not from a fixed grid. Starting at
    // 10, dx = 0.5 aims at 10.5 and dx = -0.1 at 10 * 1.1 = 11; dx = 0 ends the group at the next
    // boundary when boundaries increase.
    const double target = dx >= 0 ? X(start) + dx : X(start) * (1 - dx);
    // Beginning one past start gives each group at least one input bin, even one wider than dx.
    // With boundaries 0, 1, 2, 3, 4, 5 all in range and dx = 1.5, the groups are 0 to 2 and 2 to
    // 4, and the rest is dropped.
    Index i = start + 1;
    while (i <= last && !(X(i) >= target)) ++i;
    if (i > last) break;  // a trailing group short of the width is dropped
    ++j;
    if (filling) {
      // Tested before group j is written; the groups ahead of it are already in the outputs when
      // this refuses.
      if (j > mout) return fail(msg.too_short);
      // Only the lower boundary is stored, since the upper one is where the next group starts.
      xout[j - 1] = X(start);
      // Turns 1-based boundaries into 0-based bins: start = 1 and i = 3 enclose bins 0 and 1,
      // passed as first = 0 and last = 2.
      emit(Index{j} - 1, start - 1, i - 1);
    }
    start = i;
  }
  if (j == 0) return fail(msg.no_output_bins);
  if (nout != nullptr) *nout = j;
  // Closes the axis: the loop breaks without moving start, which still names the upper boundary of
  // the last complete group.
  if (filling) xout[j] = X(start);
}

/// Weight of input bin k and divisor of the output bin [first, last): counts add up, a distribution
/// gets the width-weighted mean.
struct Weights {
  bool distribution;
  Vec<const double> xin;
  [[nodiscard]] double weight(Index k) const { return distribution ? xin[k + 1] - xin[k] : 1.0; }
  // Output boundaries are themselves input boundaries, so this difference is exactly the output
  // width.
  [[nodiscard]] double divisor(Index first, Index last) const { return distribution ? xin[last] - xin[first] : 1.0; }
};

void group_line(const Weights& w, Index j, Index first, Index last, Vec<const double> y, Vec<const double> e,
                Vec<double> yo, Vec<double> eo) {
  double sum = 0, sum2 = 0;
  for (Index k = first; k < last; ++k) {
    const double wk = w.weight(k);
    // For a distribution, densities 3 and 6 on widths 2 and 1 add up to 12, and the divisor 3
    // makes the result 4.
    sum += y[k] * wk;
    const double t = e[k] * wk;
    sum2 += t * t;
  }
  const double d = w.divisor(first, last);
  yo[j] = sum / d;
  eo[j] = std::sqrt(sum2) / d;
}

template <class A>
Index extent_or_zero(const std::optional<A>& a, int dim) {
  return a ? a->extent(dim) : 0;
}

/// Shape of two-dimensional arguments regrouped along dimension dim.
Shape shape_2d(int dim, const std::optional<Mat<const double>>& s,
               const std::optional<Mat<const double>>& e, const std::optional<Vec<double>>& xo,
               const std::optional<Mat<double>>& so, const std::optional<Mat<double>>& eo) {
  const int other = 1 - dim;
  Shape sh;
  sh.values = s.has_value();
  sh.errors = e.has_value();
  sh.values_len = extent_or_zero(s, dim);
  sh.errors_len = extent_or_zero(e, dim);
  // A missing array counts as a match, here and for the outputs, because regroup refuses
  // incomplete sets with messages of their own.
  sh.inputs_match = !(s && e) || s->extent(other) == e->extent(other);
  sh.xout = xo.has_value();
  sh.yout = so.has_value();
  sh.eout = eo.has_value();
  sh.xout_len = xo ? xo->size() : 0;
  sh.yout_len = extent_or_zero(so, dim);
  sh.eout_len = extent_or_zero(eo, dim);
  sh.outputs_match = !(so && eo && s) || (so->extent(other) == s->extent(other) && eo->extent(other) == s->extent(other));
  return sh;
}

}  // namespace

bool regroup_params(std::span<const double> params, double& xmin, double& dx, double& xmax, KRTstatus& status) {
  // The references are written only when all three values are there; elements past the third are
  // ignored.
  if (params.size() < 3) {
    KRFstatus_add(status, kFacClass, kError, 3,
                  "Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)");
    return false;
  }
  xmin = params[0];
  dx = params[1];
  xmax = params[2];
  return true;
}

void KRFregroup_1d_hist(double xmin, double dx, double xmax, bool distribution, Vec<const double> xin,
                        std::optional<Vec<const double>> yin, std::optional<Vec<const double>> ein,
                        std::optional<Vec<double>> xout, std::optional<Vec<double>> yout,
                        std::optional<Vec<double>> eout, std::int32_t* nout, KRTstatus& status) {
  Shape sh;
  sh.values = yin.has_value();
  sh.errors = ein.has_value();
  sh.values_len = yin ? yin->size() : 0;
  sh.errors_len = ein ? ein->size() : 0;
  sh.xout = xout.has_value();
  sh.yout = yout.has_value();
  sh.eout = eout.has_value();
  sh.xout_len = xout ? xout->size() : 0;
  sh.yout_len = yout ? yout->size() : 0;
  sh.eout_len = eout ? eout->size() : 0;
  const Weights w{distribution, xin};
  // An absent xout becomes an empty view, which regroup does not write to unless all three outputs
  // are present.
  regroup(kMessagesX, xmin, dx, xmax, xin, sh, xout.value_or(Vec<double>()), nout, status,
          [&](Index j, Index first, Index last) { group_line(w, j, first, last, *yin, *ein, *yout, *eout); });
}

void KRFregroup_2d_hist_x(double xmin, double dx, double xmax, bool distribution, Vec<const double> xin,
                          std::optional<Mat<const double>> s, std::optional<Mat<const double>> e,
                          std::optional<Vec<double>> xout, std::optional<Mat<double>> sout,
                          std::optional<Mat<double>> eout, std::int32_t* nout, KRTstatus& status) {
  const Weights w{distribution, xin};
  regroup(kMessagesX, xmin, dx, xmax, xin, shape_2d(0, s, e, xout, sout, eout), xout.value_or(Vec<double>()),
          nout, status, [&](Index j, Index first, Index last) {
            // The groups are found once from the shared boundaries, and each column is then summed
            // over the same bins.
            for (Index c = 0; c < s->extent(1); ++c)
              group_line(w, j, first, last, s->column(c), e->column(c), sout->column(c), eout->column(c));
          });
}

void KRFregroup_2d_hist_y(double ymin, double dy, double ymax, bool distribution, Vec<const double> yin,
                          std::optional<Mat<const double>> s, std::optional<Mat<const double>> e,
                          std::optional<Vec<double>> yout, std::optional<Mat<double>> sout,
                          std::optional<Mat<double>> eout, std::int32_t* nout, KRTstatus& status) {
  const Weights w{distribution, yin};
  // Whole columns at a time, so that storage is read in order; squared errors gather in the output.
  regroup(kMessagesY, ymin, dy, ymax, yin, shape_2d(1, s, e, yout, sout, eout), yout.value_or(Vec<double>()),
          nout, status, [&](Index j, Index first, Index last) {
            const Index rows = s->extent(0);
            const Vec<double> ys = sout->column(j), es = eout->column(j);
            // Cleared per group, since the sums build up in place; columns of sout and eout beyond
            // the last group keep their contents.
            for (Index r = 0; r < rows; ++r) ys[r] = es[r] = 0;
            for (Index k = first; k < last; ++k) {
              const double wk = w.weight(k);
              const Vec<const double> yk = s->column(k), ek = e->column(k);
              for (Index r = 0; r < rows; ++r) {
                ys[r] += yk[r] * wk;
                const double t = ek[r] * wk;
                es[r] += t * t;
              }
            }
            const double d = w.divisor(first, last);
            for (Index r = 0; r < rows; ++r) {
              ys[r] /= d;
              // The root comes before the division because d scales the error itself, not its
              // square.
              es[r] = std::sqrt(es[r]) / d;
            }
          });
}

}  // namespace vx
