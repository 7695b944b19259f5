#pragma once
// The direct encoder's atlas over the render core's glyph ladder, and the textures the direct
// pass samples (the ladder's mask and colour pages).
#include <chrono>
#include <cstdint>
#include <memory>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "paint/render_core/glyph_raster.hpp"

namespace velmar::render_core {
class GlyphLadder;
}

namespace velmar::dashboard_gfx {

// The ladder's key of a glyph at its exact device size and position.
render_core::GlyphKey exact_ladder_key(const ExactKey& key);

// The atlas pages a direct draw samples: textures and their sides in texels.
struct AtlasPages {
    std::uint32_t mask_texture = 0, colour_texture = 0;
    std::uint32_t mask_side = 1, colour_side = 1;
};

class LadderAtlas final : public DirectAtlas {
public:
    explicit LadderAtlas(render_core::GlyphLadder& ladder) : ladder_(ladder) {}

    AtlasHit lookup_exact(const ExactKey& key) override;
    void submit(const ExactKey& key) override;
    AtlasHit lookup_rung(const GlyphOp& glyph, int rung) override;
    std::optional<AtlasRect> lookup_image(std::uint64_t id, std::uint32_t size, const ImageBlob* decoded) override;
    void note_rung(float size) override;
    std::uint64_t atlas_generation() const override;
    std::uint64_t landed() const override;
    // Waits for the needed rasters while the patience given for the frame lasts.
    bool await_glyphs() override;

    // How long the frame being drawn may wait for its glyphs, all its waits together.
    void set_patience(std::chrono::steady_clock::duration patience) { patience_ = patience; }

    AtlasPages pages() const;
    // The pages as they stand, kept so by a wait that grows an atlas: a frame's draws hold this.
    const AtlasPages& live_pages() {
        pages_ = pages();
        return pages_;
    }

private:
    render_core::GlyphLadder& ladder_;
    std::chrono::steady_clock::duration patience_{};
    AtlasPages pages_;
};

}  // namespace velmar::dashboard_gfx
