// What the browser paints, read from a recording sink: the list's open marks and sharing icons,
// the sheet's face for each placement, the buttons with their outlines, the versions count and a
// disabled "Restore", and the layout schematic's tab marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_browser/tests/browser_fixture.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::dashboard_browser {
namespace {

using testing_browser::kHost;
using test_support::PaintOp;
using SheetKind = ui_frames::Placement::Kind;

// Exact on purpose: the expected rectangles are worked out from whole numbers or from the very
// rectangle the browser reports, so no rounding tolerance is needed.
bool equal_rects(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Counts whole strings, not substrings. That lets the test below tell a marked name from the plain
// one, as "Rates desk" does not match the text with a dot before it.
std::size_t times_in(const std::vector<std::string>& names, std::string_view name) {
    return static_cast<std::size_t>(std::ranges::count(names, name));
}

TEST(BrowserPaint, ListMarksOpenDashboardsAndEachDashboardsSharing) {
    testing_browser::OpenBrowser f;
    auto rows = testing_browser::listing();
    rows[0].open = true;  // "Rates desk"
    f.browser.set_rows(std::move(rows));
    test_support::RecordingSink sink;
    // Only the tables are painted, so texts and icons elsewhere on the sheet cannot add to the
    // counts.
    f.browser.paint_tables(sink, ui_paint::Theme::light(), kHost, 1.0f);
    const std::vector<std::string> texts = sink.texts();
    EXPECT_EQ(times_in(texts, "\u25CF Rates desk"), 1u);
    EXPECT_EQ(times_in(texts, "Book P&L"), 1u) << "a dashboard that is not open has no mark";
    EXPECT_EQ(times_in(texts, "Rates desk"), 0u);
    // Two dashboards shared with the organisation, three locked; the two group rows, which have
    // no sharing, none.
    const std::vector<std::string> icons = sink.icons();
    // A globe stands for sharing with the organisation. The lock covers the rest, including a
    // dashboard shared with you personally, not just private ones.
    EXPECT_EQ(times_in(icons, "globe"), 2u);
    EXPECT_EQ(times_in(icons, "lock"), 3u);
}

TEST(BrowserPaint, SheetFaceFollowsItsPlacementAndTheStage) {
    const Rect frame{100.0f, 20.0f, 600.0f, 400.0f};
    const ui_paint::Theme light = ui_paint::Theme::light(), dark = dashboard_view::theme_palette(1);
    const BrowserInks light_inks = BrowserInks::from(light), dark_inks = BrowserInks::from(dark);
    const ui_paint::Rgba white{255, 255, 255, 1.0f};
    struct Case {
        SheetKind kind;
        const BrowserInks* inks;
        ui_paint::Rgba face;
    };
    // On the dark theme the face depends on placement: the right sheet takes the panel colour, the
    // filled and centred ones the alternate panel colour. On the light theme it is white for both
    // placements tried.
    const Case kCases[] = {
        {SheetKind::RightSheet, &dark_inks, ui_paint::from_linear(dark.panel)},
        {SheetKind::RightSheet, &light_inks, white},
        {SheetKind::Fill, &dark_inks, ui_paint::from_linear(dark_inks.panel_alt)},
        {SheetKind::Centered, &dark_inks, ui_paint::from_linear(dark_inks.panel_alt)},
        {SheetKind::Centered, &light_inks, white},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "placement " << static_cast<int>(c.kind) << " face " << int{c.face.r});
        test_support::RecordingSink sink;
        paint_sheet_face(sink, c.kind, frame, *c.inks, 6.0f);
        // Finds the face by its rectangle, which must equal the frame exactly. The shadow strips
        // and the border line have other widths, so they cannot be taken for it.
        const auto face = std::ranges::find_if(sink.ops, [&](const PaintOp& op) { return equal_rects(op.rect, frame); });
        ASSERT_NE(face, sink.ops.end());
        EXPECT_EQ(face->colour, c.face);
        if (c.kind != SheetKind::RightSheet) continue;
        // Three shadow strips leftwards from the frame, then the face, then its left border line.
        ASSERT_EQ(sink.ops.size(), 5u);
        // The strips run outwards from the frame and meet without gap or overlap: 97 + 3 = 100, 92
        // + 5 = 97, 86 + 6 = 92. Their alpha falls with distance, so an overlap would show as a
        // darker band.
        const std::tuple<float, float, float> kStrips[] = {{97.0f, 3.0f, 0.10f}, {92.0f, 5.0f, 0.06f}, {86.0f, 6.0f, 0.03f}};
        for (std::size_t strip = 0; strip < 3; ++strip) {
            const auto [x, width, alpha] = kStrips[strip];
            const PaintOp& op = sink.ops[strip];
            EXPECT_TRUE(equal_rects(op.rect, {x, frame.y, width, frame.height})) << strip;
            EXPECT_EQ(op.colour, (ui_paint::Rgba{0, 0, 0, alpha})) << strip;
        }
        // The border lies inside the frame's left edge, so it has to be painted after the face,
        // which would otherwise cover it.
        EXPECT_TRUE(equal_rects(sink.ops[4].rect, {frame.x, frame.y, 1.0f, frame.height}));
        EXPECT_EQ(sink.ops[4].colour, ui_paint::from_linear(c.inks->border));
    }
}

// An own dashboard with its versions delivered: "Restore" waits for a picked version.
struct VersionsShown : testing_browser::OpenBrowser {
    // The steps depend on their order: the dashboard is selected before its history is delivered,
    // because a history for any other dashboard is dropped. The row's latest version matches the
    // highest number delivered, so the two agree.
    explicit VersionsShown(std::uint32_t latest) {
        auto rows = testing_browser::listing();
        rows[0].latest_version = latest;  // "Rates desk"
        browser.set_rows(std::move(rows));
        browser.select_id("d-rates");
        browser.set_versions_open(true);
        std::vector<dashboard_persist::VersionInfo> history;
        for (std::uint32_t number = 1; number <= latest; ++number) history.push_back({"Me", 1'700'000'000'000, number});
        browser.deliver_versions("d-rates", history);
        browser.tick(1.0f);
        placed();
    }
    // Returns a fresh recording each time, so a frame taken before a click can be compared with
    // one taken after it.
    test_support::RecordingSink paint() {
        test_support::RecordingSink sink;
        browser.paint(sink, ui_paint::Theme::light(), kHost, 1.0f);
        return sink;
    }
};

TEST(BrowserPaint, VersionsCountAndRestore) {
    EXPECT_EQ(times_in(VersionsShown(1).paint().texts(), "1 version"), 1u);
    // Two versions are the fewest that leave an older one to pick: version 1 is clicked below
    // while 2 is the latest.
    VersionsShown f(2);
    test_support::RecordingSink disabled = f.paint();
    EXPECT_EQ(times_in(disabled.texts(), "2 versions"), 1u);
    ASSERT_FALSE(f.browser.restore_enabled());
    for (const auto& [number, rect] : f.browser.version_rows())
        if (number == 1) f.click_centre(rect);
    f.placed();
    ASSERT_TRUE(f.browser.restore_enabled());
    test_support::RecordingSink enabled = f.paint();
    // A missing label gives -1, which cannot slip through the comparison below: with both missing
    // it would be -1 against -0.4, and with one missing the signs differ.
    const auto label_alpha = [](const test_support::RecordingSink& sink) {
        const auto texts = sink.of(PaintOp::Kind::kText);
        const auto label = std::ranges::find(texts, std::string("Restore"), &PaintOp::text);
        return label == texts.end() ? -1.0f : (*label)->colour.a;
    };
    // Tests the ratio, not a fixed alpha, so it holds whatever alpha the theme gives the label: an
    // opaque label drops to 0.4 when disabled.
    EXPECT_FLOAT_EQ(label_alpha(disabled), 0.4f * label_alpha(enabled));
    // The outline rings the face from one pixel outside it.
    const Rect face = f.browser.restore_rect();
    const Rect ring{face.x - 1.0f, face.y - 1.0f, face.width + 2.0f, face.height + 2.0f};
    const auto shapes = enabled.of(PaintOp::Kind::kFillRoundedRect);
    const auto at = [&](const Rect& rect) {
        return std::ranges::find_if(shapes, [&](const PaintOp* op) { return equal_rects(op->rect, rect); });
    };
    ASSERT_NE(at(ring), shapes.end());
    ASSERT_NE(at(face), shapes.end());
    // Both iterators point into the same list of shapes, so comparing them compares paint order.
    // The ring is the larger filled shape and would hide the face if it came second.
    EXPECT_LT(at(ring), at(face));
}

TEST(BrowserPaint, SchematicTilesKeepTheirTabMarksInside) {
    struct Case {
        float width, height, bottom;
        std::uint32_t tabs;
        std::size_t marks;
        float tile_height;
    };
    // The marks are the smaller of what fits and the tab count. For a width of 80, (80 - 5) / 13
    // gives room for 5, but one tab allows one mark. In the last case the tile is 30 high from
    // zero and the bottom at 20 leaves 20.
    constexpr Case kCases[] = {
        {40.0f, 30.0f, 100.0f, 5, 2, 30.0f},  // floor((40 - 5) / 13) = 2 fit
        {40.0f, 6.0f, 100.0f, 5, 0, 6.0f},    // too low for marks
        {80.0f, 30.0f, 100.0f, 1, 1, 30.0f},  // no more marks than tabs
        {40.0f, 30.0f, 20.0f, 5, 2, 20.0f},   // cut at the panel's bottom
    };
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const BrowserInks inks = BrowserInks::from(theme);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " bottom " << c.bottom);
        test_support::RecordingSink sink;
        // A preview of one leaf makes a single tile over the whole area, so the first rounded
        // shape is the tile and the others are its tab marks.
        paint_layout_schematic(sink, theme, inks, PreviewNode{PreviewNode::Leaf{c.tabs}}, {0, 0, c.width, c.height},
                               c.bottom);
        const auto shapes = sink.of(PaintOp::Kind::kFillRoundedRect);
        ASSERT_EQ(shapes.size(), 1 + c.marks);
        EXPECT_FLOAT_EQ(shapes[0]->rect.height, c.tile_height);
        // Compares two conditions, so it checks both ways: a cut tile must have the square corner,
        // and an uncut one must keep its rounding.
        EXPECT_EQ(shapes[0]->radii[3] == 0.0f, c.tile_height < c.height) << "a cut tile has square bottom corners";
    }
}

}  // namespace
}  // namespace velmar::dashboard_browser
