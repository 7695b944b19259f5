/*
 * Drives the dashboard machine and the data-view machine from one pump: queued session events and
 * finished REST replies go in, and frames and new REST calls come out. Each submitted call leaves
 * an entry in a route map keyed by its REST id, which later tells the pump which machine gets the
 * answer. Without a data pool, data-view calls share the general pool and its map; with one, they
 * use their own pool and map. An attached capture also copies store replies to disk as the caller
 * collects them.
 */
#include "dashboard/velmar_dashboard/service.hpp"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "base/log_line.hpp"
#include "dataview/velmar_dataview/lib/rest_link.hpp"

namespace velmar::velmar_dashboard {
namespace {

constexpr std::string_view kServiceLog = "velmar_dashboard::lib";

// The pool is shared, so dropping this reference alone might not stop it; shutdown is called first
// while the pointer is still held. A null pool is left as it is.
void shut_down(std::shared_ptr<session::RestPool>& pool) {
    if (pool) pool->shutdown();
    pool.reset();
}

}  // namespace

DashboardService::DashboardService(session::SessionRef session, std::shared_ptr<session::RestPool> rest, const Clock& clock)
    : session_(std::move(session)), clock_(clock), rest_(std::move(rest)) {}

DashboardService::~DashboardService() = default;

void DashboardService::set_data_pool(std::shared_ptr<session::RestPool> pool) {
    shut_down(data_rest_);
    data_rest_ = std::move(pool);
}

std::optional<std::pair<std::string, std::string>> DashboardService::me() const {
    const auto& me = machine_.me();
    if (!me) return std::nullopt;
    return std::pair{me->email, me->display_name};
}

// Builds a fresh map on each call, keyed by numeric id, so a user without one is skipped. With two
// users of id 7, the second pair replaces the first.
void DashboardService::set_directory(std::span<const principals::User> users) {
    std::unordered_map<std::uint32_t, std::pair<std::string, std::string>> named;
    for (const principals::User& user : users)
        if (user.id) named.insert_or_assign(*user.id, std::pair{user.principal.id, user.display});
    machine_.set_users(std::move(named));
}

std::expected<void, velmar_dataview::CaptureOpenError> DashboardService::capture_to(const std::filesystem::path& folder) {
    return attach_capture(folder, nullptr);
}

std::expected<void, velmar_dataview::CaptureOpenError> DashboardService::capture_passive_to(
    const std::filesystem::path& folder, std::uint64_t budget_bytes) {
    return attach_capture(folder, std::make_shared<velmar_dataview::CaptureBudget>(budget_bytes));
}

// A null budget sets no bound on waiting bytes. On a failed open nothing has been changed yet, so
// an earlier capture stays attached; on success a new, empty store replaces it.
std::expected<void, velmar_dataview::CaptureOpenError> DashboardService::attach_capture(
    const std::filesystem::path& folder, std::shared_ptr<velmar_dataview::CaptureBudget> budget) {
    auto corpus = velmar_dataview::CaptureCorpus::open(folder, std::move(budget));
    if (!corpus) return std::unexpected(corpus.error());
    // The pointer is copied to the data machine here, before the next line moves it out of
    // `corpus`; in the other order the machine would receive null.
    data_.set_capture(*corpus);
    capture_.emplace(Capture{folder, {}, std::move(*corpus), false});
    return {};
}

std::vector<dashboard_persist::StoreReply> DashboardService::take_store_replies() {
    std::vector<dashboard_persist::StoreReply> replies = machine_.take_outbox();
    if (capture_) record_capture(replies);
    return replies;
}

void DashboardService::record_capture(const std::vector<dashboard_persist::StoreReply>& replies) {
    bool changed = false;
    // The principal may arrive after the capture starts, so this is tried on each call until it is
    // known, then done once per capture.
    if (!capture_->principal_recorded && machine_.me()) {
        changed = capture_->store.set_principal(machine_.me()->email, machine_.me()->display_name);
        capture_->principal_recorded = true;
    }
    // `record` stands on the left so that it runs even when `changed` is already true; swapped,
    // `||` would skip it and lose these replies.
    changed = capture_->store.record(replies) || changed;
    if (!changed) return;
    log::info(kServiceLog, "[velmar-dashboard] capture: {} definition(s) -> {}", capture_->store.store().docs.size(),
              capture_->folder.string());
    // The job owns copies of the folder and the snapshot, so it does not touch this service or the
    // live store when it runs later.
    auto job = [folder = capture_->folder, snapshot = capture_->store.snapshot()] {
        if (auto written = dashboard_persist::write_capture_store(folder, snapshot); !written)
            log::line("velmar_dashboard::capture", fmt::format("[capture] dashboard store write failed ({}) -- {}",
                                                               written.error().message(), folder.string()));
    };
    if (capture_->writer->submit_job(std::move(job)) == velmar_dataview::CaptureCorpus::Submitted::kGone)
        log::line("velmar_dashboard::capture", "[capture] the writer is gone; capture stops here");
}

std::uint64_t DashboardService::wall_millis() {
    const auto since = clock_.wall_now().time_since_epoch();
    // Must precede the unsigned cast: -1 ms would otherwise become 18446744073709551615. The
    // warning is given once per service, though each such call returns 0.
    if (since.count() < 0) {
        // A clock set before 1970 is a broken machine setting, not a reason to stop the client.
        if (!std::exchange(clock_noted_, true))
            log::warn(kServiceLog, "[velmar-dashboard] clock before 1970; the time is taken as the epoch");
        return 0;
    }
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void DashboardService::pump() {
    const std::uint64_t now = wall_millis();
    machine_.set_now(now);

    bool connected_seen = false;
    // The queue is swapped for an empty one before the loop, so an event ingested during handling
    // waits for the next pump instead of disturbing the iteration.
    for (const session::SessionEvent& event : std::exchange(waiting_, {})) {
        connected_seen = connected_seen || std::holds_alternative<session::SessionAuthenticated>(event.value);
        machine_.on_session_event(event);
    }
    // Runs in each pump, even without events; several authentications in one batch count as one.
    data_.on_session_ready(connected_seen, session_.is_authenticated());

    if (rest_) {
        for (session::RestCompletion& done : rest_->take_replies()) {
            auto found = routes_.find(done.id.value);
            if (found == routes_.end()) {
                log::warn(kServiceLog, "[velmar-dashboard] rest reply with no mapping; dropped");
                continue;
            }
            // Copied because the erase below destroys the map entry. Erasing before delivery means
            // each route serves one reply.
            const Route route = found->second;
            routes_.erase(found);
            if (const auto* dashboard = std::get_if<ToDashboard>(&route)) machine_.finish(dashboard->job, std::move(done.reply));
            else velmar_dataview::deliver_reply(data_, std::get<ToDataView>(route).local, std::move(done));
        }
    }
    if (data_rest_) {
        for (session::RestCompletion& done : data_rest_->take_replies()) {
            auto found = data_routes_.find(done.id.value);
            if (found == data_routes_.end()) {
                log::warn(kServiceLog, "[velmar-dashboard] data rest reply with no mapping; dropped");
                continue;
            }
            const velmar_dataview::LocalId local = found->second;
            data_routes_.erase(found);
            velmar_dataview::deliver_reply(data_, local, std::move(done));
        }
    }

    machine_.tick(now);
    send_frames();
    // The route is stored after `submit` returns, yet a fast reply cannot miss it: replies are
    // taken only by a later pump on this same thread. Without a general pool the jobs stay in the
    // machine.
    if (rest_)
        for (auto& [job, request] : machine_.take_rest_jobs())
            routes_.insert_or_assign(rest_->submit(std::move(request)).value, ToDashboard{job});
    submit_data_calls();
}

void DashboardService::send_frames() {
    for (const protocol::OutboundFrame& frame : machine_.take_frames()) {
        // Parsing is only a check; the original text is what gets sent. A frame that fails is
        // skipped and the rest still go out.
        if (auto read = json::Document::parse(frame.body); !read) {
            log::warn(kServiceLog, "[velmar-dashboard] unserialisable outbound {}: {}", frame.request_type, read.error().text());
            continue;
        }
        if (!session_.send(frame.body))
            log::info(kServiceLog, "[velmar-dashboard] transport refused {} (guard closed); dropped -- reissues on Ready",
                      frame.request_type);
    }
}

void DashboardService::submit_data_calls() {
    // With neither pool set, the return below leaves superseded ids and outgoing calls in the data
    // machine for a later pump.
    session::RestPool* pool = data_rest_ ? data_rest_.get() : rest_.get();
    if (!pool) return;
    // Calls a cancel superseded stop holding a worker.
    for (velmar_dataview::LocalId local : data_.take_superseded()) {
        if (data_rest_) {
            // The id test comes first, so `abandon` is called only for matching calls. If local 7
            // runs as REST id 12, only 12 is abandoned; when that returns false the route stays,
            // and its reply can still be delivered.
            std::erase_if(data_routes_, [&](const auto& entry) {
                return entry.second == local && data_rest_->abandon(session::RestId{entry.first});
            });
        } else {
            std::erase_if(routes_, [&](const auto& entry) {
                // This map also holds dashboard jobs; for those `get_if` gives null, so a job
                // number equal to `local` is not mistaken for a data call.
                const auto* data = std::get_if<ToDataView>(&entry.second);
                return data && data->local == local && rest_->abandon(session::RestId{entry.first});
            });
        }
    }
    // New calls go out after the superseded ones are abandoned, so they can use the workers this
    // frees. The map chosen must match the pool chosen above, since the pump looks up each pool's
    // replies in its own map.
    for (auto [rest_id, local] : velmar_dataview::flush_outbox(data_, *pool)) {
        if (data_rest_) data_routes_.insert_or_assign(rest_id.value, local);
        else routes_.insert_or_assign(rest_id.value, ToDataView{local});
    }
}

}  // namespace velmar::velmar_dashboard
