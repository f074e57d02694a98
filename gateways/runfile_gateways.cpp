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
#include "runfile/data_remap.hpp"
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
  // The list belongs to this call: Get fills it, the send reads it, and the release at the end
  // closes its life. Nothing returns in between, so a failed Get still passes through the send and
  // the release. A return added here would have to release the list itself.
  PlainArray<D2, 1> datasets;
  // Get is a template argument, so the monitor row and the detector row share this body and differ
  // only in the routine they name. The run file is passed as const: reading its parts leaves it as
  // it was.
  Get(run, datasets, status);
  // Only the first output is set, with one object for each element of the list: three datasets go
  // back as three objects. The status is not tested before the send, so the output is handled on
  // the error path too. The template argument, not the datasets, settles the class MATLAB gets.
  KRBsendArrayToBinding<D2>(a.plhs[0], templ, datasets.flat(), status);
  // This has to stay after the send, which still reads the datasets.
  KRFdealloc(datasets, status);
}
// The row of one such accessor. Name comes from a literal and keeps its closing zero out of view:
// "getmondata" is an array of 11 characters, and view() gives 10. These rows do not pass through
// gateway_runfile, so its count test and its reading order do not apply to them.
template <OperationName Name, void (*Get)(const RF&, PlainArray<D2, 1>&, KRTstatus&)>
constexpr GatewayRow get_datasets_row() {
  // The readers stand in the order of the parameters of get_datasets that follow the gateway
  // arguments, first the template and then the run file. A change to one list needs the same
  // change to the other.
  return reading<RF, Name, get_datasets<Get>, TemplateArg<D2>, RunFileArg<2>>();
}

/// geteival(run file): the monochromator's energy.
void geteival(const GatewayArgs& a, const RF& run, KRTstatus& status) {
  // NaN marks an energy that was not set. The send below runs whatever the status says, so if the
  // routine stops before it writes ei, NaN goes to the output and not a number that looks like an
  // energy. The Number outcome of the frame works differently: it starts from 0 and sends only
  // after success.
  double ei = std::numeric_limits<double>::quiet_NaN();
  KRFgeteival_runfile(run, ei, status);
  KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, ei, status);
}

/// moncorr(run file, ei, dt): the monitor counts within dt of the arrival time at ei, corrected for
/// the monitor's efficiency.
void moncorr(const GatewayArgs& a, const RF& run, double ei, double dt, KRTstatus& status) {
  // This accessor cannot use the frame's Number outcome, which puts the result after the values,
  // just before the status. The routine here takes the result directly after the run file. As in
  // geteival, NaN is what goes back when the routine fails before it writes.
  double result = std::numeric_limits<double>::quiet_NaN();
  // ei and dt are both plain doubles, so exchanging them would still compile. Their order here
  // must follow the routine, and their order in the parameter list above must follow the readers
  // in the row, ei at argument 2 and dt at argument 3.
  KRFmoncorr_runfile(run, result, ei, dt, status);
  KRBsendToBinding_d0(a.plhs[0], " ", 1, 0, result, status);
}


// ---------------------------------------------------------------------------------------------
// What each operation does, for the help

namespace does {
// These texts are constants at namespace scope for two reasons. A row keeps only a view of its
// text, which must therefore outlive the row, and kJoined takes its parts by reference as template
// arguments, which needs objects of static storage. Neighbouring literals are joined without a
// separator, so each piece that ends inside a sentence carries its own closing space.
constexpr std::string_view kPopulateMon =
    "Fills the run's header, instrument and monitor data (mon_data, one dataset) from the raw file the data source "
    "names; the detector data stay as they were. The options' switches say which of the later arguments are used.";
constexpr std::string_view kPopulateDet =
    "Fills the run's header, instrument and detector data (det_data) from the raw file the data source names, read "
    "in chunks; the options' switches turn on the background subtraction, integration, conversion and rebinning "
    "with the arguments they use. The monitor data stay as they were.";
constexpr std::string_view kPopulateDso =
    "The first step of a reduction: fills the run's header, instrument, monitor data and detector data (each one "
    "dataset, a column per workspace) from the raw file the data source names. With the options' ei switch on it finds "
    "the monitors' peaks, which units and unitsrebin need later, the incident energy from them when mon_info asks "
    "for it, and the arrival time at the first reference monitor. Without a detmapfile each spectrum is a workspace "
    "numbered as the spectrum (3, 4, ... after two monitors).";
constexpr std::string_view kUnits =
    "Converts the detector data to the units of the axis ('$w': energy transfer in meV) as one dataset per "
    "workspace; times of flight of a chopper instrument are referred to the peak of monitor 2, which populate_dso "
    "finds with its ei switch on. The monitor data are not converted. The normalisations, remap and solid need one "
    "dataset: unitsrebin gives it.";
// The number of datasets is what separates this operation from units for the caller. For a run of
// three workspaces, getdetdata gives three objects after units and one object after unitsrebin.
constexpr std::string_view kUnitsrebin =
    "The conversion to energy transfer ('$w') of a reduction: converts the detector data to the units of the axis "
    "as units does, then rebins every workspace to the rebin parameters and joins them into one dataset.";
constexpr std::string_view kBackground =
    "Subtracts a flat background from the detector data: from each workspace of its first dataset, its mean signal "
    "per unit x between x1 and x2.";
// This part ends with an opening quotation mark, and kRemapTail begins with the closing one, so
// the message placed between them is shown in quotes. The three parts make sense only in this
// order.
constexpr std::string_view kRemapHead =
    "Regroups the detector spectra into the workspaces of the map file the data source names (detmapfile), without "
    "the spectra of its mask file (detmaskfile; none: every spectrum kept), the workspaces numbered as in the map. "
    "The detector data must be one dataset in which every spectrum the map uses is a workspace of its own; a map "
    "the present grouping cannot give prints \"";
constexpr std::string_view kRemapTail = "\" and changes nothing (help KRTmap lists what a remap refuses of a map).";
// The message is taken from its own constant and not typed again, so a change to its wording
// reaches the help without an edit here.
constexpr std::string_view kRemap = kJoined<kRemapHead, kRemapIncommensurate, kRemapTail>;
constexpr std::string_view kTubesToSpectra =
    "Gives a mask of the spectrum numbers of the workspaces (tubes) the workspace mask lists, in the mask's order, "
    "through the run's grouping; the run is not changed and does not come back.";
// This is no description of an operation but the meaning of one argument: the tubes_to_spectra row
// hands it to Meaning for the workspace mask. That is why it starts in lower case and has no full
// stop, unlike its neighbours.
constexpr std::string_view kTubes =
    "workspace numbers of the run, whose workspaces must be numbered 1 to n in order, as after a remap with a map "
    "of workspaces 1 to n; a run populated without a map numbers its workspaces as their spectra (3, 4, ... after "
    "two monitors) and is refused, whatever the mask holds";
// The six figures are named in the order of the peaks array that IncidentEnergy sends, so the text
// and the routine that fills the array must change together. The second output is sent only when
// two outputs are asked for and the routine succeeded; after an error of the routine the first
// output is 0.
constexpr std::string_view kGetei =
    "Finds the incident energy from the peaks of two monitors, the first monitor's searched around its flight time "
    "at the estimated energy, and prints it with each monitor's peak time and integral. Gives "
    "the energy in meV and, as a second output, t1, I1, I1/charge, t2, I2, I2/charge: each monitor's peak time in "
    "microseconds, its integral and that over the total charge.";
// For the integrals 1, 2, 3 and 4 this rule gives 2, where a mean of the two middle values would
// give 2.5. The result feeds absolute_norm as its divisor, so the choice carries through to every
// normalised value.
constexpr std::string_view kMonovan =
    "Tests the spectra of a vanadium run integrated to one x bin (integrate_x_det) as diag does, and gives the "
    "median integral of those that pass: the divisor of absolute_norm, the vanadium normalisation. Of an even "
    "count the median is the lower middle value, not the mean of the two.";
constexpr std::string_view kSolid =
    "The white-beam normalisation: divides each workspace of the run's detector data by the white beam's value for "
    "it (the white beam's errors do not enter). The white beam must be integrated to one x bin with integrate_x_det "
    "first (a plain divide of a run by the integrated white beam fails on their x distribution flags), both "
    "detector data must be one dataset, and both runs must come from the same detectors. A white beam grouped "
    "otherwise is remapped first with the data source's detmapfile and detmaskfile: give the data source of the "
    "run's remap.";
// An integral of 2000 with a scale of 1000, for example, multiplies the data by 0.5.
constexpr std::string_view kMonNorm =
    "The monitor normalisation: multiplies the detector data by scale over the integral of one monitor between the "
    "range's limits, in the monitor data's x units (microseconds of flight as populated). The monitor data and the "
    "detector data must be one dataset each.";
// With a flight time of 1000 microseconds to the monitor, the peak is searched from 900 to 1100
// microseconds.
constexpr std::string_view kPeakNorm =
    "The monitor normalisation by a peak: multiplies the detector data (one dataset) by scale over the area of one "
    "monitor's peak, searched between 0.9 and 1.1 times the flight time of neutrons of energy ei to that monitor.";
constexpr std::string_view kChargeNorm =
    "Multiplies the detector data (one dataset) by scale over the run's total proton charge (total_charge).";
constexpr std::string_view kAbsoluteNorm =
    "Divides the detector data (one dataset) by the divisor: with the median vanadium integral monovan gives, the "
    "vanadium normalisation.";
// The row has no readers beyond the frame's template and run file, so the incident energy can come
// only from the run itself. For an incident energy of 100 meV and a final energy of 25 meV the
// root is 0.5; with an efficiency of 0.8 the bin is divided by 0.4.
constexpr std::string_view kCorr =
    "The efficiency correction of energy transfer: divides each x bin of the detector data by the helium-3 tube "
    "efficiency at the neutron's final energy times the square root of final over incident energy, the incident "
    "energy that of the instrument's Fermi chopper. The detector data must be one dataset in energy transfer ('$w', "
    "after unitsrebin), of a chopper instrument: times of flight are not refused, but the result means nothing.";
// The further outputs are listed in the order in which Diagnosis sends them: reason, value, error,
// vanadium run, as outputs 2 to 5. A caller asking for three outputs gets the mask, the reasons
// and the values. The reason numbers are data the caller sees, so this list must stay in step with
// what the routine writes; note that 6 stands for two different tests.
constexpr std::string_view kDiag =
    "The diagnosis of the detectors: tests the integrals of the vanadium run (a white beam serves as well) against "
    "the absolute limits and their median, compares it with a second vanadium run, tests the ratio of the data run "
    "to it, and adds the hard mask and the zeros of a third run. Every run must be integrated to one x bin "
    "(integrate_x_det) and hold the data run's workspaces. Gives a mask of the bad workspaces (of a run not "
    "remapped, their spectrum numbers: its mask_array, one number a line, is a mask file for the detmaskfile of a "
    "remap) and, as further outputs "
    "asked for, per bad workspace: the reason (2 zero, 3 below the absolute low limit, 4 above the absolute high "
    "limit, 5 low and 6 high against the median, 6 also a data-to-vanadium ratio too high, 8 the two vanadium runs "
    "differ, 9 in the hard mask, 10 zero in the third run, 11 NaN), the value and its error over the median of the "
    "test that rejected it, and the vanadium run (1 or 2, 0 for none). Of an even count each median is the lower "
    "middle value, not the mean of the two.";
constexpr std::string_view kGetmondata =
    "Gives copies of the run's monitor datasets as objects of the template's class, one per dataset (one object "
    "for a run as populated).";
constexpr std::string_view kGetdetdata =
    "Gives copies of the run's detector datasets as objects of the template's class, one per dataset (one object "
    "after unitsrebin, one per workspace after units). Of a dataset d in energy transfer, libvemoexc('KRTutility', "
    "'putspe', file, d.signal, d.error, d.x) writes the spe file.";
constexpr std::string_view kGeteival =
    "Gives the incident energy in meV that the run's instrument holds: its Fermi chopper's energy, as populate_dso "
    "set or measured it. A diffraction instrument has none and is refused.";
constexpr std::string_view kMoncorr =
    "Gives the counts of the run's one monitor workspace within dt microseconds of the arrival time of neutrons of "
    "energy ei, over the monitor's helium-3 efficiency at ei. The monitor data must be one dataset of one "
    "workspace.";

// The x-axis operations: the detector data, the monitor data, or both.
constexpr std::string_view kDetectors = "the detector data";
constexpr std::string_view kMonitors = "the monitor data";
// The comma at the end belongs to the sentence this phrase is set into: "Rebins the monitor data,
// then the detector data, along x to ...". The two single-part phrases need none.
constexpr std::string_view kBoth = "the monitor data, then the detector data,";
// The verbs end with a space and the tails start with one, since kJoined adds nothing between its
// parts.
constexpr std::string_view kRebins = "Rebins ";
constexpr std::string_view kRebinTail = " along x to the new boundaries of the rebin target.";
constexpr std::string_view kRegroups = "Joins the whole x bins of ";
constexpr std::string_view kRegroupTail = " into new bins from xmin to xmax, each at least dx wide.";
constexpr std::string_view kRebunches = "Joins every n neighbouring x bins of ";
constexpr std::string_view kRebunchTail = " into one.";
constexpr std::string_view kIntegrates = "Integrates ";
constexpr std::string_view kIntegrateMiddle = " along x over the range into one x bin per workspace (";
constexpr std::string_view kIntegrateTail =
    "; a population leaves histogram data); the bin spans the range as given, a NaN limit standing for the data's "
    "end, and holds the integrals, not a distribution (x_distribution false). Gives a new run file, the rest as it "
    "was.";
constexpr std::string_view kIntegratedRuns = " diag, monovan and solid take runs so integrated.";
// Part is taken by reference, so it must name one of the constants above; a literal cannot stand
// here. For kMonitors the parts are 7, 16 and 51 characters long, so the joined view has 74
// characters and its array 75, the last one zero. The view points into a static member of
// JoinedText, so the row that keeps it never outlives the text.
template <const std::string_view& Part>
constexpr std::string_view kRebin = kJoined<kRebins, Part, kRebinTail>;
template <const std::string_view& Part>
constexpr std::string_view kRegroup = kJoined<kRegroups, Part, kRegroupTail>;
template <const std::string_view& Part>
constexpr std::string_view kRebunch = kJoined<kRebunches, Part, kRebunchTail>;
// The middle part opens a bracket, the shared integral rules stand inside it, and the tail
// continues with a semicolon before closing it. A part left out or moved would leave the bracket
// open or the sentence broken.
template <const std::string_view& Part>
constexpr std::string_view kIntegrate =
    kJoined<kIntegrates, Part, kIntegrateMiddle, means::kIntegralRules, kIntegrateTail>;
// Written out and not taken from kIntegrate, because one more sentence follows the tail for the
// detector data alone. The integrate_x_det row uses this text; the monitor row and the combined
// row use the template.
constexpr std::string_view kIntegrateDet =
    kJoined<kIntegrates, kDetectors, kIntegrateMiddle, means::kIntegralRules, kIntegrateTail, kIntegratedRuns>;
constexpr std::string_view kShift = "Adds the shift to every x value of the monitor data, then of the detector data.";
}  // namespace does

}  // namespace

// Most rows are instances of gateway_runfile, and the readers of a row do double duty: their
// numbers are MATLAB argument positions, and their order is the order in which their values reach
// the module routine. First changes only when an argument is read, not where its value is passed.
// For units, the axis at position 3 is read before the run file at position 2, so a refused axis
// ends the call before the run file is read, yet the routine still takes the run file first.
template <>
struct Own<RF> {
  // Parameters start at position 3 after the template and the run file, but at 2 in the
  // FromRunfile rows, which have no template. Ranges do not keep one order: populate_det takes
  // background at 8 and integration at 9, populate_dso integration at 11 and background at 12. The
  // array's size follows from its rows, which must all be of type GatewayRow; doing returns a
  // changed copy of that type. Each name must occur once and be known to the operation table, or
  // first_misnamed_row gives the row's index.
  static constexpr std::array rows{
      runfile_member<"populate_mon", Populating, KRFpopulate_mon_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, AxisAt<6, &P::mon_axis, "monitor axis", means::kMonitorAxis>,
                                ViewAt<7, &P::mon_rebin, "rebin parameters", means::kMonitorRebin>, OptionsAt<8>>>()
          .doing(does::kPopulateMon),
      runfile_member<"populate_det", Populating, KRFpopulate_det_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, AxisAt<6, &P::det_axis, "detector axis", means::kDetectorAxis>,
                                ViewAt<7, &P::det_rebin, "rebin parameters", means::kDetectorRebin>,
                                ViewAt<8, &P::background, "background range", means::kBackground>,
                                ViewAt<9, &P::integration, "integration range", means::kIntegration>, OptionsAt<10>, ChunkAt<11>>>()
          .doing(does::kPopulateDet),
      runfile_member<"populate_dso", Populating, KRFpopulate_runfile,
                     Population<SourceAt<3>, PeriodAt<4>, EiAt<5>, MonInfoAt<6>, AxisAt<7, &P::mon_axis, "monitor axis", means::kMonitorAxis>,
                                ViewAt<8, &P::mon_rebin, "monitor rebin parameters", means::kMonitorRebin>, AxisAt<9, &P::det_axis, "detector axis", means::kDetectorAxis>,
                                ViewAt<10, &P::det_rebin, "detector rebin parameters", means::kDetectorRebin>,
                                ViewAt<11, &P::integration, "integration range", means::kIntegration>,
                                ViewAt<12, &P::background, "background range", means::kBackground>, OptionsAt<13>, ChunkAt<14>>>()
          .doing(does::kPopulateDso),
      // The unit conversions read the axis, the background its range, before the run file.
      runfile_member<"units", Populating, KRFunits_runfile, First<Meaning<ObjectArg<KRTaxis, 3, "target units">, means::kTargetUnits>>>()
          .doing(does::kUnits),
      runfile_member<"unitsrebin", Populating, KRFunitsrebin_runfile, First<Meaning<ObjectArg<KRTaxis, 3, "target units">, means::kTargetUnits>>,
                     Meaning<VectorArg<4, "rebin parameters", true>, means::kDescriptor>>()
          .doing(does::kUnitsrebin),
      runfile_member<"background", Populating, KRFbackground_runfile, First<RealArg<3, "x1">>, First<RealArg<4, "x2">>>()
          .doing(does::kBackground),
      runfile_member<"remap", Populating, KRFremap_runfile, ObjectArg<KRTdata_source, 3, "data source">>()
          .doing(does::kRemap),
      runfile_member<"tubes_to_spectra", Frame<Tag::populate, NewMask>, KRFtubes_to_spectra_runfile,
                     Meaning<ObjectArg<KRTmask, 3, "workspace mask">, does::kTubes>>()
          .doing(does::kTubesToSpectra),
      runfile_member<"getei", FromRunfile<IncidentEnergy>, KRFgetei_runfile, Meaning<RealArg<2, "ei">, means::kEiEstimate>,
                     Meaning<LeadingArg<std::int32_t, 2, 3, "monitors">, means::kMonitors>>()
          .doing(does::kGetei),
      runfile_member<"monovan", FromRunfile<Number>, KRFmonovan_runfile, MonovanLimits>()
          .doing(does::kMonovan),
      runfile_member<"solid", Populating, KRFsolid_runfile, ObjectArg<KRTdata_source, 3, "data source">,
                     ObjectArg<RF, 4, "white beam run">>()
          .doing(does::kSolid),
      runfile_member<"mon_norm", Populating, KRFmon_norm_runfile,
                     Meaning<IntegerArg<3, "monitor">, means::kMonitor>,
                     Meaning<LeadingArg<double, 2, 4, "range">, means::kMonitorRange>,
                     Meaning<RealArg<5, "scale">, means::kScale>>()
          .doing(does::kMonNorm),
      runfile_member<"peak_norm", Populating, KRFpeak_norm_runfile,
                     Meaning<IntegerArg<3, "monitor">, means::kMonitor>, Meaning<RealArg<4, "ei">, means::kEiEstimate>,
                     Meaning<RealArg<5, "scale">, means::kScale>>()
          .doing(does::kPeakNorm),
      runfile_member<"charge_norm", Frame<Tag::charge_norm, ChangedRunfile>, KRFcharge_norm_runfile,
                     RealArg<3, "scale">>()
          .doing(does::kChargeNorm),
      runfile_member<"absolute_norm", Frame<Tag::absolute_norm, ChangedRunfile>, KRFabsolute_norm_runfile,
                     RealArg<3, "divisor">>()
          .doing(does::kAbsoluteNorm),
      runfile_member<"corr", Frame<Tag::effic_norm, ChangedRunfile>, KRFeffic_norm_runfile>()
          .doing(does::kCorr),
      runfile_member<"diag", Frame<Tag::effic_norm, Diagnosis>, KRFdiag_runfile, ObjectArg<RF, 3, "vanadium run">, DiagLimits,
                     DiagOptional>()
          .doing(does::kDiag),
      runfile_member<"rebin_x_det", Rebinning, rebin_to<KRFrebin_x_det_runfile>, RebinTarget<3>>()
          .doing(does::kRebin<does::kDetectors>),
      runfile_member<"rebin_x_mon", Rebinning, rebin_to<KRFrebin_x_mon_runfile>, RebinTarget<3>>()
          .doing(does::kRebin<does::kMonitors>),
      runfile_member<"rebin_x", Rebinning, rebin_to<KRFrebin_x_runfile>, RebinTarget<3>>()
          .doing(does::kRebin<does::kBoth>),
      runfile_member<"regroup_x_det", Regrouping, KRFregroup_x_det_runfile, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>()
          .doing(does::kRegroup<does::kDetectors>),
      runfile_member<"regroup_x_mon", Regrouping, KRFregroup_x_mon_runfile, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>()
          .doing(does::kRegroup<does::kMonitors>),
      runfile_member<"regroup_x", Regrouping, KRFregroup_x_runfile, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>()
          .doing(does::kRegroup<does::kBoth>),
      // A bunch count below 1 goes on to the rebunch kernels, which refuse it.
      runfile_member<"rebunch_x_det", Stepping, KRFrebunch_x_det_runfile, Meaning<IntegerArg<3, "n">, means::kBunch>>()
          .doing(does::kRebunch<does::kDetectors>),
      runfile_member<"rebunch_x_mon", Stepping, KRFrebunch_x_mon_runfile, Meaning<IntegerArg<3, "n">, means::kBunch>>()
          .doing(does::kRebunch<does::kMonitors>),
      runfile_member<"rebunch_x", Stepping, KRFrebunch_x_runfile, Meaning<IntegerArg<3, "n">, means::kBunch>>()
          .doing(does::kRebunch<does::kBoth>),
      runfile_member<"shift_x", Stepping, KRFshift_x_runfile, RealArg<3, "shift">>()
          .doing(does::kShift),
      runfile_member<"integrate_x_mon", Integrating, KRFintegrate_x_mon_runfile, RangeAt3>()
          .doing(does::kIntegrate<does::kMonitors>),
      runfile_member<"integrate_x_det", Integrating, KRFintegrate_x_det_runfile, RangeAt3>()
          .doing(does::kIntegrateDet),
      runfile_member<"integrate_x", Integrating, KRFintegrate_x_runfile, RangeAt3>()
          .doing(does::kIntegrate<does::kBoth>),
      get_datasets_row<"getmondata", KRFgetmondata_runfile>()
          .doing(does::kGetmondata),
      get_datasets_row<"getdetdata", KRFgetdetdata_runfile>()
          .doing(does::kGetdetdata),
      reading<RF, "geteival", geteival, RunFileArg<1>>()
          .doing(does::kGeteival),
      reading<RF, "moncorr", moncorr, RunFileArg<1>, Meaning<RealArg<2, "ei">, means::kIncidentEnergy>,
              Meaning<RealArg<3, "dt">, means::kHalfWidth>>()
          .doing(does::kMoncorr),
  };
};

// What the run file supplies to the function family. The arithmetic functions are reached through
// one template over the operation, while the two derivatives have routines of their own and so are
// listed as rows.
template <>
struct Functions<RF> {
  // Three templates are nested: the innermost takes the operation, and each result is the argument
  // of the next one out. Only the address of the outermost is kept, so each operation used gives
  // one routine with its own address and no choice is left for run time.
  template <ArithOp op>
  static constexpr auto function = &KRFfunction_runfile<KRFfunction_data<KRFfunction_dataset_2d<op>>>;
  static constexpr std::array derivatives{unary<"deriv1x", RF, KRFderiv1x_runfile>(),
                                          unary<"deriv2x", RF, KRFderiv2x_runfile>()};
};

// Each operation brings three routines, for two run files, for a run file with a number, and for a
// number with a run file. The last two cannot be one, as the order of operands matters for minus,
// divide and power: 5 - 2 is 3, but 2 - 5 is -3.
template <>
struct Binary<RF> {
  // The three routines stand in the same order in each row, and a new row must keep to it. An
  // exchange of the last two would turn the operands round without any change to the operation's
  // name.
  static constexpr std::array rows{
      binary<"plus", RF, KRFplus_runfile, KRFplus_runfile_scalar, KRFplus_scalar_runfile>(),
      binary<"minus", RF, KRFminus_runfile, KRFminus_runfile_scalar, KRFminus_scalar_runfile>(),
      binary<"times", RF, KRFtimes_runfile, KRFtimes_runfile_scalar, KRFtimes_scalar_runfile>(),
      binary<"divide", RF, KRFdivide_runfile, KRFdivide_runfile_scalar, KRFdivide_scalar_runfile>(),
      binary<"power", RF, KRFpower_runfile, KRFpower_runfile_scalar, KRFpower_scalar_runfile>(),
  };
};

// This must come after the specialisations above: a specialisation has to be declared before the
// first use that would instantiate its template. It also stands outside the unnamed namespace, in
// the namespace that declares class_rows, so that other source files can link to the instance made
// here.
template std::span<const GatewayRow> class_rows<RF>();

}  // namespace vx
