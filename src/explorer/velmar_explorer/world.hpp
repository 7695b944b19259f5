#pragma once
// The capability world: the state machine behind the explorer feed. It fetches the world in four
// pieces (listing, user directory, tool catalogue, grants) under one generation, parks the feed's
// calls until the world is ready, answers them over REST, keeps the store's capability assets
// current from asset events, saves new versions and builds the capability graph. One thread at a
// time (the feed's pump step); it sends nothing itself: requests and frames leave through its
// outboxes and replies come back by local id.
//
//   world.set_now(now);
//   for (session::SessionEvent& event : events) world.on_transport(event);
//   for (ExplorerCall& call : calls) world.on_call(std::move(call));
//   world.on_rest_reply(local_id, std::move(reply));
//   world.tick(now);
//   send(world.take_frames()); submit(world.take_requests()); publish(world.take_outputs());
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/value.hpp"
#include "explorer/explorer/model.hpp"
#include "explorer/explorer/store_mock.hpp"
#include "explorer/velmar_explorer/tool_catalogue.hpp"
#include "net/event_store/commands.hpp"
#include "net/event_store/event_store.hpp"
#include "net/protocol/records/asset_records.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_explorer {

inline constexpr std::int64_t kFetchRetryMs = 15'000;

struct OpenAssetCall {
    std::string asset_id;
    std::uint64_t request = 0;
};
struct OpenVersionCall {
    std::string asset_id;
    std::optional<std::uint64_t> version;  // none: the head
    std::uint64_t request = 0;
};
struct SaveCall {
    std::string asset_id;
    std::uint64_t base_version = 0;
    std::string content;
    std::uint64_t request = 0;
};
using ExplorerCall = std::variant<OpenAssetCall, OpenVersionCall, SaveCall>;

// The answers speak the explorer store's words, so the asset slot reads the live feed and the
// mock store alike.
using Conflict = explorer::StoreConflict;
using NotFound = explorer::StoreNotFound;
using Unavailable = explorer::StoreUnavailable;
using CapabilityError = explorer::AssetStoreError;
using VersionRow = explorer::VersionInfo;  // author, version, createdAt (clamped at 0)

struct AssetAnswer {
    std::uint64_t request = 0;
    std::variant<std::vector<VersionRow>, CapabilityError> result;  // newest first
    friend bool operator==(const AssetAnswer&, const AssetAnswer&) = default;
};
struct VersionText {
    std::uint64_t version = 0;
    std::string text;
    friend bool operator==(const VersionText&, const VersionText&) = default;
};
struct VersionAnswer {
    std::uint64_t request = 0;
    std::variant<VersionText, CapabilityError> result;
    friend bool operator==(const VersionAnswer&, const VersionAnswer&) = default;
};
struct Saved {
    std::uint64_t request = 0;
    std::string author;
    std::uint64_t version = 0;
    std::int64_t created_at = 0;
    friend bool operator==(const Saved&, const Saved&) = default;
};
struct SaveFailed {
    std::uint64_t request = 0;
    CapabilityError error;
    friend bool operator==(const SaveFailed&, const SaveFailed&) = default;
};
struct AssetChanged {
    std::string asset_id;
    friend bool operator==(const AssetChanged&, const AssetChanged&) = default;
};
using CapabilityAnswer = std::variant<AssetAnswer, VersionAnswer, Saved, SaveFailed, AssetChanged>;

enum class FetchState : std::uint8_t { kIdle, kFetching, kReady };

// What hosts read between pumps; replaced whole, never changed in place.
struct WorldSnapshot {
    std::optional<std::string> login;
    std::optional<std::string> display_name;  // falls back to the login
    std::unordered_map<std::string, std::pair<std::string, std::uint64_t>> known_ids;  // id -> (kind word, key)
    std::unordered_map<std::uint64_t, std::string> key_to_id;
    std::unordered_map<std::string, ToolDetail> tools;  // "tool/<name>"
    bool ready = false;

    // Before the world is ready only tool ids wait; afterwards only known ids pass.
    bool admits(std::string_view id) const;
};

class CapabilityWorld {
public:
    CapabilityWorld() = default;

    void set_now(std::int64_t now) { now_ = now; }
    void on_transport(const session::SessionEvent& event);
    void on_call(ExplorerCall call);
    void on_rest_reply(std::uint64_t local_id, session::RestReply reply);
    void tick(std::int64_t now);

    // Outboxes, each left empty.
    std::vector<protocol::OutboundFrame> take_frames() { return std::exchange(frames_, {}); }
    std::vector<std::pair<std::uint64_t, session::RestRequest>> take_requests() { return std::exchange(requests_, {}); }
    std::vector<CapabilityAnswer> take_outputs() { return std::exchange(outputs_, {}); }
    std::optional<explorer::ExplorerModel> take_graph() { return std::exchange(pending_graph_, {}); }
    std::optional<std::string> take_fetch_failure() { return std::exchange(last_fetch_failure_, {}); }
    std::optional<std::string> take_notice() { return std::exchange(notice_, {}); }

    // The earliest time the machine wants a tick: command deadlines or the fetch retry.
    std::optional<std::int64_t> next_deadline() const;
    // Work is still in flight or waiting to be handed over.
    bool busy() const;
    WorldSnapshot snapshot() const;

    std::uint64_t revision() const noexcept { return revision_; }
    FetchState fetch_state() const noexcept { return state_; }
    std::uint32_t generation() const noexcept { return generation_; }
    const event_store::EventStore& store() const noexcept { return store_; }
    std::optional<std::string> id_of_key(std::uint64_t key) const;
    std::size_t jobs_in_flight() const noexcept { return jobs_.size(); }

private:
    struct Listing { std::uint32_t generation = 0; bool all_kinds = false; };
    struct Directory { std::uint32_t generation = 0; };
    struct Catalogue { std::uint32_t generation = 0; };
    struct Grants { bool world_piece = false; std::uint32_t generation = 0; };
    struct OpenAsset { std::string asset_id; std::uint64_t request = 0; };
    struct OpenVersion { std::string asset_id; std::optional<std::uint64_t> version; std::uint64_t request = 0; };
    struct VersionPayload { std::string asset_id; std::string kind; std::uint64_t key = 0; std::uint32_t version = 0; std::uint64_t request = 0; };
    struct AssetRefetch { std::uint64_t key = 0; };
    struct GraphPayload { std::uint64_t key = 0; std::uint32_t version = 0; };
    struct SaveJob {
        std::string asset_id;
        std::string kind;
        std::string text;
        std::uint64_t key = 0;
        std::uint32_t base = 0;
        std::uint64_t request = 0;
    };
    struct SaveBase : SaveJob {};
    struct SaveBasePayload : SaveJob {};
    struct SaveCommit : SaveJob { json::Value payload; };
    struct SaveNumbering : SaveJob {};
    struct SaveProbe : SaveJob {};
    using CapabilityJob = std::variant<Listing, Directory, Catalogue, Grants, OpenAsset, OpenVersion, VersionPayload,
                             AssetRefetch, GraphPayload, SaveBase, SaveBasePayload, SaveCommit, SaveNumbering,
                             SaveProbe>;
    struct IndexEntry { std::string kind; std::uint64_t key = 0; };

    // Fetch lifecycle.
    bool park_or_run(ExplorerCall& call);
    void run_call(ExplorerCall call);
    void start_fetch();
    void request_listing(std::uint32_t generation);
    void piece_done(std::uint32_t generation);
    void fetch_failed(std::uint32_t generation, const std::string& reason);
    void on_reply(CapabilityJob job, session::RestReply reply);
    void on_listing(const Listing& job, const session::RestReply& reply);
    void on_directory(const Directory& job, const session::RestReply& reply);
    void on_catalogue(const Catalogue& job, const session::RestReply& reply);
    void on_grants(const Grants& job, const session::RestReply& reply);

    // Assets.
    void open_asset(std::uint64_t request, const std::string& asset_id);
    void open_version(std::uint64_t request, const std::string& asset_id, std::optional<std::uint64_t> version);
    void on_open_asset(const OpenAsset& job, const session::RestReply& reply);
    void on_open_version(const OpenVersion& job, const session::RestReply& reply);
    void on_version_payload(const VersionPayload& job, const session::RestReply& reply);
    void on_asset_refetch(const AssetRefetch& job, const session::RestReply& reply);
    void on_graph_payload(const GraphPayload& job, const session::RestReply& reply);
    void refetch_asset(std::uint64_t key);
    bool apply_asset_body(const std::string& body, std::uint64_t key);
    void after_change();
    void rebuild_index();
    std::vector<protocol::CapabilityAsset> sorted_listing() const;
    const protocol::CapabilityAsset* asset_of_key(std::uint64_t key) const;
    const json::Value* cached_payload(std::uint64_t key, std::uint64_t version) const;
    std::string author_name() const;
    bool readable(const protocol::CapabilityAsset& asset) const;
    void mark_gone(const std::string& asset_id);
    void feed_payload(std::uint64_t key, std::uint32_t version, const json::Value& payload);
    std::optional<VersionText> version_text(const std::string& kind, std::uint64_t version, const json::Value& payload);

    // Saves.
    void start_save(SaveCall call);
    void issue_commit(SaveJob save, const json::Value& base_payload);
    void on_save_base(const SaveBase& job, const session::RestReply& reply);
    void on_save_base_payload(const SaveBasePayload& job, const session::RestReply& reply);
    void on_save_commit(const SaveCommit& job, const session::RestReply& reply);
    void on_save_numbering(const SaveNumbering& job, const session::RestReply& reply);
    void on_save_probe(const SaveProbe& job, const session::RestReply& reply);

    // Inbound and tick.
    void on_frame(const session::ServerFrame& frame);
    void inject_frame(std::string_view type, std::string_view body);
    void issue(CapabilityJob job, session::RestRequest request);
    void push_answer(CapabilityAnswer answer) { answers_.push_back(std::move(answer)); }
    void raise_graph();
    void subscribe(std::string_view channel);
    void settle_commands();
    // A head payload the graph needs: the asset's key, its head version and that version's URI.
    struct WantedPayload {
        std::uint64_t key = 0;
        std::uint32_t head = 0;
        std::string uri;
    };
    // None without versions, at head 0, for a struck-out head, or when the store holds the head.
    std::optional<WantedPayload> payload_wanted(const protocol::CapabilityAsset& asset) const;
    // The graph kinds' readable assets, in order, whose head payload is wanted.
    std::vector<WantedPayload> graph_candidates(const std::vector<protocol::CapabilityAsset>& assets) const;
    void sweep_payloads();
    void rebuild_graph();

    // The store kernel: the service's event store, its socket commands and their outbox.
    event_store::EventStore store_;
    event_store::PendingCommands pending_;
    std::vector<protocol::OutboundFrame> kernel_outbox_;
    std::uint64_t command_counter_ = 0;
    bool session_ready_ = false;

    std::optional<std::uint64_t> my_user_id_;
    std::vector<ExplorerCall> parked_;
    std::vector<ToolEntry> catalogue_;
    std::vector<CapabilityAnswer> answers_;
    std::vector<CapabilityAnswer> outputs_;
    std::vector<std::pair<std::uint64_t, session::RestRequest>> requests_;
    std::vector<protocol::OutboundFrame> frames_;
    std::optional<std::string> login_;
    std::optional<std::string> my_display_name_;
    std::optional<std::string> last_fetch_failure_;
    std::optional<explorer::ExplorerModel> pending_graph_;
    std::optional<std::string> notice_;
    std::map<std::string, IndexEntry> id_index_;
    std::unordered_map<std::uint64_t, std::string> key_to_id_;
    std::unordered_map<std::uint64_t, std::string> directory_;
    std::map<std::uint64_t, CapabilityJob> jobs_;
    std::unordered_set<std::int64_t> writable_;
    std::set<std::uint64_t> graph_payloads_;
    std::unordered_map<std::uint64_t, std::uint32_t> struck_out_;
    std::set<std::uint64_t> refetches_;
    std::optional<std::unordered_set<std::int64_t>> readable_;
    std::int64_t now_ = 0;
    std::int64_t last_failure_ = 0;
    std::uint64_t local_ids_ = 0;
    std::uint64_t revision_ = 1;
    std::uint32_t generation_ = 0;
    FetchState state_ = FetchState::kIdle;
    std::uint8_t pieces_ = 0;
    bool fetch_enabled_ = false;
    bool refetch_wish_ = false;
    bool listing_fallback_ = false;
    bool graph_dirty_ = false;
    bool world_changed_ = false;
    bool subscribed_ = false;
};

// A text reply with a status from 200 to 299.
bool reply_succeeded(const session::RestReply& reply);
// The JSON body of a successful text reply; nothing for a failure or a body that is not JSON.
std::optional<json::Value> json_body(const session::RestReply& reply);
// "HTTP 500 -- <first 240 characters of the body>", "HTTP 404 (binary)" or the transport text.
std::string exchange_failure_text(const session::RestReply& reply);
// NotFound for a 404 (silent); anything else logs the exchange failure and is Unavailable.
CapabilityError classify_failure(const session::RestReply& reply);
// A 2xx reply's asset record, or the error it amounts to.
std::variant<protocol::CapabilityAsset, CapabilityError> parse_asset_reply(const session::RestReply& reply);

}  // namespace velmar::velmar_explorer
