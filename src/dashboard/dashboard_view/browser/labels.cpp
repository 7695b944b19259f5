/*
 * Builds the short texts for a dashboard's owner, status and pinned version, with no state kept
 * between calls. status_line joins origin_line and origin_badge, while status_label_text puts the
 * caption first and shows three of the states as a leading mark. Both paths ask hides_owner, so
 * they drop the owner for the same states.
 */
#include "dashboard/dashboard_view/browser/labels.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr std::string_view kDot = " \u00b7 ";

// The first white-space-separated word, or nothing when the text holds none.
std::optional<std::string_view> first_word(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t space = unicode::white_space_length(text, start);
        // A length of zero means the text at start is not white space, so the word begins here.
        if (space == 0) break;
        start += space;
    }
    if (start == text.size()) return std::nullopt;
    std::size_t end = start;
    while (end < text.size() && unicode::white_space_length(text, end) == 0) ++end;
    // For " Ada Lovelace" start is 1 and end is 4, giving "Ada". The view points into the caller's
    // text, which is why owner_label copies it.
    return text.substr(start, end - start);
}

bool hides_owner(StatusKind kind) { return kind == StatusKind::kNotSaved || kind == StatusKind::kUnavailable; }

}  // namespace

std::string owner_label(const PanelStatus& state) {
    if (!state.owner) return "Yours";
    if (auto word = first_word(state.owner->name)) return std::string(*word);
    if (auto word = first_word(state.owner->id)) return std::string(*word);
    // A name without a word gives way to the id, which comes as given when it holds none either.
    return state.owner->id;
}

std::optional<StatusLabel> origin_badge(const PanelStatus& state) {
    switch (state.status) {
        case StatusKind::kUnsaved: return StatusLabel{"unsaved", 1};
        case StatusKind::kFollowing: return StatusLabel{"following", 0};
        case StatusKind::kUpdated: return StatusLabel{"updated", 2};
        case StatusKind::kChangedNotSaved: return StatusLabel{"changed \u2014 not saved", 3};
        case StatusKind::kNotSaved: return StatusLabel{"Not saved", 0};
        case StatusKind::kUnavailable: return StatusLabel{"Unavailable", 0};
        case StatusKind::kNone: break;
    }
    return std::nullopt;
}

std::string origin_line(const PanelStatus& state) {
    if (hides_owner(state.status)) return {};
    std::string out = owner_label(state);
    // The owner "Ada Lovelace" pinned to 3 gives "Ada · v3"; status_line then adds the badge, as
    // in "Ada · v3 · updated".
    if (state.pinned) out += fmt::format("{}v{}", kDot, *state.pinned);
    return out;
}

std::string status_line(const PanelStatus& state) {
    std::string line = origin_line(state);
    const std::optional<StatusLabel> status = origin_badge(state);
    if (!status) return line;
    // The line is empty when the owner is hidden, so the badge stands alone without a leading dot.
    if (line.empty()) return std::string(status->text);
    return fmt::format("{}{}{}", line, kDot, status->text);
}

std::string status_label_text(const std::optional<PanelStatus>& status, std::string_view name) {
    if (!status || hides_owner(status->status)) return std::string(name);
    const PanelStatus& state = *status;
    std::string_view mark;
    switch (state.status) {
        case StatusKind::kUnsaved: mark = "\u25cf "; break;
        case StatusKind::kUpdated: mark = "\u21bb "; break;
        case StatusKind::kChangedNotSaved: mark = "! "; break;
        // Following and no status get no mark, so the caption comes first.
        default: break;
    }
    std::string out = fmt::format("{}{}{}{}", mark, name, kDot, owner_label(state));
    // The pin follows the owner after a space, not a dot: "Sales" of one's own at 3 ends as "Sales
    // · Yours v3".
    if (state.pinned) out += fmt::format(" v{}", *state.pinned);
    return out;
}

}  // namespace velmar::dashboard_view
