/*
 * Splits session display names at "/" and orders the results. agent_list_entries calls
 * agent_list_entry for each row, sorts on lower-cased copies of the folder and leaf, then drops
 * those keys and returns the entries in their original spelling.
 */
#include "agents/agent/list_entries.hpp"

#include <algorithm>
#include <tuple>

#include "base/unicode.hpp"

namespace velmar::agent {

// The last piece is the leaf: "ops/mail/Receipts" gives folder {"ops", "mail"} and leaf
// "Receipts", while "Sandbox" gives folder {"Others"}. A trailing slash leaves an empty leaf.
AgentListEntry agent_list_entry(const AgentSession& row) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = row.display_name.find('/', start);
        pieces.push_back(row.display_name.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    AgentListEntry entry;
    entry.session_id = row.session_id;
    entry.leaf = std::move(pieces.back());
    pieces.pop_back();
    entry.folder = pieces.empty() ? std::vector<std::string>{std::string(kOthersFolder)} : std::move(pieces);
    entry.paused = row.paused;
    entry.run_state = row.paused ? kRunStatePaused : kRunStateRunning;
    return entry;
}

std::vector<AgentListEntry> agent_list_entries(const std::vector<AgentSession>& rows) {
    struct Keyed {
        bool others;
        std::vector<std::string> folder;
        std::string leaf;
        AgentListEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const AgentSession& row : rows) {
        AgentListEntry entry = agent_list_entry(row);
        std::vector<std::string> folder;
        for (const std::string& segment : entry.folder) folder.push_back(unicode::to_lower(segment));
        // A session named "Others/x" gets the same folder and sorts with the names that have no
        // slash.
        const bool others = entry.folder.size() == 1 && entry.folder[0] == kOthersFolder;
        // Braced initialisers run left to right, so entry.leaf is read before entry is moved from;
        // entry has to stay last.
        keyed.push_back({others, std::move(folder), unicode::to_lower(entry.leaf), std::move(entry)});
    }
    // false orders before true, which puts "Others" at the end. The session id settles equal
    // names, compared as text: "session:10" comes before "session:9".
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.others, a.folder, a.leaf, a.entry.session_id) <
               std::tie(b.others, b.folder, b.leaf, b.entry.session_id);
    });
    std::vector<AgentListEntry> entries;
    entries.reserve(keyed.size());
    for (Keyed& item : keyed) entries.push_back(std::move(item.entry));
    return entries;
}

}  // namespace velmar::agent
