#pragma once
// The records the hub's channel model is built from (channels and members as the service lists
// them, what a transcript kind does in the rail, the per-channel state of agent sessions) and the
// model the pane folds in: rail rows grouped by section, the selected channel's entries and
// members, and the channels that need the user.
//
//   HubModel model = HubModel::build({transcript, channels, directory, me, state, selection, kinds, activity});
//   pane.update(model);  // the model borrows from its inputs: drop it before they change
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "access/principals/principal.hpp"

namespace velmar::hub {

using principals::PrincipalId;

enum class ChannelKind : std::uint8_t { kChannel = 0, kMailbox = 1, kDirect = 2, kAgent = 3 };

struct HubChannelEntry {
    std::string name;  // display name
    std::vector<PrincipalId> members;
    std::optional<std::vector<PrincipalId>> access;  // absent: everyone sees it
    std::uint64_t id = 0;
    bool deletable = false;
    ChannelKind kind = ChannelKind::kChannel;

    friend bool operator==(const HubChannelEntry&, const HubChannelEntry&) = default;
};

struct HubMember {
    PrincipalId key;
    std::string name;
    std::optional<std::string> handle;
    bool online = false;
    bool has_photo = false;

    friend bool operator==(const HubMember&, const HubMember&) = default;

    // What an "@" names this member by: the handle when set, a user's e-mail local part, an
    // agent's display name, else the id.
    std::string mention_handle() const;
};

enum class AttentionMode : std::uint64_t { kNone = 0, kWhenUnread = 1, kAlways = 2 };

struct KindRule {
    AttentionMode attention = AttentionMode::kNone;
    std::string_view label;  // empty without attention
    bool shown = true;
    bool counts_unread = true;

    friend bool operator==(const KindRule&, const KindRule&) = default;
};

struct ChoiceOption {
    std::string id;
    std::string label;
    friend bool operator==(const ChoiceOption&, const ChoiceOption&) = default;
};

// An agent session's open question.
struct ChoiceRequest {
    std::string correlation_id;  // an answer names it
    std::string description;     // the question
    std::vector<ChoiceOption> choices;
    std::optional<std::string> detail;  // the approval title and arguments
    bool free_text = false;

    friend bool operator==(const ChoiceRequest&, const ChoiceRequest&) = default;
};

struct ChannelActivity {
    std::optional<ChoiceRequest> question;
    std::uint64_t channel = 0;
    std::uint8_t state = 0;  // 0 idle, 1 processing, 2 waiting for the user

    friend bool operator==(const ChannelActivity&, const ChannelActivity&) = default;
};

enum class RailSection : std::uint8_t { kChannels = 0, kDirect = 1, kMailboxes = 2, kAgents = 3, kOther = 4 };
// By the path's first segment, exactly ("Direct Messages" is another section).
RailSection section_rank(std::string_view path);
std::string_view default_section(ChannelKind kind);
// "#  name" and "@  name" for channels and mailboxes, the bare name for direct and agent channels.
std::string channel_title(ChannelKind kind, std::string_view name);

struct MemberRow {
    PrincipalId key;
    std::optional<std::uint64_t> photo;  // only for users whose photo is ready
    std::string name;
    std::string handle;
    bool online = false;
    bool agent = false;

    friend bool operator==(const MemberRow&, const MemberRow&) = default;
};

struct HubChannel {
    std::optional<std::uint64_t> avatar;
    std::optional<PrincipalId> avatar_key;  // direct and agent channels only
    std::string name;
    std::string section;  // the section the row sits in
    std::uint64_t id = 0;
    std::uint64_t unread = 0;
    std::uint32_t agents = 0;
    bool attention = false;
    bool muted = false;
    bool menu_flag = false;
    std::optional<bool> presence;
    ChannelKind kind = ChannelKind::kChannel;

    friend bool operator==(const HubChannel&, const HubChannel&) = default;
};

struct NeedsYouItem {
    std::string_view label;  // a kind rule's label, or "mention"
    std::uint64_t channel = 0;
    std::int64_t time = 0;  // of the channel's earliest entry that needs the user

    friend bool operator==(const NeedsYouItem&, const NeedsYouItem&) = default;
};

struct TranscriptEntry;
class Transcript;
struct HubState;
struct HubLayout;
struct ReadMark;
struct TranscriptIndex;
using KindTable = std::unordered_map<std::string_view, KindRule>;
using ReadMarks = std::unordered_map<std::uint64_t, ReadMark>;  // by channel id
using EntryIds = std::unordered_set<std::uint64_t>;

struct HubModelInputs {
    const Transcript& transcript;
    const std::vector<HubChannelEntry>& channels;
    const std::vector<HubMember>& directory;
    const HubMember& me;
    const HubState& state;
    std::optional<std::uint64_t> selection;
    const KindTable& kinds;
    const std::vector<ChannelActivity>& activity;
};

// A short-lived view of the hub for one pane refresh; it borrows from the build's inputs.
struct HubModel {
    bool has_selection = false;
    std::uint64_t selected = 0;
    std::vector<const TranscriptEntry*> entries;  // of the selected channel, by time then id
    std::vector<MemberRow> members;
    std::vector<NeedsYouItem> attention;  // one a channel at most, by time then channel
    std::vector<std::string> sections;  // in tree order, without the root
    std::vector<HubChannel> rows;
    std::optional<ChoiceRequest> question;
    const std::set<std::string>* collapsed_sections = nullptr;
    const std::set<std::string>* explicit_sections = nullptr;
    const std::unordered_set<std::uint64_t>* expanded_items = nullptr;
    std::optional<std::string_view> draft;
    bool hide_muted = false;
    std::uint8_t activity = 0;

    static HubModel build(const HubModelInputs& inputs);

    // The steps of the build, in the order it runs them.
    static bool is_visible(const HubChannelEntry& channel, const PrincipalId& me);
    // The participant a direct or agent channel stands for; none for channels and mailboxes.
    static std::optional<PrincipalId> counterpart(const HubChannelEntry& channel, const PrincipalId& me);
    static HubChannel channel_row(const HubChannelEntry& channel, const HubModelInputs& inputs,
                                  const TranscriptIndex& index);
    static void order_rows(std::vector<HubChannel>& rows);  // stable by section rank
    // One item a visible channel that has one, in the state's channel order.
    static std::vector<NeedsYouItem> attention_items(const HubModelInputs& inputs, const TranscriptIndex& index);
    static std::vector<NeedsYouItem> mention_items(const HubModelInputs& inputs, const TranscriptIndex& index);
    // The shown entries of one channel, by time then id.
    static std::vector<const TranscriptEntry*> transcript_view(const Transcript& transcript, std::uint64_t channel,
                                                               const KindTable& kinds);
    static std::vector<const TranscriptEntry*> transcript_view(const TranscriptIndex& index, std::uint64_t channel,
                                                               const KindTable& kinds);
    static std::vector<MemberRow> member_rows(const std::vector<PrincipalId>& participants,
                                              const std::vector<HubMember>& directory);
    // The ids that some entry answers through its reply link: a settled entry never needs the
    // user nor counts as a mention.
    static EntryIds answered_ids(const TranscriptIndex& index);
    // The channel's earliest unsettled entry whose kind asks for the user, by (time, id).
    static std::optional<NeedsYouItem> first_attention(std::uint64_t channel, const TranscriptIndex& index,
                                                       const EntryIds& answered, const KindTable& kinds,
                                                       const ReadMarks& marks);
    // The channel's earliest unread, unsettled entry of a shown kind that mentions the user.
    static std::optional<NeedsYouItem> earliest_mention(std::uint64_t channel, const TranscriptIndex& index,
                                                        const EntryIds& answered, const KindTable& kinds,
                                                        const ReadMarks& marks, const HubMember& me,
                                                        const std::vector<HubMember>& directory);
    // The two rules over the index's answered set and the state's read marks.
    static std::optional<NeedsYouItem> attention_for(const Transcript& transcript, std::uint64_t channel,
                                                     const HubState& state, const KindTable& kinds);
    static std::optional<NeedsYouItem> attention_for(const TranscriptIndex& index, std::uint64_t channel,
                                                     const HubState& state, const KindTable& kinds);
    static std::optional<NeedsYouItem> mention_for(const Transcript& transcript, std::uint64_t channel,
                                                   const HubState& state, const KindTable& kinds, const HubMember& me,
                                                   const std::vector<HubMember>& directory);
    static std::optional<NeedsYouItem> mention_for(const TranscriptIndex& index, std::uint64_t channel,
                                                   const HubState& state, const KindTable& kinds, const HubMember& me,
                                                   const std::vector<HubMember>& directory);
    static bool mentions_viewer(std::string_view text, const HubMember& me, const std::vector<HubMember>& directory);
};

const KindRule* find_rule(const KindTable& kinds, std::string_view kind);

// The rows (sorted by section rank) in the rail's tree order, and the section paths in the same
// order; a section's custom order comes first, the rest keep their order.
struct RailTree {
    std::vector<HubChannel> rows;
    std::vector<std::string> sections;
};
RailTree build_rail_tree(std::vector<HubChannel> rows, const HubLayout& layout);

// Per-channel counts over the whole transcript.
std::uint64_t unread_count(const Transcript& transcript, std::uint64_t channel, const HubState& state,
                           const KindTable& kinds);
// The transcript grouped by channel (each in id order) and its answered ids; the build makes it
// once instead of walking the whole transcript a channel.
struct TranscriptIndex {
    EntryIds answered;  // HubModel::answered_ids of the grouped entries
    std::unordered_map<std::uint64_t, std::vector<const TranscriptEntry*>> by_channel;

    static TranscriptIndex of(const Transcript& transcript);
    const std::vector<const TranscriptEntry*>& entries(std::uint64_t channel) const;
};
std::uint64_t unread_count(const TranscriptIndex& index, std::uint64_t channel, const HubState& state,
                           const KindTable& kinds);

}  // namespace velmar::hub
