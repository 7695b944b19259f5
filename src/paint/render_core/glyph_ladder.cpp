/*
 * Keeps rasterised glyphs and small images in two atlases, rasterising glyphs on one worker thread
 * so that a lookup does not wait for a raster. A missed lookup sends a request, the worker answers
 * through the results channel, and drain_results places the image so that a later lookup finds it.
 * When an atlas at its cap has no room, victims are only marked; begin_frame frees them and then
 * retries the rasters held back. The maps and counters have no lock, so the methods that touch
 * them must run on one thread; the worker shares only the channels and the waker.
 */
#include "paint/render_core/glyph_ladder.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "base/log_line.hpp"
#include "base/panic.hpp"
#include "base/thread_name.hpp"

namespace velmar::render_core {

namespace {

// Each rung is the one before times the square root of two, so two steps double the size. The
// table is indexed up to kTopRung and must stay in ascending order for the search below.
constexpr float kRungSizes[] = {8.0f, 11.313708f, 16.0f, 22.627417f, 32.0f, 45.254833f, 64.0f, 90.50967f, 128.0f};

}  // namespace

// Picks the smallest rung that is not below the wanted size, so a glyph is normally scaled down
// when drawn: 17 gives the 22.6 rung. Sizes above 128 take the top rung and are scaled up.
int glyph_ladder_rung(float pixel_size) noexcept {
    if (!(pixel_size > 8.0f)) return 0;  // also NaN
    // The small allowance keeps a size that rounding pushed just over a rung, such as 16.00005,
    // from moving up to the next one.
    const float wanted = pixel_size - 0.0001f;
    for (int rung = 0; rung <= kTopRung; ++rung)
        if (kRungSizes[rung] >= wanted) return rung;
    return kTopRung;
}

float glyph_rung_size(int rung) noexcept { return kRungSizes[std::clamp(rung, 0, kTopRung)]; }
float glyph_rung_size_for(float pixel_size) noexcept { return glyph_rung_size(glyph_ladder_rung(pixel_size)); }

// The state common to the ladder, its worker and the functions from request_sink. Those functions
// share ownership, so it can outlive the ladder.
struct GlyphLadder::Shared {
    Channel<RasterRequest> requests;
    Channel<RasterResult> results;
    std::mutex waker_lock;
    std::shared_ptr<std::function<void()>> waker;
};

namespace {

// The worker's loop: sleep only when the local queue is empty, take in whatever else has arrived,
// rasterise one job and send it back. It ends when either channel is closed or a raster throws.
void glyph_worker_main(Channel<RasterRequest>& requests, Channel<RasterResult>& results,
                       std::mutex& waker_lock, std::shared_ptr<std::function<void()>>& waker, const RasterizerFactory& factory) {
    // Whatever ends this thread, later requests must fail so the ladder notices.
    struct CloseOnExit {
        Channel<RasterRequest>& requests;
        ~CloseOnExit() { requests.close(); }
    } close_on_exit{requests};
    // Made on the worker, so the rasteriser is created, used and destroyed on the same thread.
    // Without one, each job yields no image and its key is later recorded as empty.
    std::unique_ptr<GlyphRasterizer> rasterizer = factory ? factory() : nullptr;
    RasterQueue queue;
    while (true) {
        if (queue.empty()) {
            auto first = requests.receive();
            if (!first) return;
            // Requests move to the local queue before one is chosen, so a request that arrived
            // during the last raster is considered for the next job.
            queue.push(first->key, first->prefetch);
        }
        while (auto more = requests.try_receive()) queue.push(more->key, more->prefetch);
        auto job = queue.pop();
        if (!job) continue;
        const auto started = std::chrono::steady_clock::now();
        RasterResult result;
        result.key = job->first;
        result.prefetch = job->second;
        try {
            result.image = rasterizer ? rasterizer->rasterize(job->first) : std::nullopt;
        } catch (...) {
            // A rasteriser that fails is a panic of the worker, which ends here; the ladder says
            // so again at its next request.
            report_caught_panic(std::current_exception());
            return;
        }
        result.micros = std::chrono::duration<float, std::micro>(std::chrono::steady_clock::now() - started).count();
        // The result is sent before the waker runs, so a thread it wakes finds the result already
        // in the channel.
        if (!results.send(std::move(result))) return;
        std::shared_ptr<std::function<void()>> wake;
        {
            // Only the pointer is copied under the lock. The call happens outside it, so a waker
            // may itself call set_waker without deadlock, and the copy keeps the function alive if
            // it is replaced meanwhile.
            std::lock_guard lock(waker_lock);
            wake = waker;
        }
        if (wake && *wake) (*wake)();
    }
}

}  // namespace

// Both atlases start small and grow towards their caps. A side limit of 16384 gives a mask atlas
// from 1024 up to 16384 and a colour atlas from 512 up to 4096. Limits under 256 are raised to
// 256.
GlyphLadder::GlyphLadder(std::uint32_t side_limit, StorageFactory storage, RasterizerFactory rasterizer)
    : shared_(std::make_shared<Shared>()) {
    const std::uint32_t largest = std::max<std::uint32_t>(side_limit, 256);
    const std::uint32_t mask_side = std::min<std::uint32_t>(largest, 1024);
    const std::uint32_t colour_side = std::min<std::uint32_t>(largest, 512);
    mask_ = std::make_unique<GlyphAtlas>(AtlasKind::kMask, mask_side, largest, storage(AtlasKind::kMask, mask_side));
    colour_ = std::make_unique<GlyphAtlas>(AtlasKind::kColour, colour_side, std::min<std::uint32_t>(largest, 4096),
                                           storage(AtlasKind::kColour, colour_side));
    // The thread holds a plain pointer to the shared state, which is valid because the destructor
    // joins it before shared_ is released.
    worker_ = std::thread([shared = shared_.get(), factory = std::move(rasterizer)] {
        set_current_thread_name("glyph-ladder");
        glyph_worker_main(shared->requests, shared->results, shared->waker_lock, shared->waker, factory);
    });
}

GlyphLadder::~GlyphLadder() {
    // A closed result channel refuses the raster in hand, which ends the worker's loop.
    shared_->requests.close();
    // Both channels close before the join: the first ends a wait for requests, the second stops a
    // worker that is still rasterising. The join lasts until that raster is done.
    shared_->results.close();
    worker_.join();
}

GlyphKey GlyphLadder::key(std::uint32_t font_source, std::uint32_t face, std::uint16_t glyph, float size, float x, float y,
                          std::uint16_t weight, std::uint32_t flags) {
    GlyphKey key;
    key.font[0] = font_source;
    key.font[1] = face;
    // The size is kept as its bits, so two keys match only when their sizes are bit for bit the
    // same.
    key.size_bits = std::bit_cast<std::uint32_t>(size);
    key.flags = flags;
    key.glyph = glyph;
    key.weight = weight;
    // Quarter-pixel bins of the position's fraction, rounding to the nearest.
    auto bin = [](float value) {
        const float fraction = value - std::floor(value);
        // A fraction of 0.3 gives bin 1. One of 0.9 rounds to 4 and wraps to bin 0, without
        // carrying into the whole pixel. Because of the floor, -0.25 has fraction 0.75 and gives
        // bin 3.
        return static_cast<std::uint8_t>(static_cast<int>(std::lround(fraction * 4.0f)) % 4);
    };
    key.x_bin = bin(x);
    key.y_bin = bin(y);
    return key;
}

// The worker may already hold the previous function, so that one can still be called once after
// this returns.
void GlyphLadder::set_waker(std::function<void()> waker) {
    auto shared = std::make_shared<std::function<void()>>(std::move(waker));
    std::lock_guard lock(shared_->waker_lock);
    shared_->waker = std::move(shared);
}

// The returned function goes straight to the channel and touches none of the ladder's maps. Its
// results can therefore arrive without an entry in requested_, which is why the code that places
// them looks the entry up first. It stops at the first refused send.
GlyphLadder::RequestSink GlyphLadder::request_sink() const {
    return [shared = shared_](std::span<const GlyphKey> keys) {
        for (const GlyphKey& key : keys)
            if (!shared->requests.send(RasterRequest{key, false})) return;
    };
}

// requested_ maps a key to true while it is only a prefetch and to false once a frame needs it;
// needed_now_ counts the false ones. Any change to an entry must keep that count in step, or
// wait_needed returns too early or too late.
void GlyphLadder::request(const GlyphKey& key, bool prefetch) {
    if (worker_gone_ || empty_.contains(key) || resident_.contains(key)) return;
    // A key refused for lack of room is not asked for again until another eviction pass has marked
    // something, which avoids rasterising it each frame for nothing.
    if (auto refused = refused_.find(key); refused != refused_.end() && refused->second == eviction_pass_) return;
    if (auto found = requested_.find(key); found != requested_.end()) {
        // A repeated request adds nothing unless it turns a prefetch into a needed glyph. In that
        // case it is sent a second time, so the worker learns of the change.
        if (prefetch || !found->second) return;
        found->second = false;  // upgraded to needed-now
        ++needed_now_;
    } else {
        requested_[key] = prefetch;
        if (!prefetch) ++needed_now_;
    }
    // The bookkeeping above is undone when the channel refuses, so no wait counts a raster that
    // will not come.
    if (!shared_->requests.send(RasterRequest{key, prefetch})) {
        if (auto found = requested_.find(key); found != requested_.end()) {
            if (!found->second) --needed_now_;
            requested_.erase(found);
        }
        if (!worker_gone_)
            log::line("render_core", "[render-core] glyph ladder: the raster worker is gone -- glyphs not yet resident "
                                     "stay missing (reported once)");
        worker_gone_ = true;
    }
}

// Finds a glyph at a ladder size, to be scaled by the caller. On a miss it asks for the wanted
// rung and meanwhile offers the nearest larger one that is resident.
LadderLookup GlyphLadder::lookup_rung(const GlyphKey& key, int rung) {
    rung = std::clamp(rung, 0, kTopRung);
    GlyphKey ladder_key = key;
    ladder_key.size_bits = std::bit_cast<std::uint32_t>(glyph_rung_size(rung));
    // One raster serves many sizes and positions, so hinting and quarter-pixel bins are removed
    // from the key. Leaving them in would store the same rung several times.
    ladder_key.flags |= kFlagNoHinting;
    ladder_key.x_bin = ladder_key.y_bin = 0;
    // The next rung is asked for early, even on a hit, so that a glyph growing in size is likely
    // to find it ready.
    if (rung + 1 <= kTopRung) {
        GlyphKey next = ladder_key;
        next.size_bits = std::bit_cast<std::uint32_t>(glyph_rung_size(rung + 1));
        prefetch(next);
    }
    if (auto found = resident_.find(ladder_key); found != resident_.end()) {
        found->second.last_used = frame_;
        return {LadderLookup::Kind::kEntry, found->second, found->second.rung_size};
    }
    if (empty_.contains(ladder_key)) return {LadderLookup::Kind::kEmpty, {}, 0.0f};
    ++counters_.misses;
    request(ladder_key, false);
    for (int larger = rung + 1; larger <= kTopRung; ++larger) {
        GlyphKey stand_in = ladder_key;
        stand_in.size_bits = std::bit_cast<std::uint32_t>(glyph_rung_size(larger));
        if (auto found = resident_.find(stand_in); found != resident_.end()) {
            found->second.last_used = frame_;
            return {LadderLookup::Kind::kEntry, found->second, found->second.rung_size};
        }
    }
    return {LadderLookup::Kind::kPending, {}, 0.0f};
}

// Looks up the exact key, hinting and bins included. No other size stands in for it, so a miss
// stays pending until its own raster lands.
LadderLookup GlyphLadder::lookup(const GlyphKey& key) {
    if (auto found = resident_.find(key); found != resident_.end()) {
        found->second.last_used = frame_;
        return {LadderLookup::Kind::kEntry, found->second, found->second.rung_size};
    }
    if (empty_.contains(key)) return {LadderLookup::Kind::kEmpty, {}, 0.0f};
    ++counters_.misses;
    request(key, false);
    return {LadderLookup::Kind::kPending, {}, 0.0f};
}

// Takes in all finished rasters without blocking. A result ends up resident, recorded as empty,
// deferred, refused or dropped.
void GlyphLadder::drain_results() {
    while (auto result = shared_->results.try_receive()) {
        counters_.raster_micros += result->micros;
        ++counters_.received;
        ++landed_;
        const GlyphKey key = result->key;
        auto forget_request = [&] {
            if (auto found = requested_.find(key); found != requested_.end()) {
                if (!found->second) --needed_now_;
                requested_.erase(found);
            }
        };
        // A key can be rasterised twice, for example after an upgrade from prefetch. The second
        // result is dropped, as placing it would overwrite the entry and lose track of its
        // allocation.
        if (resident_.contains(key) || empty_.contains(key)) {
            forget_request();
            continue;
        }
        // The copy already waiting is enough. Its request stays open, because it has not been
        // placed yet.
        if (std::any_of(deferred_.begin(), deferred_.end(), [&](const RasterResult& waiting) { return waiting.key == key; }))
            continue;
        if (!result->image) {
            forget_request();
            // No image means there is nothing to draw, as with a space. Remembering that stops the
            // key from being requested again.
            empty_.insert(key);
            continue;
        }
        place(*result, true);
    }
}

// Tries to put a raster in its atlas and returns whether it is now resident. On failure it starts
// an eviction, then drops a prefetch, defers a needed raster if allowed, or else refuses it.
bool GlyphLadder::place(RasterResult& result, bool may_defer) {
    const RasterImage& image = *result.image;
    GlyphAtlas& target = image.content == RasterContent::kColour ? *colour_ : *mask_;
    bool grew = false;
    const auto placement = target.insert(image.bytes, image.width, image.height, grew);
    // Growth changes the atlas side that uvs are divided by, so the generation number tells users
    // that uvs computed earlier are out of date.
    if (grew) {
        ++counters_.growths;
        ++atlas_generation_;
    }
    auto found = requested_.find(result.key);
    if (placement) {
        if (found != requested_.end()) {
            if (!found->second) --needed_now_;
            requested_.erase(found);
        }
        GlyphEntry entry;
        entry.last_used = frame_;
        entry.allocation = placement->allocation;
        entry.rung_size = result.key.size();
        entry.x = static_cast<std::uint16_t>(placement->x);
        entry.y = static_cast<std::uint16_t>(placement->y);
        entry.width = static_cast<std::uint16_t>(placement->width);
        entry.height = static_cast<std::uint16_t>(placement->height);
        entry.left = image.left;
        entry.top = image.top;
        entry.kind = target.kind();
        resident_[result.key] = entry;
        ++counters_.placed;
        return true;
    }
    // This only marks victims and frees nothing yet, so trying the insert again at once would fail
    // as well.
    evict_for(target, padded_side(image.width), padded_side(image.height));
    const bool prefetch_only = found != requested_.end() && found->second;
    if (prefetch_only) {
        requested_.erase(found);
        return false;
    }
    if (may_defer && deferred_.size() < kMaxDeferred) {
        // image refers into result and must not be used after this move. The entry in requested_
        // stays, which keeps the key from being sent to the worker again while it waits.
        deferred_.push_back(std::move(result));
        return false;
    }
    if (found != requested_.end()) {
        if (!found->second) --needed_now_;
        requested_.erase(found);
    }
    // Stored after evict_for, so it includes the pass just made. If that pass raised the number
    // from 3 to 4, the key is blocked until it reaches 5.
    refused_[result.key] = eviction_pass_;
    ++counters_.refused;
    return false;
}

// Marks entries for begin_frame to free. It does nothing while the atlas can still grow, and runs
// at most once per frame for each kind, so many failures in one frame do not empty the atlas.
void GlyphLadder::evict_for(GlyphAtlas& target, std::uint32_t width, std::uint32_t height) {
    const auto kind_index = static_cast<std::size_t>(target.kind());
    if (target.side() < target.cap() || last_eviction_frame_[kind_index] == frame_) return;
    last_eviction_frame_[kind_index] = frame_;
    std::vector<VictimCandidate> candidates;
    std::vector<GlyphKey> keys;
    std::vector<ImageKey> image_keys;
    for (const auto& [key, entry] : resident_) {
        // Entries drawn in this frame are passed over because quads already built may point at
        // their texels.
        if (entry.kind != target.kind() || entry.last_used == frame_ || marked_.contains(key)) continue;
        candidates.push_back({GlyphKeyHash{}(key), entry.last_used, entry.width, entry.height, live_rungs_.contains(entry.rung_size)});
        keys.push_back(key);
    }
    if (target.kind() == AtlasKind::kColour) {
        for (const auto& [key, entry] : images_) {
            if (entry.last_used == frame_ || std::find(marked_images_.begin(), marked_images_.end(), key) != marked_images_.end())
                continue;
            // Images follow all the glyphs in candidates. With 10 glyph keys, a chosen index of 12
            // therefore means image_keys[2].
            candidates.push_back({ImageKeyHash{}(key), entry.last_used, entry.width, entry.height, false});
            image_keys.push_back(key);
        }
    }
    const std::vector<std::size_t> chosen = select_victims(candidates, width, height, target.side());
    for (std::size_t index : chosen) {
        if (index < keys.size()) marked_.insert(keys[index]);
        else marked_images_.push_back(image_keys[index - keys.size()]);
    }
    // The pass number moves only when something was marked, since only then can refused keys hope
    // for room.
    if (!chosen.empty()) {
        ++eviction_pass_;
        ++counters_.eviction_passes;
    }
}

// Returns the stored image for this source and id, or places the given square one. On a hit the
// pixels and side are ignored, so changed pixels need a new id. An empty result means unusable
// input or no room; in the second case victims may have been marked and a later frame can try
// again.
std::optional<GlyphEntry> GlyphLadder::image(std::uint64_t source, std::uint64_t id, std::span<const std::uint8_t> rgba,
                                             std::uint32_t side) {
    const ImageKey key{source, id};
    if (auto found = images_.find(key); found != images_.end()) {
        found->second.last_used = frame_;
        return found->second;
    }
    // The product is widened to size_t so that a large side cannot wrap in 32 bits and pass the
    // check. A side of 64 needs 16384 bytes.
    if (rgba.empty() || side == 0 || rgba.size() < std::size_t{side} * side * 4) return std::nullopt;
    bool grew = false;
    const auto placement = colour_->insert(rgba, side, side, grew);
    if (grew) {
        ++counters_.growths;
        ++atlas_generation_;
    }
    if (!placement) {
        evict_for(*colour_, padded_side(side), padded_side(side));
        return std::nullopt;
    }
    GlyphEntry entry;
    entry.last_used = frame_;
    entry.allocation = placement->allocation;
    entry.x = static_cast<std::uint16_t>(placement->x);
    entry.y = static_cast<std::uint16_t>(placement->y);
    entry.width = entry.height = static_cast<std::uint16_t>(side);
    entry.left = 0;
    // With left 0 and top equal to the side, push_glyph puts the image's bottom-left corner at the
    // given point.
    entry.top = static_cast<std::int16_t>(side);
    entry.kind = AtlasKind::kColour;
    images_[key] = entry;
    return entry;
}

// Must run before the frame's lookups, which stamp entries with frame_. Marked entries are freed
// first so that the deferred rasters retried at the end can use their room.
void GlyphLadder::begin_frame(std::uint64_t frame) {
    frame_ = frame;
    live_rungs_.clear();
    for (const GlyphKey& key : marked_) {
        // When frame 11 begins, an entry last used in frame 10 is kept and one last used in frame
        // 9 is freed.
        auto found = resident_.find(key);
        // Kept when it was drawn after being marked.
        if (found == resident_.end() || found->second.last_used + 1 >= frame) continue;
        atlas(found->second.kind).free(found->second.allocation);
        resident_.erase(found);
    }
    marked_.clear();
    for (const ImageKey& key : marked_images_) {
        auto found = images_.find(key);
        if (found == images_.end() || found->second.last_used + 1 >= frame) continue;
        colour_->free(found->second.allocation);
        images_.erase(found);
    }
    marked_images_.clear();
    std::vector<RasterResult> retry;
    // The list is emptied before the retry, and deferring is not allowed this time, so a raster is
    // held back once at most and then placed, dropped or refused.
    retry.swap(deferred_);
    for (RasterResult& result : retry) place(result, false);
}

// The counters cover the time since the last call and start again from zero, while the sizes and
// the resident and deferred numbers describe the present moment.
LadderStats GlyphLadder::take_stats() {
    LadderStats stats = counters_;
    stats.deferred = deferred_.size();
    stats.resident = resident_.size() + images_.size();
    stats.mask_side = mask_->side();
    stats.colour_side = colour_->side();
    counters_ = LadderStats{};
    return stats;
}

bool GlyphLadder::wait_idle(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        drain_results();
        // A deferred raster from request() still counts as requested but waits for begin_frame,
        // not for the worker. Waiting for requested_ to become empty would then run to the
        // timeout.
        if (requested_.size() == deferred_.size() || worker_gone_) return true;
        if (!shared_->results.wait_until(until)) return false;
    }
}

// Waits only for glyphs a frame needs and ignores prefetches. Results are drained before the
// deadline is checked, so even a deadline already past takes in what has landed.
bool GlyphLadder::wait_needed(std::chrono::steady_clock::time_point until) {
    while (true) {
        drain_results();
        // A needed raster held back for room in a full atlas is placed at the next frame start.
        const auto held = std::count_if(deferred_.begin(), deferred_.end(), [&](const RasterResult& waiting) {
            const auto found = requested_.find(waiting.key);
            return found != requested_.end() && !found->second;
        });
        if (needed_now_ <= static_cast<std::size_t>(held) || worker_gone_) return true;
        if (std::chrono::steady_clock::now() >= until || !shared_->results.wait_until(until)) return false;
    }
}

// Appends one glyph quad with its origin at (x, y), y pointing down. A raster made at 32 and drawn
// at 24 has scale 0.75, so 40 texels cover 30 units. A rung size of 0 means no scaling.
void push_glyph(QuadList& quads, const GlyphEntry& entry, float rung_size, float size, float x, float y,
                std::uint32_t atlas_side, std::uint32_t texture, Colour colour) {
    const float scale = rung_size > 0.0f ? size / rung_size : 1.0f;
    const RectF rect{x + entry.left * scale, y - entry.top * scale, entry.width * scale, entry.height * scale};
    // This must be the atlas's current side, as entries hold texel positions and the uv is worked
    // out only here.
    const float side = static_cast<float>(std::max<std::uint32_t>(atlas_side, 1));
    const RectF uv{entry.x / side, entry.y / side, entry.width / side, entry.height / side};
    quads.push_uv(rect, uv, colour, texture);
}

}  // namespace velmar::render_core
