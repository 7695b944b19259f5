// What the pane paints with: the theme's colour roles, the inks it picks by contrast, its icon
// buttons' tints and the tab strip's style; and the key records and the row dock's requests.
#include <gtest/gtest.h>

#include <algorithm>

#include "agentdata/sql_pane/tests/pane_rig.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::sql_pane {
namespace {

using test_support::PaintOp;
using test_support::RecordingSink;
using testing_rig::PaneRig;
using ui_paint::Linear;

// Linear channels run from 0 to 1, while the Rgba values compared below use 0 to 255 with an alpha
// from 0 to 1. These two grounds are the extremes of light and dark.
const Linear kBlackGround{0.0f, 0.0f, 0.0f, 1.0f}, kWhiteGround{1.0f, 1.0f, 1.0f, 1.0f};

// Channels must match exactly; only alpha has a tolerance, for float rounding. At 1e-4 it still
// tells tints such as 0.06 and 0.08 apart.
bool same_colour(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && std::abs(a.a - b.a) < 1e-4f; }

// Replaces the current tab's text without running it: the click focuses the editor, and selecting
// all makes the typed text overwrite what was there. Each step settles the rig.
void enter_query(PaneRig& rig, std::string_view text) {
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type(text);
}

TEST(SqlPaneIconButton, TintsFollowTheStateAndTheGround) {
    // The radius comes first, then the accent ink, then the icon's ink for dark grounds, which the
    // cases below expect at 0.75 alpha.
    const PaneIconStyle style{6.0f, Rgba{0, 95, 204, 1.0f}, Rgba{200, 200, 200, 1.0f}};
    struct Case {
        const char* name;
        Linear ground;
        bool hovered, pressed, active, enabled;
        // No value means that no tint may be drawn at all, not that a transparent one is.
        std::optional<Rgba> tint;
        Rgba icon;
    };
    // The cases fix the precedence of the states: disabled wins over hovered, a press shows only
    // while the pointer is over the button, and a toggled button keeps its tint without the
    // pointer. Thus pressed with hovered false gives the same result as rest: no tint and the
    // plain icon.
    const Case cases[] = {
        {"rest, light", kWhiteGround, false, false, false, true, std::nullopt, Rgba{96, 100, 108, 1.0f}},
        {"rest, dark", kBlackGround, false, false, false, true, std::nullopt, Rgba{200, 200, 200, 0.75f}},
        {"hovered, light", kWhiteGround, true, false, false, true, Rgba{0, 0, 51, 0.06f}, Rgba{96, 100, 108, 1.0f}},
        {"hovered, dark", kBlackGround, true, false, false, true, Rgba{255, 255, 255, 0.08f}, Rgba{200, 200, 200, 0.75f}},
        {"toggled, light", kWhiteGround, false, false, true, true, Rgba{0, 0, 45, 0.09f}, style.accent_ink},
        {"toggled, dark", kBlackGround, false, false, true, true, Rgba{255, 255, 255, 0.12f}, style.accent_ink},
        {"pressed under the pointer", kWhiteGround, true, true, false, true, Rgba{0, 0, 45, 0.09f}, style.accent_ink},
        {"pressed, pointer gone", kWhiteGround, false, true, false, true, std::nullopt, Rgba{96, 100, 108, 1.0f}},
        {"disabled and hovered", kWhiteGround, true, false, false, false, std::nullopt, Rgba{96, 100, 108, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_paint::ButtonView button;
        button.rect = {10.0f, 10.0f, 20.0f, 20.0f};
        button.hovered = c.hovered, button.pressed = c.pressed, button.active = c.active, button.enabled = c.enabled;
        // A new sink for each case keeps the counts below to this one button.
        RecordingSink sink;
        paint_pane_icon_button(sink, button, "x", style, c.ground);
        const auto tints = sink.of(PaintOp::Kind::kFillRoundedRect);
        // Must stop the test on a mismatch, since the next lines index the first tint.
        ASSERT_EQ(tints.size(), c.tint ? 1u : 0u);
        if (c.tint) EXPECT_TRUE(same_colour(tints[0]->colour, *c.tint));
        if (c.tint) EXPECT_FLOAT_EQ(tints[0]->radii[0], 6.0f);  // the style's radius, under 0.3 of 20
        const auto icons = sink.of(PaintOp::Kind::kIcon);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_TRUE(same_colour(icons[0]->colour, c.icon));
        EXPECT_FLOAT_EQ(icons[0]->rect.width, 12.0f);  // a fifth of the width off each side
    }
}

TEST(SqlPaneInks, DividersAndSecondaryTextArePickedByContrast) {
    ui_paint::Theme theme = ui_paint::Theme::light();
    // With the usual ratio (lighter + 0.05) / (darker + 0.05), this line gives 1.05 / 0.85, about
    // 1.24, against white, but only 0.87 / 0.85, about 1.02, against the 0.82 ground. The switch
    // to the strong line lies between the two.
    theme.line = {0.80f, 0.80f, 0.80f, 1.0f};
    theme.line_strong = {0.2f, 0.2f, 0.2f, 1.0f};
    // Against white the line stands out; against a ground just as light it does not.
    EXPECT_EQ(divider_ink(theme, kWhiteGround), theme.line);
    EXPECT_EQ(divider_ink(theme, Linear{0.82f, 0.82f, 0.82f, 1.0f}), theme.line_strong);

    // secondary_ink is given no ground of its own, so the column fill is set to white here to make
    // the ratios noted below hold.
    theme.column_fill = kWhiteGround;
    theme.muted_ink = 0xFF767676;   // 4.54 against white
    theme.strong_ink = 0xFF101010;
    EXPECT_EQ(secondary_ink(theme), theme.muted_ink);
    theme.muted_ink = 0xFF8A8A8A;   // 3.4 against white
    EXPECT_EQ(secondary_ink(theme), theme.strong_ink);
    // The largest possible ratio, white on black: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(contrast_ratio(ink_luminance(0xFFFFFFFF), ink_luminance(0xFF000000)), 21.0f, 1e-3f);
}

TEST(SqlPaneTabStrip, PresetsGrowWithDensityAndTintsFollowTheAccent) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    SqlPaneLook look;
    // Zeros make the smallest preset prove all four paddings positive. After the loop this holds
    // the paddings of size 2, which the check past the largest density compares with.
    std::array<float, 4> before{};
    for (std::uint64_t size : {0u, 1u, 2u}) {
        look = SqlPaneLook::for_size(size);
        const TabStripStyle style = tab_strip_style(look, theme, kWhiteGround);
        for (std::size_t pad = 0; pad < 4; ++pad) EXPECT_GT(style.paddings[pad], before[pad]) << size;
        before = style.paddings;
    }
    // Set directly rather than through for_size, so it is tab_strip_style itself that has to limit
    // the value.
    look.density = 7;  // beyond the largest: the largest
    EXPECT_EQ(tab_strip_style(look, theme, kWhiteGround).paddings, before);
    // The tints depend on the ground passed in, not on the theme, which stays light throughout: a
    // faint dark film over white, a faint white one over black. They equal the icon buttons' tints
    // for the same grounds.
    EXPECT_TRUE(same_colour(tab_strip_style(look, theme, kWhiteGround).hover_tint, Rgba{0, 0, 51, 0.06f}));
    EXPECT_TRUE(same_colour(tab_strip_style(look, theme, kBlackGround).hover_tint, Rgba{255, 255, 255, 0.08f}));
    EXPECT_TRUE(same_colour(tab_strip_style(look, theme, kBlackGround).press_tint, Rgba{255, 255, 255, 0.12f}));
}

// The body and the overlay take their colours from the theme's roles.
TEST(SqlPanePaint, RolesOfTheThemeColourTheirParts) {
    PaneRig rig;
    // Each role gets a colour of its own, so a match among the recorded operations points to that
    // role. They are set before the first settle because the rig builds the pane with this theme.
    rig.theme.ground = {0.5f, 0.0f, 0.0f, 1.0f};
    rig.theme.column_fill = {0.0f, 0.5f, 0.0f, 1.0f};
    rig.theme.confirm_fill = {0.0f, 0.0f, 0.5f, 1.0f};
    rig.theme.attention_ink = 0xFF123456;
    rig.theme.surface_alt = {0.3f, 0.3f, 0.0f, 1.0f};
    rig.theme.hover_fill = {0.0f, 0.3f, 0.3f, 1.0f};
    rig.settle();
    // An update without a condition touches enough rows to wait for confirmation, which brings up
    // the bar whose fill and text are checked below.
    enter_query(rig, "UPDATE entry SET note = 'reviewed'");
    rig.click(rig.pane.control_rect(Control::kRun));
    ASSERT_TRUE(rig.workspace.pending_confirm());

    RecordingSink body;
    rig.pane.paint_body(body, rig.theme);
    const auto fills = body.of(PaintOp::Kind::kFillRect);
    ASSERT_FALSE(fills.empty());
    // The ground has to be the first fill, as anything painted before it would be covered. The
    // other roles may appear at any place in the order.
    EXPECT_TRUE(same_colour(fills[0]->colour, ui_paint::from_linear(rig.theme.ground)));
    EXPECT_TRUE(std::ranges::any_of(fills, [&](const PaintOp* op) { return same_colour(op->colour, ui_paint::from_linear(rig.theme.column_fill)); }));
    const auto rounded = body.of(PaintOp::Kind::kFillRoundedRect);
    EXPECT_TRUE(std::ranges::any_of(rounded, [&](const PaintOp* op) { return same_colour(op->colour, ui_paint::from_linear(rig.theme.confirm_fill)); }));
    const auto texts = body.of(PaintOp::Kind::kText);
    EXPECT_TRUE(std::ranges::any_of(texts, [&](const PaintOp* op) {
        // Text and colour must match on the same operation. Only the start of the sentence is
        // compared, which leaves the estimated count free.
        return op->text.starts_with("This will affect about") && same_colour(op->colour, ui_paint::from_word(0xFF123456));
    }));

    // The "More…" menu: its panel on surface_alt, the hovered item on hover_fill.
    rig.click(rig.pane.control_rect(Control::kMore));
    ASSERT_TRUE(rig.pane.menu_open());
    const Rect first = rig.pane.menu_item_rect(0);
    // Only a move, as a press would choose the item. The overlay is painted straight after it,
    // with no frame between, so the hover has to show at once.
    rig.pane.pointer_move(first.x + 4.0f, first.y + first.height / 2.0f);
    RecordingSink overlay;
    rig.pane.paint_overlay(overlay, rig.theme);
    const auto panels = overlay.of(PaintOp::Kind::kFillFramedRect);
    ASSERT_FALSE(panels.empty());
    // A framed rectangle is recorded with two colours; the panel's surface is the second.
    EXPECT_TRUE(same_colour(panels[0]->second, ui_paint::from_linear(rig.theme.surface_alt)));
    const auto hovered = overlay.of(PaintOp::Kind::kFillRect);
    // Exactly one plain fill: items without the pointer get none.
    ASSERT_EQ(hovered.size(), 1u);
    EXPECT_TRUE(same_colour(hovered[0]->colour, ui_paint::from_linear(rig.theme.hover_fill)));
}

TEST(SqlPaneKeys, TheRowsFilterTakesItsShareOfTheKeyRecords) {
    PaneRig rig;
    rig.settle();
    enter_query(rig, "SELECT id, team FROM person");
    rig.press(Key::kEnter, true);
    const Rect rows = rig.pane.table_rect();
    // While the editor has the focus, typed text would go there instead of to the filter.
    EXPECT_TRUE(rig.pane.handle_key(input::Escape{}));  // out of the editor
    // Text typed without a focus opens the filter only while the pointer is over the rows.
    rig.pane.pointer_move(rows.x + rows.width / 2.0f, rows.y + rows.height / 2.0f);
    EXPECT_TRUE(rig.pane.handle_key(input::Text{"plat"}));
    ASSERT_EQ(rig.pane.focus(), PaneFocus::kResultFilter);
    // handle_key only queues its actions in the pane. They must be taken and applied before the
    // workspace's run shows the new filter.
    rig.apply(rig.pane.take_actions());
    EXPECT_EQ(rig.current_run().filter.text, "plat");
    EXPECT_TRUE(rig.pane.handle_key(input::Backspace{}));
    rig.apply(rig.pane.take_actions());
    EXPECT_EQ(rig.current_run().filter.text, "pla");
    // One line each: up and down and Enter are not the strip's; Tab moves to the next column's field.
    EXPECT_FALSE(rig.pane.result_filter_key(input::Motion{input::Direction::kUp}));
    EXPECT_FALSE(rig.pane.result_filter_key(input::Enter{}));
    // Home moves the caret within the line, so the strip does use this one.
    EXPECT_TRUE(rig.pane.result_filter_key(input::Motion{input::Direction::kHome}));
    ASSERT_TRUE(rig.pane.result_filter_key(input::Indent{}));
    EXPECT_EQ(rig.pane.result_filter().focus(), std::optional<std::size_t>{1});
    // Text typed there is a condition on that column, sent with the global query.
    EXPECT_TRUE(rig.pane.handle_key(input::Text{"1"}));
    rig.apply(rig.pane.take_actions());
    EXPECT_EQ(rig.current_run().filter.text, "pla");
    // The "1" became a column condition and left the global text at "pla", so the two parts are
    // kept apart.
    EXPECT_EQ(rig.current_run().filter.columns.size(), 1u);
    // Escape leaves the field; a second one with nothing left is the host's.
    EXPECT_TRUE(rig.pane.handle_key(input::Escape{}));
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kNone);
    EXPECT_FALSE(rig.pane.handle_key(input::Escape{}));
    // Ctrl+Enter and Ctrl+Shift+Enter are Run and Explain.
    EXPECT_TRUE(std::holds_alternative<input::Run>(*input_of({Key::kEnter, true, false})));
    // The record's fields are key, ctrl and shift, so shift alone separates Explain from Run.
    EXPECT_TRUE(std::holds_alternative<input::Explain>(*input_of({Key::kEnter, true, true})));
}

TEST(SqlPaneRowDock, AskedOnlyWhenTheTabOrTheRowChanges) {
    PaneRig rig;
    rig.settle();
    enter_query(rig, "SELECT id, name FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    const TabId people = *rig.pane.current_tab();
    const Rect table = rig.pane.table_rect();
    // The header is 28 high and a row 24, so 28 + 12 = 40 below the table's top is the middle of
    // the first row.
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 0.5f);
    ASSERT_TRUE(rig.pane.dock_row());
    ASSERT_EQ(rig.pane.last_dock_request(), (std::pair{people, rig.pane.dock_row()}));

    // Another tab: no row is selected or docked there.
    rig.click(rig.pane.control_rect(Control::kNewTab));
    const TabId other = *rig.pane.current_tab();
    EXPECT_FALSE(rig.pane.dock_row());
    EXPECT_TRUE(rig.pane.selected_rows().empty());

    // Back on the first tab the dock is asked once for no row; a later sync asks nothing more.
    const auto dock_requests = [](const std::vector<SqlPaneAction>& actions) {
        // Keeps every dock request in order, so that a repeated one would show in the count.
        std::vector<action::OpenRowDock> found;
        for (const SqlPaneAction& a : actions)
            if (const auto* open = std::get_if<action::OpenRowDock>(&a)) found.push_back(*open);
        return found;
    };
    rig.workspace.focus_tab(people);
    // A bare sync instead of a rig frame: the frame takes and applies the queued actions itself,
    // which would leave nothing here to count.
    rig.pane.sync(rig.workspace);
    // Taking the actions empties the queue, so the last check sees only what the later sync adds.
    const auto asked = dock_requests(rig.pane.take_actions());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].tab, people);
    // The row picked earlier was dropped on leaving the tab, so the request carries the tab with
    // no row.
    EXPECT_FALSE(asked[0].row);
    EXPECT_EQ(rig.pane.last_dock_request(), (std::pair{people, std::optional<std::size_t>()}));
    // Editing the tab in the background gives the sync a real change to process, while the shown
    // tab and its row stay the same.
    rig.workspace.text_edited(other, "SELECT 1");
    rig.pane.sync(rig.workspace);
    EXPECT_TRUE(dock_requests(rig.pane.take_actions()).empty());
}

}  // namespace
}  // namespace velmar::sql_pane
