/*
 * Checks that a KRTwrapped value gives back what was wrapped in it, and that an unwrap of the
 * wrong kind, rank or shape leaves its destination as it was. KRFwrap stores a scalar or text in
 * the value but only refers to an array, and sets a tag that later unwraps go by. KRFunwrap then
 * copies into storage the caller has, KRFunwrap_alloc copies into a newly allocated array, and
 * KRFunwrap_ptr shares the wrapped storage. The tests judge each outcome by the destination, the
 * printed lines and the status together, mostly through two helpers of the fixture.
 */
#include "binding/wrapped.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "core/memory.hpp"
#include "standin.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;

// These texts are compared in full with both the printed line and the message in the status, so a
// change of wording in the library has to be made here too.
constexpr const char* kIntegerRefused = "unwrap integer from non-integer";
constexpr const char* kRealRefused = "unwrap real from non-real";
constexpr const char* kTextRefused = "unwrap char from non-char";
constexpr const char* kLogicalRefused = "unwrap logical from non-logical";
constexpr const char* kObjectRefused = "unwrap object from non object";
// Shared by all array and text list forms, whether the kind, the rank or an extent is wrong; the
// message alone does not tell which.
constexpr const char* kArrayRefused = "unwrap array from invalid type and/or shape";

// Holds the two outcome checks. They are static and take the status as an argument, so that a test
// can use a fresh status for each refusal.
class Wrapped : public ::testing::Test {
 protected:
  // The host is reset before and after, so no test depends on the state another one left.
  void SetUp() override { standin::reset(); }
  void TearDown() override { standin::reset(); }

  /// The status holds exactly this one refusal (facility 5, severity 4, code 3), printed at once.
  static void expect_refused(const KRTstatus& status, const char* message) {
    EXPECT_EQ(printed(), Lines{E(message)});
    EXPECT_EQ(status.severity, kError);
    // Stops here if there are no messages, because the next lines read the first one. It ends only
    // this helper; the calling test goes on.
    ASSERT_TRUE(status.initialised());
    EXPECT_EQ(status.messages[0].facility, kFacWrapped);
    EXPECT_EQ(status.messages[0].code, 3);
    EXPECT_EQ(status.messages[0].text.trimmed(), message);
  }
  // Accepts a status that holds messages as long as it has not failed. A test that needs no
  // message at all has to check initialised() as well.
  static void expect_clean(const KRTstatus& status) {
    EXPECT_EQ(printed(), Lines{});
    EXPECT_FALSE(failed(status));
  }

  // Good for any number of clean calls and then one refusal: expect_refused looks at the first
  // message, so a second refusal needs a status of its own.
  KRTstatus status;
};

/// One unwrap of each form into a destination that holds a known value; true when the destination
/// still holds it.
struct Unwrap {
  // Shown in the trace, but also compared with "logical" in EachUnwrapRefusesTheOtherKinds to
  // choose the wrapped value, so that name can't be changed here alone.
  const char* name;
  const char* message;
  std::function<bool(const KRTwrapped&, KRTstatus&)> run;
};

// The table behind the two tests that try each form on a value it must refuse. Each entry builds
// its own destination, so the entries can run in any order and more than once. A new form of
// unwrap needs an entry here to be covered by both tests.
std::vector<Unwrap> every_unwrap() {
  return {
      {"integer", kIntegerRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         std::int32_t v = 17;
         KRFunwrap(w, v, s);
         return v == 17;
       }},
      {"real", kRealRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         double v = 1.25;
         KRFunwrap(w, v, s);
         return v == 1.25;
       }},
      {"text", kTextRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         Text32 v("kept");
         KRFunwrap(w, v, s);
         return v.trimmed() == "kept";
       }},
      {"logical", kLogicalRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         // Starts as true, so that a stray write of false would show.
         bool v = true;
         KRFunwrap(w, v, s);
         return v;
       }},
      {"object", kObjectRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         int target = 0;
         void* v = &target;
         KRFunwrap_object(w, v, s);
         return v == &target;
       }},
      {"real array copy", kArrayRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         std::vector<double> v = {1, 2, 3, 4};
         KRFunwrap(w, Grid<double, 1>(v.data(), {4}), s);
         return v == std::vector<double>{1, 2, 3, 4};
       }},
      {"real array alloc", kArrayRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         PlainArray<double, 2> v;
         v.allocate({1, 1});
         v(0, 0) = 8;
         // A copy taken before the call, so that the comparison afterwards is with the old
         // contents and not with the array itself.
         const PlainArray<double, 2> before = v;
         KRFunwrap_alloc(w, v, s);
         return v == before;
       }},
      {"integer array pointer", kArrayRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         std::int32_t k = 3;
         PtrArray<std::int32_t, 3> v;
         v.associate(&k, {1, 1, 1});
         KRFunwrap_ptr(w, v, s);
         // Compares the address and not the value: a pointer moved to another 3 would otherwise
         // pass.
         return v.associated() && v.data() == &k;
       }},
      {"text list copy", kArrayRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         std::vector<Text80> v = {Text80("a")};
         KRFunwrap(w, std::span<Text80>(v), s);
         return v[0].trimmed() == "a";
       }},
      {"text list alloc", kArrayRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         PlainArray<Text256, 1> v;
         v.allocate({1});
         v(0) = "a";
         const PlainArray<Text256, 1> before = v;
         KRFunwrap_alloc(w, v, s);
         return v == before;
       }},
      {"text list pointer", kArrayRefused,
       [](const KRTwrapped& w, KRTstatus& s) {
         Text256 t("a");
         Vec<Text256> v(&t, 1);
         KRFunwrap_ptr(w, v, s);
         return v.data() == &t && v.size() == 1;
       }},
  };
}

// A default-made value has tag 0, which none of the kinds uses, so even the forms for scalars must
// refuse it instead of handing out a default.
TEST_F(Wrapped, EmptyValueIsRefusedByEveryUnwrap) {
  const KRTwrapped empty;
  EXPECT_EQ(KRFwrapped_tag(empty), 0);
  for (const auto& u : every_unwrap()) {
    SCOPED_TRACE(u.name);
    KRTstatus s;
    EXPECT_TRUE(u.run(empty, s));
    expect_refused(s, u.message);
  }
}

TEST_F(Wrapped, EachUnwrapRefusesTheOtherKinds) {
  // A value of a different kind than each form: a logical for all but the logical form.
  for (const auto& u : every_unwrap()) {
    SCOPED_TRACE(u.name);
    KRTstatus s;
    // The logical form would accept a logical, so it gets a real instead. For the others, false is
    // of the wrong kind, including the array forms.
    const KRTwrapped other = std::string(u.name) == "logical" ? KRFwrap(2.5) : KRFwrap(false);
    EXPECT_TRUE(u.run(other, s));
    expect_refused(s, u.message);
  }
}

// The tags are written as numbers, so a renumbering fails here. An array's tag is the scalar's tag
// plus the rank: integer rank 3 is 1 + 3 = 4 and real rank 4 is 6 + 4 = 10. A plain string and a
// fixed text are the same kind, 11.
TEST_F(Wrapped, TagsOfEveryKind) {
  std::vector<double> d(1);
  std::vector<std::int32_t> k(1);
  std::vector<Text256> t(1);
  int object = 0;
  struct Case {
    const char* name;
    // Array values here refer to the vectors above, which therefore have to outlive the table.
    KRTwrapped wrapped;
    std::int32_t tag;
  };
  const Case cases[] = {
      {"integer", KRFwrap(std::int32_t{5}), 1},
      {"integer rank 1", KRFwrap(Grid<std::int32_t, 1>(k.data(), {1})), 2},
      {"integer rank 2", KRFwrap(Grid<std::int32_t, 2>(k.data(), {1, 1})), 3},
      {"integer rank 3", KRFwrap(Grid<std::int32_t, 3>(k.data(), {1, 1, 1})), 4},
      {"integer rank 4", KRFwrap(Grid<std::int32_t, 4>(k.data(), {1, 1, 1, 1})), 5},
      {"real", KRFwrap(2.5), 6},
      {"real rank 1", KRFwrap(Grid<double, 1>(d.data(), {1})), 7},
      {"real rank 2", KRFwrap(Grid<double, 2>(d.data(), {1, 1})), 8},
      {"real rank 3", KRFwrap(Grid<double, 3>(d.data(), {1, 1, 1})), 9},
      {"real rank 4", KRFwrap(Grid<double, 4>(d.data(), {1, 1, 1, 1})), 10},
      {"text", KRFwrap("abc"), 11},
      {"fixed text", KRFwrap(Text32("abc")), 11},
      {"logical", KRFwrap(true), 12},
      {"object", KRFwrap_object(&object), 13},
      {"text list", KRFwrap(Vec<Text256>(t.data(), 1)), 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KRFwrapped_tag(c.wrapped), c.tag);
  }
  // Wrapping never reports.
  KRTwrapped w;
  KRFwrap(std::int32_t{1}, w, status);
  KRFwrap(Grid<double, 4>(d.data(), {1, 1, 1, 1}), w, status);
  KRFwrap("x", w, status);
  expect_clean(status);
  // Stricter than expect_clean: not even an informational message may have been started.
  EXPECT_FALSE(status.initialised());
}

// Both reals can be held exactly in binary, so plain equality is right. Each destination starts
// with a value different from the one expected.
TEST_F(Wrapped, ScalarsRoundTrip) {
  int object = 0;
  std::int32_t i = 0;
  double r = 0;
  bool l = false;
  void* o = nullptr;
  KRFunwrap(KRFwrap(std::int32_t{-7}), i, status);
  KRFunwrap(KRFwrap(-0.125), r, status);
  KRFunwrap(KRFwrap(true), l, status);
  KRFunwrap_object(KRFwrap_object(&object), o, status);
  expect_clean(status);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(r, -0.125);
  EXPECT_TRUE(l);
  EXPECT_EQ(o, &object);
}

// Each kind has its own member in the value, and wrapping again does not clear the others. The
// stale 5 must not be reachable through an unwrap, because the tag now says real.
TEST_F(Wrapped, LaterWrapReplacesTheTagOnly) {
  KRTwrapped w;
  KRFwrap(std::int32_t{5}, w, status);
  KRFwrap(2.5, w, status);
  EXPECT_EQ(KRFwrapped_tag(w), kWrapReal);
  EXPECT_EQ(w.integer, 5);  // left as it was, but no longer selected

  // Neither 5 nor 0, so both a leaked old integer and a cleared destination would be noticed.
  std::int32_t i = 11;
  KRFunwrap(w, i, status);
  expect_refused(status, kIntegerRefused);
  EXPECT_EQ(i, 11);

  // A new status, because the fixture's one now holds the refusal and would count as failed.
  KRTstatus s;
  double r = 0;
  KRFunwrap(w, r, s);
  EXPECT_FALSE(failed(s));
  EXPECT_EQ(r, 2.5);
}

TEST_F(Wrapped, TextsAreCutOrPadded) {
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += static_cast<char>('a' + i % 26);
  // The value keeps 256 characters, so the last 44 of the 300 are lost at wrapping and no wider
  // destination can bring them back.
  const KRTwrapped w = KRFwrap(long_text);
  EXPECT_EQ(w.text.view(), long_text.substr(0, 256));

  // Filled beforehand, so that each of its ten characters has to be overwritten.
  FixedText<10> shorter("xxxxxxxxxx");
  FixedText<300> longer;
  KRFunwrap(w, shorter, status);
  KRFunwrap(w, longer, status);
  expect_clean(status);
  EXPECT_EQ(shorter.view(), long_text.substr(0, 10));
  // 256 kept characters and 44 blanks make up the 300.
  EXPECT_EQ(longer.view(), long_text.substr(0, 256) + std::string(44, ' '));

  // An empty text is still a text: it overwrites "old" with blanks and is not refused.
  Text256 blank("old");
  KRFunwrap(KRFwrap(""), blank, status);
  EXPECT_TRUE(blank.blank());
}

// All three unwraps are made before the source is changed. The change then separates the forms:
// the two copies must still hold 6, and the shared pointer must show 99.
TEST_F(Wrapped, ArraysAreReferredToNotCopied) {
  std::vector<double> a = {1, 2, 3, 4, 5, 6};
  const Grid<double, 2> array(a.data(), {2, 3});
  const KRTwrapped w = KRFwrap(array);

  std::vector<double> copy(6, 0);
  PlainArray<double, 2> allocated;
  PtrArray<double, 2> shared;
  KRFunwrap(w, Grid<double, 2>(copy.data(), {2, 3}), status);
  KRFunwrap_alloc(w, allocated, status);
  KRFunwrap_ptr(w, shared, status);
  expect_clean(status);

  // Offset 1 + 2*2 = 5, the last element of the source.
  array(1, 2) = 99;
  EXPECT_EQ(w.real_2(1, 2), 99);
  ASSERT_TRUE(shared.associated());
  EXPECT_EQ(shared.extents(), (std::array<Index, 2>{2, 3}));
  EXPECT_EQ(shared.data(), a.data());  // its first element is the wrapped array's first one
  EXPECT_EQ(shared(1, 2), 99);
  EXPECT_EQ(copy, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(allocated.allocated());
  EXPECT_EQ(allocated.extents(), (std::array<Index, 2>{2, 3}));
  EXPECT_EQ(std::vector<double>(allocated.flat().begin(), allocated.flat().end()),
            (std::vector<double>{1, 2, 3, 4, 5, 6}));

  // Whatever the pointer referred to before is left alone.
  std::vector<double> other = {7};
  // Already refers to other storage. The unwrap must only move the pointer, neither writing to nor
  // releasing what it referred to.
  PtrArray<double, 2> repointed;
  repointed.associate(other.data(), {1, 1});
  KRFunwrap_ptr(w, repointed, status);
  EXPECT_EQ(repointed.data(), a.data());
  EXPECT_EQ(other, std::vector<double>{7});
}

TEST_F(Wrapped, ShapesMustAgree) {
  std::vector<double> four = {1, 2, 3, 4};
  std::vector<double> six = {1, 2, 3, 4, 5, 6};
  const KRTwrapped rank1 = KRFwrap(Grid<double, 1>(four.data(), {4}));
  const KRTwrapped rank2 = KRFwrap(Grid<double, 2>(six.data(), {2, 3}));
  struct Case {
    const char* name;
    std::function<bool(KRTstatus&)> run;  // true when the destination is unchanged
  };
  const Case cases[] = {
      {"4 elements into 3",
       [&](KRTstatus& s) {
         std::vector<double> d = {0, 0, 0};
         KRFunwrap(rank1, Grid<double, 1>(d.data(), {3}), s);
         return d == std::vector<double>{0, 0, 0};
       }},
      {"2 by 3 into 3 by 2",
       [&](KRTstatus& s) {
         // Both shapes have 6 elements, so a comparison of sizes would let this through; the
         // extents have to agree one by one.
         std::vector<double> d(6, 0);
         KRFunwrap(rank2, Grid<double, 2>(d.data(), {3, 2}), s);
         return d == std::vector<double>(6, 0);
       }},
      {"rank 2 by the rank-3 copy",
       [&](KRTstatus& s) {
         std::vector<double> d(6, 0);
         // The extents describe the same 6 elements with a trailing 1, but the rank is part of the
         // kind, so this is still refused.
         KRFunwrap(rank2, Grid<double, 3>(d.data(), {2, 3, 1}), s);
         return d == std::vector<double>(6, 0);
       }},
      {"rank 2 by the rank-3 alloc",
       [&](KRTstatus& s) {
         PlainArray<double, 3> d;
         KRFunwrap_alloc(rank2, d, s);
         return !d.allocated();
       }},
      {"rank 2 by the rank-3 pointer",
       [&](KRTstatus& s) {
         PtrArray<double, 3> d;
         KRFunwrap_ptr(rank2, d, s);
         return !d.associated();
       }},
      {"real by the integer form",
       [&](KRTstatus& s) {
         PtrArray<std::int32_t, 1> d;
         KRFunwrap_ptr(rank1, d, s);
         return !d.associated();
       }},
      {"extent beyond the allocator's range",
       [&](KRTstatus& s) {
         PlainArray<double, 1> d;
         d.allocate({2});
         // The wrapped array has no storage behind it, so the refusal has to come from the extent
         // before any element is read. The earlier allocation of 2 must survive, so it can't be
         // released before that check.
         KRFunwrap_alloc(KRFwrap(Grid<double, 1>(nullptr, {Index{3000000000}})), d, s);
         return d.allocated() && d.size() == 2;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus s;
    EXPECT_TRUE(c.run(s));
    expect_refused(s, kArrayRefused);
  }
}

// The destination does not have to match: an array of 3 becomes one of 4, where the copying form
// would refuse.
TEST_F(Wrapped, AllocReplacesTheDestination) {
  std::vector<double> four = {1, 2, 3, 4};
  PlainArray<double, 1> d;
  alloc_plain_array(d, {3}, status);
  KRFunwrap_alloc(KRFwrap(Grid<double, 1>(four.data(), {4})), d, status);
  expect_clean(status);
  ASSERT_TRUE(d.allocated());
  EXPECT_EQ(std::vector<double>(d.flat().begin(), d.flat().end()), four);

  // No elements: allocated, and empty, whether it was allocated before or not.
  const KRTwrapped none = KRFwrap(Grid<double, 1>(nullptr, {0}));
  PlainArray<double, 1> fresh;
  KRFunwrap_alloc(none, fresh, status);
  KRFunwrap_alloc(none, d, status);
  expect_clean(status);
  EXPECT_TRUE(fresh.allocated());
  EXPECT_EQ(fresh.size(), 0);
  EXPECT_TRUE(d.allocated());
  EXPECT_EQ(d.size(), 0);
}

TEST_F(Wrapped, IntegerArraysOfEveryRank) {
  std::vector<std::int32_t> k(24);
  // The values run from -5 to 18, all different, so a misplaced element or a lost sign shows.
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::int32_t>(i) - 5;
  const Grid<std::int32_t, 3> g3(k.data(), {2, 3, 4});
  // The same 24 elements as in rank 3, with an extent of 1 in the middle that must be kept.
  const Grid<std::int32_t, 4> g4(k.data(), {2, 1, 3, 4});
  PlainArray<std::int32_t, 3> a3;
  PlainArray<std::int32_t, 4> a4;
  PtrArray<std::int32_t, 4> p4;
  std::vector<std::int32_t> c3(24, 0);
  KRFunwrap_alloc(KRFwrap(g3), a3, status);
  KRFunwrap_alloc(KRFwrap(g4), a4, status);
  KRFunwrap_ptr(KRFwrap(g4), p4, status);
  KRFunwrap(KRFwrap(g3), Grid<std::int32_t, 3>(c3.data(), {2, 3, 4}), status);
  expect_clean(status);
  EXPECT_EQ(a3.extents(), g3.extents());
  EXPECT_EQ(a4.extents(), g4.extents());
  EXPECT_EQ(std::vector<std::int32_t>(a3.flat().begin(), a3.flat().end()), k);
  EXPECT_EQ(std::vector<std::int32_t>(a4.flat().begin(), a4.flat().end()), k);
  EXPECT_EQ(c3, k);
  EXPECT_EQ(p4.data(), k.data());
  EXPECT_EQ(p4(1, 0, 2, 3), g4(1, 0, 2, 3));
}

// A value got from a field and set back into that same field.
TEST_F(Wrapped, UnwrapFromItsOwnStorage) {
  PlainArray<double, 2> a;
  a.allocate({2, 2});
  for (Index i = 0; i < 4; ++i) a.flat()[static_cast<std::size_t>(i)] = static_cast<double>(i) + 0.5;
  const std::vector<double> values(a.flat().begin(), a.flat().end());
  // The value refers to the array's own storage, so source and destination are the same in both
  // unwraps below.
  const KRTwrapped w = KRFwrap(a.grid());
  KRFunwrap(w, a.grid(), status);
  // Replaces the array while its old storage is still the source, so the elements must be read
  // before that storage goes. The wrapped value is not used after this, as what it refers to may
  // be gone.
  KRFunwrap_alloc(w, a, status);
  expect_clean(status);
  ASSERT_TRUE(a.allocated());
  EXPECT_EQ(std::vector<double>(a.flat().begin(), a.flat().end()), values);

  PlainArray<Text256, 1> t;
  t.allocate({2});
  t(0) = "first";
  t(1) = "second";
  const KRTwrapped wt = KRFwrap(t.vec());
  KRFunwrap(wt, t.flat(), status);
  KRFunwrap_alloc(wt, t, status);
  expect_clean(status);
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t(0).trimmed(), "first");
  EXPECT_EQ(t(1).trimmed(), "second");
}

TEST_F(Wrapped, TextListsKeepTheirSpacing) {
  std::vector<Text256> lines(6);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = "line " + std::to_string(i) + std::string(40, 'x');
  const Vec<Text256> every_second(lines.data(), 3, 2);
  const KRTwrapped w = KRFwrap(every_second);

  std::vector<Text32> copy(3);
  PlainArray<Text80, 1> allocated;
  Vec<Text256> shared;
  KRFunwrap(w, std::span<Text32>(copy), status);
  KRFunwrap_alloc(w, allocated, status);
  KRFunwrap_ptr(w, shared, status);
  expect_clean(status);

  const std::string before = "line 2" + std::string(40, 'x');
  // Changed after the unwraps, so only the shared list may show it, as its element 1.
  lines[2] = "changed";
  EXPECT_EQ(copy[1].view(), before.substr(0, 32));
  EXPECT_EQ(copy[2].trimmed(), lines[4].view().substr(0, 32));
  ASSERT_EQ(allocated.size(), 3);
  // The line has 6 + 40 = 46 characters, which leaves 34 blanks in a Text80.
  EXPECT_EQ(allocated(1).view(), before + std::string(34, ' '));
  EXPECT_EQ(shared.size(), 3);
  EXPECT_EQ(shared.stride(), 2);
  EXPECT_EQ(shared[1].trimmed(), "changed");

  // Three lines do not go into two elements. The list is refused as a whole instead of being cut,
  // and the first element stays blank.
  std::vector<Text32> two(2);
  KRFunwrap(w, std::span<Text32>(two), status);
  expect_refused(status, kArrayRefused);
  EXPECT_TRUE(two[0].blank());
}

}  // namespace
}  // namespace vx
