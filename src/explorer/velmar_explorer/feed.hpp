#pragma once
// The explorer's live feed: the capability world run on the control pool. Calls and session
// events are queued from any thread and marked dirty; one pump job at a time feeds them to the
// machine under its lock, sends its frames, submits its REST requests and publishes what it
// produced for the frame thread to take. The frame thread never waits for the machine.
//
//   ExplorerFeed feed = ExplorerFeed::start(session, pool, post, clock);  // at the live swap
//   ExplorerService::ingest(feed, event);                                 // session events of the slot
//   const std::uint64_t request = feed.open_version("role/x", std::nullopt);
//   feed.pump_if_dirty();                                                 // once a frame
//   for (CapabilityAnswer& answer : feed.take_outcomes()) ...;
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "explorer/explorer/model.hpp"
#include "explorer/velmar_explorer/world.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar {
class Clock;
}

namespace velmar::velmar_explorer {

// Asks the frame thread for a pump; any thread.
using WakeHandle = std::function<void()>;
// A job the control pool runs once, handing it the pool's wake handle.
using PumpTask = std::function<void(const WakeHandle& wake)>;
// Submits one task to the control pool (the asset slot's pump poster).
using PumpPoster = std::function<void(PumpTask task)>;

struct ExplorerShared;

class ExplorerFeed {
public:
    // Installs the service's wake hook on the pool, holding the shared state weakly.
    static ExplorerFeed start(session::SessionRef session, std::shared_ptr<session::RestPool> pool, PumpPoster post,
                              const Clock& clock);

    // Each returns the call's request id (1, 2, 3, ... per feed, across threads).
    std::uint64_t open_asset(std::string_view asset_id);
    std::uint64_t open_version(std::string_view asset_id, std::optional<std::uint64_t> version);
    std::uint64_t save(std::string_view asset_id, std::uint64_t base_version, std::string content);
    void push_call(ExplorerCall call);

    // Posts a pump job when a call or event arrived since the last one.
    void pump_if_dirty();
    // Posts a pump job whatever was queued (the asset source's timer fired).
    void wake();
    std::optional<std::int64_t> next_deadline() const;
    bool busy() const;

    std::optional<explorer::ExplorerModel> take_graph();
    std::optional<std::string> take_fetch_failure();
    std::optional<std::string> take_notice();
    std::vector<CapabilityAnswer> take_outcomes();

    std::optional<std::string> id_of_key(std::uint64_t key) const;
    std::optional<std::pair<std::string, std::uint64_t>> resolve_id(std::string_view asset_id) const;
    std::optional<ToolDetail> tool_detail(std::string_view tool_id) const;
    bool admits(std::string_view id) const;
    std::shared_ptr<const WorldSnapshot> snapshot() const;

    const std::shared_ptr<ExplorerShared>& shared() const noexcept { return shared_; }

private:
    explicit ExplorerFeed(std::shared_ptr<ExplorerShared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<ExplorerShared> shared_;
};

struct ExplorerShared {
    ExplorerShared(session::SessionRef session, std::shared_ptr<session::RestPool> pool, PumpPoster post,
                   const Clock& clock);

    session::SessionRef session;
    std::shared_ptr<session::RestPool> pool;
    PumpPoster post;
    const Clock& clock;
    std::mutex machine_lock;
    CapabilityWorld machine;                      // guarded by machine_lock
    std::map<std::uint64_t, std::uint64_t> rest;  // RestId value -> local id; guarded by machine_lock
    std::uint64_t published_revision = 0;         // guarded by machine_lock
    std::mutex call_lock;
    std::vector<ExplorerCall> calls;
    std::mutex inbound_lock;
    std::vector<session::SessionEvent> inbound;
    std::mutex outcome_lock;
    std::vector<CapabilityAnswer> outcomes;
    mutable std::mutex state_lock;
    std::optional<explorer::ExplorerModel> graph;
    std::optional<std::string> fetch_failure;
    std::optional<std::string> notice;
    std::shared_ptr<const WorldSnapshot> world;
    std::atomic<std::int64_t> next_deadline{kNoDeadline};
    std::atomic<std::uint64_t> request_ids{1};
    std::atomic<bool> busy{false};
    std::atomic<bool> dirty{true};  // the first pump_if_dirty posts a pump

    static constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::min();
};

namespace ExplorerService {
// Queues one session event of the asset slot (copied); the next pump_if_dirty posts.
void ingest(const ExplorerFeed& feed, const session::SessionEvent& event);
// One pump step on the control pool.
void pump(const std::shared_ptr<ExplorerShared>& shared, const WakeHandle& wake);
// The REST pool's wake hook: posts a pump while the service lives.
void rest_wake(const std::weak_ptr<ExplorerShared>& weak);
}  // namespace ExplorerService

}  // namespace velmar::velmar_explorer
