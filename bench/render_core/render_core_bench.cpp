// CPU side of a frame: glyph-ladder hits and misses, and filling the batches of a frame of
// 10,000 rects and 2,000 glyphs. No GL context: the atlases keep no texels here.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "paint/render_core/glyph_ladder.hpp"

using namespace velmar::render_core;

namespace {

// Drops every write and growth, so the figures leave out the cost of copying or uploading masks.
class NullStorage final : public AtlasStorage {
public:
    void write(int, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
    void grow(std::uint32_t) override {}
};

StorageFactory null_storage() {
    return [](AtlasKind, std::uint32_t) { return std::make_unique<NullStorage>(); };
}

// A 10 x 12 mask for every glyph: the worker's cost stays out of the frame thread's figures.
RasterizerFactory box_rasterizer() {
    // Keeps no state, and each call of the factory makes its own instance, so nothing is shared
    // between them.
    struct Box final : GlyphRasterizer {
        std::optional<RasterImage> rasterize(const GlyphKey&) override {
            RasterImage image;
            image.width = 10;
            image.height = 12;
            image.top = 12;
            // One byte for each of the 10 x 12 pixels; the count must follow width and height if
            // they change.
            image.bytes.assign(120, 255);
            return image;
        }
    };
    return [] { return std::make_unique<Box>(); };
}

// Indexes 4000 apart give the same key (4001 and 1, for example). Callers here stay below 2000, so
// their keys are distinct.
GlyphKey key_for(std::uint32_t index) { return GlyphLadder::key(0, 0, static_cast<std::uint16_t>(index % 4000), 16.0f, 0, 0); }

// Asks for the first `glyphs` keys and then waits up to ten seconds for the ladder to go idle. It
// uses frame number 1, so a caller that begins more frames counts on from 2.
void warm(GlyphLadder& ladder, std::uint32_t glyphs) {
    ladder.begin_frame(1);
    for (std::uint32_t index = 0; index < glyphs; ++index) ladder.lookup_rung(key_for(index), 2);
    ladder.wait_idle(std::chrono::seconds(10));
}

void BM_LadderHit(benchmark::State& state) {
    GlyphLadder ladder(8192, null_storage(), box_rasterizer());
    warm(ladder, 256);
    std::uint32_t index = 0;
    for (auto _ : state) {
        // Stays within the 256 keys that were warmed, with the same second argument. The counter's
        // wrap at 2^32 does not break the cycle, since that is a multiple of 256.
        benchmark::DoNotOptimize(ladder.lookup_rung(key_for(index++ % 256), 2));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LadderHit);

void BM_LadderMiss(benchmark::State& state) {
    GlyphLadder ladder(8192, null_storage(), box_rasterizer());
    ladder.begin_frame(1);
    std::uint16_t glyph = 0;
    // The first size serves glyphs 1 to 65535. The next increment wraps to 0 and raises the size
    // to about 8.501 before the key is made, so glyph 0 does not repeat an earlier pair.
    float size = 8.5f;
    for (auto _ : state) {
        // A fresh key every time: a table probe, a table entry and a channel send.
        if (++glyph == 0) size += 0.001f;
        benchmark::DoNotOptimize(ladder.lookup(GlyphLadder::key(1, 0, glyph, size, 0, 0)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LadderMiss);

void BM_Frame10kRects2kGlyphs(benchmark::State& state) {
    GlyphLadder ladder(8192, null_storage(), box_rasterizer());
    warm(ladder, 2000);
    // Kept outside the loop: clearing a vector keeps its capacity, so later frames fill `rects`
    // without allocating.
    std::vector<RectVertex> rects;
    QuadList glyphs;
    std::uint64_t frame = 2;
    for (auto _ : state) {
        ladder.begin_frame(frame++);
        ladder.drain_results();
        rects.clear();
        glyphs.clear();
        for (int index = 0; index < 10000; ++index) {
            // A grid of 100 columns: index 257 lands at x 912, y 20. The 14 x 8 rects leave a gap
            // of 2 both ways, and every third one is rounded.
            const float x = static_cast<float>(index % 100) * 16.0f, y = static_cast<float>(index / 100) * 10.0f;
            const float radius = index % 3 == 0 ? 4.0f : 0.0f;
            push_rect(rects, {x, y, 14.0f, 8.0f}, {radius, radius, radius, radius}, {0.2f, 0.3f, 0.4f, 1.0f});
        }
        for (std::uint32_t index = 0; index < 2000; ++index) {
            ladder.mark_live_rung(16.0f);
            const LadderLookup hit = ladder.lookup_rung(key_for(index), 2);
            // The entry is read only for this kind; any other result draws nothing and lowers
            // glyph_vertices.
            if (hit.kind != LadderLookup::Kind::kEntry) continue;
            push_glyph(glyphs, hit.entry, hit.size, 15.0f, static_cast<float>(index % 200) * 9.0f,
                       static_cast<float>(index / 200) * 18.0f + 14.0f, 1024, 0, {1, 1, 1, 1});
        }
        benchmark::DoNotOptimize(rects.data());
        benchmark::DoNotOptimize(glyphs.vertices().data());
    }
    // The lists are cleared at the start of a frame, so these are the last frame's counts, not
    // totals.
    state.counters["rect_vertices"] = static_cast<double>(rects.size());
    state.counters["glyph_vertices"] = static_cast<double>(glyphs.vertices().size());
}
BENCHMARK(BM_Frame10kRects2kGlyphs)->Unit(benchmark::kMicrosecond);

}  // namespace
