#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "hub/hub/session.hpp"
#include "hub/hub/tests/rows.hpp"

namespace velmar::hub {
namespace {

using namespace testing_rows;

TEST(Inspect, DocumentsByEventKind) {
    struct Case {
        const char* what;
        std::shared_ptr<const TranscriptEvent> event;
        std::string document;
    };
    const Case cases[] = {
        {"message", message("e", "c", "ann", "hello"), "hello"},
        {"email with empty body", event_of(TranscriptEventKind::kEmail, "e", "c",
                                           [](TranscriptEvent& e) {
                                               e.sender = "bob@x.org";
                                               e.subject = "Q3";
                                           }),
         "From: bob@x.org\nSubject: Q3\n\n"},
        {"file", event_of(TranscriptEventKind::kFile, "e", "c",
                          [](TranscriptEvent& e) {
                              e.filename = "a.csv";
                              e.mime_type = "text/csv";
                              e.file_url = "u";
                          }),
         R"({"filename":"a.csv","mimeType":"text/csv","fileUrl":"u"})"},
        {"tool call without parameters", event_of(TranscriptEventKind::kToolCall, "e", "c",
                                                  [](TranscriptEvent& e) {
                                                      e.user_message = "go";
                                                      e.service_name = "export";
                                                  }),
         "{\n  \"userMessage\": \"go\",\n  \"serviceName\": \"export\",\n  \"parameters\": {}\n}"},
        {"tool call with parameters", event_of(TranscriptEventKind::kToolCall, "e", "c",
                                               [](TranscriptEvent& e) {
                                                   e.user_message = "go";
                                                   e.service_name = "export";
                                                   e.parameters = R"({"n":1})";
                                               }),
         "{\n  \"userMessage\": \"go\",\n  \"serviceName\": \"export\",\n  \"parameters\": {\n    \"n\": 1\n  }\n}"},
        {"tool result with files", event_of(TranscriptEventKind::kToolResult, "e", "c",
                                            [](TranscriptEvent& e) {
                                                e.result = "done";
                                                e.files = {"a.csv", "b\"x.pdf"};
                                            }),
         "done\n\nfiles: [\"a.csv\", \"b\\\"x.pdf\"]"},
        {"processing", event_of(TranscriptEventKind::kProcessing, "e", "c"), "(no payload document)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HubSession session("ann@example.org");
        session.set_events({c.event});
        const auto inspected = session.inspect(session.transcript().begin()->first);
        ASSERT_TRUE(inspected);
        EXPECT_EQ(inspected->second, c.document);
    }
}

TEST(Inspect, ChannelLabelFallsBackToTheKeyThenTheId) {
    HubSession session("ann@example.org");
    session.set_channels({channel("c-ops", "ops")});
    session.set_events({message("a", "c-ops", "ann", "x", 1), message("b", "c-gone", "ann", "y", 2)});
    session.set_greeting("s", "c-greet", "hi", 3);
    std::map<std::int64_t, std::string> labels;
    for (const auto& [id, entry] : session.transcript()) labels[entry.time] = session.inspect(id)->first.channel;
    EXPECT_EQ(labels[1], "ops");
    EXPECT_EQ(labels[2], "c-gone");
    EXPECT_FALSE(session.inspect(999));

    const auto greeting = std::find_if(session.transcript().begin(), session.transcript().end(),
                                       [](const auto& item) { return item.second.time == 3; });
    EXPECT_EQ(session.inspect(greeting->first)->second, "hi");  // no event: the entry's text
}

}  // namespace
}  // namespace velmar::hub
