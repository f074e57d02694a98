// The instrument of a run: source, moderator, the kind of instrument (a direct-geometry chopper
// instrument or a diffraction instrument), the apertures and attenuators in the beam, and the
// spectra and detectors. It answers the run-file pipeline's questions of energy mode, L1 and
// incident energy.
#pragma once

#include <cstdint>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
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
};

inline bool KRFvalid_diffraction_instrument(const KRTdiffraction_instrument& d) { return d.base.valid; }
inline bool KRFvalid_chopper_instrument(const KRTchopper_instrument& c) { return c.base.valid; }
inline bool KRFvalid_instrument(const KRTinstrument& i) { return i.base.valid; }

}  // namespace vx
