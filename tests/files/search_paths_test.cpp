// Search paths: the path object, the global list and its edits, and the resolution of names
// "path:::file" for reading and for writing, through which every open by name goes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "binding/field_args.hpp"
#include "files/search_paths.hpp"
#include "files/text_units.hpp"
#include "paths_support.hpp"

namespace vx {
namespace {

using test::E;
using test::fs::exists;
using test::Lines;
using test::printed;
using test::texts;
using test::W;

// A file that cannot be opened gives an empty text, so comparing with the expected content also
// catches a file that has gone.
std::string read_file(const std::string& name) {
  std::ifstream in(name);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SearchPaths : public test::PathsTest {};

// Follows one object through its life. Each expected failure gets a status of its own, so that the
// shared status can show at the end that no other call failed.
TEST_F(SearchPaths, PathObjectSetCheckCreateGetDestroy) {
  KRTpath p;
  KRTstatus s1;
  KRFcheck(p, s1);
  // A new object is not valid: its directory list must be allocated before it passes the check.
  EXPECT_EQ(printed(), Lines{E("directory list unallocated (KRFcheck_path)")});

  const auto dirs = texts({"  /a ", "/b"});
  KRTstatus status;
  PlainArray<Text256, 1> dir_list;
  dir_list.allocate({static_cast<Index>(dirs.size())});
  std::copy(dirs.begin(), dirs.end(), dir_list.flat().begin());
  // The name is left-adjusted and put in lower case, but the directories are not touched. The
  // counter is not given; it is set to 2 from the length of the list.
  KRFset_fields(p, status, Given<KRTpath>().with(&KRTpath::name, Text256("  My Path")).with(&KRTpath::directory, dir_list));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(p.name.str(), "my path");
  ASSERT_EQ(p.directory.size(), 2);
  EXPECT_EQ(p.directory.flat()[0].str(), "  /a");  // stored as given
  EXPECT_EQ(p.counter, 2);

  // The counter must equal the length of the list: 3 against 2 directories is refused. It is put
  // back afterwards because p serves as the reference below.
  p.counter = 3;
  KRTstatus s2;
  KRFcheck(p, s2);
  EXPECT_EQ(printed(), Lines{E("length of directory incommensurate with its counter (KRFcheck_path)")});
  p.counter = 2;

  KRTpath q;
  KRFset_fields(q, status, Given<KRTpath>().with(&KRTpath::name, Text256("OTHER")), &p);  // the reference first, then the name
  // The object is its own reference here and no field is given, so nothing may change: a copy that
  // cleared its target first would lose the directories.
  KRFset_fields(q, status, {}, &q);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(q.name.str(), "other");
  EXPECT_EQ(q.directory, p.directory);
  EXPECT_EQ(q.counter, 2);

  KRTpath r;
  KRTstatus s3;
  const PlainArray<Text256, 1> no_list;
  // Create refuses an unallocated list before it stores anything, so the name "x" does not reach
  // r. The refusal comes from KRFcreate_path itself and not from the check.
  KRFcreate_fields(r, Given<KRTpath>().with(&KRTpath::name, Text256("x")).with(&KRTpath::directory, no_list), s3);
  EXPECT_EQ(printed(), Lines{E("directory list unallocated (KRFcreate_path)")});
  EXPECT_TRUE(r.name.blank());
  KRFcreate_fields(r, Given<KRTpath>().with(&KRTpath::name, Text256("X")).with(&KRTpath::directory, q.directory), status);
  EXPECT_EQ(r.name.str(), "x");
  EXPECT_EQ(r.directory, q.directory);

  Text256 name;
  PlainArray<Text256, 1> list;
  KRTpath copy;
  // Single fields and the whole object can be asked for in one call.
  KRFget_fields(q, status, Wanted<KRTpath>().with(&KRTpath::name, name).with(&KRTpath::directory, list).whole(&copy));
  EXPECT_EQ(name.str(), "other");
  EXPECT_EQ(list, q.directory);
  EXPECT_EQ(copy.directory, q.directory);
  // The list still holds two directories from the call above. Getting an unallocated field must
  // release it, or the caller would take old directories for those of the new object.
  KRFget_fields(KRTpath{}, status, Wanted<KRTpath>().with(&KRTpath::directory, list));
  EXPECT_FALSE(list.allocated());

  // Destroying brings the object back to its first state: blank name, no list, counter 0.
  KRFdestroy(q, status);
  EXPECT_TRUE(q.name.blank());
  EXPECT_FALSE(q.directory.allocated());
  EXPECT_EQ(q.counter, 0);
  EXPECT_FALSE(failed(status));
  // Every call since the refused create must have been silent.
  EXPECT_TRUE(printed().empty());
}

// A file that was not opened and a blank entry name are enough, as neither call reports an error
// for them; the status stays good.
TEST_F(SearchPaths, FileReadAndWriteOnlyPrintALine) {
  KRTpath p;
  Text256 entry;
  KRTstatus status;
  KRFfile_read(p, KRTfileio{}, entry, status);
  KRFfile_write(p, KRTfileio{}, entry, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), (Lines{" Invalid path: error reading KRTpath from file",
                              " Invalid path : error Writing KRTpath from file"}));
}

// With no path at all the edits stay silent, whereas on a list with paths an unknown name brings a
// warning. The same holds for a path object without a directory list: adding to it does not
// allocate one.
TEST_F(SearchPaths, AnEmptyListChangesNothingAndCopiesAsOneBlankPath) {
  KRTstatus status;
  const auto dirs = texts({"/d"});
  KRFaddtoend("data", dirs, status);
  KRFaddtobeg("data", dirs, status);
  KRFdeldir("data", dirs, status);
  KRFdelpath("data", status);
  KRFshowpath("", status);
  KRFshowpath("data", status);
  KRTpath p;
  KRFaddtoend_path(p, dirs, status);
  KRFdelitem_path(p, dirs, status);
  KRFshow_path(p, status);
  EXPECT_FALSE(p.directory.allocated());
  EXPECT_EQ(KRFfind_path("data"), 0);
  EXPECT_EQ(KRFtranslate_read("data:::a.nxs"), "data:::a.nxs");
  // An unresolved name comes back exactly as given, its outer blanks included.
  EXPECT_EQ(KRFtranslate_write(" data:::a.nxs ", kFileCreate), " data:::a.nxs ");
  EXPECT_TRUE(printed().empty());

  PlainArray<KRTpath, 1> copy;
  // The copy has one element where the list has none. That element is a consistent path: one blank
  // directory and a counter of 1.
  KRFcopygpath(copy, status);
  EXPECT_EQ(printed(), Lines{W("global path object empty, returning empty path(KRFcopygpath)")});
  ASSERT_EQ(copy.size(), 1);
  const KRTpath& blank = copy.flat()[0];
  EXPECT_TRUE(blank.name.blank());
  ASSERT_EQ(blank.directory.size(), 1);
  EXPECT_TRUE(blank.directory.flat()[0].blank());
  EXPECT_EQ(blank.counter, 1);
  EXPECT_FALSE(failed(status));
}

// One sequence on a growing and shrinking list; each expected list depends on all the calls before
// it.
TEST_F(SearchPaths, AddFindEditAndRemove) {
  KRTstatus status;
  KRFaddpath("Data", texts({" /d1", "/d2 "}), status);
  // Blanks and case do not make a new name: "  DATA " is the "data" added above, so "/x" is not
  // taken.
  KRFaddpath("  DATA ", texts({"/x"}), status);
  EXPECT_EQ(printed(),
            Lines{W("path name 'DATA' already exists in global path, use KRFaddtoend/KRFaddtobeg instead(KRFaddpath)")});
  // A path may be added without directories. It counts as a path and can be found.
  KRFaddpath("empty", {}, status);
  EXPECT_EQ(test::global_list(), (std::vector<Lines>{{"data", " /d1", "/d2"}, {"empty"}}));
  // The result is a position counted from 1, with 0 for no match. The whole name must match, so
  // "dat" does not find "data".
  EXPECT_EQ(KRFfind_path(" DaTa  "), 1);
  EXPECT_EQ(KRFfind_path("EMPTY"), 2);
  EXPECT_EQ(KRFfind_path("dat"), 0);

  // The directories go in front as a block in the order given, /a before /b, and not one by one,
  // which would reverse them. Both edits left-adjust what they add; " /d1" keeps the blank with
  // which addpath stored it.
  KRFaddtobeg("data", texts({" /a", "/b"}), status);
  KRFaddtoend("DATA", texts({"  /c "}), status);
  EXPECT_EQ(test::global_list()[0], (Lines{"data", "/a", "/b", " /d1", "/d2", "/c"}));
  // Two directories from addpath, two put in front and one at the end.
  EXPECT_EQ(KRFglobal_paths()[0].counter, 5);
  // Blanks on either side are dropped from the name that the warning quotes.
  KRFaddtoend(" none", texts({"/c"}), status);
  KRFaddtobeg("none ", texts({"/c"}), status);
  EXPECT_EQ(printed(), (Lines{W("path name 'none' not found in global path(KRFaddtoend)"),
                              W("path name 'none' not found in global path(KRFaddtobeg)")}));

  // Every equal entry goes (compared left-adjusted, with regard to case); an absent one warns.
  KRFaddtoend("data", texts({"/a"}), status);
  // Before this call the list is /a, /b, " /d1", /d2, /c, /a. Both /a go, "  /d1" matches " /d1"
  // once both are left-adjusted, and "/B" does not match "/b". Three of the six remain, as the
  // counter must say.
  KRFdeldir("Data", texts({"/a", "  /d1", "/B"}), status);
  EXPECT_EQ(printed(), Lines{W("'/B' path not found in 'data' searchpath entry in global path(KRFdelitem_path)")});
  EXPECT_EQ(test::global_list()[0], (Lines{"data", "/b", "/d2", "/c"}));
  EXPECT_EQ(KRFglobal_paths()[0].counter, 3);

  KRFaddpath("third", texts({"/t"}), status);
  KRFdelpath("none", status);
  EXPECT_EQ(printed(), Lines{W("path name 'none' not found in global path(KRFdelpath)")});
  // The name is looked up even when there is nothing to remove, so an unknown path still warns.
  KRFdeldir("none", {}, status);
  EXPECT_EQ(printed(), Lines{W("path name 'none' not found in global path(KRFdeldir)")});
  // A path without directories goes with a deldir of none.
  KRFdeldir(" Empty ", {}, status);
  // The message quotes the name of the call, trimmed but with its capitals, although "empty" is
  // what the list holds.
  EXPECT_EQ(printed(), Lines{"path name 'Empty' is now empty and will be removed"});
  EXPECT_EQ(test::global_list(), (std::vector<Lines>{{"data", "/b", "/d2", "/c"}, {"third", "/t"}}));

  KRFdelpath("DATA", status);
  EXPECT_EQ(test::global_list(), (std::vector<Lines>{{"third", "/t"}}));
  // Removing the last directory takes the path with it, just as delpath would, but with a message.
  KRFdeldir("third", texts({"/t"}), status);
  EXPECT_EQ(printed(), Lines{"path name 'third' is now empty and will be removed"});
  EXPECT_TRUE(KRFglobal_paths().empty());
  EXPECT_FALSE(failed(status));
}

// A name may have 256 characters, not counting trailing blanks. A longer one is refused by addpath
// and found by no lookup; it is not cut to fit.
TEST_F(SearchPaths, NamesThatDoNotFitNameNoPath) {
  KRTstatus status;
  const std::string fits(256, 'p');
  KRFaddpath(fits, texts({"/d"}), status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(KRFfind_path(fits + "   "), 1);
  EXPECT_EQ(KRFfind_path(fits + "q"), 0);  // cut at 256 it would be the path above
  KRFaddpath(fits + "q", texts({"/d"}), status);
  EXPECT_EQ(printed(), Lines{E("path name longer than 256 characters (KRFaddpath)")});
  // Still the first path alone: the refused call added nothing.
  EXPECT_EQ(KRFglobal_paths().size(), 1u);
}

TEST_F(SearchPaths, ShowPath) {
  KRTstatus status;
  KRFaddpath("Data", texts({"/d1", "  /d2"}), status);
  KRFaddpath("maps", {}, status);
  // A blank name stands for every path and opens with a blank line; a single path has none.
  // Directories are shown left-adjusted behind four blanks, so "  /d2" lines up with "/d1", and a
  // path without directories is its header and a blank line.
  KRFshowpath("  ", status);
  EXPECT_EQ(printed(), (Lines{" ", "data:::", "    /d1", "    /d2", " ", "maps:::", " "}));
  KRFshowpath("Maps", status);
  EXPECT_EQ(printed(), (Lines{"maps:::", " "}));
  KRFshowpath("none", status);
  EXPECT_EQ(printed(), Lines{W("path name 'none' not found in global path(KRFshowpath)")});
}

// ---------------------------------------------------------------------------------------------
// Resolution

/// One resolution: the path "data" (or another name) with its directories, the files made before,
/// the name resolved, the modes, and the result ("=": the name as given). In names "@"
/// stands for the test's folder, "<ro>" for a directory in which nothing can be made and "<long>"
/// for one whose candidates do not fit 256 characters.
struct Resolution {
  // Also the suffix of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* label;
  std::vector<std::string> directories;
  std::vector<std::string> files;
  std::string given;
  std::vector<std::int32_t> modes;
  std::string expected;
  // The last two cases set "@/p", so that "@/p:::a.nxs" can be read both as a search path with a
  // file and as the plain name of an existing file.
  std::string name = "data";
};

// Keeps the test listing to the label, where GoogleTest would otherwise print the raw bytes of the
// struct.
void PrintTo(const Resolution& c, std::ostream* os) { *os << c.label; }

// In these modes KRFtranslate_write must give the same answer as KRFtranslate_read: the first
// directory that holds the file.
const std::vector<std::int32_t> kReadModes{0, 1, 3, 8};
// In these modes the first directory in which a file can be made is taken, whether or not it holds
// the file.
const std::vector<std::int32_t> kWriteModes{2, 4};

// Lays out good directories next to ones that must be passed over, and checks afterwards that
// trying them changed nothing.
class Resolutions : public test::PathsTest, public ::testing::WithParamInterface<Resolution> {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    // d1 to d3 are ordinary directories. The other three each get an entry named "junk.txt", the
    // name a write probe uses: a file, a link to a file and a link to nothing. A probe must not
    // touch these, so such a directory counts as not writable.
    for (const char* d : {"d1", "d2", "d3", "jf", "jl", "jd"}) folder(d);
    file("plain");
    file("precious", "keep\n");
    file("jf/junk.txt", "mine\n");
    // A probe that followed this link would overwrite "precious"; one that followed the next would
    // create "nowhere". Both are looked at after each case.
    test::fs::create_symlink(path("precious"), path("jl/junk.txt"));
    test::fs::create_symlink(path("nowhere"), path("jd/junk.txt"));
    if (::geteuid() == 0) {
      ro_ = "/proc";  // permissions do not stop the superuser; nothing can be made here
    } else {
      ro_ = folder("ro");
      ::chmod(ro_.c_str(), 0555);
    }
    // base is the length of the test's folder with its slash, so the new directory has 252
    // characters in all. With "/a.nxs" a candidate has 258, past the 256 that fit. If the folder
    // leaves no room for such a name, long_ stays empty and the cases are skipped.
    const std::size_t base = dir_.string().size() + 1;
    if (base < 252) long_ = folder(std::string(252 - base, 'L'));
  }
  // The mode is given back before the base class tears down; "/proc" was not changed and is left
  // alone.
  void TearDown() override {
    if (ro_ != "/proc") ::chmod(ro_.c_str(), 0755);
    PathsTest::TearDown();
  }
  // A marker counts at the start of a text and nowhere else, so "data:::a.nxs" passes through
  // unchanged.
  std::string at(std::string s) const {
    if (s.rfind("<ro>", 0) == 0) return ro_ + s.substr(4);
    if (s.rfind("<long>", 0) == 0) return long_ + s.substr(6);
    if (s.rfind("@", 0) == 0) return dir_.string() + s.substr(1);
    return s;
  }
  /// The planted "junk.txt" files and links are as they were, and no probe stayed behind.
  void expect_probes_untouched() {
    EXPECT_EQ(read_file(path("jf/junk.txt")), "mine\n");
    // Reading the link itself, and not its target, also shows that it was not replaced by a plain
    // file.
    EXPECT_EQ(test::fs::read_symlink(path("jl/junk.txt")), path("precious"));
    EXPECT_EQ(read_file(path("precious")), "keep\n");
    EXPECT_EQ(test::fs::read_symlink(path("jd/junk.txt")), path("nowhere"));
    EXPECT_FALSE(exists(path("nowhere")));
    // The walk covers the whole folder, so a probe left in any directory of the case would raise
    // the count above the three planted entries.
    int junk = 0;
    for (const auto& e : test::fs::recursive_directory_iterator(dir_))
      if (e.path().filename() == "junk.txt") ++junk;
    EXPECT_EQ(junk, 3);
  }
  // Set in SetUp to "/proc" for the superuser, otherwise to a folder without write permission.
  std::string ro_;
  std::string long_;
};

// Each case makes its files, adds its one path and resolves the same name in each of its modes.
// Since the modes run one after another on the same folders, a probe left by the first could also
// mislead the second.
TEST_P(Resolutions, ResolveAndLeaveTheDirectoriesAsTheyWere) {
  const Resolution& c = GetParam();
  if (long_.empty()) GTEST_SKIP() << "the test's folder is too long for a directory of 252 characters";
  // For "<long>/a.nxs" the file really exists, so a read that passes it over does so for the
  // length of the name and not for want of the file.
  for (const std::string& f : c.files) std::ofstream(at(f)) << "data\n";
  std::vector<Text256> dirs;
  for (const std::string& d : c.directories) dirs.emplace_back(at(d));
  KRTstatus status;
  KRFaddpath(at(c.name), dirs, status);
  ASSERT_FALSE(failed(status));
  const std::string given = at(c.given);
  const std::string expected = c.expected == "=" ? given : at(c.expected);
  for (std::int32_t mode : c.modes) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    EXPECT_EQ(KRFtranslate_write(given, mode), expected);
    // KRFtranslate_read takes no mode, so it is compared just for the modes that resolve as for
    // reading.
    if (mode != kFileReadWrite && mode != kFileCreate) {
      EXPECT_EQ(KRFtranslate_read(given), expected);
    }
  }
  expect_probes_untouched();
  EXPECT_TRUE(printed().empty());  // resolution never reports
}

// The directory, a slash and the rest of the name are joined as they stand, so "@/d1/" gives
// "@/d1//a.nxs". The name is split at its first ":::", so "data:::b:::c" asks for "b:::c". The
// last two cases resolve one name with the same files: for reading, a file that exists under the
// full name wins and the name stays; for writing that is not looked at, and the name goes to d1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resolutions,
    ::testing::Values(
        Resolution{"read_first_holding", {"@/d1", "@/d2"}, {"@/d2/a.nxs"}, "data:::a.nxs", kReadModes, "@/d2/a.nxs"},
        Resolution{"read_earlier_of_two", {"@/d1", "@/d2"}, {"@/d1/a.nxs", "@/d2/a.nxs"}, "data:::a.nxs", kReadModes,
                   "@/d1/a.nxs"},
        Resolution{"read_none_holding", {"@/d1", "@/d2"}, {}, "data:::a.nxs", kReadModes, "="},
        Resolution{"write_first_writable", {"@/d1", "@/d2"}, {"@/d2/a.nxs"}, "data:::a.nxs", kWriteModes,
                   "@/d1/a.nxs"},
        Resolution{"read_name_case_and_blanks", {"@/d1", "@/d2"}, {"@/d2/a.nxs"}, "  DaTa :::  a.nxs  ", {1},
                   "@/d2/a.nxs"},
        Resolution{"write_name_case_and_blanks", {"@/d1", "@/d2"}, {}, "  DaTa :::  a.nxs  ", {4}, "@/d1/a.nxs"},
        Resolution{"unknown_path", {"@/d1"}, {"@/d1/a.nxs"}, "other:::a.nxs", {1, 4}, "="},
        Resolution{"no_separator", {"@/d1"}, {"@/d1/a.nxs"}, "a.nxs", {1, 4}, "="},
        Resolution{"first_separator_only", {"@/d1"}, {"@/d1/b:::c"}, "data:::b:::c", {1, 4}, "@/d1/b:::c"},
        Resolution{"name_ending_in_separator", {"@/d1", "@/d2"}, {}, "data:::", {1, 4}, "@/d1/"},
        Resolution{"directory_ending_in_slash", {"@/d1/", "@/d2"}, {"@/d1/a.nxs"}, "data:::a.nxs", {1, 4},
                   "@/d1//a.nxs"},
        Resolution{"write_skips_what_refuses_a_probe",
                   {"<ro>", "@/absent", "@/plain", "@/jf", "@/jl", "@/jd", "@/d3"},
                   {},
                   "data:::new.nxs",
                   kWriteModes,
                   "@/d3/new.nxs"},
        Resolution{"write_finds_no_directory", {"<ro>", "@/jf", "@/jl", "@/jd"}, {}, "data:::new.nxs", kWriteModes, "="},
        Resolution{"read_skips_candidates_too_long", {"<long>", "@/d2"}, {"<long>/a.nxs", "@/d2/a.nxs"}, "data:::a.nxs",
                   kReadModes, "@/d2/a.nxs"},
        Resolution{"write_skips_candidates_too_long", {"<long>", "@/d2"}, {}, "data:::a.nxs", kWriteModes,
                   "@/d2/a.nxs"},
        Resolution{"blank_directory_names_none", {"", "@/d2"}, {"@/d2/a.nxs"}, "data:::a.nxs", {1, 4}, "@/d2/a.nxs"},
        Resolution{"read_existing_name_unchanged", {"@/d1", "@/d2"}, {"@/p:::a.nxs", "@/d2/a.nxs"}, "@/p:::a.nxs", {1},
                   "=", "@/p"},
        Resolution{"write_makes_no_existence_test", {"@/d1", "@/d2"}, {"@/p:::a.nxs", "@/d2/a.nxs"}, "@/p:::a.nxs", {4},
                   "@/d1/a.nxs", "@/p"}),
    [](const auto& p) { return std::string(p.param.label); });

// ---------------------------------------------------------------------------------------------
// Opens by name

TEST_F(SearchPaths, OpensResolveTheirNames) {
  const std::string d1 = folder("d1"), d2 = folder("d2"), d3 = folder("d3");
  KRTstatus status;
  KRFaddpath("data", texts({d1, d2}), status);
  KRTfileio f;
  KRFfile_open(f, "DATA:::new.nxs", kFileCreate, status);
  ASSERT_FALSE(failed(status));
  // file_name holds the resolved name: d1 is the first directory in which the file can be made.
  EXPECT_EQ(f.file_name.str(), d1 + "/new.nxs");
  KRFfile_close(f, status);
  // The type query resolves its name too, so it finds the file just written in d1.
  EXPECT_EQ(KRFfile_type("data:::new.nxs"), kFileTypeNexus);

  // Mode 3 resolves as for reading, mode 2 as for writing: d3 comes first and lacks the file.
  KRFaddtobeg("data", texts({d3}), status);
  KRFfile_open(f, "data:::new.nxs", kFileReadWriteOld, status);
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(f.file_name.str(), d1 + "/new.nxs");
  KRFfile_close(f, status);
  KRTstatus s2;
  // Resolved as for writing, the name goes to d3, which accepts new files but does not hold this
  // one. The open then fails, because this mode needs a file that exists; the error names both the
  // resolved and the given name.
  KRFfile_open(f, "data:::new.nxs", kFileReadWrite, s2);
  EXPECT_EQ(f.file_name.str(), d3 + "/new.nxs");
  EXPECT_EQ(printed(), test::open_missing(d3 + "/new.nxs", "data:::new.nxs"));

  // Unresolved names fail as usual, under the name as given.
  KRTstatus s3;
  KRFfile_open(f, " data:::none.nxs", kFileRead, s3);
  // The leading blank is dropped when the name is stored, which is why the messages show it
  // without.
  EXPECT_EQ(f.file_name.str(), "data:::none.nxs");
  EXPECT_EQ(printed(), test::open_missing("data:::none.nxs", "data:::none.nxs"));
  // A file that cannot be found is reported as text, not as an error.
  EXPECT_EQ(KRFfile_type("data:::none.nxs"), kFileTypeText);

  std::ofstream(d2 + "/map.txt") << "1 2\n";
  std::int32_t unit = 0;
  // Text files go through the same resolution: of d3, d1 and d2, the last alone holds map.txt.
  KRFfile_open_ascii("data:::map.txt", "OLD", unit, status);
  EXPECT_FALSE(failed(status));
  std::string line;
  std::getline(*KRFunit_stream(unit), line);
  EXPECT_EQ(line, "1 2");
  // The unit is closed here because the failing open below uses the same variable again.
  KRFclose_unit(unit);
  KRTstatus s4;
  KRFfile_open_ascii("data:::nomap.txt", "OLD", unit, s4);
  EXPECT_EQ(printed(), (Lines{E(test::cannot_open("data:::nomap.txt", ENOENT) + " (KRFfile_open)"),
                              E("ERROR: Unable to open file data:::nomap.txt(KRFfile_open)")}));
  // Closing the unit after a failed open must print nothing.
  KRFclose_unit(unit);
  EXPECT_TRUE(printed().empty());
}

// If no directory serves, the name comes back unresolved, and creating it as it stands would make
// a file called "gone:::x.nxs" in the current folder. The open must refuse it and give the reason.
TEST_F(SearchPaths, AnOpenForWritingRefusesANameThatStillNamesAPath) {
  KRTstatus status;
  KRFaddpath("gone", texts({"/no/such/folder"}), status);
  ASSERT_FALSE(failed(status));
  const test::CurrentFolder here(dir_);  // where a name left as given would be made
  // Three reasons are told apart: no directory in which the file can be made (modes resolved as
  // for writing), no directory that holds it (modes resolved as for reading), and no path of that
  // name.
  const std::string no_folder = "search path 'gone' has no folder in which file 'x.nxs' can be made (KRFfile_open)";
  const std::string not_held = "search path 'gone' has no folder holding file 'x.nxs' (KRFfile_open)";
  const auto no_path = [](const std::string& path) {
    return "no search path '" + path + "' for file 'x.nxs' (KRFfile_open)";
  };
  struct Case {
    std::int32_t mode;
    std::string name;
    Lines printed;
  };
  // kFileCreateXml expects the reason for reading although it creates a file, since it resolves
  // that way. An unknown path is quoted with its own capitals but without its blanks: "
  // NoSuch:::x.nxs " gives 'NoSuch'.
  const Case cases[] = {
      {kFileReadWrite, "gone:::x.nxs", {E(no_folder), E("Error in KRFfile_open of gone:::x.nxs")}},
      {kFileCreate, "gone:::x.nxs", {E(no_folder), E("Error in KRFfile_open of gone:::x.nxs")}},
      {kFileReadWriteOld, "gone:::x.nxs", {E(not_held), E("Error in KRFfile_open of gone:::x.nxs")}},
      {kFileCreateXml, "gone:::x.nxs", {E(not_held), E("Error in KRFfile_open of gone:::x.nxs")}},
      {kFileCreate, " NoSuch:::x.nxs ", {E(no_path("NoSuch")), E("Error in KRFfile_open of NoSuch:::x.nxs")}},
      {kFileReadWrite, "nosuch:::x.nxs", {E(no_path("nosuch")), E("Error in KRFfile_open of nosuch:::x.nxs")}},
      // Reading is as it was: the open fails on the name as given.
      {kFileRead, "gone:::x.nxs", test::open_missing("gone:::x.nxs", "gone:::x.nxs")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " in mode " + std::to_string(c.mode));
    KRTfileio f;
    KRTstatus s;
    KRFfile_open(f, c.name, c.mode, s);
    EXPECT_TRUE(failed(s));
    EXPECT_EQ(printed(), c.printed);
    // No file was opened, yet the object keeps the mode that was asked for.
    EXPECT_EQ(f.file_id[0], 0);
    EXPECT_EQ(f.mode, c.mode);
    // The test's folder is the current one and starts empty, so any file made under the unresolved
    // name would show up here.
    EXPECT_TRUE(test::fs::is_empty(dir_)) << "a file was made in the current folder";
  }
}

// The directory has 250 characters and the name 12, so with the slash the candidate has 263. Cut
// at 256 it would end in "/abcde", which is made here as a real object file: opening it would
// succeed on the wrong file.
TEST_F(SearchPaths, ACandidateTooLongIsNotOpenedCut) {
  const std::size_t base = dir_.string().size() + 1;
  if (base >= 250) GTEST_SKIP() << "the test's folder is too long";
  const std::string longer = folder(std::string(250 - base, 'L'));  // 250 characters
  const std::string d2 = folder("d2");
  const std::string name = "abcdefgh.nxs";
  // What the name would be cut to at 256 characters: an object file that must not be opened.
  const std::string cut = (longer + "/" + name).substr(0, 256);
  KRTstatus status;
  // Makes both decoys: the cut name, at exactly 256 characters, through the library, and the full
  // name of 263 as a plain text file, since it is too long for the library's names.
  for (const std::string& n : {cut, longer + "/" + name}) {
    KRTfileio f;
    if (n.size() > 256) {
      std::ofstream(n) << "not opened either\n";
      continue;
    }
    KRFfile_open(f, n, kFileCreate, status);
    KRFfile_close(f, status);
  }
  ASSERT_FALSE(failed(status));
  KRFaddpath("data", texts({longer}), status);
  KRTfileio f;
  KRTstatus s1;
  KRFfile_open(f, "data:::" + name, kFileRead, s1);
  // The error shows the name as given, so neither decoy was tried: the candidate was passed over
  // as if the directory did not hold the file.
  EXPECT_EQ(printed(), test::open_missing("data:::" + name, "data:::" + name));
  // The cut name is a NeXus file, so the answer "text" shows that the type query did not look at
  // it either.
  EXPECT_EQ(KRFfile_type("data:::" + name), kFileTypeText);

  // A later directory that fits takes it.
  KRFaddtoend("data", texts({d2}), status);
  KRFfile_open(f, "data:::" + name, kFileCreate, status);
  // The long directory still comes first in the list; it is skipped for its length, and the file
  // is made in d2.
  EXPECT_EQ(f.file_name.str(), d2 + "/" + name);
  KRFfile_close(f, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace vx
