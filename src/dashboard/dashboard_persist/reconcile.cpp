/*
 * Walks the live tree and the stored tree side by side and writes what differs into the shared
 * document or the user's view state. same_shape decides whether the stored layout can stay; if
 * not, capture_layout builds a new one that carries over what the old one knew. record_personal
 * runs against the layout shared before the change, and write_configs comes last, whatever the
 * shape did. Splits are matched by their place in the tree, tabs by instance id.
 */
#include "dashboard/dashboard_persist/reconcile.hpp"

namespace velmar::dashboard_persist {
namespace {

using TabIndex = std::map<std::string, const TabDef*, std::less<>>;

// Tabs without both ids cannot be stored. same_shape and capture_layout skip them alike, so
// opening or closing one does not count as a change of shape.
bool in_layout(const LiveTab& tab) { return tab.type_id && tab.instance_id; }

// Fractions are left out of the comparison, since a moved divider is a personal change. Axes, tab
// order, titles and ids all count. Live tabs A, one without ids, B match a stored panel of A, B.
bool same_shape(const LiveNode& live, const Node& layout) {
    if (const auto* split = std::get_if<LiveSplit>(&live.item)) {
        const Split* other = layout.split();
        return other && other->axis == split->axis && same_shape(*split->a, *other->a) &&
               same_shape(*split->b, *other->b);
    }
    const Panel* panel = layout.panel();
    if (!panel) return false;
    std::size_t position = 0;
    for (const LiveTab& tab : std::get<LivePane>(live.item).tabs) {
        if (!in_layout(tab)) continue;
        if (position >= panel->tabs.size()) return false;
        const TabDef& stored = panel->tabs[position++];
        if (stored.title != tab.title || stored.type_id != *tab.type_id || stored.instance_id != *tab.instance_id)
            return false;
    }
    // Catches stored tabs that are no longer shown: two live tabs against three stored ones end at
    // position 2, not 3.
    return position == panel->tabs.size();
}

// The index holds pointers into `node`, which must stay alive and unmodified while the index is
// used. Of equal instance ids, the one met last wins.
void index_tabs(const Node& node, TabIndex& index) {
    if (const Split* split = node.split()) {
        index_tabs(*split->a, index);
        index_tabs(*split->b, index);
        return;
    }
    for (const TabDef& tab : node.panel()->tabs) index.insert_or_assign(tab.instance_id, &tab);
}

Node capture_layout(const LiveNode& live, const Node* previous, const TabIndex& index) {
    if (const auto* split = std::get_if<LiveSplit>(&live.item)) {
        const Split* before = previous ? previous->split() : nullptr;
        // A split whose axis changed counts as new. Its children then get no previous node either,
        // so fractions below it also come from the screen.
        if (before && before->axis != split->axis) before = nullptr;
        Split built;
        built.axis = split->axis;
        // An existing split keeps its shared fraction; a new one brings its on-screen fraction.
        built.fraction = before ? before->fraction : split->fraction;
        if (before) built.extra = before->extra;
        built.a = NodeBox(capture_layout(*split->a, before ? &*before->a : nullptr, index));
        built.b = NodeBox(capture_layout(*split->b, before ? &*before->b : nullptr, index));
        return Node{std::move(built)};
    }
    Panel built;
    for (const LiveTab& tab : std::get<LivePane>(live.item).tabs) {
        if (!in_layout(tab)) continue;
        TabDef def{tab.title, *tab.type_id, *tab.instance_id, {}};
        // Looked up by id across the whole old layout, so a tab dragged to another pane keeps its
        // unknown members.
        if (const auto found = index.find(*tab.instance_id); found != index.end()) def.extra = found->second->extra;
        built.tabs.push_back(std::move(def));
    }
    if (const Panel* before = previous ? previous->panel() : nullptr) built.extra = before->extra;
    return Node{std::move(built)};
}

// `path` names a node by its steps from the root: "" is the root, "ba" the first child of its
// second child. Each level removes its own step before returning. The walk stops where one side
// has a split and the other a panel.
bool record_personal(const LiveNode& live, const Node& layout, DashboardViewState& view, std::string& path) {
    const auto* live_split = std::get_if<LiveSplit>(&live.item);
    const Split* split = layout.split();
    if (live_split && split) {
        bool changed = false;
        // The user's own fraction takes precedence over the shared one. With 0.5 shared and 0.62
        // kept, a live 0.62 is no change, while a live 0.5 replaces the kept 0.62.
        const auto own = view.fractions.find(path);
        const float against = own != view.fractions.end() ? own->second : split->fraction;
        if (live_split->fraction != against) {  // a NaN always counts as moved
            view.fractions.insert_or_assign(path, live_split->fraction);
            changed = true;
        }
        path.push_back('a');
        changed |= record_personal(*live_split->a, *split->a, view, path);
        path.back() = 'b';
        changed |= record_personal(*live_split->b, *split->b, view, path);
        path.pop_back();
        return changed;
    }
    const auto* pane = std::get_if<LivePane>(&live.item);
    if (!pane || !layout.panel()) return false;
    bool changed = false;
    // An index past the end, or a selected tab without an instance id, leaves the kept selection
    // as it was.
    if (pane->selected && *pane->selected < pane->tabs.size()) {
        if (const auto& id = pane->tabs[*pane->selected].instance_id) {
            const auto stored = view.selected.find(path);
            if (stored == view.selected.end() || stored->second != *id) {
                view.selected.insert_or_assign(path, *id);
                changed = true;
            }
        }
    }
    for (const LiveTab& tab : pane->tabs) {
        if (!tab.instance_id || !tab.personal) continue;
        const auto stored = view.component.find(*tab.instance_id);
        if (stored != view.component.end() && same_personal(stored->second, tab.personal)) continue;
        view.component.insert_or_assign(*tab.instance_id, tab.personal);
        changed = true;
    }
    return changed;
}

// Both halves are run into locals before the `||`, which would otherwise skip the second half once
// the first had changed. Entries of closed tabs stay in `config`.
bool write_configs(const LiveNode& live, JsonMap& config) {
    if (const auto* split = std::get_if<LiveSplit>(&live.item)) {
        const bool first = write_configs(*split->a, config);
        const bool second = write_configs(*split->b, config);
        return first || second;
    }
    bool changed = false;
    for (const LiveTab& tab : std::get<LivePane>(live.item).tabs) {
        if (!tab.instance_id || !tab.config) continue;
        const auto stored = config.find(*tab.instance_id);
        if (stored != config.end() && json::equal_ignoring_order(stored->second, *tab.config)) continue;
        config.insert_or_assign(*tab.instance_id, *tab.config);
        changed = true;
    }
    return changed;
}

}  // namespace

ReconcileResult reconcile_dashboard(const LiveView* live, DefinitionDoc& doc, DashboardViewState& view) {
    std::string path;
    ReconcileResult result;
    if (!doc.root) {
        if (!live) return {};
        doc.root = capture_layout(*live, nullptr, TabIndex{});
        result.personal_changed = record_personal(*live, *doc.root, view, path);
        result.shared_changed = true;
    } else if (!live) {
        doc.root.reset();
        return {true, false};
    } else if (same_shape(*live, *doc.root)) {
        result.personal_changed = record_personal(*live, *doc.root, view, path);
    } else {
        // Divider positions are measured against the fractions shared before the change.
        const Node previous = *doc.root;
        result.personal_changed = record_personal(*live, previous, view, path);
        // The index points into `previous`, a copy, so its pointers stay valid when doc.root is
        // replaced.
        TabIndex index;
        index_tabs(previous, index);
        doc.root = capture_layout(*live, &previous, index);
        result.shared_changed = true;
    }
    if (write_configs(*live, doc.config)) result.shared_changed = true;
    return result;
}

}  // namespace velmar::dashboard_persist
