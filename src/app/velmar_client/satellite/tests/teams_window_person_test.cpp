// "Teams & people" as a person uses it, through the window's own input: clicks where it painted
// its parts, keys as the client translates them (no Control key acts), the wheel and the frame loop's
// caret blink, over the offline access world.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using access_pane::Focus;
using access_pane::PromptMode;
using Kind = FormKey::Kind;

// Plays a person at the Teams window: each click aims at the centre of a rect from the last
// painted frame, and each key passes through form_key() before the window sees it. The fixture's
// input helpers end with frame(), so the view, the hit rects and the recorded drawing are up to
// date for the next check. Keyboard focus, the open prompt and the selected team carry over from
// one step to the next within a test, so the order of the steps matters.
ui_paint::Point centre_of(const ui_paint::Rect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

class TeamsWindowInUse : public ::testing::Test {
protected:
    // Opens the window and draws a frame at once, because a test's first click needs painted
    // rects. The height is a parameter so that a derived fixture can make the lists overflow.
    explicit TeamsWindowInUse(float height = TeamsWindow::kHeight)
        : height_(height), teams(satellite_fixtures::fonts(), satellite_fixtures::icons()) {
        teams.open();
        frame();
    }
    // One frame as the client draws it: steps (the offline world answers on a later pump), then
    // the body and the overlay (the add-people list and the prompt).
    void frame() {
        for (int step = 0; step < 4; ++step) teams.step({0, 0, kWidth, height_}, 1.0f / 30.0f, 1.0f);
        // Both sinks start empty, so what a test counts belongs to the latest frame alone.
        body.clear();
        overlay.clear();
        teams.paint_body(body, {0, 0, kWidth, height_});
        teams.paint_overlay(overlay, {0, 0, kWidth, height_});
    }
    void press(ui_paint::Point at) {
        teams.press(at.x, at.y, false);
        frame();
    }
    void release(ui_paint::Point at) {
        teams.release(at.x, at.y, 0);
        frame();
    }
    void click(const ui_paint::Rect& rect) {
        // A failed assertion here returns from click() only; the calling test runs on with the
        // failure recorded.
        ASSERT_GT(rect.width, 0.0f);
        press(centre_of(rect));
        release(centre_of(rect));
    }
    void click_list_row(std::string_view name) {
        const auto& rows = teams.view().list_rows();
        // Goes through the painted rows, each paired with its index in list_rows(), so a row
        // scrolled out of sight ends in the failure below. The visit reads the name of a team or a
        // person alike.
        for (const auto& [rect, index] : teams.hits().list_rows)
            if (index < rows.size() && std::visit([](const auto& row) { return std::string_view(row.name); }, rows[index]) == name)
                return click(rect);
        FAIL() << "no list row " << name;
    }
    // A key as the client translates it for this window.
    void key(const KeyEvent& event, bool control = false) {
        // A key that form_key() gives no command for never reaches the window, but the frame is
        // still drawn.
        if (const auto command = form_key(event, control)) teams.form_key(*command);
        frame();
    }
    void named(std::string_view name) { key(key_event_from_name(name, true, false)); }
    void control(std::string_view name) { key(key_event_from_name(name, true, false), true); }
    void type(std::string text) { key(typed_key(text)); }
    // The 1-wide bars inside `rect` that the overlay drew: the prompt's caret.
    std::size_t carets_in(const ui_paint::Rect& rect) const {
        std::size_t carets = 0;
        // A bar counts by its top left corner. Carets of the search fields are in the body sink
        // and are not counted.
        for (const test_support::PaintOp* op : overlay.of(test_support::PaintOp::Kind::kFillRect))
            carets += op->rect.width == 1.0f && ui_paint::contains(rect, ui_paint::Point{op->rect.x, op->rect.y}) ? 1 : 0;
        return carets;
    }

    static constexpr float kWidth = TeamsWindow::kWidth;
    float height_;
    TeamsWindow teams;
    test_support::RecordingSink body, overlay;
};

TEST_F(TeamsWindowInUse, EscapeClosesANoMatchesListFirstThenStepsBackToTheWindow) {
    // Each Escape takes away one layer: the query with its list and focus, then the selected team,
    // then the window. Each check builds on what the Escape before it left.
    click_list_row("quant");
    ASSERT_TRUE(teams.view().add_people_shown());
    click(teams.hits().add_field);
    type("zzz");
    ASSERT_TRUE(teams.view().candidates().empty());
    ASSERT_TRUE(teams.view().candidates_open()) << "\"No matches\" shows";
    EXPECT_GT(teams.hits().candidates_box.height, 0.0f);

    named("Escape");
    EXPECT_EQ(teams.view().add_query(), "") << "the first Escape clears the add-people search";
    EXPECT_FALSE(teams.view().candidates_open());
    EXPECT_EQ(teams.hits().candidates_box.height, 0.0f) << "and the list is gone from the screen";
    EXPECT_EQ(teams.view().focus(), Focus::kNone);
    EXPECT_EQ(teams.view().title(), "quant") << "the team stays selected";

    named("Escape");
    EXPECT_EQ(teams.view().title(), "") << "then the selection goes";
    EXPECT_TRUE(teams.is_open());
    named("Escape");
    EXPECT_FALSE(teams.is_open()) << "and last the window closes";
}

TEST_F(TeamsWindowInUse, APressOnAMembersRemoveButtonTakesTheKeyboardFromTheSearch) {
    click_list_row("research");
    ASSERT_FALSE(teams.hits().removes.empty());
    // The second pass needs what the first one leaves behind: no focus, both queries empty and
    // nobody removed.
    for (const Focus field : {Focus::kListSearch, Focus::kAddPeople}) {
        SCOPED_TRACE(static_cast<int>(field));
        click(field == Focus::kListSearch ? teams.hits().list_search : teams.hits().add_field);
        ASSERT_EQ(teams.view().focus(), field);
        // A copy, because press() draws a new frame and the hit rects are filled again before the
        // release below uses this one.
        const ui_paint::Rect remove = teams.hits().removes.front().first;
        // Pressed without a release, which shows that the press alone moves the focus.
        press(centre_of(remove));
        EXPECT_EQ(teams.view().focus(), Focus::kNone);
        type("x");
        EXPECT_EQ(teams.view().list_search(), "") << "typed text no longer reaches the field";
        EXPECT_EQ(teams.view().add_query(), "");
        release({remove.x - 200, remove.y});  // released elsewhere: nobody is removed
    }
    // A queued removal would show in `pending`. std::get throws for any other kind of row, so this
    // team's detail rows must all be members.
    for (const auto& row : teams.view().detail_rows())
        EXPECT_EQ(std::get<access_pane::MemberRow>(row).pending, "");
}

TEST_F(TeamsWindowInUse, ControlKeysAndTheSideArrowsLeaveThePromptAndBothSearchFieldsAsTheyWere) {
    const auto control_keys = [this] {
        // The first five go with Control held, the arrows without it. The callers compare text and
        // caret before and after.
        for (const char* name : {"V", "A", "X", "Return", "Backspace"}) control(name);
        for (const char* name : {"Left", "Right"}) named(name);
    };
    click(teams.hits().new_team);
    ASSERT_EQ(teams.view().prompt().mode, PromptMode::kCreate);
    type("Night desk");
    ASSERT_TRUE(teams.view().prompt().confirm_enabled);
    control_keys();
    EXPECT_EQ(teams.view().prompt().mode, PromptMode::kCreate) << "Ctrl+Enter does not create the team";
    type("s");
    EXPECT_EQ(teams.view().prompt().input, "Night desks") << "the caret stayed at the end";
    // Home, unlike the side arrows, is a key of the prompt: "A " lands in front of "Night desks".
    named("Home");
    type("A ");
    EXPECT_EQ(teams.view().prompt().input, "A Night desks");
    named("Escape");
    ASSERT_EQ(teams.view().prompt().mode, PromptMode::kNone);

    click(teams.hits().list_search);
    type("qu");
    control_keys();
    EXPECT_EQ(teams.view().list_search(), "qu");
    // The cursor is an offset into the text, so 2 is the end of "qu".
    EXPECT_EQ(teams.view().list_cursor(), 2u);
    ASSERT_EQ(teams.view().list_rows().size(), 1u);
    click_list_row("quant");
    click(teams.hits().add_field);
    type("dev");
    control_keys();
    EXPECT_EQ(teams.view().add_query(), "dev");
    // "dev" still stands with its one candidate, so neither Ctrl+Backspace nor Ctrl+Enter acted on
    // the field.
    ASSERT_EQ(teams.view().candidates().size(), 1u);
    EXPECT_EQ(teams.view().candidates().front().id, "dev.patel@velmar.example");
}

TEST_F(TeamsWindowInUse, TheNewTeamPromptsCaretBlinksWithTheFrameLoopAndDarksWithoutTheKeyboard) {
    EXPECT_FALSE(teams.caret_owner()) << "nothing takes text: no frames asked";
    click(teams.hits().new_team);
    frame();  // the prompt fades in from the frame that opened it
    // The value identifies the current blink; it is kept to compare with the one after typing.
    const std::optional<std::uint64_t> opened = teams.caret_owner();
    ASSERT_TRUE(opened) << "the prompt's input asks for the blink";
    // Copied once and used across several frames, as the prompt's input stays in place while the
    // prompt is open.
    const ui_paint::Rect input = teams.hits().prompt_input;
    ASSERT_GT(input.width, 0.0f);
    EXPECT_EQ(carets_in(input), 1u) << "a blink starts lit";
    // Only switches the caret's lit state; the drawing changes with the next frame().
    teams.show_caret(false);
    frame();
    EXPECT_EQ(carets_in(input), 0u) << "the dark half of the blink";
    teams.show_caret(true);
    frame();
    EXPECT_EQ(carets_in(input), 1u);
    type("N");
    ASSERT_TRUE(teams.caret_owner());
    EXPECT_NE(*teams.caret_owner(), *opened) << "typing restarts the blink";

    // The prompt stays open and only the keyboard goes. focus_gained() returns true when that
    // brings the caret back and false when the window already had the keyboard.
    teams.focus_lost();
    frame();
    EXPECT_FALSE(teams.caret_owner()) << "another window has the keyboard";
    EXPECT_EQ(carets_in(input), 0u);
    EXPECT_TRUE(teams.focus_gained()) << "the window manager gives the keyboard back";
    frame();
    EXPECT_TRUE(teams.caret_owner());
    EXPECT_EQ(carets_in(input), 1u) << "lit again before any key or press";
    EXPECT_FALSE(teams.focus_gained()) << "already holding it";
    // The other way back: a press in the window returns the keyboard with no focus_gained() call.
    teams.focus_lost();
    press(centre_of(input));  // back into the window
    release(centre_of(input));
    EXPECT_TRUE(teams.caret_owner());
    EXPECT_EQ(carets_in(teams.hits().prompt_input), 1u);

    named("Escape");
    EXPECT_FALSE(teams.caret_owner()) << "the prompt is answered";
    click_list_row("quant");
    click(teams.hits().delete_team);
    ASSERT_EQ(teams.view().prompt().mode, PromptMode::kDelete);
    EXPECT_FALSE(teams.caret_owner()) << "the delete prompt has no input";
}

// A window as short as it may be, so the people list does not fit.
class ShortTeamsWindow : public TeamsWindowInUse {
protected:
    ShortTeamsWindow() : TeamsWindowInUse(380.0f) {}
    // The index of the topmost painted row, which serves as the scroll position. At least one row
    // must be painted, since front() needs it.
    std::size_t first_shown() const { return teams.hits().list_rows.front().second; }
};

TEST_F(ShortTeamsWindow, SlowTouchpadStepsScrollTheList) {
    // The second segment switches to the people list, the longer one this test scrolls.
    click(teams.hits().segments[1]);
    const std::size_t rows = teams.view().list_rows().size();
    const std::size_t shown = teams.hits().list_rows.size();
    ASSERT_GT(shown, 0u);
    ASSERT_LT(shown, rows) << "the list must overflow";
    const ui_paint::Point over = centre_of(teams.hits().list_area);
    // A touchpad sends a tenth of a wheel line at a time, each a third of a row.
    for (int step = 0; step < 10; ++step) {
        teams.wheel(over.x, over.y, -0.1f, false, false);
        frame();
    }
    // Ten steps of a third of a row make about 3.3 rows, so row 3 is on top; rounding each step
    // down to whole rows would leave it at 0. A shorter list stops at its end: with 12 rows and 10
    // shown, at 2.
    EXPECT_EQ(first_shown(), std::min<std::size_t>(3, rows - shown));
    // Twenty steps back are about 6.7 rows, more than was scrolled down, so this also checks that
    // the list stops at its top.
    for (int step = 0; step < 20; ++step) {
        teams.wheel(over.x, over.y, 0.1f, false, false);
        frame();
    }
    EXPECT_EQ(first_shown(), 0u);
}

}  // namespace
}  // namespace velmar::velmar_client
