/*
 * Carries out what the frame's steps ask of the App: the ask, wire and access steps and the
 * backend requests each reach slots, windows and stores through one port class here. The ports
 * hold little of their own: a flag for the question they opened, the offers last handed to the
 * wire pane, the access request decided for a new item, and the dashboards a request was answered
 * from. Most calls come in pairs across pumps, where one opens or decides and a later one takes
 * the outcome. An absent slot, window or host yields an empty, mock or refusing answer.
 */
#include "app/velmar_client/frame/app_steps.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <cstdio>
#include <system_error>
#include <unordered_map>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/feed_catalogue.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/mark_log.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/dvtab/feed_rows.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "dataview/dataview_pane/host/tab_config.hpp"
#include "app/velmar_client/frame/promotion_tabs.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/satellite/assistant_window.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/offline_changes.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "access/access_pane/born_access.hpp"
#include "hub/hub/session.hpp"
#include "hub/hub_slot/shell.hpp"
#include "access/access_pane/share_items.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "agentdata/sql_pane/csv_export.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "base/json/value.hpp"
#include "base/log_line.hpp"
#include "shell/ui_shell/perf.hpp"
#include "dashboard/dashboard_persist/doc.hpp"
#include "feeds/wire/wire_model.hpp"
#include "feeds/wire_pane/wire_pane.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "ui/ui_frames/prompt.hpp"
#include "app/velmar_client/studio/studio_out.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::velmar_client {

namespace {

// Satellite windows and tool panes are parallel lists, so one index reaches both the window record
// and the content of the same kind.
constexpr std::size_t kAgentCreator = static_cast<std::size_t>(SatelliteKind::kAgentCreator);
constexpr std::size_t kTeams = static_cast<std::size_t>(SatelliteKind::kTeams);

// A modal question is about to take the main window: the drag or the pop-up in progress there
// ends first, so nothing stays held under it.
void route_root_input(App& app) {
    if (!windows_of(app).empty() && windows_of(app).front().viewer) windows_of(app).front().viewer->route_input();
}

}  // namespace

// The shared way to ask for a frame. The reason goes both to the window's own list, which makes it
// draw, and to the mark log, so the two stay in step; a request that is dropped leaves no mark
// either.
void redraw_app(App& app, RedrawTarget target, std::string_view reason) {
    if (target == RedrawTarget::kRoot) {
        // With no window open there is nothing to draw, and front() on an empty list would be
        // undefined. The first window in the list is the root throughout these ports.
        if (windows_of(app).empty()) return;
        windows_of(app).front().redraw.emplace_back(reason);
        marks_of(app).push(reason);
        return;
    }
    // A satellite's list takes a reason only while the window is shown.
    auto& satellite = satellites_of(app)[static_cast<std::size_t>(target) - 1];
    // Satellite targets are numbered one above their slot, so target 3 lands in slot 2; that is
    // why the root has to be handled before the subtraction. A hidden satellite drops the request
    // instead of saving it, so whoever shows the window must ask for a frame afterwards.
    if (!satellite || !satellite->shown) return;
    satellite->redraw.emplace_back(reason);
    marks_of(app).push(reason);
}

void say_app(App& app, std::string_view line) {
    // An installed sink replaces the log: a line goes to one of the two, not to both.
    if (say_of(app)) return say_of(app)(line);
    log::line("velmar_client", line);
}

// Milliseconds since the system clock's epoch. This is wall time and can jump when the clock is
// set, so it suits time stamps but not the measuring of intervals.
std::uint64_t wall_millis() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A clock set before the epoch gives a negative count, which would wrap to a huge unsigned
    // value; it is held at 0 instead.
    return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

namespace {

// Null in three cases: no window, a window that hosts nothing, and a window whose host is of
// another type. Callers test this one pointer for all of them.
DvHost* root_card_host(App& app) {
    return windows_of(app).empty() ? nullptr : dynamic_cast<DvHost*>(windows_of(app).front().hosted.get());
}

}  // namespace

// True means the host took the item and a frame was asked for. On false nothing was opened and the
// item is gone, so a caller that wants to try again has to build it anew.
bool open_share_room(App& app, access_pane::ShareItem item) {
    if (!root_driver_of(app) || windows_of(app).empty()) return false;
    // The main window's card host holds the one-modal test: a share never opens over its menu,
    // configure dialog or settings pop-over. It says the refusal's line itself.
    DvHost* host = root_card_host(app);
    if (!host) {
        say_app(app, share_busy_line(item.name));
        return false;
    }
    if (!host->open_share_room(std::move(item))) return false;
    redraw_app(app, RedrawTarget::kRoot, "damage");
    return true;
}

// The same path as open_share_room, except that a missing card host is refused without a line.
bool ask_share_audience(App& app, access_pane::ShareItem request) {
    if (!root_driver_of(app) || windows_of(app).empty()) return false;
    DvHost* host = root_card_host(app);
    if (!host || !host->open_audience_picker(std::move(request))) return false;
    redraw_app(app, RedrawTarget::kRoot, "damage");
    return true;
}

// The returned routes hold the App by reference, so they must not outlive it.
RoomRoutes app_room_routes(App& app) {
    return RoomRoutes{.say = [&app](std::string_view line) { say_app(app, line); }};
}

// The view kind leaves the switch for the return below it, so a value outside the three named
// kinds is treated as a view as well. A view needs the tag, kind label and icon, which the other
// two do without.
access_pane::ShareItem share_item_of(const ShareTarget& target) {
    switch (target.kind) {
        case ShareTarget::Kind::kAgent: return access_pane::agent_audience_choices(target.key, target.name);
        case ShareTarget::Kind::kSchema: return access_pane::schema_audience_choices(target.key, target.name);
        case ShareTarget::Kind::kView: break;
    }
    return access_pane::view_audience_choices(target.tag, target.key, target.name, target.kind_label, target.icon);
}

// Every kind other than a hub channel is treated as a dashboard. An ask without a key passes an
// empty id on.
access_pane::ShareItem share_item_of(const ShareAsk& ask) {
    if (ask.kind == ShareKind::kHubChannel) return access_pane::channel_audience_choices(ask.key.value_or(""), ask.name);
    return access_pane::dashboard_audience_choices(ask.key.value_or(""), ask.name);
}

// --- asks ----------------------------------------------------------------------------------

void AppAskPorts::share(const ShareTarget& target) { open_share_room(app_, share_item_of(target)); }

bool AppAskPorts::has_agent_creator_window() { return satellites_of(app_)[kAgentCreator].has_value(); }
bool AppAskPorts::has_agent_creator_pane() { return tool_panes_of(app_)[kAgentCreator] != nullptr; }
// Reads the arm recorded for the agent slot, not the slot itself, so it has an answer even when no
// agent slot is running.
bool AppAskPorts::agent_live() { return slot_arms_of(app_)[static_cast<std::size_t>(SlotKind::kAgent)] == FeedArm::kLive; }

void AppAskPorts::review_session(std::string_view session_id, std::string_view title) {
    // The Agent Creator opens on what is reviewed; its window follows the panel.
    if (auto* panel = dynamic_cast<AssistantWindow*>(tool_panes_of(app_)[kAgentCreator].get())) {
        // The panel path leaves the window's shown flag alone; the flag is set below only when
        // there is no panel to do it.
        panel->review(std::string(session_id), std::string(title), wall_millis());
        return;
    }
    if (auto& creator = satellites_of(app_)[kAgentCreator]) creator->shown = true;
}

void AppAskPorts::open_in_define(std::string_view asset_id) {
    // Without the navigation state the link could not be queued, so the deck does not move either.
    // Otherwise the link is queued before the deck is sent to the Studio, so it is already waiting
    // when the Studio comes up.
    if (!studio_nav_of(app_)) return;
    queue_open_in_define(*studio_nav_of(app_), asset_id);
    velmar_client::go_to_studio(app_);
}

bool AppAskPorts::has_root() { return root_driver_of(app_).has_value() && !windows_of(app_).empty(); }

bool AppAskPorts::root_prompt_taken() {
    return !windows_of(app_).empty() && windows_of(app_).front().viewer && windows_of(app_).front().viewer->prompt_open();
}

namespace {

constexpr std::string_view kDropTitle = "Drop schema";

// Tells the drop question from the others that share the root prompt by its title alone. The title
// set in open_drop_confirm and the one compared here must stay the same constant.
bool asks_drop(RootPrompt& prompt) {
    return prompt.open() && prompt.prompt().spec() && prompt.prompt().spec()->title == kDropTitle;
}

}  // namespace

// Opens the question and records that it is ours. The answer comes through take_prompt_outcome on
// a later pump.
void AppAskPorts::open_drop_confirm(std::string_view shortened_name) {
    RootPrompt* prompt = root_prompt_ ? root_prompt_() : nullptr;
    if (!prompt) {
        // With nowhere to ask, the flag is cleared, and take_prompt_outcome then reports Cancel,
        // so the drop ends unconfirmed instead of waiting for an answer.
        drop_asked_ = false;
        return;
    }
    ui_frames::PromptSpec spec;
    spec.title = std::string(kDropTitle);
    spec.message = fmt::format(
        "Drop this schema and every relation in it?\n{}\nThe seam keeps the audit trail; the data does not come back.",
        shortened_name);
    // The order of the buttons is the meaning of the outcome: index 0 drops, index 1 cancels.
    // Default and cancel both point at 1, so accepting the default does not destroy data.
    // Reordering the buttons means changing those two indexes and kCancel in take_prompt_outcome.
    spec.buttons = {ui_frames::DialogButton::danger("Drop schema"), ui_frames::DialogButton::plain("Cancel")};
    spec.default_index = 1;
    spec.cancel_index = 1;
    route_root_input(app_);
    prompt->open_dialog(std::move(spec));
    drop_asked_ = true;
}

// No value means the question is still open and should be polled again; a value ends it. Index 0
// is the confirmation, and every path on which the question was lost answers 1.
std::optional<std::size_t> AppAskPorts::take_prompt_outcome() {
    constexpr std::size_t kCancel = 1;
    RootPrompt* prompt = root_prompt_ ? root_prompt_() : nullptr;
    if (!drop_asked_ || !prompt) return kCancel;
    // This has to be tested before the outcome is taken: the prompt is shared, and taking first
    // could swallow the answer to someone else's question.
    if (!asks_drop(*prompt)) {
        // Dismissed, or another question took the prompt: the drop was not confirmed.
        drop_asked_ = false;
        return kCancel;
    }
    std::optional<ui_frames::PromptOutcome> outcome = prompt->take_outcome();
    // The question is still standing, so drop_asked_ stays set for the next poll.
    if (!outcome) return std::nullopt;
    drop_asked_ = false;
    return outcome->index;
}

std::optional<std::string> AppAskPorts::drop_schema(std::string_view schema) {
    if (!data_of(app_)) return std::string("the Data section's slot is not running in this client");
    return data_of(app_)->drop_schema(schema);
}

bool AppAskPorts::data_live() { return data_of(app_) && data_of(app_)->handle()->read("data arm")->host.arm() == FeedArm::kLive; }

// No value means the schemas are not known, because the slot, its workspace or its catalogue is
// absent. An empty list means a catalogue that was read and holds no schema, so the two must not
// be merged.
std::optional<std::vector<std::string>> AppAskPorts::catalogue_schemas() {
    if (!data_of(app_)) return std::nullopt;
    const sql_workspace::SqlWorkspace* workspace = slot_workspace(*data_of(app_));
    if (!workspace || !workspace->catalogue()) return std::nullopt;
    std::vector<std::string> names;
    for (const agentdata::CatalogSchema& schema : workspace->catalogue()->schemas) names.push_back(schema.name);
    return names;
}

float AppAskPorts::message_width(std::string_view text) {
    // Without a root driver or its fonts nothing can be measured, and the width is reported as 0.
    if (!root_driver_of(app_) || !root_driver_of(app_)->fonts) return 0.0f;
    return ui_paint::text_width(text, 13.0f, 18.0f, *root_driver_of(app_)->fonts);
}

std::shared_ptr<ui_shell::WorkerPool> AppAskPorts::worker_pool() { return worker_pool_of(app_); }

std::filesystem::path AppAskPorts::temp_folder() { return sql_pane::export_folder(); }

void AppAskPorts::redraw(RedrawTarget target, std::string_view reason) { redraw_app(app_, target, reason); }
void AppAskPorts::say(std::string_view line) { say_app(app_, line); }

// --- wire outcomes -------------------------------------------------------------------------

bool AppWirePorts::has_router() { return live_services_of(app_) != nullptr; }
bool AppWirePorts::land_decoded(std::uint64_t now_ms) { return wire_of(app_) && wire_of(app_)->land_decoded(now_ms); }

// A wire slot that does not exist counts as mock, so a caller can take false to mean a live slot
// is there. hub_on_mock follows the same rule.
bool AppWirePorts::wire_on_mock() { return !wire_of(app_) || wire_of(app_)->handle()->read("wire arm")->arm != FeedArm::kLive; }

bool AppWirePorts::wire_results_waiting() { return wire_of(app_) && wire_of(app_)->results_waiting(); }

std::optional<std::vector<std::string>> AppWirePorts::take_followed_channels() {
    if (!wire_of(app_)) return std::nullopt;
    return wire_of(app_)->take_followed_channels();
}

// False means the channel was not declared, either because no live services run or because the
// router has no wire lane.
bool AppWirePorts::declare_on_wire_lane(std::string_view channel) {
    if (!live_services_of(app_)) return false;
    LiveServices& live = *live_services_of(app_);
    // The wire lane is held as an index into the router's lanes. With 3 lanes, an index of 3 or
    // more names none of them, and the channel is not added.
    if (live.lanes.wire >= live.router.lanes().size()) return false;
    live.router.add_channel(live.lanes.wire, channel);
    return true;
}

bool AppWirePorts::take_seeded_form_closed() { return wire_of(app_) && wire_of(app_)->take_seeded_form_closed(); }
bool AppWirePorts::take_promotion_seen() { return wire_of(app_) && wire_of(app_)->take_promotion_seen(); }

// Taking the promotion removes it from the slot before the address is built from its two parts, so
// a result is handed out once.
std::optional<dataview::FeedAddress> AppWirePorts::take_created_subscription() {
    if (!wire_of(app_)) return std::nullopt;
    auto promotion = wire_of(app_)->take_promotion();
    if (!promotion) return std::nullopt;
    return dataview::FeedAddress::make(promotion->first, promotion->second);
}

void AppWirePorts::promote_wire(std::uint64_t now_ms) {
    if (wire_of(app_)) wire_of(app_)->refresh_next_runs(now_ms);
}

std::uint64_t AppWirePorts::hub_revision() { return hub_of(app_) ? hub_of(app_)->shell().revision : 0; }
bool AppWirePorts::hub_on_mock() { return !hub_of(app_) || !hub_of(app_)->live(); }

std::vector<std::pair<std::string, std::string>> AppWirePorts::hub_channel_labels() {
    // An empty list stands for a hub that is absent, on mock or not yet fed, as well as for a
    // session without labels; the caller cannot tell these apart.
    if (!hub_of(app_) || !hub_of(app_)->live() || !hub_of(app_)->shell().fed) return {};
    const hub::HubSession* session = hub_of(app_)->shell().fed->session.session();
    return session ? session->channel_labels() : std::vector<std::pair<std::string, std::string>>{};
}

void AppWirePorts::set_channel_labels(std::vector<std::pair<std::string, std::string>> labels) {
    if (wire::WireModel* feeds = wire_of(app_) ? edit_feeds(*wire_of(app_)) : nullptr) feeds->set_rows(std::move(labels));
}

// The wire's revision comes first and the hub's second. A missing side reads as 0, so a slot that
// arrives with a revision above 0 shows up as a change.
std::pair<std::uint64_t, std::uint64_t> AppWirePorts::listing_revisions() {
    const wire::WireModel* feeds = wire_of(app_) ? slot_feeds(*wire_of(app_)) : nullptr;
    return {feeds ? feeds->entries_gen : 0, hub_of(app_) ? hub_of(app_)->shell().revision : 0};
}

// Rebuilds the whole feed catalogue from the wire's landed view: labels, then entries, then the
// choices computed from both.
void AppWirePorts::refresh_catalogue() {
    if (!wire_of(app_) || !feed_catalogue_of(app_)) return;
    auto [labels, entries] = wire_of(app_)->landed_view();
    CatalogueLists lists;
    lists.labels = std::move(labels);
    for (const wire::FeedEntry& entry : entries) {
        // The view's own name wins over the topic. An entry on topic \"eod\" without a named spec
        // and without a description is listed as \"eod\" and described as \"eod\".
        const std::string label = entry.spec && !entry.spec->name.empty() ? entry.spec->name : entry.address.topic;
        // A signal describes itself; a subscription is described by the view it publishes.
        lists.entries.push_back(CatalogueEntry{entry.address.channel, entry.address.topic, label,
                                               entry.description.empty() ? label : entry.description});
    }
    // The wire model keeps no exclusions or ends: every listed view is offered as it stands.
    std::vector<FeedListRecord> records;
    records.reserve(entries.size());
    // Moves the entries out, so it has to stay after the loop above, which still reads their
    // specs, addresses and descriptions.
    for (wire::FeedEntry& entry : entries) records.push_back(FeedListRecord{.entry = std::move(entry)});
    const principals::Directory no_people;
    const std::vector<FeedListRow> rows =
        feed_list_rows(records, users_of(app_) ? users_of(app_)->directory : no_people);
    // Reads lists.labels, which must therefore be filled already; the lists are handed to the
    // catalogue only after this.
    lists.choices = feed_choices(rows, lists.labels);
    feed_catalogue_of(app_)->refresh(std::move(lists));
}

// No value means there is no document store, which is different from a store at revision 0.
std::optional<std::uint64_t> AppWirePorts::document_revision() {
    if (!persist_host_of(app_)) return std::nullopt;
    return persist_host_of(app_)->document_revision();
}

namespace {

// The data-view tabs of one document that compute their own view, under the dashboard's title.
std::vector<PublishableView> document_views(const std::string& title, const dashboard_persist::DefinitionDoc& doc) {
    std::vector<dataview_pane::TabRef> tabs;
    std::map<std::string_view, const dashboard_persist::TabDef*> by_instance;
    for (const dashboard_persist::TabDef* tab : doc.tabs()) {
        tabs.push_back({tab->type_id, tab->instance_id});
        // The keys are views into the tab definitions, which the document keeps alive for the
        // whole call. If an instance id occurs twice, the first tab keeps the entry, while the
        // list above holds both.
        by_instance.emplace(tab->instance_id, tab);
    }
    const auto config_for = [&](std::string_view instance) -> const json::Value* {
        const auto tab = by_instance.find(instance);
        // An instance the document does not know has no configuration, and null says so to the
        // code that works out the specs.
        return tab == by_instance.end() ? nullptr : doc.config_for(*tab->second);
    };
    std::vector<PublishableView> views;
    for (auto& [instance, spec] : dataview_pane::dashboard_view_specs(tabs, config_for)) {
        const auto tab = by_instance.find(instance);
        views.push_back(PublishableView{title, tab == by_instance.end() ? std::string() : tab->second->title, std::move(spec), false});
    }
    return views;
}

// Every window's panels by id with the caption the last window showing it gives.
std::unordered_map<std::uint64_t, std::string> panel_titles(const App& app) {
    std::unordered_map<std::uint64_t, std::string> titles;
    // Later windows overwrite earlier ones, so a panel shown in two windows carries the caption of
    // the window further down the list. dashboard_title settles it the same way.
    for (const DashboardWindow& window : windows_of(app)) {
        if (!window.viewer) continue;
        for (std::size_t panel = 0; panel < window.viewer->panel_count(); ++panel)
            titles.insert_or_assign(window.viewer->panel_id(panel), window.viewer->panel_caption(panel));
    }
    return titles;
}

}  // namespace

std::vector<PublishableView> AppWirePorts::publishable_views() {
    std::vector<PublishableView> views;
    if (!persist_host_of(app_)) return views;
    const auto titles = panel_titles(app_);
    for (const auto& [id, doc] : persist_host_of(app_)->sorted_records()) {
        const auto title = titles.find(id);
        // A document whose panel no window shows has no title to be offered under, so its views
        // are left out.
        if (title == titles.end() || doc == nullptr) continue;
        for (PublishableView& view : document_views(title->second, *doc)) views.push_back(std::move(view));
    }
    return views;
}

// Brings the wire pane's list of offered views up to date with as little work as the changes
// allow. It reads either the documents touched since the last refresh or all of them, then does
// one of two things: replace changed offers in place and append new ones, or hand over the full
// list. The offered_ fields remember the outcome and are the basis for the next comparison.
void AppWirePorts::refresh_views() {
    wire::WireModel* feeds = wire_of(app_) ? edit_feeds(*wire_of(app_)) : nullptr;
    if (!feeds || !persist_host_of(app_)) {
        // Without a document store this gives the pane an empty list; without a pane set_views
        // does nothing. Forgetting the offers makes the next refresh that has both start from a
        // full list.
        set_views(publishable_views());
        offered_.clear();
        offered_to_ = nullptr;
        return;
    }
    const PersistHostPort& host = *persist_host_of(app_);
    // A pane swapped or changed since takes every offer again, from every document.
    const bool same_pane = offered_to_ == feeds && offered_count_ == feeds->views.size();
    const std::optional<std::vector<std::uint64_t>> touched =
        same_pane ? host.touched_since(offered_stamp_) : std::nullopt;
    // The stamp is taken before the documents are read and stored at the end, so a document
    // stamped after this point still counts as touched at the next refresh.
    const std::uint64_t stamp_now = host.stamp_now();
    // Must be read before offered_ is moved or cleared below. Panels with a higher id than this
    // are the new ones that can simply follow the existing offers.
    const std::uint64_t last_before = offered_.empty() ? 0 : offered_.rbegin()->first;
    std::map<std::uint64_t, OfferedViews> next;
    // A pane that is not the one offered to last time starts as false, so it gets the full list
    // whatever the documents say.
    bool appended_only = same_pane;
    std::vector<std::uint64_t> changed;
    if (touched) {
        next = std::move(offered_);
        // The reader is called on the right of &=, which does not short-circuit, so the documents
        // are read even when the flag is already false.
        appended_only &= read_touched_documents(host, *touched, next, changed);
        offered_.clear();
    } else {
        appended_only &= read_all_documents(host, next);
    }
    if (appended_only) {
        // The changed panels lie among those offered before, so their offers keep their places in
        // the list and in their dashboard.
        if (!changed.empty()) replace_changed(*feeds, next, std::move(changed));
        std::vector<wire::ViewOffer> added;
        for (auto at = next.upper_bound(last_before); at != next.end(); ++at)
            for (const PublishableView& view : at->second.views) {
                // Continues the running count for that title. If \"Rates\" has already offered
                // three views at positions 0 to 2, its next view gets 3. Panels with the same
                // title share one count.
                const std::uint32_t position = offered_positions_[view.dashboard_title]++;
                added.push_back(wire::ViewOffer{view.dashboard_title, view.name, view.spec, view.flag, false, position});
            }
        if (!added.empty()) feeds->append(std::move(added));
    } else {
        std::vector<PublishableView> views;
        // The full list numbers its views from 0 again in set_views, so the kept counts are
        // rebuilt in the same panel order. Otherwise a later append would carry on from stale
        // positions.
        offered_positions_.clear();
        for (const auto& [panel, offered] : next)
            for (const PublishableView& view : offered.views) {
                ++offered_positions_[view.dashboard_title];
                views.push_back(view);
            }
        set_views(std::move(views));
    }
    offered_ = std::move(next);
    offered_to_ = feeds;
    // Taken after the pane has been changed, so the next refresh compares against the length this
    // one left behind.
    offered_count_ = feeds->views.size();
    offered_stamp_ = stamp_now;
}

// Fills `next` with what every shown document offers now and returns whether the pane's list can
// be kept and only added to. Offers that are still current are moved out of offered_ instead of
// being computed again.
bool AppWirePorts::read_all_documents(const PersistHostPort& host, std::map<std::uint64_t, OfferedViews>& next) {
    // The title the host's walk gave each panel, else the one the windows show (a panel placed
    // since the walk), asked of the windows only then.
    std::optional<std::unordered_map<std::uint64_t, std::string>> shown;
    const auto title_of = [&](std::uint64_t id) -> std::optional<std::string> {
        if (const auto from_host = host.shown_document(id)) return std::string(from_host->title);
        // The captions are collected from the windows at most once per call, at the first document
        // the host has no title for.
        if (!shown) shown = panel_titles(app_);
        const auto title = shown->find(id);
        if (title == shown->end()) return std::nullopt;
        return title->second;
    };
    // The documents as they stand against those offered last: while the ring fills, the ones
    // offered before are unchanged and only new ones follow them.
    const std::uint64_t last_before = offered_.empty() ? 0 : offered_.rbegin()->first;
    bool appended_only = true;
    std::size_t read = 0;
    for (const auto& [id, doc] : host.sorted_records()) {
        if (doc == nullptr) continue;
        std::optional<std::string> title = title_of(id);
        if (!title) continue;
        // A stamp of 0 says nothing about changes: such a document is read on every refresh.
        const std::uint64_t stamp = host.document_stamp(id);
        const auto offered = offered_.find(id);
        // Reuse needs a known stamp, the same stamp and the same title. The title is compared
        // separately because the offers carry it, and a renamed dashboard must be offered again.
        if (offered != offered_.end() && stamp != 0 && offered->second.stamp == stamp && offered->second.title == *title) {
            next.emplace(id, std::move(offered->second));
            continue;
        }
        ++read;
        // A new document can be appended only if its id is above every one offered before. With 7
        // as the last id, document 9 follows the list, while document 5 with a view would belong
        // in the middle and forces the full list. A document without views takes no place and
        // forces nothing.
        std::vector<PublishableView> views = document_views(*title, *doc);
        // A document stamped again may still offer what it did: its place stays as it was.
        if (offered == offered_.end() ? id <= last_before && !views.empty()
                                      : offered->second.title != *title || offered->second.views != views)
            appended_only = false;
        next.emplace(id, OfferedViews{stamp, std::move(*title), std::move(views)});
    }
    ui_shell::perf_mark_count("wire.views.read", read);
    // A dashboard that left takes its offers with it.
    for (const auto& [id, offered] : offered_)
        if (!next.contains(id) && !offered.views.empty()) appended_only = false;
    // Some entries have been moved from by now and must not be compared again; refresh_views
    // stores `next` in their place.
    offered_.clear();
    return appended_only;
}

// The cheap counterpart of read_all_documents: `next` arrives holding the previous offers, and
// just the touched panels are edited in it. Panels whose views differ but keep their places are
// listed in `changed`; a false result asks for the full list.
bool AppWirePorts::read_touched_documents(const PersistHostPort& host, const std::vector<std::uint64_t>& touched,
                                          std::map<std::uint64_t, OfferedViews>& next, std::vector<std::uint64_t>& changed) {
    // Taken before the loop, because panels added to `next` on the way would raise the highest id
    // and make a document that belongs in the middle look like an appended one.
    const std::uint64_t last_before = next.empty() ? 0 : next.rbegin()->first;
    bool appended_only = true;
    std::size_t read = 0;
    for (const std::uint64_t id : touched) {
        const std::optional<PersistHostPort::ShownDocument> shown = host.shown_document(id);
        const auto offered = next.find(id);
        if (!shown || shown->doc == nullptr) {
            // A panel that is no longer shown and had offered nothing needs no work. One that had
            // offers leaves a gap in the pane's list, which in-place replacement cannot close.
            if (offered == next.end()) continue;
            if (!offered->second.views.empty()) appended_only = false;
            next.erase(offered);
            continue;
        }
        ++read;
        std::vector<PublishableView> views = document_views(std::string(shown->title), *shown->doc);
        const std::uint64_t stamp = host.document_stamp(id);
        if (offered == next.end()) {
            if (id <= last_before && !views.empty()) appended_only = false;
            next.emplace(id, OfferedViews{stamp, std::string(shown->title), std::move(views)});
            continue;
        }
        // A new title or another number of views shifts positions or the places of the panels
        // behind it, so the list is rebuilt. With both unchanged, 3 views replaced by 3 others can
        // be swapped where they stand.
        if (offered->second.title != shown->title || offered->second.views.size() != views.size())
            appended_only = false;
        else if (offered->second.views != views)
            changed.push_back(id);
        // Stored even when the views are equal, so that the newer stamp is kept and a later full
        // read can reuse the entry.
        offered->second = OfferedViews{stamp, std::string(shown->title), std::move(views)};
    }
    ui_shell::perf_mark_count("wire.views.read", read);
    return appended_only;
}

// Overwrites the offers of the changed panels inside the pane's list. It relies on that list
// matching `next` view for view up to the last changed panel, which holds only while no title,
// count or order among them has changed.
void AppWirePorts::replace_changed(wire::WireModel& feeds, const std::map<std::uint64_t, OfferedViews>& next,
                                   std::vector<std::uint64_t> changed) {
    // The offers stand in panel order, each panel's together: a changed panel's begin where the
    // views of the panels before it end. Its title and count are as before, so are the places.
    std::sort(changed.begin(), changed.end());
    // Both sequences rise by panel id, so one pass is enough. Each id must occur once and be
    // present in `next`: the cursor advances on a match alone and would stay on an id that finds
    // none.
    auto wanted = changed.begin();
    std::size_t first = 0;
    std::vector<wire::ViewOffer> replaced;
    for (const auto& [panel, offered] : next) {
        if (wanted == changed.end()) break;
        if (panel == *wanted) {
            ++wanted;
            for (std::size_t view = 0; view < offered.views.size(); ++view) {
                const PublishableView& from = offered.views[view];
                // The position is read back from the offer being replaced, because the place
                // within the dashboard depends on all panels of that title and not on this one
                // alone.
                replaced.push_back(wire::ViewOffer{from.dashboard_title, from.name, from.spec, from.flag, false,
                                                   feeds.views[first + view].position});
            }
            feeds.replace(first, std::move(replaced));
            // The vector has been moved from; clearing it gives it a known empty state before the
            // next changed panel fills it.
            replaced.clear();
        }
        // Counts the views passed so far. With panels of 2, 1 and 4 views and the third one
        // changed, `first` is 3 and the offers at 3 to 6 are replaced.
        first += offered.views.size();
    }
}

void AppWirePorts::set_views(std::vector<PublishableView> views) {
    wire::WireModel* feeds = wire_of(app_) ? edit_feeds(*wire_of(app_)) : nullptr;
    if (!feeds) return;
    std::vector<wire::ViewOffer> offers;
    offers.reserve(views.size());
    std::map<std::string, std::uint32_t> positions;  // each view's place among its dashboard's views
    for (PublishableView& view : views) {
        // Needs its own statement ahead of the push, which moves the title away. Views titled A,
        // B, A receive the positions 0, 0 and 1.
        const std::uint32_t position = positions[view.dashboard_title]++;
        offers.push_back(wire::ViewOffer{std::move(view.dashboard_title), std::move(view.name), std::move(view.spec),
                                         view.flag, false, position});
    }
    feeds->apply(std::move(offers));
}

std::optional<std::string> AppWirePorts::dashboard_title(std::uint64_t id) {
    std::optional<std::string> title;
    for (const DashboardWindow& window : windows_of(app_)) {
        if (!window.viewer) continue;
        for (std::size_t panel = 0; panel < window.viewer->panel_count(); ++panel)
            if (window.viewer->panel_id(panel) == id) title = window.viewer->panel_caption(panel);
    }
    return title;
}

void AppWirePorts::queue_studio(std::vector<StudioCommand> commands) {
    if (studio_nav_of(app_)) queue_studio_links(*studio_nav_of(app_), std::move(commands));
}

void AppWirePorts::go_to_studio() { velmar_client::go_to_studio(app_); }

// Takes at most one pending publish from each window per call.
std::vector<PublishPick> AppWirePorts::take_publish_picks() {
    std::vector<PublishPick> picks;
    for (DashboardWindow& window : windows_of(app_))
        if (auto* cards = dynamic_cast<DvHost*>(window.hosted.get()))
            if (std::optional<PendingPublish> publish = cards->take_publish())
                picks.push_back({publish->panel_id, std::move(publish->card_title), std::move(publish->spec),
                                 std::move(publish->tab_id)});
    return picks;
}

std::vector<dataview::FeedAddress> AppWirePorts::take_open_picks() {
    std::vector<dataview::FeedAddress> picks;
    for (DashboardWindow& window : windows_of(app_))
        if (auto* cards = dynamic_cast<DvHost*>(window.hosted.get()))
            if (std::optional<dataview::FeedAddress> feed = cards->take_open_in_wire()) picks.push_back(std::move(*feed));
    return picks;
}

bool AppWirePorts::repoint_card(std::uint64_t dashboard_id, std::string_view tab_id,
                                const dataview::FeedAddress& address) {
    // The walk does not stop at the first hit: the same dashboard may be shown in several windows,
    // and each of its surfaces has to follow the new feed.
    bool found = false;
    for (DashboardWindow& window : windows_of(app_)) {
        auto* viewer = dynamic_cast<RootViewer*>(window.viewer.get());
        if (!viewer) continue;
        for (dashboard_view::Panel& panel : viewer->stage().panels()) {
            if (panel.id != dashboard_id || !panel.surface) continue;
            if (follow_feed_in_tab(*panel.surface, tab_id, address)) found = true;
            // One flag for the whole walk: once a card was re-pointed, every later panel of the
            // dashboard is drawn again too.
            if (found) panel.dirty = true;
        }
    }
    return found;
}

bool AppWirePorts::root_has_deck() { return !windows_of(app_).empty() && windows_of(app_).front().deck != nullptr; }

std::vector<std::string> AppWirePorts::take_row_picks() {
    if (!hub_of(app_)) return {};
    // The exchange empties the shell's list, so each pick is reported once.
    return std::exchange(hub_of(app_)->shell().row_picks, {});
}

// Pulls one kind of ask out of the shared queue. The other kinds are put back in their original
// order for the steps that handle them.
std::vector<dataview::FeedAddress> AppWirePorts::take_show_asks() {
    std::vector<dataview::FeedAddress> shows;
    AskQueue& asks = asks_of(app_);
    AskQueue kept;
    for (PaneAsk& ask : asks) {
        if (auto* show = std::get_if<ShowOnDashboard>(&ask)) shows.push_back(std::move(show->address));
        else kept.push_back(std::move(ask));
    }
    asks = std::move(kept);
    return shows;
}

bool AppWirePorts::root_ready() { return root_driver_of(app_).has_value() && !windows_of(app_).empty(); }

// Looks for the pair in the live hub first. A hub that is on mock, not fed, without a session or
// without this pair falls through to the offline feed.
std::optional<PublicationPair> AppWirePorts::feed_changes(const dataview::FeedAddress& address) {
    if (hub_of(app_) && hub_of(app_)->live() && hub_of(app_)->shell().fed) {
        const velmar_hub::HubLive& live = hub_of(app_)->shell().fed->session;
        if (live.session())
            if (auto pair = session_publications(*live.session(), live.machine().store(), address)) return pair;
    }
    // A live hub without the pair still has the offline feed's, while the wire runs offline.
    return offline_feed_changes(app_, address);
}

void AppWirePorts::show_changes(const dataview::FeedAddress& address, PublicationPair pair) {
    if (!hub_of(app_)) return;
    // Without an inspector window the line is said, but the comparison is still landed on the hub
    // below.
    if (!satellite_content(app_, kEventSlot) || !satellites_of(app_)[kEventSlot])
        say_app(app_, "[hub] Show changes asked; no inspector window this session");
    // The payload inspector follows the landing at the satellite step, which raises its window.
    hub_of(app_)->land(hub_slot::LandedView{.title = "Changes",
                                            .caption = fmt::format("{} · {}", address.channel, address.topic),
                                            .comparison = std::move(pair)});
}

// Offers the root window's dashboards in panel order, at the pointer. The answer is collected
// later by land_dashboard_pick.
bool AppWirePorts::offer_dashboard_pick(const dataview::FeedAddress& address) {
    if (windows_of(app_).empty() || !windows_of(app_).front().viewer) return false;
    DashboardWindow& root = windows_of(app_).front();
    auto* host = dynamic_cast<DvHost*>(root.hosted.get());
    if (!host) return false;
    std::vector<std::pair<std::uint64_t, std::string>> dashboards;
    for (std::size_t index = 0; index < root.viewer->panel_count(); ++index)
        dashboards.emplace_back(root.viewer->panel_id(index), root.viewer->panel_caption(index));
    // The input in progress is ended only after the host accepts, so a refused offer leaves a drag
    // or pop-up undisturbed.
    if (!host->offer_dashboard_pick(address, dashboards, {root.state.pointer_x, root.state.pointer_y})) return false;
    route_root_input(app_);
    return true;
}

// Completes what offer_dashboard_pick began. Both casts are checked before the placement is taken,
// so a root window that cannot place a card leaves the pick where it is. Once taken, a placement
// that fails is reported and dropped, not retried.
void AppWirePorts::land_dashboard_pick() {
    if (windows_of(app_).empty()) return;
    DashboardWindow& root = windows_of(app_).front();
    auto* host = dynamic_cast<DvHost*>(root.hosted.get());
    auto* viewer = dynamic_cast<RootViewer*>(root.viewer.get());
    if (!host || !viewer) return;
    const std::optional<FeedPlacement> placement = host->take_feed_placement();
    if (!placement) return;
    route_root_input(app_);
    const dataview::FeedAddress& feed = placement->feed;
    std::optional<std::size_t> index;
    // A placement that names a panel is looked up again by id, because panels may have come or
    // gone since the offer and an index from then could point at another dashboard. One without an
    // id asks for a new dashboard.
    if (placement->panel_id) {
        for (std::size_t at = 0; at < viewer->panel_count(); ++at)
            if (viewer->panel_id(at) == *placement->panel_id) index = at;
        if (!index) {
            say(fmt::format("[wire] show on dashboard {}: the dashboard closed before the pick landed; dropped",
                            *placement->panel_id));
            return;
        }
    } else {
        index = new_dashboard(app_, 0, false);
    }
    const dataview_pane::DvtabConfig config{dataview_pane::FeedSource{feed, {}}};
    std::string title;
    // A new dashboard's only pane takes the tab; an existing one gets a pane beside its last.
    if (!index || *index >= viewer->panel_count() ||
        !viewer->apply_dataview_to_panel(viewer->panel_id(*index), feed.topic, config, !placement->panel_id, &title)) {
        say(fmt::format("[wire] show on dashboard: no data view panel could be opened for {}/{}; dropped", feed.channel,
                        feed.topic));
        return;
    }
    say(fmt::format("[wire] show on dashboard: '{}' follows {} \u00b7 {} on dashboard #{}", title, feed.channel,
                    feed.topic, *index));
    // The dashboard is selected before the deck moves back to the dashboards, so the deck arrives
    // on the one that has the new card.
    viewer->transfer_or_select(*index);
    root.redraw.emplace_back("input");
    // Back to the dashboards, where the new card shows.
    go_to_section(app_, false, 0, "input");
}

bool AppWirePorts::root_prompt_showing() {
    return !windows_of(app_).empty() && windows_of(app_).front().viewer && windows_of(app_).front().viewer->prompt_open();
}

namespace {

// The prompt's title comes from publish_confirmation, not from this constant, and asks_publish
// compares the two. They must be equal, or take_prompt_outcome would report every publish question
// as unconfirmed.
constexpr std::string_view kPublishTitle = "Publish now?";

bool asks_publish(RootPrompt& prompt) {
    return prompt.open() && prompt.prompt().spec() && prompt.prompt().spec()->title == kPublishTitle;
}

}  // namespace

void AppWirePorts::open_publish_prompt(std::string_view schedule_id) {
    RootPrompt* prompt = root_prompt_ ? root_prompt_() : nullptr;
    // The fonts are needed to fit the wording to the prompt. If anything is missing, the cleared
    // flag makes take_prompt_outcome answer 0, the unconfirmed result.
    if (!prompt || !root_driver_of(app_) || !root_driver_of(app_)->fonts) {
        publish_asked_ = false;
        return;
    }
    const WireSlot::FeedCardTexts texts =
        wire_of(app_) ? wire_of(app_)->feed_card_texts(schedule_id) : WireSlot::FeedCardTexts{"\u2014", "\u2014"};
    // The text may use the prompt's width less the inset on both sides: a max_width of 400 with an
    // inset of 20 leaves 360.
    const ui_frames::PromptMetrics& metrics = prompt->prompt().metrics;
    wire_pane::PublishConfirmation words =
        wire_pane::publish_confirmation(texts.topic, texts.channel, metrics.message_size, metrics.message_line,
                                        metrics.max_width - 2 * metrics.inset, *root_driver_of(app_)->fonts);
    ui_frames::PromptSpec spec;
    spec.title = std::move(words.title);
    spec.message = std::move(words.message);
    // Here index 0 is the plain button and 1 the primary one, the reverse of the drop question,
    // where 0 confirms. The two outcomes must not be read by the same rule.
    spec.buttons = {ui_frames::DialogButton::plain(words.buttons[0]), ui_frames::DialogButton::primary(words.buttons[1])};
    spec.default_index = words.default_index;
    spec.cancel_index = words.cancel_index;
    route_root_input(app_);
    prompt->open_dialog(std::move(spec));
    publish_asked_ = true;
}

// Works as the drop question's poll does: no value while the question stands, and 0 on each path
// where it was never opened or has been lost.
std::optional<std::size_t> AppWirePorts::take_prompt_outcome() {
    RootPrompt* prompt = root_prompt_ ? root_prompt_() : nullptr;
    if (!publish_asked_ || !prompt) return std::size_t{0};
    if (!asks_publish(*prompt)) {
        // Dismissed, or another question took the prompt: the publish was not confirmed.
        publish_asked_ = false;
        return std::size_t{0};
    }
    std::optional<ui_frames::PromptOutcome> outcome = prompt->take_outcome();
    if (!outcome) return std::nullopt;
    publish_asked_ = false;
    return outcome->index;
}

void AppWirePorts::request_publish_now(std::string_view schedule_id) {
    wire::WireModel* feeds = wire_of(app_) ? edit_feeds(*wire_of(app_)) : nullptr;
    if (!feeds) return;
    feeds->request_publish_now(std::string(schedule_id));
    // The slot sends it at its next exchange.
    redraw(RedrawTarget::kRoot, "damage");
}

// --- access --------------------------------------------------------------------------------


bool AppAccessPorts::has_teams_window() { return satellites_of(app_)[kTeams].has_value(); }

// Selects the team in the Teams content, then brings up its window if there is one.
void AppAccessPorts::show_team(std::uint32_t team) {
    auto* content = dynamic_cast<TeamsWindow*>(tool_panes_of(app_)[kTeams].get());
    // The Teams view selects the team even when no window of its own shows it.
    if (content) content->open_team(team);
    auto& teams = satellites_of(app_)[kTeams];
    if (!teams) return;
    if (content) content->open();
    // A pick while the window is already open brings it forward; a closed one just shows.
    const bool already_open = teams->shown;
    show_teams_window(app_, already_open);
    // Tested again because the call above decides whether the window is shown; a hidden one takes
    // no redraw reason.
    if (teams->shown) teams->redraw.emplace_back("damage");
}

// Collects the share asks from the hub and the document store in a fixed order. Each source is
// emptied as it is read, so the caller has to keep any ask it cannot offer yet.
std::vector<ShareAsk> AppAccessPorts::take_new_share_asks() {
    std::vector<ShareAsk> asks;
    if (hub_of(app_)) {
        // A created channel asks who may see it; "who has access" on a channel opens the dialog.
        for (hub_slot::HubOutcome& created : hub_of(app_)->take_outcome())
            asks.push_back(ShareAsk{ShareKind::kHubChannel, std::move(created.second), std::move(created.text),
                                    ShareAim::kAudience});
        if (auto target = std::exchange(hub_of(app_)->shell().access_target, std::nullopt))
            asks.push_back(ShareAsk{ShareKind::kHubChannel, std::move(target->first), std::move(target->second)});
    }
    if (persist_host_of(app_)) {
        if (auto shared = persist_host_of(app_)->take_share_ask())
            asks.push_back(ShareAsk{ShareKind::kDashboard, std::move(shared->first), std::move(shared->second)});
        for (auto& [id, name] : persist_host_of(app_)->take_created())
            asks.push_back(ShareAsk{ShareKind::kDashboard, std::move(id), std::move(name), ShareAim::kAudience});
    }
    return asks;
}

void AppAccessPorts::set_dashboard_visibility(std::string_view key, std::uint8_t level) {
    if (persist_host_of(app_)) persist_host_of(app_)->set_general_access(key, level);
}

std::vector<std::uint32_t> AppAccessPorts::take_team_picks() {
    std::vector<std::uint32_t> picks;
    if (!share_room_of(app_)) return picks;
    if (const std::optional<access::TeamId> team = share_room_of(app_)->take_team_to_open())
        picks.push_back(static_cast<std::uint32_t>(*team));
    return picks;
}

std::vector<VisibilityChange> AppAccessPorts::take_visibility_changes() {
    return share_room_of(app_) ? share_room_of(app_)->take_visibility_changes() : std::vector<VisibilityChange>{};
}

// Tells the caller what to do with the ask: kNotReady and kBusy leave it to be offered again,
// kTaken means a room or picker opened, and kDeclined means a retry is not expected to help.
ShareOffer AppAccessPorts::offer_share(const ShareAsk& ask) {
    if (!root_driver_of(app_) || windows_of(app_).empty()) return ShareOffer::kNotReady;
    if (!share_room_of(app_)) return ShareOffer::kNoHost;
    // One modal a window: the ask waits at the front until every room of the main window closes.
    const DvHost* host = root_card_host(app_);
    // Tested before the root's input is ended, so an ask that is merely waiting does not cut short
    // a drag or pop-up on every pump.
    if (share_room_of(app_)->modal_open() || (host && host->has_room())) return ShareOffer::kBusy;
    route_root_input(app_);
    // An item just created asks who may see it; the answer becomes its initial access.
    const bool taken = ask.aim == ShareAim::kAudience ? ask_share_audience(app_, share_item_of(ask))
                                                      : open_share_room(app_, share_item_of(ask));
    if (taken) return ShareOffer::kTaken;
    // Refused: it waits while something modal holds the window now; otherwise it would block
    // every later ask, so it goes.
    if (share_room_of(app_)->modal_open() || (host && (host->has_room() || host->menu().open))) return ShareOffer::kBusy;
    return ShareOffer::kDeclined;
}

bool AppAccessPorts::team_mock() {
    // The running slot knows its own arm best; the recorded arm answers while there is no slot.
    if (team_of(app_)) return team_of(app_)->arm() != FeedArm::kLive;
    return slot_arms_of(app_)[static_cast<std::size_t>(SlotKind::kTeam)] != FeedArm::kLive;
}

// Yields one birth at most per call, from the audience the user just picked.
std::vector<Birth> AppAccessPorts::take_created_items() {
    std::vector<Birth> born;
    if (!share_room_of(app_)) return born;
    std::optional<AudienceAnswer> answer = share_room_of(app_)->take_audience();
    if (!answer) return born;
    const bool channel = answer->request.key.kind.type == access::ResourceKind::Type::kChannel;
    // A channel's share item is named "#name"; the birth keeps the bare name and titles it itself.
    std::string_view name = answer->request.name;
    // \"#rates\" becomes \"rates\" for a channel. A dashboard keeps a leading '#', since there it
    // is part of its name.
    if (channel && name.starts_with('#')) name.remove_prefix(1);
    Birth birth{channel ? ShareKind::kHubChannel : ShareKind::kDashboard, answer->request.key.id, std::string(name)};
    // The audience travels as plain numbers in the birth; decide_birth casts them back to the same
    // enum, so the two casts have to stay a pair.
    birth.audience = static_cast<std::uint32_t>(answer->audience.kind);
    birth.team = static_cast<std::uint32_t>(answer->audience.team);
    born.push_back(std::move(birth));
    return born;
}

// Works out which access a new item should get, without submitting anything. The request itself is
// kept in decided_, and the returned decision carries only its description, so apply_birth has to
// follow before another birth is decided.
BirthDecision AppAccessPorts::decide_birth(const Birth& birth) {
    using Kind = access_pane::BornAccess::Kind;
    // Clears the previous birth's request first: if this birth ends pending or private,
    // apply_birth must not submit the old one.
    decided_.reset();
    const bool channel = birth.kind == ShareKind::kHubChannel;
    // An empty key means the id is not known yet, which must reach the intent as no value and not
    // as an empty id.
    std::optional<std::string> id = birth.key.empty() ? std::nullopt : std::optional<std::string>(birth.key);
    // A create reply that did not name the channel leaves its id to the hub's text for the payload
    // that created it (the channel listing that follows the reply); without it the grant would
    // wait out its deadline and the channel stay private.
    access_pane::BornItem item{channel ? access_pane::BornItem::Kind::kChannel : access_pane::BornItem::Kind::kDashboard,
                               std::move(id), birth.name};
    if (channel && !birth.name.empty()) item.payload = birth.name;
    // Stays an empty function when there is no hub to look the text up in.
    access_pane::PayloadText payload_text;
    if (hub_of(app_))
        payload_text = [this](std::string_view reference) { return hub_of(app_)->payload_text(reference); };
    const access_pane::Audience audience{static_cast<access_pane::Audience::Kind>(birth.audience), birth.team};
    access_pane::BornAccess born = access_pane::born_access_intent(item, audience, payload_text, team_mock());
    BirthDecision decision;
    switch (born.kind) {
        case Kind::kNoIdYet: decision.kind = BirthDecision::Kind::kPending; break;
        case Kind::kStaysPrivate: decision.kind = BirthDecision::Kind::kPrivate; break;
        case Kind::kNoTeamRung: decision.kind = BirthDecision::Kind::kNoRung; break;
        // The request and the offline dashboard are independent: either may be absent, and
        // apply_birth tests each by itself.
        case Kind::kRequest:
            decision.kind = BirthDecision::Kind::kAction;
            // The description is made here because the request is moved into decided_ two
            // statements later.
            if (born.request) decision.action = debug_form(*born.request);
            decision.dashboard_key = std::move(born.offline_dashboard);
            decided_ = std::move(born.request);
            break;
    }
    return decision;
}

void AppAccessPorts::apply_birth(const BirthDecision& decision) {
    // The mock store keeps a dashboard's general access itself; the access mock only hears of it.
    if (decision.dashboard_key) set_dashboard_visibility(*decision.dashboard_key, 1);
    if (!decided_ || !team_of(app_)) return;
    // The exchange empties decided_, so applying the same decision twice submits the request once.
    team_of(app_)->handle()->write("born")->access.submit(*std::exchange(decided_, std::nullopt));
}

// Runs one step of the team slot in a set order: identity first, then the slot's own pump, then
// the share room, and last the refusals, which thus include what the earlier steps caused.
TeamPump AppAccessPorts::pump_team(std::uint64_t now_ms) {
    TeamPump pumped;
    if (!team_of(app_)) return pumped;
    // The live access feed resolves people through the signed-in identity; it is opened again when
    // the session signs in as someone else.
    if (live_services_of(app_) && live_services_of(app_)->session && team_of(app_)->arm() == FeedArm::kLive) {
        // An e-mail the session has not reported, or reports as empty, leaves the last identity
        // standing. The hash of the address serves as the identity's number, so the same user
        // gives the same number on every pump.
        if (const std::optional<std::string> email = live_services_of(app_)->session->user_email(); email && !email->empty())
            team_of(app_)->sync_identity(std::hash<std::string>{}(*email), principals::make_directory_user(*email, *email));
    }
    pumped.changed = team_of(app_)->pump(now_ms);
    if (DvHost* host = root_card_host(app_)) {
        // What the dialog queued goes to the model it reads; its rows follow the model.
        const bool queued = host->sync_share_room();
        pumped.changed = pumped.changed || queued;
        if (host->share_room().take_repaint()) redraw_app(app_, RedrawTarget::kRoot, "damage");
    }
    pumped.refusals = team_of(app_)->refusals();
    pumped.refusal_text = team_of(app_)->refusal_text();
    return pumped;
}

// Returns how many views were asked to draw: 0 with neither visible, 1 for the share sheet or the
// Teams window alone, 2 for both.
std::size_t AppAccessPorts::damage_access_views() {
    // The Teams window is the one access view the App holds; the hosts' Share rooms come with them.
    std::size_t reasons = 0;
    if (share_room_of(app_) && share_room_of(app_)->sheet_visible() && !windows_of(app_).empty()) {
        redraw_app(app_, RedrawTarget::kRoot, "damage");
        ++reasons;
    }
    auto& teams = satellites_of(app_)[kTeams];
    if (!teams || !teams->shown) return reasons;
    teams->redraw.emplace_back("damage");
    // The reason is added to the window directly and not through redraw_app, so the mark has to be
    // pushed here as well.
    marks_of(app_).push("damage");
    return reasons + 1;
}

// --- backend requests ----------------------------------------------------------------------

bool AppRpcPorts::has_root_driver() { return root_driver_of(app_).has_value(); }

// Takes a fresh snapshot of the open dashboards. The positions later passed to damage_dashboard
// and select_created count within this snapshot, so it must be taken before either is called, and
// taking another one changes what a position refers to.
RpcContext AppRpcPorts::answer_context() {
    open_ = open_rpc_dashboards(app_);
    return open_.context();
}

void AppRpcPorts::damage_dashboard(std::size_t position) { open_.damage(app_, position); }

bool AppRpcPorts::root_gesture_live() { return RpcDashboards::root_gesture_live(app_); }

void AppRpcPorts::select_created(std::size_t position) { open_.select(app_, position); }
void AppRpcPorts::redraw(RedrawTarget target, std::string_view reason) { redraw_app(app_, target, reason); }
void AppRpcPorts::say(std::string_view line) { say_app(app_, line); }

}  // namespace velmar::velmar_client
