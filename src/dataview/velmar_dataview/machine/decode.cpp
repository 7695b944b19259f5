#include "dataview/velmar_dataview/machine/decode.hpp"

#include <cstdint>
#include <utility>

#include <fmt/core.h>

#include "base/json/record.hpp"
#include "base/json/string_in_place.hpp"
#include "base/log.hpp"
#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace velmar::velmar_dataview {
namespace {
constexpr std::string_view kMemoryTarget = "velmar_dataview::memory";

// The envelope read with the answer's text left where it stands: the places of its quotes.
struct TextPlace {
    std::size_t quote = 0;
    std::size_t end = 0;
};
struct ResponseInPlace {
    std::optional<TextPlace> text;
};
struct EnvelopeInPlace {
    std::optional<bool> timeout;
    std::optional<std::string> failed;
    std::optional<ResponseInPlace> response;
};

}  // namespace
}  // namespace velmar::velmar_dataview

// Only a string that reads is placed; anything else fails, and the envelope is read again the
// usual way, which gives the failure its text.
template <>
struct velmar::json::Form<velmar::velmar_dataview::TextPlace> {
    static Result<velmar::velmar_dataview::TextPlace> read(Reader& in) {
        if (in.peek() != '"') return std::unexpected(in.error("expected a string"));
        velmar::velmar_dataview::TextPlace place{.quote = in.offset()};
        if (auto ok = in.skip(); !ok) return std::unexpected(std::move(ok.error()));
        place.end = in.offset() - 1;
        return place;
    }
};

namespace velmar::velmar_dataview {
namespace {

constexpr auto json_fields(json::Tag<ResponseInPlace>) {
    return json::record("CallMcpToolResponse", json::field("text", &ResponseInPlace::text).required_in_array());
}
constexpr auto json_fields(json::Tag<EnvelopeInPlace>) {
    using R = EnvelopeInPlace;
    return json::record("CallMcpToolResponseRest", json::field("timeout", &R::timeout).required_in_array(),
                        json::field("failed", &R::failed).required_in_array(),
                        json::field("response", &R::response).required_in_array());
}

// The answer of a tool reply that holds one, its text resolved over the reply's own bytes: a
// large answer costs no second buffer (fresh pages as large as the answer, on a worker that
// waits for them). Any other reply is left as it was, for describe_tool_failure to read.
std::optional<std::string> answer_in_place(session::RestReply::Reply& text) {
    if (text.status != 200) return std::nullopt;
    auto envelope = read_document<EnvelopeInPlace>(text.body);
    if (!envelope || envelope->timeout.value_or(false) || envelope->failed || !envelope->response ||
        !envelope->response->text) {
        return std::nullopt;
    }
    const TextPlace place = *envelope->response->text;
    std::string answer = std::move(text.body);
    text.body.clear();
    answer.resize(json::resolve_in_place(answer, place.quote, place.end));
    return answer;
}

}  // namespace

std::string fnv1a_key_hash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char byte : text) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ull;
    }
    return fmt::format("{:016x}", hash);
}

ToolOutcome read_tool_reply(session::RestReply& reply) {
    if (auto* text = std::get_if<session::RestReply::Reply>(&reply.value)) {
        if (auto answer = answer_in_place(*text)) return ToolText{std::move(*answer)};
        return describe_tool_failure(text->status, text->body);
    }
    if (auto* binary = std::get_if<session::RestReply::Binary>(&reply.value)) {
        return ToolFailure{fmt::format("unexpected binary reply (HTTP {})", binary->status)};
    }
    return ToolFailure{"transport: " + std::get<session::RestReply::Failed>(reply.value).text};
}

DataReply decode_data(RequestId id, session::RestReply reply, const CapturePair* capture) {
    const auto* envelope = std::get_if<session::RestReply::Reply>(&reply.value);
    const std::size_t envelope_bytes = envelope != nullptr ? envelope->body.size() : 0;
    ToolOutcome outcome = read_tool_reply(reply);
    // The envelope is let go once its answer is out: a large reply is not held twice over
    // while its rows are made.
    { session::RestReply dropped = std::move(reply); }
    if (auto* failure = std::get_if<ToolFailure>(&outcome)) return failed_reply(id, std::move(failure->message));
    if (std::holds_alternative<ToolTimeout>(outcome)) return failed_reply(id, std::string(kTimedOutText));
    const std::string& text = std::get<ToolText>(outcome).text;
    if (capture != nullptr) {
        const CaptureSink::Queued queued = capture->sink->capture_data(*capture->key, text);
        if (log::enabled(log::Level::kInfo, kMemoryTarget)) {
            log::info(kMemoryTarget,
                      "[data-memory] request={} spec={} envelope_utf8_bytes={} document_utf8_bytes={} "
                      "capture_queued={} capture_sample={}",
                      id.value, fnv1a_key_hash(*capture->key), envelope_bytes, text.size(),
                      queued.queued, queued.queued ? queued.sample : 0);
        }
    }
    return read_data_reply(id, text);
}

DataViewEvent values_event(std::string field, DataReply reply) {
    const RequestId id = reply.id;
    if (auto* tree = std::get_if<DataReply::Tree>(&reply.form)) {
        std::vector<std::string> values = distinct_values_from_tree(tree->answer, field);
        return DataViewEvent{.form = DataViewEvent::Values{std::move(field), std::move(values)}, .id = id};
    }
    if (std::holds_alternative<DataReply::Pivot>(reply.form)) {
        return DataViewEvent{.form = DataViewEvent::Failed{"the values request answered a pivot"}, .id = id};
    }
    const auto& failed = std::get<DataReply::Failed>(reply.form);
    std::string message;
    bool first = true;
    for (const auto* list : {&failed.errors, &failed.error_messages}) {
        for (const std::string& text : *list) {
            if (!first) message += "; ";
            message += text;
            first = false;
        }
    }
    return DataViewEvent{.form = DataViewEvent::Failed{std::move(message)}, .id = id};
}

}  // namespace velmar::velmar_dataview
