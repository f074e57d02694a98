// The set, get, get_alloc and get_ptr routines of a class, written once over its field list. The
// fields a caller gives or asks for are named by member, so a call says which fields it touches:
//
//   KRFset_fields(map, status, Given<KRTmap>().with(&KRTmap::spec_no, numbers));
//   KRFget_fields(map, status, Wanted<KRTmap>().with(&KRTmap::work_no, out).whole(&copy));
//   const auto& [work_no, total_spec, spec_ind, spec_no] = KRFget_ptr_fields(map);
//
// Integer and real arrays travel as spans at rank 1 and as grids above it (the object keeps
// MATLAB-backed copies); nested objects are copied with their class's copy. A class without a base part (no valid flag) is set without
// any test and has no check. Where a class differs, it says so in its `ClassFlags` record
// (core/class_flags.hpp); where it adds a step, in a hook:
//   void follow_given(const auto& given);
//     its set brings a field that follows others given (a count of rows) into line with them,
//     after every field given and before the check.
//   static void refuse_set(const Given<C>&, KRTstatus&);
//     its set refuses some values given (a field that follows others), after the first test of
//     the object or reference and before anything changes.
// Nested objects and lists of objects given that are the object's own parts are copied aside
// first, as are arrays lying in its storage; a create that starts from the default object builds
// it aside from the values, so these may be its own parts too.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/class_flags.hpp"
#include "binding/class_template.hpp"
#include "core/base.hpp"
#include "core/memory.hpp"
#include "core/record.hpp"
#include "core/status.hpp"

namespace vx {

namespace detail {

/// What a caller hands in or receives for one field, by the use it is put to.
struct GivenUse {};
struct WantedUse {};
struct WantedAllocUse {};

template <class Use>
inline constexpr bool is_given = std::is_same_v<Use, GivenUse>;

/// Plain values (texts, numbers, logicals, fixed arrays): a value given, a place to copy into.
template <class M, class Use>
struct field_slot {
  using type = std::conditional_t<is_given<Use>, std::optional<M>, M*>;
};
template <class Use>
struct field_slot<KRTbase, Use> {
  using type = std::monostate;  // the base part is not a set's or a get's
};
/// Arrays: a span at rank 1, a grid of the field's rank above it.
template <class T, int R>
using array_view = std::conditional_t<R == 1, std::span<T>, Grid<T, R>>;
template <class T, int R, class Use>
struct field_slot<PtrArray<T, R>, Use> {
  using type = std::conditional_t<is_given<Use>, std::optional<array_view<const T, R>>,
                                  std::conditional_t<std::is_same_v<Use, WantedUse>, std::optional<array_view<T, R>>,
                                                     PlainArray<T, R>*>>;
};
/// Lists the object owns (arrays of objects, lists of texts): elements given, a list resized to the
/// field's length and filled.
template <class T, class Use>
struct field_slot<PlainArray<T, 1>, Use> {
  using type = std::conditional_t<is_given<Use>, std::optional<std::span<const T>>, PlainArray<T, 1>*>;
};
template <class M, class Use>
  requires(Record<M> && !std::is_same_v<M, KRTbase>)
struct field_slot<M, Use> {
  using type = std::conditional_t<is_given<Use>, const M*, M*>;
};

/// A list of plain elements (texts), not of objects.
template <class M>
inline constexpr bool is_text_list = false;
template <class T>
inline constexpr bool is_text_list<PlainArray<T, 1>> = !Record<T>;
/// A list of objects.
template <class M>
inline constexpr bool is_object_list = false;
template <class T>
inline constexpr bool is_object_list<PlainArray<T, 1>> = Record<T>;

/// A list of texts of a class that takes its lists whole.
template <class C, class M>
inline constexpr bool whole_list = is_text_list<M> && class_flags<C>().whole_lists;

/// A text of a class whose get hands texts into a caller's characters.
template <class C, class M, class Use>
inline constexpr bool text_span =
    !is_given<Use> && is_fixed_text<M>::value && class_flags<C>().texts_into_spans;

template <class C, class M, class Use>
using slot_of = std::conditional_t<
    whole_list<C, M>, std::conditional_t<is_given<Use>, const M*, M*>,
    std::conditional_t<text_span<C, M, Use>, std::span<char>, typename field_slot<M, Use>::type>>;

template <class Use, class Fields>
struct slot_tuple;
template <class Use, class... C, class... M>
struct slot_tuple<Use, std::tuple<FieldRef<C, M>...>> {
  using type = std::tuple<slot_of<C, M, Use>...>;
};

}  // namespace detail

/// The fields of C a routine is given (`Given`) or fills (`Wanted`, `WantedAlloc`), by member.
template <Record C, class Use>
class FieldSlots {
 public:
  using Slots = typename detail::slot_tuple<Use, std::remove_const_t<decltype(C::fields)>>::type;

  /// Names a field and its value (an array for an array field, an object for a nested object).
  template <class M, class V>
  FieldSlots& with(M C::*member, V&& value) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (assign_if<I>(member, value), ...);
    }(std::make_index_sequence<std::tuple_size_v<Slots>>{});
    return *this;
  }
  /// The whole object copied into `copy` (outputs only; first, before any field).
  FieldSlots& whole(C* copy) {
    whole_ = copy;
    return *this;
  }

  [[nodiscard]] const Slots& slots() const { return slots_; }
  [[nodiscard]] Slots& slots() { return slots_; }
  [[nodiscard]] C* whole() const { return whole_; }

  /// What one field was given (an empty slot when nothing was), for a class's own routines.
  template <class M>
  [[nodiscard]] detail::slot_of<C, M, Use> of(M C::*member) const {
    detail::slot_of<C, M, Use> found{};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (
          [&] {
            using Field = std::tuple_element_t<I, std::remove_const_t<decltype(C::fields)>>;
            if constexpr (std::is_same_v<typename Field::Member, M>)
              if (std::get<I>(C::fields).member == member) found = std::get<I>(slots_);
          }(),
          ...);
    }(std::make_index_sequence<std::tuple_size_v<Slots>>{});
    return found;
  }

 private:
  template <std::size_t I, class M, class V>
  void assign_if(M C::*member, V& value) {
    using Field = std::tuple_element_t<I, std::remove_const_t<decltype(C::fields)>>;
    if constexpr (std::is_same_v<typename Field::Member, M>)
      if (std::get<I>(C::fields).member == member) assign(std::get<I>(slots_), value);
  }
  template <class S, class V>
  static void assign(S& slot, V& value) {
    if constexpr (std::is_same_v<S, std::monostate>) {
      static_assert(!sizeof(V*), "this field takes no value here");
    } else if constexpr (std::is_same_v<S, std::span<char>>) {
      slot = value;
    } else if constexpr (std::is_pointer_v<S>) {
      if constexpr (std::is_convertible_v<V, S>)
        slot = value;
      else
        slot = &value;  // an object by reference
    } else {
      slot = typename S::value_type(value);
    }
  }

  Slots slots_{};
  C* whole_ = nullptr;
};

template <Record C>
using Given = FieldSlots<C, detail::GivenUse>;
template <Record C>
using Wanted = FieldSlots<C, detail::WantedUse>;
template <Record C>
using WantedAlloc = FieldSlots<C, detail::WantedAllocUse>;

namespace detail {

template <class T>
Grid<T, 1> grid_view(std::span<T> s) {
  return Grid<T, 1>(s.data(), {static_cast<Index>(s.size())});
}
template <class T, int R>
Grid<T, R> grid_view(const Grid<T, R>& g) {
  return g;
}
/// A view's extents as the int32 extents an allocation takes.
template <std::size_t R>
std::array<std::int32_t, R> int_extents(const std::array<Index, R>& ext) {
  std::array<std::int32_t, R> out{};
  for (std::size_t d = 0; d < R; ++d) out[d] = static_cast<std::int32_t>(ext[d]);
  return out;
}

/// The list resized to the values' length (contents not kept) and filled with them: objects through
/// their class's copy. Values that are the list's own stay as they are (objects) or are copied aside
/// first (texts): the resizing releases them.
template <class T>
void fill_list(PlainArray<T, 1>& list, std::span<const T> values, KRTstatus& status) {
  if constexpr (Record<T>) {
    if (list.allocated() && values.data() == list.flat().data()) return;
    KRFrealloc(list, static_cast<std::int32_t>(values.size()), false, status);
    if (static_cast<std::size_t>(list.size()) == values.size()) KRFcopy_array<T>(values, list.flat(), status);
  } else {
    const std::vector<T> kept(values.begin(), values.end());
    list.allocate({static_cast<Index>(kept.size())});
    std::copy(kept.begin(), kept.end(), list.flat().begin());
  }
}

/// Every field of the object as a given one, but an absent array or an unallocated list.
template <Record C>
Given<C> given_of(const C& object) {
  Given<C> given;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&](auto& slot, const auto& m) {
          using S = std::remove_cvref_t<decltype(slot)>;
          using M = std::remove_cvref_t<decltype(m)>;
          if constexpr (std::is_same_v<S, std::monostate>) {
          } else if constexpr (std::is_pointer_v<S>) {
            slot = &m;
          } else if constexpr (is_ptr<M>::value) {
            if constexpr (is_ptr<M>::rank == 1) {
              if (m.associated()) slot = typename S::value_type(m.flat());
            } else if (m.associated()) {
              slot = typename S::value_type(m.grid());
            }
          } else if constexpr (is_plain<M>::value) {
            if (m.allocated()) slot = m.flat();
          } else {
            slot = m;
          }
        }(std::get<I>(given.slots()), object.*(std::get<I>(C::fields).member)),
        ...);
  }(std::make_index_sequence<std::tuple_size_v<typename Given<C>::Slots>>{});
  return given;
}

/// Every absent array of the object an empty one, every unallocated list of texts an empty list.
template <Record C>
void fill_absent(C& object, KRTstatus& status) {
  for_each_field(object, [&](std::string_view, auto& m) {
    using M = std::remove_cvref_t<decltype(m)>;
    if constexpr (is_ptr<M>::value) {
      if (!m.associated()) {
        const Grid<const typename is_ptr<M>::element, is_ptr<M>::rank> empty(m.grid());
        KRFset_array(m, &empty, status);
      }
    } else if constexpr (is_text_list<M>) {
      if (!m.allocated()) m.allocate({0});
    }
  });
}

/// Applies f(slot, member, name) to every field of the object with its slot.
template <Record C, class Object, class Slots, class F>
void for_each_slot(Object& object, Slots&& slots, F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::get<I>(slots), object.*(std::get<I>(C::fields).member), std::get<I>(C::fields).name), ...);
  }(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<Slots>>>{});
}

}  // namespace detail

namespace detail {

/// Whether a block lies, in part, in storage of one of the object's own arrays.
template <Record C>
bool in_own_arrays(const C& object, const void* lo, const void* hi) {
  const std::less<const void*> before;
  bool shared = false;
  for_each_field(object, [&](std::string_view, const auto& m) {
    if constexpr (is_ptr<std::remove_cvref_t<decltype(m)>>::value)
      if (m.associated() && m.size() > 0)
        shared = shared || (before(lo, m.data() + m.size()) && before(m.data(), hi));
  });
  return shared;
}

/// The given arrays that lie in the object's own storage copied aside (into `aside`): resizing a
/// field may release that storage before the value is read.
template <Record C>
Given<C> stage_own_arrays(const C& object, const Given<C>& given, std::vector<std::shared_ptr<void>>& aside) {
  Given<C> staged = given;
  std::apply(
      [&](auto&... slot) {
        (
            [&](auto& s) {
              using S = std::remove_cvref_t<decltype(s)>;
              if constexpr (requires { s.has_value(); s->data(); s->flat(); }) {  // a grid above rank 1
                using T = std::remove_const_t<std::remove_pointer_t<decltype(s->data())>>;
                if (!s || s->size() == 0 || !in_own_arrays(object, s->data(), s->data() + s->size())) return;
                auto kept = std::make_shared<std::vector<T>>(s->flat().begin(), s->flat().end());
                s = typename S::value_type(kept->data(), s->extents());
                aside.push_back(std::move(kept));
              } else if constexpr (requires { s.has_value(); s->data(); s->subspan(0); }) {
                using T = std::remove_const_t<typename S::value_type::element_type>;
                if (!s || s->empty() || !in_own_arrays(object, s->data(), s->data() + s->size())) return;
                auto kept = std::make_shared<std::vector<T>>(s->begin(), s->end());
                s = std::span<const T>(*kept);
                aside.push_back(std::move(kept));
              }
            }(slot),
            ...);
      },
      staged.slots());
  return staged;
}

/// As `stage_own_arrays`, and also the nested objects given that lie inside the object and the
/// lists of objects given that lie in one of its own lists: a reference taken, or a list remade,
/// would otherwise change them before they are read.
template <Record C>
Given<C> stage_own_parts(const C& object, const Given<C>& given, std::vector<std::shared_ptr<void>>& aside,
                         KRTstatus& status) {
  Given<C> staged = stage_own_arrays(object, given, aside);
  const std::less<const void*> before;
  const auto inside = [&](const void* lo, const void* hi) {
    return before(lo, &object + 1) && before(&object, hi);
  };
  for_each_slot<C>(object, staged.slots(), [&](auto& slot, const auto&, std::string_view) {
    using S = std::remove_cvref_t<decltype(slot)>;
    if constexpr (std::is_pointer_v<S>) {
      using M = std::remove_cv_t<std::remove_pointer_t<S>>;
      if constexpr (Record<M>) {
        if (slot == nullptr || !inside(slot, slot + 1)) return;
        auto kept = std::make_shared<M>();
        KRFcopy(*slot, *kept, status);
        slot = kept.get();
        aside.push_back(std::move(kept));
      }
    } else if constexpr (requires { typename S::value_type::element_type; }) {
      using T = std::remove_cv_t<typename S::value_type::element_type>;
      if constexpr (Record<T>) {
        if (!slot || slot->empty()) return;
        const T* lo = slot->data();
        const T* hi = lo + slot->size();
        bool shared = false;
        for_each_field(object, [&](std::string_view, const auto& m) {
          if constexpr (std::is_same_v<std::remove_cvref_t<decltype(m)>, PlainArray<T, 1>>)
            if (m.allocated() && m.size() > 0)
              shared = shared || (before(lo, m.data() + m.size()) && before(m.data(), hi));
        });
        if (!shared) return;
        auto kept = std::make_shared<PlainArray<T, 1>>();
        fill_list(*kept, *slot, status);
        slot = std::span<const T>(kept->flat());
        aside.push_back(std::move(kept));
      }
    }
  });
  return staged;
}

}  // namespace detail

/// The set of every class. With a reference (which must be valid) the object becomes valid and
/// takes every field of the reference; without one the object itself must be valid. Nothing
/// changes when the status then holds an error (also one from before the call). Each field given
/// then replaces the object's, and the class's check runs last. An object without a base part
/// takes the reference's fields with no test.
template <Record C>
void KRFset_fields(C& object, KRTstatus& status, const Given<C>& given = {}, const C* reference = nullptr) {
  if constexpr (HasBase<C>) {
    const bool may_proceed = detail::set_may_proceed(object, reference, status);
    if constexpr (requires { C::refuse_set(given, status); }) C::refuse_set(given, status);
    if (!may_proceed || failed(status)) return;
  }
  std::vector<std::shared_ptr<void>> aside;  // given parts lying in the object's own storage
  const Given<C> staged = detail::stage_own_parts(object, given, aside, status);
  if constexpr (class_flags<C>().reference_as_given) {
    if (reference != nullptr) {
      KRFmark_valid(object);
      if (reference != &object) KRFset_fields(object, status, detail::given_of(*reference));
    }
  } else if constexpr (HasBase<C>) {
    if (reference != nullptr) detail::take_reference(object, *reference, status);
    if constexpr (class_flags<C>().reference_absent_as_empty)
      if (reference != nullptr) detail::fill_absent(object, status);
    if constexpr (class_flags<C>().reference_checked_first)
      if (reference != nullptr) KRFcheck(object, status);
  } else if (reference != nullptr) {
    KRFcopy(*reference, object, status);
  }
  detail::for_each_slot<C>(object, staged.slots(), [&](const auto& slot, auto& member, std::string_view name) {
    using S = std::remove_cvref_t<decltype(slot)>;
    using M = std::remove_cvref_t<decltype(member)>;
    if constexpr (detail::whole_list<C, M>) {
      if (slot != nullptr) member = *slot;  // an unallocated list leaves the object without one
    } else if constexpr (std::is_pointer_v<S>) {
      if (slot == nullptr) return;
      if constexpr (constexpr FieldNames passed = class_flags<C>().given_when_valid; !passed.empty())
        if (detail::names_field(passed, name) && !KRFvalid(*slot)) return;
      KRFcopy(*slot, member, status);
    } else if constexpr (std::is_same_v<S, std::monostate>) {
    } else if constexpr (detail::is_ptr<M>::value) {
      if (slot) {
        const auto view = detail::grid_view(*slot);
        KRFset_array(member, &view, status);
      }
    } else if constexpr (detail::is_plain<M>::value) {
      if (slot) detail::fill_list(member, *slot, status);
    } else {
      if (slot) member = *slot;
    }
  });
  if constexpr (requires { object.follow_given(staged); }) object.follow_given(staged);
  KRFcheck(object, status);
}

/// The get of every class: the whole object first, then each field asked for in
/// field order. An array output must have the field's length: otherwise it is filled with zeros
/// (NaN for reals) beside the core getter's error, or, for a class that names the field in its
/// message, left as it was.
template <Record C>
void KRFget_fields(const C& object, KRTstatus& status, const Wanted<C>& wanted) {
  if (wanted.whole() != nullptr) KRFcopy(object, *wanted.whole(), status);
  constexpr bool objects_first = class_flags<C>().get_objects_first;
  if constexpr (objects_first)
    detail::for_each_slot<C>(object, wanted.slots(), [&](const auto& slot, const auto& member, std::string_view) {
      using M = std::remove_cvref_t<decltype(member)>;
      if constexpr (Record<M> && !std::is_same_v<M, KRTbase>) {
        if (slot != nullptr) KRFcopy(member, *slot, status);
      } else if constexpr (detail::is_object_list<M>) {
        if (slot == nullptr) return;
        if constexpr (class_flags<C>().lists_in_place)
          KRFcopy_array<typename detail::is_plain<M>::element>(member.flat(), slot->flat(), status);
        else
          detail::fill_list(*slot, member.flat(), status);
      }
    });
  constexpr bool arrays_first = class_flags<C>().get_stops_at_array_error;
  // Pass 0 hands out everything, or, for a class that hands out its arrays first, the arrays;
  // pass 1 the rest.
  const auto hand_out = [&](int pass) {
    detail::for_each_slot<C>(object, wanted.slots(), [&](const auto& slot, const auto& member, std::string_view name) {
      using S = std::remove_cvref_t<decltype(slot)>;
      using M = std::remove_cvref_t<decltype(member)>;
      if constexpr (arrays_first)
        if ((pass == 0) != detail::is_ptr<M>::value) return;
      if constexpr (std::is_same_v<S, std::monostate> || (objects_first && (Record<M> || detail::is_object_list<M>))) {
      } else if constexpr (detail::whole_list<C, M>) {
        if (slot != nullptr) *slot = member;
      } else if constexpr (detail::is_text_list<M> && class_flags<C>().lists_in_place) {
        if (slot == nullptr) return;
        const auto lines = member.flat();
        const auto target = slot->flat();
        for (std::size_t i = 0; i < target.size(); ++i)
          target[i] = i < lines.size() ? lines[i] : typename M::value_type();
      } else if constexpr (detail::is_plain<M>::value && class_flags<C>().lists_in_place) {
        if (slot != nullptr) KRFcopy_array<typename detail::is_plain<M>::element>(member.flat(), slot->flat(), status);
      } else if constexpr (std::is_same_v<S, std::span<char>>) {
        const std::string_view text = member.trimmed();
        const std::size_t k = std::min(text.size(), slot.size());
        std::copy_n(text.data(), k, slot.data());
        std::fill(slot.begin() + static_cast<std::ptrdiff_t>(k), slot.end(), ' ');
      } else if constexpr (detail::is_plain<M>::value) {
        if (slot != nullptr) detail::fill_list(*slot, member.flat(), status);
      } else if constexpr (std::is_pointer_v<S> && Record<M>) {
        if (slot != nullptr) KRFcopy(member, *slot, status);
      } else if constexpr (std::is_pointer_v<S>) {
        if (slot != nullptr) *slot = member;
      } else {
        if (!slot) return;
        auto target = detail::grid_view(*slot);
        if constexpr (class_flags<C>().get_names_field) {
          if (target.extents() != member.extents()) {
            add_error(status, "supplied array must be correct size to receive " + std::string(name) + " array (" +
                                  detail::routine_of<C>("get") + ")");
            return;
          }
        }
        KRFget_array(member, &target, status);
      }
    });
  };
  hand_out(0);
  if constexpr (arrays_first) {
    if (failed(status)) return;
    hand_out(1);
  }
}

/// As `KRFget_fields`, with caller-owned outputs sized by the routine: the whole-object output reset
/// to the default object, each array output resized to its field's length (contents not kept).
template <Record C>
void KRFget_alloc_fields(const C& object, KRTstatus& status, const WantedAlloc<C>& wanted) {
  if (wanted.whole() != nullptr) KRFreset(*wanted.whole(), status);
  Wanted<C> sized;
  sized.whole(wanted.whole());
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          const auto& plain = std::get<I>(wanted.slots());
          using S = std::remove_cvref_t<decltype(plain)>;
          const auto& f = std::get<I>(C::fields);
          using M = std::remove_cvref_t<decltype(object.*(f.member))>;
          if constexpr (std::is_same_v<S, std::monostate>) {
          } else if constexpr (std::is_same_v<S, std::span<char>>) {
            sized.with(f.member, plain);
          } else if constexpr (!detail::is_ptr<M>::value) {
            if constexpr (detail::is_plain<M>::value && class_flags<C>().lists_in_place)
              if (plain != nullptr) {
                const auto n = static_cast<std::int32_t>((object.*(f.member)).size());
                if constexpr (Record<typename detail::is_plain<M>::element>)
                  KRFrealloc(*plain, n, false, status);
                else
                  realloc_plain_array(*plain, {n}, false, status);
              }
            if (plain != nullptr) sized.with(f.member, plain);
          } else {
            if (plain == nullptr) return;
            const auto extents = detail::int_extents((object.*(f.member)).extents());
            realloc_plain_array(*plain, std::span<const std::int32_t>(extents), false, status);
            if constexpr (detail::is_ptr<M>::rank == 1)
              sized.with(f.member, plain->flat());
            else
              sized.with(f.member, plain->grid());
          }
        }(),
        ...);
  }(std::make_index_sequence<std::tuple_size_v<typename WantedAlloc<C>::Slots>>{});
  KRFget_fields(object, status, sized);
}

/// The create of a class from its values. A class holding nested objects first requires every
/// nested object given to be valid (a message for each that is not; a list of objects must be
/// valid from its first element to its last) and keeps its fields otherwise; a class without
/// starts from its default object. Then marked valid (when it has a valid flag) and set with the
/// values.
template <Record C>
void KRFcreate_fields(C& object, const Given<C>& given, KRTstatus& status) {
  constexpr bool nests = []<std::size_t... I>(std::index_sequence<I...>) {
    return (... || (Record<typename std::tuple_element_t<I, std::remove_const_t<decltype(C::fields)>>::Member> &&
                    !std::is_same_v<typename std::tuple_element_t<I, std::remove_const_t<decltype(C::fields)>>::Member,
                                    KRTbase>));
  }(std::make_index_sequence<std::tuple_size_v<std::remove_const_t<decltype(C::fields)>>>{});
  // A class whose create starts otherwise (from its default object though it nests, or from the
  // object as it stands though it does not) says so in its `create_resets` flag.
  constexpr bool resets = class_flags<C>().create_resets.value_or(!nests);
  const auto build = [&](C& target) {
    // A class with its own conditions on the values of a create (one that needs some field given)
    // states them, in place of the nested-object test, in
    //   static void refuse_create(const Given<C>&, KRTstatus&);
    if constexpr (requires { C::refuse_create(given, status); }) {
      if (failed(status)) return;
      C::refuse_create(given, status);
      if (failed(status)) return;
    } else if constexpr (nests) {
      const auto refuse = [&](std::string_view class_name) {
        add_error(status, std::string(class_name) + " failure, all nested objects MUST be initialised (" +
                              detail::routine_of<C>("create") + ")");
      };
      detail::for_each_slot<C>(target, given.slots(), [&](const auto& slot, auto&, std::string_view name) {
        using S = std::remove_cvref_t<decltype(slot)>;
        constexpr FieldNames tested = class_flags<C>().tested_by_create;
        if constexpr (!tested.empty())
          if (!detail::names_field(tested, name)) return;
        if constexpr (std::is_pointer_v<S>) {
          using M = std::remove_cv_t<std::remove_pointer_t<S>>;
          if constexpr (HasBase<M>)
            if (slot != nullptr && !KRFvalid(*slot)) refuse(M::class_name);
        } else if constexpr (!std::is_same_v<S, std::monostate>) {
          using V = typename S::value_type;
          if constexpr (requires { typename V::element_type; })
            if constexpr (HasBase<std::remove_cv_t<typename V::element_type>>)
              if (slot && !KRFvalid_array(*slot)) refuse(std::remove_cv_t<typename V::element_type>::class_name);
        }
      });
      if constexpr (class_flags<C>().create_valid_on_refusal) KRFmark_valid(target);
      if (failed(status)) return;
    }
    if constexpr (HasBase<C>) KRFmark_valid(target);
    KRFset_fields(target, status, given);
  };
  if constexpr (resets && nests) {
    // Made aside: the values may be the object's own parts, which its reset lets go.
    C made;
    build(made);
    KRFreset(object, status);
    object = std::move(made);
  } else {
    if constexpr (resets) KRFreset(object, status);
    build(object);
  }
}

namespace detail {
/// Views of the object's own fields after the base part, mutable when the object is.
template <Record C, class Object>
auto ptr_fields(Object& object) {
  constexpr std::size_t first = HasBase<C> ? 1 : 0;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::tuple_cat([&]() {
      auto& member = object.*(std::get<I + first>(C::fields).member);
      using M = std::remove_cvref_t<decltype(member)>;
      if constexpr (is_ptr<M>::value) {
        using E = std::conditional_t<std::is_const_v<Object>, const typename is_ptr<M>::element,
                                     typename is_ptr<M>::element>;
        if constexpr (is_ptr<M>::rank == 1)
          return std::tuple<std::span<E>>(member.flat());
        else
          return std::tuple<Grid<E, is_ptr<M>::rank>>(member.grid());
      } else {
        return std::tuple<decltype(member)>(member);
      }
    }()...);
  }
  (std::make_index_sequence<std::tuple_size_v<std::remove_const_t<decltype(C::fields)>> - first>{});
}
}  // namespace detail

/// Views of the object's own fields after the base part, in field order: a span (a grid above rank 1) for each array, a
/// reference for each nested object. No copy.
template <Record C>
auto KRFget_ptr_fields(const C& object) {
  return detail::ptr_fields<C>(object);
}
/// The same views of a class whose views may change the object.
template <Record C>
  requires(class_flags<C>().get_ptr_mutable)
auto KRFget_ptr_fields(C& object) {
  return detail::ptr_fields<C>(object);
}

}  // namespace vx
