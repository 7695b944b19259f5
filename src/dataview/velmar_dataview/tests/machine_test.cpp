/*
 * Drives a DataViewMachine by hand through its whole cycle. A request becomes a job, take_outbox
 * hands over the job's call, a reply is fed back under the entry's local id, and the result is
 * collected from take_replies for views or take_events for discovery and distinct values. Until
 * the transport is ready, which a test signals with transport_ready or on_session_ready, a request
 * waits in a queue. Each test builds its own machines, so ids start at 1 again, and a LogCapture
 * made beforehand collects the log where its text matters.
 */
#include <gtest/gtest.h>

#include "base/json/value.hpp"
#include "dataview/velmar_dataview/machine/decode.hpp"
#include "dataview/velmar_dataview/machine/machine.hpp"
#include "dataview/velmar_dataview/tests/answers.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_dataview {
namespace {

using session::RestReply;

// The text goes inside a tool envelope with HTTP status 200, so it passes the status and envelope
// checks before the document itself is read. Failures of the transport or the status are built
// from RestReply directly.
RestReply tool_reply(std::string_view text) { return RestReply{RestReply::Reply{200, tool_envelope(text)}}; }

// Two groups under one LONG column, x with 1 and y with 3. The distinct-values test needs the
// larger number to come second: it expects y before x, which plain document order would not give.
constexpr const char* kCountedTree = R"({"tree": {"columns": [{"id": "n", "returnType": "LONG"}],
    "root": {"children": {"x": {"aggregates": [1]}, "y": {"aggregates": [3]}}}}})";

// A key has at most one live data request. The cases differ in how far the first request got
// before the second arrives: still queued, in the outbox but not fetched, or fetched by the
// caller. In the first two the older call is taken back before the caller sees it. In the last it
// has already gone out, so it is reported through take_superseded instead.
TEST(DataViewMachine, ResubmittingAKeyDropsTheOlderRequestWhereverItIs) {
    enum Stage { kQueued, kInOutbox, kSent };
    struct Case {
        Stage stage;
        const char* counts;  // of the warning
        std::size_t calls;   // tool calls that ever reach the outbox
        std::size_t superseded;
    };
    // Traced for kInOutbox: the first request counts as in flight although nobody fetched it, the
    // second removes its outbox entry, and one call is seen in total with nothing superseded. For
    // kSent the first call was fetched, so the total is 2, and the one superseded entry stands for
    // the call already out.
    const Case kCases[] = {
        {kQueued, "with 0 in flight and 1 queued", 1, 0},
        {kInOutbox, "with 1 in flight and 0 queued", 1, 0},
        {kSent, "with 1 in flight and 0 queued", 2, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stage);
        test_support::LogCapture log;
        auto machine = DataViewMachine::new_default();
        std::size_t calls = 0;
        // Skipping this keeps the first request in the queue. The transport_ready further down
        // then releases the request that is left. In the other two cases that later call is a
        // repeat and must not add a second outbox entry.
        if (c.stage != kQueued) machine.transport_ready();
        const RequestId first = machine.request_data("view", view_named("a"));
        // Fetching the outbox is what separates kSent from kInOutbox. These entries are counted
        // here because the later take_outbox does not return them again.
        if (c.stage == kSent) calls += machine.take_outbox().size();
        const RequestId second = machine.request_data("view", view_named("b"));
        EXPECT_EQ(first.value, 1u);
        EXPECT_EQ(second.value, 2u);
        machine.transport_ready();
        const std::vector<OutboxEntry> outbox = machine.take_outbox();
        calls += outbox.size();
        EXPECT_EQ(calls, c.calls);
        // The body is checked as well as the id, to catch a machine that keeps the new number but
        // sends the old view.
        EXPECT_EQ(outbox.back().local_id, 2u);
        EXPECT_NE(outbox.back().request.body->find(R"("name":"b")"), std::string::npos);
        EXPECT_EQ(machine.take_superseded().size(), c.superseded);
        // The id in the warning is that of the new request, not of the one dropped. The ASSERT on
        // the count guards the indexing below it.
        const auto warnings = log.matching("[velmar-dataview] 'view' resubmitted (RequestId(2)) ");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].message.find(c.counts), std::string::npos) << warnings[0].message;
        EXPECT_EQ(warnings[0].level, log::Level::kWarn);

        // The older call's reply, if it still comes, finds no job.
        machine.on_reply(1, tool_reply(kCountedTree));
        // A reply can come in raw or already decoded. Both ways look for the job and log their own
        // line when there is none, so both are tried with the dead id 1.
        machine.on_decoded_reply(1, DataReply{});
        EXPECT_TRUE(machine.take_replies().empty());
        EXPECT_TRUE(log.contains("[velmar-dataview] reply for local id 1 has no job (cancelled); dropped"));
        EXPECT_TRUE(log.contains("[velmar-dataview] decoded reply for local id 1 has no job (cancelled); dropped"));
        // The late replies for id 1 must not have used up the job that now holds the key: request
        // 2 still gets its answer.
        machine.on_reply(2, tool_reply(kCountedTree));
        const std::vector<DataReply> replies = machine.take_replies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].id, second);
    }
}

// Covers the stage after the three above: the call is finished, but its answer still waits inside
// the machine. A new request under the same key removes that answer, so the caller cannot take old
// data for the reply to its newer question. Answers under other keys stay.
TEST(DataViewMachine, AnswerNotYetTakenIsWithdrawnByTheNextRequestUnderItsKey) {
    test_support::LogCapture log;
    auto machine = DataViewMachine::new_default();
    machine.transport_ready();
    machine.request_data("view", view_named("a"));
    machine.request_data("other", view_named("a"));
    machine.take_outbox();
    machine.on_reply(1, tool_reply(kCountedTree));
    machine.on_reply(2, tool_reply(kCountedTree));
    // Request 1's answer is withdrawn here without a warning, because its job has already ended.
    // Request 2's answer, under "other", is the single reply taken below.
    const RequestId again = machine.request_data("view", view_named("a"));
    EXPECT_FALSE(log.contains("resubmitted"));  // nothing was queued or in flight any more
    const std::vector<DataReply> replies = machine.take_replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].id.value, 2u);
    EXPECT_EQ(machine.cancel("never used"), (CancelCount{0, 0}));
    // Request 3 sits in the outbox, not yet fetched, which counts as in flight, so it shows up in
    // the second number. The unused key before it gives two zeros rather than an error.
    EXPECT_EQ(machine.cancel("view"), (CancelCount{0, 1}));
    EXPECT_EQ(again.value, 3u);
}

// The cases follow the layers a reply passes through: its form, the transport, the envelope, the
// HTTP status and the document. Wherever it fails, the caller gets one DataReply under its own
// request id with exactly one error text.
TEST(DataViewMachine, FailureTextsOfADataRequest) {
    // The 429 case has an empty body, so its text must come from the status alone. The last case
    // is the opposite: status and envelope are in order, and only the document inside has nothing
    // to offer.
    const std::tuple<RestReply, std::string> kCases[] = {
        {RestReply{RestReply::Binary{200, {}}}, "unexpected binary reply (HTTP 200)"},
        {RestReply{RestReply::Failed{"connection refused"}}, "transport: connection refused"},
        {RestReply{RestReply::Reply{200, R"({"timeout": true})"}}, "the server timed out waiting for the data service"},
        {RestReply{RestReply::Reply{429, ""}}, "rate limited by the server; try again shortly"},
        {tool_reply("{}"), "the data service answered with neither data nor errors"},
    };
    for (const auto& [reply, message] : kCases) {
        SCOPED_TRACE(message);
        auto machine = DataViewMachine::new_default();
        machine.transport_ready();
        const RequestId id = machine.request_data("view", view_named("a"));
        // at(0) throws when the machine made no call, which gtest reports as a failed test,
        // whereas indexing an empty vector would be undefined behaviour.
        machine.on_reply(machine.take_outbox().at(0).local_id, reply);
        const std::vector<DataReply> replies = machine.take_replies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].id, id);
        ASSERT_TRUE(replies[0].failed());
        EXPECT_EQ(std::get<DataReply::Failed>(replies[0].form).errors, std::vector<std::string>{message});
    }
}

// One call serves the warm-up and everyone who asks while it is under way. Once it is answered,
// the list comes from the cache.
TEST(DataViewMachine, TypesAreJoinedCachedAndWarmedUpOnce) {
    test_support::LogCapture log;
    auto machine = DataViewMachine::new_default();
    machine.on_session_ready(false, false);
    EXPECT_EQ(machine.jobs_queued(), 0u);
    machine.on_session_ready(true, true);  // ready: the warm-up call goes out
    // Both requests join the running job, so there is a single outbox entry, yet each keeps its
    // own id and gets its own event, in the order of asking. The warm-up itself produces no event,
    // which is why two are expected and not three.
    const RequestId first = machine.request_available_types();   // joins the warm-up
    const RequestId second = machine.request_available_types();
    std::vector<OutboxEntry> outbox = machine.take_outbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].request.priority, session::RestPriority::kHigh);
    EXPECT_EQ(*outbox[0].request.body, R"({"serviceName":"Brix:dataview:availableTypes","parameters":{}})");
    machine.on_reply(outbox[0].local_id, tool_reply(R"({"dataTypes": [{"type": "Trade"}]})"));
    EXPECT_FALSE(log.contains("warm-up landed"));  // the job had waiters by then
    std::vector<DataViewEvent> events = machine.take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, first);
    EXPECT_EQ(events[1].id, second);
    EXPECT_EQ(form_of<DataViewEvent::Types>(events[1]).types.at(0).name, "Trade");

    // Answered from the cache: the event can be taken at once, without a call or a reply, and it
    // still carries a fresh id. After that, start_warm_up reports that it started nothing.
    const RequestId cached = machine.request_available_types();
    EXPECT_TRUE(machine.take_outbox().empty());
    events = machine.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, cached);
    EXPECT_FALSE(machine.start_warm_up());
}

// Nobody waits for the result of a warm-up, so its failure goes to the log and makes no event.
TEST(DataViewMachine, AFailedWarmUpIsLoggedOnceAndNotRetried) {
    test_support::LogCapture log;
    auto machine = DataViewMachine::new_default();
    machine.transport_ready();
    EXPECT_TRUE(machine.start_warm_up());
    machine.on_reply(machine.take_outbox().at(0).local_id, RestReply{RestReply::Reply{500, R"({"message": "x"})"}});
    EXPECT_TRUE(log.contains("[velmar-dataview] the catalogue warm-up failed (HTTP 500: x); the next dialog asks for itself"));
    EXPECT_TRUE(machine.take_events().empty());
    // This is false although nothing was cached: the failed attempt uses up the one warm-up, and
    // the list is fetched only when somebody asks for it.
    EXPECT_FALSE(machine.start_warm_up());
    EXPECT_TRUE(machine.take_outbox().empty());

    // A caller that joined the failing call hears of it instead of the log.
    auto joined = DataViewMachine::new_default();
    joined.transport_ready();
    joined.start_warm_up();
    // Joining gives the job a waiter, so its failure is delivered as an event, with the lookup's
    // name in front. The reply is HTTP 200 with a good envelope; what fails is parsing the text
    // inside.
    const RequestId asked = joined.request_available_types();
    joined.on_reply(joined.take_outbox().at(0).local_id, tool_reply("not json"));
    const std::vector<DataViewEvent> events = joined.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, asked);
    EXPECT_TRUE(form_of<DataViewEvent::Failed>(events[0]).message.starts_with("availableTypes: "));
    // The capture has been running since the start of the test, so the single match is the first
    // machine's line. A second one would mean that the joined machine had logged its failure too.
    EXPECT_EQ(log.matching("warm-up failed").size(), 1u);
}

// The type name, compared with its case, is the key both for joining a running call and for the
// cache.
TEST(DataViewMachine, FieldsByExactTypeCachedAfterTheirFirstAnswer) {
    auto machine = DataViewMachine::new_default();
    machine.transport_ready();
    machine.request_available_fields("Trade");
    machine.request_available_fields("trade");
    // Joins the first call for "Trade" even though one for "trade" was made in between. Three
    // requests thus give two calls, and the events come as Trade, Trade and then the failed trade.
    const RequestId joined = machine.request_available_fields("Trade");
    std::vector<OutboxEntry> outbox = machine.take_outbox();
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(*outbox[0].request.body,
              R"({"serviceName":"Brix:dataview:availableFields","parameters":{"requestBody":{"dataType":"Trade"}}})");
    machine.on_reply(outbox[0].local_id, tool_reply(R"({"fields": [{"id": "Trade.book"}]})"));
    machine.on_reply(outbox[1].local_id, tool_reply("{oops"));
    std::vector<DataViewEvent> events = machine.take_events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].id, joined);
    EXPECT_EQ(form_of<DataViewEvent::Fields>(events[1]).fields.at(0).id, "Trade.book");
    EXPECT_TRUE(form_of<DataViewEvent::Failed>(events[2]).message.starts_with("availableFields: "));

    machine.request_available_fields("Trade");
    EXPECT_TRUE(machine.take_outbox().empty());
    machine.request_available_fields("trade");  // its failure cached nothing
    EXPECT_EQ(machine.take_outbox().size(), 1u);
}

// Properties, roles and default views are neither joined nor cached: the two equal role requests
// give two calls. A machine of the seam family answers a role request by itself.
TEST(DataViewMachine, OtherLookupsAskEveryTimeAndSeamAnswersThemAtOnce) {
    auto brix = DataViewMachine::new_default();
    brix.transport_ready();
    brix.request_available_properties("T");
    brix.request_available_roles("T");
    brix.request_default_specs("T", "PM");
    brix.request_available_roles("T");
    // The entries stand in the order of asking: properties, roles, defaults, roles. Only entries 1
    // and 2 are answered below, so two events are expected while the other jobs stay open.
    const std::vector<OutboxEntry> outbox = brix.take_outbox();
    ASSERT_EQ(outbox.size(), 4u);
    EXPECT_EQ(*outbox[0].request.body, R"({"serviceName":"Brix:dataview:availableProperties",)"
                                       R"("parameters":{"requestBody":{"dataType":"T","includeValues":true}}})");
    EXPECT_EQ(*outbox[2].request.body, R"({"serviceName":"Brix:dataview:defaultDataViewSpecs",)"
                                       R"("parameters":{"requestBody":{"dataType":"T","roleId":"PM"}}})");
    brix.on_reply(outbox[1].local_id, tool_reply(R"({"roles": [{"id": "PM"}]})"));
    brix.on_reply(outbox[2].local_id, tool_reply(R"({"dataViewSpecs": 1})"));
    const std::vector<DataViewEvent> events = brix.take_events();
    ASSERT_EQ(events.size(), 2u);
    // The reply gives the role an id and no name, so the name falls back to the id.
    EXPECT_EQ(form_of<DataViewEvent::Roles>(events[0]).roles.at(0).name, "PM");
    EXPECT_TRUE(form_of<DataViewEvent::Failed>(events[1]).message.starts_with("defaultDataViewSpecs: "));

    // The transport is not ready yet, so the empty role list can only come from the machine
    // itself. A request for types does go over the wire in this family, under a service name of
    // its own.
    DataViewMachine seam(ToolFamily::kSeam);
    const RequestId roles = seam.request_available_roles("T");
    EXPECT_FALSE(seam.start_warm_up());
    const std::vector<DataViewEvent> at_once = seam.take_events();
    ASSERT_EQ(at_once.size(), 1u);
    EXPECT_EQ(at_once[0].id, roles);
    EXPECT_TRUE(form_of<DataViewEvent::Roles>(at_once[0]).roles.empty());
    seam.transport_ready();
    seam.request_available_types();
    EXPECT_EQ(*seam.take_outbox().at(0).request.body, R"({"serviceName":"seamAvailableTypes","parameters":{}})");
}

// A distinct-values lookup is sent as an ordinary data request, for a view made up for the purpose
// and named after the field. The labels of the answer's groups become the values.
TEST(DataViewMachine, DistinctValuesFromATreeAndTheirFailures) {
    auto machine = DataViewMachine::new_default();
    machine.transport_ready();
    const RequestId asked = machine.request_distinct_values(DataSpec{.type = "Trade"}, "n");
    machine.request_distinct_values(DataSpec{.type = "Trade"}, "n");  // never joined
    std::vector<OutboxEntry> outbox = machine.take_outbox();
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(outbox[0].request.priority, session::RestPriority::kHigh);
    EXPECT_NE(outbox[0].request.body->find(R"("serviceName":"Brix:dataview:requestData")"), std::string::npos);
    EXPECT_NE(outbox[0].request.body->find(R"("requestBody":{"name":"Distinct values of n")"), std::string::npos);
    machine.on_reply(outbox[0].local_id, tool_reply(kCountedTree));
    // Errors from the top level and from the metadata are collected in that order into one text:
    // "a", "b" and "c" become "a; b; c".
    machine.on_reply(outbox[1].local_id, tool_reply(R"({"errors": ["a", "b"], "metadata": {"errorMessages": ["c"]}})"));
    const std::vector<DataViewEvent> events = machine.take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, asked);
    EXPECT_EQ(form_of<DataViewEvent::Values>(events[0]).values, (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(form_of<DataViewEvent::Failed>(events[1]).message, "a; b; c");

    // values_event is called directly for two replies that the exchange above did not produce. A
    // pivot is refused, and a failure without texts stays a failure with an empty message instead
    // of turning into an empty list of values.
    const DataReply pivot{DataReply::Pivot{}, asked};
    EXPECT_EQ(form_of<DataViewEvent::Failed>(values_event("n", pivot)).message, "the values request answered a pivot");
    EXPECT_EQ(form_of<DataViewEvent::Failed>(values_event("n", DataReply{DataReply::Failed{}, asked})).message, "");
}

// A reply can be decoded outside the machine: decode_plan hands out a step, running the step on
// the raw reply gives a payload, and the payload is handed back through on_decoded_reply. Here the
// data job gets such a step, while the types job and the unknown id 99 get none.
TEST(DataViewMachine, DecodedPayloadsReachOnlyTheirOwnKindOfJob) {
    auto machine = DataViewMachine::new_default();
    machine.transport_ready();
    const RequestId types = machine.request_available_types();
    const RequestId data = machine.request_data("view", view_named("a"));
    const RequestId roles = machine.request_available_roles("T");
    const std::vector<OutboxEntry> outbox = machine.take_outbox();
    EXPECT_FALSE(machine.decode_plan(outbox[0].local_id));
    EXPECT_FALSE(machine.decode_plan(99));
    std::optional<session::FinishStep> step = machine.decode_plan(outbox[1].local_id);
    ASSERT_TRUE(step);
    // The step needs nothing but the raw reply and puts the request's id on the result itself. A
    // reply it cannot use becomes a Failed payload, not a missing one.
    session::Payload payload = (*step)(RestReply{RestReply::Binary{200, {1}}});
    DataReply* decoded = payload.get<DataReply>();
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->id, data);
    EXPECT_EQ(std::get<DataReply::Failed>(decoded->form).errors.at(0), "unexpected binary reply (HTTP 200)");

    // The first two calls hand over the wrong kind of payload on purpose. Such a job is not left
    // hanging: it ends with a Failed event under the id of whoever asked. The third call matches
    // its job and ends up among the replies.
    machine.on_decoded_reply(outbox[0].local_id, DataReply{});
    machine.on_decoded_values(outbox[2].local_id, DataViewEvent{});
    machine.on_decoded_reply(outbox[1].local_id, std::move(*decoded));
    const std::vector<DataViewEvent> events = machine.take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, types);
    EXPECT_EQ(form_of<DataViewEvent::Failed>(events[0]).message, "a decoded payload arrived for a discovery job");
    EXPECT_EQ(events[1].id, roles);
    EXPECT_EQ(form_of<DataViewEvent::Failed>(events[1]).message, "a decoded values payload arrived for another job");
    EXPECT_EQ(machine.take_replies().size(), 1u);
}

// Keeps what it is handed, numbering the data samples.
struct RecordingCapture final : CaptureSink {
    // Key and document are copied into strings, because a string_view does not own its text and
    // the test reads them after the call has returned. The size is taken after the insertion, so
    // samples are numbered from 1; that is the capture_sample=1 in the log line.
    Queued capture_data(std::string_view key, std::string_view document) override {
        std::lock_guard guard(lock);
        data.emplace_back(key, document);
        return {true, data.size()};
    }
    // Kind and key are enough to show that a lookup reached the sink, so the document is dropped.
    Queued capture_discovery(std::string_view kind, std::string_view key, std::string_view) override {
        std::lock_guard guard(lock);
        discovery.push_back(fmt::format("{}|{}", kind, key));
        return {};
    }
    // Both capture methods hold this while they write, so calls from several threads cannot mix.
    // The test reads without it, since its own thread does all the work.
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> data;
    std::vector<std::string> discovery;
};

// The data replies go through the decode step and the default specs through on_reply, and both
// routes must reach the sink.
TEST(DataViewMachine, CaptureTakesAnswersOnEitherPathWithOneMemoryLineOnTheWorker) {
    test_support::LogCapture log;
    auto capture = std::make_shared<RecordingCapture>();
    auto machine = DataViewMachine::new_default();
    machine.transport_ready();
    machine.request_data("before", view_named("a"));  // no sink yet: no key, nothing captured
    // The place of this line matters: it comes after the first request and before the others. All
    // three data replies reach the caller, but only two are expected in the sink.
    machine.set_capture(capture);
    machine.request_data("one", view_named("a"));
    machine.request_data("two", view_named("a"));
    machine.request_default_specs("T", "PM");
    const std::vector<OutboxEntry> outbox = machine.take_outbox();
    for (const std::size_t index : {0, 1, 2}) {
        session::Payload payload = (*machine.decode_plan(outbox[index].local_id))(tool_reply(kCountedTree));
        machine.on_decoded_reply(outbox[index].local_id, std::move(*payload.get<DataReply>()));
    }
    machine.on_reply(outbox[3].local_id, tool_reply(R"({"dataViewSpecs": []})"));
    EXPECT_EQ(machine.take_replies().size(), 3u);

    ASSERT_EQ(capture->data.size(), 2u);
    std::string key;
    view_named("a").to_text(key);
    EXPECT_EQ(capture->data[0].first, key);
    EXPECT_EQ(capture->data[0].second, kCountedTree);
    // A lookup with two arguments joins them into one key with the control character \x1f, which
    // keeps type and role apart. The escape ends before the P because P is not a hex digit.
    EXPECT_EQ(capture->discovery, std::vector<std::string>{"defaults|T\x1fPM"});
    const auto lines = log.matching("[data-memory] request=");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].target, "velmar_dataview::memory");
    const std::string hash = fnv1a_key_hash(key);
    EXPECT_EQ(hash.size(), 16u);
    // Request 2 is the first one made with the sink in place. The two sizes differ by the
    // envelope: one counts the whole HTTP body, the other only the document inside it.
    EXPECT_EQ(lines[0].message, fmt::format("[data-memory] request=2 spec={} envelope_utf8_bytes={} "
                                            "document_utf8_bytes={} capture_queued=true capture_sample=1",
                                            hash, std::get<RestReply::Reply>(tool_reply(kCountedTree).value).body.size(),
                                            std::string_view(kCountedTree).size()));
    // Requests "one" and "two" ask for the same view and so share a hash: the capture key is the
    // text of the view, not the key of the request.
    EXPECT_NE(lines[1].message.find(" spec=" + hash + " "), std::string::npos);
    // The expected log line above is built with this same function, so it would not notice a
    // change in the hash. These fixed values do.
    EXPECT_EQ(fnv1a_key_hash(""), "cbf29ce484222325");
    EXPECT_EQ(fnv1a_key_hash("a"), "af63dc4c8601ec8c");
}

}  // namespace
}  // namespace velmar::velmar_dataview
