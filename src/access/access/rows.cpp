/*
 * Turns team lists, directory entries and access entries into the texts, checks and ordered rows
 * of the access views, keeping no state between calls. Both searches build one Needle, filter the
 * teams or directory entries with it and hand what is left to sorted_by_lowered. Access rows take
 * another path: access_row_order first asks row_order_before_names and resolves names through
 * principal_display_name only on a tie. Names come from the teams and directory passed in, so a
 * sort is only as complete as those two.
 */
#include "access/access/rows.hpp"

#include <algorithm>

#include "access/principals/directory.hpp"
#include "base/unicode.hpp"

namespace velmar::access {
namespace {

using unicode::to_lower;

// A lower-cased needle; the empty one matches everything.
struct Needle {
    // Trimmed and lowered once per search: " ADA " becomes "ada" and finds "Adam", while a query
    // of blanks ends up empty and matches every text.
    std::string lowered;
    explicit Needle(std::string_view query) : lowered(to_lower(unicode::trim(query))) {}
    bool matches(std::string_view text) const {
        return lowered.empty() || to_lower(text).find(lowered) != std::string::npos;
    }
    // One matching text is enough, but the needle has to lie within a single one; a query that
    // runs from the name into the id finds nothing.
    bool matches(const principals::User& user) const {
        return matches(user.display) || matches(user.name) || matches(user.principal.id);
    }
};

// Carries the sort key beside its item, so comparisons during the sort don't lower the text again.
template <class Item>
struct Keyed {
    std::string lowered;
    Item item;
};

// Stable sort by a lower-cased text, lowering each text once.
template <class Item, class TextOf>
std::vector<Item> sorted_by_lowered(std::vector<Item> items, TextOf text_of) {
    std::vector<Keyed<Item>> keyed;
    keyed.reserve(items.size());
    for (Item& item : items) {
        // The key has to be taken before the next line moves the item away, since the text may
        // live inside it, as a PersonRow's display does.
        std::string lowered = to_lower(text_of(item));
        keyed.push_back({std::move(lowered), std::move(item)});
    }
    // Only the key is compared, so "Quant" and "quant" tie and stay in the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed<Item>& a, const Keyed<Item>& b) { return a.lowered < b.lowered; });
    std::vector<Item> sorted;
    sorted.reserve(keyed.size());
    for (Keyed<Item>& entry : keyed) sorted.push_back(std::move(entry.item));
    return sorted;
}

// The result points into the caller's teams and lives no longer than they do; null when no team
// has the id.
const Team* find_team(std::span<const Team> teams, TeamId id) {
    const auto found = std::find_if(teams.begin(), teams.end(), [id](const Team& team) { return team.id == id; });
    return found == teams.end() ? nullptr : &*found;
}

// False for every entry when nobody is signed in, and for team entries, which have no user id to
// compare.
bool is_me(const AccessEntry& entry, const std::optional<PrincipalId>& me) {
    const PrincipalId* user = entry.principal.user_id();
    return me && user && *user == *me;
}

// Smaller ranks go first: a level before no level, higher levels before lower.
int level_rank(AccessLevel level) {
    switch (level) {
        case AccessLevel::kOwner: return 0;
        case AccessLevel::kEditor: return 1;
        case AccessLevel::kViewer: return 2;
        // Entries without a level land here and sort below viewers.
        default: return 3;
    }
}

// Steps 1 to 3 of the row order: -1 when `a` goes first, 1 when `b` does, 0 to compare names.
int row_order_before_names(const AccessEntry& a, const AccessEntry& b, const std::optional<PrincipalId>& me) {
    // Settled before levels are looked at: the signed-in person's viewer row stands above someone
    // else's owner row.
    const bool a_me = is_me(a, me), b_me = is_me(b, me);
    if (a_me != b_me) return a_me ? -1 : 1;
    const int a_rank = level_rank(a.level), b_rank = level_rank(b.level);
    if (a_rank != b_rank) return a_rank < b_rank ? -1 : 1;
    // Reached only at equal rank, so an editor team goes before an editor person but after an
    // owner person.
    if (a.principal.is_team() != b.principal.is_team()) return a.principal.is_team() ? -1 : 1;
    return 0;
}

}  // namespace

// The stored text is shown only for kRejected and kNotConfirmed; the other codes have a fixed
// sentence and ignore it. The return after the switch covers a value outside the enumerators.
std::string AccessError::message() const {
    switch (code) {
        case Code::kNotFound: return "That no longer exists.";
        case Code::kPermissionDenied: return "You don't have permission to do that.";
        case Code::kNameExists: return "A team with that name exists already.";
        case Code::kDerived: return "Their access comes from a team \u2014 change the team's membership to remove it.";
        case Code::kRejected:
        case Code::kNotConfirmed: return text;
        case Code::kUnavailable: return "The server is unavailable right now.";
        case Code::kUnsupported: return "Not supported here.";
    }
    return text;
}

// The first failing check decides, in the order blank, slash, taken. With a team "quant" in the
// list, "  Quant " is trimmed, lowered and refused as kTaken. The answer holds only for the list
// passed in.
std::expected<std::string, TeamNameProblem> validate_team_name(std::string_view name, std::span<const Team> teams) {
    const std::string_view trimmed = unicode::trim(name);
    if (trimmed.empty()) return std::unexpected(TeamNameProblem::kEmpty);
    if (trimmed.find('/') != std::string_view::npos) return std::unexpected(TeamNameProblem::kSlash);
    const std::string lowered = to_lower(trimmed);
    for (const Team& team : teams)
        if (to_lower(team.name) == lowered) return std::unexpected(TeamNameProblem::kTaken);
    // Copied because trimmed is merely a view into the caller's text; the capitals are kept as
    // typed.
    return std::string(trimmed);
}

AccessError to_access_error(TeamNameProblem problem) {
    switch (problem) {
        case TeamNameProblem::kEmpty: return AccessError::rejected("Enter a team name");
        case TeamNameProblem::kSlash: return AccessError::rejected("Team names can't contain '/'");
        case TeamNameProblem::kTaken: return AccessError::name_exists();
    }
    return AccessError::name_exists();
}

const Team* admin_team(std::span<const Team> teams) {
    const auto found = std::find_if(teams.begin(), teams.end(), [](const Team& team) { return team.admin; });
    return found == teams.end() ? nullptr : &*found;
}

// Counts the first admin team alone, whereas is_administrator accepts membership in any admin
// team. With two such teams the count can therefore be lower than the number of administrators.
std::size_t admin_count(std::span<const Team> teams) {
    const Team* admins = admin_team(teams);
    return admins ? admins->members.size() : 0;
}

bool is_administrator(const PrincipalId& who, std::span<const Team> teams) {
    return std::any_of(teams.begin(), teams.end(), [&who](const Team& team) { return team.admin && team.has_member(who); });
}

// A principal without a user id is looked up as a team. A team missing from the list yields an
// empty name, which sorts ahead of the named teams of its level.
std::string principal_display_name(const Principal& principal, std::span<const Team> teams,
                                   const principals::Directory& directory) {
    if (const PrincipalId* user = principal.user_id()) return directory.display_or_id(*user);
    const Team* team = find_team(teams, *principal.team_id());
    return team ? team->name : std::string();
}

// An editor team with three members gives three editor entries, each recording the team as its
// source. Someone who also has access another way is not merged here.
std::vector<AccessEntry> team_entries(const AccessEntry& team_entry, const Team& team) {
    std::vector<AccessEntry> entries;
    entries.reserve(team.members.size());
    for (const PrincipalId& member : team.members)
        entries.push_back({Principal::user(member), AccessSource::via_team(team.id), team_entry.level});
    return entries;
}

bool access_row_order(const AccessEntry& a, const AccessEntry& b, const std::optional<PrincipalId>& me,
                      std::span<const Team> teams, const principals::Directory& directory) {
    // Names are looked up and lowered only when the earlier steps tie. Equal names give false both
    // ways round, as the strict ordering of std::stable_sort requires.
    if (const int order = row_order_before_names(a, b, me); order != 0) return order < 0;
    return to_lower(principal_display_name(a.principal, teams, directory)) <
           to_lower(principal_display_name(b.principal, teams, directory));
}

void sort_access_rows(std::vector<AccessEntry>& rows, const std::optional<PrincipalId>& me,
                      std::span<const Team> teams, const principals::Directory& directory) {
    std::stable_sort(rows.begin(), rows.end(), [&](const AccessEntry& a, const AccessEntry& b) {
        return access_row_order(a, b, me, teams, directory);
    });
}

// Teams and people are filtered and sorted separately, then appended, so a team "Zeta" still comes
// before a person "Ada". An empty query lists everyone eligible who is not in leave_out.
std::vector<Principal> search_principals(std::string_view query, bool want_teams, bool want_people,
                                         std::span<const Team> teams, const principals::Directory& directory,
                                         std::span<const Principal> leave_out) {
    const Needle needle(query);
    const auto left_out = [&leave_out](const Principal& principal) {
        return std::find(leave_out.begin(), leave_out.end(), principal) != leave_out.end();
    };
    std::vector<Principal> found;
    if (want_teams) {
        std::vector<const Team*> matching;
        for (const Team& team : teams)
            if (!team.admin && needle.matches(team.name) && !left_out(Principal::team(team.id)))
                matching.push_back(&team);
        for (const Team* team : sorted_by_lowered(std::move(matching), [](const Team* team) { return team->name; }))
            found.push_back(Principal::team(team->id));
    }
    if (want_people) {
        std::vector<const principals::User*> matching;
        for (const principals::User& user : directory.entries()) {
            if (user.principal.kind != principals::PrincipalKind::kUser) continue;  // agents are never offered
            if (needle.matches(user) && !left_out(Principal::user(user.principal))) matching.push_back(&user);
        }
        for (const principals::User* user :
             sorted_by_lowered(std::move(matching), [](const principals::User* user) { return user->display; }))
            found.push_back(Principal::user(user->principal));
    }
    return found;
}

std::vector<PersonRow> people_rows(std::string_view query, std::span<const Team> teams,
                                   const principals::Directory& directory) {
    const Needle needle(query);
    // Sorted in a copy because the span is read-only; doing it once up front gives every row its
    // team ids in sort_teams order.
    std::vector<Team> sorted(teams.begin(), teams.end());
    sort_teams(sorted);
    std::vector<PersonRow> rows;
    for (const principals::User& user : directory.entries()) {
        if (user.principal.kind != principals::PrincipalKind::kUser || !needle.matches(user)) continue;
        PersonRow row{user.principal, user.display, user.principal.id, {}, false};
        for (const Team& team : sorted) {
            if (!team.has_member(user.principal)) continue;
            // An admin team sets the flag and never enters the list: a member of admin team 9 and
            // of team 3 gets admin true and teams {3}.
            if (team.admin) row.admin = true;
            else row.teams.push_back(team.id);
        }
        rows.push_back(std::move(row));
    }
    return sorted_by_lowered(std::move(rows), [](const PersonRow& row) { return row.display; });
}

// Goes by position, not by rank, so the caller's order matters: owner, editor, viewer gives
// editor, and a lone viewer gives viewer.
AccessLevel default_grant_level(std::span<const AccessLevel> offered) {
    if (offered.empty()) return AccessLevel::kNoLevel;
    return offered.size() == 1 ? offered[0] : offered[1];
}

}  // namespace velmar::access
