// The instrument of a run: source, moderator, the kind of instrument (a direct-geometry chopper
// instrument or a diffraction instrument), the apertures and attenuators in the beam, and the
// spectra and detectors. It answers the run-file pipeline's questions of energy mode, L1 and
// incident energy.
#pragma once

#include <array>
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

  static constexpr auto fields = field_list(field("base", &KRTdiffraction_instrument::base).evident());
};

/// The primary spectrometer of a direct-geometry instrument: its monochromating chopper.
struct KRTchopper_instrument {
  static constexpr std::string_view class_name = "KRTchopper_instrument";

  KRTbase base;
  KRTfermi_chopper monochromator;

  static constexpr auto fields = field_list(
      field("base", &KRTchopper_instrument::base).evident(),
      field("monochromator", &KRTchopper_instrument::monochromator)
          .holds("the monochromating Fermi chopper; its energy is the incident energy (ei) of the run"));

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

  static constexpr auto fields = field_list(
      field("base", &KRTinstrument::base).evident(),
      field("inst_type", &KRTinstrument::inst_type)
          .holds("the kind of instrument, one of the list below; the check needs exactly one of ci and di valid "
                 "and inst_type naming it: 1 with ci, 0 with di"),
      field("name", &KRTinstrument::name).evident(),
      field("source", &KRTinstrument::source).holds("the neutron source"),
      field("moderator", &KRTinstrument::moderator)
          .holds("the moderator; its distance is the primary flight path L1, from the moderator to the sample"),
      field("ci", &KRTinstrument::ci)
          .holds("valid when the instrument is a direct-geometry chopper instrument (inst_type 1); a run-file "
                 "population makes it the kind when the data source holds a chop_inst item"),
      field("di", &KRTinstrument::di)
          .holds("valid when the instrument is a diffraction instrument (inst_type 0); a run-file population "
                 "makes it the kind when the data source holds a diff_inst item"),
      field("apertures", &KRTinstrument::apertures).holds("the apertures in the beam, none or more"),
      field("attenuators", &KRTinstrument::attenuators)
          .holds("the attenuators in the beam, none or more; the check runs their checks only when every one of "
                 "them is valid"),
      field("spectra", &KRTinstrument::spectra)
          .holds("which detectors make up each spectrum; the check runs its check too"),
      field("detector", &KRTinstrument::detector)
          .holds("the detector elements, monitors among them; the check runs its check too"));

  /// A set installs a kind of instrument given only when it is valid, `inst_type` following it (1 or
  /// 0; the chopper instrument last); `inst_type` itself is not given. A create starts from the
  /// default instrument.
  static constexpr std::array kGivenWhenValid{std::string_view("ci"), std::string_view("di")};
  static constexpr ClassFlags flags{.given_when_valid = kGivenWhenValid, .create_resets = true};
  template <class G>
  static void refuse_set(const G& given, KRTstatus& status);
  template <class G>
  void follow_given(const G& given);
  /// Every part of the reference, in the order of the field list, a kind only when valid (its
  /// `inst_type` with it); a list the reference does not hold is released.
  void take_reference(const KRTinstrument& reference, KRTstatus& status);
  /// A create needs every part valid (the lists not empty) and exactly one kind of instrument
  /// given, valid; on any error the instrument stays the default object, invalid.
  template <class G>
  static void refuse_create(const G& given, KRTstatus& status);

  /// The parts' own checks, then that exactly one kind of instrument is valid and `inst_type` names
  /// it. Every test runs; nothing changes.
  void check(KRTstatus& status) const;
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
/// Marked valid first; then the monochromator from the file of the data source's "fermi_chopper"
/// item, under its object name or, when that reads "undefined", under "fermi_chopper". Without the
/// item an error, and the monochromator stays as it was.
void KRFpopulate_chopper_instrument(KRTchopper_instrument& c, const KRTdata_source& source, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// Instrument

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
