/*
 * Gives free-function access to an App's fields and operations. Most functions return a reference
 * to the field itself, so a write through the mutable overload changes the App directly, with no
 * check and no notification. A few do more: service_of looks behind the persistence host,
 * open_satellite_refs selects slots, and take_redraw_requests empties the redraw queues as it
 * reads them. The last group forwards to App's own methods. References and pointers obtained here
 * are valid only while the App lives.
 */
#include "app/velmar_client/app/app_parts.hpp"

#include "app/velmar_client/app/app.hpp"

namespace velmar::velmar_client {

// Taking the type from the field with decltype keeps the accessor in step when the field's type
// changes. For a unique_ptr field the result is the owner itself, so a caller can replace a slot
// through it, which destroys the old one.
decltype(App::env_name)& env_name_of(App& app) { return app.env_name; }
// For pointer fields const reaches only the pointer: a caller with a const App cannot replace the
// slot but can still change the object behind it.
const decltype(App::env_name)& env_name_of(const App& app) { return app.env_name; }
decltype(App::live)& live_of(App& app) { return app.live; }
// Returns a copy, so a caller that keeps the result does not see a later switch to live.
bool live_of(const App& app) { return app.live; }
decltype(App::slot_arms)& slot_arms_of(App& app) { return app.slot_arms; }
const decltype(App::slot_arms)& slot_arms_of(const App& app) { return app.slot_arms; }
// Null until the client goes live, so test it before use.
decltype(App::live_services)& live_services_of(App& app) { return app.live_services; }
const decltype(App::live_services)& live_services_of(const App& app) { return app.live_services; }
decltype(App::rpc)& rpc_of(App& app) { return app.rpc; }
const decltype(App::rpc)& rpc_of(const App& app) { return app.rpc; }
decltype(App::agent)& agent_of(App& app) { return app.agent; }
const decltype(App::agent)& agent_of(const App& app) { return app.agent; }
decltype(App::asset)& asset_of(App& app) { return app.asset; }
const decltype(App::asset)& asset_of(const App& app) { return app.asset; }
decltype(App::team)& team_of(App& app) { return app.team; }
const decltype(App::team)& team_of(const App& app) { return app.team; }
decltype(App::data)& data_of(App& app) { return app.data; }
const decltype(App::data)& data_of(const App& app) { return app.data; }
decltype(App::wire)& wire_of(App& app) { return app.wire; }
const decltype(App::wire)& wire_of(const App& app) { return app.wire; }
decltype(App::hub)& hub_of(App& app) { return app.hub; }
const decltype(App::hub)& hub_of(const App& app) { return app.hub; }
// The App has no service slot of its own; it is reached through the persistence host. Null is a
// normal answer while there is no host, so callers must check for it.
ServiceSlot* service_of(const App& app) { return app.persist_host ? app.persist_host->service_slot() : nullptr; }
decltype(App::users)& users_of(App& app) { return app.users; }
const decltype(App::users)& users_of(const App& app) { return app.users; }
decltype(App::live_users)& live_users_of(App& app) { return app.live_users; }
const decltype(App::live_users)& live_users_of(const App& app) { return app.live_users; }
decltype(App::avatars)& avatars_of(App& app) { return app.avatars; }
const decltype(App::avatars)& avatars_of(const App& app) { return app.avatars; }
decltype(App::share_people)& share_people_of(App& app) { return app.share_people; }
const decltype(App::share_people)& share_people_of(const App& app) { return app.share_people; }
decltype(App::waker)& waker_of(App& app) { return app.waker; }
const decltype(App::waker)& waker_of(const App& app) { return app.waker; }
decltype(App::worker_pool)& worker_pool_of(App& app) { return app.worker_pool; }
const decltype(App::worker_pool)& worker_pool_of(const App& app) { return app.worker_pool; }
decltype(App::ctl_pool)& ctl_pool_of(App& app) { return app.ctl_pool; }
const decltype(App::ctl_pool)& ctl_pool_of(const App& app) { return app.ctl_pool; }
// Adding or removing windows can move the elements, so do not keep a reference to one window
// across such a change.
decltype(App::windows)& windows_of(App& app) { return app.windows; }
const decltype(App::windows)& windows_of(const App& app) { return app.windows; }
// Hands out the optional as it is, for code that may run before init. root_driver_for is the
// variant that panics when the driver is absent.
decltype(App::root_driver)& root_driver_of(App& app) { return app.root_driver; }
const decltype(App::root_driver)& root_driver_of(const App& app) { return app.root_driver; }
decltype(App::satellites)& satellites_of(App& app) { return app.satellites; }
const decltype(App::satellites)& satellites_of(const App& app) { return app.satellites; }
// Collects the engaged slots in the order listed in kOrder, whatever their place in the array, and
// considers only the kinds listed there. A slot may be included before its window exists, because
// create_window engages a tool window's slot when it asks for the window. The pointers lead into
// the App's own array and stop being valid once a slot is reset.
std::vector<SatelliteSlot*> open_satellite_refs(App& app) {
    constexpr SatelliteKind kOrder[] = {SatelliteKind::kBrowser, SatelliteKind::kAssistant, SatelliteKind::kAgentCreator,
                                        SatelliteKind::kInspector, SatelliteKind::kTeams};
    std::vector<SatelliteSlot*> refs;
    for (const SatelliteKind kind : kOrder)
        if (auto& slot = app.satellites[static_cast<std::size_t>(kind)]) refs.push_back(&*slot);
    return refs;
}
// Empties the redraw queues into pairs of window id and reason, dashboard windows first and then
// satellites. A window with id 3 and the reasons input and theme gives (3, input) and (3, theme).
// Repeated reasons are kept, so one window can appear several times.
std::vector<std::pair<std::uint64_t, std::string>> take_redraw_requests(App& app) {
    std::vector<std::pair<std::uint64_t, std::string>> redraws;
    auto drain = [&](std::uint64_t window, std::vector<std::string>& reasons) {
        // Id 0 means there is no window to redraw yet. The reasons stay queued and go out on a
        // later call, once the id is set.
        if (window == 0) return;
        for (std::string& reason : reasons) redraws.emplace_back(window, std::move(reason));
        // The loop moved the strings out but left the emptied elements in place; without the clear
        // the next call would report them again as empty reasons.
        reasons.clear();
    };
    for (DashboardWindow& window : app.windows) drain(window.window_id, window.redraw);
    for (auto& slot : app.satellites) {
        if (!slot) continue;
        // A satellite that is not shown loses its reasons instead of keeping them, so they do not
        // pile up while it is hidden.
        if (!slot->shown) slot->redraw.clear();
        else drain(slot->window_id, slot->redraw);
    }
    return redraws;
}
// The queue create_window appends to. An append can move the elements, so take the entries out
// before doing anything that may ask for another window.
decltype(App::window_requests)& window_requests_of(App& app) { return app.window_requests; }
const decltype(App::window_requests)& window_requests_of(const App& app) { return app.window_requests; }
decltype(App::frame_window_requests)& frame_window_requests_of(App& app) { return app.frame_window_requests; }
const decltype(App::frame_window_requests)& frame_window_requests_of(const App& app) { return app.frame_window_requests; }
// Entries carry the same number as their window request, which is what ties the two queues
// together.
decltype(App::pending_satellites)& pending_satellites_of(App& app) { return app.pending_satellites; }
const decltype(App::pending_satellites)& pending_satellites_of(const App& app) { return app.pending_satellites; }
// Holds the last number given out, not the next one: create_window raises it before use, so it is
// 0 until the first request and 1 after it.
decltype(App::next_satellite_request)& next_satellite_request_of(App& app) { return app.next_satellite_request; }
const decltype(App::next_satellite_request)& next_satellite_request_of(const App& app) { return app.next_satellite_request; }
decltype(App::tool_panes)& tool_panes_of(App& app) { return app.tool_panes; }
const decltype(App::tool_panes)& tool_panes_of(const App& app) { return app.tool_panes; }
// Assigning a new pointer here changes only the App's handle; whoever copied the old one keeps
// using the old object. To change what they all see, change the object behind it.
decltype(App::tool_window_ids)& tool_window_ids_of(App& app) { return app.tool_window_ids; }
const decltype(App::tool_window_ids)& tool_window_ids_of(const App& app) { return app.tool_window_ids; }
decltype(App::window_factory)& window_factory_of(App& app) { return app.window_factory; }
const decltype(App::window_factory)& window_factory_of(const App& app) { return app.window_factory; }
decltype(App::carry)& carry_of(App& app) { return app.carry; }
const decltype(App::carry)& carry_of(const App& app) { return app.carry; }
// Room for a single request: storing a second before the first is taken replaces it.
decltype(App::pending_persist_request)& pending_persist_request_of(App& app) { return app.pending_persist_request; }
const decltype(App::pending_persist_request)& pending_persist_request_of(const App& app) { return app.pending_persist_request; }
bool& browser_pending_memo_of(App& app) { return app.browser_pending_memo; }
bool& main_prompt_open_of(App& app) { return app.main_prompt_open; }
bool& focus_handed_back_of(App& app) { return app.focus_handed_back; }
// May be empty, and calling an empty std::function throws, so test it before the call.
decltype(App::say)& say_of(App& app) { return app.say; }
const decltype(App::say)& say_of(const App& app) { return app.say; }
SessionStatus& session_status_of(App& app) { return app.session_status; }
const SessionStatus& session_status_of(const App& app) { return app.session_status; }
// Empty until a status has been recorded as shown, which keeps nothing shown yet distinct from any
// real status.
std::optional<SessionStatus>& shown_status_of(App& app) { return app.shown_status; }
AskQueue& asks_of(App& app) { return app.asks; }
const AskQueue& asks_of(const App& app) { return app.asks; }
decltype(App::studio_outbox)& studio_outbox_of(App& app) { return app.studio_outbox; }
const decltype(App::studio_outbox)& studio_outbox_of(const App& app) { return app.studio_outbox; }
decltype(App::studio_nav)& studio_nav_of(App& app) { return app.studio_nav; }
const decltype(App::studio_nav)& studio_nav_of(const App& app) { return app.studio_nav; }
decltype(App::forget_promotion)& forget_promotion_of(App& app) { return app.forget_promotion; }
const decltype(App::forget_promotion)& forget_promotion_of(const App& app) { return app.forget_promotion; }
decltype(App::persist_host)& persist_host_of(App& app) { return app.persist_host; }
const decltype(App::persist_host)& persist_host_of(const App& app) { return app.persist_host; }
// Empty until the client sets it, so check before calling.
decltype(App::persist_drain)& persist_drain_of(App& app) { return app.persist_drain; }
const decltype(App::persist_drain)& persist_drain_of(const App& app) { return app.persist_drain; }
decltype(App::control)& control_of(App& app) { return app.control; }
const decltype(App::control)& control_of(const App& app) { return app.control; }
decltype(App::look)& look_of(App& app) { return app.look; }
const decltype(App::look)& look_of(const App& app) { return app.look; }
// There is only this const form, so the cell cannot be swapped for another, which would cut off
// the readers that hold it. The number inside can still be written through the pointer.
const decltype(App::theme_cell)& theme_cell_of(const App& app) { return app.theme_cell; }
decltype(App::feed_catalogue)& feed_catalogue_of(App& app) { return app.feed_catalogue; }
const decltype(App::feed_catalogue)& feed_catalogue_of(const App& app) { return app.feed_catalogue; }
// Starts out null, as the App's constructor does not create it.
decltype(App::hud)& hud_of(App& app) { return app.hud; }
const decltype(App::hud)& hud_of(const App& app) { return app.hud; }
// Zero until it is set, so check before dividing by it.
decltype(App::frame_period)& frame_period_of(App& app) { return app.frame_period; }
const decltype(App::frame_period)& frame_period_of(const App& app) { return app.frame_period; }
decltype(App::marks)& marks_of(App& app) { return app.marks; }
const decltype(App::marks)& marks_of(const App& app) { return app.marks; }
decltype(App::viewer_switches)& viewer_switches_of(App& app) { return app.viewer_switches; }
const decltype(App::viewer_switches)& viewer_switches_of(const App& app) { return app.viewer_switches; }
decltype(App::driver_switches)& driver_switches_of(App& app) { return app.driver_switches; }
const decltype(App::driver_switches)& driver_switches_of(const App& app) { return app.driver_switches; }
decltype(App::mock_rows)& mock_rows_of(App& app) { return app.mock_rows; }
const decltype(App::mock_rows)& mock_rows_of(const App& app) { return app.mock_rows; }
decltype(App::demo_today)& demo_today_of(App& app) { return app.demo_today; }
const decltype(App::demo_today)& demo_today_of(const App& app) { return app.demo_today; }

// The forwards from here on call the App's methods of the same name, so the checks and the
// numbering stay in one place.
RootDriver& root_driver_for(App& app, std::string_view operation) { return app.root_driver_for(operation); }

std::uint64_t create_window(App& app, const SatelliteSpec& spec, float scale) {
    return app.create_window(spec, scale);
}

std::optional<std::size_t> new_dashboard(App& app, std::size_t window, bool select) {
    return app.new_dashboard(window, select);
}

// Empty until it is set together with persist_drain, so test it before calling.
std::function<bool()>& users_pending_of(App& app) { return app.users_pending; }

}  // namespace velmar::velmar_client
