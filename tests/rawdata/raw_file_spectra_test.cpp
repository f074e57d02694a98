// Spectra of raw files as datasets: counts per microsecond with their errors, the numbering over
// periods, the refusal of numbers and periods outside the source, sums over raw files and the
// integration of each spectrum over a time-of-flight range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raw_file_support.hpp"
#include "rawdata/raw_spectra.hpp"

namespace vx {
namespace {

namespace syn = vx::synthetic;

using test::E;
using test::Lines;
using test::printed;
using test::W;

// Each test starts from one small file: spectra 0 to 4 in each of 3 periods and 6 time channels,
// which makes 15 source-wide spectra numbered 0 to 14. Expected values are computed from f_ and
// x_, not written out, so they follow a change of the sizes.
class RawSpectra : public test::RawFileTest {
 protected:
  void SetUp() override {
    RawFileTest::SetUp();
    d_.nsp1 = 4;
    d_.nper = 3;
    d_.ntc1 = 6;
    // The file is written from d_ but the expected counts come from f_, so the tests rely on
    // syn::filled giving the counts that the writer lays down. Sizes have to be set before both
    // steps.
    f_ = syn::filled(d_);
    raw_ = opened(write("SPEC0001.RAW", d_));
    // Read back through the opened object, so it must follow opened(). Six channels give seven
    // boundaries.
    x_ = test::boundaries(raw_);
  }
  /// Source-wide number of spectrum s of period p.
  [[nodiscard]] std::int32_t wide(std::int32_t s, std::int32_t p) const { return (p - 1) * (d_.nsp1 + 1) + s; }
  /// Column j of the dataset against source-wide spectrum s of the file.
  void expect_spectrum(const KRTdataset_2d& d, Index j, std::int32_t s, const std::string& what) const {
    // Row i of the dataset is channel i + 1 of the file. Channel 0 has a slot in the counts but no
    // row here, so each spectrum takes 7 slots: channel 1 of spectrum 8 is at 8 * 7 + 1 = 57.
    for (Index i = 0; i < d_.ntc1; ++i) {
      const double c = test::count_of(f_, s, static_cast<std::int32_t>(i) + 1);
      const double w = x_[static_cast<std::size_t>(i) + 1] - x_[static_cast<std::size_t>(i)];
      // Compared exactly, not within a tolerance: the reader has to divide the count by the width
      // in double precision. Multiplying by a reciprocal could change the last bit and fail here.
      EXPECT_EQ(d.signal(i, j), c / w) << what << " channel " << i + 1;
      // The root is taken of the count, and only then divided by the width. A count of 16 in a
      // channel 2 microseconds wide gives signal 8 and error 2, not the square root of 8.
      EXPECT_EQ(d.error(i, j), std::sqrt(c) / w) << what << " channel " << i + 1;
    }
  }
  // d_ is the description handed to the writer and copied by tests that need a variant; f_ is the
  // same description with its counts filled in, used only for expectations.
  syn::SyntheticRaw d_, f_;
  KRTraw_file raw_;
  std::vector<double> x_;
};

// Copies an array into a vector so that one EXPECT_EQ compares length and elements together and
// prints both sides on failure.
std::vector<double> values(const PtrArray<double, 1>& a) { return {a.flat().begin(), a.flat().end()}; }

TEST_F(RawSpectra, TheListedSpectraOfAPeriodAsCountsPerMicrosecond) {
  KRTstatus status;
  KRTdataset_2d d;
  // Deliberately unsorted, so that columns must follow the order of the list. In period 2 these
  // are the source-wide spectra 8, 6 and 7.
  const std::vector<std::int32_t> list{3, 1, 2};
  KRFget_spectrum_d2(raw_, list, d, 2, status);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(values(d.x), x_);
  EXPECT_EQ(values(d.y), (std::vector<double>{3, 1, 2}));  // the listed numbers, not the source-wide ones
  // Both extents are asserted, not just expected, because the loop below indexes the signal by
  // them.
  ASSERT_EQ(d.signal.extent(0), d_.ntc1);
  ASSERT_EQ(d.signal.extent(1), 3);
  for (Index j = 0; j < 3; ++j) expect_spectrum(d, j, wide(list[static_cast<std::size_t>(j)], 2), "column");
  EXPECT_EQ(d.x_axis.code, "$t");
  EXPECT_EQ(d.s_axis.code, "$cts");
  EXPECT_EQ(d.y_axis.code, "$spno");
  // The signal is divided by the channel widths, so x is marked as a distribution; y only carries
  // spectrum numbers and is not.
  EXPECT_TRUE(d.x_distribution);
  EXPECT_FALSE(d.y_distribution);
  ASSERT_EQ(d.title.size(), 1);
  EXPECT_EQ(d.title.flat()[0].str(), f_.run_title);
}

TEST_F(RawSpectra, PeriodZeroCountsOverTheWholeSource) {
  KRTstatus status;
  KRTdataset_2d whole, second;
  // With 5 spectra in each of 3 periods this is 14, the highest number that period 0 accepts.
  const std::int32_t last = (d_.nsp1 + 1) * d_.nper - 1;
  // With period 0 the numbers are source-wide: 6 is spectrum 1 of period 2, since (2 - 1) * 5 + 1
  // = 6. The next call reads that same spectrum by its number within the period.
  KRFget_spectrum_d2(raw_, std::vector<std::int32_t>{d_.nsp1 + 2, last, 0}, whole, 0, status);
  KRFget_spectrum_d2(raw_, std::vector<std::int32_t>{1}, second, 2, status);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  expect_spectrum(whole, 0, d_.nsp1 + 2, "period 0");
  expect_spectrum(second, 0, d_.nsp1 + 2, "period 2");
  expect_spectrum(whole, 1, last, "the last spectrum of the last period");
  expect_spectrum(whole, 2, 0, "spectrum 0");
  // Compares the two ways of addressing directly, without going through the expected counts.
  EXPECT_EQ(whole.signal(0, 0), second.signal(0, 0));
}

TEST_F(RawSpectra, NumbersAndPeriodsOutsideTheSourceAreRefused) {
  // One past the last source-wide number: 15 here, while 14 is still valid.
  const std::int32_t spectra = (d_.nsp1 + 1) * d_.nper;
  struct Case {
    std::vector<std::int32_t> list;
    std::int32_t period;
    const char* message;
  };
  // The upper bound depends on the period: 14 for period 0, 4 within a period. Number 5 with
  // period 1 is therefore refused although it exists source-wide as spectrum 0 of period 2. One
  // bad number refuses the whole list, as in {1, 15}.
  const Case cases[] = {
      {{1, spectra}, 0, "spectrum numbers not valid for raw file(KRFget_spectrum_d2)"},
      {{-1, 2}, 0, "spectrum numbers not valid for raw file(KRFget_spectrum_d2)"},
      {{d_.nsp1 + 1}, 1, "spectrum numbers not valid with period for raw file(KRFget_spectrum_d2)"},
      {{2, -3}, 2, "spectrum numbers not valid with period for raw file(KRFget_spectrum_d2)"},
      {{1}, d_.nper + 1, "period number not valid for raw file(KRFget_spectrum_d2)"},
      {{1}, -1, "period number not valid for raw file(KRFget_spectrum_d2)"},
  };
  for (const Case& c : cases) {
    KRTstatus status;
    KRTdataset_2d d;
    KRFget_spectrum_d2(raw_, c.list, d, c.period, status);
    EXPECT_EQ(printed(), Lines{E(c.message)}) << c.message;
    EXPECT_EQ(status.messages.at(0).facility, kFacFiles);
    EXPECT_EQ(status.messages.at(0).code, 3);
    // A refusal must come before anything is delivered: the dataset stays invalid and has no
    // signal array, even when the list also held good numbers.
    EXPECT_FALSE(d.base.valid);
    EXPECT_FALSE(d.signal.associated());
  }
}

TEST_F(RawSpectra, OneDatasetPerListedPeriod) {
  KRTstatus status;
  // The caller sizes the output: one dataset for each listed period, matched by position.
  std::vector<KRTdataset_2d> d(2);
  const std::vector<std::int32_t> list{1, 2};
  KRFget_spectrum_array_d2(raw_, list, d, std::vector<std::int32_t>{3, 1}, status);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  // Datasets follow the order of the periods and columns the order of the list. Column 1 of d[0]
  // is spectrum 2 of period 3, source-wide 2 * 5 + 2 = 12.
  expect_spectrum(d[0], 1, wide(2, 3), "period 3");
  expect_spectrum(d[1], 0, wide(1, 1), "period 1");
  // The bad period stands once last and once first, so a good period before it must not let part
  // of the request through.
  for (const std::vector<std::int32_t>& periods : {std::vector<std::int32_t>{1, d_.nper + 1}, {-1, 1}}) {
    KRTstatus s;
    KRFget_spectrum_array_d2(raw_, list, d, periods, s);
    EXPECT_EQ(printed(), Lines{E("period number not valid for raw file(KRFget_spectrum_array_d2)")});
    // d still holds the results of the successful call above, so a refused call also has to
    // invalidate what the datasets contained before.
    for (const KRTdataset_2d& one : d) EXPECT_FALSE(one.base.valid);
  }
}

TEST_F(RawSpectra, OneDatasetPerListedSpectrum) {
  KRTstatus status;
  std::vector<KRTdataset_1d> d(2);
  KRFget_spectrum_array_d1(raw_, std::vector<std::int32_t>{4, 0}, d, 3, status);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  for (std::size_t k = 0; k < 2; ++k) {
    // Spectra 4 and 0 of period 3 are 14 and 10 source-wide, the last and the first of that
    // period.
    const std::int32_t s = wide(k == 0 ? 4 : 0, 3);
    EXPECT_EQ(values(d[k].x), x_);
    for (Index i = 0; i < d_.ntc1; ++i) {
      const double c = test::count_of(f_, s, static_cast<std::int32_t>(i) + 1);
      const double w = x_[static_cast<std::size_t>(i) + 1] - x_[static_cast<std::size_t>(i)];
      EXPECT_EQ(d[k].signal.vec()[i], c / w);
      EXPECT_EQ(d[k].error.vec()[i], std::sqrt(c) / w);
    }
    EXPECT_EQ(d[k].x_axis.code, "$t");
    EXPECT_EQ(d[k].s_axis.code, "$cts");
    EXPECT_TRUE(d[k].x_distribution);
    EXPECT_EQ(d[k].title.flat()[0].str(), f_.run_title);
  }

  struct Case {
    std::vector<std::int32_t> list;
    std::int32_t period;
    const char* message;
    // Whether the dataset of the first listed number is expected to be filled although the call as
    // a whole fails.
    bool first_read;
  };
  const std::int32_t spectra = (d_.nsp1 + 1) * d_.nper;
  // With a period given, the whole list is checked before any reading, and the message names the
  // array routine. With period 0 the refusal comes from KRFget_spectrum_d1 for the single number,
  // so earlier datasets are already filled.
  const Case cases[] = {
      {{1, d_.nsp1 + 1}, 2, "period number and spectrum numbers invalid for raw file(KRFget_spectrum_array_d1)", false},
      {{-1}, 1, "period number and spectrum numbers invalid for raw file(KRFget_spectrum_array_d1)", false},
      // Period 0: each number in turn; those before a bad one are read.
      {{1, spectra, 2}, 0, "spectrum number not valid for raw file(KRFget_spectrum_d1)", true},
      {{3, -2}, 0, "spectrum number not valid for raw file(KRFget_spectrum_d1)", true},
      {{1, 2}, d_.nper + 1, "period number not valid for raw file(KRFget_spectrum_array_d1)", false},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    std::vector<KRTdataset_1d> out(c.list.size());
    KRFget_spectrum_array_d1(raw_, c.list, out, c.period, s);
    EXPECT_EQ(printed(), Lines{E(c.message)}) << c.message;
    EXPECT_EQ(out[0].base.valid, c.first_read) << c.message;
    // Reading stops at the bad number: in {1, 15, 2} the last dataset stays invalid although 2 is
    // a good number.
    for (std::size_t k = 1; k < out.size(); ++k) EXPECT_FALSE(out[k].base.valid) << c.message;
  }
}

TEST_F(RawSpectra, SumspecIntegratesEachSpectrumOverTheRange) {
  const std::vector<std::int32_t> list{2, 0, 4};
  // Sum of the counts of source-wide spectrum s from the given channel to the last. Starting at 2
  // leaves out channel 1, which the partial range below handles separately.
  const auto total = [&](std::int32_t s, std::int32_t from) {
    double t = 0;
    for (std::int32_t c = from; c <= d_.ntc1; ++c) t += test::count_of(f_, s, c);
    return t;
  };
  {
    KRTstatus status;
    KRTdataset_1d d;
    // NaN for both limits means no limits, so the integral covers the whole time range.
    KRFsumspec_raw_file(raw_, list, d, test::kNaN, test::kNaN, 2, status);
    ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
    EXPECT_EQ(values(d.x), (std::vector<double>{2, 0, 4}));
    for (std::size_t j = 0; j < list.size(); ++j) {
      // Integrating counts per microsecond over the channel widths gives the counts back. The
      // division and multiplication may round, hence the comparison within a few units in the last
      // place.
      EXPECT_DOUBLE_EQ(d.signal.vec()[static_cast<Index>(j)], total(wide(list[j], 2), 1)) << j;
      // Channel errors combine in quadrature: counts of 9 and 16 add to 25 with error 5, not 3 + 4
      // = 7.
      EXPECT_DOUBLE_EQ(d.error.vec()[static_cast<Index>(j)], std::sqrt(total(wide(list[j], 2), 1))) << j;
    }
    EXPECT_EQ(d.x_axis.code, "$spno");
    EXPECT_EQ(d.s_axis.code, "$cts");
    // The abscissa is now the spectrum number, and the sums are plain counts, not divided by any
    // width.
    EXPECT_FALSE(d.x_distribution);
    EXPECT_EQ(d.title.flat()[0].str(), f_.run_title);
  }
  {
    // From the middle of channel 1 to the last boundary: half of channel 1 and the others whole.
    KRTstatus status;
    KRTdataset_1d d;
    // The histogram is taken as flat within a channel, so a limit halfway through channel 1
    // contributes half its count: 10 counts would give 5. In period 1 the listed numbers equal the
    // source-wide ones, so no conversion is needed.
    const double mid = (x_[0] + x_[1]) / 2;
    KRFsumspec_raw_file(raw_, list, d, mid, x_.back(), 1, status);
    ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
    for (std::size_t j = 0; j < list.size(); ++j)
      EXPECT_DOUBLE_EQ(d.signal.vec()[static_cast<Index>(j)],
                       test::count_of(f_, list[j], 1) / 2.0 + total(list[j], 2)) << j;
  }
  {
    // Limits beyond the range are clamped, with the kernel's warnings for every spectrum.
    KRTstatus status;
    KRTdataset_1d d;
    KRFsumspec_raw_file(raw_, std::vector<std::int32_t>{1, 3}, d, x_.front() - 10, x_.back() + 10, 1, status);
    EXPECT_FALSE(failed(status));
    const std::string lo = W("Lower integration limit less than minimum abscissa (integrate_1d_hist)");
    const std::string hi = W("Upper integration limit greater than maximum abscissa (integrate_1d_hist)");
    // Two spectra give two pairs of warnings, in list order. They are warnings only: the status
    // does not fail, and the result equals the sum over all channels.
    EXPECT_EQ(printed(), (Lines{lo, hi, lo, hi}));
    EXPECT_DOUBLE_EQ(d.signal.vec()[1], total(3, 1));
  }
  {
    KRTstatus status;
    KRTdataset_1d d;
    // Boundary 3 lies above boundary 2, so the limits are reversed. The first error does not end
    // the loop over spectra: each of the two reports its own.
    KRFsumspec_raw_file(raw_, std::vector<std::int32_t>{1, 3}, d, x_[3], x_[2], 1, status);
    const std::string reversed = E("Lower integration limit greater than upper integration limit (integrate_1d_hist)");
    EXPECT_EQ(printed(), (Lines{reversed, reversed}));
    EXPECT_TRUE(failed(status));
  }
}

TEST_F(RawSpectra, SumspecRefusesWithTheTextsOfTheTwoDimensionalReader) {
  const std::int32_t spectra = (d_.nsp1 + 1) * d_.nper;
  struct Case {
    std::vector<std::int32_t> list;
    std::int32_t period;
    const char* message;
  };
  // The texts name KRFget_spectrum_d2 although KRFsumspec_raw_file is called, so the bounds are
  // those of that reader: 0 to 14 for period 0, 0 to 4 within a period.
  const Case cases[] = {
      {{0, spectra}, 0, "spectrum numbers not valid for raw file(KRFget_spectrum_d2)"},
      {{-4}, 0, "spectrum numbers not valid for raw file(KRFget_spectrum_d2)"},
      {{d_.nsp1 + 1}, 3, "spectrum numbers not valid with period for raw file(KRFget_spectrum_d2)"},
      {{1}, d_.nper + 1, "period number not valid for raw file(KRFget_spectrum_d2)"},
  };
  for (const Case& c : cases) {
    KRTstatus status;
    KRTdataset_1d d;
    KRFsumspec_raw_file(raw_, c.list, d, test::kNaN, test::kNaN, c.period, status);
    EXPECT_EQ(printed(), Lines{E(c.message)}) << c.message;
    EXPECT_FALSE(d.base.valid);
  }
  // The largest number of the source is taken.
  KRTstatus status;
  // Number 14 is accepted where 15 was refused above, which fixes the limit from both sides.
  KRTdataset_1d d;
  KRFsumspec_raw_file(raw_, std::vector<std::int32_t>{spectra - 1}, d, test::kNaN, test::kNaN, 0, status);
  EXPECT_FALSE(failed(status));
}

TEST_F(RawSpectra, SeveralRawFilesAddTheirCountsFirst) {
  // The second file is written from the same description, so it holds the same counts and the
  // expected sum is twice those of one file.
  std::vector<KRTraw_file> raws{raw_, opened(write("SPEC0002.RAW", d_))};
  KRTstatus status;
  KRTdataset_2d sum;
  KRFget_raw(raws, std::vector<std::int32_t>{2, 4}, sum, 3, status);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  for (Index j = 0; j < 2; ++j)
    for (Index i = 0; i < d_.ntc1; ++i) {
      // Counts are added before the division and the root: 8 counts in each file give 16, hence an
      // error of 4 over the width.
      const double c = 2.0 * test::count_of(f_, wide(j == 0 ? 2 : 4, 3), static_cast<std::int32_t>(i) + 1);
      const double w = x_[static_cast<std::size_t>(i) + 1] - x_[static_cast<std::size_t>(i)];
      EXPECT_EQ(sum.signal(i, j), c / w);
      EXPECT_EQ(sum.error(i, j), std::sqrt(c) / w);  // the square root of the sum, not a sum of errors
    }
  EXPECT_EQ(values(sum.y), (std::vector<double>{2, 4}));

  syn::SyntheticRaw other = d_;
  // The third file has one spectrum more per period. Spectrum 1 exists in all three, so only the
  // differing shape can cause the refusal.
  other.nsp1 = d_.nsp1 + 1;
  raws.push_back(opened(write("SPEC0003.RAW", other)));
  KRFget_raw(raws, std::vector<std::int32_t>{1}, sum, 1, status);
  EXPECT_EQ(printed(), Lines{E("time channels or spectra for multiple rawfiles incommensurate(KRFget_raw)")});
  KRTstatus s2;
  // Number 5 exists in the third file but not in the first two. The files still differ in shape,
  // yet only the number is reported, so that check comes first.
  KRFget_raw(raws, std::vector<std::int32_t>{d_.nsp1 + 1}, sum, 1, s2);
  EXPECT_EQ(printed(), Lines{E("spectrum numbers not valid with period for raw file(KRFget_raw)")});
}

TEST_F(RawSpectra, AllZeroCountsGiveZeroSignalAndError) {
  syn::SyntheticRaw zero = d_;
  // One zero for each slot, channel 0 included: 5 spectra * 3 periods * 7 slots = 105.
  zero.counts.assign(static_cast<std::size_t>((zero.nsp1 + 1) * zero.nper * (zero.ntc1 + 1)), 0);
  KRTraw_file raw = opened(write("ZERO0001.RAW", zero));
  KRTstatus status;
  KRTdataset_2d d;
  KRFget_spectrum_d2(raw, std::vector<std::int32_t>{1, 2}, d, 1, status);
  ASSERT_FALSE(failed(status));
  for (double v : d.signal.flat()) EXPECT_EQ(v, 0.0);
  for (double v : d.error.flat()) EXPECT_EQ(v, 0.0);
}

TEST_F(RawSpectra, EveryLayoutOfTheSameCountsGivesTheSameDatasets) {
  std::vector<KRTdataset_2d> first;
  for (const char* variant : {"v1", "v1c", "v2", "v2c", "v2h"}) {
    syn::SyntheticRaw v = *syn::named_variant(variant);
    // The variants must share these sizes, as the comparison needs the same counts in every
    // layout.
    v.nsp1 = d_.nsp1, v.nper = d_.nper, v.ntc1 = d_.ntc1;
    v.daep.assign(64, 0);  // no time offset: version-1 files have none
    KRTraw_file raw = opened(write(std::string("LAYOUT_") + variant + ".RAW", v));
    KRTstatus status;
    std::vector<KRTdataset_2d> d(2);
    // The list has a run, 0 to 2, and a gap before 4, and the periods skip 2, so each layout has
    // to locate separate parts of its data.
    KRFget_spectrum_array_d2(raw, std::vector<std::int32_t>{0, 1, 2, 4}, d, std::vector<std::int32_t>{1, 3}, status);
    ASSERT_FALSE(failed(status)) << variant << ": " << ::testing::PrintToString(printed());
    // The first variant becomes the reference that the later ones are compared with; it is not
    // checked against the counts here.
    if (first.empty()) {
      first = std::move(d);
      continue;
    }
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(values(d[k].x), values(first[k].x)) << variant;
      EXPECT_EQ(values(d[k].y), values(first[k].y)) << variant;
      EXPECT_TRUE(std::equal(d[k].signal.flat().begin(), d[k].signal.flat().end(), first[k].signal.flat().begin()))
          << variant;
      EXPECT_TRUE(std::equal(d[k].error.flat().begin(), d[k].error.flat().end(), first[k].error.flat().begin()))
          << variant;
    }
  }
}

TEST_F(RawSpectra, LongListsAreReadInBlocksWithTheSameResult) {
  // 4001 counts a spectrum: 16 spectra to a block, so the list spans several blocks, some of them
  // with runs that a block boundary cuts.
  syn::SyntheticRaw big;
  big.ntc1 = 4000;
  big.nsp1 = 40;
  big.nper = 1;
  big.ndet = 2;
  const syn::SyntheticRaw f = syn::filled(big);
  KRTraw_file raw = opened(write("BIG00001.RAW", big));
  std::vector<std::int32_t> list;
  // Gives 40, 37, down to 1: 14 numbers with no two adjacent, so none can be joined into a run.
  for (std::int32_t s = 40; s >= 0; s -= 3) list.push_back(s);
  // Adds one run of 41, for 55 entries in all. At 16 entries to a block it is cut after spectra 1,
  // 17 and 33. Numbers already listed above come a second time and need a column of their own.
  for (std::int32_t s = 0; s <= 40; ++s) list.push_back(s);
  KRTstatus status;
  KRTdataset_2d d;
  KRFget_spectrum_d2(raw, list, d, 1, status);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  const std::vector<double> x = test::boundaries(raw);
  // Only the first three channels and the last are compared; a wrong stride or a wrong block
  // offset would show at either end.
  for (std::size_t j = 0; j < list.size(); ++j)
    for (Index i : {Index{0}, Index{1}, Index{2}, Index{3999}}) {
      const double c = test::count_of(f, list[j], static_cast<std::int32_t>(i) + 1);
      EXPECT_EQ(d.signal(i, static_cast<Index>(j)), c / (x[static_cast<std::size_t>(i) + 1] - x[static_cast<std::size_t>(i)]))
          << j << "," << i;
    }
  KRTdataset_1d sum;
  // The sums run over all 4000 channels, so they also cover the ones skipped above, through the
  // same long list.
  KRFsumspec_raw_file(raw, list, sum, test::kNaN, test::kNaN, 1, status);
  ASSERT_FALSE(failed(status));
  for (std::size_t j = 0; j < list.size(); ++j) {
    double t = 0;
    for (std::int32_t c = 1; c <= big.ntc1; ++c) t += test::count_of(f, list[j], c);
    EXPECT_DOUBLE_EQ(sum.signal.vec()[static_cast<Index>(j)], t) << j;
  }
}

}  // namespace
}  // namespace vx
