// The instrument of a run: source, moderator, the kind of instrument (a direct-geometry chopper
// instrument or a diffraction instrument), the apertures and attenuators in the beam, and the
// spectra and detectors. It answers the run-file pipeline's questions of energy mode, L1 and
// incident energy.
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
#include "files/data_source.hpp"
#include "instrument/beam_parts.hpp"
#include "instrument/detector.hpp"
#include "instrument/fermi_chopper.hpp"
#include "instrument/moderator.hpp"
#include "instrument/spectra.hpp"

namespace vx {

/// A diffraction instrument: the base part alone; a valid one makes its instrument one.
struct KRTdiffraction_instrument {
  static constexpr std::string_view class_name = "KRTdiffraction_instrument";

  KRTbase base;

  static constexpr auto fields = field_list(field("base", &KRTdiffraction_instrument::base));
};

/// The primary spectrometer of a direct-geometry instrument: its monochromating chopper.
struct KRTchopper_instrument {
  static constexpr std::string_view class_name = "KRTchopper_instrument";

  KRTbase base;
  KRTfermi_chopper monochromator;

  static constexpr auto fields = field_list(field("base", &KRTchopper_instrument::base),
                                            field("monochromator", &KRTchopper_instrument::monochromator));

  /// The monochromator's own check.
  void check(KRTstatus& status) const;
};

/// Kinds of instrument (`inst_type`), also the energy mode of unit conversion.
enum InstrumentKind : std::int32_t {
  kInstrumentUndecided = -1,
  kInstrumentDiffraction = 0,
  kInstrumentChopper = 1,
};

struct KRTinstrument {
  static constexpr std::string_view class_name = "KRTinstrument";

  KRTbase base;
  std::int32_t inst_type = kInstrumentUndecided;
  Text256 name = "name";
  KRTsource source;
  KRTmoderator moderator;
  KRTchopper_instrument ci;
  KRTdiffraction_instrument di;
  PlainArray<KRTaperture, 1> apertures;
  PlainArray<KRTattenuator, 1> attenuators;
  KRTspectra spectra;
  KRTdetector detector;

  static constexpr auto fields =
      field_list(field("base", &KRTinstrument::base), field("inst_type", &KRTinstrument::inst_type),
                 field("name", &KRTinstrument::name), field("source", &KRTinstrument::source),
                 field("moderator", &KRTinstrument::moderator), field("ci", &KRTinstrument::ci),
                 field("di", &KRTinstrument::di), field("apertures", &KRTinstrument::apertures),
                 field("attenuators", &KRTinstrument::attenuators), field("spectra", &KRTinstrument::spectra),
                 field("detector", &KRTinstrument::detector));

  /// The parts' own checks, then that exactly one kind of instrument is valid and `inst_type` names
  /// it. Every test runs; nothing changes.
  void check(KRTstatus& status) const;
  /// The copy of a valid source: the set with the source as reference.
  void set_reference(const KRTinstrument& source, KRTstatus& status);
  /// The valid parts destroyed, both lists released, the detector destroyed in any case; invalid.
  void destroy(KRTstatus& status);
};

// ---------------------------------------------------------------------------------------------
// Diffraction instrument

/// Energy mode 0 and, when asked, ei NaN: a diffraction run has no incident energy.
void KRFgetei_diffraction_instrument(const KRTdiffraction_instrument& d, KRTstatus& status, std::int32_t& emode,
                                     double* ei = nullptr);
/// Marks the object valid; the data source names nothing for it.
void KRFpopulate_diffraction_instrument(KRTdiffraction_instrument& d, const KRTdata_source& source,
                                        KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// Chopper instrument

/// Energy mode 1 and, when asked, the monochromator's energy; validity is not tested.
void KRFgetei_chopper_instrument(const KRTchopper_instrument& c, KRTstatus& status, std::int32_t& emode,
                                 double* ei = nullptr);
/// The chopper instrument's own monochromator, not a copy: the incident energy is read and set there.
inline KRTfermi_chopper& KRFget_ptr_chopper_instrument(KRTchopper_instrument& c) { return c.monochromator; }
inline const KRTfermi_chopper& KRFget_ptr_chopper_instrument(const KRTchopper_instrument& c) {
  return c.monochromator;
}
/// Marked valid first; then the monochromator from the file of the data source's "fermi_chopper"
/// item, under its object name or, when that reads "undefined", under "fermi_chopper". Without the
/// item an error, and the monochromator stays as it was.
void KRFpopulate_chopper_instrument(KRTchopper_instrument& c, const KRTdata_source& source, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// Instrument

/// A valid instrument from its parts, exactly one of ci and di given. The instrument first becomes
/// the default object; every part must be valid (the lists not empty), each failure with its
/// message; then it is marked valid with the given kind installed. On any error it stays the
/// default object, invalid. The parts may be the instrument's own.
void KRFcreate_instrument(KRTinstrument& i, std::string_view name, const KRTsource& source,
                          const KRTmoderator& moderator, const KRTchopper_instrument* ci,
                          const KRTdiffraction_instrument* di, std::span<const KRTaperture> apertures,
                          std::span<const KRTattenuator> attenuators, const KRTspectra& spectra,
                          const KRTdetector& detector, KRTstatus& status);
/// With a reference (which must be valid) the instrument becomes valid and takes the reference's
/// parts; without one it must be valid. Nothing changes when the status then holds an error. Each
/// part given then replaces the instrument's: a ci or di only when valid, `inst_type` following it
/// (1 or 0); `inst_type` itself is not given. The check runs last.
void KRFset_instrument(KRTinstrument& i, KRTstatus& status, const Given<KRTinstrument>& given = {},
                       const KRTinstrument* reference = nullptr);

/// The instrument's own chopper instrument, spectra and detector, not copies.
struct InstrumentRefs {
  KRTchopper_instrument& ci;
  KRTspectra& spectra;
  KRTdetector& detector;
};
struct InstrumentViews {
  const KRTchopper_instrument& ci;
  const KRTspectra& spectra;
  const KRTdetector& detector;
};
inline InstrumentRefs KRFget_ptr_instrument(KRTinstrument& i) { return {i.ci, i.spectra, i.detector}; }
inline InstrumentViews KRFget_ptr_instrument(const KRTinstrument& i) { return {i.ci, i.spectra, i.detector}; }

/// L1 (the moderator's distance) when asked; energy mode and ei from the valid kind of instrument
/// (the diffraction answer last); with neither valid, emode and ei stay as they were.
void KRFgetei_instrument(const KRTinstrument& i, KRTstatus& status, std::int32_t& emode, double* L1 = nullptr,
                         double* ei = nullptr);
void KRFget_moderator_distance_instrument(const KRTinstrument& i, double& distance, KRTstatus& status);
/// The spectra tables equal (detector rows, not detector numbers, compared).
bool KRFequal_spectra_instrument(const KRTinstrument& a, const KRTinstrument& b);
/// Every spectrum of a is held by b and made of detectors of the same numbers.
bool KRFcommensurate_instrument(const KRTinstrument& a, const KRTinstrument& b);

}  // namespace vx
