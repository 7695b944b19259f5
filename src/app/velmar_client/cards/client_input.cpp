#include "app/velmar_client/cards/client_input.hpp"

#include <utility>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "platform/event_loop.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/cards/window_card_host.hpp"
#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/dvtab/window_sheet.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/viewer/drive.hpp"
#include "app/velmar_client/viewer/root_settings.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/stage_keys.hpp"
#include "app/velmar_client/viewer/stage_render.hpp"
#include "app/velmar_client/windows/request_pump.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "platform/window.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;

namespace {

CardHosting::Pieces card_pieces(const InputPieces& pieces) {
    return {.viewer = pieces.viewer, .drive = pieces.drive, .input = pieces.input, .fonts = pieces.fonts};
}

}  // namespace

void sync_root_cursor(App& app, RootViewer& viewer, RootInput* input) {
    if (windows_of(app).empty() || !windows_of(app).front().window) return;
    if (input) {
        input->sync_cursor(app);  // the window's edges first
        return;
    }
    if (const auto shape = viewer.take_cursor_change()) windows_of(app).front().window->set_cursor(*shape);
}

ClientInput::ClientInput(App& app, CardHosting& cards, std::function<InputPieces()> pieces)
    : app_(app), cards_(cards), pieces_(std::move(pieces)) {}

ClientInput::~ClientInput() = default;

std::optional<std::uint64_t> ClientInput::browser_window() const {
    return velmar_client::browser_window(app_, pieces_().browser);
}

std::uint64_t ClientInput::dialog_window() {
    const InputPieces p = pieces_();
    return velmar_client::dialog_window(app_, dialog_home_, p.drive, p.browser);
}

void ClientInput::follow_window_focus(std::uint64_t window, bool focused) {
    const InputPieces p = pieces_();
    bool followed = false;
    const auto follow = [&](ui_frames::Prompt& prompt) {
        if (!prompt.is_open()) return;
        followed = followed || prompt.focused() != focused;
        prompt.set_focused(focused);
    };
    // The persistence question stands in the main window or in the browser's own.
    if (p.drive && p.drive->dialog_prompt().is_open() && dialog_window() == window) follow(p.drive->dialog_prompt());
    if (p.input && !windows_of(app_).empty() && windows_of(app_).front().window_id == window) follow(p.input->prompt().prompt());
    if (cards_.windows())
        if (WindowCardHost* host = cards_.windows()->find(window)) follow(host->prompt().prompt());
    if (!followed) return;
    // The caret comes or goes with the keyboard.
    for (DashboardWindow& shown : windows_of(app_))
        if (shown.window_id == window) shown.redraw.emplace_back("input");
    for (auto& tool : satellites_of(app_))
        if (tool && tool->window_id == window) tool->redraw.emplace_back("input");
}

void ClientInput::input(std::uint64_t window, const shell::RunnerEvent& event) {
    const InputPieces p = pieces_();
    if (event.kind == shell::RunnerKind::kFocused || event.kind == shell::RunnerKind::kFocusLost)
        follow_window_focus(window, event.kind == shell::RunnerKind::kFocused);
    // Only the tool windows answer a window's regained keyboard; nothing modal takes it.
    const bool focus_only = event.kind == shell::RunnerKind::kFocused;
    if (event.kind == shell::RunnerKind::kPressed || event.kind == shell::RunnerKind::kReleased ||
        event.kind == shell::RunnerKind::kKey || event.kind == shell::RunnerKind::kText)
        dialog_home_.saw_input(static_cast<std::uint64_t>(window));
    if (!services_) {
        services_ = std::make_unique<InputServices>(system_input_services(app_));
        services_->drain_asset_editor_asks = [this] { drain_asset_editor_asks(app_); };
        services_->set_vsync = [this](bool on) {
            if (StageRender* renderer = pieces_().renderer) renderer->set_vsync(on);
        };
        services_->target_size = [this](std::uint64_t window) {
            StageRender* renderer = pieces_().renderer;
            if (!renderer) return std::pair<std::uint32_t, std::uint32_t>{0, 0};
            const dashboard_gfx::PixelSize size = renderer->target_size(static_cast<shell::WindowId>(window));
            return std::pair<std::uint32_t, std::uint32_t>{size.width, size.height};
        };
        // Each dashboard window's stage takes its own pointer, wheel and keys.
        services_->handle_input = [this](std::size_t index, const shell::RunnerEvent& event) {
            if (index != 0) return dashboard_window_input(index, event);
            root_window_input(event);
        };
    }
    if (focus_only) {
        dispatch_input(app_, window, event, *services_);
        return;
    }
    // The browser's own window answers the question it asked.
    if (p.drive && p.drive->dialog_prompt().is_open() && browser_window() == static_cast<std::uint64_t>(window) &&
        dialog_window() == static_cast<std::uint64_t>(window)) {
        auto& record = satellites_of(app_)[kBrowserSlot];
        const float scale = record->window && record->window->scale() > 0.0f ? record->window->scale() : 1.0f;
        const auto [width, height] = record->window ? record->window->inner_size() : std::pair<std::uint32_t, std::uint32_t>{0, 0};
        if (p.drive->input(event, p.modifiers, width / scale, height / scale)) {
            record->redraw.emplace_back("input");
            windows_of(app_).front().redraw.emplace_back("input");
        }
        return;
    }
    dispatch_input(app_, window, event, *services_);
    serve_dashboard_requests(window, true);
}

void ClientInput::root_window_input(const shell::RunnerEvent& event) {
    const InputPieces p = pieces_();
    if (!p.viewer || !p.input) return;
    p.input->note_key(event);
    // A question that stands in the browser's own window holds the main one: a press or a
    // key here brings that window forward.
    if (p.drive && p.drive->dialog_prompt().is_open() && dialog_window() != windows_of(app_).front().window_id) {
        if (event.kind == shell::RunnerKind::kPressed || event.kind == shell::RunnerKind::kKey) {
            WindowRequest focus;
            focus.op = WindowOp::kFocus;
            focus.window = dialog_window();
            window_requests_of(app_).push_back(std::move(focus));
        }
        return;
    }
    // A persistence question is modal over the whole root window, drawn over its stage.
    if (p.drive && p.root) {
        const dashboard_view::SurfaceRect& stage = p.viewer->stage().stage_rect();
        const bool leaving = event.kind == shell::RunnerKind::kPointerLeft || event.kind == shell::RunnerKind::kFocusLost;
        if (p.drive->input(event, p.modifiers, ui_paint::Rect{stage.x, stage.y, stage.width, stage.height})) {
            windows_of(app_).front().redraw.emplace_back("input");
            // Leaving, what stands under the question forgets its hover and presses too.
            if (!leaving) return;
        }
    }
    // What the user chose in the settings pop-over is applied after each input it took.
    const auto serve_settings = [this, &p] {
        serve_root_settings(app_, *p.viewer, [this] {
            // Settings -> Teams & people… opens the teams content and shows its window.
            if (!open_teams_window(app_)) return false;
            show_teams_window(app_, true);
            return true;
        });
    };
    // The window's prompt stands over the rooms: while it is open the keys are its own.
    const bool prompt_keys = (event.kind == shell::RunnerKind::kKey || event.kind == shell::RunnerKind::kText) &&
                             p.input->prompt().open();
    // The card host's rooms (the Share room, the settings pop-over, the open menu) are modal over
    // the whole root window.
    if (DvHost* cards = CardHosting::root(app_); cards && p.root && !prompt_keys) {
        const float scale = p.root->scale_factor() > 0.0f ? p.root->scale_factor() : 1.0f;
        const auto [width, height] = p.root->inner_size();
        std::optional<bool> taken = menu_waits_for_right_press(*cards, event)
                                        ? std::nullopt
                                        : card_host_input(*cards, event, {0.0f, 0.0f, width / scale, height / scale}, scale);
        if (const auto shape = cards->share_room().take_cursor_change(); shape && windows_of(app_).front().window)
            windows_of(app_).front().window->set_cursor(*shape);
        // Under the settings pop-over the stage hears no pointer: what it still shows hovered (the
        // gear and its tooltip) goes, or it would outlast the pop-over.
        if (taken && cards->settings().shown() && p.viewer->stage().pointer_left(p.viewer->fonts())) taken = true;
        if (taken) serve_settings();
        if (taken) {
            if (*taken) windows_of(app_).front().redraw.emplace_back("input");
            // A row picked on release is served at the next pump: wake it.
            if (*taken && event.kind == shell::RunnerKind::kReleased && waker_of(app_))
                waker_of(app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
            return;
        }
    }
    // A data view's configure sheet stands over the whole window while it is open.
    dashboard_view::Stage& stage = p.viewer->stage();
    if (const auto taken = prompt_keys ? std::nullopt : window_sheet_input(stage.panels(), stage.advance_scale(), event)) {
        if (*taken) windows_of(app_).front().redraw.emplace_back("input");
        if (const auto shape = window_sheet_cursor(p.viewer->stage().panels());
            shape && event.kind == shell::RunnerKind::kPointerMoved && windows_of(app_).front().window)
            windows_of(app_).front().window->set_cursor(*shape);
        return;
    }
    // So does a docked data view's actions menu, which reaches over the tab's neighbours.
    if (const auto taken = prompt_keys ? std::nullopt : window_menu_input(p.viewer->stage(), event)) {
        if (*taken) windows_of(app_).front().redraw.emplace_back("input");
        if (event.kind == shell::RunnerKind::kPointerMoved && windows_of(app_).front().window)
            windows_of(app_).front().window->set_cursor(CursorShape::kDefault);
        // An entry's request is served by the next pump.
        if (event.kind == shell::RunnerKind::kReleased && waker_of(app_))
            waker_of(app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
        return;
    }
    if (event.kind == shell::RunnerKind::kPressed) cards_.press() = ui_paint::Point{event.x, event.y};
    constexpr std::uint32_t kSecondary = 1;
    if (event.kind == shell::RunnerKind::kPressed && event.button == kSecondary) {
        root_right_press(p, event);
        return;
    }
    const bool idle = !pending_persist_request_of(app_);
    p.input->handle(app_, 0, event, *services_);
    // A header command of a pane (its more button, the tab list) opens its menu once the
    // press that raised it is released; a new tab is served at the next pump.
    if (event.kind == shell::RunnerKind::kReleased) {
        if (cards_.serve(app_, card_pieces(p))) windows_of(app_).front().redraw.emplace_back("input");
        if (waker_of(app_)) waker_of(app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
    }
    serve_settings();
    // A request raised here runs at the next pump, which the host may not have asked for.
    if (idle && pending_persist_request_of(app_) && waker_of(app_))
        waker_of(app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
    sync_root_cursor(app_, *p.viewer, p.input);
}

void ClientInput::root_right_press(const InputPieces& p, const shell::RunnerEvent& event) {
    ui_core::Rect area{};
    if (p.root) {
        const float scale = p.root->scale_factor() > 0.0f ? p.root->scale_factor() : 1.0f;
        const auto [width, height] = p.root->inner_size();
        area = {0.0f, 0.0f, width / scale, height / scale};
    }
    dashboard_right_press(app_, 0, *p.viewer, CardHosting::root(app_), area, event,
                          [&] { (void)cards_.open_workspace_menu(app_, card_pieces(p), cards_.press()); });
}

void ClientInput::dashboard_window_input(std::size_t index, const shell::RunnerEvent& event) {
    const InputPieces p = pieces_();
    if (index >= windows_of(app_).size()) return;
    DashboardWindow& state = windows_of(app_)[index];
    auto* viewer = dynamic_cast<RootViewer*>(state.viewer.get());
    if (!viewer) return;
    // The window's prompt and card host rooms are modal; a secondary press may open a menu.
    if (cards_.windows())
        if (const auto taken = cards_.windows()->at(app_, index).input(app_, index, event,
                                                                     window_card_services(app_, p.drive))) {
            if (*taken) state.redraw.emplace_back("input");
            return;
        }
    constexpr std::uint32_t kSecondary = 1;
    const bool key = event.kind == shell::RunnerKind::kKey || event.kind == shell::RunnerKind::kText;
    const bool for_views = key || (event.kind == shell::RunnerKind::kPressed && event.button == kSecondary);
    bool changed = for_views && viewer->forward_to_flat_view(event);
    // Keys the window's content left go through the main window's vocabulary with this window's stage.
    if (!changed && key && p.input && cards_.windows() && services_) {
        WindowCardHost& cards = cards_.windows()->at(app_, index);
        RootStage stage(*viewer);
        const bool idle = !pending_persist_request_of(app_);
        p.input->window_key(app_, index, stage, cards.keys(), &cards.prompt(), event, *services_);
        // A save or a switch filed here runs at the next pump, which the host may not have asked for.
        if (idle && pending_persist_request_of(app_) && waker_of(app_))
            waker_of(app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
        return;
    }
    if (!changed) changed = viewer->handle_input(event);
    if (changed) state.redraw.emplace_back("input");
    if (const auto shape = viewer->take_cursor_change(); shape && state.window) state.window->set_cursor(*shape);
    // The visit's back button in this window starts the way home as the main window's does.
    if (viewer->take_home_click()) home_chip_clicked(app_, index);
}

void ClientInput::serve_dashboard_requests(std::uint64_t window, bool after_input) {
    const InputPieces p = pieces_();
    if (!p.pump_actions) return;
    const auto found = viewer_for_window(app_, window);
    if (!found || found->role != WindowRole::kDashboard) return;
    // A dashboard window's frame tail ends with its request step, timed as one span.
    std::optional<ui_shell::ScopedPerfSpan> timed;
    if (!after_input) timed.emplace("frame.tail");
    // A tab's rename is asked and answered in the root window's prompt.
    if (found->index == 0 && p.viewer && p.input && p.fonts &&
        tab_renames_.serve(window, p.viewer->stage(), p.input->prompt(), *p.fonts, after_input))
        windows_of(app_).front().redraw.emplace_back("input");
    if (tab_renames_.take_renamed() && waker_of(app_)) waker_of(app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
    if (after_input) {
        serve_window_requests(app_, found->index, *p.pump_actions);
    } else {
        // At a frame tail the App's pump keeps to its own wakes: run each root frame, its
        // wall-clock steps (the market clocks) would reach every golden picture.
        RequestPumpActions tail = *p.pump_actions;
        tail.pump = nullptr;
        serve_window_requests(app_, found->index, tail);
    }
    // A window of its own serves its card host and its tab renames itself (it may have just closed).
    if (const auto still = viewer_for_window(app_, window);
        cards_.windows() && still && still->role == WindowRole::kDashboard && still->index > 0)
        cards_.windows()->at(app_, still->index).serve(app_, still->index, window_card_services(app_, p.drive));
}

}  // namespace velmar::velmar_client
