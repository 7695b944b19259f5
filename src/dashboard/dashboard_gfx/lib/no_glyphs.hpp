#pragma once
// Stands in for the glyph ladder while the stage has none (no fonts): text is left out, shapes
// and images still draw. `StageAtlas` picks the stage's ladder when it is live, else this.
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"

namespace velmar::dashboard_gfx {

class NoGlyphs final : public DirectAtlas {
public:
    AtlasHit lookup_exact(const ExactKey&) override { return {AtlasHit::Kind::kFailed}; }
    void submit(const ExactKey&) override {}
    AtlasHit lookup_rung(const GlyphOp&, int) override { return {AtlasHit::Kind::kFailed}; }
    std::optional<AtlasRect> lookup_image(std::uint64_t, std::uint32_t, const ImageBlob*) override {
        return std::nullopt;
    }
    void note_rung(float) override {}
    std::uint64_t atlas_generation() const override { return 0; }
    std::uint64_t landed() const override { return 0; }
};

// The atlas a frame's direct draws encode against, and its pages.
struct StageAtlas {
    explicit StageAtlas(StageRenderer& stage)
        : slot(stage.direct_slot()),
          atlas(slot ? static_cast<DirectAtlas&>(*slot->atlas) : none),
          pages(slot ? slot->atlas->live_pages() : no_pages) {}
    NoGlyphs none;
    const AtlasPages no_pages{};
    DirectSlot* slot;
    DirectAtlas& atlas;
    const AtlasPages& pages;  // the ladder's own: a wait for glyphs that grows an atlas moves it
};

}  // namespace velmar::dashboard_gfx
