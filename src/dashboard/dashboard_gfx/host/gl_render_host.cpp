#include "dashboard/dashboard_gfx/host/gl_render_host.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include <epoxy/gl.h>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_gfx/cylinder/cylinder_pass.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/host/first_glyphs.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/diag/gl_completions.hpp"
#include "dashboard/dashboard_gfx/host/partial_redraw.hpp"
#include "dashboard/dashboard_gfx/lib/panel_bodies.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"
#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/glyph_raster.hpp"
#include "paint/render_core/renderers.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell_gfx/gpu.hpp"

namespace velmar::dashboard_gfx {
namespace {

// sRGB-encoded channel to linear light.
float linear(std::uint32_t byte) {
    const float c = static_cast<float>(byte & 0xffu) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

render_core::Colour linear_colour(std::uint32_t argb) {
    return {linear(argb >> 16), linear(argb >> 8), linear(argb), static_cast<float>(argb >> 24) / 255.0f};
}

// Without fonts the stage still keeps its direct slot: records draw their shapes, no text.
std::unique_ptr<render_core::GlyphRasterizer> no_fonts() { return render_core::make_freetype_rasterizer({}); }

class GlRenderHost final : public RenderHost {
public:
    GlRenderHost(std::unique_ptr<ui_shell_gfx::Gpu> gpu, std::unique_ptr<render_core::Rects> rects,
                 std::unique_ptr<StageRenderer> stage, const HostOptions& options)
        : gpu_(std::move(gpu)),
          rects_(std::move(rects)),
          stage_(std::move(stage)),
          fonts_(options.fonts ? options.fonts : no_fonts),
          vsync_(options.vsync) {
        // The device is current here (boot): the queries are made now.
        if (options.gpu_clock) clock_ = GpuClock::create(gl_timestamp_queries(), options.scratch_bracket);
        completions_ = gl_completions();
        // The glyph ladder now, so that its worker rasters the first frame's chrome text (asked
        // for by the frame thread as it publishes) while the drawing thread readies the first frame.
        stage_->make_direct_slot(fonts_, FillMode::kCut);
        connect_first_glyphs();
    }

    ~GlRenderHost() override {
        // GL objects go while the context is current on this thread; the device goes last.
        if (!targets_.empty()) gpu_->make_current(gpu_->first_target());
        rects_.reset();
        clock_ = GpuClock{};
        completions_.reset();
        targets_.clear();
        stage_.reset();
    }

    void adopt_first(TargetId window) {
        order_.push_back(window);
        targets_[window].surface = nullptr;  // the device's own first target
    }

    void bind_thread() override {
        ui_shell_gfx::WindowTarget& first = gpu_->first_target();
        if (!present_warmed_) {
            // The drawing thread's first bind comes while the App still builds its first scene:
            // what the first present runs is readied now, off that path.
            present_warmed_ = true;
            gpu_->warm_present(first);
        }
        gpu_->make_current(first);
    }
    bool idle_work() override {
        // A window whose first frames went straight into its back buffer gets its samples now,
        // before its first frame drawn whole asks for them.
        for (const TargetId window : order_) {
            ui_shell_gfx::WindowTarget& drawable = surface(window);
            if (!gpu_->samples_owed(drawable)) continue;
            gpu_->make_samples(drawable);
            return true;
        }
        return false;
    }
    void release_thread() override { gpu_->release_current(); }

    std::string adapter_name() const override { return gpu_->adapter_name(); }
    std::uint32_t max_texture_side() const override { return gpu_->max_texture_2d(); }
    bool gpu_clock_present() const override { return !clock_.off(); }
    GpuFramePoller* frame_poller() override { return &poller_; }
    std::shared_ptr<GpuCompletions> gpu_completions() override { return completions_; }
    std::string backend_name() const override { return "Gl"; }
    // One swap presents: GL hands out no drawable to acquire and cannot time the submit apart.
    std::string untimed_spans() const override { return "acquire finish submit reg next_acquire"; }
    void set_ladder_waker(std::function<void()> waker) override { stage_->set_ladder_waker(std::move(waker)); }
    std::shared_ptr<PublishAsks> first_glyphs() override { return first_glyphs_; }
    RenderFigures take_figures() override {
        RenderFigures figures;
        StageRenderer& stage = *stage_;
        figures.lod_rasters = std::exchange(stage.lod_rasters, 0);
        figures.lod_ms = std::exchange(stage.lod_raster_ms, 0.0f);
        figures.thumbnails = std::exchange(stage.preview_rasters, 0);
        figures.rebuilds = std::exchange(stage.rebuilds, 0);
        figures.deferred = std::exchange(stage.deferred, 0);
        figures.flat_builds = std::exchange(stage.flat_builds, 0);
        figures.flat_build_ms = std::exchange(stage.flat_build_ms, 0.0f);
        if (DirectSlot* slot = stage.direct_slot(); slot && slot->ladder) {
            const render_core::LadderStats ladder = slot->ladder->take_stats();
            figures.rung_misses = ladder.misses;
            figures.rungs_landed = ladder.received;
            figures.raster_micros = ladder.raster_micros;
            figures.mask_side = ladder.mask_side;
            figures.colour_side = ladder.colour_side;
            figures.cells = ladder.resident;
            figures.eviction_passes = ladder.eviction_passes;
            figures.parked = ladder.deferred;
            figures.refused = ladder.refused;
        }
        return figures;
    }
    std::vector<TargetId> targets() const override { return order_; }

    void add_target(TargetId window, std::shared_ptr<platform::Window> handle) override {
        if (targets_.contains(window)) panic("target " + debug_form(window) + " already exists");
        auto surface = gpu_->create_surface_target(std::move(handle), vsync_);
        if (!surface) panic("create window surface: " + surface.error().message);
        targets_[window].surface = std::move(*surface);
        order_.push_back(window);
    }

    void remove_target(TargetId window) override {
        // The device's first window stays as long as the device; only its drawing stops.
        if (auto found = targets_.find(window); found != targets_.end()) {
            for (const RecordSummary& preview : found->second.previews) stage_->previews().erase(preview.panel_id);
            if (found->second.surface) gpu_->drop_window_target(*found->second.surface);
        }
        targets_.erase(window);
        std::erase(order_, window);
    }

    bool has_target(TargetId window) const override { return targets_.contains(window); }

    bool resize_target(TargetId window, PixelSize size) override {
        ui_shell_gfx::WindowTarget& target = surface(window);
        size = {std::max(size.width, 1u), std::max(size.height, 1u)};
        if (target.width == size.width && target.height == size.height) return false;
        const bool timed = ui_shell::perf_recording();
        const auto started = std::chrono::steady_clock::now();
        gpu_->resize_targets(target, size.width, size.height);
        if (timed)
            ui_shell::perf_mark_count("resize.configure.us",
                                      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                                     std::chrono::steady_clock::now() - started)
                                                                     .count()));
        return true;
    }

    std::optional<PixelSize> target_size(TargetId window) const override {
        auto entry = targets_.find(window);
        if (entry == targets_.end()) return std::nullopt;
        const ui_shell_gfx::WindowTarget& target = const_surface(entry->second);
        return PixelSize{target.width, target.height};
    }

    std::vector<RecordSummary> target_records(TargetId window) const override {
        auto entry = targets_.find(window);
        return entry == targets_.end() ? std::vector<RecordSummary>{} : entry->second.records;
    }
    void prepare_sheet(TargetId window, PixelSize size) override {
        // A sheet frame keeps the stage's fill: with windows of both kinds a flag of its own
        // would rebuild the ladder and its atlas between their frames.
        prepare_target(window, size, false, stage_->fill_mode() == FillMode::kLegacy);
    }
    StagePrepared prepare_stage(TargetId window, PixelSize size, bool direct_wanted, bool legacy_wanted) override {
        const StagePrepared prepared = prepare_target(window, size, direct_wanted, legacy_wanted);
        // The pictures the scene's image records name are in the image table before the draw.
        stage_->upload_images();
        return prepared;
    }
    std::uint64_t records_signature(TargetId window) const override {
        auto entry = targets_.find(window);
        return entry == targets_.end() ? 0 : dashboard_gfx::records_signature(entry->second.records);
    }
    std::vector<RecordSummary> target_previews(TargetId window) const override {
        auto entry = targets_.find(window);
        return entry == targets_.end() ? std::vector<RecordSummary>{} : entry->second.previews;
    }

    void set_phase(bool on) override { phase_ = on; }

    // GL hands out no drawable ahead of the next frame; waiting for the swap just issued to
    // complete stands in for it: it returns on the display's refresh when the swap had to wait.
    std::optional<AcquireSample> acquire_next(TargetId window) override {
        if (!phase_ || !targets_.contains(window)) return std::nullopt;
        const auto started = std::chrono::steady_clock::now();
        glFinish();
        const auto done = std::chrono::steady_clock::now();
        return AcquireSample{std::chrono::duration<float, std::milli>(done - started).count(),
                             dashboard::clock_now_ms()};
    }

    bool vsync() const override { return vsync_; }
    void set_vsync(bool on) override {
        vsync_ = on;
        for (auto& [window, target] : targets_) gpu_->set_vsync(surface(window), on);
    }
    void set_frame_period(Duration period) override { period_ = period; }

    AcquireState acquire_state(TargetId window) const override { return entry(window).state; }
    void set_acquire_state(TargetId window, AcquireState state) override { entry(window).state = state; }

    void request_readback(TargetId window) override { entry(window).golden_requested = true; }
    std::optional<std::string> take_readback(TargetId window) override {
        RenderTarget& target = entry(window);
        auto pixels = std::move(target.readback);
        target.readback.reset();
        return pixels;
    }

    void apply_stage_update(const StageUpdate& update) override {
        stage_->apply(update);
        ++stage_changes_;
    }
    std::uint64_t image_generation() const override { return stage_->image_generation(); }

    std::optional<FrameResult> frame(TargetId window, const PublishedFrame& frame, double now_ms) override {
        std::optional<FrameResult> result = draw(window, frame, now_ms);
        if (!result) return result;
        RenderTarget& target = entry(window);
        result->panels = target.records;
        result->previews = target.previews;
        result->image_misses = std::exchange(target.misses, {});
        result->preview_ids = std::exchange(target.preview_ids, {});
        return result;
    }

private:
    // The fill for the target's next frame, at its size; the frame's draw then finds it prepared.
    StagePrepared prepare_target(TargetId window, PixelSize size, bool direct_wanted, bool legacy_wanted) {
        ensure_size(window, size);
        if (!targets_.contains(window)) panic("a target this host owns");
        // The stage and the sheet test against the window's depth; boot asks for it on every window
        // (a window's targets are made at its first frame, which may not have come yet).
        if (!gpu_->settings().depth) panic("dashboard windows carry depth (gpu_spec_of)");
        const FillResult fill = stage_->set_fill(fonts_, direct_wanted, legacy_wanted);
        // A first frame in another fill mode has a new ladder: the glyphs asked for go to it.
        if (first_glyphs_ && stage_->direct_generation() != first_glyphs_generation_) connect_first_glyphs();
        prepared_ = window;
        return {fill.direct_draw_on, fill.slot_live};
    }
    std::optional<FrameResult> draw(TargetId window, const PublishedFrame& frame, double now_ms) {
        if (!targets_.contains(window)) panic("a target this host owns");
        const bool prepared = std::exchange(prepared_, std::nullopt) == window;
        RenderTarget& target = entry(window);
        // A target out of normal acquiring is refused before any GPU work, and counted.
        if (std::holds_alternative<Withdrawn>(target.state)) {
            ui_shell::perf_mark("acquire.guard_refused", 1);
            return std::nullopt;
        }
        ui_shell_gfx::WindowTarget& drawable = surface(window);
        const auto started = std::chrono::steady_clock::now();
        timed_ = !order_.empty() && order_.front() == window && !clock_.off();
        // A turning ring goes to the single-sampled target where the device offers one (a software
        // renderer, where the samples cost most of the frame); its picture is drawn whole. So
        // does a frame drawn round a cover, where the window can take it.
        const bool turning = PartialRedraw::turning(frame, now_ms);
        const std::optional<TargetCover> cover = turning ? std::nullopt : frame_cover(window, target, drawable, frame, now_ms);
        if (!gpu_->begin_frame(drawable, turning, cover.has_value())) {
            timed_ = false;
            if (!std::holds_alternative<Settled>(target.state)) ui_shell::perf_mark("acquire.guard_refused", 1);
            target.state = RetryAt{std::chrono::steady_clock::now() + period_};
            return std::nullopt;
        }
        target.state = Settled{};
        // Text whose glyphs are still being rastered waits for them, no longer than the last frame
        // took: drawn without it, the frame would be drawn again whole once they land. The first
        // frame waits (as long as a frame may) only for the chrome's glyphs asked for as it was
        // published, most of them resident by now; otherwise the window's first picture comes first.
        std::chrono::steady_clock::duration patience =
            std::min<std::chrono::steady_clock::duration>(last_frame_, kGlyphPatience);
        if (const std::shared_ptr<FirstGlyphs> asks = std::exchange(first_glyphs_, nullptr)) {
            if (asks->asked()) patience = kGlyphPatience;
            asks->close();
        }
        if (DirectSlot* slot = stage_->direct_slot()) slot->atlas->set_patience(patience);
        // The stage and the sheet test against the window's depth; boot asks for it on every window
        // (and a back buffer stands for the target only with a depth of its own).
        if (drawable.depth == 0 && !drawable.drawn_window) panic("dashboard windows carry depth (gpu_spec_of)");
        if (timed_) clock_.begin_frame();
        const float scale = frame.scale > 0.0f ? frame.scale : 1.0f;
        // The fill was set when the target was prepared; a caller that drew without preparing
        // gets the preparation here, at the target's size.
        if (!prepared) prepare_frame(*this, window, {drawable.width, drawable.height}, frame);
        prepared_.reset();
        if (frame.sheet && !frame.scene) return draw_sheet(target, drawable, *frame.sheet, scale, started);
        if (frame.scene) {
            const bool root = !order_.empty() && order_.front() == window;
            return draw_ring(target, drawable, frame, scale, now_ms, started, root, cover);
        }
        const render_core::Colour background = linear_colour(frame.background);
        gpu_->clear(background[0], background[1], background[2], 1.0);
        rects_->clear();
        target.records.clear();
        for (const PanelEntry& panel : frame.panels) {
            const float radius = std::min(panel.width, panel.height) * 0.04f;
            rects_->push({panel.x, panel.y, panel.width, panel.height}, {radius, radius, radius, radius},
                         linear_colour(panel.colour));
            target.records.push_back({panel.id, panel.body ? panel.body->generation : 0});
        }
        const float logical_width = static_cast<float>(drawable.width) / scale;
        const float logical_height = static_cast<float>(drawable.height) / scale;
        rects_->upload(logical_width, logical_height, scale);
        rects_->draw();
        // A panel that carries its record shows it over its rect.
        if (!target.bodies) target.bodies = std::make_unique<PanelBodies>();
        target.bodies->draw(frame, *stage_, logical_width, logical_height, scale);
        FrameResult result = finish(target, drawable, started);
        result.pending_work = target.bodies->pending();
        return result;
    }

    struct RenderTarget;

    void connect_first_glyphs() {
        DirectSlot* slot = stage_->direct_slot();
        if (!first_glyphs_ || !slot) return;
        first_glyphs_->connect(slot->ladder->request_sink());
        first_glyphs_generation_ = stage_->direct_generation();
    }

    // The target's drawing state, made on its first stage or sheet frame.
    static VignetteSheet& vignette_sheet(RenderTarget& target) {
        if (!target.sheet) target.sheet = std::make_unique<VignetteSheet>();
        return *target.sheet;
    }

    FrameResult draw_sheet(RenderTarget& target, ui_shell_gfx::WindowTarget& drawable, const SheetContent& sheet, float scale,
                           std::chrono::steady_clock::time_point started) {
        target.records.clear();
        StageReport report =
            vignette_sheet(target).draw_sheet(*stage_, sheet, {drawable.width, drawable.height}, scale);
        stage_->flat_builds += report.flat_builds;
        keep_misses(target, report.image_misses);
        FrameResult result = finish(target, drawable, started);
        result.pending_work = report.pending;
        result.deferred_work = report.rasters_in_flight;
        return result;
    }

    // A whole frame under a window's veil held opaque draws only round it, and the present fills
    // the veil into the window at one sample a pixel: a software renderer would shade every
    // sample of the veil and of what lies beneath it, for the same picture. Not for a frame read
    // back or timed, drawn in part, a deck snapshot or a sheet over the ring. Decided before the
    // frame binds its target: the device may draw it straight into the window.
    std::optional<TargetCover> frame_cover(TargetId window, RenderTarget& target, const ui_shell_gfx::WindowTarget& drawable,
                                           const PublishedFrame& frame, double now_ms) {
        if (!frame.scene || frame.sheet || timed_ || target.golden_requested) return std::nullopt;
        const bool root = !order_.empty() && order_.front() == window;
        if (root && stage_->snapshot_requested) return std::nullopt;
        const DrawnTarget drawn{drawable.generation, drawable.width, drawable.height, stage_changes_};
        if (target.partial.region(frame, drawn, now_ms) || !gpu_->fills_covers()) return std::nullopt;
        const float scale = frame.scale > 0.0f ? frame.scale : 1.0f;
        return stage_->frame_cover(*frame.scene, {drawable.width, drawable.height}, scale, now_ms);
    }

    FrameResult draw_ring(RenderTarget& target, ui_shell_gfx::WindowTarget& drawable, const PublishedFrame& frame, float scale,
                          double now_ms, std::chrono::steady_clock::time_point started, bool root,
                          const std::optional<TargetCover>& cover) {
        // The stage is multisampled, so its fill set-up has built the slot and its pass.
        DirectSlot* slot = stage_->direct_slot();
        VELMAR_ASSERT(slot != nullptr, "a multisampled stage holds its direct slot");
        const DirectPass& pass = *slot->pass;
        VignetteSheet& ring = vignette_sheet(target);
        ring.picture_path = frame.raster_mode != 0;
        ring.raster_reserve = frame.raster_reserve;
        // A golden read-back's frame shows each turning panel's whole kept picture.
        ring.finish_rasters = target.golden_requested;
        // The deck asked for the Dashboard's picture: the main window's stage, as the deck would
        // stand over it.
        ring.deck_snapshot_asked = root && stage_->snapshot_requested;
        const render_core::Colour background = linear_colour(frame.background);
        const CylinderColours colours =
            cylinder_colours({background[0], background[1], background[2]}, frame.scene->look);
        // A still ring whose window layers alone changed draws only where they did.
        const DrawnTarget drawn{drawable.generation, drawable.width, drawable.height, stage_changes_};
        const std::optional<PixelRect> region = cover ? std::nullopt : target.partial.region(frame, drawn, now_ms);
        if (region) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(region->x, region->y, region->width, region->height);
        }
        // A whole frame clears nothing here when its backdrop covers every sample (copied from the
        // kept one, or drawn at full strength, which blends over whatever the samples held with
        // an alpha of one), and the stage clears the depth after its backdrop (each a full pass
        // on a software renderer).
        const bool covered = !region &&
                             (cover || ring.copy_backdrop(*stage_, {drawable.width, drawable.height}, colours, *frame.scene, now_ms) ||
                              VignetteSheet::backdrop_covers(*stage_, *frame.scene, now_ms));
        if (!covered) gpu_->clear(background[0], background[1], background[2], 1.0);
        const std::optional<PassStamps> stamps = timed_ ? clock_.pass_stamps() : std::nullopt;
        // The stage stamps the ring's draws and the viewer's overlay where each begins and ends.
        ring.pass_stamp = nullptr;
        if (stamps)
            ring.pass_stamp = [this, base = stamps->base](VignetteSheet::PassMark mark) {
                clock_.write_stamp(base + static_cast<std::uint32_t>(mark));
            };
        const auto draw = [&] {
            return stage_->draw_frame(ring, *frame.scene, pass, {drawable.width, drawable.height}, scale, now_ms,
                                      colours, cover ? std::optional(cover->box) : std::nullopt);
        };
        const auto draw_again = [&] {
            gpu_->clear(background[0], background[1], background[2], 1.0);
            return draw();
        };
        StageReport report = draw();
        // A draw made again rasters nothing new: the first draw's preview list stands.
        std::vector<std::uint64_t> preview_ids = std::move(report.preview_ids);
        // A pass that left the box (one rastering into a texture of its own turns the scissor
        // off) may have drawn over the kept frame: the whole target is drawn again.
        bool drew_in_part = region.has_value();
        const auto kept_to_the_box = [&] {
            if (!drew_in_part || glIsEnabled(GL_SCISSOR_TEST)) return;
            drew_in_part = false;
            report = draw_again();
        };
        kept_to_the_box();
        // Nothing moves while a box is drawn again: its new glyphs (a minute's digit) are waited
        // for and the box drawn once more, rather than shown as stand-ins and drawn by more frames.
        if (drew_in_part && report.pending && !stamps && glyphs_landed(kGlyphPatience)) {
            report = draw_again();
            kept_to_the_box();
        }
        ring.pass_stamp = nullptr;
        target.records = std::move(report.records);
        target.previews = std::move(report.previews);
        if (!report.preview_ids.empty()) preview_ids = std::move(report.preview_ids);
        target.preview_ids = std::move(preview_ids);
        // A sheet of the stage frame (the in-scene dashboard browser) lies over the ring.
        bool sheet_pending = false, sheet_rastering = false;
        if (frame.sheet) {
            StageReport sheet = ring.draw_sheet(*stage_, *frame.sheet, {drawable.width, drawable.height}, scale);
            sheet_pending = sheet.pending;
            sheet_rastering = sheet.rasters_in_flight;
            stage_->flat_builds += sheet.flat_builds;
            keep_misses(target, sheet.image_misses);
        }
        keep_misses(target, stage_->image_misses());
        stage_->image_misses().clear();
        glDisable(GL_SCISSOR_TEST);  // the resolve and the read-back take the whole target
        const std::optional<PixelSize> snapshot = ring.deck_snapshot_taken();
        if (snapshot) stage_->snapshot_requested = false;
        // Drawn in part, the frame differs from the one before only in the box: only the box is
        // resolved again. A ring's whole frame keeps its resolve for such a frame once the ring
        // has stood still for two frames: the first frames of a window (whose copy out of the kept
        // pixels would compile a program of its own on a software renderer) and a moving ring's
        // go straight to the window.
        const std::optional<ui_shell_gfx::ChangedBox> changed =
            drew_in_part ? std::optional(ui_shell_gfx::ChangedBox{region->x, region->y, region->width, region->height})
                         : std::nullopt;
        // A covered frame is not kept, and no frame drawn in part follows it: the samples under
        // the cover were left as they were.
        const bool keep = !cover && target.partial.holds_still() && PartialRedraw::may_follow(frame, now_ms);
        const std::optional<ui_shell_gfx::CoverFill> fill =
            cover ? std::optional(ui_shell_gfx::CoverFill{{cover->box.x, cover->box.y, cover->box.width, cover->box.height},
                                                          cover->colour})
                  : std::nullopt;
        FrameResult result = finish(target, drawable, started, changed, keep, fill);
        result.deck_snapshot = snapshot;
        result.pending_work = report.pending || sheet_pending;
        result.deferred_work = sheet_rastering || report.rasters_in_flight;
        if (cover) target.partial.forget();
        else target.partial.drawn(frame, drawn, now_ms, drew_in_part ? region : std::nullopt, result.pending_work);
        return result;
    }

    // How long a box drawn again waits for the glyphs it asked for.
    static constexpr std::chrono::milliseconds kGlyphPatience{40};

    // True once every glyph asked for has been rastered into the atlas, within `patience`.
    bool glyphs_landed(std::chrono::milliseconds patience) {
        DirectSlot* slot = stage_->direct_slot();
        return slot && slot->ladder && slot->ladder->wait_idle(patience);
    }

    // The frame's image misses wait on the target until the frame's result carries them to the
    // frame thread, each once and a bounded few.
    static void keep_misses(RenderTarget& target, const std::vector<ImageMiss>& misses) {
        constexpr std::size_t kKept = 256;
        for (const ImageMiss& miss : misses) {
            const std::pair<std::uint64_t, std::uint32_t> key{miss.key, miss.side};
            if (target.misses.size() < kKept && std::find(target.misses.begin(), target.misses.end(), key) == target.misses.end())
                target.misses.push_back(key);
        }
    }

    FrameResult finish(RenderTarget& target, ui_shell_gfx::WindowTarget& drawable, std::chrono::steady_clock::time_point started,
                       std::optional<ui_shell_gfx::ChangedBox> changed = std::nullopt, bool keep = false,
                       std::optional<ui_shell_gfx::CoverFill> cover = std::nullopt) {
        // The frame's last stretch, counted in present_ms: the golden read-back, the clock's end
        // stamp and the present. GL reads the pixels back before the swap (the back buffer is
        // undefined after it), so the read that blocks until the pixels are out comes first.
        const auto encoded = std::chrono::steady_clock::now();
        if (target.golden_requested) {
            auto pixels = gpu_->read_pixels(drawable);
            target.readback = std::string(pixels.begin(), pixels.end());
            target.golden_requested = false;
        }
        if (timed_)
            if (auto end = clock_.end_stamp()) clock_.write_stamp(*end);
        if (timed_) clock_.end_frame(true);
        const auto swapping = std::chrono::steady_clock::now();
        gpu_->present(drawable, changed, keep, cover);
        const auto presented = std::chrono::steady_clock::now();
        last_frame_ = presented - started;
        FrameResult result;
        result.submission = poller_.on_submit(presented);
        result.present_span = std::pair{swapping, presented};
        if (timed_) {
            clock_.arm_readbacks();
            result.gpu = clock_.read_back();
            result.gpu_frames_skipped = clock_.frames_skipped;
            result.gpu_invalid_readings = clock_.invalid_readings;
            result.gpu_overlong_passes = clock_.overlong_passes;
            timed_ = false;
        }
        result.presented = true;
        result.encode_ms = std::chrono::duration<float, std::milli>(encoded - started).count();
        result.present_ms = std::chrono::duration<float, std::milli>(presented - encoded).count();
        return result;
    }

    struct RenderTarget {
        std::unique_ptr<ui_shell_gfx::WindowTarget> surface;  // null: the device's first target
        AcquireState state = Settled{};
        std::vector<RecordSummary> records;
        std::vector<RecordSummary> previews;
        std::vector<std::pair<std::uint64_t, std::uint32_t>> misses;  // until the frame's result carries them
        std::vector<std::uint64_t> preview_ids;  // the last ring frame's, when it rastered a preview
        bool golden_requested = false;
        std::optional<std::string> readback;
        std::unique_ptr<VignetteSheet> sheet;  // made on the first stage or sheet frame
        std::unique_ptr<PanelBodies> bodies;  // made on the first stage frame
        PartialRedraw partial;                 // what the next ring frame draws again
    };

    RenderTarget& entry(TargetId window) {
        auto found = targets_.find(window);
        if (found == targets_.end()) no_target(window);
        return found->second;
    }
    const RenderTarget& entry(TargetId window) const {
        auto found = targets_.find(window);
        if (found == targets_.end()) no_target(window);
        return found->second;
    }
    ui_shell_gfx::WindowTarget& surface(TargetId window) {
        RenderTarget& target = entry(window);
        return target.surface ? *target.surface : gpu_->first_target();
    }
    const ui_shell_gfx::WindowTarget& const_surface(const RenderTarget& target) const {
        return target.surface ? *target.surface : gpu_->first_target();
    }

    std::unique_ptr<ui_shell_gfx::Gpu> gpu_;
    std::unique_ptr<render_core::Rects> rects_;
    std::unique_ptr<StageRenderer> stage_;  // the GPU state every target's stage draw shares
    std::function<std::unique_ptr<render_core::GlyphRasterizer>()> fonts_;
    std::map<TargetId, RenderTarget> targets_;
    std::vector<TargetId> order_;
    std::optional<TargetId> prepared_;  // the target `prepare_*` readied for its next frame
    bool vsync_ = true;
    bool present_warmed_ = false;  // the first bind resolved once into the window
    std::uint64_t stage_changes_ = 0;  // stage updates applied
    bool phase_ = false;
    GpuClock clock_;     // the primary window's; Off without DASH_PERF=1
    bool timed_ = false;  // the frame being drawn is the clock's
    // The last frame's time from its start to its present; none before the first.
    std::chrono::steady_clock::duration last_frame_{};
    // Asks for the first frame's chrome glyphs, until that frame is drawn.
    std::shared_ptr<FirstGlyphs> first_glyphs_ = std::make_shared<FirstGlyphs>();
    std::uint64_t first_glyphs_generation_ = 0;  // the direct slot the asks go to
    std::shared_ptr<GpuCompletions> completions_;
    GpuFramePoller poller_;
    Duration period_{16'666'668};
};

}  // namespace

std::expected<std::unique_ptr<RenderHost>, std::string> boot_gl_host(
    const std::vector<std::pair<TargetId, std::shared_ptr<platform::Window>>>& windows, const HostOptions& options) {
    VELMAR_ASSERT(!windows.empty(), "boot takes at least one window");
    ui_shell_gfx::GpuSettings settings;
    settings.texture_size_override = options.texture_limit;
    settings.depth = ui_shell_gfx::DepthFormat::kDepth32Float;
    settings.vsync = options.vsync;
    auto gpu = ui_shell_gfx::Gpu::create(windows.front().second, settings);
    if (!gpu) return std::unexpected(gpu.error().message);
    auto rects = render_core::Rects::create(ui_shell_gfx::kMsaaSamples);
    if (!rects) return std::unexpected("panel rects: " + rects.error().message);
    auto stage = StageRenderer::create(ui_shell_gfx::kMsaaSamples);
    if (!stage) return std::unexpected("stage: " + stage.error());
    (*stage)->rebuild_cap = options.rebuild_cap;
    (*stage)->lod_k = options.lod_k;
    (*stage)->lod_glass = options.lod_glass;
    (*stage)->lod_ms = options.lod_ms;
    if (options.lod_k != 8 || std::abs(options.lod_ms - 6.0f) > 0.000001f || options.lod_glass != 3)
        terminal_line(fmt::format("[viewer] LOD raster budget: k={}, allowance {:.1f} ms, glass {}", options.lod_k,
                                  static_cast<double>(options.lod_ms), options.lod_glass));
    (*stage)->ab_skips = options.ab_skips;
    auto host = std::make_unique<GlRenderHost>(std::move(*gpu), std::move(*rects), std::move(*stage), options);
    host->adopt_first(windows.front().first);
    for (std::size_t more = 1; more < windows.size(); ++more) host->add_target(windows[more].first, windows[more].second);
    return host;
}

}  // namespace velmar::dashboard_gfx
