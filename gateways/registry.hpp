// How operations enter the operation table: a class's entry in the class list names the families
// of operations it joins; each family gives one row per member operation, the operation's name after
// the class name and its gateway. No gateway is written by hand per class and operation.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "binding/entry.hpp"
#include "core/record.hpp"
#include "gateways/operation_table.hpp"

namespace vx {

/// The name of an operation as a template argument, so that one gateway body serves every member of
/// a family and still names its own operation in its messages.
template <std::size_t N>
struct OperationName {
  char text[N]{};
  constexpr OperationName(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: from literals
  /// From a name held elsewhere at compile time, N - 1 characters long.
  constexpr explicit OperationName(std::string_view s) { std::copy_n(s.data(), N - 1, text); }
  [[nodiscard]] constexpr std::string_view view() const { return {text, N - 1}; }
};

/// Texts compared when compiling, character by character: the standard comparisons are no constant
/// expressions on a template argument's text in the sanitizers' build.
constexpr bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
constexpr bool holds_text(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
    if (same_text(text.substr(at, part.size()), part)) return true;
  return false;
}

/// One argument of an operation as its help shows it: the position (1-based), the role it plays
/// ("template", "x axis", "n"), what it must hold, in the words its refusal uses ("a real
/// number", "an object of class KRTaxis"), and, where the role alone does not say it, what its values
/// mean ("ei(1) the incident energy in meV; ...").
struct ArgumentDoc {
  int position = 0;
  std::string_view role;
  std::string_view holds;
  std::string_view means{};
};

/// One operation of a class: its name after the class name and "_", its gateway, and its arguments
/// in position order, from which the help of the MATLAB-side class is written.
struct GatewayRow {
  std::string_view operation;
  Gateway gateway = nullptr;
  std::span<const ArgumentDoc> arguments{};
  /// What the operation does and what it gives: the help's lines under its call line.
  std::string_view does{};

  /// The same row, saying what it does (a text of static storage).
  [[nodiscard]] constexpr GatewayRow doing(std::string_view text) const {
    GatewayRow r = *this;
    r.does = text;
    return r;
  }
};

/// Texts joined when compiling, from string views of static storage: "an object of class " and a
/// class name give what an object argument must hold.
template <const std::string_view&... Parts>
struct JoinedText {
  static constexpr std::size_t size = (Parts.size() + ... + 0);
  static constexpr std::array<char, size + 1> chars = [] {
    std::array<char, size + 1> c{};
    std::size_t k = 0;
    ((std::copy(Parts.begin(), Parts.end(), c.begin() + k), k += Parts.size()), ...);
    return c;
  }();
  static constexpr std::string_view value{chars.data(), size};
};
template <const std::string_view&... Parts>
inline constexpr std::string_view kJoined = JoinedText<Parts...>::value;

/// What argument kinds must hold, shared by the readers' refusals and the help.
inline constexpr std::string_view kHoldsReal = "a real number";
inline constexpr std::string_view kHoldsInteger = "an integer";
inline constexpr std::string_view kHoldsRealArray = "a real array";
inline constexpr std::string_view kHoldsText = "a text";
inline constexpr std::string_view kHoldsName = "a text of at most 256 characters";
inline constexpr std::string_view kHoldsLogical = "a logical value";
inline constexpr std::string_view kHoldsIntegerList = "an int32 list";
inline constexpr std::string_view kHoldsLines = "a character matrix or a cell array of texts";
inline constexpr std::string_view kAnObjectOfClass = "an object of class ";
inline constexpr std::string_view kObjectsOfClass = "objects of class ";
inline constexpr std::string_view kOr = " or ";
inline constexpr std::string_view kRealNumbers = "real numbers";
inline constexpr std::string_view kOptional = " (optional)";
template <Record C>
inline constexpr std::string_view kAnObjectOf = kJoined<kAnObjectOfClass, C::class_name>;
template <Record C>
inline constexpr std::string_view kObjectsOf = kJoined<kObjectsOfClass, C::class_name>;

/// The documentation of a row's arguments, joined from the given lists (each a std::array of
/// ArgumentDoc of static storage) and put in position order; a reader with `docs` gives its own.
template <const auto&... Lists>
inline constexpr auto kArgumentDocs = [] {
  std::array<ArgumentDoc, (std::size(Lists) + ... + 0)> all{};
  std::size_t k = 0;
  ((std::copy(std::begin(Lists), std::end(Lists), all.begin() + k), k += std::size(Lists)), ...);
  for (std::size_t i = 1; i < all.size(); ++i)  // insertion: stable, and usable when compiling
    for (std::size_t j = i; j > 0 && all[j].position < all[j - 1].position; --j) std::swap(all[j], all[j - 1]);
  return all;
}();

/// Whether the arguments of a row are documented in full: positions 1, 2, ... each once, each with
/// its role and what it must hold.
constexpr bool documented(std::span<const ArgumentDoc> arguments) {
  if (arguments.empty()) return false;
  for (std::size_t i = 0; i < arguments.size(); ++i)
    if (arguments[i].position != static_cast<int>(i) + 1 || arguments[i].role.empty() || arguments[i].holds.empty())
      return false;
  return true;
}

/// The first of the rows whose name the operation table does not hold after the class's name, or
/// that an earlier row holds already; the number of rows when every row has a slot of its own.
constexpr std::size_t first_misnamed_row(std::string_view class_name, std::span<const GatewayRow> rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (row_slot(class_name, rows[i].operation) == kOperationCount) return i;
    for (std::size_t j = 0; j < i; ++j)
      if (rows[j].operation == rows[i].operation) return i;
  }
  return rows.size();
}

/// Families of operations. A family is a class template over the record: its `rows` are the
/// operations of that member. The generic families are defined once for every class; the others are
/// specialised for each member, with the member's module routines.
template <Record C>
struct Lifecycle;  // create, display, check
template <Record C>
struct Stored;  // read, write: the object in an open NeXus file
template <Record C>
struct Unary;  // a function of each object of an array
template <Record C>
struct Binary;  // two operands, objects or numbers on either side
template <Record C>
struct Plain;  // an object with a plain array of numbers on either side
template <Record C>
struct Along;  // a two-dimensional object with what varies along one of its axes
template <Record C>
struct Own;  // the operations of one class alone

/// A class's entry in the class list: the record and the families it joins.
template <Record C, template <class> class... Families>
struct ClassEntry {
  using record = C;
};

/// The operations of no class, which MATLAB calls under this name: plain values in, plain values out.
inline constexpr std::string_view kUtilityName = "KRTutility";
/// Their rows, defined with their gateways.
std::span<const GatewayRow> utility_rows();

/// The rows of a class's entry, joined in family order. Defined in gateways/class_rows.hpp and
/// instantiated in the class's gateway file, so that each class's gateways compile on their own
/// (gateways/standard_gateways.cpp makes those of the classes that join the generic families alone).
template <Record C>
std::span<const GatewayRow> class_rows();

}  // namespace vx
