// The operations of the run file: its own family, most of whose members share the one frame of
// gateways/runfile_frame.hpp with the readers of gateways/runfile_parameters.hpp, the accessors of
// its parts with a short frame of their own, and its members of the arithmetic families.
#include <array>
#include <limits>
#include <span>

#include "gateways/class_rows.hpp"
#include "gateways/families.hpp"
#include "gateways/readers.hpp"
#include "gateways/runfile_frame.hpp"
#include "gateways/runfile_parameters.hpp"
#include "kernels/regroup.hpp"
#include "runfile/diagnosis.hpp"
#include "runfile/runfile_arith.hpp"
#include "runfile/runfile_normalisation.hpp"
#include "runfile/runfile_population.hpp"
#include "runfile/runfile_reduction.hpp"

namespace vx {

namespace {

using namespace runfile_gateways;

// ---------------------------------------------------------------------------------------------
// The accessors of the run file's parts

/// getmondata(template, run file), getdetdata: copies of the part's datasets as objects of the
/// template's class; after the module routine's error the part's datasets as far as it gave them
/// (none), which MATLAB never sees.
template <void (*Get)(const RF&, PlainArray<D2, 1>&, KRTstatus&)>
void get_datasets(const GatewayArgs& a, const MxArray* templ, const RF& run, KRTstatus& status) {
  PlainArray<D2, 1> datasets;
  Get(run, datasets, status);
  KRBsendArrayToBinding<D2>(a.plhs[0], templ, datasets.flat(), status);
  KRFdealloc(datasets, status);
}
template <OperationName Name, void (*Get)(const RF&, PlainArray<D2, 1>&, KRTstatus&)>
constexpr GatewayRow get_datasets_row() {
  return reading<RF, Name, get_datasets<Get>, TemplateArg<D2>, RunFileArg<2>>();
}

/// geteival(run file): the monochromator's energy.
void geteival(const GatewayArgs& a, const RF& run, KRTstatus& status) {
  double ei = std::numeric_limits<double>::quiet_NaN();
  KRFgeteival_runfile(run, ei, status);
  KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, ei, status);
}

/// moncorr(run file, ei, dt): the monitor counts within dt of the arrival time at ei, corrected for
/// the monitor's efficiency.
void moncorr(const GatewayArgs& a, const RF& run, double ei, double dt, KRTstatus& status) {
  double result = std::numeric_limits<double>::quiet_NaN();
  KRFmoncorr_runfile(run, result, ei, dt, status);
  KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, result, status);
}

}  // namespace

template <>
struct Own<RF> {
  static constexpr std::array rows{
      runfile_member<"populate_mon", Populating, KRFpopulate_mon_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, AxisAt<6, &P::mon_axis, "monitor axis", means::kMonitorAxis>,
                                ViewAt<7, &P::mon_rebin, "rebin parameters", means::kMonitorRebin>, OptionsAt<8>>>(),
      runfile_member<"populate_det", Populating, KRFpopulate_det_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, AxisAt<6, &P::det_axis, "detector axis", means::kDetectorAxis>,
                                ViewAt<7, &P::det_rebin, "rebin parameters", means::kDetectorRebin>,
                                ViewAt<8, &P::background, "background range", means::kBackground>,
                                ViewAt<9, &P::integration, "integration range", means::kIntegration>, OptionsAt<10>, ChunkAt<11>>>(),
      runfile_member<"populate_dso", Populating, KRFpopulate_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, MonInfoAt<6>, AxisAt<7, &P::mon_axis, "monitor axis", means::kMonitorAxis>,
                                ViewAt<8, &P::mon_rebin, "monitor rebin parameters", means::kMonitorRebin>, AxisAt<9, &P::det_axis, "detector axis", means::kDetectorAxis>,
                                ViewAt<10, &P::det_rebin, "detector rebin parameters", means::kDetectorRebin>,
                                ViewAt<11, &P::integration, "integration range", means::kIntegration>,
                                ViewAt<12, &P::background, "background range", means::kBackground>, OptionsAt<13>, ChunkAt<14>>>(),
      // The unit conversions read the axis, the background its range, before the run file.
      runfile_member<"units", Populating, KRFunits_runfile, First<Meaning<ObjectArg<KRTaxis, 3, "target units">, means::kTargetUnits>>>(),
      runfile_member<"unitsrebin", Populating, KRFunitsrebin_runfile, First<Meaning<ObjectArg<KRTaxis, 3, "target units">, means::kTargetUnits>>,
                     Meaning<VectorArg<4, "rebin parameters", true>, means::kDescriptor>>(),
      runfile_member<"background", Populating, KRFbackground_runfile, First<RealArg<3, "x1">>, First<RealArg<4, "x2">>>(),
      runfile_member<"remap", Populating, KRFremap_runfile, ObjectArg<KRTdata_source, 3, "data source">>(),
      runfile_member<"tubes_to_spectra", Frame<Tag::populate, NewMask>, KRFtubes_to_spectra_runfile,
                     ObjectArg<KRTmask, 3, "workspace mask">>(),
      runfile_member<"getei", FromRunfile<IncidentEnergy>, KRFgetei_runfile, Meaning<RealArg<2, "ei">, means::kEiEstimate>,
                     Meaning<LeadingArg<std::int32_t, 2, 3, "monitors">, means::kMonitors>>(),
      runfile_member<"monovan", FromRunfile<Number>, KRFmonovan_runfile, MonovanLimits>(),
      runfile_member<"solid", Populating, KRFsolid_runfile, ObjectArg<KRTdata_source, 3, "data source">,
                     ObjectArg<RF, 4, "white beam run">>(),
      runfile_member<"mon_norm", Populating, KRFmon_norm_runfile,
                     Meaning<IntegerArg<3, "monitor">, means::kMonitor>,
                     Meaning<LeadingArg<double, 2, 4, "range">, means::kMonitorRange>,
                     Meaning<RealArg<5, "scale">, means::kScale>>(),
      runfile_member<"peak_norm", Populating, KRFpeak_norm_runfile,
                     Meaning<IntegerArg<3, "monitor">, means::kMonitor>, Meaning<RealArg<4, "ei">, means::kEiEstimate>,
                     Meaning<RealArg<5, "scale">, means::kScale>>(),
      runfile_member<"charge_norm", Frame<Tag::charge_norm, ChangedRunfile>, KRFcharge_norm_runfile,
                     RealArg<3, "scale">>(),
      runfile_member<"absolute_norm", Frame<Tag::absolute_norm, ChangedRunfile>, KRFabsolute_norm_runfile,
                     RealArg<3, "divisor">>(),
      runfile_member<"corr", Frame<Tag::effic_norm, ChangedRunfile>, KRFeffic_norm_runfile>(),
      runfile_member<"diag", Frame<Tag::effic_norm, Diagnosis>, KRFdiag_runfile, ObjectArg<RF, 3, "vanadium run">, DiagLimits,
                     DiagOptional>(),
      runfile_member<"rebin_x_det", Rebinning, rebin_to<KRFrebin_x_det_runfile>, RebinTarget<3>>(),
      runfile_member<"rebin_x_mon", Rebinning, rebin_to<KRFrebin_x_mon_runfile>, RebinTarget<3>>(),
      runfile_member<"rebin_x", Rebinning, rebin_to<KRFrebin_x_runfile>, RebinTarget<3>>(),
      runfile_member<"regroup_x_det", Regrouping, KRFregroup_x_det_runfile, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>(),
      runfile_member<"regroup_x_mon", Regrouping, KRFregroup_x_mon_runfile, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>(),
      runfile_member<"regroup_x", Regrouping, KRFregroup_x_runfile, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>(),
      // A bunch count below 1 goes on to the rebunch kernels, which refuse it.
      runfile_member<"rebunch_x_det", Stepping, KRFrebunch_x_det_runfile, Meaning<IntegerArg<3, "n">, means::kBunch>>(),
      runfile_member<"rebunch_x_mon", Stepping, KRFrebunch_x_mon_runfile, Meaning<IntegerArg<3, "n">, means::kBunch>>(),
      runfile_member<"rebunch_x", Stepping, KRFrebunch_x_runfile, Meaning<IntegerArg<3, "n">, means::kBunch>>(),
      runfile_member<"shift_x", Stepping, KRFshift_x_runfile, RealArg<3, "shift">>(),
      runfile_member<"integrate_x_mon", Integrating, KRFintegrate_x_mon_runfile, RangeAt3>(),
      runfile_member<"integrate_x_det", Integrating, KRFintegrate_x_det_runfile, RangeAt3>(),
      runfile_member<"integrate_x", Integrating, KRFintegrate_x_runfile, RangeAt3>(),
      get_datasets_row<"getmondata", KRFgetmondata_runfile>(),
      get_datasets_row<"getdetdata", KRFgetdetdata_runfile>(),
      reading<RF, "geteival", geteival, RunFileArg<1>>(),
      reading<RF, "moncorr", moncorr, RunFileArg<1>, Meaning<RealArg<2, "ei">, means::kIncidentEnergy>,
              Meaning<RealArg<3, "dt">, means::kHalfWidth>>(),
  };
};

template <>
struct Functions<RF> {
  template <ArithOp op>
  static constexpr auto function = &KRFfunction_runfile<KRFfunction_data<KRFfunction_dataset_2d<op>>>;
  static constexpr std::array derivatives{unary<"deriv1x", RF, KRFderiv1x_runfile>(),
                                          unary<"deriv2x", RF, KRFderiv2x_runfile>()};
};

template <>
struct Binary<RF> {
  static constexpr std::array rows{
      binary<"plus", RF, KRFplus_runfile, KRFplus_runfile_scalar, KRFplus_scalar_runfile>(),
      binary<"minus", RF, KRFminus_runfile, KRFminus_runfile_scalar, KRFminus_scalar_runfile>(),
      binary<"times", RF, KRFtimes_runfile, KRFtimes_runfile_scalar, KRFtimes_scalar_runfile>(),
      binary<"divide", RF, KRFdivide_runfile, KRFdivide_runfile_scalar, KRFdivide_scalar_runfile>(),
      binary<"power", RF, KRFpower_runfile, KRFpower_runfile_scalar, KRFpower_scalar_runfile>(),
  };
};

template std::span<const GatewayRow> class_rows<RF>();

}  // namespace vx
