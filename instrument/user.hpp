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

// A plain record of contact texts built on a KRTbase, with no behaviour of its own. Each text
// starts out holding its own field name, so an entry nobody filled in reads "fax" or "email"
// rather than being empty. The fields table pairs each member with its name, so a member added or
// renamed here needs its entry changed too.
struct KRTuser {
  static constexpr std::string_view class_name = "KRTuser";

  KRTbase base;
  Text256 name = "name";
  Text256 affiliation = "affiliation";
  Text256 address = "address";
  Text256 telephone = "telephone";
  Text256 fax = "fax";
  Text256 email = "email";

  static constexpr auto fields = field_list(
      field("base", &KRTuser::base).evident(), field("name", &KRTuser::name).evident(),
      field("affiliation", &KRTuser::affiliation).evident(),
      field("address", &KRTuser::address).holds("the user's postal address, in one text"),
      field("telephone", &KRTuser::telephone).holds("the user's telephone number, as free text"),
      field("fax", &KRTuser::fax).holds("the user's fax number, as free text"),
      field("email", &KRTuser::email).holds("the user's e-mail address"));
};

}  // namespace vx
