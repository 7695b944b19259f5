#include "access/velmar_user/replies.hpp"

#include <gtest/gtest.h>

#include <string>

#include "net/session/rest.hpp"

namespace velmar::velmar_user::replies_tests {

session::RestReply replies_text(std::uint16_t status, std::string body) {
    return {session::RestTextReply{status, std::move(body)}};
}
session::RestReply replies_bytes(std::uint16_t status, std::string bytes) {
    return {session::RestBinaryReply{status, {bytes.begin(), bytes.end()}}};
}

TEST(FinishUserReply, DecodesEachKindOfReply) {
    const struct {
        const char* name;
        session::RestReply reply;
        bool binary;
        const char* expected;  // the reply's rendering, or "none"
    } kCases[] = {
        {"listing", replies_text(200, R"( [{"id":3,"email":"a@x","name":" Ada ","displayName":"  "},)"
                                      R"({"id":4294967296,"email":"big@x","name":""},{"email":"noid@x"}])"),
         false,
         R"(Users(Ok([User { principal: User("a@x"), name: " Ada ", id: Some(3), display: "Ada", photo: Unknown }, )"
         R"(User { principal: User("big@x"), name: "", id: None, display: "big@x", photo: Unknown }])))"},
        {"me", replies_text(200, R"({"id":0,"email":"me@x","name":"Me"})"), false,
         R"(Me(Ok(User { principal: User("me@x"), name: "Me", id: Some(0), display: "Me", photo: Unknown })))"},
        {"me without id", replies_text(200, R"({"email":"me@x"})"), false, R"(Me(Err("no user in the reply")))"},
        {"system user", replies_text(200, R"({"id":1,"email":"system_user"})"), false,
         R"(Me(Err("no user in the reply")))"},
        {"text error status", replies_text(500, "[]"), false, "none"},
        {"text to a binary request", replies_text(200, "[]"), true, "none"},
        {"photo missing", replies_bytes(404, ""), true, "Photo(None)"},
        {"photo unreadable", replies_bytes(200, "not a picture"), true, "Photo(None)"},
        {"photo error status", replies_bytes(502, ""), true, "none"},
        {"transport failure", {session::RestFailure{"timed out"}}, false, "none"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.name);
        const auto decoded = finish_user_reply(test.reply, test.binary);
        EXPECT_EQ(decoded ? describe(*decoded) : std::string("none"), test.expected);
    }
    const auto broken = finish_user_reply(replies_text(200, "[1,"), false);
    ASSERT_TRUE(broken);
    EXPECT_TRUE(describe(*broken).starts_with("Users(Err("));
}

}  // namespace velmar::velmar_user::replies_tests
