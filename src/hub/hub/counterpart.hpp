#pragma once
// The offline hub's scripted assistant: it owns one channel's transcript, answers every message of
// the local user with a short streamed reply and, after the first message, asks one question with
// two choices. The slot advances it with its clock; everything runs on the frame thread.
//
//   Counterpart counterpart(9001, me, now);             // greets "How can I help you today?"
//   counterpart.send("rebalance the EU book", now);
//   if (counterpart.advance(now + 2000)) rebuild();      // streamed reply, then the question
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/principals/principal.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/transcript.hpp"

namespace velmar::hub {

struct ScriptStep {
    enum class Kind : std::uint8_t { kStartReply, kAppendReply, kFinishReply, kAskQuestion };
    std::int64_t due = 0;
    Kind kind = Kind::kStartReply;
    std::string_view chunk;  // kAppendReply only
};

class Counterpart {
public:
    static constexpr std::uint64_t kGreetingId = 900001;

    Counterpart(std::uint64_t channel, principals::User user, std::int64_t now);

    // The user's message; answers the number of messages so far.
    std::uint32_t send(std::string_view text, std::int64_t now);
    // Runs every step that is due; true when one ran.
    bool advance(std::int64_t now);
    // False, changing nothing, unless `question` names the standing question.
    bool answer(std::string_view question, const std::optional<std::string>& choice,
                const std::optional<std::string>& text, std::int64_t now);

    ChannelActivity activity() const { return ChannelActivity{question_, channel_, state_}; }
    HubChannelEntry channel_record() const;
    std::vector<HubMember> members() const;
    PrincipalId key() const;

    const Transcript& transcript() const noexcept { return transcript_; }
    std::uint64_t channel() const noexcept { return channel_; }
    const std::optional<ChoiceRequest>& question() const noexcept { return question_; }
    std::uint8_t state() const noexcept { return state_; }
    std::uint32_t turn() const noexcept { return turn_; }

    static TranscriptEntry reply_entry(std::uint64_t channel, std::uint64_t id, std::int64_t time, std::string text);

private:
    void schedule(ScriptStep step);
    void run(const ScriptStep& step);

    principals::User user_;
    std::optional<std::uint64_t> streaming_;
    std::deque<ScriptStep> steps_;  // by due time; equal times keep their order
    std::string last_text_;
    std::optional<ChoiceRequest> question_;
    std::uint64_t channel_;
    Transcript transcript_;
    std::uint64_t next_id_ = kGreetingId + 1;
    std::uint32_t turn_ = 0;
    std::uint8_t state_ = 0;  // 0 idle, 1 processing, 2 waiting for the user's answer
};

}  // namespace velmar::hub
