// The Run section offline, painted on SDL's offscreen driver: the agent folder tree with the
// selected agent, its overview, the behaviour tree with the running node marked, and the Memory
// section with the picked prompt and the time the memory arrived; then the agent menu opened on
// a row, and the delete question over the dimmed pane.
#include <gtest/gtest.h>

#include "agents/agent/mock.hpp"
#include "agents/agent/workspace.hpp"
#include "agents/agent/tests/run_preps.hpp"
#include "agents/agents_pane/pane.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::agents_pane {
namespace {

constexpr int kRunWidth = 1100, kRunHeight = 640;

// The offline workspace a few seconds in, with the first agent selected and its tree loaded.
agent::AgentWorkspace run_workspace(agent::AgentMock& mock) {
    mock.set_tick_period(1000);
    agent::AgentWorkspace workspace;
    std::uint64_t now = 1'765'000'000'000;  // a fixed day, so the caption is the same every run
    workspace.sync(mock, now);
    workspace.select("session:1");
    for (int step = 0; step < 4; ++step) {
        now += 1500;
        workspace.sync(mock, now);
        agent::testing_preps::run_preps(workspace);
    }
    return workspace;
}

void expect_pane_golden(gl_test::GlyphScene& scene, AgentsPane& pane, ui_paint::FontSystem& fonts,
                        const char* golden) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kRunWidth, kRunHeight});
    pane.paint(sink, theme);
    ui_paint::PainterSink chart_sink(painter, records, icons, {0, 0}, pane.chart_clip());
    chart_sink.scale = pane.chart_scale();
    pane.paint_chart(chart_sink, theme);
    // The overlays are a layer of their own, drawn after the pane's text.
    ui_paint::Painter overlay_painter;
    ui_paint::Records overlay_records;
    ui_paint::PainterSink overlay(overlay_painter, overlay_records, icons, {0, 0}, {0, 0, kRunWidth, kRunHeight});
    pane.paint_overlays(overlay, theme, fonts);
    const gl_test::GlyphScene::Layer layers[] = {{&painter, &records}, {&overlay_painter, &overlay_records}};
    scene.expect_matches_golden(layers, theme.clear, golden);
}

TEST(AgentsPaneGolden, RunSectionOfflineMatchesTheGolden) {
    auto& fonts = ui_edit::fonts();
    auto scene = gl_test::GlyphScene::create("agents pane", kRunWidth, kRunHeight, fonts);
    ASSERT_TRUE(scene) << scene.error();

    agent::AgentMock mock;
    agent::AgentWorkspace workspace = run_workspace(mock);
    ASSERT_TRUE(std::holds_alternative<agent::TemplateState::Ready>(workspace.template_state().value));

    AgentsPane pane;
    pane.sync(workspace, fonts);
    pane.layout({0, 0, kRunWidth, kRunHeight});
    pane.view(fonts, 1.0f);
    pane.pointer_move({700, 300}, fonts);  // over the overview, whose scrollbar then shows
    for (int frame = 0; frame < 60; ++frame) pane.advance(1.0f / 30.0f);  // the running node's halo eases in
    ASSERT_FALSE(pane.highlighted_names().empty());
    expect_pane_golden(**scene, pane, fonts, "agents_pane_run.png");
}

TEST(AgentsPaneGolden, EventsSectionWithATypedFilterMatchesTheGolden) {
    auto& fonts = ui_edit::fonts();
    auto scene = gl_test::GlyphScene::create("agents pane events", kRunWidth, kRunHeight, fonts);
    ASSERT_TRUE(scene) << scene.error();

    agent::AgentMock mock;
    agent::AgentWorkspace workspace = run_workspace(mock);
    AgentsPane pane;
    pane.sync(workspace, fonts);
    const auto frame = [&] {
        pane.layout({0, 0, kRunWidth, kRunHeight});
        pane.view(fonts, 1.0f);
    };
    frame();
    // The first segment of the selector is Events.
    for (float x = 700; x < kRunWidth && pane.section() != PaneSection::kEvents; x += 2)
        for (float y = 300; y < 420 && pane.section() != PaneSection::kEvents; y += 2) {
            pane.pointer_press({x, y}, fonts);
            pane.pointer_release({x, y}, fonts);
        }
    ASSERT_EQ(pane.section(), PaneSection::kEvents);
    frame();
    // The offline agents' events are all housekeeping ones: show them, narrowed by the filter.
    const Rect box = pane.system_events_box();
    pane.pointer_press({box.x + 1, box.y + 1}, fonts);
    pane.pointer_release({box.x + 1, box.y + 1}, fonts);
    pane.handle_key("running", true, fonts);
    frame();
    // A drag from before the text over its first letters selects them; the caret ends the drag.
    const Rect field = pane.event_filter_rect();
    const float text_x = field.x + pane.density()[14], mid_y = field.y + field.height / 2;
    pane.pointer_press({text_x - 2, mid_y}, fonts);
    pane.pointer_move({text_x + 20, mid_y}, fonts);
    pane.pointer_release({text_x + 20, mid_y}, fonts);
    frame();
    for (int tick = 0; tick < 60; ++tick) pane.advance(1.0f / 30.0f);
    frame();
    expect_pane_golden(**scene, pane, fonts, "agents_pane_events.png");
}

TEST(AgentsPaneGolden, EventRowUnderThePointerAndTheListScrollbarMatchTheGolden) {
    auto& fonts = ui_edit::fonts();
    auto scene = gl_test::GlyphScene::create("agents pane event hover", kRunWidth, kRunHeight, fonts);
    ASSERT_TRUE(scene) << scene.error();

    agent::AgentMock mock;
    agent::AgentWorkspace workspace = run_workspace(mock);
    std::uint64_t now = 1'765'000'006'000;
    for (int step = 0; step < 30; ++step) workspace.sync(mock, now += 1500);  // a tick's event each
    AgentsPane pane;
    pane.sync(workspace, fonts);
    const auto frame = [&] {
        pane.layout({0, 0, kRunWidth, kRunHeight});
        pane.view(fonts, 1.0f);
    };
    frame();
    for (float x = 700; x < kRunWidth && pane.section() != PaneSection::kEvents; x += 2)
        for (float y = 300; y < 420 && pane.section() != PaneSection::kEvents; y += 2) {
            pane.pointer_press({x, y}, fonts);
            pane.pointer_release({x, y}, fonts);
        }
    ASSERT_EQ(pane.section(), PaneSection::kEvents);
    frame();
    const Rect box = pane.system_events_box();
    pane.pointer_press({box.x + 1, box.y + 1}, fonts);
    pane.pointer_release({box.x + 1, box.y + 1}, fonts);
    frame();
    const Rect list = pane.event_list_rect();
    pane.pointer_move({list.x + 60, list.y + 1.5f * pane.density()[22]}, fonts);
    ASSERT_TRUE(pane.hovered_event_row().has_value());
    for (int tick = 0; tick < 30; ++tick) pane.advance(1.0f / 30.0f);
    frame();
    expect_pane_golden(**scene, pane, fonts, "agents_pane_event_hover.png");
}

TEST(AgentsPaneGolden, AgentMenuAndDeleteQuestionMatchTheGoldens) {
    auto& fonts = ui_edit::fonts();
    auto scene = gl_test::GlyphScene::create("agents pane menu", kRunWidth, kRunHeight, fonts);
    ASSERT_TRUE(scene) << scene.error();

    agent::AgentMock mock;
    agent::AgentWorkspace workspace = run_workspace(mock);
    AgentsPane pane;
    pane.set_host_entries({{"share", "Share…"}});
    pane.sync(workspace, fonts);
    const auto frame = [&] {
        pane.layout({0, 0, kRunWidth, kRunHeight});
        pane.view(fonts, 1.0f);
    };
    frame();
    // "Receipts" (paused), fourth row under the 28-high header: "mail" comes before the agents of "ops".
    const Point row{120, 28 + 3 * 24 + 12};
    const auto selected = pane.secondary_press(row, fonts);
    ASSERT_TRUE(selected.has_value());
    workspace.select(std::get<AgentsPaneAction::Select>(selected->value).session_id);
    for (int step = 0; step < 2; ++step) {
        workspace.sync(mock, 1'765'000'006'000 + step * 1500);
        agent::testing_preps::run_preps(workspace);
    }
    pane.sync(workspace, fonts);
    frame();
    const Rect resume = pane.menu_item_rect(0);
    pane.pointer_move({resume.x + 20, resume.y + resume.height / 2}, fonts);
    frame();
    expect_pane_golden(**scene, pane, fonts, "agents_pane_menu.png");

    const Rect remove = pane.menu_item_rect(3);
    const Point on_delete{remove.x + 20, remove.y + remove.height / 2};
    pane.pointer_press(on_delete, fonts);
    EXPECT_TRUE(pane.pointer_release(on_delete, fonts).empty());
    ASSERT_TRUE(pane.prompt().is_open());
    for (int tick = 0; tick < 30; ++tick) pane.advance(1.0f / 30.0f);  // the window fades in
    frame();
    expect_pane_golden(**scene, pane, fonts, "agents_pane_delete.png");
}

}  // namespace
}  // namespace velmar::agents_pane
