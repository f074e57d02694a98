// The MATLAB-side classes are written from the field lists: names, defaults, nested objects, extend,
// the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gateways/class_list.hpp"
#include "binding/matlab_classdef.hpp"

namespace vx {
namespace {

struct Inner {
  static constexpr std::string_view class_name = "KRTinner";
  double width = fill_nan();
  std::int32_t count = -3;
  static constexpr auto fields = field_list(field("width", &Inner::width), field("count", &Inner::count));
};

struct Outer {
  static constexpr std::string_view class_name = "KRTouter";
  KRTbase base;
  Text32 units = "it's";
  Inner inner;
  PlainArray<double, 2> values;
  static constexpr auto fields = field_list(field("base", &Outer::base), field("units", &Outer::units),
                                            field("inner", &Outer::inner), field("values", &Outer::values));
};

TEST(MatlabClassdef, PropertiesInFieldOrderWithDefaults) {
  const std::string text = matlab_classdef<Outer>();
  const std::string expected_props =
      "  properties\n"
      "    base = [];\n"
      "    units = 'it''s';\n"
      "    inner = [];\n"
      "    values = [];\n"
      "  end\n";
  EXPECT_NE(text.find(expected_props), std::string::npos) << text;
  EXPECT_EQ(text.rfind("classdef KRTouter\n", 0), 0u);
}

TEST(MatlabClassdef, ConstructorMakesEveryNestedObjectAndExtendConstructsEachElement) {
  const std::string text = matlab_classdef<Outer>();
  EXPECT_NE(text.find("    function obj = KRTouter()\n      obj.base = KRTbase();\n      obj.inner = KRTinner();\n"
                      "    end\n"),
            std::string::npos)
      << text;
  // Each element afresh, of the class of the object extended (a subclass's too).
  EXPECT_NE(text.find("      cls = class(obj);\n      r = feval(cls);\n"), std::string::npos) << text;
  EXPECT_NE(text.find("      for i = 1:n\n        r(1, i) = feval(cls);\n"), std::string::npos) << text;
}

TEST(MatlabClassdef, ScalarDefaults) {
  const std::string text = matlab_classdef<Inner>();
  EXPECT_NE(text.find("    width = NaN;\n    count = int32(-3);\n"), std::string::npos) << text;
  const std::string base = matlab_classdef<KRTbase>();
  EXPECT_NE(base.find("    entry_name = 'unknown';\n    initialised = int32(15738456);\n    valid = false;\n"),
            std::string::npos)
      << base;
}

TEST(MatlabClassdef, EveryLibraryClassHasADefinition) {
  int n = 0;
  LibraryClasses::for_each([&](auto type) {
    using C = typename decltype(type)::type::record;
    EXPECT_NE(matlab_classdef<C>().find("classdef " + std::string(C::class_name) + "\n"), std::string::npos);
    ++n;
  });
  EXPECT_GE(n, 2);
}

// The methods at the depth of the blocks they open: each line that opens a block (classdef,
// properties, methods, function, if, for) against each "end"; empty when the blocks do not balance.
std::vector<std::pair<std::string, int>> functions_by_depth(const std::string& text) {
  std::vector<std::pair<std::string, int>> found;
  std::istringstream lines(text);
  int depth = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "end" || word == "end;") {
      if (--depth < 0) return {};
    } else if (word == "classdef" || word == "properties" || word == "methods" || word == "function" ||
               word == "if" || word == "for") {
      if (word == "function") found.emplace_back(line.substr(line.find("function")), depth);
      ++depth;
    }
  }
  if (depth != 0) return {};
  return found;
}

TEST(MatlabClassdef, EveryClassHasADispMethodInItsMethodsBlock) {
  // Octave's own display shows a list of texts by its first row with a warning; typing the name of
  // an object calls the class's disp after the "x =" line.
  LibraryClasses::for_each([&](auto type) {
    using C = typename decltype(type)::type::record;
    const std::string text = matlab_classdef<C>();
    const auto functions = functions_by_depth(text);
    ASSERT_FALSE(functions.empty()) << "blocks do not balance\n" << text;
    EXPECT_EQ(std::count(functions.begin(), functions.end(), std::pair<std::string, int>("function disp(obj)", 2)), 1)
        << text;
  });
}

TEST(MatlabClassdef, DispIsOneTextForEveryClass) {
  // It reads the properties of the object shown, so a subclass's own fields are shown too.
  const auto disp_of = [](const std::string& text) { return text.substr(text.find("    function disp(obj)\n")); };
  const std::string outer = matlab_classdef<Outer>();
  ASSERT_NE(outer.find("    function disp(obj)\n"), std::string::npos) << outer;
  EXPECT_EQ(disp_of(outer), disp_of(matlab_classdef<Inner>()));
  EXPECT_EQ(disp_of(outer).find("KRT"), std::string::npos) << outer;
}

}  // namespace
}  // namespace vx
