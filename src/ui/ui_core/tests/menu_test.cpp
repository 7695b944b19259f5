/*
 * Drives a popup menu through its geometry and its press, hover and click calls. Every call takes
 * the same metrics and host, because rows and separators are worked out from them and from the
 * anchor. Most tests start from a five-item menu with one disabled item and one empty section, and
 * aim at row centres taken from the menu itself. The last test passes the menu's view to the
 * painter and inspects the recorded drawing operations.
 */
#include <gtest/gtest.h>

#include "paint/ui_paint/widgets.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_core/menu.hpp"
#include "ui/ui_core/tests/points.hpp"

namespace velmar::ui_core {
namespace {

using test_support::PaintOp;

constexpr MenuMetrics kMetrics{24, 8, 4, 160};
constexpr Rect kHost{0, 0, 800, 600};

// The id also serves as the second field, so a picked item can be recognised by the same short
// string.
MenuItem item(std::string id, bool enabled = true, std::string_view icon = {}) {
    return {id, id, icon, enabled};
}

using testing_points::centre;

// A menu of A B | C | D(disabled) E at (100, 100).
Menu sample() {
    // Indices run across the sections: A 0, B 1, C 2, D 3, E 4.
    Menu menu;
    const std::vector<MenuItem> sections[] = {{item("A", true, "trash"), item("B")}, {}, {item("C")},
                                              {item("D", false), item("E")}};
    menu.set_items(sections, {100, 100});
    return menu;
}

TEST(Menu, JoinsSectionsWithSeparators) {
    const Menu menu = sample();
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_EQ(menu.items[2].id, "C");
    // Each number is the index of the item that follows the separator: one before C, one before D.
    EXPECT_EQ(menu.separators, (std::vector<std::size_t>{2, 3}));  // the empty section adds none
    EXPECT_TRUE(menu.open);

    const Rect popup = menu.popup_rect(kMetrics, kHost);
    // 5 rows, 2 insets, 2 bands of 2 x 4 + 1.
    EXPECT_FLOAT_EQ(popup.height, 5 * 24 + 8 + 2 * 9);
    EXPECT_FLOAT_EQ(popup.width, 176);
    const Rect c = menu.item_rect(2, kMetrics, kHost);
    // Worked out, C starts at 161: the anchor's 100, an inset of 4, two rows of 24 and one band of
    // 9.
    EXPECT_FLOAT_EQ(c.y, 100 + 4 + 2 * 24 + 9);
    const MenuSeparators bands = menu.separator_rects(kMetrics, kHost);
    ASSERT_EQ(bands.bands.size(), 2u);
    // The band fills 152 to 161, right up to the top of C.
    EXPECT_FLOAT_EQ(bands.bands[0].y + bands.bands[0].height, c.y);
    // A point on a separator band is between rows: no item.
    EXPECT_FALSE(menu.item_at(centre(bands.bands[0]), kMetrics, kHost).has_value());
}

TEST(Menu, PicksOnReleaseOverThePressedEnabledItem) {
    Menu menu = sample();
    const auto at = [&](std::size_t index) { return centre(menu.item_rect(index, kMetrics, kHost)); };

    // A disabled item is neither hovered nor pressed, and releasing on it picks nothing.
    EXPECT_FALSE(menu.hover(at(3), kMetrics, kHost));
    EXPECT_FALSE(menu.hovered.has_value());
    // A disabled row still counts as inside the popup, so the press does not close the menu,
    // though no item becomes pressed.
    EXPECT_EQ(menu.press(at(3), kMetrics, kHost), MenuPress::kInside);
    EXPECT_FALSE(menu.pressed.has_value());
    EXPECT_FALSE(menu.click(at(3), kMetrics, kHost).has_value());

    // Press on one item, move and release on another: nothing, the menu stays open.
    menu.press(at(1), kMetrics, kHost);
    EXPECT_TRUE(menu.hover(at(2), kMetrics, kHost));
    // Hovering moves on to C while the press stays with B, which is why the release on C does not
    // match.
    EXPECT_EQ(menu.pressed, 1u);
    EXPECT_FALSE(menu.click(at(2), kMetrics, kHost).has_value());
    EXPECT_TRUE(menu.open);

    menu.press(at(4), kMetrics, kHost);
    EXPECT_EQ(menu.click(at(4), kMetrics, kHost), "E");
    EXPECT_FALSE(menu.open);
    EXPECT_FALSE(menu.hovered.has_value());
}

TEST(Menu, APressOutsideClosesAndItsReleasePicksNothing) {
    Menu menu = sample();
    // Taken while the menu is open, so the later release is aimed at where B was shown.
    const Point b = centre(menu.item_rect(1, kMetrics, kHost));
    // The popup spans 100 to 276 across and 100 to 246 down, so this point is well outside.
    EXPECT_EQ(menu.press({700, 500}, kMetrics, kHost), MenuPress::kClosed);
    EXPECT_FALSE(menu.open);
    EXPECT_TRUE(menu.closed_by_press);
    EXPECT_FALSE(menu.click(b, kMetrics, kHost).has_value());
    // The flag covers just the one release that belongs to the closing press; click clears it.
    EXPECT_FALSE(menu.closed_by_press);

    // Reopened, the next press and release are handled normally.
    menu = sample();
    menu.press(b, kMetrics, kHost);
    EXPECT_EQ(menu.click(b, kMetrics, kHost), "B");
}

TEST(Menu, ALongMenuScrollsByAtMostItsOverflow) {
    Menu menu;
    std::vector<MenuItem> rows;
    for (int row = 0; row < 40; ++row) rows.push_back(item("row" + std::to_string(row)));
    menu.open_at(rows, {10, 10});
    const MenuMetrics metrics{24, 8, 0, 100};
    const Rect host{0, 0, 400, 500};
    const Rect popup = menu.popup_rect(metrics, host);
    EXPECT_FLOAT_EQ(popup.height, 468);
    // The rows need 960 and the popup is held to 468 in a host 500 high, which leaves 492 to
    // scroll.
    EXPECT_FLOAT_EQ(menu.overflow(metrics, host), 40 * 24 - 468);

    EXPECT_FALSE(menu.scroll_by(-50, metrics, host));  // already at the top
    EXPECT_TRUE(menu.scroll_by(10000, metrics, host));
    // The request for 10000 is cut to the overflow of 492, and the return value reports that the
    // menu moved.
    EXPECT_FLOAT_EQ(menu.scroll, 40 * 24 - 468);
    EXPECT_FALSE(menu.scroll_by(10, metrics, host));  // past the end: no change
    // The last row now ends at the popup's bottom.
    const Rect last = menu.item_rect(39, metrics, host);
    EXPECT_FLOAT_EQ(last.y + last.height, popup.y + popup.height);
    // One unit above the popup's bottom edge, so it must fall in the last row.
    const auto bottom = menu.item_at({popup.x + 20, popup.y + popup.height - 1}, metrics, host);
    ASSERT_TRUE(bottom.has_value());
    EXPECT_EQ(bottom->index, 39u);
    EXPECT_FALSE(menu.item_at({popup.x + 2, popup.y + 20}, metrics, host).has_value());  // in the inset
}

TEST(Menu, FlipsNearTheFarCorner) {
    Menu menu = sample();
    menu.anchor = {700, 500};
    const Rect popup = menu.popup_rect(kMetrics, kHost);
    // From 700 the menu, 176 wide, would reach 876 in a host of 800, and its 146 of height would
    // reach 646 of 600. Both axes flip, and the anchor becomes the bottom-right corner.
    EXPECT_FLOAT_EQ(popup.x + popup.width, 700);
    EXPECT_FLOAT_EQ(popup.y + popup.height, 500);
    menu.anchor = {100, 100};
    EXPECT_FLOAT_EQ(menu.popup_rect(kMetrics, kHost).x, 100);
}

TEST(Menu, HandsItsGeometryToThePainter) {
    Menu menu = sample();
    menu.hover(centre(menu.item_rect(0, kMetrics, kHost)), kMetrics, kHost);
    test_support::RecordingSink sink;
    ui_paint::paint_menu_plain(sink, ui_paint::Theme{}, menu.view(kMetrics, kHost), {}, 16, 8, 0);
    EXPECT_EQ(sink.icons(), (std::vector<std::string>{"trash"}));
    EXPECT_EQ(sink.count(PaintOp::Kind::kHairline), 2u);  // the two separators
    const PaintOp* icon = sink.of(PaintOp::Kind::kIcon).front();
    const Rect row = menu.item_rect(0, kMetrics, kHost);
    EXPECT_FLOAT_EQ(icon->rect.x, row.x + 8);
    // A 16-high icon centred in a row of 24 starts 4 below the row's top.
    EXPECT_FLOAT_EQ(icon->rect.y, row.y + 4);

    menu.open = false;
    // Drops the first paint's operations, so the empty check sees only what the closed menu draws.
    sink.clear();
    ui_paint::paint_menu_plain(sink, ui_paint::Theme{}, menu.view(kMetrics, kHost), {}, 16, 8, 0);
    EXPECT_TRUE(sink.ops.empty());
}

}  // namespace
}  // namespace velmar::ui_core
