/*
 * Derives what the explorer shows beside the graph from a model and its config. Findings from
 * validate feed two consumers: the worst severity per node, which marks the navigator items, and
 * the grouped issue list with its counts. The items are then sorted and a default focus is chosen
 * from them. Findings and items refer to nodes by id index, so they are meaningful only with the
 * model they came from, which PreparedView::build stores in the same view.
 */
#include "explorer/explorer/prepared_view.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace velmar::explorer {

// Reports broken references first, in edge order, then lint findings rule by rule in node order.
// Grouping keeps the order of first appearance, so this also sets the order of the headings.
std::vector<Issue> validate(const ExplorerModel& model, const std::vector<RequiredIncoming>& lint) {
    const auto& slots = model.slots();
    // Kinds of the edges arriving at each id, counting only edges between two nodes.
    std::vector<std::vector<EdgeKindId>> incoming(slots.size());
    for (const ModelEdge& edge : model.edges()) {
        // An edge with a missing end cannot satisfy a lint rule.
        if (!slots[edge.from].present || !slots[edge.to].present) continue;
        auto& kinds = incoming[edge.to];
        if (std::find(kinds.begin(), kinds.end(), edge.kind) == kinds.end()) kinds.push_back(edge.kind);
    }

    std::vector<Issue> findings;
    std::set<std::pair<std::uint32_t, std::uint32_t>> reported;
    for (const ModelEdge& edge : model.edges()) {
        const bool from_present = slots[edge.from].present;
        const bool to_present = slots[edge.to].present;
        if (from_present && to_present) continue;
        // One finding per ordered pair of ends: two edges a→x of different kinds are reported
        // once, while x→a would be a separate finding.
        if (!reported.emplace(edge.from, edge.to).second) continue;
        const ExplorerNode* source = model.node_at(edge.from);
        // The detail names the missing end. For a→x without a node x, the title is a's title and
        // the detail is "x"; if both ends are missing, the title falls back to the source id and
        // the detail is the target id.
        findings.push_back(Issue{std::string(kBrokenReferences),
                                 source ? source->title : model.id(edge.from),
                                 model.id(to_present ? edge.from : edge.to), edge.from, Severity::kError});
    }

    for (const RequiredIncoming& rule : lint) {
        for (const ExplorerNode& node : model.nodes()) {
            if (node.kind != rule.node_kind) continue;
            // Exempts a node only when both tags are set and equal; a rule without an exempt tag
            // applies to all nodes of its kind.
            if (rule.exempt_tag && node.tag && *rule.exempt_tag == *node.tag) continue;
            const std::uint32_t index = model.index_of(node.id);
            const auto& arriving = incoming[index];
            // One arriving edge of any listed kind is enough. An empty list is never satisfied, so
            // such a rule reports every node of its kind that is not exempt.
            const bool satisfied = std::any_of(rule.any_of.begin(), rule.any_of.end(), [&](EdgeKindId kind) {
                return std::find(arriving.begin(), arriving.end(), kind) != arriving.end();
            });
            if (satisfied) continue;
            findings.push_back(Issue{rule.heading, node.title, node.tag, index, rule.severity});
        }
    }
    return findings;
}

std::unordered_map<std::uint32_t, Severity> worst_severity_by_node(const std::vector<Issue>& findings) {
    std::unordered_map<std::uint32_t, Severity> worst;
    for (const Issue& finding : findings) {
        auto [entry, fresh] = worst.try_emplace(finding.node, finding.severity);
        if (!fresh) {
            // Severities merge by bitwise or, so the enum's values must be chosen such that or-ing
            // two of them gives the worse one.
            entry->second = static_cast<Severity>(static_cast<std::uint8_t>(entry->second) |
                                                  static_cast<std::uint8_t>(finding.severity));
        }
    }
    return worst;
}

IssueGroup::Collected IssueGroup::collect(const std::vector<Issue>& findings, const ExplorerModel& model) {
    Collected out;
    for (const Issue& finding : findings) {
        IssueRow row{model.id(finding.node), finding.title, finding.detail, finding.heading == kBrokenReferences};
        // Whatever is not an error counts as a warning, so the two counts add up to the number of
        // findings.
        if (finding.severity == Severity::kError) {
            ++out.summary.errors;
        } else {
            ++out.summary.warnings;
        }
        // Groups are matched by heading alone, and a group keeps the severity of its first finding
        // even if later ones differ.
        auto group = std::find_if(out.groups.begin(), out.groups.end(),
                                  [&](const IssueGroup& candidate) { return candidate.heading == finding.heading; });
        if (group != out.groups.end()) {
            group->rows.push_back(std::move(row));
        } else {
            out.groups.push_back(IssueGroup{finding.heading, finding.severity, {std::move(row)}});
        }
    }
    return out;
}

std::vector<NavItem> NavItem::collect(const ExplorerModel& model,
                                      const std::unordered_map<std::uint32_t, Severity>& worst) {
    std::vector<NavItem> items;
    items.reserve(model.nodes().size());
    for (const ExplorerNode& node : model.nodes()) {
        const std::uint32_t index = model.index_of(node.id);
        auto found = worst.find(index);
        // A node without findings gets kNoSeverity instead of a Severity value.
        const std::uint8_t severity =
            found == worst.end() ? kNoSeverity : static_cast<std::uint8_t>(found->second);
        items.push_back(NavItem{node.id, node.folder, node.title, node.kind, index, severity});
    }
    return items;
}

// Sorts by folder, kind and title; the stable sort leaves full ties in model order.
void nav_order(std::vector<NavItem>& items, std::size_t kind_count) {
    // Kinds outside the config share one rank after the known ones. With three kinds, 3 and 7 both
    // become 3, so their titles decide.
    const auto capped = [kind_count](KindId kind) { return std::min<KindId>(kind, kind_count); };
    std::stable_sort(items.begin(), items.end(), [&](const NavItem& left, const NavItem& right) {
        if (auto order = left.folder.compare(right.folder); order != 0) return order < 0;
        if (capped(left.kind) != capped(right.kind)) return capped(left.kind) < capped(right.kind);
        return left.title.compare(right.title) < 0;
    });
}

// Picks the least item by kind, title and id among entry point kinds. The id settles ties, so the
// result does not depend on the order of the input.
std::optional<std::string> default_focus(const std::vector<NavItem>& sorted, const ExplorerConfig& config) {
    const auto less = [](const NavItem& left, const NavItem& right) {
        if (left.kind != right.kind) return left.kind < right.kind;
        if (auto order = left.title.compare(right.title); order != 0) return order < 0;
        return left.id.compare(right.id) < 0;
    };
    const NavItem* best = nullptr;
    for (const NavItem& item : sorted) {
        const bool entry = item.kind < config.kinds.size() && config.kinds[static_cast<std::size_t>(item.kind)].entry_point;
        if (entry && (best == nullptr || less(item, *best))) best = &item;
    }
    // Without an entry point, the same order is applied to all items; only an empty list yields no
    // focus.
    if (best == nullptr) {
        for (const NavItem& item : sorted) {
            if (best == nullptr || less(item, *best)) best = &item;
        }
    }
    if (best == nullptr) return std::nullopt;
    return best->id;
}

PreparedView PreparedView::build(ExplorerModel model, const ExplorerConfig& config) {
    PreparedView view;
    std::vector<Issue> findings = validate(model, config.lint);
    const auto worst = worst_severity_by_node(findings);
    IssueGroup::Collected grouped = IssueGroup::collect(findings, model);
    findings.clear();
    view.groups = std::move(grouped.groups);
    view.summary = grouped.summary;
    view.items = NavItem::collect(model, worst);
    nav_order(view.items, config.kinds.size());
    view.default_focus = explorer::default_focus(view.items, config);
    view.fingerprint = config.fingerprint();
    // Moved last, because validation, grouping and item collection above still read the model.
    view.model = std::move(model);
    return view;
}

}  // namespace velmar::explorer
