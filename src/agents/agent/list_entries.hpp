#pragma once
// The agent list's entries: a session's display name split into folder segments and a leaf name,
// sorted for display (folders, then names, ignoring case; the "Others" folder last).
#include <cstdint>
#include <string>
#include <vector>

#include "agents/agent/backend.hpp"

namespace velmar::agent {

inline constexpr std::string_view kOthersFolder = "Others";  // holds every name without "/"
inline constexpr std::uint8_t kRunStateRunning = 1;
inline constexpr std::uint8_t kRunStatePaused = 3;

struct AgentListEntry {
    std::string session_id;
    std::vector<std::string> folder;  // outermost first
    std::string leaf;
    bool paused = false;
    std::uint8_t run_state = kRunStateRunning;

    friend bool operator==(const AgentListEntry&, const AgentListEntry&) = default;
};

AgentListEntry agent_list_entry(const AgentSession& row);
std::vector<AgentListEntry> agent_list_entries(const std::vector<AgentSession>& rows);

}  // namespace velmar::agent
