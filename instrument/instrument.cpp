/*
 * Keeps an instrument's parts and its kind consistent, and answers questions of energy mode,
 * primary path and incident energy. The shared state is the valid flags of ci and di together with
 * inst_type: install_kind and follow_given set the type from a valid kind, and check tests that
 * flags and type agree. The energy questions go by the valid flags alone and never read inst_type.
 * refuse_set and refuse_create only add errors to the status and change no instrument.
 */
#include "instrument/instrument.hpp"

#include <limits>
#include <span>
#include <string>

#include "binding/class_template.hpp"

namespace vx {

namespace {

constexpr std::string_view kOneKind =
    "KRTinstrument failure only one type of instrument must be associated (KRFcheck_instrument)";
constexpr std::string_view kTypeDisagrees =
    "KRTinstrument%inst_type does not agree with initialised instruemnt object (KRFcheck_instrument)";
constexpr std::string_view kNestedInvalid = " failure, all nested objects MUST be initialised (KRFcreate_instrument)";
constexpr std::string_view kNoKind =
    "either KRTdiffraction_instrument or KRTchopper_instrument objects MUST be present (KRFcreate_instrument)";
constexpr std::string_view kBothKinds =
    "both KRTdiffraction_instrument and KRTchopper_instrument cannot be present (KRFcreate_instrument)";
constexpr std::string_view kInstTypeGiven =
    "inst_type follows the kind of instrument given and cannot be set itself (KRFset_instrument)";
constexpr std::string_view kFermiChopperMissing =
    " fermi_chopper must be specified in data_source object(KRFpopulate_chopper_instrument)";

/// The data-source datatype of the monochromator's file, and the word that names no object.
constexpr std::string_view kFermiChopperDatatype = "fermi_chopper";
// Compared after trimming, so padding around the word does not turn it into a real object name.
constexpr std::string_view kNoObject = "undefined";

/// A kind of instrument is installed only when valid, and `inst_type` follows it.
void install_kind(KRTinstrument& i, const KRTdiffraction_instrument& di, KRTstatus& status) {
  // An invalid kind is passed over without an error and leaves both the held part and inst_type as
  // they were.
  if (!KRFvalid(di)) return;
  KRFcopy(di, i.di, status);
  i.inst_type = kInstrumentDiffraction;
}
void install_kind(KRTinstrument& i, const KRTchopper_instrument& ci, KRTstatus& status) {
  if (!KRFvalid(ci)) return;
  KRFcopy(ci, i.ci, status);
  i.inst_type = kInstrumentChopper;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Diffraction instrument

void KRFgetei_diffraction_instrument(const KRTdiffraction_instrument&, KRTstatus&, std::int32_t& emode, double* ei) {
  // The mode is written in every case, the energy only when a pointer is given. NaN carries on
  // through arithmetic, so a later use of the energy cannot pass for a real value.
  emode = kInstrumentDiffraction;
  if (ei != nullptr) *ei = std::numeric_limits<double>::quiet_NaN();
}

void KRFpopulate_diffraction_instrument(KRTdiffraction_instrument& d, const KRTdata_source&, KRTstatus&) {
  KRFmark_valid(d);
}

// ---------------------------------------------------------------------------------------------
// Chopper instrument

void KRTchopper_instrument::check(KRTstatus& status) const { KRFcheck(monochromator, status); }

void KRFgetei_chopper_instrument(const KRTchopper_instrument& c, KRTstatus&, std::int32_t& emode, double* ei) {
  emode = kInstrumentChopper;
  if (ei != nullptr) *ei = c.monochromator.energy;
}

void KRFpopulate_chopper_instrument(KRTchopper_instrument& c, const KRTdata_source& source, KRTstatus& status) {
  // The flag is set before the lookup, so the object is valid even when the item is not found. A
  // caller learns of that failure from the status, not from the valid flag.
  KRFmark_valid(c);
  Text256 path, object_name;
  bool found = false;
  KRFfindpath_data_source(source, kFermiChopperDatatype, path, object_name, found, status);
  if (!found) {
    KRFstatus_add(status, kFacClass, kError, 3, kFermiChopperMissing);
    return;
  }
  // A name of "undefined" becomes an empty view, which leaves the choice of object to the reader.
  const bool named = trim(object_name.view()) != kNoObject;
  KRFread_nexus(c.monochromator, trim(path.view()), status, named ? object_name.trimmed() : std::string_view{});
}

// ---------------------------------------------------------------------------------------------
// Instrument: the class's own routines

void KRTinstrument::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  // Source, moderator, spectra and detector are checked whether or not they are valid. The two
  // kinds below are checked only when valid, because a sound instrument has one of them invalid.
  KRFcheck(source, status);
  KRFcheck(moderator, status);
  const bool c = KRFvalid(ci);
  if (c) KRFcheck(ci, status);
  const bool d = KRFvalid(di);
  if (d) KRFcheck(di, status);
  // A list is checked only when every element of it is valid.
  if (apertures.allocated() && KRFvalid_array<KRTaperture>(apertures.flat()))
    KRFcheck_array<KRTaperture>(apertures.flat(), status);
  if (attenuators.allocated() && KRFvalid_array<KRTattenuator>(attenuators.flat()))
    KRFcheck_array<KRTattenuator>(attenuators.flat(), status);
  KRFcheck(spectra, status);
  KRFcheck(detector, status);
  // The sum of the flags is 0 with no kind and 2 with both; either is an error.
  if (int{c} + int{d} != 1) KRFstatus_add(status, kFacClass, kFatal, 2, kOneKind);
  // With only ci valid, inst_type 1 gives 1 + 1 = 2 and passes, while 0 gives 1 and 0 + 0 = 0 and
  // fails. With only di valid, 0 gives 0 + 1 = 1 and passes, while 1 gives 1 and 2 and fails.
  if (inst_type + int{c} != 2 && inst_type + int{d} != 1) KRFstatus_add(status, kFacClass, kFatal, 2, kTypeDisagrees);
}

void KRTinstrument::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  if (KRFvalid(source)) KRFdestroy(source, status);
  if (KRFvalid(moderator)) KRFdestroy(moderator, status);
  if (KRFvalid(ci)) KRFdestroy(ci, status);
  if (KRFvalid(di)) KRFdestroy(di, status);
  KRFdealloc(apertures, status);
  KRFdealloc(attenuators, status);
  if (KRFvalid(spectra)) KRFdestroy(spectra, status);
  KRFdestroy(detector, status);
  // Only the flag is cleared here; name and inst_type keep their values.
  KRFclear_valid(*this);
}

void KRTinstrument::take_reference(const KRTinstrument& r, KRTstatus& status) {
  name = r.name;
  KRFcopy(r.source, source, status);
  KRFcopy(r.moderator, moderator, status);
  // The reference's inst_type is not read: install_kind derives it from the kind that is valid. If
  // the reference holds no valid kind, this object's kind and type stay; if it holds both, the
  // chopper's 1 is written last.
  install_kind(*this, r.di, status);
  install_kind(*this, r.ci, status);
  detail::copy_member(apertures, r.apertures, status);
  detail::copy_member(attenuators, r.attenuators, status);
  KRFcopy(r.spectra, spectra, status);
  KRFcopy(r.detector, detector, status);
}

template <class G>
void KRTinstrument::refuse_set(const G& given, KRTstatus& status) {
  // The presence of the argument is refused, whatever its value, even one equal to the current
  // type.
  if (given.of(&KRTinstrument::inst_type)) add_error(status, kInstTypeGiven);
}
// The template body is in this source file, so other files can link only to the instantiations
// named explicitly here and below.
template void KRTinstrument::refuse_set(const Given<KRTinstrument>&, KRTstatus&);

template <class G>
void KRTinstrument::follow_given(const G& given) {
  const KRTdiffraction_instrument* d = given.of(&KRTinstrument::di);
  const KRTchopper_instrument* c = given.of(&KRTinstrument::ci);
  // The flag tested is that of the part given, not of the one already held, so an invalid argument
  // does not change the type.
  if (d != nullptr && KRFvalid(*d)) inst_type = kInstrumentDiffraction;
  if (c != nullptr && KRFvalid(*c)) inst_type = kInstrumentChopper;
}
template void KRTinstrument::follow_given(const Given<KRTinstrument>&);

template <class G>
void KRTinstrument::refuse_create(const G& given, KRTstatus& status) {
  // Adds an error and carries on, so one create can report several unfit parts together.
  const auto refuse = [&](std::string_view type) { add_error(status, std::string(type) + std::string(kNestedInvalid)); };
  const auto valid_part = [](const auto* part) { return part != nullptr && KRFvalid(*part); };
  const auto valid_list = [](const auto& list) { return list && KRFvalid_array(*list); };
  if (!valid_part(given.of(&KRTinstrument::source))) refuse(KRTsource::class_name);
  if (!valid_part(given.of(&KRTinstrument::moderator))) refuse(KRTmoderator::class_name);
  if (!valid_list(given.of(&KRTinstrument::apertures))) refuse(KRTaperture::class_name);
  if (!valid_list(given.of(&KRTinstrument::attenuators))) refuse(KRTattenuator::class_name);
  if (!valid_part(given.of(&KRTinstrument::spectra))) refuse(KRTspectra::class_name);
  if (!valid_part(given.of(&KRTinstrument::detector))) refuse(KRTdetector::class_name);
  const KRTchopper_instrument* ci = given.of(&KRTinstrument::ci);
  const KRTdiffraction_instrument* di = given.of(&KRTinstrument::di);
  if (ci == nullptr && di == nullptr) add_error(status, kNoKind);
  // From here on each test needs a status without failure, so a create already refused for a
  // missing source says nothing of two kinds. The test for no kind above runs in any case.
  if (!failed(status) && ci != nullptr && di != nullptr) add_error(status, kBothKinds);
  // The kind given must be valid before the instrument is marked valid: an instrument never ends
  // valid without its kind.
  if (!failed(status) && ci != nullptr && !KRFvalid(*ci)) refuse(KRTchopper_instrument::class_name);
  if (!failed(status) && di != nullptr && !KRFvalid(*di)) refuse(KRTdiffraction_instrument::class_name);
}
template void KRTinstrument::refuse_create(const Given<KRTinstrument>&, KRTstatus&);

// ---------------------------------------------------------------------------------------------
// Questions of the run-file pipeline

void KRFgetei_instrument(const KRTinstrument& i, KRTstatus& status, std::int32_t& emode, double* L1, double* ei) {
  if (L1 != nullptr) *L1 = i.moderator.distance;
  // Both tests run, and a second answer overwrites the first: with both kinds valid, a chopper
  // answer of mode 1 and energy 50 ends as mode 0 and NaN.
  if (KRFvalid(i.ci)) KRFgetei_chopper_instrument(i.ci, status, emode, ei);
  if (KRFvalid(i.di)) KRFgetei_diffraction_instrument(i.di, status, emode, ei);
}

void KRFget_moderator_distance_instrument(const KRTinstrument& i, double& distance, KRTstatus&) {
  distance = i.moderator.distance;
}

bool KRFequal_spectra_instrument(const KRTinstrument& a, const KRTinstrument& b) {
  return KRFequal_spectra(a.spectra, b.spectra);
}

bool KRFcommensurate_instrument(const KRTinstrument& a, const KRTinstrument& b) {
  // Spectra refer to detectors by row, and the same row may be another detector in the other
  // instrument. Each table therefore goes with its own detector numbers, and those are what can be
  // compared.
  return KRFcommensurate_spectra(a.spectra, a.detector.det_no.flat(), b.spectra, b.detector.det_no.flat());
}

}  // namespace vx
