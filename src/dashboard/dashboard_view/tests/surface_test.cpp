/*
 * Drives a docked surface through its public calls and checks what it reports back: its content
 * rectangle, layout hash, highlights and hover state. A surface test sets a rectangle where layout
 * matters, inserts contents, and uses the ids that insert returns to place the next pane, flash
 * one or hide one. Time passes only through update, so fades are exact and need no waiting. The
 * last tests cover free functions that need no surface: the paths and labels of panes, and the
 * widths and gaps of footer items.
 */
#include <gtest/gtest.h>

#include "base/panic.hpp"
#include "dashboard/dashboard_view/chrome/footer.hpp"
#include "dashboard/dashboard_view/lists/list_builders.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

// Adds nothing to DockPanel, so the highlights seen in its tests come from the surface alone.
class Pane : public docking::DockPanel {};

DockSurface make_surface() {
    return DockSurface([](std::uint64_t, const docking::DockStyle&) { return std::make_unique<Pane>(); });
}

// Inserting without a neighbour means placing the root. Doing that twice is a caller's error and
// raises Panic, unlike accept_drop, which hands the content back.
TEST(DockSurface, InsertingASecondRootIsABrokenInvariant) {
    DockSurface surface = make_surface();
    ASSERT_TRUE(surface.insert(std::make_unique<Pane>(), std::nullopt, docking::Side::kLeft));
    try {
        surface.insert(std::make_unique<Pane>(), std::nullopt, docking::Side::kLeft);
        FAIL() << "a second root was accepted";
    } catch (const Panic& stop) {
        EXPECT_STREQ(stop.what(), "insert_root on a non-empty tree");
    }
}

// The border comes off every side: x is 10 + 3 = 13, y is 20 + 3 = 23 and the width is 100 - 6 =
// 94. The height would be 4 - 6 = -2 and is held at 0. set_rect returns that same inner size.
TEST(DockSurface, ContentRectIsInsetByTheBorder) {
    SurfaceLook look;
    look.border_width = 3.0f;
    DockSurface surface([](std::uint64_t, const docking::DockStyle&) { return std::make_unique<Pane>(); }, look);
    const docking::Size size = surface.set_rect({10, 20, 100, 4});
    EXPECT_EQ(surface.content_rect(), (SurfaceRect{13, 23, 94, 0}));
    EXPECT_EQ(size.width, 94.0f);
    EXPECT_EQ(size.height, 0.0f);
}

TEST(DockSurface, LayoutHashFollowsTheTree) {
    DockSurface surface = make_surface();
    surface.set_rect({0, 0, 800, 600});
    const std::uint64_t empty = surface.layout_hash();
    // Two reads without a change must agree, or a comparison of hashes would report changes that
    // never happened.
    EXPECT_EQ(empty, surface.layout_hash());
    const auto root = surface.insert(std::make_unique<Pane>(), std::nullopt, docking::Side::kLeft);
    const std::uint64_t one = surface.layout_hash();
    EXPECT_NE(one, empty);
    surface.insert(std::make_unique<Pane>(), root, docking::Side::kRight);
    EXPECT_NE(surface.layout_hash(), one);
    EXPECT_FALSE(surface.is_empty());
    EXPECT_EQ(surface.pane_ids().size(), 2u);
}

TEST(DockSurface, AFlashShowsAsAFadingHighlight) {
    DockSurface surface = make_surface();
    surface.set_rect({0, 0, 800, 600});
    const auto pane = surface.insert(std::make_unique<Pane>(), std::nullopt, docking::Side::kLeft);
    EXPECT_TRUE(surface.highlights().empty());
    surface.flash(*pane, 1.0f);
    std::vector<Highlight> lit = surface.highlights();
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_FLOAT_EQ(lit[0].alpha, surface.look().flash_strength);
    // Half way, the eased progress (3 - 2p) p^2 at p = 0.5 is exactly 0.5, the same as a linear
    // fade would give.
    surface.update(0.5f);
    EXPECT_FLOAT_EQ(surface.highlights()[0].alpha, 0.5f * surface.look().flash_strength);
    // This brings the total to 1.1 s, past the flash's one second, so the entry is gone rather
    // than left at zero alpha.
    surface.update(0.6f);
    EXPECT_TRUE(surface.highlights().empty());
}

// A content that marks one spot over its pane.
class MarkingPane : public docking::DockPanel {
public:
    // The x tells one pane's mark from another's in the combined list.
    explicit MarkingPane(float x) : x_(x) {}
    void highlights(std::vector<docking::OverlayRecord>& out) const override {
        // The surface passes the rectangle, radii and opacity on unchanged, so the test can
        // compare them exactly.
        out.push_back({{x_, 10, 20, 20}, {1, 0, 0, 1}, {2, 2, 2, 2}, 0.75f});
    }

private:
    float x_;
};

// The order is fixed: flashes first, then the contents' marks in pane order. Here that is the left
// pane's flash, the mark at 5 and the mark at 500.
TEST(DockSurface, HighlightsAreTheFlashesThenWhatShownContentsMark) {
    DockSurface surface = make_surface();
    surface.set_rect({0, 0, 800, 600});
    const auto left = surface.insert(std::make_unique<MarkingPane>(5), std::nullopt, docking::Side::kLeft);
    const auto right = surface.insert(std::make_unique<MarkingPane>(500), left, docking::Side::kRight);
    surface.flash(*left, 1.0f);
    std::vector<Highlight> lit = surface.highlights();
    ASSERT_EQ(lit.size(), 3u);
    EXPECT_FLOAT_EQ(lit[0].alpha, surface.look().flash_strength);
    EXPECT_EQ(lit[1].rect, (SurfaceRect{5, 10, 20, 20}));
    EXPECT_EQ(lit[1].radii, (std::array<float, 4>{2, 2, 2, 2}));
    EXPECT_FLOAT_EQ(lit[1].alpha, 0.75f);
    EXPECT_EQ(lit[2].rect.x, 500.0f);

    // Hiding goes through the dock itself. The right pane's mark drops out, while the left pane's
    // flash and mark remain.
    surface.dock().hide(*right, docking::HideReason::kPark);
    lit = surface.highlights();
    ASSERT_EQ(lit.size(), 2u) << "a hidden pane's content marks nothing";
    EXPECT_EQ(lit[1].rect.x, 5.0f);
}

// A content that keeps every hover point it hears and takes only the far move of a leave.
class HoverPane : public docking::DockPanel {
public:
    explicit HoverPane(std::vector<docking::Point>& heard) : heard_(heard) {}
    // Ordinary moves answer false and only the far one true, so a true from pointer_left can only
    // be this content's own answer passed on.
    bool hover_move(docking::Point at, const docking::DockStyle&, docking::FontSystem&) override {
        heard_.push_back(at);
        return at.x < -1000.0f;
    }

private:
    std::vector<docking::Point>& heard_;
};

TEST(DockSurface, PointerLeftSendsTheHoveredContentAFarMoveAndClearsTheHover) {
    ui_paint::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    // Declared before the surface so that they outlive the panes, which hold references to them.
    std::vector<docking::Point> heard_a, heard_b;
    DockSurface surface = make_surface();
    surface.set_rect({0, 0, 800, 600});
    const auto a = surface.insert(std::make_unique<HoverPane>(heard_a), std::nullopt, docking::Side::kLeft);
    surface.insert(std::make_unique<HoverPane>(heard_b), a, docking::Side::kRight);
    // The hover point is taken from the first rectangle, so the check below makes sure that it
    // belongs to a.
    const docking::Rect over_a = surface.panel_rects().front().rect;
    ASSERT_EQ(surface.panel_rects().front().id, *a);

    EXPECT_FALSE(surface.pointer_left(fonts)) << "nothing hovered, nothing to leave";
    surface.pointer_moved(over_a.x + over_a.width / 2, over_a.y + over_a.height / 2, fonts);
    ASSERT_EQ(surface.dock().hovered(), a);
    // Drops the move that began the hover, so only what the leave sends is counted.
    heard_a.clear();

    EXPECT_TRUE(surface.pointer_left(fonts)) << "the left content's answer";
    ASSERT_EQ(heard_a.size(), 1u);
    EXPECT_EQ(heard_a[0].x, -10000.0f);
    EXPECT_EQ(heard_a[0].y, -10000.0f);
    // The leave goes to the hovered content alone and is not broadcast.
    EXPECT_TRUE(heard_b.empty());
    EXPECT_FALSE(surface.dock().hovered().has_value());

    // The first leave cleared the hover, so this one reaches no content and the count stays at
    // one.
    EXPECT_FALSE(surface.pointer_left(fonts)) << "a second leave finds nothing hovered";
    EXPECT_EQ(heard_a.size(), 1u);
}

// A path spells the way down from the root, a for a first child and b for a second. Leaf 2 is the
// second child of the first child, hence "ab"; a lone root has the empty path.
TEST(PanePaths, WalkFirstChildFirst) {
    EXPECT_TRUE(pane_paths(std::nullopt).empty());
    const auto single = pane_paths(docking::DockNode::leaf(4));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], (std::pair<std::string, docking::PanelId>{"", 4}));

    docking::DockNode tree = docking::DockNode::split(
        docking::Axis::kHorizontal, 0.5f,
        docking::DockNode::split(docking::Axis::kVertical, 0.5f, docking::DockNode::leaf(1), docking::DockNode::leaf(2)),
        docking::DockNode::leaf(3));
    const auto paths = pane_paths(std::move(tree));
    EXPECT_EQ(paths, (std::vector<std::pair<std::string, docking::PanelId>>{{"aa", 1}, {"ab", 2}, {"b", 3}}));
}

// The kind is cut to eight characters, with an ellipsis only when something was cut: "dataviews"
// has nine and becomes "dataview…". A missing kind shows as a dash, while a missing title leaves
// its part out.
TEST(PaneLabel, NamesThePathTheContentsKindAndItsTitle) {
    struct Case {
        std::string_view path;
        std::optional<PaneComponent> component;
        std::string_view label;
    };
    const Case cases[] = {
        {"", std::nullopt, "pane:(root) · —"},
        {"ab", PaneComponent{"dataview", "Sales"}, "pane:ab · comp:dataview · Sales"},  // eight characters: whole
        {"b", PaneComponent{"dataviews", std::nullopt}, "pane:b · comp:dataview…"},
        {"a", PaneComponent{"ŵéäüöëïß9", "Ω"}, "pane:a · comp:ŵéäüöëïß… · Ω"},  // characters, not bytes
        {"a", PaneComponent{std::nullopt, "Notes"}, "pane:a · comp:— · Notes"},
    };
    for (const Case& c : cases) EXPECT_EQ(pane_label(c.path, c.component), c.label);
}

// Neighbours in the same group sit 2 apart and all others 8, including an ungrouped item next to a
// group. The last item has no gap after it.
TEST(FooterItems, GapsFollowTheGroups) {
    Footer footer({FooterItem{.icon = "rows", .grouped = true, .group = 1},
                   FooterItem{.label_width = 40, .grouped = true, .group = 1}, FooterItem{.label_width = 30},
                   FooterItem{.label_width = 20, .grouped = true, .group = 2}});
    // The padding goes on both sides of a label: 40 + 2 * 10 = 60.
    footer.text_pad = 10;
    std::vector<FooterLayoutItem> laid;
    footer_items(footer, 24, 0, 4, laid);
    ASSERT_EQ(laid.size(), 4u);
    EXPECT_EQ(laid[0].width, 28.0f);
    EXPECT_EQ(laid[1].width, 60.0f);
    EXPECT_EQ(laid[0].height, 24.0f);
    EXPECT_EQ(laid[0].gap_after, 2.0f);  // same group
    EXPECT_EQ(laid[1].gap_after, 8.0f);
    EXPECT_EQ(laid[2].gap_after, 8.0f);
    EXPECT_EQ(laid[3].gap_after, 0.0f);  // the last

    // A lone item is also the last one, so being grouped gives it no gap.
    const Footer single({FooterItem{.icon = "rows", .grouped = true, .group = 1}});
    std::vector<FooterLayoutItem> one;
    footer_items(single, 24, 0, 1, one);
    EXPECT_EQ(one[0].gap_after, 0.0f);
}

}  // namespace
}  // namespace velmar::dashboard_view
