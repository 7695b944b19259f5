// The inbound side of the machine: session events, reply dispatch by local id, subscriptions and
// their outcomes, and the tick (fetch retry, head-payload sweep, graph rebuild).
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/log.hpp"
#include "explorer/velmar_explorer/capability_graph.hpp"
#include "explorer/velmar_explorer/world.hpp"
#include "net/pipeline/intake.hpp"
#include "net/pipeline/notification_decode.hpp"
#include "net/protocol/commands/socket_commands.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_explorer {
namespace {

constexpr std::string_view kWorldTickLog = "velmar_explorer::machine";

// Decides which asset events on_frame acts on; the match is exact and case-sensitive. The set is
// wider than graph_kind: a PROMPT, TEMPLATE or DATA_SCHEMA event still leads to a refetch and
// marks the graph, but graph_candidates leaves its payload out of the sweep.
bool capability_kind(std::string_view kind) {
    constexpr std::string_view kKinds[] = {"ROLE",     "AGENT",       "SKILL",       "PROMPT",
                                           "TEMPLATE", "SPECIALIST",  "RECORD_SPEC", "DATA_SCHEMA",
                                           "SESSION_CONFIGURATION"};
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

bool graph_kind(std::string_view kind) {
    return kind == "ROLE" || kind == "AGENT" || kind == "SKILL" || kind == "SPECIALIST" || kind == "RECORD_SPEC" ||
           kind == "SESSION_CONFIGURATION";
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    // The subtraction can overflow upwards only when b is negative, so the sign of b picks the
    // limit. With a = 5 and b at the lowest int64 the result is the highest int64, which tick's
    // retry test reads as a long enough wait.
    if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

// A plain cast would turn -1 into the largest uint64, a time far in the future, so a negative
// clock is stored as 0.
std::uint64_t store_time(std::int64_t now) { return now < 0 ? 0 : static_cast<std::uint64_t>(now); }

}  // namespace

void CapabilityWorld::on_transport(const session::SessionEvent& event) {
    if (const auto* ready = std::get_if<session::SessionEvent::Authenticated>(&event.value)) {
        fetch_enabled_ = true;
        login_ = ready->user_email;
        ++revision_;
        session_ready_ = true;
        // The backend forgets subscriptions with the connection; the standing frames go again.
        event_store::append_resends(pending_, kernel_outbox_);
        start_fetch();
    } else if (const auto* frame = std::get_if<session::SessionEvent::Frame>(&event.value)) {
        on_frame(frame->frame);
    } else {
        // Any event other than Authenticated or Frame lands here. It stops new fetches and marks
        // the session down, but leaves jobs_ and subscribed_ alone, so outstanding jobs are not
        // cancelled at this point.
        fetch_enabled_ = false;
        session_ready_ = false;
    }
}

void CapabilityWorld::on_frame(const session::ServerFrame& frame) {
    // Messages of another type, and the heartbeats below, stop here: they reach neither the
    // pending commands nor the store.
    if (!std::holds_alternative<session::OtherMessage>(frame.message)) return;
    if (frame.type_id == "ServerHeartbeat") return;
    if (frame.type_id == pipeline::kEventNotificationType) {
        auto outcome = pipeline::decode_notification(frame.type_id, frame.text);
        if (const auto* decoded = std::get_if<pipeline::Decoded>(&outcome)) {
            const auto& payload = decoded->notification.payload;
            if (std::holds_alternative<protocol::AuthPayload>(payload)) {
                const bool grants_in_flight = std::any_of(jobs_.begin(), jobs_.end(), [](const auto& entry) {
                    return std::holds_alternative<Grants>(entry.second);
                });
                // An auth event starts nothing before the first fetch is ready, and a burst of
                // them adds no second request while a Grants job is outstanding.
                if (state_ == FetchState::kReady && !grants_in_flight)
                    issue(Grants{false, 0}, session::RestRequest{.path = protocol::user_grants_path(0)});
            } else if (const auto* asset = std::get_if<protocol::AssetPayload>(&payload)) {
                if (asset->id && capability_kind(asset->asset_type)) {
                    raise_graph();
                    world_changed_ = true;
                    const auto key = static_cast<std::uint64_t>(*asset->id);
                    refetch_asset(key);
                    // The refetch is issued whether or not the key has an id yet; only the
                    // AssetChanged answer needs one, because it carries the id.
                    if (auto id = id_of_key(key)) {
                        push_answer(AssetChanged{*id});
                    } else {
                        log::debug(kWorldTickLog, "[velmar-explorer] asset event for unmapped id {} ({}); the refetch introduces it",
                                   key, asset->asset_type);
                    }
                }
            }
        }
    }
    // Notifications handled above fall through to here as well, so the same text is also offered
    // as a command reply and then ingested into the store.
    pending_.offer_reply(frame.type_id, frame.text);
    pipeline::pipeline_ingest(store_, frame.type_id, frame.text, store_time(now_));
}

void CapabilityWorld::inject_frame(std::string_view type, std::string_view body) {
    // Goes straight to the store: unlike on_frame there is no type filter, no asset or auth
    // handling and no matching against pending commands.
    pipeline::pipeline_ingest(store_, type, body, store_time(now_));
}

void CapabilityWorld::issue(CapabilityJob job, session::RestRequest request) {
    // The job and its request carry the same id, which is how on_rest_reply finds the job again.
    // The id must be fresh, since insert_or_assign would replace a job still waiting under it.
    const std::uint64_t local = ++local_ids_;
    jobs_.insert_or_assign(local, std::move(job));
    requests_.emplace_back(local, std::move(request));
}

void CapabilityWorld::raise_graph() {
    graph_dirty_ = true;
    world_changed_ = true;
}

void CapabilityWorld::on_rest_reply(std::uint64_t local_id, session::RestReply reply) {
    auto found = jobs_.find(local_id);
    if (found == jobs_.end()) {
        log::warn(kWorldTickLog, "[velmar-explorer] reply for unknown local id {}; dropped", local_id);
        return;
    }
    CapabilityJob job = std::move(found->second);
    // The job leaves the map before its handler runs. The handler may then issue follow-up jobs
    // without touching this iterator, the finished job no longer counts as in flight, and a second
    // reply with the same id is dropped with the warning above.
    jobs_.erase(found);
    on_reply(std::move(job), std::move(reply));
}

void CapabilityWorld::on_reply(CapabilityJob job, session::RestReply reply) {
    // The branch is chosen at compile time from the job's type. The last branch has no test of its
    // own, so a kind added to CapabilityJob without a branch here would be passed to
    // on_save_probe.
    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Listing>) on_listing(kind, reply);
            else if constexpr (std::is_same_v<K, Directory>) on_directory(kind, reply);
            else if constexpr (std::is_same_v<K, Catalogue>) on_catalogue(kind, reply);
            else if constexpr (std::is_same_v<K, Grants>) on_grants(kind, reply);
            else if constexpr (std::is_same_v<K, OpenAsset>) on_open_asset(kind, reply);
            else if constexpr (std::is_same_v<K, OpenVersion>) on_open_version(kind, reply);
            else if constexpr (std::is_same_v<K, VersionPayload>) on_version_payload(kind, reply);
            else if constexpr (std::is_same_v<K, AssetRefetch>) on_asset_refetch(kind, reply);
            else if constexpr (std::is_same_v<K, GraphPayload>) on_graph_payload(kind, reply);
            else if constexpr (std::is_same_v<K, SaveBase>) on_save_base(kind, reply);
            else if constexpr (std::is_same_v<K, SaveBasePayload>) on_save_base_payload(kind, reply);
            else if constexpr (std::is_same_v<K, SaveCommit>) on_save_commit(kind, reply);
            else if constexpr (std::is_same_v<K, SaveNumbering>) on_save_numbering(kind, reply);
            else on_save_probe(kind, reply);
        },
        job);
}

void CapabilityWorld::subscribe(std::string_view channel) {
    event_store::submit_command(pending_, command_counter_, protocol::subscribe_channel(channel, now_), session_ready_,
                                now_, kernel_outbox_);
}

void CapabilityWorld::settle_commands() {
    // The pump's session frames and adopted replies were one batch: one commit closes it, and
    // the commands expire after it, so a reply anywhere in the batch beats its deadline.
    store_.commit();
    pending_.expire(now_);
    for (event_store::CommandOutcome& outcome : pending_.take_outcomes()) {
        // Successful commands end silently. Of the rest only TimedOut is told apart; every other
        // reply is logged as Unavailable.
        if (std::holds_alternative<protocol::ReplyOk>(outcome.reply)) continue;
        const bool timed_out = std::holds_alternative<protocol::TimedOut>(outcome.reply);
        log::warn(kWorldTickLog, "[velmar-explorer] command '{}' outcome {}", outcome.operation,
                  timed_out ? "TimedOut" : "Unavailable");
    }
}

void CapabilityWorld::tick(std::int64_t now) {
    // Set first, because the subscriptions, the expiry of commands and the retry test below all
    // read now_.
    now_ = now;
    // Runs before the outbox is drained, so frames queued there by subscribe leave in the same
    // tick. The flag survives a lost connection; after that on_transport's resend, not this block,
    // renews the subscriptions.
    if (session_ready_ && !subscribed_) {
        subscribe("asset");
        subscribe("admin");
        subscribed_ = true;
    }
    for (protocol::OutboundFrame& frame : std::exchange(kernel_outbox_, {})) frames_.push_back(std::move(frame));
    settle_commands();
    if (state_ == FetchState::kIdle && fetch_enabled_ && saturating_sub(now_, last_failure_) >= kFetchRetryMs)
        start_fetch();
    // The state is tested first so that world_changed_ is cleared only when a sweep really runs; a
    // change seen earlier waits for kReady. The sweep must come before the graph check, as the
    // payloads it requests hold the rebuild back.
    if (state_ == FetchState::kReady && std::exchange(world_changed_, false)) sweep_payloads();
    if (state_ == FetchState::kReady && graph_dirty_) {
        // One rebuild serves a whole burst of changes: graph_dirty_ stays set until no head
        // payload, listing or asset refetch is outstanding, and a later tick then builds from the
        // settled data.
        const bool waiting = !graph_payloads_.empty() || std::any_of(jobs_.begin(), jobs_.end(), [](const auto& entry) {
            return std::holds_alternative<Listing>(entry.second) || std::holds_alternative<AssetRefetch>(entry.second);
        });
        if (!waiting) rebuild_graph();
    }
    // Last, so that answers pushed earlier in this tick go out with it.
    for (CapabilityAnswer& answer : std::exchange(answers_, {})) outputs_.push_back(std::move(answer));
}

std::optional<CapabilityWorld::WantedPayload> CapabilityWorld::payload_wanted(const protocol::CapabilityAsset& asset) const {
    if (asset.versions.empty()) return std::nullopt;
    // The last entry is taken as the head, so versions must be ordered oldest to newest.
    const std::uint32_t head = asset.versions.back().version;
    const auto key = static_cast<std::uint64_t>(asset.id);
    if (head == 0) return std::nullopt;
    // A strike holds for one version only: an asset struck out at version 4 is wanted again once
    // its head is 5.
    if (auto struck = struck_out_.find(key); struck != struck_out_.end() && struck->second == head) return std::nullopt;
    // Content at or past the head needs no fetch: with head 5, held content of version 5 or 6 is
    // enough, while version 4 is fetched again.
    if (asset.payload.content && asset.payload.content->version >= head) return std::nullopt;
    return WantedPayload{key, head, asset.versions.back().payload};
}

std::vector<CapabilityWorld::WantedPayload> CapabilityWorld::graph_candidates(
    const std::vector<protocol::CapabilityAsset>& assets) const {
    std::vector<WantedPayload> wanted;
    for (const protocol::CapabilityAsset& asset : assets) {
        if (!graph_kind(asset.type) || !readable(asset)) continue;
        if (std::optional<WantedPayload> candidate = payload_wanted(asset)) wanted.push_back(std::move(*candidate));
    }
    return wanted;
}

void CapabilityWorld::sweep_payloads() {
    for (WantedPayload& candidate : graph_candidates(sorted_listing())) {
        // The set holds one entry per asset, not per version, so an asset whose payload is already
        // on its way is not requested twice.
        if (!graph_payloads_.insert(candidate.key).second) continue;
        session::RestRequest request{.path = protocol::asset_payload_path()};
        request.query_pairs = protocol::asset_payload_query(candidate.uri);
        issue(GraphPayload{candidate.key, candidate.head}, std::move(request));
    }
}

void CapabilityWorld::rebuild_graph() {
    graph_dirty_ = false;
    std::vector<protocol::CapabilityAsset> assets = sorted_listing();
    // Filters the local vector. While readable_ is unset nothing is removed and the graph shows
    // the full listing.
    if (readable_) std::erase_if(assets, [&](const auto& asset) { return !readable(asset); });
    explorer::ExplorerModel model = build_capability_graph(assets, catalogue_, writable_);
    log::info(kWorldTickLog, "[velmar-explorer] model: {} nodes, {} edges", model.nodes().size(), model.edges().size());
    // A model still waiting here is replaced, so only the newest one is kept.
    pending_graph_ = std::move(model);
}

std::optional<std::int64_t> CapabilityWorld::next_deadline() const {
    std::optional<std::int64_t> deadline = pending_.next_deadline();
    auto earliest = [&](std::int64_t at) { deadline = deadline ? std::min(*deadline, at) : at; };
    // Matches the retry test in tick, which passes as soon as now reaches this time. With no retry
    // due and no command pending the result is empty.
    if (state_ == FetchState::kIdle && fetch_enabled_) earliest(last_failure_ + kFetchRetryMs);
    return deadline;
}

bool CapabilityWorld::busy() const {
    // world_changed_ counts only in kReady because tick cannot consume it in another state;
    // counting it earlier would report work that no tick can finish.
    return !jobs_.empty() || !requests_.empty() || !frames_.empty() || !answers_.empty() || !outputs_.empty() ||
           pending_graph_.has_value() || (world_changed_ && state_ == FetchState::kReady);
}

}  // namespace velmar::velmar_explorer
