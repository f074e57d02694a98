// The group classes under the class template: copies, arrays, init and display, the way to MATLAB
// and back without the base part (through the binding routines the gateways' readers and senders
// use), and create, display and check as MATLAB calls them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "dataset_2d/host_support.hpp"
#include "files/groups.hpp"
#include "gateways/frame.hpp"
#include "standin_classes.hpp"
#include "record_equal.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::call_op;
using test::E;
using test::Lines;
using test::printed;
using testing::property;

class GroupClasses : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTgroups>();
    testing::define_standin_class<KRTgroup>();
    // Output left from set-up is taken here, so that the first printed() of a test shows just what
    // the test caused.
    standin::take_output();
  }

  /// A, B under A, C at the top.
  static KRTgroups abc() {
    // Gives n = 3, ids 1, 2, 3 and parents 0, 1, 0. The base part stays not valid, so a test that
    // needs a valid tree must set the flag itself.
    KRTgroups g;
    KRTstatus s;
    KRFadd_groups(g, "A", "", s);
    KRFadd_groups(g, "B", "A", s);
    KRFadd_groups(g, "C", "", s);
    EXPECT_FALSE(failed(s));
    return g;
  }
  // Fills the fields by hand, so id and parent need not belong to any tree. The entry name is made
  // from the name ("entry src" for "src"), which lets a test see whether the base part was copied
  // even where the name was not.
  static KRTgroup group(const char* name, std::int32_t id, std::int32_t parent, bool valid) {
    KRTgroup g;
    g.name = name;
    g.id = id;
    g.parent = parent;
    g.base.valid = valid;
    g.base.entry_name = std::string("entry ") + name;
    return g;
  }
  // The valid flags do not count here: a tree marked valid still equals the same tree that is not.
  static bool same_places(const KRTgroups& a, const KRTgroups& b) { return testing::fields_equal(a, b); }
  /// A MATLAB KRTgroups object holding the tree (sent as a valid object).
  static mxArray* host_tree(KRTgroups g) {
    KRTstatus s;
    // The tree is taken by value, so this flag does not reach the caller's copy. Without it the
    // send would hold the tree back and give the default object.
    g.base.valid = true;
    mxArray* out = nullptr;
    KRBsendObjectToBinding(out, standin::object("KRTgroups"), g, s);
    EXPECT_FALSE(failed(s));
    return out;
  }
  // Places count from 1 as in MATLAB, because property() does: place 2 of abc() is list[1], the
  // group B.
  static std::string name_at(const mxArray* tree, std::size_t place) {
    return standin::text_of(property(property(tree, 1, "list"), place, "name"));
  }

  // Passed through the calls of a test and looked at near its end, so one check covers a whole run
  // of calls.
  KRTstatus status;
};

TEST_F(GroupClasses, CopiesTakeTheFieldsOfTheirOwnSet) {
  const KRTgroups tree = abc();
  struct Case {
    const char* label;
    bool valid;
  };
  // The valid flag of the source decides whether the fields go over. The base part goes over in
  // both cases, so an invalid source still hands on its entry name and its flag.
  for (const Case c : {Case{"valid source", true}, Case{"invalid source", false}}) {
    SCOPED_TRACE(c.label);
    KRTgroups src = tree;
    src.base.valid = c.valid;
    src.base.entry_name = "source";
    KRTgroups generic, own;  // the template's copy and the class's own must agree
    KRFcopy(src, generic, status);
    KRFcopy_groups(src, own, status);
    for (const KRTgroups* d : {&generic, &own}) {
      // For the invalid source the destination stays a default tree with n = 0 while the source
      // has 3 groups, so here the comparison must come out false.
      EXPECT_EQ(same_places(*d, src), c.valid);  // every place, the places' own flags aside
      EXPECT_EQ(d->n, c.valid ? 3 : 0);
      EXPECT_EQ(d->base.entry_name, "source");
      EXPECT_EQ(d->base.valid, c.valid);
    }
    // A copy of one group takes the name, never the numbers.
    const KRTgroup one = group("src", 7, 3, c.valid);
    // Both destinations start with id 1 and parent 0, unlike the 7 and 3 of the source, so a
    // copied number would show.
    KRTgroup g1 = group("old", 1, 0, false), g2 = g1;
    KRFcopy(one, g1, status);
    KRFcopy_group(one, g2, status);
    for (const KRTgroup* d : {&g1, &g2}) {
      EXPECT_EQ(d->name, c.valid ? "src" : "old");
      EXPECT_EQ(d->id, 1);
      EXPECT_EQ(d->parent, 0);
      EXPECT_EQ(d->base.entry_name, "entry src");
      EXPECT_EQ(d->base.valid, c.valid);
    }
  }
  KRTgroups out;
  // Copied first because tree is const, and the flag has to be set for the fields to be handed
  // out.
  KRTgroups valid_tree = tree;
  valid_tree.base.valid = true;
  KRFget_groups(valid_tree, status, &out);
  EXPECT_TRUE(same_places(out, tree));
  Text256 name;
  KRTgroup copy;
  KRFget_group(group("G", 4, 2, true), status, &name, &copy);
  EXPECT_EQ(name, "G");
  EXPECT_EQ(copy.name, "G");
  // The group asked has id 4, but copying a group passes on the name alone, so the receiving
  // default group keeps its -1.
  EXPECT_EQ(copy.id, -1);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(GroupClasses, OwnCreateAndSetMarkNothing) {
  // Starts with id 5, parent 1 and a set flag, so that each of the resets checked below is a real
  // change.
  KRTgroup g = group("x", 5, 1, true);
  KRFcreate_group(g, "new", status);
  EXPECT_EQ(g.name, "new");
  EXPECT_EQ(g.id, -1);
  EXPECT_EQ(g.parent, -1);
  EXPECT_FALSE(g.base.valid);
  const KRTgroup ref = group("ref", 9, 9, false);  // an invalid reference is taken all the same
  // An empty name means none is given, and the name then comes from the reference. The reference's
  // 9 and 9 are not taken: id stays -1.
  KRFset_group(g, status, {}, &ref);
  EXPECT_EQ(g.name, "ref");
  KRFset_group(g, status, "given", &ref);  // the name given wins over the reference's
  EXPECT_EQ(g.name, "given");
  EXPECT_EQ(g.id, -1);
  EXPECT_FALSE(g.base.valid);

  KRTgroups t = abc();
  // Set by hand so that the later check shows create clearing the flag along with the places.
  t.base.valid = true;
  KRFcreate_groups(t, status);
  EXPECT_EQ(t.n, 0);
  EXPECT_EQ(t.list[0].id, -1);
  EXPECT_FALSE(t.base.valid);
  const KRTgroups src = abc();
  // The source is not valid, yet its places are taken, unlike in KRFcopy_groups, where an invalid
  // source passes on no fields.
  KRFset_groups(t, status, &src);
  EXPECT_TRUE(same_places(t, src));
  EXPECT_FALSE(t.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(GroupClasses, ArraysKeepTheirTreesAndTheirFlags) {
  PlainArray<KRTgroups, 1> trees;
  KRFalloc(trees, 2, status);
  // The second element stays a default tree. Creating the array marks it valid all the same, as
  // the check on element 1 after the growth shows.
  trees.flat()[0] = abc();
  KRFcreate_array<KRTgroups>(trees.flat(), status);  // the check passes: every element valid
  EXPECT_TRUE(KRFvalid_array<KRTgroups>(trees.flat()));
  // Destroy does nothing, so a same-length realloc without preserving leaves the flags.
  KRFrealloc(trees, 2, false, status);
  EXPECT_TRUE(KRFvalid_array<KRTgroups>(trees.flat()));
  // Growing with preserving keeps the first two elements with their trees and flags. The third is
  // new and starts not valid, so the array as a whole no longer counts as valid until it is
  // created again.
  KRFrealloc(trees, 3, true, status);
  ASSERT_EQ(trees.size(), 3);
  EXPECT_TRUE(same_places(trees.flat()[0], abc()));
  EXPECT_TRUE(trees.flat()[1].base.valid);
  EXPECT_FALSE(trees.flat()[2].base.valid);
  KRFdealloc(trees, status);
  EXPECT_FALSE(trees.allocated());
  EXPECT_FALSE(failed(status));
}

TEST_F(GroupClasses, InitLeavesTheBasePart) {
  KRTgroups g = abc();
  g.base.entry_name = "kept";
  g.base.valid = true;
  // Init is not the same as create: a place ends up as "undefined" with 0 and 0, where a created
  // tree has -1 for an unused id. The flag and the entry name are left alone, so a valid tree
  // stays valid though its groups are gone.
  KRFinit(g, status);
  EXPECT_EQ(g.n, 0);
  for (const KRTgroup& p : g.list) {
    // ASSERT stops at the first wrong place, which spares a hundred repeated failures.
    ASSERT_EQ(p.name, "undefined");
    ASSERT_EQ(p.id, 0);
    ASSERT_EQ(p.parent, 0);
  }
  EXPECT_EQ(g.base.entry_name, "kept");
  EXPECT_TRUE(g.base.valid);
  KRTgroup one = group("x", 3, 2, true);
  KRFinit(one, status);
  EXPECT_EQ(one.name, "undefined");
  EXPECT_EQ(one.id, 0);
  EXPECT_TRUE(one.base.valid);
  EXPECT_FALSE(failed(status));
}

TEST_F(GroupClasses, DisplayShowsTheFieldsWithoutTheBasePart) {
  KRTgroups g = abc();
  // The tree is not valid here, and display shows its fields regardless. The list appears as one
  // word, not place by place. A number fills nine characters after the equals sign: eight blanks
  // and the 3.
  KRFdisplay(g, status);
  EXPECT_EQ(printed(), (Lines{" KRTgroups", "- list = group", "- n =        3"}));
  KRTgroup one = group("A", 1, 0, false);
  KRFdisplay(one, status);
  EXPECT_EQ(printed(), (Lines{" KRTgroup", "- name = 'A'", "- id =        1", "- parent =        0"}));
  std::vector<KRTgroup> seven(7);
  KRFdisplay_array<KRTgroup>(seven, status);
  const Lines shown = printed();
  // One notice line and then five groups of four lines each (title, name, id, parent), 21 in total
  // for the seven groups passed.
  ASSERT_EQ(shown.size(), 1u + 5 * 4);
  EXPECT_EQ(shown[0], "+VEMOEXC-I, Array size > 5; only displaying first 5 entries");
}

TEST_F(GroupClasses, ToMatlabAndBackWithoutTheBasePart) {
  KRTgroups g = abc();
  // One object is held back while it is not valid: MATLAB gets the default object.
  mxArray* out = nullptr;
  KRBsendObjectToBinding(out, standin::object("KRTgroups"), g, status);
  EXPECT_TRUE(standin::same(out, standin::object("KRTgroups")));
  // Valid, it goes with all 100 places and n, and no base part.
  mxArray* tree = host_tree(g);
  // mxGetProperty counts objects from 0 and gives null for a property the object does not have, so
  // null here means no base part was sent.
  EXPECT_EQ(mxGetProperty(tree, 0, "base"), nullptr);
  EXPECT_EQ(mxGetNumberOfElements(property(tree, 1, "list")), 100u);
  EXPECT_EQ(mxGetScalar(property(tree, 1, "n")), 3.0);
  EXPECT_EQ(name_at(tree, 2), "B");
  // B is the second place and its parent is number 1, the group A.
  EXPECT_EQ(mxGetScalar(property(property(tree, 1, "list"), 2, "parent")), 1.0);
  EXPECT_EQ(mxGetProperty(property(tree, 1, "list"), 0, "base"), nullptr);
  // The objects of a longer array go whatever their flags.
  std::vector<KRTgroups> two{abc(), KRTgroups{}};
  mxArray* pair = nullptr;
  KRBsendArrayToBinding<KRTgroups>(pair, standin::object("KRTgroups"), two, status);
  EXPECT_EQ(mxGetScalar(property(pair, 1, "n")), 3.0);
  EXPECT_EQ(mxGetNumberOfElements(property(pair, 2, "list")), 100u);

  // Read back: the places and n, the base part left as it was.
  KRTgroups back;
  // A value of its own in the base part makes it visible if reading back were to overwrite it.
  back.base.entry_name = "mine";
  KRBgetObjectFromBinding(tree, back, status);
  EXPECT_TRUE(same_places(back, g));
  EXPECT_EQ(back.base.entry_name, "mine");
  // The tree was sent as valid, but the flag lives in the base part, which does not travel, so the
  // reader's own false remains.
  EXPECT_FALSE(back.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(GroupClasses, CreateDisplayAndCheckFromMatlab) {
  mxArray* tree = host_tree(abc());
  // Kept for the comparison after create, display and check, which must leave their argument as it
  // was.
  mxArray* tree_before = mxDuplicateArray(tree);
  // Create marks the object valid, so the one object goes back with its places.
  auto r = call_op("KRTgroups", "create", {tree});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_TRUE(standin::same(r.outputs[0], tree));
  // The fields of argument 2 are read over those of argument 1.
  r = call_op("KRTgroups", "create", {standin::object("KRTgroups"), tree});
  ASSERT_FALSE(r.failed);
  EXPECT_TRUE(standin::same(r.outputs[0], tree));
  // One object of values against three objects: the first takes the tree and has n = 3, while the
  // third keeps its default n = 0 and its 100 places.
  r = call_op("KRTgroups", "create", {standin::object("KRTgroups", 3), tree});
  ASSERT_FALSE(r.failed);
  ASSERT_EQ(mxGetNumberOfElements(r.outputs[0]), 3u);
  EXPECT_EQ(mxGetScalar(property(r.outputs[0], 1, "n")), 3.0);
  EXPECT_EQ(mxGetScalar(property(r.outputs[0], 3, "n")), 0.0);
  EXPECT_EQ(mxGetNumberOfElements(property(r.outputs[0], 3, "list")), 100u);

  r = call_op("KRTgroups", "display", {tree});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(printed(), (Lines{" KRTgroups", "- list = group", "- n =        3"}));
  r = call_op("KRTgroups", "check", {tree});
  ASSERT_FALSE(r.failed);
  // The result of check is an int32 number, and 0 stands for a class check without an error.
  ASSERT_TRUE(mxIsInt32(r.outputs[0]));
  EXPECT_EQ(mxGetScalar(r.outputs[0]), 0.0);
  EXPECT_TRUE(standin::same(tree, tree_before));

  mxArray* one = standin::object("KRTgroup");
  // Just the name is set, so the display below shows -1 for both numbers, the defaults of the
  // registered class.
  mxSetProperty(one, 0, "name", standin::str("g"));
  r = call_op("KRTgroup", "create", {one});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(standin::text_of(property(r.outputs[0], 1, "name")), "g");
  r = call_op("KRTgroup", "display", {one});
  EXPECT_EQ(printed(), (Lines{" KRTgroup", "- name = 'g'", "- id =       -1", "- parent =       -1"}));
  // With 0 as the last argument no result is expected, so an empty list of outputs and a null
  // first output both pass.
  r = call_op("KRTgroup", "check", {standin::object("KRTgroup", 2)}, 0);
  ASSERT_FALSE(r.failed);
  EXPECT_TRUE(r.outputs.empty() || r.outputs[0] == nullptr);
}

TEST_F(GroupClasses, BadArgumentsAreRefusedAndLeftUnchanged) {
  struct Case {
    const char* cls;
    const char* op;
    std::vector<mxArray*> args;
    std::string message;
  };
  // Builds the full expected text, ending with the class and operation in brackets, for example
  // "(KRTgroup_check)".
  const auto wrong = [](const char* given, const char* cls, const char* op) {
    return "argument 1 (objects) must hold objects of class " + std::string(cls) + ", it is of class " + given + " (" +
           cls + "_" + op + ")";
  };
  const auto wrong_values = [](const char* given, const char* cls) {
    return "argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class " +
           std::string(given) + " (" + cls + "_create)";
  };
  const std::string needs = "operation create needs 1 argument(s) after the class and operation names, 0 given "
                            "(KRBcheckArguments)";
  std::vector<Case> cases;
  for (const char* cls : {"KRTgroups", "KRTgroup"}) {
    // Compared as std::string, since comparing two char pointers would compare addresses. The
    // sibling class serves as the wrong one, so closely related objects are refused too.
    const char* other = std::string(cls) == "KRTgroups" ? "KRTgroup" : "KRTgroups";
    // An empty double array has the wrong class as well, but the message is the one about size:
    // emptiness is judged before the class.
    cases.push_back({cls, "create", {mxCreateDoubleMatrix(0, 0, mxREAL)}, "0 size array (KRBcreate)"});
    cases.push_back({cls, "display", {standin::object(cls, 0)}, "0 size array (KRBdisplay)"});
    cases.push_back({cls, "check", {mxCreateDoubleMatrix(1, 0, mxREAL)}, "0 size array (KRBcheck)"});
    cases.push_back({cls, "create", {}, needs});
    cases.push_back({cls, "display", {}, "operation display needs 1 argument(s) after the class and operation "
                                         "names, 0 given (KRBcheckArguments)"});
    cases.push_back({cls, "create", {standin::num(3)}, wrong("double", cls, "create")});
    cases.push_back({cls, "display", {standin::str("t")}, wrong("char", cls, "display")});
    cases.push_back({cls, "check", {standin::object(other)}, wrong(other, cls, "check")});
    cases.push_back({cls, "create", {standin::object(other, 2)}, wrong(other, cls, "create")});
    cases.push_back({cls, "display", {standin::str("tree")}, wrong("char", cls, "display")});
    cases.push_back({cls, "create", {standin::object(cls), standin::object(other)}, wrong_values(other, cls)});
    cases.push_back({cls, "create", {standin::object(cls), standin::logical(true)}, wrong_values("logical", cls)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + "_" + c.op + ": " + c.message);
    // Copies must be made before the call, as they are the reference for the check that a refused
    // call leaves its arguments alone.
    std::vector<mxArray*> before;
    for (mxArray* a : c.args) before.push_back(mxDuplicateArray(a));
    auto r = call_op(c.cls, c.op, c.args);
    EXPECT_TRUE(r.failed);
    // The error raised to the host names just the function. The reason is in the printed line, and
    // there must be exactly one such line.
    EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"" + std::string(c.cls) + "_" + c.op + "\"");
    EXPECT_EQ(printed(), Lines{E(c.message)});
    for (std::size_t k = 0; k < c.args.size(); ++k) EXPECT_TRUE(standin::same(c.args[k], before[k])) << k;
  }
}

TEST_F(GroupClasses, ATreeWithABadCountFromMatlabIsCreatedButRefusedByTheTree) {
  // The class check has no tests, so create passes the count on; the tree routines refuse it.
  mxArray* tree = host_tree(abc());
  // The host object has 100 places, so 250 reaches past its list. The count still survives create
  // and the way back into C++ unchanged.
  mxSetProperty(tree, 0, "n", standin::i32row({250}));
  auto r = call_op("KRTgroups", "create", {tree});
  ASSERT_FALSE(r.failed);
  KRTgroups g;
  KRBgetObjectFromBinding(r.outputs[0], g, status);
  EXPECT_EQ(g.n, 250);
  KRFadd_groups(g, "D", "", status);
  EXPECT_EQ(printed(), Lines{E("number of used places n = 250 outside 0 to 100")});
  // A list longer than 100 places is read to the 100 the tree holds.
  mxArray* long_list = standin::object("KRTgroup", 120);
  // Index 119 is the 120th object, beyond the 100 places of the tree, so its name must not appear
  // anywhere in what is read.
  mxSetProperty(long_list, 119, "name", standin::str("last"));
  mxSetProperty(tree, 0, "list", long_list);
  // A fresh status, because the refused add above has already marked the shared one as failed.
  KRTstatus s;
  KRTgroups h;
  KRBgetObjectFromBinding(tree, h, s);
  EXPECT_FALSE(failed(s));
  // The last place holds the 100th object, which has no name. Finding "last" here would mean that
  // the end of the longer list had been squeezed in.
  EXPECT_TRUE(h.list[99].name.blank());
}

}  // namespace
}  // namespace vx
