/*
 * Keeps a bounded list of events for each session, in order of first arrival, and picks which of
 * them to show. Callers take a copy with events_of and pass it to visible_event_indices, whose
 * results are positions in that same copy.
 */
#include "agents/agent/event_log.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace velmar::agent {

bool AgentEventLog::insert(const std::string& session_id, AgentEvent event) {
    std::vector<AgentEvent>& events = sessions_[session_id];
    for (AgentEvent& held : events) {
        // A repeated id replaces the event where it stands and returns false, so the list neither
        // grows nor reorders.
        if (held.event_id == event.event_id) {
            held = std::move(event);
            return false;
        }
    }
    events.push_back(std::move(event));
    if (events.size() > kEventsPerSession)
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(events.size() - kEventsPerSession));
    return true;
}

std::vector<AgentEvent> AgentEventLog::events_of(const std::string& session_id) const {
    const auto found = sessions_.find(session_id);
    return found == sessions_.end() ? std::vector<AgentEvent>{} : found->second;
}

// Only the event's side is lowered here, so the filter must arrive in lower case.
bool event_matches(std::string_view filter, const AgentEvent& event) {
    if (filter.empty()) return true;
    return unicode::to_lower(event.kind).find(filter) != std::string::npos ||
           unicode::to_lower(event.text).find(filter) != std::string::npos;
}

std::vector<std::size_t> visible_event_indices(const std::vector<AgentEvent>& events, const EventFilter& options) {
    // Typing "  Error " searches for "error"; blanks alone become empty and match everything.
    const std::string filter = unicode::to_lower(unicode::trim(options.text));
    std::vector<std::size_t> visible;
    for (std::size_t index = 0; index < events.size(); ++index)
        if ((options.system_events || !events[index].system) && event_matches(filter, events[index]))
            visible.push_back(index);
    return visible;
}

}  // namespace velmar::agent
