// The host's data exchange: every dashboard's data-view tabs are served through one hub, the
// shown dashboard's requests first; a tab that left has its lane retired once no gesture is
// under way; an in-process service that still owes a tab keeps the host busy. With a work list,
// a settled pump serves only the shown dashboard's tabs and those that noted work.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/dvtab/tab_swaps.hpp"
#include "app/velmar_client/persist/data_exchange.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/wire_feed_host.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_client {
namespace {

using DataRequestId = velmar_dataview::RequestId;

// The offline service, noting the lane of every data request in the order it arrives.
class ExchangeRecordingArm final : public velmar_dataview::DataServiceArm {
public:
    DataRequestId available_types() override { return service.available_types(); }
    DataRequestId available_fields(std::string_view type) override { return service.available_fields(type); }
    DataRequestId available_properties(std::string_view type) override { return service.available_properties(type); }
    DataRequestId available_roles(std::string_view type) override { return service.available_roles(type); }
    DataRequestId default_specs(std::string_view type, std::string_view role) override {
        return service.default_specs(type, role);
    }
    DataRequestId distinct_values(const velmar_dataview::DataSpec& spec, std::string_view field) override {
        return service.distinct_values(spec, field);
    }
    std::vector<velmar_dataview::DataViewEvent> take_events() override { return service.take_events(); }
    DataRequestId request_data(std::string_view key, const dataview::DataViewSpec& spec) override {
        asked.emplace_back(key);
        return service.request_data(key, spec);
    }
    void cancel(std::string_view key) override {
        cancelled.emplace_back(key);
        service.cancel(key);
    }
    void pump() override { service.pump(); }
    std::vector<velmar_dataview::DataReply> take_replies() override { return service.take_replies(); }

    velmar_dataview::MockService service{"20260913"};
    std::vector<std::string> asked, cancelled;
};

class DataExchangeTest : public testing::Test {
protected:
    ExchangeStep exchange(bool may_retire, std::vector<PanelId> shown = {}) {
        ExchangeWindow root;
        for (dashboard_view::Panel& panel : panels_) root.push_back(&panel);
        return exchange_.exchange(std::span(&root, 1), may_retire, shown);
    }
    // The lane a tab's requests travel in.
    std::string lane_of(std::string_view id) {
        std::string lane;
        for (dashboard_view::Panel& panel : panels_)
            visit_panel_dvtab(panels_, panel.id, id, [&](DvTab& tab) { lane = tab.adapter().request_key(); });
        return lane;
    }
    bool answered(std::string_view id) {
        bool done = false;
        for (dashboard_view::Panel& panel : panels_)
            visit_panel_dvtab(panels_, panel.id, id, [&](DvTab& tab) { done = !tab.adapter().has_pending(); });
        return done;
    }

    std::vector<dashboard_view::Panel> panels_ = testing_dvtab::position_dashboards({"t-left", "t-right"});
    ExchangeRecordingArm arm_;
    std::vector<std::string> lines_;
    DataExchange exchange_{arm_, true, [this](std::string_view line) { lines_.emplace_back(line); }};
};

TEST_F(DataExchangeTest, TheShownDashboardAsksFirstAndEveryTabIsAnswered) {
    ExchangeStep step = exchange(true, {panels_[1].id});
    EXPECT_EQ(arm_.asked, (std::vector<std::string>{lane_of("t-right"), lane_of("t-left")}));
    bool changed = step.changed;
    for (int pump = 0; pump < 12 && step.pending; ++pump) {
        step = exchange(true);
        changed |= step.changed;
    }
    EXPECT_FALSE(step.pending) << "the offline service answers within a few pumps";
    EXPECT_TRUE(changed);
    EXPECT_TRUE(answered("t-left") && answered("t-right"));
    EXPECT_TRUE(panels_[0].dirty && panels_[1].dirty);
    EXPECT_EQ(arm_.asked.size(), 2u) << "a settled exchange asks nothing more";
    EXPECT_TRUE(lines_.empty()) << lines_.front();
}

TEST_F(DataExchangeTest, ALaneIsRetiredOnceItsTabLeftAndNoGestureRuns) {
    for (int pump = 0; pump < 12; ++pump) exchange(true);
    const std::string left = lane_of("t-left");
    panels_.erase(panels_.begin());  // the left dashboard closes with its tab

    exchange(false);  // a drag may be carrying the tab: its lane stays
    EXPECT_TRUE(arm_.cancelled.empty());
    EXPECT_TRUE(lines_.empty());

    exchange(true);
    EXPECT_EQ(arm_.cancelled, std::vector<std::string>{left});
    EXPECT_EQ(lines_, std::vector<std::string>{"[persist] data view " + left + " went with its tab -- lane retired"});
    exchange(true);
    EXPECT_EQ(lines_.size(), 1u) << "retired once";
}

TEST_F(DataExchangeTest, WithAWorkListAPumpServesOnlyTheTabsThatHaveWork) {
    const auto work = std::make_shared<TabWork>();
    panels_ = testing_dvtab::position_dashboards({"t-a", "t-b", "t-c"}, work);
    exchange_.set_tab_work(work);
    ExchangeStep step = exchange(true);
    EXPECT_EQ(exchange_.served_last(), 3u) << "new tabs are served";
    for (int pump = 0; pump < 12 && step.pending; ++pump) step = exchange(true);
    ASSERT_FALSE(step.pending);
    EXPECT_TRUE(answered("t-a") && answered("t-b") && answered("t-c"));
    exchange(true);
    EXPECT_EQ(exchange_.served_last(), 0u) << "settled tabs off screen are left alone";
    exchange(true, {panels_[2].id});
    EXPECT_EQ(exchange_.served_last(), 1u) << "the shown dashboard is served every pump";

    // A tab asked again notes itself: it alone is served, and its request goes out.
    const std::size_t asked = arm_.asked.size();
    visit_panel_dvtab(panels_, panels_[1].id, "t-b", [](DvTab& tab) {
        tab.adapter().submit();
        tab.reprime();
    });
    step = exchange(true);
    EXPECT_EQ(exchange_.served_last(), 1u);
    ASSERT_EQ(arm_.asked.size(), asked + 1);
    EXPECT_EQ(arm_.asked.back(), lane_of("t-b"));
    for (int pump = 0; pump < 12 && step.pending; ++pump) step = exchange(true);
    EXPECT_TRUE(answered("t-b"));

    // A dashboard that closes takes its tab off the list, and its lane is retired.
    const std::string gone = lane_of("t-a");
    panels_.erase(panels_.begin());
    exchange(true);
    EXPECT_EQ(arm_.cancelled, std::vector<std::string>{gone});
}

// A dashboard placed on the ring while out of view holds its tabs: they ask the service nothing,
// build nothing and keep nothing busy, yet still hold the stored view a save writes. Let go, its
// tabs ask at the next pump, and the panel is marked for a new picture only once the rows landed.
TEST_F(DataExchangeTest, AHeldDashboardAsksNothingUntilLetGoAndItsPictureLandsWhole) {
    const auto work = std::make_shared<TabWork>();
    panels_ = testing_dvtab::position_dashboards({"t-held", "t-seen"}, work);
    exchange_.set_tab_work(work);
    panels_[0].held = true;
    const auto held_tab = [&] { return testing_dvtab::tab_named(panels_, "t-held"); };
    ASSERT_NE(held_tab(), nullptr);
    const tabpane::SavedHalf stored = held_tab()->config_half();

    ExchangeStep step = exchange(true);
    for (int pump = 0; pump < 12 && (step.pending || step.rows_owed); ++pump) step = exchange(true);
    EXPECT_FALSE(step.pending || step.rows_owed) << "a held tab keeps nothing waiting";
    EXPECT_EQ(arm_.asked, std::vector<std::string>{lane_of("t-seen")});
    EXPECT_EQ(held_tab()->pane().current_build(), nullptr) << "nothing built while held";
    ASSERT_TRUE(stored && held_tab()->config_half());
    EXPECT_EQ(*held_tab()->config_half(), *stored) << "a save of the held dashboard writes what the store held";
    EXPECT_EQ(*stored, testing_dvtab::positions_config());

    panels_[0].held = false;
    panels_[0].dirty = false;
    bool dirtied_before_rows = false;
    for (int pump = 0; pump < 12; ++pump) {
        step = exchange(true);
        if (panels_[0].dirty && !held_tab()->pane().current_build()) dirtied_before_rows = true;
        if (!step.pending && !step.rows_owed) break;
    }
    EXPECT_EQ(arm_.asked, (std::vector<std::string>{lane_of("t-seen"), lane_of("t-held")}));
    EXPECT_NE(held_tab()->pane().current_build(), nullptr) << "let go, the tab builds its answer";
    EXPECT_TRUE(panels_[0].dirty);
    EXPECT_FALSE(dirtied_before_rows) << "the first new picture already shows the rows";
}

// A tab that follows a feed follows it on the offline wire feed, shows its fires, and lets it go
// when the tab leaves.
TEST_F(DataExchangeTest, AFedTabFollowsOnTheOfflineFeedShowsItsFiresAndUnfollowsWhenItLeaves) {
    // The App's offline wire slot, whose feed the tabs follow through the slot.
    const std::unique_ptr<WireSlot> slot = mock_wire_slot(nullptr);
    velmar_wire::WireMock& wire = *slot_offline_feed(*slot);
    CurrentWireFeedHost feed([&slot] { return slot.get(); });
    exchange_.set_feed_host(&feed);
    const auto publishing = std::ranges::find_if(wire.entries(), [](const feed_service::FeedEntry& entry) {
        return !entry.signal && entry.spec && entry.status.healthy();
    });
    ASSERT_NE(publishing, wire.entries().end());
    visit_panel_dvtab(panels_, panels_[0].id, "t-left",
                      [&](DvTab& tab) { tab.adapter().open(publishing->address, dataview::Presentation{}); });

    std::int64_t now = 1'700'000'000'000;
    bool shown = false;
    for (int pump = 0; pump < 12 && !shown; ++pump) {
        exchange(true);
        wire.pump(now += 1'000);
        visit_panel_dvtab(panels_, panels_[0].id, "t-left", [&](DvTab& tab) {
            shown = tab.fed() && tab.feed_card_info().feed_spec && tab.pane().row_count() > 0;
        });
    }
    EXPECT_TRUE(shown) << "the fire reached the tab";
    EXPECT_TRUE(wire.next_fire()) << "the feed is followed";

    panels_.erase(panels_.begin());
    exchange(true);
    EXPECT_FALSE(wire.next_fire()) << "its last follower left";
}

}  // namespace
}  // namespace velmar::velmar_client
