#pragma once
// The GPU glyph cache. Glyphs are rasterised on the "glyph-ladder" thread into a mask atlas and
// a colour atlas (three mip levels each). Sizes round up to a ladder of nine rungs, 8 px times
// the square root of two per rung up to 128 px; the renderer draws a rung's raster scaled to the
// wanted size. While a rung is pending, the nearest larger resident rung stands in, and the
// next rung up is requested ahead of need. Everything but rasterising runs on the owner's thread.
//
//   ladder.begin_frame(frame); ladder.drain_results();
//   auto hit = ladder.lookup_rung(key, glyph_ladder_rung(px));  // then draw hit.entry scaled
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "paint/render_core/atlas.hpp"
#include "paint/render_core/geometry.hpp"
#include "paint/render_core/glyph_raster.hpp"

namespace velmar::render_core {

inline constexpr int kTopRung = 8;
inline constexpr std::size_t kMaxDeferred = 4096;

int glyph_ladder_rung(float pixel_size) noexcept;
float glyph_rung_size(int rung) noexcept;
float glyph_rung_size_for(float pixel_size) noexcept;

struct GlyphEntry {
    std::uint64_t last_used = 0;
    std::uint32_t allocation = 0;
    float rung_size = 0.0f;
    std::uint16_t x = 0, y = 0, width = 0, height = 0;  // level-0 texels, inside the border
    std::int16_t left = 0, top = 0;
    AtlasKind kind = AtlasKind::kMask;
};

struct LadderLookup {
    enum class Kind : std::uint8_t { kEntry, kPending, kEmpty } kind = Kind::kPending;
    GlyphEntry entry;
    float size = 0.0f;  // the rung size the entry was rasterised at
};

struct LadderStats {
    std::size_t deferred = 0, resident = 0;
    std::uint32_t mask_side = 0, colour_side = 0;
    std::uint64_t misses = 0, received = 0, placed = 0, refused = 0, eviction_passes = 0, growths = 0;
    double raster_micros = 0.0;
};

struct RasterRequest {
    GlyphKey key;
    bool prefetch = false;
};
struct RasterResult {
    std::optional<RasterImage> image;
    GlyphKey key;
    float micros = 0.0f;
    bool prefetch = false;
};

class GlyphLadder {
public:
    // The side limit bounds both atlases (at least 256); the mask atlas starts at min(L, 1024),
    // the colour atlas at min(L, 512) and grows to at most 4096.
    GlyphLadder(std::uint32_t side_limit, StorageFactory storage, RasterizerFactory rasterizer);
    // Stops the worker (after the raster in hand, dropping queued work) and joins it.
    ~GlyphLadder();
    GlyphLadder(const GlyphLadder&) = delete;
    GlyphLadder& operator=(const GlyphLadder&) = delete;

    // The key of a shaped glyph at a position; the fractions of x and y pick the subpixel bins.
    static GlyphKey key(std::uint32_t font_source, std::uint32_t face, std::uint16_t glyph, float size, float x, float y,
                        std::uint16_t weight = 400, std::uint32_t flags = 0);

    LadderLookup lookup_rung(const GlyphKey& key, int rung);
    LadderLookup lookup(const GlyphKey& key);
    void prefetch(const GlyphKey& key) { request(key, true); }
    void mark_live_rung(float size) { live_rungs_.insert(size); }
    // A square RGBA image of side s in the colour atlas, keyed by its source and id.
    std::optional<GlyphEntry> image(std::uint64_t source, std::uint64_t id, std::span<const std::uint8_t> rgba, std::uint32_t side);
    void set_waker(std::function<void()> waker);
    // Asks the worker for rasters from any thread, as needed ones; the owner takes them in at its
    // next drain_results. Outlives the ladder safely: once the worker is gone it asks nothing.
    using RequestSink = std::function<void(std::span<const GlyphKey>)>;
    RequestSink request_sink() const;

    void begin_frame(std::uint64_t frame);
    void drain_results();
    LadderStats take_stats();

    GlyphAtlas& atlas(AtlasKind kind) { return kind == AtlasKind::kMask ? *mask_ : *colour_; }
    // Moves whenever an atlas grew into a new texture: the owner then adopts the textures again.
    std::uint64_t atlas_generation() const noexcept { return atlas_generation_; }
    // Moves whenever the worker's answers were taken in: lookups may answer differently now.
    std::uint64_t landed() const noexcept { return landed_; }
    std::size_t requested_count() const { return requested_.size(); }
    std::size_t needed_count() const { return needed_now_; }  // the requests that are not prefetches
    bool worker_gone() const { return worker_gone_; }
    // For tests and shutdown: waits (at most the timeout) until every request is answered.
    bool wait_idle(std::chrono::milliseconds timeout);
    // Waits (until the deadline at most) for the answers to the requests that are not prefetches,
    // taking them in; true when none is left out.
    bool wait_needed(std::chrono::steady_clock::time_point until);

private:
    struct Shared;
    struct ImageKey {
        std::uint64_t source, id;
        bool operator==(const ImageKey&) const = default;
    };
    struct ImageKeyHash {
        std::size_t operator()(const ImageKey& key) const noexcept { return std::hash<std::uint64_t>{}(key.source * 31 + key.id); }
    };

    void request(const GlyphKey& key, bool prefetch);
    bool place(RasterResult& result, bool may_defer);
    void evict_for(GlyphAtlas& atlas, std::uint32_t width, std::uint32_t height);

    std::shared_ptr<Shared> shared_;  // the worker's and the request sinks' too
    std::unique_ptr<GlyphAtlas> mask_, colour_;
    std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> resident_;
    std::unordered_set<GlyphKey, GlyphKeyHash> empty_;
    std::unordered_map<GlyphKey, bool, GlyphKeyHash> requested_;  // key -> prefetch
    std::size_t needed_now_ = 0;
    std::unordered_map<GlyphKey, std::uint64_t, GlyphKeyHash> refused_;
    std::unordered_set<GlyphKey, GlyphKeyHash> marked_;
    std::vector<ImageKey> marked_images_;
    std::set<float> live_rungs_;
    std::unordered_map<ImageKey, GlyphEntry, ImageKeyHash> images_;
    std::vector<RasterResult> deferred_;
    std::uint64_t last_eviction_frame_[2] = {~0ull, ~0ull};
    std::uint64_t eviction_pass_ = 0;
    std::uint64_t frame_ = 0;
    bool worker_gone_ = false;
    std::uint64_t atlas_generation_ = 0;
    std::uint64_t landed_ = 0;
    LadderStats counters_;
    std::thread worker_;  // last: it runs on shared_, joined before anything goes
};

// Appends the quad of a resident entry drawn at `size` px with its pen at (x, y), sampled from
// an atlas of the given side adopted by the quads renderer as `texture`.
void push_glyph(QuadList& quads, const GlyphEntry& entry, float rung_size, float size, float x, float y,
                std::uint32_t atlas_side, std::uint32_t texture, Colour colour);

}  // namespace velmar::render_core
