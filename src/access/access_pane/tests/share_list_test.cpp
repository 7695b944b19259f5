// The sharing dialog's access list on the table widget: which parts of which rows the pointer
// finds where, that only whole rows get parts, and what a row's cell paints.
#include <gtest/gtest.h>

#include <algorithm>

#include "access/access_pane/share_list.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::access_pane::share_list_tests {

using ui_paint::Rect;

ShareRow row(std::string key, bool level_cell, bool toggle, bool remove) {
    ShareRow made;
    made.principal = access::Principal::team(3);
    made.key = std::move(key);
    made.name = "quant";
    made.level_text = "Viewer";
    made.level = access::AccessLevel::kViewer;
    made.level_cell = level_cell;
    made.toggle = toggle;
    made.remove_button = remove;
    made.member = remove;
    return made;
}

class ShareListTest : public ::testing::Test {
protected:
    // Rows 40 high from y = 100 in a list 100 high: two whole rows show, the third not at all.
    void lay_out(std::vector<ShareRow> rows, std::size_t first = 0) {
        auto model = std::make_shared<ShareRowModel>(
            std::vector<table::Grouping<ShareRow>>{},
            std::vector<table::TableColumn<ShareRow>>{
                {"id", [](const ShareRow& shown) { return std::optional(table::TableValue::text(row_key(shown))); }}});
        for (const ShareRow& each : rows) model->push_row(table::kRootNode, each);
        model->build_caches();
        list.set_model(model, rows);
        const ui_paint::Theme theme = ui_paint::Theme::light();
        list.layout(share_row_style(theme, {}, ui_paint::testing_fonts::fonts()), table::table_palette_for_theme(theme),
                    ui_paint::testing_fonts::fonts(), {0, 100, 500, 100}, first, 1.0f);
    }
    ShareList list;
};

TEST_F(ShareListTest, PartsOfWholeRowsAreFoundByRowKey) {
    lay_out({row("t:3", true, true, false), row("v:3:u:ana", false, false, true), row("t:4", true, false, false)});
    ASSERT_EQ(list.visible_cells().size(), 2u) << "the third row shows only in part";
    struct Case {
        float x, y;
        std::optional<RowPartAt> want;
    };
    const Case cases[] = {
        {500 - 12 - 50, 120, RowPartAt{RowPart::kLevelCell, "t:3"}},  // inside the 97.5-wide level cell
        {10, 120, RowPartAt{RowPart::kToggle, "t:3"}},                // the toggle at the row's left
        {500 - 12 - 97.5f - 20, 160, RowPartAt{RowPart::kRemoveButton, "v:3:u:ana"}},
        {500 - 12 - 50, 160, std::nullopt},  // a member row's level area is no cell
        {200, 120, std::nullopt},            // the row's text
        {500 - 12 - 50, 190, std::nullopt},  // the partly shown third row
        {500 - 12 - 50, 95, std::nullopt},   // above the list
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "at " << test.x << "," << test.y);
        EXPECT_EQ(list.cell_at(test.x, test.y), test.want);
    }
    EXPECT_FALSE(list.cell_rect(RowPart::kLevelCell, "t:4").has_value()) << "not laid out";
    EXPECT_FALSE(list.cell_rect(RowPart::kLevelCell, "t:9").has_value()) << "no such row";
    const std::optional<Rect> empty = list.cell_rect(RowPart::kRemoveButton, "t:3");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->width, 0.0f) << "a row without the part gives an empty rectangle";

    // Scrolled by a row, the third row shows whole and the first has no parts any more.
    lay_out({row("t:3", true, true, false), row("v:3:u:ana", false, false, true), row("t:4", true, false, false)}, 1);
    EXPECT_FALSE(list.cell_rect(RowPart::kLevelCell, "t:3").has_value());
    ASSERT_TRUE(list.cell_rect(RowPart::kLevelCell, "t:4").has_value());
    EXPECT_EQ(list.cell_rect(RowPart::kLevelCell, "t:4")->y, 140 + (40 - 28) / 2.0f);
}

TEST(ShareCell, APendingRowIsHalfStrengthAndSaysSavingTheUsersOwnSaysYou) {
    ShareRowStyle style;
    style.body_ink = {10, 10, 10, 1.0f};
    style.secondary_ink = {90, 90, 90, 1.0f};
    const auto texts = [&](const ShareRow& shown) {
        table::PaintOps ops;
        paint_share_cell(style, shown, {0, 0, 500, 40}, ops);
        std::vector<std::pair<std::string, float>> found;
        for (const table::PaintOp& op : ops.ops())
            if (const auto* text = std::get_if<table::TextOp>(&op)) found.emplace_back(text->text, text->colour.a);
        return found;
    };
    ShareRow pending = row("u:ana", true, false, false);
    pending.name = "Ana";
    pending.secondary = "ana@x.org";
    pending.pending = true;
    using Texts = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(texts(pending), (Texts{{"Ana", 0.5f}, {"saving\u2026", 0.5f}})) << "the level cell draws its own level";
    ShareRow me = row("u:ana", false, false, false);
    me.name = "Ana";
    me.secondary = "ana@x.org";
    me.is_me = true;
    EXPECT_EQ(texts(me), (Texts{{"Viewer", 1.0f}, {"Ana (you)", 1.0f}, {"ana@x.org", 1.0f}}));
}

}  // namespace velmar::access_pane::share_list_tests
