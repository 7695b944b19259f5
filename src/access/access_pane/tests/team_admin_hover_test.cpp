// The pointer's hover and wheel on the painted "Teams & people" view, offline: which part lights
// in which order, what an open prompt takes, and what a disabled button refuses.
#include <gtest/gtest.h>

#include "access/access_pane/team_admin_paint.hpp"
#include "access/access_pane/tests/access_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::access_pane::hover_tests {

// Presses and moves aim at the middle of a painted rectangle: {10, 20, 100, 40} gives {60, 40}.
ui_paint::Point centre_of(const ui_paint::Rect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

// Plays the host for the view. The pointer looks things up in the hits of the latest paint and
// changes the view; frame() then carries the view's actions to the pane, syncs and repaints. A
// test that changes the view directly has to call frame() before it reads hits that depend on the
// change.
class HoverOnTeamAdmin : public ::testing::Test {
protected:
    HoverOnTeamAdmin() {
        // The teams arrive before the first frame, so the hits that a test's first click needs
        // already hold the list rows.
        for (int pump = 0; pump < 8; ++pump) world.pane.pump(world.mock, 0);
        frame();
    }
    // One host frame; without `answer` the model sends what the view asked but nothing comes back.
    void frame(bool answer = true) {
        // The actions go out before the pump, so an answer can land within the same frame, and the
        // sync comes last so the view sees it.
        for (const access::AccessAction& action : view.take_actions()) world.pane.submit(action);
        if (answer) world.pane.pump(world.mock, 0);
        view.sync(world.pane, world.directory);
        // The sink holds one frame at a time; without this, washes_on would also count the washes
        // of earlier frames.
        sink.clear();
        painter.paint(sink, theme, ui_edit::fonts(), view, look, bounds, {}, pointer.hover());
        painter.paint_prompt(sink, theme, ui_edit::fonts(), view, look, bounds, pointer.hover());
    }
    bool move(ui_paint::Point at, bool answer = true) {
        // The move is judged against the hits of the previous paint, and the repaint afterwards
        // shows the new hover. The result is the pointer's own, taken before that repaint.
        const bool changed = pointer.move(view, painter.hits(), at, painter);
        frame(answer);
        return changed;
    }
    void click(const ui_paint::Rect& rect, bool answer = true) {
        // Press and release share one paint's hits. The rectangle may itself be a reference into
        // those hits, so it is used up before frame() repaints them.
        pointer.press(view, painter.hits(), centre_of(rect), &painter);
        pointer.release(view, painter.hits(), centre_of(rect), &painter);
        frame(answer);
    }
    // The row washes the detail table paints across `row`.
    std::size_t washes_on(const ui_paint::Rect& row) const {
        // A wash counts when its left, top and width equal the row's exactly; the height is not
        // compared. A wash on the remove button alone is narrower and is left out.
        std::size_t washes = 0;
        for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRoundedRect))
            washes += op->rect.x == row.x && op->rect.y == row.y && op->rect.width == row.width ? 1 : 0;
        return washes;
    }

    scene::OfflineWorld world;
    TeamAdminView view;
    TeamAdminPainter painter;
    TeamAdminPointer pointer;
    test_support::RecordingSink sink;
    ui_paint::Theme theme = ui_paint::Theme::light();
    TeamAdminLook look = TeamAdminLook::medium();
    // The scrolling test lowers the height before a frame, so this is not constant.
    ui_paint::Rect bounds{0, 0, 900, 600};
};

TEST_F(HoverOnTeamAdmin, ARemoveButtonLightsOverItsRowAndADisabledButtonTakesNoHover) {
    click(painter.hits().list_rows[2].first);  // research
    ASSERT_FALSE(painter.hits().removes.empty());
    // Both values are copied, because the moves below repaint and refill the hits. The index is
    // the detail row's, which need not equal the button's place in the list of remove buttons.
    const auto [remove, row_index] = painter.hits().removes[0];
    const ui_paint::Rect row = painter.hits().detail_rows[row_index].first;
    EXPECT_EQ(washes_on(row), 0u);
    EXPECT_TRUE(move(centre_of(remove)));
    EXPECT_EQ(pointer.hover(), (AdminHover{AdminPart::kRemove, row_index}));
    EXPECT_EQ(washes_on(row), 1u) << "the row stays lit under its remove button";

    click(painter.hits().detail_rows[1].first);  // Bruno: the manager button acts on him
    const ui_paint::Rect manager = painter.hits().manager;
    ASSERT_GT(manager.width, 0.0f);
    EXPECT_TRUE(move(centre_of(manager)));
    EXPECT_EQ(pointer.hover(), (AdminHover{AdminPart::kManager}));
    // Sent, not yet answered: the button reads "saving…" and is disabled.
    click(manager, false);
    ASSERT_FALSE(view.manager_button().enabled);
    // The pointer goes away and comes back, so the hover is decided afresh against the disabled
    // button. Both moves pass false: a pump here would deliver the answer and enable the button
    // again.
    move({manager.x - 30, manager.y - 30}, false);
    move(centre_of(painter.hits().manager), false);
    EXPECT_EQ(pointer.hover(), AdminHover{}) << "a disabled button is not hovered";
    frame();  // the answer lands
    ASSERT_TRUE(view.manager_button().enabled);
    move(centre_of(painter.hits().manager));
    EXPECT_EQ(pointer.hover(), (AdminHover{AdminPart::kManager}));
}

TEST_F(HoverOnTeamAdmin, AnOpenPromptTakesTheMovesAndSwallowsTheWheel) {
    bounds.height = 220;  // the list shows fewer rows than it has, so it can scroll
    // The repaint is needed for the hits and the scroll range to follow the smaller height.
    frame();
    const ui_paint::Point over_list = centre_of(painter.hits().list_area);
    // A negative notch scrolls down the list, which raises the first row shown above 0.
    ASSERT_TRUE(pointer.wheel(view, painter, over_list, -1.0f)) << "three rows a notch";
    frame();
    const std::size_t first = painter.list_first();
    EXPECT_GT(first, 0u);
    EXPECT_FALSE(pointer.wheel(view, painter, {bounds.x + bounds.width + 50, 10}, -1.0f)) << "nowhere: not handled";

    click(painter.hits().new_team);
    ASSERT_EQ(view.prompt().mode, PromptMode::kCreate);
    // Thirty steps of 0.05 add up to 1.5, time for the prompt to fade in; the frame in each step
    // refreshes its hits.
    for (int step = 0; step < 30; ++step) {
        painter.animate(0.05f);
        frame();
    }
    // This notch points up, and the list has room to go that way because its first row is above 0.
    // An unchanged first row therefore shows that the prompt stopped the wheel.
    EXPECT_FALSE(pointer.wheel(view, painter, over_list, 1.0f));
    frame();
    EXPECT_EQ(painter.list_first(), first) << "the prompt swallows the wheel";

    ASSERT_EQ(painter.hits().prompt_buttons.size(), 2u);
    EXPECT_TRUE(move(centre_of(painter.hits().prompt_buttons[0])));
    EXPECT_EQ(pointer.hover(), (AdminHover{AdminPart::kPromptButton, 0}));
    move(centre_of(painter.hits().prompt_buttons[1]));
    EXPECT_EQ(pointer.hover(), AdminHover{}) << "a faded \"Create team\" is not hovered";
    // A name is what enables the second button, and the frame after it paints the enabled state
    // before the pointer returns.
    view.prompt_type("Night desk");
    frame();
    move(centre_of(painter.hits().prompt_buttons[1]));
    EXPECT_EQ(pointer.hover(), (AdminHover{AdminPart::kPromptButton, 1}));

    // The prompt's title strip moves it; its buttons follow.
    const ui_paint::Rect cancel = painter.hits().prompt_buttons[0];
    // This rectangle and the one before it are copies, so they keep the place the prompt had
    // before the drag.
    const ui_paint::Rect window = painter.hits().prompt_window;
    const ui_paint::Point strip{window.x + window.width / 2, window.y + 6};
    pointer.press(view, painter.hits(), strip, &painter);
    // During a drag the result reports that the window moved, although no button is hovered.
    EXPECT_TRUE(move({strip.x - 40, strip.y}));
    pointer.release(view, painter.hits(), {strip.x - 40, strip.y}, &painter);
    frame();
    EXPECT_EQ(view.prompt().mode, PromptMode::kCreate) << "a press on the strip answers nothing";
    EXPECT_FLOAT_EQ(painter.hits().prompt_buttons[0].x, cancel.x - 40);
    // A drag still alive would carry the window another 40 to the left and return true.
    EXPECT_FALSE(move({strip.x - 80, strip.y})) << "the release ended the drag";
    move(centre_of(painter.hits().prompt_buttons[0]));
    EXPECT_TRUE(pointer.pointer_left()) << "leaving takes the prompt's hover too";
    EXPECT_EQ(pointer.hover(), AdminHover{});
}

TEST_F(HoverOnTeamAdmin, ADragInThePromptsInputSelectsAndTypingReplacesIt) {
    click(painter.hits().new_team);
    view.prompt_type("Night desk");
    for (int step = 0; step < 30; ++step) {
        painter.animate(0.05f);
        frame();
    }
    const TeamAdminHits& hits = painter.hits();
    ASSERT_GT(hits.prompt_input.width, 0.0f);
    // A stop pairs an x, counted from where the text starts inside the input, with an offset in
    // the text. The hits are read anew on each call because a move repaints them. An offset
    // without a stop fails the test but still returns a point, the origin.
    const auto at_offset = [&](std::size_t offset) {
        for (const auto& [x, at] : painter.hits().prompt_input_stops)
            if (at == offset)
                return ui_paint::Point{painter.hits().prompt_input.x + painter.hits().prompt_input_inset + x,
                                       painter.hits().prompt_input.y + painter.hits().prompt_input.height / 2};
        ADD_FAILURE() << "no stop at " << offset;
        return ui_paint::Point{};
    };
    pointer.press(view, painter.hits(), at_offset(0), &painter);
    EXPECT_EQ(view.prompt().cursor, 0u) << "the press puts the cursor where it is";
    EXPECT_TRUE(move(at_offset(5)));
    pointer.release(view, painter.hits(), at_offset(5), &painter);
    // Offsets 0 to 5 cover "Night"; the end is exclusive, so the space stays.
    EXPECT_EQ(view.prompt_selection(), (FieldSpan{0, 5}));
    frame();
    // The kit's input shows the same selection, in the soft accent under the text.
    std::size_t bands = 0;
    // A band must be visible, start within the input's height and be wider than 10, which leaves
    // out a thin caret.
    for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRect))
        bands += op->colour.a > 0.0f && op->rect.y >= painter.hits().prompt_input.y &&
                         op->rect.y < painter.hits().prompt_input.y + painter.hits().prompt_input.height &&
                         op->rect.width > 10.0f
                     ? 1
                     : 0;
    EXPECT_EQ(bands, 1u);
    // Typing replaces the selected "Night" in "Night desk", giving "Day desk".
    view.prompt_type("Day");
    EXPECT_EQ(view.prompt().input, "Day desk");
    // The cursor is set at 3 and the selection then extended back to 1. The span still reads from
    // low to high, {1, 3}, so Delete takes "ay" and leaves "D desk", whose end is 6.
    view.prompt_place_cursor(3, false);
    view.prompt_place_cursor(1, true);
    EXPECT_EQ(view.prompt_selection(), (FieldSpan{1, 3}));
    EXPECT_TRUE(view.key(AdminKey::kDelete));
    EXPECT_EQ(view.prompt().input, "D desk");
    EXPECT_TRUE(view.key(AdminKey::kEnd));
    EXPECT_TRUE(view.prompt_selection().empty());
    EXPECT_EQ(view.prompt().cursor, 6u);
}

TEST_F(HoverOnTeamAdmin, APressOffTheAddPeopleListClosesItAndOneOnItsPanelKeepsIt) {
    click(painter.hits().list_rows[2].first);  // research, which the signed-in user manages
    click(painter.hits().add_field);
    // Nobody matches this query, so the panel has no rows and a press at its centre cannot pick a
    // person.
    view.set_add_query("zzz");
    frame();
    // frame() does not paint this list, so the test paints it separately, and again after a later
    // frame, before it presses elsewhere.
    const auto paint_list = [&] {
        painter.paint_candidates(sink, theme, ui_edit::fonts(), view, world.directory, look, bounds, {}, pointer.hover());
    };
    paint_list();
    ASSERT_TRUE(view.candidates_open());
    ASSERT_TRUE(view.candidates().empty()) << "the list shows \"No matches\"";
    const ui_paint::Rect panel = painter.hits().candidates_box;
    ASSERT_GT(panel.width, 0.0f);
    EXPECT_TRUE(pointer.press(view, painter.hits(), centre_of(panel), &painter));
    pointer.release(view, painter.hits(), centre_of(panel), &painter);
    frame();
    EXPECT_EQ(view.add_query(), "zzz") << "the list's own panel keeps it open";
    paint_list();
    // A press on the list search closes the list first, then takes the focus.
    pointer.press(view, painter.hits(), centre_of(painter.hits().list_search), &painter);
    pointer.release(view, painter.hits(), centre_of(painter.hits().list_search), &painter);
    // Closing the list also empties its query, so both are checked along with the new focus.
    EXPECT_EQ(view.add_query(), "");
    EXPECT_FALSE(view.candidates_open());
    EXPECT_EQ(view.focus(), Focus::kListSearch);
}

}  // namespace velmar::access_pane::hover_tests

namespace velmar::access_pane::hover_tests {

TEST_F(HoverOnTeamAdmin, TheAddPeopleListOpensOnlyForAQueryWithText) {
    click(painter.hits().list_rows[2].first);  // research, which the signed-in user manages
    click(painter.hits().add_field);
    struct Case {
        const char* query;
        bool open;
    };
    // Spaces alone count as no text, while " zzz " opens the list although nobody matches. The
    // blank query follows an open one on the same painter, so the earlier box must not linger.
    for (const Case& c : {Case{"zzz", true}, Case{"   ", false}, Case{"", false}, Case{" zzz ", true}}) {
        view.set_add_query(c.query);
        frame();
        painter.paint_candidates(sink, theme, ui_edit::fonts(), view, world.directory, look, bounds, {}, pointer.hover());
        EXPECT_EQ(painter.hits().candidates_box.width > 0.0f, c.open) << "query '" << c.query << "'";
    }
}

TEST_F(HoverOnTeamAdmin, TheCreatePromptGrowsForItsErrorLine) {
    click(painter.hits().new_team);
    ASSERT_EQ(view.prompt().mode, PromptMode::kCreate);
    view.prompt_type("Night desk");
    frame();
    // The height is taken with a valid name, before the slash brings up the error.
    const float plain = painter.hits().prompt_window.height;
    view.prompt_type("/");
    frame();
    ASSERT_FALSE(view.prompt().error.empty());
    // The window grows by exactly one small text line and the gap above it.
    EXPECT_FLOAT_EQ(painter.hits().prompt_window.height, plain + look.small_line + look.error_gap);
    // The error line ends above the button row.
    const ui_paint::Rect input = painter.hits().prompt_input;
    ASSERT_EQ(painter.hits().prompt_buttons.size(), 2u);
    EXPECT_LE(input.y + input.height + look.error_gap + look.small_line, painter.hits().prompt_buttons[0].y);
}

}  // namespace velmar::access_pane::hover_tests
