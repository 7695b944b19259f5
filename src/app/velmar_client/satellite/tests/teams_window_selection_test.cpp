// The "Teams & people" window's search field takes a selection from a drag across its text; the
// keys the client hands it act on that selection (typing replaces it, Backspace takes it, Home and
// End drop it), and the selection is painted under the text.
#include <gtest/gtest.h>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"

namespace velmar::velmar_client {
namespace {

using access_pane::FieldSpan;
using Kind = FormKey::Kind;

// Drags across the list search between caret stops and checks the selected span, the edited text
// and the painted highlight. The constructor opens the window and draws a frame, and at_offset()
// turns a byte offset into a point using the stops that the last frame left in hits(). After any
// change of the text a test has to call frame() before it drags again, or the stops belong to the
// old text.
class TeamsSearchSelection : public ::testing::Test {
protected:
    TeamsSearchSelection() : teams(satellite_fixtures::fonts(), satellite_fixtures::icons()) {
        teams.open();
        frame();
    }
    void frame() {
        for (int step = 0; step < 8; ++step) teams.step({0, 0, kWidth, kHeight}, 1.0f / 30.0f, 1.0f);
        // The records are thrown away; the body is painted for the hit rects and caret stops. The
        // list search is part of the body, so no overlay is needed.
        ui_paint::Painter painter;
        ui_paint::Records records;
        ui_paint::PainterSink body(painter, records, *satellite_fixtures::icons(), {0, 0}, {0, 0, kWidth, kHeight});
        teams.paint_body(body, {0, 0, kWidth, kHeight});
    }
    // The pointer over the list search at the caret stop of byte `offset`.
    ui_paint::Point at_offset(std::size_t offset) const {
        const access_pane::TeamAdminHits& hits = teams.hits();
        // A stop's x counts from the start of the text, so the field's left edge and the text
        // inset are added: with a field at 16, an inset of 8 and a stop at 20, the pointer goes to
        // 44.
        for (const auto& [x, at] : hits.list_search_stops)
            if (at == offset)
                return {hits.list_search.x + hits.field_text_inset + x, hits.list_search.y + hits.list_search.height / 2};
        // FAIL() returns without a value and cannot be used in a function that returns a point, so
        // the failure is only recorded and the origin comes back.
        ADD_FAILURE() << "no caret stop at " << offset;
        return {};
    }

    static constexpr float kWidth = 900.0f, kHeight = 620.0f;
    TeamsWindow teams;
};

TEST_F(TeamsSearchSelection, TheFieldsKeysActOnADraggedSelection) {
    const auto send = [this](const KeyEvent& key, bool control = false) {
        if (const auto command = form_key(key, control)) teams.form_key(*command);
    };
    send(key_event_from_name("Tab", true, false));  // focus to the list search
    send(typed_key("research"));
    frame();
    const auto drag = [this](std::size_t from, std::size_t to) {
        teams.press(at_offset(from).x, at_offset(from).y, false);
        teams.pointer_moved(at_offset(to).x, at_offset(to).y);
        teams.release(at_offset(to).x, at_offset(to).y, 0);
    };
    // Bytes 2 to 6 of "research" are "sear"; typing X over them leaves "re", "X" and "ch".
    drag(2, 6);
    ASSERT_EQ(teams.view().list_selection(), (FieldSpan{2, 6}));
    // The side arrows, with Ctrl or without, and Ctrl+A: none of them is the field's.
    for (const char* name : {"Left", "Right"}) {
        KeyEvent arrow = key_event_from_name(name, true, false);
        send(arrow);
        send(arrow, true);
    }
    send(key_event_from_name("A", true, false), true);
    EXPECT_EQ(teams.view().list_selection(), (FieldSpan{2, 6}));
    send(typed_key("X"));
    EXPECT_EQ(teams.view().list_search(), "reXch");
    frame();
    // Dragged from right to left: the span is still 1 to 5, so Backspace takes "eXch" and leaves
    // "r".
    drag(5, 1);
    send(key_event_from_name("Backspace", true, false));
    EXPECT_EQ(teams.view().list_search(), "r");
    frame();
    // The only letter is selected, then End drops the selection, keeps the letter and puts the
    // cursor behind it, at 1.
    drag(0, 1);
    send(key_event_from_name("End", true, false));
    EXPECT_TRUE(teams.view().list_selection().empty());
    EXPECT_EQ(teams.view().list_cursor(), 1u);
    EXPECT_TRUE(teams.is_open()) << "every key stayed in the field";
}

TEST_F(TeamsSearchSelection, ADragAcrossTheTextSelectsItAndTheGoldenShowsTheHighlight) {
    // Press and release at the same stop make a plain click, which gives the still empty field the
    // keyboard.
    teams.press(at_offset(0).x, at_offset(0).y, false);
    teams.release(at_offset(0).x, at_offset(0).y, 0);
    ASSERT_EQ(teams.view().focus(), access_pane::Focus::kListSearch);
    teams.form_key(FormKey{Kind::kText, "research"});
    frame();
    teams.press(at_offset(2).x, at_offset(2).y, false);
    EXPECT_TRUE(teams.pointer_moved(at_offset(6).x, at_offset(6).y));
    teams.release(at_offset(6).x, at_offset(6).y, 0);
    EXPECT_EQ(teams.view().list_selection(), (FieldSpan{2, 6}));
    // Parks the pointer near the far corner, so the golden is painted with it off the field.
    teams.pointer_moved(kWidth - 40, kHeight - 40);

    auto scene = gl_test::GlyphScene::create("teams search selection", static_cast<int>(kWidth),
                                             static_cast<int>(kHeight), ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(scene) << scene.error();
    frame();
    // Declared outside the block below because the layers hold pointers to them until the golden
    // is compared.
    ui_paint::Painter body_painter, overlay_painter;
    ui_paint::Records body_records, overlay_records;
    {
        const ui_paint::Rect host{0, 0, kWidth, kHeight};
        ui_paint::PainterSink body(body_painter, body_records, *satellite_fixtures::icons(), {0, 0}, host);
        teams.paint_body(body, host);
        ui_paint::PainterSink overlay(overlay_painter, overlay_records, *satellite_fixtures::icons(), {0, 0}, host);
        teams.paint_overlay(overlay, host);
    }
    // The body comes first and the overlay second, the order in which the window paints them.
    const gl_test::GlyphScene::Layer layers[] = {{&body_painter, &body_records}, {&overlay_painter, &overlay_records}};
    (*scene)->expect_matches_golden(layers, {1, 1, 1, 1}, "satellite_teams_search_selection.png");
}

}  // namespace
}  // namespace velmar::velmar_client
