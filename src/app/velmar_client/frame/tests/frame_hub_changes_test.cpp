// The hub's "Show changes" row action in the App: the live session's two latest publications of a
// feed (offline, the wire feed's last two fires) reach the "Event" window, which compares them and
// shows itself; without a window or without two publications the ask ends with its line.
#include <gtest/gtest.h>

#include "app/velmar_client/studio/hub_feeds.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/frame/hub_rows.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/tests/inspect_fixtures.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"
#include "hub/hub/feed_index.hpp"
#include "hub/hub/session.hpp"
#include "hub/hub_slot/shell.hpp"
#include "net/event_store/event_store.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace velmar::velmar_client::inspect_fixtures;

namespace {

// Follows a comparison of two publications from its source to the window that shows it.
// Publications come either as hub events with matching stored runs or as fires of the offline
// feed; the tests ask through AppWirePorts directly or by a row pick run through HubRowActions.
// The fixture's App is the state they share: a successful ask leaves a landed view in the hub
// shell, and step_satellite_windows has to run after that before the window holds the comparison
// and is shown.
std::shared_ptr<const hub::TranscriptEvent> hub_changes_publication(std::string id, std::int64_t time,
                                                                    std::string content) {
    auto event = std::make_shared<hub::TranscriptEvent>();
    event->id = std::move(id);
    event->time = time;
    event->channel = "ch-7";
    event->kind = static_cast<std::uint8_t>(hub::TranscriptEventKind::kScheduled);
    event->complete = true;
    event->tool = "seamRequestData";
    event->request = json::Object{{"topic", json::Value("pnl")}};
    event->content = std::move(content);
    return event;
}

// The App with its root window, a mock hub and a hidden "Event" window.
struct HubChangesFixture : window_fakes::WindowsFixture {
    // The hub is made first because the window content is built on a reference to it. The raw
    // pointer is taken before the content moves into tool_panes, which owns it from then on.
    HubChangesFixture() {
        app.hub = std::make_unique<hub_slot::HubSlot>(hub_slot::HubSlot::new_mock());
        auto content = std::make_unique<InspectorWindow>(*app.hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
        event = content.get();
        app.tool_panes[kEventSlot] = std::move(content);
        SatelliteSlot record;
        auto window = std::make_shared<window_fakes::FakeWindow>(100 + kEventSlot);
        window->size = {640, 480};
        record.window = window;
        record.window_id = 100 + kEventSlot;
        app.satellites[kEventSlot] = std::move(record);
    }
    // Borrowed from app.tool_panes; it stays valid when a test resets only the satellite record.
    InspectorWindow* event = nullptr;
};

}  // namespace

TEST(HubShowChanges, TheSessionsTwoLatestPublicationsMakeThePair) {
    hub::HubSession session("ann@example.org");
    session.set_channels({hub::ChannelRow{.key = "ch-7", .name = "desk-pnl"}});
    // The times lie on either side of zero, so -1500 comes before 2500 only when they are compared
    // as signed values.
    session.set_events({hub_changes_publication("e-1", -1500, "first"), hub_changes_publication("e-2", 2500, "second")});
    event_store::EventStore store;
    // Id, time and content repeat those of the session's events, so each listed publication has a
    // stored run that belongs to it.
    const auto first = stored_run("e-1", -1500, "first");
    const auto second = stored_run("e-2", 2500, "second");
    // Only the earlier run is stored for now; the later one is held back to show that half a pair
    // is not enough.
    store.apply(event_store::TranscriptPut{"ch-7", *first}, 0);
    const auto address = dataview::FeedAddress::make("ch-7", "pnl");
    EXPECT_FALSE(session_publications(session, store, address)) << "no index adopted yet";
    ASSERT_TRUE(session.adopt_feed_index(hub::FeedIndex::build(session.events(), session.feed_index(), session.stamp())));
    // The index now lists e-1 and e-2, but only e-1 can be read from the store, so no pair is made
    // until both runs are there.
    EXPECT_FALSE(session_publications(session, store, address)) << "the store lacks the current run";
    store.apply(event_store::TranscriptPut{"ch-7", *second}, 0);

    // The hub's menu may name the channel by its key or by its name; the pair holds the runs as
    // the store received them.
    for (const char* channel : {"ch-7", "desk-pnl"}) {
        SCOPED_TRACE(channel);
        const auto pair = session_publications(session, store, dataview::FeedAddress::make(channel, "pnl"));
        ASSERT_TRUE(pair);
        EXPECT_EQ(pair->feed, "pnl");
        EXPECT_EQ(std::tie(pair->previous.label, pair->previous.time_ms), std::tuple("e-1", -1500));
        EXPECT_EQ(std::tie(pair->current.label, pair->current.time_ms), std::tuple("e-2", 2500));
        const auto* previous = std::get_if<feed_service::StoredEvent>(&pair->previous.run);
        const auto* current = std::get_if<feed_service::StoredEvent>(&pair->current.run);
        // Checks first that the variant holds a stored event and then that the event itself is not
        // null, since the comparisons below dereference twice.
        ASSERT_TRUE(previous && *previous && current && *current);
        EXPECT_EQ(**previous, *first);
        EXPECT_EQ(**current, *second);
    }
    // The channel is known but has nothing published under this topic, so the two runs of the
    // other topic must not be used for it.
    EXPECT_FALSE(session_publications(session, store, dataview::FeedAddress::make("ch-7", "volumes")));
}

TEST(HubShowChanges, ThePairReachesTheEventWindowWhichShowsItself) {
    HubChangesFixture f;
    AppWirePorts ports(f.app);
    ASSERT_TRUE(ports.root_ready());
    // An inspected event gives way to the landed comparison.
    f.app.hub->shell().set_inspector_target({hub::InspectTarget{.kind = "message", .channel = "general", .entry = 4}, "{}"});
    ports.show_changes(dataview::FeedAddress::make("desk-pnl", "pnl"),
                       desk_pair(desk_answer(120.5, 179.5), desk_answer(125.5, 179.5, true)));
    // A reference, so the checks further down see each later change to the shell without fetching
    // it again.
    const hub_slot::HubShell& shell = f.app.hub->shell();
    // Landing a comparison clears the inspector target, and setting a target clears the landed
    // view, as checked further down; the shell holds one or the other.
    EXPECT_FALSE(shell.inspector_target);
    ASSERT_TRUE(shell.landed_view);
    EXPECT_EQ(shell.landed_view->title, "Changes");
    EXPECT_EQ(shell.landed_view->caption, "desk-pnl · pnl");
    // The satellite step follows the landing; without a pool the comparison is shown at once.
    step_satellite_windows(f.app);
    // The two numbers agree once the result of the latest ask has landed, so the pane checked next
    // belongs to this comparison.
    EXPECT_EQ(f.event->landed_ask(), f.event->ask());
    ASSERT_NE(f.event->pane(), nullptr);
    EXPECT_EQ(f.event->pane()->mode(), dataview_pane::PaneMode::kTable);
    EXPECT_TRUE(f.app.satellites[kEventSlot]->shown);
    EXPECT_EQ(f.event->window_title(), "Event #0 — desk-pnl · pnl");
    EXPECT_TRUE(f.lines.empty());
    // An event inspected afterwards takes the comparison's place.
    f.app.hub->shell().set_inspector_target({hub::InspectTarget{.kind = "message", .channel = "general", .entry = 5}, "{}"});
    EXPECT_FALSE(shell.landed_view);
    step_satellite_windows(f.app);
    EXPECT_EQ(f.event->window_title(), "Event #5 — general");

    // Without the window the comparison lands unseen, with its line.
    f.app.satellites[kEventSlot].reset();
    ports.show_changes(dataview::FeedAddress::make("desk-pnl", "pnl"), desk_pair(desk_answer(1, 2), desk_answer(3, 2)));
    EXPECT_EQ(f.lines, std::vector<std::string>{"[hub] Show changes asked; no inspector window this session"});
}

TEST(HubShowChanges, ARowPickWithoutTwoPublicationsEndsWithItsLine) {
    HubChangesFixture f;
    // The pick is three fields split by the 0x1f character: command, channel and topic. The
    // literals are broken up because a hex escape takes in every hex digit that follows, so
    // "\x1fdesk" would swallow the d and the e.
    f.app.hub->shell().row_picks = {"changes\x1f" "desk-pnl\x1f" "pnl"};
    AppWirePorts ports(f.app);
    HubRowActions actions;
    actions.run(ports);
    // The pick is used up rather than kept for another try, and the ask number still at zero shows
    // that the window was never asked.
    EXPECT_TRUE(actions.queued().empty());
    EXPECT_EQ(f.event->ask(), 0u);
    ASSERT_FALSE(f.lines.empty());
    EXPECT_EQ(f.lines.back(), "[hub] Show changes: desk-pnl · pnl needs two loaded publications");
}

TEST(HubShowChanges, OfflineTheWireSlotsLastTwoFiresReachTheEventWindow) {
    HubChangesFixture f;
    f.app.wire = mock_wire_slot(nullptr);
    // Borrowed from the slot, so the fires published through it are the ones the App's ports read
    // later.
    velmar_wire::WireMock* feed = slot_offline_feed(*f.app.wire);
    ASSERT_NE(feed, nullptr);
    constexpr std::string_view kPositions = "11111111-0000-0000-0000-000000000001";
    const auto address = dataview::FeedAddress::make("ZRM POS Monitor", "positions");
    // Each pick replaces the shell's list and runs on new ports and new actions, so nothing queued
    // by an earlier pick can affect the next.
    const auto pick = [&] {
        f.app.hub->shell().row_picks = {"changes\x1f" "ZRM POS Monitor\x1f" "positions"};
        AppWirePorts ports(f.app);
        HubRowActions actions;
        actions.run(ports);
    };

    // One fire is not a comparison yet.
    feed->publish_now(kPositions);
    pick();
    EXPECT_EQ(f.event->ask(), 0u);
    ASSERT_FALSE(f.lines.empty());
    EXPECT_EQ(f.lines.back(), "[hub] Show changes: ZRM POS Monitor · positions needs two loaded publications");

    // The second fire moves the exposure; the pair carries both answers decoded, no payload text.
    feed->publish_now(kPositions);
    AppWirePorts ports(f.app);
    // Taken straight from the ports, without the row action, so the pair itself can be examined
    // before the same ask goes through the menu route.
    const std::optional<PublicationPair> pair = ports.feed_changes(address);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->feed, "positions");
    // Offline runs arrive as the feed's own fires, where the session route above yields stored
    // events; code that reads a pair has to handle both alternatives.
    EXPECT_TRUE(std::holds_alternative<feed_service::FeedFire>(pair->previous.run) &&
                std::holds_alternative<feed_service::FeedFire>(pair->current.run));
    EXPECT_NE(pair->previous.label, pair->current.label);
    const InspectResult compared = compute_changes(1, *pair, false);
    ASSERT_TRUE(compared.payload && compared.payload->payload);
    const std::string& summary = *compared.payload->payload;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(summary.rfind("Changes · positions\n", 0), 0u) << summary;
    // The leading space makes this match a count of exactly zero; without it, "10 changed row
    // paths" would match as well.
    EXPECT_EQ(summary.find(" 0 changed row paths"), std::string::npos) << summary;

    // The first pick left its line here, so the list is emptied to make the next check speak for
    // the second pick alone.
    f.lines.clear();
    pick();
    // The streamed front() is evaluated only when the expectation fails, so it is not called on an
    // empty list.
    EXPECT_TRUE(f.lines.empty()) << f.lines.front();
    ASSERT_TRUE(f.app.hub->shell().landed_view);
    EXPECT_EQ(f.app.hub->shell().landed_view->caption, "ZRM POS Monitor · positions");
    step_satellite_windows(f.app);
    EXPECT_EQ(f.event->landed_ask(), f.event->ask());
    ASSERT_NE(f.event->pane(), nullptr);
    EXPECT_TRUE(f.app.satellites[kEventSlot]->shown);

    // A live hub whose session is not open yet still compares the offline feed's fires.
    f.app.hub->shell().live = true;
    // The view from the previous pick is removed, so the one found at the end can only come from
    // this pick.
    f.app.hub->shell().landed_view.reset();
    f.lines.clear();
    pick();
    EXPECT_TRUE(f.lines.empty()) << f.lines.front();
    EXPECT_TRUE(f.app.hub->shell().landed_view);
}

TEST(HubShowChanges, TheFeedMenuAndShowChangesCountTheSameFiresAsTheStudio) {
    HubChangesFixture f;
    f.app.wire = mock_wire_slot(nullptr);
    // The deck gets the wire slot through a callable that returns the App's own pointer, so the
    // Studio and the ports work on one slot instead of a copy each.
    MainDeck built = build_main_deck([] { return ui_paint::Theme::light_palette(); }, *f.app.hub,
                                     std::make_shared<test_support::SquareIcons>(), std::nullopt, {},
                                     StudioServices{.wire = [&f] { return f.app.wire.get(); }});
    built.studio->layout(1200, 800, HeaderMetrics{{48, 0, 16, 22, 0}}, ui_paint::testing_fonts::fonts());
    // Compares addresses, not contents: the counts below agree for the right reason only if both
    // sides read the same object.
    ASSERT_EQ(&built.studio->studio().wire().slot(), f.app.wire.get()) << "the Studio shows the App's wire slot";

    velmar_wire::WireMock& feed = *slot_offline_feed(*f.app.wire);
    const auto address = dataview::FeedAddress::make("ZRM POS Monitor", "positions");
    // Two fires are the fewest that make a pair, and the menu must report the same number for the
    // topic.
    for (int fire = 0; fire < 2; ++fire) feed.publish_now("11111111-0000-0000-0000-000000000001");
    const hub_slot::FeedMenuInputs menu = studio_feed_lookup(*built.studio)(address.channel);
    ASSERT_EQ(menu.seeded.size(), 1u);
    EXPECT_EQ(menu.seeded.front(), (std::pair<std::string, std::size_t>{"positions", 2}));

    AppWirePorts ports(f.app);
    // The feed's own snapshot is the reference, with the earlier fire first and the later one
    // second; the ports' pair must keep that order.
    const auto expected = feed.snapshot(address);
    ASSERT_TRUE(expected);
    const std::optional<PublicationPair> pair = ports.feed_changes(address);
    ASSERT_TRUE(pair);
    const auto* previous = std::get_if<feed_service::FeedFire>(&pair->previous.run);
    const auto* current = std::get_if<feed_service::FeedFire>(&pair->current.run);
    ASSERT_TRUE(previous && current);
    // The shapes are compared one by one, so a pair with previous and current swapped fails
    // whenever the two fires differ.
    EXPECT_EQ(previous->shape, expected->first.shape);
    EXPECT_EQ(current->shape, expected->second.shape);
}
