// What the values of arguments mean, where the role alone does not say it: the texts of the help
// that several rows share. A row gives its argument one of them with `Meaning<Reader, text>`.
#pragma once

#include <string_view>

#include "binding/class_template.hpp"
#include "files/nexus_groups.hpp"
#include "gateways/registry.hpp"
#include "instrument/moderator.hpp"

namespace vx::means {

/// No more than the role says.
inline constexpr std::string_view kNone{};
/// How every integer argument is read.
inline constexpr std::string_view kInteger = "an int32, or a double taken to the nearest integer, halves away from zero";

/// The descriptor of new bin boundaries (a rebin along one axis).
inline constexpr std::string_view kNewBins = "a descriptor of the new bins, not their boundaries";
// Opens with a colon because it is joined after kNewBins. The general form has an odd number of
// values: [0 2 10] is one range from 0 to 10 with d = 2, so five bins and six boundaries. A
// negative d makes the factor 1 - d greater than 1: with d = -1 each boundary is twice the one
// before, as 1, 2, 4, 8.
inline constexpr std::string_view kDescriptorRule =
    ": x1, d1, x2, d2, ..., xn, ranges from x1 to x2, x2 to x3, ..., each cut into bins of width d (d > 0), into "
    "logarithmic bins each boundary (1 - d) times the one before (d < 0), or at the data's own boundaries (d = 0); "
    "two values x1, xn keep the data's boundaries between them. [0 2 10] gives the boundaries 0 2 4 6 8 10";
// For an argument that takes an array alone; kRebinTarget is the text where a dataset may stand in
// its place.
inline constexpr std::string_view kDescriptor = kJoined<kNewBins, kDescriptorRule>;
/// A rebin target: a descriptor, or a dataset whose boundaries are taken.
inline constexpr std::string_view kArrayIs = "a real array is ";
// The leading full stop ends the sentence that kDescriptorRule leaves open, so a stop added to
// that text would show twice here.
inline constexpr std::string_view kDatasetGives = ". A dataset gives its own boundaries along that axis";
// kNewBins follows "a real array is " here and a colon in kMonitorRebin, so it must stay a phrase
// that reads on from both, with a small first letter.
inline constexpr std::string_view kRebinTarget = kJoined<kArrayIs, kNewBins, kDescriptorRule, kDatasetGives>;
/// A limit of integration.
inline constexpr std::string_view kLimit = "NaN: the data's own limit";
/// The three regrouping parameters.
inline constexpr std::string_view kRegroup =
    "xmin, dx, xmax: whole bins joined into new bins from xmin to xmax, each at least dx wide (a negative dx: at "
    "least |dx| times its own lower boundary)";
/// A bunch count.
inline constexpr std::string_view kBunch =
    "the number of neighbouring bins added into one (an int32, or a double taken to the nearest integer)";
/// What spike removal takes for a spike and puts in its place (the one- and two-dimensional datasets).
inline constexpr std::string_view kSpikes =
    "a spike, a point outside the signal bounds or a local extreme that fails every test given (the first: more "
    "than the factor times both neighbours, or less than theirs over it, all three of one sign; the second: more "
    "than that many combined errors from each neighbour), is replaced by the straight line between the good points "
    "either side, or at an end by the nearest good point";
/// How every integration takes the data along the integrated axis: histogram data, and points.
inline constexpr std::string_view kHistogramIntegral =
    "histogram data by the bins between the limits and the shares of the bins at the limits, in proportion to the "
    "length each limit leaves (value times width for a distribution), errors in quadrature";
// The example traced: the end points count half, 0.5 + 1 + 0.5 = 2. A limit between points cuts
// the straight line: for values 0 and 2 at x = 0 and 1, a lower limit of 0.5 takes the value 1
// there, and the integral up to x = 1 is 0.5 * (1 + 2) / 2 = 0.75.
inline constexpr std::string_view kPointIntegral =
    "points by the trapezoid rule, on the straight lines between neighbouring points (at a limit the value between "
    "its two neighbours), so that the first and last points count half: 1, 1, 1 at x = 0, 1, 2 integrate to 2, not "
    "3";
// Has a name of its own because a string literal cannot be a template argument, and kJoined takes
// its pieces as such.
inline constexpr std::string_view kBetweenRules = "; ";
inline constexpr std::string_view kIntegralRules = kJoined<kHistogramIntegral, kBetweenRules, kPointIntegral>;
/// An integration range of two values.
inline constexpr std::string_view kRange = "range(1), range(2): the lower and upper limit of x (NaN: the data's own)";

// The population of run files.
inline constexpr std::string_view kDataSourceItems =
    "names the raw file (datatype rawfile, or every rawfile_mult), the kind of instrument (exactly one of chop_inst "
    "and diff_inst), the maps and masks (detmapfile, monmapfile, detmaskfile, monmaskfile) and the instrument's "
    "parts (moderator, fermi_chopper, spectra, detector, aperture, attenuator, ...): help KRTdata_source lists "
    "every datatype and what its path names. A chopper run needs at least rawfile, chop_inst (its path is not "
    "read), fermi_chopper and moderator: a KRTfermi_chopper and a KRTmoderator, each created and first written "
    "with its class's write into a NeXus file of its own (opened with mode 4, a blank entry name). Without the "
    "fermi_chopper the population is refused; without the moderator a warning alone says so, but the instrument "
    "has no primary flight path: the monitors' peaks are searched in the wrong place, and populate_dso with the "
    "ei switch on fails (\"No data in peak search range\"). Without a source (a KRTsource file) every population "
    "warns \"";
/// The warning as the population prints it.
inline constexpr std::string_view kSourceShortName = short_class_name(KRTsource::class_name);
inline constexpr std::string_view kCloseParenthesis = ")";
// The leading quotation mark closes the one that ends kDataSourceItems; what kDataSource joins
// between the two is the quoted warning, so neither mark can be dropped alone.
inline constexpr std::string_view kWithoutSourceHarmless =
    "\", which is harmless: no computation reads the instrument's source";
// The order of the pieces is the sentence itself. The warning is put together from the class's own
// name and short name, not typed again, so that the help follows when the class name changes.
inline constexpr std::string_view kDataSource = kJoined<kDataSourceItems, KRTsource::class_name, kNotInDataSource,
                                                        kSourceShortName, kCloseParenthesis, kWithoutSourceHarmless>;
inline constexpr std::string_view kPeriod =
    "the period of the raw data to read (a double is taken to the nearest integer, halves away from zero)";
// The two elements are independent: [50 0] gives an incident energy of 50 meV and no arrival time,
// since 0 in the second place counts as not given.
inline constexpr std::string_view kEi =
    "ei(1): the incident energy in meV, set on the instrument when the options' ei switch is on; ei(2): the arrival "
    "time in microseconds at the first reference monitor (populate_dso only; 0 or less: not given)";
// The third element is a choice of three, not a switch: [1 3 1] finds both energy and arrival time
// from monitors 1 and 3, [1 3 2] the arrival time alone, [1 3 0] neither.
inline constexpr std::string_view kMonInfo =
    "mon_info(1), mon_info(2): the positions of the first and the second reference monitor among the monitor "
    "workspaces; mon_info(3): 1 finds the incident energy from the peaks of both and the arrival time at the first "
    "from its peak, any other value but 0 the arrival time alone, 0 neither";
// The limit counts binary megabytes: chunk(2) = 100 stands for 104857600 bytes.
inline constexpr std::string_view kChunk =
    "chunk(1): workspaces read per chunk (less than 1: all in one chunk); chunk(2): the memory limit of one chunk "
    "in MB of 2^20 bytes";
// The call in the text is meant to be typed as it stands, but it is plain text that no assertion
// here ties to the operation's name: renaming create_code means changing it by hand, here, in
// kDetectorAxis and in kTargetUnits.
inline constexpr std::string_view kMonitorAxis =
    "the units the monitor data are converted to when the options' m_axis switch is on: an axis of a unit code, "
    "libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$t') (help KRTaxis lists the codes)";
inline constexpr std::string_view kDetectorAxis =
    "the units the detector data are converted to when the options' d_axis switch is on: an axis of a unit code, "
    "libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$w') for energy transfer (help KRTaxis lists the codes, and "
    "which energy transfers each momentum transfer keeps)";
// Starts with a blank because it follows kNewBins directly. It gives the form in brief and refers
// to rebin_x for the rest, where kDescriptorRule would spell out every case.
inline constexpr std::string_view kAsRebinX = " (x1, d1, x2, ..., xn, as KRTdataset_2d rebin_x takes it); [] when the switch is off";
inline constexpr std::string_view kWhenMRebin = "used when the options' m_rebin switch is on: ";
inline constexpr std::string_view kWhenDRebin = "used when the options' d_rebin switch is on: ";
inline constexpr std::string_view kMonitorRebin = kJoined<kWhenMRebin, kNewBins, kAsRebinX>;
inline constexpr std::string_view kDetectorRebin = kJoined<kWhenDRebin, kNewBins, kAsRebinX>;
// Arguments are found by position, so one that is not used still needs its place: [] fills it and
// keeps the later arguments where they belong.
inline constexpr std::string_view kBackground =
    "elements 1 and 2: the lower and upper x limit of the background region, used when the options' bgrd switch is "
    "on; [] when it is off";
inline constexpr std::string_view kIntegration =
    "elements 1 and 2: the lower and upper x limit of the integration, used when the options' d_int switch is on; "
    "[] when it is off";
// The switches named in the texts above (ei, m_axis, d_axis, m_rebin, d_rebin, bgrd, d_int) decide
// which of the other arguments are used.
inline constexpr std::string_view kOptions = "which steps run: help KRToptions lists its switches";
inline constexpr std::string_view kTargetUnits =
    "an axis of the unit code to convert to, libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$w') for energy "
    "transfer (help KRTaxis lists the codes, and which energy transfers each momentum transfer keeps)";

// The diagnosis and the vanadium tests.
inline constexpr std::string_view kZeroTest = "true: a zero integral is rejected";
// Speaks of positive integrals because zero has its own test (kZeroTest): a limit of 10 rejects an
// integral of 3, but does not itself reject 0.
inline constexpr std::string_view kAbsLow = "positive integrals below it are rejected";
inline constexpr std::string_view kAbsHigh = "integrals above it are rejected";
// Relative to the median, unlike kAbsLow: with 0.1 and a median of 200, integrals below 20 are
// rejected.
inline constexpr std::string_view kLow = "a fraction of the median of the good integrals: integrals below it are rejected";
inline constexpr std::string_view kHigh = "a multiple of the median of the good integrals: integrals above it are rejected";
inline constexpr std::string_view kLow2 = "the second pass: a fraction of the median of the integrals still good";
inline constexpr std::string_view kHigh2 = "the second pass: a multiple of the median of the integrals still good";
// Keeps poorly measured integrals from being rejected for their distance alone: with 3 and a
// median of 100, an integral of 130 with error 12 stays, as 30 is less than 36; with error 5 it is
// beyond the 15 allowed.
inline constexpr std::string_view kErrorBars =
    "the second pass rejects only integrals more than this many of their errors beyond the median";
inline constexpr std::string_view kDataZero = "true: a spectrum whose data-to-vanadium ratio is 0 is rejected";
inline constexpr std::string_view kDataFactor = "a ratio above this multiple of the median ratio is suspect";
inline constexpr std::string_view kDataErrorBars =
    "a suspect ratio is rejected when it lies more than this many of its errors above the median";
// A percentage, where kLow and kHigh are plain factors: 5 means five per cent, 0.05 a twentieth of
// one per cent.
inline constexpr std::string_view kRatioTolerance = "the ratio of the two vanadium runs may differ by this percentage";

// Normalisation and the incident energy.
inline constexpr std::string_view kMonitor =
    "the position of the monitor among the monitor workspaces (a double is taken to the nearest integer)";
inline constexpr std::string_view kMonitors =
    "monitors(1), monitors(2): the numbers of the two monitors, counted in the monitor data";
inline constexpr std::string_view kEiEstimate =
    "the starting estimate of the incident energy in meV; 0, less or NaN: a wide search window";
inline constexpr std::string_view kMonitorRange = "range(1), range(2): the x limits of the monitor's integral";
inline constexpr std::string_view kIncidentEnergy = "the incident energy in meV";
// Half of the window, not its whole length: 50 about an arrival time of 2000 covers 1950 to 2050.
inline constexpr std::string_view kHalfWidth =
    "the half width in microseconds of the time window about the arrival time at the monitor of neutrons of that "
    "energy";

// The Fermi chopper's computations.
inline constexpr std::string_view kChopperEnergies =
    "the neutron energies in meV, one result each; left out: the chopper's own energy";

// The regridding test.
inline constexpr std::string_view kAngleAxis = "the angle of each column of the data matrix, in radians";
// In degrees, although kAngleAxis of the same test is in radians: a right angle is 90 here and
// about 1.571 there.
inline constexpr std::string_view kIncidenceAngle = "the fixed incidence angle, in degrees";
inline constexpr std::string_view kScale = "the data are multiplied by it and divided by the monitor's integral";

// Text files.
inline constexpr std::string_view kSpeValues = "ne rows by ndet columns: energy bins by detectors";
// One more than the rows of kSpeValues: 3 energy bins have 4 boundaries, whatever the number of
// detectors.
inline constexpr std::string_view kSpeBoundaries = "the ne + 1 energy boundaries";

// The standard operations.
static_assert(kNexusNameLength == 63, "the entry name's meaning states the NeXus limit");
// Stops the build when the table of names and the wording of kEntryName part. An entry that is not
// whole is refused anywhere in a name, a whole one only as the entire name: "a/b" is refused,
// "a.b" is not. The size is tested first, so the indexed tests meet a table of three.
static_assert(kNexusPathNames.size() == 3 && same_text(kNexusPathNames[0].text, "/") && !kNexusPathNames[0].whole &&
                  same_text(kNexusPathNames[1].text, ".") && kNexusPathNames[1].whole &&
                  same_text(kNexusPathNames[2].text, "..") && kNexusPathNames[2].whole,
              "the entry name's meaning states the names a NeXus path takes as its own");
// Typed by hand, so the limit of 63 and the refused names must change together with the two
// assertions above.
inline constexpr std::string_view kEntryName =
    "the name of the object's group in the file, trailing blanks aside: at most 63 characters, the most a NeXus name "
    "holds, with no '/' and neither '.' nor '..', which a NeXus path takes as its own (any other name is refused); "
    "blank, or not a text: the class's short name (datum, dataset_1d, ...)";
// The check comes after the fields are merged, so a default object that would fail it alone can
// pass once the given values have filled it.
inline constexpr std::string_view kCreateValues =
    "the fields it holds (by name) replace those of the objects of argument 1, the others stay; each object must "
    "then pass the class's check, or create fails and says why (a default object passes the check of few classes: "
    "a KRTdataset_2d needs at least its title, x, y, signal and error)";

/// Until when what the library holds between calls (open files, connections) stays held (core/let_go.hpp).
inline constexpr std::string_view kUntilLetGo =
    " until the library is let go (clear libvemoexc, clear functions, clear all, or the end of the session), which ";

/// Which names of a path the shared-folder rule judges (files/followed_name.hpp).
inline constexpr std::string_view kSharedFolderJudged =
    " Only the last part of the name and each link that a chain of links reaches are judged so, not links among "
    "the folders of the path, as the system judges them.";
inline constexpr std::string_view kSharedFolderWriter =
    " In a sticky folder that everyone may write (as /tmp is), a link, a file, a pipe or a device of another user, "
    "neither the caller nor the folder's owner, is not followed, replaced or opened: the call fails, naming it, and "
    "leaves it as it is.";
// Opening a pipe for writing normally blocks until a reader opens it, which would hold up the
// MATLAB session; hence the promise to fail at once.
inline constexpr std::string_view kPipeReader =
    " A pipe is written only when a process reads it: otherwise the call fails at once, naming it, and never waits "
    "for a reader.";
/// What every text writer refuses in a shared folder and of a pipe (files/file_replacement.hpp), said
/// after what it writes.
inline constexpr std::string_view kSharedFolderRefusal = kJoined<kSharedFolderWriter, kSharedFolderJudged, kPipeReader>;

}  // namespace vx::means
