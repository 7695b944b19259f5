#include "app/velmar_client/slots/access_step.hpp"

#include <utility>

#include <fmt/format.h>

#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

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
    const std::vector<VisibilityChange> changes = ports.take_visibility_changes();
    // The live arm's server applies them itself.
    if (!ports.team_mock()) return;
    for (const VisibilityChange& change : changes)
        if (change.kind == "DASHBOARD" && !change.flag) ports.set_dashboard_visibility(change.key, change.level);
}

void AccessStep::pump_team(AccessPorts& ports) {
    TeamPump pumped;
    {
        const ui_shell::ScopedPerfSpan timed("team.pump");
        pumped = ports.pump_team(ports.now_ms());
        if (pumped.refusals != refusals_seen_) {
            refusals_seen_ = pumped.refusals;
            if (pumped.refusal_text) ports.say(fmt::format("[access] refused -- {}", *pumped.refusal_text));
        }
    }
    if (pumped.changed && ports.damage_access_views() > 0) ui_shell::perf_mark("live.team.moved", 1);
}

void AccessStep::offer_first_share(AccessPorts& ports) {
    // One ask a pump: the Share room shows one audience at a time.
    if (share_asks_.empty()) return;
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
    const std::uint64_t now = ports.now_ms();
    for (Birth& birth : ports.take_created_items()) {
        birth.stamp_ms = now;
        births_.push_back(std::move(birth));
    }
    std::vector<Birth> waiting;
    for (Birth& birth : std::exchange(births_, {})) {
        const BirthDecision decision = ports.decide_birth(birth);
        const std::string title = birth.title();
        switch (decision.kind) {
        case BirthDecision::Kind::kPending:
            if (now - birth.stamp_ms > kShareKeyDeadlineMs)
                ports.say(fmt::format("[access] {}: its share key never arrived -- stays private (the lane's deadline)",
                                      title));
            else {
                // The id comes from the create reply, else from the channel listing; until then nothing is granted.
                if (!std::exchange(birth.told_waiting, true))
                    ports.say(fmt::format("[access] {}: no id yet -- the grant waits for its share key", title));
                waiting.push_back(std::move(birth));
            }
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
    births_ = std::move(waiting);
}

}  // namespace velmar::velmar_client
