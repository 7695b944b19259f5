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
constexpr std::uint16_t kTreeColumnKind = 1;

class DefaultFitTexts final : public FitCellTexts {
public:
    void texts(const FitCell& cell, float width, float, std::vector<FitText>& out) const override {
        default_fit_texts(cell, width, out);
    }
};

}  // namespace

void Table::set_fit_texts(std::uint16_t cell_kind, std::shared_ptr<const FitCellTexts> texts) {
    fit_texts_[cell_kind] = std::move(texts);
}

FitEntry Table::header_fit_entry(HeaderNodeId leaf, std::size_t position, const LeafSpan& span,
                                 const std::optional<std::pair<RectF, RectF>>& buttons) const {
    float left = kHeaderPadding;
    float right = kHeaderPadding;
    if (position == 0) {
        if (settings.tree_header_inset) left = *settings.tree_header_inset;
        if (buttons) right = std::max(kHeaderPadding, span.x + span.width - buttons->first.x + 4.0f);
    }
    if (sort_column_ && *sort_column_ == header_.path_key(leaf)) right += kSortCaretRoom;
    return FitEntry{header_.node(leaf).key, settings.header_weight, settings.text_size, settings.line_height,
                    left + right};
}

std::optional<FitRequest> Table::take_fit_request() {
    layout();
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
            const bool current = std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
            if (current && std::find(chosen.begin(), chosen.end(), leaf) == chosen.end()) chosen.push_back(leaf);
        }
    }
    const auto position_of = [&](HeaderNodeId leaf) {
        return static_cast<std::size_t>(std::find(leaves.begin(), leaves.end(), leaf) - leaves.begin());
    };
    std::sort(chosen.begin(), chosen.end(),
              [&](HeaderNodeId a, HeaderNodeId b) { return position_of(a) < position_of(b); });

    std::vector<std::vector<HeaderNodeId>> groups;
    for (const HeaderNodeId leaf : chosen) {
        if (!header_.node(leaf).column.is_pivot()) {
            groups.push_back({leaf});
            continue;
        }
        std::vector<HeaderNodeId> group = same_measure_leaves(leaves, header_, header_.node(leaf).key);
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(std::move(group));
    }

    const float row_height = settings.row_height;
    const std::uint64_t first_row =
        row_height > 0.0f ? static_cast<std::uint64_t>(std::max(std::floor(vertical.offset / row_height), 0.0f)) : 0;
    const std::size_t count =
        (row_height > 0.0f ? static_cast<std::size_t>(std::max(std::ceil(vertical.view / row_height), 0.0f)) : 0) +
        settings.fit_sample_rows + 1;
    std::vector<RowAt> sample;
    if (rows() && row_index() && first_row < row_index()->visible()) {
        row_index()->window(*rows(), first_row, count, sample);
    }

    const std::vector<LeafSpan> spans = leaf_spans();
    const auto buttons = level_buttons(spans);
    const DefaultFitTexts default_texts;
    std::vector<FitText> texts;
    FitRequest request;
    request.rows_generation = rows_generation_;
    for (const std::vector<HeaderNodeId>& group : groups) {
        FitColumn column{header_.path_key(group.front()), {}, kMinColumnWidth};
        for (const HeaderNodeId leaf : group) {
            const std::size_t position = position_of(leaf);
            if (position >= spans.size()) broken_rule("a header leaf");
            column.entries.push_back(header_fit_entry(leaf, position, spans[position], buttons));
            const ColumnRef ref = header_.node(leaf).column;
            std::uint16_t kind = 0;
            if (header_.is_tree_column(leaf)) {
                kind = kTreeColumnKind;
            } else if (ref.kind == ColumnRef::Kind::kColumn && ref.index < view_->columns.columns.size()) {
                kind = view_->columns.columns[ref.index].cell_kind;
            } else if (ref.is_pivot() && ref.measure < view_->columns.measures.size()) {
                kind = view_->columns.measures[ref.measure].cell_kind;
            }
            const auto registered = fit_texts_.find(kind);
            const FitCellTexts& renderer =
                registered != fit_texts_.end() && registered->second ? *registered->second : default_texts;
            for (std::size_t place = 0; place < sample.size(); ++place) {
                texts.clear();
                const FitCell cell{*rows(), sample[place], first_row + place, position, ref};
                renderer.texts(cell, kSampleBoxWidth, row_height, texts);
                for (FitText& text : texts) {
                    if (text.text.empty()) continue;
                    std::uint16_t weight = 400;
                    if (text.styled && text.strong) {
                        weight = settings.strong_weight;
                    } else if (text.styled && text.second) {
                        weight = settings.second_weight;
                    }
                    const float padding = std::max(kSampleBoxWidth - text.right, 0.0f) + std::max(text.left, 0.0f);
                    column.entries.push_back({std::move(text.text), weight, text.size.value_or(settings.text_size),
                                              text.line_height.value_or(settings.line_height), padding});
                }
            }
        }
        std::sort(column.entries.begin(), column.entries.end());
        column.entries.erase(std::unique(column.entries.begin(), column.entries.end()), column.entries.end());
        request.columns.push_back(std::move(column));
    }
    request.ticket = ++fit_ticket_;
    ui_shell::perf_mark_count("fit.requested", 1);
    return request;
}

}  // namespace velmar::table
