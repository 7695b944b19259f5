// The control host's read side: the open dashboards, their resolution and their descriptions,
// recomputed from the viewers each time they are asked for.
#include <algorithm>
#include <cassert>

#include "app/velmar_client/control/control_host.hpp"
#include "base/unicode.hpp"

namespace velmar::velmar_client {

// Entries come window by window, then in panel order: two panels and one panel give (0,0), (0,1),
// (1,0). The functions below that pair lists by index rely on this order. A panel without a stored
// document has no id and is known by its caption alone.
std::vector<OpenEntry> ControlHost::open_entries(const ControlContext& context) {
    std::vector<OpenEntry> entries;
    for (std::size_t window = 0; window < context.viewers.size(); ++window) {
        const std::vector<ViewerPanel> panels = context.viewers[window]->panels();
        for (std::size_t panel = 0; panel < panels.size(); ++panel) {
            const auto doc = context.doc_ids.find(panels[panel].id);
            entries.push_back({doc == context.doc_ids.end() ? std::nullopt : std::optional(doc->second), window, panel,
                               panels[panel].caption, panels[panel].id});
        }
    }
    return entries;
}

std::optional<std::size_t> ControlHost::selected_dashboard(const ControlContext& context) {
    const ViewerPort* main = context.main();
    if (!main) return std::nullopt;
    const std::optional<std::size_t> selected = main->selected_index();
    if (!selected) return std::nullopt;
    const std::vector<ViewerPanel> panels = main->panels();
    // An index past the panel list counts as no selection, so callers may index the list with the
    // answer.
    if (*selected >= panels.size()) return std::nullopt;
    // Ids are unique, yet the first panel carrying the id is the one every other step takes.
    const auto first = std::find_if(panels.begin(), panels.end(),
                                    [&](const ViewerPanel& panel) { return panel.id == panels[*selected].id; });
    return static_cast<std::size_t>(first - panels.begin());
}

std::vector<DashboardInfo> ControlHost::list_dashboards(const ControlContext& context) {
    const std::optional<std::size_t> selected = selected_dashboard(context);
    std::vector<DashboardInfo> infos;
    for (OpenEntry& entry : open_entries(context)) {
        // An empty selection equals no panel position, so nothing is marked then.
        const bool is_selected = entry.window == 0 && selected == entry.panel;
        infos.push_back({std::move(entry.doc_id), std::move(entry.name), is_selected});
    }
    return infos;
}

std::expected<std::pair<std::size_t, std::size_t>, ControlError> ControlHost::resolve(
    std::span<const OpenEntry> entries, const DashboardRef& reference, std::span<const DashboardDocId> known_ids) {
    if (const auto* doc = std::get_if<DashboardRef::Doc>(&reference.value)) {
        // An id is settled by the first entry that carries it; a second window showing the same
        // document causes no ambiguity.
        for (const OpenEntry& entry : entries)
            if (entry.doc_id == doc->id) return std::pair{entry.window, entry.panel};
        // A stored dashboard that is merely closed gives kNotOpen; an id that is not among the
        // stored ones gives kNotFound.
        const bool known = std::find(known_ids.begin(), known_ids.end(), doc->id) != known_ids.end();
        return std::unexpected(known ? ControlError::kNotOpen : ControlError::kNotFound);
    }
    // Names match regardless of case, and the scan goes on after a hit to find a second one: with
    // "Sales" and "sales" both open, either spelling is ambiguous.
    const std::string wanted = unicode::to_lower(std::get<DashboardRef::Name>(reference.value).name);
    std::optional<std::pair<std::size_t, std::size_t>> found;
    for (const OpenEntry& entry : entries) {
        if (unicode::to_lower(entry.name) != wanted) continue;
        if (found) return std::unexpected(ControlError::kAmbiguous);
        found = std::pair{entry.window, entry.panel};
    }
    if (!found) return std::unexpected(ControlError::kNotFound);
    return *found;
}

std::vector<PaneInfo> ControlHost::describe_panes(const ControlContext& context, std::size_t window,
                                                  std::size_t panel) const {
    assert(window < context.viewers.size() && "a described dashboard comes from an open entry of the same context");
    const ViewerPort& viewer = *context.viewers[window];
    std::vector<PaneInfo> panes;
    // Leaves whose path does not parse are left out, so positions in the result need not match
    // those in leaf_paths.
    for (const LeafPath& leaf : viewer.leaf_paths(panel))
        if (auto pane = describe_pane(viewer, panel, leaf.leaf, leaf.path)) panes.push_back(std::move(*pane));
    return panes;
}

std::optional<PaneInfo> ControlHost::describe_pane(const ViewerPort& viewer, std::size_t panel, std::uint64_t leaf,
                                                   std::string_view path) const {
    std::optional<PanePath> parsed = PanePath::parse(path);
    if (!parsed) {
        say("[control] a leaf path refused PanePath::parse -- pane dropped from a description");
        return std::nullopt;
    }
    PaneInfo pane{std::move(*parsed), {}};
    // A leaf without tabs still yields a pane, with an empty component list.
    if (std::optional<PaneTabs> tabs = viewer.tabs_at(panel, leaf)) {
        for (std::size_t at = 0; at < tabs->tabs.size(); ++at) {
            PaneTab& tab = tabs->tabs[at];
            pane.components.push_back(
                {std::move(tab.title), std::move(tab.type_id), std::move(tab.instance_id), tabs->active == at});
        }
    }
    return pane;
}

// Entries and infos are two passes over the same context in the same order, so index `at` means
// the same dashboard in both.
std::vector<ListingRow> ControlHost::listing_rows(const ControlContext& context) {
    const std::vector<OpenEntry> entries = open_entries(context);
    std::vector<DashboardInfo> infos = list_dashboards(context);
    std::vector<ListingRow> rows;
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const OpenEntry& entry = entries[at];
        rows.push_back({entry.doc_id ? entry.doc_id->id : entry.name, std::move(infos[at].name), entry.window,
                        infos[at].selected});
    }
    return rows;
}

std::expected<std::size_t, ControlError> ControlHost::find_listed(std::span<const ListingRow> rows,
                                                                  std::string_view key) {
    // The nested result has three outcomes: empty for no match, which lets the next pass run; an
    // error for two matches; and the row index for exactly one.
    const auto unique_match = [&](auto matches) -> std::optional<std::expected<std::size_t, ControlError>> {
        std::optional<std::size_t> found;
        for (std::size_t at = 0; at < rows.size(); ++at) {
            if (!matches(rows[at].key)) continue;
            if (found) return std::unexpected(ControlError::kAmbiguous);
            found = at;
        }
        if (!found) return std::nullopt;
        return *found;
    };
    // An exact match beats one that ignores case. With keys "Ops" and "ops", the key "ops" finds
    // the second row, while "OPS" matches neither exactly and both in the second pass, which is
    // ambiguous. An ambiguous exact match is returned at once, without trying the second pass.
    if (auto exact = unique_match([&](const std::string& row_key) { return row_key == key; })) return *exact;
    const std::string wanted = unicode::to_lower(key);
    if (auto folded = unique_match([&](const std::string& row_key) { return unicode::to_lower(row_key) == wanted; }))
        return *folded;
    return std::unexpected(ControlError::kNotFound);
}

// The name is left empty for each place, so dashboard_entries labels these with the caption.
std::vector<DashboardPlace> ControlHost::place_list(const ControlContext& context) {
    std::vector<DashboardPlace> places;
    for (OpenEntry& entry : open_entries(context))
        places.push_back({std::nullopt, entry.window, entry.panel, std::move(entry.name)});
    return places;
}

std::vector<DashboardEntry> ControlHost::list_open_dashboards(const ControlContext& context) {
    const std::vector<DashboardPlace> places = place_list(context);
    // Both lists derive from the same open entries, so they have equal length and no dashboard is
    // lost in the pairing.
    std::vector<DashboardInfo> infos = list_dashboards(context);
    std::vector<DashboardEntry> entries;
    entries.reserve(infos.size());
    dashboard_entries(std::move(infos), places, entries);
    return entries;
}

// Takes the infos by value so their document ids can be moved out, and appends to `out` without
// clearing it. With three infos and two places it adds two entries.
void dashboard_entries(std::vector<DashboardInfo> infos, std::span<const DashboardPlace> places,
                       std::vector<DashboardEntry>& out) {
    const std::size_t count = std::min(infos.size(), places.size());
    for (std::size_t at = 0; at < count; ++at) {
        const DashboardPlace& place = places[at];
        // Finds the first place with the same window and position; where those pairs are distinct,
        // that is the place itself.
        const auto same = std::find_if(places.begin(), places.end(), [&](const DashboardPlace& other) {
            return other.window == place.window && other.position == place.position;
        });
        DashboardInfo& info = infos[at];
        // The place itself always matches, so the label never falls back to the document id.
        std::string label = same->name ? *same->name : same->caption;
        out.push_back({std::move(label), std::move(info.doc_id), place.window, info.selected});
    }
}

}  // namespace velmar::velmar_client
