// The hub in front of the live data-service arm, which speaks the real tool-call protocol to the
// loopback backend.
#include <gtest/gtest.h>

#include "dataview/dataview_feed/hub.hpp"
#include "dataview/dataview_feed/tests/adapter_fixtures.hpp"
#include "dataview/velmar_dataview/lib/machine_arm.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::dataview_feed {
namespace {

using test_support::HttpAnswer;
using test_support::HttpBackend;
using test_support::HttpSeen;

// Wraps a tool's answer the way the backend returns it: the inner JSON travels as a string, so
// write_string has to add the quotes and escapes. The text {"a":1} becomes
// {"response":{"text":"{\"a\":1}"}}.
std::string live_envelope(std::string_view text) {
    std::string body = R"({"response":{"text":)";
    json::write_string(text, body);
    body += "}}";
    return body;
}

TEST(DataViewHubLive, RoutesLiveAnswersToTheViewsThatAsked) {
    auto backend = HttpBackend::start([](const HttpSeen& seen) {
        // The answer is picked by what the request contains, not by arrival order, because the two
        // workers may send their requests in either order.
        if (seen.body.find("availableTypes") != std::string::npos)
            return HttpAnswer{.body = live_envelope(R"({"dataTypes": [{"type": "Trade", "name": "Trades"}]})")};
        return HttpAnswer{.body = live_envelope(
                              R"({"tree": {"columns": [{"id": "book"}], "root": {"children": {"B1": {"aggregates": ["B1"]}}}}})")};
    });
    auto pool = session::RestPool::start_ungated(session::RestConfig{.base = backend->base_url(), .workers = 2});
    velmar_dataview::MachineArm arm(pool, [] { return true; });
    DataViewHub hub;
    FeedAdapter desks("Desks@1"), catalogue("Catalogue@2");
    desks.set_spec(testing_feed::desks_spec());
    desks.submit();  // superseded at once: only the latest submit may answer
    catalogue.handle_dialog_request(DialogRequest{DialogRequest::Types{}});

    // Answers arrive from worker threads at their own pace, so the whole round of draining,
    // pumping, routing and delivering is repeated until neither view waits. Draining again is
    // harmless once an outbox is empty.
    ASSERT_TRUE(test_support::wait_until([&] {
        for (FeedAdapter* view : {&desks, &catalogue}) hub.drain_commands(arm, *view);
        arm.pump();
        hub.route_replies(arm);
        for (FeedAdapter* view : {&desks, &catalogue}) hub.deliver(*view);
        return !desks.has_pending() && !catalogue.has_pending();
    }));
    ASSERT_TRUE(desks.answer_data());
    EXPECT_EQ(desks.answer_data()->rows()[0].label(), "B1");
    // The epoch is that of the second submit, so the shown answer is not the superseded one's.
    EXPECT_EQ(desks.answer_epoch(), 2u);
    EXPECT_EQ(catalogue.discovery_note(), "discovery: Trades");
    EXPECT_EQ(catalogue.take_dialog_replies().size(), 1u);
    // A catalogue request fills the dialog replies and leaves the view without data.
    EXPECT_FALSE(catalogue.answer_data());
    EXPECT_EQ(hub.unrouted(), 0u);
}

}  // namespace
}  // namespace velmar::dataview_feed
