/*
 * Keeps the latest rows for one signed-in user and derives channels, members and transcript
 * entries from them. Most setters store the new rows and then run the rebuild and render steps
 * that depend on them, so a caller never triggers those itself. Lookups go from a numeric channel
 * id to its string key through channel_names_, and the command builders give no command when an id
 * has no key. Feed indexes are built elsewhere and come back through adopt_feed_index, which
 * accepts one only if the epoch and events revision still match.
 */
#include "hub/hub/session.hpp"

#include <atomic>

#include "hub/hub/seed.hpp"
#include "net/protocol/commands/socket_commands.hpp"

namespace velmar::hub {
namespace {

// Distinct for every session of the process, so a feed index built for one session's events is
// never adopted by the next session's.
std::atomic<std::uint64_t> next_epoch{0};

// The id doubles as the display name, and the last flag, which set_users fills from the photo
// state, stays false because no directory row is known yet.
HubMember own_member(const std::string& user_id) {
    return HubMember{PrincipalId::user(user_id), user_id, std::nullopt, true, false};
}

}  // namespace

principals::User directory_user_entry(std::string_view id, std::string_view name) {
    return directory_entry(PrincipalId::user(std::string(id)), name);
}

// Members initialise in declaration order, not in the order written here, so me_ and members_ must
// stay declared ahead of user_id_, which moves the parameter away. The snapshot and index start as
// empty objects rather than null pointers, while index_stamp_ stays unset, so index_current() is
// false until a first build is adopted.
HubSession::HubSession(std::string user_id)
    : me_(directory_user_entry(user_id, user_id)),
      members_{own_member(user_id)},
      user_id_(std::move(user_id)),
      events_(std::make_shared<const EventSnapshot>()),
      feed_index_(std::make_shared<const FeedIndex>()),
      epoch_(next_epoch.fetch_add(1)) {}

void HubSession::set_events(EventSnapshot events) {
    events_ = std::make_shared<const EventSnapshot>(std::move(events));
    // Goes up for every snapshot, even one equal to the last. A build stamped at revision 4 is
    // therefore refused once revision 5 is in place.
    ++events_revision_;
    render_events();
}

void HubSession::set_users(std::vector<principals::User> users) {
    users_ = std::move(users);
    user_members_.clear();
    for (const principals::User& user : users_) {
        // Agents get their member entries from the session rows in set_sessions, so listing them
        // here too would put them among the people.
        if (user.principal.kind == principals::PrincipalKind::kAgent) continue;
        user_members_.push_back(HubMember{PrincipalId::user(user.principal.id), user.display, std::nullopt, true,
                                          user.photo == principals::PhotoState::kPresent});
    }
    rebuild_members();
    rebuild_channels();
    render_events();
}

void HubSession::set_channels(std::vector<ChannelRow> rows) {
    channel_rows_ = std::move(rows);
    rebuild_channels();
}

void HubSession::set_sessions(std::vector<SessionRow> rows) {
    sessions_ = std::move(rows);
    session_members_.clear();
    for (const SessionRow& row : sessions_)
        session_members_.push_back(HubMember{PrincipalId::agent(row.key), row.display_name, std::nullopt, true, false});
    rebuild_members();
    rebuild_channels();
    render_events();
    render_live();
}

void HubSession::set_live_turns(std::vector<LiveTurn> turns) {
    live_turns_ = std::move(turns);
    render_live();
}

void HubSession::set_questions(std::vector<UserChoiceRow> questions) {
    questions_ = std::move(questions);
    render_live();
}

void HubSession::set_greeting(std::string_view session, std::string channel, std::string text, std::int64_t time) {
    // One greeting per session key: a repeat replaces channel, text and time together.
    greetings_.insert_or_assign(std::string(session), Greeting{std::move(channel), std::move(text), time});
    render_live();
}

// Only stores the codes; no rebuild or render follows.
void HubSession::set_conversation_states(ConversationStates states) { conversation_states_ = std::move(states); }

std::optional<std::string_view> HubSession::channel_name(std::uint64_t channel) const {
    return channel_names_.entry(channel);
}

// A channel whose id has no key in the name table is skipped, so the result can be shorter than
// channels_.
std::vector<std::pair<std::string, std::string>> HubSession::channel_labels() const {
    std::vector<std::pair<std::string, std::string>> labels;
    for (const HubChannelEntry& channel : channels_)
        if (const auto key = channel_name(channel.id)) labels.emplace_back(std::string(*key), channel.name);
    return labels;
}

// Names are compared exactly, and when several rows share one the first row wins.
std::optional<std::string> HubSession::channel_key_for_name(std::string_view name) const {
    for (const ChannelRow& row : channel_rows_)
        if (row.name == name) return row.key;
    return std::nullopt;
}

// Resolves in three hops: channel id to key, key to the first session that takes input there,
// session to its open question. The pointer leads into open_questions_ and lasts only as long as
// that map entry.
const StoredQuestion* HubSession::question_for_channel(std::uint64_t channel) const {
    const auto key = channel_name(channel);
    if (!key) return nullptr;
    for (const SessionRow& row : sessions_) {
        // A session without an input channel compares unequal to any key and is passed over.
        if (row.input_channel != *key) continue;
        const auto found = open_questions_.find(row.key);
        return found == open_questions_.end() ? nullptr : &found->second;
    }
    return nullptr;
}

// The pointer leads into sessions_, so it must not be kept across a set_sessions call.
const SessionRow* HubSession::session_row(std::string_view key) const {
    for (const SessionRow& row : sessions_)
        if (row.key == key) return &row;
    return nullptr;
}

const principals::User* HubSession::directory_user(std::string_view id) const {
    for (const principals::User& user : users_)
        if (user.principal.id == id) return &user;
    return nullptr;
}

// The session key stands in for the name when the row is unknown or its display name is empty, so
// the author always has the key to fall back on.
EntryAuthor HubSession::session_author(std::string_view session) const {
    const SessionRow* row = session_row(session);
    std::string name = row != nullptr && !row->display_name.empty() ? row->display_name : std::string(session);
    return EntryAuthor{PrincipalId::agent(std::string(session)), std::move(name), true, false};
}

// Not const, because interning issues an id for a channel key that has none yet.
std::optional<std::uint64_t> HubSession::session_channel(std::string_view session) {
    const SessionRow* row = session_row(session);
    if (row == nullptr || !row->input_channel) return std::nullopt;
    return channel_names_.intern(*row->input_channel);
}

std::optional<protocol::ServiceCommand> HubSession::send_input_command(std::uint64_t channel, std::string_view text,
                                                                       std::int64_t now) const {
    const auto key = channel_name(channel);
    if (!key) return std::nullopt;
    return protocol::send_input(*key, text, {}, user_id_, now);
}

std::optional<protocol::ServiceCommand> HubSession::remove_channel_command(std::uint64_t channel,
                                                                           std::string_view correlation) const {
    const auto key = channel_name(channel);
    if (!key) return std::nullopt;
    return protocol::remove_channel(*key, correlation);
}

std::optional<HubSession::Answer> HubSession::answer_command(std::string_view question,
                                                             std::optional<std::string_view> choice,
                                                             std::optional<std::string_view> text) const {
    // Open questions are keyed by session, so finding one by its correlation id takes a scan. The
    // session is returned with the frame because the question id alone does not tell the caller
    // whose it was.
    for (const auto& [session, stored] : open_questions_)
        if (stored.question.correlation_id == question) return Answer{protocol::answer_user_choice(question, choice, text), session};
    return std::nullopt;
}

void HubSession::upsert_turn_entry(TranscriptEntry entry, TurnPayload payload) {
    const TranscriptEntry* old = transcript_.get(entry.id);
    const TurnPayload* old_payload = old != nullptr ? old->payload_as<TurnPayload>() : nullptr;
    // Compared before the moves below: payload is emptied into the shared copy, and the upsert may
    // replace the entry that old_payload points into. For a new entry there is no old payload, so
    // the upsert alone is enough.
    const bool differs = old_payload != nullptr && !(*old_payload == payload);
    const std::uint64_t id = entry.id;
    auto shared = std::make_shared<const TurnPayload>(std::move(payload));
    transcript_.upsert(std::move(entry).with_payload(shared));
    // The upsert compares only what the text shows; a changed author or question is a second,
    // payload-only change.
    if (differs) transcript_.replace_payload(id, std::move(shared));
}

bool HubSession::index_current() const noexcept { return index_stamp_ && *index_stamp_ == stamp(); }

bool HubSession::adopt_feed_index(FeedBuild build, std::shared_ptr<const FeedIndex>* retired) {
    // Refusal leaves the current index, its stamp and `retired` untouched. The stamp covers
    // session and revision; the snapshot must also be the one held now.
    if (build.stamp != stamp() || build.snapshot != events_ || !build.index) return false;
    std::shared_ptr<const FeedIndex> old = std::exchange(feed_index_, std::move(build.index));
    index_stamp_ = build.stamp;
    if (build.changed) ++index_changes_;
    // Without `retired`, the last reference held here is dropped when this function returns, on
    // the calling thread.
    if (retired != nullptr) *retired = std::move(old);
    return true;
}

}  // namespace velmar::hub
