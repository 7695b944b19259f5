// The agents pane kept in step with the workspace over the offline backend, and its input: what
// the chart area says, the picked memory entry and the caption of when it arrived, equal updates
// that rebuild nothing, the connection line, and the presses that select agents and sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "agents/agent/mock.hpp"
#include "agents/agent/workspace.hpp"
#include "agents/agent/tests/run_preps.hpp"
#include "agents/agents_pane/pane.hpp"
#include "agents/agents_pane/tests/scripted_backend.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::agents_pane {
namespace {

using ui_paint::testing_fonts::fonts;

using testing_backend::ScriptedAgentBackend;

class AgentsPaneSync : public testing::Test {
protected:
    void step(std::uint64_t ms = 16) {
        now += ms;
        workspace.sync(mock, now);
        agent::testing_preps::run_preps(workspace);
        pane.sync(workspace, fonts());
    }
    void frame() {
        pane.layout({0, 0, 1100, 640});
        pane.view(fonts(), 1.0f);
    }

    agent::AgentMock mock;
    agent::AgentWorkspace workspace;
    AgentsPane pane;
    std::uint64_t now = 1'765'000'000'000;
};

TEST_F(AgentsPaneSync, ChartAreaFollowsTheTemplateState) {
    step();
    EXPECT_EQ(pane.chart_placeholder(), "No agent selected.");
    EXPECT_EQ(pane.section(), PaneSection::kMemory);

    workspace.select("session:1");
    pane.sync(workspace, fonts());
    EXPECT_EQ(pane.chart_placeholder(), "Loading the behaviour tree…");
    step();
    step();
    EXPECT_EQ(pane.chart_placeholder(), std::nullopt);
    EXPECT_FALSE(pane.chart().nodes().empty());
    EXPECT_EQ(pane.selected_agent(), "session:1");
    EXPECT_EQ(pane.agent_list().state().selected(), "ops\x1f" "mail\x1f" "session:1");
}

TEST_F(AgentsPaneSync, UnchangedWorkspaceLeavesThePaneAlone) {
    step();
    workspace.select("session:1");
    step();
    step();
    const auto list = pane.list_generation(), overview = pane.overview_generation(), memory = pane.memory_generation(),
               chart = pane.chart_generation();
    for (int again = 0; again < 3; ++again) pane.sync(workspace, fonts());
    EXPECT_EQ(pane.list_generation(), list);
    // A new list of the same sessions rebuilds nothing the user sees.
    workspace.refresh_memory();
    step();
    step();
    EXPECT_EQ(pane.overview_generation(), overview);
    EXPECT_EQ(pane.memory_generation(), memory);
    EXPECT_EQ(pane.chart_generation(), chart);
}

TEST_F(AgentsPaneSync, MemoryPicksTheCurrentPromptAndTellsWhenItArrived) {
    step();
    workspace.select("session:1");
    step();
    step();
    ASSERT_TRUE(pane.memory_pick().has_value());
    EXPECT_TRUE(pane.memory_tree().state().selected()->ends_with("memory.currentPrompt"));
    const std::string arrived = time_of_day(workspace.last_sync());
    EXPECT_EQ(pane.memory_caption(), arrived);

    // Later syncs of the workspace, with the running node moving on, leave the caption alone:
    // it tells how old the memory is, not when the pane last looked.
    mock.set_tick_period(1000);
    for (int later = 0; later < 5; ++later) step(1500);
    EXPECT_NE(time_of_day(workspace.last_sync()), arrived);
    EXPECT_EQ(pane.memory_caption(), arrived);
    EXPECT_FALSE(pane.highlighted_names().empty());
    EXPECT_EQ(pane.highlighted_names().front(), "Repeat");
}

TEST_F(AgentsPaneSync, MemoryTextWrapsAgainAtEachWidth) {
    step();
    workspace.select("session:1");
    step();
    step();
    ASSERT_TRUE(pane.memory_pick().has_value());
    const auto lines_at = [&](float width) {
        pane.layout({0, 0, width, 640});
        pane.view(fonts(), 1.0f);
        return pane.memory_text() ? pane.memory_text()->line_count() : 0u;
    };
    const std::size_t wide = lines_at(1600), narrow = lines_at(900);
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(lines_at(1600), wide);
    EXPECT_EQ(lines_at(900), narrow);
}

TEST(AgentsPaneClock, TimeOfDayHasTwoDigitsEach) {
    EXPECT_EQ(time_of_day(5'999), "00:00:05");
    EXPECT_EQ(time_of_day(86'400'000 + 3'723'000), "01:02:03");
    EXPECT_EQ(time_of_day(86'399'999), "23:59:59");
}

TEST(AgentsPaneConnection, SubtitleFollowsTheConnectionAndKeepsTheRows) {
    ScriptedAgentBackend backend;
    agent::AgentWorkspace workspace;
    AgentsPane pane;
    agent::AgentSession session;
    session.session_id = "s1";
    session.display_name = "ops/Watcher";
    backend.queued = {{agent::AgentOutcome::List{{session}}}};
    workspace.sync(backend, 1);
    pane.sync(workspace, fonts());
    EXPECT_EQ(pane.connection_subtitle(), "Connecting…");

    backend.queued = {{agent::AgentOutcome::Connection{agent::ConnectionState::kReady}}};
    workspace.sync(backend, 2);
    pane.sync(workspace, fonts());
    EXPECT_EQ(pane.connection_subtitle(), "");

    backend.queued = {{agent::AgentOutcome::Connection{agent::ConnectionState::kDown}}};
    workspace.sync(backend, 3);
    pane.sync(workspace, fonts());
    EXPECT_EQ(pane.connection_subtitle(), "Connection lost — showing the last known agents");
    // The folder and the agent.
    EXPECT_EQ(pane.agent_rows()->node_count(), 3u);
    EXPECT_TRUE(pane.agent_rows()->row_by_path("ops\x1f" "s1").has_value());
}

TEST(AgentsPaneConnection, SubtitleIsShortenedAgainWhenThePaneResizes) {
    ScriptedAgentBackend backend;
    agent::AgentWorkspace workspace;
    AgentsPane pane;
    backend.queued = {{agent::AgentOutcome::Connection{agent::ConnectionState::kDown}}};
    workspace.sync(backend, 1);
    pane.sync(workspace, fonts());
    const std::string full = "Connection lost — showing the last known agents";
    const auto shown = [&](float width) {
        pane.layout({0, 0, width, 640});
        pane.view(fonts(), 1.0f);
        test_support::RecordingSink sink;
        pane.paint(sink, ui_paint::Theme::light());
        const auto texts = sink.texts();
        const auto it = std::find_if(texts.begin(), texts.end(),
                                     [](const std::string& text) { return text.starts_with("Conn"); });
        return it == texts.end() ? std::string() : *it;
    };
    // Each width in turn, with nothing else changing in between: widening, narrowing, widening.
    for (const float width : {1600.0f, 420.0f, 1600.0f, 420.0f}) {
        const std::string text = shown(width);
        if (width > 1000.0f)
            EXPECT_EQ(text, full) << width;
        else
            EXPECT_TRUE(text.ends_with("…") && text.size() < full.size()) << width << ": " << text;
    }
}

TEST_F(AgentsPaneSync, PressesSelectAgentsButNotFolders) {
    step();
    frame();
    // Rows: "ops" folder at the top of the list, under the 28-high header; 24 high each.
    const float list_top = 28.0f, row = 24.0f;
    // A folder selects nothing; it closes on the release, and a second click opens it again.
    const auto click = [&](Point at) {
        auto pressed = pane.pointer_press(at, fonts());
        EXPECT_TRUE(pane.pointer_release(at, fonts()).empty());
        return pressed;
    };
    EXPECT_FALSE(click({40, list_top + 0.5f * row}).has_value());
    EXPECT_FALSE(pane.agent_list().state().is_expanded("ops"));
    EXPECT_FALSE(pane.agent_list().state().selected().has_value());
    // The folder's rows slide shut over a few frames, which keep coming until they settle.
    (void)pane.advance(1.0f / 60.0f);
    EXPECT_TRUE(pane.advance(1.0f / 60.0f).first);
    for (int tick = 0; tick < 120; ++tick) {
        frame();
        (void)pane.advance(1.0f / 60.0f);
    }
    frame();
    EXPECT_FALSE(pane.advance(1.0f / 60.0f).first);
    EXPECT_FALSE(pane.needs_repaint());
    // Hover follows the pointer over the rows and goes when the pointer leaves.
    EXPECT_TRUE(pane.pointer_move({40, list_top + 0.5f * row}, fonts()));
    EXPECT_TRUE(pane.clear_pointer_state());
    EXPECT_FALSE(click({40, list_top + 0.5f * row}).has_value());
    EXPECT_TRUE(pane.agent_list().state().is_expanded("ops"));
    // Folders come before agents in a folder: find where "ops/Calendar Nudge" shows.
    const table::Table& list = pane.agent_list();
    const auto node = list.rows()->row_by_path("ops\x1f" "session:3");
    ASSERT_TRUE(node.has_value());
    const auto shown = list.row_index()->row_of(*list.rows(), *node);
    ASSERT_TRUE(shown.has_value());
    const float agent_y = list_top + (static_cast<float>(*shown) + 0.5f) * row - list.vertical.offset;
    const auto pressed = pane.pointer_press({60, agent_y}, fonts());
    ASSERT_TRUE(pressed.has_value());
    const auto* select = std::get_if<AgentsPaneAction::Select>(&pressed->value);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->session_id, "session:3");  // "ops/Calendar Nudge", the first agent shown

    const auto below = pane.pointer_press({60, 600}, fonts());  // below the last row
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(std::get<AgentsPaneAction::Select>(below->value).session_id, std::nullopt);
}

TEST_F(AgentsPaneSync, SectionChangesOnReleaseOverThePressedSegment) {
    step();
    frame();
    // The selector sits at the right end of the sections' header: Events, Memory, Properties.
    workspace.select("session:1");
    step();
    step();
    frame();
    bool switched = false;
    for (float x = 1099; x > 700 && !switched; x -= 2)
        for (float y = 320; y < 400 && !switched; y += 2) {
            pane.pointer_press({x, y}, fonts());
            pane.pointer_release({x, y}, fonts());
            switched = pane.section() == PaneSection::kProperties;
        }
    EXPECT_TRUE(switched);
    frame();  // builds the parameter rows without complaint
}

TEST_F(AgentsPaneSync, OverviewScrollbarFollowsADragAlongItsLane) {
    step();
    workspace.select("session:1");
    step();
    step();
    frame();
    const Rect area = pane.overview_rect();
    ASSERT_GT(pane.overview_content_height(), area.height);
    const Point thumb{area.x + area.width - 3, area.y + 5};
    EXPECT_FALSE(pane.pointer_press(thumb, fonts()).has_value());
    EXPECT_TRUE(pane.pointer_move({thumb.x + 40, thumb.y + 60}, fonts()));  // off the lane sideways still drags
    const float dragged = pane.overview_scroll();
    EXPECT_GT(dragged, 0.0f);
    pane.pointer_move({thumb.x, area.y + area.height + 500}, fonts());
    EXPECT_FLOAT_EQ(pane.overview_scroll(), pane.overview_content_height() - area.height);
    pane.pointer_release({thumb.x, area.y + area.height + 500}, fonts());
    pane.pointer_move({thumb.x, area.y}, fonts());  // the drag ended with the release
    EXPECT_FLOAT_EQ(pane.overview_scroll(), pane.overview_content_height() - area.height);
}

TEST_F(AgentsPaneSync, NewDensityReachesTheChartAtTheNextFrame) {
    step();
    workspace.select("session:1");
    step();
    step();
    frame();
    // The host's three text sizes, the chart's title growing with them.
    for (const auto [size, title] : {std::pair{2u, 15.0f}, std::pair{0u, 11.0f}, std::pair{1u, 13.0f}}) {
        pane.set_density(DensityMetrics::for_size(size));
        frame();
        EXPECT_EQ(pane.chart().look().title_size, title) << "size " << size;
    }
    EXPECT_EQ(DensityMetrics::for_size(1), DensityMetrics::middle());
    EXPECT_EQ(DensityMetrics::for_size(9), DensityMetrics::for_size(2)) << "sizes past large are large";
}

TEST(AgentsPaneLayout, NarrowPaneLaysOutWithoutNegativeSizes) {
    AgentsPane pane;
    agent::AgentMock mock;
    agent::AgentWorkspace workspace;
    workspace.sync(mock, 1);
    workspace.sync(mock, 2);
    pane.sync(workspace, fonts());
    for (const Rect rect : {Rect{0, 0, 50, 30}, Rect{0, 0, 0, 0}, Rect{10, 10, 300, 90}}) {
        pane.layout(rect);
        pane.view(fonts(), 1.0f);
        const Rect clip = pane.chart_clip();
        EXPECT_GE(clip.width, 0.0f);
        EXPECT_GE(clip.height, 0.0f);
    }
}

}  // namespace
}  // namespace velmar::agents_pane

namespace velmar::agents_pane {
namespace {

TEST_F(AgentsPaneSync, ChartTogglesActOnReleaseOverThemselves) {
    step();
    workspace.select("session:1");
    step();
    step();
    frame();
    const auto centre = [&](std::size_t index) {
        const Rect& rect = pane.chart_toggles()[index].rect;
        return ui_paint::Point{rect.x + rect.width / 2, rect.y + rect.height / 2};
    };
    // Pressed but released elsewhere: nothing.
    pane.pointer_press(centre(1), fonts());
    pane.pointer_release({5, 600}, fonts());
    EXPECT_FALSE(pane.chart().horizontal());

    pane.pointer_press(centre(1), fonts());
    pane.pointer_release(centre(1), fonts());
    EXPECT_TRUE(pane.chart().horizontal());
    EXPECT_FALSE(pane.chart_toggles()[0].active);
    EXPECT_TRUE(pane.chart_toggles()[1].active);

    pane.pointer_press(centre(2), fonts());
    pane.pointer_release(centre(2), fonts());
    EXPECT_FALSE(pane.chart().show_properties());
}

TEST_F(AgentsPaneSync, OverviewScrollbarFadesInWhileHoveredAndOutAfter) {
    step();
    workspace.select("session:1");
    step();
    step();
    frame();
    pane.pointer_move({700, 300}, fonts());
    pane.advance(0.12f);
    EXPECT_NEAR(pane.overview_fade(), 0.5f, 1e-4f);
    pane.advance(0.2f);
    EXPECT_FLOAT_EQ(pane.overview_fade(), 1.0f);
    pane.pointer_move({5, 600}, fonts());
    pane.advance(0.3f);
    EXPECT_NEAR(pane.overview_fade(), 0.5f, 1e-4f);
    // A wheel notch toward the start at the top changes nothing and is not handled.
    EXPECT_FALSE(pane.scroll({700, 300}, 1.0f));
    EXPECT_TRUE(pane.scroll({700, 300}, -1.0f));
}

}  // namespace
}  // namespace velmar::agents_pane

namespace velmar::agents_pane {
namespace {

class AgentsPaneEvents : public testing::Test {
protected:
    AgentsPaneEvents() {
        agent::AgentSession session;
        session.session_id = "s1";
        session.display_name = "ops/Watcher";
        backend.queued = {{agent::AgentOutcome::List{{session}}}};
        workspace.sync(backend, 1);
        workspace.select("s1");
        workspace.sync(backend, 2);
        const agent::AgentEvent events[] = {
            {"e1", "Input", "Please triage the invoices", 0, false},
            {"e2", "BtNode", "heartbeat", -1000, true},
            {"e3", "LLM", "drafted a reply", 5000, false},
        };
        for (const agent::AgentEvent& event : events) backend.queued.push_back({agent::AgentOutcome::Event{"s1", event}});
        workspace.sync(backend, 3);
        pane.sync(workspace, fonts());
        // Show the Events section, as a release on its segment would.
        pane.layout({0, 0, 1100, 640});
        pane.view(fonts(), 1.0f);
    }
    void show_events() {
        for (float x = 1099; x > 700 && pane.section() != PaneSection::kEvents; x -= 2)
            for (float y = 320; y < 400 && pane.section() != PaneSection::kEvents; y += 2) {
                pane.pointer_press({x, y}, fonts());
                pane.pointer_release({x, y}, fonts());
            }
        ASSERT_EQ(pane.section(), PaneSection::kEvents);
        frame();
    }
    void frame() {
        pane.layout({0, 0, 1100, 640});
        pane.view(fonts(), 1.0f);
    }
    std::vector<std::string> shown_kinds() const {
        std::vector<std::string> kinds;
        for (const std::size_t index : pane.visible_events()) kinds.push_back(workspace.events()[index].kind);
        return kinds;
    }

    ScriptedAgentBackend backend;
    agent::AgentWorkspace workspace;
    AgentsPane pane;
};

TEST_F(AgentsPaneEvents, FilterAndSwitchNarrowTheList) {
    // Keys go to the filter only while the Events section shows.
    EXPECT_FALSE(pane.handle_key("x", true, fonts()));
    EXPECT_EQ(pane.event_filter().text, "");
    show_events();
    EXPECT_EQ(shown_kinds(), (std::vector<std::string>{"Input", "LLM"}));  // system events hidden

    const struct {
        std::string_view typed;
        std::vector<std::string> kinds;
    } kCases[] = {
        {"   ", {"Input", "LLM"}},  // blanks trim to nothing
        {"DRAFTED", {"LLM"}},       // capitals match lower case
        {"heartbeat", {}},          // a system event stays hidden even when it matches
    };
    for (const auto& [typed, kinds] : kCases) {
        EXPECT_TRUE(pane.handle_key(typed, true, fonts()));
        EXPECT_EQ(shown_kinds(), kinds) << typed;
        while (!pane.event_filter().text.empty()) pane.handle_key("Backspace", false, fonts());
    }

    pane.handle_key("heartbeat", true, fonts());
    frame();
    ASSERT_NE(pane.empty_text(), nullptr);
    EXPECT_EQ(pane.empty_text()->text(), "No events match the filter.");
    // The switch lights up under the pointer.
    const Rect box = pane.system_events_box();
    EXPECT_TRUE(pane.pointer_move({box.x + 1, box.y + 1}, fonts()));
    test_support::RecordingSink lit;
    pane.paint(lit, ui_paint::Theme::light());
    EXPECT_NE(std::find_if(lit.ops.begin(), lit.ops.end(),
                           [&](const test_support::PaintOp& op) {
                               return op.kind == test_support::PaintOp::Kind::kFillRoundedRect &&
                                      op.rect.x == box.x && op.rect.width > box.width;
                           }),
              lit.ops.end());
    // Turning the switch on re-filters at once.
    pane.pointer_press({box.x + 1, box.y + 1}, fonts());
    pane.pointer_release({box.x + 1, box.y + 1}, fonts());
    EXPECT_EQ(shown_kinds(), (std::vector<std::string>{"BtNode"}));

    // Escape empties the filter; with nothing left to clear it is the host's.
    EXPECT_TRUE(pane.handle_key("Escape", false, fonts()));
    EXPECT_EQ(shown_kinds().size(), 3u);
    EXPECT_FALSE(pane.handle_key("Escape", false, fonts()));
}

TEST_F(AgentsPaneEvents, FilterEditsAtItsCaret) {
    show_events();
    pane.handle_key("draft", true, fonts());
    frame();
    const Rect field = pane.event_filter_rect();
    const float mid_y = field.y + field.height / 2;
    const float text_x = field.x + pane.density()[14];
    // A press before the first letter puts the caret there; typing goes in front.
    pane.pointer_press({text_x - 2, mid_y}, fonts());
    pane.pointer_release({text_x - 2, mid_y}, fonts());
    pane.handle_key("x", true, fonts());
    EXPECT_EQ(pane.event_filter().text, "xdraft");
    EXPECT_TRUE(shown_kinds().empty());

    // The caret is painted just after the "x", not at the end of the text.
    frame();
    test_support::RecordingSink sink;
    pane.paint(sink, ui_paint::Theme::light());
    const auto caret = std::find_if(sink.ops.begin(), sink.ops.end(), [&](const test_support::PaintOp& op) {
        return op.kind == test_support::PaintOp::Kind::kFillRect && op.rect.width == 1.5f && op.rect.x > field.x &&
               op.rect.x < field.x + field.width && op.rect.y > field.y && op.rect.y < field.y + field.height;
    });
    ASSERT_NE(caret, sink.ops.end());
    EXPECT_GT(caret->rect.x, text_x + 2);
    EXPECT_LT(caret->rect.x, text_x + 14);

    // A drag across the field selects it all; typed text replaces the selection.
    pane.pointer_press({text_x - 2, mid_y}, fonts());
    EXPECT_TRUE(pane.pointer_move({field.x + field.width - 2, mid_y}, fonts()));
    pane.pointer_release({field.x + field.width - 2, mid_y}, fonts());
    pane.handle_key("drafted", true, fonts());
    EXPECT_EQ(pane.event_filter().text, "drafted");
    EXPECT_EQ(shown_kinds(), (std::vector<std::string>{"LLM"}));
    // Backspace after the last letter.
    pane.handle_key("Backspace", false, fonts());
    EXPECT_EQ(pane.event_filter().text, "drafte");
}

TEST_F(AgentsPaneEvents, TheRowUnderThePointerLightsAndTheScrollbarDragsTheList) {
    for (int n = 0; n < 40; ++n)
        backend.queued.push_back({agent::AgentOutcome::Event{
            "s1", {"x" + std::to_string(n), "LLM", "step " + std::to_string(n), 6000 + n, false}}});
    workspace.sync(backend, 4);
    pane.sync(workspace, fonts());
    show_events();
    const Rect list = pane.event_list_rect();
    const float pitch = pane.density()[22];
    ASSERT_GT(pitch * static_cast<float>(pane.visible_events().size()), list.height + 10);
    ASSERT_TRUE(pane.follows_event_tail());
    const float end = pane.event_scroll();
    ASSERT_GT(end, 0.0f);

    // Over the list: the row under the pointer lights up and the scrollbar fades in.
    EXPECT_TRUE(pane.pointer_move({list.x + 40, list.y + 1.5f * pitch}, fonts()));
    ASSERT_TRUE(pane.hovered_event_row().has_value());
    const std::size_t row = *pane.hovered_event_row();
    EXPECT_EQ(row, static_cast<std::size_t>(std::floor((1.5f * pitch + end) / pitch)));
    pane.advance(0.3f);
    EXPECT_FLOAT_EQ(pane.event_list_fade(), 1.0f);
    frame();
    test_support::RecordingSink sink;
    pane.paint(sink, ui_paint::Theme::light());
    const float row_y = static_cast<float>(row) * pitch + list.y - end;
    const auto rounded = [&](auto&& match) {
        return std::find_if(sink.ops.begin(), sink.ops.end(), [&](const test_support::PaintOp& op) {
            return op.kind == test_support::PaintOp::Kind::kFillRoundedRect && match(op.rect);
        });
    };
    EXPECT_NE(rounded([&](const Rect& r) { return std::abs(r.y - row_y) < 0.01f && r.width == list.width; }),
              sink.ops.end());
    const auto thumb = rounded([&](const Rect& r) {
        return r.x > list.x + list.width - pane.density()[31] && r.x < list.x + list.width && r.y >= list.y &&
               r.y + r.height <= list.y + list.height + 0.01f;
    });
    ASSERT_NE(thumb, sink.ops.end());
    const Point grab{thumb->rect.x + 1, thumb->rect.y + thumb->rect.height / 2};

    // Dragged to the top the list stops following new events; dragged back to the end it follows again.
    pane.pointer_press(grab, fonts());
    EXPECT_TRUE(pane.pointer_move({grab.x, list.y - 500}, fonts()));
    EXPECT_FLOAT_EQ(pane.event_scroll(), 0.0f);
    EXPECT_FALSE(pane.follows_event_tail());
    // While dragged the thumb takes the active colour, at the top of the lane.
    frame();
    test_support::RecordingSink dragged;
    pane.paint(dragged, ui_paint::Theme::light());
    const ui_paint::Rgba active = ui_paint::from_word(ui_paint::Theme::light().muted_text_word);
    EXPECT_NE(std::find_if(dragged.ops.begin(), dragged.ops.end(),
                           [&](const test_support::PaintOp& op) {
                               return op.kind == test_support::PaintOp::Kind::kFillRoundedRect &&
                                      op.rect.x == thumb->rect.x && op.rect.y == list.y && op.colour == active;
                           }),
              dragged.ops.end());
    EXPECT_TRUE(pane.pointer_move({grab.x, list.y + list.height + 500}, fonts()));
    EXPECT_FLOAT_EQ(pane.event_scroll(), end);
    EXPECT_TRUE(pane.follows_event_tail());
    pane.pointer_release({grab.x, list.y + list.height + 500}, fonts());

    // The pointer leaving the pane takes the row's light with it.
    pane.pointer_move({list.x + 40, list.y + 1.5f * pitch}, fonts());
    EXPECT_TRUE(pane.clear_pointer_state());
    EXPECT_FALSE(pane.hovered_event_row().has_value());
    // A click on a row leaves it lit under the pointer.
    const Point on_row{list.x + 40, list.y + 2.5f * pitch};
    pane.pointer_press(on_row, fonts());
    pane.pointer_release(on_row, fonts());
    EXPECT_TRUE(pane.hovered_event_row().has_value());
}

TEST_F(AgentsPaneEvents, RowsShowTheTimeOfDayInUtc) {
    show_events();
    Rect box = pane.system_events_box();
    pane.pointer_press({box.x + 1, box.y + 1}, fonts());
    pane.pointer_release({box.x + 1, box.y + 1}, fonts());
    frame();
    test_support::RecordingSink sink;
    pane.paint(sink, ui_paint::Theme::light());
    const std::vector<std::string> texts = sink.texts();
    for (const std::string_view time : {"00:00:00", "23:59:59", "00:00:05"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), time), texts.end()) << time;
}

}  // namespace
}  // namespace velmar::agents_pane

namespace velmar::agents_pane {
namespace {

TEST_F(AgentsPaneEvents, NoticeStripShowsTheLatestAndItsButtonDismissesOnRelease) {
    pane.layout({0, 0, 1100, 640});
    EXPECT_FLOAT_EQ(pane.notice_button().height, 0.0f);  // no notices: no strip

    workspace.pause("s1");
    workspace.sync(backend, 4);
    backend.queued = {{agent::AgentOutcome::Done{backend.jobs, agent::AgentFailure::message("busy")}}};
    workspace.sync(backend, 5);
    ASSERT_EQ(workspace.notices().size(), 1u);
    pane.sync(workspace, fonts());
    frame();
    const Rect button = pane.notice_button();
    ASSERT_GT(button.height, 0.0f);
    const ui_paint::Point on{button.x + button.width / 2, button.y + button.height / 2};
    EXPECT_FALSE(pane.pointer_press(on, fonts()).has_value());
    EXPECT_TRUE(pane.pointer_release({5, 5}, fonts()).empty());  // released elsewhere
    pane.pointer_press(on, fonts());
    const std::vector<AgentsPaneAction> actions = pane.pointer_release(on, fonts());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<AgentsPaneAction::DismissNotice>(actions[0].value).index, 0u);
}

}  // namespace
}  // namespace velmar::agents_pane

namespace velmar::agents_pane {
namespace {

TEST_F(AgentsPaneSync, DraggingOnTheChartBackgroundPansIt) {
    step();
    workspace.select("session:1");
    step();
    step();
    frame();
    const Rect chart = pane.chart_clip();
    const ui_paint::Point corner{chart.x + 4, chart.y + 4};  // away from every node
    const diagram::Point before = pane.chart().pan();
    pane.pointer_press(corner, fonts());
    EXPECT_TRUE(pane.pointer_move({corner.x + 30, corner.y + 10}, fonts()));
    pane.pointer_release({corner.x + 30, corner.y + 10}, fonts());
    EXPECT_FLOAT_EQ(pane.chart().pan().x, before.x + 30);
    EXPECT_FLOAT_EQ(pane.chart().pan().y, before.y + 10);
    EXPECT_TRUE(std::holds_alternative<treechart::Idle>(pane.chart().press()));
}

}  // namespace
}  // namespace velmar::agents_pane

namespace velmar::agents_pane {
namespace {

TEST_F(AgentsPaneSync, PressOnAMemoryLeafPicksItsEntry) {
    step();
    workspace.select("session:1");
    step();
    step();
    frame();
    const auto& entries = std::get<agent::MemoryState::Ready>(workspace.memory_state().value).entries;
    const Rect tree = pane.memory_tree_rect();
    const float row = pane.density()[20];
    // The tree scrolled to show the current prompt; the wheel takes it back to the top, where the
    // "counters" folder comes first, then its leaf "iterations".
    EXPECT_GT(pane.memory_tree().vertical.offset, 0.0f);
    EXPECT_TRUE(pane.scroll({tree.x + 10, tree.y + 10}, 10.0f));
    const float top = tree.y - pane.memory_tree().vertical.offset;
    EXPECT_EQ(top, tree.y);
    pane.pointer_press({tree.x + 40, top + 1.5f * row}, fonts());
    ASSERT_TRUE(pane.memory_pick().has_value());
    EXPECT_EQ(agent::join_key_path(entries[*pane.memory_pick()].key_path), "counters.iterations");
    EXPECT_EQ(pane.memory_tree().state().selected(), "counters\x1f" "counters.iterations");
    // A folder row picks nothing new; it closes on the release.
    pane.pointer_press({tree.x + 40, top + 0.5f * row}, fonts());
    pane.pointer_release({tree.x + 40, top + 0.5f * row}, fonts());
    EXPECT_EQ(agent::join_key_path(entries[*pane.memory_pick()].key_path), "counters.iterations");
    EXPECT_FALSE(pane.memory_tree().state().is_expanded("counters"));
}

}  // namespace
}  // namespace velmar::agents_pane
