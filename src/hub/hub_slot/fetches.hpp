#pragma once
// The live arm's REST fetches besides history pages: the user's grants, which the rail filters
// by, and the assistants' asset listings and specialist prompts, which a launch resolves through.
// The slot's pump routes each finished reply here, sends what the live client asks for, and
// hands the decoded results back to it.
//
//   FetchReplies replies;
//   for (auto& done : rest.take_replies()) if (!route_fetch_reply(fed, done, replies)) ...;
//   changed |= apply_grants_reply(fed, replies);
//   send_wanted_fetches(fed);
//   changed |= apply_launcher_replies(fed, std::move(replies), now);
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hub/hub_slot/shell.hpp"
#include "net/pipeline/history.hpp"
#include "net/protocol/records/asset_records.hpp"
#include "net/protocol/records/grant_records.hpp"

namespace velmar::hub_slot {

using HistoryPage = std::expected<std::vector<pipeline::ReplayFrame>, std::string>;
using GrantsResult = std::expected<std::vector<protocol::GrantRow>, std::string>;
using ListingResult = std::expected<protocol::AssetList, std::string>;
using PromptResult = std::expected<velmar_hub::SpecialistPrompt, std::string>;

// The finish steps of the slot's REST fetches. Each runs on the REST worker as the reply lands and
// boxes its result, which the pump tells apart by type. A transport failure boxes its own text;
// a status the step does not read boxes "HTTP {status}".
// A channel's history page: only a 200 carries one (a 204 has no page to read).
session::Payload history_page_finish(const std::string& channel, session::RestReply reply);
// The user's grants and an asset listing: any 2xx is decoded.
session::Payload grants_finish(session::RestReply reply);
session::Payload asset_list_finish(session::RestReply reply);
// A specialist prompt: the reply judges its status itself.
session::Payload specialist_prompt_finish(session::RestReply reply);

struct FetchReplies {
    std::optional<session::Payload> grants;
    std::vector<std::pair<AssistantRole, session::Payload>> listings;
    std::vector<std::pair<AssistantRole, session::Payload>> prompts;
};

// Takes the reply when a grants, listing or prompt fetch waits for it.
bool route_fetch_reply(FedShell& fed, session::RestCompletion& done, FetchReplies& replies);
// Applies the grants reply, if one came; true when the rail changed.
bool apply_grants_reply(FedShell& fed, FetchReplies& replies);
// Sends the grants request when the live client wants one, then each launcher's ask.
void send_wanted_fetches(FedShell& fed);
// Hands the prompts, then the listings, to their launchers; true when anything changed.
bool apply_launcher_replies(FedShell& fed, FetchReplies replies, std::int64_t now);
// A restarted conversation drops what its role still waited for.
void forget_role_fetches(FedShell& fed, AssistantRole role);

}  // namespace velmar::hub_slot
