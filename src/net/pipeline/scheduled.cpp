/*
 * Builds the REST requests that create and cancel scheduled calls, and reads schedules back from
 * listings and from event frames. Publishing picks a tool, a frequency and a cron from the
 * request, and scheduled_call_body lays them out as JSON. The listing path filters wire records
 * into ScheduleEntry rows, and the small readers at the end recover from an entry what publishing
 * put in: the request body, the input text, the topic and the signal mark. The tool names and
 * property keys written and read here must therefore change together.
 */
#include "net/pipeline/scheduled.hpp"

#include "base/json/record.hpp"

#include <algorithm>

#include "net/protocol/rest/paths.hpp"

namespace velmar::pipeline {

namespace {

constexpr std::string_view kEchoTool = "echo";
constexpr std::string_view kSeamTool = "seamRequestData";
constexpr std::string_view kScriptTool = "scriptRequestData";
constexpr std::string_view kDataViewTool = "Brix:dataview:requestData";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "py:risk": a lower-case prefix, one colon, and a rest that is not blank and holds no colon.
bool is_script_backed(const json::Value& spec) {
    const json::Value* type = spec.pointer("/dataSpec/type");
    const auto text = type == nullptr ? std::nullopt : type->as_string();
    if (!text) return false;
    // For "py:risk" the colon is at 2, the prefix is "py" and the rest is "risk". ":risk" fails
    // for its empty prefix, "py2:risk" for the digit and "py:a:b" for the second colon.
    const std::size_t colon = text->find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::all_of(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return c >= 'a' && c <= 'z'; }))
        return false;
    const std::string_view rest = std::string_view(*text).substr(colon + 1);
    if (rest.find(':') != std::string_view::npos) return false;
    // On an empty rest all_of is true, so "py:" is refused along with "py:" followed by spaces.
    return !std::all_of(rest.begin(), rest.end(), is_blank);
}

// The five keys the client writes, in order; never "scheduleId" or "userId".
std::string scheduled_call_body(std::string_view tool, json::Value parameters, std::string_view frequency,
                                std::string_view channel, json::Value event_properties, std::string_view cron) {
    json::Object call;
    call.insert("serviceName", tool);
    call.insert("parameters", std::move(parameters));
    json::Object frequency_properties;
    frequency_properties.insert("cron", cron);
    json::Object body;
    body.insert("call", std::move(call));
    body.insert("frequency", frequency);
    body.insert("destinationChannelId", channel);
    body.insert("eventProperties", std::move(event_properties));
    body.insert("frequencyProperties", std::move(frequency_properties));
    return json::write(json::Value(std::move(body)));
}

ScheduleRequest post(std::string body) { return ScheduleRequest{"POST", std::string(kScheduledPath), std::move(body)}; }

// A missing value becomes {}; a present one is converted as it stands, whatever its JSON type.
json::Value object_or_empty(const std::optional<json::PackedValue>& value) {
    return value ? value->to_value() : json::Value(json::Object{});
}

}  // namespace

// Words match exactly, so "once" becomes kOther and keeps its text, which lets an unfamiliar word
// be carried along instead of failing the whole entry.
FeedSchedule FeedSchedule::parse(std::string_view word) {
    if (word == "ONCE") return {Kind::kOnce, {}};
    if (word == "CRON") return {Kind::kCron, {}};
    if (word == "PUSH") return {Kind::kPush, {}};
    return {Kind::kOther, std::string(word)};
}

// Follows the same rule as FeedSchedule: an unlisted word is kept as kOther with its text.
ScheduleStatus ScheduleStatus::parse(std::string_view word) {
    if (word == "PENDING") return {Kind::kPending, {}};
    if (word == "OK") return {Kind::kOk, {}};
    if (word == "ERROR") return {Kind::kError, {}};
    return {Kind::kOther, std::string(word)};
}

// A signal goes out as an echo call on a cron. A subscription with a cron uses the script, seam or
// data-view tool, and one without a cron becomes a push, which script-backed and seam-backed types
// refuse with an error. For example, type "py:risk" with a cron gives the script tool under
// "CRON", and without one gives the first error.
std::expected<ScheduleRequest, std::string> publish_request_body(const PublishRequest& request) {
    if (const auto* signal = std::get_if<SignalRequest>(&request)) {
        json::Object parameters;
        parameters.insert("input", signal->description);
        json::Object properties;
        properties.insert("topic", signal->topic);
        // Written as the text "true", not a boolean; schedule_is_signal accepts either form.
        properties.insert("signal", "true");
        return post(scheduled_call_body(kEchoTool, std::move(parameters), "CRON", signal->channel_id,
                                        std::move(properties), signal->cron));
    }
    const auto& sub = std::get<SubscriptionRequest>(request);
    const bool script = is_script_backed(sub.spec);
    std::string_view tool = kDataViewTool;
    std::string_view frequency = "CRON";
    // Stays an empty view for a push, and the body still carries its "cron" key.
    std::string_view cron;
    if (!sub.cron) {
        if (script)
            return std::unexpected("a script-backed type runs on a schedule and cannot push: pass a cron, never live");
        if (sub.seam_backed)
            return std::unexpected("a seam-backed type supports scheduled refresh only: pass a cron, never live");
        frequency = "PUSH";
    } else {
        cron = *sub.cron;
        // Script is tested before seam_backed, so a spec that is both uses the script tool.
        if (script)
            tool = kScriptTool;
        else if (sub.seam_backed)
            tool = kSeamTool;
    }
    json::Object parameters;
    parameters.insert("requestBody", sub.spec);
    json::Object properties;
    properties.insert("topic", sub.topic);
    return post(
        scheduled_call_body(tool, std::move(parameters), frequency, sub.channel_id, std::move(properties), cron));
}

// Posts an entry's call again under "ONCE", whatever frequency and cron the entry holds; the entry
// itself is left unchanged.
ScheduleRequest schedule_post_request(const ScheduleEntry& entry) {
    return post(scheduled_call_body(entry.tool_name, entry.parameters, "ONCE", entry.destination_channel_id,
                                    entry.event_properties, ""));
}

ScheduleRequest cancel_schedule_request(std::string_view schedule_id) {
    std::string path(kScheduledPath);
    path += '/';
    protocol::append_path_segment(path, schedule_id);
    return ScheduleRequest{"DELETE", std::move(path), std::nullopt};
}

// Keeps the order of the wires but may return fewer: those without a scheduled call, or with a
// missing or empty schedule id, are skipped. Three wires with the second lacking an id give two
// entries.
std::vector<ScheduleEntry> schedule_entries(std::vector<protocol::EnrichedWire> wires) {
    std::vector<ScheduleEntry> entries;
    entries.reserve(wires.size());
    for (protocol::EnrichedWire& wire : wires) {
        if (!wire.scheduled_call) continue;
        protocol::scheduled::ScheduledWire& call = *wire.scheduled_call;
        if (!call.schedule_id || call.schedule_id->empty()) continue;
        // Added after the checks above, so a skipped wire leaves no half-filled entry behind.
        ScheduleEntry& entry = entries.emplace_back();
        entry.user_id = call.user_id;
        entry.schedule_id = std::move(*call.schedule_id);
        if (call.call) {
            entry.tool_name = std::move(call.call->service_name);
            // A null parameters value counts as absent.
            entry.parameters = object_or_empty(call.call->parameters);
            if (entry.parameters.is_null()) entry.parameters = json::Object{};
        } else {
            entry.parameters = json::Object{};
        }
        entry.destination_channel_id = std::move(call.destination_channel_id);
        entry.info_text = std::move(wire.info_text);
        // An empty cron is treated like a missing one, and the entry's cron is left unset.
        if (call.frequency_properties && call.frequency_properties->cron && !call.frequency_properties->cron->empty())
            entry.cron = std::move(*call.frequency_properties->cron);
        entry.frequency = FeedSchedule::parse(call.frequency);
        entry.status = ScheduleStatus::parse(wire.info_status);
        entry.event_properties = object_or_empty(call.event_properties);
        entry.next_trigger = wire.next_trigger_timestamp;
    }
    return entries;
}

std::expected<std::vector<ScheduleEntry>, std::string> decode_schedule_list(std::string_view text) {
    auto wires = protocol::read_schedule_listing(text);
    if (!wires) return std::unexpected("bad EnrichedScheduledMcpCall list: " + wires.error().text());
    return schedule_entries(std::move(*wires));
}

std::optional<ScheduleEntry> decode_one_schedule(std::string_view text) {
    // The text must parse on its own first: two objects joined by a comma are not one document,
    // yet would become a valid list once the brackets are added.
    if (!json::Document::parse(text)) return std::nullopt;
    std::string list = "[";
    list += text;
    list += ']';
    auto entries = decode_schedule_list(list);
    // Empty when schedule_entries skipped the one record, for instance for want of an id.
    if (!entries || entries->empty()) return std::nullopt;
    return std::move(entries->front());
}

// Reads a schedule notice straight from the frame text. The event type and a non-empty schedule id
// are required; a missing verb or text becomes an empty string, and a missing status stays unset.
// The strings are copied, so the row does not depend on the parsed frame.
std::optional<ScheduleInfo> schedule_event_row(std::string_view frame_text) {
    auto frame = json::Document::parse(frame_text);
    if (!frame) return std::nullopt;
    const json::DocNode* event = frame->root().find("event");
    if (event == nullptr) return std::nullopt;
    const auto text_at = [&](std::string_view key) -> std::optional<std::string_view> {
        const json::DocNode* value = event->find(key);
        return value != nullptr ? value->as_string() : std::nullopt;
    };
    // An empty optional compares unequal to the name, so an event without a type id is turned away
    // here too.
    if (text_at("eventTypeId") != "ScheduledMcpInfo") return std::nullopt;
    const std::optional<std::string_view> id = text_at("scheduleId");
    if (!id || id->empty()) return std::nullopt;
    auto text_of = [&](std::string_view key) { return std::string(text_at(key).value_or(std::string_view())); };
    ScheduleInfo info{std::string(*id), text_of("verb"), std::nullopt, text_of("text")};
    if (const auto status = text_at("status")) info.status = ScheduleStatus::parse(*status);
    return info;
}

// The echo tool is not among these, so entries made from signals give false.
bool is_request_data_call(const ScheduleEntry& entry) {
    return entry.tool_name == kSeamTool || entry.tool_name == kScriptTool || entry.tool_name == kDataViewTool;
}

// Gives back a copy of the spec that publish_request_body stored under "requestBody". Another
// tool, a missing body and a null body all give nullopt.
std::optional<json::Value> schedule_request_body(const ScheduleEntry& entry) {
    if (!is_request_data_call(entry)) return std::nullopt;
    const json::Value* body = entry.parameters.find("requestBody");
    if (body == nullptr || body->is_null()) return std::nullopt;
    return *body;
}

std::string schedule_input_text(const ScheduleEntry& entry) { return json_text_of(entry.parameters, "input"); }
std::string scheduled_topic(const ScheduleEntry& entry) { return json_topic(entry.event_properties); }
std::string json_topic(const json::Value& object) { return json_text_of(object, "topic"); }

bool schedule_is_signal(const ScheduleEntry& entry) {
    const json::Value* signal = entry.event_properties.find("signal");
    if (signal == nullptr) return false;
    if (const auto text = signal->as_string()) return *text == "true";
    // Compared as optionals, so a value that is not a boolean counts as false.
    return signal->as_bool() == std::optional<bool>(true);
}

// A string comes back bare, without quotes, and other values as JSON text: "abc" gives abc and
// {"a":1} gives {"a":1}. A missing or null member gives an empty string, so callers cannot tell it
// from an empty text.
std::string json_text_of(const json::Value& object, std::string_view member) {
    const json::Value* value = object.find(member);
    if (value == nullptr || value->is_null()) return {};
    if (const auto text = value->as_string()) return std::string(*text);
    return json::write(*value);
}

}  // namespace velmar::pipeline
