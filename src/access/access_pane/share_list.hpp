#pragma once
// The sharing dialog's "WHO HAS ACCESS" list on the table widget: one column whose cells are
// drawn by `paint_share_cell` (avatar, name over second line, the "via" and "Custom" chips, the
// level text), and the row parts the dialog draws and presses over them (level cell, remove
// button, toggle), placed for every row the list shows whole.
//
//   ShareList list;
//   list.set_model(view.list_model());                    // after the rows are rebuilt
//   list.layout(style, palette, fonts, rect, first, scale);  // each layout pass
//   list.table().paint_overlay(sink);                         // the rows, then the parts on top
//   if (auto hit = list.cell_at(x, y)) ...                 // the part under the pointer
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "access/access/pane.hpp"
#include "access/access_pane/admin_rows.hpp"
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table/table.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::access_pane {

// One row of the list: a principal with access to the item, or a member of an expanded team.
struct ShareRow {
    access::Principal principal;
    std::string key;        // "u:<id>", "t:<team>", "v:<team>:<member key>"
    std::string name;
    std::string secondary;  // "Team · 3 members", the id text, or empty
    std::string level_text; // "Viewer", the item's editor word, "Owner"; empty without a level
    std::optional<std::string> via;  // member rows: "via <team>"
    std::optional<access::TeamId> team;
    float via_width = 0;    // member rows: the "via" chip's text width plus 16
    access::AccessLevel level = access::AccessLevel::kNoLevel;
    AvatarSubject avatar = AvatarSubject::team(false);  // `principal_avatar_source` of the principal
    bool is_me = false;
    bool member = false;
    bool level_cell = false;
    bool custom = false;
    bool pending = false;
    bool toggle = false;
    bool expanded = false;
    bool remove_button = false;
};

// The list's one column: a row's key.
inline std::string row_key(const ShareRow& row) { return row.key; }

// The parts of a row the pointer can press.
enum class RowPart : std::uint8_t { kLevelCell, kRemoveButton, kToggle };

// A part of the row with that key.
struct RowPartAt {
    RowPart part = RowPart::kLevelCell;
    std::string key;
    friend bool operator==(const RowPartAt&, const RowPartAt&) = default;
};

// What `paint_share_cell` draws with; a new painter is installed only when a value changes.
struct ShareRowStyle {
    float title_size = 13, title_line = 18, secondary_size = 11, secondary_line = 14;
    ui_paint::Rgba body_ink, secondary_ink, chip_fill, chip_ink;
    float avatar = 30, member_avatar = 26;
    float left_padding = 12, gap = 8, direct_indent = 14;
    float level_width = 97.5f, level_height = 28;
    float custom_width = 0;      // the "Custom" chip: its text's width plus 16
    RowPainterStyle avatars;     // tints, the team badge's colour and the initials' ink

    bool same_as(const ShareRowStyle& other) const;
};

// The row style on the dialog's sheet in this theme: its second lines in the faint ink (the muted
// one where the faint would not read on the sheet), chips in the accent's soft fill.
ShareRowStyle share_row_style(const ui_paint::Theme& theme, const PhotoLookup& photos, ui_paint::FontSystem& fonts);

// One row's cell: the avatar (a member row's smaller and indented by one row avatar), name over
// second line, a member row's "via" chip, and the level area ("Custom", the level text, or room
// for the dialog's level cell). A pending row shows at half strength and reads "saving…".
void paint_share_cell(const ShareRowStyle& style, const ShareRow& row, const table::Rect& cell, table::PaintOps& ops);

// Where the parts of a whole shown row lie; a rectangle is empty when the row lacks that part.
struct VisibleCell {
    ui_paint::Rect level_cell{}, remove_button{}, toggle{};
    std::size_t row = 0;  // in the dialog's rows
};

using ShareRowModel = table::TreeRows<ShareRow>;

class ShareList {
public:
    static constexpr float kRowHeight = 40.0f;
    // The level cell's right padding, and the toggle's inset from the row's left padding.
    static constexpr float kRightPadding = 12.0f, kToggleInset = 8.0f, kCheckSize = 14.0f;

    ShareList();

    void set_model(std::shared_ptr<const ShareRowModel> model, std::vector<ShareRow> rows);
    // Styles the table (a new cell painter when the style changed), lays it over the whole rows
    // that fit `rect` from `first` on, records their cells and places their parts.
    void layout(const ShareRowStyle& style, const table::TablePalette& palette, ui_paint::FontSystem& fonts,
                ui_paint::Rect rect, std::size_t first, float scale);
    void clear_selection() { table_.state().set_selection(std::nullopt); }
    // The table's own pointer protocol for what the dialog's parts leave to it. A press off every
    // part goes to the table: on a row it selects the row, on empty space it clears the selection.
    // The table's events mean nothing to the dialog and are dropped.
    void press(ui_paint::Point at);
    void release() { (void)table_.release(); }
    // The table follows the pointer, so its hovered row shows; true when that changes the picture.
    bool pointer_move(ui_paint::Point at) { return table_.pointer_move(at.x, at.y); }
    // The pointer left: the table's hover goes far away.
    bool pointer_left() { return table_.pointer_move(-10000.0, -10000.0); }
    bool animate(float dt) { return table_.animate(dt); }
    void drop_labels();

    // The part under the point: per shown row, its level cell when active, then its remove button,
    // then its toggle. None outside the list.
    std::optional<RowPartAt> cell_at(float x, float y) const;
    // Where that part of that row lies now: empty when the row lacks it; none before the first
    // layout, or when the row is unknown or not shown.
    std::optional<ui_paint::Rect> cell_rect(RowPart part, const std::string& key) const;
    // The shown row with that key.
    std::optional<ui_paint::Rect> row_rect(const std::string& key) const;

    const std::vector<VisibleCell>& visible_cells() const { return cells_; }
    const table::Table& table() const { return table_; }
    ui_paint::Rect rect() const { return rect_; }
    float scale() const { return scale_; }

private:
    VisibleCell place(const ShareRow& row, ui_paint::Rect rect, std::size_t index) const;

    table::Table table_;
    std::vector<ShareRow> rows_;
    std::optional<ShareRowStyle> style_;
    std::vector<VisibleCell> cells_;
    ui_paint::Rect rect_{};
    std::size_t first_ = 0;
    float scale_ = 1.0f;
};

}  // namespace velmar::access_pane
