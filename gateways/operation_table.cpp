// The operation table: each slot's gateway comes from the rows that the class list registers; a
// slot no row fills names an operation this build does not provide yet.
#include "gateways/operation_table.hpp"

#include <string>
#include <vector>

#include "gateways/class_list.hpp"

namespace vx {

namespace {

struct BuiltTable {
  std::array<Operation, kOperationCount + 1> table{};
  std::vector<std::string> faults;
};

BuiltTable build() {
  BuiltTable b;
  for (std::size_t i = 0; i < kOperationCount; ++i) b.table[i].name = kOperationNames[i];
  // Every row's name is in the table (checked when its class's rows compile); a name that two
  // classes' rows both make is found here.
  const auto enter = [&](std::string_view class_name, std::span<const GatewayRow> rows) {
    for (const GatewayRow& row : rows) {
      const std::string joined = std::string(class_name) + "_" + std::string(row.operation);
      const std::size_t at = row_slot(class_name, row.operation);
      if (at == kOperationCount)
        b.faults.push_back(joined + ": no slot of the table has this name");
      else if (b.table[at].gateway != nullptr)
        b.faults.push_back(joined + ": registered twice");
      else
        b.table[at].gateway = row.gateway;
    }
  };
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    enter(C::class_name, class_rows<C>());
  });
  enter(kUtilityName, utility_rows());
  return b;
}

const BuiltTable& built() {
  static const BuiltTable b = build();
  return b;
}

}  // namespace

std::span<const Operation> operation_table() { return built().table; }

const Operation* find_operation(std::string_view joined_name) {
  const std::size_t slot = operation_slot(joined_name);
  return slot < kOperationCount ? &built().table[slot] : nullptr;
}

std::span<const std::string> registration_faults() { return built().faults; }

}  // namespace vx
