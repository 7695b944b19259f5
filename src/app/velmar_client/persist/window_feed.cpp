// What the dashboard windows follow of the host once a pump: each panel's saved or unsaved mark,
// the counters that say when a mark may have moved, the windows' titles and the visiting banner.
#include <fmt/format.h>

#include "app/velmar_client/persist/persist_host.hpp"
#include "base/hash.hpp"

namespace velmar::velmar_client {

std::optional<PanelBadge> PersistHost::dirty_state(std::uint64_t panel) const {
    const PanelStatus status = panel_status(panel);
    const auto pinned = [&]() -> std::optional<std::uint32_t> {
        const auto at = records_.find(panel);
        return at == records_.end() ? std::nullopt : at->second.pinned;
    };
    switch (status.kind) {
        case PanelStatus::Kind::kOwn:
            if (!status.dirty) return std::nullopt;
            return PanelBadge{.pinned = pinned(), .state = 1};
        case PanelStatus::Kind::kForeign: {
            PanelBadge badge{.owner_id = status.owner_id, .owner_name = status.owner_name, .pinned = pinned()};
            switch (status.state) {
                case PanelStatus::Foreign::kClean: badge.state = 2; break;
                case PanelStatus::Foreign::kFollowed: badge.state = 3; break;
                case PanelStatus::Foreign::kDirty: badge.state = 4; break;
            }
            return badge;
        }
        case PanelStatus::Kind::kPlaceholder: return PanelBadge{.state = 6};
        case PanelStatus::Kind::kNoRecord: return std::nullopt;
    }
    return std::nullopt;
}

std::array<std::uint64_t, 5> PersistHost::change_counters() const {
    // What every record's caption shows, saved or scratch, and whose eyes it is judged by: the
    // mark, the badge's owner, pin and state, and the stored name. A layout never stored, a change
    // of user, a new directory name or a rename move the captions as surely as a dirty record does.
    SipHasher13 marks(0, 0);
    const auto text = [&](std::string_view bytes) {
        marks.write_u64(bytes.size());
        marks.write(bytes);
    };
    marks.write(current_user());
    for (const auto& [panel, doc] : sorted_records()) {
        marks.write_u64(panel);
        // The badge's state holds the mark as well: one status look a record.
        const std::optional<PanelBadge> badge = dirty_state(panel);
        marks.write_u64(badge ? std::uint64_t{1} + badge->state : 0);
        if (badge) {
            text(badge->owner_id);
            text(badge->owner_name);
            marks.write_u64(badge->pinned ? std::uint64_t{1} + *badge->pinned : 0);
        }
        text(panel_name(panel));
    }
    for (const auto& [panel, doc_id] : placeholders_) marks.write_u64(panel);
    return {generation_, reload_count_, records_.size(), placeholders_.size(), marks.finish()};
}

std::string PersistHost::panel_name(std::uint64_t panel) const {
    const auto at = records_.find(panel);
    return at == records_.end() ? std::string{} : at->second.name;
}

std::string PersistHost::window_title(std::size_t window, std::optional<std::size_t> selected) const {
    const std::string user = current_user();
    if (window >= window_panels_.size() || !selected || *selected >= window_panels_[window].size())
        return fmt::format("dashboard \u2014 {}", user);
    const auto& [panel, caption] = window_panels_[window][*selected];
    const auto at = records_.find(panel);
    const bool mark = placeholders_.contains(panel) ? false : at == records_.end() || at->second.dirty();
    return fmt::format("dashboard \u2014 {} \u2014 {}{}", user, caption, mark ? "*" : "");
}

std::optional<VisitBanner> PersistHost::visit_banner() const {
    if (!visit_) return std::nullopt;
    return VisitBanner{visit_->user_id, visit_->display_name, visit_->count};
}

}  // namespace velmar::velmar_client
