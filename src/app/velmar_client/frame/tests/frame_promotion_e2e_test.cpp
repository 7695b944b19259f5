// A data-view card published as a feed on the mock arm and then following the subscription it
// was published as: the card computes its own view over the offline data service, its Publish
// seeds the Studio's New Subscription form, the offline wire feed creates the subscription, the
// wire outcome step re-points the card, and the card then shows the feed's fires.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/velmar_client/frame/promotion_tabs.hpp"
#include "app/velmar_client/frame/idle_wire_ports.hpp"
#include "app/velmar_client/slots/wire_feed_host.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_client {
namespace {

using dataview::FeedAddress;
using testing_dvtab::ListedDashboard;

// The App around the wire step on the mock arm: one dashboard window showing dashboard 7, the
// Studio's form as the user fills it (the first demo channel, the seed's name as the topic), and
// the offline wire feed answering it.
struct MockArmApp final : IdleWirePorts {
    static constexpr std::uint64_t kDashboard = 7;

    explicit MockArmApp(ListedDashboard& shown) : dashboard(shown) {}

    ListedDashboard& dashboard;
    velmar_wire::WireMock wire;
    std::vector<PublishPick> picks;
    std::map<std::uint64_t, FeedAddress> asked;  // the form's request number -> its address
    std::vector<FeedAddress> created;
    std::vector<std::string> lines;
    std::int64_t now = 1'700'000'000'000;

    void studio_creates(const SubscriptionSeed& seed) {
        const std::string channel = velmar_wire::WireMock::seed_channels().front().first;
        const std::uint64_t request =
            wire.create_subscription(feed_service::NewSubscription{channel, seed.name, seed.spec, std::nullopt, false});
        asked.emplace(request, FeedAddress::make(channel, seed.name));
    }
    // The wire feed's answers as the Studio's form takes them.
    void land_wire_answers() {
        for (velmar_wire::FeedUpdate& update : wire.take_updates()) {
            const auto* answer = std::get_if<velmar_wire::FeedUpdate::Created>(&update.value);
            if (!answer || !answer->result) continue;
            if (auto found = asked.find(answer->request); found != asked.end()) created.push_back(found->second);
        }
    }

    std::uint64_t now_ms() override { return static_cast<std::uint64_t>(now); }
    void say(std::string_view line) override { lines.emplace_back(line); }
    std::optional<FeedAddress> take_created_subscription() override {
        if (created.empty()) return std::nullopt;
        FeedAddress oldest = created.front();
        created.erase(created.begin());
        return oldest;
    }
    bool repoint_card(std::uint64_t id, std::string_view title, const FeedAddress& address) override {
        return id == kDashboard && follow_feed_in_tab(dashboard.surface, title, address);
    }
    std::vector<PublishPick> take_publish_picks() override { return std::exchange(picks, {}); }
    std::optional<std::string> dashboard_title(std::uint64_t id) override {
        if (id == kDashboard) return std::string("Risk");
        return std::nullopt;
    }
    void queue_studio(std::vector<StudioCommand> commands) override {
        for (const StudioCommand& command : commands)
            if (const auto* seed = std::get_if<SubscriptionSeed>(&command)) studio_creates(*seed);
    }
};

TEST(PromotionOnTheMockArm, APublishedCardFollowsTheSubscriptionItWasPublishedAs) {
    ListedDashboard dashboard;
    std::unique_ptr<DvTab> owned =
        DvTab::open("t-1", std::string(DvTab::kDataViewType), testing_dvtab::positions_config(),
                    testing_dvtab::served_services(), ui_paint::testing_fonts::fonts());
    DvTab& card = *owned;
    dashboard.add_pane(testing_dvtab::tabs_of(
        std::pair{std::string("Positions"), std::unique_ptr<tabpane::Component>(std::move(owned))}));

    MockArmApp app(dashboard);
    velmar_dataview::MockService service{"20260913"};
    dataview_feed::DataViewHub hub;
    WireMockFeedHost feed(app.wire);
    WireOutcomes outcomes;
    // One frame of the panel and the feeds, then the pump's wire step.
    const auto frame = [&] {
        hub.drain_commands(service, card.adapter());
        hub.drain_feed_commands(feed, card.adapter());
        service.pump();
        app.wire.pump(app.now);
        app.land_wire_answers();
        hub.route_replies(service);
        hub.route_feed(feed);
        card.pump_feed(hub);
        card.land_jobs();
        outcomes.run(app);
        app.now += 1'000;
    };

    for (int step = 0; step < 8 && card.adapter().has_pending(); ++step) frame();
    ASSERT_FALSE(card.fed());
    const std::optional<dataview::DataViewSpec> own = card.adapter().effective_spec();
    ASSERT_TRUE(own);
    const std::size_t own_rows = card.pane().row_count();
    ASSERT_GT(own_rows, 0u);

    // The card's Publish, as its host hands it over.
    app.picks.push_back(PublishPick{MockArmApp::kDashboard, "Positions", *own, "t-1"});
    for (int step = 0; step < 12 && !(card.fed() && card.pane().row_count() > 0 && !card.adapter().has_pending()); ++step)
        frame();

    const FeedAddress expected = FeedAddress::make(velmar_wire::WireMock::seed_channels().front().first,
                                                   own->name.empty() ? "Positions" : own->name);
    ASSERT_TRUE(card.fed()) << (app.lines.empty() ? "" : app.lines.back());
    EXPECT_EQ(card.feed_card_info().address, expected);
    EXPECT_FALSE(card.feed_card_info().problem) << *card.feed_card_info().problem;
    EXPECT_TRUE(card.feed_card_info().feed_spec) << "a fire landed and carried its specification";
    EXPECT_FALSE(card.adapter().has_pending());
    EXPECT_GT(card.pane().row_count(), 0u) << "the card shows the feed's fire";
    EXPECT_EQ(app.lines, (std::vector<std::string>{
                             "[wire] publish as feed: 'Positions' on Risk -> the Wire section's New Subscription, seeded",
                             fmt::format("[wire] promotion: 'Positions' now follows {} · {} -- the subscription it "
                                         "published",
                                         expected.channel, expected.topic)}));
    EXPECT_FALSE(outcomes.pending());
}

}  // namespace
}  // namespace velmar::velmar_client
