#include "runfile/diagnosis.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "binding/class_template.hpp"
#include "kernels/diag_stats.hpp"

namespace vx {

namespace {

constexpr std::string_view kView = "getlinearsignalerror";
// The bank wrappers and the third-run test serve the diagnosis and speak for it.
constexpr std::string_view kDiag = "KRFdiag_runfile";

// Every refusal of the diagnosis is fatal, as its messages of unlike runs are.
constexpr Refusals refuse{.severity = kFatal, .join = ",("};

// A wrapper slices every array by the rows, so all must have the rows' count.
bool same_rows(Index n, std::initializer_list<Index> lengths, KRTstatus& status) {
  if (std::all_of(lengths.begin(), lengths.end(), [n](Index l) { return l == n; })) return true;
  refuse(status, "per-row arrays of different lengths", kDiag);
  return false;
}

/// The rows [first, first + count) of one bank.
struct Slice {
  Index first, count;
  template <class T>
  Vec<T> operator()(Vec<T> v) const {
    return v.sub(first, count);
  }
};

/// Runs the test once on all n rows without a bank map, otherwise once per bank in the map's order.
/// Every bank is checked before any is tested, so that a refused map changes nothing.
template <class Test>
void each_bank(const Banks* banks, Index n, KRTstatus& status, Test&& test) {
  if (banks == nullptr) return test(Slice{0, n});
  const Index count = banks->total_spec.size();
  if (banks->spec_ind.size() != count)
    return refuse(status, "bank map total_spec and spec_ind of different lengths", kDiag);
  for (Index b = 0; b < count; ++b) {
    const Index rows = banks->total_spec[b], first = banks->spec_ind[b];
    if (rows == 0) continue;
    if (rows < 0 || first < 1 || first - 1 + rows > n)
      return refuse(status,
                    "bank " + std::to_string(b + 1) + " of " + std::to_string(rows) + " rows from row " +
                        std::to_string(first) + " reaches outside rows 1 to " + std::to_string(n),
                    kDiag);
  }
  for (Index b = 0; b < count; ++b)
    if (banks->total_spec[b] > 0) test(Slice{banks->spec_ind[b] - 1, banks->total_spec[b]});
}

// Both callers always pass every limit.
VanIntegralTests van_tests(const VanadiumLimits& l) {
  return {.zero = l.van_zero,
          .low = l.van_abs_low,
          .high = l.van_abs_high,
          .first_low = l.van_med_low,
          .first_high = l.van_med_high,
          .second_low = l.van_med_low2,
          .second_high = l.van_med_high2,
          .error_bars = l.van_nsigma};
}

/// A good mask, all true, for n rows (a vector of bool has no view).
std::unique_ptr<bool[]> all_good(Index n) {
  auto good = std::make_unique<bool[]>(static_cast<std::size_t>(n));
  std::fill_n(good.get(), n, true);
  return good;
}

/// The per-row arrays of one diagnosis with their initial values.
struct RowArrays {
  explicit RowArrays(Index count)
      : n(count),
        good(all_good(count)),
        reason(static_cast<std::size_t>(count)),
        value(static_cast<std::size_t>(count)),
        value_error(static_cast<std::size_t>(count)),
        run_tag(static_cast<std::size_t>(count)) {}
  DiagRows view() { return {Vec<bool>(good.get(), n), reason, value, value_error, run_tag}; }

  Index n;
  std::unique_ptr<bool[]> good;
  std::vector<std::int32_t> reason;
  std::vector<double> value, value_error;
  std::vector<std::int32_t> run_tag;
};

/// The optional input when given and valid, else none.
template <class C, class Valid>
const C* taken(const C* object, Valid valid) {
  return object != nullptr && valid(*object) ? object : nullptr;
}

/// Workspace numbers become 32-bit integers, truncated toward zero.
bool fits_32_bits(double y) { return y > -2147483649.0 && y < 2147483648.0; }

}  // namespace

void getlinearsignalerror(const KRTrunfile& run, KRTstatus& status, IntegratedView& view) {
  view = {};
  const KRTdata& det = KRFdata_runfile(run, RunData::det);
  if (!KRFproperly_rebinned_data(det, "run det_data", kView, status)) return;
  // Never read a dataset that is not there.
  const KRTdataset_2d* const first = KRFdataset_data(det, kView, status);
  if (first == nullptr) return;
  const KRTdataset_2d& d = *first;
  if (d.nx() != 1) return refuse(status, "run dataset signal/error array not linear", kView);
  // Error and y are read row by row as well: a dataset from MATLAB may hold shorter ones.
  if (!KRFrows_readable_dataset_2d(d, kView, status)) return;
  const Index n = d.ny();
  view.signal = Vec<const double>(d.signal.data(), n);
  view.error = Vec<const double>(d.error.data(), n);
  view.y = Vec<const double>(d.y.data(), n);
}

void DiagResult::release(KRTstatus& status) {
  KRFdestroy(mask, status);
  KRFreset(mask, status);
  reason.release();
  value.release();
  value_error.release();
  run_tag.release();
}

void KRFbank_test_van_integrals(Vec<const double> signal, Vec<const double> error, const DiagRows& rows,
                                std::int32_t tag, const VanadiumLimits& limits, const Banks* banks, KRTstatus& status) {
  if (failed(status)) return;
  const Index n = rows.good.size();
  if (!same_rows(n,
                 {signal.size(), error.size(), rows.reason.size(), rows.value.size(), rows.value_error.size(),
                  rows.run_tag.size()},
                 status))
    return;
  const VanIntegralTests tests = van_tests(limits);
  each_bank(banks, n, status, [&](Slice s) {
    KRFtest_van_integrals(s(signal), s(error), s(rows.good), tests,
                          {s(rows.reason), s(rows.value), s(rows.value_error), s(rows.run_tag)});
  });
  if (failed(status)) return;
  // The kernel marks its rejections -1; a row two banks cover may be marked by both.
  for (Index i = 0; i < n; ++i)
    if (rows.run_tag[i] == -1) rows.run_tag[i] = tag;
}

void KRFbank_test_van_ratio(Vec<const double> signal1, Vec<const double> error1, Vec<const double> signal2,
                            Vec<const double> error2, const DiagRows& rows, double ratio_percent, double ratio_spare,
                            const Banks* banks, KRTstatus& status) {
  if (failed(status)) return;
  const Index n = rows.good.size();
  if (!same_rows(n,
                 {signal1.size(), error1.size(), signal2.size(), error2.size(), rows.reason.size(), rows.value.size()},
                 status))
    return;
  each_bank(banks, n, status, [&](Slice s) {
    KRFtest_van_ratio(s(signal1), s(error1), s(signal2), s(error2), s(rows.good), ratio_percent, ratio_spare,
                      s(rows.reason), s(rows.value));
  });
}

void KRFbank_test_data_integrals(Vec<const double> ratio, Vec<const double> ratio_error, const DiagRows& rows,
                                 bool data_zero, double data_factor, double data_nsigma, const Banks* banks,
                                 KRTstatus& status) {
  if (failed(status)) return;
  const Index n = rows.good.size();
  if (!same_rows(n, {ratio.size(), ratio_error.size(), rows.reason.size(), rows.value.size(), rows.value_error.size()},
                 status))
    return;
  // A bank without a good non-zero ratio has a NaN median: no row of it fails the factor test, and
  // its zero ratios go by data_zero alone.
  each_bank(banks, n, status, [&](Slice s) {
    KRFtest_data_integrals(s(ratio), s(ratio_error), s(rows.good), data_zero, data_factor, data_nsigma, s(rows.reason),
                           s(rows.value), s(rows.value_error));
  });
}

void KRFtest_zero_run(const DiagRows& rows, const KRTrunfile& third, KRTstatus& status) {
  if (failed(status)) return;
  IntegratedView view;
  getlinearsignalerror(third, status, view);
  if (failed(status)) return;
  const Index n = rows.good.size();
  if (view.signal.size() != n) return refuse(status, "data run and third run not commensurate", kDiag);
  if (!same_rows(n, {rows.reason.size()}, status)) return;
  for (Index i = 0; i < n; ++i)
    if (rows.good[i] && view.signal[i] == 0) {
      rows.good[i] = false;
      rows.reason[i] = kReasonThirdRunZero;
    }
}

void KRFdiag_runfile(const KRTrunfile& data, const KRTrunfile& van1, const DiagParameters& p, DiagResult& result,
                     KRTstatus& status, const DiagExtras& extras) {
  result.release(status);
  if (failed(status)) return;
  const KRTrunfile* van2 = taken(extras.second_van, KRFvalid<KRTrunfile>);
  const KRTmap* bank_map = taken(extras.banks, KRFvalid<KRTmap>);
  const KRTmask* hard_mask = taken(extras.hard_mask, KRFvalid<KRTmask>);
  const KRTrunfile* third = taken(extras.third, KRFvalid<KRTrunfile>);

  Banks bank_views;
  if (bank_map != nullptr) {
    if (!KRFunique_spectra_map(*bank_map))
      return refuse(status, "Spectra appears twice in same bank or another bank(KRFdiag_runfile)");
    const auto& [work_no, total_spec, spec_ind, spec_no] = KRFget_ptr_fields(*bank_map);
    bank_views = {total_spec, spec_ind, spec_no};
  }
  const Banks* banks = bank_map != nullptr ? &bank_views : nullptr;

  IntegratedView d;
  getlinearsignalerror(data, status, d);
  if (failed(status)) return;
  const Index n = d.signal.size();
  RowArrays arrays(n);
  const DiagRows rows = arrays.view();

  IntegratedView w1;
  getlinearsignalerror(van1, status, w1);
  if (failed(status)) return;
  if (w1.signal.size() != n) return refuse(status, "data run and first vanadium run not commensurate", kDiag);
  double difference = 0;
  for (Index i = 0; i < n; ++i) difference += std::abs(d.y[i] - w1.y[i]);
  // A NaN workspace number makes the sum NaN, and so not 0.
  if (!(difference == 0))
    return refuse(status, "data run and first vanadium workspace numbers not commensurate", kDiag);
  for (Index i = 0; i < n; ++i)
    if (!fits_32_bits(d.y[i])) return refuse(status, "data run workspace numbers beyond 32 bits", kDiag);

  if (hard_mask != nullptr) {
    // One forward scan: an entry without a match after the previous match is skipped, and the next
    // entry searches on from the same row; the scan never passes the last row.
    Index from = 0;
    const auto& [entries] = KRFget_ptr_fields(*hard_mask);
    for (const std::int32_t entry : entries)
      for (Index i = from; i < n; ++i)
        if (std::trunc(w1.y[i]) == entry) {
          rows.good[i] = false;
          rows.reason[i] = kReasonHardMask;
          from = i + 1;
          break;
        }
  }

  IntegratedView w2;
  if (van2 != nullptr) {
    getlinearsignalerror(*van2, status, w2);
    if (failed(status)) return;
    if (w2.signal.size() != n) return refuse(status, "data run and second vanadium run not commensurate", kDiag);
  }

  KRFbank_test_van_integrals(w1.signal, w1.error, rows, 1, p, banks, status);
  if (van2 != nullptr) {
    KRFbank_test_van_integrals(w2.signal, w2.error, rows, 2, p, banks, status);
    KRFbank_test_van_ratio(w1.signal, w1.error, w2.signal, w2.error, rows, p.ratio_percent, p.ratio_spare, banks,
                           status);
  }
  if (failed(status)) return;

  // The data over the vanadium reference: the first run, or the harmonic mean of both.
  std::vector<double> ratio(static_cast<std::size_t>(n)), ratio_error(static_cast<std::size_t>(n));
  for (Index i = 0; i < n; ++i) {
    const double a = w1.signal[i], b = van2 != nullptr ? w2.signal[i] : 1;
    if (a == 0 || b == 0) continue;
    const double reference = van2 != nullptr ? 2 / (1 / a + 1 / b) : a;
    const auto k = static_cast<std::size_t>(i);
    ratio[k] = d.signal[i] / reference;
    ratio_error[k] = std::sqrt(d.signal[i]) / reference;
  }

  if (third != nullptr) KRFtest_zero_run(rows, *third, status);
  KRFbank_test_data_integrals(ratio, ratio_error, rows, p.data_zero, p.data_factor, p.data_nsigma, banks, status);
  if (failed(status)) return;

  std::vector<std::int32_t> bad;
  for (Index i = 0; i < n; ++i)
    if (!rows.good[i]) bad.push_back(static_cast<std::int32_t>(d.y[i]));
  KRFcreate_fields(result.mask, Given<KRTmask>().with(&KRTmask::mask_array, bad), status);
  if (failed(status)) return;
  const auto m = static_cast<Index>(bad.size());
  result.reason.allocate({m});
  result.value.allocate({m});
  result.value_error.allocate({m});
  result.run_tag.allocate({m});
  Index k = 0;
  for (Index i = 0; i < n; ++i) {
    if (rows.good[i]) continue;
    result.reason(k) = rows.reason[i];
    result.value(k) = rows.value[i];
    result.value_error(k) = rows.value_error[i];
    result.run_tag(k) = rows.run_tag[i];
    ++k;
  }
}

void KRFmonovan_runfile(const KRTrunfile& run, const VanadiumLimits& limits, double& result, KRTstatus& status) {
  result = 0;
  if (failed(status)) return;
  IntegratedView view;
  getlinearsignalerror(run, status, view);
  if (failed(status)) return;
  const Index n = view.signal.size();
  const std::unique_ptr<bool[]> good = all_good(n);
  KRFtest_van_integrals(view.signal, view.error, Vec<bool>(good.get(), n), van_tests(limits));
  // The median of no value is not defined.
  if (std::none_of(good.get(), good.get() + n, [](bool g) { return g; }))
    return add_error(status, "no workspace of the vanadium run passes the vanadium tests (KRFmonovan_runfile)",
                     kFacClass, 3);
  KRFweighted_stats(view.signal, view.error, Vec<const bool>(good.get(), n), nullptr, nullptr, &result);
}

}  // namespace vx
