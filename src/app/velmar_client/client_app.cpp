#include "app/velmar_client/client_app.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>

#include <fmt/core.h>

#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/cards/window_card_host.hpp"
#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/windows/workspace_rows.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/dvtab/window_sheet.hpp"
#include "app/velmar_client/endpoints.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/frame/frame_tail.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/slots/wire_feed_host.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/frame/studio_shown_line.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/frame/render_notices.hpp"
#include "app/velmar_client/golden/golden_driver.hpp"
#include "app/velmar_client/init.hpp"
#include "app/velmar_client/persist/browser_window.hpp"
#include "app/velmar_client/persist/directory_hosts.hpp"
#include "app/velmar_client/viewer/drive.hpp"
#include "app/velmar_client/persist/host_arms.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/init/settings.hpp"
#include "app/velmar_client/startup.hpp"
#include "app/velmar_client/viewer/avatar_photos.hpp"
#include "app/velmar_client/viewer/root_settings.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/stage_render.hpp"
#include "app/velmar_client/viewer/window_factory.hpp"
#include "agents/velmar_agent/service.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "app/velmar_client/satellite/assistant_window.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/windows/frame_window.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/windows/request_pump.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/persist/window_sync.hpp"
#include "app/velmar_client/windows/workspace_menu.hpp"
#include "base/clock.hpp"
#include "base/env.hpp"
#include "base/log.hpp"
#include "base/log_line.hpp"
#include "base/panic.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_gfx/exec/event_ledger.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "hub/hub_slot/hub_tab.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "platform/pointer.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "ui/table/perf_records.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;

namespace {

void say(const std::string& line) { log::line("velmar_client", line); }

// The GPU clock's reading as the frame report takes it: the bracket's time, then the ring pass,
// the overlay pass and the lead; a reading more than two frames old stays with this frame.
std::optional<shell::GpuTimes> gpu_times(const std::optional<dashboard_gfx::GpuReading>& reading) {
    if (!reading) return std::nullopt;
    return shell::GpuTimes{.gpu_ms = reading->bracket_ms,
                           .extra = {reading->cylinder_ms, reading->overlay_ms, reading->lead_ms},
                           .frames_back = static_cast<std::uint8_t>(reading->frames_behind <= 2 ? reading->frames_behind : 0)};
}

// The exact sRGB curve, the inverse of what an sRGB framebuffer applies on write; the 2.2 power
// stand-in darkens dark tones by several steps.
double linear(std::uint8_t channel) {
    const double encoded = channel / 255.0;
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

float ms_between(Instant from, Instant to) { return std::chrono::duration<float, std::milli>(to - from).count(); }

// The blink's owner of an open prompt's field: it changes with every edit and caret move, so
// the caret shows at once and blinks again from there.
std::optional<std::uint64_t> prompt_caret_owner(const ui_frames::Prompt* prompt) {
    if (!prompt || !prompt->input()) return std::nullopt;
    const ui_edit::Editor& editor = prompt->input()->editor();
    std::uint64_t length = 0;
    for (const std::string& line : editor.lines()) length += line.size();
    const ui_edit::Cursor cursor = editor.cursor();
    return 1 + cursor.line * 1'000'003u + cursor.index * 8'191u + length * 131u;
}

// The stage's wish can change under a still pointer (a panel docks, the chrome moves), so it is
// asked after input and after every frame; the window hears only of changes.
void sync_root_cursor(App& app, RootViewer& viewer, RootInput* input) {
    if (app.windows.empty() || !app.windows.front().window) return;
    if (input) {
        input->sync_cursor(app);  // the window's edges first
        return;
    }
    if (const auto shape = viewer.take_cursor_change()) app.windows.front().window->set_cursor(*shape);
}

// A viewer's published frame as the runner's answer, numbered with the client's frame serial.
void hand_to_renderer(shell::FrameAnswer& answer, dashboard_gfx::PublishedFrame published, std::uint64_t& serial) {
    auto frame = std::make_unique<StageFrame>();
    frame->frame = std::move(published);
    frame->serial = ++serial;
    answer.serial = frame->serial;
    answer.frame = std::move(frame);
}

}  // namespace

ClearColour background_clear() {
    // sRGB (24, 26, 31): the dark look's window background.
    return {linear(24), linear(26), linear(31), 1.0};
}

ClientApp::ClientApp(shell::AppStart start, std::shared_ptr<FontWarmup> fonts, std::shared_ptr<ClientObserver> observer)
    : start_(std::move(start)), warmup_(std::move(fonts)), observer_(std::move(observer)),
      app_(std::make_unique<App>(start_.waker, start_.pipeline, start_.ctl)) {}

ClientApp::~ClientApp() {
    if (observer_) {
        observer_->on_root_summary = nullptr;
        observer_->hud = nullptr;
    }
    frame_loop_.reset();
    if (app_) app_->persist_drain = nullptr;
    persist_drive_.reset();  // it borrows the App's host and viewer
    if (root_) root_->set_hit_test({});  // it asks the root viewer, which goes with the App
    for (const std::weak_ptr<platform::Window>& held : hit_tested_)
        if (const std::shared_ptr<platform::Window> window = held.lock()) window->set_hit_test({});
    app_.reset();  // the session and the REST pools close before the GPU goes
    renderer_.reset();
}

shell::RunnerSeed ClientApp::init(shell::InitContext context) {
    // Settings that refuse start-up come first, before any window work.
    const auto prep = env::get("DASH_DATA_PREP_LIMIT");
    if (auto limit = read_prep_limit(prep ? std::optional<std::string_view>(*prep) : std::nullopt); !limit)
        refuse_start(1, limit.error());
    if (auto endpoints = check_endpoint_overrides(); !endpoints) refuse_start(1, endpoints.error());

    // A golden run fixes the process clock before anything reads it.
    const Lookup lookup = process_environment();
    if (auto golden = golden_setup(lookup, log::line_stream("velmar_client::golden")); !golden) {
        std::fflush(stderr);
        std::_Exit(golden.error());
    } else if (*golden) {
        golden_ = std::make_unique<GoldenDriver>(*app_, std::move(**golden));
        constexpr double kGoldenStepMs = 16.66666753590107;
        if (auto fixed = dashboard::clock_set_fixed(kGoldenStepMs); !fixed)
            say(fmt::format("[render] clock: FIXED REFUSED -- {}; the wall clock serves", fixed.error()));
        else
            say(fmt::format("[render] clock: FIXED {:.2f} ms (one process clock on a frame-count grid, stepped once per "
                            "root frame and read by the renderer; the wall clock otherwise)",
                            kGoldenStepMs));
        golden_->run().grid_step = [] { return dashboard::clock_frame_count(); };
        const bool running = golden_->run().scene == GoldenScene::kSpin || golden_->run().scene == GoldenScene::kSegue ||
                             golden_->run().scene == GoldenScene::kFlip;
        const float scale = context.root && context.root->scale_factor() > 0.0f ? context.root->scale_factor() : 1.0f;
        say(fmt::format("[golden] scene {} ({}) -> {} (fixed dt {:.4f} s; the animation ledger is NOT the R11 gate's "
                        "on this run)",
                        scene_name(golden_->run().scene), running ? "a running dump at a fixed frame" : "a settled dump",
                        golden_path(golden_->run(), scale), 1.0 / 60.0));
    }

    epoch_ = std::chrono::steady_clock::now();
    root_ = context.root;
    if (!app_->waker) app_->waker = context.waker;

    InitHooks hooks;
    hooks.say = say;
    hooks.fonts = [this] {
        font_system_ = warmup_ ? warmup_->take() : nullptr;
        return font_system_;
    };
    hooks.start_renderer = [this](const RendererSettings& settings) -> std::expected<shell::RenderHandle*, std::string> {
        StageRenderOptions options;
        options.texture_limit = settings.tex_max;
        options.background = kStageBackground;
        options.legacy_fill = app_->viewer_switches.fill_legacy;
        options.rebuild_cap = settings.rebuild_cap;
        options.lod_k = settings.lod_k;
        options.lod_glass = settings.lod_g;
        options.lod_ms = settings.lod_ms;
        options.ab_skips = settings.ab_skips;
        options.wake = [waker = app_->waker] {
            if (waker) waker.post(static_cast<std::uint32_t>(shell::UserWake::kNotice));
        };
        // A golden run waits for each frame's draw, so its picture is the frame it settled on.
        options.wait_for_draw = golden_ != nullptr;
        auto render = StageRender::boot(root_, font_system_.get(), options);
        if (!render) return std::unexpected(render.error());
        renderer_ = std::move(*render);
        return renderer_.get();
    };
    hooks.make_hud = [this](bool threaded) {
        // The tables' latest level toggle reaches the report with its line, and the frames after
        // it are followed.
        shell::PerfHud::Readers readers{.events = {[]() -> std::optional<shell::FrameEvent> {
            const std::optional<table::ToggleTiming> toggle = table::perf_take_last_toggle();
            if (!toggle) return std::nullopt;
            const auto ms = [](std::chrono::nanoseconds span) { return std::chrono::duration<double, std::milli>(span).count(); };
            return shell::FrameEvent{
                fmt::format("[perf] {}: {:.2f} ms (animate_rows total {:.2f} ms); next {} frames follow", toggle->action,
                            ms(toggle->whole), ms(toggle->state_change), shell::PerfHud::kFollowFrames),
                "toggle"};
        }}};
        return std::make_shared<shell::PerfHud>(threaded, observer_ ? &observer_->tallies() : nullptr, shell::PerfHud::Sink{},
                                             std::move(readers));
    };
    hooks.make_tool_panes = [this](App& app) {
        auto icons = std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build());
        install_satellite_contents(app, font_system_, icons);
        // The Teams window reads the same team slot as the Share room and the pump.
        if (auto* teams = dynamic_cast<TeamsWindow*>(app.tool_panes[kTeamsWindowSlot].get()); teams && app.team)
            teams->use_team_slot(app.team->handle(), [&app] {
                if (app.waker) app.waker.post(static_cast<std::uint32_t>(shell::UserWake::kPump));
            });
        install_assistant_windows(app, font_system_, icons);
        const DataViewKindServices data_views{.tab = {.theme = palette_source(app),
                                                      .icons = icons,
                                                      .feed_names = catalogue_feed_names(app.feed_catalogue),
                                                      .feed_catalogue = app.feed_catalogue,
                                                      .look = app.look,
                                                      .clipboard_has_config = clipboard_holds_config,
                                                      .wake_pump =
                                                          [&app] {
                                                              if (app.waker)
                                                                  app.waker.post(static_cast<std::uint32_t>(shell::UserWake::kPump));
                                                          }},
                                              .pool = app.worker_pool};
        register_pane_kinds(*kinds_, data_views,
                            app.hub ? hub_slot::hub_tab_factory(*app.hub, icons,
                                                                {.theme = palette_source(app),
                                                                 .text_size = [look = app.look] { return look ? look->ui_size : 1; },
                                                                 .write_clipboard = [](const std::string& text) {
                                                                     platform::set_clipboard_text(text);
                                                                 }})
                                    : tabpane::ComponentFactory{});
        new_tab_ = new_dataview_tab_maker(data_views, new_tab_nonce());
    };
    hooks.root_window_id = root_->id();
    const auto [width, height] = root_->inner_size();
    hooks.width = width;
    hooks.height = height;
    hooks.scale = root_->scale_factor();
    hooks.monitor_period = platform::monitor_frame_period(*root_);
    hooks.golden_browser_row = golden_ && golden_->run().scene == GoldenScene::kBrowserRow;

    auto seed = init_app(*app_, hooks);
    if (!seed) {
        if (seed.error().printed) {
            say(seed.error().text);
            std::fflush(stderr);
            std::_Exit(1);
        }
        refuse_start(1, seed.error().text);
    }

    open_root_viewer();

    shell::RunnerSeed runner;
    runner.root.clock = seed->wall_clock ? shell::ClockKind::kPaced : shell::ClockKind::kFixed;
    runner.root.fixed_step = seed->fixed_step_ms ? static_cast<float>(*seed->fixed_step_ms / 1000.0) : 0.0f;
    runner.root.frame_period = std::chrono::duration<float>(app_->frame_period).count();
    runner.render = renderer_.get();
    if (app_->hud && observer_) {
        const float period = runner.root.frame_period;
        observer_->on_root_summary = [period](const shell::AnimationSummary& summary) {
            say(shell::animation_summary_line(summary, period));
        };
    }
    if (observer_) {
        observer_->root = root_->id();
        observer_->hud = app_->hud;
        observer_->tool_windows = app_->tool_window_ids;
    }
    frame_loop_ = std::make_unique<AppFrame>(*app_, golden_ ? golden_->clock() : system_clock_source(), root_->id(),
                                             [this] { quit(); });
    // A golden picture keeps its carets on the frame grid; a blink on the wall clock would make
    // the picture depend on when it was taken.
    if (!golden_) install_caret_hosts();
    frame_loop_->set_preview_pending(
        [this] { return !root_owed_ && persist_drive_ && persist_drive_->preview_pending(); });
    frame_loop_->set_browser_close([this] {
        if (root_browser_) close_browser_window(*app_, *root_browser_);
    });
    pump_actions_ = std::make_unique<RequestPumpActions>(client_pump_actions(*app_, [this] { frame_loop_->pump(); }));
    pump_actions_->take_unhomed = [](ViewerPort& viewer) -> std::unique_ptr<DashboardPayload> {
        auto* own = dynamic_cast<RootViewer*>(&viewer);
        return own ? own->take_unhomed_cargo() : nullptr;
    };
    initialised_ = true;
    return runner;
}

std::vector<std::pair<WindowId, std::string>> ClientApp::tick(Instant now, bool animation_requested) {
    next_wake_.reset();
    if (!frame_loop_) return {};
    // The golden step goes first, so the redraws it asks for leave with this tick.
    if (golden_ && root_) golden_->tick(now, golden_pieces());
    // The gallery's step: the sample dialog's answer and the drawer's requests go nowhere.
    if (root_input_) root_input_->pump(*app_, CardHosting::root(*app_) && CardHosting::root(*app_)->has_room());
    // What the Studio shows while the deck holds it still, for the runs that read the "[ui]" lines.
    studio_shown_.log(*app_);
    if (persist_drive_) {
        const std::optional<std::uint64_t> browser = browser_window();
        persist_drive_->log_shown(browser && dialog_window() == *browser ? "browser" : "main");
        persist_drive_->note_browser_preview();
    }
    std::vector<std::pair<WindowId, std::string>> redraws;
    for (auto& [window, reason] : frame_loop_->tick(now, animation_requested))
        redraws.emplace_back(static_cast<WindowId>(window), std::move(reason));
    drain_asset_editor_asks(*app_);
    if (cards_.windows()) cards_.windows()->prune(*app_);
    // The other dashboard windows draw when they asked to.
    for (std::size_t index = 1; index < app_->windows.size(); ++index) {
        DashboardWindow& state = app_->windows[index];
        if (state.window_id != 0)
            for (std::string& reason : state.redraw) redraws.emplace_back(static_cast<WindowId>(state.window_id), std::move(reason));
        state.redraw.clear();
    }
    if (persist_drive_) {
        // A preview recorded since the last tick shows in the browser's own window when it draws again.
        const bool pending = persist_drive_->preview_pending();
        if (preview_pending_ && !pending && app_->satellites[0]) app_->satellites[0]->redraw.emplace_back("damage");
        preview_pending_ = pending;
    }
    for (auto& [window, reason] : step_satellite_windows(*app_))
        redraws.emplace_back(static_cast<WindowId>(window), std::move(reason));
    if (persist_drive_) {
        const bool over_browser = browser_window() && dialog_window() == *browser_window();
        const float shown = over_browser && persist_drive_->dialog_visible() ? persist_drive_->dialog_prompt().window.progress : 0.0f;
        if (shown != browser_dialog_shown_ && app_->satellites[kBrowserSlot]) app_->satellites[kBrowserSlot]->redraw.emplace_back("dialog");
        browser_dialog_shown_ = shown;
    }
    if (root_browser_)
        for (auto& [window, reason] : step_browser_window(*app_, *root_browser_, root_input_ && root_input_->gallery().on()))
            redraws.emplace_back(static_cast<WindowId>(window), std::move(reason));
    next_wake_ = frame_loop_->next_wake();
    if (golden_ && root_) {
        // Until the picture is written the run wakes once a frame period.
        if (golden_->run().next_wake && (!next_wake_ || *golden_->run().next_wake < *next_wake_)) next_wake_ = golden_->run().next_wake;
        if (golden_->capture() || golden_->run().phase.kind == GoldenPhase::Kind::kRunning ||
            golden_->run().phase.kind == GoldenPhase::Kind::kHolding)
            redraws.emplace_back(root_->id(), "deadline");
        // "browser-win" takes its picture from the browser's own window.
        if (golden_->capture() && golden_->run().scene == GoldenScene::kBrowserWin && app_->satellites[0])
            redraws.emplace_back(static_cast<WindowId>(app_->satellites[0]->window_id), "deadline");
        if (golden_->capture() && golden_->window() != 0) redraws.emplace_back(golden_->window(), "deadline");
    }
    return redraws;
}

void ClientApp::install_caret_hosts() {
    // The browser's search and the root prompts step their caret with the frames they draw; at
    // rest no frame comes, so the frame loop blinks them on its clock for their first 6 s.
    CaretHost browser;
    browser.owner = [this]() -> std::optional<std::uint64_t> {
        if (!root_browser_ || !root_browser_->is_open() || !root_browser_->browser().search_focused()) return std::nullopt;
        const bool windowed_shown = app_->satellites[0] && app_->satellites[0]->shown;
        if (!root_browser_->in_scene() && !windowed_shown) return std::nullopt;
        return std::hash<std::string_view>{}(root_browser_->browser().query()) | 1u;
    };
    browser.show = [this](bool visible) {
        if (!root_browser_) return;
        root_browser_->browser().show_caret(visible);
        // The browser's own window is redrawn by the frame loop; in the scene it is the root's.
        if (root_browser_->in_scene() && !app_->windows.empty()) app_->windows.front().redraw.emplace_back("deadline");
    };
    frame_loop_->set_caret_host(CaretField::kBrowser, std::move(browser));

    // The persistence question is painted over the root prompt, so its field is the one typed into.
    const auto held_prompt = [this]() -> ui_frames::Prompt* {
        if (persist_drive_ && persist_drive_->dialog_prompt().is_open()) return &persist_drive_->dialog_prompt();
        if (root_input_ && root_input_->prompt().open()) return &root_input_->prompt().prompt();
        return nullptr;
    };
    CaretHost prompt;
    prompt.owner = [held_prompt] { return prompt_caret_owner(held_prompt()); };
    prompt.show = [held_prompt](bool visible) {
        if (ui_frames::Prompt* held = held_prompt()) held->show_caret(visible);
    };
    frame_loop_->set_caret_host(CaretField::kPrompt, std::move(prompt));
}

void ClientApp::adopt_root_window() {
    if (app_->windows.empty() || !root_ || app_->windows.front().window) return;
    app_->windows.front().window = window_handle(root_);
    app_->windows.front().window_id = root_->id();
}

void ClientApp::open_root_viewer() {
    if (!font_system_ || !renderer_ || app_->windows.empty()) return;
    dashboard_view::ViewerSettings viewer_settings = root_viewer_settings(app_->viewer_switches);
    // A golden run's pictures must not depend on how busy the machine is: every panel is recorded
    // in the frame that asks for it, whatever the wall time it takes.
    if (golden_) viewer_settings.raster_ms = 1.0e6f;
    auto viewer = std::make_unique<RootViewer>(font_system_, viewer_settings, renderer_->record_pool(), log::line_stream("velmar_client::viewer"));
    viewer->use_pane_kinds({kinds_, new_tab_, app_->look});
    viewer->stage().set_texture_cap(renderer_->max_texture_side(), true);
    viewer->set_cut_pool(app_->worker_pool);
    viewer->set_cuts_awaited(golden_ != nullptr);
    // One icon set for the layers painted over the windows: the browser's and the card hosts'.
    const auto overlay_icons = std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build());
    root_browser_ = std::make_unique<RootBrowser>(font_system_, overlay_icons);
    root_browser_->use_palette(viewer->stage().chrome().palette());
    root_viewer_ = viewer.get();
    viewer_settings_ = viewer_settings;
    // The card hosts' share and audience rooms open in the App's Share room, which the root
    // window paints, rather than as sheets of their own nobody would paint.
    const auto routes = [this](std::function<bool(std::uint64_t, std::uint64_t, std::uint64_t, bool)> settings) {
        return RoomRoutes{.settings = std::move(settings),
                          .share = [this](access_pane::ShareItem item) { return open_share_room(*app_, std::move(item)); },
                          .audience = [this](access_pane::ShareItem request) {
                              return ask_share_audience(*app_, std::move(request));
                          },
                          .say = [](std::string_view line) { say(std::string(line)); }};
    };
    // Dashboards opened in windows of their own get viewers made like this one, each with a card
    // host of its own; such a window's rail gear opens the host's own settings pop-over, which the
    // window's card layer paints.
    app_->window_factory = std::make_unique<ViewerWindowFactory>(
        [this] { return make_window_viewer(); }, font_system_, [this, routes]() -> std::unique_ptr<HostedPanePort> {
            auto host = std::make_unique<DvHost>(kinds_, new_tab_nonce());
            host->route_rooms(routes({}));
            return host;
        });
    cards_.start(font_system_, overlay_icons);
    // The root window's card host: its menus and rooms over the dashboards' panes; its settings
    // room is the root viewer's pop-over.
    auto cards = std::make_unique<DvHost>(kinds_, new_tab_nonce());
    cards->route_rooms(routes([this](std::uint64_t, std::uint64_t, std::uint64_t, bool) {
        return root_viewer_ && open_root_settings(*app_, *root_viewer_);
    }));
    app_->windows.front().hosted = std::move(cards);
    root_viewer_->attach_deck(root_deck(*app_));
    root_viewer_->attach_browser(root_browser_.get());
    app_->windows.front().viewer = std::move(viewer);
    root_input_ = std::make_unique<RootInput>(*root_viewer_, root_browser_.get(), font_system_);
    root_viewer_->attach_prompt_test([this] {
        return (persist_drive_ && persist_drive_->dialog_prompt().is_open()) || (root_input_ && root_input_->prompt().open());
    });
    start_persistence();
    if (root_browser_ && !browser_in_scene()) {
        // The browser lives in a "Dashboards" window of its own, hidden until it opens.
        app_->create_window(satellite_spec(SatelliteKind::kBrowser), root_ ? root_->scale_factor() : 1.0f);
        if (golden_) app_->window_requests.back().wait_mode = 2;
    }
    // The borderless root window moves by the rail's top corner, and by the top bar while a
    // dashboard is docked or the viewer is paused.
    if (root_)
        root_->set_hit_test([input = root_input_.get(), viewer = root_viewer_](float x, float y) {
            if (!viewer->window_drag_area_at(x, y)) return platform::DragEdge::kNone;
            // The system takes a press here and moves the window, so the window never hears of it:
            // the press is remembered here, and the second of a double press is let through for
            // the root window's input to flip maximised.
            if (!platform::primary_button_held()) return platform::DragEdge::kMove;
            std::optional<Click>& record = input->title_press();
            const auto now = std::chrono::steady_clock::now();
            if (record && is_double_click(*record, now, x, y)) return platform::DragEdge::kNone;
            record = Click{now, x, y};
            return platform::DragEdge::kMove;
        });
}

std::unique_ptr<RootViewer> ClientApp::make_window_viewer() const {
    // A window opened later draws and cuts as the render switches say now.
    dashboard_view::ViewerSettings settings = viewer_settings_;
    refresh_render_switches(settings, process_environment(), app_->worker_pool != nullptr);
    auto viewer = std::make_unique<RootViewer>(font_system_, settings, renderer_->record_pool(), log::line_stream("velmar_client::viewer"));
    viewer->use_pane_kinds({kinds_, new_tab_, app_->look});
    viewer->stage().set_texture_cap(renderer_->max_texture_side(), true);
    viewer->set_cut_pool(app_->worker_pool);
    viewer->set_cuts_awaited(golden_ != nullptr);
    viewer->set_metrics(viewer_metrics(app_->look->ui_size));
    if (root_viewer_) viewer->set_theme(root_viewer_->theme());
    return viewer;
}

bool ClientApp::browser_in_scene() const {
    // The browser golden scenes other than "browser-win" picture it over the ring.
    const bool golden_layer = golden_ && (golden_->run().scene == GoldenScene::kBrowser || golden_->run().scene == GoldenScene::kBrowserRow);
    return app_->driver_switches.browser_layer || golden_layer;
}

void ClientApp::start_persistence() {
    PersistServices services;
    services.say = [](std::string_view line) { log::line("velmar_client", line); };
    services.stage = root_viewer_;
    services.demo_today = app_->demo_today;
    PersistHostStart start = open_persist_host(*app_, read_offline_switches(), services);
    if (!start.host) return;
    std::unique_ptr<PersistHost> host = std::move(start.host);
    persist_drive_ = std::make_unique<PersistDrive>(*host, *root_viewer_, root_browser_.get(), font_system_, services.say);
    if (start.data) {
        persist_drive_->exchange_with(*start.data, start.in_process);
    } else {
        auto data = std::make_unique<velmar_dataview::MockService>(app_->demo_today);
        data->set_latency(20);
        data->set_row_multiplier(app_->mock_rows.copies);
        persist_drive_->exchange_with(std::move(data), true);
    }
    // Tabs that follow a feed follow it on the wire slot's feed, offline or live.
    persist_drive_->feed_with(std::make_unique<CurrentWireFeedHost>([app = app_.get()] { return app->wire.get(); }));
    // The live arm's people come from the backend's user directory.
    if (!app_->live) persist_drive_->deliver_people(offline_user_source(app_->users.get()));
    persist_drive_->set_satellites([this] {
        std::vector<std::pair<dashboard_view::Stage*, WindowFrame>> stages;
        for (std::size_t index = 1; index < app_->windows.size(); ++index) {
            const DashboardWindow& window = app_->windows[index];
            auto* viewer = dynamic_cast<RootViewer*>(window.viewer.get());
            if (!viewer) continue;
            WindowFrame frame;
            if (window.window) {
                const auto [width, height] = window.window->inner_size();
                frame.w = static_cast<float>(width);
                frame.h = static_cast<float>(height);
                if (const auto outer = window.window->outer_position()) {
                    frame.x = static_cast<float>(outer->first);
                    frame.y = static_cast<float>(outer->second);
                }
            }
            stages.emplace_back(&viewer->stage(), frame);
        }
        return stages;
    });
    app_->persist_host = std::move(host);
    app_->persist_drain = [this] { persist_turn(); };
    // The mock store answers in process: the ring stands with its dashboards before the first
    // frame, as it did when the client placed them itself.
    for (int pump = 0; pump < 4 && persist_drive_->host().is_busy(); ++pump) persist_turn();
    // The top bar names the signed-in user from the first frame, not from the first woken pump.
    sync_identity(*app_);
}

void ClientApp::persist_turn() {
    if (!persist_drive_ || app_->windows.empty()) return;
    persist_drive_->set_drag_under_way(app_->carry.has_value());
    PersistTurn turn = persist_drive_->step(app_->pending_persist_request, !root_input_ || !root_input_->prompt().open(),
                                                !root_input_ || !root_input_->gallery().on(),
                                                root_ ? root_->scale_factor() : 1.0f);
    if (!turn.tab_asks.empty() && cards_.windows()) {
        const TabAskServices services{.put_text = clipboard_put_text,
                                      .get_text = [] { return platform::clipboard_text(); },
                                      .say = [](std::string_view line) { say(std::string(line)); }};
        serve_windows_tab_asks(*app_, turn.tab_asks, *cards_.windows(), services, cards_.notices());
    }
    if (cards_.serve(*app_, card_pieces())) turn.redraw = true;
    if (turn.redraw) app_->windows.front().redraw.emplace_back("sweep");
    if (turn.new_directory && hand_directory_to_hosts(*app_, persist_drive_->people(), persist_drive_->people_revision()))
        app_->windows.front().redraw.emplace_back("damage");
    // New rows, histories or marks show in the browser's own window too.
    if (turn.redraw && app_->satellites[0] && app_->satellites[0]->shown) app_->satellites[0]->redraw.emplace_back("damage");
    closed_elsewhere_.insert(closed_elsewhere_.end(), turn.closed_elsewhere.begin(), turn.closed_elsewhere.end());
    if (!turn.focus_elsewhere.empty()) serve_focus_requests(*app_, turn.focus_elsewhere);
    // The Share rooms read the listed dashboards' sharing from the access service.
    if (!turn.listed.empty() && app_->team) app_->team->mirror_listed(turn.listed);
    if (!turn.own_windows.empty()) open_dashboards(*app_, std::move(turn.own_windows));
    // A carried-out flow rebuilds the stage now, before the dashboards it restores land in a later
    // drain (a rebuild after them would drop them again); the banner follows at the App's pump,
    // which a drain of the frame loop alone does not reach.
    if (turn.flow_finished) {
        if (flow_step_and_reload(*app_)) finish_reload(*app_);
        if (app_->waker) app_->waker.post(static_cast<std::uint32_t>(shell::UserWake::kPump));
    }
    if (turn.exit && !quitting_) {
        // The host has said the last line; the loop ends with this pump.
        quitting_ = true;
        commands_.emplace_back(shell::ExitLoop{});
    }
}

std::optional<std::uint64_t> ClientApp::browser_window() const {
    const auto& record = app_->satellites[kBrowserSlot];
    if (!record || !record->shown || record->window_id == 0 || !root_browser_ || !root_browser_->windowed() ||
        !root_browser_->is_open())
        return std::nullopt;
    return record->window_id;
}

std::uint64_t ClientApp::dialog_window() {
    const std::uint64_t main = app_->windows.empty() ? 0 : app_->windows.front().window_id;
    const bool open = persist_drive_ && persist_drive_->dialog_prompt().is_open();
    return dialog_home_.follow(open, main, browser_window());
}

void ClientApp::input(WindowId window, const shell::RunnerEvent& event) {
    adopt_root_window();
    if (event.kind == shell::RunnerKind::kPressed || event.kind == shell::RunnerKind::kReleased ||
        event.kind == shell::RunnerKind::kKey || event.kind == shell::RunnerKind::kText)
        dialog_home_.saw_input(static_cast<std::uint64_t>(window));
    if (!input_services_) {
        input_services_ = std::make_unique<InputServices>(system_input_services(*app_));
        input_services_->drain_asset_editor_asks = [this] { drain_asset_editor_asks(*app_); };
        input_services_->set_vsync = [this](bool on) {
            if (renderer_) renderer_->set_vsync(on);
        };
        // Each dashboard window's stage takes its own pointer, wheel and keys.
        input_services_->handle_input = [this](std::size_t index, const shell::RunnerEvent& event) {
            if (index != 0) return dashboard_window_input(index, event);
            if (!root_viewer_ || !root_input_) return;
            // A question that stands in the browser's own window holds the main one: a press or a
            // key here brings that window forward.
            if (persist_drive_ && persist_drive_->dialog_prompt().is_open() && dialog_window() != app_->windows.front().window_id) {
                if (event.kind == shell::RunnerKind::kPressed || event.kind == shell::RunnerKind::kKey) {
                    WindowRequest focus;
                    focus.op = WindowOp::kFocus;
                    focus.window = dialog_window();
                    app_->window_requests.push_back(std::move(focus));
                }
                return;
            }
            // A persistence question is modal over the whole root window.
            if (persist_drive_ && root_) {
                const float scale = root_->scale_factor() > 0.0f ? root_->scale_factor() : 1.0f;
                const auto [width, height] = root_->inner_size();
                if (persist_drive_->input(event, modifiers_, width / scale, height / scale)) {
                    app_->windows.front().redraw.emplace_back("input");
                    return;
                }
            }
            // The Share room is modal over the whole root window while it shows.
            if (app_->share_room && root_) {
                const float scale = root_->scale_factor() > 0.0f ? root_->scale_factor() : 1.0f;
                const auto [width, height] = root_->inner_size();
                const auto taken = app_->share_room->input(event, {0.0f, 0.0f, width / scale, height / scale});
                if (const auto shape = app_->share_room->take_cursor_change(); shape && app_->windows.front().window)
                    app_->windows.front().window->set_cursor(*shape);
                if (taken) {
                    if (*taken) app_->windows.front().redraw.emplace_back("input");
                    return;
                }
            }
            // An open menu or room of the dashboards' card host is modal too.
            if (DvHost* cards = CardHosting::root(*app_); cards && root_) {
                const float scale = root_->scale_factor() > 0.0f ? root_->scale_factor() : 1.0f;
                const auto [width, height] = root_->inner_size();
                if (const auto taken = card_host_input(*cards, event, {0.0f, 0.0f, width / scale, height / scale})) {
                    if (*taken) app_->windows.front().redraw.emplace_back("input");
                    return;
                }
            }
            // A data view's configure sheet stands over the whole window while it is open.
            if (const auto taken = window_sheet_input(root_viewer_->stage().panels(), event)) {
                if (*taken) app_->windows.front().redraw.emplace_back("input");
                if (const auto shape = window_sheet_cursor(root_viewer_->stage().panels());
                    shape && event.kind == shell::RunnerKind::kPointerMoved && app_->windows.front().window)
                    app_->windows.front().window->set_cursor(*shape);
                return;
            }
            if (event.kind == shell::RunnerKind::kPressed) {
                cards_.press() = ui_paint::Point{event.x, event.y};
                // A secondary press on the empty ring opens the workspace menu.
                constexpr std::uint32_t kSecondary = 1;
                dashboard_view::Stage& stage = root_viewer_->stage();
                // A secondary press on a docked dashboard's tab opens the tab's card menu.
                if (event.button == kSecondary && !stage.own_layer_at(event.x, event.y) && !root_viewer_->deck_covers())
                    if (DvHost* cards = CardHosting::root(*app_); cards && open_tab_card_menu(*cards, stage, cards_.press())) {
                        app_->windows.front().redraw.emplace_back("input");
                        return;
                    }
                if (event.button == kSecondary && !stage.own_layer_at(event.x, event.y) && !root_viewer_->deck_covers() &&
                    stage.on_empty_stage(event.x, event.y)) {
                    if (cards_.open_workspace_menu(*app_, card_pieces(), cards_.press())) app_->windows.front().redraw.emplace_back("input");
                    return;
                }
            }
            const bool idle = !app_->pending_persist_request;
            root_input_->handle(*app_, index, event, *input_services_);
            // A header command of a pane (its more button, the tab list) opens its menu once the
            // press that raised it is released; a new tab is served at the next pump.
            if (event.kind == shell::RunnerKind::kReleased) {
                if (cards_.serve(*app_, card_pieces())) app_->windows.front().redraw.emplace_back("input");
                if (app_->waker) app_->waker.post(static_cast<std::uint32_t>(shell::UserWake::kPump));
            }
            serve_root_settings(*app_, *root_viewer_, [this] {
                // Settings -> Teams & people… opens the teams content and shows its window.
                if (!open_teams_window(*app_)) return false;
                show_tool_window(*app_, kTeamsWindowSlot);
                return true;
            });
            // A request raised here runs at the next pump, which the host may not have asked for.
            if (idle && app_->pending_persist_request && app_->waker)
                app_->waker.post(static_cast<std::uint32_t>(shell::UserWake::kPump));
            sync_root_cursor(*app_, *root_viewer_, root_input_.get());
        };
    }
    // The browser's own window answers the question it asked.
    if (persist_drive_ && persist_drive_->dialog_prompt().is_open() && browser_window() == static_cast<std::uint64_t>(window) &&
        dialog_window() == static_cast<std::uint64_t>(window)) {
        auto& record = app_->satellites[kBrowserSlot];
        const float scale = record->window && record->window->scale() > 0.0f ? record->window->scale() : 1.0f;
        const auto [width, height] = record->window ? record->window->inner_size() : std::pair<std::uint32_t, std::uint32_t>{0, 0};
        if (persist_drive_->input(event, modifiers_, width / scale, height / scale)) {
            record->redraw.emplace_back("input");
            app_->windows.front().redraw.emplace_back("input");
        }
        return;
    }
    dispatch_input(*app_, window, event, *input_services_);
    serve_dashboard_requests(window, true);
}

void ClientApp::dashboard_window_input(std::size_t index, const shell::RunnerEvent& event) {
    if (index >= app_->windows.size()) return;
    DashboardWindow& state = app_->windows[index];
    auto* viewer = dynamic_cast<RootViewer*>(state.viewer.get());
    if (!viewer) return;
    // The window's prompt and card host rooms are modal; a secondary press may open a menu.
    if (cards_.windows())
        if (const auto taken = cards_.windows()->at(*app_, index).input(*app_, index, event,
                                                                     window_card_services(*app_, persist_drive_.get()))) {
            if (*taken) state.redraw.emplace_back("input");
            return;
        }
    constexpr std::uint32_t kSecondary = 1;
    const bool key = event.kind == shell::RunnerKind::kKey || event.kind == shell::RunnerKind::kText;
    const bool for_views = key || (event.kind == shell::RunnerKind::kPressed && event.button == kSecondary);
    bool changed = for_views && viewer->forward_to_flat_view(event);
    // Keys the window's content left go through the main window's vocabulary with this window's stage.
    if (!changed && key && root_input_ && cards_.windows() && input_services_) {
        WindowCardHost& cards = cards_.windows()->at(*app_, index);
        RootStage stage(*viewer);
        const bool idle = !app_->pending_persist_request;
        root_input_->window_key(*app_, index, stage, cards.keys(), &cards.prompt(), event, *input_services_);
        // A save or a switch filed here runs at the next pump, which the host may not have asked for.
        if (idle && app_->pending_persist_request && app_->waker)
            app_->waker.post(static_cast<std::uint32_t>(shell::UserWake::kPump));
        return;
    }
    if (!changed) changed = viewer->handle_input(event);
    if (changed) state.redraw.emplace_back("input");
    if (const auto shape = viewer->take_cursor_change(); shape && state.window) state.window->set_cursor(*shape);
}

void ClientApp::serve_dashboard_requests(WindowId window, bool after_input) {
    if (!initialised_ || !pump_actions_) return;
    const auto found = viewer_for_window(*app_, window);
    if (!found || found->role != WindowRole::kDashboard) return;
    // A dashboard window's frame tail ends with its request step, timed as one span.
    std::optional<ui_shell::ScopedPerfSpan> timed;
    if (!after_input) timed.emplace("frame.tail");
    // A tab's rename is asked and answered in the root window's prompt.
    if (found->index == 0 && root_viewer_ && root_input_ && font_system_ &&
        tab_renames_.serve(window, root_viewer_->stage(), root_input_->prompt(), *font_system_))
        app_->windows.front().redraw.emplace_back("input");
    if (after_input) {
        serve_window_requests(*app_, found->index, *pump_actions_);
    } else {
        // At a frame tail the App's pump keeps to its own wakes: run each root frame, its
        // wall-clock steps (the market clocks) would reach every golden picture.
        RequestPumpActions tail = *pump_actions_;
        tail.pump = nullptr;
        serve_window_requests(*app_, found->index, tail);
    }
    // A window of its own serves its card host and its tab renames itself (it may have just closed).
    if (const auto still = viewer_for_window(*app_, window);
        cards_.windows() && still && still->role == WindowRole::kDashboard && still->index > 0)
        cards_.windows()->at(*app_, still->index).serve(*app_, still->index, window_card_services(*app_, persist_drive_.get()));
}

WindowCardHost* ClientApp::window_cards(WindowId window) { return cards_.windows() ? cards_.windows()->find(window) : nullptr; }

shell::FrameAnswer ClientApp::frame(WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) {
    shell::FrameAnswer answer;
    if (width == 0 || height == 0 || !renderer_) return answer;
    const Instant started = std::chrono::steady_clock::now();
    const bool root = root_ && window == root_->id();
    if (!root) {
        const auto found = viewer_for_window(*app_, window);
        if (found && found->role != WindowRole::kDashboard) return frame_satellite(window, width, height, scale, dt);
        if (found && found->index > 0)
            if (auto* viewer = dynamic_cast<RootViewer*>(app_->windows[found->index].viewer.get()))
                return frame_dashboard_window(window, *viewer, width, height, scale, dt);
    }
    if (!root || !root_viewer_) {
        // A window without a viewer of its own shows the background.
        auto frame = std::make_unique<StageFrame>();
        frame->frame.background = kStageBackground;
        frame->frame.size = {width, height};
        frame->frame.scale = scale;
        frame->serial = ++serial_;
        answer.serial = frame->serial;
        answer.frame = std::move(frame);
        return answer;
    }
    frame_between_ms_ = last_frame_end_ ? ms_between(*last_frame_end_, started) : 0.0f;
    root_scale_ = scale;
    if (golden_) {
        // A golden run's time is the frame grid: what counts seconds by the frame's step counts them on it.
        const double before = dashboard::clock_now_ms();
        dashboard::clock_advance_frame();
        dt = static_cast<float>((dashboard::clock_now_ms() - before) / 1000.0);
    }

    const float s = scale > 0.0f ? scale : 1.0f;
    DeckUpdateServices deck_services;
    deck_services.now = [started] { return started; };
    deck_services.clock_ms = [] { return dashboard::clock_now_ms(); };
    deck_services.step = [&](float step_dt) {
        return root_viewer_->advance(step_dt, static_cast<float>(width) / s, static_cast<float>(height) / s);
    };
    deck_services.first_anim = [this](std::chrono::steady_clock::time_point now) {
        return observer_ ? observer_->take_first_anim(now) : std::nullopt;
    };
    deck_services.pending_work = [this, window] {
        const Deck* deck = root_viewer_->deck();
        const std::uint64_t frame_work = root_viewer_->busy() || renderer_->work_pending(window) ? 1 : 0;
        std::uint64_t held = frame_work + (deck ? deck->held_work() : 0);
        // The rest walks every tab of every dashboard window: only the HUD shows it.
        if (!app_->root_driver || !app_->root_driver->hud) return held;
        for (const DashboardWindow& shown : app_->windows)
            if (shown.viewer) held += shown.viewer->panels_held_work();
        if (app_->live_services && app_->live_services->agent) {
            const auto [rest, socket] = app_->live_services->agent->in_flight_counts();
            held += rest + socket;
        }
        if (const auto* event = dynamic_cast<const EventWindow*>(satellite_content(*app_, kEventSlot)))
            held += event->queued_results();
        return held;
    };
    // Batches the pools had to retire on the caller's thread since the last root frame.
    if (app_->root_driver && app_->root_driver->hud)
        for (const std::shared_ptr<ui_shell::WorkerPool>& pool : {app_->worker_pool, app_->ctl_pool})
            if (pool) ui_shell::report_retire_fallback(*pool);
    absorb_held_deck_frames(window);
    DeckUpdate deck_step = begin_deck_update(*app_, 0, dt, deck_services);
    bool moving = deck_step.viewer_changed;
    if (golden_) golden_->frame_step(golden_pieces());
    const bool capture = golden_ && golden_->capture() && !golden_->elsewhere();
    if (capture) renderer_->request_readback(window);
    // The layers over the stage count why they keep the window painting, as the stage's advance does.
    const auto live = [](bool reason, const char* mark) {
        if (reason) ui_shell::perf_mark(mark, 1);
        return reason;
    };
    if (persist_drive_) {
        moving = live(persist_drive_->advance(dt), "live.viewer.dialog") || moving;
        if (persist_drive_->wants_pump() && app_->waker) app_->waker.post(static_cast<std::uint32_t>(shell::UserWake::kPump));
    }
    if (root_input_) moving = live(root_input_->advance(dt), "live.viewer.dialog") || moving;
    OverlayRecorder overlay = root_input_ ? root_input_->overlay() : OverlayRecorder{};
    if (app_->share_room) {
        moving = live(app_->share_room->tick(dt), "live.viewer.modal") || moving;
        if (app_->share_room->visible())
            overlay = [this, under = std::move(overlay)](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
                if (under) under(sink, host);
                app_->share_room->paint(sink, root_viewer_->stage().chrome().palette(), *font_system_, host);
            };
    }
    if (DvTab* configured = window_sheet_tab(root_viewer_->stage().panels()))
        overlay = [this, configured, under = std::move(overlay)](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
            if (under) under(sink, host);
            configured->paint_sheet(sink, host, *font_system_);
        };
    if (DvHost* cards = CardHosting::root(*app_); cards && cards->menu().open)
        overlay = [this, cards, under = std::move(overlay)](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
            if (under) under(sink, host);
            cards_.paint_menu(*cards, sink, root_viewer_->stage().chrome().palette(), *font_system_, host);
        };
    if (persist_drive_ && persist_drive_->dialog_visible() && dialog_window() == app_->windows.front().window_id)
        overlay = [this, under = std::move(overlay)](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
            if (under) under(sink, host);
            persist_drive_->paint_dialog(sink, host);
        };
    const bool browser_shown = root_browser_ && (root_browser_->in_scene() || overlay);
    if (root_browser_) moving = live(root_browser_->advance(dt), "live.viewer.browser") || moving;
    root_viewer_->stage().add_render_figures(renderer_->take_figures());
    renderer_->feed_raster_report(window, root_viewer_->stage());
    if (app_->driver_switches.hud && !app_->windows.empty()) root_viewer_->set_hud_text(hud_text(root_hud_facts()));
    // Drawn on the frame thread, a scene that moves by time is drawn only when it is published.
    const bool inline_owed = deck_step.owed && !app_->root_driver_for("frame").threaded;
    const std::uint64_t repeats_before = root_viewer_->repeats();
    auto built = root_viewer_->build_frame(static_cast<std::uint64_t>(window), width, height, s,
                                           capture || renderer_->work_pending(window) || browser_shown || inline_owed,
                                           deck_step.busy || deck_step.owed);
    repeats_ += root_viewer_->repeats() - repeats_before;
    // The deck's request travels ahead of the frame it is to be taken of.
    if (root_viewer_->take_snapshot_ask()) renderer_->request_deck_snapshot();
    if (built && browser_shown)
        built->sheet = root_browser_->sheet(static_cast<float>(width) / s, static_cast<float>(height) / s, s, overlay);
    // Photos the chrome asked for while recording reach the renderer now and show next frame.
    if (deliver_avatar_photos(root_viewer_->stage(), *app_->avatars, *app_->users,
                              [this](std::uint64_t id, std::shared_ptr<const dashboard_gfx::ImageBlob> image) {
                                  renderer_->add_image(id, std::move(image));
                              }) > 0) {
        moving = true;
        if (frame_loop_) frame_loop_->log_live_states();
    }
    // And the people's photos the Hub page painted (authors, members, header chips).
    if (deliver_hub_photos()) moving = true;
    moving = moving || root_viewer_->busy() || renderer_->work_pending(window);
    if (built && built->scene) deck_step.pending_items = built->scene->stats.allocations;
    FrameOutcome deck_outcome;
    finish_deck_update(deck_outcome, *app_, 0, dt, deck_step, deck_services, built.has_value());
    moving = moving || deck_outcome.owed;
    root_record_ = FrameRecord{started, built.has_value(), false, std::nullopt};
    if (built) hand_to_renderer(answer, std::move(*built), serial_);
    sync_root_cursor(*app_, *root_viewer_, root_input_.get());
    answer.animating = moving;
    root_owed_ = moving;
    answer.time_ms = dashboard::clock_now_ms();
    last_prepare_ms_ = ms_between(started, std::chrono::steady_clock::now());
    return answer;
}

void ClientApp::deck_frame(std::uint64_t value) {
    Deck* deck = root_deck(*app_);
    if (!deck) return;
    const dashboard_gfx::PixelSize size = dashboard_gfx::deck_snapshot_size(value);
    deck->snapshot_reported(size.width, size.height);
}

void ClientApp::absorb_held_deck_frames(WindowId window) {
    // The render thread's deck frames for the main window reach the deck before it steps.
    std::erase_if(held_notices_, [&](const shell::RenderNotice& held) {
        if (held.window != window || held.tag != static_cast<std::uint8_t>(NoticeTag::kDeckFrame)) return false;
        deck_frame(held.deck_value);
        return true;
    });
}

HudFacts ClientApp::root_hud_facts() {
    HudFacts facts;
    const DeckFrameState& frame = app_->windows.front().state.frame;
    facts.fps = frame.fps;
    facts.ms_per_frame = frame.ms_per_frame;
    if (const Deck* deck = root_viewer_->deck()) {
        facts.switching = deck->switching();
        const std::uint64_t section = deck->pending().value_or(deck->current());
        if (section > 0) facts.card = static_cast<std::size_t>(section);
        facts.motion = deck->slide_fade() ? "slide-fade" : "push";
    }
    facts.section_name = root_viewer_->shown().section;
    const dashboard_view::Stage& stage = root_viewer_->stage();
    facts.one_dashboard_open = stage.is_flat() && stage.viewer().selected.has_value();
    facts.panels = root_viewer_->panel_count();
    facts.popped_out = app_->windows.size() - 1;
    facts.vsync = !root_input_ || root_input_->keys().vsync;
    if (adapter_line_.empty()) adapter_line_ = renderer_->adapter_name();
    facts.adapter_line = adapter_line_;
    return facts;
}

bool ClientApp::deliver_hub_photos() {
    Deck* deck = root_deck(*app_);
    if (!deck || !app_->avatars || !app_->users) return false;
    std::size_t delivered = 0;
    // Pages are numbered from 1; 0 is the dashboards.
    for (std::uint64_t index = 1; index <= deck->page_count(); ++index)
        if (auto* hub = dynamic_cast<HubPage*>(&deck->page(index)))
            delivered += deliver_page_photos(hub->take_photo_asks(), *app_->avatars, *app_->users,
                                             [this](std::uint64_t id, std::shared_ptr<const dashboard_gfx::ImageBlob> image) {
                                                 renderer_->add_image(id, std::move(image));
                                             },
                                             hub_photos_);
    return delivered > 0;
}

shell::FrameAnswer ClientApp::frame_dashboard_window(WindowId window, RootViewer& viewer, std::uint32_t width,
                                                  std::uint32_t height, float scale, float dt) {
    shell::FrameAnswer answer;
    const float s = scale > 0.0f ? scale : 1.0f;
    const auto found = viewer_for_window(*app_, window);
    DeckUpdateServices deck_services;
    deck_services.clock_ms = [] { return dashboard::clock_now_ms(); };
    deck_services.step = [&](float step_dt) {
        return viewer.advance(step_dt, static_cast<float>(width) / s, static_cast<float>(height) / s);
    };
    DeckUpdate deck_step = begin_deck_update(*app_, found->index, dt, deck_services);
    bool moving = deck_step.viewer_changed;
    const bool capture = golden_ && golden_->capture() && golden_->window() != 0 && window == golden_->window();
    if (capture) renderer_->request_readback(window);
    WindowCardHost* cards = cards_.windows() && found && found->role == WindowRole::kDashboard && found->index > 0
                                ? &cards_.windows()->at(*app_, found->index)
                                : nullptr;
    if (cards) moving = cards->advance(*app_, found->index, dt) || moving;
    // The menu and the prompt are painted over the stage: their frames go whatever the scene holds.
    const bool layered = cards && cards->sheet_owed(*app_, found->index);
    const bool inline_owed = deck_step.owed && !app_->root_driver_for("frame").threaded;
    renderer_->feed_raster_report(window, viewer.stage());
    const std::uint64_t repeats_before = viewer.repeats();
    auto built = viewer.build_frame(static_cast<std::uint64_t>(window), width, height, s,
                                    capture || layered || renderer_->work_pending(window) || inline_owed,
                                    deck_step.busy || deck_step.owed);
    repeats_ += viewer.repeats() - repeats_before;
    if (built && layered)
        built->sheet = cards->sheet(*app_, found->index, static_cast<float>(width) / s, static_cast<float>(height) / s, s);
    moving = moving || viewer.busy() || renderer_->work_pending(window);
    FrameOutcome deck_outcome;
    finish_deck_update(deck_outcome, *app_, found->index, dt, deck_step, deck_services, built.has_value());
    moving = moving || deck_outcome.owed;
    if (built) hand_to_renderer(answer, std::move(*built), serial_);
    if (found && found->role == WindowRole::kDashboard)
        if (const auto shape = viewer.take_cursor_change(); shape && app_->windows[found->index].window)
            app_->windows[found->index].window->set_cursor(*shape);
    answer.animating = moving;
    answer.time_ms = dashboard::clock_now_ms();
    return answer;
}

shell::FrameAnswer ClientApp::frame_satellite(WindowId window, std::uint32_t width, std::uint32_t height, float scale,
                                          float dt) {
    shell::FrameAnswer answer;
    FrameServices services;
    services.tool.clock_ms = [] { return dashboard::clock_now_ms(); };
    const ClearColour stage = background_clear();
    services.tool.background = {static_cast<float>(stage.red), static_cast<float>(stage.green),
                                static_cast<float>(stage.blue)};
    if (root_viewer_) {
        // The look's stage colour decides whether the tool windows are dark too.
        const std::array<float, 4> clear = root_viewer_->stage().clear_colour();
        services.tool.background = {clear[0], clear[1], clear[2]};
    }
    FrameOutcome outcome;
    if (root_browser_ && is_browser_window(*app_, static_cast<std::uint64_t>(window))) {
        // The browser's own window: the browser fills it (its motion is stepped with the root frame).
        const float s = scale > 0.0f ? scale : 1.0f;
        if (golden_ && golden_->capture() && golden_->browser_window()) renderer_->request_readback(window);
        OverlayRecorder question;
        if (persist_drive_ && persist_drive_->dialog_visible() && dialog_window() == static_cast<std::uint64_t>(window))
            question = [this](ui_paint::PainterSink& sink, const ui_paint::Rect& host) { persist_drive_->paint_dialog(sink, host); };
        outcome.sheet = root_browser_->window_sheet(static_cast<float>(width) / s, static_cast<float>(height) / s, s, question);
        outcome.owed = root_browser_->browser().animating();
    } else {
        outcome = frame_window(*app_, static_cast<std::uint64_t>(window), dt, services);
    }
    answer.animating = outcome.owed;
    if (!outcome.sheet) return answer;  // unchanged: nothing new goes to the renderer
    auto frame = std::make_unique<StageFrame>();
    frame->frame.kind = dashboard_gfx::FrameKind::kSheet;
    frame->frame.identity = ++sheet_identity_;
    frame->frame.size = {width, height};
    frame->frame.scale = scale;
    frame->frame.sheet = outcome.sheet;
    frame->serial = ++serial_;
    answer.serial = frame->serial;
    answer.frame = std::move(frame);
    return answer;
}

shell::NoticeAnswer ClientApp::frame_main(WindowId window, const shell::RenderNotice& notice) {
    shell::NoticeAnswer answer;
    const bool root = root_ && window == root_->id();
    answer.serial = notice.serial;
    answer.time_ms = notice.presented_ms;
    answer.visible = notice.visible;
    if (renderer_ && renderer_->work_pending(window)) answer.animating = true;
    // The tool windows answer their own presentations; their sheets are sent only when changed.
    if (!root) {
        answer.present = notice.presented ? shell::PresentState::kPresented : shell::PresentState::kNone;
        if (golden_ && golden_->capture() && golden_->browser_window() && notice.presented &&
            is_browser_window(*app_, static_cast<std::uint64_t>(window)))
            golden_->readback(window, golden_pieces());
        if (golden_ && golden_->capture() && golden_->window() != 0 && window == golden_->window() && notice.presented) golden_->readback(window, golden_pieces());
        return answer;
    }
    const bool backlog = renderer_ && renderer_->work_pending(window);
    const NoticeEffects effects = route_render_notice(notice, root_notice_situation(*app_, root_record_, backlog));
    apply_root_notice(effects, notice, root_record_);
    if (effects.deck_frame) deck_frame(notice.deck_value);
    if (effects.hold) held_notices_.push_back(notice);
    if (effects.reply.needs_frame == 1) answer.animating = true;
    const bool presented = effects.reply.presented == 1;
    const bool first = presented && !first_presented_;
    if (first) first_presented_ = true;
    answer.present = !presented ? shell::PresentState::kNone : first ? shell::PresentState::kFirstPresent : shell::PresentState::kPresented;
    if (golden_ && golden_->capture() && !golden_->elsewhere() && (presented || effects.readback)) golden_->readback(window, golden_pieces());
    return answer;
}

void ClientApp::frame_tail(WindowId window, std::uint8_t mode) {
    // What the window's panes and viewer asked for while the frame was built is served now.
    serve_dashboard_requests(window, false);
    if (!root_ || window != root_->id()) return;
    const Instant ended = std::chrono::steady_clock::now();
    if (root_record_) {
        const FrameTailOutcome outcome =
            settle_frame_tail(*root_record_, mode, ended, false, renderer_ && renderer_->work_pending(window));
        mark_frame_tail(outcome);
        // A picture that never reached the screen is sent again with the next frame.
        if (outcome.discard_picture && root_viewer_) {
            root_viewer_->forget_published();
            if (!app_->windows.empty()) app_->windows.front().redraw.emplace_back("damage");
        }
        root_record_.reset();
    }
    // The render thread's reports since the last tail: the newest frame time is what drawing cost.
    std::optional<float> drawn_ms;
    for (const shell::RenderNotice& held : held_notices_)
        if (held.tag == static_cast<std::uint8_t>(NoticeTag::kTimedReport)) drawn_ms = held.frame_ms;
    held_notices_.clear();
    if (app_->hud && mode != 0) {
        shell::FrameTimingRecord record;
        record.prepare = last_prepare_ms_;
        record.raster = drawn_ms.value_or(renderer_->last_draw_ms());
        record.present = 0.0f;  // the inline executor presents inside the draw
        record.interval = app_->windows.empty() ? 0.0f : app_->windows.front().state.frame.statistics.since_update_ms;
        record.between = frame_between_ms_;
        record.frame_period = 1000.0f * std::max(platform::monitor_frame_period(*root_), 1.0f / 240.0f);
        record.gpu = gpu_times(renderer_->take_gpu_reading());
        app_->hud->end_frame(record, true, 0);
    }
    last_frame_end_ = ended;
}

shell::WakeAnswer ClientApp::user_event(shell::UserWake wake, std::uint64_t value) {
    shell::WakeAnswer answer;
    if (!frame_loop_) {
        // Before init only a quit means anything: nothing else has been built to wake.
        if (wake == shell::UserWake::kQuit) quit();
        return answer;
    }
    bool pump_wanted = false;
    WakeStep step = frame_loop_->wake(static_cast<WakeSource>(wake), value, pump_wanted);
    switch (step.kind) {
    case WakeStep::Kind::kWindows:
        // What the pump lands (a finished build) shows in the window steps that follow.
        if (pump_wanted) pump();
        answer.kind = shell::WakeAnswer::Kind::kWindows;
        for (std::uint64_t window : step.windows) answer.windows.push_back(static_cast<WindowId>(window));
        break;
    case WakeStep::Kind::kNotice: answer.kind = shell::WakeAnswer::Kind::kNotice; break;
    case WakeStep::Kind::kNothing:
        if (pump_wanted) answer.kind = shell::WakeAnswer::Kind::kPump;
        break;
    }
    return answer;
}

void ClientApp::pump() {
    if (!frame_loop_) return;
    frame_loop_->pump();
    drain_asset_editor_asks(*app_);
    // The dashboard windows follow the persistence host once a pump: titles, marks, the visiting
    // banner, and the dashboards it closed in windows other than the root (the root's own leave
    // its ring in the host's turn).
    SyncInputs inputs;
    inputs.closed = std::exchange(closed_elsewhere_, {});
    sync_windows(*app_, std::move(inputs));
}

void ClientApp::quit() {
    if (quitting_) return;
    quitting_ = true;
    // Nothing is pending to save yet, so the quit flow completes at once.
    say("[app] close flow complete -- exiting");
    commands_.emplace_back(shell::ExitLoop{});
}

CardHosting::Pieces ClientApp::card_pieces() {
    return {.viewer = root_viewer_, .drive = persist_drive_.get(), .input = root_input_.get(), .fonts = font_system_.get()};
}

GoldenPieces ClientApp::golden_pieces() {
    GoldenPieces pieces{.root_viewer = root_viewer_, .persist_drive = persist_drive_.get(), .root_browser = root_browser_.get(),
                        .root_input = root_input_.get(), .input_services = input_services_.get(), .renderer = renderer_.get(),
                        .root = root_.get(), .fonts = font_system_.get(), .root_scale = root_scale_,
                        .activity = serial_ - repeats_};
    // Into the root window with the modifiers held, as a user types and clicks.
    pieces.send = [this](const shell::RunnerEvent& event, std::uint32_t modifiers) {
        const std::uint32_t held = modifiers_;
        set_modifiers(modifiers);
        input(root_->id(), event);
        set_modifiers(held);
    };
    pieces.quit = [this] { quit(); };
    return pieces;
}

void ClientApp::close_window(WindowId window) {
    const bool root = root_ && window == root_->id();
    if (!frame_loop_) {
        if (root) quit();
        return;
    }
    if (root || viewer_for_window(*app_, window)) {
        // Each window of the App closes its own content: the root window starts the quit flow.
        frame_loop_->close_requested(window);
        // The host takes the quit at its next pump, which an idle host would not ask for.
        if (root && persist_drive_ && app_->waker) app_->waker.post(static_cast<std::uint32_t>(shell::UserWake::kPump));
        return;
    }
    // A window the App does not know goes; the renderer forgets it first.
    if (renderer_) renderer_->remove_window(window);
    commands_.emplace_back(shell::DestroyWindow{window});
}

void ClientApp::windows(std::uint64_t number, std::shared_ptr<platform::Window> window) {
    adopt_root_window();
    if (window && renderer_) renderer_->add_window(window);
    const std::shared_ptr<platform::Window> made = window;
    on_window_created(*app_, number, window_handle(std::move(window)));
    // A borderless dashboard window moves by its top bar; the test finds its viewer by id, since
    // the system may still ask while the window is being released.
    if (const auto found = made ? viewer_for_window(*app_, made->id()) : std::nullopt;
        found && found->role == WindowRole::kDashboard && found->index > 0) {
        made->set_hit_test([this, id = made->id()](float x, float y) { return window_drag_edge(id, x, y); });
        hit_tested_.push_back(made);
    }
    if (golden_) golden_->window_came();
}

platform::DragEdge ClientApp::window_drag_edge(WindowId window, float x, float y) {
    const auto found = viewer_for_window(*app_, window);
    if (!found || found->role != WindowRole::kDashboard || found->index == 0) return platform::DragEdge::kNone;
    auto* viewer = dynamic_cast<RootViewer*>(app_->windows[found->index].viewer.get());
    return viewer && viewer->window_drag_area_at(x, y) ? platform::DragEdge::kMove : platform::DragEdge::kNone;
}

std::vector<shell::WindowCommand> ClientApp::take_window_commands() {
    adopt_root_window();
    std::vector<shell::WindowCommand> taken;
    // Windows asked for while a frame was built go after the others.
    auto& requests = app_->window_requests;
    for (WindowRequest& request : app_->frame_window_requests) requests.push_back(std::move(request));
    app_->frame_window_requests.clear();
    for (WindowRequest& request : requests) {
        switch (request.op) {
        case WindowOp::kCreate: {
            const float scale = request.scale > 0.0f ? request.scale : 1.0f;
            platform::WindowAttributes attributes =
                root_ && !request.position
                    ? shell::satellite_window_attributes(request.title, request.width / scale, request.height / scale,
                                                      request.dx, request.dy, *root_)
                    : window_attributes(request.title, request.width / scale, request.height / scale);
            if (request.position) {
                attributes.x = request.position->first;
                attributes.y = request.position->second;
            }
            shell::OpenWindow open;
            open.attributes = std::move(attributes);
            open.number = request.number;
            open.params.frame_period = request.frame_period;
            open.params.clock = request.wait_mode == 2 ? shell::ClockKind::kFixed : shell::ClockKind::kPaced;
            // Every window is born hidden. Tool windows wait for the user's verb, nothing forces
            // them on screen; a dashboard window shows with its first presented frame, so it never
            // flashes empty.
            open.params.hidden_birth = true;
            open.params.no_show_guard = request.hidden;
            taken.emplace_back(std::move(open));
            break;
        }
        case WindowOp::kRelease:
            if (renderer_) renderer_->remove_window(static_cast<WindowId>(request.window));
            taken.emplace_back(shell::DestroyWindow{static_cast<WindowId>(request.window)});
            break;
        case WindowOp::kFocus: taken.emplace_back(shell::FocusWindow{static_cast<WindowId>(request.window)}); break;
        case WindowOp::kHide: taken.emplace_back(shell::CloseWindow{static_cast<WindowId>(request.window)}); break;
        case WindowOp::kExit: taken.emplace_back(shell::ExitLoop{}); break;
        }
    }
    requests.clear();
    for (shell::WindowCommand& command : commands_) taken.push_back(std::move(command));
    commands_.clear();
    return taken;
}

void ClientApp::set_window_flags(WindowId window, bool frame_in_flight, bool may_frame) {
    // Only a window with a slot is asked; a viewer whose window has none keeps its flags.
    for (DashboardWindow& state : app_->windows)
        if (state.window_id == window && state.viewer) state.viewer->set_frame_flags(frame_in_flight, may_frame);
}

}  // namespace velmar::velmar_client
