/*
 * Holds the parts of a run together under one rule: detector or monitor data count only while
 * their object is valid. The check, the release and the dataset getters all go through that test.
 * Copying comes in two forms: a reference takes the data objects but not the times and totals,
 * while a header copy takes the times and totals but leaves the destination's data objects alone.
 * The incident energy is read from and written to the chopper's monochromator, so the run keeps no
 * second value to hold in step.
 */
#include "runfile/runfile.hpp"

#include <string>
#include <utility>

namespace vx {

const KRTdata* KRFheld_data_runfile(const KRTrunfile& r, RunData part) {
  const KRTdata& data = part == RunData::det ? r.det_data : r.mon_data;
  return KRFvalid(data) ? &data : nullptr;
}
KRTdata* KRFheld_data_runfile(KRTrunfile& r, RunData part) {
  // Casting const away is legitimate because r came in as non-const. It leaves the validity rule
  // written in one place, the const overload.
  return const_cast<KRTdata*>(KRFheld_data_runfile(std::as_const(r), part));
}

const KRTdata& KRFdata_runfile(const KRTrunfile& r, RunData part) {
  // Built once, on first use, and shared by every caller whose run lacks the part; being static,
  // it outlives the returned reference.
  static const KRTdata none;
  const KRTdata* held = KRFheld_data_runfile(r, part);
  return held != nullptr ? *held : none;
}
KRTdata& KRFdata_runfile(KRTrunfile& r, RunData part, KRTdata& absent) {
  // Edits meant for a missing part land in the caller's object, which must live as long as the
  // returned reference is used.
  KRTdata* held = KRFheld_data_runfile(r, part);
  return held != nullptr ? *held : absent;
}

void KRTrunfile::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  if (KRFvalid_array<KRTuser>(users.flat())) KRFcheck_array<KRTuser>(users.flat(), status);
  KRFcheck(sample, status);
  KRFcheck(inst, status);
  // An absent part is checked as none: what a part not valid holds is never used.
  KRFcheck(KRFdata_runfile(*this, RunData::det), status);
  KRFcheck(KRFdata_runfile(*this, RunData::mon), status);
  KRFcheck(peaks, status);
}

void KRTrunfile::take_reference(const KRTrunfile& from, KRTstatus& status) {
  title = from.title;
  // The old list is released and a new one made to the source's size, because the array copy fills
  // elements that already exist.
  if (users.allocated()) KRFdealloc(users, status);
  KRFalloc(users, static_cast<std::int32_t>(from.users.size()), status);
  KRFcopy_array<KRTuser>(from.users.flat(), users.flat(), status);
  KRFcopy(from.sample, sample, status);
  KRFcopy(from.inst, inst, status);
  KRFcopy(from.det_data, det_data, status);
  KRFcopy(from.mon_data, mon_data, status);
  KRFcopy(from.peaks, peaks, status);
}

void KRTrunfile::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  if (KRFvalid_array<KRTuser>(users.flat())) KRFdealloc(users, status);
  if (KRFvalid(sample)) KRFdestroy(sample, status);
  if (KRFvalid(inst)) KRFdestroy(inst, status);
  // Going through the held-data test means a part that is not valid is not handed to the destroy
  // routine.
  for (const RunData part : {RunData::det, RunData::mon})
    if (KRTdata* data = KRFheld_data_runfile(*this, part)) KRFdestroy(*data, status);
  if (KRFvalid(peaks)) KRFdestroy(peaks, status);
  KRFclear_valid(*this);
}

namespace {

// Common body of the two getters. Each passes its own message, so a refusal names the part and the
// routine that was called; the early return leaves the output list unchanged.
void get_datasets(const KRTdata* data, PlainArray<KRTdataset_2d, 1>& datasets, std::string_view message,
                  KRTstatus& status) {
  if (data == nullptr) {
    add_error(status, message, kFacClass, 3);
    return;
  }
  KRFget_alloc_fields(*data, status, WantedAlloc<KRTdata>().with(&KRTdata::datasets, &datasets));
}

}  // namespace

void KRFgetmondata_runfile(const KRTrunfile& r, PlainArray<KRTdataset_2d, 1>& datasets, KRTstatus& status) {
  get_datasets(KRFheld_data_runfile(r, RunData::mon), datasets,
               "runfile%mon_data must be a valid KRTdata object(KRFgetmondata_runfile)", status);
}

void KRFgetdetdata_runfile(const KRTrunfile& r, PlainArray<KRTdataset_2d, 1>& datasets, KRTstatus& status) {
  get_datasets(KRFheld_data_runfile(r, RunData::det), datasets,
               "runfile%det_data must be a valid KRTdata object(KRFgetdetdata_runfile)", status);
}

void KRFgeteival_runfile(const KRTrunfile& r, double& ei, KRTstatus& status) {
  // Only the chopper instrument is tested, not the run or the instrument around it, so an energy
  // can be read from a run not yet marked valid.
  if (!KRFvalid(r.inst.ci)) {
    add_error(status, "runfile%inst%ci must be a valid KRTchopper_instrument(KRFgeteival_runfile)", kFacClass, 3);
    return;
  }
  KRFget_fields(r.inst.ci.monochromator, status, Wanted<KRTfermi_chopper>().with(&KRTfermi_chopper::energy, &ei));
}

void KRFseteival_runfile(KRTrunfile& r, double ei, KRTstatus& status) {
  if (!KRFvalid(r.inst.ci)) {
    add_error(status, "runfile%inst%ci must be a valid KRTchopper_instrument(KRFseteival_runfile)", kFacClass, 3);
    return;
  }
  // Only the energy is given, through the chopper's own setter.
  KRFset_fermi_chopper(r.inst.ci.monochromator, status, Given<KRTfermi_chopper>().with(&KRTfermi_chopper::energy, ei));
}

namespace {

/// A history without lines (as population leaves it) is copied as one: setting from it would
/// report its unallocated list as an error.
void copy_history(KRThistory& destination, const KRThistory& source, KRTstatus& status) {
  // The other branch clears the destination's earlier lines, so it does not keep the history of a
  // different run.
  if (source.entry.allocated())
    KRFset_history(destination, status, nullptr, &source);
  else
    KRFdestroy(destination, status);
}

}  // namespace

void KRFcopy_header_runfile(KRTrunfile& destination, const KRTrunfile& source, KRTstatus& status) {
  // Copying a run onto itself would resize the users list while it is also the source. Nothing
  // needs moving, but the object still ends valid as after any other copy.
  if (&destination == &source) {
    KRFmark_valid(destination);
    return;
  }
  destination.title = source.title;
  destination.start_time = source.start_time;
  destination.end_time = source.end_time;
  destination.run_number = source.run_number;
  destination.total_charge = source.total_charge;
  destination.total_raw_frames = source.total_raw_frames;
  destination.total_good_frames = source.total_good_frames;
  copy_history(destination.program_name, source.program_name, status);
  copy_history(destination.command_line, source.command_line, status);
  // The list must have the source's length before the element copy: 3 users in the source need 3
  // elements here, whatever the destination held.
  KRFrealloc(destination.users, static_cast<std::int32_t>(source.users.size()), false, status);
  KRFcopy_array<KRTuser>(source.users.flat(), destination.users.flat(), status);
  KRFcopy(source.sample, destination.sample, status);
  KRFcopy(source.inst, destination.inst, status);
  KRFcopy(source.peaks, destination.peaks, status);
  // Set whatever the copies reported, so the caller has to look at the status for failures.
  // Arithmetic on run files fills the data parts of its result first and relies on this call to
  // make that result valid.
  KRFmark_valid(destination);
}

}  // namespace vx
