#pragma once
// The pump's ask, wire, access and backend steps answered from the App's own fields: the Studio,
// the windows' dashboards and their data-view hosts, the wire, data and team slots and the Share
// room. Frame thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/access/pane.hpp"
#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/slots/access_step.hpp"
#include "app/velmar_client/frame/asks.hpp"
#include "app/velmar_client/frame/idle_wire_ports.hpp"
#include "app/velmar_client/frame/rpc_dashboards.hpp"
#include "app/velmar_client/frame/rpc_step.hpp"
#include "app/velmar_client/frame/wire_outcomes.hpp"

namespace velmar::access_pane {
struct ShareItem;
}
namespace velmar::hub {
class HubSession;
}
namespace velmar::wire {
struct WireModel;
}

namespace velmar::velmar_client {

class App;
class RootPrompt;

// A reason on the root window or on a shown satellite.
void redraw_app(App& app, RedrawTarget target, std::string_view reason);
void say_app(App& app, std::string_view line);
// Opens the main window's Share room on the item; its card host refuses it with its line while any
// of its rooms is open (one modal per window): dropped before init, refused without a card host;
// true when it opened ("damage" repaints the root window).
bool open_share_room(App& app, access_pane::ShareItem item);
// Opens the main window's audience picker for a save or publish of the item: dropped before init,
// without a card host or while a room is open; true when it opened. The answer waits in
// `ShareRoom::take_audience`.
bool ask_share_audience(App& app, access_pane::ShareItem request);
// A card host's refusals go to the App's lines.
RoomRoutes app_room_routes(App& app);
// What the dialog shows for a pane's Share… ask.
access_pane::ShareItem share_item_of(const ShareTarget& target);
access_pane::ShareItem share_item_of(const ShareAsk& ask);
std::uint64_t wall_millis();

// The clock, reasons and lines every step's ports answer the same way from the App.
template <class Ports>
class AppStepPorts : public Ports {
public:
    explicit AppStepPorts(App& app) : app_(app) {}
    std::uint64_t now_ms() override { return wall_millis(); }
    void redraw(RedrawTarget target, std::string_view reason) override { redraw_app(app_, target, reason); }
    void say(std::string_view line) override { say_app(app_, line); }

protected:
    App& app_;
};

class AppAskPorts final : public AskPorts {
public:
    explicit AppAskPorts(App& app) : app_(app) {}
    bool has_agent_creator_window() override;
    bool has_agent_creator_pane() override;
    bool agent_live() override;
    void review_session(std::string_view session_id, std::string_view title) override;
    void share(const ShareTarget& target) override;
    void open_in_define(std::string_view asset_id) override;
    bool has_root() override;
    bool root_prompt_taken() override;
    bool title_ask_on_root() override { return title_ask_ && title_ask_(); }
    // The root prompt asks "Drop schema" with the shortened name; Cancel is both Enter and Escape.
    void open_drop_confirm(std::string_view shortened_name) override;
    // The confirmation's answer, taken once; a prompt closed or taken over by another question
    // counts as Cancel, so a later drop is never held back.
    std::optional<std::size_t> take_prompt_outcome() override;
    std::optional<std::string> drop_schema(std::string_view) override;
    bool data_live() override;
    std::optional<std::vector<std::string>> catalogue_schemas() override;
    float message_width(std::string_view text) override;
    std::shared_ptr<ui_shell::WorkerPool> worker_pool() override;
    std::filesystem::path temp_folder() override;
    void redraw(RedrawTarget target, std::string_view reason) override;
    void say(std::string_view line) override;

    // The root window's prompt (the client holds it outside the App); none before the window.
    void set_root_prompt(std::function<RootPrompt*()> prompt) { root_prompt_ = std::move(prompt); }
    // Whether a tab's rename occupies the root window's prompt.
    void set_title_ask(std::function<bool()> asked) { title_ask_ = std::move(asked); }

private:
    App& app_;
    std::function<RootPrompt*()> root_prompt_;
    std::function<bool()> title_ask_;
    bool drop_asked_ = false;  // the root prompt holds the drop-schema question
};

class AppWirePorts final : public AppStepPorts<IdleWirePorts> {
public:
    using AppStepPorts::AppStepPorts;
    // The wire slot is not in the App yet: its arm counts as the mock's and nothing lands.
    bool has_router() override;
    bool land_decoded(std::uint64_t now_ms) override;
    bool wire_on_mock() override;
    bool wire_results_waiting() override;
    std::optional<std::vector<std::string>> take_followed_channels() override;
    bool declare_on_wire_lane(std::string_view channel) override;
    bool take_seeded_form_closed() override;
    bool take_promotion_seen() override;
    std::optional<dataview::FeedAddress> take_created_subscription() override;
    void promote_wire(std::uint64_t now_ms) override;
    std::uint64_t hub_revision() override;
    bool hub_on_mock() override;
    std::vector<std::pair<std::string, std::string>> hub_channel_labels() override;
    void set_channel_labels(std::vector<std::pair<std::string, std::string>> labels) override;
    std::pair<std::uint64_t, std::uint64_t> listing_revisions() override;
    // The persistence host's document revision, and the data-view tabs of its open documents
    // that a dashboard window shows, for the feeds pane's New Subscription form.
    std::optional<std::uint64_t> document_revision() override;
    std::vector<PublishableView> publishable_views() override;
    void set_views(std::vector<PublishableView> views) override;
    // Reads again only the documents the host touched since the last refresh (every document
    // whose stamp moved where the host keeps no log); dashboards added behind the others, the
    // ring filling, append their views to the feeds pane's offers.
    void refresh_views() override;
    // The wire slot's channel labels and feeds become the App's feed catalogue.
    void refresh_catalogue() override;
    std::optional<std::string> dashboard_title(std::uint64_t id) override;
    bool root_has_deck() override;
    std::vector<std::string> take_row_picks() override;
    std::vector<dataview::FeedAddress> take_show_asks() override;
    void queue_studio(std::vector<StudioCommand> commands) override;
    void go_to_studio() override;
    // The windows' card hosts' Publish and Open in Studio › Wire, in window order.
    std::vector<PublishPick> take_publish_picks() override;
    std::vector<dataview::FeedAddress> take_open_picks() override;
    // The data-view tab with instance id `tab_id` on the dashboard's panels of the windows' viewers
    // follows the feed.
    bool repoint_card(std::uint64_t dashboard_id, std::string_view tab_id, const dataview::FeedAddress& address) override;
    bool root_ready() override;
    bool root_prompt_showing() override;
    bool title_ask_on_root() override { return title_ask_ && title_ask_(); }
    bool drop_pending() override { return drop_pending_ && drop_pending_(); }
    // The hub row menu's Publish now: the root prompt asks "Publish now?" with the feed's topic
    // and channel label; the answer is taken once, and a prompt closed or taken over by another
    // question counts as Cancel, so a later publish is never held back.
    void open_publish_prompt(std::string_view schedule_id) override;
    std::optional<std::size_t> take_prompt_outcome() override;
    void request_publish_now(std::string_view schedule_id) override;
    // The live session's index; on the mock arm the offline feeds' last two fires.
    std::optional<PublicationPair> feed_changes(const dataview::FeedAddress& address) override;
    // The "Event" window compares the pair and shows itself; without one the ask is dropped.
    void show_changes(const dataview::FeedAddress& address, PublicationPair pair) override;
    // "Show on dashboard": the root window's card host offers its dashboards at the pointer; the
    // pick lands as a data-view tab following the feed on that dashboard or on a new one.
    bool offer_dashboard_pick(const dataview::FeedAddress& address) override;
    void land_dashboard_pick() override;

    // The root window's prompt (the client holds it outside the App); none before the window.
    void set_root_prompt(std::function<RootPrompt*()> prompt) { root_prompt_ = std::move(prompt); }
    void set_title_ask(std::function<bool()> asked) { title_ask_ = std::move(asked); }
    // Whether the ask drains hold a drop-schema confirmation in the root prompt.
    void set_drop_pending(std::function<bool()> pending) { drop_pending_ = std::move(pending); }

private:
    std::function<RootPrompt*()> root_prompt_;
    std::function<bool()> title_ask_;
    std::function<bool()> drop_pending_;
    bool publish_asked_ = false;  // the root prompt holds the publish-now question
    // The views each open dashboard offered when its document was last read, by panel id.
    struct OfferedViews {
        std::uint64_t stamp = 0;
        std::string title;
        std::vector<PublishableView> views;
    };
    // Reads every open document whose stamp moved; true when the offers only grew at their end.
    bool read_all_documents(const PersistHostPort& host, std::map<std::uint64_t, OfferedViews>& next);
    // Reads the touched ones only; the same answer, and in `changed` the panels whose views
    // changed in place (the same title and as many views), which need no other offer rebuilt.
    bool read_touched_documents(const PersistHostPort& host, const std::vector<std::uint64_t>& touched,
                                std::map<std::uint64_t, OfferedViews>& next, std::vector<std::uint64_t>& changed);
    // Puts the changed panels' views in place of their offers in the feeds' list.
    void replace_changed(wire::WireModel& feeds, const std::map<std::uint64_t, OfferedViews>& next,
                         std::vector<std::uint64_t> changed);
    std::map<std::uint64_t, OfferedViews> offered_;
    std::uint64_t offered_stamp_ = 0;  // where the host's stamps stood at the last refresh
    std::map<std::string, std::uint32_t> offered_positions_;  // each title's views offered so far
    // The feeds pane the offers went to and how many it took: a pane swapped or changed since
    // gets every offer again.
    const void* offered_to_ = nullptr;
    std::size_t offered_count_ = 0;
};

class AppAccessPorts final : public AppStepPorts<AccessPorts> {
public:
    using AppStepPorts::AppStepPorts;
    // The root window's Share room leaves its "Open team" and general-access picks.
    std::vector<std::uint32_t> take_team_picks() override;
    std::vector<VisibilityChange> take_visibility_changes() override;
    bool has_teams_window() override;
    void show_team(std::uint32_t team) override;
    void set_dashboard_visibility(std::string_view key, std::uint8_t level) override;
    std::vector<ShareAsk> take_new_share_asks() override;
    ShareOffer offer_share(const ShareAsk& ask) override;
    // A created channel's audience, answered in the Share room's picker; a dismissed picker
    // cancels it (logged, nothing applied).
    std::vector<Birth> take_created_items() override;
    BirthDecision decide_birth(const Birth& birth) override;
    bool team_mock() override;
    // Hands the decided action to the team slot's access pane.
    void apply_birth(const BirthDecision& decision) override;
    TeamPump pump_team(std::uint64_t now_ms) override;
    std::size_t damage_access_views() override;

private:
    std::optional<access::AccessAction> decided_;  // decide_birth's action, for apply_birth
};

class AppRpcPorts final : public RpcStepPorts {
public:
    explicit AppRpcPorts(App& app) : app_(app) {}
    bool has_root_driver() override;
    // Every window's open dashboards, held until the next batch.
    RpcContext answer_context() override;
    void damage_dashboard(std::size_t position) override;
    void redraw(RedrawTarget target, std::string_view reason) override;
    bool root_gesture_live() override;
    void select_created(std::size_t position) override;
    void say(std::string_view line) override;

private:
    App& app_;
    RpcDashboards open_;
};

}  // namespace velmar::velmar_client
