// A hosting of the live arm: a rail with nothing chosen opens on its first channel.
#include <gtest/gtest.h>

#include "hub/hub_slot/core.hpp"
#include "hub/velmar_hub/tests/frames.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::hub_slot {
namespace {

namespace frames = velmar_hub::testing_frames;
using velmar_hub::SessionEvent;

struct LiveFeed : testing::Test {
    std::unique_ptr<test_support::HttpBackend> http =
        test_support::HttpBackend::start([](const test_support::HttpSeen& seen) {
            // The user may read both channels, so the rail is the same whether the grants reply
            // lands before the hosting opens or after.
            if (seen.target.find("/grant") != std::string::npos)
                return test_support::HttpAnswer{.body = R"([{"grantType":"READ","resourceType":"CHANNEL","resourceId":"c-ops"},)"
                                                        R"({"grantType":"READ","resourceType":"CHANNEL","resourceId":"c-desk"},)"
                                                        R"({"grantType":"READ","resourceType":"CHANNEL","resourceId":"c-plans"}])"};
            return test_support::HttpAnswer{.body = "[]"};
        });
    session::RestPool rest = [this] {
        session::RestConfig config;
        config.base = http->base_url();
        return session::RestPool::start_ungated(config);
    }();
    HubSlot slot = HubSlot::go_live([](const json::Value&) { return true; }, rest);

    void push(SessionEvent event) {
        slot.shell().fed->session.push_session_event(std::move(event));
        slot.pump(1000);
    }
    void channel(std::string_view id, std::string_view name) {
        push({SessionEvent::Frame{"EventNotificationDTO", frames::channel_added(id, name), SessionEvent::Plain{}}});
    }
    // Whether the pane, laid out and painted, shows the text.
    static bool shows(HubCore& core, std::string_view text) {
        core.pane().layout({0, 0, 900, 520}, ui_paint::testing_fonts::fonts(), 1.0f);
        test_support::RecordingSink sink;
        core.pane().paint(sink);
        const std::vector<std::string> texts = sink.texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(LiveFeed, ARailWithNothingChosenOpensOnItsFirstChannel) {
    push({SessionEvent::Registered{"ann@example.org", "9.4.1"}});
    channel("c-ops", "ops");
    channel("c-desk", "desk");
    HubCore core(slot);
    ASSERT_TRUE(core.pane().selected());
    EXPECT_EQ(slot.channel_name(*core.pane().selected(), ""), "c-ops");  // the rail's first row
    EXPECT_TRUE(shows(core, "desk"));
    const std::vector<hub::HubPaneOutput> outputs = core.pane().take_outputs();
    EXPECT_TRUE(std::any_of(outputs.begin(), outputs.end(), [](const hub::HubPaneOutput& output) {
        return std::holds_alternative<hub::HubPaneOutput::ViewStateChanged>(output.value);
    }));  // the choice is the user's view state from now on
}

// A channel the user creates under a section of the rail is filed there once the server accepts
// it, in the one state every hosting shows, the ones opened later included.
TEST_F(LiveFeed, AChannelCreatedUnderASectionIsFiledThere) {
    push({SessionEvent::Registered{"ann@example.org", "9.4.1"}});
    channel("c-ops", "ops");
    HubCore core(slot);
    core.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::CreateChannel{"plans", "Desk/Plans"}}});
    push({SessionEvent::Frame{"NewChannelResponseDTO",
                              R"({"correlationId":"new-channel-1","responseType":"Accept","channelId":"c-plans","channelName":"plans","text":""})",
                              SessionEvent::Plain{}}});
    channel("c-plans", "plans");
    const hub::HubState& state = slot.shell().fed->session.state();
    ASSERT_EQ(state.layout.channel_sections.size(), 1u);
    EXPECT_EQ(state.layout.channel_sections.begin()->second, "Desk/Plans");
    core.refresh();
    EXPECT_TRUE(shows(core, "Plans"));
    HubCore later(slot);
    EXPECT_TRUE(shows(later, "Plans"));
}

}  // namespace
}  // namespace velmar::hub_slot
