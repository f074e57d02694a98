#include "runfile/runfile.hpp"

#include <string>

namespace vx {

void KRTrunfile::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  if (KRFvalid_array<KRTuser>(users.flat())) KRFcheck_array<KRTuser>(users.flat(), status);
  KRFcheck(sample, status);
  KRFcheck(inst, status);
  KRFcheck_data(det_data, status);
  KRFcheck_data(mon_data, status);
  KRFcheck_peaks(peaks, status);
}

void KRTrunfile::set_reference(const KRTrunfile& source, KRTstatus& status) {
  KRFset_runfile(*this, status, {}, &source);
}

void KRTrunfile::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  if (KRFvalid_array<KRTuser>(users.flat())) KRFdealloc(users, status);
  if (KRFvalid(sample)) KRFdestroy(sample, status);
  if (KRFvalid(inst)) KRFdestroy(inst, status);
  if (KRFvalid_data(det_data)) KRFdestroy_data(det_data, status);
  if (KRFvalid_data(mon_data)) KRFdestroy_data(mon_data, status);
  if (KRFvalid_peaks(peaks)) KRFdestroy_peaks(peaks, status);
  KRFclear_valid(*this);
}

namespace {

/// The seven parts of a set, each when given.
void apply_parts(KRTrunfile& r, const RunfileParts& parts, KRTstatus& status) {
  if (parts.title != nullptr) r.title = *parts.title;
  if (parts.users != nullptr) {
    if (r.users.allocated()) KRFdealloc(r.users, status);
    KRFalloc(r.users, static_cast<std::int32_t>(parts.users->size()), status);
    KRFcopy_array<KRTuser>(*parts.users, r.users.flat(), status);
  }
  if (parts.sample != nullptr) KRFcopy(*parts.sample, r.sample, status);
  if (parts.inst != nullptr) KRFcopy(*parts.inst, r.inst, status);
  if (parts.det_data != nullptr) KRFcopy_data(*parts.det_data, r.det_data, status);
  if (parts.mon_data != nullptr) KRFcopy_data(*parts.mon_data, r.mon_data, status);
  if (parts.peaks != nullptr) KRFcopy_peaks(*parts.peaks, r.peaks, status);
}

}  // namespace

void KRFset_runfile(KRTrunfile& r, KRTstatus& status, const RunfileParts& parts, const KRTrunfile* reference) {
  if (reference != nullptr) {
    if (!KRFvalid_runfile(*reference)) add_error(status, "Reference object MUST be initialised (KRFset_runfile)");
  } else if (!KRFvalid_runfile(r)) {
    add_error(status, "Set can only be called on an initialised object (KRFset_runfile)");
  }
  if (failed(status)) return;
  if (reference != nullptr) {
    KRFmark_valid_runfile(r);
    if (reference != &r) {  // a run file set from itself already holds its parts
      const KRTrunfile& from = *reference;
      const std::string_view title = from.title.view();
      std::span<const KRTuser> users = from.users.flat();
      apply_parts(r, {&title, &users, &from.sample, &from.inst, &from.det_data, &from.mon_data, &from.peaks},
                  status);
    }
    KRFcheck_runfile(r, status);
    if (parts.title == nullptr && parts.users == nullptr && parts.sample == nullptr && parts.inst == nullptr &&
        parts.det_data == nullptr && parts.mon_data == nullptr && parts.peaks == nullptr)
      return;
  }
  apply_parts(r, parts, status);
  KRFcheck_runfile(r, status);
}

void KRFcreate_runfile(KRTrunfile& r, std::string_view title, std::span<const KRTuser> users,
                       const KRTsample& sample, const KRTinstrument& inst, const KRTdata& det_data,
                       const KRTdata& mon_data, const KRTpeaks& peaks, KRTstatus& status) {
  constexpr std::string_view tail = " failure, all nested objects MUST be initialised (KRFcreate_runfile)";
  const auto refuse = [&](std::string_view what) { add_error(status, std::string(what) + std::string(tail)); };
  if (!KRFvalid_array<KRTuser>(users)) refuse("KRTuser");
  if (!KRFvalid(sample)) refuse("KRTsample");
  if (!KRFvalid(inst)) refuse("KRTinstrument");
  if (!KRFvalid_data(det_data)) refuse("KRTdata");
  if (!KRFvalid_data(mon_data)) refuse("KRTdata");
  if (!KRFvalid_peaks(peaks)) refuse("KRTpeaks");
  if (failed(status)) return;
  KRFmark_valid_runfile(r);
  KRFset_runfile(r, status, {&title, &users, &sample, &inst, &det_data, &mon_data, &peaks});
}

namespace {

void get_datasets(const KRTdata& data, PlainArray<KRTdataset_2d, 1>& datasets, std::string_view message,
                  KRTstatus& status) {
  if (!KRFvalid_data(data)) {
    add_error(status, message, kFacClass, 3);
    return;
  }
  KRFget_alloc_data(data, status, nullptr, &datasets);
}

}  // namespace

void KRFgetmondata_runfile(const KRTrunfile& r, PlainArray<KRTdataset_2d, 1>& datasets, KRTstatus& status) {
  get_datasets(r.mon_data, datasets, "runfile%mon_data must be a valid KRTdata object(KRFgetmondata_runfile)",
               status);
}

void KRFgetdetdata_runfile(const KRTrunfile& r, PlainArray<KRTdataset_2d, 1>& datasets, KRTstatus& status) {
  get_datasets(r.det_data, datasets, "runfile%det_data must be a valid KRTdata object(KRFgetdetdata_runfile)",
               status);
}

void KRFgeteival_runfile(const KRTrunfile& r, double& ei, KRTstatus& status) {
  const auto refs = KRFget_ptr_instrument(r.inst);
  if (!KRFvalid(refs.ci)) {
    add_error(status, "runfile%inst%ci must be a valid KRTchopper_instrument(KRFgeteival_runfile)", kFacClass, 3);
    return;
  }
  KRFget_fields(KRFget_ptr_chopper_instrument(refs.ci), status,
                       Wanted<KRTfermi_chopper>().with(&KRTfermi_chopper::energy, &ei));
}

void KRFseteival_runfile(KRTrunfile& r, double ei, KRTstatus& status) {
  auto refs = KRFget_ptr_instrument(r.inst);
  if (!KRFvalid(refs.ci)) {
    add_error(status, "runfile%inst%ci must be a valid KRTchopper_instrument(KRFseteival_runfile)", kFacClass, 3);
    return;
  }
  KRFset_fermi_chopper(KRFget_ptr_chopper_instrument(refs.ci), status,
                       Given<KRTfermi_chopper>().with(&KRTfermi_chopper::energy, ei));
}

namespace {

/// A history without lines (as population leaves it) is copied as one: setting from it would
/// report its unallocated list as an error.
void copy_history(KRThistory& destination, const KRThistory& source, KRTstatus& status) {
  if (source.entry.allocated())
    KRFset_history(destination, status, nullptr, &source);
  else
    KRFdestroy(destination, status);
}

}  // namespace

void KRFcopy_header_runfile(KRTrunfile& destination, const KRTrunfile& source, KRTstatus& status) {
  if (&destination == &source) {
    KRFmark_valid_runfile(destination);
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
  KRFrealloc(destination.users, static_cast<std::int32_t>(source.users.size()), false, status);
  KRFcopy_array<KRTuser>(source.users.flat(), destination.users.flat(), status);
  KRFcopy(source.sample, destination.sample, status);
  KRFcopy(source.inst, destination.inst, status);
  KRFcopy_peaks(source.peaks, destination.peaks, status);
  KRFmark_valid_runfile(destination);
}

}  // namespace vx
