// The live client's record, its connection state machine and the event step.
#include "hub/velmar_hub/live.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "hub/velmar_hub/rows.hpp"
#include "net/pipeline/collections.hpp"
#include "net/pipeline/user_choices.hpp"
#include "net/protocol/commands/socket_commands.hpp"

namespace velmar::velmar_hub {
namespace {

constexpr std::string_view kLiveLog = "velmar_hub";
constexpr std::string_view kBaseChannels[] = {"agent", "sessionEvents", "channel", "admin", "schedulerEvents"};

bool connection_moved(const ConnectionState& before, const ConnectionState& after) { return !(before == after); }

}  // namespace

// The machine exists from the start and is used without a null check, while session_ is made at
// the first sign-in, so code that needs it must test it.
HubLive::HubLive(HubSender sender)
    : sender_(std::move(sender)), machine_(std::make_unique<HubMachine>()), kinds_(hub::transcript_kinds()) {}

// Reconnecting counts as having a user, so a dropped connection does not look like a sign-out to
// callers.
std::optional<std::string> HubLive::connected_user() const {
    if (const auto* signed_in = std::get_if<ConnectionState::SignedIn>(&connection_.value)) return signed_in->user;
    if (const auto* again = std::get_if<ConnectionState::Reconnecting>(&connection_.value)) return again->user;
    return std::nullopt;
}

// For the same user, a repeated sign-in keeps the session, store and launchers and renews only the
// connection state and the follow-up work. For another user the old data is dropped first, and the
// rest of the method then builds a new session.
void HubLive::sign_in(const std::string& user) {
    if (session_ && session_->user_id() != user) {
        // Another user signed in on this client: nothing of the previous user's hub may show in
        // the new one, so the session, what it followed and the store it read go.
        log::info(kLiveLog, "[velmar-hub] signed in as another user; the previous user's hub is dropped");
        session_.reset();
        state_ = hub::HubState{};
        followed_.clear();
        history_channels_.clear();
        held_sends_.clear();
        pending_sends_.clear();
        held_frames_.clear();
        launchers_.clear();
        pending_creates_.clear();
        pending_deletes_.clear();
        machine_ = std::make_unique<HubMachine>();
        // The flag belongs to the machine just replaced; left true, the base channels would not be
        // subscribed on the new one.
        base_subscribed_ = false;
        diagnostics_cursor_ = 0;
        diagnostics_revision_ = 0;
    }
    user_ = user;
    if (!session_) {
        // Only the orchestrator's launcher comes with the session; another role gets its slot when
        // open_launcher is first called for it.
        session_ = std::make_unique<hub::HubSession>(user);
        launchers_.push_back(LauncherSlot{AssistantRole::kOrchestrator, AssistantLauncher(user, hub_agent_profile())});
    }
    connection_.value = ConnectionState::SignedIn{user};
    sign_in_address_.reset();
    // After a return, every channel still followed goes back on history_channels_, sorted so that
    // the order does not depend on the set's.
    history_channels_.assign(followed_.begin(), followed_.end());
    std::sort(history_channels_.begin(), history_channels_.end());
    refollow_wanted_ = true;
    grants_stale_ = true;
}

// Updates the connection state at once but only collects the machine's inputs.
// apply_session_events ingests them together afterwards, when sign_in has already replaced the
// machine if it had to.
void HubLive::apply_event(SessionEvent event, std::vector<MachineInput>& inputs, bool& signed_in) {
    std::visit(
        [&](auto& item) {
            using E = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<E, SessionEvent::Registered>) {
                sign_in(item.user);
                inputs.push_back(MachineInput{MachineInput::Registered{item.user, item.version}});
                signed_in = true;
            } else if constexpr (std::is_same_v<E, SessionEvent::Disconnected>) {
                // Other states stay as they are; Reconnecting already names its user.
                if (auto* signed_in_state = std::get_if<ConnectionState::SignedIn>(&connection_.value))
                    connection_.value = ConnectionState::Reconnecting{signed_in_state->user};
                sign_in_address_.reset();
                inputs.push_back(MachineInput{MachineInput::Disconnected{}});
            } else if constexpr (std::is_same_v<E, SessionEvent::Connecting>) {
                // With a known user the state stays Reconnecting rather than falling back to
                // Connecting, and the attempt number is not kept.
                if (const auto user = connected_user())
                    connection_.value = ConnectionState::Reconnecting{*user};
                else
                    connection_.value = ConnectionState::Connecting{item.attempt};
                sign_in_address_.reset();
                inputs.push_back(MachineInput{MachineInput::Disconnected{}});
            } else {
                // A redirect only stores the address to sign in at. Heartbeats, and kinds other
                // than Plain, stop here and never reach the machine.
                if (const auto* redirect = std::get_if<SessionEvent::Redirect>(&item.kind))
                    sign_in_address_ = redirect->address;
                else if (std::holds_alternative<SessionEvent::Plain>(item.kind) && item.type != "ServerHeartbeat")
                    inputs.push_back(MachineInput{MachineInput::Frame{std::move(item.type), std::move(item.body)}});
            }
        },
        event.value);
}

void HubLive::follow(const std::string& channel, std::int64_t now) {
    // The insert is the guard: a channel followed before returns here, so launcher links and
    // visible channels can overlap without a second subscription.
    if (!followed_.insert(channel).second) return;
    machine_->submit(protocol::subscribe_channel(channel, now), now);
    new_lane_channels_.push_back(channel);
    history_channels_.push_back(channel);
}

// The user's number comes from the session's user list, which may be filled after sign-in.
// set_users therefore raises refollow_wanted_, so that channels are judged again with the number
// known.
void HubLive::follow_visible_channels(std::int64_t now) {
    const std::optional<std::string> user = connected_user();
    std::optional<std::uint32_t> number;
    if (session_ && user)
        for (const principals::User& entry : session_->users())
            if (entry.principal.id == *user) number = entry.id;
    const std::optional<std::string_view> email = user ? std::optional<std::string_view>(*user) : std::nullopt;
    for (const auto& [key, row] : machine_->store().channel.lookup_all())
        if (!followed_.contains(key) && pipeline::channel_listed(row.name, row.channel_type, email, number))
            follow(key, now);
    // Cleared only here, and the event step calls this only when the machine is ready, so a wish
    // raised earlier is kept until then.
    refollow_wanted_ = false;
}

// Held frames go to the outbox before the held commands are submitted, and each send is filed
// under its new job number. std::exchange empties each list first, so nothing is released twice.
void HubLive::release_held(std::int64_t now) {
    for (protocol::OutboundFrame& frame : std::exchange(held_frames_, {})) machine_->push_outbox(std::move(frame));
    for (auto& [send, command] : std::exchange(held_sends_, {}))
        pending_sends_[machine_->submit(std::move(command), now)] = std::move(send);
}

// Ingests events and extra inputs, copies what changed into the session, then acts on it. The
// order matters: questions are refreshed before they are lapsed, and launchers run last, when they
// can see the new sessions, channels and questions.
EventStepResult HubLive::apply_session_events(std::int64_t now, std::vector<MachineInput> extra) {
    const ConnectionState connection_before = connection_;
    const std::optional<std::string> address_before = sign_in_address_;
    now_ = now;
    EventStepResult result;
    std::vector<MachineInput> inputs;
    for (SessionEvent& event : std::exchange(events_, {})) apply_event(std::move(event), inputs, result.signed_in);
    for (MachineInput& input : extra) inputs.push_back(std::move(input));
    machine_->ingest(std::move(inputs), now);

    bool changed = false;
    if (machine_->ready() && !base_subscribed_) {
        for (const std::string_view name : kBaseChannels) machine_->submit(protocol::subscribe_channel(name, now), now);
        base_subscribed_ = true;
    }
    // Asks for a sign-in in this very batch, not just a ready machine.
    if (result.signed_in && machine_->ready()) release_held(now);
    const bool views_changed = machine_->changed("channel_views");
    if (views_changed || refollow_wanted_) {
        if (machine_->ready()) follow_visible_channels(now);
        if (views_changed && session_) {
            session_->set_channels(hub_channel_rows(machine_->query("channel_views")));
            changed = true;
        }
    }
    if (machine_->changed("transcript_events") && session_) {
        session_->set_events(hub_events(machine_->query("transcript_events")));
        changed = true;
    }
    if (machine_->changed("session_list") && session_) {
        std::vector<hub::SessionRow> rows = hub_session_rows(machine_->query("session_list"));
        // Taken before the rows are moved away; the launchers need the ids to notice that their
        // session is gone.
        const std::vector<std::string> ids = session_ids(rows);
        session_->set_sessions(std::move(rows));
        changed = true;
        for (LauncherSlot& slot : launchers_) slot.launcher.on_live_sessions(ids);
    }
    changed |= refresh_collections();
    lapse_questions(now, changed);
    for (std::size_t slot = 0; slot < launchers_.size(); ++slot) changed |= drive_launcher(slot, now_);

    result.changed = changed || connection_moved(connection_before, connection_) || address_before != sign_in_address_;
    return result;
}

// Each changed view is copied over, with no early return after the first. It runs again after
// answered frames made on this side are ingested, since those can alter the same views.
bool HubLive::refresh_collections() {
    if (!session_) return false;
    bool ran = false;
    if (machine_->changed("conversation_states")) {
        session_->set_conversation_states(hub_conversation_states(machine_->query("conversation_states")));
        ran = true;
    }
    if (machine_->changed("live_turns")) {
        session_->set_live_turns(hub_live_turns(machine_->query("live_turns")));
        ran = true;
    }
    if (machine_->changed("user_choices")) {
        session_->set_questions(hub_questions(machine_->query("user_choices")));
        ran = true;
    }
    return ran;
}

void HubLive::update_own_deadline(std::int64_t now) {
    own_deadline_.reset();
    if (!session_) return;
    // Strictly later expiries only: at now 1000, the expiries 1000, 1400 and 1200 give 1200.
    for (const auto& [session, stored] : session_->open_questions())
        if (stored.expiry > now && (!own_deadline_ || stored.expiry < *own_deadline_)) own_deadline_ = stored.expiry;
}

// Cancels overdue questions of sessions no launcher is linked to. A linked session's question is
// left to drive_launcher, so that its cancellation goes through the launcher's
// one-answer-at-a-time rule.
void HubLive::lapse_questions(std::int64_t now, bool& changed) {
    if (!session_) return;
    std::vector<std::string_view> linked;
    for (const LauncherSlot& slot : launchers_)
        if (const auto* state = std::get_if<LauncherState::Linked>(&slot.launcher.state().value))
            linked.push_back(state->session);
    std::vector<std::pair<std::string, std::string>> lapsed;  // (session, question id)
    for (const auto& [session, stored] : session_->open_questions())
        if (stored.expiry <= now && std::find(linked.begin(), linked.end(), session) == linked.end())
            lapsed.emplace_back(session, stored.question.correlation_id);
    std::sort(lapsed.begin(), lapsed.end());
    std::vector<MachineInput> frames;
    for (const auto& [session, question] : lapsed) {
        log::info(kLiveLog, "[velmar-hub] question {} lapsed; cancelling (the Java auto-cancel)", question);
        // While the machine is not ready no frame comes back; the question stays open and is tried
        // again in a later step.
        if (auto frame = answer_question(question, std::nullopt, std::nullopt)) frames.push_back(std::move(*frame));
    }
    if (!frames.empty()) {
        machine_->ingest(std::move(frames), now);
        changed |= refresh_collections();
    }
    // Every batch: questions that arrived in it count, and a lapsed one no longer wakes the loop.
    update_own_deadline(now);
}

// The earlier of the two, or the one that exists: 1200 for a question and 900 for a command give
// 900.
std::optional<std::int64_t> HubLive::next_deadline() const {
    const std::optional<std::int64_t> commands = machine_->next_deadline();
    if (!own_deadline_) return commands;
    if (!commands) return own_deadline_;
    return std::min(*own_deadline_, *commands);
}

bool HubLive::set_users(std::vector<principals::User> users) {
    if (!session_) return false;
    session_->set_users(std::move(users));
    refollow_wanted_ = true;
    return true;
}

bool HubLive::set_grants(std::vector<protocol::GrantRow> grants) {
    return session_ ? session_->set_grants(std::move(grants)) : false;
}

// Queues the message for the server and returns the matching local frame. The caller must ingest
// that frame, since this method does not tell the machine's store of the answer.
std::optional<MachineInput> HubLive::answer_question(std::string_view question, std::optional<std::string_view> choice,
                                                     std::optional<std::string_view> text) {
    auto answer = session_ ? session_->answer_command(question, choice, text) : std::nullopt;
    if (!answer) {
        log::warn(kLiveLog, "[velmar-hub] answer for unknown question {}; dropped", question);
        return std::nullopt;
    }
    if (!machine_->ready()) {
        log::warn(kLiveLog, "[velmar-hub] answer {} refused (not ready); the question stands", question);
        return std::nullopt;
    }
    machine_->push_outbox(std::move(answer->message));
    auto [type, body] = pipeline::user_choice_answered_frame(answer->session);
    return MachineInput{MachineInput::Frame{std::move(type), std::move(body)}};
}

}  // namespace velmar::velmar_hub
