#include "core/let_go.hpp"

#include <algorithm>
#include <vector>

namespace vx {

namespace {
std::vector<void (*)()>& releases() {
  static std::vector<void (*)()> r;
  return r;
}
}  // namespace

void KRFon_let_go(void (*release)()) {
  auto& r = releases();
  if (std::find(r.begin(), r.end(), release) == r.end()) r.push_back(release);
}

void KRFlet_go() {
  const auto& r = releases();
  for (auto it = r.rbegin(); it != r.rend(); ++it) (*it)();
}

}  // namespace vx
