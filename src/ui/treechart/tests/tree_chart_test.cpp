/*
 * Exercises the chart headlessly, from template text to layout, input, animation and painting.
 * Templates are parsed and handed to the chart, which measures them with a fake whose widths
 * depend on byte count and font size alone, so expected boxes can be worked out by hand. Time
 * moves in two separate ways: animate() takes elapsed seconds for transitions and halos, while
 * double presses read a clock the fixture owns. Paint tests record the drawing calls and check
 * them by position, so paint order is part of what is being fixed here.
 */
#include "base/ease.hpp"
#include "ui/treechart/tree_chart.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/paint/recording_sink.hpp"
#include "ui/treechart/tests/fake_text_measure.hpp"

namespace velmar::treechart {
namespace {

using testing::FakeTextMeasure;
using test_support::PaintOp;
using test_support::RecordingSink;
using Kind = PaintOp::Kind;

// A failed parse is reported with the parser's message and yields an empty template, so the
// calling test carries on. The streamed error() is evaluated just on failure, which matters
// because an expected that holds a value has no error to read.
TreeChartTemplate parse(const std::string& text) {
    auto parsed = TreeChartTemplate::parse(text);
    EXPECT_TRUE(parsed.has_value()) << parsed.error().display();
    return parsed ? std::move(*parsed) : TreeChartTemplate{};
}

// Covers both ways of nesting, a "children" sequence and a single "child" mapping. Tests depend on
// its pre-order indexes (Root 0, A 1, A1 2, B 3) and on its line numbers, so adding or moving a
// line changes their expectations.
const char* const kTree =
    "tree:\n"
    "  type: Root\n"
    "  children:\n"
    "    - type: A\n"
    "      child:\n"
    "        type: A1\n"
    "    - type: B\n"
    "      prompt: hello\n";

// GoogleTest builds a new fixture for each test, so the clock, the measure count and the chart
// start afresh. The chart's clock captures this and reads now on each call, so a test moves time
// by adding to now.
struct ChartFixture : ::testing::Test {
    double now = 100.0;
    FakeTextMeasure text;
    // The one registered style leaves its four colours defaulted; the paint tests rely on these
    // being opaque black.
    TreeChart chart{{NodeStyle{"LLM", "Large model", "robot", {}, {}, {}, {}}}, [this] { return now; }};
};

TEST(NodeStyle, UnknownTypesGetTheNeutralDefault) {
    const NodeStyle style = style_for({}, "Custom");
    EXPECT_EQ(style.label, "Custom");
    EXPECT_FALSE(style.icon.has_value());
    // ChartColour lists alpha first, then red, green and blue.
    EXPECT_EQ(style.light_fill, (ChartColour{1.0f, 241, 239, 232}));
    EXPECT_EQ(style.dark_stroke, (ChartColour{1.0f, 199, 199, 194}));
}

TEST(NodeStyle, LinearThemeColoursBecomeBytes) {
    // The bytes fit a plain 2.2 power curve, not piecewise sRGB: 0.5^(1/2.2) * 255 is about 186.1,
    // where sRGB would give about 187.5. Alpha goes in last, comes out first and is not converted.
    EXPECT_EQ(chart_colour_from_linear(0.0f, 1.0f, 0.5f, 0.25f), (ChartColour{0.25f, 0, 255, 186}));
    // Components outside 0 to 1 are clamped. 0.214 gives about 126.5 and becomes 127, so the
    // result is rounded, not truncated.
    EXPECT_EQ(chart_colour_from_linear(-1.0f, 2.0f, 0.214f, 1.0f), (ChartColour{1.0f, 0, 255, 127}));
}

// With a view size but no content there is no ratio to fit by, so fit_view() must leave scale and
// pan at their defaults.
TEST_F(ChartFixture, EmptyChartHasNothingToFit) {
    chart.set_view_size(400, 300);
    chart.relayout(text);
    chart.fit_view();
    EXPECT_TRUE(chart.nodes().empty());
    EXPECT_EQ(chart.content_size(), (diagram::Size{0, 0}));
    EXPECT_EQ(chart.scale(), 1.0f);
    EXPECT_EQ(chart.pan(), (diagram::Point{0, 0}));
}

TEST_F(ChartFixture, NodeSizesFollowTitleIconAndProperties) {
    struct Case {
        std::string node;
        float width, height;
    };
    // Titles measure 6.5 per byte (size 13, halved) plus an inset of 8 on both sides; an icon adds
    // 14 and a gap of 4. The dash takes three bytes in UTF-8, hence 19. The last case would be 80
    // * 6.5 + 16 = 536 without the clamp. Height is an 18 title line plus 16.
    const Case cases[] = {
        {"  type: Solo\n", 60, 34},                                  // 26 + 16 is below the minimum
        {"  type: LLM\n  name: Ask\n", 16 + 14 + 4 + 19 * 6.5f, 34},  // "Ask — Large model": 19 bytes, and icon
        {"  type: " + std::string(80, 'W') + "\n", 360, 34},           // clamped; cut when painted
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.node);
        chart.set_spec(parse("tree:\n" + test.node), text);
        ASSERT_EQ(chart.nodes().size(), 1u);
        EXPECT_EQ(chart.nodes()[0].box, (Box{0, 0, test.width, test.height}));
        EXPECT_EQ(chart.content_size(), (diagram::Size{test.width, test.height}));
        EXPECT_TRUE(chart.edge_paths().empty());
    }
    chart.set_spec(parse("tree:\n  type: Solo\n  note: " + std::string(40, 'x') + "\n  more: y\n"), text);
    chart.set_show_properties(true, text);
    // "note: xxx…" is 46 bytes at 11: 253 + 16; two lines of 15 below the title and half an inset.
    EXPECT_EQ(chart.nodes()[0].box, (Box{0, 0, 269, 34 + 4 + 30}));
    // Index 1 shows that properties keep document order and that "type" is not listed among them.
    EXPECT_EQ(chart.nodes()[0].properties[1].text(), "more: y");
}

TEST_F(ChartFixture, NodesArePreOrderAndEdgesFollowParents) {
    chart.set_spec(parse(kTree), text);
    std::vector<std::string> ids;
    for (const ChartNode& node : chart.nodes()) ids.push_back(node.id);
    // An id is the parent's id plus type and position among all siblings, not among those of the
    // same type: B is the first B but gets 1 as the second child.
    EXPECT_EQ(ids, (std::vector<std::string>{"Root:0", "Root:0/A:0", "Root:0/A:0/A1:0", "Root:0/B:1"}));
    using Ends = std::vector<std::pair<std::size_t, std::size_t>>;
    // Pairs index nodes() and are grouped by parent, so both of Root's edges precede A's although
    // A1 comes before B in the node order.
    EXPECT_EQ(chart.edge_ends(), (Ends{{0, 1}, {0, 3}, {1, 2}}));
    EXPECT_EQ(chart.edge_paths().size(), 3u);
    EXPECT_EQ(chart.nodes()[3].line, 7u);
    // Parents sit above their children.
    EXPECT_LT(chart.nodes()[0].box.y, chart.nodes()[1].box.y);
    EXPECT_LT(chart.nodes()[1].box.y, chart.nodes()[2].box.y);
}

TEST_F(ChartFixture, FirstLayoutShowsAtOnceAndLaterOnesAnimate) {
    chart.set_spec(parse(kTree), text);
    EXPECT_EQ(chart.transition(), 1.0f);
    chart.set_horizontal(true, text);
    EXPECT_EQ(chart.transition(), 0.0f);
    EXPECT_GT(chart.nodes()[1].box.x, chart.nodes()[0].box.x);  // children to the right
    EXPECT_EQ(chart.old_edge_paths().size(), 3u);
    // A transition lasts 0.36 s, so the first step reaches about 0.56 and the second overshoots
    // and is clamped to 1. The step that finishes still returns true; the next one, with nothing
    // left to move, returns false.
    EXPECT_TRUE(chart.animate(0.2f));
    EXPECT_TRUE(chart.animate(0.2f));
    EXPECT_EQ(chart.transition(), 1.0f);
    EXPECT_FALSE(chart.animate(0.016f));
    EXPECT_TRUE(chart.old_edge_paths().empty());

    std::vector<Box> sideways;
    for (const ChartNode& node : chart.nodes()) sideways.push_back(node.box);
    // Flipping twice without animating must give the same boxes, since box holds the layout's
    // target and not the position a node has reached on its way there.
    chart.set_horizontal(false, text);
    chart.set_horizontal(true, text);
    for (std::size_t index = 0; index < sideways.size(); ++index) EXPECT_EQ(chart.nodes()[index].box, sideways[index]);
}

TEST_F(ChartFixture, VanishedNodesDepartAndEarlyRelayoutsDropUnseenEdges) {
    chart.set_spec(parse(kTree), text);
    chart.set_spec(parse("tree:\n  type: Root\n  children:\n    - type: A\n"), text);
    // A survives under the same id, so just A1 and B depart. Each departing entry pairs an index
    // into departing_nodes() with the alpha its fade starts from.
    ASSERT_EQ(chart.departing().size(), 2u);
    EXPECT_EQ(chart.departing_nodes()[chart.departing()[0].first].id, "Root:0/A:0/A1:0");
    EXPECT_EQ(chart.old_edge_paths().size(), 3u);
    // Still early in the transition: the new edge had not appeared, so nothing of it fades out.
    chart.animate(0.05f);
    chart.set_spec(parse("tree:\n  type: Root\n"), text);
    EXPECT_TRUE(chart.old_edge_paths().empty());
    EXPECT_EQ(chart.departing().size(), 3u);  // two carried over, fading further, and A
    EXPECT_LT(chart.departing()[0].second, 1.0f);
    const NodeVisual root = chart.node_visual(chart.nodes()[0], smoothstep(chart.transition()));
    EXPECT_EQ(root.alpha, 1.0f);  // it stays: it glides, it does not fade in
}

TEST_F(ChartFixture, LookChangesRelayoutOnlyWhenAValueDiffers) {
    chart.set_spec(parse(kTree), text);
    // The measure's call count stands in for "a relayout happened": an equal look must not add to
    // it.
    const int measured = text.calls;
    chart.set_look(ChartLook{}, text);
    EXPECT_EQ(text.calls, measured);
    ChartLook bigger;
    bigger.inset = 12;
    chart.set_look(bigger, text);
    EXPECT_GT(text.calls, measured);
    // Unlike an orientation change, a new look is applied at once, without a transition.
    EXPECT_EQ(chart.transition(), 1.0f);
    EXPECT_EQ(chart.nodes()[0].box.height, 18 + 24);
}

TEST_F(ChartFixture, DoubleBackgroundPressFitsTheView) {
    chart.set_view_size(200, 100);
    chart.set_spec(parse(kTree), text);  // wider than the view: fitted on layout
    const float fitted = chart.scale();
    EXPECT_LT(fitted, 1.0f);
    // The fit keeps a margin of 24 at the sides; the tolerance absorbs float rounding.
    EXPECT_GE(chart.pan().x, 24.0f - 1e-3f);

    // Moves the scale off the fitted value; otherwise the later equality would hold even if no fit
    // took place.
    chart.zoom_at(10, 10, -1);
    chart.pointer_down(5, 95);
    EXPECT_TRUE(std::holds_alternative<Panning>(chart.press()));
    chart.pointer_up(5, 95);
    now += 0.3;
    // The press is 3 away on each axis, about 4.24 in a straight line, so the limit of 4 applies
    // per axis. A double press fits the view and does not start a pan.
    chart.pointer_down(8, 92);  // within 0.4 s and 4 units
    EXPECT_TRUE(std::holds_alternative<Idle>(chart.press()));
    EXPECT_EQ(chart.scale(), fitted);
    chart.zoom_at(10, 10, -1);
    now += 0.3;
    chart.pointer_down(8, 92);  // measured from the last double press, so it fits again
    EXPECT_EQ(chart.scale(), fitted);
    now += 0.5;
    chart.zoom_at(10, 10, -1);
    chart.pointer_down(8, 92);  // too late
    EXPECT_NE(chart.scale(), fitted);
}

TEST_F(ChartFixture, ClickSelectsOnlyWhenReleasedOnThePressedNode) {
    chart.set_spec(parse(kTree), text);
    // Box centres are used as pointer positions unconverted, which works while scale is 1 and pan
    // is 0.
    const auto centre = [&](std::size_t index) {
        const Box box = chart.nodes()[index].box;
        return std::pair{static_cast<double>(box.x + box.width / 2), static_cast<double>(box.y + box.height / 2)};
    };
    const auto [root_x, root_y] = centre(0);
    const auto [b_x, b_y] = centre(3);
    chart.pointer_down(root_x, root_y);
    chart.pointer_up(b_x, b_y);
    EXPECT_FALSE(chart.selected_id().has_value());
    chart.pointer_down(b_x, b_y);
    chart.pointer_up(b_x, b_y);
    EXPECT_EQ(chart.selected_id(), "Root:0/B:1");
    // Taking the activated id consumes it, so one click is reported once; the selection itself
    // stays.
    EXPECT_EQ(chart.take_activated_id(), "Root:0/B:1");
    EXPECT_FALSE(chart.take_activated_id().has_value());
    EXPECT_TRUE(chart.node_visual(chart.nodes()[3], 1.0f).selected);
}

TEST_F(ChartFixture, ZoomStaysWithinItsLimitsAndKeepsThePointUnderThePointer) {
    chart.set_pan({13.3f, 7.7f});
    // Negative steps zoom in and 1 is the upper limit, so nothing may move. The fractional pan is
    // compared exactly to catch rounding drift from a needless recomputation.
    EXPECT_TRUE(chart.zoom_at(101.7, 55.1, -3));
    EXPECT_EQ(chart.scale(), 1.0f);
    EXPECT_EQ(chart.pan(), (diagram::Point{13.3f, 7.7f}));
    EXPECT_FALSE(chart.zoom_at(100, 50, 1));
    const float content_x = (100 - chart.pan().x) / chart.scale();
    // The content point under the pointer, 100 - 13.3 = 86.7, must be the same after zooming.
    EXPECT_NEAR(content_x, (100 - 13.3f) / 1.0f, 1e-3f);
    for (int step = 0; step < 60; ++step) chart.zoom_at(100, 50, 1);
    EXPECT_EQ(chart.scale(), 0.1f);
}

TEST_F(ChartFixture, HalosEaseInAndOutAndSurviveRelayout) {
    chart.set_spec(parse(kTree), text);
    chart.set_active_nodes({"Root:0/B:1"});
    // Halos ramp linearly over 0.3 s, so half that time gives 0.5. The relayout below must carry
    // both the level and the active flag over to the new nodes.
    EXPECT_TRUE(chart.animate(0.15f));
    EXPECT_NEAR(chart.nodes()[3].highlight, 0.5f, 1e-5f);
    chart.relayout(text);
    EXPECT_NEAR(chart.nodes()[3].highlight, 0.5f, 1e-5f);
    EXPECT_TRUE(chart.nodes()[3].active);
    EXPECT_TRUE(chart.animate(0.15f));
    // False here also shows that relayout() started no transition: one of 0.36 s would still be
    // running after 0.3 s.
    EXPECT_FALSE(chart.animate(0.15f));
    EXPECT_EQ(chart.nodes()[3].highlight, 1.0f);
    chart.clear_active_nodes();
    EXPECT_TRUE(chart.animate(0.3f));
    EXPECT_EQ(chart.nodes()[3].highlight, 0.0f);
    EXPECT_FALSE(chart.animate(0.1f));
}

// Rectangles compared as their four numbers (the rectangle type has no equality).
std::array<float, 4> edges(const ui_paint::Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// A palette with distinct colours per role, so each call shows which role it painted.
const ChartPalette kPalette{ChartColour{0.5f, 10, 20, 30}, ChartColour{0.8f, 40, 50, 60}, ChartColour{0.9f, 70, 80, 90},
                            0x80FF0000u, 4.0f};

TEST_F(ChartFixture, WithoutATemplateNothingIsPainted) {
    RecordingSink sink;
    chart.paint(sink, ui_paint::Theme::light(), false);
    EXPECT_TRUE(sink.ops.empty());
}

TEST_F(ChartFixture, NodePaintsSelectionBorderFillIconTitleAndProperties) {
    chart.set_spec(parse("tree:\n  type: LLM\n  name: Ask\n  note: hi\n"), text);
    chart.set_show_properties(true, text);
    const Box box = chart.nodes()[0].box;
    chart.pointer_down(box.x + 1, box.y + 1);
    chart.pointer_up(box.x + 1, box.y + 1);

    RecordingSink sink;
    chart.paint(sink, kPalette, true);
    const ui_paint::Rect at{box.x, box.y, box.width, box.height};
    const ui_paint::Rgba stroke{0, 0, 0, 1};  // the style's dark stroke
    ASSERT_EQ(sink.ops.size(), 6u);
    EXPECT_EQ(sink.ops[0].kind, Kind::kFillRoundedRect);
    // Outlines are larger filled boxes painted underneath: selection reaches 2 out, so its radius
    // is 4 + 2, the border reaches 1 out, and the fill covers the middle.
    EXPECT_EQ(edges(sink.ops[0].rect), edges((ui_paint::Rect{at.x - 2, at.y - 2, at.width + 4, at.height + 4})));
    EXPECT_EQ(sink.ops[0].radii, (ui_paint::Radii{6, 6, 6, 6}));
    EXPECT_EQ(sink.ops[0].colour, (ui_paint::Rgba{70, 80, 90, 0.9f}));
    EXPECT_EQ(edges(sink.ops[1].rect), edges((ui_paint::Rect{at.x - 1, at.y - 1, at.width + 2, at.height + 2})));
    EXPECT_EQ(sink.ops[1].colour, stroke);
    EXPECT_EQ(edges(sink.ops[2].rect), edges(at));
    EXPECT_EQ(sink.ops[2].radii, (ui_paint::Radii{4, 4, 4, 4}));
    EXPECT_EQ(sink.ops[3].kind, Kind::kIcon);
    EXPECT_EQ(sink.ops[3].text, "robot");
    // The extra 2 centres the 14 icon in the 18 title line.
    EXPECT_EQ(edges(sink.ops[3].rect), edges((ui_paint::Rect{at.x + 8, at.y + 8 + 2, 14, 14})));
    EXPECT_EQ(edges(sink.ops[3].clip), edges(at));
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Ask \u2014 Large model", "note: hi"}));
    const auto texts = sink.of(Kind::kText);
    EXPECT_EQ(texts[0]->x, at.x + 8 + 14 + 4);
    EXPECT_EQ(texts[0]->y, at.y + 8);
    EXPECT_EQ(edges(texts[0]->clip), edges(at));
    EXPECT_EQ(texts[1]->x, at.x + 8);
    EXPECT_EQ(texts[1]->y, at.y + 8 + 18 + 4);
    EXPECT_FLOAT_EQ(texts[1]->colour.a, 0.85f);
}

TEST_F(ChartFixture, HalosRingActiveNodesAndHighlightTheirSharedEdges) {
    chart.set_spec(parse(kTree), text);
    chart.set_active_nodes({"Root:0", "Root:0/B:1"});
    chart.animate(0.3f);
    RecordingSink sink;
    chart.paint(sink, kPalette, false);

    // Two nodes with four rings each come first, then the three edges and one highlighted edge.
    const float alphas[4] = {0.95f, 0.3f, 0.16f, 0.07f};
    // Root's rings come innermost first. Each factor multiplies the palette's halo alpha of 0.5,
    // and the fourth ring reaches 12 out with radius 4 + 12.
    for (int ring = 0; ring < 4; ++ring) {
        SCOPED_TRACE(ring);
        EXPECT_EQ(sink.ops[ring].kind, Kind::kFillRoundedRect);
        EXPECT_FLOAT_EQ(sink.ops[ring].colour.a, 0.5f * alphas[ring]);
    }
    const Box root = chart.nodes()[0].box;
    EXPECT_EQ(edges(sink.ops[3].rect), edges((ui_paint::Rect{root.x - 12, root.y - 12, root.width + 24, root.height + 24})));
    EXPECT_EQ(sink.ops[3].radii, (ui_paint::Radii{16, 16, 16, 16}));
    const auto lines = sink.of(Kind::kPolyline);
    // An edge is highlighted when both its ends are active, so Root to B gets a second line and
    // Root to A does not.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->colour, (ui_paint::Rgba{40, 50, 60, 0.8f}));
    EXPECT_FLOAT_EQ(lines[0]->width, 1.2f);
    EXPECT_EQ(edges(lines[0]->clip), edges((ui_paint::Rect{-1000000, -1000000, 2000000, 2000000})));
    // Root to B is the second edge; its highlight follows it directly.
    EXPECT_EQ(lines[2]->points, lines[1]->points);
    // The active edge colour is packed as ARGB: 0x80 is the alpha, 128 of 255, and 0xFF the red.
    EXPECT_EQ(lines[2]->colour, (ui_paint::Rgba{255, 0, 0, 128.0f / 255.0f}));
    // Two active nodes with four rings, then border and fill for each of the four nodes.
    EXPECT_EQ(sink.of(Kind::kFillRoundedRect).size(), 8u + 4u * 2u);
}

TEST_F(ChartFixture, TransitionsFadeOldEdgesHideAllEdgesMidwayAndFadeDepartingNodes) {
    chart.set_spec(parse(kTree), text);
    chart.set_spec(parse("tree:\n  type: Root\n"), text);
    RecordingSink sink;
    chart.animate(0.036f);  // early: the old edges still show, fading
    chart.paint(sink, kPalette, false);
    EXPECT_EQ(sink.count(Kind::kPolyline), 3u);
    for (const PaintOp* line : sink.of(Kind::kPolyline)) EXPECT_LT(line->colour.a, 0.8f);

    // 0.036 + 0.144 is half of 0.36 s, and smoothstep maps 0.5 to itself.
    chart.animate(0.144f);  // half way: eased 0.5
    sink.clear();
    chart.paint(sink, kPalette, false);
    EXPECT_EQ(sink.count(Kind::kPolyline), 0u);
    // Three departing nodes at half alpha (border and fill each), then the root at full alpha.
    const auto boxes = sink.of(Kind::kFillRoundedRect);
    ASSERT_EQ(boxes.size(), 8u);
    for (int index = 0; index < 6; ++index) EXPECT_FLOAT_EQ(boxes[index]->colour.a, 0.5f);
    EXPECT_FLOAT_EQ(boxes[7]->colour.a, 1.0f);
    EXPECT_EQ(sink.texts().back(), "Root");
}

TEST(ChartPalette, ThemeRolesBecomeChartColours) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const ChartPalette palette = ChartPalette::from_theme(theme);
    // This colour is spelled out, so changing it in the light theme breaks the test; the two
    // checks below follow the theme's own values.
    EXPECT_EQ(palette.halo, (ChartColour{1.0f, 0x00, 0x5F, 0xCC}));
    EXPECT_EQ(palette.corner_radius, theme.corner_radius);
    EXPECT_EQ(palette.active_edge, theme.link_word);
}

}  // namespace
}  // namespace velmar::treechart
