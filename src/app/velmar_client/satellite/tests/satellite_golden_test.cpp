// Each satellite window's content painted on SDL's offscreen driver, its body under its overlay,
// and compared with its golden: "Teams & people" on the offline access world (a team, the people
// list), the "Event" inspector on an event of the offline hub, and the data view editor with a
// changed line, with a template's tree and under the Dark theme, and the Platform AI window under
// the Dark theme.
#include <gtest/gtest.h>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/satellite/assistant_window.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "hub/hub_pane/pane.hpp"
#include "hub/hub_slot/core.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "app/velmar_client/tests/inspect_fixtures.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "tests/support/gl/glyph_scene.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

namespace {

// Steps the content a few frames at `width` x `height`, then paints its two layers and compares.
void expect_satellite_golden(SatelliteContent& content, float width, float height, const char* png,
                             const std::array<double, 4>& clear = {1, 1, 1, 1}) {
    auto scene = gl_test::GlyphScene::create(png, static_cast<int>(width), static_cast<int>(height),
                                             ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(scene) << scene.error();
    for (int frame = 0; frame < 30; ++frame) content.step({0, 0, width, height}, 1.0f / 30.0f, 1.0f);
    const ui_paint::Rect host{0, 0, width, height};
    ui_paint::Painter body_painter, overlay_painter;
    ui_paint::Records body_records, overlay_records;
    {
        ui_paint::PainterSink body(body_painter, body_records, *satellite_fixtures::icons(), {0, 0}, host);
        content.paint_body(body, host);
        ui_paint::PainterSink overlay(overlay_painter, overlay_records, *satellite_fixtures::icons(), {0, 0}, host);
        content.paint_overlay(overlay, host);
    }
    const gl_test::GlyphScene::Layer layers[] = {{&body_painter, &body_records}, {&overlay_painter, &overlay_records}};
    (*scene)->expect_matches_golden(layers, clear, png);
}

}  // namespace

TEST(SatelliteGolden, TeamsAndPeople) {
    TeamsWindow teams(satellite_fixtures::fonts(), satellite_fixtures::icons());
    teams.open();
    for (int frame = 0; frame < 8; ++frame) teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    teams.view().select_list_row(1);
    teams.pointer_moved(900 - 12, 12);  // the close square lit
    expect_satellite_golden(teams, 900, 620, "satellite_teams.png");
}

// The people list with a person's teams and the admin button.
TEST(SatelliteGolden, TeamsAndPeopleListsPeople) {
    TeamsWindow teams(satellite_fixtures::fonts(), satellite_fixtures::icons());
    teams.open();
    for (int frame = 0; frame < 8; ++frame) teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    teams.view().set_mode(access_pane::ListMode::kPeople);
    teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    teams.view().select_list_row(1);
    expect_satellite_golden(teams, 900, 620, "satellite_teams_people.png");
}

TEST(SatelliteGolden, EventInspector) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    hub_slot::HubCore hosting(hub);
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    event.set_windowed();  // as the App runs it
    hosting.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::Inspect{106}}});
    ASSERT_TRUE(event.take_show_request());
    expect_satellite_golden(event, 640, 480, "satellite_event.png");
}

// The Event window's body is white on the light theme and the raised surface on the dark ones;
// that colour becomes the background its theme is derived from, and nothing else changes.
TEST(SatelliteGolden, EventWindowPaletteTakesTheBodyColourAsItsBackground) {
    struct Case {
        std::uint64_t theme;
        ui_paint::Rgba body;
        bool dark;
    };
    const Case cases[] = {
        {0, {255, 255, 255, 1.0f}, false},
        {1, {0x24, 0x28, 0x2E, 1.0f}, true},  // the dark themes' panel colour
        {2, {0x1A, 0x1D, 0x22, 1.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        ui_paint::Palette app;
        dashboard_view::theme_palette_into(app, c.theme);
        const ui_paint::Palette window = event_window_palette(app);
        EXPECT_EQ(window.slots[14], c.body);
        EXPECT_EQ(palette_is_dark(window), c.dark);
        for (std::size_t slot = 0; slot < window.slots.size(); ++slot) {
            if (slot == 14) continue;
            EXPECT_EQ(window.slots[slot], app.slots[slot]) << slot;
        }
        EXPECT_EQ(window.factors, app.factors);
    }
}

// Under the Dark theme the inspector, its tree and its rendered text take the dark colours.
TEST(SatelliteGolden, EventInspectorFollowsTheDarkTheme) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    hub_slot::HubCore hosting(hub);
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    event.set_windowed();  // as the App runs it
    event.set_palette_source([] {
        ui_paint::Palette palette;
        dashboard_view::theme_palette_into(palette, 1);
        return palette;
    });
    hosting.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::Inspect{106}}});
    ASSERT_TRUE(event.take_show_request());
    event.step({0, 0, 640, 480}, 0.0f, 1.0f);
    ASSERT_FALSE(event.theme().is_light());
    expect_satellite_golden(event, 640, 480, "satellite_event_dark.png", event.theme().clear);
}

// A press in the commentary dragged across two lines leaves the selection shown.
TEST(SatelliteGolden, EventInspectorSelectsTextByDragging) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    hub_slot::HubCore hosting(hub);
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    event.set_windowed();  // as the App runs it
    hosting.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::Inspect{106}}});
    ASSERT_TRUE(event.take_show_request());
    for (int frame = 0; frame < 30; ++frame) event.step({0, 0, 640, 480}, 1.0f / 30.0f, 1.0f);
    event.press(60, 190, false);
    event.pointer_moved(200, 226);
    event.release(200, 226, 0);
    expect_satellite_golden(event, 640, 480, "satellite_event_selection.png");
}

// A data-service answer opens on the Data tab with its table; a comparison of two publications
// shows its changes view there.
TEST(SatelliteGolden, EventInspectorDataAndChanges) {
    using namespace inspect_fixtures;
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    event.set_windowed();  // as the App runs it
    hub.shell().set_inspector_target({inspect_target_at(5001), desk_answer(120.5, 179.5)});
    ASSERT_TRUE(event.take_show_request());
    expect_satellite_golden(event, 900, 620, "satellite_event_data.png");

    hub.land({.title = "Changes", .caption = "desk-pnl · pnl",
              .comparison = desk_pair(desk_answer(120.5, 179.5), desk_answer(125.5, 179.5, true))});
    ASSERT_TRUE(event.take_show_request());
    expect_satellite_golden(event, 900, 620, "satellite_event_changes.png");
}

// A secondary press on the Data tab's view opens the pane's actions menu over it.
TEST(SatelliteGolden, EventInspectorDataActionsMenu) {
    using namespace inspect_fixtures;
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    event.set_windowed();  // as the App runs it
    hub.shell().set_inspector_target({inspect_target_at(5001), desk_answer(120.5, 179.5)});
    ASSERT_TRUE(event.take_show_request());
    event.step({0, 0, 900, 620}, 1.0f / 30.0f, 1.0f);
    const ui_paint::Rect body = event.host().inspector().body_rect();
    ASSERT_TRUE(event.secondary_press(body.x + 120.0f, body.y + 70.0f));
    expect_satellite_golden(event, 900, 620, "satellite_event_data_menu.png");
}

TEST(SatelliteGolden, ViewEditorAsksBeforeDiscarding) {
    EditorWindow editor(satellite_fixtures::fonts(), satellite_fixtures::icons());
    editor.open_document({"spec/fx-blotter", "FX blotter \xE2\x80\x94 view specification", "Based on v2",
                          "{\n  \"dataSpec\": {\"type\": \"fx-trades\"},\n  \"rowGroupings\": [\"desk\"],\n"
                          "  \"columns\": [\"pair\", \"notional\", \"pnl\"]\n}\n",
                          2, asset_editor::DocumentKind::kJson});
    editor.editor_key(EditorKey{EditorKey::Kind::kMoveDown});
    editor.editor_key(EditorKey{EditorKey::Kind::kEnd});
    editor.editor_key(EditorKey{EditorKey::Kind::kInsert, false, " "});
    editor.close_window();  // changed text: the question, not the close
    expect_satellite_golden(editor, 720, 560, "satellite_editor.png");
}

// In its own OS window the editor fills it edge to edge: no dimmed surround, no floating frame.
TEST(SatelliteGolden, ViewEditorFillsItsOwnWindow) {
    EditorWindow editor(satellite_fixtures::fonts(), satellite_fixtures::icons());
    editor.set_windowed();
    editor.open_document({"spec/fx-blotter", "FX blotter \xE2\x80\x94 view specification", "Based on v2",
                          "{\n  \"dataSpec\": {\"type\": \"fx-trades\"},\n  \"rowGroupings\": [\"desk\"]\n}\n", 2,
                          asset_editor::DocumentKind::kJson});
    expect_satellite_golden(editor, 900, 620, "satellite_editor_windowed.png");
}

// A template's body is tree data: beside its text the window draws the tree it describes.
TEST(SatelliteGolden, ViewEditorDrawsATemplatesTree) {
    EditorWindow editor(satellite_fixtures::fonts(), satellite_fixtures::icons());
    editor.open_document({"template/desk-loop", "Desk loop", "Based on v3",
                          "name: desk-loop\ntree:\n  type: Sequence\n  children:\n    - type: Condition\n"
                          "      when: market_open\n    - type: LLM\n      prompt: summarise the book\n",
                          3, asset_editor::DocumentKind::kTreeData});
    expect_satellite_golden(editor, 900, 620, "satellite_editor_chart.png");
}

// A template that stops reading keeps the chart it last read; the status line says why.
TEST(SatelliteGolden, ViewEditorKeepsATemplatesLastChartWithItsError) {
    EditorWindow editor(satellite_fixtures::fonts(), satellite_fixtures::icons());
    editor.open_document({"template/desk-loop", "Desk loop", "Based on v3",
                          "name: desk-loop\ntree:\n  type: Sequence\n  children:\n    - type: Condition\n"
                          "      when: market_open\n    - type: LLM\n      prompt: summarise the book\n",
                          3, asset_editor::DocumentKind::kTreeData});
    const ui_paint::Rect host{0, 0, 900, 620};
    editor.step({0, 0, 900, 620}, 1.0f / 30.0f, 1.0f);
    {
        // The first frame reads the template into its chart.
        ui_paint::Painter painter;
        ui_paint::Records records;
        ui_paint::PainterSink sink(painter, records, *satellite_fixtures::icons(), {0, 0}, host);
        editor.paint_body(sink, host);
    }
    ASSERT_FALSE(editor.editor().template_view()->preview_chart.nodes().empty());
    editor.editor_key(EditorKey{.kind = EditorKey::Kind::kInsert, .text = "x"});
    editor.editor_key(EditorKey{.kind = EditorKey::Kind::kNewline});
    expect_satellite_golden(editor, 900, 620, "satellite_editor_chart_error.png");
    ASSERT_TRUE(editor.editor().parse_error());
    EXPECT_EQ(editor.editor().template_view()->preview_chart.nodes().size(), 3u);
}

// Under the App's Dark theme the editor, its markdown preview included, takes the dark look.
TEST(SatelliteGolden, ViewEditorFollowsTheDarkTheme) {
    EditorWindow editor(satellite_fixtures::fonts(), satellite_fixtures::icons());
    editor.set_look_source(
        [] {
            ui_paint::Palette palette;
            dashboard_view::theme_palette_into(palette, 1);
            return palette;
        },
        std::make_shared<LookCell>());
    editor.open_document({"notes/desk", "Desk notes", "Based on v4",
                          "# Desk notes\n\nRates moved **5** on the day; FX is *new*.\n\n- check the close\n"
                          "- `pnl` by desk\n",
                          4, asset_editor::DocumentKind::kMarkdown});
    editor.step({0, 0, 900, 620}, 0.0f, 1.0f);
    ASSERT_TRUE(editor.dark());
    expect_satellite_golden(editor, 900, 620, "satellite_editor_dark.png", editor.theme().clear);
}

// The window takes the client's colours: under the Dark theme its frame, lists and detail are dark.
TEST(SatelliteGolden, TeamsAndPeopleFollowTheDarkTheme) {
    TeamsWindow teams(satellite_fixtures::fonts(), satellite_fixtures::icons());
    teams.set_palette_source([] {
        ui_paint::Palette palette;
        dashboard_view::theme_palette_into(palette, 1);
        return palette;
    });
    teams.open();
    for (int frame = 0; frame < 8; ++frame) teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    teams.view().select_list_row(1);
    ASSERT_FALSE(teams.theme().is_light());
    expect_satellite_golden(teams, 900, 620, "satellite_teams_dark.png", teams.theme().clear);
}

TEST(SatelliteGolden, TeamsAndPeopleAtTheLargeSize) {
    TeamsWindow teams(satellite_fixtures::fonts(), satellite_fixtures::icons());
    auto look = std::make_shared<LookCell>();
    look->ui_size = 2;
    look->changes = 1;
    teams.set_look_source(look);
    teams.open();
    for (int frame = 0; frame < 8; ++frame) teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    teams.view().select_list_row(1);
    expect_satellite_golden(teams, 900, 620, "satellite_teams_large.png");
}

// Under the Dark theme the Platform AI window, its title bar and its hub take the dark colours.
TEST(SatelliteGolden, PlatformAiFollowsTheDarkTheme) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    AssistantWindow window(hub, hub_slot::AssistantRole::kOrchestrator, satellite_fixtures::fonts(),
                           satellite_fixtures::icons());
    window.set_palette_source([] {
        ui_paint::Palette palette;
        dashboard_view::theme_palette_into(palette, 1);
        return palette;
    });
    window.open_panel(1000);
    window.step({0, 0, 720, 520}, 0.0f, 1.0f);
    ASSERT_FALSE(window.theme().is_light());
    expect_satellite_golden(window, 720, 520, "satellite_assistant_dark.png", window.theme().clear);
}
