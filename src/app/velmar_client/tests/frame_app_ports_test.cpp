// The pump's ports answered from the slots the App holds: the data slot's catalogue and drops
// for the ask drains, the wire slot's landing and listing revision for the wire step.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "app/velmar_client/slots/held_slots.hpp"

namespace velmar::velmar_client {
namespace {

constexpr std::uint64_t kPortsNowMs = 1'700'000'000'000;

TEST(AppPorts, TheAskDrainsReachTheDataSlot) {
    App app{platform::Waker{}, nullptr, nullptr};
    AppAskPorts ports(app);
    EXPECT_FALSE(ports.catalogue_schemas()) << "no catalogue before the first answer";
    EXPECT_FALSE(ports.data_live());
    for (int pump = 0; pump < 20 && !ports.catalogue_schemas(); ++pump) app.data->pump(kPortsNowMs + pump);
    const std::optional<std::vector<std::string>> schemas = ports.catalogue_schemas();
    ASSERT_TRUE(schemas);
    ASSERT_FALSE(schemas->empty());

    // A refused mock drop answers its text, which the slot also posts as the Data section's notice.
    const std::optional<std::string> refused = ports.drop_schema("no-such-schema");
    ASSERT_TRUE(refused);
    const sql_workspace::SqlWorkspace* workspace = slot_workspace(*app.data);
    ASSERT_TRUE(workspace);
    const std::vector<std::string>& notices = workspace->notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "Drop schema no-such-schema: " + *refused);
}

TEST(AppPorts, TheWireStepLandsOnTheWireSlot) {
    App app{platform::Waker{}, nullptr, nullptr};
    AppWirePorts ports(app);
    EXPECT_TRUE(ports.wire_on_mock());
    const std::uint64_t before = ports.listing_revisions().first;
    bool moved = false;
    for (int pump = 0; pump < 20; ++pump) moved |= ports.land_decoded(kPortsNowMs + pump * 1000);
    EXPECT_TRUE(moved);
    EXPECT_GT(ports.listing_revisions().first, before) << "the listing revision follows the feeds' listing";
    EXPECT_TRUE(ports.take_created_subscriptions().empty()) << "nothing was promoted";
}

}  // namespace
}  // namespace velmar::velmar_client
