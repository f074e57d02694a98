// The neutron source and the moderator of an instrument. Of their fields only the moderator's
// distance, the primary flight path L1, enters a computation; the rest is carried.
#pragma once

#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "files/data_source.hpp"

namespace vx {

struct KRTmoderator {
  static constexpr std::string_view class_name = "KRTmoderator";

  KRTbase base;
  Text256 name = "name";
  double distance = 0;  // L1
  double width = 0, height = 0, thickness = 0, angle = 0, temperature = 0;
  Text32 pulse_model = "model";
  PtrArray<double, 1> pulse_pars;  // the pulse-shape model's parameters, any number

  static constexpr auto fields =
      field_list(field("base", &KRTmoderator::base), field("name", &KRTmoderator::name),
                 field("distance", &KRTmoderator::distance), field("width", &KRTmoderator::width),
                 field("height", &KRTmoderator::height), field("thickness", &KRTmoderator::thickness),
                 field("angle", &KRTmoderator::angle), field("temperature", &KRTmoderator::temperature),
                 field("pulse_model", &KRTmoderator::pulse_model), field("pulse_pars", &KRTmoderator::pulse_pars));
};

struct KRTsource {
  static constexpr std::string_view class_name = "KRTsource";

  KRTbase base;
  Text32 facility_name = "vemo";
  double frequency = 0;

  static constexpr auto fields = field_list(field("base", &KRTsource::base),
                                            field("facility_name", &KRTsource::facility_name),
                                            field("frequency", &KRTsource::frequency));
};

// Standard routines under the names the instrument calls.
inline bool KRFvalid_moderator(const KRTmoderator& m) { return m.base.valid; }
inline bool KRFvalid_source(const KRTsource& s) { return s.base.valid; }
/// Moderators and sources always pass.
inline void KRFcheck_moderator(const KRTmoderator& /*m*/, KRTstatus& /*status*/) {}
inline void KRFcheck_source(const KRTsource& /*s*/, KRTstatus& /*status*/) {}
/// A copy of a valid moderator holds its own pulse_pars.
void KRFcopy_moderator(const KRTmoderator& source, KRTmoderator& copy, KRTstatus& status);
void KRFcopy_source(const KRTsource& source, KRTsource& copy, KRTstatus& status);
/// Releases pulse_pars and clears the valid flag.
void KRFdestroy_moderator(KRTmoderator& m, KRTstatus& status);
void KRFdestroy_source(KRTsource& s, KRTstatus& status);
/// The whole moderator first, then each field asked for. A pulse_pars output must have the
/// parameters' length: otherwise it is filled with NaN beside an error, and the other outputs are
/// filled all the same.
inline void KRFget_moderator(const KRTmoderator& m, KRTstatus& status, const Wanted<KRTmoderator>& wanted) {
  KRFget_fields(m, status, wanted);
}
/// The moderator and the source from the NeXus files the data source names for "moderator" and
/// "source"; without such an item a warning, and the object stays as it was.
void KRFpopulate_file_moderator(KRTmoderator& m, const KRTdata_source& source, KRTstatus& status);
void KRFpopulate_file_source(KRTsource& s, const KRTdata_source& source, KRTstatus& status);

}  // namespace vx
