// The change records' effects on one user's hub state.
#include "hub/hub/state.hpp"

#include <algorithm>
#include <utility>

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace velmar::hub {
namespace {

// Covers U+0000 to U+001F and U+007F to U+009F, so U+0085 counts as a control character and the
// no-break space U+00A0 does not.
bool is_control(char32_t code_point) { return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F); }

// Works on decoded characters because the bytes 0x80 to 0x9F also occur inside longer ones: "É" is
// C3 89, and a bytewise test would take its second byte for a control character.
void append_without_controls(std::string& out, std::string_view segment) {
    std::size_t at = 0;
    while (at < segment.size()) {
        const utf8::Decoded character = utf8::decode(segment, at);
        if (character.length == 0) {  // a malformed byte is kept as it is; it is no control character
            out.push_back(segment[at]);
            ++at;
            continue;
        }
        if (!is_control(character.code_point)) out.append(segment.substr(at, character.length));
        at += character.length;
    }
}

bool equal_items(const std::vector<SectionItem>& a, const std::vector<SectionItem>& b) { return a == b; }

// One overload per change record, each returning whether the state really moved. The records
// arrive as mutable references to apply_change's own copy, which lets the overloads move strings
// and lists out of them.
struct Applier {
    HubState& state;

    bool operator()(change::MarkRead& c) { return state.mark_read(c.channel, c.time, c.entry); }
    bool operator()(change::SetHideMuted& c) {
        return std::exchange(state.layout.hide_muted, c.value) != c.value;
    }
    bool operator()(change::AddSection& c) {
        std::string path = normalise_section_path(c.path);
        // An empty path means the top level, which is not a section of its own.
        if (path.empty()) return false;
        return state.layout.sections.insert(std::move(path)).second;
    }
    bool operator()(change::RemoveSection& c) { return state.layout.remove_section(c.path); }
    bool operator()(change::SetChannelSection& c) {
        std::string path = normalise_section_path(c.path);
        auto& filings = state.layout.channel_sections;
        if (path.empty()) return filings.erase(c.channel) > 0;
        // The path is copied, not moved, because the lines below still compare and store it when
        // the channel already has a filing.
        auto [it, inserted] = filings.try_emplace(c.channel, path);
        if (inserted) return true;
        if (it->second == path) return false;
        it->second = std::move(path);
        return true;
    }
    bool operator()(change::SetSectionOrder& c) {
        std::string path = normalise_section_path(c.path);
        auto& orders = state.layout.section_order;
        // Unlike the other section changes, an empty path is valid here: it is the key of the top
        // level's order.
        if (c.items.empty()) return orders.erase(path) > 0;
        // Item paths are normalised before the comparison, so " Desk / EU " and "Desk/EU" count as
        // the same order and report no change.
        for (SectionItem& item : c.items) {
            if (auto* section = std::get_if<SectionRef>(&item)) section->path = normalise_section_path(section->path);
        }
        auto [it, inserted] = orders.try_emplace(std::move(path));
        if (!inserted && equal_items(it->second, c.items)) return false;
        it->second = std::move(c.items);
        return true;
    }
    bool operator()(change::SetSectionCollapsed& c) {
        std::string path = normalise_section_path(c.path);
        if (path.empty()) return false;
        if (c.collapsed) return state.layout.collapsed_sections.insert(std::move(path)).second;
        return state.layout.collapsed_sections.erase(path) > 0;
    }
    bool operator()(change::SetItemExpanded& c) {
        if (c.expanded) return state.expanded_items.insert(c.entry).second;
        return state.expanded_items.erase(c.entry) > 0;
    }
    bool operator()(change::SetDraft& c) {
        // Trimming only decides whether the draft is blank. Otherwise the text is stored as typed,
        // so an added trailing space is a change.
        if (unicode::trim(c.text).empty()) return state.drafts.erase(c.channel) > 0;
        auto [it, inserted] = state.drafts.try_emplace(c.channel);
        if (!inserted && it->second == c.text) return false;
        it->second = std::move(c.text);
        return true;
    }
};

}  // namespace

bool HubState::apply_change(HubChange change) { return std::visit(Applier{*this}, change); }

bool HubState::mark_read(std::uint64_t channel, std::int64_t time, std::uint64_t entry) {
    const ReadMark marker{time, entry};
    auto [it, inserted] = read_markers.try_emplace(channel, marker);
    if (inserted) return true;
    // Time decides first, then entry id. From {100, 7}, a mark {100, 9} moves forward, while {90,
    // 50} and a repeated {100, 7} are ignored.
    if (marker <= it->second) return false;
    it->second = marker;
    return true;
}

// For example, " Desk // EU " gives "Desk/EU", and "/" or blank text gives an empty string.
std::string normalise_section_path(std::string_view text) {
    std::string out;
    std::string segment;
    std::size_t start = 0;
    // With `<=`, the text after the last slash is handled even when it is empty. The loop still
    // ends, because the final pass sets start to size + 1.
    while (start <= text.size()) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        segment.clear();
        append_without_controls(segment, unicode::trim(text.substr(start, slash - start)));
        if (!segment.empty()) {
            if (!out.empty()) out.push_back('/');
            out += segment;
        }
        start = slash + 1;
    }
    return out;
}

// With prefix "Desk/EU" and replacement "Desk", "Desk/EU/Rates" becomes "Desk/Rates" and "Desk/EU"
// itself becomes "Desk". Both paths are expected in normalised form, since the match is by exact
// bytes.
std::optional<std::string> rewrite_section_path(std::string_view path, std::string_view prefix,
                                                std::string_view replacement) {
    if (path == prefix) return std::string(replacement);
    // The slash test keeps "Desk/EU2" from matching the prefix "Desk/EU"; the size test before it
    // keeps that index in range.
    if (path.size() <= prefix.size() || !path.starts_with(prefix) || path[prefix.size()] != '/') return std::nullopt;
    const std::string_view rest = path.substr(prefix.size() + 1);
    // Moving to the top level must not leave a leading slash.
    if (replacement.empty()) return std::string(rest);
    std::string out(replacement);
    out.push_back('/');
    out += rest;
    return out;
}

// Edits section items in place and keeps their order; channel items and sections outside the
// prefix stay as they are. Two items may end up with the same path, and they are not merged here.
void rebase_items(std::vector<SectionItem>& items, std::string_view prefix, std::string_view replacement) {
    for (SectionItem& item : items) {
        auto* section = std::get_if<SectionRef>(&item);
        if (section == nullptr) continue;
        if (std::optional<std::string> moved = rewrite_section_path(section->path, prefix, replacement)) {
            section->path = std::move(*moved);
        }
    }
}

}  // namespace velmar::hub
