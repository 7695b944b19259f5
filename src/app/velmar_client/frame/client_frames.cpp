#include "app/velmar_client/frame/client_frames.hpp"

#include <algorithm>

#include <array>
#include <cmath>
#include <memory>
#include <string_view>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/init/environment.hpp"
#include "platform/event_loop.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/cards/client_input.hpp"
#include "app/velmar_client/cards/window_card_host.hpp"
#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/window_sheet.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/frame/loop_observer.hpp"
#include "app/velmar_client/frame/render_notices.hpp"
#include "app/velmar_client/golden/golden_driver.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "app/velmar_client/persist/browser_window.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/viewer/avatar_photos.hpp"
#include "app/velmar_client/viewer/drive.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/stage_render.hpp"
#include "app/velmar_client/windows/deck_update.hpp"
#include "app/velmar_client/windows/frame_window.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "dashboard/dashboard_gfx/exec/executor.hpp"
#include "agents/velmar_agent/service.hpp"
#include "base/log.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_gfx/exec/event_ledger.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "shell/ui_shell_gfx/perf_hud.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;
using WindowId = ui_shell_gfx::WindowId;
using Instant = ui_shell_gfx::Instant;

namespace {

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
    // An unfocused prompt shows no caret, so there is nothing to blink.
    if (!prompt || !prompt->input() || !prompt->focused()) return std::nullopt;
    const ui_edit::Editor& editor = prompt->input()->editor();
    std::uint64_t length = 0;
    for (const std::string& line : editor.lines()) length += line.size();
    const ui_edit::Cursor cursor = editor.cursor();
    return 1 + cursor.line * 1'000'003u + cursor.index * 8'191u + length * 131u;
}

// The stages of every dashboard window, the root's first.
std::vector<dashboard_view::Stage*> dashboard_stages(App& app) {
    std::vector<dashboard_view::Stage*> stages;
    for (DashboardWindow& window : windows_of(app))
        if (auto* viewer = dynamic_cast<RootViewer*>(window.viewer.get())) stages.push_back(&viewer->stage());
    return stages;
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

ClientFrames::ClientFrames(App& app, CardHosting& cards, ClientInput& input, std::function<FramePieces()> pieces,
                           std::function<GoldenPieces()> golden_pieces)
    : app_(app), cards_(cards), input_(input), pieces_(std::move(pieces)), golden_pieces_(std::move(golden_pieces)) {}

ClientFrames::~ClientFrames() = default;

std::vector<std::pair<WindowId, std::string>> ClientFrames::tick(Instant now, bool animation_requested) {
    next_wake_.reset();
    const FramePieces p = pieces_();
    if (!p.loop) return {};
    // The gallery's step: the sample dialog's answer and the drawer's requests go nowhere.
    if (p.input) p.input->pump(app_, CardHosting::root(app_) && CardHosting::root(app_)->has_own_room());
    // What the Studio shows while the deck holds it still, for the runs that read the "[ui]" lines.
    studio_shown_.log(app_);
    if (p.drive) {
        const std::optional<std::uint64_t> browser = input_.browser_window();
        p.drive->log_shown(browser && input_.dialog_window() == *browser ? "browser" : "main");
        p.drive->note_browser_preview();
    }
    note_main_prompt(app_, p.drive && p.drive->dialog_prompt().is_open() && !windows_of(app_).empty() &&
                               input_.dialog_window() == windows_of(app_).front().window_id);
    // The windows follow their hosts before anything is timed: the browser between its window and
    // the scene, the satellites shown or hidden, the inspector's size and the hub's asks of it,
    // then the asset editor's asks.
    if (p.browser) step_browser_window(app_, *p.browser, p.input && p.input->gallery().on());
    step_satellite_windows(app_);
    if (p.drive) {
        const bool over_browser = input_.browser_window() && input_.dialog_window() == *input_.browser_window();
        const float shown = over_browser && p.drive->dialog_visible() ? p.drive->dialog_prompt().window.progress : 0.0f;
        if (shown != browser_dialog_shown_ && satellites_of(app_)[kBrowserSlot]) satellites_of(app_)[kBrowserSlot]->redraw.emplace_back("dialog");
        browser_dialog_shown_ = shown;
    }
    drain_asset_editor_asks(app_);
    if (cards_.windows()) cards_.windows()->prune(app_);
    // The golden step samples the scene with the render thread's latest reports of the root window in it.
    if (p.golden && p.root) {
        const bool due = !p.golden->run().next_wake || now >= *p.golden->run().next_wake;
        if (due && !p.golden->run().written && p.viewer)
            if (const std::optional<float> drawn = absorb_held_notices(p.root->id(), *p.viewer)) root_drawn_ms_ = drawn;
        p.golden->tick(now, golden_pieces_());
        // The run is over and the loop ends with this wake: nothing more is stepped or scheduled.
        if (p.golden->run().written) {
            std::vector<std::pair<WindowId, std::string>> redraws;
            for (auto& [window, reason] : take_redraw_requests(app_)) redraws.emplace_back(static_cast<WindowId>(window), std::move(reason));
            return redraws;
        }
    }
    std::vector<std::pair<WindowId, std::string>> redraws;
    const bool golden = p.golden && p.root && p.golden->run().phase.kind != GoldenPhase::Kind::kDone;
    // The frame loop's tick: the fold and the pump, then the timers; it hands over what every
    // window asked for up to here.
    for (auto& [window, reason] : p.loop->tick(now, animation_requested, golden))
        redraws.emplace_back(static_cast<WindowId>(window), std::move(reason));
    if (p.drive) {
        // A preview recorded since the last tick shows in the browser's own window when it draws again.
        const bool pending = p.drive->preview_pending();
        if (preview_pending_ && !pending && satellites_of(app_)[0]) satellites_of(app_)[0]->redraw.emplace_back("damage");
        preview_pending_ = pending;
    }
    next_wake_ = p.loop->next_wake();
    if (p.golden && p.root) {
        // Until the picture is written the run wakes once a frame period.
        if (p.golden->run().next_wake && (!next_wake_ || *p.golden->run().next_wake < *next_wake_)) next_wake_ = p.golden->run().next_wake;
        if (!windows_of(app_).empty() &&
            (p.golden->capture() || p.golden->run().phase.kind == GoldenPhase::Kind::kRunning ||
             p.golden->run().phase.kind == GoldenPhase::Kind::kHolding))
            windows_of(app_).front().redraw.emplace_back("deadline");
        // "browser-win" takes its picture from the browser's own window.
        if (p.golden->capture() && p.golden->run().scene == GoldenScene::kBrowserWin && satellites_of(app_)[0])
            satellites_of(app_)[0]->redraw.emplace_back("deadline");
        if (p.golden->capture() && p.golden->window() != 0) ask_window_redraw(p.golden->window(), "deadline", redraws);
    }
    // What the steps after the loop's tick asked for: the dashboard windows', then the tool windows'.
    for (auto& [window, reason] : take_redraw_requests(app_)) redraws.emplace_back(static_cast<WindowId>(window), std::move(reason));
    return redraws;
}

void ClientFrames::ask_window_redraw(std::uint64_t window, const char* reason, std::vector<std::pair<WindowId, std::string>>& redraws) {
    for (DashboardWindow& state : windows_of(app_))
        if (state.window_id == window) return state.redraw.emplace_back(reason), void();
    for (auto& slot : satellites_of(app_))
        if (slot && slot->window_id == window) return slot->redraw.emplace_back(reason), void();
    redraws.emplace_back(static_cast<WindowId>(window), reason);
}

void ClientFrames::install_caret_hosts() {
    AppFrame* loop = pieces_().loop;
    if (!loop) return;
    // The browser's search and the root prompts step their caret with the frames they draw; at
    // rest no frame comes, so the frame loop blinks them on its clock for their first 6 s.
    CaretHost browser;
    browser.owner = [this]() -> std::optional<std::uint64_t> {
        RootBrowser* shown = pieces_().browser;
        if (!shown || !shown->is_open() || !shown->browser().search_focused()) return std::nullopt;
        const bool windowed_shown = satellites_of(app_)[0] && satellites_of(app_)[0]->shown;
        if (!shown->in_scene() && !windowed_shown) return std::nullopt;
        return shown->browser().caret_owner();
    };
    browser.show = [this](bool visible) {
        RootBrowser* shown = pieces_().browser;
        if (!shown) return;
        shown->browser().show_caret(visible);
        // The browser's own window is redrawn by the frame loop; in the scene it is the root's.
        if (shown->in_scene() && !windows_of(app_).empty()) windows_of(app_).front().redraw.emplace_back("deadline");
    };
    loop->set_caret_host(CaretField::kBrowser, std::move(browser));

    // The persistence question is painted over the root prompt, so its field is the one typed into.
    const auto held_prompt = [this]() -> ui_frames::Prompt* {
        const FramePieces p = pieces_();
        if (p.drive && p.drive->dialog_prompt().is_open()) return &p.drive->dialog_prompt();
        if (p.input && p.input->prompt().open()) return &p.input->prompt().prompt();
        return nullptr;
    };
    CaretHost prompt;
    prompt.owner = [held_prompt] { return prompt_caret_owner(held_prompt()); };
    prompt.show = [held_prompt](bool visible) {
        if (ui_frames::Prompt* held = held_prompt()) held->show_caret(visible);
    };
    loop->set_caret_host(CaretField::kPrompt, std::move(prompt));
    // The main window is drawn on the pulse while its stage's layers move on their own (the
    // browser sheet shown in the scene, the prompt open, the overlay fading) or the persistence
    // question is up.
    loop->set_root_pulse([this, held_prompt] {
        RootViewer* viewer = pieces_().viewer;
        return (viewer && viewer->stage().layers_animating()) || held_prompt() != nullptr;
    });
}

shell::FrameAnswer ClientFrames::frame(WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) {
    const FramePieces p = pieces_();
    shell::FrameAnswer answer;
    // The notices that come back while this frame is built are its own (the frame tail clears it).
    framing_ = window;
    if (width == 0 || height == 0 || !p.renderer) return answer;
    const Instant started = std::chrono::steady_clock::now();
    const bool root = p.root && window == p.root->id();
    if (!root) {
        const auto found = viewer_for_window(app_, window);
        if (found && found->role != WindowRole::kDashboard) return tool_frame(p, window, width, height, scale, dt);
        if (found && found->index > 0)
            if (auto* viewer = dynamic_cast<RootViewer*>(windows_of(app_)[found->index].viewer.get()))
                return dashboard_frame(p, window, *viewer, width, height, scale, dt);
    }
    if (!root || !p.viewer) {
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
    if (p.golden) {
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
        // The layers over the stage step first, so the viewer's advance answers for them too.
        dashboard_view::LayerLive layers;
        // A browser in a window of its own is stepped by that window's frames.
        if (p.browser && !p.browser->windowed()) layers.browser = p.browser->advance(step_dt);
        if (p.drive) layers.prompt = p.drive->advance(step_dt);
        if (p.input && p.input->advance(step_dt)) layers.prompt = true;
        if (DvHost* cards = CardHosting::root(app_)) {
            if (const LookCell* look = app_look(app_)) cards->share_room().set_look(look->changes);
            // The pop-over stands where the viewer painted it last.
            cards->place_settings(p.viewer->settings_area());
            // The root window drives its card host's rooms through the host's view of them.
            layers.modal = windows_of(app_).front().hosted->animate(step_dt);
        }
        return p.viewer->advance(step_dt, s, static_cast<float>(width) / s, static_cast<float>(height) / s, layers);
    };
    deck_services.target_size = [&p](std::uint64_t id) {
        const dashboard_gfx::PixelSize size = p.renderer->target_size(static_cast<WindowId>(id));
        return std::pair<std::uint32_t, std::uint32_t>{size.width, size.height};
    };
    deck_services.first_anim = [this, &p](std::chrono::steady_clock::time_point now) {
        return p.observer ? p.observer->take_first_anim(now) : std::nullopt;
    };
    deck_services.pending_work = [this, &p, window] {
        const Deck* deck = p.viewer->deck();
        const std::uint64_t frame_work = p.viewer->busy() || p.renderer->work_pending(window) ? 1 : 0;
        std::uint64_t held = frame_work + (deck ? deck->held_work() : 0);
        // The rest walks every tab of every dashboard window: only the HUD shows it.
        if (!root_driver_of(app_) || !root_driver_of(app_)->hud) return held;
        for (const DashboardWindow& shown : windows_of(app_))
            if (shown.viewer) held += shown.viewer->panels_held_work();
        if (live_services_of(app_) && live_services_of(app_)->agent) {
            const auto [rest, socket] = live_services_of(app_)->agent->in_flight_counts();
            held += rest + socket;
        }
        if (const auto* event = dynamic_cast<const InspectorWindow*>(satellite_content(app_, kEventSlot)))
            held += event->queued_results();
        return held;
    };
    // Batches the pools had to retire on the caller's thread since the last root frame.
    if (root_driver_of(app_) && root_driver_of(app_)->hud)
        for (const std::shared_ptr<ui_shell::WorkerPool>& pool : {worker_pool_of(app_), ctl_pool_of(app_)})
            if (pool) ui_shell::report_retire_fallback(*pool);
    if (const std::optional<float> drawn = absorb_held_notices(window, *p.viewer)) root_drawn_ms_ = drawn;
    bool moving = false;
    std::optional<dashboard_gfx::PublishedFrame> built;
    FrameOutcome deck_outcome;
    deck_update(deck_outcome, app_, 0, dt, deck_services, [&](DeckUpdate& deck_step) {
        moving = deck_step.viewer_changed;
        if (p.golden) p.golden->frame_step(golden_pieces_());
        const bool capture = p.golden && p.golden->capture() && !p.golden->elsewhere();
        if (capture) p.renderer->request_readback(window);
        if (p.drive) {
            // A filed persistence request (home, visit, save, ...) is taken by the next pump: ask for it
            // now rather than leave it to whatever wakes the pump next.
            if ((p.drive->wants_pump() || pending_persist_request_of(app_)) && waker_of(app_))
                waker_of(app_).post(static_cast<std::uint32_t>(shell::UserWake::kPump));
        }
        // The stage paints its modal layers this frame: the rooms in its overlay (a data view's
        // configure sheet, a docked data view's actions menu, the sharing dialog with its picker,
        // then the card menu above them), and the prompt with the persistence dialog over everything.
        const auto chain = [](OverlayRecorder under, OverlayRecorder over) -> OverlayRecorder {
            if (!under) return over;
            return [under = std::move(under), over = std::move(over)](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
                under(sink, host);
                over(sink, host);
            };
        };
        OverlayRecorder prompt = p.input ? p.input->overlay() : OverlayRecorder{};
        OverlayRecorder rooms, menu;
        if (DvTab* configured = window_sheet_tab(p.viewer->stage().panels()))
            rooms = [&p, configured](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
                configured->paint_sheet(sink, host, *p.fonts);
            };
        // A docked data view's actions menu, over the tab's neighbours.
        if (DvTab* menu_owner = window_menu_tab(p.viewer->stage()))
            rooms = chain(std::move(rooms), [menu_owner](ui_paint::PainterSink& sink, const ui_paint::Rect&) {
                menu_owner->paint_menu(sink);
            });
        if (CardHosting::root(app_)) {
            ViewerHost& host = *windows_of(app_).front().hosted;
            if (host.animating()) {
                // Laid out here, once a frame, over the window in logical pixels; painted as placed,
                // the popups and the menu in the overlay's upper list.
                host.layout({0.0f, 0.0f, static_cast<float>(width) / s, static_cast<float>(height) / s},
                            p.viewer->stage().chrome().palette(), s, *p.fonts);
                rooms = chain(std::move(rooms), [&host, &p](ui_paint::PainterSink& sink, const ui_paint::Rect& area) {
                    host.paint(sink, p.viewer->stage().chrome().palette(), *p.fonts, area);
                });
                menu = [&host, &p](ui_paint::PainterSink& sink, const ui_paint::Rect& area) {
                    host.paint_overlays(sink, p.viewer->stage().chrome().palette(), *p.fonts, area);
                };
            }
        }
        if (p.drive && p.drive->dialog_visible() && input_.dialog_window() == windows_of(app_).front().window_id)
            prompt = chain(std::move(prompt), [&p, s](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
                p.drive->paint_dialog(sink, host, s);
            });
        p.viewer->set_overlay_rooms(std::move(rooms), std::move(menu));
        if (p.input) p.input->set_prompt_painting(std::move(prompt));
        p.viewer->stage().frame_stats().add_render_figures(p.renderer->take_figures());
        if (driver_switches_of(app_).hud && !windows_of(app_).empty()) p.viewer->set_hud_text(hud_text(root_hud_facts(p)));
        // Drawn on the frame thread, a scene that moves by time is drawn only when it is published.
        const bool inline_owed = deck_step.owed && !root_driver_for(app_, "frame").threaded;
        const std::uint64_t repeats_before = p.viewer->repeats();
        built = p.viewer->build_frame(static_cast<std::uint64_t>(window), width, height, s,
                                      capture || p.renderer->work_pending(window) || inline_owed ||
                                          p.viewer->draws_directly(),
                                      deck_step.busy || deck_step.owed);
        // The painters hold this frame's pieces: none outlives it.
        p.viewer->set_overlay_rooms({}, {});
        if (p.input) p.input->set_prompt_painting({});
        repeats_ += p.viewer->repeats() - repeats_before;
        // The deck's request travels ahead of the frame it is to be taken of.
        if (p.viewer->take_snapshot_ask()) p.renderer->request_deck_snapshot();
        if (pass_avatar_photos(p, window)) moving = true;
        // And the people's photos the Hub page painted (authors, members, header chips), and those of
        // the Share room's rows.
        if (deliver_hub_photos(p)) moving = true;
        if (ShareRoom* share = share_room_of(app_);
            share && hand_asked_photos(p, share->take_photo_asks(),
                                       [share](std::uint64_t hash, std::uint32_t pixels) { share->photo_delivered(hash, pixels); }))
            moving = true;
        moving = moving || p.viewer->busy() || p.renderer->work_pending(window);
        if (built && built->scene) deck_step.pending_items = built->scene->stats.allocations;
        return built.has_value();
    });
    moving = moving || deck_outcome.owed;
    records_[window] = FrameRecord{started, built.has_value(), false, std::nullopt};
    if (built) {
        hand_to_renderer(answer, std::move(*built), serial_);
        note_root_frame();
    }
    sync_root_cursor(app_, *p.viewer, p.input);
    answer.animating = moving;
    root_owed_ = moving;
    answer.time_ms = dashboard_gfx::gfx_clock_now_ms();
    last_prepare_ms_ = ms_between(started, std::chrono::steady_clock::now());
    return answer;
}

void ClientFrames::deck_frame(std::uint64_t value) {
    Deck* deck = root_deck(app_);
    if (!deck) return;
    const dashboard_gfx::PixelSize size = dashboard_gfx::deck_snapshot_size(value);
    deck->snapshot_reported(size.width, size.height);
}

std::optional<float> ClientFrames::absorb_held_notices(WindowId window, RootViewer& viewer) {
    // The render thread's reports, paint records and deck frames reach the viewer and the deck
    // before they step; the records in the order they were painted.
    SplitNotices split = split_window_notices(std::move(held_notices_), window);
    held_notices_ = std::move(split.others);
    for (const shell::RenderNotice& notice : split.addressed)
        if (notice.tag == static_cast<std::uint8_t>(NoticeTag::kPaintRecords)) viewer.layout_for(notice.records.get(), notice.busy);
    MergedNotices merged = merge_window_notices(std::move(split.addressed), window);
    if (!merged.ledger) return std::nullopt;
    viewer.absorb_ledger(*merged.ledger);
    return merged.ledger->frame_ms;
}

HudFacts ClientFrames::root_hud_facts(const FramePieces& p) {
    HudFacts facts;
    const DeckFrameState& frame = windows_of(app_).front().state.frame;
    facts.fps = frame.fps;
    facts.ms_per_frame = frame.ms_per_frame;
    if (const Deck* deck = p.viewer->deck()) {
        facts.switching = deck->switching();
        const std::uint64_t section = deck->pending().value_or(deck->current());
        if (section > 0) facts.card = static_cast<std::size_t>(section);
        facts.motion = deck->slide_fade() ? "slide-fade" : "push";
    }
    facts.section_name = p.viewer->shown().section;
    const dashboard_view::Stage& stage = p.viewer->stage();
    facts.one_dashboard_open = stage.is_docked() && stage.viewer().selected.has_value();
    facts.panels = p.viewer->panel_count();
    facts.popped_out = windows_of(app_).size() - 1;
    facts.vsync = !p.input || p.input->keys().vsync;
    if (adapter_line_.empty()) adapter_line_ = p.renderer->adapter_name();
    facts.adapter_line = adapter_line_;
    return facts;
}

bool ClientFrames::deliver_hub_photos(const FramePieces& p) {
    Deck* deck = root_deck(app_);
    if (!deck || !avatars_of(app_) || !users_of(app_)) return false;
    std::size_t delivered = 0;
    // Pages are numbered from 1; 0 is the dashboards.
    for (std::uint64_t index = 1; index <= deck->page_count(); ++index)
        if (auto* hub = dynamic_cast<HubHost*>(&deck->page(index)))
            delivered += deliver_page_photos(hub->take_photo_asks(), *avatars_of(app_), *users_of(app_),
                                             [this, &p](std::uint64_t id, std::shared_ptr<const dashboard_gfx::ImageBlob> image) {
                                                 p.renderer->add_image(id, std::move(image));
                                             },
                                             photos_handed_);
    return delivered > 0;
}

bool ClientFrames::hand_asked_photos(const FramePieces& p, const std::vector<access_pane::PhotoShelf::Ask>& asks,
                                     const std::function<void(std::uint64_t, std::uint32_t)>& delivered) {
    if (asks.empty() || !avatars_of(app_) || !users_of(app_) || !p.renderer) return false;
    const ImagePost post = [&p](std::uint64_t id, std::shared_ptr<const dashboard_gfx::ImageBlob> image) {
        p.renderer->add_image(id, std::move(image));
    };
    bool any = false;
    for (const auto& [hash, pixels] : asks) {
        auto& tile_asks = users_of(app_)->tile_asks;
        if (std::ranges::find(tile_asks, std::pair{hash, pixels}) == tile_asks.end()) tile_asks.emplace_back(hash, pixels);
        if (hand_photo(hash, pixels, *avatars_of(app_), *users_of(app_), post, photos_handed_)) {
            delivered(hash, pixels);
            any = true;
        }
    }
    return any;
}

void ClientFrames::deliver_teams_photos(const FramePieces& p, WindowId window) {
    auto& record = satellites_of(app_)[kTeamsWindowSlot];
    auto* teams = dynamic_cast<TeamsWindow*>(satellite_content(app_, kTeamsWindowSlot));
    if (!record || !teams || record->window_id != static_cast<std::uint64_t>(window)) return;
    if (hand_asked_photos(p, teams->take_photo_asks(),
                          [teams](std::uint64_t hash, std::uint32_t pixels) { teams->photo_delivered(hash, pixels); }))
        record->redraw.emplace_back("photos");
}

shell::FrameAnswer ClientFrames::dashboard_frame(const FramePieces& p, WindowId window, RootViewer& viewer, std::uint32_t width,
                                                  std::uint32_t height, float scale, float dt) {
    shell::FrameAnswer answer;
    const float s = scale > 0.0f ? scale : 1.0f;
    const auto found = viewer_for_window(app_, window);
    const Instant started = std::chrono::steady_clock::now();
    absorb_held_notices(window, viewer);
    DeckUpdateServices deck_services;
    deck_services.clock_ms = [] { return dashboard::clock_now_ms(); };
    deck_services.target_size = [&p](std::uint64_t id) {
        const dashboard_gfx::PixelSize size = p.renderer->target_size(static_cast<WindowId>(id));
        return std::pair<std::uint32_t, std::uint32_t>{size.width, size.height};
    };
    WindowCardHost* cards = cards_.windows() && found && found->role == WindowRole::kDashboard && found->index > 0
                                ? &cards_.windows()->at(app_, found->index)
                                : nullptr;
    deck_services.step = [&](float step_dt) {
        // The window's rooms step first, so the viewer's advance answers for them too.
        const dashboard_view::LayerLive layers{.prompt = cards && cards->advance(step_dt)};
        return viewer.advance(step_dt, s, static_cast<float>(width) / s, static_cast<float>(height) / s, layers);
    };
    bool moving = false;
    std::optional<dashboard_gfx::PublishedFrame> built;
    FrameOutcome deck_outcome;
    deck_update(deck_outcome, app_, found->index, dt, deck_services, [&](DeckUpdate& deck_step) {
        moving = deck_step.viewer_changed;
        const bool capture = p.golden && p.golden->capture() && p.golden->window() != 0 && window == p.golden->window();
        if (capture) p.renderer->request_readback(window);
        // The open room and the prompt are painted into the stage's layers.
        if (cards) cards->hand_layers(app_, found->index, s);
        const bool inline_owed = deck_step.owed && !root_driver_for(app_, "frame").threaded;
        const std::uint64_t repeats_before = viewer.repeats();
        built = viewer.build_frame(static_cast<std::uint64_t>(window), width, height, s,
                                   capture || p.renderer->work_pending(window) || inline_owed ||
                                       viewer.draws_directly(),
                                   deck_step.busy || deck_step.owed);
        if (cards) cards->take_layers(app_, found->index);
        repeats_ += viewer.repeats() - repeats_before;
        // This window's own asks are served at its own frame: the root may not draw for a while.
        if (pass_avatar_photos(p, window)) moving = true;
        moving = moving || viewer.busy() || p.renderer->work_pending(window);
        return built.has_value();
    });
    moving = moving || deck_outcome.owed;
    records_[window] = FrameRecord{started, built.has_value(), false, std::nullopt};
    if (built) hand_to_renderer(answer, std::move(*built), serial_);
    if (found && found->role == WindowRole::kDashboard)
        if (const auto shape = viewer.take_cursor_change(); shape && windows_of(app_)[found->index].window)
            windows_of(app_)[found->index].window->set_cursor(*shape);
    answer.animating = moving;
    answer.time_ms = dashboard_gfx::gfx_clock_now_ms();
    return answer;
}

bool ClientFrames::pass_avatar_photos(const FramePieces& p, WindowId window) {
    const std::vector<dashboard_view::Stage*> stages = dashboard_stages(app_);
    const bool evicted = p.viewer && evict_avatar_photos(stages, *users_of(app_), p.viewer->people_seen()) > 0;
    const bool delivered =
        deliver_avatar_photos(stages, *avatars_of(app_), *users_of(app_),
                              [&p](std::uint64_t id, std::shared_ptr<const dashboard_gfx::ImageBlob> image) {
                                  p.renderer->add_image(id, std::move(image));
                              }) > 0;
    if (!evicted && !delivered) return false;
    // The other dashboard windows draw their changed avatar at their own next frame.
    for (DashboardWindow& other : windows_of(app_))
        if (other.window_id != static_cast<std::uint64_t>(window)) other.redraw.emplace_back("damage");
    if (delivered && p.loop) p.loop->log_live_states();
    return true;
}

shell::FrameAnswer ClientFrames::tool_frame(const FramePieces& p, WindowId window, std::uint32_t width, std::uint32_t height, float scale,
                                          float dt) {
    shell::FrameAnswer answer;
    FrameServices services;
    services.tool.clock_ms = [] { return dashboard::clock_now_ms(); };
    services.tool.target_size = [&p](std::uint64_t id) {
        const dashboard_gfx::PixelSize size = p.renderer->target_size(static_cast<WindowId>(id));
        return std::pair<std::uint32_t, std::uint32_t>{size.width, size.height};
    };
    const ClearColour stage = background_clear();
    services.tool.background = {static_cast<float>(stage.red), static_cast<float>(stage.green),
                                static_cast<float>(stage.blue)};
    if (p.viewer) {
        // The look's stage colour decides whether the tool windows are dark too.
        const std::array<float, 4> clear = p.viewer->stage().clear_colour();
        services.tool.background = {clear[0], clear[1], clear[2]};
    }
    if (p.browser && p.viewer)
        // The browser's own window: the browser fills it, and its frames step the browser's motion
        // (the main window's frames leave a browser with a window of its own alone).
        services.tool.browser = [this, &p, window, dt](float logical_width, float logical_height, float s, bool& animating)
            -> std::shared_ptr<const dashboard_gfx::SheetContent> {
            SatelliteFrame& list = p.browser->window_list();
            if (p.golden && p.golden->capture() && p.golden->browser_window()) {
                p.renderer->request_readback(window);
                list.forget();  // an unchanged sheet goes again, so there is a frame to read back
            }
            OverlayRecorder question;
            if (p.drive && p.drive->dialog_visible() && input_.dialog_window() == static_cast<std::uint64_t>(window))
                question = [&p, s](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
                    p.drive->paint_dialog(sink, host, s);
                };
            const bool moved = p.browser->windowed() && p.browser->advance(dt);
            animating = moved || p.browser->browser().animating();
            const ui_paint::Rect host{0.0f, 0.0f, logical_width, logical_height};
            if (!p.viewer->paint_browser_window(*p.browser, *p.fonts, host, s, list, question)) return nullptr;
            return list.held();
        };
    FrameOutcome outcome = frame_window(app_, static_cast<std::uint64_t>(window), dt, services);
    if (!is_browser_window(app_, static_cast<std::uint64_t>(window))) {
        deliver_teams_photos(p, window);
        // A golden picture of a tool window: an unchanged sheet goes again, so there is a frame to read back.
        if (p.golden && p.golden->capture() && p.golden->window() != 0 && window == p.golden->window()) {
            p.renderer->request_readback(window);
            for (std::size_t slot = 1; slot < satellites_of(app_).size() && !outcome.sheet; ++slot)
                if (satellites_of(app_)[slot] && satellites_of(app_)[slot]->window_id == static_cast<std::uint64_t>(window))
                    if (const SatelliteContent* content = satellite_content(app_, slot))
                        outcome.sheet = content->frame_cache().held();
        }
    }
    answer.animating = outcome.owed;
    const std::optional<WindowRef> found = viewer_for_window(app_, static_cast<std::uint64_t>(window));
    SatelliteSlot* record = nullptr;
    if (found && found->role != WindowRole::kDashboard)
        if (auto& held = satellites_of(app_)[tool_slot(found->role)]) record = &*held;
    if (record) {
        // The render thread's reports for this window since its last frame join its ledger.
        MergedNotices merged = merge_window_notices(std::move(held_notices_), window);
        held_notices_ = std::move(merged.others);
        if (merged.ledger) record->frame.rendered.add(*merged.ledger);
        if (record->shown && !outcome.sheet) {
            record->frame.unchanged = true;
            if (hud_of(app_)) hud_of(app_)->count_unchanged();
        }
        record->frame.submitted = outcome.sheet != nullptr;
    }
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

shell::NoticeAnswer ClientFrames::on_render_notice(WindowId window, const shell::RenderNotice& notice) {
    const FramePieces p = pieces_();
    shell::NoticeAnswer answer;
    const bool root = p.root && window == p.root->id();
    answer.serial = notice.serial;
    answer.time_ms = notice.presented_ms;
    answer.visible = notice.visible;
    const bool backlog = p.renderer && p.renderer->work_pending(window);

    // The root window is the App's first dashboard window even before the shell handed it over.
    const std::optional<WindowRef> found =
        root ? std::optional<WindowRef>{WindowRef{}} : viewer_for_window(app_, static_cast<std::uint64_t>(window));
    NoticeSituation situation;
    situation.initialised = root_driver_of(app_).has_value();
    situation.threaded = situation.initialised && root_driver_of(app_)->threaded;
    situation.current = framing_ == window;
    std::size_t slot = 0;
    if (found && found->role == WindowRole::kDashboard && found->index < windows_of(app_).size()) {
        situation.window = NoticeWindow::kDashboard;
        const auto record = records_.find(window);
        situation.record_open = record != records_.end();
        situation.report_seen = situation.record_open && record->second.report_failures.has_value();
        if (const auto* viewer = dynamic_cast<const RootViewer*>(windows_of(app_)[found->index].viewer.get()))
            situation.viewer_direct = viewer->draws_directly();
        situation.viewer_backlog = backlog;
    } else if (found && found->role != WindowRole::kDashboard) {
        slot = tool_slot(found->role);
        if (const auto& record = satellites_of(app_)[slot]) {
            situation.window = NoticeWindow::kSatellite;
            situation.shown = record->shown;
        }
    }
    const NoticeEffects effects = route_render_notice(notice, situation);
    for (std::string_view mark : effects.marks) ui_shell::perf_mark(mark, 1);
    if (situation.window == NoticeWindow::kDashboard) apply_dashboard_notice(effects, notice, window, found->index);
    if (situation.window == NoticeWindow::kSatellite) apply_satellite_notice(effects, notice, slot);
    if (effects.hold) held_notices_.push_back(notice);
    if (effects.hud_sample && hud_of(app_) && notice.tag == static_cast<std::uint8_t>(NoticeTag::kTimedReport))
        hud_of(app_)->sample_frame_time(notice.frame_ms);
    if (effects.reply.needs_frame == 1) answer.animating = true;
    answer.wake_mode = effects.reply.redraw_hint;
    const bool presented = effects.reply.presented == 1;
    // A dashboard window's first picture on screen lifts its veil, over the frames that follow.
    if (presented && situation.window == NoticeWindow::kDashboard && found->index < windows_of(app_).size())
        if (auto* viewer = dynamic_cast<RootViewer*>(windows_of(app_)[found->index].viewer.get());
            viewer && viewer->stage().window_shown())
            answer.animating = true;
    if (!root) {
        answer.present = presented ? shell::PresentState::kPresented : shell::PresentState::kNone;
        if (p.golden && p.golden->capture() && p.golden->browser_window() && notice.presented &&
            is_browser_window(app_, static_cast<std::uint64_t>(window)))
            p.golden->readback(window, golden_pieces_());
        if (p.golden && p.golden->capture() && p.golden->window() != 0 && window == p.golden->window() && notice.presented)
            p.golden->readback(window, golden_pieces_());
        return answer;
    }
    const bool first = presented && !first_presented_;
    if (first) {
        first_presented_ = true;
        if (!windows_of(app_).empty())
            if (auto* viewer = dynamic_cast<RootViewer*>(windows_of(app_).front().viewer.get())) viewer->release_cuts();
    }
    answer.present = !presented ? shell::PresentState::kNone : first ? shell::PresentState::kFirstPresent : shell::PresentState::kPresented;
    if (p.golden && p.golden->capture() && !p.golden->elsewhere() && (presented || effects.readback)) p.golden->readback(window, golden_pieces_());
    return answer;
}

void ClientFrames::apply_dashboard_notice(const NoticeEffects& effects, const shell::RenderNotice& notice, WindowId window,
                                          std::size_t index) {
    if (const auto record = records_.find(window); record != records_.end()) apply_to_record(effects, notice, record->second);
    DashboardWindow& shown = windows_of(app_)[index];
    // A report only ever sets the owed flag; the deck update decides it afresh for each frame.
    if (effects.set_owed) shown.state.frame.owed = true;
    if (effects.add_report)
        if (auto* viewer = dynamic_cast<RootViewer*>(shown.viewer.get()))
            if (const std::optional<RenderLedger> ledger = merge_window_notices({notice}, notice.window).ledger)
                viewer->absorb_ledger(*ledger);
    if (effects.deck_frame && index == 0) deck_frame(notice.deck_value);
    if (effects.paint_records)
        if (auto* viewer = dynamic_cast<RootViewer*>(shown.viewer.get())) viewer->layout_for(notice.records.get(), notice.busy);
}

void ClientFrames::apply_satellite_notice(const NoticeEffects& effects, const shell::RenderNotice& notice, std::size_t slot) {
    auto& record = satellites_of(app_)[slot];
    if (!record) return;
    if (effects.paint_records) record->frame.paint_records = notice.records;
    if (effects.mark_presented) record->frame.presented = true;
    if (effects.store_visibility) record->frame.visibility = effects.reply.visibility;
    if (effects.satellite_busy) record->frame.busy = true;
}

void ClientFrames::note_root_frame() {
    constexpr std::string_view kShownLog = "velmar_client::ui";
    ++root_frames_;
    if (!log::enabled(log::Level::kDebug, kShownLog)) return;
    const Instant now = std::chrono::steady_clock::now();
    if (root_frames_logged_ && now - *root_frames_logged_ < std::chrono::milliseconds(250)) return;
    root_frames_logged_ = now;
    log::debug(kShownLog, "[ui] frames drawn={}", root_frames_);
}

void ClientFrames::tail(WindowId window, std::uint8_t mode) {
    framing_.reset();
    const FramePieces p = pieces_();
    const bool root = p.root && window == p.root->id();
    const std::optional<WindowRef> found =
        root ? std::optional<WindowRef>{WindowRef{}} : viewer_for_window(app_, static_cast<std::uint64_t>(window));
    if (!found) {
        records_.erase(window);
        return;
    }
    if (found->role != WindowRole::kDashboard) return satellite_tail(tool_slot(found->role), mode);
    if (found->index < windows_of(app_).size()) dashboard_tail(p, window, found->index, mode);
}

void ClientFrames::dashboard_tail(const FramePieces& p, WindowId window, std::size_t index, std::uint8_t mode) {
    const Instant ended = std::chrono::steady_clock::now();
    auto taken = records_.extract(window);
    if (!root_driver_of(app_)) return;
    DashboardWindow& shown = windows_of(app_)[index];
    auto* viewer = dynamic_cast<RootViewer*>(shown.viewer.get());
    std::optional<float> frame_ms;
    if (taken) {
        const bool backlog = p.renderer && p.renderer->work_pending(window);
        const FrameTailOutcome outcome = settle_frame_tail(taken.mapped(), mode, ended, shown.deck != nullptr, backlog);
        mark_frame_tail(outcome);
        // A picture that never reached the screen is sent again with the next frame.
        if (outcome.discard_picture && viewer) {
            viewer->forget_published();
            if (index == 0) shown.redraw.emplace_back("damage");
        }
        if (hud_of(app_)) {
            if (outcome.hud_frame) hud_of(app_)->frame();
            if (outcome.unsubmitted_frame) hud_of(app_)->count_unsubmitted();
        }
        if (outcome.stamp_tail) shown.state.frame.last_tail = ended;
        frame_ms = outcome.frame_ms;
    }
    // Nothing owed: the next update starts afresh, owing nothing before it.
    if (!shown.state.frame.owed) shown.state.frame.updated = false;
    if (index != 0) return;

    const std::optional<float> drawn_ms = std::exchange(root_drawn_ms_, std::nullopt);
    if (hud_of(app_) && frame_ms) {
        shell::FrameTimingRecord record;
        record.prepare = last_prepare_ms_;
        // The frame's time from its start to this tail, less its preparation: drawing inline,
        // handing over to the render thread otherwise (which reports its own drawing time).
        const float rest = std::max(*frame_ms - last_prepare_ms_, 0.0f);
        if (mode == kPresentedCode) {
            record.raster = drawn_ms.value_or(rest);
        } else {
            record.raster = drawn_ms.value_or(p.renderer ? p.renderer->last_draw_ms() : 0.0f);
            record.publish = rest;
        }
        record.present = 0.0f;  // the inline executor presents inside the draw
        const FrameStatistics& statistics = shown.state.frame.statistics;
        record.interval = statistics.since_update_ms;
        // The clock's step against the wall time since the previous update.
        record.animation = std::pair{statistics.dt_ms, statistics.since_update_ms};
        record.between = frame_between_ms_;
        if (p.root) record.frame_period = 1000.0f * std::max(platform::monitor_frame_period(*p.root), 1.0f / 240.0f);
        if (p.renderer) record.gpu = gpu_times(p.renderer->take_gpu_reading());
        const bool flat = !p.viewer || p.viewer->stage().is_docked();
        hud_of(app_)->end_frame(record, flat, p.viewer ? p.viewer->panel_count() : 0);
    }
    last_frame_end_ = ended;
}

void ClientFrames::satellite_tail(std::size_t slot, std::uint8_t mode) {
    auto& record = satellites_of(app_)[slot];
    if (!root_driver_of(app_) || !record) return;
    ToolFrameState& frame = record->frame;
    const bool submitted = std::exchange(frame.submitted, false);
    const bool presented = std::exchange(frame.presented, false);
    frame.visibility = 2;
    if (mode == kPresentedCode) {
        if (hud_of(app_)) hud_of(app_)->frame();
    } else if (mode < kPresentedCode && submitted && !presented) {
        // Sent but never shown: the next frame sends its picture again rather than "unchanged".
        if (auto* content = dynamic_cast<SatelliteContent*>(satellite_content(app_, slot))) content->forget_picture();
        if (slot == kBrowserSlot)
            if (RootBrowser* browser = pieces_().browser) browser->window_list().forget();
    }
}

}  // namespace velmar::velmar_client
