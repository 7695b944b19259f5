// The chrome around the stage: rail and top bar layout, availability of the rail's entries,
// hover and tooltips, the setters' change tests and the footer's pointer.
#include <algorithm>
#include <array>
#include <tuple>

#include <gtest/gtest.h>

#include "base/panic.hpp"
#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "dashboard/dashboard_view/chrome/strip_rows.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

struct ChromeFixture {
    dashboard::ViewerMetrics metrics;
    ChromeView view;
    ChromeFixture() {
        metrics.rail_width = 84.0f;
        view.window = Rect{0, 0, 1600, 900};
        view.metrics = &metrics;
    }
};

TEST(ChromeRail, LaysOutTheGroupsTopMiddleAndBottom) {
    ChromeFixture f;
    Chrome chrome;
    chrome.set_rail_entries({{"Dashboards", "squares-four", 2, 0}, {"a", "x", 3, 1}, {"b", "x", 3, 1}, {"c", "x", 3, 1},
                             {"", "", 4, 2}, {"Settings", "gear", 0, 2}},
                            0);
    // Three icon-only buttons of side 16 in a 60-pixel column: a row 56 wide, 2 in, 4 apart.
    f.metrics.icon_button_size = 16.0f;
    const RailLayout layout = chrome.rail_layout(f.view);
    EXPECT_FLOAT_EQ(layout.items[1].x, 12.0f + 2.0f);
    EXPECT_FLOAT_EQ(layout.items[2].x, 12.0f + 2.0f + 20.0f);
    EXPECT_FLOAT_EQ(layout.items[3].y, layout.items[1].y);
    // A group measured on its own: the row is one button high; the foot is the divider, a gap and
    // the button.
    const RailColumn column{12.0f, 60.0f};
    EXPECT_FLOAT_EQ(rail_stack(chrome.rail_entries, 1, 500.0f, column, 12.0f, f.metrics, nullptr), 16.0f);
    EXPECT_FLOAT_EQ(rail_stack(chrome.rail_entries, 2, 0.0f, column, 12.0f, f.metrics, nullptr),
                    1.0f + 12.0f + f.metrics.rail_button_height);
    // The rail is wide (84 - 0 >= 28 + 8): the mark stands in the top bar's band, the top group
    // right below the bar.
    EXPECT_FLOAT_EQ(layout.items[0].y, 48.0f + 12.0f);
    EXPECT_FLOAT_EQ(layout.band_top, 60.0f + 38.0f + 4.0f + 14.0f + 12.0f);
    // Without a user the bottom group ends 12 + pad above the bottom; a user's avatar lifts it.
    EXPECT_FLOAT_EQ(layout.items[5].y + layout.items[5].height, 900.0f - 12.0f - 12.0f);
    chrome.set_identity("u1", "River Stone");
    EXPECT_FLOAT_EQ(chrome.rail_layout(f.view).items[5].y, layout.items[5].y - f.metrics.avatar_size);
    // A narrow rail puts the mark under the bar and the group under the mark.
    f.metrics.rail_width = 35.0f;
    EXPECT_FLOAT_EQ(chrome.rail_layout(f.view).items[0].y, 48.0f + 12.0f + 28.0f);
    f.metrics.rail_width = 36.0f;  // exactly mark box + 8: wide
    EXPECT_FLOAT_EQ(chrome.rail_layout(f.view).items[0].y, 48.0f + 12.0f);
}

TEST(ChromeRail, TheSettingsGearKeepsItsPlaceInAShortWindow) {
    ChromeFixture f;
    Chrome chrome;
    // The main window's rail: a button on top, three section tiles in the middle, the gear at the foot.
    chrome.set_rail_entries({{"Assistant", "sparkle", 3, 0}, {"Dashboard", "monitor", 2, 1}, {"Hub", "git-branch", 2, 1},
                             {"Studio", "code", 2, 1}, {"Settings", "gear", 3, 2}},
                            1);
    chrome.set_identity("u1", "River Stone");
    f.metrics.icon_button_size = 28.0f;  // tiles 56 high, 12 apart: the middle wants 192 with its gaps, 168 without
    constexpr std::size_t kGear = 4;
    constexpr std::tuple<float, bool> kCases[] = {
        // height  the middle fits without overlapping the gear
        {900.0f, true},
        {400.0f, true},   // 196 between the top group and the gear
        {380.0f, true},   // 176: the gaps close so the tiles clear the gear
        {300.0f, false},  // no room at all: the gear still takes the pointer
    };
    for (auto [height, clear] : kCases) {
        SCOPED_TRACE(testing::Message() << "height=" << height);
        f.view.window = Rect{0, 0, 640, height};
        const RailLayout layout = chrome.rail_layout(f.view);
        const Rect gear = layout.items[kGear];
        bool overlaps = false;
        for (std::size_t index = 1; index <= 3; ++index)
            overlaps |= layout.items[index].y + layout.items[index].height > gear.y;
        EXPECT_EQ(!overlaps, clear);
        chrome.chrome_hover(f.view, gear.x + gear.width / 2.0f, gear.y + gear.height / 2.0f);
        EXPECT_EQ(chrome.hovered_rail_item, std::optional<std::size_t>(kGear));
    }
}

TEST(ChromeRail, EntriesAreAvailableByKindAndState) {
    ChromeFixture f;
    Chrome chrome;
    chrome.set_rail_entries({{"b", "", 0, 0}, {"t", "x", 1, 0}, {"tile", "x", 2, 0}, {"i", "x", 3, 0}, {"", "", 4, 0}},
                            std::nullopt);
    const auto available = [&] {
        std::vector<bool> out;
        for (std::size_t index = 0; index < 5; ++index) out.push_back(chrome.rail_entry_enabled(f.view, index));
        return out;
    };
    EXPECT_EQ(available(), (std::vector<bool>{false, true, false, true, false}));  // nothing selected
    f.view.selected = 0;
    f.view.flat = true;
    EXPECT_EQ(available(), (std::vector<bool>{true, true, true, true, false}));
    f.view.paused = true;
    EXPECT_EQ(available(), (std::vector<bool>{false, true, false, false, false}));
    chrome.active_rail_entry = 1;  // another entry stands for the place shown: the tile leads there
    EXPECT_EQ(available(), (std::vector<bool>{false, true, true, false, false}));
    // Its callers index the rail they laid out: one past it is a fault, not "unavailable".
    try {
        (void)chrome.rail_entry_enabled(f.view, 5);
        FAIL() << "an index past the rail was answered";
    } catch (const Panic& stop) {
        EXPECT_STREQ(stop.what(), "rail entry 5 asked of 5 rail entries");
    }
}

// The rail paints from the strip's rows: each entry with its rectangle, its number by text, its
// state (hover and press count only on an enabled entry) and the active mark.
TEST(ChromeRail, StripRowsCarryStateNumberAndTheActiveEntry) {
    ChromeFixture f;
    f.view.selected = 0;
    f.view.flat = true;
    Chrome chrome;
    chrome.set_rail_entries({{"Dashboards", "squares-four", 2, 0}, {"Hub", "chats", 2, 0}, {"b", "", 0, 0},
                             {"", "", 4, 0}},
                            1);
    chrome.rail_numbers = {{"Hub", 3}};
    const RailLayout layout = chrome.rail_layout(f.view);
    struct Case {
        std::optional<std::size_t> hovered, pressed;
        std::array<std::uint8_t, 4> states;
    };
    const Case kCases[] = {
        {std::nullopt, std::nullopt, {0, 0, 0, 0}},
        {1, std::nullopt, {0, 1, 0, 0}},
        {1, 1, {0, 2, 0, 0}},
        {3, 3, {0, 0, 0, 0}},  // a divider is never enabled
    };
    for (const Case& one : kCases) {
        chrome.hovered_rail_item = one.hovered;
        chrome.pressed_chrome = one.pressed;
        std::vector<StripRow> rows;
        strip_rows(chrome, f.view, layout, 0, 99, rows);
        ASSERT_EQ(rows.size(), 4u);
        for (std::size_t index = 0; index < rows.size(); ++index) {
            SCOPED_TRACE(testing::Message() << "hovered " << one.hovered.value_or(99) << " entry " << index);
            EXPECT_EQ(rows[index].text, chrome.rail_entries[index].label);
            EXPECT_EQ(rows[index].rect.y, layout.items[index].y);
            EXPECT_EQ(rows[index].state, one.states[index]);
            EXPECT_EQ(rows[index].active, index == 1);
            EXPECT_EQ(rows[index].number, index == 1 ? 3u : 0u);
        }
    }
    std::vector<StripRow> tail;
    strip_rows(chrome, f.view, layout, 2, 3, tail);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0].text, "b");
}

TEST(ChromeTopBar, ContentLimitAndClockVariants) {
    ChromeFixture f;
    Chrome chrome;
    // No caption buttons, no status, no clocks: the limit is 16 left of the bar's right end.
    EXPECT_FLOAT_EQ(chrome.top_bar_layout(f.view, 1.0f).left_edge, 1600.0f - 16.0f);
    // A connected status reserves 8 pixels for its dot.
    chrome.set_status(StatusLine{"Connected", "globe", 0});
    chrome.status_width = 0.0f;
    EXPECT_FLOAT_EQ(chrome.top_bar_layout(f.view, 1.0f).left_edge, 1600.0f - 16.0f - 8.0f);

    chrome.clock_widths = Chrome::ClockWidths{{100, 100, 100}, {30, 30, 30}, {40, 40, 40}};
    const float title_end = 84.0f + 28.0f;
    const float short_total = 3 * (30 + 6 + 40) + 2 * 16 + 16 + 1 + 16;
    // Room for the short labels only.
    f.view.window.width = title_end + 32.0f + short_total + 16.0f + 8.0f;
    TopBarLayout layout = chrome.top_bar_layout(f.view, 1.0f);
    ASSERT_EQ(layout.variant, 1);
    ASSERT_EQ(layout.columns.size(), 3u);
    EXPECT_FLOAT_EQ(layout.divider_x, f.view.window.width - 16.0f - 8.0f - 17.0f);
    EXPECT_FLOAT_EQ(layout.columns[2].time.x, layout.divider_x - 16.0f - 40.0f);
    EXPECT_FLOAT_EQ(layout.left_edge, layout.columns[0].label.x);
    f.view.window.width -= 1.0f;  // one pixel short: no clocks, no divider
    layout = chrome.top_bar_layout(f.view, 1.0f);
    EXPECT_EQ(layout.variant, 2);
    EXPECT_FALSE(layout.divider_shown);
    f.view.window.width = 1600.0f;
    EXPECT_EQ(chrome.top_bar_layout(f.view, 1.0f).variant, 0);
}

TEST(ChromeHover, RailEntriesAndTooltipTargets) {
    ChromeFixture f;
    Chrome chrome;
    chrome.set_rail_entries({{"Dashboards", "squares-four", 2, 0}, {"Settings", "gear", 3, 2}}, std::nullopt);
    const RailLayout layout = chrome.rail_layout(f.view);
    const Rect settings = layout.items[1];
    EXPECT_TRUE(chrome.chrome_hover(f.view, settings.x + 5, settings.y + 5));
    ASSERT_TRUE(chrome.hovered_chrome);
    EXPECT_EQ(chrome.hovered_chrome->kind, 0);
    chrome.tick(0.3f);
    // Moving within the same entry changes nothing and keeps the tooltip's time running.
    EXPECT_FALSE(chrome.chrome_hover(f.view, settings.x + 9, settings.y + 9));
    EXPECT_TRUE(chrome.tick(0.3f));
    EXPECT_TRUE(chrome.hovered_chrome->tooltip_shown);
    // A tile is hovered but has no tooltip; the nothing-selected tile is not available.
    f.view.selected = 0;
    f.view.flat = true;
    const Rect tile = layout.items[0];
    EXPECT_TRUE(chrome.chrome_hover(f.view, tile.x + 5, tile.y + 5));
    EXPECT_EQ(chrome.hovered_rail_item, 0u);
    EXPECT_FALSE(chrome.hovered_chrome);
    // A press hides the tooltip target.
    f.view.pointer_down = true;
    chrome.chrome_hover(f.view, settings.x + 5, settings.y + 5);
    EXPECT_FALSE(chrome.hovered_chrome);
    EXPECT_TRUE(chrome.pointer_left());
    EXPECT_FALSE(chrome.hovered_rail_item);
}

TEST(ChromeCaption, ButtonsAtTheBarsRightEnd) {
    ChromeFixture f;
    Chrome chrome;
    EXPECT_FALSE(chrome.caption_button_rect(f.view, 0));  // no buttons
    chrome.caption = ui_core::Caption({ui_core::CaptionItem{std::nullopt, "Menu", "dots-three", {}},
                                       ui_core::CaptionItem{std::nullopt, std::nullopt, "x", {}}});
    const std::optional<Rect> menu = chrome.caption_button_rect(f.view, 0);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(chrome.caption_button_rect(f.view, 2));
    // The content limit stands 16 left of the buttons' row.
    EXPECT_FLOAT_EQ(chrome.top_bar_layout(f.view, 1.0f).left_edge, 1600.0f - chrome.caption_row_width() - 16.0f);
    // A button with a tooltip is a tooltip target; pressing and releasing on it is a click.
    chrome.chrome_hover(f.view, menu->x + 2, menu->y + 2);
    ASSERT_TRUE(chrome.hovered_chrome);
    EXPECT_EQ(chrome.hovered_chrome->kind, 4);
    ASSERT_TRUE(chrome.press_top_buttons(f.view, menu->x + 2, menu->y + 2));
    // Held, the button keeps its hover with the pointer off it, until the release.
    f.view.pointer_down = true;
    chrome.chrome_hover(f.view, menu->x - 40, menu->y + 2);
    EXPECT_TRUE(chrome.caption.items[0].button.hovered);
    f.view.pointer_down = false;
    EXPECT_EQ(chrome.release_top_buttons(f.view, menu->x + 3, menu->y + 3), std::optional<std::size_t>(0));
    // Docked, the top bar moves the window except over a button.
    f.view.flat = true;
    EXPECT_TRUE(chrome.window_drag_area_at(f.view, 800, 20));
    EXPECT_FALSE(chrome.window_drag_area_at(f.view, menu->x + 2, menu->y + 2));
}

TEST(ChromeHover, StatusChipIsEightWideWithoutAWord) {
    ChromeFixture f;
    Chrome chrome;
    chrome.set_status(StatusLine{"Connected to UAT", "globe", 0});
    chrome.status_width = 0.0f;
    const float chip_x = 1600.0f - 16.0f - 8.0f;
    EXPECT_TRUE(chrome.chrome_hover(f.view, chip_x + 4.0f, 20.0f));
    EXPECT_TRUE(chrome.status_hovered);
    ASSERT_TRUE(chrome.hovered_chrome);
    EXPECT_FLOAT_EQ(chrome.hovered_chrome->rect.width, 8.0f);
    EXPECT_TRUE(chrome.chrome_hover(f.view, chip_x - 1.0f, 20.0f));
    EXPECT_FALSE(chrome.status_hovered);
}

TEST(ChromeTooltip, TextsByKind) {
    ChromeFixture f;
    Chrome chrome;
    chrome.set_identity("u123", "Blue Team");
    chrome.set_rail_entries({{"Settings", "gear", 3, 2}}, std::nullopt);
    chrome.market_clocks = {{"09:00", "Tokyo · JST · TSE open", "Tokyo", "TYO", false}};
    const auto text_for = [&](int kind, std::size_t index) {
        chrome.hovered_chrome = HoveredChrome{kind, index, Rect{}, 1.0f, true};
        chrome.paint(f.view, *std::make_unique<PaintedLayer>(), *std::make_unique<PaintedLayer>(),
                     ui_paint::testing_fonts::fonts(), 1.0f);
        return chrome.tooltip_cache ? chrome.tooltip_cache->text : std::string("<none>");
    };
    EXPECT_EQ(text_for(2, 0), "Blue Team · u123");
    EXPECT_EQ(text_for(0, 0), "Settings");
    EXPECT_EQ(text_for(3, 0), "Tokyo · JST · TSE open");
    EXPECT_EQ(text_for(3, 5), "");  // a clock past the end
    EXPECT_EQ(chrome.tooltip_cache->width, 0.0f);
    chrome.set_identity("river", "river");
    EXPECT_EQ(text_for(2, 0), "river");
}

TEST(ChromeText, InitialsAndBannerTexts) {
    EXPECT_EQ(initials_of("river stone field"), "RS");
    EXPECT_EQ(initials_of("river"), "R");
    EXPECT_EQ(initials_of("   "), "?");
    EXPECT_EQ(initials_of("élodie øster"), "ÉØ") << "names beyond ASCII are upper-cased too";
    EXPECT_EQ(visit_banner_text({"u7", "  ", 0}), "Viewing u7's dashboards · nothing shared with you");
    EXPECT_EQ(visit_banner_text({"u7", "Ada", 1}), "Viewing Ada's dashboards · 1 shared with you");
    EXPECT_EQ(visit_banner_text({"u7", "Ada", 4}), "Viewing Ada's dashboards · 4 shared with you");
}

TEST(ChromeSetters, ReportChangesAndInvalidateWhatDependsOnThem) {
    Chrome chrome;
    EXPECT_FALSE(chrome.set_status(std::nullopt));
    EXPECT_TRUE(chrome.set_status(StatusLine{"Signed out", "globe", 2}));
    chrome.status_width = 40.0f;
    EXPECT_FALSE(chrome.set_status(StatusLine{"Signed out", "globe", 2}));
    EXPECT_EQ(chrome.status_width, 40.0f);
    EXPECT_TRUE(chrome.set_status(StatusLine{"Signed out", "globe", 1}));  // only the byte differs
    EXPECT_LT(chrome.status_width, 0.0f);

    chrome.initials_width = 10.0f;
    chrome.set_identity("u1", "A");
    EXPECT_LT(chrome.initials_width, 0.0f);
    chrome.initials_width = 10.0f;
    chrome.set_identity("u1", "A");  // no change test: every call invalidates
    EXPECT_LT(chrome.initials_width, 0.0f);

    EXPECT_TRUE(chrome.set_visit(VisitInfo{"u2", "Bo", 1}));
    chrome.back_button.shown = true;
    EXPECT_FALSE(chrome.set_visit(VisitInfo{"u2", "Bo", 1}));
    EXPECT_TRUE(chrome.set_visit(VisitInfo{"u2", "Bo", 2}));
    EXPECT_FALSE(chrome.back_button.shown);

}

TEST(ChromePaint, AvatarWithoutAPhotoAsksForOne) {
    ChromeFixture f;
    Chrome chrome;
    chrome.set_identity("u1", "River Stone");
    PaintedLayer base, overlay;
    // Both layers are new: the overlay publishes its empty list at the window's size.
    EXPECT_EQ(chrome.paint(f.view, base, overlay, ui_paint::testing_fonts::fonts(), 1.0f), 2u);
    EXPECT_EQ(chrome.avatar_slot.state, 0);
    const auto requests = chrome.take_content_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (std::pair<std::uint64_t, std::uint32_t>{user_avatar_hash("u1"), 40u}));
    EXPECT_TRUE(chrome.take_content_requests().empty());  // taken once
    chrome.avatar_photos.emplace(user_avatar_hash("u1"), 40);
    chrome.paint(f.view, base, overlay, ui_paint::testing_fonts::fonts(), 1.0f);
    // The slot names the photo and the square the renderer draws it into, over the tint.
    EXPECT_EQ(chrome.avatar_slot.state, 1);
    EXPECT_EQ(chrome.avatar_slot.hash, user_avatar_hash("u1"));
    EXPECT_FLOAT_EQ(chrome.avatar_slot.square.width, 40.0f);
    // Painting the same again publishes nothing new.
    EXPECT_EQ(chrome.paint(f.view, base, overlay, ui_paint::testing_fonts::fonts(), 1.0f), 0u);
    // No rail: no avatar.
    f.metrics.rail_width = 0.0f;
    chrome.paint(f.view, base, overlay, ui_paint::testing_fonts::fonts(), 1.0f);
    EXPECT_EQ(chrome.avatar_slot.state, 2);
}

Footer test_footer() {
    return Footer({FooterItem{.label = "Cylinder", .icon = "rows", .grouped = true, .group = 1},
                      FooterItem{.label = "Grid", .icon = "grid-four", .grouped = true, .group = 1},
                      FooterItem{.label = "Labels", .icon = ""}});
}

TEST(ChromeFooter, ClickNeedsPressAndReleaseOnOneEnabledItem) {
    Footer footer = test_footer();
    const Rect band{0, 852, 1600, 48};
    const std::vector<Rect> rects = footer.item_rects(band);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_FLOAT_EQ(rects[1].x - (rects[0].x + rects[0].width), 2.0f);  // joined in the group
    EXPECT_FLOAT_EQ(rects[2].x - (rects[1].x + rects[1].width), 8.0f);
    EXPECT_FLOAT_EQ(rects[2].width, 24.0f);  // a text item: padding twice, its label unmeasured
    ASSERT_TRUE(footer.press(band, rects[1].x + 1, rects[1].y + 1));
    auto [clicked, index] = footer.release(band, rects[0].x + 1, rects[0].y + 1);  // off Grid, on Cylinder
    EXPECT_FALSE(clicked);
    EXPECT_EQ(index, 1u);
    footer.press(band, rects[0].x + 1, rects[0].y + 1);
    std::tie(clicked, index) = footer.release(band, rects[0].x + 2, rects[0].y + 2);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(index, 0u);
    // Two grouped items with different ids keep the plain gap.
    footer.items[1].group = 2;
    const std::vector<Rect> apart = footer.item_rects(band);
    EXPECT_FLOAT_EQ(apart[1].x - (apart[0].x + apart[0].width), 8.0f);
}

TEST(ChromeFooter, TooltipFollowsTheHoveredIconItem) {
    Footer footer = test_footer();
    const Rect band{0, 852, 1600, 48};
    const Rect first = footer.item_rects(band)[0];
    EXPECT_TRUE(footer.hover(band, first.x + 1, first.y + 1));
    EXPECT_EQ(footer.tooltip_state, Footer::kCounting);
    EXPECT_FALSE(footer.tick(0.4f));
    EXPECT_TRUE(footer.tick(0.1f));
    EXPECT_EQ(footer.tooltip, "Cylinder");
    // Disabling the hovered item drops its hover and its tooltip at once.
    footer.set_enabled(0, false);
    EXPECT_FALSE(footer.items[0].hovered);
    EXPECT_EQ(footer.tooltip_state, Footer::kNone);
    EXPECT_FALSE(footer.hit(band, first.x + 1, first.y + 1).enabled);
}

TEST(ChromeFooter, PaintsNothingAtOrBelowOnePercent) {
    Footer footer = test_footer();
    Chrome chrome;  // its colours and icons
    ui_paint::Painter shapes;
    ui_paint::TextPainter texts;
    const Rect band{0, 852, 1600, 48};
    struct NoIcons final : ui_paint::IconSource {
        ui_paint::IconMeshView icon_mesh(std::string_view) const override { return {}; }
    } icons;
    footer.paint(shapes, texts, icons, band, chrome.colours(), 0.01f);
    EXPECT_TRUE(shapes.vertices.empty());
    footer.paint(shapes, texts, icons, band, chrome.colours(), 0.011f);
    EXPECT_FALSE(shapes.vertices.empty());
    EXPECT_EQ(texts.items.size(), 1u);  // the text item's label
}

}  // namespace
}  // namespace velmar::dashboard_view
