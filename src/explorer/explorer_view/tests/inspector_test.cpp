/*
 * Drives AssetInspector through its fade, its painting and its pointer handling without a window.
 * A preview goes in through show_preview, and animate then moves the fade on until it returns
 * false. The painting test lays out and paints into a recording sink after the fade has ended, and
 * reads the recorded text back. Clicks are tested as pairs of press and release, mostly at points
 * taken from the inspector's own button rectangles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "explorer/explorer_view/inspector.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::explorer_view {
namespace {

using test_support::PaintOp;
using ui_paint::testing_fonts::fonts;

TEST(Inspector, PreviewsFadeOutAndInAndAPendingOneCanBeReplacedOrCancelled) {
    AssetInspector inspector;
    EXPECT_EQ(inspector.fade(), 1.0f);
    inspector.show_preview(explorer::PlainTextPreview{"a"}, InspectorAction::kNone);
    EXPECT_EQ(inspector.fade(), 0.0f);  // the first preview only fades in
    EXPECT_EQ(inspector.fade_phase(), FadePhase::kFadingIn);
    // animate returns true while the fade is still moving, so the empty loop runs it to its end.
    while (inspector.animate(0.05f)) {
    }
    EXPECT_EQ(inspector.fade(), 1.0f);

    inspector.show_preview(explorer::PlainTextPreview{"b"}, InspectorAction::kNone);
    EXPECT_EQ(inspector.fade_phase(), FadePhase::kFadingOut);
    // A step of 0.05 covers half a fade: 1.0 falls to 0.5 here, and the second step below reaches
    // the turn, where the waiting preview is swapped in.
    inspector.animate(0.05f);
    inspector.show_preview(explorer::PlainTextPreview{"c"}, InspectorAction::kNone);  // replaces b, keeps fading
    EXPECT_NEAR(inspector.fade(), 0.5f, 1e-4);
    inspector.animate(0.05f);
    EXPECT_EQ(inspector.fade_phase(), FadePhase::kFadingIn);
    EXPECT_EQ(*inspector.preview(), explorer::PreviewPayload(explorer::PlainTextPreview{"c"}));

    // The shown preview sent again while another waits cancels the waiting one and fades back in.
    while (inspector.animate(0.05f)) {
    }
    inspector.show_preview(explorer::PlainTextPreview{"d"}, InspectorAction::kNone);
    // No animate call comes between these two, so d is still waiting when c, the preview on show,
    // is sent again with another action.
    inspector.show_preview(explorer::PlainTextPreview{"c"}, InspectorAction::kEdit);
    EXPECT_EQ(inspector.fade_phase(), FadePhase::kFadingIn);
    // The action comes from the latest call, although the preview on show has not changed.
    EXPECT_EQ(inspector.action(), InspectorAction::kEdit);
    while (inspector.animate(0.05f)) {
    }
    EXPECT_EQ(*inspector.preview(), explorer::PreviewPayload(explorer::PlainTextPreview{"c"}));
}

TEST(Inspector, YamlPreviewDropsCarriageReturnsAndColoursItsSpans) {
    AssetInspector inspector;
    inspector.set_bounds(Rect{0, 0, 400, 500});
    highlight::SyntaxPalette palette{};
    // The kinds get 0xFF000001, 0xFF000002 and so on, so each has a value of its own, different
    // from the plain text colour set below.
    for (std::size_t kind = 0; kind < palette.size(); ++kind) palette[kind] = 0xFF000000u | static_cast<std::uint32_t>(kind + 1);
    inspector.set_syntax_palette(palette);
    inspector.show_preview(explorer::YamlPreview{"name: desk\r\nsteps: 3\r\n"}, InspectorAction::kNone);
    while (inspector.animate(0.1f)) {
    }
    inspector.layout(fonts(), ExplorerMetrics{});
    test_support::RecordingSink sink;
    const ui_paint::Rgba text{1, 2, 3, 1.0f};
    inspector.paint(sink, ExplorerMetrics{}, InspectorColours{text, text, text, text, 1.0f, text}, ui_paint::Theme::light());
    std::string shown;
    bool coloured = false;
    for (const PaintOp* op : sink.of(PaintOp::Kind::kText)) {
        // The pane's own heading and its empty connections line are skipped, so what is gathered
        // comes from the preview.
        if (op->text == "Preview" || op->text.find("No connections") != std::string::npos) continue;
        shown += op->text + "|";
        // One run in a colour other than the plain text's is enough to show that the palette was
        // applied.
        coloured = coloured || !(op->colour == text);
        EXPECT_EQ(op->text.find('\r'), std::string::npos);
    }
    EXPECT_NE(shown.find("name"), std::string::npos);
    EXPECT_NE(shown.find("3"), std::string::npos);
    EXPECT_TRUE(coloured);
}

TEST(Inspector, HeaderButtonsAndClicksNeedPressAndReleaseOnTheSameElement) {
    const ExplorerMetrics m;
    AssetInspector inspector;
    inspector.set_bounds(Rect{0, 0, 360, 600});
    inspector.set_connections({{"Composes", {{"a", "Alpha", false}, {"ghost", "ghost", true}}}});
    inspector.show_preview(explorer::PlainTextPreview{"text"}, InspectorAction::kEdit);
    inspector.set_versions({{"v2", 2}, {"v1", 1}}, 7);  // a chosen version not in the list shows the first
    inspector.layout(fonts(), m);
    const auto versions = inspector.versions_button_rect(m);
    const auto action = inspector.action_button_rect(m);
    ASSERT_TRUE(versions && action);
    // The action button ends one padding to the left of the versions button.
    EXPECT_FLOAT_EQ(action->x + action->width, versions->x - m.padding);

    inspector.press(versions->x + 2, versions->y + 2, m);
    const auto open = inspector.release(versions->x + 3, versions->y + 3, m);
    ASSERT_TRUE(open && std::holds_alternative<OpenVersionsClick>(*open));
    // The click carries the button's bottom edge rather than the pointer's y, which was 3 below
    // the top.
    EXPECT_FLOAT_EQ(std::get<OpenVersionsClick>(*open).y, versions->y + versions->height);

    inspector.press(action->x + 2, action->y + 2, m);
    EXPECT_FALSE(inspector.release(-50, -50, m));  // released outside
    inspector.press(action->x + 2, action->y + 2, m);
    const auto edit = inspector.release(action->x + 2, action->y + 2, m);
    EXPECT_TRUE(edit && std::holds_alternative<EditClick>(*edit));

    // Links: Alpha at the first row under the heading; the missing one never answers.
    const float link_y = m.padding + m.small_line_height + 2 + m.row_height / 2;
    inspector.press(20, link_y, m);
    const auto select = inspector.release(20, link_y, m);
    ASSERT_TRUE(select && std::holds_alternative<SelectClick>(*select));
    EXPECT_EQ(std::get<SelectClick>(*select).id, "a");
    // One row further down lies the ghost entry, whose last field marks it as missing.
    inspector.press(20, link_y + m.row_height, m);
    EXPECT_FALSE(inspector.release(20, link_y + m.row_height, m));
    // NaN fails every ordered comparison, so such a point lies within no bounds.
    const float nan = std::nanf("");
    EXPECT_FALSE(inspector.release(nan, nan, m));

    // A narrow pane has no room for the versions button; the action button moves to the edge.
    inspector.set_bounds(Rect{0, 0, 3 * m.padding + 72 + 22 + 1, 600});
    // With the default padding of 10 the pane is 30 + 72 + 22 + 1 = 125 wide. Both rectangles are
    // asked for without another layout call, so they have to follow the new bounds by themselves.
    EXPECT_FALSE(inspector.versions_button_rect(m));
    ASSERT_TRUE(inspector.action_button_rect(m));
}

}  // namespace
}  // namespace velmar::explorer_view
