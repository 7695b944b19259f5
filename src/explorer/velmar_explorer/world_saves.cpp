// The save flow: the base payload (held or fetched), the commit, and its numbering or conflict probe.
#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "explorer/velmar_explorer/asset_ids.hpp"
#include "explorer/velmar_explorer/world.hpp"
#include "net/protocol/rest/assets.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_explorer {
namespace {

constexpr std::string_view kWorldSavesLog = "velmar_explorer::machine";
// One past the largest 32-bit value, so comparisons against it are exclusive: 4294967295 still
// passes.
constexpr std::uint64_t kWireVersionLimit = 4'294'967'296;

// The gate for saving. issue_commit dereferences text_member(kind) unchecked, so a kind added here
// also needs a text member there.
bool text_kind(std::string_view kind) { return kind == "ROLE" || kind == "SKILL" || kind == "PROMPT"; }

session::RestRequest asset_get(std::uint64_t key) {
    return session::RestRequest{.path = protocol::asset_path(static_cast<std::int64_t>(key))};
}

}  // namespace

// Entry to the save flow. With the base payload held, the commit goes out directly; otherwise
// SaveBase fetches the asset and SaveBasePayload its payload before the commit. The request number
// travels through every job so that the final answer can name it.
void CapabilityWorld::start_save(SaveCall call) {
    // Drops the text left by an earlier operation, so that a notice seen after this save belongs
    // to it.
    notice_.reset();
    auto found = id_index_.find(call.asset_id);
    if (found == id_index_.end()) {
        push_answer(SaveFailed{call.request, NotFound{}});
        return;
    }
    const IndexEntry entry = found->second;
    if (!text_kind(entry.kind)) {
        log::warn(kWorldSavesLog, "[velmar-explorer] save refused for {}: {} is a structured kind (read-only v1)", call.asset_id,
                  entry.kind);
        notice_ = fmt::format("{} is a structured kind -- read-only in this slice", entry.kind);
        push_answer(SaveFailed{call.request, Unavailable{}});
        return;
    }
    // Must precede the narrowing cast below, which would turn a base of 4294967297 into 1 and
    // commit against the wrong version.
    if (call.base_version >= kWireVersionLimit) {
        log::warn(kWorldSavesLog, "[velmar-explorer] save refused for {}: base {} exceeds the wire's u32", call.asset_id,
                  call.base_version);
        notice_ = fmt::format("base {} exceeds the wire's version range", call.base_version);
        push_answer(SaveFailed{call.request, Unavailable{}});
        return;
    }
    SaveJob save{call.asset_id, entry.kind, std::move(call.content), entry.key,
                 static_cast<std::uint32_t>(call.base_version), call.request};
    if (const json::Value* payload = cached_payload(entry.key, save.base)) {
        // Copied out of the store, so the commit does not depend on the cached payload staying in
        // place.
        const json::Value base = *payload;
        issue_commit(std::move(save), base);
        return;
    }
    issue(SaveBase{save}, asset_get(entry.key));
}

// Finds the base version in the fresh record, since the payload request is built from that
// version's own payload reference. The record is not put into the store here.
void CapabilityWorld::on_save_base(const SaveBase& job, const session::RestReply& reply) {
    auto parsed = parse_asset_reply(reply);
    if (auto* error = std::get_if<CapabilityError>(&parsed)) {
        if (std::holds_alternative<NotFound>(*error)) mark_gone(job.asset_id);
        notice_ = fmt::format("the base refetch failed: {}", exchange_failure_text(reply));
        push_answer(SaveFailed{job.request, *error});
        return;
    }
    const auto& record = std::get<protocol::CapabilityAsset>(parsed);
    for (const auto& version : record.versions) {
        if (version.version != job.base) continue;
        session::RestRequest request{.path = protocol::asset_payload_path()};
        request.query_pairs = protocol::asset_payload_query(version.payload);
        issue(SaveBasePayload{job}, std::move(request));
        return;
    }
    // The base is no longer listed. With a base of 3 and versions 4 and 5 the answer is
    // Conflict{5}; an asset with no versions has no head to report and gives NotFound.
    const std::uint32_t head = record.versions.empty() ? 0 : record.versions.back().version;
    if (head != 0) push_answer(SaveFailed{job.request, Conflict{head}});
    else push_answer(SaveFailed{job.request, NotFound{}});
}

void CapabilityWorld::on_save_base_payload(const SaveBasePayload& job, const session::RestReply& reply) {
    std::optional<json::Value> payload = json_body(reply);
    if (!payload) {
        notice_ = fmt::format("the base payload fetch failed: {}", exchange_failure_text(reply));
        // A 404 here concerns the payload and not the asset, so it is answered as NotFound without
        // mark_gone.
        const bool missing = !reply.failed() && reply.status() == 404;
        push_answer(SaveFailed{job.request, missing ? CapabilityError{NotFound{}} : CapabilityError{Unavailable{}}});
        return;
    }
    // Checked before the commit because the new version is built on top of this payload.
    if (auto complaint = payload_type_check(*payload, job.kind)) {
        log::warn(kWorldSavesLog, "[velmar-explorer] save {}: base payload {}", job.asset_id, *complaint);
        notice_ = fmt::format("the base payload: {}", *complaint);
        push_answer(SaveFailed{job.request, Unavailable{}});
        return;
    }
    const protocol::CapabilityAsset* asset = asset_of_key(job.key);
    // Stored just when the base is still the head; the commit below goes ahead either way, and a
    // stale base is left for the server to refuse.
    if (asset != nullptr && !asset->versions.empty() && asset->versions.back().version == job.base) {
        feed_payload(job.key, job.base, *payload);
        raise_graph();
    }
    issue_commit(job, *payload);
}

// Replaces the one text member and carries the other members of the base over unchanged, so the
// commit sends a complete payload rather than a difference.
void CapabilityWorld::issue_commit(SaveJob save, const json::Value& base_payload) {
    const std::string_view member = *text_member(save.kind);
    // A null base starts as an empty object and then gains the text member. The copy also leaves
    // the caller's payload untouched.
    json::Value payload = base_payload.is_null() ? json::Value(json::Object{}) : base_payload;
    json::Object* object = payload.as_object();
    if (object == nullptr) {
        // Only an object can take the text member; the save fails like its other failures.
        notice_ = "the base payload is not an object";
        push_answer(SaveFailed{save.request, Unavailable{}});
        return;
    }
    if (json::Value* existing = object->find(member)) *existing = json::Value(save.text);
    else object->insert(std::string(member), json::Value(save.text));
    session::RestRequest request{.method = session::RestMethod::kPost, .path = protocol::save_version_path(static_cast<std::int64_t>(save.key))};
    request.body = protocol::capability_save_body(save.base, payload);
    SaveCommit commit{save};
    // The payload is moved only after the request body has been built from it. The job keeps it so
    // that on_save_commit can store the new version without downloading it.
    commit.payload = std::move(payload);
    issue(std::move(commit), std::move(request));
}

void CapabilityWorld::on_save_commit(const SaveCommit& job, const session::RestReply& reply) {
    const auto* text = std::get_if<session::RestReply::Reply>(&reply.value);
    // The conflict answer needs the current head number, which is read from a fresh asset record
    // rather than from this reply.
    if (text != nullptr && text->status == 409) {
        issue(SaveProbe{job}, asset_get(job.key));
        return;
    }
    // Past this check text is known to be non-null, which the parse below relies on.
    if (!reply_succeeded(reply)) {
        const bool missing = !reply.failed() && reply.status() == 404;
        if (missing) mark_gone(job.asset_id);
        notice_ = exchange_failure_text(reply);
        push_answer(SaveFailed{job.request, missing ? CapabilityError{NotFound{}} : CapabilityError{Unavailable{}}});
        return;
    }
    auto body = json::Document::parse(text->body);
    const json::DocNode* number = body ? body->root().find("version") : nullptr;
    const std::optional<std::uint64_t> version = number ? number->as_u64() : std::nullopt;
    // A body that is not JSON, a missing version and a version of 0 all end here. The server has
    // already accepted the commit, so the flow asks for the number instead of reporting failure or
    // committing again.
    if (!version || *version == 0) {
        log::warn(kWorldSavesLog, "[velmar-explorer] save {}: thin 2xx reply; numbering the head from a refetch", job.asset_id);
        issue(SaveNumbering{job}, asset_get(job.key));
        return;
    }
    const json::DocNode* stamp = body->root().find("createdAt");
    std::optional<std::int64_t> created = stamp ? stamp->as_i64() : std::nullopt;
    // A missing or negative stamp falls back to now_, and to 0 when now_ is not positive.
    if (!created || *created < 0) created = now_ > 0 ? now_ : 0;
    // A number too large for 32 bits is not stored, as the cast would alter it, but it is still
    // reported in Saved.
    if (*version < kWireVersionLimit) feed_payload(job.key, static_cast<std::uint32_t>(*version), job.payload);
    // The feed above supplies the payload alone; the refetch brings in the asset record with its
    // version list.
    refetch_asset(job.key);
    raise_graph();
    push_answer(Saved{job.request, author_name(), *version, *created});
    push_answer(AssetChanged{job.asset_id});
}

void CapabilityWorld::on_save_numbering(const SaveNumbering& job, const session::RestReply& reply) {
    auto parsed = parse_asset_reply(reply);
    const auto* record = std::get_if<protocol::CapabilityAsset>(&parsed);
    // The last listed version is reported as the saved one; a failed parse, an empty list or a
    // head of 0 leaves no number to report.
    if (record != nullptr && !record->versions.empty() && record->versions.back().version != 0) {
        const auto& head = record->versions.back();
        push_answer(Saved{job.request, author_name(), head.version, std::max<std::int64_t>(head.created_at, 0)});
    } else {
        log::warn(kWorldSavesLog, "[velmar-explorer] save {}: committed, but the numbering refetch failed -- answering "
                  "Unavailable for a save that STOOD", job.asset_id);
        notice_ = "the commit STOOD, but its number could not be read back -- refresh before retrying";
        push_answer(SaveFailed{job.request, Unavailable{}});
    }
    // Sent on both outcomes, because the commit was accepted even when its number could not be
    // read.
    push_answer(AssetChanged{job.asset_id});
    raise_graph();
}

// Runs after a 409 and ends the save in failure on each path; its purpose is to learn the head
// number for Conflict.
void CapabilityWorld::on_save_probe(const SaveProbe& job, const session::RestReply& reply) {
    auto parsed = parse_asset_reply(reply);
    if (auto* error = std::get_if<CapabilityError>(&parsed)) {
        if (std::holds_alternative<NotFound>(*error)) mark_gone(job.asset_id);
        notice_ = fmt::format("the save conflicted, and the probe failed: {}", exchange_failure_text(reply));
        push_answer(SaveFailed{job.request, *error});
        return;
    }
    const auto& record = std::get<protocol::CapabilityAsset>(parsed);
    const std::uint32_t head = record.versions.empty() ? 0 : record.versions.back().version;
    // 0 stands for no committed version, so it is not offered as a conflicting head.
    if (head != 0) {
        push_answer(SaveFailed{job.request, Conflict{head}});
        return;
    }
    log::warn(kWorldSavesLog, "[velmar-explorer] save {}: conflict probe found no committed head", job.asset_id);
    push_answer(SaveFailed{job.request, Unavailable{}});
}

}  // namespace velmar::velmar_explorer
