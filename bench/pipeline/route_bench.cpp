// Decoding and routing a stream of event frames into a store, one core; frames per second are
// the items/s figure.
#include <benchmark/benchmark.h>

#include <string>
#include <variant>
#include <vector>

#include "net/event_store/event_store.hpp"
#include "net/pipeline/event_route.hpp"
#include "net/pipeline/intake.hpp"
#include "net/pipeline/notification_decode.hpp"

namespace {

using namespace velmar;

// Joins the parts without escaping, so arguments must already be valid inside JSON strings. `keys`
// is a bare run of members, without braces, that lands in "event" beside "routingDetails". The
// timestamp literal is wider than 32 bits, so adding `seq` cannot overflow.
std::string frame(std::string_view type_id, const std::string& channel, const std::string& source, int seq,
                  std::string_view keys) {
    std::string text = R"({"channelId":")" + channel + R"(","event":{"eventTypeId":")" + std::string(type_id) +
                       R"(","routingDetails":{"sourceId":")" + source +
                       R"(","targetId":"","topic":"chat","timestamp":)" + std::to_string(1700000000000 + seq) +
                       R"(,"traceId":"t-)" + std::to_string(seq) + R"(","eventId":"ev-)" + std::to_string(seq) + "\"}";
    // Without this test an empty `keys` would leave a trailing comma, which is not valid JSON.
    if (!keys.empty()) text += "," + std::string(keys);
    return text + "}}";
}

// A conversation-shaped stream over 20 sessions: each turn is the user's input, the model's start,
// a run of fragments, its completion with a tool call, the tool's result and a state change.
std::vector<std::string> make_stream() {
    // Holds 870 frames in the end: 20 that add sessions, then 50 turns of 17 (input, start, twelve
    // fragments, completion, tool result, state).
    std::vector<std::string> frames;
    // Shared by all frames, so trace and event ids never repeat and timestamps rise by one from
    // frame to frame.
    int seq = 0;
    for (int session = 0; session < 20; ++session) {
        const std::string id = "s" + std::to_string(session);
        // The sessions come first because these frames name the "in-" and "out-" channels that the
        // turns below use; the two spellings must stay the same.
        frames.push_back(frame("Agent", "ctl", "system", seq++,
                               R"("agentSessionId":")" + id + R"(","verb":"add","sessionData":{"inputChannelId":"in-)" +
                                   id + R"(","outputChannelId":"out-)" + id +
                                   R"(","sessionBasicMetadata":{"name":"agent )" + id + R"("}})"));
    }
    for (int turn = 0; turn < 50; ++turn) {
        // Turns go round the sessions, so their frames interleave over time: s0 to s9 get three
        // turns each, s10 to s19 get two.
        const std::string id = "s" + std::to_string(turn % 20);
        const std::string in = "in-" + id, out = "out-" + id;
        frames.push_back(
            frame("Input", in, "user:u1", seq++, R"("text":"Show me the quarterly revenue by region","files":[])"));
        frames.push_back(frame("LLMStart", out, id, seq++, ""));
        for (int piece = 0; piece < 12; ++piece)
            frames.push_back(frame("LLMFragment", out, id, seq++, R"("text":"a few words of the answer ")"));
        frames.push_back(frame(
            "LLMComplete", out, id, seq++,
            R"("text":"Here is the query.","mcpCall":{"userMessage":"run","serviceName":"sql","parameters":{"q":"select 1"}},"failed":false)"));
        // The tool's result arrives on the session's input channel, as the user's text does, and
        // only the source tells them apart.
        frames.push_back(
            frame("MCPComplete", in, "tool", seq++,
                  R"("text":"3 rows","files":[{"fileName":"r.csv","mimeType":"text/csv","fileUrl":"u"}])"));
        frames.push_back(frame("ConversationState", "ctl", id, seq++, R"("state":"IDLE")"));
    }
    return frames;
}

// Each iteration starts from an empty store, so building it, the single commit and its destruction
// are part of the time.
void BM_DecodeRouteApply(benchmark::State& state) {
    const std::vector<std::string> frames = make_stream();
    for (auto _ : state) {
        event_store::EventStore store;
        for (const std::string& text : frames) {
            pipeline::NotificationOutcome outcome =
                pipeline::decode_notification(pipeline::kEventNotificationType, text);
            // get_if gives null when the outcome holds another alternative. Returning at once
            // keeps the null from being used below and stops a broken stream from yielding a
            // figure.
            auto* decoded = std::get_if<pipeline::Decoded>(&outcome);
            if (decoded == nullptr) {
                state.SkipWithError("a frame of the stream did not decode");
                return;
            }
            // Routing is an argument here, so it finishes before its writes are applied, and they
            // are applied before the next frame is routed against the same store. The notification
            // can be moved because it was decoded afresh in this pass; the text stays for the next
            // iteration.
            event_store::apply_store_writes(store, pipeline::route_notification(std::move(decoded->notification), store), 1);
        }
        benchmark::DoNotOptimize(store.commit());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
}
BENCHMARK(BM_DecodeRouteApply);

// The same stream through the store's intake, which first tries the asset, user-choice and reply
// readers by type name.
void BM_Ingest(benchmark::State& state) {
    const std::vector<std::string> frames = make_stream();
    for (auto _ : state) {
        event_store::EventStore store;
        for (const std::string& text : frames)
            pipeline::pipeline_ingest(store, pipeline::kEventNotificationType, text, 1);
        // One commit for the whole stream, as in BM_DecodeRouteApply, so the two rates can be
        // compared.
        benchmark::DoNotOptimize(store.commit());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
}
BENCHMARK(BM_Ingest);

// Uses no store, so the gap between this and BM_DecodeRouteApply is the cost of routing, applying,
// committing and the store's own lifetime.
void BM_DecodeOnly(benchmark::State& state) {
    const std::vector<std::string> frames = make_stream();
    for (auto _ : state)
        for (const std::string& text : frames)
            benchmark::DoNotOptimize(pipeline::decode_notification(pipeline::kEventNotificationType, text));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
}
BENCHMARK(BM_DecodeOnly);

}  // namespace
