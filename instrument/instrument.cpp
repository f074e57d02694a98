#include "instrument/instrument.hpp"

#include <functional>
#include <limits>
#include <optional>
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
constexpr std::string_view kNoObject = "undefined";

// Positions of the parts in the field list.
constexpr std::size_t kInstType = 1, kName = 2, kSource = 3, kModerator = 4, kCi = 5, kDi = 6, kApertures = 7,
                      kAttenuators = 8, kSpectra = 9, kDetector = 10;
static_assert(std::get<kInstType>(KRTinstrument::fields).member == &KRTinstrument::inst_type);
static_assert(std::get<kName>(KRTinstrument::fields).member == &KRTinstrument::name);
static_assert(std::get<kSource>(KRTinstrument::fields).member == &KRTinstrument::source);
static_assert(std::get<kModerator>(KRTinstrument::fields).member == &KRTinstrument::moderator);
static_assert(std::get<kCi>(KRTinstrument::fields).member == &KRTinstrument::ci);
static_assert(std::get<kDi>(KRTinstrument::fields).member == &KRTinstrument::di);
static_assert(std::get<kApertures>(KRTinstrument::fields).member == &KRTinstrument::apertures);
static_assert(std::get<kAttenuators>(KRTinstrument::fields).member == &KRTinstrument::attenuators);
static_assert(std::get<kSpectra>(KRTinstrument::fields).member == &KRTinstrument::spectra);
static_assert(std::get<kDetector>(KRTinstrument::fields).member == &KRTinstrument::detector);

/// Whether the object lies inside the instrument (one of its parts, or a part of a part).
template <class T>
bool inside(const KRTinstrument& i, const T* p) {
  const auto* first = reinterpret_cast<const char*>(&i);
  const auto* at = reinterpret_cast<const char*>(p);
  return std::greater_equal<>()(at, first) && std::less<>()(at, first + sizeof(KRTinstrument));
}

/// Whether the values lie in the list's own storage.
template <class E>
bool overlaps(std::span<const E> values, const PlainArray<E, 1>& list) {
  if (values.empty() || list.size() == 0) return false;
  const E* first = list.data();
  const E* last = first + list.size();
  return std::less<>()(values.data(), last) && std::less<>()(first, values.data() + values.size());
}

/// A part the set is given, copied aside when it lies inside the instrument: the reference's parts,
/// installed first, or the list resizing would otherwise change it under the set.
template <class T>
const T* staged(const KRTinstrument& i, const T* part, T& aside, KRTstatus& status) {
  if (part == nullptr || !inside(i, part)) return part;
  KRFcopy(*part, aside, status);
  return &aside;
}
template <class E>
std::optional<std::span<const E>> staged(const PlainArray<E, 1>& own, const std::optional<std::span<const E>>& part,
                                         PlainArray<E, 1>& aside, KRTstatus& status) {
  if (!part || !overlaps(*part, own)) return part;
  detail::fill_list(aside, *part, status);
  return std::span<const E>(aside.flat());
}

/// A kind of instrument is installed only when valid, and `inst_type` follows it.
void install_kind(KRTinstrument& i, const KRTdiffraction_instrument& di, KRTstatus& status) {
  if (!KRFvalid(di)) return;
  KRFcopy(di, i.di, status);
  i.inst_type = kInstrumentDiffraction;
}
void install_kind(KRTinstrument& i, const KRTchopper_instrument& ci, KRTstatus& status) {
  if (!KRFvalid(ci)) return;
  KRFcopy(ci, i.ci, status);
  i.inst_type = kInstrumentChopper;
}

/// Every part of the reference, in the order of the field list; a list the reference does not hold
/// is released.
void install_reference(KRTinstrument& i, const KRTinstrument& r, KRTstatus& status) {
  i.name = r.name;
  KRFcopy(r.source, i.source, status);
  KRFcopy(r.moderator, i.moderator, status);
  install_kind(i, r.di, status);
  install_kind(i, r.ci, status);
  detail::copy_member(i.apertures, r.apertures, status);
  detail::copy_member(i.attenuators, r.attenuators, status);
  KRFcopy(r.spectra, i.spectra, status);
  KRFcopy(r.detector, i.detector, status);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Diffraction instrument

void KRFgetei_diffraction_instrument(const KRTdiffraction_instrument&, KRTstatus&, std::int32_t& emode, double* ei) {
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
  KRFmark_valid(c);
  Text256 path, object_name;
  bool found = false;
  KRFfindpath_data_source(source, kFermiChopperDatatype, path, object_name, found, status);
  if (!found) {
    KRFstatus_add(status, kFacClass, kError, 3, kFermiChopperMissing);
    return;
  }
  const bool named = trim(object_name.view()) != kNoObject;
  KRFread_nexus(c.monochromator, trim(path.view()), status, named ? object_name.trimmed() : std::string_view{});
}

// ---------------------------------------------------------------------------------------------
// Instrument: the class's own routines

void KRTinstrument::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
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
  if (int{c} + int{d} != 1) KRFstatus_add(status, kFacClass, kFatal, 2, kOneKind);
  if (inst_type + int{c} != 2 && inst_type + int{d} != 1) KRFstatus_add(status, kFacClass, kFatal, 2, kTypeDisagrees);
}

void KRTinstrument::set_reference(const KRTinstrument& source_object, KRTstatus& status) {
  KRFset_instrument(*this, status, {}, &source_object);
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
  KRFclear_valid(*this);
}

void KRFset_instrument(KRTinstrument& i, KRTstatus& status, const Given<KRTinstrument>& given,
                       const KRTinstrument* reference) {
  const bool may_proceed = detail::set_may_proceed(i, reference, status);
  if (std::get<kInstType>(given.slots())) add_error(status, kInstTypeGiven);
  if (!may_proceed || failed(status)) return;

  const auto& g = given.slots();
  KRTsource source_aside;
  KRTmoderator moderator_aside;
  KRTchopper_instrument ci_aside;
  KRTdiffraction_instrument di_aside;
  KRTspectra spectra_aside;
  KRTdetector detector_aside;
  PlainArray<KRTaperture, 1> apertures_aside;
  PlainArray<KRTattenuator, 1> attenuators_aside;
  const KRTsource* source = staged(i, std::get<kSource>(g), source_aside, status);
  const KRTmoderator* moderator = staged(i, std::get<kModerator>(g), moderator_aside, status);
  const KRTchopper_instrument* ci = staged(i, std::get<kCi>(g), ci_aside, status);
  const KRTdiffraction_instrument* di = staged(i, std::get<kDi>(g), di_aside, status);
  const auto apertures = staged(i.apertures, std::get<kApertures>(g), apertures_aside, status);
  const auto attenuators = staged(i.attenuators, std::get<kAttenuators>(g), attenuators_aside, status);
  const KRTspectra* spectra = staged(i, std::get<kSpectra>(g), spectra_aside, status);
  const KRTdetector* detector = staged(i, std::get<kDetector>(g), detector_aside, status);

  if (reference != nullptr && reference != &i) {
    KRFmark_valid(i);
    install_reference(i, *reference, status);
  }
  if (const auto& name = std::get<kName>(g)) i.name = *name;
  if (source != nullptr) KRFcopy(*source, i.source, status);
  if (moderator != nullptr) KRFcopy(*moderator, i.moderator, status);
  if (di != nullptr) install_kind(i, *di, status);
  if (ci != nullptr) install_kind(i, *ci, status);
  if (apertures) detail::fill_list(i.apertures, *apertures, status);
  if (attenuators) detail::fill_list(i.attenuators, *attenuators, status);
  if (spectra != nullptr) KRFcopy(*spectra, i.spectra, status);
  if (detector != nullptr) KRFcopy(*detector, i.detector, status);
  KRFdealloc(apertures_aside, status);
  KRFdealloc(attenuators_aside, status);
  i.check(status);
}

void KRFcreate_instrument(KRTinstrument& i, std::string_view name, const KRTsource& source,
                          const KRTmoderator& moderator, const KRTchopper_instrument* ci,
                          const KRTdiffraction_instrument* di, std::span<const KRTaperture> apertures,
                          std::span<const KRTattenuator> attenuators, const KRTspectra& spectra,
                          const KRTdetector& detector, KRTstatus& status) {
  const auto refuse = [&](std::string_view type) { add_error(status, std::string(type) + std::string(kNestedInvalid)); };
  if (!KRFvalid(source)) refuse(KRTsource::class_name);
  if (!KRFvalid(moderator)) refuse(KRTmoderator::class_name);
  if (!KRFvalid_array(apertures)) refuse(KRTaperture::class_name);
  if (!KRFvalid_array(attenuators)) refuse(KRTattenuator::class_name);
  if (!KRFvalid(spectra)) refuse(KRTspectra::class_name);
  if (!KRFvalid(detector)) refuse(KRTdetector::class_name);
  if (ci == nullptr && di == nullptr) add_error(status, kNoKind);
  if (!failed(status) && ci != nullptr && di != nullptr) add_error(status, kBothKinds);
  // The kind given must be valid before the instrument is marked valid: an instrument never ends
  // valid without its kind.
  if (!failed(status) && ci != nullptr && !KRFvalid(*ci)) refuse(KRTchopper_instrument::class_name);
  if (!failed(status) && di != nullptr && !KRFvalid(*di)) refuse(KRTdiffraction_instrument::class_name);

  // Made aside: the parts may be the instrument's own, which its reset lets go.
  KRTinstrument made;
  if (!failed(status)) {
    KRFmark_valid(made);
    Given<KRTinstrument> parts;
    parts.with(&KRTinstrument::name, Text256(name))
        .with(&KRTinstrument::source, source)
        .with(&KRTinstrument::moderator, moderator)
        .with(&KRTinstrument::apertures, apertures)
        .with(&KRTinstrument::attenuators, attenuators)
        .with(&KRTinstrument::spectra, spectra)
        .with(&KRTinstrument::detector, detector);
    if (ci != nullptr) parts.with(&KRTinstrument::ci, *ci);
    if (di != nullptr) parts.with(&KRTinstrument::di, *di);
    KRFset_instrument(made, status, parts);
  }
  KRFreset(i, status);
  i = std::move(made);
}

// ---------------------------------------------------------------------------------------------
// Questions of the run-file pipeline

void KRFgetei_instrument(const KRTinstrument& i, KRTstatus& status, std::int32_t& emode, double* L1, double* ei) {
  if (L1 != nullptr) *L1 = i.moderator.distance;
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
  return KRFcommensurate_spectra(a.spectra, a.detector.det_no.flat(), b.spectra, b.detector.det_no.flat());
}

}  // namespace vx
