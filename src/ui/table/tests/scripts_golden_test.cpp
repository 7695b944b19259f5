// A flat table whose texts are in the scripts the embedded fonts lack, beside Latin: Hebrew and
// Arabic laid out right to left, Devanagari, Chinese and emoji from the system's fallback faces.
#include "ui/table/tests/paint_fixtures.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::table {
namespace {

struct ScriptRow {
    std::string name;
    std::string city;
    double amount = 0.0;
};

// Builds six rows without any grouping, so they sit directly under the root and the table has no
// group rows.
std::shared_ptr<TreeRows<ScriptRow>> script_rows() {
    using Row = ScriptRow;
    auto tree = std::make_shared<TreeRows<Row>>(
        std::vector<Grouping<Row>>{},
        std::vector<TableColumn<Row>>{
            {"name", [](const Row& row) { return std::optional{TableValue::text(row.name)}; }},
            {"city", [](const Row& row) { return std::optional{TableValue::text(row.city)}; }},
            {"amount", [](const Row& row) { return std::optional{TableValue::real(row.amount)}; }}});
    // The texts are UTF-8 written as hex escapes. An escape takes in every hex digit that follows
    // it, so a letter from a to f right after one would need a separate literal.
    tree->insert_rows(std::vector<Row>{
        {"Shalom \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "Tel Aviv \xD7\xAA\xD7\x9C \xD7\x90\xD7\x91\xD7\x99\xD7\x91", 1250.5},
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 Marhaba", "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9 Cairo", -320.25},
        {"Namaste \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", "\xE0\xA4\xAE\xE0\xA5\x81\xE0\xA4\x82\xE0\xA4\xAC\xE0\xA4\x88 Mumbai", 88.0},
        {"N\xC7\x90 h\xC7\x8Eo \xE4\xBD\xA0\xE5\xA5\xBD", "\xE5\x8C\x97\xE4\xBA\xAC Beijing", 4096.75},
        {"Launch \xF0\x9F\x9A\x80 party \xF0\x9F\x8E\x89", "Lisbon \xF0\x9F\x98\x80", 12.0},
        {"Plain Latin", "Z\xC3\xBCrich", 7.5}});
    tree->recompute_totals();
    return tree;
}

class ScriptsTableScene : public ui_edit::GoldenScene {};

TEST_F(ScriptsTableScene, ScriptsMatchTheGolden) {
    // The fallback faces come from the system. Without them the picture would differ for reasons
    // outside the table, so the test stops before it paints.
    ASSERT_TRUE(ui_edit::script_fonts_installed());
    const ui_paint::Theme theme = ui_paint::Theme::light();
    TableColumns columns;
    columns.columns = {ColumnInfo{"name", 220.0f}, ColumnInfo{"city", 200.0f}, ColumnInfo{"amount", 120.0f}};
    // Index 2 is the amount column in the list above; the position must follow if the columns are
    // reordered.
    columns.columns[2].format = parse_number_format("DP2");
    Table table;
    table.rect = {6, 6, 628, 408};
    table.settings.row_lines = true;
    table.settings.header_background = true;
    table.set_view(TableView{script_rows(), columns});
    table.layout();
    const TablePalette palette = TablePalette::from_style(table_palette_for_theme(theme), theme);
    // Painting records the operations in the table, and the overlay call replays them into the
    // scene's sink, so it has to come second and before the comparison.
    table.paint(ui_edit::fonts(), palette, 1.0f);
    table.paint_overlay(sink());
    compare(theme, "table_scripts.png");
}

}  // namespace
}  // namespace velmar::table
