// Sampling queued fit asks into a self-contained request: the header label and the texts the
// cells' renderers draw in the rows around the viewport, per column group.
#include <algorithm>
#include <cmath>

#include "shell/ui_shell/perf.hpp"
#include "ui/table/fit_request.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

constexpr float kSampleBoxWidth = 4096.0f;  // wide enough that no renderer clips a text
constexpr float kHeaderPadding = 8.0f;
constexpr float kSortCaretRoom = 14.0f;

// Colours do not change a text's width: the sampled cells paint with a palette of their own.
const TablePalette kSamplePalette{};

// One text a renderer drew in the sampling box: its style and the room beside its box.
struct SampledText {
    // Points into the paint op, so it holds only while the op list does; take_fit_request reads it
    // before clearing the scratch list.
    const std::string* text = nullptr;
    Rect box;
    std::optional<std::pair<float, float>> metrics;  // size, line height; else the table's
    std::optional<std::uint16_t> weight;             // a styled text's; else regular
};

// Turns the text ops into one common form. Ops of other kinds give nothing and so add no entry to
// the request.
std::optional<SampledText> sampled_text(const PaintOp& op, const TableSettings& settings) {
    if (const auto* text = std::get_if<TextOp>(&op)) {
        // Strong wins over second when both are set, here and for the text runs below.
        std::uint16_t weight = 400;
        if (text->strong) {
            weight = settings.strong_weight;
        } else if (text->second) {
            weight = settings.second_weight;
        }
        return SampledText{&text->text, text->box, text->metrics, weight};
    }
    if (const auto* number = std::get_if<BoxTextOp>(&op))
        return SampledText{&number->text, number->box, std::pair{number->size, number->line_height}, std::nullopt};
    if (const auto* plain = std::get_if<WrappedTextOp>(&op))
        return SampledText{&plain->text, plain->box, std::nullopt, std::nullopt};
    if (const auto* chip = std::get_if<TextRunOp>(&op)) {
        std::optional<std::uint16_t> weight;
        if (chip->style & kRunStrong) {
            weight = settings.strong_weight;
        } else if (chip->style & kRunSecond) {
            weight = settings.second_weight;
        }
        return SampledText{&chip->text, chip->box, run_metrics_of(chip->metrics), weight};
    }
    return std::nullopt;
}

}  // namespace

// Pairs the header label with the room it needs beside its text. The position counts among all
// header leaves, since only the first column carries the tree inset and the level buttons.
FitEntry Table::header_fit_entry(HeaderNodeId leaf, std::size_t position, const LeafSpan& span,
                                 const std::optional<std::pair<RectF, RectF>>& buttons) const {
    float left = kHeaderPadding;
    float right = kHeaderPadding;
    if (position == 0) {
        if (settings.tree_header_inset) left = *settings.tree_header_inset;
        // Room from the collapse button's left edge to the cell's right edge, plus a gap of 4. In
        // a cell from 0 to 200 with that button at 154, this gives 50.
        if (buttons) right = std::max(kHeaderPadding, span.x + span.width - buttons->first.x + 4.0f);
    }
    if (sort_column_ && *sort_column_ == header_.path_key(leaf)) right += kSortCaretRoom;
    return FitEntry{header_.node(leaf).key, settings.header_weight, settings.text_size, settings.line_height,
                    left + right};
}

std::optional<FitRequest> Table::take_fit_request() {
    layout();
    // The queue is emptied before the check below, so asks made without a view or header leaves
    // are dropped, not kept for later.
    const std::vector<FitAsk> asks = std::exchange(fit_asks_, {});
    const std::vector<HeaderNodeId> leaves = header_.leaves();
    if (!view_ || leaves.empty()) return std::nullopt;

    std::vector<HeaderNodeId> chosen;
    for (const FitAsk& ask : asks) {
        if (std::holds_alternative<FitAll>(ask)) {
            chosen = leaves;
            continue;
        }
        for (const HeaderNodeId leaf : std::get<FitLeaves>(ask).leaves) {
            // A leaf that is no longer in the header is passed over, and one asked for twice is
            // taken once.
            const bool current = std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
            if (current && std::find(chosen.begin(), chosen.end(), leaf) == chosen.end()) chosen.push_back(leaf);
        }
    }
    const auto position_of = [&](HeaderNodeId leaf) {
        return static_cast<std::size_t>(std::find(leaves.begin(), leaves.end(), leaf) - leaves.begin());
    };
    // Header order, whatever order the asks came in.
    std::sort(chosen.begin(), chosen.end(),
              [&](HeaderNodeId a, HeaderNodeId b) { return position_of(a) < position_of(b); });

    std::vector<std::vector<HeaderNodeId>> groups;
    for (const HeaderNodeId leaf : chosen) {
        if (!header_.node(leaf).column.is_pivot()) {
            groups.push_back({leaf});
            continue;
        }
        // Asking for one pivot leaf brings in every leaf of the same measure, because
        // store_column_width keeps one width for them all. Two such leaves yield equal groups, and
        // the second is dropped.
        std::vector<HeaderNodeId> group = same_measure_leaves(leaves, header_, header_.node(leaf).key);
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(std::move(group));
    }

    const float row_height = settings.row_height;
    const std::uint64_t first_row =
        row_height > 0.0f ? static_cast<std::uint64_t>(std::max(std::floor(vertical.offset / row_height), 0.0f)) : 0;
    // The extra 1 covers a row cut at the top. With rows of 30, an offset of 25 and a view of 60,
    // rows 0 to 2 show, while the rounded quotient alone is 2.
    const std::size_t count =
        (row_height > 0.0f ? static_cast<std::size_t>(std::max(std::ceil(vertical.view / row_height), 0.0f)) : 0) +
        settings.fit_extra_rows + 1;
    std::vector<RowAt> sample;
    // Without rows, or when scrolled past the last visible one, the sample stays empty and the
    // request carries header labels only.
    if (rows() && row_index() && first_row < row_index()->visible()) {
        row_index()->window(*rows(), first_row, count, sample);
    }

    const std::vector<LeafSpan> spans = leaf_spans();
    const auto buttons = level_buttons(spans);
    FitRequest request;
    request.rows_generation = rows_generation_;
    for (const std::vector<HeaderNodeId>& group : groups) {
        // A group goes under the path key of its first leaf, and the entries of all its leaves are
        // gathered in that one column.
        FitColumn column{header_.path_key(group.front()), {}, kMinColumnWidth};
        for (const HeaderNodeId leaf : group) {
            const std::size_t position = position_of(leaf);
            // position_of gives the number of leaves for one it does not find, which would index
            // past the spans.
            if (position >= spans.size()) broken_rule("a header leaf");
            column.entries.push_back(header_fit_entry(leaf, position, spans[position], buttons));
            for (std::size_t place = 0; place < sample.size(); ++place) {
                const RowAt row = sample[place];
                const bool has_children = !rows()->children(row.node).empty();
                const CellAt at{row.node,
                                first_row + place,
                                row.depth,
                                has_children,
                                !has_children || !row_index()->is_collapsed(row.node),
                                view_->emphasised && view_->emphasised(row.node),
                                false};
                const CellContent content = cell_content(kSamplePalette, at, leaf, position);
                // No renderer for one row ends the sampling of this leaf; the entries gathered so
                // far stay.
                if (!content.renderer) break;
                // The scratch list is shared with the table's painting, so it is cleared before
                // each cell and again after it.
                PaintOps& scratch = paint_.scratch;
                scratch.clear();
                content.renderer->paint(content.paint, Rect{0.0f, 0.0f, kSampleBoxWidth, row_height}, scratch);
                for (const PaintOp& op : scratch.ops()) {
                    const std::optional<SampledText> text = sampled_text(op, settings);
                    if (!text || text->text->empty()) continue;
                    // What the renderer leaves free on both sides of the text is kept as padding.
                    // A box at 8 that is 4080 wide leaves 8 on each side, so 16. A box reaching
                    // past the sampling box counts as 0 on that side.
                    const float padding = std::max(kSampleBoxWidth - (text->box.x + text->box.width), 0.0f) +
                                          std::max(text->box.x, 0.0f);
                    column.entries.push_back({*text->text, text->weight.value_or(400),
                                              text->metrics ? text->metrics->first : settings.text_size,
                                              text->metrics ? text->metrics->second : settings.line_height, padding});
                }
                scratch.clear();
            }
        }
        // Sorting comes first because unique drops only neighbouring equals. Cells that repeat a
        // text in the same style and padding then leave one entry.
        std::sort(column.entries.begin(), column.entries.end());
        column.entries.erase(std::unique(column.entries.begin(), column.entries.end()), column.entries.end());
        request.columns.push_back(std::move(column));
    }
    // Each request gets the next number, and fit_ticket_ holds that of the latest one.
    request.ticket = ++fit_ticket_;
    ui_shell::perf_mark_count("fit.requested", 1);
    return request;
}

}  // namespace velmar::table
