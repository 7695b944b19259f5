/*
 * Pins the exact JSON text of outgoing client frames and the way incoming server text is sorted
 * into typed messages. Writer output is compared as whole strings, so field order and the lack of
 * spaces are part of the expectation. The decoding tests hand raw text to decode_server_frame,
 * then look at the variant it yields or at the exact error text when it refuses. The last test
 * covers the description given for a frame that could not be decoded, which has to stay short and
 * keep sign-in content out.
 */
#include <utility>

#include <gtest/gtest.h>

#include "net/session/frames.hpp"

namespace velmar::session {
namespace {

TEST(ClientFrames, RegistrationAndHeartbeatAreCompactJson) {
    EXPECT_EQ(write_registration_request(""),
              R"({"clientOriginatingMessageTypeId":"AuthIdRegistrationRequest","secretUniqueId":""})");
    EXPECT_EQ(write_registration_request("a\"b\\c\n\x01\xC3\xA9"),
              "{\"clientOriginatingMessageTypeId\":\"AuthIdRegistrationRequest\",\"secretUniqueId\":\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\"}");
    EXPECT_EQ(write_client_heartbeat(1'700'000'000'123),
              R"({"clientOriginatingMessageTypeId":"ClientHeartbeat","timestamp":1700000000123})");
    // A timestamp below zero is written as 0, not as a negative number.
    EXPECT_EQ(write_client_heartbeat(-5), R"({"clientOriginatingMessageTypeId":"ClientHeartbeat","timestamp":0})");
}

TEST(ServerFrames, SignInAnswersAndOtherFrames) {
    // The type field comes second and an unknown "extra" field follows, so neither field order nor
    // additions may break decoding. The text after the semicolon survives here; cutting it off is
    // the job of store_session_secret.
    const auto registration = decode_server_frame(
        R"({"userEmail":"ana@example.com","serverOriginatingMessageTypeId":"AuthIdRegistrationResponse","secureId":"S-1;impersonate=x","serverVersion":"9.1","extra":[1]})");
    ASSERT_TRUE(registration) << registration.error().text();
    EXPECT_EQ(registration->type_id, "AuthIdRegistrationResponse");
    EXPECT_EQ(std::get<Registration>(registration->message), (Registration{"ana@example.com", "S-1;impersonate=x", "9.1"}));

    const auto redirect = decode_server_frame(
        R"({"serverOriginatingMessageTypeId":"AuthElevationRedirectRequest","correlationId":null,"browseToUri":"https://sign.in/"})");
    ASSERT_TRUE(redirect);
    // A JSON null for correlationId decodes to an empty optional, which differs from the field
    // holding a string, as the next frame shows.
    EXPECT_EQ(std::get<Redirect>(redirect->message), (Redirect{std::nullopt, "https://sign.in/"}));
    const auto with_id = decode_server_frame(
        R"({"serverOriginatingMessageTypeId":"AuthElevationRedirectRequest","correlationId":"c-1","browseToUri":"https://sign.in/"})");
    ASSERT_TRUE(with_id);
    EXPECT_EQ(std::get<Redirect>(with_id->message).correlation_id, "c-1");

    const std::string heartbeat = R"({"serverOriginatingMessageTypeId":"ServerHeartbeat"})";
    const auto other = decode_server_frame(heartbeat);
    ASSERT_TRUE(other);
    EXPECT_TRUE(std::holds_alternative<OtherMessage>(other->message));
    // A type without its own message struct is still a successful decode, and the raw frame text
    // is kept beside it.
    EXPECT_EQ(other->text, heartbeat);

    // Letter case matters: this is not a registration, and its body is not examined.
    const auto lower = decode_server_frame(R"({"serverOriginatingMessageTypeId":"authidregistrationresponse"})");
    ASSERT_TRUE(lower);
    EXPECT_TRUE(std::holds_alternative<OtherMessage>(lower->message));

    // When the key is repeated, the last value decides. The frame therefore counts as "Later", and
    // the registration fields it lacks are not missed.
    const auto twice = decode_server_frame(
        R"({"serverOriginatingMessageTypeId":"AuthIdRegistrationResponse","serverOriginatingMessageTypeId":"Later"})");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->type_id, "Later");
}

TEST(ServerFrames, MalformedFramesAreDecodeErrors) {
    // Each text breaks at a different stage: JSON syntax, object shape, type field, then the
    // fields of the named message. Columns count from 1. In "not json" the letter n can only begin
    // null, so the o in column 2 is the first wrong character. In the last case the object ends at
    // column 52, a space follows, and the stray word starts at 54.
    constexpr std::pair<std::string_view, std::string_view> kCases[] = {
        {"not json", "expected ident at line 1 column 2"},
        {"[1,2]", "server frame is not a JSON object"},
        {R"({"type":"x"})", "missing field `serverOriginatingMessageTypeId`"},
        {R"({"serverOriginatingMessageTypeId":5})", "invalid type for `serverOriginatingMessageTypeId`, expected a string"},
        {R"({"serverOriginatingMessageTypeId":"AuthIdRegistrationResponse","userEmail":"a","secureId":"s"})", "missing field `serverVersion`"},
        {R"({"serverOriginatingMessageTypeId":"AuthIdRegistrationResponse","userEmail":"a","secureId":7,"serverVersion":"1"})",
         "invalid type: integer `7`, expected a string"},
        {R"({"serverOriginatingMessageTypeId":"AuthElevationRedirectRequest","correlationId":"c"})", "missing field `browseToUri`"},
        {R"({"serverOriginatingMessageTypeId":"ServerHeartbeat"} trailing)", "trailing characters at line 1 column 54"},
    };
    for (const auto& [text, error] : kCases) {
        SCOPED_TRACE(std::string(text));
        const auto decoded = decode_server_frame(text);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().text(), error);
    }
}

TEST(ServerFrames, UndecodableTextIsCutButSignInContentIsWithheld) {
    const std::string long_text(400, 'x');
    EXPECT_EQ(describe_undecodable(long_text), std::string(300, 'x'));
    EXPECT_EQ(describe_undecodable("short"), "short");
    // 300 characters, not bytes: a two-byte character counts once.
    std::string accented;
    for (int i = 0; i < 310; ++i) accented += "\xC3\xA9";
    // 310 letters of two bytes each are cut to 300 letters, which makes 600 bytes.
    EXPECT_EQ(describe_undecodable(accented).size(), 600u);

    // This frame has the sign-in type but lacks userEmail and serverVersion, so it cannot be
    // decoded although it carries a secureId. Its description must give the type and the byte
    // length in place of the content.
    const std::string leaking =
        R"({"serverOriginatingMessageTypeId":"AuthIdRegistrationResponse","secureId":"TOP-SECRET"})";
    const std::string said = describe_undecodable(leaking);
    EXPECT_EQ(said.find("TOP-SECRET"), std::string::npos);
    EXPECT_NE(said.find("AuthIdRegistrationResponse"), std::string::npos);
    EXPECT_NE(said.find(std::to_string(leaking.size())), std::string::npos);
}

}  // namespace
}  // namespace velmar::session
