// Axes: the unit-code lookup of the create routines, set and get with their refusals, the unit and
// code comparisons, and the plot labels of one- and two-dimensional datasets.
#include <gtest/gtest.h>

#include <string>

#include "binding/class_template.hpp"
#include "datasets/axis.hpp"
#include "standin_fixture.hpp"
#include "support.hpp"

namespace vx {
namespace {

using test::E;
using test::F;
using test::lines_of;
using test::printed;
using test::texts_of;
using test::Texts;

class Axis : public testing::StandinTest {
 protected:
  KRTstatus status;

  /// A valid axis of the given fields, under its own entry name.
  static KRTaxis axis_of(const Texts& caption, const std::string& units, const std::string& code) {
    KRTaxis a;
    a.base.valid = true;
    a.base.entry_name = "own";
    a.caption.allocate({static_cast<Index>(caption.size())});
    for (std::size_t i = 0; i < caption.size(); ++i) a.caption(static_cast<Index>(i)) = caption[i];
    a.units = units;
    a.code = code;
    return a;
  }

  static void expect_fields(const KRTaxis& a, const Texts& caption, const std::string& units,
                            const std::string& code) {
    EXPECT_EQ(texts_of(a.caption), caption);
    EXPECT_EQ(a.units.trimmed(), units);
    EXPECT_EQ(a.code.trimmed(), code);
  }

  /// Fields of the default image (units with no text, no caption lines, blank code), valid or not.
  static void expect_default(const KRTaxis& a, bool valid) {
    EXPECT_FALSE(a.caption.allocated());
    EXPECT_TRUE(a.units.blank());
    EXPECT_TRUE(a.code.blank());
    EXPECT_EQ(a.base.entry_name, "unknown");
    EXPECT_EQ(a.base.initialised, kInitialisedMarker);
    EXPECT_EQ(a.base.valid, valid);
  }
};

struct CodeRow {
  const char* code;
  const char* caption;
  const char* units;
};

// Written out here rather than read from the library's table, so that a changed row shows.
const CodeRow kCodes[] = {
    {"$t", "time-of-flight", "Microsecond"},
    {"$v", "neutron speed", "m/s"},
    {"$tau", "neutron inverse speed", "s/m"},
    {"$lam", "wavelength", "Angstrom"},
    {"$k", "wavevector", "Angstrom^-1"},
    {"$e", "Energy", "meV"},
    {"$d", "d-spacing", "Angstrom"},
    {"$v2", "final neutron speed", "m/s"},
    {"$tau2", "final neutron inverse speed", "s/m"},
    {"$lam2", "final wavelength", "Angstrom"},
    {"$k2", "final wavevector", "Angstrom^-1"},
    {"$e2", "final energy", "meV"},
    {"$v1", "final neutron speed", "m/s"},
    {"$tau1", "final neutron inverse speed", "s/m"},
    {"$lam1", "final wavelength", "Angstrom"},
    {"$k1", "final wavevector", "Angstrom^-1"},
    {"$e1", "incident energy", "meV"},
    {"$w", "energy transfer", "meV"},
    {"$wn", "energy transfer", "cm^-1"},
    {"$thz", "energy transfer", "THz"},
    {"$q", "momentum transfer", "Angstrom^-1"},
    {"$q+", "momentum transfer", "Angstrom^-1"},
    {"$q-", "momentum transfer", "Angstrom^-1"},
    {"$sq", "square of momentum transfer", "Angstrom^2"},
    {"$sq+", "square of momentum transfer", "Angstrom^2"},
    {"$sq-", "square of momentum transfer", "Angstrom^2"},
    {"$spno", "Spectrum Number", ""},
    {"$wkno", "Workspace Number", ""},
    {"$cts", "Counts", ""},
    {"$", "", ""},  // one blank caption line
};

TEST_F(Axis, CreateFromEveryCodeOfTheTable) {
  for (const CodeRow& row : kCodes) {
    SCOPED_TRACE(row.code);
    KRTaxis a = axis_of({"old", "lines"}, "old units", "$old");
    KRFcreate_code_axis(a, row.code, status);
    expect_fields(a, {row.caption}, row.units, row.code);
    EXPECT_TRUE(a.base.valid);
    EXPECT_EQ(a.base.entry_name, "unknown");  // reset to the default image first
  }
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Axis, CreateFromACodeWithTrailingBlanks) {
  KRTaxis a;
  KRFcreate_code_axis(a, "$e1   ", status);
  expect_fields(a, {"incident energy"}, "meV", "$e1");
  KRFcreate_code_axis(a, "$wkno  ", status);
  expect_fields(a, {"Workspace Number"}, "", "$wkno");
  EXPECT_FALSE(failed(status));
}

TEST_F(Axis, UnknownCodeIsFatalAndLeavesAValidDefaultAxis) {
  // Case counts, the whole trimmed code counts, and a leading blank is not trimmed.
  for (const char* code : {"$E", "$T", "$tau12", "$tau1x", "$spnox", " $t", "t", "", "$x"}) {
    SCOPED_TRACE(code);
    KRTstatus s;
    KRTaxis a = axis_of({"old"}, "old units", "$t");
    KRFcreate_code_axis(a, code, s);
    EXPECT_EQ(s.severity, kFatal);
    EXPECT_EQ(printed(), test::Lines{F("Invalid units code supplied(KRFcreate_code_axis)")});
    expect_default(a, true);
  }
}

TEST_F(Axis, CreateFromCodeAndUnitsKnowsOnlyTheQuantityCodes) {
  KRTaxis a;
  KRFcreate_code_units_axis(a, "$e", "eV", status);
  expect_fields(a, {"Energy"}, "eV", "$e");
  EXPECT_TRUE(a.base.valid);
  KRFcreate_code_units_axis(a, "$sq-", "", status);
  expect_fields(a, {"square of momentum transfer"}, "", "$sq-");
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  for (const char* code : {"$spno", "$wkno", "$cts", "$", "$E", "e"}) {
    SCOPED_TRACE(code);
    KRTstatus s;
    KRTaxis b = axis_of({"old"}, "old units", "$t");
    KRFcreate_code_units_axis(b, code, "meV", s);
    EXPECT_EQ(s.severity, kFatal);
    EXPECT_EQ(printed(),
              test::Lines{F("Invalid units code supplied, must have $ prefix(KRFcreate_code_units_axis)")});
    expect_default(b, false);
  }
}

TEST_F(Axis, CreateFromCaptionUnitsAndCode) {
  KRTaxis a = axis_of({"old", "caption", "lines"}, "old", "$t");
  a.base.entry_name = "old";
  const TextLines caption = lines_of({"scattering angle", "two theta"});
  KRFcreate_fields(a,
                   Given<KRTaxis>()
                       .with(&KRTaxis::caption, caption)
                       .with(&KRTaxis::units, "degrees")
                       .with(&KRTaxis::code, "$2thetaX"),
                   status);
  expect_fields(a, {"scattering angle", "two theta"}, "degrees", "$2the");  // first 5 characters of the code
  EXPECT_TRUE(a.base.valid);
  EXPECT_EQ(a.base.entry_name, "unknown");

  KRFcreate_fields(a,
                   Given<KRTaxis>()
                       .with(&KRTaxis::caption, lines_of({"angle"}))
                       .with(&KRTaxis::units, " ")
                       .with(&KRTaxis::code, "$"),
                   status);
  expect_fields(a, {"angle"}, "", "$");
  EXPECT_TRUE(a.base.valid);

  KRFcreate_fields(a,
                   Given<KRTaxis>()
                       .with(&KRTaxis::caption, lines_of({"angle"}))
                       .with(&KRTaxis::units, "rad")
                       .with(&KRTaxis::code, "$"),
                   status);
  expect_fields(a, {"angle"}, "rad", "$");

  // An unallocated caption leaves the new axis without caption lines.
  KRFcreate_fields(
      a, Given<KRTaxis>().with(&KRTaxis::caption, TextLines{}).with(&KRTaxis::units, "rad").with(&KRTaxis::code, "$"),
      status);
  EXPECT_FALSE(a.caption.allocated());
  EXPECT_TRUE(a.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Axis, SetReplacesOnlyTheFieldsGiven) {
  KRTaxis a = axis_of({"old"}, "meV", "$e");
  const std::string long_units(300, 'u');
  KRFset_fields(a, status, Given<KRTaxis>().with(&KRTaxis::units, long_units));
  expect_fields(a, {"old"}, std::string(256, 'u'), "$e");
  const TextLines two = lines_of({"first", "second"});
  KRFset_fields(a, status, Given<KRTaxis>().with(&KRTaxis::caption, two).with(&KRTaxis::code, "$w"));
  expect_fields(a, {"first", "second"}, std::string(256, 'u'), "$w");
  const TextLines none;
  KRFset_fields(a, status, Given<KRTaxis>().with(&KRTaxis::caption, none));
  EXPECT_FALSE(a.caption.allocated());
  EXPECT_EQ(a.base.entry_name, "own");
  EXPECT_TRUE(a.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Axis, SetFromAReferenceThenTheFieldsGiven) {
  const KRTaxis ref = axis_of({"time-of-flight"}, "Microsecond", "$t");
  KRTaxis a = axis_of({"x", "y", "z"}, "meV", "$e");
  a.base.valid = false;
  a.base.entry_name = "mine";
  KRFset_fields(a, status, Given<KRTaxis>().with(&KRTaxis::units, "ms"), &ref);
  expect_fields(a, {"time-of-flight"}, "ms", "$t");
  EXPECT_TRUE(a.base.valid);
  EXPECT_EQ(a.base.entry_name, "mine");  // the base part is not the reference's

  // The reference may be the axis itself: its fields are taken before they are replaced.
  const TextLines other = lines_of({"other"});
  KRFset_fields(a, status, Given<KRTaxis>().with(&KRTaxis::caption, other), &a);
  expect_fields(a, {"other"}, "ms", "$t");

  // A reference without caption lines takes the axis's away.
  KRTaxis bare = axis_of({}, "meV", "$e");
  bare.caption.release();
  KRFset_fields(a, status, {}, &bare);
  EXPECT_FALSE(a.caption.allocated());
  expect_fields(a, {}, "meV", "$e");
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Axis, SetRefusalsChangeNothing) {
  const TextLines caption = lines_of({"new"});
  const auto fields =
      Given<KRTaxis>().with(&KRTaxis::caption, caption).with(&KRTaxis::units, "new").with(&KRTaxis::code, "$new");
  struct Case {
    const char* name;
    bool axis_valid;
    bool with_reference;
    bool reference_valid;
    bool earlier_error;
    const char* message;  // empty: none
  } cases[] = {
      {"invalid axis", false, false, false, false, "Set can only be called on an initialised object (KRFset_axis)"},
      {"invalid reference", true, true, false, false, "Reference object MUST be initialised (KRFset_axis)"},
      {"earlier error", true, false, false, true, ""},
      {"earlier error with reference", false, true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus s = c.earlier_error ? test::failed_status() : KRTstatus{};
    KRTaxis a = axis_of({"old"}, "meV", "$e");
    a.base.valid = c.axis_valid;
    KRTaxis ref = axis_of({"ref"}, "ref", "$ref");
    ref.base.valid = c.reference_valid;
    KRFset_fields(a, s, fields, c.with_reference ? &ref : nullptr);
    EXPECT_TRUE(failed(s));
    EXPECT_EQ(printed(), *c.message ? test::Lines{E(c.message)} : test::Lines{});
    expect_fields(a, {"old"}, "meV", "$e");
    EXPECT_EQ(a.base.valid, c.axis_valid);
  }
}

TEST_F(Axis, GetHandsOutTheFieldsAskedFor) {
  const KRTaxis a = axis_of({"Energy", "transfer"}, "meV", "$w");
  TextLines caption = lines_of({"a", "b", "c", "d"});
  Text256 units = "xx";
  UnitCode code = "$xx";
  KRTaxis copy;
  KRFget_fields(a, status,
                Wanted<KRTaxis>()
                    .with(&KRTaxis::caption, &caption)
                    .with(&KRTaxis::units, &units)
                    .with(&KRTaxis::code, &code)
                    .whole(&copy));
  EXPECT_EQ(texts_of(caption), (Texts{"Energy", "transfer"}));
  EXPECT_EQ(units, "meV");
  EXPECT_EQ(code, "$w");
  expect_fields(copy, {"Energy", "transfer"}, "meV", "$w");
  EXPECT_TRUE(copy.base.valid);
  EXPECT_EQ(copy.base.entry_name, "own");

  // An axis without caption lines releases the caller's list.
  KRTaxis bare;
  KRFget_fields(bare, status, Wanted<KRTaxis>().with(&KRTaxis::caption, &caption).with(&KRTaxis::units, &units));
  EXPECT_FALSE(caption.allocated());
  EXPECT_TRUE(units.blank());
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Axis, CompareUnitsLooksAtCodeAndUnitsOnly) {
  struct Case {
    const char* name;
    KRTaxis a, b;
    bool same;
  } cases[] = {
      {"captions differ", axis_of({"Energy"}, "meV", "$e"), axis_of({"other", "two"}, "meV", "$e"), true},
      {"trailing blanks", axis_of({}, "meV  ", "$e "), axis_of({}, "meV", "$e"), true},
      {"units case", axis_of({}, "meV", "$e"), axis_of({}, "MEV", "$e"), false},
      {"code case", axis_of({}, "meV", "$e"), axis_of({}, "meV", "$E"), false},
      {"codes differ", axis_of({}, "meV", "$e"), axis_of({}, "meV", "$w"), false},
      {"leading blank", axis_of({}, " meV", "$e"), axis_of({}, "meV", "$e"), false},
      // Units that hold no text count as blank.
      {"default units and blanks", KRTaxis{}, axis_of({}, " ", ""), true},
      {"default units and text", KRTaxis{}, axis_of({}, "meV", ""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KRFcompare_units_axis(c.a, c.b), c.same);
    EXPECT_EQ(KRFcompare_units_axis(c.b, c.a), c.same);
  }
}

TEST_F(Axis, HasCodeComparesTheFirstFourCharacters) {
  struct Case {
    const char* axis_code;
    const char* code;
    bool has;
  } cases[] = {
      {"$t", "$t", true},      {"$t", "$t  ", true},     {"$t", "$T", false},      {"$tau1", "$tau", false},
      {"$tau1", "$tau1", false},  // a five-character code never matches
      {"$tau", "$tau1", true},    // only "$tau" of the argument takes part
      {"$t", "$tau", false},   {"$e", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.axis_code) + " has " + c.code);
    EXPECT_EQ(KRFhas_code_axis(axis_of({}, "", c.axis_code), c.code), c.has);
  }
}

struct Label1d {
  const char* name;
  KRTaxis x, s;
  bool dx;
  Texts want_x, want_s;
};

class Labels1d : public Axis {};

TEST_F(Labels1d, LabelsOfEveryForm) {
  const KRTaxis tof = axis_of({"time-of-flight"}, "Microsecond", "$t");
  const KRTaxis counts = axis_of({"Counts"}, "counts", "$cts");
  const KRTaxis blank_counts = axis_of({"Counts"}, " ", "$cts");
  KRTaxis no_caption = axis_of({}, "meV", "$e");
  no_caption.caption.release();
  const Label1d cases[] = {
      {"distribution", tof, counts, true, {"time-of-flight (Microsecond)"}, {"Counts (counts / Microsecond)"}},
      {"not a distribution", tof, counts, false, {"time-of-flight (Microsecond)"}, {"Counts (counts)"}},
      // Blank signal units: " / " and the x units, without parentheses.
      {"blank signal units", tof, blank_counts, true, {"time-of-flight (Microsecond)"}, {"Counts  / Microsecond"}},
      {"blank signal units, no distribution", tof, blank_counts, false, {"time-of-flight (Microsecond)"},
       {"Counts"}},
      // Units that hold no text label as blank ones.
      {"default units", KRTaxis{}, KRTaxis{}, false, {""}, {""}},
      {"blank x units", axis_of({"Spectrum Number"}, "", "$spno"), counts, true, {"Spectrum Number"},
       {"Counts (counts /)"}},
      {"two-line captions", axis_of({"flight", "time"}, "us", "$t"), axis_of({"neutron", "counts"}, "n", "$cts"),
       false, {"flight", "time (us)"}, {"neutron", "counts (n)"}},
      // An axis without caption lines labels as one blank line.
      {"no caption lines", no_caption, no_caption, true, {" (meV)"}, {" (meV / meV)"}},
  };
  for (const Label1d& c : cases) {
    SCOPED_TRACE(c.name);
    TextLines lx = lines_of({"junk", "junk", "junk"}), ls = lines_of({"junk", "junk", "junk"});
    KRFmake_label_1d_axis(c.x, c.s, c.dx, lx, ls, status);
    EXPECT_EQ(texts_of(lx), c.want_x);
    EXPECT_EQ(texts_of(ls), c.want_s);
  }
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Labels1d, LongLinesAreCutAt256Characters) {
  const std::string caption(250, 'c');
  TextLines lx, ls;
  KRFmake_label_1d_axis(axis_of({caption}, "Microsecond", "$t"), axis_of({caption}, "counts", "$cts"), true, lx, ls,
                        status);
  EXPECT_EQ(texts_of(lx), Texts{caption + " (Micr"});
  EXPECT_EQ(texts_of(ls), Texts{caption + " (coun"});
}

TEST_F(Axis, LabelsOfTwoDimensions) {
  const KRTaxis tof = axis_of({"time-of-flight"}, "Microsecond", "$t");
  const KRTaxis spectra = axis_of({"Spectrum Number"}, "", "$spno");
  const KRTaxis angle = axis_of({"scattering", "angle"}, "deg", "$");
  const KRTaxis counts = axis_of({"Counts"}, "counts", "$cts");
  const KRTaxis blank_counts = axis_of({"Counts"}, "", "$cts");
  const KRTaxis fresh;
  struct Case {
    const char* name;
    const KRTaxis &x, &y, &s;
    bool dx, dy;
    Texts want_x, want_y, want_s;
  } cases[] = {
      {"x distribution", tof, spectra, counts, true, false, {"time-of-flight (Microsecond)"}, {"Spectrum Number"},
       {"Counts (counts / Microsecond)"}},
      {"both distributions", tof, angle, counts, true, true, {"time-of-flight (Microsecond)"},
       {"scattering", "angle (deg)"}, {"Counts (counts / Microsecond / deg)"}},
      {"y distribution", tof, angle, counts, false, true, {"time-of-flight (Microsecond)"},
       {"scattering", "angle (deg)"}, {"Counts (counts / deg)"}},
      {"neither", tof, angle, counts, false, false, {"time-of-flight (Microsecond)"}, {"scattering", "angle (deg)"},
       {"Counts (counts)"}},
      {"blank signal units", tof, angle, blank_counts, true, true, {"time-of-flight (Microsecond)"},
       {"scattering", "angle (deg)"}, {"Counts  / Microsecond / deg"}},
      {"default axes", fresh, fresh, fresh, true, true, {""}, {""}, {"  / /"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLines lx = lines_of({"junk", "junk"}), ly, ls = lines_of({"junk", "junk", "junk"});
    KRFmake_label_2d_axis(c.x, c.y, c.s, c.dx, c.dy, lx, ly, ls, status);
    EXPECT_EQ(texts_of(lx), c.want_x);
    EXPECT_EQ(texts_of(ly), c.want_y);
    EXPECT_EQ(texts_of(ls), c.want_s);
  }
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace vx
