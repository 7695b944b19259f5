// The tab and its pane on one clock: typing into the filter row keeps its field against a hover
// that comes within the typing window, whichever clock the host has; the refresh pulse's levels
// are timed wakes rather than an animation the dock draws every turn, and none under reduced
// motion; and Refresh on a card that follows a feed asks the data service again.
#include <gtest/gtest.h>

#include <chrono>

#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "dataview/dataview_feed/feed_adapter.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

namespace {

constexpr tabpane::Rect kArea{40.0f, 30.0f, 700.0f, 520.0f};

void paint(DvTab& tab) {
    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, kArea, ui_paint::testing_fonts::fonts());
}

bool type(DvTab& tab, std::string_view text) {
    return tab.key(tabpane::KeyEvent{0, std::string(text), 0}, ui_paint::testing_fonts::fonts());
}

// The centre of the filter row's field `index` in the window's coordinates.
tabpane::Point field_centre(const DvTab& tab, std::size_t index) {
    const dataview_pane::DataViewPane& pane = tab.pane();
    const auto& rect = pane.filter_strip().fields().at(index).field->rect;
    const ui_paint::Rect body = pane.table_rect();
    return {kArea.x + body.x + (rect.x + rect.width / 2.0f) * pane.zoom(),
            kArea.y + body.y + (rect.y + rect.height / 2.0f) * pane.zoom()};
}

TEST(DvTabPaneTime, TypingKeepsItsFieldAgainstAHoverWithinTheTypingWindow) {
    struct Case {
        const char* name;
        bool host_clock;
    };
    for (const Case& c : {Case{"the App's clock", true}, Case{"the pane's own clock", false}}) {
        SCOPED_TRACE(c.name);
        DvTabServices services = testing_dvtab::served_services();
        if (!c.host_clock) services.clock_ms = {};
        testing_dvtab::ServedTab served(testing_dvtab::positions_config(), "t-1", std::move(services));
        served.serve();
        DvTab& tab = *served.tab;
        paint(tab);

        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(type(tab, "e"));
        for (int frame = 0; frame < 20; ++frame) {
            tab.tick(1.0 / 60.0);
            paint(tab);
        }
        ASSERT_GE(tab.pane().filter_strip().fields().size(), 2u);
        tab.hover_move(field_centre(tab, 1));
        ASSERT_TRUE(type(tab, "e"));
        // Without a host clock the pane's is the real one: a machine too slow for the window
        // cannot tell this apart.
        if (!c.host_clock && std::chrono::steady_clock::now() - started > std::chrono::milliseconds(250))
            GTEST_SKIP() << "the typing window passed before the second key";
        EXPECT_EQ(tab.pane().filter().text, "ee") << "the hover did not take the typing from the first field";
        EXPECT_TRUE(tab.pane().filter().columns.empty());
    }
}

TEST(DvTabPaneTime, TheRefreshPulseIsATimedWakeNotAnAnimation) {
    testing_dvtab::ServedTab served(testing_dvtab::positions_config());
    DvTab& tab = *served.tab;
    for (int frame = 0; frame < 60; ++frame) {  // the table's and the toolbar's first motions end
        tab.tick(1.0 / 60.0);
        paint(tab);
    }
    ASSERT_EQ(tab.pane().status_kind(), dataview_pane::StatusKind::kRequesting);
    EXPECT_FALSE(tab.is_animating());
    const std::optional<float> wake = tab.next_frame_in();
    ASSERT_TRUE(wake.has_value()) << "the pulse's next level is due";
    EXPECT_GT(*wake, 0.0f);
    EXPECT_LE(*wake, 1.6f / 16.0f + 1.0f / 60.0f + 1e-4f);

    // With reduced motion the host shows the pane passive: no pulse, so nothing is timed.
    tab.set_flag(true);
    tab.tick(1.0 / 60.0);
    EXPECT_TRUE(tab.pane().passive);
    EXPECT_FALSE(tab.next_frame_in().has_value());
    tab.set_flag(false);
    tab.tick(1.0 / 60.0);
    EXPECT_TRUE(tab.next_frame_in().has_value());

    served.serve();
    paint(tab);
    EXPECT_NE(tab.pane().status_kind(), dataview_pane::StatusKind::kRequesting);
    EXPECT_FALSE(tab.next_frame_in().has_value()) << "answered: nothing timed is left";
}

// A feed that fires once with the view it evaluated, once followed.
class FiringFeedHost final : public dataview_feed::FeedHost {
public:
    void follow(const dataview::FeedAddress& address) override { followed_ = address; }
    void unfollow(const dataview::FeedAddress&) override {}
    std::vector<dataview_feed::FeedUpdate> take_updates() override {
        std::vector<dataview_feed::FeedUpdate> updates;
        if (!followed_) return updates;
        dataview::FeedFire fire;
        fire.shape = std::make_shared<const dataview::ViewData>(dataview::ViewData{dataview::TreeAnswer{}});
        fire.event_id = "e-1";
        fire.spec = testing_dvtab::positions_view();
        updates.push_back(dataview_feed::FeedUpdate{dataview::FeedEvent::Fire{std::move(fire), *followed_}});
        followed_.reset();
        return updates;
    }

private:
    std::optional<dataview::FeedAddress> followed_;
};

TEST(DvTabPaneTime, RefreshOnAFollowedCardAsksForItsViewAgain) {
    testing_dvtab::ServedTab served(
        dataview_pane::DvtabConfig{dataview_pane::FeedSource{dataview::FeedAddress::make("markets", "sales"), {}}}
            .to_json_text());
    FiringFeedHost feed;
    DvTab& tab = *served.tab;
    served.hub.drain_feed_commands(feed, tab.adapter());
    served.hub.route_feed(feed);
    ASSERT_TRUE(tab.pump_feed(served.hub));
    ASSERT_TRUE(tab.adapter().current_spec().has_value()) << "the fire gave the card its view";
    ASSERT_FALSE(tab.adapter().has_pending());
    paint(tab);

    const tabpane::Point inside{kArea.x + 200.0f, kArea.y + 200.0f};
    tab.press(inside, DvTab::kSecondaryPress);
    tab.release();
    ASSERT_TRUE(tab.pane().actions_menu().open);
    paint(tab);
    const std::vector<ui_core::MenuItem>& items = tab.pane().actions_menu().items;
    const auto refresh = std::ranges::find(items, std::string("refresh"), &ui_core::MenuItem::id);
    ASSERT_NE(refresh, items.end());
    const ui_paint::Rect row = tab.pane().menu_entry_rect(static_cast<std::size_t>(refresh - items.begin()));
    const tabpane::Point on_row{kArea.x + row.x + row.width / 2.0f, kArea.y + row.y + row.height / 2.0f};
    tab.drag_move(on_row);
    tab.press(on_row, 0);
    tab.release();

    EXPECT_TRUE(tab.adapter().following()) << "the card still follows its feed";
    EXPECT_TRUE(tab.adapter().has_pending());
    served.serve();
    EXPECT_FALSE(tab.adapter().has_pending()) << "the service answered the card's view";
}

}  // namespace
