// The request machine driven over a real REST pool against the loopback backend.
#include <thread>

#include <gtest/gtest.h>

#include "base/json/value.hpp"
#include "dataview/velmar_dataview/lib/machine_arm.hpp"
#include "dataview/velmar_dataview/lib/rest_link.hpp"
#include "dataview/velmar_dataview/tests/answers.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::velmar_dataview {
namespace {

using namespace std::chrono_literals;
using test_support::HttpAnswer;
using test_support::HttpBackend;
using test_support::HttpSeen;
using test_support::Latch;

// A single child keyed "B1"; the decoded row carries that key as its label.
constexpr const char* kBookTree =
    R"({"tree": {"columns": [{"id": "book"}], "root": {"children": {"B1": {"aggregates": ["B1"]}}}}})";

// The name of the view a requestData call asks for ("" for other calls).
std::string view_name(const HttpSeen& seen) {
    // A body that does not parse and a missing or non-text name both end as the empty string. The
    // name is copied because the parsed body dies with this call.
    auto body = json::parse(seen.body);
    const json::Value* name = body ? body->pointer("/parameters/requestBody/name") : nullptr;
    return name && name->as_string() ? std::string(*name->as_string()) : std::string();
}


// A machine, its pool on the backend and the link between them.
struct Live {
    // The machine is told that its transport is ready at once, so tests can send without a session
    // step. The link is declared after the pool and is therefore destroyed before it.
    explicit Live(const HttpBackend& backend, std::size_t workers = 2)
        : pool(session::RestPool::start_ungated(session::RestConfig{.base = backend.base_url(), .workers = workers})) {
        machine.transport_ready();
    }
    // Flushes, then pumps until `count` data replies and events have come back in total.
    void run_until(std::size_t count) {
        // The flush hands the machine's waiting calls to the pool; each pump then brings finished
        // ones back into the machine, from which they are taken. Results add up over repeated
        // calls, so count includes what earlier runs collected.
        link.flush(machine, pool);
        test_support::wait_until([&] {
            link.pump(machine, pool);
            for (DataReply& reply : machine.take_replies()) replies.push_back(std::move(reply));
            for (DataViewEvent& event : machine.take_events()) events.push_back(std::move(event));
            return replies.size() + events.size() >= count;
        }, 20s);
    }
    const DataReply::Failed& failure(RequestId id) const {
        for (const DataReply& reply : replies) {
            if (reply.id == id && reply.failed()) return std::get<DataReply::Failed>(reply.form);
        }
        // Returned in place of a missing failure, so a comparison fails with a readable text
        // instead of a crash. It is static because the caller gets a reference.
        static const DataReply::Failed kMissing{.errors = {"no failed reply"}};
        return kMissing;
    }

    DataViewMachine machine = DataViewMachine::new_default();
    session::RestPool pool;
    RestLink link;
    std::vector<DataReply> replies;
    std::vector<DataViewEvent> events;
};

TEST(LiveDataService, DataRequestIsAToolCallDecodedOnTheWorker) {
    test_support::LogCapture log;
    auto backend = HttpBackend::start([](const HttpSeen&) { return HttpAnswer{.body = tool_envelope(kBookTree)}; });
    Live live(*backend);
    const RequestId id = live.machine.request_data("view-1", view_named("positions"));
    live.run_until(1);
    ASSERT_EQ(live.replies.size(), 1u);
    EXPECT_EQ(live.replies[0].id, id);
    ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(live.replies[0].form));
    EXPECT_EQ(std::get<DataReply::Tree>(live.replies[0].form).answer.rows.to_nodes().at(0).label, "B1");

    const auto seen = backend->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/api/mcp");
    // The whole body is compared as text, so the order of the keys and the presence of empty lists
    // are part of what is pinned.
    EXPECT_EQ(seen[0].body, R"({"serviceName":"Brix:dataview:requestData","parameters":{"requestBody":)"
                            R"({"name":"positions","dataSpec":{"type":"Trade"},"rowGroupings":[],)"
                            R"("columnGroupings":[],"columns":[],"pivotColumns":[]}}})");
    // Matches the fixed start of the timing line; the measured times vary from run to run, so only
    // the wording around them is checked.
    const auto timing = log.matching("[velmar-dataview/Brix] reply #1 (200): queued ");
    ASSERT_EQ(timing.size(), 1u);
    EXPECT_EQ(timing[0].level, log::Level::kInfo);
    EXPECT_NE(timing[0].message.find(" ms | admission "), std::string::npos);
    EXPECT_TRUE(timing[0].message.ends_with(" ms")) << timing[0].message;
    EXPECT_EQ(live.link.pending(), 0u);
    EXPECT_FALSE(log.contains("[data-memory]"));  // nothing is captured
}

TEST(LiveDataService, FailureTextsReachTheAsker) {
    // Each view is named after its index here, and the backend uses that name to choose the
    // answer: view "3" gets the status 500 and its asker must read "HTTP 500: x". An empty body
    // with status 200 is a failure as well, and so is an answer that holds only warnings.
    const std::tuple<HttpAnswer, std::string> kCases[] = {
        {HttpAnswer{.status = 401}, "not authorised (sign in again)"},
        {HttpAnswer{.status = 403}, "not authorised (sign in again)"},
        {HttpAnswer{.status = 429}, "rate limited by the server; try again shortly"},
        {HttpAnswer{.status = 500, .body = R"({"message": "x"})"}, "HTTP 500: x"},
        {HttpAnswer{.status = 200, .body = ""}, "the connection closed before the tool answered"},
        {HttpAnswer{.body = tool_envelope(R"({"metadata": {"warningMessages": ["w"]}})")},
         "the data service answered with neither data nor errors"},
    };
    auto backend = HttpBackend::start([&](const HttpSeen& seen) {
        // stoul throws on an empty name, so this backend can serve nothing but requestData calls.
        // The cases are declared before the backend and so outlive the handler that refers to
        // them.
        return std::get<0>(kCases[std::stoul(view_name(seen))]);
    });
    Live live(*backend, 3);
    std::vector<RequestId> ids;
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        ids.push_back(live.machine.request_data(fmt::format("view-{}", index), view_named(std::to_string(index))));
    }
    live.run_until(std::size(kCases));
    // Three workers may finish in any order, so each failure is looked up by its request id.
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        SCOPED_TRACE(std::get<1>(kCases[index]));
        EXPECT_EQ(live.failure(ids[index]).errors, std::vector<std::string>{std::get<1>(kCases[index])});
    }
    // The warning from the last answer is kept beside the error, not lost with it.
    EXPECT_EQ(live.failure(ids.back()).warnings, std::vector<std::string>{"w"});
}

TEST(LiveDataService, TypesAreWarmedUpThenServedFromTheCache) {
    test_support::LogCapture log;
    auto backend = HttpBackend::start(
        [](const HttpSeen&) { return HttpAnswer{.body = tool_envelope(R"({"dataTypes": [{"type": "Trade"}, {"type": ""}]})")}; });
    Live live(*backend);
    live.machine.on_session_ready(true, true);
    live.link.flush(live.machine, live.pool);
    // The warm-up has no asker and delivers no event, so its log line is the only sign to wait
    // for. The answer lists two types, but the blank one is dropped, hence the count of 1.
    ASSERT_TRUE(test_support::wait_until([&] {
        live.link.pump(live.machine, live.pool);
        return log.contains("[velmar-dataview] the catalogue warm-up landed: 1 type(s)");
    }));
    const RequestId asked = live.machine.request_available_types();
    live.run_until(1);
    ASSERT_EQ(live.events.size(), 1u);
    EXPECT_EQ(live.events[0].id, asked);
    EXPECT_EQ(std::get<DataViewEvent::Types>(live.events[0].form).types.size(), 1u);
    // Still one call after the explicit lookup: the event was answered from what the warm-up had
    // stored.
    EXPECT_EQ(backend->request_count(), 1u);
    EXPECT_NE(backend->requests()[0].body.find("Brix:dataview:availableTypes"), std::string::npos);
}

TEST(LiveDataService, ASupersededCallIsAbandonedAndFreesItsWorker) {
    test_support::LogCapture log;
    // Declared before the backend so that it outlives the handler waiting on it.
    Latch server;
    auto backend = HttpBackend::start([&](const HttpSeen& seen) {
        if (view_name(seen) == "slow") server.wait();
        return HttpAnswer{.body = tool_envelope(kBookTree)};
    });
    Live live(*backend, 1);  // one worker: the newer call runs only once the older lets go
    live.machine.request_data("view", view_named("slow"));
    live.link.flush(live.machine, live.pool);
    // Waits until the older call has reached the backend. Without this it could still be queued
    // when replaced, and nothing in flight would be abandoned.
    ASSERT_TRUE(test_support::wait_until([&] { return backend->request_count() == 1; }));
    const RequestId newer = live.machine.request_data("view", view_named("fast"));
    live.run_until(1);
    // Released only after the newer reply is in, which shows that the worker was freed while the
    // server still held the older call. The blocked handler also needs it to finish.
    server.release();
    ASSERT_EQ(live.replies.size(), 1u);
    EXPECT_EQ(live.replies[0].id, newer);
    EXPECT_FALSE(live.replies[0].failed());
    EXPECT_EQ(live.link.abandoned(), 1u);
    EXPECT_EQ(live.link.pending(), 0u);
    EXPECT_TRUE(log.contains("[velmar-dataview] 'view' resubmitted (RequestId(2)) with 1 in flight and 0 queued"));
}

TEST(LiveDataService, ALongQueueWaitLogsASlowReply) {
    test_support::LogCapture log;
    auto backend = HttpBackend::start([](const HttpSeen& seen) {
        // The first call holds the only worker for 1100 ms, so the second spends about that long
        // in the queue.
        return HttpAnswer{.body = tool_envelope(kBookTree), .delay = view_name(seen) == "first" ? 1100ms : 0ms};
    });
    Live live(*backend, 1);
    live.machine.request_data("a", view_named("first"));
    live.machine.request_data("b", view_named("second"));  // waits behind the first on the one worker
    live.run_until(2);
    // Only one line is slow although the first call took just as long on the wire: the time spent
    // queued decides, not the time spent answering.
    EXPECT_EQ(log.matching("SLOW reply").size(), 1u);
    const auto slow = log.matching("[velmar-dataview/Brix] SLOW reply #2 (200): queued ");
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_EQ(slow[0].level, log::Level::kWarn);
}

TEST(LiveDataService, TheArmSendsNothingUntilTheSessionIsReady) {
    test_support::LogCapture log;
    auto backend = HttpBackend::start([](const HttpSeen& seen) {
        if (seen.body.find("availableTypes") != std::string::npos) {
            return HttpAnswer{.body = tool_envelope(R"({"dataTypes": [{"type": "Trade"}]})")};
        }
        return HttpAnswer{.body = tool_envelope(kBookTree)};
    });
    auto pool = session::RestPool::start_ungated(session::RestConfig{.base = backend->base_url(), .workers = 2});
    // The arm's gate reads this variable by reference, so setting it later opens the arm without
    // any further call.
    bool ready = false;
    MachineArm arm(pool, [&ready] { return ready; });
    DataServiceArm& service = arm;
    const RequestId kept = service.request_data("kept", view_named("kept"));
    service.request_data("dropped", view_named("dropped"));
    // Cancelled while still held back, so this request never becomes a call and produces no reply.
    service.cancel("dropped");
    const RequestId types = service.available_types();
    service.pump();
    // The pump decides on this thread: nothing was handed to the pool, so nothing can reach the backend.
    EXPECT_EQ(arm.link().pending(), 0u);
    EXPECT_EQ(backend->request_count(), 0u);

    ready = true;
    std::vector<DataReply> replies;
    std::vector<DataViewEvent> events;
    // Waits for both kinds, since the tree and the types come from separate calls and either may
    // arrive first.
    ASSERT_TRUE(test_support::wait_until([&] {
        service.pump();
        for (DataReply& reply : service.take_replies()) replies.push_back(std::move(reply));
        for (DataViewEvent& event : service.take_events()) events.push_back(std::move(event));
        return !replies.empty() && !events.empty();
    }));
    EXPECT_EQ(backend->request_count(), 2u);  // the warm-up found the waiting types lookup: no call of its own
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].id, kept);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, types);
    EXPECT_FALSE(log.contains("warm-up landed"));
}

TEST(ReplyDelivery, StatusTextsAndAPayloadOfAnotherKind) {
    using session::RestReply;
    // The text of a failure is left out: the status reads "failed" and not "x".
    EXPECT_EQ(status_text(RestReply{RestReply::Reply{404, ""}}), "404");
    EXPECT_EQ(status_text(RestReply{RestReply::Binary{200, {}}}), "200 (binary)");
    EXPECT_EQ(status_text(RestReply{RestReply::Failed{"x"}}), "failed");

    test_support::LogCapture log;
    auto machine = DataViewMachine::new_default();
    machine.transport_ready();
    const RequestId id = machine.request_data("view", view_named("a"));
    // Taking the outbox plays the part of the pool: it yields the local id under which the
    // completion is delivered, and leaves nothing behind to send.
    const LocalId local_id = machine.take_outbox().at(0).local_id;
    // The payload is a plain int, not a decoded answer, so the delivery must fall back to the raw
    // body. A wait of 999 ms is still logged as an ordinary reply, and the times left unset are
    // shown as 0.
    session::RestCompletion completion{.reply = RestReply{RestReply::Reply{200, tool_envelope(kBookTree)}},
                                       .payload = session::Payload::of(42),
                                       .queued_ms = 999};
    deliver_reply(machine, local_id, std::move(completion));
    EXPECT_TRUE(log.contains("[velmar-dataview] reply payload of an unexpected type; decoding inline"));
    EXPECT_TRUE(log.contains("[velmar-dataview/Brix] reply #1 (200): queued 999 ms | admission 0 ms | wire 0 ms | "
                             "decode 0 ms"));
    const std::vector<DataReply> replies = machine.take_replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].id, id);
    EXPECT_FALSE(replies[0].failed());

    // Nothing has to listen at this address: the outbox was emptied above, so the flush hands over
    // no call.
    session::RestPool pool = session::RestPool::start_ungated(session::RestConfig{.base = "http://127.0.0.1:9"});
    EXPECT_TRUE(flush_outbox(machine, pool).empty());
}

}  // namespace
}  // namespace velmar::velmar_dataview
