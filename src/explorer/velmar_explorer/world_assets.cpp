// Opening assets and versions, asset refetches, graph payloads and the reading of failed replies.
#include <algorithm>

#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "explorer/velmar_explorer/asset_ids.hpp"
#include "explorer/velmar_explorer/world.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_explorer {
namespace {

constexpr std::string_view kWorldAssetsLog = "velmar_explorer::machine";
// Counted in code points rather than bytes, so a preview full of four-byte characters can reach
// 960 bytes before the ellipsis.
constexpr std::size_t kPreviewChars = 240;

// The body as UTF-8 code points, invalid bytes as U+FFFD, line breaks as spaces.
std::string preview(std::string_view body) {
    std::string out;
    std::size_t chars = 0;
    std::size_t at = 0;
    while (at < body.size()) {
        const auto lead = static_cast<unsigned char>(body[at]);
        // The high bits of the lead byte give the sequence length: 0x41 gives 1, 0xC3 gives 2,
        // 0xE2 gives 3. A stray continuation byte such as 0x80 matches no pattern and gives 0,
        // which marks it invalid.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // The bounds test must come before the loop below, which reads up to length - 1 bytes past
        // the lead. A sequence cut off by the end of the body therefore counts as invalid instead
        // of being read past the end.
        bool valid = length != 0 && at + length <= body.size();
        for (std::size_t next = 1; valid && next < length; ++next)
            valid = (static_cast<unsigned char>(body[at + next]) & 0xC0) == 0x80;
        // Tested while bytes still remain, so a body of exactly 240 characters comes back whole
        // and the ellipsis appears from the 241st on.
        if (chars == kPreviewChars) {
            out += "\u2026";
            return out;
        }
        // An invalid sequence consumes one byte, not its claimed length, so decoding picks up
        // again at the next byte: 0xE2 followed by "(" yields U+FFFD and then "(".
        if (!valid) {
            out += "\uFFFD";
            at += 1;
        } else if (body[at] == '\n' || body[at] == '\r') {
            out += ' ';
            at += 1;
        } else {
            out.append(body.substr(at, length));
            at += length;
        }
        ++chars;
    }
    return chars == 0 ? "(empty body)" : out;
}

}  // namespace

// A binary reply counts as not succeeded even with status 200. A true result therefore guarantees
// that the value holds the text alternative, and callers read it with std::get or a plain
// dereference on that strength.
bool reply_succeeded(const session::RestReply& reply) {
    const auto* text = std::get_if<session::RestReply::Reply>(&reply.value);
    return text != nullptr && text->status >= 200 && text->status <= 299;
}

// Returns nullopt both for an unsuccessful reply and for a 2xx body that is not JSON. Callers that
// need to tell the two apart go back to the reply itself.
std::optional<json::Value> json_body(const session::RestReply& reply) {
    if (!reply_succeeded(reply)) return std::nullopt;
    auto value = json::parse(std::get<session::RestReply::Reply>(reply.value).body);
    if (!value) return std::nullopt;
    return std::move(*value);
}

std::string exchange_failure_text(const session::RestReply& reply) {
    if (const auto* text = std::get_if<session::RestReply::Reply>(&reply.value))
        return fmt::format("HTTP {} -- {}", text->status, preview(text->body));
    if (const auto* binary = std::get_if<session::RestReply::Binary>(&reply.value))
        return fmt::format("HTTP {} (binary)", binary->status);
    // Reached when the value is neither text nor binary, which is what the dereference of failed()
    // relies on.
    return reply.failed()->text;
}

// A 404 becomes NotFound without a log line; everything else is logged and becomes Unavailable.
// That includes a 200 whose body could not be parsed, which is logged as "HTTP 200 -- ..." with
// the preview. failed() is tested first because status() has a meaning here just for replies that
// arrived.
CapabilityError classify_failure(const session::RestReply& reply) {
    if (!reply.failed() && reply.status() == 404) return NotFound{};
    log::warn(kWorldAssetsLog, "[velmar-explorer] exchange failed: {}", exchange_failure_text(reply));
    return Unavailable{};
}

// Holding a CapabilityAsset in the result implies a 2xx text reply, so the handlers can take the
// raw body from the same reply with std::get and no further check.
std::variant<protocol::CapabilityAsset, CapabilityError> parse_asset_reply(const session::RestReply& reply) {
    const auto* text = std::get_if<session::RestReply::Reply>(&reply.value);
    if (text == nullptr || text->status < 200 || text->status > 299) return classify_failure(reply);
    auto value = json::Document::parse(text->body);
    if (!value) return classify_failure(reply);
    auto asset = protocol::decode_capability_asset(value->root());
    if (!asset) {
        log::warn(kWorldAssetsLog, "[velmar-explorer] asset reply did not parse: {}", asset.error());
        return Unavailable{};
    }
    return std::move(*asset);
}

void CapabilityWorld::open_asset(std::uint64_t request, const std::string& asset_id) {
    auto found = id_index_.find(asset_id);
    if (found == id_index_.end()) {
        // An id outside the index is answered at once, with no request sent.
        push_answer(AssetAnswer{request, NotFound{}});
        return;
    }
    issue(OpenAsset{asset_id, request}, session::RestRequest{.path = protocol::asset_path(static_cast<std::int64_t>(found->second.key))});
}

void CapabilityWorld::on_open_asset(const OpenAsset& job, const session::RestReply& reply) {
    auto parsed = parse_asset_reply(reply);
    if (auto* error = std::get_if<CapabilityError>(&parsed)) {
        // A 404 drops the asset from the store before the answer goes out; any other failure
        // leaves the stored asset as it was.
        if (std::holds_alternative<NotFound>(*error)) mark_gone(job.asset_id);
        push_answer(AssetAnswer{job.request, *error});
        return;
    }
    const auto& record = std::get<protocol::CapabilityAsset>(parsed);
    // The raw body is what goes into the store, while the parsed record serves to build the
    // answer. The store is brought up to date first, so the answer follows the change.
    if (apply_asset_body(std::get<session::RestReply::Reply>(reply.value).body, static_cast<std::uint64_t>(record.id)))
        after_change();
    std::vector<VersionRow> rows;
    for (const auto& version : record.versions) {
        // The clamp comes before the cast because a negative time would wrap to a huge unsigned
        // value; -5 becomes 0.
        rows.push_back(VersionRow{user_label(directory_, static_cast<std::uint64_t>(version.created_by)), version.version,
                                  static_cast<std::uint64_t>(std::max<std::int64_t>(version.created_at, 0))});
    }
    // Newest version first. The stable sort keeps the reply's order among equal version numbers.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.version > b.version; });
    push_answer(AssetAnswer{job.request, std::move(rows)});
}

// Gives nullopt when the payload yields no editable text for this kind; the callers turn that into
// Unavailable.
std::optional<VersionText> CapabilityWorld::version_text(const std::string& kind, std::uint64_t version,
                                                         const json::Value& payload) {
    auto text = editable_text(kind, payload);
    if (!text) return std::nullopt;
    return VersionText{version, std::move(*text)};
}

// An absent version means the head. The cache is consulted just for a named version, because which
// version is the head is decided from a fresh asset record in on_open_version.
void CapabilityWorld::open_version(std::uint64_t request, const std::string& asset_id,
                                   std::optional<std::uint64_t> version) {
    auto found = id_index_.find(asset_id);
    if (found == id_index_.end()) {
        push_answer(VersionAnswer{request, NotFound{}});
        return;
    }
    if (version) {
        if (const json::Value* payload = cached_payload(found->second.key, *version)) {
            auto text = version_text(found->second.kind, *version, *payload);
            if (text) push_answer(VersionAnswer{request, std::move(*text)});
            else push_answer(VersionAnswer{request, Unavailable{}});
            return;
        }
    }
    issue(OpenVersion{asset_id, version, request},
          session::RestRequest{.path = protocol::asset_path(static_cast<std::int64_t>(found->second.key))});
}

// Second step of opening a version: refresh the stored asset, settle which version is meant, then
// answer from the cache or issue a VersionPayload request for the body.
void CapabilityWorld::on_open_version(const OpenVersion& job, const session::RestReply& reply) {
    auto parsed = parse_asset_reply(reply);
    if (auto* error = std::get_if<CapabilityError>(&parsed)) {
        if (std::holds_alternative<NotFound>(*error)) mark_gone(job.asset_id);
        push_answer(VersionAnswer{job.request, *error});
        return;
    }
    const auto& record = std::get<protocol::CapabilityAsset>(parsed);
    const auto key = static_cast<std::uint64_t>(record.id);
    if (apply_asset_body(std::get<session::RestReply::Reply>(reply.value).body, key)) after_change();
    // The last list entry is taken as the head: with versions 1, 2, 3 and none requested, wanted
    // is 3. An empty list gives 0, and the search below then finds nothing and answers NotFound.
    const std::uint64_t wanted = job.version.value_or(record.versions.empty() ? 0 : record.versions.back().version);
    auto version = std::find_if(record.versions.begin(), record.versions.end(),
                                [&](const auto& entry) { return entry.version == wanted; });
    if (version == record.versions.end()) {
        push_answer(VersionAnswer{job.request, NotFound{}});
        return;
    }
    if (const json::Value* payload = cached_payload(key, wanted)) {
        auto text = version_text(record.type, wanted, *payload);
        if (text) push_answer(VersionAnswer{job.request, std::move(*text)});
        else push_answer(VersionAnswer{job.request, Unavailable{}});
        return;
    }
    session::RestRequest request{.path = protocol::asset_payload_path()};
    request.query_pairs = protocol::asset_payload_query(version->payload);
    // The job carries kind, key and version number, so the payload handler can check and answer
    // without looking the asset up again.
    issue(VersionPayload{job.asset_id, record.type, key, version->version, job.request}, std::move(request));
}

void CapabilityWorld::on_version_payload(const VersionPayload& job, const session::RestReply& reply) {
    std::optional<json::Value> payload = json_body(reply);
    if (!payload) {
        push_answer(VersionAnswer{job.request, classify_failure(reply)});
        return;
    }
    // A returned value is a complaint, so an empty result means the payload fits. This runs before
    // feed_payload so that a payload of the wrong type does not enter the store.
    if (auto complaint = payload_type_check(*payload, job.kind)) {
        log::warn(kWorldAssetsLog, "[velmar-explorer] body {} v{}: {}", job.asset_id, job.version, *complaint);
        push_answer(VersionAnswer{job.request, Unavailable{}});
        return;
    }
    const protocol::CapabilityAsset* asset = asset_of_key(job.key);
    // The asset is looked up anew because the store may have changed while the request was under
    // way. A payload that is not the head's is answered but not stored: opening version 2 while
    // the head is 5 leaves the store untouched.
    if (asset != nullptr && !asset->versions.empty() && asset->versions.back().version == job.version) {
        feed_payload(job.key, job.version, *payload);
        raise_graph();
    }
    auto text = version_text(job.kind, job.version, *payload);
    if (text) push_answer(VersionAnswer{job.request, std::move(*text)});
    else push_answer(VersionAnswer{job.request, Unavailable{}});
}

void CapabilityWorld::refetch_asset(std::uint64_t key) {
    // refetches_ holds the keys with a refetch under way, so a second call for the same key sends
    // nothing until the first reply arrives.
    if (!refetches_.insert(key).second) return;
    issue(AssetRefetch{key}, session::RestRequest{.path = protocol::asset_path(static_cast<std::int64_t>(key))});
}

void CapabilityWorld::on_asset_refetch(const AssetRefetch& job, const session::RestReply& reply) {
    // Cleared ahead of the early return below; otherwise one failed refetch would block later ones
    // for this key.
    refetches_.erase(job.key);
    auto parsed = parse_asset_reply(reply);
    if (auto* error = std::get_if<CapabilityError>(&parsed)) {
        if (std::holds_alternative<NotFound>(*error))
            if (auto id = id_of_key(job.key)) mark_gone(*id);
        return;
    }
    if (apply_asset_body(std::get<session::RestReply::Reply>(reply.value).body, job.key)) after_change();
}

// Injects the body and reports whether the asset held under key differs afterwards. An asset that
// appears or disappears counts as a change, since an empty optional differs from a filled one.
bool CapabilityWorld::apply_asset_body(const std::string& body, std::uint64_t key) {
    std::optional<protocol::CapabilityAsset> before;
    // Copied, because the injection may replace what the pointer refers to.
    if (const auto* asset = asset_of_key(key)) before = *asset;
    inject_frame("velmar:CapabilityAsset", body);
    std::optional<protocol::CapabilityAsset> after;
    if (const auto* asset = asset_of_key(key)) after = *asset;
    return before != after;
}

void CapabilityWorld::after_change() {
    rebuild_index();
    raise_graph();
}

void CapabilityWorld::on_graph_payload(const GraphPayload& job, const session::RestReply& reply) {
    graph_payloads_.erase(job.key);
    std::optional<json::Value> payload = json_body(reply);
    if (!payload) {
        log::warn(kWorldAssetsLog,
                  "[velmar-explorer] graph payload for asset {} failed ({}); struck out until its head moves -- its "
                  "edges wait",
                  job.key, exchange_failure_text(reply));
        // Remembers the version that failed, replacing an earlier strike for the same asset. The
        // success path below erases the entry.
        struck_out_.insert_or_assign(job.key, job.version);
        raise_graph();
        return;
    }
    struck_out_.erase(job.key);
    const protocol::CapabilityAsset* asset = asset_of_key(job.key);
    // Guards against a late reply: with content of version 7 held, a reply for version 5 is
    // dropped, while one for version 7 or later is fed.
    const bool newer_held = asset != nullptr && asset->payload.content && asset->payload.content->version > job.version;
    if (!newer_held) feed_payload(job.key, job.version, *payload);
    raise_graph();
}

// Wraps the payload in a frame and sends it through inject_frame, the same route that asset bodies
// and removals take into the store.
void CapabilityWorld::feed_payload(std::uint64_t key, std::uint32_t version, const json::Value& payload) {
    json::Object frame;
    frame.insert("assetId", json::Value(key));
    frame.insert("version", json::Value(version));
    frame.insert("payload", payload);
    inject_frame("velmar:CapabilityPayload", json::write(json::Value(std::move(frame))));
}

void CapabilityWorld::mark_gone(const std::string& asset_id) {
    auto found = id_index_.find(asset_id);
    // Several requests for one asset may each end in 404; once the id has left the index, later
    // calls do nothing.
    if (found == id_index_.end()) return;
    log::info(kWorldAssetsLog, "[velmar-explorer] {} answered 404; gone from the store until a listing re-names it", asset_id);
    // The doubled braces are fmt escapes, so key 42 gives {"id":42}. The key is read from the
    // iterator before rebuild_index, which may invalidate it.
    inject_frame("velmar:CapabilityGone", fmt::format("{{\"id\":{}}}", found->second.key));
    rebuild_index();
    raise_graph();
}

}  // namespace velmar::velmar_explorer
