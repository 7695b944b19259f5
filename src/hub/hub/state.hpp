#pragma once
// One user's organisation of the hub: read positions, expanded items, drafts and the rail's
// layout. It changes only through `HubChange` records, and every change reports whether it did
// anything, so that a batch rebuilds the pane's model only when something moved.
//
//   bool changed = false;
//   for (HubChange& change : pane.take_changes()) changed |= state.apply_change(std::move(change));
//   if (changed) refresh_model();
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace velmar::hub {

// How far a channel was read: ordered by time, then entry id.
struct ReadMark {
    std::int64_t time = 0;
    std::uint64_t entry = 0;

    friend auto operator<=>(const ReadMark&, const ReadMark&) = default;
};

// One item of a section's order: a channel, or a sub-section named by its full normalised path.
struct SectionRef {
    std::string path;
    friend bool operator==(const SectionRef&, const SectionRef&) = default;
};
using SectionItem = std::variant<std::uint64_t, SectionRef>;

struct HubLayout {
    std::unordered_map<std::uint64_t, std::string> channel_sections;  // absent: the kind's default section
    std::unordered_map<std::string, std::vector<SectionItem>> section_order;  // "" is the top level
    std::unordered_set<std::uint64_t> muted_channels;
    std::set<std::string> sections;  // created by the user; they exist even when empty
    std::set<std::string> collapsed_sections;
    bool hide_muted = false;

    // Dissolves the section into its parent: its channels, sub-sections, order lists and
    // collapsed flags move up one level. True when anything changed.
    bool remove_section(std::string_view path);
};

namespace change {
struct MarkRead {
    std::uint64_t channel = 0;
    std::int64_t time = 0;
    std::uint64_t entry = 0;
};
struct SetHideMuted {
    bool value = false;
};
struct AddSection {
    std::string path;
};
struct RemoveSection {
    std::string path;
};
struct SetChannelSection {
    std::string path;  // empty after normalising: back to the kind's default section
    std::uint64_t channel = 0;
};
struct SetSectionOrder {
    std::string path;
    std::vector<SectionItem> items;  // empty: drop the custom order
};
struct SetSectionCollapsed {
    std::string path;
    bool collapsed = false;
};
struct SetItemExpanded {
    std::uint64_t entry = 0;
    bool expanded = false;
};
struct SetDraft {
    std::string text;  // blank: drop the draft
    std::uint64_t channel = 0;
};
}  // namespace change

using HubChange = std::variant<change::MarkRead, change::SetHideMuted, change::AddSection, change::RemoveSection,
                               change::SetChannelSection, change::SetSectionOrder,
                               change::SetSectionCollapsed, change::SetItemExpanded, change::SetDraft>;

struct HubState {
    std::unordered_map<std::uint64_t, ReadMark> read_markers;
    std::unordered_set<std::uint64_t> expanded_items;
    std::unordered_map<std::uint64_t, std::string> drafts;
    HubLayout layout;

    bool apply_change(HubChange change);
    // Moves the marker only forward.
    bool mark_read(std::uint64_t channel, std::int64_t time, std::uint64_t entry);

    // Tidying a section's child list after a section moved: drops every section entry naming
    // `path` (channel entries stay; true when any went), and keeps the first of equal entries in
    // order (setting `changed` when it dropped any).
    static bool remove_path(std::vector<SectionItem>& items, std::string_view path);
    static void dedup_paths(std::vector<SectionItem>& items, bool& changed);
};

// Segments trimmed of white space, control characters dropped, empty segments skipped, joined
// by "/". Possibly empty: the top level.
std::string normalise_section_path(std::string_view text);
// `path` moved from under `prefix` to under `replacement`; none when it does not lie there.
std::optional<std::string> rewrite_section_path(std::string_view path, std::string_view prefix,
                                                std::string_view replacement);
void rebase_items(std::vector<SectionItem>& items, std::string_view prefix, std::string_view replacement);

}  // namespace velmar::hub
