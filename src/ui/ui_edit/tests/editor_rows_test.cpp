#include <gtest/gtest.h>

#include <array>

#include "platform/fonts.hpp"
#include "ui/ui_edit/editor.hpp"

namespace velmar::ui_edit {
namespace {

std::vector<std::array<float, 5>> rows_of_editor(const Editor& editor) {
    std::vector<std::array<float, 5>> rows;
    for (const VisualLine& row : editor.visual_lines())
        rows.push_back({static_cast<float>(row.line), static_cast<float>(row.start), static_cast<float>(row.end),
                        row.top, row.x0});
    return rows;
}

// Edits inside a line wrap only that line again; the rows must be those of a fresh layout.
TEST(EditorRows, EditsInPlaceMatchAFreshLayout) {
    platform::FontSystem fonts;  // no faces: 6 px a grapheme at size 10
    Editor editor(10.0f, 20.0f);
    editor.set_wrap_width(60.0f);
    editor.set_text("aaaa bbbb\ncccc\ndddd eeee ffff");
    editor.shape(fonts);
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        Editor fresh(10.0f, 20.0f);
        fresh.set_wrap_width(60.0f);
        fresh.set_text(editor.text());
        fresh.shape(fonts);
        editor.shape(fonts);
        EXPECT_EQ(rows_of_editor(editor), rows_of_editor(fresh));
        EXPECT_EQ(editor.content_width(), fresh.content_width());
    };
    editor.set_cursor({1, 4});
    editor.insert_text(" gggg hhhh");  // line 1 grows from one row to three
    check("grown");
    editor.set_cursor({0, 9});
    for (int press = 0; press < 5; ++press) editor.backspace();  // line 0 shrinks to one row
    check("shrunk");
    editor.set_cursor({2, 0});
    editor.insert_text("x");
    check("same row count");
    editor.set_cursor({1, 3});
    editor.insert_text("\n");
    check("split");
    editor.set_anchor(Cursor{0, 2});
    editor.set_cursor({2, 1});
    editor.delete_selection();
    check("joined across lines");
    editor.set_cursor({0, 0});
    editor.insert_text("p\nq\nrrrr ssss tttt\n");
    check("pasted lines");
}

}  // namespace
}  // namespace velmar::ui_edit
