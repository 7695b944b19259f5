#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"

#include <epoxy/gl.h>

#include <algorithm>

#include "base/panic.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/lib/preview_pictures.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/renderers.hpp"

namespace velmar::dashboard_gfx {
namespace {

void fill(render_core::Rects& rects, const std::vector<RectVertex>& vertices, float width, float height, float scale) {
    rects.clear();
    rects.extend_vertices(std::span<const RectVertex>(vertices));
    rects.upload(width, height, scale);
}

}  // namespace

std::expected<std::unique_ptr<SheetLayer>, std::string> SheetLayer::create(int samples) {
    std::unique_ptr<SheetLayer> layer(new SheetLayer());
    auto below = render_core::Rects::create(samples);
    if (!below) return std::unexpected(below.error().message);
    auto above = render_core::Rects::create(samples);
    if (!above) return std::unexpected(above.error().message);
    layer->below_ = std::move(*below);
    layer->above_ = std::move(*above);
    auto pictures = PreviewPictures::create(samples);
    if (!pictures) return std::unexpected(pictures.error());
    layer->pictures_ = std::move(*pictures);
    return layer;
}

SheetLayer::~SheetLayer() = default;

StageReport SheetLayer::draw(const SheetContent& content, StageRenderer& stage, PixelSize target, float scale) {
    StageReport report;
    const float width = std::max(static_cast<float>(target.width) / scale, 1.0f);
    const float height = std::max(static_cast<float>(target.height) / scale, 1.0f);

    const RectKey rect_key{content.generation, width, height, scale};
    if (rect_key_ != rect_key) {
        fill(*below_, content.rects_below, width, height, scale);
        fill(*above_, content.rects_above, width, height, scale);
        rect_key_ = rect_key;
        ++rect_uploads_;
    }

    DirectSlot* slot = stage.direct_slot();
    if (slot) {
        if (!flat_below_ || flat_generation_ != stage.direct_generation()) {
            flat_below_ = std::make_unique<FlatSlot>();
            flat_above_ = std::make_unique<FlatSlot>();
            flat_generation_ = stage.direct_generation();
            flat_key_.reset();
        }
        VELMAR_ASSERT(flat_above_ != nullptr, "set above");
        // Images and landed glyphs count only while an encode is waiting for them.
        FlatKey key{content.generation, slot->atlas->atlas_generation(), 0, 0, width, height, scale};
        if (flat_pending_) key.images = stage.image_generation(), key.landed = slot->atlas->landed();
        if (flat_key_ != key) {
            auto& misses = stage.image_misses();
            const std::size_t misses_before = misses.size();
            const auto& below = content.ops_below;
            const auto& above = content.ops_above;
            const bool pending_below = flat_below_->encode_flat(*slot->atlas, below, {below.ops, below.glyphs, below.late_ops},
                                                                width, height, scale, stage.images(), misses, 0);
            const bool pending_above = flat_above_->encode_flat(*slot->atlas, above, {above.ops, above.glyphs, above.late_ops},
                                                                width, height, scale, stage.images(), misses, 0);
            // An image naming a dashboard preview is drawn from the stage's raster of it, never
            // from the atlas: it misses nothing, and waiting for it would keep the sheet pending.
            const auto& previews = stage.previews();
            std::erase_if(misses, [&](const ImageMiss& miss) { return previews.contains(miss.key); });
            flat_glyphs_pending_ = pending_below || pending_above;
            flat_pending_ = flat_glyphs_pending_ || misses.size() > misses_before;
            if (flat_pending_) key.images = stage.image_generation(), key.landed = slot->atlas->landed();
            flat_key_ = key;
            report.flat_builds = 1;
        }
        // Glyphs still missing want another frame only while the ladder has rasters in flight: a
        // stopped rasteriser or a failed glyph would otherwise ask for frames for ever. A missed
        // image asks for none: the frame thread hears of it through the report's misses, and the
        // image's arrival redraws the window (and, moving the image generation, re-encodes), so
        // an image nobody delivers leaves the window idle.
        const bool rastering = slot->ladder && !slot->ladder->worker_gone() && slot->ladder->requested_count() > 0;
        report.pending = flat_glyphs_pending_ && rastering;
        report.rasters_in_flight = slot->ladder && !slot->ladder->worker_gone() && slot->ladder->needed_count() > 0;
    }

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    if (!content.over_stage) {
        glClearColor(content.clear[0], content.clear[1], content.clear[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const AtlasPages pages = slot ? slot->atlas->pages() : AtlasPages{};
    // Each layer's pictures lie on its fills and under its ops and texts, so a card's title or
    // badge shows over the preview it names.
    below_->draw();
    pictures_->collect(content.ops_below.ops, stage);
    pictures_->draw(width, height, scale);
    if (slot) slot->pass->draw_flat(*flat_below_, pages);
    above_->draw();
    pictures_->collect(content.ops_above.ops, stage);
    pictures_->draw(width, height, scale);
    if (slot) slot->pass->draw_flat(*flat_above_, pages);
    report.image_misses = std::move(stage.image_misses());
    stage.image_misses().clear();
    return report;
}

}  // namespace velmar::dashboard_gfx
