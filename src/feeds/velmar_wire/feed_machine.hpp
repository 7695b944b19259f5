#pragma once
// The live feed client's state machine: the feeds that hosts follow and the channel
// subscriptions behind them, the decode lane of their event frames and their history pages, the
// feeds pane's requests with the REST jobs that answer them, and the schedule listing. It does no
// I/O: the service hands it session events, REST results and the time, and takes its socket
// frames, REST requests, updates and feed events. Frame thread only.
//
//   machine.handle_session_events(std::move(events));
//   machine.apply_result(job, std::move(result));   // each REST reply of the pump
//   machine.timer_step(now_ms);
//   for (auto& frame : machine.take_outbound()) session.send(frame.body);
//   for (auto& [job, request] : machine.take_rest()) submit(job, std::move(request));
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "feeds/velmar_wire/decode_lane.hpp"
#include "feeds/velmar_wire/feed_job.hpp"
#include "net/event_store/commands.hpp"
#include "net/event_store/event_store.hpp"

namespace velmar::session {
struct SessionEvent;
}

namespace velmar::velmar_wire {

using feed_service::NewSignal;
using feed_service::NewSubscription;

class FeedMachine {
public:
    explicit FeedMachine(feed_service::DocumentDecoder decode_document);

    // Following; either may be called before the session is ready.
    void follow(const FeedAddress& address);
    void unfollow(const FeedAddress& address);

    // The pane's requests: each returns its request number at once, answered later by an update.
    std::uint64_t refresh();
    std::uint64_t cancel_schedule(std::string_view id);
    std::uint64_t publish_now(std::string_view id);
    std::uint64_t create_signal(const NewSignal& form);
    std::uint64_t create_subscription(const NewSubscription& form);

    // One pump's session events, in arrival order.
    void handle_session_events(std::vector<session::SessionEvent> events);
    // A REST job's decoded result; the job leaves the table.
    void apply_result(std::uint64_t job, FeedJobResult result);
    // A reply whose finish step gave nothing: decoded here, on a copy of the job's kind.
    void apply_reply_inline(std::uint64_t job, const session::RestReply& reply);
    // Subscriptions, history requests, command completions, then updates and feed events.
    void timer_step(std::int64_t now_ms);

    std::vector<DecodeWork> take_decode_work();
    void land_decoded(std::uint64_t sequence, DecodedFrame frame);

    std::vector<protocol::OutboundFrame> take_outbound() { return std::exchange(outbound_, {}); }
    std::vector<std::pair<std::uint64_t, session::RestRequest>> take_rest() { return std::exchange(outbound_rest_, {}); }
    std::vector<FeedUpdate> take_updates() { return std::exchange(updates_, {}); }
    std::vector<FeedEvent> take_fires() { return std::exchange(fires_, {}); }
    std::optional<std::vector<std::string>> take_channels() { return std::exchange(channel_list_, std::nullopt); }
    // Updates or feed events landed and not taken yet.
    bool results_waiting() const { return !updates_.empty() || !fires_.empty(); }

    const FeedJob* job(std::uint64_t number) const;
    const feed_service::DocumentDecoder& decoder() const { return decode_document_; }
    void set_now(std::int64_t now_ms) { now_ = now_ms; }

    // A followed feed still loading: waiting to be followed, history in flight, channel not yet
    // subscribed, or frames in the lane.
    bool busy() const;
    // A REST job in flight, something waiting to be sent, or a command waiting for its reply.
    bool has_work() const;
    // When the oldest unanswered command times out, if any is out.
    std::optional<std::int64_t> next_deadline() const { return commands_.next_deadline(); }
    bool ready() const noexcept { return ready_; }
    FeedConnection connection() const noexcept { return connection_; }
    const std::optional<std::string>& user() const noexcept { return user_; }

private:
    struct ChannelFollow {
        std::optional<std::string> subscription;
        bool needs_subscribe = true;
        std::uint64_t number = 0;
    };
    struct SubscribePurpose {
        std::string channel;
        std::uint64_t number = 0;
    };
    struct HangUpPurpose {};
    using Purpose = std::variant<SubscribePurpose, HangUpPurpose>;

    struct PendingRequest {
        struct Cancel { std::string id; };
        struct Publish { std::string id; };
        struct Signal { NewSignal form; };
        struct Subscription { NewSubscription form; };
        // Reads the listing for a cancel whose reply was lost; waits for the session like the rest.
        struct CancelCheck { std::string id; };
        std::variant<Cancel, Publish, Signal, Subscription, CancelCheck> value;
        std::uint64_t request = 0;
    };
    struct AddressLess {
        bool operator()(const FeedAddress& a, const FeedAddress& b) const noexcept { return address_less(a, b); }
    };
    // What the store bridge applies: the session coming up (with the user) or going down, or a frame.
    struct TransportEvent {
        enum class Kind : std::uint8_t { kOnline, kOffline, kFrame };
        Kind kind = Kind::kFrame;
        std::string type;  // the frame's type name; the user's address when online
        std::string text;
    };

    // feed_machine.cpp: following, the store bridge, subscriptions.
    void publish_channel_list();
    bool is_live(const FeedAddress& address) const;
    bool is_followed(const FeedAddress& address) const { return followed_.contains(address); }
    void hang_up(const std::string& subscription);
    void bridge(std::vector<TransportEvent> batch);
    void go_ready(std::string user);
    void go_down();
    void on_completed(std::uint64_t command, const protocol::ReplyOutcome& outcome);
    void on_scheduler_info(std::string_view frame);
    void recompute_live();
    std::uint64_t submit_command(protocol::ServiceCommand command);

    // feed_requests.cpp: requests, jobs and the listing.
    std::uint64_t issue(PendingRequest request);
    void perform(PendingRequest request);
    void submit_publication(const feed_service::PublicationRequest& publication, std::uint64_t request);
    void submit_job(FeedJob kind, session::RestRequest request);
    void apply_listing(FeedJobResult::Listing listing);
    void apply_done(const FeedJob& kind, FeedJobResult::Done done);
    void apply_cancel_check(const FeedJob::CancelCheck& check, FeedJobResult::Listing listing);
    void emit_listing_and_connection();
    bool listing_in_flight() const;

    feed_service::DocumentDecoder decode_document_;
    event_store::EventStore store_;
    event_store::PendingCommands commands_;
    std::uint64_t command_counter_ = 0;
    std::vector<protocol::OutboundFrame> queued_;    // submitted commands and re-sends; out at the timer step
    std::vector<protocol::OutboundFrame> outbound_;  // for the service to send

    std::set<FeedAddress, AddressLess> followed_;
    std::map<FeedAddress, bool, AddressLess> live_;
    std::map<std::string, ChannelFollow, std::less<>> channels_;
    std::vector<FeedAddress> history_queue_;
    std::optional<std::vector<std::string>> channel_list_;
    std::unordered_map<std::uint64_t, Purpose> purposes_;
    std::uint64_t subscribe_number_ = 0;
    std::uint64_t hang_up_number_ = 0;
    bool ready_ = false;
    bool online_ = false;
    FeedConnection connection_ = FeedConnection::kConnecting;
    bool connection_changed_ = false;
    bool scheduler_subscribed_ = false;
    std::optional<std::string> user_;

    std::uint64_t request_counter_ = 0;
    std::uint64_t job_counter_ = 0;
    std::unordered_map<std::uint64_t, FeedJob> jobs_;
    std::vector<std::pair<std::uint64_t, session::RestRequest>> outbound_rest_;
    std::vector<PendingRequest> pending_;
    std::vector<pipeline::ScheduleEntry> listing_;
    std::vector<std::uint64_t> refresh_waiters_;
    bool listing_stale_ = false;
    bool listing_changed_ = false;

    DecodeLane lane_;
    std::vector<FeedUpdate> collected_;  // this pump's updates; out at the timer step
    std::vector<FeedUpdate> updates_;
    std::vector<FeedEvent> held_events_;  // raised by REST results and listings; out at the timer step
    std::vector<FeedEvent> fires_;
    std::int64_t now_ = 0;
};

}  // namespace velmar::velmar_wire
