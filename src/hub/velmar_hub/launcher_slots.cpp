// The live client's side of the assistant launchers: one slot a role, the entry points the hub
// slot opens and feeds launches through, and carrying out what a launcher queued.
#include <fmt/format.h>

#include "base/log.hpp"
#include "hub/velmar_hub/live.hpp"
#include "net/pipeline/user_choices.hpp"
#include "net/protocol/commands/socket_commands.hpp"

namespace velmar::velmar_hub {
namespace {

constexpr std::string_view kLauncherSlotsLog = "velmar_hub";

}  // namespace

// The pointer goes into launchers_ and is good only until a slot is added or the list is cleared,
// so use it within the call.
HubLive::LauncherSlot* HubLive::slot_of(AssistantRole role) {
    for (LauncherSlot& slot : launchers_)
        if (slot.role == role) return &slot;
    return nullptr;
}

const HubLive::LauncherSlot* HubLive::slot_of(AssistantRole role) const {
    for (const LauncherSlot& slot : launchers_)
        if (slot.role == role) return &slot;
    return nullptr;
}

const LauncherState* HubLive::launcher_status(AssistantRole role) const {
    const LauncherSlot* slot = slot_of(role);
    return slot != nullptr ? &slot->launcher.state() : nullptr;
}

std::optional<std::uint64_t> HubLive::launcher_channel(AssistantRole role) const {
    const LauncherSlot* slot = slot_of(role);
    if (slot == nullptr || !session_) return std::nullopt;
    const auto* linked = std::get_if<LauncherState::Linked>(&slot->launcher.state().value);
    return linked != nullptr ? session_->channel_names().lookup(linked->input_channel) : std::nullopt;
}

// Finds or makes the role's single slot and gives its index. Profiles are compared by content:
// sign_in makes the orchestrator's slot under hub_agent_profile, so opening that role with an
// equal profile reuses the slot, and any other profile is refused rather than replacing a launcher
// that may be running.
std::optional<std::size_t> HubLive::open_launcher(AssistantRole role, const AssistantProfile& profile) {
    for (std::size_t index = 0; index < launchers_.size(); ++index) {
        if (launchers_[index].role != role) continue;
        const AssistantProfile& own = launchers_[index].launcher.profile();
        if (own == profile) return index;
        log::warn(kLauncherSlotsLog,
                  "[velmar-hub] assistant {} already launches '{}'; an open under '{}' was refused (one launcher per "
                  "kind)",
                  role_name(role), own.asset_path, profile.asset_path);
        return std::nullopt;
    }
    // A launcher is built with the user id, so no slot can be made before the first sign-in.
    if (!user_) return std::nullopt;
    launchers_.push_back(LauncherSlot{role, AssistantLauncher(*user_, profile)});
    return launchers_.size() - 1;
}

// True means a slot took the call, not that a launch began: while a session is linked or under way
// the launcher only notes the open. renew_assistant is the way past that.
bool HubLive::open_assistant(AssistantRole role, const AssistantProfile& profile, LaunchContext context,
                             std::optional<std::string> greeting, std::int64_t now) {
    now_ = now;
    const auto slot = open_launcher(role, profile);
    if (!slot) return false;
    launchers_[*slot].launcher.open(std::move(context), std::move(greeting));
    drive_launcher(*slot, now);
    return true;
}

bool HubLive::renew_assistant(AssistantRole role, const AssistantProfile& profile, LaunchContext context,
                              std::optional<std::string> greeting, std::int64_t now) {
    now_ = now;
    const auto slot = open_launcher(role, profile);
    if (!slot) return false;
    // reset clears only the launcher's own queue. Fetches already handed over to this list must be
    // withdrawn here, or they would still be made for the launch being replaced.
    std::erase_if(launcher_fetches_, [&](const LauncherFetch& fetch) { return fetch.role == role; });
    AssistantLauncher& launcher = launchers_[*slot].launcher;
    launcher.reset();
    launcher.open(std::move(context), std::move(greeting));
    drive_launcher(*slot, now);
    return true;
}

bool HubLive::on_asset_listing(AssistantRole role, const std::vector<protocol::CapabilityAsset>& assets,
                               std::int64_t now) {
    now_ = now;
    LauncherSlot* slot = slot_of(role);
    if (slot == nullptr) return false;
    // A copy, since state() returns a reference to what on_asset_listing changes in place.
    // drive_launcher does not report a state change such as Resolving to Failed, so the comparison
    // below adds it.
    const LauncherState before = slot->launcher.state();
    slot->launcher.on_asset_listing(assets, now);
    const bool driven = drive_launcher(static_cast<std::size_t>(slot - launchers_.data()), now);
    return driven || !(before == slot->launcher.state());
}

bool HubLive::on_specialist_prompt(AssistantRole role, std::string prompt, std::int64_t now) {
    now_ = now;
    LauncherSlot* slot = slot_of(role);
    if (slot == nullptr) return false;
    slot->launcher.on_specialist_prompt(std::move(prompt));
    drive_launcher(static_cast<std::size_t>(slot - launchers_.data()), now);
    return true;
}

// No time is passed in, so the now_ stored by an earlier call serves.
bool HubLive::on_specialist_prompt_failed(AssistantRole role, std::string_view error) {
    LauncherSlot* slot = slot_of(role);
    if (slot == nullptr) return false;
    slot->launcher.on_specialist_prompt_failed(error);
    drive_launcher(static_cast<std::size_t>(slot - launchers_.data()), now_);
    return true;
}

bool HubLive::fail_configuration(AssistantRole role, std::string_view error) {
    LauncherSlot* slot = slot_of(role);
    if (slot == nullptr) return false;
    const auto* resolving = std::get_if<LauncherState::Resolving>(&slot->launcher.state().value);
    // The launcher makes the same test, but its fail_configuration returns nothing, and the caller
    // has to learn whether the error took effect.
    if (resolving == nullptr || !std::holds_alternative<LaunchContext::Own>(resolving->context.value)) return false;
    slot->launcher.fail_configuration(error);
    return true;
}

// Brings the launcher's question up to date, hands on its fetches and notes, then carries out
// effects until none are left. The result tells whether the session's data changed; a launcher
// state change alone does not count.
bool HubLive::drive_launcher(std::size_t index, std::int64_t now) {
    LauncherSlot& slot = launchers_.at(index);
    AssistantLauncher& launcher = slot.launcher;
    bool changed = false;

    if (const auto* linked = std::get_if<LauncherState::Linked>(&launcher.state().value); linked && session_) {
        const auto channel = session_->channel_names().lookup(linked->input_channel);
        const hub::StoredQuestion* asked = channel ? session_->question_for_channel(*channel) : nullptr;
        if (asked != nullptr) {
            launcher.set_question(asked->expiry);
            // The moment of expiry counts as lapsed: with expiry 1000, now 1000 cancels and now
            // 999 does not.
            if (now >= asked->expiry) {
                // The linked session's question ran out: cancel it once, through the launcher.
                const bool idle = !launcher.answer_in_flight();
                launcher.answer(asked->question.correlation_id, std::nullopt, std::nullopt);
                // Cleared only when the launcher took this cancellation; if another answer was
                // already posting, the expiry stays.
                if (idle && launcher.answer_in_flight()) launcher.set_question(std::nullopt);
            }
        } else {
            launcher.set_question(std::nullopt);
        }
    }

    for (FetchRequest& fetch : launcher.take_fetches()) launcher_fetches_.push_back(LauncherFetch{slot.role, std::move(fetch)});
    for (const std::string& note : launcher.take_notes())
        log::warn(kLauncherSlotsLog, "[velmar-hub] assistant {}: {}", role_name(slot.role), note);

    std::vector<MachineInput> answered;
    // Carrying out an effect can queue another: SendAnswer leads to on_answer_outcome, which
    // queues AnswerPosted. Taking the batch out first keeps the inner loop off a vector that
    // grows, and the next round picks up the addition.
    for (std::vector<LauncherEffect> effects = launcher.take_effects(); !effects.empty(); effects = launcher.take_effects()) {
        for (LauncherEffect& effect : effects) {
            std::visit(
                [&](auto& item) {
                    using E = std::decay_t<decltype(item)>;
                    if constexpr (std::is_same_v<E, LauncherEffect::SubmitCommand>) {
                        const std::uint64_t job = machine_->submit(std::move(item.command), now);
                        // Recorded at once, so that on_session_reply can match the reply to this
                        // job.
                        launcher.mark_sent(job);
                    } else if constexpr (std::is_same_v<E, LauncherEffect::SendAnswer>) {
                        // Read once so that sending and the reported outcome agree. When not
                        // ready, the message is dropped and the launcher is free for another try.
                        const bool ready = machine_->ready();
                        if (ready) machine_->push_outbox(std::move(item.message));
                        launcher.on_answer_outcome(ready);
                    } else if constexpr (std::is_same_v<E, LauncherEffect::FollowChannel>) {
                        follow(item.channel, now);
                    } else if constexpr (std::is_same_v<E, LauncherEffect::SessionLinked>) {
                        if (session_) {
                            session_->set_greeting(item.session, item.input_channel, item.greeting, now);
                            changed = true;
                        }
                    } else {
                        // This frame is built here, not received, to tell the machine of the
                        // answer. It waits until the loop ends, so all of them are ingested
                        // together.
                        auto [type, body] = pipeline::user_choice_answered_frame(item.session);
                        answered.push_back(MachineInput{MachineInput::Frame{std::move(type), std::move(body)}});
                    }
                },
                effect.value);
        }
        for (const std::string& note : launcher.take_notes())
            log::warn(kLauncherSlotsLog, "[velmar-hub] assistant {}: {}", role_name(slot.role), note);
    }
    if (!answered.empty()) {
        machine_->ingest(std::move(answered), now);
        changed |= refresh_collections();
    }
    // Comes last because the answers ingested above can change which questions are open.
    update_own_deadline(now);
    return changed;
}

}  // namespace velmar::velmar_hub
