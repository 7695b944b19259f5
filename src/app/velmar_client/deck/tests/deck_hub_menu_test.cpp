// The Hub page's pointer: a double click (a second press close in time and place) opens the rail
// channel's menu headed by its feeds' entries, in the order the App carries them out; the resize
// cursor over the dividers; the composer's drafts across rail clicks; the look's text size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/velmar_client/deck/pages.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/event_loop.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

struct HubPageMenu : testing::Test {
    HubHost page{[] { return ui_paint::Theme::light_palette(); }, hub_slot::HubSlot::new_mock()};
    double now_ms = 1000.0;
    std::vector<std::string> asked;

    HubPageMenu() {
        page.set_clock([this] { return now_ms; });
        page.layout(900, 560, HeaderMetrics{{48, 0, 16, 22, 0}}, fonts());
        test_support::RecordingSink sink;
        page.paint(sink, {0, 0, 900, 560}, 1.0f, fonts());
    }
    // The first rail row whose channel has a menu (the user may administer it).
    ui_paint::Point menu_row() {
        hub_pane::HubPane& pane = page.core().pane();
        for (float y = 0; y < 560; y += 4)
            if (const auto row = pane.rail_row_at({60, y}); row && row->menu_flag) return {60, y};
        ADD_FAILURE() << "no administrable channel on the rail";
        return {};
    }
    void lookup_feeds() {
        page.set_feed_lookup([this](std::string_view channel) {
            asked.emplace_back(channel);
            hub_slot::FeedMenuInputs inputs;
            inputs.views = {{"v-7", "Prices"}};
            inputs.publishing = {{std::string(channel), "Quotes"}};
            inputs.seeded = {{"Quotes", 1}, {"Alpha", 2}};
            return inputs;
        });
    }
    void click(ui_paint::Point at, double at_ms) {
        now_ms = at_ms;
        page.press(at, fonts());
        page.release(at, fonts());
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        if (!page.pane().dialogs().menu_open()) return out;
        for (const ui_core::MenuItem& item : page.pane().dialogs().menu().items)
            out.push_back(item.label + (item.enabled ? "" : " [off]"));
        return out;
    }
};

TEST_F(HubPageMenu, ADoubleClickOnAChannelListsItsFeedsBeforeTheChannelItems) {
    lookup_feeds();
    const ui_paint::Point row = menu_row();
    click(row, 1000);
    EXPECT_TRUE(labels().empty());
    click({row.x + 2, row.y + 1}, 1300);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Publish signal · Prices", "Show on dashboard · Quotes",
                                                  "Show changes · Alpha",
                                                  "Show changes · Quotes — two events needed [off]",
                                                  "Who has access…", "Delete Channel"}));
    const auto& items = page.pane().dialogs().menu().items;
    EXPECT_EQ(items[2].id, "extra:changes\x1f" + asked[0] + "\x1f" "Alpha");

    // A double click while the menu is open only closes it, asking nothing.
    EXPECT_TRUE(page.double_click(row));
    EXPECT_FALSE(page.pane().dialogs().menu_open());
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(HubPageMenu, PressesTooFarApartInTimeOrPlaceAreSingleClicks) {
    lookup_feeds();
    const ui_paint::Point row = menu_row();
    click(row, 1000);
    click(row, 1600);  // past half a second
    click({row.x + 10, row.y}, 1700);  // too far to the side
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(page.pane().dialogs().menu_open());
}

TEST_F(HubPageMenu, WithoutAFeedLookupTheChannelMenuHasOnlyItsOwnItems) {
    const ui_paint::Point row = menu_row();
    click(row, 1000);
    click(row, 1100);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Who has access…", "Delete Channel"}));
}

TEST_F(HubPageMenu, TheResizeCursorShowsNearADividerUnlessAMenuIsOpen) {
    const hub_pane::HubPane& pane = page.pane();
    const ui_paint::Rect divider = pane.rail_divider_rect();
    const ui_paint::Point near{divider.x + 4.0f, divider.y + divider.height / 2};
    EXPECT_EQ(page.cursor_at(near), 0);
    EXPECT_EQ(page.cursor_at({divider.x + 6.0f, near.y}), kCursorArrow);
    const ui_paint::Point row = menu_row();
    click(row, 1000);
    click(row, 1100);
    ASSERT_TRUE(pane.dialogs().menu_open());
    EXPECT_EQ(page.cursor_at(near), kCursorArrow);
}

// Text typed in one channel is kept as that channel's draft when a rail click shows another, and
// comes back with it; the other channel shows its own (empty) draft meanwhile.
TEST_F(HubPageMenu, EachChannelKeepsItsDraftAcrossRailClicks) {
    const hub_pane::HubPane& pane = page.pane();
    std::vector<std::pair<ui_paint::Point, std::uint64_t>> rows;
    for (float y = 0; y < 560 && rows.size() < 2; y += 4)
        if (const auto row = page.core().pane().rail_row_at({60, y});
            row && (rows.empty() || rows.back().second != row->channel))
            rows.emplace_back(ui_paint::Point{60, y}, row->channel);
    ASSERT_EQ(rows.size(), 2u);
    const auto frame = [&] {
        page.tick(0.016f);
        test_support::RecordingSink sink;
        page.paint(sink, {0, 0, 900, 560}, 1.0f, fonts());
        page.tick(0.016f);
    };
    const auto type = [&](std::string text) {
        page.key(platform::Event{.kind = platform::EventKind::kText, .text = std::move(text)}, fonts());
    };

    click(rows[0].first, 1000);
    frame();
    ASSERT_EQ(pane.selected(), rows[0].second);
    type("for the first");
    click(rows[1].first, 3000);
    frame();
    ASSERT_EQ(pane.selected(), rows[1].second);
    EXPECT_EQ(pane.composer_text(), "");
    type("second");
    click(rows[0].first, 5000);
    frame();
    EXPECT_EQ(pane.composer_text(), "for the first");
    click(rows[1].first, 7000);
    frame();
    EXPECT_EQ(pane.composer_text(), "second");
}

TEST(HubPageLook, TheLooksTextSizePicksTheHubsSizes) {
    std::uint64_t size = 2;
    HubHost page([] { return ui_paint::Theme::light_palette(); }, hub_slot::HubSlot::new_mock(), [&] { return size; });
    page.layout(900, 560, HeaderMetrics{{48, 0, 16, 22, 0}}, fonts());
    test_support::RecordingSink sink;
    page.paint(sink, {0, 0, 900, 560}, 1.0f, fonts());
    EXPECT_EQ(page.pane().metrics().table_style.row_height(), 38.0f);
    size = 0;
    page.paint(sink, {0, 0, 900, 560}, 1.0f, fonts());
    EXPECT_EQ(page.pane().metrics().table_style.row_height(), 28.0f);
    EXPECT_EQ(page.pane().metrics().header_height, 38.0f);
}

}  // namespace
}  // namespace velmar::velmar_client
