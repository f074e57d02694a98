// A value of a class its field does not take, found inside an object, is refused with an error
// naming the field, the class given and the classes taken; an empty value of any class is no value,
// and a gateway's own argument is the gateway's to judge.
#include <array>
#include <functional>
#include <map>

#include "transfer_support.hpp"

namespace vx::transfer_test {
namespace {

/// A value of the class: a few elements, or none.
mxArray* value_of_class(const std::string& cls, bool empty) {
  if (cls == "double") return empty ? mxCreateDoubleMatrix(0, 0, mxREAL) : doubles({1, 2});
  if (cls == "int32") return empty ? mxCreateNumericMatrix(1, 0, mxINT32_CLASS, mxREAL) : int32s({1, 2});
  if (cls == "char") return empty ? standin::str("") : standin::str("ab");
  if (cls == "logical") return empty ? mxCreateLogicalMatrix(0, 0) : standin::logical(true);
  if (cls == "cell") return empty ? mxCreateCellMatrix(0, 0) : standin::cell({standin::str("ab")});
  return mxCreateStructMatrix(empty ? 0 : 1, 1, 0, nullptr);
}

const std::vector<std::string> kClasses{"double", "int32", "char", "logical", "cell", "struct"};

/// One reader over a field "v": reads from the location and tells whether the target kept its value.
struct Reader {
  std::string kind;
  std::string prefix;
  std::string taken;  // the classes taken, as the refusal names them
  std::string routine;
  std::function<bool(const mxArray*, std::string_view, std::int64_t, KRTstatus&)> read_keeps;
};

std::vector<Reader> readers() {
  return {
      {"text", "Character field '", "char", "KRBgetFromBinding_c0",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         Text32 t = "kept";
         KRBgetFromBinding_c0(p, n, 1, c, t, st);
         return t == "kept";
       }},
      {"logical", "Logical field '", "logical", "KRBgetFromBinding_l0",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         bool b = true;
         KRBgetFromBinding_l0(p, n, 1, c, b, st);
         return b;
       }},
      {"real", "Real*8 field '", "double", "KRBgetFromBinding_d0",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         double x = -1.0;
         KRBgetFromBinding_d0(p, n, 1, c, x, st);
         return x == -1.0;
       }},
      {"integer", "Integer*4 field '", "double or int32", "KRBgetFromBinding_i0",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         std::int32_t i = -1;
         KRBgetFromBinding_i0(p, n, 1, c, i, st);
         return i == -1;
       }},
      {"pointer reals", "Real*8 field '", "double", "KRBgetFromBindingPtr_d1",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         PtrArray<double, 1> a;
         KRBgetFromBindingPtr(p, n, 1, c, a, st);
         return !a.associated();
       }},
      {"pointer integers of rank 2", "Integer*4 field '", "int32", "KRBgetFromBindingPtr_i2",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         PtrArray<std::int32_t, 2> a;
         KRBgetFromBindingPtr(p, n, 1, c, a, st);
         return !a.associated();
       }},
      {"allocatable reals", "Real*8 field '", "double", "KRBgetFromBindingAlloc_d1",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         PlainArray<double, 1> a;
         KRBgetFromBindingAlloc(p, n, 1, c, a, st);
         return !a.allocated();
       }},
      {"allocatable integers", "Integer*4 field '", "int32", "KRBgetFromBindingAlloc_i1",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         PlainArray<std::int32_t, 1> a;
         KRBgetFromBindingAlloc(p, n, 1, c, a, st);
         return !a.allocated();
       }},
      {"fixed reals", "Real*8 field '", "double", "KRBgetFromBinding_d1",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         std::array<double, 1> f{-1.0};
         KRBgetFromBinding<double, 1>(p, n, 1, c, Grid<double, 1>(f.data(), {1}), st);
         return f[0] == -1.0;
       }},
      {"fixed integers", "Integer*4 field '", "int32", "KRBgetFromBinding_i1",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         std::array<std::int32_t, 1> f{-1};
         KRBgetFromBinding<std::int32_t, 1>(p, n, 1, c, Grid<std::int32_t, 1>(f.data(), {1}), st);
         return f[0] == -1;
       }},
      {"allocatable texts", "Character field '", "char or cell", "KRBgetFromBindingAlloc_c1",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         PlainArray<Text256, 1> l;
         KRBgetFromBindingAlloc_c1(p, n, 1, c, l, st);
         return !l.allocated();
       }},
      {"fixed texts", "Character field '", "char or cell", "KRBgetFromBinding_c1",
       [](const mxArray* p, std::string_view n, std::int64_t c, KRTstatus& st) {
         std::array<Text32, 1> l{Text32("kept")};
         KRBgetFromBinding_c1<32>(p, n, 1, c, std::span<Text32>(l), st);
         return l[0] == "kept";
       }},
  };
}

/// The classes each kind takes: the rest are refused.
bool takes(const Reader& r, const std::string& cls) {
  static const std::map<std::string, std::vector<std::string>> taken{
      {"char", {"char"}}, {"logical", {"logical"}}, {"double", {"double"}}, {"double or int32", {"double", "int32"}},
      {"int32", {"int32"}}, {"char or cell", {"char", "cell"}}};
  const auto& list = taken.at(r.taken);
  return std::find(list.begin(), list.end(), cls) != list.end();
}

using WrongClass = TransferRecordTest;

// Each kind given each class it does not take: refused inside an object; no value when empty; left
// to the gateway as the argument itself.
TEST_P(WrongClass, EveryKindRefusesAValueOfAnotherClassFoundInAnObject) {
  for (const Reader& r : readers()) {
    for (const std::string& cls : kClasses) {
      if (takes(r, cls)) continue;
      SCOPED_TRACE(r.kind + " given " + cls);
      for (bool empty : {false, true}) {
        mxArray* rec = record(1, {"v"});
        put(rec, 1, "v", value_of_class(cls, empty));
        KRTstatus st;
        EXPECT_TRUE(r.read_keeps(rec, "v", 0, st));
        EXPECT_EQ(failed(st), !empty);
        EXPECT_EQ(printed(), empty ? Lines{}
                                   : Lines{E(r.prefix + "v' is of class " + cls + ", not " + r.taken + " (" +
                                             r.routine + ")")});
      }
      KRTstatus st;
      EXPECT_TRUE(r.read_keeps(value_of_class(cls, false), " ", 0, st)) << "as the argument itself";
      EXPECT_FALSE(failed(st));
      EXPECT_EQ(printed(), Lines{});
    }
  }
}

// The values of an object given as a cell array are field values as well.
TEST_F(TransferTest, ACellOfAnObjectGivenAsACellArrayIsJudgedAsAField) {
  for (const Reader& r : readers()) {
    SCOPED_TRACE(r.kind);
    mxArray* cells = standin::cell({standin::num(1), value_of_class("struct", false)});  // no kind takes a struct
    KRTstatus st;
    EXPECT_TRUE(r.read_keeps(cells, "v", 2, st));
    EXPECT_EQ(printed(), Lines{E(r.prefix + "v' is of class struct, not " + r.taken + " (" + r.routine + ")")});
  }
}

INSTANTIATE_TEST_SUITE_P(Parents, WrongClass, ::testing::Values(Kind::Struct, Kind::Object), kind_name);

}  // namespace
}  // namespace vx::transfer_test
