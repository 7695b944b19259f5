/*
 * Runs the shell's event loop and carries out, on the real windows, what the runner decides. A
 * batch of platform events is translated into runner events; each step returns an outcome, whose
 * shows, redraws and next deadline are applied to the window table. The application answers
 * through queued window commands, which the loop drains after events and around the wait step.
 * Redraws are queued rather than drawn at once, so a turn handles its batch, then the redraws,
 * then the wait step, and only then may it sleep. The free functions hold the parts that work on
 * plain arguments, apart from the loop's own state.
 */
#include "shell/ui_shell_gfx/wrapper.hpp"

#include <algorithm>
#include <utility>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "base/env.hpp"
#include "base/log_line.hpp"
#include "platform/event_loop.hpp"
#include "platform/system.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/thread_counts.hpp"
#include "shell/ui_shell_gfx/runner.hpp"

namespace velmar::ui_shell_gfx {

using platform::Event;
using platform::EventKind;

// The table is indexed by the numeric value of the wake, so its order must follow the enumerators
// of UserWake: value 2 gives "pump". A value past the end, such as 8, gives "other" instead of
// reading beyond the array.
const char* user_wake_label(UserWake wake) noexcept {
    constexpr const char* kLabels[] = {"quit", "data", "pump", "rest", "socket", "users", "cut", "notice"};
    const auto index = static_cast<std::size_t>(wake);
    return index < std::size(kLabels) ? kLabels[index] : "other";
}

// Several kinds share one label on purpose of grouping: focus gained and lost count together, as
// do key and text. A kind without a case, a dropped file for instance, is counted as "evt.other"
// though translate_event still handles it. The strings are literals, so the pointer stays valid
// for spans and notes.
const char* event_span_label(const Event& event) noexcept {
    switch (event.kind) {
    case EventKind::kResized: return "evt.resized";
    case EventKind::kMoved: return "evt.moved";
    case EventKind::kCloseRequested: return "evt.close";
    case EventKind::kFocusGained:
    case EventKind::kFocusLost: return "evt.focus";
    case EventKind::kKey:
    case EventKind::kText: return "evt.key";
    case EventKind::kModifiers: return "evt.mods";
    case EventKind::kPointerMoved: return "evt.cursor";
    case EventKind::kPointerEntered: return "evt.cursor.enter";
    case EventKind::kPointerLeft: return "evt.cursor.left";
    case EventKind::kWheel: return "evt.wheel";
    case EventKind::kButton: return "evt.mouse";
    case EventKind::kScaleChanged: return "evt.scale";
    case EventKind::kOccluded: return "evt.occluded";
    case EventKind::kRedraw: return "evt.redraw";
    default: return "evt.other";
    }
}

// Turns physical pixels into logical ones by dividing by the window's scale. The cursor arguments
// are state kept by the caller between calls: a pointer move writes them and a later button reads
// them. Fields that a kind doesn't set keep the defaults of RunnerEvent.
RunnerEvent translate_event(const Event& event, float scale, float& cursor_x, float& cursor_y) {
    RunnerEvent out;
    out.window = event.window;
    // Zero, negative and NaN scales all fail the comparison and become 1, so the divisions below
    // stay finite for finite input.
    const float safe_scale = scale > 0.0f ? scale : 1.0f;
    switch (event.kind) {
    case EventKind::kKey:
        out.kind = RunnerKind::kKey;
        out.text = event.text;
        out.flag = event.flag;
        out.repeat = event.repeat;
        out.modifiers = event.modifiers;
        break;
    case EventKind::kText:
        out.kind = RunnerKind::kText;
        out.text = event.text;
        break;
    case EventKind::kPointerMoved:
        // The position is stored unscaled and divided only on use, so a click after a scale change
        // is converted with the new scale. At scale 1.5 a move to x = 300 is reported as 200,
        // while 300 is what is kept.
        cursor_x = event.x;
        cursor_y = event.y;
        out.kind = RunnerKind::kPointerMoved;
        out.x = event.x / safe_scale;
        out.y = event.y / safe_scale;
        break;
    case EventKind::kPointerEntered: out.kind = RunnerKind::kPointerEntered; break;
    case EventKind::kPointerLeft: out.kind = RunnerKind::kPointerLeft; break;
    case EventKind::kFocusLost: out.kind = RunnerKind::kFocusLost; break;
    case EventKind::kButton:
        out.kind = event.flag ? RunnerKind::kPressed : RunnerKind::kReleased;
        out.button = event.code;
        out.flag = event.flag;
        // A press or release takes its place from the last pointer move, not from the button event
        // itself; before any move that is the caller's starting value.
        out.x = cursor_x / safe_scale;
        out.y = cursor_y / safe_scale;
        break;
    case EventKind::kWheel:
        out.kind = RunnerKind::kWheel;
        out.flag = event.flag;
        out.modifiers = event.modifiers;
        // With the flag set the amounts pass through as they are. Otherwise they are pixels: the
        // sign is turned round and the scale divided out, so y = 30 at scale 2 becomes -15.
        if (event.flag) {
            out.x = event.x;
            out.y = event.y;
        } else {
            out.x = -event.x / safe_scale;
            out.y = -event.y / safe_scale;
        }
        break;
    case EventKind::kFileDropped:
        out.kind = RunnerKind::kFileDropped;
        out.text = event.text;
        break;
    case EventKind::kResized:
        out.kind = RunnerKind::kResized;
        out.width = event.width;
        out.height = event.height;
        break;
    case EventKind::kRedraw: out.kind = RunnerKind::kRedraw; break;
    case EventKind::kOccluded:
        out.kind = RunnerKind::kOccluded;
        out.flag = event.flag;
        break;
    case EventKind::kFocusGained: out.kind = RunnerKind::kFocused; break;
    case EventKind::kCloseRequested: out.kind = RunnerKind::kCloseRequested; break;
    case EventKind::kScaleChanged:
        out.kind = RunnerKind::kScaleChanged;
        // The new scale travels in x, as a bare factor and not as a coordinate.
        out.x = event.scale;
        break;
    case EventKind::kModifiers:
        out.kind = RunnerKind::kModifiers;
        out.modifiers = event.modifiers;
        break;
    default: out.kind = RunnerKind::kOther; break;
    }
    return out;
}

// Offsets dx and dy count from the root's outer position, and may be negative. The minimum size
// goes into the attributes at creation, since the platform window enforces it from then on.
platform::WindowAttributes satellite_window_attributes(const std::string& title, double min_width, double min_height,
                                                       float width, float height, std::int32_t dx, std::int32_t dy,
                                                       const platform::Window& root) {
    platform::WindowAttributes attributes;
    attributes.title = title;
    attributes.width = width;
    attributes.height = height;
    attributes.min_width = min_width;
    attributes.min_height = min_height;
    // When the platform can't tell where the root is, the offsets count from a default position
    // instead of failing.
    const platform::Position origin = root.outer_position().value_or(platform::Position{});
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min(), kHigh = std::numeric_limits<std::int32_t>::max();
    // The sum is made in 64 bits because two 32-bit values can overflow: 2147483600 + 100 is held
    // at 2147483647 instead of wrapping to a far negative position.
    attributes.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{origin.x} + dx, kLow, kHigh));
    attributes.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{origin.y} + dy, kLow, kHigh));
    return attributes;
}

void begin_window_drag(platform::Window& window, platform::DragGrip grip) { window.begin_drag(grip); }

// Only windows present in both maps get an entry: a slot without a window, or a window without a
// slot, is left out. The result follows the order of the window table.
std::vector<WindowFlags> window_flags(bool threaded, const std::map<WindowId, WindowSlot>& slots,
                                      const ShellWindows& windows) {
    std::vector<WindowFlags> flags;
    for (const auto& [window, entry] : windows) {
        const auto slot = slots.find(window);
        if (slot == slots.end()) continue;
        // An inline renderer always needs the deadline, as nothing else drives its next frame. A
        // threaded one needs it only when idle, since a frame in flight will report its present
        // and an armed deadline already stands.
        const bool wanted = !threaded || (!slot->second.in_flight && !slot->second.deadline_armed);
        flags.push_back(WindowFlags{window, slot->second.in_flight, wanted});
    }
    return flags;
}

// Changes visibility, focus and the loop's wait directly, but hands redraws and log lines back to
// the caller, which owns the queue and the log. Ids come from the runner and may name a window
// that has since left the table, so each lookup must allow for a miss.
StepCarried carry_out_step(const StepOutcome& out, ShellWindows& windows, std::optional<Instant>& wait_until) {
    StepCarried carried;
    for (WindowId window : out.to_show) {
        auto found = windows.find(window);
        if (found == windows.end()) {
            carried.lines.push_back("[ui-shell] show for " + std::to_string(window) + ": no window to show (hidden meanwhile)");
            continue;
        }
        found->second.window->set_visible(true);
        // Focus is asked for after the window is made visible, and only for windows opened with
        // that wish.
        if (found->second.focus_on_show) found->second.window->focus();
    }
    for (const auto& [window, reason] : out.redraws)
        if (windows.contains(window)) carried.redraws.emplace_back(window, reason);
    // The deadline is an optional inside an optional. An empty outer one means the step had no
    // opinion and the old wait stands; a set outer with an empty inner clears the wait, so the
    // loop sleeps until an event; both set moves it to that instant.
    if (out.wait_deadline) wait_until = *out.wait_deadline;
    for (WindowId window : out.forced_shows)
        carried.lines.push_back("[app] show FORCED for " + std::to_string(window) +
                                ": no present within 500 ms -- read guard.refused beside show.forced");
    return carried;
}

namespace {

void say_host(const std::string& line) { log::line("ui_shell_gfx", line); }

using WindowEntry = ShellWindow;

// Owns the application, the runner and the window table for one run of the loop. The loop and the
// observer are only referenced and must outlive it. An id should be in both the runner's slots and
// windows_ while its window lives, so opening and destroying touch both.
class ShellWrapper {
public:
    ShellWrapper(platform::EventLoop& loop, platform::WindowAttributes root, ShellObserver& observer,
                 std::unique_ptr<ShellApp> app)
        : loop_(loop), root_attributes_(std::move(root)), observer_(observer), pending_app_(std::move(app)) {}

    std::expected<void, std::string> run();

private:
    std::expected<void, std::string> resumed();
    void window_event(const Event& event);
    void user_event(UserWake wake, std::uint64_t value);
    void about_to_wait();
    void apply_window_commands();
    void step(const RunnerEvent& event, Instant now);
    // Queues a window at most once, so several requests in one turn cost a single frame.
    void request_redraw(WindowId window) {
        if (std::find(redraw_queue_.begin(), redraw_queue_.end(), window) == redraw_queue_.end()) redraw_queue_.push_back(window);
    }
    void note(ShellNote note) { observer_.on_shell_note(note); }
    // The runner's slot comes first because a scale change is written there; the window itself is
    // asked only when no slot exists, and an unknown window counts as 1.
    float scale_of(WindowId window) {
        if (runner_)
            if (WindowSlot* slot = runner_->slot(window)) return slot->scale;
        auto found = windows_.find(window);
        return found != windows_.end() ? found->second.window->scale_factor() : 1.0f;
    }

    platform::EventLoop& loop_;
    std::optional<platform::WindowAttributes> root_attributes_;
    ShellObserver& observer_;
    // Holds the application until the root window exists; resumed moves it to app_, and an empty
    // pointer here makes a further call to resumed do nothing.
    std::unique_ptr<ShellApp> pending_app_;
    std::unique_ptr<ShellApp> app_;
    // Built on a reference to *app_ and declared after it, so it is destroyed first.
    std::unique_ptr<Runner> runner_;
    std::optional<WindowId> root_;
    // Windows whose stale notice has gone out. Ids are not removed, so each is reported once per
    // run.
    std::set<WindowId> reported_stale_;
    std::map<WindowId, WindowEntry> windows_;
    std::vector<WindowId> redraw_queue_;
    std::optional<Instant> wait_until_;  // the loop's control flow: a deadline or none
    bool exit_ = false;
    float cursor_x_ = 0.0f, cursor_y_ = 0.0f;
};

// Returns an error when start-up or a blocking wait fails, and an empty result once exit_ is set.
// The flag is tested after every event and every redraw, so nothing further is dispatched once an
// exit is asked for.
std::expected<void, std::string> ShellWrapper::run() {
    note({.tag = ShellNoteTag::kStart, .label = "init"});
    if (auto started = resumed(); !started) return started;
    std::vector<Event> events;
    bool first = true;
    while (!exit_) {
        // The first turn skips the wait: resumed has just queued work and commands, which must be
        // served before the loop can sleep.
        if (!first) {
            events.clear();
            // Redraws asked for during the last batch are served before the loop may sleep.
            const bool busy = !redraw_queue_.empty();
            if (busy) {
                loop_.poll(events);
            } else if (auto waited = loop_.wait(wait_until_, events); !waited) {
                return std::unexpected("run app: " + waited.error().message);
            }
            // Names why the loop woke: "poll" when redraws were pending, "cancelled" when events
            // ended the wait, "deadline" when it returned with none.
            const char* cause = busy ? "poll" : !events.empty() ? "cancelled" : "deadline";
            note({.tag = ShellNoteTag::kStart, .label = cause});
        }
        first = false;
        // Every build that finished before this batch was taken is landed by the batch's first
        // data wake: its twins would only walk every dashboard again (a start-up of a thousand
        // dashboards finishes a thousand builds).
        bool data_woken = false;
        for (const Event& event : events) {
            if (event.kind == EventKind::kWake) {
                const auto wake = static_cast<UserWake>(event.code);
                // The exchange returns the old value, so the first data wake passes and later ones
                // in the batch are dropped together with their value. Three data wakes give one
                // user_event call; other wakes are all delivered.
                if (wake == UserWake::kData && std::exchange(data_woken, true)) continue;
                user_event(wake, event.value);
            } else if (event.kind == EventKind::kQuitSignal) {
                // A terminal's interrupt closes the main window like its close button.
                if (app_ && root_) app_->close_window(*root_);
                else exit_ = true;
            } else {
                window_event(event);
            }
            if (exit_) break;
        }
        if (exit_) break;
        std::vector<WindowId> redraws;
        // Swapping leaves an empty queue, so a redraw asked for while these are served waits for
        // the next turn. Events are then polled in between, and a window that redraws continuously
        // can't starve input.
        redraws.swap(redraw_queue_);
        for (WindowId window : redraws) {
            Event redraw;
            redraw.kind = EventKind::kRedraw;
            redraw.window = window;
            window_event(redraw);
            if (exit_) break;
        }
        if (exit_) break;
        about_to_wait();
    }
    return {};
}

// Creates the root window, then lets the application initialise with it, and only then builds the
// runner, which needs the renderer and settings from that answer. The window must be in both
// tables before commands are applied or the first resize is sent, or window_event would drop it.
std::expected<void, std::string> ShellWrapper::resumed() {
    if (!pending_app_) return {};
    if (!root_attributes_) return std::unexpected(std::string("the root's attributes are taken once, at the one resumed"));
    platform::WindowAttributes attributes = std::move(*root_attributes_);
    root_attributes_.reset();
    auto window = platform::Window::create(attributes);
    if (!window) return std::unexpected("create window: " + window.error().message);
    const WindowId id = (*window)->id();
    app_ = std::move(pending_app_);
    RunnerSeed seed = app_->init(InitContext{loop_.waker(), *window});
    if (!seed.render) return std::unexpected(std::string("create window: the application gave no renderer"));
    const Instant now = std::chrono::steady_clock::now();
    runner_ = std::make_unique<Runner>(*app_, *seed.render, seed.settings, seed.settings.epoch.value_or(now));
    const platform::Size size = (*window)->inner_size();
    runner_->add_window(id, seed.root, size.width, size.height, (*window)->scale_factor(), now);
    root_ = id;
    windows_[id] = WindowEntry{*window, false};
    apply_window_commands();
    // The system may not report the first size: the root gets its target and first frame now.
    Event resized;
    resized.kind = EventKind::kResized;
    resized.window = id;
    resized.width = size.width;
    resized.height = size.height;
    window_event(resized);
    return {};
}

void ShellWrapper::window_event(const Event& event) {
    const char* label = event_span_label(event);
    std::optional<ui_shell::ScopedPerfSpan> span;
    if (event.kind != EventKind::kRedraw) span.emplace(label);
    // The note goes out before the table check, so an event for a window already destroyed is
    // still observed but goes no further.
    note({.tag = ShellNoteTag::kWindowEvent, .window = event.window, .label = label});
    if (!runner_ || !windows_.contains(event.window)) return;
    const float scale = scale_of(event.window);
    const RunnerEvent translated = translate_event(event, scale, cursor_x_, cursor_y_);
    switch (translated.kind) {
    case RunnerKind::kCloseRequested: app_->close_window(event.window); break;
    case RunnerKind::kScaleChanged:
        // Keeps the slot's scale current for scale_of, then queues a redraw instead of stepping
        // the runner here.
        if (WindowSlot* slot = runner_->slot(event.window)) slot->scale = event.scale;
        note({.tag = ShellNoteTag::kRedraw, .window = event.window, .label = "resize"});
        request_redraw(event.window);
        break;
    case RunnerKind::kModifiers:
        if (app_->initialised()) app_->set_modifiers(translated.modifiers);
        break;
    case RunnerKind::kOther: break;
    default: step(translated, std::chrono::steady_clock::now()); break;
    }
    apply_window_commands();
}

void ShellWrapper::user_event(UserWake wake, std::uint64_t value) {
    ui_shell::ScopedPerfSpan span("evt.user");
    if (!runner_) return;
    note({.tag = ShellNoteTag::kUserWake, .label = user_wake_label(wake)});
    // The application's answer decides what runs: a wake step for each window it names, its own
    // pump, a single notice step, or nothing. All steps of one wake share the same instant.
    const WakeAnswer answer = app_->user_event(wake, value);
    const Instant now = std::chrono::steady_clock::now();
    switch (answer.kind) {
    case WakeAnswer::Kind::kWindows:
        for (WindowId window : answer.windows) step(RunnerEvent{.kind = RunnerKind::kWake, .window = window}, now);
        break;
    case WakeAnswer::Kind::kPump:
        if (app_->initialised()) app_->pump();
        break;
    case WakeAnswer::Kind::kNotice: step(RunnerEvent{.kind = RunnerKind::kNotice}, now); break;
    case WakeAnswer::Kind::kNothing: break;
    }
    apply_window_commands();
}

void ShellWrapper::about_to_wait() {
    ui_shell::ScopedPerfSpan span("evt.wait");
    note({.tag = ShellNoteTag::kWait});
    const Instant now = std::chrono::steady_clock::now();
    // Drained before the wait step so that windows opened or destroyed by now count in its flags
    // and deadline, and again after it, so commands raised by that step don't lie until the next
    // wake.
    apply_window_commands();
    step(RunnerEvent{.kind = RunnerKind::kWait}, now);
    apply_window_commands();
}

// Carries out the application's queued commands in order. It calls step but step never calls it,
// so commands raised meanwhile wait for the next drain. ExitLoop only sets the flag; the commands
// after it in the same batch still run.
void ShellWrapper::apply_window_commands() {
    if (!runner_ || !app_) return;
    for (WindowCommand& command : app_->take_window_commands()) {
        if (auto* open = std::get_if<OpenWindow>(&command)) {
            platform::WindowAttributes attributes = open->attributes;
            // A window born hidden is made visible later, when a step lists it in to_show.
            if (open->params.hidden_birth) attributes.visible = false;
            auto window = platform::Window::create(attributes);
            if (!window) {
                say_host("[ui-shell] window refused (" + window.error().message + "); the host degrades");
                // The null window tells the application that this numbered request failed; the
                // remaining commands go on.
                app_->windows(open->number, nullptr);
                continue;
            }
            const WindowId id = (*window)->id();
            const platform::Size size = (*window)->inner_size();
            runner_->add_window(id, open->params, size.width, size.height, (*window)->scale_factor(),
                                std::chrono::steady_clock::now());
            // The entry must exist before the step below, since carry_out_step ignores shows and
            // redraws for ids missing from the table.
            windows_[id] = WindowEntry{*window, open->focus_on_show};
            app_->windows(open->number, *window);
            step(RunnerEvent{.kind = RunnerKind::kRedraw, .window = id}, std::chrono::steady_clock::now());
        } else if (auto* close = std::get_if<CloseWindow>(&command)) {
            // Closing hides the window and resets its runner state but keeps its table entry, so
            // it can be shown again; DestroyWindow is what removes it.
            if (auto found = windows_.find(close->window); found != windows_.end()) found->second.window->set_visible(false);
            runner_->forget_show_guard(close->window);
            runner_->reset_window(close->window);
            if (root_ && windows_.contains(*root_)) {
                windows_[*root_].window->focus();
                note({.tag = ShellNoteTag::kRedraw, .window = *root_, .label = "show"});
                request_redraw(*root_);
            }
        } else if (auto* redraw = std::get_if<RedrawWindow>(&command)) {
            if (windows_.contains(redraw->window))
                step(RunnerEvent{.kind = RunnerKind::kRedraw, .window = redraw->window}, std::chrono::steady_clock::now());
        } else if (auto* destroy = std::get_if<DestroyWindow>(&command)) {
            runner_->remove_window(destroy->window);
            windows_.erase(destroy->window);
        } else if (auto* focus = std::get_if<FocusWindow>(&command)) {
            if (auto found = windows_.find(focus->window); found != windows_.end()) found->second.window->focus();
        } else if (std::holds_alternative<ExitLoop>(command)) {
            exit_ = true;
        }
    }
}

// Runs one event through the runner, applies the outcome to the windows, then reports it to the
// observer. Redraws only enter the queue here, so a step doesn't recurse into another.
void ShellWrapper::step(const RunnerEvent& event, Instant now) {
    if (!runner_) return;
    // The flags are handed over before the runner's step, so they describe the frames and
    // deadlines as they stood when the wait began.
    if (event.kind == RunnerKind::kWait)
        for (const WindowFlags& flags : window_flags(runner_->render().is_threaded(), runner_->slots(), windows_))
            app_->set_window_flags(flags.window, flags.in_flight, flags.deadline_wanted);
    StepOutcome out = runner_->step(event, now);
    const StepCarried carried = carry_out_step(out, windows_, wait_until_);
    for (const auto& [window, reason] : carried.redraws) {
        note({.tag = ShellNoteTag::kRedraw, .window = window, .label = reason});
        request_redraw(window);
    }
    for (const std::string& line : carried.lines) say_host(line);
    if (out.deferred != 0) note({.tag = ShellNoteTag::kDeferred, .count = out.deferred});
    for (auto& [window, state] : out.frame_notices) note({.tag = ShellNoteTag::kFrameNotice, .window = window, .count = state});
    for (WindowId window : out.phase_due) note({.tag = ShellNoteTag::kPhaseDue, .window = window});
    for (WindowId window : out.forced_shows) note({.tag = ShellNoteTag::kShowForced, .window = window});
    for (WindowId window : out.occluded_birth_shows) note({.tag = ShellNoteTag::kOccludedBirthShown, .window = window});
    for (WindowId window : out.retry_pulses) note({.tag = ShellNoteTag::kRetryPulse, .window = window});
    if (event.kind == RunnerKind::kWait && !out.requested) note({.tag = ShellNoteTag::kIdleWait});
    for (auto& [window, millis] : out.wake_latencies) note({.tag = ShellNoteTag::kWakeLatency, .window = window, .millis = millis});
    for (AnimationSummary& summary : out.summaries)
        note({.tag = ShellNoteTag::kAnimationSummary, .window = summary.window, .summary = summary});
    // Until the root's first present a quit signal ends the process; from here it arrives as an
    // event that run turns into a close request.
    if (root_ && std::find(out.first_presents.begin(), out.first_presents.end(), *root_) != out.first_presents.end()) {
        // From the first picture on, a quit signal closes the window through the quit flow.
        platform::EventLoop::end_process_on_quit_signal(false);
        note({.tag = ShellNoteTag::kFirstFrame, .window = *root_});
    }
    for (WindowId window : out.stale_notices)
        if (reported_stale_.insert(window).second) note({.tag = ShellNoteTag::kStaleNotice, .window = window});
}

}  // namespace

// Sets up the timer period, the loop, the pools and the application, then runs the wrapper to its
// end. The two pools and the font warming are optional and their hooks are tested first; make_app
// is called without a test and must be set. A missing pool reaches the application as a null
// pointer.
std::expected<void, std::string> shell_run(platform::WindowAttributes root, ShellObserver& observer, ShellHooks hooks) {
    bool raised = false;
    if (env::equals("DASH_TIMER_PERIOD_OFF", "1")) {
        say_host("[shell] timer period NOT raised (DASH_TIMER_PERIOD_OFF=1): the default OS grain stands -- the A/B's 'without' leg");
    } else {
        raised = platform::raise_timer_resolution();
    }
    // Restores the timer on every way out, including a failed loop creation, and only if raising
    // it succeeded. Being declared before the loop, it is destroyed after it.
    struct TimerPeriod {
        bool raised;
        ~TimerPeriod() {
            if (raised) platform::restore_timer_resolution();
        }
    } period{raised};

    auto loop = platform::EventLoop::create();
    if (!loop) return std::unexpected("event loop: " + loop.error().message);
    const platform::Waker waker = (*loop)->waker();
    // Start-up (reading stores and a replay folder, the first build) serves no events: a quit
    // signal then ends the process at once, as it would before the loop existed.
    platform::EventLoop::end_process_on_quit_signal(true);

    std::shared_ptr<ui_shell::WorkerPool> pipeline;
    // The hook captures its own copy of the waker and posts a data wake, which brings the loop out
    // of its wait to land finished work.
    if (hooks.start_build_pool)
        pipeline = hooks.start_build_pool([waker] { waker.post(static_cast<std::uint32_t>(UserWake::kData)); });
    if (hooks.warm_fonts && pipeline)
        pipeline->submit(ui_shell::PoolJob{.lane = std::nullopt,
                                           .label = "",
                                           .body = [warm = hooks.warm_fonts](const ui_shell::WakeHook&) { warm(); },
                                           .on_failure = {}},
                         false, false);
    std::shared_ptr<ui_shell::WorkerPool> ctl;
    if (hooks.start_ctl_pool) ctl = hooks.start_ctl_pool([waker] { waker.post(static_cast<std::uint32_t>(UserWake::kPump)); });

    // The first turns of the loop still restore what start-up read (a long replay, say) and show
    // nothing yet: the signal keeps ending the process until the root window's first picture.
    std::unique_ptr<ShellApp> app = hooks.make_app(AppStart{pipeline, ctl, waker});
    std::expected<void, std::string> result;
    {
        // The inner scope destroys the wrapper, with its windows, runner and application, while
        // the loop and this function's hold on the pools still exist.
        ShellWrapper wrapper(**loop, std::move(root), observer, std::move(app));
        result = wrapper.run();
    }
    // Turns the setting off again when run ended before a first picture, after a failed start for
    // example.
    platform::EventLoop::end_process_on_quit_signal(false);
    return result;
}

}  // namespace velmar::ui_shell_gfx
