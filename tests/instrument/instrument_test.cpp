// The instrument and its two kinds: the check's two kind tests, create (the kind tested before the
// instrument is marked valid), set and get, destroy, the energy questions, the spectra comparisons,
// the chopper instrument's monochromator from the data source, and the reads from object files
// that leave no file open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "files/file_table.hpp"
#include "instrument/instrument.hpp"
#include "instrument_parts_support.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::F;
using test::Ints;
using test::ints_of;
using test::Lines;
using test::printed;
using test::valid;
using test::valid_instrument;

// The texts have to match the library's messages character for character: the cases compare whole
// printed lines, with E or F put round the text by the row that expects it.
constexpr const char* kOneKind =
    "KRTinstrument failure only one type of instrument must be associated (KRFcheck_instrument)";
constexpr const char* kTypeDisagrees =
    "KRTinstrument%inst_type does not agree with initialised instruemnt object (KRFcheck_instrument)";
constexpr const char* kLookupInvalid = "spec_lookup table invalid (KRFcheck_spectra)";
// Create's refusal of a part that is not valid, differing only in the type's name.
// nested("KRTsource") gives "KRTsource failure, all nested objects MUST be initialised
// (KRFcreate_instrument)", and the two kinds of instrument are refused in the same words.
std::string nested(const std::string& type) {
  return type + " failure, all nested objects MUST be initialised (KRFcreate_instrument)";
}

// Supplies a status for tests that run their calls in one sequence. Most of the table loops
// declare a fresh one per case instead, because an error left in a status stops a later create.
class Instrument : public testing::StandinTest {
 protected:
  KRTstatus status;
};

// ---------------------------------------------------------------------------------------------
// Check

TEST_F(Instrument, CheckTestsTheKindAndItsType) {
  // A case starts from a valid chopper instrument, applies its change, and lists the complete
  // output the check may print, in order. An empty list means the check passes in silence.
  struct Case {
    const char* what;
    std::function<void(KRTinstrument&)> change;
    Lines lines;
  };
  // The two kind tests report independently. The first objects when ci and di are both valid or
  // both not. The second compares inst_type with the valid kind, and the rows pin its answer where
  // the first already objects: with both valid it stays silent for 1 and for 0; with neither valid
  // it accepts 1 but reports 0. In the last row the spectra's message comes before those of the
  // kind tests.
  const Case cases[] = {
      {"a chopper instrument", [](KRTinstrument&) {}, {}},
      {"a diffraction instrument", [](KRTinstrument& i) { i = valid_instrument(kInstrumentDiffraction); }, {}},
      {"ci and di valid, inst_type 1",
       [](KRTinstrument& i) { KRFmark_valid(i.di); },
       {F(kOneKind)}},
      {"ci and di valid, inst_type 0",
       [](KRTinstrument& i) {
         // ci is already valid from the starting instrument, so this makes both kinds valid at
         // once. The next line then moves the number from 1 to 0 to show that the type message
         // still does not appear.
         KRFmark_valid(i.di);
         i.inst_type = 0;
       },
       {F(kOneKind)}},
      {"ci valid, inst_type -1", [](KRTinstrument& i) { i.inst_type = -1; }, {F(kTypeDisagrees)}},
      {"di valid, inst_type 1",
       [](KRTinstrument& i) {
         i = valid_instrument(kInstrumentDiffraction);
         i.inst_type = 1;
       },
       {F(kTypeDisagrees)}},
      {"neither valid, inst_type 1", [](KRTinstrument& i) { KRFclear_valid(i.ci); }, {F(kOneKind)}},
      {"neither valid, inst_type 0",
       [](KRTinstrument& i) {
         // With di not valid from the start, clearing ci leaves no valid kind. Its contents stay
         // in place; the kind tests go by the flag.
         KRFclear_valid(i.ci);
         i.inst_type = 0;
       },
       {F(kOneKind), F(kTypeDisagrees)}},
      {"an aperture list holding an invalid aperture is not checked",
       [](KRTinstrument& i) { i.apertures.allocate({2}); },
       {}},
      {"the default object: the spectra and both kind tests",
       [](KRTinstrument& i) { i = KRTinstrument{}; },
       {E(kLookupInvalid), F(kOneKind), F(kTypeDisagrees)}},
  };
  for (const Case& c : cases) {
    KRTinstrument i = valid_instrument(kInstrumentChopper);
    c.change(i);
    // Taken after the change and before the check, so the comparisons below are with the state the
    // case set up and not with the valid instrument it began from.
    const KRTinstrument before = i;
    KRTstatus s;
    KRFcheck(i, s);
    // Several rows expect nothing right after a row that expects messages, so printed() must hand
    // over just what was written since its last call. A row that skipped this call would pass its
    // output on to the next.
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(KRFvalid(i), before.base.valid) << c.what << ": the check changes no flag";
    EXPECT_EQ(i.inst_type, before.inst_type) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Create

struct Parts {
  // The defaults make up a chopper instrument that create accepts, and a case then spoils what it
  // is about. The name differs from both "KESTREL", which the target instrument holds beforehand,
  // and "name", which a default object has, so the name alone tells a created instrument from a
  // leftover or a reset one.
  Text256 name = "BRACKEN";
  KRTsource source = valid(KRTsource{});
  KRTmoderator moderator = valid(KRTmoderator{});
  KRTchopper_instrument ci = valid(KRTchopper_instrument{});
  KRTdiffraction_instrument di = valid(KRTdiffraction_instrument{});
  // Two apertures, so that a case can spoil the second and show that the validity test goes beyond
  // the head of the list.
  std::vector<KRTaperture> apertures{valid(KRTaperture{}), valid(KRTaperture{})};
  std::vector<KRTattenuator> attenuators{test::valid_attenuator()};
  KRTspectra spectra = test::consistent_spectra();
  KRTdetector detector = test::numbered_detector({11, 12, 13});
  // Which kinds are handed over is separate from whether they are valid: ci and di both start
  // valid. That lets a case express neither or both without an invalid part adding its own
  // message.
  bool give_ci = true, give_di = false;
};

/// The instrument created from every part, the kinds as the parts say.
void create_from(KRTinstrument& i, const Parts& p, KRTstatus& status) {
  // inst_type is left out on purpose of the fields given: create derives it from the kind it
  // receives, which is what the cases verify.
  Given<KRTinstrument> given;
  given.with(&KRTinstrument::name, p.name)
      .with(&KRTinstrument::source, p.source)
      .with(&KRTinstrument::moderator, p.moderator)
      .with(&KRTinstrument::apertures, p.apertures)
      .with(&KRTinstrument::attenuators, p.attenuators)
      .with(&KRTinstrument::spectra, p.spectra)
      .with(&KRTinstrument::detector, p.detector);
  if (p.give_ci) given.with(&KRTinstrument::ci, p.ci);
  if (p.give_di) given.with(&KRTinstrument::di, p.di);
  KRFcreate_fields(i, given, status);
}

// Create is all or nothing. It resets the target first, then tests the parts, then the number of
// kinds, and installs the parts only if nothing was refused. The cases start from a target that is
// already valid, so old contents surviving a refusal would show.
TEST_F(Instrument, CreateInstallsTheKindGivenOrNothing) {
  struct Case {
    const char* what;
    std::function<void(Parts&)> change;
    Lines lines;
    // Rows that expect a message leave it out, which makes it 0; the loop does not read it for
    // them.
    std::int32_t inst_type;  // of a created instrument
  };
  const Case cases[] = {
      {"a chopper instrument", [](Parts&) {}, {}, 1},
      {"a diffraction instrument",
       [](Parts& p) {
         p.give_ci = false;
         p.give_di = true;
       },
       {},
       0},
      {"neither kind",
       [](Parts& p) { p.give_ci = false; },
       {E("either KRTdiffraction_instrument or KRTchopper_instrument objects MUST be present (KRFcreate_instrument)")}},
      {"both kinds",
       [](Parts& p) { p.give_di = true; },
       {E("both KRTdiffraction_instrument and KRTchopper_instrument cannot be present (KRFcreate_instrument)")}},
      {"both kinds and an invalid source: only the part's message",
       [](Parts& p) {
         // Two refusals are possible here, for the source and for the second kind. Only the
         // source's is expected, so the part tests must end the create before the kinds are
         // counted.
         p.give_di = true;
         KRFclear_valid(p.source);
       },
       {E(nested("KRTsource"))}},
      {"every part invalid, each its message",
       [](Parts& p) {
         // Six parts are spoiled and six messages expected: the part tests carry on after a
         // failure. One bad aperture out of two gives a single message for the list, and the
         // emptied attenuator list is refused although it holds no invalid entry.
         KRFclear_valid(p.source);
         KRFclear_valid(p.moderator);
         p.apertures[1] = KRTaperture{};
         p.attenuators.clear();
         KRFclear_valid(p.spectra);
         KRFclear_valid(p.detector);
       },
       {E(nested("KRTsource")), E(nested("KRTmoderator")), E(nested("KRTaperture")), E(nested("KRTattenuator")),
        E(nested("KRTspectra")), E(nested("KRTdetector"))}},
      {"an empty aperture list", [](Parts& p) { p.apertures.clear(); }, {E(nested("KRTaperture"))}},
      {"an invalid chopper instrument", [](Parts& p) { KRFclear_valid(p.ci); }, {E(nested("KRTchopper_instrument"))}},
      {"an invalid diffraction instrument",
       [](Parts& p) {
         p.give_ci = false;
         p.give_di = true;
         KRFclear_valid(p.di);
       },
       {E(nested("KRTdiffraction_instrument"))}},
  };
  for (const Case& c : cases) {
    Parts p;
    // The energy 60 differs from the 45 that valid_instrument puts into the target, so finding 60
    // afterwards proves that the monochromator came from the parts.
    KRFmark_valid(p.ci.monochromator);
    p.ci.monochromator.energy = 60;
    // Has to come before the case's change: a change may empty the list, and apertures[0] would
    // then not exist.
    p.apertures[0].name = "first";
    c.change(p);
    KRTinstrument i = valid_instrument(kInstrumentChopper);  // reset by the create in every case
    KRTstatus s;
    create_from(i, p, s);
    EXPECT_EQ(printed(), c.lines) << c.what;
    // An expected message is what marks a case as refused. The checks in this branch look for
    // default values, not for those of the valid instrument the target was before the call.
    if (!c.lines.empty()) {
      // Nothing installed: the default object, invalid, whatever kind was given.
      EXPECT_FALSE(KRFvalid(i)) << c.what;
      EXPECT_FALSE(KRFvalid(i.ci) || KRFvalid(i.di)) << c.what;
      EXPECT_EQ(i.inst_type, kInstrumentUndecided) << c.what;
      EXPECT_EQ(i.name, "name") << c.what;
      EXPECT_FALSE(i.apertures.allocated()) << c.what;
      continue;
    }
    EXPECT_TRUE(KRFvalid(i)) << c.what;
    EXPECT_EQ(i.inst_type, c.inst_type) << c.what;
    // Together with the next line this shows exactly one valid kind: inst_type 1 goes with ci
    // alone and 0 with di alone. The target's former ci must therefore be gone after a diffraction
    // create.
    EXPECT_EQ(KRFvalid(i.ci), c.inst_type == 1) << c.what;
    EXPECT_EQ(KRFvalid(i.di), c.inst_type == 0) << c.what;
    EXPECT_EQ(i.name, "BRACKEN") << c.what;
    // ASSERT because the next line indexes the list. A wrong size ends the whole test here, with
    // the remaining cases not run.
    ASSERT_EQ(i.apertures.size(), 2) << c.what;
    EXPECT_EQ(i.apertures.flat()[0].name, "first") << c.what;
    EXPECT_EQ(i.attenuators.size(), 1) << c.what;
    EXPECT_EQ(ints_of(i.detector.det_no), (Ints{11, 12, 13})) << c.what;
    EXPECT_EQ(ints_of(i.spectra.spec_no), (Ints{2, 3})) << c.what;
    // Different addresses mean that the instrument has its own arrays, so later changes to the
    // caller's table do not reach it.
    EXPECT_NE(i.spectra.spec_no.data(), p.spectra.spec_no.data()) << c.what << ": the instrument holds copies";
    if (c.inst_type == 1) {
      EXPECT_EQ(i.ci.monochromator.energy, 60) << c.what;
    }
  }
}

TEST_F(Instrument, CreateStopsOnAnEarlierErrorAndTakesItsOwnParts) {
  Parts p;
  KRTinstrument i = valid_instrument(kInstrumentChopper);
  // A status that already holds an error. The create below has to add no message of its own, yet
  // still reset the target: the name falls back from "KESTREL" to "name" and the valid flag is
  // cleared.
  KRTstatus earlier = test::failed_status();
  create_from(i, p, earlier);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(KRFvalid(i));
  EXPECT_EQ(i.name, "name");

  // The parts may be the instrument's own, which its reset lets go.
  KRTinstrument own = valid_instrument(kInstrumentChopper);
  own.apertures.allocate({1});
  KRFmark_valid(own.apertures.flat()[0]);
  // A value to follow through the create: it survives only if the list is copied before the reset
  // frees it.
  own.apertures.flat()[0].width = 0.25;
  own.attenuators.allocate({1});
  own.attenuators.flat()[0] = test::valid_attenuator();
  // Each argument refers to storage inside own, and the two spans point straight into its lists.
  // Create has to take its copies before resetting own; in the other order it would read default
  // values or freed elements, and the name would come back as "name".
  KRFcreate_fields(own,
                   Given<KRTinstrument>()
                       .with(&KRTinstrument::name, own.name)
                       .with(&KRTinstrument::source, own.source)
                       .with(&KRTinstrument::moderator, own.moderator)
                       .with(&KRTinstrument::ci, own.ci)
                       .with(&KRTinstrument::apertures, std::span<const KRTaperture>(own.apertures.flat()))
                       .with(&KRTinstrument::attenuators, std::span<const KRTattenuator>(own.attenuators.flat()))
                       .with(&KRTinstrument::spectra, own.spectra)
                       .with(&KRTinstrument::detector, own.detector),
                   status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(own));
  EXPECT_EQ(own.name, "KESTREL");
  EXPECT_EQ(own.moderator.distance, 12);
  EXPECT_EQ(own.ci.monochromator.energy, 45);
  ASSERT_EQ(own.apertures.size(), 1);
  EXPECT_EQ(own.apertures.flat()[0].width, 0.25);
  EXPECT_EQ(ints_of(own.spectra.det_no), (Ints{1, 2, 3}));
  EXPECT_EQ(ints_of(own.detector.det_no), (Ints{11, 12, 13}));
}

// ---------------------------------------------------------------------------------------------
// Set, get, copy and destroy

TEST_F(Instrument, SetInstallsTheGivenParts) {
  // A case calls set itself, as the rows differ in the fields given, in the reference and in how
  // the target is prepared. expect then looks at the result, including what a refused set must
  // leave alone.
  struct Case {
    const char* what;
    std::function<void(KRTinstrument&, KRTstatus&)> set;
    Lines lines;
    std::function<void(const KRTinstrument&)> expect;
  };
  // The lambdas below capture these four objects by reference, so they have to outlive the loop
  // that runs the cases.
  const KRTinstrument diffraction = valid_instrument(kInstrumentDiffraction);
  const KRTdiffraction_instrument di = valid(KRTdiffraction_instrument{});
  const KRTchopper_instrument invalid_ci{};
  const KRTinstrument invalid_reference{};
  const Case cases[] = {
      {"di given to a chopper instrument: inst_type 0 and both kinds valid",
       [&](KRTinstrument& i, KRTstatus& s) { KRFset_fields(i, s, Given<KRTinstrument>().with(&KRTinstrument::di, di)); },
       {F(kOneKind)},
       [](const KRTinstrument& i) {
         // Installing di moves inst_type to 0 but does not clear ci, so both kinds end up valid.
         // The check that follows the set then reports the kind test alone, as in the check's own
         // case for both kinds and inst_type 0.
         EXPECT_EQ(i.inst_type, 0);
         EXPECT_TRUE(KRFvalid(i.ci) && KRFvalid(i.di));
       }},
      {"an invalid ci is passed over",
       [&](KRTinstrument& i, KRTstatus& s) {
         KRFset_fields(i, s, Given<KRTinstrument>().with(&KRTinstrument::ci, invalid_ci));
       },
       {},
       [](const KRTinstrument& i) {
         EXPECT_TRUE(KRFvalid(i.ci));
         // A default chopper instrument has energy 0, so 45 shows that the invalid ci was skipped
         // and not copied.
         EXPECT_EQ(i.ci.monochromator.energy, 45);
       }},
      {"a valid reference and a name",
       [&](KRTinstrument& i, KRTstatus& s) {
         // Makes the target invalid, which is allowed when a valid reference is supplied. It also
         // drops the valid ci, so that the reference's di ends up as the single valid kind and the
         // check stays silent.
         i = KRTinstrument{};
         KRFset_fields(i, s, Given<KRTinstrument>().with(&KRTinstrument::name, Text256("GORSE")), &diffraction);
       },
       {},
       [](const KRTinstrument& i) {
         EXPECT_TRUE(KRFvalid(i));
         // The given name wins over the reference's "KESTREL"; the parts not given, such as the
         // moderator at 12, come from the reference.
         EXPECT_EQ(i.name, "GORSE");
         EXPECT_EQ(i.inst_type, 0);
         EXPECT_TRUE(KRFvalid(i.di));
         EXPECT_FALSE(KRFvalid(i.ci));
         EXPECT_EQ(i.moderator.distance, 12);
         EXPECT_EQ(ints_of(i.detector.det_no), (Ints{11, 12, 13}));
       }},
      {"an invalid reference",
       [&](KRTinstrument& i, KRTstatus& s) {
         i.name = "kept";
         KRFset_fields(i, s, {}, &invalid_reference);
       },
       {E("Reference object MUST be initialised (KRFset_instrument)")},
       [](const KRTinstrument& i) { EXPECT_EQ(i.name, "kept"); }},
      {"no reference on an invalid instrument",
       [&](KRTinstrument& i, KRTstatus& s) {
         // Without a reference the target itself must be valid. The refusal comes before the name
         // is written, so "KESTREL" stays.
         KRFclear_valid(i);
         KRFset_fields(i, s, Given<KRTinstrument>().with(&KRTinstrument::name, Text256("not set")));
       },
       {E("Set can only be called on an initialised object (KRFset_instrument)")},
       [](const KRTinstrument& i) { EXPECT_EQ(i.name, "KESTREL"); }},
      {"inst_type is not given",
       [&](KRTinstrument& i, KRTstatus& s) {
         KRFset_fields(i, s, Given<KRTinstrument>().with(&KRTinstrument::inst_type, std::int32_t{0}));
       },
       {E("inst_type follows the kind of instrument given and cannot be set itself (KRFset_instrument)")},
       [](const KRTinstrument& i) { EXPECT_EQ(i.inst_type, 1); }},
      {"its own aperture list given beside a reference",
       [&](KRTinstrument& i, KRTstatus& s) {
         // The span given below looks into this very list, while the reference, which has no
         // apertures, is applied to the same instrument. The three apertures must come through
         // that. Unlike the earlier reference case the target keeps its valid ci, so the
         // reference's di makes two valid kinds and the kind message is expected.
         i.apertures.allocate({3});
         for (KRTaperture& a : i.apertures.flat()) KRFmark_valid(a);
         i.apertures.flat()[2].radius = 0.5;
         KRFset_fields(
             i, s, Given<KRTinstrument>().with(&KRTinstrument::apertures, std::span<const KRTaperture>(i.apertures.flat())),
             &diffraction);
       },
       {F(kOneKind)},
       [](const KRTinstrument& i) {
         ASSERT_EQ(i.apertures.size(), 3);
         EXPECT_EQ(i.apertures.flat()[2].radius, 0.5);
         EXPECT_TRUE(KRFvalid(i.di));
       }},
      {"its own detector given",
       [&](KRTinstrument& i, KRTstatus& s) {
         // The source and the destination are the same object here. Releasing the old detector
         // before copying the given one would lose the numbers 11, 12 and 13.
         KRFset_fields(i, s, Given<KRTinstrument>().with(&KRTinstrument::detector, i.detector));
       },
       {},
       [](const KRTinstrument& i) { EXPECT_EQ(ints_of(i.detector.det_no), (Ints{11, 12, 13})); }},
  };
  for (const Case& c : cases) {
    KRTinstrument i = valid_instrument(kInstrumentChopper);
    KRTstatus s;
    c.set(i, s);
    EXPECT_EQ(printed(), c.lines) << c.what;
    c.expect(i);
  }
}

TEST_F(Instrument, GetCopyAndDestroy) {
  KRTinstrument i = valid_instrument(kInstrumentChopper);
  i.apertures.allocate({2});
  for (KRTaperture& a : i.apertures.flat()) KRFmark_valid(a);
  i.apertures.flat()[1].height = 2;

  KRTinstrument whole;
  // No kind uses 7, so reading 1 afterwards proves that the get wrote it.
  std::int32_t inst_type = 7;
  Text256 name;
  KRTchopper_instrument ci;
  PlainArray<KRTaperture, 1> apertures;
  // Deliberately the wrong size: the get has to replace the five elements with the instrument's
  // two, not fill the front of the list.
  apertures.allocate({5});
  KRFget_fields(i, status,
                    Wanted<KRTinstrument>()
                        .with(&KRTinstrument::inst_type, &inst_type)
                        .with(&KRTinstrument::name, &name)
                        .with(&KRTinstrument::ci, &ci)
                        .with(&KRTinstrument::apertures, &apertures)
                        .whole(&whole));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(inst_type, 1);
  EXPECT_EQ(name, "KESTREL");
  EXPECT_TRUE(KRFvalid(ci));
  EXPECT_EQ(ci.monochromator.energy, 45);
  ASSERT_EQ(apertures.size(), 2);
  EXPECT_EQ(apertures.flat()[1].height, 2);
  EXPECT_TRUE(KRFvalid(whole));
  EXPECT_EQ(whole.inst_type, 1);
  EXPECT_TRUE(KRFequal_spectra_instrument(whole, i));
  EXPECT_TRUE(KRFcommensurate_instrument(whole, i));
  EXPECT_EQ(whole.apertures.size(), 2);

  // A copy of an invalid instrument passes on its base part alone.
  KRTinstrument target = valid_instrument(kInstrumentDiffraction);
  KRTinstrument invalid;
  // Gives the base part something recognisable. After the copy the target has this entry name and
  // is no longer valid, while its di is untouched.
  invalid.base.entry_name = "from";
  KRFcopy(invalid, target, status);
  EXPECT_FALSE(KRFvalid(target));
  EXPECT_EQ(target.base.entry_name, "from");
  EXPECT_TRUE(KRFvalid(target.di));

  // Destroy reaches the nested parts as well: their flags are cleared and their arrays released
  // along with the instrument's own.
  KRFdestroy(whole, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(KRFvalid(whole) || KRFvalid(whole.source) || KRFvalid(whole.moderator) || KRFvalid(whole.ci) ||
               KRFvalid(whole.spectra) || KRFvalid(whole.detector));
  EXPECT_FALSE(whole.apertures.allocated());
  EXPECT_FALSE(whole.detector.det_no.associated());
  EXPECT_FALSE(whole.spectra.spec_no.associated());
  EXPECT_EQ(whole.inst_type, 1) << "destroy leaves the kind's number";
}

// ---------------------------------------------------------------------------------------------
// Energy questions and comparisons

TEST_F(Instrument, EnergyModeL1AndIncidentEnergy) {
  struct Case {
    const char* what;
    KRTinstrument instrument;
    std::int32_t emode;
    double ei;  // NaN: NaN expected
  };
  // Both special instruments start as choppers. Clearing ci leaves no kind to answer; marking di
  // valid as well leaves two, and the diffraction answer is then expected to win.
  KRTinstrument neither = valid_instrument(kInstrumentChopper);
  KRFclear_valid(neither.ci);
  KRTinstrument both = valid_instrument(kInstrumentChopper);
  KRFmark_valid(both.di);
  const Case cases[] = {
      {"chopper", valid_instrument(kInstrumentChopper), 1, 45},
      {"diffraction", valid_instrument(kInstrumentDiffraction), 0, test::kNaN},
      {"neither: as before", neither, -5, -6},
      {"both: the diffraction answer", both, 0, test::kNaN},
  };
  for (const Case& c : cases) {
    // -5 and -6 are values no answer gives, so the "neither" case can show that the energy mode
    // and the incident energy were left as they were.
    std::int32_t emode = -5;
    double L1 = 0, ei = -6;
    KRFgetei_instrument(c.instrument, status, emode, &L1, &ei);
    EXPECT_EQ(emode, c.emode) << c.what;
    // Expected for the "neither" case too: the length is the moderator's distance and does not
    // depend on the kind.
    EXPECT_EQ(L1, 12) << c.what;
    // NaN compares unequal to itself, so EXPECT_EQ could not confirm it.
    if (std::isnan(c.ei)) {
      EXPECT_TRUE(std::isnan(ei)) << c.what;
    } else {
      EXPECT_EQ(ei, c.ei) << c.what;
    }
    // Without the optional outputs only the energy mode is written.
    emode = -5;
    KRFgetei_instrument(c.instrument, status, emode);
    EXPECT_EQ(emode, c.emode) << c.what;
  }
  double distance = 0;
  KRFget_moderator_distance_instrument(valid_instrument(kInstrumentDiffraction), distance, status);
  EXPECT_EQ(distance, 12);

  // The incident energy is set in place through the chopper instrument's monochromator.
  KRTinstrument i = valid_instrument(kInstrumentChopper);
  i.ci.monochromator.energy = 80;
  std::int32_t emode = 0;
  double ei = 0;
  KRFgetei_chopper_instrument(i.ci, status, emode, &ei);
  EXPECT_EQ(ei, 80);
  // The chopper instrument passed here is not valid, yet the call still answers: it overwrites the
  // 80 from the previous call with 0.
  KRFgetei_chopper_instrument(KRTchopper_instrument{}, status, emode, &ei);
  EXPECT_EQ(ei, 0) << "the default monochromator's energy";
  emode = 3;
  KRFgetei_diffraction_instrument(KRTdiffraction_instrument{}, status, emode);
  EXPECT_EQ(emode, 0);
  // The names bind by position, so their order has to follow that of the fields, and their number
  // has to match or the line does not compile. The addresses compared below show that the fields
  // are handed out in place and not copied.
  const auto& [inst_type, name, source, moderator, ci, di, apertures, attenuators, spectra, detector] =
      KRFget_ptr_fields(i);
  EXPECT_EQ(&spectra, &i.spectra);
  EXPECT_EQ(&detector, &i.detector);
  EXPECT_EQ(&ci, &i.ci);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Instrument, CommensurateComparesDetectorNumbersEqualSpectraDetectorRows) {
  const KRTinstrument a = valid_instrument(kInstrumentChopper);
  KRTinstrument b;
  KRFcopy(a, b, status);
  EXPECT_TRUE(KRFcommensurate_instrument(a, b));
  EXPECT_TRUE(KRFequal_spectra_instrument(a, b));
  // Row 2 feeds spectrum 3: its detector number changed in the copy's own detector.
  ASSERT_NE(b.detector.det_no.data(), a.detector.det_no.data());
  // Spectrum 2 takes detector row 1, and spectrum 3 takes rows 2 and 3. Element 1 is row 2, whose
  // number goes from 12 to 99. The rows feeding the spectra are the same as before, so the spectra
  // still compare equal, but the detector numbers behind them no longer do.
  b.detector.det_no.flat()[1] = 99;
  EXPECT_FALSE(KRFcommensurate_instrument(a, b));
  EXPECT_TRUE(KRFequal_spectra_instrument(a, b));
  // A spectra table of another spectrum: neither.
  KRTinstrument c = valid_instrument(kInstrumentChopper);
  // The spectrum numbers become 1 and 3. The lookup's first entry changes with them, from 0 to
  // position 1, so that number 1 can be found in the table.
  c.spectra.spec_no.flat()[0] = 1;
  c.spectra.spec_lookup.flat()[0] = 1;
  EXPECT_FALSE(KRFequal_spectra_instrument(a, c));
  EXPECT_FALSE(KRFcommensurate_instrument(c, b) && KRFcommensurate_instrument(a, c));
}

// ---------------------------------------------------------------------------------------------
// The kinds' population, and reads that leave no file open

class InstrumentFiles : public Instrument {
 protected:
  [[nodiscard]] std::string path(const std::string& leaf) const { return folder_.path(leaf); }
  test::ScratchFolder folder_{"instrument"};
};

// The files differ in energy, 12.5 against 25, so the energy read back tells which one was opened.
// "fermi_chopper" is the entry read when the row's object name is "undefined"; "mono" has to be
// asked for by name.
TEST_F(InstrumentFiles, ChopperInstrumentMonochromatorFromTheDataSource) {
  KRTfermi_chopper chopper = valid(KRTfermi_chopper{});
  chopper.energy = 12.5;
  chopper.name = "default";
  test::write_object_file(path("default.nxs"), chopper, "fermi_chopper");
  chopper.energy = 25;
  chopper.name = "named";
  test::write_object_file(path("named.nxs"), chopper, "mono");
  struct Case {
    const char* what;
    std::vector<test::SourceRow> rows;
    Lines lines;
    double energy;  // of the monochromator afterwards
  };
  // data_source_of keeps the blanks round "undefined" as they are, so the populate itself has to
  // see past them. In the last two rows nothing can be read and the monochromator must keep its
  // earlier energy.
  const Case cases[] = {
      {"undefined", {{path("default.nxs"), "fermi_chopper", "undefined"}}, {}, 12.5},
      {"undefined with blanks", {{path("default.nxs"), "fermi_chopper", "  undefined  "}}, {}, 12.5},
      {"named", {{path("named.nxs"), "fermi_chopper", "mono"}}, {}, 25},
      {"no fermi_chopper item",
       {{path("named.nxs"), "moderator", "mono"}},
       {E(" fermi_chopper must be specified in data_source object(KRFpopulate_chopper_instrument)")},
       -1},
      {"no such file",
       {{path("absent.nxs"), "fermi_chopper", "undefined"}},
       test::open_missing(path("absent.nxs"), path("absent.nxs")),
       -1},
  };
  for (const Case& c : cases) {
    KRTchopper_instrument ci;
    // Neither file nor the default object has -1, so finding it afterwards means that the
    // monochromator was not touched.
    ci.monochromator.energy = -1;
    KRTstatus s;
    KRFpopulate_chopper_instrument(ci, test::data_source_of(c.rows), s);
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_TRUE(KRFvalid(ci)) << c.what << ": valid from the start, whatever the file";
    EXPECT_EQ(ci.monochromator.energy, c.energy) << c.what;
    EXPECT_EQ(file_table_open_count(), 0u) << c.what;
  }
  // This kind needs nothing from the data source: an empty one gives a valid object and no
  // message.
  KRTdiffraction_instrument di;
  KRFpopulate_diffraction_instrument(di, KRTdata_source{}, status);
  EXPECT_TRUE(KRFvalid(di));
  EXPECT_EQ(printed(), Lines{});
}

// One file holds an object of each class. They are read through the data source and directly by
// file name, with an error already in the status, with a new status, and from a file that does not
// exist. In each round the count of open files has to return to zero.
TEST_F(InstrumentFiles, ReadsOfTheThreeClassesCloseWhatTheyOpenAndReadNothingUnopened) {
  const std::string file = path("three.nxs");
  {
    KRTfileio f;
    KRFfile_open(f, file, kFileCreate, status);
    Text256 entry;
    KRTinstrument i = valid_instrument(kInstrumentChopper);
    i.name = "stored";
    KRFfile_write(i, f, entry, status);
    KRTchopper_instrument ci = i.ci;
    entry = "";
    KRFfile_write(ci, f, entry, status);
    KRTdiffraction_instrument di = valid(KRTdiffraction_instrument{});
    // Reset before the next write, so that whatever the previous one left in the variable is not
    // passed on as this object's entry name.
    entry = "";
    KRFfile_write(di, f, entry, status);
    KRFfile_close(f, status);
    // ASSERT because the reads below depend on this file; its message shows what the library
    // printed.
    ASSERT_FALSE(failed(status)) << standin::take_output();
  }
  KRTdata_source source = test::data_source_of({{file, "instrument", "undefined"},
                                                      {file, "chopper_instrument", "undefined"},
                                                      {file, "diffraction_instrument", "undefined"}});
  // Each class read with its own copy of the status.
  const auto read_all = [&](const KRTstatus& s, bool from_source, const std::string& name) {
    KRTinstrument i;
    KRTchopper_instrument ci;
    KRTdiffraction_instrument di;
    // With one shared status, an error from the first read would carry over to the other two, and
    // the missing file could not be shown to give its message once per class.
    KRTstatus si = s, sc = s, sd = s;
    if (from_source) {
      KRFpopulate_file(i, source, si);
      KRFpopulate_file(ci, source, sc);
      KRFpopulate_file(di, source, sd);
    } else {
      KRFread_nexus(i, name, si);
      KRFread_nexus(ci, name, sc);
      KRFread_nexus(di, name, sd);
    }
    // EXPECT and not ASSERT: ASSERT returns without a value, which a lambda that returns the three
    // objects cannot do.
    EXPECT_EQ(file_table_open_count(), 0u);
    return std::tuple(i, ci, di);
  };
  for (const bool from_source : {true, false}) {
    // An error already in the status: each file is read and closed all the same.
    const auto [i, ci, di] = read_all(test::failed_status(), from_source, file);
    if (from_source) {
      // The data source answers no lookup while the status holds an error: the populate warnings.
      EXPECT_EQ(printed(), (Lines{test::W("KRTinstrument file not defined in data_source (KRFpopulate_file_instrument)"),
                                  test::W("KRTchopper_instrument file not defined in data_source "
                                          "(KRFpopulate_file_chopper_instrument)"),
                                  test::W("KRTdiffraction_instrument file not defined in data_source "
                                          "(KRFpopulate_file_diffraction_instrument)")}));
      // Nothing was read on this path, so the value checks below apply to the direct reads alone.
      continue;
    }
    EXPECT_EQ(printed(), Lines{});
    // The direct read does its work although the status came in with an error, unlike the data
    // source path above.
    EXPECT_EQ(i.name, "stored");
    EXPECT_TRUE(KRFvalid(i) && KRFvalid(ci) && KRFvalid(di));
    EXPECT_EQ(ci.monochromator.energy, 45);
    EXPECT_EQ(ints_of(i.detector.det_no), (Ints{11, 12, 13}));
  }
  {
    const auto [i, ci, di] = read_all(KRTstatus{}, true, file);
    EXPECT_EQ(printed(), Lines{});
    EXPECT_EQ(i.name, "stored");
    EXPECT_TRUE(KRFvalid(i) && KRFvalid(ci) && KRFvalid(di));
  }
  // A file that does not open: its one message, nothing read and no close attempted.
  const std::string absent = path("absent.nxs");
  const Lines open_error = test::open_missing(absent, absent);
  for (const bool from_source : {true, false}) {
    // read_all captures source by reference, so assigning to it here redirects the reads inside
    // the lambda to the missing file.
    if (from_source)
      source = test::data_source_of({{absent, "instrument", "undefined"},
                                     {absent, "chopper_instrument", "undefined"},
                                     {absent, "diffraction_instrument", "undefined"}});
    const auto [i, ci, di] = read_all(KRTstatus{}, from_source, absent);
    // Three classes each try to open the file, so the open error is expected three times in a row
    // and nothing else. A read or a close attempted after a failed open would add lines.
    Lines thrice;
    for (int k = 0; k < 3; ++k) thrice.insert(thrice.end(), open_error.begin(), open_error.end());
    EXPECT_EQ(printed(), thrice);
    EXPECT_EQ(i.name, "name");
    EXPECT_FALSE(KRFvalid(i) || KRFvalid(ci) || KRFvalid(di));
  }
}

}  // namespace
}  // namespace vx
