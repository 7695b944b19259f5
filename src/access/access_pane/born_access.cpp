/*
 * Turns the audience picked for a new dashboard or channel into at most one access request. The
 * item's id is settled first, because both kinds of request need a resource key; then the audience
 * decides between no request, a team level taken from the item's rungs, and visibility for the
 * organisation. Nothing is submitted here: the caller acts on the returned kind and request.
 */
#include "access/access_pane/born_access.hpp"

namespace velmar::access_pane {

std::vector<access::AccessLevel> team_rungs(BornItem::Kind kind) {
    if (kind == BornItem::Kind::kDashboard) return {access::AccessLevel::kViewer};
    return {access::AccessLevel::kViewer, access::AccessLevel::kEditor, access::AccessLevel::kOwner};
}

BornAccess born_access_intent(const BornItem& item, const Audience& audience, const PayloadText& payload_text,
                              bool mock_arm) {
    BornAccess born;
    born.name = item.name;
    std::optional<std::string> id = item.id;
    // A dashboard has no such fallback. The lookup is tested before the call because an empty
    // std::function throws when called.
    if (!id && item.kind == BornItem::Kind::kChannel && item.payload && payload_text) id = payload_text(*item.payload);
    // This comes before the audience is read, so even "Just me" reports kNoIdYet until an id is
    // known.
    if (!id || id->empty()) return born;  // kNoIdYet
    const access::ResourceKey resource = item.kind == BornItem::Kind::kDashboard
                                             ? access::ResourceKey::asset("DASHBOARD", *id)
                                             : access::ResourceKey{access::ResourceKind::channel(), *id};
    switch (audience.kind) {
        case Audience::Kind::kJustMe:
            born.kind = BornAccess::Kind::kStaysPrivate;
            return born;
        case Audience::Kind::kTeam: {
            const std::vector<access::AccessLevel> rungs = team_rungs(item.kind);
            if (rungs.empty()) {
                born.kind = BornAccess::Kind::kNoTeamRung;
                return born;
            }
            // A channel's three rungs give rungs[1], kEditor; a dashboard's single rung gives
            // kViewer.
            const access::AccessLevel rung = rungs.size() >= 2 ? rungs[1] : rungs[0];
            born.kind = BornAccess::Kind::kRequest;
            born.request = access::action::SetLevel{resource, access::Principal::team(audience.team), rung};
            return born;
        }
        case Audience::Kind::kEveryone:
            born.kind = BornAccess::Kind::kRequest;
            born.request = access::action::SetVisibility{resource, access::GeneralAccess::kOrganisation};
            // Set beside the visibility request, not in place of it.
            if (mock_arm && item.kind == BornItem::Kind::kDashboard) born.offline_dashboard = *id;
            return born;
    }
    return born;
}

}  // namespace velmar::access_pane
