// The label rows tab: where its rows go and where they stop.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/velmar_client/control/label_rows.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

using velmar::velmar_client::LabelRows;
namespace testing_fonts = velmar::ui_paint::testing_fonts;

TEST(LabelRows, RowsStopAtTheFirstTopBelowTheBottom) {
    const std::vector<std::string> texts{"No listing yet", "Waiting for the store", "Retry in 5 s", "Last"};
    constexpr std::tuple<float, float, std::size_t, float> kCases[] = {
        // height  width  drawn  label width   (rows 20 px high from y + 16; the rect starts at y 100)
        {76.0f, 300.0f, 4, 268.0f},  // the last row's top (156) equals the bottom: still drawn
        {75.0f, 300.0f, 3, 268.0f},
        {10.0f, 300.0f, 0, 268.0f},  // even the first row's top lies below
        {500.0f, 20.0f, 4, 0.0f},    // narrower than both insets
    };
    for (auto [height, width, drawn, label_width] : kCases) {
        SCOPED_TRACE(testing::Message() << "height " << height << " width " << width);
        LabelRows rows(texts, 13.0f, 18.0f, 0xFF8A8F98u, 20.0f, testing_fonts::fonts());
        rows.set_rect({40.0f, 100.0f, width, height});
        velmar::tabpane::LabelList labels;
        rows.draw(labels);
        ASSERT_EQ(labels.size(), drawn);
        for (std::size_t row = 0; row < drawn; ++row) {
            EXPECT_EQ(labels[row].label, &rows.labels()[row]);
            EXPECT_EQ(labels[row].clip.x, 56.0f);
            EXPECT_EQ(labels[row].clip.y, 116.0f + 20.0f * static_cast<float>(row));
            EXPECT_EQ(labels[row].clip.width, label_width);
            EXPECT_EQ(labels[row].clip.height, 20.0f);
            EXPECT_EQ(labels[row].label->colour, 0xFF8A8F98u);
        }
    }

    LabelRows none(std::vector<std::string>{}, 13.0f, 18.0f, 0xFFFFFFFFu, 20.0f, testing_fonts::fonts());
    none.set_rect({0.0f, 0.0f, 300.0f, 300.0f});
    velmar::tabpane::LabelList labels;
    none.draw(labels);
    EXPECT_TRUE(labels.empty());
    EXPECT_FALSE(none.describe());
}
