/*
 * Turns a scheduled run of a data service into a fire that can be shown, and two such runs into a
 * comparison. Live frames and stored notifications take the same path: feed_fire_parts picks out
 * the run or rejects the event, then build_feed_fire decodes its result. Data is moved from step
 * to step, so whatever a later step still needs must be copied or read before the move.
 */
#include "feeds/feed_service/feed_fire.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "feeds/feed_service/detail_text.hpp"
#include "net/pipeline/notification_decode.hpp"
#include "net/pipeline/scheduled.hpp"

namespace velmar::feed_service {
namespace {

constexpr std::string_view kNotANotification = "the frame is not an event notification";
constexpr std::string_view kNotAFeedFire = "the event is not a data feed's fire";
constexpr std::string_view kNotAPublication = "the selected event is not a data-feed publication";

}  // namespace

bool is_data_request_service(std::string_view service_name) noexcept {
    return service_name == "seamRequestData" || service_name == "scriptRequestData" ||
           service_name == "Brix:dataview:requestData";
}

DecodedFrame decode_feed_fire(std::string frame_text, const DocumentDecoder& decode_document) {
    pipeline::NotificationOutcome outcome = pipeline::decode_notification(pipeline::kEventNotificationType, frame_text);
    auto* decoded = std::get_if<pipeline::Decoded>(&outcome);
    if (decoded == nullptr) return {DecodedFrame::NotAFire{std::string(kNotANotification)}};
    std::optional<FireParts> parts = feed_fire_parts(std::move(decoded->notification));
    if (!parts) return {DecodedFrame::NotAFire{std::string(kNotAFeedFire)}};

    // Copied before parts is moved away, because both a failed run and a fire must still say which
    // feed and event they belong to.
    FeedAddress address = parts->address;
    std::string event_id = parts->event_id;
    std::expected<FeedFire, std::string> fire = build_feed_fire(std::move(*parts), decode_document);
    if (!fire) return {DecodedFrame::Failed{std::move(address), std::move(event_id), std::move(fire.error())}};
    return {DecodedFrame::Fire{std::move(address), std::move(event_id), std::make_unique<FeedFire>(std::move(*fire))}};
}

std::optional<FireParts> feed_fire_parts(protocol::DecodedNotification notification) {
    auto* run = std::get_if<protocol::ScheduledResult>(&notification.payload);
    // The order matters: the payload must be a scheduled result before run is read, and the
    // service name must be present before it is dereferenced.
    if (run == nullptr || !run->service_name || !is_data_request_service(*run->service_name)) return std::nullopt;
    FireParts parts;
    parts.address = FeedAddress{std::move(notification.channel_id), pipeline::json_topic(run->properties)};
    parts.event_id = std::move(notification.routing.event_id);
    parts.result = std::move(run->result);
    parts.time = notification.routing.timestamp;
    parts.success = run->success;
    return parts;
}

std::expected<FeedFire, std::string> build_feed_fire(FireParts parts, const DocumentDecoder& decode_document) {
    // Tested before decoding, as the result of a failed run is used as its error text. The decoder
    // is therefore called for successful runs only, and it must hold a function then: calling an
    // empty std::function throws.
    if (!parts.success)
        return std::unexpected("the publisher's run failed: " + clip_detail(unicode::trim(parts.result)));
    std::optional<DataDocument> document = decode_document(parts.result);
    if (!document)
        return std::unexpected(fmt::format(
            "the published result is not a data document ({} bytes; the run reported success)", parts.result.size()));
    FeedFire fire;
    fire.shape = std::make_shared<const dataview::ViewData>(std::move(document->shape));
    fire.event_id = std::move(parts.event_id);
    fire.spec = std::move(document->spec);
    fire.warnings = std::move(document->warnings);
    fire.time = parts.time;
    return fire;
}

std::expected<FeedFire, std::string> publication_of_event(StoredEvent event, const DocumentDecoder& decode_document) {
    // The stored notification is shared and const, while feed_fire_parts moves strings out of its
    // argument, so it gets a copy. The handle must not be null.
    protocol::DecodedNotification notification = *event;
    event.reset();
    std::optional<FireParts> parts = feed_fire_parts(std::move(notification));
    if (!parts) return std::unexpected(std::string(kNotAPublication));
    return build_feed_fire(std::move(*parts), decode_document);
}

std::expected<PublicationComparison, std::string> compare_publications(StoredEvent previous, StoredEvent current,
                                                                       const DocumentDecoder& decode_document) {
    // Both events go through the same decoder, and the first failure ends the comparison with its
    // own reason.
    std::expected<FeedFire, std::string> before = publication_of_event(std::move(previous), decode_document);
    if (!before) return std::unexpected(std::move(before.error()));
    std::expected<FeedFire, std::string> after = publication_of_event(std::move(current), decode_document);
    if (!after) return std::unexpected(std::move(after.error()));
    return compare_publications(std::move(*before), std::move(*after));
}

// Both fires must have a shape, since the pointers are dereferenced unchecked; build_feed_fire
// sets one in each fire it returns.
PublicationComparison compare_publications(FeedFire previous, FeedFire current) {
    // The values compared are the current specification's columns and pivot columns, each at
    // the precision its format shows.
    auto changes = std::make_shared<const dataview::ViewDiff>(
        dataview::ViewDiff::between(*previous.shape, *current.shape, current.spec));
    // current.spec is moved out only here, after the comparison above has read it; moving it
    // earlier would compare with an emptied specification.
    return PublicationComparison{std::move(current.spec), std::move(previous.event_id),
                                 std::move(current.event_id), std::move(changes),
                                 previous.time, current.time};
}

}  // namespace velmar::feed_service
