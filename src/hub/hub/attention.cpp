// Unread numbers and what makes a channel need the user. The model build groups the transcript
// once and asks these once a visible channel; the overloads over the whole transcript group it
// each call.
#include <algorithm>
#include <limits>
#include <unordered_set>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/state.hpp"
#include "hub/hub/text_class.hpp"
#include "hub/hub/transcript.hpp"

namespace velmar::hub {
namespace {

// A channel without a marker gets the smallest possible time, so entries with a later time all
// count as unread there.
ReadMark marker_of(const ReadMarks& marks, std::uint64_t channel) {
    const auto it = marks.find(channel);
    return it != marks.end() ? it->second : ReadMark{std::numeric_limits<std::int64_t>::min(), 0};
}

// The comparison is strict, so an entry whose time and id equal the marker's counts as read.
bool after(const TranscriptEntry& entry, const ReadMark& marker) { return ReadMark{entry.time, entry.id} > marker; }

bool earlier(const TranscriptEntry& a, const TranscriptEntry* b) {
    // A null `b` means nothing has been picked yet, so the first candidate wins. Equal times fall
    // back to the id: time 10, id 7 comes before time 10, id 9.
    return b == nullptr || a.time < b->time || (a.time == b->time && a.id < b->id);
}

utf8::Decoded char_at(std::string_view text, std::size_t at) {
    utf8::Decoded decoded = utf8::decode(text, at);
    if (decoded.length == 0 && at < text.size()) decoded.length = 1;  // a stray byte is a character of its own
    return decoded;
}

// Whether the character at `at` ends a name: the end of the text, a character that cannot
// continue one, or a joiner ("-", ".", "@", "_") that no letter or digit follows.
bool ends_name(std::string_view text, std::size_t at) {
    if (at >= text.size()) return true;
    const utf8::Decoded next = char_at(text, at);
    if (!is_name_char(next.code_point, true)) return true;
    // A letter or digit directly after the name means a longer name, so "ann" does not end in
    // "@anna". For a joiner, the one character beyond it decides: "@ann." and "@ann. Thanks" end
    // the name, while "@ann.lee" does not.
    if (is_letter_or_number(next.code_point)) return false;
    const std::size_t beyond = at + next.length;
    return beyond >= text.size() || !is_letter_or_number(char_at(text, beyond).code_point);
}

}  // namespace

TranscriptIndex TranscriptIndex::of(const Transcript& transcript) {
    TranscriptIndex index;
    // The index stores pointers into the transcript, not copies, so the transcript must outlive it
    // and keep its entries in place while the index is in use.
    for (const auto& [id, entry] : transcript) index.by_channel[entry.channel].push_back(&entry);
    // This has to follow the grouping, because `answered_ids` reads the replies out of
    // `by_channel`.
    index.answered = HubModel::answered_ids(index);
    return index;
}

EntryIds HubModel::answered_ids(const TranscriptIndex& index) {
    EntryIds answered;
    for (const auto& [channel, entries] : index.by_channel) {
        for (const TranscriptEntry* entry : entries) {
            // The ids go into one set for all channels, so a reply answers its target whichever
            // channel the reply itself is in.
            if (entry->reply_to) answered.insert(*entry->reply_to);
        }
    }
    return answered;
}

const std::vector<const TranscriptEntry*>& TranscriptIndex::entries(std::uint64_t channel) const {
    // The shared empty vector lets an unknown channel return a valid reference without adding a
    // key to the map.
    static const std::vector<const TranscriptEntry*> kNone;
    const auto it = by_channel.find(channel);
    return it != by_channel.end() ? it->second : kNone;
}

std::uint64_t unread_count(const TranscriptIndex& index, std::uint64_t channel, const HubState& state,
                           const KindTable& kinds) {
    // Muting silences only this count; `first_attention` and `earliest_mention` do not look at the
    // muted channels.
    if (state.layout.muted_channels.contains(channel)) return 0;
    const ReadMark marker = marker_of(state.read_markers, channel);
    std::uint64_t count = 0;
    for (const TranscriptEntry* entry : index.entries(channel)) {
        if (!after(*entry, marker)) continue;
        const KindRule* rule = find_rule(kinds, entry->kind);
        // A kind without a rule counts as unread, whereas `first_attention` skips such a kind.
        count += rule == nullptr || rule->counts_unread ? 1 : 0;
    }
    return count;
}

std::optional<NeedsYouItem> HubModel::first_attention(std::uint64_t channel, const TranscriptIndex& index,
        const EntryIds& answered, const KindTable& kinds, const ReadMarks& marks) {
    const ReadMark marker = marker_of(marks, channel);
    const TranscriptEntry* first = nullptr;
    const KindRule* first_rule = nullptr;
    for (const TranscriptEntry* entry : index.entries(channel)) {
        if (answered.contains(entry->id)) continue;
        const KindRule* rule = find_rule(kinds, entry->kind);
        if (rule == nullptr || rule->attention == AttentionMode::kNone) continue;
        // Reading clears only the `kWhenUnread` entries. One with another attention mode stays a
        // candidate behind the marker until some entry replies to it.
        if (rule->attention == AttentionMode::kWhenUnread && !after(*entry, marker)) continue;
        // The whole list is scanned for the minimum, so the result does not depend on the order of
        // the entries. The rule is kept along with the entry because its label names the item.
        if (earlier(*entry, first)) {
            first = entry;
            first_rule = rule;
        }
    }
    if (first == nullptr) return std::nullopt;
    return NeedsYouItem{first_rule->label, channel, first->time};
}

std::optional<NeedsYouItem> HubModel::earliest_mention(std::uint64_t channel, const TranscriptIndex& index,
        const EntryIds& answered, const KindTable& kinds, const ReadMarks& marks, const HubMember& me,
        const std::vector<HubMember>& directory) {
    const ReadMark marker = marker_of(marks, channel);
    const TranscriptEntry* first = nullptr;
    for (const TranscriptEntry* entry : index.entries(channel)) {
        if (answered.contains(entry->id) || !after(*entry, marker)) continue;
        const KindRule* rule = find_rule(kinds, entry->kind);
        // A kind without a rule is still searched for mentions; only a rule that hides its kind
        // excludes the entry.
        if (rule != nullptr && !rule->shown) continue;
        // The cheap order test runs first, so text is lowercased and searched only when the entry
        // could replace the current pick.
        if (earlier(*entry, first) && mentions_viewer(entry->text, me, directory)) first = entry;
    }
    if (first == nullptr) return std::nullopt;
    return NeedsYouItem{"mention", channel, first->time};
}

std::optional<NeedsYouItem> HubModel::attention_for(const TranscriptIndex& index, std::uint64_t channel,
        const HubState& state, const KindTable& kinds) {
    return first_attention(channel, index, index.answered, kinds, state.read_markers);
}

std::optional<NeedsYouItem> HubModel::mention_for(const TranscriptIndex& index, std::uint64_t channel,
        const HubState& state, const KindTable& kinds, const HubMember& me, const std::vector<HubMember>& directory) {
    return earliest_mention(channel, index, index.answered, kinds, state.read_markers, me, directory);
}

std::uint64_t unread_count(const Transcript& transcript, std::uint64_t channel, const HubState& state,
                           const KindTable& kinds) {
    // The temporary index lives until the end of this full expression, and the count comes back by
    // value, so nothing refers to the index afterwards.
    return unread_count(TranscriptIndex::of(transcript), channel, state, kinds);
}

std::optional<NeedsYouItem> HubModel::attention_for(const Transcript& transcript, std::uint64_t channel,
        const HubState& state, const KindTable& kinds) {
    return attention_for(TranscriptIndex::of(transcript), channel, state, kinds);
}

std::optional<NeedsYouItem> HubModel::mention_for(const Transcript& transcript, std::uint64_t channel,
        const HubState& state, const KindTable& kinds, const HubMember& me, const std::vector<HubMember>& directory) {
    return mention_for(TranscriptIndex::of(transcript), channel, state, kinds, me, directory);
}

bool HubModel::mentions_viewer(std::string_view text, const HubMember& me, const std::vector<HubMember>& directory) {
    std::vector<std::string> names;
    const auto listed = std::find_if(directory.begin(), directory.end(), [&](const HubMember& m) { return m.key == me.key; });
    // The directory's record for the same key takes precedence over `me`, so the handle searched
    // for is the listed one; `me` serves when the directory lacks the viewer.
    names.push_back(unicode::to_lower((listed != directory.end() ? *listed : me).mention_handle()));
    if (me.key.kind == principals::PrincipalKind::kUser) names.push_back(unicode::to_lower(me.key.id));
    // Names and text are both lowercased, which makes the match ignore case. Lowercasing can
    // change byte lengths, so every offset below refers to `lowered` and not to `text`.
    const std::string lowered = unicode::to_lower(text);
    const std::string_view view = lowered;

    for (std::size_t at = view.find('@'); at != std::string_view::npos; at = view.find('@', at + 1)) {
        if (at > 0) {
            const std::size_t before = utf8::previous_start(view, at);
            // An "@" that directly follows a name character belongs to a longer word, as in
            // "bob@ann", and is no mention. Stepping back to the start of the previous character
            // keeps the test right for multi-byte letters.
            if (is_name_char(char_at(view, before).code_point, true)) continue;
        }
        for (const std::string& name : names) {
            const std::size_t end = at + 1 + name.size();
            // An empty name would match after every "@", so it is skipped.
            if (name.empty() || view.substr(at + 1, name.size()) != name) continue;
            // In "hi @Ann." the "@" is at 3 and the name has 3 bytes, so `end` is 7, the final
            // dot, and the name ends there. A failed test moves on to the next name: with handle
            // "ann" and id "ann.lee", "@ann.lee" fails on the first and matches on the second.
            if (ends_name(view, end)) return true;
        }
    }
    return false;
}

}  // namespace velmar::hub
