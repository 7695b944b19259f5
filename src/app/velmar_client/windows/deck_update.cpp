/*
 * Runs one frame of a dashboard window in two halves around a build step that the caller supplies.
 * The first half times the update, sizes the viewer to the window, steps the viewer and, for
 * window 0 only, the deck, and collects in a DeckUpdate what is still owed. Owed content is folded
 * in before the build, so the build sees the final decision unless it changes it itself. The
 * second half writes the statistics row and the outcome. DeckFrameState carries the owed flag, the
 * timestamps and the counters from one frame to the next, so the halves have to run in this order,
 * once each per frame.
 */
#include "app/velmar_client/windows/deck_update.hpp"

#include <algorithm>
#include <cmath>
#include <thread>
#include <tuple>

#include <fmt/core.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "base/panic.hpp"
#include "hub/hub_slot/shell.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kKeyLine =
    "[V] vsync  [T] theme  [M] motion  [Z] deep zoom  [Home] fit  click: select  drag/scroll: camera  flat: "
    "[ctrl+wheel] table zoom  [ctrl+Tab] spotlight  [I] ids  [P] tour  [Esc] back";

// NaN never equals, so a stage holding one is always laid out again.
bool same_stage(const std::array<float, 5>& a, const std::array<float, 5>& b) {
    // A plain inequality test would do the same for numbers; what matters is that a NaN counts as
    // different even from a NaN stored in the same place.
    for (std::size_t at = 0; at < a.size(); ++at)
        if (!(a[at] == b[at])) return false;
    return true;
}

// What the rest of the update needs from a deck step. A window without a deck keeps the defaults,
// so it is neither busy nor covered.
struct DeckStep {
    bool busy = false, animating = false, covered = false, switch_running = false;
};

// Fits the deck beside the viewer's rail, lays its cards out again when the stage has changed,
// advances it and reports its state. The reserved extent goes to the viewer before the stage is
// read back, so a stage that depends on it is compared in the same frame and not one frame late.
DeckStep step_deck(DeckPort& deck, ViewerPort& viewer, float width, float height, float scale, float dt,
                   double clock_ms_now) {
    const float rail = viewer.rail_width();
    // The deck gets at least one unit each way, even when the rail is wider than the window: width
    // 40 with a rail of 56 gives 1, not -16.
    deck.place_in(FrameRect{rail, 0, std::max(width - rail, 1.0f), std::max(height, 1.0f)}, scale);
    float extent = deck.reserved_extent();
    // A NaN or infinite extent counts as nothing reserved; it would otherwise reach the viewer or
    // defeat the half-pixel comparison below.
    extent = std::isfinite(extent) ? std::max(extent, 0.0f) : 0.0f;
    // Sub-pixel jitter of the switch would otherwise lay the stage out every frame.
    if (std::fabs(extent - viewer.reserved_extent()) >= 0.5f) viewer.set_reserved_extent(extent);
    const std::array<float, 5> stage = viewer.stage_frame();
    if (!same_stage(stage, deck.stored_stage())) {
        // Stored before the relayout, so an unchanged stage skips this block in the next frame.
        deck.store_stage(stage);
        deck.relayout_cards();
        deck.set_layout_dirty();
    }
    deck.advance(dt);
    DeckStep step;
    step.animating = deck.is_animating();
    // Read after the advance, so a switch that ends in this step is already seen as ended. A
    // pending switch takes precedence over the current section, and card_busy is asked only when a
    // card stands still on show.
    const auto target = deck.switch_target();
    if (target) {
        step.busy = deck.moving() || deck.layout_dirty();
        step.covered = true;
        // The switch runs for a half-open span: started at 1000 ms with a duration of 300 it still
        // runs at 1299 and is over at 1300. A switch to the same section or with no duration never
        // counts as running.
        step.switch_running = target->from != target->to && target->duration_ms > 0 &&
                              clock_ms_now < target->start_ms + target->duration_ms;
    } else if (deck.current_section() > 0) {
        step.busy = deck.layout_dirty() || deck.moving() || deck.card_busy(deck.current_section());
        step.covered = true;
    } else {
        step.busy = deck.moving();
    }
    viewer.set_covered(step.covered);
    return step;
}

}  // namespace

// Picks one deck line by priority: a switch or a card first, then the single open dashboard, then
// the counts. The timing line goes before it and the key line after it.
std::string hud_text(const HudFacts& facts) {
    std::string deck;
    if (facts.switching || facts.card) {
        const std::string name = facts.section_name.empty() ? "surface" : facts.section_name;
        deck = fmt::format("{} {}| the Dashboard tile: back | [M]/{}+M: switch motion ({}) | {}+T: theme", name,
                           facts.switching ? "(switching) " : "", "Ctrl", facts.motion, "Ctrl");
    } else if (facts.one_dashboard_open) {
        deck = "dashboard OPEN | drag 'new panel' from the rail | arrows: flip neighbour | header buttons: maximize, pop "
               "out, close | [Esc] or the Dashboard tile: back";
    } else {
        deck = fmt::format("{} dashboards ({} popped out) | click: open \u00b7 hover: name + close \u00b7 [+]/ghost pane: new "
                           "\u00b7 [Home]/dbl-click: fit \u00b7 {}+arrows: reorder",
                           facts.panels, facts.popped_out, "Ctrl");
    }
    // The rate is turned into text first and then padded, so it keeps its own number of decimals:
    // 59.5 prints as two spaces and 59.5. A longer number is not cut.
    return fmt::format("{:>6} fps  {:5.2f} ms | {} | vsync {} ({})\n{}", fmt::format("{}", facts.fps), facts.ms_per_frame,
                       deck, facts.vsync ? "ON" : "OFF", facts.adapter_line, kKeyLine);
}

// A sample stays open until 0.25 s have passed, and the shown figures change only when it closes.
// 25 frames over 0.25 s give 100 fps and 10 ms per frame. The closing time starts the next sample,
// so no time is lost between them.
void sample_fps(DeckFrameState& frame, std::chrono::steady_clock::time_point now) {
    ++frame.fps_frames;
    if (!frame.fps_start) frame.fps_start = now;
    const double elapsed = std::chrono::duration<double>(now - *frame.fps_start).count();
    if (elapsed < 0.25) return;
    frame.fps = static_cast<float>(frame.fps_frames / elapsed);
    frame.ms_per_frame = static_cast<float>(elapsed * 1000.0 / frame.fps_frames);
    frame.fps_frames = 0;
    frame.fps_start = now;
}

namespace {

void mark_with(const DeckUpdateServices& services, std::string_view name) {
    if (services.mark) services.mark(name);
    else ui_shell::perf_mark(name, 1);
}

// Zero stands for no earlier time, as in a window's first update.
float ms_since(std::chrono::steady_clock::time_point now, const std::optional<std::chrono::steady_clock::time_point>& then) {
    return then ? std::chrono::duration<float, std::milli>(now - *then).count() : 0.0f;
}

// Content a panel or the shown card still owes keeps the window drawing.
void fold_content_owed(App& app, std::size_t window, DeckUpdate& update, const DeckUpdateServices& services) {
    // The flag makes a second call for the same update do nothing, so the marks are not counted
    // twice.
    if (update.content_folded) return;
    update.content_folded = true;
    ViewerPort& viewer = *windows_of(app)[window].viewer;
    DeckPort* deck = window == 0 ? windows_of(app)[window].deck.get() : nullptr;
    // A covered viewer is not asked: what it owes would not be seen and must not keep the window
    // drawing.
    if (!update.covered && viewer.content_owed()) {
        mark_with(services, "live.viewer.content_owed");
        update.owed = true;
    }
    if (deck && !deck->switch_target() && deck->current_section() > 0 && deck->card_owes_content(deck->current_section())) {
        // The mark is left out when something else already owes the frame; the owed flag is set
        // either way.
        if (!update.owed) mark_with(services, "live.deck.content_owed");
        update.owed = true;
    }
}

// The first half of an update. Needs a valid window index and a viewer in that window. The deck is
// taken for window 0 only, and with it the fps sample, the HUD, the phase loop and the stall.
DeckUpdate begin_deck_update(App& app, std::size_t window, float dt, const DeckUpdateServices& services) {
    RootDriver& driver = root_driver_for(app, "frame");
    DashboardWindow& state = windows_of(app)[window];
    VELMAR_ASSERT(state.viewer, "a dashboard window has its viewer");
    ViewerPort& viewer = *state.viewer;
    DeckFrameState& frame = state.state.frame;
    DeckPort* deck = window == 0 ? state.deck.get() : nullptr;
    const auto clock_ms = [&] { return services.clock_ms ? services.clock_ms() : 0.0; };

    DeckUpdate update;
    update.measured_from = std::chrono::steady_clock::now();
    update.now = services.now ? services.now() : update.measured_from;
    // Read before frame.updated is set below, so the first update of a window never reports an
    // earlier debt.
    update.owed_before = frame.owed && frame.updated;
    frame.updated = true;
    update.since_update_ms = ms_since(update.now, frame.last_update);
    update.since_built_ms = ms_since(update.now, frame.last_built);
    // Moved only after the elapsed time above is taken from it. last_built is left alone here,
    // because only a frame that was sent moves it.
    frame.last_update = update.now;
    if (deck) sample_fps(frame, update.now);
    if (deck && services.first_anim) update.first_anim_ms = services.first_anim(update.now);
    update.hud_on = deck && driver.hud != nullptr;

    update.scale = state.window && state.window->scale() > 0.0f ? state.window->scale() : 1.0f;
    std::pair<std::uint32_t, std::uint32_t> pixels{0, 0};
    if (services.target_size) pixels = services.target_size(state.window_id);
    // A window the renderer holds no target for yet is sized by the window itself.
    if ((pixels.first == 0 || pixels.second == 0) && state.window) {
        const auto [width, height] = state.window->inner_size();
        pixels = {width, height};
    }
    // When both sources give a zero side, the 1 by 1 default stays. The division turns pixels into
    // layout units: 2560 by 1440 at scale 2 is a stage of 1280 by 720.
    if (pixels.first > 0 && pixels.second > 0) std::tie(update.pixels_w, update.pixels_h) = pixels;
    const float width = update.pixels_w / update.scale, height = update.pixels_h / update.scale;
    viewer.set_stage(FrameRect{0, 0, width, height});

    // A Hub tab that blinks in this step is this window's: the caret pulse draws only it again.
    if (hub_of(app)) hub_of(app)->shell().stepping_window = state.window_id;
    // The client's root viewer steps its deck in its own advance, so the deck is read after it.
    if (services.step) update.viewer_changed = services.step(dt);
    DeckStep step;
    if (deck) step = step_deck(*deck, viewer, width, height, update.scale, dt, clock_ms());
    // Without a step service the order is reversed: the deck has already given the viewer its
    // reserved extent and covered state, and the viewer then advances with them.
    if (!services.step) update.viewer_changed = viewer.advance(dt, update.scale);
    // Cleared once both ways of stepping are done, so a later blink is not credited to this
    // window.
    if (hub_of(app)) hub_of(app)->shell().stepping_window.reset();
    update.busy = step.busy;
    update.animating = step.animating;
    update.covered = step.covered;
    const double clock = clock_ms();
    // A running blend or switch asks for further frames this way only when the driver is not
    // threaded.
    const bool inline_description = (viewer.blend_running(clock) || step.switch_running) && !driver.threaded;
    if (update.viewer_changed) mark_with(services, "live.viewer.update");
    if (step.animating || step.busy) mark_with(services, "live.deck");
    if (inline_description) mark_with(services, "live.inline.desc");
    bool phase_step = false;
    if (deck && driver.phase_loop && viewer.phase_loop_step()) {
        mark_with(services, "live.phase.loop");
        phase_step = true;
    }
    // A deck that is merely busy is marked and reported but does not owe a frame by itself; only
    // its animation does.
    update.owed = update.viewer_changed || step.animating || inline_description || phase_step;

    // The counter moves only in window 0 and only while a stall is set, so every 30th such update
    // sleeps. The update's now was taken earlier, so the delay shows in the next update's elapsed
    // time.
    if (deck && driver.stall_ms && ++frame.stall_counter > 29) {
        frame.stall_counter = 0;
        const std::chrono::milliseconds stall(*driver.stall_ms);
        if (services.sleep) services.sleep(stall);
        else std::this_thread::sleep_for(stall);
        mark_with(services, "stall.injected");
    }
    return update;
}

// The second half of an update. The statistics row is written whether or not a frame was sent; the
// frame number, the build time and the outcome's clock move only when one was.
void finish_deck_update(FrameOutcome& outcome, App& app, std::size_t window, float dt, DeckUpdate& update,
                        const DeckUpdateServices& services, bool sent) {
    DashboardWindow& state = windows_of(app)[window];
    DeckFrameState& frame = state.state.frame;
    const double clock_end = services.clock_ms ? services.clock_ms() : 0.0;

    FrameStatistics& row = frame.statistics;
    row.owed_before = update.owed_before;
    row.dt_ms = dt * 1000.0f;
    row.first_anim = update.first_anim_ms.has_value();
    row.first_anim_ms = update.first_anim_ms.value_or(0.0f);
    row.pending_work = services.pending_work ? services.pending_work() : 0;
    row.since_update_ms = update.since_update_ms;
    row.frame_period_ms = state.refresh_period * 1000.0f;
    row.since_built_ms = update.since_built_ms;
    if (update.hud_on) {
        row.update_ms =
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - update.measured_from).count();
        row.pending_items = update.pending_items;
    } else {
        // Cleared so that figures from a time when the HUD was on do not stay in the row.
        row.update_ms.reset();
        row.pending_items.reset();
    }
    row.at = update.now;
    row.panels = state.viewer->panel_count();

    // Becomes owed_before in the next update. It is read after the build, so whatever the build
    // added counts.
    frame.owed = update.owed;
    if (sent) {
        ++frame.frame_number;
        frame.last_built = update.now;
        outcome.clock_flag = true;
        outcome.clock_ms = clock_end;
    }
    outcome.frame_number = frame.frame_number;
    outcome.owed = update.owed;
}

}  // namespace

void deck_update(FrameOutcome& outcome, App& app, std::size_t window, float dt, const DeckUpdateServices& services,
                 const DeckFrameBuild& build) {
    DeckUpdate update = begin_deck_update(app, window, dt, services);
    // Content still owed forces the frame the build publishes, as the viewer's own changes do.
    fold_content_owed(app, window, update, services);
    // Without a build function nothing counts as sent, yet the update is still finished and its
    // row written.
    const bool sent = build ? build(update) : false;
    finish_deck_update(outcome, app, window, dt, update, services, sent);
}

}  // namespace velmar::velmar_client
