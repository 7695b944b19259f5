// The direct op encoder's CPU cost for a frame of 12 panels: each with rounded and bordered
// rects and a page of text, split at the cylinder's 48 stations, against an atlas that holds
// every glyph (the steady state), and the prediction the render loop makes each cycle.
#include <benchmark/benchmark.h>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/exec/lead_predictor.hpp"

namespace {

using namespace velmar::dashboard_gfx;

// Answers each lookup with a hit and ignores submissions, so the encoder's own work is measured
// without rasterising or uploading glyphs.
class ResidentAtlas final : public DirectAtlas {
public:
    AtlasHit lookup_exact(const ExactKey&) override { return hit(); }
    void submit(const ExactKey&) override {}
    AtlasHit lookup_rung(const GlyphOp& glyph, int rung) override {
        AtlasHit found = hit();
        // The integer halving makes rungs share sizes in pairs: 0 and 1 give 8, 2 and 3 give 16, 4
        // and 5 give 32.
        found.raster_size = 8.0f * static_cast<float>(1 << (rung / 2));
        (void)glyph;
        return found;
    }
    std::optional<AtlasRect> lookup_image(std::uint64_t, std::uint32_t, const ImageBlob*) override {
        return AtlasRect{0, 0, 32, 32};
    }
    void note_rung(float) override {}
    // This and `landed` stay constant, so a caller comparing them between frames sees an atlas
    // that has not changed.
    std::uint64_t atlas_generation() const override { return 1; }
    std::uint64_t landed() const override { return 1; }

private:
    static AtlasHit hit() {
        AtlasHit found;
        found.kind = AtlasHit::Kind::kFound;
        found.rect = {4, 4, 7, 10};
        found.bearing_y = 9;
        found.raster_size = 13.0f;
        return found;
    }
};

struct Panel {
    std::vector<DirectOp> ops;
    std::vector<GlyphOp> glyphs;
};

// Forty rows, each a rect with 60 glyphs over it: 10 bordered rects, 30 rounded ones and 2400
// glyphs. The last rect ends at y = 447 and the last pen stands at x = 452.5, both inside the 480
// x 460 clip.
Panel panel() {
    Panel out;
    for (int row = 0; row < 40; ++row) {
        DirectOp op;
        op.tag = row % 4 == 0 ? OpTag::kBorderedRect : OpTag::kRoundedRect;
        op.rect = {8.0f, 8.0f + row * 11.0f, 464.0f, 10.0f};
        op.clip = {0, 0, 480, 460};
        op.border_width = 1.0f;
        for (float& radius : op.radii) radius = 3.0f;
        out.ops.push_back(op);
        for (int column = 0; column < 60; ++column) {
            GlyphOp glyph;
            glyph.glyph_id = static_cast<std::uint32_t>(column + 30);
            glyph.pen_x = 10.0f + column * 7.5f;
            glyph.pen_y = 16.0f + row * 11.0f;
            glyph.size = 12.0f;
            glyph.clip = {0, 0, 480, 460};
            out.glyphs.push_back(glyph);
        }
    }
    return out;
}

void BM_EncodeTwelvePanels(benchmark::State& state) {
    const bool exact = state.range(0) != 0;
    const Panel content = panel();
    ResidentAtlas atlas;
    const ImageMap images;
    std::vector<ImageMiss> misses;
    std::vector<QuadInstance> quads;
    EncodeParams params;
    params.exact = exact;
    params.scale = 1.5f;
    params.image_scale = 1.5f;
    for (auto _ : state) {
        for (int panel_index = 0; panel_index < 12; ++panel_index) {
            // Clearing keeps the capacity, so once the first panel has grown the vector, later
            // ones append without reallocating. It also leaves the last panel's quads for the
            // counter below.
            quads.clear();
            GlyphWaits waits;
            // The last argument is the station width, 480 / 48 = 10 units. A rect from x = 8 to
            // 472 thus reaches into all 48 stations.
            encode_direct_ops({content.ops, content.glyphs, {}}, params, atlas, images, misses, waits, quads,
                              480.0f / 48.0f);
            benchmark::DoNotOptimize(quads.data());
        }
    }
    // Items are source ops and glyphs, not the quads they become: 12 x 2440 = 29280 an iteration.
    state.SetItemsProcessed(state.iterations() * 12 * static_cast<std::int64_t>(content.glyphs.size() + content.ops.size()));
    state.counters["instances/panel"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_EncodeTwelvePanels)->Arg(0)->Arg(1)->ArgName("exact")->Unit(benchmark::kMillisecond);

void BM_LeadPrediction(benchmark::State& state) {
    LeadPredictor predictor;
    // Sixty costs cycling through 4 to 10 fill the history before timing. The loop pushes nothing
    // more, so each prediction works from the same samples.
    for (int sample = 0; sample < 60; ++sample) predictor.push_cost(4.0f + static_cast<float>(sample % 7));
    predictor.timer_slop.push(0.6f);
    for (auto _ : state) benchmark::DoNotOptimize(predictor.predict(16.667f));
}
BENCHMARK(BM_LeadPrediction)->Unit(benchmark::kMicrosecond);

}  // namespace
