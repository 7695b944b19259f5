/*
 * Plays a scripted conversation by queueing timed steps and running them when the caller's clock
 * reaches them. `send` stores the user's message at once and schedules the reply, `advance` takes
 * due steps off the queue, and `run` turns each into a change of the transcript, the standing
 * question or the activity state. `answer` closes the question directly, without the queue. Time
 * enters solely through the `now` arguments, so nothing scheduled happens until `advance` is
 * called.
 */
#include "hub/hub/counterpart.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "hub/hub/live_message.hpp"

namespace velmar::hub {
namespace {

using Kind = ScriptStep::Kind;
constexpr std::string_view kAssistantName = "Assistant";

}  // namespace

Counterpart::Counterpart(std::uint64_t channel, principals::User user, std::int64_t now)
    : user_(std::move(user)), channel_(channel) {
    // The greeting takes the fixed id `kGreetingId`; `next_id_` starts one above it, so later
    // entries do not replace it.
    transcript_.upsert(reply_entry(channel_, kGreetingId, now, "How can I help you today?"));
}

TranscriptEntry Counterpart::reply_entry(std::uint64_t channel, std::uint64_t id, std::int64_t time, std::string text) {
    HubItem item;
    item.name = std::string(kAssistantName);
    item.from_assistant = true;
    return TranscriptEntry::make(id, channel, time, kMessageItemKind, std::move(text))
        .with_payload(std::make_shared<const HubItem>(std::move(item)));
}

// The key is derived from the channel, so channel 9001 gives "counterpart:9001" on each call, and
// `channel_record` and `members` name the same agent.
PrincipalId Counterpart::key() const { return PrincipalId::agent(fmt::format("counterpart:{}", channel_)); }

HubChannelEntry Counterpart::channel_record() const {
    return HubChannelEntry{std::string(kAssistantName), {user_.principal, key()}, std::nullopt, channel_, true,
                      ChannelKind::kAgent};
}

std::vector<HubMember> Counterpart::members() const {
    return {HubMember{user_.principal, user_.display, std::nullopt, true, false},
            HubMember{key(), std::string(kAssistantName), std::nullopt, true, false}};
}

void Counterpart::schedule(ScriptStep step) {
    // `upper_bound` places a step behind those with the same due time. If one message is sent at 0
    // and another at 350, the first one's chunk and the second one's start both fall on 700, and
    // the chunk runs first. `advance` relies on this order, since it looks only at the front.
    const auto after = std::upper_bound(steps_.begin(), steps_.end(), step.due,
                                        [](std::int64_t due, const ScriptStep& s) { return due < s.due; });
    steps_.insert(after, step);
}

std::uint32_t Counterpart::send(std::string_view text, std::int64_t now) {
    HubItem item;
    item.author = user_.principal;
    item.name = user_.display;
    transcript_.upsert(TranscriptEntry::make(next_id_++, channel_, now, kMessageItemKind, std::string(text))
                           .with_payload(std::make_shared<const HubItem>(std::move(item))));
    last_text_ = std::string(text);
    // A standing question keeps state 2, so a new message does not hide that an answer is awaited.
    if (!question_) state_ = 1;
    schedule({now + 350, Kind::kStartReply, {}});
    // `ScriptStep::chunk` is a view, so queued text must outlive the step; string literals do.
    schedule({now + 700, Kind::kAppendReply, "Looking at that"});
    schedule({now + 1050, Kind::kAppendReply, " for you…"});
    schedule({now + 1400, Kind::kFinishReply, {}});
    // `turn_` is raised only in the return below, so it is still 0 for the first message and the
    // question is scheduled once.
    if (turn_ == 0) schedule({now + 1900, Kind::kAskQuestion, {}});
    return ++turn_;
}

bool Counterpart::advance(std::int64_t now) {
    bool ran = false;
    while (!steps_.empty() && steps_.front().due <= now) {
        // The step is copied before the pop, which destroys the queue's own element.
        const ScriptStep step = steps_.front();
        steps_.pop_front();
        run(step);
        ran = true;
    }
    return ran;
}

void Counterpart::run(const ScriptStep& step) {
    switch (step.kind) {
        case Kind::kStartReply: {
            const std::uint64_t id = next_id_++;
            // Entries carry the step's due time, not the clock's, so a late `advance` that runs
            // several steps at once still gives them their scheduled times.
            transcript_.upsert(reply_entry(channel_, id, step.due, {}));
            streaming_ = id;
            break;
        }
        case Kind::kAppendReply:
            // Streamed text grows in place and keeps the revision, like a live reply's.
            if (streaming_)
                if (TranscriptEntry* entry = transcript_.get_mut(*streaming_)) entry->text += step.chunk;
            break;
        case Kind::kFinishReply: {
            // The streamed entry is replaced by a finished one under a new id, not edited in
            // place.
            if (streaming_) transcript_.remove(*streaming_);
            streaming_.reset();
            const std::uint64_t id = next_id_++;
            transcript_.upsert(reply_entry(
                channel_, id, step.due,
                fmt::format("Here is what I make of “{}” (turn {}): I would start from the dashboard you have open and "
                            "work outward. Say **apply** when you want me to make the change.",
                            last_text_, turn_)));
            if (!question_) state_ = 0;
            break;
        }
        case Kind::kAskQuestion:
            // `send` has already raised `turn_`, so after a single message the id is "q-1".
            // `answer` must be given this id.
            question_ = ChoiceRequest{fmt::format("q-{}", turn_),
                                        "Shall I stage that change on the dashboard now?",
                                        {{"apply", "Apply it"}, {"preview", "Show me first"}},
                                        std::nullopt,
                                        true};
            state_ = 2;
            break;
    }
}

bool Counterpart::answer(std::string_view question, const std::optional<std::string>& choice,
                         const std::optional<std::string>& text, std::int64_t now) {
    if (!question_ || question_->correlation_id != question) return false;
    std::string reply;
    if (choice) {
        const auto offered = std::find_if(question_->choices.begin(), question_->choices.end(),
                                          [&](const ChoiceOption& c) { return c.id == *choice; });
        // A choice takes precedence over text. "apply" yields "Understood — Apply it.", and an id
        // that was not offered is echoed as it is. The label is read from `question_`, so the
        // reply must be built before the reset below.
        reply = fmt::format("Understood — {}.", offered != question_->choices.end() ? offered->label : *choice);
    } else if (text) {
        reply = fmt::format("Noted: “{}”.", *text);
    } else {
        reply = "No problem — leaving it as it is.";
    }
    question_.reset();
    state_ = 0;
    transcript_.upsert(reply_entry(channel_, next_id_++, now, std::move(reply)));
    return true;
}

}  // namespace velmar::hub
