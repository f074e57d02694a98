// A run file: everything known about one run. Its header (title, times, run number, charge and
// frame totals, program name and command line), users, sample and instrument, the detector and
// monitor data, and the peaks of the monitors.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "datasets/dataset_2d.hpp"
#include "files/string_list.hpp"
#include "instrument/instrument.hpp"
#include "instrument/sample.hpp"
#include "instrument/user.hpp"
#include "runfile/data.hpp"
#include "runfile/peaks.hpp"

namespace vx {

struct KRTrunfile {
  static constexpr std::string_view class_name = "KRTrunfile";

  KRTbase base;
  Text256 title = "title";
  Text32 start_time = Text32::none();
  Text32 end_time = Text32::none();
  std::int32_t run_number = 0;
  double total_charge = 0;  // microampere-hours, summed over the run's raw files
  std::int32_t total_raw_frames = 0;
  std::int32_t total_good_frames = 0;
  KRThistory program_name;
  KRThistory command_line;
  PlainArray<KRTuser, 1> users;
  KRTsample sample;
  KRTinstrument inst;
  KRTdata det_data;
  KRTdata mon_data;
  KRTpeaks peaks;

  static constexpr auto fields = field_list(
      field("base", &KRTrunfile::base).evident(),
      field("title", &KRTrunfile::title)
          .holds("the run's title, as free text: a population leaves it as the run file given to it held it "
                 "(\"title\" in a new one); the raw file's title goes to the title of the datasets of det_data and "
                 "mon_data"),
      field("start_time", &KRTrunfile::start_time)
          .holds("the run's start date and time, 20 characters of the first raw file's header: the date, then the "
                 "time; empty until a population"),
      field("end_time", &KRTrunfile::end_time)
          .holds("the run's end date and time, from the first raw file: the date, a blank and the time; empty "
                 "until a population"),
      field("run_number", &KRTrunfile::run_number)
          .holds("the run number; of a run of several raw files, that of the last"),
      field("total_charge", &KRTrunfile::total_charge, unit::kMicroampHours)
          .holds("the proton charge of the run, summed over its raw files; charge_norm divides by it"),
      field("total_raw_frames", &KRTrunfile::total_raw_frames)
          .holds("the number of frames of the run, summed over its raw files"),
      field("total_good_frames", &KRTrunfile::total_good_frames)
          .holds("the number of good frames of the run, summed over its raw files"),
      field("program_name", &KRTrunfile::program_name)
          .holds("the name of the program that made the run, as lines of a history; a population leaves it, and "
                 "no computation reads it"),
      field("command_line", &KRTrunfile::command_line)
          .holds("the commands that made the run, a line each (KRThistory additem appends one); a population "
                 "leaves them, and no computation reads them"),
      field("users", &KRTrunfile::users)
          .holds("the run's users; a population leaves them, no computation reads them, and the check looks at "
                 "them only when every one is valid"),
      field("sample", &KRTrunfile::sample)
          .holds("the run's sample; a population leaves it, and no computation of the run reads it"),
      field("inst", &KRTrunfile::inst)
          .holds("the instrument, filled by a population from the data source and the first raw file; the "
                 "incident energy of a run is its Fermi chopper's energy (geteival); the check runs the "
                 "instrument's, which a new run file's fails (help KRTinstrument)"),
      field("det_data", &KRTrunfile::det_data)
          .holds("the detector data, filled by populate_det and populate_dso; a run holds detector data only "
                 "when it is valid"),
      field("mon_data", &KRTrunfile::mon_data)
          .holds("the monitor data, filled by populate_mon and populate_dso; a run holds monitor data only when "
                 "it is valid"),
      field("peaks", &KRTrunfile::peaks)
          .holds("the peaks of the monitors, found by populate_dso with the options' ei switch on; units and "
                 "unitsrebin of a chopper run read the arrival time at monitor 2 from them"));

  /// The users' checks when every user is valid, then sample, instrument, the data objects the run
  /// holds and the peaks, each whatever the others reported.
  void check(KRTstatus& status) const;
  /// A reference (in a set, or the source of a copy) passes title, users, sample, instrument, data
  /// objects and peaks; the other header fields stay the object's own.
  void take_reference(const KRTrunfile& from, KRTstatus& status);
  /// The valid parts released (the users when every one is valid); the header untouched; invalid.
  void destroy(KRTstatus& status);
};

/// The two data parts of a run.
enum class RunData : std::uint8_t { det, mon };

/// The run's detector or monitor data, null when the run holds none. Data that are not valid are
/// absent: this is the one test by which every operation on a run's data tells whether it has them.
const KRTdata* KRFheld_data_runfile(const KRTrunfile& r, RunData part);
KRTdata* KRFheld_data_runfile(KRTrunfile& r, RunData part);
/// The data part held, or else an empty data object (the class default) in its place, which the
/// data-object routines refuse as they refuse no data: a shared one to read; for an edit in place
/// the caller's `absent`, so that a part that is not valid is left as it was.
const KRTdata& KRFdata_runfile(const KRTrunfile& r, RunData part);
KRTdata& KRFdata_runfile(KRTrunfile& r, RunData part, KRTdata& absent);

/// Copies of the datasets of the monitor (detector) data, the output resized to their number; a run
/// without them is refused and the output left as it was.
void KRFgetmondata_runfile(const KRTrunfile& r, PlainArray<KRTdataset_2d, 1>& datasets, KRTstatus& status);
void KRFgetdetdata_runfile(const KRTrunfile& r, PlainArray<KRTdataset_2d, 1>& datasets, KRTstatus& status);
/// The incident energy: the energy of the chopper instrument's monochromator; refused (output left)
/// without a valid chopper instrument.
void KRFgeteival_runfile(const KRTrunfile& r, double& ei, KRTstatus& status);
/// Stores the energy into the monochromator; refused without a valid chopper instrument.
void KRFseteival_runfile(KRTrunfile& r, double ei, KRTstatus& status);
/// Header, users, sample, instrument and peaks from the source; the destination's base part and
/// data objects are kept; the destination ends valid. Tests neither the source nor the status.
void KRFcopy_header_runfile(KRTrunfile& destination, const KRTrunfile& source, KRTstatus& status);

}  // namespace vx
