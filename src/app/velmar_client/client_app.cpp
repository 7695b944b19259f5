#include "app/velmar_client/client_app.hpp"

#include <algorithm>

#include "base/panic.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/app/feed_catalogue.hpp"
#include "app/velmar_client/init/environment.hpp"
#include "platform/event_loop.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>

#include <fmt/core.h>

#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/endpoints.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/slots/wire_feed_host.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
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
#include "app/velmar_client/viewer/root_settings.hpp"
#include "dashboard/dashboard_gfx/exec/start.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/stage_render.hpp"
#include "app/velmar_client/viewer/window_factory.hpp"
#include "app/velmar_client/satellite/assistant_window.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/windows/request_pump.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/persist/window_sync.hpp"
#include "app/velmar_client/windows/window_commands.hpp"
#include "app/velmar_client/windows/workspace_menu.hpp"
#include "base/env.hpp"
#include "base/log.hpp"
#include "base/log_line.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "hub/hub_slot/hub_tab.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "platform/pointer.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;

namespace {

void say(const std::string& line) { log::line("velmar_client", line); }

}  // namespace

ClientApp::ClientApp(shell::AppStart start, std::shared_ptr<FontWarmup> fonts, std::shared_ptr<ClientObserver> observer)
    : start_(std::move(start)), warmup_(std::move(fonts)), observer_(std::move(observer)),
      app_(make_app(start_.waker, start_.pipeline, start_.ctl)),
      input_(std::make_unique<ClientInput>(*app_, cards_, [this] { return input_pieces(); })),
      frames_(std::make_unique<ClientFrames>(*app_, cards_, *input_, [this] { return frame_pieces(); },
                                             [this] { return golden_pieces(); })) {}

ClientApp::~ClientApp() {
    if (observer_) {
        observer_->on_root_summary = nullptr;
        observer_->hud = nullptr;
    }
    frame_loop_.reset();
    if (app_) persist_drain_of(*app_) = nullptr;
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
        golden_ = std::make_unique<GoldenDriver>(*app_, std::make_shared<GoldenRun>(std::move(**golden)));
        constexpr double kGoldenStepMs = 16.66666753590107;
        dashboard_gfx::fix_process_clock(kGoldenStepMs);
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
    if (!waker_of(*app_)) waker_of(*app_) = context.waker;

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
        options.legacy_fill = viewer_switches_of(*app_).fill_legacy;
        options.rebuild_cap = settings.rebuild_cap;
        options.lod_k = settings.lod_k;
        options.lod_glass = settings.lod_g;
        options.lod_ms = settings.lod_ms;
        options.ab_skips = settings.ab_skips;
        options.wake = [waker = waker_of(*app_)] {
            if (waker) waker.post(static_cast<std::uint32_t>(shell::UserWake::kNotice));
        };
        // A golden run waits for each frame's draw, so its picture is the frame it settled on.
        options.wait_for_draw = golden_ != nullptr;
        auto render = StageRender::boot(root_, font_system_.get(), options);
        if (!render) return std::unexpected(render.error());
        renderer_ = std::move(*render);
        return renderer_.get();
    };
    hooks.renderer_fonts = [this] {
        if (renderer_) renderer_->apply_fonts();
    };
    hooks.make_hud = [this](bool threaded) {
        return std::make_shared<shell::PerfHud>(threaded, observer_ ? &observer_->tallies() : nullptr);
    };
    // The icon set the panes share, built with the pane kinds.
    std::shared_ptr<const ui_icons::IconSet> icons;
    hooks.make_pane_kinds = [this, &icons](App& app) {
        icons = std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build());
        const DataViewKindServices data_views{.tab = {.theme = palette_source(app),
                                                      .icons = icons,
                                                      .feed_names = catalogue_feed_names(feed_catalogue_of(app)),
                                                      .feed_catalogue = feed_catalogue_of(app),
                                                      .clock_ms = [] { return static_cast<std::int64_t>(dashboard::clock_now_ms()); },
                                                      .look = look_of(app),
                                                      .clipboard_has_config = clipboard_holds_config,
                                                      .wake_pump =
                                                          [&app] {
                                                              if (waker_of(app))
                                                                  waker_of(app).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
                                                          },
                                                      .work = tab_work_},
                                              .pool = worker_pool_of(app)};
        register_pane_kinds(*kinds_, data_views,
                            hub_of(app) ? hub_slot::hub_component_factory(*hub_of(app), icons,
                                                                {.theme = palette_source(app),
                                                                 .text_size = [look = look_of(app)] { return look ? look->ui_size : 1; },
                                                                 .text_font = [look = look_of(app)] { return look ? look->font : 0; },
                                                                 .write_clipboard = [](const std::string& text) {
                                                                     platform::set_clipboard_text(text);
                                                                 }})
                                    : tabpane::ComponentFactory{});
        new_tab_ = new_dataview_tab(data_views, new_tab_nonce());
    };
    hooks.make_assistants = [this, &icons](App& app) { install_assistant_windows(app, font_system_, icons); };
    hooks.make_inspector = [this, &icons](App& app) { install_inspector(app, font_system_, icons); };
    hooks.make_editor = [this, &icons](App& app) { install_editor(app, font_system_, icons); };
    hooks.make_teams_window = [this, &icons](App& app) -> std::optional<std::string> {
        install_teams_window(app, font_system_, icons);
        // The Teams window reads the same team slot as the Share room and the pump.
        auto* teams = dynamic_cast<TeamsWindow*>(tool_panes_of(app)[kTeamsWindowSlot].get());
        if (!teams) return std::nullopt;
        if (!team_of(app))
            return "the Teams pane was built over a feed that is not the app's (the live swap must precede every hosting)";
        teams->use_team_slot(team_of(app)->handle(), [&app] {
            if (waker_of(app)) waker_of(app).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
        });
        return std::nullopt;
    };
    hooks.check_assistants = [this](App& app) -> std::optional<std::string> {
        // Both assistants read the App's one hub, each at the slot its role is shown from. A client
        // without a font system (a harness that paints no text) builds no tool pane at all.
        if (!font_system_) return std::nullopt;
        for (const auto& [slot, role] : {std::pair{std::size_t{1}, hub_slot::AssistantRole::kOrchestrator},
                                         std::pair{std::size_t{2}, hub_slot::AssistantRole::kAgentCreator}}) {
            auto* assistant = dynamic_cast<AssistantWindow*>(tool_panes_of(app)[slot].get());
            if (!assistant || !hub_of(app) || &assistant->panel().core().slot().shell() != &hub_of(app)->shell())
                return "an assistant was built over a feed that is not the app's (the live swap must precede every hosting)";
            if (assistant->panel().role() != role) return "an assistant pane sits at a slot whose kind it does not speak";
        }
        return std::nullopt;
    };
    hooks.root_window_id = root_->id();
    const auto [width, height] = root_->inner_size();
    hooks.width = width;
    hooks.height = height;
    hooks.scale = root_->scale_factor();
    hooks.monitor_period = platform::monitor_frame_period(*root_);
    hooks.set_frame_period = [this](std::chrono::nanoseconds period) {
        if (renderer_) renderer_->set_frame_period(period);
    };
    if (golden_) hooks.golden = golden_->plan();
    hooks.golden_browser_row = golden_ && golden_->run().scene == GoldenScene::kBrowserRow;
    hooks.golden_browser_layer = golden_ && golden_->run().scene == GoldenScene::kBrowser;

    hooks.build_root_viewer = [this](App&) { build_root_viewer(); };
    hooks.set_up_viewer = [this](App&, Deck* deck) { set_up_root_viewer(deck); };
    hooks.apply_viewer_switches = [this](App&) { apply_root_viewer_switches(); };
    hooks.start_persistence = [this](App&, ServiceSlotStart&& service) {
        if (root_viewer_) start_persistence(std::move(service));
    };
    hooks.house_root_viewer = [this](App&) { house_root_viewer(); };
    hooks.first_persist_turns = [this](App&) { first_persist_turns(); };
    auto seed = init_app(*app_, hooks);
    if (!seed) {
        if (seed.error().printed) {
            say(seed.error().text);
            std::fflush(stderr);
            std::_Exit(1);
        }
        if (seed.error().replay_error) stop_invalid_replay(*seed.error().replay_error);
        refuse_start(1, seed.error().text);
    }

    shell::RunnerSeed runner;
    // The root steps on a fixed clock when the process clock is fixed (a golden run) or a phase
    // step was asked for: by that step, else by the nominal interval.
    const bool fixed = !seed->wall_clock || seed->fixed_step_ms.has_value();
    runner.root.clock = fixed ? shell::ClockKind::kFixed : shell::ClockKind::kPaced;
    runner.root.fixed_step = seed->fixed_step_ms ? static_cast<float>(*seed->fixed_step_ms / 1000.0)
                             : fixed             ? seed->nominal_interval
                                                 : 0.0f;
    runner.root.frame_period = std::chrono::duration<float>(frame_period_of(*app_)).count();
    runner.render = renderer_.get();
    // Redraws under these labels wait while the window's frame is in flight on the render thread.
    runner.settings.deferrable_labels = seed->redraw;
    // The frames and notices report times on the process clock: the runner counts from its origin.
    runner.settings.epoch = dashboard::clock_at(0.0);
    if (hud_of(*app_) && observer_) {
        const float period = runner.root.frame_period;
        observer_->on_root_summary = [period](const shell::AnimationSummary& summary) {
            say(shell::animation_summary_line(summary, period));
        };
    }
    if (observer_) {
        observer_->root = root_->id();
        observer_->hud = hud_of(*app_);
        observer_->tool_windows = tool_window_ids_of(*app_);
    }
    frame_loop_ = std::make_unique<AppFrame>(*app_, golden_ ? golden_->clock() : system_clock_source(), root_->id(),
                                             [this] { quit(); });
    // A golden picture keeps its carets on the frame grid; a blink on the wall clock would make
    // the picture depend on when it was taken.
    if (!golden_) frames_->install_caret_hosts();
    frame_loop_->set_preview_pending(
        [this] { return !frames_->root_owed() && persist_drive_ && persist_drive_->preview_pending(); });
    frame_loop_->set_root_prompt([this]() -> RootPrompt* { return root_input_ ? &root_input_->prompt() : nullptr; });
    frame_loop_->set_title_ask([this] { return input_ && input_->title_ask_open(); });
    frame_loop_->set_browser_close([this] {
        if (root_browser_) close_browser_window(*app_, *root_browser_);
    });
    pump_actions_ = std::make_unique<RequestPumpActions>(client_pump_actions(*app_, [this] { frame_loop_->pump(); }));
    pump_actions_->reconcile_tabs = [this](std::size_t window) {
        return persist_drive_ && font_system_ && cards_.reconcile_window(*app_, window, *font_system_);
    };
    pump_actions_->take_unhomed = [](ViewerPort& viewer) -> std::unique_ptr<DashboardPayload> {
        auto* own = dynamic_cast<RootViewer*>(&viewer);
        return own ? own->selected_surface_call() : nullptr;
    };
    initialised_ = true;
    return runner;
}

std::vector<std::pair<WindowId, std::string>> ClientApp::tick(Instant now, bool animation_requested) {
    return frames_->tick(now, animation_requested);
}

void ClientApp::adopt_root_window() {
    if (windows_of(*app_).empty() || !root_ || windows_of(*app_).front().window) return;
    windows_of(*app_).front().window = window_handle(root_);
    windows_of(*app_).front().window_id = root_->id();
}

void ClientApp::build_root_viewer() {
    if (!font_system_ || !renderer_) return;
    // The viewer switches reach it once they are read.
    auto viewer = std::make_unique<RootViewer>(font_system_, dashboard_view::ViewerSettings{}, renderer_->record_pool(),
                                               log::line_stream("velmar_client::viewer"));
    if (look_of(*app_)) viewer->set_metrics(viewer_metrics(look_of(*app_)->ui_size), font_system_);
    viewer->use_pane_kinds({kinds_, new_tab_, look_of(*app_), tab_work_});
    viewer->stage().set_texture_cap(renderer_->max_texture_side(), true);
    viewer->set_shared_host(renderer_);
    viewer->set_cut_pool(worker_pool_of(*app_));
    // A finished cut wakes the root window alone.
    viewer->stage().set_cut_waker([waker = waker_of(*app_), window = root_->id()] {
        if (waker) waker.post(static_cast<std::uint32_t>(shell::UserWake::kCut), window);
    });
    viewer->set_cuts_awaited(golden_ != nullptr);
    if (!golden_) viewer->hold_cuts_for_first_picture();
    // One icon set for the layers painted over the windows: the browser's and the card hosts'.
    const auto overlay_icons = std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build());
    root_browser_ = std::make_unique<RootBrowser>(font_system_, overlay_icons);
    root_browser_->use_palette(viewer->stage().chrome().palette());
    root_viewer_ = viewer.get();
    built_root_viewer_ = std::move(viewer);
    // Each card host holds its own Share room; the main window's is the one the App opens and the
    // root window paints.
    const RoomRoutes routes = app_room_routes(*app_);
    // Dashboards opened in windows of their own get viewers made like this one, each with a card
    // host of its own. Such a window has no rail, so no gear: the settings are the main window's.
    window_factory_of(*app_) = std::make_unique<ViewerWindowFactory>(
        [this] { return make_window_viewer(); }, font_system_,
        [this, routes, overlay_icons]() -> std::unique_ptr<ViewerHost> {
            return new_app_card_host(*app_, kinds_, routes, overlay_icons, font_system_.get());
        });
    cards_.start(font_system_, overlay_icons);
    // The root window's card host: its menus and rooms over the dashboards' panes; its settings
    // pop-over the root viewer paints beside the rail. It is made with the root window's state.
    make_root_card_host_ = [this, routes, overlay_icons] {
        std::unique_ptr<DvHost> host = new_app_card_host(*app_, kinds_, routes, overlay_icons, font_system_.get());
        root_viewer_->settings_popover().show(host->settings());
        return host;
    };
    root_input_ = std::make_unique<RootInput>(*root_viewer_, root_browser_.get(), font_system_);
    root_viewer_->attach_prompt_test([this] {
        return (persist_drive_ && persist_drive_->dialog_prompt().is_open()) || (root_input_ && root_input_->prompt().open());
    });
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

void ClientApp::set_up_root_viewer(Deck* deck) {
    if (!root_viewer_) return;
    // The cell the viewer publishes its theme through to the card hosts.
    root_viewer_->set_theme_cell(theme_cell_of(*app_));
    // The rail's sections are the deck's: from here the one the deck shows is lit. The AI entry
    // stands while the deck offers it and the assistant's pane exists; the root input's pump takes
    // it away should the assistant's window be refused.
    root_viewer_->set_rail((!deck || deck->ai_enabled()) && tool_panes_of(*app_)[1] != nullptr);
    root_viewer_->attach_deck(deck);
}

void ClientApp::apply_root_viewer_switches() {
    if (!root_viewer_) return;
    dashboard_view::ViewerSettings viewer_settings = root_viewer_settings(viewer_switches_of(*app_));
    // A golden run's pictures must not depend on how busy the machine is: every panel is recorded
    // in the frame that asks for it, whatever the wall time it takes.
    if (golden_) viewer_settings.raster_ms = 1.0e6f;
    root_viewer_->stage().set_settings(viewer_settings);
    viewer_settings_ = viewer_settings;
}

void ClientApp::house_root_viewer() {
    if (!built_root_viewer_ || windows_of(*app_).empty()) return;
    DashboardWindow& root = windows_of(*app_).front();
    if (root_driver_of(*app_)) root_driver_of(*app_)->dock = root_viewer_;
    root.hosted = make_root_card_host_();
    root_viewer_->attach_browser(root_browser_.get());
    // The viewer starts at the look cell's size; a restored look that changes it follows.
    if (look_of(*app_)) root_viewer_->set_text_scale(text_scale(look_of(*app_)->ui_size));
    root.viewer = std::move(built_root_viewer_);
    install_caption_strip(root);
    // The main window fades in over its first quarter second, as every window of its own does.
    root_viewer_->stage().start_fade_in();
}

std::unique_ptr<RootViewer> ClientApp::make_window_viewer() const {
    // A window opened later draws and cuts as the render switches say now.
    dashboard_view::ViewerSettings settings = viewer_settings_;
    refresh_render_switches(settings, process_environment(), worker_pool_of(*app_) != nullptr);
    auto viewer = std::make_unique<RootViewer>(font_system_, settings, renderer_->record_pool(), log::line_stream("velmar_client::viewer"));
    viewer->use_pane_kinds({kinds_, new_tab_, look_of(*app_), tab_work_});
    viewer->stage().set_texture_cap(renderer_->max_texture_side(), true);
    viewer->set_shared_host(renderer_);
    viewer->set_cut_pool(worker_pool_of(*app_));
    viewer->set_cuts_awaited(golden_ != nullptr);
    ViewerMetrics metrics = viewer_metrics(look_of(*app_)->ui_size);
    metrics[20] = 0;  // a window of its own shows no section rail
    viewer->set_metrics(metrics, font_system_);
    if (root_viewer_) viewer->set_theme(root_viewer_->theme());
    return viewer;
}

void ClientApp::start_persistence(ServiceSlotStart service) {
    PersistServices services;
    services.say = [](std::string_view line) { log::line("velmar_client", line); };
    services.stage = root_viewer_;
    services.demo_today = demo_today_of(*app_);
    PersistHostStart start = open_persist_host(*app_, read_offline_switches(), services, std::move(service));
    if (!start.host) return;
    std::unique_ptr<PersistHost> host = std::move(start.host);
    persist_drive_ = std::make_unique<PersistDrive>(*host, *root_viewer_, root_browser_.get(), font_system_, services.say);
    if (start.data) {
        persist_drive_->exchange_with(*start.data, start.in_process);
    } else {
        auto data = std::make_unique<velmar_dataview::MockService>(demo_today_of(*app_));
        data->set_latency(20);
        data->set_row_multiplier(mock_rows_of(*app_).copies);
        persist_drive_->exchange_with(std::move(data), true);
    }
    // Tabs that follow a feed follow it on the wire slot's feed, offline or live.
    persist_drive_->use_tab_work(tab_work_);
    persist_drive_->feed_with(std::make_unique<CurrentWireFeedHost>([app = app_.get()] { return wire_of(*app).get(); }));
    // The live arm's people come from the backend's user directory.
    if (!live_of(*app_)) persist_drive_->deliver_people(offline_user_source(users_of(*app_).get()), users_of(*app_).get());
    persist_drive_->set_satellites([this] {
        std::vector<std::pair<dashboard_view::Stage*, WindowFrame>> stages;
        for (std::size_t index = 1; index < windows_of(*app_).size(); ++index) {
            const DashboardWindow& window = windows_of(*app_)[index];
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
    persist_host_of(*app_) = std::move(host);
    persist_drain_of(*app_) = [this] { persist_turn(); };
    users_pending_of(*app_) = [this] { return persist_drive_ && persist_drive_->people_busy(); };
    // The top bar names the user the host's dashboard service slot acts as.
    if (const ServiceSlot* slot = persist_host_of(*app_)->service_slot()) {
        const auto [caption, text] = slot->principal();
        root_viewer_->set_identity(caption, text);
    }
}

void ClientApp::first_persist_turns() {
    if (!persist_drive_) return;
    // The mock store answers in process: the ring stands with its dashboards before the first
    // frame, as it did when the client placed them itself.
    for (int pump = 0; pump < 4 && persist_drive_->host().is_busy(); ++pump) persist_turn();
    // The top bar names the signed-in user from the first frame, not from the first woken pump.
    sync_identity(*app_);
}

void ClientApp::persist_turn() {
    if (!persist_drive_ || windows_of(*app_).empty()) return;
    persist_drive_->set_drag_under_way(carry_of(*app_).has_value());
    persist_drive_->host().hold_share_ask(root_input_ && root_input_->gallery().on());
    const bool booted = persist_drive_->host().booted();
    // The windows follow the host inside the drive's step, each at its place in the drain.
    bool reloaded = false;
    WindowSyncSteps windows;
    windows.hosted_views = [this](PersistTurn& turn) {
        if (!turn.tab_asks.empty() && cards_.windows()) {
            const TabAskServices services{.put_text = clipboard_put_text,
                                          .get_text = clipboard_get_text,
                                          .say = [](std::string_view line) { say(std::string(line)); }};
            serve_windows_tab_asks(*app_, turn.tab_asks, *cards_.windows(), services, cards_.notices());
        }
        if (font_system_) cards_.reconcile(*app_, *font_system_);
        if (cards_.serve(*app_, card_pieces())) turn.redraw = true;
    };
    if (root_driver_of(*app_)) {
        windows.satellites = [this] { sync_satellite_windows(*app_); };
        windows.reload = [this, &reloaded] { reloaded = flow_step_and_reload(*app_); };
        windows.root = [this] {
            sync_root_window(*app_);
            sync_identity(*app_);
        };
    }
    PersistTurn turn = persist_drive_->step(pending_persist_request_of(*app_), !root_input_ || !root_input_->prompt().open(),
                                            !root_input_ || !root_input_->gallery().on(),
                                            root_ ? root_->scale_factor() : 1.0f, windows);
    // The live arm reads the user's workspace record only once the service names them, after
    // start-up: its look comes back then, as the mock arm's does before the first frame.
    if (!booted && persist_drive_->host().booted()) restore_workspace_look(*app_, "damage");
    // One "sweep" a step the user took in the browser; any other change of the turn shares one.
    const std::uint32_t sweeps = std::max<std::uint32_t>(turn.redraw ? 1 : 0, turn.browser_requests);
    for (std::uint32_t sweep = 0; sweep < sweeps; ++sweep) windows_of(*app_).front().redraw.emplace_back("sweep");
    if (turn.damage) windows_of(*app_).front().redraw.emplace_back("damage");
    // Data that landed shows in the dashboards of every window, not only the main one's.
    if (turn.exchanged)
        for (DashboardWindow& window : windows_of(*app_)) window.redraw.emplace_back("damage");
    // A pending preview row just appeared in the browser: the main window draws it now.
    const bool browser_pending = persist_drive_->preview_pending();
    if (browser_pending && !browser_pending_memo_of(*app_)) windows_of(*app_).front().redraw.emplace_back("damage");
    browser_pending_memo_of(*app_) = browser_pending;
    if (turn.new_directory && hand_directory_to_hosts(*app_, persist_drive_->people(), persist_drive_->people_revision()))
        windows_of(*app_).front().redraw.emplace_back("damage");
    // People handed over show wherever people are drawn: every dashboard window and the tool
    // windows on screen (the browser's owners, the Teams window), as on the live arm.
    if (turn.people_delivered) {
        for (DashboardWindow& window : windows_of(*app_)) window.redraw.emplace_back("damage");
        for (SatelliteSlot* satellite : open_satellite_refs(*app_))
            if (satellite->shown) satellite->redraw.emplace_back("damage");
    }
    // New rows, histories or marks show in the browser's own window too.
    if ((turn.redraw || turn.damage) && satellites_of(*app_)[0] && satellites_of(*app_)[0]->shown) satellites_of(*app_)[0]->redraw.emplace_back("damage");
    // The Share rooms read the listed dashboards' sharing from the access service.
    if (!turn.listed.empty() && team_of(*app_)) team_of(*app_)->mirror_listed(turn.listed);
    // Last of the drain's window steps: focus, the rest of a reload (a carried-out flow rebuilt the
    // stage before the dashboards it restores land in a later drain), closes (the newest window
    // first: a dashboard shown twice leaves its popped-out copy) and opens.
    SyncInputs inputs;
    inputs.closed = std::move(turn.closed);
    inputs.focus = std::move(turn.focus_elsewhere);
    inputs.opens = std::move(turn.own_windows);
    place_dashboards(*app_, std::move(inputs), reloaded);
    // The dashboards a finished flow restores land with the host's next tick: a pump is due now.
    if (turn.flow_finished && waker_of(*app_)) waker_of(*app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
    if (turn.exit && !quitting_) {
        // The host has said the last line; the loop ends with this pump.
        quitting_ = true;
        commands_.emplace_back(shell::ExitLoop{});
    }
}

void ClientApp::input(WindowId window, const shell::RunnerEvent& event) {
    adopt_root_window();
    input_->input(window, event);
}

WindowCardHost* ClientApp::window_cards(WindowId window) { return cards_.windows() ? cards_.windows()->find(window) : nullptr; }

void ClientApp::follow_monitor_period() {
    if (!root_ || !app_) return;
    const std::chrono::nanoseconds period = frame_period_for(platform::monitor_frame_period(*root_));
    if (period == frame_period_of(*app_)) return;
    frame_period_of(*app_) = period;
    if (renderer_) renderer_->set_frame_period(period);
}

shell::FrameAnswer ClientApp::frame(WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) {
    // Read once a root frame: a move to another display reaches the App only as a redraw.
    if (root_ && window == root_->id()) follow_monitor_period();
    return frames_->frame(window, width, height, scale, dt);
}

shell::NoticeAnswer ClientApp::frame_main(WindowId window, const shell::RenderNotice& notice) {
    return frames_->on_render_notice(window, notice);
}

void ClientApp::frame_tail(WindowId window, std::uint8_t mode) {
    frames_->tail(window, mode);
    // What the window's panes and viewer asked for while the frame was built is served now; the
    // request step times itself as the tail's one "frame.tail" span.
    input_->serve_dashboard_requests(window, false);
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
        for (std::uint64_t window : step.windows) {
            const bool landed = wake == shell::UserWake::kCut || wake == shell::UserWake::kData;
            if (!landed || !redraw_opening_window(window)) answer.windows.push_back(static_cast<WindowId>(window));
        }
        break;
    case WakeStep::Kind::kNotice: answer.kind = shell::WakeAnswer::Kind::kNotice; break;
    case WakeStep::Kind::kNothing:
        if (pump_wanted) answer.kind = shell::WakeAnswer::Kind::kPump;
        break;
    }
    return answer;
}

bool ClientApp::redraw_opening_window(std::uint64_t window) {
    for (DashboardWindow& state : windows_of(*app_)) {
        if (state.window_id != window) continue;
        auto* viewer = dynamic_cast<RootViewer*>(state.viewer.get());
        if (!viewer || !viewer->stage().opening()) return false;
        // While a window opens its panels' first pictures come one build and one cut at a time:
        // each is taken in by the next frame built, not after the frame in flight, which was
        // built without it.
        state.redraw.emplace_back("landed");
        return true;
    }
    return false;
}

void ClientApp::pump() {
    if (!frame_loop_) return;
    frame_loop_->pump();
    drain_asset_editor_asks(*app_);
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

InputPieces ClientApp::input_pieces() {
    return {.viewer = root_viewer_, .browser = root_browser_.get(), .drive = persist_drive_.get(), .input = root_input_.get(),
            .renderer = renderer_.get(), .root = root_.get(), .fonts = font_system_.get(), .pump_actions = pump_actions_.get(),
            .modifiers = modifiers_};
}

FramePieces ClientApp::frame_pieces() {
    return {.renderer = renderer_.get(), .viewer = root_viewer_, .browser = root_browser_.get(), .drive = persist_drive_.get(),
            .input = root_input_.get(), .root = root_.get(), .fonts = font_system_.get(), .golden = golden_.get(),
            .loop = frame_loop_.get(), .observer = observer_.get()};
}

GoldenPieces ClientApp::golden_pieces() {
    GoldenPieces pieces{.root_viewer = root_viewer_, .persist_drive = persist_drive_.get(), .root_browser = root_browser_.get(),
                        .root_input = root_input_.get(), .input_services = input_->services(), .renderer = renderer_.get(),
                        .root = root_.get(), .fonts = font_system_.get(), .root_scale = frames_->root_scale(),
                        .activity = frames_->activity()};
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
        if (root && persist_drive_ && waker_of(*app_)) waker_of(*app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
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
    return velmar_client::window_drag_edge(*app_, window, x, y);
}

std::vector<shell::WindowCommand> ClientApp::take_window_commands() {
    adopt_root_window();
    return velmar_client::take_window_commands(*app_, renderer_.get(), root_.get(), window_attributes, commands_);
}

void ClientApp::set_modifiers(std::uint32_t modifiers) {
    modifiers_ = modifiers;
    if (root_driver_of(*app_)) root_driver_of(*app_)->modifiers = modifiers;  // the input flags read it there
}

void ClientApp::set_window_flags(WindowId window, bool frame_in_flight, bool may_frame) {
    // Only a window with a slot is asked; a viewer whose window has none keeps its flags.
    for (DashboardWindow& state : windows_of(*app_))
        if (state.window_id == window && state.viewer) state.viewer->set_frame_flags(frame_in_flight, may_frame);
}

}  // namespace velmar::velmar_client
