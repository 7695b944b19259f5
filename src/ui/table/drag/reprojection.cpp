// Adopting a build's shared rows and the off-thread re-projection of toggles made on them.
#include "ui/table/reprojection.hpp"

#include <algorithm>

#include "ui/table/table.hpp"

namespace velmar::table {

ReprojectionResult reproject(const ReprojectionRequest& request) {
    static const PathSet kNoneCollapsed;
    const PathSet& collapsed = request.collapsed ? *request.collapsed : kNoneCollapsed;
    RowIndex index = request.rows ? RowIndex::build(*request.rows, collapsed, std::nullopt) : RowIndex{};
    return ReprojectionResult{std::move(index), request.revision, request.source_key};
}

std::shared_ptr<const TreeArena> Table::adopt_tree_rows(TableView view, std::uint64_t source_key,
                                                        std::optional<ReprojectionResult> offered) {
    if (!source_key_ || *source_key_ != source_key || !view_ || !view.rows) {
        // Another row set: the build's projection stands in for a layout on this thread when it
        // was made for these rows at the collapse revision in force and nothing pends or moves.
        const bool fits = offered && offered->source_key == source_key &&
                          offered->revision == state_.collapse_revision() && !deferred_ && !drag_row_ &&
                          !row_drag_.lifted && !row_drag_.external_gap;
        std::shared_ptr<const TreeArena> replaced = view_ ? view_->rows : nullptr;
        drop_reprojection();
        source_key_.reset();
        install_view(std::move(view), fits ? std::optional<RowIndex>(std::move(offered->index)) : std::nullopt);
        source_key_ = source_key;
        return replaced;
    }
    // The same tree again (new values under the same nodes): node ids still name the same rows,
    // so the projection shown, a re-projection in flight, slides and fades all carry over. A
    // projection behind an expansion change that nothing re-projects, or made around a lifted
    // row, is stale and made anew by the next layout.
    std::shared_ptr<const TreeArena> replaced = view_->rows;
    RowIndexSlot kept = std::move(rows_slot_);
    const bool stale = !kept.index || (kept.collapse_revision != state_.collapse_revision() && !deferred_) ||
                       (drag_row_ && row_drag_active_);
    rows_generation_.reset();
    header_ = view.columns.pivot_paths.empty() ? build_flat_header(view.columns) : pivot_column_tree(view.columns);
    view_ = std::move(view);
    rows_slot_ = RowIndexSlot{};
    column_offsets_.clear();
    reorder_.reset();
    header_click_.armed = false;
    apply_column_order();
    if (!stale) {
        rows_slot_ = std::move(kept);
        rows_slot_.current = true;
    }
    layout();
    return replaced;
}

std::shared_ptr<const TreeArena> Table::adopt_pivot_rows(TableView view, std::uint64_t source_key) {
    std::shared_ptr<const TreeArena> replaced = view_ ? view_->rows : nullptr;
    // The adoption lays the new rows out under the current collapsed set on this thread.
    drop_reprojection();
    source_key_.reset();
    set_view(std::move(view));
    source_key_ = source_key;
    return replaced;
}

// Appends the changes recorded since the log was last taken, when they account for every
// collapse-revision step since the projection shown; otherwise the log no longer describes
// them and is emptied (the sweeps after acceptance then have nothing to follow).
void Table::catch_up_change_log() {
    Deferred& pending = *deferred_;
    const std::uint64_t now = state_.collapse_revision();
    if (now == pending.revision) return;
    std::optional<std::vector<ToggleEntry>> taken = state_.take_armed_list();
    if (taken && pending.toggles.size() + taken->size() == now - pending.projection_revision) {
        pending.toggles.insert(pending.toggles.end(), std::make_move_iterator(taken->begin()),
                               std::make_move_iterator(taken->end()));
    } else {
        pending.toggles.clear();
    }
    pending.revision = now;
    pending.handed_out = false;
}

std::optional<RowChanges> Table::take_row_changes() {
    if (!deferred_) return std::nullopt;
    catch_up_change_log();
    if (deferred_->handed_out) return std::nullopt;
    deferred_->handed_out = true;
    return RowChanges{deferred_->revision, deferred_->token};
}

std::optional<ReprojectionRequest> Table::take_reprojection_request() {
    const std::optional<RowChanges> changes = take_row_changes();
    if (!changes || !view_ || !view_->rows) return std::nullopt;
    return ReprojectionRequest{view_->rows, state_.collapsed(), changes->revision, changes->source_key};
}

bool Table::apply_reprojection(RowIndex projection, std::uint64_t revision, std::uint64_t source_key) {
    if (!deferred_) return false;
    if (!source_key_ || *source_key_ != source_key || deferred_->token != source_key || drag_row_ ||
        row_drag_.external_gap) {
        drop_reprojection();
        return false;
    }
    // An answer for an older revision: the one for the current revision may still come.
    if (revision != state_.collapse_revision()) return false;

    catch_up_change_log();
    // The frozen rows, as they are drawn now, are what the new projection's rows move from: the
    // deferral kept the motions running while the rebuild ran, so a plan from its start would
    // send rows that glided or scrolled since back to where they were then.
    const WindowPlan before = window_plan();
    std::vector<ToggleEntry> log = std::move(deferred_->toggles);
    deferred_.reset();
    deferred_states_.clear();
    std::optional<RowIndex> frozen = std::move(rows_slot_.index);
    rows_slot_.index = std::move(projection);
    rows_slot_.collapse_revision = revision;
    rows_slot_.current = true;
    layout();
    // The log covers every toggle since the frozen rows; the reseed takes each group's net change.
    reseed(before, false, frozen, std::optional<std::vector<ToggleEntry>>{std::move(log)});
    return true;
}

std::optional<RowChanges> Table::awaited_reprojection() const {
    if (!deferred_ || !deferred_->handed_out) return std::nullopt;
    return RowChanges{deferred_->revision, deferred_->token};
}

void Table::drop_reprojection() {
    if (!deferred_) return;
    deferred_.reset();
    deferred_states_.clear();
    rows_slot_.current = false;
}

void Table::collapse_all() {
    const TreeArena* tree = rows();
    if (!tree) return;
    // The groups are the rows a path can collapse; an already collapsed one records nothing.
    for (NodeId node = 1; node < tree->node_count(); ++node)
        if (tree->is_group(node)) state_.set_expanded(tree->path_of(node), false);
}

void Table::clear_text_cache() {
    paint_.labels.clear();
    paint_.header_labels.clear();
}

}  // namespace velmar::table
