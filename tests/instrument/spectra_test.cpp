// The spectra table: population from a raw file's SPEC table and its refusals, the detector rows of
// a list of spectra, the check, set and get, equality and commensurability, and the standard
// operations through the class template and the entry point.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "instrument/spectra.hpp"
#include "rawdata/raw_file_support.hpp"
#include "standin_classes.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;
using Ints = std::vector<std::int32_t>;
namespace syn = vx::synthetic;

// Two overloads because KRTspectra holds its fields as PtrArray while the detector and row lists
// come back as PlainArray. Both become a vector, so one EXPECT_EQ compares length and content
// together.
Ints values(const PtrArray<std::int32_t, 1>& a) { return {a.flat().begin(), a.flat().end()}; }
Ints values(const PlainArray<std::int32_t, 1>& a) { return {a.flat().begin(), a.flat().end()}; }

/// The five arrays in field order.
struct Table {
  // The braced tables in these tests rely on this order, lookup table first. All five have the
  // same type, so swapping two members would still compile and would show only as wrong values.
  Ints spec_lookup, spec_no, ndet, det_index, det_no;
  friend bool operator==(const Table&, const Table&) = default;
};
// gtest finds this overload by argument-dependent lookup, so a failed comparison prints the five
// lists in place of the raw bytes of the struct.
[[maybe_unused]] void PrintTo(const Table& t, std::ostream* os) {
  *os << ::testing::PrintToString(std::vector<Ints>{t.spec_lookup, t.spec_no, t.ndet, t.det_index, t.det_no});
}
Table table_of(const KRTspectra& s) {
  return {values(s.spec_lookup), values(s.spec_no), values(s.ndet), values(s.det_index), values(s.det_no)};
}

/// A valid object holding the arrays, whether or not they pass the check (its messages dropped).
KRTspectra spectra_of(const Table& t) {
  // A status of its own: a table that fails the check leaves its error here, and the tests need
  // such tables as input without their own status being touched.
  KRTstatus scratch;
  KRTspectra s;
  // spec_no goes before spec_lookup here, the reverse of their order in Table.
  KRFcreate_spectra(s, t.spec_no, t.spec_lookup, t.ndet, t.det_index, t.det_no, scratch);
  // Empties the captured console, so that a later printed() shows only what the call under test
  // wrote.
  standin::take_output();
  return s;
}

/// The example raw file: six detectors feeding spectra 1, 2, 3, 3, none and 4 of four.
const Ints kSpec{1, 2, 3, 3, 0, 4};
/// Its table for the list 2, 3.
const Table kListTwoThree{{0, 1, 2}, {2, 3}, {1, 2}, {1, 2}, {1, 2, 3}};

// Expected when the lookup gives no usable entry: the number lies outside spec_lookup, its entry
// is 0, or the entry points beyond the spectra held.
constexpr const char* kNotDefined =
    "Spectrum in mapping array is not defined in KRTspectra object (KRFgetdets_spectra),check your reference file";
constexpr const char* kNotUsed = "Spectrum in mapping array is not used (KRFgetdets_spectra),check your file";
// Expected when a spectrum's first position and count do not fit inside det_no, which includes a
// first position of 0 with a positive count.
constexpr const char* kRowsOutside =
    "Detectors of spectrum in mapping array lie outside det_no (KRFgetdets_spectra),check your file";
constexpr const char* kLookupInvalid = "spec_lookup table invalid (KRFcheck_spectra)";
// The two spaces before the bracket, here and in the next message, are part of the text that is
// compared.
constexpr const char* kIndexLengths = "spec_no, ndet and det_index array lengths incompatible  (KRFcheck_spectra)";
constexpr const char* kRowLengths = "spec_no, ndet and det_no array lengths incompatible  (KRFcheck_spectra)";

// A raw file is described here by nsp1 and one spectrum number per detector, so the place in the
// list, counted from 1, is the detector's index in the file.
class Spectra : public test::RawFileTest {
 protected:
  /// A raw file of these detectors' spectrum numbers, opened.
  KRTraw_file raw_with(std::int32_t nsp1, const Ints& spec) {
    syn::SyntheticRaw d;
    d.nsp1 = nsp1;
    // Taken from the list itself, so the detector count and the SPEC table written to the file
    // cannot disagree.
    d.ndet = static_cast<std::int32_t>(spec.size());
    d.spec = spec;
    // The counter goes up before it is used, giving SPEC1.RAW, SPEC2.RAW and so on, so a test that
    // opens one file per case does not write over an earlier one.
    return opened(write("SPEC" + std::to_string(++files_) + ".RAW", d));
  }
  int files_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Population

struct PopulateCase {
  const char* what;
  std::int32_t nsp1;
  Ints spec, list;
  Table table;
  // Expected indices in the raw file, grouped by spectrum in list order. The table's det_no counts
  // into this array and not into the file: for the list 2, 3 row 2 is raw detector 3.
  Ints detectors;
};

TEST_F(Spectra, PopulationFromTheSpecTable) {
  // Take the list 3, 5, 4. Detectors 3 and 4 feed spectrum 3, none feeds 5 and detector 6 feeds 4,
  // so the counts are 2, 0, 1 and the first positions 1, 0, 3, with 0 for a spectrum without
  // detectors. The lookup table is as long as the largest listed number, 5, and gives each
  // number's place in the list: entry 3 is 1, entry 4 is 3, entry 5 is 2. Numbers not listed have
  // 0.
  const PopulateCase cases[] = {
      {"list 2, 3", 4, kSpec, {2, 3}, kListTwoThree, {2, 3, 4}},
      {"list 1, 4", 4, kSpec, {1, 4}, {{1, 0, 0, 2}, {1, 4}, {1, 1}, {1, 2}, {1, 2}}, {1, 6}},
      {"a spectrum without detectors", 5, kSpec, {3, 5, 4}, {{0, 0, 1, 3, 2}, {3, 5, 4}, {2, 0, 1}, {1, 0, 3}, {1, 2, 3}},
       {3, 4, 6}},
      {"detectors in ascending index within a spectrum", 2, {2, 1, 2, 1}, {1, 2},
       {{1, 2}, {1, 2}, {2, 2}, {1, 3}, {1, 2, 3, 4}}, {2, 4, 1, 3}},
      {"negative spectrum numbers feed nothing", 1, {-1, 1, 0, 1}, {1}, {{1}, {1}, {2}, {1}, {1, 2}}, {2, 4}},
      {"an empty list gives an empty table", 4, kSpec, {}, {}, {}},
  };
  for (const PopulateCase& c : cases) {
    KRTraw_file raw = raw_with(c.nsp1, c.spec);
    KRTstatus status;
    KRTspectra s;
    // Set beforehand to show that population fills the arrays and the valid flag but leaves the
    // entry name alone.
    s.base.entry_name = "kept";
    PlainArray<std::int32_t, 1> detectors;
    // No case expects seven detectors, so an old allocation that was kept would show in the
    // comparison.
    detectors.allocate({7});
    KRFpopulate_spectra(s, raw, c.list, detectors, status);
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_EQ(printed(), Lines{}) << c.what;
    EXPECT_EQ(table_of(s), c.table) << c.what;
    // This holds for the empty list too: success leaves an allocated array of length zero, whereas
    // a refusal leaves it unallocated.
    EXPECT_TRUE(detectors.allocated()) << c.what;
    EXPECT_EQ(values(detectors), c.detectors) << c.what;
    EXPECT_TRUE(s.base.valid) << c.what;
    EXPECT_EQ(s.base.entry_name, "kept") << c.what;
  }
}

TEST_F(Spectra, PopulationRunsNoCheck) {
  // An empty table fails the check, and the population does not run it.
  KRTraw_file raw = raw_with(4, kSpec);
  KRTstatus status;
  KRTspectra s;
  PlainArray<std::int32_t, 1> detectors;
  KRFpopulate_spectra(s, raw, Ints{}, detectors, status);
  // The check below takes the same status, so an error left by the population would make its
  // result meaningless.
  ASSERT_FALSE(failed(status));
  KRFcheck(s, status);
  EXPECT_EQ(printed(), Lines{E(kLookupInvalid)});
}

struct RefusalCase {
  const char* what;
  std::int32_t nsp1;
  Ints spec, list;
  std::string message;
};

TEST_F(Spectra, PopulationRefusesNumbersOutsideTheRawFile) {
  const std::string outside = "Spectrum in list outside 1 to NSP1 of raw file (KRFpopulate_spectra)";
  const std::string above = "Detector spectrum number SPEC above NSP1 in raw file (KRFpopulate_spectra)";
  // The file's own SPEC numbers are tested whether or not the list asks for them. With nsp1 4, the
  // 7 in {1, 2, 7, 3} refuses a list that wants only spectrum 1, and the 5 in {1, 5} refuses even
  // an empty list.
  const RefusalCase cases[] = {
      {"listed spectrum 0", 4, kSpec, {2, 0}, outside},
      {"listed spectrum above NSP1", 4, kSpec, {2, 5}, outside},
      {"listed spectrum negative", 4, kSpec, {-3}, outside},
      // Refused before anything is sized by it.
      {"listed spectrum far above NSP1", 4, kSpec, {INT32_MAX}, outside},
      {"a detector's spectrum above NSP1", 4, {1, 2, 7, 3}, {1}, above},
      {"and with an empty list", 4, {1, 5}, {}, above},
  };
  for (const RefusalCase& c : cases) {
    KRTraw_file raw = raw_with(c.nsp1, c.spec);
    KRTstatus status;
    // Starts from a filled object, so that a refusal coming after some arrays had been overwritten
    // would show in the comparison below.
    KRTspectra s = spectra_of(kListTwoThree);
    s.base.entry_name = "before";
    PlainArray<std::int32_t, 1> detectors;
    // Allocated beforehand because a refusal treats the two outputs differently: the object keeps
    // its content, the detector array is released.
    detectors.allocate({2});
    KRFpopulate_spectra(s, raw, c.list, detectors, status);
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_EQ(printed(), Lines{E(c.message)}) << c.what;
    EXPECT_EQ(table_of(s), kListTwoThree) << c.what << ": the object as it was";
    EXPECT_TRUE(s.base.valid) << c.what;
    EXPECT_FALSE(detectors.allocated()) << c.what;
  }
}

TEST_F(Spectra, PopulationStopsAtAnEarlierErrorOrAFailedRead) {
  KRTraw_file raw = raw_with(4, kSpec);
  PlainArray<std::int32_t, 1> detectors;
  KRTspectra s;
  // With a status that has already failed, the call neither prints nor builds anything, so the
  // object is still the default one with no array associated.
  KRTstatus status = test::failed_status();
  KRFpopulate_spectra(s, raw, Ints{2}, detectors, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(s.base.valid);
  EXPECT_FALSE(s.spec_no.associated());

  // A raw-file object on no file: the reader's own message, nothing built.
  KRTraw_file none;
  // The first status already carries an error and would stop the call before it reached the
  // reader.
  KRTstatus fresh;
  KRFpopulate_spectra(s, none, Ints{2}, detectors, fresh);
  EXPECT_TRUE(failed(fresh));
  EXPECT_EQ(printed(), Lines{E("unable to open raw file")});
  EXPECT_FALSE(s.base.valid);
  EXPECT_FALSE(detectors.allocated());
}

// ---------------------------------------------------------------------------------------------
// Detector rows of a list of spectra

struct RowsCase {
  const char* what;
  Table table;
  Ints list;
  Ints rows;          // when no message
  const char* message;  // null when none
};

TEST_F(Spectra, DetectorRowsOfAList) {
  // The good table with one entry changed: spectrum 3 is looked up as the third spectrum where
  // only two are held.
  const Table corrupt_lookup{{0, 1, 3}, {2, 3}, {1, 2}, {1, 2}, {1, 2, 3}};
  // Spectrum 3 starts at position 3 with a count of 2, so it needs positions 3 and 4 of a det_no
  // that has three.
  const Table past_det_no{{0, 1, 2}, {2, 3}, {1, 2}, {1, 3}, {1, 2, 3}};
  // A first position of 0 stands for no detectors, which contradicts the count of 2 for spectrum
  // 3.
  const Table no_first{{0, 1, 2}, {2, 3}, {1, 2}, {1, 0}, {1, 2, 3}};
  // Spectrum 3 is found by the lookup but has a count of -1. With the list 3, 5 the message is
  // about the undefined 5, which shows that the lookups for the whole list come before the counts.
  const Table negative{{0, 1, 2}, {2, 3}, {1, -1}, {1, 2}, {1}};
  // Rows follow the list as given. For 3, 2 the lookup puts spectrum 3 second, with first position
  // 2 and count 2, which gives rows 2 and 3; spectrum 2 then adds row 1. Nothing is sorted or
  // merged, so 2, 2 gives 1, 1.
  const RowsCase cases[] = {
      {"list 3, 2", kListTwoThree, {3, 2}, {2, 3, 1}, nullptr},
      {"a spectrum listed twice counts twice", kListTwoThree, {2, 2}, {1, 1}, nullptr},
      {"an empty list", kListTwoThree, {}, {}, nullptr},
      {"spectrum 5, beyond the lookup table", kListTwoThree, {5}, {}, kNotDefined},
      {"spectrum 1, inside the table but not held", kListTwoThree, {2, 1}, {}, kNotDefined},
      {"spectrum 0", kListTwoThree, {0}, {}, kNotDefined},
      {"a lookup entry beyond the spectra", corrupt_lookup, {3}, {}, kNotDefined},
      {"a negative count", negative, {2, 3}, {}, kNotUsed},
      {"every number is looked up before any count", negative, {3, 5}, {}, kNotDefined},
      {"detector positions past det_no", past_det_no, {2, 3}, {}, kRowsOutside},
      {"no first position for a spectrum with detectors", no_first, {3}, {}, kRowsOutside},
  };
  for (const RowsCase& c : cases) {
    const KRTspectra s = spectra_of(c.table);
    KRTstatus status;
    PlainArray<std::int32_t, 1> rows;
    // A length that no case expects: success has to resize the array and a refusal has to release
    // it.
    rows.allocate({4});
    KRFgetdets_spectra(s, c.list, rows, status);
    if (c.message == nullptr) {
      EXPECT_FALSE(failed(status)) << c.what;
      EXPECT_EQ(printed(), Lines{}) << c.what;
      EXPECT_TRUE(rows.allocated()) << c.what;
      EXPECT_EQ(values(rows), c.rows) << c.what;
    } else {
      EXPECT_TRUE(failed(status)) << c.what;
      EXPECT_EQ(printed(), Lines{E(c.message)}) << c.what;
      EXPECT_FALSE(rows.allocated()) << c.what;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Check, set and get

TEST_F(Spectra, TheCheckRunsEveryTest) {
  // The rows with one message break one rule and keep the others. Three numbers with two counts
  // fail on the index lengths, while the counts still sum to the two detector rows. The last row
  // breaks all three: one lookup entry for a largest number of 3, one first position for two
  // spectra, and one detector row for counts that sum to 3. Its messages come in that order, so
  // the check goes on after a failure.
  const struct {
    const char* what;
    Table table;
    Lines messages;
  } cases[] = {
      {"the table of list 2, 3", kListTwoThree, {}},
      {"three spectra, two counts and two first positions", {{1, 2, 3}, {1, 2, 3}, {1, 1}, {1, 2}, {1, 2}},
       {E(kIndexLengths)}},
      {"no spectra", {}, {E(kLookupInvalid)}},
      {"a lookup table shorter than the largest number", {{0, 1}, {2, 3}, {1, 2}, {1, 2}, {1, 2, 3}},
       {E(kLookupInvalid)}},
      {"fewer detector rows than counts", {{0, 1, 2}, {2, 3}, {1, 2}, {1, 2}, {1, 2}}, {E(kRowLengths)}},
      {"all three", {{1}, {2, 3}, {1, 2}, {1}, {1}}, {E(kLookupInvalid), E(kIndexLengths), E(kRowLengths)}},
  };
  for (const auto& c : cases) {
    const KRTspectra s = spectra_of(c.table);
    KRTstatus status;
    KRFcheck(s, status);
    EXPECT_EQ(printed(), c.messages) << c.what;
    EXPECT_EQ(failed(status), !c.messages.empty()) << c.what;
  }
}

TEST_F(Spectra, SetNeedsAValidObjectOrReference) {
  KRTstatus status;
  KRTspectra s;
  // Without a reference the object itself is the starting point and must already be valid. The
  // refusal comes before the given array is stored.
  KRFset_fields(s, status, Given<KRTspectra>().with(&KRTspectra::spec_no, kListTwoThree.spec_no));
  EXPECT_EQ(printed(), Lines{E("Set can only be called on an initialised object (KRFset_spectra)")});
  EXPECT_FALSE(s.spec_no.associated());

  KRTstatus status2;
  const KRTspectra invalid;
  // Neither object is valid here, yet the message is about the reference, because a given
  // reference takes the object's place as the starting point.
  KRFset_fields(s, status2, {}, &invalid);
  EXPECT_EQ(printed(), Lines{E("Reference object MUST be initialised (KRFset_spectra)")});
  EXPECT_FALSE(s.base.valid);

  // An error already in the status stops the set without a message of its own.
  KRTspectra v = spectra_of(kListTwoThree);
  KRTstatus earlier = test::failed_status();
  KRFset_fields(v, earlier, Given<KRTspectra>().with(&KRTspectra::det_no, std::span(kSpec).first(3)));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(table_of(v), kListTwoThree);
}

TEST_F(Spectra, SetFromAReferenceThenTheGivenArraysThenTheCheck) {
  const KRTspectra reference = spectra_of(kListTwoThree);
  KRTspectra s;
  s.base.entry_name = "mine";
  KRTstatus status;
  const Ints rows{3, 2, 1};
  // The reference is copied first and the given det_no is laid over it; the other way round the
  // reference would undo 3, 2, 1. The entry name is not taken from the reference.
  KRFset_fields(s, status, Given<KRTspectra>().with(&KRTspectra::det_no, rows), &reference);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(s.base.valid);
  EXPECT_EQ(s.base.entry_name, "mine");
  EXPECT_EQ(table_of(s), (Table{{0, 1, 2}, {2, 3}, {1, 2}, {1, 2}, {3, 2, 1}}));
  EXPECT_NE(s.spec_no.data(), reference.spec_no.data()) << "storage of its own";

  // A set that fails the check keeps the new values and the valid flag.
  const Ints short_rows{1};
  // No reference is needed now, since the call before made the object valid. One detector row
  // against counts of 1 + 2 fails the check only after the array is stored, so a failed status
  // does not mean an unchanged object.
  KRFset_fields(s, status, Given<KRTspectra>().with(&KRTspectra::det_no, short_rows));
  EXPECT_EQ(printed(), Lines{E(kRowLengths)});
  EXPECT_EQ(values(s.det_no), short_rows);
  EXPECT_TRUE(s.base.valid);
}

TEST_F(Spectra, GetCopiesIntoArraysOfTheRightLength) {
  const KRTspectra s = spectra_of(kListTwoThree);
  KRTstatus status;
  // The first two match their fields exactly, three lookup entries and two numbers. The third has
  // five elements for a det_no of three, filled with sevens so that any change to it shows.
  Ints lookup(3), numbers(2), wrong(5, 7);
  KRTspectra copy;
  KRFget_fields(s, status,
                 Wanted<KRTspectra>()
                     .with(&KRTspectra::spec_lookup, std::span(lookup))
                     .with(&KRTspectra::spec_no, std::span(numbers))
                     .whole(&copy));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(lookup, kListTwoThree.spec_lookup);
  EXPECT_EQ(numbers, kListTwoThree.spec_no);
  EXPECT_EQ(table_of(copy), kListTwoThree);
  KRFget_fields(s, status, Wanted<KRTspectra>().with(&KRTspectra::det_no, std::span(wrong)));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct length to receivearray (KRFget_integer)")});
  // A wrong length clears the destination: it neither keeps the sevens nor receives the part that
  // would fit.
  EXPECT_EQ(wrong, Ints(5, 0));

  // The length error above leaves the first status failed, so the next get needs a new one.
  KRTstatus status2;
  PlainArray<std::int32_t, 1> rows, firsts;
  // Unlike the spans above, these targets are sized by the get itself, so nine elements become the
  // three of det_no.
  rows.allocate({9});
  KRFget_alloc_fields(s, status2,
                       WantedAlloc<KRTspectra>().with(&KRTspectra::det_index, &firsts).with(&KRTspectra::det_no, &rows));
  EXPECT_FALSE(failed(status2));
  EXPECT_EQ(values(firsts), kListTwoThree.det_index);
  EXPECT_EQ(values(rows), kListTwoThree.det_no);

  PtrArray<std::int32_t, 1> own;
  // This hands out access and not a copy: the pointer array ends up on the object's own storage.
  // Null is passed for the fields that are not wanted.
  KRFget_ptr_spectra(s, nullptr, nullptr, &own);
  EXPECT_EQ(own.data(), s.ndet.data());
}

// ---------------------------------------------------------------------------------------------
// Equality and commensurability

TEST_F(Spectra, EqualityLeavesTheLookupTableOut) {
  const KRTspectra a = spectra_of(kListTwoThree);
  Table t = kListTwoThree;
  // Entries 4 and 5 are 0, so the longer lookup table still describes the same two spectra.
  t.spec_lookup = {0, 1, 2, 0, 0};
  EXPECT_TRUE(KRFequal_spectra(a, spectra_of(t)));
  t = kListTwoThree;
  t.det_no = {1, 3, 2};
  EXPECT_FALSE(KRFequal_spectra(a, spectra_of(t)));
  // A shorter array, where the case before had the same length and another order; both make the
  // objects unequal.
  t.det_no = {1, 2};
  EXPECT_FALSE(KRFequal_spectra(a, spectra_of(t)));
  EXPECT_FALSE(KRFequal_spectra(a, KRTspectra{}));
}

TEST_F(Spectra, CommensurateWhenEverySpectrumHasTheSameDetectors) {
  // Row r of det_no selects element r of such a list, counted from 1. Spectrum 3 of kListTwoThree
  // has rows 2 and 3 and therefore detectors 102 and 103.
  const Ints numbers{101, 102, 103};
  // The relation asks only about the spectra of a, so it is not symmetric and b may hold more. In
  // that case a reaches 102 and 103 through rows 1 and 2 and b through rows 2 and 3: numbers are
  // compared, not rows. Order counts, as 103, 102 against 102, 103 is false. One more 0 at the end
  // of a's lookup table also gives false, though KRFequal_spectra ignores that table.
  const struct {
    const char* what;
    Table a;
    Ints detnum_a;
    Table b;
    Ints detnum_b;
    bool expected;
  } cases[] = {
      {"a table with itself", kListTwoThree, numbers, kListTwoThree, numbers, true},
      {"no spectra in a", {}, {}, kListTwoThree, numbers, true},
      {"b holds more spectra", {{0, 0, 1}, {3}, {2}, {1}, {1, 2}}, {102, 103}, kListTwoThree, numbers, true},
      {"b lacks a spectrum of a", kListTwoThree, numbers, {{0, 1, 0}, {2}, {1}, {1}, {1}}, {101}, false},
      {"a spectrum's detectors in the other order, other numbers", kListTwoThree, numbers,
       {{0, 1, 2}, {2, 3}, {1, 2}, {1, 2}, {1, 3, 2}}, numbers, false},
      {"same rows, other detector numbers", kListTwoThree, numbers, kListTwoThree, {101, 102, 999}, false},
      {"other counts", kListTwoThree, numbers, {{0, 1, 2}, {2, 3}, {2, 1}, {1, 3}, {1, 2, 3}}, numbers, false},
      {"a's lookup table longer than b's", {{0, 1, 2, 0}, {2, 3}, {1, 2}, {1, 2}, {1, 2, 3}}, numbers, kListTwoThree,
       numbers, false},
      {"a spectrum of a beyond b's lookup table", {{0, 0, 0}, {5}, {1}, {1}, {1}}, numbers, kListTwoThree, numbers,
       false},
      {"a detector row beyond a's detector numbers", kListTwoThree, {101, 102}, kListTwoThree, numbers, false},
      {"a detector row beyond b's detector numbers", kListTwoThree, numbers, kListTwoThree, {101}, false},
      {"positions past b's det_no", kListTwoThree, numbers, {{0, 1, 2}, {2, 3}, {1, 2}, {1, 3}, {1, 2, 3}}, numbers,
       false},
      {"a lookup entry of b beyond its spectra", kListTwoThree, numbers, {{0, 1, 7}, {2, 3}, {1, 2}, {1, 2}, {1, 2, 3}},
       numbers, false},
      {"a's per-spectrum arrays of unequal lengths", {{0, 1, 2}, {2, 3}, {1, 2}, {1}, {1, 2, 3}}, numbers,
       kListTwoThree, numbers, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KRFcommensurate_spectra(spectra_of(c.a), c.detnum_a, spectra_of(c.b), c.detnum_b), c.expected) << c.what;
}

// ---------------------------------------------------------------------------------------------
// Standard operations

TEST_F(Spectra, CopyDestroyAndTheNexusFile) {
  KRTstatus status;
  KRTspectra s = spectra_of(kListTwoThree);
  s.base.entry_name = "run";
  KRTspectra copy;
  KRFcopy(s, copy, status);
  EXPECT_EQ(table_of(copy), kListTwoThree);
  // A copy takes the entry name along, unlike a set from a reference.
  EXPECT_EQ(copy.base.entry_name, "run");
  EXPECT_TRUE(copy.base.valid);
  EXPECT_NE(copy.det_no.data(), s.det_no.data());

  const std::string file = path("spectra.nxs");
  KRTfileio out;
  KRFfile_open(out, file, kFileCreate, status);
  Text256 entry;  // blank: the group is named "spectra"
  KRFfile_write(s, out, entry, status);
  KRFfile_close(out, status);
  // One status runs through copy, open, write and close, so an error left by any of them is seen
  // here, before the file is read back.
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  KRTspectra back;
  KRFread_nexus(back, file, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_EQ(table_of(back), kListTwoThree);
  EXPECT_TRUE(back.base.valid);
  // The name comes back although the group itself is called something else, so it is stored in the
  // file with the arrays.
  EXPECT_EQ(back.base.entry_name, "run");

  KRFdestroy(copy, status);
  EXPECT_FALSE(copy.base.valid);
  EXPECT_FALSE(copy.spec_lookup.associated());
  EXPECT_FALSE(copy.det_no.associated());
  EXPECT_EQ(printed(), Lines{});
}

class SpectraGateways : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTspectra>();
  }
  static standin::CallResult run(const char* op, const std::vector<mxArray*>& args) {
    // The entry point expects the class name and the operation name in front of the operation's
    // own arguments.
    std::vector<mxArray*> in{standin::str("KRTspectra"), standin::str(op)};
    in.insert(in.end(), args.begin(), args.end());
    return standin::call(1, in);
  }
};

TEST_F(SpectraGateways, TheTableOfListTwoThreeChecksAsZeroAndAnEmptyOneFails) {
  // Carries the arrays by property name. The create operation takes a template object first and
  // this one second.
  mxArray* fields = standin::object("KRTspectra");
  mxSetProperty(fields, 0, "spec_lookup", standin::i32row(kListTwoThree.spec_lookup));
  mxSetProperty(fields, 0, "spec_no", standin::i32row(kListTwoThree.spec_no));
  mxSetProperty(fields, 0, "ndet", standin::i32row(kListTwoThree.ndet));
  mxSetProperty(fields, 0, "det_index", standin::i32row(kListTwoThree.det_index));
  mxSetProperty(fields, 0, "det_no", standin::i32row(kListTwoThree.det_no));
  auto created = run("create", {standin::object("KRTspectra"), fields});
  // The check below uses the first output, which is there only if create succeeded.
  ASSERT_FALSE(created.failed) << standin::take_output();
  auto checked = run("check", {created.outputs[0]});
  ASSERT_FALSE(checked.failed) << standin::take_output();
  ASSERT_TRUE(mxIsInt32(checked.outputs[0]));
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(checked.outputs[0])), 0);

  // An untouched object holds no spectra, so the lookup test fails. The raised error names only
  // the operation; the reason is on the console, and both are compared.
  auto empty = run("check", {standin::object("KRTspectra")});
  EXPECT_TRUE(empty.failed);
  EXPECT_EQ(empty.error, "LIBVEMOEXC: error returned from function \"KRTspectra_check\"");
  EXPECT_EQ(printed(), Lines{E(kLookupInvalid)});
}

}  // namespace
}  // namespace vx
