#pragma once
// Pure helpers over access records that the panes and both backends share: error texts, the
// team-name check, team lookups, the who-has-access order, people and team search, and the
// people list of the team administration view. Names compare by their Unicode lower-cased text,
// byte-wise; every sort is stable.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "access/access/backend.hpp"
#include "access/access/model.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::access {

enum class TeamNameProblem : std::uint8_t { kEmpty = 0, kSlash = 1, kTaken = 2 };

// The trimmed name (inner blanks kept), or why it is refused: blank, holds '/', or taken by a
// team whose lower-cased name is the same.
std::expected<std::string, TeamNameProblem> validate_team_name(std::string_view name, std::span<const Team> teams);
// The error a backend answers for a refused name.
AccessError to_access_error(TeamNameProblem problem);

// One person of the team administration view.
struct PersonRow {
    PrincipalId principal;
    std::string display;
    std::string handle;          // the principal's id, the e-mail handle
    std::vector<TeamId> teams;   // the non-admin teams the person belongs to
    bool admin = false;          // member of an admin team

    friend bool operator==(const PersonRow&, const PersonRow&) = default;
};

const Team* admin_team(std::span<const Team> teams);
// Members of the first admin team; 0 without one.
std::size_t admin_count(std::span<const Team> teams);
bool is_administrator(const PrincipalId& who, std::span<const Team> teams);

// A team's name (empty when the list lacks it), or a person's display text (else the id).
std::string principal_display_name(const Principal& principal, std::span<const Team> teams,
                                   const principals::Directory& directory);

// The people behind a team's entry: one `ViaTeam` entry per member, at the team entry's level.
std::vector<AccessEntry> team_entries(const AccessEntry& team_entry, const Team& team);

// The who-has-access order, true when `a` goes before `b`: the signed-in user first, then higher
// levels (no level last), teams before people, then lower-cased names; equal names: neither.
bool access_row_order(const AccessEntry& a, const AccessEntry& b, const std::optional<PrincipalId>& me,
                      std::span<const Team> teams, const principals::Directory& directory);
// Stable sort of the who-has-access rows in `access_row_order`.
void sort_access_rows(std::vector<AccessEntry>& rows, const std::optional<PrincipalId>& me,
                      std::span<const Team> teams, const principals::Directory& directory);

// People and teams to add: matching non-admin teams by name, then matching people (never agents),
// each group in name order, leaving out `leave_out`.
std::vector<Principal> search_principals(std::string_view query, bool want_teams, bool want_people,
                                         std::span<const Team> teams, const principals::Directory& directory,
                                         std::span<const Principal> leave_out);

std::vector<PersonRow> people_rows(std::string_view query, std::span<const Team> teams,
                                   const principals::Directory& directory);

// The level a sharing dialog gives a principal it adds: the second offered, the only one, or none.
AccessLevel default_grant_level(std::span<const AccessLevel> offered);

}  // namespace velmar::access
