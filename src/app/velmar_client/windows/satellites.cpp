/*
 * Brings dashboard and tool windows into being beside the main window and takes dashboard windows
 * down again. request_satellite numbers a request, keeps it in the pending list and queues a
 * create request under the same number; on_window_created later finds the entry by that number and
 * either gives the window its content or settles the refusal. Dashboard windows join the windows
 * list, whose first entry is the main window and the fallback home for panels left without a
 * window, while tool windows are recorded in a table of fixed slots. Creating, releasing and
 * exiting are queued as window requests, so their effect comes after these calls.
 */
#include "app/velmar_client/app/satellites.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/persist/requests.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"
#include "app/velmar_client/windows/carry.hpp"
#include "app/velmar_client/windows/workspace_menu.hpp"
#include "base/panic.hpp"

namespace velmar::velmar_client {

namespace {

// Rounds to the nearest pixel and clamps first, because casting an out-of-range double to an
// unsigned integer is undefined. A length of 900 at scale 1.5 gives 1350. Negative results give 0,
// and so does NaN, which fails every comparison and is caught by the negated test.
std::uint32_t physical(float logical, float scale) {
    const double pixels = std::round(static_cast<double>(logical) * scale);
    if (!(pixels >= 0.0)) return 0;
    return static_cast<std::uint32_t>(std::min(pixels, double{std::numeric_limits<std::uint32_t>::max()}));
}

std::string_view assistant_name(std::uint8_t slot) { return slot == 0 ? "assistant" : "agent creator"; }

// Index shared by the satellites and tool panes tables: browser 0, the two assistants 1 and 2,
// inspector 3, editor 4, and 5 for the rest. The caller keeps assistant_slot to 0 or 1, since 2
// would give 3, the inspector's entry.
std::size_t request_slot(SatelliteRequestKind kind, std::uint8_t assistant_slot) {
    switch (kind) {
    case SatelliteRequestKind::kBrowser: return 0;
    case SatelliteRequestKind::kAssistant: return 1u + assistant_slot;
    case SatelliteRequestKind::kInspector: return 3;
    case SatelliteRequestKind::kEditor: return 4;
    default: return 5;
    }
}

// An entry whose window id is 0 stands for a window that was asked for but has not come yet. Its
// flags are copied into the new record before the slot is reset, as the reset destroys them. An
// entry with a real id passes nothing on.
void record_tool_window(App& app, std::size_t slot, const std::shared_ptr<WindowHandle>& window) {
    SatelliteSlot record;
    // What was asked of the window before it was made (shown, redraws) holds for it now.
    if (const auto& asked = satellites_of(app)[slot]; asked && asked->window_id == 0) {
        record.shown = asked->shown;
        record.redraw = asked->redraw;
    }
    record.window = window;
    record.window_id = window->id();
    satellites_of(app)[slot].reset();  // a second arrival for the slot replaces the first
    satellites_of(app)[slot] = std::move(record);
    tool_window_ids_of(app)->insert(window->id());
}

ViewerPort& root_viewer(App& app) {
    VELMAR_ASSERT(!windows_of(app).empty() && windows_of(app).front().viewer, "the root viewer exists after init");
    return *windows_of(app).front().viewer;
}

// The handle, id and frame period are filled in before the entry joins the list. The caption strip
// then goes on the list's own element, since the parameter has been moved from by that time.
void add_dashboard_window(App& app, DashboardWindow window, const std::shared_ptr<WindowHandle>& handle) {
    window.window = handle;
    window.window_id = handle->id();
    window.refresh_period = handle->frame_period();
    windows_of(app).push_back(std::move(window));
    install_caption_strip(windows_of(app).back());
}

// A created window shows the panel it was asked for in a new viewer, appended to the list.
void spawn_dashboard_window(App& app, const std::shared_ptr<WindowHandle>& window, std::unique_ptr<DashboardPayload> panel) {
    add_dashboard_window(app, window_factory_of(app)->spawn(std::move(panel)), window);
}

// The window was created hidden, and nothing here shows it: it is filed in its slot together with
// the showing and redraws asked for while it was on its way. A tool pane is told that it has a
// window only if one exists for the slot.
void arrive_tool(App& app, const SatelliteRequest& request, const std::shared_ptr<WindowHandle>& window) {
    const std::size_t slot = request_slot(request.kind, request.assistant_slot);
    if (auto& pane = tool_panes_of(app)[slot]) pane->set_windowed();
    record_tool_window(app, slot, window);
    switch (request.kind) {
    case SatelliteRequestKind::kAssistant:
        say_line(app, fmt::format("[app] {} window ready (hidden until its verb)", assistant_name(request.assistant_slot)));
        break;
    case SatelliteRequestKind::kInspector:
        say_line(app, "[app] inspector window ready (hidden until an event id is pressed)");
        break;
    case SatelliteRequestKind::kEditor:
        say_line(app, "[app] editor window ready (hidden until an asset's Edit or View)");
        break;
    default: say_line(app, "[app] teams window ready (hidden until Settings -> Teams & people\u2026)"); break;
    }
}

void refuse_tool(App& app, const SatelliteRequest& request) {
    // The slot held for the window goes: the session has none.
    if (auto& asked = satellites_of(app)[request_slot(request.kind, request.assistant_slot)]; asked && asked->window_id == 0)
        asked.reset();
    switch (request.kind) {
    case SatelliteRequestKind::kAssistant: {
        const std::string_view name = assistant_name(request.assistant_slot);
        say_line(app, fmt::format("[app] {} window refused \u2014 this session has no {} (the layer arm is owed)", name, name));
        // Without its window the AI section would open onto nothing.
        if (request.assistant_slot == 0 && !windows_of(app).empty() && windows_of(app).front().deck)
            windows_of(app).front().deck->remove_ai_section();
        break;
    }
    case SatelliteRequestKind::kInspector:
        say_line(app, "[app] inspector window refused \u2014 event inspection is off this session (the layer arm is owed)");
        break;
    case SatelliteRequestKind::kEditor:
        say_line(app, "[app] editor window refused \u2014 asset editing is off this session (the honest degrade: the pencil "
                      "derives away)");
        if (asset_of(app)) asset_of(app)->set_editor_available(false);
        // The index is the one request_slot gives for the editor, so the two must change together.
        tool_panes_of(app)[4].reset();
        break;
    default:
        say_line(app, "[app] teams window refused \u2014 Teams & people is off this session (the layer arm is owed)");
        break;
    }
}

// Queues the release under the window's id; the caller drops its own handle separately.
void release_window(App& app, std::uint64_t window) {
    WindowRequest release;
    release.op = WindowOp::kRelease;
    release.window = window;
    window_requests_of(app).push_back(std::move(release));
}

// Each way out that refuses the window comes before take_panel, so a refused pop-out leaves the
// panel where it was in the main window.
void arrive_pop_out(App& app, std::uint64_t panel_id, const std::shared_ptr<WindowHandle>& window) {
    if (!window_factory_of(app)) {
        // Nothing can build the window's viewer: as good as refused.
        say_line(app, "[app] pop-out window refused; the dashboard stays on the cylinder");
        release_window(app, window->id());
        return;
    }
    ViewerPort& root = root_viewer(app);
    // The request names the panel by id because its index may have shifted, or the panel may have
    // left, between the request and the window's arrival.
    std::optional<std::size_t> found;
    for (std::size_t index = 0; index < root.panel_count() && !found; ++index)
        if (root.panel_id(index) == panel_id) found = index;
    if (!found) {
        say_line(app, "[app] the dashboard to pop out left before its window came; the window is released");
        release_window(app, window->id());
        return;
    }
    // A panel docked in the main window is let go while the viewer still holds it; taken first, it
    // would leave the viewer with a selection whose panel is gone.
    if (root.docked() && root.selected_panel() == panel_id) root.escape_selected(root_driver_of(app)->fonts);
    std::unique_ptr<DashboardPayload> panel = root.take_panel(*found);
    if (panel) panel->leave_window();
    windows_of(app).front().redraw.emplace_back("input");
    spawn_dashboard_window(app, window, std::move(panel));
}

}  // namespace

void say_line(const App& app, std::string_view line) { say_or_stderr(say_of(app))(line); }

// With no dashboard window the prompt counts as closed, whatever is passed. Closing also clears
// the handed-back flag, so the next prompt starts without the last one's answer.
void note_main_prompt(App& app, bool question_in_main) {
    main_prompt_open_of(app) = question_in_main && !windows_of(app).empty();
    if (!main_prompt_open_of(app)) focus_handed_back_of(app) = false;
}

// Both assistant kinds map to one request kind, so the caller must set assistant_slot itself to
// tell them apart.
SatelliteRequestKind request_kind_of(SatelliteKind kind) {
    switch (kind) {
    case SatelliteKind::kBrowser: return SatelliteRequestKind::kBrowser;
    case SatelliteKind::kAssistant:
    case SatelliteKind::kAgentCreator: return SatelliteRequestKind::kAssistant;
    case SatelliteKind::kInspector: return SatelliteRequestKind::kInspector;
    case SatelliteKind::kEditor: return SatelliteRequestKind::kEditor;
    case SatelliteKind::kTeams: break;
    }
    return SatelliteRequestKind::kTeams;
}

// Returns the number that ties the pending entry to the create request; on_window_created is later
// called with it.
std::uint64_t request_satellite(App& app, const SatelliteAttributes& attributes, SatelliteRequest request) {
    const std::uint64_t number = ++next_satellite_request_of(app);
    request.number = number;
    // Both flags are worked out here because the request is moved into the pending list before the
    // queue is chosen. The tool test compares by enumeration order, so a kind added on the wrong
    // side of kBrowser would get the wrong hidden state.
    const bool carried_out = request.kind == SatelliteRequestKind::kSatellite;
    const bool tool = request.kind >= SatelliteRequestKind::kBrowser;

    WindowRequest create;
    create.number = number;
    create.title = attributes.title;
    const float scale = windows_of(app).empty() || !windows_of(app).front().window ? 1.0f : windows_of(app).front().window->scale();
    create.scale = scale;
    if (!windows_of(app).empty() && windows_of(app).front().window) create.frame_period = windows_of(app).front().window->frame_period();
    // An asked size is logical and is multiplied by the main window's scale, or by 1 when there is
    // no main window yet. The fallback size below is used as it stands, without scaling.
    if (attributes.logical_size) {
        create.width = physical(attributes.logical_size->first, scale);
        create.height = physical(attributes.logical_size->second, scale);
    } else {
        create.width = 1100;
        create.height = 700;
    }
    create.position = attributes.position;
    create.hidden = tool;
    create.wait_mode = root_driver_of(app) && root_driver_of(app)->golden ? 2 : 0;

    pending_satellites_of(app).push_back(std::move(request));
    (carried_out ? frame_window_requests_of(app) : window_requests_of(app)).push_back(std::move(create));
    return number;
}

// A null window means the request was refused. What happens then depends on the kind: a browser
// stays in the main scene, a tool loses its slot, and dashboard content goes to a window that
// already exists.
void on_window_created(App& app, std::uint64_t number, std::shared_ptr<WindowHandle> window) {
    auto entry = std::find_if(pending_satellites_of(app).begin(), pending_satellites_of(app).end(),
                              [number](const SatelliteRequest& request) { return request.number == number; });
    if (entry == pending_satellites_of(app).end()) return;  // the window, if any, goes with this call
    // Moved out before the erase, which destroys the entry. With the entry gone, a second call for
    // the same number finds nothing and returns.
    SatelliteRequest request = std::move(*entry);
    pending_satellites_of(app).erase(entry);
    // The branches below read root_driver_of(app)->fonts without a check. A restored dashboard
    // needs them even when its window was refused, because its content then joins the main viewer.
    if (window || request.kind == SatelliteRequestKind::kRestoredSatellite) root_driver_for(app, "spawn");

    switch (request.kind) {
    case SatelliteRequestKind::kBrowser: {
        if (!window) return;  // the browser stays the layer in the root window's scene
        if (!windows_of(app).empty() && windows_of(app).front().viewer)
            if (BrowserPort* browser = windows_of(app).front().viewer->browser()) browser->set_windowed(true);
        record_tool_window(app, 0, window);
        say_line(app, "[app] browser window ready (hidden until [B])");
        return;
    }
    case SatelliteRequestKind::kAssistant:
        // Checked before the slot is turned into a table index, where a larger value would reach
        // another tool's entry.
        VELMAR_ASSERT(request.assistant_slot <= 1, "an assistant slot is 0 or 1");
        [[fallthrough]];
    case SatelliteRequestKind::kInspector:
    case SatelliteRequestKind::kEditor:
    case SatelliteRequestKind::kTeams:
        if (window) arrive_tool(app, request, window);
        else refuse_tool(app, request);
        return;
    case SatelliteRequestKind::kPopOut:
        if (!window) {
            say_line(app, "[app] pop-out window refused; the dashboard stays on the cylinder");
            return;
        }
        arrive_pop_out(app, request.panel_id, window);
        return;
    case SatelliteRequestKind::kRestoredSatellite:
        // The content is moved only on the branch that uses it, so after a refusal it is still
        // here to be added to the main viewer.
        if (window && window_factory_of(app)) {
            spawn_dashboard_window(app, window, std::move(request.content));
            return;
        }
        say_line(app, "[app] restored satellite window refused; the dashboard joins the cylinder");
        root_viewer(app).add_panel(root_driver_of(app)->fonts, std::move(request.content));
        return;
    case SatelliteRequestKind::kSatellite: {
        if (!window || !window_factory_of(app)) {
            say_line(app, "[app] satellite window refused; sending the panel home instead");
            place_dashboard(app, request.placement, std::move(request.content), "damage");
            return;
        }
        // The new window takes the main viewer's theme and the current UI size, so it opens
        // looking like the window the panel came from.
        const std::uint64_t theme = root_viewer(app).theme();
        DashboardWindow built =
            window_factory_of(app)->carry_out(request.caption, std::move(request.content), look_of(app)->ui_size, theme);
        built.origin = request.placement;
        add_dashboard_window(app, std::move(built), window);
        return;
    }
    }
}

// With hand_back the window's panels move to the main viewer; without it they are destroyed along
// with the window's entry when this function returns.
void close_dashboard_window(App& app, std::size_t index, bool hand_back, std::string_view reason) {
    VELMAR_ASSERT(index < windows_of(app).size(), "the window to close is one of the dashboard windows");
    // The main window closes through the quit flow, and a window that holds a deck stays.
    if (index == 0 || windows_of(app)[index].deck) return;
    // A pane carried from or over the window goes back first, so that it leaves with the window's own.
    if (carry_concerns(app, index)) cancel_carry(app);
    // Taken out of the list first, so later windows move down by one: closing window 1 of three
    // makes window 2 the new window 1. Index 0 was turned away above, so front() is still the main
    // window afterwards.
    DashboardWindow closing = std::move(windows_of(app)[index]);
    windows_of(app).erase(windows_of(app).begin() + static_cast<std::ptrdiff_t>(index));
    if (closing.viewer && hand_back && windows_of(app).front().viewer) {
        ViewerPort& root = *windows_of(app).front().viewer;
        // Takes the first panel each time, because taking one shifts the others down. Empty panels
        // are taken too, and dropped.
        while (closing.viewer->panel_count() > 0) {
            const Fonts fonts = root_driver_for(app, "close").fonts;
            auto panel = closing.viewer->take_panel(0);
            if (!panel) break;
            if (panel->empty() || panel->layout_empty()) continue;  // nothing left in it to hand back
            panel->leave_window();
            root.add_panel(fonts, std::move(panel));
        }
        windows_of(app).front().state.stamp.reset();
    }
    // An id of 0 means that no real window stands behind the entry, so there is nothing to
    // release.
    if (closing.window_id != 0) release_window(app, closing.window_id);
    windows_of(app).front().redraw.emplace_back(reason);
}

// Asks each window's viewer, the main one included, until take returns null, since one viewer may
// hold several panes. Does nothing without a main viewer, which place_dashboard needs.
void collect_unhomed_cargo(App& app, const TakeUnhomed& take) {
    if (!take || windows_of(app).empty() || !windows_of(app).front().viewer) return;
    for (std::size_t index = 0; index < windows_of(app).size(); ++index) {
        while (windows_of(app)[index].viewer) {
            std::unique_ptr<DashboardPayload> cargo = take(*windows_of(app)[index].viewer);
            if (!cargo) break;
            // The title is read before the cargo is moved into its new place.
            say_line(app, fmt::format("[app] the pane '{}' found no place in its dashboard -- it goes to the main window",
                                      cargo->title().value_or("Panel")));
            place_dashboard(app, PanePlacement{}, std::move(cargo), "input");
        }
    }
}

// Without a persist host nothing has to be settled first, so the exit is queued directly. With
// one, the quit is only raised here and no exit is queued.
void request_root_close(App& app) {
    if (!persist_host_of(app)) {
        WindowRequest exit;
        exit.op = WindowOp::kExit;
        window_requests_of(app).push_back(std::move(exit));
        return;
    }
    raise_quit(pending_persist_request_of(app));
    persist_host_of(app)->request_quit();
    // The frame that follows files the quit with the pump; a still client would otherwise wait
    // for its next wake, which may be the clock's minute.
    if (!windows_of(app).empty()) windows_of(app).front().redraw.emplace_back("input");
}

// Adds the content to the window it was placed in and focuses it there. The list must hold at
// least the main window, since index 0 is the fallback.
void place_dashboard(App& app, const PanePlacement& placement, std::unique_ptr<DashboardPayload> content,
                     std::string_view reason) {
    const RootDriver& driver = root_driver_for(app, "place_dashboard");
    std::size_t target = 0;
    // Falls back to the main window when the placement says home, or when its window has closed or
    // has no viewer. With two windows open, a placement in window 2 fails the size test and goes
    // to window 0.
    if (!placement.home && placement.window < windows_of(app).size() && windows_of(app)[placement.window].viewer)
        target = placement.window;
    DashboardWindow& window = windows_of(app)[target];
    VELMAR_ASSERT(window.viewer, "a dashboard window has its viewer");
    const std::size_t index = window.viewer->add_panel(driver.fonts, std::move(content));
    window.viewer->focus_panel(index);
    window.state.stamp.reset();
    window.redraw.emplace_back(reason);
}

}  // namespace velmar::velmar_client
