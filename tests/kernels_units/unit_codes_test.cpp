/*
 * Checks the table of unit codes behind the conversions: which codes each emode lists, the numbers
 * stored with them, and how a lookup turns geometry into a sign and an offset. Expected rows come
 * from expected_list(), so a changed table entry shows up as a mismatch. KRFunits_code_info
 * returns 0 for a hit and -100 for a miss, while KRFunits_codes_compatible and
 * KRFunits_check_params return 0 to accept and 1 to refuse. Lower-casing, on which the forgiving
 * lookup depends, is tested at the end.
 */
#include <cmath>
#include <string>
#include <vector>

#include "kernels/units.hpp"
#include "support.hpp"
#include "core/text.hpp"

namespace vx::units_test {
namespace {

// Expected table entry: a, b and c are the powers of path length, sine of half the angle and time,
// and s is the scale. For example "$d" is s * t / (L * sin), hence -1, -1, 1. A nonzero unit_class
// marks a momentum transfer outside emode 0: size 1 for Q, 2 for its square, negative for the
// upper branch.
struct Row {
  std::string code;
  double a, b, c, s;
  std::int32_t unit_class;
};

// The lists as the library documents them, typed out independently of the library's table.
std::vector<Row> expected_list(int emode) {
  const std::vector<Row> common = {
      {"$t", 0, 0, 1, 1, 0},
      {"$v", 1, 0, -1, 1e6, 0},
      {"$tau", -1, 0, 1, 1e-6, 0},
      {"$lam", -1, 0, 1, 0.003956033979027558, 0},
      {"$k", 1, 0, -1, 1588.2536248397116, 0},
      {"$e", 2, 0, -2, 5227037.095243507, 0},
  };
  std::vector<Row> list = common;
  // Elastic momentum transfer is a plain power law of time, so these rows carry real exponents and
  // class 0.
  if (emode == 0) {
    list.push_back({"$d", -1, -1, 1, 0.001978016989513779, 0});
    list.push_back({"$q", 1, 1, -1, 3176.5072496794232, 0});
    list.push_back({"$sq", 2, 2, -2, 10090198.307265934, 0});
    return list;
  }
  const std::string n = emode == 1 ? "2" : "1";
  // Starts at 1 because "$t" has no numbered twin. The twins repeat the plain rows, so emode 1
  // lists "$e" and "$e2" with the same numbers.
  for (std::size_t k = 1; k < common.size(); ++k) {
    Row r = common[k];
    r.code += n;
    list.push_back(r);
  }
  list.push_back({"$w", 2, 0, -2, 5227037.095243507, 0});
  list.push_back({"$wn", 2, 0, -2, 42158901.688724406, 0});
  list.push_back({"$thz", 2, 0, -2, 1263892.076384304, 0});
  list.push_back({"$q", 0, 0, 0, 0, 1});
  list.push_back({"$q+", 0, 0, 0, 0, 1});
  list.push_back({"$q-", 0, 0, 0, 0, -1});
  list.push_back({"$sq", 0, 0, 0, 0, 2});
  list.push_back({"$sq+", 0, 0, 0, 0, 2});
  list.push_back({"$sq-", 0, 0, 0, 0, -2});
  return list;
}

TEST(UnitCodes, ListsEntryByEntry) {
  for (int emode : {0, 1, 2}) {
    SCOPED_TRACE(emode);
    const auto want = expected_list(emode);
    const auto got = unit_code_list(emode);
    // An assertion that ends the test, because the loop below indexes got by the length of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      SCOPED_TRACE(want[k].code);
      EXPECT_EQ(got[k]->code, want[k].code);
      UnitInfo info;
      ASSERT_EQ(KRFunits_code_info(want[k].code, emode, 0, 10, 4, 1, 20, info), 0);
      EXPECT_EQ(info.code.trimmed(), want[k].code);
      EXPECT_EQ(info.a, want[k].a);
      EXPECT_EQ(info.b, want[k].b);
      EXPECT_EQ(info.c, want[k].c);
      EXPECT_EQ(info.s, want[k].s);
      EXPECT_EQ(info.unit_class, want[k].unit_class);
      EXPECT_EQ(KRFunits_codes_compatible(emode, want[k].code, "$t"), 0);
    }
  }
  EXPECT_TRUE(unit_code_list(3).empty());
  EXPECT_TRUE(unit_code_list(-1).empty());
}

// The time origin adds the flight time over the fixed-energy leg: 5 + 10 * 1 = 15 in emode 1, 5 +
// 4 * 1 = 9 in emode 2, and the bare 5 in emode 0. Energy transfer is efix - E in emode 1 but E -
// efix in emode 2, which flips both sign and offset.
TEST(UnitCodes, SignsAndOffsets) {
  // efix = 5227037.095243507 makes sqrt(5227037.095243507 / efix) = 1.
  const double delta = 5, x1 = 10, x2 = 4, efix = 5227037.095243507;
  struct Case {
    int emode;
    std::string code;
    std::int32_t sign;
    double offset;
  };
  const Case cases[] = {
      {0, "$t", 1, 5},
      {0, "$e", 1, 0},
      {1, "$t", 1, 15},
      {1, "$w", -1, efix},
      {1, "$wn", -1, efix * 8.065544766668696},
      {1, "$thz", -1, efix * 0.24179894907086444},
      {1, "$e2", 1, 0},
      {1, "$q-", 1, 0},
      {2, "$t", 1, 9},
      {2, "$w", 1, -efix},
      {2, "$wn", 1, -(efix * 8.065544766668696)},
      {2, "$thz", 1, -(efix * 0.24179894907086444)},
      {2, "$k1", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code + " emode " + std::to_string(c.emode));
    UnitInfo info;
    // A value no code uses, so a lookup that left the sign alone would be noticed.
    info.sign = 7;
    ASSERT_EQ(KRFunits_code_info(c.code, c.emode, delta, x1, x2, 0.5, efix, info), 0);
    EXPECT_EQ(info.sign, c.sign);
    EXPECT_EQ(info.offset, c.offset);
  }
  // The time origin of an ordinary geometry follows the formula of the converting path.
  UnitInfo t;
  KRFunits_code_info("$t", 1, 3, 10, 4, 0.5, 50, t);
  EXPECT_EQ(t.offset, 3 + 10 * std::sqrt(5227037.095243507 / 50));
}

// Lookup drops leading blanks and ignores case, then stores the code padded to five characters.
// The compatibility check is stricter: it forgives trailing blanks but neither leading ones nor
// capitals, so a code that can be looked up may still be refused for a conversion.
TEST(UnitCodes, LookupNormalisesCaseAndLeadingBlanks) {
  UnitInfo info;
  EXPECT_EQ(KRFunits_code_info("$TAU1", 2, 0, 10, 4, 1, 20, info), 0);
  EXPECT_EQ(info.code.trimmed(), "$tau1");
  EXPECT_EQ(info.code.view(), "$tau1");
  EXPECT_EQ(info.s, 1e-6);
  EXPECT_EQ(KRFunits_code_info("   $e   ", 0, 0, 10, 4, 1, 20, info), 0);
  EXPECT_EQ(info.code.view(), "$e   ");
  EXPECT_EQ(KRFunits_codes_compatible(0, "   $e", "$t"), 1);
  EXPECT_EQ(KRFunits_codes_compatible(0, "$e   ", "$t  "), 0);
  EXPECT_EQ(KRFunits_codes_compatible(0, "$E", "$t"), 1);
}

TEST(UnitCodes, NotFoundZeroesAllButTheSign) {
  struct Case {
    std::string code;
    int emode;
  };
  // "$TAU1" fails here because emode 1 numbers its codes with 2; the same text is found in emode
  // 2.
  const Case cases[] = {{"$TAU1", 1}, {"$taus1", 2}, {"      ", 0}, {"", 1}, {"$d", 1}, {"$w", 0}, {"$t", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.code + "'");
    UnitInfo info;
    info.code = "$x";
    // Nonzero beforehand, so that each zero checked below must come from the failed lookup.
    info.a = info.b = info.c = info.s = info.offset = 9;
    info.unit_class = 9;
    info.sign = -1;
    EXPECT_EQ(KRFunits_code_info(c.code, c.emode, 5, 10, 4, 1, 20, info), -100);
    EXPECT_EQ(info.code.view(), "     ");
    EXPECT_EQ(info.a, 0);
    EXPECT_EQ(info.b, 0);
    EXPECT_EQ(info.c, 0);
    EXPECT_EQ(info.s, 0);
    EXPECT_EQ(info.offset, 0);
    EXPECT_EQ(info.unit_class, 0);
    EXPECT_EQ(info.sign, -1);
  }
}

// Both codes must be in the list of the given emode, in either argument position.
TEST(UnitCodes, ListMembership) {
  EXPECT_EQ(KRFunits_codes_compatible(0, "$d", "$t"), 0);
  EXPECT_EQ(KRFunits_codes_compatible(1, "$d", "$t"), 1);
  EXPECT_EQ(KRFunits_codes_compatible(2, "$t", "$d"), 1);
  EXPECT_EQ(KRFunits_codes_compatible(0, "$w", "$t"), 1);
  EXPECT_EQ(KRFunits_codes_compatible(1, "$w", "$q-"), 0);
  EXPECT_EQ(KRFunits_codes_compatible(2, "$sq+", "$w"), 0);
  EXPECT_EQ(KRFunits_codes_compatible(1, "$e1", "$t"), 1);
  EXPECT_EQ(KRFunits_codes_compatible(2, "$e1", "$t"), 0);
  EXPECT_EQ(KRFunits_codes_compatible(3, "$t", "$t"), 1);
}

TEST(UnitCodes, GeometryCheck) {
  struct Case {
    std::int32_t emode;
    double x1, x2, efix;
    std::int32_t result;
  };
  // Emode 0 tests the sum of the paths, so 10 and -9.5 pass and 10 and -10 do not. Emode 1 needs
  // x1 and emode 2 needs x2, along with efix. A sum of exactly 1e-10 passes while 1e-11 is
  // refused. NaN passes too, because each comparison with it is false.
  const Case cases[] = {
      {1, 10, 4, 0, 1},       {0, 10, 4, 0, 0},         {0, 10, -9.5, 0, 0},   {0, 10, -10, 0, 1},
      {1, 1e-11, 4, 20, 1},   {2, 10, 1e-11, 20, 1},    {2, 10, 4, 20, 0},     {3, 10, 4, 20, 1},
      {-1, 10, 4, 20, 1},     {1, kNaN, kNaN, kNaN, 0}, {0, 5e-11, 5e-11, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.emode) + " " + std::to_string(c.x1) + " " + std::to_string(c.x2));
    // delta and twotheta are NaN throughout: the result must not depend on them.
    EXPECT_EQ(KRFunits_check_params(c.emode, kNaN, c.x1, c.x2, kNaN, c.efix), c.result);
  }
}

TEST(Locase, LowerCasesLettersOnlyOverTheWholeField) {
  std::string s = "AbC-XYZ 09 $Q+ ";
  KRFlocase(s);
  EXPECT_EQ(s, "abc-xyz 09 $q+ ");
  FixedText<8> t("$SQ-");
  KRFlocase(t);
  EXPECT_EQ(t.view(), "$sq-    ");
  // The two bytes above 0x7F must stay as they are whatever the locale. The other four characters
  // sit directly beside A, Z, a and z in ASCII and catch a range that is one too wide.
  std::string accents = "\xC4\xD6@[`{";
  KRFlocase(accents);
  EXPECT_EQ(accents, "\xC4\xD6@[`{");
}

}  // namespace
}  // namespace vx::units_test
