/*
 * Shows a channel's members as a one-column table and turns a press back into a member's key.
 * set_rows copies the members and builds a one-level tree from the copy for the table to show. The
 * painter reads the tree while a press reads the copied rows, so both must keep the same order.
 * set_metrics hands the sizes to the table and to a new painter. layout gives the table its
 * rectangle, and prepare then lays it out again and paints the rows with the fonts.
 */
#include "hub/hub_pane/member_list.hpp"

#include <algorithm>

#include "hub/hub_pane/rail_rows.hpp"
#include "paint/render_core/layout_helpers.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::hub_pane {
namespace {

// Without columns a row is keyed by its position, which is what a press reads back.
std::shared_ptr<MemberTreeRows> member_tree(const std::vector<hub::MemberRow>& rows) {
    auto tree = std::make_shared<MemberTreeRows>();
    for (const hub::MemberRow& row : rows) tree->push_row(table::kRootNode, row);
    tree->build_caches();
    return tree;
}

table::Rgba avatar_tint(const table::TablePalette& palette, std::uint64_t index) {
    const table::Rgba tints[] = {palette.avatar_1, palette.avatar_2, palette.avatar_3,
                                 palette.avatar_4, palette.avatar_5, palette.avatar_6};
    return tints[index % 6];
}

}  // namespace

MemberList::MemberList() : sizes_(hub::HubMetrics::preset(hub::HubTextSize::kMedium).table_style) {
    table_.settings.header_row_height = 0.0f;
    table_.settings.header_rule = false;
    table_.settings.expand_animation = table::ExpandAnimation::kOff;
    set_metrics(sizes_, text_size_, line_height_);
    tree_ = member_tree({});
    table_.set_view(table::TableView{tree_, {}});
}

void MemberList::set_metrics(const hub::HubTableSizes& sizes, float text_size, float line_height) {
    // The builds_ test matters in the constructor, which passes the list's own sizes: without it
    // the call would return here and the table would have no row height or cell renderer.
    if (sizes == sizes_ && text_size == text_size_ && line_height == line_height_ && builds_ > 0) return;
    sizes_ = sizes;
    text_size_ = text_size;
    line_height_ = line_height;
    table_.settings.row_height = sizes.row_height();
    table_.settings.selection_inset = sizes.gap();
    table_.settings.text_size = text_size;
    table_.settings.line_height = line_height;
    table_.set_cell_renderer(table::kTreeCellKind, std::make_shared<MemberCellPainter>(sizes));
}

void MemberList::set_rows(const std::vector<hub::MemberRow>& rows) {
    // An empty list equals the initial rows_, so the builds_ test lets the first call through and
    // counts it. After that, equal rows leave the tree and the count alone.
    if (builds_ > 0 && rows == rows_) return;
    rows_ = rows;
    tree_ = member_tree(rows_);
    table_.set_view(table::TableView{tree_, {}});
    ++builds_;
}

void MemberList::layout(const ui_paint::Rect& rect) {
    table_.rect = rect;
    table_.settings.tree_column_width = rect.width;
    table_.layout();
}

void MemberList::prepare(ui_paint::FontSystem& fonts, const table::TablePalette& palette) {
    table_.layout();
    table_.paint(fonts, palette, 1.0f);
}

std::optional<principals::PrincipalId> MemberList::pointer_pressed(float x, float y) {
    const std::optional<std::uint64_t> visible = table_.body_row_at(x, y);
    if (!visible || !table_.row_index()) return std::nullopt;
    // Rows are the members in order, one level deep: the visible row is the position.
    if (*visible >= rows_.size()) return std::nullopt;
    return rows_[*visible].key;
}

void MemberList::cancel_press() {
    (void)table_.pointer_move(-10000.0, -10000.0);
    (void)table_.release();
}

void MemberList::scroll(float delta) {
    table_.layout();
    table_.scroll_by(delta);
}

void MemberCellPainter::paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const {
    if (cell.tree.is_group(cell.node)) return;
    // The cast is unchecked, so this painter may only serve a table whose view holds a
    // MemberTreeRows.
    const auto& rows = static_cast<const MemberTreeRows&>(cell.tree);
    const hub::MemberRow& member = rows.row(cell.node);
    const table::TablePalette& palette = cell.palette;
    const float pad = sizes_.values[5], gap = sizes_.gap(), size = sizes_.values[11];
    const table::Rect tile{rect.x + pad, rect.y + (rect.height - size) * 0.5f, size, size};
    const float radius = size / 3.0f;
    const table::Radii corners{radius, radius, radius, radius};
    if (member.agent) {
        ops.push_rounded_rect(tile, corners, palette.text_wash);
        const float inset = 0.15f * size;
        ops.push_static_text("robot", {tile.x + inset, tile.y + inset, size - 2 * inset, size - 2 * inset}, palette.text);
    } else {
        // The tint follows the member's key and not the row, so a member keeps the same colour
        // when others join or leave.
        ops.push_rounded_rect(tile, corners, avatar_tint(palette, principals::AvatarKey::tint_index(member.key, 6)));
        if (member.photo) {
            ops.push_icon(*member.photo, tile, radius);
        } else {
            ops.push_text_box(1, render_core::initials(member.name), tile, 3, palette.avatar_ink, size * 0.42f, size);
        }
    }
    // The dot overhangs the tile's lower right corner by 2: with the tile at 10 and a size of 20,
    // the tile ends at 30 and the dot spans 22 to 32. Radii of 5 on a side of 10 make it round.
    const table::Rect dot{tile.x + size - 8.0f, tile.y + size - 8.0f, 10.0f, 10.0f};
    const table::Rgba fill = member.online ? table::Rgba{48, 164, 108, 1.0f} : table::Rgba{224, 225, 230, 1.0f};
    if (member.photo) {
        ops.push_image(dot, 1.0f, {5, 5, 5, 5}, palette.base, fill);
    } else {
        ops.push_stroke_rect(dot, 1.0f, {5, 5, 5, 5}, palette.base, fill);
    }
    const float name_x = tile.x + size + gap;
    // The name stops 8 short of the cell's right edge, and a cell too narrow for it gets a width
    // of 0 instead of a negative one.
    ops.push_text_high_flags(0, member.name, {name_x, rect.y, std::max(rect.x + rect.width - 8.0f - name_x, 0.0f), rect.height},
                             1, member.online ? palette.text : palette.muted);
}

}  // namespace velmar::hub_pane
