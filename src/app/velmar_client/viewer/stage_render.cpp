#include "app/velmar_client/viewer/stage_render.hpp"

#include <variant>

#include "base/env.hpp"
#include "dashboard/dashboard_gfx/exec/executor.hpp"
#include "dashboard/dashboard_gfx/exec/start.hpp"
#include "dashboard/dashboard_gfx/host/gl_render_host.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/render_core/glyph_raster.hpp"
#include "platform/fonts.hpp"
#include "platform/window.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;
namespace gfx = dashboard_gfx;

namespace {

gfx::TargetId target(shell::WindowId window) { return gfx::TargetId{static_cast<std::uint64_t>(window)}; }

// Identities of background frames, apart from the viewers' own.
constexpr std::uint64_t kBackgroundIdentity = std::uint64_t{1} << 63;

}  // namespace

StageRender::StageRender(std::unique_ptr<gfx::RenderHandle> handle, StageRenderOptions options)
    : handle_(std::move(handle)), options_(options) {}

StageRender::~StageRender() = default;

std::expected<std::unique_ptr<StageRender>, std::string> StageRender::boot(std::shared_ptr<platform::Window> root,
                                                                         const platform::FontSystem* fonts,
                                                                         const StageRenderOptions& options) {
    gfx::HostOptions host_options;
    host_options.vsync = options.vsync;
    host_options.texture_limit = options.texture_limit;
    host_options.legacy_fill = options.legacy_fill;
    host_options.rebuild_cap = options.rebuild_cap;
    host_options.lod_k = options.lod_k;
    host_options.lod_glass = options.lod_glass;
    host_options.lod_ms = options.lod_ms;
    host_options.gpu_clock = env::equals("DASH_PERF", "1");
    host_options.scratch_bracket = gfx::gpu_bracket_scratch(env::get("DASH_GPU_BRACKET"));
    const auto& skip = options.ab_skips;
    host_options.ab_skips = {skip[0], skip[1], skip[2], skip[3], skip[4], skip[5], skip[6]};
    if (fonts) {
        // The ladder's worker rasterises from the same files the shaping used, face by face; the
        // list is live, so fallback faces the shaping adds later reach it too.
        host_options.fonts = [sources = fonts->sources()] { return render_core::make_font_system_rasterizer(sources); };
    }
    const gfx::TargetId root_target = target(root->id());
    std::vector<std::pair<gfx::TargetId, std::shared_ptr<platform::Window>>> windows{{root_target, root}};
    auto host = gfx::boot_gl_host(windows, host_options);
    if (!host) return std::unexpected(host.error());
    gfx::RenderOptions render_options = gfx::render_options_from_env();
    render_options.fixed_step_ms.reset();  // the App's golden set-up has settled the process clock
    render_options.wait_for_draw = options.wait_for_draw;
    auto handle = std::make_unique<gfx::RenderHandle>(
        gfx::start_renderer(std::move(*host), windows, render_options, options.wake ? options.wake : [] {}));
    const bool threaded = handle->is_threaded();
    std::unique_ptr<StageRender> render(new StageRender(std::move(handle), options));
    render->threaded_ = threaded;
    render->parked_[root->id()] = false;
    return render;
}

void StageRender::add_window(std::shared_ptr<platform::Window> window) {
    const shell::WindowId id = window->id();
    handle_->add_target(target(id), std::move(window));
    parked_[id] = false;
}

void StageRender::remove_window(shell::WindowId window) {
    if (!parked_.erase(window)) return;
    handle_->remove_target(target(window));
    readbacks_.erase(window);
    pending_.erase(window);
}

void StageRender::request_readback(shell::WindowId window) {
    handle_->post_stage_update({gfx::kUpdateReadback, static_cast<std::uint64_t>(window), nullptr});
}

std::optional<StageRender::Readback> StageRender::take_readback(shell::WindowId window) {
    auto found = readbacks_.find(window);
    if (found == readbacks_.end()) return std::nullopt;
    // The GL host reads its resolved targets back as RGBA.
    Readback taken{std::move(found->second), false};
    readbacks_.erase(found);
    return taken;
}

std::shared_ptr<gfx::RetainedPool> StageRender::record_pool() { return handle_->record_pool(); }
std::string StageRender::adapter_name() { return handle_->adapter_name(); }
void StageRender::set_vsync(bool on) { handle_->set_vsync(on); }
void StageRender::set_frame_period(std::chrono::nanoseconds period) { handle_->set_frame_period(period); }
void StageRender::add_image(std::uint64_t id, std::shared_ptr<const gfx::ImageBlob> image) {
    handle_->post_stage_update(gfx::StageUpdate{gfx::kUpdateAddImage, id, std::move(image)});
}
void StageRender::request_deck_snapshot() {
    handle_->post_stage_update(gfx::StageUpdate{gfx::kUpdateDeckSnapshot, 0, nullptr});
}

void StageRender::apply_fonts() { handle_->post_stage_update(gfx::StageUpdate{gfx::kUpdateFonts, 0, nullptr}); }
std::uint32_t StageRender::max_texture_side() { return handle_->status().max_texture_side; }
gfx::PixelSize StageRender::target_size(shell::WindowId window) {
    if (!parked_.contains(window)) return {};
    handle_->refresh_target(target(window));
    return handle_->target_size(target(window));
}
std::optional<ui_shell_gfx::Instant> StageRender::target_frame_time(shell::WindowId window) {
    if (!parked_.contains(window)) return std::nullopt;
    return handle_->target_retry_at(target(window));
}
std::vector<gfx::RecordSummary> StageRender::target_records(shell::WindowId window) {
    return parked_.contains(window) ? handle_->target_records(target(window)) : std::vector<gfx::RecordSummary>{};
}

bool raster_report(const std::vector<gfx::RecordSummary>& records, const std::vector<gfx::RecordSummary>& previews,
                   dashboard_view::RenderReport& out) {
    out = {};
    const auto entry = [](const gfx::RecordSummary& record) {
        return dashboard_view::RasterReport{record.panel_id,
                                            {record.width, record.height},
                                            {record.next_width, record.next_height},
                                            record.raster_ms,
                                            record.picture,
                                            record.retarget_pending};
    };
    for (const gfx::RecordSummary& record : records) {
        if (!record.picture && !record.glass) continue;
        out.panels.push_back(entry(record));
        if (record.retarget_pending) ++out.pending_textures;
    }
    out.live_kits = out.panels.size();
    for (const gfx::RecordSummary& preview : previews) out.ghosts.push_back(entry(preview));
    return !out.panels.empty() || !out.ghosts.empty();
}

bool render_report(const dashboard::PerfFrameRecord& frame, dashboard_view::RenderReport& out) {
    const bool rasters = raster_report(gfx::residency(frame.items[0]), gfx::residency(frame.items[1]), out);
    // The images the frames missed come back as the viewer's content requests (avatar photos).
    for (const auto& [image, side] : frame.larger) out.content_requests.emplace_back(image, static_cast<std::uint32_t>(side));
    // The renderer presented but still has something to draw again: the host asks for a frame.
    out.host_requests = (frame.flags & dashboard::PerfFrameRecord::kPendingWork) != 0;
    return rasters || !out.content_requests.empty() || out.host_requests;
}

dashboard::RenderFigures StageRender::take_figures() { return handle_->take_figures(); }

std::optional<dashboard_gfx::GpuReading> StageRender::take_gpu_reading() { return handle_->take_gpu_reading(); }

bool StageRender::work_pending(shell::WindowId window) const {
    if (threaded_) return parked_.contains(window) && handle_->work_pending(target(window));
    auto found = pending_.find(window);
    return found != pending_.end() && found->second;
}

void StageRender::mark_target(shell::WindowId window, shell::TargetState state) {
    auto found = parked_.find(window);
    if (found == parked_.end()) return;
    const bool parked = state == shell::TargetState::kParked;
    // A window minimised or covered draws nothing: the renderer withdraws its target until it
    // shows again, and then draws it at once.
    if (found->second != parked) handle_->set_occluded(target(window), parked);
    found->second = parked;
}

bool StageRender::target_flag(shell::WindowId window, bool animating) {
    auto found = parked_.find(window);
    return found != parked_.end() && !found->second && (animating || work_pending(window));
}

void StageRender::resize_target(shell::WindowId window, std::uint32_t width, std::uint32_t height) {
    if (parked_.contains(window)) handle_->resize_target(target(window), width, height);
}

std::vector<shell::RenderNotice> StageRender::take_notices() {
    if (is_threaded()) collect_events(std::nullopt, 0);
    std::vector<shell::RenderNotice> taken;
    taken.swap(notices_);
    return taken;
}

void StageRender::publish(shell::WindowId window, std::unique_ptr<shell::RenderFrame> frame) {
    auto found = parked_.find(window);
    if (found == parked_.end() || found->second) return;
    gfx::PublishedFrame published;
    std::uint64_t serial = 0;
    if (auto* stage = dynamic_cast<StageFrame*>(frame.get())) {
        published = std::move(stage->frame);
        serial = stage->serial;
    } else {
        // A window with nothing of its own yet shows its background.
        published.background = options_.background;
        published.size = handle_->target_size(target(window));
        // The render thread reports a frame only when its identity is new.
        if (threaded_) published.identity = kBackgroundIdentity | ++background_identity_;
    }
    if (threaded_) {
        // The runner paces a window on the reports of its frames, the stage's as the sheets'.
        if (published.kind == gfx::FrameKind::kStage) published.carry_over = true;
        serials_[window][published.identity] = serial;
    }
    const auto started = std::chrono::steady_clock::now();
    handle_->publish(target(window), std::move(published));
    last_draw_ms_ = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (is_threaded()) return;  // the frame's notices come when the render thread wakes the frame thread
    collect_events(window, serial);
}

void StageRender::collect_events(std::optional<shell::WindowId> published, std::uint64_t serial) {
    const double at = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch_).count();
    bool presented = false;
    for (gfx::RenderEvent& event : handle_->take_pending_events()) {
        const auto id = static_cast<shell::WindowId>(event.window.value);
        if (auto* record = std::get_if<dashboard::PerfFrameRecord>(&event.body)) {
            // The frame's paint records go to the App as their own notice, busy while the
            // renderer has more of the window to draw.
            shell::RenderNotice paint{id, 0, at, false, true, std::uint8_t{3}};
            paint.busy = (record->flags & dashboard::PerfFrameRecord::kPendingWork) != 0;
            auto records = std::make_shared<StagePaintRecords>();
            records->frame = std::move(*record);
            paint.records = std::move(records);
            notices_.push_back(std::move(paint));
        } else if (auto* pixels = std::get_if<std::string>(&event.body)) {
            readbacks_[id] = std::move(*pixels);
        } else if (const auto* value = std::get_if<std::uint64_t>(&event.body)) {
            // The deck snapshot the window's frame took: the deck's notice, with its size.
            shell::RenderNotice deck{id, 0, at, false, true, std::uint8_t{4}};
            deck.deck_value = *value;
            notices_.push_back(deck);
        } else if (const auto* stamp = std::get_if<dashboard::PerfStamp>(&event.body)) {
            if (published) {
                presented = presented || id == *published;
                continue;
            }
            // A report covers its frame and any earlier one the render thread replaced unseen.
            std::uint64_t reported = 0;
            auto& serials = serials_[id];
            for (auto entry = serials.begin(); entry != serials.end() && entry->first <= stamp->value;) {
                reported = std::max(reported, entry->second);
                entry = serials.erase(entry);
            }
            notices_.push_back(shell::RenderNotice{id, reported, at, true, true, std::uint8_t{2}});
        } else if (const auto* stats = std::get_if<dashboard::RenderFrameStats>(&event.body); stats && published) {
            // Drawn here: what the host frame cost is the frame's drawing time, not the publish call.
            const float frames = static_cast<float>(std::max<std::uint32_t>(stats->frames, 1));
            if (id == *published) last_draw_ms_ = (stats->encode_ms + stats->present_ms) / frames;
        } else if (const auto* stats = std::get_if<dashboard::RenderFrameStats>(&event.body)) {
            // The frame report with its frame time and late marks; the App holds it for the
            // window's next frame.
            shell::RenderNotice report{id, 0, at, false, true, std::uint8_t{1}};
            const float frames = static_cast<float>(std::max<std::uint32_t>(stats->frames, 1));
            report.frame_ms = (stats->encode_ms + stats->present_ms) / frames;
            report.pending_work = work_pending(id) ? 1 : 0;
            report.late = stats->late;
            report.very_late = stats->lost;
            notices_.push_back(report);
        }
    }
    if (!published) return;
    const shell::WindowId window = *published;
    pending_[window] = handle_->work_pending(target(window));
    // A presented frame answers as a presentation; otherwise as a frame report with its backlog.
    shell::RenderNotice notice{window, serial, at, presented, true, presented ? std::uint8_t{2} : std::uint8_t{0}};
    notice.pending_work = pending_[window] ? 1 : 0;
    notices_.push_back(notice);
}

}  // namespace velmar::velmar_client
