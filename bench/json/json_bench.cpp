// Reading speed of the JSON toolkit on a reply-like document of about 32 MB: a schedule listing
// whose entries carry texts with escapes and non-ASCII letters, integers, fractions and nested
// parameter objects. RapidJSON's and simdjson's DOMs read the same text in the same run, as the
// yardsticks.
// BM_FramesTree / BM_FramesDocument decode a stream of small event notifications the way the
// client reads every inbound frame, through owning trees and through arena documents.
#include <malloc.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include "base/json/json.hpp"
#include "net/pipeline/notification_decode.hpp"
#include "net/protocol/records/backend_records.hpp"
#include "net/protocol/records/channel_records.hpp"
#include "net/protocol/records/message_records.hpp"
#include "net/protocol/records/routing_record.hpp"
#include "net/session/frames.hpp"
#include "support/cold_run.hpp"

namespace {

namespace json = velmar::json;

// Keep freed memory in the process between iterations: on virtual machines where a page fault
// costs microseconds, glibc handing the heap top back to the system after every tree would
// make the figures measure the kernel instead of the reader.
const bool kHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc accepts
    return true;
}();

const std::string& listing() {
    static const std::string text = [] {
        std::string out = "[";
        for (int entry = 0; out.size() < 32u * 1024 * 1024; ++entry) {
            if (entry > 0) out += ",\n";
            const std::string id = std::to_string(entry);
            out += R"({"scheduledCall":{"scheduleId":"sched-)" + id +
                   R"(","call":{"serviceName":"market.prices","parameters":{"symbols":["ACME","GLOBEX","INITECH"],"window":{"from":1718000000000,"to":1718086400000},"precision":0.0001,"label":"Zürich \u00e9t\u00e9 \"close\"","limit":250}},"frequency":"CRON","destinationChannelId":"chan-)" +
                   id + R"(","eventProperties":{"severity":"info","ratio":1.50,"tags":["a","b",null,true,false]},"frequencyProperties":{"cron":"*/5 * * * *"},"userId":)" +
                   std::to_string(1000 + entry) + R"(},"nextTriggerTimestamp":)" +
                   std::to_string(1718000000000LL + entry) +
                   R"(,"infoStatus":"OK","infoText":"next run in 5 minutes; last run took 1.25 s","unknownExtra":{"deep":[[1,2],[3,{"x":"y"}]]}})";
        }
        out += "]";
        return out;
    }();
    return text;
}

// Bytes the heap holds for live allocations, large mapped blocks included.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_ParseTree(benchmark::State& state) {
    const std::string& text = listing();
    velmar::bench::run_cold(state, [&] {
        const std::size_t before = heap_in_use();
        auto value = json::parse(text);
        // What the tree holds once read, as a multiple of the document's size.
        state.counters["memory_x"] =
            static_cast<double>(heap_in_use() - before) / static_cast<double>(text.size());
        benchmark::DoNotOptimize(value);
    });
    for (auto _ : state) {
        auto value = json::parse(text);
        if (!value) state.SkipWithError(value.error().text().c_str());
        benchmark::DoNotOptimize(value);
        state.PauseTiming();  // freeing the tree is measured by BM_FreeTree
        value = json::Value();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTree)->Unit(benchmark::kMillisecond);

// The same text into the arena document: nodes and strings in two arenas.
void BM_ParseDocument(benchmark::State& state) {
    const std::string& text = listing();
    velmar::bench::run_cold(state, [&] {
        const std::size_t before = heap_in_use();
        auto doc = json::Document::parse(text);
        state.counters["memory_x"] =
            static_cast<double>(heap_in_use() - before) / static_cast<double>(text.size());
        benchmark::DoNotOptimize(doc);
    });
    for (auto _ : state) {
        auto doc = json::Document::parse(text);
        if (!doc) state.SkipWithError(doc.error().text().c_str());
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        doc = std::unexpected(json::Error{});
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

// RapidJSON's DOM with its own pool allocator: strings copied out of the text, as ours are.
void BM_RapidJsonDom(benchmark::State& state) {
    const std::string& text = listing();
    velmar::bench::run_cold(state, [&] {
        const std::size_t before = heap_in_use();
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        state.counters["memory_x"] =
            static_cast<double>(heap_in_use() - before) / static_cast<double>(text.size());
        benchmark::DoNotOptimize(document);
    });
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        if (document.HasParseError()) state.SkipWithError("RapidJSON refused the listing");
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        document = rapidjson::Document();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);

// simdjson's DOM as its documentation has it used: one parser kept for every document (its
// tape and string buffers are sized on the first and reused), the text given with the padding
// simdjson reads past its end. The kernel simdjson picked for this processor is reported.
void BM_SimdJsonDom(benchmark::State& state) {
    const simdjson::padded_string text(listing());
    simdjson::dom::parser parser;
    velmar::bench::run_cold(state, [&] {
        const std::size_t before = heap_in_use();
        simdjson::dom::element root;
        if (parser.parse(text).get(root)) state.SkipWithError("simdjson refused the listing");
        state.counters["memory_x"] =
            static_cast<double>(heap_in_use() - before) / static_cast<double>(text.size());
        benchmark::DoNotOptimize(root);
    });
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root)) state.SkipWithError("simdjson refused the listing");
        benchmark::DoNotOptimize(root);
    }
    state.SetLabel(simdjson::get_active_implementation()->name());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdJsonDom)->Unit(benchmark::kMillisecond);

void BM_FreeTree(benchmark::State& state) {
    const std::string& text = listing();
    for (auto _ : state) {
        state.PauseTiming();
        auto value = json::parse(text);
        state.ResumeTiming();
        value = json::Value();
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FreeTree)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
    const std::string& text = listing();
    velmar::bench::run_cold(state, [&] { benchmark::DoNotOptimize(velmar::protocol::read_schedule_listing(text)); });
    for (auto _ : state) {
        auto entries = velmar::protocol::read_schedule_listing(text);
        if (!entries) state.SkipWithError(entries.error().text().c_str());
        benchmark::DoNotOptimize(entries);
        state.PauseTiming();  // freed apart, as RapidJSON's DOM is; BM_FreeRecords measures it
        entries = std::unexpected(json::Error{});
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

void BM_FreeRecords(benchmark::State& state) {
    const std::string& text = listing();
    for (auto _ : state) {
        state.PauseTiming();
        auto entries = velmar::protocol::read_schedule_listing(text);
        state.ResumeTiming();
        entries = std::unexpected(json::Error{});
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FreeRecords)->Unit(benchmark::kMillisecond);

void BM_Validate(benchmark::State& state) {  // the skipping parse behind RawJson
    const std::string& text = listing();
    for (auto _ : state) {
        json::Reader in(text);
        auto ok = in.skip();
        if (!ok) state.SkipWithError(ok.error().text().c_str());
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);

void BM_WriteCompact(benchmark::State& state) {
    const json::Value value = *json::parse(listing());
    std::string out;
    for (auto _ : state) {
        out.clear();
        json::write(value, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);

// ---- Inbound frames -------------------------------------------------------------------------
// Event notifications of a few hundred bytes, as a busy session receives them: fragments of a
// model's answer, channel changes and session turns, each with its routing details.
const std::vector<std::string>& notification_frames() {
    static const std::vector<std::string> frames = [] {
        std::vector<std::string> out;
        for (int frame = 0; frame < 4096; ++frame) {
            const std::string id = std::to_string(frame);
            std::string event;
            switch (frame % 3) {
                case 0:
                    event = R"("eventTypeId":"LLMFragment","text":"The quarter closed 4.2% up on volume; \"risk\" stays low )" + id + '"';
                    break;
                case 1:
                    event = R"("eventTypeId":"Channel","verb":"add","channelId":"chan-)" + id +
                            R"(","channelName":"Desk )" + id + R"(","channelType":"TOPIC","createdByUserId":)" + id;
                    break;
                default:
                    event = R"("eventTypeId":"SessionProcessing","verb":"add","parentId":"turn-)" + id + '"';
                    break;
            }
            out.push_back(R"({"serverOriginatingMessageTypeId":"EventNotificationDTO","channelId":"chan-)" + id +
                          R"(","event":{"routingDetails":{"sourceId":"user:1207","targetId":"session-)" + id +
                          R"(","topic":"desk.updates","timestamp":)" + std::to_string(1718000000000LL + frame) +
                          R"(,"traceId":"9f1c2e7a-)" + id + R"(","eventId":"evt-)" + id + R"("},)" + event + "}}");
        }
        return out;
    }();
    return frames;
}

std::size_t frame_bytes() {
    std::size_t bytes = 0;
    for (const std::string& frame : notification_frames()) bytes += frame.size();
    return bytes;
}

// The owning-tree way: the frame's type from one tree, the router's channel and event type from
// another, then the notification with its event as a tree and the payload read from it.
struct TreeNotification {
    std::string channel_id;
    json::Value event;
};
constexpr auto json_fields(json::Tag<TreeNotification>) {
    return json::record("NotificationWire", json::field("channelId", &TreeNotification::channel_id),
                        json::field("event", &TreeNotification::event).required());
}

bool decode_through_trees(const std::string& text) {
    auto frame = json::parse(text);
    if (!frame) return false;
    const json::Value* type = frame->find("serverOriginatingMessageTypeId");
    if (type == nullptr || !type->as_string()) return false;
    const std::string type_id(*type->as_string());
    const std::string kept(text);
    benchmark::DoNotOptimize(kept.data());

    auto routed = json::parse(text);
    const json::Value* channel = routed ? routed->find("channelId") : nullptr;
    if (channel == nullptr || !channel->as_string()) return false;
    benchmark::DoNotOptimize(channel);

    auto wire = json::read<TreeNotification>(text);
    if (!wire) return false;
    const json::Value* kind = wire->event.find("eventTypeId");
    if (kind == nullptr || !kind->as_string()) return false;
    const json::Value* routing = wire->event.find("routingDetails");
    auto details = json::from_value<velmar::protocol::RoutingWire>(routing ? *routing : json::Value());
    if (!details) return false;
    const std::string_view name = *kind->as_string();
    if (name == "LLMFragment") return velmar::protocol::decode_fragment_payload(name, wire->event).has_value();
    if (name == "Channel") return velmar::protocol::decode_channel_payload(name, wire->event).has_value();
    return velmar::protocol::decode_processing_payload(name, wire->event).has_value();
}

// The client's path today: the session's frame decoder, the router's read, the notification
// decoder.
bool decode_through_documents(const std::string& text) {
    auto frame = velmar::session::decode_server_frame(text);
    if (!frame) return false;
    auto routed = json::Document::parse(frame->text);
    const json::DocNode* channel = routed ? routed->root().find("channelId") : nullptr;
    if (channel == nullptr || !channel->as_string()) return false;
    benchmark::DoNotOptimize(channel);
    auto outcome = velmar::pipeline::decode_notification(frame->type_id, frame->text);
    return std::holds_alternative<velmar::pipeline::Decoded>(outcome);
}

template <bool (*Decode)(const std::string&)>
void run_frames(benchmark::State& state) {
    const auto& frames = notification_frames();
    for (const std::string& frame : frames) {
        if (!Decode(frame)) {
            state.SkipWithError("a frame did not decode");
            return;
        }
    }
    for (auto _ : state) {
        for (const std::string& frame : frames) benchmark::DoNotOptimize(Decode(frame));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame_bytes()));
}

void BM_FramesTree(benchmark::State& state) { run_frames<decode_through_trees>(state); }
BENCHMARK(BM_FramesTree)->Unit(benchmark::kMicrosecond);

void BM_FramesDocument(benchmark::State& state) { run_frames<decode_through_documents>(state); }
BENCHMARK(BM_FramesDocument)->Unit(benchmark::kMicrosecond);

}  // namespace
