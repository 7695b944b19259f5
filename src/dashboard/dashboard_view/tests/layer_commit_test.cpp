/*
 * Checks when committing a painted layer publishes a new record and which buffer that record lands
 * in. Each test paints into the layer, commits it, then reads the slot's current record: its
 * generation tells whether something was published, its address whether the storage was reused.
 * The layer's pool supplies a spare when a handle still holds the current record, and its miss
 * count rises when no spare was there.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "dashboard/dashboard_view/records/layer_commit.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

using ui_paint::testing_fonts::fonts;

// Clears the vertices and starts a new text frame first, so repeating a call with the same x
// yields equal content; only the rect follows x, the text stays fixed.
void paint(PaintedLayer& layer, float x) {
    layer.painter.vertices.clear();
    layer.painter.rect({x, 0, 10, 10}, {1, 0, 0, 1});
    layer.texts.begin_frame();
    layer.texts.text("Sales", 13, 17, false, 4, 4, 0xff000000, {0, 0, 100, 20});
}

TEST(LayerCommit, PublishesOnlyWhatChanged) {
    PaintedLayer layer;
    paint(layer, 0);
    EXPECT_TRUE(Retained::commit(layer, fonts(), 200, 60, {0, 0, 0}));
    EXPECT_EQ(layer.slot.current->generation, 1u);
    EXPECT_FALSE(layer.slot.current->glyphs.empty());
    const Retained* first = layer.slot.current.get();

    paint(layer, 0);
    EXPECT_FALSE(Retained::commit(layer, fonts(), 200, 60, {0, 0, 0}));
    EXPECT_EQ(layer.slot.current.get(), first);

    struct Change {
        const char* what;
        float x, width;
        std::array<float, 3> tint;
    };
    // Applied in order, each row differing from the one before in a single input, so each publish
    // has one cause. The generation goes from 1 to 4.
    const Change changes[] = {
        {"one pixel wider", 0, 201, {0, 0, 0}},
        {"a moved rect", 1, 201, {0, 0, 0}},
        {"another tint", 1, 201, {0.5f, 0, 0}},
    };
    std::uint64_t generation = 1;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        paint(layer, change.x);
        EXPECT_TRUE(Retained::commit(layer, fonts(), change.width, 60, change.tint));
        EXPECT_EQ(layer.slot.current->generation, ++generation);
    }

    // A recommit keeps the published tint: a moved rect publishes under it, the same content not.
    paint(layer, 2);
    EXPECT_TRUE(Retained::recommit(layer, fonts(), 201, 60));
    EXPECT_EQ(layer.slot.current->background, (std::array<float, 3>{0.5f, 0, 0}));
    paint(layer, 2);
    EXPECT_FALSE(Retained::recommit(layer, fonts(), 201, 60));
}

TEST(LayerCommit, AChangeWritesInPlaceOrTakesASpareWhileARendererHoldsTheRecord) {
    PaintedLayer layer;
    paint(layer, 0);
    Retained::commit(layer, fonts(), 200, 60, {0, 0, 0});
    // A raw pointer, for comparing identity only: it adds no owner that could keep the record from
    // being written in place.
    const Retained* first = layer.slot.current.get();

    // Nobody draws it: a change is written into the same record.
    paint(layer, 1);
    ASSERT_TRUE(Retained::commit(layer, fonts(), 200, 60, {0, 0, 0}));
    EXPECT_EQ(layer.slot.current.get(), first);
    EXPECT_EQ(layer.misses, 0u);

    // A renderer's scene holds it: the change goes to another record, the drawn one untouched.
    std::optional<dashboard::RasterHandle> drawn = layer.handle.of(layer.slot.current);
    paint(layer, 2);
    ASSERT_TRUE(Retained::commit(layer, fonts(), 200, 60, {0, 0, 0}));
    EXPECT_NE(layer.slot.current.get(), first);
    EXPECT_EQ(layer.misses, 1u);
    EXPECT_EQ(record_of(*drawn)->generation, 2u);

    // The scene let go gives the record back, and the next change while the new one is drawn reuses it.
    dashboard::SharedRecord back = dashboard::sole_record(std::move(*drawn).take_if_sole().content);
    // The slot has moved on to another record, so this handle is the last holder and the record
    // can be taken out whole.
    ASSERT_TRUE(back);
    EXPECT_TRUE(layer.pool->give_back(std::move(*back)));
    // Holding the current record again rules out writing in place, so the commit must take the
    // returned spare: misses stay at 1 and the pool ends empty.
    drawn = layer.handle.of(layer.slot.current);
    paint(layer, 3);
    ASSERT_TRUE(Retained::commit(layer, fonts(), 200, 60, {0, 0, 0}));
    EXPECT_EQ(layer.misses, 1u);
    EXPECT_EQ(layer.pool->spare_count(), 0u);
    EXPECT_EQ(layer.slot.current->generation, 4u);
}

// NaN compares unequal even to itself, so content holding one counts as changed at each commit.
TEST(LayerCommit, ANanRectPublishesEveryTime) {
    PaintedLayer layer;
    layer.painter.rect({std::numeric_limits<float>::quiet_NaN(), 0, 10, 10}, {1, 0, 0, 1});
    EXPECT_TRUE(Retained::commit(layer, fonts(), 10, 10, {0, 0, 0}));
    EXPECT_TRUE(Retained::commit(layer, fonts(), 10, 10, {0, 0, 0}));
    EXPECT_EQ(layer.slot.current->generation, 2u);
}

}  // namespace
}  // namespace velmar::dashboard_view
