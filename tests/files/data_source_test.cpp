// The data source: items added 20 rows at a time, lookups by datatype, removal and replacement,
// the check and what it keeps the editors from, set, get and create, and the class template's
// populate-from-file reading an object from the file that a data source names.
#include "files/data_source.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "binding/field_args.hpp"
#include "core/options.hpp"
#include "files_support.hpp"
#include "gateways/class_list.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;
using test::W;
using Texts = std::vector<std::string>;

// For comparison with view(), which shows the whole 256 characters; str() leaves out the trailing
// blanks.
const std::string kBlank256(256, ' ');

Texts rows_of(const DataSourceList& l) {
  Texts t;
  // str() drops the padding, so a blank row appears here as an empty string.
  for (const Text256& x : l.flat()) t.push_back(x.str());
  return t;
}

/// Rows first to first + n - 1 (0-based) of a list, trimmed.
Texts rows_of(const DataSourceList& l, std::size_t first, std::size_t n) {
  // The range must lie within the list: nothing checks it, and iterators past the end would be
  // undefined behaviour. Callers assert or know the size first.
  const Texts all = rows_of(l);
  return Texts(all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(first + n));
}

DataSourceList list_of(const Texts& texts) {
  DataSourceList l;
  // Exactly as many rows as texts, without the spare rows that additem makes. That makes it fit
  // for lists whose lengths are meant to disagree.
  l.allocate({static_cast<Index>(texts.size())});
  for (std::size_t i = 0; i < texts.size(); ++i) l(static_cast<Index>(i)) = texts[i];
  return l;
}

/// A data source of the items (path, datatype, object name) added in order.
KRTdata_source source_of(const std::vector<Texts>& items) {
  KRTdata_source s;
  KRTstatus status;
  // Each item must bring three texts, since the third is read without a look at the size. The
  // items share one status, so a single check after the loop covers them.
  for (const Texts& i : items) KRFadditem_data_source(s, i[0], i[1], i[2], status);
  EXPECT_FALSE(failed(status));
  return s;
}

class DataSource : public test::FilesTest {};

TEST_F(DataSource, FirstItemMakesTwentyBlankRows) {
  KRTdata_source s;
  KRTstatus status;
  KRFadditem_data_source(s, "  run1.raw  ", "  RawFile ", "  entry one ", status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(s.counter, 1);
  for (const DataSourceList* l : {&s.path, &s.datatype, &s.object_name}) {
    ASSERT_EQ(l->size(), 20);
    // Row 0 holds the item, so the blank rows run from 1 to 19. The comparison is over the full
    // width and would catch unset characters.
    for (Index i = 1; i < 20; ++i) EXPECT_EQ(l->flat()[static_cast<std::size_t>(i)].view(), kBlank256);
  }
  // Left-adjusted; only the datatype changes case.
  EXPECT_EQ(s.path(0).view(), "run1.raw" + std::string(248, ' '));
  EXPECT_EQ(s.datatype(0).str(), "rawfile");
  EXPECT_EQ(s.object_name(0).str(), "entry one");
  EXPECT_TRUE(printed().empty());
}

TEST_F(DataSource, TheTwentyFirstItemGrowsTheListsByTwenty) {
  KRTdata_source s;
  KRTstatus status;
  for (int i = 1; i <= 21; ++i) KRFadditem_data_source(s, "p" + std::to_string(i), "t", "o", status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(s.counter, 21);
  for (const DataSourceList* l : {&s.path, &s.datatype, &s.object_name}) {
    ASSERT_EQ(l->size(), 40);
    // The item added last is at index 20, which leaves the 19 rows from 21 to 39 with the fill.
    // The rows of the first allocation were blank, so the two kinds of unused row differ.
    EXPECT_EQ(rows_of(*l, 21, 19), Texts(19, "NaN"));  // the growth fill
  }
  // These two rows lie on either side of the old end of the list: p20 was carried over by the
  // growth and p21 went into the first new row.
  EXPECT_EQ(rows_of(s.path, 19, 2), (Texts{"p20", "p21"}));
  // A counter of 0 over allocated lists starts them afresh.
  s.counter = 0;
  KRFadditem_data_source(s, "fresh", "t", "o", status);
  // The lists shrink from 40 rows to 20 and row 1 is blank, not "p2". So the counter decides, and
  // old rows are not used again.
  EXPECT_EQ(s.path.size(), 20);
  EXPECT_EQ(rows_of(s.path, 0, 2), (Texts{"fresh", ""}));
}

TEST_F(DataSource, LookupsFindItemsOfTheDatatypeInItemOrder) {
  KRTdata_source s = source_of({{"a.raw", "rawfile", "undefined"},
                                {"map.txt", "detmapfile", "m"},
                                {"b.raw", "RAWFILE", "second"}});
  KRTstatus status;
  Text256 path, object;
  bool found = false;
  // A start value no lookup gives, so that the 1 expected below must have been written by the
  // call.
  std::int32_t at = -1;
  // The keyword is lowered and stripped of outer blanks before it is compared, so the three
  // spellings find the same item.
  for (const char* key : {"rawfile", "RawFile", "  rawfile  "}) {
    KRFfindpath_data_source(s, key, path, object, found, status, &at);
    EXPECT_TRUE(found) << key;
    EXPECT_EQ(path.str(), "a.raw");
    EXPECT_EQ(object.str(), "undefined");
    // The position counts from 1, whereas s.path(0) is the same item in the list.
    EXPECT_EQ(at, 1);
  }
  DataSourceList paths, names;
  KRFfindpaths_data_source(s, "RAWFILE", paths, names, found, status);
  EXPECT_TRUE(found);
  // The lists that come back have a row for each match, here 2, and no spare rows like the 20 of
  // the data source.
  EXPECT_EQ(rows_of(paths), (Texts{"a.raw", "b.raw"}));
  EXPECT_EQ(rows_of(names), (Texts{"undefined", "second"}));

  // Removing marks the first item in place; the next lookup finds the second.
  KRFdelitem_data_source(s, "RawFile", status);
  // Counter and rows stay as they were, so the positions of the later items do not move; that is
  // why b.raw is still found at 3 below.
  EXPECT_EQ(s.counter, 3);
  EXPECT_EQ(rows_of(s.path, 0, 3), (Texts{"REMOVED", "map.txt", "b.raw"}));
  EXPECT_EQ(rows_of(s.datatype, 0, 3), (Texts{"", "detmapfile", "rawfile"}));
  EXPECT_EQ(rows_of(s.object_name, 0, 3), (Texts{"", "m", "second"}));
  KRFfindpath_data_source(s, "rawfile", path, object, found, status, &at);
  EXPECT_EQ(path.str(), "b.raw");
  EXPECT_EQ(at, 3);
  // A blank keyword finds the removed item; a removal of what is absent changes nothing.
  KRFfindpath_data_source(s, " ", path, object, found, status, &at);
  // The datatype of a removed row is blank and a blank keyword equals it, so the marker text comes
  // back as if it were a path. Callers must not look up a blank datatype and trust the found flag.
  EXPECT_EQ(path.str(), "REMOVED");
  EXPECT_EQ(at, 1);
  const KRTdata_source before = s;
  KRFdelitem_data_source(s, "spectra", status);
  EXPECT_EQ(s.path, before.path);
  EXPECT_EQ(s.datatype, before.datatype);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(DataSource, AMissingDatatypeLeavesWhatItShould) {
  KRTdata_source s = source_of({{"a.raw", "rawfile", "x"}});
  KRTstatus status;
  // The outputs start with texts and values of their own, to show which of them a lookup without a
  // match writes.
  Text256 path("old path"), object("old name");
  bool found = true;
  std::int32_t at = 7;
  KRFfindpath_data_source(s, "detmapfile", path, object, found, status, &at);
  // The path is blanked and the position set to 0, but the object name keeps its old text. The
  // found flag is therefore the thing to test before the name is used.
  EXPECT_EQ((std::vector<std::string>{path.str(), object.str()}), (Texts{"", "old name"}));
  EXPECT_FALSE(found);
  EXPECT_EQ(at, 0);
  DataSourceList paths = list_of({"kept"}), names;
  // Set again because the lookup above cleared it; left at false, the next expectation would hold
  // whatever the call did.
  found = true;
  KRFfindpaths_data_source(s, "detmapfile", paths, names, found, status);
  EXPECT_FALSE(found);
  // The lookup of several items writes neither list when there is no match: the one with a row
  // keeps it and the other stays unallocated.
  EXPECT_EQ(rows_of(paths), Texts{"kept"});
  EXPECT_FALSE(names.allocated());
  // Stored datatypes are compared as they are: capitals or leading blanks set from outside never match.
  KRTdata_source raw;
  // The same list is given three times to get equal lengths, which the check asks for. Setting the
  // fields makes the counter 20, the length of the datatype list, so it is put back to 2 below.
  KRFset_fields(raw, status, Given<KRTdata_source>().with(&KRTdata_source::path, s.path).with(&KRTdata_source::datatype, s.path).with(&KRTdata_source::object_name, s.path));
  // Assigning to a row goes past additem, which would have lowered the text and dropped its
  // leading blanks.
  raw.datatype(0) = "RawFile";
  raw.datatype(1) = " rawfile";
  raw.counter = 2;
  KRFfindpath_data_source(raw, "rawfile", path, object, found, status);
  EXPECT_FALSE(found);
  // No match is not an error. It also shows that the lists passed the check, so the spelling alone
  // kept the rows from being found.
  EXPECT_FALSE(failed(status));
}

TEST_F(DataSource, ReplaceKeepsThePlaceOrAppends) {
  KRTdata_source s = source_of({{"a.raw", "rawfile", "x"}, {"m.txt", "detmapfile", "y"}});
  KRTstatus status;
  KRFreplaceitem_data_source(s, "  new.txt ", " DetMapFile", " z ", status);
  EXPECT_EQ(s.counter, 2);
  // The second row is overwritten in place and the first is untouched. The new texts are trimmed,
  // and the datatype lowered, as they are when an item is added.
  EXPECT_EQ(rows_of(s.path, 0, 2), (Texts{"a.raw", "new.txt"}));
  EXPECT_EQ(rows_of(s.datatype, 0, 2), (Texts{"rawfile", "detmapfile"}));
  EXPECT_EQ(rows_of(s.object_name, 0, 2), (Texts{"x", "z"}));
  KRFreplaceitem_data_source(s, "mask.txt", "DetMaskFile", "undefined", status);
  // No item had this datatype, so the replacement became an ordinary addition at the end.
  EXPECT_EQ(s.counter, 3);
  EXPECT_EQ(s.datatype(2).str(), "detmaskfile");
  EXPECT_EQ(s.path(2).str(), "mask.txt");
  EXPECT_FALSE(failed(status));
  // Unallocated lists: the lookup reports them, and the item is appended all the same.
  KRTdata_source empty;
  KRFreplaceitem_data_source(empty, "a.raw", "rawfile", "o", status);
  EXPECT_EQ(printed(), (Lines{E("path list unallocated (KRFcheck_data_source)"),
                              E("datatype list unallocated (KRFcheck_data_source)")}));
  // The errors come from the lookup that replaceitem begins with. Finding nothing, it goes on to
  // add, and the addition makes the missing lists itself.
  EXPECT_EQ(empty.counter, 1);
  EXPECT_EQ(empty.path(0).str(), "a.raw");
}

TEST_F(DataSource, APathTooLongForAnItemIsRefusedAndOtherTextsAreCut) {
  KRTdata_source s = source_of({{"a.raw", "rawfile", "x"}});
  const KRTdata_source before = s;
  const std::string long_path(257, 'p');
  for (const char* routine : {"KRFadditem_data_source", "KRFreplaceitem_data_source"}) {
    // A new status for each round, so that the failure of the first routine cannot pass for one of
    // the second.
    KRTstatus status;
    if (std::string(routine) == "KRFadditem_data_source")
      KRFadditem_data_source(s, "  " + long_path + "  ", "rawfile", "x", status);
    else
      KRFreplaceitem_data_source(s, long_path, "rawfile", "x", status);
    EXPECT_TRUE(failed(status));
    // The length is taken after the outer blanks are dropped: additem was given 2 + 257 + 2 = 261
    // characters and reports 257.
    EXPECT_EQ(printed(), Lines{E("path of 257 characters is longer than the 256 an item holds (" +
                                 std::string(routine) + ")")});
    EXPECT_EQ(s.counter, 1);
    EXPECT_EQ(s.path, before.path);
  }
  // 256 characters after the blanks fit.
  KRTstatus status;
  // 262 characters go in, and the 256 left without the blanks just fit. The whole width is then in
  // use, with no padding.
  KRFadditem_data_source(s, "   " + std::string(256, 'q') + "   ", "rawfile", "x", status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(s.path(1).view(), std::string(256, 'q'));
  // A datatype and an object name are cut at 256 characters, then left-adjusted.
  const std::string type = " " + std::string(255, 'T') + "tail";
  KRFadditem_data_source(s, "c", type, " " + std::string(300, 'o'), status);
  // The order of the steps shows in the number: the text has 260 characters, the cut leaves the
  // blank and 255 letters, and moving these to the left leaves 255. Adjusting first would have
  // kept 256.
  EXPECT_EQ(s.datatype(2).str(), std::string(255, 't'));
  EXPECT_EQ(s.object_name(2).str(), std::string(255, 'o'));
  Text256 path, object;
  bool found = false;
  // The lookup cuts and adjusts its keyword as additem does, so the same overlong text still finds
  // its item.
  KRFfindpath_data_source(s, type, path, object, found, status);
  EXPECT_TRUE(found);
  EXPECT_EQ(path.str(), "c");
  EXPECT_FALSE(failed(status));
}

/// An unsound data source: how it is made, what its check says, and whether an item can still be
/// added (lists made afresh when there is no path list).
struct Unsound {
  const char* label;
  // It is applied to a sound data source of two items in lists of 20 rows, and the numbers in the
  // expected lines follow from that.
  std::function<void(KRTdata_source&)> spoil;
  Lines check;
  // True where the path list is missing: additem then starts new lists instead of refusing. It
  // also decides what replaceitem is expected to do.
  bool additem_appends;
  Lines delitem = {};  // when it is not the check's
};

class UnsoundDataSource : public DataSource, public ::testing::WithParamInterface<Unsound> {};

TEST_P(UnsoundDataSource, NothingReadsOrWritesPastTheLists) {
  const Unsound& c = GetParam();
  KRTdata_source s = source_of({{"a.raw", "rawfile", "x"}, {"b.raw", "rawfile", "y"}});
  c.spoil(s);
  // Copied after the damage, since the routines must leave the object as they found it and not as
  // it was when sound.
  const KRTdata_source spoilt = s;
  const auto unchanged = [&] {
    EXPECT_EQ(s.path, spoilt.path);
    EXPECT_EQ(s.datatype, spoilt.datatype);
    EXPECT_EQ(s.object_name, spoilt.object_name);
    EXPECT_EQ(s.counter, spoilt.counter);
  };
  {
    KRTstatus status;
    EXPECT_FALSE(KRFcheck_data_source(s, status));
    EXPECT_EQ(printed(), c.check);
  }
  {
    KRTstatus status;
    Text256 path("p"), object("o");
    bool found = true;
    std::int32_t at = 5;
    KRFfindpath_data_source(s, "rawfile", path, object, found, status, &at);
    EXPECT_FALSE(found);
    // A failed check differs from a plain miss: there the path is blanked and the position becomes
    // 0, here both keep their old values and the found flag alone is written.
    EXPECT_EQ((Texts{path.str(), object.str()}), (Texts{"p", "o"}));  // nothing else is set
    EXPECT_EQ(at, 5);
    DataSourceList paths, names;
    KRFfindpaths_data_source(s, "rawfile", paths, names, found, status);
    EXPECT_FALSE(paths.allocated());
    // Each of the two lookups runs the check for itself, so its lines are printed twice.
    Lines twice = c.check;
    twice.insert(twice.end(), c.check.begin(), c.check.end());
    EXPECT_EQ(printed(), twice);
  }
  // The order matters: delitem leaves the object unchanged in each case, so replaceitem still
  // meets the spoilt one.
  for (const char* edit : {"delitem", "replaceitem"}) {
    KRTstatus status;
    if (std::string(edit) == "delitem")
      KRFdelitem_data_source(s, "rawfile", status);
    else
      KRFreplaceitem_data_source(s, "c.raw", "rawfile", "z", status);
    // This holds even where replaceitem did add the item: the errors of its lookup stay in the
    // status. A failed status therefore does not prove that the object is unchanged.
    EXPECT_TRUE(failed(status)) << edit;
    if (std::string(edit) == "delitem") {
      EXPECT_EQ(printed(), c.delitem.empty() ? c.check : c.delitem);
      unchanged();
    } else if (!c.additem_appends) {
      EXPECT_EQ(printed(), c.check);
      unchanged();
    } else {
      // The lookup reports the lists, and the item goes in all the same.
      EXPECT_EQ(printed(), c.check);
      // The item is the first of new lists, even in the case whose counter still said 2.
      EXPECT_EQ(s.counter, 1);
      // The spoilt state is put back, because additem below has to meet the missing lists and not
      // those replaceitem has just made.
      s = spoilt;
    }
  }
  KRTstatus status;
  KRFadditem_data_source(s, "c.raw", "rawfile", "z", status);
  if (c.additem_appends) {
    EXPECT_FALSE(failed(status));
    EXPECT_EQ(s.counter, 1);
    EXPECT_EQ(rows_of(s.path, 0, 2), (Texts{"c.raw", ""}));
    // additem by itself prints nothing about missing lists; the lines seen with replaceitem came
    // from its lookup.
    EXPECT_TRUE(printed().empty());
  } else {
    EXPECT_TRUE(failed(status));
    EXPECT_EQ(printed(), c.check);
    unchanged();
  }
}

// Two lines for three missing lists: the check does not report the object names by a line of their
// own.
const Lines kUnallocated{E("path list unallocated (KRFcheck_data_source)"),
                         E("datatype list unallocated (KRFcheck_data_source)")};
const std::string kIncompatible = E("lengths of arrays incompatible (KRFcheck_data_source)");

// The datatype list is compared with each of the other two. Shortened to 1 row it disagrees with
// both and gives two lines, while a wrong path or object name list gives one. The counter is then
// held against the shortest list: 2 is too many for 1 row or for 0, but fits a path list of 3, so
// that case has no counter line.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsoundDataSource,
    ::testing::Values(
        Unsound{"counter_past_the_rows", [](KRTdata_source& s) { s.counter = 50; },
                {E("counter 50 outside the lists of 20 rows (KRFcheck_data_source)")}, false},
        Unsound{"negative_counter", [](KRTdata_source& s) { s.counter = -1; },
                {E("counter -1 outside the lists of 20 rows (KRFcheck_data_source)")}, false},
        Unsound{"short_datatype_list", [](KRTdata_source& s) { s.datatype = list_of({"rawfile"}); },
                {kIncompatible, kIncompatible, E("counter 2 outside the lists of 1 rows (KRFcheck_data_source)")},
                false},
        Unsound{"short_path_list", [](KRTdata_source& s) { s.path = list_of({"a", "b", "c"}); }, {kIncompatible},
                false},
        Unsound{"object_names_unallocated", [](KRTdata_source& s) { s.object_name.release(); },
                {kIncompatible, E("counter 2 outside the lists of 0 rows (KRFcheck_data_source)")}, false},
        Unsound{"lists_unallocated",
                [](KRTdata_source& s) {
                  s.path.release();
                  s.datatype.release();
                  s.object_name.release();
                  // With a counter of 0 delitem stops at its own error, that there are no items,
                  // so this case names a line for it.
                  s.counter = 0;
                },
                kUnallocated, true, {E("cannot delete entry from empty dso object (KRFdelitem_data_source)")}},
        Unsound{"lists_unallocated_counter_kept",
                [](KRTdata_source& s) {
                  // The counter stays at 2 here. That adds a third line to the check, and delitem
                  // gets as far as reporting the check's lines instead of its own.
                  s.path.release();
                  s.datatype.release();
                  s.object_name.release();
                },
                {kUnallocated[0], kUnallocated[1], E("counter 2 outside the lists of 0 rows (KRFcheck_data_source)")},
                true}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(DataSource, RemovalFromNoItemsIsAnError) {
  // One data source without lists and one whose lists still hold a matching row. Both are refused
  // alike, because the counter alone says whether there are items. The loop variable is a copy, so
  // it can be changed.
  for (KRTdata_source s : {KRTdata_source{}, source_of({{"a", "rawfile", "x"}})}) {
    s.counter = 0;
    KRTstatus status;
    KRFdelitem_data_source(s, "rawfile", status);
    EXPECT_TRUE(failed(status));
    EXPECT_EQ(status.messages[0].code, 3);  // the last message added
    EXPECT_EQ(status.messages[0].facility, kFacClass);
    EXPECT_EQ(printed(), Lines{E("cannot delete entry from empty dso object (KRFdelitem_data_source)")});
  }
}

TEST_F(DataSource, SetFromAReferenceKeepsItsCounter) {
  const KRTdata_source ref = source_of({{"a.raw", "rawfile", "x"}, {"b.raw", "rawfile", "y"}});
  KRTdata_source s;
  KRTstatus status;
  KRFset_fields(s, status, {}, &ref);
  EXPECT_EQ(s.counter, 2);  // its items, not its 20 rows
  EXPECT_EQ(s.path, ref.path);
  EXPECT_EQ(s.object_name, ref.object_name);
  KRTdata_source copy;
  // The third list starts with a row, to show further down that getting an unallocated field
  // releases what the caller's list held.
  DataSourceList path, datatype, names = list_of({"gone"});
  KRFget_fields(ref, status, Wanted<KRTdata_source>().with(&KRTdata_source::path, path).with(&KRTdata_source::datatype, datatype).whole(&copy));
  EXPECT_EQ(copy.counter, 2);
  EXPECT_EQ(path, ref.path);
  EXPECT_EQ(datatype, ref.datatype);
  KRFget_fields(KRTdata_source{}, status, Wanted<KRTdata_source>().with(&KRTdata_source::object_name, names));
  EXPECT_FALSE(names.allocated());
  std::span<const Text256> view;
  view = std::get<0>(KRFget_ptr_fields(ref)).flat();
  // The same address, so the pointer form gives a view of the data source's own rows and not a
  // copy. Such a view must not be used once the list is released or the object is gone.
  EXPECT_EQ(view.data(), ref.path.data());
  // Lists given replace the object's as they are; the counter is the datatype list's length.
  const DataSourceList types = list_of({"RawFile", "x"});
  KRFset_fields(s, status, Given<KRTdata_source>().with(&KRTdata_source::datatype, types));
  // The lists given have 2 rows while path and object names still have 20. They are taken all the
  // same, with the mismatch reported, so the object stays unsound until the other lists are set as
  // well.
  EXPECT_EQ(s.counter, 2);
  EXPECT_EQ(printed(), (Lines{kIncompatible, kIncompatible}));
  KRFset_fields(s, status, Given<KRTdata_source>().with(&KRTdata_source::path, types).with(&KRTdata_source::object_name, types));
  // Set stores the texts as they are: "RawFile" keeps its capitals, which additem would have
  // lowered in a datatype.
  EXPECT_EQ(rows_of(s.path), (Texts{"RawFile", "x"}));
  EXPECT_TRUE(KRFcheck_data_source(s, status));
}

TEST_F(DataSource, CreateWantsThreeLists) {
  KRTdata_source s;
  KRTstatus status;
  // An unallocated list counts as missing even though it is passed, so two of the three lists are
  // reported below.
  const DataSourceList none, some = list_of({"a", "b"});
  KRFcreate_fields(s, Given<KRTdata_source>().with(&KRTdata_source::path, none).with(&KRTdata_source::datatype, some).with(&KRTdata_source::object_name, none), status);
  EXPECT_EQ(printed(), (Lines{E("path list unallocated (KRFcreate_data_source)"),
                              E("object_name list unallocated (KRFcreate_data_source)")}));
  // The sound list is not taken either: when a list is missing, create leaves the object without
  // the others.
  EXPECT_FALSE(s.datatype.allocated());
  KRTstatus ok;
  KRFcreate_fields(s, Given<KRTdata_source>().with(&KRTdata_source::path, some).with(&KRTdata_source::datatype, some).with(&KRTdata_source::object_name, some), ok);
  EXPECT_FALSE(failed(ok));
  // The counter is the number of rows given, since create cannot tell spare rows from items.
  EXPECT_EQ(s.counter, 2);
  // Destroy releases the lists and forgets the items.
  KRFdestroy(s, ok);
  EXPECT_FALSE(s.path.allocated());
  EXPECT_EQ(s.counter, 0);
}

TEST_F(DataSource, CreateOfAnArrayChecksEveryElement) {
  std::vector<KRTdata_source> a(2);
  KRTstatus status;
  KRFcreate_array<KRTdata_source>(a, status);
  // Two default elements give the same two lines each, so the failure of the first does not keep
  // the second from being checked.
  Lines twice = kUnallocated;
  twice.insert(twice.end(), kUnallocated.begin(), kUnallocated.end());
  EXPECT_EQ(printed(), twice);
}

TEST_F(DataSource, IsNotStoredInObjectFiles) {
  KRTdata_source s = source_of({{"a", "rawfile", "x"}});
  const KRTdata_source before = s;
  // Never opened, and still no complaint about that: the refusal to store a data source comes
  // without a look at the file.
  KRTfileio file;
  Text256 entry;
  KRTstatus status;
  KRFfile_read(s, file, entry, status);
  KRFfile_write(s, file, entry, status);
  EXPECT_EQ(printed(), (Lines{" Invalid path: error reading data source from file",
                              " Invalid path : error Writing data_source from file"}));
  // The lines are printed without an entry in the status, so a caller who tests the status alone
  // does not learn that nothing was read or written.
  EXPECT_FALSE(status.initialised());
  EXPECT_EQ(s.path, before.path);
}

TEST_F(DataSource, EveryClassOwnFileHasItsKeyword) {
  // The function is instantiated for each class of the library's list. A class added there without
  // a keyword fails this test, unless it is marked as unstored.
  LibraryClasses::for_each([](auto type) {
    using C = typename decltype(type)::type::record;
    // Unstored classes have no object file.
    if constexpr (!std::is_same_v<C, KRTfileio> && !Unstored<C>) {
      // The keyword is the short name of the class, "options" for KRToptions, and KRFpopulate_file
      // looks for the item of that datatype.
      EXPECT_TRUE(is_datatype_keyword(short_class_name(C::class_name))) << C::class_name;
    }
  });
  for (const char* k : {"rawfile", "rawfile_mult", "detmapfile", "monmapfile", "detmaskfile", "monmaskfile",
                        "genericmaskfile", "genericmapfile", "diff_inst", "chop_inst"})
    EXPECT_TRUE(is_datatype_keyword(k)) << k;
  // The test of a keyword does not lower its text, so callers have to do that first, as additem
  // does for what it stores.
  EXPECT_FALSE(is_datatype_keyword("RawFile"));
}

class PopulateFile : public DataSource {};

TEST_F(PopulateFile, ReadsTheObjectFromTheFileTheDataSourceNames) {
  const std::string file_name = path("options.nxs");
  KRTstatus status;
  KRToptions stored;
  KRFcreate_fields(stored, Given<KRToptions>().with(&KRToptions::bgrd, true).with(&KRToptions::d_int, true), status);
  // A text that a new object does not have, so finding it after the read shows that the base part
  // came from the file too.
  stored.base.entry_name = "from the file";
  {
    KRTfileio file;
    KRFfile_open(file, file_name, kFileCreate, status);
    Text256 entry;  // blank: the short name, "options"
    KRFfile_write(stored, file, entry, status);
    // The file has to be closed here, as KRFpopulate_file opens it by name further down.
    KRFfile_close(file, status);
  }
  ASSERT_FALSE(failed(status));
  // The item is the second and of mixed case with leading blanks, so it is found only because
  // additem tidies the texts. Its object name matches no entry of the file, and the read goes to
  // the default entry regardless.
  const KRTdata_source s = source_of({{"a.raw", "rawfile", "x"}, {"  " + file_name, "Options", "not used"}});
  KRToptions o;
  KRFpopulate_file(o, s, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  // m_axis was not set before the write and must come back false, which tells a real read from one
  // that sets each flag.
  EXPECT_EQ((std::vector<bool>{o.bgrd, o.m_axis, o.d_int, o.base.valid}), (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(o.base.entry_name.str(), "from the file");
}

TEST_F(PopulateFile, WithoutAnItemOfTheClassAWarningAndNoChange) {
  KRToptions o;
  // Set away from its default, so that a reset of the object would show.
  o.bgrd = true;
  KRTstatus status;
  KRFpopulate_file(o, source_of({{"a.raw", "rawfile", "x"}}), status);
  // A missing item is a warning: the caller may go on with the object it has, and has to look at
  // the severity to notice.
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(status.severity, kWarning);
  EXPECT_EQ(status.messages[0].code, 4);  // the last message added
  EXPECT_EQ(status.messages[0].facility, kFacClass);
  EXPECT_EQ(printed(), Lines{W("KRToptions file not defined in data_source (KRFpopulate_file_options)")});
  EXPECT_TRUE(o.bgrd);
  EXPECT_FALSE(o.base.valid);
  // A data source that fails its check finds nothing either: its errors, then the warning.
  KRFpopulate_file(o, KRTdata_source{}, status);
  // The check's errors come first, from the lookup, and the warning follows because that lookup
  // found nothing. The object is still left alone.
  Lines lines = kUnallocated;
  lines.push_back(W("KRToptions file not defined in data_source (KRFpopulate_file_options)"));
  EXPECT_EQ(printed(), lines);
  EXPECT_TRUE(o.bgrd);
}

TEST_F(PopulateFile, AFileThatDoesNotOpenStopsIt) {
  KRToptions o;
  KRTstatus status;
  // The item is there and names a file that was never made, so the lookup succeeds and the open
  // fails. Unlike a missing item this is an error, and no warning about the data source is
  // printed.
  KRFpopulate_file(o, source_of({{path("absent.nxs"), "options", "x"}}), status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), test::open_missing(path("absent.nxs"), path("absent.nxs")));
  // The object was not marked valid, so a failed open cannot be taken for a finished read.
  EXPECT_FALSE(o.base.valid);
}

}  // namespace
}  // namespace vx
