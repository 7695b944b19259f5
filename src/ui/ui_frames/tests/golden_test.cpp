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
#include "ui/ui_splits/split_paint.hpp"

using namespace velmar::ui_frames;
using namespace velmar::ui_paint;
namespace gl_test = velmar::gl_test;
using velmar::ui_paint::testing_fonts::fonts;
using velmar::ui_paint::testing_fonts::shaped;

namespace {

constexpr int kWidth = 520, kHeight = 320;
constexpr Rect kHost{0, 0, kWidth, kHeight};

class Golden : public testing::Test {
protected:
    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("ui-frames", kWidth, kHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
    }

    // Draws what the sink collected and compares the read-back with tests/golden/<name>.png.
    void draw_and_compare(const Painter& painter, const Records& records, const Theme& theme, std::string_view name) {
        scene_->expect_matches_golden(painter, records, theme.clear, std::string(name) + ".png");
    }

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
    prompt.animate = false;
    prompt.open({.title = "Rename dashboard",
                 .message = "Choose a new name for \"Desk view\".\nOther users see it at their next refresh.",
                 .buttons = {DialogButton::plain("Cancel"), DialogButton::primary("Rename")},
                 .input = "Desk view (risk)",
                 .default_index = 1,
                 .cancel_index = 0},
                fonts());
    const PromptLayout placed = prompt.layout(kHost);
    prompt.hover(kHost, {placed.buttons[1].x + 4, placed.buttons[1].y + 4});
    prompt.prepare_input(placed, fonts());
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

    const TextBuffer behind = shaped("Positions · EMEA desk", 15, 20, 600);
    sink.text(behind, 16, 16, kHost, from_word(theme.text_word));
    FloatWindow sheet = FloatWindow::new_right_sheet("Inspector", 260);
    sheet.animate = false;
    sheet.open();
    const FrameRects rects = sheet.frame_rect(kHost);
    sheet.drag_to(0, 0, 0, 0);
    sheet.close_button.hovered = true;
    const TextBuffer title = shaped("Inspector", 13, 18, 600);
    paint_float_window(sink, sheet, rects, &title, theme);
    const TextBuffer line_one = shaped("Event  order.filled");
    const TextBuffer line_two = shaped("Channel  fills.emea");
    sink.text(line_one, rects.content.x, rects.content.y + 8, rects.content, from_word(theme.text_word));
    sink.text(line_two, rects.content.x, rects.content.y + 30, rects.content, from_word(theme.secondary_text_word));
    draw_and_compare(painter, records, theme, "ui_frames_sheet");
}

TEST_F(Golden, SplitPaneWithHeaderOnTheLowerPane) {
    const auto icons = velmar::ui_icons::IconSet::build();
    const Theme theme = Theme::light();
    Painter painter;
    Records records;
    PainterSink sink(painter, records, icons, {0, 0}, kHost);

    velmar::ui_splits::SplitPaneStyle style;
    style.divider = 1;
    style.header_on_second = true;
    style.pane_size = 130;
    style.min_second = 60;
    velmar::ui_splits::SplitPane pane(style, "Query log — last 24 hours of statements");
    pane.right_buttons.push_back({"gear", velmar::ui_core::Button{}});
    pane.left_buttons.push_back({"arrows-clockwise", velmar::ui_core::Button{}});
    pane.layout({8, 8, kWidth - 16, kHeight - 16}, 1.0f, {});
    pane.hover({pane.right_buttons[0].button.rect.x + 3, pane.right_buttons[0].button.rect.y + 3});
    pane.update_title(fonts());
    const Rect top = pane.split.first_rect();
    sink.fill_framed_rect(top, 1, {0, 0, 0, 0}, from_linear(theme.border), from_linear(theme.surface));
    const TextBuffer editor = shaped("select desk, sum(notional) from fills group by desk", 13, 18);
    sink.text(editor, top.x + 10, top.y + 10, top, from_word(theme.text_word));
    const TextBuffer log = shaped("12:04:51  select … from fills  (3 rows, 18 ms)", 12, 16);
    const Rect body = pane.body_rect();
    sink.text(log, body.x + 10, body.y + 8, body, from_word(theme.secondary_text_word));
    velmar::ui_splits::paint_split_pane(sink, pane, theme);
    draw_and_compare(painter, records, theme, "ui_splits_pane");
}
