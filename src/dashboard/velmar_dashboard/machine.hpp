#pragma once
// The live arm of the dashboard store as a state machine. Before it can answer anything it fetches
// a world: the signed-in principal, the "PUBLIC ACCESS" role, what that role and the principal may
// read, and the dashboard listing (kept in its event store's dashboard table). Operations queue
// until the world is ready and fail `Unavailable` when a piece cannot be fetched; afterwards asset
// and access events keep the world current and `Changed` notices say which dashboards moved.
//
// It touches no socket, thread or clock: its owner feeds it session events, REST replies and a
// tick, and drains three outputs (REST calls, socket frames, store replies). Frame thread only.
//
//   const JobId job = machine.load("42", VersionRef::latest());
//   machine.finish(rest_job, std::move(reply));   // for each REST reply of the pump
//   machine.tick(now_ms);
//   send(machine.take_frames()); submit(machine.take_rest_jobs()); host(machine.take_outbox());
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "dashboard/dashboard_persist/store_reply.hpp"
#include "net/event_store/commands.hpp"
#include "net/event_store/event_store.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_dashboard {

using dashboard_persist::JobId;
using RestJob = std::uint64_t;

enum class WorldState : std::uint8_t { kIdle, kFetching, kReady };
enum class WorldPiece : std::uint8_t { kMe, kRoles, kPublicGrants, kMyGrants, kListing };

struct Me {
    std::string email;
    std::string display_name;
    std::int64_t id = 0;
};

class DashboardMachine {
public:
    DashboardMachine() = default;

    // Each returns the operation's job number; its one reply comes later through the outbox.
    JobId list();
    JobId load(std::string_view id, dashboard_persist::VersionRef version);
    JobId history(std::string_view id);
    JobId create(std::string_view name, std::string_view description, dashboard_persist::DefinitionDoc doc);
    JobId save(std::string_view id, std::int32_t base_version, dashboard_persist::DefinitionDoc doc);
    JobId rename(std::string_view id, std::string_view name);
    JobId describe(std::string_view id, std::string_view text);
    JobId set_visibility(std::string_view id, bool make_public);
    JobId delete_doc(std::string_view id);

    void on_session_event(const session::SessionEvent& event);
    void finish(RestJob job, session::RestReply reply);
    // Closes the pump's batch (one commit, then the overdue commands expire) and publishes.
    void tick(std::uint64_t now_ms);
    void set_now(std::uint64_t now_ms) { now_ = now_ms; }
    // The earliest deadline of the socket commands in flight (Unix milliseconds): the tick that
    // reaches it times them out.
    std::optional<std::int64_t> next_deadline() const { return pending_.next_deadline(); }

    std::vector<std::pair<RestJob, session::RestRequest>> take_rest_jobs() { return std::exchange(rest_jobs_, {}); }
    std::vector<protocol::OutboundFrame> take_frames() { return std::exchange(frames_, {}); }
    std::vector<dashboard_persist::StoreReply> take_outbox() { return std::exchange(outbox_, {}); }

    const std::optional<Me>& me() const { return me_; }
    // The user directory that names owners and authors: user id to (email, display name).
    void set_users(std::unordered_map<std::uint32_t, std::pair<std::string, std::string>> users) {
        users_ = std::move(users);
    }
    bool take_access_changed() { return std::exchange(access_changed_, false); }

    WorldState world_state() const { return world_; }
    std::uint32_t generation() const { return generation_; }
    const event_store::EventStore& store() const { return store_; }
    const std::set<std::int64_t>& public_grants() const { return public_grants_; }

    // What each REST call in flight is for.
    struct World { std::uint32_t generation = 0; WorldPiece piece = WorldPiece::kMe; };
    struct ListRoute { JobId job = 0; };
    struct LoadAsset { JobId job = 0; std::int64_t asset = 0; dashboard_persist::VersionRef version; };
    struct LoadPayload { JobId job = 0; std::int64_t asset = 0; std::uint32_t version = 0; };
    struct HistoryRoute { JobId job = 0; std::int64_t asset = 0; };
    struct CreateAsset { JobId job = 0; std::string name; };
    struct CreateCommit { JobId job = 0; std::int64_t asset = 0; };
    struct CreateRefetch { JobId job = 0; std::int64_t asset = 0; };
    struct OrphanCleanup { std::int64_t asset = 0; };
    struct SaveCommit { JobId job = 0; std::int64_t asset = 0; std::uint32_t base = 0; };
    struct SaveRefetch { std::int64_t asset = 0; };
    // A save the server took whose reply did not say the new version: the asset tells it, if it
    // holds one after the base.
    // `lost`: the save's reply never came (the connection failed after the request left), so the
    // backend may or may not have written the version; the asset's version list says which.
    struct SaveVersionProbe { JobId job = 0; std::int64_t asset = 0; std::uint32_t base = 0; bool lost = false; };
    struct ConflictProbe { JobId job = 0; std::int64_t asset = 0; };
    struct Metadata { std::optional<std::string> name; JobId job = 0; std::int64_t asset = 0; };
    struct MetadataRefetch { std::int64_t asset = 0; };
    struct SetVisibilityRoute { JobId job = 0; std::int64_t asset = 0; bool make_public = false; };
    // A visibility patch whose reply never came: the PUBLIC ACCESS role's grants say whether the
    // backend made the change.
    struct VisibilityProbe { JobId job = 0; std::int64_t asset = 0; bool make_public = false; };
    struct DeleteRoute { JobId job = 0; std::int64_t asset = 0; };
    struct AssetRefresh { std::int64_t asset = 0; };
    struct PublicGrantsRefresh {};
    struct MyGrantsRefresh {};
    using RestRoute = std::variant<World, ListRoute, LoadAsset, LoadPayload, HistoryRoute, CreateAsset, CreateCommit,
                                   CreateRefetch, OrphanCleanup, SaveCommit, SaveRefetch, SaveVersionProbe,
                                   ConflictProbe, Metadata, MetadataRefetch, SetVisibilityRoute, VisibilityProbe,
                                   DeleteRoute, AssetRefresh, PublicGrantsRefresh, MyGrantsRefresh>;

private:
    // Operations waiting for the world.
    struct ListOp { JobId job = 0; };
    struct LoadOp { JobId job = 0; std::int64_t asset = 0; dashboard_persist::VersionRef version; };
    struct HistoryOp { JobId job = 0; std::int64_t asset = 0; };
    struct CreateOp { JobId job = 0; std::string name; std::string description; dashboard_persist::DefinitionDoc doc; };
    struct SaveOp { JobId job = 0; std::int64_t asset = 0; std::int32_t base = 0; dashboard_persist::DefinitionDoc doc; };
    struct RenameOp { JobId job = 0; std::int64_t asset = 0; std::string name; };
    struct DescribeOp { JobId job = 0; std::int64_t asset = 0; std::string text; };
    struct VisibilityOp { JobId job = 0; std::int64_t asset = 0; bool make_public = false; };
    struct DeleteOp { JobId job = 0; std::int64_t asset = 0; };
    using Op = std::variant<ListOp, LoadOp, HistoryOp, CreateOp, SaveOp, RenameOp, DescribeOp, VisibilityOp, DeleteOp>;

    JobId take_job() { return next_local_id_++; }
    void enqueue(Op op);
    void submit(RestRoute route, session::RestRequest request);
    void push(dashboard_persist::StoreReply reply) { outbox_.push_back(std::move(reply)); }
    void changed(std::int64_t asset);

    // World (machine.cpp).
    void start_fetch();
    void on_world_piece(const World& route, const session::RestReply& reply);
    void piece_done();
    void world_failed(std::string_view piece, std::string_view reason);
    void on_grants_piece(WorldPiece piece, std::string_view body);
    void on_listing_piece(std::string_view body);
    void on_inbound_frame(const session::ServerFrame& frame);
    void kernel_frame(std::string_view type, std::string_view text);
    // Adopts a synthetic frame; with an asset id, whether that row changed.
    bool adopt(std::string_view type, std::string_view text, std::optional<std::int64_t> asset = std::nullopt);
    void refresh_asset(std::int64_t asset);
    void refresh_grants();
    void on_refresh(const AssetRefresh& route, const session::RestReply& reply);
    void on_grants_refresh(bool public_role, const session::RestReply& reply);
    void summarise_listing(std::string_view body) const;

    // Operations (machine_ops.cpp).
    void drain();
    void run(Op op);
    void on_route(RestRoute route, session::RestReply reply);
    void on_list(const ListRoute& route, const session::RestReply& reply);
    void on_load_asset(const LoadAsset& route, const session::RestReply& reply);
    void on_load_payload(const LoadPayload& route, const session::RestReply& reply);
    void on_history(const HistoryRoute& route, const session::RestReply& reply);
    void on_create_asset(const CreateAsset& route, const session::RestReply& reply);
    void on_create_commit(const CreateCommit& route, const session::RestReply& reply);
    void on_create_refetch(const CreateRefetch& route, const session::RestReply& reply);
    void on_save_commit(const SaveCommit& route, const session::RestReply& reply);
    void on_save_probe(const SaveVersionProbe& route, const session::RestReply& reply);
    void on_conflict_probe(const ConflictProbe& route, const session::RestReply& reply);
    void on_metadata(const Metadata& route, const session::RestReply& reply);
    void on_visibility(const SetVisibilityRoute& route, const session::RestReply& reply);
    void on_visibility_probe(const VisibilityProbe& route, const session::RestReply& reply);
    void on_delete(const DeleteRoute& route, const session::RestReply& reply);
    void answer_unavailable(const Op& op);

    const protocol::DashboardAsset* row(std::int64_t asset) const { return store_.dashboard.find(asset); }
    bool visible(const protocol::DashboardAsset& row) const;
    dashboard_persist::DashboardSummary summary(const protocol::DashboardAsset& row);
    // The principal's own dashboard of that name (ASCII case folded), other than `skip`.
    std::optional<std::pair<std::int64_t, std::uint32_t>> own_name_clash(std::string_view name,
                                                                         std::optional<std::int64_t> skip) const;
    std::string author_email(std::int64_t user) const;

    event_store::EventStore store_;
    event_store::PendingCommands pending_;
    std::uint64_t command_counter_ = 0;
    std::vector<protocol::OutboundFrame> kernel_outbox_;
    bool connected_ = false;

    std::vector<std::pair<RestJob, session::RestRequest>> rest_jobs_;
    std::vector<protocol::OutboundFrame> frames_;
    std::unordered_map<RestJob, RestRoute> routes_;
    std::deque<Op> ops_;
    std::vector<dashboard_persist::StoreReply> outbox_;
    JobId next_local_id_ = 1;
    RestJob next_rest_job_ = 1;

    WorldState world_ = WorldState::kIdle;
    std::uint32_t generation_ = 0;
    std::uint32_t outstanding_ = 0;
    bool refetch_wanted_ = false;
    bool was_ready_ = false;
    std::optional<Me> me_;
    std::optional<std::int64_t> public_role_;
    std::set<std::int64_t> public_grants_;
    std::set<std::int64_t> my_grants_;
    std::set<std::int64_t> refreshing_;
    std::set<std::int64_t> noted_shared_;
    bool public_refresh_in_flight_ = false;
    bool my_refresh_in_flight_ = false;
    std::unordered_map<std::uint32_t, std::pair<std::string, std::string>> users_;
    std::uint64_t now_ = 0;
    bool subscribed_ = false;
    bool access_changed_ = false;
};

// The failure text of a world piece or a background call: "HTTP 500 -- <body>", "transport: ...".
std::string failure_text(const session::RestReply& reply);
// The first `count` characters (not bytes) of a text.
std::string first_chars(std::string_view text, std::size_t count);

}  // namespace velmar::velmar_dashboard
