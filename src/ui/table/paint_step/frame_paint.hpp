#pragma once
// One run of Table::paint, split over the files of this folder: the steps (table_paint.cpp), the
// body rows (body_rows.cpp), the header and scrollbars (header_paint.cpp) and the translation of
// cell operations into the table's records (cell_records.cpp). Internal to the table.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ui/table/table.hpp"

namespace velmar::table {

FitResult measure_fit_request(const FitRequest& request, ui_paint::FontSystem& fonts);

inline ui_paint::Rgba faded(ui_paint::Rgba colour, float alpha) {
    colour.a = std::max(colour.a * alpha, 0.0f);
    return colour;
}

class Table::FramePaint {
public:
    FramePaint(Table& table, ui_paint::FontSystem& fonts, const TablePalette& palette)
        : t_(table), fonts_(fonts), p_(palette) {}
    void run(float scale);

private:
    enum class RowKind : std::uint8_t { kGhost = 0, kLive = 1, kHeld = 2 };
    struct RowRecord {
        std::uint64_t row = 0;
        NodeId node = kRootNode;
        std::uint16_t depth = 0;
        float y = 0.0f;
        float alpha = 1.0f;
        float dx = 0.0f;  // a placed row's sideways glide
        bool has_children = false;
        bool expanded = true;
        bool emphasised = false;
        RowKind kind = RowKind::kLive;
        std::optional<std::pair<float, float>> band;  // top, bottom: the row is cut to it
    };

    // table_paint.cpp
    void refit_tree_column();
    void column_paint_order();
    void row_drag_state();
    void apply_fits();
    void geometry();
    void resolve_rows();
    void trace_line() const;
    std::string drag_text() const;
    void prune_labels();
    float snap(float value) const;
    float screen_y(std::uint64_t slot, float shift) const;  // a row's top in the body
    // Where a row is drawn: one lower at and after a carried row's gap.
    std::uint64_t slot_of(std::uint64_t row) const { return gap_ && row >= *gap_ ? row + 1 : row; }
    float slide_of(NodeId node) const {
        const auto offset = t_.row_offsets_.find(node);
        return offset == t_.row_offsets_.end() ? 0.0f : offset->second;
    }
    float hairline() const;

    // body_rows.cpp
    void paint_rows();
    void paint_row(const RowRecord& record);
    void paint_cell_marks(const RowRecord& record);
    void paint_cell(const RowRecord& record, std::size_t position, const Rect& cell, const Rect& clip,
                    std::vector<TableOp>& out);
    float column_offset(HeaderNodeId leaf) const;
    Rect row_clip(const RowRecord& record) const;  // the body, cut to the record's band
    void column_lines();

    // cell_records.cpp
    void translate(const PaintOps& ops, const RowRecord& record, std::size_t position, const Rect& clip,
                   std::vector<TableOp>& out);
    ui_paint::Label& label_for(const LabelKey& key, float size, float line_height);

    // header_paint.cpp
    void paint_header();
    void paint_scrollbars();

    Table& t_;
    ui_paint::FontSystem& fonts_;
    const TablePalette& p_;
    float scale_ = 1.0f;
    std::vector<LeafSpan> spans_;
    std::vector<std::size_t> order_;  // column positions in paint order: pinned, then dragged, last
    std::unordered_map<HeaderNodeId, float> offsets_;  // this frame's column slides and drag shift
    std::vector<bool> dragged_leaf_;                   // by column position
    std::optional<std::pair<float, float>> dragged_span_;  // left and right of the dragged columns
    std::vector<bool> dragged_node_;                   // by header node: the reordered subtree
    // The carried row: its node, its drawn y and depth, and the group it would drop into.
    struct Held {
        NodeId node = kRootNode;
        float y = 0.0f;
        std::uint16_t depth = 1;
        std::optional<NodeId> onto;
    };
    std::optional<Held> held_;
    std::optional<std::uint64_t> gap_;
    std::vector<SweepGeometry> geometries_;
    std::size_t pinned_ = 0;
    float pinned_edge_ = 0.0f;
    Rect body_{};
    float content_width_ = 0.0f;
    std::optional<std::uint64_t> hovered_;
    std::optional<std::uint64_t> selected_;
    struct CellBlock {
        std::uint64_t first_row = 0, last_row = 0;
        std::size_t first_column = 0, last_column = 0;
    };
    std::optional<CellBlock> range_;
    std::optional<std::size_t> hovered_column_;
    std::vector<RowAt> window_rows_;
};

}  // namespace velmar::table
