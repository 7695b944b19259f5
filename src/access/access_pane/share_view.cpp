#include "access/access_pane/share_view.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "access/access/rows.hpp"
#include "access/access_pane/fingerprint.hpp"
#include "access/principals/directory.hpp"
#include "base/unicode.hpp"

namespace velmar::access_pane {
namespace {

const access::Team* share_team(const std::vector<access::Team>& teams, access::TeamId id) {
    const auto found = std::ranges::find_if(teams, [id](const access::Team& team) { return team.id == id; });
    return found == teams.end() ? nullptr : &*found;
}

std::string team_secondary(const access::Team& team) {
    return fmt::format("Team · {} members", team.members.size());
}

}  // namespace

std::string ShareView::level_word(access::AccessLevel level) const {
    switch (level) {
        case access::AccessLevel::kViewer: return "Viewer";
        case access::AccessLevel::kEditor:
            return item_ && item_->editor_label ? *item_->editor_label : std::string("Editor");
        case access::AccessLevel::kOwner: return "Owner";
        default: return "";
    }
}

void ShareView::set_item(ShareItem item) {
    outbox_.push_back(access::action::Watch{item.key});
    item_ = std::move(item);
    open_ = true;
    dirty_ = true;
    expanded_.clear();
    level_menu_.reset();
    menu_target_.reset();
    notice_.reset();
    access_.reset();
    seen_item_.reset();
    seen_rows_.reset();
    seen_notice_.reset();
    rows_.clear();
    footer_.reset();
    clear_search();
    search_focus_ = false;
}

void ShareView::close() {
    if (!open_) return;
    open_ = false;
    dirty_ = true;
    outbox_.push_back(access::action::Watch{std::nullopt});
    level_menu_.reset();
    menu_target_.reset();
    notice_.reset();
    search_focus_ = false;
}

void ShareView::sync(const access::AccessPane& pane, const principals::Directory& directory) {
    if (seen_teams_ != pane.rev_teams) {
        seen_teams_ = pane.rev_teams;
        teams_ = pane.teams;
    }
    if (seen_item_ != pane.rev_item) {
        seen_item_ = pane.rev_item;
        // A record for another resource is never taken, even briefly.
        if (pane.item && item_ && pane.item->key == item_->key) access_ = pane.item;
        else access_.reset();
    }
    const auto counters = std::make_tuple(pane.rev_item, pane.rev_busy, pane.rev_teams,
                                          directory_fingerprint(directory), expansions_);
    if (seen_rows_ != counters) {
        seen_rows_ = counters;
        rows_.clear();
        admins_hint_.reset();
        empty_text_.clear();
        if (item_) {
            const bool manage = access_ && access_->can_manage;
            search_shown_ = manage;
            if (!manage) search_focus_ = false;
            if (access_) {
                std::vector<access::AccessEntry> entries = access_->entries;
                access::sort_access_rows(entries, directory.me_principal(), teams_, directory);
                for (const access::AccessEntry& entry : entries) {
                    rows_.push_back(build_row(entry, std::nullopt, pane, directory));
                    const std::optional<access::TeamId> team_id = entry.principal.team_id();
                    if (!team_id || !expanded_.contains(*team_id)) continue;
                    if (const access::Team* team = share_team(teams_, *team_id))
                        for (const access::AccessEntry& member : access::team_entries(entry, *team))
                            rows_.push_back(build_row(member, team->id, pane, directory));
                }
                if (entries.empty())
                    empty_text_ = manage ? "No people or teams have been added — access is set by General access below."
                                         : "No people or teams have been added — access is set by General access "
                                           "below. Managed by administrators.";
                if (access::admin_team(pane.teams))
                    admins_hint_ = fmt::format("Admins always have access · {}", access::admin_count(pane.teams));
                for (GeneralOption& option : item_->options) {
                    option.selected = (option.code == access::GeneralAccess::kOrganisation) == access_->organisation;
                    option.enabled = manage;
                }
            }
        }
    }
    if (seen_notice_ != pane.rev_notice) {
        seen_notice_ = pane.rev_notice;
        footer_ = pane.notice;
    }
    if (query_waiting_) {
        query_waiting_ = false;
        results_.clear();
        selected_result_.reset();
        if (!unicode::trim(search_text_).empty()) {
            std::vector<access::Principal> leave_out;
            if (access_)
                for (const access::AccessEntry& entry : access_->entries) leave_out.push_back(entry.principal);
            for (access::Principal& found :
                 access::search_principals(search_text_, true, true, teams_, directory, leave_out)) {
                ShareResult result{found, {}, {}};
                if (const auto team = found.team_id()) {
                    if (const access::Team* known = share_team(teams_, *team)) {
                        result.name = known->name;
                        result.secondary = team_secondary(*known);
                    }
                } else {
                    result.name = directory.display_or_id(*found.user_id());
                    result.secondary = found.user_id()->id;
                }
                results_.push_back(std::move(result));
            }
        }
    }
}

ShareRow ShareView::build_row(const access::AccessEntry& entry, std::optional<access::TeamId> member_of,
                              const access::AccessPane& pane, const principals::Directory& directory) const {
    ShareRow row{entry.principal, {}, {}, {}, {}, std::nullopt, std::nullopt, entry.level};
    const bool manage = access_ && access_->can_manage;
    if (const auto team_id = entry.principal.team_id()) {
        row.key = fmt::format("t:{}", *team_id);
        if (const access::Team* team = share_team(teams_, *team_id)) {
            row.name = team->name;
            row.secondary = team_secondary(*team);
            if (!member_of) {
                row.team = team->id;
                row.toggle = !team->members.empty();
                row.expanded = expanded_.contains(team->id);
            }
        } else {
            row.name = access::principal_display_name(entry.principal, teams_, directory);
        }
    } else {
        const access::PrincipalId& who = *entry.principal.user_id();
        row.key = "u:" + who.id;
        row.is_me = directory.me_principal() == who;
        row.name = directory.display_or_id(who);
        row.secondary = who.id;
        const principals::User* user = directory.get(who);
        row.photo = user && user->photo == principals::PhotoState::kPresent;
    }
    row.level_text = level_word(entry.level);
    row.custom = entry.level == access::AccessLevel::kNoLevel && !member_of;
    if (member_of) {
        row.member = true;
        row.key = fmt::format("v:{}:{}", *member_of, row.key);
        row.team = *member_of;
        if (const access::Team* team = share_team(teams_, *member_of)) row.via = "via " + team->name;
        row.remove_button = manage;
    }
    row.level_cell = entry.level != access::AccessLevel::kNoLevel && !member_of && manage && !row.is_me;
    row.pending = item_ && pane.access_busy(item_->key, entry.principal);
    return row;
}

void ShareView::add_principal(const access::Principal& principal) {
    if (item_) {
        const access::AccessLevel level = access::default_grant_level(item_->levels);
        if (level != access::AccessLevel::kNoLevel)
            outbox_.push_back(access::action::SetLevel{item_->key, principal, level});
    }
    clear_search();
}

void ShareView::clear_search() {
    search_text_.clear();
    results_.clear();
    selected_result_.reset();
    query_waiting_ = false;
}

void ShareView::dismiss_search() {
    search_focus_ = false;
    if (!search_text_.empty()) clear_search();
}

void ShareView::type(std::string_view text) {
    if (!open_ || !search_focus_) return;
    search_text_ += text;
    query_waiting_ = true;
}

void ShareView::toggle_team(access::TeamId team) {
    if (!expanded_.erase(team)) expanded_.insert(team);
    ++expansions_;
}

void ShareView::open_level_menu(std::size_t row) {
    if (row >= rows_.size() || !rows_[row].level_cell || !item_) return;
    std::vector<std::pair<std::string, access::AccessLevel>> entries;
    for (const access::AccessLevel level : item_->levels) entries.emplace_back(level_word(level), level);
    entries.emplace_back("Remove access", access::AccessLevel::kNoLevel);
    level_menu_ = std::move(entries);
    menu_target_ = rows_[row].principal;
}

void ShareView::apply_menu_choice(std::size_t entry) {
    const auto menu = std::exchange(level_menu_, std::nullopt);
    const auto target = std::exchange(menu_target_, std::nullopt);
    if (!item_ || !target || !menu || entry >= menu->size()) return;
    const access::AccessLevel level = (*menu)[entry].second;
    if (level == access::AccessLevel::kNoLevel) outbox_.push_back(access::action::RemoveAccess{item_->key, *target});
    else outbox_.push_back(access::action::SetLevel{item_->key, *target, level});
}

void ShareView::set_general_access(access::GeneralAccess code) {
    if (!item_ || !access_ || !access_->can_manage) return;
    outbox_.push_back(access::action::SetVisibility{item_->key, code});
}

void ShareView::release_result(std::size_t index) {
    const auto pressed = std::exchange(pressed_result_, std::nullopt);
    if (!open_ || pressed != index || index >= results_.size()) return;
    add_principal(results_[index].principal);
}

void ShareView::release_member_remove(std::size_t row) {
    if (!open_ || row >= rows_.size() || !rows_[row].remove_button || !rows_[row].team) return;
    const access::TeamId team = *rows_[row].team;
    const access::Team* known = share_team(teams_, team);
    notice_ = rows_[row].name + "'s access comes from " + (known ? known->name : std::string()) +
              ". Change the team's membership to remove it.";
    notice_team_ = team;
}

void ShareView::release_open_team() {
    if (!notice_) return;
    outbox_.push_back(access::action::OpenTeam{notice_team_});
    notice_.reset();
}

bool ShareView::on_key(ShareKey key) {
    if (!open_) return false;
    if (level_menu_) {
        if (key == ShareKey::kEscape) {
            level_menu_.reset();
            menu_target_.reset();
        }
        return true;
    }
    switch (key) {
        case ShareKey::kUp:
            if (search_focus_ && selected_result_ && *selected_result_ > 0) --*selected_result_;
            break;
        case ShareKey::kDown:
            if (!search_focus_ || results_.empty()) break;
            selected_result_ = selected_result_ ? std::min(*selected_result_ + 1, results_.size() - 1) : 0;
            break;
        case ShareKey::kEnter:
            if (!search_focus_) close();
            else if (selected_result_ && *selected_result_ < results_.size())
                add_principal(results_[*selected_result_].principal);
            break;
        case ShareKey::kEscape:
            if (!results_.empty()) dismiss_search();
            else if (notice_) notice_.reset();
            else close();
            break;
        case ShareKey::kTab:
            if (search_shown_) search_focus_ = !search_focus_;
            break;
        case ShareKey::kBackspace:
            if (search_focus_ && !search_text_.empty()) {
                std::size_t cut = search_text_.size() - 1;
                while (cut > 0 && (static_cast<unsigned char>(search_text_[cut]) & 0xC0) == 0x80) --cut;
                search_text_.erase(cut);
                query_waiting_ = true;
            }
            break;
    }
    return true;
}

ShareView::Motion ShareView::animate(float dt) {
    return step_sheet(sheet_progress_, open_, dt, std::exchange(dirty_, false));
}

}  // namespace velmar::access_pane
