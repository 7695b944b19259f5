// The Run section offline, painted on SDL's offscreen driver: the agent folder tree with the
// selected agent, its overview, the behaviour tree with the running node marked, and the Memory
// section with the picked prompt and the time the memory arrived.
#include <gtest/gtest.h>

#include "agents/agent/mock.hpp"
#include "agents/agent/workspace.hpp"
#include "agents/agents_pane/pane.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::agents_pane {
namespace {

constexpr int kRunWidth = 1100, kRunHeight = 640;

TEST(AgentsPaneGolden, RunSectionOfflineMatchesTheGolden) {
    auto& fonts = ui_edit::fonts();
    auto scene = gl_test::GlyphScene::create("agents pane", kRunWidth, kRunHeight, fonts);
    ASSERT_TRUE(scene) << scene.error();

    agent::AgentMock mock;
    mock.set_tick_period(1000);
    agent::AgentWorkspace workspace;
    std::uint64_t now = 1'765'000'000'000;  // a fixed day, so the caption is the same every run
    workspace.sync(mock, now);
    workspace.select("session:1");
    for (int step = 0; step < 4; ++step) {
        now += 1500;
        workspace.sync(mock, now);
        workspace.run_preps_inline();
    }
    ASSERT_TRUE(std::holds_alternative<agent::TemplateState::Ready>(workspace.template_state().value));

    const ui_paint::Theme theme = ui_paint::Theme::light();
    AgentsPane pane;
    pane.sync(workspace, fonts);
    pane.layout({0, 0, kRunWidth, kRunHeight});
    pane.view(fonts, 1.0f);
    pane.pointer_move({700, 300});  // over the overview, whose scrollbar then shows
    for (int frame = 0; frame < 60; ++frame) pane.advance(1.0f / 30.0f);  // the running node's halo eases in
    ASSERT_FALSE(pane.highlighted_names().empty());

    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kRunWidth, kRunHeight});
    pane.paint(sink, theme);
    ui_paint::PainterSink chart_sink(painter, records, icons, {0, 0}, pane.chart_clip());
    chart_sink.scale = pane.chart_scale();
    pane.paint_chart(chart_sink, theme);
    (*scene)->expect_matches_golden(painter, records, theme.clear, "agents_pane_run.png");
}

}  // namespace
}  // namespace velmar::agents_pane
