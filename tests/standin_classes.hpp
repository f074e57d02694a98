// MATLAB-side classes on the stand-in host, made from the library's field lists as the generated
// classdef files make them on the real host: properties with the defaults of the class's default
// image, every nested object constructed afresh.
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "binding/matlab_classdef.hpp"
#include "binding/visit.hpp"
#include "core/record.hpp"
#include "standin.hpp"

namespace vx::testing {

template <class M>
mxArray* standin_default(const M& v) {
  if constexpr (std::is_same_v<M, bool>) {
    return standin::logical(v);
  } else if constexpr (std::is_same_v<M, std::int32_t>) {
    return standin::i32row({v});
  } else if constexpr (std::is_same_v<M, double>) {
    return standin::num(v);
  } else if constexpr (requires { v.trimmed(); }) {
    return standin::str(std::string(v.trimmed()));
  } else if constexpr (requires { std::tuple_size<M>::value; } && std::is_same_v<typename M::value_type, std::int32_t>) {
    return standin::i32row(std::vector<std::int32_t>(v.begin(), v.end()));
  } else if constexpr (requires { std::tuple_size<M>::value; } && std::is_same_v<typename M::value_type, double>) {
    return standin::row(std::vector<double>(v.begin(), v.end()));
  } else {
    return mxCreateDoubleMatrix(0, 0, mxREAL);
  }
}

/// Defines class C (and every class nested in it, as a field or the elements of one) on the
/// stand-in host; given a name, a class of that name with C's properties, as a subclass of C has them.
template <Record C>
void define_standin_class(std::string class_name = std::string(C::class_name)) {
  // Under another name, a subclass of C.
  std::string parent = class_name == C::class_name ? std::string() : std::string(C::class_name);
  standin::ClassDef def{std::move(class_name), {}, {}, std::move(parent)};
  const C image{};
  for_each_field(image, [&](std::string_view name, const auto& value) {
    using M = std::decay_t<decltype(value)>;
    // The elements of an array of objects are of a nested class too; the array starts empty.
    if constexpr (detail::is_plain<M>::value) {
      using E = typename detail::is_plain<M>::element;
      if constexpr (Record<E>) define_standin_class<E>();
    }
    if constexpr (detail::is_std_array<M>::value) {
      using E = typename detail::is_std_array<M>::element;
      if constexpr (Record<E>) define_standin_class<E>();
    }
    if constexpr (Record<M>) {
      define_standin_class<M>();
      def.properties.push_back({std::string(name), [] { return standin::object(std::string(M::class_name)); }});
    } else {
      const M copy = value;
      def.properties.push_back({std::string(name), [copy] { return standin_default(copy); }});
    }
  });
  standin::define_class(def);
}

/// The property of element `element` (1-based) as a host array the test must not destroy.
inline const mxArray* property(const mxArray* object, std::size_t element, const char* name) {
  return mxGetProperty(object, element - 1, name);
}

}  // namespace vx::testing
