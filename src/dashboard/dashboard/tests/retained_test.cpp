/*
 * Exercises the records that panels are drawn from: their reuse through a pool, the comparison of
 * their drawing operations, and the raster handles that carry them to the renderer. A record goes
 * from a layer slot to the renderer as a shared pointer, and the reference count decides whether
 * it may be written again in place. When it may not, a spare is taken from a local list, then from
 * the pool, and at last a new record is made and counted as a miss. The generation number ties a
 * record to its raster, so recording in place must advance it to be noticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/records/retained.hpp"

namespace velmar::dashboard {
namespace {

// Fills the lists and the plain fields with values unlike the defaults, so a test can tell what
// was emptied, what was carried over and what belongs to a fresh record.
Retained filled_record(std::uint64_t generation) {
    Retained record;
    record.over_rects.resize(12);
    record.glyphs.resize(3);
    record.overlay_ops.resize(2);
    record.content_width = 640;
    record.content_height = 480;
    record.generation = generation;
    record.background = {0.1f, 0.2f, 0.3f};
    return record;
}

// Of the 40 records offered, numbers 0 to 31 are accepted and 32 to 39 refused, and the return
// value tells the caller which.
TEST(RetainedPool, KeepsAtMostThirtyTwoSpares) {
    RetainedPool pool;
    for (int given = 0; given < 40; ++given) {
        SCOPED_TRACE(given);
        EXPECT_EQ(pool.give_back(filled_record(1)), given < 32);
    }
    EXPECT_EQ(pool.spare_count(), 32u);

    // Spares come back emptied, with their capacity.
    std::vector<Retained> local;
    std::uint32_t misses = 0;
    const Retained spare = RetainedPool::take_spare(local, pool, misses);
    EXPECT_TRUE(spare.over_rects.empty());
    // The kept capacity is the point of pooling: the next recording can add 12 rectangles without
    // allocating.
    EXPECT_GE(spare.over_rects.capacity(), 12u);
    EXPECT_TRUE(spare.overlay_ops.empty());
    EXPECT_EQ(misses, 0u);
    EXPECT_EQ(pool.spare_count(), 31u);
}

// The generations 7 and 9 serve as marks that show which source a spare came from. They survive
// because giving a record back empties its lists but leaves its generation.
TEST(RetainedPool, TakesLocalSparesBeforeThePoolAndCountsMisses) {
    RetainedPool pool;
    std::vector<Retained> local;
    std::uint32_t misses = 0;
    local.push_back(filled_record(7));
    pool.give_back(filled_record(9));

    EXPECT_EQ(RetainedPool::take_spare(local, pool, misses).generation, 7u);  // local first
    EXPECT_EQ(RetainedPool::take_spare(local, pool, misses).generation, 9u);  // then the pool
    EXPECT_EQ(misses, 0u);
    // Both sources are empty now, so the caller still gets a usable record, default constructed,
    // and the miss counter goes up by one.
    const Retained fresh = RetainedPool::take_spare(local, pool, misses);
    EXPECT_EQ(misses, 1u);
    EXPECT_EQ(fresh.generation, 0u);
    EXPECT_EQ(fresh.width(), 0.0f);
}

// The slot is the only owner of its record, so nobody else can see the write and no spare is
// needed. The lists are emptied, yet the generation stays at 5.
TEST(RetainedPool, WritableReusesAnUnsharedRecordInPlace) {
    RetainedPool pool;
    std::uint32_t misses = 0;
    LayerSlot slot;
    *slot.current = filled_record(5);
    const Retained* before = slot.current.get();

    Retained& record = RetainedPool::writable(slot, pool, misses);
    EXPECT_EQ(&record, before);
    EXPECT_TRUE(record.over_rects.empty());
    EXPECT_EQ(record.generation, 5u);
    EXPECT_EQ(misses, 0u);
}

TEST(RetainedPool, WritableNeverWritesARecordTheRendererHolds) {
    RetainedPool pool;
    std::uint32_t misses = 0;
    LayerSlot slot;
    *slot.current = filled_record(5);
    slot.current->spare_word = 11;
    // The second reference is what makes the record shared; without it the slot's record would be
    // reused in place.
    const SharedRecord renderer_holds = slot.current;
    // Two spares, so that the count of 1 at the end shows that exactly one was taken.
    pool.give_back(Retained{});
    pool.give_back(Retained{});

    Retained& record = RetainedPool::writable(slot, pool, misses);
    EXPECT_NE(&record, renderer_holds.get());
    EXPECT_EQ(slot.current.get(), &record);
    // The slot has dropped the old record and solely owns the new one, so a further call could
    // write it in place.
    EXPECT_EQ(slot.current.use_count(), 1);
    // The spare was default constructed, so the size, generation and background can only have been
    // copied over from the record it replaces.
    EXPECT_EQ(record.width(), 640.0f);
    EXPECT_EQ(record.height(), 480.0f);
    EXPECT_EQ(record.generation, 5u);
    EXPECT_EQ(record.background, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(record.spare_word, 0u);  // the spare's own word
    EXPECT_TRUE(record.over_rects.empty());
    EXPECT_EQ(misses, 0u);
    EXPECT_EQ(pool.spare_count(), 1u);
    // The renderer's record is untouched.
    EXPECT_EQ(renderer_holds->over_rects.size(), 12u);
    EXPECT_EQ(renderer_holds->spare_word, 11u);
}

TEST(RetainedPool, WritableCountsOneMissPerCallWithNothingSpare) {
    RetainedPool pool;
    std::uint32_t misses = 0;
    LayerSlot slot;
    slot.current->generation = 4;
    std::vector<SharedRecord> renderer_holds;
    for (int call = 0; call < 3; ++call) {
        // Holding the current record again before each call makes it shared every time. With an
        // empty pool each of the three calls must then make a new record, and generation 4 is
        // handed on through all three.
        renderer_holds.push_back(slot.current);
        RetainedPool::writable(slot, pool, misses);
    }
    EXPECT_EQ(misses, 3u);
    EXPECT_EQ(slot.current->generation, 4u);
}

// The tag selects which fields take part, so a difference in a field the tag does not use must not
// make two operations unequal.
TEST(OpsEqual, ComparesTheFieldsOfEachTag) {
    DirectOp rounded;
    rounded.tag = OpTag::kRoundedRect;
    rounded.rect = {1, 2, 3, 4};
    rounded.r = 10;
    rounded.g = 20;
    rounded.b = 30;
    rounded.alpha = 0.5f;
    DirectOp image;
    image.tag = OpTag::kImage;
    image.image_id = 42;
    // Copies the rounded rectangle with its colour and geometry, then changes the tag so that the
    // border fields count too.
    DirectOp bordered = rounded;
    bordered.tag = OpTag::kBorderedRect;
    bordered.border_width = 1.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        const char* what;
        DirectOp a, b;
        bool equal;
    };
    DirectOp nan_rounded = rounded;
    nan_rounded.rect.x = nan;
    DirectOp other_colour = rounded;
    other_colour.g = 21;
    DirectOp negative_zero = rounded;
    negative_zero.clip.x = -0.0f;
    DirectOp other_image = image;
    other_image.image_id = 43;
    DirectOp image_ignores_colour = image;
    image_ignores_colour.r = 99;
    DirectOp rounded_ignores_border = rounded;
    rounded_ignores_border.border_r = 99;
    DirectOp other_border = bordered;
    other_border.border_g = 7;
    const Case cases[] = {
        {"same", rounded, rounded, true},
        {"a NaN never matches, even itself", nan_rounded, nan_rounded, false},
        {"colour byte", rounded, other_colour, false},
        {"0.0 equals -0.0", rounded, negative_zero, true},
        {"image id", image, other_image, false},
        {"an image compares no colour", image, image_ignores_colour, true},
        {"a rounded rect compares no border", rounded, rounded_ignores_border, true},
        {"a bordered rect compares its border", bordered, other_border, false},
        {"tag", rounded, image, false},
    };
    // Each pair is wrapped in lists of one, since the comparison works on lists of operations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DirectOp a[] = {c.a}, b[] = {c.b};
        EXPECT_EQ(ops_equal(a, b), c.equal);
    }
    // The first elements match, so only the length can tell these lists apart.
    const DirectOp one[] = {rounded}, two[] = {rounded, rounded};
    EXPECT_FALSE(ops_equal(one, two));
}

// A raster size is the glyph's size times its factor: 12 * 2 and 24 * 1 both give 24, and 10 * 1
// gives 10, so three glyphs leave two sizes.
TEST(Retained, RebuildKeepsEachRasterSizeOnceAscending) {
    Retained record;
    for (const auto [size, factor] : {std::pair{12.0f, 2.0f}, {24.0f, 1.0f}, {10.0f, 1.0f}}) {
        GlyphOp glyph;
        glyph.size = size;
        glyph.size_factor = factor;
        record.glyphs.push_back(glyph);
    }
    // A leftover size that no glyph uses; rebuild must replace the list and not add to it.
    record.rung_sizes = {99.0f};
    record.rebuild();
    EXPECT_EQ(record.rung_sizes, (std::vector<float>{10.0f, 24.0f}));
}

// The handle remembers the raster it made and returns it again until the record's generation
// changes.
TEST(RecordRaster, TheRendererFindsTheRecordAScenePanelCarries) {
    auto record = std::make_shared<Retained>();
    record->generation = 1;
    RecordHandle handle;
    const RasterHandle first = handle.of(record);
    EXPECT_EQ(record_of(first), record);
    EXPECT_EQ(handle.of(record).identity(), first.identity());  // same record, same raster

    ++record->generation;  // re-recorded in place: a new raster, so the scene signature moves
    const RasterHandle second = handle.of(record);
    EXPECT_NE(second.identity(), first.identity());
    EXPECT_EQ(record_of(second), record);

    EXPECT_EQ(record_of(RasterHandle{}), nullptr);
    // An alias does not lead back to the record, even though the raster it stands for does.
    EXPECT_EQ(record_of(RasterHandle::make_alias(second)), nullptr);
    EXPECT_FALSE(handle.of(nullptr));
}

}  // namespace
}  // namespace velmar::dashboard
