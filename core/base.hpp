// The base part: the first part of every object of the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/array.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

/// The marker an object holds once it has been initialised (every fresh object holds it).
inline constexpr std::int32_t kInitialisedMarker = 15738456;

struct KRTbase {
  static constexpr std::string_view class_name = "KRTbase";

  Text256 entry_name = "unknown";
  std::int32_t initialised = kInitialisedMarker;
  bool valid = false;

  static constexpr auto fields = field_list(
      field("entry_name", &KRTbase::entry_name)
          .holds("a name the object carries, \"unknown\" in a new one; reads and writes carry it as stored, and the "
                 "group a write puts the object in is named by the write's entry, not by this"),
      field("initialised", &KRTbase::initialised)
          .holds("15738456, the mark of an object the library has initialised, in every new object; any other "
                 "value marks one not initialised, which no operation tests"),
      field("valid", &KRTbase::valid)
          .holds("true once a create or set of the object's class has passed; false in a new object and after a "
                 "destroy; reads bring it as stored; a set and most operations on the object's content refuse one "
                 "not valid, and one not valid comes back to Octave as a new object of its class"));
};


inline bool KRFinitialised(const KRTbase& base) { return base.initialised == kInitialisedMarker; }
inline bool KRFvalid(const KRTbase& base) { return base.valid; }
inline void KRFmark_valid(KRTbase& base) { base.valid = true; }
inline void KRFclear_valid(KRTbase& base) { base.valid = false; }
inline void KRFdestroy_base(KRTbase& base, KRTstatus& /*status*/) { base.valid = false; }
inline void KRFcheck_base(const KRTbase& /*base*/, KRTstatus& /*status*/) {}

/// Optional values of `KRFset_base` and `KRFget_base`: an absent one does nothing.
struct BaseValues {
  std::optional<std::string_view> entry_name;
  std::optional<std::int32_t> initialised;
  std::optional<bool> valid;
  const KRTbase* reference = nullptr;
};

/// Copies the reference first, then every explicit value over it; never fails.
void KRFset_base(KRTbase& base, KRTstatus& status, const BaseValues& values);
/// Copies the whole base first, then each field asked for.
void KRFget_base(const KRTbase& base, KRTstatus& status, Text256* entry_name = nullptr,
                 std::int32_t* initialised = nullptr, bool* valid = nullptr, KRTbase* whole = nullptr);

/// Copies a component out into a caller array of the same shape; a shape mismatch fills the target
/// with 0 (integers) or NaN (reals) and adds an error.
template <class T, int R>
void KRFget_array(const PtrArray<T, R>& component, Grid<T, R>* target, KRTstatus& status);
/// Replaces a MATLAB-backed component by a copy of the caller's array (storage kept when the extents
/// agree).
template <class T, int R>
void KRFset_array(PtrArray<T, R>& component, const Grid<const T, R>* source, KRTstatus& status);

template <int R>
void KRFget_integer(const PtrArray<std::int32_t, R>& c, Grid<std::int32_t, R>* t, KRTstatus& s) {
  KRFget_array(c, t, s);
}
template <int R>
void KRFget_real(const PtrArray<double, R>& c, Grid<double, R>* t, KRTstatus& s) {
  KRFget_array(c, t, s);
}
template <int R>
void KRFset_integer(PtrArray<std::int32_t, R>& c, const Grid<const std::int32_t, R>* src, KRTstatus& s) {
  KRFset_array(c, src, s);
}
template <int R>
void KRFset_real(PtrArray<double, R>& c, const Grid<const double, R>* src, KRTstatus& s) {
  KRFset_array(c, src, s);
}

}  // namespace vx
