/*
 * Translates between the pipeline's scheduled-call records and the feed records. Listings go
 * through from_listing, which leaves an optional field empty when its source cannot be used. Form
 * records become the matching pipeline request, and REST replies are sorted into a body or a
 * FeedError whose kind follows from the status. The functions share no state, and only the log
 * lines reach outside them.
 */
#include "feeds/feed_service/publication.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/unicode.hpp"
#include "feeds/feed_service/detail_text.hpp"
#include "net/session/rest.hpp"

namespace velmar::feed_service {
namespace {

constexpr std::string_view kLog = "velmar_wire";

// An unlisted frequency leaves the switch by break, so the return after it also gives the function
// a result for a kind outside the enumerators. A cron entry without an expression stays a Cron
// with empty text.
FeedSchedule schedule_of(const pipeline::ScheduleEntry& listed) {
    using Kind = pipeline::FeedSchedule::Kind;
    switch (listed.frequency.kind) {
        case Kind::kPush: return {FeedSchedule::Live{}};
        case Kind::kCron: return {FeedSchedule::Cron{listed.cron.value_or(std::string())}};
        case Kind::kOnce: return {FeedSchedule::Once{}};
        case Kind::kOther: break;
    }
    return {FeedSchedule::Other{listed.frequency.other}};
}

FeedStatus status_of(const pipeline::ScheduleEntry& listed) {
    using Kind = pipeline::ScheduleStatus::Kind;
    switch (listed.status.kind) {
        case Kind::kPending: return {FeedStatus::Pending{}};
        case Kind::kOk: return {FeedStatus::Ok{}};
        case Kind::kError: return {FeedStatus::Error{listed.info_text}};
        case Kind::kOther: break;
    }
    return {FeedStatus::Other{listed.status.other}};
}

// An entry without a request body gives no specification silently; a body that is present but
// unreadable gives none as well, but leaves a warning naming the schedule.
std::optional<DataViewSpec> spec_of(const pipeline::ScheduleEntry& listed) {
    const std::optional<json::Value> body = pipeline::schedule_request_body(listed);
    if (!body) return std::nullopt;
    json::Result<DataViewSpec> spec = DataViewSpec::from_value(*body);
    if (spec) return std::move(*spec);
    log::warn(kLog,
              "[velmar-wire] schedule {} carries a requestBody the v0 codec cannot read ({}); listing it "
              "without its spec",
              listed.schedule_id, spec.error().text());
    return std::nullopt;
}

// Only the rejected case keeps the server's words: a 400 saying "bad cron" becomes Rejected("bad
// cron"), while for 401, 403 and 404 the kind alone is the message and the text is dropped.
FeedError client_error(std::uint16_t status, std::string rejected_text) {
    if (status == 401 || status == 403) return {FeedError::Kind::kPermissionDenied, {}};
    if (status == 404) return {FeedError::Kind::kNotFound, {}};
    return FeedError::rejected(std::move(rejected_text));
}

bool is_client_error(std::uint16_t status) { return status >= 400 && status <= 499; }

}  // namespace

// The signal flag must be set before the description is read, because only signals get one. A
// next_trigger of 0 leaves next_fire empty, as does a push frequency whatever its trigger says.
FeedEntry FeedEntry::from_listing(const pipeline::ScheduleEntry& listed) {
    FeedEntry entry;
    entry.spec = spec_of(listed);
    entry.id = listed.schedule_id;
    entry.address.channel = listed.destination_channel_id;
    entry.signal = pipeline::schedule_is_signal(listed);
    if (entry.signal) entry.description = pipeline::schedule_input_text(listed);
    entry.address.topic = pipeline::scheduled_topic(listed);
    entry.schedule = schedule_of(listed);
    entry.status = status_of(listed);
    // A time past what the feed's clock holds is no time it will reach.
    if (listed.next_trigger > 0 && listed.next_trigger <= std::uint64_t{INT64_MAX} &&
        listed.frequency.kind != pipeline::FeedSchedule::Kind::kPush)
        entry.next_fire = static_cast<std::int64_t>(listed.next_trigger);
    // An id that does not fit 32 bits leaves the owner empty; a plain cast would turn 4294967296
    // into 0 and name the wrong user.
    if (listed.user_id && *listed.user_id <= std::uint64_t{UINT32_MAX})
        entry.owner = static_cast<std::uint32_t>(*listed.user_id);
    entry.schedule_only = listed.tool_name == "seamRequestData" || listed.tool_name == "scriptRequestData";
    return entry;
}

PublicationRequest PublicationRequest::signal(const NewSignal& form) {
    return {pipeline::SignalRequest{form.channel, form.topic, form.description, form.cron}};
}

std::expected<PublicationRequest, std::string> PublicationRequest::subscription(const NewSubscription& form) {
    // The specification writer has no failing case: every record it holds has a JSON form.
    return PublicationRequest{
        pipeline::SubscriptionRequest{form.channel, form.topic, form.view.to_json(), form.cron, form.schedule_only}};
}

std::string_view kind_name(FeedError::Kind kind) {
    switch (kind) {
        case FeedError::Kind::kNotFound: return "NotFound";
        case FeedError::Kind::kPermissionDenied: return "PermissionDenied";
        case FeedError::Kind::kRejected: return "Rejected";
        case FeedError::Kind::kUnavailable: return "Unavailable";
        case FeedError::Kind::kRefused: return "Refused";
        case FeedError::Kind::kUnsupported: return "Unsupported";
        case FeedError::Kind::kNotConfirmed: return "NotConfirmed";
    }
    // Reached only by a value outside the enumerators, since each of them returns inside the
    // switch.
    return "Unavailable";
}

// The kinds that may carry text print it in quotes even when it is empty; the text is inserted
// without escaping.
std::string debug_text(const FeedError& error) {
    if (error.kind == FeedError::Kind::kRejected || error.kind == FeedError::Kind::kRefused ||
        error.kind == FeedError::Kind::kNotConfirmed)
        return fmt::format("{}(\"{}\")", kind_name(error.kind), error.text);
    return std::string(kind_name(error.kind));
}

std::expected<std::string_view, FeedError> feed_rest_outcome(const session::RestReply& reply) {
    if (const auto* text = std::get_if<session::RestReply::Reply>(&reply.value)) {
        // The view points into the reply's own body, untrimmed, so the reply must outlive the
        // result.
        if (text->status >= 200 && text->status <= 299) return std::string_view(text->body);
        // Whatever is neither 2xx nor 4xx counts as unavailable, so a 302 and a 503 end alike and
        // their bodies are not passed on.
        if (!is_client_error(text->status)) return std::unexpected(FeedError{FeedError::Kind::kUnavailable, {}});
        // Trimming comes first so that a body of blanks counts as empty and gets the status text,
        // for example "server answered HTTP 422".
        std::string detail = clip_detail(unicode::trim(text->body));
        if (detail.empty()) detail = fmt::format("server answered HTTP {}", text->status);
        return std::unexpected(client_error(text->status, std::move(detail)));
    }
    // A binary reply is an error even at status 200, because callers are promised text: 200 is no
    // client error and so ends as unavailable.
    if (const auto* binary = std::get_if<session::RestReply::Binary>(&reply.value)) {
        if (!is_client_error(binary->status)) return std::unexpected(FeedError{FeedError::Kind::kUnavailable, {}});
        return std::unexpected(client_error(binary->status, fmt::format("server answered HTTP {}", binary->status)));
    }
    // The transport's own words go to the log only; the caller sees the bare kind.
    log::info(kLog, "[velmar-wire] transport failure: {}", std::get<session::RestReply::Failed>(reply.value).text);
    return std::unexpected(FeedError{FeedError::Kind::kUnavailable, {}});
}

}  // namespace velmar::feed_service
