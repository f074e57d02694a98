// Group trees: adding and removing groups, the lookups, ancestors and descendants, and the guards
// against a full list, a count of places from MATLAB that reaches past the list, and cycles.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console_lines.hpp"
#include "files/groups.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;
using Ids = std::vector<std::int32_t>;

/// (name, parent name) pairs added in order.
using Adds = std::vector<std::pair<std::string, std::string>>;

// Builds small trees and checks the routines that add, remove, look up and walk groups. A tree is
// a flat list of 100 places with a count n of used ones; groups refer to each other by number, and
// parent 0 means the top. Tests build trees with tree() or family(), then edit list and n directly
// where they need a state that adding cannot produce, such as a cycle or a bad count. The
// ancestors() and descendants() helpers return just the part of the list that the routine filled.
// Reading printed() takes the lines away, so a message must be checked before the next call that
// may print.
class GroupTree : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::take_output();
  }

  /// A tree built by adding the groups in order; every add must pass.
  static KRTgroups tree(const Adds& adds) {
    // The order of the pairs matters: a parent has to be added before its children, or the add is
    // refused with "parent group does not exist".
    KRTgroups g;
    KRTstatus s;
    for (const auto& [name, parent] : adds) KRFadd_groups(g, name, parent, s);
    EXPECT_FALSE(failed(s)) << "building the tree";
    // Takes the output of the building, so a test's first printed() starts from nothing.
    standin::take_output();
    return g;
  }
  /// A, B under A, C at the top, D under B, E under A: ids 1 to 5.
  static KRTgroups family() { return tree({{"A", ""}, {"B", "A"}, {"C", ""}, {"D", "B"}, {"E", "A"}}); }

  // Looks at the first n places and includes removed ones, which show as -1. The count must not
  // exceed the list length, so this is not for trees with a bad n.
  static Ids ids_of(const KRTgroups& g) {
    Ids ids;
    for (std::int32_t i = 0; i < g.n; ++i) ids.push_back(g.list[static_cast<std::size_t>(i)].id);
    return ids;
  }
  static Ids parents_of(const KRTgroups& g) {
    Ids p;
    for (std::int32_t i = 0; i < g.n; ++i) p.push_back(g.list[static_cast<std::size_t>(i)].parent);
    return p;
  }
  // Compares the places beyond n too, so a stray write there is noticed. The loop runs over the
  // list's own length, which also makes it usable for trees whose n is out of range. The base
  // parts are not compared.
  static bool same_tree(const KRTgroups& a, const KRTgroups& b) {
    if (a.n != b.n) return false;
    for (std::size_t i = 0; i < a.list.size(); ++i)
      if (a.list[i].name != b.list[i].name || a.list[i].id != b.list[i].id || a.list[i].parent != b.list[i].parent)
        return false;
    return true;
  }
  static Ids ancestors(const KRTgroups& g, std::int32_t id, std::size_t room, KRTstatus& s) {
    Ids list(room, 0);
    // Starts negative so that a count the routine never set is turned into an empty result below,
    // instead of being cast to a huge size.
    std::int32_t count = -7;
    KRFancestors_groups(g, id, list, count, s);
    list.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
    return list;
  }
  // Works as ancestors() does: room is the length of the list offered, and the result is cut to
  // the count reported.
  static Ids descendants(const KRTgroups& g, std::int32_t id, std::size_t room, KRTstatus& s) {
    Ids list(room, 0);
    std::int32_t count = -7;
    KRFdescendants_groups(g, id, list, count, s);
    list.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
    return list;
  }

  KRTstatus status;
};

TEST_F(GroupTree, GroupsAreNumberedInTheOrderOfAdding) {
  const KRTgroups g = tree({{"A", ""}, {"B", "A"}});
  EXPECT_EQ(g.n, 2);
  EXPECT_EQ(ids_of(g), (Ids{1, 2}));
  // A stands at the top, hence 0, and B names A by its number 1.
  EXPECT_EQ(parents_of(g), (Ids{0, 1}));
  EXPECT_EQ(g.list[1].name, "B");
  EXPECT_FALSE(g.list[0].base.valid);  // each place is a default group
  EXPECT_EQ(g.list[2].id, -1);         // places beyond n stay unused
}

// The tree is made by a function so that each case gets its own and builds it only when its turn
// comes.
struct AddRefusal {
  const char* label;
  std::function<KRTgroups()> make;
  std::string name, parent;
  std::string message;
};

TEST_F(GroupTree, RefusedAddsChangeNothing) {
  // Fills the 100 places with g1 at the top and the other 99 below it. Both a child and a
  // top-level group can then be tried as number 101.
  const auto full = [] {
    KRTgroups g;
    KRTstatus s;
    for (int i = 1; i <= kGroupPlaces; ++i) KRFadd_groups(g, "g" + std::to_string(i), i == 1 ? "" : "g1", s);
    EXPECT_FALSE(failed(s));
    return g;
  };
  // Returns a function that runs later, so n is captured by value; a reference would point to a
  // parameter that is already gone.
  const auto with_n = [](std::int32_t n) {
    return [n] {
      KRTgroups g = tree({{"A", ""}});
      g.n = n;
      return g;
    };
  };
  const AddRefusal cases[] = {
      {"same name again", [] { return tree({{"A", ""}, {"B", "A"}}); }, "B", "A", "group already exists"},
      {"same name, other parent", [] { return tree({{"A", ""}, {"B", "A"}}); }, "B", "", "group already exists"},
      {"parent nobody has", [] { return tree({{"A", ""}}); }, "C", "nobody", "parent group does not exist"},
      {"parent in an empty tree", [] { return KRTgroups{}; }, "C", "A", "parent group does not exist"},
      {"101st group", full, "g101", "g1", "group list is full"},
      {"101st group at the top", full, "g101", "", "group list is full"},
      {"n beyond the list", with_n(101), "X", "", "number of used places n = 101 outside 0 to 100"},
      {"negative n", with_n(-1), "X", "", "number of used places n = -1 outside 0 to 100"},
      {"numbers used up",
       [] {
         KRTgroups g = tree({{"A", ""}});
         // A new number is one above the largest in use, and there is none above the largest
         // 32-bit integer, so the add must stop instead of overflowing.
         g.list[0].id = std::numeric_limits<std::int32_t>::max();
         return g;
       },
       "X", "", "no group number left for a new group"},
  };
  for (const AddRefusal& c : cases) {
    SCOPED_TRACE(c.label);
    KRTgroups g = c.make();
    // Taken before the call: a refused add must leave the count and the places exactly as they
    // were.
    const KRTgroups before = g;
    KRTstatus s;
    KRFadd_groups(g, c.name, c.parent, s);
    EXPECT_TRUE(failed(s));
    EXPECT_EQ(printed(), Lines{E(c.message)});
    EXPECT_TRUE(same_tree(g, before));
  }
}

TEST_F(GroupTree, TheHundredthGroupFitsAndTheLastPlaceIsWrittenOnce) {
  KRTgroups g;
  // The limit is inclusive: with i = 100 the group goes into the last place, list[99], and gets
  // number 100.
  for (int i = 1; i <= kGroupPlaces; ++i) KRFadd_groups(g, "g" + std::to_string(i), "", status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(g.n, kGroupPlaces);
  EXPECT_EQ(g.list.back().id, kGroupPlaces);
  EXPECT_EQ(KRFget_id_groups(g, "g100", status), 100);
  // A name nobody has gives a negative number one step beyond the largest in use: numbers up to
  // 100 give -101. Callers should therefore test for a negative result, not for -1.
  EXPECT_EQ(KRFget_id_groups(g, "g101", status), -101);
}

TEST_F(GroupTree, ARemovedNumberIsGivenAgainOnlyWhenNoPlaceHoldsIt) {
  // Removing the largest id gives it again.
  KRTgroups g = tree({{"A", ""}, {"B", "A"}, {"C", "B"}});
  // Number 3 is gone, so the largest left is 2 and D gets 3 again. It takes a new fourth place, as
  // the emptied third one is not filled again.
  KRFremove_groups(g, 3, status);
  KRFadd_groups(g, "D", "", status);
  EXPECT_EQ(ids_of(g), (Ids{1, 2, -1, 3}));
  // A group that still names the removed one as its parent keeps its number in use.
  KRTgroups h = tree({{"A", ""}, {"B", ""}});
  h.list[0].parent = 2;  // A under B, as MATLAB may hand a tree over
  // B is removed but A still has 2 as its parent. Giving 2 to C would make C the parent of A by
  // accident, so C gets 3.
  KRFremove_groups(h, 2, status);
  KRFadd_groups(h, "C", "", status);
  EXPECT_EQ(ids_of(h), (Ids{1, -1, 3}));
  EXPECT_EQ(h.n, 3);  // n never shrinks
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(GroupTree, ARemovedPlaceLooksUnused) {
  KRTgroups g = tree({{"A", ""}, {"B", "A"}});
  // Set to show that removal clears name, id and parent but leaves the base part of the place
  // alone.
  g.list[0].base.entry_name = "kept";
  KRFremove_by_name_groups(g, "A", status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(g.list[0].name.blank());
  EXPECT_EQ(g.list[0].id, -1);
  EXPECT_EQ(g.list[0].parent, -1);
  EXPECT_EQ(g.list[0].base.entry_name, "kept");
  EXPECT_EQ(g.list[1].parent, 1);  // the child keeps the number, which now names no group
}

TEST_F(GroupTree, AnOrphanKeepsItsParentNumber) {
  KRTgroups g = tree({{"A", ""}, {"B", "A"}});
  KRFremove_groups(g, 1, status);
  ASSERT_FALSE(failed(status));

  // The walk writes 2, then its parent 1, and then finds no group with number 1. It ends there
  // with the overflow message although the list has room for 10.
  EXPECT_EQ(ancestors(g, 2, 10, status), (Ids{2, 1}));
  EXPECT_EQ(printed(), Lines{E("list overflow")});
  // A new status, so the calls below are judged apart from the walk that ended with a message.
  KRTstatus s;
  EXPECT_EQ(descendants(g, 2, 10, s), (Ids{2}));
  // Number 1 has no group any more, yet B is found, since the match is made on the parent number B
  // still holds.
  EXPECT_EQ(descendants(g, 1, 10, s), (Ids{2}));
  // A group counts as its own ancestor, so 2 matches, and so does the parent number 1. A search
  // that ends at the missing group is simply false, without the message that the list of ancestors
  // gives.
  for (std::int32_t b : {-1, 0, 1, 2, 3, 100}) EXPECT_EQ(KRFis_ancestor_groups(g, 2, b, s), b == 1 || b == 2) << b;
  EXPECT_FALSE(failed(s));
  EXPECT_TRUE(printed().empty());
}

// One row for either walk: the starting id, the length of the list offered, the numbers expected
// in it and the lines printed.
struct ChainCase {
  const char* label;
  std::int32_t id;
  std::size_t room;
  Ids expected;
  Lines messages;
};

TEST_F(GroupTree, AncestorsUpToTheTopOrTheEndOfTheList) {
  // The parents of family() are 0, 1, 0, 2, 1 in the order of the ids, so from D the walk goes 4,
  // 2, 1.
  const KRTgroups g = family();
  const ChainCase cases[] = {
      {"top-level group", 1, 5, {1}, {}},
      {"child", 2, 5, {2, 1}, {}},
      {"grandchild", 4, 5, {4, 2, 1}, {}},
      {"list just long enough", 4, 3, {4, 2, 1}, {}},
      {"list of one for a child", 2, 1, {2}, {E("list overflow")}},
      {"list one short", 4, 2, {4, 2}, {E("list overflow")}},
      {"empty list", 4, 0, {}, {E("list overflow")}},
      {"empty list for a top-level group", 1, 0, {}, {E("list overflow")}},
      {"id of nobody", 9, 5, {9}, {E("list overflow")}},
      {"id 0", 0, 5, {0}, {E("list overflow")}},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.label);
    KRTstatus s;
    // The group itself takes the first entry, so D needs room for three. With room for two, 4 and
    // 2 are kept and the overflow is reported. An unknown id such as 9 is written too, before the
    // missing group ends the walk.
    EXPECT_EQ(ancestors(g, c.id, c.room, s), c.expected);
    EXPECT_EQ(printed(), c.messages);
  }
}

TEST_F(GroupTree, DescendantsInTheOrderOfTheirPlaces) {
  const KRTgroups g = family();
  const ChainCase cases[] = {
      {"whole branch", 1, 10, {1, 2, 4, 5}, {}},
      {"inner group", 2, 10, {2, 4}, {}},
      {"leaf", 3, 10, {3}, {}},
      {"matches beyond the list are dropped", 1, 2, {1, 2}, {}},
      {"no room", 1, 0, {}, {}},
      {"id of nobody", 9, 10, {}, {}},
      {"id 0 is nobody's", 0, 10, {}, {}},
      {"id -1 is nobody's", -1, 10, {}, {}},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.label);
    KRTstatus s;
    // Order follows the places, not the depth: for A that is 1, 2, 4, 5, with D before E though E
    // is nearer to A. With room for two, 4 and 5 are dropped without a message, unlike in the walk
    // upwards.
    EXPECT_EQ(descendants(g, c.id, c.room, s), c.expected);
    EXPECT_EQ(printed(), c.messages);
  }
  // Removed places never match, not even the removed id -1.
  KRTgroups h = family();
  // The place of D now holds -1 for id and parent, so both searches below must pass it over.
  KRFremove_groups(h, 4, status);
  EXPECT_EQ(descendants(h, 1, 10, status), (Ids{1, 2, 5}));
  EXPECT_EQ(descendants(h, -1, 10, status), (Ids{}));
  EXPECT_FALSE(failed(status));
}

TEST_F(GroupTree, AncestryByNumberAndByName) {
  const KRTgroups g = family();
  // The second name is the one tested as the ancestor of the first. D and A are two steps apart,
  // which takes the walk through B.
  struct Case {
    const char* a;
    const char* b;
    bool expected;
  };
  for (const Case& c : {Case{"D", "D", true}, Case{"D", "B", true}, Case{"D", "A", true}, Case{"D", "C", false},
                        Case{"A", "D", false}, Case{"E", "B", false}, Case{"nobody", "A", false},
                        Case{"A", "nobody", false}}) {
    EXPECT_EQ(KRFis_ancestor_by_name_groups(g, c.a, c.b, status), c.expected) << c.a << " " << c.b;
  }
  EXPECT_FALSE(KRFis_ancestor_groups(g, 0, 0, status));  // 0 and below are nobody's ancestors
  EXPECT_FALSE(KRFis_ancestor_groups(g, -1, -1, status));
  Ids list(5);
  std::int32_t count = 0;
  KRFancestors_by_name_groups(g, "D", list, count, status);
  // The list has five entries and just the first count of them are the answer, so the comparison
  // stops there.
  EXPECT_EQ(Ids(list.begin(), list.begin() + count), (Ids{4, 2, 1}));
  KRFdescendants_by_name_groups(g, "B", list, count, status);
  EXPECT_EQ(Ids(list.begin(), list.begin() + count), (Ids{2, 4}));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(GroupTree, LookupsOfNamesAndNumbers) {
  const KRTgroups g = family();
  // In family() the place of a group, counted from 1, equals its number, so these values would not
  // show a mix-up of the two.
  EXPECT_EQ(KRFfind_name_groups(g, "D", status), 4);
  EXPECT_EQ(KRFfind_id_groups(g, 5, status), 5);
  EXPECT_EQ(KRFget_id_groups(g, "E", status), 5);
  EXPECT_EQ(KRFget_name_groups(g, 4, status), "D");
  EXPECT_EQ(KRFget_parent_groups(g, 4, status), 2);
  EXPECT_EQ(KRFget_parent_by_name_groups(g, "D", status), 2);
  EXPECT_EQ(KRFget_parent_name_groups(g, 4, status), "B");
  // Takes two steps: the name D leads to parent number 2, and that number to the name B.
  EXPECT_EQ(KRFget_parent_name_by_name_groups(g, "D", status), "B");
  EXPECT_TRUE(KRFget_parent_name_groups(g, 1, status).blank());  // a top-level group has none

  // A name nobody has.
  EXPECT_EQ(KRFfind_name_groups(g, "Z", status), -1);
  EXPECT_EQ(KRFfind_id_groups(g, 9, status), -1);
  // The largest number in use is 5, hence -6. An empty tree uses none and gives -1. The other
  // lookups below give a plain -1 or a blank text, and none of them fails the status.
  EXPECT_EQ(KRFget_id_groups(g, "Z", status), -6);
  EXPECT_EQ(KRFget_id_groups(KRTgroups{}, "Z", status), -1);
  EXPECT_EQ(KRFget_parent_by_name_groups(g, "Z", status), -1);
  EXPECT_EQ(KRFget_parent_groups(g, 9, status), -1);
  EXPECT_TRUE(KRFget_name_groups(g, 9, status).blank());
  EXPECT_TRUE(KRFget_parent_name_by_name_groups(g, "Z", status).blank());

  // Names are compared exactly but for trailing blanks; a longer name is cut to 256 characters.
  EXPECT_EQ(KRFget_id_groups(g, "D   ", status), 4);
  EXPECT_LT(KRFget_id_groups(g, " D", status), 0);
  EXPECT_LT(KRFget_id_groups(g, "d", status), 0);
  KRTgroups h;
  const std::string long_name(300, 'x');
  KRFadd_groups(h, long_name, "", status);
  EXPECT_EQ(h.list[0].name, long_name.substr(0, 256));
  // The 300 characters are cut to 256 for the search as well, so the long name still finds the
  // group stored under its cut form.
  EXPECT_EQ(KRFget_id_groups(h, long_name, status), 1);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(GroupTree, RemovingANameNobodyHas) {
  KRTgroups g = tree({{"A", ""}, {"B", ""}});
  const KRTgroups before = g;
  // Z is not found, and the number the lookup gives for it belongs to no place, so removal reports
  // an error and the tree stays as it was.
  KRFremove_by_name_groups(g, "Z", status);
  EXPECT_EQ(printed(), Lines{E("error removing group")});
  EXPECT_TRUE(same_tree(g, before));
  KRTstatus s;
  KRFremove_groups(g, 7, s);
  EXPECT_EQ(printed(), Lines{E("error removing group")});
  EXPECT_TRUE(same_tree(g, before));
  // With every place removed the name gives -1, which matches the first removed place: no message.
  KRTstatus quiet;
  KRFremove_groups(g, 1, quiet);
  KRFremove_groups(g, 2, quiet);
  // Taken after both removals: clearing a place that is already clear must leave nothing different
  // from this state.
  const KRTgroups emptied = g;
  KRFremove_by_name_groups(g, "Z", quiet);
  EXPECT_FALSE(failed(quiet));
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(same_tree(g, emptied));
}

TEST_F(GroupTree, ABlankNameMatchesTheFirstRemovedPlace) {
  KRTgroups g = tree({{"A", ""}, {"B", ""}, {"C", ""}});
  EXPECT_EQ(KRFget_id_groups(g, "", status), -4);  // no removed place yet
  KRFremove_groups(g, 2, status);
  // Blanks at the end do not count, so two blanks equal the cleared name of place 2, and the
  // lookup returns that place's -1.
  EXPECT_EQ(KRFget_id_groups(g, "  ", status), -1);
  KRFadd_groups(g, "", "", status);
  EXPECT_EQ(ids_of(g), (Ids{1, -1, 3, 1}));
  EXPECT_EQ(parents_of(g), (Ids{0, -1, 0, 0}));
  // A blank parent name is always the top, even while a removed place exists.
  KRFadd_groups(g, "D", " ", status);
  EXPECT_EQ(g.list[4].parent, 0);
  EXPECT_FALSE(failed(status));
}

TEST_F(GroupTree, ACycleMadeOutsideEndsEveryWalk) {
  KRTgroups g = tree({{"A", ""}, {"B", "A"}, {"C", ""}});
  // Adding cannot make a cycle, since a parent must exist before its child, so the parent number
  // is set by hand.
  g.list[0].parent = 2;  // A under B under A
  KRTgroups self = tree({{"S", ""}});
  self.list[0].parent = 1;

  // Three places are in use, so a walk without a cycle cannot need more than three numbers. The
  // fourth proves the cycle, and the large room of 1000 makes sure that the list length is not
  // what stops it.
  EXPECT_EQ(ancestors(g, 2, 1000, status), (Ids{2, 1, 2, 1}));  // n + 1 numbers, then cut
  EXPECT_EQ(printed(), Lines{E("the parents of group 2 run in a cycle")});
  KRTstatus s1;
  // With n = 1 the limit is two numbers, the group and once more itself as its own parent.
  EXPECT_EQ(ancestors(self, 1, 1000, s1), (Ids{1, 1}));
  EXPECT_EQ(printed(), Lines{E("the parents of group 1 run in a cycle")});
  // A list too short for the walk is the overflow, as without a cycle.
  KRTstatus s2;
  // The walk would need four entries to show the cycle, but the list ends after three, so the
  // overflow is what gets reported.
  EXPECT_EQ(ancestors(g, 2, 3, s2), (Ids{2, 1, 2}));
  EXPECT_EQ(printed(), Lines{E("list overflow")});

  KRTstatus s3;
  EXPECT_TRUE(KRFis_ancestor_groups(g, 2, 1, s3));  // found before the walk goes round
  EXPECT_FALSE(failed(s3));
  // C is not on the way from B, so the search goes round between 2 and 1 until the limit ends it:
  // the answer is false, with a message.
  EXPECT_FALSE(KRFis_ancestor_groups(g, 2, 3, s3));
  EXPECT_EQ(printed(), Lines{E("the parents of group 2 run in a cycle")});

  KRTstatus s4;
  EXPECT_EQ(descendants(g, 1, 10, s4), (Ids{1, 2}));
  EXPECT_TRUE(printed().empty());  // every walk reaches 1 before it goes round
  // C matches itself, while the walks from A and from B both go round without meeting 3. The one
  // message names group 1, the first place where that happens.
  EXPECT_EQ(descendants(g, 3, 10, s4), (Ids{3}));
  EXPECT_EQ(printed(), Lines{E("the parents of group 1 run in a cycle")});  // once for the tree
  KRTstatus s5;
  EXPECT_EQ(descendants(self, 1, 10, s5), (Ids{1}));
  EXPECT_TRUE(printed().empty());  // the walk from S finds S at once
}

TEST_F(GroupTree, ACountOfPlacesPastTheListIsRefusedByEveryRoutine) {
  // One call per routine, each with arguments that would suit a tree holding just A, so the bad
  // count is what makes it fail. Results are checked inside the calls because their types differ;
  // status and message are checked in the loop below.
  const std::function<void(KRTgroups&, KRTstatus&)> routines[] = {
      [](KRTgroups& g, KRTstatus& s) { KRFadd_groups(g, "X", "", s); },
      [](KRTgroups& g, KRTstatus& s) { KRFremove_groups(g, 1, s); },
      [](KRTgroups& g, KRTstatus& s) { KRFremove_by_name_groups(g, "A", s); },
      [](KRTgroups& g, KRTstatus& s) {
        Ids l(3, 5);
        // Starts at 9 so that the 0 expected after the call must have been written by the routine.
        // The fives in the list show that no entry was touched.
        std::int32_t c = 9;
        KRFancestors_groups(g, 1, l, c, s);
        EXPECT_EQ(c, 0);
        EXPECT_EQ(l, (Ids{5, 5, 5}));
      },
      [](KRTgroups& g, KRTstatus& s) {
        Ids l(3, 5);
        std::int32_t c = 9;
        KRFancestors_by_name_groups(g, "A", l, c, s);
        EXPECT_EQ(c, 0);
      },
      [](KRTgroups& g, KRTstatus& s) {
        Ids l(3, 5);
        std::int32_t c = 9;
        KRFdescendants_groups(g, 1, l, c, s);
        EXPECT_EQ(c, 0);
      },
      [](KRTgroups& g, KRTstatus& s) {
        Ids l(3, 5);
        std::int32_t c = 9;
        KRFdescendants_by_name_groups(g, "A", l, c, s);
        EXPECT_EQ(c, 0);
      },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_EQ(KRFfind_name_groups(g, "A", s), -1); },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_EQ(KRFfind_id_groups(g, 1, s), -1); },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_EQ(KRFget_id_groups(g, "A", s), -1); },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_TRUE(KRFget_name_groups(g, 1, s).blank()); },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_EQ(KRFget_parent_groups(g, 1, s), -1); },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_EQ(KRFget_parent_by_name_groups(g, "A", s), -1); },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_TRUE(KRFget_parent_name_groups(g, 1, s).blank()); },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_TRUE(KRFget_parent_name_by_name_groups(g, "A", s).blank()); },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_FALSE(KRFis_ancestor_groups(g, 1, 2, s)); },
      [](KRTgroups& g, KRTstatus& s) { EXPECT_FALSE(KRFis_ancestor_by_name_groups(g, "A", "B", s)); },
      [](KRTgroups& g, KRTstatus& s) {
        const Ids ids{1};
        KRFprint_names_groups(g, ids, 1, s);
      },
  };
  // A negative count, the first one past the 100 places, and the largest integer, where adding 1
  // to n would overflow.
  for (std::int32_t n : {-5, 101, std::numeric_limits<std::int32_t>::max()}) {
    for (std::size_t k = 0; k < std::size(routines); ++k) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", routine " + std::to_string(k));
      KRTgroups g = tree({{"A", ""}});
      // Set after the tree is built, as adding to a tree with such a count would itself be
      // refused.
      g.n = n;
      const KRTgroups before = g;
      KRTstatus s;
      routines[k](g, s);
      EXPECT_TRUE(failed(s));
      // Exactly one line is expected, also from the routines that take a name, so a refusal must
      // not be reported a second time on the way.
      EXPECT_EQ(printed(), Lines{E("number of used places n = " + std::to_string(n) + " outside 0 to 100")});
      // The two trees have the same bad n, so this also shows that no routine corrects the count.
      EXPECT_TRUE(same_tree(g, before));
    }
  }
}

TEST_F(GroupTree, PrintNamesShowsOneLinePerIdAndRefusesACountPastTheIds) {
  const KRTgroups g = family();
  // Number 9 belongs to no group. It still gets a line of its own, so the lines stay in step with
  // the ids.
  const Ids ids{4, 9, 1};
  KRFprint_names_groups(g, ids, 3, status);
  EXPECT_EQ(printed(), (Lines{"D", " ", "A"}));  // a blank line shows as one blank
  KRFprint_names_groups(g, ids, 1, status);
  EXPECT_EQ(printed(), (Lines{"D"}));
  KRFprint_names_groups(g, ids, 0, status);
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(failed(status));
  // Four is one more than the ids given and would read past their end. Zero is allowed, as shown
  // above, and prints nothing.
  for (std::int32_t count : {4, -1}) {
    KRTstatus s;
    KRFprint_names_groups(g, ids, count, s);
    EXPECT_TRUE(failed(s));
    EXPECT_EQ(printed(), Lines{E("count " + std::to_string(count) + " outside 0 to the 3 ids given")});
  }
}

}  // namespace
}  // namespace vx
