#include "app/velmar_client/golden/golden_driver.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include <fmt/core.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "platform/event_loop.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/slots/data_slot.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"
#include "app/velmar_client/viewer/drive.hpp"
#include "app/velmar_client/viewer/root_settings.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/stage_render.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "app/velmar_client/dvtab/window_sheet.hpp"
#include "app/velmar_client/windows/workspace_menu.hpp"
#include "base/log.hpp"
#include "base/log_line.hpp"
#include "base/panic.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "platform/fonts.hpp"
#include "platform/pointer.hpp"
#include "platform/window.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;
using ui_shell_gfx::Instant;
using ui_shell_gfx::WindowId;

namespace {

bool on_mock(const App& app, SlotKind kind) {
    return slot_arms_of(app)[static_cast<std::size_t>(kind)] == FeedArm::kMock;
}

// The slots' tick fold: asset, team and data, then wire; the first with work pending keeps the
// services busy. A live slot's answers come with the session, which the golden run does not wait on.
bool slots_tick(App& app) {
    if (asset_of(app) && on_mock(app, SlotKind::kAsset) && asset_of(app)->tick()) return true;
    if (team_of(app) && on_mock(app, SlotKind::kTeam) && team_of(app)->tick()) return true;
    if (data_of(app) && on_mock(app, SlotKind::kData) && data_of(app)->tick()) return true;
    return wire_of(app) && on_mock(app, SlotKind::kWire) && wire_of(app)->tick();
}

// Deadlines keep the real steady clock; the calendar (the top bar's market clocks) reads one
// fixed instant, so a golden picture does not depend on the hour it was taken.
class GoldenWallClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point wall_now() const override {
        using namespace std::chrono;
        return sys_days{year{2024} / March / 15} + hours{12};
    }
};

void say(const std::string& line) { log::line("velmar_client", line); }

}  // namespace

GoldenDriver::GoldenDriver(App& app, std::shared_ptr<GoldenRun> run)
    : app_(app), run_(std::move(run)), clock_(std::make_unique<GoldenWallClock>()) {
    VELMAR_ASSERT(run_ != nullptr, "a golden driver plays a plan");
}

void GoldenDriver::frame_step(const GoldenPieces& pieces) {
    if (run_->written) return;
    const GoldenStep step = golden_require_running(*run_, log::line_stream("velmar_client::golden"));
    if (step.kind != GoldenStep::Kind::kNone) golden_apply(step, pieces);
}

void GoldenDriver::window_came() {
    if (popped_ && window_ == 0 && windows_of(app_).size() > 1) window_ = static_cast<WindowId>(windows_of(app_).back().window_id);
}

void GoldenDriver::tick(Instant now, const GoldenPieces& pieces) {
    GoldenRun& run = *run_;
    if (run.written) {
        if (closing_) return;
        closing_ = true;
        say(run.written_path ? "[golden] done: " + *run.written_path : std::string("[golden] done"));
        pieces.quit();
        return;
    }
    // The run steps once a frame period. The loop also wakes sooner (a frame the render thread
    // still draws, input, a notice): those wakes are no ticks, else a slow frame would spend the
    // run's whole allowance of ticks and its quiet spell in a few milliseconds.
    if (run.next_wake && now < *run.next_wake) return;
    SettleSample sample;
    if (pieces.root_viewer) {
        // A question on screen waits for the user, who never answers in a golden run: once it
        // stands, the picture is taken with it.
        const bool host_busy = pieces.persist_drive && pieces.persist_drive->busy() && !pieces.persist_drive->dialog_visible();
        // Every data view's first rows are in the picture, however long the backend takes.
        const bool rows_owed = pieces.persist_drive && pieces.persist_drive->rows_owed();
        // On the live arm the Studio's Define section shows the server's world once it has landed.
        const bool world_coming = asset_of(app_) && asset_of(app_)->settling();
        sample.pending_work = pieces.root_viewer->busy() || host_busy || rows_owed || world_coming ? 1 : 0;
        sample.revision = pieces.root_viewer->revision();
        sample.dashboards = pieces.root_viewer->panel_count();
        // A tooltip waiting out its delay is motion too: the fixed clock only moves with frames.
        sample.viewer_moving = pieces.root_viewer->stage().live_channel(dashboard::clock_now_ms()).has_value() ||
                               pieces.root_viewer->stage().chrome().tooltip_pending() ||
                               (pieces.root_browser && pieces.root_browser->browser().animating()) ||
                               (pieces.root_input && pieces.root_input->prompt().prompt().window.animating());
    }
    if (pieces.renderer && pieces.root && pieces.renderer->work_pending(pieces.root->id())) sample.pending_window_work = 1;
    // "pop-out" waits for its window to come and settle; its frames run on their own.
    RootViewer* popped = nullptr;
    if (popped_)
        if (const auto found = viewer_for_window(app_, window_); found && found->role == WindowRole::kDashboard && found->index > 0)
            popped = dynamic_cast<RootViewer*>(windows_of(app_)[found->index].viewer.get());
    if (popped_ && (!popped || popped->busy() || pieces.renderer->work_pending(window_))) {
        sample.pending_window_work = 1;
        if (popped) windows_of(app_)[viewer_for_window(app_, window_)->index].redraw.emplace_back("anim");
    } else if (popped_) {
        // Settled, the window's workspace menu opens from its caption's menu button, as a click would.
        const std::size_t index = viewer_for_window(app_, window_)->index;
        const auto* cards = dynamic_cast<const DvHost*>(windows_of(app_)[index].hosted.get());
        if (!cards) fail("pop-out found no card host in its window");
        if (!std::exchange(menu_asked_, true)) press_caption_button(app_, index, 0);
        if (!cards->menu().open) {
            sample.pending_window_work = 1;
            windows_of(app_)[index].redraw.emplace_back("anim");
        }
    }
    if (teams_ && teams_pending()) {
        sample.pending_window_work = 1;
        satellites_of(app_)[kTeamsWindowSlot]->redraw.emplace_back("anim");
    }
    // Frames the windows sent while busy, their picture unchanged, are no activity: the scene is
    // settled once nothing new reaches the screen.
    sample.activity = pieces.activity;
    sample.services_busy = slots_tick(app_);
    const GoldenStep step = velmar_client::golden_tick(run, sample, now, log::line_stream("velmar_client::golden"));
    if (step.kind != GoldenStep::Kind::kNone) golden_apply(step, pieces);
    // The fixed clock moves with root frames only: whatever still moves gets its frames.
    if ((sample.viewer_moving || sample.pending_work || sample.pending_window_work) && !windows_of(app_).empty())
        windows_of(app_).front().redraw.emplace_back("anim");
}

void GoldenDriver::golden_apply(const GoldenStep& step, const GoldenPieces& pieces) {
    using Kind = GoldenStep::Kind;
    // Before init there is nothing to play on; after it the root window is always the first.
    if (!root_driver_of(app_) || !pieces.root_viewer) return;
    VELMAR_ASSERT(!windows_of(app_).empty(), "the root window is the first of the windows after init");
    dashboard::Viewer& viewer = pieces.root_viewer->stage().viewer();
    switch (step.kind) {
        case Kind::kNone: return;
        case Kind::kAutoRotate: viewer.auto_rotate = true; break;
        case Kind::kSelectFirst:
            if (pieces.root_viewer->panel_count() == 0) fail("SelectFirst found no dashboard to select");
            pieces.root_viewer->stage().select_panel(0);
            break;
        case Kind::kDeselect: pieces.root_viewer->stage().escape_selected(pieces.root_viewer->fonts()); break;
        case Kind::kFlipNext:
            if (!pieces.root_viewer->stage().step_flat(1, pieces.root_viewer->fonts())) fail("flip found no settled flat selection to flip from");
            break;
        case Kind::kLatchFirstPanel: latch(pieces); break;
        case Kind::kShowPath: pieces.root_viewer->set_pane_overlay_on(true); break;
        case Kind::kDump:
            for (const std::string& line : pieces.root_viewer->record_lines()) say(line);
            root_driver_for(app_, "the golden runs");
            for (const dashboard_gfx::RecordSummary& extent : pieces.renderer->target_records(pieces.root->id())) say(golden_extent_line(extent));
            // The carets blink on the frames the scene took, and how many those were depends on
            // when its asynchronous work landed: the picture shows them lit.
            if (pieces.root_input) pieces.root_input->prompt().prompt().show_caret(true);
            if (pieces.root_browser) pieces.root_browser->browser().show_caret(true);
            capture_ = true;
            break;
        case Kind::kFail: fail(step.text);
        case Kind::kOpenBrowser:
        case Kind::kSelectBrowserRow:
            if (!pieces.root_browser) fail(step_text(step) + " needs the dashboard browser");
            if (browser_window() && !satellites_of(app_)[0])
                fail(step_text(step) + " needs the browser's own window, which was not created");
            if (step.kind == Kind::kOpenBrowser) {
                if (!pieces.root_input || !pieces.root_input->toggle_browser(app_, 0))
                    fail(step_text(step) + " needs the root window's input, which is not built");
                break;
            }
            pieces.root_browser->browser().move_selection(1);
            if (!pieces.root_browser->browser().selected())
                fail("browser-row found no row to select (the listing never landed)");
            break;
        case Kind::kDeck:
            // As a pick of the section's rail button would: the App's own switch, redrawn as input.
            if (!go_to_section(app_, false, step.section, "input"))
                fail(step_text(step) + " found no deck section to switch to");
            break;
        case Kind::kOpenSettings:
            if (!pieces.root_viewer || !open_root_settings(app_, *pieces.root_viewer))
                fail(step_text(step) + " found no settings pop-over to open");
            break;
        case Kind::kHoverBadge: {
            // The pointer rests on the rail's bottom button, so its tooltip comes up.
            dashboard_view::Stage& stage = pieces.root_viewer->stage();
            const dashboard_view::ChromeView view = stage.chrome_view(1.0f);
            const dashboard::ViewerMetrics& metrics = *view.metrics;
            const dashboard_view::Rect& area = view.window;
            shell::RunnerEvent moved{.kind = shell::RunnerKind::kPointerMoved,
                                  .window = pieces.root->id(),
                                  .x = (area.x + metrics.rail_width) / 2,
                                  .y = area.y + std::max(area.height, 1.0f) - 12.0f - metrics.icon_button_size / 2};
            pieces.root_viewer->handle_input(moved);
            break;
        }
        case Kind::kPopOutFirst: {
            // The first dashboard opens in a window of its own, as the workspace menu's pop-out does.
            if (pieces.root_viewer->panel_count() == 0) fail(step_text(step) + " found no dashboard to pop out");
            SatelliteRequest request;
            request.kind = SatelliteRequestKind::kPopOut;
            request.panel_id = pieces.root_viewer->panel_id(0);
            request_satellite(app_, {pieces.root_viewer->panel_caption(0), std::pair{900.0f, 560.0f}, std::nullopt},
                              std::move(request));
            popped_ = true;
            break;
        }
        case Kind::kCarryPane:
            if (!pieces.root_viewer->carry_last_pane_over_first())
                fail(step_text(step) + " found no docked dashboard with two panes to carry one over the other");
            break;
        case Kind::kGallery:
            if (!pieces.root_input) fail(step_text(step) + " needs the root window's input, which is not built");
            pieces.root_input->toggle_gallery(app_, 0);
            break;
        case Kind::kToggleDeck:
            // F12 through the window's key handling, as a user would press it.
            if (!pieces.root_input || !pieces.input_services) fail(step_text(step) + " needs the root window's input, which is not built");
            pieces.root_input->handle(app_, 0, shell::RunnerEvent{.kind = shell::RunnerKind::kKey, .flag = true, .text = "F12"},
                                *pieces.input_services);
            break;
        case Kind::kDockBrowser: {
            // Ctrl+B through the window's key handling, as a user would press it.
            if (!pieces.root_input || !pieces.input_services || !root_driver_of(app_))
                fail(step_text(step) + " needs the root window's input, which is not built");
            const std::uint32_t held = std::exchange(root_driver_of(app_)->modifiers, platform::kModControl);
            pieces.root_input->handle(app_, 0, shell::RunnerEvent{.kind = shell::RunnerKind::kKey, .flag = true, .text = "B"},
                                *pieces.input_services);
            root_driver_of(app_)->modifiers = held;
            // The picture shows the new panel docked flat, where its lines can be read.
            if (pieces.root_viewer->panel_count() == 0 || pieces.root_viewer->panel_caption(pieces.root_viewer->panel_count() - 1) != "Browser (docked)")
                fail(step_text(step) + " put no docked browser on the ring");
            pieces.root_viewer->stage().select_panel(pieces.root_viewer->panel_count() - 1);
            break;
        }
        case Kind::kAdoptDividers:
        case Kind::kSave: {
            // A then Ctrl+S through the window's input, as a user types them over the selected dashboard.
            if (!pieces.root_input || !pieces.input_services || !root_driver_of(app_))
                fail(step_text(step) + " needs the root window's input, which is not built");
            if (!pieces.root_viewer->stage().viewer().selected) fail(step_text(step) + " found no selected dashboard");
            const bool save = step.kind == Kind::kSave;
            const std::uint32_t held = std::exchange(root_driver_of(app_)->modifiers, save ? platform::kModControl : 0u);
            // The key press carries the shortcut; the text a plain press also types reaches no shortcut.
            const shell::RunnerEvent typed{.kind = shell::RunnerKind::kKey, .flag = true, .text = save ? "S" : "A"};
            pieces.root_input->handle(app_, 0, typed, *pieces.input_services);
            root_driver_of(app_)->modifiers = held;
            if (waker_of(app_)) waker_of(app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
            break;
        }
        case Kind::kDialogEnter:
        case Kind::kDialogType:
        case Kind::kDialogButton: answer(step, pieces); break;
        case Kind::kOpenTeams:
            // As the settings' "Teams & people…" opens it; the people are listed once it came.
            if (!open_teams_window(app_)) fail(step_text(step) + " found no \"Teams & people\" window to open");
            teams_ = true;
            break;
        case Kind::kPaneMenu: open_pane_menu(step, pieces); break;
        default: fail(step_text(step) + " is not played by this build");
    }
    if (!windows_of(app_).empty()) windows_of(app_).front().redraw.emplace_back("deadline");
}

void GoldenDriver::answer(const GoldenStep& step, const GoldenPieces& pieces) {
    using Kind = GoldenStep::Kind;
    if (!pieces.root_input || !pieces.input_services || !root_driver_of(app_) || !pieces.persist_drive || !pieces.root)
        fail(step_text(step) + " needs the root window's input, which is not built");
    ui_frames::Prompt& prompt = pieces.persist_drive->dialog_prompt();
    if (!prompt.is_open() || !prompt.spec()) fail(step_text(step) + " found no question to answer");
    // Into the root window with the modifiers held, as a user types and clicks.
    const auto& send = pieces.send;
    switch (step.kind) {
        case Kind::kDialogEnter: send({.kind = shell::RunnerKind::kKey, .flag = true, .text = "Return"}, 0); break;
        case Kind::kDialogType:
            if (!prompt.input()) fail(step_text(step) + " found no field in the question");
            // The proposed text is selected first, so the typed one replaces it.
            send({.kind = shell::RunnerKind::kKey, .flag = true, .text = "A"}, platform::kModControl);
            send({.kind = shell::RunnerKind::kText, .text = step.text}, 0);
            break;
        default: {
            // The prompt stands over the stage, where the last frame laid it out.
            if (!pieces.root_viewer) fail(step_text(step) + " needs the root viewer, which is not built");
            const dashboard_view::SurfaceRect stage = pieces.root_viewer->stage().stage_rect();
            const ui_frames::PromptLayout placed = prompt.layout({stage.x, stage.y, stage.width, stage.height});
            const std::vector<ui_frames::DialogButton>& buttons = prompt.spec()->buttons;
            std::optional<ui_paint::Rect> target;
            for (std::size_t index = 0; index < buttons.size() && index < placed.buttons.size(); ++index)
                if (buttons[index].label == step.text) target = placed.buttons[index];
            if (!target) fail(step_text(step) + " found no such button in the question");
            const float x = target->x + target->width / 2, y = target->y + target->height / 2;
            send({.kind = shell::RunnerKind::kPointerMoved, .window = pieces.root->id(), .x = x, .y = y}, 0);
            send({.kind = shell::RunnerKind::kPressed, .window = pieces.root->id(), .x = x, .y = y}, 0);
            send({.kind = shell::RunnerKind::kReleased, .window = pieces.root->id(), .x = x, .y = y}, 0);
            break;
        }
    }
    // The answer goes to the host at its next pump.
    if (waker_of(app_)) waker_of(app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
}

void GoldenDriver::open_pane_menu(const GoldenStep& step, const GoldenPieces& pieces) {
    // A right click near the first pane's right edge, through the root window as a user clicks:
    // the menu reaches over the pane beside it.
    dashboard_view::Stage& stage = pieces.root_viewer->stage();
    const dashboard::Viewer& viewer = stage.viewer();
    if (!pieces.send || !pieces.root || !stage.is_flat() || !viewer.selected)
        fail(step_text(step) + " found no docked dashboard to right-click in");
    VELMAR_ASSERT(*viewer.selected < stage.panels().size(), "the selected panel is one of the stage's panels");
    const std::vector<docking::PaneRect> panes = stage.panels()[*viewer.selected].surface->panel_rects();
    if (panes.size() < 2) fail(step_text(step) + " found no docked dashboard with two panes");
    const docking::Rect& first = panes.front().rect;
    const float x = first.x + first.width - 40.0f, y = first.y + first.height * 0.5f;
    constexpr std::uint32_t kSecondary = 1;
    pieces.send({.kind = shell::RunnerKind::kPointerMoved, .window = pieces.root->id(), .x = x, .y = y}, 0);
    pieces.send({.kind = shell::RunnerKind::kPressed, .window = pieces.root->id(), .x = x, .y = y, .button = kSecondary}, 0);
    pieces.send({.kind = shell::RunnerKind::kReleased, .window = pieces.root->id(), .x = x, .y = y, .button = kSecondary}, 0);
    if (!window_menu_tab(stage)) fail(step_text(step) + " opened no actions menu");
}

void GoldenDriver::latch(const GoldenPieces& pieces) {
    dashboard_view::Stage& stage = pieces.root_viewer->stage();
    if (!stage.is_flat()) fail("flat-focus found no settled flat selection to press in");
    const dashboard::Viewer& viewer = stage.viewer();
    if (!viewer.docked || !viewer.selected) fail("flat-focus found no panel to latch");
    VELMAR_ASSERT(*viewer.selected < stage.panels().size(), "the selected panel is one of the stage's panels");
    dashboard_view::Panel& panel = stage.panels()[*viewer.selected];
    const std::vector<docking::PaneRect> targets = panel.surface->panel_rects();
    if (targets.empty()) fail("flat-focus found no panel to latch");
    // The panes lie where the docked page showed them, in the window's logical pixels: the press
    // and release go through the stage as a user's click does, the page laid out at its scale.
    const docking::Rect& first = targets.front().rect;
    const float x = first.x + 30.0f, y = first.y + 10.0f;
    stage.pointer_moved(x, y, pieces.root_viewer->fonts());
    stage.press_primary(x, y, pieces.root_scale, pieces.root_viewer->fonts());
    stage.release(pieces.root_viewer->fonts(), pieces.root_scale);
}

bool GoldenDriver::teams_pending() {
    const auto& record = satellites_of(app_)[kTeamsWindowSlot];
    auto* teams = dynamic_cast<TeamsWindow*>(satellite_content(app_, kTeamsWindowSlot));
    if (!record || !teams) fail("teams found no \"Teams & people\" window");
    if (!record->shown || record->window_id == 0) return true;
    window_ = static_cast<WindowId>(record->window_id);
    access_pane::TeamAdminView& view = teams->view();
    const std::vector<access_pane::ListRow>& rows = view.list_rows();
    if (!person_picked_) {
        if (rows.empty()) return true;
        view.set_mode(access_pane::ListMode::kPeople);
        person_picked_ = true;
        return true;
    }
    if (rows.empty() || !std::holds_alternative<access_pane::PersonRow>(rows.front())) return true;
    if (!std::holds_alternative<access_pane::PrincipalId>(view.selection())) {
        // The first person whose photo is ready, as a click on the row picks them.
        for (std::size_t index = 0; index < rows.size(); ++index)
            if (std::get<access_pane::PersonRow>(rows[index]).photo) {
                view.select_list_row(index);
                return true;
            }
        fail("teams found nobody with a photo among the people");
    }
    return !view.detail_photo() || teams->photos_missing();
}

void GoldenDriver::readback(WindowId window, const GoldenPieces& pieces) {
    GoldenRun& run = *run_;
    capture_ = false;
    std::optional<StageRender::Readback> pixels = pieces.renderer->take_readback(window);
    run.dump_requested = false;
    run.written = true;
    if (!pixels || pixels->pixels.empty()) {
        // The run still ends as it would have: the next tick says "done", without a path.
        say(fmt::format("[golden] FAILED: the executor read back no frame for TargetId({})", window));
        return;
    }
    const bool root = window == pieces.root->id();
    std::shared_ptr<WindowHandle> satellite;
    for (const DashboardWindow& other : windows_of(app_))
        if (!root && other.window_id == window) satellite = other.window;
    for (const auto& tool : satellites_of(app_))
        if (!root && !satellite && tool && tool->window_id == window) satellite = tool->window;
    if (!root && !satellite && satellites_of(app_)[0]) satellite = satellites_of(app_)[0]->window;
    const float scale = root || !satellite ? pieces.root_scale : satellite->scale();
    std::uint32_t width = 0, height = 0;
    if (root || !satellite) {
        const platform::Size size = pieces.root->inner_size();
        width = size.width;
        height = size.height;
    }
    else std::tie(width, height) = satellite->inner_size();
    const std::string path = golden_path(run, scale);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(pixels->pixels.data()),
                                              pixels->pixels.size());
    if (auto written = golden_write_image(path, width, height, std::size_t{width} * 4, pixels->bgra, bytes); !written) {
        say(fmt::format("[golden] FAILED to write {}: {}", path, written.error()));
        return;
    }
    say(fmt::format("[golden] {} written: {}x{} @ {:.2f} ({})", path, width, height, scale, pixels->bgra ? "bgra" : "rgba"));
    run.written_path = path;
}

void GoldenDriver::fail(const std::string& text) {
    const std::string line = "[golden] FAILED: " + text;
    // The log copies its records to standard error, so the line is written once.
    log::error("velmar_client", "{}", line);
    std::fflush(stderr);
    std::_Exit(3);
}

}  // namespace velmar::velmar_client
