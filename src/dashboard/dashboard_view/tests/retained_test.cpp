/*
 * Exercises how retained records are recycled and how recorded shapes are compared. A record given
 * back to the pool is emptied but keeps its buffers, and take_spare or writable hands it out
 * again, counting a miss when nothing is spare. Whether writable may reuse a slot's record depends
 * on who else shares it, so the tests stand in for the renderer by holding a second shared
 * pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::dashboard_view {
namespace {

// Gives lists, size and background non-default values, so a test can tell what was cleared from
// what was kept; the generation marks which record came back.
Retained filled(std::uint64_t generation) {
    Retained record;
    record.lists.vertices.resize(12);
    record.lists.glyphs.resize(3);
    record.overlay_ops.resize(2);
    record.lists.width = 640;
    record.lists.height = 480;
    record.generation = generation;
    record.background = {0.1f, 0.2f, 0.3f};
    return record;
}

TEST(RetainedPool, KeepsAtMostThirtyTwoSpares) {
    RetainedPool pool;
    for (int given = 0; given < 40; ++given) {
        SCOPED_TRACE(given);
        // give_back reports whether the record was kept: offers 0 to 31 are taken, 32 to 39 are
        // refused.
        EXPECT_EQ(pool.give_back(filled(1)), given < 32);
    }
    EXPECT_EQ(pool.spare_count(), 32u);

    // Spares come back emptied, with their capacity.
    std::vector<Retained> local;
    std::uint32_t misses = 0;
    const Retained spare = RetainedPool::take_spare(local, pool, misses);
    EXPECT_TRUE(spare.lists.vertices.empty());
    EXPECT_GE(spare.lists.vertices.capacity(), 12u);
    EXPECT_TRUE(spare.overlay_ops.empty());
    EXPECT_EQ(misses, 0u);
    EXPECT_EQ(pool.spare_count(), 31u);
}

TEST(RetainedPool, TakesLocalSparesBeforeThePoolAndCountsMisses) {
    RetainedPool pool;
    std::vector<Retained> local;
    std::uint32_t misses = 0;
    local.push_back(filled(7));
    pool.give_back(filled(9));

    // The generation outlives the emptying, which is how 7 and 9 show where each spare came from.
    EXPECT_EQ(RetainedPool::take_spare(local, pool, misses).generation, 7u);  // local first
    EXPECT_EQ(RetainedPool::take_spare(local, pool, misses).generation, 9u);  // then the pool
    EXPECT_EQ(misses, 0u);
    const Retained fresh = RetainedPool::take_spare(local, pool, misses);
    EXPECT_EQ(misses, 1u);
    EXPECT_EQ(fresh.generation, 0u);
    EXPECT_EQ(fresh.width(), 0.0f);
}

TEST(RetainedPool, WritableReusesAnUnsharedRecordInPlace) {
    RetainedPool pool;
    std::uint32_t misses = 0;
    LayerSlot slot;
    *slot.current = filled(5);
    // A raw pointer leaves the use count at one; a SharedRecord copy here would make the record
    // shared and force a replacement.
    const Retained* before = slot.current.get();

    Retained& record = RetainedPool::writable(slot, pool, misses);
    EXPECT_EQ(&record, before);
    EXPECT_TRUE(record.lists.vertices.empty());
    EXPECT_EQ(record.generation, 5u);
    // The pool is empty, so taking a spare instead of reusing the record would have counted a
    // miss.
    EXPECT_EQ(misses, 0u);
}

TEST(RetainedPool, WritableNeverWritesARecordTheRendererHolds) {
    RetainedPool pool;
    std::uint32_t misses = 0;
    LayerSlot slot;
    *slot.current = filled(5);
    slot.current->spare_word = 11;
    // This second owner is what makes writable put another record into the slot instead of
    // clearing the current one.
    const SharedRecord renderer_holds = slot.current;
    pool.give_back(Retained{});
    pool.give_back(Retained{});

    Retained& record = RetainedPool::writable(slot, pool, misses);
    EXPECT_NE(&record, renderer_holds.get());
    EXPECT_EQ(slot.current.get(), &record);
    EXPECT_EQ(slot.current.use_count(), 1);
    // Size, generation and background are carried over from the replaced record, since the spare
    // was a default one; the drawing lists start empty.
    EXPECT_EQ(record.width(), 640.0f);
    EXPECT_EQ(record.height(), 480.0f);
    EXPECT_EQ(record.generation, 5u);
    EXPECT_EQ(record.background, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(record.spare_word, 0u);  // the spare's own word
    EXPECT_TRUE(record.lists.vertices.empty());
    EXPECT_EQ(misses, 0u);
    // Two spares went in and one is left, so a single call takes exactly one.
    EXPECT_EQ(pool.spare_count(), 1u);
    // The renderer's record is untouched.
    EXPECT_EQ(renderer_holds->lists.vertices.size(), 12u);
    EXPECT_EQ(renderer_holds->spare_word, 11u);

}

TEST(RetainedPool, WritableCountsOneMissPerCallWithNothingSpare) {
    RetainedPool pool;
    std::uint32_t misses = 0;
    LayerSlot slot;
    slot.current->generation = 4;
    std::vector<SharedRecord> renderer_holds;
    for (int call = 0; call < 3; ++call) {
        // Sharing the current record anew before each call forces a replacement every time. With
        // no spares that makes three misses, while generation 4 is handed on through all three new
        // records.
        renderer_holds.push_back(slot.current);
        RetainedPool::writable(slot, pool, misses);
    }
    EXPECT_EQ(misses, 3u);
    EXPECT_EQ(slot.current->generation, 4u);
}

// Equality follows float comparison, not bytes: a bytewise compare would match a NaN with itself
// and tell 0.0 from -0.0. Fields that a tag does not use, such as an image's colour, must not
// count as a change.
TEST(OpsEqual, ComparesTheFieldsOfEachTag) {
    ShapeRecord rounded;
    rounded.tag = ui_paint::ShapeTag::RoundedRect;
    rounded.rect = {1, 2, 3, 4};
    rounded.colour = {10, 20, 30, 0.5f};
    ShapeRecord image;
    image.tag = ui_paint::ShapeTag::Image;
    image.texture = 42;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        const char* what;
        ShapeRecord a, b;
        bool equal;
    };
    ShapeRecord nan_rounded = rounded;
    nan_rounded.rect.x = nan;
    ShapeRecord other_colour = rounded;
    other_colour.colour.g = 21;
    ShapeRecord negative_zero = rounded;
    negative_zero.clip.x = -0.0f;
    ShapeRecord other_texture = image;
    other_texture.texture = 43;
    ShapeRecord image_ignores_colour = image;
    image_ignores_colour.colour.r = 99;
    const Case cases[] = {
        {"same", rounded, rounded, true},
        {"a NaN never matches, even itself", nan_rounded, nan_rounded, false},
        {"colour byte", rounded, other_colour, false},
        {"0.0 equals -0.0", rounded, negative_zero, true},
        {"image id", image, other_texture, false},
        {"an image compares no colour", image, image_ignores_colour, true},
        {"tag", rounded, image, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShapeRecord a[] = {c.a}, b[] = {c.b};
        EXPECT_EQ(ops_equal(a, b), c.equal);
    }
    // Lists of different length differ even when the shorter one matches the start of the longer.
    const ShapeRecord one[] = {rounded}, two[] = {rounded, rounded};
    EXPECT_FALSE(ops_equal(one, two));
}

}  // namespace
}  // namespace velmar::dashboard_view
