#pragma once
// The two lists of the team administration view on the table widget: the list column (teams or
// people) and the detail column (a team's members or a person's teams). Each row is one cell of
// the table's single column, painted by `ListRowPainter` or `DetailRowPainter` from a style the
// view derives from the theme every frame. The lists scroll by whole rows, so a row's remove
// button is only offered while all of the row shows.
//
//   AdminTable<ListRow> list(std::make_shared<ListRowPainter>(style));
//   list.set_rows(view.list_rows());
//   list.paint(sink, fonts, palette, look, area, first_row, "t:3", hovered_row);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "access/access_pane/team_admin.hpp"
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table/table.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::access_pane {

// The texture of a ready photo drawn `side` logical pixels wide, once the renderer holds it there;
// none while it is on its way, and the badge shows the initials meanwhile.
using PhotoLookup = std::function<std::optional<std::uint64_t>(const PrincipalId&, float side)>;

// What the row painters draw with: sizes from the look, colours from the theme.
struct RowPainterStyle {
    float avatar = 28.0f;  // the badge square
    float inset = 12.0f;   // from the row's left and right edges
    float gap = 8.0f;
    float name_size = 13.0f, name_line = 18.0f, detail_size = 11.0f, detail_line = 14.0f;
    float admin_width = 0.0f, manager_width = 0.0f;  // the badges' text widths plus 16
    ui_paint::Rgba ink, detail_ink, badge_fill, badge_ink, team_colour, initials_ink;
    std::vector<ui_paint::Rgba> tints;  // a person's badge by `AvatarKey::tint_index`
    PhotoLookup photos;
};

// What a badge shows: a team (a shield for the administrators team, else "users") or a person
// (their photo when it is ready, else the initials of their display name on their tint).
struct AvatarSubject {
    struct Team {
        bool administrators = false;
    };
    struct Person {
        PrincipalId key;
        std::string display;
        bool photo_ready = false;  // the directory holds the person's photo
    };
    std::variant<Team, Person> who;

    static AvatarSubject team(bool administrators) { return {Team{administrators}}; }
    static AvatarSubject person(PrincipalId key, std::string display, bool photo_ready) {
        return {Person{std::move(key), std::move(display), photo_ready}};
    }
};

// The badge of `subject` in `square` onto a paint-op list, every part but a photo at `alpha`; the
// initials are set at 0.42 of the width (at least 8).
void paint_avatar_ops(table::PaintOps& ops, const AvatarSubject& subject, table::Rect square,
                      const RowPainterStyle& look, float alpha);

// The key of a team table's row: "t:<id>" for its team part, "u:<id>" for a member.
std::string team_row_key(const DetailRow& row);

class ListRowPainter final : public table::CellRenderer {
public:
    explicit ListRowPainter(std::shared_ptr<const RowPainterStyle> style) : style_(std::move(style)) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override;

private:
    std::shared_ptr<const RowPainterStyle> style_;
};

class DetailRowPainter final : public table::CellRenderer {
public:
    explicit DetailRowPainter(std::shared_ptr<const RowPainterStyle> style) : style_(std::move(style)) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override;

private:
    std::shared_ptr<const RowPainterStyle> style_;
};

// One list: a table of one column whose rows are `Row`s keyed by their selection key.
template <class Row>
class AdminTable {
public:
    explicit AdminTable(std::shared_ptr<const table::CellRenderer> painter);

    // Takes the rows when they differ from the shown ones.
    void set_rows(const std::vector<Row>& rows);
    // Lays the table over the whole rows that fit `area` with `first` at the top, marks the
    // selected and the hovered row, records and draws it.
    void paint(ui_paint::PaintSink& sink, ui_paint::FontSystem& fonts, const table::TablePalette& palette,
               float row_height, float text_size, float line_height, ui_paint::Rect area, std::size_t first,
               std::optional<std::string> selected, std::optional<std::size_t> hovered);
    // Row slides after a rebuild; true while they move.
    bool animate(float dt) { return table_.animate(dt); }

    const table::Table& table() const { return table_; }

private:
    table::Table table_;
    std::shared_ptr<table::TreeRows<Row>> tree_;
    std::vector<Row> rows_;
    bool built_ = false;
};

extern template class AdminTable<ListRow>;
extern template class AdminTable<DetailRow>;

}  // namespace velmar::access_pane
