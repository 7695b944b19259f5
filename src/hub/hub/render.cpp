// The passes that write the catalogue's rows into the transcript: one entry per event, and one
// per session for its streaming turn, its open question and its greeting.
#include <unordered_map>
#include <unordered_set>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "hub/hub/session.hpp"

namespace velmar::hub {
namespace {

// Counted in characters as brief_text steps through them, not in bytes. The limit covers the
// ellipsis but not the arrow, the fixed wording or the asterisks around the brief.
constexpr std::size_t kBriefLength = 160;

// The message an agent dispatched to a specialist, squeezed onto one short line.
std::string brief_text(std::string_view text) {
    // Each run of white space becomes one space, written when the next visible character arrives.
    // Leading and trailing white space therefore vanishes: "  a \n b " gives "a b", with a count
    // of 3.
    std::string joined;
    std::size_t characters = 0;
    std::size_t at = 0;
    bool pending_space = false;
    while (at < text.size()) {
        if (const std::size_t space = unicode::white_space_length(text, at); space > 0) {
            at += space;
            pending_space = !joined.empty();
            continue;
        }
        // At least one byte is consumed per round, so the loop ends even where the sequence length
        // comes back as 0.
        const std::size_t length = std::max<std::size_t>(1, utf8::sequence_length(text, at));
        if (pending_space) {
            joined += ' ';
            ++characters;
            pending_space = false;
        }
        joined.append(text.substr(at, length));
        ++characters;
        at += length;
    }
    if (characters > kBriefLength) {
        // Cutting to 159 characters leaves room for the ellipsis, so a brief of 161 characters
        // ends up as 160. The cut is made by characters because resizing to a plain byte count
        // could split a multi-byte sequence.
        joined.resize(utf8::first_chars(joined, kBriefLength - 1).size());
        joined += "…";
    }
    // Reached for empty text and for text of nothing but white space.
    if (joined.empty()) return "*→ brief dispatched to the specialist*";
    return "*→ brief dispatched to the specialist — " + joined + "*";
}

// Picks the entry kind and the event field that serves as its text. The switch has no default, so
// a stored kind outside the enum falls through to the last return instead of dropping the event.
std::pair<std::string_view, std::string> kind_and_text(const TranscriptEvent& event) {
    switch (static_cast<TranscriptEventKind>(event.kind)) {
        case TranscriptEventKind::kMessage: return {kind::kMessage, event.text};
        case TranscriptEventKind::kEmail: return {kind::kEmail, event.subject};
        case TranscriptEventKind::kScheduled: return {kind::kScheduled, event.content};
        case TranscriptEventKind::kProcessing: return {kind::kProcessing, {}};
        case TranscriptEventKind::kFile: return {kind::kFile, event.filename};
        case TranscriptEventKind::kToolCall:
            // A missing user message and an empty one differ: the first turns the call into an
            // ordinary message, the second keeps it a tool call and shows its content.
            if (!event.user_message) return {kind::kMessage, event.content};
            return {kind::kToolCall, event.user_message->empty() ? event.content : *event.user_message};
        case TranscriptEventKind::kToolResult: return {kind::kToolResult, event.result};
    }
    return {kind::kEvent, "(unrenderable event)"};
}

// The question's own text stays unchanged here. An approval goes into the detail, as its title,
// followed by the JSON on the next line when there is some.
ChoiceRequest pending_question(const UserChoiceRow& row) {
    ChoiceRequest question{row.id, row.text, row.choices, std::nullopt, true};
    if (row.approval) {
        ApprovalText approval = approval_text(*row.approval);
        question.detail = approval.json ? approval.title + "\n" + *approval.json : std::move(approval.title);
    }
    return question;
}

}  // namespace

// Resolves who is shown as the author, falling back to the raw id when the directory or session
// list has no usable name. The result feeds the comparison in render_events, so a changed display
// name or photo counts as a changed author.
EntryAuthor HubSession::event_author(const TranscriptEvent& event) const {
    // Email is tested before from_agent because its author is the sender, whatever the other
    // author fields say.
    if (event.kind == static_cast<std::uint8_t>(TranscriptEventKind::kEmail)) {
        const principals::User* user = directory_user(event.sender);
        return EntryAuthor{PrincipalId::user(event.sender), user != nullptr ? user->display : event.sender, false,
                           false};
    }
    if (event.from_agent) {
        const SessionRow* row = session_row(event.author);
        std::string name = row != nullptr && !row->display_name.empty() ? row->display_name : event.author;
        return EntryAuthor{PrincipalId::agent(event.author), std::move(name), true, false};
    }
    const principals::User* user = directory_user(event.author);
    return EntryAuthor{PrincipalId::user(event.author), user != nullptr ? user->display : event.author, false,
                       user != nullptr && user->photo == principals::PhotoState::kPresent};
}

// Upserts an entry per event, then removes those whose event has gone. The views in both lookup
// tables point into sessions_, so its rows must stay untouched until the loop is done.
void HubSession::render_events() {
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(events_->size());
    // An agent answers on its output channel; its answers belong where the user talks to it.
    std::unordered_map<std::string_view, std::string_view> pairs;
    std::unordered_set<std::string_view> agent_channels;
    for (const SessionRow& row : sessions_) {
        if (row.input_channel) agent_channels.insert(*row.input_channel);
        // Maps output channel to input channel. If two sessions share an output channel, the later
        // row wins.
        if (row.input_channel && row.output_channel) pairs.insert_or_assign(*row.output_channel, *row.input_channel);
    }

    for (const std::shared_ptr<const TranscriptEvent>& shared : *events_) {
        const TranscriptEvent& event = *shared;
        const std::uint64_t id = entry_keys_.intern(event.id);
        seen.insert(id);
        // With input "a-in" and output "a-out", an event on "a-out" is filed under "a-in". The
        // checks below use this resolved key, not the event's own channel.
        const auto paired = pairs.find(event.channel);
        const std::string_view channel_key = paired != pairs.end() ? paired->second : std::string_view(event.channel);
        const std::uint64_t channel = channel_names_.intern(channel_key);

        auto [entry_kind, text] = kind_and_text(event);
        // A message in an agent's channel addressed to some other channel is shown as a dispatched
        // brief. The test reads the event's kind, not entry_kind, so a tool call that
        // kind_and_text turned into a message is left alone.
        if (event.kind == static_cast<std::uint8_t>(TranscriptEventKind::kMessage) &&
            agent_channels.contains(channel_key) && !event.to.empty() && event.to != channel_key) {
            entry_kind = kind::kToolCall;
            text = brief_text(event.text);
        }

        EntryAuthor author = event_author(event);
        // The old author has to be compared before the upsert, which may replace the entry this
        // pointer refers to.
        const TranscriptEntry* old = transcript_.get(id);
        const EventPayload* old_payload = old != nullptr ? old->payload_as<EventPayload>() : nullptr;
        const bool author_changed = old_payload != nullptr && !(old_payload->author == author);
        // The author is copied into this payload, since the replacement below may still need it.
        transcript_.upsert(TranscriptEntry::make(id, channel, event.time, entry_kind, std::move(text))
                               .with_payload(std::make_shared<const EventPayload>(author, shared)));
        if (author_changed)
            transcript_.replace_payload(id, std::make_shared<const EventPayload>(std::move(author), shared));
    }

    // event_entries_ holds the ids of the previous pass, so it is read before seen takes its
    // place. Entries for turns, questions and greetings are not in it and survive this sweep.
    for (const std::uint64_t id : event_entries_)
        if (!seen.contains(id)) transcript_.remove(id);
    event_entries_ = std::move(seen);
}

void HubSession::render_live() {
    render_turns();
    render_questions();
    for (const auto& [session, greeting] : greetings_) {
        const std::uint64_t channel = channel_names_.intern(greeting.channel);
        // The prefix keeps a session's entries apart: "s1" yields "welcome:s1", "live-turn:s1" and
        // "question:s1". The key is the same on each pass, so the greeting is updated rather than
        // added again.
        const std::uint64_t id = entry_keys_.intern_key("welcome:" + session);
        upsert_turn_entry(TranscriptEntry::make(id, channel, greeting.time, kind::kMessage, greeting.text),
                          TurnPayload{session_author(session), std::nullopt});
    }
}

void HubSession::render_turns() {
    std::unordered_set<std::string> seen_turns;
    for (const LiveTurn& turn : live_turns_) {
        // Recorded before the check for empty text, so the sweep below deals only with sessions
        // that have no live turn left.
        seen_turns.insert(turn.session);
        if (turn.text.empty()) {
            if (const auto found = turn_entries_.find(turn.session); found != turn_entries_.end()) {
                transcript_.remove(found->second);
                turn_entries_.erase(found);
            }
            continue;
        }
        // The session's channel has priority over the one named in the turn; 0 counts as no
        // channel.
        const std::uint64_t channel = session_channel(turn.session).value_or(0);
        const std::uint64_t resolved = channel != 0 ? channel : channel_names_.intern(turn.channel);
        const std::uint64_t id = entry_keys_.intern_key("live-turn:" + turn.session);
        upsert_turn_entry(TranscriptEntry::make(id, resolved, turn.time, kind::kMessage, turn.text),
                          TurnPayload{session_author(turn.session), std::nullopt});
        turn_entries_.insert_or_assign(turn.session, id);
    }
    for (auto it = turn_entries_.begin(); it != turn_entries_.end();) {
        if (seen_turns.contains(it->first)) {
            ++it;
            continue;
        }
        transcript_.remove(it->second);
        it = turn_entries_.erase(it);
    }
}

// Brings the question entries and open_questions_ in line with questions_. The order matters:
// upsert, sweep, then store each row.
void HubSession::render_questions() {
    std::unordered_set<std::string> seen_questions;
    for (const UserChoiceRow& row : questions_) {
        const auto channel = session_channel(row.session);
        // Skipping the row also leaves its session out of seen_questions, so an entry from a time
        // when it had a channel is swept away below.
        if (!channel) continue;
        seen_questions.insert(row.session);
        const std::uint64_t id = entry_keys_.intern_key("question:" + row.session);
        std::string text = row.text;
        if (row.approval) {
            const ApprovalText approval = approval_text(*row.approval);
            text += "\n\n**" + approval.title + "**";
            if (approval.json) text += "\n\n```json\n" + *approval.json + "\n```";
        }
        upsert_turn_entry(TranscriptEntry::make(id, *channel, row.time, kind::kQuestion, std::move(text)),
                          TurnPayload{session_author(row.session), pending_question(row)});
    }
    for (auto it = open_questions_.begin(); it != open_questions_.end();) {
        if (seen_questions.contains(it->first)) {
            ++it;
            continue;
        }
        transcript_.remove(it->second.entry);
        it = open_questions_.erase(it);
    }
    // Questions of sessions without a channel have no entry but stay answerable by id.
    for (const UserChoiceRow& row : questions_) {
        // This must follow the sweep, which would otherwise drop the questions without a channel
        // again. Afterwards open_questions_ has exactly the sessions found in questions_, with the
        // last row winning if a session has several.
        const std::uint64_t id = entry_keys_.intern_key("question:" + row.session);
        open_questions_.insert_or_assign(
            row.session, StoredQuestion{id, pending_question(row), row.approval, row.request, row.time, row.expiry});
    }
}

}  // namespace velmar::hub
