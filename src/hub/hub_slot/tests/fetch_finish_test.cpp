// The REST finish steps box what the pump reads: a decoded result, or the text of why not.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "hub/hub_slot/fetches.hpp"

namespace velmar::hub_slot {
namespace {

session::RestReply text_reply(std::uint16_t status, std::string body) {
    return session::RestReply{session::RestTextReply{status, std::move(body)}};
}

session::RestReply failed_reply(std::string text) { return session::RestReply{session::RestFailure{std::move(text)}}; }

// The error a boxed result of type T holds, or "ok" when it holds a value ("not boxed" when the
// step boxed something else).
template <class T>
std::string outcome(session::Payload payload) {
    T* result = payload.get<T>();
    if (result == nullptr) return "not boxed";
    return result->has_value() ? "ok" : result->error();
}

TEST(FetchFinish, OnlyAHistoryPageInsistsOnA200) {
    const std::pair<session::RestReply, std::string> history[] = {
        {text_reply(200, R"({"events":[]})"), "ok"},
        {text_reply(204, ""), "HTTP 204"},  // no page in it
        {text_reply(404, "missing"), "HTTP 404"},
        {failed_reply("connection refused"), "connection refused"},
        {session::RestReply{session::RestBinaryReply{200, {}}}, "a binary reply"},
    };
    for (const auto& [reply, expected] : history) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(outcome<HistoryPage>(history_page_finish("c-1", reply)), expected);
    }
    // The grants and an asset listing take any 2xx to their decoders.
    const std::pair<session::RestReply, std::string> lists[] = {
        {text_reply(200, "[]"), "ok"},
        {text_reply(204, "[]"), "ok"},
        {text_reply(404, "[]"), "HTTP 404"},
        {failed_reply("connection refused"), "connection refused"},
    };
    for (const auto& [reply, expected] : lists) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(outcome<GrantsResult>(grants_finish(reply)), expected);
        EXPECT_EQ(outcome<ListingResult>(asset_list_finish(reply)), expected);
    }
    EXPECT_EQ(outcome<PromptResult>(specialist_prompt_finish(failed_reply("timed out"))), "timed out");
}

}  // namespace
}  // namespace velmar::hub_slot
