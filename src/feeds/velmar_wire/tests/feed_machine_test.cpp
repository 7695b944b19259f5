/*
 * Plays sessions, REST answers and the clock against a feed machine and checks what it asks for
 * and reports. A test calls the machine, runs step to move time and collect outgoing work, answers
 * a collected job, and usually steps again before looking at the results. Updates and events are
 * turned into text lines, so one comparison covers content, order and request numbers. The take
 * functions empty what they return, so each check sees what happened since the previous look.
 */
#include "feeds/velmar_wire/feed_machine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feeds/velmar_wire/tests/feed_world.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_wire {
namespace {

using namespace feed_world;

// Two topics share c1 and one sits on c2, which separates what happens per channel (subscriptions)
// from what happens per feed (history, ends).
const FeedAddress kMachinePrices = FeedAddress::make("c1", "prices");
const FeedAddress kMachineVolumes = FeedAddress::make("c1", "volumes");
const FeedAddress kMachineRates = FeedAddress::make("c2", "rates");

// The visitor has no catch-all, so a new alternative in FeedUpdate stops this from compiling until
// it gets a line of its own.
std::string update_line(const FeedUpdate& update) {
    struct Line {
        std::string operator()(const FeedUpdate::ListingFailed& failed) const {
            std::string text = "ListingFailed " + feed_service::debug_text(failed.error);
            // A failed listing can answer several refreshes; their numbers follow the error, as in
            // " #2 #4".
            for (std::uint64_t request : failed.requests) text += " #" + std::to_string(request);
            return text;
        }
        std::string operator()(const FeedUpdate::Listing& listing) const {
            std::string text = "Listing";
            for (const FeedEntry& entry : listing.entries) text += " " + entry.id;
            return text;
        }
        std::string operator()(const FeedUpdate::Done& done) const {
            return "Done #" + std::to_string(done.request) + " " +
                   (done.result ? std::string("ok") : feed_service::debug_text(done.result.error()));
        }
        std::string operator()(const FeedUpdate::Created& created) const {
            return "Created #" + std::to_string(created.request) + " " +
                   (created.result ? *created.result : feed_service::debug_text(created.result.error()));
        }
        std::string operator()(const FeedUpdate::Connection& connection) const {
            // Prints the enum's number: "Connection 1" is connected and "Connection 2" is lost.
            return "Connection " + std::to_string(static_cast<int>(connection.state));
        }
    };
    return std::visit(Line{}, update.value);
}

std::string event_line(const FeedEvent& event) {
    struct Line {
        std::string operator()(const FeedEvent::Fire& fire) const {
            return "Fire " + fire.address.topic + " " + fire.fire.event_id;
        }
        std::string operator()(const FeedEvent::Ended& ended) const {
            if (auto* failed = std::get_if<FeedEndReason::RunFailed>(&ended.reason.value))
                return "Ended " + ended.address.topic + " RunFailed " + failed->info;
            // RunFailed has returned above, so whatever is not AccessLost prints as
            // ScheduleCancelled. A further end reason would need its own branch here.
            return "Ended " + ended.address.topic +
                   (std::holds_alternative<FeedEndReason::AccessLost>(ended.reason.value) ? " AccessLost"
                                                                                            : " ScheduleCancelled");
        }
        std::string operator()(const FeedEvent::HistoryFailed& failed) const {
            return "HistoryFailed " + failed.address.topic + " " + failed.text;
        }
    };
    return std::visit(Line{}, event.value);
}

session::RestReply machine_reply(std::uint16_t status, std::string body) {
    return session::RestReply{session::RestTextReply{status, std::move(body)}};
}

// The machine with the service's I/O played by hand: what it sends is kept, REST jobs are
// answered through the inline path as if their finish step had given nothing.
struct MachineFixture : testing::Test {
    FeedMachine machine{document};
    std::int64_t now = 1'000'000;
    std::vector<std::string> sent;  // request type and correlation id of each socket frame
    std::vector<std::pair<std::uint64_t, session::RestRequest>> rest;  // submitted, not answered
    std::vector<std::string> fresh;  // method and path of the jobs submitted since the last look
    test_support::LogCapture log;

    // Time moves first, so events and timers see the same clock and correlation() can rebuild the
    // ids made in this step. Outgoing work is collected last, which picks up what both the events
    // and the timers caused.
    void step(std::vector<session::SessionEvent> events = {}, std::int64_t advance = 10) {
        now += advance;
        machine.set_now(now);
        machine.handle_session_events(std::move(events));
        machine.timer_step(now);
        for (const protocol::OutboundFrame& frame : machine.take_outbound())
            sent.push_back(frame.request_type + " " + sent_member(frame.body, "correlationId"));
        // A job goes to two places: its path to fresh, which take_paths empties, and the job
        // itself to rest, where it stays until answered or lost. Clearing the paths therefore
        // leaves the job answerable.
        for (auto& job : machine.take_rest()) {
            fresh.push_back(std::string(session::method_text(job.second.method)) + " " + job.second.path);
            rest.push_back(std::move(job));
        }
    }
    std::vector<std::string> take_sent() { return std::exchange(sent, {}); }
    std::vector<std::string> take_paths() { return std::exchange(fresh, {}); }
    // Answers the oldest unanswered job of `request` ("GET /path").
    void answer(std::string_view request, std::uint16_t status, std::string body) {
        // Jobs are matched by method and path, and the search starts at the oldest. Two identical
        // requests are thus answered in the order they were submitted.
        const auto found = std::ranges::find_if(rest, [&](const auto& job) {
            return std::string(session::method_text(job.second.method)) + " " + job.second.path == request;
        });
        // Stops before the end iterator is dereferenced. The ASSERT leaves this helper alone; the
        // test goes on.
        ASSERT_NE(found, rest.end()) << request;
        // The id is copied out because erase invalidates the iterator.
        const std::uint64_t job = found->first;
        rest.erase(found);
        machine.apply_reply_inline(job, machine_reply(status, std::move(body)));
    }
    // The oldest unanswered job of `request` went out and its answer was cut off.
    void lose(std::string_view request) {
        const auto found = std::ranges::find_if(rest, [&](const auto& job) {
            return std::string(session::method_text(job.second.method)) + " " + job.second.path == request;
        });
        ASSERT_NE(found, rest.end()) << request;
        const std::uint64_t job = found->first;
        rest.erase(found);
        // A transport failure, not an HTTP status: the server may or may not have acted on the
        // request, and this is the doubt that the lost-reply test is about.
        machine.apply_reply_inline(job, session::RestReply{session::RestFailure{"Transferred a partial file"}});
    }
    std::vector<std::string> updates() {
        std::vector<std::string> lines;
        for (const FeedUpdate& update : machine.take_updates()) lines.push_back(update_line(update));
        return lines;
    }
    std::vector<std::string> events() {
        std::vector<std::string> lines;
        for (const FeedEvent& event : machine.take_fires()) lines.push_back(event_line(event));
        return lines;
    }
    // The correlation id of a subscription sent at the last step.
    std::string correlation(std::string_view channel) const {
        // Uses the current clock, so it must be read before the next step. After the first step
        // now is 1000010, which gives "subscribe-c1-1000010".
        return "subscribe-" + std::string(channel) + "-" + std::to_string(now);
    }
    // Signs in over an empty listing and forgets what that sent.
    void sign_in() {
        // Only the listing is answered. A feed followed earlier also has its history requested
        // here, and that job stays in rest for the test to answer later.
        step({signed_in()});
        answer("GET /api/mcp/scheduled", 200, "[]");
        step();
        take_sent();
        take_paths();
        // Called for its side effect: it drops the connection and listing updates, so a test
        // starts with none.
        updates();
    }
    std::string history(std::initializer_list<std::string> events) {
        std::string body = R"({"events":[)";
        // A comma goes in unless the text still ends with the opening bracket, so an empty list
        // gives {"events":[]}.
        for (const std::string& event : events) body += (body.back() == '[' ? "" : ",") + event;
        return body + "]}";
    }
};

TEST_F(MachineFixture, FollowingSubscribesEachChannelOnceAndHangsUpAfterTheLastTopic) {
    machine.follow(kMachinePrices);
    // A repeated follow must add nothing: further down, prices has one history request, not two.
    machine.follow(kMachinePrices);
    machine.follow(kMachineVolumes);
    // Yields the channel list after a change and nothing otherwise. An empty list is a real
    // answer, "no channels left", and differs from no answer.
    EXPECT_EQ(machine.take_channels(), std::vector<std::string>{"c1"});
    EXPECT_TRUE(machine.busy());

    step({signed_in()});
    const std::string c1 = correlation("c1");
    // One subscription serves both topics of c1, while history below is fetched once per feed,
    // hence the two identical paths.
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"NewSubscriptionRequestDTO " + correlation("schedulerEvents"),
                                                     "NewSubscriptionRequestDTO " + c1}));
    EXPECT_EQ(take_paths(), (std::vector<std::string>{"GET /api/mcp/scheduled", "GET /api/channel/c1/event",
                                                      "GET /api/channel/c1/event"}));
    EXPECT_EQ(updates(), std::vector<std::string>{"Connection 1"});

    step({frame_event(subscribe_reply(c1, "sub-9"))});
    // The first history job belongs to prices, which was followed first. Answering in the other
    // order would lose e1, since a page keeps just its own feed's fires.
    answer("GET /api/channel/c1/event", 200, history({history_item("prices", "e1", 100, "tree:1")}));
    answer("GET /api/channel/c1/event", 200, history({}));
    answer("GET /api/mcp/scheduled", 200, "[]");
    step();
    EXPECT_EQ(events(), std::vector<std::string>{"Fire prices e1"});
    // Not busy now that the subscription, both histories and the listing have been answered.
    EXPECT_FALSE(machine.busy());

    machine.unfollow(kMachinePrices);
    EXPECT_FALSE(machine.take_channels()) << "the channel still carries volumes";
    step();
    EXPECT_TRUE(take_sent().empty());
    machine.unfollow(kMachineVolumes);
    EXPECT_EQ(machine.take_channels(), std::vector<std::string>{});
    step();
    EXPECT_EQ(take_sent(), std::vector<std::string>{"RemoveSubscriptionRequestDTO unfollow-sub-9-1"});
}

TEST_F(MachineFixture, SubscriptionAnswersThatCameTooLateOrNeverAreHandled) {
    sign_in();
    machine.follow(kMachinePrices);
    step();
    const std::string first = correlation("c1");
    take_sent();

    // Unfollowed before the server accepted: the new subscription is released.
    machine.unfollow(kMachinePrices);
    step({frame_event(subscribe_reply(first, "sub-late"))});
    EXPECT_TRUE(log.contains("[velmar-wire] a stale feed subscription arrived; releasing it"));
    step();
    EXPECT_EQ(take_sent(), std::vector<std::string>{"RemoveSubscriptionRequestDTO unfollow-sub-late-1"});

    // A refusal leaves the feed followed without live frames, and busy.
    machine.follow(kMachineRates);
    step();
    // The argument is built before step moves the clock, so it carries the time at which the c2
    // subscription was sent.
    step({frame_event(subscribe_reply(correlation("c2"), "x", false))});
    EXPECT_TRUE(log.contains("[velmar-wire] the feed subscription on c2 was refused: no such channel"));
    EXPECT_TRUE(machine.busy());

    // No answer within 15 s.
    machine.follow(kMachinePrices);
    step();
    // This lands 14999 ms after the subscription was sent, and the step of 1 ms below makes it
    // exactly 15000, the first moment that counts as timed out.
    step({}, 14'999);
    EXPECT_FALSE(log.contains("did not answer"));
    step({}, 1);
    EXPECT_TRUE(log.contains("[velmar-wire] the feed subscription on c1 did not answer: TimedOut"));
}

TEST_F(MachineFixture, RequestsWaitForTheSessionAndAreAnsweredByRequestNumber) {
    // All kinds of request draw from one counter, so a number identifies its request whatever the
    // answer's type.
    EXPECT_EQ(machine.cancel_schedule("s1"), 1u);
    EXPECT_EQ(machine.refresh(), 2u);
    EXPECT_EQ(machine.publish_now("s1"), 3u);
    step();
    EXPECT_TRUE(take_paths().empty()) << "nothing goes out before the session is ready";

    // The pending requests go out in order; the publish-now looks at the listing held then.
    step({signed_in()});
    // One listing request serves both the new session and refresh #2. The publish-now finds no s1,
    // as no listing has been read yet, and fails without a request, even ahead of the connection
    // update.
    EXPECT_EQ(take_paths(), (std::vector<std::string>{"DELETE /api/mcp/scheduled/s1", "GET /api/mcp/scheduled"}));
    EXPECT_EQ(updates(), (std::vector<std::string>{"Done #3 NotFound", "Connection 1"}));

    // One failed listing answers every refresh asked before it landed.
    EXPECT_EQ(machine.refresh(), 4u);
    // Status 200 with an unreadable body: a good status alone does not make a listing.
    answer("GET /api/mcp/scheduled", 200, "not a list");
    answer("DELETE /api/mcp/scheduled/s1", 404, "");
    step();
    const std::vector<std::string> failed = updates();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_TRUE(failed[0].starts_with("ListingFailed Rejected(\"bad EnrichedScheduledMcpCall list: ")) << failed[0];
    EXPECT_TRUE(failed[0].ends_with(" #2 #4")) << failed[0];
    EXPECT_EQ(failed[1], "Done #1 NotFound");
    EXPECT_TRUE(log.contains("[velmar-wire] the schedule listing could not be read (bad EnrichedScheduledMcpCall"));

    // The refresh asked while a listing was in flight asks for one more.
    EXPECT_EQ(take_paths(), std::vector<std::string>{"GET /api/mcp/scheduled"});
    answer("GET /api/mcp/scheduled", 200,
           "[" + listed("s1", "c1", "prices") + "," + listed("s2", "c1", "bad", "ERROR") + "]");
    step();
    EXPECT_EQ(updates(), std::vector<std::string>{"Listing s1"}) << "an errored schedule is not listed";

    EXPECT_EQ(machine.publish_now("s1"), 5u);
    step();
    EXPECT_EQ(take_paths(), std::vector<std::string>{"POST /api/mcp/scheduled"});
    answer("POST /api/mcp/scheduled", 200, "{}");
    step();
    EXPECT_EQ(updates(), std::vector<std::string>{"Done #5 ok"});
    EXPECT_EQ(take_paths(), std::vector<std::string>{"GET /api/mcp/scheduled"}) << "a success re-reads the listing";
}

// A cancel or a publication whose answer was lost is never reported failed on that ground alone:
// the cancel is settled by the listing read after it, the publication, which leaves nothing to
// ask for, is "not confirmed".
TEST_F(MachineFixture, CommandsWhoseReplyWasLostAreAskedAfterOrNotConfirmed) {
    // The listing is the evidence for a lost cancel: schedule absent means done, still present
    // means rejected, unreadable means not confirmed.
    struct Case {
        const char* id;
        std::uint16_t listing_status;
        std::string listing;  // what the listing read after the lost cancel answers
        std::string done;
    };
    const Case kCases[] = {
        // The backend cancelled it before the answer was cut off.
        {"s1", 200, "[" + listed("s2", "c1", "volumes") + "," + listed("s3", "c1", "rates") + "]", "ok"},
        // The request never reached the scheduler.
        {"s2", 200, "[" + listed("s2", "c1", "volumes") + "," + listed("s3", "c1", "rates") + "]",
         "Rejected(\"The schedule was not cancelled: no reply from the server, and the schedule list still shows "
         "it\")"},
        {"s3", 503, "", "NotConfirmed(\"Cancelling the schedule is not confirmed: no reply from the server, and the "
                        "schedule list could not be read\")"},
    };
    sign_in();
    // Signing in left an empty listing, so the three schedules have to be read in before they can
    // be cancelled or published.
    machine.refresh();
    step();
    answer("GET /api/mcp/scheduled", 200,
           "[" + listed("s1", "c1", "prices") + "," + listed("s2", "c1", "volumes") + "," + listed("s3", "c1", "rates") +
               "]");
    step();
    updates();
    take_paths();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const std::uint64_t request = machine.cancel_schedule(c.id);
        step();
        const std::string cancel = std::string("DELETE /api/mcp/scheduled/") + c.id;
        EXPECT_EQ(take_paths(), std::vector<std::string>{cancel});
        // The session drops and the cancel's answer is lost with it: the listing is asked once
        // the session is back.
        step({dropped()});
        lose(cancel);
        step();
        EXPECT_TRUE(take_paths().empty()) << "the listing waits for the session";
        // The check and the new session's own listing.
        step({signed_in()});
        EXPECT_EQ(take_paths(), (std::vector<std::string>{"GET /api/mcp/scheduled", "GET /api/mcp/scheduled"}));
        // Both listing jobs get the same answer, so the result does not depend on which of them is
        // the check.
        answer("GET /api/mcp/scheduled", c.listing_status, c.listing);
        answer("GET /api/mcp/scheduled", c.listing_status, c.listing);
        step();
        // Connection and listing lines come in the same batch; the verdict on the cancel is the
        // part that differs per case.
        std::vector<std::string> done;
        for (const std::string& line : updates())
            if (line.starts_with("Done")) done.push_back(line);
        EXPECT_EQ(done, std::vector<std::string>{"Done #" + std::to_string(request) + " " + c.done});
        take_sent();
        take_paths();  // the unread listing is asked again
    }

    // s2 can still be looked up: the 503 of the last case did not replace the listing read before
    // it.
    const std::uint64_t publish = machine.publish_now("s2");
    step();
    EXPECT_EQ(take_paths(), std::vector<std::string>{"POST /api/mcp/scheduled"});
    lose("POST /api/mcp/scheduled");
    step();
    EXPECT_EQ(updates(), std::vector<std::string>{"Done #" + std::to_string(publish) +
                                                  " NotConfirmed(\"Publishing 'volumes' now is not confirmed: no reply "
                                                  "from the server, and a publication cannot be asked for\")"});
    EXPECT_TRUE(log.contains("[velmar-wire] publish now of 'volumes': the reply was lost -- not confirmed"));
}

TEST_F(MachineFixture, CreationsAreRefusedLocallyOrAnsweredWithTheNewId) {
    sign_in();
    // Live with no cron, the combination that is refused locally. The refusal still uses up
    // request number 1 and is reported like any other answer.
    const feed_service::NewSubscription live_only{"c1", "prices", {}, std::nullopt, true};
    EXPECT_EQ(machine.create_subscription(live_only), 1u);
    const feed_service::NewSignal signal{"c1", "alerts", "Check the book", "0 0 9 * * ?"};
    EXPECT_EQ(machine.create_signal(signal), 2u);
    step();
    EXPECT_EQ(take_paths(), std::vector<std::string>{"POST /api/mcp/scheduled"}) << "the refusal sent nothing";
    // The reply is the created schedule itself, and its id becomes the result of request 2.
    answer("POST /api/mcp/scheduled", 200, listed("s7", "c1", "alerts"));
    EXPECT_EQ(machine.create_signal(signal), 3u);
    step();
    // The status says success but the body is a list, not a schedule, so there is no id to report
    // and the creation counts as rejected.
    answer("POST /api/mcp/scheduled", 200, "[]");
    step();
    EXPECT_EQ(updates(), (std::vector<std::string>{
                             "Created #1 Refused(\"this type publishes on a schedule only -- choose a cron, not live\")",
                             "Created #2 s7", "Created #3 Rejected(\"the server's reply was not a schedule\")"}));
}

TEST_F(MachineFixture, AFeedEndsWhenItsScheduleGoesAwayOrFails) {
    sign_in();
    machine.follow(kMachinePrices);
    machine.follow(kMachineRates);
    // A full listing round. The second step lets the machine act on the answer, so the caller sees
    // the events that this listing caused.
    const auto relist = [&](const std::string& entries) {
        machine.refresh();
        step();
        answer("GET /api/mcp/scheduled", 200, "[" + entries + "]");
        step();
    };
    // Both feeds must be seen live first; the ends checked below come from comparing a later
    // listing with this one.
    relist(listed("s1", "c1", "prices") + "," + listed("s2", "c2", "rates"));
    EXPECT_TRUE(events().empty()) << "becoming live raises nothing";

    // The rates schedule failed (its errored entry remains); the prices one went away.
    relist(listed("s2", "c2", "rates", "ERROR", "quota exceeded"));
    // The two reasons depend on what is left in the listing: no entry at all reads as cancelled,
    // an errored entry as a failed run with its text.
    EXPECT_EQ(events(),
              (std::vector<std::string>{"Ended prices ScheduleCancelled", "Ended rates RunFailed quota exceeded"}));

    // A scheduler "Remove" of a live feed's schedule ends it at once and re-reads the listing;
    // one naming a schedule the listing lacks only re-reads it.
    relist(listed("s1", "c1", "prices"));
    take_paths();
    // Both frames arrive in one step, and the two wishes to re-read the listing merge into a
    // single request.
    step({frame_event(scheduler_info_frame("s1", "Remove")), frame_event(scheduler_info_frame("s-gone", "Remove"))});
    EXPECT_EQ(events(), std::vector<std::string>{"Ended prices ScheduleCancelled"});
    EXPECT_EQ(take_paths(), std::vector<std::string>{"GET /api/mcp/scheduled"});
}

TEST_F(MachineFixture, AReconnectResubscribesAndRefetchesHistory) {
    // Followed before signing in, so the first session already subscribes c1 and the second has
    // something to restore.
    machine.follow(kMachinePrices);
    sign_in();
    step({dropped()});
    EXPECT_EQ(updates(), std::vector<std::string>{"Connection 2"});
    // Asked while the session is down: it keeps its number, waits, and goes out ahead of the new
    // session's listing.
    EXPECT_EQ(machine.cancel_schedule("s1"), 1u);
    step({signed_in()});
    const std::vector<std::string> again = take_sent();
    // The scheduler subscription goes again only as the registry's kept command.
    ASSERT_EQ(again.size(), 2u);
    // Checked by prefix alone, while the c1 id below must carry the current clock, which shows
    // that the channel's subscription was made anew.
    EXPECT_TRUE(again[0].starts_with("NewSubscriptionRequestDTO subscribe-schedulerEvents-")) << again[0];
    EXPECT_EQ(again[1], "NewSubscriptionRequestDTO " + correlation("c1"));
    EXPECT_EQ(take_paths(), (std::vector<std::string>{"DELETE /api/mcp/scheduled/s1", "GET /api/mcp/scheduled",
                                                      "GET /api/channel/c1/event"}));
    answer("DELETE /api/mcp/scheduled/s1", 200, "{}");
    step();
    EXPECT_EQ(updates(), (std::vector<std::string>{"Connection 1", "Done #1 ok"}));
}

TEST_F(MachineFixture, EventFramesOfFollowedChannelsAreDecodedAndDeliveredInOrder) {
    machine.follow(kMachinePrices);
    sign_in();
    // Four frames, two decodes: e2 is on a channel nobody follows and the heartbeat is not a run,
    // so neither becomes work.
    step({frame_event(fire_frame("c1", "prices", "e1", 100, "tree:1")),
          frame_event(fire_frame("c9", "prices", "e2", 100, "tree:2")),
          frame_event(fire_frame("c1", "prices", "e3", 100, "tree:3")),
          frame_event(server_frame("ServerHeartbeat", ""))});
    const std::vector<DecodeWork> work = machine.take_decode_work();
    ASSERT_EQ(work.size(), 2u) << "the other channel's frame never reaches a decoder";
    EXPECT_TRUE(machine.take_decode_work().empty());
    // The later frame lands first and is held back, so the events stay empty until the earlier one
    // lands.
    machine.land_decoded(work[1].sequence, decode_guarded(work[1].text, document));
    EXPECT_TRUE(events().empty());
    machine.land_decoded(work[0].sequence, decode_guarded(work[0].text, document));
    EXPECT_EQ(events(), (std::vector<std::string>{"Fire prices e1", "Fire prices e3"}));

    // The history request left over from sign_in. Its 403 counts as lost permission, which ends
    // the feed instead of reporting a failed history.
    answer("GET /api/channel/c1/event", 403, "");
    step();
    EXPECT_EQ(events(), std::vector<std::string>{"Ended prices AccessLost"});
}

TEST_F(MachineFixture, AnUnreadableListingKeepsTheLastOne) {
    sign_in();
    machine.refresh();
    step();
    answer("GET /api/mcp/scheduled", 200, "[" + listed("s1", "c1", "prices") + "]");
    step();
    EXPECT_EQ(updates(), std::vector<std::string>{"Listing s1"});
    machine.refresh();
    step();
    // Valid JSON of the wrong shape, so the failure comes from reading it as a list and not from
    // parsing.
    answer("GET /api/mcp/scheduled", 200, R"({"not":"a list"})");
    step();
    // This call also empties the queue; the single update is the failed refresh, with no empty
    // listing beside it.
    ASSERT_EQ(updates().size(), 1u);
    // The two refreshes took numbers 1 and 2. Had the failure cleared the listing, this would end
    // as NotFound with no request sent.
    EXPECT_EQ(machine.publish_now("s1"), 3u);
    step();
    // Earlier listing requests are still in the list, so just the newest path is compared.
    EXPECT_EQ(take_paths().back(), "POST /api/mcp/scheduled") << "the last listing still knows s1";
}

TEST_F(MachineFixture, UnknownJobsAreDropped) {
    // Neither number was ever handed out. A result already decoded and a raw reply come in through
    // separate entry points, and both must log and change nothing.
    machine.apply_result(42, FeedJobResult{FeedJobResult::Done{1, {}}});
    machine.apply_reply_inline(43, machine_reply(200, "{}"));
    EXPECT_TRUE(log.contains("[velmar-wire] reply for an unknown job #42; dropped"));
    EXPECT_TRUE(log.contains("[velmar-wire] rest reply for an unknown job #43; dropped"));
    EXPECT_TRUE(machine.take_updates().empty());
}

}  // namespace
}  // namespace velmar::velmar_wire
