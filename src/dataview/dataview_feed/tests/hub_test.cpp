/*
 * Puts a DataViewHub between adapters and scripted or offline services and checks who receives
 * which reply. A round drains an adapter's outboxes into the arm or the feed host, routes what
 * came back into an inbox per view, and delivers that inbox to its adapter. On the way out the
 * adapter's ids are exchanged for the service's, and on the way back they are restored. What the
 * hub refuses, forwards or cannot route is read from counters that add up over a test.
 */
#include <gtest/gtest.h>

#include "dataview/dataview_feed/hub.hpp"
#include "dataview/dataview_feed/tests/adapter_fixtures.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::dataview_feed {
namespace {

using namespace testing_feed;
using velmar_dataview::RequestId;

// An arm that numbers every request, records what it was asked, and answers what a test queues.
class ScriptedArm final : public velmar_dataview::DataServiceArm {
public:
    RequestId available_types() override { return asked("types"); }
    RequestId available_fields(std::string_view type) override { return asked("fields " + std::string(type)); }
    RequestId available_properties(std::string_view type) override { return asked("properties " + std::string(type)); }
    RequestId available_roles(std::string_view type) override { return asked("roles " + std::string(type)); }
    RequestId default_specs(std::string_view type, std::string_view role) override {
        return asked("defaults " + std::string(type) + " " + std::string(role));
    }
    RequestId distinct_values(const DataSpec&, std::string_view field) override {
        return asked("values " + std::string(field));
    }
    RequestId request_data(std::string_view key, const DataViewSpec&) override { return asked("data " + std::string(key)); }
    // A cancel is logged but takes no number, so it does not shift the ids the tests count on.
    void cancel(std::string_view key) override { calls.push_back("cancel " + std::string(key)); }
    void pump() override {}
    // Exchanging with an empty list hands each queued event over once; a later routing pass finds
    // nothing left from this one.
    std::vector<DataViewEvent> take_events() override { return std::exchange(events, {}); }
    std::vector<DataReply> take_replies() override { return std::exchange(replies, {}); }

    std::vector<std::string> calls;
    std::vector<DataViewEvent> events;
    std::vector<DataReply> replies;

private:
    // The log entry and the number are made together, so the first request is 101, the second 102,
    // and so on in the order of the calls.
    RequestId asked(std::string call) {
        calls.push_back(std::move(call));
        return RequestId{++last_};
    }
    // Starts well above the adapters' own ids, which begin low, so a reply delivered under the
    // service's number would not match an adapter's request by chance.
    std::uint64_t last_ = 100;
};

// Logs follows and unfollows by topic and hands out queued updates once. The log leaves out the
// rest of the address.
class RecordingFeedHost final : public FeedHost {
public:
    void follow(const FeedAddress& address) override { calls.push_back("follow " + address.topic); }
    void unfollow(const FeedAddress& address) override { calls.push_back("unfollow " + address.topic); }
    std::vector<FeedUpdate> take_updates() override { return std::exchange(updates, {}); }
    std::vector<std::string> calls;
    std::vector<FeedUpdate> updates;
};

TEST(DataViewHub, TheFirstAdapterDrainedOwnsTheKey) {
    test_support::LogCapture log;
    DataViewHub hub;
    ScriptedArm arm;
    FeedAdapter owner("Desks@1"), twin("Desks@1"), idle("Other@2");
    // Draining an adapter that has nothing queued does not register it, so it gets no consumer id
    // and claims no key. The owner below is therefore number 1.
    hub.drain_commands(arm, idle);
    EXPECT_FALSE(idle.consumer_id());

    owner.set_spec(desks_spec());
    hub.drain_commands(arm, owner);
    EXPECT_EQ(owner.consumer_id(), 1u);

    twin.set_spec(desks_spec());
    twin.handle_dialog_request(DialogRequest{DialogRequest::Types{}});
    hub.drain_commands(arm, twin);
    // Both of the twin's commands are refused, the Submit and the Types request. They are still
    // removed from its outbox, so they are not tried again on the next drain, and the arm hears
    // nothing of them.
    EXPECT_EQ(hub.refused(), 2u);
    EXPECT_TRUE(twin.data_outbox().empty());
    EXPECT_EQ(arm.calls, std::vector<std::string>{"data Desks@1"});
    EXPECT_TRUE(log.contains("dataview hub: view Desks@1 is another adapter's -- 2 request(s) refused"));
    // The refused view hears of it instead of waiting forever.
    EXPECT_EQ(twin.errors(), std::vector<std::string>{"the view's key Desks@1 belongs to another view"});
    EXPECT_FALSE(twin.has_pending());

    RecordingFeedHost feed;
    twin.open(desk_feed(), {});
    // Ownership of the key is checked for feed commands too, and the refused Follow does not reach
    // the host.
    hub.drain_feed_commands(feed, twin);
    EXPECT_TRUE(log.contains("dataview hub: view Desks@1 is another adapter's -- 1 feed request(s) refused"));
    EXPECT_TRUE(feed.calls.empty());
}

TEST(DataViewHub, LanesKeepOnePreviousRequest) {
    DataViewHub hub;
    ScriptedArm arm;
    FeedAdapter adapter("Desks@1");
    adapter.set_spec(desks_spec());
    hub.drain_commands(arm, adapter);   // service 101, adapter 1
    adapter.submit();
    hub.drain_commands(arm, adapter);   // 102 / 2
    adapter.submit();
    hub.drain_commands(arm, adapter);   // 103 / 3

    arm.replies.push_back(tree_reply(101));  // two submits ago: forgotten
    arm.replies.push_back(tree_reply(102));  // the previous one: delivered once with its own id
    arm.replies.push_back(tree_reply(103));
    arm.replies.push_back(tree_reply(102));
    // Of the four replies, 101 and the second 102 find no entry, which makes 2 unrouted. The first
    // 102 reaches the inbox as 2 and 103 as 3; the adapter then rejects 2 and adopts 3.
    hub.route_replies(arm);
    EXPECT_EQ(hub.unrouted(), 2u);
    EXPECT_TRUE(hub.deliver(adapter));
    EXPECT_EQ(adapter.stray_count(), 1u);  // 2 is no longer the adapter's submit
    EXPECT_EQ(adapter.data_generation(), 1u);
    // The inbox was emptied by the first delivery, so there is nothing to change the adapter now.
    EXPECT_FALSE(hub.deliver(adapter));

    // A failed answer ends the lane: the next submit starts afresh.
    arm.replies.push_back(failed_reply(103, {"boom"}));
    // 103 had already answered once and its lane was still open, so the failure under it is
    // routed. The failure closes the lane, and this further answer raises the unrouted count from
    // 2 to 3.
    arm.replies.push_back(tree_reply(103));
    hub.route_replies(arm);
    EXPECT_EQ(hub.unrouted(), 3u);
    hub.deliver(adapter);
    EXPECT_EQ(adapter.errors(), std::vector<std::string>{"boom"});
}

TEST(DataViewHub, AnotherViewsLaneIsRefusedButCancelIsNotChecked) {
    test_support::LogCapture log;
    DataViewHub hub;
    ScriptedArm arm;
    FeedAdapter first("Desks@1"), second("Books@2");
    first.set_spec(desks_spec());
    hub.drain_commands(arm, first);
    // Both commands are queued by hand because they name the first view's lane under the second
    // adapter.
    second.data_outbox().push_back(DataCommand{DataCommand::Submit{"Desks@1", desks_spec()}, 7});
    second.data_outbox().push_back(DataCommand{DataCommand::Cancel{"Desks@1"}, 0});
    hub.drain_commands(arm, second);
    EXPECT_EQ(hub.refused(), 1u);
    EXPECT_TRUE(log.contains("dataview hub: lane Desks@1 belongs to another adapter -- submit refused"));
    EXPECT_EQ(arm.calls, (std::vector<std::string>{"data Desks@1", "cancel Desks@1"}));
    // Three commands were drained but two reached the arm, so this count takes in the refused
    // Submit as well.
    EXPECT_EQ(hub.forwarded(), 3u);

    // The Cancel ended the lane although it came from the other adapter, so the answer to the
    // first view's submit has nowhere to go.
    arm.replies.push_back(tree_reply(101));
    hub.route_replies(arm);
    EXPECT_EQ(hub.unrouted(), 1u);
}

TEST(DataViewHub, CatalogueEventsReturnWithTheAdaptersIds) {
    DataViewHub hub;
    ScriptedArm arm;
    FeedAdapter adapter("Desks@1"), other("Books@2");
    adapter.handle_dialog_request(DialogRequest{DialogRequest::Roles{"Position"}});
    other.handle_dialog_request(DialogRequest{DialogRequest::Roles{"Trade"}});
    hub.drain_commands(arm, adapter);  // 101
    hub.drain_commands(arm, other);    // 102
    // The answers come back in the reverse order of the requests, so the id has to decide which
    // view receives them.
    arm.events.push_back(DataViewEvent{DataViewEvent::Roles{"Trade", {}}, RequestId{102}});
    arm.events.push_back(DataViewEvent{DataViewEvent::Roles{"Position", {}}, RequestId{101}});
    // A catalogue request is answered once. Its entry is gone after the first event, so this
    // repeat is unrouted, unlike a data lane, which stays open for updates.
    arm.events.push_back(DataViewEvent{DataViewEvent::Roles{"Position", {}}, RequestId{101}});
    hub.route_replies(arm);
    EXPECT_EQ(hub.unrouted(), 1u);
    EXPECT_TRUE(hub.deliver(adapter));
    EXPECT_TRUE(hub.deliver(other));
    EXPECT_EQ(adapter.take_dialog_replies().size(), 1u);
    EXPECT_EQ(other.take_dialog_replies().size(), 1u);
    // No strays means each adapter recognised the id it was given, so the service's numbers were
    // turned back into its own.
    EXPECT_EQ(adapter.stray_count() + other.stray_count(), 0u);
}

TEST(DataViewHub, FollowsAreSharedAndReleased) {
    DataViewHub hub;
    RecordingFeedHost feed;
    FeedAdapter card("Card@1"), again("Card@2");
    card.feed_outbox().push_back({FeedCommand::Kind::kFollow, desk_feed()});
    card.feed_outbox().push_back({FeedCommand::Kind::kFollow, desk_feed()});
    hub.drain_feed_commands(feed, card);
    again.open(desk_feed(), {});
    hub.drain_feed_commands(feed, again);
    // Repeated follows are passed on to the host, both from the same view and from another one;
    // the hub does not merge them.
    EXPECT_EQ(feed.calls, (std::vector<std::string>{"follow desks", "follow desks", "follow desks"}));

    feed.updates.push_back(fire_update(desk_feed(), "e1", desks_spec()));
    feed.updates.push_back(fire_update(FeedAddress::make("risk", "nobody"), "e2", desks_spec()));
    hub.route_feed(feed);
    // The one fire for desks goes to both following views. The update for a topic without
    // followers is what gets counted here.
    EXPECT_EQ(hub.unrouted(), 1u);
    EXPECT_FALSE(hub.deliver(card));  // it never opened the feed itself: stray
    EXPECT_TRUE(hub.deliver(again));
    EXPECT_EQ(again.note(), "feed event #1 landed (epoch held)");

    card.feed_outbox().push_back({FeedCommand::Kind::kUnfollow, desk_feed()});
    // One Unfollow releases this view although it had queued two Follows, so follows are
    // remembered per view and not counted. Otherwise the feed would stay held after the other view
    // leaves below.
    hub.drain_feed_commands(feed, card);
    EXPECT_EQ(feed.calls.size(), 3u);  // another view still follows
    again.leave_feed();
    hub.drain_feed_commands(feed, again);
    EXPECT_EQ(feed.calls.back(), "unfollow desks");
}

TEST(DataViewHub, RetiringAViewCancelsItsLanesAndQueuesUnfollows) {
    DataViewHub hub;
    ScriptedArm arm;
    RecordingFeedHost feed;
    FeedAdapter view("Desks@1");
    view.set_spec(desks_spec());
    view.handle_dialog_request(DialogRequest{DialogRequest::Types{}});
    // The preview runs in a lane of its own, named after the view with #preview added, so it
    // survives the Cancel that opening the feed causes for the main lane.
    view.handle_dialog_request(DialogRequest{DialogRequest::PreviewData{desks_spec("Preview")}});
    hub.drain_commands(arm, view);  // data 101, types 102, preview 103
    view.open(desk_feed(), {});
    hub.drain_commands(arm, view);  // the submit had left: cancelled by the adapter itself
    hub.drain_feed_commands(feed, view);
    // Clears the log so that the later check sees just what retiring the view itself sends.
    arm.calls.clear();

    arm.replies.push_back(tree_reply(103));
    hub.route_replies(arm);  // an undelivered inbox goes with the view
    hub.retire_view(arm, "Desks@1");
    // The main lane was already cancelled when the feed opened, so the preview lane is the one
    // left. It is cancelled even though it has been answered, since an answered lane stays open.
    EXPECT_EQ(arm.calls, std::vector<std::string>{"cancel Desks@1#preview"});
    // retire_view is given the arm but no feed host, so the Unfollow waits until flush_unfollows
    // supplies one.
    EXPECT_EQ(feed.calls, std::vector<std::string>{"follow desks"});
    hub.flush_unfollows(feed);
    EXPECT_EQ(feed.calls.back(), "unfollow desks");

    arm.events.push_back(DataViewEvent{DataViewEvent::Types{}, RequestId{102}});
    hub.route_replies(arm);
    // The Types request was still open when the view retired. It has no lane to cancel, so its
    // late answer is dropped on arrival and counted.
    EXPECT_EQ(hub.unrouted(), 1u);
    // The preview answer routed before the retirement is gone too, so the old adapter has nothing
    // to receive.
    EXPECT_FALSE(hub.deliver(view));

    FeedAdapter successor("Desks@1");  // the key is free again
    successor.set_spec(desks_spec());
    hub.drain_commands(arm, successor);
    // The key can be reused but the consumer id is not: the successor gets 2, which keeps it
    // distinct from the retired view.
    EXPECT_EQ(successor.consumer_id(), 2u);
}

// The wire feed's offline mock as the hub's feed side.
class WireMockFeed final : public FeedHost {
public:
    void follow(const FeedAddress& address) override { mock.follow(address); }
    void unfollow(const FeedAddress& address) override { mock.unfollow(address); }
    std::vector<FeedUpdate> take_updates() override {
        // Time moves by 10 each time the hub asks for updates, starting at 10, so the mock does
        // not depend on the real clock.
        mock.pump(now_ms += 10);
        return mock.take_fires();
    }
    velmar_wire::WireMock mock;
    std::int64_t now_ms = 0;
};

TEST(DataViewHub, ServesViewsFromTheOfflineServiceAndFeed) {
    DataViewHub hub;
    velmar_dataview::MockService arm("20260913");
    WireMockFeed feed;
    FeedAdapter own("Own@1"), card("Card@2");

    own.handle_dialog_request(DialogRequest{DialogRequest::Types{}});
    // Kept in a local variable because published and entry refer into it for the rest of the test.
    const auto feeds = velmar_wire::WireMock::seed_feeds();
    // The chosen feed must have a specification, since the test dereferences it for the
    // own-request view; feeds with a signal are passed over.
    const auto published = std::find_if(feeds.begin(), feeds.end(), [](const auto& feed) { return feed.spec && !feed.signal; });
    ASSERT_NE(published, feeds.end());
    const auto& entry = *published;
    own.set_spec(*entry.spec);
    card.open(entry.address, {});

    // The limit of five rounds makes a view that never settles fail the checks below instead of
    // hanging the test.
    for (int step = 0; step < 5 && (own.has_pending() || card.has_pending()); ++step) {
        // Both outboxes of both views are drained before the arm is pumped and the feed is asked,
        // so requests can be answered within the same round.
        for (FeedAdapter* view : {&own, &card}) {
            hub.drain_commands(arm, *view);
            hub.drain_feed_commands(feed, *view);
        }
        arm.pump();
        hub.route_replies(arm);
        hub.route_feed(feed);
        for (FeedAdapter* view : {&own, &card}) hub.deliver(*view);
    }
    EXPECT_FALSE(own.has_pending());
    // The first error is added to the failure message, with a check for an empty list because the
    // view may lack data without having an error.
    EXPECT_TRUE(own.answer_data()) << (own.errors().empty() ? "" : own.errors()[0]);
    EXPECT_EQ(own.answer_spec()->name, entry.spec->name);
    EXPECT_TRUE(own.discovery_note().starts_with("discovery: "));
    EXPECT_EQ(own.take_dialog_replies().size(), 1u);
    EXPECT_TRUE(card.published().live);
    EXPECT_EQ(card.note(), "feed event #1 landed (epoch held)");
    EXPECT_EQ(hub.unrouted(), 0u);
}

}  // namespace
}  // namespace velmar::dataview_feed
