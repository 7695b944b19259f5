/*
 * Moves a batch of session events into the App's connection status and then to the delivery lanes,
 * and keeps the root chip in line with that status. deliver() writes the status and refresh_chip()
 * reads it, so calling them in that order shows a change in the same pump. The shown status is
 * kept apart from the current one, which is how refresh_chip() notices a difference.
 */
#include "app/velmar_client/frame/session_drain.hpp"

#include <fmt/format.h>

namespace velmar::velmar_client {

namespace {

// What a lane's slot says when a session item reaches its mock arm; the data lane drops silently.
constexpr std::string_view kDropLines[kDeliveryLaneCount] = {
    "[service-slot] session event on the mock/replay arm; dropped -- no session exists here",
    "[hub] a session frame reached the MOCK feed; dropped",
    "[agent-slot] session event on the mock arm; dropped -- no session exists here",
    "[asset-slot] session event on the mock arm; dropped -- no session exists here",
    "[team-slot] session event on the mock arm; dropped -- no session exists here",
    "",
    "[wire-slot] session event on the mock arm; dropped -- no session exists here",
    "",
};

// Maps an event to the status it implies. An ordinary frame gives nullopt, meaning the status
// stays as it was.
struct StatusOf {
    std::optional<SessionStatus> operator()(const session::SessionAuthenticated& item) const {
        return StatusConnected{item.user_email, item.server_version};
    }
    std::optional<SessionStatus> operator()(const session::SessionReconnecting& item) const {
        return StatusConnecting{static_cast<std::int32_t>(item.attempt)};
    }
    std::optional<SessionStatus> operator()(const session::SessionDisconnected&) const { return StatusDisconnected{}; }
    std::optional<SessionStatus> operator()(const session::SessionFrame&) const { return std::nullopt; }
};

}  // namespace

StatusChip status_chip(const SessionStatus& status, std::string_view env_name) {
    if (std::holds_alternative<StatusMock>(status)) return {"Mock services \u00b7 local, no server session", ChipTone::kNormal};
    // Attempt 0 is the first connection and reads "Connecting"; attempt 3 reads "Reconnecting"
    // with "(attempt 3)".
    if (const auto* connecting = std::get_if<StatusConnecting>(&status)) {
        if (connecting->attempt == 0) return {fmt::format("Connecting \u2026 {}", env_name), ChipTone::kInProgress};
        return {fmt::format("Reconnecting \u2026 {} (attempt {})", env_name, connecting->attempt), ChipTone::kInProgress};
    }
    if (const auto* connected = std::get_if<StatusConnected>(&status))
        return {fmt::format("Connected \u00b7 {} \u00b7 {} \u00b7 server {}", env_name, connected->user_email, connected->server_version),
                ChipTone::kNormal};
    return {fmt::format("Disconnected \u00b7 {}", env_name), ChipTone::kFailed};
}

void SessionDrain::deliver(DeliveryPorts& ports) {
    if (!ports.has_session()) return;
    const std::vector<session::SessionEvent> batch = ports.take_inbound();
    if (batch.empty()) return;
    // Watches begun since the last pump join the agent lane before this batch is routed.
    ports.on_agent_watch("at the head of the drain");
    // Later events overwrite earlier ones, so a disconnect followed by an authentication in one
    // batch ends as connected and the chip does not show the drop.
    for (const session::SessionEvent& item : batch)
        if (auto status = std::visit(StatusOf{}, item.value)) session_status_of(app_) = std::move(*status);

    const LaneRoutes routes = ports.route(batch);
    if (auto undeclared = ports.report_undeclared()) ports.warn(*undeclared);
    for (std::size_t index = 0; index < kDeliveryLaneCount; ++index) {
        const auto lane = static_cast<DeliveryLane>(index);
        // The RPC lane counts as live without asking the ports, so its empty drop line is not
        // reached.
        const bool live = lane == DeliveryLane::kRpc || ports.lane_live(lane);
        for (const std::size_t item : routes[index]) {
            // The routes come from the ports, so an index beyond the batch is skipped instead of
            // read.
            if (item >= batch.size()) continue;
            if (live) ports.ingest(lane, batch[item]);
            else if (!kDropLines[index].empty()) ports.say(kDropLines[index]);
        }
    }
}

void SessionDrain::refresh_chip(DeliveryPorts& ports, std::string_view env_name) {
    const SessionStatus& status = session_status_of(app_);
    std::optional<SessionStatus>& shown = shown_status_of(app_);
    // An empty `shown` equals no status, so the first call sets the chip whatever the status is.
    if (shown == status) return;
    shown = status;
    const StatusChip chip = status_chip(status, env_name);
    // The log keeps what the chip said, so a drop and its reconnect can be read back afterwards.
    if (!std::holds_alternative<StatusMock>(status)) ports.say(fmt::format("[app] connection: {}", chip.text));
    // The root is repainted only if the viewer reports that its chip changed.
    if (ports.set_connection_status(chip.text, "globe", chip.tone)) ports.damage_root();
}

}  // namespace velmar::velmar_client
