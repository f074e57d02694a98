// The MATLAB-side class of a library class, written from its field list: the properties carry the
// field names and defaults, the constructor with no arguments makes every nested object, and
// "extend"(object, n) gives n objects each constructed afresh (copies of one object would share
// their storage on some hosts). The help text given goes in the comment block after the classdef
// line, where `help` finds it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/array.hpp"
#include "core/record.hpp"
#include "core/text.hpp"

namespace vx {

namespace detail {

template <class T>
struct is_array_member : std::false_type {};
template <class T, int R>
struct is_array_member<PlainArray<T, R>> : std::true_type {};
template <class T, int R>
struct is_array_member<PtrArray<T, R>> : std::true_type {};

inline std::string matlab_quote(std::string_view s) {
  std::string r = "'";
  for (char c : s) {
    r += c;
    if (c == '\'') r += '\'';
  }
  return r + "'";
}

/// The MATLAB expression of a member's default value; empty for a nested object (made in the
/// constructor instead).
template <class M>
std::string matlab_default(const M& v) {
  if constexpr (Record<M>) {
    return {};
  } else if constexpr (std::is_same_v<M, bool>) {
    return v ? "true" : "false";
  } else if constexpr (std::is_same_v<M, std::int32_t>) {
    return "int32(" + std::to_string(v) + ")";
  } else if constexpr (std::is_floating_point_v<M>) {
    if (std::isnan(v)) return "NaN";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(v));
    return buf;
  } else if constexpr (requires { v.trimmed(); }) {
    return matlab_quote(v.trimmed());
  } else if constexpr (requires { std::tuple_size<M>::value; }) {
    using E = typename M::value_type;
    const std::string n = std::to_string(std::tuple_size<M>::value);
    if constexpr (std::is_same_v<E, std::int32_t>) {
      if (std::all_of(v.begin(), v.end(), [](E e) { return e == 0; })) return "zeros(1, " + n + ", 'int32')";
    } else if constexpr (std::is_floating_point_v<E>) {
      if (std::all_of(v.begin(), v.end(), [](E e) { return std::isnan(e); })) return "nan(1, " + n + ")";
    } else {
      return "[]";
    }
    // Other defaults element by element, so that a new MATLAB object holds the default image.
    std::string list;
    for (const E& e : v) list += (list.empty() ? "" : " ") + matlab_default(e);
    return "[" + list + "]";
  } else {
    static_assert(is_array_member<M>::value, "no MATLAB default for this member type");
    return "[]";
  }
}

/// What a member holds, in the words of the class's help: "real", "int32 row", "KRTaxis object".
template <class M>
std::string matlab_kind() {
  if constexpr (Record<M>) {
    return std::string(M::class_name) + " object";
  } else if constexpr (std::is_same_v<M, bool>) {
    return "logical";
  } else if constexpr (std::is_same_v<M, std::int32_t>) {
    return "int32";
  } else if constexpr (std::is_floating_point_v<M>) {
    return "real";
  } else if constexpr (requires { M::length; std::declval<const M&>().trimmed(); }) {
    return "text of up to " + std::to_string(M::length) + " characters";
  } else if constexpr (requires { std::tuple_size<M>::value; }) {
    using E = typename M::value_type;
    const std::string n = std::to_string(std::tuple_size<M>::value);
    if constexpr (Record<E>) return n + " " + std::string(E::class_name) + " objects";
    else if constexpr (std::is_same_v<E, std::int32_t> || std::is_floating_point_v<E>)
      return "1-by-" + n + " " + matlab_kind<E>();
    else return n + " texts";
  } else {
    static_assert(is_array_member<M>::value, "no MATLAB kind for this member type");
    using E = typename M::value_type;
    if constexpr (Record<E>) {
      return std::string(E::class_name) + " objects";
    } else if constexpr (std::is_same_v<E, std::int32_t> || std::is_floating_point_v<E>) {
      if constexpr (M::rank == 1) return matlab_kind<E>() + " row";
      else return matlab_kind<E>() + " array of " + std::to_string(M::rank) + " dimensions";
    } else {
      return "list of texts";
    }
  }
}

}  // namespace detail

/// One field as its class's help lists it.
struct FieldHelp {
  std::string_view name;
  std::string kind;          // its MATLAB kind and, for a field of a fixed unit, the unit: "real, in metres"
  std::string_view meaning;  // what it holds; empty for a field whose name and kind say it
};

/// The fields of class C as its help lists them, in the order of the field list.
template <Record C>
std::vector<FieldHelp> matlab_fields_help() {
  std::vector<FieldHelp> rows;
  const auto row = [&](const auto& fl) {
    using M = typename std::decay_t<decltype(fl)>::Member;
    rows.push_back({fl.name, detail::matlab_kind<M>() + (fl.unit.empty() ? "" : ", in " + std::string(fl.unit)),
                    fl.meaning});
  };
  std::apply([&](const auto&... fl) { (row(fl), ...); }, C::fields);
  return rows;
}

/// The text as a block of MATLAB comment lines, each indented by `indent` blanks.
inline std::string matlab_comment(std::string_view text, std::size_t indent = 0) {
  std::string out;
  const std::string lead = std::string(indent, ' ') + "%";
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    out += lead + (line.empty() ? "" : " ") + std::string(line) + "\n";
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

/// The "disp" method of every class, for Octave, which shows a char matrix of several rows by its
/// first row only, with a warning: the object as Octave shows it, but each list of texts as its
/// size and then every text trimmed on a line of its own, up to the last that is not blank; the
/// properties in Octave's order; arrays of objects as Octave shows them.
inline std::string matlab_disp_method() {
  return "    function disp(obj)\n"
         "      % Octave's own display shows the first row of a char matrix only, with a warning\n"
         "      if ~isscalar(obj)\n"
         "        builtin('disp', obj);\n"
         "        return;\n"
         "      end\n"
         "      names = properties(obj);\n"
         "      width = max([0; cellfun(@numel, names(:))]) + 2;\n"
         "      fprintf('  %s object with properties:\\n', class(obj));\n"
         "      [~, spacing] = format();\n"
         "      if ~strcmp(spacing, 'compact')\n"
         "        fprintf('\\n');\n"
         "      end\n"
         "      for k = 1:numel(names)\n"
         "        v = obj.(names{k});\n"
         "        fprintf('    %*s: ', width, names{k});\n"
         "        if ischar(v) && ismatrix(v) && size(v, 1) > 1\n"
         "          fprintf('[%dx%d char]\\n', size(v));\n"
         "          texts = cellstr(v);\n"
         "          for r = 1:find(~cellfun(@isempty, texts), 1, 'last')\n"
         "            fprintf('%s\\n', deblank([blanks(width + 6) texts{r}]));\n"
         "          end\n"
         "        elseif ischar(v)\n"
         "          fprintf('%s\\n', deblank(v));\n"
         "        elseif islogical(v) && isscalar(v)\n"
         "          fprintf('%d\\n', v);\n"
         "        else\n"
         "          fprintf('[%s %s]\\n', regexprep(sprintf('%dx', size(v)), 'x$', ''), class(v));\n"
         "        end\n"
         "      end\n"
         "    end\n";
}

/// The text of the classdef file of class C, with its help text (one line of its own when none is
/// given).
template <Record C>
std::string matlab_classdef(std::string_view help = {}) {
  const C image{};
  const std::string name(C::class_name);
  std::string props, nested;
  for_each_field(image, [&](std::string_view field, const auto& value) {
    using M = std::decay_t<decltype(value)>;
    const std::string f(field);
    if constexpr (Record<M>) {
      props += "    " + f + " = [];\n";
      nested += "      obj." + f + " = " + std::string(M::class_name) + "();\n";
    } else {
      props += "    " + f + " = " + detail::matlab_default(value) + ";\n";
    }
  });
  const std::string comment =
      help.empty() ? "  % " + name + " of libvemoexc, written from the library's field list of the class.\n"
                   : matlab_comment(help, 2);
  return "classdef " + name + "\n" + comment +
         "  properties\n" + props + "  end\n" +
         "  methods\n" +
         "    function obj = " + name + "()\n" + nested + "    end\n" +
         "    function r = extend(obj, n)\n" +
         "      % objects of the class of obj, a subclass's too; one element is a plain object: a\n" +
         "      % one-element object array cannot be indexed into\n" +
         "      cls = class(obj);\n" +
         "      r = feval(cls);\n" +
         "      if n == 1\n" +
         "        return;\n" +
         "      end\n" +
         "      r = r(1, []);\n" +
         "      for i = 1:n\n" +
         "        r(1, i) = feval(cls);\n" +
         "      end\n" +
         "    end\n" +
         matlab_disp_method() +
         "  end\n" +
         "end\n";
}

}  // namespace vx
