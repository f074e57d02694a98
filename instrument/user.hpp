// The users of an experiment: free texts carried with a run file, nothing computed from them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

struct KRTuser {
  static constexpr std::string_view class_name = "KRTuser";

  KRTbase base;
  Text256 name = "name";
  Text256 affiliation = "affiliation";
  Text256 address = "address";
  Text256 telephone = "telephone";
  Text256 fax = "fax";
  Text256 email = "email";

  static constexpr auto fields =
      field_list(field("base", &KRTuser::base), field("name", &KRTuser::name),
                 field("affiliation", &KRTuser::affiliation), field("address", &KRTuser::address),
                 field("telephone", &KRTuser::telephone), field("fax", &KRTuser::fax), field("email", &KRTuser::email));
};

// Standard routines under the names other classes call (the run file's users).
inline bool KRFvalid_user(const KRTuser& u) { return u.base.valid; }
/// A user always passes.
inline void KRFcheck_user(const KRTuser& /*u*/, KRTstatus& /*status*/) {}
void KRFcopy_user(const KRTuser& source, KRTuser& copy, KRTstatus& status);
/// The valid flag cleared; the texts stay.
void KRFdestroy_user(KRTuser& u, KRTstatus& status);
inline bool KRFvalid_array_user(std::span<const KRTuser> users) { return KRFvalid_array(users); }
inline void KRFalloc_user(PlainArray<KRTuser, 1>& users, std::int32_t n, KRTstatus& status) {
  KRFalloc(users, n, status);
}
inline void KRFrealloc_user(PlainArray<KRTuser, 1>& users, std::int32_t n, bool preserve, KRTstatus& status) {
  KRFrealloc(users, n, preserve, status);
}
inline void KRFdealloc_user(PlainArray<KRTuser, 1>& users, KRTstatus& status) { KRFdealloc(users, status); }
inline void KRFcopy_array_user(std::span<const KRTuser> source, std::span<KRTuser> copy, KRTstatus& status) {
  KRFcopy_array(source, copy, status);
}

}  // namespace vx
