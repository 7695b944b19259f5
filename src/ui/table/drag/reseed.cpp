// Every animated change to the rows runs the same way: a plan of where the rows near the viewport
// stand, the change, then the reseed, which compares the plan with the rows after the change.
// Rows that moved glide from where they were drawn, toggled groups open or close in bands, rows
// that went stay a moment as ghosts and rows that came fade in.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "shell/ui_shell/perf.hpp"
#include "ui/table/motion_laws.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

constexpr std::size_t kMaxPatchedCollapses = 32;

struct Toggled {
    NodeId node = kRootNode;
    std::uint64_t row = 0;
    float height = 0.0f;
};

// A closing band's clip: how far its ghosts start displaced and where the band's bottom stands.
struct Clip {
    float shift = 0.0f;
    float bottom = 0.0f;
};

// Extra shifts of the rows from a position on, summed for a row at or after it.
float extra_at(const std::vector<std::pair<std::uint64_t, float>>& extras, std::uint64_t row) {
    float sum = 0.0f;
    for (const auto& [from, shift] : extras) {
        if (from <= row) sum += shift;
    }
    return sum;
}

}  // namespace

void Table::prune_ghosts(std::vector<Ghost>& ghosts, const std::unordered_set<NodeId>& nodes) const {
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    std::erase_if(ghosts, [&](const Ghost& ghost) {
        return nodes.contains(ghost.node) || (tree && index && index->row_of(*tree, ghost.node));
    });
}

void Table::relayout_animated(const std::function<void()>& change) {
    WindowPlan before = window_plan();
    const std::uint64_t revision = state_.collapse_revision();
    std::optional<RowIndex> old_index = std::move(rows_slot_.index);
    rows_slot_.index.reset();
    change();
    std::optional<std::vector<ToggleEntry>> log = state_.take_armed_list();
    const TreeArena* tree = rows();
    // A few collapses patch a copy of the old index; anything else rebuilds it at the layout.
    const bool patch = log && !log->empty() && log->size() <= kMaxPatchedCollapses &&
                       log->size() == state_.collapse_revision() - revision &&
                       std::all_of(log->begin(), log->end(), [](const ToggleEntry& entry) { return entry.collapsed; }) &&
                       !drag_row_ && !outside_gap_ && old_index && !old_index->lifted() && tree;
    if (patch) {
        RowIndex patched = *old_index;
        for (const ToggleEntry& entry : *log) {
            if (const auto node = tree->group_by_path(entry.path)) patched.collapse(*tree, *node);
        }
        rows_slot_.index = std::move(patched);
        rows_slot_.collapse_revision = state_.collapse_revision();
        rows_slot_.current = true;
    } else {
        rows_slot_.current = false;
    }
    layout();
    reseed(before, false, old_index, log);
}

void Table::reseed(const WindowPlan& before, bool no_sweeps, const std::optional<RowIndex>& old_index,
                   const std::optional<std::vector<ToggleEntry>>& toggles) {
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    const float h = settings.row_height;
    const float s = vertical.offset, v = vertical.view;
    const float delta = s - before.scroll;
    const float reach = std::max(3.0f * v, 0.0f);
    const auto clamp_reach = [&](float value) { return std::clamp(value, -reach, reach); };
    const std::optional<std::uint64_t> gap = drop_gap();
    const auto slot = [&](std::uint64_t row) { return gap && row >= *gap ? row + 1 : row; };
    const auto slot_old = [&](std::uint64_t row) { return before.gap && row >= *before.gap ? row + 1 : row; };
    const auto position = [&](NodeId node) -> std::optional<std::uint64_t> {
        if (!tree || !index) return std::nullopt;
        return index->row_of(*tree, node);
    };

    // 1. The fades start again from what the rows that stay keep of them.
    std::unordered_map<NodeId, float> old_fades = std::move(row_fades_);
    row_fades_.clear();

    // 2. The groups whose state the change flipped, folded per path.
    std::vector<Toggled> opening, closing;
    if (toggles && tree && index) {
        TextMap<std::pair<bool, bool>> net;  // (expanded before the first toggle, after the last)
        std::vector<std::string> order;
        for (const ToggleEntry& entry : *toggles) {
            const auto [at, fresh] = net.try_emplace(entry.path, entry.collapsed, !entry.collapsed);
            if (fresh) {
                order.push_back(entry.path);
            } else {
                at->second.second = !entry.collapsed;
            }
        }
        for (const std::string& path : order) {
            const auto [was, is] = net.find(path)->second;
            if (was == is) continue;
            const auto node = tree->group_by_path(path);
            if (!node) continue;
            const auto row = position(*node);
            if (!row) continue;
            if (is) {
                const float height = h * static_cast<float>(index->visible_descendants(*tree, *node));
                if (height > 0.0f) opening.push_back({*node, *row, height});
            } else if (old_index) {
                const float height = h * static_cast<float>(old_index->visible_descendants(*tree, *node));
                if (height > 0.0f) closing.push_back({*node, *row, height});
            }
        }
        ui_shell::perf_mark_count("animate.toggled_parents", opening.size() + closing.size());
    }
    const auto in_list = [](const std::vector<Toggled>& list, NodeId node) {
        return std::any_of(list.begin(), list.end(), [&](const Toggled& toggled) { return toggled.node == node; });
    };

    // 3. The sweeps already running go on over the new rows, unless a toggle replaced them.
    const bool had_sweeps = !sweeps_.empty();
    struct Reached {
        SweepStyle style = SweepStyle::kTimed;
        float amount = 0.0f;
    };
    std::unordered_map<NodeId, Reached> superseded;  // what a replaced sweep had reached
    std::unordered_map<NodeId, float> band_moves;    // how far a closing band's top moved
    std::unordered_map<NodeId, float> dropped;       // closing parents now hidden, with their trail
    const auto edge_of = [&](NodeId node) -> const ProbeHit* {
        for (std::size_t at = 0; at < before.sweeps.size() && at < before.edges.size(); ++at) {
            if (before.sweeps[at].node == node) return &before.edges[at];
        }
        return nullptr;
    };
    // How far a settling band had revealed its rows, measured from its new top `band_top`: from
    // the row that stood at its edge, or the first row after it that is still shown.
    const auto revealed_since = [&](const Sweep& sweep, const ProbeHit* edge, float band_top, float whole) {
        if (!edge) return std::min(sweep.extent, whole) - sweep.remaining;
        if (edge->node) {
            if (const auto now = position(*edge->node)) {
                return edge->local_offset + static_cast<float>(slot(*now)) * h - band_top;
            }
            if (old_index && tree && h > 0.0f) {
                std::vector<RowAt> after;
                old_index->window(*tree, edge->row + 1, static_cast<std::size_t>(visible_window(s, v, h).count), after);
                for (std::size_t place = 0; place < after.size(); ++place) {
                    if (const auto now = position(after[place].node)) return static_cast<float>(slot(*now)) * h - band_top;
                }
            }
        }
        return edge->in_band;
    };
    std::vector<Sweep> carried;
    for (Sweep& sweep : sweeps_) {
        const bool timed = sweep.style == SweepStyle::kTimed;
        const auto row = position(sweep.node);
        if (!row) {
            if (sweep.closing) dropped[sweep.node] = timed ? sweep.remaining - sweep.extent : 0.0f;
            continue;
        }
        const float band_top = static_cast<float>(slot(*row + 1)) * h;
        if (!sweep.closing) {
            if (in_list(opening, sweep.node) || in_list(closing, sweep.node)) {
                if (timed) {
                    superseded[sweep.node] = {sweep.style, std::max(sweep.size - sweep.remaining, 0.0f)};
                } else if (const ProbeHit* edge = edge_of(sweep.node)) {
                    superseded[sweep.node] = {sweep.style, edge->in_band};
                }
                continue;
            }
            const float whole = h * static_cast<float>(index->visible_descendants(*tree, sweep.node));
            if (!(whole > 0.0f)) continue;
            if (!timed) {
                const float revealed = revealed_since(sweep, edge_of(sweep.node), band_top, whole);
                sweep.size = whole;
                sweep.extent = std::max(std::min(std::max(revealed, 0.0f), whole) + sweep.remaining, sweep.remaining);
                carried.push_back(sweep);
                continue;
            }
            const bool cut = sweep.remaining > whole || std::fabs(whole - sweep.size) > 0.5f;
            sweep.remaining = std::min(sweep.remaining, whole);
            sweep.size = whole;
            if (cut && sweep.duration > 0.0f) {
                sweep.elapsed = 0.0f;
                sweep.start = sweep.remaining;
                sweep.duration = sweep_duration(sweep.start);
            }
            carried.push_back(sweep);
            continue;
        }
        if (in_list(opening, sweep.node)) {
            superseded[sweep.node] = {sweep.style, timed ? sweep.remaining : sweep.remaining + sweep.extent};
            continue;
        }
        for (const SweepGeometry& geometry : before.sweeps) {
            if (geometry.node == sweep.node) band_moves[sweep.node] = band_top - geometry.top;
        }
        carried.push_back(sweep);
    }
    sweeps_ = std::move(carried);

    // 4. New bands under the toggled groups: timed by the ease when nothing else ran, or
    // settling over what is in view.
    std::vector<std::pair<std::uint64_t, float>> extras;  // (first row, extra shift)
    std::unordered_map<NodeId, Clip> clips;
    const bool sweeping = settings.expand_animation != ExpandAnimation::kOff && !no_sweeps && h > 0.0f;
    if (sweeping) {
        const SweepStyle style =
            settings.expand_animation == ExpandAnimation::kSettle ? SweepStyle::kSettling : SweepStyle::kTimed;
        const float old_bottom = v + before.scroll;
        float old_scroll = before.scroll;
        const std::vector<SweepGeometry> running = sweep_geometries();
        const auto band_top_of = [&](const Toggled& toggled) {
            if (const auto planned = before.row_y.find(toggled.node); planned != before.row_y.end()) {
                return planned->second.first + h;
            }
            return static_cast<float>(slot(toggled.row + 1)) * h + sweep_shift_at(running, toggled.row + 1);
        };
        // Only an amount reached by a sweep of the same style carries over.
        const auto reached_of = [&](NodeId node) -> std::optional<float> {
            const auto reached = superseded.find(node);
            if (reached == superseded.end() || reached->second.style != style) return std::nullopt;
            return reached->second.amount;
        };
        const auto duration_of = [&](float remaining) { return had_sweeps ? 0.0f : sweep_duration(remaining); };
        for (const Toggled& group : opening) {
            const std::optional<float> reached = reached_of(group.node);
            const float height = group.height;
            if (style == SweepStyle::kTimed) {
                const float remaining = reached ? std::min(height, std::max(height - *reached, 0.0f)) : height;
                if (remaining > kSettled) {
                    sweeps_.push_back({group.node, remaining, 0.0f, height, 0.0f, remaining, duration_of(remaining), false, style});
                }
                continue;
            }
            const float top = band_top_of(group);
            float shown = 0.0f, remaining = 0.0f;
            if (reached) {
                const float kept = std::clamp(*reached, 0.0f, height);
                shown = std::min(height, std::max(kept, std::min(height, old_bottom + h - top)));
                remaining = shown - kept;
            } else {
                // What opens above the old viewport is not swept: the rows after it jump by it.
                shown = std::clamp(std::min(height, old_bottom + h - top), 0.0f, height);
                const float above = std::max(old_scroll - h - top, 0.0f);
                remaining = shown - std::min(shown, above);
                extras.emplace_back(group.row + 1 + static_cast<std::uint64_t>(std::max(std::round(height / h), 0.0f)),
                                    shown - remaining);
            }
            if (remaining > kSettled) {
                sweeps_.push_back({group.node, remaining, shown, height, 0.0f, remaining, 0.0f, false, style});
            }
        }
        old_scroll += std::min(delta, 0.0f);  // a scroll the layout lowered lowers it too
        for (const Toggled& group : closing) {
            const float top = band_top_of(group);
            const std::optional<float> reached = reached_of(group.node);
            const float height = group.height;
            if (style == SweepStyle::kSettling) {
                float amount = 0.0f, above = 0.0f;
                if (reached) {
                    amount = std::min(height, std::max(*reached, 0.0f));
                } else {
                    const float shown = std::min(height, std::max(old_bottom + h - top, 0.0f));
                    above = std::min(height, std::max(old_scroll - h - top, 0.0f));
                    amount = std::max(shown - above, 0.0f);
                }
                // Inside a band that is still revealing, only what it has revealed closes.
                const float first_child = static_cast<float>(slot(group.row + 1)) * h;
                for (const SweepGeometry& geometry : sweep_geometries()) {
                    if (geometry.closing || geometry.style != SweepStyle::kSettling) continue;
                    if (group.row < geometry.first_row || group.row >= geometry.end_row) continue;
                    amount = std::min(amount, std::max(geometry.reveal_bottom - first_child - above, 0.0f));
                }
                if (!(amount > kSettled)) continue;
                std::erase_if(sweeps_, [&](const Sweep& sweep) { return sweep.node == group.node; });
                sweeps_.push_back({group.node, amount, above, static_cast<float>(tree->size(group.node)), 0.0f, amount,
                                   0.0f, true, style});
                clips[group.node] = {0.0f, std::numeric_limits<float>::infinity()};
                if (!reached) extras.emplace_back(group.row + 1, above + amount - height);
                continue;
            }
            const float open = reached ? std::min(height, std::max(*reached, 0.0f)) : height;
            // Only the part in view closes smoothly, in whole rows; the rows after it jump by the rest.
            const float in_view = std::clamp(old_bottom + h - top, 0.0f, height);
            const float amount = open > in_view ? open - std::floor((open - in_view) / h) * h : open;
            if (!(amount > kSettled)) continue;
            std::erase_if(sweeps_, [&](const Sweep& sweep) { return sweep.node == group.node; });
            sweeps_.push_back({group.node, amount, height - open + amount, static_cast<float>(tree->size(group.node)),
                               0.0f, amount, duration_of(amount), true, style});
            clips[group.node] = {open - height, top + amount};
            if (amount < open - kSettled) extras.emplace_back(group.row + 1, amount - open);
        }
    }

    // 5. The rows to seed: the window, and the rows bands displace into it from further away.
    const std::vector<SweepGeometry> geometries = sweep_geometries();
    row_offsets_.clear();
    std::vector<std::pair<std::uint64_t, RowAt>> collected;
    std::unordered_set<NodeId> taken;
    if (tree && index && h > 0.0f) {
        const std::vector<RowWindow> windows = windows_under_bands(s, v, h, geometries, delta);
        std::vector<RowAt> rows_at;
        for (const RowWindow& part : windows) {
            if (part.first >= index->visible()) continue;
            const std::uint64_t count = std::min<std::uint64_t>(part.count, index->visible() - part.first);
            rows_at.clear();
            index->window(*tree, part.first, static_cast<std::size_t>(count), rows_at);
            for (std::size_t place = 0; place < rows_at.size(); ++place) {
                if (taken.insert(rows_at[place].node).second) collected.emplace_back(part.first + place, rows_at[place]);
            }
        }
        ui_shell::perf_mark_count("animate.reseed", collected.size());
    }

    // 6. Each row starts where it was drawn before the change and glides to its new place.
    const bool glides_only = settings.expand_animation == ExpandAnimation::kOff || no_sweeps;
    const auto store = [&](NodeId node, float offset) {
        if (std::fabs(offset) > kSettled) row_offsets_[node] = offset;
    };
    for (const auto& [row, at] : collected) {
        const float new_y = static_cast<float>(slot(row)) * h + sweep_shift_at(geometries, row);
        std::optional<float> old_y;
        if (const auto planned = before.row_y.find(at.node); planned != before.row_y.end()) {
            old_y = planned->second.first;
        } else {
            ui_shell::perf_mark_count("animate.offwindow_index_of", 1);
            if (old_index) {
                if (const auto was = old_index->row_of(*tree, at.node)) {
                    old_y = static_cast<float>(slot_old(*was)) * h + sweep_shift_at(before.sweeps, *was);
                }
            }
        }
        if (old_y) {
            store(at.node, clamp_reach(extra_at(extras, row) + *old_y - new_y) + delta);
            if (const auto fade = old_fades.find(at.node); fade != old_fades.end()) row_fades_[at.node] = fade->second;
            continue;
        }
        if (glides_only) {
            // A row that comes out of a group starts where the nearest drawn ancestor was.
            float offset = delta;
            for (NodeId up = tree->parent(at.node);; up = tree->parent(up)) {
                if (const auto planned = before.row_y.find(up); planned != before.row_y.end()) {
                    offset = clamp_reach(planned->second.first - new_y) + delta;
                    break;
                }
                if (up == kRootNode) break;
            }
            store(at.node, offset);
            const auto ghost = before.ghost_opacity.find(at.node);
            row_fades_[at.node] = ghost == before.ghost_opacity.end() ? 0.0f : std::max(ghost->second, 0.0f);
            continue;
        }
        const auto ghost = before.ghost_y.find(at.node);
        store(at.node, ghost == before.ghost_y.end() ? delta : clamp_reach(ghost->second - new_y) + delta);
    }
    if (glides_only && tree && index) {
        for (const PlannedRow& planned : before.rows) {
            if (taken.contains(planned.node)) continue;
            const auto row = position(planned.node);
            if (!row) continue;
            store(planned.node, clamp_reach(before.row_y.at(planned.node).first - static_cast<float>(slot(*row)) * h) + delta);
            if (const auto fade = old_fades.find(planned.node); fade != old_fades.end()) row_fades_[planned.node] = fade->second;
        }
    }

    // 7. Ghosts already drawn: those whose rows are back go; those of a band now hidden inside a
    // closing group go on under it; the rest move with their bands and with the scroll.
    const auto clipped_ancestor = [&](NodeId node) -> std::optional<std::pair<NodeId, Clip>> {
        if (!tree || clips.empty()) return std::nullopt;
        for (NodeId up = tree->parent(node);; up = tree->parent(up)) {
            if (const auto clip = clips.find(up); clip != clips.end()) return std::pair{up, clip->second};
            if (up == kRootNode) return std::nullopt;
        }
    };
    std::vector<Ghost> ghosts = std::move(ghosts_);
    ghosts_.clear();
    prune_ghosts(ghosts, taken);
    std::unordered_set<NodeId> re_anchored;
    if (!dropped.empty()) {
        std::erase_if(ghosts, [&](Ghost& ghost) {
            if (!ghost.anchored) return false;
            const auto trail = dropped.find(ghost.parent);
            if (trail == dropped.end()) return false;
            const auto outer = clipped_ancestor(ghost.parent);
            const float y = ghost.base + ghost.offset + trail->second;
            if (!outer || y + h > outer->second.bottom + 0.5f) return true;
            // What its own band covered of it stays covered under the wider band.
            if (const auto parent = before.row_y.find(ghost.parent); parent != before.row_y.end()) {
                ghost.cut = std::clamp(parent->second.first + h - y, 0.0f, h);
            }
            if (ghost.cut > h - 0.5f) return true;
            ghost.parent = outer->first;
            ghost.offset += trail->second - outer->second.shift;
            return false;
        });
    }
    for (Ghost& ghost : ghosts) {
        if (!ghost.anchored) {
            ghost.base += delta;
            continue;
        }
        const auto moved = band_moves.find(ghost.parent);
        const float band = moved == band_moves.end() ? 0.0f : moved->second;
        ghost.base += band;
        ghost.offset += delta - band;
    }

    // 8. Rows drawn before and gone now become ghosts: under the band of a group that closes over
    // them, else fading out where they stood.
    const std::optional<NodeId> lifted = row_drag_.lifted;
    for (const PlannedRow& planned : before.rows) {
        if (taken.contains(planned.node) || planned.node == lifted || before.hidden.contains(planned.node)) continue;
        ui_shell::perf_mark_count("animate.ghost_probes", 1);
        if (position(planned.node)) continue;
        const auto [y, base] = before.row_y.at(planned.node);
        if (!(y + delta >= s - v - h && y + delta <= s + 2.0f * v)) continue;
        const auto fade = old_fades.find(planned.node);
        const float opacity = fade == old_fades.end() ? 1.0f : fade->second;
        Ghost ghost{kRootNode, planned.node, y + delta, opacity, planned.depth};
        ghost.anchored = false;
        if (const auto outer = clipped_ancestor(planned.node)) {
            if (y + h > outer->second.bottom + 0.5f) continue;  // below what the band closes
            ghost = Ghost{outer->first, planned.node, base, opacity, planned.depth};
            ghost.offset = y - base + delta - outer->second.shift;
        }
        ghosts.push_back(ghost);
    }
    ghosts_ = std::move(ghosts);
}

}  // namespace velmar::table
