/*
 * Runs a scripted Counterpart through a conversation on a clock the tests supply: send queues a
 * turn, advance plays the steps due by the given time, and answer settles the standing question.
 * Checks compare whole transcripts, so wording, entry order and the number of entries all matter.
 * No real time passes, which keeps the step boundaries exact.
 */
#include <gtest/gtest.h>

#include "hub/hub/counterpart.hpp"
#include "hub/hub/live_message.hpp"
#include "hub/hub/seed.hpp"

namespace velmar::hub {
namespace {

constexpr std::uint64_t kScriptChannel = 9001;

Counterpart scripted() {
    return Counterpart(kScriptChannel, directory_entry(PrincipalId::user("me@larkspur.example"), "Maren Holt"), 0);
}

// Entries come in transcript order, so back() is the text of the newest entry.
std::vector<std::string> texts_of(const Counterpart& counterpart) {
    std::vector<std::string> texts;
    for (const auto& [id, entry] : counterpart.transcript()) texts.push_back(entry.text);
    return texts;
}

// Must match the scripted reply byte for byte, curly quotes included. The turn number counts the
// messages sent so far.
std::string final_reply(std::string_view text, int turn) {
    return "Here is what I make of “" + std::string(text) + "” (turn " + std::to_string(turn) +
           "): I would start from the dashboard you have open and work outward. Say **apply** when you want me "
           "to make the change.";
}

TEST(Counterpart, GreetsThenStreamsAReplyAndAsksOnce) {
    Counterpart counterpart = scripted();
    EXPECT_EQ(texts_of(counterpart), std::vector<std::string>{"How can I help you today?"});
    EXPECT_EQ(counterpart.channel_record().kind, ChannelKind::kAgent);
    EXPECT_EQ(counterpart.members()[1].key, PrincipalId::agent("counterpart:9001"));

    EXPECT_EQ(counterpart.send("rebalance", 1000), 1u);
    EXPECT_EQ(counterpart.state(), 1);
    // One tick before the first step, which falls 350 after the send at 1000.
    EXPECT_FALSE(counterpart.advance(1349));
    struct Step {
        std::int64_t now;
        std::string last;  // the newest entry's text
        std::uint8_t state;
    };
    // Steps are 350 apart: 1350 opens an empty entry, 1700 and 2050 grow its text, and 2400 puts
    // the full reply in. The state is 1 while the reply is under way and 0 once it is complete.
    const Step steps[] = {{1350, "", 1},
                          {1700, "Looking at that", 1},
                          {2050, "Looking at that for you…", 1},
                          {2400, final_reply("rebalance", 1), 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        EXPECT_TRUE(counterpart.advance(step.now));
        EXPECT_EQ(texts_of(counterpart).back(), step.last);
        EXPECT_EQ(counterpart.state(), step.state);
    }
    EXPECT_EQ(counterpart.transcript().size(), 3u);  // greeting, message, the final reply
    // The question follows 500 after the final reply, 2400 + 500, and moves the state to 2.
    EXPECT_TRUE(counterpart.advance(2900));
    ASSERT_TRUE(counterpart.question().has_value());
    EXPECT_EQ(counterpart.question()->correlation_id, "q-1");
    EXPECT_EQ(counterpart.activity().state, 2);

    // A second message while the question stands: the state stays waiting, no second question.
    counterpart.send("and the US book", 5000);
    EXPECT_EQ(counterpart.state(), 2);
    counterpart.advance(10'000);
    EXPECT_EQ(counterpart.state(), 2);
    EXPECT_EQ(counterpart.question()->correlation_id, "q-1");
}

TEST(Counterpart, InterleavedMessagesShareOneStreamingPlaceholder) {
    Counterpart counterpart = scripted();
    counterpart.send("first", 0);
    counterpart.send("second", 100);
    // A single jump past every due time plays all the steps of both turns.
    counterpart.advance(1'000'000);
    // In id order: the first placeholder was orphaned when the second took over the stream.
    const std::vector<std::string> expected = {"How can I help you today?", "first", "second", "",
                                               final_reply("second", 2), final_reply("second", 2)};
    // Both turns end with the reply to the latest message, so "second" with turn 2 appears twice
    // and "first" gets no reply of its own.
    EXPECT_EQ(texts_of(counterpart), expected);
    EXPECT_EQ(counterpart.question()->correlation_id, "q-2");
}

TEST(Counterpart, AnswersOnlyTheStandingQuestion) {
    struct Case {
        std::optional<std::string> choice, text;
        std::string reply;
    };
    const Case cases[] = {
        {"apply", std::nullopt, "Understood — Apply it."},
        {"later", std::nullopt, "Understood — later."},  // not offered: the id stands for the label
        {std::nullopt, "only the EU book", "Noted: “only the EU book”."},
        {std::nullopt, std::nullopt, "No problem — leaving it as it is."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Each case needs a fresh counterpart, because answering uses up the question.
        Counterpart counterpart = scripted();
        counterpart.send("go", 0);
        // Late enough for the whole turn sent at 0: the reply is complete at 1400 and the question
        // stands from 1900.
        counterpart.advance(5000);
        // A wrong id is refused without disturbing the standing question, as the accepted answer
        // on the next line shows.
        EXPECT_FALSE(counterpart.answer("q-2", c.choice, c.text, 6000));
        EXPECT_TRUE(counterpart.answer("q-1", c.choice, c.text, 6000));
        EXPECT_EQ(texts_of(counterpart).back(), c.reply);
        EXPECT_EQ(counterpart.state(), 0);
        EXPECT_FALSE(counterpart.answer("q-1", c.choice, c.text, 7000));  // already answered
    }
}

}  // namespace
}  // namespace velmar::hub
