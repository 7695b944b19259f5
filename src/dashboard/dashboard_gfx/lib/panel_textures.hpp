#pragma once
// The GPU objects behind one rastered picture of a panel or preview: its mip-mapped texture,
// the uniforms the stage draws its quads with, the rect batches it is rastered with and the
// direct caches of its layers. A new size becomes a pending texture that the next raster
// adopts, so the old picture stays on screen until the new one is drawn. Made and used with the
// GL context current, on the thread that renders.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"
#include "dashboard/dashboard_gfx/direct/panel_direct.hpp"
#include "dashboard/dashboard_gfx/lib/mip_gen.hpp"

namespace velmar::render_core {
class Rects;
}

namespace velmar::dashboard {
struct Retained;
}  // namespace velmar::dashboard

namespace velmar::dashboard_gfx {

class DirectPass;
class FlatSlot;
struct AtlasPages;
using dashboard::Retained;

inline constexpr int kPanelUniforms = 7;  // body, band, two pills, name label, halo, pill outline
inline constexpr int kPanelLayers = 5;

// Levels of a complete mip chain: floor(log2(max side)) + 1.
std::uint32_t mip_levels(std::uint32_t width, std::uint32_t height) noexcept;
// Whole megatexels, for the texture churn counter.
std::uint64_t created_megatexels(std::uint32_t width, std::uint32_t height) noexcept;
// The scale a picture of logical size (lw, lh) is rastered at into a texture of (tw, th): the
// wanted one when it fits, else the texture's own ratio stepped down.
float raster_scale(std::uint32_t texture_width, std::uint32_t texture_height, float logical_width, float logical_height,
                   float wanted);

// A painted picture: rect triangles under and over, the record whose ops and glyphs draw
// between, a key and the background.
struct PanelPicture {
    std::span<const RectVertex> under, top;
    const Retained* record = nullptr;
    std::uint64_t key = 0;
    std::array<float, 3> background{};  // linear
};

// What a raster needs of the direct pass.
struct RasterOps {
    const DirectPass* pass = nullptr;
    FlatSlot* slot = nullptr;
    DirectAtlas* atlas = nullptr;
    const AtlasPages* pages = nullptr;
    const ImageMap* images = nullptr;
    std::vector<ImageMiss>* misses = nullptr;
};

class PanelTextures {
public:
    static constexpr std::uint64_t kNoRaster = ~std::uint64_t{0};
    static std::expected<std::unique_ptr<PanelTextures>, std::string> create(int stage_samples);
    ~PanelTextures();
    PanelTextures(const PanelTextures&) = delete;
    // Back to what `create` returns, its programs and buffers kept: a set handed from a panel
    // that no longer needs it to one that does costs no shader builds.
    void recycle();
    PanelTextures& operator=(const PanelTextures&) = delete;

    // Called every frame with the wanted size; true when anything changed.
    bool ensure_texture(std::uint32_t width, std::uint32_t height, float content_scale);
    void adopt_pending();
    // Rasters the picture into level 0 (through `msaa_texture`, a 4-sample texture of the same
    // size, when given); the wall time in ms. The caller fills the mip levels next.
    float record_raster(const PanelPicture& picture, std::optional<std::uint32_t> msaa_texture, const RasterOps& ops,
                        float logical_width, float logical_height, float scale);
    // Levels 1 and up from level 0, through a chain kept until the texture changes.
    void fill_mips(const MipGen& mipgen);
    // The same picture as record_raster and fill_mips, drawn into a back texture of the size and
    // scale the next raster fills, a step a call, and swapped in only when it is whole: the
    // texture shown holds the last whole picture until then. Each call draws the next band of
    // rows of the rects, then of the record's ops, and the last one the mip levels, answering
    // how it went; `whole` draws every step left in this call. A call for another key starts over.
    struct StepDone {
        bool glyphs_pending = false;  // the ops missed glyphs still on their way to the atlas
        bool images_missed = false;   // and asked for images the stage does not hold yet
    };
    std::optional<StepDone> raster_step(const PanelPicture& picture, std::optional<std::uint32_t> msaa_texture,
                                        const RasterOps& ops, float logical_width, float logical_height, float scale,
                                        const MipGen& mipgen, bool whole);
    // A back raster is under way.
    bool stepping() const noexcept { return steps_.has_value(); }
    void drop_steps();

    std::uint32_t texture() const noexcept { return current_.texture; }
    std::uint32_t width() const noexcept { return current_.width; }
    std::uint32_t height() const noexcept { return current_.height; }
    std::uint32_t mip_count() const noexcept { return current_.levels; }
    float content_scale() const noexcept { return current_.content_scale; }
    bool has_pending() const noexcept { return pending_.has_value(); }
    // What the next raster fills: the pending texture's size and scale when one waits.
    std::array<std::uint32_t, 2> drawn_size() const noexcept {
        return pending_ ? std::array<std::uint32_t, 2>{pending_->width, pending_->height}
                        : std::array<std::uint32_t, 2>{current_.width, current_.height};
    }
    float drawn_scale() const noexcept { return pending_ ? pending_->content_scale : current_.content_scale; }
    bool holds_picture() const noexcept { return holds_picture_; }
    std::uint64_t raster_generation() const noexcept { return raster_generation_; }
    std::uint32_t uniform(int index) const noexcept { return uniforms_[static_cast<std::size_t>(index)]->id(); }
    PanelDirect& direct(int layer) { return directs_[static_cast<std::size_t>(layer)]; }

    std::uint64_t raster_key = kNoRaster;
    float last_raster_ms = 0.0f;

private:
    struct PanelTexture {
        std::uint32_t texture = 0, framebuffer = 0;  // the framebuffer renders into level 0
        std::uint32_t width = 0, height = 0, levels = 1;
        float content_scale = 1.0f;
    };
    // A back raster under way: its key, the texture it draws into, the scale its rects were
    // uploaded at, the first row of the next band of rects and of ops, and what its ops missed.
    struct Steps {
        std::uint64_t key = 0;
        PanelTexture back;
        float scale = 1.0f;
        bool msaa = false;  // its rects go through the stage's multisampled target
        std::uint32_t rect_row = 0, ops_row = 0;
        bool glyphs_pending = false, images_missed = false;
    };
    // Rows a call: whole raster tiles. The rects go at every sample, the ops at one.
    static constexpr std::uint32_t kRectRows = 32;
    static constexpr std::uint32_t kOpsRows = 128;

    PanelTextures() = default;
    // The next band of the back raster; false (drawing nothing) once every band is drawn.
    bool draw_band(Steps& steps, const PanelPicture& picture, std::optional<std::uint32_t> msaa_texture,
                   const RasterOps& ops);
    static PanelTexture make_texture(std::uint32_t width, std::uint32_t height, float content_scale);
    static void drop(PanelTexture& texture);

    PanelTexture current_;
    std::optional<PanelTexture> pending_;
    std::array<std::unique_ptr<UniBuffer>, kPanelUniforms> uniforms_;
    std::array<PanelDirect, kPanelLayers> directs_;
    std::unique_ptr<render_core::Rects> rects_, msaa_rects_;
    std::uint32_t msaa_framebuffer_ = 0;
    std::optional<MipChain> mip_chain_;  // built on first need, dropped with its texture
    std::optional<Steps> steps_;
    std::uint64_t raster_generation_ = 0;
    bool holds_picture_ = false;
};

}  // namespace velmar::dashboard_gfx
