/*
 * Draws the access list's rows through the table widget and tells where the pressable parts of the
 * shown rows lie. set_model gives the table its model and keeps a flat copy of the rows beside it;
 * layout then picks the painter, scrolls by whole rows, records the table's drawing and rebuilds
 * the cell records that cell_at searches. Painting and placing are separate computations,
 * paint_share_cell for the picture and place for the parts, so their paddings and widths have to
 * agree. Run layout after set_model before hit testing, since new rows empty the cell records.
 */
#include "access/access_pane/share_list.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::access_pane {
namespace {

using table::PaintOps;
using ui_paint::Rect;
using ui_paint::Rgba;

// Text slots of a row's cell; the avatar's initials take slot 2 (`paint_avatar_ops`).
constexpr std::uint8_t kShareNameSlot = 0, kShareSecondarySlot = 1, kShareLevelSlot = 3, kShareViaSlot = 4, kShareCustomSlot = 5;

Rgba share_faded(Rgba colour, float alpha) {
    colour.a *= alpha;
    return colour;
}

bool share_same_rgba(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Half-open on the right and bottom, so a point on the edge two parts share belongs to one of them
// only. An empty rectangle, the mark of an absent part, is never hit.
bool in_part(const Rect& rect, float x, float y) {
    return rect.width > 0.0f && rect.height > 0.0f && x >= rect.x && x < rect.x + rect.width && y >= rect.y &&
           y < rect.y + rect.height;
}

// Null for a group node, which carries no row and is left unpainted. The unchecked cast holds
// because the constructor and set_model install nothing but a ShareRowModel.
const ShareRow* share_row_of(const table::CellPaint& cell) {
    if (cell.tree.is_group(cell.node)) return nullptr;
    return &static_cast<const ShareRowModel&>(cell.tree).row(cell.node);
}

class ShareCellPainter final : public table::CellRenderer {
public:
    explicit ShareCellPainter(ShareRowStyle style) : style_(std::move(style)) {}
    void paint(const table::CellPaint& cell, const Rect& rect, PaintOps& ops) const override {
        if (const ShareRow* row = share_row_of(cell)) paint_share_cell(style_, *row, rect, ops);
    }

private:
    ShareRowStyle style_;
};

}  // namespace

// A false result makes layout install a new painter, because the installed one draws from its own
// copy of the style. Floats are compared exactly, so even a tiny change counts.
bool ShareRowStyle::same_as(const ShareRowStyle& other) const {
    const RowPainterStyle &a = avatars, &b = other.avatars;
    const bool tints = a.tints.size() == b.tints.size() &&
                       std::ranges::equal(a.tints, b.tints, [](const Rgba& x, const Rgba& y) { return share_same_rgba(x, y); });
    return title_size == other.title_size && title_line == other.title_line && secondary_size == other.secondary_size &&
           secondary_line == other.secondary_line && share_same_rgba(body_ink, other.body_ink) &&
           share_same_rgba(secondary_ink, other.secondary_ink) && share_same_rgba(chip_fill, other.chip_fill) &&
           share_same_rgba(chip_ink, other.chip_ink) && avatar == other.avatar && member_avatar == other.member_avatar &&
           left_padding == other.left_padding && gap == other.gap && direct_indent == other.direct_indent &&
           level_width == other.level_width && level_height == other.level_height &&
           custom_width == other.custom_width && tints && share_same_rgba(a.team_colour, b.team_colour) &&
           share_same_rgba(a.initials_ink, b.initials_ink);
}

void paint_share_cell(const ShareRowStyle& style, const ShareRow& row, const table::Rect& cell, PaintOps& ops) {
    const float alpha = row.pending ? 0.5f : 1.0f;
    // A direct row's avatar leaves the toggle its room; a member's sits one row avatar further in.
    const float side = row.member ? style.member_avatar : style.avatar;
    // With the default style and the cell at x 0, a direct avatar starts at 12 + 8 + 14 = 34 and a
    // member's at 12 + 30 + 8 = 50.
    const float face_x = row.member ? cell.x + style.left_padding + style.avatar + style.gap
                                    : cell.x + style.left_padding + style.gap + style.direct_indent;
    paint_avatar_ops(ops, row.avatar, {face_x, cell.y + (cell.height - side) / 2.0f, side, side}, style.avatars, alpha);

    const Rect level{cell.x + cell.width - style.left_padding - style.level_width,
                     cell.y + (cell.height - style.level_height) / 2.0f, style.level_width, style.level_height};
    // "Custom" wins over the level text. A row with an active level cell draws nothing here, as
    // the dialog paints that button over the table.
    if (row.custom) {
        ops.push_text_run(kShareCustomSlot, "Custom", 0, 0, level, static_cast<std::uint8_t>(table::TextAlign::kRight),
                          share_faded(style.chip_fill, alpha), share_faded(style.chip_ink, alpha));
    } else if (!row.level_cell && !row.level_text.empty()) {
        ops.push(table::TextOp{row.level_text, level, share_faded(style.secondary_ink, alpha),
                               std::pair{style.title_size, style.title_line}, false, false, kShareLevelSlot,
                               static_cast<std::uint8_t>(table::TextAlign::kRight)});
    }
    // The text column's end moves left past whatever the row holds. In a cell 500 wide the level
    // area starts at 500 - 12 - 97.5 = 390.5; a remove button, a square of the row's height,
    // brings that to 350.5, and the gap to 342.5.
    float right = level.x;
    if (row.remove_button) right -= cell.height;
    right -= style.gap;
    if (row.member && row.via) {
        ops.push_text_run(kShareViaSlot, *row.via, 0, 0, {right - row.via_width, cell.y, row.via_width, cell.height},
                          static_cast<std::uint8_t>(table::TextAlign::kRight), share_faded(style.chip_fill, alpha),
                          share_faded(style.chip_ink, alpha));
        right -= row.via_width + style.gap;
    }
    // Name over second line, centred as one block between the avatar and the text column's end.
    const float left = face_x + side + style.gap;
    // A long "via" chip can push the right end past the left one; the width then stays at zero
    // instead of going negative.
    const float width = std::max(right - left, 0.0f);
    const float top = cell.y + (cell.height - style.title_line - style.secondary_line) / 2.0f;
    ops.push(table::TextOp{row.is_me ? row.name + " (you)" : row.name, {left, top, width, style.title_line},
                           share_faded(style.body_ink, alpha), std::pair{style.title_size, style.title_line}, false, true,
                           kShareNameSlot, static_cast<std::uint8_t>(table::TextAlign::kLeft)});
    ops.push(table::TextOp{row.pending ? std::string("saving\u2026") : row.secondary,
                           {left, top + style.title_line, width, style.secondary_line}, share_faded(style.secondary_ink, alpha),
                           std::pair{style.secondary_size, style.secondary_line}, false, false, kShareSecondarySlot,
                           static_cast<std::uint8_t>(table::TextAlign::kLeft)});
}

ShareList::ShareList() {
    table::TableSettings& settings = table_.settings;
    // No header and no expand animation keep row n exactly n row heights down the content, which
    // row_rect and layout's scroll offset count on.
    settings.header_row_height = 0.0f;
    settings.header_rule = false;
    settings.expand_animation = table::ExpandAnimation::kOff;
    settings.row_height = kRowHeight;
    settings.text_size = 13.0f;
    settings.line_height = 18.0f;
    settings.second_weight = 500;
    table_.set_view(table::TableView{std::make_shared<ShareRowModel>(), {}});
}

// The rows must be in the model's display order: the table draws from the model, while parts and
// hits are worked out from positions in this vector. The old cell records index the old rows, so
// they go at once.
void ShareList::set_model(std::shared_ptr<const ShareRowModel> model, std::vector<ShareRow> rows) {
    rows_ = std::move(rows);
    cells_.clear();
    table_.set_view(table::TableView{std::move(model), {}});
    clear_selection();
}

void ShareList::drop_labels() { table_.clear_text_cache(); }

// Needs style_ set, so layout or a check must come first. The level cell is filled in for every
// row because the remove button is placed from it; callers check the row's flag before using it.
// By default the toggle spans 4 to 34 from the row's left, ending where a direct avatar begins.
VisibleCell ShareList::place(const ShareRow& row, Rect rect, std::size_t index) const {
    VisibleCell cell;
    cell.row = index;
    cell.level_cell = {rect.x + rect.width - kRightPadding - style_->level_width,
                       rect.y + (rect.height - style_->level_height) / 2.0f, style_->level_width, style_->level_height};
    if (row.remove_button) cell.remove_button = {cell.level_cell.x - rect.height, rect.y, rect.height, rect.height};
    if (row.toggle)
        cell.toggle = {rect.x + style_->left_padding - kToggleInset, rect.y, std::max(kCheckSize + 2 * kToggleInset, 18.0f),
                       rect.height};
    return cell;
}

void ShareList::layout(const ShareRowStyle& style, const table::TablePalette& palette, ui_paint::FontSystem& fonts,
                       Rect rect, std::size_t first, float scale) {
    scale_ = scale;
    if (!style_ || !style_->same_as(style)) {
        style_ = style;
        table_.set_cell_renderer(table::kTreeCellKind, std::make_shared<ShareCellPainter>(style));
    }
    // Whole rows only: the table is as high as the rows that fit, scrolled by whole rows, so every
    // row it shows has all its parts.
    const float fits = std::max(std::floor(rect.height / kRowHeight), 0.0f);
    rect_ = rect;
    // A start past the end is clamped: with 5 rows and a first of 9 it becomes 5, and no cell is
    // recorded.
    first_ = std::min(first, rows_.size());
    table_.rect = {rect.x, rect.y, rect.width, fits * kRowHeight};
    table_.settings.tree_column_width = rect.width;
    table_.settings.pixel_scale = scale;
    table_.layout();
    // The offset is set between two layouts so that the second one, and the painting after it,
    // work from the new scroll position.
    table_.vertical.offset = static_cast<float>(first_) * kRowHeight;
    table_.layout();
    table_.paint(fonts, palette, scale);
    cells_.clear();
    const std::size_t end = std::min(rows_.size(), first_ + static_cast<std::size_t>(fits));
    for (std::size_t index = first_; index < end; ++index)
        if (const auto row = row_rect(rows_[index].key)) cells_.push_back(place(rows_[index], *row, index));
}

void ShareList::press(ui_paint::Point at) {
    // Asked before the press is passed on, so the answer describes the rows as the user saw them.
    const bool on_row = table_.body_row_at(at.x, at.y).has_value();
    (void)table_.press(at.x, at.y, 0, false);
    if (!on_row) clear_selection();
}

// Searches only the shown window, by the same row count as layout: a height of 130 fits 3 rows,
// and with a first of 2 row 4 lies 80 below the top. Before any layout the rectangle is empty and
// nothing is found.
std::optional<Rect> ShareList::row_rect(const std::string& key) const {
    const float fits = std::max(std::floor(rect_.height / kRowHeight), 0.0f);
    const std::size_t end = std::min(rows_.size(), first_ + static_cast<std::size_t>(fits));
    for (std::size_t index = first_; index < end; ++index)
        if (rows_[index].key == key)
            return Rect{rect_.x, rect_.y + static_cast<float>(index - first_) * kRowHeight, rect_.width, kRowHeight};
    return std::nullopt;
}

std::optional<RowPartAt> ShareList::cell_at(float x, float y) const {
    if (!in_part(rect_, x, y) || cells_.empty()) return std::nullopt;
    for (const VisibleCell& cell : cells_) {
        const ShareRow& row = rows_[cell.row];
        if (row.level_cell && in_part(cell.level_cell, x, y)) return RowPartAt{RowPart::kLevelCell, row.key};
        if (row.remove_button && in_part(cell.remove_button, x, y)) return RowPartAt{RowPart::kRemoveButton, row.key};
        if (row.toggle && in_part(cell.toggle, x, y)) return RowPartAt{RowPart::kToggle, row.key};
    }
    return std::nullopt;
}

std::optional<Rect> ShareList::cell_rect(RowPart part, const std::string& key) const {
    if (!style_) return std::nullopt;
    const auto found = std::ranges::find(rows_, key, &ShareRow::key);
    if (found == rows_.end()) return std::nullopt;
    const std::optional<Rect> rect = row_rect(key);
    if (!rect) return std::nullopt;
    // Placed afresh from the current rows rather than read from the cell records, so it also
    // answers between set_model and the next layout.
    const VisibleCell cell = place(*found, *rect, static_cast<std::size_t>(found - rows_.begin()));
    switch (part) {
        // place fills this rectangle even for rows without an active level cell, so the flag
        // decides here; the other two parts are already empty when absent.
        case RowPart::kLevelCell: return found->level_cell ? cell.level_cell : Rect{};
        case RowPart::kRemoveButton: return cell.remove_button;
        case RowPart::kToggle: return cell.toggle;
    }
    return std::nullopt;
}

}  // namespace velmar::access_pane
