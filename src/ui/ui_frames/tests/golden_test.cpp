// A prompt, a right sheet and a split pane painted through a PainterSink, drawn by the rect
// renderer and the glyph ladder on SDL's offscreen driver, and compared with their golden PNGs
// in tests/golden/ (llvmpipe: with a tolerance). VELMAR_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "ui/ui_frames/frame_paint.hpp"

using namespace velmar::ui_frames;
using namespace velmar::ui_paint;
namespace gl_test = velmar::gl_test;
using velmar::ui_paint::testing_fonts::fonts;
using velmar::ui_paint::testing_fonts::shaped;

namespace {

// Wide enough for the prompt at its full 440 px, since 520 less two margins of 16 is 488.
constexpr int kWidth = 520, kHeight = 320;
constexpr Rect kHost{0, 0, kWidth, kHeight};

class Golden : public testing::Test {
protected:
    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("ui-frames", kWidth, kHeight, fonts());
        // A fatal failure in `SetUp` makes GoogleTest skip the test body, so `scene_` is not used
        // when no scene could be created.
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
    }

    // Draws what the sink collected and compares the read-back with tests/golden/<name>.png.
    void draw_and_compare(const Painter& painter, const Records& records, const Theme& theme, std::string_view name) {
        scene_->expect_matches_golden(painter, records, theme.clear, std::string(name) + ".png");
    }

    // The fixture is built anew for each test, so no scene is shared between them.
    std::unique_ptr<gl_test::GlyphScene> scene_;
};

}  // namespace

TEST_F(Golden, PromptWithInputAndAHoveredPrimaryButton) {
    const auto icons = velmar::ui_icons::IconSet::build();
    const Theme theme = Theme::light();
    Painter painter;
    Records records;
    PainterSink sink(painter, records, icons, {0, 0}, kHost);

    Prompt prompt;
    // Must come before `open`, which then sets the progress to 1; otherwise the picture would
    // catch the prompt at the start of its fade.
    prompt.animate = false;
    prompt.open({.title = "Rename dashboard",
                 .message = "Choose a new name for \"Desk view\".\nOther users see it at their next refresh.",
                 .buttons = {DialogButton::plain("Cancel"), DialogButton::primary("Rename")},
                 .input = "Desk view (risk)",
                 .default_index = 1,
                 .cancel_index = 0},
                fonts());
    // Needs the open prompt, since the label widths behind the button rectangles are measured
    // there.
    const PromptLayout placed = prompt.layout(kHost);
    // Four pixels inside the second button, Rename, so the picture shows the primary style in its
    // hovered state.
    prompt.hover(kHost, {placed.buttons[1].x + 4, placed.buttons[1].y + 4});
    prompt.prepare_input(placed, fonts());
    // Declared in the test's own scope because the collected text runs refer to it until
    // `draw_and_compare` has emitted the glyphs.
    PromptTexts texts = PromptTexts::shape(*prompt.spec(), fonts());
    paint_prompt(sink, prompt, placed, texts, theme, fonts());
    draw_and_compare(painter, records, theme, "ui_frames_prompt");
}

TEST_F(Golden, RightSheetWithTitleAndHoveredClose) {
    const auto icons = velmar::ui_icons::IconSet::build();
    const Theme theme = Theme::light();
    Painter painter;
    Records records;
    PainterSink sink(painter, records, icons, {0, 0}, kHost);

    // Painted before the sheet, so it lies beneath it in the drawing order.
    const TextBuffer behind = shaped("Positions · EMEA desk", 15, 20, 600);
    sink.text(behind, 16, 16, kHost, from_word(theme.text_word));
    FloatWindow sheet;
    // The preferred 260 is raised to the minimum of 320, so on this 520 px host the sheet covers x
    // from 200 to 520.
    sheet.init("Inspector", {Placement::Kind::RightSheet, 260, 0.0f});
    sheet.animate = false;
    sheet.open();
    const FrameRects rects = sheet.frame_rect(kHost);
    // No press came before, so there is no drag to continue and the sheet stays in place.
    sheet.drag_to(0, 0, 0, 0);
    // Set by hand and before painting, as no pointer event puts the close button into this state
    // here.
    sheet.close_button.hovered = true;
    const TextBuffer title = shaped("Inspector", 13, 18, 600);
    // The inset of 4 on either side leaves a 26 px hover fill inside the 34 px close square.
    paint_float_window(sink, sheet, rects, &title, theme, 4.0f);
    const TextBuffer line_one = shaped("Event  order.filled");
    const TextBuffer line_two = shaped("Channel  fills.emea");
    // The two lines start 22 px apart, at 8 and 30 below the content's top, and both are given the
    // content rectangle, so they follow the sheet's width.
    sink.text(line_one, rects.content.x, rects.content.y + 8, rects.content, from_word(theme.text_word));
    sink.text(line_two, rects.content.x, rects.content.y + 30, rects.content, from_word(theme.secondary_text_word));
    draw_and_compare(painter, records, theme, "ui_frames_sheet");
}

