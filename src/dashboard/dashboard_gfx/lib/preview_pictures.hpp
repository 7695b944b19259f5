#pragma once
// The dashboard browser's preview pictures: the viewer records each previewed dashboard at
// 1536 x 960 (the scene's item rasters, keyed by the browser's preview key); the stage keeps one
// raster of each, shared by every window, and a record's image op naming a preview key is drawn
// as a quad over that raster instead of an image of the glyph atlas. Made and used with the GL
// context current, on the thread that renders.
//
//   previews.raster(scene.item_rasters, stage, ops);          // stale previews, no budget
//   pictures.collect(content.ops_above.ops, stage);             // then, in the pass:
//   pictures.draw(logical_width, logical_height, scale);
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dashboard/dashboard/records/direct_records.hpp"
#include "dashboard/dashboard/scene/scene.hpp"

namespace velmar::render_core {
class Quads;
struct RectF;
}  // namespace velmar::render_core

namespace velmar::dashboard_gfx {

class DirectPass;
class FlatSlot;
class PanelTextures;
class StageRenderer;

// Every preview is recorded at this logical size and scale 1, whatever its texture's size.
inline constexpr float kPreviewLogicalWidth = 1536.0f, kPreviewLogicalHeight = 960.0f;

// The part of a preview's texture its picture fills, rows read upward (a raster's first row is
// its texture's last): x, y, width, height in uv.
render_core::RectF preview_uv(const PanelTextures& set);

// A target's view of the stage's preview rasters: which previews its scenes listed, and the
// rasters it made of them.
class PreviewRasters {
public:
    PreviewRasters();
    ~PreviewRasters();
    PreviewRasters(const PreviewRasters&) = delete;
    PreviewRasters& operator=(const PreviewRasters&) = delete;

    // Brings the stage's sets in line with `items` (a preview this target listed before and no
    // longer lists is dropped), then rasters every preview whose record changed. True while a
    // raster waits for glyphs or for a target of its size (it is drawn again next frame).
    bool raster(std::span<const dashboard::ItemRaster> items, StageRenderer& stage, const DirectPass& pass);
    std::uint32_t rastered() const noexcept { return rastered_; }  // in the last call

private:
    std::vector<std::uint64_t> listed_;  // the ids of the items last seen, in order
    std::uint32_t rastered_ = 0;
};

class PreviewPictures {
public:
    static std::expected<std::unique_ptr<PreviewPictures>, std::string> create(int samples);
    ~PreviewPictures();
    PreviewPictures(const PreviewPictures&) = delete;
    PreviewPictures& operator=(const PreviewPictures&) = delete;

    // Adds a quad for each image op whose id names a preview the stage holds a picture of; how
    // many were added. Ops of previews not rastered yet are left out.
    std::size_t collect(std::span<const dashboard::DirectOp> ops, const StageRenderer& stage);
    // Draws what was collected into the bound target (logical size and scale) and starts over.
    void draw(float logical_width, float logical_height, float scale);

private:
    PreviewPictures() = default;
    std::unique_ptr<render_core::Quads> quads_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bindings_;  // GL texture, its binding
    std::size_t collected_ = 0;
};

}  // namespace velmar::dashboard_gfx
