// The table painted end to end on SDL's offscreen driver, in the light look and in a dark one: a
// grouped book with group totals, open and closed carets, the level buttons, zebra stripes, a
// selected and a hovered row, bar and diverging bar cells and the vertical scrollbar thumb; and
// the same book in motion: the filter strip open, a group opening and a row carried over its gap;
// and groups closing at the end of the rows, where the scroll offset moves back with them.
#include "paint/ui_icons/icon_set.hpp"
#include "ui/table/filter/filter_strip.hpp"
#include "ui/table/tests/paint_fixtures.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::table {
namespace {



const ui_icons::IconSet& icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

// The built-in light look with its surfaces, lines and texts turned dark.
ui_paint::Theme dark_theme() {
    ui_paint::Palette palette = ui_paint::Theme::light_palette();
    const auto set = [&](int slot, std::uint32_t rgb) {
        palette.slots[slot] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                               static_cast<std::uint8_t>(rgb), palette.slots[slot].a};
    };
    for (const auto& [slot, rgb] : std::initializer_list<std::pair<int, std::uint32_t>>{
             {8, 0x15191E}, {9, 0x1B2026}, {10, 0x232931}, {11, 0x1B2026}, {14, 0x15191E}, {19, 0x222933},
             {21, 0x4A525E}, {22, 0x3A414B}, {23, 0x2B313A}, {25, 0x4C8DE8}, {35, 0x5B6470}, {38, 0xD8DCE2},
             {39, 0xF2F4F7}, {40, 0x9AA3AF}, {31, 0xF87171}, {43, 0xE8B851}}) {
        set(slot, rgb);
    }
    return ui_paint::Theme::derive(palette);
}

class TableScene : public ui_edit::GoldenScene {
protected:
    TableScene() : GoldenScene(icons()) {}

    void paint_book(const ui_paint::Theme& theme) {
        Table table = testing_paint::trade_table(60, {6, 6, 628, 408});
        table.settings.zebra = true;
        table.settings.row_lines = true;
        table.settings.header_background = true;
        table.set_sort_column("notional");
        table.layout();
        const TreeArena& tree = *table.rows();
        const NodeId americas = tree.children(kRootNode)[0];
        const NodeId asia = tree.children(kRootNode)[1];
        table.state().toggle(tree.path_of(tree.children(americas)[0]));  // one desk closed
        table.state().toggle(tree.path_of(asia));                          // one region closed
        table.state().set_selection(tree.path_of(tree.children(tree.children(americas)[1])[1]));
        table.pointer = ui_paint::Point{300.0f, 40.0f + 26.0f * 6 + 10.0f};
        table.pointer_inside_fade = 1.0f;
        table.header_emphasis = 1.0f;
        const TablePalette palette = TablePalette::from_style(table_palette_for_theme(theme), theme);
        table.paint(ui_edit::fonts(), palette, 1.0f);
        table.paint_overlay(sink());
        table_ = std::move(table);  // the labels live until the glyphs are emitted
    }

    void paint_in_motion(const ui_paint::Theme& theme) {
        auto rows = testing_paint::trade_rows(60);
        Table table;
        table.rect = {6, 6, 628, 408};
        table.settings.row_lines = true;
        table.settings.row_drag_mode = RowDragMode::kReparent;
        table.set_view(TableView{rows, testing_paint::trade_columns()});
        table.set_owned_rows(rows);
        table.layout();
        FilterStrip strip(FilterStyle{}, ui_edit::fonts());
        strip.sync(table, ui_edit::fonts());
        for (const char c : std::string_view("eur")) strip.insert_char(static_cast<char32_t>(c), 0, ui_edit::fonts());
        strip.advance(1.0f);
        strip.sync(table, ui_edit::fonts());
        const TreeArena& tree = *table.rows();
        const std::string desk = tree.path_of(tree.children(tree.children(kRootNode)[0])[1]);
        table.state().set_expanded(desk, false);
        table.layout();
        table.apply_toggle(desk);  // the second desk opening, halfway
        table.animate(table.sweeps().front().duration / 2.0f);
        const float top = table.rect.y + table.header_height();
        (void)table.press(300.0, top + 26.0 * 2 + 10.0, 0, false);  // a trade carried a row and a half down
        table.pointer_move(300.0, top + 26.0 * 2 + 14.0);
        table.pointer_move(300.0, top + 26.0 * 3 + 23.0);
        for (auto& [node, offset] : table.row_offsets()) offset = 0.0f;
        const TablePalette palette = TablePalette::from_style(table_palette_for_theme(theme), theme);
        table.paint(ui_edit::fonts(), palette, 1.0f);
        table.paint_overlay(sink());
        const float band = table.settings.header_row_height;
        strip.paint(sink(), theme, {table.rect.x, table.rect.y + band, table.rect.width, table.settings.filter_row_height},
                    ui_edit::fonts());
        table_ = std::move(table);
        strip_.emplace(std::move(strip));
    }

    // Scrolled to the end: the last desk closing, then its region closing over it, which
    // shortens the rows under the scroll offset; a few frames in.
    void paint_closing_at_the_end(const ui_paint::Theme& theme) {
        Table table = testing_paint::trade_table(60, {6, 6, 628, 408});
        table.settings.row_lines = true;
        table.layout();
        table.vertical.offset = table.vertical.content;
        table.layout();
        const TreeArena& tree = *table.rows();
        const NodeId region = tree.children(kRootNode).back();
        (void)table.apply_toggle(tree.path_of(tree.children(region).back()));
        table.animate(0.06f);
        (void)table.apply_toggle(tree.path_of(region));
        table.animate(0.06f);
        const TablePalette palette = TablePalette::from_style(table_palette_for_theme(theme), theme);
        table.paint(ui_edit::fonts(), palette, 1.0f);
        table.paint_overlay(sink());
        table_ = std::move(table);
    }

    std::optional<Table> table_;
    std::optional<FilterStrip> strip_;
};

TEST_F(TableScene, LightMatchesTheGolden) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    paint_book(theme);
    compare(theme, "table_light.png");
}

TEST_F(TableScene, DarkMatchesTheGolden) {
    const ui_paint::Theme theme = dark_theme();
    ASSERT_LT(relative_luminance(theme.background), 0.5f);
    paint_book(theme);
    compare(theme, "table_dark.png");
}

TEST_F(TableScene, InMotionMatchesTheGolden) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    paint_in_motion(theme);
    compare(theme, "table_motion.png");
}

TEST_F(TableScene, ClosingAtTheEndMatchesTheGolden) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    paint_closing_at_the_end(theme);
    compare(theme, "table_closing_end.png");
}

}  // namespace
}  // namespace velmar::table
