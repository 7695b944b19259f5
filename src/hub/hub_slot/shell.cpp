#include "hub/hub_slot/shell.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "base/log.hpp"
#include "access/principals/directory.hpp"
#include "base/panic.hpp"
#include "hub/hub/seed.hpp"
#include "hub/hub_slot/fetches.hpp"
#include "net/pipeline/history.hpp"
#include "net/protocol/rest/paths.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::hub_slot {
namespace {

using velmar_hub::LauncherState;

}  // namespace

std::uint64_t now_epoch_millis() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void HubShell::post_notes(std::vector<std::string> notes) {
    for (std::string& note : notes) {
        log::warn(kLogTarget, "[hub] {}", note);
        latest_note_number = ++note_count;
        latest_note = std::move(note);
        ++revision;
    }
}

principals::Directory offline_directory() {
    principals::Directory directory;
    (void)directory.apply(principals::UsersAnswer{hub::seed::directory_people()});
    return directory;
}

hub::HubMember offline_me() {
    const std::vector<principals::User> people = hub::seed::directory_people();
    VELMAR_ASSERT(!people.empty(), "the seed's directory has a local user");
    const principals::User& me = people.front();
    for (hub::HubMember& member : hub::seed::members())
        if (member.key == me.principal) return std::move(member);
    return hub::HubMember{me.principal, me.display, std::nullopt, true, me.photo == principals::PhotoState::kPresent};
}

HubSlot HubSlot::new_mock() {
    auto core = std::make_unique<MockCore>(MockCore{offline_me(), std::nullopt, hub::seed::item_kinds()});
    auto shell = std::make_shared<HubShell>();
    shell->mock = std::move(core);
    return HubSlot(std::move(shell));
}

HubSlot HubSlot::go_live(velmar_hub::HubSender sender, session::RestPool& rest) {
    std::fputs("[hub] live: every hosting reads the ONE fed shell -- history replays on follow, selection and "
               "reconnect (one page per channel/session); read state not persisted (OPEN.md)\n",
               stderr);
    auto shell = std::make_shared<HubShell>();
    shell->live = true;
    shell->fed = std::make_unique<FedShell>(FedShell{velmar_hub::HubLive(std::move(sender)), &rest, {}, {}, {}});
    return HubSlot(std::move(shell));
}

bool HubSlot::tab_caret_blinks_in(std::uint64_t window) const {
    for (const auto& [tab, held_by] : shell_->blinking_tabs)
        if (!held_by || *held_by == window) return true;
    return false;
}

std::optional<std::string> HubSlot::status_text(AssistantRole role) const {
    if (!shell_->live) {
        if (role != AssistantRole::kOrchestrator) return "Not available on the mock feed — run with VELMAR_LIVE=1";
        if (!shell_->mock->counterpart) return "Not started";
        return std::nullopt;
    }
    const LauncherState* state = shell_->fed->session.launcher_status(role);
    if (state == nullptr) return "Connecting…";
    if (state->is<LauncherState::Idle>()) return "Not started";
    if (state->is<LauncherState::Resolving>() || state->is<LauncherState::Requested>())
        return "Starting the conversation…";
    if (const auto* failed = std::get_if<LauncherState::Failed>(&state->value)) return "Could not start: " + failed->text;
    if (const auto* ended = std::get_if<LauncherState::Ended>(&state->value)) return "Ended: " + ended->text;
    return std::nullopt;
}

bool HubSlot::start_conversation(AssistantRole role, std::int64_t now, bool force, const ReviewTarget* review) {
    HubShell& shell = *shell_;
    ++shell.revision;
    if (shell.live) {
        velmar_hub::HubLive& live = shell.fed->session;
        const bool orchestrator = role == AssistantRole::kOrchestrator;
        const velmar_hub::AssistantProfile& profile =
            orchestrator ? velmar_hub::hub_agent_profile() : velmar_hub::agent_creator_profile();
        // The reviewed agent's name greets only a review of a session.
        const std::optional<std::string_view> target =
            review && !review->session_id.empty() ? std::optional<std::string_view>(review->session_id) : std::nullopt;
        const std::optional<std::string_view> name =
            target ? std::optional<std::string_view>(review->name) : std::nullopt;
        velmar_hub::LaunchContext context = orchestrator
                                                ? velmar_hub::LaunchContext::own("")
                                                : velmar_hub::LaunchContext::specialist("agent-creator", "REVIEW", target);
        std::optional<std::string> greeting =
            orchestrator ? std::nullopt : std::optional<std::string>(velmar_hub::review_greeting(name));
        // A conversation that is not running starts again on a reopen too.
        const LauncherState* state = live.launcher_status(role);
        const bool restart_due = state == nullptr || state->is<LauncherState::Idle>() ||
                                 state->is<LauncherState::Failed>() || state->is<LauncherState::Ended>();
        const bool started = force ? live.renew_assistant(role, profile, std::move(context), std::move(greeting), now)
                                   : live.open_assistant(role, profile, std::move(context), std::move(greeting), now);
        // The old launch's listing and prompt replies must not land on the new one.
        if (started && (force || restart_due)) forget_role_fetches(*shell.fed, role);
        live.pump();
        return started;
    }
    if (role != AssistantRole::kOrchestrator) {
        log::warn(kLogTarget,
                  "[hub] {} has no conversation on the MOCK feed (there is one scripted counterpart, the "
                  "orchestrator's) -- run with VELMAR_LIVE=1",
                  velmar_hub::role_name(role));
        return false;
    }
    MockCore& core = *shell.mock;
    if (force || !core.counterpart)
        core.counterpart.emplace(kCounterpartChannel, hub::directory_entry(core.local_user.key, core.local_user.name), now);
    return true;
}

std::optional<std::string> HubSlot::channel_name(std::uint64_t id, std::string_view fallback) const {
    if (!shell_->live) return std::string(fallback);
    const hub::HubSession* session = shell_->fed->session.session();
    if (session == nullptr) return std::nullopt;
    if (const auto key = session->channel_name(id)) return std::string(*key);
    return std::nullopt;
}

std::optional<std::string> session_payload_text(const hub::HubSession* session, std::string_view key) {
    if (session == nullptr || key.empty()) return std::nullopt;
    return session->channel_key_for_name(key);
}

std::optional<std::string> HubSlot::payload_text(std::string_view key) const {
    if (!shell_->live) return std::string(key);
    return session_payload_text(shell_->fed->session.session(), key);
}

std::vector<HubOutcome> HubSlot::take_outcome() {
    HubShell& shell = *shell_;
    if (shell.live) {
        for (velmar_hub::ChannelCreated& created : shell.fed->session.take_created_channels())
            shell.outcomes.push_back(HubOutcome{std::move(created.name), std::move(created.channel)});
    }
    return std::exchange(shell.outcomes, {});
}

void HubSlot::land(LandedView view) {
    shell_->inspector_target.reset();
    shell_->landed_view = std::move(view);
    ++shell_->landed_count;
}

void HubSlot::register_listener(std::shared_ptr<ui_shell::WorkerPool> pool) {
    static std::atomic<std::uint64_t> registrations{1};
    std::shared_ptr<const hub::FeedIndex> installed;
    if (shell_->live && shell_->fed->session.session() != nullptr) installed = shell_->fed->session.session()->feed_index();
    shell_->feed_index = FeedIndexWorker{std::nullopt, fmt::format("hub.feed-index#{}", registrations.fetch_add(1)),
                                         std::move(pool), std::make_shared<FeedIndexMailbox>(), std::move(installed)};
}

bool HubSlot::publication_step() {
    FeedIndexWorker& worker = *shell_->feed_index;
    velmar_hub::HubLive& live = shell_->fed->session;
    bool changed = false;
    std::optional<std::optional<hub::FeedBuild>> taken = worker.mailbox->take();
    if (taken && !*taken) {
        log::warn(kLogTarget, "[hub] publication metadata build failed; waiting for the next transcript emission");
    } else if (taken) {
        hub::FeedBuild kept = **taken;  // the snapshot and index go to the retirement thread, adopted or not
        std::shared_ptr<const hub::FeedIndex> displaced;
        if (live.adopt_feed_index(std::move(**taken), &displaced)) changed = kept.changed;
        // Installed or stale, the worker follows what the session holds now; a closed session holds nothing.
        std::shared_ptr<const hub::FeedIndex> previous = std::move(worker.installed);
        if (const hub::HubSession* open = live.session()) worker.installed = open->feed_index();
        worker.pool->retire_payload(std::move(kept));
        worker.pool->retire_payload(std::move(displaced));
        worker.pool->retire_payload(std::move(previous));
    }
    const hub::HubSession* session = live.session();
    if (session == nullptr || worker.submitted == session->stamp()) return changed;
    worker.submitted = session->stamp();
    worker.pool->submit(ui_shell::PoolJob{
        .lane = worker.name,
        .label = "pairs",
        .body =
            [mailbox = worker.mailbox, snapshot = session->events(), index = session->feed_index(),
             stamp = session->stamp()](const ui_shell::WakeHook& wake) {
                const ui_shell::PerfSpan span = ui_shell::perf_span_start("hub.feed-index (off-thread)");
                hub::FeedBuild build = hub::FeedIndex::build(snapshot, index, stamp);
                ui_shell::perf_span_end(span);
                // A burst of builds wakes the frame thread once: only the put into an empty box does.
                if (mailbox->put_feed_index(std::optional<hub::FeedBuild>(std::move(build))) && wake) wake();
            },
        .on_failure =
            [mailbox = worker.mailbox](const ui_shell::WakeHook& wake) {
                if (mailbox->put_feed_index(std::optional<hub::FeedBuild>()) && wake) wake();
            }});
    return changed;
}

namespace {

// True when a request went out: none for a channel already asked this session.
bool request_history_page(FedShell& fed, const std::string& channel) {
    if (fed.rest == nullptr || !fed.history_requested.insert(channel).second) return false;
    const protocol::RestTarget target = protocol::channel_history_request(channel);
    session::RestRequest request;
    request.path = target.path;
    for (const auto& [key, value] : target.query) request.query(key, value);
    const session::RestId id = fed.rest->submit_with_finish(
        std::move(request),
        [channel](session::RestReply reply) { return history_page_finish(channel, std::move(reply)); });
    fed.history_fetches.emplace(id, channel);
    return true;
}

}  // namespace

void HubSlot::request_channel_history(const std::string& channel) {
    if (shell_->fed) (void)request_history_page(*shell_->fed, channel);
}

bool HubSlot::pump(std::int64_t now) {
    HubShell& shell = *shell_;
    bool changed = false;
    std::vector<std::string> notes;
    if (shell.live) {
        changed = pump_live(now, notes);
    } else if (shell.mock->counterpart) {
        changed = shell.mock->counterpart->advance(now);
    }
    if (changed) ++shell.revision;
    shell.post_notes(std::move(notes));
    return changed;
}

std::optional<std::int64_t> HubSlot::next_deadline() const {
    if (!shell_->live || !shell_->fed) return std::nullopt;
    return shell_->fed->session.next_deadline();
}

bool HubSlot::pump_live(std::int64_t now, std::vector<std::string>& notes) {
    HubShell& shell = *shell_;
    FedShell& fed = *shell.fed;
    std::vector<velmar_hub::MachineInput> replayed;
    FetchReplies replies;
    if (fed.rest != nullptr) {
        for (session::RestCompletion& done : fed.rest->take_replies()) {
            if (route_fetch_reply(fed, done, replies)) continue;
            const auto fetch = fed.history_fetches.find(done.id);
            if (fetch == fed.history_fetches.end()) continue;  // nobody waits for it any more
            const std::string channel = std::move(fetch->second);
            fed.history_fetches.erase(fetch);
            HistoryPage* page = done.payload.get<HistoryPage>();
            if (page != nullptr && page->has_value()) {
                log::info(kLogTarget, "[hub] replayed {} history events for {}", (*page)->size(), channel);
                for (pipeline::ReplayFrame& frame : **page)
                    replayed.push_back({velmar_hub::MachineInput::Frame{std::move(frame.type_name), std::move(frame.text)}});
            } else if (page != nullptr) {
                log::warn(kLogTarget, "[hub] history replay failed for {}: {} -- a re-selection retries", channel,
                          page->error());
                fed.history_requested.erase(channel);
            } else {
                log::warn(kLogTarget,
                          "[hub] history replay for {}: no payload (the finish step failed) -- a re-selection retries",
                          channel);
                fed.history_requested.erase(channel);
            }
        }
    }
    const velmar_hub::EventStepResult step = fed.session.apply_session_events(now, std::move(replayed));
    bool changed = step.changed;
    if (step.signed_in) {
        // A new session replays every channel again on follow, selection or reconnect.
        fed.history_requested.clear();
        fed.history_fetches.clear();
        fed.followed.reset();
    }
    for (const std::string& channel : fed.session.take_history_channels()) request_channel_history(channel);
    changed |= fed.session.pump();
    for (std::string& note : fed.session.take_notices()) notes.push_back(std::move(note));
    changed |= apply_grants_reply(fed, replies);
    send_wanted_fetches(fed);
    changed |= apply_launcher_replies(fed, std::move(replies), now);
    if (shell.feed_index) changed |= publication_step();
    return changed;
}

}  // namespace velmar::hub_slot
