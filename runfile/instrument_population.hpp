// The instrument of a run filled from the data source, the run's maps and its first raw file:
// source, moderator, apertures and attenuators from the object files the data source names, the kind
// of instrument from its keyword, and the spectra and detector either from object files or, the
// usual road, for exactly the spectra the maps use.
#pragma once

#include <cstdint>

#include "core/array.hpp"
#include "core/status.hpp"
#include "files/data_source.hpp"
#include "instrument/instrument.hpp"
#include "mapping/map.hpp"
#include "rawdata/raw_file.hpp"

namespace vx {

/// Fills the instrument and marks it valid when the status then holds no error. Progress goes to
/// the console; a failure stops at the next test of the status and leaves the parts filled before
/// it. The spectra and detector are filled in place. The maps are needed only when the data source
/// names no spectra and detector files.
void KRFpopulate_instrument(KRTinstrument& instrument, KRTraw_file& raw, const KRTdata_source& source,
                            KRTstatus& status, const KRTmap* detector_map = nullptr,
                            const KRTmap* monitor_map = nullptr);

/// Every "aperture" item read into `apertures` in item order, and every "attenuator" item into
/// `attenuators`; a list of which the data source has no item stays as it was. Read failures are in
/// the status; nothing stops on them.
void KRFpopulate_apertures_instrument(KRTinstrument& instrument, const KRTdata_source& source, KRTstatus& status);

/// The spectrum numbers of the maps (the detector map's, then the monitor map's), ascending, each
/// once. Without a map a fatal message and an empty list; maps without spectra give an empty list.
void find_detectors(const KRTinstrument& instrument, PlainArray<std::int32_t, 1>& list, KRTstatus& status,
                    const KRTmap* detector_map = nullptr, const KRTmap* monitor_map = nullptr);

}  // namespace vx
