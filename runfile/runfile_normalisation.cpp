#include "runfile/runfile_normalisation.hpp"

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "binding/class_template.hpp"
#include "core/text.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d_deriv.hpp"
#include "datasets/dataset_2d_integrate.hpp"
#include "instrument/instrument.hpp"
#include "kernels/arith_formulas.hpp"
#include "mapping/map.hpp"
#include "runfile/data_remap.hpp"
#include "runfile/runfile_population.hpp"
#include "runfile/runfile_reduction.hpp"

namespace vx {

namespace {

constexpr Refusals refuse{.severity = kFatal, .join = ",("};

/// The one dataset of det_data, null after a refusal: the test of every routine that changes it.
/// `absent` stands in for detector data the run does not hold.
KRTdataset_2d* one_detector_dataset(KRTrunfile& run, KRTdata& absent, std::string_view routine, KRTstatus& status) {
  KRTdata& detectors = KRFdata_runfile(run, RunData::det, absent);
  if (!KRFproperly_rebinned_data(detectors, "det_data", routine, status)) return nullptr;
  return KRFdataset_data(detectors, routine, status);
}

/// Row j of the dataset's values and errors combined with factor(j) where they lie, by the element
/// formulas of the dataset-by-number arithmetic: the factor exact, each error scaled with it, its
/// sign kept. No working copy: the detector data are the largest thing in the call. Nothing is done
/// when the status already holds an error.
template <ArithOp op, class Factor>
void scale_rows(KRTdataset_2d& d, const Factor& factor, std::string_view routine, KRTstatus& status) {
  if (failed(status) || !KRFrows_readable_dataset_2d(d, routine, status)) return;
  using Formula = arith::Kernel<op>;
  // Row j is column j of the storage: nx values one after the other.
  const auto nx = static_cast<std::size_t>(d.nx());
  double* s = d.signal.data();
  double* e = d.error.data();
  for (Index j = 0; j < d.ny(); ++j, s += nx, e += nx) {
    const double b = factor(j);
    for (std::size_t i = 0; i < nx; ++i) {
      const double w = Formula::value(s[i], b);
      e[i] = Formula::error_left(w, s[i], e[i], b);
      s[i] = w;
    }
  }
}

/// The one scaling of the four scalar normalisations.
template <ArithOp op>
void scale(KRTdataset_2d& d, double factor, std::string_view routine, KRTstatus& status) {
  scale_rows<op>(d, [factor](Index) { return factor; }, routine, status);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Remapping and white-beam normalisation

void KRFremap_runfile(KRTrunfile& run, const KRTdata_source& source, KRTstatus& status) {
  Text256 path, object;
  bool found = false;
  KRFfindpath_data_source(source, datatype_keyword("detmapfile"), path, object, found, status);
  if (failed(status)) return;
  if (!found) return refuse.with_code(4)(status, "Fatal error, remapping file not found in dso(KRFremap_runfile)");
  KRTmap map;
  KRFpopulate_map(map, trim(path.view()), status);
  if (failed(status)) return;
  KRFwrite_line("Detector map file loaded from " + std::string(path.view()), status);
  KRTmask mask;
  KRFload_mask_runfile(mask, source, datatype_keyword("detmaskfile"), status);
  if (failed(status)) return;
  KRTdata absent;
  KRFremap_data(KRFdata_runfile(run, RunData::det, absent), map, mask, run.inst.detector, run.inst.spectra, status);
}

void KRFsolid_runfile(KRTrunfile& run, const KRTdata_source& source, KRTrunfile& white, KRTstatus& status) {
  constexpr std::string_view kRoutine = "KRFsolid_runfile";
  if (!KRFcommensurate_runfile(run, white))
    return refuse(status, "White beam rawfile not commensurate with sample rawfile,(KRFsolid_runfile)");
  KRTdata absent;
  KRTdata& sample_data = KRFdata_runfile(run, RunData::det, absent);
  // The white beam's remap below edits these same detector data in place.
  const KRTdata& white_data = KRFdata_runfile(std::as_const(white), RunData::det);
  bool equal = false;
  KRFequal_bridge_data(sample_data, white_data, equal, status);
  if (!equal) {
    KRFwrite_line(
        "workspace-spectra bridge mapping is incomensurate,   whitebeam runfile will be remapped if possible",
        status);
    KRFremap_runfile(white, source, status);
    // A remap refused or failed leaves the white beam on its old grouping: its rows are then other
    // workspaces than the sample's, whatever their number.
    KRFequal_bridge_data(sample_data, white_data, equal, status);
    if (!equal)
      return refuse(status,
                    "white beam runfile could not be remapped to the sample's workspaces,(KRFsolid_runfile)");
  }
  if (KRFcount_datasets_data(white_data) > 1)
    return refuse(status, "white beam data runfile not properly rebinned,(KRFsolid_runfile)");
  if (KRFcount_datasets_data(sample_data) > 1)
    return refuse(status, "rawdata runfile not properly rebinned,(KRFsolid_runfile)");
  const KRTdataset_2d* const white_dataset = KRFdataset_data(white_data, kRoutine, status);
  KRTdataset_2d* const sample_dataset =
      white_dataset == nullptr ? nullptr : KRFdataset_data(sample_data, kRoutine, status);
  if (sample_dataset == nullptr) return;
  // An integrated white beam: one x bin, whose values are the divisors of the workspaces.
  const KRTdataset_2d& w = *white_dataset;
  if (w.signal.extent(0) != 1) return refuse(status, "White beam runfile not properly rebinned,(KRFsolid_runfile)");
  KRTdataset_2d& sample = *sample_dataset;
  // Read where it lies: each row's divisor is taken before the row is divided.
  const std::span<const double> row = w.signal.flat();
  if (static_cast<Index>(row.size()) != sample.ny())
    return refuse(
        status,
        "the white beam holds " + std::to_string(row.size()) + " workspaces, the sample " + std::to_string(sample.ny()),
        kRoutine);
  scale_rows<ArithOp::divide>(sample, [&row](Index j) { return row[static_cast<std::size_t>(j)]; }, kRoutine,
                              status);
}

void KRFtubes_to_spectra_runfile(const KRTrunfile& run, const KRTmask& tubes, KRTmask& spectra, KRTstatus& status) {
  KRFreset(spectra, status);
  const KRTdata& detectors = KRFdata_runfile(run, RunData::det);
  // A mask of tubes counts workspaces 1 to n. A run not remapped numbers its workspaces by their
  // spectra, where a tube's number would name another workspace or none: said as such, whatever
  // the mask holds.
  const std::span<const std::int32_t> work_no = detectors.bridge.ws_bridge.work_no.flat();
  for (std::size_t i = 0; i < work_no.size(); ++i) {
    if (work_no[i] == static_cast<std::int32_t>(i + 1)) continue;
    return Refusals{}(status,
                      "the run's workspaces are numbered " + std::to_string(work_no.front()) + " to " +
                          std::to_string(work_no.back()) + ", not 1 to " + std::to_string(work_no.size()) +
                          " in order: remap the run first, with a map of workspaces 1 to " +
                          std::to_string(work_no.size()),
                      "KRFtubes_to_spectra_runfile");
  }
  KRFtubes_to_spectra_data(detectors, tubes, spectra, status);
}

bool KRFcommensurate_runfile(const KRTrunfile& a, const KRTrunfile& b) {
  return KRFcommensurate_instrument(a.inst, b.inst);
}

void KRFequal_mapping_runfile(const KRTrunfile& a, const KRTrunfile& b, bool& equal, KRTstatus& status) {
  equal = KRFequal_spectra_instrument(a.inst, b.inst);
  if (!equal) KRFwrite_line("detector mapping not commensurate", status);
}

// ---------------------------------------------------------------------------------------------
// Normalisations and incident energy

void KRFmon_norm_runfile(KRTrunfile& run, std::int32_t monitor, std::array<double, 2> range, double scale_by,
                         KRTstatus& status) {
  constexpr std::string_view kRoutine = "KRFmon_norm_runfile";
  KRTdata absent;
  KRTdata& detector_data = KRFdata_runfile(run, RunData::det, absent);
  const KRTdata& monitor_data = KRFdata_runfile(std::as_const(run), RunData::mon);
  if (!KRFproperly_rebinned_data(detector_data, "det_data", kRoutine, status)) return;
  if (!KRFproperly_rebinned_data(monitor_data, "mon_data", kRoutine, status)) return;
  KRTdataset_2d* const detectors = KRFdataset_data(detector_data, kRoutine, status);
  const KRTdataset_2d* const monitors =
      detectors == nullptr ? nullptr : KRFdataset_data(monitor_data, kRoutine, status);
  if (monitors == nullptr) return;
  KRTdataset_1d integral;
  KRFintegrate_x_dataset_2d(integral, *monitors, range[0], range[1], status);
  if (failed(status)) return;
  const std::span<const double> counts = integral.signal.flat();
  if (monitor < 1 || static_cast<std::size_t>(monitor) > counts.size())
    return refuse(status,
                  "monitor index " + std::to_string(monitor) + " is not one of the " + std::to_string(counts.size()) +
                      " monitor rows",
                  kRoutine);
  scale<ArithOp::times>(*detectors, scale_by / counts[static_cast<std::size_t>(monitor - 1)],
                        kRoutine, status);
}

void KRFpeak_norm_runfile(KRTrunfile& run, std::int32_t monitor, double ei, double scale_by, KRTstatus& status) {
  constexpr std::string_view kRoutine = "KRFpeak_norm_runfile";
  double L1 = 0;
  KRFget_moderator_distance_instrument(run.inst, L1, status);
  if (failed(status)) return;
  KRTdata absent;
  KRTdataset_2d* const detectors = one_detector_dataset(run, absent, kRoutine, status);
  const KRTdata& monitor_data = KRFdata_runfile(std::as_const(run), RunData::mon);
  if (detectors == nullptr || KRFdataset_data(monitor_data, kRoutine, status) == nullptr) return;
  double area = std::numeric_limits<double>::quiet_NaN();
  KRFpeakarea_data(monitor_data, L1, ei, monitor, area, status);
  if (failed(status)) return;
  scale<ArithOp::times>(*detectors, scale_by / area, kRoutine, status);
}

void KRFcharge_norm_runfile(KRTrunfile& run, double scale_by, KRTstatus& status) {
  constexpr std::string_view kRoutine = "KRFcharge_norm_runfile";
  KRTdata absent;
  if (KRTdataset_2d* const detectors = one_detector_dataset(run, absent, kRoutine, status))
    scale<ArithOp::times>(*detectors, scale_by / run.total_charge, kRoutine, status);
}

void KRFabsolute_norm_runfile(KRTrunfile& run, double divisor, KRTstatus& status) {
  constexpr std::string_view kRoutine = "KRFabsolute_norm_runfile";
  KRTdata absent;
  if (KRTdataset_2d* const detectors = one_detector_dataset(run, absent, kRoutine, status))
    scale<ArithOp::divide>(*detectors, divisor, kRoutine, status);
}

void KRFeffic_norm_runfile(KRTrunfile& run, KRTstatus& status) {
  constexpr std::string_view kRoutine = "KRFeffic_norm_runfile";
  std::int32_t emode = kInstrumentUndecided;
  if (!KRFenergy_mode_runfile(run, "efficiency correction", kRoutine, emode, status)) return;
  // The monochromator's energy, whether or not the chopper part is valid.
  const double ei = run.inst.ci.monochromator.energy;
  KRTdata absent;
  KRTdataset_2d* const detectors = one_detector_dataset(run, absent, kRoutine, status);
  if (detectors == nullptr) return;
  // The final energy is taken at each bin's centre, or at each point of points along x.
  KRFcorr_dataset2d(*detectors, kHe3GasFactor, ei, emode, status);
}

void KRFgetei_runfile(const KRTrunfile& run, double& ei, std::array<double, 6>& record,
                      std::array<std::int32_t, 2> pair, KRTstatus& status) {
  double L1 = 0;
  KRFget_moderator_distance_instrument(run.inst, L1, status);
  const KRTdata& monitors = KRFdata_runfile(run, RunData::mon);
  if (!failed(status) && KRFdataset_data(monitors, "KRFgetei_runfile", status) != nullptr)
    KRFgetei_data(monitors, ei, record, pair, L1, run.total_charge, status);
  if (failed(status)) ei = 0;
}

}  // namespace vx
