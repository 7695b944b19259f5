/*
 * Checks the helpers behind the assistants: decoding the specialist prompt reply, building its
 * query and path, wording the review greeting and comparing profiles. The decoder returns either a
 * prompt or an error text in one variant, so its tests compare the alternative first and the
 * content second.
 */
#include "hub/velmar_hub/assistants.hpp"

#include <gtest/gtest.h>

namespace velmar::velmar_hub {
namespace {

TEST(SpecialistPrompt, DecodesPromptsAndErrors) {
    struct Case {
        std::uint16_t status;
        const char* body;
        std::variant<SpecialistPrompt, std::string> want;
    };
    // The statuses probe both ends of the accepted range: 200 and 299 decode the body, while 199
    // and 300 fail although their body holds a valid prompt. An empty prompt is still a prompt,
    // but an empty error message is left out of the text.
    const Case cases[] = {
        {200, R"({"prompt":"Be brief."})", SpecialistPrompt{"Be brief."}},
        {299, R"({"prompt":""})", SpecialistPrompt{""}},
        {200, R"({"prompt":3})", std::string("the specialist-prompt reply carried no 'prompt' text")},
        {200, R"(["prompt"])", std::string("the specialist-prompt reply carried no 'prompt' text")},
        {404, R"({"message":"no such specialist"})", std::string("HTTP 404: no such specialist")},
        {404, R"({"message":""})", std::string("HTTP 404")},
        {404, "not json", std::string("HTTP 404")},
        {199, R"({"prompt":"x"})", std::string("HTTP 199")},
        {300, R"({"prompt":"x"})", std::string("HTTP 300")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.body);
        const auto got = decode_specialist_prompt(c.status, c.body);
        // This has to stop the test on a mismatch, because std::get below throws when the two
        // variants hold different alternatives.
        ASSERT_EQ(got.index(), c.want.index());
        if (const auto* prompt = std::get_if<SpecialistPrompt>(&got))
            EXPECT_EQ(prompt->text, std::get<SpecialistPrompt>(c.want).text);
        else
            EXPECT_EQ(std::get<std::string>(got), std::get<std::string>(c.want));
    }
    // Just the prefix is compared, so the parser's own wording may change freely.
    const auto broken = decode_specialist_prompt(200, "{");
    ASSERT_TRUE(std::holds_alternative<std::string>(broken));
    EXPECT_TRUE(std::get<std::string>(broken).starts_with("undecodable specialist prompt: "));
}

// Without a session the query has two pairs; with one, the session is appended as the third.
TEST(SpecialistPrompt, QueryNamesTheTargetSessionLast) {
    EXPECT_EQ(specialist_prompt_query({"agent-creator", "REVIEW", std::nullopt}).size(), 2u);
    const auto pairs = specialist_prompt_query({"agent-creator", "REVIEW", "s1"});
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"targetSessionId", "s1"}));
    EXPECT_EQ(specialist_prompt_path(), "/api/specialist-prompt");
}

// A name of blanks counts as no name, yet a real name is quoted with its surrounding blanks
// untouched.
TEST(ReviewGreeting, QuotesTheNameAsGiven) {
    EXPECT_TRUE(review_greeting("   ").starts_with("Hi — tell me"));
    EXPECT_TRUE(review_greeting(std::nullopt).starts_with("Hi — tell me"));
    EXPECT_TRUE(review_greeting(" Daily report ").starts_with("Looking at “ Daily report ” — tell me"));
}

// Parameters compare in order: the same two pairs swapped make the profiles differ.
TEST(AssistantProfile, EqualityIsFieldByField) {
    EXPECT_EQ(hub_agent_profile(), hub_agent_profile());
    EXPECT_NE(hub_agent_profile(), agent_creator_profile());
    AssistantProfile two = agent_creator_profile();
    two.parameters = {{"b", "2"}, {"a", "1"}};
    AssistantProfile swapped = two;
    swapped.parameters = {{"a", "1"}, {"b", "2"}};
    EXPECT_NE(two, swapped);
}

}  // namespace
}  // namespace velmar::velmar_hub
