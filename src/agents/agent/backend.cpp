/*
 * Sorts session rows in place by display name, and compares session ids only where two names are
 * equal.
 */
#include "agents/agent/backend.hpp"

#include <algorithm>

namespace velmar::agent {

void sort_session_rows(std::vector<AgentSession>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const AgentSession& a, const AgentSession& b) {
        if (a.display_name != b.display_name) return a.display_name < b.display_name;
        return a.session_id < b.session_id;
    });
}

}  // namespace velmar::agent
