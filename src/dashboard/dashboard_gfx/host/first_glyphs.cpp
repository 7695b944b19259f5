/*
 * Finds out which glyphs a published frame's window layers need and asks for each key once. The
 * keys come from a trial run of the direct encoder over an atlas that only notes lookups; its
 * other output is thrown away. Keys asked before a sink is connected are remembered, and connect
 * sends them all. One lock covers the sink, the asked set and the closed flag.
 */
#include "dashboard/dashboard_gfx/host/first_glyphs.hpp"

#include "dashboard/dashboard_gfx/cylinder/cylinder_pass.hpp"
#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"

namespace velmar::dashboard_gfx {
namespace {

// An atlas that holds nothing and notes the exact keys asked of it: the encode run over it asks
// for exactly what the frame's own encode will.
class KeyNotes final : public DirectAtlas {
public:
    // Holds a reference, so the vector must outlive this object.
    explicit KeyNotes(std::vector<render_core::GlyphKey>& keys) : keys_(keys) {}
    AtlasHit lookup_exact(const ExactKey& key) override {
        keys_.push_back(exact_ladder_key(key));
        return {};
    }
    void submit(const ExactKey&) override {}
    AtlasHit lookup_rung(const GlyphOp&, int) override { return {}; }
    std::optional<AtlasRect> lookup_image(std::uint64_t, std::uint32_t, const ImageBlob*) override { return std::nullopt; }
    void note_rung(float) override {}
    std::uint64_t atlas_generation() const override { return 0; }
    std::uint64_t landed() const override { return 0; }

private:
    std::vector<render_core::GlyphKey>& keys_;
};

}  // namespace

// Repeated glyphs may give repeated keys; `ask` filters them through its set.
std::vector<render_core::GlyphKey> exact_glyph_keys(std::span<const dashboard::GlyphOp> glyphs, float scale) {
    std::vector<render_core::GlyphKey> keys;
    KeyNotes notes(keys);
    EncodeParams params;
    params.scale = params.image_scale = scale;
    std::vector<ImageMiss> misses;
    GlyphWaits waits;
    std::vector<QuadInstance> quads;
    encode_direct_ops({{}, glyphs, {}}, params, notes, {}, misses, waits, quads, 0.0f);
    return keys;
}

bool FirstGlyphs::ask(const PublishedFrame& frame) {
    const float scale = frame.scale > 0.0f ? frame.scale : 1.0f;
    std::vector<render_core::GlyphKey> fresh;
    std::lock_guard guard(lock_);
    // Tested before the scene, so a closed object answers false even for a frame without one.
    if (closed_) return false;
    if (!frame.scene) return true;
    // The kinds the stage draws as window layers (VignetteSheet::draw_layers).
    for (const dashboard::LayerRaster& layer : frame.scene->label_rasters) {
        if (layer.key >= kOverlayKinds || layer.key == 1 || layer.key == 2) continue;
        const std::shared_ptr<const Retained> record = dashboard::record_of(layer.raster);
        if (!record) continue;
        for (const render_core::GlyphKey& key : exact_glyph_keys(record->glyphs, scale))
            if (asked_.insert(key).second) fresh.push_back(key);
    }
    // After a frame needing a and b, one needing b and c sends only c. Without a sink the keys
    // just stay in the set.
    send(fresh);
    return true;
}

// The swap and the resend share one lock, so no concurrent ask falls between them. The sink runs
// with the lock held and must not call back into this object.
void FirstGlyphs::connect(render_core::GlyphLadder::RequestSink sink) {
    std::lock_guard guard(lock_);
    sink_ = std::move(sink);
    const std::vector<render_core::GlyphKey> keys(asked_.begin(), asked_.end());
    send(keys);
}

void FirstGlyphs::close() {
    std::lock_guard guard(lock_);
    // The asked set is kept, so `asked` still answers after closing.
    closed_ = true;
    sink_ = nullptr;
}

bool FirstGlyphs::asked() const {
    std::lock_guard guard(lock_);
    return !asked_.empty();
}

void FirstGlyphs::send(std::span<const render_core::GlyphKey> keys) {
    if (sink_ && !keys.empty()) sink_(keys);
}

}  // namespace velmar::dashboard_gfx
