#pragma once
// The live arm of `AgentBackend`: the backend calls queue a request and return; all work happens
// in one pump job at a time on the control pool, which feeds the machine the agent lane's session
// events, the queued requests and the finished REST replies, sends what it produced and publishes
// its outcomes. The frame thread never waits for the network and never touches the machine.
//
//   auto service = AgentService::create(session.share(), std::move(pool), spawn, wake_frame);
//   service->ingest(event);                  // what the router gave the agent lane
//   service->pump(now);                      // schedules a pump job when work is waiting
//   for (LaneChange& change : service->take_updates()) router.follow(change);
//   if (auto due = service->due_time(); due && *due <= now) service->wake();
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "agents/agent/backend.hpp"
#include "agents/velmar_agent/machine.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_agent {

// Runs a job on the control pool.
using PumpSpawn = std::function<void(std::move_only_function<void()> job)>;

class AgentService final : public agent::AgentBackend, public std::enable_shared_from_this<AgentService> {
public:
    // `wake` tells the frame thread that outcomes, lane changes or the due time changed.
    static std::shared_ptr<AgentService> create(session::SessionRef session, session::RestPool pool, PumpSpawn spawn,
                                                session::WakeHook wake);

    agent::JobId set_paused(const std::string& session_id, bool paused) override;
    agent::JobId hang_up(const std::string& session_id) override;
    agent::JobId deploy(const agent::DeployRequest& request) override;
    agent::JobId fetch_memory(const std::string& session_id) override;
    agent::JobId fetch_payload(const std::string& payload_uri) override;
    void watch(const std::optional<std::string>& session_id) override;
    void pump(std::uint64_t now_ms) override;
    std::vector<agent::AgentOutcome> take_outcomes() override;
    bool is_busy() const override { return in_flight_.load(std::memory_order_acquire); }
    // The REST calls and the socket commands under way, as the last pump left them.
    std::pair<std::uint64_t, std::uint64_t> in_flight_counts() const {
        return {rest_in_flight_.load(std::memory_order_acquire), socket_in_flight_.load(std::memory_order_acquire)};
    }

    void ingest(const session::SessionEvent& event);
    std::vector<LaneChange> take_updates();
    // The earliest deadline of a socket command in flight, milliseconds since the Unix epoch.
    std::optional<std::int64_t> due_time() const;
    void wake();

    // Public for make_shared; use create().
    struct Private {};
    AgentService(Private, session::SessionRef session, session::RestPool pool, PumpSpawn spawn, session::WakeHook wake);

private:
    static constexpr std::int64_t kNoDue = std::numeric_limits<std::int64_t>::min();

    agent::JobId queue(ServiceRequest request);
    void schedule();
    void run_pump();
    void route_rest_reply(std::uint64_t number, session::RestCompletion completion);
    void answer_lost(std::vector<ServiceRequest>& requests, std::size_t from);

    session::SessionRef session_;
    PumpSpawn spawn_;
    session::WakeHook wake_;

    std::mutex main_lock_;  // the machine and the REST map
    AgentMachine machine_;
    std::unordered_map<std::uint64_t, std::uint64_t> rest_map_;  // RestId -> the machine's job number

    std::mutex request_lock_;
    std::vector<ServiceRequest> requests_;
    std::mutex inbound_lock_;
    std::vector<session::SessionEvent> inbound_;
    std::mutex outcome_lock_;
    std::vector<agent::AgentOutcome> outcomes_;
    std::mutex update_lock_;
    std::vector<LaneChange> updates_;

    std::atomic<std::int64_t> due_{kNoDue};
    std::atomic<std::uint64_t> jobs_{1};
    // Written by the pump job, read by the frame thread.
    std::atomic<bool> in_flight_{false};
    std::atomic<std::uint64_t> rest_in_flight_{0}, socket_in_flight_{0};
    std::atomic<bool> dirty_{true};  // the first pump publishes the machine's first outcome

    // Last: its workers may still call the wake hook while it shuts down.
    session::RestPool pool_;
};

}  // namespace velmar::velmar_agent
