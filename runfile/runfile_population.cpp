/*
 * Fills the monitor and detector data of a run file from its raw files, one part alone or both
 * together. The switches are first checked against their arguments; then the raw files are opened,
 * maps and masks loaded, header and instrument filled, and last the data populated. One status
 * passes through these steps, and an error in it ends the work at the next check. In the joint
 * population the monitors come first: with the ei switch on, their peaks give the energy and
 * reference time that the detector step takes. The raw files stay open until the population
 * returns.
 */
#include "runfile/runfile_population.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "binding/class_template.hpp"
#include "instrument/detector.hpp"
#include "instrument/instrument.hpp"
#include "runfile/flight_times.hpp"
#include "runfile/instrument_population.hpp"
#include "runfile/peaks.hpp"

namespace vx {

namespace {

// The joint population passes kRunRoutine for both of its parts, so a refusal names the routine
// the caller entered, not the part at fault.
constexpr std::string_view kMonRoutine = "KRFpopulate_mon_runfile";
constexpr std::string_view kDetRoutine = "KRFpopulate_det_runfile";
constexpr std::string_view kRunRoutine = "KRFpopulate_runfile";
constexpr std::string_view kMonMaskKey = datatype_keyword("monmaskfile");
constexpr std::string_view kDetMaskKey = datatype_keyword("detmaskfile");

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The threshold for giving up here is kError: a status below it lets the population go on.
bool stop(const KRTstatus& status) { return KRFstatus_at_least(status, kError); }

constexpr Refusals refuse{};

/// The options switch of one keyword.
bool switch_on(const KRToptions* options, OptionSwitch which) {
  // The set holds the one keyword asked for, so a switch is tested alone, whatever else the
  // options carry.
  OptionKeywords keywords{};
  keywords[static_cast<std::size_t>(which)] = true;
  return KRFpresent(options, keywords);
}

/// The raw files of one population: closed (live connections too) and released on every way out,
/// early stops included.
class RawFiles {
 public:
  // Only the reference is kept, so the status must outlive this object; the destructor reports
  // trouble in closing through it.
  explicit RawFiles(KRTstatus& status) : status_(status) {}
  RawFiles(const RawFiles&) = delete;
  RawFiles& operator=(const RawFiles&) = delete;
  ~RawFiles() {
    // An empty list means loading stopped before anything was allocated, so there is nothing to
    // close. Closing must come before the release, which gives up the file objects.
    if (list.size() > 0) closerawfiles(list.flat(), status_);
    list.release();
  }
  // Needs a list of at least one file, so it is called only after loadrawfile has come back
  // without an error.
  KRTraw_file& first() { return list.flat()[0]; }

  PlainArray<KRTraw_file, 1> list;

 private:
  KRTstatus& status_;
};

/// What one data part is handed beside the shared objects: the switches the options give and the
/// arguments they need, refused (never read past) when a switch that is on lacks its argument.
struct PartArgs {
  bool units = false, rebin = false, integrate = false;
  const KRTaxis* axis = nullptr;
  std::optional<Vec<const double>> rebin_params;
  std::optional<std::array<double, 2>> background, integration;
};

// An empty result means either that the switch is off or that the values were refused; the status
// tells the two apart. With the switch off the length is not looked at. Values beyond the second
// are ignored.
std::optional<std::array<double, 2>> range_of(Vec<const double> values, bool on, std::string_view what,
                                              std::string_view routine, KRTstatus& status) {
  if (!on) return std::nullopt;
  if (values.size() < 2) {
    refuse(status, std::string(what) + " must hold two values", routine);
    return std::nullopt;
  }
  return std::array<double, 2>{values[0], values[1]};
}

void units_and_rebin(PartArgs& part, const KRTaxis* axis, Vec<const double> rebin, bool units, bool rebinned,
                     std::string_view kind, std::string_view axis_switch, std::string_view rebin_switch,
                     std::string_view routine, KRTstatus& status) {
  part.units = units;
  part.rebin = rebinned;
  part.axis = axis;
  // No return here: a missing axis and empty rebin parameters are both reported in one call. The
  // caller's stop check then keeps the null axis from being used.
  if (units && axis == nullptr)
    refuse(status, std::string(kind) + " axis must be given while " + std::string(axis_switch) + " is on", routine);
  if (!rebinned) return;
  if (rebin.size() == 0) {
    refuse(status,
           std::string(kind) + " rebin parameters must not be empty while " + std::string(rebin_switch) + " is on",
           routine);
    return;
  }
  // Set only when rebinning is on and parameters exist, so an empty optional never stands for an
  // empty list.
  part.rebin_params = rebin;
}

// Monitors have no integration or background step here, so those members of the result keep their
// off and empty defaults.
PartArgs monitor_args(const RunfilePopulation& a, std::string_view routine, KRTstatus& status) {
  PartArgs part;
  units_and_rebin(part, a.mon_axis, a.mon_rebin, switch_on(a.options, kMAxis), switch_on(a.options, kMRebin),
                  "monitor", "m_axis", "m_rebin", routine, status);
  return part;
}

PartArgs detector_args(const RunfilePopulation& a, std::string_view routine, KRTstatus& status) {
  PartArgs part;
  units_and_rebin(part, a.det_axis, a.det_rebin, switch_on(a.options, kDAxis), switch_on(a.options, kDRebin),
                  "detector", "d_axis", "d_rebin", routine, status);
  part.integrate = switch_on(a.options, kDInt);
  part.integration = range_of(a.integration, part.integrate, "integration range", routine, status);
  // The background step is the data population's own (it asks `bgrd` itself); the range it needs is
  // checked here all the same.
  part.background = range_of(a.background, switch_on(a.options, kBgrd), "background range", routine, status);
  return part;
}

// Checked before anything else because the source is dereferenced right after the argument checks.
bool source_given(const RunfilePopulation& a, std::string_view routine, KRTstatus& status) {
  if (a.source == nullptr) refuse(status, "a data source must be given", routine);
  return a.source != nullptr;
}

/// The energy mode, moderator distance and fixed energy of the filled instrument.
struct Energy {
  // NaN marks a distance or energy not yet filled: used by mistake, it spreads through the
  // arithmetic instead of passing for a real zero.
  std::int32_t emode = 0;
  double L1 = kNaN;
  double efixed = kNaN;
};
Energy instrument_energy(const KRTinstrument& inst, KRTstatus& status) {
  Energy e;
  KRFgetei_instrument(inst, status, e.emode, &e.L1, &e.efixed);
  return e;
}

/// The arguments of one data population.
DataPopulation data_population(const RunfilePopulation& a, const KRTmap& map, const KRTmask& mask, RawFiles& raws,
                               const KRTinstrument& inst, const Energy& energy, const PartArgs& part,
                               ChunkPair chunk) {
  // Map, mask, detector and spectra go in as addresses, so the caller's objects must live until
  // the data are populated. The energy is copied: a later change to `energy` does not reach this
  // object, so build it once the energy is final. mon_ref is left for the caller to set.
  DataPopulation d;
  d.period = a.period;
  d.map = &map;
  d.mask = &mask;
  d.raws = raws.list.flat();
  d.source = a.source;
  d.detector = &inst.detector;
  d.spectra = &inst.spectra;
  d.efixed = energy.efixed;
  d.emode = energy.emode;
  d.L1 = energy.L1;
  d.integrate = part.integrate;
  d.units = part.units;
  d.rebin = part.rebin;
  d.rebin_params = part.rebin_params;
  d.axis = part.axis;
  d.options = a.options;
  d.chunk = chunk;
  d.background = part.background;
  d.integration = part.integration;
  return d;
}

/// Monitors or detectors alone: the shared road, then the one data part.
void populate_one(KRTrunfile& run, KRTstatus& status, const RunfilePopulation& a, bool monitors) {
  const std::string_view routine = monitors ? kMonRoutine : kDetRoutine;
  if (!source_given(a, routine, status)) return;
  // Arguments are checked before any file is opened, so a bad call costs no reading.
  const PartArgs part = monitors ? monitor_args(a, routine, status) : detector_args(a, routine, status);
  if (stop(status)) return;
  const KRTdata_source& source = *a.source;

  // Declared before loading, so files already opened are closed even when another of the list
  // fails.
  RawFiles raws(status);
  loadrawfile(raws.list, source, status);
  if (stop(status)) return;
  KRTmap map;
  if (monitors)
    KRFload_monmap_runfile(map, source, raws.first(), status);
  else
    KRFload_detmap_runfile(map, source, raws.first(), status);
  if (stop(status)) return;
  KRFverify_period_map(map, a.period, raws.first(), status);  // caught by the next stop
  KRTmask mask;
  KRFload_mask_runfile(mask, source, monitors ? kMonMaskKey : kDetMaskKey, status);
  if (stop(status)) return;
  KRFpopulate_header_runfile(run, raws.list.flat(), status);
  // The detector map comes first and the monitor map second; the part not being populated is
  // passed as null.
  KRFpopulate_instrument(run.inst, raws.first(), source, status, monitors ? nullptr : &map,
                         monitors ? &map : nullptr);
  // Must precede the reading of the instrument's energy below, so that the value given by the
  // caller is the one handed to the data population.
  if (switch_on(a.options, kEi)) KRFseteival_runfile(run, a.ei[0], status);
  const Energy energy = instrument_energy(run.inst, status);
  if (stop(status)) return;  // also catches the header, instrument and energy steps

  // Monitors are always read as one chunk; the caller's chunk applies to detectors only.
  KRFpopulate_data(monitors ? run.mon_data : run.det_data,
                   data_population(a, map, mask, raws, run.inst, energy, part, monitors ? kOneChunk : a.chunk),
                   status);
  KRFmark_valid(run);
}

/// A map read from its file or made from the first raw file, with the console line of either road.
void load_map(KRTmap& map, const KRTdata_source& source, KRTraw_file& raw, bool monitors, KRTstatus& status) {
  KRFreset(map, status);
  Text256 path, object;
  bool found = false;
  KRFfindpath_data_source(source, monitors ? datatype_keyword("monmapfile") : datatype_keyword("detmapfile"), path, object, found, status);
  // A missing map file is no error: the map is then made from the raw file, and the console line
  // says so.
  if (!found) {
    KRFwrite_line(
        monitors ? "No monitor map file specified, 1:1 mapping" : "No detector map file specified, 1:1 mapping",
        status);
    if (monitors)
      KRFcreate_monitor_map(map, raw, status);
    else
      KRFcreate_detector_map(map, raw, status);
    return;
  }
  const std::string name(trim(path.view()));
  KRFpopulate_map(map, name, status);
  // Stops before the console line, so a map that failed to load is not announced as loaded.
  if (stop(status)) return;
  KRFwrite_line(std::string(monitors ? "Monitor" : "Detector") + " map file loaded from " + name, status);
}

}  // namespace

void KRFpopulate_mon_runfile(KRTrunfile& run, KRTstatus& status, const RunfilePopulation& args) {
  populate_one(run, status, args, true);
}

// No monitor peaks are searched on this road: with the ei switch on, ei[0] goes to the instrument
// unrefined and the detectors get no monitor reference.
void KRFpopulate_det_runfile(KRTrunfile& run, KRTstatus& status, const RunfilePopulation& args) {
  populate_one(run, status, args, false);
}

void KRFpopulate_runfile(KRTrunfile& run, KRTstatus& status, const RunfilePopulation& args) {
  if (!source_given(args, kRunRoutine, status)) return;
  // Both parts are checked before the stop below, so one call reports the refusals of monitors and
  // detectors together.
  const PartArgs mon = monitor_args(args, kRunRoutine, status);
  const PartArgs det = detector_args(args, kRunRoutine, status);
  const bool ei_on = switch_on(args.options, kEi);
  // The peak search windows and the computed times divide by the root of the energy.
  if (ei_on && !(args.ei[0] > 0))
    refuse(status, "the incident energy ei(1) must be positive while the ei switch is on", kRunRoutine);
  if (stop(status)) return;
  const KRTdata_source& source = *args.source;

  RawFiles raws(status);
  loadrawfile(raws.list, source, status);
  if (stop(status)) return;
  KRTmap mon_map, det_map;
  KRFload_monmap_runfile(mon_map, source, raws.first(), status);
  if (stop(status)) return;
  KRFload_detmap_runfile(det_map, source, raws.first(), status);
  if (stop(status)) return;
  KRTmask mon_mask, det_mask;
  KRFload_mask_runfile(mon_mask, source, kMonMaskKey, status);
  if (stop(status)) return;
  KRFload_mask_runfile(det_mask, source, kDetMaskKey, status);
  if (stop(status)) return;
  // Both maps are checked against the period in one call, before the header and instrument of the
  // run are touched.
  const KRTmap* const maps[] = {&det_map, &mon_map};
  KRFverify_period_map(maps, args.period, raws.first(), status);
  if (stop(status)) return;
  KRFpopulate_header_runfile(run, raws.list.flat(), status);
  KRFpopulate_instrument(run.inst, raws.first(), source, status, &det_map, &mon_map);
  if (ei_on) KRFseteival_runfile(run, args.ei[0], status);
  // Not const: with the ei switch on, KRFmon_ref_runfile changes efixed through a reference before
  // the detectors use it.
  Energy energy = instrument_energy(run.inst, status);
  if (stop(status)) return;

  // The monitor data must be complete before the reference is worked out, since the peaks are
  // searched in them.
  KRFpopulate_data(run.mon_data, data_population(args, mon_map, mon_mask, raws, run.inst, energy, mon, kOneChunk),
                   status);
  if (stop(status)) return;

  // Stays empty when the ei switch is off, and the detectors are then populated without a
  // reference. With the switch on, an empty result means a refusal or error, and the detectors are
  // not read.
  std::optional<std::array<double, 2>> mon_ref;
  if (ei_on) {
    mon_ref = KRFmon_ref_runfile(run, args, energy.L1, energy.efixed, status);
    if (!mon_ref) return;
  }
  // Built only now because it copies energy.efixed, which the reference step may just have
  // replaced.
  DataPopulation detectors = data_population(args, det_map, det_mask, raws, run.inst, energy, det, args.chunk);
  detectors.mon_ref = mon_ref;
  KRFpopulate_data(run.det_data, detectors, status);
  KRFmark_valid(run);
}

// Searches the monitor peaks, sets the energy from two of them and returns the first monitor's
// flight path and arrival time. The energy also goes back through efixed and into the instrument.
// It needs populated monitor data and a positive ei[0], and returns nothing once the status holds
// an error.
std::optional<std::array<double, 2>> KRFmon_ref_runfile(KRTrunfile& run, const RunfilePopulation& args, double L1,
                                                        double& efixed, KRTstatus& status) {
  const KRTdata& monitors = KRFdata_runfile(std::as_const(run), RunData::mon);
  KRFpeaks_from_monitors(run.peaks, monitors, args.ei[0], L1, status);
  if (stop(status)) return std::nullopt;
  // The guess goes in; whatever efixed holds after KRFgetei_peaks is what the instrument and the
  // caller get.
  efixed = args.ei[0];

  // Each monitor is one workspace of the monitor data, seen through the effective detector of its
  // unmasked spectra.
  const auto [m1, m2, flag] = args.mon_info;
  // Monitor numbers count from 1: with three monitors, 1 to 3 pass while 0 and 4 are refused. This
  // guards the m1 - 1 index further down.
  const Index n = KRFmonitor_count_data(monitors);
  if (m1 < 1 || m2 < 1 || m1 > n || m2 > n) {
    refuse(status,
           "monitor info array defines indices which exceed the length of the monitor array "
           "(KRFpopulate_runfile)");
    return std::nullopt;
  }
  const std::optional<MonitorPath> first = KRFmonitor_path_data(monitors, m1, kRunRoutine, status);
  // Looked up only when the first path exists, so testing `second` alone covers both.
  const std::optional<MonitorPath> second =
      first ? KRFmonitor_path_data(monitors, m2, kRunRoutine, status) : std::nullopt;
  if (!second) return std::nullopt;
  const double L2_first = first->L2, L2_second = second->L2;
  const double delay = first->delay_time;
  // Each distance is the whole path from the moderator, so L1 is added to both monitor distances.
  KRFgetei_peaks(run.peaks, args.mon_info, efixed, L1 + L2_first, L1 + L2_second, status);
  KRFseteival_runfile(run, efixed, status);
  if (stop(status)) return std::nullopt;

  // The time starts as NaN, so a branch that cannot supply one ends in the refusal below.
  std::array<double, 2> ref{L2_first, kNaN};
  // Three sources in order: a nonzero flag takes the measured peak mean, else a positive ei[1] is
  // the time itself, else it is computed. The first two lose the monitor's delay: an ei[1] of 2000
  // with a delay of 5 gives 1995.
  if (flag != 0) {
    const std::span<const double> xmean = run.peaks.moments.xmean.signal.flat();
    if (static_cast<std::size_t>(m1) <= xmean.size()) ref[1] = xmean[static_cast<std::size_t>(m1 - 1)] - delay;
  } else if (args.ei[1] > 0) {
    ref[1] = args.ei[1] - delay;
  } else {
    // Time goes as path over the root of the energy: with ei[0] of 25 instead of 100 it doubles.
    // No delay is taken off, since this time is computed and not measured.
    ref[1] = kArrivalTimeFactor * (L1 + L2_first) * kArrivalTimeScale / std::sqrt(args.ei[0]);
  }
  // A monitor whose peak was not found has no mean time: nothing to refer the detector times to.
  if (!std::isfinite(ref[1])) {
    refuse(status, "no arrival time at monitor " + std::to_string(m1) + " to refer the detector times to",
           kRunRoutine);
    return std::nullopt;
  }
  return ref;
}

// ---------------------------------------------------------------------------------------------
// The shared steps

void loadrawfile(PlainArray<KRTraw_file, 1>& raws, const KRTdata_source& source, KRTstatus& status) {
  // A single "rawfile" wins over the list "rawfile_mult", which is looked up only when the first
  // is absent. Having neither is fatal. The caller owns the opened files and must close them.
  Text256 path, object;
  bool found = false;
  KRFfindpath_data_source(source, datatype_keyword("rawfile"), path, object, found, status);
  if (stop(status)) return;
  if (found) {
    raws.allocate({1});
    // A file that does not open leaves its error in the status; the caller checks it.
    KRFcreate_raw_file(trim(path.view()), raws.flat()[0], status);
    return;
  }
  DataSourceList paths, objects;
  KRFfindpaths_data_source(source, datatype_keyword("rawfile_mult"), paths, objects, found, status);
  if (stop(status)) return;
  if (found) {
    raws.allocate({paths.size()});
    // Every file is attempted, so that each one that does not open is reported.
    for (std::size_t k = 0; k < paths.flat().size(); ++k)
      KRFcreate_raw_file(trim(paths.flat()[k].view()), raws.flat()[k], status);
    return;
  }
  KRFstatus_add(status, kFacClass, kFatal, 3, "no raw data defined,(loadrawfile)");
}

void KRFload_monmap_runfile(KRTmap& map, const KRTdata_source& source, KRTraw_file& raw, KRTstatus& status) {
  load_map(map, source, raw, true, status);
}

void KRFload_detmap_runfile(KRTmap& map, const KRTdata_source& source, KRTraw_file& raw, KRTstatus& status) {
  load_map(map, source, raw, false, status);
}

void KRFload_mask_runfile(KRTmask& mask, const KRTdata_source& source, std::string_view key, KRTstatus& status) {
  // Cleared first, so nothing of an earlier mask survives either road below.
  KRFreset(mask, status);
  const std::string name(trim(key));
  Text256 path, object;
  bool found = false;
  KRFfindpath_data_source(source, name, path, object, found, status);
  if (found) {
    const std::string file(trim(path.view()));
    KRFpopulate_mask(mask, file, status);
    KRFwrite_line(name + " loaded from " + file, status);
    return;
  }
  KRFwrite_line("No " + name + " specified", status);
  // Spectrum 0 alone: no spectrum numbered from 1 up is masked.
  const std::int32_t none[] = {0};
  KRFcreate_fields(mask, Given<KRTmask>().with(&KRTmask::mask_array, none), status);
}

// Texts come from the first raw file alone, while charge and frames are summed over the whole
// list: charges of 100 and 50 give 150. An empty list leaves the run untouched.
void KRFpopulate_header_runfile(KRTrunfile& run, std::span<KRTraw_file> raws, KRTstatus& status) {
  if (raws.empty()) return;
  Text80 header;
  KRFget_par_c0(raws[0], "HDR", header, status);
  std::array<Text256, 32> crpb;
  KRFget_par_c1<Text256::length>(raws[0], "CRPB", std::span<Text256>(crpb), status);
  // Start date and time: characters 53 to 72 of the header.
  run.start_time = header.view().substr(52, 20);
  // Indices count from 0, so these are the 17th and 20th entries of the block, trimmed and joined
  // by one space.
  std::string end = std::string(trim(crpb[16].view())) + " " + std::string(trim(crpb[19].view()));
  run.end_time = end;
  // Cleared here because the loop adds: populating the same run twice must not count its files
  // twice.
  run.total_charge = 0;
  run.total_raw_frames = 0;
  run.total_good_frames = 0;
  for (KRTraw_file& raw : raws) {
    // Fresh zeroed blocks for each file, so no value carries over from the file before.
    std::array<double, 32> rrpb{};
    std::array<std::int32_t, 32> irpb{};
    KRFget_par_d1(raw, "RRPB", Vec<double>(rrpb), status);
    KRFget_par_i1(raw, "IRPB", Vec<std::int32_t>(irpb), status);
    // Overwritten on each pass, unlike the sums, so the run ends with the number read from the
    // last file.
    KRFget_par_i0(raw, "RUN", run.run_number, status);
    run.total_charge += rrpb[7];
    run.total_raw_frames += irpb[10];
    run.total_good_frames += irpb[9];
  }
}

// Closes the files but leaves the array allocated; RawFiles releases it afterwards.
void closerawfiles(std::span<KRTraw_file> raws, KRTstatus& status) { KRFclose_array_raw_file(raws, status); }

}  // namespace vx
