#pragma once
// The offline hub's built-in workspace: people and agents, ten channels in nested sections, a day
// of conversation with agent runs, tool calls, mailbox items, routing notices and approvals, read
// positions and a muted mailbox. The people, addresses and the fund are invented.
//
//   const principals::User me = seed::directory_people().front();
//   Transcript transcript = seed::transcript(directory);
//   HubState state = seed::state();
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/principals/directory.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/offline.hpp"
#include "hub/hub/state.hpp"
#include "hub/hub/transcript.hpp"

namespace velmar::hub {

// A directory entry for a key and a name: shown by the trimmed name, else the key's id.
principals::User directory_entry(const PrincipalId& key, std::string_view name);

namespace seed {

KindTable item_kinds();
std::vector<HubMember> members();
// The local user first.
std::vector<principals::User> directory_people();
std::vector<HubChannelEntry> channels();
HubState state();
// The directory only decides whether a person's message shows a photo.
Transcript transcript(const principals::Directory& directory);

// The address of one of the three seed people named exactly so.
std::optional<std::string> author_address(std::string_view name);

TranscriptEntry person_message(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view author,
                               std::string_view text, const principals::Directory& directory);
TranscriptEntry agent_message(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view name,
                              std::string_view text);
TranscriptEntry email_message(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view sender,
                              std::optional<std::string_view> attachment, std::string_view text);
TranscriptEntry run_entry(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view agent,
                          std::string_view outcome, bool success, std::string_view duration, std::uint32_t run,
                          std::string_view text);

}  // namespace seed
}  // namespace velmar::hub
