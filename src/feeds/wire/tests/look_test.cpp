/*
 * These tests pin a few preset values, then check that same_look notices a change in each field of
 * Look and that its float comparison is exact.
 */
#include "feeds/wire/look.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace velmar::wire {
namespace {

TEST(Look, DensitiesCarryTheirListMetrics) {
    EXPECT_EQ(Look::for_density(0).row_height(), 28.0f);
    EXPECT_EQ(Look::for_density(1).list_width(), 620.0f);
    EXPECT_EQ(Look::for_density(2).menu_item_height(), 28.0f);
    EXPECT_EQ(Look::for_density(2).type_scale[8].first, 13.5f);
    // Density 7 is clamped, so the look reports 2 and not the number asked for.
    EXPECT_EQ(Look::for_density(7).density, 2u);
}

// Every field the panes lay out from must count: a look changed in any one of them is adopted.
TEST(Look, AnyFieldThatDiffersIsSeen) {
    // Each entry changes one thing in a density 1 look. For head, type_scale and tail both the
    // first and the last element are changed, so a comparison that stops short of either end is
    // caught.
    const std::function<void(Look&)> changes[] = {
        [](Look& l) { l.head[0] += 1; },        [](Look& l) { l.head[6] += 1; },
        [](Look& l) { l.heading_weight = 700; }, [](Look& l) { l.body_size += 1; },
        [](Look& l) { l.body_line += 1; },       [](Look& l) { l.small_size += 1; },
        [](Look& l) { l.small_line += 1; },      [](Look& l) { l.space[5] += 1; },
        [](Look& l) { l.type_scale[0].first += 1; }, [](Look& l) { l.type_scale[8].second += 1; },
        [](Look& l) { l.density = 0; },          [](Look& l) { l.tail[0] += 1; },
        [](Look& l) { l.tail[11] += 1; },
    };
    const Look held = Look::for_density(1);
    EXPECT_TRUE(same_look(held, Look::for_density(1)));
    for (std::size_t change = 0; change < std::size(changes); ++change) {
        // The trace puts the index into the failure message, which tells which of the unnamed
        // lambdas went unseen.
        SCOPED_TRACE(change);
        Look other = held;
        changes[change](other);
        EXPECT_FALSE(same_look(held, other));
    }
}

TEST(Look, FloatsCompareExactly) {
    Look held = Look::for_density(1);
    Look nan = held;
    nan.body_size = std::numeric_limits<float>::quiet_NaN();
    // Even one object compared with itself differs, since NaN == NaN is false.
    EXPECT_FALSE(same_look(nan, nan));  // a NaN look is adopted every time
    held.space[0] = 0.0f;
    Look negative = held;
    negative.space[0] = -0.0f;
    EXPECT_TRUE(Look::eq_type(held, negative));
}

}  // namespace
}  // namespace velmar::wire
