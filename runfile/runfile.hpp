// A run file: everything known about one run. Its header (title, times, run number, charge and
// frame totals, program name and command line), users, sample and instrument, the detector and
// monitor data, and the peaks of the monitors.
#pragma once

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
      field("base", &KRTrunfile::base), field("title", &KRTrunfile::title),
      field("start_time", &KRTrunfile::start_time), field("end_time", &KRTrunfile::end_time),
      field("run_number", &KRTrunfile::run_number),
      field("total_charge", &KRTrunfile::total_charge, unit::kMicroampHours),
      field("total_raw_frames", &KRTrunfile::total_raw_frames),
      field("total_good_frames", &KRTrunfile::total_good_frames), field("program_name", &KRTrunfile::program_name),
      field("command_line", &KRTrunfile::command_line), field("users", &KRTrunfile::users),
      field("sample", &KRTrunfile::sample), field("inst", &KRTrunfile::inst), field("det_data", &KRTrunfile::det_data),
      field("mon_data", &KRTrunfile::mon_data), field("peaks", &KRTrunfile::peaks));

  /// The users' checks when every user is valid, then sample, instrument, both data objects and the
  /// peaks, each whatever the others reported.
  void check(KRTstatus& status) const;
  /// A reference (in a set, or the source of a copy) passes title, users, sample, instrument, data
  /// objects and peaks; the other header fields stay the object's own.
  void take_reference(const KRTrunfile& from, KRTstatus& status);
  /// The valid parts released (the users when every one is valid); the header untouched; invalid.
  void destroy(KRTstatus& status);
};

/// Copies of the datasets of the monitor (detector) data, the output resized to their number; data
/// that are not valid are refused and the output left as it was.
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
