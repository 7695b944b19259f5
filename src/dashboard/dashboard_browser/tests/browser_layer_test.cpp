// The browser recorded as an in-scene layer: its fade with the sheet and the preview raster item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_browser/tests/browser_fixture.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::dashboard_browser {
namespace {

using testing_browser::kHost;

// A split holding a leaf of two tabs and a leaf of one. The raster, schematic and golden tests all
// preview this same tree.
PreviewNode two_panels() {
    using Leaf = PreviewNode::Leaf;
    return {1, 0.5f, Leaf{2}, Leaf{1}};
}

// Compares exactly, with no tolerance: it is meant for rectangles that should be handed on
// unchanged, and a NaN in either one makes them differ.
bool same_rect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Holds what one recording leaves behind, so a test can read it after the sink is gone. The tests
// take a fresh one for each recording, which is why an image count of one means one image in that
// frame.
struct LayerRun {
    ui_paint::Painter painter;
    ui_paint::Records records;
    std::vector<ui_paint::ShapeRecord> images() const {
        std::vector<ui_paint::ShapeRecord> out;
        for (const ui_paint::ShapeRecord& shape : records.shapes)
            if (shape.tag == ui_paint::ShapeTag::Image) out.push_back(shape);
        return out;
    }
    // The scale goes to record_layer alone and the sink's own scale stays at its default. That is
    // enough for tests that read layout, opacity or images; the device pixel test builds its sink
    // by hand because it must set both.
    void record(Browser& browser, const Rect& host, float scale = 1.0f) {
        ui_paint::PainterSink sink(painter, records, testing_browser::icons(), {0, 0}, host);
        browser.record_layer(sink, ui_paint::Theme::light(), host, scale);
    }
};

TEST(BrowserLayer, FadesWithTheSheetBySmoothstep) {
    // Smoothstep is t * t * (3 - 2t): 0.5 gives 0.25 * 2 = 0.5, and 0.25 gives 0.0625 * 2.5 =
    // 0.15625. The quarter case is the one that tells it from a linear fade, since both curves
    // meet at 0.5 and 1.
    const std::pair<float, float> kCases[] = {{0.5f, 0.5f}, {0.25f, 0.15625f}, {1.0f, 1.0f}};
    for (const auto& [fraction, opacity] : kCases) {
        SCOPED_TRACE(fraction);
        Browser browser(BrowserStyle{}, testing_browser::fonts());
        browser.set_rows(testing_browser::listing());
        browser.set_open(true);
        // The fractions are shares of a 0.15 second opening, so 0.25 ticks 0.0375 seconds. The
        // tick has to follow set_open, which starts the fade.
        browser.tick(0.15f * fraction);
        LayerRun run;
        run.record(browser, kHost);
        EXPECT_FLOAT_EQ(run.painter.opacity, opacity);
        // The tables' texts, recorded last through a sink of their own, fade with the rest.
        ASSERT_FALSE(run.records.text_runs.empty());
        // The top byte of the packed colour is its alpha. This is an upper bound because a text's
        // own ink may already be translucent: at half opacity 127.5 rounds to 128, and at 0.15625
        // the limit is 40.
        EXPECT_LE(run.records.text_runs.back().colour >> 24, static_cast<std::uint32_t>(std::lround(255.0f * opacity)));
    }
}

TEST(BrowserLayer, TheTablesFillWholeDevicePixels) {
    // A host width that centres the sheet off the pixel grid: its frame starts at x = 40.75.
    const Rect host{0.0f, 0.0f, 1281.5f, 720.0f};
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        testing_browser::OpenBrowser f;
        f.browser.select_id("d-fx");
        ui_paint::Painter painter;
        ui_paint::Records records;
        // The client's layers paint in device pixels: the sink carries the display scale.
        ui_paint::PainterSink sink(painter, records, testing_browser::icons(), {0, 0},
                                   {0, 0, host.width * scale, host.height * scale});
        sink.scale = scale;
        f.browser.record_layer(sink, ui_paint::Theme::light(), host, scale);
        // Looks a fill up by the vertex at its local origin, whose position is the rectangle's top
        // left corner. Exact comparison works because the rectangles passed in have already been
        // snapped.
        const auto drawn = [&](const Rect& rect) {
            return std::ranges::any_of(painter.vertices, [&](const ui_paint::RectVertex& v) {
                return v.local[0] == 0.0f && v.local[1] == 0.0f && v.position[0] == rect.x && v.position[1] == rect.y &&
                       v.size[0] == rect.width && v.size[1] == rect.height;
            });
        };
        std::size_t off_grid = 0, fills = 0;
        // The list's ops are in layout units and are read after record_layer, so they describe the
        // frame just painted. Records other than fills are skipped.
        for (const table::TableOp& op : f.browser.list().ops()) {
            const auto* fill = std::get_if<table::FillRecord>(&op);
            if (!fill) continue;
            ++fills;
            const Rect device{fill->rect.x * scale, fill->rect.y * scale, fill->rect.width * scale,
                              fill->rect.height * scale};
            if (device.x != std::round(device.x) || device.y != std::round(device.y)) ++off_grid;
            // The rectangle is already multiplied up to device pixels, so it is snapped at a scale
            // of one; passing the display scale here would apply it twice.
            EXPECT_TRUE(drawn(ui_paint::snap_rect(device, 1.0f))) << device.x << "," << device.y;
        }
        EXPECT_GT(fills, 0u);
        // Keeps the test from passing on fills that were aligned anyway. The frame's 40.75 becomes
        // 81.5 at a scale of two, so both scales leave edges that need snapping.
        EXPECT_GT(off_grid, 0u) << "the host puts some of the list's fills between device pixels";
    }
}

TEST(BrowserLayer, ThePreviewFadesWithTheSheetOnce) {
    // A fade applied twice would square the opacity, giving 0.25 instead of 0.5 and about 0.024
    // instead of 0.15625. Fully open is left out because one squared is still one and would show
    // nothing.
    for (const auto& [fraction, opacity] : {std::pair{0.5f, 0.5f}, std::pair{0.25f, 0.15625f}}) {
        SCOPED_TRACE(fraction);
        Browser browser(BrowserStyle{}, testing_browser::fonts());
        auto rows = testing_browser::listing();
        rows[0].preview = PreviewReady{two_panels(), 77};
        browser.set_rows(rows);
        // The row must be selected before recording, since only the selected row's loaded preview
        // yields an image.
        browser.select_id("d-rates");
        browser.set_open(true);
        browser.tick(0.15f * fraction);
        LayerRun run;
        run.record(browser, kHost);
        const auto images = run.images();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_FLOAT_EQ(images[0].alpha, opacity);
    }
}

TEST(BrowserLayer, AnUnusableScaleLaysOutAtOneNotAtTheLastGoodOne) {
    for (const float scale : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(scale);
        testing_browser::OpenBrowser f;
        LayerRun good;
        // A good recording at two comes first, so that a browser which merely ignored the bad
        // scale would still show the half unit rule and fail below.
        good.record(f.browser, kHost, 2.0f);
        const BrowserLayout at_two = f.browser.layout(kHost);
        // The space between the rule and the content top is the rule's thickness, one device
        // pixel: 1 / 2 = 0.5 at a scale of two. layout takes no scale, so it reports the one last
        // recorded with.
        EXPECT_FLOAT_EQ(at_two.top - at_two.rule_y, 0.5f);
        LayerRun bad;
        bad.record(f.browser, kHost, scale);
        const BrowserLayout at_one = f.browser.layout(kHost);
        EXPECT_FLOAT_EQ(at_one.top - at_one.rule_y, 1.0f);
    }
}

TEST(BrowserLayer, TheVersionsListGivesWayOnlyToItsNotes) {
    enum class Pane { kNothingSelected, kLoading, kNoVersions, kThreeVersions };
    const std::pair<Pane, bool> kCases[] = {
        {Pane::kNothingSelected, true},  // its header still shows
        {Pane::kLoading, false},         // "Loading versions..." stands there instead
        {Pane::kNoVersions, false},      // "No saved versions yet"
        {Pane::kThreeVersions, true},
    };
    for (const auto& [pane, painted] : kCases) {
        SCOPED_TRACE(static_cast<int>(pane));
        testing_browser::OpenBrowser f;
        f.browser.set_versions_open(true);
        // Selecting with the versions pane open is what requests a history. The loading case stops
        // here with nothing delivered, while the no versions case goes on to deliver an empty
        // history.
        if (pane != Pane::kNothingSelected) f.browser.select_id("d-book");
        std::vector<dashboard_persist::VersionInfo> history;
        if (pane == Pane::kThreeVersions) history = {{"me", 0, 1}, {"me", 0, 2}, {"me", 0, 3}};
        if (pane == Pane::kNoVersions || pane == Pane::kThreeVersions) f.browser.deliver_versions("d-book", history);
        f.browser.tick(1.0f);
        LayerRun run;
        run.record(f.browser, kHost);
        // Confirms the case really reached its intended state, so that an empty list below is
        // known to come from loading or from an empty history.
        EXPECT_EQ(f.browser.versions().loading(), pane == Pane::kLoading);
        EXPECT_EQ(!f.browser.versions_list().ops().empty(), painted);
    }
}

TEST(BrowserLayer, HairlinesSnapOnlyToAUsableScale) {
    // A host width that centres the sheet off the pixel grid: its rule starts at x = 40.75.
    const Rect host{0.0f, 0.0f, 1281.5f, 720.0f};
    // At a scale of one 40.75 snaps to 41. At two it is 81.5 device pixels, which snaps to 82 and
    // comes back as 41, so x is the same and only the thickness tells the two apart.
    const struct {
        float scale, x, thickness;
    } kCases[] = {
        {0.0f, 40.75f, 1.0f},  // no scale to snap to: as given
        {-1.0f, 40.75f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 41.0f, 1.0f},  // laid out at one, like the rest
        {1.0f, 41.0f, 1.0f},
        {2.0f, 41.0f, 0.5f},  // one device pixel
    };
    for (const auto& [scale, x, thickness] : kCases) {
        SCOPED_TRACE(scale);
        testing_browser::OpenBrowser f;
        test_support::RecordingSink sink;
        f.browser.paint(sink, ui_paint::Theme::light(), host, scale);
        const BrowserLayout placed = f.browser.layout(host);
        ASSERT_FLOAT_EQ(placed.frame.x, 40.75f);
        const auto fills = sink.of(test_support::PaintOp::Kind::kFillRect);
        // Other fills may share the rule's y, so the width picks it out: the sheet is 1281.5 - 2 *
        // 40.75 = 1200 wide and the rule spans more than 1000 of it. The layout is read after
        // paint so that rule_y belongs to the same scale.
        const auto rule = std::find_if(fills.begin(), fills.end(), [&](const test_support::PaintOp* op) {
            return op->rect.y == placed.rule_y && op->rect.width > 1000.0f;
        });
        ASSERT_NE(rule, fills.end());
        EXPECT_FLOAT_EQ((*rule)->rect.x, x);
        EXPECT_FLOAT_EQ((*rule)->rect.height, thickness);
    }
}

// A font change reaches every text the browser shows: both tables shape their cells and headings afresh.
TEST(BrowserLayer, ANewFontEmptiesBothTablesTextCaches) {
    testing_browser::OpenBrowser f;
    f.browser.set_versions_open(true);
    f.browser.select_id("d-book");
    f.browser.deliver_versions("d-book", std::vector<dashboard_persist::VersionInfo>{{"me", 0, 1}, {"me", 0, 2}});
    f.browser.tick(1.0f);
    LayerRun run;
    // The caches fill only as the tables paint, so both need visible texts first: the versions
    // pane is open and its history delivered. Without the two checks that follow, zero after
    // invalidate_text would prove nothing.
    run.record(f.browser, kHost);
    ASSERT_GT(f.browser.list().label_cache_size(), 0u);
    ASSERT_GT(f.browser.versions_list().label_cache_size(), 0u);
    f.browser.invalidate_text();
    EXPECT_EQ(f.browser.list().label_cache_size(), 0u);
    EXPECT_EQ(f.browser.versions_list().label_cache_size(), 0u);
}

TEST(BrowserLayer, PreviewRasterOnlyForALoadedSelectedRow) {
    // Each call builds its own browser, which is gone on return, so the images and the preview
    // area are handed back as copies in a pair.
    const auto preview_of = [](PreviewState state, const Rect& host) {
        testing_browser::OpenBrowser f;
        auto rows = testing_browser::listing();
        rows[0].preview = std::move(state);  // d-rates
        f.browser.set_rows(rows);
        f.browser.select_id("d-rates");
        LayerRun run;
        run.record(f.browser, host);
        return std::pair{run.images(), f.browser.preview_area()};
    };
    {
        const auto [images, area] = preview_of(PreviewReady{two_panels(), 77}, kHost);
        ASSERT_EQ(images.size(), 1u);
        ASSERT_TRUE(area);
        EXPECT_EQ(images[0].texture, 77u);
        EXPECT_TRUE(same_rect(images[0].rect, *area));
        EXPECT_TRUE(same_rect(images[0].clip, *area));
    }
    // Three states with no texture to draw: still loading, unavailable, and a layout shape without
    // its raster. None may leave an image record behind.
    for (PreviewState state : {PreviewState{Loading{}}, PreviewState{Unavailable{}},
                               PreviewState{PreviewShape{two_panels()}}}) {
        EXPECT_TRUE(preview_of(state, kHost).first.empty());
    }
    {
        // A short sheet: the area runs past the panel's bottom and the item keeps the overlap.
        const Rect short_host{0, 0, 1280, 420};
        const auto [images, area] = preview_of(PreviewReady{two_panels(), 77}, short_host);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_TRUE(same_rect(images[0].rect, *area));
        // The image keeps its full rectangle and only the clip shrinks, so the raster is cut off
        // at the panel's bottom rather than squashed into the space left.
        EXPECT_LT(images[0].clip.height, area->height);
        EXPECT_GT(images[0].clip.height, 0.0f);
    }
}

TEST(BrowserLayer, HalfOpenOverTheStage) {
    auto scene = gl_test::GlyphScene::create("browser layer", static_cast<int>(kHost.width),
                                             static_cast<int>(kHost.height), testing_browser::fonts());
    ASSERT_TRUE(scene) << scene.error();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    // The stage under the layer: a dark room with two panels.
    ui_paint::Painter stage;
    ui_paint::Records stage_records;
    {
        ui_paint::PainterSink sink(stage, stage_records, testing_browser::icons(), {0, 0}, kHost);
        sink.fill_rect(kHost, {32, 36, 44, 1.0f});
        sink.fill_rounded_rect({120, 140, 420, 300}, {10, 10, 10, 10}, {70, 110, 160, 1.0f});
        sink.fill_rounded_rect({720, 180, 420, 300}, {10, 10, 10, 10}, {160, 110, 70, 1.0f});
    }
    testing_browser::OpenBrowser f;
    auto rows = testing_browser::listing();
    // A shape without a raster, so the golden image shows the drawn schematic and the scene needs
    // no preview texture.
    rows[0].preview = PreviewShape{two_panels()};
    f.browser.set_rows(rows);
    f.browser.select_id("d-rates");
    f.browser.set_open(false);
    f.browser.set_open(true);
    f.browser.tick(1.0f);
    f.browser.set_open(false);
    // Closing is quicker than opening: its half way point comes after 0.05 seconds, against 0.075
    // for the 0.15 second opening. The full second's tick before it lets the opening finish, so
    // the close starts from a fully open sheet.
    f.browser.tick(0.05f);  // closing, half way
    LayerRun run;
    run.record(f.browser, kHost);
    // The order is the paint order, stage first and browser over it. The layers only point at the
    // painters and records, which must outlive the comparison.
    const gl_test::GlyphScene::Layer layers[] = {{&stage, &stage_records}, {&run.painter, &run.records}};
    (*scene)->expect_matches_golden(layers, theme.clear, "dashboard_browser_layer.png");
}

}  // namespace
}  // namespace velmar::dashboard_browser
