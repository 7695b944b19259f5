// The rail's section tree: sections in order of first appearance, each after its ancestors, then
// walked in pre-order with every section's custom order applied first.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "hub/hub/model.hpp"
#include "hub/hub/state.hpp"

namespace velmar::hub {
namespace {

// Gives Ops for Ops/Desk, and the empty path, which is the root, for Ops.
std::string_view parent_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// Carries the recursion's working data. The maps are emptied as sections are visited, so a Walk
// serves for one pass; it also refers to the layout, which must outlive it.
struct Walk {
    const HubLayout& layout;
    std::unordered_map<std::string, std::vector<std::string>> children;
    std::unordered_map<std::string, std::vector<HubChannel>> rows_by_path;
    RailTree out;

    // Emits the section's own rows, then each subsection in full. One custom order may mix
    // channels and subsections, so it is read twice, each time skipping the other sort.
    void section(const std::string& path) {
        const auto order_it = layout.section_order.find(path);
        const std::vector<SectionItem>* order = order_it != layout.section_order.end() ? &order_it->second : nullptr;

        std::vector<HubChannel> rows;
        if (auto it = rows_by_path.find(path); it != rows_by_path.end()) rows = std::move(it->second);
        if (order != nullptr) {
            std::vector<HubChannel> front;
            // Moves the listed rows to the front in the listed order. Rows 3, 5, 8 with order 8, 3
            // come out as 8, 3, 5. Ids not in this section are passed over, and a repeated id
            // finds nothing the second time.
            for (const SectionItem& item : *order) {
                const auto* channel = std::get_if<std::uint64_t>(&item);
                if (channel == nullptr) continue;
                auto hit = std::find_if(rows.begin(), rows.end(), [&](const HubChannel& r) { return r.id == *channel; });
                if (hit == rows.end()) continue;
                front.push_back(std::move(*hit));
                rows.erase(hit);
            }
            front.insert(front.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
            rows = std::move(front);
        }
        out.rows.insert(out.rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));

        std::vector<std::string> kids;
        if (auto it = children.find(path); it != children.end()) kids = std::move(it->second);
        if (order != nullptr) {
            std::vector<std::string> front;
            for (const SectionItem& item : *order) {
                const auto* sub = std::get_if<SectionRef>(&item);
                if (sub == nullptr) continue;
                // Subsections are matched by their full path, not by the last segment.
                auto hit = std::find(kids.begin(), kids.end(), sub->path);
                if (hit == kids.end()) continue;
                front.push_back(std::move(*hit));
                kids.erase(hit);
            }
            front.insert(front.end(), std::make_move_iterator(kids.begin()), std::make_move_iterator(kids.end()));
            kids = std::move(front);
        }
        for (const std::string& child : kids) {
            // Recording the child before descending is what makes the list pre-order.
            out.sections.push_back(child);
            section(child);
        }
    }
};

// Registers each prefix from the top down, so Ops/Desk/Night adds Ops, Ops/Desk and then itself.
// The set keeps a prefix shared by several paths from being listed twice.
void add_with_ancestors(std::string_view path, std::vector<std::string>& known, std::unordered_set<std::string>& seen) {
    std::string prefix;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, slash - start);
        // After the last segment this is one past the path's length, which ends the loop.
        start = slash + 1;
        if (segment.empty()) continue;
        if (!prefix.empty()) prefix.push_back('/');
        prefix += segment;
        if (seen.insert(prefix).second) known.push_back(prefix);
    }
}

}  // namespace

RailTree build_rail_tree(std::vector<HubChannel> rows, const HubLayout& layout) {
    std::vector<std::string> known;
    std::unordered_set<std::string> seen;
    for (const HubChannel& row : rows) add_with_ancestors(row.section, known, seen);
    // Sections from the layout come after those found through rows, so a section without channels
    // still gets its place.
    for (const std::string& path : layout.sections) add_with_ancestors(path, known, seen);

    Walk walk{layout, {}, {}, {}};
    // Following the order of first appearance here gives siblings that order wherever no custom
    // one applies.
    for (const std::string& path : known) walk.children[std::string(parent_of(path))].push_back(path);
    for (HubChannel& row : rows) walk.rows_by_path[row.section].push_back(std::move(row));
    // Starts at the root, whose own path is not listed as a section; rows with an empty section
    // come out first.
    walk.section("");
    return std::move(walk.out);
}

}  // namespace velmar::hub
