// Units conversion with rebinning in one pass over each row, against the two steps it replaces
// (every row converted into a dataset of its own, each rebinned, the first onto the descriptor or
// reference and the rest onto the first's boundaries, then joined): the same bits in every array,
// the same labels, and the same messages in the same order when a step fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "standin_fixture.hpp"
#include "support_2d.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::Lines;
using test::printed;
using test::Rows;
using test::texts_of;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// What the rows hold besides plain counts.
enum class Fill { plain, masked };

/// How the two steps end: joined, or refused in the conversion or in the rebinning.
enum class Outcome { joined, unconverted, unrebinned };

constexpr double kL1 = 10;

/// The units and the geometry of the rows: one flight path per row.
struct Conversion {
  const char* from;
  const char* to;
  std::int32_t emode;
  double efix;
  Doubles L2;
};

const Conversion kEnergy{"$t", "$e", 0, 0, {9, 10, 11.5, 14, 10.5}};
const Conversion kWavelength{"$t", "$lam", 0, 0, {9, 10, 11.5, 14, 10.5}};
const Conversion kSame{"$t", "$t", 0, 0, {9, 10, 11.5, 14, 10.5}};
const Conversion kElasticQ{"$t", "$q", 0, 0, {9, 10, 11.5, 14, 10.5}};
const Conversion kTransfer{"$t", "$w", 1, 60, {3, 4, 4.5, 5, 6}};
const Conversion kDirectQ{"$t", "$q-", 1, 60, {3, 4, 4.5, 5, 6}};
const Conversion kFourthRowLost{"$t", "$w", 1, 60, {3, 4, 4.5, 0, 6}};  // no flight path
const Conversion kSecondRowLost{"$t", "$w", 1, 60, {3, 0, 4.5, 5, 6}};

struct Case {
  const char* name;
  Outcome outcome;
  const Conversion& conversion;
  bool distribution;
  Doubles x;     // boundaries of every row, in the units converted from
  Doubles bins;  // the descriptor, or the reference's x when `reference`
  bool reference = false;
  Fill fill = Fill::plain;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

/// n bins from lo of widths that grow and shrink, so that old bins are both wider and narrower
/// than new ones after any conversion.
Doubles boundaries(double lo, Index n, double step) {
  Doubles x{lo};
  for (Index i = 0; i < n; ++i) x.push_back(x.back() + step * (1.0 + 0.6 * std::sin(0.13 * static_cast<double>(i))));
  return x;
}

Doubles with_zero_width(Doubles x, Index at) {
  x[static_cast<std::size_t>(at + 1)] = x[static_cast<std::size_t>(at)];
  return x;
}

Doubles linear(double lo, double step, double hi) { return {lo, step, hi}; }

const Doubles kTof = boundaries(1000, 240, 16);    // 1000 to about 4850 microseconds
const Doubles kLate = boundaries(3300, 300, 20);   // after the time origin of the direct geometry
const Doubles kEarly = boundaries(2500, 300, 20);  // from before it: the first bins are not converted

constexpr Outcome J = Outcome::joined;

const Case kCases[] = {
    {"FallingEnergyWiderRange", J, kEnergy, false, kTof, linear(20, 5, 900)},
    {"FallingEnergyDistribution", J, kEnergy, true, kTof, linear(20, 5, 900)},
    {"FallingEnergyInsideTheData", J, kEnergy, false, kTof, linear(60, 0.7, 300)},
    {"FallingEnergyDistributionFineBins", J, kEnergy, true, kTof, linear(35, 0.2, 120)},
    {"FallingEnergyMasked", J, kEnergy, false, kTof, linear(20, 5, 900), false, Fill::masked},
    {"FallingEnergyZeroWidthBin", J, kEnergy, false, with_zero_width(kTof, 120), linear(20, 3, 900)},
    {"FallingEnergyZeroWidthBinDistribution", J, kEnergy, true, with_zero_width(kTof, 120), linear(20, 3, 900)},
    {"FallingEnergyOutsideForSomeRows", J, kEnergy, false, kTof, linear(500, 2, 2000)},
    {"FallingEnergyOutsideForAllRows", J, kEnergy, false, kTof, linear(5000, 10, 6000)},
    {"FallingEnergyOntoTheFirstRowsBins", J, kEnergy, true, kTof, {100, 400}},
    {"FallingEnergyOntoAReference", J, kEnergy, false, kTof, {15, 40, 41, 90, 300, 301.5, 1200}, true},
    {"FallingEnergyLogarithmicBins", J, kEnergy, true, kTof, {30, -0.01, 700}},
    {"RisingWavelength", J, kWavelength, false, kTof, linear(0.2, 0.004, 2.2)},
    {"RisingWavelengthDistribution", J, kWavelength, true, kTof, linear(0.4, 0.05, 1.3)},
    {"RisingWavelengthMasked", J, kWavelength, true, kTof, linear(0.2, 0.004, 2.2), false, Fill::masked},
    {"RisingEnergyTransfer", J, kTransfer, false, kLate, linear(-20, 0.1, 50)},
    {"RisingEnergyTransferDistribution", J, kTransfer, true, kLate, linear(-200, 2.5, 58)},
    {"RisingEnergyTransferFromBeforeTheTimeOrigin", J, kTransfer, true, kEarly, linear(-300, 4, 58)},
    {"SameUnitsCopied", J, kSame, false, kTof, linear(900, 7, 3000)},
    {"SameUnitsCopiedDistribution", J, kSame, true, with_zero_width(kTof, 30), linear(900, 7, 3000)},
    {"MomentumTransferDirect", J, kDirectQ, true, kLate, linear(0, 0.05, 12)},
    {"MomentumTransferElastic", J, kElasticQ, true, kTof, linear(0, 0.05, 12)},
    // Refusals: in the conversion of a later row and of the second, and in the rebinning of the first.
    {"AFailingLaterRow", Outcome::unconverted, kFourthRowLost, false, kLate, linear(-20, 0.1, 50)},
    {"AFailingSecondRow", Outcome::unconverted, kSecondRowLost, false, kLate, linear(-20, 0.1, 50)},
    {"AFallingDescriptor", Outcome::unrebinned, kEnergy, false, kTof, linear(900, 5, 20)},
    {"AZeroWidthBinOfTheFirstRowCopied", Outcome::unrebinned, kEnergy, true, with_zero_width(kTof, 120), {100, 400}},
};

class UnitsRebin : public testing::StandinTest, public ::testing::WithParamInterface<Case> {
 protected:
  const Doubles theta_{0.3, 0.6, 0.9, 1.2, 1.5}, delay_{0, 1.5, -2, 0.5, 3};

  KRTdataset_2d source(const Case& c) const {
    const Index nx = static_cast<Index>(c.x.size()) - 1;
    Rows s, e;
    for (Index j = 0; j < 5; ++j) {
      Doubles sj, ej;
      for (Index i = 0; i < nx; ++i) {
        const double v = 40 + 30 * std::sin(0.21 * static_cast<double>(i) + static_cast<double>(j)) +
                         0.01 * static_cast<double>(i * (j + 1));
        sj.push_back(v);
        ej.push_back(std::sqrt(v) * (1 + 0.1 * static_cast<double>(j)));
      }
      if (c.fill == Fill::masked && j == 1) sj.assign(sj.size(), kNaN), ej.assign(ej.size(), kNaN);
      if (c.fill == Fill::masked && j == 2) sj[40] = sj[41] = ej[90] = kNaN;
      s.push_back(sj);
      e.push_back(ej);
    }
    KRTdataset_2d d = test::labelled(c.x, {101, 102, 103, 104, 105}, s, e, c.distribution);
    KRTstatus status;
    KRFcreate_code_axis(d.x_axis, c.conversion.from, status);
    return d;
  }

  KRTaxis target(const Case& c) const {
    KRTstatus status;
    KRTaxis a;
    KRFcreate_code_axis(a, c.conversion.to, status);
    return a;
  }
};

/// The bits of an array, for a message that names the first difference.
::testing::AssertionResult same_bits(const char* what, const double* got, Index n_got, const double* want,
                                     Index n_want) {
  if (n_got != n_want) return ::testing::AssertionFailure() << what << ": " << n_got << " values, not " << n_want;
  for (Index i = 0; i < n_got; ++i)
    if (std::memcmp(got + i, want + i, sizeof(double)) != 0)
      return ::testing::AssertionFailure() << what << "(" << i << ") is " << got[i] << ", not " << want[i];
  return ::testing::AssertionSuccess();
}

template <int R>
::testing::AssertionResult same_bits(const char* what, const PtrArray<double, R>& got,
                                     const PtrArray<double, R>& want) {
  if (got.extents() != want.extents()) return ::testing::AssertionFailure() << what << ": extents differ";
  return same_bits(what, got.data(), got.size(), want.data(), want.size());
}

TEST_P(UnitsRebin, OnePassGivesTheBitsAndMessagesOfTheTwoSteps) {
  const Case& c = GetParam();
  const Conversion& g = c.conversion;
  const KRTdataset_2d d = source(c);
  const KRTaxis axis = target(c);
  KRTdataset_2d reference;
  const std::optional<Vec<const double>> descriptor =
      c.reference ? std::nullopt : std::optional<Vec<const double>>(Vec<const double>(c.bins));
  if (c.reference)
    reference = test::dataset_of(c.bins, {1}, {Doubles(c.bins.size() - 1, 0.0)}, {Doubles(c.bins.size() - 1, 0.0)});
  const KRTdataset_2d* ref = c.reference ? &reference : nullptr;
  printed();

  // The two steps.
  KRTstatus old_status;
  KRTdataset_2d want;
  PlainArray<KRTdataset_2d, 1> rows, rebinned;
  KRFunits_dataset_2d(d, rows, old_status, g.emode, g.efix, kL1, Vec<const double>(g.L2), Vec<const double>(theta_),
                      Vec<const double>(delay_), axis);
  const bool old_converted = !failed(old_status);
  if (old_converted) {
    KRFalloc(rebinned, static_cast<std::int32_t>(rows.size()), old_status);
    for (Index i = 0; i < rows.size() && !failed(old_status); ++i) {
      KRTdataset_2d& r = rebinned.flat()[static_cast<std::size_t>(i)];
      if (i == 0)
        KRFrebin_x_dataset_2d(r, old_status, rows.flat()[0], descriptor, ref);
      else
        KRFrebin_x_dataset_2d(r, old_status, rows.flat()[static_cast<std::size_t>(i)], std::nullopt,
                              &rebinned.flat()[0]);
    }
    if (!failed(old_status)) KRFcontract_arrayd2d_dataset_2d(rebinned.flat(), want, old_status);
  }
  const Lines old_lines = printed();

  // The one pass.
  KRTstatus status;
  KRTdataset_2d got;
  const bool converted =
      KRFunits_rebin_x_dataset_2d(d, got, status, g.emode, g.efix, kL1, Vec<const double>(g.L2),
                                  Vec<const double>(theta_), Vec<const double>(delay_), axis, descriptor, ref);
  // The table's cases are what they say they are.
  ASSERT_EQ(old_converted, c.outcome != Outcome::unconverted);
  ASSERT_EQ(KRFvalid(want), c.outcome == Outcome::joined);
  EXPECT_EQ(printed(), old_lines);
  EXPECT_EQ(converted, old_converted);
  EXPECT_EQ(failed(status), failed(old_status));
  EXPECT_EQ(KRFvalid(got), KRFvalid(want));
  if (KRFvalid(want)) {
    EXPECT_TRUE(same_bits("x", got.x, want.x));
    EXPECT_TRUE(same_bits("y", got.y, want.y));
    EXPECT_TRUE(same_bits("signal", got.signal, want.signal));
    EXPECT_TRUE(same_bits("error", got.error, want.error));
    EXPECT_EQ(got.x_axis.code, want.x_axis.code);
    EXPECT_EQ(got.s_axis.code, want.s_axis.code);
    EXPECT_EQ(got.y_axis.code, want.y_axis.code);
    EXPECT_EQ(texts_of(got.title), texts_of(want.title));
    EXPECT_EQ(got.x_distribution, want.x_distribution);
    EXPECT_EQ(got.y_distribution, want.y_distribution);
    EXPECT_EQ(got.base.entry_name, want.base.entry_name);
  } else {
    EXPECT_FALSE(got.x.associated());
    EXPECT_FALSE(got.signal.associated());
  }

  KRTstatus s;
  KRFdealloc(rows, s);
  KRFdealloc(rebinned, s);
  for (KRTdataset_2d* r : {&want, &got, &reference}) KRFdestroy(*r, s);
}

// Without a change of units, onto the dataset's own boundaries, every row comes back as it was: a
// NaN stays in its bin in the rows rebinned as datasets (the first two) and in those of one pass,
// also one in the error alone, and every other bin has the bits of the row without a NaN.
class UnitsRebinNan : public testing::StandinTest {};

TEST_F(UnitsRebinNan, OntoItsOwnBoundariesANanStaysInItsBin) {
  const Doubles x = {1000, 1010, 1030, 1040, 1060};
  const Doubles L2(5, 4), theta(5, 0.5), delay(5, 0);
  for (const bool in_values : {true, false})
    for (const bool distribution : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (in_values ? "NaN in value and error" : "NaN in the error alone")
                                        << (distribution ? ", distribution" : ", counts"));
      // Row j < 4 holds the NaN in bin j; row 4 holds none.
      Rows s(5, Doubles{1, 2, 3, 4}), e(5, Doubles(4, 0.5));
      for (std::size_t j = 0; j < 4; ++j) {
        e[j][j] = kNaN;
        if (in_values) s[j][j] = kNaN;
      }
      KRTdataset_2d d = test::labelled(x, {1, 2, 3, 4, 5}, s, e, distribution);
      KRTstatus status;
      const KRTaxis axis = d.x_axis;
      KRTdataset_2d got;
      ASSERT_TRUE(KRFunits_rebin_x_dataset_2d(d, got, status, 0, 0, kL1, Vec<const double>(L2),
                                              Vec<const double>(theta), Vec<const double>(delay), axis, std::nullopt,
                                              &d));
      ASSERT_FALSE(failed(status));
      EXPECT_EQ(printed(), Lines{});
      for (Index j = 0; j < 5; ++j)
        for (Index i = 0; i < 4; ++i) {
          const bool undefined = j < 4 && i == j;
          EXPECT_EQ(std::isnan(got.signal(i, j)), undefined && in_values) << "row " << j << ", bin " << i;
          EXPECT_EQ(std::isnan(got.error(i, j)), undefined) << "row " << j << ", bin " << i;
          if (!(undefined && in_values)) {
            EXPECT_NEAR(got.signal(i, j), s[4][static_cast<std::size_t>(i)], 1e-12) << "row " << j << ", bin " << i;
            EXPECT_TRUE(same_bits("signal", &got.signal(i, j), 1, &got.signal(i, 4), 1)) << "row " << j;
          }
          if (!undefined) {
            EXPECT_TRUE(same_bits("error", &got.error(i, j), 1, &got.error(i, 4), 1)) << "row " << j << ", bin " << i;
          }
        }
      KRFdestroy(got, status);
      KRFdestroy(d, status);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitsRebin, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vx
