// What the browser paints with and where its pointer cursors change: the secondary-text and
// hairline picks with their fallbacks, and the column-resize cursor over a resting column edge.
#include <gtest/gtest.h>

#include "dashboard/dashboard_browser/tests/browser_fixture.hpp"
#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::dashboard_browser {
namespace {

using namespace testing_browser;

bool same(const ui_paint::Linear& a, const ui_paint::Linear& b) { return a == b; }

TEST(BrowserInksTest, PicksFallBackWhereTheFirstChoiceWouldNotRead) {
    enum class Spoil { kNothing, kHairline, kClock };
    struct Case {
        std::uint64_t theme;
        Spoil spoil;
        bool hairline_fallback, secondary_fallback;
    };
    constexpr Case kCases[] = {
        {0, Spoil::kNothing, false, false},  // Light
        // Dark and Terminal: the hairline all but vanishes on the sheet and the clock colour reads
        // below 4.5 : 1 there.
        {1, Spoil::kNothing, true, true},
        {2, Spoil::kNothing, true, true},
        {0, Spoil::kHairline, true, false},  // a hairline the colour of the sheet
        {0, Spoil::kClock, false, true},     // a clock colour the colour of the sheet
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "theme " << c.theme << " spoil " << static_cast<int>(c.spoil));
        ui_paint::Theme theme = dashboard_view::theme_palette(c.theme);
        dashboard_view::ChromeColours colours = dashboard_view::chrome_colours(theme);
        if (c.spoil == Spoil::kHairline) theme.divider = colours.panel_alt;
        if (c.spoil == Spoil::kClock) theme.primary_text_word = ui_paint::to_word(ui_paint::from_linear(colours.panel_alt));
        colours = dashboard_view::chrome_colours(theme);
        const BrowserInks inks = BrowserInks::from(theme);
        EXPECT_TRUE(same(inks.hairline, c.hairline_fallback ? colours.hairline_alt : colours.hairline));
        EXPECT_EQ(inks.secondary, ui_paint::from_word(c.secondary_fallback ? colours.text_muted : colours.text_clock));
        EXPECT_EQ(inks.title, ui_paint::from_word(colours.text_highlight));
    }
}

TEST(BrowserInputCursor, ResizeCursorOverAColumnEdgeBeforeAnyPress) {
    OpenBrowser f;
    test_support::RecordingSink sink;
    f.browser.paint_tables(sink, ui_paint::Theme::light(), kHost, 1.0f);  // lays the header out
    const BrowserLayout placed = f.placed();
    // Across the list's header row the pointer meets the columns' resize grips; the same
    // positions a body row lower are no grips.
    const float header_y = placed.top + f.browser.metrics().header_height * 0.5f;
    const float body_y = placed.top + f.browser.metrics().header_height + 60.0f;
    int header_grips = 0, body_grips = 0;
    for (float x = placed.list.x; x < placed.list.x + placed.list.width; x += 1.0f) {
        header_grips += f.browser.over_resizer(kHost, x, header_y) ? 1 : 0;
        body_grips += f.browser.over_resizer(kHost, x, body_y) ? 1 : 0;
    }
    EXPECT_GT(header_grips, 0);
    EXPECT_EQ(body_grips, 0);
    EXPECT_FALSE(f.browser.over_resizer(kHost, placed.list.x + 150.0f, header_y));  // the middle of a label
}

// "Modified" starts narrower than a time; the list fits it to its texts before it paints them,
// at the default text size and a larger one, and its neighbour still shows its own texts whole.
TEST(BrowserLook, TheModifiedTimesShowWhole) {
    for (const float body : {13.0f, 16.0f}) {
        SCOPED_TRACE(testing::Message() << "body size " << body);
        OpenBrowser f;
        BrowserStyle style;
        style.body_size = body;
        style.body_line = body + 5.0f;
        f.browser.apply_style(style);
        test_support::RecordingSink sink;
        f.browser.paint_tables(sink, ui_paint::Theme::light(), kHost, 1.0f);
        const std::vector<std::string> shown = sink.texts();
        for (const BrowserRow& row : f.browser.rows()) {
            EXPECT_NE(std::ranges::find(shown, row.modified_text), shown.end()) << row.modified_text;
        }
        EXPECT_NE(std::ranges::find(shown, "Shared with you"), shown.end());
    }
}

}  // namespace
}  // namespace velmar::dashboard_browser
