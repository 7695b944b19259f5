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

TEST(InspectorHost, ThePointerLeavingTakesTheTabHoverUnlessABodyPressIsHeld) {
    HubSlot slot = HubSlot::new_mock();
    HubCore hosting(slot);
    InspectorHost host(slot,
                       std::make_shared<const markdown::MarkdownStyle>(
                           markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false)),
                       std::make_shared<const markdown::ShapingFonts>(ui_paint::testing_fonts::fonts()));
    host.inspector().set_rect({0, 0, 640, 480});
    hosting.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::Inspect{106}}});
    ASSERT_TRUE(host.follow_shell());
    const ui_paint::Rect tab = host.inspector().tab_rect(2);
    const ui_paint::Point over{tab.x + tab.width / 2, tab.y + tab.height / 2};
    ASSERT_TRUE(host.inspector().hover(over));
    host.set_body_pressed(true);
    EXPECT_FALSE(host.pointer_left()) << "a held press keeps its hover";
    host.set_body_pressed(false);
    EXPECT_TRUE(host.pointer_left());
    EXPECT_FALSE(host.pointer_left());

    // The same event asked again is a new ask; a close made the earlier generation stale.
    host.close();
    const std::uint64_t closed = host.generation();
    hosting.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::Inspect{106}}});
    ASSERT_TRUE(host.follow_shell());
    EXPECT_TRUE(host.is_open());
    EXPECT_EQ(host.generation(), closed + 1);
}

}  // namespace
}  // namespace velmar::hub_slot
