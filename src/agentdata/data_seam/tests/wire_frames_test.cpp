/*
 * Checks how pushed server frames are sorted into change notices and subscription answers. Each
 * reader looks at the frame type first and then at the JSON body, and gives nothing for a frame
 * that is not its own.
 */
#include <gtest/gtest.h>

#include "agentdata/data_seam/wire/frames.hpp"

namespace velmar::data_seam::wire {
namespace {

session::ServerFrame frame_of(std::string type, std::string body) {
    return session::ServerFrame{std::move(type), std::move(body), {}};
}

TEST(SeamDataFrames, ChangeNoticesNameTheSchemaFromTheEventOrTheChannel) {
    struct Case {
        std::string_view body;
        std::optional<ChannelChange> change;
        bool data_event;
    };
    // The event's own schema wins over the channel, and an empty one falls back to it, so data/s
    // with schema "" reports s. Only lower-case op drop marks a drop. A data/ channel or the
    // DataChanged type is enough for a data event, even when no schema can be named and there is
    // no change to report.
    const Case kCases[] = {
        {R"({"channelId":"data/sales","event":{}})", ChannelChange{"sales", {}, false}, true},
        {R"({"event":{"eventTypeId":"DataChanged","schema":"x","table":"t","op":"drop"}})",
         ChannelChange{"x", "t", true}, true},
        {R"({"event":{"eventTypeId":"DataChanged","schema":"x","op":"DROP"}})", ChannelChange{"x", {}, false}, true},
        // the channel alone names no schema: nothing to report, but still a data event
        {R"({"channelId":"data/","event":{"eventTypeId":"DataChanged"}})", std::nullopt, true},
        {R"({"channelId":"data/s","event":{"schema":"","table":""}})", ChannelChange{"s", {}, false}, true},
        {R"({"channelId":"data/s","event":[1]})", ChannelChange{"s", {}, false}, true},
        {R"({"channelId":"feed/s","event":{"eventTypeId":"Other","schema":"x"}})", std::nullopt, false},
        {R"({"channelId":"data/s")", std::nullopt, false},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.body);
        const auto frame = frame_of("EventNotificationDTO", std::string(test.body));
        EXPECT_EQ(read_data_changed(frame), test.change);
        EXPECT_EQ(is_data_event(frame), test.data_event);
    }
    // The body is that of the first row; the frame type alone makes the readers refuse it.
    const auto other = frame_of("SomethingElseDTO", R"({"channelId":"data/sales","event":{}})");
    EXPECT_EQ(read_data_changed(other), std::nullopt);
    EXPECT_FALSE(is_data_event(other));
    EXPECT_EQ(read_subscribe_answer(other), std::nullopt);
}

TEST(SeamDataFrames, SubscriptionAnswersCutTheCorrelationSuffix) {
    // After subscribe- is removed, the text is cut at its last hyphen: data/a-b-c gives data/a-b,
    // and data/sales has none and stays whole. Only the exact word Accept leaves the reason empty;
    // lower-case accept counts as a refusal. Channels outside data/ give no answer.
    const std::pair<std::string_view, std::optional<SubscribeAnswer>> kCases[] = {
        {R"({"correlationId":"subscribe-data/sales-12","responseType":"Accept"})", SubscribeAnswer{"data/sales", {}}},
        {R"({"correlationId":"subscribe-data/a-b-c","responseType":"Accept"})", SubscribeAnswer{"data/a-b", {}}},
        {R"({"correlationId":"subscribe-data/sales","responseType":"Reject","message":"no rights"})",
         SubscribeAnswer{"data/sales", "no rights"}},
        {R"({"correlationId":"subscribe-data/sales","responseType":"accept","message":""})",
         SubscribeAnswer{"data/sales", "(no reason given)"}},
        {R"({"correlationId":"subscribe-feed/x","responseType":"Accept"})", std::nullopt},
        {R"({"correlationId":7})", std::nullopt},
    };
    for (const auto& [body, answer] : kCases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(read_subscribe_answer(frame_of("NewSubscriptionResponseDTO", std::string(body))), answer);
    }
}

}  // namespace
}  // namespace velmar::data_seam::wire
