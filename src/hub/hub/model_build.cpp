// One pure pass from the hub's raw state to the model the pane folds in.
#include <algorithm>

#include "base/unicode.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/state.hpp"
#include "hub/hub/transcript.hpp"

namespace velmar::hub {
namespace {

using principals::PrincipalKind;

// Returns a pointer into the directory itself, so it is valid only while the directory is
// unchanged. The scan is linear and the first match wins if a key occurs twice.
const HubMember* find_member(const std::vector<HubMember>& directory, const PrincipalId& key) {
    for (const HubMember& member : directory) {
        if (member.key == key) return &member;
    }
    return nullptr;
}

// Builds a row even for a principal the directory does not know, so a channel's member list never
// loses a participant. Such a row shows the raw id as its name.
MemberRow member_row(const PrincipalId& key, const std::vector<HubMember>& directory) {
    MemberRow row;
    row.key = key;
    row.agent = key.kind == PrincipalKind::kAgent;
    if (const HubMember* member = find_member(directory, key)) {
        // Only users get a photo key. An agent's row stays without one even if its directory entry
        // has a photo.
        if (member->has_photo && key.kind == PrincipalKind::kUser) row.photo = principals::AvatarKey::hash(key);
        row.name = member->name;
        row.handle = member->mention_handle();
        row.online = member->online;
    } else {
        row.name = key.id;
        // A throwaway member with no handle reuses the fallback rules of mention_handle: a user id
        // desk@host yields desk, an agent yields its id.
        row.handle = HubMember{key, key.id, std::nullopt, false, false}.mention_handle();
    }
    return row;
}

// Equal times fall back to the channel id, so the order of the list does not depend on the order
// of the channels.
bool earlier_attention(const NeedsYouItem& a, const NeedsYouItem& b) {
    return a.time != b.time ? a.time < b.time : a.channel < b.channel;
}

}  // namespace

// Picks whose avatar and presence stand for the channel; kinds other than direct and agent have no
// counterpart.
std::optional<PrincipalId> HubModel::counterpart(const HubChannelEntry& channel, const PrincipalId& me) {
    if (channel.kind == ChannelKind::kDirect) {
        for (const PrincipalId& member : channel.members) {
            if (member != me) return member;
        }
        // A direct channel that lists nobody but the user has no counterpart.
        return std::nullopt;
    }
    if (channel.kind == ChannelKind::kAgent) {
        for (const PrincipalId& member : channel.members) {
            if (member.kind == PrincipalKind::kAgent) return member;
        }
        // With no agent among the members, the first one stands in, even if that is the user.
        if (!channel.members.empty()) return channel.members.front();
    }
    return std::nullopt;
}

// Derives one rail row from the entry, the directory, the layout and the transcript index. The
// attention flag set here does not yet cover mentions; build adds those once the rows are in tree
// order.
HubChannel HubModel::channel_row(const HubChannelEntry& channel, const HubModelInputs& in,
                                 const TranscriptIndex& index) {
    HubChannel row;
    row.avatar_key = counterpart(channel, in.me.key);
    if (row.avatar_key) {
        const HubMember* peer = find_member(in.directory, *row.avatar_key);
        // A counterpart missing from the directory counts as offline but still keeps its avatar
        // key.
        row.presence = peer != nullptr && peer->online;
        if (peer != nullptr && peer->has_photo && row.avatar_key->kind == PrincipalKind::kUser) {
            row.avatar = principals::AvatarKey::hash(*row.avatar_key);
        }
    }
    row.name = channel.name;
    // A section the user filed the channel under wins over the default of its kind.
    const auto filed = in.state.layout.channel_sections.find(channel.id);
    row.section = filed != in.state.layout.channel_sections.end() ? filed->second
                                                                   : std::string(default_section(channel.kind));
    row.id = channel.id;
    row.unread = unread_count(index, channel.id, in.state, in.kinds);
    row.agents = static_cast<std::uint32_t>(std::count_if(channel.members.begin(), channel.members.end(),
                                                          [](const PrincipalId& m) { return m.kind == PrincipalKind::kAgent; }));
    row.attention = attention_for(index, channel.id, in.state, in.kinds).has_value();
    row.muted = in.state.layout.muted_channels.contains(channel.id);
    row.menu_flag = channel.deletable;
    row.kind = channel.kind;
    return row;
}

// Falls back in steps: an explicit handle that is not blank, then the part of a user's id before
// the @ sign or an agent's name, then the whole id. A user's display name is never used.
std::string HubMember::mention_handle() const {
    if (handle && !unicode::trim(*handle).empty()) return *handle;
    if (key.kind == PrincipalKind::kUser) {
        // With no @ sign, find gives npos and substr keeps the whole id. An id that starts with @
        // leaves an empty part and falls through to the full id.
        const std::string_view local = std::string_view(key.id).substr(0, key.id.find('@'));
        if (!local.empty()) return std::string(local);
    } else if (!unicode::trim(name).empty()) {
        return name;
    }
    return key.id;
}

// Ranks by the first path segment alone, so Agents/Night ranks with Agents, while Ops/Desk falls
// under kOther. The match is exact, including case.
RailSection section_rank(std::string_view path) {
    const std::string_view first = path.substr(0, path.find('/'));
    if (first == "Channels") return RailSection::kChannels;
    if (first == "Direct") return RailSection::kDirect;
    if (first == "Mailboxes") return RailSection::kMailboxes;
    if (first == "Agents") return RailSection::kAgents;
    return RailSection::kOther;
}

// These names must stay equal to those section_rank tests, or channels that were never filed would
// rank as kOther.
std::string_view default_section(ChannelKind kind) {
    switch (kind) {
        case ChannelKind::kChannel: return "Channels";
        case ChannelKind::kMailbox: return "Mailboxes";
        case ChannelKind::kDirect: return "Direct";
        case ChannelKind::kAgent: return "Agents";
    }
    // Reached only by a value outside the enumerators.
    return "Channels";
}

std::string channel_title(ChannelKind kind, std::string_view name) {
    switch (kind) {
        case ChannelKind::kChannel: return "#  " + std::string(name);
        case ChannelKind::kMailbox: return "@  " + std::string(name);
        default: return std::string(name);
    }
}

// A missing access list means everyone may see the channel; an empty list means nobody may.
bool HubModel::is_visible(const HubChannelEntry& channel, const PrincipalId& me) {
    return !channel.access || std::find(channel.access->begin(), channel.access->end(), me) != channel.access->end();
}

// Returns null for a kind without a rule, and callers must decide what that means. The pointer
// refers into the table.
const KindRule* find_rule(const KindTable& kinds, std::string_view kind) {
    const auto it = kinds.find(kind);
    return it != kinds.end() ? &it->second : nullptr;
}

std::vector<const TranscriptEntry*> HubModel::transcript_view(const Transcript& transcript, std::uint64_t channel,
                                                              const KindTable& kinds) {
    return transcript_view(TranscriptIndex::of(transcript), channel, kinds);
}

std::vector<const TranscriptEntry*> HubModel::transcript_view(const TranscriptIndex& index, std::uint64_t channel,
                                                              const KindTable& kinds) {
    std::vector<const TranscriptEntry*> entries;
    for (const TranscriptEntry* entry : index.entries(channel)) {
        const KindRule* rule = find_rule(kinds, entry->kind);
        // A kind without a rule is shown; only a rule that says so hides an entry.
        if (rule == nullptr || rule->shown) entries.push_back(entry);
    }
    // Ids ascend already, so a stable sort by time gives (time, id).
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TranscriptEntry* a, const TranscriptEntry* b) { return a->time < b->time; });
    return entries;
}

// Gives one row per participant in the order given, without removing duplicates.
std::vector<MemberRow> HubModel::member_rows(const std::vector<PrincipalId>& participants,
                                             const std::vector<HubMember>& directory) {
    std::vector<MemberRow> rows;
    rows.reserve(participants.size());
    for (const PrincipalId& key : participants) rows.push_back(member_row(key, directory));
    return rows;
}

// Orders by section rank only. The stable sort keeps the incoming order within a rank, which
// matters because build_rail_tree lists sections in the order they first appear.
void HubModel::order_rows(std::vector<HubChannel>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const HubChannel& a, const HubChannel& b) {
        return section_rank(a.section) < section_rank(b.section);
    });
}

// Yields at most one item for each visible channel, in channel order; build does the sorting by
// time.
std::vector<NeedsYouItem> HubModel::attention_items(const HubModelInputs& in, const TranscriptIndex& index) {
    std::vector<NeedsYouItem> items;
    for (const HubChannelEntry& channel : in.channels) {
        if (!is_visible(channel, in.me.key)) continue;
        if (auto found = attention_for(index, channel.id, in.state, in.kinds)) items.push_back(*found);
    }
    return items;
}

// Runs the same walk as attention_items but looks for mentions, which takes the user and the
// directory as well.
std::vector<NeedsYouItem> HubModel::mention_items(const HubModelInputs& in, const TranscriptIndex& index) {
    std::vector<NeedsYouItem> items;
    for (const HubChannelEntry& channel : in.channels) {
        if (!is_visible(channel, in.me.key)) continue;
        if (auto found = mention_for(index, channel.id, in.state, in.kinds, in.me, in.directory)) {
            items.push_back(*found);
        }
    }
    return items;
}

// Filters the channels first, then builds rows and tree, merges attention with mentions, and last
// fills in the selected channel. Everything shares one transcript index, so the transcript is
// indexed once per build.
HubModel HubModel::build(const HubModelInputs& in) {
    HubModel model;
    std::vector<const HubChannelEntry*> visible;
    for (const HubChannelEntry& channel : in.channels) {
        if (is_visible(channel, in.me.key)) visible.push_back(&channel);
    }
    const HubChannelEntry* selected = nullptr;
    if (in.selection) {
        // The requested id is kept even when no visible channel has it. In that case has_selection
        // is false and the entries, members, activity and draft are not filled in.
        model.selected = *in.selection;
        for (const HubChannelEntry* channel : visible) {
            if (channel->id == *in.selection) {
                selected = channel;
                break;
            }
        }
    }
    model.has_selection = selected != nullptr;

    const TranscriptIndex index = TranscriptIndex::of(in.transcript);
    std::vector<HubChannel> rows;
    rows.reserve(visible.size());
    for (const HubChannelEntry* channel : visible) rows.push_back(channel_row(*channel, in, index));
    // Must come before the tree is built, since the order of the rows decides the order of the top
    // sections.
    order_rows(rows);
    RailTree tree = build_rail_tree(std::move(rows), in.state.layout);
    model.rows = std::move(tree.rows);
    model.sections = std::move(tree.sections);

    const std::vector<NeedsYouItem> mentions = mention_items(in, index);
    for (HubChannel& row : model.rows) {
        // A mention raises the flag on a row whose channel has no attention item of its own.
        if (std::any_of(mentions.begin(), mentions.end(), [&](const NeedsYouItem& m) { return m.channel == row.id; })) {
            row.attention = true;
        }
    }
    std::vector<NeedsYouItem> attention = attention_items(in, index);
    std::stable_sort(attention.begin(), attention.end(), earlier_attention);
    // Keeps one item per channel, the earlier of the two. With attention at time 50, a mention at
    // 30 replaces it, while one at 60 or at exactly 50 is dropped.
    for (const NeedsYouItem& mention : mentions) {
        auto same = std::find_if(attention.begin(), attention.end(),
                                 [&](const NeedsYouItem& a) { return a.channel == mention.channel; });
        if (same == attention.end()) {
            attention.push_back(mention);
        } else if (mention.time < same->time) {
            *same = mention;
        }
    }
    // Appended and replaced items can break the time order, so the list is sorted after the merge.
    std::stable_sort(attention.begin(), attention.end(), earlier_attention);
    model.attention = std::move(attention);

    if (selected != nullptr) {
        model.entries = transcript_view(index, selected->id, in.kinds);
        model.members = member_rows(selected->members, in.directory);
        const auto activity = std::find_if(in.activity.begin(), in.activity.end(),
                                           [&](const ChannelActivity& a) { return a.channel == selected->id; });
        if (activity != in.activity.end()) {
            model.activity = activity->state;
            model.question = activity->question;
        }
        if (const auto draft = in.state.drafts.find(selected->id); draft != in.state.drafts.end()) {
            model.draft = draft->second;
        }
    }
    // These three are addresses inside the input state, not copies. The state must outlive the
    // model, and later changes to it show through.
    model.collapsed_sections = &in.state.layout.collapsed_sections;
    model.explicit_sections = &in.state.layout.sections;
    model.expanded_items = &in.state.expanded_items;
    model.hide_muted = in.state.layout.hide_muted;
    return model;
}

}  // namespace velmar::hub
