#pragma once
// The hub's live client: follows the backend over the signed-in socket, keeps the hub session
// (the transcript, rail channels and members) up to date from the event store, sends the user's
// messages, answers and channel commands, cancels questions whose time ran out, and drives the
// assistant launchers. The hub slot owns one and calls it on the frame thread, once a wake:
//
//   live.push_session_event(event);                        // what the router gave the hub lane
//   changed |= live.apply_session_events(now, history_inputs).changed;
//   changed |= live.apply_pane_outputs(pane.take_outputs(), now);
//   changed |= live.pump();
//   for (std::string& notice : live.take_notices()) pane.set_notice(notice);
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "base/json/value.hpp"
#include "hub/hub/feed_index.hpp"
#include "hub/hub/live_records.hpp"
#include "hub/hub/pane_output.hpp"
#include "hub/hub/session.hpp"
#include "hub/hub/state.hpp"
#include "hub/velmar_hub/launcher.hpp"
#include "hub/velmar_hub/machine.hpp"

namespace velmar::velmar_hub {

// Hands one message to the socket session; false when it is not connected and signed in (the
// message is not kept by the session).
using HubSender = std::function<bool(const json::Value& message)>;

struct SessionEvent {
    struct Registered {
        std::string user;
        std::string version;
    };
    struct Registration {};
    struct Redirect {
        std::string address;
        std::optional<std::string> correlation;
    };
    struct Plain {};
    struct Frame {
        std::string type;
        std::string body;
        std::variant<Plain, Registration, Redirect> kind;
    };
    struct Disconnected {};
    struct Connecting {
        std::uint32_t attempt = 0;
    };
    std::variant<Registered, Frame, Disconnected, Connecting> value;
};

struct ConnectionState {
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct Connecting {
        std::uint32_t attempt = 0;
        friend bool operator==(const Connecting&, const Connecting&) = default;
    };
    struct SignedIn {
        std::string user;
        friend bool operator==(const SignedIn&, const SignedIn&) = default;
    };
    struct Reconnecting {
        std::string user;
        friend bool operator==(const Reconnecting&, const Reconnecting&) = default;
    };
    std::variant<Idle, Connecting, SignedIn, Reconnecting> value;
    friend bool operator==(const ConnectionState&, const ConnectionState&) = default;
};

struct EventStepResult {
    bool changed = false;
    bool signed_in = false;  // a sign-in was handled: channel histories are fetched again
};

struct LauncherFetch {
    AssistantRole role;
    FetchRequest request;
};

struct ChannelCreated {
    std::string name;
    std::optional<std::string> channel;  // its key, when the reply named it
};

struct AccessRequest {
    std::string channel;
    std::string name;
};

class HubLive {
public:
    explicit HubLive(HubSender sender);

    void push_session_event(SessionEvent event) { events_.push_back(std::move(event)); }
    EventStepResult apply_session_events(std::int64_t now, std::vector<MachineInput> extra);
    bool pump();
    void flush_outbox();
    bool apply_pane_outputs(std::vector<hub::HubPaneOutput> outputs, std::int64_t now);
    // The answered-frame that closes the question in the store, when the answer was queued.
    std::optional<MachineInput> answer_question(std::string_view question, std::optional<std::string_view> choice,
                                                std::optional<std::string_view> text);
    bool refresh_collections();
    std::optional<std::int64_t> next_deadline() const;
    bool set_users(std::vector<principals::User> users);
    bool set_grants(std::vector<protocol::GrantRow> grants);
    // Adopts a feed-index build made off the frame thread for the session's current events; the
    // index it replaces comes back through `retired`.
    bool adopt_feed_index(hub::FeedBuild build, std::shared_ptr<const hub::FeedIndex>* retired) {
        return session_ && session_->adopt_feed_index(std::move(build), retired);
    }

    const LauncherState* launcher_status(AssistantRole role) const;
    std::optional<std::uint64_t> launcher_channel(AssistantRole role) const;
    bool open_assistant(AssistantRole role, const AssistantProfile& profile, LaunchContext context,
                        std::optional<std::string> greeting, std::int64_t now);
    bool renew_assistant(AssistantRole role, const AssistantProfile& profile, LaunchContext context,
                         std::optional<std::string> greeting, std::int64_t now);
    bool on_asset_listing(AssistantRole role, const std::vector<protocol::CapabilityAsset>& assets, std::int64_t now);
    bool on_specialist_prompt(AssistantRole role, std::string prompt, std::int64_t now);
    bool on_specialist_prompt_failed(AssistantRole role, std::string_view error);
    bool fail_configuration(AssistantRole role, std::string_view error);

    // Results for the hub slot and the frame loop; each take leaves its list empty.
    std::vector<std::string> take_notices() { return std::exchange(notices_, {}); }
    std::vector<ChannelCreated> take_created_channels() { return std::exchange(created_, {}); }
    std::vector<std::string> take_history_channels() { return std::exchange(history_channels_, {}); }
    std::vector<std::string> take_new_lane_channels() { return std::exchange(new_lane_channels_, {}); }
    std::vector<LauncherFetch> take_launcher_fetches() { return std::exchange(launcher_fetches_, {}); }
    std::optional<std::pair<hub::InspectTarget, std::string>> take_inspection() { return std::exchange(inspection_, {}); }
    std::optional<AccessRequest> take_access_request() { return std::exchange(access_request_, {}); }
    bool take_grants_stale() { return std::exchange(grants_stale_, false); }

    const ConnectionState& connection() const noexcept { return connection_; }
    const std::optional<std::string>& sign_in_address() const noexcept { return sign_in_address_; }
    const hub::HubSession* session() const noexcept { return session_.get(); }
    // The user's organisation of the hub (read marks, sections, drafts), which every hosting shows.
    const hub::HubState& state() const noexcept { return state_; }
    const HubMachine& machine() const noexcept { return *machine_; }
    const hub::KindTable& kinds() const noexcept { return kinds_; }
    bool follows(std::string_view channel) const { return followed_.contains(std::string(channel)); }

private:
    struct LauncherSlot {
        AssistantRole role;
        AssistantLauncher launcher;
    };
    struct PendingCreate {
        std::string name;  // trimmed, for notices and logs
        std::optional<std::string> section;
    };

    void apply_event(SessionEvent event, std::vector<MachineInput>& inputs, bool& signed_in);
    void sign_in(const std::string& user);
    void follow(const std::string& channel, std::int64_t now);
    void follow_visible_channels(std::int64_t now);
    void lapse_questions(std::int64_t now, bool& changed);
    void release_held(std::int64_t now);
    void update_own_deadline(std::int64_t now);
    std::optional<std::size_t> open_launcher(AssistantRole role, const AssistantProfile& profile);
    bool drive_launcher(std::size_t slot, std::int64_t now);
    LauncherSlot* slot_of(AssistantRole role);
    const LauncherSlot* slot_of(AssistantRole role) const;
    std::optional<std::string> connected_user() const;

    HubSender sender_;
    std::unique_ptr<HubMachine> machine_;
    std::unique_ptr<hub::HubSession> session_;
    hub::HubState state_;
    hub::KindTable kinds_;
    std::vector<LauncherSlot> launchers_;
    ConnectionState connection_{ConnectionState::Idle{}};
    std::optional<std::string> user_;
    std::optional<std::string> sign_in_address_;
    std::vector<SessionEvent> events_;
    std::unordered_set<std::string> followed_;
    std::vector<std::string> new_lane_channels_;
    std::vector<std::string> history_channels_;
    std::vector<LauncherFetch> launcher_fetches_;
    std::vector<ChannelCreated> created_;
    std::vector<std::string> notices_;
    std::optional<std::pair<hub::InspectTarget, std::string>> inspection_;
    std::optional<AccessRequest> access_request_;
    std::map<std::uint64_t, PendingCreate> pending_creates_;
    std::map<std::uint64_t, std::string> pending_deletes_;
    // Messages in flight, by job, with their channel and text: one that fails is the user's
    // notice; one whose reply was lost is looked for in the channel before the user is told.
    struct PendingSend {
        std::uint64_t channel = 0;
        std::string text;
    };
    std::map<std::uint64_t, PendingSend> pending_sends_;
    // What the session shows of a command whose reply was lost: the user's message in the
    // channel, a channel of that name in the list.
    bool holds_my_message(std::uint64_t channel, std::string_view text) const;
    bool lists_channel(std::string_view name) const;
    // Messages (with their channel) and answers that could not go out, kept for the next sign-in
    // instead of lost.
    std::vector<std::pair<PendingSend, protocol::ServiceCommand>> held_sends_;
    std::vector<protocol::OutboundFrame> held_frames_;
    std::uint64_t channel_command_counter_ = 0;
    std::optional<std::int64_t> own_deadline_;
    std::int64_t now_ = 0;
    std::uint64_t diagnostics_cursor_ = 0;
    std::uint64_t diagnostics_revision_ = 0;
    bool refollow_wanted_ = false;
    bool base_subscribed_ = false;
    bool grants_stale_ = false;
};

}  // namespace velmar::velmar_hub
