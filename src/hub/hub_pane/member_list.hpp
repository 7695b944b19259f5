#pragma once
// The selected channel's members in the side panel: one table row a member with its avatar
// tile, presence dot and name. The list is rebuilt only when the rows or the sizes change, so
// folding the model every frame costs one comparison.
//
//   members.set_rows(model.members);
//   members.layout(rect);  members.prepare(fonts, palette);  members.paint(sink);
//   if (auto key = members.pointer_pressed(x, y)) emit MemberPicked{*key};
#include <memory>
#include <optional>
#include <vector>

#include "hub/hub/metrics.hpp"
#include "hub/hub/model.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table/table.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::hub_pane {

using MemberTreeRows = table::TreeRows<hub::MemberRow>;

class MemberCellPainter final : public table::CellRenderer {
public:
    explicit MemberCellPainter(const hub::HubTableSizes& sizes) : sizes_(sizes) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override;

private:
    hub::HubTableSizes sizes_;
};

class MemberList {
public:
    MemberList();

    void set_metrics(const hub::HubTableSizes& sizes, float text_size, float line_height);
    void set_rows(const std::vector<hub::MemberRow>& rows);
    // The fonts changed: the names are shaped again at the next prepare.
    void drop_labels() { table_.clear_text_cache(); }
    void layout(const ui_paint::Rect& rect);
    void prepare(ui_paint::FontSystem& fonts, const table::TablePalette& palette);
    void paint(ui_paint::PaintSink& sink) const { table_.paint_overlay(sink); }
    std::optional<principals::PrincipalId> pointer_pressed(float x, float y);
    // Hover and drags: the table's row highlight follows the pointer. True: repaint.
    bool pointer_move(float x, float y) { return table_.pointer_move(x, y); }
    // The host lost the pointer: whatever the table held ends, and no row stays hovered.
    void cancel_press();
    // The table's own motion (the pointer's fade-in, scroll); true while anything moves.
    bool advance(float dt) { return table_.animate(dt); }
    void scroll(float delta);

    const table::Table& table() const { return table_; }
    std::uint64_t builds() const { return builds_; }

private:
    table::Table table_;
    std::shared_ptr<MemberTreeRows> tree_;
    std::vector<hub::MemberRow> rows_;
    hub::HubTableSizes sizes_;
    float text_size_ = 13.0f, line_height_ = 18.0f;
    std::uint64_t builds_ = 0;
};

}  // namespace velmar::hub_pane
