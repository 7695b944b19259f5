#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts.hpp"
#include "ui/ui_lists/combo_box.hpp"

namespace velmar::ui_lists {
namespace {

struct Options {
    std::vector<std::string> labels;
    float row_height() const { return 20.0f; }
    std::string_view label(std::size_t option) const { return labels[option]; }
};

class ComboBoxTest : public testing::Test {
protected:
    platform::FontSystem fonts;
    ui_edit::FieldStyle style{"sans-serif", 10.0f, 18.0f, 24.0f, 6.0f, {}};
    Options options{{"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa"}};
    const render_core::RectF host{0.0f, 0.0f, 400.0f, 400.0f};

    ComboBox<Options> make(ComboListSettings settings, std::size_t count) {
        ComboBox<Options> box(options, style, settings, count);
        box.anchor = {50.0f, 40.0f, 120.0f, 24.0f};
        return box;
    }
};

TEST_F(ComboBoxTest, ListGeometry) {
    auto box = make({100.0f, false}, 10);
    box.open_list(fonts, host);
    const ComboList& list = *box.list();
    EXPECT_EQ(list.frame.x, 50.0f);
    EXPECT_EQ(list.frame.y, 70.0f);  // 6 below the anchor
    EXPECT_EQ(list.frame.height, 6.0f + 100.0f + 6.0f);
    EXPECT_GT(list.rows.content(), list.rows.view());  // more options than fit: it scrolls
    EXPECT_EQ(list.rows.track().x, 50.0f + 120.0f - 18.0f);

    auto empty = make({100.0f, true}, 0);
    empty.open_list(fonts, host);
    EXPECT_EQ(empty.list()->rows.view(), 20.0f);  // one row high
    EXPECT_EQ(empty.list()->frame.height, 30.0f + 6.0f + 20.0f + 6.0f);
}

TEST_F(ComboBoxTest, OpensAboveWithoutRoomAndKeepsMargins) {
    auto box = make({200.0f, false}, 10);
    box.anchor = {380.0f, 300.0f, 120.0f, 24.0f};
    box.open_list(fonts, host);
    const render_core::RectF frame = box.list()->frame;
    EXPECT_EQ(frame.y, 300.0f - 6.0f - frame.height);
    EXPECT_EQ(frame.x, 400.0f - 8.0f - 120.0f);  // pushed inside with the margin
    auto wide = make({200.0f, false}, 10);
    wide.anchor = {-5.0f, 40.0f, 390.0f, 24.0f};  // wider than the host less 16
    wide.open_list(fonts, host);
    EXPECT_EQ(wide.list()->frame.x, -5.0f);
}

TEST_F(ComboBoxTest, OpeningRevealsTheCurrentValueAndPressesPick) {
    auto box = make({100.0f, false}, 10);
    box.current = 9;
    box.open_list(fonts, host);
    RowList& rows = box.list()->rows;
    EXPECT_EQ(rows.selected(), 9u);
    EXPECT_EQ(rows.offset(), rows.content() - rows.view());
    EXPECT_FALSE(box.press(rows.track().x + 1.0f, rows.rect().y + 5.0f, fonts).picked);  // the scrollbar
    EXPECT_TRUE(rows.scrollbar_dragging());
    EXPECT_EQ(rows.offset(), 0.0f);  // the thumb jumped to the pointer at the top
    box.release();
    const ComboPick last = box.press(60.0f, rows.rect().y + rows.rect().height - 5.0f, fonts);
    EXPECT_EQ(last.value, 4u);  // the last row in view
}

TEST_F(ComboBoxTest, PickByPointer) {
    auto box = make({100.0f, false}, 10);
    box.open_list(fonts, host);
    const render_core::RectF rows = box.list()->rows.rect();
    box.pointer_move(60.0f, rows.y + 45.0f, false, fonts);  // hover selects row 2
    EXPECT_EQ(box.list()->rows.selected(), 2u);

    const ComboPick by_pointer = box.press(60.0f, rows.y + 5.0f, fonts);
    EXPECT_TRUE(by_pointer.picked);
    EXPECT_EQ(by_pointer.value, 0u);
    EXPECT_FALSE(box.is_open());
    box.open_list(fonts, host);
    EXPECT_FALSE(box.press(1.0f, 1.0f, fonts).picked);  // outside: closes, picks nothing
    EXPECT_FALSE(box.is_open());
    EXPECT_EQ(box.current, 0u);
}

// Without a current value nothing is lit: the first step lights the first row, then the keys
// walk the rows; Enter picks the lit row, or closes choosing nothing while none is lit.
TEST_F(ComboBoxTest, KeysWalkTheHighlightAndTheListFollowsItsBox) {
    auto box = make({100.0f, false}, 10);
    box.open_list(fonts, host);
    EXPECT_EQ(box.highlighted(), std::nullopt);
    box.move_highlight(+1);
    EXPECT_EQ(box.highlighted(), 0u);
    for (int step = 0; step < 6; ++step) box.move_highlight(+1);
    EXPECT_EQ(box.highlighted(), 6u);
    RowList& rows = box.list()->rows;
    EXPECT_EQ(rows.offset(), 7 * 20.0f - rows.view()) << "the lit row is kept in view";

    // The owner laid out again with the box 30 px lower: rows, highlight and scroll stay.
    const float offset = rows.offset();
    box.anchor.y += 30.0f;
    box.place_list(host);
    EXPECT_EQ(box.list()->frame.y, 70.0f + 30.0f);
    EXPECT_EQ(box.list()->rows.offset(), offset);
    EXPECT_EQ(box.pick_highlighted().value, 6u);
    EXPECT_FALSE(box.is_open());

    box.current.reset();
    box.open_list(fonts, host);
    EXPECT_FALSE(box.pick_highlighted().picked);
    EXPECT_FALSE(box.is_open());
    box.open_list(fonts, host);
    const render_core::RectF list_rows = box.list()->rows.rect();
    EXPECT_TRUE(box.pointer_move(60.0f, list_rows.y + 25.0f)) << "the pointer lights row 1";
    EXPECT_FALSE(box.pointer_move(61.0f, list_rows.y + 26.0f));
    EXPECT_EQ(box.highlighted(), 1u);
}

TEST_F(ComboBoxTest, FilterNarrowsRowsCaseInsensitively) {
    auto box = make({200.0f, true}, 10);
    box.open_list(fonts, host);
    ComboList& list = *box.list();
    list.filter.insert_text(" ETA", fonts);
    box.refilter();
    EXPECT_EQ(list.rows.rows(), (std::vector<std::uint64_t>{1, 5, 6, 7}));
    const render_core::RectF third = list.rows.row_rect(2);
    EXPECT_EQ(box.press(third.x + 10.0f, third.y + third.height / 2.0f, fonts).value, 6u);  // ids, not positions
}

}  // namespace
}  // namespace velmar::ui_lists
