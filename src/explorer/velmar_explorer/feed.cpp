/*
 * Connects the explorer's front end to a world state machine through shared, lock-guarded state.
 * Calls and session events are queued and mark the state dirty; a posted pump then feeds them to
 * the machine, sends what it produces, and publishes snapshots, graphs and answers for the feed to
 * take. The machine is touched only under its own lock, while the feed's methods use short locks
 * or atomics and so do not wait for a pump to finish.
 */
#include "explorer/velmar_explorer/feed.hpp"

#include "base/clock.hpp"
#include "base/json/document.hpp"
#include "base/log.hpp"

namespace velmar::velmar_explorer {
namespace {

constexpr std::string_view kFeedLog = "velmar_explorer";

// The job holds a strong reference, so the shared state lives until the pump has run even if the
// feed is gone.
void post_pump(const std::shared_ptr<ExplorerShared>& shared) {
    shared->post([held = shared](const WakeHandle& wake) { ExplorerService::pump(held, wake); });
}

}  // namespace

ExplorerShared::ExplorerShared(session::SessionRef session_ref, std::shared_ptr<session::RestPool> rest_pool,
                               PumpPoster poster, const Clock& clock_source)
    : session(std::move(session_ref)), pool(std::move(rest_pool)), post(std::move(poster)), clock(clock_source) {
    // Publishes a first snapshot at once, so readers find a world before any pump has run.
    world = std::make_shared<const WorldSnapshot>(machine.snapshot());
    published_revision = machine.revision();
}

ExplorerFeed ExplorerFeed::start(session::SessionRef session, std::shared_ptr<session::RestPool> pool,
                                 PumpPoster post, const Clock& clock) {
    auto shared = std::make_shared<ExplorerShared>(std::move(session), std::move(pool), std::move(post), clock);
    // The shared state owns the pool and the pool keeps this callback, so a strong capture would
    // form a cycle that never frees either.
    std::weak_ptr<ExplorerShared> weak = shared;
    shared->pool->set_notify([weak] { ExplorerService::rest_wake(weak); });
    return ExplorerFeed(std::move(shared));
}

std::uint64_t ExplorerFeed::open_asset(std::string_view asset_id) {
    const std::uint64_t request = shared_->request_ids.fetch_add(1);
    push_call(OpenAssetCall{std::string(asset_id), request});
    return request;
}

std::uint64_t ExplorerFeed::open_version(std::string_view asset_id, std::optional<std::uint64_t> version) {
    const std::uint64_t request = shared_->request_ids.fetch_add(1);
    push_call(OpenVersionCall{std::string(asset_id), version, request});
    return request;
}

std::uint64_t ExplorerFeed::save(std::string_view asset_id, std::uint64_t base_version, std::string content) {
    const std::uint64_t request = shared_->request_ids.fetch_add(1);
    push_call(SaveCall{std::string(asset_id), base_version, std::move(content), request});
    return request;
}

// The flag is set after the push. Set earlier, it could be cleared by a pump that ran before the
// call was queued, and the call would wait for some later wake.
void ExplorerFeed::push_call(ExplorerCall call) {
    {
        std::lock_guard lock(shared_->call_lock);
        shared_->calls.push_back(std::move(call));
    }
    shared_->dirty.store(true);
}

void ExplorerFeed::pump_if_dirty() {
    // The exchange clears the flag before posting, so work queued from then on sets it again and
    // gets its own pump. Many calls between two checks share one pump.
    if (shared_->dirty.exchange(false)) post_pump(shared_);
}

void ExplorerFeed::wake() {
    // The pump posted next takes whatever is queued, so the flag can go down first. A call that
    // arrives in between raises it again and at worst costs a pump with nothing to do.
    shared_->dirty.store(false);
    post_pump(shared_);
}

std::optional<std::int64_t> ExplorerFeed::next_deadline() const {
    const std::int64_t at = shared_->next_deadline.load();
    if (at == ExplorerShared::kNoDeadline) return std::nullopt;
    return at;
}

bool ExplorerFeed::busy() const { return shared_->busy.load(); }

std::optional<explorer::ExplorerModel> ExplorerFeed::take_graph() {
    std::lock_guard lock(shared_->state_lock);
    // Empties the slot under the lock, so a value is handed out once and the next call gets
    // nothing until a pump publishes again.
    return std::exchange(shared_->graph, {});
}

std::optional<std::string> ExplorerFeed::take_fetch_failure() {
    std::lock_guard lock(shared_->state_lock);
    return std::exchange(shared_->fetch_failure, {});
}

std::optional<std::string> ExplorerFeed::take_notice() {
    std::lock_guard lock(shared_->state_lock);
    return std::exchange(shared_->notice, {});
}

std::vector<CapabilityAnswer> ExplorerFeed::take_outcomes() {
    std::lock_guard lock(shared_->outcome_lock);
    return std::exchange(shared_->outcomes, {});
}

std::shared_ptr<const WorldSnapshot> ExplorerFeed::snapshot() const {
    std::lock_guard lock(shared_->state_lock);
    return shared_->world;
}

std::optional<std::string> ExplorerFeed::id_of_key(std::uint64_t key) const {
    // The local pointer keeps this snapshot alive while the iterator is used, even if a pump
    // publishes a newer one meanwhile. The lookup itself needs no lock.
    const auto world = snapshot();
    auto found = world->key_to_id.find(key);
    if (found == world->key_to_id.end()) return std::nullopt;
    return found->second;
}

std::optional<std::pair<std::string, std::uint64_t>> ExplorerFeed::resolve_id(std::string_view asset_id) const {
    const auto world = snapshot();
    auto found = world->known_ids.find(std::string(asset_id));
    if (found == world->known_ids.end()) return std::nullopt;
    return found->second;
}

std::optional<ToolDetail> ExplorerFeed::tool_detail(std::string_view tool_id) const {
    const auto world = snapshot();
    auto found = world->tools.find(std::string(tool_id));
    if (found == world->tools.end()) return std::nullopt;
    return found->second;
}

bool ExplorerFeed::admits(std::string_view id) const { return snapshot()->admits(id); }

namespace ExplorerService {

void ingest(const ExplorerFeed& feed, const session::SessionEvent& event) {
    const auto& shared = feed.shared();
    {
        std::lock_guard lock(shared->inbound_lock);
        shared->inbound.push_back(event);
    }
    shared->dirty.store(true);
}

// Does nothing once the shared state has gone, so a late reply from the pool is harmless.
void rest_wake(const std::weak_ptr<ExplorerShared>& weak) {
    if (std::shared_ptr<ExplorerShared> shared = weak.lock()) post_pump(shared);
}

// Runs one full round: events, calls and REST replies go in, the clock ticks, then frames,
// requests and published state come out. Inputs come first so that the round's output already
// reflects them.
void pump(const std::shared_ptr<ExplorerShared>& shared, const WakeHandle& wake) {
    ExplorerShared& s = *shared;
    const std::int64_t now = static_cast<std::int64_t>(epoch_millis(s.clock.wall_now()));
    bool published = false;
    bool deadline_moved = false;
    std::vector<CapabilityAnswer> outputs;
    std::shared_ptr<const WorldSnapshot> released;  // dropped after the state lock
    {
        // Held for the whole round, so pumps run one at a time. The other locks are taken inside
        // it, one after another and briefly; code holding one of them must not wait for this one.
        std::lock_guard machine_guard(s.machine_lock);
        CapabilityWorld& world = s.machine;
        world.set_now(now);
        std::vector<session::SessionEvent> events;
        {
            std::lock_guard lock(s.inbound_lock);
            // Swapping empties the queue in one step, so senders are not held up while the machine
            // works through the events.
            events.swap(s.inbound);
        }
        for (const session::SessionEvent& event : events) world.on_transport(event);
        std::vector<ExplorerCall> calls;
        {
            std::lock_guard lock(s.call_lock);
            calls.swap(s.calls);
        }
        for (ExplorerCall& call : calls) world.on_call(std::move(call));
        for (session::RestCompletion& done : s.pool->take_replies()) {
            // Translates the pool's id to the machine's own request id. The entry is erased on
            // use, so a second reply with the same id is logged and dropped.
            auto mapped = s.rest.find(done.id.value);
            if (mapped == s.rest.end()) {
                log::warn(kFeedLog, "[velmar-explorer] rest reply with no mapping; dropped");
                continue;
            }
            const std::uint64_t local = mapped->second;
            s.rest.erase(mapped);
            world.on_rest_reply(local, std::move(done.reply));
        }
        world.tick(now);
        for (protocol::OutboundFrame& frame : world.take_frames()) {
            // A body that is not valid JSON is logged and skipped, and the remaining frames still
            // go out.
            auto value = json::Document::parse(frame.body);
            if (!value) {
                log::warn(kFeedLog, "[velmar-explorer] unserialisable outbound {}: {}", frame.request_type, value.error().text());
                continue;
            }
            if (!s.session.send(json::write(value->root())))
                log::info(kFeedLog, "[velmar-explorer] transport refused {} (guard closed); dropped -- reissues on Ready",
                          frame.request_type);
        }
        for (auto& [local, request] : world.take_requests()) {
            const session::RestId id = s.pool->submit(std::move(request));
            // Submitting and recording the id both happen under the machine lock, and replies are
            // taken under it too. A reply that arrives at once therefore cannot be looked up
            // before its mapping exists.
            s.rest.insert_or_assign(id.value, local);
        }
        const std::int64_t deadline = world.next_deadline().value_or(ExplorerShared::kNoDeadline);
        // The exchange returns the old deadline, so the caller is woken to set its timer again
        // only when the value has changed.
        deadline_moved = s.next_deadline.exchange(deadline) != deadline;
        std::optional<explorer::ExplorerModel> graph = world.take_graph();
        std::optional<std::string> failure = world.take_fetch_failure();
        std::optional<std::string> notice = world.take_notice();
        std::shared_ptr<const WorldSnapshot> fresh;
        // The snapshot is built before the state lock is taken, so readers wait only for a pointer
        // swap. A new graph forces one even at an unchanged revision, so the two are published
        // together.
        if (world.revision() != s.published_revision || graph)
            fresh = std::make_shared<const WorldSnapshot>(world.snapshot());
        {
            std::lock_guard lock(s.state_lock);
            if (fresh) {
                released = std::exchange(s.world, std::move(fresh));
                s.published_revision = world.revision();
                published = true;
            }
            // These slots hold one value each: a newer graph, failure or notice replaces one not
            // yet taken. Answers are appended to a list instead, so none is overwritten.
            if (graph) s.graph = std::move(graph), published = true;
            if (failure) s.fetch_failure = std::move(failure), published = true;
            if (notice) s.notice = std::move(notice), published = true;
        }
        outputs = world.take_outputs();
        s.busy.store(world.busy());
    }
    bool wake_up = published || deadline_moved;
    if (!outputs.empty()) {
        std::lock_guard lock(s.outcome_lock);
        // Answers call for a wake only when the list was empty. If two are still waiting, a third
        // adds no wake of its own, since the one for the earlier answers has already been given.
        const bool was_empty = s.outcomes.empty();
        for (CapabilityAnswer& answer : outputs) s.outcomes.push_back(std::move(answer));
        wake_up = wake_up || was_empty;
    }
    // Called after the locks are released, so the woken side can read the feed straight away. An
    // empty handle is skipped.
    if (wake_up && wake) wake();
}

}  // namespace ExplorerService

}  // namespace velmar::velmar_explorer
