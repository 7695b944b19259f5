// The machine's operations once the world is ready: each queued operation becomes its first REST
// call (or an answer at once), and the replies of those calls lead to the next call, to synthetic
// frames that keep the store current, and to the operation's one reply.
#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "dashboard/velmar_dashboard/legacy_layout.hpp"
#include "dashboard/velmar_dashboard/machine.hpp"
#include "net/protocol/records/asset_records.hpp"
#include "net/protocol/records/grant_records.hpp"
#include "net/protocol/rest/assets.hpp"
#include "net/protocol/rest/grants.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_dashboard {
namespace {

using dashboard_persist::CreatedReply;
using dashboard_persist::DashboardError;
using dashboard_persist::MetaReply;
using dashboard_persist::HistoryReply;
using dashboard_persist::ListingReply;
using dashboard_persist::LoadedDashboard;
using dashboard_persist::LoadedReply;
using dashboard_persist::SavedReply;
using dashboard_persist::VersionInfo;
using dashboard_persist::kind_name;
using Kind = DashboardError::Kind;

constexpr std::string_view kMachineOpsLog = "velmar_dashboard::machine";

std::unexpected<DashboardError> error_of(Kind kind) { return std::unexpected(DashboardError::of(kind)); }

// Null covers a transport failure, a status outside 200 to 299 and a binary reply, even one with
// status 200, because the handlers only read text bodies. The pointer looks into the reply, so it
// is good only while that reply lives.
const session::RestTextReply* success(const session::RestReply& reply) {
    const auto* text = std::get_if<session::RestTextReply>(&reply.value);
    return text && text->status >= 200 && text->status <= 299 ? text : nullptr;
}

// A reply that is not a 2xx as the host's error; statuses other than 401, 403 and 404 are logged.
DashboardError rest_error(const session::RestReply& reply, std::string_view stage) {
    // The order matters: the last branch calls failed() without testing it, which holds only once
    // the text and binary alternatives are ruled out. A 2xx text can also land here, when
    // on_create_asset could not parse its body; it is logged and becomes Unavailable like a 500.
    if (const auto* text = std::get_if<session::RestTextReply>(&reply.value)) {
        if (text->status == 401 || text->status == 403) return DashboardError::of(Kind::kPermissionDenied);
        if (text->status == 404) return DashboardError::of(Kind::kNotFound);
        log::warn(kMachineOpsLog, "[velmar-dashboard] {}: HTTP {} -- {}", stage, text->status, first_chars(text->body, 160));
    } else if (const auto* binary = std::get_if<session::RestBinaryReply>(&reply.value)) {
        log::warn(kMachineOpsLog, "[velmar-dashboard] {}: unexpected binary reply, HTTP {}, {} bytes", stage, binary->status,
                  binary->bytes.size());
    } else {
        log::warn(kMachineOpsLog, "[velmar-dashboard] {}: transport failure -- {}", stage, reply.failed()->text);
    }
    return DashboardError::of(Kind::kUnavailable);
}

// The backend signals a duplicate name as a plain 400, so the wording of the body is the only
// thing that tells it from other bad requests. Callers must ask this before rest_error, which
// would turn the same 400 into Unavailable.
bool names_taken(const session::RestReply& reply) {
    const auto* text = std::get_if<session::RestTextReply>(&reply.value);
    return text && text->status == 400 &&
           (text->body.find("already have a dashboard named") != std::string::npos ||
            text->body.find("already exists") != std::string::npos);
}

std::string doc_error_text(const dashboard_persist::DocParseError& error) {
    if (error.kind == dashboard_persist::DocParseError::Kind::kFutureFormat)
        return fmt::format("FutureFormat({})", error.format);
    // The message is written as a JSON string, quotes included, so quotes or line breaks inside it
    // stay escaped and the log entry remains one line.
    std::string quoted;
    json::write_string(error.message, quoted);
    return fmt::format("Malformed({})", quoted);
}

// A missing outer object, a missing member and a member that is not an integer all give nullopt.
// With outer "asset" and inner "id", {"asset":{"id":7}} gives 7 and {"asset":{}} gives nothing.
std::optional<std::int64_t> integer_at(const json::DocNode& value, std::string_view outer, std::string_view inner) {
    const json::DocNode* object = value.find(outer);
    const json::DocNode* member = object ? object->find(inner) : nullptr;
    return member ? member->as_i64() : std::nullopt;
}

// An id that is not a decimal number names nothing the backend could hold: answered at once.
template <class Reply>
std::optional<std::int64_t> parse_or_refuse(std::string_view text, JobId job,
                                            std::vector<dashboard_persist::StoreReply>& outbox) {
    // The refusal goes straight into the outbox, so it can be waiting there before the caller has
    // even received the job number. Reply must be the type the operation normally answers with,
    // since the host tells operations apart by it.
    std::optional<std::int64_t> asset = protocol::parse_decimal_id(text);
    if (!asset) outbox.push_back(Reply{job, error_of(Kind::kNotFound)});
    return asset;
}

// Casting a negative timestamp directly would wrap it to a huge value: -1 would become
// 18446744073709551615. Here it becomes 0.
std::uint64_t non_negative(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }
// Relies on the row keeping its versions oldest first, so the last entry is the newest. 0 stands
// for a row without versions.
std::uint32_t latest_of(const protocol::DashboardAsset& row) { return row.versions.empty() ? 0 : row.versions.back().version; }

}  // namespace

// ---- Public operations --------------------------------------------------------------------------

JobId DashboardMachine::list() {
    const JobId job = take_job();
    enqueue(ListOp{job});
    return job;
}

JobId DashboardMachine::load(std::string_view id, dashboard_persist::VersionRef version) {
    // The number is taken before the id is parsed, so a refused id still has a job its NotFound
    // reply can carry. The other operations that take an id keep the same order.
    const JobId job = take_job();
    const auto asset = parse_or_refuse<LoadedReply>(id, job, outbox_);
    if (!asset) return job;
    enqueue(LoadOp{job, *asset, version});
    return job;
}

JobId DashboardMachine::history(std::string_view id) {
    const JobId job = take_job();
    const auto asset = parse_or_refuse<HistoryReply>(id, job, outbox_);
    if (!asset) return job;
    enqueue(HistoryOp{job, *asset});
    return job;
}

JobId DashboardMachine::create(std::string_view name, std::string_view description, dashboard_persist::DefinitionDoc doc) {
    const JobId job = take_job();
    // The views are copied because the operation may wait in the queue for the world long after
    // the caller's strings are gone. The name is not checked here: own_name_clash needs the
    // store's rows, so run does it.
    enqueue(CreateOp{job, std::string(name), std::string(description), std::move(doc)});
    return job;
}

JobId DashboardMachine::save(std::string_view id, std::int32_t base_version, dashboard_persist::DefinitionDoc doc) {
    const JobId job = take_job();
    const auto asset = parse_or_refuse<SavedReply>(id, job, outbox_);
    if (!asset) return job;
    // The base is queued as given, negative values included; run clamps it once, for both the
    // request and the route.
    enqueue(SaveOp{job, *asset, base_version, std::move(doc)});
    return job;
}

JobId DashboardMachine::rename(std::string_view id, std::string_view name) {
    const JobId job = take_job();
    const auto asset = parse_or_refuse<MetaReply>(id, job, outbox_);
    if (!asset) return job;
    enqueue(RenameOp{job, *asset, std::string(name)});
    return job;
}

JobId DashboardMachine::describe(std::string_view id, std::string_view text) {
    const JobId job = take_job();
    const auto asset = parse_or_refuse<MetaReply>(id, job, outbox_);
    if (!asset) return job;
    enqueue(DescribeOp{job, *asset, std::string(text)});
    return job;
}

JobId DashboardMachine::set_visibility(std::string_view id, bool make_public) {
    const JobId job = take_job();
    const auto asset = parse_or_refuse<MetaReply>(id, job, outbox_);
    if (!asset) return job;
    enqueue(VisibilityOp{job, *asset, make_public});
    return job;
}

JobId DashboardMachine::delete_doc(std::string_view id) {
    const JobId job = take_job();
    const auto asset = parse_or_refuse<MetaReply>(id, job, outbox_);
    if (!asset) return job;
    enqueue(DeleteOp{job, *asset});
    return job;
}

void DashboardMachine::answer_unavailable(const Op& op) {
    std::visit(
        [&](const auto& queued) {
            using T = std::decay_t<decltype(queued)>;
            // Each operation must fail with the reply type it would have succeeded with. Rename,
            // describe, visibility and delete share MetaReply and take the last branch, so a new
            // operation with a reply of its own needs a branch before it.
            const auto failed = error_of(Kind::kUnavailable);
            if constexpr (std::is_same_v<T, ListOp>) push(ListingReply{queued.job, failed});
            else if constexpr (std::is_same_v<T, LoadOp>) push(LoadedReply{queued.job, failed});
            else if constexpr (std::is_same_v<T, HistoryOp>) push(HistoryReply{queued.job, failed});
            else if constexpr (std::is_same_v<T, CreateOp>) push(CreatedReply{queued.job, failed});
            else if constexpr (std::is_same_v<T, SaveOp>) push(SavedReply{queued.job, failed});
            else push(MetaReply{queued.job, failed});
        },
        op);
}

// ---- Draining: each operation's first step ------------------------------------------------------

void DashboardMachine::drain() {
    // Operations start in the order they were queued, but none waits for the replies of the one
    // before. A save followed by a load of the same asset therefore has both calls in flight, and
    // the load may see the version before the save.
    while (!ops_.empty()) {
        Op op = std::move(ops_.front());
        ops_.pop_front();
        run(std::move(op));
    }
}

void DashboardMachine::run(Op op) {
    if (const auto* list_op = std::get_if<ListOp>(&op)) {
        // A list asks the backend again instead of answering from the store, so its reply reflects
        // the listing at the time the operation ran.
        submit(ListRoute{list_op->job}, session::RestRequest{.path = protocol::assets_path()}.query("filter", "DASHBOARD"));
    } else if (const auto* load_op = std::get_if<LoadOp>(&op)) {
        submit(LoadAsset{load_op->job, load_op->asset, load_op->version}, {.path = protocol::asset_path(load_op->asset)});
    } else if (const auto* history_op = std::get_if<HistoryOp>(&op)) {
        submit(HistoryRoute{history_op->job, history_op->asset}, {.path = protocol::asset_path(history_op->asset)});
    } else if (auto* create_op = std::get_if<CreateOp>(&op)) {
        // A clash the store already knows is answered without a REST call, and the reply names the
        // existing dashboard and the number that came with it. The store may lag behind the
        // backend, so on_create_asset still handles a refusal by name.
        if (auto clash = own_name_clash(create_op->name, std::nullopt)) {
            push(CreatedReply{create_op->job,
                              std::unexpected(DashboardError::name_exists(std::to_string(clash->first), clash->second))});
            return;
        }
        const json::Value layout = legacy_write_layout(create_op->doc, create_op->name);
        submit(CreateAsset{create_op->job, create_op->name},
               {.method = session::RestMethod::kPost,
                .path = protocol::assets_path(),
                .body = protocol::create_dashboard_body(create_op->name, create_op->description, layout)});
    } else if (auto* save_op = std::get_if<SaveOp>(&op)) {
        // The row is needed for the dashboard's name, which the legacy layout takes and the save
        // operation does not carry. An asset the store does not know is therefore NotFound without
        // any call.
        const protocol::DashboardAsset* stored = row(save_op->asset);
        if (!stored) {
            push(SavedReply{save_op->job, error_of(Kind::kNotFound)});
            return;
        }
        const json::Value layout = legacy_write_layout(save_op->doc, stored->name);
        // A negative base counts as 0. Cast directly, -1 would become 4294967295, and
        // on_save_probe would then find no version after it. The same clamped number goes into the
        // request and the route, so the later comparison uses exactly what the backend was told.
        const auto base = static_cast<std::uint32_t>(std::max<std::int32_t>(save_op->base, 0));
        submit(SaveCommit{save_op->job, save_op->asset, base},
               {.method = session::RestMethod::kPost,
                .path = protocol::save_version_path(save_op->asset),
                .body = protocol::save_version_body(base, layout)});
    } else if (const auto* rename_op = std::get_if<RenameOp>(&op)) {
        // The asset itself is left out of the search. Names compare without ASCII case, so
        // renaming "Sales" to "sales" would otherwise clash with its own row.
        if (auto clash = own_name_clash(rename_op->name, rename_op->asset)) {
            push(MetaReply{rename_op->job,
                           std::unexpected(DashboardError::name_exists(std::to_string(clash->first), clash->second))});
            return;
        }
        // The name travels in the route so that on_metadata can look up who holds it if the
        // backend refuses. A describe sends nullopt there and in the body, which leaves the name
        // out of the update.
        submit(Metadata{rename_op->name, rename_op->job, rename_op->asset},
               {.method = session::RestMethod::kPut,
                .path = protocol::asset_path(rename_op->asset),
                .body = protocol::asset_details_body(rename_op->name, std::nullopt)});
    } else if (const auto* describe_op = std::get_if<DescribeOp>(&op)) {
        submit(Metadata{std::nullopt, describe_op->job, describe_op->asset},
               {.method = session::RestMethod::kPut,
                .path = protocol::asset_path(describe_op->asset),
                .body = protocol::asset_details_body(std::nullopt, describe_op->text)});
    } else if (const auto* visibility_op = std::get_if<VisibilityOp>(&op)) {
        // Public visibility is a read grant on the PUBLIC ACCESS role, not a property of the
        // asset. Without that role's id there is no path to patch, so the operation ends here.
        if (!public_role_) {
            log::warn(kMachineOpsLog, "[velmar-dashboard] set_visibility: no PUBLIC ACCESS role known; cannot map");
            push(MetaReply{visibility_op->job, error_of(Kind::kUnavailable)});
            return;
        }
        submit(SetVisibilityRoute{visibility_op->job, visibility_op->asset, visibility_op->make_public},
               {.method = session::RestMethod::kPatch,
                .path = protocol::role_path(*public_role_),
                .body = protocol::dashboard_read_grant_patch(visibility_op->asset, visibility_op->make_public)});
    } else if (const auto* delete_op = std::get_if<DeleteOp>(&op)) {
        // The row stays in the store until the backend confirms; on_delete removes it.
        submit(DeleteRoute{delete_op->job, delete_op->asset},
               {.method = session::RestMethod::kDelete, .path = protocol::asset_path(delete_op->asset)});
    }
}

void DashboardMachine::on_route(RestRoute route, session::RestReply reply) {
    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            // The chain has no final else: a route type without a branch compiles and its reply is
            // dropped here. That holds for World, AssetRefresh and the two grants refreshes, so a
            // new operation route must get a branch or its job stays unanswered.
            if constexpr (std::is_same_v<K, ListRoute>) on_list(kind, reply);
            else if constexpr (std::is_same_v<K, LoadAsset>) on_load_asset(kind, reply);
            else if constexpr (std::is_same_v<K, LoadPayload>) on_load_payload(kind, reply);
            else if constexpr (std::is_same_v<K, HistoryRoute>) on_history(kind, reply);
            else if constexpr (std::is_same_v<K, CreateAsset>) on_create_asset(kind, reply);
            else if constexpr (std::is_same_v<K, CreateCommit>) on_create_commit(kind, reply);
            else if constexpr (std::is_same_v<K, CreateRefetch>) on_create_refetch(kind, reply);
            else if constexpr (std::is_same_v<K, SaveCommit>) on_save_commit(kind, reply);
            else if constexpr (std::is_same_v<K, SaveVersionProbe>) on_save_probe(kind, reply);
            else if constexpr (std::is_same_v<K, ConflictProbe>) on_conflict_probe(kind, reply);
            else if constexpr (std::is_same_v<K, Metadata>) on_metadata(kind, reply);
            else if constexpr (std::is_same_v<K, SetVisibilityRoute>) on_visibility(kind, reply);
            else if constexpr (std::is_same_v<K, VisibilityProbe>) on_visibility_probe(kind, reply);
            else if constexpr (std::is_same_v<K, DeleteRoute>) on_delete(kind, reply);
            else if constexpr (std::is_same_v<K, OrphanCleanup>) {
                // The route has no job number because on_create_commit has already answered the
                // create. The outcome can only be logged.
                if (!success(reply))
                    log::warn(kMachineOpsLog, "[velmar-dashboard] orphan cleanup for asset {} failed ({}) -- the orphan sweep owns it",
                              kind.asset, failure_text(reply));
            } else if constexpr (std::is_same_v<K, SaveRefetch> || std::is_same_v<K, MetadataRefetch>) {
                // Background re-reads: a failure leaves the row as the last listing had it.
                if (const auto* ok = success(reply)) adopt("velmar:Asset", ok->body, kind.asset);
            }
        },
        route);
}

// ---- Listing, load, history ---------------------------------------------------------------------

void DashboardMachine::on_list(const ListRoute& route, const session::RestReply& reply) {
    const session::RestTextReply* ok = success(reply);
    if (!ok) return push(ListingReply{route.job, std::unexpected(rest_error(reply, "list"))});
    // The reply is adopted first and the answer is then built from the store, so the listing the
    // host gets agrees with the rows later operations will look up.
    adopt("velmar:AssetList", ok->body);
    std::vector<dashboard_persist::DashboardSummary> rows;
    for (std::int64_t key : store_.dashboard.key_order()) {
        // The keys come from the same table that row searches, and nothing changes the table
        // inside the loop, so the pointer is not null here.
        const protocol::DashboardAsset& stored = *row(key);
        if (visible(stored)) rows.push_back(summary(stored));
    }
    push(ListingReply{route.job, std::move(rows)});
}

void DashboardMachine::on_load_asset(const LoadAsset& route, const session::RestReply& reply) {
    const session::RestTextReply* ok = success(reply);
    if (!ok) return push(LoadedReply{route.job, std::unexpected(rest_error(reply, "load: asset fetch"))});
    // The row must be looked up after the adoption: the fetched asset may bring versions the store
    // did not have, and the choice below depends on them.
    adopt("velmar:Asset", ok->body, route.asset);
    const protocol::DashboardAsset* stored = row(route.asset);
    if (!stored) return push(LoadedReply{route.job, error_of(Kind::kNotFound)});
    // Without a pinned version the newest is loaded. For a row holding 1, 2 and 5, no pin gives 5,
    // while a pin of 3 matches nothing in the loop and ends as NotFound. A row without versions
    // gives 0 and ends the same way.
    const std::uint32_t wanted = route.version.pinned.value_or(latest_of(*stored));
    for (const protocol::AssetVersion& version : stored->versions) {
        if (version.version != wanted) continue;
        session::RestRequest request{.path = protocol::asset_payload_path()};
        // The version entry only refers to its payload, so the layout takes a second call. The
        // path is the same for all payloads; the query says which one is meant.
        request.query_pairs = protocol::asset_payload_query(version.payload);
        return submit(LoadPayload{route.job, route.asset, wanted}, std::move(request));
    }
    push(LoadedReply{route.job, error_of(Kind::kNotFound)});
}

void DashboardMachine::on_load_payload(const LoadPayload& route, const session::RestReply& reply) {
    const session::RestTextReply* ok = success(reply);
    if (!ok) return push(LoadedReply{route.job, std::unexpected(rest_error(reply, "load: payload fetch"))});
    // Every refusal after a 2xx goes through here, so the log holds the detail while the host sees
    // only the kind.
    const auto refuse = [&](Kind kind, std::string_view why) {
        log::warn(kMachineOpsLog, "[velmar-dashboard] load {} v{}: {} -- {}", route.asset, route.version, why, kind_name(kind));
        push(LoadedReply{route.job, error_of(kind)});
    };
    auto payload = json::parse(ok->body);
    if (!payload) return refuse(Kind::kFormatError, "2xx payload body did not parse");
    // A body that is valid JSON can still be something other than a dashboard payload. This step
    // checks that and yields the layout inside it.
    auto layout = protocol::dashboard_payload_check(*payload);
    if (!layout) return refuse(Kind::kFormatError, layout.error());

    LoadedDashboard loaded;
    // An object without a "format" member is taken as the legacy layout. Everything else,
    // including a layout that is not an object, goes to DefinitionDoc::parse, which decides
    // whether it can be read.
    if (layout->is_object() && !layout->find("format")) {
        auto read = legacy_read_layout(*layout);
        if (!read) {
            // A legacy layout that is recognised but not supported is kept apart from one that is
            // broken, so the host can tell the user which it is.
            const Kind kind = read.error().kind == LegacyLayoutError::Kind::kUnsupportedLayout ? Kind::kUnsupportedLayout
                                                                                               : Kind::kFormatError;
            return refuse(kind, fmt::format("layout did not decode (legacy layout: {})", read.error().message));
        }
        loaded.doc = std::move(read->doc);
        loaded.foreign_personal = std::move(read->foreign_personal);
    } else {
        auto doc = dashboard_persist::DefinitionDoc::parse(json::write(*layout));
        if (!doc) return refuse(Kind::kFormatError, fmt::format("layout did not decode ({})", doc_error_text(doc.error())));
        loaded.doc = std::move(*doc);
    }
    // The layout is moved out here, so this must follow the decoding above, and nothing below may
    // read it. It also means a payload that was refused is not adopted. The wrapper restores the
    // assetId, version and payload members around the bare layout.
    json::Object kept{{"payloadType", "DASHBOARD"}, {"layout", std::move(*layout)}};
    adopt("velmar:AssetPayload",
          json::write(json::Object{{"assetId", route.asset}, {"version", route.version}, {"payload", std::move(kept)}}));
    // Looked up again because two calls have passed since on_load_asset saw the row. If the asset
    // was removed in between, the answer is NotFound even though its payload arrived.
    const protocol::DashboardAsset* stored = row(route.asset);
    if (!stored) return push(LoadedReply{route.job, error_of(Kind::kNotFound)});
    // The summary describes the dashboard as it stands now, while version is the one that was
    // loaded. With a pinned version the two can differ.
    loaded.summary = summary(*stored);
    loaded.version = route.version;
    push(LoadedReply{route.job, std::move(loaded)});
}

void DashboardMachine::on_history(const HistoryRoute& route, const session::RestReply& reply) {
    const session::RestTextReply* ok = success(reply);
    if (!ok) return push(HistoryReply{route.job, std::unexpected(rest_error(reply, "history"))});
    adopt("velmar:Asset", ok->body, route.asset);
    const protocol::DashboardAsset* stored = row(route.asset);
    if (!stored) return push(HistoryReply{route.job, error_of(Kind::kNotFound)});
    // The list keeps the row's order, newest last. An asset without versions gives an empty
    // history, not an error.
    std::vector<VersionInfo> versions;
    for (const protocol::AssetVersion& version : stored->versions)
        versions.push_back(VersionInfo{author_email(version.created_by), non_negative(version.created_at), version.version});
    push(HistoryReply{route.job, std::move(versions)});
}

// ---- Create -------------------------------------------------------------------------------------

void DashboardMachine::on_create_asset(const CreateAsset& route, const session::RestReply& reply) {
    // Tested before anything else, since a refusal by name is also a failed reply. The store may
    // not hold the clashing dashboard yet; the host then still gets a name_exists error, with an
    // empty id and number 0.
    if (names_taken(reply)) {
        const auto clash = own_name_clash(route.name, std::nullopt);
        return push(CreatedReply{route.job, std::unexpected(DashboardError::name_exists(
                                                clash ? std::to_string(clash->first) : std::string(), clash ? clash->second : 0))});
    }
    const session::RestTextReply* ok = success(reply);
    // The placeholder error lets body be declared with one type whether or not there is text to
    // parse. The test below then treats a failed call and an unreadable 2xx body alike.
    auto body = ok ? json::Document::parse(ok->body) : json::Result<json::Document>(std::unexpected(json::Error{}));
    if (!ok || !body) return push(CreatedReply{route.job, std::unexpected(rest_error(reply, "create"))});
    const std::optional<std::int64_t> asset = integer_at(body->root(), "asset", "id");
    if (!asset) {
        log::warn(kMachineOpsLog, "[velmar-dashboard] create '{}': reply without asset id", route.name);
        return push(CreatedReply{route.job, error_of(Kind::kUnavailable)});
    }
    // Creating takes three calls: this reply gives the id, the next call makes version 1 the
    // latest, and a re-read supplies the row for the summary. The job number moves along from
    // route to route, and only the last step or a failure answers it.
    submit(CreateCommit{route.job, *asset}, {.method = session::RestMethod::kPost,
                                             .path = protocol::latest_version_path(*asset),
                                             .body = protocol::expected_version_body(1)});
}

void DashboardMachine::on_create_commit(const CreateCommit& route, const session::RestReply& reply) {
    // The create is not answered yet, because the summary needs the asset as it stands after the
    // commit.
    if (success(reply)) return submit(CreateRefetch{route.job, route.asset}, {.path = protocol::asset_path(route.asset)});
    const DashboardError error = rest_error(reply, "create: v1 commit");
    log::warn(kMachineOpsLog, "[velmar-dashboard] create: commit failed for asset {}; attempting orphan cleanup", route.asset);
    // The asset exists although its first version was not committed, so it is deleted again. The
    // create is answered without waiting for that delete, with the error of the commit and not
    // that of the cleanup.
    submit(OrphanCleanup{route.asset}, {.method = session::RestMethod::kDelete, .path = protocol::asset_path(route.asset)});
    push(CreatedReply{route.job, std::unexpected(error)});
}

void DashboardMachine::on_create_refetch(const CreateRefetch& route, const session::RestReply& reply) {
    if (const auto* ok = success(reply)) {
        adopt("velmar:Asset", ok->body, route.asset);
        const protocol::DashboardAsset* stored = row(route.asset);
        // The backend's answer was adopted but left no row, so there is nothing to build a summary
        // from.
        if (!stored) return push(CreatedReply{route.job, error_of(Kind::kUnavailable)});
        push(CreatedReply{route.job, summary(*stored)});
        return changed(route.asset);
    }
    // The dashboard exists at this point, so a failed re-read must not start the orphan cleanup.
    // If some other reply or event has already brought the row in, the create still succeeds with
    // it; otherwise the host gets Unavailable, and the change is announced in both cases.
    log::warn(kMachineOpsLog, "[velmar-dashboard] create: post-commit refetch failed; the create itself committed");
    const protocol::DashboardAsset* stored = row(route.asset);
    if (stored) push(CreatedReply{route.job, summary(*stored)});
    else push(CreatedReply{route.job, error_of(Kind::kUnavailable)});
    changed(route.asset);
}

// ---- Save ---------------------------------------------------------------------------------------

void DashboardMachine::on_save_commit(const SaveCommit& route, const session::RestReply& reply) {
    if (const auto* ok = success(reply)) {
        auto body = json::Document::parse(ok->body);
        const std::optional<std::int64_t> number = body ? integer_at(body->root(), "version", "version") : std::nullopt;
        // Only 1 to 4294967295 fits the version type. A larger number would wrap in the cast
        // below: 4294967296 would come out as 0.
        if (!number || *number <= 0 || *number > std::numeric_limits<std::uint32_t>::max()) {
            // The version was taken, but a number 0 would become the next save's base and be
            // refused; the asset's own version list tells the real one.
            log::warn(kMachineOpsLog, "[velmar-dashboard] save {}: the reply does not name the new version; re-reading the asset",
                      route.asset);
            // The `lost` flag stays false: the backend did answer with a 2xx, so the probe only
            // has to find the number and does not question who wrote it.
            return submit(SaveVersionProbe{route.job, route.asset, route.base}, {.path = protocol::asset_path(route.asset)});
        }
        // A missing creation time becomes 0 and does not fail the save; the re-read below brings
        // the stored one into the row.
        const std::uint64_t created = non_negative(integer_at(body->root(), "version", "createdAt").value_or(0));
        push(SavedReply{route.job, VersionInfo{me_ ? me_->email : std::string(), created, static_cast<std::uint32_t>(*number)}});
        changed(route.asset);
        // The save is already answered, so this route carries no job. It only brings the new
        // version into the store's row, which still ends at the old one.
        return submit(SaveRefetch{route.asset}, {.path = protocol::asset_path(route.asset)});
    }
    // The 409 says that someone else saved first; the re-read finds out which version they
    // reached. A binary reply with status 409 is left out and goes to rest_error as an unexpected
    // reply.
    if (const auto status = reply.status();
        status && *status == 409 && std::holds_alternative<session::RestTextReply>(reply.value))
        return submit(ConflictProbe{route.job, route.asset}, {.path = protocol::asset_path(route.asset)});
    if (const auto* failed = reply.failed()) {
        log::warn(kMachineOpsLog, "[velmar-dashboard] save: transport failure -- {}; asking the asset whether v{} was followed",
                  failed->text, route.base);
        // After a lost reply neither success nor failure can be claimed, and sending the save
        // again could repeat an edit that was already written. The probe gets the base and `lost`
        // set to true, so it also compares the author.
        return submit(SaveVersionProbe{route.job, route.asset, route.base, true}, {.path = protocol::asset_path(route.asset)});
    }
    push(SavedReply{route.job, std::unexpected(rest_error(reply, "save"))});
}

void DashboardMachine::on_save_probe(const SaveVersionProbe& route, const session::RestReply& reply) {
    const auto* ok = success(reply);
    if (ok) adopt("velmar:Asset", ok->body, route.asset);
    // If the probe itself failed, the stored row is ignored on purpose: it may date from before
    // the save and would show no new version even if one was written.
    const protocol::DashboardAsset* stored = ok ? row(route.asset) : nullptr;
    if (!stored || stored->versions.empty()) {
        if (route.lost)
            log::warn(kMachineOpsLog, "[velmar-dashboard] save {}: not confirmed -- the reply was lost and the asset could "
                                      "not be read back (Unavailable)",
                      route.asset);
        else
            log::warn(kMachineOpsLog, "[velmar-dashboard] save {}: the new version number could not be read back -- Unavailable",
                      route.asset);
        push(SavedReply{route.job, error_of(Kind::kUnavailable)});
        // The change is announced although the save is reported as failed, because the backend may
        // hold a new version that could not be confirmed.
        return changed(route.asset);
    }
    // With base 7, a newest version of 7 means nothing was written. A newest version of 8 means
    // the save landed, unless the reply was lost and 8 belongs to another user.
    const protocol::AssetVersion& latest = stored->versions.back();
    if (latest.version <= route.base) {
        // Nothing was written after the base (a proxy's page, not the server's answer): calling it
        // saved would report the base version as the user's edit.
        log::warn(kMachineOpsLog, "[velmar-dashboard] save {}: the asset holds no version after v{} -- not saved (Unavailable)",
                  route.asset, route.base);
        push(SavedReply{route.job, error_of(Kind::kUnavailable)});
        return changed(route.asset);
    }
    // The author matters only when the reply was lost, as a 2xx already proved that the save was
    // taken. Without a known principal nothing shows that the version is ours, so it counts as a
    // conflict: with base 7, version 8 by user 12 and a principal with id 5, the answer is
    // conflict(8).
    if (route.lost && (!me_ || latest.created_by != me_->id)) {
        // Someone else's version follows the base: ours, had it landed, would have been refused.
        log::warn(kMachineOpsLog, "[velmar-dashboard] save {}: the reply was lost and v{} is another user's -- a conflict",
                  route.asset, latest.version);
        push(SavedReply{route.job, std::unexpected(DashboardError::conflict(latest.version))});
        return changed(route.asset);
    }
    if (route.lost)
        log::info(kMachineOpsLog, "[velmar-dashboard] save {}: the reply was lost; the asset holds v{} by this user -- saved",
                  route.asset, latest.version);
    // The number and time come from the asset's newest version, since the save's own reply gave
    // neither. The host can use this number as the base of its next save.
    push(SavedReply{route.job, VersionInfo{me_ ? me_->email : std::string(), non_negative(latest.created_at), latest.version}});
    changed(route.asset);
}

void DashboardMachine::on_conflict_probe(const ConflictProbe& route, const session::RestReply& reply) {
    const session::RestTextReply* ok = success(reply);
    // If the asset cannot be read, the save fails with this call's own error, because a conflict
    // without the current version would give the host nothing to compare with.
    if (!ok) return push(SavedReply{route.job, std::unexpected(rest_error(reply, "save: conflict probe"))});
    adopt("velmar:Asset", ok->body, route.asset);
    const protocol::DashboardAsset* stored = row(route.asset);
    if (!stored) return push(SavedReply{route.job, error_of(Kind::kNotFound)});
    // The host learns the newest version, not just the one after its base: a save on base 3 of an
    // asset now at 5 answers conflict(5).
    push(SavedReply{route.job, std::unexpected(DashboardError::conflict(latest_of(*stored)))});
}

// ---- Rename, describe, visibility, delete -------------------------------------------------------

void DashboardMachine::on_metadata(const Metadata& route, const session::RestReply& reply) {
    if (names_taken(reply)) {
        // A describe carries no name to look up, so a refusal of this kind then answers with an
        // empty id and number 0.
        const auto clash = route.name ? own_name_clash(*route.name, route.asset) : std::nullopt;
        return push(MetaReply{route.job, std::unexpected(DashboardError::name_exists(
                                             clash ? std::to_string(clash->first) : std::string(), clash ? clash->second : 0))});
    }
    const session::RestTextReply* ok = success(reply);
    if (!ok) return push(MetaReply{route.job, std::unexpected(rest_error(reply, "rename/describe"))});
    auto body = json::Document::parse(ok->body);
    // If the reply contains the asset, that object alone is adopted, without its wrapper.
    // Otherwise the asset is re-read in the background. Either way the 2xx settles the operation,
    // so an unreadable body does not turn a change that was made into a failure.
    if (const json::DocNode* asset = body ? body->root().find("asset") : nullptr)
        adopt("velmar:Asset", json::write(*asset), route.asset);
    else
        submit(MetadataRefetch{route.asset}, {.path = protocol::asset_path(route.asset)});
    // An empty value is success: rename, describe, visibility and delete have no data to return.
    push(MetaReply{route.job, {}});
    changed(route.asset);
}

void DashboardMachine::on_visibility(const SetVisibilityRoute& route, const session::RestReply& reply) {
    // As with a save, a lost reply leaves open whether the change was made, so the role's grants
    // are asked and the job moves on to the probe. If the role is no longer known there is nothing
    // to ask, and the failure falls through to rest_error.
    if (const auto* failed = reply.failed(); failed && public_role_) {
        log::warn(kMachineOpsLog, "[velmar-dashboard] set_visibility {}: transport failure -- {}; asking the PUBLIC ACCESS grants",
                  route.asset, failed->text);
        return submit(VisibilityProbe{route.job, route.asset, route.make_public},
                      {.path = protocol::role_grants_path(*public_role_)});
    }
    if (!success(reply)) return push(MetaReply{route.job, std::unexpected(rest_error(reply, "set_visibility"))});
    // The local set is updated before the reply and the notice, so a reader of public_grants who
    // reacts to either finds the new state. Repeating a change does no harm: inserting a present
    // id or erasing an absent one leaves the set as it is.
    if (route.make_public) public_grants_.insert(route.asset);
    else public_grants_.erase(route.asset);
    push(MetaReply{route.job, {}});
    changed(route.asset);
    // Started last, so neither the reply nor the notice waits for it.
    refresh_grants();
}

void DashboardMachine::on_delete(const DeleteRoute& route, const session::RestReply& reply) {
    // A failed delete leaves the row in place. That includes a 404, which the host sees as
    // NotFound.
    if (!success(reply)) return push(MetaReply{route.job, std::unexpected(rest_error(reply, "delete"))});
    // The doubled braces are fmt's escapes for single ones, so asset 42 gives {"id":42}. The row
    // goes through adopt like the other changes here, before the notice that tells readers to look
    // again.
    adopt("velmar:AssetGone", fmt::format("{{\"id\":{}}}", route.asset), route.asset);
    push(MetaReply{route.job, {}});
    changed(route.asset);
}

}  // namespace velmar::velmar_dashboard
