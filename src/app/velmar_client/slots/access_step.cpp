/*
 * Runs the access work of one pump through the ports, and turns access requests into text for
 * diagnostics. A run passes on what the hosts picked, then offers one share ask, settles the
 * births it can, and pumps the team pane last. Asks and births that can't be settled yet stay in
 * the step's own containers and are tried again on the next run. The refusal count is kept across
 * runs as well, so that a refusal is reported when the count moves and not on every pump.
 */
#include "app/velmar_client/slots/access_step.hpp"

#include <utility>

#include <fmt/format.h>

#include "app/velmar_client/app/debug_forms.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace {

std::string team_form(access::TeamId team) { return fmt::format("TeamId({})", team); }

std::string member_form(const access::PrincipalId& member) {
    return fmt::format("{}({})", member.kind == principals::PrincipalKind::kAgent ? "Agent" : "User", quoted(member.id));
}

// A principal that holds no team is taken to hold a user: `user_id()` is dereferenced without a
// test, so another sort of principal would need its own branch before that line.
std::string principal_form(const access::Principal& principal) {
    if (const auto team = principal.team_id()) return "Team(" + team_form(*team) + ")";
    return member_form(*principal.user_id());
}

std::string_view level_form(access::AccessLevel level) {
    switch (level) {
    case access::AccessLevel::kViewer: return "Viewer";
    case access::AccessLevel::kEditor: return "Editor";
    case access::AccessLevel::kOwner: return "Owner";
    default: return "NoLevel";
    }
}

}  // namespace

// Picks the overload of `Form` that matches the request held in the variant. A DeleteTeam for team
// 3 gives "DeleteTeam(TeamId(3))".
std::string debug_form(const access::AccessAction& request) {
    namespace act = access::action;
    // `std::visit` needs a call operator for every alternative of the request, so a new kind of
    // request doesn't compile until it gets one here. `pair` is a plain helper for the four
    // requests made of a team and a member.
    struct Form {
        std::string operator()(const act::CreateTeam& r) const { return "CreateTeam(" + quoted(r.name) + ")"; }
        std::string operator()(const act::DeleteTeam& r) const { return "DeleteTeam(" + team_form(r.team) + ")"; }
        std::string pair(std::string_view name, access::TeamId team, const access::PrincipalId& member) const {
            return fmt::format("{}({}, {})", name, team_form(team), member_form(member));
        }
        std::string operator()(const act::AddMember& r) const { return pair("AddMember", r.team, r.member); }
        std::string operator()(const act::RemoveMember& r) const { return pair("RemoveMember", r.team, r.member); }
        std::string operator()(const act::AddManager& r) const { return pair("AddManager", r.team, r.member); }
        std::string operator()(const act::RemoveManager& r) const { return pair("RemoveManager", r.team, r.member); }
        std::string operator()(const act::Watch& r) const {
            return "Watch(" + (r.resource ? "Some(" + access::debug_form(*r.resource) + ")" : std::string("None")) + ")";
        }
        std::string operator()(const act::SetLevel& r) const {
            return fmt::format("SetLevel({}, {}, {})", access::debug_form(r.resource), principal_form(r.principal), level_form(r.level));
        }
        std::string operator()(const act::RemoveAccess& r) const {
            return fmt::format("RemoveAccess({}, {})", access::debug_form(r.resource), principal_form(r.principal));
        }
        std::string operator()(const act::SetVisibility& r) const {
            return fmt::format("SetVisibility({}, {})", access::debug_form(r.resource),
                               r.general == access::GeneralAccess::kOrganisation ? "Organisation" : "Private");
        }
        std::string operator()(const act::Refresh&) const { return "Refresh"; }
        std::string operator()(const act::OpenTeam& r) const { return "OpenTeam(" + team_form(r.team) + ")"; }
        std::string operator()(const act::Host& r) const { return "Host(" + quoted(r.text) + ")"; }
    };
    return std::visit(Form{}, request);
}

// New asks join the queue before the offer, so one that finds the queue empty is offered in the
// same run. Births are applied before the team pump, so the refusal count read there is taken
// after them.
void AccessStep::run(AccessPorts& ports) {
    apply_host_picks(ports);
    for (ShareAsk& ask : ports.take_new_share_asks()) share_asks_.push_back(std::move(ask));
    offer_first_share(ports);
    decide_births(ports);
    pump_team(ports);
}

void AccessStep::apply_host_picks(AccessPorts& ports) {
    for (const std::uint32_t team : ports.take_team_picks()) {
        if (!ports.has_teams_window())
            ports.say("[access] Teams & people: this session has no Teams window (refused at boot; the layer arm is "
                      "owed)");
        ports.show_team(team);
    }
    // Taken before the arm is checked: in the live arm the changes are dropped here instead of
    // staying with the hosts until a later run.
    const std::vector<VisibilityChange> changes = ports.take_visibility_changes();
    // The live arm's server applies them itself.
    if (!ports.team_mock()) return;
    for (const VisibilityChange& change : changes)
        if (change.kind == "DASHBOARD" && !change.flag) ports.set_dashboard_visibility(change.key, change.level);
}

void AccessStep::pump_team(AccessPorts& ports) {
    TeamPump pumped;
    {
        // The inner braces end this span before the views are damaged, so it times the pane's pump
        // and the refusal line but not the redraw requests.
        const ui_shell::ScopedPerfSpan timed("team.pump");
        pumped = ports.pump_team(ports.now_ms());
        // Compares with != so that a count that starts over at a lower value is noticed too.
        // Several refusals in one pump give one line: going from 2 to 5 prints only the last text.
        if (pumped.refusals != refusals_seen_) {
            refusals_seen_ = pumped.refusals;
            if (pumped.refusal_text) ports.say(fmt::format("[access] refused -- {}", *pumped.refusal_text));
        }
    }
    // The views are damaged only when the pane changed, and the mark is set only when at least one
    // window took a reason to redraw.
    if (pumped.changed && ports.damage_access_views() > 0) ui_shell::perf_mark("live.team.moved", 1);
}

void AccessStep::offer_first_share(AccessPorts& ports) {
    // One ask a pump: the Share room shows one audience at a time.
    if (share_asks_.empty()) return;
    // Only the front ask is tried, which keeps the asks in order. With A and B queued, a busy host
    // leaves both in place; if A is declined it is popped, and B gets its offer on the next run.
    switch (ports.offer_share(share_asks_.front())) {
    case ShareOffer::kNotReady:
    case ShareOffer::kBusy:
        return;  // it waits at the front for the host to be free
    case ShareOffer::kTaken:
        ports.redraw(RedrawTarget::kRoot, "damage");
        [[fallthrough]];
    case ShareOffer::kNoHost:
    case ShareOffer::kDeclined:
        share_asks_.pop_front();
        return;
    }
}

void AccessStep::decide_births(AccessPorts& ports) {
    // One clock reading serves the whole run, so a birth taken now has age 0 and can't pass its
    // deadline on the run that first sees it.
    const std::uint64_t now = ports.now_ms();
    for (Birth& birth : ports.take_created_items()) {
        birth.stamp_ms = now;
        births_.push_back(std::move(birth));
    }
    std::vector<Birth> waiting;
    // The list is emptied into a temporary and the births still pending are gathered in `waiting`,
    // so a birth leaves the list unless the pending case puts it back.
    for (Birth& birth : std::exchange(births_, {})) {
        const BirthDecision decision = ports.decide_birth(birth);
        const std::string title = birth.title();
        switch (decision.kind) {
        case BirthDecision::Kind::kPending:
            // The deadline itself still waits: a birth stamped at 1000 is kept at 31000 and given
            // up at 31001. Giving up means not adding it to `waiting`, so the line is said once.
            if (now - birth.stamp_ms > kShareKeyDeadlineMs)
                ports.say(fmt::format("[access] {}: its share key never arrived -- stays private (the lane's deadline)",
                                      title));
            else
                // The id comes from the create reply, else from the channel listing; until then
                // nothing is granted, and nothing is said before the deadline.
                waiting.push_back(std::move(birth));
            break;
        case BirthDecision::Kind::kPrivate:
            ports.say(ports.team_mock()
                          ? fmt::format("[access] {}: stays private (mock: no creator stamp -- the Share dialog reads "
                                        "the fixture)",
                                        title)
                          : fmt::format("[access] {}: stays private (the create stamped you and Administrators)", title));
            break;
        case BirthDecision::Kind::kNoRung:
            ports.say(fmt::format("[access] {}: this kind has no rung for a team -- stays private", title));
            break;
        case BirthDecision::Kind::kAction:
            ports.say(fmt::format("[access] {}: born {}", title, decision.action));
            ports.apply_birth(decision);
            break;
        }
    }
    // The births kept here hold their order and their first stamp, so the deadline runs from when
    // each was first seen and not from the last try.
    births_ = std::move(waiting);
}

}  // namespace velmar::velmar_client
