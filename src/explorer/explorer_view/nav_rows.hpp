#pragma once
// The navigator's tree, prepared off the frame thread: the items that match the filter grouped by
// folder path or by kind, flattened under the collapsed-path set into the rows the pane shows.
// A row key is the row's path pieces joined by U+001F; an asset row's last piece is its id.
//
//   NavPrepared rows = prepare_nav_rows({query, items, kind_labels, skeleton, collapsed, mode});
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "explorer/explorer/prepared_view.hpp"

namespace velmar::explorer_view {

enum class NavMode : std::uint8_t { kFolders = 0, kKinds = 1 };

inline constexpr char kKeySeparator = '\x1F';

struct NavRow {
    std::string key;
    std::string label;  // the folder or group name, or the asset's title
    std::uint32_t depth = 1;
    bool branch = false;        // a folder or kind group row
    bool has_children = false;
    bool expanded = false;
    std::uint32_t assets = 0;      // asset rows below a branch
    std::optional<explorer::NavItem> item;  // asset rows only
};

struct NavInputs {
    std::string query;
    std::shared_ptr<const std::vector<explorer::NavItem>> items;
    std::shared_ptr<const std::vector<std::string>> kind_labels;
    std::shared_ptr<const std::vector<std::string>> skeleton;
    std::shared_ptr<const std::unordered_set<std::string>> collapsed;
    NavMode mode = NavMode::kFolders;
    // A change of grouping: the rows are flattened with every branch of the new tree added to
    // `collapsed`, but the ancestors of `reveal`'s row.
    bool regroup = false;
    std::optional<std::string> reveal;  // an asset id
};

struct NavPrepared {
    std::vector<NavRow> rows;               // visible rows, in display order
    std::vector<std::string> branch_keys;   // every branch row of the tree, shown or not
    std::vector<std::uint32_t> branch_depths;
    std::uint64_t generation = 0;
    NavMode mode = NavMode::kFolders;
    // A regrouping job's own collapsed set, and the asset whose path it left open.
    std::shared_ptr<const std::unordered_set<std::string>> collapsed;
    std::optional<std::string> revealed;
};

NavPrepared prepare_nav_rows(const NavInputs& inputs);

// The key of an asset's row in a mode, or the folder key of a folder path.
std::string asset_key(const explorer::NavItem& item, NavMode mode, const std::vector<std::string>& kind_labels);
std::string_view last_piece(std::string_view key);

}  // namespace velmar::explorer_view
