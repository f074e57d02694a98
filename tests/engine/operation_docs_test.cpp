// The documentation of the operations' arguments, from which the help of the MATLAB-side classes is
// written: where a row documents its arguments, every position from 1 is there once, in order, with
// a role and what it must hold.
#include <gtest/gtest.h>

#include <string>

#include "gateways/class_list.hpp"

namespace vx {
namespace {

template <class F>
void for_each_row(F&& f) {
  LibraryClasses::for_each([&](auto entry) {
    using C = typename decltype(entry)::type::record;
    for (const GatewayRow& row : class_rows<C>()) f(C::class_name, row);
  });
  for (const GatewayRow& row : utility_rows()) f(kUtilityName, row);
}

TEST(OperationDocs, DocumentedRowsGiveEveryPositionInOrder) {
  for_each_row([](std::string_view class_name, const GatewayRow& row) {
    for (std::size_t i = 0; i < row.arguments.size(); ++i)
      EXPECT_EQ(row.arguments[i].position, static_cast<int>(i) + 1) << class_name << "_" << row.operation;
  });
}

TEST(OperationDocs, OneObjectRowsTakeTheirReadersInPositionOrder) {
  // integrate(template, dataset, x min, x max): the template from the result's class.
  for (const GatewayRow& row : class_rows<KRTdataset_1d>()) {
    if (row.operation != "integrate") continue;
    ASSERT_EQ(row.arguments.size(), 4u);
    EXPECT_EQ(row.arguments[0].role, "template");
    EXPECT_EQ(row.arguments[0].holds, "an object of class KRTdatum");
    EXPECT_EQ(row.arguments[2].role, "x min");
    EXPECT_EQ(row.arguments[2].holds, "a real number");
    EXPECT_EQ(row.arguments[3].role, "x max");
    return;
  }
  FAIL() << "KRTdataset_1d_integrate has no row";
}

TEST(OperationDocs, StoredRowsNameTheFileAndEntry) {
  for (const GatewayRow& row : class_rows<KRTaxis>()) {
    if (row.operation != "create") continue;
    ASSERT_EQ(row.arguments.size(), 2u);
    EXPECT_EQ(row.arguments[0].holds, "objects of class KRTaxis");
  }
  for (const GatewayRow& row : class_rows<KRTdatum>()) {
    if (row.operation != "write") continue;
    ASSERT_EQ(row.arguments.size(), 3u);
    EXPECT_EQ(row.arguments[1].holds, "an object of class KRTfileio");
    EXPECT_EQ(row.arguments[2].role, "entry");
  }
}

}  // namespace
}  // namespace vx
