/*
 * Acts on one picked menu row or one caption press, for a window given by its index in
 * `windows_of(app)`, where index 0 is the root. A row id is turned into an action, which fills the
 * App's single pending persistence slot through `hand_over`, files a window or satellite request,
 * or calls back through `WindowActions`. The callbacks are tested before use, so an unset one
 * makes its part of the action do nothing. A served row ends with an "input" redraw of its window,
 * except when the window itself was closed.
 */
#include "app/velmar_client/windows/workspace_menu.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/windows/workspace_rows.hpp"
#include "ui/ui_core/caption.hpp"

namespace velmar::velmar_client {

namespace {

using Kind = PersistRequest::Kind;

// The rows that become a persistence request about the focused dashboard.
std::optional<Kind> dashboard_request(WorkspaceAction action) {
    // The result also steers `serve_workspace_menu`: an action that gives nothing here falls
    // through to the branches after it. Close all and Home are served earlier, because their
    // requests carry no dashboard id.
    switch (action) {
        case WorkspaceAction::kSave: return Kind::kSave;
        case WorkspaceAction::kSaveAs: return Kind::kSaveAs;
        case WorkspaceAction::kRename: return Kind::kRename;
        case WorkspaceAction::kShare: return Kind::kShare;
        case WorkspaceAction::kRevert: return Kind::kRevert;
        case WorkspaceAction::kClose: return Kind::kClose;
        default: return std::nullopt;
    }
}

bool room_open(const DashboardWindow& window) { return window.viewer && window.viewer->room().has_value(); }

// Section 0 is asked for only while the viewer has a room open, so New and Browse can call this
// without checking first.
void leave_room(App& app, std::size_t window, const WindowActions& actions) {
    if (room_open(windows_of(app)[window]) && actions.go_to_section) actions.go_to_section(window, 0, "input");
}

void pop_out(App& app, std::uint64_t panel, const std::string& caption) {
    SatelliteAttributes attributes;
    attributes.title = caption;
    attributes.logical_size = std::pair{1100.0f, 700.0f};
    // This fallback position stands when the root has no window or its outer position is unknown.
    std::pair<std::int32_t, std::int32_t> position{40, 60};
    const DashboardWindow& root = windows_of(app).front();
    if (root.window)
        if (const auto outer = root.window->outer_position()) {
            // The outer position is divided by the scale before the offset is added: at scale 2 an
            // outer position of (300, 200) gives (198, 172). A scale of zero or less counts as 1,
            // which keeps the division valid.
            const float scale = root.window->scale() > 0.0f ? root.window->scale() : 1.0f;
            position = {static_cast<std::int32_t>(outer->first / scale + 48.0f),
                        static_cast<std::int32_t>(outer->second / scale + 72.0f)};
        }
    attributes.position = position;
    SatelliteRequest request;
    request.kind = SatelliteRequestKind::kPopOut;
    request.panel_id = panel;
    request_satellite(app, attributes, std::move(request));
}

}  // namespace

const std::array<CaptionButton, 4>& caption_buttons() {
    // Each entry's place equals its `kind`, and the same index serves the strip, the rect lookup
    // and `press_caption_button`. Only the maximise entry has two different icons, which is what
    // makes it a toggle in `install_caption_strip`.
    static const std::array<CaptionButton, 4> kButtons = {{
        {"Menu", "dots-three", "dots-three", 0},
        {std::nullopt, "minus", "minus", 1},
        {std::nullopt, "corners-out", "corners-in", 2},
        {std::nullopt, "x", "x", 3},
    }};
    return kButtons;
}

void install_caption_strip(DashboardWindow& state) {
    // The cast gives null both for a missing viewer and for one of another type; neither gets a
    // strip.
    auto* viewer = dynamic_cast<RootViewer*>(state.viewer.get());
    if (!viewer) return;
    std::vector<ui_core::CaptionItem> items;
    for (const CaptionButton& button : caption_buttons())
        items.push_back({button.toggled_icon != button.icon ? std::optional(button.toggled_icon) : std::nullopt,
                         button.text, button.icon, {}});
    viewer->install_caption(ui_core::Caption(std::move(items)));
}

// `window` must be a valid index, as it is not checked. With nothing selected, the root gives
// nothing even when it has a single panel, while another window falls back to its only one.
std::optional<std::pair<std::uint64_t, std::string>> focused_dashboard(const App& app, std::size_t window) {
    const ViewerPort* viewer = windows_of(app)[window].viewer.get();
    if (!viewer) return std::nullopt;
    std::optional<std::size_t> index = selected_panel_index(*viewer);
    if (!index && window != 0 && viewer->panel_count() == 1) index = 0;
    if (!index) return std::nullopt;
    return std::pair{viewer->panel_id(*index), viewer->panel_caption(*index)};
}

// The request already waiting is kept and the new one dropped. False means either that there is no
// persistence host, which is silent, or that the slot is full, which is reported.
bool hand_over(App& app, std::size_t window, PersistRequest request) {
    if (!persist_host_of(app)) return false;
    if (pending_persist_request_of(app)) {
        say_line(app, "[menu] an action is already pending -- this one is dropped (one at a time)");
        return false;
    }
    pending_persist_request_of(app) = std::move(request);
    windows_of(app)[window].redraw.emplace_back("input");
    return true;
}

bool serve_workspace_menu(App& app, std::size_t window, const WindowActions& actions) {
    DashboardWindow& state = windows_of(app)[window];
    // True here only says that the window still exists, not that a row was served.
    if (!state.hosted) return true;
    const std::optional<std::string> picked = state.hosted->take_picked_row();
    if (!picked) return true;
    const std::optional<WorkspaceAction> action = WorkspaceAction::from_id(*picked);
    using enum WorkspaceAction::Value;
    // This test comes first because a later branch dereferences `action`.
    if (!action) {
        say_line(app, fmt::format("[menu] an unknown workspace-menu row: {}", *picked));
    } else if (action == kNew) {
        leave_room(app, window, actions);
        if (actions.new_dashboard) actions.new_dashboard(window, true);
    } else if (action == kBrowse) {
        leave_room(app, window, actions);
        // Outside the root, Browse only leaves the room. In the root, a browser that is already
        // open is not toggled again; its window is asked to take focus instead, provided it is
        // recorded as shown.
        if (window == 0) {
            BrowserPort* browser = state.viewer ? state.viewer->browser() : nullptr;
            const auto& record = satellites_of(app)[0];
            if (browser && browser->is_open()) {
                if (record && record->shown) {
                    WindowRequest focus;
                    focus.op = WindowOp::kFocus;
                    focus.window = record->window_id;
                    window_requests_of(app).push_back(std::move(focus));
                }
            } else if (actions.toggle_browser) {
                actions.toggle_browser();
            }
        }
    } else if (action == kCloseAll) {
        hand_over(app, window, PersistRequest{Kind::kCloseAll});
    } else if (action == kHome) {
        hand_over(app, window, PersistRequest{Kind::kHome});
    } else if (const auto kind = dashboard_request(*action)) {
        if (const auto focused = focused_dashboard(app, window)) {
            // Only Save and Save As carry the caption; the other kinds send an empty one. Without
            // a focused dashboard no request is made.
            const bool titled = *kind == Kind::kSave || *kind == Kind::kSaveAs;
            hand_over(app, window, PersistRequest{*kind, focused->first, titled ? focused->second : std::string()});
        }
    } else if (action == kPopOut) {
        if (window == 0)
            if (const auto focused = focused_dashboard(app, window)) pop_out(app, focused->first, focused->second);
    } else if (action == kBringHome) {
        if (window != 0) {
            // The window is gone after this call, so the return skips the redraw below, which
            // would index it again.
            close_dashboard_window(app, window, true, "input");
            return false;
        }
    } else if (action == kBack) {
        root_driver_for(app, "input");
        if (state.viewer) state.viewer->return_to_overview();
    }
    windows_of(app)[window].redraw.emplace_back("input");
    return true;
}

void press_caption_button(App& app, std::size_t window, std::size_t button) {
    const auto& buttons = caption_buttons();
    if (button >= buttons.size()) return;
    DashboardWindow& state = windows_of(app)[window];
    switch (buttons[button].kind) {
    case 0:
        // The menu opens at the button's lower right corner: a rect at (900, 0) of 40 by 32 gives
        // (940, 32).
        if (state.viewer && state.hosted)
            if (const auto rect = state.viewer->caption_button_rect(button))
                state.hosted->open_workspace_menu(rect->x + rect->width, rect->y + rect->height);
        break;
    case 1:
        if (state.window) state.window->minimise();
        break;
    case 2:
        if (state.window) {
            // The wanted state is worked out once, before the window changes, so that the window
            // and the caption icon are given the same value.
            const bool maximised = !state.window->maximised();
            state.window->set_maximised(maximised);
            if (state.viewer) state.viewer->set_caption_toggled(maximised);
        }
        state.redraw.emplace_back("input");
        break;
    default:
        // The root is closed by request, while any other window is closed by the same call that
        // "Bring home" uses.
        if (window == 0) request_root_close(app);
        else close_dashboard_window(app, window, true, "input");
        break;
    }
}

}  // namespace velmar::velmar_client
