// Lists end to end on SDL's offscreen driver: an open combo list with its filter and the
// current value, and a check list.
#include "ui/ui_edit/tests/golden_scene.hpp"
#include "ui/ui_lists/list_paint.hpp"

#include <deque>

namespace velmar::ui_lists {
namespace {

using ui_edit::fonts;
using ListsScene = ui_edit::GoldenScene;

// Option source for the combo list. The labels are handed out as views into this vector, so it has
// to outlive the combo and stay unchanged while views are in use.
struct Names {
    std::vector<std::string> labels;
    float row_height() const { return 24.0f; }
    std::string_view label(std::size_t option) const { return labels[option]; }
};

TEST_F(ListsScene, ListsMatchTheGolden) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const ui_edit::FieldStyle style{"sans-serif", 13.0f, 18.0f, 28.0f, 8.0f, {}};
    // A deque keeps its elements in place when it grows at the end. The label vectors below hold
    // pointers to these buffers, which a growing std::vector would leave dangling.
    std::deque<ui_paint::TextBuffer> buffers;
    auto shaped = [&](std::string_view text) -> const ui_paint::TextBuffer& {
        buffers.emplace_back(13.0f, 18.0f);
        buffers.back().set_text(text, {});
        buffers.back().shape(fonts());
        return buffers.back();
    };

    Names regions{{"North", "North-east", "East", "South-east", "South", "South-west", "West", "North-west"}};
    // At 24 px a row, 144 px holds six of the eight regions, so the list overflows and has a
    // scrollbar to paint.
    ComboBox<Names> combo(regions, style, {144.0f, true}, regions.labels.size());
    combo.anchor = {20, 20, 180, 28};
    combo.current = 4;
    combo.open_list(fonts(), {0, 0, kWidth, kHeight});
    // The scrollbar starts faded out. One tick of a whole second finishes the fade at once, so the
    // image doesn't depend on real time.
    combo.list()->rows.set_fade_target(true);
    combo.list()->rows.tick(1.0f);
    std::vector<const ui_paint::TextBuffer*> region_labels;
    for (const std::string& name : regions.labels) region_labels.push_back(&shaped(name));
    ui_edit::EditPaint combo_look;
    combo.list()->filter.prepare(fonts());
    // Row ids are option indexes, which is why the callback can look the shaped label up directly,
    // even if a filter were to drop rows.
    paint_combo_list(sink(), theme, *combo.list(), combo.current,
                     [&](std::uint64_t id) -> const ui_paint::TextBuffer& { return *region_labels[id]; }, combo_look,
                     fonts());

    CheckList<std::string> columns("Filter", [](const std::string& item) { return item; }, kDataViewCheckList, style,
                                   fonts());
    columns.set_items({"order_id", "customer", "region", "revenue", "cost", "margin", "order_date", "ship_date"});
    columns.layout({450, 20, 180, 300}, {450, 20, 180, 28}, 28.0f, 1.0f);
    // In 28 px rows these offsets fall in rows 0, 2 and 4 (61 / 28 is a little over 2), checking
    // "order_id", "region" and "cost".
    for (float y : {5.0f, 61.0f, 117.0f}) columns.press(470.0f, columns.list_area().y + y, fonts());
    // Offset 33 lies in row 1, so the hovered row is the unchecked "customer".
    columns.hover(470.0f, columns.list_area().y + 33.0f);
    std::vector<const ui_paint::TextBuffer*> column_labels;
    for (const std::string& name : columns.items()) column_labels.push_back(&shaped(name));
    ui_edit::EditPaint check_look;
    columns.filter_field.prepare(fonts());
    paint_check_list(sink(), theme, columns, shaped("Select all"),
                     [&](std::uint64_t id) -> const ui_paint::TextBuffer& { return *column_labels[id]; }, check_look,
                     false, fonts());

    // Both lists went to the same sink, the combo at x 20 to 200 and the check list at 450 to 630,
    // so one image covers them without overlap.
    compare(theme, "ui_lists_scene.png");
}

}  // namespace
}  // namespace velmar::ui_lists
