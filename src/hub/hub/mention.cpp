/*
 * Text before the cursor goes through Mention::detect, and the query it finds filters the members
 * into the popup's rows. MentionPopup::update runs on each text change and decides whether the
 * list is open; pick either returns a handle or closes the list. A dismissed query is remembered
 * between the two, so the same text does not reopen it.
 */
#include "hub/hub/mention.hpp"

#include <algorithm>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "hub/hub/text_class.hpp"

namespace velmar::hub {
namespace {

bool starts_lowered(std::string_view text, std::string_view query) {
    return unicode::to_lower(text).starts_with(query);
}

// Matches at the start of any word: "lo" finds "Ada Lovelace" through its second word. The query
// must be lower-cased already, as only the name is lowered here.
bool some_word_starts(std::string_view name, std::string_view query) {
    const std::string lowered = unicode::to_lower(name);
    const std::string_view view = lowered;
    std::size_t at = 0;
    while (at < view.size()) {
        while (at < view.size() && unicode::white_space_length(view, at) > 0) at += unicode::white_space_length(view, at);
        const std::size_t start = at;
        while (at < view.size() && unicode::white_space_length(view, at) == 0) ++at;
        if (at > start && view.substr(start, at - start).starts_with(query)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> Mention::detect(std::string_view text) {
    // Only the last "@" is considered. "hi @an" gives "an", "a@b" gives none because no white
    // space precedes the sign, and a lone "@" gives an empty query, which matches every member.
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    if (at > 0) {
        const utf8::Decoded before = utf8::decode(text, utf8::previous_start(text, at));
        if (before.length == 0 || !unicode::is_white_space(before.code_point)) return std::nullopt;
    }
    const std::string_view query = text.substr(at + 1);
    for (std::size_t pos = 0; pos < query.size();) {
        const utf8::Decoded character = utf8::decode(query, pos);
        if (character.length == 0 || !is_name_char(character.code_point, false)) return std::nullopt;
        pos += character.length;
    }
    return std::string(query);
}

bool member_matches(std::string_view query, const MemberRow& member) {
    return query.empty() || starts_lowered(member.handle, query) || some_word_starts(member.name, query) ||
           starts_lowered(member.key.id, query);
}

void MentionPopup::update(std::string_view text, const std::vector<MemberRow>& members) {
    std::optional<std::string> typed = Mention::detect(text);
    if (!typed) {
        dismissed_.reset();
        query_.reset();
        rows_.clear();
        return;
    }
    // `typed` holds a value here, so an unset dismissed_ cannot match; any different query clears
    // the dismissal below.
    if (dismissed_ == typed) {
        query_.reset();
        rows_.clear();
        return;
    }
    dismissed_.reset();
    const std::string lowered = unicode::to_lower(*typed);
    std::vector<MemberRow> candidates;
    for (const MemberRow& member : members) {
        // Keeps the first matches in the order of `members`, without ranking them.
        if (candidates.size() == kMaxRows) break;
        if (member_matches(lowered, member)) candidates.push_back(member);
    }
    if (candidates.empty()) {
        query_.reset();
        rows_.clear();
        return;
    }
    // Equal rows are kept, so typing another letter that leaves the same members does not bump the
    // generation.
    if (candidates != rows_) {
        rows_ = std::move(candidates);
        ++generation_;
    }
    // A new query moves the selection back to the top; an unchanged one keeps it, and the clamp
    // below fits it to a shorter list. The list is not empty here, so size() - 1 cannot wrap.
    if (query_ != typed) selected_ = 0;
    query_ = std::move(typed);
    selected_ = std::min(selected_, rows_.size() - 1);
}

std::optional<std::string> MentionPopup::pick(std::optional<std::size_t> row) {
    if (!row) {
        dismissed_ = std::move(query_);
        // A moved-from optional still counts as set, so the reset is needed to mark the list
        // closed.
        query_.reset();
        rows_.clear();
        return std::nullopt;
    }
    if (rows_.empty()) return std::nullopt;
    select(*row);
    return rows_[selected_].handle;
}

}  // namespace velmar::hub
