#pragma once
// The application's one hub shell and the handle every hosting of the hub pane shares. The shell
// has two arms: the mock arm over the offline corpus, whose assistant is the scripted counterpart,
// and the live arm over the live client with the slot's own REST pool. Every visible change raises
// the shell's revision, on which each hosting rebuilds; notes are shown once by each hosting.
//
//   HubSlot slot = HubSlot::new_mock();
//   slot.start_conversation(AssistantRole::kOrchestrator, now, false);
//   if (slot.pump(now)) request_redraw();           // once a wake
//   for (HubOutcome& outcome : slot.take_outcome()) app.apply(outcome);
#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "access/principals/directory.hpp"
#include "hub/hub/counterpart.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/session.hpp"
#include "hub/velmar_hub/assistants.hpp"
#include "hub/velmar_hub/live.hpp"
#include "hub/hub/feed_index.hpp"
#include "shell/ui_shell/mailbox.hpp"
#include "net/session/rest.hpp"
#include "shell/ui_shell/worker_pool.hpp"


namespace velmar::hub_slot {

using velmar_hub::AssistantRole;

// The counterpart's channel on the mock arm.
inline constexpr std::uint64_t kCounterpartChannel = 9001;
inline constexpr std::string_view kLogTarget = "velmar_client::hub_slot";

// The event the payload inspector shows, with its payload text.
struct InspectorTarget {
    hub::InspectTarget target;
    std::string payload;
};

// A comparison the application placed for the payload inspector ("Show changes"); the inspector
// shows it in place of an inspected event. What is compared is the application's own record.
struct LandedView {
    std::string title;    // "Changes"
    std::string caption;  // the two compared things, joined with " · "
    std::any comparison;
};

struct HubOutcome {
    std::string text;
    std::optional<std::string> second;
};

// The offline hub's people: the seed's directory people, and the first of them, "me", as a
// member (the seed's member record of that key, else one made from the entry).
principals::Directory offline_directory();
hub::HubMember offline_me();

struct MockCore {
    hub::HubMember local_user;  // the seed directory's first person
    std::optional<hub::Counterpart> counterpart;
    hub::KindTable item_kinds;
};

struct RestIdHash {
    std::size_t operator()(session::RestId id) const noexcept { return std::hash<std::uint64_t>{}(id.value); }
};

// The live arm: the live client and the REST work the slot does for it.
struct FedShell {
    velmar_hub::HubLive session;
    session::RestPool* rest = nullptr;
    std::optional<std::uint64_t> followed;
    std::unordered_map<session::RestId, std::string, RestIdHash> history_fetches;  // by channel key
    std::unordered_set<std::string> history_requested;  // in this session
    // The assistants' context fetches by role and the grants fetch: a newer ask of the same role
    // replaces the older, whose reply is then dropped as unmatched.
    std::optional<session::RestId> grants_fetch;
    std::uint64_t directories_adopted = 0;  // user directories the live session took
    std::vector<std::pair<session::RestId, AssistantRole>> listing_fetches;
    std::vector<std::pair<session::RestId, AssistantRole>> prompt_fetches;
};

// Where the off-thread feed-index build posts its newest result; none inside means it failed.
using FeedIndexMailbox = ui_shell::LatestMailbox<std::optional<hub::FeedBuild>>;

// Builds the live session's feed index ("Show changes") on the build pool, once per emission.
struct FeedIndexWorker {
    std::optional<hub::IndexStamp> submitted;
    std::string name;  // "hub.feed-index#<n>"
    std::shared_ptr<ui_shell::WorkerPool> pool;
    std::shared_ptr<FeedIndexMailbox> mailbox;
    // The metadata installed in the live session as this worker last saw it: taken at
    // registration, refreshed by every result taken, dropped when a result finds the session closed.
    std::shared_ptr<const hub::FeedIndex> installed;
};

struct HubShell {
    bool live = false;
    std::unique_ptr<MockCore> mock;
    std::unique_ptr<FedShell> fed;
    std::optional<FeedIndexWorker> feed_index;
    std::optional<InspectorTarget> inspector_target;
    std::uint64_t inspector_asks = 0;  // raised by every inspect, the same event again included
    // Excludes the inspector target: setting either clears the other.
    std::optional<LandedView> landed_view;
    std::uint64_t landed_count = 0;  // raised by every landing, so the inspector follows each one
    std::vector<std::string> row_picks;  // commands for the application's wire promotion
    std::vector<HubOutcome> outcomes;
    std::optional<std::pair<std::string, std::string>> access_target;  // resource key, name
    std::uint64_t latest_note_number = 0;
    std::optional<std::string> latest_note;
    std::uint64_t revision = 0;
    std::uint64_t note_count = 0;
    // The hub's own copy of the user directory every hosting follows, and its generation: the
    // application publishes it (HubCore::publish_directory) when its directory changes; each
    // hosting takes it at its next refresh.
    std::optional<principals::Directory> directory;
    std::uint64_t directory_generation = 0;
    std::optional<std::uint64_t> directory_copied_at;  // the application's revision of the copy
    // Hub tabs whose composer caret blinks on the frame loop's pulse, each with the window whose
    // step last ticked it (none when it was ticked outside a window's step).
    std::unordered_map<const void*, std::optional<std::uint64_t>> blinking_tabs;
    // The dashboard window whose step is running, while it runs.
    std::optional<std::uint64_t> stepping_window;

    // Logs each note and makes it the latest; each raises the revision.
    void post_notes(std::vector<std::string> notes);
    void set_inspector_target(InspectorTarget target) {
        inspector_target = std::move(target);
        landed_view.reset();
        ++inspector_asks;
    }
};

// The live session's answer for `HubSlot::payload_text`: none without a session or a key.
std::optional<std::string> session_payload_text(const hub::HubSession* session, std::string_view key);


// The agent under review: its asset path and display name.
// What the agent creator reviews: the agent's session (empty when it has none) and its name.
struct ReviewTarget {
    std::string session_id, name;
};

class HubSlot {
public:
    static HubSlot new_mock();
    // Asks for the channel's history page once per session (live only); the page lands at a pump.
    void request_channel_history(const std::string& channel);
    // Every hosting built afterwards reads the one live shell.
    static HubSlot go_live(velmar_hub::HubSender sender, session::RestPool& rest);
    // The build pool for the feed index; a later registration replaces an earlier one.
    void register_listener(std::shared_ptr<ui_shell::WorkerPool> pool);

    bool live() const { return shell_->live; }
    // Some Hub tab blinks its caret: its window wants a frame every blink.
    bool tab_caret_blinks() const { return !shell_->blinking_tabs.empty(); }
    // Whether window `window` holds a blinking tab; a tab of no known window counts for all.
    bool tab_caret_blinks_in(std::uint64_t window) const;
    std::optional<std::string> status_text(AssistantRole role) const;
    // `review` names the agent an Agent Creator conversation looks at; the orchestrator ignores it.
    bool start_conversation(AssistantRole role, std::int64_t now, bool force, const ReviewTarget* review = nullptr);
    bool pump(std::int64_t now);
    // When the live client next wants its pump by the clock (Unix milliseconds): a command in
    // flight times out or an open question lapses. None on the mock arm.
    std::optional<std::int64_t> next_deadline() const;
    std::optional<std::string> channel_name(std::uint64_t id, std::string_view fallback) const;
    // The text the live session's transcript keeps for a payload reference: a channel's key for
    // the name its creating payload gave it, once the channel listing holds it; none while the
    // session is not open. The mock arm answers the key itself (offline a channel's key is its
    // name).
    std::optional<std::string> payload_text(std::string_view key) const;
    std::vector<HubOutcome> take_outcome();
    // Places a comparison for the payload inspector in place of the inspected event; the
    // revision stays, the hostings have nothing new to rebuild.
    void land(LandedView view);

    // Shared by the hostings on the frame thread; a hosting changes it only through the slot's
    // operations or its own action pass.
    HubShell& shell() const { return *shell_; }
    const MockCore* mock() const { return shell_->mock.get(); }

private:
    explicit HubSlot(std::shared_ptr<HubShell> shell) : shell_(std::move(shell)) {}
    bool pump_live(std::int64_t now, std::vector<std::string>& notes);
    bool publication_step();

    std::shared_ptr<HubShell> shell_;
};

// Milliseconds since the epoch; 0 for a clock set before it.
std::uint64_t now_epoch_millis();

}  // namespace velmar::hub_slot
