#include "app/velmar_client/frame/app_steps.hpp"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/velmar_client/app/app.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::size_t kAgentCreator = static_cast<std::size_t>(SatelliteKind::kAgentCreator);
constexpr std::size_t kTeams = static_cast<std::size_t>(SatelliteKind::kTeams);

}  // namespace

void redraw_app(App& app, RedrawTarget target, std::string_view reason) {
    if (target == RedrawTarget::kRoot) {
        if (!app.windows.empty()) app.windows.front().redraw.emplace_back(reason);
        return;
    }
    // A satellite's list takes a reason only while the window is shown.
    auto& satellite = app.satellites[static_cast<std::size_t>(target) - 1];
    if (satellite && satellite->shown) satellite->redraw.emplace_back(reason);
}

void say_app(App& app, std::string_view line) {
    if (app.say) return app.say(line);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

std::uint64_t wall_millis() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

// --- asks ----------------------------------------------------------------------------------

bool AppAskPorts::has_agent_creator_window() { return app_.satellites[kAgentCreator].has_value(); }
bool AppAskPorts::has_agent_creator_pane() { return app_.tool_panes[kAgentCreator] != nullptr; }
bool AppAskPorts::agent_live() { return app_.slot_arms[static_cast<std::size_t>(SlotKind::kAgent)] == FeedArm::kLive; }

void AppAskPorts::review_channel(std::string_view, std::string_view) {
    if (auto& creator = app_.satellites[kAgentCreator]) creator->shown = true;
}

bool AppAskPorts::has_root() { return app_.root_driver.has_value() && !app_.windows.empty(); }

bool AppAskPorts::root_prompt_taken() {
    return !app_.windows.empty() && app_.windows.front().viewer && app_.windows.front().viewer->prompt_open();
}

std::optional<std::string> AppAskPorts::drop_schema(std::string_view) {
    return std::string("the Data section's slot is not running in this client");
}

float AppAskPorts::message_width(std::string_view text) {
    if (!app_.root_driver || !app_.root_driver->fonts) return 0.0f;
    return ui_paint::text_width(text, 13.0f, 18.0f, *app_.root_driver->fonts);
}

std::shared_ptr<ui_shell::WorkerPool> AppAskPorts::worker_pool() { return app_.worker_pool; }

std::filesystem::path AppAskPorts::temp_folder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

void AppAskPorts::redraw(RedrawTarget target, std::string_view reason) { redraw_app(app_, target, reason); }
void AppAskPorts::say(std::string_view line) { say_app(app_, line); }

// --- wire outcomes -------------------------------------------------------------------------

bool AppWirePorts::has_router() { return app_.live_services != nullptr; }
std::uint64_t AppWirePorts::hub_revision() { return app_.hub ? app_.hub->shell().revision : 0; }
bool AppWirePorts::hub_on_mock() { return !app_.hub || !app_.hub->live(); }

std::pair<std::uint64_t, std::uint64_t> AppWirePorts::listing_revisions() {
    return {0, app_.hub ? app_.hub->shell().revision : 0};
}

std::optional<std::string> AppWirePorts::dashboard_title(std::uint64_t id) {
    std::optional<std::string> title;
    for (const DashboardWindow& window : app_.windows) {
        if (!window.viewer) continue;
        for (std::size_t panel = 0; panel < window.viewer->panel_count(); ++panel)
            if (window.viewer->panel_id(panel) == id) title = window.viewer->panel_caption(panel);
    }
    return title;
}

bool AppWirePorts::root_has_deck() { return !app_.windows.empty() && app_.windows.front().deck != nullptr; }

std::vector<std::string> AppWirePorts::take_row_picks() {
    if (!app_.hub) return {};
    return std::exchange(app_.hub->shell().row_picks, {});
}

std::vector<dataview::FeedAddress> AppWirePorts::take_show_asks() {
    std::vector<dataview::FeedAddress> shows;
    if (!asks_) return shows;
    AskQueue kept;
    for (PaneAsk& ask : *asks_) {
        if (auto* show = std::get_if<ShowOnDashboard>(&ask)) shows.push_back(std::move(show->address));
        else kept.push_back(std::move(ask));
    }
    *asks_ = std::move(kept);
    return shows;
}

bool AppWirePorts::root_prompt_showing() {
    return !app_.windows.empty() && app_.windows.front().viewer && app_.windows.front().viewer->prompt_open();
}

// --- access --------------------------------------------------------------------------------


bool AppAccessPorts::has_teams_window() { return app_.satellites[kTeams].has_value(); }

void AppAccessPorts::show_team(std::uint32_t) {
    auto& teams = app_.satellites[kTeams];
    if (!teams) return;
    teams->shown = true;
    teams->redraw.emplace_back("damage");
}

std::vector<ShareAsk> AppAccessPorts::take_new_share_asks() {
    std::vector<ShareAsk> asks;
    if (!app_.hub) return asks;
    for (hub_slot::HubOutcome& share : app_.hub->take_outcome())
        asks.push_back(ShareAsk{ShareKind::kHubChannel, std::move(share.second), std::move(share.text)});
    return asks;
}

ShareOffer AppAccessPorts::offer_share(const ShareAsk&) {
    if (!app_.root_driver) return ShareOffer::kNotReady;
    // The root viewer hosts no data-view host with a Share room yet.
    return ShareOffer::kNoHost;
}

bool AppAccessPorts::team_mock() { return app_.slot_arms[static_cast<std::size_t>(SlotKind::kTeam)] != FeedArm::kLive; }

// --- backend requests ----------------------------------------------------------------------

bool AppRpcPorts::has_root_driver() { return app_.root_driver.has_value(); }
void AppRpcPorts::redraw(RedrawTarget target, std::string_view reason) { redraw_app(app_, target, reason); }
void AppRpcPorts::say(std::string_view line) { say_app(app_, line); }

}  // namespace velmar::velmar_client
