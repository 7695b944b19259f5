#pragma once
// The events of watched sessions, kept per session, newest 200, one per event id; and the filter
// of the pane's Events section. Frame thread.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "agents/agent/backend.hpp"

namespace velmar::agent {

inline constexpr std::size_t kEventsPerSession = 200;

class AgentEventLog {
public:
    // True when added; false when it replaced the event with the same id in place.
    bool insert(const std::string& session_id, AgentEvent event);
    std::vector<AgentEvent> events_of(const std::string& session_id) const;

private:
    std::unordered_map<std::string, std::vector<AgentEvent>> sessions_;
};

struct EventFilter {
    std::string text;
    bool system_events = false;  // the "System Events" switch
};

// Indices, ascending, of the events the filter and the switch let through.
std::vector<std::size_t> visible_event_indices(const std::vector<AgentEvent>& events, const EventFilter& options);
// `filter` is already trimmed and lower-cased; empty matches everything.
bool event_matches(std::string_view filter, const AgentEvent& event);

}  // namespace velmar::agent
