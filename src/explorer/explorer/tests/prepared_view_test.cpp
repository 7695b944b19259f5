/*
 * Builds a PreparedView from small hand-made graphs and pins its lint findings, navigator order,
 * default focus and summary counts. The helpers produce a three-kind configuration and single
 * nodes; a test feeds both through ExplorerModel::build and PreparedView::build, then compares
 * plain values. Kinds and edge kinds are referred to by their index in the configuration's
 * vectors, so the order of those vectors is part of the test data. The tests share only constants
 * and helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "explorer/explorer/prepared_view.hpp"

namespace velmar::explorer {
namespace {

// Kinds: 0 agent (entry point), 1 role, 2 skill. Edges: 0 composes, 1 draws on.
ExplorerConfig config_with(std::vector<RequiredIncoming> lint) {
    ExplorerConfig config;
    // The position in this list is the KindId that node() takes: 0, 1 and 2. Reordering the
    // entries would silently change what the rules and nodes below refer to.
    config.kinds = {KindSpec{"AGENT", "Agent", {}, {}, true, true, PayloadKind::kPlainText},
                    KindSpec{"ROLE", "Role", {}, {}, false, true, PayloadKind::kMarkdown},
                    KindSpec{"SKILL", "Skill", {}, {}, false, true, PayloadKind::kMarkdown}};
    config.edge_kinds = {EdgeKindSpec{"COMPOSES"}, EdgeKindSpec{"DRAWS_ON"}};
    config.lint = std::move(lint);
    return config;
}

ExplorerNode node(std::string id, std::string title, std::string folder, KindId kind,
                  std::optional<std::string> tag = std::nullopt) {
    ExplorerNode out;
    out.id = std::move(id);
    out.title = std::move(title);
    out.folder = std::move(folder);
    out.kind = kind;
    out.tag = std::move(tag);
    return out;
}

// Matches nodes of kind 1 that no edge of kind 0 from an existing node reaches. With no tag given,
// no role is exempt.
const RequiredIncoming kUnusedRoles{1, std::nullopt, {0}, "Unused roles", Severity::kWarning};
// The tag exempts: skill/frame carries "framework" and has no incoming edge, yet it is absent from
// the expected rows, while the "domain" and untagged skills are listed.
const RequiredIncoming kOrphans{2, "framework", {1}, "Orphaned knowledge", Severity::kWarning};

TEST(PreparedView, FindingsCountsSeveritiesAndFocus) {
    // Bravo is listed before Alpha on purpose, so the expected order and focus can't come from
    // input order alone.
    std::vector<ExplorerNode> nodes = {
        node("agent/b", "Bravo", "System/Agents", 0),
        node("agent/a", "Alpha", "System/Agents", 0),
        node("role/used", "Used", "System/Roles", 1),
        node("role/idle", "Idle", "System/Roles", 1),
        node("skill/frame", "Frame", "System/Skills", 2, "framework"),
        node("skill/lone", "Lone", "System/Skills", 2, "domain"),
        node("skill/bare", "Bare", "System/Skills", 2),
    };
    std::vector<ExplorerEdge> edges = {
        {"agent/a", "role/used", 0},
        {"agent/a", "missing/x", 0},
        {"agent/a", "missing/x", 1},   // same pair, another kind: still one finding
        {"ghost", "role/idle", 0},     // source without a node: the role stays unused
        {"role/used", "skill/lone", 0},  // wrong kind for the skill rule
    };
    const PreparedView view = PreparedView::build(ExplorerModel::build(std::move(nodes), std::move(edges)),
                                                  config_with({kUnusedRoles, kOrphans}));

    // Asserted, not just expected, because the lines below index three groups.
    ASSERT_EQ(view.groups.size(), 3u);
    // The ghost row has no node to take a title from, so its id stands in as the title, and the
    // third value again names the missing end.
    EXPECT_EQ(view.groups[0], (IssueGroup{"Broken references", Severity::kError,
                                          {{"agent/a", "Alpha", "missing/x", true}, {"ghost", "ghost", "ghost", true}}}));
    EXPECT_EQ(view.groups[1], (IssueGroup{"Unused roles", Severity::kWarning, {{"role/idle", "Idle", std::nullopt, false}}}));
    EXPECT_EQ(view.groups[2], (IssueGroup{"Orphaned knowledge", Severity::kWarning,
                                          {{"skill/lone", "Lone", "domain", false}, {"skill/bare", "Bare", std::nullopt, false}}}));
    // Rows are counted, not groups: two broken references are errors, and one idle role plus two
    // orphaned skills make three warnings.
    EXPECT_EQ(view.summary, (IssueSummary{2, 3}));

    std::vector<std::string> order;
    for (const NavItem& item : view.items) order.push_back(item.id);
    EXPECT_EQ(order, (std::vector<std::string>{"agent/a", "agent/b", "role/idle", "role/used", "skill/bare",
                                               "skill/frame", "skill/lone"}));
    EXPECT_EQ(view.items[0].severity, 1);  // broken reference as source
    EXPECT_EQ(view.items[1].severity, kNoSeverity);
    EXPECT_EQ(view.items[2].severity, 0);
    EXPECT_EQ(view.default_focus, "agent/a");
    EXPECT_EQ(view.fingerprint, config_with({kUnusedRoles, kOrphans}).fingerprint());
    // Ids that appear only in edges, such as missing/x and ghost, add no nodes to the model.
    EXPECT_EQ(view.model.nodes().size(), 7u);
}

TEST(PreparedView, SharedHeadingsAndEmptyRules) {
    // Both rules leave the edge kinds empty and use the same heading, so their findings must merge
    // into one group.
    const RequiredIncoming any_role{1, std::nullopt, {}, "Needs care", Severity::kError};
    const RequiredIncoming any_skill{2, "framework", {}, "Needs care", Severity::kWarning};
    const PreparedView view = PreparedView::build(
        ExplorerModel::build({node("s", "S", "f", 2), node("r", "R", "f", 1), node("t", "T", "f", 2, "framework")}, {}),
        config_with({any_skill, any_role}));
    ASSERT_EQ(view.groups.size(), 1u);
    EXPECT_EQ(view.groups[0].severity, Severity::kWarning);  // the first finding's
    ASSERT_EQ(view.groups[0].rows.size(), 2u);
    EXPECT_EQ(view.groups[0].rows[0].id, "s");
    EXPECT_EQ(view.groups[0].rows[1].id, "r");
    // The summary goes by the severity of the finding's own rule: one error from the role and one
    // warning from the skill, although the merged group shows only a warning.
    EXPECT_EQ(view.summary, (IssueSummary{1, 1}));
}

TEST(PreparedView, NavigatorOrderAndDefaultFocusWithoutEntryPoints) {
    // Kind 7 is beyond the configuration: after every known kind inside its folder.
    const PreparedView view = PreparedView::build(
        ExplorerModel::build({node("z", "Zed", "B", 7), node("y", "Yak", "B", 1), node("x", "Xu", "A", 2),
                              node("w", "Xu", "A", 1), node("v", "Xu", "A", 1)},
                             {}),
        config_with({}));
    std::vector<std::string> order;
    for (const NavItem& item : view.items) order.push_back(item.id);
    // Folder A comes before B, and kind 1 before kind 2 inside A. Nodes w and v tie on folder,
    // kind and title, so they keep their input order.
    EXPECT_EQ(order, (std::vector<std::string>{"w", "v", "x", "y", "z"}));  // stable among equals
    // Unlike the navigator, the focus breaks the tie by id. Yak, Xu and Xu share the least kind,
    // Xu sorts first, and v is less than w.
    EXPECT_EQ(view.default_focus, "v");  // least kind, title, then id
    EXPECT_TRUE(view.groups.empty());
    EXPECT_EQ(view.summary, (IssueSummary{0, 0}));

    // An empty model has nothing to focus, so the optional stays empty.
    EXPECT_FALSE(PreparedView::build(ExplorerModel::build({}, {}), config_with({})).default_focus);
}

}  // namespace
}  // namespace velmar::explorer
