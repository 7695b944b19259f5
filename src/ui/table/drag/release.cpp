// The pointer-up handler and the group operations it performs: a row's toggle, one level of
// the tree opened or closed, a header click; drags end here.
#include <algorithm>
#include <chrono>
#include <limits>
#include <cstdio>

#include <fmt/format.h>

#include "base/log_line.hpp"
#include "ui/table/perf_records.hpp"
#include "shell/ui_shell/perf.hpp"
#include "ui/table/table.hpp"
#include "ui/table/trace.hpp"

namespace velmar::table {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::optional<TableEvent> Table::release() {
    if (table_trace_on()) {
        const std::string toggle = pending_toggle_ ? fmt::format("Some(\"{}\")", *pending_toggle_) : "None";
        const std::string drag = drag_row_ ? fmt::format("Some({})", row_drag_active_) : "None";
        log::line("table", fmt::format("[table-trace] release pending_toggle={} drag={}", toggle, drag));
    }
    vertical_thumb_.dragging = 0;
    horizontal_thumb_.dragging = 0;
    cell_drag_select_ = false;
    if (drag_row_) {
        if (row_drag_active_) {
            // The row was carried: the drop is what the press led to, not the toggle.
            pending_toggle_.reset();
            header_click_.armed = false;
            level_button_.reset();
            return finish_row_drag(false);
        }
        drag_row_.reset();
    }
    if (reorder_ || resize_) {
        const bool moved = resize_ || (reorder_ && reorder_->moved);
        auto event = finish_header_drag(false);
        if (moved) header_click_.armed = false;
        if (event) return event;
    }
    if (auto path = std::exchange(pending_toggle_, std::nullopt)) {
        const bool expanded = apply_toggle(*path);
        return RowToggled{std::move(*path), expanded};
    }
    if (const auto button = std::exchange(level_button_, std::nullopt)) {
        if (may_defer()) {
            defer([&] { button->button == 1 ? expand_level() : collapse_level(); });
            return std::nullopt;
        }
        toggle_level(button->button == 1);
        return std::nullopt;
    }
    if (std::exchange(header_click_.armed, false) && header_click_.node < header_.size()) {
        return HeaderClicked{header_.path_key(header_click_.node)};
    }
    return std::nullopt;
}

bool Table::may_defer() const {
    const bool shared = rows() && !(owned_rows_ && owned_rows_.get() == rows());
    return settings.defer_toggles && source_key_ && shared && !drag_row_ && !outside_gap_;
}

// The change goes into the table state only; the rows on screen stay as they are until the
// host's re-projection lands, and the carets of the groups toggled meanwhile show their new state.
void Table::defer(const std::function<void()>& change) {
    if (!deferred_) {
        // The projection the log counts from must be the one on screen; the plan of it also
        // empties the toggle log, so that from here it holds exactly the deferred toggles.
        (void)window_plan();
        if (!source_key_) broken_rule("deferral_open checked");
        deferred_ = Deferred{{}, state_.collapse_revision(), state_.collapse_revision(), *source_key_, false};
    }
    catch_up_change_log();
    change();
    if (!deferred_) broken_rule("created above");
    const std::size_t before = deferred_->toggles.size();
    catch_up_change_log();
    for (std::size_t entry = before; entry < deferred_->toggles.size(); ++entry) {
        const ToggleEntry& toggle = deferred_->toggles[entry];
        if (const auto node = rows()->group_by_path(toggle.path)) deferred_states_[*node] = !toggle.collapsed;
    }
    ui_shell::perf_mark_count("toggle.deferred", 1);
}

bool Table::apply_toggle(std::string_view path) {
    const bool was_expanded = state_.is_expanded(path);
    // An opening always waits for the rebuild; a closing only once a deferral is under way,
    // since hiding rows needs nothing the rebuild makes.
    if (may_defer() && !(was_expanded && !deferred_)) {
        defer([&] { (void)state_.toggle(path); });
        return !was_expanded;
    }
    const bool timing = ui_shell::perf_recording();
    const auto start = Clock::now();
    bool expanded = false;
    Clock::duration changing{};
    relayout_animated([&] {
        const auto at = Clock::now();
        expanded = state_.toggle(path);
        changing = Clock::now() - at;
    });
    if (timing) perf_set_last_toggle({expanded ? "expand" : "collapse", changing, Clock::now() - start});
    return expanded;
}

std::vector<NodeId> Table::level_groups(bool expand) const {
    std::vector<NodeId> groups;
    const TreeArena* tree = rows();
    if (!tree) return groups;
    // Opening takes the shallowest level that has a closed group; closing the deepest open one.
    std::optional<std::uint16_t> level;
    for (NodeId node = 1; node < tree->node_count(); ++node) {
        if (!tree->is_group(node) || state_.is_expanded(tree->path_of(node)) != !expand) continue;
        const std::uint16_t depth = tree->depth(node);
        if (!level || (expand ? depth < *level : depth > *level)) level = depth;
    }
    if (!level) return groups;
    for (NodeId node = 1; node < tree->node_count(); ++node) {
        if (tree->is_group(node) && tree->depth(node) == *level) groups.push_back(node);
    }
    return groups;
}

void Table::expand_level() {
    for (const NodeId node : level_groups(true)) state_.set_expanded(rows()->path_of(node), true);
}

void Table::collapse_level() {
    for (const NodeId node : level_groups(false)) state_.set_expanded(rows()->path_of(node), false);
}

void Table::toggle_level(bool expand) {
    const bool timing = ui_shell::perf_recording();
    const auto start = Clock::now();
    Clock::duration changing{};
    relayout_animated([&] {
        const auto at = Clock::now();
        expand ? expand_level() : collapse_level();
        changing = Clock::now() - at;
    });
    if (timing) perf_set_last_toggle({expand ? "expand_level" : "collapse_level", changing, Clock::now() - start});
}

std::optional<std::uint64_t> Table::reveal_path(std::string_view path) {
    for (std::size_t cut = path.find(kPathSeparator); cut != std::string_view::npos;
         cut = path.find(kPathSeparator, cut + 1)) {
        if (cut > 0) state_.set_expanded(path.substr(0, cut), true);
    }
    layout();
    if (!rows() || !row_index()) return std::nullopt;
    const auto node = rows()->row_by_path(path);
    if (!node) return std::nullopt;
    const auto row = row_index()->row_of(*rows(), *node);
    if (!row) return std::nullopt;
    const float top = static_cast<float>(*row) * settings.row_height;
    vertical.reveal(top, top + settings.row_height);
    return row;
}

}  // namespace velmar::table
