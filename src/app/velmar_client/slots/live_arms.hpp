#pragma once
// The live arms of the team, data and wire slots, over the one signed-in session and the REST
// pools the live swap started: the access feed behind the team slot, the seam service behind the
// data slot, the live feed client behind the wire slot. Each takes its lane's session events
// through its slot's `ingest`; its pump work runs on the control pool and its replies wake the
// frame loop.
//
//   LiveArmInput input{.services = *app.live_services, .ctl_pool = app.ctl_pool, .wake = wake};
//   app.team = live_team_slot(input, say);
//   app.data = live_data_slot(input, say);
//   app.wire = live_wire_slot(input, say);
//   for (auto& event : team_lane) app.team->ingest(event);   // the session drain
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/slots/agent_slot.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/slots/data_slot.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"
#include "net/session/rest.hpp"

namespace velmar {
class Clock;
}
namespace velmar::ui_shell {
class WorkerPool;
}
namespace velmar::agent {
class AgentBackend;
}
namespace velmar::velmar_agent {
class AgentService;
struct LaneChange;
}

namespace velmar::velmar_client {

struct LiveServices;
class LiveUsers;
class Router;

struct LiveArmInput {
    LiveServices& services;
    std::shared_ptr<ui_shell::WorkerPool> ctl_pool;   // runs the arms' pump jobs
    std::shared_ptr<ui_shell::WorkerPool> build_pool; // decodes feed frames and builds pages; may be empty
    std::function<void()> wake;                       // tells the frame loop that a list filled
    const Clock& clock;
};

// A data document of a feed's run, as the feed's fire carries it: the live feed client's document
// decoder, which the "Event" window's comparison of two stored runs shares.
std::optional<feed_service::DataDocument> feed_document(std::string_view text);

// Each takes its slot's REST pool out of the live services; none when the pool or the session is
// missing (the swap refused before that point).
std::unique_ptr<TeamSlot> live_team_slot(LiveArmInput& input, SayFn say = {});
std::unique_ptr<DataSlot> live_data_slot(LiveArmInput& input, SayFn say = {});
std::unique_ptr<WireSlot> live_wire_slot(LiveArmInput& input, SayFn say = {});
// The asset slot over the explorer feed; the asset lane's events and the frame loop's job timer
// reach the feed through the slot.
std::unique_ptr<AssetSlot> live_asset_slot(LiveArmInput& input, SayFn say = {});

// The live user directory over the user pool, which it takes; none without the pool. `wake` runs
// on the pool's and the resample worker's threads when answers are ready.
std::unique_ptr<LiveUsers> start_live_users(std::optional<session::RestPool>& pool, std::function<void()> wake);

// The live agent service over the agent slot's REST pool and pump job, kept in the live services;
// false when it cannot start (no session, pool or pump job).
bool start_live_agent(LiveArmInput& input);
// Starts the live agent service and answers the agent slot over it (its preparations on the build
// pool); none when the service cannot start.
std::unique_ptr<AgentSlot> live_agent_slot(LiveArmInput& input, SayFn say = {});
// The agents pane's backend over the live agent service: the same calls, the service's outcomes.
std::unique_ptr<agent::AgentBackend> live_agent_backend(std::shared_ptr<velmar_agent::AgentService> service);
// What the agent lane's changes did to the router: the channels declared.
struct AgentLaneMoves {
    std::size_t declared = 0;
    std::vector<std::string> followed;  // in order, as declared
    // Every change in order: the channel a watch follows, or none where a watch ended (its
    // channel stays declared).
    std::vector<std::optional<std::string>> updates;
};
// Applies the agent service's lane changes in order: a followed channel joins the lane for good.
// An ended watch leaves its channel there; the agent service ignores events it no longer wants.
AgentLaneMoves apply_agent_lane_changes(Router& router, std::size_t lane, std::span<const velmar_agent::LaneChange> changes);
// The same for the changes the live agent service queued since the last call.
AgentLaneMoves follow_agent_channels(LiveServices& services);

}  // namespace velmar::velmar_client
