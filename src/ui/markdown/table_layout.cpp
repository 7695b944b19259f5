// Tables: cells measured at their natural width, columns scaled down to fit with a floor, cells
// placed row by row with their column's alignment. A table whose cells did not change only moves.
#include <algorithm>

#include "ui/markdown/body.hpp"

namespace velmar::markdown {
namespace {
// Applied when a table is scaled down; a table that fits keeps columns narrower than this.
constexpr float kMinColumnWidth = 40.0f;
}  // namespace

// Returns the table's height and places its cells, but leaves the table slot's own y and height
// alone: the clean path reads both as the values of the previous layout. That path also ignores x
// and width, so a change of either has to arrive as a dirty flag.
float MarkdownBody::layout_table(NodeId table, float x, float width, float y, const FontSystem& fonts) {
    const MarkdownStyle& style = *style_;
    // Walked in place first: a clean table is visited every layout and must not allocate.
    const auto for_each_cell = [&](auto&& visit) {
        for (const NodeId row : tree_.node(table).children)
            if (tree_.node(row).kind == MarkdownBlockKind::kTableRow)
                for (const NodeId cell : tree_.node(row).children) visit(cell);
    };
    BlockSlot& table_slot = slots_[table];
    bool dirty = table_slot.dirty;
    bool any_cell = false;
    for_each_cell([&](NodeId cell) {
        // One changed cell can alter its column's width and so every other cell's place, which is
        // why it dirties the whole table.
        dirty = dirty || slots_[cell].dirty;
        any_cell = true;
    });
    // The arithmetic below subtracts one from the unsigned column and row counts, so it needs at
    // least one of each.
    if (!any_cell) return 0.0f;
    if (!dirty) {
        const float shift = y - table_slot.y;
        for_each_cell([&](NodeId cell) { slots_[cell].y += shift; });
        return table_slot.height;
    }
    const auto rows = tree_.table_rows(table);
    std::size_t columns = 0;
    // Rows may differ in length; the longest one sets the column count.
    for (const auto& row : rows) columns = std::max(columns, row.size());

    const float padding = style.table_padding;
    const float gap = style.column_gap;
    const float row_gap = style.item_gap;
    std::vector<float> natural(columns, 0.0f);
    std::vector<std::vector<ShapedText>> buffers(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const RunFace face = row == 0 ? RunFace::kBold : RunFace::kRegular;
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const NodeId cell = rows[row][column];
            std::vector<InlineRun> runs =
                render_inline(tree_.node(cell).text, InlineBase{style.body_size, style.code_scale, face});
            std::vector<IndexedRun> group;
            // Images are skipped, yet index stays the run's place in the full list, so it still
            // matches slot.runs.
            for (std::size_t index = 0; index < runs.size(); ++index)
                if (const auto* run = std::get_if<TextRun>(&runs[index])) group.push_back(IndexedRun{index, run});
            // No wrap width is given here, so the widest line is the cell's natural width.
            Shaped shaped = shape_runs(group, std::nullopt, style.body_size, fonts);
            natural[column] = std::max(natural[column], shaped.text.widest_line());
            slots_[cell].runs = std::move(runs);
            buffers[row].push_back(std::move(shaped.text));
            // Counted once per cell; the second shaping at the final column width is not counted.
            ++shaped_count_;
        }
    }

    float natural_sum = 0.0f;
    for (const float column_width : natural) natural_sum += column_width;
    const float available = width - 2.0f * padding;
    const float gaps = static_cast<float>(columns - 1) * gap;
    std::vector<float> widths = natural;
    if (natural_sum > 0.0f && gaps + natural_sum > available) {
        // Example: width 500 leaves 492 inside the padding, and columns of 400, 400 and 20 with
        // two gaps of 12 scale by 468 / 820. The last would become 11.4 and is raised to 40, so
        // the floor can push a table past the available width. If the gaps alone exceed the space,
        // the scale is 0 and each column gets the floor.
        const float scale = std::max(0.0f, (available - gaps) / natural_sum);
        for (std::size_t column = 0; column < columns; ++column)
            widths[column] = std::max(natural[column] * scale, kMinColumnWidth);
    }

    float row_top = y + padding;
    float rows_height = 0.0f;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        float row_height = 0.0f;
        float cell_x = x + padding;
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const NodeId cell = rows[row][column];
            ShapedText& text = buffers[row][column];
            text.set_wrap_width(std::max(widths[column], 0.0f));
            // Columns beyond the alignment list fall back to kNone, which is set as left.
            const ColumnAlign align = column < tree_.node(table).alignments.size()
                                          ? tree_.node(table).alignments[column]
                                          : ColumnAlign::kNone;
            text.set_align(align == ColumnAlign::kCenter  ? TextAlign::kCenter
                           : align == ColumnAlign::kRight ? TextAlign::kRight
                                                          : TextAlign::kLeft);
            text.shape(fonts);
            const float height = text.height();
            BlockSlot& slot = slots_[cell];
            std::vector<std::uint32_t> code_runs;
            for (std::size_t index = 0; index < slot.runs.size(); ++index)
                if (const auto* run = std::get_if<TextRun>(&slot.runs[index]); run && run->code)
                    code_runs.push_back(static_cast<std::uint32_t>(index));
            // Needs the lines shaped above, and must come before text is moved into the item.
            std::vector<Rect> backgrounds = code_backgrounds(text, code_runs);
            slot.items.clear();
            slot.items.emplace_back(TextItem{std::move(text), std::move(backgrounds), 0, slot.runs.size(), 0.0f, height});
            slot.x = cell_x, slot.y = row_top, slot.width = widths[column], slot.height = height;
            slot.dirty = false;
            // The tallest cell sets the row's height; shorter cells keep their own height and sit
            // at the row's top.
            row_height = std::max(row_height, height);
            cell_x += widths[column] + gap;
        }
        rows_height += row_height;
        row_top += row_height + row_gap;
    }
    for (const NodeId child : tree_.node(table).children) slots_[child].dirty = false;
    table_slot.dirty = false;
    return 2.0f * padding + rows_height + static_cast<float>(rows.size() - 1) * row_gap;
}

}  // namespace velmar::markdown
