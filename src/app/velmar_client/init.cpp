#include "app/velmar_client/init.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/init/environment.hpp"
#include "platform/event_loop.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <fmt/core.h>

#include "app/velmar_client/studio/hub_feeds.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/studio/slot_assets.hpp"
#include "app/velmar_client/endpoints.hpp"
#include "app/velmar_client/golden/golden_run.hpp"
#include "app/velmar_client/init/repository_guard.hpp"
#include "app/velmar_client/init/settings.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/slots/live_arms.hpp"
#include "app/velmar_client/slots/live_users.hpp"
#include "app/velmar_client/slots/rpc_slot.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "app/velmar_client/slots/slot.hpp"
#include "base/clock.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "base/env.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"
#include "net/session/text.hpp"
#include "net/session/trust_store.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

namespace {

// Other subsystems recognise the root window by this id; only the first setting counts.
std::atomic<std::uint64_t> g_root_window{0};

std::optional<std::string> unicode(const Lookup& lookup, const char* name) {
    auto value = lookup(name);
    if (value && !session::is_valid_utf8(*value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> env_var(const App& app, const Lookup& lookup, std::string_view name) {
    if (name == "VELMAR_ENV") return env_name_of(app);
    const std::string key(name);
    std::optional<std::string> value = unicode(lookup, key.c_str());
    if (value && value->empty()) return std::nullopt;
    return value;
}

namespace {

std::string_view arm_word(FeedArm arm) { return arm == FeedArm::kLive ? "live" : "mock"; }

// The dashboard service slot of the chosen arm, for the persistence host to keep; the live arm's
// comes with the live dashboard service. A replay that cannot be read refuses start-up rather than
// let the mock pass for it; a replay served over loopback HTTP brings its started server, which
// the host installs into the slot.
std::expected<ServiceSlotStart, Refusal> service_slot_for(PersistArm arm, const OfflineSwitches& offline, App& app,
                                                          const Lookup& lookup, const SayFn& say) {
    ServiceSlotStart start;
    if (arm == PersistArm::kLive) {
        if (!live_services_of(app)) return start;
        auto live = live_service_slot(*live_services_of(app), offline.capture, offline.capture_passive, say);
        if (!live) return std::unexpected(Refusal{live.error()});
        start.slot = std::move(*live);
        return start;
    }
    if (arm == PersistArm::kMock) {
        start.slot = std::make_unique<ServiceSlot>(
            ServiceSlot::new_mock(dashboard_persist::seed_corpus(), demo_today_of(app), mock_rows_of(app).copies));
        return start;
    }

    const ReplaySource source = parse_host_port(*offline.replay);
    std::filesystem::path directory;
    std::optional<std::size_t> count;
    if (const auto* plain = std::get_if<ReplayDirectory>(&source)) {
        directory = plain->path;
    } else {
        directory = std::get<HostPort>(source).host;
        count = static_cast<std::size_t>(std::get<HostPort>(source).count);
    }
    auto load = load_replay_dir(directory, count, say);
    if (!load)
        return std::unexpected(
            Refusal{fmt::format("[app] DASH_REPLAY: {} -- refusing to start the MOCK in its place", load.error().text)});
    start.slot = std::make_unique<ServiceSlot>(ServiceSlot::replay(std::move(*load)));
    if (!offline.replay_http) return start;

    const auto workers = lookup("DASH_DATA_WORKERS");
    const auto prep = lookup("DASH_DATA_PREP_LIMIT");
    const auto limit = read_prep_limit(prep && session::is_valid_utf8(*prep) ? std::optional<std::string_view>(*prep)
                                                                             : std::nullopt);
    if (!limit) return std::unexpected(Refusal{limit.error()});
    // Replies land on the replay's own pool; without a wake the frame loop would not see them.
    std::function<void()> wake;
    if (waker_of(app)) wake = [waker = waker_of(app)] { waker.post(static_cast<std::uint32_t>(ui_shell_gfx::UserWake::kRest)); };
    auto http = start_http_replay(*offline.replay_http, data_workers_from(setting_view(workers)),
                                  limit->limit ? std::optional<std::size_t>(*limit->limit) : std::nullopt, say,
                                  std::move(wake));
    if (!http) return std::unexpected(Refusal{invalid_replay_text(http.error().text), false, http.error().text});
    if (!waker_of(app)) return std::unexpected(Refusal{"HTTP replay needs the native event loop wake"});
    start.http_replay = std::move(*http);
    return start;
}

}  // namespace

std::string live_slot_failed_line(FedSlot slot) {
    static constexpr std::array<std::string_view, 5> kNames = {"agent", "asset", "team", "data", "wire"};
    return fmt::format("[app] LIVE but the {} slot's live service could not start (no session, REST pool or pump job)",
                       kNames[static_cast<std::size_t>(slot)]);
}

std::uint64_t root_window_cell() { return g_root_window.load(); }

std::vector<SatelliteKind> satellite_plan(const std::array<bool, kSatelliteCount>& pane_exists, bool browser_in_scene) {
    std::vector<SatelliteKind> plan;
    for (std::size_t kind = 0; kind < kSatelliteCount; ++kind) {
        if (kind == 0 && browser_in_scene) continue;
        if (pane_exists[kind]) plan.push_back(static_cast<SatelliteKind>(kind));
    }
    return plan;
}

std::chrono::nanoseconds frame_period_for(float monitor_period) {
    const float period = std::max(monitor_period, 0.004166667f);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(period * 1e9)));
}

std::expected<RootRunnerSeed, Refusal> init_app(App& app, const InitHooks& hooks) {
    const Lookup& lookup = hooks.lookup;
    const auto say = [&](const std::string& line) {
        if (hooks.say) hooks.say(line);
    };
    const auto say_all = [&](Lines& lines) {
        for (const std::string& line : lines) say(line);
        lines.clear();
    };
    Lines lines;

    // 1. Fonts: one font system for every pane, the viewer and the renderer.
    const Fonts fonts = hooks.fonts ? hooks.fonts() : nullptr;

    // 2. Renderer settings, then the three switches read here.
    RendererSettings settings =
        read_renderer_settings(setting_view(lookup("DASH_TEX_MAX")), setting_view(lookup("DASH_LOD_K")), setting_view(lookup("DASH_LOD_MS")),
                               setting_view(lookup("DASH_LOD_G")), setting_view(lookup("DASH_PERF")), setting_view(lookup("DASH_GPU_BRACKET")));
    adjust_renderer_settings(settings, lookup, lines);
    say_all(lines);

    // 3. Render executor.
    ui_shell_gfx::RenderHandle* render = nullptr;
    if (hooks.start_renderer) {
        auto started = hooks.start_renderer(settings);
        if (!started) return std::unexpected(Refusal{started.error()});
        render = *started;
    }
    const bool threaded = render && render->is_threaded();

    // 4. Service selection.
    const auto env_value = unicode(lookup, "VELMAR_ENV");
    const auto live_value = unicode(lookup, "VELMAR_LIVE");
    const Environment environment = choose_environment(kDefaultEnvironment, setting_view(env_value), setting_view(live_value));
    env_name_of(app) = environment.name;
    live_of(app) = environment.live;

    // 5. Offline modes, refused before anything starts.
    const OfflineSwitches offline = offline_switches_from(setting_view(lookup("DASH_REPLAY")), setting_view(lookup("DASH_CAPTURE")),
                                                          setting_view(lookup("DASH_REPLAY_HTTP")),
                                                          setting_view(lookup("DASH_CAPTURE_PASSIVE")));
    if (auto checked = check_offline_modes(offline, live_of(app)); !checked) return std::unexpected(checked.error());
    if (auto refusal = judge_offline_folders(offline)) return std::unexpected(std::move(*refusal));

    // 6. Live swap: before any pane, so that every pane hosts the App's one live feed.
    if (live_of(app)) {
        LiveSwapInput input;
        input.env_name = env_name_of(app);
        input.session_endpoint = session_endpoint(env_name_of(app), setting_view(env_var(app, lookup, "CHAT_URL")));
        input.rest_endpoint = rest_endpoint(env_name_of(app), setting_view(env_var(app, lookup, "REST_URL")));
        input.data_workers = lookup("DASH_DATA_WORKERS");
        input.prep_limit = lookup("DASH_DATA_PREP_LIMIT");
        input.ctl_pool = ctl_pool_of(app);
        if (waker_of(app)) input.wake = [waker = waker_of(app)](std::uint32_t code) { waker.post(code); };
        input.extra_ca_file = hooks.extra_ca_file;
        const std::optional<std::string> ca_setting = lookup("VELMAR_CA_FILE");
        if (const auto ca_file = setting_view(ca_setting); ca_file && input.extra_ca_file.empty()) {
            // A named authority that cannot be read would fail every connection later and less clearly.
            if (auto usable = session::check_ca_file(*ca_file); !usable)
                return std::unexpected(Refusal{
                    fmt::format("[app] VELMAR_CA_FILE={}: {} -- refusing to start", *ca_file, usable.error())});
            input.extra_ca_file = std::filesystem::path(*ca_file);
        }
        input.registration_wait = hooks.registration_wait;
        // The swap's last step starts the backend's user directory over its pool; it wakes the
        // frame loop when its answers come.
        input.start_users = [&app](std::optional<session::RestPool>& pool) {
            std::function<void()> wake;
            if (waker_of(app))
                wake = [waker = waker_of(app)] { waker.post(static_cast<std::uint32_t>(ui_shell_gfx::UserWake::kUsers)); };
            live_users_of(app) = start_live_users(pool, std::move(wake));
        };
        auto live = go_live(input, say);
        if (!live) return std::unexpected(live.error());
        live_services_of(app) = std::move(*live);
        rpc_of(app) = std::make_unique<RpcSlot>(live_services_of(app)->session->share());
        // Every hosting built from here on reads the one live hub shell.
        const session::AuthSession& hub_session = *live_services_of(app)->session;
        hub_of(app) = std::make_unique<hub_slot::HubSlot>(hub_slot::HubSlot::go_live(
            [&hub_session](const json::Value& message) { return hub_session.send(message); },
            *live_services_of(app)->slot_pools[0]));
        // The team, data and wire slots run over their live services from here; each writes its own
        // go-live line as it swaps.
        std::function<void()> wake_rest;
        if (waker_of(app))
            wake_rest = [waker = waker_of(app)] { waker.post(static_cast<std::uint32_t>(ui_shell_gfx::UserWake::kRest)); };
        LiveArmInput arms{*live_services_of(app), ctl_pool_of(app), worker_pool_of(app), wake_rest, system_clock_source()};
        // The slots keep writing their lines after start-up: they hold their own copy of the writer.
        const SayFn say_slot = [write = hooks.say](std::string_view line) {
            if (write) write(std::string(line));
        };
        for (FedSlot slot : kFedSlotOrder) {
            bool swapped = false;
            if (slot == FedSlot::kAgent) {
                if (auto live = live_agent_slot(arms, say_slot)) {
                    agent_of(app) = std::move(live);
                    swapped = true;
                }
            }
            if (slot == FedSlot::kAsset) {
                if (auto live = live_asset_slot(arms, say_slot)) {
                    asset_of(app) = std::move(live);
                    swapped = true;
                }
            }
            // A live slot replaces the mock only when it started.
            const auto swap_in = [&swapped](auto& held, auto live) {
                if (!live) return;
                held = std::move(live);
                swapped = true;
            };
            if (slot == FedSlot::kTeam) swap_in(team_of(app), live_team_slot(arms, say_slot));
            if (slot == FedSlot::kData) swap_in(data_of(app), live_data_slot(arms, say_slot));
            if (slot == FedSlot::kWire) swap_in(wire_of(app), live_wire_slot(arms, say_slot));
            // Live was asked for: a slot whose live service did not start ends start-up rather than
            // run its mock beside the live ones.
            if (!swapped) {
                say(live_slot_failed_line(slot));
                return std::unexpected(Refusal{std::string(kLiveNotMockRefusal)});
            }
            slot_arms_of(app)[static_cast<std::size_t>(slot_kind(slot))] = FeedArm::kLive;
        }
        finish_live_swap(*live_services_of(app), input, say);
        // The backend's people replace the demo ones (the frame loop's drain fetches them through the
        // live directory); without it avatars keep their initials.
        if (live_users_of(app)) users_of(app) = std::make_unique<DemoUsers>();
    }

    // The offline hub: the seed corpus, with the scripted counterpart once the Orchestrator starts.
    if (!hub_of(app)) hub_of(app) = std::make_unique<hub_slot::HubSlot>(hub_slot::HubSlot::new_mock());

    // 7. The worker pool for the feeds that run heavy steps off the frame thread.
    if (worker_pool_of(app)) hub_of(app)->register_listener(worker_pool_of(app));

    // A replay acts as the captured principal among the captured people: the demo people's
    // pictures would stand in for them (the rail's own portrait among them), so no pane built
    // below is given them.
    const PersistArm arm = persist_arm(offline, live_of(app));
    if (arm == PersistArm::kReplay) users_of(app) = std::make_unique<DemoUsers>();

    // 8. The pane kinds and the root tab pane.
    if (hooks.make_pane_kinds) hooks.make_pane_kinds(app);

    // 9. The root viewer over the fonts and the root tab pane.
    if (hooks.build_root_viewer) hooks.build_root_viewer(app);

    // 10-13. The tool windows' panes over the App's slots; the Teams window is checked against
    // the team slot as it is built.
    if (hooks.make_assistants) hooks.make_assistants(app);
    if (hooks.make_inspector) hooks.make_inspector(app);
    if (hooks.make_editor) hooks.make_editor(app);
    if (hooks.make_teams_window)
        if (auto refusal = hooks.make_teams_window(app)) return std::unexpected(Refusal{std::move(*refusal)});

    // 14-16. The deck with the hub and Studio cards.
    // The deck paints in the light look until the root viewer's theme reaches it.
    const auto motion = lookup("DASH_DECK_MOTION");
    MainDeck main_deck =
        build_main_deck([] { return ui_paint::Theme::light_palette(); }, *hub_of(app),
                        std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build()),
                        motion ? std::optional<std::string_view>(*motion) : std::nullopt,
                        // The deck keeps its line sink for the App's life: it holds the hook, not this frame.
                        Deck::Options{{}, [write = hooks.say](std::string_view line) {
                                          if (write) write(std::string(line));
                                      }},
                        StudioServices{.pool = worker_pool_of(app),
                                       .outbox = studio_outbox_of(app) = std::make_shared<StudioOut>(),
                                       .links = studio_nav_of(app) = std::make_shared<StudioLinks>(),
                                       .assets = asset_of(app) ? std::make_shared<SlotAssets>(*asset_of(app)) : nullptr,
                                       .agents = [&app] { return agent_of(app).get(); },
                                       .data = [&app] { return data_of(app).get(); },
                                       .wire = [&app] { return wire_of(app).get(); },
                                       .text_size = [look = look_of(app)] { return look->ui_size; },
                                       .text_font = [look = look_of(app)] { return look->font; },
                                       .text_settings =
                                           [look = look_of(app)] {
                                               return markdown::TextSettings{
                                                   .size_index = static_cast<std::uint8_t>(std::min<std::uint64_t>(look->ui_size, 2)),
                                                   .font = static_cast<platform::FontChoice>(std::min<std::uint64_t>(look->font, 2)),
                                                   .generation = look->changes};
                                           },
                                       .people = [&app] { return users_of(app).get(); }});
    // The Studio's sections exist from the start: the Define view prepares before it is first shown.
    if (main_deck.studio && fonts) {
        main_deck.studio->build(*fonts);
        main_deck.studio->studio().refresh(*fonts);
    }
    if (wire_of(app)) main_deck.hub->set_feed_lookup(with_publishing(studio_feed_lookup(*main_deck.studio), *wire_of(app)));

    // 17. Hosting checks: every pane that exists shares the App's slot. A Studio that fell back to
    // its own wire feed would show a feed no backend message ever reaches.
    if (main_deck.studio) {
        const StudioServices& studio = main_deck.studio->services();
        const auto* assets = dynamic_cast<const SlotAssets*>(studio.assets.get());
        if (studio.agents() != agent_of(app).get())
            return std::unexpected(Refusal{"the Studio's Run section was built over a feed that is not the app's "
                                           "(the live swap must precede every hosting)"});
        if (asset_of(app) && (!assets || &assets->slot() != asset_of(app).get()))
            return std::unexpected(Refusal{"the Studio's Define section was built over an asset feed that is not the "
                                           "app's (the live swap must precede every hosting)"});
        if (studio.data() != data_of(app).get())
            return std::unexpected(Refusal{"the Studio's Data section was built over a data feed that is not the app's "
                                           "(the refused swap must precede every hosting)"});
        if (studio.wire() != wire_of(app).get())
            return std::unexpected(Refusal{"the Studio's Wire section was built over a wire feed that is not the app's "
                                           "(the live swap must precede every hosting)"});
    }
    if (hooks.check_assistants)
        if (auto refusal = hooks.check_assistants(app)) return std::unexpected(Refusal{std::move(*refusal)});
    say(main_deck.motion_line);

    // 18. The viewer's shared cell and section buttons over the deck.
    if (hooks.set_up_viewer) hooks.set_up_viewer(app, main_deck.deck.get());

    // 19. Viewer switches: their lines follow the deck's, then the viewer takes them.
    viewer_switches_of(app) = read_viewer_switches(lookup, static_cast<bool>(worker_pool_of(app)), lines);
    say_all(lines);
    if (hooks.apply_viewer_switches) hooks.apply_viewer_switches(app);

    // 20. The dashboard service of the chosen arm and the persistence host over it and the root
    // viewer; the mock arm's data service takes the mock rows and the demo date.
    if (arm == PersistArm::kMock) {
        mock_rows_of(app) = mock_rows_from(setting_view(unicode(lookup, "DASH_MOCK_ROWS")));
        if (!mock_rows_of(app).line.empty()) say(mock_rows_of(app).line);
    }
    const DemoToday today = demo_today(lookup);
    demo_today_of(app) = today.digits;
    if (!today.line.empty()) say(today.line);
    const SayFn say_view = [&](std::string_view line) { say(std::string(line)); };
    auto service = service_slot_for(arm, offline, app, lookup, say_view);
    if (!service) return std::unexpected(service.error());
    if (hooks.start_persistence) hooks.start_persistence(app, std::move(*service));
    say("[app] viewer ready (world restoring from the service)");

    // 21-24. Stall injection, golden run, HUD, animation phase.
    driver_switches_of(app) = read_driver_switches(lookup, lines);
    say_all(lines);
    if (driver_switches_of(app).perf_hud && hooks.make_hud) hud_of(app) = hooks.make_hud(threaded);

    // 25. Root driver.
    RootDriver driver;
    driver.stall_ms = driver_switches_of(app).stall_ms;
    driver.phase_ms = driver_switches_of(app).phase_ms;
    driver.fonts = fonts;
    driver.waker = waker_of(app);
    driver.render = render;
    driver.apply_renderer_fonts = hooks.renderer_fonts;
    driver.hud = hud_of(app);
    driver.worker_pool = worker_pool_of(app);
    driver.threaded = threaded;
    driver.phase_loop = driver_switches_of(app).phase_loop;
    // The application read the plan before anything read the process clock (it fixes the clock).
    driver.golden = hooks.golden;
    root_driver_of(app) = std::move(driver);

    // 26. Frame period: the monitor's, never below 1/240 s. The executor takes no animation step
    // of its own (its one fixed step is the golden clock's, settled before it starts); the phase
    // step reaches the frames through the runner's root clock, which it fixes at that step (the
    // seed's fixed step).
    std::uint64_t unset = 0;
    g_root_window.compare_exchange_strong(unset, hooks.root_window_id);
    frame_period_of(app) = frame_period_for(hooks.monitor_period);
    if (hooks.set_frame_period) hooks.set_frame_period(frame_period_of(app));
    // The golden run steps at the display's pace.
    if (root_driver_of(app)->golden && frame_period_of(app).count() != 0)
        root_driver_of(app)->golden->frame_period = frame_period_of(app);

    // 28. The root window, first of `windows`.
    DashboardWindow root;
    root.refresh_period = hooks.monitor_period;
    root.window_id = hooks.root_window_id;
    root.deck = std::move(main_deck.deck);
    windows_of(app).push_back(std::move(root));

    // The root viewer lives in the root window's state, beside its deck; the host's first turns
    // sync that window.
    if (hooks.house_root_viewer) hooks.house_root_viewer(app);
    if (hooks.first_persist_turns) hooks.first_persist_turns(app);

    // 29-30. The workspace look from the host's record (the default look without a host).
    restore_workspace_look(app, "damage");

    // 31. Satellite windows for the panes that exist.
    const bool browser_named = driver_switches_of(app).browser_layer || hooks.golden_browser_row;
    const bool browser_in_scene = browser_named || hooks.golden_browser_layer;
    if (browser_named)
        say(fmt::format("[app] {} — the browser stays the in-scene layer",
                        hooks.golden_browser_row ? "DASH_GOLDEN=browser-row" : "DASH_BROWSER_LAYER=1"));
    // The browser is the root viewer's layer, which the client builds over these fonts and this
    // renderer; its window is asked for first, so it is always request number one.
    std::array<bool, kSatelliteCount> panes{};
    panes[0] = fonts && render;
    for (std::size_t slot = 1; slot < kSatelliteCount; ++slot) panes[slot] = tool_panes_of(app)[slot] != nullptr;
    for (SatelliteKind kind : satellite_plan(panes, browser_in_scene)) create_window(app, satellite_spec(kind), hooks.scale);
    say(fmt::format("[access] the team feed is the {} arm (Settings -> Teams & people… opens the window)",
                    arm_word(slot_arms_of(app)[static_cast<std::size_t>(SlotKind::kTeam)])));

    // 32-33.
    say("[app] init complete — entering event loop");
    VELMAR_ASSERT(root_driver_of(app).has_value(), "just built");
    RootRunnerSeed seed;
    seed.fixed_step_ms = driver_switches_of(app).phase_ms;
    // A golden run put the process clock on its frame grid before anything read it.
    seed.wall_clock = !dashboard::clock_is_fixed();
    seed.wait_mode = root_driver_of(app)->golden ? 2 : 0;
    seed.render = render;
    seed.width = hooks.width;
    seed.height = hooks.height;
    seed.scale = hooks.scale;
    seed.monitor_period = hooks.monitor_period;
    return seed;
}

}  // namespace velmar::velmar_client
