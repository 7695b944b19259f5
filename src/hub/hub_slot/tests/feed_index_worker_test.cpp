// The live shell's feed index built on the build pool: "Show changes" finds the two latest
// publications of a feed once the build for the session's current events is adopted.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hub/hub_slot/shell.hpp"
#include "hub/velmar_hub/tests/frames.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::hub_slot {
namespace {

using namespace std::chrono_literals;
namespace frames = velmar_hub::testing_frames;

std::string publication(std::string_view id, std::int64_t time) {
    return frames::event("ScheduledMcpComplete", "feeds", "system",
                         R"("result":"ok","success":true,"request":{"serviceName":"seamRequestData"},)"
                         R"("properties":{"topic":"prices"})",
                         id, time);
}

TEST(FeedIndexWorker, ShowChangesFindsTheTwoLatestPublications) {
    session::RestPool rest = session::RestPool::start_ungated(session::RestConfig{});
    HubSlot slot = HubSlot::go_live([](const json::Value&) { return true; }, rest);
    slot.register_listener(ui_shell::WorkerPool::start(1, "hub-index-test", [] {}));
    EXPECT_TRUE(slot.shell().feed_index->name.starts_with("hub.feed-index#"));
    EXPECT_EQ(slot.shell().feed_index->installed, nullptr) << "no open session to take metadata from";

    velmar_hub::HubLive& live = slot.shell().fed->session;
    const auto frame = [&](std::string body) {
        live.push_session_event({velmar_hub::SessionEvent::Frame{"EventNotificationDTO", std::move(body),
                                                                 velmar_hub::SessionEvent::Plain{}}});
    };
    live.push_session_event({velmar_hub::SessionEvent::Registered{"ann@example.org", "9.4.1"}});
    frame(frames::channel_added("feeds", "feeds"));
    for (const auto& [id, time] : {std::pair{"p-1", 1000}, {"p-3", 3000}, {"p-2", 2000}}) frame(publication(id, time));

    const auto pair = [&] { return hub::FeedIndex::pair(*live.session(), "feeds", "prices"); };
    test_support::wait_until([&] {
        slot.pump(5000);
        return live.session() && pair();
    });
    ASSERT_NE(live.session(), nullptr);
    const auto found = pair();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->first->id, "p-2");
    EXPECT_EQ(found->second->id, "p-3");
    EXPECT_EQ(slot.shell().feed_index->installed, live.session()->feed_index())
        << "the worker follows the installed metadata";
}

}  // namespace
}  // namespace velmar::hub_slot
