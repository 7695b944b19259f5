#pragma once
// The head of the drain: what the session queued since the last pump goes to each slot's arm in
// a fixed lane order, and the root window's connection chip follows the session's status. The
// socket thread only queues; nothing here waits for the network.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/velmar_client/app/session_status.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_client {

enum class ChipTone : std::uint8_t { kNormal = 0, kInProgress = 1, kFailed = 2 };
struct StatusChip {
    std::string text;
    ChipTone tone = ChipTone::kNormal;
};
StatusChip status_chip(const SessionStatus& status, std::string_view env_name);

// The lanes in the order the drain delivers them (not the router's registration order).
enum class DeliveryLane : std::uint8_t { kDashboard = 0, kHub, kAgent, kAsset, kTeam, kData, kWire, kRpc };
inline constexpr std::size_t kDeliveryLaneCount = 8;
using LaneRoutes = std::array<std::vector<std::size_t>, kDeliveryLaneCount>;

class DeliveryPorts {
public:
    virtual ~DeliveryPorts() = default;
    // False without a session or a router: then nothing is taken.
    virtual bool has_session() = 0;
    virtual std::vector<session::SessionEvent> take_inbound() = 0;
    virtual void on_agent_watch(std::string_view place) = 0;
    // Per lane, the indices of the batch items it receives, in batch order.
    virtual LaneRoutes route(std::span<const session::SessionEvent> batch) = 0;
    virtual std::optional<std::string> report_undeclared() = 0;
    virtual void warn(std::string_view text) = 0;
    virtual bool lane_live(DeliveryLane lane) = 0;
    virtual void ingest(DeliveryLane lane, const session::SessionEvent& event) = 0;
    // A line on standard error, outside the logger.
    virtual void say(std::string_view line) = 0;
    // The root viewer's chip; true when it changed.
    virtual bool set_connection_status(std::string_view text, std::string_view icon, ChipTone tone) = 0;
    virtual void damage_root() = 0;
};

// Keeps the App's session status (and what its chip showed) as the session's items arrive.
class SessionDrain {
public:
    explicit SessionDrain(App& app) : app_(app) {}
    // The live swap starts the status at connecting.
    void set_status(SessionStatus status) { session_status_of(app_) = std::move(status); }
    const SessionStatus& status() const { return session_status_of(std::as_const(app_)); }

    void deliver(DeliveryPorts& ports);
    void refresh_chip(DeliveryPorts& ports, std::string_view env_name);

private:
    App& app_;
};

}  // namespace velmar::velmar_client
