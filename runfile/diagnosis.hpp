// Detector diagnosis: the bad workspaces of a data run, from the integrated counts of one or two
// vanadium runs, the data-to-vanadium ratio, a hard mask and a third run, bank by bank when a bank
// map is given; and the absolute normalisation number of a vanadium run, the median of its good
// integrals. Every run given must be integrated along x (one dataset of one x bin).
#pragma once

#include <array>
#include <cstdint>

#include "core/array.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "runfile/runfile.hpp"

namespace vx {

/// The integrated view of a run: one x bin per row of det_data's single dataset, no copy. The
/// signal and error are that bin across the rows; y the workspace numbers.
struct IntegratedView {
  Vec<const double> signal, error, y;
};
/// References det_data's single dataset; two or more datasets, none, or a signal of more than one x
/// bin are refused (fatal) and the view is then not to be used.
void getlinearsignalerror(const KRTrunfile& run, KRTstatus& status, IntegratedView& view);

/// The limits of the vanadium-integral test.
struct VanadiumLimits {
  bool van_zero = false;
  double van_abs_low = 0, van_abs_high = 0;
  double van_med_low = 0, van_med_high = 0, van_med_low2 = 0, van_med_high2 = 0;
  double van_nsigma = 0;
};

/// Every parameter of a diagnosis; three numbers and ratio_spare are taken and not used.
struct DiagParameters : VanadiumLimits {
  bool data_zero = false;
  std::array<double, 3> unused{};
  double data_factor = 0, data_nsigma = 0;
  double ratio_percent = 0, ratio_spare = 0;
};

/// The per-row arrays of a diagnosis, in and out.
struct DiagRows {
  Vec<bool> good;
  Vec<std::int32_t> reason;
  Vec<double> value, value_error;
  Vec<std::int32_t> run_tag;
};

/// The banks of a bank map: bank b covers rows spec_ind(b) to spec_ind(b) + total_spec(b) - 1.
struct Banks {
  Vec<const std::int32_t> total_spec, spec_ind, spec_no;
};

/// The optional inputs, each taken only when given and valid.
struct DiagExtras {
  const KRTrunfile* second_van = nullptr;
  const KRTmap* banks = nullptr;
  const KRTmask* hard_mask = nullptr;
  const KRTrunfile* third = nullptr;
};

/// The outputs: the bad workspaces (valid after a diagnosis, the class default after a refusal) and,
/// per bad row in row order, the reason, the value and error that failed, and the vanadium run.
struct DiagResult {
  KRTmask mask;
  PlainArray<std::int32_t, 1> reason;
  PlainArray<double, 1> value, value_error;
  PlainArray<std::int32_t, 1> run_tag;
  void release(KRTstatus& status);
};

/// The tests of one vanadium run's integrals, bank by bank with a bank map (each bank its own
/// medians); rows it rejects take `tag` (1 or 2). A bank reaching outside the rows is refused.
void KRFbank_test_van_integrals(Vec<const double> signal, Vec<const double> error, const DiagRows& rows,
                                std::int32_t tag, const VanadiumLimits& limits, const Banks* banks,
                                KRTstatus& status);
/// The ratio test of two vanadium runs, bank by bank.
void KRFbank_test_van_ratio(Vec<const double> signal1, Vec<const double> error1, Vec<const double> signal2,
                            Vec<const double> error2, const DiagRows& rows, double ratio_percent, double ratio_spare,
                            const Banks* banks, KRTstatus& status);
/// The data test on the ratios R and their errors RE, bank by bank.
void KRFbank_test_data_integrals(Vec<const double> ratio, Vec<const double> ratio_error, const DiagRows& rows,
                                 bool data_zero, double data_factor, double data_nsigma, const Banks* banks,
                                 KRTstatus& status);
/// Good rows whose integral in the third run is exactly 0 become bad with reason 10; the third run
/// must have as many rows.
void KRFtest_zero_run(const DiagRows& rows, const KRTrunfile& third, KRTstatus& status);

/// The diagnosis of the data run against the first vanadium run (and the extras).
void KRFdiag_runfile(const KRTrunfile& data, const KRTrunfile& van1, const DiagParameters& p, DiagResult& result,
                     KRTstatus& status, const DiagExtras& extras = {});

/// The median of the integrals of the vanadium run's workspaces that pass the vanadium-integral
/// test; 0 after an error, and an error when none passes.
void KRFmonovan_runfile(const KRTrunfile& run, const VanadiumLimits& limits, double& result, KRTstatus& status);

}  // namespace vx
