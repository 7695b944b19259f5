// The dashboard browser follows the look's interface size: the text scale the App hands its
// viewers reaches the browser's text sizes, spacing and the metrics derived from them.
#include <gtest/gtest.h>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

TEST(BrowserLook, InterfaceSizeSetsTheBrowsersTextAndSpacing) {
    RootBrowser root(std::shared_ptr<platform::FontSystem>(&ui_paint::testing_fonts::fonts(), [](platform::FontSystem*) {}),
                     std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build()));
    struct Case {
        std::uint64_t size;
        float body_size, body_line, small_size, small_line, gap, pad, row_height, bar_height;
    };
    constexpr Case kCases[] = {
        // size  body        small       gap  pad  row  bar (body_line + 2 gap)
        {2, 15.0f, 21.0f, 13.5f, 19.0f, 9.0f, 14.0f, 47.0f, 39.0f},
        {0, 11.5f, 16.0f, 11.0f, 15.0f, 7.0f, 11.0f, 38.0f, 30.0f},
        {1, 13.0f, 18.0f, 12.0f, 17.0f, 8.0f, 12.0f, 42.0f, 34.0f},  // the browser's own defaults
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        root.set_text_scale(text_scale(c.size));
        const dashboard_browser::BrowserMetrics& m = root.browser().metrics();
        EXPECT_EQ(m.body_size, c.body_size);
        EXPECT_EQ(m.body_line, c.body_line);
        EXPECT_EQ(m.small_size, c.small_size);
        EXPECT_EQ(m.small_line, c.small_line);
        EXPECT_EQ(m.gap, c.gap);
        EXPECT_EQ(m.pad, c.pad);
        EXPECT_EQ(m.row_height, c.row_height);
        EXPECT_EQ(m.bar_height, c.bar_height);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
