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

// Whether `group` is a strict ancestor of `node`.
bool is_inside(const TreeArena& tree, NodeId node, NodeId group) {
    for (NodeId at = node; at != kRootNode;) {
        at = tree.parent(at);
        if (at == group) return true;
    }
    return false;
}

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
    return settings.defer_toggles && source_key_ && shared && !drag_row_;
}

// The change goes into the table state only; the rows on screen stay as they are until the
// host's re-projection lands, and the carets of the groups toggled meanwhile show their new state.
void Table::defer(const std::function<void()>& change) {
    if (!deferred_) {
        // The projection the log counts from must be the one on screen.
        layout();
        deferred_ = Deferred{{}, state_.collapse_revision(), state_.collapse_revision(), *source_key_, false};
    }
    catch_up_change_log();
    change();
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
    layout();
    const float old_scroll = vertical.offset;
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    const std::optional<NodeId> group = tree ? tree->group_by_path(path) : std::nullopt;
    const bool shown = group && index && index->row_of(*tree, *group) && settings.row_height > 0.0f;
    const bool animated = shown && settings.expand_animation != ExpandAnimation::kOff;
    const std::uint64_t rows_before = group ? visible_descendants(*group) : 0;
    // The rows in view that a collapse hides leave as ghosts.
    std::vector<Ghost> leaving;
    if (shown && state_.is_expanded(path) && rows_before > 0) leaving = leaving_rows(*group, rows_before);
    const bool no_other_sweeps = sweeps_.empty();
    const bool expanded = state_.toggle(path);
    const auto changed = Clock::now();
    layout();
    if (animated) {
        start_sweep(*group, expanded, rows_before, std::move(leaving), no_other_sweeps, old_scroll);
    } else if (shown) {
        glide_toggle(*group, expanded, rows_before, std::move(leaving));
    }
    carry_scroll(vertical.offset - old_scroll);
    if (timing) perf_set_last_toggle({expanded ? "expand" : "collapse", changed - start, Clock::now() - start});
    return expanded;
}

void Table::glide_toggle(NodeId group, bool expanded, std::uint64_t rows_before, std::vector<Ghost> leaving) {
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    const auto row = tree && index ? index->row_of(*tree, group) : std::nullopt;
    const float h = settings.row_height;
    if (!row || !(h > 0.0f)) return;
    const std::uint64_t first = *row + 1;
    constexpr std::uint64_t kNoGap = std::numeric_limits<std::uint64_t>::max();
    // A slide longer than three views would only crawl through rows nobody sees.
    const float reach = 3.0f * std::max(vertical.view, h);
    if (expanded) {
        const std::uint64_t opened = visible_descendants(group);
        // The rows after the subtree were drawn right under the parent: they glide down to their place.
        shift_row_offsets(first + opened, index->visible(), -std::min(static_cast<float>(opened) * h, reach), kNoGap);
        // The rows that appear come out from under their parent and fade in.
        const RowWindow window = visible_window(vertical.offset, vertical.view, h);
        const std::uint64_t from = std::max(first, window.first);
        const std::uint64_t to = std::min(first + opened, window.first + window.count);
        std::vector<RowAt> appearing;
        if (from < to) index->window(*tree, from, static_cast<std::size_t>(to - from), appearing);
        for (std::size_t place = 0; place < appearing.size(); ++place) {
            const float below_parent = static_cast<float>(from + place - *row) * h;
            row_offsets_[appearing[place].node] -= std::min(below_parent, reach);
            row_fades_[appearing[place].node] = 0.0f;
        }
        return;
    }
    // The rows after the parent close up from where they were; the hidden ones fade out in place.
    shift_row_offsets(first, index->visible(), std::min(static_cast<float>(rows_before) * h, reach), kNoGap);
    for (Ghost& ghost : leaving) ghost.anchored = false;
    ghosts_.insert(ghosts_.end(), leaving.begin(), leaving.end());
}

std::vector<Ghost> Table::leaving_rows(NodeId group, std::uint64_t rows_before) const {
    std::vector<Ghost> leaving;
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    const auto parent = tree && index ? index->row_of(*tree, group) : std::nullopt;
    if (!parent) return leaving;
    const std::uint64_t first = *parent + 1;
    const RowWindow window = visible_window(vertical.offset, vertical.view, settings.row_height);
    const std::uint64_t from = std::max(first, window.first);
    const std::uint64_t to = std::min(first + rows_before, window.first + window.count);
    if (from >= to) return leaving;
    const std::vector<SweepGeometry> geometries = sweep_geometries();
    std::vector<RowAt> vanishing;
    index->window(*tree, from, static_cast<std::size_t>(to - from), vanishing);
    for (std::size_t place = 0; place < vanishing.size(); ++place) {
        const std::uint64_t row = from + place;
        // From where the row is drawn: its place, the bands above it and its own slide.
        const auto slide = row_offsets_.find(vanishing[place].node);
        const float y = static_cast<float>(row) * settings.row_height + sweep_shift_at(geometries, row) +
                        (slide == row_offsets_.end() ? 0.0f : slide->second);
        leaving.push_back({group, vanishing[place].node, y, 1.0f, vanishing[place].depth});
    }
    // The ghosts of a group inside this one that is still closing go on sliding with this band,
    // from where they are drawn now: their own band ends as its parent is hidden.
    const float h = settings.row_height;
    const float top = vertical.offset - vertical.view - h, bottom = vertical.offset + 2.0f * vertical.view;
    for (const Ghost& ghost : ghosts_) {
        if (!ghost.anchored || ghost.parent == group || !is_inside(*tree, ghost.parent, group)) continue;
        const auto geometry = std::find_if(geometries.begin(), geometries.end(),
                                           [&](const SweepGeometry& g) { return g.node == ghost.parent && g.closing; });
        if (geometry == geometries.end()) continue;
        const float parent_shift = geometry->first_row > 0 ? sweep_shift_at(geometries, geometry->first_row - 1) : 0.0f;
        const float y = ghost.base + ghost.offset + geometry->trail + parent_shift;
        // What its own parent already covers stays covered under the wider band.
        const auto slide = row_offsets_.find(ghost.parent);
        const float clip = static_cast<float>(geometry->first_row) * h + parent_shift +
                           (slide == row_offsets_.end() ? 0.0f : slide->second);
        const float cut = std::clamp(clip - y, 0.0f, h);
        if (y < top || y > bottom || cut > h - 0.5f) continue;
        Ghost moved{group, ghost.node, y, ghost.opacity, ghost.depth};
        moved.cut = cut;
        leaving.push_back(moved);
    }
    return leaving;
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
    layout();
    const float old_scroll = vertical.offset;
    const std::vector<NodeId> groups = level_groups(expand);
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    const bool animated = tree && index && settings.row_height > 0.0f;
    const bool sweeping = settings.expand_animation != ExpandAnimation::kOff;
    // The groups on screen, top to bottom, with what each shows now: a band's ghosts are placed
    // under the bands above it, so those must be running first.
    struct Band {
        std::uint64_t row = 0;
        NodeId group = kRootNode;
        std::uint64_t rows_before = 0;
        std::vector<Ghost> leaving;
    };
    std::vector<Band> bands;
    if (animated) {
        for (const NodeId group : groups) {
            const auto row = index->row_of(*tree, group);
            if (!row) continue;
            const std::uint64_t before = visible_descendants(group);
            bands.push_back({*row, group, before, expand || before == 0 ? std::vector<Ghost>{} : leaving_rows(group, before)});
        }
        std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.row < b.row; });
    }
    const bool no_other_sweeps = sweeps_.empty();
    for (const NodeId node : groups) state_.set_expanded(tree->path_of(node), expand);
    const auto changed = Clock::now();
    layout();
    for (Band& band : bands) {
        if (sweeping) {
            start_sweep(band.group, expand, band.rows_before, std::move(band.leaving), no_other_sweeps, old_scroll);
        } else {
            glide_toggle(band.group, expand, band.rows_before, std::move(band.leaving));
        }
    }
    carry_scroll(vertical.offset - old_scroll);
    if (timing) perf_set_last_toggle({expand ? "expand_level" : "collapse_level", changed - start, Clock::now() - start});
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
