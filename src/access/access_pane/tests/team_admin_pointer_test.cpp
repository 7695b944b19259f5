// Scripted pointer input on the painted "Teams & people" view, offline: presses and releases
// at the places the painter put the controls.
#include "access/access_pane/team_admin_paint.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fmt/format.h"

#include "access/access_pane/tests/access_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::access_pane::pointer_tests {

ui_paint::Point centre_of(const ui_paint::Rect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

// Joins a mock-backed model, the view, its painter and the pointer handler. Painting records where
// the controls lie, and presses are resolved against those recorded places, so a test has to run a
// frame after changing the view before it reads new hits. Rectangles needed after a later frame
// are copied first.
class PointerOnTeamAdmin : public ::testing::Test {
protected:
    PointerOnTeamAdmin() {
        // Lets the mock answer the model's opening requests, so the first painted frame already
        // has teams and people to click.
        for (int pump = 0; pump < 8; ++pump) world.pane.pump(world.mock, 0);
        frame();
    }
    // One host frame: the view syncs, the model takes its actions, the view is painted.
    void frame() {
        // Submitting before the pump lets the mock answer a click in the same frame, and syncing
        // after it lets the paint show that answer.
        for (const access::AccessAction& action : view.take_actions()) {
            world.pane.submit(action);
            // Counts actions, not clicks, over the whole test, so later expectations are running
            // totals.
            ++submitted;
        }
        world.pane.pump(world.mock, 0);
        view.sync(world.pane, world.directory);
        // The sink collects operations; without clearing, the counts of washes and carets would
        // include earlier frames.
        sink.clear();
        painter.paint(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, look, bounds, {}, pointer.hover());
        // Painted after the view so that the candidate list lies on top of it.
        painter.paint_candidates(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, world.directory, look, bounds,
                                 {}, pointer.hover());
    }
    bool move(ui_paint::Point at) {
        // The answer is kept before the repaint, which then shows the new hover or divider place.
        const bool changed = pointer.move(view, painter.hits(), at, painter);
        frame();
        return changed;
    }
    // Both halves are judged against the same layout, because no frame runs between press and
    // release.
    void click(ui_paint::Point down, ui_paint::Point up) {
        pointer.press(view, painter.hits(), down);
        pointer.release(view, painter.hits(), up);
        frame();
    }
    // The rectangle may lie inside the painter's hits; both centres are worked out before the
    // frame replaces them.
    void click(const ui_paint::Rect& rect) { click(centre_of(rect), centre_of(rect)); }

    scene::OfflineWorld world;
    TeamAdminView view;
    TeamAdminPainter painter;
    TeamAdminPointer pointer;
    test_support::RecordingSink sink;
    TeamAdminLook look = TeamAdminLook::medium();
    ui_paint::Rect bounds{0, 0, 900, 600};
    int submitted = 0;
};

TEST_F(PointerOnTeamAdmin, HoverLightsThePartUnderThePointerAndAHeldPressOnlyOverIt) {
    click(painter.hits().list_rows[2].first);  // research, with its members and buttons
    const ui_paint::Rect row = painter.hits().list_rows[1].first;
    // The list's table lights a row with a wash across the whole row.
    const auto lit = [&] {
        // Matches the left, top and width of the row but not its height, so a smaller rounded fill
        // inside the row, such as an avatar or a button, is not counted.
        std::size_t washes = 0;
        for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRoundedRect))
            washes += op->rect.x == row.x && op->rect.y == row.y && op->rect.width == row.width ? 1 : 0;
        return washes;
    };
    // The click selected row 2, and clicking does not move the hover, so row 1 starts without a
    // wash.
    EXPECT_EQ(lit(), 0u);
    EXPECT_TRUE(move(centre_of(row)));
    EXPECT_EQ(pointer.hover(), (AdminHover{AdminPart::kListRow, 1}));
    EXPECT_EQ(lit(), 1u) << "the hovered row is lit";
    // Three units in from the corner is still the same row, so the move reports no change.
    EXPECT_FALSE(move({row.x + 3, row.y + 3}));

    click(painter.hits().detail_rows[1].first);  // Bruno: the manager button acts on him
    const ui_paint::Rect manager = painter.hits().manager;
    ASSERT_GT(manager.width, 0.0f);
    pointer.press(view, painter.hits(), centre_of(manager));
    move({manager.x - 30, manager.y});
    // While the press is held, the hover stays tied to the button it began on, with the pressed
    // flag off as long as the pointer is elsewhere. Coming back turns the flag on again.
    EXPECT_EQ(pointer.hover(), (AdminHover{AdminPart::kManager, 0, false}));
    move(centre_of(manager));
    EXPECT_TRUE(pointer.hover().pressed);
    // Leaving the window clears the held press as well as the hover, so the release inside the
    // button below finds nothing to complete.
    EXPECT_TRUE(pointer.pointer_left());
    EXPECT_EQ(pointer.hover(), AdminHover{});
    pointer.release(view, painter.hits(), centre_of(manager));
    frame();
    EXPECT_EQ(submitted, 0) << "leaving the window ended the press";
}

// The 1-wide fills inside a rectangle: the caret, where one is drawn.
std::vector<ui_paint::Rect> admin_carets_in(const test_support::RecordingSink& sink, const ui_paint::Rect& field) {
    // The comparisons are strict, so a one-wide line that starts on the field's own edge is not
    // taken for a caret.
    std::vector<ui_paint::Rect> found;
    for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRect))
        if (op->rect.width == 1.0f && op->rect.x > field.x && op->rect.x < field.x + field.width &&
            op->rect.y > field.y && op->rect.y < field.y + field.height)
            found.push_back(op->rect);
    return found;
}

TEST_F(PointerOnTeamAdmin, TheFocusedFieldShowsItsCaretAfterItsTextWhileTheBlinkShowsIt) {
    click(painter.hits().list_search);
    ASSERT_EQ(view.focus(), Focus::kListSearch);
    const ui_paint::Rect field = painter.hits().list_search;
    EXPECT_TRUE(admin_carets_in(sink, field).empty()) << "no blink from the host: no caret";
    painter.set_caret_visible(true);
    frame();
    // In the empty field the caret stands where the text would begin, which gives the reference
    // for the typed case.
    const auto blank = admin_carets_in(sink, field);
    ASSERT_EQ(blank.size(), 1u);
    view.type_list_search("res");
    frame();
    const auto typed = admin_carets_in(sink, field);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_GT(typed[0].x, blank[0].x + 10.0f) << "the caret follows the text";
    // The blink is still switched on here, so losing the focus alone has to remove the caret.
    view.set_focus(Focus::kNone);
    frame();
    EXPECT_TRUE(admin_carets_in(sink, field).empty());
}

TEST_F(PointerOnTeamAdmin, TheDividerLandsOnAWholeDevicePixel) {
    const ui_paint::Point grab = centre_of(painter.hits().divider);
    for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        painter.set_device_scale(scale);
        // The divider is looked up again because the previous round moved it; only the height of
        // the first grab point is reused.
        pointer.press(view, painter.hits(), centre_of(painter.hits().divider));
        move({333.3f, grab.y});
        pointer.release(view, painter.hits(), {333.3f, grab.y});
        frame();
        // The grab area is centred on a line one unit wide, so half a unit left of its centre is
        // the line's left edge.
        const float line = painter.hits().divider.x + painter.hits().divider.width / 2 - 0.5f - bounds.x;
        // The line may move by at most one device pixel. At scale 1.5, 333.3 is 499.95 device
        // pixels, and the whole pixel 500 lies at 333.33.
        EXPECT_NEAR(line, 333.3f, 1.0f / scale);
        EXPECT_FLOAT_EQ(line * scale, std::round(line * scale));
    }
}

TEST_F(PointerOnTeamAdmin, TheDividerDragsBetweenTheColumnsLimits) {
    const ui_paint::Rect divider = painter.hits().divider;
    // A column of 280 puts the one-wide line at 280 to 281, so its centre is 280.5.
    EXPECT_FLOAT_EQ(divider.x + divider.width / 2, 280.5f) << "the first layout puts the list column at the look's width";
    const ui_paint::Point grab = centre_of(divider);
    EXPECT_TRUE(pointer.resize_cursor_at(view, painter.hits(), grab));
    EXPECT_FALSE(pointer.resize_cursor_at(view, painter.hits(), {grab.x + 20, grab.y}));

    // The upper limit comes from the window's width: 900 - 320 - 1 = 579.
    constexpr std::pair<float, float> kDrags[] = {
        // pointer x   list column width
        {350.0f, 350.0f},
        {50.0f, 200.0f},   // never narrower than 200
        {800.0f, 579.0f},  // the detail column keeps 320 (and the 1-wide line)
    };
    for (const auto [x, width] : kDrags) {
        SCOPED_TRACE(x);
        pointer.press(view, painter.hits(), grab);
        EXPECT_TRUE(move({x, grab.y}));
        // A hundred units away is far off the grab area, so this holds only because the drag is in
        // progress.
        EXPECT_TRUE(pointer.resize_cursor_at(view, painter.hits(), {x + 100, grab.y})) << "the drag keeps the cursor";
        pointer.release(view, painter.hits(), {x, grab.y});
        frame();
        EXPECT_FLOAT_EQ(painter.hits().divider.x + painter.hits().divider.width / 2, width + 0.5f);
        // Resizing moves the column's right side; the search box keeps its left edge.
        EXPECT_FLOAT_EQ(painter.hits().list_search.x, 12.0f);
        // Drags the divider back to 280, since the next round presses at the fixed first grab
        // point and would otherwise miss it.
        pointer.press(view, painter.hits(), centre_of(painter.hits().divider));
        move({280.0f, grab.y});
        pointer.release(view, painter.hits(), {280.0f, grab.y});
        frame();
    }
    // A wider window keeps the column's share of the width.
    bounds.width = 1800;
    frame();
    // The loop left the column at 280 of 900; the same share of 1800 is 560, plus half the line.
    EXPECT_FLOAT_EQ(painter.hits().divider.x + painter.hits().divider.width / 2, 560.5f);

    view.open_new_team();
    frame();
    EXPECT_FALSE(pointer.resize_cursor_at(view, painter.hits(), centre_of(painter.hits().divider)))
        << "the prompt lies over the divider";
}

TEST_F(PointerOnTeamAdmin, ClicksSelectSwitchAndActOnlyOnReleaseInside) {
    ASSERT_EQ(painter.hits().list_rows.size(), 3u);
    click(painter.hits().list_rows[2].first);  // research
    ASSERT_EQ(view.title(), "research");
    // Kept to compare at the end, after the list has been switched to people.
    const Selection research = view.selection();
    click(painter.hits().detail_rows[1].first);  // Bruno
    ASSERT_EQ(view.manager_button().text, "Make manager");

    // Copied, because the clicks below repaint and the button's text changes.
    const ui_paint::Rect manager = painter.hits().manager;
    // Up and left by 40 is outside the button, so the press is dropped without an action.
    click(centre_of(manager), {manager.x - 40, manager.y - 40});  // released outside
    EXPECT_EQ(submitted, 0);
    click(manager);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(view.manager_button().text, "Remove manager");  // the mock answered on the frame's pump

    click(painter.hits().removes[0].first);
    EXPECT_EQ(submitted, 2);

    click(painter.hits().new_team);
    EXPECT_EQ(view.prompt().mode, PromptMode::kCreate);
    // Answers the prompt before the next click, since an open prompt lies over the view.
    view.prompt_choose(0);

    click(painter.hits().segments[1]);
    EXPECT_EQ(view.mode(), ListMode::kPeople);
    EXPECT_EQ(view.selection(), research);  // switching lists keeps the team in the detail
}

TEST_F(PointerOnTeamAdmin, APersonFromTheAddListJoinsOnReleaseOverTheirRow) {
    click(painter.hits().list_rows[2].first);  // research
    ASSERT_TRUE(view.add_people_shown());
    click(painter.hits().add_field);
    EXPECT_EQ(view.focus(), Focus::kAddPeople);
    // Sets the query directly; the frame that follows syncs the matches and paints them, which
    // fills the candidate hits.
    view.set_add_query("a");
    frame();
    ASSERT_FALSE(painter.hits().candidates.empty());
    const ui_paint::Rect first = painter.hits().candidates[0].first;

    // A release off the list adds nobody and leaves the candidates open, so the same row can be
    // clicked again.
    click(centre_of(first), {first.x - 60, first.y - 60});  // released off the list
    EXPECT_EQ(submitted, 0);
    ASSERT_FALSE(view.candidates().empty());
    // Taken before the click, as the addition changes the number of rows.
    const std::size_t members = view.detail_rows().size();
    click(first);
    EXPECT_EQ(submitted, 1);
    EXPECT_TRUE(painter.hits().candidates.empty());  // the list closed
    for (int pump = 0; pump < 4; ++pump) frame();
    EXPECT_EQ(view.detail_rows().size(), members + 1);
}

TEST(TeamAdminPrompt, CreateTeamIsFadedUntilTheNameIsValid) {
    access::AccessPane pane;
    principals::Directory directory;
    pane.teams = {{"research", {}, {}, 12, false, true, true}};
    pane.is_admin = true;
    ++pane.rev_teams;
    TeamAdminView view;
    view.sync(pane, directory);
    view.open_new_team();
    TeamAdminPainter painter;
    // Paints the prompt into a fresh sink and returns the alpha of its button label, so a faded
    // button can be told from a usable one by comparing two calls.
    const auto create_alpha = [&] {
        test_support::RecordingSink sink;
        painter.paint_prompt(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, TeamAdminLook::medium(),
                             {0, 0, 900, 600});
        for (const test_support::PaintOp& op : sink.ops)
            if (op.kind == test_support::PaintOp::Kind::kText && op.text == "Create team") return op.colour.a;
        ADD_FAILURE() << "no \"Create team\" label";
        // ADD_FAILURE does not end the function, so a value still has to be returned.
        return 0.0f;
    };
    test_support::RecordingSink opening;  // opens the prompt, which then fades in
    painter.paint_prompt(opening, ui_paint::Theme::light(), ui_edit::fonts(), view, TeamAdminLook::medium(), {0, 0, 900, 600});
    // Runs the fade to its end, else the alphas below would differ by the fade and not by the
    // button's state. The cap of 100 steps stops a fade that never settles from hanging the test.
    for (int frame = 0; frame < 100 && painter.animate(0.05f); ++frame) {
    }
    const float blank = create_alpha();
    view.prompt_type("research");  // taken already
    EXPECT_FLOAT_EQ(create_alpha(), blank);
    // Leaves "researc", so the next letter makes a name that no team has.
    view.key(AdminKey::kBackspace);
    view.prompt_type("x");  // "researcx"
    EXPECT_GT(create_alpha(), blank);
}

TEST(TeamAdminPrompt, ItFadesInWithTheDimmingAndOutAfterItsAnswer) {
    access::AccessPane pane;
    principals::Directory directory;
    pane.is_admin = true;
    ++pane.rev_teams;
    TeamAdminView view;
    view.sync(pane, directory);
    TeamAdminPainter painter;
    struct Frame {
        float dimming = -1.0f;  // the alpha of the black over the view; -1: not drawn
        std::size_t buttons = 0;
    };
    const auto paint = [&] {
        test_support::RecordingSink sink;
        painter.paint_prompt(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, TeamAdminLook::medium(),
                             {0, 0, 900, 600});
        Frame frame{-1.0f, painter.hits().prompt_buttons.size()};
        // The dimming covers the whole view and is painted first, so only the first operation is
        // looked at; an empty sink leaves -1.
        if (!sink.ops.empty() && sink.ops.front().kind == test_support::PaintOp::Kind::kFillRect)
            frame.dimming = sink.ops.front().colour.a;
        return frame;
    };
    const auto settle = [&] {
        for (int frame = 0; frame < 100 && painter.animate(0.05f); ++frame) {
        }
    };
    view.open_new_team();
    // Zero and not -1: the dimming is already drawn on the first frame, fully transparent.
    EXPECT_FLOAT_EQ(paint().dimming, 0.0f);  // just opened
    painter.animate(0.05f);
    const float early = paint().dimming;
    // One step of 0.05 lies strictly between the start and the full 0.45, which shows that the
    // prompt fades and does not jump.
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.45f);
    settle();
    const Frame open = paint();
    EXPECT_FLOAT_EQ(open.dimming, 0.45f);
    EXPECT_EQ(open.buttons, 2u);

    view.key(AdminKey::kEscape);  // answered: it fades out and takes no presses
    const Frame closing = paint();
    EXPECT_GT(closing.dimming, 0.0f);
    // The buttons leave the hits as soon as the prompt is answered, while the dimming is still
    // visible.
    EXPECT_EQ(closing.buttons, 0u);
    settle();
    EXPECT_EQ(paint().dimming, -1.0f);
}

TEST(TeamAdminScroll, TheWheelMovesTheListByWholeRowsAndSelectionStaysInView) {
    access::AccessPane pane;
    principals::Directory directory;
    // Two-digit numbers make the alphabetical order equal the id order, so row 3 is "team 04".
    for (TeamId id = 1; id <= 30; ++id) pane.teams.push_back({fmt::format("team {:02}", id), {}, {}, id});
    ++pane.rev_teams;
    TeamAdminView view;
    view.sync(pane, directory);
    TeamAdminPainter painter;
    const auto paint = [&] {
        test_support::RecordingSink sink;
        painter.paint(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, TeamAdminLook::medium(), {0, 0, 900, 400});
    };
    paint();
    const std::size_t visible = painter.hits().list_rows.size();
    ASSERT_GT(visible, 2u);
    ASSERT_LT(visible, 30u);
    // A fixed point inside the list, which stays over it however far the rows scroll.
    const ui_paint::Point over = centre_of(painter.hits().list_rows[0].first);

    EXPECT_FALSE(painter.scroll(over, 1.0f)) << "already at the top";
    EXPECT_TRUE(painter.scroll(over, -1.0f));
    paint();
    // One notch down moves the window by three rows.
    EXPECT_EQ(painter.list_first(), 3u);
    EXPECT_EQ(painter.hits().list_rows[0].second, 3u);  // hits carry the row's own index
    view.select_list_row(painter.hits().list_rows[0].second);
    view.sync(pane, directory);
    EXPECT_EQ(view.title(), "team 04");
    paint();

    // The selected row may scroll away; only a new selection brings the window back to it.
    for (int notch = 0; notch < 20; ++notch) painter.scroll(over, -1.0f);
    paint();
    // Twenty notches ask for 60 more rows, so the first row stops where the last page is full.
    EXPECT_EQ(painter.list_first(), 30u - visible) << "never past the last row";

    // A selection outside the window brings it into view.
    view.select_list_row(0);
    view.sync(pane, directory);
    paint();
    EXPECT_EQ(painter.list_first(), 0u);
}

TEST(TeamAdminDetail, ALongTeamNameEndsInAnEllipsisInsideItsColumn) {
    access::AccessPane pane;
    principals::Directory directory;
    const std::string name = "the fixed income and credit research desk of the whole organisation, all regions";
    pane.teams = {{name, {}, {}, 7, false, true, true}};
    ++pane.rev_teams;
    TeamAdminView view;
    view.sync(pane, directory);
    view.select_team(7);
    view.sync(pane, directory);
    TeamAdminPainter painter;
    test_support::RecordingSink sink;
    const ui_paint::Rect bounds{0, 0, 700, 400};
    painter.paint(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, TeamAdminLook::medium(), bounds);
    const test_support::PaintOp* title = nullptr;
    // The loop runs on after a match, so the last text with this beginning is the one examined.
    for (const test_support::PaintOp& op : sink.ops)
        if (op.kind == test_support::PaintOp::Kind::kText && op.text.starts_with("the fixed income")) title = &op;
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->text.ends_with("\u2026")) << title->text;
    // Adds the measured width of the shaped line to its start, so the ellipsis has to fit as well.
    EXPECT_LE(title->x + title->buffer->first_line_width(), bounds.x + bounds.width) << "cut at the column's edge";
}

}  // namespace velmar::access_pane::pointer_tests
