// The machine's world: the five pieces under a generation, session events, the tick with the
// channel subscriptions, the refreshes that follow asset and access events, and the summaries
// that listings are made of.
#include "dashboard/velmar_dashboard/machine.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "net/pipeline/intake.hpp"
#include "net/pipeline/notification_decode.hpp"
#include "net/protocol/commands/socket_commands.hpp"
#include "net/protocol/records/asset_records.hpp"
#include "net/protocol/records/grant_records.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_dashboard {
namespace {

using dashboard_persist::ChangedReply;
using dashboard_persist::DashboardSummary;

constexpr std::string_view kMachineLog = "velmar_dashboard::machine";
// Limit, in characters, on how much of a reply body failure_text quotes.
constexpr std::size_t kBodyExcerpt = 160;

// Lower-case names for the failure warnings; piece_debug_name below serves the message about stale
// pieces.
std::string_view piece_log_name(WorldPiece piece) {
    switch (piece) {
        case WorldPiece::kMe: return "me";
        case WorldPiece::kRoles: return "roles";
        case WorldPiece::kPublicGrants: return "public grants";
        case WorldPiece::kMyGrants: return "my grants";
        case WorldPiece::kListing: return "listing";
    }
    return "?";
}

std::string_view piece_debug_name(WorldPiece piece) {
    switch (piece) {
        case WorldPiece::kMe: return "Me";
        case WorldPiece::kRoles: return "Roles";
        case WorldPiece::kPublicGrants: return "PublicGrants";
        case WorldPiece::kMyGrants: return "MyGrants";
        case WorldPiece::kListing: return "Listing";
    }
    return "?";
}

// Gives the text reply if its status is 200 to 299, otherwise null. A binary reply counts as a
// failure even with status 200. The pointer refers into the reply and is valid no longer than it.
const session::RestTextReply* ok_reply(const session::RestReply& reply) {
    const auto* text = std::get_if<session::RestTextReply>(&reply.value);
    return text && text->status >= 200 && text->status <= 299 ? text : nullptr;
}

// An owned copy of the rows, ordered by id, that stays unchanged while the store takes in a new
// listing. That makes it usable as the "before" side of a comparison.
std::map<std::int64_t, protocol::DashboardAsset> rows_by_id(const event_store::EventStore& store) {
    std::map<std::int64_t, protocol::DashboardAsset> rows;
    for (auto& [id, row] : store.dashboard.lookup_all()) rows.emplace(id, std::move(row));
    return rows;
}

// Old ids missing from the new set, then new ids missing from the old one, each ascending.
std::vector<std::int64_t> set_changes(const std::set<std::int64_t>& before, const std::set<std::int64_t>& after) {
    std::vector<std::int64_t> ids;
    // With before {1, 2, 3} and after {2, 3, 4} the result is 1, 4. The algorithm needs sorted
    // ranges, which std::set provides.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(ids));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(ids));
    return ids;
}

std::set<std::int64_t> to_set(const protocol::IdSet& ids) { return {ids.begin(), ids.end()}; }

// A plain cast would turn -1 into the largest unsigned value.
std::uint64_t at_least_zero(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

}  // namespace

std::string first_chars(std::string_view text, std::size_t count) { return std::string(utf8::first_chars(text, count)); }

// Also called for replies with a good status whose body could not be used, in which case the text
// reads "HTTP 200" with the start of the body. The transport case comes last because failed() is
// dereferenced without a test.
std::string failure_text(const session::RestReply& reply) {
    if (const auto* text = std::get_if<session::RestTextReply>(&reply.value))
        return fmt::format("HTTP {} -- {}", text->status, first_chars(text->body, kBodyExcerpt));
    if (const auto* binary = std::get_if<session::RestBinaryReply>(&reply.value))
        return fmt::format("HTTP {} -- {} binary bytes (unexpected)", binary->status, binary->bytes.size());
    return "transport: " + reply.failed()->text;
}

// ---- Outputs and routes -------------------------------------------------------------------------

void DashboardMachine::submit(RestRoute route, session::RestRequest request) {
    // The job id ties the two halves together: the request leaves through rest_jobs_, and finish
    // uses the same id to find out what the reply is for.
    const RestJob job = next_rest_job_++;
    routes_.insert_or_assign(job, std::move(route));
    rest_jobs_.emplace_back(job, std::move(request));
}

void DashboardMachine::changed(std::int64_t asset) { push(ChangedReply{std::to_string(asset)}); }

// An operation needs a ready world. When idle, it starts the fetch and waits; during a fetch it
// just waits, and piece_done drains the queue; when ready, it is handled at once.
void DashboardMachine::enqueue(Op op) {
    ops_.push_back(std::move(op));
    if (world_ == WorldState::kIdle) start_fetch();
    else if (world_ == WorldState::kReady) drain();
}

// Takes the route out of the table before running its handler, since handlers may submit further
// requests and so change the table. It also means a job is answered once: a second reply for the
// same id is logged as unknown.
void DashboardMachine::finish(RestJob job, session::RestReply reply) {
    auto found = routes_.find(job);
    if (found == routes_.end()) {
        log::warn(kMachineLog, "[velmar-dashboard] reply for unknown local id {}; dropped", job);
        return;
    }
    RestRoute route = std::move(found->second);
    routes_.erase(found);
    if (const auto* world = std::get_if<World>(&route)) {
        // If fetch 3 fails and a later operation starts fetch 4, a late listing from fetch 3 is
        // dropped here. Otherwise it would be counted as one of the pieces of fetch 4.
        if (world->generation != generation_) {
            log::info(kMachineLog, "[velmar-dashboard] stale world piece {} (gen {}); dropped", piece_debug_name(world->piece),
                      world->generation);
            return;
        }
        on_world_piece(*world, reply);
        return;
    }
    if (const auto* refresh = std::get_if<AssetRefresh>(&route)) return on_refresh(*refresh, reply);
    if (std::holds_alternative<PublicGrantsRefresh>(route)) return on_grants_refresh(true, reply);
    if (std::holds_alternative<MyGrantsRefresh>(route)) return on_grants_refresh(false, reply);
    on_route(std::move(route), std::move(reply));
}

// ---- The world ----------------------------------------------------------------------------------

void DashboardMachine::start_fetch() {
    // Requests made during a fetch collapse into one flag, so however many arrive, piece_done
    // starts a single further fetch.
    if (world_ == WorldState::kFetching) {
        refetch_wanted_ = true;
        return;
    }
    // Must be read before the state is overwritten. It tells the piece handlers whether there was
    // a ready world to compare with, and so whether to announce changes.
    was_ready_ = world_ == WorldState::kReady;
    world_ = WorldState::kFetching;
    outstanding_ = 0;
    ++generation_;
    // Counts the request as outstanding and stamps it with the current generation, so the
    // increment of generation_ has to come first.
    const auto piece = [&](WorldPiece which, session::RestRequest request) {
        ++outstanding_;
        submit(World{generation_, which}, std::move(request));
    };
    piece(WorldPiece::kMe, {.path = protocol::user_path(0)});
    piece(WorldPiece::kRoles, {.path = protocol::roles_path()});
    // The public grants are not requested here because their path needs the role id, which arrives
    // with the roles piece.
    piece(WorldPiece::kMyGrants, {.path = protocol::user_grants_path(0)});
    piece(WorldPiece::kListing, session::RestRequest{.path = protocol::assets_path()}.query("filter", "DASHBOARD"));
}

// One bad piece fails the whole fetch. A good one is stored and ends in piece_done, directly or
// through the grants and listing handlers.
void DashboardMachine::on_world_piece(const World& route, const session::RestReply& reply) {
    const std::string_view name = piece_log_name(route.piece);
    const session::RestTextReply* ok = ok_reply(reply);
    if (!ok) return world_failed(name, failure_text(reply));
    switch (route.piece) {
        case WorldPiece::kMe: {
            auto body = json::Document::parse(ok->body);
            if (!body) return world_failed(name, failure_text(reply));
            const json::DocNode* id_value = body->root().find("id");
            // A missing or non-integer id becomes 0, which the check below rejects together with
            // an empty email.
            const std::int64_t id = id_value ? id_value->as_i64().value_or(0) : 0;
            const json::DocNode* email_value = body->root().find("email");
            const std::string email(email_value && email_value->is_string() ? *email_value->as_string() : "");
            std::string display = email;
            // The first non-empty string wins. A reply with "displayName" empty and "name" set to
            // "Desk 4" shows "Desk 4"; with neither usable, the email stays.
            for (std::string_view key : {"displayName", "name"}) {
                const json::DocNode* value = body->root().find(key);
                if (value && value->is_string() && !value->as_string()->empty()) {
                    display = *value->as_string();
                    break;
                }
            }
            if (id == 0 || email.empty()) return world_failed(name, "identity reply without id/email");
            me_ = Me{email, std::move(display), id};
            return piece_done();
        }
        case WorldPiece::kRoles: {
            auto role = protocol::decode_role_list(ok->body);
            if (!role) return world_failed(name, role.error());
            // The outer result says whether the list could be decoded and the inner one whether it
            // holds the public role. A server without that role is no failure.
            if (*role) {
                public_role_ = **role;
                // The extra piece is counted before this one is marked done. If roles is the last
                // piece out, the count goes 1, 2, 1 and the world stays in the fetching state
                // until the public grants arrive.
                ++outstanding_;
                submit(World{generation_, WorldPiece::kPublicGrants}, {.path = protocol::role_grants_path(**role)});
            } else {
                log::warn(kMachineLog, "[velmar-dashboard] no PUBLIC ACCESS role on this server; visibility is Private-only");
            }
            return piece_done();
        }
        case WorldPiece::kPublicGrants:
        case WorldPiece::kMyGrants: return on_grants_piece(route.piece, ok->body);
        case WorldPiece::kListing: return on_listing_piece(ok->body);
    }
}

void DashboardMachine::on_grants_piece(WorldPiece piece, std::string_view body) {
    auto ids = protocol::readable_dashboard_ids(body);
    if (!ids) return world_failed(piece_log_name(piece), ids.error());
    std::set<std::int64_t>& held = piece == WorldPiece::kPublicGrants ? public_grants_ : my_grants_;
    std::set<std::int64_t> fresh = to_set(*ids);
    // On a first fetch there is nothing to compare with. On a refetch, an asset that gained or
    // lost a grant is announced; the comparison needs the old set, so that set is replaced
    // afterwards.
    if (was_ready_)
        for (std::int64_t id : set_changes(held, fresh)) changed(id);
    held = std::move(fresh);
    piece_done();
}

void DashboardMachine::on_listing_piece(std::string_view body) {
    // A body that is not a listing (a proxy's error page, a truncated reply) says nothing about
    // which dashboards exist: it fails the world rather than pass for an empty listing.
    if (auto parsed = json::Document::parse(body); !parsed || !parsed->root().is_array()) {
        const std::string why = parsed ? "expected a sequence" : parsed.error().text();
        log::info(kMachineLog, "[velmar-dashboard] listing body is not a JSON array: {}", why);
        return world_failed("listing", parsed ? "the listing is not a JSON array" : "the listing is not JSON: " + why);
    }
    std::map<std::int64_t, protocol::DashboardAsset> before;
    // The copy is made before adopt changes the store, and just when there is a ready world to
    // compare with.
    if (was_ready_) before = rows_by_id(store_);
    adopt("velmar:AssetList", body);
    if (was_ready_) {
        const auto after = rows_by_id(store_);
        // Gathers rows that vanished, differ or are new. The set orders the announcements by id
        // and keeps them to one per dashboard.
        std::set<std::int64_t> ids;
        for (const auto& [id, row] : before) {
            auto now = after.find(id);
            if (now == after.end() || !(now->second == row)) ids.insert(id);
        }
        for (const auto& [id, row] : after)
            if (!before.contains(id)) ids.insert(id);
        for (std::int64_t id : ids) changed(id);
    }
    // The summary parses the body a second time, so it is skipped when its log line would not be
    // shown.
    if (log::enabled(log::Level::kInfo, kMachineLog)) summarise_listing(body);
    piece_done();
}

// Changes no state; it decodes each element again purely to count how the listing breaks down.
void DashboardMachine::summarise_listing(std::string_view body) const {
    auto parsed = json::Document::parse(body);
    if (!parsed || !parsed->root().is_array()) return;  // the world failed on it already
    const std::span<const json::DocNode> elements = parsed->root().elements();
    std::size_t committed = 0, uncommitted = 0, malformed = 0;
    std::map<std::string, std::size_t> others;
    for (const json::DocNode& element : elements) {
        const protocol::AssetDecode decoded = protocol::decode_asset(element);
        if (std::holds_alternative<protocol::DashboardAsset>(decoded)) ++committed;
        else if (std::holds_alternative<protocol::NoVersions>(decoded)) ++uncommitted;
        else if (const auto* other = std::get_if<protocol::NotDashboard>(&decoded)) ++others[other->type];
        else ++malformed;
    }
    // Builds text such as {"CHART": 2, "QUERY": 1}, sorted by type because the map is. A length
    // above 1 means that an entry already follows the brace, so a comma is due.
    std::string types = "{";
    for (const auto& [type, count] : others) {
        if (types.size() > 1) types += ", ";
        json::write_string(type, types);
        types += fmt::format(": {}", count);
    }
    types += "}";
    std::string line = fmt::format(
        "[velmar-dashboard] listing: {} asset(s) -> {} committed dashboard(s), {} uncommitted, {} malformed; other types: {}",
        elements.size(), committed, uncommitted, malformed, types);
    // With no dashboard recognised, the start of the first entry shows what the server actually
    // sent.
    if (committed == 0)
        line += "; first entry: " + (elements.empty() ? std::string("(none)") : first_chars(json::write(elements.front()), 160));
    log::info(kMachineLog, "{}", line);
}

void DashboardMachine::piece_done() {
    const std::uint32_t before = outstanding_;
    outstanding_ = before == 0 ? 0 : before - 1;
    // The state test matters after a failure: a failed fetch keeps its generation, so its
    // remaining replies still get here and must not turn an idle world ready.
    if (before > 1 || world_ != WorldState::kFetching) return;
    world_ = WorldState::kReady;
    log::info(kMachineLog, "[velmar-dashboard] world ready ({} dashboards)", store_.dashboard.size());
    // Waiting operations run before a wanted refetch starts, because start_fetch leaves the ready
    // state and they would have to wait for another round.
    drain();
    if (std::exchange(refetch_wanted_, false)) start_fetch();
}

// Returns to idle, from where the next enqueue starts a new fetch. Operations that waited for this
// world are answered as unavailable instead of being kept.
void DashboardMachine::world_failed(std::string_view piece, std::string_view reason) {
    log::warn(kMachineLog, "[velmar-dashboard] world fetch failed at {}: {}", piece, reason);
    world_ = WorldState::kIdle;
    refetch_wanted_ = false;
    // The queue is emptied before the answers go out, so the loop runs over its own copy and not
    // over the member.
    for (const Op& op : std::exchange(ops_, {})) answer_unavailable(op);
}

// ---- Session events and the tick ----------------------------------------------------------------

void DashboardMachine::on_session_event(const session::SessionEvent& event) {
    // Runs on a reconnect as well: commands still pending are queued again for sending, and the
    // world is fetched anew, or marked for a refetch if a fetch is under way. An event that is
    // neither this nor a frame counts as a lost connection.
    if (std::holds_alternative<session::SessionAuthenticated>(event.value)) {
        access_changed_ = true;
        connected_ = true;
        event_store::append_resends(pending_, kernel_outbox_);
        start_fetch();
    } else if (const auto* frame = std::get_if<session::SessionFrame>(&event.value)) {
        on_inbound_frame(frame->frame);
    } else {
        connected_ = false;
    }
}

// Turns notifications into refreshes, then passes the frame on to the store whether or not it
// could be decoded. Heartbeats stop at the first line.
void DashboardMachine::on_inbound_frame(const session::ServerFrame& frame) {
    if (frame.type_id == "ServerHeartbeat") return;
    if (frame.type_id == pipeline::kEventNotificationType) {
        auto outcome = pipeline::decode_notification(frame.type_id, frame.text);
        if (const auto* decoded = std::get_if<pipeline::Decoded>(&outcome)) {
            const auto& payload = decoded->notification.payload;
            if (std::holds_alternative<protocol::AuthPayload>(payload)) {
                refresh_grants();
                access_changed_ = true;
            } else if (const auto* asset = std::get_if<protocol::AssetPayload>(&payload)) {
                // Just dashboards with an id matter here. A removal is announced without a
                // request; for other verbs the asset is fetched, and on_refresh announces it if
                // its row changed.
                if (asset->asset_type == "DASHBOARD" && asset->id) {
                    if (asset->verb == protocol::Verb::kRemove) changed(*asset->id);
                    else refresh_asset(*asset->id);
                }
            }
        }
    }
    kernel_frame(frame.type_id, frame.text);
}

// Common path for socket frames and for REST replies dressed up as frames. Pending commands are
// offered the text first, then the store takes it in, stamped with the time of the last tick.
void DashboardMachine::kernel_frame(std::string_view type, std::string_view text) {
    pending_.offer_reply(type, text);
    pipeline::pipeline_ingest(store_, type, text, now_);
}

// Feeds a REST body to the store as if it were a frame of the given type and reports whether the
// named asset's row changed. Without an asset nothing is compared and the result is false.
bool DashboardMachine::adopt(std::string_view type, std::string_view text, std::optional<std::int64_t> asset) {
    std::optional<protocol::DashboardAsset> before;
    // The row is copied, since the ingest below may change or remove the one that the pointer
    // refers to.
    if (asset)
        if (const auto* found = row(*asset)) before = *found;
    kernel_frame(type, text);
    if (!asset) return false;
    const auto* after = row(*asset);
    // With a row missing on at least one side, the result is true if it appeared or vanished, and
    // false if it was absent both times.
    if (!before || !after) return before.has_value() != (after != nullptr);
    return !(*before == *after);
}

void DashboardMachine::tick(std::uint64_t now_ms) {
    now_ = now_ms;
    // Clamped first, because a larger unsigned value would become negative in the cast.
    const auto now = static_cast<std::int64_t>(std::min<std::uint64_t>(now_ms, std::numeric_limits<std::int64_t>::max()));
    // The pump's session frames and adopted replies were one batch: commit once, then expire, so
    // a reply that came in the same batch as its deadline resolves its command first.
    store_.commit();
    pending_.expire(now);
    // Subscribing waits for a connection and is then skipped while the flag is set. It stands
    // before the outbox is emptied, so the subscriptions leave in this same tick.
    if (connected_ && !subscribed_) {
        for (std::string_view channel : {"asset", "admin"})
            event_store::submit_command(pending_, command_counter_, protocol::subscribe_channel(channel, now), connected_,
                                        now, kernel_outbox_);
        subscribed_ = true;
    }
    for (protocol::OutboundFrame& frame : std::exchange(kernel_outbox_, {})) frames_.push_back(std::move(frame));
    // Successful commands pass silently; the others are just logged.
    for (const event_store::CommandOutcome& outcome : pending_.take_outcomes()) {
        if (std::holds_alternative<protocol::ReplyOk>(outcome.reply)) continue;
        log::warn(kMachineLog, "[velmar-dashboard] command '{}' outcome {}", outcome.operation,
                  std::holds_alternative<protocol::TimedOut>(outcome.reply) ? "TimedOut" : "Unavailable");
    }
    if (world_ == WorldState::kReady) drain();
}

// ---- Refreshes ----------------------------------------------------------------------------------

void DashboardMachine::refresh_asset(std::int64_t asset) {
    // The insert fails if a request for this asset is already out, so a burst of events causes one
    // request. on_refresh removes the entry whatever the outcome, which lets the next event fetch
    // again.
    if (!refreshing_.insert(asset).second) return;
    submit(AssetRefresh{asset}, {.path = protocol::asset_path(asset)});
}

void DashboardMachine::on_refresh(const AssetRefresh& route, const session::RestReply& reply) {
    refreshing_.erase(route.asset);
    if (const auto* ok = ok_reply(reply)) {
        if (adopt("velmar:Asset", ok->body, route.asset)) changed(route.asset);
        return;
    }
    // A 403 or 404 means the asset is no longer there for this user, so a made-up "gone" frame,
    // such as {"id":42}, goes through the same path as real ones. The text test comes first, so
    // the status is read just for a reply that has one.
    const auto status = reply.status();
    if (std::holds_alternative<session::RestTextReply>(reply.value) && (*status == 403 || *status == 404)) {
        if (adopt("velmar:AssetGone", fmt::format("{{\"id\":{}}}", route.asset), route.asset)) changed(route.asset);
        return;
    }
    // After another kind of failure the held row stays as it was, and no change is announced.
    log::warn(kMachineLog, "[velmar-dashboard] event refetch for {} failed: {}", route.asset, failure_text(reply));
}

// Each of the two grant lists has its own in-flight flag, so a slow reply for one does not hold
// back the other. The public list is skipped until its role is known.
void DashboardMachine::refresh_grants() {
    if (public_role_ && !public_refresh_in_flight_) {
        public_refresh_in_flight_ = true;
        submit(PublicGrantsRefresh{}, {.path = protocol::role_grants_path(*public_role_)});
    }
    if (!my_refresh_in_flight_) {
        my_refresh_in_flight_ = true;
        submit(MyGrantsRefresh{}, {.path = protocol::user_grants_path(0)});
    }
}

void DashboardMachine::on_grants_refresh(bool public_role, const session::RestReply& reply) {
    (public_role ? public_refresh_in_flight_ : my_refresh_in_flight_) = false;
    // The in-flight flag is already down at this point, so a failed refresh keeps the old grants
    // but does not block the next one.
    const session::RestTextReply* ok = ok_reply(reply);
    if (!ok) return;
    auto ids = protocol::readable_dashboard_ids(ok->body);
    if (!ids) return;
    std::set<std::int64_t>& held = public_role ? public_grants_ : my_grants_;
    std::set<std::int64_t> fresh = to_set(*ids);
    for (std::int64_t id : set_changes(held, fresh)) changed(id);
    held = std::move(fresh);
}

// Settles a visibility change whose own reply was lost, by reading the public grants and checking
// whether they show the wanted state. If the grants cannot be read either, the job is answered as
// unavailable.
void DashboardMachine::on_visibility_probe(const VisibilityProbe& route, const session::RestReply& reply) {
    const session::RestTextReply* ok = ok_reply(reply);
    auto ids = ok ? protocol::readable_dashboard_ids(ok->body) : std::unexpected(std::string("no answer"));
    if (!ids) {
        log::warn(kMachineLog, "[velmar-dashboard] set_visibility {}: not confirmed -- the reply was lost and the "
                                  "PUBLIC ACCESS grants could not be read (Unavailable)",
                  route.asset);
        return push(dashboard_persist::MetaReply{route.job, std::unexpected(dashboard_persist::DashboardError::of(dashboard_persist::DashboardError::Kind::kUnavailable))});
    }
    std::set<std::int64_t> fresh = to_set(*ids);
    // Both directions are covered: making 7 public succeeded if 7 is in the set, and making it
    // private succeeded if it is not.
    const bool shows = fresh.contains(route.asset) == route.make_public;
    log::info(kMachineLog, "[velmar-dashboard] set_visibility {}: the reply was lost; the PUBLIC ACCESS grants {} it -- {}",
              route.asset, shows ? "show" : "do not show", shows ? "done" : "not changed");
    // The probe brought the full set, so it replaces the held one, and differences in other
    // dashboards are announced too. These messages go out before the answer to the job.
    for (std::int64_t id : set_changes(public_grants_, fresh)) changed(id);
    public_grants_ = std::move(fresh);
    push(shows ? dashboard_persist::MetaReply{route.job, {}} : dashboard_persist::MetaReply{route.job, std::unexpected(dashboard_persist::DashboardError::of(dashboard_persist::DashboardError::Kind::kUnavailable))});
}

// ---- Rows as the host sees them -----------------------------------------------------------------

bool DashboardMachine::visible(const protocol::DashboardAsset& row) const {
    // Any one of three grounds is enough: own dashboard, public grant or direct grant. Before the
    // identity is known, the first cannot apply.
    return (me_ && row.created_by == me_->id) || public_grants_.contains(row.id) || my_grants_.contains(row.id);
}

std::string DashboardMachine::author_email(std::int64_t user) const {
    // The map's keys have 32 bits. Without the range test, user 4294967301 would be cut to 5 and
    // shown with the email of user 5.
    if (user >= 0 && user <= std::numeric_limits<std::uint32_t>::max())
        if (auto found = users_.find(static_cast<std::uint32_t>(user)); found != users_.end()) return found->second.first;
    return fmt::format("user:{}", user);
}

// Owner details come from the own identity, then from the known users, and failing both from a
// text such as "user:17". Not const, because it records which directly shared dashboards have been
// logged.
DashboardSummary DashboardMachine::summary(const protocol::DashboardAsset& row) {
    DashboardSummary out;
    out.id = std::to_string(row.id);
    const bool own = me_ && row.created_by == me_->id;
    if (own) {
        out.owner = me_->email;
        out.owner_name = me_->display_name;
    } else if (auto found = row.created_by >= 0 && row.created_by <= std::numeric_limits<std::uint32_t>::max()
                                ? users_.find(static_cast<std::uint32_t>(row.created_by))
                                : users_.end();
               found != users_.end()) {
        out.owner = found->second.first;
        out.owner_name = found->second.second;
    } else {
        out.owner = fmt::format("user:{}", row.created_by);
        out.owner_name = fmt::format("user {}", row.created_by);
    }
    out.name = row.name;
    out.description = row.description;
    out.created = at_least_zero(row.created_at);
    out.updated = at_least_zero(row.last_modified);
    // The last element is taken as the latest version; 0 stands for a dashboard without versions.
    out.latest = row.versions.empty() ? 0 : row.versions.back().version;
    const bool is_public = public_grants_.contains(row.id);
    out.visibility = is_public ? dashboard_persist::Visibility::kOrganisation : dashboard_persist::Visibility::kPrivate;
    // A dashboard that is shared directly still lists as private, which the log explains once per
    // dashboard. The insert comes last in the condition, so an id is recorded just when the other
    // tests hold.
    if (!own && !is_public && my_grants_.contains(row.id) && noted_shared_.insert(row.id).second)
        log::debug(kMachineLog, "[velmar-dashboard] dashboard {} ('{}') is shared with this principal directly -- listed Private",
                   row.id, row.name);
    return out;
}

// Looks for another dashboard of this user with the same name and returns its id and latest
// version, or 0 if it has no versions. The skip id leaves one dashboard out, so that it does not
// clash with itself.
std::optional<std::pair<std::int64_t, std::uint32_t>> DashboardMachine::own_name_clash(
    std::string_view name, std::optional<std::int64_t> skip) const {
    // Without an identity no row can be called the user's own, so no clash is reported.
    if (!me_) return std::nullopt;
    for (std::int64_t key : store_.dashboard.key_order()) {
        // The key comes from the store's own list, which is why the row pointer is dereferenced
        // without a test.
        const protocol::DashboardAsset& candidate = *row(key);
        if (candidate.created_by != me_->id || (skip && *skip == candidate.id)) continue;
        // Letter case is ignored for ASCII, so "Desk A" clashes with "DESK a".
        if (unicode::equals_ascii_ignoring_case(candidate.name, name))
            return std::pair{candidate.id, candidate.versions.empty() ? 0u : candidate.versions.back().version};
    }
    return std::nullopt;
}

}  // namespace velmar::velmar_dashboard
