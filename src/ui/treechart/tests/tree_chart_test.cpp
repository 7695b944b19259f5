#include "ui/treechart/tree_chart.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ui/treechart/tests/fake_text_measure.hpp"

namespace velmar::treechart {
namespace {

using testing::FakeTextMeasure;

TreeChartTemplate parse(const std::string& text) {
    auto parsed = TreeChartTemplate::parse(text);
    EXPECT_TRUE(parsed.has_value()) << parsed.error().display();
    return parsed ? std::move(*parsed) : TreeChartTemplate{};
}

const char* const kTree =
    "tree:\n"
    "  type: Root\n"
    "  children:\n"
    "    - type: A\n"
    "      child:\n"
    "        type: A1\n"
    "    - type: B\n"
    "      prompt: hello\n";

struct ChartFixture : ::testing::Test {
    double now = 100.0;
    FakeTextMeasure text;
    TreeChart chart{{NodeStyle{"LLM", "Large model", "robot", {}, {}, {}, {}}}, [this] { return now; }};
};

TEST(NodeStyle, UnknownTypesGetTheNeutralDefault) {
    const NodeStyle style = style_for({}, "Custom");
    EXPECT_EQ(style.label, "Custom");
    EXPECT_FALSE(style.icon.has_value());
    EXPECT_EQ(style.light_fill, (ChartColour{1.0f, 241, 239, 232}));
    EXPECT_EQ(style.dark_stroke, (ChartColour{1.0f, 199, 199, 194}));
}

TEST(NodeStyle, LinearThemeColoursBecomeBytes) {
    EXPECT_EQ(chart_colour_from_linear(0.0f, 1.0f, 0.5f, 0.25f), (ChartColour{0.25f, 0, 255, 186}));
    EXPECT_EQ(chart_colour_from_linear(-1.0f, 2.0f, 0.214f, 1.0f), (ChartColour{1.0f, 0, 255, 127}));
}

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
    EXPECT_EQ(chart.nodes()[0].properties[1].text, "more: y");
}

TEST_F(ChartFixture, NodesArePreOrderAndEdgesFollowParents) {
    chart.set_spec(parse(kTree), text);
    std::vector<std::string> ids;
    for (const ChartNode& node : chart.nodes()) ids.push_back(node.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"Root:0", "Root:0/A:0", "Root:0/A:0/A1:0", "Root:0/B:1"}));
    using Ends = std::vector<std::pair<std::size_t, std::size_t>>;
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
    EXPECT_TRUE(chart.animate(0.2f));
    EXPECT_TRUE(chart.animate(0.2f));
    EXPECT_EQ(chart.transition(), 1.0f);
    EXPECT_FALSE(chart.animate(0.016f));
    EXPECT_TRUE(chart.old_edge_paths().empty());

    std::vector<Box> sideways;
    for (const ChartNode& node : chart.nodes()) sideways.push_back(node.box);
    chart.set_horizontal(false, text);
    chart.set_horizontal(true, text);
    for (std::size_t index = 0; index < sideways.size(); ++index) EXPECT_EQ(chart.nodes()[index].box, sideways[index]);
}

TEST_F(ChartFixture, VanishedNodesDepartAndEarlyRelayoutsDropUnseenEdges) {
    chart.set_spec(parse(kTree), text);
    chart.set_spec(parse("tree:\n  type: Root\n  children:\n    - type: A\n"), text);
    ASSERT_EQ(chart.departing().size(), 2u);
    EXPECT_EQ(chart.departing_nodes()[chart.departing()[0].first].id, "Root:0/A:0/A1:0");
    EXPECT_EQ(chart.old_edge_paths().size(), 3u);
    // Still early in the transition: the new edge had not appeared, so nothing of it fades out.
    chart.animate(0.05f);
    chart.set_spec(parse("tree:\n  type: Root\n"), text);
    EXPECT_TRUE(chart.old_edge_paths().empty());
    EXPECT_EQ(chart.departing().size(), 3u);  // two carried over, fading further, and A
    EXPECT_LT(chart.departing()[0].second, 1.0f);
    const NodeVisual root = chart.node_visual(chart.nodes()[0], ease(chart.transition()));
    EXPECT_EQ(root.alpha, 1.0f);  // it stays: it glides, it does not fade in
}

TEST_F(ChartFixture, LookChangesRelayoutOnlyWhenAValueDiffers) {
    chart.set_spec(parse(kTree), text);
    const int measured = text.calls;
    chart.set_look(ChartLook{}, text);
    EXPECT_EQ(text.calls, measured);
    ChartLook bigger;
    bigger.inset = 12;
    chart.set_look(bigger, text);
    EXPECT_GT(text.calls, measured);
    EXPECT_EQ(chart.transition(), 1.0f);
    EXPECT_EQ(chart.nodes()[0].box.height, 18 + 24);
}

TEST_F(ChartFixture, DoubleBackgroundPressFitsTheView) {
    chart.set_view_size(200, 100);
    chart.set_spec(parse(kTree), text);  // wider than the view: fitted on layout
    const float fitted = chart.scale();
    EXPECT_LT(fitted, 1.0f);
    EXPECT_GE(chart.pan().x, 24.0f - 1e-3f);

    chart.zoom_at(10, 10, -1);
    chart.pointer_down(5, 95);
    EXPECT_TRUE(std::holds_alternative<PressPanning>(chart.press()));
    chart.pointer_up(5, 95);
    now += 0.3;
    chart.pointer_down(8, 92);  // within 0.4 s and 4 units
    EXPECT_TRUE(std::holds_alternative<PressIdle>(chart.press()));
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
    EXPECT_EQ(chart.take_activated_id(), "Root:0/B:1");
    EXPECT_FALSE(chart.take_activated_id().has_value());
    EXPECT_TRUE(chart.node_visual(chart.nodes()[3], 1.0f).selected);
}

TEST_F(ChartFixture, ZoomStaysWithinItsLimitsAndKeepsThePointUnderThePointer) {
    chart.set_pan({13.3f, 7.7f});
    EXPECT_TRUE(chart.zoom_at(101.7, 55.1, -3));
    EXPECT_EQ(chart.scale(), 1.0f);
    EXPECT_EQ(chart.pan(), (diagram::Point{13.3f, 7.7f}));
    EXPECT_FALSE(chart.zoom_at(100, 50, 1));
    const float content_x = (100 - chart.pan().x) / chart.scale();
    EXPECT_NEAR(content_x, (100 - 13.3f) / 1.0f, 1e-3f);
    for (int step = 0; step < 60; ++step) chart.zoom_at(100, 50, 1);
    EXPECT_EQ(chart.scale(), 0.1f);
}

TEST_F(ChartFixture, HalosEaseInAndOutAndSurviveRelayout) {
    chart.set_spec(parse(kTree), text);
    chart.set_active_nodes({"Root:0/B:1"});
    EXPECT_TRUE(chart.animate(0.15f));
    EXPECT_NEAR(chart.nodes()[3].highlight, 0.5f, 1e-5f);
    chart.relayout(text);
    EXPECT_NEAR(chart.nodes()[3].highlight, 0.5f, 1e-5f);
    EXPECT_TRUE(chart.nodes()[3].active);
    EXPECT_TRUE(chart.animate(0.15f));
    EXPECT_FALSE(chart.animate(0.15f));
    EXPECT_EQ(chart.nodes()[3].highlight, 1.0f);
    chart.clear_active_nodes();
    EXPECT_TRUE(chart.animate(0.3f));
    EXPECT_EQ(chart.nodes()[3].highlight, 0.0f);
    EXPECT_FALSE(chart.animate(0.1f));
}

}  // namespace
}  // namespace velmar::treechart
