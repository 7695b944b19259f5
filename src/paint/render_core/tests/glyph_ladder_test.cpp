#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "base/panic.hpp"
#include "paint/render_core/glyph_ladder.hpp"
#include "tests/support/fixtures.hpp"

using namespace velmar::render_core;
using namespace std::chrono_literals;

namespace {

// Keeps no texels: records the sides it grew to.
class CountingStorage final : public AtlasStorage {
public:
    explicit CountingStorage(std::vector<std::uint32_t>* sides) : sides_(sides) {}
    void write(int, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override { ++writes; }
    void grow(std::uint32_t side) override {
        if (sides_) sides_->push_back(side);
    }
    int writes = 0;

private:
    std::vector<std::uint32_t>* sides_;
};

StorageFactory counting_storage() {
    return [](AtlasKind, std::uint32_t) { return std::make_unique<CountingStorage>(nullptr); };
}

// Glyph 32 has no pixels; glyph 666 fails; every other glyph is a square of the rung size.
// While `hold` is set, rasters of that size wait.
struct FakeRaster {
    std::atomic<float> hold{0.0f};
    std::atomic<int> rasterised{0};
};

RasterizerFactory fake_rasterizer(std::shared_ptr<FakeRaster> state) {
    struct Rasterizer final : GlyphRasterizer {
        std::shared_ptr<FakeRaster> state;
        std::optional<RasterImage> rasterize(const GlyphKey& key) override {
            while (state->hold.load() == key.size()) std::this_thread::sleep_for(1ms);
            ++state->rasterised;
            if (key.glyph == 32) return std::nullopt;
            if (key.glyph == 666) throw std::runtime_error("broken font");
            RasterImage image;
            image.width = image.height = static_cast<std::uint32_t>(std::ceil(key.size() * (key.glyph >= 1000 ? 4 : 1)));
            image.left = 1;
            image.top = static_cast<std::int16_t>(image.height);
            image.bytes.assign(std::size_t{image.width} * image.height, 200);
            return image;
        }
    };
    return [state] {
        auto rasterizer = std::make_unique<Rasterizer>();
        rasterizer->state = state;
        return rasterizer;
    };
}

GlyphKey glyph(std::uint16_t id) { return GlyphLadder::key(0, 0, id, 16.0f, 0.0f, 0.0f); }

}  // namespace

TEST(GlyphRungs, SizesRoundUpTheLadder) {
    constexpr std::pair<float, int> kCases[] = {{8.0f, 0},   {8.00005f, 0}, {8.001f, 1}, {11.3137f, 1}, {12.0f, 2},
                                                {90.5f, 7}, {91.0f, 8},    {500.0f, 8}, {-3.0f, 0},    {NAN, 0}};
    for (auto [size, rung] : kCases) EXPECT_EQ(glyph_ladder_rung(size), rung) << size;
    EXPECT_FLOAT_EQ(glyph_rung_size(5), 45.254833f);
    EXPECT_EQ(glyph_rung_size(12), 128.0f);
    EXPECT_FLOAT_EQ(glyph_rung_size_for(20.0f), 22.627417f);
}

TEST(AtlasAllocation, BorderedCellsFreeAndGrowKeepingPlaces) {
    GlyphAtlas atlas(AtlasKind::kMask, 64, 128, std::make_unique<CountingStorage>(nullptr));
    std::vector<std::uint8_t> pixels(5 * 7, 255);
    bool grew = false;
    const auto first = atlas.insert(pixels, 5, 7, grew);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, 4u);  // 16 x 16 cell at the corner, the raster 4 texels in
    EXPECT_EQ(first->y, 4u);
    const auto second = atlas.insert(pixels, 5, 7, grew);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->x, 20u);  // the next 16-wide cell on the same shelf
    atlas.free(first->allocation);
    const auto reused = atlas.insert(pixels, 5, 7, grew);
    EXPECT_EQ(reused->x, 4u);
    EXPECT_EQ(padded_side(5), 16u);
    EXPECT_EQ(padded_side(8), 16u);
    EXPECT_EQ(padded_side(9), 20u);
    std::vector<std::uint8_t> big(60 * 60, 1);
    const auto grown = atlas.insert(big, 60, 60, grew);  // 68 x 68 needs the next size
    EXPECT_TRUE(grown);
    EXPECT_TRUE(grew);
    EXPECT_EQ(atlas.side(), 128u);
    EXPECT_FALSE(atlas.insert(std::vector<std::uint8_t>(130 * 130), 130, 130, grew));  // past the cap
}

TEST(AtlasAllocation, ARasterShorterThanItsSizeStopsInEveryBuild) {
    // The row copy reads width x height texels; fewer bytes would be read past their end.
    GlyphAtlas atlas(AtlasKind::kMask, 64, 64, std::make_unique<CountingStorage>(nullptr));
    const std::vector<std::uint8_t> short_raster(5 * 7 - 1, 255);
    bool grew = false;
    EXPECT_THROW(atlas.insert(short_raster, 5, 7, grew), velmar::Panic);
}

TEST(AtlasAllocation, AtlasesGrowToTheirCaps) {
    for (AtlasKind kind : {AtlasKind::kMask, AtlasKind::kColour}) {
        std::vector<std::uint32_t> sides;
        const std::uint32_t start = kind == AtlasKind::kMask ? 1024 : 512;
        const std::uint32_t cap = kind == AtlasKind::kMask ? 16384 : 4096;
        GlyphAtlas atlas(kind, start, cap, std::make_unique<CountingStorage>(&sides));
        const std::uint32_t bpp = atlas.bytes_per_texel();
        std::vector<std::uint8_t> tile(std::size_t{500} * 500 * bpp, 7);
        bool grew = false;
        int placed = 0;
        while (atlas.insert(tile, 500, 500, grew)) ++placed;
        SCOPED_TRACE(placed);
        if (kind == AtlasKind::kMask) EXPECT_EQ(sides, (std::vector<std::uint32_t>{2048, 4096, 8192, 16384}));
        else EXPECT_EQ(sides, (std::vector<std::uint32_t>{1024, 2048, 4096}));
        EXPECT_EQ(atlas.side(), cap);
    }
}

TEST(AtlasReduction, MaskAndColourHalves) {
    const std::vector<std::uint8_t> mask = {0, 255, 255, 255, 10, 10};  // 3 x 2
    EXPECT_EQ(downsample_mask(mask, 3, 2), (std::vector<std::uint8_t>{130}));
    EXPECT_EQ(downsample_mask(std::vector<std::uint8_t>{9}, 1, 1), (std::vector<std::uint8_t>{2}));  // (9 + 0 + 0 + 0 + 2) / 4
    // One opaque red texel among transparent ones keeps its colour and a quarter of the alpha.
    const std::vector<std::uint8_t> colour = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(downsample_color(colour, 2, 2), (std::vector<std::uint8_t>{255, 0, 0, 64}));
}

TEST(EvictionChoice, OldNonLiveFirstAndLiveOnlyAsFarAsNeeded) {
    const VictimCandidate candidates[] = {
        {1, 5, 8, 8, true},    // live, oldest
        {2, 9, 8, 8, false},
        {3, 7, 8, 8, false},
        {4, 6, 8, 8, true},
    };
    // Side 16: the target is max(4 x 8 x 8, 16 x 16 / 8) = 256; each candidate is 16 x 16 = 256.
    EXPECT_EQ(select_victims(candidates, 8, 8, 16), (std::vector<std::size_t>{2}));
    // A big atlas asks for an eighth of its area: both non-live go first (older first), then
    // live ones only until the request's own need (4 x 8 x 8 = 256) is met.
    EXPECT_EQ(select_victims(candidates, 8, 8, 64), (std::vector<std::size_t>{2, 1}));
    EXPECT_TRUE(select_victims({}, 8, 8, 64).empty());
}

TEST(RasterQueueOrder, NeededNowOvertakesPrefetch) {
    RasterQueue queue;
    queue.push(glyph(1), true);
    queue.push(glyph(2), true);
    queue.push(glyph(3), false);
    queue.push(glyph(2), false);  // promoted
    queue.push(glyph(3), true);   // repeated: ignored
    std::vector<std::uint16_t> order;
    while (auto next = queue.pop()) order.push_back(next->first.glyph);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{3, 2, 1}));
}

TEST(Ladder, PrefetchesTheNextRungAndStandsInWithALargerOne) {
    auto raster = std::make_shared<FakeRaster>();
    GlyphLadder ladder(2048, counting_storage(), fake_rasterizer(raster));
    ladder.begin_frame(1);
    EXPECT_EQ(ladder.lookup_rung(glyph(65), 8).kind, LadderLookup::Kind::kPending);
    EXPECT_EQ(ladder.requested_count(), 1u);  // the top rung prefetches nothing
    EXPECT_EQ(ladder.lookup_rung(glyph(66), 7).kind, LadderLookup::Kind::kPending);
    EXPECT_EQ(ladder.requested_count(), 3u);  // rung 7 and rung 8 ahead
    ASSERT_TRUE(ladder.wait_idle(5s));

    EXPECT_EQ(ladder.lookup_rung(glyph(70), 5).kind, LadderLookup::Kind::kPending);
    ASSERT_TRUE(ladder.wait_idle(5s));
    raster->hold = glyph_rung_size(3);
    const LadderLookup stand_in = ladder.lookup_rung(glyph(70), 3);
    ASSERT_EQ(stand_in.kind, LadderLookup::Kind::kEntry);
    EXPECT_FLOAT_EQ(stand_in.size, 45.254833f);
    raster->hold = 0.0f;
    ASSERT_TRUE(ladder.wait_idle(5s));
    const LadderLookup own = ladder.lookup_rung(glyph(70), 3);
    ASSERT_EQ(own.kind, LadderLookup::Kind::kEntry);
    EXPECT_FLOAT_EQ(own.size, 22.627417f);
    EXPECT_EQ(own.entry.width, 23);
    const LadderStats stats = ladder.take_stats();
    EXPECT_GE(stats.placed, 5u);
    EXPECT_EQ(stats.mask_side, 1024u);
}

TEST(Ladder, WaitingForNeededRastersLeavesPrefetchesOut) {
    auto raster = std::make_shared<FakeRaster>();
    GlyphLadder ladder(2048, counting_storage(), fake_rasterizer(raster));
    ladder.begin_frame(1);
    raster->hold = glyph_rung_size(6);
    EXPECT_EQ(ladder.lookup_rung(glyph(70), 8).kind, LadderLookup::Kind::kPending);  // the top rung: no prefetch
    ladder.prefetch(GlyphLadder::key(0, 0, 72, glyph_rung_size(6), 0.0f, 0.0f));   // held
    ASSERT_TRUE(ladder.wait_needed(std::chrono::steady_clock::now() + 5s));
    EXPECT_EQ(ladder.lookup_rung(glyph(70), 8).kind, LadderLookup::Kind::kEntry);
    EXPECT_EQ(ladder.needed_count(), 0u);
    EXPECT_EQ(ladder.requested_count(), 1u) << "the prefetch is still out";

    // A needed raster that cannot come in time: the wait ends at its deadline.
    EXPECT_EQ(ladder.lookup_rung(glyph(71), 6).kind, LadderLookup::Kind::kPending);
    EXPECT_FALSE(ladder.wait_needed(std::chrono::steady_clock::now() + 20ms));
    EXPECT_EQ(ladder.needed_count(), 1u);
    raster->hold = 0.0f;
    ASSERT_TRUE(ladder.wait_needed(std::chrono::steady_clock::now() + 5s));
    EXPECT_EQ(ladder.lookup_rung(glyph(71), 6).kind, LadderLookup::Kind::kEntry);
}

// Rasters asked for from another thread are taken in by the owner's drain as if it had asked:
// a lookup while one is still being rastered waits for that same answer, and a sink kept past
// the ladder asks nothing.
TEST(Ladder, RastersAskedFromAnotherThreadLandForTheOwner) {
    auto raster = std::make_shared<FakeRaster>();
    auto ladder = std::make_unique<GlyphLadder>(2048, counting_storage(), fake_rasterizer(raster));
    ladder->begin_frame(1);
    GlyphLadder::RequestSink sink = ladder->request_sink();
    std::thread([&] {
        const GlyphKey keys[] = {glyph(80), glyph(81)};
        sink(keys);
    }).join();
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (ladder->landed() < 2 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
        ladder->drain_results();
    }
    EXPECT_EQ(ladder->lookup(glyph(80)).kind, LadderLookup::Kind::kEntry);
    EXPECT_EQ(ladder->lookup(glyph(81)).kind, LadderLookup::Kind::kEntry);
    EXPECT_EQ(ladder->take_stats().misses, 0u);

    raster->hold = 16.0f;
    const GlyphKey held[] = {glyph(82)};
    sink(held);
    EXPECT_EQ(ladder->lookup(glyph(82)).kind, LadderLookup::Kind::kPending);
    raster->hold = 0.0f;
    ASSERT_TRUE(ladder->wait_needed(std::chrono::steady_clock::now() + 5s));
    EXPECT_EQ(ladder->lookup(glyph(82)).kind, LadderLookup::Kind::kEntry);
    EXPECT_EQ(ladder->needed_count(), 0u);

    ladder.reset();
    sink(held);
}

TEST(Ladder, SpacesBecomeKnownEmpty) {
    auto raster = std::make_shared<FakeRaster>();
    GlyphLadder ladder(2048, counting_storage(), fake_rasterizer(raster));
    ladder.begin_frame(1);
    ladder.lookup(glyph(32));
    ASSERT_TRUE(ladder.wait_idle(5s));
    const int before = raster->rasterised.load();
    for (int again = 0; again < 3; ++again) EXPECT_EQ(ladder.lookup(glyph(32)).kind, LadderLookup::Kind::kEmpty);
    ASSERT_TRUE(ladder.wait_idle(5s));
    EXPECT_EQ(raster->rasterised.load(), before);
    EXPECT_EQ(ladder.requested_count(), 0u);
}

TEST(Ladder, AFullAtlasEvictsOncePerFrameAndSparesWhatWasDrawnSince) {
    auto raster = std::make_shared<FakeRaster>();
    // Side limit 256: the mask atlas starts and stays at 256; glyphs >= 1000 are 64 x 64 (72 cells).
    GlyphLadder ladder(256, counting_storage(), fake_rasterizer(raster));
    ladder.begin_frame(1);
    std::vector<GlyphKey> keys;
    for (std::uint16_t id = 1000; id < 1009; ++id) {
        keys.push_back(glyph(id));
        ladder.lookup(keys.back());
        ASSERT_TRUE(ladder.wait_idle(5s));
    }
    LadderStats stats = ladder.take_stats();
    EXPECT_EQ(stats.placed, 9u);  // 3 x 3 cells of 72 fill 216 of 256
    EXPECT_EQ(ladder.atlas_generation(), 0u);  // at its cap from the start: never grew
    ladder.begin_frame(2);
    const GlyphKey overflow = glyph(1100);
    ladder.lookup(overflow);
    ASSERT_TRUE(ladder.wait_idle(5s));
    stats = ladder.take_stats();
    EXPECT_EQ(stats.eviction_passes, 1u);
    EXPECT_EQ(stats.deferred, 1u);
    // Drawn after being marked: it stays.
    EXPECT_EQ(ladder.lookup(keys[0]).kind, LadderLookup::Kind::kEntry);
    ladder.lookup(glyph(1101));
    ASSERT_TRUE(ladder.wait_idle(5s));
    EXPECT_EQ(ladder.take_stats().eviction_passes, 0u);  // once per frame
    ladder.begin_frame(3);                                  // frees the marked ones, places the deferred
    EXPECT_EQ(ladder.lookup(overflow).kind, LadderLookup::Kind::kEntry);
    EXPECT_EQ(ladder.lookup(keys[0]).kind, LadderLookup::Kind::kEntry);
}

TEST(Ladder, AWorkerThatEndsIsReportedOnce) {
    auto raster = std::make_shared<FakeRaster>();
    GlyphLadder ladder(2048, counting_storage(), fake_rasterizer(raster));
    ladder.begin_frame(1);
    ladder.lookup(glyph(666));
    testing::internal::CaptureStderr();
    std::uint16_t next = 1;
    velmar::test_support::wait_until([&] {
        ladder.lookup(glyph(next++));
        return ladder.worker_gone();
    });
    for (int more = 0; more < 5; ++more) ladder.lookup(glyph(static_cast<std::uint16_t>(5000 + more)));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ladder.worker_gone());
    const std::string line = "[render-core] glyph ladder: the raster worker is gone";
    EXPECT_NE(err.find(line), std::string::npos);
    EXPECT_EQ(err.find(line), err.rfind(line));
}

TEST(Ladder, ImagesLiveInTheColourAtlas) {
    auto raster = std::make_shared<FakeRaster>();
    GlyphLadder ladder(2048, counting_storage(), fake_rasterizer(raster));
    ladder.begin_frame(1);
    EXPECT_FALSE(ladder.image(7, 1, {}, 0));  // nothing to place and nothing cached
    std::vector<std::uint8_t> pixels(24 * 24 * 4, 128);
    EXPECT_FALSE(ladder.image(7, 1, std::span(pixels).first(100), 24));  // short of side x side x 4
    const auto placed = ladder.image(7, 1, pixels, 24);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->kind, AtlasKind::kColour);
    EXPECT_EQ(placed->top, 24);
    EXPECT_EQ(placed->left, 0);
    EXPECT_EQ(placed->x % 4, 0u);
    const auto again = ladder.image(7, 1, {}, 24);  // cached: no pixels needed
    ASSERT_TRUE(again);
    EXPECT_EQ(again->allocation, placed->allocation);
    EXPECT_EQ(ladder.take_stats().resident, 1u);
}

TEST(Ladder, DestroyingItWithWorkQueuedJoinsTheWorker) {
    struct Probe {
        std::atomic<bool> entered{false}, release{false}, rasterizer_gone{false};
    };
    auto probe = std::make_shared<Probe>();
    struct Rasterizer final : GlyphRasterizer {
        std::shared_ptr<Probe> probe;
        ~Rasterizer() override { probe->rasterizer_gone = true; }
        std::optional<RasterImage> rasterize(const GlyphKey&) override {
            probe->entered = true;
            probe->entered.notify_all();
            probe->release.wait(false);
            return std::nullopt;
        }
    };
    auto ladder = std::make_unique<GlyphLadder>(2048, counting_storage(), [probe] {
        auto rasterizer = std::make_unique<Rasterizer>();
        rasterizer->probe = probe;
        return rasterizer;
    });
    // The waker points at state that dies right after the ladder: a worker that outlived it
    // would write to freed memory (the asan preset reports it).
    auto wakes = std::make_unique<std::atomic<int>>(0);
    ladder->set_waker([count = wakes.get()] { ++*count; });
    ladder->begin_frame(1);
    for (std::uint16_t id = 1; id <= 200; ++id) ladder->lookup(glyph(id));
    probe->entered.wait(false);
    probe->release = true;
    probe->release.notify_all();
    ladder.reset();
    wakes.reset();
    // The rasteriser lives on the worker's stack: gone means the worker ended before the ladder did.
    EXPECT_TRUE(probe->rasterizer_gone);
}
