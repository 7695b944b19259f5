#pragma once
// What a view preparation derives from a model under a configuration, off the frame thread:
// the findings of validation grouped under their headings with their counts, the worst severity
// of every node, the navigator's items in display order, the node to focus first and the
// configuration's fingerprint. The explorer adopts it whole.
//
//   PreparedView view = PreparedView::build(std::move(model), config);   // on a worker
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "explorer/explorer/config.hpp"
#include "explorer/explorer/model.hpp"

namespace velmar::explorer {

inline constexpr std::string_view kBrokenReferences = "Broken references";

struct Issue {
    std::string heading;
    std::string title;                  // the node's title, or the id text without a node
    std::optional<std::string> detail;  // the missing id, or the node's tag
    std::uint32_t node = 0;             // id index
    Severity severity = Severity::kWarning;
    friend bool operator==(const Issue&, const Issue&) = default;
};

struct IssueRow {
    std::string id;
    std::string title;
    std::optional<std::string> detail;
    bool broken = false;  // the heading is exactly "Broken references"
    friend bool operator==(const IssueRow&, const IssueRow&) = default;
};

struct IssueSummary {
    std::uint64_t errors = 0;  // findings, not groups
    std::uint64_t warnings = 0;
    friend bool operator==(const IssueSummary&, const IssueSummary&) = default;
};

struct IssueGroup {
    std::string heading;
    Severity severity = Severity::kWarning;  // of the group's first finding
    std::vector<IssueRow> rows;
    friend bool operator==(const IssueGroup&, const IssueGroup&) = default;

    struct Collected;
    static Collected collect(const std::vector<Issue>& findings, const ExplorerModel& model);
};

struct IssueGroup::Collected {
    std::vector<IssueGroup> groups;
    IssueSummary summary;
};

inline constexpr std::uint8_t kNoSeverity = 2;

struct NavItem {
    std::string id;
    std::string folder;
    std::string title;
    KindId kind = 0;
    std::uint32_t node = 0;                 // id index
    std::uint8_t severity = kNoSeverity;    // 0 warning, 1 error, 2 none
    friend bool operator==(const NavItem&, const NavItem&) = default;

    // One item a node, in model order, unsorted.
    static std::vector<NavItem> collect(const ExplorerModel& model,
                                        const std::unordered_map<std::uint32_t, Severity>& worst);
};

// Findings in order: broken references in edge order, then each rule's, node by node.
std::vector<Issue> validate(const ExplorerModel& model, const std::vector<RequiredIncoming>& lint);
std::unordered_map<std::uint32_t, Severity> worst_severity_by_node(const std::vector<Issue>& findings);
// Stable sort by folder, kind (out-of-range kinds after every known one), title; bytes compared.
void nav_order(std::vector<NavItem>& items, std::size_t kind_count);
// The least entry-point item by (kind, title, id), else the least item; none without items.
std::optional<std::string> default_focus(const std::vector<NavItem>& sorted, const ExplorerConfig& config);

struct PreparedView {
    ExplorerModel model;
    std::vector<IssueGroup> groups;
    IssueSummary summary;
    std::vector<NavItem> items;
    std::optional<std::string> default_focus;
    std::uint64_t fingerprint = 0;

    // Pure: reads the configuration, consumes the model; runs on any thread.
    static PreparedView build(ExplorerModel model, const ExplorerConfig& config);
};

}  // namespace velmar::explorer
