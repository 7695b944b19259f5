#include "app/velmar_client/client_app.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

#include "app/velmar_client/endpoints.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/init/init.hpp"
#include "app/velmar_client/settings.hpp"
#include "app/velmar_client/startup.hpp"
#include "base/clock.hpp"
#include "base/env.hpp"
#include "platform/window.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace ui = ui_shell_gfx;

namespace {

void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// The exact sRGB curve, the inverse of what an sRGB framebuffer applies on write; the 2.2 power
// stand-in darkens dark tones by several steps.
double linear(std::uint8_t channel) {
    const double encoded = channel / 255.0;
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

float ms_between(Instant from, Instant to) { return std::chrono::duration<float, std::milli>(to - from).count(); }

struct ClearFrame final : ui::RenderFrame {
    ClearColour colour;
    std::uint64_t serial = 0;
};

}  // namespace

ClearColour background_clear() {
    // sRGB (24, 26, 31): the dark look's window background.
    return {linear(24), linear(26), linear(31), 1.0};
}

// Draws on the frame thread: each published frame is drawn and presented at once, and its
// notice is ready for the runner right after.
class InlineRenderer final : public ui::RenderHandle {
public:
    InlineRenderer(ui::Gpu& gpu, Instant epoch) : gpu_(gpu), epoch_(epoch) {}

    void attach(WindowId window, ui::WindowTarget* target) { targets_[window] = Target{target, false}; }
    void detach(WindowId window) { targets_.erase(window); }

    bool is_threaded() const override { return false; }
    void mark_target(WindowId window, ui::TargetState state) override {
        if (auto found = targets_.find(window); found != targets_.end()) found->second.parked = state == ui::TargetState::kParked;
    }
    bool target_flag(WindowId window, bool animating) override {
        auto found = targets_.find(window);
        return found != targets_.end() && !found->second.parked && animating;
    }
    void resize_target(WindowId window, std::uint32_t width, std::uint32_t height) override {
        auto found = targets_.find(window);
        if (found == targets_.end()) return;
        ui::WindowTarget& target = *found->second.target;
        if (target.width != std::max<std::uint32_t>(width, 1) || target.height != std::max<std::uint32_t>(height, 1))
            gpu_.resize_targets(target, width, height);
    }
    std::optional<Instant> target_frame_time(WindowId) override { return std::nullopt; }
    std::vector<ui::RenderNotice> take_notices() override {
        std::vector<ui::RenderNotice> taken;
        taken.swap(notices_);
        return taken;
    }
    void publish(WindowId window, std::unique_ptr<ui::RenderFrame> frame) override {
        auto found = targets_.find(window);
        auto* clear = dynamic_cast<ClearFrame*>(frame.get());
        if (found == targets_.end() || found->second.parked || !clear) return;
        ui::WindowTarget& target = *found->second.target;
        const Instant started = std::chrono::steady_clock::now();
        if (!gpu_.begin_frame(target)) return;
        gpu_.clear(clear->colour.red, clear->colour.green, clear->colour.blue, clear->colour.alpha);
        const Instant drawn = std::chrono::steady_clock::now();
        gpu_.present(target);
        last_draw_ms_ = ms_between(started, drawn);
        last_present_ms_ = ms_between(drawn, std::chrono::steady_clock::now());
        const double at = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch_).count();
        notices_.push_back(ui::RenderNotice{window, clear->serial, at, true, true, 0});
    }

    float last_draw_ms() const noexcept { return last_draw_ms_; }
    float last_present_ms() const noexcept { return last_present_ms_; }

private:
    float last_draw_ms_ = 0.0f, last_present_ms_ = 0.0f;
    struct Target {
        ui::WindowTarget* target = nullptr;
        bool parked = false;
    };
    ui::Gpu& gpu_;
    Instant epoch_;
    std::map<WindowId, Target> targets_;
    std::vector<ui::RenderNotice> notices_;
};

void ClientObserver::on_shell_note(const ui::ShellNote& note) {
    switch (note.tag) {
    case ui::ShellNoteTag::kStart: {
        std::lock_guard lock(tallies_.lock);
        ++tallies_.starts[note.label];
        break;
    }
    case ui::ShellNoteTag::kWait: {
        std::lock_guard lock(tallies_.lock);
        ++tallies_.evt_wait;
        break;
    }
    case ui::ShellNoteTag::kWindowEvent: {
        std::lock_guard lock(tallies_.lock);
        ++tallies_.events[note.label];
        break;
    }
    case ui::ShellNoteTag::kUserWake: {
        std::lock_guard lock(tallies_.lock);
        ++tallies_.wakes[note.label];
        break;
    }
    case ui::ShellNoteTag::kRedraw: {
        std::lock_guard lock(tallies_.lock);
        ++tallies_.redraws[note.label];
        break;
    }
    case ui::ShellNoteTag::kDeferred: {
        std::lock_guard lock(tallies_.lock);
        tallies_.wakes["deferred"] += note.count;
        break;
    }
    case ui::ShellNoteTag::kIdleWait: ui_shell::perf_mark("idle.wait", 1); break;
    case ui::ShellNoteTag::kPhaseDue: ui_shell::perf_mark("phase.due", 1); break;
    case ui::ShellNoteTag::kRetryPulse: ui_shell::perf_mark("live.retry.pulse", 1); break;
    case ui::ShellNoteTag::kAnimationSummary:
        if (note.summary && root && note.window == *root && on_root_summary) on_root_summary(*note.summary);
        break;
    case ui::ShellNoteTag::kFirstFrame: say("[app] first frame presented"); break;
    case ui::ShellNoteTag::kStaleNotice:
        say(fmt::format("[render] a notice for a target that no longer exists ({}) -- dropped", note.window));
        break;
    case ui::ShellNoteTag::kOccludedBirthShown:
        say(fmt::format("[app] show on an OCCLUDED birth for {}: the surface refuses a hidden window (macOS/Metal) -- "
                        "shown, paints on its first visible frame",
                        note.window));
        break;
    default: break;
    }
}

void FontWarmup::build() {
    std::call_once(once_, [this] {
        auto fonts = std::make_shared<platform::FontSystem>();
        platform::install_embedded_fonts(*fonts);
        promise_.set_value(std::move(fonts));
    });
}

std::shared_ptr<platform::FontSystem> FontWarmup::take() {
    build();  // a no-op when the pool has built them, else builds here
    return ready_.get();
}

ClientApp::ClientApp(ui::AppStart start, std::shared_ptr<FontWarmup> fonts, std::shared_ptr<ClientObserver> observer)
    : start_(std::move(start)), warmup_(std::move(fonts)), observer_(std::move(observer)),
      app_(std::make_unique<App>(start_.waker, start_.pipeline, start_.ctl)) {}

ClientApp::~ClientApp() {
    if (observer_) observer_->on_root_summary = nullptr;
    frame_loop_.reset();
    app_.reset();  // the session and the REST pools close before the GPU goes
    renderer_.reset();
    gpu_.reset();
}

ui::RunnerSeed ClientApp::init(ui::InitContext context) {
    // Settings that refuse start-up come first, before any window work.
    const auto prep = env::get("DASH_DATA_PREP_LIMIT");
    if (auto limit = read_prep_limit(prep ? std::optional<std::string_view>(*prep) : std::nullopt); !limit)
        refuse_start(1, limit.error());
    if (auto endpoints = check_endpoint_overrides(); !endpoints) refuse_start(1, endpoints.error());

    epoch_ = std::chrono::steady_clock::now();
    root_ = context.root;
    if (!app_->waker) app_->waker = context.waker;

    InitHooks hooks;
    hooks.say = say;
    hooks.fonts = [this] {
        font_system_ = warmup_ ? warmup_->take() : nullptr;
        return font_system_;
    };
    hooks.start_renderer = [this](const RendererSettings& settings) -> std::expected<ui::RenderHandle*, std::string> {
        ui::GpuSettings gpu_settings;
        gpu_settings.texture_size_override = settings.tex_max;
        gpu_settings.wanted_features = settings.perf_gpu ? ui::kFeatureTimestampQuery : 0;
        gpu_settings.depth = ui::DepthFormat::kDepth32Float;
        gpu_settings.vsync = true;
        auto gpu = ui::Gpu::create(root_, gpu_settings);
        if (!gpu) return std::unexpected(gpu.error().message);
        gpu_ = std::move(*gpu);
        renderer_ = std::make_unique<InlineRenderer>(*gpu_, epoch_);
        renderer_->attach(root_->id(), &gpu_->first_target());
        return renderer_.get();
    };
    hooks.make_hud = [this](bool threaded) {
        return std::make_shared<ui::PerfHud>(threaded, observer_ ? &observer_->tallies() : nullptr);
    };
    hooks.root_window_id = root_->id();
    const auto [width, height] = root_->inner_size();
    hooks.width = width;
    hooks.height = height;
    hooks.scale = root_->scale_factor();
    hooks.monitor_period = platform::monitor_frame_period(*root_);

    auto seed = init_app(*app_, hooks);
    if (!seed) {
        if (seed.error().printed) {
            say(seed.error().text);
            std::fflush(stderr);
            std::_Exit(1);
        }
        refuse_start(1, seed.error().text);
    }

    ui::RunnerSeed runner;
    runner.root.clock = seed->wall_clock ? ui::ClockKind::kPaced : ui::ClockKind::kFixed;
    runner.root.fixed_step = seed->fixed_step_ms ? static_cast<float>(*seed->fixed_step_ms / 1000.0) : 0.0f;
    runner.root.frame_period = std::chrono::duration<float>(app_->frame_period).count();
    runner.render = renderer_.get();
    if (app_->hud && observer_) {
        const float period = runner.root.frame_period;
        observer_->on_root_summary = [period](const ui::AnimationSummary& summary) {
            say(ui::animation_summary_line(summary, period));
        };
    }
    if (observer_) observer_->root = root_->id();
    frame_loop_ = std::make_unique<AppFrame>(*app_, system_clock_source(), root_->id(), [this] { quit(); });
    initialised_ = true;
    return runner;
}

std::vector<std::pair<WindowId, std::string>> ClientApp::tick(Instant now, bool animation_requested) {
    next_wake_.reset();
    if (!frame_loop_) return {};
    std::vector<std::pair<WindowId, std::string>> redraws;
    for (auto& [window, reason] : frame_loop_->tick(now, animation_requested))
        redraws.emplace_back(static_cast<WindowId>(window), std::move(reason));
    next_wake_ = frame_loop_->next_wake();
    return redraws;
}

void ClientApp::input(WindowId, const ui::RunnerEvent& event) {
    if (event.kind == ui::RunnerKind::kKey && event.flag && initialised_) control_key(*app_, event.text, event.modifiers);
}

ui::FrameAnswer ClientApp::frame(WindowId window, std::uint32_t width, std::uint32_t height, float, float) {
    ui::FrameAnswer answer;
    if (width == 0 || height == 0 || !renderer_) return answer;
    const Instant started = std::chrono::steady_clock::now();
    if (root_ && window == root_->id()) {
        frame_interval_ms_ = last_frame_start_ ? ms_between(*last_frame_start_, started) : 0.0f;
        frame_between_ms_ = last_frame_end_ ? ms_between(*last_frame_end_, started) : 0.0f;
        last_frame_start_ = started;
    }
    auto frame = std::make_unique<ClearFrame>();
    frame->colour = background_clear();
    frame->serial = ++serial_;
    answer.serial = frame->serial;
    answer.frame = std::move(frame);
    last_prepare_ms_ = ms_between(started, std::chrono::steady_clock::now());
    return answer;
}

ui::NoticeAnswer ClientApp::frame_main(WindowId window, const ui::RenderNotice& notice) {
    ui::NoticeAnswer answer;
    const bool first = root_ && window == root_->id() && notice.presented && !first_presented_;
    if (first) first_presented_ = true;
    answer.present = !notice.presented ? ui::PresentState::kNone : first ? ui::PresentState::kFirstPresent : ui::PresentState::kPresented;
    answer.serial = notice.serial;
    answer.time_ms = notice.presented_ms;
    answer.visible = notice.visible;
    return answer;
}

void ClientApp::frame_tail(WindowId window, std::uint8_t mode) {
    if (!root_ || window != root_->id()) return;
    const Instant ended = std::chrono::steady_clock::now();
    if (app_->hud && mode != 0) {
        ui::FrameTimingRecord record;
        record.prepare = last_prepare_ms_;
        record.raster = renderer_->last_draw_ms();
        record.present = renderer_->last_present_ms();
        record.interval = frame_interval_ms_;
        record.between = frame_between_ms_;
        record.frame_period = 1000.0f * std::max(platform::monitor_frame_period(*root_), 1.0f / 240.0f);
        app_->hud->end_frame(record, true, 0);
    }
    last_frame_end_ = ended;
}

ui::WakeAnswer ClientApp::user_event(ui::UserWake wake, std::uint64_t value) {
    ui::WakeAnswer answer;
    if (!frame_loop_) {
        // Before init only a quit means anything: nothing else has been built to wake.
        if (wake == ui::UserWake::kQuit) quit();
        return answer;
    }
    bool pump_wanted = false;
    WakeStep step = frame_loop_->wake(static_cast<WakeSource>(wake), value, pump_wanted);
    switch (step.kind) {
    case WakeStep::Kind::kWindows:
        answer.kind = ui::WakeAnswer::Kind::kWindows;
        for (std::uint64_t window : step.windows) answer.windows.push_back(static_cast<WindowId>(window));
        break;
    case WakeStep::Kind::kNotice: answer.kind = ui::WakeAnswer::Kind::kNotice; break;
    case WakeStep::Kind::kNothing:
        if (pump_wanted) answer.kind = ui::WakeAnswer::Kind::kPump;
        break;
    }
    return answer;
}

void ClientApp::pump() {
    if (frame_loop_) frame_loop_->pump();
}

void ClientApp::quit() {
    if (quitting_) return;
    quitting_ = true;
    // Nothing is pending to save yet, so the quit flow completes at once.
    say("[app] close flow complete -- exiting");
    commands_.emplace_back(ui::ExitLoop{});
}

void ClientApp::close_window(WindowId window) {
    if (root_ && window == root_->id()) {
        if (frame_loop_) frame_loop_->close_requested(window);
        else quit();
        return;
    }
    // A satellite goes with its target; the renderer forgets it first.
    if (renderer_) renderer_->detach(window);
    std::erase_if(extra_targets_, [window](const auto& target) { return target->window && target->window->id() == window; });
    commands_.emplace_back(ui::DestroyWindow{window});
}

void ClientApp::windows(std::uint64_t, std::shared_ptr<platform::Window> window) {
    if (!window || !gpu_ || !renderer_) return;
    auto target = gpu_->create_surface_target(window, true);
    if (!target) {
        say("[app] " + target.error().message);
        return;
    }
    renderer_->attach(window->id(), target->get());
    extra_targets_.push_back(std::move(*target));
}

std::vector<ui::WindowCommand> ClientApp::take_window_commands() {
    std::vector<ui::WindowCommand> taken;
    taken.swap(commands_);
    return taken;
}

void ClientApp::set_window_flags(WindowId, bool, bool) {}

}  // namespace velmar::velmar_client
