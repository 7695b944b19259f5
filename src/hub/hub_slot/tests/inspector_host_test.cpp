// The "Event" window's host over the mock shell: inspecting a seed entry opens it on that event,
// and its payload is prepared on the control pool.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hub/hub_slot/core.hpp"
#include "hub/hub_slot/inspector_host.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/markdown/shaping_fonts.hpp"
#include "ui/markdown/style.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::hub_slot {
namespace {

using namespace std::chrono_literals;

TEST(InspectorHost, OpensOnTheInspectedEventAndPreparesItOnThePool) {
    HubSlot slot = HubSlot::new_mock();
    HubCore hosting(slot);
    InspectorHost host(slot,
                       std::make_shared<const markdown::MarkdownStyle>(
                           markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false)),
                       std::make_shared<const markdown::ShapingFonts>(ui_paint::testing_fonts::fonts()));
    host.attach_pool(ui_shell::WorkerPool::start(1, "inspector-host-test", [] {}));
    host.inspector().set_rect({0, 0, 640, 480});
    EXPECT_FALSE(host.follow_shell());

    hosting.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::Inspect{106}}});
    ASSERT_TRUE(host.follow_shell());
    EXPECT_FALSE(host.follow_shell());  // the same event stays
    EXPECT_TRUE(host.is_open());
    EXPECT_EQ(host.inspector().title(), "Event #106 — larkspur-commentary");
    EXPECT_EQ(host.inspector().mode(), hub_pane::InspectorMode::kRendered);
    EXPECT_EQ(host.inspector().status(), "Loading payload…");

    EXPECT_TRUE(test_support::wait_until([&] { return host.prepare_payload(); }));
    EXPECT_EQ(host.inspector().status(), std::nullopt);
    ASSERT_NE(host.inspector().body(), nullptr);
    EXPECT_GT(host.inspector().body()->laid_height(), 0.0f);
}

}  // namespace
}  // namespace velmar::hub_slot
