#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "base/clock.hpp"

namespace velmar::velmar_client {
namespace {

TEST(FrameSlots, ThePumpDrivesTheAppsAssetSlot) {
    App app{platform::Waker{}, nullptr, nullptr};
    ManualClock clock;
    AppFrame frame(app, clock, 1, [] {});
    // Built over the seeded mock store at start, which knows no such asset: the load fails there.
    app.asset->request("role/none", 0, false, 4);
    EXPECT_TRUE(app.asset->tick());
    frame.pump();
    frame.pump();
    EXPECT_FALSE(app.asset->tick());
    const auto asks = app.asset->take_host_asks();
    // The seeded role's later versions announce themselves as well.
    EXPECT_NE(std::ranges::find(asks, AssetHostAsk(PreviewAsk{"role/none", 4, 5, "The store couldn't answer: NotFound"})),
              asks.end());
}

}  // namespace
}  // namespace velmar::velmar_client
