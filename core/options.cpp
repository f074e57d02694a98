#include "core/options.hpp"

namespace vx {

namespace {
// The switches are the fields after the base part, in field order.
template <class O, class F>
void for_each_switch(O& o, F&& f) {
  int index = -1;
  for_each_field(o, [&](std::string_view, auto& member) {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, bool>) f(index, member);
    ++index;
  });
}
}  // namespace

bool& option_switch(KRToptions& o, int which) {
  bool* found = &o.bgrd;
  for_each_switch(o, [&](int i, bool& s) {
    if (i == which) found = &s;
  });
  return *found;
}

bool option_switch(const KRToptions& o, int which) { return option_switch(const_cast<KRToptions&>(o), which); }

void KRFset_options(KRToptions& o, KRTstatus& status, const OptionValues& values, const KRToptions* reference) {
  if (reference != nullptr) {
    if (!reference->base.valid) add_error(status, "Reference object MUST be initialised (KRFset_options)");
    if (failed(status)) return;
    KRFmark_valid(o.base);
    OptionValues from_reference;
    for (int i = 0; i < kOptionSwitches; ++i) from_reference[static_cast<std::size_t>(i)] = option_switch(*reference, i);
    KRFset_options(o, status, from_reference);
  } else {
    if (!o.base.valid) add_error(status, "Set can only be called on an initialised object (KRFset_options)");
    if (failed(status)) return;
  }
  for (int i = 0; i < kOptionSwitches; ++i)
    if (const auto& v = values[static_cast<std::size_t>(i)]) option_switch(o, i) = *v;
  KRFcheck_options(o, status);
}

void KRFcreate_options(KRToptions& o, const OptionValues& values, KRTstatus& status) {
  o = KRToptions{};
  KRFmark_valid(o.base);
  KRFset_options(o, status, values);
}

void KRFget_options(const KRToptions& o, KRTstatus& status, std::array<bool*, kOptionSwitches> outputs,
                    KRToptions* whole) {
  // A copy: the switches when the object is valid, the base part in every case.
  if (whole != nullptr) {
    if (o.base.valid) KRFset_options(*whole, status, {}, &o);
    KRFset_base(whole->base, status, {.reference = &o.base});
  }
  for (int i = 0; i < kOptionSwitches; ++i)
    if (bool* out = outputs[static_cast<std::size_t>(i)]) *out = option_switch(o, i);
}

bool KRFpresent(const KRToptions* options, const OptionKeywords& keywords) {
  int given = 0, which = -1;
  for (int i = 0; i < kOptionSwitches; ++i)
    if (keywords[static_cast<std::size_t>(i)]) {
      ++given;
      which = i;
    }
  if (given > 1) {
    KRTstatus unused;
    KRFwrite_line("KRFpresent called with too many arguments", unused);
    return false;
  }
  if (options != nullptr) return given == 1 && option_switch(*options, which);
  return given == 1;
}

}  // namespace vx
