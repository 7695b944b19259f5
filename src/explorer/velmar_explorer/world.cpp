// The world fetch, its four pieces and the index over the store's listing.
#include "explorer/velmar_explorer/world.hpp"

#include <algorithm>
#include <map>

#include "access/principals/principal.hpp"
#include "base/log.hpp"
#include "explorer/velmar_explorer/asset_ids.hpp"
#include "net/event_store/commands.hpp"
#include "net/pipeline/intake.hpp"
#include "net/protocol/records/grant_records.hpp"
#include "net/protocol/rest/paths.hpp"
#include "net/session/tool_call.hpp"

namespace velmar::velmar_explorer {
namespace {

constexpr std::string_view kWorldLog = "velmar_explorer::machine";
// Order matters: request_listing sends either all nine words or only the first eight, so the last
// one is what the fallback gives up. A new word also needs the counts there and in the on_listing
// warning changed.
constexpr std::string_view kKinds[] = {"AGENT",    "SPECIALIST",  "ROLE",        "SKILL",
                                       "PROMPT",   "SESSION_CONFIGURATION", "TEMPLATE",
                                       "RECORD_SPEC", "DATA_SCHEMA"};

session::RestRequest get(std::string path) {
    session::RestRequest request;
    request.path = std::move(path);
    return request;
}

// std::get throws when the reply holds no text Reply, so callers test reply_succeeded first.
const std::string& body_of(const session::RestReply& reply) { return std::get<session::RestReply::Reply>(reply.value).body; }

// Takes the last element, not the largest number, so it relies on the versions being listed in
// ascending order: 1, 2, 5 gives 5. An asset without versions gives 0.
std::uint32_t head_of(const protocol::CapabilityAsset& asset) {
    return asset.versions.empty() ? 0 : asset.versions.back().version;
}

// What a listing says of one asset: two listings whose summaries agree need no new graph.
struct AssetSummary {
    std::string kind, name, description;
    std::uint32_t head = 0;
    friend bool operator==(const AssetSummary&, const AssetSummary&) = default;
};

// Keyed by asset id, so two listings that differ only in row order compare equal. A changed
// payload does not show here unless the head version moves too.
std::map<std::int64_t, AssetSummary> summaries(const std::vector<protocol::CapabilityAsset>& assets) {
    std::map<std::int64_t, AssetSummary> out;
    for (const auto& asset : assets)
        out.insert_or_assign(asset.id, AssetSummary{asset.type, asset.name, asset.description, head_of(asset)});
    return out;
}

// Asset key -> head version (0 without versions); a later asset with the same key wins.
std::unordered_map<std::int64_t, std::uint32_t> head_versions(const std::vector<protocol::CapabilityAsset>& assets) {
    std::unordered_map<std::int64_t, std::uint32_t> heads;
    for (const auto& asset : assets) heads.insert_or_assign(asset.id, head_of(asset));
    return heads;
}

}  // namespace

bool WorldSnapshot::admits(std::string_view id) const {
    if (!ready) return !id.starts_with("tool/");
    // The map is keyed by std::string with the default hash, so the view has to be copied for the
    // lookup.
    return known_ids.contains(std::string(id));
}

void CapabilityWorld::on_call(ExplorerCall call) {
    if (park_or_run(call)) return;
    run_call(std::move(call));
}

// Moves from the call only when it returns true; on false the call is intact and on_call goes on
// to run it. In the idle state the call is parked before the fetch starts, and it stays parked if
// fetching is disabled. A call that arrives after a failed fetch starts the next one at once,
// without waiting for the retry time.
bool CapabilityWorld::park_or_run(ExplorerCall& call) {
    switch (state_) {
    case FetchState::kIdle:
        parked_.push_back(std::move(call));
        start_fetch();
        return true;
    case FetchState::kFetching:
        parked_.push_back(std::move(call));
        return true;
    case FetchState::kReady:
        return false;
    }
    return false;
}

void CapabilityWorld::run_call(ExplorerCall call) {
    if (auto* open = std::get_if<OpenAssetCall>(&call)) {
        open_asset(open->request, open->asset_id);
    } else if (auto* version = std::get_if<OpenVersionCall>(&call)) {
        open_version(version->request, version->asset_id, version->version);
    } else {
        // Relies on ExplorerCall having exactly three alternatives: a fourth would reach this
        // std::get and throw.
        start_save(std::move(std::get<SaveCall>(call)));
    }
}

// Opens a new generation and asks for all four pieces at once; their replies may arrive in any
// order. Does nothing while fetching is disabled. A request made during a fetch only sets
// refetch_wish_, so several of them lead to one further fetch after the current one ends.
void CapabilityWorld::start_fetch() {
    if (!fetch_enabled_) return;
    if (state_ == FetchState::kFetching) {
        refetch_wish_ = true;
        return;
    }
    state_ = FetchState::kFetching;
    // Must equal the number of pieces requested below. Too high and the world would not become
    // ready; too low and parked calls would run before all the data is in.
    pieces_ = 4;
    ++revision_;
    // Replies carry this number back. If fetch 3 fails and fetch 4 starts, a late directory reply
    // of fetch 3 still updates the directory, but piece_done does not count it towards fetch 4.
    const std::uint32_t n = ++generation_;
    request_listing(n);
    issue(Directory{n}, get(protocol::users_path()));
    issue(Catalogue{n}, get(std::string(session::kToolPath)));
    issue(Grants{true, n}, get(protocol::user_grants_path(0)));
}

void CapabilityWorld::request_listing(std::uint32_t generation) {
    const std::span<const std::string_view> kinds(kKinds, listing_fallback_ ? 8 : 9);
    session::RestRequest request = get(protocol::assets_path());
    request.query_pairs = protocol::asset_filter_query(kinds);
    // The job records whether the full filter was sent, which is how on_listing knows if a
    // narrower one is left to try.
    issue(Listing{generation, !listing_fallback_}, std::move(request));
}

// Counts a piece as finished, whether or not it brought data; only a failed listing ends the fetch
// through fetch_failed instead. The state check drops replies that come after the fetch has
// already failed or completed under the same generation.
void CapabilityWorld::piece_done(std::uint32_t generation) {
    if (generation != generation_ || state_ != FetchState::kFetching) return;
    if (--pieces_ != 0) return;
    state_ = FetchState::kReady;
    ++revision_;
    world_changed_ = true;
    // The state is already kReady and parked_ is emptied before the first call runs, so calls
    // parked from here on join a new list. The wished refetch comes last: it sets the state back
    // to kFetching, and the waiting calls should be run against the world just completed.
    for (ExplorerCall& call : std::exchange(parked_, {})) run_call(std::move(call));
    if (std::exchange(refetch_wish_, false)) start_fetch();
}

// Ends the current fetch and gives each parked call the failure answer of its own type, so no
// waiting request is left without one.
void CapabilityWorld::fetch_failed(std::uint32_t generation, const std::string& reason) {
    if (generation != generation_ || state_ != FetchState::kFetching) return;
    log::warn(kWorldLog, "[velmar-explorer] the world fetch failed ({}); parked calls answer Unavailable", reason);
    // Has to precede start_fetch below, which in the kFetching state would only record another
    // wish instead of fetching.
    state_ = FetchState::kIdle;
    pieces_ = 0;
    ++revision_;
    last_fetch_failure_ = reason;
    // now_ is the time handed in by the caller, not a clock read here.
    last_failure_ = now_;
    // Calls that waited for the failed fetch are answered Unavailable even when a wished refetch
    // starts right away; they are not carried over to it.
    std::vector<ExplorerCall> parked = std::exchange(parked_, {});
    if (std::exchange(refetch_wish_, false)) start_fetch();
    for (ExplorerCall& call : parked) {
        if (auto* open = std::get_if<OpenAssetCall>(&call)) {
            push_answer(AssetAnswer{open->request, Unavailable{}});
        } else if (auto* version = std::get_if<OpenVersionCall>(&call)) {
            push_answer(VersionAnswer{version->request, Unavailable{}});
        } else {
            push_answer(SaveFailed{std::get<SaveCall>(call).request, Unavailable{}});
        }
    }
}

// Compares the store's listing before and after the new body is applied. A new asset or a moved
// head yields AssetChanged; a changed name or description, or a removed asset, raises the graph
// without one.
void CapabilityWorld::on_listing(const Listing& job, const session::RestReply& reply) {
    if (!reply_succeeded(reply)) {
        // Only a 400 to the nine-word filter leads to the fallback. The retry is sent with
        // all_kinds false, so a second 400 goes to fetch_failed and cannot loop. No piece is
        // counted on this path, because the retry still owes the listing.
        if (job.all_kinds && !reply.failed() && reply.status() == 400) {
            log::warn(kWorldLog,
                      "[velmar-explorer] the listing refused the {}-type filter ({}); a server that predates a type "
                      "we speak -- asking for the established {} for this session, the newer kinds degrade",
                      9, exchange_failure_text(reply), 8);
            listing_fallback_ = true;
            // A reply from an older fetch still switches the fallback on, but it must not send a
            // second listing into the current one.
            if (job.generation == generation_ && state_ == FetchState::kFetching) request_listing(job.generation);
            return;
        }
        fetch_failed(job.generation, exchange_failure_text(reply));
        return;
    }
    auto list = protocol::decode_asset_list(body_of(reply));
    if (!list) {
        fetch_failed(job.generation, list.error());
        return;
    }
    for (const std::string& dropped : list->errors) log::warn(kWorldLog, "[velmar-explorer] listing row dropped: {}", dropped);
    // sorted_listing returns copies, so this state survives the frame injected below. Taken any
    // later, it would equal the new one and no change would be found.
    const std::vector<protocol::CapabilityAsset> before = sorted_listing();
    const std::unordered_map<std::int64_t, std::uint32_t> heads = head_versions(before);
    // The store gets the raw body; the list decoded above serves only to reject an unusable body
    // and to report dropped rows.
    inject_frame("velmar:CapabilityList", body_of(reply));
    // Must run before the loop below, since id_of_key reads the rebuilt map. An asset that got no
    // id there is not announced.
    rebuild_index();
    const std::vector<protocol::CapabilityAsset> after = sorted_listing();
    for (const auto& asset : after) {
        auto old = heads.find(asset.id);
        if (old != heads.end() && old->second == head_of(asset)) continue;
        if (auto id = id_of_key(static_cast<std::uint64_t>(asset.id))) push_answer(AssetChanged{*id});
    }
    // An empty listing raises the graph even when the previous one was empty too, so an empty
    // world also gets one.
    if (after.empty() || summaries(after) != summaries(before)) raise_graph();
    log::info(kWorldLog, "[velmar-explorer] world: {} assets mapped", id_index_.size());
    // Comes last because it may run the parked calls, which need the new index.
    piece_done(job.generation);
}

void CapabilityWorld::on_directory(const Directory& job, const session::RestReply& reply) {
    if (reply_succeeded(reply)) {
        auto rows = protocol::decode_user_directory(body_of(reply));
        if (rows) {
            // Cleared only once the new rows have parsed, so a failed reply keeps the earlier
            // names, while a good one drops users no longer listed.
            directory_.clear();
            for (const auto& row : *rows) {
                std::optional<std::string_view> display;
                if (row.display_name) display = *row.display_name;
                directory_.insert_or_assign(static_cast<std::uint64_t>(row.id),
                                            principals::pick_display_name(display, row.name, row.email));
            }
            if (login_) {
                auto mine = std::find_if(rows->begin(), rows->end(), [&](const auto& row) { return row.email == *login_; });
                const std::optional<std::uint64_t> found =
                    mine == rows->end() ? std::nullopt : std::optional<std::uint64_t>(mine->id);
                // The loop above has inserted every row's id, so this lookup finds an existing
                // name. A login that matches no row's email resets both the name and the id.
                my_display_name_ = found ? std::optional<std::string>(directory_[*found]) : std::nullopt;
                ++revision_;
                // A new display name only bumps the revision; the graph is raised when the user id
                // itself changes, since readable depends on it.
                if (found != my_user_id_) {
                    my_user_id_ = found;
                    raise_graph();
                }
            }
        } else {
            log::warn(kWorldLog, "[velmar-explorer] directory did not parse ({}); authors degrade", rows.error());
        }
    } else {
        log::warn(kWorldLog, "[velmar-explorer] directory fetch failed ({}); authors degrade", exchange_failure_text(reply));
    }
    piece_done(job.generation);
}

void CapabilityWorld::on_catalogue(const Catalogue& job, const session::RestReply& reply) {
    if (reply_succeeded(reply)) {
        auto parsed = parse_tool_catalogue(body_of(reply));
        if (!parsed) {
            log::warn(kWorldLog, "[velmar-explorer] catalogue did not parse ({}); tool nodes degrade", parsed.error());
        } else {
            for (const std::string& row : parsed->dropped_rows)
                log::warn(kWorldLog, "[velmar-explorer] catalogue row dropped: {}", row);
            log::info(kWorldLog, "[velmar-explorer] world: {} tools catalogued", parsed->entries.size());
            // Equality covers entry order and nested parameters, so an identical reply to a
            // refetch costs neither a revision nor a new graph.
            if (parsed->entries != catalogue_) {
                catalogue_ = std::move(parsed->entries);
                ++revision_;
                raise_graph();
            }
        }
    } else {
        log::warn(kWorldLog, "[velmar-explorer] catalogue fetch failed ({}); tool nodes degrade", exchange_failure_text(reply));
    }
    piece_done(job.generation);
}

void CapabilityWorld::on_grants(const Grants& job, const session::RestReply& reply) {
    if (!reply_succeeded(reply)) {
        log::warn(kWorldLog, "[velmar-explorer] grants fetch failed ({}); nothing writable", exchange_failure_text(reply));
    } else {
        std::unordered_set<std::int64_t> writable, readable;
        auto rows = protocol::decode_grants(body_of(reply));
        if (rows) {
            // Grants are looked up per resource word, such as "ASSET_ROLE", and merged into one
            // set per action. All nine words are used even when the listing has fallen back to
            // eight.
            for (std::string_view kind : kKinds) {
                const std::string resource = "ASSET_" + std::string(kind);
                for (std::int64_t id : protocol::granted_ids(*rows, "VERSION", resource)) writable.insert(id);
                for (std::int64_t id : protocol::granted_ids(*rows, "READ", resource)) readable.insert(id);
            }
        } else {
            log::warn(kWorldLog, "[velmar-explorer] grants did not parse ({}); nothing writable, the READ word as it was",
                      rows.error());
        }
        log::info(kWorldLog, "[velmar-explorer] world: {} assets writable, {} readable", writable.size(), readable.size());
        // With rows that did not parse, writable is still empty here, so write access is
        // withdrawn, while readable_ keeps its last value through the rows test below.
        if (writable != writable_) {
            writable_ = std::move(writable);
            raise_graph();
        }
        // The unset case is tested apart because it differs from an empty set: unset lets every
        // asset be read, empty means no READ grant was found. A first reply without grants must
        // therefore be stored.
        if (rows && (!readable_ || *readable_ != readable)) {
            readable_ = std::move(readable);
            raise_graph();
        }
    }
    // A grants request made outside the world fetch must not count, or it would take the place of
    // a piece still on its way.
    if (job.world_piece) piece_done(job.generation);
}

// Fills both maps in one pass so that they stay inverse to each other. On a collision the first
// asset in type and name order keeps the id, and the other enters neither map, so id_of_key finds
// nothing for it.
void CapabilityWorld::rebuild_index() {
    id_index_.clear();
    key_to_id_.clear();
    for (const auto& asset : sorted_listing()) {
        auto id = asset_id_path(asset.type, asset.name);
        if (!id) continue;
        if (id_index_.contains(*id)) {
            log::warn(kWorldLog, "[velmar-explorer] node id collision on {}; keeping the first", *id);
            continue;
        }
        const auto key = static_cast<std::uint64_t>(asset.id);
        key_to_id_.emplace(key, *id);
        id_index_.emplace(*id, IndexEntry{asset.type, key});
    }
    ++revision_;
}

std::vector<protocol::CapabilityAsset> CapabilityWorld::sorted_listing() const {
    std::vector<protocol::CapabilityAsset> assets;
    assets.reserve(store_.capability_asset.size());
    for (std::int64_t key : store_.capability_asset.key_order()) assets.push_back(*store_.capability_asset.find(key));
    // The sort is stable: assets equal in type and name keep the store's key order, which makes
    // the winner of an id collision in rebuild_index predictable.
    std::stable_sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) {
        return std::tie(a.type, a.name) < std::tie(b.type, b.name);
    });
    return assets;
}

const protocol::CapabilityAsset* CapabilityWorld::asset_of_key(std::uint64_t key) const {
    return store_.capability_asset.find(static_cast<std::int64_t>(key));
}

std::optional<std::string> CapabilityWorld::id_of_key(std::uint64_t key) const {
    auto found = key_to_id_.find(key);
    if (found == key_to_id_.end()) return std::nullopt;
    return found->second;
}

// The cached content carries a single version number, and any other version asked for gives null.
// The pointer leads into the asset held by store_, so use it before the store changes.
const json::Value* CapabilityWorld::cached_payload(std::uint64_t key, std::uint64_t version) const {
    const protocol::CapabilityAsset* asset = asset_of_key(key);
    if (asset == nullptr || !asset->payload.content || asset->payload.content->version != version) return nullptr;
    return &asset->payload.content->value;
}

std::string CapabilityWorld::author_name() const {
    if (my_display_name_) return *my_display_name_;
    if (login_) return *login_;
    return "me";
}

// Until READ grants are known, everything is readable. After that an asset needs a grant or must
// have been created by the current user, judged by its lowest version number: with version 3 by
// user 7 and version 1 by user 4, user 4 may read it. The search does not rely on the list order.
bool CapabilityWorld::readable(const protocol::CapabilityAsset& asset) const {
    if (!readable_ || readable_->contains(asset.id)) return true;
    if (!my_user_id_ || asset.versions.empty()) return false;
    const auto lowest = std::min_element(asset.versions.begin(), asset.versions.end(),
                                         [](const auto& a, const auto& b) { return a.version < b.version; });
    return static_cast<std::uint64_t>(lowest->created_by) == *my_user_id_;
}

WorldSnapshot CapabilityWorld::snapshot() const {
    WorldSnapshot snapshot;
    snapshot.login = login_;
    // Without a login there is no display name, even if one is still stored from the directory.
    snapshot.display_name = login_ ? (my_display_name_ ? my_display_name_ : login_) : std::nullopt;
    for (const auto& [id, entry] : id_index_) snapshot.known_ids.emplace(id, std::pair{entry.kind, entry.key});
    snapshot.key_to_id = key_to_id_;
    snapshot.tools = tool_index(catalogue_);
    snapshot.ready = state_ == FetchState::kReady;
    return snapshot;
}

}  // namespace velmar::velmar_explorer
