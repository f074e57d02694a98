// The generic set, get and create over plain fields: texts cut or blank-filled to their width,
// numbers and fixed arrays, lists of objects resized and copied element by element, nested objects
// through their own copy, and the create that tests nested objects or starts from the default.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "binding/field_args.hpp"
#include "console_lines.hpp"
#include "instrument/sample.hpp"
#include "instrument/user.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;

/// A record with a field of every plain kind, a nested object and a list of objects.
struct Probe {
  // The routine name in messages follows from this: the refused create below reports itself as
  // KRFcreate_probe.
  static constexpr std::string_view class_name = "KRTprobe";

  // Holds the valid flag and the entry name, which set, get and create treat apart from the plain
  // fields.
  KRTbase base;
  Text32 label = "label";
  double x = 0;
  std::int32_t n = 0;
  std::array<double, 3> v{};
  KRTlattice lattice;
  PlainArray<KRTuser, 1> users;

  // Ties each name to its member. The generic routines work from this list, so the record needs no
  // set, get or create of its own.
  static constexpr auto fields =
      field_list(field("base", &Probe::base), field("label", &Probe::label), field("x", &Probe::x),
                 field("n", &Probe::n), field("v", &Probe::v), field("lattice", &Probe::lattice),
                 field("users", &Probe::users));
};

/// A record without nested objects.
struct Flat {
  static constexpr std::string_view class_name = "KRTflat";

  KRTbase base;
  // A wider text than the label of Probe, so both widths pass through the generic code.
  Text256 name = "name";
  double x = 0;

  static constexpr auto fields = field_list(field("base", &Flat::base), field("name", &Flat::name), field("x", &Flat::x));
};

class FieldArgs : public testing::StandinTest {
 protected:
  static KRTuser user(std::string_view name) {
    KRTuser u;
    u.name = name;
    // Marked by hand, as no create routine runs here; the tests check that the flag travels with
    // the copied element.
    u.base.valid = true;
    return u;
  }
  static KRTlattice lattice(double a, bool valid) {
    KRTlattice l;
    l.a = a;
    l.base.valid = valid;
    return l;
  }
};

TEST_F(FieldArgs, SetCopiesPlainValuesListsAndNestedObjects) {
  Probe p;
  p.base.valid = true;
  const std::vector<KRTuser> users{user("ada"), user("bob")};
  const KRTlattice l = lattice(4.5, true);
  // Eight characters more than the label holds, to show the cut to 32.
  const std::string long_label(40, 'x');
  KRTstatus status;
  KRFset_fields(p, status,
                Given<Probe>()
                    .with(&Probe::label, Text32(long_label))
                    .with(&Probe::x, 2.5)
                    .with(&Probe::v, std::array<double, 3>{1, 2, 3})
                    .with(&Probe::lattice, l)
                    .with(&Probe::users, std::span<const KRTuser>(users)));
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(p.label.trimmed(), std::string(32, 'x')) << "a text is cut to its width";
  EXPECT_EQ(p.x, 2.5);
  EXPECT_EQ(p.n, 0) << "a field not given stays";
  EXPECT_EQ(p.v, (std::array<double, 3>{1, 2, 3}));
  EXPECT_TRUE(p.lattice.base.valid);
  EXPECT_EQ(p.lattice.a, 4.5);
  // Stops before the second element is read if the list came out shorter.
  ASSERT_EQ(p.users.size(), 2);
  EXPECT_EQ(p.users.flat()[1].name.trimmed(), "bob");
  EXPECT_TRUE(p.users.flat()[1].base.valid);

  // An invalid nested object passes on its base part only; a shorter list replaces the longer.
  KRTlattice stale = lattice(9, false);
  // Gives the base part a mark of its own: the name and the false flag must arrive, while the 9
  // must not replace the 4.5 set before.
  stale.base.entry_name = Text256("stale");
  KRFset_fields(p, status,
                Given<Probe>().with(&Probe::lattice, stale).with(&Probe::users, std::span<const KRTuser>(users).first(1)));
  EXPECT_FALSE(p.lattice.base.valid);
  EXPECT_EQ(p.lattice.a, 4.5);
  EXPECT_EQ(p.lattice.base.entry_name.trimmed(), "stale");
  EXPECT_EQ(p.users.size(), 1);
}

TEST_F(FieldArgs, GetCopiesOutPlainValuesListsAndNestedObjects) {
  Probe p;
  p.base.valid = true;
  p.label = "beam";
  p.n = 7;
  p.lattice = lattice(3, true);
  p.users.allocate({3});
  // The last of three is the one with a name, so a copy that stopped early would be noticed.
  p.users.flat()[2] = user("cy");
  Text32 label;
  std::int32_t n = 0;
  KRTlattice l;
  PlainArray<KRTuser, 1> users;
  // Starts with one element, so that the get has to resize it to three.
  users.allocate({1});
  Probe whole;
  KRTstatus status;
  KRFget_fields(p, status,
                Wanted<Probe>()
                    .with(&Probe::label, &label)
                    .with(&Probe::n, &n)
                    .with(&Probe::lattice, &l)
                    .with(&Probe::users, &users)
                    .whole(&whole));
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(label.trimmed(), "beam");
  EXPECT_EQ(n, 7);
  EXPECT_EQ(l.a, 3);
  ASSERT_EQ(users.size(), 3) << "the list is resized to the field's length";
  EXPECT_EQ(users.flat()[2].name.trimmed(), "cy");
  EXPECT_TRUE(whole.base.valid);
  EXPECT_EQ(whole.users.size(), 3);
}

TEST_F(FieldArgs, CreateTestsNestedObjectsOrStartsFromTheDefault) {
  Probe p;
  p.base.entry_name = Text256("kept");
  p.x = 1;
  const KRTlattice bad = lattice(2, false);
  KRTstatus status;
  // Empties the console, so that the comparison below sees the output of the create alone.
  printed();
  KRFcreate_fields(p, Given<Probe>().with(&Probe::lattice, bad).with(&Probe::n, 3), status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E("KRTlattice failure, all nested objects MUST be initialised (KRFcreate_probe)")});
  EXPECT_FALSE(p.base.valid);
  // The nested object is tested before anything is copied, so the 3 given along with the bad
  // lattice is not taken.
  EXPECT_EQ(p.n, 0);

  // A new status, because the first one keeps its failure and the check after the second create
  // would see it.
  KRTstatus fresh;
  const KRTlattice good = lattice(2, true);
  KRFcreate_fields(p, Given<Probe>().with(&Probe::lattice, good).with(&Probe::n, 3), fresh);
  EXPECT_FALSE(failed(fresh));
  EXPECT_TRUE(p.base.valid);
  EXPECT_EQ(p.n, 3);
  EXPECT_EQ(p.x, 1) << "a class with nested objects keeps what it is not given";
  EXPECT_EQ(p.base.entry_name.trimmed(), "kept");

  Flat f;
  // Both this name and the 5 below must be gone after the create, unlike the values kept in Probe:
  // x returns to 0 and the entry name to its default.
  f.base.entry_name = Text256("old");
  f.x = 5;
  KRFcreate_fields(f, Given<Flat>().with(&Flat::name, Text256("detector bank")), fresh);
  EXPECT_TRUE(f.base.valid);
  EXPECT_EQ(f.name.trimmed(), "detector bank");
  EXPECT_EQ(f.x, 0) << "a class without nested objects starts from its default";
  EXPECT_EQ(f.base.entry_name.trimmed(), "unknown");
}

}  // namespace
}  // namespace vx
