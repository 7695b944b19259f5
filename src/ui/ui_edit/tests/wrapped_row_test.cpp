// A wrapped row is painted in the order its whole line gives it, where the caret stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_edit/unicode.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"  // the embedded fonts of these tests

namespace velmar::ui_edit {
namespace {

// The characters of every painted row, left to right; zero-width glyphs left out.
class RowOrderSink : public test_support::RecordingSink {
public:
    std::vector<std::u32string> rows;
    void text(const ui_paint::TextBuffer& buffer, float x, float y, const ui_paint::Rect& clip,
              ui_paint::Rgba colour) override {
        RecordingSink::text(buffer, x, y, clip, colour);
        std::vector<std::pair<float, std::uint32_t>> glyphs;
        if (const ui_paint::LayoutLine* line = buffer.first_line())
            for (const ui_paint::LayoutGlyph& glyph : line->glyphs)
                if (glyph.advance > 0.0f) glyphs.emplace_back(glyph.x, glyph.start);
        std::sort(glyphs.begin(), glyphs.end());
        std::u32string shown;
        for (const auto& [left, start] : glyphs) shown.push_back(decode(buffer.text(), start).code_point);
        rows.push_back(std::move(shown));
    }
};

TEST(WrappedRow, TakesItsDirectionFromTheWholeLine) {
    ASSERT_FALSE(fonts().faces().empty()) << "no font faces: the embedded fonts are missing";
    // "hello " 0-5, then alef 6 and bet 8 (two bytes each), space 10, "xy" 11-12: a left-to-right
    // line whose second row starts right to left.
    const std::string line = "hello \xD7\x90\xD7\x91 xy";
    TextEdit edit(14.0f, 20.0f, 0.0f, "sans-serif", fonts());
    edit.insert_str(line, fonts());
    edit.set_width(1000.0f, fonts());
    edit.reshape(fonts());
    const float first_word = edit.editor().x_of(edit.editor().visual_lines().front(), 6);
    // The field width whose wrap width ends just past "hello ".
    edit.set_width(first_word + 1.0f + (1000.0f - edit.wrap_width(1000.0f)), fonts());
    edit.reshape(fonts());
    ASSERT_EQ(edit.editor().visual_lines().size(), 2u);
    const VisualLine& second = edit.editor().visual_lines()[1];
    ASSERT_EQ(second.start, 6u);

    edit.prepare({}, 200.0f);
    RowOrderSink sink;
    EditPaint look;
    look.paint_edit(sink, ui_paint::Theme::light(), edit, 0.0f, 0.0f, {0, 0, 400, 200}, false, fonts());
    ASSERT_EQ(sink.rows.size(), 2u);
    // Within the row: bet, alef, space, x, y, as the line's levels order them.
    EXPECT_EQ(sink.rows[1], std::u32string(U"\u05D1\u05D0 xy"));
    // And the caret agrees: the Hebrew stands left of "xy".
    EXPECT_LT(edit.editor().x_of(second, 8), edit.editor().x_of(second, 11));
}

}  // namespace
}  // namespace velmar::ui_edit
