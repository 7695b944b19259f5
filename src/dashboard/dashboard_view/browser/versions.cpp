/*
 * Keeps the version list of one previewed dashboard, with the user's pick and the table selection
 * made from it. set_previewed names the dashboard and starts loading, deliver_versions fills the
 * rows for that id, and choose_version stores a pick that the next delivery turns into a
 * selection.
 */
#include "dashboard/dashboard_view/browser/versions.hpp"

#include <algorithm>
#include <string>

namespace velmar::dashboard_view {

std::optional<std::uint32_t> parse_version_key(std::string_view key) {
    if (!key.empty() && key.front() == '+') key.remove_prefix(1);
    // A lone "+" is empty by now and is refused like an empty key.
    if (key.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char digit : key) {
        if (digit < '0' || digit > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
        // Checking after each digit keeps the 64-bit value from wrapping; "4294967296" is refused
        // at its last digit.
        if (value > 0xffffffffull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

void VersionTable::set_previewed(std::string_view id) {
    // Naming the same id again keeps the rows and the pick on show while the new list loads.
    if (id != previewed_) {
        pending_.reset();
        latest_ = 0;
        rows_.clear();
        state_ = table::TableState::empty();
        ++generation_;
    }
    previewed_ = std::string(id);
    loading_ = true;
    loaded_ = false;
}

void VersionTable::clear() {
    previewed_.clear();
    pending_.reset();
    latest_ = 0;
    rows_.clear();
    state_ = table::TableState::empty();
    loading_ = loaded_ = false;
    ++generation_;
}

void VersionTable::deliver_versions(std::string_view id, std::vector<VersionRow> versions, std::uint8_t carried) {
    if (id != previewed_) return;
    std::stable_sort(versions.begin(), versions.end(),
                     [](const VersionRow& a, const VersionRow& b) { return a.number > b.number; });
    latest_ = versions.empty() ? 0 : versions.front().number;
    carried_ = carried;
    loading_ = false;
    loaded_ = true;
    for (VersionRow& row : versions) row.latest = row.number == latest_;
    rows_ = std::move(versions);
    // The defaults give max(20.8, min(20, 24)) = 20.8; a pitch of 40 gives 24.
    row_height_ = std::max(text_size * 1.6f, std::min(row_pitch - 6.0f, 24.0f));
    state_ = table::TableState::empty();
    if (pending_) state_.set_selection(std::to_string(*pending_));
    ++generation_;
}

// A key that does not parse clears the pick.
void VersionTable::choose_version(std::string_view row_key) { pending_ = parse_version_key(row_key); }

}  // namespace velmar::dashboard_view
