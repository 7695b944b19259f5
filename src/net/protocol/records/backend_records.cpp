/*
 * Describes how each wire record maps to JSON: a json_fields overload, selected by its Tag
 * argument, pairs the keys with the members in the order of the positional form. Nested records
 * are described by overloads of their own. The VELMAR_JSON_READ lines at the end match the extern
 * lines of the header and follow all the descriptions. The schedule listing also has a
 * hand-written reader, which walks the array entry by entry and returns either the whole list or
 * the first error.
 */
#include "net/protocol/records/backend_records.hpp"

#include "base/json/record.hpp"

namespace velmar::protocol {

using json::field;
using json::record;
using json::Tag;

// The order of the fields is part of the format, since the positional form has no keys; swapping
// two of these text fields would still compile but would exchange their contents.
constexpr auto json_fields(Tag<SendReplyWire>) {
    return record("SendReplyWire", field("responseType", &SendReplyWire::response_type),
                  field("message", &SendReplyWire::message),
                  field("eventId", &SendReplyWire::event_id));
}

// The message comes third here but second in SendReplyWire, so the two descriptions cannot stand
// in for each other in positional form.
constexpr auto json_fields(Tag<SubscribeReplyWire>) {
    return record("SubscribeReplyWire", field("responseType", &SubscribeReplyWire::response_type),
                  field("subscriptionId", &SubscribeReplyWire::subscription_id),
                  field("message", &SubscribeReplyWire::message));
}

constexpr auto json_fields(Tag<RemoveReplyWire>) {
    return record("RemoveReplyWire", field("responseType", &RemoveReplyWire::response_type),
                  field("text", &RemoveReplyWire::text));
}

// As an optional, channel_id keeps an absent id distinct from an empty one; the plain text members
// have no such state.
constexpr auto json_fields(Tag<NewChannelReplyWire>) {
    return record("NewChannelReplyWire",
                  field("responseType", &NewChannelReplyWire::response_type),
                  field("channelId", &NewChannelReplyWire::channel_id),
                  field("channelName", &NewChannelReplyWire::channel_name),
                  field("text", &NewChannelReplyWire::text));
}

// Both id lists are optional, so a reply without a list can be told from one that carries an empty
// list.
constexpr auto json_fields(Tag<RemoveChannelReplyWire>) {
    return record("RemoveChannelReplyWire",
                  field("responseType", &RemoveChannelReplyWire::response_type),
                  field("text", &RemoveChannelReplyWire::text),
                  field("downstreamSessionIds", &RemoveChannelReplyWire::downstream_session_ids),
                  field("upstreamSessionIds", &RemoveChannelReplyWire::upstream_session_ids));
}

constexpr auto json_fields(Tag<NewSessionDataWire>) {
    return record("NewSessionDataWire",
                  field("inputChannelId", &NewSessionDataWire::input_channel_id),
                  field("outputChannelId", &NewSessionDataWire::output_channel_id));
}

// Absence is possible at two levels: session_data itself may be missing, and either channel id
// inside it may be too. Users have to check both before they take the channel pair.
constexpr auto json_fields(Tag<NewSessionReplyWire>) {
    return record("NewSessionReplyWire",
                  field("responseType", &NewSessionReplyWire::response_type),
                  field("sessionId", &NewSessionReplyWire::session_id),
                  field("text", &NewSessionReplyWire::text),
                  field("sessionData", &NewSessionReplyWire::session_data));
}

// Only the id is described, so that one record serves reply frames of differing shape.
constexpr auto json_fields(Tag<CorrelatedWire>) {
    return record("CorrelatedWire", field("correlationId", &CorrelatedWire::correlation_id));
}

constexpr auto json_fields(Tag<BareWire>) {
    return record("BareWire", field("correlationId", &BareWire::correlation_id));
}

constexpr auto json_fields(Tag<ViewWire>) {
    return record("ViewWire", field("correlationId", &ViewWire::correlation_id),
                  field("viewId", &ViewWire::view_id));
}

constexpr auto json_fields(Tag<ApplyWire>) {
    return record("ApplyWire", field("correlationId", &ApplyWire::correlation_id),
                  field("viewId", &ApplyWire::view_id),
                  field("dataViewSpecJson", &ApplyWire::data_view_spec_json));
}

// Both keys are marked required, while CreateWire holds the feed as an optional. A create call
// without a feed is therefore acceptable, but a feed with a channel and no topic is an error.
constexpr auto json_fields(Tag<FeedRef>) {
    return record("FeedRef", field("channel", &FeedRef::channel).required(),
                  field("topic", &FeedRef::topic).required());
}

constexpr auto json_fields(Tag<CreateWire>) {
    return record("CreateWire", field("correlationId", &CreateWire::correlation_id),
                  field("dashboardId", &CreateWire::dashboard_id),
                  field("name", &CreateWire::name),
                  field("dataViewSpecJson", &CreateWire::data_view_spec_json),
                  field("feed", &CreateWire::feed));
}

// Reading a page does not check the shape of its events; a bad one shows up only where that event
// is parsed.
constexpr auto json_fields(Tag<PageWire>) {
    return record("PageWire", field("events", &PageWire::events));
}

constexpr auto json_fields(Tag<CallWire>) {
    return record("CallWire", field("serviceName", &CallWire::service_name),
                  field("parameters", &CallWire::parameters));
}

constexpr auto json_fields(Tag<FrequencyPropertiesWire>) {
    return record("FrequencyPropertiesWire", field("cron", &FrequencyPropertiesWire::cron));
}

namespace scheduled {
// This overload sits in the namespace of its record because argument-dependent lookup for
// Tag<ScheduledWire> searches scheduled, not the protocol namespace around it.
constexpr auto json_fields(Tag<ScheduledWire>) {
    return record("ScheduledWire", field("scheduleId", &ScheduledWire::schedule_id),
                  field("call", &ScheduledWire::call),
                  field("frequency", &ScheduledWire::frequency),
                  field("destinationChannelId", &ScheduledWire::destination_channel_id),
                  field("eventProperties", &ScheduledWire::event_properties),
                  field("frequencyProperties", &ScheduledWire::frequency_properties),
                  field("userId", &ScheduledWire::user_id));
}
}  // namespace scheduled

constexpr auto json_fields(Tag<EnrichedWire>) {
    return record("EnrichedWire", field("scheduledCall", &EnrichedWire::scheduled_call),
                  field("nextTriggerTimestamp", &EnrichedWire::next_trigger_timestamp),
                  field("infoStatus", &EnrichedWire::info_status),
                  field("infoText", &EnrichedWire::info_text));
}

// Entry by entry as the list form reads them, so that the list grows once: the first entry's
// size says how many the rest of the body holds (reserved only while that takes no more memory
// than the rest of the body).
json::Result<std::vector<EnrichedWire>> read_schedule_listing(std::string_view body) {
    // The reader is a single cursor, so the order of calls matters: enter the array, ask for an
    // element before each entry, and finish after the last.
    json::Reader in(body);
    std::vector<EnrichedWire> entries;
    if (auto entered = in.enter_array("a sequence"); !entered) return std::unexpected(std::move(entered.error()));
    const std::size_t first_at = in.offset();
    for (;;) {
        auto more = in.next_element();
        // The result has two layers: an error means the array is broken, while a false value means
        // it has ended normally.
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        // The entry is added first and filled in place, which avoids a move. A failed read leaves
        // it partly filled, but the return discards the whole list, including the entries already
        // read.
        if (auto ok = json::Form<EnrichedWire>::read_into(in, entries.emplace_back()); !ok) {
            return std::unexpected(std::move(ok.error()));
        }
        // Done once, after the first entry, when growing the vector has just that one element to
        // move.
        if (entries.size() == 1) {
            const std::size_t rest = body.size() - in.offset();
            // The divisor is the length of the first entry, at least 1 because reading it consumed
            // text. With 8000 bytes left and a first entry of 400, 20 more are expected; if an
            // EnrichedWire took 400 bytes, 20 * 400 would just fit in 8000 and room for 21 would
            // be reserved. This is only an estimate, as entries differ in length and separators
            // count too; the vector still grows if it falls short.
            const std::size_t expected = rest / (in.offset() - first_at);
            if (expected * sizeof(EnrichedWire) <= rest) entries.reserve(1 + expected);
        }
    }
    // The check after the closing bracket can still fail, so the entries are handed out only once
    // it has passed.
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    return entries;
}

}  // namespace velmar::protocol

// Each line here has its VELMAR_JSON_EXTERN_READ counterpart in the header; a record added to one
// list needs a line in the other.
VELMAR_JSON_READ(velmar::protocol::SendReplyWire);
VELMAR_JSON_READ(velmar::protocol::SubscribeReplyWire);
VELMAR_JSON_READ(velmar::protocol::RemoveReplyWire);
VELMAR_JSON_READ(velmar::protocol::NewChannelReplyWire);
VELMAR_JSON_READ(velmar::protocol::RemoveChannelReplyWire);
VELMAR_JSON_READ(velmar::protocol::NewSessionDataWire);
VELMAR_JSON_READ(velmar::protocol::NewSessionReplyWire);
VELMAR_JSON_READ(velmar::protocol::CorrelatedWire);
VELMAR_JSON_READ(velmar::protocol::BareWire);
VELMAR_JSON_READ(velmar::protocol::ViewWire);
VELMAR_JSON_READ(velmar::protocol::ApplyWire);
VELMAR_JSON_READ(velmar::protocol::CreateWire);
VELMAR_JSON_READ(velmar::protocol::PageWire);
VELMAR_JSON_READ(std::vector<velmar::protocol::EnrichedWire>);
