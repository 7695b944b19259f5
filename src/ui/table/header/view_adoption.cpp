// The table's layout pass and the adoption of a new view, which keeps rows near the viewport,
// their animations and the selection anchor in place by row path across the rebuild.
#include <cmath>
#include <limits>

#include "shell/ui_shell/perf.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

// A complete rebuild of the visible rows past this is reported as a slow resolve.
constexpr std::chrono::milliseconds kSlowRebuild{16};

}  // namespace

// The header as the rows' layout sees it: spans are computed on demand, so only its height.
class Table::HeaderBand final : public HeaderLayout {
public:
    explicit HeaderBand(const Table& table) : table_(table) {}
    void layout_columns(const TableState&) override {}
    float height() const override { return table_.header_height(); }

private:
    const Table& table_;
};

void Table::layout() {
    const bool timing = ui_shell::perf_recording();
    const auto start = timing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    HeaderBand band(*this);
    // Deferred toggles freeze the rows: the index stays as it is until the deferral ends.
    if (deferred_ && rows_slot_.index) rows_slot_.collapse_revision = state_.collapse_revision();
    const BodyLayout body =
        layout_rows(band, rows_slot_, rows(), state_, row_drag_, rect.height, settings.row_height);
    if (timing && body.upkeep == IndexUpkeep::kRebuilt) {
        const auto took = std::chrono::steady_clock::now() - start;
        if (std::chrono::duration_cast<std::chrono::milliseconds>(took) > kSlowRebuild) {
            ui_shell::perf_put_resolve_record({std::chrono::duration_cast<std::chrono::nanoseconds>(took),
                                               rows() ? rows()->size(kRootNode) - 1 : 0, state_.collapsed()->size(),
                                               row_index() ? row_index()->visible() : 0});
        }
    }
    vertical.view = body.view_length;
    vertical.content = body.content_length;
    vertical.clamp();

    if (!settings.horizontal_scroll) {
        horizontal.offset = 0.0f;
        return;
    }
    // Laid out every frame a table scrolls sideways: the leaves and widths go into lists the table
    // keeps, so a frame allocates nothing.
    layout_leaves_.clear();
    header_.collect_leaves(kHeaderRoot, layout_leaves_);
    layout_widths_.clear();
    for (const HeaderNodeId leaf : layout_leaves_) {
        header_.path_key_into(leaf, layout_key_);
        layout_widths_.push_back(stored_or_declared(leaf, layout_key_).value_or(kDefaultColumnWidth));
    }
    const std::vector<HeaderNodeId>& leaves = layout_leaves_;
    const std::vector<float>& widths = layout_widths_;
    const std::size_t pinned = pinned_count(leaves);
    float total = 0.0f;
    float pinned_width = 0.0f;
    for (std::size_t position = 0; position < widths.size(); ++position) {
        const float width = std::max(widths[position], kMinColumnWidth);
        total += width;
        if (position < pinned) pinned_width += width;
    }
    horizontal.view = std::max(available_width() - pinned_width, 0.0f);
    horizontal.content = std::max(total - pinned_width, 0.0f);
    horizontal.clamp();
}

void Table::settle_rows() {
    // The row index keeps its ranked order itself, so the fresh layout is all that is left.
    drop_reprojection();
    layout();
}

void Table::scroll_by(float delta) {
    layout();
    vertical.scroll_by(delta);
    // A carried row keeps its place under the pointer: the gap follows the rows scrolled past it.
    update_drop_slot();
}

void Table::install_view(TableView view, std::optional<RowIndex> projection) {
    rows_generation_.reset();
    layout();

    struct Remembered {
        std::string path;
        float y = 0.0f;
        float offset = 0.0f;
    };
    std::vector<Remembered> places;
    std::vector<std::pair<std::string, float>> fades;
    std::optional<std::pair<std::string, float>> anchor;
    std::optional<std::string> landed;  // the row a drop just put down, followed while it slides
    std::optional<std::string> gliding;  // a placed row still gliding sideways
    std::vector<std::pair<std::string, float>> opacities;
    const float row_height = settings.row_height;
    const float offset = vertical.offset;
    const float length = vertical.view;
    const TreeArena* old_rows = rows();
    const RowIndex* old_index = row_index();
    // Rows at and below the gap the table shows (a carried row's, which moves with the drop
    // place) stand one row lower.
    const auto y_of = [&](const RowIndex& index, const TreeArena& tree, NodeId node) {
        const auto row = index.row_of(tree, node);
        if (!row) return std::numeric_limits<float>::quiet_NaN();
        const std::optional<std::uint64_t> gap = drop_gap();
        const bool below_gap = gap && *row >= *gap;
        return static_cast<float>(*row + (below_gap ? 1 : 0)) * row_height;
    };
    if (old_rows && old_index && row_height > 0.0f) {
        const double first = std::max(std::floor((offset - length) / row_height) - 1.0, 0.0);
        const double count = std::max(std::ceil((offset + 2.0f * length) / row_height) + 1.0 - first, 0.0);
        const std::optional<std::uint64_t> gap = drop_gap();
        std::vector<RowAt> window;
        if (count > 0.0) old_index->window(*old_rows, static_cast<std::uint64_t>(first), static_cast<std::size_t>(count), window);
        for (std::size_t place = 0; place < window.size(); ++place) {
            const NodeId node = window[place].node;
            if (row_offsets_.contains(node)) continue;
            const double row = first + static_cast<double>(place);
            const bool below_gap = gap && row >= static_cast<double>(*gap);
            const float y = static_cast<float>(row + (below_gap ? 1.0 : 0.0)) * row_height;
            if (y >= offset - length - row_height && y <= offset + 2.0f * length) {
                places.push_back({old_rows->path_of(node), y, 0.0f});
            }
        }
        for (const auto& [node, slide] : row_offsets_) {
            places.push_back({old_rows->path_of(node), y_of(*old_index, *old_rows, node), slide});
        }
        for (const auto& [node, fade] : row_fades_) fades.emplace_back(old_rows->path_of(node), fade);
        if (selection_anchor_) anchor.emplace(old_rows->path_of(selection_anchor_->node), selection_anchor_->offset);
        if (followed_row_) landed = old_rows->path_of(*followed_row_);
        if (pending_node_) gliding = old_rows->path_of(*pending_node_);
        for (const auto& [node, factor] : row_opacity_) opacities.emplace_back(old_rows->path_of(node), factor);
    }
    followed_row_.reset();
    pending_node_.reset();
    row_opacity_.clear();

    // A view with pivot paths gets its measures under them; without, this is the flat header.
    header_ = view.columns.pivot_paths.empty() ? build_flat_header(view.columns) : pivot_column_tree(view.columns);
    view_ = std::move(view);
    reset_view_caches();
    if (projection && rows()) {
        // Made for these rows under the collapsed set as it stands: the layout keeps it, and the
        // changes it already reflects are not replayed.
        rows_slot_ = RowIndexSlot{std::move(projection), true, state_.collapse_revision()};
        state_.take_armed_list();
    }
    layout();

    const TreeArena* new_rows = rows();
    const RowIndex* new_index = row_index();
    if (!new_rows || !new_index) return;
    for (const Remembered& place : places) {
        const auto node = new_rows->row_by_path(place.path);
        if (!node) continue;
        const float now = y_of(*new_index, *new_rows, *node);
        const float moved = std::isfinite(place.y) && std::isfinite(now) ? place.y - now : 0.0f;
        const float slide = place.offset + moved;
        if (std::fabs(slide) > 0.1f) row_offsets_[*node] = slide;
    }
    for (const auto& [path, fade] : fades) {
        if (const auto node = new_rows->row_by_path(path)) row_fades_[*node] = fade;
    }
    if (anchor) {
        if (const auto node = new_rows->row_by_path(anchor->first)) selection_anchor_ = SelectionAnchor{*node, anchor->second};
    }
    if (landed) followed_row_ = new_rows->row_by_path(*landed);
    if (gliding) pending_node_ = new_rows->row_by_path(*gliding);
    if (!pending_node_) pending_x_ = 0.0f;
    for (const auto& [path, factor] : opacities) {
        if (const auto node = new_rows->row_by_path(path)) row_opacity_[*node] = factor;
    }
}

}  // namespace velmar::table
