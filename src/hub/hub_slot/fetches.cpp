/*
 * Sends the live session's REST requests, decodes their replies and feeds the results back to it.
 * A finish step turns each raw reply into a payload holding either a value or an error text;
 * routing then matches the payload to its request by id, and the apply functions hand it to the
 * session. The pending ids in FedShell tie the two halves together: a reply whose id has been
 * dropped or replaced is no longer recognised here. Applying launcher replies ends by sending
 * again, since a reply can make a launcher ask for more.
 */
#include "hub/hub_slot/fetches.hpp"

#include <algorithm>
#include <expected>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "base/log.hpp"
#include "net/protocol/records/asset_records.hpp"
#include "net/protocol/records/grant_records.hpp"
#include "net/pipeline/history.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::hub_slot {
namespace {

using velmar_hub::role_name;
using Grants = GrantsResult;
using Listing = ListingResult;
using Prompt = PromptResult;

constexpr std::string_view kListingKinds[] = {"SESSION_CONFIGURATION", "PROMPT"};

// A reply that never reached the decoder: a transport failure's own text.
std::string unanswered_text(const session::RestReply& reply) {
    // Specialist prompts and history pages can arrive here with a transport failure, so it is
    // checked first; what remains is a reply that is neither failed nor text.
    if (const auto* failed = reply.failed()) return failed->text;
    return "a binary reply";
}

// The body of a 2xx text reply, or the text the fetch fails with.
std::expected<const std::string*, std::string> success_body(const session::RestReply& reply) {
    // The pointer returned on success points into `reply`, so it is valid only while the caller
    // keeps that reply alive. The finish steps own theirs by value and decode before returning.
    if (const auto* failed = reply.failed()) return std::unexpected(failed->text);
    const auto* text = std::get_if<session::RestTextReply>(&reply.value);
    if (text == nullptr) return std::unexpected(unanswered_text(reply));
    // The range is half open: 200 and 204 pass, 199 and 300 become "HTTP 199" and "HTTP 300".
    if (text->status < 200 || text->status >= 300) return std::unexpected(fmt::format("HTTP {}", text->status));
    return &text->body;
}

session::RestRequest get(std::string path, const protocol::QueryPairs& query) {
    session::RestRequest request;
    request.path = std::move(path);
    for (const auto& [key, value] : query) request.query(key, value);
    return request;
}

using Fetches = std::vector<std::pair<session::RestId, AssistantRole>>;

// Finds the role waiting on this id and removes the entry, so one request is answered at most
// once. An id that is not in the list gives nullopt and leaves the list as it was.
std::optional<AssistantRole> take_role(Fetches& fetches, session::RestId id) {
    const auto found = std::find_if(fetches.begin(), fetches.end(), [id](const auto& entry) { return entry.first == id; });
    if (found == fetches.end()) return std::nullopt;
    const AssistantRole role = found->second;
    fetches.erase(found);
    return role;
}

// Forgets the ids without cancelling the requests: a reply that still lands finds no entry in
// take_role, so it cannot reach the role.
void drop_role(Fetches& fetches, AssistantRole role) {
    std::erase_if(fetches, [role](const auto& entry) { return entry.second == role; });
}

// The query is the same for every role; only the caller's pending entry records whom the listing
// is for.
session::RestId send_listing(session::RestPool& rest) {
    return rest.submit_with_finish(
        get(protocol::assets_path(), protocol::asset_filter_query(kListingKinds)), asset_list_finish);
}

session::RestId send_prompt(session::RestPool& rest, const velmar_hub::SpecialistQuery& query) {
    protocol::QueryPairs pairs;
    for (auto& [key, value] : velmar_hub::specialist_prompt_query(query)) pairs.push_back({std::move(key), std::move(value)});
    return rest.submit_with_finish(
        get(std::string(velmar_hub::specialist_prompt_path()), pairs), specialist_prompt_finish);
}

}  // namespace

session::Payload history_page_finish(const std::string& channel, session::RestReply reply) {
    if (const auto* failed = reply.failed()) return session::Payload::of(HistoryPage(std::unexpected(failed->text)));
    const auto* text = std::get_if<session::RestTextReply>(&reply.value);
    if (text == nullptr) return session::Payload::of(HistoryPage(std::unexpected(unanswered_text(reply))));
    // Stricter than success_body: a 204 would pass there but fails here as "HTTP 204".
    if (text->status != 200) return session::Payload::of(HistoryPage(std::unexpected(fmt::format("HTTP {}", text->status))));
    return session::Payload::of(pipeline::decode_channel_history_page(text->body, channel));
}

session::Payload grants_finish(session::RestReply reply) {
    auto body = success_body(reply);
    if (!body) return session::Payload::of(Grants(std::unexpected(std::move(body.error()))));
    return session::Payload::of(protocol::decode_grants(**body));
}

session::Payload asset_list_finish(session::RestReply reply) {
    auto body = success_body(reply);
    if (!body) return session::Payload::of(Listing(std::unexpected(std::move(body.error()))));
    // Boxed as Listing explicitly, because apply_launcher_replies asks the payload for exactly
    // that type and treats a null answer as a failed finish step.
    return session::Payload::of(Listing(protocol::decode_asset_list(**body)));
}

session::Payload specialist_prompt_finish(session::RestReply reply) {
    // success_body is not used here because the decoder takes the status along with the body, so a
    // non-2xx text reply reaches it too.
    const auto* text = std::get_if<session::RestTextReply>(&reply.value);
    if (text == nullptr) return session::Payload::of(Prompt(std::unexpected(unanswered_text(reply))));
    auto decoded = velmar_hub::decode_specialist_prompt(text->status, text->body);
    if (auto* error = std::get_if<std::string>(&decoded)) return session::Payload::of(Prompt(std::unexpected(std::move(*error))));
    return session::Payload::of(Prompt(std::get<velmar_hub::SpecialistPrompt>(std::move(decoded))));
}

// Moves the payload out of `done` only on a match; on false the completion is untouched and the
// caller can still route it elsewhere.
bool route_fetch_reply(FedShell& fed, session::RestCompletion& done, FetchReplies& replies) {
    if (fed.grants_fetch == done.id) {
        fed.grants_fetch.reset();
        replies.grants = std::move(done.payload);
        return true;
    }
    if (const auto role = take_role(fed.listing_fetches, done.id)) {
        replies.listings.emplace_back(*role, std::move(done.payload));
        return true;
    }
    if (const auto role = take_role(fed.prompt_fetches, done.id)) {
        replies.prompts.emplace_back(*role, std::move(done.payload));
        return true;
    }
    return false;
}

bool apply_grants_reply(FedShell& fed, FetchReplies& replies) {
    // No reply this pass is the ordinary case and is not logged, unlike the two failures below.
    if (!replies.grants) return false;
    Grants* grants = replies.grants->get<Grants>();
    if (grants == nullptr) {
        log::warn(kLogTarget,
                  "[hub] grants fetch: no payload (the finish step failed) -- the rail lists every channel and "
                  "nothing is deletable until the next ask");
        return false;
    }
    // Both failure paths return before set_grants, so a failed fetch leaves the session's grants
    // as they were.
    if (!grants->has_value()) {
        log::warn(kLogTarget,
                  "[hub] grants fetch failed: {} -- the rail lists every channel (the pre-grants interim) and nothing "
                  "is deletable until the next ask (the next Ready or own verb)",
                  grants->error());
        return false;
    }
    log::info(kLogTarget, "[hub] grants: {} rows", (*grants)->size());
    return fed.session.set_grants(std::move(**grants));
}

void send_wanted_fetches(FedShell& fed) {
    // Returning before either take_ call leaves the wants with the session while there is no REST
    // pool.
    if (fed.rest == nullptr) return;
    // A new ask overwrites the pending id, so if an older grants request is still in flight its
    // reply no longer matches and only the latest one counts.
    if (fed.session.take_grants_stale()) {
        fed.grants_fetch = fed.rest->submit_with_finish(get(protocol::user_grants_path(0), {}), grants_finish);
    }
    for (velmar_hub::LauncherFetch& fetch : fed.session.take_launcher_fetches()) {
        if (const auto* specialist = std::get_if<velmar_hub::FetchRequest::Specialist>(&fetch.request.value)) {
            // Dropping before adding keeps at most one pending prompt per role, so a superseded
            // reply cannot arrive after the newer one and replace it.
            drop_role(fed.prompt_fetches, fetch.role);
            fed.prompt_fetches.emplace_back(send_prompt(*fed.rest, specialist->query), fetch.role);
        } else {
            // Any request that is not a Specialist is sent as an asset listing, with the same
            // one-per-role rule.
            drop_role(fed.listing_fetches, fetch.role);
            fed.listing_fetches.emplace_back(send_listing(*fed.rest), fetch.role);
        }
    }
}

// Each reply ends in one of three ways: a decoded value, an error text, or a null result when the
// payload holds no such type. The last two both go to the session as a failure of that role, so a
// launch is told about it rather than left waiting.
bool apply_launcher_replies(FedShell& fed, FetchReplies replies, std::int64_t now) {
    velmar_hub::HubLive& live = fed.session;
    bool changed = false;
    for (auto& [role, payload] : replies.prompts) {
        Prompt* prompt = payload.get<Prompt>();
        if (prompt != nullptr && prompt->has_value()) {
            log::info(kLogTarget, "[hub] specialist prompt for {}: {} chars", role_name(role), (*prompt)->text.size());
            // `|=` does not short-circuit, so the session call runs even when an earlier reply has
            // already set `changed`.
            changed |= live.on_specialist_prompt(role, std::move((*prompt)->text), now);
        } else if (prompt != nullptr) {
            log::warn(kLogTarget, "[hub] specialist prompt for {} failed: {} -- nothing launches", role_name(role),
                      prompt->error());
            changed |= live.on_specialist_prompt_failed(role, prompt->error());
        } else {
            log::warn(kLogTarget, "[hub] specialist prompt for {}: no payload (the finish step failed)", role_name(role));
            changed |= live.on_specialist_prompt_failed(role, "the reply could not be read");
        }
        // Pumped after failures as well as successes, and before the next role's reply is applied.
        changed |= live.pump();
    }
    for (auto& [role, payload] : replies.listings) {
        Listing* listing = payload.get<Listing>();
        if (listing != nullptr && listing->has_value()) {
            // Rows that could not be read are only logged; the readable assets of the same listing
            // still go to the launcher.
            for (const std::string& skipped : (*listing)->errors) log::warn(kLogTarget, "[hub] asset row skipped: {}", skipped);
            changed |= live.on_asset_listing(role, (*listing)->assets, now);
            changed |= live.pump();
        } else if (listing != nullptr) {
            log::warn(kLogTarget, "[hub] asset listing for {} failed: {}", role_name(role), listing->error());
            changed |= live.fail_configuration(role, listing->error());
        } else {
            log::warn(kLogTarget, "[hub] asset listing for {}: no payload (the finish step failed)", role_name(role));
            changed |= live.fail_configuration(role, "the reply could not be read");
        }
    }
    // What the replies made the launchers ask for next goes out in this same pass.
    send_wanted_fetches(fed);
    return changed;
}

// Grants are left alone, since that fetch belongs to the user and not to a role.
void forget_role_fetches(FedShell& fed, AssistantRole role) {
    drop_role(fed.listing_fetches, role);
    drop_role(fed.prompt_fetches, role);
}

}  // namespace velmar::hub_slot
