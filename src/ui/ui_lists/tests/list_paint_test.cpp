/*
 * Paints lists into a recording sink and counts the recorded operations, so what gets drawn is
 * checked without comparing pixels. Each test builds a list, shapes one text buffer per label and
 * passes a callback that finds the buffer by row id. The sink gathers operations until it is
 * cleared, so a second paint in one test needs a clear before it to be counted alone.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_lists/list_paint.hpp"

namespace velmar::ui_lists {
namespace {

using test_support::PaintOp;

struct LabelOptions {
    std::vector<std::string> labels;
    float row_height() const { return 20.0f; }
    std::string_view label(std::size_t option) const { return labels[option]; }
};

class ListPaintTest : public testing::Test {
protected:
    platform::FontSystem fonts;
    ui_paint::Theme theme = ui_paint::Theme::light();
    test_support::RecordingSink sink;
    ui_edit::EditPaint field_look;
    ui_edit::FieldStyle style{"sans-serif", 10.0f, 18.0f, 24.0f, 6.0f, {}};
    // Must stay a deque: shaped() returns references into it, and tests keep them as pointers
    // while more buffers are added.
    std::deque<ui_paint::TextBuffer> buffers;

    const ui_paint::TextBuffer& shaped(std::string_view text) {
        buffers.emplace_back(10.0f, 18.0f);
        buffers.back().set_text(text, {});
        buffers.back().shape(fonts);
        return buffers.back();
    }
};

TEST_F(ListPaintTest, ComboListPaintsOnlyRowsInView) {
    LabelOptions options;
    for (int option = 0; option < 30; ++option) options.labels.push_back("Option " + std::to_string(option));
    // The filter is off, so no field text adds to the count of painted texts.
    ComboBox<LabelOptions> box(options, style, {100.0f, false}, options.labels.size());
    box.anchor = {20.0f, 20.0f, 160.0f, 24.0f};
    // Row 12 ends at 13 * 20 = 260, so opening scrolls by 160 to show it at the bottom of the 100
    // px view, with rows 8 to 12 visible.
    box.current = 12;
    box.open_list(fonts, {0, 0, 400, 400});
    std::vector<const ui_paint::TextBuffer*> labels;
    for (const std::string& text : options.labels) labels.push_back(&shaped(text));
    // Captures the pointer vector by reference, so that vector has to live as long as the callback
    // is used.
    const RowLabel label = [&](std::uint64_t id) -> const ui_paint::TextBuffer& { return *labels[id]; };
    paint_combo_list(sink, theme, *box.list(), box.current, label, field_look, fonts);
    const auto texts = sink.texts();
    ASSERT_EQ(texts.size(), 5u);  // 100 px of 20 px rows
    EXPECT_EQ(texts.back(), "Option 12");  // the current value was scrolled into view
    EXPECT_EQ(sink.count(PaintOp::Kind::kFillRoundedRect), 1u);  // the selected row; no scrollbar yet
    // Fades the scrollbar in fully with one long tick; the rows and the selection stay as they
    // were, so the thumb is the one added shape.
    box.list()->rows.set_fade_target(true);
    box.list()->rows.tick(1.0f);
    sink.clear();
    paint_combo_list(sink, theme, *box.list(), box.current, label, field_look, fonts);
    EXPECT_EQ(sink.count(PaintOp::Kind::kFillRoundedRect), 2u);  // and the faded-in thumb
}

TEST_F(ListPaintTest, CheckListPaintsMarksFromFlags) {
    CheckList<std::string> list("Filter", [](const std::string& item) { return item; }, kDataViewCheckList, style, fonts);
    list.set_items({"alpha", "beta", "gamma"});
    list.layout({0, 0, 240, 300}, {0, 0, 240, 24}, 28.0f, 1.0f);
    // Offset 30 is just inside row 1, which spans 28 to 56.
    list.press(20.0f, list.list_area().y + 30.0f, fonts);  // checks "beta"
    std::vector<const ui_paint::TextBuffer*> labels;
    for (const std::string& item : list.items()) labels.push_back(&shaped(item));
    paint_check_list(sink, theme, list, shaped("Select all"),
                     [&](std::uint64_t id) -> const ui_paint::TextBuffer& { return *labels[id]; }, field_look, false,
                     fonts);
    // Texts are compared in paint order: field placeholder, header label, then the rows.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Filter", "Select all", "alpha", "beta", "gamma"}));
    // With one of three items checked, neither the other rows nor the header add a tick.
    EXPECT_EQ(sink.count(PaintOp::Kind::kPolyline), 1u);  // one tick
}

}  // namespace
}  // namespace velmar::ui_lists
