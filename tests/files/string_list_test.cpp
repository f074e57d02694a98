// String lists and histories: growth by rooms, edits by position, set from a reference, the checks
// that keep every edit inside its list, the classes' own file routines, and a history moved through
// an object file by the field visitor, as the run-file header stores one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/support.hpp"
#include "files/nexus_groups.hpp"
#include "files/string_list.hpp"
#include "files_support.hpp"

namespace vx {
namespace {

using test::E;
using test::lines_of;
using test::Lines;
using test::printed;
using test::Texts;
using test::texts_of;

// Sets list and count directly, with no check between them, so that tests can also build objects
// whose count does not fit the list.
KRTstring_list string_list(std::initializer_list<std::string> texts, std::int32_t count) {
  KRTstring_list s;
  s.list = lines_of(texts);
  s.count = count;
  return s;
}

KRThistory history(std::initializer_list<std::string> texts, std::int32_t counter) {
  KRThistory h;
  h.entry = lines_of(texts);
  h.counter = counter;
  return h;
}

/// A history of six entries in ten rooms, as six entries added make it.
KRThistory six_of_ten(KRTstatus& status) {
  KRThistory h;
  for (const char* t : {"one", "two", "three", "four", "five", "six"}) KRFadditem_history(h, t, status);
  return h;
}

// The first five entries fill the blank rooms of the first allocation; the sixth finds none free
// and brings five more, filled with NaN, of which it takes one.
const Texts kSixOfTen{"one", "two", "three", "four", "five", "six", "NaN", "NaN", "NaN", "NaN"};

class StringLists : public test::FilesTest {
 protected:
  // For the calls that should succeed. Refusals mostly get a status of their own, so one expected
  // error does not hide whether the other calls went well.
  KRTstatus status;
};

TEST_F(StringLists, AppendAllocatesFiveBlankRoomsAndGrowsByFiveWithNaN) {
  KRTstring_list s;
  KRFappend_string_list(s, "  lead", status);
  EXPECT_EQ(texts_of(s.list), (Texts{"  lead", "", "", "", ""}));  // leading blanks kept
  EXPECT_EQ(s.count, 1);
  for (const char* t : {"b", "c", "d", "e"}) KRFappend_string_list(s, t, status);
  EXPECT_EQ(s.list.size(), 5);
  KRFappend_string_list(s, "f", status);
  EXPECT_EQ(texts_of(s.list), (Texts{"  lead", "b", "c", "d", "e", "f", "NaN", "NaN", "NaN", "NaN"}));
  EXPECT_EQ(s.count, 6);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(StringLists, GrowMakesRoomForAtLeastFiveMore) {
  KRTstring_list s = string_list({"a", "b", "c"}, 3);
  KRFgrow_string_list(s, 0, status);
  EXPECT_EQ(s.list.size(), 3);  // room enough: unchanged
  // 3 in use and 7 more need 10 rooms, beyond the 8 that a growth by five would give.
  KRFgrow_string_list(s, 7, status);
  EXPECT_EQ(texts_of(s.list), (Texts{"a", "b", "c", "NaN", "NaN", "NaN", "NaN", "NaN", "NaN", "NaN"}));
  KRTstring_list fresh;
  fresh.count = 9;  // an unallocated list holds nothing, whatever its count says
  KRFgrow_string_list(fresh, 1, status);
  EXPECT_EQ(texts_of(fresh.list), (Texts{"", "", "", "", ""}));
  // The count is put back to 0 along with the new list; left at 9 it would lie outside the 5
  // rooms.
  EXPECT_EQ(fresh.count, 0);
  EXPECT_FALSE(failed(status));
  // Room past the 32-bit count is refused, the list kept.
  KRFgrow_string_list(s, 2147483647, status);
  // 3 in use plus 2147483647 more would be 2147483650, past the largest 32-bit integer.
  EXPECT_EQ(printed(), Lines{E("string_list count cannot pass 2147483647 (KRFgrow_string_list)")});
  EXPECT_EQ(s.list.size(), 10);
}

TEST_F(StringLists, InsertMovesTheTextsFromTheIndexOnOnePlaceDown) {
  KRTstring_list s = string_list({"a", "b", "c", "", ""}, 3);
  // Indices count from 1, so this puts the text in front of all others; the move uses one of the
  // two spare rooms and the size stays 5.
  KRFinsert_item_string_list(s, 1, " x", status);
  EXPECT_EQ(texts_of(s.list), (Texts{" x", "a", "b", "c", ""}));
  EXPECT_EQ(s.count, 4);
  // Index 4 equals the count: y takes room 4, c moves to room 5, and the list is now full at 5 of
  // 5.
  KRFinsert_item_string_list(s, 4, "y", status);  // before the last text in use
  EXPECT_EQ(texts_of(s.list), (Texts{" x", "a", "b", "y", "c"}));
  KRFinsert_item_string_list(s, 2, "z", status);  // a full list grows first
  EXPECT_EQ(texts_of(s.list), (Texts{" x", "z", "a", "b", "y", "c", "NaN", "NaN", "NaN", "NaN"}));
  EXPECT_EQ(s.count, 6);
  // 6 is the count and so the last index a replacement may take, though the list has 10 rooms.
  KRFreplace_item_string_list(s, 6, "last", status);
  KRFreplace_item_string_list(s, 1, "first", status);
  EXPECT_EQ(texts_of(s.list), (Texts{"first", "z", "a", "b", "y", "last", "NaN", "NaN", "NaN", "NaN"}));
  EXPECT_EQ(s.count, 6);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(StringLists, TextsAreCutAt256Characters) {
  KRTstring_list s;
  KRFappend_string_list(s, std::string(300, 'x'), status);
  EXPECT_EQ(s.list(0).str(), std::string(256, 'x'));
  KRThistory h;
  // Cut first, then moved left: the two leading blanks leave 254 characters.
  KRFadditem_history(h, "  " + std::string(300, 'y'), status);
  EXPECT_EQ(h.entry(0).str(), std::string(254, 'y'));
}

/// An edit that must be refused, and the one message it gives.
struct Refusal {
  const char* label;
  std::function<void(KRTstring_list&, KRTstatus&)> edit;
  KRTstring_list before;
  std::string message;
};

TEST_F(StringLists, EditsOutsideTheTextsInUseAreRefusedAndChangeNothing) {
  const auto insert = [](std::int32_t i) {
    return [i](KRTstring_list& s, KRTstatus& st) { KRFinsert_item_string_list(s, i, "new", st); };
  };
  const auto replace = [](std::int32_t i) {
    return [i](KRTstring_list& s, KRTstatus& st) { KRFreplace_item_string_list(s, i, "new", st); };
  };
  const auto append = [](KRTstring_list& s, KRTstatus& st) { KRFappend_string_list(s, "new", st); };
  const KRTstring_list abc = string_list({"a", "b", "c", "", ""}, 3);
  const std::string insert_index = "list invalid index (KRFinsert_item_string_list)";
  const std::string replace_index = "list invalid index (KRFreplace_item_string_list)";
  // 20 rooms with a count of 50: index 30 passes a comparison with the count yet lies outside the
  // list, so only the check of the count against the list catches it.
  KRTstring_list twenty;
  twenty.list.allocate({20});
  twenty.count = 50;
  KRTstring_list negative = abc;
  // Count -1 would send the next append to room 0, in front of the first one.
  negative.count = -1;
  KRTstring_list counted_without_list;
  // KRFgrow_string_list takes a list without rooms as empty and resets its count; an insertion
  // instead refuses the count of 3, as the length is 0.
  counted_without_list.count = 3;
  // With 3 texts in use an insertion takes indices 1 to 3, since it goes before an existing text;
  // index 4 is refused although rooms 4 and 5 are free. An empty list thus has no valid index, and
  // its first text comes by append.
  const std::vector<Refusal> cases{
      {"insert behind the last text", insert(4), abc, insert_index},
      {"insert at 0", insert(0), abc, insert_index},
      {"insert into an empty list", insert(1), KRTstring_list{}, insert_index},
      {"replace at 0", replace(0), abc, replace_index},
      {"replace behind the last text", replace(4), abc, replace_index},
      {"insert with a count beyond the list", insert(30), twenty,
       "string_list count 50 outside 0 to 20, the length of its list (KRFcheck)"},
      {"replace with a count beyond the list", replace(50), twenty,
       "string_list count 50 outside 0 to 20, the length of its list (KRFcheck)"},
      {"append with a count beyond the list", append, twenty,
       "string_list count 50 outside 0 to 20, the length of its list (KRFcheck)"},
      {"append with a negative count", append, negative,
       "string_list count -1 outside 0 to 5, the length of its list (KRFcheck)"},
      {"insert with a count but no list", insert(2), counted_without_list,
       "string_list count 3 outside 0 to 0, the length of its list (KRFcheck)"},
  };
  for (const Refusal& c : cases) {
    KRTstatus st;
    KRTstring_list s = c.before;
    c.edit(s, st);
    EXPECT_TRUE(failed(st)) << c.label;
    EXPECT_EQ(printed(), Lines{E(c.message)}) << c.label;
    EXPECT_EQ(s.list, c.before.list) << c.label;
    EXPECT_EQ(s.count, c.before.count) << c.label;
  }
}

TEST_F(StringLists, TheChecksRefuseAnUnallocatedListAndACountOutsideIt) {
  struct Case {
    std::function<void(KRTstatus&)> check;
    Lines lines;
  };
  const std::vector<Case> cases{
      {[](KRTstatus& s) { KRFcheck(KRTstring_list{}, s); }, {E("string_list unallocated (KRFcheck)")}},
      {[](KRTstatus& s) { KRFcheck(KRThistory{}, s); }, {E("entry list unallocated (KRFcheck_history)")}},
      {[](KRTstatus& s) { KRFcheck(string_list({"a", "b"}, 3), s); },
       {E("string_list count 3 outside 0 to 2, the length of its list (KRFcheck)")}},
      {[](KRTstatus& s) { KRFcheck(history({"a"}, -2), s); },
       {E("entry list counter -2 outside 0 to 1, the length of its list (KRFcheck_history)")}},
      // The gateway check runs on every object, with no stop at the first error.
      {[](KRTstatus& s) {
         std::vector<KRThistory> h{KRThistory{}, history({"a"}, 1), history({"a"}, 4)};
         // The middle object, 1 entry in 1 room, is good and adds no line; the last has counter 4
         // for 1 room.
         KRFcreate_array<KRThistory>(h, s);
       },
       {E("entry list unallocated (KRFcheck_history)"),
        E("entry list counter 4 outside 0 to 1, the length of its list (KRFcheck_history)")}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    KRTstatus s;
    cases[i].check(s);
    EXPECT_TRUE(failed(s)) << i;
    EXPECT_EQ(printed(), cases[i].lines) << i;
  }
  // Both ends of the range are good: a count of 0 with rooms allocated, and a counter equal to the
  // number of rooms.
  KRFcheck(string_list({"a", "b"}, 0), status);
  KRFcheck(history({"a", "b"}, 2), status);
  EXPECT_FALSE(failed(status));
}

TEST_F(StringLists, AdditemAdjustsLeftAndGrowsByFive) {
  KRThistory h;
  // Blanks in front are removed here, where KRFappend_string_list keeps them.
  KRFadditem_history(h, "   run 12  ", status);
  EXPECT_EQ(texts_of(h.entry), (Texts{"run 12", "", "", "", ""}));
  EXPECT_EQ(h.counter, 1);
  KRThistory six = six_of_ten(status);
  EXPECT_EQ(texts_of(six.entry), kSixOfTen);
  EXPECT_EQ(six.counter, 6);
  // An unallocated list counts as empty; an empty history starts again from five blank rooms.
  KRThistory stale;
  stale.counter = 7;
  KRFadditem_history(stale, "x", status);
  EXPECT_EQ(texts_of(stale.entry), (Texts{"x", "", "", "", ""}));
  // Seven rooms with counter 0 are given up for five blank ones; if they were kept, the old texts
  // would still stand behind the new one.
  KRThistory emptied = history({"old", "old", "old", "old", "old", "old", "old"}, 0);
  KRFadditem_history(emptied, "x", status);
  EXPECT_EQ(texts_of(emptied.entry), (Texts{"x", "", "", "", ""}));
  EXPECT_EQ(emptied.counter, 1);
  EXPECT_FALSE(failed(status));
  // A counter beyond the list is refused before anything is written.
  KRThistory broken = history({"a", "b"}, 9);
  KRTstatus st;
  KRFadditem_history(broken, "x", st);
  EXPECT_EQ(printed(), Lines{E("entry list counter 9 outside 0 to 2, the length of its list (KRFcheck_history)")});
  EXPECT_EQ(texts_of(broken.entry), (Texts{"a", "b"}));
  EXPECT_EQ(broken.counter, 9);
}

TEST_F(StringLists, SetFromAReferenceKeepsItsCountAndItsSpareRooms) {
  const KRThistory reference = six_of_ten(status);
  KRThistory copy = history({"gone"}, 1);
  KRFset_history(copy, status, nullptr, &reference);
  EXPECT_EQ(texts_of(copy.entry), kSixOfTen);
  EXPECT_EQ(copy.counter, 6);
  // A copy goes on from the reference's last entry, into its spare rooms.
  KRFadditem_history(copy, "seven", status);
  // Entry 7 uses the first of the four NaN rooms, at position 6 from 0; had the counter been taken
  // from the list's length, 10, the copy would have grown to 15.
  EXPECT_EQ(copy.entry.size(), 10);
  EXPECT_EQ(copy.counter, 7);
  EXPECT_EQ(copy.entry(6), "seven");

  // Two texts in 4 rooms, so a count taken from the length would come out as 4 and be noticed.
  KRTstring_list list_reference = string_list({"a", "b", "", ""}, 2);
  KRTstring_list list_copy;
  KRFset_string_list(list_copy, status, nullptr, &list_reference);
  EXPECT_EQ(texts_of(list_copy.list), (Texts{"a", "b", "", ""}));
  EXPECT_EQ(list_copy.count, 2);
  // Source and target are one object here; releasing the target's list before copying would lose
  // the texts.
  KRFset_string_list(list_copy, status, nullptr, &list_copy);  // the object as its own reference
  EXPECT_EQ(list_copy.count, 2);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(StringLists, SetGetAndCreateWithAList) {
  KRTstring_list s = string_list({"a", "b", "c", "d", "e", "f"}, 2);
  const PlainArray<Text256, 1> given = lines_of({" p", "q"});
  // A plain list carries no count, so each of its texts is in use: the count becomes its length,
  // 2, and the six old rooms are gone.
  KRFset_string_list(s, status, &given);
  EXPECT_EQ(texts_of(s.list), (Texts{" p", "q"}));
  EXPECT_EQ(s.count, 2);
  // The reference is taken first, then the list given replaces its texts.
  const KRTstring_list reference = string_list({"r", "", ""}, 1);
  // The reference brings 3 rooms and count 1; both must give way to the 2 texts of the list given,
  // count included.
  KRFset_string_list(s, status, &given, &reference);
  EXPECT_EQ(texts_of(s.list), (Texts{" p", "q"}));
  EXPECT_EQ(s.count, 2);

  PlainArray<Text256, 1> out = lines_of({"old"});
  KRTstring_list whole;
  // Both forms bring the spare rooms along, but only the whole object tells that 1 of the 3 is in
  // use.
  KRFget_string_list(reference, status, &out, &whole);
  EXPECT_EQ(texts_of(out), (Texts{"r", "", ""}));
  EXPECT_EQ(texts_of(whole.list), (Texts{"r", "", ""}));
  EXPECT_EQ(whole.count, 1);
  // An unallocated source makes the target unallocated too, so the three texts from the call
  // before do not remain. The set at the end of this test uses that empty out.
  KRFget_string_list(KRTstring_list{}, status, &out);
  EXPECT_FALSE(out.allocated());
  EXPECT_EQ(KRFget_ptr_string_list(s).data(), s.list.data());  // a view, not a copy

  KRThistory h;
  KRFcreate_history(h, lines_of({"x", "y"}), status);
  EXPECT_EQ(texts_of(h.entry), (Texts{"x", "y"}));
  EXPECT_EQ(h.counter, 2);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());

  KRTstatus st;
  // Create looks at the list before it touches the object and so leaves the count at 2; the set
  // below empties the object first and checks afterwards.
  KRFcreate_string_list(s, PlainArray<Text256, 1>{}, st);
  EXPECT_EQ(printed(), Lines{E("string_list unallocated (KRFcreate)")});
  EXPECT_EQ(s.count, 2);  // not set
  KRTstatus st2;
  KRFcreate_history(h, PlainArray<Text256, 1>{}, st2);
  EXPECT_EQ(printed(), Lines{E("entry list unallocated (KRFcreate_history)")});
  // An unallocated list given to a set empties the object, which the check then refuses.
  KRTstatus st3;
  KRFset_string_list(s, st3, &out);
  EXPECT_FALSE(s.list.allocated());
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(printed(), Lines{E("string_list unallocated (KRFcheck)")});
}

TEST_F(StringLists, DestroyReleasesTheListAndZeroesTheCount) {
  KRTstring_list s = string_list({"a"}, 1);
  KRThistory h = six_of_ten(status);
  KRFdestroy(s, status);
  KRFdestroy(h, status);
  EXPECT_FALSE(s.list.allocated());
  EXPECT_EQ(s.count, 0);
  EXPECT_FALSE(h.entry.allocated());
  EXPECT_EQ(h.counter, 0);
}

/// A record that holds a history as a field, as a run file's header does.
struct Header {
  static constexpr std::string_view class_name = "KRTheader";
  Text256 title;
  KRThistory command_line;
  std::int32_t run = 0;
  static constexpr auto fields = field_list(field("title", &Header::title), field("command_line", &Header::command_line),
                                            field("run", &Header::run));
};

class HistoryFiles : public test::FilesTest {
 protected:
  KRTstatus status;
  template <class C, class Run>
  void in_file(std::int32_t mode, Run run) {
    KRTfileio f;
    KRFfile_open(f, path("history.nxs"), mode, status);
    // An ASSERT leaves only the function it stands in: run is not called on a file that did not
    // open, yet the test itself goes on after in_file.
    ASSERT_FALSE(failed(status));
    run(f);
    KRFfile_close(f, status);
  }
  bool has_group(const std::string& name) {
    bool found = false;
    in_file<Header>(kFileRead, [&](KRTfileio& f) {
      Text256 cls;
      KRBfindGroup(f, name, cls, found, status);
    });
    return found;
  }
};

TEST_F(HistoryFiles, AHistoryFieldRoundTripsThroughTheFieldVisitor) {
  Header out{"a run", six_of_ten(status), 42};
  Text256 entry = "header";
  in_file<Header>(kFileCreate, [&](KRTfileio& f) { KRFfile_write(out, f, entry, status); });
  Header in;
  in_file<Header>(kFileRead, [&](KRTfileio& f) { KRFfile_read(in, f, entry, status); });
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(in.title, "a run");
  EXPECT_EQ(texts_of(in.command_line.entry), kSixOfTen);  // spare rooms too
  EXPECT_EQ(in.command_line.counter, 6);
  EXPECT_EQ(in.run, 42);
  EXPECT_TRUE(printed().empty());
}

TEST_F(HistoryFiles, AnEmptyHistoryFieldReadsBackEmpty) {
  Header out{"no commands", KRThistory{}, 1};
  // Starts with an entry that is not in the file: if the read passed over the missing field, stale
  // and counter 1 would remain.
  Header in{"", history({"stale"}, 1), 0};
  Text256 entry = "header";
  in_file<Header>(kFileCreate, [&](KRTfileio& f) { KRFfile_write(out, f, entry, status); });
  // The unallocated list is left out of the file with a line of information; the status stays
  // good.
  EXPECT_EQ(printed(), Lines{"+VEMOEXC-I, Filewrite: Field entry is NULL; ignoring"});
  in_file<Header>(kFileRead, [&](KRTfileio& f) { KRFfile_read(in, f, entry, status); });
  EXPECT_FALSE(failed(status));
  EXPECT_FALSE(in.command_line.entry.allocated());
  EXPECT_EQ(in.command_line.counter, 0);
}

TEST_F(HistoryFiles, TheVisitorMovesAHistoryAsAGroupOfItsOwn) {
  KRThistory out = six_of_ten(status);
  Text256 entry = "commands";
  // Calls the visitor directly, because KRFfile_write for a KRThistory picks the class's own
  // routine, which prints a line and stores nothing.
  in_file<KRThistory>(kFileCreate,
                      [&](KRTfileio& f) { detail::file_run<KRThistory, KRTfile_write_target>(out, f, entry, status); });
  KRThistory in;
  in_file<KRThistory>(kFileRead,
                      [&](KRTfileio& f) { detail::file_run<KRThistory, KRTfile_read_target>(in, f, entry, status); });
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(texts_of(in.entry), kSixOfTen);
  EXPECT_EQ(in.counter, 6);
  EXPECT_TRUE(has_group("commands"));
}

TEST_F(HistoryFiles, AHistoryFieldTakesPartInTheOtherModesToo) {
  Header h{"a run", six_of_ten(status), 42};
  KRTwrapped counter;
  // counter is not a field of Header itself; it is found inside command_line.
  KRFget_by_name(h, "counter", counter, status);
  EXPECT_EQ(counter.integer, 6);
  KRTwrapped entries;
  KRFget_by_name(h, "entry", entries, status);
  // The same address means the wrapped array refers to the history's own rooms, so a change
  // through it changes h.
  EXPECT_EQ(entries.text_array.data(), h.command_line.entry.data());  // in place
  KRTwrapped three;
  KRFwrap(std::int32_t{3}, three, status);
  // Only the counter is written; the list keeps its ten rooms, so the history now has 3 entries in
  // use.
  KRFset_by_name(h, "counter", three, status);
  EXPECT_EQ(h.command_line.counter, 3);
  KRFdisplay(h, status);
  EXPECT_EQ(printed(), (Lines{" KRTheader", "- title = 'a run'", "- command_line = KRThistory", "- run =       42"}));
  KRFinit(h, status);  // the counter undefined, the list left as it is
  EXPECT_EQ(h.command_line.counter, 0);
  EXPECT_EQ(h.command_line.entry.size(), 10);
  EXPECT_FALSE(failed(status));
}

TEST_F(HistoryFiles, TheClassesOwnFileRoutinesTouchNoFile) {
  KRThistory h = six_of_ten(status);
  KRTstring_list s = string_list({"a"}, 1);
  const KRThistory h0 = h;
  const KRTstring_list s0 = s;
  Text256 entry;
  in_file<KRThistory>(kFileCreate, [&](KRTfileio& f) {
    KRFfile_write(h, f, entry, status);
    KRFfile_read(h, f, entry, status);
    EXPECT_FALSE(failed(status));  // lines, not messages
    EXPECT_EQ(printed(), (Lines{" Invalid path : error Writing history from file",
                                " Invalid path: error reading history from file"}));
    // The string list's routines do set an error, unlike those of the history, so they get their
    // own status and the check of the shared one stays meaningful.
    KRTstatus st;
    KRFfile_write(s, f, entry, st);
    KRFfile_read(s, f, entry, st);
    EXPECT_TRUE(failed(st));
    EXPECT_EQ(printed(), (Lines{E("error (KRFfile_write)"), E("string list error (KRFfile_read)")}));
  });
  EXPECT_EQ(h.entry, h0.entry);
  EXPECT_EQ(h.counter, h0.counter);
  EXPECT_EQ(s.list, s0.list);
  EXPECT_TRUE(entry.blank());
  // The file was created and closed above, so has_group can open it; a write that had stored its
  // object under such a name would be found.
  EXPECT_FALSE(has_group("history"));
  EXPECT_FALSE(has_group("string_list"));
}

}  // namespace
}  // namespace vx
