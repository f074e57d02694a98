// The operation engine over a class with every kind of field: MATLAB write and read, display,
// init, get and set by name, NeXus write and read, and the limits of a walk.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "binding/operation.hpp"
#include "binding/visit.hpp"
#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "gateways/frame.hpp"
#include "record_equal.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {

// Serves both as the single field inner and as the element type of items, so one walk meets the
// names base, width and units at several places; the tests by name rely on that. The initial
// values 1.5 and "meV" are what an element shows when nothing was read into it, so changing them
// means changing the expectations below.
struct KRTinner {
  static constexpr std::string_view class_name = "KRTinner";
  KRTbase base;
  double width = 1.5;
  Text32 units = "meV";
  static constexpr auto fields =
      field_list(field("base", &KRTinner::base), field("width", &KRTinner::width), field("units", &KRTinner::units));
};

// Holds one field for each way of storing data: scalars, pointer arrays, allocatable arrays, a
// fixed-size array, a nested object and an array of objects. The initial values differ from those
// filled() gives, so a test can tell a field that was read from one that kept what it held: n is 5
// here and -42 there.
struct KRTprobe {
  static constexpr std::string_view class_name = "KRTprobe";
  KRTbase base;
  Text256 title = "probe";
  double x = 2.5;
  std::int32_t n = 5;
  bool flag = false;
  PtrArray<double, 1> values;
  PtrArray<double, 2> grid;
  PlainArray<Text256, 1> lines;
  std::array<std::int32_t, 3> fixed{1, 2, 3};
  KRTinner inner;
  PlainArray<KRTinner, 1> items;
  // The order of this list is the order of the walk. The display test expects its lines in this
  // order, and the get by name ends at the third item because items comes last.
  static constexpr auto fields =
      field_list(field("base", &KRTprobe::base), field("title", &KRTprobe::title), field("x", &KRTprobe::x),
                 field("n", &KRTprobe::n), field("flag", &KRTprobe::flag), field("values", &KRTprobe::values),
                 field("grid", &KRTprobe::grid), field("lines", &KRTprobe::lines), field("fixed", &KRTprobe::fixed),
                 field("inner", &KRTprobe::inner), field("items", &KRTprobe::items));
};

namespace {

class Engine : public testing::StandinTest {
 protected:
  // The base class sets up first, then the classes are defined, since standin::object is later
  // asked for them by name. KRTbase is named too because one test sends a base part on its own.
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTprobe>();
    testing::define_standin_class<KRTbase>();
  }

  /// A valid probe with arrays in MATLAB-backed storage and three items, the second not valid.
  KRTprobe filled() {
    KRTprobe p;
    // Without this flag the send to MATLAB leaves out the whole object, and the tests would
    // compare nothing but defaults.
    p.base.valid = true;
    p.base.entry_name = "sample run";
    // The percent sign is there for the display test, which expects it to come out as a plus sign.
    p.title = "a 100% test";
    p.x = -0.05;
    p.n = -42;
    p.flag = true;
    KRFallocDims(p.values, {3}, status);
    p.values(0) = 1.0, p.values(1) = 2.0, p.values(2) = 3.0;
    KRFallocDims(p.grid, {2, 2}, status);
    // Fills the 2x2 array through its flat view with 10, 11, 12 and 13, four different values, so
    // an element that changed its place shows up in a comparison.
    for (int i = 0; i < 4; ++i) p.grid.flat()[static_cast<std::size_t>(i)] = 10.0 + i;
    p.lines.allocate({2});
    p.lines(0) = "first line";
    p.lines(1) = "second";
    p.fixed = {7, 8, 9};
    p.inner.base.valid = true;
    p.inner.width = 4.25;
    p.items.allocate({3});
    for (int i = 0; i < 3; ++i) {
      KRTinner& it = p.items(i);
      // Index 1 is the second item, element 2 when counted as MATLAB does. It still gets its own
      // values, width 101 and units "unit2", so a test can see whether an invalid element was
      // stored or left out.
      it.base.valid = (i != 1);
      it.base.entry_name = "item " + std::to_string(i + 1);
      it.width = 100.0 + i;
      it.units = "unit" + std::to_string(i + 1);
    }
    return p;
  }

  // Used by filled() as well as by the test bodies. A test that expects a refusal and then goes on
  // needs a status of its own.
  KRTstatus status;
};

/// Every field equal; with second_item_default the second item came back as the constructor made it
/// (an invalid element is not written).
void expect_same(const KRTprobe& a, const KRTprobe& b, bool second_item_default) {
  KRTprobe want = a;
  if (second_item_default) want.items(1) = KRTinner{};
  EXPECT_TRUE(testing::fields_equal(want, b));
}

TEST_F(Engine, MatlabWriteThenReadGivesTheObjectBack) {
  KRTprobe p = filled();
  mxArray* templ = standin::object("KRTprobe");
  mxArray* out = nullptr;
  // The output pointer goes in as null and must come back set. The test stops at once if it does
  // not, because the read below would have no object to work on.
  KRBsendObjectToBinding(out, templ, p, status);
  ASSERT_NE(out, nullptr);
  ASSERT_FALSE(failed(status));
  KRTprobe back;
  KRBgetObjectFromBinding(out, back, status);
  ASSERT_FALSE(failed(status));
  expect_same(p, back, true);
}

/// Sets property `name` of element `element` (1-based) of the object's property `path`, or of the
/// object itself when no path is given; the value is taken.
void set_in(mxArray* object, const char* path, std::size_t element, const char* name, mxArray* value) {
  // Without a path the element number plays no part: the value goes to the object's first element.
  if (path == nullptr) {
    mxSetProperty(object, 0, name, value);
  } else {
    // A nested object is changed on a duplicate that is then set back whole, since a property
    // can't be edited in place from outside. The duplicate can be destroyed afterwards because
    // mxSetProperty stores a copy. Element 3 becomes index 2 here: the callers count from 1,
    // mxSetProperty from 0.
    mxArray* nested = mxDuplicateArray(testing::property(object, 1, path));
    mxSetProperty(nested, element - 1, name, value);
    mxSetProperty(object, 0, path, nested);
    mxDestroyArray(nested);
  }
  // Because the value is destroyed here, a caller must pass a new array each time and not use it
  // again.
  mxDestroyArray(value);
}

// A value of another class than its field's, at any depth, fails the read with one message naming
// the field; the field keeps what it held.
TEST_F(Engine, AValueOfAnotherClassIsRefusedAtEveryDepth) {
  struct Case {
    const char* path;  // the nested object or array of objects the field is in, if any
    std::size_t element;
    const char* name;
    // A function and not an array, so the value is made only when its case runs and can be given
    // away to set_in.
    mxArray* (*value)();
    std::string refusal;
    // Looks at the object after the failed read and tells whether the refused field still has its
    // initial value.
    bool (*kept)(const KRTprobe&);
  };
  // The accepted classes differ by field: the scalar n takes double or int32, the array fixed
  // takes int32 only, and x takes double only. In the last case units of element 3 is refused, yet
  // the array has all three items and width of that element is 102, so the refusal costs one field
  // and not its neighbours.
  const Case cases[] = {
      {nullptr, 1, "n", [] { return standin::str("7"); },
       "Integer*4 field 'n' is of class char, not double or int32 (KRBgetFromBinding_i0)",
       [](const KRTprobe& p) { return p.n == 5; }},
      {nullptr, 1, "x", [] { return standin::i32row({3}); },
       "Real*8 field 'x' is of class int32, not double (KRBgetFromBinding_d0)",
       [](const KRTprobe& p) { return p.x == 2.5; }},
      {nullptr, 1, "flag", [] { return standin::num(1); },
       "Logical field 'flag' is of class double, not logical (KRBgetFromBinding_l0)",
       [](const KRTprobe& p) { return !p.flag; }},
      {nullptr, 1, "title", [] { return standin::num(5); },
       "Character field 'title' is of class double, not char (KRBgetFromBinding_c0)",
       [](const KRTprobe& p) { return p.title == "probe"; }},
      {nullptr, 1, "values", [] { return standin::i32row({1, 2}); },
       "Real*8 field 'values' is of class int32, not double (KRBgetFromBindingPtr_d1)",
       [](const KRTprobe& p) { return !p.values.associated(); }},
      {nullptr, 1, "grid", [] { return standin::cell({standin::num(1)}); },
       "Real*8 field 'grid' is of class cell, not double (KRBgetFromBindingPtr_d2)",
       [](const KRTprobe& p) { return !p.grid.associated(); }},
      {nullptr, 1, "fixed", [] { return standin::row({3, 4, 5}); },
       "Integer*4 field 'fixed' is of class double, not int32 (KRBgetFromBinding_i1)",
       [](const KRTprobe& p) { return p.fixed == std::array<std::int32_t, 3>{1, 2, 3}; }},
      {nullptr, 1, "lines", [] { return standin::logical(true); },
       "Character field 'lines' is of class logical, not char or cell (KRBgetFromBindingAlloc_c1)",
       [](const KRTprobe& p) { return !p.lines.allocated(); }},
      {nullptr, 1, "inner", [] { return standin::num(5); },
       "Object field 'inner' is of class double, not KRTinner, struct or cell (KRBoperationBegin)",
       [](const KRTprobe& p) { return p.inner.width == 1.5 && p.inner.base.initialised == kInitialisedMarker; }},
      {nullptr, 1, "base", [] { return standin::str("base"); },
       "Object field 'base' is of class char, not KRTbase, struct or cell (KRBoperationBegin)",
       [](const KRTprobe& p) { return !p.base.valid && p.base.entry_name == "unknown"; }},
      {nullptr, 1, "items", [] { return standin::row({1, 2, 3}); },
       "Object field 'items' is of class double, not KRTinner, struct or cell (KRBoperationArray)",
       [](const KRTprobe& p) { return !p.items.allocated(); }},
      {"inner", 1, "width", [] { return standin::str("wide"); },
       "Real*8 field 'width' is of class char, not double (KRBgetFromBinding_d0)",
       [](const KRTprobe& p) { return p.inner.width == 1.5; }},
      {"items", 3, "units", [] { return standin::num(3); },
       "Character field 'units' is of class double, not char (KRBgetFromBinding_c0)",
       [](const KRTprobe& p) { return p.items.size() == 3 && p.items(2).units == "meV" && p.items(2).width == 102.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    KRTprobe p = filled();
    mxArray* out = nullptr;
    KRBsendObjectToBinding(out, standin::object("KRTprobe"), p, status);
    ASSERT_FALSE(failed(status));
    set_in(out, c.path, c.element, c.name, c.value());
    // Drops whatever was printed so far, so that the comparison below sees the messages of the
    // read alone.
    standin::take_output();
    // A new status for each case keeps the expected failure out of the shared one, which the next
    // round asserts to be free of errors after its send.
    KRTstatus st;
    KRTprobe back;
    KRBgetObjectFromBinding(out, back, st);
    EXPECT_TRUE(failed(st));
    // Compares all that was printed, so a second message, for instance from an enclosing level,
    // fails the test as well.
    EXPECT_EQ(test::printed(), test::Lines{test::E(c.refusal)});
    EXPECT_TRUE(c.kept(back));
  }
}

// An empty value of any class stands for a value not given: the field keeps what it held.
TEST_F(Engine, AnEmptyValueOfAnyClassIsNotGiven) {
  KRTprobe p = filled();
  mxArray* out = nullptr;
  KRBsendObjectToBinding(out, standin::object("KRTprobe"), p, status);
  // A char value with content is refused for n, as the test above shows with "7"; with no elements
  // its class no longer matters.
  set_in(out, nullptr, 1, "n", standin::str(""));
  set_in(out, nullptr, 1, "title", mxCreateDoubleMatrix(0, 0, mxREAL));
  set_in(out, nullptr, 1, "values", mxCreateCellMatrix(0, 0));
  // One extent of zero is enough to count as empty: this value is 1x0, the others 0x0.
  set_in(out, nullptr, 1, "fixed", mxCreateDoubleMatrix(1, 0, mxREAL));
  set_in(out, nullptr, 1, "lines", mxCreateDoubleMatrix(0, 0, mxREAL));
  set_in(out, nullptr, 1, "inner", mxCreateDoubleMatrix(0, 0, mxREAL));
  set_in(out, nullptr, 1, "items", standin::str(""));
  standin::take_output();
  KRTprobe back;
  KRBgetObjectFromBinding(out, back, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(test::printed(), test::Lines{});
  // A newly constructed probe supplies the expected values, so this test follows when the initial
  // values of the class change.
  const KRTprobe fresh;
  EXPECT_EQ(back.n, fresh.n);
  EXPECT_EQ(back.title, fresh.title);
  EXPECT_FALSE(back.values.associated());
  EXPECT_EQ(back.fixed, fresh.fixed);
  EXPECT_FALSE(back.lines.allocated());
  EXPECT_EQ(back.inner.width, fresh.inner.width);
  // Not given means that the array stays unallocated, which is not the same as allocated with no
  // elements.
  EXPECT_FALSE(back.items.allocated());
  EXPECT_EQ(back.x, p.x);  // the fields given are read
}

TEST_F(Engine, NestedWritesReachExactlyTheElementTheyName) {
  KRTprobe p = filled();
  // filled() leaves the second item invalid, and an invalid element is not written; its width
  // would then not be the 101 the loop expects.
  p.items(1).base.valid = true;  // all three written
  mxArray* out = nullptr;
  KRBsendObjectToBinding(out, standin::object("KRTprobe"), p, status);
  const mxArray* items = testing::property(out, 1, "items");
  ASSERT_EQ(mxGetNumberOfElements(items), 3u);
  // Elements count from 1 here, so element e carries the width of item e - 1: 100, 101 and 102. A
  // write that hit the wrong element would repeat or swap one of them.
  for (std::size_t e = 1; e <= 3; ++e)
    EXPECT_EQ(mxGetScalar(testing::property(items, e, "width")), 100.0 + static_cast<double>(e - 1));
  const mxArray* inner = testing::property(out, 1, "inner");
  EXPECT_EQ(mxGetScalar(testing::property(inner, 1, "width")), 4.25);
}

TEST_F(Engine, AnInvalidObjectIsNotWritten) {
  KRTprobe p = filled();
  // The flag of the outer object holds back all its fields: title and x keep the class defaults
  // "probe" and 2.5 in the output, not the "a 100% test" and -0.05 of p.
  p.base.valid = false;
  mxArray* out = nullptr;
  KRBsendObjectToBinding(out, standin::object("KRTprobe"), p, status);
  EXPECT_EQ(standin::text_of(testing::property(out, 1, "title")), "probe");
  EXPECT_EQ(mxGetScalar(testing::property(out, 1, "x")), 2.5);
  // A base part on its own is always written.
  KRTbase b;
  // The valid flag of b is not set, and the name must arrive all the same.
  b.entry_name = "lonely";
  mxArray* bout = nullptr;
  KRBsendObjectToBinding(bout, standin::object("KRTbase"), b, status);
  EXPECT_EQ(standin::text_of(testing::property(bout, 1, "entry_name")), "lonely");
}

TEST_F(Engine, DisplayShowsTheFieldsOfDepthOne) {
  KRTprobe p = filled();
  standin::take_output();
  KRFdisplay(p, status);
  // At depth one an array shows only its extents and a nested object only its class name, while
  // items shows the short class name inner without a count. The percent sign of the title comes
  // out as a plus.
  EXPECT_EQ(standin::take_output(),
            " KRTprobe\n"
            "- base = KRTbase\n"
            "- title = 'a 100+ test'\n"
            "- x = -.500E-01\n"  // the leading zero gives way to the sign in nine columns
            "- n =      -42\n"
            "- flag = true\n"
            "- values[3]\n"
            "- grid[2,2]\n"
            "- lines[2]\n"
            "- fixed[3]\n"
            "- inner = KRTinner\n"
            "- items = inner\n");
  KRTprobe empty;
  KRFdisplay(empty, status);
  const std::string out = standin::take_output();
  // Arrays without storage show a word in place of extents. Only these two lines are looked for,
  // so the rest of the display may change without breaking this part.
  EXPECT_NE(out.find("- values = <undefined>\n"), std::string::npos) << out;
  EXPECT_NE(out.find("- lines = <undefined>\n"), std::string::npos) << out;
}

TEST_F(Engine, InitMakesEveryFieldUndefined) {
  KRTprobe p = filled();
  // Init does not bring back the constructor's values: title becomes "undefined" and not "probe",
  // x a NaN and not 2.5, n 0 and not 5.
  KRFinit(p, status);
  EXPECT_EQ(p.base.entry_name, "unknown");
  EXPECT_EQ(p.base.initialised, kInitialisedMarker);
  EXPECT_FALSE(p.base.valid);
  EXPECT_EQ(p.title, "undefined");
  // A NaN compares unequal even to itself, so an equality check could not be used.
  EXPECT_TRUE(std::isnan(p.x));
  EXPECT_EQ(p.n, 0);
  EXPECT_FALSE(p.flag);
  // Pointer arrays lose their association, in contrast to the allocatable arrays checked below.
  EXPECT_FALSE(p.values.associated());
  EXPECT_EQ(p.fixed, (std::array<std::int32_t, 3>{0, 0, 0}));
  EXPECT_TRUE(p.lines.allocated());  // allocatable parts stay as they are
  EXPECT_EQ(p.inner.units, "undefined");
  EXPECT_TRUE(p.items.allocated());
}

TEST_F(Engine, GetAndSetByNameReachEveryDepth) {
  KRTprobe p = filled();
  KRTwrapped w;
  KRFwrap(true, w, status);
  // One call sets each field of that name: in the probe, in inner and in all three items. The
  // second item was invalid before, so the walk must also enter invalid elements.
  KRFset_by_name(p, "valid", w, status);
  EXPECT_TRUE(p.base.valid && p.inner.base.valid && p.items(0).base.valid && p.items(1).base.valid &&
              p.items(2).base.valid);
  KRTwrapped got;
  // Each match overwrites the one before: "sample run" of the probe first, then the name in inner,
  // then "item 1" to "item 3".
  KRFget_by_name(p, "entry_name", got, status);
  EXPECT_EQ(got.tag, kWrapText);
  EXPECT_EQ(got.text, "item 3");  // the last one visited
  // The probe has no width of its own, so the matches are 4.25 in inner, then 100, 101 and 102.
  KRFget_by_name(p, "width", got, status);
  EXPECT_EQ(got.real, 102.0);
  KRTwrapped w2;
  KRFwrap(std::int32_t{9}, w2, status);
  KRFset_by_name(p, "N", w2, status);  // other letter case: nothing
  KRFset_by_name(p, " n", w2, status);  // leading blank: nothing
  EXPECT_EQ(p.n, -42);
  KRFset_by_name(p, "n", w2, status);
  EXPECT_EQ(p.n, 9);
  EXPECT_FALSE(failed(status));
}

TEST_F(Engine, NexusWriteThenReadGivesTheObjectBack) {
  const auto dir = std::filesystem::temp_directory_path() / "vx_engine_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "probe.nxs").string();
  // Removes a file left by an earlier run, so the read below can find only what this run wrote.
  std::filesystem::remove(path);
  KRTprobe p = filled();
  KRTfileio f;
  KRFfile_open(f, path, kFileCreate, status);
  ASSERT_FALSE(failed(status));
  // A variable and not a literal, because the calls may fill in the entry name, as the blank one
  // at the end shows.
  Text256 entry = "probe";
  KRFfile_write(p, f, entry, status);
  // The file is closed before it is opened again for reading, and the status is asserted only
  // then, so a failure reported by the close counts too.
  KRFfile_close(f, status);
  ASSERT_FALSE(failed(status));
  KRTfileio g;
  KRFfile_open(g, path, kFileRead, status);
  KRTprobe back;
  KRFfile_read(back, g, entry, status);
  KRFfile_close(g, status);
  ASSERT_FALSE(failed(status));
  // The second item must come back with width 101 and units "unit2", although it is invalid; the
  // way through MATLAB would give 1.5 and "meV".
  expect_same(p, back, false);  // files keep invalid elements too
  Text256 blank;
  KRTfileio h;
  KRFfile_open(h, path, kFileRead, status);
  KRTinner missing;
  // The only entry written is "probe". The name is filled in before the group is looked for, so it
  // can be checked even though the read fails.
  KRFfile_read(missing, h, blank, status);  // no group "inner" at the top
  KRFfile_close(h, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(blank, "inner");  // a blank entry name becomes the short class name
}

TEST_F(Engine, AWalkDeeperThanTenLevelsIsRefused) {
  KRToperation op;
  KRTwrapped result;
  // The target holds a pointer to result, so result must live as long as op is in use.
  KRBsetOperationGet(op, KRTget_by_name_target{&result, Text256("x")}, status);
  // Twelve begins go past the limit of ten. The depth stays at kMaxDepth and does not count on,
  // which keeps it within range for whatever is sized by that limit.
  for (int i = 0; i < 12; ++i) KRBoperationBegin(op, "KRTinner", "level", status);
  EXPECT_EQ(op.depth, kMaxDepth);
  EXPECT_TRUE(failed(status));
  EXPECT_NE(standin::take_output().find("object nesting deeper than 10 levels at field level (KRBoperationBegin)"),
            std::string::npos);
  double x = 0;
  visit_scalar(op, "x", x, status);  // inside a refused level nothing is visited
  // Each begin, refused or not, has its end. The depth must arrive at 1 again, so the ends of the
  // refused levels must not take it lower.
  for (int i = 0; i < 12; ++i) KRBoperationEnd(op, "level", status);
  EXPECT_EQ(op.depth, 1);
}

TEST_F(Engine, MoreElementsThanGroupNamesCanNumberAreNotStored) {
  const auto dir = std::filesystem::temp_directory_path() / "vx_engine_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "many.nxs").string();
  std::filesystem::remove(path);
  KRTprobe p;
  // One element more than allowed, 100000 against 99999. The items keep their initial values,
  // since only their number matters here.
  p.items.allocate({kMaxStoredElements + 1});
  KRTfileio f;
  KRFfile_open(f, path, kFileCreate, status);
  Text256 entry = "probe";
  KRFfile_write(p, f, entry, status);
  // The file is closed even after a failed write, and the failure must still be in the status
  // afterwards.
  KRFfile_close(f, status);
  EXPECT_TRUE(failed(status));
  EXPECT_NE(standin::take_output().find("array items has more than 99999 elements to store (KRBoperationArray)"),
            std::string::npos);
}

}  // namespace
}  // namespace vx
