// The viewer's question as painted: message lines, the window's fill on light and dark stages,
// the title and message in their colours, the buttons only as far as their labels reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/velmar_client/persist/dialog_paint.hpp"
#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace dialog_paint_cases {

using test_support::PaintOp;
using ui_paint::testing_fonts::fonts;

// Each test opens a prompt with the test fonts, paints it into a sink that records the draw
// operations, and checks their kind, rectangle, colour and order. paint_open settles an opened
// prompt, paints it and takes its layout; op_over then finds the fill lying on a rectangle from
// that layout. Paint and layout must both use kStage, or no rectangle would match. The caret test
// paints for itself, since paint_open would tick the prompt after the caret was set.
constexpr ui_paint::Rect kStage{0, 0, 640, 400};

TEST(DialogMessageLines, SplitsAtLineFeedsDroppingTheCarriageReturnBeforeOne) {
    const struct {
        std::string message;
        std::vector<std::string> lines;
    } kCases[] = {
        {"first\r\nsecond\n", {"first", "second"}},  // no empty line after the final feed
        {"one line", {"one line"}},
        {"", {}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\rb", {"a\rb"}},  // a return not before a feed stays
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> got;
        // Copied into strings so both vectors have one type and EXPECT_EQ can compare them. The
        // empty piece between two feeds counts as a line, while an empty message gives none.
        for (std::string_view line : dialog_message_lines(c.message)) got.emplace_back(line);
        EXPECT_EQ(got, c.lines);
    }
}

struct Painted {
    test_support::RecordingSink sink;
    ui_frames::PromptLayout placed;
};

// The prompt must already be open, as its spec is dereferenced. The tick of 1.0 runs the opening
// fade to its end, so colours come out at full strength and can be compared exactly.
Painted paint_open(ui_frames::Prompt& prompt, const ui_paint::Theme& palette) {
    prompt.tick(1.0f);
    DialogTexts texts = DialogTexts::shape(*prompt.spec(), prompt.metrics, fonts());
    Painted out;
    paint_dialog(out.sink, prompt, texts, kStage, palette, fonts());
    out.placed = prompt.layout(kStage);
    return out;
}

bool same(const ui_paint::Rect& a, const ui_paint::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// && stops early, so skip is tested and lowered only for an operation whose kind and rectangle
// match: 0 gives the first match, 1 the second. The pointer leads into painted, which must outlive
// it; null means there is no such fill.
const PaintOp* op_over(const Painted& painted, const ui_paint::Rect& rect, std::size_t skip = 0) {
    for (const PaintOp& op : painted.sink.ops)
        if (op.kind == PaintOp::Kind::kFillRoundedRect && same(op.rect, rect) && skip-- == 0) return &op;
    return nullptr;
}

TEST(PaintDialog, WindowIsWhiteOnALightStageAndPanelAltOnADarkOne) {
    const ui_paint::Theme light = ui_paint::Theme::light(), dark = dashboard_view::theme_palette(0);
    for (const ui_paint::Theme* palette : {&light, &dark}) {
        const dashboard_view::ChromeColours colours = dashboard_view::chrome_colours(*palette);
        // The expected fill follows the stage's luminance, not the theme's place in the loop:
        // white from 0.5 up, panel_alt below.
        const bool light_stage = dashboard_view::relative_luminance(colours.stage) >= 0.5f;
        SCOPED_TRACE(light_stage ? "light stage" : "dark stage");
        ui_frames::Prompt prompt;
        prompt.open({"Unsaved changes", "line one\r\nline two\n", {ui_frames::DialogButton::primary("Save")}}, fonts());
        const Painted painted = paint_open(prompt, *palette);
        const ui_paint::Rect& window = painted.placed.window;

        ASSERT_FALSE(painted.sink.ops.empty());
        EXPECT_EQ(painted.sink.ops.front().kind, PaintOp::Kind::kFillRect) << "the backdrop first";
        // A window at x 100 with width 300 has its border at 99 with width 302: one pixel to the
        // left, and one left over on the right.
        const ui_paint::Rect border{window.x - 1, window.y - 1, window.width + 2, window.height + 2};
        const PaintOp* frame = op_over(painted, border);
        ASSERT_NE(frame, nullptr) << "a border one pixel outside the window";
        EXPECT_EQ(frame->colour, ui_paint::from_linear(colours.border));
        const PaintOp* face = op_over(painted, window);
        ASSERT_NE(face, nullptr);
        const ui_paint::Rgba expected = light_stage ? ui_paint::Rgba{255, 255, 255, 1.0f} : ui_paint::from_linear(colours.panel_alt);
        EXPECT_EQ(face->colour, expected);

        const std::vector<std::string> texts = painted.sink.texts();
        // The title, two message lines and the button's label.
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0], "Unsaved changes");
        EXPECT_EQ(texts[1], "line one") << "the carriage return is dropped";
        EXPECT_EQ(texts[2], "line two");
        // Runs come in painting order, so 0 is the title and 1 and 2 are the message lines. The
        // text colours need from_word where the fills above need from_linear.
        const std::vector<const PaintOp*> runs = painted.sink.of(PaintOp::Kind::kText);
        EXPECT_EQ(runs[0]->colour, ui_paint::from_word(colours.text_highlight));
        EXPECT_EQ(runs[1]->colour, ui_paint::from_word(colours.text_clock));
        EXPECT_FLOAT_EQ(runs[2]->y - runs[1]->y, prompt.metrics.message_line);
    }
}

TEST(PaintDialog, ButtonsStoreTheirDrawnRectanglesAndAPressedButtonLeftBehindPaintsAtRest) {
    ui_frames::Prompt prompt;
    prompt.open({"Delete", "Sure?", {ui_frames::DialogButton::danger("Delete"), ui_frames::DialogButton::plain("Cancel")}},
                fonts());
    // Pressed without hovered is a button still held down after the pointer moved off it.
    prompt.set_button_look(0, /*hovered=*/false, /*pressed=*/true);
    const ui_paint::Theme palette = ui_paint::Theme::light();
    const Painted painted = paint_open(prompt, palette);
    ASSERT_EQ(painted.placed.buttons.size(), 2u);
    for (std::size_t index = 0; index < 2; ++index)
        EXPECT_TRUE(same(prompt.buttons()[index].rect, painted.placed.buttons[index])) << "button " << index;
    // Button 0 was made with danger(), so its resting fill must come from the Danger style.
    const ui_paint::ButtonLook rest =
        ui_paint::ButtonLook::for_style(palette, ui_paint::ButtonStyle::Danger, ui_paint::LookState::Rest);
    const PaintOp* fill = op_over(painted, painted.placed.buttons[0]);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->colour, ui_paint::from_linear(rest.fill));
}

// The caret stands in the field only while the prompt holds the keyboard, in its lit half.
TEST(PaintDialog, TheCaretShowsOnlyWhileThePromptHasTheFocus) {
    const ui_paint::Theme palette = ui_paint::Theme::light();
    // The caret is the one plain rectangle a pixel wide; the backdrop is the other plain one.
    const auto carets = [&](const Painted& painted) {
        int count = 0;
        for (const PaintOp* op : painted.sink.of(PaintOp::Kind::kFillRect)) count += op->rect.width == 1.0f ? 1 : 0;
        return count;
    };
    const struct {
        const char* name;
        bool focused;
        bool lit;
        int carets;
    } kCases[] = {
        {"focused, lit", true, true, 1},
        {"focused, dark half", true, false, 0},
        {"window lost the focus", false, true, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ui_frames::Prompt prompt;
        prompt.open({"Save as", "Name the copy", {ui_frames::DialogButton::primary("Save")}, std::string("Risk")}, fonts());
        // The tick comes before the two flags, and none follows before the paint, so the caret is
        // painted in the half the row asks for.
        prompt.tick(1.0f);
        prompt.set_focused(c.focused);
        prompt.show_caret(c.lit);
        DialogTexts texts = DialogTexts::shape(*prompt.spec(), prompt.metrics, fonts());
        Painted painted;
        paint_dialog(painted.sink, prompt, texts, kStage, palette, fonts());
        EXPECT_EQ(carets(painted), c.carets);
    }
}

}  // namespace dialog_paint_cases
}  // namespace velmar::velmar_client
