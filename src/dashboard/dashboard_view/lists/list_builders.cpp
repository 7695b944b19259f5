/*
 * Walks a dock tree depth first into pairs of path and panel id, and formats a pane's label from
 * such a path and the pane's optional content. An absent tree gives an empty list, while a tree of
 * one leaf gives one pair with an empty path.
 */
#include "dashboard/dashboard_view/lists/list_builders.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "paint/ui_paint/label.hpp"

namespace velmar::dashboard_view {

namespace {

void walk(const docking::DockNode& node, std::string& path, std::vector<std::pair<std::string, docking::PanelId>>& out) {
    if (node.is_leaf()) {
        out.emplace_back(path, node.id);
        return;
    }
    // One string serves the whole recursion: a letter is added, swapped and removed, so the caller
    // finds its path as it was, and a leaf stores a copy. A root whose second child is split again
    // gives "a", "ba", "bb".
    path.push_back('a');
    walk(*node.a, path, out);
    path.back() = 'b';
    walk(*node.b, path, out);
    path.pop_back();
}

}  // namespace

std::vector<std::pair<std::string, docking::PanelId>> pane_paths(const std::optional<docking::DockNode>& tree) {
    std::vector<std::pair<std::string, docking::PanelId>> out;
    if (!tree) return out;
    std::string path;
    walk(*tree, path, out);
    return out;
}

std::string pane_label(std::string_view path, const std::optional<PaneComponent>& component) {
    constexpr std::string_view kJoin = " \u00b7 ";
    constexpr std::size_t kTypeChars = 8;
    std::string out = fmt::format("pane:{}", path.empty() ? std::string_view("(root)") : path);
    if (!component) return fmt::format("{}{}\u2014", out, kJoin);
    std::string kind = "\u2014";
    if (component->type_id) {
        const std::string_view head = utf8::first_chars(*component->type_id, kTypeChars);
        // Equal byte sizes mean nothing was cut, so an id of exactly 8 characters gets no
        // ellipsis, while "timeseries" becomes "timeseri…".
        kind = head.size() == component->type_id->size() ? std::string(head) : fmt::format("{}\u2026", head);
    }
    fmt::format_to(std::back_inserter(out), "{}comp:{}", kJoin, kind);
    if (component->title) fmt::format_to(std::back_inserter(out), "{}{}", kJoin, *component->title);
    return out;
}

}  // namespace velmar::dashboard_view
