// The live client's outgoing side: the outbox, the outcomes of channel commands, the pane's
// outputs, and the assistant launchers' slots.
#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/unicode.hpp"
#include "hub/hub/live_message.hpp"
#include "hub/velmar_hub/live.hpp"
#include "net/pipeline/user_choices.hpp"
#include "net/protocol/commands/socket_commands.hpp"

namespace velmar::velmar_hub {
namespace {

constexpr std::string_view kPumpLog = "velmar_hub";
// These two names are matched against a refused frame's request_type in flush_outbox to decide
// whether it is kept or dropped.
constexpr std::string_view kAnswerType = "UserChoiceResponse";
constexpr std::string_view kSendType = "SendEventRequestDTO";

// pump calls this only when no reply could be parsed. An outcome that is neither a timeout nor
// unavailable is therefore reported as unreadable, while a refusal the server did spell out gets
// its own notice there.
std::string create_failure(const std::string& name, const protocol::ReplyOutcome& outcome) {
    if (std::holds_alternative<protocol::TimedOut>(outcome))
        return fmt::format("Creating channel '{}' is not confirmed: no reply from the server, and the channel list "
                           "does not show it yet",
                           name);
    if (std::holds_alternative<protocol::Unavailable>(outcome))
        return fmt::format("Could not create channel '{}': not connected", name);
    return fmt::format("Could not create channel '{}': the reply could not be read", name);
}

// The timeout text may say that the list still shows the channel because pump has just checked it:
// a timed-out delete whose name is gone from the list is taken as done and never gets here.
std::string delete_failure(const std::string& name, const protocol::ReplyOutcome& outcome) {
    if (std::holds_alternative<protocol::TimedOut>(outcome))
        return fmt::format("Deleting channel '{}' is not confirmed: no reply from the server, and the channel list "
                           "still shows it",
                           name);
    if (std::holds_alternative<protocol::Unavailable>(outcome))
        return fmt::format("Could not delete channel '{}': not connected", name);
    return fmt::format("Could not delete channel '{}': the reply could not be read", name);
}

// A message the server did not take: what the user is told. The user wrote it, so it never ends
// in the log alone.
std::optional<std::string> send_failure(const std::string& channel, const protocol::ReplyOutcome& outcome) {
    if (std::holds_alternative<protocol::TimedOut>(outcome))
        return fmt::format("Your message to '{}' is not confirmed: no reply from the server, and the channel does not "
                           "show it yet",
                           channel);
    if (std::holds_alternative<protocol::Unavailable>(outcome))
        return fmt::format("Your message to '{}' was not sent: not connected", channel);
    // Empty means the message was accepted and there is nothing to tell. An unreadable reply is
    // worded as "may not have been sent", since the server did answer and could have taken the
    // message.
    const auto reply = protocol::parse_send_reply(outcome);
    if (!reply) return fmt::format("Your message to '{}' may not have been sent: the reply could not be read", channel);
    if (reply->accepted) return std::nullopt;
    return fmt::format("Your message to '{}' was not sent: {}", channel,
                       reply->message.empty() ? "the server refused" : reply->message);
}

}  // namespace

// Compares the text as the transcript displays it, not the raw event, and also requires the author
// to be the signed-in principal, so the same words from someone else do not confirm the message. A
// match without a known author is passed over and the scan goes on. Without a session nothing can
// be confirmed.
bool HubLive::holds_my_message(std::uint64_t channel, std::string_view text) const {
    if (!session_) return false;
    for (const auto& [id, entry] : session_->transcript()) {
        if (entry.channel != channel) continue;
        const hub::TranscriptEntry shown = hub::live_message_entry(entry);
        if (shown.text != text) continue;
        const hub::HubItem* item = shown.payload_as<hub::HubItem>();
        if (item && item->author && *item->author == session_->me().principal) return true;
    }
    return false;
}

bool HubLive::lists_channel(std::string_view name) const {
    if (!session_) return false;
    return std::ranges::any_of(session_->channels(), [&](const hub::HubChannelEntry& channel) { return channel.name == name; });
}

void HubLive::flush_outbox() {
    // Taking the outbox empties it, so a frame is tried once per call. After a refusal it lives on
    // only if it is moved to held_frames_ below.
    for (protocol::OutboundFrame& frame : machine_->take_outbox()) {
        // Frames carry their body as JSON text while the sender wants a parsed value. A body that
        // does not parse is logged and skipped, and the frames behind it still go out.
        auto message = json::parse(frame.body);
        if (!message) {
            log::warn(kPumpLog, "[velmar-hub] unserialisable outbound {}: {}", frame.request_type, message.error().text());
            continue;
        }
        if (sender_(*message)) continue;
        if (frame.request_type == kAnswerType || frame.request_type == kSendType) {
            // What the user wrote must not vanish with a dropped connection; it goes again once
            // the session is signed in again.
            log::warn(kPumpLog, "[velmar-hub] transport refused {} (guard closed); kept until the session is ready again",
                      frame.request_type);
            held_frames_.push_back(std::move(frame));
        } else {
            log::info(kPumpLog, "[velmar-hub] transport refused {} (guard closed); dropped -- reissues on Ready",
                      frame.request_type);
        }
    }
}

bool HubLive::pump() {
    // What was queued since the last wake goes out before outcomes are looked at. The second flush
    // further down sends what the launchers queue in response, so that does not wait for another
    // wake.
    flush_outbox();
    bool changed = false;
    // The list is taken once, so an outcome that settles while this pass runs is handled by the
    // next pump.
    std::vector<event_store::CommandOutcome> outcomes = machine_->take_outcomes();
    for (const event_store::CommandOutcome& outcome : outcomes) {
        if (const auto send = pending_sends_.find(outcome.job); send != pending_sends_.end()) {
            // The entry is moved out before the erase, because the erase invalidates the iterator
            // and the text is still needed to search the transcript.
            const PendingSend sent = std::move(send->second);
            const std::uint64_t channel = sent.channel;
            pending_sends_.erase(send);
            // The name falls back in steps: the display label if there is one, else the channel's
            // key, else the number. For channel 7 without a session the notice says "channel 7".
            std::string name = fmt::format("channel {}", channel);
            if (const auto key = session_ ? session_->channel_name(channel) : std::nullopt) {
                name = std::string(*key);
                for (const auto& [channel_key, display] : session_->channel_labels())
                    if (channel_key == *key) name = display;
            }
            // Only a timeout leaves the result open, so only then is the transcript consulted. If
            // "hello" timed out but the channel already shows the user's "hello", the loss is
            // logged and no notice appears; otherwise send_failure words the notice, or returns
            // nothing for an accepted message.
            if (std::holds_alternative<protocol::TimedOut>(outcome.reply) && holds_my_message(channel, sent.text)) {
                log::info(kPumpLog, "[velmar-hub] the reply to a message to '{}' was lost; the channel holds it -- sent", name);
            } else if (auto failure = send_failure(name, outcome.reply)) {
                notices_.push_back(std::move(*failure));
            }
        }
        // Job numbers come from the machine's single counter, so a job sits in at most one of the
        // three pending maps, and the order in which they are searched does not affect the result.
        if (const auto create = pending_creates_.find(outcome.job); create != pending_creates_.end()) {
            PendingCreate pending = std::move(create->second);
            pending_creates_.erase(create);
            const auto reply = protocol::parse_new_channel_reply(outcome.reply);
            // A lost reply counts as success when the list already holds the trimmed name. The
            // channel's key is read from a reply, so this branch only marks the grants stale;
            // created_ and the section are filled in the accepted branch.
            if (!reply && std::holds_alternative<protocol::TimedOut>(outcome.reply) && lists_channel(pending.name)) {
                log::info(kPumpLog, "[velmar-hub] the reply to creating '{}' was lost; the channel list holds it -- created",
                          pending.name);
                grants_stale_ = true;
            } else if (!reply) {
                notices_.push_back(create_failure(pending.name, outcome.reply));
            } else if (reply->accepted) {
                log::info(kPumpLog, "[velmar-hub] channel '{}' created", pending.name);
                grants_stale_ = true;
                created_.push_back(ChannelCreated{pending.name, reply->channel_id});
                // Placing the channel needs three things: a section asked for at creation, a key
                // in the reply, and a session whose name table can turn that key into the number
                // the hub state uses. If one is absent, the channel is still reported as created
                // but is not put in a section.
                if (pending.section && reply->channel_id && session_)
                    changed |= state_.apply_change(hub::change::SetChannelSection{
                        *pending.section, session_->channel_names().intern(*reply->channel_id)});
            } else {
                notices_.push_back(fmt::format("Could not create channel '{}': {}", pending.name,
                                               reply->text.empty() ? "the server refused" : reply->text));
            }
        } else if (const auto remove = pending_deletes_.find(outcome.job); remove != pending_deletes_.end()) {
            const std::string name = std::move(remove->second);
            pending_deletes_.erase(remove);
            const auto reply = protocol::parse_remove_channel_reply(outcome.reply);
            // The test is the reverse of the one for creation: here the name's absence from the
            // list confirms the command.
            if (!reply && std::holds_alternative<protocol::TimedOut>(outcome.reply) && !lists_channel(name)) {
                log::info(kPumpLog, "[velmar-hub] the reply to deleting '{}' was lost; the channel list no longer holds it "
                                    "-- deleted",
                          name);
                grants_stale_ = true;
            } else if (!reply) {
                notices_.push_back(delete_failure(name, outcome.reply));
            } else if (reply->accepted) {
                log::info(kPumpLog, "[velmar-hub] channel '{}' deleted", name);
                grants_stale_ = true;
            } else {
                std::string reason = reply->text.empty() ? "the server refused" : reply->text;
                // Both directions are added up, so a session in both lists counts twice. Two
                // downstream and one upstream give " (3 sessions still wired to it)"; a single one
                // gives "1 session".
                const std::size_t wired = reply->downstream_session_ids.size() + reply->upstream_session_ids.size();
                if (wired > 0) reason += fmt::format(" ({} session{} still wired to it)", wired, wired == 1 ? "" : "s");
                notices_.push_back(fmt::format("Could not delete channel '{}': {}", name, reason));
            }
        }
        // These three checks run for every outcome, whichever map held its job, so commands
        // without a pending entry, such as a launcher's, also leave a trace in the log. They add
        // no notice for the user.
        if (const auto send = protocol::parse_send_reply(outcome.reply); send && !send->accepted)
            log::warn(kPumpLog, "[velmar-hub] send rejected: {}", send->message);
        if (std::holds_alternative<protocol::TimedOut>(outcome.reply))
            log::warn(kPumpLog, "[velmar-hub] command '{}' timed out", outcome.operation);
        if (std::holds_alternative<protocol::Unavailable>(outcome.reply))
            log::warn(kPumpLog, "[velmar-hub] command '{}' issued while not ready; dropped", outcome.operation);
        // Every launcher is offered every outcome along with its job. The state is read before and
        // after the call, and only a launcher that leaves Requested counts as a change; if it
        // arrives in Linked, the grants must be fetched again.
        for (LauncherSlot& slot : launchers_) {
            const bool requested = slot.launcher.state().is<LauncherState::Requested>();
            slot.launcher.on_session_reply(outcome.reply, outcome.job);
            if (!requested || slot.launcher.state().is<LauncherState::Requested>()) continue;
            changed = true;
            if (slot.launcher.state().is<LauncherState::Linked>()) grants_stale_ = true;
        }
    }
    if (!outcomes.empty()) {
        // pump is given no clock, so the launchers run on the last time stored in now_. All
        // outcomes are handed over first, and each launcher is then driven once for the whole
        // batch.
        for (std::size_t slot = 0; slot < launchers_.size(); ++slot) changed |= drive_launcher(slot, now_);
        flush_outbox();
    }

    // The revision check spares copying and sorting all rows on wakes where nothing was recorded.
    if (const std::uint64_t revision = machine_->store().diagnostic_seq(); revision != diagnostics_revision_) {
        diagnostics_revision_ = revision;
        auto rows = machine_->store().diagnostics.lookup_all();
        // The cursor only works on ascending sequences. With rows 5 and 3 in that order, 5 would
        // move the cursor to 6 and row 3 would never be logged.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [sequence, row] : rows) {
            if (sequence < diagnostics_cursor_) continue;
            log::info(kPumpLog, "[velmar-hub] [diag] {}", row.text);
            diagnostics_cursor_ = sequence + 1;
        }
    }
    return changed;
}

bool HubLive::apply_pane_outputs(std::vector<hub::HubPaneOutput> outputs, std::int64_t now) {
    bool changed = false;
    for (hub::HubPaneOutput& output : outputs) {
        // A return inside this visitor ends the handling of one output only; the loop goes on with
        // the next, and changes already noted are kept.
        std::visit(
            [&](auto& record) {
                using R = std::decay_t<decltype(record)>;
                if constexpr (std::is_same_v<R, hub::HubPaneOutput::Send>) {
                    // The command is built against the session right away, even when it cannot be
                    // sent yet. Having no session gives the same empty result as an unknown
                    // channel, and both end in the drop below.
                    auto command = session_ ? session_->send_input_command(record.channel, record.text, now) : std::nullopt;
                    if (!command) {
                        log::warn(kPumpLog, "[velmar-hub] send to unknown channel {}; dropped", record.channel);
                    } else if (!machine_->ready()) {
                        log::warn(kPumpLog, "[velmar-hub] send to channel {} while not connected; kept until ready",
                                  record.channel);
                        // Submitting now would settle the command at once as unavailable, and the
                        // user would be told that the message was not sent. Held instead, it has
                        // no job number and no deadline until it is submitted.
                        held_sends_.emplace_back(PendingSend{record.channel, record.text}, std::move(*command));
                    } else {
                        // Recording the job after submitting it is early enough, because outcomes
                        // are only read in pump. The text is kept for the transcript search in
                        // case the reply is lost.
                        pending_sends_[machine_->submit(std::move(*command), now)] = PendingSend{record.channel, record.text};
                    }
                } else if constexpr (std::is_same_v<R, hub::HubPaneOutput::Inspect>) {
                    auto inspected = session_ ? session_->inspect(record.entry) : std::nullopt;
                    // An unknown entry leaves an earlier inspection that has not been taken yet in
                    // place.
                    if (inspected)
                        inspection_ = std::move(inspected);
                    else
                        log::warn(kPumpLog, "[velmar-hub] inspect asked for unknown event #{}; dropped", record.entry);
                } else if constexpr (std::is_same_v<R, hub::HubPaneOutput::Change>) {
                    changed |= state_.apply_change(std::move(record.change));
                } else if constexpr (std::is_same_v<R, hub::HubPaneOutput::ViewStateChanged>) {
                    changed = true;
                } else if constexpr (std::is_same_v<R, hub::HubPaneOutput::Answer>) {
                    const std::optional<std::string_view> choice = record.choice;
                    const std::optional<std::string_view> text = record.text;
                    if (session_) {
                        // A question asked in the input channel of a linked launcher is answered
                        // through that launcher, so that its own state moves along. Any other
                        // question falls through to answer_question after the loop.
                        for (std::size_t index = 0; index < launchers_.size(); ++index) {
                            AssistantLauncher& launcher = launchers_[index].launcher;
                            const auto* linked = std::get_if<LauncherState::Linked>(&launcher.state().value);
                            if (linked == nullptr) continue;
                            const auto channel = session_->channel_names().lookup(linked->input_channel);
                            const hub::StoredQuestion* asked = channel ? session_->question_for_channel(*channel) : nullptr;
                            // The channel alone is not enough: the question it holds now must be
                            // the one the user answered. On a mismatch the remaining launchers are
                            // tried.
                            if (asked == nullptr || asked->question.correlation_id != record.question) continue;
                            // Stored as well as passed on, so that a later pump drives the
                            // launchers with a time no older than this answer.
                            now_ = now;
                            launcher.answer(record.question, choice, text);
                            drive_launcher(index, now);
                            if (launcher.take_last_answer_outcome() == true) changed = true;
                            return;
                        }
                    }
                    if (auto frame = answer_question(record.question, choice, text)) {
                        std::vector<MachineInput> frames;
                        frames.push_back(std::move(*frame));
                        // The answered-frame is fed in like a received one, which updates the
                        // store without waiting for the server. The collections are refreshed
                        // straight after, since another ingest would overwrite the machine's list
                        // of what changed.
                        machine_->ingest(std::move(frames), now);
                        changed |= refresh_collections();
                        update_own_deadline(now);
                    }
                } else if constexpr (std::is_same_v<R, hub::HubPaneOutput::CreateChannel>) {
                    // Creations and deletions share one counter, so a creation followed by a
                    // deletion gives "new-channel-1" and "delete-channel-2". A request that is
                    // dropped below still uses up its number.
                    const std::string label = fmt::format("new-channel-{}", ++channel_command_counter_);
                    const std::string name(unicode::trim(record.name));
                    if (!session_) {
                        log::warn(kPumpLog, "[velmar-hub] create channel '{}' before sign-in; dropped", name);
                        return;
                    }
                    // Unlike messages, channel commands are not held while disconnected: the
                    // machine settles them as unavailable, and the next pump turns that into a
                    // "not connected" notice.
                    const std::uint64_t job = machine_->submit(protocol::new_channel(record.name, label), now);
                    pending_creates_[job] = PendingCreate{name, std::move(record.section)};
                } else if constexpr (std::is_same_v<R, hub::HubPaneOutput::DeleteChannel>) {
                    const std::string label = fmt::format("delete-channel-{}", ++channel_command_counter_);
                    const auto key = session_ ? session_->channel_name(record.channel) : std::nullopt;
                    auto command = key ? session_->remove_channel_command(record.channel, label) : std::nullopt;
                    if (!command) {
                        log::warn(kPumpLog, "[velmar-hub] delete of unknown channel {}; dropped", record.channel);
                        return;
                    }
                    // The label is resolved now because the channel may have left the session by
                    // the time the reply arrives. The same text serves the notices and the search
                    // of the channel list after a timeout.
                    std::string name(*key);
                    for (const auto& [channel_key, display] : session_->channel_labels())
                        if (channel_key == *key) name = display;
                    const std::uint64_t job = machine_->submit(std::move(*command), now);
                    pending_deletes_[job] = std::move(name);
                } else if constexpr (std::is_same_v<R, hub::HubPaneOutput::ShowAccess>) {
                    const auto key = session_ ? session_->channel_name(record.channel) : std::nullopt;
                    // There is one slot, so a later request replaces one that has not been taken
                    // yet.
                    if (key)
                        access_request_ = AccessRequest{std::string(*key), record.name};
                    else
                        log::warn(kPumpLog, "[velmar-hub] who-has-access on unknown channel {}; dropped", record.channel);
                } else if constexpr (std::is_same_v<R, hub::HubPaneOutput::MenuCommand>) {
                    log::warn(kPumpLog,
                              "[velmar-hub] host row {} on channel {} reached the shell -- the host's lane should "
                              "have taken it (dropped)",
                              record.id, record.channel);
                }
            },
            output.value);
    }
    return changed;
}

}  // namespace velmar::velmar_hub
