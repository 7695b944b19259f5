// The connection chip's first state: a client that swapped to the live arm shows it connecting
// from the first frame, one on its mock services says so.
#include <gtest/gtest.h>

#include <memory>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "base/clock.hpp"

namespace velmar::velmar_client {
namespace {

TEST(LiveStatus, TheChipStartsAtConnectingOnlyAfterTheLiveSwap) {
    struct Case {
        bool live;
        SessionStatus status;
        const char* chip;
        ChipTone tone;
    };
    const Case cases[] = {
        {false, StatusMock{}, "Mock services \u00b7 local, no server session", ChipTone::kNormal},
        {true, StatusConnecting{0}, nullptr, ChipTone::kInProgress},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.live ? "live" : "mock");
        App app{platform::Waker{}, nullptr, nullptr};
        if (test.live) app.live_services = std::make_unique<LiveServices>();
        ManualClock clock;
        AppFrame frame{app, clock, 1, [] {}};
        EXPECT_EQ(frame.session_status(), test.status);
        const StatusChip chip = status_chip(frame.session_status(), "UAT");
        if (test.chip) EXPECT_EQ(chip.text, test.chip);
        else EXPECT_TRUE(chip.text.starts_with("Connecting")) << chip.text;
        EXPECT_EQ(chip.tone, test.tone);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
