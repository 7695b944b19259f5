/*
 * Drives the pending-command registry through submission, reply, expiry and reconnection, with
 * plain numbers as the clock. The fixture's submit hands a command to submit_command, which sends
 * and registers it, or ends it at once when there is no connection. Tests then offer replies or
 * expire deadlines and read the results with take_outcomes, which also empties the list, so a
 * check sees only what happened since the previous one.
 */
#include "net/event_store/commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/protocol/commands/socket_commands.hpp"

namespace velmar::event_store {
namespace {

using protocol::OutboundFrame;
using protocol::ReplyOk;
using protocol::TimedOut;
using protocol::Unavailable;

// The id is pasted in without JSON escaping, so it must hold no quotes or backslashes.
std::string reply_body(std::string_view correlation_id) {
    return R"({"responseType":"Accept","correlationId":")" + std::string(correlation_id) + "\"}";
}

class Registry : public ::testing::Test {
protected:
    // Job ids come from jobs_, which lasts for the whole test, so they count up from 1 in each
    // one.
    std::uint64_t submit(protocol::ServiceCommand command, std::int64_t now, bool connected = true) {
        return submit_command(pending_, jobs_, std::move(command), connected, now, outbox_);
    }
    PendingCommands pending_;
    std::uint64_t jobs_ = 0;
    std::vector<OutboundFrame> outbox_;
};

TEST_F(Registry, ReplyResolvesOnceAndOnlyTheOldestMatch) {
    // Both commands carry the correlation id "c-1", so one reply fits either and only age decides.
    const std::uint64_t first = submit(protocol::new_channel("a", "c-1"), 0);
    const std::uint64_t second = submit(protocol::new_channel("b", "c-1"), 0);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    ASSERT_EQ(outbox_.size(), 2u);

    pending_.offer_reply("NewChannelResponseDTO", reply_body("c-1"));
    auto outcomes = pending_.take_outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], (CommandOutcome{ReplyOk{"NewChannelResponseDTO", reply_body("c-1")}, "new_channel", first}));
    EXPECT_TRUE(protocol::parse_new_channel_reply(outcomes[0].reply)->accepted);
    EXPECT_EQ(pending_.pending_count(), 1u);
    EXPECT_TRUE(pending_.take_outcomes().empty());

    pending_.offer_reply("RemoveChannelResponseDTO", reply_body("c-1"));  // another type: nothing
    pending_.offer_reply("NewChannelResponseDTO", reply_body("C-1"));     // case differs: nothing
    // The second command still waits for "c-1" here, so a near match that was accepted would show
    // up as an outcome.
    EXPECT_TRUE(pending_.take_outcomes().empty());
}

TEST_F(Registry, ExpiryAtTheDeadlineInSubmissionOrder) {
    submit(protocol::new_channel("a", "c-1"), 0);         // deadline 10000
    submit(protocol::remove_session("s", "c-2"), 0);      // deadline 30000
    submit(protocol::remove_channel("ch", "c-3"), 5000);  // deadline 15000
    EXPECT_EQ(pending_.next_deadline(), 10000);

    pending_.expire(9999);
    EXPECT_TRUE(pending_.take_outcomes().empty());
    // By 15000 jobs 1 and 3 are due, while job 2 with 30000 stays.
    pending_.expire(15000);  // a deadline equal to now expires
    EXPECT_EQ(pending_.take_outcomes(), (std::vector<CommandOutcome>{{TimedOut{}, "new_channel", 1},
                                                                     {TimedOut{}, "remove_channel", 3}}));
    EXPECT_EQ(pending_.next_deadline(), 30000);

    pending_.offer_reply("RemoveSessionResponseDTO", reply_body("c-2"));
    // The reply has already resolved job 2, so expiry at its exact deadline finds nothing left to
    // time out.
    pending_.expire(30000);  // replies of a batch are offered before its expiry
    auto outcomes = pending_.take_outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ReplyOk>(outcomes[0].reply));
    EXPECT_EQ(pending_.next_deadline(), std::nullopt);

    pending_.offer_reply("RemoveSessionResponseDTO", reply_body("c-2"));  // too late: nothing
    EXPECT_TRUE(pending_.take_outcomes().empty());
}

TEST_F(Registry, NotConnectedIsUnavailableAndSendsNothing) {
    // A refused command still uses up a job id, and its outcome is there without any reply or
    // expiry.
    const std::uint64_t job = submit(protocol::subscribe_channel("c1", 1), 0, /*connected=*/false);
    EXPECT_TRUE(outbox_.empty());
    EXPECT_TRUE(pending_.resend_frames().empty());
    EXPECT_EQ(pending_.pending_count(), 0u);
    EXPECT_EQ(pending_.take_outcomes(), (std::vector<CommandOutcome>{{Unavailable{}, "subscribe_channel", job}}));
}

TEST_F(Registry, SubscriptionsAreResentAfterEachConnection) {
    submit(protocol::subscribe_channel("c1", 1), 0);
    submit(protocol::subscribe_channel_types("c2", {}, 2), 0);  // not flagged
    submit(protocol::subscribe_channel("c3", 3), 0);
    ASSERT_EQ(pending_.resend_frames().size(), 2u);

    // Submitting already put three frames into the outbox; clearing it leaves only the resends to
    // count.
    outbox_.clear();
    append_resends(pending_, outbox_);
    ASSERT_EQ(outbox_.size(), 2u);
    EXPECT_EQ(outbox_[0], protocol::subscribe_channel("c1", 1).frame());  // unchanged, same correlationId
    EXPECT_EQ(outbox_[1], protocol::subscribe_channel("c3", 3).frame());
}

TEST_F(Registry, EarliestDeadlineIsTheMinimum) {
    PendingCommands pending;
    EXPECT_EQ(pending.next_deadline(), std::nullopt);
    pending.register_command(1, protocol::remove_session("s", "a"), 0);  // 30000
    pending.register_command(2, protocol::new_channel("n", "b"), 100);   // 10100
    // Registered last yet due first: -50 + 10000 = 9950, so registration order can't stand in for
    // deadline order.
    pending.register_command(3, protocol::new_channel("n", "c"), -50);   // 9950
    EXPECT_EQ(pending.next_deadline(), 9950);
}

}  // namespace
}  // namespace velmar::event_store
