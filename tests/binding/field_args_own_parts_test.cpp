// The generic set and create given an object's own parts: a nested object or a list of objects
// that is the object's own is read as it stood at the call, whatever the reference taken or the
// list remade does to the object first.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "binding/field_args.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

// The leaf's content sits in a pointer array, and the tests compare those values to tell whether a
// leaf given as an argument was read before or after the object around it changed.
struct Leaf {
  static constexpr std::string_view class_name = "KRTleaf";

  KRTbase base;
  PtrArray<double, 1> values;

  static constexpr auto fields = field_list(field("base", &Leaf::base), field("values", &Leaf::values));
};

struct Tree {
  static constexpr std::string_view class_name = "KRTtree";
  // With this flag a create starts from the default object, which wipes the very parts
  // CreateFromItsOwnParts passes in.
  static constexpr ClassFlags flags{.create_resets = true};

  KRTbase base;
  Leaf leaf;
  PlainArray<Leaf, 1> leaves;

  static constexpr auto fields =
      field_list(field("base", &Tree::base), field("leaf", &Tree::leaf), field("leaves", &Tree::leaves));
};

// The span covers the parameter, which lives until the return. The status stays local, so a failed
// create shows only in the values a test compares afterwards.
Leaf leaf_of(std::vector<double> values) {
  Leaf l;
  KRTstatus s;
  KRFcreate_fields(l, Given<Leaf>().with(&Leaf::values, std::span<const double>(values)), s);
  return l;
}

std::vector<double> values_of(const Leaf& l) { return {l.values.flat().begin(), l.values.flat().end()}; }

/// A valid tree: its leaf holds {first}, its list one leaf per value.
Tree tree_of(double first, const std::vector<double>& list) {
  Tree t;
  KRTstatus s;
  std::vector<Leaf> leaves;
  for (const double v : list) leaves.push_back(leaf_of({v}));
  KRFcreate_fields(t, Given<Tree>().with(&Tree::leaf, leaf_of({first})).with(&Tree::leaves, leaves), s);
  return t;
}

using FieldArgsOwnParts = testing::StandinTest;

TEST_F(FieldArgsOwnParts, SetTakesAPartOfItsOwnList) {
  // Of three leaves, last(1) starts at the third and shrinks the list to one, while last(3) is the
  // whole list and keeps its length.
  for (const std::size_t keep : {std::size_t{1}, std::size_t{3}}) {
    Tree t = tree_of(1, {10, 20, 30});
    KRTstatus status;
    // The span points into t.leaves, the list this call replaces, so its leaves have to be read
    // before the old list goes.
    KRFset_fields(t, status, Given<Tree>().with(&Tree::leaves, std::span<const Leaf>(t.leaves.flat()).last(keep)));
    EXPECT_FALSE(failed(status)) << keep;
    ASSERT_EQ(t.leaves.size(), static_cast<Index>(keep));
    EXPECT_TRUE(KRFvalid(t.leaves.flat()[0])) << keep;
    // The last leaf kept holds 30 for both counts: index 0 when keep is 1, index 2 when it is 3.
    EXPECT_EQ(values_of(t.leaves.flat()[keep - 1]), (std::vector<double>{30})) << keep;
  }
}

TEST_F(FieldArgsOwnParts, OwnPartsGivenBesideAReferenceAreTheirValuesAtTheCall) {
  // The reference differs from t in both parts, so a value taken from the wrong object shows.
  const Tree reference = tree_of(2, {40});
  Tree t = tree_of(1, {10, 20});
  KRTstatus status;
  KRFset_fields(t, status,
                Given<Tree>().with(&Tree::leaf, t.leaf).with(&Tree::leaves, std::span<const Leaf>(t.leaves.flat())),
                &reference);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(values_of(t.leaf), (std::vector<double>{1}));
  ASSERT_EQ(t.leaves.size(), 2);
  EXPECT_EQ(values_of(t.leaves.flat()[1]), (std::vector<double>{20}));
}

TEST_F(FieldArgsOwnParts, CreateFromItsOwnParts) {
  Tree t = tree_of(1, {10, 20});
  // A name other than the default lets the check below tell a reset base from one left alone.
  t.base.entry_name = "old";
  KRTstatus status;
  KRFcreate_fields(t,
                   Given<Tree>().with(&Tree::leaf, t.leaf).with(&Tree::leaves, std::span<const Leaf>(t.leaves.flat())),
                   status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(KRFvalid(t));
  EXPECT_EQ(t.base.entry_name, "unknown") << "created from the default object";
  EXPECT_EQ(values_of(t.leaf), (std::vector<double>{1}));
  ASSERT_EQ(t.leaves.size(), 2);
  EXPECT_EQ(values_of(t.leaves.flat()[0]), (std::vector<double>{10}));
}

}  // namespace
}  // namespace vx
