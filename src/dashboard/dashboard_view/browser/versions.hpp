#pragma once
// The browser's version table for the previewed dashboard: versions listed newest first, the
// latest marked, and a version the user picked kept pending across deliveries for the same
// dashboard. Deliveries that arrive for a dashboard no longer previewed are dropped.
//
//   versions.set_previewed("d-1");                     // loading
//   versions.deliver_versions("d-1", std::move(list), 0);  // loaded, sorted, selection restored
//   versions.choose_version("12");                     // pending selection v12
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/table_model/table_state.hpp"

namespace velmar::dashboard_view {

struct VersionRow {
    std::uint32_t number = 0;
    std::string author;    // the author's display name, else the author id
    std::string saved_at;
    std::uint8_t carried = 0;
    bool latest = false;
    std::optional<std::uint64_t> avatar;  // the author's avatar key; none: derived from `author`
    bool photo = false;                   // the author's photo is loaded under the avatar key
};

struct VersionColumn {
    std::string_view title;
    float width;
    std::uint8_t flags;
};
inline constexpr VersionColumn kVersionColumns[] = {{"v", 110, 0}, {"Saved", 96, 0}, {"By", 120, 16}};
// The tree column that shows "v" and the number in place of the declared "v" column.
inline constexpr float kVersionTreeWidth = 56.0f;

// A row key: an optional "+", then decimal digits only, at most 4294967295.
std::optional<std::uint32_t> parse_version_key(std::string_view key);

class VersionTable {
public:
    void set_previewed(std::string_view id);
    // No dashboard: no rows, no pick, neither loading nor loaded.
    void clear();
    void deliver_versions(std::string_view id, std::vector<VersionRow> versions, std::uint8_t carried);
    void choose_version(std::string_view row_key);

    const std::string& previewed() const { return previewed_; }
    std::uint32_t latest() const { return latest_; }
    std::optional<std::uint32_t> pending() const { return pending_; }
    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }
    const std::vector<VersionRow>& rows() const { return rows_; }
    const table::TableState& state() const { return state_; }
    float row_height() const { return row_height_; }
    // Moves whenever the rows or the previewed dashboard change: the widget showing the table
    // takes a fresh view then.
    std::uint64_t generation() const { return generation_; }

    float row_pitch = 26.0f;
    float header_pitch = 28.0f;
    float text_size = 13.0f;

private:
    std::string previewed_;
    std::uint32_t latest_ = 0;
    std::optional<std::uint32_t> pending_;
    bool loading_ = false;
    bool loaded_ = false;
    std::uint8_t carried_ = 0;
    std::vector<VersionRow> rows_;
    table::TableState state_ = table::TableState::empty();
    float row_height_ = 20.8f;
    std::uint64_t generation_ = 0;
};

}  // namespace velmar::dashboard_view
