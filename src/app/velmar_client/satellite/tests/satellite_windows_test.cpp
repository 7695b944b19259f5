// The satellite windows' contents in the App: frames are sent only when what a window shows
// changed, a window whose content asks for it is shown, and closing the data view editor's
// window with changed text asks before anything is lost; the editor follows the App's look.
#include <gtest/gtest.h>

#include <cmath>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/tool_frames.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "hub/hub_slot/core.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "app/velmar_client/tests/inspect_fixtures.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {

struct SatelliteFixture : WindowsFixture {
    // A satellite record for `slot` holding `content`, its window `width` x `height`.
    template <typename Content>
    Content& install(std::size_t slot, std::unique_ptr<Content> content, std::uint32_t width, std::uint32_t height,
                     bool shown = true) {
        Content& held = *content;
        app.tool_panes[slot] = std::move(content);
        SatelliteSlot record;
        auto window = std::make_shared<FakeWindow>(100 + slot);
        window->size = {width, height};
        record.window = window;
        record.window_id = 100 + slot;
        record.shown = shown;
        app.satellites[slot] = std::move(record);
        return held;
    }
    // Frames of `slot` until `frames` ran; answers how many sent a new picture.
    int frames_sent(std::size_t slot, int frames) {
        int sent = 0;
        for (int frame = 0; frame < frames; ++frame)
            if (frame_tool_window(app, slot, 1.0f / 60.0f, services).sheet) ++sent;
        return sent;
    }
    ToolFrameServices services;
};

asset_editor::EditorDocument sample_view_document() {
    return {"spec/fx-blotter", "FX blotter — view specification", "Based on v2",
            "{\n  \"dataSpec\": {\"type\": \"fx-trades\"},\n  \"rowGroupings\": [\"desk\"]\n}\n", 2,
            asset_editor::DocumentKind::kJson};
}

}  // namespace

TEST(SatelliteFrames, AWindowThatDidNotChangeSendsNoNewFrame) {
    SatelliteFixture f;
    auto& teams = f.install(kTeamsWindowSlot, std::make_unique<TeamsWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons()),
                            900, 620);
    teams.open();
    // The mock answers over the first pumps; after that the window shows a settled view.
    EXPECT_GE(f.frames_sent(kTeamsWindowSlot, 12), 1);
    EXPECT_EQ(f.frames_sent(kTeamsWindowSlot, 10), 0);
    const std::uint64_t counted = f.app.satellites[kTeamsWindowSlot]->frame.frame_count;

    // Hovering the close square changes its look: one new frame, then none again.
    teams.pointer_moved(900 - 10, 10);
    EXPECT_EQ(f.frames_sent(kTeamsWindowSlot, 5), 1);
    EXPECT_EQ(f.app.satellites[kTeamsWindowSlot]->frame.frame_count, counted + 1);
    // A new size is a change even when nothing else is.
    std::static_pointer_cast<FakeWindow>(f.app.satellites[kTeamsWindowSlot]->window)->size = {800, 600};
    EXPECT_EQ(f.frames_sent(kTeamsWindowSlot, 5), 1);
    // A hidden window is not painted at all.
    f.app.satellites[kTeamsWindowSlot]->shown = false;
    teams.pointer_moved(10, 300);
    EXPECT_EQ(f.frames_sent(kTeamsWindowSlot, 3), 0);
}

TEST(SatelliteFrames, TheHeldSheetCountsGenerationsAndANaNSizeIsAlwaysNew) {
    SatelliteFrame frame;
    const auto paint = [&](float width, float height) {
        return frame.paint(ui_paint::testing_fonts::fonts(), *satellite_fixtures::icons(), width, height, 1.0f, {1, 1, 1},
                           [](ui_paint::PainterSink& sink, const ui_paint::Rect&) {
                               sink.fill_rect({10, 10, 40, 20}, ui_paint::Rgba{20, 40, 60, 1.0f});
                           },
                           {});
    };
    EXPECT_TRUE(paint(0, 0));  // a window of no size gets a 1 x 1 sheet
    EXPECT_FALSE(paint(0, 0));
    EXPECT_EQ(frame.generation(), 1u);
    EXPECT_TRUE(paint(std::nanf(""), 100));
    EXPECT_TRUE(paint(std::nanf(""), 100));
    EXPECT_EQ(frame.generation(), 3u);
}

TEST(SatelliteWindows, ClosingTheEditorWithChangedTextAsksFirst) {
    SatelliteFixture f;
    auto& editor = f.install(kEditorSlot, std::make_unique<EditorWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons()),
                             720, 560);
    editor.open_document(sample_view_document());
    editor.editor_key(EditorKey{EditorKey::Kind::kInsert, false, " "});
    ASSERT_TRUE(editor.editor().changed());

    EXPECT_FALSE(close_satellite_window(f.app, kEditorSlot));  // the question instead of the close
    EXPECT_TRUE(editor.editor().asking_to_discard());
    EXPECT_TRUE(f.app.satellites[kEditorSlot]->shown);
    step_satellite_windows(f.app);
    EXPECT_TRUE(f.app.satellites[kEditorSlot]->shown);
    // Escape keeps editing; the text is still there.
    editor.editor_key(EditorKey{EditorKey::Kind::kEscape});
    EXPECT_FALSE(editor.editor().asking_to_discard());
    EXPECT_TRUE(editor.editor().is_open());

    // Asked again and answered Discard: the editor closes and its window hides at the next sync.
    EXPECT_FALSE(close_satellite_window(f.app, kEditorSlot));
    editor.editor_key(EditorKey{EditorKey::Kind::kNewline});
    EXPECT_FALSE(editor.editor().is_open());
    step_satellite_windows(f.app);
    EXPECT_FALSE(f.app.satellites[kEditorSlot]->shown);
    ASSERT_FALSE(f.app.window_requests.empty());
    EXPECT_EQ(f.app.window_requests.back().op, WindowOp::kHide);

    // Unchanged text closes at once.
    f.app.satellites[kEditorSlot]->shown = true;
    editor.open_document(sample_view_document());
    EXPECT_TRUE(close_satellite_window(f.app, kEditorSlot));
    EXPECT_FALSE(f.app.satellites[kEditorSlot]->shown);
}

TEST(SatelliteWindows, EachWindowIsShownWhenItsContentAsks) {
    SatelliteFixture f;
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    hub_slot::HubCore hosting(hub);
    f.install(kEventSlot, std::make_unique<InspectorWindow>(hub, satellite_fixtures::fonts(), satellite_fixtures::icons()), 640, 480,
              false);
    auto& teams = f.install(kTeamsWindowSlot, std::make_unique<TeamsWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons()),
                            900, 620, false);
    step_satellite_windows(f.app);
    EXPECT_TRUE(take_redraw_requests(f.app).empty());
    EXPECT_FALSE(f.app.satellites[kEventSlot]->shown);

    hosting.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::Inspect{106}}});  // an event id pressed
    EXPECT_TRUE(open_teams_window(f.app));
    step_satellite_windows(f.app);
    EXPECT_TRUE(f.app.satellites[kEventSlot]->shown);
    EXPECT_TRUE(f.app.satellites[kTeamsWindowSlot]->shown);
    // Each show goes to the shell as a queued window operation; its frame shows the window.
    std::vector<std::uint64_t> shown;
    for (const WindowRequest& request : f.app.window_requests)
        if (request.op == WindowOp::kShow) shown.push_back(request.window);
    EXPECT_EQ(shown, (std::vector<std::uint64_t>{100 + kEventSlot, 100 + kTeamsWindowSlot}));
    // Escape the view does not take closes the teams window.
    teams.form_key(FormKey{FormKey::Kind::kEscape});
    step_satellite_windows(f.app);
    EXPECT_FALSE(f.app.satellites[kTeamsWindowSlot]->shown);
}

// A result with data asks the inspector's window for room; what it drew before is damaged.
TEST(SatelliteWindows, TheInspectorsWindowGrowsForDataAndIsRedrawnAsDamaged) {
    SatelliteFixture f;
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    f.install(kEventSlot, std::make_unique<InspectorWindow>(hub, satellite_fixtures::fonts(), satellite_fixtures::icons()), 640, 480,
              false);
    hub.shell().set_inspector_target({inspect_fixtures::inspect_target_at(5001), inspect_fixtures::desk_answer(120.5, 179.5)});
    step_satellite_windows(f.app);
    // The window's show goes to the shell as a queued operation; the grow damages what it drew.
    ASSERT_FALSE(f.app.window_requests.empty());
    EXPECT_EQ(f.app.window_requests.back().op, WindowOp::kShow);
    EXPECT_EQ(take_redraw_requests(f.app), (std::vector<std::pair<std::uint64_t, std::string>>{{100 + kEventSlot, "damage"}}));
    step_satellite_windows(f.app);
    EXPECT_TRUE(take_redraw_requests(f.app).empty()) << "the room is asked for once";
}

// With the inspector's window refused at start, an event picked in a hub is dropped with a line.
TEST(SatelliteWindows, AnEventAskedForWithoutTheInspectorsWindowIsDroppedWithALine) {
    SatelliteFixture f;
    std::vector<std::string> lines;
    f.app.say = [&lines](std::string_view line) { lines.emplace_back(line); };
    f.app.hub = std::make_unique<hub_slot::HubSlot>(hub_slot::HubSlot::new_mock());
    hub_slot::HubCore hosting(*f.app.hub);
    f.app.tool_panes[kEventSlot] = std::make_unique<InspectorWindow>(*f.app.hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    hosting.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::Inspect{106}}});
    step_satellite_windows(f.app);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[hub] inspect event #106 asked; no inspector window this session (refused at boot)"}));
    step_satellite_windows(f.app);
    EXPECT_EQ(lines.size(), 1u) << "one line per ask";
}

TEST(SatelliteWindows, TheTeamsWindowTakesInput) {
    SatelliteFixture f;
    auto& teams = f.install(kTeamsWindowSlot, std::make_unique<TeamsWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons()),
                            900, 620);
    teams.press(300, 10, false);  // closed: nothing happens
    EXPECT_EQ(teams.take_drag(), std::nullopt);
    teams.open();
    f.frames_sent(kTeamsWindowSlot, 12);  // the lists arrive and are painted

    // The title bar moves the window itself, an edge resizes it.
    teams.press(300, 10, false);
    EXPECT_EQ(teams.take_drag(), (WindowDrag{}));
    teams.release(300, 10, 0);
    teams.press(897, 300, false);
    EXPECT_EQ(teams.take_drag(), (WindowDrag{true, 1, 0}));
    teams.release(897, 300, 0);

    // A click on "People" (where the view painted it) lists people instead of teams.
    ASSERT_FALSE(teams.view().list_rows().empty());
    EXPECT_TRUE(std::holds_alternative<access_pane::TeamRow>(teams.view().list_rows().front()));
    teams.press(108, 64, false);
    teams.release(108, 64, 0);
    f.frames_sent(kTeamsWindowSlot, 2);
    ASSERT_FALSE(teams.view().list_rows().empty());
    EXPECT_TRUE(std::holds_alternative<access_pane::PersonRow>(teams.view().list_rows().front()));

    // The close square acts only on a release over it.
    teams.press(888, 12, false);
    teams.release(400, 300, 0);
    EXPECT_TRUE(teams.is_open());
    EXPECT_FALSE(teams.take_hide_request());
    teams.press(888, 12, false);
    teams.release(888, 12, 0);
    EXPECT_FALSE(teams.is_open());
    EXPECT_TRUE(teams.take_hide_request());
}

TEST(SatelliteWindows, TheTeamsViewFollowsTheClientsSizeAndOpensATeamAskedFor) {
    SatelliteFixture f;
    auto& teams = f.install(kTeamsWindowSlot, std::make_unique<TeamsWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons()),
                            900, 620);
    teams.set_look_source(f.app.look);
    teams.open();
    f.frames_sent(kTeamsWindowSlot, 4);
    constexpr std::tuple<std::uint64_t, float, float, float> kSizes[] = {
        // size  row   list width  body text
        {0, 34.0f, 240.0f, 12.0f},
        {2, 46.0f, 320.0f, 14.0f},
        {1, 40.0f, 280.0f, 13.0f},
    };
    for (auto [size, row, list_width, body] : kSizes) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        f.app.look->ui_size = size;
        ++f.app.look->changes;
        // The next frame re-applies the preset and sends a new picture; a settled one sends none.
        EXPECT_EQ(f.frames_sent(kTeamsWindowSlot, 1), 1);
        EXPECT_EQ(teams.look().row_height, row);
        EXPECT_EQ(teams.look().list_width, list_width);
        EXPECT_EQ(teams.look().body_size, body);
        EXPECT_EQ(f.frames_sent(kTeamsWindowSlot, 3), 0);
    }

    // A team opened from elsewhere is selected in the teams list, from the people list too.
    access::TeamId quant = 0;
    for (const auto& row : teams.view().list_rows())
        if (const auto* team = std::get_if<access_pane::TeamRow>(&row); team && team->name == "quant") quant = team->team;
    ASSERT_NE(quant, 0u);
    teams.view().set_mode(access_pane::ListMode::kPeople);
    teams.open_team(quant);
    f.frames_sent(kTeamsWindowSlot, 1);
    EXPECT_EQ(teams.view().mode(), access_pane::ListMode::kTeams);
    EXPECT_EQ(teams.view().selection(), access_pane::Selection(quant));
}

TEST(SatelliteWindows, DataViewTabsPaintWithTheAppsTheme) {
    SatelliteFixture f;
    const std::function<ui_paint::Theme()> tabs_paint_with = palette_source(f.app);
    EXPECT_EQ(tabs_paint_with().clear, dashboard_view::theme_palette(0).clear);
    f.app.set_theme(4, "input");  // the root viewer keeps it within 0..2
    EXPECT_EQ(tabs_paint_with().clear, dashboard_view::theme_palette(1).clear);
    EXPECT_NE(dashboard_view::theme_palette(0).clear, dashboard_view::theme_palette(1).clear);
}

TEST(SatelliteWindows, TheEditorFollowsTheAppsLook) {
    SatelliteFixture f;
    auto& editor = f.install(kEditorSlot, std::make_unique<EditorWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons()),
                             720, 560);
    std::uint64_t theme = 0;
    auto look = std::make_shared<LookCell>();
    editor.set_look_source(
        [&theme] {
            ui_paint::Palette palette;
            dashboard_view::theme_palette_into(palette, theme);
            return palette;
        },
        look);
    editor.open_document({"notes/desk", "Desk notes", "Based on v1", "# Desk\n\nRates and *FX*.\n", 1,
                          asset_editor::DocumentKind::kMarkdown});
    f.frames_sent(kEditorSlot, 120);  // the frame's opening settles
    ASSERT_FALSE(editor.dark());
    EXPECT_EQ(editor.metrics().text_size, 13.0f);

    struct Case {
        const char* what;
        std::uint64_t theme, size;
        bool dark;
        float text_size;
        std::uint64_t new_styles;
    };
    constexpr Case kCases[] = {
        {"nothing changed", 0, 1, false, 13.0f, 0},
        {"the Dark theme", 1, 1, true, 13.0f, 1},
        {"the large text size", 1, 2, true, 15.0f, 1},
        {"Terminal: dark as well, so the style stays", 2, 2, true, 15.0f, 0},
        {"back to Light", 0, 2, false, 15.0f, 1},
    };
    for (const Case& step : kCases) {
        SCOPED_TRACE(step.what);
        const bool look_moves = step.theme != theme || step.size != look->ui_size;
        theme = step.theme;
        if (step.size != look->ui_size) look->ui_size = step.size, ++look->changes;
        const std::uint64_t styles = editor.style_builds();
        // A look that moved repaints the window once; an unchanged one sends nothing.
        EXPECT_EQ(f.frames_sent(kEditorSlot, 3) > 0, look_moves);
        EXPECT_EQ(editor.dark(), step.dark);
        EXPECT_EQ(editor.theme().is_light(), !step.dark);
        EXPECT_EQ(editor.metrics().text_size, step.text_size);
        EXPECT_EQ(editor.style_builds() - styles, step.new_styles);
    }
}
