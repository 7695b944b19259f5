/*
 * Turns session events and clock steps into channel subscriptions, history requests and feed
 * events for the followed addresses. Addresses on one channel share one subscription, which is
 * hung up when the last of them is unfollowed. Incoming frames are split between scheduler news,
 * the decode lane and the store, while session changes set flags and refill queues. timer_step
 * then works through those flags and queues: it submits commands and REST jobs, handles command
 * outcomes, and moves the gathered updates and events to the lists the service takes.
 */
#include "feeds/velmar_wire/feed_machine.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "net/pipeline/intake.hpp"
#include "net/protocol/commands/socket_commands.hpp"
#include "net/protocol/rest/paths.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_wire {
namespace {

constexpr std::string_view kFeedMachineLog = "velmar_wire::machine";
constexpr std::string_view kSchedulerChannel = "schedulerEvents";
constexpr std::string_view kCompleteEvent = "ScheduledMcpComplete";

// An entry feeds an address when it is a request-data call and both channel and topic match, so
// two topics on one channel count as separate feeds.
bool publishes_to(const pipeline::ScheduleEntry& entry, const FeedAddress& address) {
    return pipeline::is_request_data_call(entry) && entry.destination_channel_id == address.channel &&
           pipeline::scheduled_topic(entry) == address.topic;
}

std::string outcome_debug_text(const protocol::ReplyOutcome& outcome) {
    if (const auto* ok = std::get_if<protocol::ReplyOk>(&outcome))
        return fmt::format("Ok {{ type_id: \"{}\", raw: \"{}\" }}", ok->type_id, ok->raw);
    return std::holds_alternative<protocol::TimedOut>(outcome) ? "TimedOut" : "Unavailable";
}

}  // namespace

FeedMachine::FeedMachine(feed_service::DocumentDecoder decode_document)
    : decode_document_(std::move(decode_document)) {}

void FeedMachine::follow(const FeedAddress& address) {
    // insert reports whether the address is new, so following it twice queues no second history
    // request.
    if (!followed_.insert(address).second) return;
    // The starting value matters because recompute_live raises an end only on a change from live
    // to not live. A feed with no healthy schedule when followed raises none until a listing has
    // shown one.
    live_[address] = is_live(address);
    if (!channels_.contains(address.channel)) {
        // A second topic on a held channel needs history but no new subscription. The number
        // identifies this particular follow of the channel, so that on_completed can tell its
        // reply from one that belongs to an earlier follow.
        channels_.emplace(address.channel, ChannelFollow{std::nullopt, true, ++subscribe_number_});
        publish_channel_list();
    }
    history_queue_.push_back(address);
}

void FeedMachine::unfollow(const FeedAddress& address) {
    if (followed_.erase(address) == 0) return;
    live_.erase(address);
    // Withdraws a history request that has not been submitted yet. One already in flight still
    // lands, and apply_result passes on that the address is no longer followed.
    std::erase(history_queue_, address);
    const bool channel_still_used = std::ranges::any_of(
        followed_, [&](const FeedAddress& other) { return other.channel == address.channel; });
    if (channel_still_used) return;
    const auto found = channels_.find(address.channel);
    if (found == channels_.end()) return;
    // The id is moved out before the erase destroys its holder. If there is none yet, a subscribe
    // may still be unanswered; on_completed then finds the channel gone and hangs up whatever
    // subscription the reply brings.
    const std::optional<std::string> subscription = std::move(found->second.subscription);
    channels_.erase(found);
    if (subscription) hang_up(*subscription);
    publish_channel_list();
}

void FeedMachine::publish_channel_list() {
    std::vector<std::string> ids;
    ids.reserve(channels_.size());
    for (const auto& [channel, follow] : channels_) ids.push_back(channel);  // the map keeps them sorted
    channel_list_ = std::move(ids);
}

bool FeedMachine::is_live(const FeedAddress& address) const {
    return std::ranges::any_of(listing_, [&](const pipeline::ScheduleEntry& entry) {
        return listed_healthy(entry) && publishes_to(entry, address);
    });
}

std::uint64_t FeedMachine::submit_command(protocol::ServiceCommand command) {
    return event_store::submit_command(commands_, command_counter_, std::move(command), online_, now_, queued_);
}

void FeedMachine::hang_up(const std::string& subscription) {
    // The counter keeps correlations distinct even when one id is hung up twice: for id s they
    // could be unfollow-s-1 and unfollow-s-2.
    const std::string correlation = fmt::format("unfollow-{}-{}", subscription, ++hang_up_number_);
    const std::uint64_t command = submit_command(protocol::unsubscribe_channel(subscription, correlation));
    // Commands without an entry here, such as the scheduler subscription, have their outcome
    // ignored by on_completed.
    purposes_[command] = HangUpPurpose{};
}

void FeedMachine::handle_session_events(std::vector<session::SessionEvent> events) {
    std::vector<TransportEvent> frames;
    for (session::SessionEvent& event : events) {
        if (auto* frame = std::get_if<session::SessionEvent::Frame>(&event.value)) {
            const session::ServerFrame& server = frame->frame;
            if (!std::holds_alternative<session::OtherMessage>(server.message)) continue;  // sign-in traffic
            if (server.type_id == "ServerHeartbeat") continue;
            if (server.type_id == "EventNotificationDTO") {
                // Scheduler news is read here; the lane would only drop it.
                if (utf8_head(server.text, DecodeLane::kHeadBytes).find("ScheduledMcpInfo") != std::string_view::npos) {
                    on_scheduler_info(server.text);
                    continue;
                }
                std::vector<std::string> channel_ids;
                for (const auto& [channel, follow] : channels_) channel_ids.push_back(channel);
                lane_.triage(std::move(frame->frame.text), channel_ids);
                continue;
            }
            // Frames that are not event notifications are collected and handed to the bridge
            // together, so a run of them costs one store commit. Command replies travel this way
            // too.
            frames.push_back({TransportEvent::Kind::kFrame, std::move(frame->frame.type_id), std::move(frame->frame.text)});
            continue;
        }
        // The store sees frames and state changes in arrival order.
        bridge(std::exchange(frames, {}));
        if (auto* authenticated = std::get_if<session::SessionEvent::Authenticated>(&event.value))
            go_ready(std::move(authenticated->user_email));
        else
            go_down();
    }
    // Runs even when no frames are left over, because the bridge also expires commands. A pump
    // with no events still lets an unanswered command time out.
    bridge(std::move(frames));
}

void FeedMachine::go_ready(std::string user) {
    ready_ = true;
    bridge({TransportEvent{TransportEvent::Kind::kOnline, std::move(user), {}}});
    if (connection_ != FeedConnection::kConnected) {
        connection_ = FeedConnection::kConnected;
        connection_changed_ = true;
    }
    listing_stale_ = true;
    // The server forgot the subscriptions with the connection, and fires may have been missed.
    for (auto& [channel, follow] : channels_) {
        follow.subscription.reset();
        follow.needs_subscribe = true;
    }
    // assign replaces the queue instead of adding to it, so an address that was already waiting is
    // still requested once: with A queued and A and B followed, the queue becomes A, B.
    history_queue_.assign(followed_.begin(), followed_.end());
    // ready_ is already true here, so these go straight to perform, in the order they were issued.
    for (PendingRequest& request : std::exchange(pending_, {})) perform(std::move(request));
}

void FeedMachine::go_down() {
    ready_ = false;
    bridge({TransportEvent{TransportEvent::Kind::kOffline, {}, {}}});
    // Only a change of state raises the flag, so repeated failures to connect give one update, not
    // one per attempt.
    if (connection_ != FeedConnection::kLost) {
        connection_ = FeedConnection::kLost;
        connection_changed_ = true;
    }
}

void FeedMachine::bridge(std::vector<TransportEvent> batch) {
    // A negative time is clamped to 0, since the cast to unsigned would turn -1 into a huge
    // timestamp.
    const std::uint64_t store_now = now_ < 0 ? 0 : static_cast<std::uint64_t>(now_);
    bool came_online = false;
    for (TransportEvent& event : batch) {
        switch (event.kind) {
            case TransportEvent::Kind::kOnline:
                online_ = true;
                came_online = true;
                user_ = std::move(event.type);
                break;
            case TransportEvent::Kind::kOffline:
                online_ = false;
                break;
            case TransportEvent::Kind::kFrame:
                // Each frame is offered to the waiting commands and also ingested by the store; a
                // reply that settles a command is not held back from the store.
                commands_.offer_reply(event.type, event.text);
                pipeline::pipeline_ingest(store_, event.type, event.text, store_now);
                break;
        }
    }
    // Nothing here watches the store's change set; the commit applies the batch's writes.
    (void)store_.commit();
    // Re-sends enter queued_ here, ahead of the subscribe commands that the next timer_step adds
    // for the same connection.
    if (came_online) event_store::append_resends(commands_, queued_);
    commands_.expire(now_);
}

void FeedMachine::on_scheduler_info(std::string_view frame) {
    const std::optional<pipeline::ScheduleInfo> info = pipeline::schedule_event_row(frame);
    if (!info) return;
    // Any readable scheduler news makes the listing stale. A removal is additionally acted on at
    // once below, without waiting for the new listing.
    listing_stale_ = true;
    if (info->verb != "Remove") return;
    // The removed schedule's address comes from the last listing, so an id that listing does not
    // hold waits for the refreshed one.
    const auto entry = std::ranges::find(listing_, info->schedule_id, &pipeline::ScheduleEntry::schedule_id);
    if (entry == listing_.end()) return;
    const FeedAddress address = FeedAddress::make(entry->destination_channel_id, pipeline::scheduled_topic(*entry));
    const auto live = live_.find(address);
    if (live == live_.end() || !live->second) return;
    // Clearing the flag keeps recompute_live from raising the same end again when the refreshed
    // listing arrives without the entry.
    live->second = false;
    held_events_.push_back({FeedEvent::Ended{{FeedEndReason::ScheduleCancelled{}}, address}});
}

void FeedMachine::recompute_live() {
    for (const FeedAddress& address : followed_) {
        const bool now_live = is_live(address);
        bool& held = live_[address];
        if (held && !now_live) {
            // The failed entry is searched for in the full listing, which keeps unhealthy entries.
            // Its text becomes the reason; with no such entry, or an empty text, the end is
            // reported as a cancelled schedule.
            const auto failed = std::ranges::find_if(listing_, [&](const pipeline::ScheduleEntry& entry) {
                return entry.status.kind == pipeline::ScheduleStatus::Kind::kError && publishes_to(entry, address);
            });
            FeedEndReason reason{FeedEndReason::ScheduleCancelled{}};
            if (failed != listing_.end() && !failed->info_text.empty())
                reason = FeedEndReason{FeedEndReason::RunFailed{failed->info_text}};
            held_events_.push_back({FeedEvent::Ended{std::move(reason), address}});
        }
        held = now_live;
    }
}

void FeedMachine::timer_step(std::int64_t now_ms) {
    now_ = now_ms;
    if (online_ && !scheduler_subscribed_) {
        // Kept by the registry, which sends it again after every later connection.
        submit_command(protocol::subscribe_channel(kSchedulerChannel, now_));
        scheduler_subscribed_ = true;
    }
    // One listing runs at a time. The flag is cleared before the request goes out, so a trigger
    // that arrives while it is in flight sets it again and leads to one more listing afterwards,
    // however many triggers there were.
    if (ready_ && listing_stale_ && !listing_in_flight()) {
        listing_stale_ = false;
        session::RestRequest listing;
        listing.path = std::string(pipeline::kScheduledPath);
        submit_job({FeedJob::Listing{}}, std::move(listing));
    }
    if (online_) {
        const std::string types[] = {std::string(kCompleteEvent)};
        for (auto& [channel, follow] : channels_) {
            if (!follow.needs_subscribe) continue;
            // Cleared on submitting, not on the reply, or every step would subscribe again while
            // the answer is outstanding.
            follow.needs_subscribe = false;
            const std::uint64_t command = submit_command(protocol::subscribe_channel_types(channel, types, now_));
            purposes_[command] = SubscribePurpose{channel, follow.number};
        }
    }
    if (ready_) {
        for (const FeedAddress& address : std::exchange(history_queue_, {})) {
            const protocol::RestTarget target = protocol::channel_history_request(address.channel);
            session::RestRequest request;
            request.path = target.path;
            request.query_pairs = target.query;
            submit_job({FeedJob::History{address}}, std::move(request));
        }
    }
    // Must follow the submissions above so that their frames leave in this step. A hang-up
    // submitted by on_completed below is queued after this move and leaves in the next step.
    for (protocol::OutboundFrame& frame : std::exchange(queued_, {})) outbound_.push_back(std::move(frame));
    for (const event_store::CommandOutcome& done : commands_.take_outcomes()) on_completed(done.job, done.reply);
    // A decode that died or hung lands as a failed fire, so later fires are not held behind it.
    lane_.expire(now_, [this](const FeedAddress& address) { return is_followed(address); }, fires_);
    // Has to come before collected_ is emptied, as it adds the connection and listing updates to
    // it.
    emit_listing_and_connection();
    for (FeedUpdate& update : std::exchange(collected_, {})) updates_.push_back(std::move(update));
    // Held events go behind the fires the lane has already put in the list, so a feed's end
    // follows the fires landed before it.
    for (FeedEvent& event : std::exchange(held_events_, {})) fires_.push_back(std::move(event));
}

void FeedMachine::on_completed(std::uint64_t command, const protocol::ReplyOutcome& outcome) {
    const auto found = purposes_.find(command);
    if (found == purposes_.end()) return;
    // Taken out and erased first, because hang_up at the end of this method inserts into the same
    // map and could invalidate the iterator.
    const Purpose purpose = std::move(found->second);
    purposes_.erase(found);
    if (std::holds_alternative<HangUpPurpose>(purpose)) {
        const std::optional<protocol::RemoveReply> reply = protocol::parse_unsubscribe_reply(outcome);
        if (reply && !reply->accepted) log::info(kFeedMachineLog, "[velmar-wire] the hang-up was refused: {}", reply->text);
        return;
    }
    const auto& subscribe = std::get<SubscribePurpose>(purpose);
    const auto channel = channels_.find(subscribe.channel);
    // Example: a channel is followed as number 1, dropped, then followed again as number 2. The
    // reply for 1 finds the channel but not its number, so its subscription is released below
    // instead of replacing the one for 2.
    const bool current = channel != channels_.end() && channel->second.number == subscribe.number;
    const std::optional<protocol::SubscribeReply> reply = protocol::parse_subscribe_reply(outcome);
    if (!reply) {
        if (std::holds_alternative<protocol::Unavailable>(outcome)) {
            // Unavailable puts the subscribe back for a later timer_step. The other failures are
            // only logged, and go_ready asks again on the next connection.
            if (current) channel->second.needs_subscribe = true;
            return;
        }
        log::warn(kFeedMachineLog, "[velmar-wire] the feed subscription on {} did not answer: {}", subscribe.channel,
                  outcome_debug_text(outcome));
        return;
    }
    if (!reply->accepted) {
        log::warn(kFeedMachineLog, "[velmar-wire] the feed subscription on {} was refused: {}", subscribe.channel, reply->message);
        return;
    }
    if (current) {
        channel->second.subscription = reply->subscription_id;
        return;
    }
    log::info(kFeedMachineLog, "[velmar-wire] a stale feed subscription arrived; releasing it");
    hang_up(reply->subscription_id);
}

std::vector<DecodeWork> FeedMachine::take_decode_work() { return lane_.take_work(now_); }

void FeedMachine::land_decoded(std::uint64_t sequence, DecodedFrame frame) {
    lane_.land(sequence, std::move(frame), [this](const FeedAddress& address) { return is_followed(address); },
               fires_);
}

bool FeedMachine::busy() const {
    // The checks follow a feed's loading: history not yet requested, history in flight, channel
    // without a subscription id, then frames in the lane.
    if (!history_queue_.empty()) return true;
    const bool history_in_flight = std::ranges::any_of(
        jobs_, [](const auto& job) { return std::holds_alternative<FeedJob::History>(job.second.value); });
    if (history_in_flight) return true;
    const bool unsubscribed =
        std::ranges::any_of(channels_, [](const auto& channel) { return !channel.second.subscription; });
    return unsubscribed || lane_.queued() > 0 || lane_.in_flight() > 0;
}

bool FeedMachine::has_work() const {
    return !jobs_.empty() || !outbound_rest_.empty() || !queued_.empty() || !outbound_.empty() || !purposes_.empty();
}

}  // namespace velmar::velmar_wire
