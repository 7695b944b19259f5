#pragma once
// The live agent service's state: who the user is, what the grants allow, which sessions exist
// (computed from server events in its own event store), the watched session with its
// subscription and behaviour-tree state, and the one-off requests in flight over REST and the
// socket. It does no input or output: the service feeds it and carries away what it produced.
// Touched only by the service's pump job, under the service's main lock.
//
//   machine.set_now(now);
//   machine.on_session_events(std::move(events));
//   for (ServiceRequest& request : requests) machine.handle_request(std::move(request));
//   machine.on_rest_reply(job, std::move(reply));
//   std::vector<agent::AgentOutcome> outcomes = machine.tick(now);
//   send(machine.take_frames_out()); submit(machine.take_rest_out());
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "agents/agent/backend.hpp"
#include "net/event_store/commands.hpp"
#include "net/event_store/event_store.hpp"
#include "net/pipeline/collections.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_agent {

// One queued backend call.
struct ServiceRequest {
    struct SetPaused {
        std::string session_id;
        agent::JobId job = 0;
        bool paused = false;
    };
    struct RemoveSession {
        std::string session_id;
        agent::JobId job = 0;
    };
    struct Deploy {
        agent::DeployRequest request;
        agent::JobId job = 0;
    };
    struct FetchMemory {
        std::string session_id;
        agent::JobId job = 0;
    };
    struct FetchPayload {
        std::string payload_uri;
        agent::JobId job = 0;
    };
    struct Watch {
        std::optional<std::string> session_id;
    };
    std::variant<SetPaused, RemoveSession, Deploy, FetchMemory, FetchPayload, Watch> value;
};

// A change of the watch for the agent lane: the watched session's output channel, once known, or
// none when the watch ended (a switch to another session brings only the new channel).
struct LaneChange {
    std::optional<std::string> channel;

    friend bool operator==(const LaneChange&, const LaneChange&) = default;
};

enum class RestJobKind : std::uint8_t { kIdentity = 0, kGrants, kSetPaused, kDeploy, kMemory, kPayload };
enum class SocketJobKind : std::uint8_t { kRemoveSession = 0, kWatchSubscribe, kWatchRelease };

using TextSet = std::set<std::string>;
struct GrantSets {
    TextSet readable;
    TextSet deletable;
    TextSet operable;
};

// A REST reply read on the REST worker, ready to apply on the pump.
struct DecodedReply {
    RestJobKind kind = RestJobKind::kIdentity;
    agent::JobId job = 0;
    std::variant<std::optional<std::int64_t>,       // identity
                 std::optional<GrantSets>,          // grants
                 agent::AgentResult<agent::Success>,  // set paused
                 agent::AgentResult<std::string>,   // deploy (session id) or payload (content)
                 agent::AgentResult<json::Value>>   // memory
        result;
};
DecodedReply decode_rest_reply(RestJobKind kind, agent::JobId job, const session::RestReply& reply);

// Every channel of the store as (channel id, channel name), by channel id: the names the session
// list shows for its subscriptions.
using ChannelNames = std::vector<std::pair<std::string, std::string>>;
ChannelNames channel_names_view(const event_store::EventStore& store);
// The collection over the store's "channel" table that computes `channel_names_view`.
pipeline::CollectionSpec agent_channel_names();

struct RestOut {
    std::uint64_t number = 0;  // the machine's REST job number
    session::RestRequest request;
};

class AgentMachine {
public:
    // How long a session that is up may go without showing a pause whose reply was lost.
    static constexpr std::int64_t kLostPauseWaitMs = 10'000;

    // Registers the collections it reads ("session_list", "agent_channel_names", "bt_states"),
    // computed at once.
    AgentMachine();

    void set_now(std::int64_t now) { now_ = now; }
    void on_session_events(std::vector<session::SessionEvent> batch);
    void handle_request(ServiceRequest request);
    void on_rest_decoded(std::uint64_t number, DecodedReply decoded);
    void on_rest_reply(std::uint64_t number, const session::RestReply& reply);
    // Publishes what became due; the returned list is the pump's outcomes.
    std::vector<agent::AgentOutcome> tick(std::int64_t now);

    // The decode step for a REST job, run on the REST worker; none for an unknown number.
    std::optional<session::FinishStep> decoder_for(std::uint64_t number) const;

    std::vector<LaneChange> take_lane_changes() { return std::exchange(lane_changes_, {}); }
    std::vector<protocol::OutboundFrame> take_frames_out() { return std::exchange(frames_out_, {}); }
    std::vector<RestOut> take_rest_out() { return std::exchange(rest_out_, {}); }

    bool in_flight() const noexcept { return !rest_jobs_.empty() || !socket_jobs_.empty() || !lost_pauses_.empty(); }
    std::size_t rest_jobs_in_flight() const noexcept { return rest_jobs_.size(); }
    std::size_t socket_jobs_in_flight() const noexcept { return socket_jobs_.size(); }
    std::optional<std::int64_t> next_deadline() const;
    bool ready() const noexcept { return ready_; }
    std::optional<std::int64_t> identity() const noexcept { return identity_; }

private:
    struct RestJob {
        RestJobKind kind;
        agent::JobId job = 0;
        std::string session_id;  // SetPaused: the session and the state asked for
        bool paused = false;
    };
    // A pause or resume whose reply was lost: settled when the session's state shows it, or told
    // as not confirmed once the session has been up for a while without showing it.
    struct LostPause {
        agent::JobId job = 0;
        std::string session_id;
        bool paused = false;
        std::int64_t deadline = 0;
    };
    struct SocketJob {
        SocketJobKind kind;
        std::uint64_t extra = 0;  // the call's job id, or the watch generation
    };
    struct PublishedBt {
        std::string path;
        std::uint64_t time = 0;
        std::uint8_t status = 0;
    };

    using BtStates = std::vector<std::pair<std::string, event_store::BtStateRow>>;

    // Closes the pump's batch: one commit, and the collections it made stale computed again.
    void commit_frames();
    void recompute(const pipeline::CollectionSpec& spec);
    std::string_view channel_name(const std::string& channel_id) const;  // the id itself when unnamed
    void mark_all_changed();
    void start_request(ServiceRequest request);
    void start_rest(RestJobKind kind, agent::JobId job, session::RestRequest request);
    std::uint64_t submit(protocol::ServiceCommand command);
    void set_watch(std::optional<std::string> session_id);
    void subscribe_watch();
    void release(const std::string& subscription_id);
    void remove_session(const std::string& session_id, agent::JobId job);
    void check_watched_event(const session::ServerFrame& frame);
    void on_socket_outcome(const SocketJob& job, const protocol::ReplyOutcome& outcome);
    void publish_bt_state();
    void apply_grants(std::optional<GrantSets> grants);
    bool session_visible(const event_store::SessionRow& row) const;
    std::vector<agent::AgentSession> list_rows() const;
    bool rest_job_of_kind(RestJobKind kind) const;
    void settle_lost_pauses();

    std::optional<std::int64_t> identity_;
    event_store::EventStore store_;
    std::vector<pipeline::CollectionSpec> collections_{pipeline::session_list_query(), agent_channel_names(),
                                                       pipeline::catalogue_bt_states()};
    std::vector<event_store::SessionRow> session_list_;  // by name, then by session id
    ChannelNames channel_names_;                         // by channel id
    BtStates bt_states_;                                 // by session id
    event_store::PendingCommands pending_;
    std::vector<LaneChange> lane_changes_;
    std::vector<ServiceRequest> deferred_;
    std::vector<RestOut> rest_out_;
    std::vector<protocol::OutboundFrame> frames_out_;
    std::vector<agent::AgentOutcome> pending_outcomes_;
    std::optional<std::string> watched_;
    std::optional<std::string> watched_channel_;
    std::optional<std::string> subscription_id_;
    std::optional<PublishedBt> published_bt_;
    TextSet deletable_;
    TextSet operable_;
    std::optional<TextSet> readable_;  // none: no filter
    std::map<std::uint64_t, RestJob> rest_jobs_;
    std::vector<LostPause> lost_pauses_;
    std::map<std::uint64_t, SocketJob> socket_jobs_;
    std::int64_t now_ = 0;
    std::uint64_t watch_generation_ = 0;
    std::uint64_t rest_counter_ = 0;
    std::uint64_t command_counter_ = 0;
    std::uint64_t correlation_counter_ = 0;
    bool ready_ = false;
    bool list_dirty_ = false;
    bool bt_dirty_ = false;
    bool agent_channel_subscribed_ = false;
    bool identity_wanted_ = false;
    bool watch_pending_ = false;
    bool connection_pending_ = true;
    agent::ConnectionState connection_ = agent::ConnectionState::kConnecting;
};

}  // namespace velmar::velmar_agent
