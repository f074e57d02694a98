// Run-file operations that regroup or scale the detector data as a whole: remapping to the map and
// mask a data source names, white-beam normalisation, the spectra of a mask of tubes, the scalar
// normalisations (monitor, peak, charge, absolute), the helium-3 efficiency correction, and the
// incident energy from two monitors.
#pragma once

#include <array>
#include <cstdint>

#include "core/status.hpp"
#include "files/data_source.hpp"
#include "mapping/mask.hpp"
#include "runfile/runfile.hpp"

namespace vx {

/// det_data regrouped to the "detmapfile" and "detmaskfile" of the data source (no mask file: a
/// mask of spectrum 0 alone); a map the old grouping cannot give prints a line and changes nothing.
void KRFremap_runfile(KRTrunfile& run, const KRTdata_source& source, KRTstatus& status);
/// The sample's det_data divided, workspace by workspace, by the integrated white beam (which is
/// remapped with the data source first when the bridges differ).
void KRFsolid_runfile(KRTrunfile& run, const KRTdata_source& source, KRTrunfile& white, KRTstatus& status);
/// The spectrum numbers of the workspaces of the tube mask, through det_data's bridge. Refused,
/// before the mask is read, unless the run's workspaces are numbered 1 to n in order (as after a
/// remap with such a map).
void KRFtubes_to_spectra_runfile(const KRTrunfile& run, const KRTmask& tubes, KRTmask& spectra, KRTstatus& status);
/// Every spectrum of a's instrument held by b's with the same detector numbers.
bool KRFcommensurate_runfile(const KRTrunfile& a, const KRTrunfile& b);
/// Whether the spectra of the two instruments are equal; "detector mapping not commensurate" is
/// printed when not.
void KRFequal_mapping_runfile(const KRTrunfile& a, const KRTrunfile& b, bool& equal, KRTstatus& status);

/// det_data times scale over the integral of monitor row m of mon_data between range[0], range[1].
void KRFmon_norm_runfile(KRTrunfile& run, std::int32_t monitor, std::array<double, 2> range, double scale,
                         KRTstatus& status);
/// det_data times scale over the area of monitor row m's peak at ei meV.
void KRFpeak_norm_runfile(KRTrunfile& run, std::int32_t monitor, double ei, double scale, KRTstatus& status);
/// det_data times scale over the total charge.
void KRFcharge_norm_runfile(KRTrunfile& run, double scale, KRTstatus& status);
/// det_data divided by the divisor.
void KRFabsolute_norm_runfile(KRTrunfile& run, double divisor, KRTstatus& status);
/// det_data (energy transfer, energy mode 1) corrected for the helium-3 tube efficiency at the
/// final energy of each x bin's centre, or of each x point, the monochromator's energy the
/// incident one.
void KRFeffic_norm_runfile(KRTrunfile& run, KRTstatus& status);
/// The incident energy (meV) from monitors pair[0] and pair[1] of mon_data; ei is the guess on
/// entry and 0 after an error; record as `KRFgetei_data` fills it.
void KRFgetei_runfile(const KRTrunfile& run, double& ei, std::array<double, 6>& record,
                      std::array<std::int32_t, 2> pair, KRTstatus& status);

}  // namespace vx
