#pragma once
// Everything the live hub knows for the signed-in user: the catalogue's rows as they last
// arrived, the rail's channels and the member directory derived from them, and the transcript
// the rows are rendered into. Every setter replaces its whole list and re-runs the rebuilds that
// depend on it, so derived lists always follow the latest rows; entry and channel ids, once
// issued, keep their meaning for the session's life. Frame thread only.
//
//   HubSession session("ann@example.org");
//   session.set_channels(rows); session.set_events(snapshot);
//   for (const auto& [id, entry] : session.transcript()) show(entry);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "access/principals/principal.hpp"
#include "hub/hub/feed_index.hpp"
#include "hub/hub/live_records.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/transcript.hpp"
#include "net/event_store/name_table.hpp"
#include "net/protocol/commands/service_command.hpp"
#include "net/protocol/records/grant_records.hpp"

namespace velmar::hub {

// A session's open question as the session keeps it.
struct StoredQuestion {
    std::uint64_t entry = 0;  // id of its "question:" entry
    ChoiceRequest question;
    std::optional<ApprovalRequest> approval;
    std::optional<json::Value> request;
    std::int64_t time = 0;
    std::int64_t expiry = 0;
};

// What the payload inspector shows above an entry's document.
struct InspectTarget {
    std::optional<std::uint64_t> reply_to;
    std::string_view kind;
    std::string channel;  // label
    std::uint64_t entry = 0;
    std::int64_t time = 0;
};

// A conversation state code: busy 0, waiting on the user 1, idle 2, unrecognised 255.
using ConversationStates = std::unordered_map<std::string, std::uint8_t>;

class HubSession {
public:
    explicit HubSession(std::string user_id);

    void set_events(EventSnapshot events);
    void set_users(std::vector<principals::User> users);
    void set_channels(std::vector<ChannelRow> rows);
    void set_sessions(std::vector<SessionRow> rows);
    void set_live_turns(std::vector<LiveTurn> turns);
    void set_questions(std::vector<UserChoiceRow> questions);
    void set_greeting(std::string_view session, std::string channel, std::string text, std::int64_t time);
    void set_conversation_states(ConversationStates states);
    // True when the rail's channels changed in number, id or deletable flag.
    bool set_grants(std::vector<protocol::GrantRow> grants);

    std::optional<std::string_view> channel_name(std::uint64_t channel) const;
    std::vector<std::pair<std::string, std::string>> channel_labels() const;  // (key, display name)
    std::optional<std::string> channel_key_for_name(std::string_view name) const;
    const StoredQuestion* question_for_channel(std::uint64_t channel) const;
    EntryAuthor session_author(std::string_view session) const;
    std::optional<std::uint64_t> session_channel(std::string_view session);
    std::vector<ChannelActivity> channel_activity() const;
    // The pane's model of this session: its transcript, channels, members and activity with the
    // user's state, the selection and the kind table. The state and kinds must outlive it.
    HubModel build_model(const HubState& state, std::optional<std::uint64_t> selection, const KindTable& kinds) const;
    std::optional<std::pair<InspectTarget, std::string>> inspect(std::uint64_t entry) const;

    std::optional<protocol::ServiceCommand> send_input_command(std::uint64_t channel, std::string_view text,
                                                               std::int64_t now) const;
    std::optional<protocol::ServiceCommand> remove_channel_command(std::uint64_t channel,
                                                                   std::string_view correlation) const;
    struct Answer {
        protocol::OutboundFrame message;
        std::string session;  // whose question it answers
    };
    std::optional<Answer> answer_command(std::string_view question, std::optional<std::string_view> choice,
                                         std::optional<std::string_view> text) const;

    // Writes a live-turn, question or greeting entry by the revision rule.
    void upsert_turn_entry(TranscriptEntry entry, TurnPayload payload);

    // Adopts a finished feed-index build when it was made for the current snapshot; true when
    // adopted. The previous index is handed back through `retired` for release off this thread.
    bool adopt_feed_index(FeedBuild build, std::shared_ptr<const FeedIndex>* retired = nullptr);
    bool index_current() const noexcept;

    const Transcript& transcript() const noexcept { return transcript_; }
    const std::vector<HubChannelEntry>& channels() const noexcept { return channels_; }
    const std::vector<HubMember>& members() const noexcept { return members_; }
    const std::vector<principals::User>& users() const noexcept { return users_; }
    const principals::User& me() const noexcept { return me_; }
    const std::string& user_id() const noexcept { return user_id_; }
    const std::shared_ptr<const EventSnapshot>& events() const noexcept { return events_; }
    const std::shared_ptr<const FeedIndex>& feed_index() const noexcept { return feed_index_; }
    const std::unordered_map<std::string, StoredQuestion>& open_questions() const noexcept { return open_questions_; }
    // The session's one name table; channels are looked up in it by their channel id.
    event_store::NameTable& channel_names() noexcept { return channel_names_; }
    const event_store::NameTable& channel_names() const noexcept { return channel_names_; }
    std::uint64_t epoch() const noexcept { return epoch_; }
    std::uint64_t events_revision() const noexcept { return events_revision_; }
    std::uint64_t index_changes() const noexcept { return index_changes_; }
    bool grants_known() const noexcept { return grants_known_; }
    IndexStamp stamp() const noexcept { return {epoch_, events_revision_}; }

private:
    void render_events();
    void render_live();
    void render_turns();
    void render_questions();
    void rebuild_channels();
    void rebuild_members();
    std::optional<std::uint32_t> user_number() const;
    const principals::User* directory_user(std::string_view id) const;
    const SessionRow* session_row(std::string_view key) const;
    EntryAuthor event_author(const TranscriptEvent& event) const;

    std::optional<IndexStamp> index_stamp_;
    principals::User me_;
    // Transcript entries: event ids as names, derived item keys ("question:<session>", ...) as
    // keys. Channels have their own table, so an entry's id never reads back as a channel key.
    event_store::NameTable entry_keys_;
    event_store::NameTable channel_names_;
    std::vector<HubChannelEntry> channels_;
    std::vector<ChannelRow> channel_rows_;
    std::vector<SessionRow> sessions_;
    std::vector<principals::User> users_;
    std::vector<protocol::GrantRow> grants_;
    std::vector<LiveTurn> live_turns_;
    std::vector<UserChoiceRow> questions_;
    std::vector<HubMember> members_;
    std::vector<HubMember> user_members_;
    std::vector<HubMember> session_members_;
    std::string user_id_;
    std::shared_ptr<const EventSnapshot> events_;
    std::shared_ptr<const FeedIndex> feed_index_;
    std::unordered_set<std::uint64_t> event_entries_;
    std::unordered_map<std::string, Greeting> greetings_;
    std::unordered_map<std::string, std::uint64_t> turn_entries_;
    std::unordered_map<std::string, StoredQuestion> open_questions_;
    ConversationStates conversation_states_;
    Transcript transcript_;
    std::uint64_t epoch_ = 0;
    std::uint64_t events_revision_ = 0;
    std::uint64_t index_changes_ = 0;
    bool grants_known_ = false;
};

// A principal known only by id and name: display name is the trimmed name, else the id.
principals::User directory_user_entry(std::string_view id, std::string_view name);

}  // namespace velmar::hub
